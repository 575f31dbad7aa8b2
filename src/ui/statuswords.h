#pragma once

#include <QString>

#include <functional>

// What one status line says. The line belongs to the user's last action: its
// words (progress, done, failed, cut off) stay until the user acts again. A
// poll running beside it has words of its own: its failure is said beside
// the action's words, never in place of them, and its recovery takes back
// only its own words; its routine text shows only where no action has
// spoken since the action that started the poll handed the line over.
class StatusWords
{
public:
    explicit StatusWords(std::function<void(const QString &)> paint) : m_paint(std::move(paint)) {}

    // The words of an action of the user's; a poll's words go with the old ones.
    void say(const QString &text);
    // The action that starts a poll lets the poll's words replace its own.
    void handToPoll();
    // A poll's failure; empty when its last run went well.
    void pollFailed(const QString &text);
    // A poll's routine text.
    void pollRoutine(const QString &text);

    // The line as shown.
    QString text() const;

    static inline const QString kSeparator = QStringLiteral("; ");

private:
    void paint();

    std::function<void(const QString &)> m_paint;
    QString m_action;
    // The action's words may give way to the poll's.
    bool m_handedToPoll = false;
    QString m_poll;
    bool m_pollFailed = false;
};
