#pragma once

#include "link/unitlink.h"
#include "macro/macroeditorhost.h"
#include "power/channelnamescodec.h"
#include "power/macrotriggerscodec.h"
#include "support/recordingprompts.h"

#include <QList>

#include <array>

// The main window as the macro editor sees it: boxes held as values, every
// trigger write recorded, the link a real one (unconnected until a test
// connects it). Records and name replies are decoded with the pages' codecs.
class FakeEditorHost : public macro::MacroEditorHost
{
public:
    UnitLink &link() override { return unitLink; }
    Prompts &prompts() override { return recorder; }
    QString UnitTypeCode() const override { return unitTypeCode; }
    bool LoggedIn() const override { return loggedIn; }
    QString unitName() const override { return name; }
    QString unitLocation() const override { return location; }
    macro::MacroTrigger macroTrigger(int k) const override { return triggers.at(size_t(k)); }
    void setMacroTrigger(int k, const macro::MacroTrigger &t) override
    {
        triggers.at(size_t(k)) = t;
        triggerWrites.append(k);
    }
    void setMacroTriggersImported() override
    {
        imported = true;
        triggersHeld = true;
    }
    bool macroTriggersHeld() const override { return triggersHeld; }

    bool showTriggerRecord(int k, const QByteArray &record) override
    {
        const auto decoded = macrotriggers::decodeRecord(record);
        if (!decoded)
            return false;
        const macrotriggers::MacroTriggerFields f = macrotriggers::shownTrigger(*decoded).fields;
        triggers.at(size_t(k)) = {f.name, f.page, f.address, f.enabled};
        return true;
    }
    void macroTriggersReadByEditor() override
    {
        ++triggersReadCalls;
        triggersHeld = true;
    }
    ChannelName channelName(int block) const override { return names.at(size_t(block)); }
    std::optional<ChannelName> showChannelNameReply(int block, const QByteArray &collapsedReply) override
    {
        const auto data = channelnames::blockData(block, collapsedReply);
        if (!data)
            return std::nullopt;
        const channelnames::NameLines lines = channelnames::decodeBlock(*data);
        names.at(size_t(block)) = {lines.upper, lines.lower};
        return names.at(size_t(block));
    }
    void channelNamesReadByEditor() override
    {
        ++namesReadCalls;
        namesHeld = true;
    }
    bool channelNamesHeld() const override { return namesHeld; }

    RecordingPrompts recorder;
    UnitLink unitLink{&recorder};
    QString unitTypeCode;
    bool loggedIn = true;
    QString name = QStringLiteral("  Rack 4\t ");
    QString location = QStringLiteral(" Studio B  ");
    macro::MacroTriggers triggers;
    QList<int> triggerWrites;
    bool imported = false;
    // The boxes hold what a complete read or an import put there; the
    // editor reads only what they do not hold.
    bool triggersHeld = true;
    bool namesHeld = true;
    std::array<ChannelName, kNameBlockCount> names{};
    int triggersReadCalls = 0;
    int namesReadCalls = 0;
};
