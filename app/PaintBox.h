#pragma once
// A plain drawing surface whose painting is done by its owner: the owner
// installs a handler, and every repaint asked by the windowing system or by
// the program runs it with a painter on this surface.
#include <QWidget>
#include <functional>

class QPainter;

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};
