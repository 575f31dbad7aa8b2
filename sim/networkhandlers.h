#pragma once

#include <QtGlobal>

#include <array>

class SimulatedUnit;

// What the simulated unit says it is when asked for its unit type.
enum class SimUnitType {
    SingleInlet, // data bytes 3 and 4 both 0xFF
    TwoInlet,    // a reply of 58 data bytes
    Changeover,  // data bytes 3 and 4 not both 0xFF
};

// The network area's state on the unit.
struct NetworkArea {
    SimUnitType unitType = SimUnitType::SingleInlet;
};

// ReadUnitType and WriteUnitID.
void installNetworkHandlers(SimulatedUnit &unit);

// Until set, the unit is a single-inlet unit.
void setSimUnitType(SimulatedUnit &unit, SimUnitType type);
SimUnitType simUnitType(SimulatedUnit &unit);

// The relay address a unit with this ID answers besides the default ones:
// 0x61 (the multi-master ID) answers as unit 1; above 0x61 only the defaults.
int simAddressForUnitId(quint8 unitId);

// The unit answers at the ID its record holds (relay byte 4) besides the
// default addresses: the tool reads the record and then addresses the unit
// there. For a record loaded from outside: a memory image, the demo.
void answerAtRecordedUnitId(SimulatedUnit &unit);

// Writes `unitId` into the record, its prefix left as it is, and answers at it.
void setRecordedUnitId(SimulatedUnit &unit, quint8 unitId);

// A configured unit for the demo program and the tests: unit ID 1, address
// 192.168.10.100/24, control ports from `portA` (demoControlPorts), names,
// community "rack-monitor" (over both community blocks), key A set (read back
// as zeros), key B a known key, key C disabled. Only the network blocks and
// the unit-ID record are written; the unit then answers as unit 1 as well.
void loadDemoNetworkConfig(SimulatedUnit &unit, quint16 portA = 1243);

// The demo unit's control ports A, B and C: A is `portA`, B and C the two
// ports after it, or the two before it where those would pass 65535. Port 0
// is none, so it gives the default 1243, 1244, 1245.
std::array<quint16, 3> demoControlPorts(quint16 portA);
