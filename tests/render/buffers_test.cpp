/*
 * Tests the render module's shared buffers (the scene bitmap, the two float grids and the
 * color-index map) and the step that paints color-index words into pixels through palette::gamma.
 * A fixture rebuilds every buffer and clears the gamuts around each test. Helpers write
 * coordinate-derived values into the grids and then check which cells survive a resize. The tests
 * cover start-up sizes, resize rules, refused negative sizes, row layout, the palette lookup,
 * clipping of the paint to the 496-pixel panel, and FillBitmapSquare.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Exception.h"
#include "render/ColorModel.h"
#include "render/RenderBuffers.h"

namespace {

// Every test starts from the start-up state and leaves it behind, so that the
// shared module-level buffers do not carry values from one test to the next.
class RenderBuffers : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Freeing before creating restores start-up sizes with zeroed contents; clearing gamma keeps
    // palette entries set by one test out of the next.
    static void Reset() {
        FreeRenderBuffers();
        CreateRenderBuffers();
        palette::gamma = {};
    }
};

// Distinct, transposition-revealing values for cell (x, y) of each buffer.
float ZPattern(int x, int y) { return 1.0f + x * 1000.0f + y; }
// Weights run opposite to ZPattern, so a swapped x/y or a mix-up of the two float grids shows:
// ZPattern(2,3)=2004, ZPattern(3,2)=3003, FPattern(2,3)=-3003.
float FPattern(int x, int y) { return -1.0f - x - y * 1000.0f; }
uint16_t WordPattern(int x, int y) { return static_cast<uint16_t>(1 + x * 100 + y); }

void WritePatterns(int n) {
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            zBuffer(x, y) = ZPattern(x, y);
            fBuffer(x, y) = FPattern(x, y);
            colorIndexMap(x, y) = WordPattern(x, y);
        }
    }
}

// Cells of the kept n x n corner hold their patterns; all others are zero.
void ExpectPatternsIn(int kept) {
    // Uses zBuffer's width for all three buffers, so they must stay the same size; every cell is
    // walked, so anything outside the kept corner must read zero.
    const int n = zBuffer.Width();
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            const bool old = x < kept && y < kept;
            ASSERT_EQ(zBuffer(x, y), old ? ZPattern(x, y) : 0.0f) << x << "," << y;
            ASSERT_EQ(fBuffer(x, y), old ? FPattern(x, y) : 0.0f) << x << "," << y;
            ASSERT_EQ(colorIndexMap(x, y), old ? WordPattern(x, y) : 0) << x << "," << y;
        }
    }
}

TEST_F(RenderBuffers, StartUpGivesPanelSizedZeroBuffersAndWhiteBrush) {
    EXPECT_EQ(sceneBitmap.Width(), 496);
    EXPECT_EQ(sceneBitmap.Height(), 496);
    EXPECT_EQ(sceneBitmap.brushColor, 0xFFFFFFu);
    EXPECT_EQ(sceneBitmap(0, 0), 0xFFFFFFu);
    EXPECT_EQ(sceneBitmap(495, 495), 0xFFFFFFu);
    EXPECT_EQ(drawRect, (TRect{0, 0, 496, 496}));
    for (const Raster<float>* b : {&zBuffer, &fBuffer}) {
        ASSERT_EQ(b->Width(), 496);
        ASSERT_EQ(b->Height(), 496);
    }
    ASSERT_EQ(colorIndexMap.Width(), 496);
    ASSERT_EQ(colorIndexMap.Height(), 496);
    ExpectPatternsIn(0);
}

TEST_F(RenderBuffers, ResizeKeepsRemainingCellsAndZeroesNewOnes) {
    struct Case {
        int from;
        int to;
        int kept;
    };
    // Same size keeps everything; growing 5 to 9 keeps the 5x5 corner; shrinking 9 to 4 keeps 4x4;
    // size 0 leaves nothing to check.
    for (const Case c : {Case{7, 7, 7}, Case{5, 9, 5}, Case{9, 4, 4}, Case{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        ResizeRenderBuffers(c.from);
        WritePatterns(c.from);
        ResizeRenderBuffers(c.to);
        ExpectPatternsIn(c.kept);
    }
}

TEST_F(RenderBuffers, ShrinkingThenGrowingDoesNotBringBackDroppedCells) {
    ResizeRenderBuffers(6);
    WritePatterns(6);
    ResizeRenderBuffers(3);
    // Growing back must zero cells 3 to 5 rather than reuse their old values.
    ResizeRenderBuffers(6);
    ExpectPatternsIn(3);
}

TEST_F(RenderBuffers, NegativeSizeIsRefusedAndChangesNothing) {
    ResizeRenderBuffers(4);
    WritePatterns(4);
    EXPECT_THROW(ResizeRenderBuffers(-1), Exception);
    EXPECT_THROW(sceneBitmap.Resize(10, -3), Exception);
    // The bitmap is still 496 wide after ResizeRenderBuffers(4), so that call does not touch it,
    // and the refused Resize must not apply its valid width of 10 either.
    EXPECT_EQ(sceneBitmap.Width(), 496);
    ExpectPatternsIn(4);
}

TEST_F(RenderBuffers, BitmapRowsAreContiguousWithoutPadding) {
    // A window toolkit image wraps the memory with 4 * width bytes per line.
    sceneBitmap.Resize(7, 3);
    // Row y starts y * width pixels after row 0, here 7 and 14, with no padding between rows.
    EXPECT_EQ(sceneBitmap.ScanLine(1), sceneBitmap.ScanLine(0) + 7);
    EXPECT_EQ(sceneBitmap.ScanLine(2), sceneBitmap.ScanLine(0) + 14);
    sceneBitmap.ScanLine(2)[5] = 0x123456;
    EXPECT_EQ(sceneBitmap(5, 2), 0x123456u);
}

TEST_F(RenderBuffers, PaintColorIndexMapLooksUpEachWordInItsGamut) {
    for (int i = 0; i < palette::gamutSize; ++i) {
        palette::gamma[0][i] = 0x100000u + i;
        palette::gamma[1][i] = 0x200000u + i;
    }
    palette::gamma[0][0] = 0xDDDDFF;
    palette::gamma[1][0] = 0xABCDEF;
    struct Case {
        int x, y;
        uint16_t word;
        uint32_t pixel;
    };
    const Case cases[] = {
        {3, 7, 5, 0x100005},  // obverse gamut
        {7, 3, 0x8000 | 5, 0x200005},  // side bit selects the reverse gamut
        {10, 1, 0x8000, 0xABCDEF},  // side bit with index 0: reverse background
        {495, 0, 511, 0x1001FF},  // last column, last entry
        {0, 495, 0x81FF, 0x2001FF},  // last row
        {20, 20, 0x0201, 0x100001},  // an index beyond the gamut stays inside it
    };
    for (const Case& c : cases) colorIndexMap(c.x, c.y) = c.word;
    // Every pixel is pre-filled, so one left unpainted would still show 0x77777777.
    sceneBitmap.Fill(sceneBitmap.Extent(), 0x77777777);

    PaintColorIndexMap();

    // Bit 0x8000 picks gamma[1] and the low bits pick the entry. Word 0x0201 = 513 lands on entry
    // 1, so the index wraps within the 512-entry gamut that ends at 511.
    for (const Case& c : cases) EXPECT_EQ(sceneBitmap.ScanLine(c.y)[c.x], c.pixel) << c.x << "," << c.y;
    EXPECT_EQ(sceneBitmap(3, 3), 0xDDDDFFu);  // word 0: the background
    EXPECT_EQ(sceneBitmap(495, 495), 0xDDDDFFu);
    // The brush takes the obverse background with its outer bytes swapped: 0xDDDDFF becomes
    // 0xFFDDDD.
    EXPECT_EQ(sceneBitmap.brushColor, 0xFFDDDDu);
}

TEST_F(RenderBuffers, PaintColorIndexMapCoversExactlyThePanelAtPrintSize) {
    ResizeRenderBuffers(1000);
    sceneBitmap.Resize(1000, 1000);
    colorIndexMap.Fill(colorIndexMap.Extent(), 1);
    sceneBitmap.Fill(sceneBitmap.Extent(), 0x77);
    palette::gamma[0][1] = 0x00FF00;

    PaintColorIndexMap();

    for (int i = 0; i < 1000; ++i) {
        // Although both buffers are 1000 wide, painting stops at 496, so column and row 496 keep
        // 0x77.
        const uint32_t inside = i < 496 ? 0x00FF00u : 0x77u;
        ASSERT_EQ(sceneBitmap(i, 0), inside) << i;
        ASSERT_EQ(sceneBitmap(0, i), inside) << i;
        ASSERT_EQ(sceneBitmap(i, 495), inside) << i;
        ASSERT_EQ(sceneBitmap(495, i), inside) << i;
        ASSERT_EQ(sceneBitmap(i, 496), 0x77u) << i;
        ASSERT_EQ(sceneBitmap(496, i), 0x77u) << i;
    }
}

TEST_F(RenderBuffers, PaintColorIndexMapStaysInsideSmallerOrReleasedBuffers) {
    palette::gamma[0][0] = 0x0000FF;
    sceneBitmap.Resize(20, 10);
    sceneBitmap.Fill(sceneBitmap.Extent(), 0x77);
    // Map words are zero after the reset, so the bitmap's far corner (19,9) gets the background,
    // and the 20x10 bitmap bounds the paint.
    PaintColorIndexMap();
    EXPECT_EQ(sceneBitmap(19, 9), 0x0000FFu);

    FreeRenderBuffers();
    // With the buffers released, painting writes no pixels but still sets the brush from
    // gamma[0][0].
    PaintColorIndexMap();
    EXPECT_EQ(sceneBitmap.Width(), 0);
    EXPECT_EQ(sceneBitmap.brushColor, 0xFF0000u);
}

TEST_F(RenderBuffers, FillBitmapSquareWritesTheTopLeftSquareOnly) {
    struct Case {
        int n;
        int filled;
    };
    // An n past the 5x5 bitmap fills only the whole bitmap, and n = 0 fills nothing.
    for (const Case c : {Case{3, 3}, Case{5, 5}, Case{9, 5}, Case{0, 0}}) {
        sceneBitmap.Resize(5, 5);
        sceneBitmap.Fill(sceneBitmap.Extent(), 0x77);
        FillBitmapSquare(sceneBitmap, c.n, 0xDDDDFF);
        for (int x = 0; x < 5; ++x) {
            for (int y = 0; y < 5; ++y) {
                const bool in = x < c.filled && y < c.filled;
                ASSERT_EQ(sceneBitmap(x, y), in ? 0xDDDDFFu : 0x77u) << c.n << ": " << x << "," << y;
            }
        }
    }
}

}  // namespace
