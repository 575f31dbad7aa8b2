#include "sim/networkhandlers.h"

#include "sim/simulatedunit.h"

namespace {

using Reply = SimulatedUnit::Reply;
using Processor = SimulatedUnit::Processor;

constexpr quint8 kWriteUnitID = 0x23;
constexpr quint8 kReadUnitType = 0x41;

// Relay memory 0 to 4: four prefix bytes, then the unit ID.
constexpr int kUnitIdByte = 4;

// The tool looks only at data bytes 3 and 4 and at the length of the reply;
// the rest is filler that holds no DLE, so the reply needs no escaping.
QByteArray unitTypeData(SimUnitType type)
{
    switch (type) {
    case SimUnitType::SingleInlet:
        return QByteArray::fromHex("0100FFFF00000000");
    case SimUnitType::Changeover:
        return QByteArray::fromHex("0100FF0000000000");
    case SimUnitType::TwoInlet: {
        QByteArray data(58, '\0');
        data[0] = 0x01;
        data[2] = char(0xFF);
        data[3] = char(0xFF);
        return data;
    }
    }
    return {};
}

// D 41: the unit type; the relay processor does not know the command.
Reply readUnitType(SimulatedUnit &unit, Processor proc, const QByteArray &)
{
    if (proc != Processor::Display)
        return Reply::silence();
    Reply reply;
    reply.data = unitTypeData(simUnitType(unit));
    return reply;
}

// R 23 p0 p1 p2 p3 id: the unit takes the new ID only when the four prefix
// bytes are those of its record, and then answers from the new ID; with a
// wrong prefix it keeps its ID and answers as it was addressed.
Reply writeUnitID(SimulatedUnit &unit, Processor proc, const QByteArray &payload)
{
    if (proc != Processor::Relay || payload.size() != 7)
        return Reply::silence();
    const QByteArray &relay = unit.memory(Processor::Relay);
    if (payload.mid(2, 4) != relay.left(4))
        return {};
    const quint8 newId = static_cast<quint8>(payload.at(6));
    setRecordedUnitId(unit, newId);
    Reply reply;
    reply.replyAddress = newId;
    return reply;
}

void put(QByteArray &memory, int address, const QByteArray &bytes)
{
    memory.replace(address, bytes.size(), bytes);
}

QByteArray text(const char *s, int width, char fill)
{
    QByteArray t(s);
    t.append(QByteArray(width - t.size(), fill));
    return t;
}

} // namespace

void installNetworkHandlers(SimulatedUnit &unit)
{
    unit.setHandler(kReadUnitType, readUnitType);
    unit.setHandler(kWriteUnitID, writeUnitID);
}

void setSimUnitType(SimulatedUnit &unit, SimUnitType type)
{
    unit.area<NetworkArea>().unitType = type;
}

SimUnitType simUnitType(SimulatedUnit &unit)
{
    return unit.area<NetworkArea>().unitType;
}

int simAddressForUnitId(quint8 unitId)
{
    if (unitId == 0x61)
        return 1;
    return unitId < 0x61 ? unitId : -1;
}

void answerAtRecordedUnitId(SimulatedUnit &unit)
{
    unit.setUnitId(simAddressForUnitId(static_cast<quint8>(unit.memory(Processor::Relay).at(kUnitIdByte))));
}

void setRecordedUnitId(SimulatedUnit &unit, quint8 unitId)
{
    unit.memory(Processor::Relay)[kUnitIdByte] = static_cast<char>(unitId);
    answerAtRecordedUnitId(unit);
}

std::array<quint16, 3> demoControlPorts(quint16 portA)
{
    if (portA == 0)
        portA = 1243;
    if (portA > 0xFFFF - 2)
        return {portA, quint16(portA - 1), quint16(portA - 2)};
    return {portA, quint16(portA + 1), quint16(portA + 2)};
}

void loadDemoNetworkConfig(SimulatedUnit &unit, quint16 portA)
{
    QByteArray &relay = unit.memory(Processor::Relay);
    put(relay, 0x0000, QByteArrayLiteral("NVKD") + char(0x01));
    answerAtRecordedUnitId(unit);

    QByteArray &d = unit.memory(Processor::Display);
    put(d, 0x0010, text("NORVANTA-VKD", 16, ' '));
    put(d, 0x0020, QByteArray::fromHex("C0A80A64" "FFFFFF00" "C0A80A01" "C0A80A01"));
    // Secondary DNS 192.168.10.2, time server 192.168.10.1, ports C, B, A
    // big-endian, OLED 300 s, ports A to C and the arm buttons enabled.
    QByteArray block = QByteArray::fromHex("C0A80A02" "C0A80A01");
    const std::array<quint16, 3> ports = demoControlPorts(portA);
    for (int i = 2; i >= 0; --i)
        block.append(char(ports[i] >> 8)).append(char(ports[i] & 0xFF));
    put(d, 0x0030, block + QByteArray::fromHex("1E" "1E"));
    put(d, 0x0040, text("Rack 4, Room 12", 16, ' '));
    put(d, 0x0050, text("Server Rack PDU", 16, ' '));
    put(d, 0x01E0, text("ops@example.net", 16, ' '));
    put(d, 0x0280, QByteArray(16, ' '));
    put(d, 0x0290, QByteArray(16, ' '));
    // Community "rack-monitor", TCP time-out 300 s, attack limits 20, 20, 50,
    // ARP every 2 minutes with REQ FF and the timer reset, key counters
    // C 0, B 3, A 7.
    put(d, 0x02E0, QByteArrayLiteral("rack-mon") + QByteArray::fromHex("1E141432B1000307"));
    put(d, 0x02F0, QByteArray(16, '\0'));
    put(d, 0x0300, QByteArray::fromHex("0123456789ABCDEF101E2D3C4B5A6978"));
    put(d, 0x0310, QByteArray(16, char(0xFF)));
    put(d, 0x0320, text("itor", 16, '\0'));
}
