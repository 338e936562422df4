// The root solver of the focal ray caster: the smallest real root of a
// polynomial of degree at most three in an interval.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "render/CubicRoots.h"
#include "tests/render/focal_scene.h"
#include "tests/support/Bisection.h"
#include "tests/support/CubicFamilies.h"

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
        {"an interval over all the doubles", -1, 0, 0, 1, -DBL_MAX, DBL_MAX, true, 1},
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

// An independent reference: the roots of the exact cubic of the given
// double coefficients, found by bisection over the doubles themselves (64
// halvings of their ordering reach two neighbours from any bracket) with
// every sign decided in quad precision, whose rounding near a root is a
// trillionth of the solver's.
using Quad = __float128;

constexpr double unitRoundoff = 0x1p-53;

Quad QuadValue(const std::array<double, 4>& c, double t, int derivative = 0) {
    Quad y = 0;
    const Quad factors[4][4] = {{1, 1, 1, 1}, {0, 1, 2, 3}, {0, 0, 2, 6}, {0, 0, 0, 6}};
    for (int k = 3; k >= derivative; --k) y = y * t + factors[derivative][k] * static_cast<Quad>(c[k]);
    return y;
}

int Sign(Quad x) { return (x > 0) - (x < 0); }

// The doubles in increasing order as integers, and back.
int64_t Order(double x) {
    const auto bits = std::bit_cast<int64_t>(x);
    return bits >= 0 ? bits : -(bits & INT64_MAX);
}
double FromOrder(int64_t k) { return k >= 0 ? std::bit_cast<double>(k) : -std::bit_cast<double>(-k); }

// A zero of f in [a, b], where f(a) and f(b) have opposite signs: a point
// where it vanishes, or the lower of two neighbouring doubles it changes
// sign between.
template <class F>
double BisectDoubles(const F& f, double a, double b) {
    const int sa = Sign(f(a));
    for (;;) {
        const int64_t ka = Order(a), kb = Order(b);
        const double m = FromOrder(static_cast<int64_t>((static_cast<__int128>(ka) + kb) / 2));
        if (m == a || m == b) return a;
        const int sm = Sign(f(m));
        if (sm == 0) return m;
        (sm == sa ? a : b) = m;
    }
}

// The real roots of the exact cubic in [a, b], in increasing order: the
// points where the derivative's sign changes (split at the zero of the
// second derivative, between which it is monotone) cut [a, b] into pieces
// on which the cubic is monotone.
std::vector<double> ExactRoots(const std::array<double, 4>& c, double a, double b) {
    std::vector<double> cuts{a};
    const auto zeroOf = [&](int derivative, double l, double r, std::vector<double>& out) {
        const auto f = [&](double t) { return QuadValue(c, t, derivative); };
        if (Sign(f(l)) * Sign(f(r)) < 0) out.push_back(BisectDoubles(f, l, r));
    };
    std::vector<double> inflection;
    zeroOf(2, a, b, inflection);
    std::vector<double> monotoneSlope{a};
    monotoneSlope.insert(monotoneSlope.end(), inflection.begin(), inflection.end());
    monotoneSlope.push_back(b);
    for (size_t k = 1; k < monotoneSlope.size(); ++k) zeroOf(1, monotoneSlope[k - 1], monotoneSlope[k], cuts);
    cuts.push_back(b);
    std::vector<double> roots;
    const auto p = [&](double t) { return QuadValue(c, t); };
    if (p(a) == 0) roots.push_back(a);
    for (size_t k = 1; k < cuts.size(); ++k) {
        if (p(cuts[k]) == 0) roots.push_back(cuts[k]);
        else if (Sign(p(cuts[k - 1])) * Sign(p(cuts[k])) < 0) roots.push_back(BisectDoubles(p, cuts[k - 1], cuts[k]));
    }
    return roots;
}

// How far a root r moves when the cubic's value is perturbed by its
// rounding, eight units of the sizes of its terms at r: through the first
// derivative that does not vanish there.
double ConditionRadius(const std::array<double, 4>& c, double r) {
    const Quad s = r < 0 ? -r : r;
    // In long double, whose range holds the powers of tiny noises.
    const auto noise = static_cast<long double>(
        8 * unitRoundoff * (((std::fabs(c[3]) * s + std::fabs(c[2])) * s + std::fabs(c[1])) * s + std::fabs(c[0])));
    const auto over = [&](int derivative) {
        const auto d = std::fabs(static_cast<long double>(QuadValue(c, r, derivative)));
        return d == 0 ? INFINITY : noise / d;
    };
    return static_cast<double>(std::min({over(1), std::sqrt(2 * over(2)), std::cbrt(6 * over(3))}));
}

// The allowed error of a root: a few ulps of itself, or its condition
// radius where that is larger.
double RootTolerance(const std::array<double, 4>& c, double r) {
    return std::max(4 * (std::nextafter(std::fabs(r), INFINITY) - std::fabs(r)), ConditionRadius(c, r));
}

// The smallest root the solver must find in [lo, hi]: a root within the
// interval's magnitude times 1e-7 beyond an end is taken as that end.
std::optional<double> ExactFirstRoot(const testmaps::CubicCase& k) {
    const double tolerance = 1e-7 * std::max(std::fabs(k.lo), std::fabs(k.hi));
    const std::vector<double> roots = ExactRoots(k.c, k.lo - tolerance, k.hi + tolerance);
    if (roots.empty()) return std::nullopt;
    return std::clamp(roots.front(), k.lo, k.hi);
}

TEST(SmallestCubicRoot, ReportedExamplesGiveTheirFirstRoot) {
    struct Example {
        const char* what;
        std::array<double, 4> c;
        double lo, hi;
        double root;
    };
    const Example examples[] = {
        {"a false fixed point of the bent step", {7, -6, -3, -1}, -1, 3.5, 0.78161804810945094},
        {"an inflection where the step's error ignored the cubic term", {7, 0, -12, 4}, 0.5, 2, 0.91647241330343556},
        {"bisection between turning points lands on the inflection",
         {-0x1.a72259970fd59p+0, 0x1.c14576fe90878p+1, 0x1.41f6168a3ebfap-1, 0x1.48206bd22a902p-40},
         -0x1.d76718aca58e4p+38,
         0x1.139c4b4a940cfp+4,
         -6.0184206281735753},
        {"a root of order one in [0, 1e60]", {-1, 0, 0, 1}, 0, 1e60, 1},
        {"a root of order one in [-1e100, 1e100]", {-1, 0, 0, 1}, -1e100, 1e100, 1},
        {"a root of 1e-60 in a tiny interval",
         {-0x1.9b604aaaca626p-200, 1, 1000, 1},
         0x1.9b604aaaca626p-201,
         0x1.9b604aaaca626p-199,
         1e-60},
        {"an exact zero root", {0, 9, 3, 2}, -3, 7.5, 0},
        {"a ray's cubic near a tangency",
         {0x1.51c256e276a43p+7, -0x1.a15b86f231adap+3, 0x1.57cf4901edcaap-2, -0x1.79a156e22ed32p-9},
         0x1.aa71d33333e3fp+4,
         0x1.ad3022bbeb809p+5,
         38.842850758521209},
        {"the first of two simple roots beside a turning point",
         {0x1.e6dd8000003bep+0, 0x1.f7cp+0, 0x1.3fp-1, 0x1p-4},
         -0x1.92e2c9adbc969p+3,
         -0x1.d6b694a8a2623p+0,
         -4.0625012385357651},
        {"subnormal coefficients", {-0x1p-1074, 0, 0, 0x1p-1074}, 0, 2, 1},
    };
    for (const Example& e : examples) {
        double t = -12345;
        ASSERT_TRUE(SmallestCubicRootInInterval(t, e.c[0], e.c[1], e.c[2], e.c[3], e.lo, e.hi)) << e.what;
        EXPECT_NEAR(t, e.root, RootTolerance(e.c, e.root)) << e.what;
        if (e.root == 0) {
            EXPECT_EQ(t, 0.0) << e.what;
        }
    }
}

TEST(SmallestCubicRoot, FamiliesAgreeWithTheExactRoots) {
    using testmaps::CubicFamily;
    struct Family {
        const char* what;
        std::vector<testmaps::CubicCase> cases;
    };
    const FocalRayCaster rays(StandardScene(RandomForm(7, 0.5)));
    const Family families[] = {
        {"random", testmaps::DrawCubics(CubicFamily::random, 3000, 1)},
        {"rays of a generic form", testmaps::RayCubics(rays, 496, 9)},
        {"nearly quadratic", testmaps::DrawCubics(CubicFamily::nearlyQuadratic, 3000, 2)},
        {"near tangencies", testmaps::DrawCubics(CubicFamily::nearTangency, 3000, 3)},
        {"small integers", testmaps::DrawCubics(CubicFamily::smallIntegers, 3000, 4)},
        {"coefficients over 1e-300 to 1e300", testmaps::DrawCubics(CubicFamily::wideScale, 3000, 5)},
        {"huge intervals", testmaps::DrawCubics(CubicFamily::hugeInterval, 3000, 6)},
        {"tiny intervals and roots", testmaps::DrawCubics(CubicFamily::tinyRoots, 3000, 7)},
        {"exact zero roots", testmaps::DrawCubics(CubicFamily::zeroRoot, 3000, 8)},
        {"subnormal coefficients", testmaps::DrawCubics(CubicFamily::subnormal, 3000, 9)},
    };
    for (const Family& f : families) {
        int hits = 0, wrong = 0;
        for (const testmaps::CubicCase& k : f.cases) {
            const std::optional<double> root = ExactFirstRoot(k);
            double t = -12345;
            const bool hit = SmallestCubicRootInInterval(t, k.c[0], k.c[1], k.c[2], k.c[3], k.lo, k.hi);
            hits += hit;
            const bool right = hit == root.has_value() &&
                               (!hit || (t >= k.lo && t <= k.hi && std::fabs(t - *root) <= RootTolerance(k.c, *root) &&
                                         (*root != 0 || t == 0)));
            if (!right && ++wrong <= 3) {
                ADD_FAILURE() << f.what << std::hexfloat << ": (" << k.c[0] << ", " << k.c[1] << ", " << k.c[2] << ", "
                              << k.c[3] << ") on [" << k.lo << ", " << k.hi << "] gives " << (hit ? t : NAN)
                              << ", exact " << root.value_or(NAN);
            }
        }
        EXPECT_EQ(wrong, 0) << f.what << ": " << wrong << " of " << f.cases.size();
        // Each family has roots to find.
        EXPECT_GT(hits, static_cast<int>(f.cases.size()) / 20) << f.what;
    }
}

}  // namespace
