#include "ui/statuswords.h"

void StatusWords::say(const QString &text)
{
    m_action = text;
    m_handedToPoll = false;
    m_poll.clear();
    m_pollFailed = false;
    paint();
}

void StatusWords::handToPoll()
{
    m_handedToPoll = true;
}

void StatusWords::pollFailed(const QString &text)
{
    // A recovery takes back a failure only, not the routine text.
    if (text.isEmpty() && !m_pollFailed)
        return;
    if (m_handedToPoll)
        m_action.clear();
    m_poll = text;
    m_pollFailed = !text.isEmpty();
    paint();
}

void StatusWords::pollRoutine(const QString &text)
{
    // Never beside or over what an action still says.
    if (!m_action.isEmpty() && !m_handedToPoll)
        return;
    m_action.clear();
    m_poll = text;
    m_pollFailed = false;
    paint();
}

QString StatusWords::text() const
{
    if (m_poll.isEmpty())
        return m_action;
    if (m_action.isEmpty())
        return m_poll;
    return m_action + kSeparator + m_poll;
}

void StatusWords::paint()
{
    m_paint(text());
}
