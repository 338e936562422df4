// Cost of tabulating an integral: the quadratures on the sample grid (512 for
// one variable, 128 x 128 for two), the prefilter and the derivative
// coefficients. The integrand here is ordinary C++; the compile runs the
// generated code of the integrand instead.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "formula/IntegralTabulation.h"

namespace {

const IntegralDefinition expIntegral{[](const double* a) { return std::exp(static_cast<long double>(a[0]) * a[3]); },
                                     [](const double*) { return 0.0L; },
                                     [](const double* a) { return static_cast<long double>(a[1]); }, 3};

void BM_TabulateOneVariableIntegral(benchmark::State& state) {
    IntegralData1 record;
    const double step = 1.0 / 512;
    for (auto _ : state) {
        std::vector<double> samples = SampleIntegralLine(expIntegral, 0, 0.5, step);
        std::vector<double> none;
        ExtendIntegralGrid(samples, none, 1);
        PrefilterIntegralLine(samples, record.data[0]);
        BuildFirstDerivatives(record, 1 / step);
        BuildSecondDerivatives(record, 1 / step);
        benchmark::DoNotOptimize(record.data[2][300]);
    }
}
BENCHMARK(BM_TabulateOneVariableIntegral)->Unit(benchmark::kMillisecond);

void BM_TabulateTwoVariableIntegral(benchmark::State& state) {
    std::vector<IntegralData2> records(1);
    IntegralData2& record = records[0];
    const double step = 1.0 / 128;
    for (auto _ : state) {
        std::vector<double> samples = SampleIntegralSquare(expIntegral, 0, 0.5, step, 1, 0.0, step);
        std::vector<double> none;
        ExtendIntegralGrid(none, samples, 2);
        PrefilterIntegralSquare(samples, record.data[0]);
        BuildFirstDerivatives(record, 1 / step, 1 / step);
        BuildSecondDerivatives(record, 1 / step, 1 / step);
        benchmark::DoNotOptimize(record.data[4][80][80]);
    }
}
BENCHMARK(BM_TabulateTwoVariableIntegral)->Unit(benchmark::kMillisecond);

// Whole compiles of a formula with one integral, the integrand running as
// generated code; the second is the two-variable case (16384 quadratures).
void BM_CompileWithIntegral(benchmark::State& state, const char* formula) {
    const double lower[] = {0.5, 0, -1};
    const double upper[] = {1.5, 1, 1};
    TFunctionParser_32 parser;
    for (auto _ : state) {
        parser.ParseNewText(formula, "uvw", "", true, lower, upper);
        benchmark::DoNotOptimize(parser.intList1.data());
    }
}
BENCHMARK_CAPTURE(BM_CompileWithIntegral, one_variable_exp, "INT(EXP(U*R);0;1)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileWithIntegral, two_variables_exp, "INT(EXP(U*R);0;V)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileWithIntegral, two_variables_polynomial, "INT(U*V*R^2;0;1)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CompileWithIntegral, two_variables_sin_cos, "INT(SIN(U*R)*COS(V*R);0;1)")
    ->Unit(benchmark::kMillisecond);

// One run of aa (value, first and second derivative) of a formula holding a
// two-variable integral, against the same formula in closed form.
void BM_SecondDerivativeThroughIntegral(benchmark::State& state, const char* formula, bool withIntegrals) {
    const double lower[] = {0.5, 0, -1};
    const double upper[] = {1.5, 1, 1};
    TFunctionParser_32 parser;
    parser.ParseNewText(formula, "uvw", "", withIntegrals, lower, upper);
    TEvaluator_32 evaluator;
    evaluator.Build(parser);
    double x[9] = {0.9, 0.4, 0.1, 1, 0.5, 0.25, 0, 0, 0};
    double r[3];
    for (auto _ : state) {
        evaluator.SecondD(x, r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK_CAPTURE(BM_SecondDerivativeThroughIntegral, integral, "w*INT(U*V*R;0;1)", true);
BENCHMARK_CAPTURE(BM_SecondDerivativeThroughIntegral, closed_form, "w*(u*v/2)", false);

}  // namespace
