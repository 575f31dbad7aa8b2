// Cost of the command transport: 100 ReadMemory commands through SendCommand
// against 100 bare request/reply round trips on a plain socket, both to the
// simulated unit on loopback.
#include "benchsupport.h"
#include "link/unitlink.h"

#include <QCoreApplication>

namespace {

constexpr int kCommands = 100;

SimThread &simThread()
{
    static SimThread thread;
    return thread;
}

void BM_SendCommand(benchmark::State &state)
{
    SilentPrompts prompts;
    UnitLink link(&prompts);
    link.connectToUnit(QStringLiteral("127.0.0.1"), QString::number(simThread().port()));
    waitFor([&link] { return link.isConnected(); }, 3000, "no connection to the simulated unit");
    for (auto _ : state) {
        for (int i = 0; i < kCommands; ++i) {
            QByteArray p = memory::readMemoryPayload(251, 0x0300 + i, 16);
            link.SendCommand(p);
            if (link.commandOK() != 1)
                failBenchmark("ReadMemory command failed");
        }
    }
}

void BM_BareRoundTrip(benchmark::State &state)
{
    bareRoundTrips(state, simThread().port(), kCommands);
}

BENCHMARK(BM_SendCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BareRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv, simThread());
}
