#pragma once
// Item scanning of token and postfix texts, shared by every pass: the marker
// byte 0xFF and the byte after it form one operand item, and that second byte
// is never taken for a bracket, an operator or a sign.
#include <cstddef>
#include <string>

#include "formula/FunctionParser_32.h"

namespace tokentext {

inline bool IsMarker(char c) { return static_cast<unsigned char>(c) == TFunctionParser_32::operandMarker; }

// Length in bytes of the item that starts at i.
inline std::size_t ItemLength(const std::string& text, std::size_t i) { return IsMarker(text[i]) ? 2 : 1; }

// Start of the item whose last byte is at i (for backward scans).
inline std::size_t ItemStartEndingAt(const std::string& text, std::size_t i) {
    return i > 0 && IsMarker(text[i - 1]) ? i - 1 : i;
}

// Raises when a bracket depth exceeds the parser's cap.
void CheckBracketDepth(int depth);

}  // namespace tokentext
