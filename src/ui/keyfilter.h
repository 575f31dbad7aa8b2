#pragma once

#include <QChar>
#include <functional>
#include <optional>

class Prompts;
class QKeyEvent;
class QLineEdit;

// What a typed character becomes in a box: none refuses it.
using KeyRule = std::function<std::optional<QChar>(QChar)>;

// The character a key press types, as a box's key-press rule sees it:
// Backspace 8, Enter 13, Escape 27, Ctrl+A to Ctrl+Z 1 to 26, other keys
// the character they type. Keys that type nothing (arrows, Delete, Home,
// End, function keys) and Tab, which moves the focus, give none.
std::optional<QChar> typedCharacter(const QKeyEvent &event);

// Filters every key typed into the box through `rule` (may be empty): a
// refused key is dropped with a beep, a replaced one is inserted in its
// place. With `maxChars` above 0, typing and pasting cannot make the text
// longer than that; text set by code is never cut.
void installKeyFilter(QLineEdit *box, KeyRule rule, Prompts &prompts, int maxChars = 0);
