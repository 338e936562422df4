// Reading of the integrals of a formula: 'INT(f;a;b)' or 'INTEGRAL(f;a;b)',
// the integral of f from a to b in the integration variable R.
#include <algorithm>

#include "formula/CompilerRefusals.h"
#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"

namespace {

// A part of the arguments as the user wrote it: the normalised text from
// which the parts are cut has already turned a minus after '(' into '#', and
// the part is normalised again by its own compile.
std::string PartText(const std::string& text, std::size_t begin, std::size_t end) {
    std::string part = text.substr(begin, end - begin);
    std::replace(part.begin(), part.end(), '#', '-');
    return part;
}

// The next ';' from `from` outside brackets, so that the separators of an
// integral wrongly written inside a part do not split the outer arguments
// (that integral is then refused for what it is).
std::size_t NextSeparator(const std::string& text, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '(') ++depth;
        if (text[i] == ')') --depth;
        if (text[i] == ';' && depth == 0) return i;
    }
    return std::string::npos;
}

}  // namespace

std::uint8_t TFunctionParser_32::ReadIntegralArguments(const std::string& text, std::size_t& position) {
    std::string argumentText;
    int depth = 1;
    for (++position; position < text.size(); ++position) {
        const char c = text[position];
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
        argumentText += c;
    }
    if (argumentText.empty()) throw Exception(integralSyntaxText);
    return ParseIntegralArguments(argumentText);
}

std::uint8_t TFunctionParser_32::ParseIntegralArguments(const std::string& argumentText) {
    // R is appended to the formula's variables for the integrand: it cannot
    // be one of them.
    if (allowedVars.find('R') != std::string::npos) throw Exception(integrationVariableText);
    TFunctionParser_32 integrandParser;
    TFunctionParser_32 lowerParser;
    TFunctionParser_32 upperParser;
    const std::size_t n = argumentText.size();

    const std::size_t firstSemicolon = NextSeparator(argumentText, 0);
    if (firstSemicolon != std::string::npos)
        integrandParser.ParseNewText(PartText(argumentText, 0, firstSemicolon), allowedVars + "R", "", false);
    if (firstSemicolon == std::string::npos || n - firstSemicolon - 1 < 3) throw Exception(integralSyntaxText);

    const std::size_t secondSemicolon = NextSeparator(argumentText, firstSemicolon + 1);
    if (secondSemicolon != std::string::npos)
        lowerParser.ParseNewText(PartText(argumentText, firstSemicolon + 1, secondSemicolon), allowedVars, "", false);
    if (secondSemicolon == std::string::npos || secondSemicolon + 1 >= n) throw Exception(integralSyntaxText);

    upperParser.ParseNewText(PartText(argumentText, secondSemicolon + 1, n), allowedVars, "", false);

    const int linesBefore = lastIntegral1;
    TabulateIntegral(integrandParser, lowerParser, upperParser);
    // Code byte: a one-variable integral is its index + 1 (1..15), a
    // two-variable one 16 times its index + 1 (16..240).
    if (lastIntegral1 != linesBefore) return static_cast<std::uint8_t>(lastIntegral1 + 1);
    return static_cast<std::uint8_t>(16 * (lastIntegral2 + 1));
}
