/*
 * Converts channel-name blocks between the text of the page's boxes and the 16 bytes the unit
 * stores, and finds a block's data inside a collapsed ReadMemory reply. Each line goes through the
 * ANSI codec plus blank padding on the way out, and blank trimming on the way back. blockData
 * locates the data that decodeBlock then splits. ChannelNames::block maps block indices onto the
 * struct's members in the same Main, Backup, outlets order the page loops over.
 */
#include "power/channelnamescodec.h"

#include "link/ansicodec.h"
#include "ui/fields.h"

namespace channelnames {
namespace {

constexpr char kDle = 0x10;
// DLE STX and the echo of the five-byte read ahead of the data; checksum and
// DLE ETX after it.
constexpr qsizetype kDataStart = 2 + memory::kReadPayloadLength;
constexpr qsizetype kTail = 3;
// With the sizes the comments give, a reply with no stray bytes is 2 + 5 + 16 + 3 = 26 bytes.
constexpr qsizetype kWellFormedLength = kDataStart + memory::kBlockSize + kTail;

QByteArray encodeLine(const QString &text)
{
    // The text is cut to 8 characters before conversion and then padded with blanks to 8 bytes, so
    // a 10-character name loses its last two characters.
    return fields::padded(ansi::fromUnicode(text.left(kLineLength)), kLineLength, fields::kBlank);
}

QString decodeLine(const QByteArray &bytes)
{
    return ansi::toUnicode(fields::trimBlanks(bytes));
}

} // namespace

NameLines &ChannelNames::block(int index)
{
    if (index == kMainBlock)
        return main;
    if (index == kBackupBlock)
        return backup;
    // Any index other than Main or Backup is treated as an outlet: index 2 gives outlet[0], and an
    // index outside 2 to 15 makes std::array::at throw.
    return outlet.at(static_cast<size_t>(index - kFirstOutletBlock));
}

const NameLines &ChannelNames::block(int index) const
{
    // Reuses the non-const lookup; the const_cast only selects the member and writes nothing.
    return const_cast<ChannelNames *>(this)->block(index);
}

QByteArray encodeBlock(const NameLines &name)
{
    return encodeLine(name.upper) + encodeLine(name.lower);
}

NameLines decodeBlock(const QByteArray &data)
{
    // Bytes 0 to 7 give the top line and 8 to 15 the bottom line.
    return {decodeLine(data.left(kLineLength)), decodeLine(data.mid(kLineLength, kLineLength))};
}

std::optional<QByteArray> blockData(int block, const QByteArray &collapsedReply)
{
    if (collapsedReply.size() < kWellFormedLength)
        return std::nullopt;
    qsizetype start = kDataStart;
    if (isOutletBlock(block)) {
        qsizetype surplus = collapsedReply.size() - kWellFormedLength;
        // Surplus bounds the skip: a 28-byte reply has a surplus of 2, so at most two leading kDle
        // bytes are passed over, even if a third follows.
        while (surplus > 0 && collapsedReply.at(start) == kDle) {
            ++start;
            --surplus;
        }
    }
    return collapsedReply.mid(start, memory::kBlockSize);
}

QString readProgressText(int block)
{
    if (block == kMainBlock)
        return QStringLiteral("Reading inlet name(s)");
    if (isOutletBlock(block))
        return QStringLiteral("Reading outlet name %1 of 14").arg(block - kFirstOutletBlock + 1);
    return {};
}

QString writeProgressText(int block)
{
    if (block == kMainBlock)
        return QStringLiteral("Writing inlet name");
    if (isOutletBlock(block))
        return QStringLiteral("Writing outlet name %1 of 14").arg(block - kFirstOutletBlock + 1);
    return {};
}

} // namespace channelnames
