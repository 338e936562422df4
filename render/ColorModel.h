#pragma once
// The colour tables shared by the renderers and the panels, and the colour
// model that fills them.
//
// Pixel words are 0x00RRGGBB (blue in the low byte): the order of the 32-bit
// scene bitmap, so they are stored into its scan lines unchanged. Colours of
// pens, brushes and controls are 0x00BBGGRR; SwapRedBlue crosses between them.
#include <array>
#include <cstdint>

// The tables live in a namespace because the C library declares a function
// named `gamma`.
namespace palette {

constexpr int gamutSize = 512;
using Gamut = std::array<uint32_t, gamutSize>;

// Two gamuts, index 0 the obverse side and 1 the reverse side. Entry 0 of
// each is the background colour; entries 1..511 are indexed by shading level.
extern std::array<Gamut, 2> gamma;

// The colours of the domain panel: a lightness ramp of hue 1/6 in entries
// 0..255 and one of hue 2/3, running back down, in entries 256..511.
extern Gamut domainPalette;

}  // namespace palette

// Exchanges the red and blue bytes: pixel word <-> pen/brush colour.
constexpr uint32_t SwapRedBlue(uint32_t c) {
    return ((c & 0xFF0000u) >> 16) + (c & 0x00FF00u) + ((c & 0x0000FFu) << 16);
}
