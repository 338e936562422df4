// File > Print as a user meets it, with a PDF file in place of the printer:
// the page dialog and its choices, the pages and pictures written, and the
// screen picture left exactly as it was, also when printing fails.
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

class Print : public MainWindowTest {
protected:
    Print() {
        // One file per test: CTest runs the tests at the same time.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        pdfPath = QDir(QUELVARIN_TEST_OUTPUT_DIR).filePath(QString("print_%1.pdf").arg(test->name()));
        QDir().mkpath(QUELVARIN_TEST_OUTPUT_DIR);
        QFile::remove(pdfPath);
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

}  // namespace
