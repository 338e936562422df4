// One pixel of the focal locus: the ray through the cube, the cubic along
// it, the focal normal and the lit colour index.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>

#include "geometry/FMapR3R6.h"
#include "render/FocalRayCaster.h"
#include "render/RenderBuffers.h"
#include "tests/render/focal_scene.h"
#include "tests/support/Bisection.h"
#include "tests/support/CoordinateFormulas.h"

namespace {

// The point E + t d; components are numbered 1 to 3.
Vector3 At(const Vector3& E, double t, const Vector3& d) {
    return Vector3(E[1] + t * d[1], E[2] + t * d[2], E[3] + t * d[3]);
}

// The spans show a cube from -5 to 5: from x = 15 along -x the ray enters at t = 10 and exits at
// 20, and with y = 0.4 t it leaves by y = 5 at 12.5. With y = 0.5 t it touches only the edge and
// counts as a miss; from inside, the span starts at the eye, t = 0.
TEST(FocalRay, SpanOfRaysThroughTheCube) {
    struct Case {
        const char* what;
        Vector3 eye, d;
        bool meets;
        double tEnter, tExit;
    };
    const Case cases[] = {
        {"along the axis", Vector3(15, 0, 0), Vector3(-1, 0, 0), true, 10, 20},
        {"leaving by a side face", Vector3(15, 0, 0), Vector3(-1, 0.4, 0), true, 10, 12.5},
        {"grazing an edge", Vector3(15, 0, 0), Vector3(-1, 0.5, 0), false, 0, 0},
        {"looking away", Vector3(15, 0, 0), Vector3(1, 0, 0), false, 0, 0},
        {"parallel to a slab the eye is outside of", Vector3(15, 0, 0), Vector3(0, 1, 0), false, 0, 0},
        {"from above on two axes", Vector3(15, 15, 0), Vector3(-1, -1, 0), true, 10, 20},
        {"from below", Vector3(-15, 0, -15), Vector3(1, 0, 1), true, 10, 20},
        {"from inside, cut at the eye", Vector3(1, 0, 0), Vector3(1, 0, 0), true, 0, 4},
    };
    for (const Case& c : cases) {
        FocalScene s = StandardScene(matrix333{});
        s.vwPt = c.eye;
        const FocalRayCaster caster(s);
        double tEnter = -1, tExit = -1;
        const bool meets = caster.RayCubeSpan(c.d, tEnter, tExit);
        EXPECT_EQ(meets, c.meets) << c.what;
        // The parameters are checked only when both sides expect a meeting.
        if (meets && c.meets) {
            EXPECT_NEAR(tEnter, c.tEnter, 1e-12) << c.what;
            EXPECT_NEAR(tExit, c.tExit, 1e-12) << c.what;
        }
    }
}

TEST(FocalRay, RaysHaveUnitDepthComponentAndPassThroughTheirPixel) {
    const FocalRayCaster caster(StandardScene(matrix333{}));
    // The picture centre 248 gives the axis itself. Each ray has component 1 along the view
    // direction, and its other two are the pixel's offset over the focal length 471.2: at (100,
    // 400), -148 / 471.2 and 152 / 471.2.
    EXPECT_EQ(caster.FindRay(248, 248), Vector3(-1, 0, 0));
    const Vector3 d = caster.FindRay(100, 400);
    EXPECT_DOUBLE_EQ(Dot3(d, Vector3(-1, 0, 0)), 1);
    EXPECT_NEAR(d[2], (100 - 248) / 471.2, 1e-15);
    EXPECT_NEAR(d[3], (400 - 248) / 471.2, 1e-15);
    const CubeKey outside{1, 2, 2};
    EXPECT_EQ(caster.EyeKey(), outside);
}

// CubicAlongRay gives the coefficients q0..q3 of the focal function in the ray parameter t; they
// must match the determinant at four points along the ray, half-pixel positions included, with a
// tolerance growing as t cubed.
TEST(FocalRay, CubicOfEveryRayAgreesWithTheDeterminant) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        const matrix333 bb = RandomForm(seed, 0.5);
        const FocalRayCaster caster(StandardScene(bb));
        for (const auto& [x, y] : {std::pair{248.0, 248.0}, {0.0, 0.0}, {495.0, 17.0}, {130.5, 402.5}}) {
            const std::array<double, 4> q = caster.CubicAlongRay(caster.PrepareRow(y), x);
            const Vector3 d = caster.FindRay(x, y);
            for (double t : {0.0, 3.0, 11.0, 19.5}) {
                const double direct = FocalFunction(bb, At(Vector3(15, 0, 0), t, d));
                const double cubic = q[0] + t * (q[1] + t * (q[2] + t * q[3]));
                EXPECT_NEAR(cubic, direct, 1e-11 * (1 + std::fabs(direct)) * (1 + t * t * t)) << seed << " " << t;
            }
        }
    }
}

// FocalNormal must be the unit gradient of the focal function; differences give it to about 1e-7.
TEST(FocalNormal, UnitGradientAgreesWithFiniteDifferences) {
    for (uint32_t seed : {4u, 5u, 6u}) {
        const matrix333 bb = RandomForm(seed, 1);
        const FocalRayCaster caster(StandardScene(bb));
        const Vector3 P(0.7, -1.2, 2.1);
        const Vector3 g = FocalGradientByDifferences(bb, P);
        const double n = Norm3(g);
        const Vector3 N = caster.FocalNormal(P);
        for (int k = 1; k <= 3; ++k) EXPECT_NEAR(N[k], g[k] / n, 1e-7) << seed;
    }
}

TEST(FocalNormal, UmbilicPlaneGetsItsNormalAndIsFound) {
    // A(x) = <h, x> I: det(A - I) = (<h, x> - 1)^3 vanishes to third order on
    // the plane, so its gradient is zero there.
    struct Case {
        Vector3 h;
        double planeX;
        bool backSide;
    };
    // <h, x> = 1 puts the plane at x = 4 or -4. Its normal follows the sign of h: for h = (0.25,
    // 0, 0) it points to the eye at x = 15, and for the negative h it points away, so the side bit
    // is set.
    for (const Case& c : {Case{Vector3(0.25, 0, 0), 4, false}, Case{Vector3(-0.25, 0, 0), -4, true}}) {
        const FocalRayCaster caster(StandardScene(Umbilic(c.h)));
        const Vector3 N = caster.FocalNormal(Vector3(c.planeX, 1, -2));
        EXPECT_NEAR(std::fabs(N[1]), 1, 1e-12);
        EXPECT_NEAR(N[1], c.h[1] > 0 ? 1 : -1, 1e-12);
        for (const auto& [x, y] : {std::pair{248.0, 248.0}, {200.0, 300.0}}) {
            Vector3 P, n;
            ASSERT_TRUE(caster.FindSurfacePoint(caster.PrepareRow(y), x, P, n)) << x << " " << y;
            EXPECT_NEAR(P[1], c.planeX, 1e-4);
            uint16_t light = 0;
            float inv = 0;
            ASSERT_TRUE(caster.ReflectedLight(x, y, light, inv));
            EXPECT_EQ((light & sideBit) != 0, c.backSide);
            // inv is 1 over the distance along the axis from the eye at x = 15: 1/11 or 1/19.
            EXPECT_NEAR(inv, 1 / (15 - c.planeX), 1e-5);
        }
    }
}

// The zero form has no gradient anywhere, so FocalNormal returns the marker IsDegenerateNormal
// recognises.
TEST(FocalNormal, NoGradientAnywhereIsTheMarker) {
    const FocalRayCaster caster(StandardScene(matrix333{}));
    EXPECT_TRUE(IsDegenerateNormal(caster.FocalNormal(Vector3(1, 2, 3))));
}

// light and inv start at 7 to show that a miss resets both to 0.
TEST(FocalLight, NoFormMeetsNothing) {
    const FocalRayCaster caster(StandardScene(matrix333{}));
    for (double y : {0.0, 248.0, 495.0}) {
        for (double x : {0.0, 248.0, 495.0}) {
            uint16_t light = 7;
            float inv = 7;
            EXPECT_FALSE(caster.ReflectedLight(x, y, light, inv));
            EXPECT_EQ(light, 0);
            EXPECT_EQ(inv, 0);
        }
    }
}

TEST(FocalLight, SheetWhereOnePrincipalCurvatureIsTinyIsHitOnEveryPixel) {
    // (u, v, w, u^2, v^2, w^2) at (1000, 0, 0), through the compiler and the
    // map: one principal curvature is about 1e-10 of the others, so the cubic
    // of every ray is nearly a quadratic. Across a row in each half of the
    // picture, a pixel is hit exactly where the focal function changes sign
    // along its ray inside the cube, at the depth where it first does.
    TMapR3R6 map(50, {});
    // The upper bound on u is 1e6 so that the point (1000, 0, 0) lies inside the compiled domain.
    const std::array<double, 3> lower = {-std::sqrt(2.0), -std::sqrt(2.0), -2}, upper = {1e6, std::sqrt(2.0), 2};
    CompileCoordinates({"u", "v", "w", "u^2", "v^2", "w^2"}, lower, upper);
    ASSERT_TRUE(map.ComputeVeroneseData(Vector3(1000, 0, 0), 50));
    const matrix333 bb = map.bb;
    const FocalScene scene = StandardScene(bb);
    const FocalRayCaster caster(scene);
    int hits = 0;
    for (double y : {100.0, 400.0}) {
        const FocalRayCaster::Row row = caster.PrepareRow(y);
        for (int x = 0; x < 496; ++x) {
            const Vector3 d = caster.FindRay(x, y);
            double tEnter = 0, tExit = 0;
            if (!caster.RayCubeSpan(d, tEnter, tExit)) continue;
            const auto focal = [&](long double t) {
                return FocalFunction(bb, At(scene.vwPt, static_cast<double>(t), d));
            };
            // A bisection finds the first sign change of the determinant on the ray's span through
            // the cube; a hit is expected exactly when one exists.
            const std::optional<long double> depth = testmaps::FirstSignChange(focal, tEnter, tExit);
            Vector3 P, N;
            const bool hit = caster.FindSurfacePoint(row, x, P, N);
            ASSERT_EQ(hit, depth.has_value()) << x << ", " << y;
            if (!hit) continue;
            ++hits;
            // Dot3(vN, P) - c3 must equal that first t, within a relative 1e-12.
            EXPECT_NEAR(Dot3(scene.vN, P) - scene.c3, *depth, 1e-12 * *depth) << x << ", " << y;
        }
    }
    // The sheet 2 x1 = 1 faces the eye across most of both rows.
    EXPECT_GT(hits, 600);
}

TEST(FocalLight, SideBitExactlyWhereTheNormalFacesAwayAndIndicesInTheGamut) {
    // Every pixel of a coarse grid over three random forms; the normal that
    // decides the side is taken here from differences of the determinant.
    int hits = 0, back = 0;
    for (uint32_t seed : {7u, 8u, 9u}) {
        const matrix333 bb = RandomForm(seed, 0.6);
        const FocalRayCaster caster(StandardScene(bb));
        for (int y = 0; y < 496; y += 9) {
            const FocalRayCaster::Row row = caster.PrepareRow(y);
            for (int x = 0; x < 496; x += 9) {
                uint16_t light = 0;
                float inv = 0;
                Vector3 P, N;
                const bool hit = caster.ReflectedLight(row, x, light, inv);
                // ReflectedLight and FindSurfacePoint must agree on hit or miss for the same
                // prepared row.
                ASSERT_EQ(hit, caster.FindSurfacePoint(row, x, P, N));
                if (!hit) continue;
                ++hits;
                const int index = light & ~sideBit;
                EXPECT_GE(index, 1);
                EXPECT_LE(index, 510);
                const Vector3 g = FocalGradientByDifferences(bb, P);
                // facing is the gradient dotted with the vector from P to the eye at (15, 0, 0);
                // negative means the surface turns its back to the eye.
                const double facing = Dot3(Vector3(15 - P[1], -P[2], -P[3]), g);
                if (std::fabs(facing) < 1e-9 * Norm3(g)) continue;  // edge-on
                const bool away = facing < 0;
                back += away;
                EXPECT_EQ((light & sideBit) != 0, away) << seed << " " << x << " " << y;
                EXPECT_NEAR(inv, 1 / (15 - P[1]), 1e-6);
            }
        }
    }
    // The forms show both sides of their surfaces.
    EXPECT_GT(hits, 300);
    // Each side must appear at least 20 times, so both branches of the side bit are tested.
    EXPECT_GT(back, 20);
    EXPECT_LT(back, hits - 20);
}

}  // namespace
