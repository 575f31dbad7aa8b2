/*
 * Two pauses: one spins a nested event loop until a single-shot timer quits it, so events are
 * still served; the other sleeps the thread.
 */
#include "link/waits.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

void WaitMilliseconds(int milliseconds)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // A negative delay is clamped to zero, so the loop quits once the zero timer fires.
    timer.start(milliseconds < 0 ? 0 : milliseconds);
    loop.exec();
}

void BlockMilliseconds(int milliseconds)
{
    if (milliseconds > 0)
        QThread::msleep(static_cast<unsigned long>(milliseconds));
}
