#pragma once
// Helpers shared by the formula tests: a relative comparison of doubles, the
// text of the Exception an action raises, the text a compile refuses a
// formula with, and the refusal texts that several test files check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"

namespace formula_test {

// |actual - expected| within `relative` of max(1, |expected|).
inline ::testing::AssertionResult Close(double actual, double expected, double relative = 4e-16) {
    if (std::abs(actual - expected) <= relative * std::max(1.0, std::abs(expected)))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected;
}

// The text of the Exception `action` raises, or "(no exception)".
template <class Action>
std::string ThrownText(Action&& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// The text the compiler refuses `formula` with (integrals over the unit cube),
// or "(no exception)" where it accepts it.
inline std::string CompileRefusal(const std::string& formula, const std::string& vars = "uvw",
                                  const std::string& pars = "", bool withIntegrals = true) {
    const double lower[] = {0, 0, 0};
    const double upper[] = {1, 1, 1};
    TFunctionParser_32 parser;
    return ThrownText([&] { parser.ParseNewText(formula, vars, pars, withIntegrals, lower, upper); });
}

inline constexpr const char* empty = "Quizás haya olvidado escribir algo.";
inline constexpr const char* misspelt = "Hay una función o variable mal escrita.";
inline constexpr const char* syntax = "Hay un defecto de sintaxis en la fórmula.";
inline constexpr const char* integralSyntax = "Sintaxis errónea de una integral";
inline constexpr const char* nestedIntegral = "No se permiten integrales dentro de integrales";

}  // namespace formula_test
