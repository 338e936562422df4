// The main window's drawing surfaces besides the fields: the value list
// under the mouse, the domain panel with its picture and spot, the w-meter,
// and the mouse manoeuvres of the curvature panel, the domain panel and the
// meter.
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTableWidget>
#include <iterator>
#include <string>

#include "app/FQuelvarin.h"
#include "app/NumberFormat.h"
#include "geometry/FMapR3R6.h"
#include "render/FDrawParamSurf.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "ui_FQuelvarin.h"

namespace {

Vector2Int PositionOf(const QMouseEvent& event) {
    const QPoint p = event.position().toPoint();
    return {p.x(), p.y()};
}

TShiftState ShiftOf(const QMouseEvent& event) {
    return {event.modifiers().testFlag(Qt::ShiftModifier), event.modifiers().testFlag(Qt::ControlModifier)};
}

// The spot: an octagon of 8 x 8 pixels with cut corners around (x, y), as
// the corners of its outline in drawing order, the first repeated last.
constexpr Vector2Int spotOutline[] = {{-4, 1}, {-2, 3}, {1, 3}, {3, 1}, {3, -2}, {1, -4}, {-2, -4}, {-4, -2}, {-4, 1}};

}  // namespace

DomainCoordinates TQuelvarin::Coordinates() const {
    return {min3D, max3D, Vector3(max3D[1] - min3D[1], max3D[2] - min3D[2], max3D[3] - min3D[3])};
}

// ---------------------------------------------------------------------------
// The value list

void TQuelvarin::ComputeAndShowData(const Vector3& x) {
    int secFFRank = 0, veronRank = 0;
    double hNorm = 0, energy = 0;
    try {
        if (!theMap->ComputeVeroneseInvariants(x, secFFRank, veronRank, hNorm, energy)) return;
    } catch (const std::exception& e) {
        // A formula that cannot be evaluated here: said in the status bar,
        // which the next moves may repeat without stopping the user.
        ui->InfoBar->showMessage(QString::fromUtf8(e.what()));
        return;
    }
    // The titles and the row names stay as InitializeValueList wrote them;
    // only the value column changes. A value too long for its column is
    // written shorter.
    const QFont font = ui->FunctionValues1->font();
    const auto fits = [&](const std::string& text) { return FitsValueColumn(font, 1, QString::fromStdString(text)); };
    auto fixed = [&](double value) { return QString::fromStdString(FixedNotationThatFits(value, 14, 10, fits)); };
    const QString values[] = {
        fixed(x[1]),  fixed(x[2]),  fixed(x[3]), QString::number(secFFRank), QString::number(veronRank),
        fixed(hNorm), fixed(energy)};
    for (int row = 0; row < int(std::size(values)); ++row) ui->FunctionValues1->item(row, 1)->setText(values[row]);
    ui->FunctionValues1->repaint();
}

// ---------------------------------------------------------------------------
// The domain panel

void TQuelvarin::FillDomainWithFunction() {
    domainPicture.Fill(*theMap, Coordinates(), xDom[3], reinterpret_cast<uint32_t*>(domBmp.bits()),
                       domBmp.bytesPerLine() / 4);
}

// The pixel words of domBmp leave the top byte 0; the panel's picture is
// opaque, as its image format wants.
void TQuelvarin::ShowDomainBitmap() {
    for (int y = 0; y < domainSide; ++y) {
        const auto* from = reinterpret_cast<const uint32_t*>(domBmp.constScanLine(y));
        auto* to = reinterpret_cast<uint32_t*>(domCanvas.scanLine(y));
        for (int x = 0; x < domainSide; ++x) to[x] = from[x] | 0xFF000000u;
    }
    thereIsSpot = false;
    ui->DomainBox->update();
}

void TQuelvarin::RepaintDomainPanel() {
    ShowDomainBitmap();
    DrawSpot(xDom);
}

void TQuelvarin::DrawSpot(Vector2Int pt) {
    if (thereIsSpot) InvertSpotOutline(prevSpot);
    InvertSpotOutline(pt);
    prevSpot = pt;
    thereIsSpot = true;
    ui->DomainBox->update();
}

void TQuelvarin::DrawSpot(const Vector3& x) { DrawSpot(Coordinates().Pixel(x)); }

// Each side of the outline leaves out its end pixel, so every pixel of the
// outline is inverted exactly once and a second call restores the picture.
// The sides are straight or diagonal: one step per pixel.
void TQuelvarin::InvertSpotOutline(Vector2Int pt) {
    for (size_t k = 0; k + 1 < std::size(spotOutline); ++k) {
        const Vector2Int from = spotOutline[k], to = spotOutline[k + 1];
        const int dx = (to.x > from.x) - (to.x < from.x), dy = (to.y > from.y) - (to.y < from.y);
        for (Vector2Int p = from; p != to; p = {p.x + dx, p.y + dy}) {
            // pt may lie anywhere for a point outside the box.
            const qint64 x = qint64(pt.x) + p.x, y = qint64(pt.y) + p.y;
            if (x < 0 || y < 0 || x >= domCanvas.width() || y >= domCanvas.height()) continue;
            reinterpret_cast<uint32_t*>(domCanvas.scanLine(int(y)))[x] ^= 0x00FFFFFFu;
        }
    }
}

// The panel shows what was drawn on it; before any reading it is white.
void TQuelvarin::OnPaintDomBox(QPainter& canvas) {
    if (alreadyParsed) canvas.drawImage(0, 0, domCanvas);
    else canvas.fillRect(rctDomain, Qt::white);
}

void TQuelvarin::OnMouseMoveInDomain(const QMouseEvent& event) {
    if (!alreadyParsed) return;
    const Vector2Int pixel = PositionOf(event);
    const DomainCoordinates box = Coordinates();
    Vector3 p;
    p[1] = box.U(pixel.x);
    p[2] = box.V(pixel.y);
    p[3] = xDom[3];
    ComputeAndShowData(p);
    if (!event.buttons().testFlag(Qt::LeftButton)) return;
    xDom = p;
    DrawSpot(pixel);
    DrawScene();
    // The document follows the fields, so that a later save writes the
    // point shown; a drag alone does not count as a change to save.
    for (int i = 1; i <= 2; ++i) {
        const std::string text = PointFieldText(xDom[i]);
        WritePointField(i, text);
        InputStrs.SetPoint(i, text);
    }
}

// ---------------------------------------------------------------------------
// The w-meter

void TQuelvarin::DrawCursor() { ui->wMeter->repaint(); }

void TQuelvarin::WritePointField(int i, const std::string& text) {
    // A text set by the program is not typing: the change handler, which
    // follows the user's edits only, does not see it.
    compEdit[i]->setText(QString::fromStdString(text));
    compEdit[i]->repaint();
}

void TQuelvarin::OnMouseMoveInWCursor(const QMouseEvent& event) {
    if (!alreadyParsed) return;
    const int X = PositionOf(event).x;
    if (!event.buttons().testFlag(Qt::LeftButton)) {
        Vector3 p = xDom;
        p[3] = Coordinates().W(X);
        ComputeAndShowData(p);
        return;
    }
    if (X <= 0 || X >= meterWidth || X == wCrsPos) return;
    wCrsPos = X;
    xDom[3] = Coordinates().W(X);
    std::string text;
    FormatFloatTruncated(8, text, xDom[3]);
    WritePointField(3, text);
    // What the meter moved is what a later save writes.
    InputStrs.SetPoint(3, text);
    dirty = true;
    DrawCursor();
    DrawScene();
}

void TQuelvarin::OnMouseUpInCursor(const QMouseEvent&) {
    if (!alreadyParsed) return;
    FillDomainWithFunction();
    ShowDomainBitmap();
    DrawSpot(prevSpot);
}

// ---------------------------------------------------------------------------
// The curvature panel: a right-drag rotates the surface shown, translates it
// with Ctrl held and scales it (the focal locus: its cube) with Shift held.

void TQuelvarin::OnMouseDown(const QMouseEvent& event) {
    if (!alreadyParsed) return;
    ui->InfoBar->clearMessage();
    firstPt = PositionOf(event);
    tracking = event.buttons().testFlag(Qt::RightButton);
}

void TQuelvarin::OnMouseMove(const QMouseEvent& event) {
    // Without a whole surface of the point there is nothing to move.
    if (!alreadyParsed || !alreadyDrawn || !tracking) return;
    const Vector2Int pt = PositionOf(event);
    if (showVeronese) {
        paramSurfDrawer.MoveSurface(ShiftOf(event), firstPt, pt);
        ui->MainBox->repaint();
    } else if (!printingFocalLocus) {
        // Every step moves the camera at once; its picture follows when the
        // one being drawn is done, the latest step winning. A print on its
        // way would be stopped by it: the picture stays still until the
        // print has its own.
        focalDragGrain = implicitRenderer.grain;
        implicitRenderer.MoveSurface(ShiftOf(event), firstPt, pt);
        focalRest.start();
    }
    firstPt = pt;
}

void TQuelvarin::OnMouseUp(const QMouseEvent&) {
    tracking = false;
    if (!focalRest.isActive()) return;
    focalRest.stop();
    RedrawFocalAtRest();
}

void TQuelvarin::RedrawFocalAtRest() {
    if (showVeronese || focalDragGrain <= 1) return;
    focalDragGrain = 1;
    implicitRenderer.DrawSurface(1);
}
