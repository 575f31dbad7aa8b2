#include "sim/handlers.h"

#include "sim/firmwarehandlers.h"
#include "sim/changeoverhandlers.h"
#include "sim/networkhandlers.h"
#include "sim/onewirehandlers.h"
#include "sim/statushandlers.h"
#include "sim/simulatedunit.h"

namespace {

using Reply = SimulatedUnit::Reply;
using Processor = SimulatedUnit::Processor;

constexpr quint8 kReadMemory = 0x11;
constexpr quint8 kWriteMemory = 0x12;
constexpr quint8 kResetEthernetProcessor = 0x1F;

int memoryAddress(const QByteArray &payload)
{
    return (static_cast<quint8>(payload.at(2)) << 8) | static_cast<quint8>(payload.at(3));
}

// A 11 hi lo count: count bytes from hi:lo; the address space ends at
// 0xFFFF and what lies beyond reads as erased.
Reply readMemory(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (payload.size() != 5)
        return Reply::silence();
    const int address = memoryAddress(payload);
    const int count = static_cast<quint8>(payload.at(4));
    Reply reply;
    reply.data = unit.memory(proc).mid(address, count);
    reply.data.append(QByteArray(count - reply.data.size(), char(0xFF)));
    return reply;
}

// A 12 hi lo count data...: the echo alone acknowledges the write.
Reply writeMemory(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (payload.size() < 5 || payload.size() - 5 != static_cast<quint8>(payload.at(4)))
        return Reply::silence();
    QByteArray &memory = unit.memory(proc);
    const int address = memoryAddress(payload);
    const QByteArray data = payload.mid(5, memory.size() - address);
    memory.replace(address, data.size(), data);
    return {};
}

// The unit restarts its network side and answers nothing; the tool drops
// the connection on its own a little later. The frame stays in received().
Reply resetEthernetProcessor(SimulatedUnit &, Processor, const QByteArray &)
{
    return Reply::silence();
}

} // namespace

void installStandardHandlers(SimulatedUnit &unit)
{
    unit.setHandler(kReadMemory, readMemory);
    unit.setHandler(kWriteMemory, writeMemory);
    unit.setHandler(kResetEthernetProcessor, resetEthernetProcessor);
    installNetworkHandlers(unit);
    installStatusHandlers(unit);
    installFirmwareHandlers(unit);
    installOneWireHandlers(unit);
    installChangeoverHandlers(unit);
}

std::unique_ptr<SimulatedUnit> makeSimulatedUnit()
{
    auto unit = std::make_unique<SimulatedUnit>();
    installStandardHandlers(*unit);
    return unit;
}
