#pragma once
// Graph maps f = (u, v, w, S C P(u, v, w)) whose second fundamental form has
// a rank known by construction: P holds up to three scalar functions, C is a
// 3 x m matrix of decimal coefficients, so the second derivatives of f lie
// in the span of C's columns. Each map comes as jets (for the explicit
// derivative source) and as formula texts (for the formula compiler), and
// the ranks of II and of its Veronese are counted independently in
// quadruple precision from the exact derivatives, with the verdict whether
// they are clear at double precision. Tests only.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CoordinateFormulas.h"
#include "tests/support/ExplicitMaps.h"
#include "tests/support/QuadForm.h"

namespace testmaps {

using Quad = __float128;

// A scalar function of (u, v, w), as jets and as a formula text.
struct ScalarFunction {
    std::function<Jet(Jet, Jet, Jet)> f;
    std::string formula;
};

struct LowerRankMap {
    std::vector<ScalarFunction> P;
    std::array<std::vector<double>, 3> C;  // C[i][j]: coefficient of P[j] in coordinate 4 + i
    double S = 1;

    Map AsMap() const {
        return [m = *this](Jet u, Jet v, Jet w) {
            std::array<Jet, 6> x = {u, v, w, 0, 0, 0};
            std::vector<Jet> p;
            for (const auto& q : m.P) p.push_back(q.f(u, v, w));
            for (int i = 0; i < 3; ++i)
                for (size_t j = 0; j < p.size(); ++j) x[3 + i] = x[3 + i] + (L(m.S) * m.C[i][j]) * p[j];
            return x;
        };
    }

    CoordinateFormulas Formulas() const {
        CoordinateFormulas text = {"u", "v", "w", "", "", ""};
        for (int i = 0; i < 3; ++i) {
            std::string sum;
            for (size_t j = 0; j < P.size(); ++j)
                if (C[i][j] != 0) sum += (sum.empty() ? "" : "+") + Decimal(C[i][j]) + "*(" + P[j].formula + ")";
            text[3 + i] = sum.empty() ? "0" : Decimal(S) + "*(" + sum + ")";
        }
        return text;
    }

    // The text of a decimal with at most ten places, or of an integer.
    static std::string Decimal(double x) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.10f", x);
        std::string s = buffer;
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s.front() == '-' ? "(" + s + ")" : s;
    }
};

// ---- Random members of the families ----------------------------------------

// Two-digit decimals -0.99..0.99 (and 1.xx when wider), never 0.
inline double TwoDigit(std::mt19937& rng, int hundredths = 99) {
    std::uniform_int_distribution<int> d(1, hundredths);
    std::bernoulli_distribution sign(0.5);
    return (sign(rng) ? -1 : 1) * d(rng) / 100.0;
}

inline ScalarFunction RandomPolynomial(std::mt19937& rng) {
    // Every monomial of degree 2 and 3 in u, v, w, with random coefficients.
    static const char* const names[] = {"u", "v", "w"};
    std::vector<std::array<int, 3>> monomials;
    for (int a = 0; a <= 3; ++a)
        for (int b = 0; a + b <= 3; ++b)
            for (int c = 0; a + b + c <= 3; ++c)
                if (a + b + c >= 2) monomials.push_back({a, b, c});
    std::vector<double> coefficients;
    std::string text;
    for (const auto& m : monomials) {
        const double k = TwoDigit(rng);
        coefficients.push_back(k);
        text += (text.empty() ? "" : "+") + LowerRankMap::Decimal(k);
        for (int i = 0; i < 3; ++i)
            for (int e = 0; e < m[i]; ++e) text += std::string("*") + names[i];
    }
    auto f = [monomials, coefficients](Jet u, Jet v, Jet w) {
        const Jet x[3] = {u, v, w};
        Jet sum = 0;
        for (size_t n = 0; n < monomials.size(); ++n) {
            Jet term = L(coefficients[n]);
            for (int i = 0; i < 3; ++i)
                for (int e = 0; e < monomials[n][i]; ++e) term = term * x[i];
            sum = sum + term;
        }
        return sum;
    };
    return {f, text};
}

inline ScalarFunction RandomTranscendental(std::mt19937& rng) {
    const double a = TwoDigit(rng), b = TwoDigit(rng), c = TwoDigit(rng);
    const std::string A = LowerRankMap::Decimal(a), B = LowerRankMap::Decimal(b), Cs = LowerRankMap::Decimal(c);
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
            return {[=](Jet u, Jet v, Jet w) {
                        return L(a) * (jet::sin(u) * jet::cos(v)) + L(b) * (w * w) + L(c) * (u * w);
                    },
                    A + "*sin(u)*cos(v)+" + B + "*w^2+" + Cs + "*u*w"};
        case 1:
            return {[=](Jet u, Jet v, Jet w) { return L(a) * jet::exp(u * v) + L(b) * jet::sin(w) + L(c) * (v * v); },
                    A + "*exp(u*v)+" + B + "*sin(w)+" + Cs + "*v^2"};
        default:
            return {[=](Jet u, Jet v, Jet w) { return L(a) * jet::cos(u + L(b) * w) + L(c) * jet::exp(v) * w; },
                    A + "*cos(u+" + B + "*w)+" + Cs + "*exp(v)*w"};
    }
}

enum class FunctionKind { Polynomial, Transcendental };

// rank 1: S (p1, a p1, b p1); rank 2: S (p1, p2, a p1 + b p2); rank 3 with
// a small third direction: S (p1, p2, a p1 + b p2 + eps p3).
inline LowerRankMap RandomLowerRankMap(std::mt19937& rng, int rank, FunctionKind kind, double S, double eps = 0) {
    LowerRankMap m;
    m.S = S;
    const int count = rank == 3 ? 3 : rank;
    for (int j = 0; j < count; ++j)
        m.P.push_back(kind == FunctionKind::Polynomial ? RandomPolynomial(rng) : RandomTranscendental(rng));
    const double a = TwoDigit(rng, 199), b = TwoDigit(rng, 199);
    if (rank == 1) {
        m.C = {std::vector<double>{1}, {a}, {b}};
    } else {
        m.C = {std::vector<double>{1, 0}, {0, 1}, {a, b}};
        if (rank == 3) {
            for (auto& row : m.C) row.push_back(0);
            m.C[2][2] = eps;
        }
    }
    return m;
}

// ---- Ranks in quadruple precision -------------------------------------------

using QuadVector6 = quadform::Vec6;
using quadform::Dot;
using quadform::Sqrt;

// The lengths that Gram-Schmidt with pivoting on the longest remainder
// leaves, longest first: the sizes of the successive directions of the span.
inline std::vector<Quad> DirectionSizes(std::vector<QuadVector6> v) {
    std::vector<Quad> sizes;
    while (!v.empty()) {
        size_t best = 0;
        for (size_t i = 1; i < v.size(); ++i)
            if (Dot(v[i], v[i]) > Dot(v[best], v[best])) best = i;
        const Quad len = Sqrt(Dot(v[best], v[best]));
        sizes.push_back(len);
        if (len == 0) break;
        QuadVector6 q = v[best];
        for (auto& x : q) x /= len;
        v.erase(v.begin() + static_cast<long>(best));
        for (int pass = 0; pass < 2; ++pass)
            for (auto& x : v) {
                const Quad c = Dot(x, q);
                for (int i = 0; i < 6; ++i) x[i] -= c * q[i];
            }
    }
    return sizes;
}

struct ReferenceRank {
    int rank = 0;
    bool clear = false;  // every direction far above double rounding or far below it
};

struct ReferenceRanks {
    ReferenceRank secFF, veron;
};

// A direction the reference counts must stand this many times above what
// the derivatives' rounding does to the form (see DataRounding): the bound of
// the ranks adds up that, the errors of some sixty operations and the
// elimination's growth, well below this.
inline constexpr double presentFactor = 1e3;

// A direction is clear when it exceeds presentFactor times the rounding of
// the data the form is made from, and at least 1000 times the floor 1e-15
// of the ranks; absent when it is below a millionth of that rounding.
inline ReferenceRank RankOfDirections(const std::vector<QuadVector6>& v, Quad rounding) {
    ReferenceRank r;
    r.clear = true;
    for (Quad size : DirectionSizes(v)) {
        if (size > presentFactor * rounding && size > 1e-12) ++r.rank;
        else if (!(size < 1e-6 * rounding)) r.clear = false;
    }
    return r;
}

// What moving every derivative the pipeline receives by 2^-53 of itself can
// do to an entry B_ab, to first order: a second derivative's move weighs
// with its components' shares of the normal space; a mixed one is
// polarised, so it moves with |D^2 f(e_c + e_d)|; a first derivative's move
// tilts the normal space against the tangential part of the second
// derivative, P_T D^2 f(X_a, X_b) = sum_c Z^c xp[c].
inline Quad DataRounding(const quadform::QuadDerivatives& derivatives, const quadform::ExactForm& form) {
    using quadform::Abs;
    const auto& [xp, xs] = derivatives;
    std::array<Quad, 6> normalShare;  // |P_N e_i|
    for (int i = 0; i < 6; ++i) {
        Quad tangent = 0;
        for (const auto& t : form.tt) tangent += t[i] * t[i];
        normalShare[i] = Sqrt(1 - tangent);
    }
    auto weighed = [&](const QuadVector6& v) {
        Quad s = 0;
        for (int i = 0; i < 6; ++i) s += Abs(v[i]) * normalShare[i];
        return s;
    };
    Quad largest = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            Quad size = 0;
            QuadVector6 second{};  // D^2 f(X_a, X_b)
            for (int c = 0; c < 3; ++c)
                for (int d = 0; d < 3; ++d) {
                    QuadVector6 moved;
                    for (int i = 0; i < 6; ++i) {
                        moved[i] = c == d ? xs[c][c][i] : Abs(xs[c][c][i]) + Abs(xs[d][d][i]) + 2 * Abs(xs[c][d][i]);
                        second[i] += form.X[a][c] * form.X[b][d] * xs[c][d][i];
                    }
                    size += Abs(form.X[a][c] * form.X[b][d]) * weighed(moved);
                }
            for (int c = 0; c < 3; ++c) {
                Quad Z = 0;
                for (int e = 0; e < 3; ++e) Z += form.X[e][c] * Dot(second, form.tt[e]);
                size += Abs(Z) * weighed(xp[c]);
            }
            largest = std::max(largest, size);
        }
    return 0x1p-53 * largest;
}

// The ranks of the form of exact derivatives, and whether double precision
// can tell them.
inline ReferenceRanks QuadRanks(const quadform::QuadDerivatives& derivatives) {
    const quadform::ExactForm form = quadform::FormOf(derivatives);
    const Quad rounding = DataRounding(derivatives, form);
    const auto& B = form.B;
    QuadVector6 H{};
    for (int i = 0; i < 6; ++i) H[i] = (B[0][0][i] + B[1][1][i] + B[2][2][i]) / 3;
    std::vector<QuadVector6> all, traceless;
    for (int a = 0; a < 3; ++a)
        for (int b = a; b < 3; ++b) {
            all.push_back(B[a][b]);
            QuadVector6 t = B[a][b];
            if (a == b)
                for (int i = 0; i < 6; ++i) t[i] -= H[i];
            traceless.push_back(t);
        }
    return {RankOfDirections(all, rounding), RankOfDirections(traceless, rounding)};
}

inline ReferenceRanks QuadRanks(const LowerRankMap& m, const Vector3& p) {
    // Exact derivatives of the scalar functions, widened to quad.
    std::vector<std::array<Quad, 3>> grad(m.P.size());
    std::vector<std::array<std::array<Quad, 3>, 3>> hess(m.P.size());
    for (size_t j = 0; j < m.P.size(); ++j)
        for (int c = 0; c < 3; ++c) {
            const Map one = [&](Jet u, Jet v, Jet w) { return std::array<Jet, 6>{m.P[j].f(u, v, w), 0, 0, 0, 0, 0}; };
            grad[j][c] = Expand(one, p, E(c + 1), {})[0].d1;
            for (int d = 0; d < 3; ++d) hess[j][c][d] = Expand(one, p, E(c + 1), E(d + 1))[0].d2;
        }
    quadform::QuadDerivatives derivatives{};
    auto& [xp, xs] = derivatives;
    for (int c = 0; c < 3; ++c) {
        xp[c][c] = 1;
        for (int i = 0; i < 3; ++i)
            for (size_t j = 0; j < m.P.size(); ++j) {
                const Quad k = Quad(m.S) * Quad(m.C[i][j]);
                xp[c][3 + i] += k * grad[j][c];
                for (int d = 0; d < 3; ++d) xs[c][d][3 + i] += k * hess[j][c][d];
            }
    }
    return QuadRanks(derivatives);
}

// ---- Ranks the value list reads, against the reference ----------------------

struct ReadRanks {
    int secFF = -1, veron = -1;
};

inline ReadRanks RanksOf(TMapR3R6& map, const Vector3& p) {
    ReadRanks r;
    double h = 0, energy = 0;
    EXPECT_TRUE(map.ComputeVeroneseInvariants(p, r.secFF, r.veron, h, energy));
    return r;
}

// The samples whose ranks the reference finds clear, and how many of them
// the map reads wrong, each reported as it is found.
struct Tally {
    int clear = 0, wrong = 0;
    void Count(const ReferenceRanks& ref, const ReadRanks& read, const std::string& what) {
        for (const auto& [r, n, name] :
             {std::tuple{ref.secFF, read.secFF, "second form"}, std::tuple{ref.veron, read.veron, "Veronese"}}) {
            if (!r.clear) continue;
            ++clear;
            if (n != r.rank) {
                ++wrong;
                ADD_FAILURE() << what << ": " << name << " rank " << n << ", expected " << r.rank;
            }
        }
    }
};

}  // namespace testmaps
