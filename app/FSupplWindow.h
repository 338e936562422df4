#pragma once
// The tangent space window: for the current point it traces, with the one
// curve tracer, a locus of the second fundamental form on the unit tangent
// sphere (parabolic, singular or asymptotic with its special points) and
// shows it on the sphere seen from outside, turned by right-drags, or on the
// disk of the tangent projective plane. Only what the rounding of a locus
// function does not decide is drawn: a locus whose function vanishes
// identically holds every direction, and is not traced but shown as the
// sphere or the disk in the pale tone of its colour, and so is one whose
// function has zeros but none that rounding does not decide. Each picture
// is composed in bm and then shown in one draw.
//
// The main window creates it once, with itself as parent, and asks it to
// trace again (DrawContents) after every new Veronese, or to show only its
// background (DrawBackground) at a singular point. Main thread only.
#include <QImage>
#include <QMainWindow>
#include <QRect>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/TangentPicture.h"
#include "geometry/VectorsAndUtil.h"

namespace Ui {
class TSupplWindow;
}
class QAction;
class QMouseEvent;
class QPainter;
class TMapR3R6;

enum class TangentOption { Sphere, Projective };
enum class DataOption { Parabolic, Singular, Asymptotic };

class TSupplWindow : public QMainWindow {
    Q_OBJECT
public:
    // What the window asks of the rest of the program: whether a focal-locus
    // rendering runs (menus and the start of a drag then do nothing) and
    // whether the input has been read (the Data menu waits for it). A
    // missing callback answers false.
    struct Callbacks {
        std::function<bool()> busy;
        std::function<bool()> alreadyParsed;
    };

    // Builds the window from its layout, runs OnCreateForm and shows it.
    TSupplWindow(QWidget* parent, Callbacks callbacks);
    ~TSupplWindow() override;

    // Traces the selected locus for the current state of theMap and shows
    // it. An exception of the tracer's start-point search leaves the picture
    // partly drawn and reaches the caller.
    void DrawContents();
    // Shows the stored curves again without tracing (after a rotation).
    void DrawCurves();
    // Shows the background alone, the empty sphere or disk, until the next
    // DrawContents: the point has no locus.
    void DrawBackground();

    // The menus' handlers: item is one of the items of View or of Data.
    void OnMenuItems(QAction* item);
    void OnData(QAction* item);

private:
    void OnCreateForm();
    void PaintBackground();
    void FillDisk(uint32_t colour);
    // The picture: the background and, while a point is shown, the selected
    // locus, traced first when trace is set.
    void Compose(bool trace);
    // The lists of the selected locus with their colours, in drawing order.
    struct LocusCurve;
    std::array<LocusCurve, 3> SelectedCurves();
    void TraceCurve(const LocusCurve& curve);
    void DrawCurve(const nodeArray& crv, uint32_t cl);
    // The special points, when the asymptotic locus is shown.
    void DrawSelectedPoints();
    void ShowPicture();
    // Puts the menus' check marks on the shown view and locus.
    void CheckShownOptions();

    void StoreSegmentAsympt(const Vector2& prevX, const Vector2& currentX, int key);

    void DrawCurveSphere(const nodeArray& crv, uint32_t cl);
    void DrawCurveProjective(const nodeArray& crv, uint32_t cl);
    void DrawPointsSphere(const nodeArray& na, uint32_t cl);
    void DrawPointsProjective(const nodeArray& na, uint32_t cl);

    void OnPaintBox(QPainter& canvas);
    void OnMouseDownInForm(const QMouseEvent& event);
    void OnMouseMoveInForm(const QMouseEvent& event);

    bool Busy() const;

    std::unique_ptr<Ui::TSupplWindow> ui;
    Callbacks callbacks_;

public:
    // The state of the window, named as the program's other parts know it.
    TangentPicture picture;  // the view frame and the projections
    QRect rct;  // the whole picture
    QRect rctReduced;  // the square of the sphere or disk
    QImage bm;  // the picture shown
    QImage bmStatic;  // the fixed background of the projective view
    Vector2Int lastPt;  // last mouse position of a right-drag
    nodeArray parabLocus;
    std::array<nodeArray, 4> singLocus;  // [1..3]
    nodeArray asymptLocus;
    nodeArray pointList;  // special points of the asymptotic locus
    // Whether each locus function vanished identically when last traced, or
    // had no zero that rounding does not decide: every direction then
    // belongs to its locus, as far as rounding can tell, and its list draws
    // nothing.
    bool parabEverywhere = false;
    std::array<bool, 4> singEverywhere{};  // [1..3]
    bool asymptEverywhere = false;
    Vector2 min2D{-1.0, -1.0};  // the tracing box
    Vector2 max2D{1.0, 1.0};
    bool showsPoint = false;  // the loci belong to the main window's current point
    TangentOption tgOpt = TangentOption::Sphere;
    DataOption dataOpt = DataOption::Parabolic;
};
