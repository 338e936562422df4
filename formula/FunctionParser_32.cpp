// The parser object and its compile entry point.
#include "formula/FunctionParser_32.h"

TFunctionParser_32 globalParser;

TFunctionParser_32::TFunctionParser_32() = default;

TFunctionParser_32::~TFunctionParser_32() = default;
