#include "geometry/CommonZeroOnSegment.h"

#include <cmath>

namespace {

// A residual |F1| + |F2| below this is a common zero.
constexpr double zeroResidual = 1e-8;
// The bisection on F2 stops when |F2| is at most this, or after the bound.
constexpr double bisectionTarget = 1e-12;
constexpr int maxHalvings = 200;
// Gradient pairs whose determinant is at most this give no Newton step.
constexpr double singularDeterminant = 1e-16;
// Segments at most this share of scale long (twice their length) are one point.
constexpr double pointShare = 0.001;

Vector2 Midpoint(const Vector2& a, const Vector2& b) { return Vector2((a[1] + b[1]) / 2, (a[2] + b[2]) / 2); }

// |F1(x)| + |F2(x)|, F1 called first.
double Residual(const R2ToR1Function& F1, const R2ToR1Function& F2, const Vector2& x) {
    const double f1 = F1(x);
    return std::fabs(f1) + std::fabs(F2(x));
}

// Halves [a, b] on the sign of F2 from the midpoint m (F2(m) = fm) until
// |F2| is small or the halves can no longer shrink.
void BisectOnF2(const R2ToR1Function& F2, Vector2 a, double fa, Vector2 b, Vector2& m, double& fm) {
    m = Midpoint(a, b);
    fm = F2(m);
    for (int halvings = 0; std::fabs(fm) > bisectionTarget && halvings < maxHalvings; ++halvings) {
        if (fa * fm >= 0) {
            a = m;
            fa = fm;
        } else {
            b = m;
        }
        const Vector2 next = Midpoint(a, b);
        if (next == m) break;
        m = next;
        fm = F2(m);
    }
}

}  // namespace

bool CommonZeroOnSegment(const Vector2& p0, const Vector2& p1, Vector2& p, const R2ToR1Function& F1,
                         const R2ToR1Function& F2, const R2toR2Function& G1, const R2toR2Function& G2, double scale) {
    const double L = 2 * std::hypot(p0[1] - p1[1], p0[2] - p1[2]);
    if (L <= pointShare * scale) {
        p = p0;
        return Residual(F1, F2, p) < zeroResidual;
    }
    const double fa = F2(p0);
    const double fb = F2(p1);
    if (!(fa * fb < 0)) {  // no change of sign along the segment (or not a number)
        p = Midpoint(p0, p1);
        return Residual(F1, F2, p) < zeroResidual;
    }
    Vector2 m;
    double f2;
    BisectOnF2(F2, p0, fa, p1, m, f2);

    // Newton on (F1, F2) from m while the residual falls strictly and the
    // steps stay shorter than L. p keeps the point each step starts from, and
    // pResidual its residual: a step that is rejected never lends p its residual.
    double f1 = F1(m);
    double r = std::fabs(f1) + std::fabs(f2);
    p = m;
    double pResidual = r;
    double rPrev = 2 * r;
    double step = 0;
    while (rPrev > r && step < L) {
        p = m;
        pResidual = rPrev = r;
        const Vector2 g1 = G1(m);
        const Vector2 g2 = G2(m);
        const double det = g1[1] * g2[2] - g1[2] * g2[1];
        if (std::fabs(det) <= singularDeterminant) break;
        const double d1 = (f2 * g1[2] - f1 * g2[2]) / det;
        const double d2 = (f1 * g2[1] - f2 * g1[1]) / det;
        m = Vector2(m[1] + d1, m[2] + d2);
        step = std::fabs(d1) + std::fabs(d2);
        f1 = F1(m);
        f2 = F2(m);
        r = std::fabs(f1) + std::fabs(f2);
    }
    return pResidual < zeroResidual;
}
