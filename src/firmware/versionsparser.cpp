/*
 * Parses the published latest-versions document and answers questions about it.
 * parseFirmwareVersionList decodes the bytes through ansi::toUnicode, splits them into the fixed
 * field array and rejects controls or markup. latestVersion and latestVersions look a processor's
 * firmware code up in kFieldTable to pick a field and cut its version text, and latestVersions
 * also checks that text's shape. downloadSummary formats a fetch's size and rate, and
 * latestVersionsUrl builds the fetch address from the environment or the build.
 */
#include "firmware/versionsparser.h"

#include "link/ansicodec.h"

#include <QStringView>

#include <optional>

#ifndef NORVANTA_VERSIONS_HOST
// An empty default leaves the URL without a host unless the environment variable supplies one.
#define NORVANTA_VERSIONS_HOST ""
#endif

namespace firmware {
namespace {

struct FieldFor
{
    Processor processor;
    const char *code;
    int field; // 1-based
};

// Fields 12 and 13 carry no code the tool knows.
constexpr std::array<FieldFor, 12> kFieldTable = {{
    {Processor::Relay, "3A0", 1},
    {Processor::Relay, "3A1", 2},
    {Processor::Relay, "3A2", 3},
    {Processor::Relay, "3A3", 4},
    {Processor::Relay, "3A8", 5},
    {Processor::Relay, "3A9", 6},
    {Processor::Relay, "3AA", 7},
    {Processor::Relay, "3AB", 8},
    {Processor::Display, "3D0", 9},
    {Processor::Display, "3D1", 10},
    {Processor::Display, "3D3", 11},
    {Processor::Relay, "3A5", 14},
}};

// Only these six ASCII characters end field 14, so a trailing CR LF or tab stops it while any
// other character is kept.
bool isWhiteSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// A version list is one line of plain text: no controls, no markup.
bool plainField(QStringView field)
{
    for (QChar c : field) {
        const char16_t u = c.unicode();
        // Rejects C0 controls, DEL, the C1 range (which decoding leaves only for bytes the codec
        // keeps as C1 controls) and angle brackets, so a markup page is refused.
        if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == u'<' || u == u'>')
            return false;
    }
    return true;
}

VersionListResult failure(VersionListFault fault, const QString &error)
{
    VersionListResult result;
    result.fault = fault;
    result.error = error;
    return result;
}

} // namespace

VersionListResult parseFirmwareVersionList(const QByteArray &document)
{
    if (document.size() > kMaxVersionListBytes)
        return failure(VersionListFault::TooLarge,
                       QStringLiteral("The document has %1 bytes, more than a version list can have.")
                           .arg(document.size()));

    const QString text = ansi::toUnicode(document);
    VersionListResult result;
    qsizetype from = 0;
    // Fields 1 to 13 each end at the next single blank; with only five blanks the loop stops at k
    // = 5 and reports 6 fields.
    for (int k = 0; k < kVersionListFields - 1; ++k) {
        const qsizetype blank = text.indexOf(u' ', from);
        if (blank < 0)
            return failure(VersionListFault::TooFewFields,
                           QStringLiteral("The document has %1 fields, not %2.").arg(k + 1).arg(kVersionListFields));
        result.list.fields[static_cast<size_t>(k)] = text.mid(from, blank - from);
        from = blank + 1;
    }
    // Field 14 alone skips leading blanks and ends at any white space, so text after it, such as a
    // line end, is ignored.
    while (from < text.size() && text.at(from) == u' ')
        ++from;
    qsizetype end = from;
    while (end < text.size() && !isWhiteSpace(text.at(end)))
        ++end;
    result.list.fields[kVersionListFields - 1] = text.mid(from, end - from);

    for (const QString &field : result.list.fields)
        if (!plainField(field))
            return failure(VersionListFault::NotVersionList,
                           QStringLiteral("The document is not a version list (markup or control characters)."));
    return result;
}

namespace {

// The version text of the field for a code, or nothing when no field is.
std::optional<QString> versionField(const FirmwareVersionList &list, Processor processor, const QString &firmwareCode)
{
    // Linear search of the twelve entries; a code listed only under the other processor does not
    // match. mid(4) drops the field's first four characters, giving an empty string for a field of
    // four or fewer.
    for (const FieldFor &entry : kFieldTable)
        if (entry.processor == processor && firmwareCode == QLatin1String(entry.code))
            return list.fields[static_cast<size_t>(entry.field - 1)].mid(4);
    return std::nullopt;
}

} // namespace

QString latestVersion(const FirmwareVersionList &list, Processor processor, const QString &firmwareCode)
{
    return versionField(list, processor, firmwareCode).value_or(QStringLiteral("-"));
}

bool isVersionText(QStringView text)
{
    // digitBefore records whether the current group has a digit: "1.4.3" passes, "1..4" fails at
    // the second dot, and "1." or an empty text fails at the end.
    bool digitBefore = false;
    for (QChar c : text) {
        if (c == u'.') {
            if (!digitBefore)
                return false;
            digitBefore = false;
        } else if (c >= u'0' && c <= u'9') {
            digitBefore = true;
        } else {
            return false;
        }
    }
    return digitBefore;
}

LatestVersions latestVersions(const FirmwareVersionList &list, const QString &relayCode,
                              const QString &displayCode)
{
    LatestVersions latest;
    const auto take = [&list, &latest](Processor processor, const QString &code, QString &shown) {
        const std::optional<QString> version = versionField(list, processor, code);
        shown = version.value_or(QStringLiteral("-"));
        // Only a field that exists and fails the shape check sets the error, and only the first
        // such code is named, because ok() turns false once error is set.
        if (version && !isVersionText(*version) && latest.ok())
            latest.error = QStringLiteral("The document gives no version for %1.").arg(code);
    };
    take(Processor::Relay, relayCode, latest.relay);
    take(Processor::Display, displayCode, latest.display);
    return latest;
}

QString downloadSummary(qint64 byteCount, qint64 durationMs, const QLocale &locale)
{
    QString line = locale.toString(byteCount) + QStringLiteral(" bytes");
    if (durationMs <= 0)
        return line; // faster than the clock can tell: no rate to show
    // Kilobits over seconds: 2048 bytes in 250 ms is 16.384 kbit over 0.25 s, shown as 65.5 kbps
    // with one decimal.
    const double kbps = (static_cast<double>(byteCount) * 8.0 / 1000.0) / (static_cast<double>(durationMs) / 1000.0);
    QLocale rate = locale; // the rate has a decimal point but no thousands separators
    rate.setNumberOptions(rate.numberOptions() | QLocale::OmitGroupSeparator);
    return line + QStringLiteral(" (") + rate.toString(kbps, 'f', 1) + QStringLiteral(" kbps)");
}

QUrl latestVersionsUrl(const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setPath(QStringLiteral("/norvantaversions/"));
    if (host.isEmpty())
        return url;
    // Only a host and an optional port: no user, no path, no query.
    QUrl parsed(QStringLiteral("https://") + host, QUrl::StrictMode);
    // Prefixing the scheme lets QUrl split host and port; any user info, path, query or fragment
    // in the setting leaves the URL hostless.
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty()
        || !parsed.path().isEmpty() || parsed.hasQuery() || parsed.hasFragment())
        return url;
    url.setHost(parsed.host());
    url.setPort(parsed.port());
    return url;
}

QUrl latestVersionsUrl()
{
    // A set variable wins even when it is empty or blank after trimming, which gives a hostless
    // URL instead of the build default.
    if (qEnvironmentVariableIsSet(kVersionsHostVariable))
        return latestVersionsUrl(qEnvironmentVariable(kVersionsHostVariable).trimmed());
    return latestVersionsUrl(QString::fromUtf8(NORVANTA_VERSIONS_HOST));
}

} // namespace firmware
