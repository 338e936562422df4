#pragma once
// An independent reference for derivatives, shared by the tests (in long
// double) and the benchmarks (in double, as C++ at -O2 would compute them).
// Two kinds of second-order jet:
// - BasicJet, jets in two directions, the hyper-dual numbers
//   f + d1 e1 + d1b e2 + d2 e1 e2 with e1^2 = e2^2 = 0. Seeding a variable
//   with X in e1 and Y in e2 gives f, Df X, Df Y and D^2 f(X, Y) exactly,
//   without polarisation. Seeding both parts with one direction v and the
//   e1 e2 part with w follows the curve t -> x + t v + t^2/2 w.
// - CurveJet, the leaner jet of that one curve alone, as a hand-written
//   C++ version of the evaluator's SecondD would carry it.
// Along the curve d1 is the first and d2 the second derivative in t at
// t = 0, what the evaluator's SecondD computes. Every operation applies the
// product, quotient and chain rules to the parts; the elementary functions
// in namespace jet serve both kinds. Tests and benchmarks only.
#include <cmath>
#include <concepts>
#include <type_traits>

template <typename T>
struct BasicJet {
    using Value = T;
    T f = 0;  // value
    T d1 = 0;  // first derivative along the first direction
    T d1b = 0;  // first derivative along the second direction
    T d2 = 0;  // second derivative along both directions

    BasicJet() = default;
    BasicJet(T value) : f(value) {}  // a constant
    BasicJet(T value, T first, T firstB, T second) : f(value), d1(first), d1b(firstB), d2(second) {}
};

using Jet = BasicJet<long double>;

// x moving along the curve x + t v + t^2/2 w.
inline Jet Variable(long double x, long double v, long double w) { return {x, v, v, w}; }
inline Jet Constant(long double c) { return {c}; }

template <typename T>
BasicJet<T> operator+(BasicJet<T> a, BasicJet<T> b) {
    return {a.f + b.f, a.d1 + b.d1, a.d1b + b.d1b, a.d2 + b.d2};
}
template <typename T>
BasicJet<T> operator-(BasicJet<T> a, BasicJet<T> b) {
    return {a.f - b.f, a.d1 - b.d1, a.d1b - b.d1b, a.d2 - b.d2};
}
template <typename T>
BasicJet<T> operator-(BasicJet<T> a) {
    return {-a.f, -a.d1, -a.d1b, -a.d2};
}
template <typename T>
BasicJet<T> operator+(std::type_identity_t<T> c, BasicJet<T> a) {
    return {c + a.f, a.d1, a.d1b, a.d2};
}
template <typename T>
BasicJet<T> operator*(std::type_identity_t<T> c, BasicJet<T> a) {
    return {c * a.f, c * a.d1, c * a.d1b, c * a.d2};
}
template <typename T>
BasicJet<T> operator*(BasicJet<T> a, BasicJet<T> b) {
    return {a.f * b.f, a.d1 * b.f + a.f * b.d1, a.d1b * b.f + a.f * b.d1b,
            a.d2 * b.f + a.d1 * b.d1b + a.d1b * b.d1 + a.f * b.d2};
}

// g applied to a jet, given g, g' and g'' at the jet's value.
template <typename T>
BasicJet<T> Chain(BasicJet<T> x, T g, T g1, T g2) {
    return {g, g1 * x.d1, g1 * x.d1b, g2 * x.d1 * x.d1b + g1 * x.d2};
}

template <typename T>
struct CurveJet {
    using Value = T;
    T f = 0;  // value
    T d1 = 0;  // first derivative along the curve
    T d2 = 0;  // second derivative along the curve

    CurveJet() = default;
    CurveJet(T value) : f(value) {}  // a constant
    CurveJet(T value, T first, T second) : f(value), d1(first), d2(second) {}
};

template <typename T>
CurveJet<T> operator+(CurveJet<T> a, CurveJet<T> b) {
    return {a.f + b.f, a.d1 + b.d1, a.d2 + b.d2};
}
template <typename T>
CurveJet<T> operator-(CurveJet<T> a, CurveJet<T> b) {
    return {a.f - b.f, a.d1 - b.d1, a.d2 - b.d2};
}
template <typename T>
CurveJet<T> operator-(CurveJet<T> a) {
    return {-a.f, -a.d1, -a.d2};
}
template <typename T>
CurveJet<T> operator+(std::type_identity_t<T> c, CurveJet<T> a) {
    return {c + a.f, a.d1, a.d2};
}
template <typename T>
CurveJet<T> operator*(std::type_identity_t<T> c, CurveJet<T> a) {
    return {c * a.f, c * a.d1, c * a.d2};
}
template <typename T>
CurveJet<T> operator*(CurveJet<T> a, CurveJet<T> b) {
    return {a.f * b.f, a.d1 * b.f + a.f * b.d1, a.d2 * b.f + 2 * a.d1 * b.d1 + a.f * b.d2};
}
template <typename T>
CurveJet<T> Chain(CurveJet<T> x, T g, T g1, T g2) {
    return {g, g1 * x.d1, g2 * x.d1 * x.d1 + g1 * x.d2};
}

// Either kind of jet.
template <typename J>
concept SecondOrderJet = std::same_as<J, BasicJet<typename J::Value>> || std::same_as<J, CurveJet<typename J::Value>>;

template <SecondOrderJet J>
J operator/(J a, J b) {
    // a / b = a * (1/b), with (1/b)' = -1/b^2 and (1/b)'' = 2/b^3.
    using T = typename J::Value;
    const T r = 1 / b.f;
    return a * Chain(b, r, -r * r, 2 * r * r * r);
}

namespace jet {
template <SecondOrderJet J>
J sin(J x) {
    using T = typename J::Value;
    const T s = std::sin(x.f), c = std::cos(x.f);
    return Chain(x, s, c, -s);
}
template <SecondOrderJet J>
J cos(J x) {
    using T = typename J::Value;
    const T s = std::sin(x.f), c = std::cos(x.f);
    return Chain(x, c, -s, -c);
}
template <SecondOrderJet J>
J exp(J x) {
    using T = typename J::Value;
    const T e = std::exp(x.f);
    return Chain(x, e, e, e);
}
template <SecondOrderJet J>
J sq(J x) {
    using T = typename J::Value;
    return Chain(x, x.f * x.f, 2 * x.f, T(2));
}
template <SecondOrderJet J>
J sqrt(J x) {
    using T = typename J::Value;
    const T s = std::sqrt(x.f);
    return Chain(x, s, 1 / (2 * s), -1 / (4 * s * s * s));
}
template <SecondOrderJet J>
J log(J x) {
    return Chain(x, std::log(x.f), 1 / x.f, -1 / (x.f * x.f));
}
template <SecondOrderJet J>
J tan(J x) {
    using T = typename J::Value;
    const T t = std::tan(x.f);
    return Chain(x, t, 1 + t * t, 2 * t * (1 + t * t));
}
template <SecondOrderJet J>
J cot(J x) {
    using T = typename J::Value;
    const T k = 1 / std::tan(x.f);
    return Chain(x, k, -(1 + k * k), 2 * k * (1 + k * k));
}
template <SecondOrderJet J>
J sinh(J x) {
    return Chain(x, std::sinh(x.f), std::cosh(x.f), std::sinh(x.f));
}
template <SecondOrderJet J>
J cosh(J x) {
    return Chain(x, std::cosh(x.f), std::sinh(x.f), std::cosh(x.f));
}
template <SecondOrderJet J>
J tanh(J x) {
    using T = typename J::Value;
    const T t = std::tanh(x.f);
    return Chain(x, t, 1 - t * t, -2 * t * (1 - t * t));
}
template <SecondOrderJet J>
J asin(J x) {
    using T = typename J::Value;
    const T q = 1 - x.f * x.f;
    return Chain(x, std::asin(x.f), 1 / std::sqrt(q), x.f / (q * std::sqrt(q)));
}
template <SecondOrderJet J>
J acos(J x) {
    using T = typename J::Value;
    const T q = 1 - x.f * x.f;
    return Chain(x, std::acos(x.f), -1 / std::sqrt(q), -x.f / (q * std::sqrt(q)));
}
template <SecondOrderJet J>
J atan(J x) {
    using T = typename J::Value;
    const T q = 1 + x.f * x.f;
    return Chain(x, std::atan(x.f), 1 / q, -2 * x.f / (q * q));
}
template <SecondOrderJet J>
J abs(J x) {
    return x.f >= 0 ? x : -x;
}
template <SecondOrderJet J>
J acosh(J x) {
    using T = typename J::Value;
    const T q = x.f * x.f - 1;
    return Chain(x, std::acosh(x.f), 1 / std::sqrt(q), -x.f / (q * std::sqrt(q)));
}
template <SecondOrderJet J>
J atanh(J x) {
    using T = typename J::Value;
    const T q = 1 - x.f * x.f;
    return Chain(x, std::atanh(x.f), 1 / q, 2 * x.f / (q * q));
}
template <SecondOrderJet J>
J asinh(J x) {
    using T = typename J::Value;
    const T q = x.f * x.f + 1;
    return Chain(x, std::asinh(x.f), 1 / std::sqrt(q), -x.f / (q * std::sqrt(q)));
}
}  // namespace jet
