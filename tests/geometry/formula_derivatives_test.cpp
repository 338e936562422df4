// Gradient and Hessian of compiled formulas against their closed forms.
#include "geometry/FormulaDerivatives.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/formula/EvaluatorTestSupport.h"

using namespace evaluator_test;

namespace {

// f = u^2 v + sin(w) u + v w^3 and its gradient and Hessian.
TEST(FormulaDerivatives, DiffAndHessianAndGradientInThreeVariables) {
    TEvaluator_32 evaluator;
    // The formula is written in the three variables u, v and w.
    BuildFormula(evaluator, "u^2*v + sin(w)*u + v*w^3");
    Vector3 x;
    x[1] = 0.5, x[2] = -1.2, x[3] = 0.8;
    const double u = x[1], v = x[2], w = x[3];
    // These are closed-form partials. For example, the first one at (0.5, -1.2, 0.8) is
    // 2·0.5·(-1.2) + sin 0.8 ≈ -1.2 + 0.717 = -0.483.
    const double grad[3] = {2 * u * v + std::sin(w), u * u + w * w * w, std::cos(w) * u + 3 * v * w * w};
    const double hess[3][3] = {
        {2 * v, 2 * u, std::cos(w)}, {2 * u, 0, 3 * w * w}, {std::cos(w), 3 * w * w, -std::sin(w) * u + 6 * v * w}};
    Vector3 df;
    matrix33 h;
    // DiffAndHessian and gradF are separate paths, and both gradients are checked against the same
    // closed form.
    DiffAndHessian(evaluator, x, df, h);
    const Vector3 g = gradF(evaluator, x);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(df[i], grad[i - 1], 1e-14);
        EXPECT_NEAR(g[i], grad[i - 1], 1e-14);
        // Every (i, j) entry is checked, so both halves of the symmetric Hessian are covered.
        for (int j = 1; j <= 3; ++j) EXPECT_NEAR(h(i, j), hess[i - 1][j - 1], 1e-14) << i << j;
    }
}

// f = u^3 v - exp(v) in the two variables u, v.
TEST(FormulaDerivatives, DiffAndHessianAndGradientInTwoVariables) {
    TEvaluator_32 evaluator;
    // "uv" names the formula's two variables.
    BuildFormula(evaluator, "u^3*v - exp(v)", "uv");
    Vector2 x;
    x[1] = 1.5, x[2] = 0.5;
    const double u = x[1], v = x[2];
    double f;
    Vector2 df;
    matrix22 h;
    // The two-variable overload also returns the value, which is checked next.
    DiffAndHessian(evaluator, x, f, df, h);
    const Vector2 g = gradF(evaluator, x);
    EXPECT_NEAR(f, u * u * u * v - std::exp(v), 1e-14);
    const double grad[2] = {3 * u * u * v, u * u * u - std::exp(v)};
    const double hess[2][2] = {{6 * u * v, 3 * u * u}, {3 * u * u, -std::exp(v)}};
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NEAR(df[i], grad[i - 1], 1e-14);
        EXPECT_NEAR(g[i], grad[i - 1], 1e-14);
        for (int j = 1; j <= 2; ++j) EXPECT_NEAR(h(i, j), hess[i - 1][j - 1], 1e-14) << i << j;
    }
}

}  // namespace
