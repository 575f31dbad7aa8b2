#pragma once

// What the benchmarks share: prompts that show nothing, a simulated unit in
// a thread of its own (so blocking bare round trips can reach it), and the
// bare request/reply round trip the transactions are measured against.
#include "link/frameassembler.h"
#include "link/framecodec.h"
#include "link/memory.h"
#include "link/prompts.h"
#include "sim/handlers.h"
#include "sim/simulatedunit.h"

#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

class SilentPrompts : public Prompts
{
public:
    void message(const QString &, const QString &, Icon) override {}
    bool question(const QString &, const QString &) override { return false; }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    void beep() override {}
};

class SimThread : public QThread
{
public:
    explicit SimThread(std::function<void(SimulatedUnit &)> setup = {}) : m_setup(std::move(setup)) {}

    // The unit's port; the first call starts the thread and returns once the
    // unit listens.
    quint16 port()
    {
        if (!isRunning() && m_port == 0)
            start();
        while (m_port == 0)
            QThread::msleep(1);
        return m_port;
    }

protected:
    void run() override
    {
        const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
        if (m_setup)
            m_setup(*unit);
        unit->listen();
        m_port = unit->port();
        exec();
    }

private:
    std::function<void(SimulatedUnit &)> m_setup;
    std::atomic<quint16> m_port{0};
};


// `count` requests and their replies on a plain blocking socket; by default
// ReadMemory of 16 bytes from the display processor.
inline void bareRoundTrips(benchmark::State &state, quint16 port, int count,
                           const std::function<QByteArray(int)> &payload = [](int i) {
                               return memory::readMemoryPayload(251, quint16(0x0200 + 16 * i), 16);
                           })
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(3000)) {
        state.SkipWithError("no connection");
        return;
    }
    FrameAssembler assembler;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            socket.write(frame::build(payload(i)));
            QList<QByteArray> frames;
            while (frames.isEmpty() && socket.waitForReadyRead(3000))
                frames = assembler.feed(socket.readAll());
            if (frames.isEmpty())
                state.SkipWithError("no reply");
        }
    }
}

// The benchmarks' main: the application object the benchmarks need (a
// QApplication for windows, never shown), then the simulated unit stopped.
template <typename App>
int runBenchmarks(int argc, char **argv, SimThread &unit)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    unit.quit();
    unit.wait();
    return 0;
}
