/*
 * Gives pages a connection test and a gate for click handlers that queues the click while another
 * command holds the link.
 */
#include "ui/page.h"

#include "ui/pagehost.h"
#include "ui/transaction.h"

bool Page::connected() const
{
    return !m_host.Disconnected() && m_host.link().isConnected();
}

UnitLink::Turn Page::startClick(std::function<void()> again, const QString &write)
{
    if (!connected()) {
        m_host.setMemoryStatus(kNotConnectedText);
        return {};
    }
    return m_host.link().takeTurnOrWait(this, std::move(again), write);
}
