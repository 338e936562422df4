// The segment overlay: clipping under perspective, pieces drawn only where
// both ends lie in front of the stored surface.
#include <gtest/gtest.h>

#include <cmath>

#include "render/FDrawParamSurf.h"
#include "render/RenderBuffers.h"
#include "render/SegmentOverlay.h"

namespace {

constexpr int side = 496;
constexpr uint32_t background = 0xDDDDFF;
constexpr uint32_t green = 0x00FF00;
const TRect window{0, 0, side - 1, side - 1};

// The start camera on a cleared 496 x 496 picture.
class SegmentOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        Vector3 lo, hi, h;
        for (int k = 1; k <= 3; ++k) {
            lo[k] = -1;
            hi[k] = 1;
        }
        camera.ReceiveBasicData(lo, hi, h, 4, side);
        camera.InitializeCameras(side);
        sceneBitmap.Fill({0, 0, side, side}, background);
        zBuffer.Fill({0, 0, side, side}, 0.0f);
    }

    PaneProjection Projection() const {
        return [this](const Vector3& x) { return camera.ProjectToPaneRealAndInv(x); };
    }

    // The point seen at picture (X, Y) at the given depth along the view axis
    // (negative depth: behind the eye, where the projection mirrors it).
    Vector3 At(double X, double Y, double depth) const {
        const double h = (X - camera.cx) * depth / camera.c0, v = (Y - camera.cy) * depth / camera.c0;
        Vector3 p;
        for (int k = 1; k <= 3; ++k)
            p[k] = camera.viewPoint[k] + depth * camera.vN[k] + h * camera.vH[k] + v * camera.vV[k];
        return p;
    }

    int CountGreen(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) n += sceneBitmap(x, y) == green;
        }
        return n;
    }

    TDrawParamSurf camera;
};

TEST_F(SegmentOverlayTest, ClipKeepsTheVisiblePartInsideTheWindow) {
    struct Case {
        const char* name;
        double X1, Y1, depth1, X2, Y2, depth2;
        bool kept;
        double eX1, eY1, eX2, eY2;  // the projected ends of what is kept
    };
    const Case cases[] = {
        {"both ends inside, kept as they are", 100, 200, 12, 300, 50, 14, true, 100, 200, 300, 50},
        {"column leaving at the top, equal depth", 100, 200, 12, 100, -300, 12, true, 100, 200, 100, 0},
        {"column leaving at the top, perspective", 100, 200, 12, 100, -300, 15, true, 100, 200, 100, 0},
        {"row leaving at the right", 200, 100, 12, 900, 100, 11, true, 200, 100, side - 2, 100},
        {"row leaving at both sides", -700, 30, 10, 900, 30, 13, true, 0, 30, side - 2, 30},
        {"row wholly above the window", 100, -50, 12, 300, -50, 12, false, 0, 0, 0, 0},
        {"row wholly below, perspective", 100, 600, 12, 300, 600, 16, false, 0, 0, 0, 0},
        {"both ends behind the eye", 100, 100, -3, 300, 200, -5, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 x = At(c.X1, c.Y1, c.depth1), y = At(c.X2, c.Y2, c.depth2);
        ASSERT_EQ(ClipSegmentToRect3D(Projection(), window, x, y, veroneseOverlayRules), c.kept);
        if (!c.kept) continue;
        const Vector3 a = camera.ProjectToPaneRealAndInv(x), b = camera.ProjectToPaneRealAndInv(y);
        EXPECT_NEAR(a[1], c.eX1, 1e-6);
        EXPECT_NEAR(a[2], c.eY1, 1e-6);
        EXPECT_NEAR(b[1], c.eX2, 1e-6);
        EXPECT_NEAR(b[2], c.eY2, 1e-6);
    }
}

TEST_F(SegmentOverlayTest, EndBehindTheEyeIsClippedNotMirrored) {
    // From the picture centre in front of the eye to a point behind it whose
    // mirrored projection lies in the window, straight below the centre. The
    // true picture of the segment runs from the centre upward out of the window.
    const Vector3 front = At(248, 248, camera.dist);
    const Vector3 behind = At(248, 400, -8);
    ASSERT_GT(camera.ProjectToPaneRealAndInv(behind)[2], 248);
    ASSERT_LT(camera.ProjectToPaneRealAndInv(behind)[2], side);
    for (const SegmentOverlayRules& rules : {veroneseOverlayRules, focalOverlayRules}) {
        Vector3 x = front, y = behind;
        ASSERT_TRUE(ClipSegmentToRect3D(Projection(), window, x, y, rules));
        const Vector3 a = camera.ProjectToPaneRealAndInv(x), b = camera.ProjectToPaneRealAndInv(y);
        EXPECT_GT(a[3], 0);
        EXPECT_GT(b[3], 0);
        EXPECT_NEAR(a[2], 248, 1e-6);
        EXPECT_NEAR(b[2], 0, 1e-6);
    }
    DrawSegment(Projection(), window, front, behind, 5, green, veroneseOverlayRules);
    EXPECT_GE(CountGreen(248, 0, 248, 248), 240);
    EXPECT_EQ(CountGreen(0, 250, side - 1, side - 1), 0);
}

TEST_F(SegmentOverlayTest, SegmentAcrossAndBeyondThePictureIsDrawnEdgeToEdge) {
    DrawSegment(Projection(), window, At(-2000, 100, 10), At(3000, 100, 14), 5, green, veroneseOverlayRules);
    // The window stops one pixel short of the right edge, and the line's
    // end pixel is left out.
    EXPECT_EQ(CountGreen(0, 100, side - 3, 100), side - 2);
    EXPECT_EQ(CountGreen(0, 0, side - 1, side - 1), side - 2);
}

TEST_F(SegmentOverlayTest, ZeroLengthSegmentLeavesThePictureUnchanged) {
    const Vector3 p = At(200, 200, 12);
    for (int maxPart : {-3, 0, 1, 2, 5}) DrawSegment(Projection(), window, p, p, maxPart, green, veroneseOverlayRules);
    EXPECT_EQ(CountGreen(0, 0, side - 1, side - 1), 0);
}

TEST_F(SegmentOverlayTest, PiecesShowOnlyInFrontOfTheSurface) {
    // A surface facing the eye at depth 12 under the whole picture, and a
    // segment along a picture row at a depth slightly nearer or farther.
    struct Case {
        double depthRatio;  // segment depth / surface depth
        bool veroneseShows;
        bool focalShows;
    };
    const Case cases[] = {
        {0.9, true, true},  // in front
        {1.0, true, true},  // on the surface
        {1.0005, true, true},  // behind, within 0.05 %
        {1.003, false, true},  // behind by 0.3 %: only the looser rule shows it
        {1.01, false, false},  // clearly behind
    };
    const float surface = static_cast<float>(1 / 12.0);
    for (const Case& c : cases) {
        for (const bool focal : {false, true}) {
            SetUp();
            zBuffer.Fill({0, 0, side, side}, surface);
            const double depth = 12 * c.depthRatio;
            DrawSegment(Projection(), window, At(50, 300, depth), At(400, 300, depth), 5, green,
                        focal ? focalOverlayRules : veroneseOverlayRules);
            const bool shows = focal ? c.focalShows : c.veroneseShows;
            EXPECT_EQ(CountGreen(0, 0, side - 1, side - 1), shows ? 350 : 0) << c.depthRatio << (focal ? " focal" : "");
        }
    }
}

TEST_F(SegmentOverlayTest, PieceCrossingIntoHiddenIsLeftOutWhole) {
    // A wall nearer than the segment over the right half of the picture.
    zBuffer.Fill({250, 0, side, side}, static_cast<float>(1 / 6.0));
    DrawSegment(Projection(), window, At(100, 300, 12), At(400, 300, 12), 5, green, veroneseOverlayRules);
    EXPECT_EQ(CountGreen(250, 0, side - 1, side - 1), 0);
    // Pieces of at most 5 pixels: the last one drawn ends within 5 pixels of the wall.
    EXPECT_GE(CountGreen(100, 300, 249, 300), 150 - 5);
}

}  // namespace
