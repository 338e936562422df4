// Every refusal of a compile, with its exact text.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"
#include "tests/formula/FormulaTestSupport.h"

namespace {

using namespace formula_test;

// Defaults are the variables u, v, w, no parameters and integrals allowed, so each case sets only
// the fields it needs.
struct ErrorCase {
    std::string formula;
    const char* message;
    const char* vars = "uvw";
    const char* pars = "";
    bool withIntegrals = true;
};

// Refusal texts are compared exactly, so any change of wording in the parser must be copied here.
const char* const badCharacter = "Ha utilizado un carácter no permitido.";
const char* const brackets = "Compruebe, por favor, los paréntesis.";
const char* const badNumber = "Hay un número mal escrito.";
const char* const tooLong = "La fórmula es demasiado larga.";
const char* const tooDeep = "Hay demasiados paréntesis anidados.";

// Wraps inner in depth pairs of round brackets, so Nested(2, "u") is "((u))".
std::string Nested(int depth, const std::string& inner) {
    return std::string(depth, '(') + inner + std::string(depth, ')');
}

// Joins times copies of text, so Repeated("^2", 3) is "^2^2^2".
std::string Repeated(const std::string& text, int times) {
    std::string result;
    for (int k = 0; k < times; ++k) result += text;
    return result;
}

// The formula is cut to 80 characters in the failure message, because some cases are thousands of
// characters long.
void ExpectRefused(const ErrorCase& c) {
    EXPECT_EQ(CompileRefusal(c.formula, c.vars, c.pars, c.withIntegrals), c.message)
        << "formula: " << c.formula.substr(0, 80);
}

}  // namespace

// Texts that hold only signs or blanks count as empty. The bracket check runs before the character
// check ("u)$"). A number needs a digit before its point, and "1e3" has no exponent notation, so
// its e is an unknown letter. "sin u" normalises to a product, which leaves SIN as a bare name.
// Without integrals any INT is refused as nested; with integrals, letters joined before INT give
// the integral syntax text.
TEST(ParseErrors, LexerRefusals) {
    const ErrorCase cases[] = {
        {"", empty},
        {" \t\r\n", empty},
        {"+", empty},
        {"++", empty},
        {"x$", badCharacter, "xyz"},
        {"\xC3\xA9", badCharacter},  // an accented letter in UTF-8
        {"u_1", badCharacter},
        {"u=1", badCharacter},
        {"u)", brackets},
        {"u)$", brackets},  // the bracket check comes first
        {"(u", brackets},
        {"((u)", brackets},
        {"u)(", brackets},
        {".5", badNumber},
        {"2*.5", badNumber},
        {"1.2.3", badNumber},
        {"1e3", misspelt},
        {"ip", misspelt},
        {"a", misspelt},
        {"x", misspelt},
        {"ash(u)", misspelt},
        {"foo(u)", misspelt},
        {"sin u", misspelt},
        {"int(u;0;1)", nestedIntegral, "uvw", "", false},
        {"integral(u;0;1)", nestedIntegral, "uvw", "", false},
        {"uint(u;0;1)", nestedIntegral, "uvw", "", false},
        {"int(r;0;1)", nestedIntegral, "", "", false},
        // Letters before INT would leave the integral's arguments unread.
        {"uint(u;0;1)", integralSyntax},
        {"piintegral(u;0;1)", integralSyntax},
        {"int()", integralSyntax},
    };
    for (const ErrorCase& c : cases) ExpectRefused(c);
}

// A sign after an operator is refused ("2*-3", "u^-2"), so '#' is accepted only at the start or
// after '('.
TEST(ParseErrors, SyntaxRefusals) {
    const ErrorCase cases[] = {
        {"()", syntax},
        {"sin()", syntax},
        {"(+)", syntax},
        {"2*-3", syntax},
        {"u^-2", syntax},
        {"-", syntax},
        {"--u", syntax},
        {"u+", syntax},
        {"u*", syntax},
        {"(u-)", syntax},
        {"sin", misspelt},
        {"u***2", syntax},
        {"u/", syntax},
        {"2sin", misspelt},
        {"(u)(", brackets},
        {"u^", syntax},
        // A ';' outside an integral has no meaning.
        {"u;v", syntax},
        {"(u;v)", syntax},
        {";", syntax},
        {"u;", syntax},
    };
    for (const ErrorCase& c : cases) ExpectRefused(c);
}

// Token texts that no formula text produces directly.
TEST(ParseErrors, CheckSyntaxWalksTokenItems) {
    struct Case {
        std::string tokens;
        bool accepted;
    };
    const Case cases[] = {
        {"#1*1", true},
        {"(#1)*1", true},
        {"A(1)", true},
        {"S(\xFF\x10)", true},
        // Operand bytes equal to '(', ')', ';', '#' and a function letter.
        {"\xFF(", true},
        {"\xFF)+\xFF;", true},
        {"\xFF#*\xFF"
         "A",
         true},
        {"A", false},
        {"#", false},
        {"(", false},
        {"1A(1)", false},
        {"\xFF\x01\xFF\x02", false},
        {"1;1", false},
        {"1^#1", false},
        {"1\x7F", false},
        {"1*a", false},
    };
    for (const Case& c : cases) {
        if (c.accepted) {
            EXPECT_NO_THROW(TFunctionParser_32::CheckSyntax(c.tokens)) << c.tokens;
        } else {
            EXPECT_THROW(TFunctionParser_32::CheckSyntax(c.tokens), Exception) << c.tokens;
        }
    }
}

// Variable letters must lie from p to z. The parameter cases "u" (also a variable) and "a" get the
// same text, and a letter repeated in either list is refused.
TEST(ParseErrors, VariableAndParameterLetters) {
    const ErrorCase cases[] = {
        {"u", "Las variables permitidas han de estar entre 'p' y 'z'", "uva"},
        {"u", "Las variables permitidas han de estar entre 'p' y 'z'", "u1"},
        {"u", "Un parámetro no puede ser también una variable", "uvw", "u"},
        {"u", "Un parámetro no puede ser también una variable", "uvw", "a"},
        {"u", "Hay una variable o un parámetro repetido.", "uvu"},
        {"u", "Hay una variable o un parámetro repetido.", "uvw", "ss"},
    };
    for (const ErrorCase& c : cases) ExpectRefused(c);
}

// Caps that keep hostile input from exhausting memory or the stack.
TEST(ParseErrors, HostileInputIsRefusedBeyondTheCaps) {
    // Blank text one character over the cap is refused as too long, so the length check comes
    // before the blanks are dropped. "u+" plus maxFormulaLength-1 digits is exactly one over. Deep
    // nesting that is also too long gives the length text. Large integer exponents push the text
    // past the length cap once expanded into squarings, while 240 nested powers or 4999 chained
    // squarings go past the depth cap.
    const ErrorCase cases[] = {
        {std::string(TFunctionParser_32::maxFormulaLength + 1, ' '), tooLong},
        {"u+" + std::string(TFunctionParser_32::maxFormulaLength - 1, '1'), tooLong},
        {Nested(10000, "u"), tooLong},
        {Nested(TFunctionParser_32::maxBracketDepth + 1, "u"), tooDeep},
        {"u^2147483647^2147483647^2147483647", tooLong},
        {"u^65535^65535^65535^65535", tooLong},
        // Deep enough only once the powers are expanded into squarings.
        {Nested(240, "u^2147483647"), tooDeep},
        {"u" + Repeated("^2", 4999), tooDeep},
        // Exponents that no 64-bit integer holds cannot be tested for integrality.
        {"u^9223372036854775808", "Operación de coma flotante no válida."},
        {"u^(-100000000000000000000000)", "Operación de coma flotante no válida."},
        {"u+1" + std::string(400, '0'), "Hay un número demasiado grande."},
    };
    for (const ErrorCase& c : cases) ExpectRefused(c);
}

// Formulas exactly at the caps compile. maxBracketDepth brackets around u leave just the operand
// u, since brackets do not reach the postfix. 9223372036854774784 is accepted as an exponent,
// while the "u^9223372036854775808" case above is refused. The longest sum grows in six-character
// steps while it stays within maxFormulaLength.
TEST(ParseErrors, TheCapsLeaveRoomForRealFormulas) {
    TFunctionParser_32 parser;
    parser.ParseNewText(Nested(TFunctionParser_32::maxBracketDepth, "u"), "uvw", "", false);
    EXPECT_EQ(parser.actorList, std::string("\xFF\x01"));
    parser.ParseNewText("u^2147483647*v^(-2147483647)+w^9223372036854774784", "uvw", "", false);
    std::string longest = "u";
    while (longest.size() + 6 <= TFunctionParser_32::maxFormulaLength) longest += "+v^3*w";
    parser.ParseNewText(longest, "uvw", "", false);
    parser.ParseNewText(Repeated("u^(", 250) + "v" + Repeated(")", 250), "uvw", "", false);
}

// Each case that is refused has fewer bound entries than the count of variables, or no bounds at
// all. The accepted compile declares two variables but passes three-entry bounds, and it gets
// three jump2 entries.
TEST(ParseErrors, IntegralCompilesNeedABoundPairPerVariable) {
    TFunctionParser_32 parser;
    const double two[] = {0, 0};
    const double lower[] = {0, 0, 0};
    const double upper[] = {1, 1, 1};
    EXPECT_THROW(parser.ParseNewText("u", "uvw", "", true, two, upper), std::invalid_argument);
    EXPECT_THROW(parser.ParseNewText("u", "uvw", "", true, lower, two), std::invalid_argument);
    EXPECT_THROW(parser.ParseNewText("u", "uvw", "", true), std::invalid_argument);
    EXPECT_THROW(parser.ParseNewText("u", "uvwx", "", true, lower, upper), std::invalid_argument);
    parser.ParseNewText("u", "uv", "", true, lower, upper);
    EXPECT_EQ(parser.jump2, std::vector<double>(3, 1.0 / 128));
    parser.ParseNewText("u", "uvw", "", false);  // without integrals no bounds are read
}
