/*
 * Sets and reads one palette role's colour in a widget's Active and Inactive groups only, leaving
 * the Disabled group untouched.
 */
#include "ui/colours.h"

#include <QWidget>

void setTextColour(QWidget *w, QPalette::ColorRole role, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Active, role, colour);
    p.setColor(QPalette::Inactive, role, colour);
    w->setPalette(p);
}

QColor textColour(const QWidget *w, QPalette::ColorRole role)
{
    return w->palette().color(QPalette::Active, role);
}
