// The two lexer passes: the normalised text (upper case, no blanks, explicit
// products, '#' for the unary minus) and the token text (one byte per item,
// operands as 0xFF and their index byte).
#include <array>
#include <charconv>
#include <string_view>
#include <vector>

#include "formula/CompilerRefusals.h"
#include "formula/FunctionParser_32.h"
#include "formula/PostfixItems.h"
#include "formula/TokenText.h"
#include "platform/Exception.h"

namespace {

constexpr char integralCode = ItemByte(PostfixItem::integral);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// No name occurs in two rows.
char TFunctionParser_32::FunctionCodeOfName(const std::string& name) {
    for (const PostfixItemRow& row : postfixItems) {
        for (std::string_view itemName : row.names) {
            if (!itemName.empty() && itemName == name) return ItemByte(row.item);
        }
    }
    return '?';
}

std::vector<std::string> TFunctionParser_32::FunctionNames() {
    std::vector<std::string> names;
    for (const PostfixItemRow& row : postfixItems) {
        for (std::string_view itemName : row.names) {
            if (!itemName.empty()) names.emplace_back(itemName);
        }
    }
    return names;
}

// A single pass rewrites the text. prevOut starts as '(' so that the start of the text acts like
// an opening bracket: a leading '+' is dropped and a leading '-' becomes '#'. For example, "2 x"
// gives "2*X", "a b" gives "A*B", "ab" stays "AB" for SplitIdentifierRun to split, and "3 4" gives
// "3*4".
std::string TFunctionParser_32::NormaliseText(const std::string& formula) {
    if (formula.empty()) throw Exception(emptyFormulaText);
    if (formula.size() > maxFormulaLength) throw Exception(tooLongText);
    std::string textReduced;
    char prevOut = '(';  // last character written (an inserted '*' never counts)
    char prevIn = '(';  // raw character read before the current one
    int depth = 0;
    for (char ch : formula) {
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        char out = 0;
        bool product = false;  // an implicit '*' goes before out
        switch (ch) {
            case '\t':
            case '\n':
            case '\r':
            case ' ': break;
            case '.':
            case ',':
            case '\'': out = '.'; break;
            case '(':
            case '[':
            case '{':
                product = prevOut == ')' || IsDigit(prevOut);
                out = '(';
                tokentext::CheckBracketDepth(++depth);
                break;
            case ')':
            case ']':
            case '}':
                out = ')';
                --depth;
                break;
            case '*':
                // The '*' already written is replaced, so "2**3" becomes "2^3"; with prevOut now
                // '^', a third '*' is written as a plain '*'.
                if (prevOut == '*') {  // '**' is the power sign
                    textReduced.back() = '^';
                    prevOut = '^';
                } else {
                    out = '*';
                }
                break;
            case '+':
                // A '+' right after '(' is dropped; out stays 0, so prevOut is not updated.
                if (prevOut != '(') out = '+';
                break;
            case '-': out = prevOut == '(' ? '#' : '-'; break;
            case '/':
            case '\\': out = '/'; break;
            case ';':
            case '^': out = ch; break;
            default:
                if (IsUpperLetter(ch)) {
                    // Letters written next to each other with no blank stay one run, so that
                    // function names survive; only a blank (prevIn == ' ') separates two runs with
                    // a product.
                    product = prevOut == ')' || IsDigit(prevOut) || (IsUpperLetter(prevOut) && prevIn == ' ');
                } else if (IsDigit(ch)) {
                    product = prevOut == ')' || IsUpperLetter(prevOut) || (IsDigit(prevOut) && prevIn == ' ');
                } else {
                    throw Exception(badCharacterText);
                }
                out = ch;
        }
        // The inserted '*' is not stored in prevOut, so the next character's rules still see the
        // character written before it.
        if (product) textReduced += '*';
        if (out != 0) {
            textReduced += out;
            prevOut = out;
        }
        prevIn = ch;
        // A closer with no opener stops the scan here, and the depth check below refuses the text.
        if (depth < 0) break;
    }
    if (depth != 0) throw Exception(unbalancedBracketsText);
    // A text made only of blanks or unary pluses ends here empty.
    if (textReduced.empty()) throw Exception(emptyFormulaText);
    return textReduced;
}

// Numbers and letter runs are read by helpers that move i to their last character; any other byte
// is copied as it is. A '.' that starts a token has no digit before it.
std::string TFunctionParser_32::TokeniseText(const std::string& text, bool withIntegrals) {
    std::string tokens;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') throw Exception(badNumberText);
        if (IsDigit(c)) {
            tokens += ConstantOperand(ReadNumber(text, c, i));
        } else if (IsUpperLetter(c)) {
            std::size_t last = i;
            while (last + 1 < text.size() && IsUpperLetter(text[last + 1])) ++last;
            const bool parenFollows = last + 1 < text.size() && text[last + 1] == '(';
            bool followedByParen = parenFollows;
            std::string runTokens;
            SplitIdentifierRun(text.substr(i, last - i + 1), withIntegrals, runTokens, followedByParen);
            tokens += runTokens;
            i = last;
            // The run ended without a function name, so the '(' after it opens a factor: "X("
            // becomes "X*(".
            if (parenFollows && !followedByParen) tokens += '*';
            // INT( is handled here: ReadIntegralArguments reads the bracketed arguments, and they
            // are replaced by "(", an operand for the returned code, and ")".
            if (followedByParen && runTokens.size() == 1 && runTokens[0] == integralCode) {
                ++i;  // onto the '(' that opens the arguments
                const std::uint8_t code = ReadIntegralArguments(text, i);
                tokens += '(';
                tokens += static_cast<char>(operandMarker);
                tokens += static_cast<char>(code);
                tokens += ')';
            }
        } else {
            tokens += c;
        }
    }
    return tokens;
}

// Each distinct constant gets a data slot after the parNum parameters, and repeated values reuse
// their slot. Its operand byte is slot + argNum: with argNum 2 and parNum 0, the first new
// constant goes to slot 1 and byte 3. The value 1.0 has its own item instead.
std::string TFunctionParser_32::ConstantOperand(double value) {
    if (value == 1.0) return {ItemByte(PostfixItem::one)};
    int slot = parNum + 1;
    while (slot <= dataLast && data[slot] != value) ++slot;
    if (slot > dataLast) {
        // Operand bytes stop at 253: 0xFF is the marker, 254 is kept free.
        if (dataLast + 1 + argNum >= 254) throw Exception(tooManyConstantsText);
        ++dataLast;
        // data grows ten slots at a time.
        if (data.size() <= dataLast) data.resize(dataLast + 10, 0.0);
        data[dataLast] = value;
    }
    return {static_cast<char>(operandMarker), static_cast<char>(slot + argNum)};
}

// When a '(' follows, the longest suffix that names a function is taken. For "XSIN", "XSIN" does
// not match but "SIN" does, so the rest is "X". The letters left over are read from right to left,
// each as a variable, or as PI. A run of one letter is never taken as a function.
void TFunctionParser_32::SplitIdentifierRun(const std::string& run, bool withIntegrals, std::string& tokens,
                                            bool& followedByParen) {
    const std::size_t n = run.size();
    std::size_t p = n;  // run[0..p) is still to split
    std::vector<std::string> parts;  // collected from right to left
    if (followedByParen && n >= 2) {
        char code = '?';
        std::size_t start = 0;
        while (start < n && (code = FunctionCodeOfName(run.substr(start))) == '?') ++start;
        if (code == '?') {
            followedByParen = false;
        } else {
            if (code == integralCode) {
                // INT is refused in the argument text, where withIntegrals is false.
                if (!withIntegrals) throw Exception(nestedIntegralText);
                // Letters before INT would leave the arguments unread.
                if (start > 0) throw Exception(integralSyntaxText);
            }
            p = start;
            parts.emplace_back(1, code);
        }
    } else {
        followedByParen = false;
    }
    while (p >= 1) {
        const char letter = run[p - 1];
        const std::size_t k = allVars.find(letter);
        // A letter is tried as a variable before PI is tried.
        if (k != std::string::npos) {
            parts.push_back({static_cast<char>(operandMarker), static_cast<char>(k + 1)});
            // Each letter is recorded once, in the order of first use.
            if (usedVarsAndParams.find(letter) == std::string::npos) usedVarsAndParams += letter;
            p -= 1;
        } else if (letter == 'I' && p >= 2 && run[p - 2] == 'P') {
            parts.emplace_back(1, ItemByte(PostfixItem::pi));
            p -= 2;
        } else {
            throw Exception(misspeltNameText);
        }
    }
    tokens.clear();
    // The parts were collected from the right, so they are joined in reverse, with '*' between
    // them.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!tokens.empty()) tokens += '*';
        tokens += *part;
    }
}

// position ends on the last character of the number, and c receives that character. The digits
// from first to position are parsed, with at most one '.'.
double TFunctionParser_32::ReadNumber(const std::string& text, char& c, std::size_t& position) {
    const std::size_t first = position;
    bool pointSeen = false;
    while (position + 1 < text.size() && (IsDigit(text[position + 1]) || text[position + 1] == '.')) {
        ++position;
        if (text[position] == '.') {
            if (pointSeen) throw Exception(badNumberText);
            pointSeen = true;
        }
    }
    c = text[position];
    // from_chars reads '.' as the decimal point whatever the process locale.
    double value = 0.0;
    const char* begin = text.data() + first;
    const auto result = std::from_chars(begin, text.data() + position + 1, value);
    // For example, a long integer out of range raises numberTooBigText, while "0.000…01" with too
    // many zeros underflows and becomes 0.
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range is an overflow when the integer part is not zero,
        // otherwise an underflow, which rounds to 0 like any tiny value.
        for (const char* digit = begin; digit != result.ptr && *digit != '.'; ++digit) {
            if (*digit != '0') throw Exception(numberTooBigText);
        }
        value = 0.0;
    }
    return value;
}
