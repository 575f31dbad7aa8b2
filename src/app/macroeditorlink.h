#pragma once

#include "macro/macroeditorhost.h"

class frmMainForm;
struct Pages;

// The macro editor's view of the main window: its link and prompts, and the
// boxes of the pages the editor reads and fills.
class MacroEditorLink : public macro::MacroEditorHost
{
public:
    MacroEditorLink(frmMainForm &window, const Pages &pages) : m_window(window), m_pages(pages) {}

    UnitLink &link() override;
    Prompts &prompts() override;
    QString UnitTypeCode() const override;
    bool LoggedIn() const override;
    QString unitName() const override;
    QString unitLocation() const override;
    macro::MacroTrigger macroTrigger(int k) const override;
    void setMacroTrigger(int k, const macro::MacroTrigger &trigger) override;
    void setMacroTriggersImported() override;
    bool macroTriggersHeld() const override;
    bool showTriggerRecord(int k, const QByteArray &record) override;
    void macroTriggersReadByEditor() override;
    ChannelName channelName(int block) const override;
    std::optional<ChannelName> showChannelNameReply(int block, const QByteArray &collapsedReply) override;
    void channelNamesReadByEditor() override;
    bool channelNamesHeld() const override;

private:
    frmMainForm &m_window;
    const Pages &m_pages;
};
