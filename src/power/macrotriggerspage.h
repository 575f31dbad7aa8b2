#pragma once

#include "power/macrotriggerscodec.h"
#include "ui/page.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The Macro Triggers tab: eight triggers that start the unit's macro
// program at given lines, each with a name, an address, an enable box and
// a page number the page carries in hidden boxes. The read fills the boxes
// record by record, the write sends the records built from them, and "Edit
// Macro" asks the window to open the macro editor.
class MacroTriggersPage : public Page
{
    Q_OBJECT
public:
    static constexpr int kTriggerCount = macrotriggers::kTriggerCount;

    explicit MacroTriggersPage(PageHost &host, QWidget *parent = nullptr);

    QString tabCaption() const override { return QStringLiteral("Macro Triggers"); }
    QStringList framesToEnable() const override;
    QString focusOnTabChange() const override { return QStringLiteral("txtMTName_0"); }
    // ClearMacroTriggerFields: every box blank, every enable box unticked.
    // Blank triggers are never written: the write, the read flag and the
    // frame wait for the next complete read, and an import the blanking
    // wiped out is forgotten.
    void clearFields() override;
    void onDisconnect() override;
    void networkReadCompleted() override;

    void cmdReadMacroTriggers_Click();
    void cmdWriteMacroTriggers_Click();
    // Emits editMacroRequested().
    void cmdEditMacro_Click();
    // The address check run when the user leaves an address box.
    void txtMTAddress_LostFocus(int index);

    // The read has completed with write permission since the last disconnect.
    bool MacroTriggersRead() const { return m_macroTriggersRead; }

    // The triggers as the boxes hold them. Setting one sets its four boxes,
    // and their handlers run as they do for a read (a changed address box
    // turns red until it is checked).
    macrotriggers::MacroTriggerFields trigger(int k) const;
    void setTrigger(int k, const macrotriggers::MacroTriggerFields &fields);
    macrotriggers::MacroTriggerList triggers() const;
    void setTriggers(const macrotriggers::MacroTriggerList &triggers);
    // Shows a record read from the unit exactly as this page's read does
    // (colours and enable box included); false, changing nothing, when
    // `record` is shorter than a record.
    bool showTriggerRecord(int k, const QByteArray &record);
    // The triggers were read from the unit by someone else (the macro
    // editor): with write permission their write is offered.
    void triggersReadElsewhere();

    // The boxes hold the eight triggers whole: read complete on this
    // connection (by this page or the macro editor) or imported from a macro
    // file, edits of them included; whether or not they may be written.
    bool triggersHeld() const { return m_triggersHeld; }

    // Raised by a macro file import that changed a trigger box; handled and
    // cleared by editorClosed(). Imported triggers are held.
    bool MacroTriggersImported() const { return m_macroTriggersImported; }
    void setMacroTriggersImported(bool imported);
    // The macro editor has closed: after an import, every address box the
    // import changed is checked, the user is asked to write the triggers and
    // their write is offered. The flag is cleared in any case.
    void editorClosed();

    // Whether anything answers editMacroRequested(). Until it is set the
    // "Edit Macro" button stays disabled; once set, the button follows the
    // page's reads and writes.
    void setEditMacroAvailable(bool available);

signals:
    // "Edit Macro" was clicked: the window opens the macro editor and calls
    // editorClosed() when it closes.
    void editMacroRequested();

private:
    void buildUi();
    void wireRules();
    void txtMTAddress_Change(int index);
    void setAddressColour(int index, const QColor &colour);
    void showRow(int k, const macrotriggers::ShownTrigger &shown);
    void enableEditMacro();
    // Offers or withdraws the write of what the boxes hold.
    void armWrite(bool armed);
    // The first row whose address the write must refuse, or -1.
    int rowWithAddressRefused() const;
    void refuseWrite(int k);

    void lockForRead();
    void finishRead(bool completed);
    void lockForWrite();
    void finishWrite(bool completed);

    bool m_macroTriggersRead = false;
    bool m_macroTriggersImported = false;
    bool m_editMacroAvailable = false;
    // The boxes hold triggers read whole from the unit on this connection (by
    // this page or the macro editor) or imported from a macro file, or edits
    // of them.
    bool m_writeArmed = false;
    // See triggersHeld().
    bool m_triggersHeld = false;
    // Per row: the address box still shows what a read from the unit put
    // there. Only such a value may go back outside the range a user may give.
    std::array<bool, kTriggerCount> m_addressFromUnit{};
    bool m_showingRecord = false;

    QGroupBox *fraMacroTrigger = nullptr;
    std::array<QLabel *, 5> lblMacro{};
    std::array<QLabel *, kTriggerCount> lblMacroRow{};
    std::array<QLineEdit *, kTriggerCount> txtMTName{};
    std::array<QLineEdit *, kTriggerCount> txtMTPage{};
    std::array<QLineEdit *, kTriggerCount> txtMTAddress{};
    std::array<QCheckBox *, kTriggerCount> chkMacro{};
    QPushButton *cmdReadMacroTriggers = nullptr;
    QPushButton *cmdWriteMacroTriggers = nullptr;
    QPushButton *cmdEditMacro = nullptr;
};
