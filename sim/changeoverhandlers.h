#pragma once

#include <QtGlobal>

#include <array>

class SimulatedUnit;

// The live changeover values of the simulated unit. The startup values lie
// in relay memory at 0x000A to 0x000F and are read and written as memory;
// the supply presence is the status record's (StatusArea).
struct ChangeoverArea
{
    // Live parameters 2 to 6: off time Main, off time Backup, phase
    // window, change-back delay, inlet code.
    std::array<quint8, 5> parameters{20, 30, 4, 6, 3};
    // What the unit measures.
    quint8 offTimeMain = 0;
    quint8 offTimeBackup = 0;
    quint8 phaseAB = 0;
    quint8 phaseBA = 0;
    quint8 changeBackCounter = 0;
    quint8 lockout = 0;
    // False: firmware without the live changeover commands, which answers
    // R, code, NAK.
    bool supported = true;
    int liveWrites = 0;
};

// ReadLiveChangeover (0x39) and WriteLiveChangeover (0x3A: parameter and
// value pairs), relay processor only.
void installChangeoverHandlers(SimulatedUnit &unit);
