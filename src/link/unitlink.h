#pragma once

#include "link/frameassembler.h"
#include "link/reply.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

class QEventLoop;
class QTcpSocket;
class QTimer;
class Prompts;

// The one TCP connection to the unit and the command transport over it:
// one command at a time, each waiting in a nested event loop for its reply
// frame, its time-out or the loss of the link.
//
// A click or a timer tick that talks to the unit holds the link for its
// whole length (a Turn), pauses included, so nothing else starts between its
// commands. A click that finds the link held waits in line and runs, in the
// order clicked, once the link is free.
class UnitLink : public QObject
{
    Q_OBJECT
public:
    class Turn
    {
    public:
        Turn() = default;
        Turn(Turn &&other) noexcept : m_link(std::exchange(other.m_link, nullptr)) {}
        Turn &operator=(Turn &&other) noexcept;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        ~Turn() { end(); }
        explicit operator bool() const { return !m_link.isNull(); }
        // Gives the link back before the turn goes out of scope.
        void end();

    private:
        friend class UnitLink;
        explicit Turn(UnitLink *link) : m_link(link) {}
        QPointer<UnitLink> m_link;
    };

    // Socket states as the window shows them.
    enum SocketState {
        Closed = 0, Open = 1, Listening = 2, Pending = 3, Resolving = 4, Resolved = 5,
        Connecting = 6, Connected = 7, ClosedByFarEnd = 8, Error = 9,
    };

    static constexpr int kDefaultTimeoutMs = 3000;
    static constexpr int kMaxTimeoutMs = 600 * 1000;
    static constexpr quint8 kDenial = 0x16;

    explicit UnitLink(Prompts *prompts, QObject *parent = nullptr);
    ~UnitLink() override;

    // Starts connecting; the state shows the progress. A port that is not a
    // whole number from 1 to 65535 ends in the error state without a connect.
    void connectToUnit(const QString &host, const QString &portText);
    // Closes at once; a waiting command fails.
    void close();
    int socketState() const;
    bool isConnected() const;
    // A command waits for its reply, or a turn holds the link.
    bool isBusy() const { return m_busy || m_turnHeld; }
    bool isCommandWaiting() const { return m_busy; }

    // The link for one click or tick; empty while it is busy or clicks wait
    // in line before it.
    Turn takeTurn();
    // The same for a click; when the link is not free, `again` waits in line
    // and runs once it is (unless `context` is gone by then). The line
    // belongs to the connection: when it ends, the clicks still waiting are
    // dropped, and `notSent` (the name of a write) is kept for the window
    // to say that it was not sent. After the Ethernet reset nothing waits:
    // the click is dropped at once.
    Turn takeTurnOrWait(QObject *context, std::function<void()> again, const QString &notSent = {});
    bool hasWaiting() const { return !m_line.isEmpty(); }
    // The writes that waited in line when the connection ended, once.
    QStringList takeDroppedWrites() { return std::exchange(m_droppedWrites, {}); }

    // Counts connections: changes whenever one ends or a new one starts, so
    // a turn that served events can tell it is still on its own.
    quint64 connection() const { return m_connection; }
    // What the command running now is doing, as its progress line says;
    // empty between commands.
    void setActivity(const QString &text) { m_activity = text; }
    QString activity() const { return m_activity; }
    // Why the connection ended, kept until the next connect: "the unit
    // closed the connection" or "socket error: " and the socket's own words;
    // empty while it lasts or when it was closed here.
    QString endReason() const;
    // The same as a line of its own, as every window says it: led by what
    // the unit's close cut off, if anything was being done.
    QString endText() const;

    // The time-out field, read each time the time-out is armed, when the
    // frame about to be sent is already sentFrame().
    void setTimeoutSource(std::function<QString()> source) { m_timeoutSource = std::move(source); }
    void resetTimeoutInterval() { m_timeoutMs = kDefaultTimeoutMs; }
    int timeoutInterval() const { return m_timeoutMs; }
    // Seconds in the field as milliseconds, or nothing when it is not a
    // positive number of seconds up to 600.
    static std::optional<int> parseTimeout(const QString &text);

    // Sends the payload, waits, judges the reply and repeats up to four sends.
    // On return the argument holds the escaped payload with its checksum.
    Reply SendCommand(QByteArray &payload);
    // Sends once and waits for any reply or the time-out; any frame that
    // comes is Accepted, for the caller to judge, but for the unit's
    // privilege denial, which is Denied (without a message).
    Reply SendCommandNoRetry(QByteArray &payload);
    // Sends the Ethernet reset to the display processor without a wait;
    // returns the frame sent, or nothing when it could not be sent. Once it
    // is sent the unit's network side restarts: nothing more is sent on this
    // connection, and no turn is given.
    std::optional<QByteArray> sendResetEthernet();
    bool resetSent() const { return m_resetSent; }

    using SendResult = Reply::Result;

    // 1 when the last SendCommand was accepted.
    int CommandOK = 0;
    int commandOK() const { return CommandOK; }
    const QByteArray &sentFrame() const { return m_sentFrame; }

    int RelayAddress = 250;
    quint8 DisplayAddress = 251;
    // 250 selects the default addresses; n selects n and n + 128.
    void selectUnitId(int index);

    // Whether a raw reply frame is the unit's short privilege denial.
    static bool isDenial(const QByteArray &reply, const QByteArray &payload);

signals:
    void frameSent(const QByteArray &escapedPayload);
    void waitStarted(bool withRepeatCaption);
    // Bytes received, as the reply captions show them: a reply, a frame that
    // nothing waited for or that answered an earlier send, bytes outside any
    // frame, or the unfinished frame that a time-out ended.
    void replyShown(const QByteArray &bytes);
    void timedOut();
    void repeated(int count);
    void linkDown();
    // The connection ended (closed here, by the unit or by a socket error),
    // or a close or connect found none up: nothing may count on it any more.
    void connectionEnded();
    // Clicks began or ceased to wait in line for the link.
    void waitingChanged(bool waiting);
    // No command waits and no turn holds the link any more.
    void freed();

private:
    enum class Outcome { None, Frame, Timeout, Down };
    enum class Mode { Idle, Settling, Waiting };

    // A send whose reply has not come yet. While its command runs it is
    // owed without end; afterwards for one time-out interval, so a reply to
    // a repeat or to a timed-out send is recognised when it comes late.
    struct Owed {
        QByteArray head;
        quint64 command;
        qint64 expiresAt;
    };
    static constexpr qint64 kOwedWhileRunning = std::numeric_limits<qint64>::max();
    static constexpr qsizetype kMaxOwed = 16;

    void onReadyRead();
    void onQuietGap();
    void onSocketError();
    void onDisconnected();
    void onFrame(const QByteArray &frame);
    bool dropIfOwedEarlier(const QByteArray &frame);
    void armTimeout();
    Outcome waitForReply();
    Outcome nextReply();
    void endWait(Outcome outcome);
    bool sendFrame(const QByteArray &frame);
    bool beginCommand(const QByteArray &rawPayload);
    void endCommand();
    void settleOwed(const QByteArray &head);
    void discardStale();
    void owe(const QByteArray &head);
    void payOwn();
    bool takeQueuedReply(const QByteArray &rawPayload);
    void showTimedOutPartial();
    Reply finishReply(SendResult result);
    SendResult timedOutResult() const;
    void endTurn();
    void postLine();
    void runLine();
    void dropLine();
    void linkEnded();

    Prompts *m_prompts;
    QTcpSocket *m_socket;
    QTimer *m_timeout;
    QTimer *m_quiet;
    FrameAssembler m_assembler;
    QList<QByteArray> m_queue;
    QList<Owed> m_owed;
    QElapsedTimer m_clock;
    quint64 m_command = 0;
    Mode m_mode = Mode::Idle;
    QPointer<QEventLoop> m_loop;
    Outcome m_outcome = Outcome::None;
    std::function<QString()> m_timeoutSource;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_latched = -1;
    bool m_busy = false;
    // Bytes outside any frame came while the command waited.
    bool m_strayBytes = false;
    QByteArray m_sentFrame;
    QByteArray m_reply;
    QString m_errorText;

    struct Waiting {
        QPointer<QObject> context;
        std::function<void()> action;
        QString notSent;
    };
    QList<Waiting> m_line;
    QStringList m_droppedWrites;
    quint64 m_connection = 0;
    QString m_activity;
    // What was being done when the unit closed the connection.
    QString m_closedDuring;
    enum class Ended { No, ByUnit, BySocketError };
    Ended m_ended = Ended::No;
    bool m_turnHeld = false;
    bool m_resetSent = false;
    // The click the line runs now may take its turn ahead of those behind it.
    bool m_admitted = false;
    bool m_linePosted = false;
};
