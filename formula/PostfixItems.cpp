#include "formula/PostfixItems.h"
#include "formula/InternalFault.h"

#include <algorithm>

namespace {

bool IsUnaryItem(unsigned char item) { return item == '#' || (item >= 'A' && item <= 'R'); }

}  // namespace

int MaximalStackDepth(const std::string& actors, int argNum, std::size_t dataLength) {
    int depth = 0, maximum = 0;
    ForEachPostfixItem(actors, [&](unsigned char item, unsigned char operandByte) {
        if (item == 0xFF) {
            if (operandByte < 1 || (operandByte > argNum && operandByte - argNum >= static_cast<int>(dataLength)))
                throw InternalFault(malformedPostfixText);
            ++depth;
        } else if (item == '1' || item == 'p' || item == 'S') {
            ++depth;
        } else if (IsBinaryOperator(item) && depth >= 2) {
            --depth;
        } else if (!(IsUnaryItem(item) && depth >= 1)) {
            throw InternalFault(malformedPostfixText);
        }
        maximum = std::max(maximum, depth);
    });
    if (depth != 1) throw InternalFault(malformedPostfixText);
    return maximum;
}
