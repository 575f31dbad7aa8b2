/*
 * Builds the byte payloads for the firmware page's unit commands and turns the reply bytes into
 * the page's captions. Each payload starts with the target address and the command code from
 * commandPayload. The decoders check the reply length first and return nothing when it is short.
 * modelCaption looks up the pair of firmware codes in a fixed table. serialCaption builds on the
 * model caption, and bootloadKey builds on the serial caption.
 */
#include "firmware/firmwarecodec.h"

#include "link/hexhelpers.h"
#include "ui/fields.h"

namespace firmware {
namespace {

using FunctionsAndSubs::HexPairToByte;
using FunctionsAndSubs::StringToHex;

struct ModelRow
{
    const char *displayCode;
    std::array<const char *, 5> captions; // for the relay codes below; nullptr: none
};

// Index i here pairs with index i of every row's captions.
constexpr std::array<const char *, 5> kRelayCodes = {"3A9", "3AB", "3A1", "3A3", "3A5"};

constexpr std::array<ModelRow, 4> kModels = {{
    {"3D1", {"VXB 610SN", "VXB 620SN", "VXA 610SN", "VXA 620SN", nullptr}},
    {"3D3", {"VXC 610SN", "VXC 620SN", "VXD 610SN", "VXD 620SN", "VXD 630SN"}},
    {"3D9", {"VXB 610S", "VXB 620S", "VXA 610S", "VXA 620S", nullptr}},
    {"3DB", {"VXC 610S", "VXC 620S", "VXD 610S", "VXD 620S", nullptr}},
}};

QByteArray commandPayload(quint8 address, quint8 code)
{
    QByteArray payload;
    payload.append(static_cast<char>(address));
    payload.append(static_cast<char>(code));
    return payload;
}

} // namespace

QString bootloadQuestion(const QString &serialCaption)
{
    return QStringLiteral("Ask the Relay processor of unit %1 to enter its boot loader?").arg(serialCaption);
}

QByteArray readFirmwareInfoPayload(quint8 processorAddress)
{
    return commandPayload(processorAddress, kReadFirmwareInfo);
}

QByteArray readSerialNumberPayload(quint8 relayAddress)
{
    return commandPayload(relayAddress, kReadSerialNumber);
}

QByteArray enterBootloaderPayload(quint8 relayAddress, const std::array<quint8, 4> &key)
{
    QByteArray payload = commandPayload(relayAddress, kEnterBootloader);
    for (quint8 b : key)
        payload.append(static_cast<char>(b));
    payload.append(char(0x01));
    return payload;
}

std::optional<FirmwareInfo> decodeFirmwareInfo(const QByteArray &data)
{
    if (data.size() < kFirmwareInfoBytes)
        return std::nullopt;
    FirmwareInfo info;
    // Only the first three hex digits of the four identity bytes are kept.
    info.code = StringToHex(data.left(4)).left(3);
    for (qsizetype i = 4; i < kFirmwareInfoBytes; ++i)
        info.version += QString::number(fields::byteAt(data, i));
    return info;
}

QString modelCaption(const QString &displayCode, const QString &relayCode)
{
    for (const ModelRow &row : kModels) {
        if (displayCode != QLatin1String(row.displayCode))
            continue;
        for (size_t i = 0; i < kRelayCodes.size(); ++i)
            if (relayCode == QLatin1String(kRelayCodes[i]) && row.captions[i])
                return QString::fromLatin1(row.captions[i]);
    }
    return kNoValue;
}

std::optional<QString> serialCaption(const QString &modelCaption, const QByteArray &serialData)
{
    if (serialData.size() < kSerialNumberBytes)
        return std::nullopt;
    // Past its end a caption gives nothing, so "-" stays "-".
    return modelCaption.left(3) + modelCaption.mid(4, 1) + modelCaption.mid(6, 1)
           + StringToHex(serialData.left(kSerialNumberBytes)).mid(3, 5);
}

std::array<quint8, 4> bootloadKey(const QString &serialCaption)
{
    std::array<quint8, 4> key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = HexPairToByte(serialCaption.mid(static_cast<qsizetype>(2 * i), 2));
    return key;
}

} // namespace firmware
