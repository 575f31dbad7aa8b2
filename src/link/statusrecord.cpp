/*
 * Decodes and encodes the 13 data bytes of a ReadStatus reply. Words sit high byte first at
 * offsets 0, 3 and 5, and the macro line is at 8. `encode` writes the same positions into zeros,
 * so decoding its output gives back the same fields.
 */
#include "link/statusrecord.h"

namespace {

quint16 wordAt(const QByteArray &data, int index)
{
    // Bytes 12 34 at `index` give 0x1234.
    return static_cast<quint16>((static_cast<quint8>(data.at(index)) << 8) | static_cast<quint8>(data.at(index + 1)));
}

void putWord(QByteArray &data, int index, quint16 value)
{
    data[index] = static_cast<char>(value >> 8);
    data[index + 1] = static_cast<char>(value & 0xFF);
}

} // namespace

std::optional<StatusRecord> StatusRecord::decode(const QByteArray &data)
{
    // Fewer than 13 bytes give nothing, even though only bytes 0 to 8 are read.
    if (data.size() < kLength)
        return std::nullopt;
    StatusRecord r;
    r.wordA = wordAt(data, 0);
    r.wordB = wordAt(data, 3);
    r.wordC = wordAt(data, 5);
    r.macroLine = static_cast<quint8>(data.at(8));
    return r;
}

QByteArray StatusRecord::encode() const
{
    // Bytes 2, 7 and 9 to 12 belong to no field and stay zero.
    QByteArray data(kLength, '\0');
    putWord(data, 0, wordA);
    putWord(data, 3, wordB);
    putWord(data, 5, wordC);
    data[8] = static_cast<char>(macroLine);
    return data;
}

QByteArray StatusRecord::payload(quint8 relayAddress)
{
    QByteArray p;
    // Only the relay address and the command code; framing and checksum are added when the payload
    // is sent.
    p.append(static_cast<char>(relayAddress)).append(static_cast<char>(kReadStatus));
    return p;
}
