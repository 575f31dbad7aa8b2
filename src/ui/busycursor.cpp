#include "ui/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace BusyCursor {

void set()
{
    if (!QGuiApplication::overrideCursor())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void restore()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

bool isSet()
{
    return QGuiApplication::overrideCursor() != nullptr;
}

} // namespace BusyCursor
