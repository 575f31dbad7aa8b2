#pragma once

#include <QColor>
#include <QWidget>

// The drawn pieces of the editor's unit picture and list: LEDs, fuses and
// outlines. Each is a plain widget that paints itself; none takes clicks.
namespace macro {

// An LED of the unit picture, 20 x 19 pixels, showing one of four pictures.
class LedPicture : public QWidget
{
    Q_OBJECT
public:
    enum Picture { Grey = 0, Red = 1, Green = 2, Orange = 3 };

    explicit LedPicture(QWidget *parent = nullptr);

    // 0 grey, 1 red, 2 green, 3 orange; other values are taken modulo 4.
    void setPicture(int picture);
    int picture() const { return m_picture; }
    static QColor colourOf(int picture);

    QSize sizeHint() const override { return {20, 19}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_picture = Grey;
};

// A fuse: a small upright cartridge.
class FusePicture : public QWidget
{
    Q_OBJECT
public:
    explicit FusePicture(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {14, 30}; }

protected:
    void paintEvent(QPaintEvent *) override;
};

// A rectangle drawn just inside the widget's edges, over whatever lies
// beneath it: the outline of the list's selected row and the fuse blocks.
class OutlineShape : public QWidget
{
    Q_OBJECT
public:
    OutlineShape(QColor colour, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor m_colour;
    int m_radius;
};

} // namespace macro
