// Generated value code against the same formulas written as ordinary C++
// (built here at -O2) and against muparser's bytecode, in one run.
// BM_GeneratedValueCode calls the bare function pointer; BM_GeneratedThroughWrapper
// makes single checked calls; BM_GeneratedInBatch makes the calls as the
// program makes many, in batches of a point's 36 checked once at their end.
// Each reports "ratio", its time per call over that of the C++ function on the
// same points, and the batched one "muparser", muparser's time over its own.
// BM_DefaultFormulaMedians gives the medians of these ratios over the six
// default formulas. And one whole compile.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bench/BestTime.h"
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
    const char* muparserText;  // muparser wants its products written out
};

constexpr int defaultFormulas = 6;
const Formula formulas[] = {
    {"u", X1, "u"},
    {"v", X2, "v"},
    {"w", X3, "w"},
    {"u^2 + v^2 - w^2", X4, "u^2 + v^2 - w^2"},
    {"u^2 - v^2 + w^2", X5, "u^2 - v^2 + w^2"},
    {"u v w", X6, "u*v*w"},
    {"exp(-u^2-v^2)*sin(3w)", ExpSin, "exp(-u^2-v^2)*sin(3*w)"},
    {"sqrt(1+u^2)/(1+v^2+w^2)", SqrtQuotient, "sqrt(1+u^2)/(1+v^2+w^2)"},
    {"exp(u)cos(v)+sqrt(2+sin(w))/(1+u^2)", Mixed, "exp(u)*cos(v)+sqrt(2+sin(w))/(1+u^2)"},
    {"(2+cos(v))cos(u)exp(w/4)", Torus, "(2+cos(v))*cos(u)*exp(w/4)"},
    {"u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))", Nested, "u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))"},
};

// As many calls as a point of the geometry makes, in one batch.
constexpr std::size_t callsPerBatch = 36;

// Points inside the default box, cycled through so that nothing is constant:
// two batches' worth.
const std::vector<double>& Points() {
    static const std::vector<double> points = [] {
        std::vector<double> p;
        for (std::size_t k = 0; k < 2 * callsPerBatch; ++k)
            p.insert(p.end(), {-1.4 + 0.039 * k, 1.3 - 0.037 * k, -1.9 + 0.053 * k});
        return p;
    }();
    return points;
}

// Calls f on the points of one batch, starting at `first`.
template <class F>
void CallOnBatch(F& f, std::size_t first) {
    const std::vector<double>& points = Points();
    for (std::size_t k = first; k < first + 3 * callsPerBatch; k += 3) benchmark::DoNotOptimize(f(&points[k]));
}

// Best seconds per call of a sweep, which calls on every point.
template <class S>
double BestSecondsPerCall(S sweep) {
    return BestSecondsPerRun(sweep) / (2.0 * callsPerBatch);
}

// Sweeps calling f once per point, each call on its own.
template <class F>
auto SingleCalls(F f) {
    return [f]() mutable {
        CallOnBatch(f, 0);
        CallOnBatch(f, 3 * callsPerBatch);
    };
}

// volatile: the compiler may not see through the pointer and inline.
Reference volatile referenceHolder;

// One formula in its three forms: generated, C++ and muparser.
struct FormulaForms {
    explicit FormulaForms(const Formula& formula) {
        parser.ParseNewText(formula.text, "uvw", "", false);
        referenceHolder = formula.reference;
        reference = referenceHolder;
        muparser.DefineVar("u", &variables[0]);
        muparser.DefineVar("v", &variables[1]);
        muparser.DefineVar("w", &variables[2]);
        muparser.SetExpr(formula.muparserText);
    }
    auto Direct() {
        return [generated = parser.V](const double* a) { return static_cast<double>(generated(a)); };
    }
    auto Wrapped() {
        return [generated = parser.V](const double* a) { return CallRealFunction(generated, a); };
    }
    auto Muparser() {
        return [this](const double* a) {
            std::copy_n(a, 3, variables.begin());
            return muparser.Eval();
        };
    }
    // Sweeps of the generated code as the program runs many calls.
    auto Batched() {
        return [wrapped = Wrapped()]() mutable {
            RunCallBatch([&] { CallOnBatch(wrapped, 0); });
            RunCallBatch([&] { CallOnBatch(wrapped, 3 * callsPerBatch); });
        };
    }

    TFunctionParser_32 parser;
    Reference reference;
    std::array<double, 3> variables{};
    mu::Parser muparser;
};

// Best seconds per call of each form of a formula, measured one after the other.
struct FormulaTimes {
    double cpp, batched, muparser;
};

FormulaTimes MeasureFormula(FormulaForms& forms) {
    return {BestSecondsPerCall(SingleCalls(forms.reference)), BestSecondsPerCall(forms.Batched()),
            BestSecondsPerCall(SingleCalls(forms.Muparser()))};
}

void RunFormula(benchmark::State& state, bool throughWrapper) {
    const Formula& formula = formulas[state.range(0)];
    FormulaForms forms(formula);
    auto direct = forms.Direct();
    auto wrapped = forms.Wrapped();
    const std::vector<double>& points = Points();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(throughWrapper ? wrapped(&points[k]) : direct(&points[k]));
        k = k + 3 == points.size() ? 0 : k + 3;
    }
    const double referenceTime = BestSecondsPerCall(SingleCalls(forms.reference));
    const double generatedTime =
        throughWrapper ? BestSecondsPerCall(SingleCalls(wrapped)) : BestSecondsPerCall(SingleCalls(direct));
    state.counters["ratio"] = generatedTime / referenceTime;
    state.SetLabel(formula.text);
}

void BM_GeneratedValueCode(benchmark::State& state) { RunFormula(state, false); }
void BM_GeneratedThroughWrapper(benchmark::State& state) { RunFormula(state, true); }
BENCHMARK(BM_GeneratedValueCode)->DenseRange(0, std::size(formulas) - 1);
BENCHMARK(BM_GeneratedThroughWrapper)->DenseRange(0, std::size(formulas) - 1);

// One iteration is one batch of 36 calls.
void BM_GeneratedInBatch(benchmark::State& state) {
    const Formula& formula = formulas[state.range(0)];
    FormulaForms forms(formula);
    auto wrapped = forms.Wrapped();
    std::size_t first = 0;
    for (auto _ : state) {
        RunCallBatch([&] { CallOnBatch(wrapped, first); });
        first ^= 3 * callsPerBatch;
    }
    const FormulaTimes times = MeasureFormula(forms);
    state.counters["ratio"] = times.batched / times.cpp;
    state.counters["muparser"] = times.muparser / times.batched;
    state.counters["ns_per_call"] = times.batched * 1e9;
    state.SetItemsProcessed(state.iterations() * callsPerBatch);
    state.SetLabel(formula.text);
}
BENCHMARK(BM_GeneratedInBatch)->DenseRange(0, std::size(formulas) - 1);

void BM_Muparser(benchmark::State& state) {
    const Formula& formula = formulas[state.range(0)];
    FormulaForms forms(formula);
    auto muparser = forms.Muparser();
    const std::vector<double>& points = Points();
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(muparser(&points[k]));
        k = k + 3 == points.size() ? 0 : k + 3;
    }
    state.SetLabel(formula.text);
}
BENCHMARK(BM_Muparser)->DenseRange(0, std::size(formulas) - 1);

double Median(std::array<double, defaultFormulas> values) {
    std::sort(values.begin(), values.end());
    return (values[defaultFormulas / 2 - 1] + values[defaultFormulas / 2]) / 2;
}

// The headline figures: over the six default formulas, the medians of
// batched generated code / C++ and of muparser / batched generated code.
void BM_DefaultFormulaMedians(benchmark::State& state) {
    std::array<double, defaultFormulas> overCpp{}, muparserOver{};
    for (auto _ : state) {
        for (int k = 0; k < defaultFormulas; ++k) {
            FormulaForms forms(formulas[k]);
            const FormulaTimes times = MeasureFormula(forms);
            overCpp[k] = times.batched / times.cpp;
            muparserOver[k] = times.muparser / times.batched;
        }
    }
    state.counters["ratio_median"] = Median(overCpp);
    state.counters["muparser_median"] = Median(muparserOver);
}
BENCHMARK(BM_DefaultFormulaMedians)->Iterations(1)->Unit(benchmark::kMillisecond);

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
