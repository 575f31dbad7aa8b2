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

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// The work of a benchmark failed: its time would measure something else.
struct BenchmarkFailed : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Stops the run: no figure for this benchmark nor any after it, and
// runBenchmarks() says why and exits non-zero. Called from a benchmark's own
// body, never from a slot.
[[noreturn]] inline void failBenchmark(const std::string &why)
{
    throw BenchmarkFailed(why);
}

// Serves events until `done` holds; fails the run after `ms`.
inline void waitFor(const std::function<bool()> &done, int ms, const std::string &what)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            failBenchmark(what);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
}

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
    // unit listens. A unit that cannot listen fails the run.
    quint16 port()
    {
        if (!m_started.exchange(true))
            start();
        while (!m_ready)
            QThread::msleep(1);
        if (m_port == 0)
            failBenchmark("the simulated unit cannot listen: " + m_error);
        return m_port;
    }

protected:
    void run() override
    {
        const std::unique_ptr<SimulatedUnit> unit = makeSimulatedUnit();
        if (m_setup)
            m_setup(*unit);
        const bool listening = unit->listen();
        if (listening)
            m_port = unit->port();
        else
            m_error = unit->serverError().toStdString();
        m_ready = true;
        if (listening)
            exec();
    }

private:
    std::function<void(SimulatedUnit &)> m_setup;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_ready{false};
    std::atomic<quint16> m_port{0};
    std::string m_error; // written before m_ready is set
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
    if (!socket.waitForConnected(3000))
        failBenchmark("bare round trips: no connection to the simulated unit");
    FrameAssembler assembler;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            socket.write(frame::build(payload(i)));
            QList<QByteArray> frames;
            while (frames.isEmpty() && socket.waitForReadyRead(3000))
                frames = assembler.feed(socket.readAll());
            if (frames.isEmpty())
                failBenchmark("bare round trips: no reply from the simulated unit");
        }
    }
}

// The benchmarks' main: the application object the benchmarks need (a
// QApplication for windows, never shown), then the simulated unit stopped.
// A benchmark whose work failed ends the run with its reason and status 1.
template <typename App>
int runBenchmarks(int argc, char **argv, SimThread &unit)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    int status = 0;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const BenchmarkFailed &failure) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s: benchmark failed, run stopped: %s\n", argv[0], failure.what());
        status = 1;
    }
    benchmark::Shutdown();
    unit.quit();
    unit.wait();
    return status;
}
