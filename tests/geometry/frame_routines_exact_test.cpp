// The tangent frame, the normal frame and the second fundamental form against
// their plain loop form, bit for bit, on many points: the routines schedule
// their sums side by side, which must not move a single rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "tests/geometry/PlainPointPipeline.h"
#include "tests/support/ExplicitMaps.h"

namespace {

using namespace testmaps;

template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool SameBits(const SecondFundamentalForm& a, const SecondFundamentalForm& b) {
    return SameBits(a.bb, b.bb) && SameBits(a.bb1m2, b.bb1m2) && SameBits(a.bb12mTwo3, b.bb12mTwo3) &&
           SameBits(a.meanCurv, b.meanCurv);
}

struct PointInput {
    std::string name;
    Vector6x3 xp;
    Vector6x33 xs;
};

// Runs both versions of the three routines on one point, each stage on the
// same inputs, and reports the first stage that differs.
void ExpectSameResults(const PointInput& in) {
    SCOPED_TRACE(in.name);
    matrix33 gg;
    ComputeCoeffsFFF(in.xp, gg);
    Vector6x3 tt, ttPlain;
    matrix33 ttc, ttcPlain;
    const bool ok = ComputeOrthonormalTangentBasis(in.xp, gg, tt, ttc);
    ASSERT_EQ(ok, plain::TangentBasis(in.xp, gg, ttPlain, ttcPlain));
    // A failed frame is partly written and never read.
    if (!ok) return;
    ASSERT_TRUE(SameBits(tt, ttPlain));
    ASSERT_TRUE(SameBits(ttc, ttcPlain));

    // A frame that stops early keeps what nn held before.
    Vector6x3 nn, nnPlain;
    for (int a = 1; a <= 3; ++a)
        for (int i = 1; i <= 6; ++i) nn[a][i] = nnPlain[a][i] = 100 * a + i;
    DefineOrthonormalNormalBasis(tt, nn);
    plain::NormalBasis(tt, nnPlain);
    ASSERT_TRUE(SameBits(nn, nnPlain));

    SecondFundamentalForm ff, ffPlain;
    ComputeSecondFFGeneratingVectors(in.xs, nn, ttc, ff);
    plain::SecondForm(in.xs, nn, ttc, ffPlain);
    ASSERT_TRUE(SameBits(ff, ffPlain));
}

PointInput FromMap(const std::string& name, const Map& f, const Vector3& p) {
    PointInput in{name, {}, {}};
    Vector6 xx;
    PointDerivativesFromSecondD(p, SourceOf(f), xx, in.xp, in.xs);
    return in;
}

TEST(FrameRoutinesExact, MapsAtRandomPoints) {
    struct NamedMap {
        const char* name;
        Map f;
        double radius;  // of the cube of points
    };
    const std::vector<NamedMap> maps = {
        {"default map", DefaultMap, 2.0},    {"flat torus", FlatTorus, 3.0},     {"sphere graph", SphereGraph, 1.1},
        {"three parabolas", Parabolas, 2.0}, {"one parabola", OneParabola, 2.0},
    };
    std::mt19937_64 rng(20261217);
    for (const auto& m : maps) {
        std::uniform_real_distribution<double> coord(-m.radius, m.radius);
        for (int n = 0; n < 400; ++n) {
            const Vector3 p(coord(rng), coord(rng), coord(rng));
            ExpectSameResults(FromMap(std::string(m.name) + " at point " + std::to_string(n), m.f, p));
            if (HasFatalFailure()) return;
        }
    }
}

// Random derivatives over many scales, symmetric second partials, and
// partial derivatives close to dependence so that each of the three
// lengths of the tangent frame meets its tolerance now and then.
TEST(FrameRoutinesExact, RandomDerivativesOfEveryScale) {
    std::mt19937_64 rng(6);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> exponent(-60, 60);
    std::uniform_int_distribution<int> kind(0, 4);
    for (int n = 0; n < 20000; ++n) {
        PointInput in{"random point " + std::to_string(n), {}, {}};
        for (int a = 1; a <= 3; ++a) {
            const double scale = std::ldexp(1.0, exponent(rng));
            for (int i = 1; i <= 6; ++i) in.xp[a][i] = scale * unit(rng);
        }
        // 1..3: the a-th partial derivative (nearly) depends on the earlier ones.
        const int dependent = kind(rng);
        const double tiny = std::ldexp(1.0, -exponent(rng) / 2 - 40);
        for (int i = 1; i <= 6; ++i) {
            if (dependent == 1) in.xp[1][i] *= tiny;
            if (dependent == 2) in.xp[2][i] = 0.75 * in.xp[1][i] + tiny * unit(rng);
            if (dependent == 3) in.xp[3][i] = in.xp[1][i] - 2 * in.xp[2][i] + tiny * unit(rng);
        }
        for (int a = 1; a <= 3; ++a)
            for (int b = a; b <= 3; ++b) {
                const double scale = std::ldexp(1.0, exponent(rng));
                for (int i = 1; i <= 6; ++i) in.xs(a, b)[i] = in.xs(b, a)[i] = scale * unit(rng);
            }
        ExpectSameResults(in);
        if (HasFatalFailure()) return;
    }
}

// Frames along coordinate axes, and turned by 45 degrees in coordinate
// planes, give equal projections of several canonical vectors: the first of
// equal lengths must win in both versions.
TEST(FrameRoutinesExact, TiesBetweenCanonicalVectors) {
    const double h = std::sqrt(0.5);
    const std::vector<std::array<Vector6, 3>> frames = {
        {Vector6(1, 0, 0, 0, 0, 0), Vector6(0, 1, 0, 0, 0, 0), Vector6(0, 0, 1, 0, 0, 0)},
        {Vector6(0, 0, 0, 0, 0, -1), Vector6(0, 0, 3, 0, 0, 0), Vector6(0, 0.5, 0, 0, 0, 0)},
        {Vector6(h, h, 0, 0, 0, 0), Vector6(0, 0, h, -h, 0, 0), Vector6(0, 0, 0, 0, h, h)},
        {Vector6(h, 0, 0, 0, 0, h), Vector6(0, 2, 0, 0, 0, 0), Vector6(0, 0, 0, 1, 1, 0)},
        {Vector6(1, 1, 1, 1, 1, 1), Vector6(1, -1, 1, -1, 1, -1), Vector6(1, 1, -1, -1, 1, 1)},
    };
    std::mt19937_64 rng(45);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (size_t f = 0; f < frames.size(); ++f) {
        PointInput in{"frame " + std::to_string(f), {}, {}};
        for (int a = 1; a <= 3; ++a) in.xp[a] = frames[f][a - 1];
        for (int a = 1; a <= 3; ++a)
            for (int b = a; b <= 3; ++b)
                for (int i = 1; i <= 6; ++i) in.xs(a, b)[i] = in.xs(b, a)[i] = unit(rng);
        ExpectSameResults(in);
    }
}

TEST(FrameRoutinesExact, NonFiniteFrameStopsTheNormalFrameAlike) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf}) {
        Vector6x3 tt;
        for (int a = 1; a <= 3; ++a) tt[a][a] = 1;
        tt[2][5] = bad;
        Vector6x3 nn, nnPlain;
        for (int a = 1; a <= 3; ++a)
            for (int i = 1; i <= 6; ++i) nn[a][i] = nnPlain[a][i] = -a - 0.5 * i;
        DefineOrthonormalNormalBasis(tt, nn);
        plain::NormalBasis(tt, nnPlain);
        EXPECT_TRUE(SameBits(nn, nnPlain)) << bad;
    }
}

}  // namespace
