// The evaluator's generated code against the same values and derivatives
// written in C++ with the dual numbers of one curve (built here at -O2), in
// one run: the SecondD calls of a point (each formula of a set along the six
// directions the geometry uses) for the default coordinate formulas and for
// heavier sets, and one ParseNewText plus Build. BM_SecondD_Generated makes
// the calls as single checked calls (range 1 = 0) or as the point does, in
// one batch (range 1 = 1), and reports "ratio", its time over the
// hand-written one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/BestTime.h"
#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "platform/Exception.h"
#include "tests/support/SecondOrderJet.h"

namespace {

// The C++ reference computes in double with the jets of one curve, the
// lean form a hand-written SecondD would take.
using Jet = CurveJet<double>;
using jet::cos, jet::exp, jet::sin, jet::sq, jet::sqrt;

struct FormulaSet {
    const char* name;
    std::vector<std::string> texts;
    Jet (*reference)(int k, Jet u, Jet v, Jet w);
};

const std::array<FormulaSet, 3>& Sets() {
    static const std::array<FormulaSet, 3> sets = {{
        {"default",
         {"u", "v", "w", "u^2 + v^2 - w^2", "u^2 - v^2 + w^2", "u v w"},
         [](int k, Jet u, Jet v, Jet w) {
             switch (k) {
                 case 0: return u;
                 case 1: return v;
                 case 2: return w;
                 case 3: return sq(u) + sq(v) - sq(w);
                 case 4: return sq(u) - sq(v) + sq(w);
                 default: return u * v * w;
             }
         }},
        {"heavier",
         {"exp(-u^2)*sin(v*w)", "sqrt(1+u^2+v^2)/(1+w^2)", "sin(u)*cos(v) + exp(w)/(1+u^2)",
          "u*exp(v)*sqrt(1+w^2) - sin(u*v*w)/(2+cos(w))"},
         [](int k, Jet u, Jet v, Jet w) {
             switch (k) {
                 case 0: return exp(-sq(u)) * sin(v * w);
                 case 1: return sqrt(1 + sq(u) + sq(v)) / (1 + sq(w));
                 case 2: return sin(u) * cos(v) + exp(w) / (1 + sq(u));
                 default: return u * exp(v) * sqrt(1 + sq(w)) - sin(u * v * w) / (2 + cos(w));
             }
         }},
        // Eleven values pending at once: spills to the processor stack.
        {"deep",
         {"u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))", "u/(v+(w/(u+(v/(w+(u/(v+(w/(u+v)))))))))"},
         [](int k, Jet u, Jet v, Jet w) {
             if (k == 0) return u * (v + (w * (u + (v * (w + (u * (v + (w * (u + v)))))))));
             return u / (v + (w / (u + (v / (w + (u / (v + (w / (u + v)))))))));
         }},
    }};
    return sets;
}

// The arguments of the calls of a point: the point, one of the directions
// along which the geometry differentiates each coordinate, and a second
// direction 0. Made once, so that no call waits for the stores of the
// arguments it reads.
using Arguments = std::array<double, 9>;
const std::array<Arguments, 6>& PointArguments() {
    static const std::array<Arguments, 6> arguments = [] {
        constexpr double point[3] = {0.3, -0.7, 1.1};
        constexpr double directions[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
        std::array<Arguments, 6> all{};
        for (int d = 0; d < 6; ++d) {
            std::copy_n(point, 3, all[d].begin());
            std::copy_n(directions[d], 3, all[d].begin() + 3);
        }
        return all;
    }();
    return arguments;
}

// The calls of a point: secondD(k, x, r) for each formula k of the set along
// each direction.
template <class SecondD>
void PointCalls(int count, SecondD& secondD) {
    double r[3];
    for (int k = 0; k < count; ++k)
        for (const Arguments& x : PointArguments()) {
            secondD(k, x.data(), r);
            benchmark::DoNotOptimize(r);
        }
}

// Formula k of a set in C++: value, first and second derivative.
__attribute__((noinline)) void HandWrittenSecondD(const FormulaSet& set, int k, const double* x, double r[3]) {
    // Each variable moves along the curve x + t d + t^2/2 e.
    const Jet j = set.reference(k, Jet(x[0], x[3], x[6]), Jet(x[1], x[4], x[7]), Jet(x[2], x[5], x[8]));
    r[0] = j.f;
    r[1] = j.d1;
    r[2] = j.d2;
}

// The evaluators of a set's formulas; empty, with the text, where one fails to build.
struct SetEvaluators {
    explicit SetEvaluators(const FormulaSet& set) {
        try {
            for (const std::string& text : set.texts) {
                TFunctionParser_32 parser;
                parser.ParseNewText(text, "uvw", "", false);
                evaluators.push_back(std::make_unique<TEvaluator_32>());
                evaluators.back()->Build(parser);
            }
        } catch (const Exception& e) {
            evaluators.clear();
            failure = e.what();
        }
    }
    // The calls of a point, single or in one batch.
    void Point(bool inBatch) {
        auto secondD = [this](int k, const double* x, double r[3]) { evaluators[k]->SecondD(x, r); };
        const int count = static_cast<int>(evaluators.size());
        if (inBatch) RunCallBatch([&] { PointCalls(count, secondD); });
        else PointCalls(count, secondD);
    }
    std::vector<std::unique_ptr<TEvaluator_32>> evaluators;
    std::string failure;
};

void HandWrittenPoint(const FormulaSet& set) {
    auto secondD = [&set](int k, const double* x, double r[3]) { HandWrittenSecondD(set, k, x, r); };
    PointCalls(static_cast<int>(set.texts.size()), secondD);
}

void BM_SecondD_Generated(benchmark::State& state) {
    const FormulaSet& set = Sets()[state.range(0)];
    const bool inBatch = state.range(1) != 0;
    SetEvaluators evaluators(set);
    if (evaluators.evaluators.empty()) {
        state.SkipWithError(evaluators.failure.c_str());
        return;
    }
    for (auto _ : state) evaluators.Point(inBatch);
    const double generated = BestSecondsPerRun([&] { evaluators.Point(inBatch); });
    const double handWritten = BestSecondsPerRun([&] { HandWrittenPoint(set); });
    state.counters["ratio"] = generated / handWritten;
    state.SetLabel(std::string(set.name) + (inBatch ? ", batch" : ", single calls"));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(6 * set.texts.size()));
}

void BM_SecondD_HandWritten(benchmark::State& state) {
    const FormulaSet& set = Sets()[state.range(0)];
    for (auto _ : state) HandWrittenPoint(set);
    state.SetLabel(set.name);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(6 * set.texts.size()));
}

// One compile of a coordinate formula as the main window does it. Range 2
// says whether the formula alternates with the next one of its set: the same
// formula again finds its code already installed, a changed one pays for the
// changes of protection of the parser's and the evaluator's code blocks.
void BM_ParseNewTextAndBuild(benchmark::State& state) {
    const FormulaSet& set = Sets()[state.range(0)];
    const std::string& text = set.texts[state.range(1)];
    const std::string& other = set.texts[(state.range(1) + 1) % set.texts.size()];
    const bool alternate = state.range(2) != 0;
    const double lower[3] = {-1.5, -1.5, -2}, upper[3] = {1.5, 1.5, 2};
    TFunctionParser_32 parser;
    TEvaluator_32 evaluator;
    bool second = false;
    try {
        for (auto _ : state) {
            parser.ParseNewText(second ? other : text, "uvw", "", true, lower, upper);
            evaluator.Build(parser);
            second = alternate && !second;
        }
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
    }
    state.SetLabel(alternate ? text + " | " + other : text);
}

}  // namespace

BENCHMARK(BM_SecondD_Generated)->ArgsProduct({{0, 1, 2}, {0, 1}});
BENCHMARK(BM_SecondD_HandWritten)->DenseRange(0, 2);
BENCHMARK(BM_ParseNewTextAndBuild)->Args({0, 3, 0})->Args({1, 3, 0})->Args({0, 3, 1})->Args({1, 3, 1});
