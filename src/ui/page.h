#pragma once

#include <QStringList>
#include <QWidget>

class PageHost;

// One tab of the main window. A page knows its own controls: the window asks
// it which frames a tab change may enable, and tells it to clear its fields
// and forget the unit when the connection ends.
class Page : public QWidget
{
    Q_OBJECT
public:
    Page(PageHost &host, QWidget *parent = nullptr) : QWidget(parent), m_host(host) {}

    virtual QString tabCaption() const = 0;

    // Frames (by object name) that a change to this tab enables, in order,
    // when the page may be edited now; empty when it may not.
    virtual QStringList framesToEnable() const { return {}; }
    // The box that takes the focus after those frames are enabled.
    virtual QString focusOnTabChange() const { return {}; }

    // Empties the page's fields; each clear runs the fields' change handlers.
    virtual void clearFields() {}
    // The connection has ended: forget what was read, lock the page.
    virtual void onDisconnect() {}
    // Stops any polling the page runs (every tab change and disconnect).
    virtual void stopLiveUpdates() {}

protected:
    PageHost &host() const { return m_host; }

private:
    PageHost &m_host;
};
