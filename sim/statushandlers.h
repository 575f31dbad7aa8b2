#pragma once

#include "link/statusrecord.h"

class SimulatedUnit;

// What ReadStatus answers; tests set it. GotoMacroLine moves the macro line.
struct StatusArea
{
    StatusRecord status;
};

// ReadStatus (0x31) and GotoMacroLine (0x61), relay processor only.
void installStatusHandlers(SimulatedUnit &unit);
