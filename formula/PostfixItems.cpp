/*
 * Checks a postfix text by running its operand stack item by item and returns the deepest point
 * reached; any malformed text raises InternalFault.
 */
#include "formula/PostfixItems.h"

#include <algorithm>

int MaximalStackDepth(const std::string& actors, int argNum, std::size_t dataLength) {
    int depth = 0, maximum = 0;
    ForEachPostfixItem(actors, [&](unsigned char item, unsigned char operandByte) {
        const PostfixItemRow* row = RowOfItem(item);
        if (row == nullptr || depth < row->arity) throw InternalFault(malformedPostfixText);
        // Example: with argNum 2 and dataLength 3, operand bytes 1 to 4 pass, while 5 raises
        // because 5 - 2 = 3 is not below 3.
        if (row->item == PostfixItem::operand &&
            (operandByte < 1 || (operandByte > argNum && operandByte - argNum >= static_cast<int>(dataLength))))
            throw InternalFault(malformedPostfixText);
        depth += 1 - row->arity;  // an operand pushes one value, an operator replaces its operands by one
        maximum = std::max(maximum, depth);
    });
    if (depth != 1) throw InternalFault(malformedPostfixText);
    return maximum;
}
