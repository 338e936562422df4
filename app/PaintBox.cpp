/*
 * Forwards the surface's painting and mouse events to the handlers its owner set, doing nothing
 * for an unset one, and shows a raster in place as an image.
 */
#include "app/PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "render/RenderBuffers.h"

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!OnPaint) return;
    QPainter painter(this);
    OnPaint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(*event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(*event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) OnMouseUp(*event);
}

QImage ImageOf(const Bitmap32& bitmap) {
    if (bitmap.Width() == 0 || bitmap.Height() == 0) return QImage();
    // The image shares the raster's memory, with rows of 4 bytes per pixel.
    return QImage(reinterpret_cast<const uchar*>(bitmap.ScanLine(0)), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_RGB32);
}
