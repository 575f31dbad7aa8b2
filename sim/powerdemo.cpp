#include "sim/powerdemo.h"

#include "sim/networkhandlers.h"
#include "sim/onewirehandlers.h"
#include "sim/simulatedunit.h"

namespace {

using Processor = SimulatedUnit::Processor;

// Two 8-character lines, or the name part of a record, filled with blanks.
QByteArray padded(const char *text, int width)
{
    return QByteArray(text).leftJustified(width, ' ', true);
}

QByteArray channelName(const char *top, const char *bottom)
{
    return padded(top, 8) + padded(bottom, 8);
}

void loadChannelNames(SimulatedUnit &unit)
{
    QByteArray &d = unit.memory(Processor::Display);
    // Main 0x0060, Backup 0x0070, outlet n at 0x0080 + 16 (n - 1).
    const bool twoInlets = simUnitType(unit) != SimUnitType::SingleInlet;
    d.replace(0x0060, 16, twoInlets ? channelName("Feed A", "Mains") : channelName("Mains", "Feed"));
    d.replace(0x0070, 16, twoInlets ? channelName("Feed B", "UPS") : channelName("", ""));
    const QByteArray named[] = {
        channelName("Router", "Core"),   channelName("Switch", "Rack 4"), channelName("Server", "Web 1"),
        channelName("Server", "Web 2"),  channelName("Storage", "NAS"),   channelName("Firewall", ""),
        channelName("KVM", ""),
    };
    constexpr int namedCount = sizeof named / sizeof named[0];
    for (int n = 0; n < 14; ++n)
        d.replace(0x0080 + 16 * n, 16, n < namedCount ? named[n] : channelName("", ""));
}

// Relay memory 0x0020 to 0x00FF holds lines 0x10 to 0x7F, two bytes each.
void loadProgram(SimulatedUnit &unit)
{
    QByteArray &relay = unit.memory(Processor::Relay);
    relay.replace(0x0020, 0xE0, QByteArray(0xE0, '\0')); // 00 00 is Stop
    const auto line = [&relay](int at, quint8 opcode, quint8 operand) {
        relay[2 * at] = char(opcode);
        relay[2 * at + 1] = char(operand);
    };
    // At start-up: the alarm, and the on/off switch starting the routines below.
    line(0x10, 0xC6, 0x03);
    line(0x11, 0xD2, 0x28);
    line(0x12, 0xD3, 0x1C);
    // Time codes: 0x05 is 0.5 s, 0x45 5 s, 0x4A 10 s.
    line(0x18, 0x52, 0x05);
    line(0x1C, 0x51, 0x00);
    // Outlet 3 off, ten seconds, on again.
    line(0x20, 0x32, 0x00);
    line(0x21, 0x02, 0x4A);
    line(0x22, 0x42, 0x00);
    // Router, switch, storage, then the two servers.
    line(0x28, 0x40, 0x00);
    line(0x29, 0x41, 0x45);
    line(0x2A, 0x44, 0x45);
    line(0x2B, 0x42, 0x4A);
    line(0x2C, 0x43, 0x45);
}

// Trigger k at display 0x0200 + 16 k: a 14-byte name, the page byte (bit 7
// set = disabled) and the line it starts (0 = none).
void loadTriggers(SimulatedUnit &unit)
{
    struct Trigger
    {
        const char *name;
        quint8 page;
        quint8 address;
    };
    const Trigger triggers[8] = {
        {"All on", 0x00, 0x18},       {"All off", 0x00, 0x1C}, {"Reboot web 1", 0x00, 0x20},
        {"Staged start", 0x00, 0x28}, {"", 0x80, 0x00},        {"", 0x80, 0x00},
        {"", 0x80, 0x00},             {"", 0x80, 0x00},
    };
    QByteArray &d = unit.memory(Processor::Display);
    for (int k = 0; k < 8; ++k) {
        const Trigger &t = triggers[k];
        d.replace(0x0200 + 16 * k, 16, padded(t.name, 14) + char(t.page) + char(t.address));
    }
}

void loadOneWire(SimulatedUnit &unit)
{
    OneWireArea &area = unit.area<OneWireArea>();
    area.sensors = {simOneWireSensor(0x26, 0x19, 0x01), simOneWireSensor(0x28, 0x00, 0x02)};
    commitSimOneWireBus(unit);
    // Two names per block from display 0x0160.
    QByteArray &d = unit.memory(Processor::Display);
    d.replace(0x0160, 16 * 8, QByteArray(16 * 8, ' '));
    d.replace(0x0160, 16, padded("Intake", 8) + padded("Exhaust", 8));
}

} // namespace

// Relay 0x000A: off times of Main and Backup, phase, change-back delay,
// the alarm value and the startup inlet (1, Main).
void loadChangeoverStartup(SimulatedUnit &unit)
{
    unit.memory(Processor::Relay).replace(0x000A, 6, QByteArray::fromHex("0A0A051E0001"));
}

void loadDemoPowerConfig(SimulatedUnit &unit)
{
    loadChangeoverStartup(unit);
    loadChannelNames(unit);
    loadProgram(unit);
    loadTriggers(unit);
    loadOneWire(unit);
}
