#include "ui/pauses.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>

namespace {

// How often the pause looks for repaints.
constexpr qint64 kSliceMs = 20;

void repaintPending()
{
    // A changed widget asks its window for a repaint with a posted
    // UpdateRequest; only those events are delivered here.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            QCoreApplication::sendPostedEvents(w, QEvent::UpdateRequest);
}

} // namespace

void blockRepainting(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        repaintPending();
        const qint64 left = milliseconds - clock.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(static_cast<unsigned long>(std::min(left, kSliceMs)));
    }
}
