#pragma once
// A double computed together with a bound on its rounding error: each
// operation does the double arithmetic of the plain computation on the
// value, and adds to the bound what the operation's own rounding and the
// errors of its operands can contribute, the products of two errors
// included. Inputs converted from double are exact. The bound holds for any
// evaluation of the same expression whose every operation rounds to double
// or to a finer precision; the arithmetic of the bound itself rounds too,
// by a relative amount far below one part in a million over the few hundred
// operations of a locus function, which a caller covers by a small margin.
// Pure arithmetic, safe on any thread.
#include <cmath>

struct Bounded {
    double value = 0;
    double error = 0;  // |value - exact value| <= error

    constexpr Bounded() = default;
    constexpr Bounded(double exact) : value(exact) {}
    constexpr Bounded(double v, double e) : value(v), error(e) {}

    // What rounding x to double can change: half a unit in the last place,
    // or the spacing of the subnormals where x underflows.
    static double Rounding(double x) { return 0x1p-53 * std::fabs(x) + 0x1p-1074; }

    friend Bounded operator+(const Bounded& a, const Bounded& b) {
        const double s = a.value + b.value;
        return {s, a.error + b.error + Rounding(s)};
    }
    friend Bounded operator-(const Bounded& a, const Bounded& b) {
        const double s = a.value - b.value;
        return {s, a.error + b.error + Rounding(s)};
    }
    friend Bounded operator-(const Bounded& a) { return {-a.value, a.error}; }
    friend Bounded operator*(const Bounded& a, const Bounded& b) {
        const double p = a.value * b.value;
        return {p, std::fabs(a.value) * b.error + std::fabs(b.value) * a.error + a.error * b.error + Rounding(p)};
    }
    // Unbounded (infinite) where the divisor's error may reach zero.
    friend Bounded operator/(const Bounded& a, const Bounded& b) {
        const double q = a.value / b.value;
        const double margin = std::fabs(b.value) - b.error;
        if (!(margin > 0)) return {q, INFINITY};
        return {q, (a.error + std::fabs(q) * b.error) / margin + Rounding(q)};
    }
    Bounded& operator+=(const Bounded& b) { return *this = *this + b; }
};
