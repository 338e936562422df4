// The normalised text and the token text of formulas.
#include <gtest/gtest.h>

#include "formula/FunctionParser_32.h"
#include "tests/formula/FormulaTestSupport.h"
#include "tests/formula/token_dump.h"

namespace {

// Pairs a formula text with its expected output; both the normalisation tables and the token
// tables use it.
struct TextCase {
    const char* input;
    const char* expected;
};

std::string Normalised(const std::string& text) { return TFunctionParser_32::NormaliseText(text); }

// The state that a compile in the variables u, v, w sets up before its lexer
// runs.
void PrepareUvw(TFunctionParser_32& parser) {
    // Upper-case letters match the normalised text that the lexer reads. With argNum 3 and parNum
    // 0, the k-th new constant goes to data[k] and gets operand byte 3+k, so 2.5 in data[1] is
    // byte 4, as the operand test below checks.
    parser.allowedVars = parser.allVars = "UVW";
    parser.argNum = 3;
    parser.parNum = 0;
    parser.data.assign(8, 0.0);
    parser.dataLast = 0;
}

std::string TokenDump(const std::string& text) {
    TFunctionParser_32 parser;
    PrepareUvw(parser);
    // The lexer is fed normalised text, as a compile feeds it. DumpItems turns the token bytes
    // into readable items, such as "u * p".
    return DumpItems(parser, parser.TokeniseText(TFunctionParser_32::NormaliseText(text), true));
}

}  // namespace

// Only the first of several leading signs becomes '#' ("--x" gives "#-X"). A plain space between
// two digits or two letters becomes '*', while a tab or line break is dropped ("2\t3" gives "23").
// Letter runs stay joined for the lexer to split, and "**" becomes '^' even with a space inside.
// Comma and apostrophe become decimal points, square and curly brackets become round ones, and a
// backslash becomes '/'.
TEST(NormaliseText, WritesSignsProductsPowersAndBracketsInCanonicalForm) {
    const TextCase cases[] = {
        {"-x", "#X"},
        {"+x", "X"},
        {"++3", "3"},
        {"(-(x))", "(#(X))"},
        {"x+(-y)", "X+(#Y)"},
        {"(+x)", "(X)"},
        {"1-x", "1-X"},
        {"--x", "#-X"},
        {"2x", "2*X"},
        {"2 x", "2*X"},
        {"x2", "X*2"},
        {"x y", "X*Y"},
        {"xy", "XY"},
        {"x\ty", "XY"},
        {"x\ny", "XY"},
        {"x\r\ny", "XY"},
        {"2 3", "2*3"},
        {"23", "23"},
        {"2\t3", "23"},
        {"2(x)", "2*(X)"},
        {"(a)(b)", "(A)*(B)"},
        {"(x)y", "(X)*Y"},
        {"(x)2", "(X)*2"},
        {"x(y)", "X(Y)"},
        {"x**2", "X^2"},
        {"x* *2", "X^2"},
        {"x***2", "X^*2"},
        {"x^2", "X^2"},
        {"2,5", "2.5"},
        {"2'5", "2.5"},
        {"2.5", "2.5"},
        {"sin[x]", "SIN(X)"},
        {"sin{x}", "SIN(X)"},
        {"(x]", "(X)"},
        {"a\\b", "A/B"},
        {"x;y", "X;Y"},
        {" Sin ( x ) ", "SIN(X)"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Normalised(c.input), c.expected) << "input: " << c.input;
}

// Letter runs are split into declared variables, PI (shown as p) and function names, with '*'
// between the pieces. A variable before a bracket is a product, not a call ("u(v)" gives "u * ( v
// )"). Equal numbers in different spellings ("1.0" and "01") are dumped as the same value.
TEST(TokeniseText, SplitsLetterRunsIntoOperandsPiAndCalls) {
    const TextCase cases[] = {
        {"pi*u", "p * u"},
        {"piu", "p * u"},
        {"upi", "u * p"},
        {"uv", "u * v"},
        {"2u", "2 * u"},
        {"u(v)", "u * ( v )"},
        {"pi(v)", "p * ( v )"},
        {"usin(v)", "u * B ( v )"},
        {"pisin(v)", "p * B ( v )"},
        {"cosh(u)", "I ( u )"},
        {"wcosh(u)", "w * I ( u )"},
        {"sen(u)+log(v)", "B ( u ) + F ( v )"},
        {"argcosh(u)-acosh(v)", "P ( u ) - P ( v )"},
        {"1.0+01", "1 + 1"},
        {"u^2.5", "u ^ 2.5"},
        {"(u)(v)", "( u ) * ( v )"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(TokenDump(c.input), c.expected) << "input: " << c.input;
}

// Synonyms share one code letter. The lookup wants upper-case names, since "sin" gives '?'.
TEST(TokeniseText, AllFunctionNamesGiveTheirCodeLetters) {
    const TextCase cases[] = {
        {"COS", "A"},    {"SIN", "B"},      {"SEN", "B"},     {"EXP", "C"},     {"SQR", "D"},     {"SQRT", "E"},
        {"LN", "F"},     {"LOG", "F"},      {"TG", "G"},      {"TAN", "G"},     {"SH", "H"},      {"SINH", "H"},
        {"CH", "I"},     {"COSH", "I"},     {"TH", "J"},      {"TANH", "J"},    {"ARCSEN", "K"},  {"ASEN", "K"},
        {"ARCSIN", "K"}, {"ASIN", "K"},     {"ARCCOS", "L"},  {"ACOS", "L"},    {"ARCOS", "L"},   {"ARCTG", "M"},
        {"ARCTAN", "M"}, {"ATAN", "M"},     {"ABS", "N"},     {"COTG", "O"},    {"COTAN", "O"},   {"COT", "O"},
        {"ARGCH", "P"},  {"ACOSH", "P"},    {"ARCCOSH", "P"}, {"ARCTANH", "Q"}, {"ARGTANH", "Q"}, {"ARGTH", "Q"},
        {"ATANH", "Q"},  {"ARCSINH", "R"},  {"ASINH", "R"},   {"ARGSH", "R"},   {"ARGSINH", "R"}, {"ARGCOSH", "P"},
        {"INT", "S"},    {"INTEGRAL", "S"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(TFunctionParser_32::FunctionCodeOfName(c.input), c.expected[0]) << c.input;
        if (c.expected[0] != 'S') {  // integrals are read by their own reader
            EXPECT_EQ(TokenDump(std::string(c.input) + "(u)"), std::string(c.expected) + " ( u )");
        }
    }
    // Only whole names match: a known name followed by more letters gives '?'.
    EXPECT_EQ(TFunctionParser_32::FunctionCodeOfName("SINX"), '?');
    EXPECT_EQ(TFunctionParser_32::FunctionCodeOfName("sin"), '?');
}

// Each operand is 0xFF followed by its code byte. usedVarsAndParams lists the letters in the order
// of first use (W before U), each once.
TEST(TokeniseText, OperandBytesAreLetterPositionsAndConstantSlots) {
    TFunctionParser_32 parser;
    PrepareUvw(parser);
    const std::string tokens = parser.TokeniseText(TFunctionParser_32::NormaliseText("w+2.5*u+7+2.5"), true);
    // w is the third variable; the first constant takes byte 4, the next 5,
    // and the repeated 2.5 shares its slot.
    EXPECT_EQ(tokens, std::string("\xFF\x03+\xFF\x04*\xFF\x01+\xFF\x05+\xFF\x04"));
    EXPECT_EQ(parser.dataLast, 2);
    EXPECT_EQ(parser.data[1], 2.5);
    EXPECT_EQ(parser.data[2], 7.0);
    EXPECT_EQ(parser.usedVarsAndParams, "WU");
}

// The reader starts with ch holding the character at position. It leaves position on the last
// character of the number and ch holding that character. A trailing point is accepted ("12." gives
// 12), as are leading zeros, and long digit runs are read to the nearest double.
TEST(ReadNumber, ReadsDigitsWithOnePointAndStopsAtTheFirstOtherCharacter) {
    struct Case {
        const char* text;
        std::size_t start;
        double value;
        std::size_t end;
    };
    const Case cases[] = {
        {"2.5*X", 0, 2.5, 2},
        {"X+12.", 2, 12.0, 4},
        {"0.1", 0, 0.1, 2},
        {"007", 0, 7.0, 2},
        {"123456789012345678901234567890", 0, 123456789012345678901234567890.0, 29},
    };
    for (const Case& c : cases) {
        std::size_t position = c.start;
        char ch = c.text[c.start];
        EXPECT_EQ(TFunctionParser_32::ReadNumber(c.text, ch, position), c.value) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
        EXPECT_EQ(ch, c.text[c.end]) << c.text;
    }
}

// A value below the double range reads as 0 with position on its last digit. A value above the
// range raises the fixed "number too big" text instead of returning infinity.
TEST(ReadNumber, UnderflowReadsAsZeroAndOverflowIsRefused) {
    const std::string tiny = "0." + std::string(400, '0') + "1";
    std::size_t position = 0;
    char ch = '0';
    EXPECT_EQ(TFunctionParser_32::ReadNumber(tiny, ch, position), 0.0);
    EXPECT_EQ(position, tiny.size() - 1);

    const std::string huge = "1" + std::string(400, '0') + ".5";
    position = 0;
    ch = '1';
    EXPECT_EQ(formula_test::ThrownText([&] { TFunctionParser_32::ReadNumber(huge, ch, position); }),
              "Hay un número demasiado grande.");
}
