#pragma once
// TEvaluator_32 keeps one compiled formula f in three native forms, generated
// from the compiled state of a TFunctionParser_32:
//   ff: the value f(x);
//   vv: the value and the first directional derivative Df(x)v;
//   aa: the value, Df(x)v and d^2/dt^2 f(x + t v + t^2/2 w) at t = 0,
//       which is D^2f(x)(v, v) + Df(x)w.
// The derivatives are computed in forward mode by the generated code itself.
#include <vector>

#include "geometry/VectorsAndUtil.h"

class TFunctionParser_32;

class TEvaluator_32 {
public:
    TEvaluator_32();
    ~TEvaluator_32();
    TEvaluator_32(const TEvaluator_32&) = delete;
    TEvaluator_32& operator=(const TEvaluator_32&) = delete;

    // Copies the compiled state of theF (after a successful ParseNewText)
    // and generates the three functions. Refuses a formula it cannot compile.
    void Build(TFunctionParser_32& theF);

    // x holds the point and the first direction (2 * argNum doubles);
    // r[0] := f(x), r[1] := Df(x)v. Raises on a floating-point fault, and
    // before the first Build; r is then left untouched.
    void FirstD(const double* x, double r[2]);
    // x holds the point, the first and the second direction (3 * argNum
    // doubles); r[0] := f(x), r[1] := Df(x)v, r[2] := D^2f(x)(v,v) + Df(x)w.
    void SecondD(const double* x, double r[3]);

    // Gradient and Hessian at x, the mixed entries by polarisation.
    void DiffAndHessian(const Vector3& x, Vector3& df, matrix33& hess);
    void DiffAndHessian(const Vector2& x, double& f, Vector2& df, matrix22& hess);
    Vector3 gradF(const Vector3& x);
    Vector2 gradF(const Vector2& x);

    // Copies pars[i] into the i+1-th parameter when 0 < pars.size() <= parNum;
    // otherwise does nothing. The compiled code then reads the new values.
    void UpdateParameters(const std::vector<double>& pars);
};

// The six evaluators of the coordinate formulas x1..x6, index 1..6 (0 unused).
// Owned by the geometry object; this module only declares the array.
extern TEvaluator_32* coordEvaluators[7];
