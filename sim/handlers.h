#pragma once

#include <memory>

class SimulatedUnit;

// Each area keeps its commands in sim/<area>handlers.{h,cpp}: its state as
// struct <Area>Area (reached with unit.area<<Area>Area>()) and an
// install<Area>Handlers(SimulatedUnit &) that installStandardHandlers calls.

// Installs the command handlers the simulated unit answers out of the box:
// the memory commands, the Ethernet reset, then each area's handlers. A test
// may replace any handler afterwards with SimulatedUnit::setHandler.
void installStandardHandlers(SimulatedUnit &unit);

// A simulated unit with the standard handlers installed, as the tests, the
// benchmarks and the stand-alone program use it.
std::unique_ptr<SimulatedUnit> makeSimulatedUnit();
