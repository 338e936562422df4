/*
 * Mouse presses and moves in the hue-saturation disk box and the lightness box of the gamma
 * editor. Each change edits the current gamut's entries in curves (its points, its hue turn phi,
 * or its background colour), then rebuilds the images and curves drawn from them. The result tells
 * the caller what changed. A press chooses the gesture: Ctrl translates, Alt picks the background,
 * Shift gathers the points, and otherwise a point within reach is dragged or the hues spin. The
 * flags translating and spinning, trackingPts and lastHSPt carry that choice to later moves.
 */
#include "render/GammaEditor.h"

#include <cmath>

#include "render/PaletteImages.h"

namespace {

using Extended = long double;
constexpr uint32_t white = 0xFFFFFF;

Extended Distance(Extended ax, Extended ay, Extended bx, Extended by) {
    return std::sqrt((ax - bx) * (ax - bx) + (ay - by) * (ay - by));
}

// Right and Bottom are exclusive.
bool Inside(const TRect& r, int X, int Y) { return X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom; }

void MakeWhiteImage(Bitmap32& image, const TRect& box) {
    // The image spans from 0 to the box's far corner, so PickBackground can index it with the
    // mouse's own X and Y.
    image.Resize(box.Right, box.Bottom);
    image.Fill(image.Extent(), white);
}

}  // namespace

// LBm_ stays white until the first Refresh fills it.
GammaEditor::GammaEditor() {
    MakeWhiteImage(HSBm_, curves.HSRect);
    MakeWhiteImage(LBm_, curves.LRect);
    PaintHSDisk(curves, HSBm_);
}

void GammaEditor::Initiate(int gtag) {
    curves.tg = gtag;
    trackingPts.fill(false);
    // A full refresh, disk included, because the gamut shown has changed.
    Refresh(true);
}

// The disk is repainted only when the hues turn (spin, Initiate). Moves of points pass false.
// ComputeGamma runs before RefreshLightnessCurve, the same order the lightness drag uses.
void GammaEditor::Refresh(bool disk) {
    if (disk) PaintHSDisk(curves, HSBm_);
    const std::vector<Vector3> samples = SampleColumns(curves);
    FillLImage(curves, samples, LBm_);
    diskCurve_ = DiskCurve(curves, samples);
    diskMarkers_ = DiskMarkers(curves);
    curves.ComputeGamma(curves.tg);
    RefreshLightnessCurve();
}

void GammaEditor::RefreshLightnessCurve() {
    lightnessCurve_ = LightnessCurve(curves);
    lightnessMarkers_ = LightnessMarkers(curves);
}

double GammaEditor::DistanceFromCentre(int X, int Y) const {
    double r = 0;
    // Only the radius InHSDisk reports is used, not its result.
    curves.InHSDisk(X, Y, r);
    return r;
}

int GammaEditor::TrackedPoint() const {
    for (int j = 0; j < GammaCurves::pointCount; ++j) {
        if (trackingPts[j]) return j;
    }
    // -1: no point is being dragged.
    return -1;
}

// The pixel word of the image is the colour itself; only its top byte,
// which is not part of the colour, is dropped.
PaletteChange GammaEditor::PickBackground(const Bitmap32& image, int X, int Y) {
    if (!Inside(image.Extent(), X, Y)) return PaletteChange::none;
    const uint32_t pixel = image(X, Y) & 0xFFFFFF;
    palette::gamma[curves.tg][0] = pixel;
    return PaletteChange::background;
}

PaletteChange GammaEditor::MouseDownInHSBox(const PaletteMouse& m) {
    // Every press clears the gestures of the last press first.
    translating = false;
    spinning = false;
    if (!m.left) return PaletteChange::none;
    const bool inDisk = DistanceFromCentre(m.X, m.Y) < GammaCurves::diskRadius;
    if (m.ctrl) {
        translating = inDisk;
        lastHSPt = {m.X, m.Y};
        return PaletteChange::none;
    }
    if (m.alt) return PickBackground(HSBm_, m.X, m.Y);
    if (m.shift) {
        if (!inDisk) return PaletteChange::none;
        // Shift gathers every point of the gamut onto the pressed spot in hue and saturation. Each
        // point keeps its lightness, component 3.
        for (Vector3& p : curves.iPts[curves.tg]) {
            p[1] = m.X;
            p[2] = m.Y;
        }
        Refresh(false);
        lastHSPt = {m.X, m.Y};
        return PaletteChange::gamut;
    }
    lastHSPt = {m.X, m.Y};
    // The lowest-numbered point within reach is dragged; none, and the
    // press spins the hues.
    trackingPts.fill(false);
    spinning = true;
    for (int j = 0; j < GammaCurves::pointCount; ++j) {
        const Vector3& p = curves.iPts[curves.tg][j];
        if (Distance(m.X, m.Y, p[1], p[2]) < pickRadius) {
            trackingPts[j] = true;
            spinning = false;
            break;
        }
    }
    return PaletteChange::none;
}

PaletteChange GammaEditor::MouseMoveInHSBox(const PaletteMouse& m) {
    if (!Inside(curves.HSRect, m.X, m.Y) || !m.left) return PaletteChange::none;
    const Vector2Int& centre = curves.HSctr;
    auto& points = curves.iPts[curves.tg];

    // Without Ctrl held the move is not a translation and falls through to spinning or point
    // dragging.
    if (translating && m.ctrl) {
        translating = DistanceFromCentre(m.X, m.Y) < GammaCurves::diskRadius;
        if (!translating) return PaletteChange::none;
        // The step is measured from the last anchor. For example, with the anchor at (100, 100)
        // and the mouse at (103, 98), every point moves by (3, -2) if all stay inside the disk.
        const int dx = m.X - lastHSPt.x, dy = m.Y - lastHSPt.y;
        for (const Vector3& p : points) {
            // A step that would take any point to the rim is not made; the
            // anchor stays, so the next move is measured from it.
            if (!(Distance(p[1] + dx, p[2] + dy, centre.x, centre.y) < GammaCurves::diskRadius))
                return PaletteChange::none;
        }
        for (Vector3& p : points) {
            p[1] = p[1] + dx;
            p[2] = p[2] + dy;
        }
        Refresh(false);
        lastHSPt = {m.X, m.Y};
        return PaletteChange::gamut;
    }

    if (spinning) {
        // The angle turned about the centre, from the sine of the cross
        // product corrected by its cubic term; near the centre the angle is
        // meaningless and nothing turns.
        const Extended ax = lastHSPt.x - centre.x, ay = lastHSPt.y - centre.y;
        const Extended bx = m.X - centre.x, by = m.Y - centre.y;
        const Extended na = std::sqrt(ax * ax + ay * ay), nb = std::sqrt(bx * bx + by * by);
        // The anchor moves even when nothing turns, so the next step starts from here.
        lastHSPt = {m.X, m.Y};
        if (!(na > 1 && nb > 1)) return PaletteChange::none;
        double s = (ax * by - ay * bx) / (na * nb);
        // This is asin s to third order. For example, s = 0.1 gives 0.1 * (0.01 / 6 + 1) =
        // 0.100167 radians.
        s = (static_cast<Extended>(s) * s / 6 + 1) * s;
        curves.phi[curves.tg] = curves.phi[curves.tg] - static_cast<Extended>(s);
        Refresh(true);
        return PaletteChange::gamut;
    }

    const int j = TrackedPoint();
    // If no point is tracked or the point has not moved, there is no refresh.
    if (j < 0 || (points[j][1] == m.X && points[j][2] == m.Y)) return PaletteChange::none;
    double r = 0;
    // A move outside the disk leaves the point where it was.
    if (!curves.InHSDisk(m.X, m.Y, r)) return PaletteChange::none;
    points[j][1] = m.X;
    points[j][2] = m.Y;
    Refresh(false);
    return PaletteChange::gamut;
}

// Moves act only with the left button held, and the next press resets translating and spinning.
void GammaEditor::MouseUpInHSBox() { trackingPts.fill(false); }

PaletteChange GammaEditor::MouseDownInLBox(const PaletteMouse& m) {
    if (m.left) {
        trackingPts.fill(false);
        for (int j = 0; j < GammaCurves::pointCount; ++j) {
            // Point j is drawn in the lightness box at row Lctr.y plus its lightness, in the
            // column LightnessColumn gives it.
            const Extended row = curves.Lctr.y + static_cast<Extended>(curves.iPts[curves.tg][j][3]);
            if (Distance(m.X, m.Y, LightnessColumn(curves, j), row) < pickRadius) {
                trackingPts[j] = true;
                break;
            }
        }
    }
    // Any button picks here.
    if (m.alt) return PickBackground(LBm_, m.X, m.Y);
    return PaletteChange::none;
}

// Only the lightness changes: the hues, and so the lightness image and the
// disk curve, stay as they are.
PaletteChange GammaEditor::MouseMoveInLBox(const PaletteMouse& m) {
    if (!Inside(curves.LRect, m.X, m.Y) || !m.left) return PaletteChange::none;
    const int j = TrackedPoint();
    // z is the offset from the box's centre row. For example, with Lctr.y = 200 and m.Y = 150, z =
    // -50, which is kept only while |z| is below diskRadius.
    const int z = m.Y - curves.Lctr.y;
    Vector3* point = j < 0 ? nullptr : &curves.iPts[curves.tg][j];
    if (!point || (*point)[3] == z || !(std::abs(z) < GammaCurves::diskRadius)) return PaletteChange::none;
    (*point)[3] = z;
    curves.ComputeGamma(curves.tg);
    RefreshLightnessCurve();
    return PaletteChange::gamut;
}

// Moves after release drag nothing, since TrackedPoint returns -1.
void GammaEditor::MouseUpInLBox() { trackingPts.fill(false); }
