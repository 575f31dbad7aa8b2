#pragma once

#include <QString>

// The reply time-out, in the field's seconds, for a test that lets the
// command under test go unanswered. The answered commands of the same click
// share it (the field is read at every send), so it must hold on a loaded
// machine, where an answer that takes milliseconds on loopback can be held
// up for a good part of a second.
inline const QString kReplyTimeout = QStringLiteral("2");
