#pragma once

#include "link/frameassembler.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <limits>
#include <optional>

class QEventLoop;
class QTcpSocket;
class QTimer;
class Prompts;

// The one TCP connection to the unit and the command transport over it:
// one command at a time, each waiting in a nested event loop for its reply
// frame, its time-out or the loss of the link.
class UnitLink : public QObject
{
    Q_OBJECT
public:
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
    bool isBusy() const { return m_busy; }
    // Why the socket failed, in the socket's own words; kept until the next connect.
    QString errorText() const { return m_errorText; }

    // The time-out field, read each time the time-out is armed.
    void setTimeoutSource(std::function<QString()> source) { m_timeoutSource = std::move(source); }
    void resetTimeoutInterval() { m_timeoutMs = kDefaultTimeoutMs; }
    int timeoutInterval() const { return m_timeoutMs; }
    // Seconds in the field as milliseconds, or nothing when it is not a
    // positive number of seconds up to 600.
    static std::optional<int> parseTimeout(const QString &text);

    // Sends the payload, waits, judges the reply and repeats up to four sends.
    // On return the argument holds the escaped payload with its checksum.
    void SendCommand(QByteArray &payload);
    // Sends once and waits for any reply or the time-out; true when a frame came.
    bool SendCommandNoRetry(QByteArray &payload);
    // Sends the Ethernet reset to the display processor without a wait;
    // returns the frame sent, or nothing when it could not be sent.
    std::optional<QByteArray> sendResetEthernet();

    // How the last command ended; CommandOK is 1 exactly when Accepted.
    enum class SendResult { Accepted, NotSent, TimedOut, Denied, Refused, LinkDown };
    SendResult lastResult() const { return m_lastResult; }

    int CommandOK = 0;
    int commandOK() const { return CommandOK; }
    const QByteArray &sentFrame() const { return m_sentFrame; }
    // The reply as received (escaped) and with doubled DLEs collapsed.
    const QByteArray &replyBuffer() const { return m_reply; }
    const QByteArray &collapsedReply() const { return m_collapsed; }
    // `count` data bytes of the reply to a payload of `payloadLength` bytes,
    // or nothing when the reply is too short to hold them.
    std::optional<QByteArray> replyData(int payloadLength, int count) const;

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
    bool takeQueuedReply(const QByteArray &head);
    void showTimedOutPartial();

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
    SendResult m_lastResult = SendResult::NotSent;
    QByteArray m_sentFrame;
    QByteArray m_reply;
    QByteArray m_collapsed;
    QString m_errorText;
};
