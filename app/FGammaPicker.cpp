/*
 * Connects the palette window to its GammaEditor. Mouse gestures in the two boxes go to the
 * editor, and Apply turns the PaletteChange it returns into repaints and calls to the owner.
 * Painting draws each box's editor bitmap, then that box's curve and markers over it. Choosing a
 * tab calls Initiate for that side without recolouring the picture, and each show moves the window
 * back inside its screen's available area.
 */
#include "app/FGammaPicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

#include "app/ExceptionBox.h"
#include "app/PaintBox.h"
#include "app/TextTable.h"
#include "render/ColorModel.h"
#include "ui_FGammaPicker.h"

namespace {

// Only the left button counts as held; the position is rounded to whole pixels.
PaletteMouse MouseOf(const QMouseEvent& event) {
    const QPoint p = event.position().toPoint();
    const Qt::KeyboardModifiers keys = event.modifiers();
    return {p.x(),
            p.y(),
            event.buttons().testFlag(Qt::LeftButton),
            keys.testFlag(Qt::ShiftModifier),
            keys.testFlag(Qt::ControlModifier),
            keys.testFlag(Qt::AltModifier)};
}

QPolygon PolygonOf(const std::vector<Vector2Int>& points) {
    QPolygon polygon;
    for (const Vector2Int& p : points) polygon << QPoint(p.x, p.y);
    return polygon;
}

// The curve in white, then the markers, black with a white outline: a
// square for the last point, a circle of radius 4 for the first and small
// circles for the others. The boxes are those of ellipses whose right and
// bottom edges lie outside them.
void DrawCurveAndMarkers(QPainter& canvas, const std::vector<Vector2Int>& curve,
                         const std::vector<Vector2Int>& markers) {
    canvas.setPen(QPen(Qt::white, 0));
    canvas.setBrush(Qt::black);
    canvas.drawPolyline(PolygonOf(curve));
    // Needs at least one marker; with exactly one, that point gets both the square and the circle.
    const Vector2Int first = markers.front(), last = markers.back();
    // The square is filled here and outlined in white by the closed polyline below.
    canvas.fillRect(QRect(last.x - 3, last.y - 3, 6, 6), Qt::black);
    canvas.drawEllipse(QRect(first.x - 4, first.y - 4, 7, 7));
    canvas.drawPolyline(
        QPolygon({QPoint(last.x - 3, last.y - 3), QPoint(last.x - 3, last.y + 3), QPoint(last.x + 3, last.y + 3),
                  QPoint(last.x + 3, last.y - 3), QPoint(last.x - 3, last.y - 3)}));
    // Only the inner markers get small circles, so two or fewer markers draw none here.
    for (size_t j = 1; j + 1 < markers.size(); ++j) canvas.drawEllipse(QRect(markers[j].x - 3, markers[j].y - 3, 5, 5));
}

}  // namespace

// With area top 0 and height 1040, a frame with top 1000 and height 200 gets top min(1040, 1200) -
// 200 = 840, which puts its bottom on the area's bottom. A frame taller than the area gets a
// negative top.
QPoint KeptInside(const QRect& frame, const QRect& area) {
    int top = std::max(area.top(), frame.top());
    top = std::min(area.top() + area.height(), top + frame.height()) - frame.height();
    int left = std::max(area.left(), frame.left());
    left = std::min(area.left() + area.width() - frame.width(), left);
    return {left, top};
}

TGammaPicker::TGammaPicker(QWidget* owner, Callbacks callbacks)
    : QWidget(owner, Qt::Tool), ui(new Ui::TGammaPicker), callbacks_(std::move(callbacks)) {
    ui->setupUi(this);
    move(313, 631);  // the layout's screen position, which its loader leaves out
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    // Without autofill, the white window colour set above would not be painted.
    setAutoFillBackground(true);
    setWindowTitle(LoadText(txtPaletteCaption));
    // Tab index 0 is the obverse side and 1 the reverse; OnChangeGammaTabs takes the index as the
    // side.
    for (int side : {txtObverse, txtReverse}) ui->GammaTabs->addTab(LoadText(side));
    ui->GammaTabs->setCurrentIndex(0);

    // The boxes paint every pixel of themselves from 32-bit pixel words.
    for (TPaintBox* box : {ui->HSBox, ui->LBox}) box->setAttribute(Qt::WA_OpaquePaintEvent);
    ui->HSBox->OnPaint = [this](QPainter& canvas) { Guarded([&] { PaintHSBox(canvas); }); };
    ui->LBox->OnPaint = [this](QPainter& canvas) { Guarded([&] { PaintLBox(canvas); }); };
    ui->HSBox->OnMouseDown = [this](const QMouseEvent& e) {
        Guarded([&] { Apply(editor.MouseDownInHSBox(MouseOf(e))); });
    };
    ui->HSBox->OnMouseMove = [this](const QMouseEvent& e) {
        Guarded([&] { Apply(editor.MouseMoveInHSBox(MouseOf(e))); });
    };
    ui->HSBox->OnMouseUp = [this](const QMouseEvent&) { editor.MouseUpInHSBox(); };
    ui->LBox->OnMouseDown = [this](const QMouseEvent& e) {
        Guarded([&] { Apply(editor.MouseDownInLBox(MouseOf(e))); });
    };
    ui->LBox->OnMouseMove = [this](const QMouseEvent& e) {
        Guarded([&] { Apply(editor.MouseMoveInLBox(MouseOf(e))); });
    };
    ui->LBox->OnMouseUp = [this](const QMouseEvent&) { editor.MouseUpInLBox(); };
    // Connected after the tabs exist, so adding them and selecting tab 0 call no Initiate.
    connect(ui->GammaTabs, &QTabBar::currentChanged, this,
            [this](int index) { Guarded([&] { OnChangeGammaTabs(index); }); });
}

TGammaPicker::~TGammaPicker() = default;

// The editor switches sides before the repaint, so the boxes show the new side; the recolour comes
// last.
void TGammaPicker::Initiate(int gtag, bool notify) {
    editor.Initiate(gtag);
    ShowCurve();
    if (notify) DispatchGammaChange();
}

void TGammaPicker::DispatchGammaChange() {
    if (callbacks_.alreadyDrawn()) callbacks_.recolourPicture();
}

void TGammaPicker::DispatchBackgroundChange() {
    const int tg = editor.curves.tg;
    // Index 0 of a side's gamma is its background; with tg 0, gamma[1][0] takes gamma[0][0].
    palette::gamma[1 - tg][0] = palette::gamma[tg][0];
    // Unlike a gamut change, this reaches the owner even when nothing is drawn.
    callbacks_.recolourPicture();
}

void TGammaPicker::Apply(PaletteChange change) {
    // A background change only passes the change on; the boxes are not repainted for it.
    switch (change) {
        case PaletteChange::none: break;
        case PaletteChange::gamut:
            ShowCurve();
            DispatchGammaChange();
            break;
        case PaletteChange::background: DispatchBackgroundChange(); break;
    }
}

void TGammaPicker::ShowCurve() {
    ui->HSBox->update();
    ui->LBox->update();
}

// The side is switched and shown; the picture keeps its colours.
void TGammaPicker::OnChangeGammaTabs(int index) {
    // Any index other than 0 or 1, such as -1 when the bar has no tabs, is ignored.
    if (index == 0 || index == 1) Initiate(index, false);
}

void TGammaPicker::PaintHSBox(QPainter& canvas) {
    // The bitmap covers the whole opaque box, so no background is painted first.
    canvas.drawImage(0, 0, ImageOf(editor.HSBm()));
    DrawCurveAndMarkers(canvas, editor.DiskPolyline(), editor.DiskPoints());
}

void TGammaPicker::PaintLBox(QPainter& canvas) {
    canvas.drawImage(0, 0, ImageOf(editor.LBm()));
    DrawCurveAndMarkers(canvas, editor.LightnessPolyline(), editor.LightnessPoints());
}

void TGammaPicker::showEvent(QShowEvent* event) {
    // The base handler runs first; the window is then moved once it is being shown.
    QWidget::showEvent(event);
    Guarded([this] { OnShowGPicker(); });
}

// The window lies inside the available area of its screen.
void TGammaPicker::OnShowGPicker() {
    // The frame includes the title bar, so the whole window is kept inside the area, not just its
    // contents.
    if (const QScreen* screen = this->screen()) move(KeptInside(frameGeometry(), screen->availableGeometry()));
}
