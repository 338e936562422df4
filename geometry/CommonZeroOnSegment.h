#pragma once
// A common zero of two functions of two variables near a short segment: a
// bisection on F2 along the segment, then Newton's method on (F1, F2) with
// the gradients G1, G2. The tangent space window calls it on every
// continuing segment of the asymptotic locus to find its special points.
// A pure function of its callbacks, on the caller's thread; exceptions of
// the callbacks pass through.
#include "geometry/VectorsAndUtil.h"

// Looks for a common zero of F1 and F2 from the segment p0-p1 and writes the
// point reached into p on every path. Segments with 2 |p1 - p0| <= 0.001 scale
// count as the single point p0; where F2 keeps its sign along the segment the
// midpoint is taken as it is. True when |F1| + |F2| at the returned p is below 1e-8.
bool CommonZeroOnSegment(const Vector2& p0, const Vector2& p1, Vector2& p, const R2ToR1Function& F1,
                         const R2ToR1Function& F2, const R2toR2Function& G1, const R2toR2Function& G2, double scale);
