#pragma once

#include <QString>

// The reply time-out, in the field's seconds, for a test that lets the
// command under test go unanswered. The answered commands of the same click
// share it (the field is read at every send), so it must hold on a loaded
// machine. There an answer is not a matter of milliseconds: the wait for it
// also serves the window's repaints, and with the suite at load 20 to 25 on
// eight cores some answers took 1.7 s. It is the window's own default, so a
// click with a fault in it holds as well as any other click of the suite.
inline const QString kReplyTimeout = QStringLiteral("3");
