// Pictures of the Veronese of curvature whose answers can be derived by hand,
// drawn through the geometry and the drawer as the Enter request does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "drawer_scene.h"

namespace {

using namespace drawer_test;

constexpr int side = 496;
constexpr uint32_t green = 0x00FF00;

// Signed area test: where (x, y) lies against the edge a -> b, in pixels.
double EdgeDistance(const Vector3& a, const Vector3& b, double x, double y) {
    const double ex = b[1] - a[1], ey = b[2] - a[2];
    return ((x - a[1]) * ey - (y - a[2]) * ex) / std::hypot(ex, ey);
}

TEST(DrawerPicture, ProductOfParabolasIsAFlatLitTriangleWithAffineInverseDepth) {
    UseDefaultGamuts();
    TDrawParamSurf drawer;
    VeroneseScene scene(testmaps::Parabolas, 50);
    ASSERT_TRUE(scene.Draw(drawer, 50, side));
    WriteScenePng("drawer_parabolas.png");

    // II(x, x) = 2 (x1^2, x2^2, x3^2), H = (2/3, 2/3, 2/3): the Veronese is
    // the triangle with corners 2 e_k - H, in the plane x1 + x2 + x3 = 0.
    const Vector3 H = scene.map.meanCurv;
    const Vector3 corners[3] = {Vector3(2 - H[1], -H[2], -H[3]), Vector3(-H[1], 2 - H[2], -H[3]),
                                Vector3(-H[1], -H[2], 2 - H[3])};
    Vector3 pc[3];
    for (int k = 0; k < 3; ++k) pc[k] = drawer.ProjectToPaneRealAndInv(corners[k]);
    const double orientation = EdgeDistance(pc[0], pc[1], pc[2][1], pc[2][2]) > 0 ? 1 : -1;

    const Vector3 normal = Vector3(1, 1, 1);
    const double eyeSide = Dot3(normal, drawer.viewPoint);
    int inside = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double margin = 1e9;
            for (int k = 0; k < 3; ++k)
                margin = std::min(margin, orientation * EdgeDistance(pc[k], pc[(k + 1) % 3], x, y));
            const float w = zBuffer(x, y);
            if (margin < -1) {
                EXPECT_EQ(w, 0) << x << "," << y << " lies outside the triangle";
                continue;
            }
            if (margin < 1.5) continue;  // the jagged rim
            ++inside;
            ASSERT_GT(w, 0) << x << "," << y << " lies inside the triangle";
            // The plane's inverse depth under the pixel, from the pixel's ray.
            const Vector3 ray = drawer.FindRay({x, y});
            const double t = -eyeSide / Dot3(normal, ray);
            EXPECT_NEAR(w, 1 / (t * drawer.c0), 2e-4 / (t * drawer.c0)) << x << "," << y;
            EXPECT_LT(colorIndexMap(x, y), sideBit);
        }
    }
    EXPECT_GT(inside, 20000);

    // Lit everywhere: each pixel's index is at least the smallest lit value
    // of the vertices, which lies above every unlit value.
    int minLit = 1 << 20, maxUnlit = 0;
    for (const auto& row : drawer.vert) {
        for (const pointData& p : row) {
            minLit = std::min(minLit, p.key[0] + p.key[1]);
            maxUnlit = std::max(maxUnlit, static_cast<int>(p.key[0]));
        }
    }
    ASSERT_GT(minLit, maxUnlit + 2);
    int darkPixels = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            if (zBuffer(x, y) > 0 && colorIndexMap(x, y) < minLit - 1) ++darkPixels;
        }
    }
    EXPECT_EQ(darkPixels, 0);
}

// (X, Y) and its image under the half turn about the view axis.
struct MirrorPairs {
    int coverageMismatch = 0;
    int bothCovered = 0;
    int depthMismatch = 0;
    int sameSide = 0;
};

MirrorPairs CompareHalfTurn() {
    MirrorPairs m;
    for (int y = 1; y < side; ++y) {
        for (int x = 1; x < side; ++x) {
            const float a = zBuffer(x, y), b = zBuffer(side - x, side - y);
            if ((a > 0) != (b > 0)) {
                ++m.coverageMismatch;
                continue;
            }
            if (a <= 0) continue;
            ++m.bothCovered;
            if (std::fabs(a - b) > 0.01 * a) ++m.depthMismatch;
            m.sameSide += (colorIndexMap(x, y) & sideBit) == (colorIndexMap(side - x, side - y) & sideBit);
        }
    }
    return m;
}

TEST(DrawerPicture, RomanSurfaceShowsItsHalfTurnSymmetryAndTwoSides) {
    UseDefaultGamuts();
    TDrawParamSurf drawer;
    VeroneseScene scene(testmaps::Roman, 50);

    // II(x, x) = 2 (x2 x3, x1 x3, x1 x2) is unchanged by (x2, x3) -> (-x2, -x3)
    // and maps x1 -> -x1 to the half turn about the first normal axis, the
    // start camera's view axis, while reversing the orientation. So the
    // picture is symmetric under the half turn about the picture centre,
    // and in two colours the sides are exchanged by it.
    ASSERT_TRUE(scene.Draw(drawer, 50, side));
    WriteScenePng("drawer_roman_monocolor.png");
    EXPECT_EQ(drawer.cx, side / 2);
    const std::vector<uint16_t> mono(&colorIndexMap(0, 0), &colorIndexMap(0, 0) + side * side);
    const MirrorPairs m1 = CompareHalfTurn();
    EXPECT_GT(m1.bothCovered, 50000);
    EXPECT_LT(m1.coverageMismatch, 0.01 * m1.bothCovered);
    EXPECT_LT(m1.depthMismatch, 0.01 * m1.bothCovered);
    for (uint16_t w : mono) ASSERT_LT(w, sideBit);

    drawer.numberOfColors = 1;
    drawer.DrawSurface();
    WriteScenePng("drawer_roman_bicolor.png");
    const MirrorPairs m2 = CompareHalfTurn();
    EXPECT_LT(m2.sameSide, 0.03 * m2.bothCovered);
    int back = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const uint16_t w = colorIndexMap(x, y);
            back += (w & sideBit) != 0;
            // The same shading, only the gamut chosen by the side bit differs.
            ASSERT_EQ(w & 0x7FFF, mono[y * side + x]);
            ASSERT_EQ(sceneBitmap(x, y), palette::gamma[(w & sideBit) ? 1 : 0][w & 0x7FFF]);
        }
    }
    EXPECT_GT(back, 0.3 * m2.bothCovered);
    EXPECT_LT(back, 0.7 * m2.bothCovered);
}

TEST(DrawerPicture, RankOneFormDrawsOnlyTheMeanCurvatureSegment) {
    UseDefaultGamuts();
    TDrawParamSurf drawer;
    VeroneseScene scene(testmaps::OneParabola, 50);
    ASSERT_TRUE(scene.Draw(drawer, 50, side));
    // V - H = (2 x1^2 - 2/3, 0, 0) and H = (2/3, 0, 0) both lie on the view
    // axis: nothing but background.
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) ASSERT_EQ(sceneBitmap(x, y), 0xDDDDFFu);
    }
    // The box projects to one point, so the fit left the zoom at 1; zoomed
    // in and turned sideways, the segment from the origin to -H appears, and
    // the Veronese, a segment too, still covers no pixel.
    EXPECT_EQ(drawer.c0, 1);
    drawer.c0 = 800;
    drawer.MoveSurface(TShiftState{}, {248, 248}, {300, 230});
    WriteScenePng("drawer_segment.png");
    const Vector3 from = drawer.ProjectToPaneRealAndInv(Vector3(0, 0, 0));
    const Vector3 to = drawer.ProjectToPaneRealAndInv(Vector3(-scene.map.meanCurv[1], 0, 0));
    ASSERT_GT(std::hypot(to[1] - from[1], to[2] - from[2]), 50);
    int greenPixels = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            EXPECT_EQ(colorIndexMap(x, y), 0);
            EXPECT_EQ(zBuffer(x, y), 0);
            const uint32_t p = sceneBitmap(x, y);
            if (p == 0xDDDDFFu) continue;
            ASSERT_EQ(p, green);
            ++greenPixels;
            EXPECT_LT(std::fabs(EdgeDistance(from, to, x, y)), 1.0) << x << "," << y;
        }
    }
    // One pixel per step along the longer axis, the end pixel excluded.
    EXPECT_GE(greenPixels, std::max(std::fabs(to[1] - from[1]), std::fabs(to[2] - from[2])) - 2);
}

}  // namespace

namespace {

TEST(DrawerPicture, BandsOnThreadsDrawExactlyWhatTheStepsDrawInOnePass) {
    UseDefaultGamuts();
    TDrawParamSurf drawer;
    drawer.numberOfColors = 1;
    VeroneseScene scene(testmaps::Roman, 50);
    ASSERT_TRUE(scene.Draw(drawer, 50, side));
    drawer.MoveViewPoint({248, 248}, {270, 260}, TShiftState{});
    drawer.DrawSurface();
    const std::vector<uint32_t> picture(sceneBitmap.ScanLine(0), sceneBitmap.ScanLine(0) + side * side);
    const std::vector<float> depth(zBuffer.ScanLine(0), zBuffer.ScanLine(0) + side * side);
    const std::vector<float> shadow(fBuffer.ScanLine(0), fBuffer.ScanLine(0) + side * side);
    const std::vector<uint16_t> words(colorIndexMap.ScanLine(0), colorIndexMap.ScanLine(0) + side * side);

    FillBitmapSquare(sceneBitmap, side, palette::gamma[0][0]);
    drawer.InitializeBuffers();
    drawer.ComputeGridData();
    drawer.ComputeFBuffer();
    for (int i = 1; i <= 50; ++i) {
        for (int j = 1; j <= 50; ++j) {
            drawer.FillTriangle(drawer.vert[i][j - 1], drawer.vert[i][j], drawer.vert[i - 1][j - 1]);
            drawer.FillTriangle(drawer.vert[i - 1][j], drawer.vert[i - 1][j - 1], drawer.vert[i][j]);
        }
    }
    drawer.DrawSegment(Vector3{}, Vector3(-drawer.meanCurv[1], -drawer.meanCurv[2], -drawer.meanCurv[3]), 5, green);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), sceneBitmap.ScanLine(0)));
    EXPECT_TRUE(std::equal(depth.begin(), depth.end(), zBuffer.ScanLine(0)));
    EXPECT_TRUE(std::equal(shadow.begin(), shadow.end(), fBuffer.ScanLine(0)));
    EXPECT_TRUE(std::equal(words.begin(), words.end(), colorIndexMap.ScanLine(0)));
}

}  // namespace

namespace {

// Where layers of the Veronese's two sides coincide, rounding of the
// interpolated depths must not pick the side pixel by pixel: the obverse
// shows everywhere. The flat torus's Veronese is a flat triangle that the
// sphere covers eight times, four times with each side towards the eye;
// the product of parabolas gives the same triangle with ties that are
// exact where its mesh is symmetric.
TEST(DrawerPicture, CoincidentLayersOfBothSidesShowTheObverseEverywhere) {
    UseDefaultGamuts();
    struct Case {
        const char* name;
        testmaps::Map map;
        Vector3 point;
        int side, grid;
        bool turned;
    };
    const Case cases[] = {
        {"trig map as Enter shows it", testmaps::FlatTorus, Vector3(0.3, 0.2, 0.1), side, 50, false},
        {"trig map turned", testmaps::FlatTorus, Vector3(0.3, 0.2, 0.1), side, 50, true},
        {"trig map at a print size", testmaps::FlatTorus, Vector3(0.3, 0.2, 0.1), 1000, 80, false},
        {"parabolas turned", testmaps::Parabolas, Vector3(), side, 50, true},
    };
    for (const Case& c : cases) {
        TDrawParamSurf drawer;
        VeroneseScene scene(c.map, c.grid);
        ASSERT_TRUE(scene.Draw(drawer, c.grid, c.side, c.point)) << c.name;
        if (c.turned) drawer.MoveViewPoint({c.side / 2, c.side / 2}, {c.side / 2 + 20, c.side / 2 + 12}, TShiftState{});
        drawer.DrawSurface();
        const std::vector<uint16_t> mono(colorIndexMap.ScanLine(0), colorIndexMap.ScanLine(0) + c.side * c.side);
        drawer.numberOfColors = 1;
        drawer.DrawSurface();
        WriteScenePng(std::string("drawer_coincident_sides_") + std::to_string(&c - cases) + ".png");
        int covered = 0, reverse = 0, recoloured = 0;
        for (int y = 0; y < c.side; ++y) {
            for (int x = 0; x < c.side; ++x) {
                const uint16_t w = colorIndexMap(x, y);
                covered += zBuffer(x, y) > 0;
                reverse += (w & sideBit) != 0;
                // With one side showing, two colours draw the one-colour picture.
                recoloured += w != mono[static_cast<size_t>(y) * c.side + x];
            }
        }
        EXPECT_GT(covered, c.side * c.side / 8) << c.name;
        EXPECT_EQ(reverse, 0) << c.name;
        EXPECT_EQ(recoloured, 0) << c.name;
    }
    ResizeRenderBuffers(panelSide);
    sceneBitmap.Resize(panelSide, panelSide);
}

// The reverse side's depth offset moves only pixels where the two sides lie
// within it: drawn again with no offset, as the drawer drew before it had
// one, the default map's picture is the same but for a few pixels, and
// every pixel that differs held depths of the two drawings within the
// offset (and its rounding). Surfaces that fold over or cross themselves
// move a few more, all of them such ties.
TEST(DrawerPicture, TheReverseSideGivesWayOnlyWhereTheSidesTie) {
    UseDefaultGamuts();
    struct Case {
        const char* name;
        testmaps::Map map;
        Vector3 point;
        uint8_t colours;
        bool turned;
        int mostMoved;
    };
    // The default map at the program's start-up point.
    const Vector3 start(0.1, -0.2, 0);
    const Case cases[] = {
        {"default map, one colour", testmaps::DefaultMap, start, 0, false, 4},
        {"default map, two colours", testmaps::DefaultMap, start, 1, false, 4},
        {"default map, two colours, turned", testmaps::DefaultMap, start, 1, true, 4},
        {"cone, two colours", testmaps::ParabolicCone, Vector3(0.2, 0.3, 0.1), 1, false, 4},
        // Seen along one of its lines of self-crossing, where the meshes of
        // the two sheets meet exactly, along the other two.
        {"roman surface, one colour", testmaps::Roman, Vector3(), 0, false, 300},
        {"roman surface, two colours, turned", testmaps::Roman, Vector3(), 1, true, 300},
    };
    const double rounding = std::numeric_limits<float>::epsilon();
    for (const Case& c : cases) {
        TDrawParamSurf drawer;
        drawer.numberOfColors = c.colours;
        VeroneseScene scene(c.map, 50);
        ASSERT_TRUE(scene.Draw(drawer, 50, side, c.point)) << c.name;
        if (c.turned) drawer.MoveViewPoint({248, 248}, {300, 205}, TShiftState{});
        drawer.DrawSurface();
        const std::vector<uint32_t> picture(sceneBitmap.ScanLine(0), sceneBitmap.ScanLine(0) + side * side);
        const std::vector<float> depth(zBuffer.ScanLine(0), zBuffer.ScanLine(0) + side * side);
        const int offset = drawer.reverseDepthOffset;
        ASSERT_GT(offset, 0);
        drawer.reverseDepthOffset = 0;
        drawer.DrawSurface();
        int moved = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const size_t at = static_cast<size_t>(y) * side + x;
                if (sceneBitmap(x, y) == picture[at]) continue;
                ++moved;
                const double before = zBuffer(x, y), after = depth[at];
                EXPECT_LE(std::fabs(before - after), (offset + 1) * rounding * before)
                    << c.name << " " << x << "," << y;
            }
        }
        EXPECT_LE(moved, c.mostMoved) << c.name;
    }
}

}  // namespace
