// The evaluator's generated code against the same values and derivatives
// written in C++ (built here at -O2), in one run: SecondD per call for the
// default coordinate formulas and for a heavier set, and one ParseNewText
// plus Build. The ratio of interest is Generated / HandWritten per set.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"
#include "tests/support/SecondOrderJet.h"

namespace {

// The C++ reference computes with second-order jets in double.
using Jet = BasicJet<double>;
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

// The point and the two directions, as SecondD takes them.
constexpr double arguments[9] = {0.3, -0.7, 1.1, 0.6, 0.8, -0.2, 0.1, 0.05, -0.3};

// Formula k of a set in C++: value, first and second derivative.
__attribute__((noinline)) void HandWrittenSecondD(const FormulaSet& set, int k, const double* x, double r[3]) {
    const Jet j = set.reference(k, Jet{x[0], x[3], x[6]}, Jet{x[1], x[4], x[7]}, Jet{x[2], x[5], x[8]});
    r[0] = j.f;
    r[1] = j.d1;
    r[2] = j.d2;
}

void BM_SecondD_Generated(benchmark::State& state) {
    const FormulaSet& set = Sets()[state.range(0)];
    std::vector<std::unique_ptr<TEvaluator_32>> evaluators;
    try {
        for (const std::string& text : set.texts) {
            TFunctionParser_32 parser;
            parser.ParseNewText(text, "uvw", "", false);
            evaluators.push_back(std::make_unique<TEvaluator_32>());
            evaluators.back()->Build(parser);
        }
    } catch (const Exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    double r[3];
    for (auto _ : state) {
        for (auto& evaluator : evaluators) {
            evaluator->SecondD(arguments, r);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetLabel(set.name);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(evaluators.size()));
}

void BM_SecondD_HandWritten(benchmark::State& state) {
    const FormulaSet& set = Sets()[state.range(0)];
    const int count = static_cast<int>(set.texts.size());
    double r[3];
    for (auto _ : state) {
        for (int k = 0; k < count; ++k) {
            HandWrittenSecondD(set, k, arguments, r);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetLabel(set.name);
    state.SetItemsProcessed(state.iterations() * count);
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

BENCHMARK(BM_SecondD_Generated)->DenseRange(0, 2);
BENCHMARK(BM_SecondD_HandWritten)->DenseRange(0, 2);
BENCHMARK(BM_ParseNewTextAndBuild)->Args({0, 3, 0})->Args({1, 3, 0})->Args({0, 3, 1})->Args({1, 3, 1});
