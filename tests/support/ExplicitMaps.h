#pragma once
// Explicit maps into six-space with derivatives computed independently of the
// geometry code: hyper-dual numbers x + a e1 + b e2 + ab e1 e2 (e1^2 = e2^2 = 0)
// give f, Df X, Df Y and D^2 f(X, Y) exactly, and a Householder QR of the
// Jacobian gives the expected orthonormal tangent frame.
#include <array>
#include <cmath>
#include <functional>

#include "geometry/FMapR3R6.h"

namespace testmaps {

using L = long double;

struct HD {
    L v = 0, a = 0, b = 0, ab = 0;
    HD() = default;
    HD(L value) : v(value) {}
    HD(L value, L da, L db, L dab) : v(value), a(da), b(db), ab(dab) {}
};

inline HD operator+(HD x, HD y) { return {x.v + y.v, x.a + y.a, x.b + y.b, x.ab + y.ab}; }
inline HD operator-(HD x, HD y) { return {x.v - y.v, x.a - y.a, x.b - y.b, x.ab - y.ab}; }
inline HD operator-(HD x) { return {-x.v, -x.a, -x.b, -x.ab}; }
inline HD operator*(HD x, HD y) {
    return {x.v * y.v, x.a * y.v + x.v * y.a, x.b * y.v + x.v * y.b, x.ab * y.v + x.a * y.b + x.b * y.a + x.v * y.ab};
}
// g(x) with g' and g'' at x.v.
inline HD Chain(HD x, L g, L g1, L g2) { return {g, g1 * x.a, g1 * x.b, g1 * x.ab + g2 * x.a * x.b}; }
inline HD sin(HD x) { return Chain(x, std::sin(x.v), std::cos(x.v), -std::sin(x.v)); }
inline HD cos(HD x) { return Chain(x, std::cos(x.v), -std::sin(x.v), -std::cos(x.v)); }
inline HD sqrt(HD x) {
    const L s = std::sqrt(x.v);
    return Chain(x, s, 0.5L / s, -0.25L / (s * x.v));
}

using Map = std::function<std::array<HD, 6>(HD u, HD v, HD w)>;

// f(p + e1 X + e2 Y + e1 e2 Z), coordinate by coordinate.
inline std::array<HD, 6> Expand(const Map& f, const Vector3& p, const Vector3& X, const Vector3& Y,
                                const Vector3& Z = {}) {
    return f(HD(p[1], X[1], Y[1], Z[1]), HD(p[2], X[2], Y[2], Z[2]), HD(p[3], X[3], Y[3], Z[3]));
}

inline Vector6 D1(const Map& f, const Vector3& p, const Vector3& X) {
    const auto r = Expand(f, p, X, {});
    Vector6 d;
    for (int k = 1; k <= 6; ++k) d[k] = static_cast<double>(r[k - 1].a);
    return d;
}

inline Vector6 D2(const Map& f, const Vector3& p, const Vector3& X, const Vector3& Y) {
    const auto r = Expand(f, p, X, Y);
    Vector6 d;
    for (int k = 1; k <= 6; ++k) d[k] = static_cast<double>(r[k - 1].ab);
    return d;
}

// The evaluators' second directional derivative, from the hyper-dual expansion.
inline SecondDerivativeSource SourceOf(Map f) {
    return [f](int k, const double* x, double r[3]) {
        Vector3 p, d, w;
        for (int i = 1; i <= 3; ++i) {
            p[i] = x[i - 1];
            d[i] = x[i + 2];
            w[i] = x[i + 5];
        }
        const HD y = Expand(f, p, d, d, w)[k - 1];
        r[0] = static_cast<double>(y.v);
        r[1] = static_cast<double>(y.a);
        r[2] = static_cast<double>(y.ab);
    };
}

inline Vector3 E(int a) {
    Vector3 e;
    e[a] = 1.0;
    return e;
}

// Thin QR of the 6 x 3 Jacobian by Householder reflections, signs chosen so
// that R has a positive diagonal (the frame Gram-Schmidt gives).
struct ThinQR {
    std::array<std::array<L, 3>, 6> Q{};  // Q[i][a]: component i of frame vector a
    std::array<std::array<L, 3>, 3> R{};
};

inline ThinQR QrOfJacobian(const Map& f, const Vector3& p) {
    std::array<std::array<L, 3>, 6> A{};
    for (int a = 0; a < 3; ++a) {
        const Vector6 col = D1(f, p, E(a + 1));
        for (int i = 0; i < 6; ++i) A[i][a] = col[i + 1];
    }
    std::array<std::array<L, 6>, 3> V{};  // Householder vectors
    for (int a = 0; a < 3; ++a) {
        L norm = 0;
        for (int i = a; i < 6; ++i) norm += A[i][a] * A[i][a];
        norm = std::sqrt(norm);
        const L alpha = A[a][a] > 0 ? -norm : norm;
        for (int i = 0; i < 6; ++i) V[a][i] = i < a ? 0 : A[i][a];
        V[a][a] -= alpha;
        L vv = 0;
        for (int i = a; i < 6; ++i) vv += V[a][i] * V[a][i];
        for (int c = a; c < 3; ++c) {
            L s = 0;
            for (int i = a; i < 6; ++i) s += V[a][i] * A[i][c];
            for (int i = a; i < 6; ++i) A[i][c] -= 2 * s / vv * V[a][i];
        }
    }
    ThinQR qr;
    for (int a = 0; a < 3; ++a) {
        // Column a of Q = H0 H1 H2 e_a.
        std::array<L, 6> q{};
        q[a] = 1;
        for (int h = 2; h >= 0; --h) {
            L vv = 0, s = 0;
            for (int i = 0; i < 6; ++i) {
                vv += V[h][i] * V[h][i];
                s += V[h][i] * q[i];
            }
            for (int i = 0; i < 6; ++i) q[i] -= 2 * s / vv * V[h][i];
        }
        const L sign = A[a][a] < 0 ? -1 : 1;
        for (int i = 0; i < 6; ++i) qr.Q[i][a] = sign * q[i];
        for (int c = 0; c < 3; ++c) qr.R[a][c] = sign * A[a][c];
    }
    return qr;
}

// Domain vectors X_a with J X_a = Q column a: the columns of R^-1.
inline std::array<Vector3, 3> TangentPreimages(const ThinQR& qr) {
    std::array<Vector3, 3> X;
    for (int a = 2; a >= 0; --a) {
        // Solve R x = e_a by back substitution.
        std::array<L, 3> x{};
        for (int r = 2; r >= 0; --r) {
            L s = (r == a) ? 1 : 0;
            for (int c = r + 1; c < 3; ++c) s -= qr.R[r][c] * x[c];
            x[r] = s / qr.R[r][r];
        }
        for (int r = 0; r < 3; ++r) X[a][r + 1] = static_cast<double>(x[r]);
    }
    return X;
}

// II(X_a, X_b): the normal part of D^2 f(X_a, X_b), as a vector of six-space.
inline Vector6 NormalPart(const ThinQR& qr, const Vector6& v) {
    Vector6 n = v;
    for (int a = 0; a < 3; ++a) {
        L s = 0;
        for (int i = 0; i < 6; ++i) s += qr.Q[i][a] * v[i + 1];
        for (int i = 0; i < 6; ++i) n[i + 1] = static_cast<double>(n[i + 1] - s * qr.Q[i][a]);
    }
    return n;
}

// ---- The maps -------------------------------------------------------------

inline std::array<HD, 6> Flat(HD u, HD v, HD w) { return {u, v, w, 0, 0, 0}; }
inline std::array<HD, 6> FlatReversed(HD u, HD v, HD w) { return {w, v, u, 0, 0, 0}; }
inline std::array<HD, 6> Parabolas(HD u, HD v, HD w) { return {u, v, w, u * u, v * v, w * w}; }
inline std::array<HD, 6> OneParabola(HD u, HD v, HD w) { return {u, v, w, u * u, 0, 0}; }
inline std::array<HD, 6> FlatTorus(HD u, HD v, HD w) { return {cos(u), sin(u), cos(v), sin(v), cos(w), sin(w)}; }
// Upper half of the 3-sphere of radius 2 in the first four coordinates.
inline std::array<HD, 6> SphereGraph(HD u, HD v, HD w) { return {u, v, w, sqrt(HD(4) - u * u - v * v - w * w), 0, 0}; }
inline std::array<HD, 6> DefaultMap(HD u, HD v, HD w) {
    return {u, v, w, u * u + v * v - w * w, u * u - v * v + w * w, u * v * w};
}
inline std::array<HD, 6> CubeInW(HD u, HD v, HD w) { return {u, v, w * w * w, 0, 0, 0}; }

}  // namespace testmaps
