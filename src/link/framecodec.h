#pragma once

#include <QByteArray>

// The unit's command frame: DLE STX, the payload with every DLE doubled, the
// 8-bit sum of the payload (doubled when it is a DLE), DLE ETX.
namespace frame {

constexpr char DLE = 0x10;
constexpr char STX = 0x02;
constexpr char ETX = 0x03;

// Escapes the payload in place and appends its checksum.
void AddChecksumAndEscape(QByteArray &payload);

// DLE STX + escaped payload with checksum + DLE ETX.
QByteArray wrap(const QByteArray &escapedPayload);

// The whole frame for a payload that is not yet escaped.
QByteArray build(const QByteArray &payload);

// DLE STX and the escaped payload, without checksum and DLE ETX: what an
// accepted reply must begin with.
QByteArray head(const QByteArray &payload);

// Collapses each doubled DLE; a collapsed pair never chains with the next byte.
QByteArray collapse(const QByteArray &raw);

// Upper-case spaced hex as the Command Sent box shows it ("10 02 FB ... 10 03").
QByteArray spacedHex(const QByteArray &bytes);

} // namespace frame
