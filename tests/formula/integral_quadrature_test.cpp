// The quadrature, the prefilter and the margins of the integral tables,
// checked against exact values.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "formula/IntegralTabulation.h"

namespace {

// One integrand with its interval and exact integral. The parameter is placed in args[0], and the
// integrated variable R is read from args[1], the slot index passed as the last argument of
// IntegrateOnInterval.
struct QuadratureCase {
    const char* name;
    IntegrandFunction integrand;  // of args[0] (a fixed parameter) and args[1] (R)
    double parameter;
    double lower;
    double upper;
    double exact;
};

// Worked exact values: the quartic gives (1 - (-32)) / 5 = 33/5. With reversed bounds, r^2 from 2
// to -1 gives (-1 - 8) / 3 = -3, so the sign follows the bound order. The empty interval [0.5,
// 0.5] gives 0.
TEST(IntegrateOnInterval, MatchesExactIntegrals) {
    const double pi = std::acos(-1.0);
    const std::vector<QuadratureCase> cases = {
        {"constant", [](const double*) { return 2.5L; }, 0, -1, 3, 10},
        {"parameter times r", [](const double* a) { return (long double)a[0] * a[1]; }, 0.7, 0, 1, 0.35},
        {"quartic", [](const double* a) { return std::pow((long double)a[1], 4); }, 0, -2, 1, 33.0 / 5},
        {"exp(-u r)", [](const double* a) { return std::exp(-(long double)a[0] * a[1]); }, 3, 0, 1,
         (1 - std::exp(-3.0)) / 3},
        {"cos over a period", [](const double* a) { return std::cos((long double)a[1]); }, 0, 0, 2 * pi, 0},
        {"runge", [](const double* a) { return 1 / (1 + 25 * (long double)a[1] * a[1]); }, 0, -1, 1,
         2 * std::atan(5.0) / 5},
        {"reversed bounds", [](const double* a) { return (long double)a[1] * a[1]; }, 0, 2, -1, -3},
        {"empty interval", [](const double* a) { return std::exp((long double)a[1]); }, 0, 0.5, 0.5, 0},
        {"sqrt", [](const double* a) { return std::sqrt((long double)a[1]); }, 0, 0, 4, 16.0 / 3},
    };
    for (const auto& c : cases) {
        double args[2] = {c.parameter, 0};
        const double value = IntegrateOnInterval(c.integrand, args, c.lower, c.upper, 1);
        // The tolerance is relative for integrals larger than 1 and absolute otherwise. For sqrt,
        // 16/3 gives about 5.3e-7; for cos over a period, the exact 0 gives 1e-7.
        const double tolerance = 1e-7 * std::max(1.0, std::fabs(c.exact));
        EXPECT_NEAR(value, c.exact, tolerance) << c.name;
        // The integrator writes the sample points only into args[1], so the parameter slot must
        // come back holding its value.
        EXPECT_EQ(args[0], c.parameter) << c.name << ": the other arguments stay";
    }
}

// A subinterval on which the integrand vanishes converges in the first
// column of row 3: 2 + 1 + 2 + 2 evaluations. Over [-10, 10] the ramp
// max(r, 0) vanishes on the first five of the ten subintervals; the sixth
// starts at 0 too.
TEST(IntegrateOnInterval, VanishingSubintervalsStopAfterSevenEvaluations) {
    // Only evaluations at r <= 0 are counted, and the ramp reads R from args[0] because the slot
    // index 0 is passed below.
    int callsAtOrBelowZero = 0;
    const IntegrandFunction ramp = [&](const double* a) -> long double {
        if (a[0] <= 0) ++callsAtOrBelowZero;
        return a[0] > 0 ? a[0] : 0.0;
    };
    double args[1] = {0};
    EXPECT_NEAR(IntegrateOnInterval(ramp, args, -10, 10, 0), 50.0, 1e-9);
    // Five vanishing subintervals at seven evaluations each, plus one evaluation at r = 0, the
    // left end of the sixth. The value is the integral of r over [0, 10], 100 / 2 = 50.
    EXPECT_EQ(callsAtOrBelowZero, 5 * 7 + 1);

    int calls = 0;
    const IntegrandFunction zero = [&](const double*) -> long double {
        ++calls;
        return 0.0L;
    };
    EXPECT_EQ(IntegrateOnInterval(zero, args, 0, 1, 0), 0.0);
    // Every one of the ten subintervals vanishes, so the count is 10 * 7 = 70, whatever the
    // interval's length.
    EXPECT_EQ(calls, 10 * 7);
}

TEST(PrefilterTaps, InvertTheQuarticSamplingFilter) {
    // The tap table is centred at index prefilterReach: the centre tap, its right neighbour, and
    // the tap two places left.
    EXPECT_NEAR(prefilterTaps[prefilterReach], 2.21273, 1e-5);
    EXPECT_NEAR(prefilterTaps[prefilterReach + 1], -0.825826, 1e-6);
    EXPECT_NEAR(prefilterTaps[prefilterReach - 2], 0.298765, 1e-6);
    for (int k = 1; k <= prefilterReach; ++k)
        EXPECT_EQ(prefilterTaps[prefilterReach + k], prefilterTaps[prefilterReach - k]);
    // The sampling filter sums to 1, so its exact inverse does too; truncating the taps at
    // prefilterReach leaves the sum just below 1.
    EXPECT_NEAR(std::accumulate(prefilterTaps.begin(), prefilterTaps.end(), 0.0), 0.9999997, 1e-7);

    // taps convolved with (1, 76, 230, 76, 1) / 384 is the unit impulse, up
    // to the truncation of the taps (largest at the ends).
    const double filter[5] = {1 / 384.0, 76 / 384.0, 230 / 384.0, 76 / 384.0, 1 / 384.0};
    // Offsets up to 10 check the convolution away from the centre as well, where only the
    // truncated taps contribute.
    for (int m = -10; m <= 10; ++m) {
        double sum = 0;
        for (int f = -2; f <= 2; ++f) {
            const int k = m - f;
            // Taps beyond prefilterReach count as zero, so k outside the table is skipped.
            if (k >= -prefilterReach && k <= prefilterReach) sum += filter[f + 2] * prefilterTaps[prefilterReach + k];
        }
        EXPECT_NEAR(sum, m == 0 ? 1.0 : 0.0, 1e-9) << "offset " << m;
    }
}

// Point reflection about the end samples keeps linear trends exactly, in a
// line and along both variables of a square (a bilinear term included).
TEST(ExtendIntegralGrid, KeepsLinearTrendsInTheMargins) {
    const auto linear = [](int k) { return 0.25 + 1.5 * k; };
    // The value -99 fills the margins, so any margin sample the extension fails to write breaks
    // the comparison below.
    std::vector<double> line(integralLine.length, -99.0);
    for (int k = integralLine.firstSample; k <= integralLine.lastSample; ++k) line[k] = linear(k);
    std::vector<double> unused;
    // Mode 1 extends only the line; the square argument is left empty.
    ExtendIntegralGrid(line, unused, 1);
    // Every index is checked, the margins as well as the samples.
    for (int k = 0; k < integralLine.length; ++k) EXPECT_DOUBLE_EQ(line[k], linear(k)) << k;

    const int side = integralSquare.length;
    const auto bilinear = [](int r, int c) { return 2.0 - 0.5 * r + 0.75 * c + 0.125 * r * c; };
    std::vector<double> square(side * side, -99.0);
    for (int r = integralSquare.firstSample; r <= integralSquare.lastSample; ++r)
        for (int c = integralSquare.firstSample; c <= integralSquare.lastSample; ++c)
            square[r * side + c] = bilinear(r, c);
    ExtendIntegralGrid(unused, square, 2);
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) ASSERT_DOUBLE_EQ(square[r * side + c], bilinear(r, c)) << r << "," << c;
}

// Only U, V and W count; R is the integration variable. For "VR", "W", "W", W appears twice but
// counts once, giving 2, then 1 and 2. For "RUVW", only the first two indices are reported.
TEST(CountIntegralVariables, CountsTheFormulaVariablesOfIntegrandAndLimits) {
    struct Case {
        const char* integrand;
        const char* lower;
        const char* upper;
        int count;
        int first;
        int second;
    };
    const Case cases[] = {
        {"R", "", "", 0, -1, -1}, {"UR", "", "", 1, 0, -1}, {"RUVW", "", "", 3, 0, 1}, {"U", "", "V", 2, 0, 1},
        {"W", "U", "", 2, 0, 2},  {"RW", "", "", 1, 2, -1}, {"VR", "W", "W", 2, 1, 2},
    };
    for (const Case& c : cases) {
        // The value 7 is a sentinel: a slot the function leaves unset fails the comparison with
        // -1.
        int first = 7;
        int second = 7;
        EXPECT_EQ(CountIntegralVariables("UVWR", c.integrand, c.lower, c.upper, first, second), c.count)
            << c.integrand << ";" << c.lower << ";" << c.upper;
        EXPECT_EQ(first, c.first) << c.integrand;
        EXPECT_EQ(second, c.second) << c.integrand;
    }
}

}  // namespace
