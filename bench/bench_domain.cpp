// The recolouring of the domain panel, as a meter drag or a new point asks
// for it: the norm of H of the default map (u, v, w, u^2 + v^2 - w^2,
// u^2 - v^2 + w^2, u v w) at the 224 x 224 pixels of the (u, v) square and
// its colour from the domain palette, through the compiled formulas, by one
// thread and by one thread per processor.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "platform/Exception.h"
#include "render/ColorModel.h"
#include "render/DomainPicture.h"
#include "tests/support/CoordinateFormulas.h"

namespace {

void BM_DomainPicture(benchmark::State& state) {
    const double r2 = std::sqrt(2.0);
    const std::array<double, 3> lo = {-r2, -r2, -2}, hi = {r2, r2, 2};
    const CoordinateFormulas formulas = {"u", "v", "w", "u^2 + v^2 - w^2", "u^2 - v^2 + w^2", "u v w"};
    TMapR3R6 map(50, {});
    try {
        CompileCoordinates(formulas, lo, hi);
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    GammaCurves curves;  // fills the domain palette
    DomainCoordinates box;
    for (int i = 1; i <= 3; ++i) {
        box.min3D[i] = lo[i - 1];
        box.max3D[i] = hi[i - 1];
        box.edges3D[i] = hi[i - 1] - lo[i - 1];
    }
    const int threads = state.range(0) == 0 ? DomainPicture::DefaultThreadCount() : int(state.range(0));
    DomainPicture picture(threads);
    std::vector<uint32_t> pixels(domainSide * domainSide);
    double w = 0.3;
    for (auto _ : state) {
        picture.Fill(map, box, w, pixels.data(), domainSide);
        benchmark::DoNotOptimize(pixels.data());
        w = -w;  // as a drag does, a new w each time
    }
    state.counters["threads"] = threads;
    state.SetItemsProcessed(state.iterations() * domainSide * domainSide);
}
// 0: one thread per processor.
BENCHMARK(BM_DomainPicture)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
