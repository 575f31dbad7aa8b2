/*
 * Attaches a filter, owned by the widget, that runs a callback when the focus leaves the widget
 * for another control. One shared flag keeps such callbacks from nesting.
 */
#include "ui/focusleave.h"

#include <QFocusEvent>
#include <QWidget>

namespace {

// Shared by every filter. It is set while any rule runs, so focus moves that a rule itself causes
// start no other rule.
bool g_inRule = false;

class FocusLeaveFilter : public QObject
{
public:
    FocusLeaveFilter(QWidget *widget, std::function<void()> rule)
        : QObject(widget), m_widget(widget), m_rule(std::move(rule))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_widget || event->type() != QEvent::FocusOut || g_inRule)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening a popup or switching windows is not treated as leaving the box.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // A box that loses the focus because it was disabled was not left by the user.
        if (!m_widget->isEnabled())
            return false;
        g_inRule = true;
        m_rule();
        g_inRule = false;
        return false;
    }

private:
    QWidget *m_widget;
    std::function<void()> m_rule;
};

} // namespace

void onFocusLeave(QWidget *widget, std::function<void()> rule)
{
    widget->installEventFilter(new FocusLeaveFilter(widget, std::move(rule)));
}
