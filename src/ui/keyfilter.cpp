#include "ui/keyfilter.h"

#include "link/prompts.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class KeyFilter : public QObject
{
public:
    KeyFilter(QLineEdit *box, KeyRule rule, Prompts &prompts, int maxChars)
        : QObject(box), m_box(box), m_rule(std::move(rule)), m_prompts(prompts), m_max(maxChars),
          m_last(box->text())
    {
        // textEdited comes before textChanged, so m_last still holds the
        // text before the user's edit when the guard looks at it.
        connect(box, &QLineEdit::textEdited, this, &KeyFilter::guardLength);
        connect(box, &QLineEdit::textChanged, this, [this] { m_last = m_box->text(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        const std::optional<QChar> typed = typedCharacter(*static_cast<QKeyEvent *>(event));
        if (!typed)
            return false;
        const std::optional<QChar> kept = m_rule ? m_rule(*typed) : typed;
        if (!kept)
            return refuse();
        if (kept->unicode() < 32 || kept->unicode() == 127)
            return false; // Backspace and the other editing keys do their usual work
        if (m_max > 0 && m_box->text().size() - m_box->selectedText().size() >= m_max)
            return refuse();
        if (*kept == *typed)
            return false;
        m_box->insert(QString(*kept));
        return true;
    }

private:
    bool refuse()
    {
        m_prompts.beep();
        return true;
    }

    // A paste or a drop may not make the text longer than the limit, even
    // where code filled the box beyond it; removing characters is always fine.
    void guardLength(const QString &edited)
    {
        if (m_max <= 0 || edited.size() <= m_max || onlyRemoved(edited))
            return;
        m_box->setText(edited.left(m_max));
    }

    bool onlyRemoved(const QString &edited) const
    {
        if (edited.size() >= m_last.size())
            return false;
        qsizetype same = 0;
        while (same < edited.size() && edited.at(same) == m_last.at(same))
            ++same;
        return QStringView(m_last).endsWith(QStringView(edited).mid(same));
    }

    QLineEdit *m_box;
    KeyRule m_rule;
    Prompts &m_prompts;
    int m_max;
    QString m_last;
};

} // namespace

std::optional<QChar> typedCharacter(const QKeyEvent &event)
{
    const int key = event.key();
    switch (key) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    case Qt::Key_Escape: return QChar(27);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete: return std::nullopt;
    default: break;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QChar(static_cast<char16_t>(key - Qt::Key_A + 1));
    // Keys that type nothing (arrows, Home, End, function keys) have no text.
    const QString text = event.text();
    if (text.size() != 1)
        return std::nullopt;
    return text.at(0);
}

void installKeyFilter(QLineEdit *box, KeyRule rule, Prompts &prompts, int maxChars)
{
    box->installEventFilter(new KeyFilter(box, std::move(rule), prompts, maxChars));
}
