// The second fundamental form at points far from the origin, where two
// partial derivatives are nearly parallel, against the form computed in
// quadruple precision from exact derivatives. The problem stays well
// conditioned there; what is checked is that the frames do not lose it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "platform/Exception.h"
#include "tests/support/CoordinateFormulas.h"
#include "tests/support/LowerRankMaps.h"
#include "tests/support/QuadForm.h"

namespace {

using namespace quadform;

struct NamedMap {
    const char* name;
    Map f;
};

const std::vector<NamedMap>& Maps() {
    static const std::vector<NamedMap> maps = {
        {"default",
         [](QuadJet u, QuadJet v, QuadJet w) -> std::array<QuadJet, 6> {
             return {u, v, w, u * u + v * v - w * w, u * u - v * v + w * w, u * v * w};
         }},
        {"mixed quadrics",
         [](QuadJet u, QuadJet v, QuadJet w) -> std::array<QuadJet, 6> {
             return {u, v, w, u * u - v * w, v * v + u * w, u * v * w + w * w};
         }},
        {"cubics",
         [](QuadJet u, QuadJet v, QuadJet w) -> std::array<QuadJet, 6> {
             return {u, v, w, u * v, v * w + u * u * u, w * u - v * v * v};
         }},
    };
    return maps;
}

// The error each invariant may carry at a point whose largest coordinate
// has the given size: the frames' rounding grows with how nearly parallel
// the partial derivatives are, which is the coordinates' size.
double Limit(double size) {
    if (size <= 1e6) return 1e-12;
    if (size <= 1e12) return 1e-6;
    return 1e-4;
}

// The largest error of the program's invariants against the exact ones:
// |H| judged against |II| (H may be a small difference of large terms),
// |II|^2 and the energy against themselves, the inner products of the
// B_ab against |II|^2.
double LargestError(const Invariants& got, const Invariants& exact) {
    auto rel = [](Quad a, Quad b, Quad size) { return double(Abs(a - b) / size); };
    const Quad norm = Sqrt(exact.squared);
    double e = std::max(rel(got.h, exact.h, std::max(exact.h, norm)), rel(got.squared, exact.squared, exact.squared));
    e = std::max(e, rel(got.energy, exact.energy, exact.energy));
    for (size_t i = 0; i < exact.gram.size(); ++i) e = std::max(e, rel(got.gram[i], exact.gram[i], exact.squared));
    return e;
}

struct FarPoint {
    Vector3 p;
    double size;  // of its largest coordinate
};

// Points with one or two coordinates of size 10^0..10^16 in every place,
// the others in [-2, 2].
std::vector<FarPoint> FarPoints(unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> small(-2, 2), mantissa(1, 10);
    std::bernoulli_distribution negative(0.5);
    std::vector<FarPoint> points;
    for (int decade = 0; decade < 16; ++decade)
        for (int big = 1; big <= 3; ++big)
            for (int two = 0; two <= 1; ++two) {
                FarPoint q{Vector3(small(rng), small(rng), small(rng)), 2.0};
                for (int i : {big, two ? big % 3 + 1 : big}) {
                    q.p[i] = (negative(rng) ? -1 : 1) * mantissa(rng) * std::pow(10.0, decade);
                    q.size = std::max(q.size, std::abs(q.p[i]));
                }
                points.push_back(q);
            }
    return points;
}

TEST(FarPointForm, InvariantsAgreeWithTheQuadReference) {
    for (const NamedMap& m : Maps()) {
        TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(m.f)}, 10);
        for (const FarPoint& q : FarPoints(37)) {
            SCOPED_TRACE(std::string(m.name) + " at (" + std::to_string(q.p[1]) + ", " + std::to_string(q.p[2]) + ", " +
                         std::to_string(q.p[3]) + ")");
            ASSERT_TRUE(map.ComputeVeroneseData(q.p, 10));
            const Invariants exact = InvariantsOf(FormOf(m.f, q.p));
            EXPECT_LE(LargestError(InvariantsOf(map), exact), Limit(q.size));
        }
    }
}

// The value list's ranks at the far points wherever the reference's are
// clear. The frames' departure from orthonormal, about 1e-16 times the
// coordinates' size, moves the traceless rows along H, far more than the
// form's own rounding: it must neither make a Veronese direction nor hide
// a small one.
TEST(FarPointForm, RanksAgreeWithTheQuadReference) {
    testmaps::Tally tally;
    for (const NamedMap& m : Maps()) {
        TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(m.f)}, 10);
        for (const FarPoint& q : FarPoints(41))
            tally.Count(testmaps::QuadRanks(ExactDerivatives(m.f, q.p)), testmaps::RanksOf(map, q.p),
                        std::string(m.name) + " at (" + std::to_string(q.p[1]) + ", " + std::to_string(q.p[2]) + ", " +
                            std::to_string(q.p[3]) + ")");
    }
    EXPECT_GE(tally.clear, 120);
}

// The value list through the compiled default formulas, at the points where
// a single Gram-Schmidt pass gave 8 % and 10^7 times too much for the Norm
// of H, and a bound on the frames' error taken by norm read the ranks 1/1.
TEST(FarPointForm, ValueListOfTheCompiledDefaultMap) {
    TMapR3R6 map(50, {});
    const std::array<double, 3> lo = {-1e13, -1e13, -1e13}, hi = {1e13, 1e13, 1e13};
    CompileCoordinates({"u", "v", "w", "u^2+v^2-w^2", "u^2-v^2+w^2", "u v w"}, lo, hi);
    for (double v : {1e4, 1e8, 1e12}) {
        const Vector3 p(0.3, v, 0.7);
        int secFF = 0, veron = 0;
        double h = 0, energy = 0;
        ASSERT_TRUE(map.ComputeVeroneseInvariants(p, secFF, veron, h, energy)) << v;
        const Invariants exact = InvariantsOf(FormOf(Maps()[0].f, p));
        EXPECT_LE(std::abs(h - double(exact.h)), Limit(v) * double(Sqrt(exact.squared))) << v;
        EXPECT_LE(std::abs(energy - double(exact.energy)), Limit(v) * double(exact.energy)) << v;
        // At 1e12 the second direction, 4.6e-13, is too near the floor 1e-15 to be clear.
        const testmaps::ReferenceRanks ref = testmaps::QuadRanks(ExactDerivatives(Maps()[0].f, p));
        ASSERT_TRUE(v > 1e8 || (ref.secFF.clear && ref.veron.clear)) << v;
        testmaps::Tally().Count(ref, {secFF, veron}, "v = " + std::to_string(v));
    }
}

}  // namespace
