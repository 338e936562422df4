// The root solver of the focal ray caster: the smallest real root of a
// polynomial of degree at most three in an interval.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "render/CubicRoots.h"
#include "tests/support/Bisection.h"

namespace {

TEST(CubeRoot, RealCubeRootsAndTheTinyCutOff) {
    struct Case {
        double x, root;
    };
    const Case cases[] = {{-8, -2}, {27, 3}, {0, 0}, {1e-61, 0}, {-1e-61, 0}, {1e-30, 1e-10}, {2, std::cbrt(2.0)}};
    for (const Case& c : cases) EXPECT_NEAR(CubeRoot(c.x), c.root, 1e-15 * (1 + std::fabs(c.root))) << c.x;
}

struct RootCase {
    const char* what;
    double c0, c1, c2, c3, lo, hi;
    bool found;
    double t;
};

// Expanded coefficients of c3 (t - r1)(t - r2)(t - r3).
RootCase Product(const char* what, double r1, double r2, double r3, double lo, double hi, bool found, double t) {
    return {what, -r1 * r2 * r3, r1 * r2 + r1 * r3 + r2 * r3, -(r1 + r2 + r3), 1, lo, hi, found, t};
}

TEST(SmallestCubicRoot, TableOfPolynomialsAndIntervals) {
    const RootCase cases[] = {
        Product("three roots, the middle one first in the interval", 1, 2, 3, 1.5, 4, true, 2),
        Product("three roots, all inside", 1, 2, 3, -10, 10, true, 1),
        Product("none of three roots inside", 1, 2, 3, 3.5, 9, false, 0),
        Product("three roots beyond the upper end", 5, 6, 7, -4, 4.5, false, 0),
        Product("a root within rounding past the upper end", 1, 2, 3, 2.5, 3 - 1e-9, true, 3 - 1e-9),
        Product("a root within rounding before the lower end", 1, 2, 3, 1 + 1e-9, 1.5, true, 1 + 1e-9),
        Product("a root at the lower end", 1, 2, 3, 2, 2.5, true, 2),
        Product("a root at the upper end", 1, 2, 3, 1.2, 2, true, 2),
        Product("an interval of one point on a root", 1, 2, 3, 3, 3, true, 3),
        Product("a double root before a simple one", 1, 1, 3, 0, 10, true, 1),
        Product("a double root after a simple one", -2, 4, 4, 0, 10, true, 4),
        Product("a double root at the lower end", 1, 1, 3, 1, 5, true, 1),
        Product("a triple root", 2.5, 2.5, 2.5, 0, 10, true, 2.5),
        Product("a triple root at the upper end", 2.5, 2.5, 2.5, 0, 2.5, true, 2.5),
        Product("a triple root at zero", 0, 0, 0, -1, 1, true, 0),
        {"one real root (complex pair)", -2, 1, 0, 1, -5, 5, true, 1},  // t^3 + t - 2 = (t - 1)(t^2 + t + 2)
        {"the reversed interval", -6, 11, -6, 1, 4, 1.5, false, 0},
        {"a nonzero constant", -1, 0, 0, 0, -5, 5, false, 0},
        {"the zero polynomial", 0, 0, 0, 0, -5, 5, false, 0},
        {"a linear root", -3, 2, 0, 0, 0, 5, true, 1.5},
        {"a linear root outside", -3, 2, 0, 0, 2, 5, false, 0},
        {"a quadratic without real roots", 1, 0, 1, 0, -5, 5, false, 0},
        {"a quadratic double root", 4, -4, 1, 0, -5, 5, true, 2},
        {"t^2 - 3t + 2", 2, -3, 1, 0, 0, 10, true, 1},
        {"t^2 - 3t + 2 + 1e-19 t^3", 2, -3, 1, 1e-19, 0, 10, true, 1},
        {"t^2 - 3t + 2 + 1e-17 t^3", 2, -3, 1, 1e-17, 0, 10, true, 1},
        {"t^2 - 3t + 2 + 1e-13 t^3", 2, -3, 1, 1e-13, 0, 10, true, 1},
        {"t^2 - 3t + 2 - 1e-13 t^3", 2, -3, 1, -1e-13, 0, 10, true, 1},
        {"t^2 - 3t + 2 + 1e-13 t^3, second root", 2, -3, 1, 1e-13, 1.5, 10, true, 2},
        {"a far third root that matters", 2, -3, 1, 1e-13, -2e13, 10, true, -1.0000000000003e13},
        {"a ray's cubic at depth", -6000, 1100, -60, 1, 8, 25, true, 10},
    };
    for (const RootCase& c : cases) {
        double t = -12345;
        const bool found = SmallestCubicRootInInterval(t, c.c0, c.c1, c.c2, c.c3, c.lo, c.hi);
        EXPECT_EQ(found, c.found) << c.what;
        if (found && c.found) {
            EXPECT_NEAR(t, c.t, 1e-9 * (1 + std::fabs(c.t))) << c.what;
            EXPECT_GE(t, c.lo) << c.what;
            EXPECT_LE(t, c.hi) << c.what;
        }
    }
}

TEST(SmallestCubicRoot, ScaledCoefficientsGiveTheSameRoot) {
    // The degree test is relative: the same polynomial at any scale.
    for (double scale : {1e-200, 1e-20, 1.0, 1e20, 1e200}) {
        double t = 0;
        ASSERT_TRUE(SmallestCubicRootInInterval(t, -6 * scale, 11 * scale, -6 * scale, scale, 1.5, 4)) << scale;
        EXPECT_NEAR(t, 2, 1e-12) << scale;
    }
}

TEST(SmallestCubicRoot, NearlyQuadraticAndNearlyLinearCubicsKeepTheirModerateRoots) {
    // A ray seen where one principal curvature is tiny against the others
    // has a cubic whose leading coefficient (and, for two tiny curvatures,
    // the next one) is tiny against the rest; its moderate roots must agree
    // to rounding with those of the exact cubic, found here by bisection in
    // long double.
    struct Base {
        const char* what;
        double c0, c1, c2;
        bool nearlyLinear;  // c2 shrinks with c3
        double lo, hi;
    };
    const Base bases[] = {
        {"t^2 - 3t + 2, first root", 2, -3, 1, false, 0, 10},
        {"t^2 - 3t + 2, second root", 2, -3, 1, false, 1.5, 10},
        {"t^2 - 3t + 2, beyond both roots", 2, -3, 1, false, 2.5, 10},
        {"a ray's quadratic at depth", 29, 28.52631579181239, -2.1052631555942281, false, 10, 20},
        {"a ray's quadratic, both roots inside", -7.25, 0.3, 0.02, false, -40, 40},
        {"2t - 3", -3, 2, 0, true, 0, 5},
        {"a steep line at depth", 120.5, -8.25, 0, true, 10, 20},
    };
    int found = 0;
    for (const Base& b : bases) {
        const double scale = std::fabs(b.c0) + std::fabs(b.c1) + std::fabs(b.c2);
        for (double ratio = 1e-4; ratio >= 1e-16; ratio /= 10) {
            for (double sign : {1.0, -1.0}) {
                const double c3 = sign * ratio * scale;
                const double c2 = b.nearlyLinear ? -sign * 0.7 * ratio * scale : b.c2;
                const auto p = [&](long double t) { return ((c3 * t + c2) * t + b.c1) * t + b.c0; };
                const std::optional<long double> root = testmaps::FirstSignChange(p, b.lo, b.hi);
                double t = -12345;
                const bool hit = SmallestCubicRootInInterval(t, b.c0, b.c1, c2, c3, b.lo, b.hi);
                ASSERT_EQ(hit, root.has_value()) << b.what << ", c3 = " << c3;
                if (!hit) continue;
                ++found;
                const double exact = static_cast<double>(*root);
                EXPECT_NEAR(t, exact, 1e-14 * (1 + std::fabs(exact))) << b.what << ", c3 = " << c3;
            }
        }
    }
    EXPECT_GT(found, 100);
}

TEST(SmallestCubicRoot, NotANumberFindsNothing) {
    double t = 0;
    EXPECT_FALSE(SmallestCubicRootInInterval(t, NAN, 1, 0, 0, 0, 1));
    EXPECT_FALSE(SmallestCubicRootInInterval(t, -1, 1, 0, 0, NAN, 1));
    EXPECT_FALSE(SmallestCubicRootInInterval(t, -1, 1, 0, INFINITY, 0, 1));
}

}  // namespace
