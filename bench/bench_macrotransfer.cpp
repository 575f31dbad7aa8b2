// Cost of the macro editor's program download (14 ReadMemory blocks) and
// upload (14 WriteMemory blocks) through the real editor window and link,
// against 14 bare round trips of the same kind on a plain socket, both to a
// simulated unit on loopback (in its own thread). Each transfer begins with
// its fixed 500 ms pause, which is part of the measured time and measured on
// its own as well; the ratio to compare is (transfer - pause) / bare round
// trips.
#include "benchsupport.h"
#include "link/unitlink.h"
#include "link/waits.h"
#include "macro/frmscriptedit.h"
#include "macro/macroeditorhost.h"

#include <QApplication>
#include <QLabel>

namespace {

constexpr int kBlocks = 14;

SimThread &simThread()
{
    static SimThread thread([](SimulatedUnit &unit) {
        QByteArray &relay = unit.memory(SimulatedUnit::Processor::Relay);
        for (int i = 0x20; i < 0x100; ++i)
            relay[i] = char((i * 37 + 11) & 0xFF);
    });
    return thread;
}

// The main window as the editor needs it: a connected link, write permission,
// and trigger and name boxes held whole, so a download reads only the
// program.
class BenchHost : public macro::MacroEditorHost
{
public:
    UnitLink &link() override { return unitLink; }
    Prompts &prompts() override { return silent; }
    QString UnitTypeCode() const override { return {}; }
    bool LoggedIn() const override { return true; }
    QString unitName() const override { return QStringLiteral("Bench"); }
    QString unitLocation() const override { return QStringLiteral("Loopback"); }
    macro::MacroTrigger macroTrigger(int) const override { return {QStringLiteral("Trigger"), {}, {}, false}; }
    void setMacroTrigger(int, const macro::MacroTrigger &) override {}
    void setMacroTriggersImported() override {}
    bool macroTriggersHeld() const override { return true; }
    bool showTriggerRecord(int, const QByteArray &) override { return true; }
    void macroTriggersReadByEditor() override {}
    ChannelName channelName(int) const override { return {QStringLiteral("Name"), QStringLiteral("Name")}; }
    std::optional<ChannelName> showChannelNameReply(int, const QByteArray &) override { return ChannelName{}; }
    void channelNamesReadByEditor() override {}
    bool channelNamesHeld() const override { return true; }

    SilentPrompts silent;
    UnitLink unitLink{&silent};
};

const QString kDownloadCompleted = QStringLiteral("Download completed.");
const QString kUploadCompleted = QStringLiteral("Upload completed.");

void connectHost(BenchHost &host)
{
    host.unitLink.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(simThread().port()));
    waitFor([&host] { return host.unitLink.isConnected(); }, 3000, "no connection to the simulated unit");
}

using Transfer = void (frmScriptEdit::*)();

// One transfer as the editor's button runs it; one that does not complete
// fails the run with the editor's own words.
void transferOnce(frmScriptEdit &editor, Transfer transfer, const QString &completed)
{
    (editor.*transfer)();
    const QString said = editor.findChild<QLabel *>(QStringLiteral("lblTopStatus"))->text();
    if (said != completed)
        failBenchmark("macro transfer failed: " + said.toStdString());
}

void runTransfer(benchmark::State &state, Transfer transfer, const QString &completed)
{
    BenchHost host;
    connectHost(host);
    frmScriptEdit editor(host);
    // UPLOAD sends only a whole program: the editor takes the unit's first.
    if (transfer == &frmScriptEdit::cmdupload_Click)
        transferOnce(editor, &frmScriptEdit::cmdDownload_Click, kDownloadCompleted);
    for (auto _ : state)
        transferOnce(editor, transfer, completed);
    host.unitLink.close();
}

void BM_MacroDownload(benchmark::State &state)
{
    runTransfer(state, &frmScriptEdit::cmdDownload_Click, kDownloadCompleted);
}

void BM_MacroUpload(benchmark::State &state)
{
    runTransfer(state, &frmScriptEdit::cmdupload_Click, kUploadCompleted);
}

// The pause every transfer begins with, as the event loop serves it.
void BM_MandatedPause(benchmark::State &state)
{
    for (auto _ : state)
        WaitMilliseconds(500);
}

void BM_BareReadRoundTrips(benchmark::State &state)
{
    bareRoundTrips(state, simThread().port(), kBlocks);
}

// 14 WriteMemory requests of 16 bytes and their echoes on a plain blocking socket.
void BM_BareWriteRoundTrips(benchmark::State &state)
{
    const QByteArray data(memory::kBlockSize, '\x5A');
    bareRoundTrips(state, simThread().port(), kBlocks,
                   [&data](int i) { return memory::writeMemoryPayload(250, quint16(0x20 + 16 * i), data); });
}

BENCHMARK(BM_MacroDownload)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(4)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MacroUpload)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(4)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MandatedPause)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(4)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareReadRoundTrips)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareWriteRoundTrips)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv, simThread());
}
