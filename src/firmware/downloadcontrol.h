#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one HTTPS resource into memory and reports by signals. At most one
// fetch runs at a time; starting another or cancelling drops the running one
// without a signal. Every fetch ends with exactly one DownloadComplete or
// DownloadFailed, always delivered from the event loop, never from inside
// DownloadStart. Certificates are always verified.
class NetGrab : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDefaultDeadline{30000};
    static constexpr qint32 kDefaultMaxBytes = 64 * 1024;

    // Fetch from the server, never from a cache.
    static constexpr qint32 kForceUpdate = 16;

    explicit NetGrab(QObject *parent = nullptr, std::chrono::milliseconds deadline = kDefaultDeadline,
                     qint32 maxBytes = kDefaultMaxBytes);
    ~NetGrab() override;

    bool Busy() const { return m_busy; }
    QByteArray Bytes() const { return m_data; }
    // Milliseconds the last finished fetch took; 0 while a fetch runs.
    qint32 Duration() const { return m_durationMs; }

    // An empty URL changes nothing. Anything else cancels the running fetch
    // and starts a new one; a URL that cannot be fetched (not https, no
    // host) fails with DownloadFailed.
    void DownloadStart(const QUrl &url, qint32 options = 0);
    void DownloadCancel();

    // Trust exactly these CAs instead of the system's: for tests with their
    // own test CA. Applies to fetches started afterwards.
    void setTrustedCaCertificates(const QList<QSslCertificate> &certificates);

signals:
    // The whole document has arrived (a 2xx answer); its bytes are in Bytes().
    void DownloadComplete(qint32 byteCount);
    // error: a QNetworkReply::NetworkError value.
    void DownloadFailed(qint32 error, const QString &description);
    void DownloadProgress(qint32 byteCount);

private:
    void onReadyRead();
    void onFinished();
    void onDeadline();
    // Appends what has arrived; -1 (and failed) when it passes the cap.
    qint64 takeAvailable();
    void fail(qint32 error, const QString &description);
    void dropReply();
    void stopClock();

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadlineTimer;
    QElapsedTimer m_clock;
    QSslConfiguration m_ssl;
    QByteArray m_data;
    qint32 m_maxBytes;
    qint32 m_durationMs = 0;
    quint64 m_fetch = 0; // tells a queued outcome of a dropped fetch from the current one
    bool m_busy = false;
};
