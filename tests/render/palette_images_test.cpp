// The palette window's pictures without a window: the disk, the lightness
// columns, and the curves and markers drawn over them.
#include <gtest/gtest.h>

#include <cmath>

#include "render/ColorModel.h"
#include "render/PaletteImages.h"
#include "render/RenderBuffers.h"

namespace {

constexpr uint32_t white = 0xFFFFFF;

Bitmap32 WhiteImage(int width, int height) {
    Bitmap32 image;
    image.Resize(width, height);
    image.Fill(image.Extent(), white);
    return image;
}

// The distance of channel bytes, for colours whose hue went through a
// different but equivalent route.
int ChannelDistance(uint32_t a, uint32_t b) {
    int largest = 0;
    for (int shift : {0, 8, 16})
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

TEST(PaintHSDisk, WritesExactlyTheDiskWithItsHuesAndAGreyCentre) {
    GammaCurves curves;
    Bitmap32 image = WhiteImage(164, 164);
    PaintHSDisk(curves, image);
    int written = 0, insideDisk = 0;
    for (int y = 0; y < 164; ++y) {
        for (int x = 0; x < 164; ++x) {
            const int dx = x - 82, dy = y - 82;
            insideDisk += dx * dx + dy * dy <= 80 * 80;
            written += image(x, y) != white;
            if (dx * dx + dy * dy > 80 * 80) {
                EXPECT_EQ(image(x, y), white) << x << "," << y;
            }
        }
    }
    // No pixel of the disk is white at lightness 0.55, so every one was written.
    EXPECT_EQ(written, insideDisk);
    EXPECT_EQ(image(82, 82), 0x8C8C8Cu);
    // With phi 0 the hue is 0 to the right of the centre and 3/4 below it.
    struct Case {
        int x, y;
        double hue;
    };
    for (const Case& c : {Case{162, 82, 0.0}, Case{82, 162, 0.75}, Case{2, 82, 0.5}})
        EXPECT_EQ(image(c.x, c.y), HSLToColor({c.hue, 1.0}, 0.55)) << c.x << "," << c.y;
}

TEST(PaintHSDisk, PhiTurnsThePatternCounterClockwise) {
    GammaCurves curves;
    Bitmap32 unturned = WhiteImage(164, 164), turned = WhiteImage(164, 164);
    PaintHSDisk(curves, unturned);
    curves.phi[0] = M_PI / 2;
    PaintHSDisk(curves, turned);
    // A quarter turn counter-clockwise on the screen (y downward) takes the
    // pixel at offset (dx, dy) to (dy, -dx).
    for (int dy = -80; dy <= 80; dy += 7) {
        for (int dx = -80; dx <= 80; dx += 7) {
            if (dx * dx + dy * dy > 80 * 80) continue;
            EXPECT_LE(ChannelDistance(turned(82 + dy, 82 - dx), unturned(82 + dx, 82 + dy)), 1) << dx << "," << dy;
        }
    }
}

TEST(FillLColumn, RunsFromWhiteDownToBlackAndLeavesOtherColumns) {
    const GammaCurves curves;
    Bitmap32 image = WhiteImage(200, 164);
    const HueSat hs{0.3, 1.0};
    FillLColumn(curves, hs, 7, image);
    EXPECT_EQ(image(7, 0), white);
    EXPECT_EQ(image(7, 163), 0u);
    // Row r shows lightness 1 - r/163.
    EXPECT_EQ(image(7, 82), HSLToColor(hs, 81.0 / 163));
    for (int row : {0, 82, 163}) {
        EXPECT_EQ(image(6, row), white);
        EXPECT_EQ(image(8, row), white);
    }
}

// All 13 points at one point (X, Y, Z): the prefilter's taps sum to
// 1.0037735580382259, so every sample lies at that multiple of the point,
// rounded; only the disk curve's end is the point itself.
TEST(PaletteCurves, OfOnePointLieAtThePrefiltersSum) {
    GammaCurves curves;
    for (Vector3& p : curves.iPts[0]) p = Vector3(134, 100, 60);
    const std::vector<Vector3> samples = SampleColumns(curves);
    ASSERT_EQ(samples.size(), 199u);

    const std::vector<Vector2Int> disk = DiskCurve(curves, samples);
    ASSERT_EQ(disk.size(), 101u);  // columns 1, 3, ..., 199 and the last point
    for (size_t i = 0; i + 1 < disk.size(); ++i) EXPECT_EQ(disk[i], (Vector2Int{135, 100})) << i;
    EXPECT_EQ(disk.back(), (Vector2Int{134, 100}));

    const std::vector<Vector2Int> lightness = LightnessCurve(curves);
    ASSERT_EQ(lightness.size(), 101u);
    for (size_t i = 0; i + 1 < lightness.size(); ++i) EXPECT_EQ(lightness[i], (Vector2Int{int(2 * i), 82 + 60})) << i;
    EXPECT_EQ(lightness.back(), (Vector2Int{199, 82 + 60}));

    // Every column of the lightness image has the one hue and saturation.
    Bitmap32 image = WhiteImage(200, 164);
    FillLImage(curves, samples, image);
    const HueSat hs = curves.PointToHueSat(135, 100);
    for (int c : {1, 100, 199}) EXPECT_EQ(image(c, 40), HSLToColor(hs, 1 - 40.0 / 163)) << c;
    EXPECT_EQ(image(0, 40), white);
}

// The default curve is short: many neighbouring columns share a sample.
TEST(FillLImage, GivesEveryColumnTheHuesOfItsOwnSample) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.iPts[0][7] = Vector3(40, 60, 0);  // and one long stretch
    const std::vector<Vector3> samples = SampleColumns(curves);
    Bitmap32 image = WhiteImage(200, 164), columnByColumn = WhiteImage(200, 164);
    FillLImage(curves, samples, image);
    int shared = 0;
    for (int c = 1; c < 200; ++c) {
        const Vector3& P = samples[c - 1];
        shared += c > 1 && P[1] == samples[c - 2][1] && P[2] == samples[c - 2][2];
        FillLColumn(curves, curves.PointToHueSat(P[1], P[2]), c, columnByColumn);
    }
    EXPECT_GT(shared, 20);
    for (int r = 0; r < 164; ++r) {
        for (int c = 0; c < 200; ++c) ASSERT_EQ(image(c, r), columnByColumn(c, r)) << c << "," << r;
    }
}

TEST(PaletteCurves, MarkersStandOnThePointsAndTheLightnessColumns) {
    GammaCurves curves;
    curves.SetDefaultCurves();
    curves.tg = 1;
    const std::vector<Vector2Int> disk = DiskMarkers(curves), lightness = LightnessMarkers(curves);
    ASSERT_EQ(disk.size(), 13u);
    ASSERT_EQ(lightness.size(), 13u);
    EXPECT_EQ(disk.front(), (Vector2Int{134, 122}));
    EXPECT_EQ(disk.back(), (Vector2Int{133, 116}));  // (132.63, 116.42)
    const int columns[] = {0, 16, 33, 50, 66, 83, 100, 116, 133, 150, 166, 183, 199};
    for (int j = 0; j < 13; ++j) {
        EXPECT_EQ(lightness[j].x, columns[j]) << j;
        EXPECT_EQ(lightness[j].y, 82 + std::lround(curves.iPts[1][j][3])) << j;
    }
    // Point 12 is picked at the box's width, one column right of its marker.
    EXPECT_EQ(LightnessColumn(curves, 12), 200);
}

}  // namespace
