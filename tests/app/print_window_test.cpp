// File > Print as a user meets it, with a PDF file in place of the printer:
// the page dialog and its choices, the pages and pictures written, and the
// screen picture left exactly as it was, also when printing fails; the
// focal locus printed when its picture is drawn, or dropped on the way.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <cstring>
#include <stdexcept>

#include "app/Printing.h"
#include "app/PrintingPrefsDlg.h"
#include "app/TextTable.h"
#include "render/FDrawParamSurf.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "render/FocalBands.h"
#include "render/RenderBuffers.h"
#include "tests/app/AppTestSupport.h"

namespace {

// What a PDF file holds, read from its object dictionaries.
struct PdfContents {
    int pages = 0;
    QList<QSize> images;  // each image object's pixel size
    int pagesWithOneImage = 0;  // pages whose resources name exactly one image
    QSizeF mediaBox;  // of the first page, in points
    bool complete = false;  // the file was ended
};

PdfContents ReadPdf(const QString& path) {
    QFile file(path);
    PdfContents pdf;
    if (!file.open(QIODevice::ReadOnly)) return pdf;
    const QString text = QString::fromLatin1(file.readAll());
    pdf.pages = int(text.count(QRegularExpression("/Type\\s*/Page[^s]")));
    QRegularExpression image("/Subtype\\s*/Image[^>]*?/Width\\s+(\\d+)[^>]*?/Height\\s+(\\d+)");
    for (auto it = image.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        pdf.images << QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    pdf.pagesWithOneImage = int(text.count(QRegularExpression("/XObject\\s*<<\\s*/Im\\d+\\s+\\d+\\s+0\\s+R\\s*>>")));
    const auto box = QRegularExpression("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)\\s*\\]").match(text);
    pdf.mediaBox = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
    pdf.complete = text.trimmed().endsWith("%%EOF");
    return pdf;
}

// The first image of a PDF file, which the print engine stores as a JPEG
// stream; null when there is none.
QImage FirstPdfImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    const qsizetype image = bytes.indexOf("/Subtype /Image");
    const qsizetype start = bytes.indexOf("stream\n", image);
    const qsizetype end = bytes.indexOf("endstream", start);
    if (image < 0 || start < 0 || end < 0) return {};
    const qsizetype from = start + qsizetype(std::strlen("stream\n"));
    return QImage::fromData(bytes.mid(from, end - from), "JPG");
}

class Print : public MainWindowTest {
protected:
    Print() {
        // One file per test: CTest runs the tests at the same time.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        pdfPath = QDir(QUELVARIN_TEST_OUTPUT_DIR).filePath(QString("print_%1.pdf").arg(test->name()));
        QDir().mkpath(QUELVARIN_TEST_OUTPUT_DIR);
        QFile::remove(pdfPath);
        PrintToPdfFile();
    }

    // The print dialog of the window shown answers with the PDF file.
    void PrintToPdfFile() {
        window->ChoosePrinter = [this](QPrinter& printer) {
            ++dialogs;
            resolutionAsked = printer.resolution();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdfPath);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setCopyCount(copies);
            return chooseAPrinter;
        };
    }

    // Runs File > Print, answering the page dialog: the resolution typed and
    // OK, or Cancel.
    void PrintWith(const QString& resolution, bool ok = true, std::function<void(QWidget*)> more = {}) {
        AnswerNextModal(window.get(), [=](QWidget* dialog) {
            Control<QLineEdit>(*dialog, "ResolutionEdit")->setText(resolution);
            if (more) more(dialog);
            QTest::mouseClick(Control<QPushButton>(*dialog, ok ? "botonOK" : "Cancelar"), Qt::LeftButton);
        });
        window->OnPrint();
    }

    QString pdfPath;
    int copies = 1;
    bool chooseAPrinter = true;
    int dialogs = 0;
    int resolutionAsked = 0;
};

TEST_F(Print, WritesOnePageWithOnePictureOfTheChosenResolutionPerCopy) {
    Enter();
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        QFile::remove(pdfPath);
        copies = n;
        PrintWith("1000");
        const PdfContents pdf = ReadPdf(pdfPath);
        EXPECT_TRUE(pdf.complete);
        EXPECT_EQ(pdf.pages, n);
        ASSERT_FALSE(pdf.images.isEmpty());
        for (const QSize& size : pdf.images) EXPECT_EQ(size, QSize(1000, 1000));
        EXPECT_EQ(pdf.pagesWithOneImage, n);
        EXPECT_EQ(pdf.mediaBox, QSizeF(595, 842));  // A4 portrait
        EXPECT_GE(resolutionAsked, 600);  // high resolution
        EXPECT_EQ(Status(), "");
    }
}

// A singular point has no Veronese to print: no page is written, not even
// an empty file, and the status bar says why.
TEST_F(Print, AtASingularPointNothingIsWrittenAndTheStatusBarSaysWhy) {
    Field("x1Edit")->setText("u^2");
    Field("uEdit")->setText("0");
    Enter();
    ASSERT_EQ(Status(), LoadText(txtSingularPoint));
    PrintWith("1000");
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(QFile::exists(pdfPath));
    EXPECT_EQ(Status(), LoadText(txtSingularPoint) + ". " + LoadText(txtPrintingError));
}

// Every page dialog shown while this lives is answered with OK.
class AnswerEveryPageDialog {
public:
    AnswerEveryPageDialog() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog->objectName() != "Form2") return;
            ++shown;
            QTest::mouseClick(dialog->findChild<QPushButton*>("botonOK"), Qt::LeftButton);
        });
        timer.start(0);
    }
    QTimer timer;
    int shown = 0;
};

TEST_F(Print, TheFileMenuItemPrintsOnce) {
    Enter();
    const AnswerEveryPageDialog answer;
    window->findChild<QAction*>("Print1")->trigger();
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ReadPdf(pdfPath).pages, 1);
}

TEST_F(Print, TheDialogBringsTheResolutionIntoRangeAndShowsTheValueUsed) {
    Enter();
    const std::pair<const char*, const char*> cases[] = {{"5000", "3000"}, {"999", "1000"}, {"abc", "1200"}};
    for (const auto& [typed, used] : cases) {
        SCOPED_TRACE(typed);
        chooseAPrinter = false;
        PrintWith(typed);
        EXPECT_EQ(Control<QLineEdit>(*window->Form2, "ResolutionEdit")->text(), used);
        EXPECT_EQ(window->prResolution, QString(used).toInt());
    }
}

TEST_F(Print, CancellingThePageDialogSaysSoAndCancellingThePrintDialogSaysNothing) {
    Enter();
    PrintWith("1000", false);
    EXPECT_EQ(Status(), LoadText(txtPrintingCancelled));
    EXPECT_EQ(dialogs, 0);
    chooseAPrinter = false;
    PrintWith("1000");
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Status(), LoadText(txtPrintingCancelled));  // left as it was
    EXPECT_FALSE(QFile::exists(pdfPath));
}

TEST_F(Print, DoesNothingBeforeTheInputIsRead) {
    bool asked = false;
    AnswerNextModal(window.get(), [&](QWidget* dialog) {
        asked = true;
        static_cast<QDialog*>(dialog)->reject();
    });
    window->OnPrint();
    QTest::qWait(20);
    EXPECT_FALSE(asked);
    EXPECT_EQ(dialogs, 0);
}

// The caption is proposed each time the dialog is shown; a title typed is
// kept while the dialog is open, even when it is activated again.
TEST_F(Print, TheTitleIsProposedWhenTheDialogIsShown) {
    Enter();
    chooseAPrinter = false;
    window->setWindowTitle("Surface");
    PrintWith("1000", true, [](QWidget* dialog) {
        auto* title = Control<QLineEdit>(*dialog, "TitleEdit");
        EXPECT_EQ(title->text(), "Surface");
        title->setText("Typed");
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(dialog, &activate);
        EXPECT_EQ(title->text(), "Typed");
    });
    EXPECT_EQ(window->prTitle, "Typed");
    window->setWindowTitle("Other");
    PrintWith("1000", true,
              [](QWidget* dialog) { EXPECT_EQ(Control<QLineEdit>(*dialog, "TitleEdit")->text(), "Other"); });
}

TEST_F(Print, AFreeTextTooLongForThePageIsCutWithAMessage) {
    Enter();
    QString longText;
    while (longText.size() < 32767) longText += "word ";
    longText.truncate(32767);
    PrintWith("1000", true, [&](QWidget* dialog) {
        Control<QRadioButton>(*dialog, "FootTextItem1")->setChecked(true);
        Control<QLineEdit>(*dialog, "SubTextEdit")->setText(longText);
    });
    EXPECT_FALSE(window->printEquations);
    EXPECT_TRUE(window->PrintSubText);
    EXPECT_EQ(window->prSubText, longText);
    EXPECT_EQ(Status(), QString(printTextCutMessage));
    EXPECT_EQ(ReadPdf(pdfPath).pages, 1);
}

// The screen's state, to be compared bit for bit.
struct ScreenState {
    ScreenState()
        : camera(paramSurfDrawer),
          drawer(paramSurfDrawer),
          bitmap(sceneBitmap),
          depth(zBuffer),
          indices(colorIndexMap),
          mapGrid(theMap->gr) {}
    void ExpectSame() const {
        const ViewCamera& now = paramSurfDrawer;
        EXPECT_EQ(std::memcmp(&camera, &now, sizeof camera), 0);
        const TDrawParamSurf& d = paramSurfDrawer;
        EXPECT_EQ(std::memcmp(&drawer.cf0, &d.cf0, 6 * sizeof(double)), 0);
        EXPECT_EQ(d.gr, drawer.gr);
        EXPECT_EQ(d.wdth, drawer.wdth);
        EXPECT_EQ(d.vert.size(), drawer.vert.size());
        EXPECT_EQ(theMap->gr, mapGrid);
        for (int n :
             {sceneBitmap.Width(), sceneBitmap.Height(), zBuffer.Width(), fBuffer.Height(), colorIndexMap.Width()})
            EXPECT_EQ(n, panelSide);
        EXPECT_EQ(std::memcmp(sceneBitmap.ScanLine(0), bitmap.ScanLine(0), sizeof(uint32_t) * panelSide * panelSide),
                  0);
        EXPECT_EQ(std::memcmp(zBuffer.ScanLine(0), depth.ScanLine(0), sizeof(float) * panelSide * panelSide), 0);
        EXPECT_EQ(std::memcmp(colorIndexMap.ScanLine(0), indices.ScanLine(0), 2 * panelSide * panelSide), 0);
    }
    ViewCamera camera;
    TDrawParamSurf drawer;
    Bitmap32 bitmap;
    DataBuffer depth;
    wordMap indices;
    int mapGrid;
};

// After a zoom the camera is no longer the one a redraw would fit.
TEST_F(Print, LeavesTheScreenPictureAndTheCamerasAsTheyWere) {
    Enter();
    paramSurfDrawer.MoveSurface(TShiftState{true, false}, {100, 100}, {100, 140});
    const QImage panel = Shot(Control<QWidget>(*window, "MainBox"));
    const ScreenState before;
    PrintWith("1500");
    before.ExpectSame();
    EXPECT_EQ(Shot(Control<QWidget>(*window, "MainBox")), panel);
    EXPECT_EQ(ReadPdf(pdfPath).images, QList<QSize>({QSize(1500, 1500)}));
}

TEST_F(Print, AFailingPrintRenderingLeavesTheScreenAsItWasAndEndsTheDocument) {
    Enter();
    const ScreenState before;
    PrintJob job;
    job.printer.setOutputFormat(QPrinter::PdfFormat);
    job.printer.setOutputFileName(pdfPath);
    ASSERT_TRUE(job.Begin());
    PreparePage(job, PageTexts{});
    for (int resolution : {1000, 3000}) {
        EXPECT_THROW(PrintVeronese(job, *theMap, window->xDom, resolution,
                                   [](pointDataGrid&) { throw std::runtime_error("no memory"); }),
                     std::runtime_error);
        before.ExpectSame();
    }
    job.End();
    EXPECT_TRUE(ReadPdf(pdfPath).complete);
    EXPECT_FALSE(job.canvas.isActive());
}

// ---------------------------------------------------------------------------
// The focal locus

// The View items that change the picture or its camera.
constexpr const char* viewChanges[] = {"Monocolor1", "Bicolor1", "Veroneseofcurvature1", "FocalLocus1",
                                       "ResetCameras1"};

class FocalPrint : public Print {
protected:
    // The focal locus of the default input, drawn.
    void ShowFocalLocus() {
        Enter();
        Item("FocalLocus1")->trigger();
        ASSERT_TRUE(FocalPictureSettled(60000));
    }
    bool Printed() {
        return QTest::qWaitFor([this] { return !window->printingFocalLocus; }, 60000);
    }
    // The print is pending: the renderer draws it and nothing may change the view.
    void ExpectPending() {
        EXPECT_TRUE(window->printingFocalLocus);
        EXPECT_TRUE(implicitRenderer.busy);
        for (const char* name : viewChanges) EXPECT_FALSE(Item(name)->isEnabled()) << name;
        EXPECT_TRUE(Item("ShowPalette1")->isEnabled());
        EXPECT_TRUE(Item("ShowTangentSpace1")->isEnabled());
    }
    void ExpectNoneLeft() {
        EXPECT_FALSE(window->printingFocalLocus);
        EXPECT_EQ(window->pendingPrint, nullptr);
        for (const char* name : viewChanges) EXPECT_TRUE(Item(name)->isEnabled()) << name;
    }
};

// The picture on the page is drawn anew at the print size with the screen's
// camera magnified, not the screen picture stretched; the screen keeps its
// own picture, and nothing is written before the picture is there.
TEST_F(FocalPrint, PrintsItsOwnPictureAtThePrintSizeAndLeavesTheScreen) {
    ShowFocalLocus();
    const QImage panel = Shot(Control<QWidget>(*window, "MainBox"));
    const Bitmap32 screen = sceneBitmap;
    ViewCamera camera = implicitRenderer;
    camera.ScaleCoefficients(1000.0 / panelSide);
    const FocalDrawing drawing = implicitRenderer.Snapshot({0, 0, 1000, 1000}, camera, 1);

    PrintWith("1000");
    ExpectPending();
    EXPECT_FALSE(QFile::exists(pdfPath));
    ASSERT_TRUE(Printed());
    EXPECT_FALSE(implicitRenderer.busy);
    ExpectNoneLeft();
    EXPECT_EQ(Status(), "");

    const PdfContents pdf = ReadPdf(pdfPath);
    EXPECT_TRUE(pdf.complete);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.images, QList<QSize>({QSize(1000, 1000)}));
    EXPECT_EQ(pdf.pagesWithOneImage, 1);

    BandWorkers workers;
    const std::atomic<bool> stop = false;
    FocalCanvas reference;
    reference.Prepare(1000, drawing.gamuts[0][0]);
    ASSERT_TRUE(DrawFocalPicture(drawing, workers, 1, stop, reference));
    const QImage printed = FirstPdfImage(pdfPath);
    ASSERT_EQ(printed.size(), QSize(1000, 1000));
    // The engine stores the picture as a JPEG: close, not equal. The
    // surface fills a good part of the picture, so a wrong one shows.
    // The mean channel difference over the surface's pixels and over the
    // background's, each against the picture drawn on one thread.
    long long difference[2] = {0, 0};
    int pixels[2] = {0, 0};
    for (int y = 0; y < 1000; ++y) {
        for (int x = 0; x < 1000; ++x) {
            const uint32_t want = reference.bitmap(x, y), got = PixelAt(printed, x, y);
            const int onSurface = want != drawing.gamuts[0][0];
            ++pixels[onSurface];
            for (int shift : {0, 8, 16})
                difference[onSurface] += std::abs(int((want >> shift) & 255) - int((got >> shift) & 255));
        }
    }
    // The screen picture stretched to the page gives about 10 and 0.6.
    ASSERT_GT(pixels[1], 20000);
    EXPECT_LT(double(difference[1]) / (3.0 * pixels[1]), 5.0);
    EXPECT_LT(double(difference[0]) / (3.0 * pixels[0]), 0.3);

    EXPECT_EQ(std::memcmp(sceneBitmap.ScanLine(0), screen.ScanLine(0), sizeof(uint32_t) * panelSide * panelSide), 0);
    EXPECT_EQ(Shot(Control<QWidget>(*window, "MainBox")), panel);
}

// Whatever asks for another picture, or none, while the print is drawn
// drops it: no page, a file chosen for it untouched, the status bar saying
// so once the request is done, and the View items enabled again.
TEST_F(FocalPrint, ARequestDuringThePrintDropsIt) {
    struct Way {
        const char* what;
        std::function<void()> request;
        bool focalAfter;  // the focal locus is drawn again
    };
    const Way ways[] = {
        {"Enter", [this] { Enter(); }, false},
        {"View > Veronese of Curvature", [this] { window->OnViewMenu(Item("Veroneseofcurvature1")); }, false},
        {"View > Reset Cameras", [this] { window->OnViewMenu(Item("ResetCameras1")); }, true},
        {"typing the point", [this] { Type(Field("uEdit"), "0.2"); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Restart();
        PrintToPdfFile();
        ShowFocalLocus();
        {
            QFile old(pdfPath);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        PrintWith("3000");
        ExpectPending();
        way.request();
        ExpectNoneLeft();
        ASSERT_TRUE(FocalPictureSettled(60000));
        QTest::qWait(50);
        EXPECT_EQ(Status(), LoadText(txtPrintingCancelled));
        EXPECT_EQ(window->showVeronese, !way.focalAfter);
        QFile file(pdfPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old");
        // A second print of the same window goes through.
        if (!way.focalAfter) continue;
        QFile::remove(pdfPath);
        PrintWith("1000");
        ASSERT_TRUE(Printed());
        EXPECT_EQ(ReadPdf(pdfPath).pages, 1);
    }
}

// A reading that fails drops the print too; its own message comes first.
TEST_F(FocalPrint, AFailedReadingDuringThePrintKeepsItsMessageBeforeTheDrop) {
    ShowFocalLocus();
    PrintWith("3000");
    ExpectPending();
    Type(Field("x1Edit"), "u^");
    Enter();
    ExpectNoneLeft();
    EXPECT_FALSE(implicitRenderer.busy);
    QTest::qWait(50);
    EXPECT_EQ(Status(), LoadText(txtErrorReadingField) + ". " + LoadText(txtPrintingCancelled));
    EXPECT_FALSE(QFile::exists(pdfPath));
}

// The renderer holds the form of the last point it drew; at a singular
// point the page would show that picture over another point's texts.
TEST_F(FocalPrint, NothingIsPrintedAtASingularPoint) {
    Type(Field("x1Edit"), "u^3");
    ShowFocalLocus();
    Type(Field("uEdit"), "0");
    ASSERT_TRUE(FocalPictureSettled(60000));
    PrintWith("1000");
    EXPECT_EQ(Status(), LoadText(txtSingularPoint) + ". " + LoadText(txtPrintingError));
    ExpectNoneLeft();
    EXPECT_FALSE(implicitRenderer.busy);
    QTest::qWait(50);
    EXPECT_FALSE(QFile::exists(pdfPath));
}

// A right-drag would stop the print with its picture: the picture stays
// still until the print has its own.
TEST_F(FocalPrint, ARightDragWaitsForThePrint) {
    ShowFocalLocus();
    const ViewCamera before = implicitRenderer;
    PrintWith("1000");
    QWidget* panel = Control<QWidget>(*window, "MainBox");
    QTest::mousePress(panel, Qt::RightButton, {}, {200, 200});
    SendMouse(panel, QEvent::MouseMove, {260, 230}, Qt::NoButton, Qt::RightButton);
    QTest::mouseRelease(panel, Qt::RightButton, {}, {260, 230});
    EXPECT_EQ(std::memcmp(&before, static_cast<const ViewCamera*>(&implicitRenderer), sizeof before), 0);
    ASSERT_TRUE(Printed());
    EXPECT_EQ(ReadPdf(pdfPath).pages, 1);
}

// While the print renders, the document is neither written nor closed by
// Save or Exit; once it is printed, Save writes it.
TEST_F(FocalPrint, TheDocumentItemsWaitForThePrint) {
    ShowFocalLocus();
    ASSERT_TRUE(window->dirty);
    const QString document = QDir(QUELVARIN_TEST_OUTPUT_DIR).filePath("waits_for_the_print.vqx");
    QFile::remove(document);
    window->Filename = document;
    PrintWith("3000");
    ExpectPending();
    for (const char* name : {"Save1", "Exit1"}) Item(name)->trigger();
    EXPECT_FALSE(QFile::exists(document));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->dirty);
    ASSERT_TRUE(Printed());
    Item("Save1")->trigger();
    EXPECT_TRUE(QFile::exists(document));
    EXPECT_FALSE(window->dirty);
}

// Closing stops the print and waits for the renderer: nothing is written
// and no picture arrives after the window is gone.
TEST_F(FocalPrint, ClosingTheWindowDuringThePrintEndsItCleanly) {
    ShowFocalLocus();
    PrintWith("3000");
    ExpectPending();
    AnswerNextModal(window.get(), [](QWidget* prompt) {
        QTest::mouseClick(Control<QPushButton>(*prompt, "NoButton"), Qt::LeftButton);
    });
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(implicitRenderer.busy);
    ExpectNoneLeft();
    window.reset();
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(pdfPath));
}

}  // namespace
