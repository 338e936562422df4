#include "render/SegmentOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/RenderBuffers.h"

namespace {

// The parameter interval of the segment that survives the clip so far.
struct ClipInterval {
    double tMin;
    double tMax;
    bool visible = false;

    // Narrows the interval to [a, b] (given in either order). A bound that
    // is not a number narrows nothing.
    void Update(double a, double b) {
        if (a > b) std::swap(a, b);
        if (a > tMin) tMin = a;
        if (b < tMax) tMax = b;
        visible = tMax >= tMin;
    }
};

// Far parameter that stands for the end of the half-line in front of the eye.
constexpr double farParameter = 1e6;

// Whether (X, Y) rounds to a pixel of r. Compared before any conversion, so
// values that are huge or not numbers are simply outside.
bool RoundsInto(double X, double Y, const TRect& r) {
    const double i = std::nearbyint(X);
    const double j = std::nearbyint(Y);
    return i >= r.Left && i < r.Right && j >= r.Top && j < r.Bottom;
}

// One picture axis when both ends have the same inverse depth: the picture
// position is then affine in the segment parameter. False when the segment
// is rejected.
bool ClipAxisEqualDepth(double P, double Q, double lo, double hi, const SegmentOverlayRules& rules, ClipInterval& iv) {
    const long double d = static_cast<long double>(P) - Q;
    if (std::fabs(d) >= 1e-12L) {
        iv.Update(static_cast<double>((P - static_cast<long double>(lo)) / d),
                  static_cast<double>((P - static_cast<long double>(hi)) / d));
    } else {
        if (!rules.equalDepthRecheck && (P < lo || P > hi)) return false;
        iv.visible = true;
    }
    return iv.visible;
}

// One picture axis under perspective. With the picture coordinate
// C(t) = N(t) / depth(t) of the point at parameter t, C - C(infinity) has
// the same sign at every point in front of the eye, so an edge E is crossed
// by the visible half-line exactly when sigma = k / (P - Q) is positive, at
// the parameter tE. sgn tells which way along t the half-line runs.
bool ClipAxisPerspective(double P, double Q, double wP, double wQ, double lo, double hi, int sgn, ClipInterval& iv) {
    const long double d = static_cast<long double>(P) - Q;
    if (std::fabs(d) < 1e-10L) {
        if (P < lo || P > hi) return false;
        iv.visible = true;
        return true;
    }
    struct Crossing {
        long double sigma;
        double t;
    };
    const auto crossing = [&](double E) {
        const long double k = (static_cast<long double>(wP) - wQ) * E + static_cast<long double>(P) * wQ -
                              static_cast<long double>(Q) * wP;
        return Crossing{k / d, static_cast<double>((P - static_cast<long double>(E)) * wQ / k)};
    };
    const Crossing low = crossing(lo);
    const Crossing high = crossing(hi);
    const auto towardsFarEnd = [&](double t) {
        if (sgn == 1) iv.Update(t, farParameter);
        else iv.Update(-farParameter, t);
    };
    if (low.sigma <= 0 && high.sigma <= 0) return false;
    if (low.sigma > 0 && high.sigma > 0) iv.Update(low.t, high.t);
    else if (low.sigma > 0 && high.sigma < 0) towardsFarEnd(low.t);
    else if (low.sigma < 0 && high.sigma > 0) towardsFarEnd(high.t);
    return iv.visible;
}

Vector3 PointAt(const Vector3& p0, const Vector3& p1, double t) {
    Vector3 r;
    for (int k = 1; k <= 3; ++k) r[k] = static_cast<double>((1.0L - t) * p0[k] + static_cast<long double>(t) * p1[k]);
    return r;
}

// A sample of the projected segment and whether it lies in front of the
// surface: the surface's inverse depth under (X, Y) is the plane through the
// stored values at the rounded pixel and its right and lower neighbours.
struct SegmentSample {
    int32_t i = 0;
    int32_t j = 0;
    bool visible = false;
};

SegmentSample Sample(double X, double Y, double w, double factor) {
    const double ri = std::nearbyint(X);
    const double rj = std::nearbyint(Y);
    // The window keeps the samples one pixel inside the buffer; anything
    // else (rounding at the window's edge, values that are not numbers) is
    // treated as hidden.
    if (!(ri >= 0 && ri <= zBuffer.Width() - 2 && rj >= 0 && rj <= zBuffer.Height() - 2)) return {};
    SegmentSample s{static_cast<int32_t>(ri), static_cast<int32_t>(rj), false};
    const double z00 = zBuffer(s.i, s.j);
    const double z = z00 + (X - ri) * (zBuffer(s.i + 1, s.j) - z00) + (Y - rj) * (zBuffer(s.i, s.j + 1) - z00);
    s.visible = factor * z < w;
    return s;
}

}  // namespace

bool ClipSegmentToRect3D(const PaneProjection& project, const TRect& r, Vector3& x, Vector3& y,
                         const SegmentOverlayRules& rules) {
    const double L = r.Left, T = r.Top, R = r.Right - 1, B = r.Bottom - 1;
    const Vector3 p0 = x;
    const Vector3 p1 = y;
    const Vector3 p = project(p0);
    const Vector3 q = project(p1);
    const double XP = p[1], YP = p[2], wP = p[3];
    const double XQ = q[1], YQ = q[2], wQ = q[3];

    // An end behind the eye projects to a mirrored position that may well
    // lie in the window; only ends in front of the eye are taken as they are.
    if (rules.acceptEndsInside && wP > 0 && wQ > 0 && RoundsInto(XP, YP, r) && RoundsInto(XQ, YQ, r)) return true;

    ClipInterval iv{0.0, 1.0};
    const bool equalDepth = std::fabs(static_cast<long double>(wP) - wQ) < 1e-12L;
    if (equalDepth) {
        if (!ClipAxisEqualDepth(XP, XQ, L, R, rules, iv)) return false;
        if (!ClipAxisEqualDepth(YP, YQ, T, B, rules, iv)) return false;
    } else {
        const int sgn = static_cast<long double>(wP) * wQ / (static_cast<long double>(wP) - wQ) < 0 ? -1 : 1;
        if (!ClipAxisPerspective(XP, XQ, wP, wQ, L, R, sgn, iv)) return false;
        if (!ClipAxisPerspective(YP, YQ, wP, wQ, T, B, sgn, iv)) return false;
    }
    x = PointAt(p0, p1, iv.tMin);
    y = PointAt(p0, p1, iv.tMax);
    if (equalDepth && rules.equalDepthRecheck) {
        const Vector3 a = project(x);
        const Vector3 b = project(y);
        return RoundsInto(a[1], a[2], r) && RoundsInto(b[1], b[2], r);
    }
    return true;
}

void DrawSegment(const PaneProjection& project, const TRect& window, const Vector3& vec1, const Vector3& vec2,
                 int32_t maxPart, uint32_t pixel, const SegmentOverlayRules& rules) {
    Vector3 p = vec1;
    Vector3 q = vec2;
    if (!ClipSegmentToRect3D(project, window, p, q, rules)) return;
    const Vector3 P = project(p);
    const Vector3 Q = project(q);
    const double D1 = Q[1] - P[1], D2 = Q[2] - P[2], D3 = Q[3] - P[3];
    const double pieces = std::hypot(P[1] - Q[1], P[2] - Q[2]) / std::max(maxPart, 2);
    // The clipped ends lie in the window, so this only rejects ends that
    // are not numbers.
    if (!(pieces >= 0 && pieces < 1e7)) return;
    const int32_t n = static_cast<int32_t>(pieces) + 1;

    SegmentSample current = Sample(P[1], P[2], P[3], rules.visibleFactor);
    for (int32_t k = 1; k <= n; ++k) {
        const SegmentSample previous = current;
        const double s = static_cast<double>(k) / n;
        // Inverse depth is affine along the projected segment.
        current = Sample(P[1] + s * D1, P[2] + s * D2, P[3] + s * D3, rules.visibleFactor);
        if (previous.visible && current.visible)
            DrawLineExcludingEnd(previous.i, previous.j, current.i, current.j, pixel);
    }
}

void DrawLineExcludingEnd(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t pixel) {
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t stepX = x1 >= x0 ? 1 : -1, stepY = y1 >= y0 ? 1 : -1;
    const int32_t steps = std::max(dx, dy);
    // Bresenham along the major axis; err tracks the minor axis.
    int32_t err = 0;
    int32_t x = x0, y = y0;
    for (int32_t k = 0; k < steps; ++k) {
        if (x >= 0 && x < sceneBitmap.Width() && y >= 0 && y < sceneBitmap.Height()) sceneBitmap(x, y) = pixel;
        if (dx >= dy) {
            x += stepX;
            err += 2 * dy;
            if (err > dx) {
                y += stepY;
                err -= 2 * dx;
            }
        } else {
            y += stepY;
            err += 2 * dx;
            if (err > dy) {
                x += stepX;
                err -= 2 * dy;
            }
        }
    }
}
