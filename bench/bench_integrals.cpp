// Cost of tabulating an integral: the quadratures on the sample grid (512 for
// one variable, 128 x 128 for two), the prefilter and the derivative
// coefficients. The integrand here is ordinary C++; the compile runs the
// generated code of the integrand instead.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "formula/IntegralTabulation.h"

namespace {

const IntegralDefinition kExpIntegral{
    [](const double* a) { return std::exp(static_cast<long double>(a[0]) * a[3]); },
    [](const double*) { return 0.0L; }, [](const double* a) { return static_cast<long double>(a[1]); }, 3};

void BM_TabulateOneVariableIntegral(benchmark::State& state)
{
    IntegralData1 record;
    const double step = 1.0 / 512;
    for (auto _ : state) {
        std::vector<double> samples = SampleIntegralLine(kExpIntegral, 0, 0.5, step);
        std::vector<double> none;
        ExtendIntegralGrid(samples, none, 1);
        PrefilterIntegralLine(samples, record.data[0]);
        BuildFirstDerivatives(record, 1 / step);
        BuildSecondDerivatives(record, 1 / step);
        benchmark::DoNotOptimize(record.data[2][300]);
    }
}
BENCHMARK(BM_TabulateOneVariableIntegral)->Unit(benchmark::kMillisecond);

void BM_TabulateTwoVariableIntegral(benchmark::State& state)
{
    std::vector<IntegralData2> records(1);
    IntegralData2& record = records[0];
    const double step = 1.0 / 128;
    for (auto _ : state) {
        std::vector<double> samples = SampleIntegralSquare(kExpIntegral, 0, 0.5, step, 1, 0.0, step);
        std::vector<double> none;
        ExtendIntegralGrid(none, samples, 2);
        PrefilterIntegralSquare(samples, record.data[0]);
        BuildFirstDerivatives(record, 1 / step, 1 / step);
        BuildSecondDerivatives(record, 1 / step, 1 / step);
        benchmark::DoNotOptimize(record.data[4][80][80]);
    }
}
BENCHMARK(BM_TabulateTwoVariableIntegral)->Unit(benchmark::kMillisecond);

} // namespace
