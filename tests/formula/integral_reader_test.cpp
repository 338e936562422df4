// Integrals in formulas as the compiler reads them: refusals with their
// texts, code bytes, and the tables a compile leaves.
#include <gtest/gtest.h>

#include <string>

#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"

namespace {

const char* const useless = "Encontrada una integral inútil:  no depende de ninguna variable";
const char* const tooManyVariables = "Las integrales pueden depender a lo sumo de dos variables";
const char* const integralSyntax = "Sintaxis errónea de una integral";
const char* const empty = "Quizás haya olvidado escribir algo.";
const char* const nested = "No se permiten integrales dentro de integrales";
const char* const misspelt = "Hay una función o variable mal escrita.";
const char* const syntax = "Hay un defecto de sintaxis en la fórmula.";
const char* const rIsAVariable = "La variable de integración R no puede ser una variable de la fórmula";

const double kLower[] = {0, 0, 0};
const double kUpper[] = {1, 1, 1};

std::string CompileError(const std::string& formula, const std::string& vars = "uvw")
{
    TFunctionParser_32 parser;
    try {
        parser.ParseNewText(formula, vars, "", true, kLower, kUpper);
    } catch (const Exception& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(IntegralReader, RefusesMalformedIntegralsWithTheirTexts)
{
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
        {"INT(INT(R;0;1);0;U)", nested},
        {"INT(U;0;INTEGRAL(R;0;1))", nested},
        {"INT(U;R;1)", misspelt},  // R is no variable of a limit
        {"INT(U;0;R)", misspelt},
        {"INT(U*R;0;1;2)", syntax},
    };
    for (const Case& c : cases) EXPECT_EQ(CompileError(c.formula), c.message) << c.formula;
    EXPECT_EQ(CompileError("INT(S*R;0;1)", "rs"), rIsAVariable);
}

} // namespace
