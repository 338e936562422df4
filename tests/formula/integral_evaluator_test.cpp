// Integrals in the evaluator's generated code: the call out of ff, vv and aa
// at any depth of the operand stack, with the derivatives the routines store.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "tests/formula/EvaluatorTestSupport.h"

namespace {

using evaluator_test::Results;
using evaluator_test::RunAll;

const double lowerCorner[] = {0.2, -1, 0.5};
const double upperCorner[] = {1.5, 1, 2};

void BuildWithIntegrals(TEvaluator_32& evaluator, const std::string& formula) {
    TFunctionParser_32 parser;
    parser.ParseNewText(formula, "uvw", "", true, lowerCorner, upperCorner);
    evaluator.Build(parser);
}

// The three functions against a closed form with its derivatives along v
// (first) and along v and w (second), within the accuracy of the tables.
void ExpectNearResults(const Results& r, double value, double first, double second, const std::string& what) {
    const double scale = 1 + std::fabs(value);
    EXPECT_NEAR(r.value, value, 1e-6 * scale) << what << " ff";
    EXPECT_NEAR(r.first[0], value, 1e-6 * scale) << what << " FirstD value";
    EXPECT_NEAR(r.first[1], first, 1e-5 * (1 + std::fabs(first))) << what << " FirstD first";
    EXPECT_NEAR(r.second[0], value, 1e-6 * scale) << what << " SecondD value";
    EXPECT_NEAR(r.second[1], first, 1e-5 * (1 + std::fabs(first))) << what << " SecondD first";
    EXPECT_NEAR(r.second[2], second, 1e-4 * (1 + std::fabs(second))) << what << " SecondD second";
}

TEST(IntegralEvaluator, DeliversTheIntegralWithItsDirectionalDerivatives) {
    struct Case {
        const char* formula;
        double x[3];
        double v[3];
        double w[3];
        double value;
        double first;
        double second;
    };
    const Case cases[] = {
        {"INT(U*R;0;1)", {0.7, 0.1, 1}, {1, 0, 0}, {0, 0, 0}, 0.35, 0.5, 0},
        {"INT(U^2;0;1)", {0.7, 0.1, 1}, {1, 0, 0}, {0, 0, 0}, 0.49, 1.4, 2},
        {"INT(U^2;0;1)", {1.1, 0.1, 1}, {-2, 5, 1}, {3, 1, 1}, 1.21, -4.4, 8 + 6.6},
        // uv/2: the mixed derivative is 1/2, so d2/dt2 along (1, 1) is 1.
        {"INT(U*V*R;0;1)", {0.6, -0.4, 1}, {1, 1, 0}, {0, 0, 0}, -0.12, 0.1, 1},
        {"INT(U*V*R;0;1)", {0.6, -0.4, 1}, {0, 1, 0}, {2, 0, 0}, -0.12, 0.3, -0.4},
        // Depends on v and w only; u is no variable of it.
        {"INTEGRAL(R;V;W)", {0.6, 0.5, 1.5}, {4, 1, 2}, {0, 1, -1}, 1.0, 2.5, 3 - 2.0},
    };
    for (const Case& c : cases) {
        TEvaluator_32 evaluator;
        BuildWithIntegrals(evaluator, c.formula);
        ExpectNearResults(RunAll(evaluator, c.x, c.v, c.w), c.value, c.first, c.second, c.formula);
    }
}

// The integral taken with 0 to 10 values below it on the operand stack:
// every one of them is spilled before the call, so the number of values on
// the processor stack, and with it the stack's alignment, varies.
TEST(IntegralEvaluator, CallsOutWithAnyNumberOfSpilledValues) {
    const char* const letters[] = {"u", "v", "w"};
    const double x[3] = {0.9, -0.3, 1.2};
    const double v[3] = {0.5, 2, -1};
    const double w[3] = {1, -1, 0.25};
    for (int below = 0; below <= 10; ++below) {
        std::string formula;
        double value = 0;
        double first = 0;
        double second = 0;
        for (int k = 0; k < below; ++k) {
            formula += std::string(letters[k % 3]) + "+(";
            value += x[k % 3];
            first += v[k % 3];
            second += w[k % 3];
        }
        formula += "INT(U*V*R;0;1)" + std::string(below, ')');
        value += x[0] * x[1] / 2;
        first += (v[0] * x[1] + x[0] * v[1]) / 2;
        second += (w[0] * x[1] + x[0] * w[1]) / 2 + v[0] * v[1];
        TEvaluator_32 evaluator;
        BuildWithIntegrals(evaluator, formula);
        ExpectNearResults(RunAll(evaluator, x, v, w), value, first, second, formula);
    }
}

// Integrals inside formulas, against the same formulas with the closed form
// of each integral in its place: the values on the x87 stack and the
// derivatives in u and w around the call must survive it.
TEST(IntegralEvaluator, IntegralsInsideFormulasMatchTheirClosedForms) {
    struct Case {
        const char* withIntegrals;
        const char* closedForm;
    };
    const Case cases[] = {
        {"sin(u*(v+(w*(u+(v*(w+(u*INT(U*V*R;0;1)*v)))))))", "sin(u*(v+(w*(u+(v*(w+(u*(u*v/2)*v)))))))"},
        {"exp(INT(COS(R);0;U))*w - INT(U^2;0;1)/(1+v^2)", "exp(sin(u))*w - u^2/(1+v^2)"},
        {"INT(U*R;0;1)^3 + INT(V*W*R;0;2)*INT(U*R;0;1)", "(u/2)^3 + (2*v*w)*(u/2)"},
        {"u*v*w*(u+v*(w+u*(v+w*(u+v*(w+INT(EXP(-R*U);0;1))))))", "u*v*w*(u+v*(w+u*(v+w*(u+v*(w+(1-exp(-u))/u)))))"},
        {"sqrt(1+INTEGRAL(R^2;U;V)^2)", "sqrt(1+((v^3-u^3)/3)^2)"},
        // The integral takes the depth that the operand v held before.
        {"u*v + INT(U*R;0;1)", "u*v + u/2"},
    };
    const double points[][3] = {{0.4, 0.3, 0.9}, {1.2, -0.7, 1.6}, {0.8, 0.85, 0.7}};
    const double v[3] = {1, -0.5, 2};
    const double w[3] = {0.3, 0.2, -1};
    for (const Case& c : cases) {
        TEvaluator_32 withIntegrals;
        BuildWithIntegrals(withIntegrals, c.withIntegrals);
        TEvaluator_32 closed;
        evaluator_test::BuildFormula(closed, c.closedForm);
        for (const auto& x : points) {
            const Results expected = RunAll(closed, x, v, w);
            ExpectNearResults(RunAll(withIntegrals, x, v, w), expected.value, expected.second[1], expected.second[2],
                              c.withIntegrals);
        }
    }
}

}  // namespace
