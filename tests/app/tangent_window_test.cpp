// The tangent space window as a user meets it: shown at start-up, the loci
// of the point after Enter, its View and Data menus, the right-drag, and the
// singular point.
#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <string>

#include "app/FGammaPicker.h"
#include "app/FSupplWindow.h"
#include "app/PaintBox.h"
#include "geometry/FMapR3R6.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/LocusForms.h"

namespace {

// Pixel words 0x00RRGGBB of the window's colours.
constexpr uint32_t white = 0xFFFFFF;
constexpr uint32_t lightGrey = 0xCCCCCC;
constexpr uint32_t paleGreen = 0xDDFFDD;
constexpr uint32_t fuchsia = 0xFF00FF;
constexpr uint32_t paleFuchsia = 0xFFBFFF;
constexpr uint32_t singularColours[] = {0x0000FF, 0x00FF00, 0xFF0000};  // blue, lime, red
constexpr uint32_t paleBlue = 0xBFBFFF;
constexpr uint32_t navy = 0x000080;
constexpr uint32_t paleNavy = 0xBFBFDF;

// The nodes in use of a list: key and point.
std::vector<std::tuple<int, double, double>> Nodes(const nodeArray& na) {
    std::vector<std::tuple<int, double, double>> nodes;
    for (int i = 0; i <= na.last; ++i)
        nodes.emplace_back(na.xx[size_t(i)].key, na.xx[size_t(i)].x[1], na.xx[size_t(i)].x[2]);
    return nodes;
}

class TangentWindow : public MainWindowTest {
protected:
    TSupplWindow& Tangent() { return *window->SupplWindow; }
    // A menu item of the tangent window, not of the main window.
    QAction* Item(const char* name) { return Control<QAction>(Tangent(), name); }
    TPaintBox* Box() { return Control<TPaintBox>(Tangent(), "PaintBox1"); }
    QImage Picture() { return Shot(Box()); }

    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        SendMouse(Box(), QEvent::MouseButtonPress, from, button, button);
        SendMouse(Box(), QEvent::MouseMove, to, Qt::NoButton, button);
        SendMouse(Box(), QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
};

TEST_F(TangentWindow, ShowsItselfAtStartUpAsAWindowOfItsOwn) {
    ASSERT_NE(window->SupplWindow, nullptr);
    EXPECT_TRUE(Tangent().isWindow());
    EXPECT_TRUE(Tangent().isVisible());
    EXPECT_EQ(Tangent().parent(), window.get());
    EXPECT_EQ(Tangent().windowTitle(), "Tangent Space Window");
    EXPECT_EQ(Box()->size(), QSize(336, 336));
    EXPECT_EQ(Control<QMenu>(Tangent(), "View")->title(), "View");
    EXPECT_EQ(Control<QMenu>(Tangent(), "Data1")->title(), "Data");
    const std::tuple<const char*, const char*, int, bool> items[] = {
        {"Sphere1", "Unit Tangent Sphere", 0, true},
        {"Projective1", "Tangent Projective Space", 1, false},
        {"ParabolicandsingularLoci1", "Parabolic Locus", 0, true},
        {"SingularLocus1", "Singular Locus", 1, false},
        {"AsymptoticLocus1", "Asymptotic Locus", 2, false},
    };
    for (const auto& [name, text, tag, checked] : items) {
        EXPECT_EQ(Item(name)->text(), text) << name;
        EXPECT_EQ(Item(name)->property("Tag").toInt(), tag) << name;
        EXPECT_EQ(Item(name)->isChecked(), checked) << name;
        EXPECT_TRUE(Item(name)->actionGroup()->isExclusive()) << name;
    }
    // The empty sphere: a light grey outline on white.
    const QImage picture = Picture();
    EXPECT_EQ(PixelAt(picture, 168, 168), white);
    EXPECT_EQ(PixelAt(picture, 0, 0), white);
    EXPECT_EQ(PixelAt(picture, 13, 168), lightGrey);
    EXPECT_GT(CountPixels(picture, lightGrey), 800);
}

TEST_F(TangentWindow, AfterEnterTheSphereShowsTheParabolicLocus) {
    Enter();
    ASSERT_TRUE(window->alreadyDrawn);
    EXPECT_GT(Tangent().parabLocus.last, 20);
    for (const auto& [key, u, v] : Nodes(Tangent().parabLocus)) EXPECT_LT(u * u + v * v, 1.00001) << u << ", " << v;
    const QImage picture = Picture();
    EXPECT_GT(CountPixels(picture, fuchsia), 100);
    EXPECT_GT(CountPixels(picture, paleFuchsia), 0);  // the copies on the hidden half
    EXPECT_EQ(PixelAt(picture, 0, 0), white);
}

// The sphere of radius 155 within its outline holds some 75,000 pixels.
constexpr int diskPixels = 74000;

// Where the Gauss curvature of the Veronese vanishes in every direction, at
// these two cones and this flat triangle, its zeros are rounding noise: the
// parabolic locus is every direction, nothing is traced, and the sphere or
// the disk shows the pale tone of the locus's colour, turned or not.
TEST_F(TangentWindow, AParabolicLocusOfEveryDirectionIsThePaleDisk) {
    const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> points[] = {
        {"default formulas at u = 0", {{"uEdit", "0"}}},
        {"three parabolas at 0",
         {{"x4Edit", "u^2"}, {"x5Edit", "v^2"}, {"x6Edit", "w^2"}, {"uEdit", "0"}, {"vEdit", "0"}}},
        {"(u, v, w, u^2, v^2, u w) at (0.2, 0.3, 0.1)",
         {{"x4Edit", "u^2"},
          {"x5Edit", "v^2"},
          {"x6Edit", "u*w"},
          {"uEdit", "0.2"},
          {"vEdit", "0.3"},
          {"wEdit", "0.1"}}},
    };
    for (const auto& [name, fields] : points) {
        SCOPED_TRACE(name);
        Restart();
        SetInput(fields);
        Enter();
        ASSERT_TRUE(window->alreadyDrawn);
        EXPECT_TRUE(Tangent().parabEverywhere);
        EXPECT_EQ(Tangent().parabLocus.last, -1);
        QImage picture = Picture();
        EXPECT_EQ(CountPixels(picture, fuchsia), 0);
        EXPECT_GT(CountPixels(picture, paleFuchsia), diskPixels);
        EXPECT_EQ(PixelAt(picture, 13, 168), lightGrey);
        EXPECT_EQ(PixelAt(picture, 0, 0), white);

        Drag(Qt::RightButton, {100, 168}, {200, 150});
        EXPECT_EQ(Picture(), picture);

        Item("Projective1")->trigger();
        picture = Picture();
        EXPECT_EQ(Tangent().parabLocus.last, -1);
        EXPECT_GT(CountPixels(picture, paleFuchsia), diskPixels);
        EXPECT_EQ(CountPixels(picture, paleFuchsia) + CountPixels(picture, paleGreen), 336 * 336);
    }
}

// A Veronese in a plane that holds the first normal: the first component of
// its normal Vu x Vv and det T vanish in every direction. The first singular
// curve gives way to the disk in its pale tone, under the curves of the
// other components; the asymptotic locus is the pale disk, without points.
TEST_F(TangentWindow, ASingularComponentOrDetTVanishingEverywhereIsThePaleDisk) {
    SetInput({{"x4Edit", "u^2"}, {"x5Edit", "0.6*v^2"}, {"x6Edit", "0.8*v^2"}, {"uEdit", "0"}, {"vEdit", "0"}});
    Enter();
    ASSERT_TRUE(window->alreadyDrawn);
    Item("SingularLocus1")->trigger();
    EXPECT_TRUE(Tangent().singEverywhere[1]);
    EXPECT_EQ(Tangent().singLocus[1].last, -1);
    QImage picture = Picture();
    EXPECT_EQ(CountPixels(picture, singularColours[0]), 0);
    EXPECT_GT(CountPixels(picture, paleBlue), diskPixels - 2000);
    for (int k = 2; k <= 3; ++k) {
        EXPECT_FALSE(Tangent().singEverywhere[k]) << k;
        EXPECT_GE(Tangent().singLocus[k].last, 1) << k;
    }
    EXPECT_GT(CountPixels(picture, singularColours[2]), 100);

    Item("AsymptoticLocus1")->trigger();
    EXPECT_TRUE(Tangent().asymptEverywhere);
    EXPECT_EQ(Tangent().asymptLocus.last, -1);
    EXPECT_EQ(Tangent().pointList.last, -1);
    picture = Picture();
    EXPECT_EQ(CountPixels(picture, fuchsia) + CountPixels(picture, navy), 0);
    EXPECT_GT(CountPixels(picture, paleFuchsia), diskPixels);
}

// A regular point after one whose locus was every direction is traced and
// drawn as before.
TEST_F(TangentWindow, ARegularPointAfterThePaleDiskDrawsItsCurvesAgain) {
    Enter();
    const auto traced = Nodes(Tangent().parabLocus);
    const QImage drawn = Picture();
    Type(Field("uEdit"), "0");
    ASSERT_TRUE(Tangent().parabEverywhere);
    Type(Field("uEdit"), "0.1");
    EXPECT_FALSE(Tangent().parabEverywhere);
    EXPECT_EQ(Nodes(Tangent().parabLocus), traced);
    EXPECT_EQ(Picture(), drawn);
}

// Where one normal direction of the Veronese is nearly flat its functions
// are small, and their rounding far smaller: with X6 = 0.000001 u v w the
// Gauss curvature is below 1e-11 in most directions and changes sign across
// the folds of the nearly flat Veronese, so the parabolic locus is traced
// and drawn in its colour, not shown as the pale disk of every direction.
TEST_F(TangentWindow, ANearlyFlatVeroneseKeepsItsParabolicLocus) {
    SetInput({{"x6Edit", "0.000001 u v w"}});
    Enter();
    ASSERT_TRUE(window->alreadyDrawn);
    EXPECT_FALSE(Tangent().parabEverywhere);
    EXPECT_GT(Tangent().parabLocus.last, 20);
    const QImage picture = Picture();
    EXPECT_GT(CountPixels(picture, fuchsia), 100);
    EXPECT_LT(CountPixels(picture, paleFuchsia), diskPixels / 10);
}

// How many pixels of a locus's colour in one picture have none of the
// locus, in full colour or pale, within radius pixels in the other.
int PixelsFarFrom(const QImage& picture, const QImage& other, int radius) {
    int far = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (PixelAt(picture, x, y) != fuchsia) continue;
            bool near = false;
            for (int dy = -radius; dy <= radius && !near; ++dy)
                for (int dx = -radius; dx <= radius && !near; ++dx) {
                    const QPoint q(x + dx, y + dy);
                    if (!other.rect().contains(q)) continue;
                    const uint32_t c = PixelAt(other, q.x(), q.y());
                    near = c == fuchsia || c == paleFuchsia;
                }
            far += !near;
        }
    return far;
}

// X4..X6 times S, quadrics whose first derivatives vanish at the default
// point: the form there is S times that of S = 1, and its parabolic locus is
// the same curve, however strongly curved the point. The parabolic locus of
// S = 10^6 and 10^12 is drawn where that of S = 1 is, within two pixels.
TEST_F(TangentWindow, AStronglyCurvedPointDrawsTheParabolicLocusOfItsFormAtUnitSize) {
    const auto pictureAt = [this](const std::string& S) {
        Restart();
        const std::string x4 = S + " ((u-0.1)^2 + 2 (v+0.2)^2 - w^2 + 0.3 (u-0.1) w)";
        const std::string x5 = S + " ((u-0.1)^2 - (v+0.2)^2 + 3 w^2 + 0.7 (v+0.2) w)";
        const std::string x6 = S + " ((u-0.1) (v+0.2) + (v+0.2) w + 0.5 (u-0.1) w + 0.2 w^2)";
        SetInput({{"x4Edit", x4.c_str()}, {"x5Edit", x5.c_str()}, {"x6Edit", x6.c_str()}});
        Enter();
        EXPECT_TRUE(window->alreadyDrawn);
        EXPECT_FALSE(Tangent().parabEverywhere);
        return Picture();
    };
    const QImage unit = pictureAt("1");
    ASSERT_GT(CountPixels(unit, fuchsia), 1000);
    for (const char* S : {"1000000", "1000000000000"}) {
        SCOPED_TRACE(S);
        const QImage strong = pictureAt(S);
        EXPECT_GT(CountPixels(strong, fuchsia), 1000);
        EXPECT_EQ(PixelsFarFrom(strong, unit, 2), 0);
        EXPECT_EQ(PixelsFarFrom(unit, strong, 2), 0);
    }
}

// A rotated form whose curvatures spread over twelve orders of magnitude:
// its Gauss curvature changes sign on the disk, and the parabolic locus is
// drawn in its colour.
TEST_F(TangentWindow, CurvaturesSpreadOverManyOrdersDrawTheParabolicLocus) {
    SetInput({{"x4Edit",
               "0.17510853386091327 u^2 + 0.12218690405342288 u v - 0.21643554238994459 u w + "
               "0.020553263714213385 v^2 - 0.075675622595639813 v w + 0.066869529477768197 w^2"},
              {"x5Edit",
               "0.027437933241183498 u^2 + 0.016834134372586282 u v - 0.034214471025295734 u w + "
               "0.0086711447188680645 v^2 - 0.0091870093631387338 v w + 0.010736331730117833 w^2"},
              {"x6Edit",
               "- 0.044575512268803227 u^2 - 0.031306950302065838 u v + 0.055074950593944634 u w - "
               "0.004750649399723644 v^2 + 0.019500989115491422 v w - 0.017002775366248734 w^2"},
              {"uEdit", "0"},
              {"vEdit", "0"},
              {"wEdit", "0"}});
    Enter();
    ASSERT_TRUE(window->alreadyDrawn);
    EXPECT_FALSE(Tangent().parabEverywhere);
    EXPECT_GT(Tangent().parabLocus.last, 300);
    EXPECT_GT(CountPixels(Picture(), fuchsia), 500);
}

// Typing v = 99999999 or 9999999999999 with the default formulas, digit by
// digit: the form's entries there span some forty orders of magnitude, and
// over much of the disk each locus function is smaller than its rounding.
// Every point drawn lies on the locus of the form's function in quadruple
// precision; a parabolic locus that draws nothing is the pale disk, its
// zeros all decided by rounding, not a scribble and not an empty disk.
TEST_F(TangentWindow, FarFromTheOriginOnlyWhatRoundingDoesNotDecideIsDrawn) {
    using enum LocusFunction;
    Enter();
    for (const char* v : {"99999999", "9999999999999"}) {
        SCOPED_TRACE(v);
        Item("ParabolicandsingularLoci1")->trigger();
        Type(Field("vEdit"), v);
        ASSERT_TRUE(window->alreadyDrawn);
        const SecondFundamentalForm ff = *theMap;
        const auto expectOnTheLocus = [&ff](const nodeArray& list, LocusFunction f) {
            const testmaps::Quad largest = testmaps::SignsOnTheDisk(ff, f).largest;
            EXPECT_EQ(testmaps::PointsOffTheCurve(ff, f, list, largest), 0)
                << "function " << int(f) << ": of " << list.last + 1 << " points";
        };
        expectOnTheLocus(Tangent().parabLocus, GaussCurvature);
        if (!HoldsASegment(Tangent().parabLocus)) {
            EXPECT_TRUE(Tangent().parabEverywhere);
            EXPECT_GT(CountPixels(Picture(), paleFuchsia), diskPixels);
        }
        Item("SingularLocus1")->trigger();
        expectOnTheLocus(Tangent().singLocus[1], NormalComponent1);
        expectOnTheLocus(Tangent().singLocus[2], NormalComponent2);
        expectOnTheLocus(Tangent().singLocus[3], NormalComponent3);
        Item("AsymptoticLocus1")->trigger();
        expectOnTheLocus(Tangent().asymptLocus, Asymptotic);
    }
}

// The form changes behind the window's back: tracing again would show it.
TEST_F(TangentWindow, ChoosingTheShownViewOrLocusAgainDoesNothing) {
    Enter();
    const auto traced = Nodes(Tangent().parabLocus);
    const QImage shown = Picture();
    ASSERT_TRUE(theMap->ComputeVeroneseData(Vector3(0.6, 0.4, -0.5), window->grid));
    for (const char* name : {"Sphere1", "ParabolicandsingularLoci1"}) {
        Item(name)->trigger();
        EXPECT_EQ(Picture(), shown) << name;
        EXPECT_TRUE(Item(name)->isChecked()) << name;
    }
    EXPECT_EQ(Nodes(Tangent().parabLocus), traced);
}

// Another view or locus is traced afresh for the current form, here one that
// the window has not been asked to draw.
TEST_F(TangentWindow, AnotherViewOrLocusTracesAgain) {
    Enter();
    const auto atFirstPoint = Nodes(Tangent().parabLocus);
    ASSERT_TRUE(theMap->ComputeVeroneseData(Vector3(0.6, 0.4, -0.5), window->grid));

    Item("Projective1")->trigger();
    EXPECT_EQ(Tangent().tgOpt, TangentOption::Projective);
    EXPECT_NE(Nodes(Tangent().parabLocus), atFirstPoint);
    QImage picture = Picture();
    EXPECT_EQ(PixelAt(picture, 0, 0), paleGreen);
    EXPECT_GT(CountPixels(picture, fuchsia), 100);

    Item("SingularLocus1")->trigger();
    EXPECT_EQ(Tangent().dataOpt, DataOption::Singular);
    picture = Picture();
    EXPECT_EQ(CountPixels(picture, fuchsia), 0);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_GE(Tangent().singLocus[k].last, 1) << k;
        EXPECT_GT(CountPixels(picture, singularColours[k - 1]), 0) << k;
    }

    Item("AsymptoticLocus1")->trigger();
    EXPECT_EQ(Tangent().dataOpt, DataOption::Asymptotic);
    EXPECT_GT(Tangent().asymptLocus.last, 20);
    EXPECT_GT(CountPixels(Picture(), fuchsia), 100);
    EXPECT_TRUE(Item("AsymptoticLocus1")->isChecked());
    EXPECT_TRUE(Item("Projective1")->isChecked());
}

// Moving the point, as a drag in the domain panel does, traces the shown
// locus at the new point.
TEST_F(TangentWindow, MovingThePointTracesAgain) {
    Enter();
    Item("AsymptoticLocus1")->trigger();
    const auto atFirstPoint = Nodes(Tangent().asymptLocus);
    Type(Field("uEdit"), "0.5");
    EXPECT_GT(Tangent().asymptLocus.last, 20);
    EXPECT_NE(Nodes(Tangent().asymptLocus), atFirstPoint);
}

// In the focal view the loci of a new point are traced when its picture is
// shown, not before: until then the window keeps those of the picture on
// the panel.
TEST_F(TangentWindow, AFocalPictureOfANewPointTracesTheLociWhenItIsShown) {
    Enter();
    Type(Field("uEdit"), "0.5");
    const auto atSecondPoint = Nodes(Tangent().parabLocus);
    const QImage secondPicture = Picture();
    Type(Field("uEdit"), "0.1");
    const auto atFirstPoint = Nodes(Tangent().parabLocus);
    const QImage firstPicture = Picture();
    ASSERT_NE(atFirstPoint, atSecondPoint);

    Control<QAction>(*window, "FocalLocus1")->trigger();
    ASSERT_TRUE(FocalPictureSettled());
    Type(Field("uEdit"), "0.5");
    ASSERT_TRUE(implicitRenderer.busy);
    EXPECT_EQ(Nodes(Tangent().parabLocus), atFirstPoint);
    EXPECT_EQ(Picture(), firstPicture);
    ASSERT_TRUE(FocalPictureSettled());
    EXPECT_EQ(Nodes(Tangent().parabLocus), atSecondPoint);
    EXPECT_EQ(Picture(), secondPicture);
}

TEST_F(TangentWindow, DataBeforeEnterDoesNothing) {
    const QImage before = Picture();
    for (const char* name : {"SingularLocus1", "AsymptoticLocus1"}) {
        Item(name)->trigger();
        EXPECT_EQ(Tangent().dataOpt, DataOption::Parabolic) << name;
        EXPECT_TRUE(Item("ParabolicandsingularLoci1")->isChecked()) << name;
        EXPECT_EQ(Picture(), before) << name;
    }
    EXPECT_EQ(Tangent().singLocus[1].last, -1);
    EXPECT_EQ(Tangent().asymptLocus.last, -1);
}

// The loci of the last regular point are not shown for a singular one, even
// when the view, the locus or the sphere's turn changes.
TEST_F(TangentWindow, SingularPointLeavesTheEmptySphereOrDisk) {
    Enter();
    ASSERT_GT(CountPixels(Picture(), fuchsia), 0);
    const std::pair<const char*, const char*> formulas[] = {{"x1Edit", "u"},
                                                            {"x2Edit", "v"},
                                                            {"x3Edit", "w"},
                                                            {"x4Edit", "u^2 + v^2 - w^2"},
                                                            {"x5Edit", "u^2 - v^2 + w^2"},
                                                            {"x6Edit", "u v w"}};
    for (const auto& [name, text] : formulas) Field(name)->setText("1");
    Enter();
    EXPECT_EQ(Status(), "This point of the parameterization is singular");
    QImage picture = Picture();
    EXPECT_EQ(CountPixels(picture, fuchsia) + CountPixels(picture, paleFuchsia), 0);
    EXPECT_EQ(PixelAt(picture, 13, 168), lightGrey);

    Drag(Qt::RightButton, {100, 168}, {200, 150});
    Item("AsymptoticLocus1")->trigger();
    Item("Projective1")->trigger();
    EXPECT_EQ(Tangent().tgOpt, TangentOption::Projective);
    EXPECT_EQ(Tangent().dataOpt, DataOption::Asymptotic);
    picture = Picture();
    EXPECT_EQ(PixelAt(picture, 0, 0), paleGreen);
    EXPECT_EQ(CountPixels(picture, paleGreen) + CountPixels(picture, white), 336 * 336);

    for (const auto& [name, text] : formulas) Field(name)->setText(text);
    Enter();
    EXPECT_GT(CountPixels(Picture(), fuchsia), 100);
}

// Only a singular point empties the window: a reading whose drawing raises,
// and a background picked while nothing is drawn, leave the loci of the last
// point drawn.
TEST_F(TangentWindow, AFailedDrawingOrABackgroundPickKeepsTheLastLoci) {
    Enter();
    const QImage drawn = Picture();
    ASSERT_GT(CountPixels(drawn, fuchsia), 0);
    // The square of u 10^200 overflows at every u but 0.
    Field("x4Edit")->setText("(u*10^200)^2");
    AnswerNextModal(window.get(), [](QWidget* box) { box->close(); });
    Enter();
    ASSERT_TRUE(window->alreadyParsed);
    ASSERT_FALSE(window->alreadyDrawn);
    EXPECT_EQ(Picture(), drawn);
    QWidget* disk = Control<QWidget>(*window->GammaPicker, "HSBox");
    SendMouse(disk, QEvent::MouseButtonPress, {82, 82}, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(Picture(), drawn);
}

TEST_F(TangentWindow, RightDragTurnsTheSphereFromTheStoredCurves) {
    Enter();
    const auto traced = Nodes(Tangent().parabLocus);
    const QImage before = Picture();
    Drag(Qt::LeftButton, {100, 168}, {200, 150});
    EXPECT_EQ(Tangent().picture.vh, Vector3(1.0, 0.0, 0.0));

    Drag(Qt::RightButton, {100, 168}, {200, 150});
    EXPECT_NE(Tangent().picture.vh, Vector3(1.0, 0.0, 0.0));
    EXPECT_EQ(Tangent().lastPt, Vector2Int(200, 150));
    const QImage turned = Picture();
    EXPECT_NE(turned, before);
    EXPECT_GT(CountPixels(turned, fuchsia), 100);
    EXPECT_EQ(Nodes(Tangent().parabLocus), traced);
}

TEST_F(TangentWindow, RightDragOnTheDiskOnlyRecordsThePress) {
    Enter();
    Item("Projective1")->trigger();
    const QImage before = Picture();
    const TangentPicture view = Tangent().picture;
    Drag(Qt::RightButton, {100, 168}, {200, 150});
    EXPECT_EQ(Tangent().lastPt, Vector2Int(100, 168));
    EXPECT_EQ(Tangent().picture.vh, view.vh);
    EXPECT_EQ(Tangent().picture.vn, view.vn);
    EXPECT_EQ(Picture(), before);
}

// The stored lists are drawn as they are: a curve of one node draws nothing,
// a single special point is drawn.
TEST_F(TangentWindow, StoredListsAreDrawnAsTheyStand) {
    Enter();
    TSupplWindow& tangent = Tangent();
    tangent.dataOpt = DataOption::Asymptotic;
    tangent.asymptLocus.last = 0;
    tangent.pointList = EmptyNodeArray(0);
    StorePoint(tangent.pointList, Vector2(0.5, 0.0));
    tangent.DrawCurves();
    QImage picture = Picture();
    EXPECT_EQ(CountPixels(picture, fuchsia) + CountPixels(picture, paleFuchsia), 0);
    // The point lies on the hidden half: its antipode is drawn in full
    // colour, the point itself in the pale tone.
    EXPECT_EQ(PixelAt(picture, 44, 168), navy);
    EXPECT_EQ(PixelAt(picture, 292, 168), paleNavy);

    Item("Projective1")->trigger();  // traces the asymptotic locus again
    tangent.pointList.last = -1;
    StorePoint(tangent.pointList, Vector2(0.5, 0.5));
    tangent.asymptLocus.last = 0;
    tangent.DrawCurves();
    picture = Picture();
    EXPECT_EQ(CountPixels(picture, fuchsia), 0);
    EXPECT_EQ(PixelAt(picture, 246, 90), navy);
}

// While a focal-locus rendering runs, the menus and the start of a drag do
// nothing and the check marks stay on the shown options.
TEST(TangentWindowAlone, WhileBusyMenusAndDragStartDoNothing) {
    TestApplication();
    TSupplWindow tangent(nullptr, {.busy = [] { return true; }, .alreadyParsed = [] { return true; }});
    const QImage before = Shot(Control<TPaintBox>(tangent, "PaintBox1"));
    for (const char* name : {"Projective1", "SingularLocus1", "AsymptoticLocus1"})
        Control<QAction>(tangent, name)->trigger();
    EXPECT_EQ(tangent.tgOpt, TangentOption::Sphere);
    EXPECT_EQ(tangent.dataOpt, DataOption::Parabolic);
    EXPECT_TRUE(Control<QAction>(tangent, "Sphere1")->isChecked());
    EXPECT_TRUE(Control<QAction>(tangent, "ParabolicandsingularLoci1")->isChecked());
    TPaintBox* box = Control<TPaintBox>(tangent, "PaintBox1");
    SendMouse(box, QEvent::MouseButtonPress, {50, 60}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(tangent.lastPt, Vector2Int(0, 0));
    EXPECT_EQ(Shot(box), before);
}

}  // namespace
