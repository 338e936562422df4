#pragma once
// The real roots of polynomials of degree at most three, for the focal-locus
// ray caster: the first point of a ray on the focal surface is the smallest
// root of a cubic in the ray parameter. Pure functions; any thread.
//
// The degree is judged against the size of the coefficients over the
// interval, not by exact comparisons with zero: along a ray parallel to a
// cylinder of the focal set the leading coefficient is rounding noise, and
// taking it at face value throws the other roots away. Every root found is
// polished by safeguarded Newton steps on the whole polynomial, and a
// discriminant within rounding of zero yields the double root as well.

// The real cube root; 0 when |x| < 1e-60.
double CubeRoot(double x);

// t := the smallest real root of c3 t^3 + c2 t^2 + c1 t + c0 in [lo, hi];
// a root within rounding of either end is taken as that end. False, with t
// unspecified, when there is none (lo > hi, a nonzero constant, or no real
// root inside).
bool SmallestCubicRootInInterval(double& t, double c0, double c1, double c2, double c3, double lo, double hi);
