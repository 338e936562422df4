// One full frame of the Veronese drawer (background, shadow pass, vertex
// shading, rasteriser, mean curvature segment), as every manoeuvre step
// redraws it: on the panel (496 x 496, mesh 50) and for printing
// (3000 x 3000, mesh 80).
#include <benchmark/benchmark.h>

#include "geometry/FMapR3R6.h"
#include "render/ColorModel.h"
#include "render/FDrawParamSurf.h"
#include "render/RenderBuffers.h"
#include "tests/support/Forms.h"
#include "tests/support/VeroneseSurface.h"

namespace {

void DrawFrame(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int grid = static_cast<int>(state.range(1));
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.ComputeGamma(0);
    curves.ComputeGamma(1);
    palette::gamma[0][0] = palette::gamma[1][0] = 0xDDDDFF;

    const SecondFundamentalForm ff = testmaps::FoldedVeroneseForm();
    TDrawParamSurf drawer;
    drawer.numberOfColors = 1;
    drawer.threads = static_cast<int32_t>(state.range(2));
    testmaps::ReceiveVeroneseOf(drawer, ff, side, grid);
    for (auto _ : state) {
        drawer.DrawSurface();
        benchmark::DoNotOptimize(sceneBitmap.ScanLine(0));
    }
    int covered = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) covered += zBuffer(x, y) > 0;
    }
    state.counters["covered"] = static_cast<double>(covered) / (static_cast<double>(side) * side);
    ResizeRenderBuffers(panelSide);
    sceneBitmap.Resize(panelSide, panelSide);
}

// Wall time: the frame is drawn in bands on worker threads, one per core
// (threads 0) or on the calling thread alone (threads 1), which shows the
// work of a frame apart from how busy the other cores are.
BENCHMARK(DrawFrame)
    ->ArgNames({"side", "mesh", "threads"})
    ->Args({496, 50, 0})
    ->Args({3000, 80, 0})
    ->Args({496, 50, 1})
    ->Args({3000, 80, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
