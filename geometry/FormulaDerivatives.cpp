#include "geometry/FormulaDerivatives.h"

#include "formula/NativeCall.h"
#include "platform/Exception.h"

namespace {

constexpr const char* wrongVariableCountText = "The evaluator does not have the number of variables asked for";

// Runs SecondD with w = 0 along the unit vectors ei and along the sums
// ei + ej, as one batch, and assembles the value, the gradient and the
// Hessian of an evaluator of N variables; the outputs are written only when
// all runs succeeded.
template <int N>
void HessianByPolarisation(TEvaluator_32& evaluator, const VectorN<N>& x, double& f, VectorN<N>& df, MatrixN<N>& hess) {
    if (evaluator.argNum != N) throw Exception(wrongVariableCountText);
    double args[3 * N] = {};
    for (int i = 1; i <= N; ++i) args[i - 1] = x[i];
    auto secondAlong = [&](int i, int j, double r[3]) {
        for (int k = 1; k <= N; ++k) args[N + k - 1] = (k == i || k == j) ? 1.0 : 0.0;
        evaluator.SecondD(args, r);
    };
    double value = 0, r[3];
    VectorN<N> gradient;
    MatrixN<N> hessian;
    RunCallBatch([&] {
        for (int i = 1; i <= N; ++i) {
            secondAlong(i, i, r);
            value = r[0];
            gradient[i] = r[1];
            hessian(i, i) = r[2];
        }
        for (int i = 1; i <= N; ++i) {
            for (int j = i + 1; j <= N; ++j) {
                secondAlong(i, j, r);
                hessian(i, j) = hessian(j, i) = (r[2] - hessian(i, i) - hessian(j, j)) / 2;
            }
        }
    });
    f = value;
    df = gradient;
    hess = hessian;
}

// FirstD along each unit vector, as one batch.
template <int N>
VectorN<N> GradientAlongUnitVectors(TEvaluator_32& evaluator, const VectorN<N>& x) {
    if (evaluator.argNum != N) throw Exception(wrongVariableCountText);
    double args[2 * N] = {};
    for (int i = 1; i <= N; ++i) args[i - 1] = x[i];
    VectorN<N> gradient;
    RunCallBatch([&] {
        for (int i = 1; i <= N; ++i) {
            for (int k = 1; k <= N; ++k) args[N + k - 1] = k == i ? 1.0 : 0.0;
            double r[2];
            evaluator.FirstD(args, r);
            gradient[i] = r[1];
        }
    });
    return gradient;
}

}  // namespace

void DiffAndHessian(TEvaluator_32& evaluator, const Vector3& x, Vector3& df, matrix33& hess) {
    double f;
    HessianByPolarisation(evaluator, x, f, df, hess);
}

void DiffAndHessian(TEvaluator_32& evaluator, const Vector2& x, double& f, Vector2& df, matrix22& hess) {
    HessianByPolarisation(evaluator, x, f, df, hess);
}

Vector3 gradF(TEvaluator_32& evaluator, const Vector3& x) { return GradientAlongUnitVectors(evaluator, x); }
Vector2 gradF(TEvaluator_32& evaluator, const Vector2& x) { return GradientAlongUnitVectors(evaluator, x); }
