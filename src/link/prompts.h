#pragma once

#include <QString>

// Every message box, question, file dialog and beep of the tool goes through
// this interface, so the tests can answer them without a modal window.
class Prompts
{
public:
    enum class Icon { None, Information, Warning, Critical };

    virtual ~Prompts() = default;
    // A modal box with one OK button.
    virtual void message(const QString &text, const QString &title, Icon icon = Icon::None) = 0;
    // A modal Yes/No question; true for Yes.
    virtual bool question(const QString &text, const QString &title) = 0;
    // Empty when the user cancels.
    virtual QString openFileName(const QString &caption, const QString &filter) = 0;
    // The dialog adds `defaultSuffix` (without the dot) to a name typed without
    // one before it asks whether to replace an existing file, so the name it
    // returns is the file to write.
    virtual QString saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix) = 0;
    virtual void beep() = 0;
};
