/*
 * Simulates the unit's 1-Wire commands on the relay processor. The live bus is the sensor list in
 * OneWireArea. fillTable turns that list into the committed table, which is 16 records of 9 bytes
 * (8 ROM bytes, then the type byte) in relay memory at 0x0200. Command 0x81 only counts min/max
 * resets. Command 0x82 reports one live sensor, clears the table or commits the bus into it.
 * Requests to the display processor and malformed payloads get silence.
 */
#include "sim/onewirehandlers.h"

#include "link/framecodec.h"
#include "sim/simulatedunit.h"

#include <algorithm>

namespace {

using Reply = SimulatedUnit::Reply;
using Processor = SimulatedUnit::Processor;

constexpr quint8 kValueCommand = 0x81;
constexpr quint8 kAddressCommand = 0x82;
constexpr char kNak = 0x15;
constexpr int kTable = 0x0200;
constexpr int kRecord = 9;
constexpr int kSlots = 16;

// The count that is reported: the bus size, capped at 16, and 0 on an empty bus.
int found(const OneWireArea &area)
{
    return static_cast<int>(std::min<qsizetype>(area.sensors.size(), kSlots));
}

// Rewrites all 16 records, so an empty list resets the whole table to 0xFF. A ROM shorter than 8
// bytes is padded with 0xFF and a longer one is cut. For example, the second sensor's record
// starts at 0x0200 + 9 = 0x0209.
void fillTable(SimulatedUnit &unit, const QList<SimOneWireSensor> &sensors)
{
    QByteArray table(kSlots * kRecord, char(0xFF));
    for (int i = 0; i < std::min<qsizetype>(sensors.size(), kSlots); ++i) {
        const SimOneWireSensor &s = sensors.at(i);
        table.replace(i * kRecord, 8, s.rom.left(8).leftJustified(8, char(0xFF)));
        table[i * kRecord + 8] = static_cast<char>(s.type);
    }
    unit.memory(Processor::Relay).replace(kTable, table.size(), table);
}

// R 81 02: min/max values reset; the echo acknowledges.
Reply valueCommand(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() != 3 || payload.at(2) != 0x02)
        return Reply::silence();
    // An empty, non-silent reply, so the unit answers with the echo alone.
    ++unit.area<OneWireArea>().minMaxResets;
    return {};
}

Reply addressCommand(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() < 3)
        return Reply::silence();
    OneWireArea &area = unit.area<OneWireArea>();
    // Old firmware: the NAK goes out directly as the address, the code and 0x15. Silence then
    // keeps answer() from also sending the echo.
    if (!area.addressCommandSupported) {
        unit.sendRaw(frame::build(payload.left(2) + kNak));
        return Reply::silence();
    }
    switch (payload.at(2)) {
    case 0x01: {
        // R 82 01 n: the n-th sensor found, its type byte and the count.
        const int n = payload.size() == 4 ? static_cast<quint8>(payload.at(3)) : 0;
        // An n outside 1 to 16 gets no reply. An n past the found count still gets a reply: nine
        // 0xFF bytes, then the count. With two sensors, n = 3 gives FF×9 02.
        if (n < 1 || n > kSlots)
            return Reply::silence();
        Reply r;
        if (n <= found(area)) {
            const SimOneWireSensor &s = area.sensors.at(n - 1);
            r.data = s.rom.left(8).leftJustified(8, char(0xFF)) + char(s.type);
        } else {
            r.data = QByteArray(9, char(0xFF));
        }
        // Every 01 reply ends with the found count, so it carries 10 data bytes.
        r.data.append(static_cast<char>(found(area)));
        return r;
    }
    case 0x02:
        if (payload.size() != 3)
            return Reply::silence();
        // Only the committed table is cleared; the live sensor list stays as it is.
        fillTable(unit, {});
        return {};
    case 0x03:
        if (payload.size() != 3)
            return Reply::silence();
        commitSimOneWireBus(unit);
        return {};
    default:
        return Reply::silence();
    }
}

} // namespace

void installOneWireHandlers(SimulatedUnit &unit)
{
    unit.setHandler(kValueCommand, valueCommand);
    unit.setHandler(kAddressCommand, addressCommand);
}

void commitSimOneWireBus(SimulatedUnit &unit)
{
    fillTable(unit, unit.area<OneWireArea>().sensors);
}

// The ROM is seven fixed bytes with byte 6 replaced by `serial`, then the family byte appended as
// the eighth, last byte.
SimOneWireSensor simOneWireSensor(quint8 family, quint8 type, quint8 serial)
{
    SimOneWireSensor s;
    s.rom = QByteArray::fromHex("A1B2C3D4E5F600");
    s.rom[6] = static_cast<char>(serial);
    s.rom.append(static_cast<char>(family));
    s.type = type;
    return s;
}
