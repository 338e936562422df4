#pragma once
// An independent reference for the evaluator tests: second-order jets in
// long double. A jet holds a quantity along the curve t -> x + t v + t^2/2 w
// together with its first and second derivatives in t at t = 0, and every
// operation applies the product, quotient and chain rules to them.
#include <cmath>

struct Jet {
    long double f = 0;  // value
    long double d1 = 0;  // first derivative along the curve
    long double d2 = 0;  // second derivative along the curve
};

inline Jet Variable(long double x, long double v, long double w) { return {x, v, w}; }
inline Jet Constant(long double c) { return {c, 0, 0}; }

inline Jet operator+(Jet a, Jet b) { return {a.f + b.f, a.d1 + b.d1, a.d2 + b.d2}; }
inline Jet operator-(Jet a, Jet b) { return {a.f - b.f, a.d1 - b.d1, a.d2 - b.d2}; }
inline Jet operator-(Jet a) { return {-a.f, -a.d1, -a.d2}; }
inline Jet operator*(Jet a, Jet b) {
    return {a.f * b.f, a.d1 * b.f + a.f * b.d1, a.d2 * b.f + 2 * a.d1 * b.d1 + a.f * b.d2};
}
inline Jet operator/(Jet a, Jet b) {
    // a / b = a * (1/b), with (1/b)' = -b'/b^2 and (1/b)'' = 2b'^2/b^3 - b''/b^2.
    const long double r = 1 / b.f;
    const Jet inverse{r, -b.d1 * r * r, 2 * b.d1 * b.d1 * r * r * r - b.d2 * r * r};
    return a * inverse;
}

// g applied to a jet, given g, g' and g'' at the jet's value.
inline Jet Chain(Jet x, long double g, long double g1, long double g2) {
    return {g, g1 * x.d1, g2 * x.d1 * x.d1 + g1 * x.d2};
}

namespace jet {
inline Jet sin(Jet x) { return Chain(x, sinl(x.f), cosl(x.f), -sinl(x.f)); }
inline Jet cos(Jet x) { return Chain(x, cosl(x.f), -sinl(x.f), -cosl(x.f)); }
inline Jet exp(Jet x) { return Chain(x, expl(x.f), expl(x.f), expl(x.f)); }
inline Jet sq(Jet x) { return Chain(x, x.f * x.f, 2 * x.f, 2); }
inline Jet sqrt(Jet x) {
    const long double s = sqrtl(x.f);
    return Chain(x, s, 1 / (2 * s), -1 / (4 * s * s * s));
}
inline Jet log(Jet x) { return Chain(x, logl(x.f), 1 / x.f, -1 / (x.f * x.f)); }
inline Jet tan(Jet x) {
    const long double t = tanl(x.f);
    return Chain(x, t, 1 + t * t, 2 * t * (1 + t * t));
}
inline Jet cot(Jet x) {
    const long double k = 1 / tanl(x.f);
    return Chain(x, k, -(1 + k * k), 2 * k * (1 + k * k));
}
inline Jet sinh(Jet x) { return Chain(x, sinhl(x.f), coshl(x.f), sinhl(x.f)); }
inline Jet cosh(Jet x) { return Chain(x, coshl(x.f), sinhl(x.f), coshl(x.f)); }
inline Jet tanh(Jet x) {
    const long double t = tanhl(x.f);
    return Chain(x, t, 1 - t * t, -2 * t * (1 - t * t));
}
inline Jet asin(Jet x) {
    const long double q = 1 - x.f * x.f;
    return Chain(x, asinl(x.f), 1 / sqrtl(q), x.f / (q * sqrtl(q)));
}
inline Jet acos(Jet x) {
    const long double q = 1 - x.f * x.f;
    return Chain(x, acosl(x.f), -1 / sqrtl(q), -x.f / (q * sqrtl(q)));
}
inline Jet atan(Jet x) {
    const long double q = 1 + x.f * x.f;
    return Chain(x, atanl(x.f), 1 / q, -2 * x.f / (q * q));
}
inline Jet abs(Jet x) { return x.f >= 0 ? x : -x; }
inline Jet acosh(Jet x) {
    const long double q = x.f * x.f - 1;
    return Chain(x, acoshl(x.f), 1 / sqrtl(q), -x.f / (q * sqrtl(q)));
}
inline Jet atanh(Jet x) {
    const long double q = 1 - x.f * x.f;
    return Chain(x, atanhl(x.f), 1 / q, 2 * x.f / (q * q));
}
inline Jet asinh(Jet x) {
    const long double q = x.f * x.f + 1;
    return Chain(x, asinhl(x.f), 1 / sqrtl(q), -x.f / (q * sqrtl(q)));
}
}  // namespace jet
