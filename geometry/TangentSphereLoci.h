#pragma once
// The loci on the unit tangent sphere of a point, as functions of its second
// fundamental form: the parabolic locus (zeros of the Gauss curvature of the
// Veronese V = II(x, x)), the singular locus (common zeros of the components
// of Vu x Vv) and the asymptotic locus (zeros of det T(x), T(x) the matrix of
// e -> II(x, e)). Points of the tangent sphere are given in the stereographic
// chart x(u, v) = (2u, 2v, 1 - u^2 - v^2) r, r = 1 / (1 + u^2 + v^2), which
// maps the unit disk onto the hemisphere x3 >= 0; II(-x, -x) = II(x, x), so
// one hemisphere carries every locus.
//
// Pure functions of explicit data, safe on any thread. The methods of
// TMapR3R6 with the same names run them on the form of the current point;
// the tangent space window hands the curve tracer LocusFunctionToTrace of
// each locus function, unless LocusFunctionVanishes finds it zero in every
// direction, and each continuing segment of the asymptotic locus to
// SpecialPointOnSegment.
#include "geometry/FImplicitCurveLine.h"
#include "geometry/FMapR3R6.h"
#include "geometry/VectorsAndUtil.h"

// Value of GaussCurvVeronese where V has no tangent plane.
inline constexpr double noCurvatureValue = 1511724757.0;

// Points of the chart with positive depth 1.00001 - u^2 - v^2 are admissible.
bool CheckRangeStereogrCoord(double& depth, const Vector2& p);

// x(u, v) and its partial derivatives.
struct StereographicPoint {
    Vector3 x, xu, xv;
};
StereographicPoint StereographicChart(double u, double v);

// T(x)[a, b] = x1 bb(1, a, b) + x2 bb(2, a, b) + x3 bb(3, a, b).
matrix33 TwistingMatrix(const SecondFundamentalForm& ff, const Vector3& x);

// Partial derivatives of V(u, v) = II(x(u, v), x(u, v)) in the normal frame.
struct VeroneseChartDerivatives {
    Vector3 xu, xv;  // first
    Vector3 xuu, xuv, xvv;  // second; left zero when only the first are asked for
};
VeroneseChartDerivatives VeroneseDerivatives(const SecondFundamentalForm& ff, double u, double v, bool second);

double GaussCurvVeronese(const SecondFundamentalForm& ff, const Vector2& pp);
// Component k (1..3) of Vu x Vv and its gradient.
double NormalCompVeronese(const SecondFundamentalForm& ff, int k, const Vector2& pp);
Vector2 NormalCompVeroneseGrad(const SecondFundamentalForm& ff, int k, const Vector2& pp);
double AsymptoticFunctionStereogrCoord(const SecondFundamentalForm& ff, const Vector2& pp);
Vector2 AsymptoticFunctionStereogrCoordGrad(const SecondFundamentalForm& ff, const Vector2& pp);
double AsymptoticSecondDegreeInvar(const SecondFundamentalForm& ff, const Vector2& pp);
Vector2 AsymptoticSecondDegreeInvarGrad(const SecondFundamentalForm& ff, const Vector2& pp);
double AsymptoticFunctionSphericCoord(const SecondFundamentalForm& ff, const Vector2& pp);
Vector2 AsymptoticFunctionSphericCoordGrad(const SecondFundamentalForm& ff, const Vector2& pp);
int TwistingMatrixRank(const SecondFundamentalForm& ff, const Vector2& pp, double tol);
void FirstFFVeronese(const SecondFundamentalForm& ff, const Vector2& pp, double& E, double& F, double& G);
bool SingularPointInSegment(const SecondFundamentalForm& ff, Vector2& sp, const Vector2& pre, const Vector2& cur);

// The functions whose zeros the tangent space window traces.
enum class LocusFunction { GaussCurvature, NormalComponent1, NormalComponent2, NormalComponent3, Asymptotic };

// True when the function vanishes identically to rounding: at every one of
// the samples that determine it as a polynomial of the chart its value is
// within the bound on the rounding of its own evaluation, computed along
// with it. Every direction then belongs to its locus, and its zeros are
// rounding noise that a tracer must not follow. The verdict is the same for
// the form times any power of two in the range of doubles. The Gauss
// curvature counts as vanishing only where V has a tangent plane in some
// direction; without one it is noCurvatureValue throughout.
bool LocusFunctionVanishes(const SecondFundamentalForm& ff, LocusFunction f);

// A locus function as the tracer follows it, with its gradient (empty for
// the Gauss curvature: the tracer differentiates numerically). It has the
// locus's zeros, and the tracer brings it to its own size: a form far from
// unit size is scaled by a power of two first, so that nothing overflows.
// The Gauss curvature K is replaced by its numerator at the unit direction,
// s^8 |N|^4 K with N = Vu x Vv, which has no value where V has no tangent
// plane: K is a quotient whose denominator varies by many orders over the
// disk where the curvatures of the form do, and swings through its poles
// near the directions without a tangent plane, while the numerator, a form
// of degree 8 in the direction, crosses its zeros smoothly. Where V has no
// tangent plane in any direction, K itself, which is noCurvatureValue
// throughout. The other functions are traced as they are. With them comes
// the function as LocusFunctionVanishes judges it, with the bound on its
// rounding, for the tracer to trace only what that rounding does not decide
// (none with K itself, which has no zeros).
struct TracedLocusFunction {
    R2ToR1Function F;
    R2toR2Function grad;
    R2ToBoundedFunction rounding;
};
TracedLocusFunction LocusFunctionToTrace(const SecondFundamentalForm& ff, LocusFunction f);

// A special point of the asymptotic locus near its traced segment pre-cur:
// a common zero of det T and of its second invariant where T has rank below
// 2, sought on the form scaled by a power of two to unit size, so that the
// search's absolute tolerances do not depend on the form's scale. True when
// one is found; sp is written on every path.
bool SpecialPointOnSegment(const SecondFundamentalForm& ff, const Vector2& pre, const Vector2& cur, Vector2& sp);
