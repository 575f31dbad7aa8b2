#pragma once

#include "macro/macrofile.h"

#include <QByteArray>
#include <QString>

#include <optional>

class Prompts;
class UnitLink;

namespace macro {

// What the macro editor needs of the main window that opens it. The editor
// names no control of any page: the window implements this over its own
// pages (the unit name and location of the Network Settings page, the trigger
// boxes of the Macro Triggers page) and hands it to the editor.
class MacroEditorHost
{
public:
    virtual ~MacroEditorHost() = default;

    // The main window's connection and its dialogs.
    virtual UnitLink &link() = 0;
    virtual Prompts &prompts() = 0;

    // "" single-inlet, "630" two-inlet, "JXV" changeover (set by the network read).
    virtual QString UnitTypeCode() const = 0;
    // Write permission granted by the settings read.
    virtual bool LoggedIn() const = 0;

    // The unit name and location boxes, their text as it stands.
    virtual QString unitName() const = 0;
    virtual QString unitLocation() const = 0;

    // Trigger k (0 to 7) as the Macro Triggers page's boxes hold it: the name
    // box's text as it stands, the hidden page box's text, the address box's
    // text (empty when none) and the enable box's tick.
    virtual MacroTrigger macroTrigger(int k) const = 0;
    // Puts the four values into trigger k's boxes as typing would, so their
    // change handlers run (an address set from here turns red until checked).
    // A box whose value does not change is left alone.
    virtual void setMacroTrigger(int k, const MacroTrigger &trigger) = 0;

    // MacroTriggersImported: a loaded macro file changed the trigger boxes.
    // The Macro Triggers page tests and clears it when the editor has closed.
    virtual void setMacroTriggersImported() = 0;
    // The trigger boxes hold the eight triggers whole: read complete on this
    // connection (by the page or the editor) or imported from a macro file,
    // edits of them included. Not after a disconnect, a blanking or a read
    // that did not complete.
    virtual bool macroTriggersHeld() const = 0;

    // Shows the 16 bytes of trigger record k, read from the unit, in its
    // boxes exactly as the Macro Triggers page's read does; false, changing
    // nothing, when the record is too short.
    virtual bool showTriggerRecord(int k, const QByteArray &record) = 0;
    // The editor has read all eight records: with write permission their
    // write is offered. The page's own read flag is left as it is.
    virtual void macroTriggersReadByEditor() = 0;

    // The channel-name boxes, block by block: kMainNameBlock, kBackupNameBlock,
    // then outlet n at kFirstOutletNameBlock + n - 1.
    static constexpr int kMainNameBlock = 0;
    static constexpr int kBackupNameBlock = 1;
    static constexpr int kFirstOutletNameBlock = 2;
    static constexpr int kNameBlockCount = 16;
    struct ChannelName
    {
        QString upper;
        QString lower;
    };
    virtual ChannelName channelName(int block) const = 0;
    // Decodes the name in a ReadMemory reply (doubled DLEs collapsed) to a
    // read of `block` as the Channel Names page's read does, puts it into
    // that block's boxes and returns it; nothing, changing nothing, when the
    // reply is too short for a name.
    virtual std::optional<ChannelName> showChannelNameReply(int block, const QByteArray &collapsedReply) = 0;
    // The editor has read all sixteen names: with write permission their
    // write and the Ethernet reset are offered. The page's own read flag is
    // left as it is.
    virtual void channelNamesReadByEditor() = 0;
    // The name boxes hold the sixteen names whole: read complete on this
    // connection (by the page or the editor), edits of them included.
    virtual bool channelNamesHeld() const = 0;
};

} // namespace macro
