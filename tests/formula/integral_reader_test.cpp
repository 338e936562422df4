// Integrals in formulas as the compiler reads them: refusals with their
// texts, code bytes, and the tables a compile leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/FunctionParser_32.h"
#include "formula/IntegralEvaluation.h"
#include "formula/NativeCall.h"
#include "platform/Exception.h"
#include "tests/formula/FormulaTestSupport.h"

namespace {

using namespace formula_test;

const char* const useless = "Encontrada una integral inútil:  no depende de ninguna variable";
const char* const tooManyVariables = "Las integrales pueden depender a lo sumo de dos variables";
const char* const rIsAVariable = "La variable de integración R no puede ser una variable de la fórmula";

const double lowerCorner[] = {0, 0, 0};
const double upperCorner[] = {1, 1, 1};

TEST(IntegralReader, RefusesMalformedIntegralsWithTheirTexts) {
    struct Case {
        const char* formula;
        const char* message;
    };
    const Case cases[] = {
        {"INT(R;0;1)", useless},
        {"int(r*2;1;3)+u", useless},
        {"INT(R*U*V*W;0;1)", tooManyVariables},
        {"INT(U*R;V;W)", tooManyVariables},  // the limits count
        {"INT(U;0)", integralSyntax},
        {"INT(U;0;)", integralSyntax},
        {"INT(U;012)", integralSyntax},  // three characters but no second ';'
        {"INT()", integralSyntax},
        {"INT(U)", integralSyntax},
        {"u+INTEGRAL((u))", integralSyntax},
        {"INT(;0;1)", empty},
        {"INT(U;;1)", integralSyntax},  // fewer than three characters after the first ';'
        {"INT(U;;12)", empty},
        {"INT(INT(R;0;1);0;U)", nestedIntegral},
        {"INT(U;0;INTEGRAL(R;0;1))", nestedIntegral},
        {"INT(U;R;1)", misspelt},  // R is no variable of a limit
        {"INT(U;0;R)", misspelt},
        {"INT(U*R;0;1;2)", syntax},
        // (1e24)^13 integrates to more than a double holds.
        {"INT(U*EXP(R+100)^13;0;1)", "Desbordamiento de coma flotante."},
        // The overflow's infinity times 0 is also an invalid operation: the
        // overflow, which came first, is reported.
        {"INT(0*(U+R+2)^2147483647;0;1)", "Desbordamiento de coma flotante."},
    };
    for (const Case& c : cases) EXPECT_EQ(CompileRefusal(c.formula), c.message) << c.formula;
    EXPECT_EQ(CompileRefusal("INT(S*R;0;1)", "rs"), rIsAVariable);
}

// The code bytes of the integrals of a formula, in the order of actorList.
std::vector<int> IntegralCodes(const TFunctionParser_32& parser) {
    std::vector<int> codes;
    const std::string& list = parser.actorList;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const auto item = static_cast<unsigned char>(list[k]);
        if (item == TFunctionParser_32::operandMarker) {
            ++k;  // the operand byte is no item
        } else if (item == 'S') {
            codes.push_back(static_cast<unsigned char>(list[k + 2]));
            k += 2;
        }
    }
    return codes;
}

TEST(IntegralReader, GivesEachKindOfIntegralItsCodeBytes) {
    TFunctionParser_32 parser;
    parser.ParseNewText("INT(U*V*R;0;1) + INT(U*R;0;1) - integral(w;0;v)", "uvw", "", true, lowerCorner, upperCorner);
    EXPECT_EQ(IntegralCodes(parser), (std::vector<int>{16, 1, 32}));
    EXPECT_EQ(parser.lastIntegral1, 0);
    EXPECT_EQ(parser.lastIntegral2, 1);
    EXPECT_EQ(parser.intList1[0].var1, 0);
    EXPECT_EQ(parser.intList2[0].var1, 0);
    EXPECT_EQ(parser.intList2[0].var2, 1);
    EXPECT_EQ(parser.intList2[1].var1, 1);  // v before w, whatever the order of use
    EXPECT_EQ(parser.intList2[1].var2, 2);

    // Such a formula is evaluated only by an evaluator: the parser's own
    // value function is left unset and refuses to run.
    const double x[] = {0.5, 0.5, 0.5};
    EXPECT_EQ(parser.V, nullptr);
    EXPECT_THROW(CallRealFunction(parser.V, x), Exception);

    // A second compile starts again from the first record of each list.
    parser.ParseNewText("INT(W*R;0;1)", "uvw", "", true, lowerCorner, upperCorner);
    EXPECT_EQ(IntegralCodes(parser), (std::vector<int>{1}));
    EXPECT_EQ(parser.lastIntegral2, -1);
    EXPECT_EQ(parser.intList1[0].var1, 2);
}

// Up to 15 integrals of each kind fit the code byte; one more is refused
// instead of reading as the other kind or wrapping to 0.
TEST(IntegralReader, RefusesASixteenthIntegralOfOneKind) {
    const auto repeated = [](const std::string& integral, int count) {
        std::string formula = integral;
        for (int k = 1; k < count; ++k) formula += "+" + integral;
        return formula;
    };
    const char* const tooMany = "No puedo manejar tantas integrales.";
    TFunctionParser_32 parser;
    parser.ParseNewText(repeated("INT(U;0;1)", 15), "uvw", "", true, lowerCorner, upperCorner);
    EXPECT_EQ(IntegralCodes(parser).back(), 15);
    EXPECT_EQ(CompileRefusal(repeated("INT(U;0;1)", 16)), tooMany);
    EXPECT_EQ(CompileRefusal(repeated("INT(U*V;0;1)", 16)), tooMany);
}

// Tabulated integrals of a compile, evaluated from the parser's tables
// against the exact integrals.
TEST(IntegralReader, TabulatesTheIntegralsOfACompile) {
    struct Case {
        const char* formula;
        double (*exact)(double u, double v);
    };
    const Case cases[] = {
        {"INT(U*R;0;1)", [](double u, double) { return u / 2; }},
        {"INT(U*R;1;0)", [](double u, double) { return -u / 2; }},  // reversed limits
        // A minus after '(' inside a part, written '#' in the normalised text.
        {"int(exp(-r*u);0;1)", [](double u, double) { return -std::expm1(-u) / u; }},
        {"INT(-U;0;1)", [](double u, double) { return -u; }},
        {"INTEGRAL(U;0;V)", [](double u, double v) { return u * v; }},  // the limit counts
        {"INT(SIN(R);U;V)", [](double u, double v) { return std::cos(u) - std::cos(v); }},
    };
    const double lower[] = {0.5, -1, 0};
    const double upper[] = {2, 1, 1};
    for (const Case& c : cases) {
        TFunctionParser_32 parser;
        parser.ParseNewText(c.formula, "uvw", "", true, lower, upper);
        const int code = IntegralCodes(parser).at(0);
        for (double u : {0.5, 0.61, 1.3, 2.0}) {
            for (double v : {-1.0, -0.3, 0.8}) {
                const double x[] = {u, v, 0.5};
                const IntegralJet jet =
                    EvaluateIntegral(IntegralTables::Of(parser), code, x, nullptr, nullptr, IntegralOrder::Value);
                EXPECT_NEAR(jet.value, c.exact(u, v), 1e-4) << c.formula << " at " << u << ", " << v;
            }
        }
    }
}

// The compile also leaves the derivative tables: INT(U^2;0;1) is u^2 with
// derivatives 2u and 2; INT(U*V*R;0;1) is uv/2 with mixed derivative 1/2.
TEST(IntegralReader, CompileBuildsTheDerivativeTables) {
    TFunctionParser_32 parser;
    parser.ParseNewText("INT(U^2;0;1)*INT(U*V*R;0;1)", "uvw", "", true, lowerCorner, upperCorner);
    const std::vector<int> codes = IntegralCodes(parser);
    const IntegralTables tables = IntegralTables::Of(parser);
    const double x[] = {0.4, 0.7, 0.2};
    const double alongU[] = {1, 0, 0};
    const double alongUV[] = {1, 1, 0};
    const double w[] = {0, 0, 0};
    const IntegralJet square = EvaluateIntegral(tables, codes[0], x, alongU, w, IntegralOrder::Second);
    EXPECT_NEAR(square.value, 0.16, 1e-7);
    EXPECT_NEAR(square.first, 0.8, 1e-6);
    EXPECT_NEAR(square.second, 2.0, 1e-4);
    const IntegralJet product = EvaluateIntegral(tables, codes[1], x, alongUV, w, IntegralOrder::Second);
    EXPECT_NEAR(product.value, 0.14, 1e-7);
    EXPECT_NEAR(product.first, 0.55, 1e-6);
    EXPECT_NEAR(product.second, 1.0, 1e-4);  // 2 * d2/dudv
}

}  // namespace
