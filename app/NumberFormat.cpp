#include "app/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// printf into a string; the C numeric locale of the program writes '.'.
template <typename... Args>
std::string Printed(const char* format, Args... args) {
    char text[400];
    const int length = std::snprintf(text, sizeof text, format, args...);
    return std::string(text, static_cast<size_t>(std::clamp(length, 0, int(sizeof text) - 1)));
}

// The decimal exponent of x rounded to `digits` significant digits, read
// from its scientific text "d.ddde+nn".
int RoundedExponent(const std::string& scientific) { return std::atoi(scientific.c_str() + scientific.find('e') + 1); }

// A text of sign, digits and point whose digits are all zero has no sign.
void DropSignOfZero(std::string& text) {
    if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
}

// "1.5e-07" or "1.5E-07" as the formula compiler reads it, "1.5*10^(-7)";
// texts without an exponent stay as they are.
std::string WithoutExponentNotation(const std::string& text) {
    const size_t e = text.find_first_of("eE");
    if (e == std::string::npos) return text;
    const int exponent = std::atoi(text.c_str() + e + 1);
    const std::string power = exponent < 0 ? "(" + std::to_string(exponent) + ")" : std::to_string(exponent);
    return text.substr(0, e) + "*10^" + power;
}

}  // namespace

std::string FixedNotation(double x, int precision, int decimals) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : "INF";
    const std::string scientific = Printed("%.*e", precision - 1, x);
    const int exponent = RoundedExponent(scientific);
    if (exponent + 1 > precision) {
        const std::string mantissa = scientific.substr(0, scientific.find('e'));
        return mantissa + Printed("E%+d", exponent);
    }
    const int rounded = std::clamp(precision - 1 - exponent, 0, decimals);
    std::string text = Printed("%.*f", rounded, x);
    if (decimals > 0 && rounded == 0) text += '.';
    text.append(static_cast<size_t>(decimals - rounded), '0');
    DropSignOfZero(text);
    return text;
}

std::string FixedNotationThatFits(double x, int precision, int decimals,
                                  const std::function<bool(const std::string&)>& fits) {
    std::string text = FixedNotation(x, precision, decimals);
    while (!fits(text) && (decimals > 0 || precision > 1)) {
        // Decimals shorten a fixed text only; a scientific one has none.
        const bool scientific = text.find('E') != std::string::npos;
        if (decimals > 0 && (!scientific || precision == 1)) --decimals;
        else --precision;
        text = FixedNotation(x, precision, decimals);
    }
    return text;
}

std::string PointFieldText(double x) { return WithoutExponentNotation(FixedNotation(x, 4, 4)); }

void FormatFloatTruncated(int n, std::string& s, double x) {
    // A cut keeps at least three or four significant digits of a value that
    // it writes well; 1e-3 of the value is the error that such a cut allows.
    constexpr double closeEnough = 1e-3;
    s = FixedNotation(x, n + 2, 15).substr(0, static_cast<size_t>(n));
    double back = 0;
    const auto [end, failure] = std::from_chars(s.data(), s.data() + s.size(), back);
    if (failure == std::errc() && end == s.data() + s.size() && std::abs(back - x) <= closeEnough * std::abs(x)) return;
    s = WithoutExponentNotation(Printed("%.*g", n - 2, x));
}
