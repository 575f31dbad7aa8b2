// Cost of the command transport: 100 ReadMemory commands through SendCommand
// against 100 bare request/reply round trips on a plain socket, both to the
// simulated unit on loopback (in its own thread).
#include "link/frameassembler.h"
#include "link/framecodec.h"
#include "link/prompts.h"
#include "link/unitlink.h"
#include "sim/simulatedunit.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>

namespace {

constexpr int kCommands = 100;

class SilentPrompts : public Prompts
{
public:
    void message(const QString &, const QString &, Icon) override {}
    bool question(const QString &, const QString &) override { return false; }
    QString openFileName(const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &) override { return {}; }
    void beep() override {}
};

class SimThread : public QThread
{
public:
    std::atomic<quint16> port{0};

protected:
    void run() override
    {
        SimulatedUnit unit;
        unit.listen();
        port = unit.port();
        exec();
    }
};

SimThread &simThread()
{
    static SimThread *thread = [] {
        auto *t = new SimThread;
        t->start();
        while (t->port == 0)
            QThread::msleep(1);
        return t;
    }();
    return *thread;
}

QByteArray readPayload(int i)
{
    QByteArray p;
    p.append(char(251)).append(char(0x11)).append(char(0x03)).append(char(i & 0xFF)).append(char(16));
    return p;
}

void BM_SendCommand(benchmark::State &state)
{
    SilentPrompts prompts;
    UnitLink link(&prompts);
    link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(simThread().port));
    while (!link.isConnected())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            QByteArray p = readPayload(i);
            link.SendCommand(p);
            if (link.commandOK() != 1)
                state.SkipWithError("command failed");
        }
    }
}

void BM_BareRoundTrip(benchmark::State &state)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), simThread().port);
    if (!socket.waitForConnected(3000)) {
        state.SkipWithError("no connection");
        return;
    }
    FrameAssembler assembler;
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            socket.write(frame::build(readPayload(i)));
            QList<QByteArray> frames;
            while (frames.isEmpty() && socket.waitForReadyRead(3000))
                frames = assembler.feed(socket.readAll());
            if (frames.isEmpty())
                state.SkipWithError("no reply");
        }
    }
}

BENCHMARK(BM_SendCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    simThread().quit();
    simThread().wait();
    return 0;
}
