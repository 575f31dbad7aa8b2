/*
 * Encodes the web passwords' blocks for the unit and decodes them back. Each level's hash is the
 * first 32 upper-case hex digits of the digest of its password followed by the salt's hex text.
 * computeBlocks draws the salt and hashes all three levels, then puts a marker in place of each
 * empty password. levelState and blockBytes turn the unit's 16-byte blocks into level states and
 * hex text back into bytes.
 */
#include "settings/webcodec.h"

#include "hash/shaalgorithm.h"
#include "link/ansicodec.h"
#include "ui/fields.h"

#include <QRandomGenerator>

#include <algorithm>

namespace websec {

LevelState levelState(const QByteArray &block)
{
    // A block of all 0xFF bytes means no password and one of all zero bytes means access disabled;
    // anything else holds a digest.
    if (fields::allBytes(block, '\xFF'))
        return LevelState::NoPassword;
    if (fields::allBytes(block, '\0'))
        return LevelState::AccessDisabled;
    return LevelState::PasswordSet;
}

QString saltText(const Draw &draw)
{
    QByteArray salt;
    while (salt.size() < kBlockSize) {
        const quint32 b = draw() & 0xFFu;
        // A low byte of 255 is discarded and drawn again, so each kept byte is uniform over
        // 0..254.
        if (b <= kSaltByteMax)
            salt.append(static_cast<char>(b));
    }
    return QString::fromLatin1(salt.toHex().toUpper());
}

QString levelHash(const Hasher &hasher, const QString &password, const QString &salt)
{
    return hasher(password + salt).left(kHexDigits).toUpper();
}

WebBlocks computeBlocks(const std::array<QString, kLevels> &passwords, const std::array<bool, kLevels> &disabled,
                        const Draw &draw, const Hasher &hasher)
{
    WebBlocks blocks;
    const auto isMarker = [](const QString &sha) { return sha == kNoPasswordMarker || sha == kAccessDisabledMarker; };
    // Even an empty password is hashed here, so no level's digest can equal a marker before the
    // markers are put in.
    do {
        blocks.salt = saltText(draw);
        for (size_t k = 0; k < kLevels; ++k)
            blocks.sha[k] = levelHash(hasher, passwords[k], blocks.salt);
    } while (std::any_of(blocks.sha.begin(), blocks.sha.end(), isMarker));
    // Only an empty password takes a marker, so a Disabled box changes nothing for a level that
    // has a password.
    for (size_t k = 0; k < kLevels; ++k)
        if (passwords[k].isEmpty())
            blocks.sha[k] = disabled[k] ? kAccessDisabledMarker : kNoPasswordMarker;
    return blocks;
}

WebBlocks computeBlocks(const std::array<QString, kLevels> &passwords, const std::array<bool, kLevels> &disabled)
{
    QRandomGenerator *source = QRandomGenerator::system();
    // One digest object serves the three levels of a run.
    SHAAlgorithm sha;
    return computeBlocks(
        passwords, disabled, [source] { return source->generate(); },
        [&sha](const QString &text) { return sha.SHA256FromString(text); });
}

std::optional<QByteArray> blockBytes(const QString &hex)
{
    // Anything but exactly 32 characters yields no bytes; for example, "A7" as one pair gives 10 *
    // 16 + 7 = 167.
    if (hex.size() != kHexDigits)
        return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const int high = fields::hexDigit(hex.at(i));
        const int low = fields::hexDigit(hex.at(i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

bool passwordCharacter(QChar c)
{
    // A '?' is kept on its own, because the encoder also returns "?" for a character it cannot
    // map.
    return c == QLatin1Char('?') || ansi::fromUnicode(QString(c)) != QByteArrayLiteral("?");
}

bool passwordEncodable(const QString &password)
{
    return std::all_of(password.begin(), password.end(), passwordCharacter);
}

QString enteredPassword(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c.category() != QChar::Other_Control)
            kept.append(c);
    return kept;
}

QString readProgressText(int block)
{
    return QStringLiteral("Reading block %1 of %2").arg(block).arg(kLevels);
}

QString writeProgressText(int block)
{
    // The write sends four blocks: the salt first, then the three levels.
    return QStringLiteral("Writing block %1 of %2").arg(block).arg(kLevels + 1);
}

} // namespace websec
