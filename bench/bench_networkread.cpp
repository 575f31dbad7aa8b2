// Cost of the whole network settings read (unit-ID record, 16 display blocks,
// unit type: 18 commands) through the real window and page, against 18 bare
// request/reply round trips on a plain socket, both to a configured simulated
// unit on loopback (in its own thread).
#include "app/frmmainform.h"
#include "benchsupport.h"
#include "settings/networkpage.h"
#include "sim/networkhandlers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The read of a unit whose community runs on into its second block.
constexpr int kReadCommands = 18;

SimThread &simThread()
{
    static SimThread thread([](SimulatedUnit &unit) { loadDemoNetworkConfig(unit); });
    return thread;
}

void BM_NetworkRead(benchmark::State &state)
{
    SilentPrompts prompts;
    frmMainForm window(prompts);
    window.findChild<QLineEdit *>(QStringLiteral("txtCurrentIPAddress"))->setText(QStringLiteral("127.0.0.1"));
    window.findChild<QLineEdit *>(QStringLiteral("txtCurrentPort"))->setText(QString::number(simThread().port()));
    window.cmdConnect_Click();
    auto *readButton = window.findChild<QPushButton *>(QStringLiteral("cmdReadNetworkSettings"));
    waitFor([readButton] { return readButton->isEnabled(); }, 3000, "no connection to the simulated unit");
    auto *page = qobject_cast<NetworkPage *>(window.page(Tab::NetworkSettings));
    auto *status = window.findChild<QLabel *>(QStringLiteral("lblMemoryBlock"));
    for (auto _ : state) {
        page->cmdReadNetworkSettings_Click();
        if (status->text() != QStringLiteral("Reading memory complete."))
            failBenchmark("network read failed: " + status->text().toStdString());
    }
    window.cmdDisconnect_Click();
}

void BM_BareRoundTrips(benchmark::State &state)
{
    bareRoundTrips(state, simThread().port(), kReadCommands);
}

BENCHMARK(BM_NetworkRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv, simThread());
}
