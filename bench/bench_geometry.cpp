// The geometry behind each picture: one point pipeline (36 second directional
// derivatives, frames and the second fundamental form) and the repaint of the
// 224 x 224 domain panel with the norm of H, for the default map
// (u, v, w, u^2 + v^2 - w^2, u^2 - v^2 + w^2, u v w). The derivatives come
// from the compiled formulas, and, as a reference for the geometry alone,
// from the same map written in C++.
#include <benchmark/benchmark.h>

#include <array>

#include "geometry/FMapR3R6.h"
#include "platform/Exception.h"
#include "tests/support/CoordinateFormulas.h"

namespace {

constexpr int domainSide = 224;
constexpr std::array<double, 3> boxMin = {-1, -1, -1};
constexpr std::array<double, 3> boxMax = {1, 1, 1};

// f_k, Df_k d and D^2 f_k (d, d) + Df_k w of the default map.
void DefaultMapSecondD(int k, const double* x, double r[3]) {
    const double u = x[0], v = x[1], w = x[2];
    const double a = x[3], b = x[4], c = x[5];
    const double p = x[6], q = x[7], s = x[8];
    switch (k) {
        case 1:
        case 2:
        case 3:
            r[0] = x[k - 1];
            r[1] = x[k + 2];
            r[2] = x[k + 5];
            break;
        case 4:
            r[0] = u * u + v * v - w * w;
            r[1] = 2 * (u * a + v * b - w * c);
            r[2] = 2 * (a * a + b * b - c * c) + 2 * (u * p + v * q - w * s);
            break;
        case 5:
            r[0] = u * u - v * v + w * w;
            r[1] = 2 * (u * a - v * b + w * c);
            r[2] = 2 * (a * a - b * b + c * c) + 2 * (u * p - v * q + w * s);
            break;
        default:
            r[0] = u * v * w;
            r[1] = a * v * w + u * b * w + u * v * c;
            r[2] = 2 * (a * b * w + a * v * c + u * b * c) + p * v * w + u * q * w + u * v * s;
            break;
    }
}

// Compiles the default map into the six coordinate evaluators; false while
// the formula compiler cannot build them.
bool BuildDefaultMap(benchmark::State& state) {
    static const CoordinateFormulas formulas = {"u", "v", "w", "u^2+v^2-w^2", "u^2-v^2+w^2", "u*v*w"};
    try {
        CompileCoordinates(formulas, boxMin, boxMax);
        return true;
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

// Argument 1: derivatives from the compiled formulas; 0: from the C++ map.
bool Prepare(TMapR3R6& map, benchmark::State& state) {
    if (state.range(0) != 0) return BuildDefaultMap(state);
    map.UseDerivativeSource(DefaultMapSecondD);
    return true;
}

void BM_PointPipeline(benchmark::State& state) {
    TMapR3R6 map(50, {});
    if (!Prepare(map, state)) return;
    Vector3 p;
    p[1] = 0.1;
    p[2] = -0.2;
    double value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.NormOfH(p, value));
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PointPipeline)->ArgName("compiled")->Arg(1)->Arg(0);

// The value list under the mouse: the pipeline, the norm of H, the energy and the two ranks.
void BM_ValueList(benchmark::State& state) {
    TMapR3R6 map(50, {});
    if (!Prepare(map, state)) return;
    const Vector3 p(0.1, -0.2, 0.0);
    int secFF = 0, veron = 0;
    double h = 0, energy = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.ComputeVeroneseInvariants(p, secFF, veron, h, energy));
        benchmark::DoNotOptimize(secFF);
    }
}
BENCHMARK(BM_ValueList)->ArgName("compiled")->Arg(1)->Arg(0);

// The point's data up to each of the three frame and form routines, from the
// C++ map at the point of BM_PointPipeline.
struct PointStages {
    Vector6 xx;
    Vector6x3 xp, tt, nn;
    Vector6x33 xs;
    matrix33 gg, ttc;
    PointStages() {
        PointDerivativesFromSecondD(Vector3(0.1, -0.2, 0.0), DefaultMapSecondD, xx, xp, xs);
        ComputeCoeffsFFF(xp, gg);
        ComputeOrthonormalTangentBasis(xp, gg, tt, ttc);
        DefineOrthonormalNormalBasis(tt, nn);
        RemoveTangentLeak(xp, gg, tt, ttc, nn);
    }
};

// Each routine alone on its own inputs, so that a change to one shows apart
// from the derivatives and the rest of the pipeline.
void BM_TangentBasis(benchmark::State& state) {
    PointStages d;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ComputeOrthonormalTangentBasis(d.xp, d.gg, d.tt, d.ttc));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TangentBasis);

void BM_NormalBasis(benchmark::State& state) {
    PointStages d;
    for (auto _ : state) {
        DefineOrthonormalNormalBasis(d.tt, d.nn);
        RemoveTangentLeak(d.xp, d.gg, d.tt, d.ttc, d.nn);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NormalBasis);

void BM_SecondFFGeneratingVectors(benchmark::State& state) {
    PointStages d;
    SecondFundamentalForm ff;
    for (auto _ : state) {
        ComputeSecondFFGeneratingVectors(d.xs, d.nn, d.ttc, ff);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SecondFFGeneratingVectors);

void BM_NormOfHDomainGrid(benchmark::State& state) {
    TMapR3R6 map(50, {});
    if (!Prepare(map, state)) return;
    const double edgeU = boxMax[0] - boxMin[0];
    const double edgeV = boxMax[1] - boxMin[1];
    for (auto _ : state) {
        double sum = 0;
        for (int j = 0; j < domainSide; ++j)
            for (int i = 0; i < domainSide; ++i) {
                Vector3 p;
                p[1] = boxMin[0] + i * edgeU / domainSide;
                p[2] = boxMax[1] - j * edgeV / domainSide;
                p[3] = 0.3;
                double value;
                if ((map.*map.backF)(p, value)) sum += value;
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * domainSide * domainSide);
}
BENCHMARK(BM_NormOfHDomainGrid)->ArgName("compiled")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
