#pragma once

#include "macro/macrodecoder.h"
#include "macro/macroimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The macro file (.sms): the program image and the eight macro triggers as a
// checksummed text file in Windows-1252 with CR LF line ends.
//
//   line 1     'Norvanta Version 3 macro file - <file name>
//   line 2     'Macro Triggers
//   lines 3-10 trigger lines: name (14 columns), blank, then the page, the
//              address and "Enabled" or "Disabled" as blank-separated words;
//              checksum of the line's data without outer blanks in 76-79
//   line 11    'Macro Code
//   12-123     code lines for macro lines 0x10 to 0x7F in order:
//              "LL OO PP '<instruction text>", checksum of columns 1-9 in 76-79
//
// Version 2 (read only) has no triggers and no checksums; version 1 (read
// only) is 256 lines of two hex digits, bytes 0 to 255 of the image.
//
// Reading is all or nothing: readMacroFile() checks every line it reads and
// either returns everything the file carries or an error naming the line, and
// it never changes anything of the caller's.
namespace macro {

constexpr int kTriggerCount = 8;

// One macro trigger as the Macro Triggers page's boxes hold it.
struct MacroTrigger
{
    QString name;         // name box (up to 14 characters)
    QString page;         // page box: decimal "0" to "127"; may be empty
    QString address;      // address box: two hex digits, or empty for none
    bool enabled = false; // enable box ticked

    friend bool operator==(const MacroTrigger &, const MacroTrigger &) = default;
};

using MacroTriggers = std::array<MacroTrigger, kTriggerCount>;

// What a macro file carries.
struct MacroFileContents
{
    int version = 3;
    // The image after loading: the `base` given to readMacroFile() with the
    // file's lines put in (0x10 to 0x7F; 0x00 to 0x7F for version 1).
    MacroMemory program;
    // Version 3 only: the triggers as the boxes are to show them (names
    // without outer blanks, the address "00" where the box was empty).
    bool hasTriggers = false;
    MacroTriggers triggers;
};

// Why a file was refused, ready for a message box.
struct MacroFileError
{
    int line = 0; // file line the message names (1 = first); 0 when no line is to blame
    QString title;
    QString text;
};

struct MacroFileReadResult
{
    std::optional<MacroFileContents> contents; // set when the file was accepted
    MacroFileError error;                      // set when it was refused

    bool ok() const { return contents.has_value(); }
};

// Parses a whole file. Lines end at LF; a CR before the LF is dropped, and
// end-of-file bytes (0x1A) closing the file are ignored. The checksum is
// columns 76-79 (four hex digits of either case); where a long comment of an
// older writer pushed it further right, the last four characters before
// trailing blanks. A code line's address is not used for placement: code
// lines fill 0x10 to 0x7F in the order they stand. Comment lines (starting
// with an apostrophe) may stand among the trigger and code lines; among the
// triggers, an apostrophe line whose trigger checksum holds is a trigger line.
// A version 1 line holds two hex digits, blanks around them allowed. Each
// version reads its fixed number of lines; whatever follows is not looked at.
MacroFileReadResult readMacroFile(const QByteArray &bytes, const MacroMemory &base);

struct MacroFileWriteResult
{
    QByteArray bytes;
    // One line for each trigger value that could not be saved as it is
    // (a line break saved as a blank, a character without a Windows-1252
    // code saved as "?", a name cut to 14 characters, a page above 127).
    QStringList notes;
};

// A version 3 file. `fileName` goes into the header without its folders; the
// instruction texts are decoded for `unitType`. Names are written without
// outer blanks, padded to 14 columns; a name starting with an apostrophe gets
// a blank in front so it is not read as a comment, unless it fills all 14
// columns. The page is written as a number ("0" when empty),
// the address as two hex digits ("00" when empty). An instruction text
// longer than its 65 columns is cut so the checksum stays in columns 76-79.
MacroFileWriteResult writeMacroFile(const MacroMemory &program, const MacroTriggers &triggers,
                                    const QString &fileName, UnitType unitType);

// MacroTriggersImported: whether loading `read` into the boxes that show
// `shown` changes any of them (names compared without outer blanks).
bool triggersDiffer(const MacroTriggers &shown, const MacroTriggers &read);

// Largest file loadMacroFile() reads; a real one is about 10 kB.
constexpr qint64 kMaxMacroFileSize = 1 << 20;

// Reads and parses a file; a file that cannot be opened or is too large is
// refused like a bad one.
MacroFileReadResult loadMacroFile(const QString &path, const MacroMemory &base);

// Writes `bytes` to `path` atomically: an existing file is replaced only once
// the new one is complete. Returns an empty text on success, else the reason.
QString saveMacroFile(const QString &path, const QByteArray &bytes);

} // namespace macro
