#pragma once
// The colour tables shared by the renderers and the panels, and the colour
// model that fills them.
//
// Pixel words are 0x00RRGGBB (blue in the low byte): the order of the 32-bit
// scene bitmap, so they are stored into its scan lines unchanged. Colours of
// pens, brushes and controls are 0x00BBGGRR; SwapRedBlue crosses between them.
//
// A gamut is a curve in a hue/saturation/lightness space: 13 points, each an
// (x, y) pixel position in a hue/saturation disk of radius 80 (the angle is
// the hue, the distance from the centre the saturation) and a lightness
// offset z in pixels (positive is darker). A uniform cubic B-spline runs
// close to the points; entries 1..511 of the gamut sample it evenly.
//
// Arithmetic runs in 80-bit extended precision and is rounded to double at
// fixed points, so that every table entry is reproducible to the bit.
#include <array>
#include <cstdint>

#include "geometry/VectorsAndUtil.h"
#include "platform/Rect.h"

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

// Hue and saturation, both in [0, 1].
struct HueSat {
    double hue = 0;
    double saturation = 0;
};

// The one colour conversion of the program. The channel of hue + 1/3 goes
// into the low (blue) byte, so the colour shown is the conventional HSL
// colour of hue 2/3 - hue. Throws only for a lightness or saturation that is
// not a finite number.
uint32_t HSLToColor(HueSat hs, double L);

// Fills dest with two lightness ramps from 0.05 to 0.95: hue1 at saturation 1
// rising in entries 0..255, hue2 at saturation 0.9 falling in 256..511.
void FillDomainPalette(palette::Gamut& dest, double hue1, double hue2);

// The curves of both gamuts and the geometry of the boxes they are edited in.
class GammaCurves {
public:
    static constexpr int pointCount = 13;
    static constexpr double diskRadius = 80;

    // The layout's boxes, the prefilter and phi = 0; fills domainPalette.
    GammaCurves();

    int32_t tg = 0;  // the side the curve operations work on
    TRect LRect{0, 0, 200, 164};  // the lightness box
    TRect HSRect{0, 0, 164, 164};  // the hue/saturation box
    Vector2Int Lctr{100, 82};  // centre of the lightness box
    Vector2Int HSctr{82, 82};  // centre of the disk
    std::array<std::array<Vector3, pointCount>, 2> iPts{};  // per side the points (x, y, z)
    std::array<double, 2> phi{};  // per side the hue rotation in radians

    // Hue and saturation at a position of the hue/saturation box, for side tg.
    HueSat PointToHueSat(double x, double y) const;
    // r := distance of (x, y) from the disk centre; whether r <= 80.
    bool InHSDisk(int x, int y, double& r) const;
    // The B-spline coefficients of side tg from its points: all coordinates,
    // or (the L variant) z alone.
    void ComputeControlPolygon();
    void ComputeControlPolygonL();
    // The curve point of side tg at t in [0, 1], coordinates rounded to whole
    // numbers, z limited to [-80, 80]. Needs the coefficients built since the
    // last change of the points.
    Vector3 BSplinePoint(double t) const;
    // Makes gtag (0 or 1) the current side and recomputes gamma[gtag][1..511].
    void ComputeGamma(int gtag);
    // The start-up curves: both sides a circle of radius 12 around (122, 122)
    // with z falling from 65.6 to -65.6, turned by 0.8 and 1.6 radians.
    void SetDefaultCurves();

private:
    double Prefilter(int k) const { return bb_[k + 4]; }
    void BuildCoefficients(int firstCoordinate);

    std::array<double, 9> bb_{};  // the prefilter, taps -4..4
    // D, the points extended by reflection at both ends (entries 0..23), and
    // P, the coefficients (entries 2..17).
    std::array<Vector3, 25> extended_{};
    std::array<Vector3, 25> coefficients_{};
};
