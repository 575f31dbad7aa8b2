#pragma once

#include <QByteArray>

// Bytes written as spaced hex, "10 02 FB 1F".
inline QByteArray hex(const char *spaced)
{
    return QByteArray::fromHex(spaced);
}
