#include "app/macroeditorlink.h"

#include "app/frmmainform.h"
#include "power/macrotriggerspage.h"
#include "settings/networkpage.h"

UnitLink &MacroEditorLink::link()
{
    return m_window.link();
}

Prompts &MacroEditorLink::prompts()
{
    return m_window.prompts();
}

QString MacroEditorLink::UnitTypeCode() const
{
    return m_window.UnitTypeCode();
}

bool MacroEditorLink::LoggedIn() const
{
    return m_window.LoggedIn();
}

QString MacroEditorLink::unitName() const
{
    return m_pages.network->unitNameText();
}

QString MacroEditorLink::unitLocation() const
{
    return m_pages.network->unitLocationText();
}

macro::MacroTrigger MacroEditorLink::macroTrigger(int k) const
{
    const macrotriggers::MacroTriggerFields f = m_pages.macroTriggers->trigger(k);
    return {f.name, f.page, f.address, f.enabled};
}

void MacroEditorLink::setMacroTrigger(int k, const macro::MacroTrigger &t)
{
    m_pages.macroTriggers->setTrigger(k, {t.name, t.page, t.address, t.enabled});
}

void MacroEditorLink::setMacroTriggersImported()
{
    m_pages.macroTriggers->setMacroTriggersImported(true);
}
