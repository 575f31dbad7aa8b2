#include "ui/transaction.h"

#include "link/unitlink.h"
#include "ui/busycursor.h"
#include "ui/pagehost.h"

#include <QList>

namespace {

// The busy cursor for the length of a transaction, whichever way it ends.
struct BusyScope
{
    BusyScope() { BusyCursor::set(); }
    ~BusyScope() { BusyCursor::restore(); }
};

Outcome failure(UnitLink &link, const std::function<bool()> &linkUp, int step)
{
    if (!linkUp())
        return {Outcome::LinkLost, step};
    if (link.lastResult() == UnitLink::SendResult::TimedOut)
        return {Outcome::TimedOut, step};
    return {Outcome::Refused, step};
}

Outcome run(UnitLink &link, const std::function<bool()> &linkUp,
            const std::function<void(const QString &)> &showProgress, const Plan &plan,
            const ReplyHandler &onReply, const Locking &locking)
{
    if (!linkUp() || link.isBusy())
        return {Outcome::NotStarted, -1};
    if (locking.lock)
        locking.lock();
    Outcome outcome{Outcome::Completed, -1};
    {
        BusyScope busy;
        for (int i = 0;; ++i) {
            const std::optional<Command> command = plan(i);
            if (!command)
                break;
            if (!command->progress.isEmpty() && showProgress)
                showProgress(command->progress);
            QByteArray payload = command->payload;
            const int length = static_cast<int>(payload.size());
            bool accepted;
            if (command->noRetry)
                accepted = link.SendCommandNoRetry(payload);
            else
                accepted = (link.SendCommand(payload), link.commandOK() == 1);
            if (!accepted || !linkUp()) {
                outcome = failure(link, linkUp, i);
                break;
            }
            const std::optional<QByteArray> data = link.replyData(length, command->replyBytes);
            if (!data || (onReply && !onReply(i, *data))) {
                outcome = {Outcome::Refused, i};
                break;
            }
        }
    }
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
