#include "geometry/TangentSphereLoci.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "geometry/CommonZeroOnSegment.h"
#include "geometry/RunningErrorBound.h"

namespace {

using L = long double;

double R(L x) { return static_cast<double>(x); }

// Below this share of the form's size to the fourth power, |Vu x Vv|^2 counts
// as zero: V has no tangent plane there. Relative, so that a weakly curved
// point keeps its parabolic locus; for a form of unit size it is 1e-15.
constexpr L noTangentPlaneShare = 1e-15L;

// A locus function counts as zero in a direction where its value is within
// this multiple of the bound on its rounding; the multiple covers the
// rounding of the bound's own arithmetic.
constexpr double roundingMargin = 2;

// Forms whose largest entry lies between these are traced as they are;
// others are first scaled by a power of two to unit size, so that their
// functions, of degree up to six in the form, neither overflow nor
// underflow. Within the range the traces are those of the form itself.
constexpr double smallestPlainForm = 0x1p-64;
constexpr double largestPlainForm = 0x1p64;

// Where |Vu x Vv| is at most this share of |Vu| |Vv|, the sine of the angle
// between Vu and Vv, they are parallel to within the rounding of their cross
// product: V has no tangent plane there that it resolves. Scale-free, so
// that a form whose curvatures differ by many orders, whose normal is small
// against the form's size, keeps its tangent planes. A pointwise test, for
// the isolated directions without a tangent plane; it does not see where Vu
// or Vv are themselves lost to rounding, as they are throughout when V has
// no tangent plane in any direction, which TangentPlaneSomewhere judges
// against the bound on the rounding of the normal.
constexpr double parallelShare = 64 * 0x1p-52;

// Bisection of SingularPointInSegment: its target and its bound.
constexpr double singularTolerance = 1e-10;
constexpr int maxSingularHalvings = 200;
constexpr double singularThirdComponent = 0.001;

// Length scale of the common-zero search along a traced segment of the
// asymptotic locus, and the tolerance of the rank test at the zero found.
constexpr double specialPointScale = 0.001;
constexpr double specialPointRankTol = 1e-8;

// The six B_ab in the order B11, B22, B33, B12, B13, B23.
constexpr std::array<std::array<int, 2>, 6> formPairs = {{{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};

// A polynomial coefficient of P(u, v) = V / r^2 and its partial derivatives.
template <class T>
struct Coefficient {
    T c, cu, cv, cuu, cuv, cvv;
};

// P = 4u^2 B11 + 4v^2 B22 + w^2 B33 + 8uv B12 + 4uw B13 + 4vw B23, w = 1 - u^2 - v^2.
template <class T>
std::array<Coefficient<T>, 6> ChartCoefficients(T u, T v) {
    const T w = 1 - u * u - v * v;
    return {{
        {4 * u * u, 8 * u, 0, 8, 0, 0},
        {4 * v * v, 0, 8 * v, 0, 0, 8},
        {w * w, -4 * u * w, -4 * v * w, 8 * u * u - 4 * w, 8 * u * v, 8 * v * v - 4 * w},
        {8 * u * v, 8 * v, 8 * u, 0, 8, 0},
        {4 * u * w, 4 * w - 8 * u * u, -8 * u * v, -24 * u, -8 * v, -8 * u},
        {4 * v * w, -8 * u * v, 4 * w - 8 * v * v, -8 * v, -8 * u, -24 * v},
    }};
}

// Three values indexed from 1, as a Vector3 holds doubles.
template <class T>
struct Triple {
    std::array<T, 3> e{};
    T& operator[](int i) { return e[size_t(i - 1)]; }
    const T& operator[](int i) const { return e[size_t(i - 1)]; }
};

// The partial derivatives of V in the chart: in double those the program
// uses, or with the bound on their rounding.
template <class T>
struct ChartDerivativesOf {
    struct type {
        Triple<T> xu, xv, xuu, xuv, xvv;
    };
};
template <>
struct ChartDerivativesOf<double> {
    using type = VeroneseChartDerivatives;
};
template <class T>
using ChartDerivatives = typename ChartDerivativesOf<T>::type;

// V = P / s^2 with s = 1 + u^2 + v^2. With Qu = s Pu - 4u P and
// Qv = s Pv - 4v P: Vu = Qu / s^3, Vv = Qv / s^3, and
// Vuu = (s dQu/du - 6u Qu) / s^4, Vuv = (s dQu/dv - 6v Qu) / s^4,
// Vvv = (s dQv/dv - 6v Qv) / s^4, where
// dQu/du = s Puu - 2u Pu - 4P, dQu/dv = s Puv + 2v Pu - 4u Pv, dQv/dv = s Pvv - 2v Pv - 4P.
// In double, or with the bound on its rounding the judgement of the loci needs.
template <class T>
ChartDerivatives<T> DerivativesInChart(const SecondFundamentalForm& ff, T u, T v, bool second) {
    const T s = 1 + u * u + v * v;
    const T r = 1 / s;
    const T r3 = r * r * r;
    const T r4 = r3 * r;
    const auto coefficients = ChartCoefficients(u, v);
    ChartDerivatives<T> d;
    for (int n = 0; n < 6; ++n) {
        const Coefficient<T>& P = coefficients[n];
        const T Qu = s * P.cu - 4 * u * P.c;
        const T Qv = s * P.cv - 4 * v * P.c;
        const T cu = r3 * Qu, cv = r3 * Qv;
        const T cuu = r4 * (s * (s * P.cuu - 2 * u * P.cu - 4 * P.c) - 6 * u * Qu);
        const T cuv = r4 * (s * (s * P.cuv + 2 * v * P.cu - 4 * u * P.cv) - 6 * v * Qu);
        const T cvv = r4 * (s * (s * P.cvv - 2 * v * P.cv - 4 * P.c) - 6 * v * Qv);
        for (int k = 1; k <= 3; ++k) {
            const double b = ff.bb(formPairs[n][0], formPairs[n][1], k);
            d.xu[k] += cu * b;
            d.xv[k] += cv * b;
            if (!second) continue;
            d.xuu[k] += cuu * b;
            d.xuv[k] += cuv * b;
            d.xvv[k] += cvv * b;
        }
    }
    return d;
}

// Largest magnitude of an entry of the form.
double FormSize(const SecondFundamentalForm& ff) {
    double size = 0;
    for (double x : ff.bb.e) size = std::max(size, std::fabs(x));
    return size;
}

double SecondInvariant(const matrix33& T) {
    const L m12 = L(T(1, 1)) * T(2, 2) - L(T(1, 2)) * T(2, 1);
    const L m23 = L(T(2, 2)) * T(3, 3) - L(T(2, 3)) * T(3, 2);
    const L m13 = L(T(1, 1)) * T(3, 3) - L(T(1, 3)) * T(3, 1);
    return R(m12 + m23 + m13);
}

// Derivative of the sum of the principal minors along D, by the product rule.
double SecondInvariantDerivative(const matrix33& T, const matrix33& D) {
    auto minor = [&](int i, int j) {
        return L(D(i, i)) * T(j, j) + L(T(i, i)) * D(j, j) - L(D(i, j)) * T(j, i) - L(T(i, j)) * D(j, i);
    };
    return R(minor(1, 2) + minor(2, 3) + minor(1, 3));
}

// Derivative of the determinant along D: the sum over the rows a of the
// determinant of T with row a replaced by row a of D.
double DeterminantDerivative(const matrix33& T, const matrix33& D) {
    L sum = 0;
    for (int a = 1; a <= 3; ++a) {
        matrix33 M = T;
        for (int b = 1; b <= 3; ++b) M(a, b) = D(a, b);
        sum += Determinant33(M);
    }
    return R(sum);
}

// Gradient of a function of T(x(p)) from the chart's derivatives; T is linear
// in x, so its derivative along the chart is T of the chart's derivative.
template <class Derivative>
Vector2 ChartGradient(const SecondFundamentalForm& ff, Derivative derivative, const StereographicPoint& c) {
    const matrix33 T = TwistingMatrix(ff, c.x);
    return Vector2(derivative(T, TwistingMatrix(ff, c.xu)), derivative(T, TwistingMatrix(ff, c.xv)));
}

StereographicPoint SphericalChart(double theta, double phi) {
    const L st = std::sin(L(theta)), ct = std::cos(L(theta)), sp = std::sin(L(phi)), cp = std::cos(L(phi));
    return {Vector3(R(st * cp), R(st * sp), R(ct)), Vector3(R(ct * cp), R(ct * sp), R(-st)),
            Vector3(R(-st * sp), R(st * cp), 0.0)};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    Vector3 c;
    CrossProduct(a, b, c);
    return c;
}

double SecondNormalComponent(const SecondFundamentalForm& ff, const Vector2& p) { return NormalCompVeronese(ff, 2, p); }

// Whether V has no tangent plane where |Vu x Vv|^2 = q.
bool NoTangentPlane(double q, L size) { return q <= noTangentPlaneShare * size * size * size * size; }

// The chart's locus functions are polynomials of the direction
// X = (2u, 2v, 1 - u^2 - v^2) = s x, s = 1 + u^2 + v^2, divided by powers of
// s: det T(x) = det T(X) / s^3 and Vu x Vv = 16 n(X) / s^5 with
// n(X) = cof T(X)' X, cubic in X, and the curvature's numerator
// <N, Vuu> <N, Vvv> - <N, Vuv>^2 = 16384 G(X) / s^16 with G of degree 8 in
// X: G(x) = x' adj(S - det T(x) I) x, where S = sum_k n_k(x) B^k, is V's
// Gauss curvature times 4 |n(x)|^4 at a unit x. X being quadratic in u and
// v, their degrees in u and v are twice those in X.
constexpr int asymptoticChartDegree = 6;
constexpr int normalChartDegree = 6;
constexpr int curvatureChartDegree = 16;

int ChartDegree(LocusFunction f) {
    switch (f) {
        case LocusFunction::GaussCurvature: return curvatureChartDegree;
        case LocusFunction::Asymptotic: return asymptoticChartDegree;
        default: return normalChartDegree;
    }
}

// Calls visit at the (n + 1)^2 points (t_i, t_j) of the chart,
// t_i = cos((2i + 1) pi / (2n + 2)) the Chebyshev points of [-1, 1], until
// it returns false; true when it never did. A polynomial of degree n in u
// and v that is zero at all of them is zero, and its values there bound it
// on the square within a small factor.
template <class Visit>
bool AtChebyshevPoints(int n, Visit visit) {
    std::array<double, curvatureChartDegree + 1> t{};
    for (int i = 0; i <= n; ++i) t[size_t(i)] = std::cos((2 * i + 1) * std::numbers::pi / (2 * n + 2));
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            if (!visit(Vector2(t[size_t(i)], t[size_t(j)]))) return false;
    return true;
}

template <class V>
V CrossOf(const V& a, const V& b) {
    V c;
    c[1] = a[2] * b[3] - a[3] * b[2];
    c[2] = a[3] * b[1] - a[1] * b[3];
    c[3] = a[1] * b[2] - a[2] * b[1];
    return c;
}

template <class V>
auto DotOf(const V& a, const V& b) {
    return a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}

// q^2 times the Gauss curvature of V, N = Vu x Vv and q = |N|^2:
// <N, Vuu> <N, Vvv> - <N, Vuv>^2.
template <class D, class V>
auto CurvatureNumerator(const D& d, const V& N) {
    const auto l = DotOf(N, d.xuu), m = DotOf(N, d.xuv), n = DotOf(N, d.xvv);
    return l * n - m * m;
}

// The curvature's numerator as the parabolic locus is traced: s^8 q^2 K at
// p, which is 16384 G(x) at the unit direction x of the chart's point. It has
// K's zeros wherever V has a tangent plane and, a form of degree 8 in x,
// crosses them smoothly, where K swings through its poles near the
// directions without a tangent plane and varies by as many orders as |N|^4
// does over the disk. Unlike q^2 K, which falls as s^-8 outside the disk,
// it is no smaller on the other hemisphere than on this one, so that a step
// of the tracer that overshoots the disk (which the tracer refuses as well
// where it runs farther than a search cell) finds no false zero there. No
// value (NaN) where V has no tangent plane: the numerator vanishes there
// with N, on no locus.
double TracedCurvatureNumerator(const SecondFundamentalForm& ff, const Vector2& p) {
    const VeroneseChartDerivatives d = DerivativesInChart(ff, p[1], p[2], true);
    const Vector3 N = CrossOf(d.xu, d.xv);
    const double parallel = parallelShare * parallelShare * DotOf(d.xu, d.xu) * DotOf(d.xv, d.xv);
    if (DotOf(N, N) <= parallel) return NAN;
    const double s = 1 + p[1] * p[1] + p[2] * p[2];
    const double s2 = s * s, s4 = s2 * s2;
    return CurvatureNumerator(d, N) * (s4 * s4);
}

using BoundedVector = Triple<Bounded>;

// det T(x) at the chart's point (u, v), T expanded as Determinant33 does.
Bounded BoundedAsymptotic(const SecondFundamentalForm& ff, const Bounded& u, const Bounded& v) {
    const Bounded r = 1 / (1 + u * u + v * v);
    BoundedVector x;
    x[1] = 2 * u * r;
    x[2] = 2 * v * r;
    x[3] = (1 - u * u - v * v) * r;
    Triple<BoundedVector> T;
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b) T[a][b] = x[1] * ff.bb(1, a, b) + x[2] * ff.bb(2, a, b) + x[3] * ff.bb(3, a, b);
    return (T[2][2] * T[3][3] - T[2][3] * T[3][2]) * T[1][1] + (T[3][2] * T[1][3] - T[3][3] * T[1][2]) * T[2][1] +
           (T[1][2] * T[2][3] - T[1][3] * T[2][2]) * T[3][1];
}

// A locus function at p with the bound on its rounding; for the Gauss
// curvature its numerator q^2 K, which has its zeros.
Bounded BoundedLocusFunction(const SecondFundamentalForm& ff, LocusFunction f, const Vector2& p) {
    if (f == LocusFunction::Asymptotic) return BoundedAsymptotic(ff, p[1], p[2]);
    const bool second = f == LocusFunction::GaussCurvature;
    const ChartDerivatives<Bounded> d = DerivativesInChart<Bounded>(ff, p[1], p[2], second);
    const BoundedVector N = CrossOf(d.xu, d.xv);
    if (!second) return N[int(f) - int(LocusFunction::NormalComponent1) + 1];
    return CurvatureNumerator(d, N);
}

// The form times the power of two that brings its largest entry into
// [1/2, 1): exact, and every locus function keeps its zeros.
SecondFundamentalForm UnitScaledForm(const SecondFundamentalForm& ff) {
    int exponent = 0;
    std::frexp(FormSize(ff), &exponent);
    SecondFundamentalForm unit = ff;
    for (double& x : unit.bb.e) x = std::ldexp(x, -exponent);
    for (Vector3* w : {&unit.bb1m2, &unit.bb12mTwo3, &unit.meanCurv})
        for (double& x : w->e) x = std::ldexp(x, -exponent);
    return unit;
}

// Whether V has a tangent plane in some direction: some component of its
// normal Vu x Vv does not vanish identically to rounding.
bool TangentPlaneSomewhere(const SecondFundamentalForm& ff) {
    for (LocusFunction f :
         {LocusFunction::NormalComponent1, LocusFunction::NormalComponent2, LocusFunction::NormalComponent3})
        if (!LocusFunctionVanishes(ff, f)) return true;
    return false;
}

}  // namespace

bool CheckRangeStereogrCoord(double& depth, const Vector2& p) {
    depth = R(1.00001L - L(p[1]) * p[1] - L(p[2]) * p[2]);
    return depth > 0;
}

StereographicPoint StereographicChart(double u, double v) {
    const L uu = u, vv = v;
    const L r = 1 / (1 + uu * uu + vv * vv);
    const L r2 = r * r;
    return {Vector3(R(2 * uu * r), R(2 * vv * r), R((1 - uu * uu - vv * vv) * r)),
            Vector3(R(2 * r2 * (1 - uu * uu + vv * vv)), R(-4 * uu * vv * r2), R(-4 * uu * r2)),
            Vector3(R(-4 * uu * vv * r2), R(2 * r2 * (1 + uu * uu - vv * vv)), R(-4 * vv * r2))};
}

matrix33 TwistingMatrix(const SecondFundamentalForm& ff, const Vector3& x) {
    matrix33 T;
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b)
            T(a, b) = R(L(x[1]) * ff.bb(1, a, b) + L(x[2]) * ff.bb(2, a, b) + L(x[3]) * ff.bb(3, a, b));
    return T;
}

VeroneseChartDerivatives VeroneseDerivatives(const SecondFundamentalForm& ff, double u, double v, bool second) {
    // Double precision: the tracers call this a hundred thousand times per locus.
    return DerivativesInChart(ff, u, v, second);
}

double GaussCurvVeronese(const SecondFundamentalForm& ff, const Vector2& pp) {
    const VeroneseChartDerivatives d = VeroneseDerivatives(ff, pp[1], pp[2], true);
    const Vector3 N = Cross(d.xu, d.xv);
    const double q = SqrNorm3(N);
    if (NoTangentPlane(q, FormSize(ff))) return noCurvatureValue;
    const L len = std::sqrt(L(q));
    Vector3 n;
    for (int k = 1; k <= 3; ++k) n[k] = R(N[k] / len);
    const L Lc = Dot3(n, d.xuu);
    const L M = Dot3(n, d.xuv);
    const L Nc = Dot3(n, d.xvv);
    return R((Lc * Nc - M * M) / q);
}

double NormalCompVeronese(const SecondFundamentalForm& ff, int k, const Vector2& pp) {
    const VeroneseChartDerivatives d = VeroneseDerivatives(ff, pp[1], pp[2], false);
    return Cross(d.xu, d.xv)[k];
}

Vector2 NormalCompVeroneseGrad(const SecondFundamentalForm& ff, int k, const Vector2& pp) {
    const VeroneseChartDerivatives d = VeroneseDerivatives(ff, pp[1], pp[2], true);
    return Vector2(R(L(Cross(d.xuu, d.xv)[k]) + Cross(d.xu, d.xuv)[k]),
                   R(L(Cross(d.xuv, d.xv)[k]) + Cross(d.xu, d.xvv)[k]));
}

double AsymptoticFunctionStereogrCoord(const SecondFundamentalForm& ff, const Vector2& pp) {
    return Determinant33(TwistingMatrix(ff, StereographicChart(pp[1], pp[2]).x));
}

Vector2 AsymptoticFunctionStereogrCoordGrad(const SecondFundamentalForm& ff, const Vector2& pp) {
    return ChartGradient(ff, DeterminantDerivative, StereographicChart(pp[1], pp[2]));
}

double AsymptoticSecondDegreeInvar(const SecondFundamentalForm& ff, const Vector2& pp) {
    return SecondInvariant(TwistingMatrix(ff, StereographicChart(pp[1], pp[2]).x));
}

Vector2 AsymptoticSecondDegreeInvarGrad(const SecondFundamentalForm& ff, const Vector2& pp) {
    return ChartGradient(ff, SecondInvariantDerivative, StereographicChart(pp[1], pp[2]));
}

double AsymptoticFunctionSphericCoord(const SecondFundamentalForm& ff, const Vector2& pp) {
    return Determinant33(TwistingMatrix(ff, SphericalChart(pp[1], pp[2]).x));
}

Vector2 AsymptoticFunctionSphericCoordGrad(const SecondFundamentalForm& ff, const Vector2& pp) {
    return ChartGradient(ff, DeterminantDerivative, SphericalChart(pp[1], pp[2]));
}

int TwistingMatrixRank(const SecondFundamentalForm& ff, const Vector2& pp, double tol) {
    const matrix33 T = TwistingMatrix(ff, StereographicChart(pp[1], pp[2]).x);
    if (std::fabs(Determinant33(T)) >= tol) return 3;
    std::array<Vector3, 4> rows;
    for (int a = 1; a <= 3; ++a) rows[a] = Vector3(T(a, 1), T(a, 2), T(a, 3));
    L crossSum = 0;
    L entrySum = 0;
    for (int a = 1; a <= 3; ++a) {
        const Vector3 c = Cross(rows[a], rows[a % 3 + 1]);
        for (int k = 1; k <= 3; ++k) {
            crossSum += std::fabs(c[k]);
            entrySum += std::fabs(rows[a][k]);
        }
    }
    if (crossSum >= tol) return 2;
    return entrySum >= tol ? 1 : 0;
}

void FirstFFVeronese(const SecondFundamentalForm& ff, const Vector2& pp, double& E, double& F, double& G) {
    const VeroneseChartDerivatives d = VeroneseDerivatives(ff, pp[1], pp[2], false);
    E = Dot3(d.xu, d.xu);
    F = Dot3(d.xu, d.xv);
    G = Dot3(d.xv, d.xv);
}

bool SingularPointInSegment(const SecondFundamentalForm& ff, Vector2& sp, const Vector2& pre, const Vector2& cur) {
    Vector2 a = pre, b = cur;
    double fa = SecondNormalComponent(ff, a);
    const double fb = SecondNormalComponent(ff, b);
    if ((fa > 0 && fb > 0) || (fa < 0 && fb < 0)) return false;
    // Where the component at pre is small already, pre is the point.
    sp = a;
    for (int halvings = 0; std::fabs(fa) > singularTolerance && halvings < maxSingularHalvings; ++halvings) {
        const Vector2 m((a[1] + b[1]) / 2, (a[2] + b[2]) / 2);
        if (m == a || m == b) break;  // the halves can no longer shrink
        sp = m;
        const double fm = SecondNormalComponent(ff, m);
        if (fa * fm <= 0) {
            b = m;
        } else {
            a = m;
            fa = fm;
        }
    }
    return std::fabs(NormalCompVeronese(ff, 3, a)) < singularThirdComponent;
}

bool LocusFunctionVanishes(const SecondFundamentalForm& ff, LocusFunction f) {
    // Judged on the form of unit size: the values and their bounds then
    // neither overflow nor underflow, whatever the form's scale.
    const SecondFundamentalForm unit = UnitScaledForm(ff);
    const bool withinRounding = AtChebyshevPoints(ChartDegree(f), [&](const Vector2& p) {
        const Bounded value = BoundedLocusFunction(unit, f, p);
        return std::fabs(value.value) <= roundingMargin * value.error;
    });
    // Without a tangent plane in any direction the curvature is not zero but
    // noCurvatureValue throughout.
    return withinRounding && (f != LocusFunction::GaussCurvature || TangentPlaneSomewhere(unit));
}

TracedLocusFunction LocusFunctionToTrace(const SecondFundamentalForm& ff, LocusFunction f) {
    const double size = FormSize(ff);
    const bool plain = size == 0 || (size >= smallestPlainForm && size <= largestPlainForm);
    const auto form = std::make_shared<const SecondFundamentalForm>(plain ? ff : UnitScaledForm(ff));
    // Judged on the form of unit size, as LocusFunctionVanishes judges it.
    const auto unit = std::make_shared<const SecondFundamentalForm>(UnitScaledForm(ff));
    const R2ToBoundedFunction rounding = [unit, f](const Vector2& p) { return BoundedLocusFunction(*unit, f, p); };
    switch (f) {
        case LocusFunction::GaussCurvature:
            // Without a tangent plane anywhere the numerator is rounding
            // noise throughout, and the curvature, without zeros, is traced.
            if (!TangentPlaneSomewhere(*form))
                return {[form](const Vector2& p) { return GaussCurvVeronese(*form, p); }, nullptr, nullptr};
            return {[form](const Vector2& p) { return TracedCurvatureNumerator(*form, p); }, nullptr, rounding};
        case LocusFunction::NormalComponent1:
        case LocusFunction::NormalComponent2:
        case LocusFunction::NormalComponent3: {
            const int k = int(f) - int(LocusFunction::NormalComponent1) + 1;
            return {[form, k](const Vector2& p) { return NormalCompVeronese(*form, k, p); },
                    [form, k](const Vector2& p) { return NormalCompVeroneseGrad(*form, k, p); }, rounding};
        }
        case LocusFunction::Asymptotic:
            return {[form](const Vector2& p) { return AsymptoticFunctionStereogrCoord(*form, p); },
                    [form](const Vector2& p) { return AsymptoticFunctionStereogrCoordGrad(*form, p); }, rounding};
    }
    return {};
}

bool SpecialPointOnSegment(const SecondFundamentalForm& form, const Vector2& pre, const Vector2& cur, Vector2& sp) {
    // The residual of the search and the tolerance of the rank test are
    // absolute, made for a form of unit size: on the form scaled to it by a
    // power of two, which moves no zero, the special points of a weakly or a
    // strongly curved point are those of the same form at unit size.
    const SecondFundamentalForm ff = UnitScaledForm(form);
    const bool found = CommonZeroOnSegment(
        pre, cur, sp, [&ff](const Vector2& x) { return AsymptoticFunctionStereogrCoord(ff, x); },
        [&ff](const Vector2& x) { return AsymptoticSecondDegreeInvar(ff, x); },
        [&ff](const Vector2& x) { return AsymptoticFunctionStereogrCoordGrad(ff, x); },
        [&ff](const Vector2& x) { return AsymptoticSecondDegreeInvarGrad(ff, x); }, specialPointScale);
    return found && TwistingMatrixRank(ff, sp, specialPointRankTol) < 2;
}

// ---------------------------------------------------------------------------
// The same on the form of the current point.

bool TMapR3R6::CheckRangeStereogrCoord(double& depth, const Vector2& p) const {
    return ::CheckRangeStereogrCoord(depth, p);
}
double TMapR3R6::GaussCurvVeronese(const Vector2& pp) const { return ::GaussCurvVeronese(*this, pp); }
double TMapR3R6::NormalCompVeronese1(const Vector2& pp) const { return NormalCompVeronese(*this, 1, pp); }
double TMapR3R6::NormalCompVeronese2(const Vector2& pp) const { return NormalCompVeronese(*this, 2, pp); }
double TMapR3R6::NormalCompVeronese3(const Vector2& pp) const { return NormalCompVeronese(*this, 3, pp); }
Vector2 TMapR3R6::NormalCompVeronese1Grad(const Vector2& pp) const { return NormalCompVeroneseGrad(*this, 1, pp); }
Vector2 TMapR3R6::NormalCompVeronese2Grad(const Vector2& pp) const { return NormalCompVeroneseGrad(*this, 2, pp); }
Vector2 TMapR3R6::NormalCompVeronese3Grad(const Vector2& pp) const { return NormalCompVeroneseGrad(*this, 3, pp); }
double TMapR3R6::AsymptoticFunctionStereogrCoord(const Vector2& pp) const {
    return ::AsymptoticFunctionStereogrCoord(*this, pp);
}
Vector2 TMapR3R6::AsymptoticFunctionStereogrCoordGrad(const Vector2& pp) const {
    return ::AsymptoticFunctionStereogrCoordGrad(*this, pp);
}
double TMapR3R6::AsymptoticSecondDegreeInvar(const Vector2& pp) const {
    return ::AsymptoticSecondDegreeInvar(*this, pp);
}
Vector2 TMapR3R6::AsymptoticSecondDegreeInvarGrad(const Vector2& pp) const {
    return ::AsymptoticSecondDegreeInvarGrad(*this, pp);
}
double TMapR3R6::AsymptoticFunctionSphericCoord(const Vector2& pp) const {
    return ::AsymptoticFunctionSphericCoord(*this, pp);
}
Vector2 TMapR3R6::AsymptoticFunctionSphericCoordGrad(const Vector2& pp) const {
    return ::AsymptoticFunctionSphericCoordGrad(*this, pp);
}
int TMapR3R6::TwistingMatrixRank(const Vector2& pp, double tol) const { return ::TwistingMatrixRank(*this, pp, tol); }
void TMapR3R6::FirstVeroneseDer(double u, double v, Vector3& xu, Vector3& xv) const {
    const VeroneseChartDerivatives d = VeroneseDerivatives(*this, u, v, false);
    xu = d.xu;
    xv = d.xv;
}
void TMapR3R6::FirstAndSecondVeroneseDer(double u, double v, Vector3& xu, Vector3& xv, Vector3& xuu, Vector3& xuv,
                                         Vector3& xvv) const {
    const VeroneseChartDerivatives d = VeroneseDerivatives(*this, u, v, true);
    xu = d.xu;
    xv = d.xv;
    xuu = d.xuu;
    xuv = d.xuv;
    xvv = d.xvv;
}
void TMapR3R6::FirstFFVeronese(const Vector2& pp, double& E, double& F, double& G) const {
    ::FirstFFVeronese(*this, pp, E, F, G);
}
bool TMapR3R6::SingularPointInSegment(Vector2& sp, const Vector2& pre, const Vector2& cur) const {
    return ::SingularPointInSegment(*this, sp, pre, cur);
}
