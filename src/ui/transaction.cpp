/*
 * Runs an indexed plan of commands over the unit link as one transaction. Each command may show
 * progress, pause, send a payload and have its reply judged or handed to onReply. The run takes
 * the link's turn, shows the busy cursor unless it runs in the background, and stops at the first
 * failure or lost connection. It then reports any failure and unlocks only while the same
 * connection is still up.
 */
#include "ui/transaction.h"

#include "link/unitlink.h"
#include "link/waits.h"
#include "ui/busycursor.h"
#include "ui/pagehost.h"
#include "ui/statuswords.h"

#include <QList>

#include <optional>

namespace {

// The busy cursor for the length of a transaction, whichever way it ends.
struct BusyScope
{
    BusyScope() { BusyCursor::set(); }
    ~BusyScope() { BusyCursor::restore(); }
};

// TimedOut and Denied keep their own kinds; every other reply result counts as Refused.
Outcome::Kind failureKind(const Reply &reply)
{
    switch (reply.result) {
    case Reply::Result::TimedOut: return Outcome::TimedOut;
    case Reply::Result::Denied: return Outcome::Denied;
    default: return Outcome::Refused;
    }
}

Outcome run(UnitLink &link, const std::function<bool()> &linkOpen, const StatusLine &line, const Plan &plan,
            const ReplyHandler &onReply, const Locking &locking)
{
    // Nothing starts without a link or while the link reports a command waiting; index -1 means no
    // command was reached.
    if (!linkOpen() || link.isCommandWaiting())
        return {Outcome::NotStarted, -1};
    // A connection that ended and another that began while this one waited
    // is no place to go on.
    const quint64 connection = link.connection();
    // The connection number is also compared, so a reconnect during a send or pause still counts
    // as lost.
    const auto linkUp = [&] { return linkOpen() && link.connection() == connection; };
    // Restored at the end, and during a pause that has no progress of its own.
    const QString outerActivity = link.activity();
    const auto &showProgress = line.show;
    // Empty when the caller already holds the link for its click or tick.
    UnitLink::Turn turn = link.takeTurn();
    if (locking.lock)
        locking.lock();
    Outcome outcome{Outcome::Completed, -1};
    QString lastProgress;
    {
        std::optional<BusyScope> busy;
        if (!locking.background)
            busy.emplace();
        // Indexes run 0, 1, 2 and so on until the plan gives none; with planOf over three
        // commands, index 3 ends the loop.
        for (int i = 0;; ++i) {
            const std::optional<Command> command = plan(i);
            if (!command)
                break;
            // Progress becomes the link's activity while the command runs; a background run keeps
            // it off the status line.
            if (!command->progress.isEmpty()) {
                lastProgress = command->progress;
                link.setActivity(lastProgress);
                if (!locking.background && showProgress)
                    showProgress(command->progress);
            }
            if (command->pauseMs > 0) {
                // A pause of its own is no part of the command before it:
                // a connection that ends in it cut no command off.
                if (command->progress.isEmpty())
                    link.setActivity(outerActivity);
                WaitMilliseconds(command->pauseMs);
                if (!linkUp()) {
                    outcome = {Outcome::LinkLost, i};
                    break;
                }
            }
            // A command without a payload is only a progress step or a pause.
            if (command->payload.isEmpty())
                continue;
            QByteArray payload = command->payload;
            const int length = static_cast<int>(payload.size());
            const Reply reply = command->noRetry ? link.SendCommandNoRetry(payload) : link.SendCommand(payload);
            if (!linkUp()) {
                outcome = {Outcome::LinkLost, i};
                break;
            }
            // A judge replaces both the accept check and the data step: its verdict alone decides,
            // and onReply is not called for that command.
            if (command->judge) {
                if (!command->judge(reply)) {
                    outcome = {failureKind(reply), i};
                    break;
                }
                continue;
            }
            if (!reply.accepted()) {
                outcome = {failureKind(reply), i};
                break;
            }
            const std::optional<QByteArray> data = reply.data(length, command->replyBytes);
            // A reply whose data cannot be taken, or that onReply rejects, stops the run as
            // Refused at that index.
            if (!data || (onReply && !onReply(i, *data))) {
                outcome = {Outcome::Refused, i};
                break;
            }
        }
    }
    link.setActivity(outerActivity);
    const QString failure = failureLine(lastProgress, outcome.kind);
    // In the background the failure goes to pollFailed, and a completed run sends an empty text
    // that takes back an earlier failure. Otherwise the failure replaces the progress shown.
    if (locking.background && line.pollFailed) {
        if (!failure.isEmpty() || outcome.completed())
            line.pollFailed(failure);
    } else if (!failure.isEmpty() && showProgress) {
        showProgress(failure);
    }
    // After a lost link nothing is unlocked, so the locking done on disconnect stays in place.
    if (outcome.kind != Outcome::LinkLost && linkUp() && locking.unlock)
        locking.unlock(outcome);
    return outcome;
}

} // namespace

QString failureLine(const QString &progress, Outcome::Kind kind)
{
    if (!Outcome{kind}.failedAtCommand())
        return {};
    QString reason = kind == Outcome::TimedOut ? kNoReplyText : kind == Outcome::Denied ? kDeniedText
                                                                                          : kUnexpectedReplyText;
    if (progress.isEmpty()) {
        // ": no reply from the unit" becomes "No reply from the unit".
        reason = reason.mid(2);
        reason[0] = reason[0].toUpper();
        return reason;
    }
    return progress + reason;
}

Outcome runTransaction(UnitLink &link, const StatusLine &line, const Plan &plan, const ReplyHandler &onReply,
                       const Locking &locking)
{
    return run(link, [&link] { return link.isConnected(); }, line, plan, onReply, locking);
}

Outcome runTransaction(PageHost &host, const Plan &plan, const ReplyHandler &onReply, const Locking &locking)
{
    UnitLink &link = host.link();
    // The window's own disconnect ends the transaction as lost too.
    const auto linkUp = [&host, &link] { return link.isConnected() && !host.Disconnected(); };
    // Words shown in the foreground go to the memory status line, and background failures go to
    // the host's StatusWords.
    const StatusLine line{[&host](const QString &text) { host.setMemoryStatus(text); },
                          [&host](const QString &text) { host.statusWords().pollFailed(text); }};
    return run(link, linkUp, line, plan, onReply, locking);
}

Plan planOf(QList<Command> commands)
{
    // The list is moved into the lambda, so the plan holds its own list; any index outside it ends
    // the run.
    return [commands = std::move(commands)](int index) -> std::optional<Command> {
        if (index < 0 || index >= commands.size())
            return std::nullopt;
        return commands.at(index);
    };
}
