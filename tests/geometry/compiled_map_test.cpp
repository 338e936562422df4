// The geometry through formulas compiled by the formula compiler, against
// the same maps differentiated independently.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "geometry/FMapR3R6.h"
#include "platform/Exception.h"
#include "tests/support/CoordinateFormulas.h"
#include "tests/support/ExplicitMaps.h"

namespace {

using namespace testmaps;

// Compiles the six coordinate formulas over the cube [-4, 4]^3 into the evaluators of the map that
// is alive at the time, so it must run after that map is constructed.
void Compile(const CoordinateFormulas& formulas) {
    const std::array<double, 3> lo = {-4, -4, -4}, hi = {4, 4, 4};
    CompileCoordinates(formulas, lo, hi);
}

struct Results {
    VeroneseDrawingData data;
    int secFF = -1, veron = -1;
    double h = -1, energy = -1;
};

// Snapshots the drawing data right after ComputeVeroneseData and before ComputeVeroneseInvariants,
// which is called on the same map at the same point and can overwrite the map's fields.
Results Compute(TMapR3R6& map, const Vector3& p) {
    Results r;
    EXPECT_TRUE(map.ComputeVeroneseData(p, 50));
    // Copies only the VeroneseDrawingData part of the map.
    r.data = map;
    EXPECT_TRUE(map.ComputeVeroneseInvariants(p, r.secFF, r.veron, r.h, r.energy));
    return r;
}

// Components are numbered 1 to 3.
void ExpectNear(const Vector3& a, const Vector3& b, double tol) {
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(a[k], b[k], tol) << "component " << k;
}

TEST(CompiledMap, AgreesWithTheIndependentDerivatives) {
    struct Case {
        const char* name;
        CoordinateFormulas formulas;
        Map f;
        Vector3 p;
    };
    const std::vector<Case> cases = {
        {"default map", {"u", "v", "w", "u^2+v^2-w^2", "u^2-v^2+w^2", "u*v*w"}, DefaultMap, Vector3(0.1, -0.2, 0)},
        {"default map elsewhere",
         {"u", "v", "w", "u^2+v^2-w^2", "u^2-v^2+w^2", "u*v*w"},
         DefaultMap,
         Vector3(0.7, 0.35, -0.45)},
        {"three parabolas", {"u", "v", "w", "u^2", "v^2", "w^2"}, Parabolas, Vector3(0.3, -0.2, 0.5)},
        {"flat torus",
         {"cos(u)", "sin(u)", "cos(v)", "sin(v)", "cos(w)", "sin(w)"},
         FlatTorus,
         Vector3(0.4, 1.1, -2.0)},
    };
    // One map serves every case: each case first recompiles its formulas, then reads them with an
    // empty derivative source, then switches to the explicit derivatives of the same map.
    TMapR3R6 map(50, {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Compile(c.formulas);
        map.UseDerivativeSource({});
        const Results compiled = Compute(map, c.p);
        map.UseDerivativeSource(SourceOf(c.f));
        const Results reference = Compute(map, c.p);
        // Compares every entry of bb with an absolute tolerance, so both sources must agree to
        // about the last bits.
        for (size_t i = 0; i < compiled.data.bb.e.size(); ++i)
            EXPECT_NEAR(compiled.data.bb.e[i], reference.data.bb.e[i], 1e-13);
        ExpectNear(compiled.data.meanCurv, reference.data.meanCurv, 1e-13);
        ExpectNear(compiled.data.min3DNorm, reference.data.min3DNorm, 1e-13);
        ExpectNear(compiled.data.max3DNorm, reference.data.max3DNorm, 1e-13);
        // The ranks are whole numbers and must match exactly.
        EXPECT_EQ(compiled.secFF, reference.secFF);
        EXPECT_EQ(compiled.veron, reference.veron);
        EXPECT_NEAR(compiled.h, reference.h, 1e-13);
        EXPECT_NEAR(compiled.energy, reference.energy, 1e-13);
    }
}

// The third coordinate is w^3, and the other three are zero. At w = 0 the derivative 3 w^2
// vanishes, so the w partial is the zero vector and no tangent frame exists. Each
// ComputeVeroneseData call fires "clear" first; only the failing call then fires "wash".
TEST(CompiledMap, SingularPointCallsBackAfterClearingTheStatus) {
    std::vector<std::string> events;
    TMapR3R6 map(50, {[&] { events.push_back("clear"); }, [&] { events.push_back("wash"); }});
    Compile({"u", "v", "w^3", "0", "0", "0"});
    EXPECT_TRUE(map.ComputeVeroneseData(Vector3(0.1, 0.2, 0.5), 50));
    const VeroneseDrawingData before = map;
    EXPECT_FALSE(map.ComputeVeroneseData(Vector3(0.1, 0.2, 0.0), 50));
    EXPECT_EQ(events, (std::vector<std::string>{"clear", "clear", "wash"}));
    // The failed call leaves the drawing data of the last good point unchanged.
    EXPECT_EQ(map.bb, before.bb);
    EXPECT_EQ(map.meanCurv, before.meanCurv);
    EXPECT_EQ(map.min3DNorm, before.min3DNorm);
    EXPECT_EQ(map.max3DNorm, before.max3DNorm);
    double value = 7;
    // NormOfH fails at the same point and leaves its output untouched.
    EXPECT_FALSE(map.NormOfH(Vector3(0.1, 0.2, 0.0), value));
    EXPECT_EQ(value, 7);
}

}  // namespace

namespace {

// coordEvaluators shows the evaluators of the map that made them, only while
// it lives: a second such map, or a view left pointing at freed evaluators
// after the map has gone, would compile formulas into the wrong place.
TEST(CompiledMap, CoordinateEvaluatorsAreTheMapsOwnAndAViewOfThem) {
    {
        // Constructing the map registers its six evaluators in the 1-based coordEvaluators. A
        // second map built while this one lives throws, and the registration is kept. A map built
        // from a derivative source has no evaluators of its own.
        TMapR3R6 map(10, {});
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(coordEvaluators[k], &map.Evaluator(k)) << k;
        EXPECT_THROW(TMapR3R6(10, {}), Exception);
        EXPECT_EQ(coordEvaluators[1], &map.Evaluator(1));
        TMapR3R6 worker(TMapR3R6::DerivativesFrom{[](int, const double*, double r[3]) { r[0] = r[1] = r[2] = 0; }}, 10);
        EXPECT_THROW(worker.Evaluator(1), Exception);
    }
    // With both maps destroyed, every entry is null again.
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(coordEvaluators[k], nullptr) << k;
}

}  // namespace
