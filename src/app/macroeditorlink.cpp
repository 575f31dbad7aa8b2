/*
 * Adapts the main window and its pages to the macro editor's host interface. Link, prompts, unit
 * type code and login state pass straight through to the window. Unit name, location, macro
 * triggers and channel names are read from and written to the Network, Macro Triggers and Channel
 * Names pages. Trigger fields are copied one by one between the page's struct and the editor's.
 * Name replies the editor reads are decoded and shown on the Channel Names page, and each page is
 * told when the editor has read its data.
 */
#include "app/macroeditorlink.h"

#include "app/frmmainform.h"
#include "power/channelnamespage.h"
#include "power/macrotriggerspage.h"
#include "settings/networkpage.h"

// The editor names the name blocks as the Channel Names page does.
static_assert(macro::MacroEditorHost::kMainNameBlock == channelnames::kMainBlock);
static_assert(macro::MacroEditorHost::kBackupNameBlock == channelnames::kBackupBlock);
static_assert(macro::MacroEditorHost::kFirstOutletNameBlock == channelnames::kFirstOutletBlock);
static_assert(macro::MacroEditorHost::kNameBlockCount == channelnames::kBlockCount);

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
    // The braces fill name, page, address and enabled in that order, so they must follow the field
    // order of macro::MacroTrigger.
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

bool MacroEditorLink::macroTriggersHeld() const
{
    return m_pages.macroTriggers->triggersHeld();
}

bool MacroEditorLink::showTriggerRecord(int k, const QByteArray &record)
{
    return m_pages.macroTriggers->showTriggerRecord(k, record);
}

void MacroEditorLink::macroTriggersReadByEditor()
{
    m_pages.macroTriggers->triggersReadElsewhere();
}

macro::MacroEditorHost::ChannelName MacroEditorLink::channelName(int block) const
{
    // A block outside 0 to kBlockCount - 1 gives an empty name without asking the page.
    if (block < 0 || block >= channelnames::kBlockCount)
        return {};
    const channelnames::NameLines lines = m_pages.channelNames->name(block);
    return {lines.upper, lines.lower};
}

std::optional<macro::MacroEditorHost::ChannelName> MacroEditorLink::showChannelNameReply(int block,
                                                                                       const QByteArray &collapsedReply)
{
    if (block < 0 || block >= channelnames::kBlockCount)
        return std::nullopt;
    // When blockData finds no data for this block, the page is left unchanged and nullopt is
    // returned.
    const std::optional<QByteArray> data = channelnames::blockData(block, collapsedReply);
    if (!data)
        return std::nullopt;
    const channelnames::NameLines lines = channelnames::decodeBlock(*data);
    // The decoded lines are stored on the page before they are returned, so the page shows the
    // same name the editor read.
    m_pages.channelNames->setName(block, lines);
    return ChannelName{lines.upper, lines.lower};
}

void MacroEditorLink::channelNamesReadByEditor()
{
    m_pages.channelNames->namesReadElsewhere();
}

bool MacroEditorLink::channelNamesHeld() const
{
    return m_pages.channelNames->namesHeld();
}
