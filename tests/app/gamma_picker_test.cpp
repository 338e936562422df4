// The palette window as a user meets it: its start-up, the gestures in both
// boxes driven by mouse events, the picture recoloured (or not) after them,
// and painting that only shows what an edit computed.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QTabBar>
#include <cmath>
#include <functional>
#include <vector>

#include "app/FGammaPicker.h"
#include "app/PaintBox.h"
#include "render/ColorModel.h"
#include "render/RenderBuffers.h"
#include "tests/app/AppTestSupport.h"

namespace {

constexpr uint32_t background = 0xDDDDFF;
constexpr uint32_t sentinel = 0x00ABCDEF;  // a pixel no recolouring writes

// Gamut `side` computed afresh, in a curve state of its own, from the
// points and hue rotations of `state`.
palette::Gamut FreshGamut(const GammaCurves& state, int side) {
    // ComputeGamma writes into the global palette::gamma, so the window's table is saved here and
    // restored before returning. The result is an independent recomputation that the window's own
    // gamut can be compared against, without disturbing it.
    const auto saved = palette::gamma;
    // A default-constructed state takes only the points and rotations from `state`. Every other
    // field, the active tab included, keeps its default.
    GammaCurves fresh;
    fresh.iPts = state.iPts;
    fresh.phi = state.phi;
    fresh.ComputeGamma(side);
    const palette::Gamut gamut = palette::gamma[side];
    palette::gamma = saved;
    return gamut;
}

// This is the Euclidean distance from an integer pixel to a real-valued point. The gesture table
// uses it against a threshold of 5 to decide which control points a press lands near.
double Distance(QPoint a, double x, double y) { return std::hypot(a.x() - x, a.y() - y); }

// The helpers are public: the gesture table's steps reach them.
class GammaPicker : public MainWindowTest {
public:
    TGammaPicker& Picker() { return *window->GammaPicker; }
    GammaCurves& Curves() { return Picker().editor.curves; }
    QWidget* HSBox() { return Control<QWidget>(Picker(), "HSBox"); }
    QWidget* LBox() { return Control<QWidget>(Picker(), "LBox"); }
    // This reads control point j of the active curve `tg`. Components 1 and 2 are rounded to box
    // pixels and component 3, the one the lightness gestures change, is dropped; for example, (…,
    // 100.4, 89.6, …) gives (100, 90).
    QPoint PointAt(int j) {
        const Vector3& p = Curves().iPts[Curves().tg][j];
        return {int(std::lround(p[1])), int(std::lround(p[2]))};
    }

    static void Press(QWidget* box, QPoint at, Qt::KeyboardModifiers keys = {},
                      Qt::MouseButton button = Qt::LeftButton) {
        // The same button is passed both as the one that changed and as the one held.
        SendMouse(box, QEvent::MouseButtonPress, at, button, button, keys);
    }
    static void Move(QWidget* box, QPoint at, Qt::KeyboardModifiers keys = {}) {
        // No button changes here, but the left one is reported held, as during a drag.
        SendMouse(box, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, keys);
    }
    static void Release(QWidget* box, QPoint at) {
        // The left button is the one released and none stays held. The modifiers are always empty,
        // so a Shift or Ctrl gesture ends without them.
        SendMouse(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, {});
    }
    // A left drag in one-pixel steps along the straight line, then the release.
    static void Drag(QWidget* box, QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
        Press(box, from, keys);
        const QPoint d = to - from;
        // The larger axis distance sets the count, so each move advances at most one pixel per
        // axis. For example, (122,122) to (138,138) gives 16 moves. Equal endpoints give zero
        // moves, leaving only press and release.
        const int steps = std::max(std::abs(d.x()), std::abs(d.y()));
        for (int k = 1; k <= steps; ++k) Move(box, from + d * k / steps, keys);
        Release(box, to);
    }

    // Marks the picture so that a recolouring shows: it rewrites the pixel.
    static void MarkPicture() { sceneBitmap(5, 5) = sentinel; }
    // The picture counts as recoloured exactly when pixel (5,5) of sceneBitmap no longer holds the
    // sentinel.
    static bool PictureRecoloured() { return sceneBitmap(5, 5) != sentinel; }
};

// ---------------------------------------------------------------------------
// Start-up

TEST_F(GammaPicker, StartsShownWithTheDefaultGamutsOnTheObverseSide) {
    EXPECT_TRUE(Picker().isVisible());
    EXPECT_TRUE(Picker().windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(Picker().windowTitle(), "Color Palettes");
    auto* tabs = Control<QTabBar>(Picker(), "GammaTabs");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Obverse");
    EXPECT_EQ(tabs->tabText(1), "Reverse");
    EXPECT_EQ(tabs->currentIndex(), 0);
    // The tab captions are written in the window's small face.
    tabs->ensurePolished();
    // ensurePolished has to run first, so that any style applied at polish time is already
    // reflected in the font read here.
    EXPECT_EQ(tabs->font().pixelSize(), 11);
    EXPECT_EQ(tabs->font().family(), "MS Sans Serif");
    // A side of 164 puts the disk centre at (82,82). The tests use that centre throughout, with
    // radius 80.
    EXPECT_EQ(HSBox()->geometry(), QRect(2, 28, 164, 164));
    EXPECT_EQ(LBox()->geometry(), QRect(178, 28, 200, 164));
    EXPECT_EQ(Curves().tg, 0);
    // The worked entries of the default curves, and the light blue background.
    EXPECT_EQ(palette::gamma[0][1], 0x002E041Du);
    EXPECT_EQ(palette::gamma[0][511], 0x00FAD5EDu);
    EXPECT_EQ(palette::gamma[1][256], 0x00D27A2Eu);
    // Entry 0 of each gamut holds the background colour, and these are the entries an Alt-click
    // rewrites.
    EXPECT_EQ(palette::gamma[0][0], background);
    EXPECT_EQ(palette::gamma[1][0], background);
    // What the disk box shows: the disk image with the curve's markers on it.
    const QImage disk = Shot(HSBox());
    // The disk's centre pixel is the same grey that an Alt-click at r == 0 expects.
    EXPECT_EQ(PixelAt(disk, 82, 82), 0x8C8C8Cu);
    EXPECT_EQ(PixelAt(disk, PointAt(6).x(), PointAt(6).y()), 0u);  // a marker's black inside
    // Pixel (1,1) lies outside the disk and is white, which matches the Alt-click expectation for
    // that case.
    EXPECT_EQ(PixelAt(disk, 1, 1), 0xFFFFFFu);
}

TEST_F(GammaPicker, ClosingOnlyHidesIt) {
    TGammaPicker* picker = &Picker();
    picker->close();
    EXPECT_TRUE(picker->isHidden());
    // The window object is kept rather than destroyed or replaced, so a later show brings back the
    // same instance.
    EXPECT_EQ(window->GammaPicker.get(), picker);
    picker->show();
    EXPECT_TRUE(picker->isVisible());
}

TEST(KeptInside, MovesTheWindowIntoTheAreaBottomAndRightEdgesWinning) {
    const QRect area(0, 0, 800, 600);
    struct Case {
        QRect frame;
        QPoint at;
    };
    // Worked cases: a frame at y 631 with height 199 ends at 830, past 600, so y becomes 600 − 199
    // = 401. Past the right edge gives x = 800 − 385 = 415. A 900×700 frame ends at (−100,−100):
    // the bottom and right limits are applied last, so they beat the top and left.
    const Case cases[] = {
        {{313, 631, 385, 199}, {313, 401}},  // below the bottom: moved up onto it
        {{700, 100, 385, 199}, {415, 100}},  // past the right edge
        {{-50, -20, 385, 199}, {0, 0}},  // above and left
        {{100, 100, 385, 199}, {100, 100}},  // inside: stays
        {{100, 100, 900, 700}, {-100, -100}},  // larger than the area
    };
    // The frame origin is streamed so that a failing case identifies itself.
    for (const Case& c : cases) EXPECT_EQ(KeptInside(c.frame, area), c.at) << c.frame.x() << "," << c.frame.y();
}

TEST_F(GammaPicker, ShowingKeepsItInsideItsScreen) {
    // Hiding first makes the following show go through the showing path again.
    Picker().hide();
    Picker().move(313, 5000);
    Picker().show();
    const QRect area = Picker().screen()->availableGeometry();
    EXPECT_TRUE(area.contains(Picker().frameGeometry())) << Picker().frameGeometry().y();
    // The window is moved up just far enough, like the first KeptInside case, so its bottom rests
    // on the area's bottom.
    EXPECT_EQ(Picker().frameGeometry().bottom(), area.bottom());
}

// ---------------------------------------------------------------------------
// Gestures

struct Gesture {
    const char* name;
    // `check` receives a copy of the curves taken before `act` ran.
    std::function<void(GammaPicker&)> act;
    std::function<void(GammaPicker&, const GammaCurves& before)> check;
    bool changesGamut;  // gamut 0 changed, equal to one computed afresh
    bool recolours;  // the picture is recoloured, with nothing drawn yet
};

TEST_F(GammaPicker, GesturesEditTheCurveAndPassTheChangeOn) {
    // This compares all 13 points of curve 0 except index j, so a drag that also moved another
    // point fails.
    const auto sameExcept = [](const GammaCurves& now, const GammaCurves& before, int j) {
        for (int k = 0; k < 13; ++k) {
            if (k != j) {
                EXPECT_EQ(now.iPts[0][k], before.iPts[0][k]) << k;
            }
        }
    };
    const Gesture gestures[] = {
        {"drag near point 5",
         [](GammaPicker& t) {
             const QPoint near = t.PointAt(5) + QPoint(-1, 0);
             // The press is one pixel left of point 5 and more than 5 from point 4, so only point
             // 5 can be picked.
             ASSERT_GT(Distance(near, t.Curves().iPts[0][4][1], t.Curves().iPts[0][4][2]), 5);
             Drag(t.HSBox(), near, {100, 90});
         },
         [&](GammaPicker& t, const GammaCurves& before) {
             EXPECT_EQ(t.Curves().iPts[0][5][1], 100);
             EXPECT_EQ(t.Curves().iPts[0][5][2], 90);
             EXPECT_EQ(t.Curves().iPts[0][5][3], before.iPts[0][5][3]);
             sameExcept(t.Curves(), before, 5);
         },
         true, false},
        {"press near points 3 and 4",
         [](GammaPicker& t) {
             // The midpoint is within 5 of both points 3 and 4, and the check expects only point
             // 3, the lower index, to move.
             const QPoint between = (t.PointAt(3) + t.PointAt(4)) / 2;
             ASSERT_LT(Distance(between, t.Curves().iPts[0][3][1], t.Curves().iPts[0][3][2]), 5);
             ASSERT_LT(Distance(between, t.Curves().iPts[0][4][1], t.Curves().iPts[0][4][2]), 5);
             Drag(t.HSBox(), between, {110, 140});
         },
         [&](GammaPicker& t, const GammaCurves& before) {
             EXPECT_EQ(t.Curves().iPts[0][3][1], 110);
             EXPECT_EQ(t.Curves().iPts[0][3][2], 140);
             EXPECT_EQ(t.Curves().iPts[0][3][3], before.iPts[0][3][3]);
             sameExcept(t.Curves(), before, 3);
         },
         true, false},
        {"a quarter turn clockwise around the centre",
         [](GammaPicker& t) {
             // around(k) lies on radius 40 around (82,82) at k·3 degrees, so k from 0 to 30 spans
             // a quarter turn. Screen y grows downward, so a rising angle runs clockwise on
             // screen, and phi[0] is expected to drop by π/2.
             const auto around = [](int k) {
                 const double angle = k * M_PI / 60;
                 return QPoint(82 + int(std::lround(40 * std::cos(angle))),
                               82 + int(std::lround(40 * std::sin(angle))));
             };
             Press(t.HSBox(), around(0));
             for (int k = 1; k <= 30; ++k) Move(t.HSBox(), around(k));
             Release(t.HSBox(), around(30));
         },
         [](GammaPicker& t, const GammaCurves& before) {
             EXPECT_NEAR(t.Curves().phi[0], before.phi[0] - M_PI / 2, 0.03);
             EXPECT_EQ(t.Curves().phi[1], before.phi[1]);
             EXPECT_EQ(t.Curves().iPts, before.iPts);
         },
         true, false},
        {"Ctrl drag toward the rim",
         [](GammaPicker& t) {
             // Ctrl moves the whole curve. The 16 diagonal one-pixel steps push it toward the rim.
             Drag(t.HSBox(), {122, 122}, {138, 138}, Qt::ControlModifier);
         },
         [](GammaPicker& t, const GammaCurves& before) {
             // Every point moved by the same step, and the curve stopped just
             // before its outermost point reached radius 80.
             double farthest = 0;
             for (int j = 0; j < 13; ++j) {
                 const Vector3 &p = t.Curves().iPts[0][j], &q = before.iPts[0][j];
                 // Every point's displacement must equal point 0's, which means a pure
                 // translation.
                 EXPECT_EQ(p[1] - q[1], t.Curves().iPts[0][0][1] - before.iPts[0][0][1]) << j;
                 EXPECT_EQ(p[2] - q[2], t.Curves().iPts[0][0][2] - before.iPts[0][0][2]) << j;
                 EXPECT_EQ(p[3], q[3]) << j;
                 farthest = std::max(farthest, std::hypot(p[1] - 82, p[2] - 82));
             }
             EXPECT_LT(farthest, 80);
             // The lower bound of 80 − √2 is one diagonal step: the curve stopped at the last step
             // that kept it inside radius 80.
             EXPECT_GT(farthest, 80 - std::sqrt(2.0));
         },
         true, false},
        {"Shift-click",
         [](GammaPicker& t) {
             // Shift-click collapses all 13 points onto (122,100), keeping each point's lightness
             // component.
             Press(t.HSBox(), {122, 100}, Qt::ShiftModifier);
             Release(t.HSBox(), {122, 100});
         },
         [](GammaPicker& t, const GammaCurves& before) {
             for (int j = 0; j < 13; ++j)
                 EXPECT_EQ(t.Curves().iPts[0][j], Vector3(122, 100, before.iPts[0][j][3])) << j;
         },
         true, false},
        {"lightness drag beyond the bottom of the box",
         [](GammaPicker& t) {
             const Vector2Int marker = t.Picker().editor.LightnessPoints()[5];
             // y 175 lies below the box's 164-pixel height. The check expects the lightness to
             // stop at 79 rather than follow the pointer.
             Drag(t.LBox(), {marker.x, marker.y}, {marker.x, 175});
         },
         [&](GammaPicker& t, const GammaCurves& before) {
             EXPECT_EQ(t.Curves().iPts[0][5][3], 79);
             EXPECT_EQ(t.Curves().iPts[0][5][1], before.iPts[0][5][1]);
             EXPECT_EQ(t.Curves().iPts[0][5][2], before.iPts[0][5][2]);
             sameExcept(t.Curves(), before, 5);
         },
         true, false},
        {"lightness drag above the top of the box",
         [](GammaPicker& t) {
             const Vector2Int marker = t.Picker().editor.LightnessPoints()[0];
             // Dragging above the top gives the opposite limit, −79.
             Drag(t.LBox(), {marker.x + 1, marker.y}, {marker.x + 1, -10});
         },
         [](GammaPicker& t, const GammaCurves&) { EXPECT_EQ(t.Curves().iPts[0][0][3], -79); }, true, false},
        {"tab switch", [](GammaPicker& t) { Control<QTabBar>(t.Picker(), "GammaTabs")->setCurrentIndex(1); },
         [](GammaPicker& t, const GammaCurves& before) {
             EXPECT_EQ(t.Curves().tg, 1);
             EXPECT_EQ(t.Curves().iPts, before.iPts);
         },
         false, false},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        // Each gesture starts from a restarted window with default curves and gamuts.
        Restart();
        const GammaCurves before = Curves();
        const auto gamutsBefore = palette::gamma;
        MarkPicture();
        g.act(*this);
        g.check(*this, before);
        // No gesture here touches gamut 1.
        EXPECT_EQ(palette::gamma[1], gamutsBefore[1]);
        if (g.changesGamut) {
            EXPECT_NE(palette::gamma[0], gamutsBefore[0]);
            // The edited gamut must equal one recomputed from scratch from the edited points and
            // rotations.
            EXPECT_EQ(palette::gamma[0], FreshGamut(Curves(), 0));
        } else {
            EXPECT_EQ(palette::gamma[0], gamutsBefore[0]);
        }
        // No picture has been entered since Restart, and every entry here expects the marked pixel
        // to stay untouched.
        EXPECT_EQ(PictureRecoloured(), g.recolours);
    }
}

TEST_F(GammaPicker, AltClickSetsBothBackgroundsToThePixelsColour) {
    struct Case {
        const char* name;
        QPoint at;
        bool inLightnessBox;
        Qt::MouseButton button;
    };
    const Case cases[] = {
        {"outside the disk", {2, 2}, false, Qt::LeftButton},
        {"at the centre", {82, 82}, false, Qt::LeftButton},
        {"on a saturated pixel", {161, 82}, false, Qt::LeftButton},
        {"in the lightness box with the right button", {60, 70}, true, Qt::RightButton},
        {"in the lightness box's first column", {0, 70}, true, Qt::LeftButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // The colour as the colour model makes it, not as read back.
        uint32_t expected = 0xFFFFFF;
        // The curves are copied so that ComputeControlPolygon leaves the editor's state alone. For
        // (60,70), the spline is sampled at t = 0.3 with lightness 1 − 70/163 ≈ 0.571.
        if (c.inLightnessBox && c.at.x() > 0) {
            const Vector3 sample = [&] {
                GammaCurves curves = Curves();
                curves.ComputeControlPolygon();
                return curves.BSplinePoint(c.at.x() / 200.0);
            }();
            expected = HSLToColor(Curves().PointToHueSat(sample[1], sample[2]), 1 - c.at.y() / 163.0);
        } else if (!c.inLightnessBox) {
            // (161,82) gives r = 79, inside the disk, so it is coloured with lightness 0.55. (2,2)
            // gives r ≈ 113, outside, so it stays white.
            const double r = std::hypot(c.at.x() - 82, c.at.y() - 82);
            if (r == 0) expected = 0x8C8C8C;
            else if (r <= 80) expected = HSLToColor(Curves().PointToHueSat(c.at.x(), c.at.y()), 0.55);
        }
        if (expected != 0xFFFFFF && expected != 0x8C8C8C) {
            // Red and blue differ, so exchanging them would show.
            ASSERT_NE(expected & 0xFF, expected >> 16);
        }
        // Only a press is sent, so the colour is taken on press alone.
        Press(c.inLightnessBox ? LBox() : HSBox(), c.at, Qt::AltModifier, c.button);
        EXPECT_EQ(palette::gamma[0][0], expected);
        EXPECT_EQ(palette::gamma[1][0], expected);
        // Nothing is drawn yet, and the panel shows the new background.
        EXPECT_EQ(PixelAt(Shot(Control<QWidget>(*window, "MainBox")), 200, 300), expected);
    }
}

// The colour indices of the last picture outlive it; a new background must
// not bring it back.
TEST_F(GammaPicker, ABackgroundPickAfterASingularPointShowsTheBackgroundAlone) {
    // The first Enter draws a picture and leaves colour indices behind.
    Enter();
    ASSERT_TRUE(window->alreadyDrawn);
    const std::pair<const char*, const char*> singular[] = {
        {"x3Edit", "0"}, {"wMinEdit", "0"}, {"wMaxEdit", "4"}, {"uEdit", "0"}};
    for (const auto& [name, text] : singular) Field(name)->setText(text);
    // With these field values, the second Enter leaves nothing drawn.
    Enter();
    ASSERT_FALSE(window->alreadyDrawn);
    Press(HSBox(), {82, 82}, Qt::AltModifier);
    const QImage panel = Shot(Control<QWidget>(*window, "MainBox"));
    // Every panel pixel must be the picked grey, so none of the old indices show through.
    for (int y = 0; y < panelSide; ++y) {
        for (int x = 0; x < panelSide; ++x) ASSERT_EQ(PixelAt(panel, x, y), 0x8C8C8Cu) << x << "," << y;
    }
}

TEST_F(GammaPicker, AltPressInTheDiskNeedsTheLeftButton) {
    Press(HSBox(), {161, 82}, Qt::AltModifier, Qt::RightButton);
    // The background entry keeps its start-up value.
    EXPECT_EQ(palette::gamma[0][0], background);
}

// ---------------------------------------------------------------------------
// The picture

TEST_F(GammaPicker, AnEditRecoloursTheDrawingWithoutRenderingIt) {
    Enter();
    ASSERT_TRUE(window->alreadyDrawn);
    // The index and depth buffers are snapshotted, so it can be proved afterwards that the edits
    // did not render again.
    const wordMap indices = colorIndexMap;
    const DataBuffer depths = zBuffer;
    Drag(HSBox(), PointAt(5), {100, 90});
    // This drag runs a quarter circle around the centre rather than starting on a point.
    Drag(HSBox(), {122, 82}, {82, 122});  // a spin
    for (int y = 0; y < panelSide; ++y) {
        ASSERT_TRUE(std::equal(indices.ScanLine(y), indices.ScanLine(y) + panelSide, colorIndexMap.ScanLine(y)));
        ASSERT_TRUE(std::equal(depths.ScanLine(y), depths.ScanLine(y) + panelSide, zBuffer.ScanLine(y)));
    }
    const QImage panel = Shot(Control<QWidget>(*window, "MainBox"));
    int drawn = 0;
    for (int y = 0; y < panelSide; ++y) {
        for (int x = 0; x < panelSide; ++x) {
            const uint16_t w = colorIndexMap(x, y);
            drawn += w != 0;
            // The top bit of an index picks the gamut and the low 15 bits pick the entry; for
            // example, 0x8005 reads gamma[1][5] and 0 reads the background.
            ASSERT_EQ(PixelAt(panel, x, y), palette::gamma[w >> 15][w & 0x7FFF]) << x << "," << y;
        }
    }
    // Requiring more than 1000 non-zero indices makes sure the comparison covered a real drawing.
    EXPECT_GT(drawn, 1000);
}

TEST_F(GammaPicker, RepaintingChangesNeitherTheGamutNorThePicture) {
    Enter();
    QCoreApplication::processEvents();
    MarkPicture();
    // The gamut is poked directly. Any recomputation during painting would overwrite this entry.
    palette::gamma[0][7] = sentinel;
    Picker().update();
    Picker().repaint();
    Picker().hide();
    Picker().show();
    // Shot forces a full render of the picker.
    Shot(&Picker());
    QCoreApplication::processEvents();
    EXPECT_EQ(palette::gamma[0][7], sentinel);
    EXPECT_FALSE(PictureRecoloured());
}

TEST_F(GammaPicker, SwitchingTabsLeavesTheDrawingAsItIs) {
    Enter();
    MarkPicture();
    auto* tabs = Control<QTabBar>(Picker(), "GammaTabs");
    // A real mouse click selects tab 1, and a programmatic change then returns to tab 0. Neither
    // recolours the picture.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(Curves().tg, 1);
    tabs->setCurrentIndex(0);
    EXPECT_EQ(Curves().tg, 0);
    EXPECT_FALSE(PictureRecoloured());
}

TEST_F(GammaPicker, ADragSurvivesAForcedRepaint) {
    const QPoint from = PointAt(5);
    Press(HSBox(), from);
    // A repaint arrives between the moves of one drag. The drag must carry on from its state and
    // leave point 5 at from + (−6,−2).
    Move(HSBox(), from + QPoint(-3, 0));
    Picker().repaint();
    QCoreApplication::processEvents();
    Move(HSBox(), from + QPoint(-6, -2));
    Release(HSBox(), from + QPoint(-6, -2));
    EXPECT_EQ(PointAt(5), from + QPoint(-6, -2));
}

// Painting computes nothing and asks for no further painting.
TEST_F(GammaPicker, IsAtRestWhileNothingMoves) {
    struct PaintCounter : QObject {
        int paints = 0;
        // This only counts paint events and never consumes them, because it returns false.
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    for (QWidget* w : {static_cast<QWidget*>(&Picker()), HSBox(), LBox()}) w->installEventFilter(&counter);
    Picker().update();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LE(counter.paints, 6);
}

}  // namespace
