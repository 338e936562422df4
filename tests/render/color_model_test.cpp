/*
 * Tests the colour model used for rendering. It covers the conversion from hue, saturation and
 * lightness to packed pixels; how a point in the 82-centred disk maps to hue and saturation; and
 * B-spline sampling of the gamma curves after the control polygon is built. It also checks the
 * gamut and domain tables these fill. BSplinePoint reads the polygon, so each test calls
 * ComputeControlPolygon after editing iPts. ComputeGamma writes the shared palette::gamma table,
 * which the fixture clears around every test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "render/ColorModel.h"

namespace {

TEST(HSLToColor, PureHuesAtHalfLightnessPutHuePlusAThirdInTheBlueByte) {
    struct Case {
        double hue;
        uint32_t pixel;
    };
    // At full saturation hue 0 fills the lowest byte, 1/3 the middle byte and 2/3 the third byte,
    // while each sixth between lights the neighbouring pair.
    const Case cases[] = {
        {0.0, 0x000000FF}, {1.0 / 6, 0x0000FFFF}, {1.0 / 3, 0x0000FF00},
        {0.5, 0x00FFFF00}, {2.0 / 3, 0x00FF0000}, {5.0 / 6, 0x00FF00FF},
    };
    for (const Case& c : cases) EXPECT_EQ(HSLToColor({c.hue, 1.0}, 0.5), c.pixel) << "hue " << c.hue;
}

TEST(HSLToColor, GreysBlackAndWhite) {
    struct Case {
        HueSat hs;
        double L;
        uint32_t pixel;
    };
    // 0.55 * 255 = 140.25, which rounds to 140 = 0x8C; lightness 1 or 0 gives white or black
    // whatever the hue and saturation.
    const Case cases[] = {
        {{0.3, 0.0}, 0.55, 0x008C8C8C},  // saturation 0: Round(255 * L) in every byte
        {{0.9, 0.0}, 0.55, 0x008C8C8C}, {{0.0, 1.0}, 1.0, 0x00FFFFFF}, {{0.7, 0.4}, 1.0, 0x00FFFFFF},
        {{0.0, 1.0}, 0.0, 0x00000000},  {{0.2, 0.5}, 0.0, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HSLToColor(c.hs, c.L), c.pixel) << c.hs.hue << " " << c.hs.saturation << " " << c.L;
}

TEST(HSLToColor, HalfwayChannelsRoundToEven) {
    // Grey 0.5/255 * 255 = 0.5 rounds to 0; 1.5 rounds to 2.
    EXPECT_EQ(HSLToColor({0.0, 0.0}, 0.5 / 255), 0x00000000u);
    EXPECT_EQ(HSLToColor({0.0, 0.0}, 1.5 / 255), 0x00020202u);
}

TEST(PointToHueSat, AngleGivesHueAndDistanceGivesSaturation) {
    const GammaCurves curves;
    struct Case {
        double x, y;
        double hue, saturation;
    };
    // Distance from (82, 82) over a radius of 80 is the saturation, so 10 pixels away gives 0.125;
    // hue runs counter-clockwise on screen, a quarter turn per quadrant.
    const Case cases[] = {
        {82, 82, 0.5, 0.0},  // the centre
        {92, 82, 0.0, 0.125},  // right of the centre
        {82, 92, 0.75, 0.125},  // below it (y runs downward)
        {72, 82, 0.5, 0.125},  // left
        {82, 72, 0.25, 0.125},  // above
        {162, 82, 0.0, 1.0},  // on the rim
        {82, 200, 0.75, 1.0},  // beyond the rim: saturation limited
    };
    for (const Case& c : cases) {
        const HueSat hs = curves.PointToHueSat(c.x, c.y);
        EXPECT_EQ(hs.hue, c.hue) << c.x << "," << c.y;
        EXPECT_EQ(hs.saturation, c.saturation) << c.x << "," << c.y;
    }
}

TEST(PointToHueSat, PhiOfTheCurrentSideTurnsTheHues) {
    GammaCurves curves;
    // phi is indexed by tg, the current side, so only phi[1] = pi/2 applies here.
    curves.phi = {0.0, M_PI / 2};
    curves.tg = 1;
    // Right of the centre: hue -(0 + pi/2) / 2pi modulo 1; above it, 0 modulo 1.
    const auto hueDistance = [](double a, double b) { return std::fabs(std::remainder(a - b, 1.0)); };
    EXPECT_LT(hueDistance(curves.PointToHueSat(92, 82).hue, 0.75), 1e-15);
    const double above = curves.PointToHueSat(82, 72).hue;
    EXPECT_LT(hueDistance(above, 0.0), 1e-15);
    EXPECT_GE(above, 0.0);
    EXPECT_LE(above, 1.0);
    // With side 0 the turn is phi[0] = 0, and the point right of the centre returns to hue 0.
    curves.tg = 0;
    EXPECT_EQ(curves.PointToHueSat(92, 82).hue, 0.0);
}

TEST(InHSDisk, RimBelongsToTheDisk) {
    const GammaCurves curves;
    struct Case {
        int x, y;
        double r;
        bool inside;
    };
    // r is the distance from (82, 82): 48 and 64 give 80 exactly, the rim, which counts as inside,
    // while 81 does not.
    const Case cases[] = {
        {82, 82, 0, true},
        {162, 82, 80, true},
        {82 + 48, 82 - 64, 80, true},
        {82 - 48, 82 + 64, 80, true},
        {163, 82, 81, false},
        {0, 0, 82 * std::sqrt(2.0), false},
    };
    for (const Case& c : cases) {
        double r = -1;
        EXPECT_EQ(curves.InHSDisk(c.x, c.y, r), c.inside) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(r, c.r) << c.x << "," << c.y;
    }
}

// A curve whose points all coincide: the prefilter's taps sum to
// 1.0037735580382259, so every sample lies at that multiple of the point.
TEST(BSplinePoint, CoincidentPointsGiveTheScaledPointEverywhere) {
    struct Case {
        Vector3 point;
        Vector3 sample;
    };
    // Samples come out rounded: 134 * 1.00377 = 134.51 rounds to 135, but 122 * 1.00377 = 122.46
    // stays 122.
    const Case cases[] = {
        {{134, 122, 0}, {135, 122, 0}},  {{110, 100, 79}, {110, 100, 79}}, {{122, 100, -70}, {122, 100, -70}},
        {{40, 30, 80}, {40, 30, 80}},    {{10, 20, 95}, {10, 20, 80}},  // z limited to 80
        {{10, 20, -120}, {10, 20, -80}},  // and to -80
    };
    for (const Case& c : cases) {
        GammaCurves curves;
        curves.iPts[0].fill(c.point);
        curves.ComputeControlPolygon();
        // Parameters outside [0, 1] are included and give the same point.
        for (const double t : {0.0, 0.3, 7.0 / 12, 1.0, -0.5, 1.5})
            EXPECT_EQ(curves.BSplinePoint(t), c.sample) << c.point[1] << " at t = " << t;
    }
}

TEST(BSplinePoint, CurvePassesCloseToEachPointAtItsParameter) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    // A zigzag in z exercises the prefilter much harder than a smooth curve.
    for (int j = 0; j < GammaCurves::pointCount; ++j) curves.iPts[1][j][3] = (j % 2 ? 40 : -40) + j;
    for (const int side : {0, 1}) {
        curves.tg = side;
        curves.ComputeControlPolygon();
        for (int j = 0; j < GammaCurves::pointCount; ++j) {
            const Vector3 q = curves.BSplinePoint(j / 12.0);
            const Vector3& p = curves.iPts[side][j];
            for (int c = 1; c <= 3; ++c) {
                EXPECT_NEAR(q[c], std::nearbyint(p[c]), side == 0 ? 1.0 : 2.0)
                    << "side " << side << " point " << j << " coordinate " << c;
            }
        }
    }
}

TEST(BSplinePoint, LightnessCoefficientsAloneLeaveHueAndSaturationAsBuilt) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.ComputeControlPolygon();
    const Vector3 before = curves.BSplinePoint(0.4);
    // Moves every side-0 point by (-30, +20) and negates its z.
    for (Vector3& p : curves.iPts[0]) p = {p[1] - 30, p[2] + 20, -p[3]};
    // Only the lightness (z) coefficients are recomputed, so the sampled x and y keep the old
    // polygon until the full rebuild below.
    curves.ComputeControlPolygonL();
    const Vector3 after = curves.BSplinePoint(0.4);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], -before[3]);  // the default z is odd about t = 1/2
    curves.ComputeControlPolygon();
    EXPECT_EQ(curves.BSplinePoint(0.4), (Vector3{after[1] - 30, after[2] + 20, after[3]}));
}

TEST(DefaultCurves, CircleAroundTheSameCentreOnBothSidesWithTheirOwnTurn) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    // The two sides share their points and differ only in this turn of the hues.
    EXPECT_EQ(curves.phi[0], 0.8);
    EXPECT_EQ(curves.phi[1], 1.6);
    for (const int side : {0, 1}) {
        EXPECT_EQ(curves.iPts[side][0], (Vector3{134, 122, 65.6}));
        EXPECT_EQ(curves.iPts[side][6][3], 0.0);
        EXPECT_EQ(curves.iPts[side][12], (Vector3{132.6254711151123, 116.42332029342651, -65.6}));
    }
}

class Gamuts : public ::testing::Test {
protected:
    // Resets palette::gamma before and after because ComputeGamma writes into this global table.
    void SetUp() override { palette::gamma = {}; }
    void TearDown() override { palette::gamma = {}; }
};

TEST_F(Gamuts, DefaultGamutsRunFromDarkToLight) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    // Entry 0 of each side holds the background, and ComputeGamma leaves it untouched, as the last
    // two cases check.
    palette::gamma[0][0] = palette::gamma[1][0] = 0xDDDDFF;
    // ComputeGamma also switches tg to the side it fills.
    curves.ComputeGamma(0);
    EXPECT_EQ(curves.tg, 0);
    curves.ComputeGamma(1);
    EXPECT_EQ(curves.tg, 1);
    struct Case {
        int side, entry;
        uint32_t pixel;
    };
    const Case cases[] = {
        {0, 1, 0x002E041D},   {0, 256, 0x00D22E60}, {0, 511, 0x00FAD5ED}, {1, 1, 0x002E0B04},
        {1, 256, 0x00D27A2E}, {1, 511, 0x00FAD9D5}, {0, 0, 0x00DDDDFF},   {1, 0, 0x00DDDDFF},
    };
    for (const Case& c : cases) EXPECT_EQ(palette::gamma[c.side][c.entry], c.pixel) << c.side << "[" << c.entry << "]";
}

TEST_F(Gamuts, ComputeGammaWritesOnlyItsOwnSide) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.ComputeGamma(1);
    // Side 0 must stay all zeros after filling side 1.
    for (int i = 0; i < palette::gamutSize; ++i) ASSERT_EQ(palette::gamma[0][i], 0u) << i;
    EXPECT_EQ(palette::gamma[1][0], 0u);
    EXPECT_NE(palette::gamma[1][1], 0u);
}

TEST_F(Gamuts, OneHueCurveVariesOnlyInLightness) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    for (Vector3& p : curves.iPts[0]) {
        p[1] = 122;
        p[2] = 100;
    }
    curves.ComputeGamma(0);
    // Every sample sits at (122, 100); the lightness runs along z.
    const HueSat hs = curves.PointToHueSat(122, 100);
    curves.ComputeControlPolygon();
    for (int i = 1; i < palette::gamutSize; ++i) {
        // Entry i samples the curve at t = i / 511; entry 0 is not written.
        const Vector3 q = curves.BSplinePoint(i * (1.0 / 511));
        ASSERT_EQ(q[1], 122);
        ASSERT_EQ(q[2], 100);
        // Lightness is (82 - z) / 163, so z = 0 gives 82 / 163 ≈ 0.503.
        ASSERT_EQ(palette::gamma[0][i], HSLToColor(hs, (82 - q[3]) / 163)) << i;
    }
}

TEST(DomainPalette, TwoLightnessRampsMeetingInTheMiddle) {
    const GammaCurves curves;  // fills the table
    struct Case {
        int entry;
        uint32_t pixel;
    };
    // Entries 0 to 255 form one ramp and 256 to 511 the other; entry 0 has 25.5, which rounds to
    // 26 = 0x1A.
    const Case cases[] = {
        {0, 0x00001A1A},  // two channels are exactly 25.5 and round to even
        {1, 0x00001B1B},   {128, 0x0001FFFF}, {255, 0x00E6FFFF}, {256, 0x00FEE7E7},
        {384, 0x00F10D0D}, {511, 0x00180101}, {250, 0x00DCFFFF},  // red is exactly 220.5 at lightness 0.05 + 250 *
                                                                  // 0.9/255

    };
    for (const Case& c : cases) EXPECT_EQ(palette::domainPalette[c.entry], c.pixel) << c.entry;
}

}  // namespace
