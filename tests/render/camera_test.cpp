// The Veronese drawer's view and light cameras: their fit to the box, the
// projections, and the three mouse manoeuvres.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "render/FDrawParamSurf.h"

namespace {

Vector3 Plus(const Vector3& a, double s, const Vector3& b) {
    return Vector3(a[1] + s * b[1], a[2] + s * b[2], a[3] + s * b[3]);
}

// Every field of both cameras, so that "the same camera" can be compared whole.
std::vector<double> CameraFields(const TDrawParamSurf& d) {
    std::vector<double> f{d.c0,  d.c1,  d.c2,  d.c3,  d.cx,  d.cy,     d.cf0,
                          d.cf1, d.cf2, d.cf3, d.cfx, d.cfy, d.span3D, d.dist};
    for (const Vector3* v : {&d.vH, &d.vV, &d.vN, &d.fH, &d.fV, &d.fN, &d.viewPoint, &d.focus}) {
        for (int k = 1; k <= 3; ++k) f.push_back((*v)[k]);
    }
    return f;
}

void ExpectOrthonormalFrame(const Vector3& a, const Vector3& b, const Vector3& c) {
    EXPECT_NEAR(Dot3(a, a), 1, 1e-12);
    EXPECT_NEAR(Dot3(b, b), 1, 1e-12);
    EXPECT_NEAR(Dot3(c, c), 1, 1e-12);
    EXPECT_NEAR(Dot3(a, b), 0, 1e-12);
    EXPECT_NEAR(Dot3(a, c), 0, 1e-12);
    EXPECT_NEAR(Dot3(b, c), 0, 1e-12);
}

TEST(CameraFit, StartCameraFitsTheUnitBoxToNinetyFivePercent) {
    TDrawParamSurf d;
    const double dist = 7 * std::sqrt(3.0);
    EXPECT_DOUBLE_EQ(d.span3D, 2 * std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(d.dist, dist);
    EXPECT_EQ(d.viewPoint, Vector3(d.dist, 0, 0));
    EXPECT_EQ(d.cx, 248);
    EXPECT_EQ(d.cy, 248);
    // The nearest face, at depth dist - 1, spans 2 / (dist - 1) at scale 1.
    const double extent = 2 / (dist - 1);
    EXPECT_NEAR(extent, 0.17979, 1e-5);
    EXPECT_NEAR(d.c0, 496 * 0.95 / (extent + 1e-6), 1e-9);
    EXPECT_NEAR(d.c0, 2620.88, 0.01);
    const Vector3 centre = d.ProjectToPaneRealAndInv(Vector3(0, 0, 0));
    EXPECT_DOUBLE_EQ(centre[1], 248);
    EXPECT_DOUBLE_EQ(centre[2], 248);
    EXPECT_DOUBLE_EQ(centre[3], 1 / dist);
    // The second axis points right and the third up in the picture.
    EXPECT_GT(d.ProjectToPaneRealAndInv(Vector3(0, 1, 0))[1], 248);
    EXPECT_LT(d.ProjectToPaneRealAndInv(Vector3(0, 0, 1))[2], 248);
}

TEST(CameraFit, FitOfAKnownBoxGivesItsCentreAndZoom) {
    TDrawParamSurf d;
    // A flat box: extent 4 along the second axis, 1 along the third.
    d.ReceiveBasicData(Vector3(-1, 1, -0.5), Vector3(3, 5, 0.5), Vector3(0, 0, 0), 10, 300);
    d.InitializeCameras(300);
    EXPECT_EQ(d.ctr3DRed, Vector3(1, 3, 0));
    EXPECT_DOUBLE_EQ(d.span3D, std::sqrt(16 + 16 + 1.0));
    const Vector3 centre = d.ProjectToPaneRealAndInv(d.ctr3DRed);
    EXPECT_DOUBLE_EQ(centre[1], 150);
    EXPECT_DOUBLE_EQ(centre[2], 150);
    // The widest projection is along the picture's X axis, at the nearest face.
    const double nearDepth = d.dist - 2;
    EXPECT_NEAR(d.c0, 300 * 0.95 / (4 / nearDepth + 1e-6), 1e-9);
    double minX = 1e9, maxX = -1e9;
    for (double a : {-1.0, 3.0}) {
        for (double b : {1.0, 5.0}) {
            for (double c : {-0.5, 0.5}) {
                const double X = d.ProjectToPaneRealAndInv(Vector3(a, b, c))[1];
                minX = std::min(minX, X);
                maxX = std::max(maxX, X);
            }
        }
    }
    EXPECT_NEAR(maxX - minX, 0.95 * 300, 2e-3);  // less the fit's 1e-6 padding
}

TEST(CameraFit, RefitOfAnUnchangedBoxGivesTheSameCamera) {
    TDrawParamSurf d;
    d.ReceiveBasicData(Vector3(-0.3, -2, 0.1), Vector3(1.7, 0.5, 0.9), Vector3(0.2, 0.1, 0), 20, 496);
    d.FrameFromViewPoint(496);
    d.FrameFromFocus(496);
    const std::vector<double> before = CameraFields(d);
    d.GetCorrectViewPoint(496);
    d.FrameFromFocus(496);
    EXPECT_EQ(CameraFields(d), before);
}

TEST(CameraFit, LightMapCoversTheCellsWithTheMaximumCornerAtTheSide) {
    for (int w : {496, 1000}) {
        TDrawParamSurf d;
        d.ReceiveBasicData(Vector3(-2, -1, -0.25), Vector3(1, 0.5, 1.5), Vector3(0, 0, 0), 10, w);
        d.InitializeCameras(w);
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (double a : {d.min3DRed[1], d.max3DRed[1]}) {
            for (double b : {d.min3DRed[2], d.max3DRed[2]}) {
                for (double c : {d.min3DRed[3], d.max3DRed[3]}) {
                    const Vector3 p = d.ProjectToFocusPlaneRealAndDist(Vector3(a, b, c));
                    minX = std::min(minX, p[1]);
                    maxX = std::max(maxX, p[1]);
                    minY = std::min(minY, p[2]);
                    maxY = std::max(maxY, p[2]);
                    EXPECT_GT(p[3], 0);  // the lamp is outside the box
                }
            }
        }
        EXPECT_NEAR(maxX, w, 0.5);
        EXPECT_NEAR(maxY, w, 0.5);
        EXPECT_GE(std::min(minX, minY), -0.5);
        EXPECT_NEAR(std::min(minX, minY), 0, 0.5 + 1e-3);
    }
}

TEST(CameraFit, UmbilicPointBoxIsPaddedSoTheFitStaysFinite) {
    struct Case {
        Vector3 meanCurv;
        double halfSide;
    };
    for (const Case& c : {Case{Vector3(2, 0, 0), 2.0}, Case{Vector3(0, 0, 0), 1.0}}) {
        TDrawParamSurf d;
        d.ReceiveBasicData(Vector3(0, 0, 0), Vector3(0, 0, 0), c.meanCurv, 10, 496);
        d.InitializeCameras(496);
        EXPECT_EQ(d.min3DRed, Vector3(-c.halfSide, -c.halfSide, -c.halfSide));
        EXPECT_EQ(d.max3DRed, Vector3(c.halfSide, c.halfSide, c.halfSide));
        for (double f : CameraFields(d)) EXPECT_TRUE(std::isfinite(f));
        EXPECT_GT(d.dist, 0);
        const Vector3 centre = d.ProjectToPaneRealAndInv(Vector3(0, 0, 0));
        EXPECT_DOUBLE_EQ(centre[1], 248);
        EXPECT_DOUBLE_EQ(centre[2], 248);
    }
}

// The cameras fitted to the box times 2^k are the cameras of the box, with
// the lamp and the eye 2^k as far and the light map's scale 2^-k as large,
// bit for bit, since powers of two scale every double exactly: the light
// fit's pad shrinks with a box below a diagonal of 1, the corners are
// measured in the light plane without the map's offset, and the trackball
// lifts the same pixels to the same directions. Above a diagonal of 1 the
// pad is the fixed 1.1e-6, which moves the light map's scale by that share
// of the box's extent.
TEST(CameraFit, TheCamerasOfTheBoxTimesAnyPowerOfTwoAreThoseOfTheBox) {
    const Vector3 lo(-0.3, -0.1, -0.05), hi(0.1, 0.2, 0.25);
    const auto fitted = [&](double f) {
        TDrawParamSurf d;
        d.ReceiveBasicData(Vector3(f * lo[1], f * lo[2], f * lo[3]), Vector3(f * hi[1], f * hi[2], f * hi[3]),
                           Vector3(0, 0, 0), 10, 496);
        d.InitializeCameras(496);
        return d;
    };
    const TDrawParamSurf unit = fitted(1);
    ASSERT_LT(unit.span3D, 1);
    const Vector2Int pixels[] = {{248, 248}, {300, 205}, {150, 330}};
    for (int e : {-60, -45, -30, -10, 10, 30, 60}) {
        const double f = std::ldexp(1.0, e);
        TDrawParamSurf d = fitted(f);
        EXPECT_EQ(d.span3D, f * unit.span3D) << e;
        for (const auto& [a, b] : {std::pair{&d.viewPoint, &unit.viewPoint}, std::pair{&d.focus, &unit.focus}}) {
            EXPECT_EQ(*a, Vector3(f * (*b)[1], f * (*b)[2], f * (*b)[3])) << e;
        }
        EXPECT_EQ(std::vector<double>({d.c0, d.cx, d.cy}), std::vector<double>({unit.c0, unit.cx, unit.cy})) << e;
        EXPECT_EQ(d.fN, unit.fN) << e;
        if (d.span3D < 1) {
            EXPECT_EQ(d.cf0, unit.cf0 / f) << e;
            EXPECT_EQ(d.cfx, unit.cfx) << e;
            EXPECT_EQ(d.cfy, unit.cfy) << e;
        } else {
            EXPECT_NEAR(d.cf0 * f, unit.cf0, 1.1e-6 / 0.1 * unit.cf0) << e;
            EXPECT_NEAR(d.cfx, unit.cfx, 1) << e;
            EXPECT_NEAR(d.cfy, unit.cfy, 1) << e;
        }
        for (const Vector2Int& p : pixels) {
            Vector3 lifted, reference;
            ASSERT_TRUE(unit.DefinedUnitVector(p, reference));
            ASSERT_TRUE(d.DefinedUnitVector(p, lifted)) << e;
            EXPECT_EQ(lifted, reference) << e;
        }
        TDrawParamSurf turned = unit;
        turned.MoveViewPoint(pixels[0], pixels[1], TShiftState{});
        d.MoveViewPoint(pixels[0], pixels[1], TShiftState{});
        EXPECT_EQ(d.vN, turned.vN) << e;
        EXPECT_EQ(d.fN, turned.fN) << e;
    }
}

TEST(CameraProjection, PointsAlongAPixelRayProjectBackToThatPixel) {
    TDrawParamSurf d;
    for (const Vector2Int pix : {Vector2Int{0, 0}, Vector2Int{248, 248}, Vector2Int{495, 17}, Vector2Int{-40, 600}}) {
        const Vector3 ray = d.FindRay(pix);
        for (double t : {0.001, 0.004}) {
            const Vector3 p = d.ProjectToPaneRealAndInv(Plus(d.viewPoint, t, ray));
            EXPECT_NEAR(p[1], pix.x, 1e-9);
            EXPECT_NEAR(p[2], pix.y, 1e-9);
            EXPECT_NEAR(p[3], 1 / (t * d.c0), 1e-9);
        }
    }
}

TEST(CameraManoeuvre, CtrlTranslatesThePictureEvenWithShift) {
    TDrawParamSurf d;
    const std::vector<double> before = CameraFields(d);
    d.MoveViewPoint({100, 100}, {130, 90}, TShiftState{true, true});
    EXPECT_EQ(d.cx, 278);
    EXPECT_EQ(d.cy, 238);
    std::vector<double> after = CameraFields(d);
    after[4] = before[4];
    after[5] = before[5];
    EXPECT_EQ(after, before);
}

TEST(CameraManoeuvre, ZoomStepsRespectTheLimitsAndNeverReachZero) {
    struct Case {
        double c0;
        int fromY, toY;  // an upward drag (toY < fromY) enlarges
        double expected;
    };
    const Case cases[] = {
        {1, 100, 150, 1},  // at the lower limit a shrinking step is refused
        {1, 150, 100, 1.1},  // and an enlarging one applied
        {10000, 150, 100, 10000},  // at the upper limit an enlarging step is refused
        {10000, 100, 150, 9000},  // and a shrinking one applied
        {2000, 100, 600, 1},  // f = 0: stops at the lower limit
        {2000, 100, 700, 1},  // f < 0: likewise, never turns the picture over
        {2000, 100, 100, 2000},  // no movement
    };
    for (const Case& c : cases) {
        TDrawParamSurf d;
        d.c0 = c.c0;
        d.MoveViewPoint({10, c.fromY}, {10, c.toY}, TShiftState{true, false});
        EXPECT_NEAR(d.c0, c.expected, 1e-9) << c.c0 << " " << c.fromY << "->" << c.toY;
    }
}

TEST(CameraManoeuvre, RotationsKeepTheFrameOrthonormalAndTheEyeAtItsDistance) {
    TDrawParamSurf d;
    d.ReceiveBasicData(Vector3(-1, -0.5, -2), Vector3(0.5, 1, 1), Vector3(0, 0, 0), 10, 496);
    d.InitializeCameras(496);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pixel(0, 495);
    Vector2Int prev{248, 248};
    for (int step = 0; step < 200; ++step) {
        const Vector2Int cur{pixel(rng), pixel(rng)};
        d.MoveViewPoint(prev, cur, TShiftState{});
        prev = cur;
    }
    ExpectOrthonormalFrame(d.vH, d.vV, d.vN);
    ExpectOrthonormalFrame(d.fH, d.fV, d.fN);
    // Still a rotation of the start frame, where vH x vV = vN.
    Vector3 cross;
    CrossProduct(d.vH, d.vV, cross);
    EXPECT_NEAR(Distance3(cross, d.vN), 0, 1e-12);
    EXPECT_NEAR(Distance3(d.viewPoint, Plus(d.ctr3DRed, -d.dist, d.vN)), 0, 1e-12);
    // The lamp has moved with the eye: up and to the left of it.
    const Vector3 lamp = Plus(d.viewPoint, -0.3 * d.dist, Plus(d.vH, 1, d.vV));
    EXPECT_NEAR(Distance3(d.focus, lamp), 0, 1e-12);
    // The projection uses the rotated frame: the box centre stays on the axis.
    const Vector3 centre = d.ProjectToPaneRealAndInv(d.ctr3DRed);
    EXPECT_NEAR(centre[1], d.cx, 1e-9);
    EXPECT_NEAR(centre[2], d.cy, 1e-9);
}

TEST(CameraManoeuvre, RotationTakesTheTrackballPointsOntoEachOther) {
    TDrawParamSurf d;
    const Vector2Int from{300, 200}, to{260, 270};
    Vector3 p, q;
    ASSERT_TRUE(d.DefinedUnitVector(from, p));
    ASSERT_TRUE(d.DefinedUnitVector(to, q));
    // Write q in the old frame, rotate, and read the same coordinates in the
    // new frame: they give p.
    const double qh = Dot3(q, d.vH), qv = Dot3(q, d.vV), qn = Dot3(q, d.vN);
    d.MoveViewPoint(from, to, TShiftState{});
    const Vector3 image = Plus(Plus(Plus(Vector3(0, 0, 0), qh, d.vH), qv, d.vV), qn, d.vN);
    EXPECT_NEAR(Distance3(image, p), 0, 1e-12);
}

TEST(CameraManoeuvre, RotationBetweenEqualPositionsChangesNothing) {
    TDrawParamSurf d;
    d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 10, 496);
    const std::vector<double> before = CameraFields(d);
    d.MoveViewPoint({300, 120}, {300, 120}, TShiftState{});
    const std::vector<double> after = CameraFields(d);
    ASSERT_EQ(after.size(), before.size());
    for (size_t k = 0; k < before.size(); ++k) EXPECT_NEAR(after[k], before[k], 1e-12 * (1 + std::fabs(before[k])));
}

TEST(CameraManoeuvre, AntipodalTrackballPointsAreSkipped) {
    TDrawParamSurf d;
    // Choose the zoom so that the trackball's equator passes through the
    // pixels 100 to either side of the axis: their vectors are opposite.
    const double r = 0.3 * d.span3D / 2;
    d.c0 = 100 * (d.dist - r) / (2 * r);
    const Vector2Int left{148, 248}, right{348, 248};
    Vector3 p, q;
    ASSERT_TRUE(d.DefinedUnitVector(left, p));
    ASSERT_TRUE(d.DefinedUnitVector(right, q));
    ASSERT_LT(Norm3(Plus(p, 1, q)), 1e-12);
    const std::vector<double> before = CameraFields(d);
    d.MoveViewPoint(left, right, TShiftState{});
    EXPECT_EQ(CameraFields(d), before);
}

TEST(CameraManoeuvre, PrintScalingMagnifiesThePictureAboutItsOrigin) {
    TDrawParamSurf d;
    const Vector3 x = Vector3(0.3, -0.7, 0.4);
    const Vector3 screen = d.ProjectToPaneRealAndInv(x);
    const Vector3 lightBefore = d.ProjectToFocusPlaneRealAndDist(x);
    d.ScaleCoefficients(3000.0 / 496);
    const Vector3 printed = d.ProjectToPaneRealAndInv(x);
    EXPECT_NEAR(printed[1], screen[1] * 3000 / 496, 1e-9);
    EXPECT_NEAR(printed[2], screen[2] * 3000 / 496, 1e-9);
    EXPECT_EQ(d.ProjectToFocusPlaneRealAndDist(x), lightBefore);
}

}  // namespace
