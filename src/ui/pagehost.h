#pragma once

#include <QString>
#include <QStringList>

class Prompts;
class StatusWords;
class UnitLink;

// The tabs of the main window, in their order.
enum class Tab {
    NetworkSettings = 0,
    TcpPortPrivileges,
    WebBrowserSecurity,
    ChannelNames,
    MacroTriggers,
    OneWireSettings,
    ChangeoverOptions,
    FirmwareVersions,
    InvisibleStorage,
};
constexpr int kTabCount = 9;

// What a page needs of the main window that holds it. Pages never name
// another page's controls: what crosses pages goes through these calls.
class PageHost
{
public:
    virtual ~PageHost() = default;

    virtual UnitLink &link() = 0;
    virtual Prompts &prompts() = 0;

    // Write permission: granted by the settings read, withdrawn on connect
    // and disconnect.
    virtual bool LoggedIn() const = 0;
    virtual void CheckPassword() = 0;
    // The connection fields may be edited (no connection).
    virtual bool Disconnected() const = 0;
    // The window has been disconnected since its last connect.
    virtual bool DisconnectDone() const = 0;

    // The Memory Read/Write Status line: a click's words, and what a poll
    // says beside them.
    virtual void setMemoryStatus(const QString &text) = 0;
    virtual QString memoryStatus() const = 0;
    virtual StatusWords &statusWords() = 0;
    // Enables the labels whose own container has this name.
    virtual void EnableLabels(const QString &containerName) = 0;

    // Every tab at once, as a transaction locks and unlocks the window.
    virtual void setAllTabsEnabled(bool enabled) = 0;
    virtual void setTabShown(Tab tab, bool shown) = 0;
    // Selects a Relay ID option from code, running its handler.
    virtual void selectUnitOption(int index) = 0;
    // Frames by name, wherever they lie in the window: the network read and
    // write open and lock the privilege and security frames with their own.
    virtual void setFramesEnabled(const QStringList &frameNames, bool enabled) = 0;
    // The window's own buttons beside the pages.
    virtual void setResetEthernetEnabled(bool enabled) = 0;
    virtual void setHelpEnabled(bool enabled) = 0;

    // Empties the fields of the page on that tab.
    virtual void clearPage(Tab tab) = 0;
    // A network read has ended well: every page may offer its own read.
    virtual void networkReadCompleted() = 0;

    // The unit type found by the settings read: "", "630" or "JXV". Setting
    // it tells every page, which show or hide their items for it.
    virtual QString UnitTypeCode() const = 0;
    virtual void setUnitTypeCode(const QString &code) = 0;
    // 1, 2 or 3 when the connection's port is control port A, B or C as the
    // last complete network read found them; else 0.
    virtual int ConnectedPort() const = 0;
    // The text of txtSleepDelay: the pause in milliseconds the changeover
    // page makes after a good read or startup save.
    virtual QString sleepDelayText() const = 0;
};
