// The parser object and its compile entry point.
#include "formula/FunctionParser_32.h"

#include <stdexcept>

#include "formula/CompilerRefusals.h"
#include "platform/Exception.h"

TFunctionParser_32 globalParser;

namespace {

// Accepts only the upper-case letters P..Z, so every letter string is passed through UpperCase
// before it is checked.
bool IsVariableLetter(char c) { return c >= 'P' && c <= 'Z'; }

std::string UpperCase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

}  // namespace

TFunctionParser_32::TFunctionParser_32() = default;

TFunctionParser_32::~TFunctionParser_32() = default;

void TFunctionParser_32::ParseNewText(const std::string& text, const std::string& vars, const std::string& pars,
                                      bool withIntegrals, std::span<const double> lowerCorner,
                                      std::span<const double> upperCorner) {
    // The previous V reads the previous data, which this compile replaces:
    // until GenerateCode installs new code there is no function to call.
    V = nullptr;
    // -1 marks "no integral table"; tokenising raises these when it reads an integral, and the
    // test before the derivative tables relies on it.
    lastIntegral1 = -1;
    lastIntegral2 = -1;

    // An empty vars gives all eleven letters P..Z, so argNum is 11.
    allowedVars = vars.empty() ? std::string("PQRSTUVWXYZ") : UpperCase(vars);
    argNum = static_cast<int>(allowedVars.size());
    for (std::size_t i = 0; i < allowedVars.size(); ++i) {
        if (!IsVariableLetter(allowedVars[i])) throw Exception(variableLetterText);
        // A repeated letter would give one operand two argument slots.
        if (allowedVars.find(allowedVars[i]) != i) throw Exception(repeatedLetterText);
    }
    allowedPars = UpperCase(pars);
    parNum = static_cast<int>(allowedPars.size());
    for (std::size_t i = 0; i < allowedPars.size(); ++i) {
        const char letter = allowedPars[i];
        // A parameter may not reuse a variable letter: vars "xy" with pars "x" raises.
        if (!IsVariableLetter(letter) || allowedVars.find(letter) != std::string::npos)
            throw Exception(parameterIsVariableText);
        if (allowedPars.find(letter) != i) throw Exception(repeatedLetterText);
    }
    allVars = allowedVars + allowedPars;
    usedVarsAndParams.clear();

    // Parameters take data[1..parNum] and dataLast starts at parNum, so constants are added after
    // them; with parNum 2, data has 10 slots and dataLast is 2.
    data.assign(static_cast<std::size_t>(parNum) + 8, 0.0);
    dataLast = static_cast<std::uint8_t>(parNum);

    if (withIntegrals) {
        // Integral tables are indexed by variable: a bound pair for each.
        const std::size_t n = lowerCorner.size();
        // More bounds than variables are accepted and kept; fewer raise.
        if (upperCorner.size() != n || n < allowedVars.size())
            throw std::invalid_argument("ParseNewText needs a lower and an upper bound per variable");
        minCorner.assign(lowerCorner.begin(), lowerCorner.end());
        maxCorner.assign(upperCorner.begin(), upperCorner.end());
        jump1.resize(n);
        invJump1.resize(n);
        jump2.resize(n);
        invJump2.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Grid steps of the two tables, with their reciprocals: bounds 0 and 1 give jump1 =
            // 1/512 with invJump1 = 512, and jump2 = 1/128 with invJump2 = 128.
            jump1[i] = (maxCorner[i] - minCorner[i]) / 512;
            invJump1[i] = 1 / jump1[i];
            jump2[i] = (maxCorner[i] - minCorner[i]) / 128;
            invJump2[i] = 1 / jump2[i];
        }
    }

    // Tokenising must come first: it fills data with the constants and reads any integral before
    // the passes and GenerateCode use them.
    std::string tokens = TokeniseText(NormaliseText(text), withIntegrals);
    CheckSyntax(tokens);
    ExpandIntegerPowers(tokens);
    actorList = PostfixOfSums(tokens);

    GenerateCode();

    if (lastIntegral1 >= 0 || lastIntegral2 >= 0) {
        BuildIntegralFirstDerivatives();
        BuildIntegralSecondDerivatives();
    }
}
