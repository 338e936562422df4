#pragma once
// The second fundamental form of a polynomial map in quadruple precision,
// from exact derivatives, as an independent reference for the point
// pipeline: the map is differentiated by hyper-dual numbers in __float128,
// the tangent frame comes from Gram-Schmidt run twice in that precision and
// the form is the normal part of the second derivatives along the frame's
// preimages, as vectors of six-space, so no normal frame is chosen. The
// invariants below do not depend on the normal frame. Tests only.
#include <array>
#include <cmath>
#include <functional>

#include "geometry/FMapR3R6.h"
#include "tests/support/SecondOrderJet.h"

namespace quadform {

using Quad = __float128;
using QuadJet = BasicJet<Quad>;
using Vec6 = std::array<Quad, 6>;
// A polynomial map, written once for both kinds of number it is run on.
using Map = std::function<std::array<QuadJet, 6>(QuadJet u, QuadJet v, QuadJet w)>;

inline Quad Abs(Quad x) { return x < 0 ? -x : x; }

// Newton's step from the long double root doubles its 64 bits.
inline Quad Sqrt(Quad x) {
    if (x <= 0) return 0;
    const Quad r = std::sqrt(static_cast<long double>(x));
    return (r + x / r) / 2;
}

inline Quad Dot(const Vec6& a, const Vec6& b) {
    Quad s = 0;
    for (int i = 0; i < 6; ++i) s += a[i] * b[i];
    return s;
}

// f(p + e1 X + e2 Y): component i of the result's parts d1 and d2 are
// Df X and D^2 f (X, Y).
inline std::array<QuadJet, 6> Expand(const Map& f, const Vector3& p, const Vector3& X, const Vector3& Y) {
    auto var = [&](int i) { return QuadJet(p[i], X[i], Y[i], 0); };
    return f(var(1), var(2), var(3));
}

inline Vector3 E(int a) {
    Vector3 e;
    e[a] = 1.0;
    return e;
}

// The derivatives the evaluators give, exact and rounded once to double.
inline SecondDerivativeSource SourceOf(Map f) {
    return [f](int k, const double* x, double r[3]) {
        auto var = [&](int i) { return QuadJet(x[i], x[i + 3], x[i + 3], x[i + 6]); };
        const QuadJet y = f(var(0), var(1), var(2))[size_t(k - 1)];
        r[0] = double(y.f);
        r[1] = double(y.d1);
        r[2] = double(y.d2);
    };
}

struct ExactForm {
    std::array<std::array<Vec6, 3>, 3> B;  // B[a][b] = II(tt[a], tt[b]) in six-space
    Quad X[3][3];  // X[a][c]: the c-th component of the domain vector that f maps to tt[a]
    std::array<Vec6, 3> tt;  // the orthonormal tangent frame
};

// First and second partial derivatives in quadruple precision.
struct QuadDerivatives {
    std::array<Vec6, 3> xp;
    std::array<std::array<Vec6, 3>, 3> xs;
};

inline QuadDerivatives ExactDerivatives(const Map& f, const Vector3& p) {
    QuadDerivatives d;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const auto r = Expand(f, p, E(a + 1), E(b + 1));
            for (int i = 0; i < 6; ++i) {
                d.xp[a][i] = r[i].d1;
                d.xs[a][b][i] = r[i].d2;
            }
        }
    return d;
}

// The derivatives as the point pipeline receives them.
inline QuadDerivatives ProgramDerivatives(const Map& f, const Vector3& p) {
    Vector6 xx;
    Vector6x3 xp;
    Vector6x33 xs;
    PointDerivativesFromSecondD(p, SourceOf(f), xx, xp, xs);
    QuadDerivatives d;
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < 6; ++i) {
            d.xp[a][i] = xp[a + 1][i + 1];
            for (int b = 0; b < 3; ++b) d.xs[a][b][i] = xs(a + 1, b + 1)[i + 1];
        }
    return d;
}

inline ExactForm FormOf(const QuadDerivatives& derivatives) {
    const auto& [xp, xs] = derivatives;
    // Frame q = xp R^-1, twice orthogonalised; Rinv kept column by column.
    std::array<Vec6, 3> q = xp;
    Quad Rinv[3][3] = {};
    for (int a = 0; a < 3; ++a) {
        Quad c[3] = {};
        c[a] = 1;
        for (int pass = 0; pass < 2; ++pass)
            for (int b = 0; b < a; ++b) {
                const Quad d = Dot(q[b], q[a]);
                for (int i = 0; i < 6; ++i) q[a][i] -= d * q[b][i];
                for (int e = 0; e <= b; ++e) c[e] -= d * Rinv[e][b];
            }
        const Quad len = Sqrt(Dot(q[a], q[a]));
        for (int i = 0; i < 6; ++i) q[a][i] /= len;
        for (int e = 0; e <= a; ++e) Rinv[e][a] = c[e] / len;
    }
    auto normalPart = [&q](Vec6 v) {
        for (int pass = 0; pass < 2; ++pass)
            for (int a = 0; a < 3; ++a) {
                const Quad d = Dot(q[a], v);
                for (int i = 0; i < 6; ++i) v[i] -= d * q[a][i];
            }
        return v;
    };
    ExactForm form;
    form.tt = q;
    for (int a = 0; a < 3; ++a)
        for (int c = 0; c < 3; ++c) form.X[a][c] = Rinv[c][a];
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            Vec6 s{};
            for (int c = 0; c < 3; ++c)
                for (int d = 0; d < 3; ++d)
                    for (int i = 0; i < 6; ++i) s[i] += Rinv[c][a] * Rinv[d][b] * xs[c][d][i];
            form.B[a][b] = normalPart(s);
        }
    return form;
}

// The invariants that the value list, the domain panel and the pictures
// rest on; none depends on the choice of the normal frame.
struct Invariants {
    Quad h;  // |H|
    Quad squared;  // |II|^2, the sum of |B_ab|^2 over all a, b
    Quad energy;  // ((|B11| + |B22| + |B33|) + 2 (|B12| + |B13| + |B23|)) / 3
    std::array<Quad, 21> gram;  // <B_ab, B_cd> over the pairs of the six B_ab, a <= b
};

template <class Vector, class Inner>
Invariants InvariantsOf(const std::array<std::array<Vector, 3>, 3>& B, Inner inner) {
    Invariants r{};
    Vector h{};
    for (int a = 0; a < 3; ++a)
        for (size_t i = 0; i < h.size(); ++i) h[i] += B[a][a][i] / 3;
    r.h = Sqrt(inner(h, h));
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) r.squared += inner(B[a][b], B[a][b]);
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) r.energy += (a == b ? 1 : 2) * Sqrt(inner(B[a][b], B[a][b])) / 3;
    std::array<const Vector*, 6> six = {&B[0][0], &B[1][1], &B[2][2], &B[0][1], &B[0][2], &B[1][2]};
    int n = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = i; j < 6; ++j) r.gram[size_t(n++)] = inner(*six[size_t(i)], *six[size_t(j)]);
    return r;
}

inline ExactForm FormOf(const Map& f, const Vector3& p) { return FormOf(ExactDerivatives(f, p)); }

inline Invariants InvariantsOf(const ExactForm& form) { return InvariantsOf(form.B, Dot); }

// The same invariants of a form in the program's frames, in quadruple precision.
inline Invariants InvariantsOf(const SecondFundamentalForm& ff) {
    std::array<std::array<std::array<Quad, 3>, 3>, 3> B;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            for (int k = 0; k < 3; ++k) B[a][b][k] = ff.bb(a + 1, b + 1, k + 1);
    return InvariantsOf(B, [](const std::array<Quad, 3>& x, const std::array<Quad, 3>& y) {
        return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
    });
}

}  // namespace quadform
