#pragma once

#include "link/framecodec.h"
#include "link/unitlink.h"
#include "sim/simulatedunit.h"

#include <QString>

#include <functional>

// The reply time-out, in the field's seconds, for a test that lets the
// command under test go unanswered. The answered commands of the same click
// share it (the field is read at every send), so it must hold on a loaded
// machine. There an answer is not a matter of milliseconds: the wait for it
// also serves the window's repaints, and with the suite at load 20 to 25 on
// eight cores some answers took 1.7 s. It is the window's own default, so a
// click with a fault in it holds as well as any other click of the suite.
inline const QString kReplyTimeout = QStringLiteral("3");

// The time-out of a request that the simulated unit's fault leaves
// unanswered: no reply is due, so nothing on a loaded machine can beat it.
inline const QString kSilencedTimeout = QStringLiteral("0.3");

// The payload of a frame as sent: no DLE STX, checksum or DLE ETX, and
// doubled DLEs collapsed.
inline QByteArray payloadOf(const QByteArray &sentFrame)
{
    if (sentFrame.size() < 5)
        return {};
    return frame::collapse(sentFrame.mid(2, sentFrame.size() - 4)).chopped(1);
}

// Only a request that `sim` will leave unanswered (a Silence fault known
// when it is sent) times out quickly; every other request keeps the time-out
// `otherwise` gives, one that holds on a loaded machine.
inline void timeOutSilencedRequestsQuickly(UnitLink &link, const SimulatedUnit &sim,
                                           std::function<QString()> otherwise)
{
    link.setTimeoutSource([&link, &sim, otherwise = std::move(otherwise)] {
        return sim.leavesUnanswered(payloadOf(link.sentFrame())) ? kSilencedTimeout : otherwise();
    });
}
