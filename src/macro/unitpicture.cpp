/*
 * Paints the editor's unit picture pieces with QPainter: an LED whose fill follows a two-bit
 * picture number, a fuse cartridge and a rounded outline in a given colour. Each widget sets
 * WA_TransparentForMouseEvents, so mouse events go to whatever lies beneath it.
 */
#include "macro/unitpicture.h"

#include "ui/colours.h"

#include <QPainter>

namespace macro {

LedPicture::LedPicture(QWidget *parent) : QWidget(parent)
{
    // The fixed size is taken from sizeHint, which gives 20 x 19.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LedPicture::setPicture(int picture)
{
    // Masking with 3 maps any value into 0 to 3; for example, 6 becomes 2 (green). Setting the
    // picture already shown skips the repaint.
    const int p = picture & 3;
    if (p == m_picture)
        return;
    m_picture = p;
    update();
}

QColor LedPicture::colourOf(int picture)
{
    switch (picture & 3) {
    case Red: return StateColour::Red;
    case Green: return StateColour::Green;
    case Orange: return StateColour::Orange;
    // Only Grey (0) is left after the mask.
    default: return QColor(192, 192, 192);
    }
}

void LedPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(colourOf(m_picture));
    // Insets of 2.5 and 2 pixels turn the 20 x 19 widget into a 15 x 15 circle, kept inside the
    // edges with its 1-pixel pen.
    p.drawEllipse(QRectF(rect()).adjusted(2.5, 2, -2.5, -2));
}

FusePicture::FusePicture(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FusePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // After the half-pixel insets the height is 29; the two 5-pixel caps leave 19 for the glass
    // body.
    const QRectF r = QRectF(rect()).adjusted(2.5, 0.5, -2.5, -0.5);
    const qreal cap = 5;
    // Two metal caps and the glass body between them, the wire through it.
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(QColor(176, 176, 176));
    p.drawRect(QRectF(r.left(), r.top(), r.width(), cap));
    p.drawRect(QRectF(r.left(), r.bottom() - cap, r.width(), cap));
    p.setBrush(QColor(236, 236, 228));
    p.drawRect(QRectF(r.left() + 1, r.top() + cap, r.width() - 2, r.height() - 2 * cap));
    p.drawLine(QPointF(r.center().x(), r.top() + cap), QPointF(r.center().x(), r.bottom() - cap));
}

OutlineShape::OutlineShape(QColor colour, int radius, QWidget *parent)
    : QWidget(parent), m_colour(colour), m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OutlineShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_colour, 1.5));
    p.setBrush(Qt::NoBrush);
    // The 1-pixel inset keeps the 1.5-wide pen inside the widget's edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), m_radius, m_radius);
}

} // namespace macro
