// Reading of the arguments of an integral in a formula. Integrals are not
// compiled yet: every integral is refused.
#include "formula/FunctionParser_32.h"
#include "platform/Exception.h"

std::uint8_t TFunctionParser_32::ReadIntegralArguments(std::size_t& /*position*/) {
    throw Exception("Sintaxis errónea de una integral");
}
