#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The message box the unit's privilege denial brings.
inline const QString kDeniedMessage = QStringLiteral("Denied due to privilege settings");
inline const QString kDeniedTitle = QStringLiteral("Privileges");

// How one command ended, and the frame that answered it.
struct Reply
{
    enum class Result { Accepted, NotSent, TimedOut, Denied, Refused, LinkDown };
    Result result = Result::NotSent;
    // The answering frame as received (doubled DLEs still in), and the same
    // with them collapsed; empty when none came. A refused or denied command
    // keeps the last frame that came for it.
    QByteArray frame;
    QByteArray collapsed;

    bool accepted() const { return result == Result::Accepted; }
    // `count` data bytes after the echo of a `payloadLength`-byte payload,
    // or nothing when the reply is too short to hold them or not accepted.
    std::optional<QByteArray> data(int payloadLength, int count) const;
};
