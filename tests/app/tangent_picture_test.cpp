// The tangent space window's arithmetic: the sphere and disk projections,
// lifting screen points and turning the view by a drag.
#include <gtest/gtest.h>

#include <cmath>

#include "app/TangentPicture.h"

namespace {

constexpr int side = 336;

Vector3 Cross(const Vector3& a, const Vector3& b) {
    Vector3 c;
    CrossProduct(a, b, c);
    return c;
}

// The rotation about the unit axis k by the angle whose cosine and sine are
// c and s (Rodrigues' formula), applied to v.
Vector3 Rotate(const Vector3& v, const Vector3& k, double c, double s) {
    const Vector3 kv = Cross(k, v);
    const double kDotV = Dot3(k, v);
    Vector3 r;
    for (int i = 1; i <= 3; ++i) r[i] = v[i] * c + kv[i] * s + k[i] * kDotV * (1.0 - c);
    return r;
}

void ExpectNear(const Vector3& a, const Vector3& b, double tol) {
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

TEST(TangentPicture, SizesFollowTheSideOfThePicture) {
    const TangentPicture picture(side);
    EXPECT_EQ(picture.drawWidth, 310);
    EXPECT_EQ(picture.offs, 13);
    EXPECT_EQ(picture.ctr, 168.0);
    EXPECT_EQ(picture.sphRadius, 155.0);
}

TEST(TangentPicture, PixelCoordinatesRoundHalvesToEvenAndStayInRange) {
    const std::pair<double, int> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.49, 2}, {1e300, 1000000}, {-INFINITY, -1000000}, {NAN, -1000000}};
    for (const auto& [x, pixel] : cases) EXPECT_EQ(PixelCoordinate(x), pixel) << x;
}

TEST(TangentPicture, SphereProjectionOfKnownPoints) {
    const TangentPicture picture(side);
    struct Case {
        Vector2 p;
        Vector2Int a, b;
        bool back;
    };
    // The chart's centre is the pole turned away from the viewer; the unit
    // circle is the outline, where no point counts as hidden.
    const Case cases[] = {
        {{0.0, 0.0}, {168, 168}, {168, 168}, true},  {{1.0, 0.0}, {323, 168}, {13, 168}, false},
        {{0.0, -1.0}, {168, 13}, {168, 323}, false}, {{0.5, 0.0}, {292, 168}, {44, 168}, true},
        {{3.0, 4.0}, {204, 216}, {132, 120}, false},
    };
    for (const Case& c : cases) {
        bool back = !c.back;
        const PtSegment s = picture.StProjection(c.p, back);
        EXPECT_EQ(s.a, c.a) << c.p[1] << ", " << c.p[2];
        EXPECT_EQ(s.b, c.b) << c.p[1] << ", " << c.p[2];
        EXPECT_EQ(back, c.back) << c.p[1] << ", " << c.p[2];
    }
}

// The antipode of the sphere point of p has the chart point -p / |p|^2: its
// screen point is the antipode of p's, and it lies on the other half.
TEST(TangentPicture, AntipodeInTheChartIsTheAntipodeOnTheScreen) {
    TangentPicture picture(side);
    picture.ComputeNewViewBasis({200, 100}, {120, 250});  // any view
    for (const Vector2& p : {Vector2(0.3, -0.7), Vector2(-0.9, 0.2), Vector2(0.05, 0.1), Vector2(0.6, 0.6)}) {
        const double r2 = p[1] * p[1] + p[2] * p[2];
        bool back = false, otherBack = false;
        const PtSegment s = picture.StProjection(p, back);
        const PtSegment t = picture.StProjection(Vector2(-p[1] / r2, -p[2] / r2), otherBack);
        EXPECT_LE(std::abs(s.a.x - t.b.x) + std::abs(s.a.y - t.b.y), 1);
        EXPECT_LE(std::abs(s.b.x - t.a.x) + std::abs(s.b.y - t.a.y), 1);
        EXPECT_NE(back, otherBack);
    }
}

TEST(TangentPicture, ProjectiveDiskFillsItsSquareWithVUpwards) {
    const TangentPicture picture(side);
    const std::pair<Vector2, Vector2Int> cases[] = {
        {{0.0, 0.0}, {168, 168}}, {{-1.0, 1.0}, {13, 13}}, {{1.0, -1.0}, {323, 323}}, {{0.5, 0.5}, {246, 90}}};
    for (const auto& [x, pixel] : cases) EXPECT_EQ(picture.FromParamsToBm(x), pixel) << x[1] << ", " << x[2];
}

TEST(TangentPicture, LiftPutsTheScreenDiskOnTheHiddenHalf) {
    const TangentPicture picture(side);
    const std::pair<Vector2Int, Vector3> cases[] = {
        {{168, 168}, {0.0, 0.0, 1.0}},  // the centre: -vn
        {{323, 168}, {1.0, 0.0, 0.0}},  // the outline stays where it is
        {{168, 13}, {0.0, -1.0, 0.0}},
    };
    for (const auto& [P, e] : cases) {
        Vector3 lifted;
        ASSERT_TRUE(picture.LiftToSphere(P, lifted));
        ExpectNear(lifted, e, 1e-15);
    }
    // Any point of the screen disk lifts to a unit vector on the hidden half.
    Vector3 e;
    ASSERT_TRUE(picture.LiftToSphere({100, 250}, e));
    EXPECT_NEAR(Norm3(e), 1.0, 1e-15);
    EXPECT_LT(Dot3(e, picture.vn), 0.0);
}

// A drag step turns the frame by the rotation about l x c that carries the
// lift l of the last point to the lift c of the current one.
TEST(TangentPicture, DragTurnsTheFrameByTheRotationCarryingOneLiftToTheOther) {
    const std::pair<Vector2Int, Vector2Int> drags[] = {
        {{168, 168}, {180, 168}}, {{100, 200}, {110, 190}}, {{30, 168}, {168, 300}}, {{250, 60}, {90, 280}}};
    for (const auto& [from, to] : drags) {
        TangentPicture picture(side);
        picture.ComputeNewViewBasis({150, 170}, {170, 140});  // start from a turned view
        Vector3 l, c;
        ASSERT_TRUE(picture.DefinedRotVectors(from, to, l, c));
        Vector3 axis = Cross(l, c);
        const double s = Norm3(axis);
        for (int i = 1; i <= 3; ++i) axis[i] /= s;
        const TangentPicture before = picture;
        picture.ComputeNewViewBasis(from, to);
        const double cosine = Dot3(l, c);
        ExpectNear(picture.vh, Rotate(before.vh, axis, cosine, s), 1e-12);
        ExpectNear(picture.vv, Rotate(before.vv, axis, cosine, s), 1e-12);
        ExpectNear(picture.vn, Rotate(before.vn, axis, cosine, s), 1e-12);
        // The frame stays orthonormal.
        EXPECT_NEAR(Dot3(picture.vh, picture.vv), 0.0, 1e-14);
        EXPECT_NEAR(Dot3(picture.vh, picture.vn), 0.0, 1e-14);
        EXPECT_NEAR(Norm3(picture.vn), 1.0, 1e-14);
    }
}

// Points of the outline lift to themselves: a step to the opposite point of
// the outline has antipodal lifts and leaves the view as it was.
TEST(TangentPicture, DragAcrossToTheOppositeOutlinePointChangesNothing) {
    TangentPicture picture(side);
    const TangentPicture before = picture;
    picture.ComputeNewViewBasis({13, 168}, {323, 168});
    EXPECT_EQ(picture.vh, before.vh);
    EXPECT_EQ(picture.vv, before.vv);
    EXPECT_EQ(picture.vn, before.vn);
}

TEST(TangentPicture, DragWhoseLiftFailsChangesNothing) {
    TangentPicture picture(side);
    picture.sphRadius = 0.0;  // every lift has length 0, or none at the centre
    const TangentPicture before = picture;
    for (Vector2Int to : {Vector2Int{120, 130}, Vector2Int{168, 168}}) picture.ComputeNewViewBasis({100, 100}, to);
    EXPECT_EQ(picture.vh, before.vh);
    EXPECT_EQ(picture.vv, before.vv);
    EXPECT_EQ(picture.vn, before.vn);
}

}  // namespace
