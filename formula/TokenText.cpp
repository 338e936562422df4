/*
 * Refuses a token text whose bracket nesting exceeds the parser's fixed maximum.
 */
#include "formula/TokenText.h"

#include "formula/CompilerRefusals.h"
#include "platform/Exception.h"

namespace tokentext {

void CheckBracketDepth(int depth) {
    if (depth > TFunctionParser_32::maxBracketDepth) throw Exception(tooDeepText);
}

}  // namespace tokentext
