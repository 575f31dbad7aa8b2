#pragma once

#include "link/memory.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <optional>

// The web interface's passwords as the unit keeps them (WebPasswordBlocks):
// one salt for the three access levels and, per level, the start of a
// salted SHA-256 digest or a marker. Passwords are never stored or read
// back. No widgets, no sockets.
namespace websec {

constexpr int kLevels = 3; // View, Control, Admin
constexpr int kBlockSize = memory::kBlockSize;
constexpr int kHexDigits = 2 * kBlockSize;
constexpr int kPasswordMax = 16;
// Salt bytes run from 0 to this.
constexpr quint8 kSaltByteMax = 254;

constexpr quint16 kSaltBlock = 0x02A0;
constexpr std::array<quint16, kLevels> kLevelBlock = {0x02B0, 0x02C0, 0x02D0};

// The level needs no password / access at the level is disabled.
inline const QString kNoPasswordMarker = QString(kHexDigits, QLatin1Char('F'));
inline const QString kAccessDisabledMarker = QString(kHexDigits, QLatin1Char('0'));
// Shown for a level whose password the unit holds and the tool does not know.
inline const QString kPlaceholder = QStringLiteral("******");

enum class LevelState { NoPassword, AccessDisabled, PasswordSet };
LevelState levelState(const QByteArray &block);

// Draws 32-bit values; only the low byte of each is used.
using Draw = std::function<quint32()>;
// A text's SHA-256 as hex digits, its characters taken as Windows-1252 bytes.
using Hasher = std::function<QString(const QString &)>;

// 16 bytes, each uniform in 0..254 (255 is drawn again, never folded), as
// 32 upper-case hex digits.
QString saltText(const Draw &draw);

// The first 16 bytes of the digest of the password followed by the salt's
// hex text, as 32 upper-case hex digits.
QString levelHash(const Hasher &hasher, const QString &password, const QString &salt);

struct WebBlocks
{
    QString salt;
    std::array<QString, kLevels> sha;
};

// A new salt and the three levels from the boxes as they stand: a hash for
// a password, else the marker of the level's Disabled box. A salt that
// makes any hash read as a marker is drawn again.
WebBlocks computeBlocks(const std::array<QString, kLevels> &passwords, const std::array<bool, kLevels> &disabled,
                        const Draw &draw, const Hasher &hasher);
// From the operating system's secure source, hashed with the tool's SHA-256.
WebBlocks computeBlocks(const std::array<QString, kLevels> &passwords, const std::array<bool, kLevels> &disabled);

// 32 hex digits as 16 bytes; none for any other text.
std::optional<QByteArray> blockBytes(const QString &hex);

// Whether a character can be part of a password: it has a Windows-1252
// code, so the digest is of what was typed and not of a '?' in its place.
bool passwordCharacter(QChar c);
bool passwordEncodable(const QString &password);
// The text without what a key never enters into a password: blanks and
// control characters.
QString enteredPassword(const QString &text);

QString readProgressText(int block);  // block 1 to 3
QString writeProgressText(int block); // block 1 to 4
inline const QString kReadCompleteText = QStringLiteral("Reading Web Browser Passwords Complete");
inline const QString kWriteCompleteText = QStringLiteral("Web browser Settings Write Complete.");

} // namespace websec
