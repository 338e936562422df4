// The Veronese at every size of the second fundamental form: the cameras are
// fitted to its box, so the form times S draws the picture of the form, from
// nearly flat points (S = 1e-16) to strongly curved ones (S = 1e16). Drawn
// as the Enter request and printing draw it, through the point pipeline of a
// map whose form at the origin is S times a fixed one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "drawer_scene.h"
#include "tests/support/Forms.h"

namespace {

using namespace drawer_test;

constexpr int side = 496;
constexpr int grid = 50;

// (u, v, w, S q4, S q5, S q6) for the quadratic forms q of ff: at the origin
// the tangent frame is the identity, the normal frame e4, e5, e6, and the
// second fundamental form S ff.
testmaps::Map QuadraticMap(const SecondFundamentalForm& ff, long double S) {
    return [ff, S](Jet u, Jet v, Jet w) {
        const Jet x[3] = {u, v, w};
        std::array<Jet, 6> f{u, v, w, Jet(), Jet(), Jet()};
        for (int k = 1; k <= 3; ++k) {
            for (int a = 1; a <= 3; ++a) {
                for (int b = 1; b <= 3; ++b) f[2 + k] = f[2 + k] + (0.5L * S * ff.bb(a, b, k)) * (x[a - 1] * x[b - 1]);
            }
        }
        return f;
    };
}

// X4 = u^2 + 0.5 v w - 0.3 w^2, X5 = v^2 - 0.7 u w + 0.2 u^2, X6 = w^2 + 0.4 u v - 0.6 v^2.
SecondFundamentalForm ExampleForm() {
    return testmaps::FormFromVectors({{Vector3(2, 0.4, 0), Vector3(0, 0, 0.4), Vector3(0, -0.7, 0)},
                                      {Vector3(0, 0, 0.4), Vector3(0, 2, -1.2), Vector3(0.5, 0, 0)},
                                      {Vector3(0, -0.7, 0), Vector3(0.5, 0, 0), Vector3(-0.6, 0, 2)}});
}

// II(x, x) = 2 |x|^2 e4: the Veronese is one point, H = 2 e4.
SecondFundamentalForm UmbilicForm() {
    const Vector3 o(0, 0, 0), e(2, 0, 0);
    return testmaps::FormFromVectors({{e, o, o}, {o, e, o}, {o, o, e}});
}

// II(x, x) = x1^2 (0.6, 2, 0.8): the Veronese is a segment, seen across.
SecondFundamentalForm SegmentForm() {
    const Vector3 o(0, 0, 0);
    return testmaps::FormFromVectors({{Vector3(0.6, 2, 0.8), o, o}, {o, o, o}, {o, o, o}});
}

struct Picture {
    std::vector<uint16_t> words;
    std::vector<float> depth;
    std::vector<uint32_t> pixels;
    int withoutNormal = 0;
};

// How the picture is looked at: as Enter draws it, turned by a right-drag
// after that, or printed after that: drawn again on the print's mesh at a
// print resolution with the screen's view magnified and the screen's lamp.
enum class View { entered, turned, printed };
constexpr int printSide = 1000, printGrid = 80;

// The picture of S ff at the origin in two colours.
Picture Draw(const SecondFundamentalForm& ff, long double S, View view) {
    TDrawParamSurf drawer;
    drawer.numberOfColors = 1;
    VeroneseScene scene(QuadraticMap(ff, S), grid);
    EXPECT_TRUE(scene.Draw(drawer, grid, side));
    int n = side;
    if (view == View::turned) drawer.MoveSurface(TShiftState{}, {248, 248}, {300, 205});
    if (view == View::printed) {
        n = printSide;
        EXPECT_TRUE(scene.map.ComputeVeroneseData(Vector3(), printGrid));
        drawer.ReceiveBasicData(scene.map.min3DNorm, scene.map.max3DNorm, scene.map.meanCurv, printGrid, n);
        scene.map.ComputeVeroneseVertexes(drawer.vert);
        drawer.ScaleCoefficients(static_cast<double>(n) / side);
        drawer.DrawSurface();
    }
    Picture p;
    p.words.assign(colorIndexMap.ScanLine(0), colorIndexMap.ScanLine(0) + n * n);
    p.depth.assign(zBuffer.ScanLine(0), zBuffer.ScanLine(0) + n * n);
    p.pixels.assign(sceneBitmap.ScanLine(0), sceneBitmap.ScanLine(0) + n * n);
    for (const auto& row : drawer.vert) {
        for (const pointData& v : row) p.withoutNormal += IsDegenerateNormal(v.nor);
    }
    if (view == View::printed) {
        ResizeRenderBuffers(panelSide);
        sceneBitmap.Resize(panelSide, panelSide);
    }
    return p;
}

// The mean difference of the colour index (side bit included, as 512) over
// the pixels that either picture covers, and how many they are.
struct Difference {
    double meanIndex;
    int covered;
};

Difference Compare(const Picture& a, const Picture& b) {
    long long sum = 0;
    int covered = 0;
    for (size_t i = 0; i < a.words.size(); ++i) {
        if (!(a.depth[i] > 0) && !(b.depth[i] > 0)) continue;
        ++covered;
        const auto index = [](uint16_t w) { return (w & 0x7FFF) + ((w & sideBit) ? 512 : 0); };
        sum += std::abs(index(a.words[i]) - index(b.words[i]));
    }
    return {covered > 0 ? static_cast<double>(sum) / covered : 0.0, covered};
}

// Powers of ten are not exact: the form's entries are rounded after the
// product with S, and the picture differs from that at S = 1 where rounding
// moves a light index by one or an edge pixel across a shadow border, in a
// pixel here and there (a mean of 0.01 at most). A constant of the drawing
// that does not follow the size of the form shows as speckled or lost
// shadows (a mean of 5 and more) or as torn, unlit surfaces (over 100).
TEST(DrawerSize, AFormDrawsItsPictureAtEverySize) {
    UseDefaultGamuts();
    struct Case {
        const char* name;
        SecondFundamentalForm (*form)();
        View view;
    };
    const Case cases[] = {
        {"example form", ExampleForm, View::entered},
        {"example form, turned", ExampleForm, View::turned},
        {"example form, printed", ExampleForm, View::printed},
        {"folded Veronese", testmaps::FoldedVeroneseForm, View::entered},
    };
    for (const Case& c : cases) {
        const Picture unit = Draw(c.form(), 1, c.view);
        ASSERT_EQ(unit.withoutNormal, 0) << c.name;
        const int coveredAtOne = Compare(unit, unit).covered;
        ASSERT_GT(coveredAtOne, unit.words.size() / 8) << c.name;
        for (int e = -16; e <= 16; ++e) {
            const long double S = std::pow(10.0L, e);
            const Picture p = Draw(c.form(), S, c.view);
            const Difference d = Compare(unit, p);
            EXPECT_EQ(p.withoutNormal, 0) << c.name << " at 1e" << e;
            EXPECT_LT(d.meanIndex, 0.05) << c.name << " at 1e" << e;
            EXPECT_LT(d.covered, coveredAtOne * 1.01) << c.name << " at 1e" << e;
        }
    }
}

// Where the Veronese is a point or a segment the mesh has no normals and
// covers no pixel: the picture is the mean curvature segment alone, at any
// size, and a right-drag turns it as at S = 1.
TEST(DrawerSize, APointOrASegmentDrawsTheSamePictureAtEverySize) {
    UseDefaultGamuts();
    struct Case {
        const char* name;
        SecondFundamentalForm (*form)();
    };
    const Case cases[] = {{"rank 0, a point", UmbilicForm}, {"rank 1, a segment", SegmentForm}};
    for (const Case& c : cases) {
        const Picture unit = Draw(c.form(), 1, View::turned);
        int segment = 0;
        for (uint32_t px : unit.pixels) segment += px != 0xDDDDFFu;
        ASSERT_GT(segment, 20) << c.name;
        for (int e : {-16, -12, -9, -6, 6, 9, 12, 16}) {
            const Picture p = Draw(c.form(), std::pow(10.0L, e), View::turned);
            int moved = 0;
            for (size_t i = 0; i < p.pixels.size(); ++i) moved += p.pixels[i] != unit.pixels[i];
            EXPECT_EQ(Compare(unit, p).covered, 0) << c.name << " at 1e" << e;
            // Rounding may move a pixel of the segment's ends.
            EXPECT_LE(moved, 4) << c.name << " at 1e" << e;
        }
    }
}

}  // namespace
