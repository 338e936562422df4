#include "render/CubicRoots.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using L = long double;

// A term whose largest size over the interval is below this fraction of the
// polynomial's size there is rounding noise.
constexpr L negligibleTerm = 1e-12L;
// A discriminant within this fraction of its terms' size counts as zero.
constexpr L negligibleDiscriminant = 1e-12L;
// Roots this far outside the interval, relative to its size, are taken as
// its ends: a double root is only known to about the square root of the
// precision.
constexpr double endTolerance = 1e-7;

struct Polynomial {
    L c0, c1, c2, c3;
    L Value(L t) const { return ((c3 * t + c2) * t + c1) * t + c0; }
    L Slope(L t) const { return (3 * c3 * t + 2 * c2) * t + c1; }
};

// Newton steps on the whole polynomial, each kept only when it lowers |p|.
double Polish(const Polynomial& p, double root) {
    L t = root;
    L pt = p.Value(t);
    for (int step = 0; step < 4 && pt != 0; ++step) {
        const L slope = p.Slope(t);
        if (slope == 0) break;
        const L next = t - pt / slope;
        const L pNext = p.Value(next);
        if (!(std::fabs(pNext) < std::fabs(pt))) break;
        t = next;
        pt = pNext;
    }
    return static_cast<double>(t);
}

// Up to three real roots, in no particular order.
struct Roots {
    std::array<double, 3> x{};
    int count = 0;
    void Add(L root) { x[count++] = static_cast<double>(root); }
};

// Roots of t^3 + a t^2 + b t + c.
Roots MonicCubicRoots(L a, L b, L c) {
    Roots r;
    const L Q = (3 * b - a * a) / 9;
    const L R = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
    const L Q3 = Q * Q * Q;
    const L delta = R * R + Q3;
    const L shift = a / 3;
    const L scale = a * a / 9;
    const L tolerance = negligibleDiscriminant * (R * R + std::fabs(Q3) + scale * scale * scale);
    if (delta > tolerance || Q >= 0) {
        // One real root (or a triple one): Cardano's form, with the larger
        // of the two cube roots taken first to avoid cancellation.
        const L s = std::sqrt(std::max(delta, L(0)));
        const L A = -std::copysign(static_cast<L>(CubeRoot(static_cast<double>(std::fabs(R) + s))), R);
        const L B = A == 0 ? 0 : -Q / A;
        r.Add(A + B - shift);
        return r;
    }
    // Three real roots, two of which coincide when the discriminant is zero.
    const double ratio = std::clamp(static_cast<double>(-R / std::sqrt(-Q3)), -1.0, 1.0);
    const double theta = std::acos(ratio);
    const L m = 2 * std::sqrt(-Q);
    constexpr double pi = std::numbers::pi;
    r.Add(m * std::cos(theta / 3) - shift);
    r.Add(-m * std::cos((pi + theta) / 3) - shift);
    r.Add(-m * std::cos((theta - pi) / 3) - shift);
    return r;
}

// Roots of c2 t^2 + c1 t + c0, c2 != 0, in the form that avoids cancellation.
Roots QuadraticRoots(L c0, L c1, L c2) {
    Roots r;
    const L delta = c1 * c1 - 4 * c0 * c2;
    if (delta < -negligibleDiscriminant * (c1 * c1 + std::fabs(4 * c0 * c2))) return r;
    const L s = std::sqrt(std::max(delta, L(0)));
    const L q = -(c1 + std::copysign(s, c1)) / 2;
    if (q == 0) {
        r.Add(0);
        return r;
    }
    r.Add(q / c2);
    r.Add(c0 / q);
    return r;
}

}  // namespace

double CubeRoot(double x) {
    if (std::fabs(x) < 1e-60) return 0;
    return std::cbrt(x);
}

bool SmallestCubicRootInInterval(double& t, double c0, double c1, double c2, double c3, double lo, double hi) {
    if (!(lo <= hi)) return false;
    const Polynomial p{c0, c1, c2, c3};
    const L T = std::max({std::fabs(L(lo)), std::fabs(L(hi)), L(1e-300)});
    const L term1 = std::fabs(p.c1) * T, term2 = std::fabs(p.c2) * T * T, term3 = std::fabs(p.c3) * T * T * T;
    const L size = std::fabs(p.c0) + term1 + term2 + term3;
    if (!(size > 0 && size <= HUGE_VALL && std::isfinite(size))) return false;
    Roots roots;
    if (term3 > negligibleTerm * size) roots = MonicCubicRoots(p.c2 / p.c3, p.c1 / p.c3, p.c0 / p.c3);
    else if (term2 > negligibleTerm * size) roots = QuadraticRoots(p.c0, p.c1, p.c2);
    else if (term1 > negligibleTerm * size) roots.Add(-p.c0 / p.c1);
    const double tolerance = endTolerance * static_cast<double>(std::max(T, L(1)));
    bool found = false;
    for (int k = 0; k < roots.count; ++k) {
        const double x = Polish(p, roots.x[k]);
        if (!(x >= lo - tolerance && x <= hi + tolerance)) continue;
        const double inside = std::clamp(x, lo, hi);
        if (!found || inside < t) t = inside;
        found = true;
    }
    return found;
}
