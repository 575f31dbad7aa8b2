#include "link/unitlink.h"

#include "link/framecodec.h"
#include "link/prompts.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <utility>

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

// How long the reply to a command is once doubled DLEs are collapsed, where
// the command tells: DLE STX, the echo, the data, the checksum, DLE ETX.
std::optional<qsizetype> expectedReplyLength(const QByteArray &raw)
{
    if (raw.size() < 2)
        return std::nullopt;
    switch (byteAt(raw, 1)) {
    case 0x11: // ReadMemory: count data bytes
        return raw.size() == 5 ? std::optional<qsizetype>(raw.size() + byteAt(raw, 4) + 5) : std::nullopt;
    case 0x12: // WriteMemory: the echo alone
        return raw.size() + 5;
    default:
        return std::nullopt;
    }
}

} // namespace

UnitLink::UnitLink(Prompts *prompts, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_socket(new QTcpSocket(this)),
      m_timeout(new QTimer(this)), m_quiet(new QTimer(this))
{
    m_timeout->setSingleShot(true);
    m_quiet->setSingleShot(true);
    m_quiet->setInterval(kQuietGapMs);
    m_clock.start();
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
    m_errorText.clear();
    m_closedDuring.clear();
    m_ended = Ended::No;
    m_droppedWrites.clear();
    static const QRegularExpression whole(QStringLiteral("^\\s*(\\d+)\\s*$"));
    const auto match = whole.match(portText);
    bool ok = false;
    const qlonglong port = match.hasMatch() ? match.captured(1).toLongLong(&ok) : 0;
    if (!ok || port < 1 || port > 65535) {
        m_latched = Error;
        m_ended = Ended::BySocketError;
        return;
    }
    m_socket->connectToHost(host.trimmed(), static_cast<quint16>(port));
}

void UnitLink::close()
{
    m_latched = -1;
    m_resetSent = false;
    m_quiet->stop();
    m_timeout->stop();
    {
        const QSignalBlocker block(m_socket);
        m_socket->abort();
    }
    m_assembler.clear();
    m_queue.clear();
    m_owed.clear();
    endWait(Outcome::Down);
    linkEnded();
}

// Nothing clicked on one connection may run on another.
void UnitLink::linkEnded()
{
    ++m_connection;
    dropLine();
    emit connectionEnded();
}

QString UnitLink::endReason() const
{
    switch (m_ended) {
    case Ended::ByUnit: return QStringLiteral("the unit closed the connection");
    case Ended::BySocketError:
        return m_errorText.isEmpty() ? QStringLiteral("socket error") : QStringLiteral("socket error: ") + m_errorText;
    case Ended::No: break;
    }
    return {};
}

QString UnitLink::endText() const
{
    const QString reason = endReason();
    if (reason.isEmpty())
        return {};
    if (m_ended == Ended::ByUnit && !m_closedDuring.isEmpty())
        return m_closedDuring + QStringLiteral(": ") + reason;
    return reason.at(0).toUpper() + reason.mid(1);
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

// Starts a command: waits out replies still owed to earlier sends of the same
// head, so two such commands never swap replies, then drops what is left
// over. False when the command cannot be sent.
bool UnitLink::beginCommand(const QByteArray &rawPayload)
{
    m_busy = true;
    ++m_command;
    const QByteArray head = frame::head(rawPayload);
    settleOwed(head);
    if (!isConnected()) {
        endCommand();
        return false;
    }
    discardStale();
    m_strayBytes = false;
    m_assembler.setExpectedLength(expectedReplyLength(rawPayload));
    m_mode = Mode::Waiting;
    return true;
}

void UnitLink::endCommand()
{
    m_timeout->stop();
    m_mode = Mode::Idle;
    m_assembler.setExpectedLength(std::nullopt);
    const qint64 expiry = m_clock.elapsed() + m_timeoutMs;
    for (Owed &o : m_owed)
        if (o.command == m_command)
            o.expiresAt = expiry;
    // Frames that came behind the reply belong to no later command.
    const QList<QByteArray> left = std::exchange(m_queue, {});
    for (const QByteArray &f : left)
        onFrame(f);
    m_busy = false;
    if (m_turnHeld)
        return;
    if (!m_line.isEmpty())
        postLine();
    emit freed();
}

void UnitLink::settleOwed(const QByteArray &head)
{
    m_mode = Mode::Settling;
    for (;;) {
        const qint64 now = m_clock.elapsed();
        m_owed.removeIf([now](const Owed &o) { return o.expiresAt <= now; });
        qint64 until = 0;
        for (const Owed &o : std::as_const(m_owed))
            if (o.head == head)
                until = std::max(until, o.expiresAt);
        if (until <= now || !isConnected())
            return;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, this, [this] { endWait(Outcome::Timeout); });
        deadline.start(static_cast<int>(std::min<qint64>(until - now, kMaxTimeoutMs)));
        if (waitForReply() == Outcome::Down)
            return;
    }
}

// Bytes still unread or half assembled belong to an earlier exchange; they
// are shown, and what answers an earlier send settles it.
void UnitLink::discardStale()
{
    const Mode mode = std::exchange(m_mode, Mode::Settling);
    onReadyRead();
    const QByteArray partial = m_assembler.takePartial();
    if (!partial.isEmpty())
        emit replyShown(partial);
    m_mode = mode;
    m_quiet->stop();
    m_reply.clear();
}

void UnitLink::owe(const QByteArray &head)
{
    if (m_owed.size() >= kMaxOwed)
        m_owed.removeFirst();
    m_owed.append({head, m_command, kOwedWhileRunning});
}

// The current command got its answer: its oldest send is settled.
void UnitLink::payOwn()
{
    for (qsizetype i = 0; i < m_owed.size(); ++i)
        if (m_owed.at(i).command == m_command) {
            m_owed.removeAt(i);
            return;
        }
}

bool UnitLink::dropIfOwedEarlier(const QByteArray &f)
{
    for (qsizetype i = 0; i < m_owed.size(); ++i) {
        const Owed &o = m_owed.at(i);
        if ((o.command != m_command || m_mode == Mode::Idle) && f.startsWith(o.head)) {
            m_owed.removeAt(i);
            return true;
        }
    }
    return false;
}

UnitLink::Outcome UnitLink::waitForReply()
{
    QEventLoop loop;
    m_loop = &loop;
    m_outcome = Outcome::None;
    loop.exec();
    m_loop = nullptr;
    return m_outcome;
}

UnitLink::Outcome UnitLink::nextReply()
{
    if (!m_queue.isEmpty()) {
        m_reply = m_queue.takeFirst();
        emit replyShown(m_reply);
        return Outcome::Frame;
    }
    return waitForReply();
}

void UnitLink::endWait(Outcome outcome)
{
    if (m_loop && m_outcome == Outcome::None) {
        m_outcome = outcome;
        m_loop->quit();
    }
}

void UnitLink::onFrame(const QByteArray &f)
{
    if (dropIfOwedEarlier(f)) {
        emit replyShown(f);
        if (m_mode == Mode::Settling)
            endWait(Outcome::Frame);
        return;
    }
    if (m_mode != Mode::Waiting) {
        emit replyShown(f);
        return;
    }
    if (m_loop && m_outcome == Outcome::None) {
        m_reply = f;
        emit replyShown(f);
        endWait(Outcome::Frame);
    } else if (m_queue.size() < kMaxQueued) {
        m_queue.append(f);
    } else {
        emit replyShown(f);
    }
}

// A queued frame that answers the command (its echo or its denial) is taken
// in place of sending it again; the frames before it are shown and dropped.
bool UnitLink::takeQueuedReply(const QByteArray &rawPayload)
{
    const QByteArray head = frame::head(rawPayload);
    for (qsizetype i = 0; i < m_queue.size(); ++i) {
        const QByteArray &f = m_queue.at(i);
        if (!f.startsWith(head) && !isDenial(f, rawPayload))
            continue;
        for (qsizetype j = 0; j < i; ++j)
            emit replyShown(m_queue.at(j));
        m_reply = m_queue.at(i);
        m_queue.remove(0, i + 1);
        emit replyShown(m_reply);
        return true;
    }
    return false;
}

void UnitLink::showTimedOutPartial()
{
    m_quiet->stop();
    const QByteArray partial = m_assembler.takePartial();
    if (!partial.isEmpty()) {
        m_strayBytes = true;
        emit replyShown(partial);
    }
    emit timedOut();
}

void UnitLink::onReadyRead()
{
    const QList<FrameAssembler::Piece> pieces = m_assembler.feedPieces(m_socket->readAll());
    m_assembler.takeOverflow();
    for (const FrameAssembler::Piece &p : pieces) {
        if (p.whole) {
            onFrame(p.bytes);
        } else {
            m_strayBytes = m_strayBytes || m_mode == Mode::Waiting;
            emit replyShown(p.bytes);
        }
    }
    if (m_assembler.quietFrameCandidate())
        m_quiet->start();
    else
        m_quiet->stop();
}

void UnitLink::onQuietGap()
{
    const QByteArray f = m_assembler.takeQuietFrame();
    if (!f.isEmpty())
        onFrame(f);
}

void UnitLink::onSocketError()
{
    if (m_latched < 0) {
        m_latched = m_socket->error() == QAbstractSocket::RemoteHostClosedError ? ClosedByFarEnd : Error;
        m_errorText = m_socket->errorString();
        m_ended = m_latched == ClosedByFarEnd ? Ended::ByUnit : Ended::BySocketError;
        if (m_latched == ClosedByFarEnd)
            m_closedDuring = m_activity;
    }
    endWait(Outcome::Down);
    linkEnded();
    emit linkDown();
}

void UnitLink::onDisconnected()
{
    if (m_latched < 0) {
        m_latched = ClosedByFarEnd;
        m_ended = Ended::ByUnit;
        m_closedDuring = m_activity;
    }
    endWait(Outcome::Down);
    linkEnded();
    emit linkDown();
}

// Bytes that came but made no frame are a reply that did not fit, not silence.
UnitLink::SendResult UnitLink::timedOutResult() const
{
    return m_strayBytes ? SendResult::Refused : SendResult::TimedOut;
}

Reply UnitLink::finishReply(SendResult result)
{
    Reply reply;
    reply.result = result;
    // A refused or denied command keeps the frame that answered it, for a
    // caller that knows the unit's own refusals.
    if (result == SendResult::Accepted || result == SendResult::Refused || result == SendResult::Denied) {
        reply.frame = m_reply;
        reply.collapsed = collapseReply(m_reply);
    } else if (result != SendResult::NotSent && !isConnected()) {
        reply.result = SendResult::LinkDown;
    }
    return reply;
}

Reply UnitLink::SendCommand(QByteArray &payload)
{
    CommandOK = 0;
    const QByteArray raw = payload;
    frame::AddChecksumAndEscape(payload);
    if (m_busy || m_resetSent || !isConnected())
        return finishReply(SendResult::NotSent);
    if (!beginCommand(raw))
        return finishReply(SendResult::LinkDown);
    m_sentFrame = frame::wrap(payload);
    const QByteArray head = frame::head(raw);

    SendResult result = SendResult::LinkDown;
    bool send = true;
    bool haveFrame = false;
    for (int repeats = 0;;) {
        if (send) {
            armTimeout();
            if (!sendFrame(m_sentFrame))
                break;
            owe(head);
            emit frameSent(payload);
            emit waitStarted(true);
            send = false;
        }
        if (!haveFrame) {
            const Outcome outcome = nextReply();
            if (outcome == Outcome::Timeout) {
                showTimedOutPartial();
                result = timedOutResult();
            }
            if (outcome != Outcome::Frame)
                break;
        }
        haveFrame = false;
        result = SendResult::Refused;
        if (isDenial(m_reply, raw)) {
            result = SendResult::Denied;
            payOwn();
            m_prompts->message(kDeniedMessage, kDeniedTitle);
            break;
        }
        if (m_reply.startsWith(head)) {
            payOwn();
            CommandOK = 1;
            break;
        }
        // A frame that answers nothing sent: the answer may still be queued
        // behind it, and is judged as the first would be; else the command
        // goes again.
        if (takeQueuedReply(raw)) {
            haveFrame = true;
            continue;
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
                payOwn();
                if (raw.size() >= 7 && m_reply.size() >= 3 && byteAt(m_reply, 2) == byteAt(raw, 6))
                    CommandOK = 1;
                else
                    m_prompts->message(QStringLiteral("Problem writing ID. Please try again."), QString());
                break;
            }
            if (code == 0x21 && m_reply.size() >= 4 && byteAt(m_reply, 2) <= 4 && byteAt(m_reply, 3) == 0x21) {
                payOwn();
                CommandOK = 1;
                break;
            }
            if (code == 0x82 && m_reply.size() >= 5 && byteAt(m_reply, 2) == RelayAddress
                && byteAt(m_reply, 3) == 0x82 && byteAt(m_reply, 4) == 0x15) {
                payOwn();
                break;
            }
        }
        m_timeout->stop();
        send = true;
    }
    const Reply reply = finishReply(CommandOK ? SendResult::Accepted : result);
    endCommand();
    return reply;
}

Reply UnitLink::SendCommandNoRetry(QByteArray &payload)
{
    const QByteArray raw = payload;
    frame::AddChecksumAndEscape(payload);
    if (m_busy || m_resetSent || !isConnected())
        return finishReply(SendResult::NotSent);
    if (!beginCommand(raw))
        return finishReply(SendResult::LinkDown);
    m_sentFrame = frame::wrap(payload);
    armTimeout();
    Outcome outcome = Outcome::Down;
    if (sendFrame(m_sentFrame)) {
        owe(frame::head(raw));
        emit frameSent(payload);
        emit waitStarted(false);
        outcome = waitForReply();
    }
    SendResult result = SendResult::LinkDown;
    if (outcome == Outcome::Timeout) {
        showTimedOutPartial();
        result = timedOutResult();
    }
    if (outcome == Outcome::Frame) {
        // Any frame answers, but the unit's denial is still a denial.
        result = isDenial(m_reply, raw) ? SendResult::Denied : SendResult::Accepted;
        payOwn();
    }
    const Reply reply = finishReply(result);
    endCommand();
    return reply;
}

std::optional<QByteArray> UnitLink::sendResetEthernet()
{
    if (m_busy || m_resetSent || !isConnected())
        return std::nullopt;
    QByteArray payload;
    payload.append(static_cast<char>(DisplayAddress)).append('\x1F').append('\x03').append('\0');
    const QByteArray f = frame::build(payload);
    if (m_socket->write(f) != f.size())
        return std::nullopt;
    m_resetSent = true;
    return f;
}

// ---- Turns and the line of waiting clicks ----------------------------------------

UnitLink::Turn &UnitLink::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        end();
        m_link = std::exchange(other.m_link, nullptr);
    }
    return *this;
}

void UnitLink::Turn::end()
{
    if (UnitLink *link = m_link.data()) {
        m_link = nullptr;
        link->endTurn();
    }
}

UnitLink::Turn UnitLink::takeTurn()
{
    if (isBusy() || m_resetSent || (!m_line.isEmpty() && !m_admitted))
        return {};
    m_admitted = false;
    m_turnHeld = true;
    return Turn(this);
}

UnitLink::Turn UnitLink::takeTurnOrWait(QObject *context, std::function<void()> again, const QString &notSent)
{
    if (Turn turn = takeTurn())
        return turn;
    // Nothing more goes on a connection whose network side restarts.
    if (m_resetSent) {
        if (!notSent.isEmpty())
            m_droppedWrites.append(notSent);
        return {};
    }
    m_line.append({context, std::move(again), notSent});
    if (m_line.size() == 1)
        emit waitingChanged(true);
    if (!isBusy())
        postLine();
    return {};
}

void UnitLink::endTurn()
{
    m_turnHeld = false;
    if (m_busy)
        return;
    if (!m_line.isEmpty())
        postLine();
    emit freed();
}

void UnitLink::dropLine()
{
    if (m_line.isEmpty())
        return;
    for (const Waiting &w : std::as_const(m_line))
        if (w.context && !w.notSent.isEmpty())
            m_droppedWrites.append(w.notSent);
    m_line.clear();
    emit waitingChanged(false);
}

// The line runs from the event loop, never from inside the code that gave
// the link back, so each click starts as if just clicked.
void UnitLink::postLine()
{
    if (m_linePosted)
        return;
    m_linePosted = true;
    QTimer::singleShot(0, this, [this] {
        m_linePosted = false;
        runLine();
    });
}

void UnitLink::runLine()
{
    // Still busy: the turn or command that holds the link posts the line
    // again when it ends.
    if (isBusy() || m_line.isEmpty())
        return;
    const Waiting next = m_line.takeFirst();
    if (m_line.isEmpty())
        emit waitingChanged(false);
    if (next.context) {
        m_admitted = true;
        next.action();
        m_admitted = false;
    }
    if (!m_line.isEmpty() && !isBusy())
        postLine();
}
