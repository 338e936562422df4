#pragma once
// The tangent-sphere locus functions computed independently of the geometry
// code, in extended or quadruple precision straight from the form's entries,
// and the loci as the tangent space window traces them, for the tests of
// their judgement and their traces. Tests only.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/FImplicitCurveLine.h"
#include "geometry/TangentSphereLoci.h"
#include "tests/support/ExplicitMaps.h"
#include "tests/support/Forms.h"

namespace testmaps {

inline constexpr LocusFunction locusFunctions[] = {LocusFunction::GaussCurvature, LocusFunction::NormalComponent1,
                                                   LocusFunction::NormalComponent2, LocusFunction::NormalComponent3,
                                                   LocusFunction::Asymptotic};

// The matrix of e -> II(X, e), the transpose of T(X), for a direction X of
// any length, in extended (or quadruple) precision.
template <class Real>
using Vec = std::array<Real, 3>;
template <class Real>
using Mat = std::array<Vec<Real>, 3>;

template <class Real>
Mat<Real> TwistingMatrixOf(const SecondFundamentalForm& ff, const Vec<Real>& X) {
    Mat<Real> A{};
    for (int k = 0; k < 3; ++k)
        for (int a = 0; a < 3; ++a)
            for (int p = 0; p < 3; ++p) A[k][a] += X[p] * Real(ff.bb(p + 1, a + 1, k + 1));
    return A;
}

template <class Real>
Vec<Real> CrossOf(const Vec<Real>& a, const Vec<Real>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

template <class Real>
Real DotOf(const Vec<Real>& a, const Vec<Real>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The cofactor matrix, row by row: the cross products of the other two rows.
template <class Real>
Mat<Real> Cofactors(const Mat<Real>& M) {
    return {CrossOf(M[1], M[2]), CrossOf(M[2], M[0]), CrossOf(M[0], M[1])};
}

template <class Real>
Vec<Real> Apply(const Mat<Real>& M, const Vec<Real>& x) {
    return {DotOf(M[0], x), DotOf(M[1], x), DotOf(M[2], x)};
}

// The locus functions as forms in the direction X, with A = T(X)': det A,
// n(X) = cof A X (Aa x Ab = cof A (a x b), and Vu, Vv are 2 A xu, 2 A xv), and
// G(X) = X' adj(S - det A I) X with S = sum_k n_k B^k; at a unit X the Gauss
// curvature of V is G / (4 |n|^4).
template <class Real>
struct DirectionForms {
    Real det;
    Vec<Real> n;
    Real G;
};

template <class Real = L>
DirectionForms<Real> FormsAtDirection(const SecondFundamentalForm& ff, const Vec<Real>& X) {
    const auto A = TwistingMatrixOf(ff, X);
    const auto C = Cofactors(A);
    DirectionForms<Real> d{DotOf(A[0], C[0]), Apply(C, X), 0};
    Mat<Real> M{};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            for (int k = 0; k < 3; ++k) M[a][b] += d.n[k] * Real(ff.bb(a + 1, b + 1, k + 1));
            if (a == b) M[a][b] -= d.det;
        }
    d.G = DotOf(X, Apply(Cofactors(M), X));  // M is symmetric: its adjugate is its cofactor matrix
    return d;
}

// A rotation, from turns about the third, first and third axes.
inline Mat<L> Rotation(L alpha, L beta, L gamma) {
    const auto about = [](int axis, L t) {
        Mat<L> R{};
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        R[axis][axis] = 1;
        R[i][i] = R[j][j] = std::cos(t);
        R[i][j] = -std::sin(t);
        R[j][i] = std::sin(t);
        return R;
    };
    const auto times = [](const Mat<L>& A, const Mat<L>& B) {
        Mat<L> C{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k) C[i][j] += A[i][k] * B[k][j];
        return C;
    };
    return times(times(about(2, alpha), about(0, beta)), about(2, gamma));
}

// The form in tangent and normal frames turned by Q and P.
inline SecondFundamentalForm TurnedForm(const SecondFundamentalForm& ff, const Mat<L>& Q, const Mat<L>& P) {
    return FormFromEntries([&](int a, int b, int k) {
        L sum = 0;
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                for (int l = 0; l < 3; ++l) sum += Q[a - 1][p] * Q[b - 1][q] * P[k - 1][l] * ff.bb(p + 1, q + 1, l + 1);
        return double(sum);
    });
}

// A locus function's form at the unit direction x of the chart's point p in
// quadruple precision, from the form's entries: the chart's function is that
// form times a positive factor, so it has its signs and zeros.
using Quad = __float128;

inline Quad QuadLocusForm(const SecondFundamentalForm& ff, LocusFunction f, const Vector2& p) {
    const Quad u = p[1], v = p[2], s = 1 + u * u + v * v;
    const DirectionForms<Quad> d = FormsAtDirection<Quad>(ff, Vec<Quad>{2 * u / s, 2 * v / s, (1 - u * u - v * v) / s});
    switch (f) {
        case LocusFunction::GaussCurvature: return d.G;
        case LocusFunction::NormalComponent1: return d.n[0];
        case LocusFunction::NormalComponent2: return d.n[1];
        case LocusFunction::NormalComponent3: return d.n[2];
        case LocusFunction::Asymptotic: return d.det;
    }
    return 0;
}

// Whether the form takes both signs beyond margin times its largest
// magnitude at the points of a grid of the unit disk, and that magnitude.
struct Signs {
    bool both;
    Quad largest;
};

inline Quad Magnitude(Quad x) { return x < 0 ? -x : x; }

inline Signs SignsOnTheDisk(const SecondFundamentalForm& ff, LocusFunction f, double margin = 0) {
    std::vector<Quad> values;
    for (int i = -10; i <= 10; ++i)
        for (int j = -10; j <= 10; ++j) {
            const Vector2 p(i / 10.5, j / 10.5);
            if (p[1] * p[1] + p[2] * p[2] < 1) values.push_back(QuadLocusForm(ff, f, p));
        }
    Quad largest = 0;
    for (Quad x : values) largest = std::max(largest, Magnitude(x));
    const Quad bar = margin * largest;
    const bool positive = std::any_of(values.begin(), values.end(), [&](Quad x) { return x > bar; });
    const bool negative = std::any_of(values.begin(), values.end(), [&](Quad x) { return x < -bar; });
    return {positive && negative, largest};
}

// Whether the function takes the other sign than g, its value at p, or
// vanishes, somewhere within a chart distance of 0.04 of p: some four to
// six of the tracer's steps at 600 flag cells per side.
inline bool SignChangeNear(const SecondFundamentalForm& ff, LocusFunction f, const Vector2& p, Quad g) {
    constexpr int directions = 16;
    for (double r : {0.01, 0.02, 0.03, 0.04})
        for (int k = 0; k < directions; ++k) {
            const double t = 2 * std::numbers::pi * k / directions;
            const Quad h = QuadLocusForm(ff, f, Vector2(p[1] + r * std::cos(t), p[2] + r * std::sin(t)));
            if (g > 0 ? h <= 0 : h >= 0) return true;
        }
    return false;
}

// How many points of a traced curve lie off the locus, by the function in
// quadruple precision: where it is more than a thousandth of largest, its
// largest magnitude on the disk, or more than a millionth of it without a
// change of sign nearby. Where the function only touches zero, as the Gauss
// curvature does at some points, the tracer's points lie within about the
// square root of its tolerance of the zeros, and the function there is
// some millionth of its size.
inline int PointsOffTheCurve(const SecondFundamentalForm& ff, LocusFunction f, const nodeArray& curve, Quad largest) {
    int off = 0;
    for (int i = 0; i <= curve.last; ++i) {
        const Vector2& p = curve.xx[size_t(i)].x;
        const Quad g = QuadLocusForm(ff, f, p);
        off += Magnitude(g) > largest / 1000 || (Magnitude(g) > largest / 1e6 && !SignChangeNear(ff, f, p, g));
    }
    return off;
}

// The locus as the tangent space window traces it, and how many of its
// zeros the tracer left because their rounding decides them.
inline nodeArray TraceLocus(const SecondFundamentalForm& ff, LocusFunction f, int* unresolved = nullptr) {
    nodeArray list = EmptyNodeArray(200);
    TracedLocusFunction traced = LocusFunctionToTrace(ff, f);
    const int left = implicitCurve.ComputeImplicitCurve(
        std::move(traced.F), std::move(traced.grad), CheckRangeStereogrCoord,
        [&list](const Vector2&, const Vector2& x, int32_t key) { AppendNode(list, key, x, curveChunk); },
        Vector2(-1.0, -1.0), Vector2(1.0, 1.0), 61, 600, std::move(traced.rounding));
    if (unresolved) *unresolved = left;
    return list;
}

}  // namespace testmaps
