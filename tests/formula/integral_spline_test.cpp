// Tabulated integrals evaluated through their splines, against the exact
// integrals and their derivatives across the box and beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formula/IntegralEvaluation.h"
#include "formula/IntegralTabulation.h"

namespace {

// The tables of one formula in u, v, w over a box, filled the way a compile
// fills them.
struct TabulatedBox {
    std::vector<double> minCorner, maxCorner, jump1, jump2, invJump1, invJump2;
    IntegralDataList1 intList1;
    IntegralDataList2 intList2;

    TabulatedBox(std::vector<double> lower, std::vector<double> upper) : minCorner(lower), maxCorner(upper) {
        for (std::size_t i = 0; i < lower.size(); ++i) {
            jump1.push_back((upper[i] - lower[i]) / 512);
            jump2.push_back((upper[i] - lower[i]) / 128);
            invJump1.push_back(1 / jump1[i]);
            invJump2.push_back(1 / jump2[i]);
        }
    }

    // Returns the integral's code byte.
    int AddLine(const IntegralDefinition& integral, int i) {
        IntegralData1& record = intList1.emplace_back();
        record.var1 = i;
        std::vector<double> samples = SampleIntegralLine(integral, i, minCorner[i], jump1[i]);
        std::vector<double> none;
        ExtendIntegralGrid(samples, none, 1);
        PrefilterIntegralLine(samples, record.data[0]);
        BuildFirstDerivatives(record, invJump1[i]);
        BuildSecondDerivatives(record, invJump1[i]);
        return static_cast<int>(intList1.size());
    }

    int AddSquare(const IntegralDefinition& integral, int i, int j) {
        IntegralData2& record = intList2.emplace_back();
        record.var1 = i;
        record.var2 = j;
        std::vector<double> samples =
            SampleIntegralSquare(integral, i, minCorner[i], jump2[i], j, minCorner[j], jump2[j]);
        std::vector<double> none;
        ExtendIntegralGrid(none, samples, 2);
        PrefilterIntegralSquare(samples, record.data[0]);
        BuildFirstDerivatives(record, invJump2[i], invJump2[j]);
        BuildSecondDerivatives(record, invJump2[i], invJump2[j]);
        return 16 * static_cast<int>(intList2.size());
    }

    IntegralJet At(int code, std::vector<double> x, std::vector<double> v = {0, 0, 0},
                   std::vector<double> w = {0, 0, 0}) const {
        return EvaluateIntegral(IntegralTables::Of(*this), code, x.data(), v.data(), w.data(), IntegralOrder::Second);
    }
};

long double U(const double* a) { return a[0]; }
long double V(const double* a) { return a[1]; }
long double W(const double* a) { return a[2]; }
long double R(const double* a) { return a[3]; }
long double Zero(const double*) { return 0.0L; }
long double One(const double*) { return 1.0L; }

TEST(EvalSpline1D, SingleBSplinesHaveTheirKnownValues) {
    struct Case {
        int degree;
        double offset;  // t minus the start of the B-spline's support
        double value;
    };
    const Case cases[] = {
        {0, 0.5, 1},          {1, 1.0, 1},          {1, 0.5, 0.5},       {2, 1.5, 0.75},
        {2, 0.5, 0.125},      {3, 2.0, 2.0 / 3},    {3, 1.0, 1.0 / 6},   {4, 2.5, 230.0 / 384},
        {4, 1.5, 76.0 / 384}, {4, 3.5, 76.0 / 384}, {4, 0.5, 1.0 / 384}, {4, 4.5, 1.0 / 384},
    };
    for (const Case& c : cases) {
        // One unit coefficient at index 20 among zeros; the piece holding t.
        std::vector<double> coefficients(40, 0.0);
        coefficients[20] = 1.0;
        const long double t = 20 + c.offset;
        const int piece = static_cast<int>(std::floor(t));
        EXPECT_NEAR(EvalSpline1D(c.degree, piece, coefficients.data(), t), c.value, 1e-15)
            << "degree " << c.degree << " at " << c.offset;
    }
    // Unit coefficients sum to one everywhere (partition of unity).
    const std::vector<double> ones(40, 1.0);
    for (int degree = 0; degree <= 4; ++degree)
        for (double t : {20.0, 20.3, 20.999}) EXPECT_NEAR(EvalSpline1D(degree, 20, ones.data(), t), 1.0, 1e-15);
}

struct ExactLine {
    const char* name;
    IntegralDefinition integral;
    int variable;
    double (*value)(double);
    double (*first)(double);
    double (*second)(double);
};

// One-variable integrals over the box [-1, 2] x [0.5, 3] x [-2, -1].
std::vector<ExactLine> LineCases() {
    return {
        {"INT(U*R;0;1)",
         {[](const double* a) { return U(a) * R(a); }, Zero, One, 3},
         0,
         [](double u) { return u / 2; },
         [](double) { return 0.5; },
         [](double) { return 0.0; }},
        {"INT(U^2;0;1)",
         {[](const double* a) { return U(a) * U(a); }, Zero, One, 3},
         0,
         [](double u) { return u * u; },
         [](double u) { return 2 * u; },
         [](double) { return 2.0; }},
        {"INT(COS(R);0;U)",
         {[](const double* a) { return std::cos(R(a)); }, Zero, U, 3},
         0,
         [](double u) { return std::sin(u); },
         [](double u) { return std::cos(u); },
         [](double u) { return -std::sin(u); }},
        {"INT(EXP(-V*R);0;1)",
         {[](const double* a) { return std::exp(-V(a) * R(a)); }, Zero, One, 3},
         1,
         [](double v) { return -std::expm1(-v) / v; },
         [](double v) { return (std::exp(-v) * (v + 1) - 1) / (v * v); },
         [](double v) { return (2 - std::exp(-v) * (v * v + 2 * v + 2)) / (v * v * v); }},
        {"INT(R;W;0)",
         {R, W, Zero, 3},
         2,
         [](double w) { return -w * w / 2; },
         [](double w) { return -w; },
         [](double) { return -1.0; }},
    };
}

TEST(IntegralSpline, OneVariableFollowsTheExactIntegralAcrossTheBox) {
    TabulatedBox box({-1, 0.5, -2}, {2, 3, -1});
    for (const ExactLine& c : LineCases()) {
        const int code = box.AddLine(c.integral, c.variable);
        const double lo = box.minCorner[c.variable];
        const double hi = box.maxCorner[c.variable];
        const double scale = 1 + std::fabs(c.value(lo)) + std::fabs(c.value(hi));
        for (int step = 0; step <= 200; ++step) {
            const double s = lo + (hi - lo) * step / 200;
            std::vector<double> x = {0.3, 1.7, -1.5};
            x[c.variable] = s;
            std::vector<double> e(3, 0.0);
            e[c.variable] = 1;
            const IntegralJet jet = box.At(code, x, e);
            // Within a few samples of the ends the spline follows the
            // reflected margins: the value stays close, the first derivative
            // less so, the second is not compared there.
            const bool interior = s > lo + 8 * box.jump1[c.variable] && s < hi - 8 * box.jump1[c.variable];
            EXPECT_NEAR(jet.value, c.value(s), (interior ? 5e-7 : 1e-5) * scale) << c.name << " at " << s;
            EXPECT_NEAR(jet.first, c.first(s), (interior ? 1e-6 : 5e-3) * scale) << c.name << " at " << s;
            if (interior) {
                EXPECT_NEAR(jet.second, c.second(s), 2e-5 * scale) << c.name << " at " << s;
            }
        }
    }
}

// A two-variable integral with its exact gradient and Hessian in (u, v).
struct ExactSquare {
    const char* name;
    IntegralDefinition integral;
    double (*value)(double, double);
    void (*derivatives)(double, double, double gradient[2], double hessian[3]);  // uu, uv, vv
};

std::vector<ExactSquare> SquareCases() {
    return {
        {"INT(U*V*R;0;1)",
         {[](const double* a) { return U(a) * V(a) * R(a); }, Zero, One, 3},
         [](double u, double v) { return u * v / 2; },
         [](double u, double v, double g[2], double h[3]) {
             g[0] = v / 2, g[1] = u / 2, h[0] = 0, h[1] = 0.5, h[2] = 0;
         }},
        {"INT(EXP(U*R);0;V)",
         {[](const double* a) { return std::exp(U(a) * R(a)); }, Zero, V, 3},
         [](double u, double v) { return std::expm1(u * v) / u; },
         [](double u, double v, double g[2], double h[3]) {
             const double e = std::exp(u * v);
             g[0] = (v * u * e - (e - 1)) / (u * u);
             g[1] = e;
             h[0] = v * v * e / u - 2 * v * e / (u * u) + 2 * (e - 1) / (u * u * u);
             h[1] = v * e;
             h[2] = u * e;
         }},
    };
}

// Directional derivatives along v and w of the tabulated integral against
// the exact ones: first = grad . v, second = v H v + grad . w.
TEST(IntegralSpline, TwoVariablesGiveValueGradientAndHessianAlongDirections) {
    TabulatedBox box({0.5, 0, -1}, {1.5, 1, 1});
    const std::vector<std::vector<double>> directions = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, -2, 7}};
    for (const ExactSquare& c : SquareCases()) {
        const int code = box.AddSquare(c.integral, 0, 1);
        for (double u : {0.5, 0.52, 0.77, 1.0, 1.31, 1.48, 1.5}) {
            for (double v : {0.0, 0.015, 0.25, 0.6, 0.99, 1.0}) {
                const bool interior = u > 0.6 && u < 1.4 && v > 0.1 && v < 0.9;
                double g[2];
                double h[3];
                c.derivatives(u, v, g, h);
                for (const auto& d : directions) {
                    const std::vector<double> w = {0.25, -0.5, 3};
                    const IntegralJet jet = box.At(code, {u, v, 0.9}, d, w);
                    const double first = g[0] * d[0] + g[1] * d[1];
                    const double second =
                        h[0] * d[0] * d[0] + 2 * h[1] * d[0] * d[1] + h[2] * d[1] * d[1] + g[0] * w[0] + g[1] * w[1];
                    const double scale = 1 + std::fabs(c.value(u, v));
                    EXPECT_NEAR(jet.value, c.value(u, v), (interior ? 1e-6 : 1e-4) * scale)
                        << c.name << " " << u << "," << v;
                    EXPECT_NEAR(jet.first, first, (interior ? 2e-6 : 2e-2) * (1 + std::fabs(first)))
                        << c.name << " " << u << "," << v;
                    if (interior) {
                        EXPECT_NEAR(jet.second, second, 1e-4 * (1 + std::fabs(second)))
                            << c.name << " " << u << "," << v;
                    }
                }
            }
        }
    }
}

// The first-derivative evaluation skips the derivative block of a direction
// component that is zero, and reads the one that is not.
TEST(IntegralSpline, ZeroDirectionComponentsSkipTheirBlocks) {
    TabulatedBox box({0, 0, 0}, {1, 1, 1});
    const int code = box.AddSquare({[](const double* a) { return U(a) * W(a) * R(a); }, Zero, One, 3}, 0, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto& row : box.intList2[0].data[3]) row.fill(nan);  // d/du
    const std::vector<double> x = {0.5, 0.5, 0.5};
    const std::vector<double> v = {0, 1, 1};  // no u component; v is not a variable of the integral
    const IntegralTables tables = IntegralTables::Of(box);
    const IntegralJet jet = EvaluateIntegral(tables, code, x.data(), v.data(), nullptr, IntegralOrder::First);
    EXPECT_NEAR(jet.value, 0.125, 1e-7);
    EXPECT_NEAR(jet.first, 0.25, 1e-6);
    const std::vector<double> alongU = {1, 0, 0};
    EXPECT_TRUE(
        std::isnan(EvaluateIntegral(tables, code, x.data(), alongU.data(), nullptr, IntegralOrder::First).first));
}

// Outside the box the edge pieces continue; positions that are not finite or
// lie far away select an edge piece instead of converting out of range.
TEST(IntegralSpline, PointsOutsideTheBoxContinueTheEdgePieces) {
    TabulatedBox box({-1, 0, 0}, {1, 1, 1});
    const int line = box.AddLine({[](const double* a) { return U(a) * R(a); }, Zero, One, 3}, 0);
    for (double u : {-1.2, -1.0001, 1.0001, 1.3}) {
        const IntegralJet jet = box.At(line, {u, 0, 0}, {1, 0, 0});
        EXPECT_NEAR(jet.value, u / 2, 1e-6) << u;
        EXPECT_NEAR(jet.first, 0.5, 1e-6) << u;
    }
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(std::isnan(box.At(line, {nan, 0, 0}).value));
    EXPECT_FALSE(std::isfinite(box.At(line, {inf, 0, 0}).value));
    EXPECT_FALSE(std::isfinite(box.At(line, {-inf, 0, 0}).value));
    // Far away the quartic terms of the edge piece, rounding noise inside the
    // box, dominate; the value stays a number.
    EXPECT_TRUE(std::isfinite(box.At(line, {1e6, 0, 0}).value));
    EXPECT_FALSE(std::isnan(box.At(line, {-1e300, 0, 0}).value));
}

}  // namespace
