#pragma once
// The palette window's editing, without the window: the curve state of both
// gamuts, the window's two images and the curves drawn over them, kept up to
// date with that state, and the mouse gestures that change it. The window
// passes its mouse events in, shows what this holds, and passes every change
// of a gamut or of the background on to the picture; this object never
// paints the picture itself.
//
// Gestures in the hue/saturation disk (left button): Ctrl moves the whole
// curve, Alt picks the background, Shift puts every point on one hue, a
// plain press within 5 pixels of a point drags it and elsewhere spins the
// hues. In the lightness box a left press drags a point's lightness, and an
// Alt press with any button picks the background.
//
// Main thread only.
#include <array>
#include <vector>

#include "geometry/VectorsAndUtil.h"
#include "render/ColorModel.h"
#include "render/RenderBuffers.h"

// A mouse event of either box: the position in the box's pixels, whether
// the left button is down (for a press: the button pressed included), and
// the modifiers.
struct PaletteMouse {
    int X = 0;
    int Y = 0;
    bool left = false;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// What an event changed, and so what the window must pass on.
enum class PaletteChange {
    none,
    gamut,  // the curve, the images and gamma[tg][1..511]
    background,  // entry 0 of the current side's gamut, for the window to copy to the other side
};

class GammaEditor {
public:
    static constexpr double pickRadius = 5;

    // White images of the two boxes' sizes, the disk of side 0 at phi 0, and
    // domainPalette filled. No gamut is computed.
    GammaEditor();

    GammaCurves curves;

    // Makes gtag (0 or 1) the current side, ends a point drag, brings the
    // images and the curves up to date and recomputes gamma[gtag][1..511].
    void Initiate(int gtag);

    PaletteChange MouseDownInHSBox(const PaletteMouse& m);
    PaletteChange MouseMoveInHSBox(const PaletteMouse& m);
    void MouseUpInHSBox();
    PaletteChange MouseDownInLBox(const PaletteMouse& m);
    PaletteChange MouseMoveInLBox(const PaletteMouse& m);
    void MouseUpInLBox();

    // What the window shows.
    const Bitmap32& HSBm() const { return HSBm_; }
    const Bitmap32& LBm() const { return LBm_; }
    const std::vector<Vector2Int>& DiskPolyline() const { return diskCurve_; }
    const std::vector<Vector2Int>& LightnessPolyline() const { return lightnessCurve_; }
    const std::vector<Vector2Int>& DiskPoints() const { return diskMarkers_; }
    const std::vector<Vector2Int>& LightnessPoints() const { return lightnessMarkers_; }

    // The gesture state.
    Vector2Int lastHSPt;  // anchor of spins and translations
    bool translating = false;  // a Ctrl drag of the whole curve
    bool spinning = false;  // a hue spin
    std::array<bool, GammaCurves::pointCount> trackingPts{};  // the point being dragged

private:
    // After the points or phi changed: the images (the disk too when the
    // hues turned), the curves and the gamut of the current side.
    void Refresh(bool disk);
    void RefreshLightnessCurve();
    // Entry 0 of the current side's gamut := the pixel of image at (X, Y),
    // if inside; the window copies it to the other side.
    PaletteChange PickBackground(const Bitmap32& image, int X, int Y);
    double DistanceFromCentre(int X, int Y) const;
    // The dragged point, or -1.
    int TrackedPoint() const;

    Bitmap32 HSBm_;
    Bitmap32 LBm_;
    std::vector<Vector2Int> diskCurve_;
    std::vector<Vector2Int> lightnessCurve_;
    std::vector<Vector2Int> diskMarkers_;
    std::vector<Vector2Int> lightnessMarkers_;
};
