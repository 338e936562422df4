#pragma once
// The formula compiler: turns a formula text in named variables and
// parameters into the compiled record it is (formula/CompiledFormula.h): the
// postfix text `actorList`, its numeric constants in `data`, tabulated
// integrals, and the native value function `V`. The texts of the passes
// between them live only while a compile runs.
//
// Texts are byte strings. In the token text and in `actorList` the byte 0xFF
// and the byte after it form one operand item; that second byte is an index,
// never a character. Operand byte t in 1..argNum is the t-th variable (read
// from the argument array); a larger t reads data[t - argNum], parameters
// first, then constants.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"

class TFunctionParser_32 : public CompiledFormula {
public:
    // Marker byte that opens an operand item.
    static constexpr unsigned char operandMarker = 0xFF;
    // Caps against hostile input, far beyond any real formula: the length of
    // a formula text, the length of the token text once integer powers are
    // expanded, and the bracket depth (which bounds the postfix recursion).
    static constexpr std::size_t maxFormulaLength = 10000;
    static constexpr std::size_t maxTokenTextLength = 65536;
    static constexpr int maxBracketDepth = 256;

    TFunctionParser_32();
    ~TFunctionParser_32();
    TFunctionParser_32(const TFunctionParser_32&) = delete;
    TFunctionParser_32& operator=(const TFunctionParser_32&) = delete;

    // ---- Compile entry point -------------------------------------------
    // Compiles `text` in the variables `vars` and parameters `pars` (letters
    // P..Z; empty `vars` means all of P..Z). With integrals, lowerCorner and
    // upperCorner hold one bound per variable. Raises Exception on any error;
    // a compile that raised leaves the object half-updated.
    void ParseNewText(const std::string& text, const std::string& vars, const std::string& pars, bool withIntegrals,
                      std::span<const double> lowerCorner = {}, std::span<const double> upperCorner = {});

    // ---- Lexer ---------------------------------------------------------
    // Code letter of an upper-case function name, '?' when there is none.
    static char FunctionCodeOfName(const std::string& name);
    // Every function name the lexer accepts, upper case.
    static std::vector<std::string> FunctionNames();
    // The normalised text of `formula` (upper case, no blanks, explicit
    // products, '#' for the unary minus).
    static std::string NormaliseText(const std::string& formula);
    // The token text of a normalised text; stores constants in `data`.
    std::string TokeniseText(const std::string& text, bool withIntegrals);
    // Tokens of one run of letters; followedByParen says on entry whether a
    // '(' follows the run and on return whether the run ended in a call.
    void SplitIdentifierRun(const std::string& run, bool withIntegrals, std::string& tokens, bool& followedByParen);
    // Reads the number whose first digit is text[position] (also in c);
    // leaves position and c on its last character. 0-based positions.
    static double ReadNumber(const std::string& text, char& c, std::size_t& position);

    // ---- Syntax check, integer powers, postfix (0-based positions) ------
    static void CheckSyntax(const std::string& tokens);
    // From `start`, the position of the last item before the first item of
    // `set` at depth 0, or before the ')' closing a bracket opened before
    // `start`; op is that item. Otherwise the last position and op '?'.
    static std::size_t NextOperatorAtLevel(std::size_t start, const std::string& text, const std::string& set,
                                           char& op);
    // Backwards from `last` in the token text, the position just after the
    // first item of `set` at depth 0 or of an unclosed '('; 0 when none.
    static std::size_t StartOfBase(const std::string& text, std::size_t last, const std::string& set);
    // Whether text[first..last] is an integer constant, and its value.
    bool IsIntegerConstant(const std::string& text, std::int32_t& n, std::size_t first, std::size_t last) const;
    static std::string IntegerPowerText(const std::string& base, std::int32_t n);
    static std::string ExpandIntegerPower(const std::string& base, std::int32_t n);
    // Rewrites the constant integer powers of a token text in place.
    void ExpandIntegerPowers(std::string& text) const;
    // The postfix text of a well-formed token text (linear in its length).
    static std::string PostfixOfSums(const std::string& text);

    // ---- Value code generator (defined with the code generator) ---------
    // Generates V from actorList and installs it in VBlock (made on first
    // use); no V for a formula that holds an integral. The register
    // accounting (spills and reloads) is shared with the evaluator:
    // formula/X87RegisterStack.h.
    void GenerateCode();

    // ---- Integral tabulation (defined with the integral reader) ---------
    // With `position` on the '(' after INT or INTEGRAL in the normalised
    // text, reads the arguments up to the matching ')' (position ends on
    // it), compiles and tabulates the integral and returns its code byte.
    std::uint8_t ReadIntegralArguments(const std::string& text, std::size_t& position);
    std::uint8_t ParseIntegralArguments(const std::string& argumentText);
    void TabulateIntegral(TFunctionParser_32& integrandParser, TFunctionParser_32& lowerParser,
                          TFunctionParser_32& upperParser);
    void PrefilterIntegralGrid(const std::vector<double>& samples1, const std::vector<double>& samples2, int dimension);
    void BuildIntegralFirstDerivatives();
    void BuildIntegralSecondDerivatives();

    // ---- State of the compile besides the compiled record --------------
    std::string allowedVars;  // variable letters, upper case, in argument order
    std::string allowedPars;  // parameter letters, upper case
    std::string allVars;  // allowedVars + allowedPars; position+1 is the operand byte
    std::uint8_t dataLast = 0;  // last used index of data
    std::string usedVarsAndParams;  // letters the formula names, each once

private:
    // The token of a numeric constant: '1' for 1.0, else the operand of its
    // slot in data (shared by equal constants, a new slot otherwise).
    std::string ConstantOperand(double value);
};

// The one shared parser, alive for the whole run.
extern TFunctionParser_32 globalParser;

// Value of a formula that names no variable; raises Exception on any error.
double EvaluateConstantFormula(const std::string& text);
