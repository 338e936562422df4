// Fuzz target over the formula compiler: the front end, the value code and
// the evaluator's three functions. The first byte chooses the variables and
// the parameters; the rest is the formula text. Integrals stay off:
// tabulating one costs thousands of quadratures by design, which would drown
// the search in slow inputs. Every input must either be refused with an
// Exception other than an InternalFault or leave a well-formed postfix text
// whose value code leaves exactly one value, and from which an evaluator
// builds whose ff, FirstD and SecondD each leave one value too and, where
// none raises, the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "formula/InternalFault.h"
#include "formula/NativeCall.h"
#include "formula/PostfixItems.h"
#include "platform/Exception.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Walks actorList as a stack machine: every operand index must address a
// variable or a filled data slot, every operator must find its operands, and
// one value must remain.
void CheckPostfix(const TFunctionParser_32& parser) {
    const std::string& postfix = parser.actorList;
    int depth = 0;
    for (std::size_t i = 0; i < postfix.size(); ++i) {
        const unsigned char item = static_cast<unsigned char>(postfix[i]);
        const PostfixItemRow* row = RowOfItem(item);
        // Integrals stay off, so every item is one byte or an operand.
        Require(row != nullptr && row->item != PostfixItem::integral && depth >= row->arity);
        if (row->item == PostfixItem::operand) {
            Require(i + 1 < postfix.size());
            const int t = static_cast<unsigned char>(postfix[++i]);
            Require(t >= 1 && t <= parser.argNum + parser.dataLast);
            Require(t <= parser.argNum || static_cast<std::size_t>(t - parser.argNum) < parser.data.size());
        }
        depth += 1 - row->arity;
    }
    Require(depth == 1);
}

// Runs one generated function through its checked call. Floating-point
// failures are the formula's; an internal fault (code that leaves the x87
// stack other than with its one result, a generator that misused its
// emitter) is a fault of the compiler. Whether it returned.
template <class Call>
bool Returns(Call&& call) {
    try {
        call();
        return true;
    } catch (const InternalFault&) {
        __builtin_trap();
    } catch (const Exception&) {
        return false;
    }
}

// Integer powers expand some short texts into postfix texts of many
// kilobytes, whose three functions (the second-derivative code alone near a
// megabyte) take seconds to generate under the fuzzing instrumentation, as
// long as the front end takes on them; evaluators are built for postfix
// texts up to this length, far beyond what a user types.
constexpr std::size_t evaluatorPostfixLimit = 4096;

// The derivative code computes every value as the value code does, spills
// included, so where all three functions return they agree to the bit.
void CheckEvaluator(TFunctionParser_32& parser, const double* arguments) {
    static TEvaluator_32 evaluator;  // rebuilt in place, as the program does
    Require(Returns([&] { evaluator.Build(parser); }));
    double value = 0, first[2], second[3];
    const bool ran = Returns([&] { value = CallRealFunction(evaluator.ff, arguments); });
    const bool ranFirst = Returns([&] { evaluator.FirstD(arguments, first); });
    const bool ranSecond = Returns([&] { evaluator.SecondD(arguments, second); });
    if (ran && ranFirst) Require(first[0] == value);
    if (ran && ranSecond) Require(second[0] == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    static const char* const variableSets[] = {"uvw", "", "xyz", "uvwr"};
    static const char* const parameterSets[] = {"", "st"};
    const unsigned mode = bytes[0];
    const std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    // One parser for the whole run, so that compiles follow one another.
    static TFunctionParser_32 parser;
    try {
        parser.ParseNewText(text, variableSets[mode & 3], parameterSets[(mode >> 2) & 1], false);
    } catch (const InternalFault&) {
        __builtin_trap();
    } catch (const Exception&) {
        return 0;
    }
    CheckPostfix(parser);
    // The point, then the two directions of SecondD (three doubles each for
    // up to four variables).
    const double arguments[12] = {0.5, -1.25, 2.0, 0.0, 1e-3, 3.0, -0.75, 1.5, 10.0, -2.0, 0.25, 0.125};
    Returns([&] { CallRealFunction(parser.V, arguments); });
    if (parser.actorList.size() <= evaluatorPostfixLimit) CheckEvaluator(parser, arguments);
    return 0;
}
