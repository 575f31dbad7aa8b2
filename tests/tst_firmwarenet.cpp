// The latest-versions document parser and the download control, the latter
// against an HTTPS server in this process that uses the test CA of
// fixtures/tls (trusted only through the control's own CA list).
#include "firmware/downloadcontrol.h"
#include "firmware/versionsparser.h"
#include "support/httpsserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace firmware;
using namespace testhttps;
using namespace std::chrono_literals;

namespace {

// A good document: field k is a four-character prefix and a version.
QList<QByteArray> goodFields()
{
    // Position matters, not the prefix: the tests read 3A9 from field 6, 3D1 from field 10, 3D3
    // from field 11 and 3A5 from field 14, and a field's version is what follows its first four
    // characters.
    return {"3A0=1.00", "3A1=1.10", "3A2=1.20", "3A3=1.30", "3A8=1.80", "3A9=1.90", "3AA=1.A0",
            "3AB=1.B0", "3D0=2.00", "3D1=2.10", "3D3=2.30", "xx12=9.12", "xx13=9.13", "3A5=1.50"};
}

// Joins the fields with single blanks and appends the tail; pass "" for a document without a line
// end, or a tail that puts more text after field 14.
QByteArray joined(const QList<QByteArray> &fields, const QByteArray &tail = "\r\n")
{
    return fields.join(' ') + tail;
}

QByteArray goodDocument()
{
    return joined(goodFields());
}

// The test server answering with the good document unless told otherwise.
struct VersionsServer : TestHttpsServer
{
    // Starts with a 200 answer carrying the good document; tests change response or behaviour
    // before any fetch reaches the server.
    VersionsServer(const char *certFile, const char *keyFile)
        : TestHttpsServer(certFile, keyFile, httpResponse(200, "OK", goodDocument()))
    {
    }
};

// Build this before DownloadStart so that no signal emitted by the control is missed.
struct Spies
{
    explicit Spies(NetGrab &grab)
        : complete(&grab, &NetGrab::DownloadComplete), failed(&grab, &NetGrab::DownloadFailed),
          progress(&grab, &NetGrab::DownloadProgress)
    {
    }
    // Each fetch in these tests must end in exactly one of the two signals, so the sum is what the
    // tests wait on and compare with 1.
    qsizetype outcomes() const { return complete.count() + failed.count(); }
    // Argument 0 is the byte count of the finished document.
    QSignalSpy complete;
    // Argument 0 is the QNetworkReply error code, argument 1 a non-empty message.
    QSignalSpy failed;
    // Argument 0 is the number of document bytes received so far.
    QSignalSpy progress;
};

} // namespace

// Qt Test calls initTestCase once, then each slot in declaration order, calling the matching _data
// slot first and cleanup after every slot.
class TestFirmwareNet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void parse_data();
    void parse();
    void latestVersionForEveryCode_data();
    void latestVersionForEveryCode();
    void versionShape_data();
    void versionShape();
    void latestVersionsTakenOnlyAsVersions_data();
    void latestVersionsTakenOnlyAsVersions();
    void summary_data();
    void summary();
    void versionsUrl_data();
    void versionsUrl();
    void versionsHostFromEnvironment();

    void fetch_data();
    void fetch();
    void refusedAddressFailsFromEventLoop_data();
    void refusedAddressFailsFromEventLoop();
    void emptyAddressChangesNothing();
    void cancelDropsTheFetchSilently();
    void newStartReplacesRunningFetch();
    void deadlineEndsTheFetch_data();
    void deadlineEndsTheFetch();
};

void TestFirmwareNet::initTestCase()
{
    // Every fetch test needs HTTPS, so a missing TLS backend stops the run here rather than
    // showing up as handshake failures in each test.
    QVERIFY2(QSslSocket::supportsSsl(), "no TLS backend: Qt's OpenSSL plugin needs libssl3");
}

void TestFirmwareNet::cleanup()
{
    // Clears the host variable after every test, so a server address set by one test never
    // redirects latestVersionsUrl() in the next.
    qunsetenv(kVersionsHostVariable);
}

// ---- the document -----------------------------------------------------

void TestFirmwareNet::parse_data()
{
    // The code/version columns are only looked up when the expected fault is None.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<VersionListFault>("fault");
    QTest::addColumn<QString>("relayCode");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("displayCode");
    QTest::addColumn<QString>("display");

    using F = VersionListFault;
    const QList<QByteArray> good = goodFields();

    QTest::newRow("good") << goodDocument() << F::None << "3A9" << "1.90" << "3D3" << "2.30";
    // Field 14 is the last field; the trailing "\r\n" is not part of 3A5's version.
    QTest::newRow("3A5 takes field 14, line end not part of it")
        << goodDocument() << F::None << "3A5" << "1.50" << "3D0" << "2.00";
    QTest::newRow("no line end") << joined(good, "") << F::None << "3A5" << "1.50" << "3D1" << "2.10";
    // Anything after field 14 is ignored once the next blank or tab ends it.
    QTest::newRow("field 14 ends at the next blank")
        << joined(good, " 3A6=7.7 more text\n") << F::None << "3A5" << "1.50" << "3D1" << "2.10";
    QTest::newRow("field 14 ends at a tab") << joined(good, "\tx") << F::None << "3A5" << "1.50" << "3D1" << "2.10";
    QList<QByteArray> spaced = good;
    // Three extra blanks sit before field 14 and are skipped, so 3A5 reads "1.51". The
    // double-blank row shows that earlier fields get no such skip.
    spaced[13] = "   3A5=1.51";
    QTest::newRow("blanks before field 14 skipped")
        << joined(spaced) << F::None << "3A5" << "1.51" << "3D1" << "2.10";
    QList<QByteArray> lastEmpty = good;
    // A trailing blank after field 13 is enough: 13 blanks give 14 fields, the last one empty, and
    // no fault.
    lastEmpty[13] = "";
    QTest::newRow("exactly 13 blanks, nothing after")
        << joined(lastEmpty, "") << F::None << "3A5" << "" << "3D1" << "2.10";
    QList<QByteArray> doubled = good;
    // An empty field at position 3 pushes every later field one place on. 3A2 now reads the empty
    // field, and 3D3 (field 11) reads "3D1=2.10", which has moved there.
    doubled.insert(2, "");
    QTest::newRow("two blanks give an empty field and shift the rest")
        << joined(doubled) << F::None << "3A2" << "" << "3D3" << "2.10";
    QList<QByteArray> shortFields = good;
    // "3A9=" is exactly four characters and "3D" only two; neither leaves a version behind its
    // prefix.
    shortFields[5] = "3A9=";
    shortFields[9] = "3D";
    QTest::newRow("field of four characters or fewer shows empty")
        << joined(shortFields) << F::None << "3A9" << "" << "3D1" << "";
    QTest::newRow("unknown codes show -") << goodDocument() << F::None << "3A4" << "-" << "3D9" << "-";
    QTest::newRow("3DB shows -") << goodDocument() << F::None << "3AB" << "1.B0" << "3DB" << "-";
    // Lower-case codes match nothing, because the comparison is case-sensitive.
    QTest::newRow("codes compare exactly") << goodDocument() << F::None << "3a9" << "-" << "3d1" << "-";
    // The processor selects the table: a display code asked as relay, or a relay code asked as
    // display, gives "-".
    QTest::newRow("relay code on the display side shows -")
        << goodDocument() << F::None << "3D1" << "-" << "3A9" << "-";
    QList<QByteArray> ansiFields = good;
    // Bytes 0x80 and 0xE9 decode to U+20AC and U+00E9, one character per byte, as Windows-1252
    // maps them.
    ansiFields[5] = "3A9=1\x80\xE9";
    QTest::newRow("one character per byte, Windows-1252")
        << joined(ansiFields) << F::None << "3A9" << QStringLiteral("1\u20AC\u00E9") << "3D1" << "2.10";

    QTest::newRow("empty") << QByteArray() << F::TooFewFields << "" << "" << "" << "";
    // The first 13 fields joined have only 12 blanks; one more blank is needed before the document
    // counts.
    QTest::newRow("12 blanks") << good.mid(0, 13).join(' ') << F::TooFewFields << "" << "" << "" << "";
    // The same fields split by newlines count no blanks at all.
    QTest::newRow("line ends are not blanks")
        << good.join('\n') << F::TooFewFields << "" << "" << "" << "";

    // These pages have more than enough blanks to pass the count, so the NotVersionList fault must
    // come from their content.
    QTest::newRow("HTML page on one line")
        << QByteArray("<!DOCTYPE html><html><head><title>Sign in</title></head><body>Please sign in to use "
                      "this network before you go on to any other page.</body></html>")
        << F::NotVersionList << "" << "" << "" << "";
    QTest::newRow("HTML page on several lines")
        << QByteArray("<html>\n<head><title>404 Not Found</title></head>\n<body>\n<center><h1>404 Not "
                      "Found</h1></center>\n<p>The page you asked for is not on this server, or it has been "
                      "moved.</p>\n<hr><center>web server at your service</center>\n</body>\n</html>\n")
        << F::NotVersionList << "" << "" << "" << "";
    QList<QByteArray> control = good;
    control[3] = "3A3=1\x01";
    QTest::newRow("control character in a field") << joined(control) << F::NotVersionList << "" << "" << "" << "";
    QList<QByteArray> nul = good;
    // The NUL is appended on its own because a C string literal would end at it.
    nul[13] = QByteArray("3A5=1", 5) + '\0' + "5";
    QTest::newRow("NUL in field 14") << joined(nul) << F::NotVersionList << "" << "" << "" << "";

    QByteArray atCap = goodDocument();
    // Newlines pad the document to exactly kMaxVersionListBytes. They are not blanks, so field 14
    // still ends at the "\r\n".
    atCap += QByteArray(kMaxVersionListBytes - atCap.size(), '\n');
    QTest::newRow("64 KiB is accepted") << atCap << F::None << "3A5" << "1.50" << "3D3" << "2.30";
    // A single byte past the cap gives TooLarge, even though the content would parse.
    QTest::newRow("one byte over 64 KiB") << atCap + '\n' << F::TooLarge << "" << "" << "" << "";
    // 4 << 20 blanks would make plenty of fields, but size is reported as the fault instead.
    QTest::newRow("megabytes") << QByteArray(4 << 20, ' ') << F::TooLarge << "" << "" << "" << "";
}

void TestFirmwareNet::parse()
{
    QFETCH(QByteArray, document);
    QFETCH(VersionListFault, fault);

    const VersionListResult result = parseFirmwareVersionList(document);
    QCOMPARE(result.fault, fault);
    // ok() must agree with the fault, and every failure must carry a non-empty error text.
    QCOMPARE(result.ok(), fault == VersionListFault::None);
    if (!result.ok()) {
        QVERIFY(!result.error.isEmpty());
        return;
    }
    QFETCH(QString, relayCode);
    QFETCH(QString, relay);
    QFETCH(QString, displayCode);
    QFETCH(QString, display);
    QCOMPARE(latestVersion(result.list, Processor::Relay, relayCode), relay);
    QCOMPARE(latestVersion(result.list, Processor::Display, displayCode), display);
}

void TestFirmwareNet::latestVersionForEveryCode_data()
{
    QTest::addColumn<Processor>("processor");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("version");
    const char *relay[] = {"3A0", "3A1", "3A2", "3A3", "3A8", "3A9", "3AA", "3AB"};
    // Each expected version comes from the code: "3A9" + 2 points at "9", giving "1." + "9" + "0"
    // = "1.90", and "3AA" gives "1.A0".
    for (const char *code : relay)
        QTest::newRow(code) << Processor::Relay << code << QStringLiteral("1.") + QLatin1String(code + 2) + u'0';
    // 3A5 is outside the 3A0–3AB run and sits in field 14, so it gets its own row.
    QTest::newRow("3A5") << Processor::Relay << "3A5" << "1.50";
    QTest::newRow("3D0") << Processor::Display << "3D0" << "2.00";
    QTest::newRow("3D1") << Processor::Display << "3D1" << "2.10";
    QTest::newRow("3D3") << Processor::Display << "3D3" << "2.30";
}

void TestFirmwareNet::latestVersionForEveryCode()
{
    QFETCH(Processor, processor);
    QFETCH(QString, code);
    QFETCH(QString, version);
    const VersionListResult result = parseFirmwareVersionList(goodDocument());
    QVERIFY(result.ok());
    QCOMPARE(latestVersion(result.list, processor, code), version);
}

void TestFirmwareNet::versionShape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("version");
    QTest::newRow("three numbers") << "1.4.3" << true;
    QTest::newRow("two numbers") << "2.10" << true;
    // A dotless run of digits must pass, as the unit's own version text has no dots.
    QTest::newRow("digits only, as the unit's own version") << "143" << true;
    QTest::newRow("leading zero") << "1.00" << true;
    QTest::newRow("four numbers") << "12.0.1.7" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot alone") << "." << false;
    QTest::newRow("ends with a dot") << "1.4." << false;
    QTest::newRow("starts with a dot") << ".4" << false;
    QTest::newRow("two dots") << "1..4" << false;
    // Hex letters fail, so the good document's 3AA and 3AB entries ("1.A0", "1.B0") do not count
    // as versions under this rule.
    QTest::newRow("hex letter") << "1.A0" << false;
    QTest::newRow("prefix letter") << "v1.4" << false;
    QTest::newRow("suffix letter") << "1.4.3b" << false;
    QTest::newRow("comma") << "1,4" << false;
    QTest::newRow("dash") << "1-4" << false;
    QTest::newRow("blank") << "1.4 " << false;
    QTest::newRow("line end") << "1.4\r" << false;
    QTest::newRow("word") << "soon" << false;
    // Digits from another script are refused; only ASCII digits count.
    QTest::newRow("other script's digits") << QStringLiteral("\u0661.\u0662") << false;
    QTest::newRow("Windows-1252 letters") << QStringLiteral("1\u20AC\u00E9") << false;
}

void TestFirmwareNet::versionShape()
{
    QFETCH(QString, text);
    QFETCH(bool, version);
    QCOMPARE(isVersionText(text), version);
}

void TestFirmwareNet::latestVersionsTakenOnlyAsVersions_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("relayCode");
    QTest::addColumn<QString>("displayCode");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("display");

    const QList<QByteArray> good = goodFields();
    // Replaces field number field (1-based) of the good document with text.
    const auto with = [&good](int field, const QByteArray &text) {
        QList<QByteArray> fields = good;
        fields[field - 1] = text;
        return joined(fields);
    };
    QTest::newRow("good") << goodDocument() << "3A9" << "3D1" << true << "1.90" << "2.10";
    QTest::newRow("3A5 from field 14") << goodDocument() << "3A5" << "3D3" << true << "1.50" << "2.30";
    QTest::newRow("three-part versions") << with(6, "3A9=1.4.3") << "3A9" << "3D1" << true << "1.4.3" << "2.10";
    // Codes with no field give "-" and are not checked, so the result is still ok.
    QTest::newRow("unlisted codes show - and check nothing")
        << goodDocument() << "3A4" << "3D9" << true << "-" << "-";
    // Only the two fields actually looked up are checked for version shape; odd text elsewhere
    // does no harm.
    QTest::newRow("other text in a field the unit does not use")
        << with(1, "3A0=soon") << "3A9" << "3D1" << true << "1.90" << "2.10";

    // Ordinary prose with enough blanks parses as a list, and only the version check on the fields
    // read rejects it.
    QTest::newRow("plain-text page with enough blanks")
        << QByteArray("Welcome to the guest network of this building. Please accept the terms of use "
                      "before you go on to any other page.\r\n")
        << "3A9" << "3D1" << false << "" << "";
    QTest::newRow("relay field not a version") << with(6, "3A9=soon") << "3A9" << "3D1" << false << "" << "";
    QTest::newRow("display field not a version") << with(10, "3D1=n/a") << "3A9" << "3D1" << false << "" << "";
    QTest::newRow("field 14 not a version") << with(14, "3A5=beta") << "3A5" << "3D1" << false << "" << "";
    QTest::newRow("shown field holds no version") << with(6, "3A9=") << "3A9" << "3D1" << false << "" << "";
    // Either side failing fails the whole result, even when the other code is unlisted.
    QTest::newRow("unlisted relay, bad display") << with(11, "3D3=x") << "3A4" << "3D3" << false << "" << "";
}

void TestFirmwareNet::latestVersionsTakenOnlyAsVersions()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, relayCode);
    QFETCH(QString, displayCode);
    QFETCH(bool, taken);
    const VersionListResult parsed = parseFirmwareVersionList(document);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error)); // the split alone takes every row
    const LatestVersions latest = latestVersions(parsed.list, relayCode, displayCode);
    QCOMPARE(latest.ok(), taken);
    if (!taken) {
        QVERIFY(!latest.error.isEmpty());
        return;
    }
    QFETCH(QString, relay);
    QFETCH(QString, display);
    QCOMPARE(latest.relay, relay);
    QCOMPARE(latest.display, display);
}

void TestFirmwareNet::summary_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("line");
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    // 2048 bytes × 8 = 16384 bits over 250 ms is 65.536 bits per ms, which is kilobits per second,
    // shown as 65.5 with the locale's separators.
    QTest::newRow("2048 bytes in 250 ms") << qint64(2048) << qint64(250) << us << "2,048 bytes (65.5 kbps)";
    QTest::newRow("German separators") << qint64(2048) << qint64(250) << de << "2.048 bytes (65,5 kbps)";
    // With zero milliseconds there is no rate to divide out, so only the byte count is shown.
    QTest::newRow("0 ms: no rate") << qint64(2048) << qint64(0) << us << "2,048 bytes";
    QTest::newRow("no bytes") << qint64(0) << qint64(12) << us << "0 bytes (0.0 kbps)";
    // 1234567 × 8 / 1000 = 9876.536 gives "9876.5". The byte count is grouped but the rate is not.
    QTest::newRow("rate has no thousands separator")
        << qint64(1234567) << qint64(1000) << us << "1,234,567 bytes (9876.5 kbps)";
}

void TestFirmwareNet::summary()
{
    QFETCH(qint64, count);
    QFETCH(qint64, ms);
    QFETCH(QLocale, locale);
    QFETCH(QString, line);
    QCOMPARE(downloadSummary(count, ms, locale), line);
}

void TestFirmwareNet::versionsUrl_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("url");
    // This is how QUrl prints the https scheme and fixed path when no host was accepted; every
    // refused input must yield it.
    const QString noHost = QStringLiteral("https:/norvantaversions/");
    QTest::newRow("empty") << "" << noHost;
    QTest::newRow("host") << "updates.example" << "https://updates.example/norvantaversions/";
    QTest::newRow("host and port") << "127.0.0.1:8443" << "https://127.0.0.1:8443/norvantaversions/";
    // Only host[:port] is accepted. A user part, path, query or port above 65535 each falls back
    // to the no-host URL.
    QTest::newRow("user part refused") << "me:secret@updates.example" << noHost;
    QTest::newRow("path refused") << "updates.example/other" << noHost;
    QTest::newRow("query refused") << "updates.example?x=1" << noHost;
    QTest::newRow("bad port refused") << "updates.example:99999" << noHost;
}

void TestFirmwareNet::versionsUrl()
{
    QFETCH(QString, host);
    QFETCH(QString, url);
    const QUrl made = latestVersionsUrl(host);
    // Scheme and path stay fixed in every case, whatever the host text.
    QCOMPARE(made.toString(), url);
    QCOMPARE(made.scheme(), QStringLiteral("https"));
    QCOMPARE(made.path(), QStringLiteral("/norvantaversions/"));
}

void TestFirmwareNet::versionsHostFromEnvironment()
{
    // With no argument, latestVersionsUrl() takes its host from this variable.
    qputenv(kVersionsHostVariable, "versions.test:4443");
    QCOMPARE(latestVersionsUrl().toString(), QStringLiteral("https://versions.test:4443/norvantaversions/"));
    qputenv(kVersionsHostVariable, "");
    QVERIFY(latestVersionsUrl().host().isEmpty()); // set but empty: no fetch, whatever the build says
}

// ---- the download control ---------------------------------------------

enum class Outcome { Complete, Failed };

void TestFirmwareNet::fetch_data()
{
    QTest::addColumn<QByteArray>("certFile");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<Outcome>("outcome");
    // The expected bytes are only used when the fetch succeeds.
    QTest::addColumn<QByteArray>("bytes");   // on success
    // The expected error is only used when the fetch fails.
    QTest::addColumn<int>("error"); // on failure

    const QByteArray doc = goodDocument();
    // The default cap, used by every row except the two that test the cap itself.
    const int cap = NetGrab::kDefaultMaxBytes;
    QTest::newRow("success") << QByteArray("server") << httpResponse(200, "OK", doc) << cap << Outcome::Complete
                             << doc << 0;
    QTest::newRow("no bytes still completes")
        << QByteArray("server") << httpResponse(200, "OK", "") << cap << Outcome::Complete << QByteArray() << 0;
    // A body of exactly maxBytes is accepted; one byte more fails with UnknownContentError.
    QTest::newRow("at the cap") << QByteArray("server") << httpResponse(200, "OK", QByteArray(1024, 'v')) << 1024
                                << Outcome::Complete << QByteArray(1024, 'v') << 0;
    QTest::newRow("over the cap") << QByteArray("server") << httpResponse(200, "OK", QByteArray(1025, 'v')) << 1024
                                  << Outcome::Failed << QByteArray()
                                  << int(QNetworkReply::UnknownContentError);
    // A 404 whose HTML body has many blanks must still fail on the status, with none of its body
    // delivered.
    QTest::newRow("404 with an HTML page")
        << QByteArray("server")
        << httpResponse(404, "Not Found", "<html><body><h1>Not Found</h1> a b c d e f g h i j k l m n</body></html>")
        << cap << Outcome::Failed << QByteArray() << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("404 without body") << QByteArray("server") << httpResponse(404, "Not Found", "") << cap
                                      << Outcome::Failed << QByteArray() << int(QNetworkReply::ContentNotFoundError);
    QTest::newRow("500") << QByteArray("server") << httpResponse(500, "Internal Server Error", doc) << cap
                         << Outcome::Failed << QByteArray() << int(QNetworkReply::InternalServerError);
    // A 304 brings no document and is reported as ProtocolFailure.
    QTest::newRow("304 is no document") << QByteArray("server") << httpResponse(304, "Not Modified", "") << cap
                                        << Outcome::Failed << QByteArray() << int(QNetworkReply::ProtocolFailure);
    // The "untrusted" key pair is not signed by the test CA, so the handshake must fail before any
    // request is sent.
    QTest::newRow("untrusted certificate")
        << QByteArray("untrusted") << httpResponse(200, "OK", doc) << cap << Outcome::Failed << QByteArray()
        << int(QNetworkReply::SslHandshakeFailedError);
}

void TestFirmwareNet::fetch()
{
    QFETCH(QByteArray, certFile);
    QFETCH(QByteArray, response);
    QFETCH(int, maxBytes);
    QFETCH(Outcome, outcome);
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);

    // The row's name is a key-pair stem; the server loads stem.pem and stem.key.
    VersionsServer server(certFile + ".pem", certFile + ".key");
    server.response = response;
    NetGrab grab(nullptr, NetGrab::kDefaultDeadline, maxBytes);
    // The test CA is trusted only through the control's own list.
    grab.setTrustedCaCertificates(testCa());
    Spies spies(grab);

    // Points latestVersionsUrl() at this server's host and port.
    qputenv(kVersionsHostVariable, server.host().toUtf8());
    grab.DownloadStart(latestVersionsUrl(), NetGrab::kForceUpdate);
    QVERIFY(grab.Busy());
    // Busy from the start, and Duration reads 0 until an outcome arrives.
    QCOMPARE(grab.Duration(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(spies.outcomes() > 0, "no DownloadComplete or DownloadFailed within 5 s", 5000);
    QTest::qWait(30); // nothing may follow the one outcome
    QCOMPARE(spies.outcomes(), 1);
    QVERIFY(!grab.Busy());
    QVERIFY(grab.Duration() >= 0);

    if (certFile == "server") {
        // A trusted server receives exactly one GET for the fixed path, with a Host header naming
        // its own address.
        QCOMPARE(server.requests.size(), 1);
        const QByteArray request = server.requests.first();
        QVERIFY2(request.startsWith("GET /norvantaversions/ HTTP/1.1\r\n"), request.constData());
        QVERIFY2(request.contains("\r\nHost: " + server.host().toUtf8()), request.constData());
    } else {
        QVERIFY(server.requests.isEmpty()); // nothing was sent to an untrusted server
    }

    if (outcome == Outcome::Complete) {
        QCOMPARE(spies.complete.count(), 1);
        QCOMPARE(spies.complete.first().at(0).toInt(), bytes.size());
        QCOMPARE(grab.Bytes(), bytes);
        // The last progress report equals the full size. An empty body is skipped, since it may
        // report no progress at all.
        if (!bytes.isEmpty())
            QCOMPARE(spies.progress.last().at(0).toInt(), bytes.size());
    } else {
        QCOMPARE(spies.failed.count(), 1);
        QCOMPARE(spies.failed.first().at(0).toInt(), error);
        QVERIFY(!spies.failed.first().at(1).toString().isEmpty());
        // Even on failure, the bytes held never exceed the cap.
        QVERIFY(grab.Bytes().size() <= maxBytes);
        // For a non-2xx answer (byte 9 of the response read as the status code's first digit), no
        // body byte may be reported as progress.
        if (response.mid(9, 1) != "2")
            QVERIFY2(spies.progress.isEmpty(), "an error answer's body was reported as document bytes");
    }
}

void TestFirmwareNet::refusedAddressFailsFromEventLoop_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("error");
    // Without a host there is nowhere to connect, and the control reports HostNotFoundError.
    QTest::newRow("no host configured") << latestVersionsUrl(QString()) << int(QNetworkReply::HostNotFoundError);
    // Plain http is refused as an unknown protocol, so port 9 is never contacted.
    QTest::newRow("plain http") << QUrl("http://127.0.0.1:9/norvantaversions/")
                                << int(QNetworkReply::ProtocolUnknownError);
    // A blank inside the host makes the address invalid, and it is refused the same way as plain
    // http.
    QTest::newRow("not a URL") << QUrl("https://exa mple/") << int(QNetworkReply::ProtocolUnknownError);
}

void TestFirmwareNet::refusedAddressFailsFromEventLoop()
{
    QFETCH(QUrl, url);
    QFETCH(int, error);
    NetGrab grab;
    Spies spies(grab);
    grab.DownloadStart(url, NetGrab::kForceUpdate);
    QCOMPARE(spies.outcomes(), 0); // the owner finishes its own steps first
    // The control stays Busy until the event loop delivers the failure.
    QVERIFY(grab.Busy());
    QTRY_VERIFY2_WITH_TIMEOUT(spies.outcomes() > 0, "a refused address reported nothing within 5 s", 5000);
    QCOMPARE(spies.failed.count(), 1);
    QCOMPARE(spies.failed.first().at(0).toInt(), error);
    QVERIFY(!grab.Busy());
}

void TestFirmwareNet::emptyAddressChangesNothing()
{
    VersionsServer server("server.pem", "server.key");
    NetGrab grab;
    grab.setTrustedCaCertificates(testCa());
    Spies spies(grab);
    // An empty address while idle starts nothing.
    grab.DownloadStart(QUrl());
    QVERIFY(!grab.Busy());
    grab.DownloadStart(server.url());
    // An empty address during a running fetch neither cancels nor replaces it.
    grab.DownloadStart(QUrl());
    QVERIFY(grab.Busy());
    QTRY_VERIFY2_WITH_TIMEOUT(spies.outcomes() > 0, "the running fetch did not end within 5 s", 5000);
    QCOMPARE(spies.complete.count(), 1);
    // The fetch started before the empty address still finishes with the full document.
    QCOMPARE(grab.Bytes(), goodDocument());
}

void TestFirmwareNet::cancelDropsTheFetchSilently()
{
    VersionsServer server("server.pem", "server.key");
    // The server sends part of the body and then stalls, so progress arrives but the fetch never
    // finishes by itself.
    server.behaviour = TestHttpsServer::Behaviour::PartialThenStall;
    // The deadline is long enough that a loaded machine still cancels first.
    NetGrab grab(nullptr, 1500ms);
    grab.setTrustedCaCertificates(testCa());
    Spies spies(grab);
    grab.DownloadStart(server.url());
    // Waiting for the first progress report makes the cancel land in the middle of the body.
    QTRY_VERIFY2_WITH_TIMEOUT(!spies.progress.isEmpty(), "no bytes of the document arrived within 5 s", 5000);
    QCOMPARE(spies.outcomes(), 0);
    grab.DownloadCancel();
    // Cancelling takes effect at once, without waiting for the event loop.
    QVERIFY(!grab.Busy());
    // closedByClient counts connections the client closed; the cancel must close this one.
    QTRY_VERIFY2_WITH_TIMEOUT(server.closedByClient == 1, "the cancelled fetch's connection stayed open for 5 s",
                              5000);
    QTest::qWait(1700); // past the deadline: a cancelled fetch must not report anything
    QCOMPARE(spies.outcomes(), 0);
    // After a cancel, Duration stays 0; a failure instead holds the time taken.
    QCOMPARE(grab.Duration(), 0);
    grab.DownloadCancel(); // nothing running: harmless
    QVERIFY(!grab.Busy());
}

void TestFirmwareNet::newStartReplacesRunningFetch()
{
    VersionsServer stalled("server.pem", "server.key");
    stalled.behaviour = TestHttpsServer::Behaviour::PartialThenStall;
    // A distinct body, so any bytes from the replaced fetch would show up in Bytes().
    stalled.response = httpResponse(200, "OK", "OLDOLDOLDOLD");
    VersionsServer answering("server.pem", "server.key");
    // Long enough that on a loaded machine the first fetch still delivers
    // its part, and the second its whole document, before it.
    constexpr auto deadline = 2000ms;
    NetGrab grab(nullptr, deadline);
    grab.setTrustedCaCertificates(testCa());
    Spies spies(grab);

    grab.DownloadStart(stalled.url());
    QTRY_VERIFY2_WITH_TIMEOUT(!spies.progress.isEmpty(), "the first fetch delivered nothing within 5 s", 5000);
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    grab.DownloadStart(answering.url());
    // Starting again resets Duration to 0 for the new fetch.
    QCOMPARE(grab.Duration(), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(spies.outcomes() > 0, "the second fetch did not end within 5 s", 5000);
    // Replacing the fetch must also close the stalled fetch's connection.
    QTRY_VERIFY2_WITH_TIMEOUT(stalled.closedByClient == 1, "the replaced fetch's connection stayed open for 5 s",
                              5000);
    // Both fetches' deadlines pass: the first must stay silent.
    QTest::qWait(int(std::max<qint64>(0, deadline.count() + 100 - sinceSecond.elapsed())));
    QCOMPARE(spies.failed.count(), 0);
    QCOMPARE(spies.complete.count(), 1);
    // Only the second server's document is held, with none of the first one's partial bytes.
    QCOMPARE(grab.Bytes(), goodDocument());
}

void TestFirmwareNet::deadlineEndsTheFetch_data()
{
    QTest::addColumn<TestHttpsServer::Behaviour>("behaviour");
    // The server never answers.
    QTest::newRow("silent server") << TestHttpsServer::Behaviour::Silent;
    // Bytes keep arriving, yet the fetch must still end: the deadline bounds the whole fetch, not
    // only idle time.
    QTest::newRow("body trickles in") << TestHttpsServer::Behaviour::Trickle;
}

void TestFirmwareNet::deadlineEndsTheFetch()
{
    QFETCH(TestHttpsServer::Behaviour, behaviour);
    VersionsServer server("server.pem", "server.key");
    server.behaviour = behaviour;
    NetGrab grab(nullptr, 200ms);
    grab.setTrustedCaCertificates(testCa());
    Spies spies(grab);
    grab.DownloadStart(server.url());
    QTRY_VERIFY2_WITH_TIMEOUT(spies.outcomes() > 0, "the 200 ms deadline did not end the fetch within 5 s", 5000);
    QCOMPARE(spies.failed.count(), 1);
    // The deadline ends the fetch as a failure with TimeoutError.
    QCOMPARE(spies.failed.first().at(0).toInt(), int(QNetworkReply::TimeoutError));
    QVERIFY(!grab.Busy());
    // Duration is at least the 200 ms deadline.
    QVERIFY2(grab.Duration() >= 200, qPrintable(QString::number(grab.Duration())));
    const qint32 duration = grab.Duration();
    QTest::qWait(50);
    QCOMPARE(grab.Duration(), duration); // held after a failure
    QCOMPARE(spies.outcomes(), 1);
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestFirmwareNet)
#include "tst_firmwarenet.moc"
