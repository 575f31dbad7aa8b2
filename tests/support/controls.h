#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// A control of a window by its object name; a test that names a control the
// window lacks stops at once instead of crashing on a null pointer.
template <typename T>
T *control(const QObject *root, const QString &name)
{
    T *found = root->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}
