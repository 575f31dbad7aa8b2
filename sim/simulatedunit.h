#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>

class QTcpServer;
class QTcpSocket;

// A simulated unit that speaks the same bytes as the real one: it unescapes
// each request frame, dispatches it by command code and answers with the echo
// of the escaped payload, the escaped reply data, the checksum and DLE ETX.
// Tests and the stand-alone program both use it. The core answers nothing
// by itself: makeSimulatedUnit() (sim/handlers.h) gives one with the
// standard handlers installed.
class SimulatedUnit : public QObject
{
    Q_OBJECT
public:
    enum class Processor { Relay, Display };

    static constexpr int kMemorySize = 0x10000;

    // What a handler answers: data bytes to put after the echo, or nothing
    // for silence. `replyAddress` (when set) replaces the address byte of
    // the echo, as the unit does when it answers from its new unit ID.
    struct Reply {
        QByteArray data;
        std::optional<quint8> replyAddress;
        bool silent = false;
        static Reply silence() { Reply r; r.silent = true; return r; }
    };
    // payload is unescaped: address, code, arguments.
    using Handler = std::function<Reply(SimulatedUnit &unit, Processor proc, const QByteArray &payload)>;

    enum class FaultKind {
        Silence,           // no reply at all
        Deny,              // the short denial frame 10 02 A C 16 cs 10 03
        WrongAddress,      // reply with `address` in place of the request's address
        BadReply,          // a corrupted echo (as if the line mangled it)
        Split,             // reply written in `pieces` pieces with `pauseMs` between them
        StaleBefore,       // a stale frame (the previous reply) written just before the reply
        Late,              // reply written `pauseMs` after the request
        Close,             // close the connection instead of answering
        UndoubledChecksum, // a 0x10 checksum sent single, as a faulty unit would
    };
    // Which requests a fault waits for, by their unescaped payload.
    using Match = std::function<bool(const QByteArray &payload)>;
    struct Fault {
        FaultKind kind;
        int count = 1;      // how many following requests it applies to
        int pieces = 2;
        int pauseMs = 50;
        quint8 address = 0;
        // When set, only the requests it matches count: the others pass
        // untouched, so a fault can wait for the one command under test.
        Match match = {};
    };
    // Requests whose payload begins with `prefix` (address, code, arguments).
    static Match startingWith(const QByteArray &prefix);
    // Requests with command code `code`, at any address.
    static Match withCode(quint8 code);

    struct ReceivedFrame {
        QByteArray raw;      // the frame as it arrived, escaped
        QByteArray payload;  // unescaped payload without checksum
        qint64 msecs;        // since the unit was created
    };

    explicit SimulatedUnit(QObject *parent = nullptr);
    ~SimulatedUnit() override;

    bool listen(quint16 port = 0, const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const;
    // Why the last listen() failed.
    QString serverError() const;

    QByteArray &memory(Processor proc);
    // The image is the relay memory followed by the display memory; a
    // shorter image fills from the start and leaves the rest erased.
    bool loadImage(const QByteArray &image, QString *error = nullptr);
    bool loadImageFile(const QString &path, QString *error = nullptr);
    void erase();

    // Unit ID: -1 answers only the default addresses 250/251; n answers the
    // relay at n and the display at n + 128 as well.
    void setUnitId(int id);
    int unitId() const;

    // Which processor a request address is meant for, if it is this unit's.
    std::optional<Processor> processorFor(quint8 address) const;

    void setHandler(quint8 code, Handler handler);

    // Faults apply in the order added, each to its next `count` requests
    // (those it matches, when it has a match).
    void addFault(const Fault &fault);
    void clearFaults();
    // Whether the request with this payload, sent next, will go unanswered
    // by a Silence fault; lets a test time out only such a request quickly.
    bool leavesUnanswered(const QByteArray &payload) const;

    // Writes raw bytes to the connected client now (unsolicited traffic).
    void sendRaw(const QByteArray &bytes);
    void closeConnection();
    bool hasClient() const;

    QList<ReceivedFrame> received() const;
    void clearReceived();

    // The state an area's handlers keep on the unit: one T per type, made
    // with its defaults on first use and kept as long as the unit.
    template <typename T>
    T &area()
    {
        std::shared_ptr<void> &slot = m_areas[std::type_index(typeid(T))];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T *>(slot.get());
    }

    // Frame helpers shared with the tests.
    static QByteArray replyFrame(const QByteArray &payload, const QByteArray &data,
                                 std::optional<quint8> replyAddress = std::nullopt);
    static QByteArray denialFrame(quint8 address, quint8 code);

signals:
    void requestReceived(const QByteArray &payload);
    void clientConnected();
    void clientDisconnected();

private:
    void onNewConnection();
    void onReadyRead();
    void handleFrame(const QByteArray &raw);
    void writeReply(QByteArray reply);
    void writePieces(const QByteArray &bytes, int pieces, int pauseMs);
    void answer(const QByteArray &payload, const std::optional<Fault> &fault);
    std::optional<Fault> takeFault(const QByteArray &payload);
    void writeTo(QTcpSocket *client, const QByteArray &bytes);
    void dropClient(QTcpSocket *client);

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    QByteArray m_inbuf;
    QByteArray m_relay;
    QByteArray m_display;
    int m_unitId = -1;
    std::map<quint8, Handler> m_handlers;
    QList<Fault> m_faults;
    QList<ReceivedFrame> m_received;
    QByteArray m_lastReply;
    QElapsedTimer m_clock;
    std::map<std::type_index, std::shared_ptr<void>> m_areas;
};
