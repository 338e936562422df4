#include "app/TangentPicture.h"

#include <algorithm>
#include <cmath>

namespace {

// Far enough outside any picture that a clipped line keeps its direction,
// small enough for the toolkit's integer coordinates.
constexpr double pixelLimit = 1e6;

Vector3 Combine(double a, const Vector3& x, double b, const Vector3& y, double c, const Vector3& z) {
    Vector3 r;
    for (int i = 1; i <= 3; ++i) r[i] = a * x[i] + b * y[i] + c * z[i];
    return r;
}

}  // namespace

int PixelCoordinate(double x) {
    if (std::isnan(x)) return int(-pixelLimit);
    return int(std::nearbyint(std::clamp(x, -pixelLimit, pixelLimit)));
}

TangentPicture::TangentPicture(int W)
    : drawWidth(W * 12 / 13), offs((W - drawWidth) / 2), ctr(W / 2), sphRadius(drawWidth / 2) {}

PtSegment TangentPicture::StProjection(const Vector2& p, bool& back) const {
    const double r2 = p[1] * p[1] + p[2] * p[2];
    const double k = sphRadius / (1.0 + r2);
    const Vector3 q(2.0 * k * p[1], 2.0 * k * p[2], (1.0 - r2) * k);
    const double a = Dot3(q, vh);
    const double b = Dot3(q, vv);
    back = Dot3(q, vn) < 0.0;
    return PtSegment{{PixelCoordinate(ctr + a), PixelCoordinate(ctr + b)},
                     {PixelCoordinate(ctr - a), PixelCoordinate(ctr - b)}};
}

Vector2Int TangentPicture::FromParamsToBm(const Vector2& x) const {
    return {PixelCoordinate((x[1] + 1.0) * drawWidth / 2.0 + offs),
            PixelCoordinate((1.0 - x[2]) * drawWidth / 2.0 + offs)};
}

bool TangentPicture::LiftToSphere(Vector2Int P, Vector3& e) const {
    const double d1 = P.x - ctr;
    const double d2 = P.y - ctr;
    const double R2 = sphRadius * sphRadius;
    const double k = 2.0 * R2 / (R2 + d1 * d1 + d2 * d2);
    e = Combine(k * d1, vh, k * d2, vv, (1.0 - k) * sphRadius, vn);
    const double length = Norm3(e);
    // Written so that a length that is not a number fails too.
    if (!(length > 1e-5)) return false;
    for (int i = 1; i <= 3; ++i) e[i] /= length;
    return true;
}

bool TangentPicture::DefinedRotVectors(Vector2Int p1, Vector2Int p2, Vector3& e1, Vector3& e2) const {
    return LiftToSphere(p1, e1) && LiftToSphere(p2, e2);
}

// The reflection in the plane perpendicular to l followed by the one in the
// plane perpendicular to m, the unit bisector of l and c: together the
// rotation carrying l to c. Each frame vector v becomes
// v + b m - a l with a = 2 (l.v) and b = 2 (a (l.m) - m.v).
void TangentPicture::ComputeNewViewBasis(Vector2Int lastPt, Vector2Int curPt) {
    Vector3 l, c;
    if (!DefinedRotVectors(lastPt, curPt, l, c)) return;
    Vector3 m = Combine(1.0, c, 1.0, l, 0.0, l);
    const double length = Norm3(m);
    if (!(length > 0.0)) return;
    for (int i = 1; i <= 3; ++i) m[i] /= length;
    const double lm = Dot3(l, m);
    for (Vector3* v : {&vh, &vv, &vn}) {
        const double a = 2.0 * Dot3(l, *v);
        const double b = 2.0 * (a * lm - Dot3(m, *v));
        *v = Combine(1.0, *v, b, m, -a, l);
    }
}
