#pragma once

#include <QColor>

// The fixed state colours every window and page shows.
namespace StateColour {

inline const QColor Red(255, 0, 0);
inline const QColor Green(0, 255, 0);
inline const QColor Orange(255, 128, 0);
inline const QColor Black(0, 0, 0);

} // namespace StateColour
