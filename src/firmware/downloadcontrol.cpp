/*
 * Runs one HTTPS GET at a time through a QNetworkAccessManager and collects the body in memory up
 * to a byte cap, while a single-shot timer bounds the whole fetch. DownloadStart checks the URL
 * and either queues a refusal or sends the request, wiring readyRead and finished to the reply.
 * onReadyRead and onFinished both append through takeAvailable, and each failure ends in fail.
 * fail, completion and DownloadCancel all go through dropReply, which stops the timer and detaches
 * and aborts the reply, so a dropped fetch signals nothing more. m_fetch, raised on each cancel,
 * lets a queued refusal tell whether its fetch is still current.
 */
#include "firmware/downloadcontrol.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

#include <algorithm>
#include <limits>

namespace {

bool isSuccess(int status)
{
    // A missing status attribute reads as 0 through toInt and counts as a failure.
    return status >= 200 && status <= 299;
}

} // namespace

NetGrab::NetGrab(QObject *parent, std::chrono::milliseconds deadline, qint32 maxBytes)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_maxBytes(maxBytes)
{
    m_deadlineTimer.setSingleShot(true);
    m_deadlineTimer.setTimerType(Qt::PreciseTimer);
    // The timer starts once per fetch and is not restarted by arriving data, so it limits the
    // total time, not the idle time.
    m_deadlineTimer.setInterval(deadline);
    connect(&m_deadlineTimer, &QTimer::timeout, this, &NetGrab::onDeadline);
    // Peer verification stays on: sslErrors is never answered with ignoreSslErrors().
    m_ssl = QSslConfiguration::defaultConfiguration();
    m_ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
}

NetGrab::~NetGrab()
{
    dropReply();
}

void NetGrab::setTrustedCaCertificates(const QList<QSslCertificate> &certificates)
{
    // The request copies m_ssl when it is built, so only fetches started afterwards see the new
    // CAs.
    m_ssl.setCaCertificates(certificates);
}

void NetGrab::DownloadStart(const QUrl &url, qint32 options)
{
    if (url.isEmpty())
        return;
    // Raises m_fetch, so a refusal still queued for the previous fetch finds a mismatch and stays
    // silent, and drops that fetch's reply without a signal.
    DownloadCancel();
    m_busy = true;
    m_durationMs = 0;
    m_data.clear();
    m_clock.start();

    QString refusal;
    QNetworkReply::NetworkError refusalError = QNetworkReply::ProtocolUnknownError;
    if (!url.isValid()) {
        refusal = QStringLiteral("The address is not a valid URL.");
    } else if (url.scheme() != QLatin1String("https")) {
        refusal = QStringLiteral("Only https addresses are fetched.");
    } else if (url.host().isEmpty()) {
        refusal = QStringLiteral("No host is set for the address.");
        refusalError = QNetworkReply::HostNotFoundError;
    }
    if (!refusal.isEmpty()) {
        // Reported from the event loop like any other outcome, so the owner
        // sees it after its own start-up steps.
        const quint64 fetch = m_fetch;
        QMetaObject::invokeMethod(
            this,
            [this, fetch, refusalError, refusal] {
                // m_fetch changes on any later start or cancel; m_busy also covers a cancel, so
                // either check alone would let a stale refusal through in some cases.
                if (fetch == m_fetch && m_busy)
                    fail(refusalError, refusal);
            },
            Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    if (options & kForceUpdate)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setSslConfiguration(m_ssl);

    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &NetGrab::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &NetGrab::onFinished);
    // Only a request actually sent arms the deadline; the refusal path returns before this.
    m_deadlineTimer.start();
}

void NetGrab::DownloadCancel()
{
    ++m_fetch;
    dropReply();
    m_busy = false;
}

void NetGrab::onReadyRead()
{
    if (!m_reply)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isSuccess(status)) {
        // An error page is not the document: drop its bytes; finished() reports it.
        m_reply->readAll();
        return;
    }
    if (takeAvailable() > 0)
        emit DownloadProgress(static_cast<qint32>(m_data.size()));
}

void NetGrab::onFinished()
{
    if (!m_reply)
        return;
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(m_reply->error(), m_reply->errorString());
        return;
    }
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!isSuccess(status)) {
        const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QNetworkReply::ProtocolFailure, QStringLiteral("The server answered %1 %2.").arg(status).arg(reason));
        return;
    }
    // A negative result means takeAvailable has already failed the fetch and signalled it.
    if (takeAvailable() < 0)
        return;
    stopClock();
    m_busy = false;
    // The reply is dropped and m_busy cleared before the signal, so a slot sees Busy() false and
    // can start a new fetch that this drop would otherwise abort.
    dropReply();
    emit DownloadComplete(static_cast<qint32>(m_data.size()));
}

void NetGrab::onDeadline()
{
    if (!m_reply)
        return;
    fail(QNetworkReply::TimeoutError,
         QStringLiteral("No complete answer within %1 ms.").arg(m_deadlineTimer.interval()));
}

qint64 NetGrab::takeAvailable()
{
    const qint64 room = qint64(m_maxBytes) - m_data.size();
    // One byte more than the room is read so an overflow can be seen: with a cap of 65536 and
    // 65000 held, room is 536, up to 537 bytes are read, and 537 means the document is too large.
    const QByteArray chunk = m_reply->read(room + 1);
    if (chunk.size() > room) {
        fail(QNetworkReply::UnknownContentError,
             QStringLiteral("The document is larger than %1 bytes.").arg(m_maxBytes));
        return -1;
    }
    m_data += chunk;
    return chunk.size();
}

void NetGrab::fail(qint32 error, const QString &description)
{
    stopClock();
    m_busy = false;
    dropReply();
    emit DownloadFailed(error, description);
}

void NetGrab::dropReply()
{
    m_deadlineTimer.stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this); // abort() emits finished at once; it is not an outcome
        reply->abort();
        reply->deleteLater();
    }
}

void NetGrab::stopClock()
{
    const qint64 elapsed = m_clock.isValid() ? m_clock.elapsed() : 0;
    // Clamped so a very long fetch cannot wrap qint32; a clock never started gives 0.
    m_durationMs = static_cast<qint32>(std::min<qint64>(elapsed, std::numeric_limits<qint32>::max()));
    m_clock.invalidate();
}
