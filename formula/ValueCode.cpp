// The parser's value code generator: turns actorList into native x87 code,
// installs it and points V at it; and the evaluation of constant formulas.
#include <numbers>

#include "formula/CompilerRefusals.h"
#include "formula/FunctionParser_32.h"
#include "formula/InternalFault.h"
#include "formula/NativeCall.h"
#include "formula/PostfixItems.h"
#include "formula/ValueSequences.h"
#include "platform/Exception.h"
#include "platform/ExecutableMemory.h"

namespace {

// The guards of the parser's code. Constant-initialised, so they are in
// place before any parser, globalParser included, is constructed.
constinit const GuardConstants parserGuards{
    std::numbers::pi / 2,  // halfPi
    1e24,  // bigValue
    -1e24,  // minusBigValue
    1e-24,  // smallValue
    75.0,  // guardExponent
};

// The guarded sequences of the parser's constants, built on first use; every
// parser shares them read-only.
const GuardedSnippets& ParserSnippets() {
    static const GuardedSnippets snippets = BuildGuardedSnippets(parserGuards);
    return snippets;
}

}  // namespace

// A formula that holds an integral gets no V: it is evaluated only by the
// evaluator's functions, which generate the integral calls.
void TFunctionParser_32::GenerateCode() {
    V = nullptr;
    std::string bytes;
    std::uint8_t emptyRegisters = 8;
    X87Emitter code(bytes);
    const ValueCodeSetting setting{argNum, data, &parserGuards, &ParserSnippets()};
    for (std::size_t i = 0; i < actorList.size(); ++i) {
        const auto item = static_cast<unsigned char>(actorList[i]);
        if (item == static_cast<unsigned char>(PostfixItem::integral)) return;
        const auto operand = static_cast<unsigned char>(item == operandMarker ? actorList.at(++i) : 0);
        EmitValueItem(code, emptyRegisters, setting, item, operand);
    }
    // Exactly the result is left on the x87 stack.
    if (emptyRegisters != 7) throw InternalFault(codeGenerationFaultText);
    code.EmitReturn();
    if (!VBlock) VBlock = std::make_unique<ExecutableMemory>();
    InstallGeneratedCode(*VBlock, bytes);
    V = reinterpret_cast<RealFunction>(const_cast<void*>(VBlock->Entry()));
}

// Without variables named, the code reads no argument, so none is passed.
double EvaluateConstantFormula(const std::string& text) {
    TFunctionParser_32 parser;
    parser.ParseNewText(text, "", "", false);
    if (!parser.usedVarsAndParams.empty()) throw Exception(constantWithVariableText);
    return CallRealFunction(parser.V, nullptr);
}
