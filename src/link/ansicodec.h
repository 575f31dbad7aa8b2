#pragma once

#include <QByteArray>
#include <QString>

// Texts exchanged with the unit are bytes in Windows-1252. Every one of the
// 256 byte values maps to a character and back (the five unassigned codes map
// to the matching C1 controls), so a read-then-write never changes a byte.
namespace ansi {

QString toUnicode(const QByteArray &bytes);

// A character with no Windows-1252 code becomes '?'.
QByteArray fromUnicode(const QString &text);

// Unicode code point of one byte.
char16_t charOf(unsigned char byte);

} // namespace ansi
