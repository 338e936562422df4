// The palette editor's background pick: it writes the current side's entry 0
// only; the window passes the colour on to the other side.
#include <gtest/gtest.h>

#include "render/ColorModel.h"
#include "render/GammaEditor.h"

namespace {

TEST(GammaEditorBackgroundPick, WritesTheCurrentSideOnly) {
    constexpr uint32_t untouched = 0x123456;
    struct Case {
        const char* box;
        bool disk;  // the hue/saturation disk, else the lightness box
        PaletteMouse mouse;
        uint32_t colour;  // the pixel picked
    };
    const Case cases[] = {
        {"disk centre", true, PaletteMouse{.X = 82, .Y = 82, .left = true, .alt = true}, 0x8C8C8C},
        {"lightness box's first column", false, PaletteMouse{.X = 0, .Y = 70, .left = false, .alt = true}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        for (int side : {0, 1}) {
            SCOPED_TRACE(std::string(c.box) + ", side " + std::to_string(side));
            GammaEditor editor;
            editor.curves.SetDefaultCurves();
            editor.Initiate(side);
            palette::gamma[0][0] = palette::gamma[1][0] = untouched;
            const PaletteChange change = c.disk ? editor.MouseDownInHSBox(c.mouse) : editor.MouseDownInLBox(c.mouse);
            EXPECT_EQ(change, PaletteChange::background);
            EXPECT_EQ(palette::gamma[side][0], c.colour);
            EXPECT_EQ(palette::gamma[1 - side][0], untouched);
        }
    }
}

}  // namespace
