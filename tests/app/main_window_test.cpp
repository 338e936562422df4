// The main window as a user meets it: start-up state, the Enter request and
// its failures, typing the point, closing with and without changes.
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "app/FQuelvarin.h"
#include "app/FYesNotCancel.h"
#include "app/PaintBox.h"
#include "app/TextTable.h"
#include "platform/Exception.h"
#include "tests/app/AppTestSupport.h"

namespace {

constexpr uint32_t background = 0xDDDDFF;
constexpr uint32_t white = 0xFFFFFF;

class MainWindow : public MainWindowTest {
protected:
    QImage Panel() { return Shot(Control<QWidget>(*window, "MainBox")); }
    void SetField(const char* name, const QString& text) { Field(name)->setText(text); }
};

// ---------------------------------------------------------------------------
// Start-up

TEST_F(MainWindow, StartsWithTheDefaultInputAndNothingRead) {
    EXPECT_EQ(window->windowTitle(), "Quelvarin");
    const std::pair<const char*, const char*> fields[] = {
        {"x1Edit", "u"},
        {"x2Edit", "v"},
        {"x3Edit", "w"},
        {"x4Edit", "u^2 + v^2 - w^2"},
        {"x5Edit", "u^2 - v^2 + w^2"},
        {"x6Edit", "u v w"},
        {"uMinEdit", "-sqrt(2)"},
        {"uMaxEdit", "sqrt(2)"},
        {"vMinEdit", "-sqrt(2)"},
        {"vMaxEdit", "sqrt(2)"},
        {"wMinEdit", "-2"},
        {"wMaxEdit", "2"},
        {"uEdit", "0.1"},
        {"vEdit", "-0.2"},
        {"wEdit", "0"},
    };
    for (const auto& [name, text] : fields) EXPECT_EQ(Field(name)->text(), text) << name;
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_FALSE(window->alreadyParsed);
    EXPECT_FALSE(window->dirty);
}

TEST_F(MainWindow, EveryControlCarriesItsName) {
    for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8", "Label9",
                             "Label10", "Label11", "Label12"})
        Control<QLabel>(*window, name);
    for (const char* name : {"MainBox", "DomainBox", "wMeter"}) Control<TPaintBox>(*window, name);
    for (const char* name : {"File1", "Edit1", "View1", "Background1"}) Control<QMenu>(*window, name);
    for (const char* name : {"Manual1", "Open1", "Save1", "SaveAs1", "Print1", "Exit1", "Cut1", "Copy1", "Paste1",
                             "ShowPalette1", "ShowTangentSpace1", "Monocolor1", "Bicolor1", "Veroneseofcurvature1",
                             "FocalLocus1", "ResetCameras1", "NormofH1", "MeanCurvatureEnergy1"})
        Control<QAction>(*window, name);
    Control<QMenuBar>(*window, "MainMenu1");
    Control<QTableWidget>(*window, "FunctionValues1");
    Control<QPushButton>(*window, "EnterButton");
    Control<QStatusBar>(*window, "InfoBar");
    // The point fields know which coordinate they hold.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Field(std::array{"uEdit", "vEdit", "wEdit"}[i - 1])->property("Tag"), i);
}

TEST_F(MainWindow, TabRunsThroughTheFieldsInTheLayoutsOrder) {
    QApplication::setActiveWindow(window.get());
    Field("x1Edit")->setFocus();
    QStringList order;
    for (int step = 0; step < 15; ++step) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order.join(' '),
              "x1Edit x2Edit x3Edit x4Edit uMinEdit uMaxEdit vMinEdit vMaxEdit x5Edit x6Edit "
              "wMinEdit wMaxEdit uEdit vEdit wEdit");
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "x1Edit");
}

TEST_F(MainWindow, ValueListHasItsTitlesAndRowNames) {
    auto* list = Control<QTableWidget>(*window, "FunctionValues1");
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Function");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Value");
    const char* names[] = {
        "u", "v", "w", "2nd Fund Form rank ", "Veronese rank ", "Norm of H ", "Mean Curvature Energy ", ""};
    ASSERT_EQ(list->rowCount(), int(std::size(names)));
    for (int row = 0; row < list->rowCount(); ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), names[row]) << row;
        EXPECT_TRUE(list->item(row, 1)->text().isEmpty()) << row;
    }
}

TEST_F(MainWindow, MenusTakeTheirCaptionsFromTheTable) {
    const std::pair<const char*, int> items[] = {
        {"Exit1", 65157},
        {"Open1", 65153},
        {"Paste1", 65161},
        {"FocalLocus1", 65136},
        {"ResetCameras1", 65137},
        {"MeanCurvatureEnergy1", 65139},
        {"Veroneseofcurvature1", 65167},
    };
    for (const auto& [name, id] : items) EXPECT_EQ(Control<QAction>(*window, name)->text(), LoadText(id)) << name;
    EXPECT_EQ(Control<QMenu>(*window, "File1")->title(), "File");
    EXPECT_EQ(Control<QMenu>(*window, "Background1")->title(), "Background");
    EXPECT_TRUE(Control<QAction>(*window, "Veroneseofcurvature1")->isChecked());
    EXPECT_TRUE(Control<QAction>(*window, "NormofH1")->isChecked());
}

TEST_F(MainWindow, PanelsShowTheirStartingPictures) {
    const QImage domain = Shot(Control<QWidget>(*window, "DomainBox"));
    for (QPoint p : {QPoint(0, 0), QPoint(223, 223), QPoint(112, 112)}) EXPECT_EQ(PixelAt(domain, p.x(), p.y()), white);
    // The meter: its rule along row 6 and the cursor in the middle column.
    const QImage meter = Shot(Control<QWidget>(*window, "wMeter"));
    EXPECT_EQ(PixelAt(meter, 30, 6), 0xCCCCFFu);
    EXPECT_EQ(PixelAt(meter, 75, 10), 0x808080u);
    EXPECT_EQ(PixelAt(meter, 60, 10), 0xFFE8B0u);
}

TEST_F(MainWindow, ClientAreaHoldsTheRightHandColumn) {
    QWidget* client = window->centralWidget();
    for (const char* name : {"FunctionValues1", "DomainBox", "wMeter", "x1Edit", "MainBox"}) {
        const QRect r = Control<QWidget>(*window, name)->geometry();
        EXPECT_TRUE(client->rect().contains(r)) << name;
    }
}

TEST_F(MainWindow, ClosesWithoutAskingWhenNothingChanged) {
    bool asked = false;
    AnswerNextModal(window.get(), [&](QWidget* dialog) {
        asked = true;
        dialog->close();
    });
    EXPECT_TRUE(window->close());
    QCoreApplication::processEvents();
    EXPECT_FALSE(asked);
}

// ---------------------------------------------------------------------------
// The Enter request

// Colours of a drawn Veronese: the background at the corners and many
// shades of the lit surface.
void ExpectVeroneseDrawn(const QImage& panel) {
    ASSERT_EQ(panel.size(), QSize(496, 496));
    for (QPoint p : {QPoint(0, 0), QPoint(495, 0), QPoint(0, 495), QPoint(495, 495)})
        EXPECT_EQ(PixelAt(panel, p.x(), p.y()), background);
    QSet<uint32_t> shades;
    for (int y = 0; y < panel.height(); ++y)
        for (int x = 0; x < panel.width(); ++x) shades.insert(PixelAt(panel, x, y));
    EXPECT_GT(shades.size(), 50);
    EXPECT_GT(CountPixels(panel, background), 496 * 496 / 4);
}

TEST_F(MainWindow, EnterWithTheDefaultsDrawsTheVeronese) {
    Enter();
    EXPECT_TRUE(Status().isEmpty());
    EXPECT_TRUE(window->alreadyParsed);
    EXPECT_TRUE(window->dirty);
    ExpectVeroneseDrawn(Panel());
    // w = 0 in (-2, 2): column 75.5 of the meter, rounded to the even 76.
    EXPECT_EQ(window->wCrsPos, 76);
    EXPECT_EQ(PixelAt(Shot(Control<QWidget>(*window, "wMeter")), 76, 10), 0x808080u);
}

TEST_F(MainWindow, TheMeanCurvatureVectorIsDrawnAsAGreenSegment) {
    // At the defaults the segment lies in the nearly flat Veronese; here the
    // Veronese stands off the origin of the normal space.
    SetField("x4Edit", "u^2+v^2+w^2");
    SetField("x5Edit", "u^2-v^2");
    SetField("x6Edit", "u v + v w");
    Enter();
    const QImage panel = Panel();
    ExpectVeroneseDrawn(panel);
    EXPECT_GT(CountPixels(panel, 0x00FF00), 50);
}

TEST_F(MainWindow, ShiftEnterInAFormulaOrBoundFieldActsAsEnter) {
    for (const char* name : {"x4Edit", "wMaxEdit"}) {
        Restart();
        QTest::keyClick(Field(name), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_TRUE(window->alreadyParsed) << name;
        ExpectVeroneseDrawn(Panel());
    }
}

TEST_F(MainWindow, PlainEnterInAFieldDoesNothing) {
    const QImage before = Panel();
    for (const char* name : {"x1Edit", "uMinEdit", "uEdit"}) {
        QTest::keyClick(Field(name), Qt::Key_Return);
        QTest::keyClick(Field(name), Qt::Key_Enter);
    }
    QTest::keyClick(Field("uEdit"), Qt::Key_Return, Qt::ShiftModifier);  // the point fields have no shortcut
    EXPECT_FALSE(window->alreadyParsed);
    EXPECT_EQ(Panel(), before);
}

TEST_F(MainWindow, AFieldThatCannotBeReadFailsTheRequestAndDrawsNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"x2Edit", " \t "},  // blank
        {"wEdit", ""},  // empty
        {"x1Edit", "u+"},  // malformed formula
        {"x3Edit", "u t"},  // a letter that is no variable
        {"uMinEdit", "sqrt("},  // malformed bound
        {"vMaxEdit", "-sqrt(2)"},  // equal bounds
        {"wMaxEdit", "-3"},  // reversed bounds
        {"uMaxEdit", "10^400"},  // a bound that is not finite
        {"vEdit", "u+1"},  // a variable where a number is wanted
    };
    for (const auto& [name, text] : cases) {
        Restart();
        const QImage before = Panel();
        SetField(name, text);
        Enter();
        EXPECT_EQ(Status(), "Error reading an edit field") << name << " " << text;
        EXPECT_FALSE(window->alreadyParsed) << name;
        EXPECT_EQ(Panel(), before) << name;
    }
}

TEST_F(MainWindow, AFailedReadingKeepsWhatItReadBeforeTheFailure) {
    SetField("x4Edit", "u^");
    Enter();
    EXPECT_FALSE(window->alreadyParsed);
    // Bounds and the first three formulas were read, in that order.
    EXPECT_EQ(window->InputStrs.Bound(1, 1), "-sqrt(2)");
    EXPECT_EQ(window->InputStrs.Bound(3, 2), "2");
    EXPECT_EQ(window->InputStrs.Formula(3), "w");
    EXPECT_TRUE(window->InputStrs.Formula(4).empty());
    EXPECT_TRUE(window->InputStrs.Point(1).empty());
}

TEST_F(MainWindow, ReadingTrimsTheFieldsInPlace) {
    SetField("x2Edit", "  \t");
    SetField("x1Edit", "\t u \n");
    Enter();
    EXPECT_EQ(Field("x1Edit")->text(), "u");
    EXPECT_EQ(Field("x2Edit")->text(), "");
}

TEST_F(MainWindow, ASingularPointClearsTheVeroneseAndShowsTheNewInputInTheDomainAndTheMeter) {
    // With x3 = 0 the formulas give a domain picture whose pixels do not
    // depend on u, v or w of the point: here it is drawn at a regular point.
    const std::pair<const char*, const char*> input[] = {
        {"x3Edit", "0"}, {"wMinEdit", "0"}, {"wMaxEdit", "4"}, {"uEdit", "0.5"}};
    for (const auto& [name, text] : input) SetField(name, text);
    Enter();
    ASSERT_TRUE(Status().isEmpty());
    const QImage picture = window->domBmp.copy();

    Restart();
    Enter();
    ExpectVeroneseDrawn(Panel());
    // At u = 0 no coordinate moves with w.
    for (const auto& [name, text] : input) SetField(name, text);
    SetField("uEdit", "0");
    Enter();
    EXPECT_EQ(Status(), "This point of the parameterization is singular");
    // The picture is filled with the scene's brush, the background since the
    // last drawing.
    EXPECT_EQ(CountPixels(Panel(), background), 496 * 496);
    // The domain panel shows the new picture with the spot at (0, -0.2):
    // column 112, row (sqrt 2 + 0.2) * 224 / (2 sqrt 2) = 127.8.
    EXPECT_EQ(window->domBmp, picture);
    const QImage domain = Shot(Control<QWidget>(*window, "DomainBox"));
    int inverted = 0;
    for (int y = 0; y < 224; ++y)
        for (int x = 0; x < 224; ++x) inverted += PixelAt(domain, x, y) != PixelAt(picture, x, y);
    EXPECT_EQ(inverted, 20);
    EXPECT_EQ(PixelAt(domain, 112 - 4, 128 + 1), PixelAt(picture, 112 - 4, 128 + 1) ^ 0xFFFFFF);
    // w = 0 is the low end of (0, 4): the cursor stands in column 0.
    EXPECT_EQ(window->wCrsPos, 0);
    const QImage meter = Shot(Control<QWidget>(*window, "wMeter"));
    EXPECT_EQ(PixelAt(meter, 0, 10), 0x808080u);
    EXPECT_NE(PixelAt(meter, 76, 10), 0x808080u);
}

TEST_F(MainWindow, ADrawingThatRaisesLeavesNoPictureOfTheFormerInput) {
    Enter();
    ExpectVeroneseDrawn(Panel());
    // The square of u 10^200 overflows at every u but 0.
    SetField("x4Edit", "(u*10^200)^2");
    QString text;
    AnswerNextModal(window.get(), [&](QWidget* box) {
        text = box->findChild<QLabel*>("qt_msgbox_label")->text();
        box->close();
    });
    Enter();
    EXPECT_EQ(text, "Desbordamiento de coma flotante.");
    EXPECT_TRUE(window->alreadyParsed);
    EXPECT_EQ(CountPixels(Panel(), background), 496 * 496);
}

TEST_F(MainWindow, AnErrorWhileDrawingIsShownInAPlainMessageBox) {
    // The 400th power of 10 w overflows at w = 1.
    SetField("x6Edit", "(10 w)^400");
    SetField("wEdit", "1");
    QApplication::setActiveWindow(window.get());
    QString text, font;
    AnswerNextModal(window.get(), [&](QWidget* box) {
        const QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
        ASSERT_NE(label, nullptr);
        text = label->text();
        font = label->font().toString();
        box->close();
    });
    Enter();
    EXPECT_EQ(text, "Desbordamiento de coma flotante.");
    // The window's own label and field fonts stay with its own controls.
    QMessageBox plain(QMessageBox::Critical, "", "");
    EXPECT_EQ(font, plain.findChild<QLabel*>("qt_msgbox_label")->font().toString());
}

TEST_F(MainWindow, OnlyTheFinalReleaseOfAHeldShiftEnterReads) {
    // A held key repeats; the window system reports each repeat as a release
    // and a press marked as repeats, and the key's one real release last.
    QLineEdit* x2 = Field("x2Edit");
    for (int repeat = 0; repeat < 3; ++repeat) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::ShiftModifier, "\r", true);
        QApplication::sendEvent(x2, &release);
    }
    EXPECT_FALSE(window->alreadyParsed);
    QTest::keyRelease(x2, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(window->alreadyParsed);
}

TEST_F(MainWindow, BrowsingTheMenusKeepsTheStatusMessage) {
    SetField("x1Edit", "u+");
    Enter();
    ASSERT_EQ(Status(), "Error reading an edit field");
    for (const char* name : {"File1", "Edit1", "View1", "Background1"}) {
        QMenu* menu = Control<QMenu>(*window, name);
        menu->popup(window->mapToGlobal(QPoint(0, 0)));
        for (QAction* item : menu->actions())
            if (!item->isSeparator()) menu->setActiveAction(item);
        menu->hide();
        EXPECT_EQ(Status(), "Error reading an edit field") << name;
    }
}

TEST_F(MainWindow, TheValueListTakesNoInputFromTheMouse) {
    // Its rows stay in place under the wheel, where its hidden eighth row
    // would let them scroll.
    auto* list = Control<QTableWidget>(*window, "FunctionValues1");
    const QPoint at = list->viewport()->mapTo(window.get(), QPoint(50, 50));
    QWheelEvent wheel(QPointF(at), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->windowHandle(), &wheel);
    EXPECT_EQ(list->item(list->rowAt(0), 0)->text(), "u");
}

// ---------------------------------------------------------------------------
// The Edit menu works on the focused field

TEST_F(MainWindow, EditMenuCutsCopiesAndPastesInTheFocusedField) {
    QApplication::setActiveWindow(window.get());
    QLineEdit* x4 = Field("x4Edit");
    QLineEdit* x6 = Field("x6Edit");
    x4->setFocus();
    x4->setSelection(0, 3);  // "u^2"
    Control<QAction>(*window, "Copy1")->trigger();
    x6->setFocus();
    x6->selectAll();
    Control<QAction>(*window, "Paste1")->trigger();
    EXPECT_EQ(x6->text(), "u^2");
    x4->setFocus();
    x4->setSelection(3, 6);  // " + v^2"
    Control<QAction>(*window, "Cut1")->trigger();
    EXPECT_EQ(x4->text(), "u^2 - w^2");
    EXPECT_EQ(QApplication::clipboard()->text(), " + v^2");
}

// How the Edit menu is opened: with the mouse on its title, or from the
// keyboard: Alt gives the menu bar the keyboard, Right moves to Edit and
// Down opens it.
enum class Opening { mouse, keyboard };

QMenu* OpenEditMenu(QWidget& window, Opening opening) {
    auto* bar = Control<QMenuBar>(window, "MainMenu1");
    auto* edit = Control<QMenu>(window, "Edit1");
    if (opening == Opening::mouse) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit->menuAction()).center());
    } else {
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    }
    EXPECT_EQ(QApplication::activePopupWidget(), edit);
    return edit;
}

// Each item is enabled exactly while it applies to the focused field,
// however the menu was opened; chosen, it acts on that field.
TEST_F(MainWindow, TheEditMenuFromTheKeyboardIsTheEditMenuOfTheFocusedField) {
    QApplication::setActiveWindow(window.get());
    struct Case {
        Opening opening;
        bool selection;
    };
    for (const Case c : {Case{Opening::mouse, true}, Case{Opening::keyboard, true}, Case{Opening::mouse, false},
                         Case{Opening::keyboard, false}}) {
        const std::string what = std::string(c.opening == Opening::mouse ? "mouse" : "keyboard") +
                                 (c.selection ? ", a selection" : ", no selection");
        QLineEdit* x1 = Field("x1Edit");
        x1->setFocus();
        x1->end(false);  // no selection, the cursor at the end
        if (c.selection) QTest::keyClick(x1, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText("clipboard");
        QMenu* edit = OpenEditMenu(*window, c.opening);
        EXPECT_EQ(Item("Cut1")->isEnabled(), c.selection) << what;
        EXPECT_EQ(Item("Copy1")->isEnabled(), c.selection) << what;
        EXPECT_TRUE(Item("Paste1")->isEnabled()) << what;
        // The field shows its selection while the menu is open.
        EXPECT_EQ(x1->hasSelectedText(), c.selection) << what;
        // Copy with the selection, else Paste at the end of the text.
        edit->setActiveAction(Item(c.selection ? "Copy1" : "Paste1"));
        QTest::keyClick(edit, Qt::Key_Return);
        if (c.selection) {
            EXPECT_EQ(QApplication::clipboard()->text(), "u") << what;
        } else {
            EXPECT_EQ(x1->text(), "uclipboard") << what;
        }
        EXPECT_FALSE(edit->isVisible()) << what;
        EXPECT_EQ(QApplication::focusWidget(), x1) << what;
        edit->hide();
        x1->setText("u");
    }
}

// ---------------------------------------------------------------------------
// Typing the point

TEST_F(MainWindow, TypingAPointOutsideTheBoxWidensItsBound) {
    Enter();
    Type(Field("uEdit"), "3");
    EXPECT_EQ(Field("uMaxEdit")->text(), "3");
    EXPECT_EQ(window->InputStrs.Bound(1, 2), "3");
    EXPECT_DOUBLE_EQ(window->max3D[1], 3);
    Type(Field("uEdit"), "0");  // back inside: the box stays as widened
    EXPECT_EQ(Field("uMaxEdit")->text(), "3");
    EXPECT_EQ(Field("uMinEdit")->text(), "-sqrt(2)");
    Type(Field("wEdit"), "-5");  // "-" does not evaluate; "-5" widens the minimum
    EXPECT_EQ(Field("wMinEdit")->text(), "-5");
    EXPECT_EQ(window->InputStrs.Bound(3, 1), "-5");
    EXPECT_EQ(window->InputStrs.Point(3), "-5");
    EXPECT_EQ(window->wCrsPos, 0);
    EXPECT_TRUE(Status().isEmpty());
}

TEST_F(MainWindow, TypingThePointBeforeAnyReadingChangesNothing) {
    Type(Field("vEdit"), "7");
    EXPECT_EQ(Field("vMaxEdit")->text(), "sqrt(2)");
    EXPECT_TRUE(window->InputStrs.Point(2).empty());
}

TEST_F(MainWindow, ATypedPointMovesTheSpotEvenWhenItCannotBeDrawn) {
    // Fine inside the box; the 8000th power of u / 2 overflows at u = -3.
    SetField("x6Edit", "(u/2)^8000");
    Enter();
    ASSERT_TRUE(window->alreadyParsed);
    const QImage picture = window->domBmp.convertToFormat(QImage::Format_RGB32);
    Type(Field("uEdit"), "-3");
    EXPECT_EQ(window->min3D[1], -3);
    // The spot stands at the new u, column 0, row 128 of the picture that
    // was drawn before.
    const QImage shown = Shot(Control<QWidget>(*window, "DomainBox"));
    auto inverted = [&](int x, int y) { return PixelAt(shown, x, y) == (PixelAt(picture, x, y) ^ 0xFFFFFF); };
    EXPECT_TRUE(inverted(1, 131));
    EXPECT_TRUE(inverted(3, 129));
    EXPECT_FALSE(inverted(120 - 4, 128 + 1));
    EXPECT_TRUE(Status().isEmpty());
}

// ---------------------------------------------------------------------------
// Closing

enum class Answer { No, Cancel, TitleBar, YesThenCancelSaveAs, YesThenSaveAs };

struct CloseCase {
    Answer answer;
    bool closes;
};

std::string CaseName(const ::testing::TestParamInfo<CloseCase>& info) {
    static const char* const answers[] = {"No", "Cancel", "TitleBar", "YesThenCancelSaveAs", "YesThenSaveAs"};
    return answers[int(info.param.answer)];
}

void PrintTo(const CloseCase& c, std::ostream* out) { *out << CaseName({c, 0}); }

class ClosingWithChanges : public MainWindow, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingWithChanges, AsksWhetherToSave) {
    const CloseCase c = GetParam();
    const QString name = QString::fromStdString(CaseName({c, 0}));
    const QString path = QString(QUELVARIN_TEST_OUTPUT_DIR) + "/" + name + ".vqx";
    QFile::remove(path);
    SetField("x6Edit", "  u*v*w ");
    Enter();
    ASSERT_TRUE(window->dirty);
    QString question;
    AnswerNextModal(window.get(), [&](QWidget* prompt) {
        question = prompt->findChild<QLabel*>("MessageLabel")->text();
        switch (c.answer) {
            case Answer::No: return ClickButton(prompt, "NoButton");
            case Answer::Cancel: return ClickButton(prompt, "CancelButton");
            case Answer::TitleBar: prompt->close(); return;
            case Answer::YesThenCancelSaveAs:
            case Answer::YesThenSaveAs:
                AnswerNextModal(window.get(), [&](QWidget* dialog) {
                    if (c.answer == Answer::YesThenCancelSaveAs) RejectFileDialog(dialog);
                    else AcceptFile(dialog, path);
                });
                return ClickButton(prompt, "YesButton");
        }
    });
    window->close();
    EXPECT_EQ(question, "Do you want to save changes?");
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(window->dirty, c.answer != Answer::YesThenSaveAs);
    QFile saved(path);
    ASSERT_EQ(saved.exists(), c.answer == Answer::YesThenSaveAs);
    if (!saved.exists()) return;
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(),
              "vqx\r\nOstrelvane\r\n0\r\n19\r\n \r\nu\r\nv\r\nw\r\nu^2 + v^2 - w^2\r\nu^2 - v^2 + w^2\r\n"
              "u*v*w\r\n-sqrt(2)\r\nsqrt(2)\r\n-sqrt(2)\r\nsqrt(2)\r\n-2\r\n2\r\n0.1\r\n-0.2\r\n0\r\n");
    EXPECT_EQ(window->windowTitle(), name);
}

INSTANTIATE_TEST_SUITE_P(Answers, ClosingWithChanges,
                         ::testing::Values(CloseCase{Answer::No, true}, CloseCase{Answer::Cancel, false},
                                           CloseCase{Answer::TitleBar, false},
                                           CloseCase{Answer::YesThenCancelSaveAs, false},
                                           CloseCase{Answer::YesThenSaveAs, true}),
                         CaseName);

// File > Exit asks nothing: it saves, to the document's file or through
// Save As, and ends the program; when nothing could be saved it stays open
// with the changes. Changes whose input no longer reads cannot be saved:
// the save question decides, Yes keeping the window open, No dropping them.
enum class Saving {
    NothingChanged,
    NamedFile,
    SaveAsChosen,
    SaveAsCancelled,
    WriteFails,
    ReadingFailedSinceYes,
    ReadingFailedSinceNo
};

struct ExitCase {
    Saving saving;
    const char* dialogs;  // the modal windows shown, in order
    bool closes;
    bool saves;
};

std::string ExitName(const ::testing::TestParamInfo<ExitCase>& info) {
    static const char* const names[] = {"NothingChanged",      "NamedFile",  "SaveAsChosen",
                                        "SaveAsCancelled",     "WriteFails", "ReadingFailedSinceYes",
                                        "ReadingFailedSinceNo"};
    return names[int(info.param.saving)];
}

void PrintTo(const ExitCase& c, std::ostream* out) { *out << ExitName({c, 0}); }

class ExitingFromTheFileMenu : public MainWindow, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitingFromTheFileMenu, SavesWithoutAskingOrStaysOpenWithTheChanges) {
    const ExitCase c = GetParam();
    const QString folder = QUELVARIN_TEST_OUTPUT_DIR;
    const QString path = folder + "/Exit_" + QString::fromStdString(ExitName({c, 0})) + ".vqx";
    QFile::remove(path);
    if (c.saving != Saving::NothingChanged) {
        SetField("x6Edit", "u*v*w");
        Enter();
        ASSERT_TRUE(window->dirty);
    }
    const bool readingFailed = c.saving == Saving::ReadingFailedSinceYes || c.saving == Saving::ReadingFailedSinceNo;
    if (readingFailed) {
        SetField("x1Edit", "u+");
        Enter();
    }
    if (c.saving == Saving::NamedFile) window->Filename = path;
    if (c.saving == Saving::WriteFails) window->Filename = folder + "/no such folder/x.vqx";
    QStringList shown;
    std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
        shown << dialog->metaObject()->className();
        if (qobject_cast<QFileDialog*>(dialog)) {
            if (c.saving == Saving::SaveAsCancelled) RejectFileDialog(dialog);
            else AcceptFile(dialog, path);
        } else if (qobject_cast<TYesNotCancel*>(dialog)) {
            ClickButton(dialog, c.saving == Saving::ReadingFailedSinceYes ? "YesButton" : "NoButton");
        } else {
            dialog->close();
        }
        AnswerNextModal(window.get(), answer);
    };
    AnswerNextModal(window.get(), answer);
    Control<QAction>(*window, "Exit1")->trigger();
    EXPECT_EQ(shown.join(' '), c.dialogs);
    EXPECT_EQ(window->isVisible(), !c.closes);
    EXPECT_EQ(window->dirty, c.saving != Saving::NothingChanged && !c.saves);
    QFile saved(path);
    ASSERT_EQ(saved.exists(), c.saves);
    if (!saved.exists()) return;
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = saved.readAll().split('\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[10], "u*v*w\r");
}

INSTANTIATE_TEST_SUITE_P(Documents, ExitingFromTheFileMenu,
                         ::testing::Values(ExitCase{Saving::NothingChanged, "", true, false},
                                           ExitCase{Saving::NamedFile, "", true, true},
                                           ExitCase{Saving::SaveAsChosen, "QFileDialog", true, true},
                                           ExitCase{Saving::SaveAsCancelled, "QFileDialog", false, false},
                                           ExitCase{Saving::WriteFails, "QMessageBox", false, false},
                                           ExitCase{Saving::ReadingFailedSinceYes, "TYesNotCancel", false, false},
                                           ExitCase{Saving::ReadingFailedSinceNo, "TYesNotCancel", true, false}),
                         ExitName);

// ---------------------------------------------------------------------------
// Start-up failure

TEST_F(MainWindow, AFailedStartUpIsReportedToTheCallerAndReleasesWhatItMade) {
    // A second window cannot take the coordinate evaluators of the first.
    EXPECT_THROW(TQuelvarin second, Exception);
    Enter();
    ExpectVeroneseDrawn(Panel());
}

TEST(TextTable, HoldsMultiLineTextsAndRefusesUnknownNumbers) {
    TestApplication();
    EXPECT_EQ(LoadText(65130), "Put the equations\rPut the following text");
    EXPECT_EQ(LoadText(65175), "The minimum of 'u' must be less than its maximum");
    EXPECT_THROW(LoadText(65110), Exception);
}

}  // namespace
