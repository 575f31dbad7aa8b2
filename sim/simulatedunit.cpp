#include "sim/simulatedunit.h"

#include "link/framecodec.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

// No request comes anywhere near this; the cap only stops a flood of bytes
// that never close a frame from growing the buffer without bound.
constexpr qsizetype kMaxInput = 64 * 1024;

constexpr char kDenied = 0x16;

quint8 checksum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (char b : bytes)
        sum += static_cast<unsigned char>(b);
    return static_cast<quint8>(sum & 0xFFu);
}

// Something that looks like a reply but belongs to no request the tool has
// just sent, for a stale-frame fault before anything has been answered.
QByteArray unrelatedFrame(const QByteArray &payload)
{
    const char code = payload.at(1) == 0x11 ? 0x12 : 0x11;
    return frame::build(QByteArray() + payload.at(0) + code + QByteArray::fromHex("0000 01 FF"));
}

} // namespace

SimulatedUnit::SimulatedUnit(QObject *parent)
    : QObject(parent)
    , m_relay(kMemorySize, char(0xFF))
    , m_display(kMemorySize, char(0xFF))
{
    m_clock.start();
}

SimulatedUnit::~SimulatedUnit()
{
    // The sockets are children of the server; they must not call back into
    // this half-destroyed object while they go.
    if (m_server) {
        const auto sockets = m_server->findChildren<QTcpSocket *>();
        for (QTcpSocket *s : sockets)
            s->disconnect(this);
        delete m_server;
    }
}

bool SimulatedUnit::listen(quint16 port, const QHostAddress &address)
{
    if (!m_server) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &SimulatedUnit::onNewConnection);
    }
    if (m_server->isListening())
        m_server->close();
    return m_server->listen(address, port);
}

quint16 SimulatedUnit::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QString SimulatedUnit::serverError() const
{
    return m_server ? m_server->errorString() : QString();
}

QByteArray &SimulatedUnit::memory(Processor proc)
{
    return proc == Processor::Relay ? m_relay : m_display;
}

bool SimulatedUnit::loadImage(const QByteArray &image, QString *error)
{
    if (image.size() > 2 * kMemorySize) {
        if (error)
            *error = QStringLiteral("The image is %1 bytes long; the relay and display memory hold %2 bytes.")
                         .arg(image.size())
                         .arg(2 * kMemorySize);
        return false;
    }
    erase();
    const QByteArray relay = image.left(kMemorySize);
    const QByteArray display = image.mid(kMemorySize);
    m_relay.replace(0, relay.size(), relay);
    m_display.replace(0, display.size(), display);
    return true;
}

bool SimulatedUnit::loadImageFile(const QString &path, QString *error)
{
    const auto failed = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("Cannot load the image %1: %2").arg(path, why);
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    // One byte more than fits is enough to refuse a long file without
    // reading all of it.
    const QByteArray image = file.read(2 * kMemorySize + 1);
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());
    if (image.size() > 2 * kMemorySize)
        return failed(QStringLiteral("it is longer than the %1 bytes of relay and display memory.")
                          .arg(2 * kMemorySize));
    return loadImage(image, error);
}

void SimulatedUnit::erase()
{
    m_relay.fill(char(0xFF));
    m_display.fill(char(0xFF));
}

void SimulatedUnit::setUnitId(int id)
{
    m_unitId = id;
}

int SimulatedUnit::unitId() const
{
    return m_unitId;
}

std::optional<SimulatedUnit::Processor> SimulatedUnit::processorFor(quint8 address) const
{
    if (address == 250 || (m_unitId >= 0 && address == m_unitId))
        return Processor::Relay;
    if (address == 251 || (m_unitId >= 0 && address == m_unitId + 128))
        return Processor::Display;
    return std::nullopt;
}

void SimulatedUnit::setHandler(quint8 code, Handler handler)
{
    if (handler)
        m_handlers[code] = std::move(handler);
    else
        m_handlers.erase(code);
}

SimulatedUnit::Match SimulatedUnit::startingWith(const QByteArray &prefix)
{
    return [prefix](const QByteArray &payload) { return payload.startsWith(prefix); };
}

SimulatedUnit::Match SimulatedUnit::withCode(quint8 code)
{
    return [code](const QByteArray &payload) { return payload.size() >= 2 && static_cast<quint8>(payload.at(1)) == code; };
}

void SimulatedUnit::addFault(const Fault &fault)
{
    if (fault.count > 0)
        m_faults.append(fault);
}

void SimulatedUnit::clearFaults()
{
    m_faults.clear();
}

void SimulatedUnit::sendRaw(const QByteArray &bytes)
{
    writeTo(m_client, bytes);
}

void SimulatedUnit::closeConnection()
{
    if (m_client)
        dropClient(m_client);
}

bool SimulatedUnit::hasClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

QList<SimulatedUnit::ReceivedFrame> SimulatedUnit::received() const
{
    return m_received;
}

void SimulatedUnit::clearReceived()
{
    m_received.clear();
}

QByteArray SimulatedUnit::replyFrame(const QByteArray &payload, const QByteArray &data,
                                     std::optional<quint8> replyAddress)
{
    QByteArray body = payload + data;
    if (replyAddress && !body.isEmpty())
        body[0] = static_cast<char>(*replyAddress);
    return frame::build(body);
}

QByteArray SimulatedUnit::denialFrame(quint8 address, quint8 code)
{
    return frame::build(QByteArray() + char(address) + char(code) + kDenied);
}

void SimulatedUnit::onNewConnection()
{
    while (QTcpSocket *next = m_server->nextPendingConnection()) {
        // One client at a time, as on the unit: the newcomer replaces the old one.
        if (m_client)
            dropClient(m_client);
        m_client = next;
        m_inbuf.clear();
        connect(next, &QTcpSocket::readyRead, this, [this, next] {
            if (next == m_client)
                onReadyRead();
            else
                next->readAll();
        });
        connect(next, &QTcpSocket::disconnected, this, [this, next] {
            if (next == m_client) {
                m_client = nullptr;
                m_inbuf.clear();
            }
            next->deleteLater();
            emit clientDisconnected();
        });
        emit clientConnected();
    }
}

void SimulatedUnit::dropClient(QTcpSocket *client)
{
    if (client == m_client) {
        m_client = nullptr;
        m_inbuf.clear();
    }
    client->disconnectFromHost();
}

void SimulatedUnit::onReadyRead()
{
    m_inbuf.append(m_client->readAll());

    for (;;) {
        const qsizetype start = m_inbuf.indexOf(QByteArrayView("\x10\x02", 2));
        if (start < 0) {
            // Garbage; a trailing DLE may still be the start of a frame.
            m_inbuf = m_inbuf.endsWith(frame::DLE) ? QByteArray(1, frame::DLE) : QByteArray();
            return;
        }
        m_inbuf.remove(0, start);

        qsizetype i = 2;
        bool done = false;
        while (!done && i + 1 < m_inbuf.size()) {
            if (m_inbuf.at(i) != frame::DLE) {
                ++i;
                continue;
            }
            const char next = m_inbuf.at(i + 1);
            if (next == frame::DLE) {
                i += 2; // an escaped DLE, never the start of DLE ETX
            } else if (next == frame::ETX) {
                const QByteArray raw = m_inbuf.left(i + 2);
                m_inbuf.remove(0, i + 2);
                handleFrame(raw);
                done = true;
            } else {
                // A lone DLE that does not end the frame: the frame was cut
                // short. Look for the next start from here.
                m_inbuf.remove(0, i);
                done = true;
            }
        }
        if (!done) {
            // An unfinished frame, and nothing in it starts another one.
            if (m_inbuf.size() > kMaxInput)
                m_inbuf = m_inbuf.endsWith(frame::DLE) ? QByteArray(1, frame::DLE) : QByteArray();
            return;
        }
    }
}

void SimulatedUnit::handleFrame(const QByteArray &raw)
{
    const QByteArray body = frame::collapse(raw.mid(2, raw.size() - 4));
    const QByteArray payload = body.left(qMax<qsizetype>(0, body.size() - 1));
    m_received.append({raw, payload, m_clock.elapsed()});
    emit requestReceived(payload);

    // A frame that is too short, damaged or meant for another unit is ignored,
    // as on the shared line.
    if (body.size() < 3 || checksum(payload) != static_cast<quint8>(body.back()))
        return;
    if (!processorFor(static_cast<quint8>(payload.at(0))))
        return;
    answer(payload, takeFault(payload));
}

bool SimulatedUnit::leavesUnanswered(const QByteArray &payload) const
{
    for (const Fault &f : m_faults)
        if (!f.match || f.match(payload))
            return f.kind == FaultKind::Silence;
    return false;
}

// The first fault, in the order added, that applies to this request.
std::optional<SimulatedUnit::Fault> SimulatedUnit::takeFault(const QByteArray &payload)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Fault &f = m_faults[i];
        if (f.match && !f.match(payload))
            continue;
        const Fault taken = f;
        if (--f.count <= 0)
            m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

void SimulatedUnit::answer(const QByteArray &payload, const std::optional<Fault> &fault)
{
    const auto is = [&fault](FaultKind kind) { return fault && fault->kind == kind; };
    const quint8 address = static_cast<quint8>(payload.at(0));
    const quint8 code = static_cast<quint8>(payload.at(1));

    // These three stand for a unit that refuses or never sees the command,
    // so the command is not carried out either.
    if (is(FaultKind::Silence))
        return;
    if (is(FaultKind::Close)) {
        closeConnection();
        return;
    }
    if (is(FaultKind::Deny)) {
        writeReply(denialFrame(address, code));
        return;
    }

    const auto handler = m_handlers.find(code);
    if (handler == m_handlers.end())
        return;
    const Processor proc = *processorFor(address);
    Reply reply = handler->second(*this, proc, payload);
    if (reply.silent)
        return;

    QByteArray echo = payload;
    if (is(FaultKind::WrongAddress))
        reply.replyAddress = fault->address;
    if (is(FaultKind::BadReply))
        echo[1] = static_cast<char>(code ^ 0xFF);
    QByteArray bytes = replyFrame(echo, reply.data, reply.replyAddress);
    // Only a checksum of 0x10 leaves the frame ending in a doubled DLE
    // before DLE ETX; any earlier pair is data.
    if (is(FaultKind::UndoubledChecksum) && bytes.endsWith(QByteArrayView("\x10\x10\x10\x03", 4)))
        bytes.remove(bytes.size() - 3, 1);

    if (is(FaultKind::Split)) {
        m_lastReply = bytes;
        writePieces(bytes, fault->pieces, fault->pauseMs);
    } else if (is(FaultKind::StaleBefore)) {
        const QByteArray stale = m_lastReply.isEmpty() ? unrelatedFrame(payload) : m_lastReply;
        m_lastReply = bytes;
        writeTo(m_client, stale + bytes);
    } else if (is(FaultKind::Late)) {
        m_lastReply = bytes;
        QPointer<QTcpSocket> client = m_client;
        QTimer::singleShot(fault->pauseMs, this, [this, client, bytes] {
            if (client && client == m_client)
                writeTo(client, bytes);
        });
    } else {
        writeReply(bytes);
    }
}

void SimulatedUnit::writeReply(QByteArray reply)
{
    m_lastReply = reply;
    writeTo(m_client, reply);
}

void SimulatedUnit::writePieces(const QByteArray &bytes, int pieces, int pauseMs)
{
    const qsizetype count = std::clamp<qsizetype>(pieces, 1, qMax<qsizetype>(1, bytes.size()));
    const qsizetype size = (bytes.size() + count - 1) / count;
    QPointer<QTcpSocket> client = m_client;
    for (qsizetype n = 0; n * size < bytes.size(); ++n) {
        const QByteArray piece = bytes.mid(n * size, size);
        if (n == 0) {
            writeTo(client, piece);
            continue;
        }
        QTimer::singleShot(static_cast<int>(n) * pauseMs, this, [this, client, piece] {
            if (client && client == m_client)
                writeTo(client, piece);
        });
    }
}

void SimulatedUnit::writeTo(QTcpSocket *client, const QByteArray &bytes)
{
    if (client && client->state() == QAbstractSocket::ConnectedState) {
        client->write(bytes);
        client->flush();
    }
}
