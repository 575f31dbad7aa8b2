#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The fixed state colours every window and page shows.
namespace StateColour {

inline const QColor Red(255, 0, 0);
inline const QColor Green(0, 255, 0);
inline const QColor Orange(255, 128, 0);
inline const QColor Black(0, 0, 0);

} // namespace StateColour

// A control's text in a state colour while it is enabled; a disabled control
// keeps the palette's grey.
void setTextColour(QWidget *w, QPalette::ColorRole role, const QColor &colour);
// The colour setTextColour gave (the palette's own while none was given).
QColor textColour(const QWidget *w, QPalette::ColorRole role);
