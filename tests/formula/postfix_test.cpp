// The postfix text actorList of compiled formulas.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "formula/FunctionParser_32.h"
#include "tests/formula/FormulaTestSupport.h"
#include "tests/formula/token_dump.h"

namespace {

std::string ActorDump(TFunctionParser_32& parser, const std::string& text, const std::string& vars) {
    parser.ParseNewText(text, vars, "", false);
    return DumpItems(parser, parser.actorList);
}

std::string ActorDump(const std::string& text, const std::string& vars = "uvwxyz") {
    TFunctionParser_32 parser;
    return ActorDump(parser, text, vars);
}

struct PostfixCase {
    const char* formula;
    const char* postfix;
};

}  // namespace

TEST(Postfix, OperatorsGroupFromTheLeftAndPowersExpandIntoSquarings) {
    const PostfixCase cases[] = {
        {"u-v-w", "u v - w -"},
        {"u/v/w", "u v / w /"},
        {"u-v+w", "u v - w +"},
        {"u+v*w", "u v w * +"},
        {"(u+v)*w", "u v + w *"},
        {"-x*y", "x # y *"},
        {"-(x*y)", "x y * #"},
        {"pi*x", "p x *"},
        {"sin(x)cos(y)", "x B y A *"},
        {"x^2", "x D"},
        {"x^3", "x D x *"},
        {"x^6", "x D x * D"},
        {"x^(2)", "x D"},
        {"x^1.0", "x"},
        {"x^1", "x"},
        {"x^0", "1"},
        {"x^(-1)", "1 x /"},
        {"x^(-2)", "1 x D /"},
        {"x^y", "y x F * C"},
        {"x^y^z", "z y x F * C F * C"},
        {"x^y^2", "y D x F * C"},
        {"x^2^y", "y x D F * C"},
        {"x^3^2", "x D x * D"},
        {"-x^2", "x D #"},
        {"(-x)^2", "x # D"},
        {"x^2.5", "2.5 x F * C"},
        {"x^((2))", "2 x F * C"},
        {"2^x", "x 2 F * C"},
        {"x^2*y", "x D y *"},
        {"sin(x)^2", "x B D"},
        {"(x+y)^2", "x y + D"},
        {"x^pi", "p x F * C"},
        {"x^(2147483647)",
         "x D x * D x * D x * D x * D x * D x * D x * D x * D x * D x * D x * D x * "
         "D x * D x * D x * D x * D x * D x * D x * D x * D x * D x * D x * D x * D x "
         "* D x * D x * D x * D x * D x *"},
        // Values outside the signed 32-bit range are no integer exponents.
        {"x^2147483648", "2147483648 x F * C"},
        {"x^4294967298", "4294967298 x F * C"},
    };
    for (const PostfixCase& c : cases) EXPECT_EQ(ActorDump(c.formula), c.postfix) << "formula: " << c.formula;
}

TEST(Postfix, ConstantFormulaTakesEveryLetterFromPToZAsAVariable) {
    TFunctionParser_32 parser;
    EXPECT_EQ(ActorDump(parser, "2*p+z", ""), "2 p * z +");
    EXPECT_EQ(parser.argNum, 11);
    EXPECT_EQ(parser.usedVarsAndParams, "PZ");
    EXPECT_EQ(ActorDump(parser, "2*pi", ""), "2 p *");
}

TEST(Postfix, ParametersFollowTheVariablesAndTakeTheFirstDataSlots) {
    TFunctionParser_32 parser;
    parser.ParseNewText("s*u+3", "uvw", "st", false);
    // u is byte 1, the parameter s byte 4 (data[1]), the constant 3 byte 6 (data[3]).
    EXPECT_EQ(parser.actorList, std::string("\xFF\x04\xFF\x01*\xFF\x06+"));
    EXPECT_EQ(parser.parNum, 2);
    EXPECT_EQ(parser.dataLast, 3);
    EXPECT_EQ(parser.data[3], 3.0);
    EXPECT_EQ(parser.allVars, "UVWST");
}

TEST(Postfix, EachCompileStartsItsConstantsAgain) {
    TFunctionParser_32 parser;
    parser.ParseNewText("u+5+6", "uvw", "", false);
    parser.ParseNewText("v*7", "uvw", "", false);
    EXPECT_EQ(parser.actorList, std::string("\xFF\x02\xFF\x04*"));
    EXPECT_EQ(parser.dataLast, 1);
    EXPECT_EQ(parser.data[1], 7.0);
    EXPECT_EQ(parser.usedVarsAndParams, "V");
}

namespace {

// Postfix of base^m by squarings, written independently of the parser.
std::string PowerPostfix(const std::string& base, long m) {
    if (m == 1) return base;
    std::string text = PowerPostfix(base, m / 2) + " D";
    if (m % 2 == 1) text += " " + base + " *";
    return text;
}

std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

}  // namespace

// With 250 distinct constants the operand bytes run through every value from
// 4 to 253, those of '#', '(', ')', '*', '+', '-', '/', ';', '^', '1', 'p' and
// the function letters included; no scan may read them as characters.
TEST(Postfix, OperandBytesThatCollideWithCharactersStayOperands) {
    std::string formula;
    std::string expected;
    std::set<double> constants;
    for (int k = 0; constants.size() < 250; ++k) {
        const double c = k + 0.25;
        const std::string cText = Number(c);
        const double exponent = 100 + k;  // an integer exponent with a fresh slot
        std::string term;
        std::string postfix;
        switch (k % 6) {
            case 0:
                term = "(" + cText + ")^2";
                postfix = cText + " D";
                break;
            case 1:
                term = "(u-" + cText + ")^" + Number(exponent);
                postfix = PowerPostfix("u " + cText + " -", 100 + k);
                constants.insert(exponent);
                break;
            case 2:
                term = "(-" + cText + "*v)";
                postfix = cText + " # v *";
                break;
            case 3:
                term = "w^" + cText;
                postfix = cText + " w F * C";
                break;
            case 4:
                term = "sin(" + cText + "/u)^(-3)";
                postfix = "1 " + cText + " u / B D " + cText + " u / B * /";
                constants.insert(3);
                break;
            default:
                term = "(v^" + cText + "^" + Number(exponent) + "-u)";
                postfix = PowerPostfix(cText, 100 + k) + " v F * C u -";
                constants.insert(exponent);
                break;
        }
        constants.insert(c);
        if (k == 0) constants.insert(2);
        formula += (k == 0 ? "" : "+") + term;
        expected += (k == 0 ? "" : " ") + postfix + (k == 0 ? "" : " +");
    }
    ASSERT_EQ(constants.size(), 250u);
    TFunctionParser_32 parser;
    EXPECT_EQ(ActorDump(parser, formula, "uvw"), expected);
    EXPECT_EQ(parser.dataLast, 250);
}

TEST(Postfix, TheTwoHundredFiftiethConstantCompilesAndTheNextIsRefused) {
    std::string formula = "u";
    for (int k = 2; k <= 251; ++k) formula += "+" + std::to_string(k);
    TFunctionParser_32 parser;
    parser.ParseNewText(formula, "uvw", "", false);
    EXPECT_EQ(parser.dataLast, 250);
    EXPECT_EQ(static_cast<unsigned char>(parser.actorList[parser.actorList.size() - 2]), 253);
    // Repeating a constant takes no new slot.
    parser.ParseNewText(formula + "+2+251", "uvw", "", false);
    EXPECT_EQ(parser.dataLast, 250);
    EXPECT_EQ(formula_test::ThrownText([&] { parser.ParseNewText(formula + "+252", "uvw", "", false); }),
              "No puedo manejar tantas constantes.");
}

// An integral item 'S' '(' 0xFF c ')' is one operand to the power expansion
// and to the postfix, whatever its code byte c (here 16 and 41, the code of ')').
TEST(Postfix, IntegralItemsAreOperands) {
    TFunctionParser_32 parser;
    parser.argNum = 3;
    parser.data = {0.0, 2.0};  // operand byte 4 is the constant 2
    parser.dataLast = 1;
    std::string tokens = std::string("S(\xFF\x10)^\xFF\x04*\xFF\x01^S(\xFF)") + ")";
    parser.ExpandIntegerPowers(tokens);
    EXPECT_EQ(tokens, std::string("(D(S(\xFF\x10)))*\xFF\x01^S(\xFF)") + ")");
    EXPECT_EQ(TFunctionParser_32::PostfixOfSums(tokens), std::string("S\xFF\x10"
                                                                     "DS\xFF)\xFF\x01"
                                                                     "F*C*"));
}

// The postfix text takes time linear in the token text, whatever the shape:
// long chains of powers (whose atoms come out in reverse order) and deep
// brackets around long sums. A writer that copied the text at every level
// or every link would take hours on these.
TEST(Postfix, LongChainsAndDeepBracketsTakeLinearTime) {
    const std::string u = "\xFF\x01";
    struct Case {
        const char* shape;
        std::string tokens;
        std::string postfix;
    };
    constexpr std::size_t links = 2'000'000;
    constexpr std::size_t depth = 2000;
    constexpr std::size_t terms = 500'000;
    // u^v^v^...^v: the exponents, the base, then ln * exp for every link.
    Case chain{"power chain", u, ""};
    for (std::size_t k = 1; k < links; ++k) {
        chain.tokens += "^\xFF\x02";
        chain.postfix += "\xFF\x02";
    }
    chain.postfix += u;
    for (std::size_t k = 1; k < links; ++k) chain.postfix += "F*C";

    Case nested{"deep brackets", std::string(depth, '(') + u, u};
    for (std::size_t k = 1; k < terms; ++k) {
        nested.tokens += "+" + u;
        nested.postfix += u + "+";
    }
    nested.tokens += std::string(depth, ')');

    for (const Case* c : {&chain, &nested}) {
        const std::string postfix = TFunctionParser_32::PostfixOfSums(c->tokens);
        EXPECT_EQ(postfix.size(), c->postfix.size()) << c->shape;
        EXPECT_TRUE(postfix == c->postfix) << c->shape;
    }
}
