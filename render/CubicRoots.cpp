#include "render/CubicRoots.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The solver runs on every pixel, in double precision.

// A discriminant within this fraction of its terms' size counts as zero.
constexpr double negligibleDiscriminant = 1e-12;
// A value at a turning point within this fraction of the size of its terms
// there is zero: the turning point is a double root.
constexpr double negligibleValue = 1e-12;
// Roots this far outside the interval, relative to its size, are taken as
// its ends: a double root is only known to about the square root of the
// precision.
constexpr double endTolerance = 1e-7;
// A polynomial that stays this fraction of its size away from zero all over
// the interval has no root there.
constexpr double signMargin = 1e-9;
// Bisections of a bracket never need more than this to reach the rounding
// of its ends; the root-finding steps end it far sooner.
constexpr int maxBracketSteps = 200;

struct Polynomial {
    double c0, c1, c2, c3;
    double Value(double t) const { return ((c3 * t + c2) * t + c1) * t + c0; }
    double Slope(double t) const { return (3 * c3 * t + 2 * c2) * t + c1; }
    double Curvature(double t) const { return 6 * c3 * t + 2 * c2; }
    // The sum of the sizes of the terms at t, which bounds the rounding of
    // Value(t).
    double TermSize(double t) const {
        const double s = std::fabs(t);
        return ((std::fabs(c3) * s + std::fabs(c2)) * s + std::fabs(c1)) * s + std::fabs(c0);
    }
};

// Up to two real roots, in increasing order.
struct Roots {
    std::array<double, 2> x{};
    int count = 0;
    void Add(double root) { x[count++] = root; }
};

// The zeros of the slope s3 t^2 + s2 t + s1, between which p is monotone.
// The slope is scaled to a largest coefficient of 1, so that the squares of
// the discriminant neither overflow nor underflow, and solved in the form
// that avoids cancellation: a tiny or noisy leading coefficient leaves the
// moderate turning point exact and sends the other far away. A discriminant
// within rounding of zero gives the one point where the slope touches zero,
// which is known far better than the two it is rounded into.
Roots TurningPoints(const Polynomial& p) {
    Roots r;
    const double m = std::max({std::fabs(p.c1), std::fabs(2 * p.c2), std::fabs(3 * p.c3)});
    if (!(m > 0)) return r;
    const double unit = 1 / m, s1 = p.c1 * unit, s2 = 2 * p.c2 * unit, s3 = 3 * p.c3 * unit;
    if (s3 == 0) {
        if (s2 != 0) r.Add(-s1 / s2);
        return r;
    }
    const double delta = s2 * s2 - 4 * s1 * s3;
    const double noise = negligibleDiscriminant * (s2 * s2 + std::fabs(4 * s1 * s3));
    if (delta < -noise) return r;
    if (delta <= noise) {
        r.Add(-s2 / (2 * s3));
        return r;
    }
    const double q = -(s2 + std::copysign(std::sqrt(delta), s2)) / 2;
    const double x1 = q / s3, x2 = s1 / q;
    r.Add(std::min(x1, x2));
    r.Add(std::max(x1, x2));
    return r;
}

// Whether p keeps one sign, by more than margin, all over [a, b]: its
// Bernstein coefficients on the interval do, and p lies within their hull.
// Most rays that miss the surface are told so here, without their roots.
bool KeepsItsSign(const Polynomial& p, double a, double b, double margin) {
    const double h = b - a;
    const double d0 = p.Value(a), d1 = p.Slope(a) * h, d2 = (3 * p.c3 * a + p.c2) * h * h;
    const double b1 = d0 + d1 / 3, b2 = d0 + (2 * d1 + d2) / 3, b3 = p.Value(b);
    if (d0 > margin) return b1 > margin && b2 > margin && b3 > margin;
    if (d0 < -margin) return b1 < -margin && b2 < -margin && b3 < -margin;
    return false;
}

// The root of p in (a, b), where p is monotone and p(a) = pa, p(b) = pb
// have opposite signs: Chebyshev's steps (Newton's, corrected for the bend)
// from the secant point, each value narrowing the bracket, and a bisection
// wherever a step would leave it.
double RootInBracket(const Polynomial& p, double a, double b, double pa, double pb) {
    double t = a + (b - a) * (pa / (pa - pb));
    for (int k = 0; k < maxBracketSteps; ++k) {
        if (!(t > a && t < b)) {
            t = a + (b - a) / 2;
            if (!(t > a && t < b)) return t;  // a and b are neighbouring doubles
        }
        const double pt = p.Value(t);
        if (pt == 0) return t;
        if ((pt < 0) == (pa < 0)) a = t;
        else b = t;
        const double slope = p.Slope(t);
        if (slope == 0) continue;
        // Newton's step leaves an error of about c step / 2, c = p'' step / p':
        // once that is below rounding the step is the last; until then
        // Chebyshev's step, which also follows the bend, converges faster.
        const double r = 1 / slope, step = pt * r, c = p.Curvature(t) * step * r;
        if (std::fabs(c * step) <= 1e-15 * std::fabs(t)) return t - step;
        t -= step * (1 + c / 2);
    }
    return t;
}

}  // namespace

double CubeRoot(double x) {
    if (std::fabs(x) < 1e-60) return 0;
    return std::cbrt(x);
}

bool SmallestCubicRootInInterval(double& t, double c0, double c1, double c2, double c3, double lo, double hi) {
    if (!(lo <= hi)) return false;
    const Polynomial p{c0, c1, c2, c3};
    const double T = std::max(std::max(std::fabs(lo), std::fabs(hi)), 1e-300);
    const double size = p.TermSize(T);
    if (!(size > 0 && std::isfinite(size))) return false;
    const double tolerance = endTolerance * std::max(T, 1.0);
    const double a = lo - tolerance, b = hi + tolerance;
    // Values this far from zero are no rounding of a root accepted below.
    if (KeepsItsSign(p, a, b, signMargin * size)) return false;
    // The turning points inside cut [a, b] into pieces on each of which p is
    // monotone and has at most one root; the first piece that has one holds
    // the smallest.
    std::array<double, 4> ends{a};
    int n = 1;
    const Roots turning = TurningPoints(p);
    for (int k = 0; k < turning.count; ++k) {
        if (turning.x[k] > a && turning.x[k] < b) ends[n++] = turning.x[k];
    }
    ends[n++] = b;
    double left = a, pLeft = p.Value(a);
    bool found = pLeft == 0;
    double root = a;
    for (int k = 1; k < n && !found; ++k) {
        const double right = ends[k], pRight = p.Value(right);
        if (pRight == 0 || (k < n - 1 && std::fabs(pRight) <= negligibleValue * p.TermSize(right))) {
            // A root at the end, or a turning point that touches zero: a
            // multiple root, and any crossing before it on this monotone
            // piece lies within the rounding of that root.
            root = right;
            found = true;
        } else if ((pRight < 0) != (pLeft < 0)) {
            root = RootInBracket(p, left, right, pLeft, pRight);
            found = true;
        }
        left = right;
        pLeft = pRight;
    }
    if (!found) return false;
    t = std::clamp(root, lo, hi);
    return true;
}
