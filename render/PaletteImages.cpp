/*
 * Builds what the palette window shows from the curve state of the current side tg: the
 * hue/saturation disk, the lightness image, the polylines over both boxes and the point markers.
 * SampleColumns builds the side's coefficients before sampling, so its samples must exist before
 * FillLImage and DiskCurve read them. LightnessCurve rebuilds only the z coefficients before
 * sampling. Every drawn coordinate goes through Pixel, so a broken state throws instead of
 * drawing.
 */
#include "render/PaletteImages.h"

#include <algorithm>
#include <cmath>

#include "platform/Exception.h"

namespace {

using Extended = long double;
constexpr int lastPoint = GammaCurves::pointCount - 1;

// A coordinate of the curve state as a whole pixel, halves to even; the
// state holds pixel positions, so anything else is a broken state.
int32_t Pixel(double v) {
    const double rounded = std::nearbyint(v);
    // Written as a negated test so that a NaN fails it as well as an infinity or a huge value.
    if (!(std::fabs(rounded) <= 1e9)) throw Exception("Invalid floating point operation");
    return static_cast<int32_t>(rounded);
}

}  // namespace

void PaintHSDisk(const GammaCurves& curves, Bitmap32& image) {
    // Clipping to both the box and the image lets an image smaller than the box be painted without
    // overrunning it.
    const int rows = std::min(curves.HSRect.Bottom, image.Height());
    const int columns = std::min(curves.HSRect.Right, image.Width());
    for (int y = 0; y < rows; ++y) {
        uint32_t* line = image.ScanLine(y);
        for (int x = 0; x < columns; ++x) {
            double r = 0;
            if (!curves.InHSDisk(x, y, r)) continue;
            // r is set by InHSDisk; at r == 0 no hue exists, so the centre gets the fixed grey.
            line[x] = r == 0 ? diskCentrePixel : HSLToColor(curves.PointToHueSat(x, y), diskLightness);
        }
    }
}

void FillLColumn(const GammaCurves& curves, HueSat hs, int c, Bitmap32& image) {
    if (c < 0 || c >= image.Width()) return;
    // With LRect.Bottom = 101 the step is 0.01: row 0 gets lightness 1 and row 100 gets lightness
    // 0.
    const double step = 1.0L / (curves.LRect.Bottom - 1);
    const int rows = std::min(curves.LRect.Bottom, image.Height());
    for (int r = 0; r < rows; ++r) image(c, r) = HSLToColor(hs, 1 - r * static_cast<Extended>(step));
}

std::vector<Vector3> SampleColumns(GammaCurves& curves) {
    curves.ComputeControlPolygon();
    const double step = 1.0L / curves.LRect.Right;
    std::vector<Vector3> samples;
    // max with 0 keeps the reserve valid when LRect.Right is 0, in which case the loop adds
    // nothing.
    samples.reserve(std::max(curves.LRect.Right - 1, 0));
    for (int c = 1; c < curves.LRect.Right; ++c) {
        const double t = c * static_cast<Extended>(step);
        samples.push_back(curves.BSplinePoint(t));
    }
    return samples;
}

// Samples are whole pixels, and neighbouring columns often share one: such
// a column is a copy of the one before, which has the same hue and
// saturation.
void FillLImage(const GammaCurves& curves, const std::vector<Vector3>& samples, Bitmap32& image) {
    const int rows = std::min(curves.LRect.Bottom, image.Height());
    for (size_t i = 0; i < samples.size(); ++i) {
        const Vector3& P = samples[i];
        const int c = static_cast<int>(i) + 1;
        // The c < image.Width() test keeps the copy inside the image; otherwise FillLColumn is
        // called and clips the column itself.
        if (i > 0 && P[1] == samples[i - 1][1] && P[2] == samples[i - 1][2] && c < image.Width()) {
            for (int r = 0; r < rows; ++r) image(c, r) = image(c - 1, r);
        } else {
            FillLColumn(curves, curves.PointToHueSat(P[1], P[2]), c, image);
        }
    }
}

std::vector<Vector2Int> DiskCurve(const GammaCurves& curves, const std::vector<Vector3>& samples) {
    std::vector<Vector2Int> polyline;
    // Column c's sample is entry c - 1: column 1, then columns 3, 5, ...
    for (size_t i = 0; i < samples.size(); i += 2) polyline.push_back({Pixel(samples[i][1]), Pixel(samples[i][2])});
    const Vector3& last = curves.iPts[curves.tg][lastPoint];
    polyline.push_back({Pixel(last[1]), Pixel(last[2])});
    return polyline;
}

std::vector<Vector2Int> LightnessCurve(GammaCurves& curves) {
    curves.ComputeControlPolygonL();
    const int centre = curves.Lctr.y;
    const double step = 2.0L / curves.LRect.Right;
    std::vector<Vector2Int> polyline{{0, centre + Pixel(curves.BSplinePoint(0)[3])}};
    // With LRect.Right = 10, i runs from 1 to 4, giving columns 2, 4, 6 and 8 at t = 0.2 to 0.8;
    // column 9 then takes point 12's z exactly.
    for (int i = 1; 2 * i < curves.LRect.Right; ++i) {
        const double t = i * static_cast<Extended>(step);
        polyline.push_back({2 * i, centre + Pixel(curves.BSplinePoint(t)[3])});
    }
    polyline.push_back({curves.LRect.Right - 1, centre + Pixel(curves.iPts[curves.tg][lastPoint][3])});
    return polyline;
}

std::vector<Vector2Int> DiskMarkers(const GammaCurves& curves) {
    std::vector<Vector2Int> markers;
    for (const Vector3& p : curves.iPts[curves.tg]) markers.push_back({Pixel(p[1]), Pixel(p[2])});
    return markers;
}

// Integer division: with LRect.Right = 240 and j = 5 this gives 1200 / 12 = 100.
int LightnessColumn(const GammaCurves& curves, int j) { return j * curves.LRect.Right / lastPoint; }

std::vector<Vector2Int> LightnessMarkers(const GammaCurves& curves) {
    std::vector<Vector2Int> markers;
    for (int j = 0; j <= lastPoint; ++j) {
        // LightnessColumn gives LRect.Right for the last point, one column past the box, so that
        // marker is pulled back to the last column.
        const int column = j == lastPoint ? curves.LRect.Right - 1 : LightnessColumn(curves, j);
        markers.push_back({column, curves.Lctr.y + Pixel(curves.iPts[curves.tg][j][3])});
    }
    return markers;
}
