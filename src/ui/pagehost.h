#pragma once

#include <QString>
#include <QStringList>

class Prompts;
class UnitLink;

// What a settings page needs of the main window that holds it.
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

    // The Memory Read/Write Status line.
    virtual void setMemoryStatus(const QString &text) = 0;
    virtual void EnableLabels(const QString &containerName) = 0;

    // Every tab at once, as a transaction locks and unlocks the window.
    virtual void setAllTabsEnabled(bool enabled) = 0;
    virtual void setTabShown(int index, bool shown) = 0;
    // Selects a Relay ID option from code, running its handler.
    virtual void selectUnitOption(int index) = 0;

    // Controls of the window or of other pages, by object name; names that
    // do not exist (yet) are skipped.
    virtual void setNamedEnabled(const QStringList &names, bool enabled) = 0;
    virtual void setNamedVisible(const QStringList &names, bool visible) = 0;
    // Empties the fields of the page on that tab.
    virtual void clearTabFields(int tab) = 0;

    // The unit type found by the settings read: "", "630" or "JXV".
    virtual QString UnitTypeCode() const = 0;
    virtual void setUnitTypeCode(const QString &code) = 0;
    virtual int ConnectedPort() const = 0;
};
