#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>

// The latest-versions document the maker publishes, and what the firmware
// page shows of a fetch of it. Pure: no widgets, no sockets.
namespace firmware {

// A document larger than this is not a version list (an error page, a
// misconfigured server); the fetch is cut off there too.
constexpr qsizetype kMaxVersionListBytes = 64 * 1024;

constexpr int kVersionListFields = 14;

// Shown by the page when the fetch or the document fails (trailing blank kept).
inline const QString kRemoteDownloadFailed = QStringLiteral("Remote Download failed ");

// The document's fields in order; fields[0] is field 1.
struct FirmwareVersionList
{
    std::array<QString, kVersionListFields> fields;
};

enum class VersionListFault {
    None,
    TooLarge,     // more than kMaxVersionListBytes
    TooFewFields, // fewer than 13 blanks
    NotVersionList, // markup or control characters where version fields belong
};

struct VersionListResult
{
    VersionListFault fault = VersionListFault::None;
    QString error; // why, when fault is not None
    FirmwareVersionList list;

    bool ok() const { return fault == VersionListFault::None; }
};

// Splits the document, one character per byte (Windows-1252), into its
// fields: fields 1 to 13 end at single blanks (two blanks in a row give an
// empty field); field 14 starts after the 13th blank, leading blanks skipped,
// and ends at the next white space.
VersionListResult parseFirmwareVersionList(const QByteArray &document);

enum class Processor { Relay, Display };

// The latest version published for a processor's firmware code: its field
// from the fifth character on (empty for a field of four characters or
// fewer), or "-" when the document lists no version for that code.
QString latestVersion(const FirmwareVersionList &list, Processor processor, const QString &firmwareCode);

// Whether a field's version text has the shape of a version: groups of
// digits separated by single dots ("1.4.3", "2.10", "143").
bool isVersionText(QStringView text);

// The latest versions the page shows for the unit's two firmware codes.
struct LatestVersions
{
    QString relay;
    QString display;
    QString error; // why the document is not taken; empty when it is

    bool ok() const { return error.isEmpty(); }
};

// latestVersion() for both codes, taken only when each field the document
// gives for them holds a version: a page of other text that happens to have
// enough blanks is not a version list. A code the document does not list
// gives "-" and is not checked.
LatestVersions latestVersions(const FirmwareVersionList &list, const QString &relayCode,
                              const QString &displayCode);

// "2,048 bytes (65.5 kbps)", with the locale's separators. A fetch measured
// at 0 ms has no rate: "2,048 bytes".
QString downloadSummary(qint64 byteCount, qint64 durationMs, const QLocale &locale = QLocale());

// The build's host for the document, overridable at run time.
constexpr const char *kVersionsHostVariable = "NORVANTA_VERSIONS_HOST";

// https://<host>/norvantaversions/, the host (with an optional port) taken from
// the environment variable NORVANTA_VERSIONS_HOST when it is set, else from the
// build setting of the same name. Without a usable host the URL has an empty
// host, and the download control reports the fetch as failed.
QUrl latestVersionsUrl();
QUrl latestVersionsUrl(const QString &host);

} // namespace firmware
