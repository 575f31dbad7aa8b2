#include "ui/page.h"

#include "link/unitlink.h"
#include "ui/pagehost.h"
#include "ui/transaction.h"

bool Page::connected() const
{
    return !m_host.Disconnected() && m_host.link().isConnected();
}

bool Page::canStart()
{
    if (!connected()) {
        m_host.setMemoryStatus(kNotConnectedText);
        return false;
    }
    return !m_host.link().isBusy();
}
