// The value code generator on postfix texts written directly, independent of
// the lexer: operands, spills and reloads, every function letter and guards.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "platform/Exception.h"
#include "tests/formula/FormulaTestSupport.h"

namespace {

using formula_test::Close;

// Postfix builders: the operand item of byte t, and an item sequence.
std::string Operand(int t) { return std::string{'\xFF', static_cast<char>(t)}; }

class ValueCodeGenerator : public ::testing::Test {
protected:
    // Compiles a postfix text in `variables` arguments; constants[k] becomes
    // data[k + 1], operand byte variables + 1 + k.
    void Compile(const std::string& postfix, int variables, std::vector<double> constants = {}) {
        parser.argNum = variables;
        parser.data = {0.0};
        parser.data.insert(parser.data.end(), constants.begin(), constants.end());
        parser.actorList = postfix;
        parser.GenerateCode();
    }
    double Run(std::vector<double> arguments) { return CallRealFunction(parser.V, arguments.data()); }
    double ValueOf(char letter, double x) {
        Compile(Operand(1) + letter, 1);
        return Run({x});
    }
    TFunctionParser_32 parser;
};

// Every function letter against the standard library inside its domain.
TEST_F(ValueCodeGenerator, FunctionLettersAgreeWithTheStandardLibrary) {
    struct Case {
        char letter;
        std::function<double(double)> reference;
        std::vector<double> points;
    };
    const std::vector<double> anywhere{-7.25, -1.5, -0.3, 0.4, 2.0, 9.75};
    const std::vector<double> unit{-0.95, -0.5, 0.0, 0.25, 0.9};
    const std::vector<double> positive{1e-8, 0.3, 1.0, 2.5, 1e6};
    const Case cases[] = {
        {'A', [](double x) { return std::cos(x); }, anywhere},
        {'B', [](double x) { return std::sin(x); }, anywhere},
        {'C', [](double x) { return std::exp(x); }, {-40.0, -1.5, 0.0, 0.7, 30.0, 51.0}},
        {'D', [](double x) { return x * x; }, anywhere},
        {'E', [](double x) { return std::sqrt(x); }, positive},
        {'F', [](double x) { return std::log(x); }, positive},
        {'G', [](double x) { return std::tan(x); }, anywhere},
        {'H', [](double x) { return std::sinh(x); }, {-20.0, -1.0, -1e-3, 0.5, 3.0}},
        {'I', [](double x) { return std::cosh(x); }, {-20.0, -1.0, 0.0, 0.5, 3.0}},
        {'J', [](double x) { return std::tanh(x); }, {-20.0, -1.0, -0.2, 0.5, 3.0}},
        {'K', [](double x) { return std::asin(x); }, unit},
        {'L', [](double x) { return std::acos(x); }, unit},
        {'M', [](double x) { return std::atan(x); }, anywhere},
        {'N', [](double x) { return std::abs(x); }, anywhere},
        {'O', [](double x) { return 1 / std::tan(x); }, anywhere},
        {'P', [](double x) { return std::acosh(x); }, {1.0, 1.25, 3.0, 1e5}},
        {'Q', [](double x) { return std::atanh(x); }, unit},
        {'R', [](double x) { return std::asinh(x); }, {-1e9, -3.0, -0.1, 0.0, 0.2, 4.0, 1e9}},
    };
    for (const Case& c : cases)
        for (double x : c.points)
            EXPECT_TRUE(Close(ValueOf(c.letter, x), c.reference(x), 2e-15)) << c.letter << "(" << x << ")";
}

// The guards replace the faults of a function outside its domain by fixed
// values; the arithmetic inside them never raises.
TEST_F(ValueCodeGenerator, GuardsGiveTheirFixedValues) {
    const double pi = std::numbers::pi;
    struct Case {
        char letter;
        double x;
        double expected;
    };
    const Case cases[] = {
        {'E', -1.0, 0.0},
        {'E', 0.0, 0.0},
        {'F', 0.0, -75.0},
        {'F', -1.0, -75.0},
        {'C', 100.0, 1e24},
        {'C', -100.0, 1e-24},
        {'K', 2.0, pi / 2},
        {'K', -2.0, -pi / 2},
        {'K', 1.0, pi / 2},
        {'L', 2.0, 0.0},
        {'L', -2.0, pi},
        {'L', -1.0, pi},
        {'P', 0.5, 0.0},
        {'P', -3.0, 0.0},
        {'Q', 1.0, 1e24},
        {'Q', -3.0, -1e24},
        {'Q', -1.0, -1e24},
        {'O', 0.0, 1e24},
        {'H', 200.0, (1e24 - 1e-24) / 2},
        {'J', 200.0, 1.0},
        {'J', -200.0, -1.0},
    };
    for (const Case& c : cases) EXPECT_TRUE(Close(ValueOf(c.letter, c.x), c.expected)) << c.letter << "(" << c.x << ")";
}

// a / b with b = 0 is a * 1e24.
TEST_F(ValueCodeGenerator, DivisionByZeroGivesTheBigMultiple) {
    Compile(Operand(1) + Operand(2) + "/", 2);
    for (auto [a, expected] : {std::pair{1.0, 1e24}, {0.0, 0.0}, {-2.0, -2e24}})
        EXPECT_EQ(Run({a, 0.0}), expected) << a;
    EXPECT_EQ(Run({3.0, 4.0}), 0.75);
}

// Just beyond one period (the x87's pi or 2 pi, above the nearest double)
// the argument is reduced by that period, which leaves a tiny remainder
// whose sine and tangent are the remainder itself; just below it the
// argument is kept and the instruction's own reduction gives the closed
// form. A NaN argument still raises.
TEST_F(ValueCodeGenerator, ArgumentsAroundOnePeriod) {
    const long double pi = std::numbers::pi_v<long double>;
    struct Case {
        char letter;
        long double period;
        double (*reference)(double);
    };
    const Case cases[] = {{'B', 2 * pi, [](double x) { return std::sin(x); }},
                          {'G', pi, [](double x) { return std::tan(x); }}};
    for (const Case& c : cases) {
        const double below = static_cast<double>(c.period);  // the nearest double is below
        ASSERT_LT(below, c.period);
        for (const double sign : {1.0, -1.0}) {
            const double inside = sign * below;
            const double beyond = sign * std::nextafter(below, 10.0);
            EXPECT_TRUE(Close(ValueOf(c.letter, inside), c.reference(inside), 1e-3 * std::abs(c.reference(inside))))
                << c.letter << " at " << inside;
            EXPECT_EQ(ValueOf(c.letter, beyond), static_cast<double>(beyond - sign * c.period))
                << c.letter << " at " << beyond;
        }
        EXPECT_THROW(ValueOf(c.letter, std::nan("")), Exception) << c.letter;
    }
}

// Arguments far beyond 2^63 periods are reduced completely, so sine,
// cosine, tangent and cotangent still act and agree with each other.
TEST_F(ValueCodeGenerator, HugeTrigonometricArgumentsAreReducedCompletely) {
    // x^16 of the largest double is near the top of the 80-bit range.
    const std::string huge16 = Operand(1) + "DDDD";
    for (const std::string& argument : {Operand(1), huge16}) {
        for (double x : {1e24, 1e300, DBL_MAX}) {
            if (argument != Operand(1) && x != DBL_MAX) continue;
            Compile(argument + "B", 1);
            const double s = Run({x});
            Compile(argument + "A", 1);
            const double c = Run({x});
            Compile(argument + "G", 1);
            const double t = Run({x});
            Compile(argument + "O", 1);
            const double ct = Run({x});
            EXPECT_TRUE(Close(s * s + c * c, 1.0, 1e-15)) << x;
            EXPECT_TRUE(Close(t, s / c, 1e-14)) << x;
            EXPECT_TRUE(Close(ct * t, 1.0, 1e-14)) << x;
        }
    }
}

// Postfix of x1 + (x2 + (... + f(xn))) with every operand pending: the
// registers overflow into the processor stack and come back for the sums.
std::string NestedSum(int pending, const std::string& innermost) {
    std::string postfix;
    for (int k = 1; k <= pending; ++k) postfix += Operand(1 + (k - 1) % 3);
    return postfix + innermost + std::string(pending, '+');
}

// The sum of the operands that NestedSum puts below its innermost item.
double SumBelow(int pending, const std::vector<double>& point) {
    double sum = 0;
    for (int k = pending; k >= 1; --k) sum = point[(k - 1) % 3] + sum;
    return sum;
}

TEST_F(ValueCodeGenerator, SpilledValuesComeBackUnchanged) {
    const std::vector<double> point{0.5, -1.25, 2.0};
    for (int pending : {7, 8, 9, 12, 20}) {
        Compile(NestedSum(pending, Operand(2)), 3);
        EXPECT_EQ(Run(point), SumBelow(pending, point) + point[1]) << pending << " pending";
    }
}

// Each item with seven or more values below it still has the registers its
// code needs: the result equals that of the item alone plus the sum below.
TEST_F(ValueCodeGenerator, EveryItemWorksWithTheRegistersFull) {
    const std::vector<double> point{0.5, -0.25, 0.75};
    for (char letter : std::string("ABCDEFGHIJKLMNOPQR#")) {
        const double x = letter == 'P' ? 1.5 : 0.75;  // operand byte 4: the constant 1.5
        const double alone = ValueOf(letter, x);
        for (int pending : {7, 8, 10}) {
            Compile(NestedSum(pending, Operand(letter == 'P' ? 4 : 3) + letter), 3, {1.5});
            EXPECT_TRUE(Close(Run(point), SumBelow(pending, point) + alone, 1e-15))
                << letter << " with " << pending << " pending";
        }
    }
    for (char op : std::string("+-*/")) {
        const double a = 0.5, b = 0.75;
        const double value = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
        for (int pending : {6, 7, 8}) {
            Compile(NestedSum(pending, Operand(1) + Operand(3) + op), 3);
            EXPECT_TRUE(Close(Run(point), SumBelow(pending, point) + value)) << op << " with " << pending;
        }
    }
}

TEST_F(ValueCodeGenerator, LoadsConstantsOneAndPi) {
    Compile(Operand(2) + "1+p*", 1, {2.5});
    EXPECT_TRUE(Close(Run({0.0}), 3.5 * std::numbers::pi));
}

// A formula holding an integral gets no value function of its own.
TEST_F(ValueCodeGenerator, LeavesNoFunctionForAnIntegral) {
    Compile(Operand(1) + "S" + Operand(0) + "+", 1);
    EXPECT_EQ(parser.V, nullptr);
    EXPECT_THROW(Run({0.0}), Exception);
}

// A recompile reuses the block; the new code is in force.
TEST_F(ValueCodeGenerator, RecompilesIntoTheSameParser) {
    Compile(Operand(1) + "D", 1);
    EXPECT_EQ(Run({3.0}), 9.0);
    Compile(Operand(1) + Operand(2) + "-", 1, {1.0 / 8});
    EXPECT_EQ(Run({3.0}), 2.875);
}

}  // namespace
