/*
 * Converts HSL values to pixel words and fills the gamut tables. The constructor builds the
 * nine-tap prefilter and the domain palette. SetDefaultCurves places both sides' points.
 * ComputeGamma filters one side's points into B-spline coefficients, samples the curve at 511
 * evenly spaced t, and turns each sample's disk position into hue and saturation and its z into
 * lightness.
 */
#include "render/ColorModel.h"

#include <cmath>
#include <utility>

#include "platform/Exception.h"

namespace palette {

std::array<Gamut, 2> gamma{};
Gamut domainPalette{};

}  // namespace palette

namespace {

constexpr Extended third = 1.0L / 3;
constexpr Extended sixth = 1.0L / 6;
constexpr Extended twoThirds = 2.0L / 3;
constexpr double twoPi = 6.283185307179586;
constexpr int lastPoint = GammaCurves::pointCount - 1;  // 12, also the number of spline segments

// Distance from the origin, as the larger magnitude times sqrt(1 + ratio^2),
// which neither overflows nor loses the smaller term.
Extended Hypot(Extended a, Extended b) {
    a = std::fabs(a);
    b = std::fabs(b);
    // Puts the larger magnitude in b so that the ratio is at most 1. If both values are zero, this
    // returns 0 before dividing.
    if (a > b) std::swap(a, b);
    if (a == 0) return b;
    const Extended ratio = a / b;
    return b * std::sqrt(1 + ratio * ratio);
}

// The colour channel of one hue argument t, between p and q.
double Channel(double t, double p, double q) {
    // Rises from p to q over [0, 1/6), holds q up to 1/2, then falls back to p by 2/3. For
    // example, t = 1/12 gives (p + q) / 2.
    if (t < sixth) return p + (static_cast<Extended>(q) - p) * 6 * t;
    if (t < 0.5) return q;
    if (t < twoThirds) return p + (static_cast<Extended>(q) - p) * 6 * (twoThirds - t);
    return p;
}

// The low 8 bits of a channel value rounded half to even.
uint32_t ChannelByte(double c) {
    const double rounded = std::nearbyint(c);
    // NaN, infinities and values beyond 2^62 fail this test. Every other value converts through
    // int64 without overflow.
    if (!(std::fabs(rounded) < 0x1p62)) throw Exception("Invalid floating point operation");
    return static_cast<uint32_t>(static_cast<int64_t>(rounded)) & 0xFF;
}

}  // namespace

uint32_t HSLToColor(HueSat hs, double L) {
    const double h = hs.hue;
    const double s = hs.saturation;
    // With L = 0.5 and s = 1, q is 255 and p is 0, which is full saturation. With s = 0, both are
    // 127.5, which is grey.
    const double q =
        L <= 0.5 ? (1 + static_cast<Extended>(s)) * L * 255 : ((1 - static_cast<Extended>(L)) * s + L) * 255;
    const double p = 2 * static_cast<Extended>(L) * 255 - q;

    // The hue is shifted by plus and minus a third and wrapped back into [0, 1].
    double t0 = h + third;
    if (t0 > 1) t0 = t0 - 1;
    double t2 = h - third;
    if (t2 < 0) t2 = t2 + 1;

    const uint32_t c0 = ChannelByte(Channel(t0, p, q));
    const uint32_t c1 = ChannelByte(Channel(h, p, q));
    const uint32_t c2 = ChannelByte(Channel(t2, p, q));
    return c0 + 256 * c1 + 65536 * c2;
}

void FillDomainPalette(palette::Gamut& dest, double hue1, double hue2) {
    constexpr double lightnessStep = 0.0035294117647058825;  // 0.9 / 255
    // For i = 0..255, L runs from 0.05 to 0.95. Entry 511 - i mirrors entry i, so the second ramp
    // falls.
    for (int i = 0; i < palette::gamutSize / 2; ++i) {
        const double L = 0.05L + i * static_cast<Extended>(lightnessStep);
        dest[i] = HSLToColor({hue1, 1.0}, L);
        dest[palette::gamutSize - 1 - i] = HSLToColor({hue2, 0.9}, L);
    }
}

GammaCurves::GammaCurves() {
    // The inverse of the cubic B-spline's sampling filter (1, 4, 1)/6,
    // truncated to nine taps: its pole is sqrt(3) - 2.
    const double r = -1.0L / (std::sqrt(3.0L) + 2);
    // This is the centre tap. Each outer tap is the previous one times r, which is about -0.268,
    // mirrored on both sides.
    bb_[4] = 3.0L / (2 + static_cast<Extended>(r));
    for (int k = 1; k <= 4; ++k) {
        bb_[4 + k] = static_cast<Extended>(bb_[4 + k - 1]) * r;
        bb_[4 - k] = bb_[4 + k];
    }
    FillDomainPalette(palette::domainPalette, 1.0L / 6, 2.0L / 3);
}

HueSat GammaCurves::PointToHueSat(double x, double y) const {
    // Saturation is the distance from the centre over 80, capped at 1. A zero or NaN distance
    // gives hue 0.5 with saturation 0.
    const double a = HSctr.x - static_cast<Extended>(x);
    const double b = static_cast<Extended>(y) - HSctr.y;
    double saturation = Hypot(a, b) / diskRadius;
    if (!(saturation > 0)) return {0.5, 0};
    if (saturation > 1) saturation = 1;
    // The angle less the side's rotation, in turns, plus 0.5. An angle equal to phi gives hue 0.5.
    // A negative fraction left by trunc is moved up by 1.
    double hue = (std::atan2(static_cast<Extended>(b), static_cast<Extended>(a)) - phi[tg]) / twoPi + 0.5L;
    hue = hue - std::trunc(hue);
    if (hue > 1) {
        hue = hue - 1;
    } else if (hue < 0) {
        hue = hue + 1;
    }
    return {hue, saturation};
}

bool GammaCurves::InHSDisk(int x, int y, double& r) const {
    r = Hypot(static_cast<Extended>(x) - HSctr.x, static_cast<Extended>(y) - HSctr.y);
    return r <= diskRadius;
}

void GammaCurves::ComputeControlPolygon() { BuildCoefficients(1); }

void GammaCurves::ComputeControlPolygonL() { BuildCoefficients(3); }

// D holds the points at 5..17, preceded by their reflections through the
// first point and followed by those through the last, so that the nine-tap
// filter has input at both ends: P[i] = sum of bb[m] * D[i + 2 + m].
void GammaCurves::BuildCoefficients(int firstCoordinate) {
    auto& D = extended_;
    auto& P = coefficients_;
    for (int c = firstCoordinate; c <= 3; ++c) {
        for (int j = 0; j <= lastPoint; ++j) D[j + 5][c] = iPts[tg][j][c];
        // Mirrors D[10..6] through D[5], so for example D[4] = 2 D[5] - D[6]. The next line
        // mirrors D[16..11] through D[17] into D[18..23].
        for (int m = 0; m <= 4; ++m) D[m][c] = 2 * static_cast<Extended>(D[5][c]) - D[10 - m][c];
        for (int m = 18; m <= 23; ++m) D[m][c] = 2 * static_cast<Extended>(D[17][c]) - D[34 - m][c];
        // For i = 17, the filter reads up to D[23], the last reflected entry.
        for (int i = 2; i <= 17; ++i) {
            double sum = 0;
            for (int m = -4; m <= 4; ++m) sum = sum + static_cast<Extended>(Prefilter(m)) * D[i + 2 + m][c];
            P[i][c] = sum;
        }
    }
}

Vector3 GammaCurves::BSplinePoint(double t) const {
    // Segment j = floor(12 t), clamped to 0..12. u lies in [3, 4) for the de Boor indices. For t =
    // 0.5, j = 6 and u = 3, using P[8..11]. For t = 1, j = 12 and the segment uses P[14..17].
    const double s = 12 * static_cast<Extended>(t);
    int j = 0;
    if (s > lastPoint) {
        j = lastPoint;
    } else if (s >= 0) {
        j = static_cast<int>(s);
    }
    const double u = s + 3.0L - j;

    // De Boor's scheme on the segment's four coefficients.
    std::array<Vector3, 4> level;
    for (int m = 0; m <= 3; ++m) level[m] = coefficients_[j + 2 + m];
    for (int r = 1; r <= 3; ++r) {
        const std::array<Vector3, 4> previous = level;
        for (int m = r; m <= 3; ++m) {
            const double alpha = (u - static_cast<Extended>(m)) / (4 - r);
            level[m] = (alpha * ExtendedVector(previous[m]) +
                        (1 - static_cast<Extended>(alpha)) * ExtendedVector(previous[m - 1]))
                           .Rounded();
        }
    }
    Vector3 point;
    for (int c = 1; c <= 3; ++c) point[c] = std::nearbyint(level[3][c]);
    if (point[3] < -diskRadius) point[3] = -diskRadius;
    if (point[3] > diskRadius) point[3] = diskRadius;
    return point;
}

void GammaCurves::ComputeGamma(int gtag) {
    // Throws before tg changes, so the current side stays as it was.
    if (gtag != 0 && gtag != 1) throw Exception("Invalid gamut side");
    tg = gtag;
    ComputeControlPolygon();
    // Only entries 1..511 are written, for t from 1/511 to 1. Entry 0, the background, is left as
    // it was.
    const double step = 1.0L / (palette::gamutSize - 1);
    for (int i = 1; i < palette::gamutSize; ++i) {
        const double t = i * static_cast<Extended>(step);
        const Vector3 Q = BSplinePoint(t);
        // With the default boxes this is (82 - z) / 163: z = 0 gives about 0.503, z = 80 about
        // 0.012, and z = -80 about 0.994.
        const double L = (Lctr.y - static_cast<Extended>(Q[3])) / (LRect.Bottom - 1);
        palette::gamma[gtag][i] = HSLToColor(PointToHueSat(Q[1], Q[2]), L);
    }
}

void GammaCurves::SetDefaultCurves() {
    // A step of 2π/13 spreads the 13 points around the full circle without repeating the first.
    const float angleStep = 2 * 3.14159265358979323846264338327950288L / 13;
    for (int side = 0; side <= 1; ++side) {
        phi[side] = (side + 1) * 0.8L;
        for (int j = 0; j <= lastPoint; ++j) {
            const float c = 12 * std::cos(j * static_cast<Extended>(angleStep));
            const float s = 12 * std::sin(j * static_cast<Extended>(angleStep));
            Vector3& point = iPts[side][j];
            point[1] = HSctr.x + 40 + static_cast<Extended>(c);
            point[2] = HSctr.y + 40 + static_cast<Extended>(s);
            point[3] = LRect.Bottom * 0.8L * (0.5L - j / 12.0L);
        }
    }
}
