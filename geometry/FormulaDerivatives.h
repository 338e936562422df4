#pragma once
// Gradient and Hessian of a compiled formula at a point, assembled from the
// directional derivatives that a built evaluator gives. Free functions of an
// evaluator of 3 (resp. 2) variables; they run its code, so they follow its
// rule: one thread at a time per evaluator. They raise what FirstD and
// SecondD raise, and refuse an evaluator of another number of variables;
// the outputs are written only when every run succeeded.
#include "formula/FEvaluator_32.h"
#include "geometry/VectorsAndUtil.h"

// The mixed entries by polarisation of second derivatives along ei + ej.
void DiffAndHessian(TEvaluator_32& evaluator, const Vector3& x, Vector3& df, matrix33& hess);
void DiffAndHessian(TEvaluator_32& evaluator, const Vector2& x, double& f, Vector2& df, matrix22& hess);
// First derivatives along the unit vectors.
Vector3 gradF(TEvaluator_32& evaluator, const Vector3& x);
Vector2 gradF(TEvaluator_32& evaluator, const Vector2& x);
