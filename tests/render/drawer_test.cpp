// The Veronese drawer's steps: receiving data, vertex lighting, the shadow
// map and the triangle rasteriser.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>

#include "render/ColorModel.h"
#include "render/FDrawParamSurf.h"
#include "render/RenderBuffers.h"

namespace {

// Side of the square picture that ReceiveBasicData and InitializeCameras get in these tests; its
// centre pixel (248, 248) is where the eye's axis lands.
constexpr int side = 496;

// A gamut in which every entry tells its side and index apart from the background.
void UseIndexGamuts() {
    // Entry i of side s becomes (s + 1) << 16 | i, so a drawn pixel's low 16 bits equal its colour
    // index and the bits above tell the side; entry 0 of both sides is then set back to the
    // background, whose low 16 bits are 0xDDFF.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < palette::gamutSize; ++i) palette::gamma[s][i] = (s + 1) << 16 | i;
        palette::gamma[s][0] = 0xDDDDFF;
    }
}

// AssignCol splits a vertex's light into key[0], which depends on eye and normal, and key[1],
// which depends on the lamp. Facing the eye gives 204 and a lamp along the normal adds 307. A
// reversed normal is lit the same, a lamp on the far side adds nothing, and a normal that is not
// of unit length, (3, 0, 0) here, counts as no normal and gives 0, 0.
TEST(DrawerLighting, VertexLightIndicesFollowEyeLampAndNormal) {
    struct Case {
        const char* name;
        Vector3 eye, lamp, normal;
        uint16_t key0, key1;
    };
    const double r = std::sqrt(0.5);
    const Case cases[] = {
        {"normal at the eye, lamp on it too", Vector3(0, 0, 10), Vector3(0, 0, 5), Vector3(0, 0, 1), 204, 307},
        {"the other side faces both alike", Vector3(0, 0, 10), Vector3(0, 0, 5), Vector3(0, 0, -1), 204, 307},
        {"seen edge-on", Vector3(0, 0, 10), Vector3(0, 0, 5), Vector3(1, 0, 0), 102, 0},
        {"lamp on the side away from the eye", Vector3(0, 0, 10), Vector3(0, 0, -5), Vector3(0, 0, 1), 204, 0},
        {"lamp at 45 degrees", Vector3(0, 0, 10), Vector3(0, 10, 10), Vector3(0, 0, 1), 204, 176},
        {"no normal", Vector3(0, 0, 10), Vector3(0, 0, 5), Vector3(3, 0, 0), 0, 0},
        {"eye at 45 degrees, lamp on the normal", Vector3(0, 10 * r, 10 * r), Vector3(0, 0, 5), Vector3(0, 0, 1), 174,
         235},
    };
    for (const Case& c : cases) {
        // A fresh drawer per case, so no lamp or eye from an earlier case is left behind; p.pos
        // stays at its default.
        TDrawParamSurf d;
        d.viewPoint = c.eye;
        d.focus = c.lamp;
        pointData p;
        p.nor = c.normal;
        d.AssignCol(p);
        EXPECT_EQ(p.key[0], c.key0) << c.name;
        EXPECT_EQ(p.key[1], c.key1) << c.name;
        // Whatever the case, the two parts added stay within nine bits, at most 511.
        EXPECT_LE(p.key[0] + p.key[1], 511) << c.name;
    }
}

// A grid of n steps gives an (n + 1) x (n + 1) mesh. Two vertices are marked to see whether later
// calls keep them.
TEST(DrawerData, ReceivingDataResizesOnlyWhatChanges) {
    TDrawParamSurf d;
    d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 50, side);
    ASSERT_EQ(d.vert.size(), 51u);
    for (const auto& row : d.vert) ASSERT_EQ(row.size(), 51u);
    d.vert[50][50].pos = Vector3(1, 2, 3);
    d.vert[3][7].key = {5, 6};
    const pointData* storage = d.vert[3].data();
    // Only the box changes here, so the rows must keep their storage, not be reallocated.
    d.ReceiveBasicData(Vector3(-2, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 50, side);
    EXPECT_EQ(d.vert[3].data(), storage);

    // Growing to 80 steps at side 1000 keeps the marked vertex, gives the new ones zero positions,
    // and resizes every render buffer to the new side.
    d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 80, 1000);
    ASSERT_EQ(d.vert.size(), 81u);
    for (const auto& row : d.vert) ASSERT_EQ(row.size(), 81u);
    EXPECT_EQ(d.vert[50][50].pos, Vector3(1, 2, 3));
    EXPECT_EQ(d.vert[80][80].pos, Vector3(0, 0, 0));
    EXPECT_EQ(sceneBitmap.Width(), 1000);
    EXPECT_EQ(sceneBitmap.Height(), 1000);
    EXPECT_EQ(zBuffer.Width(), 1000);
    EXPECT_EQ(fBuffer.Height(), 1000);
    EXPECT_EQ(colorIndexMap.Width(), 1000);

    // Shrinking back keeps the vertex data, keys included, and returns the buffers to the screen
    // side.
    d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 50, side);
    EXPECT_EQ(d.vert[50][50].pos, Vector3(1, 2, 3));
    EXPECT_EQ(d.vert[3][7].key[1], 6);
    EXPECT_EQ(sceneBitmap.Width(), side);
    EXPECT_EQ(zBuffer.Width(), side);
}

// A grid of 0 steps leaves no triangle to draw: no pixel gets a colour index, and the only picture
// is the green segment drawn for the mean curvature vector (0, 1, 0.5), which must cover more than
// 50 pixels.
TEST(DrawerData, EmptyMeshDrawsOnlyTheSegment) {
    UseIndexGamuts();
    TDrawParamSurf d;
    d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 1, 0.5), 0, side);
    d.InitializeCameras(side);
    d.DrawSurface();
    int green = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            ASSERT_EQ(colorIndexMap(x, y), 0);
            green += sceneBitmap(x, y) == 0x00FF00u;
        }
    }
    EXPECT_GT(green, 50);
}

// A vertex given directly in picture and light-map coordinates.
pointData Corner(double X, double Y, double w, double fx, double fy, double fd, uint16_t key0, uint16_t key1) {
    pointData p;
    p.proj = Vector3(X, Y, w);
    p.projF = Vector3(fx, fy, fd);
    p.key = {key0, key1};
    return p;
}

class RasteriserTest : public ::testing::Test {
protected:
    // A mesh of one step is enough to size the buffers; the bitmap starts as background so that an
    // undrawn pixel reads 0xDDFF. Tests call SetUp again to reset between cases.
    void SetUp() override {
        UseIndexGamuts();
        d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 1, side);
        d.InitializeCameras(side);
        d.InitializeBuffers();
        FillBitmapSquare(sceneBitmap, side, palette::gamma[0][0]);
    }
    TDrawParamSurf d;
};

// The light map is empty, so a light cell that exists is lit and the word is key[0] + key[1] =
// 150. A light-map column of 496.2 lies past the last column, and three light-map corners in one
// row leave no light cell, so only key[0] = 100 remains. A triangle flat in the picture, or behind
// the eye, draws nothing.
TEST_F(RasteriserTest, TrianglesDrawTheirIndexOrNothing) {
    struct Case {
        const char* name;
        pointData a, b, c;
        uint16_t word;  // at the probe pixel (100, 100); 0 = nothing drawn
    };
    const Case cases[] = {
        {"lit: the light cell exists and nothing is nearer the lamp", Corner(50, 50, 0.1, 10, 10, 5, 100, 50),
         Corner(200, 60, 0.1, 20, 10, 5, 100, 50), Corner(80, 200, 0.1, 10, 20, 5, 100, 50), 150},
        {"light cell one past the last column: unlit", Corner(50, 50, 0.1, 496.2, 10, 5, 100, 50),
         Corner(200, 60, 0.1, 496.6, 10, 5, 100, 50), Corner(80, 200, 0.1, 496.2, 20, 5, 100, 50), 100},
        {"edge-on to the lamp: unlit", Corner(50, 50, 0.1, 10, 10, 5, 100, 50),
         Corner(200, 60, 0.1, 20, 10, 5, 100, 50), Corner(80, 200, 0.1, 30, 10, 5, 100, 50), 100},
        {"three corners on one row: nothing", Corner(10, 100, 0.1, 10, 10, 5, 100, 50),
         Corner(300, 100, 0.1, 20, 10, 5, 100, 50), Corner(150, 100, 0.1, 10, 20, 5, 100, 50), 0},
        {"behind the eye: nothing", Corner(50, 50, -0.1, 10, 10, 5, 100, 50), Corner(200, 60, -0.1, 20, 10, 5, 100, 50),
         Corner(80, 200, -0.1, 10, 20, 5, 100, 50), 0},
    };
    for (const Case& c : cases) {
        SetUp();
        d.FillTriangle(c.a, c.b, c.c);
        EXPECT_EQ(colorIndexMap(100, 100), c.word) << c.name;
        // With the index gamuts the bitmap's low 16 bits repeat the word; an undrawn pixel keeps
        // the background's 0xDDFF.
        EXPECT_EQ(sceneBitmap(100, 100) & 0xFFFF, c.word ? c.word : 0xDDFFu) << c.name;
    }
}

TEST_F(RasteriserTest, EqualDepthKeepsTheFirstTriangle) {
    // Both triangles share depth 0.1 and differ only in key[0]; the second is given with its
    // corners in another order.
    const pointData a = Corner(50, 50, 0.1, 10, 10, 5, 100, 0), b = Corner(200, 60, 0.1, 20, 10, 5, 100, 0),
                    c = Corner(80, 200, 0.1, 10, 20, 5, 100, 0);
    pointData a2 = a, b2 = b, c2 = c;
    a2.key[0] = b2.key[0] = c2.key[0] = 300;
    d.FillTriangle(a, b, c);
    d.FillTriangle(b2, c2, a2);
    EXPECT_EQ(colorIndexMap(100, 100), 100);
    // A nearer one replaces it.
    a2.proj[3] = b2.proj[3] = c2.proj[3] = 0.2;
    d.FillTriangle(a2, b2, c2);
    EXPECT_EQ(colorIndexMap(100, 100), 300);
}

// With numberOfColors 1 the side bit is set only for the turned triangle, and its bitmap colour
// comes from gamma[1]; with 0 both orders use gamma[0]. InitializeBuffers clears the picture
// between runs.
TEST_F(RasteriserTest, SideBitMarksTrianglesTurnedToTheEyeInTwoColours) {
    // The eye looks along -x from x = 12.1: a triangle in the plane x = 0,
    // taken counter-clockwise as seen from the eye, turns its positive side to it.
    const Vector3 p = Vector3(0, -0.5, -0.5), q = Vector3(0, 0.5, -0.5), r = Vector3(0, 0, 0.5);
    EXPECT_EQ(d.Face(p, q, r), 1);
    EXPECT_EQ(d.Face(p, r, q), 0);
    for (uint8_t colours : {0, 1}) {
        d.numberOfColors = colours;
        for (bool turned : {true, false}) {
            d.InitializeBuffers();
            pointData a, b, c;
            a.pos = p;
            b.pos = turned ? q : r;
            c.pos = turned ? r : q;
            for (pointData* v : {&a, &b, &c}) {
                v->nor = Vector3(1, 0, 0);
                // FillPointData fills the rest of the vertex from its pos and nor, as the shadow
                // test's vertices are filled.
                d.FillPointData(*v);
            }
            d.FillTriangle(a, b, c);
            const uint16_t word = colorIndexMap(248, 248);
            ASSERT_NE(word & 0x7FFF, 0);
            const bool back = (word & sideBit) != 0;
            EXPECT_EQ(back, colours == 1 && turned);
            EXPECT_EQ(sceneBitmap(248, 248), palette::gamma[back ? 1 : 0][word & 0x7FFF]);
        }
    }
}

// The light map must be filled before the picture: FillTriangle reads it to decide lit or unlit.
// The occluder enters only the light map, so the wall stays visible where its shadow falls.
TEST(DrawerShadow, OccluderNearerTheLampLeavesItsShadowUnlit) {
    UseIndexGamuts();
    TDrawParamSurf d;
    d.ReceiveBasicData(Vector3(-1, -1, -1), Vector3(1, 1, 1), Vector3(0, 0, 0), 1, side);
    d.InitializeCameras(side);
    // A wall facing the eye at x = -0.5 and a small triangle between it and
    // the lamp, which sits up and to the left of the eye.
    const auto vertex = [&](const Vector3& pos) {
        pointData p;
        p.pos = pos;
        p.nor = Vector3(1, 0, 0);
        d.FillPointData(p);
        return p;
    };
    const pointData w1 = vertex(Vector3(-0.5, -1, -1)), w2 = vertex(Vector3(-0.5, 1, -1)),
                    w3 = vertex(Vector3(-0.5, 1, 1)), w4 = vertex(Vector3(-0.5, -1, 1));
    const Vector3 o[3] = {Vector3(0.5, -0.2, -0.2), Vector3(0.5, 0.2, -0.2), Vector3(0.5, 0, 0.2)};
    const pointData o1 = vertex(o[0]), o2 = vertex(o[1]), o3 = vertex(o[2]);

    // Where the occluder's centre throws its shadow on the wall, and a
    // place of the wall far from it.
    Vector3 centre = Vector3((o[0][1] + o[1][1] + o[2][1]) / 3, (o[0][2] + o[1][2] + o[2][2]) / 3,
                             (o[0][3] + o[1][3] + o[2][3]) / 3);
    // The lamp's ray through the occluder's centre, centre + lambda (centre - focus), meets the
    // plane x = -0.5 when its x component equals -0.5, which gives this lambda.
    const double lambda = (-0.5 - centre[1]) / (centre[1] - d.focus[1]);
    Vector3 shadow;
    for (int k = 1; k <= 3; ++k) shadow[k] = centre[k] + lambda * (centre[k] - d.focus[k]);
    // Both points are taken to picture coordinates and rounded to the pixel to probe; (-0.5, -0.8,
    // 0.8) lies on the wall far from the shadow.
    const Vector3 ps = d.ProjectToPaneRealAndInv(shadow);
    const Vector3 pf = d.ProjectToPaneRealAndInv(Vector3(-0.5, -0.8, 0.8));
    const int sx = static_cast<int>(std::lround(ps[1])), sy = static_cast<int>(std::lround(ps[2]));
    const int fx = static_cast<int>(std::lround(pf[1])), fy = static_cast<int>(std::lround(pf[2]));

    // minLit is the smallest key[0] + key[1] and maxUnlit the largest key[0] over the wall's
    // corners; a gap of more than 2 lets the one-step tolerances below tell lit from unlit.
    int minLit = 1024, maxUnlit = 0;
    for (const pointData* p : {&w1, &w2, &w3, &w4}) {
        minLit = std::min(minLit, p->key[0] + p->key[1]);
        maxUnlit = std::max(maxUnlit, static_cast<int>(p->key[0]));
    }
    ASSERT_GT(minLit, maxUnlit + 2);

    for (bool occluded : {false, true}) {
        d.InitializeBuffers();
        d.FillFBufferTriangle(w1, w2, w3);
        d.FillFBufferTriangle(w1, w3, w4);
        if (occluded) d.FillFBufferTriangle(o1, o2, o3);
        d.FillTriangle(w1, w2, w3);
        d.FillTriangle(w1, w3, w4);
        EXPECT_GE(colorIndexMap(fx, fy), minLit - 1);
        if (occluded) EXPECT_LE(colorIndexMap(sx, sy), maxUnlit + 1);
        else EXPECT_GE(colorIndexMap(sx, sy), minLit - 1);
    }
}

}  // namespace

namespace {

// 3000 random triangles from a fixed seed, so a failure repeats; each corner's keys are 511 and
// 511. The colour count alternates between 0 and 1.
TEST_F(RasteriserTest, WildVerticesNeverReachOutsideTheBuffersOrTheGamut) {
    // Coordinates that are not finite, far out of range, behind the eye or
    // mixed in sign: every conversion to a pixel, cell or gamut index is
    // checked first (the sanitizer build turns a miss into a failure).
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {nan, inf, -inf, 1e30, -1e30, 3e9, -3e9, 495.5, 496, -0.5, 100, 250};
    std::mt19937 rng(11);
    std::uniform_int_distribution<size_t> pick(0, std::size(values) - 1);
    std::uniform_real_distribution<double> depth(-0.5, 0.5);
    for (int n = 0; n < 3000; ++n) {
        pointData v[3];
        for (pointData& p : v) {
            p = Corner(values[pick(rng)], values[pick(rng)], depth(rng), values[pick(rng)], values[pick(rng)],
                       values[pick(rng)], 511, 511);
            p.pos = Vector3(depth(rng), depth(rng), depth(rng));
        }
        d.numberOfColors = n % 2;
        d.FillFBufferTriangle(v[0], v[1], v[2]);
        d.FillTriangle(v[0], v[1], v[2]);
    }
    for (int y = 0; y < side; ++y) {
        // The side bit is masked off; the index that remains must be an entry of the gamut.
        for (int x = 0; x < side; ++x) ASSERT_LT(colorIndexMap(x, y) & 0x7FFF, palette::gamutSize);
    }
    // The segment overlay likewise.
    for (double a : values) {
        for (double b : values) d.DrawSegment(Vector3(a, b, 0.1), Vector3(b, 0.2, a), 5, 0x00FF00);
    }
}

}  // namespace
