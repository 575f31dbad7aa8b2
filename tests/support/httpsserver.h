#pragma once

// An HTTPS server in the test's own process for the latest-versions fetch,
// with the test-only certificates of fixtures/tls: the test CA is trusted
// only through the download control's own CA list.

#include "firmware/versionsparser.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

#ifndef NORVANTA_FIXTURES
#error "tests define NORVANTA_FIXTURES, the folder of their fixtures"
#endif

namespace testhttps {

inline QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(NORVANTA_FIXTURES "/tls/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test fixture %s", name);
    return file.readAll();
}

inline QList<QSslCertificate> testCa()
{
    return {QSslCertificate(fixture("testca.pem"), QSsl::Pem)};
}

inline QByteArray httpResponse(int status, const QByteArray &reason, const QByteArray &body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain\r\n"
           + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers each request with a canned response, or misbehaves on purpose.
class TestHttpsServer : public QObject
{
public:
    enum class Behaviour {
        Answer,           // the whole response, then close
        Silent,           // never answers
        PartialThenStall, // the headers and the first bytes of the body, then nothing
        Trickle,          // one body byte every 20 ms, never finishing in time
    };

    // certFile and keyFile name files of fixtures/tls: "server" is signed by
    // the test CA, "untrusted" by nobody.
    TestHttpsServer(const char *certFile, const char *keyFile, QByteArray answer = httpResponse(200, "OK", {}))
        : response(std::move(answer))
    {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(QSslCertificate(fixture(certFile), QSsl::Pem));
        config.setPrivateKey(QSslKey(fixture(keyFile), QSsl::Ec, QSsl::Pem));
        config.setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
        m_server.setSslConfiguration(config);
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                serve(socket);
        });
        if (!m_server.listen(QHostAddress::LocalHost))
            qFatal("test server cannot listen");
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }
    QUrl url() const { return firmware::latestVersionsUrl(host()); }

    Behaviour behaviour = Behaviour::Answer;
    QByteArray response;
    QList<QByteArray> requests;
    int closedByClient = 0; // connections the client ended before the server closed them

private:
    void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            requests.append(buffer->left(end));
            buffer->clear();
            respond(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            if (behaviour != Behaviour::Answer)
                ++closedByClient;
            socket->deleteLater();
        });
    }

    void respond(QTcpSocket *socket)
    {
        const qsizetype head = response.indexOf("\r\n\r\n") + 4;
        switch (behaviour) {
        case Behaviour::Answer:
            socket->write(response);
            socket->disconnectFromHost();
            break;
        case Behaviour::Silent:
            break;
        case Behaviour::PartialThenStall:
            socket->write(response.left(head + 4));
            break;
        case Behaviour::Trickle: {
            socket->write(response.left(head));
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("x"); });
            timer->start(20);
            break;
        }
        }
    }

    QSslServer m_server;
};

} // namespace testhttps
