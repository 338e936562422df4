#include "formula/NativeCall.h"

#include <cmath>
#include <cstdint>

#include "platform/Exception.h"

namespace {

// Status word bits.
constexpr std::uint16_t invalidFlag = 0x0001;
constexpr std::uint16_t zeroDivideFlag = 0x0004;
constexpr std::uint16_t overflowFlag = 0x0008;
constexpr std::uint16_t stackTopBits = 0x3800;

// Clears the exception flags that the wrapper reports. FNCLEX costs about
// twice a status read on some processors, so it runs only when one of those
// flags is actually set (FNCLEX leaves the stack top alone).
std::uint16_t ClearAndReadStatus() {
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=am"(status) : : "memory");
    if (status & (invalidFlag | zeroDivideFlag | overflowFlag)) asm volatile("fnclex" : : : "memory");
    return status;
}

// Empties the x87 stack after a function that left more than its result,
// keeping the control word.
void ResetX87() {
    std::uint16_t control;
    asm volatile("fnstcw %0\n\tfninit\n\tfldcw %0" : "=m"(control) : : "memory");
}

}  // namespace

double CallRealFunction(RealFunction function, const double* arguments) {
    if (function == nullptr) throw Exception(noCodeText);
    const std::uint16_t before = ClearAndReadStatus();
    const long double wide = function(arguments);
    // Rounding to double inside the same asm as the status read: the store
    // is what reports an overflow of the double range.
    double value;
    std::uint16_t status;
    asm volatile("fstpl %0\n\tfnstsw %1" : "=m"(value), "=am"(status) : "t"(wide) : "st", "memory");
    if ((status & stackTopBits) != (before & stackTopBits)) {
        ResetX87();
        throw Exception(brokenCodeText);
    }
    if (status & invalidFlag) throw Exception(invalidOperationText);
    if (status & zeroDivideFlag) throw Exception(divisionByZeroText);
    if (status & overflowFlag) throw Exception(overflowText);
    if (std::isnan(value)) throw Exception(invalidOperationText);
    if (std::isinf(value)) throw Exception(overflowText);
    return value;
}
