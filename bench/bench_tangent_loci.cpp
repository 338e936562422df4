// The traces of the tangent space window at the default point (0.1, -0.2, 0)
// of the default map, as the window runs them at every step of a drag in the
// domain panel: the parabolic locus (61 search and 600 flag cells per side,
// numeric gradient), the three components of the singular locus, and the
// asymptotic locus (41 and 400) with the search for its special points on
// every continuing segment; the default point has none, so the asymptotic
// locus is also traced for (u, v, w, u^2, v^2, w^2) at 0, which has three.
// As in the window, a function is first judged and is not traced where it
// vanishes identically, and is traced as LocusFunctionToTrace gives it: the
// parabolic locus is also run at u = 0, where the Gauss curvature vanishes.
// All three loci are also traced at (0.1, 99999999, 0) and
// (0.1, 9999999999999, 0), far from the origin, where the form's entries
// span some forty orders of magnitude and most of each function is rounding
// noise. The form comes from the compiled formulas.
#include <benchmark/benchmark.h>

#include <array>

#include "geometry/FImplicitCurveLine.h"
#include "geometry/FMapR3R6.h"
#include "geometry/TangentSphereLoci.h"
#include "platform/Exception.h"
#include "tests/support/CoordinateFormulas.h"

namespace {

const Vector2 min2D(-1.0, -1.0);
const Vector2 max2D(1.0, 1.0);

const CoordinateFormulas defaultMap = {"u", "v", "w", "u^2+v^2-w^2", "u^2-v^2+w^2", "u*v*w"};
const Vector3 defaultPoint(0.1, -0.2, 0.0);
const Vector3 coneOfTheDefaultMap(0.0, -0.2, 0.0);
// Points of the default map by the benchmarks' argument "point".
const Vector3 pointsOfTheDefaultMap[] = {defaultPoint, coneOfTheDefaultMap, Vector3(0.1, 99999999.0, 0.0),
                                         Vector3(0.1, 9999999999999.0, 0.0)};
const CoordinateFormulas parabolas = {"u", "v", "w", "u^2", "v^2", "w^2"};
const Vector3 origin(0.0, 0.0, 0.0);

// The map at the point; false (the run skipped) where it cannot be built.
bool PreparePoint(TMapR3R6& map, benchmark::State& state, const CoordinateFormulas& formulas = defaultMap,
                  const Vector3& point = defaultPoint) {
    try {
        CompileCoordinates(formulas, std::array<double, 3>{-1, -1, -1}, std::array<double, 3>{1, 1, 1});
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    if (!map.ComputeVeroneseData(point, 50)) {
        state.SkipWithError("singular point");
        return false;
    }
    return true;
}

// The window's sink of a curve's points.
StoreSegmentProcedure2D StoreInto(nodeArray& list) {
    return [&list](const Vector2&, const Vector2& x, int32_t key) { AppendNode(list, key, x, curveChunk); };
}

InRange2DFunction RegionOf(const TMapR3R6& map) {
    return [&map](double& depth, const Vector2& p) { return map.CheckRangeStereogrCoord(depth, p); };
}

// Argument 0: the default point; 1: the default map at u = 0, where the
// Veronese is a cone and the Gauss curvature vanishes in every direction;
// 2 and 3: the far points.
void BM_ParabolicLocus(benchmark::State& state) {
    TMapR3R6 map(50, {});
    if (!PreparePoint(map, state, defaultMap, pointsOfTheDefaultMap[state.range(0)])) return;
    nodeArray parabLocus;
    for (auto _ : state) {
        parabLocus.last = -1;
        if (LocusFunctionVanishes(map, LocusFunction::GaussCurvature)) continue;
        TracedLocusFunction traced = LocusFunctionToTrace(map, LocusFunction::GaussCurvature);
        implicitCurve.ComputeImplicitCurve(std::move(traced.F), nullptr, RegionOf(map), StoreInto(parabLocus), min2D,
                                           max2D, 61, 600, std::move(traced.rounding));
    }
    state.counters["points"] = parabLocus.last + 1;
}
BENCHMARK(BM_ParabolicLocus)->ArgName("point")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Argument 0: the default point; 2 and 3: the far points.
void BM_SingularLocus(benchmark::State& state) {
    TMapR3R6 map(50, {});
    if (!PreparePoint(map, state, defaultMap, pointsOfTheDefaultMap[state.range(0)])) return;
    std::array<nodeArray, 3> singLocus;
    constexpr LocusFunction normalComponents[] = {LocusFunction::NormalComponent1, LocusFunction::NormalComponent2,
                                                  LocusFunction::NormalComponent3};
    for (auto _ : state) {
        for (int k = 1; k <= 3; ++k) {
            singLocus[k - 1].last = -1;
            if (LocusFunctionVanishes(map, normalComponents[k - 1])) continue;
            TracedLocusFunction traced = LocusFunctionToTrace(map, normalComponents[k - 1]);
            implicitCurve.ComputeImplicitCurve(std::move(traced.F), std::move(traced.grad), RegionOf(map),
                                               StoreInto(singLocus[k - 1]), min2D, max2D, 61, 600,
                                               std::move(traced.rounding));
        }
    }
    state.counters["points"] = singLocus[0].last + singLocus[1].last + singLocus[2].last + 3;
}
BENCHMARK(BM_SingularLocus)->ArgName("point")->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Argument 0: the default map at the default point; 1: three parabolas at 0;
// 2 and 3: the default map at the far points.
void BM_AsymptoticLocusAndSpecialPoints(benchmark::State& state) {
    TMapR3R6 map(50, {});
    const bool withSpecialPoints = state.range(0) == 1;
    if (!PreparePoint(map, state, withSpecialPoints ? parabolas : defaultMap,
                      withSpecialPoints ? origin : pointsOfTheDefaultMap[state.range(0)]))
        return;
    nodeArray asymptLocus;
    nodeArray pointList;
    // The window's sink of the asymptotic locus.
    const StoreSegmentProcedure2D storeAsympt = [&](const Vector2& prevX, const Vector2& currentX, int32_t key) {
        AppendNode(asymptLocus, key, currentX, curveChunk);
        Vector2 p;
        if (key == 0 && SpecialPointOnSegment(map, prevX, currentX, p)) StorePoint(pointList, p);
    };
    for (auto _ : state) {
        asymptLocus.last = -1;
        pointList.last = -1;
        if (LocusFunctionVanishes(map, LocusFunction::Asymptotic)) continue;
        TracedLocusFunction traced = LocusFunctionToTrace(map, LocusFunction::Asymptotic);
        implicitCurve.ComputeImplicitCurve(std::move(traced.F), std::move(traced.grad), RegionOf(map), storeAsympt,
                                           min2D, max2D, 41, 400, std::move(traced.rounding));
    }
    state.counters["points"] = asymptLocus.last + 1;
    state.counters["special"] = pointList.last + 1;
}
BENCHMARK(BM_AsymptoticLocusAndSpecialPoints)->ArgName("point")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
