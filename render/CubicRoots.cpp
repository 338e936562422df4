#include "render/CubicRoots.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// The solver runs on every pixel, in double precision.

// The unit of rounding of a double.
constexpr double unitRoundoff = 0x1p-53;
// Roots this far outside the interval, relative to its magnitude, are taken
// as its ends: a double root is only known to about the square root of the
// precision.
constexpr double endTolerance = 1e-7;
// The Bernstein coefficients below are formed in at most ten roundings from
// terms whose sizes add up to at most 27 times the polynomial's size over
// the interval (their points lie within three times its magnitude): their
// rounding stays below 10 * 27 units of the size, and this margin covers it.
constexpr double signMargin = 512 * unitRoundoff;
// The Bernstein coefficients of the slope carry this many units of rounding
// of the sizes of its terms at most.
constexpr double slopeMarginUnits = 64;
// A discriminant of the slope within this many units of its terms' size is
// zero to rounding: its three coefficients and the two products carry a few
// roundings each.
constexpr double discriminantUnits = 8;
// An interval whose magnitude and polynomial's size lie within these powers
// of two needs no scaling: every value, slope and Bernstein term formed over
// it stays far from overflow and its rounding far from underflow.
constexpr double plainMagnitudeMin = 0x1p-40, plainMagnitudeMax = 0x1p40;
constexpr double plainSizeMin = 0x1p-400, plainSizeMax = 0x1p400;
// The interval reaches far beyond the roots, and is cut down to a bound on
// them, where the leading term outweighs the others this many times at its
// ends (the bound is then below an eighth of its magnitude).
constexpr double leadingDominance = 4096;
// A bracket whose ends differ more than this many times in magnitude is
// split in the exponent, not in the middle.
constexpr double wideRatio = 0x1p20;

struct Polynomial {
    std::array<double, 4> c;  // c[k] multiplies t^k
};

// p(t), its slope, half its second derivative, and a bound on the rounding
// of the value.
struct Evaluation {
    double value, slope, bend, bound;
};

// Horner's rule with its running error bound: every step adds at most one
// unit of rounding of the partial sum it forms, carried up by the powers of
// |t| still to come. The derivatives come from the same partial sums.
[[gnu::always_inline]] inline Evaluation Evaluate(const Polynomial& p, double t) {
    const double s = std::fabs(t);
    double y = p.c[3], d = 0, bend = 0, mu = std::fabs(y) / 2;
#pragma GCC unroll 3
    for (int k = 2; k >= 0; --k) {
        bend = bend * t + d;
        d = d * t + y;
        y = y * t + p.c[k];
        mu = mu * s + std::fabs(y);
    }
    return {y, d, bend, unitRoundoff * (2 * mu - std::fabs(y))};
}

// A root within rounding: the value is zero as far as its evaluation tells.
bool ZeroToRounding(const Evaluation& e) { return std::fabs(e.value) <= e.bound; }

// Up to two real roots, in increasing order.
struct Roots {
    std::array<double, 2> x{};
    int count = 0;
    void Add(double root) { x[count++] = root; }
};

// The power of two 2^-e for the m in [2^e, 2^(e+1)), read from its exponent
// bits: multiplying by it is exact and takes no division. Positive finite m.
double InversePowerOfTwo(double m) {
    const int field = static_cast<int>(std::bit_cast<std::uint64_t>(m) >> 52);
    return std::bit_cast<double>(static_cast<std::uint64_t>(std::max(1, 2046 - field)) << 52);
}

// The zeros of the slope s3 t^2 + s2 t + s1, between which p is monotone.
// The slope is scaled by a power of two to a largest coefficient in [1, 4), so that the squares of
// the discriminant neither overflow nor underflow, and solved in the form
// that avoids cancellation: a tiny or noisy leading coefficient leaves the
// moderate turning point exact and sends the other far away. A discriminant
// within rounding of zero gives the one point where the slope touches zero,
// which is known far better than the two it is rounded into.
Roots TurningPoints(const Polynomial& p) {
    Roots r;
    const double m = std::max({std::fabs(p.c[1]), std::fabs(2 * p.c[2]), std::fabs(3 * p.c[3])});
    if (!(m > 0)) return r;
    const double unit = InversePowerOfTwo(m), s1 = p.c[1] * unit, s2 = 2 * p.c[2] * unit, s3 = 3 * p.c[3] * unit;
    if (s3 == 0) {
        if (s2 != 0) r.Add(-s1 / s2);
        return r;
    }
    const double delta = s2 * s2 - 4 * s1 * s3;
    const double noise = discriminantUnits * unitRoundoff * (s2 * s2 + std::fabs(4 * s1 * s3));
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

// Whether p keeps one sign, by more than margin, all over [a, b], from its
// values and derivatives at the ends: its
// Bernstein coefficients on the interval do, and p lies within their hull.
// Most rays that miss the surface are told so here, without their roots.
// The middle two are compared three times over, which spares two divisions.
bool KeepsItsSign(double a, double b, const Evaluation& ea, const Evaluation& eb, double margin) {
    const double h = b - a;
    const double d0 = ea.value, d1 = ea.slope * h, d2 = ea.bend * h * h;
    const double b1 = 3 * d0 + d1, b2 = 3 * d0 + (2 * d1 + d2), b3 = eb.value, margin3 = 3 * margin;
    const bool above = (d0 > margin) & (b1 > margin3) & (b2 > margin3) & (b3 > margin);
    const bool below = (d0 < -margin) & (b1 < -margin3) & (b2 < -margin3) & (b3 < -margin);
    return above | below;
}

// Whether the slope of p keeps one sign all over [a, b], so that p is
// monotone there and its turning points need not be sought: the Bernstein
// coefficients of the slope keep it beyond their rounding, a few tens of
// units of the sizes of the slope's terms (the bend's term over the interval
// is at most three times those).
bool SlopeKeepsItsSign(const Polynomial& p, double a, double b, const Evaluation& ea, const Evaluation& eb) {
    const double m = std::max(std::fabs(a), std::fabs(b));
    const double margin =
        slopeMarginUnits * unitRoundoff * ((3 * std::fabs(p.c[3]) * m + 2 * std::fabs(p.c[2])) * m + std::fabs(p.c[1]));
    const double b0 = ea.slope, b1 = ea.slope + ea.bend * (b - a), b2 = eb.slope;
    const bool above = (b0 > margin) & (b1 > margin) & (b2 > margin);
    const bool below = (b0 < -margin) & (b1 < -margin) & (b2 < -margin);
    return above | below;
}

// Fujiwara's bound on the roots of p of degree n >= 1, rounded up to a
// power of two: every root t has |t| < 2 max(|c[n-1] / c[n]|, |c[n-2] /
// c[n]|^(1/2), ..., |c[0] / (2 c[n])|^(1/n)). The ratios are bounded from
// the exponents, which neither overflow nor underflow.
double RootBound(const Polynomial& p, int n) {
    const int lead = std::ilogb(p.c[n]);
    int top = -2000;
    for (int k = 1; k <= n; ++k) {
        if (p.c[n - k] == 0) continue;
        const int e = std::ilogb(p.c[n - k]) + 1 - lead - (k == n);  // |ratio| < 2^e
        top = std::max(top, e > 0 ? (e + k - 1) / k : e / k);  // e / k rounded up
    }
    return std::ldexp(1.0, top + 1);
}

// The polynomial and interval the search runs on: p(t) = 2^m q(t / 2^shift)
// for the caller's p, the interval [a, b] of q, and the sizes of the terms
// of q at its magnitude. Scaling by powers of two is exact and moves the
// roots by the same power, so it changes neither them nor their order.
struct Search {
    Polynomial q;
    double a = 0, b = 0;
    double magnitude = 0;
    std::array<double, 4> terms{};  // |c_k| magnitude^k
    double size = 0;
    int shift = 0;

    // Ready to search: an interval that reaches far beyond the roots cut
    // down to a bound on them, and a polynomial and interval whose values
    // over and rounding could leave the range of doubles scaled. False when
    // there is nothing to search: a non-finite coefficient or end, the zero
    // polynomial, a nonzero constant, or an interval beyond all roots.
    bool Prepare() {
        Measure();
        const bool plain = Plain();
        if (!plain && !Finite()) return false;
        if (!plain || LeadDominates()) {
            int degree = 3;
            while (q.c[degree] == 0) --degree;
            if (degree == 0) return false;
            const double bound = RootBound(q, degree);
            a = std::max(a, -bound);
            b = std::min(b, bound);
            if (!(a <= b)) return false;
            Measure();
            if (!Plain()) Rescale();
        }
        return true;
    }
    // The sizes of the terms at the magnitude, each formed by factors that
    // lie between its coefficient and the term itself; in straight lines,
    // as this runs for every ray.
    void Measure() {
        const double m = std::max({std::fabs(a), std::fabs(b), DBL_MIN});
        magnitude = m;
        terms = {std::fabs(q.c[0]), std::fabs(q.c[1]) * m, std::fabs(q.c[2]) * m * m, std::fabs(q.c[3]) * m * m * m};
        size = terms[0] + terms[1] + terms[2] + terms[3];
    }
    bool Plain() const {
        return magnitude >= plainMagnitudeMin && magnitude <= plainMagnitudeMax && size >= plainSizeMin &&
               size <= plainSizeMax;
    }
    bool Finite() const {
        return std::isfinite(a) && std::isfinite(b) &&
               std::ranges::all_of(q.c, [](double c) { return std::isfinite(c); }) &&
               std::ranges::any_of(q.c, [](double c) { return c != 0; });
    }
    // The leading term outweighs the others at the interval's ends, which
    // then reach far beyond the roots.
    bool LeadDominates() const {
        int degree = 3;
        while (degree > 0 && q.c[degree] == 0) --degree;
        return terms[degree] > leadingDominance * (size - terms[degree]);
    }
    // A tiny interval is scaled to a magnitude in [1, 2), and the
    // coefficients so that the largest term there is of order one, or where
    // the terms span more than the normal range, as large as 2^986 to keep
    // the smallest coefficient normal: coefficients from subnormal to huge,
    // and intervals from tiny to vast, are searched as ordinary ones. A vast
    // interval keeps its scale, which tiny roots in it could not survive.
    // Over a vast interval, terms more than about 2^-2000 below the largest
    // become subnormal and lose their bits one by one, down to zero: a tiny
    // root there may come out inexact, or as 0.
    void Rescale() {
        const int e = std::min(0, std::ilogb(magnitude)), l = std::ilogb(magnitude);
        int top = INT_MIN, bottom = INT_MAX;
        for (int k = 0; k < 4; ++k) {
            if (q.c[k] == 0) continue;
            top = std::max(top, std::ilogb(q.c[k]) + k * l);
            bottom = std::min(bottom, std::ilogb(q.c[k]) + k * e);
        }
        const int m = bottom - top >= DBL_MIN_EXP - 1 ? top : std::max(top - 986, bottom - (DBL_MIN_EXP - 1));
        for (int k = 0; k < 4; ++k) q.c[k] = std::ldexp(q.c[k], k * e - m);
        a = std::ldexp(a, -e);
        b = std::ldexp(b, -e);
        shift = e;
        Measure();
    }
    double Unscaled(double t) const { return shift == 0 ? t : std::ldexp(t, shift); }
};

// A point that splits [a, b] in two: the middle, or where the ends differ
// by many orders of magnitude, the middle of their exponents (zero when they
// have opposite signs), so that a root near the smaller end is reached in as
// many halvings as the exponents need rather than the values. An end at zero
// counts as the smallest subnormal: a root below the normal range (a
// constant term far below the slope) is reached in as few halvings, not in
// one for each bit of the subnormals.
double Split(double a, double b) {
    const double small = std::min(std::fabs(a), std::fabs(b)), large = std::max(std::fabs(a), std::fabs(b));
    if (!(large > wideRatio * small)) return a + (b - a) / 2;
    if (a < 0 && b > 0) return 0;
    const double g = std::sqrt(std::max(small, DBL_TRUE_MIN)) * std::sqrt(large);
    return b > 0 ? g : -g;
}

// Halley's step from an evaluation, p p' / (p'^2 - p p'' / 2): in one
// division where the square of the slope and the product of value and slope
// stay in range, else in two. A value far below the slope (a root tiny
// against the interval) would lose that product to underflow, and the step
// with it.
double HalleyStep(const Evaluation& e) {
    const double product = e.value * e.slope;
    if (std::fabs(e.slope) < 0x1p500 && std::fabs(product) > 0x1p-900) {
        return product / (e.slope * e.slope - e.value * e.bend);
    }
    const double newton = e.value / e.slope;
    return newton / (1 - newton * (e.bend / e.slope));
}

// The root of p's quadratic Taylor model at the point of e that lies
// between offsets lo and hi from it, if any: where p turns, its value and
// bend tell the distance to the root the slope cannot.
double TaylorRoot(const Evaluation& e, double lo, double hi) {
    const double disc = e.slope * e.slope - 4 * e.value * e.bend;
    if (!(disc >= 0)) return NAN;
    const double q = -(e.slope + std::copysign(std::sqrt(disc), e.slope)) / 2;
    const double d1 = q / e.bend, d2 = e.value / q;
    return d1 > lo && d1 < hi ? d1 : d2;
}

// The first point searched in [a, b]: the inverse of p taken as the cubic
// through both ends' values with their inverse slopes, at zero. It is exact
// for a straight line and within the fourth power of the bracket otherwise,
// one Halley step closer than the secant. Where it leaves the bracket (an
// end at a turning point, where the inverse is steep), the root of the
// quadratic model at the end nearer zero, else the secant.
double FirstPoint(double a, double b, const Evaluation& ea, const Evaluation& eb) {
    const double h = b - a, chord = eb.value - ea.value;
    const double u = -ea.value / chord, v = 1 - u;  // the secant's place in the bracket
    // The inverse slopes at the ends against the chord's: 1 on a line.
    const double r = chord / (ea.slope * eb.slope * h), ia = r * eb.slope, ib = r * ea.slope;
    const double w = u * u * (3 - 2 * u) + ia * u * v * v - ib * u * u * v;
    if (w > 0 && w < 1) return a + h * w;
    const double x = u < 0.5 ? a + TaylorRoot(ea, 0, h) : b + TaylorRoot(eb, -h, 0);
    return x > a && x < b ? x : a + h * u;
}

// The root of p in (a, b), where p is monotone and its values at the ends
// have opposite signs beyond rounding: Halley's steps (Newton's, corrected for
// the bend, of third order), each value narrowing the bracket. A step that
// leaves the bracket, or is not below half the step before the last,
// gives way to a split of the bracket, so that it shrinks at least
// geometrically. A step too small to move the point moves it to the next
// double. It ends at a value zero to rounding, or at a bracket of two
// neighbouring doubles: never at a point that was not evaluated.
double RootInBracket(const Polynomial& p, double a, double b, const Evaluation& ea, const Evaluation& eb) {
    double pa = ea.value, pb = eb.value;
    const bool aNegative = pa < 0;
    double x = FirstPoint(a, b, ea, eb);
    double step = b - a, stepBefore = b - a;
    for (;;) {
        if (!(x > a && x < b)) {
            x = Split(a, b);
            if (!(x > a && x < b)) x = a + (b - a) / 2;
            if (!(x > a && x < b)) return std::fabs(pa) <= std::fabs(pb) ? a : b;
        }
        const Evaluation e = Evaluate(p, x);
        if (ZeroToRounding(e)) return x;
        if ((e.value < 0) == aNegative) {
            a = x;
            pa = e.value;
        } else {
            b = x;
            pb = e.value;
        }
        const double move = HalleyStep(e);
        double next = x - move;
        if (!(2 * std::fabs(move) < stepBefore)) next = Split(a, b);
        stepBefore = step;
        step = std::fabs(next - x);
        if (next == x) {
            // Counted as no step, so that a second one in a row splits.
            next = std::nextafter(x, move > 0 ? -INFINITY : INFINITY);
            step = 0;
        }
        x = next;
    }
}

// The smallest root of q in [a, b] (a <= b), with its evaluations there.
bool SmallestRoot(const Polynomial& q, double a, double b, const Evaluation& ea, const Evaluation& eb, double& root) {
    // Zero is a root: the smallest is a root of q / t before it, or zero
    // itself. Searching q near zero would only approach it.
    if (q.c[0] == 0 && a <= 0 && b >= 0) {
        const Polynomial reduced{{q.c[1], q.c[2], q.c[3], 0}};
        if (!SmallestRoot(reduced, a, 0, Evaluate(reduced, a), Evaluate(reduced, 0), root)) root = 0;
        return true;
    }
    // The turning points inside cut [a, b] into pieces on each of which q is
    // monotone and has at most one root; the first piece that has one holds
    // the smallest.
    std::array<double, 4> ends{a};
    int n = 1;
    if (!SlopeKeepsItsSign(q, a, b, ea, eb)) {
        const Roots turning = TurningPoints(q);
        for (int k = 0; k < turning.count; ++k) {
            if (turning.x[k] > a && turning.x[k] < b) ends[n++] = turning.x[k];
        }
    }
    ends[n++] = b;
    Evaluation left = ea;
    if (ZeroToRounding(left)) {
        root = a;
        return true;
    }
    for (int k = 1; k < n; ++k) {
        const Evaluation right = k == n - 1 ? eb : Evaluate(q, ends[k]);
        if (ZeroToRounding(right)) {
            // A root at the end, or a turning point that touches zero: a
            // multiple root, and any crossing before it on this monotone
            // piece lies within the rounding of that root.
            root = ends[k];
            return true;
        }
        if ((right.value < 0) != (left.value < 0)) {
            root = RootInBracket(q, ends[k - 1], ends[k], left, right);
            return true;
        }
        left = right;
    }
    return false;
}

}  // namespace

double CubeRoot(double x) {
    if (std::fabs(x) < 1e-60) return 0;
    return std::cbrt(x);
}

bool SmallestCubicRootInInterval(double& t, double c0, double c1, double c2, double c3, double lo, double hi) {
    if (!(lo <= hi)) return false;
    const double tolerance = endTolerance * std::max(std::fabs(lo), std::fabs(hi));
    // Widened within the doubles: an end near the largest double stays finite.
    Search s{.q = {{c0, c1, c2, c3}}, .a = std::max(lo - tolerance, -DBL_MAX), .b = std::min(hi + tolerance, DBL_MAX)};
    if (!s.Prepare()) return false;
    // Values this far from zero are no rounding of a root accepted below.
    const Evaluation ea = Evaluate(s.q, s.a), eb = Evaluate(s.q, s.b);
    if (KeepsItsSign(s.a, s.b, ea, eb, signMargin * s.size)) return false;
    double root = 0;
    if (!SmallestRoot(s.q, s.a, s.b, ea, eb, root)) return false;
    t = std::clamp(s.Unscaled(root), lo, hi);
    return true;
}
