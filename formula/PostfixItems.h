#pragma once
// Walking the postfix text `actorList` item by item. An operand is the marker
// 0xFF and its operand byte, an integral is 'S' followed by 0xFF and its code
// byte; every other item is one byte. The byte after 0xFF is an index, never
// read as an item.
#include <cstddef>
#include <string>

#include "formula/InternalFault.h"

// Text of the InternalFault raised on a postfix text that no compile makes.
inline constexpr const char* malformedPostfixText = "El texto postfijo de la fórmula está mal formado.";

inline bool IsBinaryOperator(unsigned char item) { return item == '+' || item == '-' || item == '*' || item == '/'; }

// Calls visit(item, operandByte) for each item in order; operandByte is the
// byte after 0xFF for an operand or an integral, 0 otherwise. Raises on an
// operand cut off at the end of the text.
template <class Visit>
void ForEachPostfixItem(const std::string& actors, Visit visit) {
    for (std::size_t i = 0; i < actors.size(); ++i) {
        const auto item = static_cast<unsigned char>(actors[i]);
        unsigned char operandByte = 0;
        const std::size_t skip = item == 0xFF ? 1 : item == 'S' ? 2 : 0;
        if (skip > 0) {
            if (i + skip >= actors.size() || (item == 'S' && static_cast<unsigned char>(actors[i + 1]) != 0xFF))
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
