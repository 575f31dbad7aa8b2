#pragma once

#include <QByteArray>
#include <QTimer>
#include <QtGlobal>

// Ends the test run with a message naming what hung, instead of leaving a
// wait that never returns to the test driver's overall time limit.
class Watchdog
{
public:
    Watchdog(int ms, QByteArray what) : m_what(std::move(what))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { qFatal("watchdog: %s", m_what.constData()); });
        m_timer.start(ms);
    }

private:
    QByteArray m_what;
    QTimer m_timer;
};
