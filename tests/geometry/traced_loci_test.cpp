// The loci of the tangent space window as it traces them, each point checked
// against its locus function in quadruple precision from the form's
// entries: the curves are those of the form at unit size whatever its
// scale, and none is lost or drawn off its locus where the curvatures of
// the form differ by many orders of magnitude.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "geometry/FImplicitCurveLine.h"
#include "geometry/TangentSphereLoci.h"
#include "tests/support/ExplicitMaps.h"
#include "tests/support/Forms.h"
#include "tests/support/LocusForms.h"

namespace {

using namespace testmaps;

// A form from its entries B(a, b, k), a <= b, in the order (1,1), (1,2),
// (1,3), (2,2), (2,3), (3,3), and k = 1, 2, 3 within each pair.
SecondFundamentalForm FormFromList(const std::array<double, 18>& entries) {
    constexpr int pairs[3][3] = {{0, 1, 2}, {1, 3, 4}, {2, 4, 5}};
    return FormFromEntries([&](int a, int b, int k) { return entries[size_t(3 * pairs[a - 1][b - 1] + k - 1)]; });
}

// X = (u, v, w) and X4..X6 quadratics at the point where their first
// derivatives vanish: the form is their Hessians,
// X4 = (u-0.1)^2 + 2 (v+0.2)^2 - w^2 + 0.3 (u-0.1) w,
// X5 = (u-0.1)^2 - (v+0.2)^2 + 3 w^2 + 0.7 (v+0.2) w,
// X6 = (u-0.1) (v+0.2) + (v+0.2) w + 0.5 (u-0.1) w + 0.2 w^2.
SecondFundamentalForm ThreeQuadrics() {
    return FormFromList({2, 2, 0, 0, 0, 1, 0.3, 0, 0.5, 4, -2, 0, 0, 0.7, 1, -2, 6, 0.4});
}

// A form whose curvatures differ by twelve orders of magnitude (its first
// rows give the formulas of the window's example), and forms of a family
// like the one below on which the Gauss curvature was lost or traced off
// its locus, or whose traced steps ran to another part of the locus.
struct ExampleForm {
    const char* name;
    std::array<double, 18> entries;
};

const ExampleForm spreadExamples[] = {
    {"the parabolic locus lost entirely",
     {0x1.669f4d91770d7p-2, 0x1.c18b087c34aa3p-5, -0x1.6d299fecb3de6p-4, 0x1.f47a414e8b05dp-4, 0x1.13cf7a258cf1cp-6,
      -0x1.00776ef5ea74bp-5, -0x1.bb428ec20dfedp-3, -0x1.1848f2435091p-5, 0x1.c32c8af427631p-5, 0x1.50bea2dea18bcp-5,
      0x1.1c22d57e430eep-6, -0x1.3756abce7bb46p-7, -0x1.35f7a4427181cp-4, -0x1.2d0a3861a106ep-7, 0x1.3f81139f676d1p-6,
      0x1.11e5c8a34b754p-3, 0x1.5fcee0d47665ap-6, -0x1.1692cf08e9d83p-5}},
    {"57 points off the parabolic locus",
     {-0x1.55de2bb88648p-14, -0x1.cc91b5429050dp-30, -0x1.ebce68f9dbec6p-20, -0x1.32e2d8daa5553p-40,
      -0x1.1eefe321d5975p-2, 0x1.a31de0db7f716p-39, -0x1.c26f1d298c093p-37, 0x1.12a8c13d23211p-20,
      -0x1.eb0a1bc43cdep-22, 0x1.ebca155655f7ap-38, -0x1.d4d6a9149cf89p-13, -0x1.c512c3ecd731dp-25,
      0x1.049e7982a8851p-27, 0x1.03ff21f120822p-10, 0x1.45582a9f1e4a8p-24, 0x1.9914c72ad514cp-18, 0x1.a0ac3fd6e771dp-30,
      0x1.e8726aadda631p-8}},
    {"88 points off the parabolic locus",
     {0x1.ec79e9a040019p-14, 0x1.02566440431c1p-23, 0x1.46e723fae3317p-23, 0x1.2f8343612c04dp-24, 0x1.7dad9bd3e004ep-5,
      0x1.0d07719444901p-39, 0x1.86acd99e82a7ap-4, -0x1.b366d8c71421bp-37, 0x1.055c0c9867458p-25, 0x1.642174331218bp-33,
      -0x1.0c1af821a142p-31, 0x1.53f77636270c6p-18, 0x1.8ff737aa5c2dep-14, -0x1.6105072a19d17p-31,
      -0x1.ea4d6d7aaba04p-26, -0x1.5497ed657c664p-39, -0x1.10d6ff3e2264dp-31, -0x1.5bc9b9746b9afp-29}},
    {"18 points off the parabolic locus",
     {0x1.d1b4ed93f1954p-15, -0x1.d163d222b25e8p-3, 0x1.20bc463c7c22cp-27, 0x1.854711e9ef676p-22,
      -0x1.366dbc49932f4p-20, -0x1.241f7c24825acp-31, -0x1.9027521f4c9f2p-34, 0x1.c676243cfdf62p-39,
      0x1.6f3d6b39a4305p-23, 0x1.207c6cd606e6p-35, -0x1.2c0f1767d2aecp-18, -0x1.ba4eaf8999cf9p-24,
      -0x1.c4c5483601ecdp-14, 0x1.3945a4fc626bcp-3, 0x1.cc59765389958p-28, -0x1.f1d8b4fd20c3bp-30,
      -0x1.5ab621ce25c58p-28, 0x1.c4ec0bf5d73ecp-2}},
    {"a step that overshot the disk, on a numerator that falls off outside it",
     {-0x1.56f03b99047fep-5, -0x1.16af1ef077ce2p-2, 0x1.8863127075043p-4, 0x1.f66adc1b29934p-5, 0x1.5b7f2f06f0ae5p-2,
      -0x1.25d8718da8606p-3, -0x1.d0faddb57e217p-6, -0x1.7120f3f9428cp-3, 0x1.a9d3030ea543cp-5, 0x1.8390ca40975c2p-9,
      0x1.20c661de96fb4p-4, -0x1.91a63a165ac9dp-5, -0x1.7650b34268068p-5, -0x1.67191ef40da97p-3, 0x1.5126a79f6eb6p-5,
      0x1.0f19e522a960bp-7, 0x1.94683e4c0941p-3, -0x1.ada4ad1c09fd7p-4}},
    {"a correction that ran across the disk to the equator",
     {-0x1.c12bd521e7758p-29, 0x1.775530d3a0a53p-35, 0x1.b5951b0aeab83p-18, -0x1.34bcb71358659p-2,
      -0x1.ae07b9b77ae23p-39, 0x1.57b5fc3a9f694p-23, -0x1.b593909e05c4ap-28, -0x1.83be3ef728599p-13,
      0x1.de9f1efe24e3bp-29, -0x1.49a02fa1ad8fdp-10, 0x1.2adf65068be6p-37, -0x1.347130ca64709p-4,
      -0x1.bc42d547e6473p-24, 0x1.0091a00ad2fd1p-19, -0x1.a21334ac7f048p-27, 0x1.4356e844a7f5bp-38,
      0x1.81aec8417b073p-3, -0x1.db176365b624dp-32}},
    {"a correction that ran to the other hemisphere",
     {-0x1.8a6e8326a585p-4, 0x1.fb634989d4016p-17, 0x1.b29ee2710578ep-38, 0x1.ce54455c35651p-31, 0x1.eea32538a4639p-4,
      0x1.dcd1cde2e97ffp-2, -0x1.cabfe6ba551f5p-40, -0x1.c7e296ada4009p-7, -0x1.d87ce49aed26dp-35,
      0x1.9a5c633d4f7bfp-26, -0x1.9fe5515dc2024p-24, -0x1.1ef416e7e491bp-34, -0x1.f7e9154ef6ff6p-29,
      0x1.df9e99a7d1f2dp-25, -0x1.8d507276ba431p-37, -0x1.3f011633abc48p-31, 0x1.1d60bd34769f7p-36,
      -0x1.da5a11ca65c7ep-6}},
};

// A form whose entries are +-10^U(-orders, 0), turned by random rotations
// of the tangent and the normal frames when asked: its curvatures spread
// over as many orders, along the frames' axes or across them.
SecondFundamentalForm SpreadForm(std::mt19937_64& random, double orders, bool turned) {
    std::uniform_real_distribution<double> exponent(-orders, 0), sign(-1, 1), angle(0, 2 * std::numbers::pi);
    std::array<double, 18> entries;
    for (double& e : entries) e = std::copysign(std::pow(10.0, exponent(random)), sign(random));
    const SecondFundamentalForm ff = FormFromList(entries);
    if (!turned) return ff;
    const Mat<L> Q = Rotation(angle(random), angle(random), angle(random));
    const Mat<L> P = Rotation(angle(random), angle(random), angle(random));
    return TurnedForm(ff, Q, P);
}

std::string FunctionName(LocusFunction f) {
    constexpr const char* names[] = {"Gauss curvature", "normal component 1", "normal component 2",
                                     "normal component 3", "det T"};
    return names[int(f)];
}

// A function that changes sign beyond a billionth of its size has a locus
// that double evaluation resolves: a curve of some points, every one on it.
constexpr double resolvedSigns = 1e-9;

TEST(TracedLoci, TheCurvesDoNotDependOnTheScaleOfTheForm) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> entry(-1, 1);
    std::vector<std::pair<std::string, SecondFundamentalForm>> forms = {
        {"default map at the default point", FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0))},
        {"a folded Veronese", FoldedVeroneseForm()},
        {"three quadrics", ThreeQuadrics()},
    };
    for (int n = 0; n < 2; ++n)
        forms.push_back(
            {"random form " + std::to_string(n), FormFromEntries([&](int, int, int) { return entry(random); })});
    const double scales[] = {1e-150, 1e-60, 1e-18, 1e-9, 1e-3, 1e3, 1e6, 1e12, 1e18, 1e60, 1e150};
    for (const auto& [name, unit] : forms)
        for (LocusFunction f : locusFunctions) {
            if (!SignsOnTheDisk(unit, f, resolvedSigns).both) continue;
            const int atUnitScale = TraceLocus(unit, f).last + 1;
            for (double scale : scales) {
                SCOPED_TRACE(::testing::Message() << name << ", " << FunctionName(f) << ", scale " << scale);
                const SecondFundamentalForm ff = Scaled(unit, scale);
                const nodeArray curve = TraceLocus(ff, f);
                EXPECT_GE(curve.last + 1, atUnitScale / 2);
                EXPECT_LE(curve.last + 1, atUnitScale * 2);
                EXPECT_EQ(PointsOffTheCurve(ff, f, curve, SignsOnTheDisk(ff, f).largest), 0)
                    << "of " << curve.last + 1 << " points";
            }
        }
}

// The directions of the special points of the asymptotic locus, found on
// its traced segments as the tangent space window finds them: each once, a
// point of the equator and its antipode, the same direction, as one.
std::vector<Vector2> SpecialDirections(const SecondFundamentalForm& ff) {
    constexpr double sameDirection = 1e-6;
    std::vector<Vector2> directions;
    const auto note = [&](Vector2 p) {
        if (std::hypot(p[1], p[2]) > 1 - sameDirection && (p[1] < -sameDirection || (p[1] < sameDirection && p[2] < 0)))
            p = Vector2(-p[1], -p[2]);
        for (const Vector2& q : directions)
            if (std::hypot(p[1] - q[1], p[2] - q[2]) <= sameDirection) return;
        directions.push_back(p);
    };
    TracedLocusFunction traced = LocusFunctionToTrace(ff, LocusFunction::Asymptotic);
    implicitCurve.ComputeImplicitCurve(
        std::move(traced.F), std::move(traced.grad), CheckRangeStereogrCoord,
        [&](const Vector2& prev, const Vector2& cur, int32_t key) {
            Vector2 p;
            if (key == 0 && SpecialPointOnSegment(ff, prev, cur, p)) note(p);
        },
        Vector2(-1.0, -1.0), Vector2(1.0, 1.0), 41, 400, std::move(traced.rounding));
    return directions;
}

// Where T(x) has rank 1 (for three parabolas the centre and the equator's
// points (1, 0) and (0, 1), with their antipodes), whatever the scale; none
// where it has rank 2 at least throughout, however small the form, although
// a weak form's invariants and its matrix are then far below the search's
// absolute tolerances.
TEST(TracedLoci, TheSpecialPointsDoNotDependOnTheScaleOfTheForm) {
    const std::tuple<const char*, SecondFundamentalForm, size_t> forms[] = {
        {"three parabolas", FormOfMap(Parabolas, Vector3(0, 0, 0)), 3},
        {"three quadrics", ThreeQuadrics(), 0},
        {"default map at the default point", FormOfMap(DefaultMap, Vector3(0.1, -0.2, 0.0)), 0},
    };
    for (const auto& [name, unit, expected] : forms) {
        EXPECT_EQ(SpecialDirections(unit).size(), expected) << name;
        for (double scale : {1e-150, 1e-9, 1e-6, 1e-3, 1e3, 1e6, 1e150})
            EXPECT_EQ(SpecialDirections(Scaled(unit, scale)).size(), expected) << name << ", scale " << scale;
    }
}

// Every locus that double evaluation resolves is traced, on the locus, for
// the examples and for a seeded family of forms whose curvatures spread
// over twelve orders of magnitude, every other one turned.
TEST(TracedLoci, FormsWhoseCurvaturesSpreadOverManyOrdersKeepTheirLoci) {
    for (const ExampleForm& example : spreadExamples) {
        SCOPED_TRACE(example.name);
        const SecondFundamentalForm ff = FormFromList(example.entries);
        const Signs signs = SignsOnTheDisk(ff, LocusFunction::GaussCurvature, resolvedSigns);
        ASSERT_TRUE(signs.both);
        const nodeArray curve = TraceLocus(ff, LocusFunction::GaussCurvature);
        EXPECT_GE(curve.last + 1, 300);
        EXPECT_EQ(PointsOffTheCurve(ff, LocusFunction::GaussCurvature, curve, signs.largest), 0)
            << "of " << curve.last + 1 << " points";
    }
    std::mt19937_64 random(3990);
    int traced = 0;
    for (int n = 0; n < 120; ++n) {
        const SecondFundamentalForm ff = SpreadForm(random, 12, n % 2 == 1);
        for (LocusFunction f : locusFunctions) {
            const Signs signs = SignsOnTheDisk(ff, f, resolvedSigns);
            if (!signs.both) continue;
            SCOPED_TRACE(::testing::Message() << "form " << n << ", " << FunctionName(f));
            const nodeArray curve = TraceLocus(ff, f);
            EXPECT_GE(curve.last + 1, 10);
            EXPECT_EQ(PointsOffTheCurve(ff, f, curve, signs.largest), 0) << "of " << curve.last + 1 << " points";
            ++traced;
        }
    }
    EXPECT_GE(traced, 500);
}

// Whether V has no tangent plane that rounding resolves in any direction:
// its Gauss curvature is then traced as the curvature itself, without zeros.
bool NoTangentPlaneAnywhere(const SecondFundamentalForm& ff) {
    return LocusFunctionVanishes(ff, LocusFunction::NormalComponent1) &&
           LocusFunctionVanishes(ff, LocusFunction::NormalComponent2) &&
           LocusFunctionVanishes(ff, LocusFunction::NormalComponent3);
}

// A locus traced at a point far from the origin, where the form's entries
// span tens of orders of magnitude and over much of the disk the function
// is smaller than its own rounding: no traced point lies off the locus.
// Where nothing is drawn although the function changes sign, the tracer
// reports zeros that rounding decides (the window then shows every
// direction as the locus's), or there is no curvature to trace.
void ExpectOnlyWhatRoundingDoesNotDecide(const SecondFundamentalForm& ff, LocusFunction f) {
    SCOPED_TRACE(FunctionName(f));
    int unresolved = 0;
    const nodeArray curve = TraceLocus(ff, f, &unresolved);
    const Signs signs = SignsOnTheDisk(ff, f);
    EXPECT_EQ(PointsOffTheCurve(ff, f, curve, signs.largest), 0) << "of " << curve.last + 1 << " points";
    if (HoldsASegment(curve) || !SignsOnTheDisk(ff, f, resolvedSigns).both) return;
    const bool undefined = f == LocusFunction::GaussCurvature && NoTangentPlaneAnywhere(ff);
    EXPECT_TRUE(unresolved > 0 || undefined);
}

// The default map at v = 99999999 and 9999999999999, as typed into the
// point's field: the Gauss curvature's numerator there never rises above a
// few times its rounding, and was traced as a scribble over the whole disk.
TEST(TracedLoci, FarFromTheOriginTheDefaultMapTracesOnlyWhatRoundingDoesNotDecide) {
    for (double v : {99999999.0, 9999999999999.0}) {
        SCOPED_TRACE(::testing::Message() << "v = " << v);
        const SecondFundamentalForm ff = FormOfMap(DefaultMap, Vector3(0.1, v, 0.0));
        for (LocusFunction f : locusFunctions) ExpectOnlyWhatRoundingDoesNotDecide(ff, f);
    }
}

std::array<Jet, 6> SecondDegreeMap(Jet u, Jet v, Jet w) {
    return {u, v, w, u * u - v * w, v * v + u * w, u * v * w + w * w};
}
std::array<Jet, 6> CubicMap(Jet u, Jet v, Jet w) { return {u, v, w, u * v, v * w + u * u * u, w * u - v * v * v}; }

// Seeded points with one coordinate of size 10^3..10^16, either sign, and
// the others in [-2, 2], of three maps.
TEST(TracedLoci, FarFromTheOriginEveryMapTracesOnlyWhatRoundingDoesNotDecide) {
    const std::pair<const char*, Map> maps[] = {
        {"default map", DefaultMap}, {"second degree map", SecondDegreeMap}, {"cubic map", CubicMap}};
    std::mt19937_64 random(36);
    std::uniform_real_distribution<double> near(-2, 2), exponent(3, 16), sign(-1, 1);
    std::uniform_int_distribution<int> axis(1, 3);
    for (const auto& [name, map] : maps)
        for (int n = 0; n < 40; ++n) {
            Vector3 p(near(random), near(random), near(random));
            const int far = axis(random);
            p[far] = std::copysign(std::pow(10.0, exponent(random)), sign(random));
            SCOPED_TRACE(::testing::Message() << name << " at (" << p[1] << ", " << p[2] << ", " << p[3] << ")");
            const SecondFundamentalForm ff = FormOfMap(map, p);
            for (LocusFunction f : locusFunctions) ExpectOnlyWhatRoundingDoesNotDecide(ff, f);
        }
}

// A Veronese that is a curve, V = phi(x) e, has no tangent plane in any
// direction: its curvature's numerator is rounding noise throughout, and no
// parabolic curve is traced, along the frame's axes or across them.
TEST(TracedLoci, WithoutATangentPlaneAnywhereNoParabolicCurveIsTraced) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> entry(-1, 1);
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        std::array<double, 6> lambda;  // phi's coefficients, in the order of FormFromList's pairs
        for (double& x : lambda) x = entry(random);
        Vector3 e(entry(random), entry(random), entry(random));
        if (n == 0) {
            lambda = {2, 0, 0, 0, 0, 0};
            e = Vector3(1.0, 0.0, 0.0);
        }
        std::array<double, 18> entries;
        for (size_t pair = 0; pair < 6; ++pair)
            for (int k = 1; k <= 3; ++k) entries[3 * pair + size_t(k) - 1] = lambda[pair] * e[k];
        EXPECT_EQ(TraceLocus(FormFromList(entries), LocusFunction::GaussCurvature).last, -1);
    }
}

// The curvature is traced as its numerator at the unit direction: its sign
// is that of the numerator in quadruple precision, and it takes the same
// value at the antipodal direction, on the other hemisphere, where a step of
// the tracer that overshoots the disk lands.
TEST(TracedLoci, TheTracedCurvatureIsItsNumeratorAtTheUnitDirection) {
    const SecondFundamentalForm ff = FoldedVeroneseForm();
    const R2ToR1Function F = LocusFunctionToTrace(ff, LocusFunction::GaussCurvature).F;
    const Quad largest = SignsOnTheDisk(ff, LocusFunction::GaussCurvature).largest;
    int compared = 0;
    for (double u = -0.95; u < 1; u += 0.1)
        for (double v = -0.95; v < 1; v += 0.1) {
            const Vector2 p(u, v);
            const double r2 = u * u + v * v;
            const Quad G = QuadLocusForm(ff, LocusFunction::GaussCurvature, p);
            if (r2 >= 1 || Magnitude(G) < largest / 1000) continue;
            ++compared;
            EXPECT_EQ(F(p) > 0, G > 0) << u << ", " << v;
            EXPECT_NEAR(F(Vector2(-u / r2, -v / r2)), F(p), 1e-12 * std::fabs(F(p))) << u << ", " << v;
        }
    EXPECT_GT(compared, 200);
}

// With B13 = B23 = 0 the Veronese is a cone whose vertex is the equator's
// image: II(x, e3) vanishes there, and with it the normal Vu x Vv. The
// traced numerator has no value there, where the curvature has none, and
// has one within the disk.
TEST(TracedLoci, TheTracedCurvatureHasNoValueWhereThereIsNoTangentPlane) {
    const SecondFundamentalForm cone =
        FormFromList({1, 0.2, -0.3, 0.4, 0.8, 0.1, 0, 0, 0, -0.5, 0.3, 0.9, 0, 0, 0, 0.6, -0.7, 0.2});
    const R2ToR1Function F = LocusFunctionToTrace(cone, LocusFunction::GaussCurvature).F;
    for (double t = 0; t < 6.28; t += 0.5) {
        EXPECT_TRUE(std::isnan(F(Vector2(std::cos(t), std::sin(t))))) << t;
        EXPECT_EQ(GaussCurvVeronese(cone, Vector2(std::cos(t), std::sin(t))), noCurvatureValue) << t;
        EXPECT_TRUE(std::isfinite(F(Vector2(0.5 * std::cos(t), 0.5 * std::sin(t))))) << t;
    }
}

}  // namespace
