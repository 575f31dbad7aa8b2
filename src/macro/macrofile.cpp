#include "macro/macrofile.h"

#include "link/ansicodec.h"
#include "link/hexhelpers.h"
#include "ui/fields.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <vector>

namespace macro {
namespace {

using FunctionsAndSubs::ByteToHex;

constexpr int kNameWidth = 14;
constexpr int kDataWidth = 75;   // the checksum follows in columns 76-79
constexpr int kCodeDataWidth = 9; // "LL OO PP "
constexpr int kCommentWidth = kDataWidth - kCodeDataWidth - 1;
constexpr int kLineWidth = kDataWidth + 4;
constexpr int kVersion1Lines = 256;

const QByteArray kHeaderStart = QByteArrayLiteral("'Norvanta");
const QByteArray kTriggersHeader = QByteArrayLiteral("'Macro Triggers");
const QByteArray kCodeHeader = QByteArrayLiteral("'Macro Code");
const QByteArray kEnabled = QByteArrayLiteral("Enabled");
const QByteArray kDisabled = QByteArrayLiteral("Disabled");

const QString kChecksumTitle = QStringLiteral("Checksum Error.");
const QString kImportTitle = QStringLiteral("Import Error.");
const QString kNothingChanged = QStringLiteral("Import aborted. Nothing was changed.");

enum class Section { Triggers, Code };

QString sectionName(Section s)
{
    return s == Section::Triggers ? QStringLiteral("Macro Triggers") : QStringLiteral("Macro Code");
}

MacroFileError lineError(const QString &title, const QString &what, Section section, int line,
                         const QString &tail)
{
    return {line, title,
            what + QLatin1String(" importing ") + sectionName(section) + QLatin1String(" at line ")
                + QString::number(line) + QLatin1String(".\r\n") + tail};
}

MacroFileError checksumError(Section s, int line)
{
    return lineError(kChecksumTitle, QStringLiteral("Checksum Error"), s, line, kNothingChanged);
}

MacroFileError formatError(Section s, int line)
{
    return lineError(kImportTitle, QStringLiteral("Format Error"), s, line, kNothingChanged);
}

MacroFileError endError(Section s, int line)
{
    return lineError(kImportTitle, QStringLiteral("File ends early"), s, line, kNothingChanged);
}

// The file's lines: split at LF, one CR before it dropped; a final LF ends the
// last line rather than starting an empty one. End-of-file bytes (0x1A) that
// close the file are no part of its last line.
std::vector<QByteArrayView> splitLines(const QByteArray &bytes)
{
    std::vector<QByteArrayView> lines;
    QByteArrayView all(bytes);
    while (all.endsWith('\x1A'))
        all.chop(1);
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        QByteArrayView line = all.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

QByteArrayView trimBlanks(QByteArrayView v)
{
    while (!v.isEmpty() && v.front() == ' ')
        v = v.sliced(1);
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

bool isComment(QByteArrayView v)
{
    return v.startsWith('\'');
}

int hexDigit(char c)
{
    return fields::hexDigit(QLatin1Char(c));
}

// Two hex digits of either case at `at`.
std::optional<quint8> hexPair(QByteArrayView v, qsizetype at)
{
    if (at < 0 || at + 2 > v.size())
        return std::nullopt;
    const int hi = hexDigit(v[at]);
    const int lo = hexDigit(v[at + 1]);
    if (hi < 0 || lo < 0)
        return std::nullopt;
    return static_cast<quint8>(hi * 16 + lo);
}

int checksumOf(QByteArrayView data)
{
    int sum = 0;
    for (char c : data)
        sum += static_cast<unsigned char>(c);
    return sum;
}

QByteArray checksumText(int sum)
{
    return QByteArray::number(sum, 16).toUpper().rightJustified(4, '0');
}

// Four hex digits of either case at `at`.
std::optional<int> checksumField(QByteArrayView line, qsizetype at)
{
    if (at < 0 || at + 4 > line.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = at; i < at + 4; ++i) {
        const int d = hexDigit(line[i]);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + d;
    }
    return value;
}

QByteArrayView withoutTrailing(QByteArrayView v)
{
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

int triggerSum(QByteArrayView data)
{
    return checksumOf(trimBlanks(data));
}

int codeSum(QByteArrayView data)
{
    return checksumOf(data.first(kCodeDataWidth));
}

// The data in front of a checksum that holds, or nothing. The checksum stands
// in columns 76-79 and what follows it is not looked at. Files of older
// writers let a long comment push it further right, so where columns 76-79 do
// not hold it, the last four characters before trailing blanks are tried.
// `line` is at least kLineWidth long.
std::optional<QByteArrayView> checkedData(QByteArrayView line, int (*sumOf)(QByteArrayView))
{
    const QByteArrayView fixed = line.first(kDataWidth);
    if (checksumField(line, kDataWidth) == sumOf(fixed))
        return fixed;
    const QByteArrayView text = withoutTrailing(line);
    if (text.size() > kLineWidth) {
        const QByteArrayView pushed = text.first(text.size() - 4);
        if (checksumField(text, pushed.size()) == sumOf(pushed))
            return pushed;
    }
    return std::nullopt;
}

// "LL OO PP": three hex pairs separated by blanks.
bool codeLayout(QByteArrayView line)
{
    return line.size() >= 8 && hexPair(line, 0) && line[2] == ' ' && hexPair(line, 3) && line[5] == ' '
           && hexPair(line, 6);
}

std::vector<QByteArrayView> words(QByteArrayView v)
{
    std::vector<QByteArrayView> out;
    qsizetype i = 0;
    while (i < v.size()) {
        while (i < v.size() && v[i] == ' ')
            ++i;
        const qsizetype start = i;
        while (i < v.size() && v[i] != ' ')
            ++i;
        if (i > start)
            out.push_back(v.sliced(start, i - start));
    }
    return out;
}

// A page word: one to three decimal digits, 0 to 127.
std::optional<int> pageValue(QByteArrayView word)
{
    if (word.isEmpty() || word.size() > 3)
        return std::nullopt;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 127)
        return std::nullopt;
    return value;
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_lines(splitLines(bytes)) {}

    // Each version reads a fixed number of records; whatever follows them is
    // not looked at.
    MacroFileReadResult read(const MacroMemory &base)
    {
        MacroFileContents c;
        c.program = base;
        const bool headed = !m_lines.empty() && m_lines[0].startsWith(kHeaderStart);
        if (!headed) {
            c.version = 1;
            if (!readVersion1(c.program))
                return failed();
            return {std::move(c), {}};
        }
        c.version = m_lines.size() > 1 && m_lines[1] == kTriggersHeader ? 3 : 2;
        if (c.version == 3) {
            // The two header lines are known; the triggers follow them.
            m_next = 2;
            c.hasTriggers = true;
            for (MacroTrigger &t : c.triggers)
                if (!readTrigger(t))
                    return failed();
        }
        for (int line = MacroMemory::kFirstProgramLine; line <= MacroMemory::kLastProgramLine; ++line)
            if (!readCode(static_cast<quint8>(line), c.version, c.program))
                return failed();
        return {std::move(c), {}};
    }

private:
    // The next line that is no comment, its number in m_lineNo. Among the
    // triggers, a line starting with an apostrophe whose checksum holds is a
    // trigger line (a 14-character name beginning with an apostrophe);
    // anything else starting with one is a comment.
    std::optional<QByteArrayView> nextRecord(Section s)
    {
        while (m_next < m_lines.size()) {
            const QByteArrayView line = m_lines[m_next++];
            if (!isComment(line) || (s == Section::Triggers && isCheckedTrigger(line))) {
                m_lineNo = static_cast<int>(m_next);
                return line;
            }
        }
        m_error = endError(s, static_cast<int>(m_lines.size()) + 1);
        return std::nullopt;
    }

    static bool isCheckedTrigger(QByteArrayView line)
    {
        return line.size() >= kLineWidth && checkedData(line, triggerSum).has_value();
    }

    bool readVersion1(MacroMemory &program)
    {
        for (int i = 0; i < kVersion1Lines; ++i) {
            if (m_next >= m_lines.size()) {
                m_error = endError(Section::Code, static_cast<int>(m_next) + 1);
                return false;
            }
            // The line's two digits; blanks around them carry nothing.
            const QByteArrayView digits = trimBlanks(m_lines[m_next++]);
            const std::optional<quint8> value = digits.size() == 2 ? hexPair(digits, 0) : std::nullopt;
            if (!value) {
                m_error = formatError(Section::Code, static_cast<int>(m_next));
                return false;
            }
            program.setByte(i, *value);
        }
        return true;
    }

    bool readTrigger(MacroTrigger &t)
    {
        const std::optional<QByteArrayView> record = nextRecord(Section::Triggers);
        if (!record)
            return false;
        const QByteArrayView line = *record;
        if (line.size() < kLineWidth) {
            m_error = formatError(Section::Triggers, m_lineNo);
            return false;
        }
        const std::optional<QByteArrayView> checked = checkedData(line, triggerSum);
        if (!checked) {
            m_error = checksumError(Section::Triggers, m_lineNo);
            return false;
        }
        const QByteArrayView data = *checked;
        // Page, address and enable word from column 16 on, so a page of more
        // than one digit does not shift the others.
        const std::vector<QByteArrayView> w = words(data.sliced(kNameWidth + 1));
        const bool pageGiven = w.size() == 3;
        const std::optional<int> page = pageGiven ? pageValue(w[0]) : std::nullopt;
        const std::optional<quint8> address = w.size() >= 2 && w[w.size() - 2].size() == 2
                                                  ? hexPair(w[w.size() - 2], 0)
                                                  : std::nullopt;
        const QByteArrayView enable = w.empty() ? QByteArrayView() : w.back();
        // A page box left empty was written as nothing, leaving two words.
        const bool pageOk = pageGiven ? page.has_value() : w.size() == 2;
        if (data[kNameWidth] != ' ' || !pageOk || !address || (enable != kEnabled && enable != kDisabled)) {
            m_error = formatError(Section::Triggers, m_lineNo);
            return false;
        }
        t.name = ansi::toUnicode(trimBlanks(data.first(kNameWidth)).toByteArray());
        t.page = page ? QString::number(*page) : QString();
        t.address = ByteToHex(*address);
        t.enabled = enable == kEnabled;
        return true;
    }

    bool readCode(quint8 macroLine, int version, MacroMemory &program)
    {
        const std::optional<QByteArrayView> record = nextRecord(Section::Code);
        if (!record)
            return false;
        const QByteArrayView line = *record;
        if (version == 3) {
            if (line.size() < kLineWidth) {
                m_error = formatError(Section::Code, m_lineNo);
                return false;
            }
            if (!checkedData(line, codeSum)) {
                m_error = checksumError(Section::Code, m_lineNo);
                return false;
            }
        }
        if (!codeLayout(line) || (line.size() > 8 && line[8] != ' ')) {
            m_error = formatError(Section::Code, m_lineNo);
            return false;
        }
        program.setLine(macroLine, *hexPair(line, 3), *hexPair(line, 6));
        return true;
    }

    MacroFileReadResult failed() const { return {std::nullopt, m_error}; }

    std::vector<QByteArrayView> m_lines;
    size_t m_next = 0;
    int m_lineNo = 0;
    MacroFileError m_error;
};

// The decoded text with every run of blanks made one blank.
QString singleBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') || !out.endsWith(QLatin1Char(' ')))
            out.append(c);
    return out;
}

QString withoutTrailingBlanks(QString s)
{
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString trimmedBlanks(const QString &s)
{
    qsizetype start = 0;
    while (start < s.size() && s.at(start) == QLatin1Char(' '))
        ++start;
    return withoutTrailingBlanks(s.mid(start));
}

// The leading decimal digits of the page box; none gives 0.
int pageNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    int value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > 127)
            return value;
    }
    return value;
}

QByteArray triggerName(const MacroTrigger &t, int k, QStringList &notes)
{
    const QString who = QLatin1String("Macro ") + QString::number(k + 1) + QLatin1String(": ");
    // Outer blanks carry nothing: the reader and the unit's record drop them.
    QString name = trimmedBlanks(t.name);
    if (name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n'))) {
        name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        notes << who + QLatin1String("a line break in the name was saved as a blank.");
        name = trimmedBlanks(name);
    }
    QByteArray bytes = ansi::fromUnicode(name);
    if (ansi::toUnicode(bytes) != name)
        notes << who + QLatin1String("a character of the name that has no code was saved as \"?\".");
    if (bytes.size() > kNameWidth) {
        bytes.truncate(kNameWidth);
        notes << who + QLatin1String("the name was cut to 14 characters.");
    }
    // A line starting with an apostrophe reads as a comment to a reader that
    // does not check: a blank in front keeps it a trigger line wherever the
    // name leaves room. A name filling all 14 columns keeps its apostrophe in
    // column 1, and its checksum tells the line from a comment.
    if (bytes.startsWith('\'') && bytes.size() < kNameWidth)
        bytes.prepend(' ');
    return bytes.leftJustified(kNameWidth, ' ');
}

QByteArray checksummedLine(QByteArray data, int sum)
{
    return data.leftJustified(kDataWidth, ' ') + checksumText(sum) + "\r\n";
}

} // namespace

MacroFileReadResult readMacroFile(const QByteArray &bytes, const MacroMemory &base)
{
    return Reader(bytes).read(base);
}

MacroFileWriteResult writeMacroFile(const MacroMemory &program, const MacroTriggers &triggers,
                                    const QString &fileName, UnitType unitType)
{
    MacroFileWriteResult r;
    QString shownName = QFileInfo(fileName).fileName();
    shownName.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    r.bytes += ansi::fromUnicode(QLatin1String("'Norvanta Version 3 macro file - ") + shownName) + "\r\n";
    r.bytes += kTriggersHeader + "\r\n";

    for (int k = 0; k < kTriggerCount; ++k) {
        const MacroTrigger &t = triggers[static_cast<size_t>(k)];
        int page = pageNumber(t.page);
        if (page > 127) {
            r.notes << QLatin1String("Macro ") + QString::number(k + 1)
                           + QLatin1String(": the page is above 127 and was saved as 127.");
            page = 127;
        }
        const QString address =
            t.address.isEmpty() ? QStringLiteral("00") : FunctionsAndSubs::NormalizeHexPair(t.address);
        QByteArray data = triggerName(t, k, r.notes);
        data += ' ' + QByteArray::number(page) + ' ' + address.toLatin1() + ' '
                + (t.enabled ? kEnabled : kDisabled);
        r.bytes += checksummedLine(data, checksumOf(trimBlanks(data)));
    }

    r.bytes += kCodeHeader + "\r\n";
    for (int line = MacroMemory::kFirstProgramLine; line <= MacroMemory::kLastProgramLine; ++line) {
        const quint8 l = static_cast<quint8>(line);
        const QByteArray data = (ByteToHex(l) + QLatin1Char(' ') + ByteToHex(program.opcode(l))
                                 + QLatin1Char(' ') + ByteToHex(program.operand(l)) + QLatin1Char(' '))
                                    .toLatin1();
        const QString text = singleBlanks(CmdDecode(program.opcode(l), program.operand(l), unitType));
        r.bytes += checksummedLine(data + '\'' + ansi::fromUnicode(text.left(kCommentWidth)), checksumOf(data));
    }
    return r;
}

bool triggersDiffer(const MacroTriggers &shown, const MacroTriggers &read)
{
    for (size_t k = 0; k < shown.size(); ++k) {
        const MacroTrigger &a = shown[k];
        const MacroTrigger &b = read[k];
        if (trimmedBlanks(a.name) != b.name || a.page != b.page || a.address != b.address
            || a.enabled != b.enabled)
            return true;
    }
    return false;
}

MacroFileReadResult loadMacroFile(const QString &path, const MacroMemory &base)
{
    QFile file(path);
    auto refused = [&](const QString &why) {
        return MacroFileReadResult{
            std::nullopt,
            {0, kImportTitle,
             QLatin1String("The macro file could not be read: ") + why + QLatin1String("\r\n") + kNothingChanged}};
    };
    if (!file.open(QIODevice::ReadOnly))
        return refused(file.errorString());
    const QByteArray bytes = file.read(kMaxMacroFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return refused(file.errorString());
    if (bytes.size() > kMaxMacroFileSize)
        return refused(QStringLiteral("it is too large to be a macro file."));
    return readMacroFile(bytes, base);
}

QString saveMacroFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace macro
