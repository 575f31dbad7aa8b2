#pragma once

#include "link/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Prompts for the tests: records every box and answers from a script, so no
// test can hang on a modal dialog.
class RecordingPrompts : public Prompts
{
public:
    struct Shown {
        QString text;
        QString title;
    };
    // A file dialog as it was asked for; the suffix only for a save dialog.
    struct FileDialog {
        bool save = false;
        QString caption;
        QString filter;
        QString defaultSuffix;
    };

    void message(const QString &text, const QString &title, Icon) override { shown.append({text, title}); }
    bool question(const QString &text, const QString &title) override
    {
        shown.append({text, title});
        if (whileAsking)
            whileAsking();
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Answers with the next of `files` as it stands: the suffix a real save
    // dialog would add is the test's to write.
    QString openFileName(const QString &caption, const QString &filter) override
    {
        fileDialogs.append({false, caption, filter, QString()});
        if (whileChoosingFile)
            whileChoosingFile();
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString saveFileName(const QString &caption, const QString &filter, const QString &defaultSuffix) override
    {
        fileDialogs.append({true, caption, filter, defaultSuffix});
        if (whileChoosingFile)
            whileChoosingFile();
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    void beep() override { ++beeps; }

    QStringList texts() const
    {
        QStringList t;
        for (const Shown &s : shown)
            t.append(s.text);
        return t;
    }
    void clear()
    {
        shown.clear();
        beeps = 0;
    }

    QList<Shown> shown;
    QList<bool> answers;
    // Runs while a question is open, as events served by a modal box would.
    std::function<void()> whileAsking;
    // Runs while a file dialog is open, likewise.
    std::function<void()> whileChoosingFile;
    QStringList files;
    QList<FileDialog> fileDialogs;
    int beeps = 0;
};
