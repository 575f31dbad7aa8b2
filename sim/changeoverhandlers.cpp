/*
 * Answers the simulated unit's live changeover commands from its ChangeoverArea, on the relay
 * processor only. Each handler first checks the processor and the payload's shape and returns
 * silence if they are wrong. It then calls refused(), which sends the NAK frame itself when the
 * firmware is marked unsupported. readLive packs the area into a 19-byte record, and writeLive
 * stores parameter and value pairs and counts the request.
 */
#include "sim/changeoverhandlers.h"

#include "link/framecodec.h"
#include "sim/simulatedunit.h"

namespace {

using Reply = SimulatedUnit::Reply;
using Processor = SimulatedUnit::Processor;

constexpr quint8 kReadLive = 0x39;
constexpr quint8 kWriteLive = 0x3A;
constexpr char kNak = 0x15;
constexpr int kRecordLength = 19;

bool refused(SimulatedUnit &unit, const QByteArray &payload)
{
    if (unit.area<ChangeoverArea>().supported)
        return false;
    // The NAK is sent here, so callers return silence and no second answer goes out.
    unit.sendRaw(frame::build(payload.left(2) + kNak));
    return true;
}

// R 39: 19 bytes; bytes 3 to 7 the live parameters, 8 to 12 the
// measurements, 17 the lockout value, the rest unused (zero).
Reply readLive(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() != 2 || refused(unit, payload))
        return Reply::silence();
    const ChangeoverArea &a = unit.area<ChangeoverArea>();
    Reply r;
    r.data = QByteArray(kRecordLength, '\0');
    // Indices 2 to 6 are bytes 3 to 7 counted from one, so parameter 2 lands at index 2.
    for (int i = 0; i < 5; ++i)
        r.data[2 + i] = static_cast<char>(a.parameters[i]);
    r.data[7] = static_cast<char>(a.offTimeMain);
    r.data[8] = static_cast<char>(a.offTimeBackup);
    r.data[9] = static_cast<char>(a.phaseAB);
    r.data[10] = static_cast<char>(a.phaseBA);
    r.data[11] = static_cast<char>(a.changeBackCounter);
    r.data[16] = static_cast<char>(a.lockout);
    return r;
}

// R 3A (p, v)...: each known parameter takes its value; the echo answers.
Reply writeLive(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() < 4 || payload.size() % 2 != 0 || refused(unit, payload))
        return Reply::silence();
    ChangeoverArea &a = unit.area<ChangeoverArea>();
    for (qsizetype i = 2; i + 1 < payload.size(); i += 2) {
        const int parameter = static_cast<quint8>(payload.at(i));
        // Example: the pair (4, 9) sets parameters[2], the phase window; other parameter numbers
        // are skipped, but the request still counts.
        if (parameter >= 2 && parameter <= 6)
            a.parameters[parameter - 2] = static_cast<quint8>(payload.at(i + 1));
    }
    ++a.liveWrites;
    return {};
}

} // namespace

void installChangeoverHandlers(SimulatedUnit &unit)
{
    unit.setHandler(kReadLive, readLive);
    unit.setHandler(kWriteLive, writeLive);
}
