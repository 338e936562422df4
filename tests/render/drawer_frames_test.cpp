// Whole frames of the Veronese drawer pinned bit for bit: for a table of
// surfaces, views, picture sides and meshes, digests of the picture, the
// inverse depths, the colour indices and the shadow map, taken from the
// drawer as it was verified, and the same for every number of threads. A
// change to the rasteriser that moves one pixel, one depth or one winner of
// a depth tie shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawer_scene.h"
#include "geometry/FMapR3R6.h"
#include "tests/support/Forms.h"
#include "tests/support/VeroneseSurface.h"

namespace {

using namespace drawer_test;

const Vector3 o(0, 0, 0), e1(1, 0, 0), e2(0, 1, 0), e3(0, 0, 1), f1(2, 0, 0), f2(0, 2, 0), f3(0, 0, 2);

SecondFundamentalForm Generic() { return testmaps::FoldedVeroneseForm(); }
// II(x, x) = 2 (x2 x3, x1 x3, x1 x2): the Roman surface, which crosses itself.
SecondFundamentalForm Roman() { return testmaps::FormFromVectors({{o, e3, e2}, {e3, o, e1}, {e2, e1, o}}); }
// II(x, x) = 2 (x1^2, x2^2, x3^2): a flat triangle, every shared edge a tie.
SecondFundamentalForm Parabolas() { return testmaps::FormFromVectors({{f1, o, o}, {o, f2, o}, {o, o, f3}}); }

using Manoeuvre = std::function<void(TDrawParamSurf&)>;
void Still(TDrawParamSurf&) {}
void Turned(TDrawParamSurf& d) { d.MoveViewPoint({248, 248}, {300, 205}, TShiftState{}); }
// Magnified about the picture origin: spills over the right and bottom edges.
void Magnified(TDrawParamSurf& d) { d.ScaleCoefficients(1.7); }
// Moved down and to the left, partly off the left edge.
void Shifted(TDrawParamSurf& d) { d.MoveViewPoint({248, 248}, {100, 400}, TShiftState{false, true}); }

struct Digests {
    uint64_t picture, depth, words, shadow;
    bool operator==(const Digests&) const = default;
};

// 64-bit FNV-1a over the side x side cells of a buffer.
template <typename T>
uint64_t DigestOf(const Raster<T>& r, int side) {
    uint64_t h = 0xcbf29ce484222325u;
    for (int y = 0; y < side; ++y) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(r.ScanLine(y));
        for (size_t i = 0; i < side * sizeof(T); ++i) h = (h ^ bytes[i]) * 0x100000001b3u;
    }
    return h;
}

Digests CurrentDigests(int side) {
    return {DigestOf(sceneBitmap, side), DigestOf(zBuffer, side), DigestOf(colorIndexMap, side),
            DigestOf(fBuffer, side)};
}

struct Frame {
    const char* name;
    SecondFundamentalForm (*form)();
    uint8_t colours;
    int side, grid;
    Manoeuvre manoeuvre;
    Digests expected;
};

TEST(DrawerFrames, EveryThreadCountDrawsThePinnedFrame) {
    UseDefaultGamuts();
    // clang-format off
    const Frame frames[] = {
        {"generic, one colour", Generic, 0, 496, 50, Still,
         {0xc9ead309b497e0a8u, 0x121da10fc454d956u, 0x7b6989162fc50e78u, 0xc98bcf6c2c903526u}},
        {"generic, two colours, turned", Generic, 1, 496, 50, Turned,
         {0x1c3cbc6fa3abc070u, 0xc88eb15560500bfdu, 0x386c9a6a5ab85f2au, 0xf7f741620c6a1d4cu}},
        {"generic, two colours, magnified", Generic, 1, 333, 17, Magnified,
         {0xa685885319609331u, 0x247b026838c87583u, 0x6f4b7967390bc4ffu, 0xf697d7892050e86bu}},
        {"roman, two colours", Roman, 1, 496, 50, Still,
         {0xdca0d63cdc3ab35au, 0xc6daa5d344c240au, 0xea2a555ac0bfe025u, 0x26482fbe2b216dadu}},
        {"roman, two colours, shifted", Roman, 1, 640, 80, Shifted,
         {0xce65a9b651416d8cu, 0x8f782b46317823f8u, 0x86fa105187f875feu, 0x6c1d9e40336a4d52u}},
        {"parabolas, one colour, turned", Parabolas, 0, 496, 50, Turned,
         {0x83c02919f5d9365bu, 0x4e341265500f9cdeu, 0xf47d88cb580856a3u, 0x6600400d69245028u}},
        {"parabolas, two colours, fine mesh on a small picture", Parabolas, 1, 97, 80, Still,
         {0xcd5de01962f31553u, 0x7b6c875aeceacf7du, 0x9a87b92519cfef43u, 0xbcb471b54f5f89dcu}},
    };
    // clang-format on
    for (const Frame& f : frames) {
        TDrawParamSurf drawer;
        drawer.numberOfColors = f.colours;
        testmaps::ReceiveVeroneseOf(drawer, f.form(), f.side, f.grid);
        f.manoeuvre(drawer);
        drawer.DrawSurface();
        WriteScenePng("drawer_frame_" + std::to_string(&f - frames) + ".png");
        for (int32_t threads : {0, 1, 2, 3, 5, 16}) {
            drawer.threads = threads;
            drawer.DrawSurface();
            const Digests d = CurrentDigests(f.side);
            EXPECT_EQ(d, f.expected) << f.name << ", " << threads << " threads: {0x" << std::hex << d.picture << "u, 0x"
                                     << d.depth << "u, 0x" << d.words << "u, 0x" << d.shadow << "u}";
        }
    }
    ResizeRenderBuffers(panelSide);
    sceneBitmap.Resize(panelSide, panelSide);
}

TEST(DrawerFrames, ACoarseMeshAfterAFineOneDrawsWhatItDrawsAlone) {
    UseDefaultGamuts();
    constexpr int side = 400;
    // Fewer cell rows than the picture has slices: some threads get no
    // triangles, and nothing of the fine mesh may remain.
    TDrawParamSurf fresh;
    fresh.threads = 8;
    testmaps::ReceiveVeroneseOf(fresh, Generic(), side, 3);
    const Digests alone = CurrentDigests(side);
    TDrawParamSurf reused;
    reused.threads = 8;
    testmaps::ReceiveVeroneseOf(reused, Generic(), side, 60);
    ASSERT_NE(CurrentDigests(side), alone);
    testmaps::ReceiveVeroneseOf(reused, Generic(), side, 3);
    EXPECT_EQ(CurrentDigests(side), alone);
}

TEST(DrawerFrames, OnlyTheBackgroundFillTouchesUncoveredPixels) {
    UseDefaultGamuts();
    constexpr int side = 300;
    constexpr uint32_t mark = 0x123456;
    TDrawParamSurf drawer;
    drawer.numberOfColors = 1;
    testmaps::ReceiveVeroneseOf(drawer, Roman(), side, 40);
    const std::vector<uint32_t> full(sceneBitmap.ScanLine(0), sceneBitmap.ScanLine(0) + side * side);
    // A bitmap of another size in its place is made to fit, not overrun.
    sceneBitmap.Resize(side / 2, side + 40);
    drawer.DrawSurface();
    ASSERT_EQ(sceneBitmap.Width(), side);
    ASSERT_EQ(sceneBitmap.Height(), side);
    EXPECT_TRUE(std::equal(full.begin(), full.end(), sceneBitmap.ScanLine(0)));
    for (int32_t threads : {1, 4}) {
        drawer.threads = threads;
        FillBitmapSquare(sceneBitmap, side, mark);
        drawer.DrawSurfaceWithoutClips();
        int covered = 0, kept = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const uint32_t p = sceneBitmap(x, y), expected = full[y * side + x];
                if (zBuffer(x, y) > 0) {
                    ++covered;
                    ASSERT_EQ(p, expected) << x << "," << y;
                } else {
                    EXPECT_EQ(colorIndexMap(x, y), 0);
                    // Only the mean curvature segment is drawn over them.
                    ASSERT_TRUE(p == mark || (p == expected && p != palette::gamma[0][0])) << x << "," << y;
                    kept += p == mark;
                }
            }
        }
        EXPECT_GT(covered, side * side / 4);
        EXPECT_GT(kept, side * side / 4);
    }
}

}  // namespace
