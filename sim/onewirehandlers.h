#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class SimulatedUnit;

// A sensor on the unit's 1-Wire bus.
struct SimOneWireSensor
{
    QByteArray rom;   // 8 bytes, the family code last
    quint8 type = 0;  // sensor type byte
};

// The 1-Wire area's state on the unit. The committed table lives in relay
// memory at 0x0200 (16 records of ROM code and type byte), the sensor names
// in display memory at 0x0160; both are read and written as memory.
struct OneWireArea
{
    // What the bus holds now, in scan order; the first 16 are reported.
    QList<SimOneWireSensor> sensors;
    // False: firmware without the address command, which answers
    // R, 0x82, NAK in place of the sub-command.
    bool addressCommandSupported = true;
    int minMaxResets = 0;
};

// OneWireValueCommand (0x81: 02 resets min/max) and OneWireAddressCommand
// (0x82: 01 n live address, 02 clear the committed table, 03 commit the
// live addresses), relay processor only.
void installOneWireHandlers(SimulatedUnit &unit);

// Copies the first 16 sensors of the bus into the committed table, as
// CommitOneWireAddresses does.
void commitSimOneWireBus(SimulatedUnit &unit);

// A sensor with the given family code and type byte; `serial` makes its ROM
// code differ from the others'.
SimOneWireSensor simOneWireSensor(quint8 family, quint8 type, quint8 serial);
