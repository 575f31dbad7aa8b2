#pragma once

#include "link/unitlink.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class PageHost;

// One tab of the main window. A page owns its controls: it locks and clears
// them on disconnect, tells the window which of its frames a tab change may
// enable, and follows the unit type and the network read.
class Page : public QWidget
{
    Q_OBJECT
public:
    Page(PageHost &host, QWidget *parent = nullptr) : QWidget(parent), m_host(host) {}

    virtual QString tabCaption() const = 0;

    // Frames (by object name, anywhere in the window) that a change to this
    // tab enables, in order, when the page may be edited now; empty when it
    // may not.
    virtual QStringList framesToEnable() const { return {}; }
    // The box that takes the focus after those frames are enabled.
    virtual QString focusOnTabChange() const { return {}; }

    // Empties the page's fields; each clear runs the fields' change handlers.
    virtual void clearFields() {}
    // The connection has ended: forget what was read, lock the page.
    virtual void onDisconnect() {}
    // Stops any polling the page runs (every tab change and disconnect).
    virtual void stopLiveUpdates() {}
    // The window has disabled every label; a page disables what goes with them.
    virtual void labelsDisabled() {}
    // A network read has ended well (see PageHost::networkReadCompleted).
    virtual void networkReadCompleted() {}
    // The unit type has been set by a network read.
    virtual void unitTypeChanged(const QString &) {}

protected:
    PageHost &host() const { return m_host; }

    // At the top of a click handler that talks to the unit: the link for the
    // rest of the handler. Empty when the click cannot run now: without a
    // connection "Not connected" shows on the status line; while another
    // command has the link, `again` waits in line and runs once it is free;
    // `write` names a click that changes the unit, said to be not sent when
    // the connection ends before its turn.
    UnitLink::Turn startClick(std::function<void()> again, const QString &write = {});
    // Connected now, and not yet disconnected by the window: once false,
    // nothing that a disconnect locked may be enabled again.
    bool connected() const;

private:
    PageHost &m_host;
};
