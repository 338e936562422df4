#include "app/FSupplWindow.h"

#include <QActionGroup>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>

#include "app/ControlColor.h"
#include "app/ExceptionBox.h"
#include "app/TextTable.h"
#include "geometry/FImplicitCurveLine.h"
#include "geometry/FMapR3R6.h"
#include "geometry/TangentSphereLoci.h"
#include "ui_FSupplWindow.h"

namespace {

// Platform colour values, red in the low byte.
constexpr uint32_t fuchsia = 0xFF00FF;  // parabolic and asymptotic curves
constexpr uint32_t singularColours[] = {0xFF0000, 0x00FF00, 0x0000FF};  // blue, lime, red
constexpr uint32_t navy = 0x800000;  // special points
constexpr uint32_t lightGrey = 0xCCCCCC;  // the sphere's outline
constexpr uint32_t paleGreen = 0xDDFFDD;  // the projective view outside the disk
constexpr uint32_t white = 0xFFFFFF;

constexpr int paintBoxSide = 336;
constexpr int initialCurveCapacity = 200;
constexpr int initialSingularCapacity = 300;
constexpr int pointRadius = 3;

// One quarter of the colour and three quarters white, byte by byte.
uint32_t PaleTone(uint32_t c) {
    uint32_t pale = 0;
    for (int shift = 0; shift < 24; shift += 8) pale |= ((((c >> shift) & 0xFF) + 765) / 4) << shift;
    return pale;
}

QPoint ToQPoint(Vector2Int p) { return QPoint(p.x, p.y); }

// The toolkit's rectangles include their right and bottom edges; the
// window's ellipses fill the rectangle without them.
QRect InnerRect(const QRect& r) { return r.adjusted(0, 0, -1, -1); }

// A special point: a disc of colour cl with a white outline.
void DrawDisc(QPainter& canvas, Vector2Int p, uint32_t cl) {
    canvas.setBrush(ControlColor(cl));
    canvas.drawEllipse(QRect(p.x - pointRadius, p.y - pointRadius, 2 * pointRadius - 1, 2 * pointRadius - 1));
}

}  // namespace

// One traced curve of a locus: its list, where it is noted whether its
// function vanishes identically, that function, the one whose zeros the
// curve is, the tracer's search and flag cells per side, and its colour.
struct TSupplWindow::LocusCurve {
    nodeArray* list = nullptr;  // none: no curve in this place
    bool* everywhere = nullptr;
    LocusFunction function{};
    int cells = 0;
    int flags = 0;
    uint32_t colour = 0;
    bool specialPoints = false;  // its segments are searched for special points
};

TSupplWindow::TSupplWindow(QWidget* parent, Callbacks callbacks)
    : QMainWindow(parent), ui(new Ui::TSupplWindow), callbacks_(std::move(callbacks)), picture(paintBoxSide) {
    ui->setupUi(this);
    OnCreateForm();
}

TSupplWindow::~TSupplWindow() = default;

void TSupplWindow::OnCreateForm() {
    setWindowTitle(LoadText(txtTangentSpaceWindow));
    ui->View->setTitle(LoadText(txtTangentViewMenu));
    ui->Sphere1->setText(LoadText(txtUnitTangentSphere));
    ui->Projective1->setText(LoadText(txtTangentProjectiveSpace));
    // The window fits its content, the paint box, and keeps that size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(258, 179);

    const int W = ui->PaintBox1->width();
    picture = TangentPicture(W);
    rct = QRect(0, 0, W, W);
    rctReduced = QRect(picture.offs, picture.offs, picture.drawWidth, picture.drawWidth);
    bm = QImage(W, W, QImage::Format_RGB32);
    bmStatic = QImage(W, W, QImage::Format_RGB32);
    bmStatic.fill(ControlColor(paleGreen));
    {
        QPainter canvas(&bmStatic);
        canvas.setPen(ControlColor(white));
        canvas.setBrush(ControlColor(white));
        canvas.drawEllipse(InnerRect(rctReduced));
    }
    for (int k = 1; k <= 3; ++k) singLocus[k] = EmptyNodeArray(initialSingularCapacity);
    parabLocus = EmptyNodeArray(initialCurveCapacity);
    asymptLocus = EmptyNodeArray(initialCurveCapacity);
    pointList = EmptyNodeArray(0);
    // Until the first point is drawn the window shows the empty sphere.
    PaintBackground();

    connect(ui->ViewGroup, &QActionGroup::triggered, this, [this](QAction* item) { OnMenuItems(item); });
    connect(ui->DataGroup, &QActionGroup::triggered, this, [this](QAction* item) { OnData(item); });
    ui->PaintBox1->OnPaint = [this](QPainter& canvas) { OnPaintBox(canvas); };
    ui->PaintBox1->OnMouseDown = [this](const QMouseEvent& e) { Guarded([&] { OnMouseDownInForm(e); }); };
    ui->PaintBox1->OnMouseMove = [this](const QMouseEvent& e) { Guarded([&] { OnMouseMoveInForm(e); }); };
    ui->PaintBox1->setAttribute(Qt::WA_OpaquePaintEvent);
    show();
}

bool TSupplWindow::Busy() const { return callbacks_.busy && callbacks_.busy(); }

// ---------------------------------------------------------------------------
// Composing the picture

void TSupplWindow::PaintBackground() {
    if (tgOpt == TangentOption::Projective) {
        QPainter(&bm).drawImage(0, 0, bmStatic);
        return;
    }
    QPainter(&bm).fillRect(rct, ControlColor(white));
    FillDisk(white);
}

// The sphere within its light grey outline, or the disk of the projective
// view, filled with colour.
void TSupplWindow::FillDisk(uint32_t colour) {
    QPainter canvas(&bm);
    canvas.setPen(ControlColor(tgOpt == TangentOption::Sphere ? lightGrey : colour));
    canvas.setBrush(ControlColor(colour));
    canvas.drawEllipse(InnerRect(rctReduced));
}

std::array<TSupplWindow::LocusCurve, 3> TSupplWindow::SelectedCurves() {
    switch (dataOpt) {
        case DataOption::Parabolic:
            return {{{&parabLocus, &parabEverywhere, LocusFunction::GaussCurvature, 61, 600, fuchsia}}};
        case DataOption::Singular:
            return {
                {{&singLocus[1], &singEverywhere[1], LocusFunction::NormalComponent1, 61, 600, singularColours[0]},
                 {&singLocus[2], &singEverywhere[2], LocusFunction::NormalComponent2, 61, 600, singularColours[1]},
                 {&singLocus[3], &singEverywhere[3], LocusFunction::NormalComponent3, 61, 600, singularColours[2]}}};
        case DataOption::Asymptotic:
            return {{{&asymptLocus, &asymptEverywhere, LocusFunction::Asymptotic, 41, 400, fuchsia, true}}};
    }
    return {};
}

// The curve's list is emptied and refilled by the tracer over the tracing
// box, inside the disk a little larger than the unit disk; it stays empty
// where the function vanishes identically and its zeros are rounding noise.
// The tracer follows the function with the locus's zeros that
// LocusFunctionToTrace gives, only where its rounding does not decide them.
// Every direction belongs to the locus, as far as rounding can tell, also
// where the function has zeros but none that rounding does not decide.
void TSupplWindow::TraceCurve(const LocusCurve& curve) {
    const TMapR3R6* map = theMap;
    nodeArray& list = *curve.list;
    list.last = -1;
    if (curve.specialPoints) pointList.last = -1;
    *curve.everywhere = LocusFunctionVanishes(*map, curve.function);
    if (*curve.everywhere) return;
    TracedLocusFunction traced = LocusFunctionToTrace(*map, curve.function);
    StoreSegmentProcedure2D store = [&list](const Vector2&, const Vector2& currentX, int key) {
        AppendNode(list, key, currentX, curveChunk);
    };
    if (curve.specialPoints)
        store = [this](const Vector2& prevX, const Vector2& currentX, int key) {
            StoreSegmentAsympt(prevX, currentX, key);
        };
    const int unresolved = implicitCurve.ComputeImplicitCurve(
        std::move(traced.F), std::move(traced.grad),
        [map](double& depth, const Vector2& p) { return map->CheckRangeStereogrCoord(depth, p); }, store, min2D, max2D,
        curve.cells, curve.flags, std::move(traced.rounding));
    *curve.everywhere = unresolved > 0 && !HoldsASegment(list);
}

// A continuing segment of the asymptotic locus may hold one special point.
void TSupplWindow::StoreSegmentAsympt(const Vector2& prevX, const Vector2& currentX, int key) {
    AppendNode(asymptLocus, key, currentX, curveChunk);
    Vector2 p;
    if (key == 0 && SpecialPointOnSegment(*theMap, prevX, currentX, p)) StorePoint(pointList, p);
}

void TSupplWindow::DrawCurve(const nodeArray& crv, uint32_t cl) {
    if (tgOpt == TangentOption::Sphere) DrawCurveSphere(crv, cl);
    else DrawCurveProjective(crv, cl);
}

void TSupplWindow::DrawContents() {
    showsPoint = true;
    Compose(true);
}

void TSupplWindow::DrawCurves() { Compose(false); }

// After a singular point no locus belongs to the point: the lists, and the
// form theMap still holds, are those of an earlier point.
void TSupplWindow::DrawBackground() {
    showsPoint = false;
    Compose(false);
}

void TSupplWindow::Compose(bool trace) {
    PaintBackground();
    if (showsPoint) {
        const auto curves = SelectedCurves();
        if (trace)
            for (const LocusCurve& curve : curves)
                if (curve.list) TraceCurve(curve);
        // A function that vanishes identically, or whose zeros rounding
        // decides throughout, puts every direction in its locus: the disk in
        // the pale tone of its colour, under the curves of the others.
        for (const LocusCurve& curve : curves)
            if (curve.list && *curve.everywhere) FillDisk(PaleTone(curve.colour));
        for (const LocusCurve& curve : curves)
            if (curve.list) DrawCurve(*curve.list, curve.colour);
        DrawSelectedPoints();
    }
    ShowPicture();
}

void TSupplWindow::DrawSelectedPoints() {
    if (dataOpt != DataOption::Asymptotic) return;
    if (tgOpt == TangentOption::Sphere) DrawPointsSphere(pointList, navy);
    else DrawPointsProjective(pointList, navy);
}

void TSupplWindow::ShowPicture() { ui->PaintBox1->repaint(); }

void TSupplWindow::OnPaintBox(QPainter& canvas) { canvas.drawImage(0, 0, bm); }

// ---------------------------------------------------------------------------
// Drawing curves and points

// Every segment is drawn twice: in the pale tone where it lies on the hidden
// half and in full colour where it faces the viewer. Pass 1 draws the hidden
// copies, pass 2 the visible ones over them; a segment whose two ends lie on
// the hidden half has its antipodal copy in front.
void TSupplWindow::DrawCurveSphere(const nodeArray& crv, uint32_t cl) {
    if (crv.last < 1) return;
    QPainter canvas(&bm);
    for (int pass = 1; pass <= 2; ++pass) {
        canvas.setPen(ControlColor(pass == 1 ? PaleTone(cl) : cl));
        bool prevBack = false;
        PtSegment prev = picture.StProjection(crv.xx[0].x, prevBack);
        for (int i = 1; i <= crv.last; ++i) {
            bool back = false;
            const PtSegment cur = picture.StProjection(crv.xx[size_t(i)].x, back);
            if (crv.xx[size_t(i)].key == 0) {
                const bool points = (prevBack && back) == (pass == 1);
                canvas.drawLine(ToQPoint(points ? prev.a : prev.b), ToQPoint(points ? cur.a : cur.b));
            }
            prev = cur;
            prevBack = back;
        }
    }
}

void TSupplWindow::DrawCurveProjective(const nodeArray& crv, uint32_t cl) {
    if (crv.last < 1) return;
    QPainter canvas(&bm);
    canvas.setPen(ControlColor(cl));
    QPoint pen;
    for (int i = 0; i <= crv.last; ++i) {
        const QPoint p = ToQPoint(picture.FromParamsToBm(crv.xx[size_t(i)].x));
        if (crv.xx[size_t(i)].key == 0) canvas.drawLine(pen, p);
        pen = p;
    }
}

void TSupplWindow::DrawPointsProjective(const nodeArray& na, uint32_t cl) {
    QPainter canvas(&bm);
    canvas.setPen(ControlColor(white));
    for (int i = 0; i <= na.last; ++i) DrawDisc(canvas, picture.FromParamsToBm(na.xx[size_t(i)].x), cl);
}

// The one of the point and its antipode that faces the viewer in full colour,
// then the other in the pale tone.
void TSupplWindow::DrawPointsSphere(const nodeArray& na, uint32_t cl) {
    QPainter canvas(&bm);
    canvas.setPen(ControlColor(white));
    for (int i = 0; i <= na.last; ++i) {
        bool back = false;
        const PtSegment s = picture.StProjection(na.xx[size_t(i)].x, back);
        DrawDisc(canvas, back ? s.b : s.a, cl);
        DrawDisc(canvas, back ? s.a : s.b, PaleTone(cl));
    }
}

// ---------------------------------------------------------------------------
// Menus and the mouse

void TSupplWindow::CheckShownOptions() {
    (tgOpt == TangentOption::Sphere ? ui->Sphere1 : ui->Projective1)->setChecked(true);
    QAction* const data[] = {ui->ParabolicandsingularLoci1, ui->SingularLocus1, ui->AsymptoticLocus1};
    data[int(dataOpt)]->setChecked(true);
}

// A view other than the shown one is traced afresh for the point shown.
// While nothing may be done the check mark stays on the shown view.
void TSupplWindow::OnMenuItems(QAction* item) {
    Guarded([&] {
        const auto chosen = TangentOption(item->property("Tag").toInt());
        if (!Busy() && chosen != tgOpt) {
            tgOpt = chosen;
            Compose(true);
        }
        CheckShownOptions();
    });
}

// A locus other than the shown one is traced, once the input has been read.
void TSupplWindow::OnData(QAction* item) {
    Guarded([&] {
        const auto chosen = DataOption(item->property("Tag").toInt());
        const bool parsed = callbacks_.alreadyParsed && callbacks_.alreadyParsed();
        if (!Busy() && parsed && chosen != dataOpt) {
            dataOpt = chosen;
            Compose(true);
        }
        CheckShownOptions();
    });
}

void TSupplWindow::OnMouseDownInForm(const QMouseEvent& event) {
    if (Busy() || event.button() != Qt::RightButton) return;
    const QPoint p = event.position().toPoint();
    lastPt = {p.x(), p.y()};
}

// A right-drag turns the sphere from the stored curves, without tracing.
void TSupplWindow::OnMouseMoveInForm(const QMouseEvent& event) {
    const QPoint p = event.position().toPoint();
    const Vector2Int curPt{p.x(), p.y()};
    if (!(event.buttons() & Qt::RightButton) || curPt == lastPt || tgOpt != TangentOption::Sphere) return;
    picture.ComputeNewViewBasis(lastPt, curPt);
    DrawCurves();
    lastPt = curPt;
}
