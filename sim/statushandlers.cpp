/*
 * Registers two simulated-unit handlers that answer only the relay processor. One returns the
 * encoded status record held in the unit's StatusArea. The other stores a payload byte as that
 * record's macro line and returns a default Reply.
 */
#include "sim/statushandlers.h"

#include "sim/simulatedunit.h"

namespace {

using Reply = SimulatedUnit::Reply;
using Processor = SimulatedUnit::Processor;

constexpr quint8 kGotoMacroLine = 0x61;

Reply readStatus(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    // A wrong payload length or any other processor gets silence, not an error reply.
    if (proc != Processor::Relay || payload.size() != 2)
        return Reply::silence();
    Reply r;
    r.data = unit.area<StatusArea>().status.encode();
    return r;
}

// R 0x61 line: the program counter jumps there; the echo acknowledges.
Reply gotoMacroLine(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() != 3)
        return Reply::silence();
    // The byte at index 2 becomes the line, which is why exactly three payload bytes are required.
    unit.area<StatusArea>().status.macroLine = static_cast<quint8>(payload.at(2));
    return {};
}

} // namespace

void installStatusHandlers(SimulatedUnit &unit)
{
    unit.setHandler(StatusRecord::kReadStatus, readStatus);
    unit.setHandler(kGotoMacroLine, gotoMacroLine);
}
