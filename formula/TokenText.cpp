#include "formula/TokenText.h"

#include "platform/Exception.h"

namespace tokentext {

void CheckBracketDepth(int depth) {
    if (depth > TFunctionParser_32::maxBracketDepth) {
        throw Exception("Hay demasiados paréntesis anidados.");
    }
}

}  // namespace tokentext
