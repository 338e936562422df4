// The work of one palette edit: recomputing a gamut (done on every mouse move
// of a drag) and recolouring the panel from the colour-index map; and the
// background fill that starts every Veronese drawing.
#include <benchmark/benchmark.h>

#include "render/ColorModel.h"
#include "render/RenderBuffers.h"

namespace {

void BM_ComputeGamma(benchmark::State& state) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    for (auto _ : state) {
        curves.ComputeGamma(0);
        benchmark::DoNotOptimize(palette::gamma[0].data());
    }
}
BENCHMARK(BM_ComputeGamma);

void BM_PaintColorIndexMap(benchmark::State& state) {
    CreateRenderBuffers();
    // A picture-like mix of both sides and the background.
    for (int y = 0; y < panelSide; ++y) {
        for (int x = 0; x < panelSide; ++x) {
            colorIndexMap(x, y) =
                static_cast<uint16_t>(((x + y) % 3 == 0 ? 0 : (x * 7 + y) % 511 + 1) | (x > y ? sideBit : 0));
        }
    }
    for (auto _ : state) {
        PaintColorIndexMap();
        benchmark::DoNotOptimize(sceneBitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * panelSide * panelSide);
}
BENCHMARK(BM_PaintColorIndexMap);

void BM_FillBitmapSquare(benchmark::State& state) {
    CreateRenderBuffers();
    for (auto _ : state) {
        FillBitmapSquare(sceneBitmap, panelSide, 0xDDDDFF);
        benchmark::DoNotOptimize(sceneBitmap.ScanLine(0));
    }
    state.SetItemsProcessed(state.iterations() * panelSide * panelSide);
}
BENCHMARK(BM_FillBitmapSquare);

}  // namespace
