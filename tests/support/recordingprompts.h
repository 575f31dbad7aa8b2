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

    void message(const QString &text, const QString &title, Icon) override { shown.append({text, title}); }
    bool question(const QString &text, const QString &title) override
    {
        shown.append({text, title});
        if (whileAsking)
            whileAsking();
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    QString openFileName(const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString saveFileName(const QString &, const QString &) override
    {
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
    QStringList files;
    int beeps = 0;
};
