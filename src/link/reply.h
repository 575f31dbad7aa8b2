#pragma once

#include <QByteArray>
#include <optional>

// How one command ended, and the frame that answered it.
struct Reply
{
    enum class Result { Accepted, NotSent, TimedOut, Denied, Refused, LinkDown };
    Result result = Result::NotSent;
    // The answering frame as received (doubled DLEs still in), and the same
    // with them collapsed; empty when none came.
    QByteArray frame;
    QByteArray collapsed;

    bool accepted() const { return result == Result::Accepted; }
    // `count` data bytes after the echo of a `payloadLength`-byte payload,
    // or nothing when the reply is too short to hold them.
    std::optional<QByteArray> data(int payloadLength, int count) const;
};
