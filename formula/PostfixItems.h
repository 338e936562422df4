#pragma once
// The items of the postfix text `actorList`, one table row each, and the walk
// over the text item by item. An operand is the marker 0xFF and its operand
// byte, an integral is 'S' followed by 0xFF and its code byte; every other
// item is one byte. The byte after 0xFF is an index, never read as an item.
// Every pass that decides what an item byte means reads it here: the lexer
// (function names), the value code and the evaluator's code (arity and
// registers), the checks of a postfix text. Constant data, any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formula/InternalFault.h"

// The item bytes, with the values they have in token and postfix texts.
enum class PostfixItem : unsigned char {
    operand = 0xFF,  // followed by its operand byte
    one = '1',
    pi = 'p',
    integral = 'S',  // followed by 0xFF and the integral's code byte
    add = '+',
    subtract = '-',
    multiply = '*',
    divide = '/',
    negate = '#',
    cosine = 'A',
    sine = 'B',
    exponential = 'C',
    square = 'D',
    squareRoot = 'E',
    logarithm = 'F',
    tangent = 'G',
    hyperbolicSine = 'H',
    hyperbolicCosine = 'I',
    hyperbolicTangent = 'J',
    arcSine = 'K',
    arcCosine = 'L',
    arcTangent = 'M',
    absolute = 'N',
    cotangent = 'O',
    inverseHyperbolicCosine = 'P',
    inverseHyperbolicTangent = 'Q',
    inverseHyperbolicSine = 'R',
};

// What every pass needs to know of an item. arity: values taken from the
// operand stack (an operand or an integral takes none and pushes one).
// reserve[order - 1]: free x87 registers the code of the item needs besides
// its operands, in value code (order 1), value and first derivative (2) and
// with the second derivative (3). names: the function names a formula may
// write for it (upper case), empty for the items written as signs.
struct PostfixItemRow {
    PostfixItem item;
    int arity;
    std::array<int, 3> reserve;
    std::array<std::string_view, 4> names;
};

inline constexpr std::array<PostfixItemRow, 27> postfixItems{{
    {PostfixItem::operand, 0, {1, 1, 1}, {}},
    {PostfixItem::one, 0, {1, 1, 1}, {}},
    {PostfixItem::pi, 0, {1, 1, 1}, {}},
    {PostfixItem::integral, 0, {8, 8, 8}, {"INT", "INTEGRAL"}},
    {PostfixItem::add, 2, {0, 1, 1}, {}},
    {PostfixItem::subtract, 2, {0, 1, 1}, {}},
    {PostfixItem::multiply, 2, {0, 2, 3}, {}},
    {PostfixItem::divide, 2, {1, 2, 3}, {}},
    {PostfixItem::negate, 1, {0, 1, 1}, {}},
    {PostfixItem::cosine, 1, {1, 2, 3}, {"COS"}},
    {PostfixItem::sine, 1, {1, 2, 3}, {"SIN", "SEN"}},
    {PostfixItem::exponential, 1, {2, 2, 2}, {"EXP"}},
    {PostfixItem::square, 1, {0, 2, 3}, {"SQR"}},
    {PostfixItem::squareRoot, 1, {1, 2, 3}, {"SQRT"}},
    {PostfixItem::logarithm, 1, {1, 2, 3}, {"LN", "LOG"}},
    {PostfixItem::tangent, 1, {1, 2, 3}, {"TG", "TAN"}},
    {PostfixItem::hyperbolicSine, 1, {2, 2, 3}, {"SH", "SINH"}},
    {PostfixItem::hyperbolicCosine, 1, {2, 2, 3}, {"CH", "COSH"}},
    {PostfixItem::hyperbolicTangent, 1, {2, 2, 3}, {"TH", "TANH"}},
    {PostfixItem::arcSine, 1, {2, 2, 3}, {"ARCSEN", "ASEN", "ARCSIN", "ASIN"}},
    {PostfixItem::arcCosine, 1, {2, 2, 3}, {"ARCCOS", "ACOS", "ARCOS"}},
    {PostfixItem::arcTangent, 1, {1, 2, 3}, {"ARCTG", "ARCTAN", "ATAN"}},
    {PostfixItem::absolute, 1, {0, 2, 1}, {"ABS"}},
    {PostfixItem::cotangent, 1, {2, 2, 3}, {"COTG", "COTAN", "COT"}},
    {PostfixItem::inverseHyperbolicCosine, 1, {2, 2, 3}, {"ARGCH", "ACOSH", "ARCCOSH", "ARGCOSH"}},
    {PostfixItem::inverseHyperbolicTangent, 1, {2, 2, 3}, {"ARCTANH", "ARGTANH", "ARGTH", "ATANH"}},
    {PostfixItem::inverseHyperbolicSine, 1, {2, 2, 3}, {"ARCSINH", "ASINH", "ARGSH", "ARGSINH"}},
}};

namespace postfix_detail {
// Row index of each byte, -1 for a byte that is no item.
inline constexpr std::array<std::int8_t, 256> rowOfByte = [] {
    std::array<std::int8_t, 256> index{};
    index.fill(-1);
    for (std::size_t k = 0; k < postfixItems.size(); ++k)
        index[static_cast<unsigned char>(postfixItems[k].item)] = static_cast<std::int8_t>(k);
    return index;
}();
}  // namespace postfix_detail

// The row of an item byte, nullptr for a byte that is no item.
inline constexpr const PostfixItemRow* RowOfItem(unsigned char byte) {
    const int k = postfix_detail::rowOfByte[byte];
    return k < 0 ? nullptr : &postfixItems[k];
}

inline constexpr char ItemByte(PostfixItem item) { return static_cast<char>(item); }

// Text of the InternalFault raised on a postfix text that no compile makes.
inline constexpr const char* malformedPostfixText = "The postfix text of the formula is malformed";

// Calls visit(item, operandByte) for each item in order; operandByte is the
// byte after 0xFF for an operand or an integral, 0 otherwise. Raises on an
// operand cut off at the end of the text.
template <class Visit>
void ForEachPostfixItem(const std::string& actors, Visit visit) {
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const auto item = static_cast<unsigned char>(actors[i]);
        unsigned char operandByte = 0;
        const bool integral = item == static_cast<unsigned char>(PostfixItem::integral);
        const std::size_t skip = item == static_cast<unsigned char>(PostfixItem::operand) ? 1 : integral ? 2 : 0;
        if (skip > 0) {
            if (i + skip >= actors.size() || (integral && actors[i + 1] != ItemByte(PostfixItem::operand)))
                throw InternalFault(malformedPostfixText);
            operandByte = static_cast<unsigned char>(actors[i + skip]);
            i += skip;
        }
        visit(item, operandByte);
    }
}

// The largest number of entries on the operand stack while the text runs.
// Raises unless every operator finds its operands, every operand byte names
// a variable (1..argNum) or an element of data (argNum + 1 .. argNum +
// dataLength - 1), and the text leaves exactly one value.
int MaximalStackDepth(const std::string& actors, int argNum, std::size_t dataLength);
