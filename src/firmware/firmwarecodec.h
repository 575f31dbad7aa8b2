#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The Firmware Versions page's three unit commands and what the page makes
// of their replies: firmware codes and versions, the model caption, the
// serial-number caption and the boot-load key. Pure: no widgets, no sockets.
namespace firmware {

constexpr quint8 kReadFirmwareInfo = 0x28;
constexpr quint8 kReadSerialNumber = 0x21;
constexpr quint8 kEnterBootloader = 0x15;

// Data bytes of the replies the page reads: four identity bytes and three
// version numbers; four serial-number bytes.
constexpr int kFirmwareInfoBytes = 7;
constexpr int kSerialNumberBytes = 4;

// Captions and status lines.
inline const QString kNoValue = QStringLiteral("-");
inline const QString kReadingRelayVersionText = QStringLiteral("Reading Relay Version");
inline const QString kReadingDisplayVersionText = QStringLiteral("Reading Display Version");
inline const QString kReadingSerialNumberText = QStringLiteral("Reading Serial Number");
inline const QString kGettingLatestText = QStringLiteral("Getting latest Firmware versions");
inline const QString kReadCompleteText = QStringLiteral("Reading Unit Firmware Complete");
inline const QString kSendingBootloadText = QStringLiteral("Sending Relay Bootload");
inline const QString kBootloadAcceptedText = QStringLiteral("Relay Bootload request accepted");
inline const QString kBootloadFailedText = QStringLiteral("Relay Bootload request failed");
inline const QString kBootloadTitle = QStringLiteral("Relay Bootload");

// The boot-load question, naming the unit by its serial caption.
QString bootloadQuestion(const QString &serialCaption);

// Processor address, 0x28.
QByteArray readFirmwareInfoPayload(quint8 processorAddress);
// Relay address, 0x21.
QByteArray readSerialNumberPayload(quint8 relayAddress);
// Relay address, 0x15, the four key bytes, 0x01.
QByteArray enterBootloaderPayload(quint8 relayAddress, const std::array<quint8, 4> &key);

struct FirmwareInfo
{
    QString code;    // first three hex digits of the identity, e.g. "3A9"
    QString version; // the three version numbers in decimal, run together: 1, 10, 2 give "1102"
};

// The seven data bytes of a ReadFirmwareInfo reply; nothing when fewer came.
std::optional<FirmwareInfo> decodeFirmwareInfo(const QByteArray &data);

// The model caption for a display and a relay firmware code, or "-" for a
// pair the tool does not know. Exact, case-sensitive comparison.
QString modelCaption(const QString &displayCode, const QString &relayCode);

// The serial-number caption: letters 1 to 3, 5 and 7 of the model caption,
// then hex digits 4 to 8 of the four serial bytes; "-" and five digits for
// an unknown model. Nothing when fewer than four bytes came.
std::optional<QString> serialCaption(const QString &modelCaption, const QByteArray &serialData);

// Key byte i is HexPairToByte of caption characters 2i - 1 and 2i.
std::array<quint8, 4> bootloadKey(const QString &serialCaption);

} // namespace firmware
