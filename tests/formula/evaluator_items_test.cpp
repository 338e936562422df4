// Every item of the postfix text through the three generated functions of the
// evaluator: value, first and second directional derivative against closed
// forms, inside each domain and at the guards.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/formula/EvaluatorTestSupport.h"

using namespace evaluator_test;

namespace {

struct FunctionCase {
    char letter;
    const char* name;
    Jet (*reference)(Jet);
    std::vector<double> points;  // inside the domain, away from the guards
};

// Closed forms of every function letter, with points on both sides of 0 and
// near the edges of each domain.
const std::vector<FunctionCase>& FunctionCases() {
    static const std::vector<FunctionCase> cases = {
        {'A', "cos", jet::cos, {0.0, 0.7, -2.5, 4.0, 12.0}},
        {'B', "sin", jet::sin, {0.0, 0.7, -2.5, 4.0, -12.0}},
        {'C', "exp", jet::exp, {0.0, 1.5, -3.25, 60.0, -60.0}},
        {'D', "square", jet::sq, {0.0, 1.5, -3.25, 1e10}},
        {'E', "sqrt", jet::sqrt, {1e-8, 0.25, 2.0, 1e6}},
        {'F', "ln", jet::log, {1e-8, 0.25, 1.0, 2.0, 1e6}},
        {'G', "tan", jet::tan, {0.0, 0.7, -1.2, 3.0, -4.0}},
        {'H', "sinh", jet::sinh, {0.0, 0.7, -2.5, 40.0}},
        {'I', "cosh", jet::cosh, {0.0, 0.7, -2.5, -40.0}},
        {'J', "tanh", jet::tanh, {0.0, 0.7, -2.5, 5.0}},
        {'K', "arcsin", jet::asin, {0.0, 0.5, -0.75, 0.999}},
        {'L', "arccos", jet::acos, {0.0, 0.5, -0.75, -0.999}},
        {'M', "arctan", jet::atan, {0.0, 0.5, -3.0, 1e3}},
        {'N', "abs", jet::abs, {0.0, 0.5, -3.0}},
        {'O', "cot", jet::cot, {0.5, -0.75, 2.0, 1e-3}},
        {'P', "arccosh", jet::acosh, {1.001, 1.5, 10.0, 1e8}},
        {'Q', "arctanh", jet::atanh, {0.0, 0.5, -0.75, 0.999}},
        {'R', "arcsinh", jet::asinh, {0.0, 0.5, -3.0, 1e3, -1e3, -1e10}},
    };
    return cases;
}

// The two directions every point is taken along: (v, w) of the variable u.
const double directions[2][2] = {{0.3, -0.7}, {-1.25, 0.5}};

// Sizes of the terms of the first and second derivative of f(u) along (v, w):
// g'v alone, and g''v^2 and g'w apart.
void TermScales(Jet (*f)(Jet), double x, double v, double w, long double& s1, long double& s2) {
    s1 = fabsl(f(Variable(x, v, 0)).d1);
    s2 = fabsl(f(Variable(x, v, 0)).d2) + fabsl(f(Variable(x, 0, w)).d2);
}

class EvaluatorItems : public ::testing::Test {
protected:
    TEvaluator_32 evaluator;
};

TEST_F(EvaluatorItems, FunctionsAgreeWithClosedForms) {
    for (const FunctionCase& c : FunctionCases()) {
        BuildPostfix(evaluator, U() + c.letter);
        for (double x : c.points) {
            for (const auto& d : directions) {
                const double point[3] = {x, 2, 3}, v[3] = {d[0], 5, 7}, w[3] = {d[1], 11, 13};
                long double s1, s2;
                TermScales(c.reference, x, d[0], d[1], s1, s2);
                ExpectResults(RunAll(evaluator, point, v, w), c.reference(Variable(x, d[0], d[1])), s1, s2,
                              std::string(c.name) + " at " + std::to_string(x));
            }
        }
    }
}

// Seven values below the function's argument: the register reservations of
// every sequence must still hold, in all three generated functions.
TEST_F(EvaluatorItems, FunctionsWithSevenValuesBelow) {
    for (const FunctionCase& c : FunctionCases()) {
        const double x = c.points[1];
        BuildPostfix(evaluator, U() + V() + W() + U() + V() + W() + U() + V() + c.letter + "+++++++");
        const double point[3] = {1.5, x, -2.0}, v[3] = {0.25, 0.3, -0.5}, w[3] = {0.125, -0.7, 2.0};
        const Jet u = Variable(1.5, 0.25, 0.125), vv = Variable(x, 0.3, -0.7), ww = Variable(-2.0, -0.5, 2.0);
        const Jet expected = u + (vv + (ww + (u + (vv + (ww + (u + c.reference(vv)))))));
        long double s1, s2;
        TermScales(c.reference, x, 0.3, -0.7, s1, s2);
        ExpectResults(RunAll(evaluator, point, v, w), expected, s1 + 4, s2 + 4,
                      std::string(c.name) + " with seven values below");
    }
}

// Arguments far beyond the period: the reduction completes, so the value
// and both derivatives still fit together as the closed forms say.
TEST_F(EvaluatorItems, PeriodicFunctionsOfHugeArguments) {
    const double v = 0.75, w = -0.5;
    for (const char letter : {'A', 'B', 'G', 'O'}) {
        BuildPostfix(evaluator, U() + letter);
        for (const double x : {1e22, -3e19, 1e300}) {
            const double point[3] = {x, 0, 0}, first[3] = {v, 0, 0}, second[3] = {w, 0, 0};
            const Results r = RunAll(evaluator, point, first, second);
            const long double g = r.second[0], g1 = r.second[1] / v;
            long double g2 = 0;  // g'' in terms of g and g'
            switch (letter) {
                case 'A':
                    g2 = -g;
                    EXPECT_NEAR(g * g + g1 * g1, 1, 1e-15);
                    break;
                case 'B':
                    g2 = -g;
                    EXPECT_NEAR(g * g + g1 * g1, 1, 1e-15);
                    break;
                case 'G':
                    g2 = 2 * g * g1;
                    EXPECT_NEAR(g1, 1 + g * g, 1e-15 * (1 + g * g));
                    break;
                default:
                    g2 = -2 * g * g1;
                    EXPECT_NEAR(g1, -(1 + g * g), 1e-15 * (1 + g * g));
                    break;
            }
            const std::string what = std::string(1, letter) + " at " + std::to_string(x);
            EXPECT_EQ(r.value, r.second[0]) << what;
            EXPECT_EQ(r.first[0], r.second[0]) << what;
            EXPECT_EQ(r.first[1], r.second[1]) << what;
            ExpectClose(r.second[2], g2 * v * v + g1 * w, fabsl(g2 * v * v) + fabsl(g1 * w), what);
        }
    }
}

// Arguments of every scale around the places where a value is most
// sensitive to a rounding: 0, +-1, the multiples of pi/2 and 1e4 apart.
std::vector<double> SensitiveArguments() {
    std::vector<double> arguments;
    for (int k = 1; k <= 600; ++k) {
        const double small = std::ldexp(std::sin(k * 1.7), -(k % 40));
        for (const double centre : {0.0, 1.0, -1.0, std::numbers::pi / 2, std::numbers::pi, 1e4})
            arguments.push_back(centre + small);
    }
    return arguments;
}

// The derivative code gives each item the value of the value code to the
// last of its 80 bits: a quotient a/b, never a times 1/b, a cotangent
// cos/sin, never 1/tan; so a guard or a pole further on sees the same number
// in all three functions. The item's value less its rounding to double (a
// parameter set per point) shows the bits that the rounding would hide.
TEST_F(EvaluatorItems, ValuesEqualThoseOfTheValueCodeInAllBits) {
    std::vector<std::string> items{U() + V() + "/", V() + U() + "/"};
    for (const FunctionCase& c : FunctionCases()) items.push_back(U() + c.letter);
    const double v[3] = {0.3, -0.7, 0.2}, w[3] = {-1.25, 0.5, 0.1};
    for (const std::string& item : items) {
        TEvaluator_32 alone, lessRounded;
        BuildPostfix(alone, item);
        TFunctionParser_32 parser;
        SetPostfix(parser, item + K(1) + "-", {0.0});
        parser.parNum = 1;
        lessRounded.Build(parser);
        for (const double x : SensitiveArguments()) {
            const double point[3] = {x, 1.0 / 3 + x / 7, 0};
            lessRounded.UpdateParameters({CallRealFunction(alone.ff, point)});
            const Results r = RunAll(lessRounded, point, v, w);
            if (r.first[0] != r.value || r.second[0] != r.value) {
                ADD_FAILURE() << item.back() << " at " << x << " differs from its rounding by: ff " << r.value
                              << ", FirstD " << r.first[0] << ", SecondD " << r.second[0];
                break;  // one report per item is enough
            }
        }
    }
}

struct GuardCase {
    std::string postfix;
    double x;  // the value of u; v = 2, w = 0
    double value;  // expected in all three functions
    double first;  // expected first derivative along v = (0.3, 0.5, 0)
    double second;  // expected second derivative with w = (0.7, -0.4, 0)
    const char* what;
};

constexpr double pi = std::numbers::pi;

// At the guards the value is a fixed number and both derivatives are 0; the
// exponential keeps e^x as its derivative factor; |x| at 0 keeps x', x''.
const std::vector<GuardCase>& GuardCases() {
    static const std::vector<GuardCase> cases = {
        {U() + W() + "/", 0, 0, 0, 0, "0/0"},
        {V() + U() + "/", 0, 2e30, 0, 0, "v/0"},
        {V() + "#" + U() + "/", 0, -2e30, 0, 0, "-v/0"},
        {U() + "E", 0, 0, 0, 0, "sqrt(0)"},
        {U() + "E", -1, 0, 0, 0, "sqrt(-1)"},
        {U() + "F", 0, -100, 0, 0, "ln(0)"},
        {U() + "F", -2, -100, 0, 0, "ln(-2)"},
        {U() + "K", 1, pi / 2, 0, 0, "arcsin(1)"},
        {U() + "K", -1, -pi / 2, 0, 0, "arcsin(-1)"},
        {U() + "K", 2, pi / 2, 0, 0, "arcsin(2)"},
        {U() + "K", -3, -pi / 2, 0, 0, "arcsin(-3)"},
        {U() + "L", 1, 0, 0, 0, "arccos(1)"},
        {U() + "L", -1, pi, 0, 0, "arccos(-1)"},
        {U() + "L", 2, 0, 0, 0, "arccos(2)"},
        {U() + "L", -2, pi, 0, 0, "arccos(-2)"},
        {U() + "P", 1, 0, 0, 0, "arccosh(1)"},
        {U() + "P", 0.5, 0, 0, 0, "arccosh(0.5)"},
        {U() + "P", -4, 0, 0, 0, "arccosh(-4)"},
        {U() + "Q", 1, 1e30, 0, 0, "arctanh(1)"},
        {U() + "Q", -1, -1e30, 0, 0, "arctanh(-1)"},
        {U() + "Q", 3, 1e30, 0, 0, "arctanh(3)"},
        {U() + "Q", -3, -1e30, 0, 0, "arctanh(-3)"},
        {U() + "O", 0, 1e30, 0, 0, "cot(0)"},
        {U() + "C", 80, 1e30, 1e30 * 0.3, 1e30 * (0.09 + 0.7), "exp(80)"},
        {U() + "C", -80, 1e-30, 1e-30 * 0.3, 1e-30 * (0.09 + 0.7), "exp(-80)"},
        {U() + "H", 80, 5e29, 5e29 * 0.3, 5e29 * (0.09 + 0.7), "sinh(80)"},
        {U() + "I", -80, 5e29, -5e29 * 0.3, 5e29 * (0.09 - 0.7), "cosh(-80)"},
        {U() + "J", 80, 1, 0, 0, "tanh(80)"},
        {U() + "N", 0, 0, 0.3, 0.7, "abs(0)"},
        {U() + "N", -2, 2, -0.3, -0.7, "abs(-2)"},
    };
    return cases;
}

TEST_F(EvaluatorItems, GuardsGiveFixedValuesAndZeroDerivatives) {
    for (const GuardCase& c : GuardCases()) {
        BuildPostfix(evaluator, c.postfix);
        const double point[3] = {c.x, 2, 0}, v[3] = {0.3, 0.5, 0}, w[3] = {0.7, -0.4, 0};
        const Results r = RunAll(evaluator, point, v, w);
        const Jet expected{c.value, c.first, c.first, c.second};
        ExpectResults(r, expected, 0, 0, c.what);
    }
}

// The operands and the binary operators, with their derivatives through the
// product and quotient rules.
TEST_F(EvaluatorItems, OperandsAndOperators) {
    struct OperatorCase {
        std::string postfix;
        Jet (*reference)(Jet u, Jet v, Jet w);
        const char* what;
    };
    const std::vector<OperatorCase> cases = {
        {U(), [](Jet u, Jet, Jet) { return u; }, "u"},
        {W(), [](Jet, Jet, Jet w) { return w; }, "w"},
        {K(1), [](Jet, Jet, Jet) { return Constant(2.5); }, "constant"},
        {"p", [](Jet, Jet, Jet) { return Constant(std::numbers::pi_v<long double>); }, "pi"},
        {"1", [](Jet, Jet, Jet) { return Constant(1); }, "one"},
        {U() + V() + "+", [](Jet u, Jet v, Jet) { return u + v; }, "u+v"},
        {U() + V() + "-", [](Jet u, Jet v, Jet) { return u - v; }, "u-v"},
        {U() + V() + "*", [](Jet u, Jet v, Jet) { return u * v; }, "u*v"},
        {U() + U() + "*", [](Jet u, Jet, Jet) { return u * u; }, "u*u"},
        {U() + V() + "/", [](Jet u, Jet v, Jet) { return u / v; }, "u/v"},
        {K(1) + W() + "/", [](Jet, Jet, Jet w) { return Constant(2.5) / w; }, "2.5/w"},
        {U() + "#", [](Jet u, Jet, Jet) { return -u; }, "-u"},
        {U() + V() + "*" + W() + "+", [](Jet u, Jet v, Jet w) { return u * v + w; }, "u*v+w"},
    };
    const double points[2][3] = {{2, 3, 5}, {-0.75, 1.25, -4}};
    const double v[3] = {0.1, 0.2, 0.3}, w[3] = {0.01, 0.02, 0.03};
    for (const OperatorCase& c : cases) {
        BuildPostfix(evaluator, c.postfix, {2.5});
        for (const auto& x : points) {
            const Jet expected =
                c.reference(Variable(x[0], v[0], w[0]), Variable(x[1], v[1], w[1]), Variable(x[2], v[2], w[2]));
            ExpectResults(RunAll(evaluator, x, v, w), expected, 1, 1, c.what);
        }
    }
}

// x = (2, 3, 5), v = (0.1, 0.2, 0.3), w = (0.01, 0.02, 0.03): u*v + w has
// value 11, first derivative 1 and second 2 v1 v2 + w1 x2 + x1 w2 + w3 = 0.14.
TEST_F(EvaluatorItems, ProductSumAtTheWorkedPoint) {
    BuildPostfix(evaluator, U() + V() + "*" + W() + "+");
    const double x[3] = {2, 3, 5}, v[3] = {0.1, 0.2, 0.3}, w[3] = {0.01, 0.02, 0.03};
    const Results r = RunAll(evaluator, x, v, w);
    EXPECT_DOUBLE_EQ(r.value, 11);
    EXPECT_DOUBLE_EQ(r.first[1], 1);
    EXPECT_DOUBLE_EQ(r.second[2], 0.14);
}

}  // namespace
