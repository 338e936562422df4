// Syntax check of the token text, expansion of constant integer powers into
// squarings and products, and the conversion to the postfix text actorList.
// Every scan steps over an operand item (0xFF and its index byte) as a whole.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/CompilerRefusals.h"
#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "formula/PostfixItems.h"
#include "formula/TokenText.h"
#include "platform/Exception.h"

using tokentext::IsMarker;
using tokentext::ItemLength;
using tokentext::ItemStartEndingAt;

namespace {

enum class SyntaxClass { open, close, binaryOperator, minus, operand, function, bad };

SyntaxClass ClassOfItem(const std::string& text, std::size_t i) {
    const char c = text[i];
    if (c == '(') return SyntaxClass::open;
    if (c == ')') return SyntaxClass::close;
    if (c == '^') return SyntaxClass::binaryOperator;  // gone before the postfix text
    const PostfixItemRow* row = RowOfItem(static_cast<unsigned char>(c));
    // A ';' here stands outside any integral and has no meaning: bad.
    if (row == nullptr) return SyntaxClass::bad;
    if (!row->names[0].empty()) return SyntaxClass::function;  // a function or an integral, written by name
    if (row->arity == 0) return SyntaxClass::operand;
    return row->arity == 2 ? SyntaxClass::binaryOperator : SyntaxClass::minus;
}

bool TransitionAllowed(SyntaxClass previous, SyntaxClass next) {
    switch (previous) {
        case SyntaxClass::open:
            return next == SyntaxClass::open || next == SyntaxClass::minus || next == SyntaxClass::operand ||
                   next == SyntaxClass::function;
        case SyntaxClass::close:
        case SyntaxClass::operand: return next == SyntaxClass::binaryOperator || next == SyntaxClass::close;
        case SyntaxClass::binaryOperator:
        case SyntaxClass::minus:
            return next == SyntaxClass::open || next == SyntaxClass::operand || next == SyntaxClass::function;
        case SyntaxClass::function: return next == SyntaxClass::open;
        case SyntaxClass::bad: break;
    }
    return false;
}

// +1 for an opening bracket, -1 for a closing one, 0 for any other byte.
int BracketStep(char c) { return c == '(' ? 1 : c == ')' ? -1 : 0; }

// Deepest bracket nesting of a token text.
int MaxBracketDepth(const std::string& text) {
    int depth = 0;
    int deepest = 0;
    for (std::size_t i = 0; i < text.size(); i += ItemLength(text, i)) {
        if (IsMarker(text[i])) continue;
        depth += BracketStep(text[i]);
        if (depth > deepest) deepest = depth;
    }
    return deepest;
}

std::size_t ItemCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); i += ItemLength(text, i)) ++count;
    return count;
}

// Writes the postfix text of a well-formed token text in one pass over it.
// Each level (sums, products, powers, atoms) scans only the items of its own
// range at bracket depth 0 and steps over a bracketed group by its matching
// bracket, and every item is written straight into the one output: the work
// is linear in the length of the text, however deep the brackets nest.
class PostfixWriter {
public:
    explicit PostfixWriter(const std::string& text) : text_(text), closing_(text.size(), text.size()) {
        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < text.size(); i += ItemLength(text, i)) {
            if (text[i] == '(') open.push_back(i);
            if (text[i] == ')' && !open.empty()) {
                closing_[open.back()] = i;
                open.pop_back();
            }
        }
    }

    std::string Write() {
        Sums(0, text_.size());
        return std::move(out_);
    }

private:
    // The position after the item at i, a bracketed group counting as one.
    std::size_t Next(std::size_t i) const {
        if (text_[i] == '(') return std::min(closing_[i], text_.size() - 1) + 1;
        return std::min(i + ItemLength(text_, i), text_.size());
    }

    // A left-grouping chain of binary operators from `operators` in
    // [begin, end): the postfix of each part, each but the first followed by
    // the operator that joins it to what came before.
    void Chain(std::size_t begin, std::size_t end, std::string_view operators,
               void (PostfixWriter::*part)(std::size_t, std::size_t)) {
        char pending = 0;
        std::size_t partStart = begin;
        for (std::size_t i = begin; i < end; i = Next(i)) {
            if (IsMarker(text_[i]) || operators.find(text_[i]) == std::string_view::npos) continue;
            (this->*part)(partStart, i);
            if (pending != 0) out_ += pending;
            pending = text_[i];
            partStart = i + 1;
        }
        (this->*part)(partStart, end);
        if (pending != 0) out_ += pending;
    }

    void Sums(std::size_t begin, std::size_t end) { Chain(begin, end, "+-", &PostfixWriter::Products); }
    void Products(std::size_t begin, std::size_t end) { Chain(begin, end, "*/", &PostfixWriter::Powers); }

    // a^b^c groups from the left and a^b is exp(b * ln a): the exponents come
    // first, the last one outermost, then the base, then ln, '*', exp for
    // each '^'. A leading '#' negates the whole chain.
    void Powers(std::size_t begin, std::size_t end) {
        const bool negated = begin < end && text_[begin] == ItemByte(PostfixItem::negate);
        if (negated) ++begin;
        std::vector<std::size_t> starts{begin};  // of the atoms; each ends before the next '^'
        for (std::size_t i = begin; i < end; i = Next(i)) {
            if (!IsMarker(text_[i]) && text_[i] == '^') starts.push_back(i + 1);
        }
        for (std::size_t k = starts.size() - 1; k > 0; --k) Atom(starts[k], AtomEnd(starts, k, end));
        Atom(begin, AtomEnd(starts, 0, end));
        for (std::size_t k = 1; k < starts.size(); ++k) {
            out_ += ItemByte(PostfixItem::logarithm);
            out_ += ItemByte(PostfixItem::multiply);
            out_ += ItemByte(PostfixItem::exponential);
        }
        if (negated) out_ += ItemByte(PostfixItem::negate);
    }
    static std::size_t AtomEnd(const std::vector<std::size_t>& starts, std::size_t k, std::size_t end) {
        return k + 1 < starts.size() ? starts[k + 1] - 1 : end;
    }

    void Atom(std::size_t begin, std::size_t end) {
        if (begin >= end) return;
        const char first = text_[begin];
        if (IsMarker(first)) {
            out_.append(text_, begin, 2);
        } else if (first == '(') {
            Sums(begin + 1, end - 1);
        } else if (first == ItemByte(PostfixItem::one) || first == ItemByte(PostfixItem::pi)) {
            out_ += first;
        } else if (first == ItemByte(PostfixItem::integral)) {
            out_ += first;  // S ( 0xFF c )
            out_.append(text_, std::min(begin + 2, text_.size()), 2);
        } else if (end >= begin + 3) {
            Sums(begin + 2, end - 1);  // L ( ... )
            out_ += first;
        }
    }

    const std::string& text_;
    std::vector<std::size_t> closing_;  // position of the ')' closing the '(' at each position
    std::string out_;
};

}  // namespace

void TFunctionParser_32::CheckSyntax(const std::string& tokens) {
    const Exception syntaxError(syntaxText);
    SyntaxClass previous = SyntaxClass::open;  // as if the formula stood in brackets
    for (std::size_t i = 0; i < tokens.size(); i += ItemLength(tokens, i)) {
        const SyntaxClass next = ClassOfItem(tokens, i);
        if (!TransitionAllowed(previous, next)) throw syntaxError;
        previous = next;
    }
    if (!TransitionAllowed(previous, SyntaxClass::close)) throw syntaxError;
}

std::size_t TFunctionParser_32::NextOperatorAtLevel(std::size_t start, const std::string& text, const std::string& set,
                                                    char& op) {
    int depth = 0;
    for (std::size_t i = start; i < text.size(); i += ItemLength(text, i)) {
        if (IsMarker(text[i])) continue;
        const bool closesOuter = text[i] == ')' && depth == 0;
        if (closesOuter || (depth == 0 && set.find(text[i]) != std::string::npos)) {
            op = text[i];
            return i - 1;
        }
        if (text[i] == '(') ++depth;
        if (text[i] == ')') --depth;
    }
    op = '?';
    return text.size() - 1;
}

std::size_t TFunctionParser_32::StartOfBase(const std::string& text, std::size_t last, const std::string& set) {
    int depth = 0;
    for (std::size_t end = last + 1; end > 0;) {
        const std::size_t i = ItemStartEndingAt(text, end - 1);
        end = i;
        if (IsMarker(text[i])) continue;
        if (text[i] == ')') {
            ++depth;
        } else if (text[i] == '(') {
            if (depth == 0) return i + 1;
            --depth;
        } else if (depth == 0 && set.find(text[i]) != std::string::npos) {
            return i + 1;
        }
    }
    return 0;
}

bool TFunctionParser_32::IsIntegerConstant(const std::string& text, std::int32_t& n, std::size_t first,
                                           std::size_t last) const {
    if (text[first] == '(' && ItemStartEndingAt(text, last) == last && text[last] == ')') {
        ++first;
        --last;
    }
    const bool negative = first <= last && text[first] == '#';
    if (negative) ++first;
    if (first > last || first + ItemLength(text, first) != last + 1) return false;
    if (text[first] == '1') {
        n = 1;
    } else if (IsMarker(text[first])) {
        const int t = static_cast<unsigned char>(text[first + 1]);
        if (t <= argNum + parNum) return false;  // a variable or a parameter
        const double v = data[t - argNum];
        const double rounded = std::nearbyint(v);  // halves to the even neighbour
        // Only a value inside the 64-bit integer range can be rounded and
        // truncated to its low 32 bits.
        if (!(std::fabs(rounded) < 0x1p63)) throw Exception(invalidOperationText);
        n = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(rounded)));
        if (n != v) return false;
    } else {
        return false;
    }
    if (negative) n = -n;
    return true;
}

std::string TFunctionParser_32::IntegerPowerText(const std::string& base, std::int32_t n) {
    const std::int64_t m = n < 0 ? -static_cast<std::int64_t>(n) : n;
    if (m == 0) return "1";
    if (m == 1) return base;
    std::string text = "D(" + IntegerPowerText(base, static_cast<std::int32_t>(m / 2)) + ")";
    if (m % 2 == 1) text += "*" + base;
    return text;
}

std::string TFunctionParser_32::ExpandIntegerPower(const std::string& base, std::int32_t n) {
    const std::string power = "(" + IntegerPowerText(base, n) + ")";
    return n < 0 ? "(1/" + power + ")" : power;
}

void TFunctionParser_32::ExpandIntegerPowers(std::string& text) const {
    if (ItemCount(text) < 3) return;
    int depth = IsMarker(text[0]) ? 0 : BracketStep(text[0]);  // bracket depth at item i
    for (std::size_t i = ItemLength(text, 0); i < text.size();) {
        if (text[i] == '^') {
            char op = 0;
            const std::size_t e = NextOperatorAtLevel(i + 1, text, "+-*/^", op);
            std::int32_t n = 0;
            if (IsIntegerConstant(text, n, i + 1, e)) {
                // The base is a balanced group at the depth of the '^'.
                const std::size_t b = StartOfBase(text, i - 1, "+-*/^#");
                const std::string expanded = ExpandIntegerPower(text.substr(b, i - b), n);
                if (text.size() - (e + 1 - b) + expanded.size() > maxTokenTextLength) {
                    throw Exception(tooLongText);
                }
                // Squarings nest brackets; refusing here also keeps chains of
                // powers from growing the text step by step.
                tokentext::CheckBracketDepth(depth + MaxBracketDepth(expanded));
                text.replace(b, e + 1 - b, expanded);
                i = b + expanded.size();
                continue;
            }
        }
        if (!IsMarker(text[i])) depth += BracketStep(text[i]);
        i += ItemLength(text, i);
    }
}

std::string TFunctionParser_32::PostfixOfSums(const std::string& text) { return PostfixWriter(text).Write(); }
