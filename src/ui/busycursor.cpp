/*
 * Keeps at most one wait cursor in force. Setting only pushes when no override cursor is active,
 * so repeated sets need just one restore.
 */
#include "ui/busycursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace BusyCursor {

void set()
{
    if (!QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void restore()
{
    // Pops every override cursor on the stack, including any pushed elsewhere, so the normal arrow
    // comes back.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isSet()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

void showWaiting(QWidget *lockable, bool waiting)
{
    lockable->setEnabled(!waiting);
    if (waiting)
        set();
    else
        restore();
}

} // namespace BusyCursor
