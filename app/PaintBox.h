#pragma once
// A plain drawing surface whose painting and mouse handling are done by its
// owner: the owner installs handlers, and every repaint asked by the
// windowing system or by the program runs the paint handler with a painter on
// this surface; presses, moves and releases of the mouse run the others.
#include <QImage>
#include <QWidget>
#include <functional>

class Bitmap32;
class QMouseEvent;
class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> OnPaint;
    std::function<void(const QMouseEvent&)> OnMouseDown, OnMouseMove, OnMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A raster of 32-bit pixel words 0x00RRGGBB seen in place as an image, to be
// drawn on an opaque surface (the top byte is 0, not an opacity). Valid while
// the raster keeps its size.
QImage ImageOf(const Bitmap32& bitmap);
