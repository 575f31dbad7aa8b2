// The macro editing window driven as a user drives it, offline: opening by
// unit type, the list, instruction entry from the palette and the outlet
// buttons, the second-byte and mask boxes, macro files through the window,
// closing, and the locks a transfer sets. The main window is replaced by a
// recording host.
#include "app/qtprompts.h"
#include "link/hexhelpers.h"
#include "link/unitlink.h"
#include "macro/frmscriptedit.h"
#include "macro/macroeditorhost.h"
#include "macro/macrofile.h"
#include "support/controls.h"
#include "support/fakeeditorhost.h"
#include "support/recordingprompts.h"
#include "support/watchdog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using macro::MacroMemory;
using macro::MacroTrigger;
using macro::MacroTriggers;

namespace {

// Expected text colour of a line edit's active Text role: red marks a box edited but not yet
// confirmed; black marks a confirmed or untouched one.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

using FakeHost = FakeEditorHost;

// Eight triggers given as name, page, address and enabled. Entry 2's name is already 14
// characters, entry 3 has an empty name, and entries 1 and 3 have empty addresses. This lets
// saving expect padded names and a write to every box but entry 2, and lets loading expect "00"
// back for empty addresses.
MacroTriggers sampleTriggers()
{
    // The outer braces build the array-like MacroTriggers; each inner brace list is one trigger.
    return {{
        {QStringLiteral("Lights"), QStringLiteral("3"), QStringLiteral("20"), true},
        {QStringLiteral("Fans"), QStringLiteral("0"), QString(), false},
        {QStringLiteral("ABCDEFGHIJKLMN"), QStringLiteral("127"), QStringLiteral("7E"), false},
        {QString(), QStringLiteral("0"), QString(), false},
        {QStringLiteral("Pumps"), QStringLiteral("1"), QStringLiteral("30"), true},
        {QStringLiteral("Doors"), QStringLiteral("0"), QStringLiteral("40"), true},
        {QStringLiteral("Alarm"), QStringLiteral("0"), QStringLiteral("50"), false},
        {QStringLiteral("Night"), QStringLiteral("2"), QStringLiteral("60"), true},
    }};
}

// Reads a fixture file from the directory the build passes in NORVANTA_FIXTURES. A missing fixture
// stops the whole run through qFatal rather than failing one test.
QByteArray fixture(const char *name)
{
    QFile f(QStringLiteral(NORVANTA_FIXTURES "/") + QLatin1String(name));
    // An unreadable fixture is a broken setup, not a test result, so no empty array is returned.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// Returns false if the file cannot be opened or if fewer bytes were written than given. Callers
// wrap it in QVERIFY so a failed write stops the test.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads the Text role of the Active group, which is the colour the editor switches between red and
// black.
QColor textColour(const QWidget *w)
{
    return w->palette().color(QPalette::Active, QPalette::Text);
}

} // namespace

// Each private slot is a test function that QtTest runs in declaration order, calling init before
// and cleanup after each one, including once per data row. Each *_data slot fills the rows its
// test function fetches.
class TestMacroEditor : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opening();
    void openingRunsOncePerOpening();
    void layoutPerUnitType_data();
    void layoutPerUnitType();

    void listScrolls();
    void rowClickAndReadLocks();
    void rowClicksWhileTracing();

    void paletteOperands_data();
    void paletteOperands();
    void timeOperand_data();
    void timeOperand();
    void timeIgnoresLocale();
    void hexBox_data();
    void hexBox();
    void rangeChecksHold();
    void lastLineAndAutoIncrement();
    void outletButtons_data();
    void outletButtons();
    void standardSettingsAndClearMemory();
    void outletMaskBoxes();

    void closing_data();
    void closing();
    void closingRefusedWhileBusy();
    void goToBox_data();
    void goToBox();
    void lockAndUnlock_data();
    void lockAndUnlock();

    void saveThenLoad();
    void loadChangesTriggers();
    void loadOldVersions();
    void loadRefused_data();
    void loadRefused();
    void saveRefused();
    void saveNotes();
    void saveDialogAddsTheSuffix();
    void realSaveDialogAsksBeforeReplacing();
    void cancelledDialogs();

private:
    // Opens the editor offline; `withProgram` then gives it a whole program
    // (empty) as a user would, by loading a file, so lines can be written.
    void open(const QString &unitType = QString(), bool loggedIn = true, bool withProgram = true);
    void loadEmptyProgram();
    // Looks up a child control of the editor by object name, so every lookup needs a window
    // already made by open.
    template <typename T> T *w(const QString &name) const { return control<T>(editor.get(), name); }
    // Palette buttons carry their opcode in decimal, so 0xC6 is cmdInsertCommand_198, the name
    // clicked directly in rangeChecksHold.
    QPushButton *palette(int opcode) const
    {
        return w<QPushButton>(QStringLiteral("cmdInsertCommand_%1").arg(opcode));
    }
    QString row(int i) const { return w<QLabel>(QStringLiteral("lblCommand_%1").arg(i))->text(); }
    // Returns the one row whose outline frame is visible: -1 if none is, -2 if more than one is,
    // so a double outline fails any comparison with a row number.
    int outlinedRow() const;
    // Types into a box the way a user replaces its text, without confirming it.
    void type(const QString &box, const QString &text);
    // Moves focus to the Wait check box so the box being edited gets a focus-out. For the hex and
    // go-to boxes that confirms the entry; for the time box it does not.
    void leave() { w<QCheckBox>(QStringLiteral("chkWait"))->setFocus(Qt::TabFocusReason); }
    // A real mouse click, so a disabled button ignores it, unlike the slots the tests call
    // directly.
    void click(const QString &name) { QTest::mouseClick(w<QAbstractButton>(name), Qt::LeftButton); }
    QString tempPath(const QString &name) const { return m_dir->filePath(name); }

    // The editor is built around a reference to this host, so the host must outlive the editor;
    // cleanup resets them in that order.
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<frmScriptEdit> editor;
    // The colour reset timer going off, from the window's making.
    std::unique_ptr<QSignalSpy> colourResets;
    // Per-test scratch folder for macro files; its removal deletes whatever a test saved.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test function and data row, so each starts with a fresh host holding the
// sample triggers and an empty folder.
void TestMacroEditor::init()
{
    host = std::make_unique<FakeHost>();
    host->triggers = sampleTriggers();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Tears down in dependency order: the spy on the editor's timer, then the editor, which refers to
// the host, then the host, then the folder.
void TestMacroEditor::cleanup()
{
    colourResets.reset();
    editor.reset();
    host.reset();
    m_dir.reset();
}

// The unit type and login flag are set on the host before the editor is made, because the opening
// reads them. The spy is attached before show so the colour reset started by the opening download
// is counted even if it fires early.
void TestMacroEditor::open(const QString &unitType, bool loggedIn, bool withProgram)
{
    host->unitTypeCode = unitType;
    host->loggedIn = loggedIn;
    editor = std::make_unique<frmScriptEdit>(*host);
    // Spy made before show(): a reset that fires during the opening would otherwise be missed and
    // the opening test's check would fail.
    colourResets = std::make_unique<QSignalSpy>(editor->timUDColour(), &QTimer::timeout);
    editor->show();
    // The opening runs once the window is shown and active; qWaitForWindowActive waits for that
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    // The opening sequence ends by starting the status poll.
    QTRY_VERIFY_WITH_TIMEOUT(editor->timUpdate()->isActive(), 10000);
    // Lets any queued events from the opening run before the test inspects the window.
    QApplication::processEvents();
    // Right after opening, the editor holds no whole program; only loadEmptyProgram or CLEAR
    // MEMORY give it one.
    QVERIFY(!editor->ProgramHeld());
    if (withProgram)
        loadEmptyProgram();
}

// Gives the editor an empty program by the same path a user takes, a LOAD FILE of a file written
// from an empty MacroMemory with the host's triggers and unit type. Then it undoes every trace of
// the load on the host, so tests start from zero counts.
void TestMacroEditor::loadEmptyProgram()
{
    // A load sets no unsaved flag; the host's boxes and records are left as
    // the test set them.
    const MacroTriggers triggers = host->triggers;
    const QString path = tempPath(QStringLiteral("empty-program.sms"));
    // Writing the host's own triggers makes the file agree with the boxes, so the load should find
    // nothing to import.
    QVERIFY(writeFile(path, macro::writeMacroFile(MacroMemory(), triggers, path,
                                                  macro::unitTypeFromCode(host->unitTypeCode))
                                .bytes));
    // The recording prompts hand this path back as the open dialog's answer.
    host->recorder.files = {path};
    // Without write permission the button is locked; the load is the same.
    editor->cmdLoadFile_Click();
    QVERIFY(editor->ProgramHeld());
    // An empty MacroMemory loaded back compares equal to a default one, so the load left nothing
    // else behind.
    QCOMPARE(editor->memory(), MacroMemory());
    // The file is removed so tests that list or check the temporary folder see only their own
    // files.
    QVERIFY(QFile::remove(path));
    // Restores the triggers and clears the writes, import flag, dialog log and recorded prompts
    // the load may have left, so beep and message counts in tests start at zero.
    host->triggers = triggers;
    host->triggerWrites.clear();
    host->imported = false;
    host->recorder.fileDialogs.clear();
    host->recorder.clear();
}

// Scans every row's outline shape once; isVisibleTo judges visibility within the editor window
// rather than on screen.
int TestMacroEditor::outlinedRow() const
{
    int found = -1;
    // kRows is the number of list rows; the opening shows 16 address labels, so there are 16 rows.
    for (int i = 0; i < frmScriptEdit::kRows; ++i) {
        if (w<QWidget>(QStringLiteral("shpOutline_%1").arg(i))->isVisibleTo(editor.get())) {
            if (found >= 0)
                return -2; // more than one
            found = i;
        }
    }
    return found;
}

// Focuses the box and selects its text so typing replaces it rather than appending.
void TestMacroEditor::type(const QString &box, const QString &text)
{
    QLineEdit *e = w<QLineEdit>(box);
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    // Typing an empty string sends no keys, so a Delete key clears the selected text instead; this
    // is how the go-to test empties the box.
    if (text.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, text);
}

// ---- Opening and layout --------------------------------------------------------

void TestMacroEditor::opening()
{
    // Opens without a program to see the window exactly as the opening leaves it.
    open(QString(), true, false);
    QCOMPARE(editor->objectName(), QStringLiteral("frmScriptEdit"));
    QCOMPARE(editor->windowTitle(), QStringLiteral("Norvanta Macro Editing"));
    // Only blanks are trimmed from the unit's texts.
    QCOMPARE(w<QLabel>("lblTitle")->text(), QStringLiteral("Studio B"));
    QCOMPARE(w<QLabel>("lblTitle2")->text(), QStringLiteral("Rack 4\t"));

    // The first program line is 0x10, so the edit line and the top line both start there with row
    // 0 outlined.
    QCOMPARE(editor->EditLine(), quint8(0x10));
    QCOMPARE(editor->TopLine(), quint8(0x10));
    QCOMPARE(outlinedRow(), 0);
    // No program was read: the list shows none, not an empty one.
    for (int i = 0; i < 16; ++i) {
        QCOMPARE(w<QLabel>(QStringLiteral("lblMem_%1").arg(i))->text(),
                 FunctionsAndSubs::ByteToHex(quint8(0x10 + i)));
        QCOMPARE(w<QLabel>(QStringLiteral("lblMem1_%1").arg(i))->text(), QStringLiteral("--"));
        QCOMPARE(w<QLabel>(QStringLiteral("lblMem2_%1").arg(i))->text(), QStringLiteral("--"));
        QCOMPARE(row(i), QStringLiteral("Not read"));
    }
    QScrollBar *scroll = w<QScrollBar>("scrListScroll");
    QCOMPARE(scroll->minimum(), 0x10);
    QCOMPARE(scroll->maximum(), 0x7F);
    QCOMPARE(scroll->pageStep(), 16);

    // Second-byte boxes start at hex "00" and time "0.0" in black; the go-to box starts at the
    // first program line and the group-1 mask at "00".
    QCOMPARE(w<QLineEdit>("txtSecondByteHex")->text(), QStringLiteral("00"));
    QCOMPARE(w<QLineEdit>("txtSecondByteTime")->text(), QStringLiteral("0.0"));
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteHex")), kBlack);
    QCOMPARE(w<QLineEdit>("txtGoTo")->text(), QStringLiteral("10"));
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("00"));
    for (const char *box : {"chkTrace", "chkWait", "chkAutoIncrement"})
        QVERIFY(!w<QCheckBox>(box)->isChecked());

    // One status timer runs while the window is idle.
    QVERIFY(editor->timUpdate()->isActive());
    QVERIFY(!editor->timTrace()->isActive());
    // The opening download, offline, says so and still ends as every
    // transfer does: the colour reset one second later (gone off already
    // where a loaded machine took that second over the opening and the
    // checks above).
    QCOMPARE(w<QLabel>("lblTopStatus")->text(), QStringLiteral("Not connected"));
    QVERIFY(editor->timUDColour()->isActive() || colourResets->count() == 1);
    // Both list timers tick every 100 ms and the colour reset comes one second after a transfer.
    QCOMPARE(editor->timUpdate()->interval(), 100);
    QCOMPARE(editor->timTrace()->interval(), 100);
    QCOMPARE(editor->timUDColour()->interval(), 1000);
    // Opening is not an edit, so closing right away asks nothing.
    QVERIFY(!editor->UnsavedChanges());

    // READ LOCKS stays off until a row holding a lock instruction is clicked; CLEAR LOCKS and GO
    // TO work without a program.
    QVERIFY(!w<QPushButton>("cmdReadLocks")->isEnabled());
    QVERIFY(w<QPushButton>("cmdClearLocks")->isEnabled());
    QVERIFY(w<QPushButton>("cmdGoTo")->isEnabled());
    QVERIFY(!w<QPushButton>("cmdGetStatus")->isVisible());
    // Nothing writes, saves or uploads lines of a program that is not there;
    // what gives the editor a whole program is offered.
    for (QAbstractButton *b : editor->findChildren<QAbstractButton *>(
             QRegularExpression(QStringLiteral("^(cmdInsertCommand|cmdOn|cmdOff)_|^(cmdUpload|cmdSaveFile)$"))))
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    for (const char *b : {"cmdDownload", "cmdLoadFile", "cmdBasicSettings", "cmdClearMem"})
        QVERIFY2(w<QPushButton>(QLatin1String(b))->isEnabled(), b);
    // Calling the slots directly bypasses the disabled buttons. Each call is refused with one
    // beep, giving two, and neither memory nor the unsaved flag changes.
    editor->cmdInsertCommand_Click(0x01);
    editor->cmdOn_Click(0);
    QCOMPARE(editor->memory(), MacroMemory());
    QVERIFY(!editor->UnsavedChanges());
    QCOMPARE(host->recorder.beeps, 2);
    // The queued path would be the save dialog's answer; the save is refused before anything is
    // written, and the status line says why.
    host->recorder.files = {tempPath(QStringLiteral("none.sms"))};
    editor->cmdSaveFile_Click();
    QVERIFY(!QFile::exists(tempPath(QStringLiteral("none.sms"))));
    QCOMPARE(w<QLabel>("lblTopStatus")->text(), QStringLiteral("Nothing saved: the editor holds no whole program."));

    // CLEAR MEMORY gives it an empty one, shown as such.
    click(QStringLiteral("cmdClearMem"));
    QVERIFY(editor->ProgramHeld());
    QCOMPARE(w<QLabel>("lblMem1_0")->text(), QStringLiteral("00"));
    QCOMPARE(row(15), QStringLiteral("Stop"));
    // With a program held, the writing buttons come on, spot-checked across the first and last
    // outlet and a palette button.
    for (const char *b : {"cmdUpload", "cmdSaveFile", "cmdOn_0", "cmdOff_13", "cmdInsertCommand_1"})
        QVERIFY2(w<QPushButton>(QLatin1String(b))->isEnabled(), b);
    // Hex box "00": ALARM STATUS takes it, PREF SUPPLY does not.
    QVERIFY(palette(0xC6)->isEnabled());
    QVERIFY(!palette(0xC7)->isEnabled());

    // The palette: 62 buttons, each saying where its operand comes from.
    int buttons = 0;
    // Every palette entry must have a button, and its tooltip names the operand source: "00" for a
    // fixed zero operand, "Second Byte" otherwise.
    for (const macro::PaletteEntry &e : macro::paletteEntries()) {
        QPushButton *b = palette(e.opcode);
        ++buttons;
        QCOMPARE(b->toolTip(), e.source == macro::OperandSource::Zero ? QStringLiteral("00")
                                                                       : QStringLiteral("Second Byte"));
        // The captions of 0xC0 and 0xC1 depend on the unit type, as layoutPerUnitType checks, so
        // they are skipped here.
        if (e.opcode != 0xC0 && e.opcode != 0xC1)
            QCOMPARE(b->text(), QString::fromLatin1(e.caption));
    }
    QCOMPARE(buttons, 62);
    QCOMPARE(editor->findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^cmdInsertCommand_"))).size(), 62);
    QCOMPARE(palette(0x71)->text(), QStringLiteral("GPI12 HIGH"));
    // Fourteen outlets, each with a green ON and a pink OFF button and a label numbering it from 1
    // (n + 1).
    for (int n = 0; n < 14; ++n) {
        QCOMPARE(w<QPushButton>(QStringLiteral("cmdOn_%1").arg(n))->text(), QStringLiteral("ON"));
        QCOMPARE(w<QPushButton>(QStringLiteral("cmdOff_%1").arg(n))->text(), QStringLiteral("OFF"));
        QCOMPARE(w<QPushButton>(QStringLiteral("cmdOn_%1").arg(n))->palette().color(QPalette::Button),
                 QColor(0, 255, 0));
        QCOMPARE(w<QPushButton>(QStringLiteral("cmdOff_%1").arg(n))->palette().color(QPalette::Button),
                 QColor(255, 128, 128));
        QCOMPARE(w<QLabel>(QStringLiteral("Label1_%1").arg(n))->text(), QString::number(n + 1));
    }
    // The bare lookups check that the mask boxes exist: eight bits for outlets 1 to 8 and six for
    // outlets 9 to 14.
    for (int bit : {1, 2, 4, 8, 16, 32, 64, 128})
        w<QCheckBox>(QStringLiteral("chkOutGroup1_%1").arg(bit));
    for (int bit : {1, 2, 4, 8, 16, 32})
        w<QCheckBox>(QStringLiteral("chkOutGroup2_%1").arg(bit));
    // Group 2 has no box for bit 64; its top two bits can only be typed, as outletMaskBoxes does
    // with "C0".
    QVERIFY(!editor->findChild<QCheckBox *>(QStringLiteral("chkOutGroup2_64")));
}

void TestMacroEditor::openingRunsOncePerOpening()
{
    open();
    click(QStringLiteral("cmdInsertCommand_1"));
    QVERIFY(editor->UnsavedChanges());
    // The focus goes to another window and comes back: nothing of the
    // opening runs again.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    editor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    // Minimised and shown again.
    editor->showMinimized();
    QApplication::processEvents();
    editor->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Gives any events queued by the restore a moment to run before the checks.
    QTest::qWait(50);
    QVERIFY(editor->UnsavedChanges());
    QCOMPARE(editor->EditLine(), quint8(0x10));
    QCOMPARE(editor->memory().opcode(0x10), quint8(0x01));

    // A new opening runs it again: the titles follow the boxes.
    host->recorder.answers = {true};
    click(QStringLiteral("cmdExit"));
    QVERIFY(!editor->isVisible());
    QVERIFY(!editor->timUpdate()->isActive());
    // Changes a name on the host while closed; the re-opening must read it again.
    host->name = QStringLiteral("Rack 5");
    editor->show();
    // QTRY is needed because the opening runs after show(), not inside it.
    QTRY_COMPARE(w<QLabel>("lblTitle2")->text(), QStringLiteral("Rack 5"));
    QVERIFY(editor->timUpdate()->isActive());
    QVERIFY(!editor->UnsavedChanges());
    // It starts without a program, as the first did.
    QTRY_VERIFY(!editor->isBusy());
    QVERIFY(!editor->ProgramHeld());
    QCOMPARE(row(0), QStringLiteral("Not read"));
    QVERIFY(!w<QPushButton>("cmdUpload")->isEnabled());
}

// Columns: whether the unit is a changeover type, whether the second inlet and the outlet block
// images show, and the caption expected on the first inlet label.
void TestMacroEditor::layoutPerUnitType_data()
{
    QTest::addColumn<QString>("unitType");
    QTest::addColumn<bool>("changeover");
    QTest::addColumn<bool>("inlets");
    QTest::addColumn<bool>("outletBlocks");
    QTest::addColumn<QString>("mainCaption");
    QTest::newRow("single inlet") << QString() << false << false << false << QString();
    // An unrecognised code lays out like the empty, single-inlet type.
    QTest::newRow("unknown type counts as single inlet") << QStringLiteral("XYZ") << false << false << false
                                                         << QString();
    QTest::newRow("two inlets") << QStringLiteral("630") << false << true << true << QStringLiteral("A");
    // The outlet blocks keep their design state (shown) on a changeover unit.
    QTest::newRow("changeover") << QStringLiteral("JXV") << true << true << true << QStringLiteral("M");
}

// Opened with a program loaded so the decoded row and the size checks run on real list texts.
void TestMacroEditor::layoutPerUnitType()
{
    QFETCH(QString, unitType);
    QFETCH(bool, changeover);
    QFETCH(bool, inlets);
    QFETCH(bool, outletBlocks);
    QFETCH(QString, mainCaption);
    open(unitType);
    // Visibility is judged within the window, so hidden design-time controls count as hidden even
    // though the window is shown.
    auto shown = [&](const QString &name) { return w<QWidget>(name)->isVisibleTo(editor.get()); };

    // These palette buttons show on every unit, while the 0xC0 to 0xC5 and 0xC7 buttons show only
    // on a changeover unit.
    for (int opcode : {0x03, 0x04, 0xC6})
        QVERIFY(palette(opcode)->isVisibleTo(editor.get()));
    for (int opcode : {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC7})
        QCOMPARE(palette(opcode)->isVisibleTo(editor.get()), changeover);
    QCOMPARE(palette(0xC0)->text(), changeover ? QStringLiteral("CHANGE OVER INT") : QStringLiteral("SUPPLY LOSS INT"));
    QCOMPARE(palette(0xC1)->text(), changeover ? QStringLiteral("CHANGE BACK INT") : QStringLiteral("SUPPLY BACK INT"));

    QCOMPARE(shown("imgFuse2Block"), inlets);
    QCOMPARE(shown("imgFuse7Block_0"), outletBlocks);
    QCOMPARE(shown("imgFuse7Block_1"), outletBlocks);
    // The second inlet's fuse, LED, names and the last two fuse labels appear only with inlets.
    for (const char *name : {"imgFuse_15", "pbLED_15", "lblDesi_116", "lblDesi_216", "lblFuseNo_14", "lblFuseNo_15"})
        QCOMPARE(shown(QLatin1String(name)), inlets);
    // The Main inlet's fuse, LED and names stay on every unit.
    for (const char *name : {"imgFuse_14", "pbLED_14", "lblDesi_115", "lblDesi_215", "lblFuseNo_13"})
        QVERIFY(shown(QLatin1String(name)));
    // Only a unit with two inlets labels them; the first inlet's letter differs by type ("A" or
    // "M") while the second is always "B".
    if (inlets) {
        QCOMPARE(w<QLabel>("lblFuseNo_14")->text(), mainCaption);
        QCOMPARE(w<QLabel>("lblFuseNo_15")->text(), QStringLiteral("B"));
    }
    // The decoded texts follow the unit type too.
    editor->memory().setLine(0x10, 0xC0, 0x1A);
    editor->scrListScroll_Change();
    QCOMPARE(row(0), changeover ? QStringLiteral("Set change over interrupt address to 1A")
                                : QStringLiteral("Set supply loss interrupt address to 1A"));

    // Every instruction text fits the list (the two wordings of 0xC0 and 0xC1
    // are all the unit type changes).
    QLabel *command = w<QLabel>("lblCommand_0");
    const int room = command->contentsRect().width();
    const bool wordings = unitType.isEmpty() || changeover;
    for (int op = 0; wordings && op < 256; ++op) {
        // Within an instruction the longest texts are the widest (digits
        // are all of one width); measure those.
        QStringList longest;
        for (int arg = 0; arg < 256; ++arg) {
            const QString text = macro::CmdDecode(quint8(op), quint8(arg), macro::unitTypeFromCode(unitType));
            if (!longest.isEmpty() && text.size() > longest.first().size())
                longest.clear();
            if (longest.isEmpty() || text.size() == longest.first().size())
                longest.append(text);
        }
        // A text wider in pixels than the row label's contents fails with the text itself as the
        // message.
        for (const QString &text : longest)
            if (command->fontMetrics().horizontalAdvance(text) > room)
                QFAIL(qPrintable(text));
    }

    // Every text fully visible: the window is as large as its layout needs and
    // no shown caption is cut.
    QApplication::processEvents();
    const QSize need = editor->minimumSizeHint();
    QVERIFY2(editor->width() >= need.width() && editor->height() >= need.height(),
             qPrintable(QStringLiteral("%1x%2 shown, %3x%4 needed")
                            .arg(editor->width()).arg(editor->height()).arg(need.width()).arg(need.height())));
    // Labels and check boxes must get at least their minimum size hint; buttons need their caption
    // width plus 8 pixels of frame and the font height plus 4.
    for (QWidget *c : editor->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(editor.get()))
            continue;
        if (qobject_cast<QLabel *>(c) || qobject_cast<QCheckBox *>(c)) {
            QVERIFY2(c->width() >= c->minimumSizeHint().width() && c->height() >= c->minimumSizeHint().height(),
                     qPrintable(c->objectName()));
        } else if (auto *b = qobject_cast<QPushButton *>(c)) {
            // A caption with room for the button's frame on both sides.
            QVERIFY2(b->width() >= b->fontMetrics().horizontalAdvance(b->text()) + 8
                         && b->height() >= b->fontMetrics().height() + 4,
                     qPrintable(b->objectName()));
        }
    }
}

// ---- The list ------------------------------------------------------------------

void TestMacroEditor::listScrolls()
{
    // Each step sets the trace box, then the scroll value, and checks the top line, outlined row
    // and edit line.
    open();
    QScrollBar *scroll = w<QScrollBar>("scrListScroll");
    struct Step
    {
        bool trace;
        int value;
        int top;
        int selected;
        int edit;
    };
    // The edit line scrolls the list only as far as needed; the traced line
    // sits in the eighth row once the list can scroll, past the program's end.
    const Step steps[] = {
        {false, 0x1F, 0x10, 15, 0x1F}, {false, 0x30, 0x21, 15, 0x30}, {false, 0x25, 0x21, 4, 0x25},
        {false, 0x12, 0x12, 0, 0x12},  {false, 0x7F, 0x70, 15, 0x7F}, {false, 0x40, 0x40, 0, 0x40},
        {true, 0x25, 0x1E, 7, 0x40},   {true, 0x14, 0x10, 4, 0x40},   {true, 0x18, 0x11, 7, 0x40},
        {true, 0x7F, 0x78, 7, 0x40},
    };
    for (const Step &s : steps) {
        w<QCheckBox>("chkTrace")->setChecked(s.trace);
        scroll->setValue(s.value);
        // The scroll value in hex names the failing step in QVERIFY2 messages.
        const QByteArray where = QByteArray::number(s.value, 16);
        QVERIFY2(editor->TopLine() == s.top, where);
        QVERIFY2(editor->SelectedRow() == s.selected, where);
        QVERIFY2(outlinedRow() == s.selected, where);
        QVERIFY2(editor->EditLine() == s.edit, where);
        QCOMPARE(w<QLabel>("lblMem_0")->text(), FunctionsAndSubs::ByteToHex(quint8(s.top)));
    }
    // Tracing at the end shows lines beyond the program.
    QCOMPARE(w<QLabel>("lblMem_15")->text(), QStringLiteral("87"));
    QCOMPARE(row(15), QStringLiteral("Stop"));
    // While tracing, the trace timer replaces the status poll.
    QVERIFY(editor->timTrace()->isActive());
    QVERIFY(!editor->timUpdate()->isActive());
    // Unticking Trace brings the edit line back, outlined.
    w<QCheckBox>("chkTrace")->setChecked(false);
    // Unticking returns the scroll bar to the edit line, so the outlined row's address reads "40".
    QCOMPARE(scroll->value(), 0x40);
    QCOMPARE(editor->EditLine(), quint8(0x40));
    QCOMPARE(w<QLabel>(QStringLiteral("lblMem_%1").arg(outlinedRow()))->text(), QStringLiteral("40"));
    QVERIFY(!editor->timTrace()->isActive());
    QVERIFY(editor->timUpdate()->isActive());
}

void TestMacroEditor::rowClickAndReadLocks()
{
    open();
    editor->memory().setLine(0x15, 0x56, 0x05);
    editor->memory().setLine(0x16, 0x51, 0x05);
    editor->memory().setLine(0x17, 0xE9, 0x21);
    editor->scrListScroll_Change();
    QCOMPARE(row(5), QStringLiteral("Main (A) lock off 1 - 8 ( 1 - 3 )"));

    // Outlet 12 ticked beforehand; READ LOCKS of a group-1 mask leaves it.
    w<QCheckBox>("chkOutGroup2_8")->click();
    w<QCheckBox>("chkOutGroup1_128")->click();
    QTest::mouseClick(w<QLabel>("lblCommand_5"), Qt::LeftButton);
    QCOMPARE(editor->EditLine(), quint8(0x15));
    QCOMPARE(outlinedRow(), 5);
    QCOMPARE(editor->SelectedOpcode(), quint8(0x56));
    QCOMPARE(editor->SelectedOperand(), quint8(0x05));
    QVERIFY(w<QPushButton>("cmdReadLocks")->isEnabled());
    click(QStringLiteral("cmdReadLocks"));
    for (int bit : {1, 2, 4, 8, 16, 32, 64, 128})
        QCOMPARE(w<QCheckBox>(QStringLiteral("chkOutGroup1_%1").arg(bit))->isChecked(), bit == 1 || bit == 4);
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("05"));
    QVERIFY(w<QCheckBox>("chkOutGroup2_8")->isChecked());
    QCOMPARE(w<QLineEdit>("txtGroup2")->text(), QStringLiteral("08"));

    // A group-2 mask ticks outlets 9 and 14 and leaves group 1.
    QTest::mouseClick(w<QLabel>("lblCommand_7"), Qt::LeftButton);
    click(QStringLiteral("cmdReadLocks"));
    QCOMPARE(w<QLineEdit>("txtGroup2")->text(), QStringLiteral("21"));
    QVERIFY(!w<QCheckBox>("chkOutGroup2_8")->isChecked());
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("05"));

    // Row 6 holds a non-lock instruction, so READ LOCKS is switched off again.
    QTest::mouseClick(w<QLabel>("lblCommand_6"), Qt::LeftButton);
    QVERIFY(!w<QPushButton>("cmdReadLocks")->isEnabled());
}

void TestMacroEditor::rowClicksWhileTracing()
{
    open();
    editor->memory().setLine(0x32, 0x51, 0x05);
    editor->memory().setLine(0x39, 0x56, 0x05);
    // Tracing with the scroll at 0x40 puts the top at 0x40 - 7 = 0x39.
    w<QCheckBox>("chkTrace")->setChecked(true);
    w<QScrollBar>("scrListScroll")->setValue(0x40);
    QCOMPARE(editor->TopLine(), quint8(0x39));

    // Row 0 shows line 0x39; the click reads that line although the redraw
    // then puts line 0x39 in the eighth row.
    QTest::mouseClick(w<QLabel>("lblCommand_0"), Qt::LeftButton);
    QCOMPARE(w<QScrollBar>("scrListScroll")->value(), 0x39);
    QCOMPARE(editor->TopLine(), quint8(0x32));
    QCOMPARE(outlinedRow(), 7);
    QCOMPARE(editor->SelectedOpcode(), quint8(0x56));
    QCOMPARE(editor->SelectedOperand(), quint8(0x05));
    QVERIFY(w<QPushButton>("cmdReadLocks")->isEnabled());
    QCOMPARE(editor->EditLine(), quint8(0x10));

    // Rows past the program's last line take no clicks.
    w<QScrollBar>("scrListScroll")->setValue(0x7F);
    QCOMPARE(w<QLabel>("lblMem_9")->text(), QStringLiteral("81"));
    QTest::mouseClick(w<QLabel>("lblCommand_9"), Qt::LeftButton);
    QCOMPARE(w<QScrollBar>("scrListScroll")->value(), 0x7F);
    QCOMPARE(editor->SelectedOpcode(), quint8(0x56));
    QTest::mouseClick(w<QLabel>("lblCommand_8"), Qt::LeftButton);
    QCOMPARE(w<QScrollBar>("scrListScroll")->value(), 0x7F);

    // A palette button leaves trace mode and writes the line it then outlines.
    click(QStringLiteral("cmdInsertCommand_1"));
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    QCOMPARE(editor->memory().opcode(0x10), quint8(0x01));
    QCOMPARE(w<QLabel>(QStringLiteral("lblMem_%1").arg(outlinedRow()))->text(), QStringLiteral("10"));
    QCOMPARE(row(outlinedRow()), QStringLiteral("Goto address 00"));
}

// ---- Instruction entry ----------------------------------------------------------

void TestMacroEditor::paletteOperands_data()
{
    // Columns: the opcode clicked, text typed into the hex box, mask bits ticked in each group,
    // the operand expected in memory and the decoded row text.
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<int>("group1");
    QTest::addColumn<int>("group2");
    QTest::addColumn<int>("operand");
    QTest::addColumn<QString>("text");
    auto add = [](const char *name, int op, const char *hex, int g1, int g2, int arg, const char *text) {
        QTest::newRow(name) << op << QString::fromLatin1(hex) << g1 << g2 << arg << QString::fromLatin1(text);
    };
    add("STOP ignores the hex box", 0x00, "55", 0, 0, 0x00, "Stop");
    add("GOTO takes the hex box", 0x01, "1a", 0, 0, 0x1A, "Goto address 1A");
    // A single digit is not a whole byte, so the box is confirmed as "00".
    add("a lone digit is no byte", 0x01, "4", 0, 0, 0x00, "Goto address 00");
    add("WAIT", 0x02, "8C", 0, 0, 0x8C, "Wait for 120.0 seconds");
    add("GPI2 HIGH always 00", 0x71, "33", 0, 0, 0x00, "Set GPI2 as high output");
    add("GPI3 LOW INT", 0x82, "2B", 0, 0, 0x2B, "Set GPI3 as input, low interrupt address 2B");
    add("GPI4 INHIBIT", 0x94, "FF", 0, 0, 0xFF, "Inhibit GPI4 interrupt for 6300.0 seconds");
    add("ALL ON", 0x52, "05", 0, 0, 0x05, "All outlets on after fixed delay of 0.5 seconds");
    add("COUNT1 LOAD", 0xA0, "FF", 0, 0, 0xFF, "Load counter 1 with  255");
    add("ON/OFF OFF INT", 0xD3, "2A", 0, 0, 0x2A, "Set on/off switch off interrupt address 2A");
    add("CHANGE OVER INT", 0xC0, "1A", 0, 0, 0x1A, "Set change over interrupt address to 1A");
    add("CH. BACK DELAY", 0xC5, "03", 0, 0, 0x03, "Change back delay  3 x10 seconds");
    add("ALARM STATUS", 0xC6, "03", 0, 0, 0x03, "Alarm status Flash and Beep");
    add("PREF SUPPLY", 0xC7, "05", 0, 0, 0x05, "Preferred Supply: B non sync");
    // Mask instructions take their operand from the group boxes and ignore the hex box: group 1
    // 0x05 for a 1-8 opcode, group 2 0x21 for a 9-14 one.
    add("MAIN (A) LOCK OFF 1-8", 0x56, "77", 0x05, 0x3F, 0x05, "Main (A) lock off 1 - 8 ( 1 - 3 )");
    add("MAIN (A) LOCK OFF 9-14", 0x55, "77", 0xFF, 0x21, 0x21, "Main (A) lock off 9 - 14 ( 9 - 14 )");
    add("BACK (B) LATCH ON 1-8", 0x5C, "00", 0x80, 0, 0x80, "Backup (B) latch on 1 - 8 ( 8 )");
    // 0x81 is bits 1 and 128, outlets 1 and 8 as the decoded text shows.
    add("MAIN (A)  MACROS", 0xE7, "00", 0x81, 0, 0x81, "Main (A) macro inhibit ( 1 - 8 )");
    add("BACK (B) OUTLETS 9-14", 0xE9, "00", 0, 0x3F, 0x3F,
        "Back (B) control inhibit 9 - 14 ( 9 - 10 - 11 - 12 - 13 - 14 )");
    // No bits ticked gives operand 0x00 and an empty outlet list.
    add("empty mask", 0xEA, "12", 0, 0, 0x00, "Back (B) control inhibit 1 - 8 ( )");
}

void TestMacroEditor::paletteOperands()
{
    QFETCH(int, opcode);
    QFETCH(QString, hex);
    QFETCH(int, group1);
    QFETCH(int, group2);
    QFETCH(int, operand);
    QFETCH(QString, text);
    // The changeover type makes every palette button visible and gives 0xC0 its change-over
    // wording.
    open(QStringLiteral("JXV"));
    // A status text set beforehand shows that a write clears the status line.
    w<QLabel>("lblTopStatus")->setText(QStringLiteral("Download completed."));
    // Mouse clicks toggle only the wanted bits of each group from their cleared start.
    for (int bit = 1; bit <= 128; bit <<= 1)
        if (group1 & bit)
            QTest::mouseClick(w<QCheckBox>(QStringLiteral("chkOutGroup1_%1").arg(bit)), Qt::LeftButton);
    for (int bit = 1; bit <= 32; bit <<= 1)
        if (group2 & bit)
            QTest::mouseClick(w<QCheckBox>(QStringLiteral("chkOutGroup2_%1").arg(bit)), Qt::LeftButton);
    // Typed and not confirmed: the button confirms the box first.
    type(QStringLiteral("txtSecondByteHex"), hex);
    // The slot is called directly with the hex box still unconfirmed; a button confirms the box
    // before it reads it.
    editor->cmdInsertCommand_Click(opcode);
    QCOMPARE(editor->memory().opcode(0x10), quint8(opcode));
    QCOMPARE(editor->memory().operand(0x10), quint8(operand));
    QCOMPARE(row(0), text);
    QCOMPARE(w<QLabel>("lblMem1_0")->text(), FunctionsAndSubs::ByteToHex(quint8(opcode)));
    QCOMPARE(w<QLabel>("lblMem2_0")->text(), FunctionsAndSubs::ByteToHex(quint8(operand)));
    QVERIFY(w<QLabel>("lblTopStatus")->text().isEmpty());
    QVERIFY(editor->UnsavedChanges());
    // Nothing but the edit line changed.
    MacroMemory expected;
    expected.setLine(0x10, quint8(opcode), quint8(operand));
    QCOMPARE(editor->memory(), expected);

    // Clicked as a user clicks it, on the next line.
    w<QScrollBar>("scrListScroll")->setValue(0x11);
    type(QStringLiteral("txtSecondByteHex"), hex);
    QTest::mouseClick(palette(opcode), Qt::LeftButton);
    QCOMPARE(editor->memory().opcode(0x11), quint8(opcode));
    QCOMPARE(editor->memory().operand(0x11), quint8(operand));
}

void TestMacroEditor::timeOperand_data()
{
    // Columns: text typed into the time box, hex byte the OK button must produce, and the time
    // text the box is rewritten to from that byte.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("shown");
    QTest::newRow("65 s codes 70 s") << QStringLiteral("65") << QStringLiteral("87") << QStringLiteral("70.0");
    QTest::newRow("6.35 s codes 6 s") << QStringLiteral("6.35") << QStringLiteral("46") << QStringLiteral("6.0");
    QTest::newRow("tenths") << QStringLiteral("0.5") << QStringLiteral("05") << QStringLiteral("0.5");
    QTest::newRow("0.05 rounds up") << QStringLiteral("0.05") << QStringLiteral("01") << QStringLiteral("0.1");
    QTest::newRow("longest") << QStringLiteral("9999") << QStringLiteral("FF") << QStringLiteral("6300.0");
    // A negative or non-numeric entry codes no delay: hex "00", shown as "0.0".
    QTest::newRow("negative is no delay") << QStringLiteral("-5") << QStringLiteral("00") << QStringLiteral("0.0");
    QTest::newRow("no number") << QStringLiteral("soon") << QStringLiteral("00") << QStringLiteral("0.0");
    // Reading stops at the comma, so "1,5" is taken as 1 second.
    QTest::newRow("comma ends the number") << QStringLiteral("1,5") << QStringLiteral("0A") << QStringLiteral("1.0");
}

void TestMacroEditor::timeOperand()
{
    QFETCH(QString, typed);
    QFETCH(QString, hex);
    QFETCH(QString, shown);
    open();
    // Typing into the time box marks both boxes red, since either may now disagree with the
    // confirmed byte.
    type(QStringLiteral("txtSecondByteTime"), typed);
    // Editing turns both boxes red until a confirmation.
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteHex")), kRed);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteTime")), kRed);
    // Leaving the time box confirms nothing.
    leave();
    QCOMPARE(w<QLineEdit>("txtSecondByteTime")->text(), typed);
    click(QStringLiteral("cmdSecondByteTimeOK"));
    QCOMPARE(w<QLineEdit>("txtSecondByteHex")->text(), hex);
    QCOMPARE(w<QLineEdit>("txtSecondByteTime")->text(), shown);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteHex")), kBlack);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteTime")), kBlack);
    // WAIT writes the delay actually coded.
    click(QStringLiteral("cmdInsertCommand_2"));
    QCOMPARE(editor->memory().operand(0x10), quint8(FunctionsAndSubs::HexPairToByte(hex)));
    QCOMPARE(row(0), QStringLiteral("Wait for %1 seconds").arg(shown));
}

// The default locale is set to German, which writes a decimal comma, to show that the time box
// still reads a point.
void TestMacroEditor::timeIgnoresLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open();
    type(QStringLiteral("txtSecondByteTime"), QStringLiteral("12.5"));
    click(QStringLiteral("cmdSecondByteTimeOK"));
    const QString hex = w<QLineEdit>("txtSecondByteHex")->text();
    const QString shown = w<QLineEdit>("txtSecondByteTime")->text();
    // The locale is restored before any QCOMPARE, since a failed comparison returns at once and
    // would leave German in place for later tests.
    QLocale::setDefault(before);
    QCOMPARE(hex, QStringLiteral("4D"));
    // "12.5" is coded as "4D", which reads back as "13.0".
    QCOMPARE(shown, QStringLiteral("13.0"));
}

void TestMacroEditor::hexBox_data()
{
    // Columns: typed text, hex and time the box settles on, and whether ALARM STATUS (0xC6) and
    // PREF SUPPLY (0xC7) accept that byte.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("alarm");
    QTest::addColumn<bool>("pref");
    // Invalid entries fall back to "00", which ALARM STATUS accepts and PREF SUPPLY refuses.
    QTest::newRow("one digit") << QStringLiteral("4") << QStringLiteral("00") << QStringLiteral("0.0") << true << false;
    QTest::newRow("lower case") << QStringLiteral("c5") << QStringLiteral("C5") << QStringLiteral("500.0") << false
                                << false;
    // From the rows: 03 is the one byte both accept, 04 and 05 only PREF SUPPLY, and 06 neither.
    QTest::newRow("04") << QStringLiteral("04") << QStringLiteral("04") << QStringLiteral("0.4") << false << true;
    QTest::newRow("03") << QStringLiteral("03") << QStringLiteral("03") << QStringLiteral("0.3") << true << true;
    QTest::newRow("05") << QStringLiteral("05") << QStringLiteral("05") << QStringLiteral("0.5") << false << true;
    QTest::newRow("06") << QStringLiteral("06") << QStringLiteral("06") << QStringLiteral("0.6") << false << false;
    QTest::newRow("not hex") << QStringLiteral("xy") << QStringLiteral("00") << QStringLiteral("0.0") << true << false;
    // A leading blank makes the text invalid, so it falls back to "00".
    QTest::newRow("blank in front") << QStringLiteral(" 41") << QStringLiteral("00") << QStringLiteral("0.0") << true
                                    << false;
}

void TestMacroEditor::hexBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, hex);
    QFETCH(QString, time);
    QFETCH(bool, alarm);
    QFETCH(bool, pref);
    // The changeover type shows both range-checked buttons.
    open(QStringLiteral("JXV"));
    type(QStringLiteral("txtSecondByteHex"), typed);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteHex")), kRed);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteTime")), kRed);
    // Leaving the hex box confirms it, as its OK does.
    leave();
    QCOMPARE(w<QLineEdit>("txtSecondByteHex")->text(), hex);
    QCOMPARE(w<QLineEdit>("txtSecondByteTime")->text(), time);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteHex")), kBlack);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteTime")), kBlack);
    QCOMPARE(palette(0xC6)->isEnabled(), alarm);
    QCOMPARE(palette(0xC7)->isEnabled(), pref);

    // Same entry confirmed by the OK button gives the same hex and a black time box.
    type(QStringLiteral("txtSecondByteHex"), typed);
    click(QStringLiteral("cmdSecondByteHexOK"));
    QCOMPARE(w<QLineEdit>("txtSecondByteHex")->text(), hex);
    QCOMPARE(textColour(w<QLineEdit>("txtSecondByteTime")), kBlack);
}

void TestMacroEditor::rangeChecksHold()
{
    open(QStringLiteral("JXV"));
    QVERIFY(palette(0xC6)->isEnabled());
    // A time confirmed after "00" makes a byte no alarm mode is.
    type(QStringLiteral("txtSecondByteTime"), QStringLiteral("5"));
    click(QStringLiteral("cmdSecondByteTimeOK"));
    QCOMPARE(w<QLineEdit>("txtSecondByteHex")->text(), QStringLiteral("32"));
    QVERIFY(!palette(0xC6)->isEnabled());
    QVERIFY(!palette(0xC7)->isEnabled());
    // The direct calls bypass the disabled buttons; each is refused with a beep, nothing is
    // written and no unsaved flag is set.
    editor->cmdInsertCommand_Click(0xC6);
    editor->cmdInsertCommand_Click(0xC7);
    QCOMPARE(editor->memory(), MacroMemory());
    QVERIFY(!editor->UnsavedChanges());
    QCOMPARE(host->recorder.beeps, 2);

    // Typed into the hex box and clicked at once, while the button still
    // shows the last confirmed byte.
    type(QStringLiteral("txtSecondByteHex"), QStringLiteral("01"));
    click(QStringLiteral("cmdSecondByteHexOK"));
    QVERIFY(palette(0xC6)->isEnabled());
    // "07" is typed but not confirmed, so the button is still enabled. The click confirms the box
    // first, finds 07 out of range, writes nothing and disables the button.
    type(QStringLiteral("txtSecondByteHex"), QStringLiteral("07"));
    QTest::mouseClick(palette(0xC6), Qt::LeftButton);
    editor->cmdInsertCommand_Click(0xC6);
    QCOMPARE(editor->memory(), MacroMemory());
    QVERIFY(!palette(0xC6)->isEnabled());

    // The same button with a byte it takes.
    type(QStringLiteral("txtSecondByteHex"), QStringLiteral("02"));
    click(QStringLiteral("cmdSecondByteHexOK"));
    click(QStringLiteral("cmdInsertCommand_198"));
    QCOMPARE(editor->memory().opcode(0x10), quint8(0xC6));
    QCOMPARE(editor->memory().operand(0x10), quint8(0x02));
}

void TestMacroEditor::lastLineAndAutoIncrement()
{
    open();
    QScrollBar *scroll = w<QScrollBar>("scrListScroll");
    // 0x7F is the last program line.
    scroll->setValue(0x7F);
    w<QCheckBox>("chkTrace")->setChecked(true);
    w<QLabel>("lblTopStatus")->setText(QStringLiteral("x"));
    // The palette stops the trace but never writes the last line.
    click(QStringLiteral("cmdInsertCommand_2"));
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    QCOMPARE(editor->memory(), MacroMemory());
    QVERIFY(!editor->UnsavedChanges());
    QCOMPARE(w<QLabel>("lblTopStatus")->text(), QStringLiteral("x"));
    // An outlet button does.
    type(QStringLiteral("txtSecondByteHex"), QStringLiteral("0A"));
    click(QStringLiteral("cmdOn_2"));
    QCOMPARE(editor->memory().opcode(0x7F), quint8(0x42));
    QCOMPARE(editor->memory().operand(0x7F), quint8(0x0A));

    // Auto increment runs up to 0x7E and stays there.
    w<QCheckBox>("chkAutoIncrement")->setChecked(true);
    scroll->setValue(0x7D);
    click(QStringLiteral("cmdInsertCommand_3"));
    QCOMPARE(editor->EditLine(), quint8(0x7E));
    click(QStringLiteral("cmdInsertCommand_4"));
    QCOMPARE(editor->EditLine(), quint8(0x7E));
    click(QStringLiteral("cmdInsertCommand_0"));
    QCOMPARE(editor->memory().opcode(0x7D), quint8(0x03));
    QCOMPARE(editor->memory().opcode(0x7E), quint8(0x00));
    QCOMPARE(editor->memory().opcode(0x7F), quint8(0x42));
    QCOMPARE(editor->EditLine(), quint8(0x7E));
    // The outlet buttons step on as well.
    scroll->setValue(0x20);
    click(QStringLiteral("cmdOff_0"));
    click(QStringLiteral("cmdOff_1"));
    QCOMPARE(editor->memory().opcode(0x20), quint8(0x30));
    QCOMPARE(editor->memory().opcode(0x21), quint8(0x31));
    QCOMPARE(editor->EditLine(), quint8(0x22));
}

void TestMacroEditor::outletButtons_data()
{
    // Columns: ON or OFF, the Wait box, the zero-based outlet index, the opcode expected and the
    // decoded row text, which counts outlets from 1.
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("alwaysWait");
    QTest::addColumn<int>("outlet");
    QTest::addColumn<int>("opcode");
    QTest::addColumn<QString>("text");
    QTest::newRow("ON, skip if on") << true << false << 13 << 0x4D
                                    << QStringLiteral("Turn on outlet  14 after 1.0 seconds, skip if already on");
    QTest::newRow("ON, always wait") << true << true << 3 << 0x23
                                     << QStringLiteral("Turn on outlet  4 after fixed delay of 1.0 seconds");
    QTest::newRow("OFF, skip if off") << false << false << 0 << 0x30
                                      << QStringLiteral("Turn off outlet  1 after 1.0 seconds, skip if already off");
    QTest::newRow("OFF, always wait") << false << true << 9 << 0x19
                                      << QStringLiteral("Turn off outlet  10 after fixed delay of 1.0 seconds");
}

void TestMacroEditor::outletButtons()
{
    QFETCH(bool, on);
    QFETCH(bool, alwaysWait);
    QFETCH(int, outlet);
    QFETCH(int, opcode);
    QFETCH(QString, text);
    open();
    // Wait ticked selects the fixed-delay form; unticked, the skip-if-already-set form.
    w<QCheckBox>("chkWait")->setChecked(alwaysWait);
    w<QScrollBar>("scrListScroll")->setValue(0x20);
    // The delay typed as a time, taken through the hex box.
    type(QStringLiteral("txtSecondByteTime"), QStringLiteral("1"));
    click(QStringLiteral("cmdSecondByteTimeOK"));
    click(QStringLiteral("%1_%2").arg(on ? QStringLiteral("cmdOn") : QStringLiteral("cmdOff")).arg(outlet));
    QCOMPARE(editor->memory().opcode(0x20), quint8(opcode));
    QCOMPARE(editor->memory().operand(0x20), quint8(0x0A));
    QCOMPARE(row(editor->SelectedRow()), text);
    // A change to the program like any other.
    QVERIFY(editor->UnsavedChanges());

    // They leave a running trace as it is and write the edit line.
    w<QCheckBox>("chkTrace")->setChecked(true);
    w<QScrollBar>("scrListScroll")->setValue(0x50);
    click(QStringLiteral("cmdOn_0"));
    QVERIFY(w<QCheckBox>("chkTrace")->isChecked());
    QCOMPARE(editor->memory().opcode(0x20), quint8(alwaysWait ? 0x20 : 0x40));
    QCOMPARE(editor->memory().opcode(0x50), quint8(0));
}

void TestMacroEditor::standardSettingsAndClearMemory()
{
    open();
    // Filling every byte with 0xAA shows which bytes STANDARD SETTINGS rewrites.
    for (int i = 0; i < MacroMemory::kSize; ++i)
        editor->memory().setByte(i, 0xAA);
    click(QStringLiteral("cmdBasicSettings"));
    const QStringList first = {QStringLiteral("Alarm status Flash and Beep"),
                               QStringLiteral("GPI Disable"),
                               QStringLiteral("Set on/off switch on interrupt address 1A"),
                               QStringLiteral("Set on/off switch off interrupt address 2A"),
                               QStringLiteral("GPI Enable"),
                               QStringLiteral("Stop"),
                               QStringLiteral("Stop"),
                               QStringLiteral("Stop"),
                               QStringLiteral("Stop"),
                               QStringLiteral("Stop")};
    for (int i = 0; i < first.size(); ++i)
        QCOMPARE(row(i), first[i]);
    QCOMPARE(row(10), QStringLiteral("Turn on outlet  1 after 0.5 seconds, skip if already on"));
    const MacroMemory standard = MacroMemory::standardProgram();
    // The first 256 bytes match the standard program; any byte from index 256 up keeps 0xAA.
    for (int i = 0; i < MacroMemory::kSize; ++i)
        QCOMPARE(editor->memory().byte(i), i < 256 ? standard.byte(i) : quint8(0xAA));
    QVERIFY(editor->UnsavedChanges());

    // CLEAR MEMORY from a traced, scrolled list, in a window just opened.
    open();
    for (int i = 0; i < MacroMemory::kSize; ++i)
        editor->memory().setByte(i, 0xAA);
    w<QScrollBar>("scrListScroll")->setValue(0x2A);
    w<QCheckBox>("chkTrace")->setChecked(true);
    w<QScrollBar>("scrListScroll")->setValue(0x50);
    // Direct writes to memory set no unsaved flag, so only the clear can set it.
    QVERIFY(!editor->UnsavedChanges());
    // The clear unticks Trace, returns the list to 0x10 with row 0 outlined and zeroes the first
    // 256 bytes.
    click(QStringLiteral("cmdClearMem"));
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    QCOMPARE(w<QScrollBar>("scrListScroll")->value(), 0x10);
    QCOMPARE(outlinedRow(), 0);
    for (int i = 0; i < MacroMemory::kSize; ++i)
        QCOMPARE(editor->memory().byte(i), i < 256 ? quint8(0) : quint8(0xAA));
    QCOMPARE(row(0), QStringLiteral("Stop"));
    QVERIFY(editor->UnsavedChanges());
}

void TestMacroEditor::outletMaskBoxes()
{
    open();
    // Bits 1 and 4 make group 1 "05", and bits 1 and 32 make group 2 "21".
    for (int bit : {1, 4})
        QTest::mouseClick(w<QCheckBox>(QStringLiteral("chkOutGroup1_%1").arg(bit)), Qt::LeftButton);
    for (int bit : {1, 32})
        QTest::mouseClick(w<QCheckBox>(QStringLiteral("chkOutGroup2_%1").arg(bit)), Qt::LeftButton);
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("05"));
    QCOMPARE(w<QLineEdit>("txtGroup2")->text(), QStringLiteral("21"));
    // Unticking bit 1 leaves 4, shown as "04".
    QTest::mouseClick(w<QCheckBox>("chkOutGroup1_1"), Qt::LeftButton);
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("04"));
    // Ticking by code updates the box too, so all eight bits give "FF".
    for (int bit = 1; bit <= 128; bit <<= 1)
        w<QCheckBox>(QStringLiteral("chkOutGroup1_%1").arg(bit))->setChecked(true);
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("FF"));

    // CLEAR LOCKS unticks every mask box and resets both texts to "00".
    click(QStringLiteral("cmdClearLocks"));
    for (QCheckBox *box : editor->findChildren<QCheckBox *>(QRegularExpression(QStringLiteral("^chkOutGroup"))))
        QVERIFY(!box->isChecked());
    QCOMPARE(w<QLineEdit>("txtGroup1")->text(), QStringLiteral("00"));
    QCOMPARE(w<QLineEdit>("txtGroup2")->text(), QStringLiteral("00"));

    // A mask typed by hand is cleared too.
    w<QLineEdit>("txtGroup2")->setText(QStringLiteral("C0"));
    click(QStringLiteral("cmdClearLocks"));
    QCOMPARE(w<QLineEdit>("txtGroup2")->text(), QStringLiteral("00"));
    // A mask for outlets 15 and 16 can be typed and written.
    w<QLineEdit>("txtGroup2")->setText(QStringLiteral("c0"));
    click(QStringLiteral("cmdInsertCommand_229"));
    QCOMPARE(row(0), QStringLiteral("Main (A) control inhibit 9 - 14 ( 15 - 16 )"));
}

// ---- Closing and locking -----------------------------------------------------------

void TestMacroEditor::closing_data()
{
    // Columns: how the program is changed first, how the close is asked, the answer to the
    // question, whether the question appears and whether the window closes.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::newRow("EXIT, nothing changed") << "none" << "exit" << false << false << true;
    QTest::newRow("EXIT after a palette edit, No") << "palette" << "exit" << false << true << false;
    QTest::newRow("EXIT after a palette edit, Yes") << "palette" << "exit" << true << true << true;
    QTest::newRow("close box after a palette edit, No") << "palette" << "closebox" << false << true << false;
    QTest::newRow("close box after a palette edit, Yes") << "palette" << "closebox" << true << true << true;
    QTest::newRow("Esc after CLEAR MEMORY, No") << "clear" << "escape" << false << true << false;
    QTest::newRow("EXIT after an outlet button, No") << "outlet" << "exit" << false << true << false;
    QTest::newRow("EXIT after STANDARD SETTINGS, No") << "standard" << "exit" << false << true << false;
    // With nothing changed, neither EXIT nor the close box asks.
    QTest::newRow("close box, nothing changed") << "none" << "closebox" << false << false << true;
    // Loading a file is not a user change, so EXIT after it asks nothing.
    QTest::newRow("EXIT after loading a file") << "load" << "exit" << false << false << true;
}

void TestMacroEditor::closing()
{
    QFETCH(QString, change);
    QFETCH(QString, how);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    open();
    w<QScrollBar>("scrListScroll")->setValue(0x30);
    if (change == QLatin1String("palette"))
        click(QStringLiteral("cmdInsertCommand_3"));
    else if (change == QLatin1String("outlet"))
        click(QStringLiteral("cmdOn_0"));
    else if (change == QLatin1String("standard"))
        click(QStringLiteral("cmdBasicSettings"));
    else if (change == QLatin1String("clear"))
        click(QStringLiteral("cmdClearMem"));
    else if (change == QLatin1String("load")) {
        const QString path = tempPath(QStringLiteral("p.sms"));
        // Writing the standard program shows the load took effect: its first program line is
        // opcode 0xC6.
        QVERIFY(writeFile(path, macro::writeMacroFile(MacroMemory::standardProgram(), host->triggers,
                                                      path, macro::UnitType::SingleInlet)
                                    .bytes));
        host->recorder.files = {path};
        click(QStringLiteral("cmdLoadFile"));
        QCOMPARE(editor->memory().opcode(0x10), quint8(0xC6));
    }
    // The memory and a running trace are kept so a refused close can be shown to change neither.
    const MacroMemory before = editor->memory();
    w<QCheckBox>("chkTrace")->setChecked(true);
    host->recorder.answers = {answer};
    host->recorder.clear();

    if (how == QLatin1String("exit"))
        click(QStringLiteral("cmdExit"));
    else if (how == QLatin1String("closebox"))
        editor->close();
    else
        QTest::keyClick(editor.get(), Qt::Key_Escape);

    // Exactly one question, with the fixed text and title.
    if (asked) {
        QCOMPARE(host->recorder.shown.size(), 1);
        QCOMPARE(host->recorder.shown[0].text,
                 QStringLiteral("Have you Uploaded or saved any changes you have made, otherwise they will be lost?"));
        QCOMPARE(host->recorder.shown[0].title, QStringLiteral("Any changes?"));
    } else {
        QVERIFY(host->recorder.shown.isEmpty());
    }
    QCOMPARE(!editor->isVisible(), closed);
    // A close empties the first 256 bytes and stops all three timers.
    if (closed) {
        // The program image is emptied and every timer stopped.
        for (int i = 0; i < 256; ++i)
            QCOMPARE(editor->memory().byte(i), quint8(0));
        QVERIFY(!editor->timUpdate()->isActive());
        QVERIFY(!editor->timTrace()->isActive());
        QVERIFY(!editor->timUDColour()->isActive());
    } else {
        QCOMPARE(editor->memory(), before);
        QVERIFY(w<QCheckBox>("chkTrace")->isChecked());
        QVERIFY(editor->timTrace()->isActive());
    }
}

void TestMacroEditor::closingRefusedWhileBusy()
{
    open();
    // A direct write sets no unsaved flag, so the final close asks nothing.
    editor->memory().setLine(0x20, 0x01, 0x02);
    {
        // The scope marks the editor busy for this block only and clears it on leaving the block.
        frmScriptEdit::BusyScope busy(*editor);
        // Both the close box and EXIT are refused while busy, with one beep each, two in all;
        // memory and the status timer are kept.
        editor->close();
        QVERIFY(editor->isVisible());
        click(QStringLiteral("cmdExit"));
        QVERIFY(editor->isVisible());
        QCOMPARE(host->recorder.beeps, 2);
        QCOMPARE(editor->memory().opcode(0x20), quint8(0x01));
        QVERIFY(editor->timUpdate()->isActive());
    }
    // Once the scope ends, the same close succeeds.
    editor->close();
    QVERIFY(!editor->isVisible());
}

void TestMacroEditor::goToBox_data()
{
    // Columns: text typed into the go-to box, its text after focus leaves, whether the
    // invalid-address message appears, and whether the box keeps focus.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("keepsFocus");
    QTest::newRow("lower case in range") << QStringLiteral("1a") << QStringLiteral("1A") << false << false;
    // 0x7E is the last line accepted, so "7f" is refused.
    QTest::newRow("last line a go-to can name") << QStringLiteral("7E") << QStringLiteral("7E") << false << false;
    // Well-formed hex outside 10..7E keeps focus so it can be corrected.
    QTest::newRow("7f") << QStringLiteral("7f") << QString() << true << true;
    QTest::newRow("below the program") << QStringLiteral("0F") << QString() << true << true;
    QTest::newRow("above") << QStringLiteral("A0") << QString() << true << true;
    // Empty, non-hex or one-digit entries are refused too, but focus is allowed to move on.
    QTest::newRow("empty") << QString() << QString() << true << false;
    QTest::newRow("not hex") << QStringLiteral("zz") << QString() << true << false;
    QTest::newRow("one digit") << QStringLiteral("5") << QString() << true << false;
}

void TestMacroEditor::goToBox()
{
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(bool, message);
    QFETCH(bool, keepsFocus);
    open();
    QLineEdit *box = w<QLineEdit>("txtGoTo");
    // Typing marks the box red until it is confirmed.
    type(QStringLiteral("txtGoTo"), typed);
    QCOMPARE(textColour(box), kRed);
    leave();
    QCOMPARE(box->text(), after);
    // A refused entry leaves the box empty and still red; an accepted one is upper-cased and
    // turned black.
    QCOMPARE(textColour(box), message ? kRed : kBlack);
    if (message) {
        QCOMPARE(host->recorder.shown.size(), 1);
        QCOMPARE(host->recorder.shown[0].text,
                 QStringLiteral("Hex address for GoTo is not valid. Must be between hex 10 and 7E"));
        QCOMPARE(host->recorder.shown[0].title, QStringLiteral("Invalid Address."));
        // The message comes with one beep.
        QCOMPARE(host->recorder.beeps, 1);
    } else {
        QVERIFY(host->recorder.shown.isEmpty());
        QCOMPARE(host->recorder.beeps, 0);
    }
    QCOMPARE(box->hasFocus(), keepsFocus);
    // The box is now empty, so each focus-out asks again and a second message is counted.
    if (message) {
        // Left empty, it asks again each time.
        box->setFocus(Qt::TabFocusReason);
        leave();
        QCOMPARE(host->recorder.shown.size(), 2);
    }
}

void TestMacroEditor::lockAndUnlock_data()
{
    // Columns: whether the host grants write permission, and whether a program is loaded after
    // opening.
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<bool>("program");
    QTest::newRow("write permission") << true << true;
    QTest::newRow("no write permission") << false << true;
    QTest::newRow("write permission, no program") << true << false;
    QTest::newRow("no write permission, no program") << false << false;
}

void TestMacroEditor::lockAndUnlock()
{
    QFETCH(bool, loggedIn);
    QFETCH(bool, program);
    // Opened as a changeover unit so every palette button, 0xC7 included, is visible.
    open(QStringLiteral("JXV"), loggedIn, program);
    // These four buttons follow write permission.
    const QStringList permitted = {QStringLiteral("cmdUpload"), QStringLiteral("cmdSaveFile"),
                                   QStringLiteral("cmdLoadFile"), QStringLiteral("cmdGoTo")};
    // What needs a whole program in the editor.
    const QRegularExpression lines(QStringLiteral("^(cmdInsertCommand|cmdOn|cmdOff)_|^(cmdUpload|cmdSaveFile)$"));
    // READ LOCKS is off until a row click. Writing buttons need a program. Permitted ones follow
    // login. PREF SUPPLY (199 = 0xC7) is off because the hex box's "00" is outside its range. All
    // else, every line edit and the scroll bar are enabled.
    auto checkOpen = [&] {
        for (QAbstractButton *b : editor->findChildren<QAbstractButton *>()) {
            const bool expected = b->objectName() == QLatin1String("cmdReadLocks")      ? false
                                  : !program && lines.match(b->objectName()).hasMatch() ? false
                                  : permitted.contains(b->objectName())                 ? loggedIn
                                  : b->objectName() == QLatin1String("cmdInsertCommand_199") ? false
                                                                                               : true;
            QVERIFY2(b->isEnabled() == expected, qPrintable(b->objectName()));
        }
        for (QLineEdit *box : editor->findChildren<QLineEdit *>())
            QVERIFY2(box->isEnabled(), qPrintable(box->objectName()));
        QVERIFY(w<QScrollBar>("scrListScroll")->isEnabled());
    };
    // The opening leaves the window as a finished transfer does.
    checkOpen();

    // Disabling switches off every button, line edit and the scroll bar.
    editor->DisableEditorControls();
    for (QAbstractButton *b : editor->findChildren<QAbstractButton *>())
        QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
    for (QLineEdit *box : editor->findChildren<QLineEdit *>())
        QVERIFY2(!box->isEnabled(), qPrintable(box->objectName()));
    QVERIFY(!w<QScrollBar>("scrListScroll")->isEnabled());
    // The list takes no row clicks meanwhile.
    QTest::mouseClick(w<QLabel>("lblCommand_4"), Qt::LeftButton);
    QCOMPARE(editor->EditLine(), quint8(0x10));

    // Enabling restores the same state as opening, except PREF SUPPLY, which comes back on because
    // it is not re-judged against the hex box.
    editor->EnableEditorControls();
    // READ LOCKS waits for a row click; PREF SUPPLY is not re-judged here.
    for (QAbstractButton *b : editor->findChildren<QAbstractButton *>()) {
        const bool expected = b->objectName() == QLatin1String("cmdReadLocks")      ? false
                              : !program && lines.match(b->objectName()).hasMatch() ? false
                              : permitted.contains(b->objectName())                 ? loggedIn
                                                                                    : true;
        QVERIFY2(b->isEnabled() == expected, qPrintable(b->objectName()));
    }
    QVERIFY(w<QScrollBar>("scrListScroll")->isEnabled());
    QTest::mouseClick(w<QLabel>("lblCommand_4"), Qt::LeftButton);
    QCOMPARE(editor->EditLine(), quint8(0x14));
}

// ---- Macro files -------------------------------------------------------------------

void TestMacroEditor::saveThenLoad()
{
    open(QStringLiteral("JXV"));
    click(QStringLiteral("cmdBasicSettings"));
    w<QScrollBar>("scrListScroll")->setValue(0x40);
    type(QStringLiteral("txtSecondByteHex"), QStringLiteral("1A"));
    click(QStringLiteral("cmdInsertCommand_192"));
    editor->memory().setLine(0x05, 0x11, 0x22); // lines below 0x10 are not saved
    // Saving must untick Trace.
    w<QCheckBox>("chkTrace")->setChecked(true);
    const MacroMemory program = editor->memory();
    const MacroTriggers triggers = host->triggers;

    const QString path = tempPath(QStringLiteral("prog.sms"));
    host->recorder.files = {path};
    click(QStringLiteral("cmdSaveFile"));
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    QVERIFY(host->recorder.shown.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The saved bytes must equal the library's own writer output for the same program, triggers,
    // path and unit type.
    QCOMPARE(bytes, macro::writeMacroFile(program, triggers, path, macro::UnitType::Changeover).bytes);
    QVERIFY(bytes.startsWith("'Norvanta Version 3 macro file - prog.sms\r\n'Macro Triggers\r\n"));
    QVERIFY(bytes.contains("40 C0 1A 'Set change over interrupt address to 1A"));
    // The name boxes shorter than 14 characters now show the padded names.
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(host->triggers[size_t(k)].name, triggers[size_t(k)].name.leftJustified(14, QLatin1Char(' ')));
        QCOMPARE(host->triggers[size_t(k)].address, triggers[size_t(k)].address);
    }
    QCOMPARE(host->triggerWrites, (QList<int>{0, 1, 3, 4, 5, 6, 7}));
    // Saving to a file does not clear the unsaved flag.
    QVERIFY(editor->UnsavedChanges());

    // Emptied and loaded again: the same program; the triggers read back as
    // the boxes show them, apart from the two empty addresses.
    click(QStringLiteral("cmdClearMem"));
    // The two empty addresses are set to the "00" the file reads back, so the boxes agree with the
    // file and the load does not count as an import.
    host->triggers[1].address = QStringLiteral("00");
    host->triggers[3].address = QStringLiteral("00");
    host->triggerWrites.clear();
    // A status text set beforehand shows that the load clears it.
    w<QLabel>("lblTopStatus")->setText(QStringLiteral("x"));
    host->recorder.files = {path};
    click(QStringLiteral("cmdLoadFile"));
    QVERIFY(host->recorder.shown.isEmpty());
    QVERIFY(w<QLabel>("lblTopStatus")->text().isEmpty());
    MacroMemory expected = program;
    for (quint8 l = 0; l < 0x10; ++l)
        expected.setLine(l, 0, 0);
    QCOMPARE(editor->memory(), expected);
    QVERIFY(!host->imported);
    // The load writes all eight boxes, restoring the names without padding.
    QCOMPARE(host->triggerWrites.size(), 8);
    for (int k = 0; k < 8; ++k)
        QCOMPARE(host->triggers[size_t(k)].name, triggers[size_t(k)].name);
    // The list shows what was loaded.
    QCOMPARE(row(0), QStringLiteral("Alarm status Flash and Beep"));

    // Saved again from what was loaded: the same bytes.
    host->recorder.files = {path};
    click(QStringLiteral("cmdSaveFile"));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestMacroEditor::loadChangesTriggers()
{
    open();
    // The file's triggers differ from the boxes only in entry 6's enabled flag.
    MacroTriggers other = sampleTriggers();
    other[6].enabled = true;
    const QString path = tempPath(QStringLiteral("other.sms"));
    QVERIFY(writeFile(path, macro::writeMacroFile(MacroMemory::standardProgram(), other, path,
                                                  macro::UnitType::SingleInlet)
                                .bytes));
    host->recorder.files = {path};
    click(QStringLiteral("cmdLoadFile"));
    // Triggers that differ from the boxes are imported: entry 6 becomes enabled, empty addresses
    // read back as "00" and entry 3's page is "0".
    QVERIFY(host->imported);
    QVERIFY(host->triggers[6].enabled);
    QCOMPARE(host->triggers[1].address, QStringLiteral("00"));
    QCOMPARE(host->triggers[3].page, QStringLiteral("0"));
    QCOMPARE(row(0), QStringLiteral("Alarm status Flash and Beep"));
    // Loading is no change of the user's.
    QVERIFY(!editor->UnsavedChanges());
}

void TestMacroEditor::loadOldVersions()
{
    open();
    // Two older-format fixtures are loaded in turn.
    const QString v1 = tempPath(QStringLiteral("v1.sms"));
    const QString v2 = tempPath(QStringLiteral("v2.sms"));
    QVERIFY(writeFile(v1, fixture("macro_v1.sms")));
    QVERIFY(writeFile(v2, fixture("macro_v2.sms")));
    host->recorder.files = {v1};
    click(QStringLiteral("cmdLoadFile"));
    QVERIFY(host->recorder.shown.isEmpty());
    // All 256 bytes, lines 0x00 to 0x0F included; the triggers untouched.
    for (int i = 0; i < 256; ++i)
        QCOMPARE(editor->memory().byte(i), quint8((7 * i + 3) & 0xFF));
    QVERIFY(host->triggerWrites.isEmpty());
    QVERIFY(!host->imported);
    QCOMPARE(w<QLabel>("lblMem1_0")->text(), FunctionsAndSubs::ByteToHex(quint8((7 * 0x20 + 3) & 0xFF)));

    host->recorder.files = {v2};
    click(QStringLiteral("cmdLoadFile"));
    QVERIFY(host->recorder.shown.isEmpty());
    for (int l = 0x10; l <= 0x7F; ++l) {
        QCOMPARE(editor->memory().opcode(quint8(l)), quint8((3 * l) & 0xFF));
        QCOMPARE(editor->memory().operand(quint8(l)), quint8(l ^ 0x5A));
    }
    // Lines below the program keep what the first file put there.
    QCOMPARE(editor->memory().byte(5), quint8(38));
    // Neither version sets trigger boxes.
    QVERIFY(host->triggerWrites.isEmpty());
}

void TestMacroEditor::loadRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    MacroTriggers other = sampleTriggers();
    // A renamed first trigger makes the file's triggers differ from the boxes, so a refused load
    // is seen to import none of them.
    other[0].name = QStringLiteral("Changed");
    const QByteArray good =
        macro::writeMacroFile(MacroMemory::standardProgram(), other, QStringLiteral("f.sms"), macro::UnitType::SingleInlet)
            .bytes;
    // Splitting on '\n' keeps each '\r', so a join gives the file back; list index n is file line
    // n + 1.
    QList<QByteArray> lines = good.split('\n');

    // A changed digit in the last code line: everything before it was good.
    QList<QByteArray> badCode = lines;
    badCode[122][4] = badCode[122][4] == '0' ? '1' : '0';
    QTest::newRow("code checksum")
        << badCode.join('\n') << QStringLiteral("Checksum Error.")
        << QStringLiteral("Checksum Error importing Macro Code at line 123.\r\nImport aborted. Nothing was changed.");
    QList<QByteArray> badTrigger = lines;
    badTrigger[9][0] = 'x';
    QTest::newRow("trigger checksum")
        << badTrigger.join('\n') << QStringLiteral("Checksum Error.")
        << QStringLiteral(
               "Checksum Error importing Macro Triggers at line 10.\r\nImport aborted. Nothing was changed.");
    QTest::newRow("cut short") << lines.mid(0, 60).join('\n') << QStringLiteral("Import Error.")
                               << QStringLiteral("File ends early importing Macro Code at line 61.\r\n"
                                                 "Import aborted. Nothing was changed.");
    QList<QByteArray> blank = lines;
    blank[40] = "\r";
    QTest::newRow("blank code line") << blank.join('\n') << QStringLiteral("Import Error.")
                                     << QStringLiteral("Format Error importing Macro Code at line 41.\r\n"
                                                       "Import aborted. Nothing was changed.");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("Import Error.")
                                << QStringLiteral("File ends early importing Macro Code at line 1.\r\n"
                                                  "Import aborted. Nothing was changed.");
    QList<QByteArray> v1 = fixture("macro_v1.sms").split('\n');
    v1[200] = "G1\r";
    QTest::newRow("version 1, not hex") << v1.join('\n') << QStringLiteral("Import Error.")
                                        << QStringLiteral("Format Error importing Macro Code at line 201.\r\n"
                                                          "Import aborted. Nothing was changed.");
}

void TestMacroEditor::loadRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, title);
    QFETCH(QString, text);
    open();
    // Standard settings plus a line below 0x10 make a state that a partial load would visibly
    // change.
    click(QStringLiteral("cmdBasicSettings"));
    editor->memory().setLine(0x03, 0x44, 0x55);
    // The selected row's text is kept so the list is seen to be left unredrawn with other data.
    w<QScrollBar>("scrListScroll")->setValue(0x1A);
    const MacroMemory before = editor->memory();
    const QString shownRow = row(editor->SelectedRow());
    const QString path = tempPath(QStringLiteral("bad.sms"));
    QVERIFY(writeFile(path, file));
    host->recorder.files = {path};
    click(QStringLiteral("cmdLoadFile"));

    // One message with the title and text of its row; memory, the shown row, the boxes and the
    // import flag are left as they were.
    QCOMPARE(host->recorder.shown.size(), 1);
    QCOMPARE(host->recorder.shown[0].title, title);
    QCOMPARE(host->recorder.shown[0].text, text);
    QCOMPARE(editor->memory(), before);
    QCOMPARE(row(editor->SelectedRow()), shownRow);
    QVERIFY(host->triggerWrites.isEmpty());
    QVERIFY(!host->imported);
    QVERIFY(host->triggers == sampleTriggers());
}

void TestMacroEditor::saveRefused()
{
    open();
    click(QStringLiteral("cmdBasicSettings"));
    // A folder stands where the file would go.
    const QString path = tempPath(QStringLiteral("taken.sms"));
    // A folder at the file's path makes the save fail.
    QVERIFY(QDir().mkdir(path));
    host->recorder.files = {path};
    click(QStringLiteral("cmdSaveFile"));
    QCOMPARE(host->recorder.shown.size(), 1);
    QCOMPARE(host->recorder.shown[0].title, QStringLiteral("Save Error."));
    // Only the start of the text is fixed; the rest carries the reason.
    QVERIFY(host->recorder.shown[0].text.startsWith(QStringLiteral("The macro file could not be saved: ")));
    QVERIFY(QFileInfo(path).isDir());
    // Nothing was saved, so the boxes are left as they were.
    QVERIFY(host->triggerWrites.isEmpty());

    // A missing file is refused whole.
    host->recorder.clear();
    // A path with no file behind it is refused with one read message, and memory is unchanged.
    host->recorder.files = {tempPath(QStringLiteral("none.sms"))};
    const MacroMemory before = editor->memory();
    click(QStringLiteral("cmdLoadFile"));
    QCOMPARE(host->recorder.shown.size(), 1);
    QVERIFY(host->recorder.shown[0].text.startsWith(QStringLiteral("The macro file could not be read: ")));
    QCOMPARE(editor->memory(), before);
}

void TestMacroEditor::saveNotes()
{
    open();
    // A 16-character name is saved cut to 14. The note counts macros from 1, so entry 2 is "Macro
    // 3".
    host->triggers[2].name = QStringLiteral("ABCDEFGHIJKLMNOP");
    host->recorder.files = {tempPath(QStringLiteral("n.sms"))};
    click(QStringLiteral("cmdSaveFile"));
    QCOMPARE(host->recorder.shown.size(), 1);
    QCOMPARE(host->recorder.shown[0].title, QStringLiteral("Macro File Saved."));
    QCOMPARE(host->recorder.shown[0].text, QStringLiteral("The macro file was saved with these changes:\r\n"
                                                          "Macro 3: the name was cut to 14 characters."));
    // The save still happens; the note is information, not an error.
    QVERIFY(QFileInfo::exists(tempPath(QStringLiteral("n.sms"))));
}

void TestMacroEditor::saveDialogAddsTheSuffix()
{
    open();
    // The dialog is asked to add ".sms" to a bare name, so that it asks
    // before replacing a file; the name it returns is the file written, and
    // the file of that name with ".sms" is left alone.
    const QString older = tempPath(QStringLiteral("x.sms"));
    QVERIFY(writeFile(older, "older"));
    // The recorder returns the bare "x" as the dialog's answer, so the file is written under that
    // exact name.
    host->recorder.files = {tempPath(QStringLiteral("x"))};
    click(QStringLiteral("cmdSaveFile"));
    QVERIFY(host->recorder.shown.isEmpty());
    QCOMPARE(host->recorder.fileDialogs.size(), 1);
    // The save request is recorded with its caption, filter and the "sms" suffix the dialog is
    // asked to add.
    const RecordingPrompts::FileDialog saving = host->recorder.fileDialogs[0];
    QVERIFY(saving.save);
    QCOMPARE(saving.caption, QStringLiteral("Dravolin Load/Save"));
    QCOMPARE(saving.filter, QStringLiteral("Norvanta Macro Files (*.sms)"));
    QCOMPARE(saving.defaultSuffix, QStringLiteral("sms"));
    // The folder holds "x" and the untouched "x.sms"; entryList sorts by name.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("x"), QStringLiteral("x.sms")}));
    QFile saved(tempPath(QStringLiteral("x")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.readAll().startsWith("'Norvanta Version 3 macro file - x\r\n"));
    QFile kept(older);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older"));

    // LOAD FILE asks the open dialog with the same caption and filter.
    host->recorder.files = {tempPath(QStringLiteral("x"))};
    click(QStringLiteral("cmdLoadFile"));
    QVERIFY(host->recorder.shown.isEmpty());
    QCOMPARE(host->recorder.fileDialogs.size(), 2);
    const RecordingPrompts::FileDialog loading = host->recorder.fileDialogs[1];
    QVERIFY(!loading.save);
    QCOMPARE(loading.caption, QStringLiteral("Dravolin Load/Save"));
    QCOMPARE(loading.filter, QStringLiteral("Norvanta Macro Files (*.sms)"));
}

void TestMacroEditor::realSaveDialogAsksBeforeReplacing()
{
    // The dialog the tool shows, asked as SAVE FILE asks it: "x" typed where
    // "x.sms" exists gets the extension first and so the question.
    const QString existing = tempPath(QStringLiteral("x.sms"));
    QVERIFY(writeFile(existing, "older"));
    // The real prompts are used, so the real QFileDialog runs modally inside saveFileName.
    QtPrompts real;
    QString title;
    QStringList filters;
    QString suffix;
    bool native = true;
    QString question;
    // Stops the run if the dialog or its question is never closed.
    Watchdog watchdog(20000, "the save dialog or its replace question stayed open");
    // A zero-time single shot runs once the modal dialog's event loop starts, so the active modal
    // widget is the dialog.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            // Any other modal window is closed so saveFileName can return.
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        // Dialog options are recorded: the test requires the widget dialog, not a native one.
        native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
        // Queued before accept(), so it runs inside the replace question's own event loop and
        // answers Yes.
        QTimer::singleShot(0, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(QMessageBox::Yes)->click();
            }
        });
        // Accepting "x" makes the dialog add ".sms"; since "x.sms" exists, it asks before
        // replacing.
        dialog->selectFile(tempPath(QStringLiteral("x")));
        static_cast<QDialog *>(dialog)->accept();
        // No question was asked: the dialog took "x" as it is.
        if (dialog->isVisible())
            dialog->reject();
    });
    // The dialog is asked with the editor's own title, filter and suffix constants.
    const QString chosen =
        real.saveFileName(frmScriptEdit::kDialogTitle, frmScriptEdit::kFileFilter, frmScriptEdit::kFileSuffix);
    QCOMPARE(title, QStringLiteral("Dravolin Load/Save"));
    QCOMPARE(filters, QStringList{QStringLiteral("Norvanta Macro Files (*.sms)")});
    QCOMPARE(suffix, QStringLiteral("sms"));
    QVERIFY(!native);
    QVERIFY2(question.contains(QStringLiteral("x.sms")), qPrintable(question));
    // The chosen name is the existing "x.sms", not the bare "x".
    QCOMPARE(QFileInfo(chosen).absoluteFilePath(), QFileInfo(existing).absoluteFilePath());
}

void TestMacroEditor::cancelledDialogs()
{
    open();
    // A direct write gives memory the load or save could change.
    editor->memory().setLine(0x10, 0x01, 0x1A);
    const MacroMemory before = editor->memory();
    w<QCheckBox>("chkTrace")->setChecked(true);
    // No file is queued, so the save dialog comes back cancelled; Trace is still unticked.
    click(QStringLiteral("cmdSaveFile"));
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    w<QCheckBox>("chkTrace")->setChecked(true);
    // Same for the load dialog.
    click(QStringLiteral("cmdLoadFile"));
    QVERIFY(!w<QCheckBox>("chkTrace")->isChecked());
    QVERIFY(host->recorder.shown.isEmpty());
    QCOMPARE(editor->memory(), before);
    QVERIFY(host->triggerWrites.isEmpty());
    // Neither cancelled dialog wrote a file, messages or trigger boxes.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

// Makes the QApplication and runs every test slot of TestMacroEditor.
QTEST_MAIN(TestMacroEditor)
#include "tst_macroeditor.moc"
