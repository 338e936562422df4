// The main window's menus as a user meets them: the items with their
// captions, shortcuts and marks, the marks that choices leave, what the View
// and Background items draw and store, the manual window and the table of
// texts that the windows read.
#include <QAction>
#include <QActionGroup>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <optional>
#include <vector>

#include "app/FGammaPicker.h"
#include "app/FManQuelvarin.h"
#include "app/FSupplWindow.h"
#include "app/TextTable.h"
#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"
#include "render/FDrawParamSurf.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "render/RenderBuffers.h"
#include "tests/app/AppTestSupport.h"

namespace {

// MarkScene paints the whole scene in this colour, and SceneDrawn reports a drawing as soon as
// pixel (0, 0) holds anything else. A drawing that happened to leave that corner in this very
// colour would go unnoticed.
constexpr uint32_t sentinel = 0x123456;

// Fixture for the menu tests. paramSurfDrawer is shared by every window, so its colour count is
// reset when each test starts and again when it ends. Zero colours is the state that Monocolor
// chooses and Bicolor leaves.
class Menus : public MainWindowTest {
protected:
    Menus() {
        // The drawer outlives the windows: every test starts in one colour.
        paramSurfDrawer.numberOfColors = 0;
    }
    // Resetting here as well keeps a Bicolor choice, stored as 1, from reaching tests of other
    // fixtures that draw with the same drawer.
    ~Menus() override { paramSurfDrawer.numberOfColors = 0; }

    // Triggers the action directly, as a click would, without opening its menu.
    void Choose(const char* name) { Item(name)->trigger(); }

    // The scene is marked, so that any drawing that follows shows.
    static void MarkScene() { sceneBitmap.Fill(sceneBitmap.Extent(), sentinel); }
    // Only the corner pixel is compared, so a drawing that leaves (0, 0) untouched counts as no
    // drawing.
    static bool SceneDrawn() { return sceneBitmap(0, 0) != sentinel; }

    // The checked items among the radio items, in menu order.
    QStringList Marks() {
        // Only the checkable items of the View and Background groups are listed. Their fixed order
        // here is the order that the expected strings in ChoicesLeaveTheMarksOfTheirGroups use.
        QStringList marks;
        for (const char* name :
             {"Monocolor1", "Bicolor1", "Veroneseofcurvature1", "FocalLocus1", "NormofH1", "MeanCurvatureEnergy1"})
            if (Item(name)->isChecked()) marks << name;
        return marks;
    }

    // Screenshots of the two paint boxes as shown, not the bitmaps behind them.
    QImage Domain() { return Shot(Control<QWidget>(*window, "DomainBox")); }
    QImage Panel() { return Shot(Control<QWidget>(*window, "MainBox")); }
};

// ---------------------------------------------------------------------------
// Items

struct ItemRow {
    // Object name of the menu that holds the item.
    const char* menu;
    const char* name;
    const char* caption;  // empty for a separator
    // As QKeySequence::toString writes it; empty when the item has no shortcut.
    const char* shortcut;
    bool checkable;
    bool checked;
};

// The rows below are in menu order and are compared position by position. An item added to a menu
// therefore needs a row inserted at the same place, separators included.
TEST_F(Menus, EveryItemHasItsNameCaptionShortcutAndMarkInItsPlace) {
    const ItemRow rows[] = {
        {"File1", "Manual1", "Manual...", "", false, false},
        {"File1", "N7", "", "", false, false},
        {"File1", "Open1", "Open...", "", false, false},
        {"File1", "Save1", "Save", "", false, false},
        {"File1", "SaveAs1", "Save As...", "", false, false},
        {"File1", "Print1", "Print...", "", false, false},
        {"File1", "N1", "", "", false, false},
        {"File1", "Exit1", "Exit", "", false, false},
        {"Edit1", "Cut1", "Cut", "Ctrl+X", false, false},
        {"Edit1", "Copy1", "Copy", "Ctrl+C", false, false},
        {"Edit1", "Paste1", "Paste", "Ctrl+V", false, false},
        {"View1", "ShowPalette1", "Show Palette", "", false, false},
        {"View1", "ShowTangentSpace1", "Show Tangent Space window", "", false, false},
        {"View1", "N2", "", "", false, false},
        {"View1", "Monocolor1", "Monocolor", "", true, false},
        {"View1", "Bicolor1", "Bicolor", "", true, false},
        {"View1", "N3", "", "", false, false},
        {"View1", "Veroneseofcurvature1", "Veronese of Curvature", "", true, true},
        {"View1", "FocalLocus1", "Focal Locus", "", true, false},
        {"View1", "N4", "", "", false, false},
        {"View1", "ResetCameras1", "Reset Cameras", "", false, false},
        {"Background1", "NormofH1", "Norm of H", "", true, true},
        {"Background1", "MeanCurvatureEnergy1", "Mean Curvature Energy", "", true, false},
    };
    // Collected bar first, then menu by menu, so index k matches row k of the table.
    std::vector<std::pair<QString, QAction*>> shown;  // menu, item
    QStringList titles;
    for (QAction* menuItem : Control<QMenuBar>(*window, "MainMenu1")->actions()) {
        titles << menuItem->text();
        for (QAction* item : menuItem->menu()->actions()) shown.emplace_back(menuItem->menu()->objectName(), item);
    }
    EXPECT_EQ(titles.join('|'), "File|Edit|View|Background");
    // An ASSERT rather than an EXPECT, since the loop below indexes rows with the count of shown.
    ASSERT_EQ(shown.size(), std::size(rows));
    for (size_t k = 0; k < shown.size(); ++k) {
        const ItemRow& row = rows[k];
        const auto& [menu, item] = shown[k];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(menu, row.menu);
        EXPECT_EQ(item->objectName(), row.name);
        // An empty caption marks a separator, so a separator with a caption, or an item without
        // one, fails here.
        EXPECT_EQ(item->isSeparator(), *row.caption == 0);
        EXPECT_EQ(item->text(), row.caption);
        EXPECT_EQ(item->shortcut().toString(), row.shortcut);
        EXPECT_EQ(item->isCheckable(), row.checkable);
        EXPECT_EQ(item->isChecked(), row.checked);
    }
}

// Under ExclusiveOptional, choosing the checked View item again unchecks it and leaves no View
// mark. Under Exclusive, choosing the checked background keeps it checked, so one background is
// always marked.
TEST_F(Menus, TheViewMarksMayAllBeClearedTheBackgroundMarkNever) {
    const QActionGroup* view = Item("Bicolor1")->actionGroup();
    const QActionGroup* background = Item("NormofH1")->actionGroup();
    ASSERT_TRUE(view && background);
    EXPECT_EQ(view->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);
    EXPECT_EQ(background->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
    for (const char* name : {"Monocolor1", "Bicolor1", "Veroneseofcurvature1", "FocalLocus1"})
        EXPECT_EQ(Item(name)->actionGroup(), view) << name;
    EXPECT_EQ(Item("MeanCurvatureEnergy1")->actionGroup(), background);
    for (const char* name : {"ShowPalette1", "ShowTangentSpace1", "ResetCameras1"})
        EXPECT_EQ(Item(name)->actionGroup(), nullptr) << name;
    // The Tag property tells the two backgrounds apart: 0 for Norm of H and 1 for Mean Curvature
    // Energy.
    EXPECT_EQ(Item("NormofH1")->property("Tag"), 0);
    EXPECT_EQ(Item("MeanCurvatureEnergy1")->property("Tag"), 1);
}

// Print needs input read: its item is enabled by a reading, not before.
TEST_F(Menus, PrintIsEnabledByAReading) {
    // Before the first Enter nothing has been read.
    EXPECT_FALSE(Item("Print1")->isEnabled());
    Enter();
    EXPECT_TRUE(Item("Print1")->isEnabled());
}

// ---------------------------------------------------------------------------
// Marks

struct MarkStep {
    // The literal "Enter" runs the Enter request instead of choosing an item.
    const char* choice;  // an item, or "Enter"
    // Marks() joined by single spaces.
    const char* marksAfter;
};

// Traced through the first sequence: Bicolor marks Bicolor1; Bicolor again clears it, leaving only
// NormofH1; a reading then marks Veroneseofcurvature1 again. The fifth sequence shows that
// choosing the checked background changes nothing.
TEST_F(Menus, ChoicesLeaveTheMarksOfTheirGroups) {
    const std::vector<std::vector<MarkStep>> sequences = {
        {{"Bicolor1", "Bicolor1 NormofH1"}, {"Bicolor1", "NormofH1"}, {"Enter", "Veroneseofcurvature1 NormofH1"}},
        {{"Enter", "Veroneseofcurvature1 NormofH1"},
         {"Bicolor1", "Bicolor1 NormofH1"},
         {"Enter", "Veroneseofcurvature1 NormofH1"}},
        {{"FocalLocus1", "FocalLocus1 NormofH1"}, {"FocalLocus1", "NormofH1"}},
        {{"Veroneseofcurvature1", "NormofH1"}, {"Monocolor1", "Monocolor1 NormofH1"}},
        {{"NormofH1", "Veroneseofcurvature1 NormofH1"},
         {"MeanCurvatureEnergy1", "Veroneseofcurvature1 MeanCurvatureEnergy1"},
         {"MeanCurvatureEnergy1", "Veroneseofcurvature1 MeanCurvatureEnergy1"},
         {"NormofH1", "Veroneseofcurvature1 NormofH1"}},
    };
    for (const auto& sequence : sequences) {
        // A fresh window, so each sequence starts from the marks Veroneseofcurvature1 and
        // NormofH1.
        Restart();
        QString done;
        for (const MarkStep& step : sequence) {
            // Accumulates the choices so far, so a failure names the whole path that led to it.
            done += QString(" ") + step.choice;
            // Compared as std::string, because comparing the two const char* would compare
            // addresses.
            step.choice == std::string("Enter") ? Enter() : Choose(step.choice);
            EXPECT_EQ(Marks().join(' '), step.marksAfter) << done.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// What the View items draw and store

struct ViewCase {
    const char* item;
    // Copied into alreadyDrawn and alreadyParsed before the choice.
    bool drawn, parsed;  // the window's state before the choice
    // True for the Veronese view, false for the focal locus.
    bool veronese;
    // The drawer's numberOfColors before the choice: 0 for one colour, 1 for two.
    uint8_t colors;
    // After the choice.
    bool drawsNow;
    bool veroneseAfter;
    uint8_t colorsAfter;
};

// The three groups follow the flags. With no picture yet, nothing is drawn and no choice is
// stored. With a picture but a failed reading, the choice is stored and nothing is drawn. For
// example, {"Bicolor1", true, false, true, 0, ...} raises the colour count from 0 to 1 and leaves
// the sentinel in place. A choice that changes nothing, such as Bicolor at 1 colour or FocalLocus
// while the focal view shows, also draws nothing.
TEST_F(Menus, ViewItemsStoreWhatTheyChooseAndDrawOnlyAPictureOfTheInputRead) {
    const ViewCase cases[] = {
        // Nothing before the first picture, not even the choice.
        {"Bicolor1", false, true, true, 0, false, true, 0},
        {"Veroneseofcurvature1", false, true, false, 0, false, false, 0},
        {"ResetCameras1", false, true, true, 0, false, true, 0},
        // A picture of the input read.
        {"Bicolor1", true, true, true, 0, true, true, 1},
        {"Bicolor1", true, true, true, 1, false, true, 1},
        {"Monocolor1", true, true, true, 1, true, true, 0},
        {"Bicolor1", true, true, false, 0, false, false, 1},
        {"Veroneseofcurvature1", true, true, true, 1, false, true, 1},
        {"Veroneseofcurvature1", true, true, false, 1, true, true, 1},
        {"ResetCameras1", true, true, true, 0, true, true, 0},
        {"ShowPalette1", true, true, true, 0, false, true, 0},
        {"FocalLocus1", true, true, true, 0, true, false, 0},
        {"FocalLocus1", true, true, false, 0, false, false, 0},
        {"ResetCameras1", true, true, false, 0, true, false, 0},
        {"Monocolor1", true, true, false, 1, false, false, 0},
        // A picture of earlier input, the last reading having failed.
        {"Bicolor1", true, false, true, 0, false, true, 1},
        {"Veroneseofcurvature1", true, false, false, 0, false, true, 0},
        {"ResetCameras1", true, false, true, 0, false, true, 0},
        {"FocalLocus1", true, false, true, 0, false, false, 0},
        {"ResetCameras1", true, false, false, 0, false, false, 0},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.drawn ? " drawn" : "") + (c.parsed ? " parsed" : "") +
                     (c.veronese ? " veronese" : " focal") + " colours " + std::to_string(c.colors));
        Restart();
        // A real reading first, so evaluators and cameras exist. The flags below then put the
        // window into the case's state without a real failed reading.
        Enter();
        window->alreadyDrawn = c.drawn;
        window->alreadyParsed = c.parsed;
        window->showVeronese = c.veronese;
        paramSurfDrawer.numberOfColors = c.colors;
        // The scene is marked after the state is set, so only a drawing made by the choice itself
        // can remove the mark.
        MarkScene();
        Choose(c.item);
        // The choice may start a focal picture; the checks wait until FocalPictureSettled reports
        // true.
        ASSERT_TRUE(FocalPictureSettled());
        EXPECT_EQ(SceneDrawn(), c.drawsNow);
        EXPECT_EQ(window->showVeronese, c.veroneseAfter);
        EXPECT_EQ(paramSurfDrawer.numberOfColors, c.colorsAfter);
    }
}

// Exact equality on every listed camera field, so a reset must restore the very values and not
// merely close ones.
bool SameCamera(const ViewCamera& a, const ViewCamera& b) {
    return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.cx == b.cx && a.cy == b.cy &&
           a.vH == b.vH && a.vV == b.vV && a.vN == b.vN && a.viewPoint == b.viewPoint;
}

TEST_F(Menus, ResetCamerasBringsBackTheVeronesesFirstView) {
    Enter();
    // A separate ViewCamera object holding the drawer's camera values after the first drawing.
    const ViewCamera first = paramSurfDrawer;
    const QImage firstPicture = Shot(Control<QWidget>(*window, "MainBox"));
    paramSurfDrawer.Translate({100, 100}, {160, 130});
    window->DrawScene();
    ASSERT_FALSE(SameCamera(paramSurfDrawer, first));
    // More than 1000 changed pixels show that the translation moved the picture visibly before the
    // reset.
    ASSERT_GT(DifferingPixels(Shot(Control<QWidget>(*window, "MainBox")), firstPicture), 1000);
    Choose("ResetCameras1");
    EXPECT_TRUE(SameCamera(paramSurfDrawer, first));
    // The picture is compared within the fewPixels tolerance, while the camera values above must
    // match exactly.
    EXPECT_LT(DifferingPixels(Shot(Control<QWidget>(*window, "MainBox")), firstPicture), fewPixels);
}

// The trig map's Veronese is a flat triangle that the sphere covers several
// times with both sides towards the eye: Bicolor shows it in the first
// colour throughout, as Monocolor does, not sprinkled with the second.
TEST_F(Menus, BicolorShowsOneSideOfAVeroneseWhoseLayersCoincide) {
    // Every coordinate is a cosine or sine of one variable, which gives the trig map of the
    // comment above.
    SetInput({{"x1Edit", "cos(u)"},
              {"x2Edit", "sin(u)"},
              {"x3Edit", "cos(v)"},
              {"x4Edit", "sin(v)"},
              {"x5Edit", "cos(w)"},
              {"x6Edit", "sin(w)"},
              {"uEdit", "0.3"},
              {"vEdit", "0.2"},
              {"wEdit", "0.1"}});
    Enter();
    const QImage monocolor = Panel();
    Choose("Bicolor1");
    // Bicolor stores two colours as the count 1.
    ASSERT_EQ(paramSurfDrawer.numberOfColors, 1);
    int covered = 0, reverse = 0;
    // covered counts pixels the surface reached, with a depth above 0. reverse counts pixels whose
    // colour index carries sideBit, the second colour.
    for (int y = 0; y < panelSide; ++y) {
        for (int x = 0; x < panelSide; ++x) {
            covered += zBuffer(x, y) > 0;
            reverse += (colorIndexMap(x, y) & sideBit) != 0;
        }
    }
    // More than a quarter of the panel is covered, so the zero count of reverse pixels does not
    // come from an empty picture.
    EXPECT_GT(covered, panelSide * panelSide / 4);
    EXPECT_EQ(reverse, 0);
    EXPECT_LT(DifferingPixels(Panel(), monocolor), fewPixels);
}

// A reading that fails part way has already replaced the box and some of
// the coordinates: no View item may draw from them, although the choice is
// kept for the next picture.
TEST_F(Menus, AfterAFailedReadingNothingIsDrawnFromTheHalfReadInput) {
    Enter();
    // Changes the u bound before the reading fails, so the half-read box differs from the box of
    // the picture shown.
    Type(Field("uMinEdit"), "-0.5");
    Type(Field("x4Edit"), "u^");
    Enter();
    ASSERT_FALSE(window->alreadyParsed);
    const QImage domain = Domain();
    for (const char* item :
         {"Bicolor1", "ResetCameras1", "Monocolor1", "FocalLocus1", "Veroneseofcurvature1", "MeanCurvatureEnergy1"}) {
        MarkScene();
        Choose(item);
        EXPECT_FALSE(SceneDrawn()) << item;
        EXPECT_EQ(Domain(), domain) << item;
    }
    // The loop ended on the Veronese view and one colour.
    EXPECT_TRUE(window->showVeronese);
    EXPECT_EQ(paramSurfDrawer.numberOfColors, 0);
    // The input read again is drawn in the colour count chosen meanwhile.
    Choose("Bicolor1");
    Type(Field("x4Edit"), "u^2 + v^2 - w^2");
    Enter();
    EXPECT_EQ(paramSurfDrawer.numberOfColors, 1);
    // The new reading draws the domain again, unlike the picture kept from before the failure.
    EXPECT_NE(Domain(), domain);
}

TEST_F(Menus, ShowItemsShowTheirClosedWindowsOnceAPictureExists) {
    // Both windows belong to the main window; before the first picture their items leave them
    // closed.
    const std::pair<const char*, QWidget*> windows[] = {
        {"ShowPalette1", window->GammaPicker.get()},
        {"ShowTangentSpace1", window->SupplWindow.get()},
    };
    for (const auto& [item, shown] : windows) {
        shown->close();
        Choose(item);
        EXPECT_FALSE(shown->isVisible()) << item;
    }
    Enter();
    for (const auto& [item, shown] : windows) {
        shown->close();
        Choose(item);
        EXPECT_TRUE(shown->isVisible()) << item;
    }
}

// ---------------------------------------------------------------------------
// The focal view

TEST_F(Menus, ResetCamerasResetsOnlyTheCameraOfTheViewShown) {
    Enter();
    // The Veronese camera is moved first, so the check at the end proves the reset in the focal
    // view left it moved.
    paramSurfDrawer.Translate({100, 100}, {160, 130});
    const ViewCamera veronese = paramSurfDrawer;
    Choose("FocalLocus1");
    ASSERT_TRUE(FocalPictureSettled());
    const ViewCamera focal = implicitRenderer;
    const QImage focalPicture = Panel();
    // Moves only the focal camera; the redraw and wait make the moved picture show before the
    // reset.
    implicitRenderer.MoveViewPoint({200, 200}, {260, 170}, {});
    window->DrawScene();
    ASSERT_TRUE(FocalPictureSettled());
    ASSERT_FALSE(SameCamera(implicitRenderer, focal));
    ASSERT_NE(Panel(), focalPicture);
    Choose("ResetCameras1");
    ASSERT_TRUE(FocalPictureSettled());
    EXPECT_TRUE(SameCamera(implicitRenderer, focal));
    EXPECT_TRUE(SameCamera(paramSurfDrawer, veronese));
    // The focal picture must return pixel for pixel, with no tolerance.
    EXPECT_EQ(Panel(), focalPicture);
}

// Every View command while a focal picture is drawn: the latest one is what
// shows, and no picture asked for earlier comes over it later.
TEST_F(Menus, ViewCommandsDuringAFocalPictureEndInTheLastOneChosen) {
    Enter();
    const QImage veronese = Panel();
    Choose("FocalLocus1");
    ASSERT_TRUE(FocalPictureSettled());
    const QImage focal = Panel();
    // The two views differ by more than 1000 pixels, so the end check can tell which view shows.
    ASSERT_GT(DifferingPixels(focal, veronese), 1000);

    const std::vector<std::vector<const char*>> sequences = {
        {"Veroneseofcurvature1", "FocalLocus1", "ResetCameras1", "Bicolor1", "Monocolor1"},
        {"FocalLocus1", "Veroneseofcurvature1"},
        {"ResetCameras1", "ResetCameras1", "Veroneseofcurvature1", "FocalLocus1"},
    };
    for (const auto& sequence : sequences) {
        // Each sequence starts from the Veronese view. Its items are chosen back to back without
        // waiting, while a focal picture may still be in progress.
        Choose("Veroneseofcurvature1");
        for (const char* item : sequence) {
            Choose(item);
            // The window keeps a picture after every choice, even one made while a focal picture
            // is drawn.
            EXPECT_TRUE(window->alreadyDrawn) << item;
        }
        ASSERT_TRUE(FocalPictureSettled());
        // Events run for another 50 ms, so a picture that arrives late would show in the panel
        // checked below.
        QTest::qWait(50);
        const bool endsFocal = !window->showVeronese;
        // The view ends focal unless the last item is Veroneseofcurvature1. In the first sequence,
        // for example, FocalLocus1 is followed only by ResetCameras1, Bicolor1 and Monocolor1,
        // which keep the focal view.
        EXPECT_EQ(endsFocal, std::string(sequence.back()) != "Veroneseofcurvature1");
        if (endsFocal) EXPECT_EQ(Panel(), focal) << sequence.back();
        else EXPECT_LT(DifferingPixels(Panel(), veronese), fewPixels) << sequence.back();
    }
}

TEST_F(Menus, ABackgroundChosenDuringAFocalPictureRecoloursTheDomainPanelAtOnce) {
    Enter();
    const QImage normOfH = Domain();
    Choose("FocalLocus1");
    // The renderer must still be busy, so the background is truly chosen during the focal picture.
    ASSERT_TRUE(implicitRenderer.busy);
    Choose("MeanCurvatureEnergy1");
    EXPECT_TRUE(implicitRenderer.busy);
    const QImage recoloured = Domain();
    EXPECT_NE(recoloured, normOfH);
    ASSERT_TRUE(FocalPictureSettled());
    // Finishing the focal picture leaves the recoloured domain as it was.
    EXPECT_EQ(Domain(), recoloured);
}

// ---------------------------------------------------------------------------
// Background

TEST_F(Menus, ABackgroundChosenBeforeAnyReadingColoursTheFirstDomainPicture) {
    Enter();
    // The first half records the Mean Curvature Energy picture of the default input as the
    // reference.
    Choose("MeanCurvatureEnergy1");
    const QImage recoloured = Domain();
    Choose("NormofH1");
    const QImage normOfH = Domain();
    ASSERT_NE(recoloured, normOfH);

    Restart();
    const QImage blank = Domain();
    // Before any reading the panel stays blank, but the choice is stored: the first reading then
    // paints with it.
    Choose("MeanCurvatureEnergy1");
    EXPECT_EQ(Domain(), blank);
    Enter();
    EXPECT_EQ(Domain(), recoloured);
}

// At a singular point the domain panel still shows the input read, and a
// new background recolours it.
TEST_F(Menus, ABackgroundRecoloursTheDomainPanelAtASingularPoint) {
    // With x1 = u^3 at u = 0, every u derivative vanishes: 3u^2 and 2u are 0, and u v w gives v w
    // = -0.2 · 0 = 0. The default w is 0, and x2, x3 do not involve u. So the point is singular.
    Type(Field("x1Edit"), "u^3");
    Type(Field("uEdit"), "0");
    Enter();
    // The singular case: the input is read but no Veronese is drawn.
    ASSERT_FALSE(window->alreadyDrawn);
    ASSERT_TRUE(window->alreadyParsed);
    const QImage before = Domain();
    Choose("MeanCurvatureEnergy1");
    EXPECT_NE(Domain(), before);
}

// ---------------------------------------------------------------------------
// The manual window

struct LabelLook {
    const char* name;
    // nullptr skips the text check; the credit text is checked in
    // TheCreditLabelShowsItsThreeLines.
    const char* text;
    const char* family;
    // A pixel size, compared with QFont::pixelSize.
    int pixelSize;
    QColor colour;
};

TEST_F(Menus, TheManualWindowShowsItsLabelsInTheirFontsAndColours) {
    // The manual already exists, hidden, as a child of the main window before Manual is chosen.
    TManual* manual = window->findChild<TManual*>();
    ASSERT_NE(manual, nullptr);
    EXPECT_FALSE(manual->isVisible());
    Choose("Manual1");
    EXPECT_EQ(manual->windowTitle(), "Manual");
    const LabelLook labels[] = {
        {"titleLabel", "Quelvarin", "MS Sans Serif", 19, QColor(0x80, 0, 0)},
        {"VersionLabel", "Version 1.00, March 25, 2014", "Tahoma", 13, QColor(0, 0, 0x80)},
        {"ManualColonLabel", "Manual:", "Tahoma", 15, QColor(0, 0, 0)},
        {"PurposeLabel", "3-manifolds immersed in R^6", "Tahoma", 15, QColor(0, 0, 0x80)},
        {"authorLabel", nullptr, "Tahoma", 13, QColor(0, 0, 0x80)},
    };
    for (const LabelLook& look : labels) {
        SCOPED_TRACE(look.name);
        QLabel* label = Control<QLabel>(*manual, look.name);
        if (look.text) {
            EXPECT_EQ(label->text(), look.text);
        }
        EXPECT_EQ(label->font().family(), look.family);
        EXPECT_EQ(label->font().pixelSize(), look.pixelSize);
        // Every label of the manual is bold.
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), look.colour);
    }
}

TEST_F(Menus, TheCreditLabelShowsItsThreeLines) {
    Choose("Manual1");
    QLabel* credit = Control<QLabel>(*window->findChild<TManual*>(), "authorLabel");
    const QStringList lines = credit->text().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The table separates lines with '\r' and the label with '\n', so joining the label's lines
    // with '\r' gives back the table's text.
    EXPECT_EQ(lines.join('\r'), LoadText(txtCredit));
    EXPECT_FALSE(credit->text().contains('\r'));
    // Three lines of its font fit the label's height, and it needs them all.
    const int lineHeight = QFontMetrics(credit->font()).lineSpacing();
    // The size hint shows that the label needs all three lines; the height check below shows they
    // fit.
    EXPECT_GE(credit->sizeHint().height(), 3 * lineHeight);
    EXPECT_LE(3 * lineHeight, credit->height());
}

TEST_F(Menus, TheManualOpensBesideTheMainWindowAndClosingOnlyHidesIt) {
    TManual* manual = window->findChild<TManual*>();
    // Two rounds show that a closed manual opens again, and that it stays the same child object.
    for (int round = 0; round < 2; ++round) {
        Choose("Manual1");
        ASSERT_TRUE(manual->isVisible()) << round;
        EXPECT_TRUE(manual->isWindow());
        EXPECT_EQ(manual->windowModality(), Qt::NonModal);
        // No modal window is active, so the Enter request below still reaches the main window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // The main window still takes its input while the manual shows.
        Enter();
        EXPECT_TRUE(window->alreadyDrawn);
        manual->close();
        EXPECT_FALSE(manual->isVisible()) << round;
        EXPECT_EQ(window->findChild<TManual*>(), manual);
    }
}

TEST_F(Menus, TheManualTextIsAReadOnlyMonospacedPageWithBothScrollBars) {
    TManual* manual = window->findChild<TManual*>();
    Choose("Manual1");
    auto* text = Control<QTextBrowser>(*manual, "RichEdit1");
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->lineWrapMode(), QTextEdit::NoWrap);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text->font().family(), "Courier New");
    EXPECT_EQ(text->font().pixelSize(), 13);
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
    // A vertical range above 0 means the text is longer than the box.
    EXPECT_GT(text->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(text->geometry(), QRect(8, 136, 435, 327));
    // The box follows the window's edges.
    manual->resize(600, 700);
    // Anchored to the right and bottom edges: at 600 by 700 the box is 600 − 7 wide and 700 − 137
    // high.
    EXPECT_EQ(text->geometry(), QRect(8, 136, 593, 563));
}

// The box does not wrap lines, so each line of the manual is laid out to fit
// what the box shows at its font: the reader never scrolls sideways.
TEST_F(Menus, EveryLineOfTheManualFitsTheBoxsVisibleWidth) {
    Choose("Manual1");
    auto* text = Control<QTextBrowser>(*window->findChild<TManual*>(), "RichEdit1");
    const QFontMetrics metrics(text->document()->defaultFont());
    // The viewport width minus the document margin on both sides, with the margin rounded up.
    const int visibleWidth = text->viewport()->width() - 2 * qCeil(text->document()->documentMargin());
    for (const QString& line : text->toPlainText().split('\n'))
        EXPECT_LE(metrics.horizontalAdvance(line), visibleWidth) << line.toStdString();
    // A horizontal range of 0 confirms that the whole page fits the box's width.
    EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
}

// The manual is read in this order, and its formulas part names every
// function the formula fields accept.
TEST_F(Menus, TheManualCoversItsPartsInOrderAndNamesEveryFunction) {
    const QString manual = Control<QTextBrowser>(*window->findChild<TManual*>(), "RichEdit1")->toPlainText();
    qsizetype at = 0;
    for (const char* heading : {"NAMES AND MANOEUVRES", "INTRODUCTION", "INPUT OF FORMULAS", "OTHER INPUT",
                                "OUTPUT IN THE FUNCTION DATA PANEL", "OUTPUT IN THE TANGENT SPACE PANEL",
                                "ITEMS UNDER THE MENU FILE", "ITEMS UNDER THE MENU VIEW", "THANKS"}) {
        // indexOf returns -1 for a missing heading, which fails the check below. std::max keeps
        // the search position from moving back, so later headings are still searched from the last
        // one found.
        const qsizetype found = manual.indexOf(heading, at);
        EXPECT_GE(found, at) << heading;
        at = std::max(at, found);
    }
    const qsizetype formulas = manual.indexOf("INPUT OF FORMULAS");
    // The text from INPUT OF FORMULAS up to OTHER INPUT.
    const QString formulasPart = manual.mid(formulas, manual.indexOf("OTHER INPUT") - formulas);
    const std::vector<std::string> names = TFunctionParser_32::FunctionNames();
    // A function added to the parser changes this count, and the manual's formulas part must then
    // name it too.
    EXPECT_EQ(names.size(), 44u);
    for (const std::string& name : names) {
        // Word boundaries keep a name found only inside a longer word from counting; case is
        // ignored.
        const QRegularExpression word("\\b" + QString::fromStdString(name) + "\\b",
                                      QRegularExpression::CaseInsensitiveOption);
        EXPECT_TRUE(formulasPart.contains(word)) << name;
    }
    for (const char* term : {"pi", "vqx", "Gram-Schmidt", "light green", "Shift", "Ctrl", "Alt"})
        EXPECT_TRUE(manual.contains(term)) << term;
}

// ---------------------------------------------------------------------------
// The table of texts

TEST(TextTable, EveryTextAWindowUsesResolvesToItsWording) {
    // Run before LoadText, as in the other TextTable test.
    TestApplication();
    const std::pair<int, const char*> texts[] = {
        {txtTangentProjectiveSpace, "Tangent Projective Space"},
        {txtPurpose, "3-manifolds immersed in R^6"},
        {txtManualColon, "Manual:"},
        {txtConfirmYes, "Yes"},
        {txtConfirmCancel, "Cancel"},
        {txtConfirmCaption, "Confirm"},
        {txtConfirmQuestion, "Do you want to save changes?"},
        {txtPixelsPerLine, "Pixels per line (no greater than 3000)"},
        {txtPutTitle, "Put the following title:"},
        {txtTextUnderDrawing, "Text under the drawing"},
        {txtEquationsOrText, "Put the equations\rPut the following text"},
        {txtVeroneseTitle, "Veronese of curvature"},
        {txtFocalSetTitle, "Focal set"},
        {txtTangentSpaceWindow, "Tangent Space Window"},
        {txtTangentViewMenu, "View"},
        {txtUnitTangentSphere, "Unit Tangent Sphere"},
        {txtFocalLocus, "Focal Locus"},
        {txtResetCameras, "Reset Cameras"},
        {txtNormOfH, "Norm of H"},
        {txtMeanCurvatureEnergy, "Mean Curvature Energy"},
        {txtColumnFunction, "Function"},
        {txtColumnValue, "Value"},
        {txtRowRankII, "2nd Fund Form rank ="},
        {txtRowVeroneseRank, "Veronese rank ="},
        {txtRowNormOfH, "Norm of H ="},
        {txtRowMeanCurvatureEnergy, "Mean Curvature Energy ="},
        {txtPaletteCaption, "Color Palettes"},
        {txtObverse, "Obverse"},
        {txtReverse, "Reverse"},
        {txtManualCaption, "Manual"},
        {txtProgramName, "Quelvarin"},
        {txtVersion, "Version 1.00, March 25, 2014"},
        {txtManualItem, "Manual..."},
        {txtOpen, "Open..."},
        {txtSave, "Save"},
        {txtSaveAs, "Save As..."},
        {txtPrint, "Print..."},
        {txtExit, "Exit"},
        {txtEditMenu, "Edit"},
        {txtCut, "Cut"},
        {txtCopy, "Copy"},
        {txtPaste, "Paste"},
        {txtViewMenu, "View"},
        {txtShowPalette, "Show Palette"},
        {txtShowTangentSpace, "Show Tangent Space window"},
        {txtMonocolor, "Monocolor"},
        {txtBicolor, "Bicolor"},
        {txtVeroneseOfCurvature, "Veronese of Curvature"},
        {txtErrorReadingField, "Error reading an edit field"},
        {txtFieldBlank, "An edit field is blank"},
        {txtMinimumOfU, "The minimum of 'u' must be less than its maximum"},
        {txtMinimumOfU + 1, "The minimum of 'v' must be less than its maximum"},
        {txtMinimumOfU + 2, "The minimum of 'w' must be less than its maximum"},
        {txtPrintingCancelled, "Printing cancelled by user"},
        {txtPrintingError, "Error in printing"},
        {txtWrongFileType, "Wrong file type"},
        {txtFileCorrupted, "The file seems to be corrupted"},
        {txtSingularPoint, "This point of the parameterization is singular"},
        {txtFileMenu, "File"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(LoadText(id), text) << id;
    // The credit has three lines, hence two '\r'.
    EXPECT_EQ(LoadText(txtCredit).count('\r'), 2);
    // Numbers outside the table stay unknown rather than read as empty.
    for (int id : {65103, 65105, 65119, 65168, 65172, 65184}) EXPECT_THROW(LoadText(id), Exception) << id;
}

TEST(TextTable, ALabelsTextBreaksItsLinesWithLineFeeds) {
    TestApplication();
    // The same text with '\r' turned into '\n'. A one-line text comes out unchanged, and an
    // unknown number throws as it does with LoadText.
    EXPECT_EQ(LoadLabelText(txtEquationsOrText), "Put the equations\nPut the following text");
    EXPECT_EQ(LoadLabelText(txtVersion), LoadText(txtVersion));
    EXPECT_THROW(LoadLabelText(65105), Exception);
}

}  // namespace
