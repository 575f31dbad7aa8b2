#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The unit's status, as ReadStatus (0x31) returns it: 13 data bytes, 16-bit
// words high byte first. The macro editor paints its LEDs and traces the
// running line from it; the changeover page takes the supply presence.
struct StatusRecord
{
    static constexpr quint8 kReadStatus = 0x31;
    static constexpr int kLength = 13;

    quint16 wordA = 0;   // bit i: outlet i + 1 on; bit 15: inlet LEDs of a changeover unit
    quint16 wordB = 0;   // second per-outlet state
    quint16 wordC = 0;   // third per-outlet state; bit 14 Main present, bit 15 Backup present
    quint8 macroLine = 0; // the program line the unit is executing

    bool mainPresent() const { return wordC & 0x4000; }
    bool backupPresent() const { return wordC & 0x8000; }

    // From the 13 data bytes of a reply; none when there are fewer.
    static std::optional<StatusRecord> decode(const QByteArray &data);
    // The 13 bytes, the unused ones zero (for the simulated unit).
    QByteArray encode() const;
    // Relay address, 0x31.
    static QByteArray payload(quint8 relayAddress);
};
