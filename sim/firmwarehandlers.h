#pragma once

#include <QByteArray>
#include <QList>

class SimulatedUnit;

// What the unit says of its firmware and serial number; tests set it. The
// defaults make a "VXB 610SN" (relay code 3A9, display code 3D1).
struct FirmwareArea
{
    QByteArray relayIdentity = QByteArray::fromHex("3A910200");   // four bytes
    QByteArray relayVersion = QByteArray::fromHex("010403");      // three numbers
    QByteArray displayIdentity = QByteArray::fromHex("3D110000");
    QByteArray displayVersion = QByteArray::fromHex("02000F");
    QByteArray serialNumber = QByteArray::fromHex("12345678");    // four bytes
    // The four key bytes of every boot-load request, in the order received.
    QList<QByteArray> bootloadKeys;
};

// ReadFirmwareInfo (0x28, both processors), ReadSerialNumber (0x21) and
// EnterBootloader (0x15), the last two on the relay processor only. A reply
// carries whatever the area holds, so a test makes a short reply by setting
// fewer bytes.
void installFirmwareHandlers(SimulatedUnit &unit);
