// The ranks of the second fundamental form and of its Veronese that the
// value list shows, on maps whose rank is known by construction, against
// ranks counted in quadruple precision from exact derivatives, at sizes of
// the form from 1e-6 to 1e12.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "tests/support/LowerRankMaps.h"

namespace {

using namespace testmaps;

// Draws u, v and w in separate statements so their order is fixed; the order in which function
// arguments are evaluated is unspecified.
Vector3 RandomPoint(std::mt19937& rng) {
    std::uniform_real_distribution<double> x(-1.5, 1.5);
    const double u = x(rng), v = x(rng), w = x(rng);
    return Vector3(u, v, w);
}

// rank is the rank the map is built with; eps is 0 for ranks 1 and 2.
struct Family {
    const char* name;
    int rank;
    FunctionKind kind;
    double eps;  // the third direction of a full-rank map
};

const std::vector<Family> families = {
    {"rank 1, polynomial", 1, FunctionKind::Polynomial, 0},
    {"rank 2, polynomial", 2, FunctionKind::Polynomial, 0},
    {"rank 1, transcendental", 1, FunctionKind::Transcendental, 0},
    {"rank 2, transcendental", 2, FunctionKind::Transcendental, 0},
    {"rank 3, third direction 1e-7", 3, FunctionKind::Polynomial, 1e-7},
    {"rank 3, third direction 1e-3", 3, FunctionKind::Transcendental, 1e-3},
};

// Sizes of the form, spaced by factors of 1e3.
const double sizes[] = {1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12};

TEST(FormRanks, MapsOfKnownRankReadTheirRanksAtEverySize) {
    // A fixed seed makes the samples repeatable. The generator is shared, so each family's samples
    // depend on every draw made before them.
    std::mt19937 rng(20240613);
    for (const Family& family : families) {
        int familyClear = 0;
        for (double S : sizes) {
            Tally tally;
            for (int sample = 0; sample < 40; ++sample) {
                const LowerRankMap m = RandomLowerRankMap(rng, family.rank, family.kind, S, family.eps);
                const Vector3 p = RandomPoint(rng);
                TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(m.AsMap())}, 10);
                // The label names the sample and its fourth formula, so a wrong rank can be
                // rebuilt by hand.
                tally.Count(QuadRanks(m, p), RanksOf(map, p),
                            std::string(family.name) + " at S = " + std::to_string(S) + ", sample " +
                                std::to_string(sample) + ", X4 = " + m.Formulas()[3]);
            }
            // The trace is scoped to the checks of this size only, since it is declared after the
            // sampling loop.
            SCOPED_TRACE(std::string(family.name) + " at S = " + std::to_string(S));
            EXPECT_EQ(tally.wrong, 0) << "of " << tally.clear << " clear ranks";
            familyClear += tally.clear;
        }
        // Most samples are far from any doubt.
        EXPECT_GE(familyClear, 200) << family.name;
    }
}

// Uses the same checks as the test above, but through compiled formulas. There are only 4 sizes of
// 8 samples, 32 per family, with at least 16 clear.
TEST(FormRanks, CompiledMapsOfKnownRank) {
    std::mt19937 rng(7);
    TMapR3R6 map(50, {});
    const std::array<double, 3> lo = {-4, -4, -4}, hi = {4, 4, 4};
    for (const Family& family : families) {
        int familyClear = 0;
        for (double S : {1e-6, 1.0, 1e6, 1e12}) {
            Tally tally;
            for (int sample = 0; sample < 8; ++sample) {
                const LowerRankMap m = RandomLowerRankMap(rng, family.rank, family.kind, S, family.eps);
                const Vector3 p = RandomPoint(rng);
                // Recompiles into the live map's evaluators before RanksOf reads them at p.
                CompileCoordinates(m.Formulas(), lo, hi);
                tally.Count(QuadRanks(m, p), RanksOf(map, p),
                            std::string(family.name) + " at S = " + std::to_string(S) + ", X6 = " + m.Formulas()[5]);
            }
            SCOPED_TRACE(std::string(family.name) + " at S = " + std::to_string(S));
            EXPECT_EQ(tally.wrong, 0) << "of " << tally.clear << " clear ranks";
            familyClear += tally.clear;
        }
        EXPECT_GE(familyClear, 16) << family.name;
    }
}

// Maps a user would type, where one coordinate is a combination of two others.
TEST(FormRanks, TypedMapsWithADependentCoordinate) {
    // Each function carries a jet lambda and its formula text. The text must describe the same
    // function, because the compiled map reads the text while the explicit map differentiates the
    // lambda.
    const ScalarFunction x4 = {[](Jet u, Jet v, Jet w) { return u * u + v * v - w * w; }, "u^2+v^2-w^2"};
    const ScalarFunction x5 = {[](Jet u, Jet v, Jet w) { return u * u - v * v + w * w; }, "u^2-v^2+w^2"};
    const ScalarFunction sc = {[](Jet u, Jet v, Jet w) { return jet::sin(u) * jet::cos(v) + w * w; },
                               "sin(u)*cos(v)+w^2"};
    const ScalarFunction ex = {[](Jet u, Jet v, Jet) { return jet::exp(u * v); }, "exp(u*v)"};
    struct Case {
        const char* name;
        CoordinateFormulas formulas;
        LowerRankMap m;
    };
    // The coefficient rows give X4, X5 and X6 as combinations of the two functions. In the first
    // case X6 = 0.3 X4 + 0.7 X5, and in the second X6 = 0.5 X4, matching the typed sixth formula.
    const std::vector<Case> cases = {
        {"default map, X6 = 0.3 X4 + 0.7 X5",
         {"u", "v", "w", "u^2+v^2-w^2", "u^2-v^2+w^2", "0.3*(u^2+v^2-w^2)+0.7*(u^2-v^2+w^2)"},
         {{x4, x5}, {std::vector<double>{1, 0}, {0, 1}, {0.3, 0.7}}, 1}},
        {"X6 = X4 / 2",
         {"u", "v", "w", "sin(u)*cos(v)+w^2", "exp(u*v)", "0.5*sin(u)*cos(v)+0.5*w^2"},
         {{sc, ex}, {std::vector<double>{1, 0}, {0, 1}, {0.5, 0}}, 1}},
    };
    const std::array<double, 3> lo = {-4, -4, -4}, hi = {4, 4, 4};
    TMapR3R6 compiled(50, {});
    // Starts with an empty source; each case sets its own source below.
    TMapR3R6 explicitMap(TMapR3R6::DerivativesFrom{}, 10);
    for (const auto& c : cases) {
        CompileCoordinates(c.formulas, lo, hi);
        explicitMap.UseDerivativeSource(SourceOf(c.m.AsMap()));
        for (const Vector3& p :
             {Vector3(0, 0, 0), Vector3(0.1, 0.2, -0.3), Vector3(0.5, 0.3, 0.2), Vector3(1, -1, 0.5)}) {
            SCOPED_TRACE(std::string(c.name) + " at (" + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
                         std::to_string(p[3]) + ")");
            const ReferenceRanks ref = QuadRanks(c.m, p);
            // Only points where the reference is clear give a meaningful comparison, so the test
            // stops otherwise.
            ASSERT_TRUE(ref.secFF.clear && ref.veron.clear);
            // With X6 a combination of X4 and X5, the form's rank is at most 2.
            EXPECT_LE(ref.secFF.rank, 2);
            // The compiled map and the explicit map must both read the reference ranks exactly.
            for (TMapR3R6* map : {&compiled, &explicitMap}) {
                const ReadRanks read = RanksOf(*map, p);
                EXPECT_EQ(read.secFF, ref.secFF.rank);
                EXPECT_EQ(read.veron, ref.veron.rank);
            }
        }
    }
}

}  // namespace
