/*
 * Answers the simulated unit's firmware identity, serial number and boot-load requests from its
 * FirmwareArea. A payload of the wrong size, or one on the wrong processor where a processor is
 * required, gets silence. Replies copy the area's bytes as they stand.
 */
#include "sim/firmwarehandlers.h"

#include "sim/simulatedunit.h"

namespace {

using Reply = SimulatedUnit::Reply;
using Processor = SimulatedUnit::Processor;

constexpr quint8 kReadFirmwareInfo = 0x28;
constexpr quint8 kReadSerialNumber = 0x21;
constexpr quint8 kEnterBootloader = 0x15;

Reply readFirmwareInfo(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (payload.size() != 2)
        return Reply::silence();
    const FirmwareArea &area = unit.area<FirmwareArea>();
    Reply reply;
    // With the defaults, either choice gives four identity bytes followed by three version bytes,
    // seven in all.
    reply.data = proc == Processor::Relay ? area.relayIdentity + area.relayVersion
                                          : area.displayIdentity + area.displayVersion;
    return reply;
}

Reply readSerialNumber(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() != 2)
        return Reply::silence();
    Reply reply;
    reply.data = unit.area<FirmwareArea>().serialNumber;
    return reply;
}

// R 15 k1 k2 k3 k4 01: the echo acknowledges; the key is kept for the tests.
Reply enterBootloader(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    // Seven bytes: R, the code, four key bytes and a closing 0x01.
    if (proc != Processor::Relay || payload.size() != 7 || payload.at(6) != 0x01)
        return Reply::silence();
    // Keys accumulate, so each repeated request leaves its own entry.
    unit.area<FirmwareArea>().bootloadKeys.append(payload.mid(2, 4));
    return {};
}

} // namespace

void installFirmwareHandlers(SimulatedUnit &unit)
{
    unit.setHandler(kReadFirmwareInfo, readFirmwareInfo);
    unit.setHandler(kReadSerialNumber, readSerialNumber);
    unit.setHandler(kEnterBootloader, enterBootloader);
}
