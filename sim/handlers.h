#pragma once

class SimulatedUnit;

// Installs the command handlers the simulated unit answers out of the box.
// The SimulatedUnit constructor calls it; a test may replace any handler
// afterwards with SimulatedUnit::setHandler.
void installStandardHandlers(SimulatedUnit &unit);

// The memory commands, the Ethernet reset and unknown codes live in
// handlers.cpp. Each further area keeps its handlers in its own
// sim/<area>handlers.cpp and declares its install function here.

// ReadUnitType and WriteUnitID (sim/networkhandlers.cpp).
void installNetworkHandlers(SimulatedUnit &unit);
