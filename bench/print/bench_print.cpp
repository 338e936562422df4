// A print of the Veronese at 3000 x 3000 pixels to a PDF file, as File >
// Print makes it once its dialogs are answered: the page prepared on the
// printer, the picture rendered again with mesh 80, the page written with
// its picture, the document ended and the screen picture put back. And a
// print of the focal locus through File > Print itself, its page dialog
// answered and a PDF file chosen: the focal renderer's print job, the
// picture handed to the main thread and the page written with it.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/Application.h"
#include "app/FQuelvarin.h"
#include "app/Printing.h"
#include "geometry/FMapR3R6.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "quelvarin_bench_print";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static bool initialized = (InitializeApplication(app), true);
    (void)initialized;
    return app;
}

void PrintVeroneseToPdf(benchmark::State& state) {
    App();
    const int resolution = static_cast<int>(state.range(0));
    TQuelvarin window;
    window.OnEnterButton();
    const QString path = QDir::temp().filePath("quelvarin_bench_print.pdf");
    const PageTexts texts{"Quelvarin",
                          "Veronese of curvature",
                          true,
                          {},
                          {"u", "v", "w", "u^2 + v^2 - w^2", "u^2 - v^2 + w^2", "u v w"},
                          {"0.1", "-0.2", "0"}};
    for (auto _ : state) {
        PrintJob job;
        job.printer.setOutputFormat(QPrinter::PdfFormat);
        job.printer.setOutputFileName(path);
        job.printer.setPageSize(QPageSize(QPageSize::A4));
        job.printer.setPageOrientation(QPageLayout::Portrait);
        PreparePage(job, texts);
        const bool printed = PrintVeronese(job, *theMap, window.xDom, resolution,
                                           [](pointDataGrid& mesh) { theMap->ComputeVeroneseVertexes(mesh); });
        if (!printed) state.SkipWithError("nothing printed: a singular point, or the PDF file cannot be written");
    }
    QDir().remove(path);
}
BENCHMARK(PrintVeroneseToPdf)->Arg(1200)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Runs the main thread's events until done, or for at most a minute.
bool RunEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void PrintFocalLocusToPdf(benchmark::State& state) {
    App();
    const QString resolution = QString::number(state.range(0));
    TQuelvarin window;
    window.OnEnterButton();
    window.findChild<QAction*>("FocalLocus1")->trigger();
    if (!RunEventsUntil([] { return !implicitRenderer.busy; })) state.SkipWithError("no focal picture");
    const QString path = QDir::temp().filePath("quelvarin_bench_print_focal.pdf");
    window.ChoosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return true;
    };
    // The page dialog is answered as soon as it shows.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->objectName() != "Form2") return;
        dialog->findChild<QLineEdit*>("ResolutionEdit")->setText(resolution);
        dialog->findChild<QPushButton*>("botonOK")->click();
    });
    answer.start(0);
    for (auto _ : state) {
        QDir().remove(path);
        window.OnPrint();
        if (!window.printingFocalLocus) state.SkipWithError("the print was not started");
        if (!RunEventsUntil([&] { return !window.printingFocalLocus; })) state.SkipWithError("no picture came");
        if (!QFile::exists(path)) state.SkipWithError("nothing was printed");
    }
    QDir().remove(path);
}
BENCHMARK(PrintFocalLocusToPdf)->Arg(1200)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
