#include "ui/transaction.h"

#include "link/unitlink.h"
#include "link/waits.h"
#include "ui/busycursor.h"
#include "ui/pagehost.h"

#include <QList>

#include <optional>

namespace {

// The busy cursor for the length of a transaction, whichever way it ends.
struct BusyScope
{
    BusyScope() { BusyCursor::set(); }
    ~BusyScope() { BusyCursor::restore(); }
};

Outcome::Kind failureKind(const Reply &reply)
{
    switch (reply.result) {
    case Reply::Result::TimedOut: return Outcome::TimedOut;
    case Reply::Result::Denied: return Outcome::Denied;
    default: return Outcome::Refused;
    }
}

QString noReplyText(const QString &progress)
{
    return progress.isEmpty() ? QStringLiteral("No reply from the unit") : progress + kNoReplyText;
}

Outcome run(UnitLink &link, const std::function<bool()> &linkUp,
            const std::function<void(const QString &)> &showProgress, const Plan &plan,
            const ReplyHandler &onReply, const Locking &locking)
{
    if (!linkUp() || link.isCommandWaiting())
        return {Outcome::NotStarted, -1};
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
        for (int i = 0;; ++i) {
            const std::optional<Command> command = plan(i);
            if (!command)
                break;
            if (!command->progress.isEmpty()) {
                lastProgress = command->progress;
                if (!locking.background && showProgress)
                    showProgress(command->progress);
            }
            if (command->pauseMs > 0) {
                WaitMilliseconds(command->pauseMs);
                if (!linkUp()) {
                    outcome = {Outcome::LinkLost, i};
                    break;
                }
            }
            if (command->payload.isEmpty())
                continue;
            QByteArray payload = command->payload;
            const int length = static_cast<int>(payload.size());
            const Reply reply = command->noRetry ? link.SendCommandNoRetry(payload) : link.SendCommand(payload);
            if (!linkUp()) {
                outcome = {Outcome::LinkLost, i};
                break;
            }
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
            if (!data || (onReply && !onReply(i, *data))) {
                outcome = {Outcome::Refused, i};
                break;
            }
        }
    }
    if (outcome.kind == Outcome::TimedOut && showProgress)
        showProgress(noReplyText(lastProgress));
    if (outcome.kind != Outcome::LinkLost && linkUp() && locking.unlock)
        locking.unlock(outcome);
    return outcome;
}

} // namespace

Outcome runTransaction(UnitLink &link, const std::function<void(const QString &)> &showProgress,
                       const Plan &plan, const ReplyHandler &onReply, const Locking &locking)
{
    return run(link, [&link] { return link.isConnected(); }, showProgress, plan, onReply, locking);
}

Outcome runTransaction(PageHost &host, const Plan &plan, const ReplyHandler &onReply, const Locking &locking)
{
    UnitLink &link = host.link();
    // The window's own disconnect ends the transaction as lost too.
    const auto linkUp = [&host, &link] { return link.isConnected() && !host.Disconnected(); };
    return run(link, linkUp, [&host](const QString &text) { host.setMemoryStatus(text); }, plan, onReply, locking);
}

Plan planOf(QList<Command> commands)
{
    return [commands = std::move(commands)](int index) -> std::optional<Command> {
        if (index < 0 || index >= commands.size())
            return std::nullopt;
        return commands.at(index);
    };
}
