#pragma once
// Explicit maps into six-space with derivatives computed independently of the
// geometry code: jets in two directions give f, Df X, Df Y and D^2 f(X, Y)
// exactly, and a Householder QR of the Jacobian gives the expected orthonormal
// tangent frame. Tests only.
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

#include "geometry/FMapR3R6.h"
#include "tests/support/SecondOrderJet.h"

namespace testmaps {

using L = long double;
using jet::cos, jet::sin, jet::sqrt;

using Map = std::function<std::array<Jet, 6>(Jet u, Jet v, Jet w)>;

// f(p + e1 X + e2 Y + e1 e2 Z), coordinate by coordinate.
inline std::array<Jet, 6> Expand(const Map& f, const Vector3& p, const Vector3& X, const Vector3& Y,
                                 const Vector3& Z = {}) {
    return f(Jet(p[1], X[1], Y[1], Z[1]), Jet(p[2], X[2], Y[2], Z[2]), Jet(p[3], X[3], Y[3], Z[3]));
}

inline Vector6 D1(const Map& f, const Vector3& p, const Vector3& X) {
    const auto r = Expand(f, p, X, {});
    Vector6 d;
    for (int k = 1; k <= 6; ++k) d[k] = static_cast<double>(r[k - 1].d1);
    return d;
}

inline Vector6 D2(const Map& f, const Vector3& p, const Vector3& X, const Vector3& Y) {
    const auto r = Expand(f, p, X, Y);
    Vector6 d;
    for (int k = 1; k <= 6; ++k) d[k] = static_cast<double>(r[k - 1].d2);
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
        const Jet y = Expand(f, p, d, d, w)[k - 1];
        r[0] = static_cast<double>(y.f);
        r[1] = static_cast<double>(y.d1);
        r[2] = static_cast<double>(y.d2);
    };
}

// The second fundamental form of f at p, through the point pipeline; p must
// be a regular point of f.
inline SecondFundamentalForm FormOfMap(Map f, const Vector3& p) {
    TMapR3R6 map(TMapR3R6::DerivativesFrom{SourceOf(std::move(f))}, 10);
    if (!map.ComputeVeroneseData(p, 10)) throw std::logic_error("The map has no tangent frame at the point");
    return map;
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

inline std::array<Jet, 6> Flat(Jet u, Jet v, Jet w) { return {u, v, w, 0, 0, 0}; }
inline std::array<Jet, 6> FlatReversed(Jet u, Jet v, Jet w) { return {w, v, u, 0, 0, 0}; }
// At the origin the Veronese is a flat triangle.
inline std::array<Jet, 6> Parabolas(Jet u, Jet v, Jet w) { return {u, v, w, u * u, v * v, w * w}; }
// At the origin the Veronese is a segment.
inline std::array<Jet, 6> OneParabola(Jet u, Jet v, Jet w) { return {u, v, w, u * u, 0, 0}; }
// At the origin the Veronese is a Roman surface.
inline std::array<Jet, 6> Roman(Jet u, Jet v, Jet w) { return {u, v, w, v * w, u * w, u * v}; }
// At (0.2, 0.3, 0.1) the Veronese is a cone.
inline std::array<Jet, 6> ParabolicCone(Jet u, Jet v, Jet w) { return {u, v, w, u * u, v * v, u * w}; }
// At the origin the Veronese is a flat triangle whose plane holds the first
// normal and is tilted against the other two.
inline std::array<Jet, 6> TiltedTriangle(Jet u, Jet v, Jet w) { return {u, v, w, u * u, 0.6 * v * v, 0.8 * v * v}; }
inline std::array<Jet, 6> FlatTorus(Jet u, Jet v, Jet w) { return {cos(u), sin(u), cos(v), sin(v), cos(w), sin(w)}; }
// Upper half of the 3-sphere of radius 2 in the first four coordinates.
inline std::array<Jet, 6> SphereGraph(Jet u, Jet v, Jet w) {
    return {u, v, w, sqrt(Jet(4) - u * u - v * v - w * w), 0, 0};
}
inline std::array<Jet, 6> DefaultMap(Jet u, Jet v, Jet w) {
    return {u, v, w, u * u + v * v - w * w, u * u - v * v + w * w, u * v * w};
}
inline std::array<Jet, 6> CubeInW(Jet u, Jet v, Jet w) { return {u, v, w * w * w, 0, 0, 0}; }

}  // namespace testmaps
