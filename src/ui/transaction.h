#pragma once

#include "link/reply.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class PageHost;
class UnitLink;

// What a page's read or write says when it cannot send anything.
inline const QString kNotConnectedText = QStringLiteral("Not connected");
// Follow the progress line of a command that got no reply in time, that the
// unit refused for the port's privileges, or whose reply did not fit.
inline const QString kNoReplyText = QStringLiteral(": no reply from the unit");
inline const QString kDeniedText = QStringLiteral(": denied by the unit");
inline const QString kUnexpectedReplyText = QStringLiteral(": unexpected reply from the unit");
// Follows the name of a write that waited in line when the connection ended.
inline const QString kNotSentText = QStringLiteral(": not sent, the connection ended");

// One command of a transaction with the unit.
struct Command
{
    QString progress;    // shown before the command is sent; empty leaves the line
    QByteArray payload;  // not yet escaped
    int replyBytes = 0;  // data bytes the reply must hold
    bool noRetry = false; // sent once; any reply frame is taken
    // Judges the reply in place of the usual checks and the reply handler,
    // for a reply of its own shape or one sent once; false stops the plan.
    std::function<bool(const Reply &)> judge = nullptr;
    // A wait that serves events before the command is sent, with the link
    // still held; a command without a payload only waits.
    int pauseMs = 0;
};

// How a transaction ended. `step` is the index of the command it stopped at.
struct Outcome
{
    enum Kind {
        Completed,
        NotStarted, // no connection, or another command waits: nothing was sent or locked
        Refused,    // corrupted, or a reply too short or not fit for its data
        Denied,     // the unit refused it for the port's privileges
        TimedOut,   // no reply came in time; the progress line then says so
        LinkLost,   // the connection ended on the way: nothing is unlocked again
    };
    Kind kind = NotStarted;
    int step = -1;

    bool completed() const { return kind == Completed; }
    // A command got no reply, was denied or got a reply that did not fit:
    // the progress line says which (failureLine).
    bool failedAtCommand() const { return kind == TimedOut || kind == Denied || kind == Refused; }
    bool operator==(const Outcome &) const = default;
};

// The command at `index` (from 0), asked for once the replies before it were
// handled, so a command may depend on them; nothing ends the plan.
using Plan = std::function<std::optional<Command>(int index)>;
// Takes the bounds-checked data of a reply; false refuses it and stops.
using ReplyHandler = std::function<bool(int index, const QByteArray &data)>;

struct Locking
{
    std::function<void()> lock;                    // as the transaction starts
    std::function<void(const Outcome &)> unlock;   // at its end, unless the link was lost
    // A poll: no busy cursor and no progress shown, though a progress text
    // still names the command that got no reply.
    bool background = false;
};

// Where a transaction shows its progress and its failure.
struct StatusLine
{
    std::function<void(const QString &)> show;
    // Where a poll says its failure, beside what the line says, and takes it
    // back (empty) once a run goes well; without it a poll's failure is shown.
    std::function<void(const QString &)> pollFailed = nullptr;
};

// What the progress line says when a transaction failed at a command whose
// progress text was `progress`; empty for an outcome that is no failure.
QString failureLine(const QString &progress, Outcome::Kind kind);

// Walks a plan through the link, holding it from the first command to the
// last: locks, shows the busy cursor and each progress line, stops at the
// first command that fails and says on the progress line why, and never
// unlocks after the connection was lost (or replaced) on the way. A poll's
// good run takes back the failure its earlier run said.
Outcome runTransaction(UnitLink &link, const StatusLine &line, const Plan &plan, const ReplyHandler &onReply,
                       const Locking &locking);

// The same for a page: progress on the Memory Read/Write Status line, and the
// window's own disconnect counts as a lost link.
Outcome runTransaction(PageHost &host, const Plan &plan, const ReplyHandler &onReply, const Locking &locking);

// A plan of fixed commands.
Plan planOf(QList<Command> commands);
