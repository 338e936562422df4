/*
 * Tests the pipeline that takes derivatives of a map from three-space into six-space at a point
 * and turns them into orthonormal tangent and normal frames, the second fundamental form, the mean
 * curvature and the Veronese surface drawn from them. The free functions are checked against
 * Expected, which is built separately from a thin QR of the Jacobian and raw second derivatives.
 * TMapR3R6 is tested through a fixture that records its clear and wash callbacks and counts its
 * random draws. Each test selects a source with UseDerivativeSource and calls ComputeVeroneseData
 * before reading vertices, SecondFF or the focal function. A failing point must leave the stored
 * drawing data bit for bit unchanged.
 */
#include "geometry/FMapR3R6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "tests/support/Differences.h"
#include "tests/support/ExplicitMaps.h"
#include "tests/support/Forms.h"

namespace {

using namespace testmaps;

// Largest absolute component over the 1-based indices 1..6, used to make tolerances relative to
// the size of a vector.
double MaxAbs(const Vector6& v) {
    double m = 0;
    for (int i = 1; i <= 6; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

// Everything about a point computed independently of the code under test.
struct Expected {
    // Thin QR of the Jacobian; the tests compare the columns of Q to the tangent frame tt.
    ThinQR qr;
    std::array<Vector3, 3> X;  // domain preimages of the frame
    std::array<std::array<Vector6, 3>, 3> II;  // II(X_a, X_b) in six-space
    // Mean curvature vector in six-space, the trace of II divided by 3.
    Vector6 H;

    Expected(const Map& f, const Vector3& p) : qr(QrOfJacobian(f, p)), X(TangentPreimages(qr)) {
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) II[a][b] = NormalPart(qr, D2(f, p, X[a], X[b]));
        // With an orthonormal preimage frame the trace is the sum of the diagonal II(X_a, X_a), so
        // H is their average.
        for (int i = 1; i <= 6; ++i) H[i] = (II[0][0][i] + II[1][1][i] + II[2][2][i]) / 3;
    }

    // The Veronese point of the unit tangent vector at (t, s), minus H, in six-space.
    Vector6 VeroneseMinusH(double t, double s) const {
        // Unit vector with polar angle t and azimuth s; for example t = pi/2, s = 0 gives (1, 0,
        // cos(pi/2)), so the result is II[0][0] - H.
        const double x[3] = {std::sin(t) * std::cos(s), std::sin(t) * std::sin(s), std::cos(t)};
        Vector6 v;
        for (int i = 1; i <= 6; ++i) {
            // Summed in long double so that rounding here stays well below the 1e-13 tolerances of
            // the checks.
            long double sum = -H[i];
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) sum += static_cast<long double>(x[a]) * x[b] * II[a][b][i];
            v[i] = static_cast<double>(sum);
        }
        return v;
    }
};

// Coordinates of a six-space vector of the normal space in the frame nn.
Vector3 InFrame(const Vector6x3& nn, const Vector6& v) {
    // nn holds an orthonormal normal frame in slots 1..3, so dot products give the coordinates of
    // any v in the normal space.
    return Vector3(Dot6(v, nn[1]), Dot6(v, nn[2]), Dot6(v, nn[3]));
}

struct MapCase {
    const char* name;
    Map f;
    Vector3 p;
};

// Points where the three partial derivatives are independent, so every frame exists; the default
// map is tried at two points.
std::vector<MapCase> RegularCases() {
    return {
        {"flat", Flat, Vector3(0.3, -0.2, 0.5)},
        {"three parabolas", Parabolas, Vector3(0.3, -0.2, 0.5)},
        {"flat torus", FlatTorus, Vector3(0.4, 1.1, -2.0)},
        {"sphere graph", SphereGraph, Vector3(0.3, -0.4, 0.5)},
        {"default map", DefaultMap, Vector3(0.1, -0.2, 0.0)},
        {"default map elsewhere", DefaultMap, Vector3(0.7, 0.35, -0.45)},
    };
}

TEST(PointPipeline, DerivativesFramesAndFormMatchAnIndependentComputation) {
    for (const auto& c : RegularCases()) {
        SCOPED_TRACE(c.name);
        const Expected ex(c.f, c.p);
        Vector6 xx;
        Vector6x3 xp;
        Vector6x33 xs;
        // Fills the value xx, the first partials xp[a] and the second partials xs(a, b) at p.
        PointDerivativesFromSecondD(c.p, SourceOf(c.f), xx, xp, xs);
        for (int a = 1; a <= 3; ++a) {
            // First derivatives must match exactly, not just to a tolerance.
            EXPECT_EQ(xp[a], D1(c.f, c.p, E(a)));
            for (int b = 1; b <= 3; ++b) {
                const Vector6 d2 = D2(c.f, c.p, E(a), E(b));  // mixed partials without polarisation
                for (int i = 1; i <= 6; ++i) EXPECT_NEAR(xs(a, b)[i], d2[i], 1e-15 * (1 + MaxAbs(d2)));
            }
        }

        matrix33 gg;
        // gg is the first fundamental form, which the orthonormalisation uses together with xp.
        ComputeCoeffsFFF(xp, gg);
        Vector6x3 tt;
        matrix33 ttc;
        // Returns false when the partials are dependent, as DependentPartialDerivativesHaveNoFrame
        // checks.
        ASSERT_TRUE(ComputeOrthonormalTangentBasis(xp, gg, tt, ttc));
        Vector6x3 nn;
        DefineOrthonormalNormalBasis(tt, nn);
        for (int a = 1; a <= 3; ++a) {
            // tt must agree with the Q columns, signs included, not merely span the same space.
            for (int i = 1; i <= 6; ++i) EXPECT_NEAR(tt[a][i], static_cast<double>(ex.qr.Q[i - 1][a - 1]), 1e-14);
            for (int b = 1; b <= 3; ++b) {
                const double delta = a == b ? 1.0 : 0.0;
                EXPECT_NEAR(Dot6(tt[a], tt[b]), delta, 1e-15);
                EXPECT_NEAR(Dot6(nn[a], nn[b]), delta, 1e-15);
                EXPECT_NEAR(Dot6(tt[a], nn[b]), 0.0, 1e-15);
                // A zero upper triangle of ttc means tt[a] is a combination of xp[1..a] only, the
                // order of Gram-Schmidt.
                if (b > a) {
                    EXPECT_EQ(ttc(a, b), 0.0);
                }
            }
            // ttc carries the partial derivatives into the frame.
            for (int i = 1; i <= 6; ++i) {
                long double s = 0;
                for (int b = 1; b <= 3; ++b) s += static_cast<long double>(ttc(a, b)) * xp[b][i];
                EXPECT_NEAR(static_cast<double>(s), tt[a][i], 1e-15);
            }
        }

        SecondFundamentalForm ff;
        // bb(a, b, k) is II of the frame vectors a and b in normal direction k.
        ComputeSecondFFGeneratingVectors(xs, nn, ttc, ff);
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b) {
                const Vector6& II = ex.II[a - 1][b - 1];
                const Vector3 inFrame = InFrame(nn, II);
                for (int k = 1; k <= 3; ++k) {
                    EXPECT_NEAR(ff.bb(a, b, k), inFrame[k], 1e-13 * (1 + MaxAbs(II)));
                    // Symmetry is exact, not merely within a tolerance.
                    EXPECT_EQ(ff.bb(a, b, k), ff.bb(b, a, k));
                }
            }
        const Vector3 H = InFrame(nn, ex.H);
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(ff.meanCurv[k], H[k], 1e-13);
            // The combinations (B11 - B22)/2 and (B11 + B22 - 2 B33)/4 are stored precomputed; the
            // Gram test below builds the same ones.
            EXPECT_NEAR(ff.bb1m2[k], (ff.bb(1, 1, k) - ff.bb(2, 2, k)) / 2, 1e-15);
            EXPECT_NEAR(ff.bb12mTwo3[k], (ff.bb(1, 1, k) + ff.bb(2, 2, k) - 2 * ff.bb(3, 3, k)) / 4, 1e-15);
        }
    }
}

TEST(PointPipeline, FramesOfCoordinateSubspaces) {
    struct Case {
        const char* name;
        Map f;
        std::array<int, 3> tangentAxes;
    };
    // FlatReversed sends the first coordinate to axis 3, so its first frame vector is e3, not e1.
    const std::vector<Case> cases = {{"identity", Flat, {1, 2, 3}}, {"reversed", FlatReversed, {3, 2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vector6 xx;
        Vector6x3 xp, tt, nn;
        Vector6x33 xs;
        matrix33 gg, ttc;
        PointDerivativesFromSecondD(Vector3(0.5, -1, 2), SourceOf(c.f), xx, xp, xs);
        ComputeCoeffsFFF(xp, gg);
        ASSERT_TRUE(ComputeOrthonormalTangentBasis(xp, gg, tt, ttc));
        DefineOrthonormalNormalBasis(tt, nn);
        for (int a = 1; a <= 3; ++a) {
            Vector6 t, n;
            t[c.tangentAxes[a - 1]] = 1;
            n[a + 3] = 1;  // the first of equal projections wins: e4, e5, e6
            EXPECT_EQ(tt[a], t);
            EXPECT_EQ(nn[a], n);
            // The partials are already orthonormal here, so for both cases ttc is the identity.
            for (int b = 1; b <= 3; ++b) EXPECT_EQ(ttc(a, b), a == b ? 1.0 : 0.0);
        }
    }
}

// Each case makes the Jacobian rank-deficient at p: one column is zero, or in the last case the
// first two columns are equal.
TEST(PointPipeline, DependentPartialDerivativesHaveNoFrame) {
    const std::vector<MapCase> cases = {
        {"w missing", [](Jet u, Jet v, Jet) { return std::array<Jet, 6>{u, v, 0, 0, 0, 0}; }, Vector3(0.1, 0.2, 0.3)},
        {"cube in w at w = 0", CubeInW, Vector3(0.1, 0.2, 0.0)},
        {"u missing", [](Jet, Jet v, Jet w) { return std::array<Jet, 6>{v, w, v * w, 0, 0, 0}; },
         Vector3(0.1, 0.2, 0.3)},
        {"parallel partials", [](Jet u, Jet v, Jet w) { return std::array<Jet, 6>{u + v, u + v, w, 0, 0, 0}; },
         Vector3(0.1, 0.2, 0.3)},
    };
    for (const auto& c : cases) {
        Vector6 xx;
        Vector6x3 xp, tt;
        Vector6x33 xs;
        matrix33 gg, ttc;
        PointDerivativesFromSecondD(c.p, SourceOf(c.f), xx, xp, xs);
        ComputeCoeffsFFF(xp, gg);
        EXPECT_FALSE(ComputeOrthonormalTangentBasis(xp, gg, tt, ttc)) << c.name;
    }
}

// ---------------------------------------------------------------------------
// The geometry object.

class MapTest : public ::testing::Test {
protected:
    // events and randomCalls are declared before map, so they exist when map's constructor runs;
    // the random source always returns 0.5 and counts each draw.
    MapTest()
        : map(50, {[this] { events.push_back("clear"); }, [this] { events.push_back("wash"); }}, [this] {
              ++randomCalls;
              return 0.5;
          }) {}

    void Use(const Map& f) { map.UseDerivativeSource(SourceOf(f)); }

    // Copies the drawing-data part of map, a snapshot that later calls must not change.
    VeroneseDrawingData DrawingData() const { return map; }

    std::vector<std::string> events;
    int randomCalls = 0;
    TMapR3R6 map;
};

// Exact equality: a failed or unrelated call must leave every field bit for bit the same.
void ExpectSameDrawingData(const VeroneseDrawingData& a, const VeroneseDrawingData& b) {
    EXPECT_EQ(a.bb, b.bb);
    EXPECT_EQ(a.bb1m2, b.bb1m2);
    EXPECT_EQ(a.bb12mTwo3, b.bb12mTwo3);
    EXPECT_EQ(a.meanCurv, b.meanCurv);
    EXPECT_EQ(a.min3DNorm, b.min3DNorm);
    EXPECT_EQ(a.max3DNorm, b.max3DNorm);
}

TEST_F(MapTest, InvariantsOfMapsWithKnownCurvature) {
    struct Case {
        const char* name;
        Map f;
        Vector3 p;
        // A negative hnorm or energy means the value is computed independently through Expected.
        int secFFRank, veronRank;
        double hnorm, energy;
    };
    const double r3 = std::sqrt(3.0);
    const double e5 = 4 * std::sqrt(5.0) / 3;
    const std::vector<Case> cases = {
        {"flat", Flat, Vector3(0.3, -0.2, 0.5), 0, 0, 0, 0},
        {"three parabolas at 0", Parabolas, Vector3(0, 0, 0), 3, 2, 2 / r3, 2},
        {"B11 = B33, B22 = 0",
         [](Jet u, Jet v, Jet w) { return std::array<Jet, 6>{u, v, w, 2 * u * u + 2 * w * w, u * u + w * w, 0}; },
         Vector3(0, 0, 0), 1, 1, e5, e5},
        {"flat torus", FlatTorus, Vector3(0.4, 1.1, -2.0), 3, 2, 1 / r3, 1},
        {"umbilic sphere graph of radius 2", SphereGraph, Vector3(0.3, -0.4, 0.5), 1, 0, 0.5, 0.5},
        {"default map", DefaultMap, Vector3(0.1, -0.2, 0.0), 3, 3, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Use(c.f);
        double hnorm = c.hnorm, energy = c.energy;
        if (hnorm < 0) {
            // Independent values: |H| and the energy from II in six-space.
            const Expected ex(c.f, c.p);
            hnorm = Norm6(ex.H);
            long double diag = 0, mixed = 0;
            for (int a = 0; a < 3; ++a) {
                diag += Norm6(ex.II[a][a]);
                for (int b = a + 1; b < 3; ++b) mixed += Norm6(ex.II[a][b]);
            }
            // The energy is (sum of |B_aa| plus twice the sum of |B_ab| for a < b) / 3, with norms
            // taken unsquared.
            energy = static_cast<double>((diag + 2 * mixed) / 3);
        }
        int secFF = -1, veron = -1;
        double h = -1, en = -1;
        ASSERT_TRUE(map.ComputeVeroneseInvariants(c.p, secFF, veron, h, en));
        EXPECT_EQ(secFF, c.secFFRank);
        EXPECT_EQ(veron, c.veronRank);
        EXPECT_NEAR(h, hnorm, 1e-14);
        EXPECT_NEAR(en, energy, 1e-14);
        double value = -1;
        ASSERT_TRUE(map.NormOfH(c.p, value));
        // NormOfH, backF and MeanCurvEnergy must return the very doubles that
        // ComputeVeroneseInvariants returned.
        EXPECT_EQ(value, h);
        ASSERT_TRUE((map.*map.backF)(c.p, value));
        EXPECT_EQ(value, h);
        ASSERT_TRUE(map.MeanCurvEnergy(c.p, value));
        EXPECT_EQ(value, en);
    }
    EXPECT_TRUE(events.empty());  // only ComputeVeroneseData talks to the window
}

TEST_F(MapTest, DefaultMapSpansTheWholeNormalSpace) {
    // Independent check of the ranks claimed above: some three of the
    // Veronese directions have a Gram determinant far from 0.
    const Expected ex(DefaultMap, Vector3(0.1, -0.2, 0.0));
    std::array<Vector6, 5> v;
    for (int i = 1; i <= 6; ++i) {
        // The five Veronese directions: the two diagonal combinations stored in the form, plus
        // B12, B13 and B23.
        v[0][i] = (ex.II[0][0][i] + ex.II[1][1][i] - 2 * ex.II[2][2][i]) / 4;
        v[1][i] = (ex.II[0][0][i] - ex.II[1][1][i]) / 2;
        v[2][i] = ex.II[0][1][i];
        v[3][i] = ex.II[0][2][i];
        v[4][i] = ex.II[1][2][i];
    }
    double best = 0;
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            for (int c = b + 1; c < 5; ++c) {
                const std::array<int, 3> idx = {a, b, c};
                matrix33 G;
                for (int x = 1; x <= 3; ++x)
                    for (int y = 1; y <= 3; ++y) G(x, y) = Dot6(v[idx[x - 1]], v[idx[y - 1]]);
                // A Gram determinant is positive only if its three vectors are independent, so the
                // best of the ten triples shows whether rank 3 is reached.
                best = std::max(best, Determinant33(G));
            }
    EXPECT_GT(best, 1e-4);
}

TEST_F(MapTest, VeroneseBoxIsThatOfTheSamples) {
    for (const auto& c : RegularCases()) {
        SCOPED_TRACE(c.name);
        Use(c.f);
        ASSERT_TRUE(map.ComputeVeroneseData(c.p, 50));
        const Expected ex(c.f, c.p);
        // Sentinels of plus and minus 1e20 guarantee that the first sample sets both lo and hi.
        Vector3 lo = Vector3(1e20, 1e20, 1e20), hi = Vector3(-1e20, -1e20, -1e20);
        // A 21 by 21 sample of t and s over [0, pi] in steps of pi/20; the box the map reports
        // must match it within 1e-13.
        for (int i = 0; i <= 20; ++i)
            for (int j = 0; j <= 20; ++j) {
                const Vector3 v =
                    InFrame(map.nn, ex.VeroneseMinusH(i * std::numbers::pi / 20, j * std::numbers::pi / 20));
                for (int k = 1; k <= 3; ++k) {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
            }
        for (int k = 1; k <= 3; ++k) {
            EXPECT_NEAR(map.min3DNorm[k], lo[k], 1e-13);
            EXPECT_NEAR(map.max3DNorm[k], hi[k], 1e-13);
        }
    }
    // A single parabola: the first component of V - H is 2 sin^2 t cos^2 s - 2/3.
    Use(OneParabola);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0, 0, 0), 50));
    // The formula in the comment above peaks at 2 - 2/3 = 4/3 at t = pi/2, s = 0, and bottoms out
    // at -2/3 wherever sin t cos s = 0; the other two components are zero.
    const Vector3 lo = Vector3(-2.0 / 3, 0, 0), hi = Vector3(4.0 / 3, 0, 0);
    for (int k = 1; k <= 3; ++k) {
        EXPECT_NEAR(map.min3DNorm[k], lo[k], 1e-15);
        EXPECT_NEAR(map.max3DNorm[k], hi[k], 1e-15);
    }
}

TEST_F(MapTest, VeroneseMeshPositionsAndNormals) {
    const Vector3 p = Vector3(0.7, 0.35, -0.45);
    Use(DefaultMap);
    const int grid = 12;
    ASSERT_TRUE(map.ComputeVeroneseData(p, grid));
    const Expected ex(DefaultMap, p);
    // Fields that ComputeVeroneseVertexes must leave alone; only pos and nor may be written.
    pointData sentinel;
    sentinel.proj = Vector3(7, 7, 7);
    sentinel.projF = Vector3(8, 8, 8);
    sentinel.c3 = 9;
    sentinel.key = {10, 11};
    sentinel.inside = true;
    pointDataGrid pd(grid + 1, std::vector<pointData>(grid + 1, sentinel));
    map.ComputeVeroneseVertexes(pd);

    // step is the mesh spacing in both angles; h is the central-difference step for the tangents.
    const double step = std::numbers::pi / grid, h = 1e-5;
    for (int i = 0; i <= grid; ++i)
        for (int j = 0; j <= grid; ++j) {
            const double t = i * step, s = j * step;
            const pointData& v = pd[i][j];
            const Vector3 pos = InFrame(map.nn, ex.VeroneseMinusH(t, s));
            for (int k = 1; k <= 3; ++k) EXPECT_NEAR(v.pos[k], pos[k], 1e-13);
            ASSERT_FALSE(IsDegenerateNormal(v.nor));
            EXPECT_NEAR(Norm3(v.nor), 1.0, 1e-15);
            // Orthogonal to the surface: to dV/dt, and to dV/ds away from the poles.
            Vector3 dt, ds;
            const Vector3 tp = InFrame(map.nn, ex.VeroneseMinusH(t + h, s));
            const Vector3 tm = InFrame(map.nn, ex.VeroneseMinusH(t - h, s));
            const Vector3 sp = InFrame(map.nn, ex.VeroneseMinusH(t, s + h));
            const Vector3 sm = InFrame(map.nn, ex.VeroneseMinusH(t, s - h));
            for (int k = 1; k <= 3; ++k) {
                dt[k] = (tp[k] - tm[k]) / (2 * h);
                // Dividing by sin t rescales the s-tangent, which vanishes at the poles; the
                // 1e-300 floor avoids division by zero at t = 0, where the check is skipped
                // anyway.
                ds[k] = (sp[k] - sm[k]) / (2 * h) / std::max(std::sin(t), 1e-300);
            }
            // Central differences carry an error of order h^2, hence the loose 1e-8 bound.
            EXPECT_NEAR(Dot3(v.nor, dt), 0.0, 1e-8 * (1 + Norm3(dt)));
            if (i != 0 && i != grid) {
                EXPECT_NEAR(Dot3(v.nor, ds), 0.0, 1e-8 * (1 + Norm3(ds)));
            }
            EXPECT_EQ(v.proj, sentinel.proj);
            EXPECT_EQ(v.projF, sentinel.projF);
            EXPECT_EQ(v.c3, sentinel.c3);
            EXPECT_EQ(v.key, sentinel.key);
            EXPECT_EQ(v.inside, sentinel.inside);
        }
    EXPECT_EQ(randomCalls, 0);  // no vertex needed a perturbed retry
}

TEST_F(MapTest, SingularVerticesOfTheVeroneseGetANormalNearby) {
    // Here B13 and B23 are parallel, so both tangents of the Veronese at the
    // pole t = 0 lie on one line, as they do at t = pi/2, s = 0.
    Use(DefaultMap);
    const int grid = 12;
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), grid));
    pointDataGrid pd(grid + 1, std::vector<pointData>(grid + 1));
    map.ComputeVeroneseVertexes(pd);
    for (const auto& row : pd)
        for (const auto& v : row) {
            ASSERT_FALSE(IsDegenerateNormal(v.nor));
            EXPECT_NEAR(Norm3(v.nor), 1.0, 1e-15);
        }
    // Each retry draws two random numbers, the same assumption the flat-map test makes.
    EXPECT_EQ(randomCalls, 2 * (grid + 2));  // one retry for each of the grid + 2 vertices
}

// The Veronese of the form times S is the Veronese of the form times S, and
// its normals are those of the form: at S a power of two bit for bit, at a
// power of ten to rounding, and the vertices without a normal (the corners
// of the flat triangle of the product of parabolas, where both tangents are
// rounding residue) are the same at every size where the tangents' cross
// product, of size S^2, is a normal double.
TEST(VeroneseNormals, TheFormTimesAnyFactorHasTheNormalsOfTheForm) {
    const Vector3 o(0, 0, 0);
    struct Case {
        const char* name;
        SecondFundamentalForm ff;
    };
    // Flat triangle: B_kk = 2 e_k and every mixed entry zero.
    const Case cases[] = {
        {"folded", FoldedVeroneseForm()},
        {"flat triangle",
         FormFromVectors({{Vector3(2, 0, 0), o, o}, {o, Vector3(0, 2, 0), o}, {o, o, Vector3(0, 0, 2)}})},
    };
    const int grid = 50;
    // The same angle table serves every factor, so only the scaling differs between n and unit.
    const SinCosTable mesh(grid);
    for (const Case& c : cases) {
        int withoutNormal = 0;
        // Factors are powers of two and of ten on both sides of 1; even 2^-400 squared is 2^-800,
        // which is still a normal double.
        for (const double S : {0x1p-400, 0x1p-40, 1e-120, 1e-12, 1e-8, 1e8, 1e12, 1e120, 0x1p40, 0x1p400}) {
            const SecondFundamentalForm scaled = Scaled(c.ff, S);
            // True only for an exact power of two: 0x1p40 gives 40 == 40, while 1e8 gives ilogb 26
            // against log2 of about 26.58.
            const bool exact = std::ilogb(S) == std::log2(S);
            for (int i = 0; i <= grid; ++i)
                for (int j = 0; j <= grid; ++j) {
                    const VeroneseAngles a = VeroneseAngles::FromTable(mesh, i, j);
                    const Vector3 unit = VeroneseNormal(c.ff, a, SquaredSizeOfVeronese(c.ff)),
                                  n = VeroneseNormal(scaled, a, SquaredSizeOfVeronese(scaled));
                    // Counted for every factor; only whether the total is zero matters below.
                    withoutNormal += IsDegenerateNormal(unit);
                    // Degeneracy must not depend on the scale.
                    ASSERT_EQ(IsDegenerateNormal(n), IsDegenerateNormal(unit))
                        << c.name << " " << S << " " << i << "," << j;
                    if (IsDegenerateNormal(unit)) continue;
                    if (exact) {
                        ASSERT_EQ(n, unit) << c.name << " " << S << " " << i << "," << j;
                    } else {
                        // The form's entries are rounded once each after the
                        // product with S; the cross product of tangents at an
                        // angle of at least a thousandth keeps that within a
                        // thousand units of the last place.
                        for (int k = 1; k <= 3; ++k)
                            ASSERT_NEAR(n[k], unit[k], 1e3 * std::numeric_limits<double>::epsilon())
                                << c.name << " " << S << " " << i << "," << j;
                    }
                }
        }
        // The flat triangle must have vertices without a normal, while the folded form must have
        // none.
        if (std::string(c.name) == "flat triangle") {
            EXPECT_GT(withoutNormal, 0);
        } else {
            EXPECT_EQ(withoutNormal, 0);
        }
    }
}

TEST_F(MapTest, FlatMapHasAPointVeroneseWithoutNormals) {
    Use(Flat);
    const int grid = 6;
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.2, 0.1, -0.3), grid));
    // A flat map has an all-zero form, H and box, so its Veronese is the single point 0.
    EXPECT_EQ(map.bb, matrix333{});
    EXPECT_EQ(map.meanCurv, Vector3{});
    EXPECT_EQ(map.min3DNorm, Vector3{});
    EXPECT_EQ(map.max3DNorm, Vector3{});
    pointDataGrid pd(grid + 1, std::vector<pointData>(grid + 1));
    map.ComputeVeroneseVertexes(pd);
    for (const auto& row : pd)
        for (const auto& v : row) {
            EXPECT_EQ(v.pos, Vector3{});
            EXPECT_TRUE(IsDegenerateNormal(v.nor));
        }
    // Every vertex retried a bounded number of times, two random numbers each.
    const int vertices = (grid + 1) * (grid + 1);
    EXPECT_GT(randomCalls, 0);
    // Equal retry counts on every vertex make the total a multiple of 2 * vertices, and at most
    // 100 retries each caps it at 9800.
    EXPECT_EQ(randomCalls % (2 * vertices), 0);
    EXPECT_LE(randomCalls, 2 * 100 * vertices);
}

TEST_F(MapTest, VeroneseMeshMustHaveTheMeshSize) {
    Use(DefaultMap);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), 10));
    // Ten rows where grid + 1 = 11 are needed must throw, and so must one short row.
    pointDataGrid fewRows(10, std::vector<pointData>(11));
    EXPECT_THROW(map.ComputeVeroneseVertexes(fewRows), Exception);
    pointDataGrid shortRow(11, std::vector<pointData>(11));
    shortRow[10].resize(10);
    EXPECT_THROW(map.ComputeVeroneseVertexes(shortRow), Exception);
    pointDataGrid larger(12, std::vector<pointData>(12));
    // A larger grid is accepted, so only a lower bound on the size is enforced.
    EXPECT_NO_THROW(map.ComputeVeroneseVertexes(larger));
    // A grid of 0 is rejected.
    EXPECT_THROW(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), 0), Exception);
}

TEST_F(MapTest, AGridChangeRebuildsTheMeshAngles) {
    const Vector3 p = Vector3(0.1, -0.2, 0.0);
    Use(DefaultMap);
    const Expected ex(DefaultMap, p);
    // Shrinks and then grows the grid, so stale angle tables in either direction would show up.
    for (int grid : {50, 7, 9}) {
        ASSERT_TRUE(map.ComputeVeroneseData(p, grid));
        EXPECT_EQ(map.gr, grid);
        pointDataGrid pd(grid + 1, std::vector<pointData>(grid + 1));
        map.ComputeVeroneseVertexes(pd);
        // The vertex at i = grid - 1, j = 1 depends on pi/grid, so it moves whenever the grid
        // changes.
        const Vector3 last =
            InFrame(map.nn, ex.VeroneseMinusH(std::numbers::pi * (grid - 1) / grid, std::numbers::pi / grid));
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(pd[grid - 1][1].pos[k], last[k], 1e-13);
    }
}

TEST_F(MapTest, SingularPointKeepsTheDrawingData) {
    const Vector3 good = Vector3(0.1, -0.2, 0.0);
    Use(DefaultMap);
    ASSERT_TRUE(map.ComputeVeroneseData(good, 50));
    // A successful call emits one "clear".
    EXPECT_EQ(events, std::vector<std::string>{"clear"});
    const VeroneseDrawingData before = DrawingData();

    Use(CubeInW);
    const Vector3 singular = Vector3(0.1, 0.2, 0.0);
    EXPECT_FALSE(map.ComputeVeroneseData(singular, 50));
    // The failing call emits "clear" and then "wash", and keeps the previous drawing data.
    EXPECT_EQ(events, (std::vector<std::string>{"clear", "clear", "wash"}));
    ExpectSameDrawingData(DrawingData(), before);

    // Distinct sentinels show that the failing calls write none of their outputs.
    int secFF = 41, veron = 42;
    double h = 43, en = 44, value = 45;
    EXPECT_FALSE(map.ComputeVeroneseInvariants(singular, secFF, veron, h, en));
    EXPECT_FALSE(map.NormOfH(singular, value));
    EXPECT_FALSE(map.MeanCurvEnergy(singular, value));
    EXPECT_EQ(secFF, 41);
    EXPECT_EQ(veron, 42);
    EXPECT_EQ(h, 43);
    EXPECT_EQ(en, 44);
    EXPECT_EQ(value, 45);
    // The invariant queries emit no window events.
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(MapTest, InvariantsLeaveTheDrawingDataAlone) {
    Use(DefaultMap);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), 50));
    const VeroneseDrawingData before = DrawingData();
    int secFF, veron;
    double h, en, value;
    Use(Parabolas);
    ASSERT_TRUE(map.ComputeVeroneseInvariants(Vector3(0.5, 0.5, 0.5), secFF, veron, h, en));
    // A different source and different points still must not touch the stored drawing data.
    ASSERT_TRUE(map.NormOfH(Vector3(0.5, 0.1, 0.5), value));
    ASSERT_TRUE(map.MeanCurvEnergy(Vector3(0.2, 0.5, 0.5), value));
    ExpectSameDrawingData(DrawingData(), before);
}

TEST_F(MapTest, NonFiniteDataAreTreatedAsASingularPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        SecondDerivativeSource source;
    };
    const SecondDerivativeSource parabolas = SourceOf(Parabolas);
    const std::vector<Case> cases = {
        {"NaN value",
         [&](int k, const double* x, double r[3]) {
             // Each case wraps the parabola source and corrupts one output slot for one value of
             // k.
             parabolas(k, x, r);
             if (k == 6) r[0] = nan;
         }},
        {"infinite second derivative",
         [&](int k, const double* x, double r[3]) {
             parabolas(k, x, r);
             if (k == 4) r[2] = inf;
         }},
        {"NaN first derivative",
         [&](int k, const double* x, double r[3]) {
             parabolas(k, x, r);
             if (k == 2) r[1] = nan;
         }},
        // Finite derivatives whose first fundamental form overflows.
        {"overflowing frame", SourceOf([](Jet u, Jet v, Jet w) {
             // Partials of size 1e200 give first-form entries of 1e400, beyond the double range.
             const Jet big(1e200);
             return std::array<Jet, 6>{big * u, big * v, big * w, u * u, v * v, w * w};
         })},
        // Finite frames whose form overflows.
        {"overflowing form", SourceOf([](Jet u, Jet v, Jet w) {
             const Jet big(1e300);
             return std::array<Jet, 6>{u, v, w, big * u * u, big * v * v, big * big * w * w};
         })},
    };
    const Vector3 good = Vector3(0.1, -0.2, 0.0);
    const Vector3 p = Vector3(0.3, 0.2, 0.1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Events are reset per case so that each case is checked alone.
        events.clear();
        Use(DefaultMap);
        // A successful point first, so there is drawing data for the failure to preserve.
        ASSERT_TRUE(map.ComputeVeroneseData(good, 50));
        const VeroneseDrawingData before = DrawingData();
        map.UseDerivativeSource(c.source);
        EXPECT_FALSE(map.ComputeVeroneseData(p, 50));
        EXPECT_EQ(events, (std::vector<std::string>{"clear", "clear", "wash"}));
        ExpectSameDrawingData(DrawingData(), before);
        int secFF, veron;
        double h, en, value;
        EXPECT_FALSE(map.ComputeVeroneseInvariants(p, secFF, veron, h, en));
        EXPECT_FALSE(map.NormOfH(p, value));
        EXPECT_FALSE(map.MeanCurvEnergy(p, value));
    }
}

TEST_F(MapTest, SecondFFIsTheShiftedVeronesePoint) {
    const Vector3 p = Vector3(0.1, -0.2, 0.0);
    Use(DefaultMap);
    ASSERT_TRUE(map.ComputeVeroneseData(p, 50));
    const Expected ex(DefaultMap, p);
    for (const auto& [t, s] : std::vector<std::pair<double, double>>{{0, 0}, {0.3, 2.9}, {1.7, 0.4}, {3.1, 3.1}}) {
        Vector2 q;
        q[1] = t;
        q[2] = s;
        // SecondFF takes (t, s) in q[1], q[2] and returns the Veronese point minus H in the frame
        // nn, including at the pole t = 0.
        const Vector3 v = map.SecondFF(q);
        const Vector3 expected = InFrame(map.nn, ex.VeroneseMinusH(t, s));
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(v[k], expected[k], 1e-13);
    }
}

TEST_F(MapTest, FocalLocusFunctionAndGradient) {
    // Three parabolas at 0: B^k = 2 e_k e_k^T, so the function is prod (2 u_k - 1).
    Use(Parabolas);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0, 0, 0), 50));
    const Vector3 u = Vector3(0.3, -1.25, 2.0);
    // For u = (0.3, -1.25, 2) the factors are -0.4, -3.5 and 3, so the function is 4.2 and the
    // gradient is (-21, -2.4, 2.8).
    const double f1 = 2 * u[1] - 1, f2 = 2 * u[2] - 1, f3 = 2 * u[3] - 1;
    EXPECT_DOUBLE_EQ(map.FocalLocusFunction(u), f1 * f2 * f3);
    const Vector3 g = map.FocalLocusFunctionGrad(u);
    EXPECT_DOUBLE_EQ(g[1], 2 * f2 * f3);
    EXPECT_DOUBLE_EQ(g[2], 2 * f1 * f3);
    EXPECT_DOUBLE_EQ(g[3], 2 * f1 * f2);

    // The default map: the gradient against central differences.
    Use(DefaultMap);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(0.1, -0.2, 0.0), 50));
    const Vector3 numeric =
        testmaps::GradientByDifferences([&](const Vector3& x) { return map.FocalLocusFunction(x); }, u);
    // Evaluated again at u so that the call just before the gradient is at the same point, as in
    // the parabola block above.
    map.FocalLocusFunction(u);
    const Vector3 grad = map.FocalLocusFunctionGrad(u);
    for (int k = 1; k <= 3; ++k) EXPECT_NEAR(grad[k], numeric[k], 1e-6 * (1 + std::fabs(numeric[k])));
}

TEST(MapOwnership, OneObjectOwnsTheCoordinateEvaluators) {
    {
        TMapR3R6 first(50, {});
        // A second object may not exist while first does; once first leaves the scope, a new one
        // can be built.
        EXPECT_THROW(TMapR3R6(50, {}), Exception);
    }
    EXPECT_NO_THROW(TMapR3R6(50, {}));
    // A first argument of 0 is rejected.
    EXPECT_THROW(TMapR3R6(0, {}), Exception);
}

// A form whose B_ab span a plane, at sizes 1e-5..1e150 (the third direction
// stays above the floor 1e-15 of the ranks), with a third direction of 1e-8
// of its size or none, given the bound of its rounding (an ulp of its size):
// the ranks are those of the span at every size.
TEST(SecondFFRanksOfForms, SmallThirdDirectionCountsAtEverySizeAndRoundingDoesNot) {
    // Pairwise dot products are 0 and each norm is 1; for example n1·n2 = -0.288 + 0.288 + 0.
    const Vector3 n1(0.6, 0.8, 0), n2(-0.48, 0.36, 0.8), n3(0.64, -0.48, 0.6);  // orthonormal
    // Sizes 1e-5 through 1e150, in 32 steps of a factor 1e5.
    for (int e = -5; e <= 150; e += 5) {
        const double size = std::pow(10.0, e);
        for (double third : {0.0, 1e-8}) {
            SCOPED_TRACE("size 1e" + std::to_string(e) + (third > 0 ? ", third direction 1e-8" : ", plane"));
            const SecondFundamentalForm ff = testmaps::FormFromEntries([&](int a, int b, int k) {
                const double c1[3][3] = {{1.3, 0.2, -0.7}, {0.2, -0.4, 0.9}, {-0.7, 0.9, 0.5}};
                const double c2[3][3] = {{0.3, -1.1, 0.6}, {-1.1, 0.8, 0.1}, {0.6, 0.1, -0.2}};
                const double c3[3][3] = {{0.5, 0.3, 0}, {0.3, -0.9, 0.4}, {0, 0.4, 0.7}};
                // c1, c2 and c3 are symmetric, so the form is symmetric in a and b; the third
                // direction enters only when third is not zero.
                return size * (c1[a - 1][b - 1] * n1[k] + c2[a - 1][b - 1] * n2[k] + third * c3[a - 1][b - 1] * n3[k]);
            });
            int secFF = -1, veron = -1;
            // The rounding bound is 2^-52 times the size, about one ulp of the largest entries.
            SecondFFRanks(ff, {0x1p-52 * size, {}}, secFF, veron);
            EXPECT_EQ(secFF, third > 0 ? 3 : 2);
            EXPECT_EQ(veron, third > 0 ? 3 : 2);
        }
    }
}

// A form entirely below 1e-15 reads 0, whatever smaller bound comes with it.
TEST(SecondFFRanksOfForms, FormBelowTheFloorReadsZero) {
    const SecondFundamentalForm ff =
        testmaps::FormFromEntries([](int a, int b, int k) { return 1e-16 * (a + 2 * b - k); });
    int secFF = -1, veron = -1;
    // An empty bound: the floor alone must make both ranks 0.
    SecondFFRanks(ff, {}, secFF, veron);
    EXPECT_EQ(secFF, 0);
    EXPECT_EQ(veron, 0);
}

}  // namespace
