#pragma once
// The tangent frame, the normal frame and the second fundamental form written
// as plain loops, each sum in extended precision rounded to double where it
// is stored, one sum after the other. Test-only: the program's routines
// schedule the same arithmetic for speed and must give these results bit for bit.
#include <array>
#include <cmath>

#include "geometry/FMapR3R6.h"

namespace plain {

using X = long double;

inline double R(X x) { return static_cast<double>(x); }

inline X Dot(const Vector6& a, const Vector6& b) {
    X s = 0;
    for (int i = 1; i <= 6; ++i) s += X(a[i]) * b[i];
    return s;
}

// Row a of the frame and of ttc divided by the length of tt[a].
inline bool Normalize(Vector6x3& tt, matrix33& ttc, int a) {
    const double len = R(std::sqrt(Dot(tt[a], tt[a])));
    if (len <= 1e-15) return false;
    const double inv = 1.0 / len;
    for (int i = 1; i <= 6; ++i) tt[a][i] = R(X(inv) * tt[a][i]);
    for (int b = 1; b <= a; ++b) ttc(a, b) = R(X(inv) * ttc(a, b));
    return true;
}

// The second pass, where the first one left less than 1/sqrt(2) of the
// part of xp[a] it started from: tt[a] -= sum over b < a of <tt[b], tt[a]> tt[b], the same
// combination of the rows of ttc, and normalised again.
inline void SecondPass(Vector6x3& tt, matrix33& ttc, int a) {
    double d[3] = {};
    for (int b = 1; b < a; ++b) d[b] = R(Dot(tt[b], tt[a]));
    for (int i = 1; i <= 6; ++i) {
        X x = tt[a][i];
        for (int b = 1; b < a; ++b) x -= X(d[b]) * tt[b][i];
        tt[a][i] = R(x);
    }
    for (int c = 1; c < a; ++c) {
        X x = ttc(a, c);
        for (int b = c; b < a; ++b) x -= X(d[b]) * ttc(b, c);
        ttc(a, c) = R(x);
    }
    Normalize(tt, ttc, a);
}

inline bool TangentBasis(const Vector6x3& xp, const matrix33& gg, Vector6x3& tt, matrix33& ttc) {
    ttc = matrix33{};
    const double len1 = R(std::sqrt(Dot(xp[1], xp[1])));
    if (len1 <= 1e-15) return false;
    const double inv1 = 1.0 / len1;
    ttc(1, 1) = inv1;
    for (int i = 1; i <= 6; ++i) tt[1][i] = R(X(inv1) * xp[1][i]);

    for (int i = 1; i <= 6; ++i) tt[2][i] = R(X(gg(1, 1)) * xp[2][i] - X(gg(1, 2)) * xp[1][i]);
    ttc(2, 1) = -gg(1, 2);
    ttc(2, 2) = gg(1, 1);
    if (!Normalize(tt, ttc, 2)) return false;
    if (X(ttc(2, 2)) * ttc(2, 2) * gg(2, 2) > 2) SecondPass(tt, ttc, 2);

    const double c1 = -R(Dot(tt[1], xp[3]));
    const double c2 = -R(Dot(tt[2], xp[3]));
    for (int i = 1; i <= 6; ++i) tt[3][i] = R(X(c1) * tt[1][i] + xp[3][i] + X(c2) * tt[2][i]);
    for (int b = 1; b <= 2; ++b) ttc(3, b) = R(X(c1) * ttc(1, b) + X(c2) * ttc(2, b));
    ttc(3, 3) = 1.0;
    if (!Normalize(tt, ttc, 3)) return false;
    if (X(ttc(3, 3)) * ttc(3, 3) * gg(3, 3) > 2) SecondPass(tt, ttc, 3);
    return true;
}

inline void NormalBasis(const Vector6x3& tt, Vector6x3& nn) {
    std::array<Vector6, 7> w;
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 6; ++j) {
            X x = (i == j) ? 1 : 0;
            for (int a = 1; a <= 3; ++a) x -= X(tt[a][i]) * tt[a][j];
            w[i][j] = R(x);
        }
    std::array<bool, 7> used{};
    for (int n = 1; n <= 3; ++n) {
        if (n > 1)
            for (int i = 1; i <= 6; ++i) {
                const double d = R(Dot(w[i], nn[n - 1]));
                for (int j = 1; j <= 6; ++j) w[i][j] = R(w[i][j] - X(d) * nn[n - 1][j]);
            }
        double best = 0;
        int chosen = 0;
        for (int i = 1; i <= 6; ++i) {
            const double s = R(Dot(w[i], w[i]));
            if (!used[i] && s > best) {
                best = s;
                chosen = i;
            }
        }
        if (best <= 1e-20) return;
        used[chosen] = true;
        const X inv = 1 / std::sqrt(X(best));
        for (int j = 1; j <= 6; ++j) nn[n][j] = R(w[chosen][j] * inv);
    }
}

inline void SecondForm(const Vector6x33& xs, const Vector6x3& nn, const matrix33& ttc, SecondFundamentalForm& ff) {
    double L[4][4][4];
    for (int c = 1; c <= 3; ++c)
        for (int d = c; d <= 3; ++d)
            for (int k = 1; k <= 3; ++k) L[c][d][k] = L[d][c][k] = R(Dot(xs(c, d), nn[k]));
    for (int a = 1; a <= 3; ++a)
        for (int b = a; b <= 3; ++b)
            for (int k = 1; k <= 3; ++k) {
                double acc = 0;
                for (int c = 1; c <= 3; ++c)
                    for (int d = 1; d <= 3; ++d)
                        if (c <= a && d <= b) acc = R(acc + X(ttc(a, c)) * ttc(b, d) * L[c][d][k]);
                ff.bb(a, b, k) = ff.bb(b, a, k) = acc;
            }
    for (int k = 1; k <= 3; ++k) {
        const X b11 = ff.bb(1, 1, k), b22 = ff.bb(2, 2, k), b33 = ff.bb(3, 3, k);
        ff.bb12mTwo3[k] = R((b11 + b22 - 2 * b33) / 4);
        ff.bb1m2[k] = R((b11 - b22) / 2);
        ff.meanCurv[k] = R((b11 + b22 + b33) / 3);
    }
}

}  // namespace plain
