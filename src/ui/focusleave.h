#pragma once

#include <functional>

class QWidget;

// Runs `rule` each time the focus leaves the widget for another control of
// its window. It does not run when the focus goes to a popup or to another
// window (a message box included), while the widget is disabled, or inside
// another such rule, so a rule that shows a message box cannot set off a
// chain of rules.
void onFocusLeave(QWidget *widget, std::function<void()> rule);
