#pragma once
// Readable dump of a token or postfix text: items separated by blanks, a
// variable or parameter as its lower-case letter, a constant as its value,
// every other item as its byte.
#include <sstream>
#include <string>

#include "formula/FunctionParser_32.h"

inline std::string DumpItems(const TFunctionParser_32& parser, const std::string& text) {
    std::ostringstream dump;
    dump.precision(17);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) dump << ' ';
        if (static_cast<unsigned char>(text[i]) != TFunctionParser_32::operandMarker) {
            dump << text[i];
            continue;
        }
        const int t = static_cast<unsigned char>(text[++i]);
        if (t <= static_cast<int>(parser.allVars.size())) {
            dump << static_cast<char>(parser.allVars[t - 1] - 'A' + 'a');
        } else {
            dump << parser.data[t - parser.argNum];
        }
    }
    return dump.str();
}
