// Formulas compiled from their text: constant formulas with their values and
// errors, deep formulas against their flattened forms, long code.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "platform/Exception.h"
#include "tests/formula/FormulaTestSupport.h"

namespace {

using namespace formula_test;

std::string MessageOf(const std::string& text) {
    return ThrownText([&] { EvaluateConstantFormula(text); });
}

TEST(ConstantFormula, ValuesIncludingTheGuards) {
    const double pi = std::numbers::pi;
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"2*pi", 2 * pi},
        {"-sqrt(2)", -std::sqrt(2.0)},
        {"0.1", 0.1},
        {"-0.2", -0.2},
        {"1+2*3-4/8", 6.5},
        {"2^0.5", std::sqrt(2.0)},
        {"1/0", 1e24},
        {"0/0", 0.0},
        {"-2/0", -2e24},
        {"ln(0)", -75.0},
        {"ln(-1)", -75.0},
        {"sqrt(-1)", 0.0},
        {"sqrt(-4)", 0.0},
        {"exp(100)", 1e24},
        {"exp(-100)", 1e-24},
        {"exp(50)", std::exp(50.0)},
        {"arcsin(2)", pi / 2},
        {"arcsin(-2)", -pi / 2},
        {"arccos(2)", 0.0},
        {"arccos(-2)", pi},
        {"arccosh(0.5)", 0.0},
        {"arctanh(1)", 1e24},
        {"arctanh(-3)", -1e24},
        {"cot(0)", 1e24},
        {"sinh(-1)", -std::sinh(1.0)},
        {"arcsinh(-2)", -std::asinh(2.0)},
        {"(-8)^(1/3)", std::exp(-25.0)},
        {"(-2)^3", -8.0},
        {"2^(-2)", 0.25},
        {"0^(-2)", 1e24},
        {"sin(1/0)^2+cos(1/0)^2", 1.0},
    };
    for (const Case& c : cases) EXPECT_TRUE(Close(EvaluateConstantFormula(c.text), c.expected, 1e-15)) << c.text;
}

TEST(ConstantFormula, ErrorsCarryTheirTexts) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"10^400", overflowText},  // fits in 80 bits, not in a double
        {"10^5000", overflowText},  // beyond the 80-bit range
        {"u", "Una constante no puede contener variables."},
        {"2*x+1", "Una constante no puede contener variables."},
        {"", empty},
        {"int(r;0;1)", "No se permiten integrales dentro de integrales"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(c.text), c.message) << c.text;
}

// With more values pending than the x87 registers hold, the spills and
// reloads are invisible: nested and flattened forms agree, for every
// function at the innermost place.
TEST(DeepFormula, NestedFormsEqualTheirFlattenedForms) {
    const std::vector<double> point{0.3, -0.45, 0.8};
    const std::vector<std::string> functions{"cos",    "sin",  "exp",  "sqr",     "sqrt",    "ln",
                                             "tan",    "sinh", "cosh", "tanh",    "arcsin",  "arccos",
                                             "arctan", "abs",  "cot",  "arccosh", "arctanh", "arcsinh"};
    TFunctionParser_32 parser;
    for (const std::string& f : functions) {
        const std::string inner = f + (f == "arccosh" ? "(w+1)" : "(w)");
        std::string nested = inner, flat = inner;
        for (int k = 0; k < 9; ++k) {
            const std::string operand = std::string(1, "uvw"[k % 3]);
            nested = operand + "+(" + nested + ")";
            flat = operand + "+" + flat;
        }
        parser.ParseNewText(nested, "uvw", "", false);
        const double deep = CallRealFunction(parser.V, point.data());
        parser.ParseNewText(flat, "uvw", "", false);
        EXPECT_TRUE(Close(deep, CallRealFunction(parser.V, point.data()), 1e-15)) << nested;
    }
    parser.ParseNewText("u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))", "uvw", "", false);
    const double u = point[0], v = point[1], w = point[2];
    EXPECT_TRUE(Close(CallRealFunction(parser.V, point.data()),
                      u * (v + (w * (u + (v * (w + (u * (v + (w * (u + v))))))))), 1e-15));
}

// A compile that fails leaves no function behind: the code of the previous
// formula would read constants that the failed compile has replaced.
TEST(FailedCompile, LeavesNoFunctionToCall) {
    TFunctionParser_32 parser;
    parser.ParseNewText("u+0.5", "uvw", "", false);
    const double point[] = {1, 2, 3};
    EXPECT_EQ(CallRealFunction(parser.V, point), 1.5);
    std::string manyConstants = "u";
    for (int k = 2; k < 40; ++k) manyConstants += "+" + std::to_string(k) + ".5";
    for (const std::string& bad : {manyConstants + "+", std::string("sin(")}) {
        EXPECT_THROW(parser.ParseNewText(bad, "uvw", "", false), Exception) << bad;
        EXPECT_EQ(ThrownText([&] { CallRealFunction(parser.V, point); }), noCodeText)
            << "the function of the earlier compile must not run after " << bad;
    }
}

// Code far longer than a page gets a block sized to it.
TEST(LongFormula, CodeBeyondAPageRunsWhole) {
    std::string text = "cosh(0.5)";
    for (int k = 1; k < 300; ++k) text += "+cosh(0.5)";
    EXPECT_TRUE(Close(EvaluateConstantFormula(text), 300 * std::cosh(0.5), 1e-14));
}

}  // namespace
