// Generated value code against the same formulas written as ordinary C++
// (built here at -O2), in one run: each generated benchmark also reports
// "ratio", its time per call over that of the C++ function, both called
// through a function pointer on the same points. And one whole compile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "platform/ExecutableMemory.h"

namespace {

using Reference = double (*)(const double*);

// The six default coordinate formulas of the main window, then heavier ones,
// the last deep enough to spill.
double X1(const double* a) { return a[0]; }
double X2(const double* a) { return a[1]; }
double X3(const double* a) { return a[2]; }
double X4(const double* a) { return a[0] * a[0] + a[1] * a[1] - a[2] * a[2]; }
double X5(const double* a) { return a[0] * a[0] - a[1] * a[1] + a[2] * a[2]; }
double X6(const double* a) { return a[0] * a[1] * a[2]; }
double ExpSin(const double* a) { return std::exp(-a[0] * a[0] - a[1] * a[1]) * std::sin(3 * a[2]); }
double SqrtQuotient(const double* a) { return std::sqrt(1 + a[0] * a[0]) / (1 + a[1] * a[1] + a[2] * a[2]); }
double Mixed(const double* a) {
    return std::exp(a[0]) * std::cos(a[1]) + std::sqrt(2 + std::sin(a[2])) / (1 + a[0] * a[0]);
}
double Torus(const double* a) { return (2 + std::cos(a[1])) * std::cos(a[0]) * std::exp(a[2] / 4); }
// Eleven values pending at once: the deepest wait on the processor stack.
double Nested(const double* a) {
    const double u = a[0], v = a[1], w = a[2];
    return u * (v + (w * (u + (v * (w + (u * (v + (w * (u + v)))))))));
}

struct Formula {
    const char* text;
    Reference reference;
};

const Formula formulas[] = {
    {"u", X1},
    {"v", X2},
    {"w", X3},
    {"u^2 + v^2 - w^2", X4},
    {"u^2 - v^2 + w^2", X5},
    {"u v w", X6},
    {"exp(-u^2-v^2)*sin(3w)", ExpSin},
    {"sqrt(1+u^2)/(1+v^2+w^2)", SqrtQuotient},
    {"exp(u)cos(v)+sqrt(2+sin(w))/(1+u^2)", Mixed},
    {"(2+cos(v))cos(u)exp(w/4)", Torus},
    {"u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))", Nested},
};

// Points inside the default box, cycled through so that nothing is constant.
const std::vector<double>& Points() {
    static const std::vector<double> points = [] {
        std::vector<double> p;
        for (int k = 0; k < 64; ++k) p.insert(p.end(), {-1.4 + 0.043 * k, 1.3 - 0.037 * k, -1.9 + 0.06 * k});
        return p;
    }();
    return points;
}

// Calls f on every point `rounds` times; seconds per call.
template <class F>
double SecondsPerCall(F f, int rounds) {
    const std::vector<double>& points = Points();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < rounds; ++r)
        for (std::size_t k = 0; k < points.size(); k += 3) benchmark::DoNotOptimize(f(&points[k]));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / (rounds * (points.size() / 3));
}

// The best of a few repetitions, against noise from the other processes.
template <class F>
double BestSecondsPerCall(F f) {
    double best = SecondsPerCall(f, 2000);
    for (int k = 0; k < 4; ++k) best = std::min(best, SecondsPerCall(f, 2000));
    return best;
}

// volatile: the compiler may not see through the pointer and inline.
Reference volatile referenceHolder;

void RunFormula(benchmark::State& state, bool throughWrapper) {
    const Formula& formula = formulas[state.range(0)];
    TFunctionParser_32 parser;
    parser.ParseNewText(formula.text, "uvw", "", false);
    const RealFunction generated = parser.V;
    auto direct = [generated](const double* a) { return static_cast<double>(generated(a)); };
    auto wrapped = [generated](const double* a) { return CallRealFunction(generated, a); };
    const std::vector<double>& points = Points();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(throughWrapper ? wrapped(&points[k]) : direct(&points[k]));
        k = k + 3 == points.size() ? 0 : k + 3;
    }
    referenceHolder = formula.reference;
    const Reference reference = referenceHolder;
    const double referenceTime = BestSecondsPerCall(reference);
    const double generatedTime = throughWrapper ? BestSecondsPerCall(wrapped) : BestSecondsPerCall(direct);
    state.counters["ratio"] = generatedTime / referenceTime;
    state.SetLabel(formula.text);
}

void BM_GeneratedValueCode(benchmark::State& state) { RunFormula(state, false); }
void BM_GeneratedThroughWrapper(benchmark::State& state) { RunFormula(state, true); }
BENCHMARK(BM_GeneratedValueCode)->DenseRange(0, std::size(formulas) - 1);
BENCHMARK(BM_GeneratedThroughWrapper)->DenseRange(0, std::size(formulas) - 1);

void BM_ReferenceCpp(benchmark::State& state) {
    const Formula& formula = formulas[state.range(0)];
    referenceHolder = formula.reference;
    const Reference reference = referenceHolder;
    const std::vector<double>& points = Points();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(reference(&points[k]));
        k = k + 3 == points.size() ? 0 : k + 3;
    }
    state.SetLabel(formula.text);
}
BENCHMARK(BM_ReferenceCpp)->DenseRange(0, std::size(formulas) - 1);

// One whole compile of a default formula, as the Enter request does it:
// the shared parser, variables "uvw", integrals allowed, the default box.
// Two formulas take turns, as the six do in the shared parser, so that every
// compile installs new code.
void BM_CompileDefaultFormula(benchmark::State& state) {
    const double low[] = {-1.4142135623730951, -1.4142135623730951, -2};
    const double high[] = {1.4142135623730951, 1.4142135623730951, 2};
    const char* const texts[] = {"u^2 + v^2 - w^2", "u^2 - v^2 + w^2"};
    TFunctionParser_32 parser;
    int turn = 0;
    for (auto _ : state) {
        parser.ParseNewText(texts[turn], "uvw", "", true, low, high);
        turn ^= 1;
        benchmark::DoNotOptimize(parser.V);
    }
}
BENCHMARK(BM_CompileDefaultFormula);

// The share of a compile spent switching the block between read-write and
// read-execute: the two protection changes of one install of small code.
// Range 0: bytes of code installed once before, in a block that holds it
// (the later code is short, and must not pay for the pages it used).
void BM_InstallSmallCode(benchmark::State& state) {
    const std::string codes[] = {std::string(60, '\x90') + '\xC3', std::string(61, '\x90') + '\xC3'};
    const auto earlier = static_cast<std::size_t>(state.range(0));
    ExecutableMemory block(earlier);
    if (earlier > 0) block.Install(std::string(earlier - 1, '\x90') + '\xC3');
    int turn = 0;
    for (auto _ : state) {
        block.Install(codes[turn]);
        turn ^= 1;
        benchmark::DoNotOptimize(block.Entry());
    }
}
BENCHMARK(BM_InstallSmallCode)->Arg(0)->Arg(14 * 4096);

}  // namespace
