#pragma once
// A plain drawing surface whose painting and mouse handling are done by its
// owner: the owner installs handlers, and every repaint asked by the
// windowing system or by the program runs the paint handler with a painter on
// this surface; presses, moves and releases of the mouse run the others.
#include <QWidget>
#include <functional>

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
