#include "link/unitlink.h"

#include "link/framecodec.h"
#include "link/prompts.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A reply that ends in DLE DLE ETX is taken as whole after this much silence.
constexpr int kQuietGapMs = 30;
// Frames kept for a command between its repeats.
constexpr qsizetype kMaxQueued = 16;

quint8 byteAt(const QByteArray &b, qsizetype i)
{
    return static_cast<quint8>(b.at(i));
}

// Collapses the body apart from the closing DLE ETX, so that a 0x10
// checksum the unit forgot to double keeps its place.
QByteArray collapseReply(const QByteArray &reply)
{
    if (!reply.endsWith(QByteArrayView("\x10\x03", 2)))
        return frame::collapse(reply);
    return frame::collapse(reply.chopped(2)) + QByteArray("\x10\x03", 2);
}

} // namespace

UnitLink::UnitLink(Prompts *prompts, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_socket(new QTcpSocket(this)),
      m_timeout(new QTimer(this)), m_quiet(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietGapMs);
    connect(m_timeout, &QTimer::timeout, this, [this] { endWait(Outcome::Timeout); });
    connect(m_quiet, &QTimer::timeout, this, &UnitLink::onQuietGap);
    connect(m_socket, &QTcpSocket::readyRead, this, &UnitLink::onReadyRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &UnitLink::onSocketError);
    connect(m_socket, &QTcpSocket::disconnected, this, &UnitLink::onDisconnected);
}

UnitLink::~UnitLink()
{
    m_socket->disconnect(this);
    m_socket->abort();
}

void UnitLink::connectToUnit(const QString &host, const QString &portText)
{
    close();
    static const QRegularExpression whole(QStringLiteral("^\\s*(\\d+)\\s*$"));
    const auto match = whole.match(portText);
    bool ok = false;
    const qlonglong port = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    if (!ok || port < 1 || port > 65535) {
        m_latched = Error;
        return;
    }
    m_socket->connectToHost(host.trimmed(), static_cast<quint16>(port));
}

void UnitLink::close()
{
    m_latched = -1;
    m_quiet->stop();
    m_timeout->stop();
    {
        const QSignalBlocker block(m_socket);
        m_socket->abort();
    }
    m_assembler.clear();
    m_queue.clear();
    endWait(Outcome::Down);
}

int UnitLink::socketState() const
{
    if (m_latched >= 0)
        return m_latched;
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState: return Closed;
    case QAbstractSocket::HostLookupState: return Resolving;
    case QAbstractSocket::ConnectingState: return Connecting;
    case QAbstractSocket::ConnectedState: return Connected;
    case QAbstractSocket::BoundState: return Open;
    case QAbstractSocket::ListeningState: return Listening;
    case QAbstractSocket::ClosingState: return Closed;
    }
    return Closed;
}

bool UnitLink::isConnected() const
{
    return socketState() == Connected;
}

std::optional<int> UnitLink::parseTimeout(const QString &text)
{
    // Lenient, as every number typed into a box: leading blanks, then as
    // much of a decimal number as there is.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d*(?:\\.\\d*)?)"));
    const QString digits = number.match(text).captured(1);
    bool ok = false;
    const double seconds = digits.toDouble(&ok);
    if (!ok || !(seconds > 0.0) || seconds > kMaxTimeoutMs / 1000.0)
        return std::nullopt;
    const int ms = static_cast<int>(seconds * 1000.0 + 0.5);
    if (ms <= 0)
        return std::nullopt;
    return ms;
}

void UnitLink::selectUnitId(int index)
{
    if (index == 250) {
        RelayAddress = 250;
        DisplayAddress = 251;
    } else {
        RelayAddress = index;
        DisplayAddress = static_cast<quint8>(index + 128);
    }
}

bool UnitLink::isDenial(const QByteArray &reply, const QByteArray &payload)
{
    if (reply.size() < 8 || byteAt(reply, 4) != kDenial)
        return false;
    const bool shortForm = reply.size() == 8
        || (reply.size() == 9 && reply.at(5) == frame::DLE && reply.at(6) == frame::DLE);
    if (!shortForm)
        return false;
    // A command of three or more bytes whose whole echo came back is answered,
    // not denied, even when its third byte is 0x16.
    return !(payload.size() >= 3 && reply.startsWith(frame::head(payload)));
}

std::optional<QByteArray> UnitLink::replyData(int payloadLength, int count) const
{
    const qsizetype start = 2 + payloadLength;
    // The data must still be followed by the checksum and DLE ETX.
    if (payloadLength < 0 || count < 0 || m_collapsed.size() < start + count + 3)
        return std::nullopt;
    return m_collapsed.mid(start, count);
}

void UnitLink::armTimeout()
{
    if (m_timeoutSource)
        if (const auto ms = parseTimeout(m_timeoutSource()))
            m_timeoutMs = *ms;
    m_timeout->start(m_timeoutMs);
}

bool UnitLink::sendFrame(const QByteArray &f)
{
    if (!isConnected())
        return false;
    return m_socket->write(f) == f.size();
}

void UnitLink::discardStale()
{
    m_socket->readAll();
    m_assembler.clear();
    m_quiet->stop();
    m_queue.clear();
    m_reply.clear();
    m_collapsed.clear();
}

UnitLink::Outcome UnitLink::waitForReply()
{
    if (!m_queue.isEmpty()) {
        m_reply = m_queue.takeFirst();
        emit replyShown(m_reply);
        return Outcome::Frame;
    }
    QEventLoop loop;
    m_loop = &loop;
    m_outcome = Outcome::None;
    loop.exec();
    m_loop = nullptr;
    return m_outcome;
}

void UnitLink::endWait(Outcome outcome)
{
    if (m_loop && m_outcome == Outcome::None) {
        m_outcome = outcome;
        m_loop->quit();
    }
}

void UnitLink::acceptFrame(const QByteArray &f)
{
    if (m_loop && m_outcome == Outcome::None) {
        m_reply = f;
        emit replyShown(f);
        endWait(Outcome::Frame);
    } else if (m_busy) {
        if (m_queue.size() < kMaxQueued)
            m_queue.append(f);
    } else {
        emit replyShown(f);
    }
}

void UnitLink::onReadyRead()
{
    const QList<QByteArray> frames = m_assembler.feed(m_socket->readAll());
    m_assembler.takeOverflow();
    for (const QByteArray &f : frames)
        acceptFrame(f);
    if (m_assembler.quietFrameCandidate())
        m_quiet->start();
    else
        m_quiet->stop();
}

void UnitLink::onQuietGap()
{
    const QByteArray f = m_assembler.takeQuietFrame();
    if (!f.isEmpty())
        acceptFrame(f);
}

void UnitLink::onSocketError()
{
    if (m_latched < 0)
        m_latched = m_socket->error() == QAbstractSocket::RemoteHostClosedError ? ClosedByFarEnd : Error;
    endWait(Outcome::Down);
    emit linkDown();
}

void UnitLink::onDisconnected()
{
    if (m_latched < 0)
        m_latched = ClosedByFarEnd;
    endWait(Outcome::Down);
    emit linkDown();
}

void UnitLink::SendCommand(QByteArray &payload)
{
    CommandOK = 0;
    const QByteArray raw = payload;
    frame::AddChecksumAndEscape(payload);
    if (m_busy || !isConnected())
        return;
    m_busy = true;
    m_sentFrame = frame::wrap(payload);
    const QByteArray head = frame::head(raw);
    discardStale();

    for (int repeats = 0;;) {
        armTimeout();
        if (!sendFrame(m_sentFrame))
            break;
        emit frameSent(payload);
        emit waitStarted(true);
        const Outcome outcome = waitForReply();
        m_timeout->stop();
        if (outcome == Outcome::Timeout)
            emit timedOut();
        if (outcome != Outcome::Frame)
            break;
        if (isDenial(m_reply, raw)) {
            m_prompts->message(QStringLiteral("Denied due to privilege settings"), QStringLiteral("Privileges"));
            break;
        }
        if (m_reply.startsWith(head)) {
            CommandOK = 1;
            break;
        }
        ++repeats;
        emit repeated(repeats);
        if (repeats >= 4) {
            m_prompts->message(QStringLiteral("Responses are being corrupted. Please try again."),
                               QStringLiteral("Comms Clash2!"));
            break;
        }
        if (raw.size() >= 2 && byteAt(raw, 0) == RelayAddress) {
            const quint8 code = byteAt(raw, 1);
            if (code == 0x23) {
                // The unit answers an ID write from its new ID.
                if (raw.size() >= 7 && m_reply.size() >= 3 && byteAt(m_reply, 2) == byteAt(raw, 6))
                    CommandOK = 1;
                else
                    m_prompts->message(QStringLiteral("Problem writing ID. Please try again."), QString());
                break;
            }
            if (code == 0x21 && m_reply.size() >= 4 && byteAt(m_reply, 2) <= 4 && byteAt(m_reply, 3) == 0x21) {
                CommandOK = 1;
                break;
            }
            if (code == 0x82 && m_reply.size() >= 5 && byteAt(m_reply, 2) == RelayAddress
                && byteAt(m_reply, 3) == 0x82 && byteAt(m_reply, 4) == 0x15)
                break;
        }
    }
    m_timeout->stop();
    if (CommandOK)
        m_collapsed = collapseReply(m_reply);
    m_busy = false;
}

bool UnitLink::SendCommandNoRetry(QByteArray &payload)
{
    frame::AddChecksumAndEscape(payload);
    if (m_busy || !isConnected())
        return false;
    m_busy = true;
    m_sentFrame = frame::wrap(payload);
    discardStale();
    armTimeout();
    Outcome outcome = Outcome::Down;
    if (sendFrame(m_sentFrame)) {
        emit frameSent(payload);
        emit waitStarted(false);
        outcome = waitForReply();
    }
    m_timeout->stop();
    if (outcome == Outcome::Timeout)
        emit timedOut();
    if (outcome == Outcome::Frame)
        m_collapsed = collapseReply(m_reply);
    m_busy = false;
    return outcome == Outcome::Frame;
}

std::optional<QByteArray> UnitLink::sendResetEthernet()
{
    if (m_busy || !isConnected())
        return std::nullopt;
    QByteArray payload;
    payload.append(static_cast<char>(DisplayAddress)).append('\x1F').append('\x03').append('\0');
    const QByteArray f = frame::build(payload);
    if (m_socket->write(f) != f.size())
        return std::nullopt;
    return f;
}
