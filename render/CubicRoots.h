#pragma once
// The real roots of polynomials of degree at most three, for the focal-locus
// ray caster: the first point of a ray on the focal surface is the smallest
// root of a cubic in the ray parameter. Pure functions; any thread.
//
// The roots are bracketed rather than taken from the closed forms: the
// turning points cut the interval into pieces on which the polynomial is
// monotone, and the first piece whose ends differ in sign is searched by
// Halley's steps safeguarded by splitting, so that every bracket shrinks,
// until the value is zero within the running rounding bound of its Horner
// evaluation or the bracket is two neighbouring doubles. Nothing is divided
// by the leading coefficient, so a cubic whose leading coefficient is tiny
// against the others (one principal curvature tiny against the rest) or
// rounding noise (a ray parallel to a cylinder of the focal set) keeps the
// moderate roots of the quadratic it approaches, exact to rounding. A
// turning point where the polynomial is zero within that bound is a double
// root; where the constant term is zero, zero is returned exactly. An
// interval far wider than the roots is first cut down to a bound on them,
// and the polynomial and interval are scaled by powers of two where their
// terms could overflow or underflow (subnormal or huge coefficients, tiny or
// vast intervals); only over a vast interval do terms more than about
// 2^-2000 below the largest lose precision, and may vanish.

// The real cube root; 0 when |x| < 1e-60.
double CubeRoot(double x);

// t := the smallest real root of c3 t^3 + c2 t^2 + c1 t + c0 in [lo, hi],
// to a few ulps of itself or the distance its rounding moves it, where that
// is larger; a root within 1e-7 of the interval's magnitude beyond either end
// (a double root is only known to about the square root of the precision) is
// taken as that end. False, with t unspecified, when there is none (lo > hi,
// a nonzero constant, the zero polynomial, a non-finite input, or no real
// root inside).
bool SmallestCubicRootInInterval(double& t, double c0, double c1, double c2, double c3, double lo, double hi);
