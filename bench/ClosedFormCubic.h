#pragma once
// The closed forms that the focal ray caster's bracketing root solver
// replaced (Cardano's and the trigonometric form, every root polished by
// Newton steps): they lose roots where the leading coefficient is tiny, but
// set the pace on the caster's ordinary work, and the solver's benchmark
// times it against them. Benchmarks only.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "render/CubicRoots.h"

namespace closedforms {

constexpr double negligibleTerm = 1e-12;
constexpr double negligibleDiscriminant = 1e-12;
constexpr double endTolerance = 1e-7;
constexpr double signMargin = 1e-9;

struct Polynomial {
    double c0, c1, c2, c3;
    double Value(double t) const { return ((c3 * t + c2) * t + c1) * t + c0; }
    double Slope(double t) const { return (3 * c3 * t + 2 * c2) * t + c1; }
};

inline double Polish(const Polynomial& p, double root) {
    double t = root;
    double pt = p.Value(t);
    for (int step = 0; step < 3 && pt != 0; ++step) {
        const double slope = p.Slope(t);
        if (slope == 0) break;
        const double next = t - pt / slope;
        if (std::fabs(next - t) <= 1e-15 * std::fabs(t)) break;
        const double pNext = p.Value(next);
        if (!(std::fabs(pNext) < std::fabs(pt))) break;
        t = next;
        pt = pNext;
    }
    return t;
}

struct Roots {
    std::array<double, 3> x{};
    int count = 0;
    void Add(double root) { x[count++] = root; }
};

inline Roots MonicCubicRoots(double a, double b, double c) {
    Roots r;
    const double Q = (3 * b - a * a) / 9;
    const double R = (2 * a * a * a - 9 * a * b + 27 * c) / 54;
    const double Q3 = Q * Q * Q;
    const double delta = R * R + Q3;
    const double shift = a / 3;
    const double scale = a * a / 9;
    const double tolerance = negligibleDiscriminant * (R * R + std::fabs(Q3) + scale * scale * scale);
    if (delta > tolerance || Q >= 0) {
        const double s = std::sqrt(std::max(delta, 0.0));
        const double A = -std::copysign(CubeRoot(std::fabs(R) + s), R);
        const double B = A == 0 ? 0 : -Q / A;
        r.Add(A + B - shift);
        return r;
    }
    const double ratio = std::clamp(-R / std::sqrt(-Q3), -1.0, 1.0);
    const double cosPhi = std::cos(std::acos(ratio) / 3);
    const double sinPart = std::sqrt(std::max(0.0, 1 - cosPhi * cosPhi)) * (std::numbers::sqrt3 / 2);
    const double m = 2 * std::sqrt(-Q);
    r.Add(-m * (cosPhi / 2 + sinPart) - shift);
    r.Add(-m * (cosPhi / 2 - sinPart) - shift);
    r.Add(m * cosPhi - shift);
    return r;
}

inline Roots QuadraticRoots(double c0, double c1, double c2) {
    Roots r;
    const double delta = c1 * c1 - 4 * c0 * c2;
    if (delta < -negligibleDiscriminant * (c1 * c1 + std::fabs(4 * c0 * c2))) return r;
    const double s = std::sqrt(std::max(delta, 0.0));
    const double q = -(c1 + std::copysign(s, c1)) / 2;
    if (q == 0) {
        r.Add(0);
        return r;
    }
    const double x1 = q / c2, x2 = c0 / q;
    r.Add(std::min(x1, x2));
    r.Add(std::max(x1, x2));
    return r;
}

inline bool KeepsItsSign(const Polynomial& p, double a, double b, double margin) {
    const double h = b - a;
    const double d0 = p.Value(a), d1 = p.Slope(a) * h, d2 = (3 * p.c3 * a + p.c2) * h * h;
    const double b1 = d0 + d1 / 3, b2 = d0 + (2 * d1 + d2) / 3, b3 = p.Value(b);
    if (d0 > margin) return b1 > margin && b2 > margin && b3 > margin;
    if (d0 < -margin) return b1 < -margin && b2 < -margin && b3 < -margin;
    return false;
}

// Called out of line, as the program called it and as it calls the solver
// that replaced it (in another translation unit), so that the benchmark's
// ratio compares call with call rather than a call with a loop body.
[[gnu::noinline]] inline bool SmallestRoot(double& t, double c0, double c1, double c2, double c3, double lo,
                                           double hi) {
    if (!(lo <= hi)) return false;
    const Polynomial p{c0, c1, c2, c3};
    const double T = std::max(std::max(std::fabs(lo), std::fabs(hi)), 1e-300);
    const double term1 = std::fabs(p.c1) * T, term2 = std::fabs(p.c2) * T * T, term3 = std::fabs(p.c3) * T * T * T;
    const double size = std::fabs(p.c0) + term1 + term2 + term3;
    if (!(size > 0 && std::isfinite(size))) return false;
    const double tolerance = endTolerance * std::max(T, 1.0);
    if (KeepsItsSign(p, lo - tolerance, hi + tolerance, signMargin * size)) return false;
    Roots roots;
    if (term3 > negligibleTerm * size) roots = MonicCubicRoots(p.c2 / p.c3, p.c1 / p.c3, p.c0 / p.c3);
    else if (term2 > negligibleTerm * size) roots = QuadraticRoots(p.c0, p.c1, p.c2);
    else if (term1 > negligibleTerm * size) roots.Add(-p.c0 / p.c1);
    const double reach = 1e-3 * std::max(T, 1.0);
    for (int k = 0; k < roots.count; ++k) {
        if (roots.x[k] < lo - reach) continue;
        if (roots.x[k] > hi + reach) break;
        const double x = Polish(p, roots.x[k]);
        if (!(x >= lo - tolerance && x <= hi + tolerance)) continue;
        t = std::clamp(x, lo, hi);
        return true;
    }
    return false;
}

}  // namespace closedforms
