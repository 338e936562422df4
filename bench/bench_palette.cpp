// One step of a palette edit as the palette window takes it: the gesture
// recomputes the side's gamut, its lightness image and its curves (a spin
// the disk image too), and the picture is recoloured from its colour-index
// map. Goals: a drag step within 2 ms, a spin step within 10 ms.
#include <benchmark/benchmark.h>

#include <cmath>

#include "render/ColorModel.h"
#include "render/GammaEditor.h"
#include "render/RenderBuffers.h"

namespace {

// A picture-like mix of both sides and the background.
void FillPictureIndices() {
    CreateRenderBuffers();
    for (int y = 0; y < panelSide; ++y) {
        for (int x = 0; x < panelSide; ++x) {
            colorIndexMap(x, y) =
                static_cast<uint16_t>(((x + y) % 3 == 0 ? 0 : (x * 7 + y) % 511 + 1) | (x > y ? sideBit : 0));
        }
    }
}

struct StartedEditor {
    StartedEditor() {
        editor.curves.SetDefaultCurves();
        editor.Initiate(1);
        editor.Initiate(0);
        FillPictureIndices();
    }
    GammaEditor editor;
};

PaletteMouse LeftAt(int x, int y) {
    PaletteMouse m;
    m.X = x;
    m.Y = y;
    m.left = true;
    return m;
}

Vector2Int PointOnDisk(const GammaEditor& editor, int j) {
    const Vector3& p = editor.curves.iPts[0][j];
    return {static_cast<int>(std::lround(p[1])), static_cast<int>(std::lround(p[2]))};
}

// Each iteration: one move of the gesture under way, which must change the
// gamut, and the picture recoloured.
template <typename MoveOfStep>
void RunSteps(benchmark::State& state, MoveOfStep move) {
    int step = 0;
    for (auto _ : state) {
        if (move(++step) != PaletteChange::gamut) state.SkipWithError("the move changed no gamut");
        PaintColorIndexMap();
        benchmark::DoNotOptimize(sceneBitmap.ScanLine(0));
    }
}

// Point 5 dragged back and forth by one pixel in the disk.
void BM_PaletteDragStep(benchmark::State& state) {
    StartedEditor started;
    GammaEditor& editor = started.editor;
    const Vector2Int at = PointOnDisk(editor, 5);
    editor.MouseDownInHSBox(LeftAt(at.x, at.y));
    RunSteps(state, [&](int step) { return editor.MouseMoveInHSBox(LeftAt(at.x + (step & 1), at.y)); });
}
BENCHMARK(BM_PaletteDragStep)->Unit(benchmark::kMillisecond);

// A point's lightness dragged by one pixel: the gamut and the lightness
// curve only.
void BM_PaletteLightnessStep(benchmark::State& state) {
    StartedEditor started;
    GammaEditor& editor = started.editor;
    const Vector2Int at = editor.LightnessPoints()[5];
    editor.MouseDownInLBox(LeftAt(at.x, at.y));
    RunSteps(state, [&](int step) { return editor.MouseMoveInLBox(LeftAt(at.x, at.y + (step & 1))); });
}
BENCHMARK(BM_PaletteLightnessStep)->Unit(benchmark::kMillisecond);

// The pointer runs round the disk at radius 40, 3 degrees a step.
void BM_PaletteSpinStep(benchmark::State& state) {
    StartedEditor started;
    GammaEditor& editor = started.editor;
    const auto around = [&](int k) {
        const double angle = k * (M_PI / 60);
        return LeftAt(82 + static_cast<int>(std::lround(40 * std::cos(angle))),
                      82 + static_cast<int>(std::lround(40 * std::sin(angle))));
    };
    editor.MouseDownInHSBox(around(0));
    RunSteps(state, [&](int step) { return editor.MouseMoveInHSBox(around(step)); });
}
BENCHMARK(BM_PaletteSpinStep)->Unit(benchmark::kMillisecond);

}  // namespace
