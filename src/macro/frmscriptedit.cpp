#include "macro/frmscriptedit.h"

#include "link/hexhelpers.h"
#include "link/prompts.h"
#include "macro/macroeditorhost.h"
#include "macro/macrofile.h"
#include "macro/unitpicture.h"
#include "ui/busycursor.h"
#include "ui/colours.h"
#include "ui/focusleave.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <utility>

using FunctionsAndSubs::ByteToHex;
using FunctionsAndSubs::HexPairToByte;
using FunctionsAndSubs::NormalizeHexPair;
using macro::MacroMemory;
using macro::OperandSource;

namespace {

constexpr int kFirstLine = MacroMemory::kFirstProgramLine;
constexpr int kLastLine = MacroMemory::kLastProgramLine;
// Auto increment stops here: the palette cannot write the last line.
constexpr int kLastAutoLine = kLastLine - 1;
// In trace mode the traced line sits in this row once the list can scroll.
constexpr int kTraceRow = 7;
constexpr quint8 kAlarmStatus = 0xC6;
constexpr quint8 kPrefSupply = 0xC7;

const QString kUnsavedQuestion =
    QStringLiteral("Have you Uploaded or saved any changes you have made, otherwise they will be lost?");
const QString kUnsavedTitle = QStringLiteral("Any changes?");
const QString kGoToInvalid = QStringLiteral("Hex address for GoTo is not valid. Must be between hex 10 and 7E");
const QString kInvalidAddressTitle = QStringLiteral("Invalid Address.");
const QString kSaveRefused = QStringLiteral("Nothing saved: the editor holds no whole program.");
const QString kSaveRefusedTriggers = QStringLiteral("Nothing saved: the macro triggers were not read whole or loaded.");
const QString kLoadRefusedEnded = QStringLiteral("Nothing loaded: the connection to the unit has ended.");
// A row of a program that was never read whole: no byte is shown as known.
const QString kNotReadByte = QStringLiteral("--");
const QString kNotReadCommand = QStringLiteral("Not read");

// Only blanks: tabs and other characters of the boxes are text.
QString trimBlanks(const QString &s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && s.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(start, end - start);
}

const macro::PaletteEntry *paletteEntry(int opcode)
{
    for (const macro::PaletteEntry &e : macro::paletteEntries())
        if (e.opcode == opcode)
            return &e;
    return nullptr;
}

// The lock, latch and inhibit instructions, whose operand READ LOCKS shows.
bool isMaskInstruction(quint8 opcode)
{
    return (opcode >= 0x55 && opcode <= 0x5C) || (opcode >= 0xE5 && opcode <= 0xEC);
}

// ALARM STATUS takes a mode 0 to 3, PREF SUPPLY an inlet preference 1 to 5.
bool operandInRange(int opcode, quint8 operand)
{
    if (opcode == kAlarmStatus)
        return operand <= 3;
    if (opcode == kPrefSupply)
        return operand >= 1 && operand <= 5;
    return true;
}

// A click on a row of the list.
class RowClick : public QObject
{
public:
    RowClick(frmScriptEdit *editor, int row, QObject *parent) : QObject(parent), m_editor(editor), m_row(row) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_editor->lblCommand_Click(m_row);
            return true;
        }
        return false;
    }

private:
    frmScriptEdit *m_editor;
    int m_row;
};

} // namespace

const QString frmScriptEdit::kDialogTitle = QStringLiteral("Dravolin Load/Save");
const QString frmScriptEdit::kFileFilter = QStringLiteral("Norvanta Macro Files (*.sms)");
const QString frmScriptEdit::kFileSuffix = QStringLiteral("sms");

frmScriptEdit::frmScriptEdit(macro::MacroEditorHost &host, QWidget *parent)
    : QDialog(parent), m_host(host), m_status([this](const QString &text) { lblTopStatus->setText(text); })
{
    buildUi();
    wire();
    Form_Load();
    placeOnScreen();
}

frmScriptEdit::~frmScriptEdit() = default;

void frmScriptEdit::wire()
{
    connect(scrListScroll, &QScrollBar::valueChanged, this, [this] { scrListScroll_Change(); });
    for (int i = 0; i < kRows; ++i)
        lblCommand[i]->installEventFilter(new RowClick(this, i, lblCommand[i]));

    for (auto it = cmdInsertCommand.cbegin(); it != cmdInsertCommand.cend(); ++it) {
        const int opcode = it.key();
        connect(it.value(), &QPushButton::clicked, this, [this, opcode] { cmdInsertCommand_Click(opcode); });
    }
    for (int n = 0; n < kOutlets; ++n) {
        connect(cmdOn[n], &QPushButton::clicked, this, [this, n] { cmdOn_Click(n); });
        connect(cmdOff[n], &QPushButton::clicked, this, [this, n] { cmdOff_Click(n); });
    }
    connect(cmdBasicSettings, &QPushButton::clicked, this, &frmScriptEdit::cmdBasicSettings_Click);
    connect(cmdClearMem, &QPushButton::clicked, this, &frmScriptEdit::cmdClearMem_Click);

    connect(cmdSecondByteHexOK, &QPushButton::clicked, this, &frmScriptEdit::cmdSecondByteHexOK_Click);
    connect(cmdSecondByteTimeOK, &QPushButton::clicked, this, &frmScriptEdit::cmdSecondByteTimeOK_Click);
    connect(txtSecondByteHex, &QLineEdit::textChanged, this, &frmScriptEdit::secondByteEdited);
    connect(txtSecondByteTime, &QLineEdit::textChanged, this, &frmScriptEdit::secondByteEdited);
    // A typed hex byte takes effect when the box is left, as with its OK; a
    // typed time only through its own OK.
    onFocusLeave(txtSecondByteHex, [this] { cmdSecondByteHexOK_Click(); });

    for (QCheckBox *box : chkOutGroup1)
        connect(box, &QCheckBox::toggled, this, &frmScriptEdit::chkOutGroup1_Click);
    for (QCheckBox *box : chkOutGroup2)
        connect(box, &QCheckBox::toggled, this, &frmScriptEdit::chkOutGroup2_Click);
    connect(cmdReadLocks, &QPushButton::clicked, this, &frmScriptEdit::cmdReadLocks_click);
    connect(cmdClearLocks, &QPushButton::clicked, this, &frmScriptEdit::cmdClearLocks_Click);

    connect(chkTrace, &QCheckBox::toggled, this, &frmScriptEdit::chkTrace_Click);
    connect(txtGoTo, &QLineEdit::textChanged, this, &frmScriptEdit::txtGoTo_Change);
    onFocusLeave(txtGoTo, [this] { txtGoTo_LostFocus(); });

    connect(cmdSaveFile, &QPushButton::clicked, this, &frmScriptEdit::cmdSaveFile_Click);
    connect(cmdLoadFile, &QPushButton::clicked, this, &frmScriptEdit::cmdLoadFile_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmScriptEdit::cmdExit_Click);
    connect(cmdGetStatus, &QPushButton::clicked, this, &frmScriptEdit::cmdGetStatus_Click);

    connect(cmdDownload, &QPushButton::clicked, this, &frmScriptEdit::cmdDownload_Click);
    connect(cmdUpload, &QPushButton::clicked, this, &frmScriptEdit::cmdupload_Click);
    connect(cmdGoTo, &QPushButton::clicked, this, &frmScriptEdit::cmdGoTo_Click);
    connect(m_timUpdate, &QTimer::timeout, this, &frmScriptEdit::timUpdate_Timer);
    connect(m_timTrace, &QTimer::timeout, this, &frmScriptEdit::timTrace_Timer);
    connect(m_timUDColour, &QTimer::timeout, this, &frmScriptEdit::timUDColour_Timer);
    // While a click waits for the link the window takes no more input.
    connect(&m_host.link(), &UnitLink::waitingChanged, this,
            [this](bool waiting) { BusyCursor::showWaiting(this, waiting); });
    connect(&m_host.link(), &UnitLink::connectionEnded, this, &frmScriptEdit::connectionEnded);
}

void frmScriptEdit::placeOnScreen()
{
    adjustSize();
    QScreen *screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QPoint topLeft = available.center() - QPoint(width() / 2, height() / 2);
    topLeft.setX(std::max(topLeft.x(), available.left()));
    topLeft.setY(std::max(topLeft.y(), available.top()));
    move(topLeft);
}

// ---- Lifecycle -------------------------------------------------------------

void frmScriptEdit::Form_Load()
{
    m_editLine = kFirstLine;
    m_selectedRow = 0;
    scrListScroll_Change();
}

void frmScriptEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt activates a window each time the focus comes back to it; the
    // opening sequence belongs to the opening alone.
    if (m_opened)
        return;
    m_opened = true;
    // Taken before anything serves events: the main window's teardown after
    // a lost link empties its boxes, and SAVE FILE still saves what it held.
    noteHeldTriggers();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                Form_Activate();
        },
        Qt::QueuedConnection);
}

void frmScriptEdit::Form_Activate()
{
    // The window takes no click until the opening has ended; the download
    // settles the controls. Until a whole program is in, nothing of the empty
    // image can be uploaded over the unit's program.
    const BusyScope busy(*this);
    applyUnitLayout(unitType());
    DisableEditorControls();
    // Opened in the moment between the link's loss (the unit's close, a
    // socket error) and the main window's teardown: the end that this window
    // would hear of has come already.
    if (!m_host.link().isConnected() && !m_host.link().endReason().isEmpty())
        connectionEnded();
    cmdGetStatus_Click();
    m_unsavedChanges = false;
    lblTitle->setText(trimBlanks(m_host.unitLocation()));
    lblTitle2->setText(trimBlanks(m_host.unitName()));
    cmdDownload_Click();
    startStatusTimerByTrace();
}

void frmScriptEdit::settleControls()
{
    EnableEditorControls();
    txtSecondByteHex->setText(QStringLiteral("00"));
    cmdSecondByteHexOK_Click();
    cmdInsertCommand.value(kPrefSupply)->setEnabled(false);
    startStatusTimerByTrace();
}

void frmScriptEdit::applyUnitLayout(macro::UnitType type)
{
    const bool changeover = type == macro::UnitType::Changeover;
    const bool twoInlets = type == macro::UnitType::TwoInlet;
    const bool inlets = changeover || twoInlets;

    for (int opcode : {0x03, 0x04, int(kAlarmStatus)})
        cmdInsertCommand.value(opcode)->setVisible(true);
    cmdInsertCommand.value(0xC0)->setText(changeover ? QStringLiteral("CHANGE OVER INT")
                                                     : QStringLiteral("SUPPLY LOSS INT"));
    cmdInsertCommand.value(0xC1)->setText(changeover ? QStringLiteral("CHANGE BACK INT")
                                                     : QStringLiteral("SUPPLY BACK INT"));
    for (int opcode : {0xC0, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, int(kPrefSupply)})
        cmdInsertCommand.value(opcode)->setVisible(changeover);

    imgFuse2Block->setVisible(inlets);
    // The changeover unit keeps the outlet blocks as they are.
    if (!changeover) {
        imgFuse7Block[0]->setVisible(twoInlets);
        imgFuse7Block[1]->setVisible(twoInlets);
    }
    for (QWidget *w : {static_cast<QWidget *>(imgFuse[15]), static_cast<QWidget *>(pbLED[15]),
                       static_cast<QWidget *>(lblDesiUpper[15]), static_cast<QWidget *>(lblDesiLower[15])})
        w->setVisible(inlets);
    if (inlets) {
        lblFuseNo[14]->setText(changeover ? QStringLiteral("M") : QStringLiteral("A"));
        lblFuseNo[15]->setText(QStringLiteral("B"));
    }
    lblFuseNo[14]->setVisible(inlets);
    lblFuseNo[15]->setVisible(inlets);
}

void frmScriptEdit::cmdExit_Click()
{
    reject();
}

void frmScriptEdit::done(int result)
{
    if (!Form_QueryUnload())
        return;
    Form_Unload();
    QDialog::done(result);
}

bool frmScriptEdit::Form_QueryUnload()
{
    // A transfer or wait still running would come back to a closed window.
    if (isBusy()) {
        m_host.prompts().beep();
        return false;
    }
    // The close box asks as EXIT does: both lose the program.
    if (m_unsavedChanges && !m_host.prompts().question(kUnsavedQuestion, kUnsavedTitle))
        return false;
    clearMemory();
    m_timUpdate->stop();
    m_timTrace->stop();
    m_timUDColour->stop();
    return true;
}

void frmScriptEdit::Form_Unload()
{
    m_timTrace->stop();
    m_timUpdate->stop();
    m_opened = false;
    // The next opening starts without a program, on the connection it finds.
    m_programHeld = false;
    m_connectionEnded = false;
    m_heldTriggers.reset();
    scrListScroll_Change();
}

void frmScriptEdit::DisableEditorControls()
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        b->setEnabled(false);
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setEnabled(false);
    scrListScroll->setEnabled(false);
}

void frmScriptEdit::EnableEditorControls()
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        b->setEnabled(true);
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setEnabled(true);
    // Enabled again by a click on a row that holds a mask instruction.
    cmdReadLocks->setEnabled(false);
    if (!m_host.LoggedIn()) {
        for (QPushButton *b : {cmdUpload, cmdSaveFile, cmdLoadFile, cmdGoTo})
            b->setEnabled(false);
    }
    // Lines of an image that is no whole program are not written, saved or
    // uploaded: the zeros of a program never read would go as the program.
    if (!m_programHeld) {
        for (QPushButton *b : std::as_const(cmdInsertCommand))
            b->setEnabled(false);
        for (int n = 0; n < kOutlets; ++n) {
            cmdOn[size_t(n)]->setEnabled(false);
            cmdOff[size_t(n)]->setEnabled(false);
        }
        cmdUpload->setEnabled(false);
        cmdSaveFile->setEnabled(false);
    }
    scrListScroll->setEnabled(true);
    if (m_connectionEnded)
        lockUnitControls();
}

void frmScriptEdit::lockUnitControls()
{
    for (QWidget *w : std::initializer_list<QWidget *>{cmdDownload, cmdUpload, cmdGoTo, txtGoTo, cmdGetStatus,
                                                        chkTrace, cmdLoadFile})
        w->setEnabled(false);
    // The program stays the user's to save; write permission went with the
    // connection.
    cmdSaveFile->setEnabled(m_programHeld);
}

bool frmScriptEdit::locked() const
{
    // Only a transfer or a go-to takes the list's scroll bar.
    return !scrListScroll->isEnabled();
}

void frmScriptEdit::holdProgram()
{
    const bool before = m_programHeld;
    m_programHeld = true;
    if (before || locked())
        return;
    for (QPushButton *b : std::as_const(cmdInsertCommand))
        b->setEnabled(true);
    for (int n = 0; n < kOutlets; ++n) {
        cmdOn[size_t(n)]->setEnabled(true);
        cmdOff[size_t(n)]->setEnabled(true);
    }
    cmdUpload->setEnabled(m_host.LoggedIn());
    cmdSaveFile->setEnabled(m_host.LoggedIn());
    judgeRangeButtons(hexBoxByte());
    if (m_connectionEnded)
        lockUnitControls();
}

// ---- The list --------------------------------------------------------------

void frmScriptEdit::scrListScroll_Change()
{
    const int value = scrListScroll->value();
    if (!chkTrace->isChecked()) {
        // Scroll only as far as needed to keep the edit line in view.
        if (m_topLine < kFirstLine)
            m_topLine = kFirstLine;
        m_selectedRow = value - m_topLine;
        m_editLine = value;
        if (m_selectedRow < 0) {
            m_topLine = value;
            m_selectedRow = 0;
        }
        if (m_selectedRow > kRows - 1) {
            m_topLine = value - (kRows - 1);
            m_selectedRow = kRows - 1;
        }
    } else if (value < kFirstLine + kTraceRow + 1) {
        m_topLine = kFirstLine;
        m_selectedRow = value - kFirstLine;
    } else {
        m_topLine = value - kTraceRow;
        m_selectedRow = kTraceRow;
    }

    const macro::UnitType type = unitType();
    for (int i = 0; i < kRows; ++i) {
        const auto line = static_cast<quint8>(m_topLine + i);
        const quint8 opcode = m_memory.opcode(line);
        const quint8 operand = m_memory.operand(line);
        lblMem[i]->setText(ByteToHex(line));
        lblMem1[i]->setText(m_programHeld ? ByteToHex(opcode) : kNotReadByte);
        lblMem2[i]->setText(m_programHeld ? ByteToHex(operand) : kNotReadByte);
        lblCommand[i]->setText(m_programHeld ? macro::CmdDecode(opcode, operand, type) : kNotReadCommand);
        shpOutline[i]->setVisible(i == m_selectedRow);
    }
}

void frmScriptEdit::lblCommand_Click(int row)
{
    // Rows are still while a transfer has the window locked.
    if (row < 0 || row >= kRows || !scrListScroll->isEnabled())
        return;
    // While tracing the lower rows can show lines beyond the program.
    const int line = m_topLine + row;
    if (line > kLastLine)
        return;
    // The bytes of the line clicked, before a trace redraw moves the rows.
    const quint8 opcode = m_memory.opcode(static_cast<quint8>(line));
    const quint8 operand = m_memory.operand(static_cast<quint8>(line));
    m_selectedRow = row;
    scrListScroll->setValue(line);
    scrListScroll_Change();
    m_selectedOpcode = opcode;
    m_selectedOperand = operand;
    // A row not read shows no mask to read.
    cmdReadLocks->setEnabled(m_programHeld && isMaskInstruction(opcode));
}

// ---- Second byte -----------------------------------------------------------

quint8 frmScriptEdit::hexBoxByte() const
{
    return HexPairToByte(txtSecondByteHex->text());
}

void frmScriptEdit::secondByteEdited()
{
    setTextColour(txtSecondByteHex, QPalette::Text, StateColour::Red);
    setTextColour(txtSecondByteTime, QPalette::Text, StateColour::Red);
}

void frmScriptEdit::judgeRangeButtons(quint8 value)
{
    // Neither opens while lines cannot be written.
    if (locked())
        return;
    cmdInsertCommand.value(kAlarmStatus)->setEnabled(m_programHeld && operandInRange(kAlarmStatus, value));
    cmdInsertCommand.value(kPrefSupply)->setEnabled(m_programHeld && operandInRange(kPrefSupply, value));
}

void frmScriptEdit::cmdSecondByteHexOK_Click()
{
    txtSecondByteHex->setText(NormalizeHexPair(txtSecondByteHex->text()));
    const quint8 value = hexBoxByte();
    txtSecondByteTime->setText(macro::DecodeTimeByte(value));
    setTextColour(txtSecondByteHex, QPalette::Text, StateColour::Black);
    setTextColour(txtSecondByteTime, QPalette::Text, StateColour::Black);
    judgeRangeButtons(value);
}

void frmScriptEdit::cmdSecondByteTimeOK_Click()
{
    txtSecondByteHex->setText(ByteToHex(macro::EncodeTimeByte(txtSecondByteTime->text())));
    // The time actually coded, which the rounding may have moved.
    const quint8 value = hexBoxByte();
    txtSecondByteTime->setText(macro::DecodeTimeByte(value));
    setTextColour(txtSecondByteHex, QPalette::Text, StateColour::Black);
    setTextColour(txtSecondByteTime, QPalette::Text, StateColour::Black);
    judgeRangeButtons(value);
}

// ---- Outlet masks ----------------------------------------------------------

void frmScriptEdit::chkOutGroup1_Click()
{
    int sum = 0;
    for (auto it = chkOutGroup1.cbegin(); it != chkOutGroup1.cend(); ++it)
        if (it.value()->isChecked())
            sum += it.key();
    txtGroup1->setText(ByteToHex(static_cast<quint8>(sum)));
}

void frmScriptEdit::chkOutGroup2_Click()
{
    int sum = 0;
    for (auto it = chkOutGroup2.cbegin(); it != chkOutGroup2.cend(); ++it)
        if (it.value()->isChecked())
            sum += it.key();
    txtGroup2->setText(ByteToHex(static_cast<quint8>(sum)));
}

void frmScriptEdit::SetOutletChecks(quint8 opcode, quint8 operand)
{
    const int group = macro::maskGroup(opcode);
    if (group == 0)
        return;
    const QMap<int, QCheckBox *> &boxes = group == 2 ? chkOutGroup2 : chkOutGroup1;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        it.value()->setChecked((operand & it.key()) != 0);
    // The mask box follows even when no tick changed.
    if (group == 2)
        chkOutGroup2_Click();
    else
        chkOutGroup1_Click();
}

void frmScriptEdit::clearcheckboxes(int group)
{
    for (QCheckBox *box : group == 1 ? chkOutGroup1 : chkOutGroup2)
        box->setChecked(false);
    if (group == 1)
        chkOutGroup1_Click();
    else
        chkOutGroup2_Click();
}

void frmScriptEdit::cmdReadLocks_click()
{
    SetOutletChecks(m_selectedOpcode, m_selectedOperand);
}

void frmScriptEdit::cmdClearLocks_Click()
{
    clearcheckboxes(1);
    clearcheckboxes(2);
}

// ---- Writing lines ---------------------------------------------------------

void frmScriptEdit::writeLine(quint8 opcode, quint8 operand)
{
    m_memory.setLine(static_cast<quint8>(m_editLine), opcode, operand);
}

void frmScriptEdit::autoIncrement()
{
    if (chkAutoIncrement->isChecked() && scrListScroll->value() < kLastAutoLine)
        scrListScroll->setValue(scrListScroll->value() + 1);
}

void frmScriptEdit::cmdInsertCommand_Click(int opcode)
{
    const macro::PaletteEntry *entry = paletteEntry(opcode);
    if (!entry)
        return;
    if (!m_programHeld) {
        m_host.prompts().beep();
        return;
    }
    chkTrace->setChecked(false);
    if (m_editLine >= kLastLine)
        return;
    m_status.say(QString());
    if (entry->source == OperandSource::Group1)
        txtSecondByteHex->setText(txtGroup1->text());
    else if (entry->source == OperandSource::Group2)
        txtSecondByteHex->setText(txtGroup2->text());
    cmdSecondByteHexOK_Click();
    const quint8 operand = entry->source == OperandSource::Zero ? 0 : hexBoxByte();
    // However the button was reached, an alarm mode or inlet preference the
    // unit does not know is not written.
    if (!operandInRange(opcode, operand)) {
        m_host.prompts().beep();
        return;
    }
    writeLine(entry->opcode, operand);
    autoIncrement();
    scrListScroll_Change();
    m_unsavedChanges = true;
}

void frmScriptEdit::cmdOn_Click(int index)
{
    if (index < 0 || index >= kOutlets)
        return;
    if (!m_programHeld) {
        m_host.prompts().beep();
        return;
    }
    m_status.say(QString());
    cmdSecondByteHexOK_Click();
    writeLine(macro::outletOpcode(true, chkWait->isChecked(), index), hexBoxByte());
    autoIncrement();
    scrListScroll_Change();
    m_unsavedChanges = true;
}

void frmScriptEdit::cmdOff_Click(int index)
{
    if (index < 0 || index >= kOutlets)
        return;
    if (!m_programHeld) {
        m_host.prompts().beep();
        return;
    }
    m_status.say(QString());
    cmdSecondByteHexOK_Click();
    writeLine(macro::outletOpcode(false, chkWait->isChecked(), index), hexBoxByte());
    autoIncrement();
    scrListScroll_Change();
    m_unsavedChanges = true;
}

void frmScriptEdit::clearMemory()
{
    chkTrace->setChecked(false);
    m_memory.clear();
    scrListScroll->setValue(kFirstLine);
    scrListScroll_Change();
}

void frmScriptEdit::cmdClearMem_Click()
{
    clearMemory();
    holdProgram();
    scrListScroll_Change();
    m_unsavedChanges = true;
}

void frmScriptEdit::cmdBasicSettings_Click()
{
    clearMemory();
    const MacroMemory standard = MacroMemory::standardProgram();
    for (int i = 0; i < 2 * (kLastLine + 1); ++i)
        m_memory.setByte(i, standard.byte(i));
    holdProgram();
    scrListScroll_Change();
    m_unsavedChanges = true;
}

void frmScriptEdit::chkTrace_Click()
{
    startStatusTimerByTrace();
    if (chkTrace->isChecked())
        return;
    // Back to the line being edited, so the outlined row is the one the
    // palette writes.
    scrListScroll->setValue(m_editLine);
    scrListScroll_Change();
}

// ---- Go-to box ---------------------------------------------------------------

void frmScriptEdit::txtGoTo_Change()
{
    setTextColour(txtGoTo, QPalette::Text, StateColour::Red);
}

bool frmScriptEdit::txtGoTo_LostFocus()
{
    txtGoTo->setText(NormalizeHexPair(txtGoTo->text()));
    const quint8 line = HexPairToByte(txtGoTo->text());
    if (line >= kFirstLine && line < kLastLine) {
        setTextColour(txtGoTo, QPalette::Text, StateColour::Black);
        return true;
    }
    m_host.prompts().beep();
    m_host.prompts().message(kGoToInvalid, kInvalidAddressTitle, Prompts::Icon::Warning);
    txtGoTo->clear();
    // An address of the wrong range is to be typed again; no address at all
    // may be left as it is.
    if (line != 0) {
        txtGoTo->setFocus();
        txtGoTo->selectAll();
    }
    return false;
}

// ---- Macro files -----------------------------------------------------------

macro::UnitType frmScriptEdit::unitType() const
{
    return macro::unitTypeFromCode(m_host.UnitTypeCode());
}

macro::MacroTriggers frmScriptEdit::hostTriggers() const
{
    macro::MacroTriggers triggers;
    for (int k = 0; k < macro::kTriggerCount; ++k)
        triggers[size_t(k)] = m_host.macroTrigger(k);
    return triggers;
}

std::optional<macro::MacroTriggers> frmScriptEdit::triggersToSave() const
{
    if (m_host.macroTriggersHeld())
        return hostTriggers();
    return m_heldTriggers;
}

void frmScriptEdit::noteHeldTriggers()
{
    if (m_host.macroTriggersHeld())
        m_heldTriggers = hostTriggers();
}

void frmScriptEdit::cmdSaveFile_Click()
{
    // A file of a program never read would pass for the unit's program.
    if (!m_programHeld) {
        m_status.say(kSaveRefused);
        return;
    }
    // Nor may blank or half-read boxes pass for the unit's triggers: loaded
    // back, they would be written over the real ones.
    if (!triggersToSave()) {
        m_status.say(kSaveRefusedTriggers);
        return;
    }
    chkTrace->setChecked(false);
    Prompts &prompts = m_host.prompts();
    // The dialog adds the extension to a bare name, and asks before it
    // replaces a file of that name.
    const QString path = prompts.saveFileName(kDialogTitle, kFileFilter, kFileSuffix);
    if (path.isEmpty())
        return;

    // Judged again: the connection may have ended while the dialog was open.
    const bool boxesHeld = m_host.macroTriggersHeld();
    const std::optional<macro::MacroTriggers> held = triggersToSave();
    if (!held) {
        m_status.say(kSaveRefusedTriggers);
        return;
    }
    const macro::MacroTriggers triggers = *held;
    const macro::MacroFileWriteResult written = macro::writeMacroFile(m_memory, triggers, path, unitType());
    const QString failure = macro::saveMacroFile(path, written.bytes);
    if (!failure.isEmpty()) {
        prompts.message(QStringLiteral("The macro file could not be saved: ") + failure, QStringLiteral("Save Error."),
                        Prompts::Icon::Warning);
        return;
    }
    // The trigger names show as the file holds them, filled to 14
    // characters; boxes the disconnect emptied are left alone.
    if (boxesHeld) {
        for (int k = 0; k < macro::kTriggerCount; ++k) {
            macro::MacroTrigger t = triggers[size_t(k)];
            if (t.name.size() < 14) {
                t.name = t.name.leftJustified(14, QLatin1Char(' '));
                m_host.setMacroTrigger(k, t);
            }
        }
        noteHeldTriggers();
    }
    if (!written.notes.isEmpty())
        prompts.message(QStringLiteral("The macro file was saved with these changes:\r\n")
                            + written.notes.join(QStringLiteral("\r\n")),
                        QStringLiteral("Macro File Saved."), Prompts::Icon::Information);
}

void frmScriptEdit::cmdLoadFile_Click()
{
    m_status.say(QString());
    chkTrace->setChecked(false);
    Prompts &prompts = m_host.prompts();
    const QString path = prompts.openFileName(kDialogTitle, kFileFilter);
    if (path.isEmpty())
        return;
    // The triggers would go into boxes that the disconnect emptied and
    // locked while the dialog was open.
    if (m_connectionEnded) {
        m_status.say(kLoadRefusedEnded);
        return;
    }
    // The whole file is judged first: a refused one changes nothing.
    const macro::MacroFileReadResult read = macro::loadMacroFile(path, m_memory);
    if (!read.ok()) {
        prompts.message(read.error.text, read.error.title, Prompts::Icon::Warning);
        return;
    }
    m_memory = read.contents->program;
    holdProgram();
    if (read.contents->hasTriggers) {
        if (macro::triggersDiffer(hostTriggers(), read.contents->triggers))
            m_host.setMacroTriggersImported();
        for (int k = 0; k < macro::kTriggerCount; ++k)
            m_host.setMacroTrigger(k, read.contents->triggers[size_t(k)]);
        // Loaded whole, whatever the boxes held before.
        m_heldTriggers = hostTriggers();
    }
    scrListScroll_Change();
}
