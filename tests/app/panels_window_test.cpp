// The main window's panels under the mouse: the value list while hovering,
// the spot and the point fields of a left-drag in the domain panel, the
// w-meter, and the right-drag manoeuvres of the curvature panel.
#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <set>

#include "app/FQuelvarin.h"
#include "render/FDrawParamSurf.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "render/RenderBuffers.h"
#include "tests/app/AppTestSupport.h"

namespace {

constexpr uint32_t white = 0xFFFFFF;

class Panels : public MainWindowTest {
protected:
    QWidget* Box(const char* name) { return Control<QWidget>(*window, name); }
    QString Value(int row) { return Control<QTableWidget>(*window, "FunctionValues1")->item(row, 1)->text(); }

    // Mouse events as the window system delivers them to a pressed or
    // hovered control: `buttons` are those held during the event.
    static void Press(QWidget* target, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys = {}) {
        SendMouse(target, QEvent::MouseButtonPress, at, button, button, keys);
    }
    static void Drag(QWidget* target, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {}) {
        SendMouse(target, QEvent::MouseMove, at, Qt::NoButton, buttons, keys);
    }
    static void Release(QWidget* target, QPoint at, Qt::MouseButton button) {
        SendMouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    // A move without a button, delivered even where the cursor already
    // stands there (QTest sends none then, as after an earlier test of this
    // process that left it at the same place).
    static void Hover(QWidget* target, QPoint at) { SendMouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
};

// The view shows a cell's text whole when the size its delegate asks for
// it, in the view's font, fits the column.
bool ShownWhole(QTableWidget* list, int row, int column) {
    QStyleOptionViewItem option;
    option.initFrom(list);
    option.widget = list;
    option.font = list->font();
    const QModelIndex index = list->model()->index(row, column);
    return list->itemDelegate()->sizeHint(option, index).width() <= list->columnWidth(column);
}

const std::vector<std::pair<const char*, const char*>> threeParabolas = {
    {"x4Edit", "u^2"}, {"x5Edit", "v^2"},  {"x6Edit", "w^2"}, {"uMinEdit", "-1"}, {"uMaxEdit", "1"}, {"vMinEdit", "-1"},
    {"vMaxEdit", "1"}, {"wMinEdit", "-1"}, {"wMaxEdit", "1"}, {"uEdit", "0"},     {"vEdit", "0"},    {"wEdit", "0"},
};

TEST_F(Panels, HoverAndDragsBeforeTheFirstReadingDoNothing) {
    QTest::mouseMove(Box("DomainBox"), QPoint(100, 100));
    QTest::mouseMove(Box("wMeter"), QPoint(40, 8));
    Press(Box("wMeter"), QPoint(40, 8), Qt::LeftButton);
    Drag(Box("wMeter"), QPoint(30, 8), Qt::LeftButton);
    Release(Box("wMeter"), QPoint(30, 8), Qt::LeftButton);
    Press(Box("DomainBox"), QPoint(40, 40), Qt::LeftButton);
    Drag(Box("DomainBox"), QPoint(50, 50), Qt::LeftButton);
    for (int row = 0; row < 7; ++row) EXPECT_TRUE(Value(row).isEmpty()) << row;
    EXPECT_EQ(Field("wEdit")->text(), "0");
    EXPECT_EQ(Field("uEdit")->text(), "0.1");
    EXPECT_FALSE(window->dirty);
    const QImage domain = Shot(Box("DomainBox"));
    for (QPoint p : {QPoint(0, 0), QPoint(46, 51), QPoint(223, 223)}) EXPECT_EQ(PixelAt(domain, p.x(), p.y()), white);
}

TEST_F(Panels, HoveringShowsTheInvariantsOfThreeParabolasAtTheOrigin) {
    // II at the origin: B11 = 2 e1, B22 = 2 e2, B33 = 2 e3, the mixed B_ab zero.
    // The B_ab span the normal space (rank 3); the Veronese spans
    // (B11 + B22 - 2 B33) / 4 and (B11 - B22) / 2 only (rank 2);
    // H = (2, 2, 2) / 3, |H| = 2 / sqrt(3); energy (2 + 2 + 2) / 3 = 2.
    SetInput(threeParabolas);
    Enter();
    ASSERT_TRUE(window->alreadyParsed);
    QTest::mouseMove(Box("DomainBox"), QPoint(112, 112));  // no button held
    const char* expected[] = {"0.0000000000", "0.0000000000", "0.0000000000", "3", "2", "1.1547005384", "2.0000000000"};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(Value(row), expected[row]) << row;
    // Over the meter: the point's u and v with the w of the column.
    QTest::mouseMove(Box("wMeter"), QPoint(75, 8));
    EXPECT_EQ(Value(2), "-0.0066225166");  // -1 + 75 * 2 / 151
    EXPECT_EQ(Value(0), "0.0000000000");
    EXPECT_EQ(Value(3), "3");
}

TEST_F(Panels, TheValueListShowsItsNamesAndValuesWhole) {
    auto* list = Control<QTableWidget>(*window, "FunctionValues1");
    for (int row = 0; row < 7; ++row) EXPECT_TRUE(ShownWhole(list, row, 0)) << list->item(row, 0)->text().toStdString();
    // u = -1/0 is the guard value -1e24, far outside the box, the longest
    // text of the list.
    SetInput({{"uEdit", "-1/0"}});
    Enter();
    ASSERT_TRUE(window->alreadyParsed);
    Hover(Box("wMeter"), QPoint(75, 8));
    for (int row = 0; row < 7; ++row) {
        const QString text = Value(row);
        EXPECT_TRUE(ShownWhole(list, row, 1)) << text.toStdString();
        bool number = false;
        text.toDouble(&number);
        EXPECT_TRUE(number) << text.toStdString();
    }
    EXPECT_NEAR(Value(0).toDouble(), -1e24, 1e18) << Value(0).toStdString();
}

TEST_F(Panels, AFailingInvariantUnderTheMouseIsReportedInTheStatusBar) {
    // Fine on the plane w = 0 of the domain picture; where |w| > 0.59 the
    // 400th power overflows.
    SetInput({{"x6Edit", "(10 w)^400"}, {"wMinEdit", "-1"}, {"wMaxEdit", "1"}});
    Enter();
    ASSERT_TRUE(window->alreadyParsed);
    Drag(Box("wMeter"), QPoint(75, 8), Qt::NoButton);
    const QString shown = Value(2);
    ASSERT_FALSE(shown.isEmpty()) << Status().toStdString();
    bool boxShown = false;
    AnswerNextModal(window.get(), [&](QWidget* dialog) {
        boxShown = true;
        dialog->close();
    });
    for (int X : {140, 141, 142}) Drag(Box("wMeter"), QPoint(X, 8), Qt::NoButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(boxShown);
    EXPECT_EQ(Status(), "Desbordamiento de coma flotante.");
    EXPECT_EQ(Value(2), shown);  // the list keeps its values
    // Back on good ground the list follows the mouse again.
    Drag(Box("wMeter"), QPoint(60, 8), Qt::NoButton);
    EXPECT_NE(Value(2), shown);
}

TEST_F(Panels, ALeftDragInTheDomainMovesThePointAndTheSpot) {
    Enter();
    window->dirty = false;
    const QImage scene = Shot(Box("MainBox"));
    QWidget* domain = Box("DomainBox");
    Press(domain, QPoint(30, 40), Qt::LeftButton);
    Drag(domain, QPoint(30, 40), Qt::LeftButton);
    Drag(domain, QPoint(150, 60), Qt::LeftButton);
    Release(domain, QPoint(150, 60), Qt::LeftButton);
    // u = -sqrt 2 + 150 * 2 sqrt 2 / 224 = 0.47982..., v = sqrt 2 - 60 * 2 sqrt 2 / 224 = 0.65659...
    EXPECT_EQ(Field("uEdit")->text(), "0.4798");
    EXPECT_EQ(Field("vEdit")->text(), "0.6566");
    EXPECT_FALSE(Field("uEdit")->isModified());
    EXPECT_NEAR(window->xDom[1], 0.4798224586623001, 1e-15);
    EXPECT_NEAR(window->xDom[2], 0.6565991539589371, 1e-15);
    EXPECT_EQ(window->InputStrs.Point(1), "0.4798");
    EXPECT_EQ(window->InputStrs.Point(2), "0.6566");
    EXPECT_FALSE(window->dirty);
    EXPECT_NE(Shot(Box("MainBox")), scene);  // the Veronese of the new point

    // The spot's outline is inverted at the mouse pixel; where it stood
    // before, the picture is whole again.
    const QImage shown = Shot(domain);
    auto inverted = [&](int x, int y) { return PixelAt(shown, x, y) == (PixelAt(window->domBmp, x, y) ^ 0xFFFFFF); };
    for (QPoint corner : {QPoint(-4, 1), QPoint(-2, 3), QPoint(1, 3), QPoint(3, 1), QPoint(3, -2), QPoint(1, -4),
                          QPoint(-2, -4), QPoint(-4, -2), QPoint(-3, 2), QPoint(0, 3)}) {
        EXPECT_TRUE(inverted(150 + corner.x(), 60 + corner.y())) << corner.x() << "," << corner.y();
        EXPECT_FALSE(inverted(30 + corner.x(), 40 + corner.y())) << corner.x() << "," << corner.y();
    }
    for (QPoint inside : {QPoint(150, 60), QPoint(147, 61), QPoint(152, 58)})
        EXPECT_FALSE(inverted(inside.x(), inside.y()));
    int invertedPixels = 0;
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 224; ++x) invertedPixels += PixelAt(shown, x, y) != PixelAt(window->domBmp, x, y);
    EXPECT_EQ(invertedPixels, 20);  // each side leaves out its end pixel
}

TEST_F(Panels, APointOutsideTheBoxPutsTheSpotAndTheCursorOutsideTheirPanels) {
    for (const char* far : {"3", "-40"}) {
        Restart();
        bool boxShown = false;
        AnswerNextModal(window.get(), [&](QWidget* dialog) {
            boxShown = true;
            dialog->close();
        });
        SetInput({{"uEdit", far}, {"wEdit", far}});
        Enter();
        ASSERT_TRUE(window->alreadyParsed) << far;
        EXPECT_FALSE(boxShown) << far;
        EXPECT_EQ(Shot(Box("DomainBox")), window->domBmp.convertToFormat(QImage::Format_RGB32)) << far;
        EXPECT_TRUE(window->wCrsPos < 0 || window->wCrsPos > 150) << far;
    }
}

TEST_F(Panels, ALeftDragInTheMeterMovesWInsideItsColumnsOnly) {
    struct Case {
        int X;
        bool moves;
        const char* text;
    };
    const Case cases[] = {
        {75, true, "-0.01324"},  // -2 + 75 * 4 / 151 = -0.013245033...
        {1, true, "-1.97350"},  {0, false, "0"},  {151, false, "0"}, {400, false, "0"},
        {-3, false, "0"},       {76, false, "0"},  // the cursor's own column (w = 0 sits at 75.5, taken as 76)
    };
    for (const Case& c : cases) {
        Restart();
        Enter();
        window->dirty = false;
        ASSERT_EQ(window->wCrsPos, 76);
        const QImage scene = Shot(Box("MainBox"));
        Press(Box("wMeter"), QPoint(c.X, 8), Qt::LeftButton);
        Drag(Box("wMeter"), QPoint(c.X, 8), Qt::LeftButton);
        EXPECT_EQ(Field("wEdit")->text(), c.text) << c.X;
        EXPECT_EQ(window->dirty, c.moves) << c.X;
        EXPECT_EQ(window->wCrsPos, c.moves ? c.X : 76) << c.X;
        EXPECT_EQ(window->InputStrs.Point(3), c.moves ? c.text : "0") << "what a save writes, " << c.X;
        EXPECT_EQ(Shot(Box("MainBox")) != scene, c.moves) << c.X;
        if (c.moves) {
            EXPECT_EQ(window->xDom[3], static_cast<double>(-2 + c.X * 4.0L / 151)) << c.X;
            const QImage meter = Shot(Box("wMeter"));
            EXPECT_EQ(PixelAt(meter, c.X, 10), 0x808080u) << c.X;
        }
    }
}

TEST_F(Panels, ReleasingOverTheMeterRecoloursTheDomainForTheNewW) {
    Enter();
    const QImage before = window->domBmp.copy();
    QWidget* meter = Box("wMeter");
    Press(meter, QPoint(20, 8), Qt::LeftButton);
    Drag(meter, QPoint(20, 8), Qt::LeftButton);
    EXPECT_EQ(window->domBmp, before);  // the drag alone leaves the picture
    Release(meter, QPoint(20, 8), Qt::LeftButton);
    EXPECT_NE(window->domBmp, before);
    // The panel shows the new picture and the spot where it stood.
    const QImage shown = Shot(Box("DomainBox"));
    const Vector2Int spot = window->prevSpot;
    EXPECT_EQ(PixelAt(shown, 10, 200), PixelAt(window->domBmp, 10, 200));
    EXPECT_EQ(PixelAt(shown, spot.x - 4, spot.y + 1), PixelAt(window->domBmp, spot.x - 4, spot.y + 1) ^ 0xFFFFFF);

    // Releasing without a drag paints the picture of the same w again.
    const QImage recoloured = window->domBmp.copy();
    window->domBmp.fill(Qt::black);
    Press(meter, QPoint(90, 8), Qt::RightButton);
    Release(meter, QPoint(90, 8), Qt::RightButton);
    EXPECT_EQ(window->domBmp, recoloured);
    EXPECT_EQ(Shot(Box("DomainBox")), shown);
}

TEST_F(Panels, ARightDragInTheCurvaturePanelMovesTheVeronese) {
    struct Case {
        Qt::KeyboardModifiers keys;
        const char* what;
    };
    for (const Case& c :
         {Case{{}, "rotation"}, Case{Qt::ControlModifier, "translation"}, Case{Qt::ShiftModifier, "scaling"}}) {
        Restart();
        Enter();
        QWidget* panel = Box("MainBox");
        const QImage before = Shot(panel);
        const TDrawParamSurf camera = paramSurfDrawer;
        Press(panel, QPoint(200, 200), Qt::RightButton, c.keys);
        Drag(panel, QPoint(260, 170), Qt::RightButton, c.keys);
        EXPECT_NE(Shot(panel), before) << c.what;
        if (c.keys == Qt::ControlModifier) {
            EXPECT_EQ(paramSurfDrawer.cx, camera.cx + 60);
            EXPECT_EQ(paramSurfDrawer.cy, camera.cy - 30);
        } else if (c.keys == Qt::ShiftModifier) {
            EXPECT_DOUBLE_EQ(paramSurfDrawer.c0, camera.c0 * 1.06);  // 30 pixels upward enlarge
        } else {
            EXPECT_NE(paramSurfDrawer.vN[1], camera.vN[1]);
        }
        EXPECT_EQ(paramSurfDrawer.vN[1] == camera.vN[1], c.keys != Qt::NoModifier) << c.what;
        // After the release, moves no longer turn anything.
        Release(panel, QPoint(260, 170), Qt::RightButton);
        const QImage after = Shot(panel);
        Drag(panel, QPoint(100, 100), Qt::RightButton, c.keys);
        EXPECT_EQ(Shot(panel), after) << c.what;
    }
}

TEST_F(Panels, ARightDragWithoutADrawnVeroneseLeavesThePanelAndTheCamera) {
    // Each input is read, but the drawer gets no surface of it: the tangent
    // frame does not exist at the point, or the drawing raised. Where a
    // picture was drawn before, it is of the former input.
    const std::vector<std::pair<const char*, const char*>> singular = {{"x3Edit", "0"}, {"uEdit", "0"}};
    const std::vector<std::pair<const char*, const char*>> raising = {{"x6Edit", "(10 w)^400"}, {"wEdit", "1"}};
    struct Route {
        const char* what;
        const std::vector<std::pair<const char*, const char*>>& input;
        bool drawnBefore;
    };
    const Route routes[] = {
        {"singular point", singular, false},
        {"raised drawing", raising, false},
        {"singular point after a picture", singular, true},
        {"raised drawing after a picture", raising, true},
    };
    for (const Route& route : routes) {
        for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ControlModifier},
                                           Qt::KeyboardModifiers{Qt::ShiftModifier}}) {
            const std::string what = std::string(route.what) + ", keys " + std::to_string(keys.toInt());
            Restart();
            if (route.drawnBefore) Enter();
            AnswerNextModal(window.get(), [](QWidget* box) { box->close(); });
            SetInput(route.input);
            Enter();
            ASSERT_TRUE(window->alreadyParsed) << what;
            QWidget* panel = Box("MainBox");
            const QImage before = Shot(panel);
            const TDrawParamSurf camera = paramSurfDrawer;
            Press(panel, QPoint(200, 200), Qt::RightButton, keys);
            Drag(panel, QPoint(260, 170), Qt::RightButton, keys);
            Drag(panel, QPoint(150, 250), Qt::RightButton, keys);
            Release(panel, QPoint(150, 250), Qt::RightButton);
            EXPECT_EQ(Shot(panel), before) << what;
            EXPECT_EQ(paramSurfDrawer.cx, camera.cx) << what;
            EXPECT_EQ(paramSurfDrawer.c0, camera.c0) << what;
            EXPECT_EQ(paramSurfDrawer.vN[1], camera.vN[1]) << what;
        }
    }
}

// A point moved by typing or by the meter that cannot be drawn leaves no
// picture of the point before: the panel shows the background alone, as
// every other route to "nothing drawn" does.
TEST_F(Panels, MovingThePointWhereTheDrawingRaisesEmptiesTheCurvaturePanel) {
    constexpr uint32_t background = 0xDDDDFF;
    enum class Route { Typing, MeterDrag };
    for (Route route : {Route::Typing, Route::MeterDrag}) {
        SCOPED_TRACE(route == Route::Typing ? "typing" : "meter drag");
        Restart();
        // Drawn at w = 0; the 400th power of 10 w overflows near w = 1.
        SetInput({{"x6Edit", "(10 w)^400"}, {"wMinEdit", "-1"}, {"wMaxEdit", "1"}, {"wEdit", "0"}});
        Enter();
        ASSERT_TRUE(window->alreadyDrawn);
        ASSERT_NE(PixelAt(Shot(Box("MainBox")), panelSide / 2, panelSide / 2), background);
        bool reported = false;
        AnswerNextModal(window.get(), [&](QWidget* box) {
            reported = true;
            box->close();
        });
        if (route == Route::Typing) {
            Type(Field("wEdit"), "1");
        } else {
            Press(Box("wMeter"), QPoint(145, 8), Qt::LeftButton);  // w = -1 + 145 * 2 / 151
            Drag(Box("wMeter"), QPoint(145, 8), Qt::LeftButton);
        }
        // Typed texts that cannot be drawn pass in silence; a drag says why.
        EXPECT_EQ(reported, route == Route::MeterDrag);
        EXPECT_FALSE(window->alreadyDrawn);
        EXPECT_EQ(CountPixels(Shot(Box("MainBox")), background), panelSide * panelSide);
    }
}

TEST_F(Panels, ALeftDragInTheCurvaturePanelDoesNothing) {
    Enter();
    QWidget* panel = Box("MainBox");
    const QImage before = Shot(panel);
    Press(panel, QPoint(200, 200), Qt::LeftButton);
    Drag(panel, QPoint(260, 170), Qt::LeftButton);
    EXPECT_EQ(Shot(panel), before);
}

// The focal locus of three parabolas at the origin: A(x) = 2 diag(x), whose
// focal set is the three planes x_i = 1/2; the first of them hides the
// segment to -H.
class FocalPanel : public Panels {
protected:
    void ShowFocalLocus() {
        SetInput(threeParabolas);
        Enter();
        window->showVeronese = false;
        window->DrawScene();
    }
};

constexpr uint32_t focalBackground = 0xDDDDFF, green = 0x00FF00;

TEST_F(FocalPanel, TheFocalLocusIsShownLit) {
    ShowFocalLocus();
    ASSERT_TRUE(FocalPictureSettled());
    const QImage shot = Shot(Box("MainBox"));
    const int background = CountPixels(shot, focalBackground);
    EXPECT_GT(background, 1000);
    EXPECT_LT(background, 496 * 496 - 20000);
    // Shaded: the light changes across the planes.
    std::set<uint32_t> colours;
    for (int y = 0; y < 496; y += 4) {
        for (int x = 0; x < 496; x += 4) colours.insert(PixelAt(shot, x, y));
    }
    EXPECT_GT(colours.size(), 20u);
    EXPECT_EQ(CountPixels(shot, green), 0);
}

TEST_F(FocalPanel, RightDragsRotateMoveAndZoomThePicture) {
    ShowFocalLocus();
    ASSERT_TRUE(FocalPictureSettled());
    QWidget* panel = Box("MainBox");
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
                                       Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        const QImage before = Shot(panel);
        Press(panel, QPoint(200, 200), Qt::RightButton, keys);
        Drag(panel, QPoint(230, 180), Qt::RightButton, keys);
        Drag(panel, QPoint(260, 170), Qt::RightButton, keys);
        Release(panel, QPoint(260, 170), Qt::RightButton);
        ASSERT_TRUE(FocalPictureSettled());
        EXPECT_NE(Shot(panel), before) << keys;
    }
}

TEST_F(FocalPanel, EnterDuringAFocalPictureShowsTheVeronese) {
    ShowFocalLocus();
    Enter();
    EXPECT_FALSE(implicitRenderer.busy);
    EXPECT_TRUE(window->showVeronese);
    const QImage veronese = Shot(Box("MainBox"));
    QTest::qWait(200);
    EXPECT_EQ(Shot(Box("MainBox")), veronese);
}

// The point typed in the focal view asks for a picture of the old map; it is
// drawn to the end, and its completion is still waiting in the event queue
// when Enter reads the new map and draws its Veronese. It must not come over
// the Veronese when it is delivered.
TEST_F(FocalPanel, AFocalPictureDeliveredAfterEnterLeavesTheVeronese) {
    ShowFocalLocus();
    ASSERT_TRUE(FocalPictureSettled());
    SetInput({{"x1Edit", "u"},
              {"x2Edit", "v"},
              {"x3Edit", "w"},
              {"x4Edit", "u^2 + v^2 - w^2"},
              {"x5Edit", "u^2 - v^2 + w^2"},
              {"x6Edit", "u v w"}});
    Type(Field("vEdit"), "0.25");
    ASSERT_TRUE(implicitRenderer.busy);
    // No event is processed meanwhile: the completion stays queued.
    implicitRenderer.WaitIdle();
    Enter();
    ASSERT_TRUE(window->showVeronese);
    const QImage veronese = Shot(Box("MainBox"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(implicitRenderer.busy);
    EXPECT_EQ(DifferingPixels(Shot(Box("MainBox")), veronese), 0);
}

// Shift+Enter, unlike the Enter button, waits for the focal picture: it
// neither reads the fields nor stops the picture.
TEST_F(FocalPanel, ShiftEnterDuringAFocalPictureDoesNothing) {
    ShowFocalLocus();
    ASSERT_TRUE(implicitRenderer.busy);
    SetInput({{"x4Edit", "u^2 + v^2"}});
    QTest::keyClick(Field("x4Edit"), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(implicitRenderer.busy);
    EXPECT_FALSE(window->showVeronese);
    EXPECT_EQ(window->InputStrs.Formula(4), "u^2");
    ASSERT_TRUE(FocalPictureSettled());
    EXPECT_FALSE(window->showVeronese);
}

TEST_F(FocalPanel, ClosingDuringAFocalPictureEndsCleanly) {
    ShowFocalLocus();
    window.reset();
    EXPECT_FALSE(implicitRenderer.busy);
    QTest::qWait(100);
    Restart();
    ShowFocalLocus();
    EXPECT_TRUE(FocalPictureSettled());
}

}  // namespace
