// Cost of the whole network settings read (unit-ID record, 16 display blocks,
// unit type: 18 commands) through the real window and page, against 18 bare
// request/reply round trips on a plain socket, both to a configured simulated
// unit on loopback (in its own thread).
#include "app/frmmainform.h"
#include "link/frameassembler.h"
#include "link/framecodec.h"
#include "link/prompts.h"
#include "link/unitlink.h"
#include "settings/networkpage.h"
#include "sim/networkhandlers.h"
#include "sim/simulatedunit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QThread>
#include <benchmark/benchmark.h>
#include <atomic>

namespace {

// The read of a unit whose community runs on into its second block.
constexpr int kReadCommands = 18;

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
        loadDemoNetworkConfig(unit);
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

void BM_NetworkRead(benchmark::State &state)
{
    SilentPrompts prompts;
    frmMainForm window(prompts);
    window.findChild<QLineEdit *>(QStringLiteral("txtCurrentIPAddress"))->setText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("txtCurrentPort"))->setText(QString::number(simThread().port));
    window.cmdConnect_Click();
    auto *readButton = window.findChild<QPushButton *>(QStringLiteral("cmdReadNetworkSettings"));
    while (!readButton->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    auto *page = qobject_cast<NetworkPage *>(window.page(0));
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblMemoryBlock"));
    for (auto _ : state) {
        page->cmdReadNetworkSettings_Click();
        if (status->text() != QStringLiteral("Reading memory complete."))
            state.SkipWithError("read failed");
    }
    window.cmdDisconnect_Click();
}

void BM_BareRoundTrips(benchmark::State &state)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), simThread().port);
    if (!socket.waitForConnected(3000)) {
        state.SkipWithError("no connection");
        return;
    }
    FrameAssembler assembler;
    for (auto _ : state) {
        for (int i = 0; i < kReadCommands; ++i) {
            const int address = 0x0200 + 16 * i;
            QByteArray p;
            p.append(char(251)).append(char(0x11)).append(char(address >> 8)).append(char(address & 0xFF)).append(char(16));
            socket.write(frame::build(p));
            QList<QByteArray> frames;
            while (frames.isEmpty() && socket.waitForReadyRead(3000))
                frames = assembler.feed(socket.readAll());
            if (frames.isEmpty())
                state.SkipWithError("no reply");
        }
    }
}

BENCHMARK(BM_NetworkRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    // The window is never shown; it needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    simThread().quit();
    simThread().wait();
    return 0;
}
