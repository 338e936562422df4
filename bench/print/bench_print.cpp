// A print of the Veronese at 3000 x 3000 pixels to a PDF file, as File >
// Print makes it once its dialogs are answered: the page prepared on the
// printer, the picture rendered again with mesh 80, the page written with
// its picture, the document ended and the screen picture put back.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPrinter>

#include "app/Application.h"
#include "app/FQuelvarin.h"
#include "app/Printing.h"
#include "geometry/FMapR3R6.h"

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
        if (!job.Begin()) state.SkipWithError("the PDF file cannot be written");
        PreparePage(job, texts);
        const bool printed = PrintVeronese(job, *theMap, window.xDom, resolution,
                                           [](pointDataGrid& mesh) { theMap->ComputeVeroneseVertexes(mesh); });
        if (!printed) state.SkipWithError("singular point");
    }
    QDir().remove(path);
}
BENCHMARK(PrintVeroneseToPdf)->Arg(1200)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
