#include "geometry/TangentSphereLoci.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ExplicitMaps.h"
#include "tests/support/Forms.h"

namespace {

using namespace testmaps;

// No entry zero, no symmetry beyond the form's own.
SecondFundamentalForm GenericForm() {
    return FormFromEntries([](int a, int b, int k) { return std::sin(1.3 * a + 2.1 * b + 0.7 * k * a * b + 0.4); });
}

// The form of an explicit map at p, through the point pipeline.
SecondFundamentalForm FormOfMap(Map f, const Vector3& p) {
    TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(std::move(f))}, 10);
    EXPECT_TRUE(map.ComputeVeroneseData(p, 10));
    return map;
}

SecondFundamentalForm Scaled(const SecondFundamentalForm& ff, double c) {
    return FormFromEntries([&](int a, int b, int k) { return c * ff.bb(a, b, k); });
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

}  // namespace
