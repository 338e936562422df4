// One focal-locus picture as a render job draws it (buffers prepared, then
// the bands on kept workers): on the panel at full resolution, for printing
// (3000 x 3000), a coarse-grain drag frame, and the panel on one thread,
// whose time gives the speed-up of the others. And the root solver of its
// rays, SmallestCubicRootInInterval, over the families of cubics that stress
// it, each timed against the closed forms it replaced.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "BestTime.h"
#include "ClosedFormCubic.h"
#include "render/BandWorkers.h"
#include "render/ColorModel.h"
#include "render/FRenderImplicitSurfaceWithThreads.h"
#include "render/FocalBands.h"
#include "tests/support/CubicFamilies.h"

namespace {

// A second fundamental form with every component in play.
matrix333 GenericForm() {
    const Vector3 B[3][3] = {{Vector3(1.2, 0.3, -0.4), Vector3(0.4, 0.2, 0.1), Vector3(-0.3, 0.5, 0.2)},
                             {Vector3(0.4, 0.2, 0.1), Vector3(-0.5, 0.9, 0.2), Vector3(0.2, -0.1, 0.6)},
                             {Vector3(-0.3, 0.5, 0.2), Vector3(0.2, -0.1, 0.6), Vector3(0.1, -0.6, 1.1)}};
    matrix333 bb;
    for (int a = 1; a <= 3; ++a) {
        for (int b = 1; b <= 3; ++b) {
            for (int k = 1; k <= 3; ++k) bb(a, b, k) = B[a - 1][b - 1][k];
        }
    }
    return bb;
}

// The standard view of the renderer, fitted to side x side.
FocalDrawing Drawing(int side, int grain) {
    TRenderImplicitSurfaceWithThreads renderer(side, side, 1);
    FocalDrawing d;
    FocalScene& s = d.scene;
    s.bb = GenericForm();
    s.minCorner = renderer.min3D;
    s.maxCorner = renderer.max3D;
    s.c0 = renderer.c0;
    s.c3 = renderer.c3;
    s.cx = renderer.cx;
    s.cy = renderer.cy;
    s.vH = renderer.vH;
    s.vV = renderer.vV;
    s.vN = renderer.vN;
    s.vwPt = renderer.viewPoint;
    s.focus = renderer.focus;
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.ComputeGamma(0);
    curves.ComputeGamma(1);
    d.gamuts = palette::gamma;
    d.width = d.rows = side;
    d.grain = grain;
    return d;
}

double oneThreadMilliseconds = 0;

void FocalFrame(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int grain = static_cast<int>(state.range(1));
    const int bands = state.range(2) ? GetCPUCount() : 1;
    const FocalDrawing d = Drawing(side, grain);
    BandWorkers workers;
    const std::atomic<bool> stop = false;
    FocalCanvas canvas;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        canvas.Prepare(side, d.gamuts[0][0], d.width, d.rows);
        DrawFocalPicture(d, workers, bands, stop, canvas);
        benchmark::DoNotOptimize(canvas.bitmap.ScanLine(0));
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    int covered = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) covered += canvas.indices(x, y) != 0;
    }
    state.counters["covered"] = static_cast<double>(covered) / (static_cast<double>(side) * side);
    state.counters["bands"] = bands;
    // The panel on one thread runs first; the panel on all processors
    // reports how many times faster it is.
    if (side == panelSide && grain == 1) {
        if (bands == 1) oneThreadMilliseconds = ms;
        else if (ms > 0) state.counters["speedup"] = oneThreadMilliseconds / ms;
    }
}

struct Family {
    const char* name;
    std::vector<testmaps::CubicCase> cases;
};

const std::vector<Family>& Families() {
    using testmaps::CubicFamily;
    static const std::vector<Family> families = {
        {"random", testmaps::DrawCubics(CubicFamily::random, 1000, 11)},
        {"ray-like", testmaps::RayCubics(FocalRayCaster(Drawing(panelSide, 1).scene), panelSide, 7)},
        {"nearly quadratic", testmaps::DrawCubics(CubicFamily::nearlyQuadratic, 1000, 12)},
        {"small integers", testmaps::DrawCubics(CubicFamily::smallIntegers, 1000, 13)},
        {"coefficients over 1e-300..1e300", testmaps::DrawCubics(CubicFamily::wideScale, 1000, 14)},
        {"huge intervals", testmaps::DrawCubics(CubicFamily::hugeInterval, 1000, 15)},
    };
    return families;
}

template <class Solver>
double SolveAll(const std::vector<testmaps::CubicCase>& cases, Solver solve) {
    double sum = 0;
    for (const testmaps::CubicCase& k : cases) {
        double t = 0;
        if (solve(t, k.c[0], k.c[1], k.c[2], k.c[3], k.lo, k.hi)) sum += t;
    }
    return sum;
}

// Per call of the program's solver over one family; "closedForms" is its
// time over that of the closed forms, both timed here, best of five.
void SmallestCubicRoot(benchmark::State& state) {
    const Family& f = Families()[state.range(0)];
    for (auto _ : state) benchmark::DoNotOptimize(SolveAll(f.cases, SmallestCubicRootInInterval));
    const auto perCall = [&](auto solve) {
        return BestSecondsPerRun([&] { benchmark::DoNotOptimize(SolveAll(f.cases, solve)); }) /
               static_cast<double>(f.cases.size());
    };
    const double solver = perCall(SmallestCubicRootInInterval), closed = perCall(closedforms::SmallestRoot);
    state.counters["ns"] = solver * 1e9;
    state.counters["closedFormsNs"] = closed * 1e9;
    state.counters["closedForms"] = solver / closed;
    state.SetLabel(f.name);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.cases.size()));
}

}  // namespace

// Per call, on one thread; argument: the family.
BENCHMARK(SmallestCubicRoot)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// Wall time: the frame is drawn in bands on worker threads.
// Arguments: side, grain, all processors (1) or one thread (0).
BENCHMARK(FocalFrame)
    ->Args({496, 1, 0})
    ->Args({496, 1, 1})
    ->Args({3000, 1, 1})
    ->Args({496, 4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
