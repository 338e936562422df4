#pragma once
// An independent reference for the evaluator's derivatives, shared by the
// tests (in long double) and the benchmarks (in double, as C++ at -O2 would
// compute them): second-order jets. A jet holds a quantity along the curve
// t -> x + t v + t^2/2 w together with its first and second derivatives in t
// at t = 0, and every operation applies the product, quotient and chain
// rules to them.
#include <cmath>
#include <type_traits>

template <typename T>
struct BasicJet {
    T f = 0;  // value
    T d1 = 0;  // first derivative along the curve
    T d2 = 0;  // second derivative along the curve
};

using Jet = BasicJet<long double>;

inline Jet Variable(long double x, long double v, long double w) { return {x, v, w}; }
inline Jet Constant(long double c) { return {c, 0, 0}; }

template <typename T>
BasicJet<T> operator+(BasicJet<T> a, BasicJet<T> b) {
    return {a.f + b.f, a.d1 + b.d1, a.d2 + b.d2};
}
template <typename T>
BasicJet<T> operator-(BasicJet<T> a, BasicJet<T> b) {
    return {a.f - b.f, a.d1 - b.d1, a.d2 - b.d2};
}
template <typename T>
BasicJet<T> operator-(BasicJet<T> a) {
    return {-a.f, -a.d1, -a.d2};
}
template <typename T>
BasicJet<T> operator+(std::type_identity_t<T> c, BasicJet<T> a) {
    return {c + a.f, a.d1, a.d2};
}
template <typename T>
BasicJet<T> operator*(std::type_identity_t<T> c, BasicJet<T> a) {
    return {c * a.f, c * a.d1, c * a.d2};
}
template <typename T>
BasicJet<T> operator*(BasicJet<T> a, BasicJet<T> b) {
    return {a.f * b.f, a.d1 * b.f + a.f * b.d1, a.d2 * b.f + 2 * a.d1 * b.d1 + a.f * b.d2};
}
template <typename T>
BasicJet<T> operator/(BasicJet<T> a, BasicJet<T> b) {
    // a / b = a * (1/b), with (1/b)' = -b'/b^2 and (1/b)'' = 2b'^2/b^3 - b''/b^2.
    const T r = 1 / b.f;
    const BasicJet<T> inverse{r, -b.d1 * r * r, 2 * b.d1 * b.d1 * r * r * r - b.d2 * r * r};
    return a * inverse;
}

// g applied to a jet, given g, g' and g'' at the jet's value.
template <typename T>
BasicJet<T> Chain(BasicJet<T> x, T g, T g1, T g2) {
    return {g, g1 * x.d1, g2 * x.d1 * x.d1 + g1 * x.d2};
}

namespace jet {
template <typename T>
BasicJet<T> sin(BasicJet<T> x) {
    const T s = std::sin(x.f), c = std::cos(x.f);
    return Chain(x, s, c, -s);
}
template <typename T>
BasicJet<T> cos(BasicJet<T> x) {
    const T s = std::sin(x.f), c = std::cos(x.f);
    return Chain(x, c, -s, -c);
}
template <typename T>
BasicJet<T> exp(BasicJet<T> x) {
    const T e = std::exp(x.f);
    return Chain(x, e, e, e);
}
template <typename T>
BasicJet<T> sq(BasicJet<T> x) {
    return Chain(x, x.f * x.f, 2 * x.f, T(2));
}
template <typename T>
BasicJet<T> sqrt(BasicJet<T> x) {
    const T s = std::sqrt(x.f);
    return Chain(x, s, 1 / (2 * s), -1 / (4 * s * s * s));
}
template <typename T>
BasicJet<T> log(BasicJet<T> x) {
    return Chain(x, std::log(x.f), 1 / x.f, -1 / (x.f * x.f));
}
template <typename T>
BasicJet<T> tan(BasicJet<T> x) {
    const T t = std::tan(x.f);
    return Chain(x, t, 1 + t * t, 2 * t * (1 + t * t));
}
template <typename T>
BasicJet<T> cot(BasicJet<T> x) {
    const T k = 1 / std::tan(x.f);
    return Chain(x, k, -(1 + k * k), 2 * k * (1 + k * k));
}
template <typename T>
BasicJet<T> sinh(BasicJet<T> x) {
    return Chain(x, std::sinh(x.f), std::cosh(x.f), std::sinh(x.f));
}
template <typename T>
BasicJet<T> cosh(BasicJet<T> x) {
    return Chain(x, std::cosh(x.f), std::sinh(x.f), std::cosh(x.f));
}
template <typename T>
BasicJet<T> tanh(BasicJet<T> x) {
    const T t = std::tanh(x.f);
    return Chain(x, t, 1 - t * t, -2 * t * (1 - t * t));
}
template <typename T>
BasicJet<T> asin(BasicJet<T> x) {
    const T q = 1 - x.f * x.f;
    return Chain(x, std::asin(x.f), 1 / std::sqrt(q), x.f / (q * std::sqrt(q)));
}
template <typename T>
BasicJet<T> acos(BasicJet<T> x) {
    const T q = 1 - x.f * x.f;
    return Chain(x, std::acos(x.f), -1 / std::sqrt(q), -x.f / (q * std::sqrt(q)));
}
template <typename T>
BasicJet<T> atan(BasicJet<T> x) {
    const T q = 1 + x.f * x.f;
    return Chain(x, std::atan(x.f), 1 / q, -2 * x.f / (q * q));
}
template <typename T>
BasicJet<T> abs(BasicJet<T> x) {
    return x.f >= 0 ? x : -x;
}
template <typename T>
BasicJet<T> acosh(BasicJet<T> x) {
    const T q = x.f * x.f - 1;
    return Chain(x, std::acosh(x.f), 1 / std::sqrt(q), -x.f / (q * std::sqrt(q)));
}
template <typename T>
BasicJet<T> atanh(BasicJet<T> x) {
    const T q = 1 - x.f * x.f;
    return Chain(x, std::atanh(x.f), 1 / q, 2 * x.f / (q * q));
}
template <typename T>
BasicJet<T> asinh(BasicJet<T> x) {
    const T q = x.f * x.f + 1;
    return Chain(x, std::asinh(x.f), 1 / std::sqrt(q), -x.f / (q * std::sqrt(q)));
}
}  // namespace jet
