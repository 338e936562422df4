#include "geometry/TangentSphereLoci.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/FImplicitCurveLine.h"
#include "tests/support/ExplicitMaps.h"
#include "tests/support/Forms.h"
#include "tests/support/LocusForms.h"

namespace {

using namespace testmaps;

// No entry zero, no symmetry beyond the form's own.
SecondFundamentalForm GenericForm() {
    return FormFromEntries([](int a, int b, int k) { return std::sin(1.3 * a + 2.1 * b + 0.7 * k * a * b + 0.4); });
}

double FormSize(const SecondFundamentalForm& ff) {
    double m = 0;
    for (double x : ff.bb.e) m = std::max(m, std::fabs(x));
    return m;
}

// Points inside the unit disk, on its edge and (the other hemisphere) outside.
const std::vector<Vector2>& SamplePoints() {
    static const std::vector<Vector2> points = {
        {0.0, 0.0},  {0.3, -0.2}, {-0.7, 0.1},  {0.05, 0.9},  {-0.4, -0.55}, {0.62, 0.48},
        {0.99, 0.0}, {0.6, 0.8},  {-0.2, 0.35}, {0.8, -0.45}, {1.3, 0.4},    {-0.9, -1.1},
    };
    return points;
}

// ---- An independent route to V = II(x, x) in the chart ---------------------

// V(u, v) with hyper-dual coordinates, straight from x(u, v) and the form.
std::array<Jet, 3> VeroneseJet(const SecondFundamentalForm& ff, Jet u, Jet v) {
    const Jet r = Jet(1) / (Jet(1) + u * u + v * v);
    const std::array<Jet, 3> x = {Jet(2) * u * r, Jet(2) * v * r, (Jet(1) - u * u - v * v) * r};
    std::array<Jet, 3> V;
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) V[k] = V[k] + x[a] * x[b] * Jet(ff.bb(a + 1, b + 1, k + 1));
    return V;
}

struct ExactDerivatives {
    Vector3 xu, xv, xuu, xuv, xvv;
};

ExactDerivatives VeroneseDerivativesByJets(const SecondFundamentalForm& ff, double u, double v) {
    const auto mixed = VeroneseJet(ff, Jet(u, 1, 0, 0), Jet(v, 0, 1, 0));
    const auto alongU = VeroneseJet(ff, Jet(u, 1, 1, 0), Jet(v));
    const auto alongV = VeroneseJet(ff, Jet(u), Jet(v, 1, 1, 0));
    ExactDerivatives d;
    for (int k = 1; k <= 3; ++k) {
        d.xu[k] = static_cast<double>(mixed[k - 1].d1);
        d.xv[k] = static_cast<double>(mixed[k - 1].d1b);
        d.xuv[k] = static_cast<double>(mixed[k - 1].d2);
        d.xuu[k] = static_cast<double>(alongU[k - 1].d2);
        d.xvv[k] = static_cast<double>(alongV[k - 1].d2);
    }
    return d;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, double tol, const char* what) {
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(actual[k], expected[k], tol) << what << " component " << k;
}

// Fourth-order central difference of f along coordinate k.
double Difference(const std::function<double(const Vector2&)>& f, Vector2 p, int k, double h) {
    auto at = [&](double t) {
        Vector2 q = p;
        q[k] += t;
        return static_cast<long double>(f(q));
    };
    return static_cast<double>((8 * (at(h) - at(-h)) - at(2 * h) + at(-2 * h)) / (12 * h));
}

struct FormCase {
    const char* name;
    SecondFundamentalForm ff;
};

std::vector<FormCase> Forms() {
    return {
        {"generic form", GenericForm()},
        {"default map at the default point", FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0))},
        {"default map elsewhere", FormOfMap(DefaultMap, Vector3(0.7, 0.35, -0.45))},
    };
}

TEST(VeroneseChart, DerivativesMatchHyperDualDifferentiationOfTheForm) {
    for (const auto& c : Forms()) {
        SCOPED_TRACE(c.name);
        const double tol = 1e-12 * (1 + 100 * FormSize(c.ff));
        for (const Vector2& p : SamplePoints()) {
            SCOPED_TRACE(::testing::Message() << "at (" << p[1] << ", " << p[2] << ")");
            const ExactDerivatives e = VeroneseDerivativesByJets(c.ff, p[1], p[2]);
            const VeroneseChartDerivatives d = VeroneseDerivatives(c.ff, p[1], p[2], true);
            ExpectNear(d.xu, e.xu, tol, "Vu");
            ExpectNear(d.xv, e.xv, tol, "Vv");
            ExpectNear(d.xuu, e.xuu, tol, "Vuu");
            ExpectNear(d.xuv, e.xuv, tol, "Vuv");
            ExpectNear(d.xvv, e.xvv, tol, "Vvv");
            const VeroneseChartDerivatives first = VeroneseDerivatives(c.ff, p[1], p[2], false);
            EXPECT_EQ(first.xu, d.xu);
            EXPECT_EQ(first.xv, d.xv);
        }
    }
}

TEST(VeroneseChart, AtTheCentreTheFirstDerivativesAreFourB13AndFourB23) {
    const SecondFundamentalForm ff = GenericForm();
    TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(DefaultMap)}, 10);
    static_cast<SecondFundamentalForm&>(map) = ff;
    Vector3 xu, xv;
    map.FirstVeroneseDer(0, 0, xu, xv);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_DOUBLE_EQ(xu[k], 4 * ff.bb(1, 3, k));
        EXPECT_DOUBLE_EQ(xv[k], 4 * ff.bb(2, 3, k));
    }
    double E, F, G;
    map.FirstFFVeronese(Vector2(0.0, 0.0), E, F, G);
    EXPECT_DOUBLE_EQ(E, Dot3(xu, xu));
    EXPECT_DOUBLE_EQ(F, Dot3(xu, xv));
    EXPECT_DOUBLE_EQ(G, Dot3(xv, xv));
}

// Each function of the chart with the gradient given for it.
struct GradientCase {
    std::string name;
    std::function<double(const SecondFundamentalForm&, const Vector2&)> f;
    std::function<Vector2(const SecondFundamentalForm&, const Vector2&)> grad;
};

std::vector<GradientCase> GradientCases() {
    std::vector<GradientCase> cases;
    for (int k = 1; k <= 3; ++k)
        cases.push_back(
            {"normal component " + std::to_string(k),
             [k](const SecondFundamentalForm& ff, const Vector2& p) { return NormalCompVeronese(ff, k, p); },
             [k](const SecondFundamentalForm& ff, const Vector2& p) { return NormalCompVeroneseGrad(ff, k, p); }});
    cases.push_back({"asymptotic function", AsymptoticFunctionStereogrCoord, AsymptoticFunctionStereogrCoordGrad});
    cases.push_back({"second degree invariant", AsymptoticSecondDegreeInvar, AsymptoticSecondDegreeInvarGrad});
    cases.push_back(
        {"asymptotic function, spherical", AsymptoticFunctionSphericCoord, AsymptoticFunctionSphericCoordGrad});
    return cases;
}

TEST(TangentSphereLoci, EveryGradientMatchesDifferencesOfItsFunction) {
    for (const auto& form : Forms())
        for (const auto& c : GradientCases()) {
            SCOPED_TRACE(std::string(form.name) + ", " + c.name);
            const auto f = [&](const Vector2& p) { return c.f(form.ff, p); };
            for (const Vector2& p : SamplePoints()) {
                const Vector2 g = c.grad(form.ff, p);
                const double scale = 1 + std::hypot(g[1], g[2]);
                for (int k = 1; k <= 2; ++k)
                    EXPECT_NEAR(g[k], Difference(f, p, k, 1e-4), 1e-7 * scale)
                        << "at (" << p[1] << ", " << p[2] << "), derivative " << k;
            }
        }
}

// Gauss curvature as the area ratio of the Gauss map: n_u x n_v = K (Vu x Vv),
// with the unit normal n from exact first derivatives and its derivatives by differences.
double GaussCurvatureOfGaussMap(const SecondFundamentalForm& ff, const Vector2& p) {
    auto normalComponent = [&](int k) {
        return [&ff, k](const Vector2& q) {
            const ExactDerivatives d = VeroneseDerivativesByJets(ff, q[1], q[2]);
            Vector3 N;
            CrossProduct(d.xu, d.xv, N);
            return N[k] / Norm3(N);
        };
    };
    Vector3 nu, nv;
    for (int k = 1; k <= 3; ++k) {
        nu[k] = Difference(normalComponent(k), p, 1, 1e-4);
        nv[k] = Difference(normalComponent(k), p, 2, 1e-4);
    }
    const ExactDerivatives d = VeroneseDerivativesByJets(ff, p[1], p[2]);
    Vector3 N, area;
    CrossProduct(d.xu, d.xv, N);
    CrossProduct(nu, nv, area);
    return Dot3(area, N) / SqrNorm3(N);
}

// E G - F^2 of V, the squared area element, from exact derivatives.
double AreaElementSquared(const SecondFundamentalForm& ff, const Vector2& p) {
    const ExactDerivatives d = VeroneseDerivativesByJets(ff, p[1], p[2]);
    Vector3 N;
    CrossProduct(d.xu, d.xv, N);
    return SqrNorm3(N);
}

// Where the area element is this small against the form's size, the
// curvature is ill-conditioned and the comparisons below skip the point.
bool WellConditioned(const SecondFundamentalForm& ff, const Vector2& p) {
    return AreaElementSquared(ff, p) > 1e-3 * std::pow(FormSize(ff), 4);
}

TEST(TangentSphereLoci, GaussCurvatureOfTheVeroneseMatchesTheAreaRatioOfItsGaussMap) {
    for (const auto& c : Forms()) {
        SCOPED_TRACE(c.name);
        int compared = 0;
        for (const Vector2& p : SamplePoints()) {
            SCOPED_TRACE(::testing::Message() << "at (" << p[1] << ", " << p[2] << ")");
            const double K = GaussCurvVeronese(c.ff, p);
            // No tangent plane exactly where the area element vanishes against the form's size.
            EXPECT_EQ(K == noCurvatureValue, AreaElementSquared(c.ff, p) <= 1e-15 * std::pow(FormSize(c.ff), 4));
            if (!WellConditioned(c.ff, p)) continue;
            ++compared;
            EXPECT_NEAR(K, GaussCurvatureOfGaussMap(c.ff, p), 1e-6 * (1 + std::fabs(K)));
        }
        EXPECT_GE(compared, 9);
    }
}

TEST(TangentSphereLoci, AWeaklyCurvedPointKeepsItsParabolicLocus) {
    // Scaling the form by c scales V by c and its Gauss curvature by 1 / c^2:
    // the zeros stay where they are, however weak the curvature.
    const SecondFundamentalForm ff = FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0));
    for (double c : {1e-5, 1e-4, 1e-3, 1e3}) {
        SCOPED_TRACE(c);
        const SecondFundamentalForm weak = Scaled(ff, c);
        for (const Vector2& p : SamplePoints()) {
            SCOPED_TRACE(::testing::Message() << "at (" << p[1] << ", " << p[2] << ")");
            const double K = GaussCurvVeronese(ff, p);
            const double Kweak = GaussCurvVeronese(weak, p);
            EXPECT_EQ(Kweak == noCurvatureValue, K == noCurvatureValue);
            if (K != noCurvatureValue && WellConditioned(ff, p)) {
                EXPECT_NEAR(Kweak * c * c, K, 1e-6 * std::fabs(K) + 1e-12);
            }
        }
    }
    // A Veronese that is a curve (II(x, x) along one direction) has no tangent
    // plane anywhere, at every scale.
    const SecondFundamentalForm curve = FormFromEntries([](int a, int b, int k) { return a == 1 && b == 1 && k == 1; });
    for (double c : {1e-5, 1.0, 1e5})
        for (const Vector2& p : SamplePoints()) EXPECT_EQ(GaussCurvVeronese(Scaled(curve, c), p), noCurvatureValue);
}

TEST(TangentSphereLoci, AVanishingFormGivesZerosAndNoCurvature) {
    const SecondFundamentalForm zero;
    for (const Vector2& p : SamplePoints()) {
        EXPECT_EQ(GaussCurvVeronese(zero, p), noCurvatureValue);
        for (const auto& c : GradientCases()) {
            EXPECT_EQ(c.f(zero, p), 0.0) << c.name;
            EXPECT_EQ(c.grad(zero, p), Vector2(0.0, 0.0)) << c.name;
        }
        EXPECT_EQ(TwistingMatrixRank(zero, p, 1e-300), 0);
    }
}

TEST(TangentSphereLoci, TwistingMatrixOfThreeParabolas) {
    // B11 = 2 e1, B22 = 2 e2, B33 = 2 e3: T(x) = diag(2 x1, 2 x2, 2 x3).
    const SecondFundamentalForm ff = FormOfMap(Parabolas, Vector3(0, 0, 0));
    struct Case {
        Vector2 p;
        int rank;
    };
    const Case cases[] = {
        {{0.5, 0.5}, 3},  // x = (1, 1, 0.5) / 1.5
        {{0.5, 0.0}, 2},  // x = (0.8, 0, 0.6)
        {{0.0, 0.0}, 1},  // x = (0, 0, 1)
        {{0.0, -0.5}, 2},  // x = (0, -0.8, 0.6)
        {{1.0, 0.0}, 1},  // x = (1, 0, 0), on the equator
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwistingMatrixRank(ff, c.p, 1e-8), c.rank) << "at (" << c.p[1] << ", " << c.p[2] << ")";

    EXPECT_EQ(AsymptoticFunctionStereogrCoord(ff, Vector2(0.0, 0.0)), 0.0);
    EXPECT_EQ(AsymptoticSecondDegreeInvar(ff, Vector2(0.0, 0.0)), 0.0);
    EXPECT_NEAR(AsymptoticFunctionStereogrCoord(ff, Vector2(0.5, 0.5)), 8 * 0.5 / (1.5 * 1.5 * 1.5), 1e-15);
    // The spherical chart reaches the same point: theta = acos(1/3), phi = pi/4.
    EXPECT_NEAR(AsymptoticFunctionSphericCoord(ff, Vector2(std::acos(1.0 / 3), std::atan(1.0))),
                8 * 0.5 / (1.5 * 1.5 * 1.5), 1e-15);
}

TEST(TangentSphereLoci, RegionOfTheTracesIsASlightlyWidenedUnitDisk) {
    struct Case {
        Vector2 p;
        double depth;
        bool inside;
    };
    const Case cases[] = {
        {{0.0, 0.0}, 1.00001, true},   {{1.0, 0.0}, 0.00001, true},
        {{0.0, -1.0}, 0.00001, true},  {{1.00001, 0.0}, -0.0000100001, false},
        {{2.0, 0.0}, -2.99999, false},
    };
    for (const auto& c : cases) {
        double depth = 0;
        EXPECT_EQ(CheckRangeStereogrCoord(depth, c.p), c.inside) << c.p[1] << ", " << c.p[2];
        EXPECT_NEAR(depth, c.depth, 1e-15) << c.p[1] << ", " << c.p[2];
    }
}

TEST(TangentSphereLoci, SingularPointInSegmentBisectsOnTheSecondNormalComponent) {
    const SecondFundamentalForm ff = GenericForm();
    const auto n2 = [&](const Vector2& p) { return NormalCompVeronese(ff, 2, p); };
    // A segment on which the second component changes sign.
    Vector2 pre(-0.9, 0.1), cur;
    for (double u = -0.85; u <= 0.9; u += 0.05) {
        cur = Vector2(u, 0.1);
        if (n2(pre) * n2(cur) < 0) break;
        pre = cur;
    }
    ASSERT_LT(n2(pre) * n2(cur), 0);
    Vector2 sp;
    const bool small = SingularPointInSegment(ff, sp, pre, cur);
    EXPECT_LE(std::fabs(n2(sp)), 1e-9);
    EXPECT_GE(sp[1], std::min(pre[1], cur[1]));
    EXPECT_LE(sp[1], std::max(pre[1], cur[1]));
    EXPECT_EQ(small, std::fabs(NormalCompVeronese(ff, 3, sp)) < 0.001);
    // Same strict sign at both ends: nothing to find.
    Vector2 untouched(7.0, 7.0);
    EXPECT_FALSE(SingularPointInSegment(ff, untouched, pre, pre));
    EXPECT_EQ(untouched, Vector2(7.0, 7.0));
}

TEST(TangentSphereLoci, MethodsOfTheMapReadTheFormOfTheDrawnPoint) {
    TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(DefaultMap)}, 10);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), 10));
    const SecondFundamentalForm drawn = map;
    double value;
    ASSERT_TRUE(map.NormOfH(Vector3(0.7, 0.35, -0.45), value));  // another point's pipeline
    const Vector2 p(0.3, -0.2);
    EXPECT_EQ(map.GaussCurvVeronese(p), GaussCurvVeronese(drawn, p));
    EXPECT_EQ(map.NormalCompVeronese1(p), NormalCompVeronese(drawn, 1, p));
    EXPECT_EQ(map.NormalCompVeronese2Grad(p), NormalCompVeroneseGrad(drawn, 2, p));
    EXPECT_EQ(map.NormalCompVeronese3(p), NormalCompVeronese(drawn, 3, p));
    EXPECT_EQ(map.AsymptoticFunctionStereogrCoordGrad(p), AsymptoticFunctionStereogrCoordGrad(drawn, p));
    EXPECT_EQ(map.AsymptoticSecondDegreeInvar(p), AsymptoticSecondDegreeInvar(drawn, p));
    EXPECT_EQ(map.TwistingMatrixRank(p, 1e-8), TwistingMatrixRank(drawn, p, 1e-8));
}

// ---- Locus functions that vanish in every direction --------------------------

// In the chart, with X = (2u, 2v, 1 - u^2 - v^2) and s = 1 + u^2 + v^2:
// det T(x) = det T(X) / s^3, Vu x Vv = 16 n(X) / s^5 and
// <N, Vuu> <N, Vvv> - <N, Vuv>^2 = 16384 G(X) / s^16, so that times powers of
// s they are polynomials of degree 6, 6 and 16 in u and v.
TEST(LocusFunctionVanishes, TheChartsFunctionsArePolynomialsOfTheDirection) {
    for (const auto& c : Forms()) {
        SCOPED_TRACE(c.name);
        const L size = FormSize(c.ff);
        for (const Vector2& p : SamplePoints()) {
            SCOPED_TRACE(::testing::Message() << "at (" << p[1] << ", " << p[2] << ")");
            const L u = p[1], v = p[2], s = 1 + u * u + v * v;
            const DirectionForms<L> d = FormsAtDirection(c.ff, {2 * u, 2 * v, 1 - u * u - v * v});
            const ExactDerivatives e = VeroneseDerivativesByJets(c.ff, p[1], p[2]);
            Vector3 N;
            CrossProduct(e.xu, e.xv, N);
            const L numerator = L(Dot3(N, e.xuu)) * Dot3(N, e.xvv) - L(Dot3(N, e.xuv)) * Dot3(N, e.xuv);
            const auto s3 = s * s * s, s5 = s3 * s * s, s16 = std::pow(s, 16);
            EXPECT_NEAR(double(AsymptoticFunctionStereogrCoord(c.ff, p) * s3), double(d.det),
                        1e-14 * std::pow(size, 3) * s3);
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR(double(N[k] * s5), double(16 * d.n[k - 1]), 1e-14 * std::pow(size, 2) * s5) << k;
            EXPECT_NEAR(double(numerator * s16 / 16384), double(d.G), 1e-14 * std::pow(size, 6) * s16);
        }
    }
}

// The largest magnitude of a locus function's form in X over directions off
// the sampling grid of the judgement, against the form's size to the power
// of its degree in the form.
double LargestShare(const SecondFundamentalForm& ff, LocusFunction f) {
    const L size = FormSize(ff);
    L largest = 0;
    for (const Vector2& p : SamplePoints()) {
        const L u = p[1], v = p[2];
        const DirectionForms<L> d = FormsAtDirection(ff, {2 * u, 2 * v, 1 - u * u - v * v});
        L share = 0;
        switch (f) {
            case LocusFunction::GaussCurvature: share = std::fabs(d.G) / std::pow(size, 6); break;
            case LocusFunction::NormalComponent1: share = std::fabs(d.n[0]) / (size * size); break;
            case LocusFunction::NormalComponent2: share = std::fabs(d.n[1]) / (size * size); break;
            case LocusFunction::NormalComponent3: share = std::fabs(d.n[2]) / (size * size); break;
            case LocusFunction::Asymptotic: share = std::fabs(d.det) / (size * size * size); break;
        }
        largest = std::max(largest, share);
    }
    return double(largest);
}

// The Gauss curvature of the Veronese vanishes in every direction at two
// cones, the default map at u = 0 and (u, v, w, u^2, v^2, u w), and at a flat
// triangle, three parabolas at 0; normal components and det T vanish too at
// a flat triangle across the normal frame and at a segment, which has no
// tangent plane and so no curvature; nothing vanishes at regular points, one
// of them a millionth of the domain away from the cone.
struct VanishingCase {
    std::string name;
    SecondFundamentalForm ff;
    std::vector<LocusFunction> vanishing;
};

std::vector<VanishingCase> VanishingCases() {
    using enum LocusFunction;
    return {
        {"default map at u = 0, a cone", FormOfMap(DefaultMap, Vector3(0.0, -0.2, 0.0)), {GaussCurvature}},
        {"three parabolas at 0, a flat triangle", FormOfMap(Parabolas, Vector3(0, 0, 0)), {GaussCurvature}},
        {"(u, v, w, u^2, v^2, u w), a cone", FormOfMap(ParabolicCone, Vector3(0.2, 0.3, 0.1)), {GaussCurvature}},
        {"a flat triangle across the normal frame",
         FormOfMap(TiltedTriangle, Vector3(0, 0, 0)),
         {GaussCurvature, NormalComponent1, Asymptotic}},
        {"a segment: no tangent plane",
         FormOfMap(OneParabola, Vector3(0, 0, 0)),
         {NormalComponent1, NormalComponent2, NormalComponent3, Asymptotic}},
        {"default map at the default point", FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0)), {}},
        {"default map near the cone", FormOfMap(DefaultMap, Vector3(1e-6, -0.2, 0.0)), {}},
        {"a Roman surface", FormOfMap(Roman, Vector3(0, 0, 0)), {}},
        {"a folded Veronese", FoldedVeroneseForm(), {}},
        {"generic form", GenericForm(), {}},
    };
}

bool ExpectedToVanish(const VanishingCase& c, LocusFunction f) {
    return std::find(c.vanishing.begin(), c.vanishing.end(), f) != c.vanishing.end();
}

// The forms in X, off the judgement's grid, agree, and so does the judgement
// at any scale.
TEST(LocusFunctionVanishes, FindsTheFunctionsThatAreZeroInEveryDirection) {
    using enum LocusFunction;
    for (const auto& c : VanishingCases()) {
        // Without a tangent plane in any direction the curvature is not zero but undefined.
        const bool tangentPlane = LargestShare(c.ff, NormalComponent1) > 1e-9 ||
                                  LargestShare(c.ff, NormalComponent2) > 1e-9 ||
                                  LargestShare(c.ff, NormalComponent3) > 1e-9;
        for (LocusFunction f : locusFunctions) {
            SCOPED_TRACE(::testing::Message() << c.name << ", function " << int(f));
            const bool expected = ExpectedToVanish(c, f);
            // Rounding or a genuine value, nothing in between.
            const double share = LargestShare(c.ff, f);
            EXPECT_TRUE(share < 1e-13 || share > 1e-9) << share;
            EXPECT_EQ(share < 1e-13 && (f != GaussCurvature || tangentPlane), expected) << share;
            for (double scale : {1e-5, 1.0, 1e5})
                EXPECT_EQ(LocusFunctionVanishes(Scaled(c.ff, scale), f), expected) << scale;
        }
    }
}

// ---- Nearly flat Veroneses: small functions that still change sign ----------

// The form with its third normal component times d: the Veronese nearly
// lies in the plane of the other two.
SecondFundamentalForm Squashed(const SecondFundamentalForm& ff, double d) {
    return FormFromEntries([&](int a, int b, int k) { return k == 3 ? d * ff.bb(a, b, k) : ff.bb(a, b, k); });
}

// The form in turned tangent and normal frames. A squashed direction then
// lies across every normal component; a function that vanishes identically
// stays so under a turn of the tangent frame, and the Gauss curvature and
// det T under one of the normal frame too.
SecondFundamentalForm Turned(const SecondFundamentalForm& ff) {
    return TurnedForm(ff, Rotation(0.4L, 1.1L, -0.7L), Rotation(-0.9L, 0.6L, 2.3L));
}

// One normal direction of the form shrunk towards the others: the functions
// shrink with it, the Gauss curvature as its square, and so does their
// rounding. Each one that takes both signs is judged against its own
// rounding, not the form's size, and its zeros are traced: a curve on the
// locus, as PointsOffTheCurve judges it (the Gauss curvature at the default
// point only touches zero).
TEST(LocusFunctionVanishes, ASquashedNormalDirectionKeepsTheLociThatChangeSign) {
    const std::pair<const char*, SecondFundamentalForm> bases[] = {
        {"default map at the default point", FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0))},
        {"a folded Veronese", FoldedVeroneseForm()},
    };
    int traced = 0;
    for (const auto& [name, base] : bases)
        for (double d : {1e-3, 1e-5, 1e-7, 1e-9})
            for (bool turned : {false, true}) {
                const SecondFundamentalForm ff = turned ? Turned(Squashed(base, d)) : Squashed(base, d);
                for (LocusFunction f : locusFunctions) {
                    SCOPED_TRACE(::testing::Message()
                                 << name << ", d = " << d << (turned ? ", turned" : "") << ", function " << int(f));
                    const Signs signs = SignsOnTheDisk(ff, f);
                    if (!signs.both) continue;
                    EXPECT_FALSE(LocusFunctionVanishes(ff, f));
                    const nodeArray curve = TraceLocus(ff, f);
                    EXPECT_GE(curve.last, 10);
                    EXPECT_EQ(PointsOffTheCurve(ff, f, curve, signs.largest), 0)
                        << "of " << curve.last + 1 << " points";
                    ++traced;
                }
            }
    EXPECT_GE(traced, 40);
}

// The verdict does not depend on the form's scale anywhere in the range of
// doubles: the cases above, the cones and the flat triangle also in turned
// frames, and a squashed form whose functions all change sign, each times
// factors from 1e-150 to 1e150.
TEST(LocusFunctionVanishes, TheVerdictIsTheSameAtEveryScaleOfTheForm) {
    using enum LocusFunction;
    std::vector<VanishingCase> cases = VanishingCases();
    for (size_t i = 0; i < 3; ++i) {
        const VanishingCase& parabolic = cases[i];
        cases.push_back({parabolic.name + ", turned", Turned(parabolic.ff), {GaussCurvature}});
    }
    const SecondFundamentalForm squashed = Turned(Squashed(FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0)), 1e-7));
    for (LocusFunction f : locusFunctions) ASSERT_TRUE(SignsOnTheDisk(squashed, f).both) << int(f);
    cases.push_back({"squashed and turned", squashed, {}});
    const double scales[] = {1e-150, 1e-106, 1e-60, 1e-20, 1.0, 1e20, 1e53, 1e60, 1e106, 1e150};
    for (const auto& c : cases)
        for (LocusFunction f : locusFunctions)
            for (double scale : scales)
                EXPECT_EQ(LocusFunctionVanishes(Scaled(c.ff, scale), f), ExpectedToVanish(c, f))
                    << c.name << ", function " << int(f) << ", scale " << scale;
}

}  // namespace
