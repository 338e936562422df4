// Faults of the compiler itself raise InternalFault with their fixed text;
// formulas that the user got wrong are refused with a plain Exception.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "formula/InternalFault.h"
#include "formula/NativeCall.h"
#include "formula/PostfixItems.h"
#include "formula/X87RegisterStack.h"
#include "tests/formula/EvaluatorTestSupport.h"
#include "tests/formula/FormulaTestSupport.h"

namespace {

using evaluator_test::U;
using evaluator_test::V;

// "internal: <text>" for an InternalFault, "refused: <text>" for any other
// Exception, "(no exception)" otherwise.
std::string Outcome(const std::function<void()>& action) {
    // The InternalFault handler comes first, because a handler for Exception placed before it
    // would also take any InternalFault derived from Exception. Exceptions of other types escape
    // and fail the test.
    try {
        action();
    } catch (const InternalFault& e) {
        return std::string("internal: ") + e.what();
    } catch (const Exception& e) {
        return std::string("refused: ") + e.what();
    }
    return "(no exception)";
}

std::string Internal(const char* text) { return std::string("internal: ") + text; }

}  // namespace

// Misused code generators and hand-built broken postfix texts must give an InternalFault. User
// mistakes and a call without code must be plain refusals.
TEST(InternalFault, MisusedGeneratorsAndBrokenPostfixAreInternal) {
    struct Case {
        const char* what;
        std::function<void()> action;
        std::string expected;
    };
    const Case cases[] = {
        {"register outside the stack",
         [] {
             std::string bytes;
             // The x87 register stack has eight registers, so index 8 lies outside it.
             X87Emitter(bytes).Emit(X87RegOp::FLD, 8);
         },
         Internal(codeGenerationFaultText)},
        {"reload with two values held",
         [] {
             std::string bytes;
             X87Emitter code(bytes);
             std::uint8_t empty = 6;
             EmitReloadSpilledValue(code, empty);
         },
         Internal(codeGenerationFaultText)},
        {"value code of an unknown item",
         [] {
             TFunctionParser_32 parser;
             parser.argNum = 1;
             parser.data = {0.0};
             // The item list is built by hand, skipping the parser, so the unknown item 'Z'
             // reaches code generation.
             parser.actorList = U() + "Z";
             parser.GenerateCode();
         },
         Internal(codeGenerationFaultText)},
        {"value code leaving two values",
         [] {
             TFunctionParser_32 parser;
             parser.argNum = 2;
             parser.data = {0.0};
             // Two operands with no operator leave two values on the stack instead of one.
             parser.actorList = U() + V();
             parser.GenerateCode();
         },
         Internal(codeGenerationFaultText)},
        {"evaluator of a postfix text with an operator short of operands",
         [] {
             TEvaluator_32 evaluator;
             // The '+' operator has one operand where it needs two.
             evaluator_test::BuildPostfix(evaluator, U() + "+");
         },
         Internal(malformedPostfixText)},
        {"evaluator of an unknown item",
         [] {
             TEvaluator_32 evaluator;
             evaluator_test::BuildPostfix(evaluator, U() + "Z");
         },
         Internal(malformedPostfixText)},
        {"user formula with a syntax error",
         [] {
             TFunctionParser_32 parser;
             // A syntax error is the user's mistake, so it is refused with a plain Exception.
             parser.ParseNewText("u+", "uvw", "", false);
         },
         std::string("refused: ") + formula_test::syntax},
        {"call of a formula without code", [] { CallRealFunction(nullptr, nullptr); },
         std::string("refused: ") + noCodeText},
        {"well-formed formula", [] { EvaluateConstantFormula("2*(3+4)"); }, "(no exception)"},
    };
    for (const Case& c : cases) EXPECT_EQ(Outcome(c.action), c.expected) << c.what;
}
