#pragma once

#include "macro/macrofile.h"

#include <QString>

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
};

} // namespace macro
