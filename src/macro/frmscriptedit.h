#pragma once

#include "macro/macrodecoder.h"
#include "macro/macrofile.h"
#include "macro/macroeditorhost.h"
#include "macro/macroimage.h"
#include "link/unitlink.h"
#include "ui/statuswords.h"
#include "ui/transaction.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

#include <array>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTimer;

namespace macro {
class LedPicture;
class FusePicture;
class OutlineShape;
} // namespace macro

// The macro editing window: the unit's 256-line macro program listed sixteen
// lines at a time, each instruction decoded as text; instructions entered
// from a palette of buttons with their second byte built as hex, as a time or
// as an outlet mask; the standard program and an empty one in one click each;
// the program and the eight triggers saved to and loaded from macro files;
// the program downloaded from and uploaded to the unit, whose outlets and
// LEDs show live, whose running line the list can trace and whose program
// counter GOTO sets.
//
// The window is made for one opening and shown modally (exec()). Its opening
// sequence runs once, when it is first shown; closing it (EXIT, the close box
// or Esc alike) asks about unsaved changes, empties the program and stops the
// timers.
class frmScriptEdit : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRows = 16;
    static constexpr int kOutlets = 14;
    static constexpr int kPositions = 16; // the outlets, then the Main and Backup inlets

    explicit frmScriptEdit(macro::MacroEditorHost &host, QWidget *parent = nullptr);
    ~frmScriptEdit() override;

    // The opening sequence: layout by unit type, status, titles, download.
    void Form_Activate();
    // True when the window may close now; the closing steps have then run.
    bool Form_QueryUnload();
    void cmdExit_Click();

    // The list.
    void scrListScroll_Change();
    void lblCommand_Click(int row);

    // Instruction entry.
    void cmdInsertCommand_Click(int opcode);
    void cmdOn_Click(int index);
    void cmdOff_Click(int index);
    void cmdSecondByteHexOK_Click();
    void cmdSecondByteTimeOK_Click();
    void chkOutGroup1_Click();
    void chkOutGroup2_Click();
    void cmdReadLocks_click();
    void cmdClearLocks_Click();
    void SetOutletChecks(quint8 opcode, quint8 operand);
    // Unticks the boxes of group 1, or of group 2 for any other value.
    void clearcheckboxes(int group);
    void cmdBasicSettings_Click();
    void cmdClearMem_Click();
    void chkTrace_Click();

    // The go-to box's leave-field check; true when it holds 10 to 7E.
    bool txtGoTo_LostFocus();

    // Macro files. SAVE FILE saves the triggers the main window holds whole,
    // or else those it held last while the editor was open; none at all, it
    // saves nothing and says why.
    void cmdSaveFile_Click();
    void cmdLoadFile_Click();

    // Lock and unlock the window for a transfer with the unit.
    void DisableEditorControls();
    void EnableEditorControls();

    // The program between the editor and the unit's relay processor: a
    // download replaces the image only when every block has arrived; an
    // upload zeroes line 0x7F's operand first (cmdupload_Click) and writes
    // lines 0x10 to 0x7F. Before a download the triggers and the channel
    // names are read unless the main window holds them whole (its boxes
    // are then shown as they stand, edits and all); the download stops at
    // the first of these reads that fails, and its line stays on the status
    // line. An upload goes only while the editor holds a whole program
    // (ProgramHeld).
    void cmdDownload_Click();
    void cmdupload_Click();
    void upload();
    // Each is true when every record came.
    bool ReadMacroTriggersForEditor();
    bool ReadChannelNamesForEditor();
    void timUDColour_Timer();

    // The unit's status: one read on opening (which returns the list to
    // line 0x10), one per tick of timUpdate, and one per tick of timTrace,
    // which also moves the list to the line the unit runs.
    void cmdGetStatus_Click();
    void timUpdate_Timer();
    void timTrace_Timer();
    // Paints the LEDs (and, while a transfer has them disabled, the outlet
    // buttons) from a 13-byte status; any other length paints every LED grey.
    void DisplayStatus(const QByteArray &status);
    // Sends the unit's program counter to the line in txtGoTo.
    void cmdGoTo_Click();

    // The main window's connection has ended: DOWNLOAD, UPLOAD, GOTO, the
    // status read and LOAD FILE lock for good and the status timers stop.
    // The status line says why, as the main window does, and names the
    // clicks that waited for the link and were not sent. The program may
    // still be edited and saved.
    void connectionEnded();
    bool ConnectionEnded() const { return m_connectionEnded; }

    quint8 TracePosition() const { return m_tracePosition; }
    int BlinkPhase() const { return m_blinkPhase; }

    // While one of these lives the window refuses to close: a transfer or a
    // wait that serves events holds one for its whole length.
    class BusyScope
    {
    public:
        explicit BusyScope(frmScriptEdit &editor) : m_editor(editor) { ++m_editor.m_busy; }
        ~BusyScope() { --m_editor.m_busy; }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        frmScriptEdit &m_editor;
    };
    bool isBusy() const { return m_busy > 0; }

    // The program image (MacroMemory) and the editor's state.
    macro::MacroMemory &memory() { return m_memory; }
    const macro::MacroMemory &memory() const { return m_memory; }
    quint8 EditLine() const { return static_cast<quint8>(m_editLine); }
    quint8 TopLine() const { return static_cast<quint8>(m_topLine); }
    int SelectedRow() const { return m_selectedRow; }
    quint8 SelectedOpcode() const { return m_selectedOpcode; }
    quint8 SelectedOperand() const { return m_selectedOperand; }
    bool UnsavedChanges() const { return m_unsavedChanges; }
    // The image is a whole program: read whole from the unit, loaded from a
    // file, or made by STANDARD SETTINGS or CLEAR MEMORY. Until then the list
    // shows no instructions and no line is written, saved or uploaded; a
    // download that fails later keeps the program held before.
    bool ProgramHeld() const { return m_programHeld; }

    QTimer *timUpdate() const { return m_timUpdate; }
    QTimer *timTrace() const { return m_timTrace; }
    QTimer *timUDColour() const { return m_timUDColour; }

    static const QString kCaption;
    static const QString kDialogTitle;
    static const QString kFileFilter;
    static const QString kFileSuffix;

protected:
    void showEvent(QShowEvent *event) override;
    // Every way of closing ends here.
    void done(int result) override;

private:
    void buildUi();
    QWidget *buildHeader();
    QWidget *buildList();
    QWidget *buildEntry();
    QWidget *buildPalette();
    QWidget *buildUnitPicture();
    QGroupBox *buildMaskFrame();
    QWidget *buildButtonRow();
    void wire();
    void placeOnScreen();

    // Form_Load: the design state of the list.
    void Form_Load();
    void Form_Unload();
    // The palette and the inlet positions for the unit type.
    void applyUnitLayout(macro::UnitType type);
    // The controls as a finished transfer leaves them.
    void settleControls();
    // Empties lines 0x00 to 0x7F and returns to line 0x10; no flag is set.
    void clearMemory();
    // The image is a whole program from now on; line entry, SAVE FILE and
    // UPLOAD open unless a transfer has the window locked.
    void holdProgram();
    bool locked() const;
    // What a connection that has ended leaves of the window's controls.
    void lockUnitControls();
    // Keeps the main window's triggers while it holds them whole.
    void noteHeldTriggers();
    // The main window's triggers while it holds them whole, else those it
    // held last; nothing when it never held them.
    std::optional<macro::MacroTriggers> triggersToSave() const;
    void writeLine(quint8 opcode, quint8 operand);
    void autoIncrement();
    void judgeRangeButtons(quint8 value);
    void secondByteEdited();
    void txtGoTo_Change();
    macro::UnitType unitType() const;
    quint8 hexBoxByte() const;
    macro::MacroTriggers hostTriggers() const;

    // The unit side.
    Outcome runOnUnit(const Plan &plan, const ReplyHandler &onReply, bool background = false);
    // The link for a click of the editor's `button`; empty when the click
    // waits in line for it (and runs later) instead.
    UnitLink::Turn takeTurn(void (frmScriptEdit::*handler)(), const QPushButton *button);
    void startStatusTimerByTrace();
    bool pauseKeepsLink(int ms, const QPushButton *button);
    void uploadBlocks();
    void showChannelName(int block, const macro::MacroEditorHost::ChannelName &name);
    std::optional<QByteArray> fetchStatus();

    macro::MacroEditorHost &m_host;
    macro::MacroMemory m_memory;

    int m_editLine = macro::MacroMemory::kFirstProgramLine;
    int m_topLine = macro::MacroMemory::kFirstProgramLine;
    int m_selectedRow = 0;
    quint8 m_selectedOpcode = 0;
    quint8 m_selectedOperand = 0;
    bool m_unsavedChanges = false;
    bool m_programHeld = false;
    bool m_connectionEnded = false;
    // The captions of the clicks waiting in line for the link.
    QStringList m_waitingClicks;
    // The triggers as the main window last held them whole during this
    // opening, for a save after its boxes were emptied.
    std::optional<macro::MacroTriggers> m_heldTriggers;
    bool m_opened = false;
    int m_busy = 0;
    quint8 m_tracePosition = macro::MacroMemory::kFirstProgramLine;
    int m_blinkPhase = 0;

    QLabel *lblTitle = nullptr;
    QLabel *lblTitle2 = nullptr;
    QLabel *lblTopStatus = nullptr;
    // What lblTopStatus says: the last action's words and the status poll's.
    StatusWords m_status;

    std::array<QLabel *, kRows> lblMem{};
    std::array<QLabel *, kRows> lblMem1{};
    std::array<QLabel *, kRows> lblMem2{};
    std::array<QLabel *, kRows> lblCommand{};
    std::array<macro::OutlineShape *, kRows> shpOutline{};
    QScrollBar *scrListScroll = nullptr;

    QCheckBox *chkTrace = nullptr;
    QCheckBox *chkWait = nullptr;
    QCheckBox *chkAutoIncrement = nullptr;
    QLineEdit *txtSecondByteHex = nullptr;
    QPushButton *cmdSecondByteHexOK = nullptr;
    QLineEdit *txtSecondByteTime = nullptr;
    QPushButton *cmdSecondByteTimeOK = nullptr;

    // Index = the box's bit value (1, 2, 4, ... 128; group 2 up to 32).
    QMap<int, QCheckBox *> chkOutGroup1;
    QMap<int, QCheckBox *> chkOutGroup2;
    QLineEdit *txtGroup1 = nullptr;
    QLineEdit *txtGroup2 = nullptr;
    QPushButton *cmdReadLocks = nullptr;
    QPushButton *cmdClearLocks = nullptr;

    // Index = the opcode the button writes.
    QMap<int, QPushButton *> cmdInsertCommand;
    std::array<QPushButton *, kOutlets> cmdOn{};
    std::array<QPushButton *, kOutlets> cmdOff{};
    QPushButton *cmdBasicSettings = nullptr;
    QPushButton *cmdClearMem = nullptr;

    std::array<macro::FusePicture *, kPositions> imgFuse{};
    std::array<macro::LedPicture *, kPositions> pbLED{};
    std::array<QLabel *, kPositions> lblFuseNo{};
    std::array<QLabel *, kPositions> lblDesiUpper{}; // lblDesi(101 + position)
    std::array<QLabel *, kPositions> lblDesiLower{}; // lblDesi(201 + position)
    macro::OutlineShape *imgFuse2Block = nullptr;
    std::array<macro::OutlineShape *, 2> imgFuse7Block{};

    QPushButton *cmdDownload = nullptr;
    QPushButton *cmdUpload = nullptr;
    QPushButton *cmdLoadFile = nullptr;
    QPushButton *cmdSaveFile = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdGoTo = nullptr;
    QPushButton *cmdGetStatus = nullptr;
    QLineEdit *txtGoTo = nullptr;

    QTimer *m_timUpdate = nullptr;
    QTimer *m_timTrace = nullptr;
    QTimer *m_timUDColour = nullptr;
};
