// Whole focal-locus pictures drawn in bands: properties that hold for any
// form, and the independence of the picture from the number of bands.
#include <gtest/gtest.h>

#include <cstdlib>

#include "render/BandWorkers.h"
#include "render/FocalBands.h"
#include "tests/render/focal_scene.h"

namespace {

// Background colour: entry 0 of both gamuts and the colour every canvas is prepared with.
constexpr uint32_t background = 0xDDDDFF;

// Entries 1 and up are side << 20 | i, each distinct, so a bitmap pixel shows which side and index
// it was drawn with.
Gamuts TestGamuts() {
    Gamuts g{};
    for (int side = 0; side < 2; ++side) {
        g[side][0] = background;
        for (int i = 1; i < palette::gamutSize; ++i) g[side][i] = static_cast<uint32_t>(side << 20 | i);
    }
    return g;
}

// The picture centre is the middle pixel and c0, 471.2 pixels at 496, scales with the side so any
// size shows the same view; at side 240 it is 228.
FocalDrawing Drawing(const matrix333& bb, int grain, int side = 496) {
    FocalDrawing d;
    d.scene = StandardScene(bb);
    d.scene.cx = d.scene.cy = side / 2;
    d.scene.c0 = 471.2 * side / 496;
    d.gamuts = TestGamuts();
    d.width = d.rows = side;
    d.grain = grain;
    return d;
}

// One worker pool serves every call; stop stays false, so DrawFocalPicture must report success.
FocalCanvas Draw(const FocalDrawing& d, int bands) {
    static BandWorkers workers;
    const std::atomic<bool> stop = false;
    FocalCanvas canvas;
    canvas.Prepare(d.width, background);
    EXPECT_TRUE(DrawFocalPicture(d, workers, bands, stop, canvas));
    return canvas;
}

// Pixel by pixel, bitmap, colour index and depth must match exactly.
bool Same(const FocalCanvas& a, const FocalCanvas& b) {
    for (int y = 0; y < a.bitmap.Height(); ++y) {
        for (int x = 0; x < a.bitmap.Width(); ++x) {
            if (a.bitmap(x, y) != b.bitmap(x, y) || a.indices(x, y) != b.indices(x, y) ||
                a.depth(x, y) != b.depth(x, y))
                return false;
        }
    }
    return true;
}

// A form whose focal set is symmetric under x3 -> -x3: A(x1, x2, -x3) is
// A(x) with its (i, 3) entries negated, a similar matrix.
matrix333 MirrorSymmetricForm() {
    // An entry bb(i, j, k) is kept only when an even number of i, j, k equal 3: bb(1, 3, 1)
    // becomes zero and bb(1, 3, 3) stays.
    matrix333 bb = RandomForm(11, 0.4);
    for (int i = 1; i <= 3; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const bool mixed = (i == 3) != (j == 3);
            for (int k = 1; k <= 3; ++k) {
                if (mixed != (k == 3)) bb(i, j, k) = 0;
            }
        }
    }
    return bb;
}

// With the zero form no ray meets anything, at grain 1 or 4.
TEST(FocalPicture, NoFormDrawsOnlyBackground) {
    for (int grain : {1, 4}) {
        const FocalCanvas c = Draw(Drawing(matrix333{}, grain), 4);
        for (int y = 0; y < 496; ++y) {
            for (int x = 0; x < 496; ++x) {
                ASSERT_EQ(c.bitmap(x, y), background) << grain;
                ASSERT_EQ(c.indices(x, y), 0);
                ASSERT_EQ(c.depth(x, y), 0);
            }
        }
    }
}

// The side 240 is not a multiple of 7, so one band count leaves an uneven last band; every count
// must match one band exactly.
TEST(FocalPicture, AnyNumberOfBandsGivesTheSamePicture) {
    for (int grain : {1, 5}) {
        const FocalDrawing d = Drawing(RandomForm(3, 0.5), grain, 240);
        const FocalCanvas one = Draw(d, 1);
        for (int bands : {2, 3, 7, 16}) EXPECT_TRUE(Same(one, Draw(d, bands))) << bands << " bands, grain " << grain;
    }
}

// x3 -> -x3 maps row y to row 496 - y about the centre row 248; row 0 has no mirror inside the
// picture. Depths agree within a relative 1e-6.
TEST(FocalPicture, MirrorSymmetricFormGivesMirroredHitsAndDepths) {
    const FocalCanvas c = Draw(Drawing(MirrorSymmetricForm(), 1), 4);
    int hits = 0;
    for (int y = 1; y < 248; ++y) {
        for (int x = 0; x < 496; ++x) {
            const int m = 496 - y;
            ASSERT_EQ(c.indices(x, y) != 0, c.indices(x, m) != 0) << x << " " << y;
            EXPECT_NEAR(c.depth(x, y), c.depth(x, m), 1e-6f * c.depth(x, y));
            hits += c.indices(x, y) != 0;
        }
    }
    EXPECT_GT(hits, 5000);
}

// Coarse grains, 61 among them not dividing 496, keep every index in 1..510 and the bitmap equal
// to the gamut entry of the word. More than 97% of pixels must agree with the grain-1 picture in
// coverage, side, and index within 24.
TEST(FocalPicture, CoarseGrainsStayInTheGamutAndCloseToTheFullPicture) {
    for (uint32_t seed : {3u, 21u}) {
        const FocalDrawing full = Drawing(RandomForm(seed, 0.5), 1);
        const FocalCanvas reference = Draw(full, 4);
        for (int grain : {2, 3, 10, 61}) {
            FocalDrawing d = full;
            d.grain = grain;
            const FocalCanvas c = Draw(d, 4);
            int agree = 0, lit = 0;
            for (int y = 0; y < 496; ++y) {
                for (int x = 0; x < 496; ++x) {
                    const uint16_t w = c.indices(x, y);
                    const int index = w & 0x7FFF;
                    if (w != 0) {
                        ++lit;
                        EXPECT_GE(index, 1);
                        ASSERT_LE(index, 510);
                    }
                    ASSERT_EQ(c.bitmap(x, y), d.gamuts[w >> 15][w & 511]);
                    const uint16_t r = reference.indices(x, y);
                    agree +=
                        (w == 0) == (r == 0) && (w & sideBit) == (r & sideBit) && std::abs(index - (r & 0x7FFF)) <= 24;
                }
            }
            EXPECT_GT(lit, 1000) << seed;
            EXPECT_GT(agree, 496 * 496 * 97 / 100) << seed << " grain " << grain;
        }
    }
}

// A canvas prepared for its drawing's area is cleared only outside it: the
// drawing writes every cell inside, so a canvas that held another picture
// ends as one cleared whole.
TEST(FocalPicture, ACanvasPreparedForTheDrawnAreaEndsAsOneClearedWhole) {
    BandWorkers workers;
    const std::atomic<bool> stop = false;
    const std::pair<int, int> areas[] = {{100, 100}, {70, 100}, {100, 45}, {64, 64}};
    for (int grain : {1, 6}) {
        for (const auto& [width, rows] : areas) {
            FocalDrawing d = Drawing(RandomForm(5, 0.5), grain, 100);
            d.width = width;
            d.rows = rows;
            FocalCanvas cleared, reused;
            cleared.Prepare(100, background);
            ASSERT_TRUE(DrawFocalPicture(d, workers, 3, stop, cleared));
            reused.Prepare(100, background);
            ASSERT_TRUE(DrawFocalPicture(Drawing(RandomForm(9, 0.5), 1, 100), workers, 3, stop, reused));
            // The canvas first holds another form's picture, then is prepared for the area alone.
            reused.Prepare(100, background, width, rows);
            ASSERT_TRUE(DrawFocalPicture(d, workers, 3, stop, reused));
            EXPECT_TRUE(Same(cleared, reused)) << grain << " " << width << " x " << rows;
        }
    }
}

// A stop set before the call makes DrawFocalPicture report failure and leaves every index 0.
TEST(FocalPicture, StoppedBeforeTheFirstRowDrawsNothing) {
    BandWorkers workers;
    const std::atomic<bool> stop = true;
    for (int grain : {1, 6}) {
        FocalCanvas canvas;
        canvas.Prepare(100, background);
        EXPECT_FALSE(DrawFocalPicture(Drawing(RandomForm(3, 0.5), grain, 100), workers, 3, stop, canvas));
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) ASSERT_EQ(canvas.indices(x, y), 0);
        }
    }
}

}  // namespace
