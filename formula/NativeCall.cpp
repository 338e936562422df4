#include "formula/NativeCall.h"

#include <cmath>
#include <cstdint>

#include "platform/Exception.h"

namespace {

// Status word bits.
constexpr std::uint16_t invalidFlag = 0x0001;
constexpr std::uint16_t zeroDivideFlag = 0x0004;
constexpr std::uint16_t overflowFlag = 0x0008;
constexpr std::uint16_t stackFaultFlag = 0x0040;
constexpr std::uint16_t failureFlags = invalidFlag | zeroDivideFlag | overflowFlag;
// Condition codes C3, C2, C0 after FXAM, and their value for an empty register.
constexpr std::uint16_t examineClassBits = 0x4500;
constexpr std::uint16_t examineEmpty = 0x4100;

struct Outcome {
    double value;
    std::uint16_t status;
};

// Calls the function and, in one asm, rounds its result to double (the store
// is what reports an overflow of the double range), examines the register
// below it, which must be empty, and reads the status word.
Outcome Run(RealFunction function, const double* arguments) {
    const long double wide = function(arguments);
    Outcome outcome;
    asm volatile("fstpl %0\n\tfxam\n\tfnstsw %1"
                 : "=m"(outcome.value), "=am"(outcome.status)
                 : "t"(wide)
                 : "st", "memory");
    return outcome;
}

bool LeftTheStackAsFound(const Outcome& outcome) {
    return (outcome.status & examineClassBits) == examineEmpty && !(outcome.status & stackFaultFlag);
}

// Empties the x87 stack after code that broke its contract, keeping the
// control word, and reports it.
[[noreturn]] void RepairAndRaise() {
    std::uint16_t control;
    asm volatile("fnstcw %0\n\tfninit\n\tfldcw %0" : "=m"(control) : : "memory");
    throw Exception(brokenCodeText);
}

}  // namespace

// The flags are sticky and FNCLEX is slow (far slower than the call of a
// small formula), so they are not cleared before the call. When they show a
// failure, it may have been left by earlier code: they are cleared and the
// function, which depends only on its arguments, runs again; a failure then
// is its own.
double CallRealFunction(RealFunction function, const double* arguments) {
    if (function == nullptr) throw Exception(noCodeText);
    Outcome outcome = Run(function, arguments);
    if ((outcome.status & examineClassBits) != examineEmpty) RepairAndRaise();
    if (outcome.status & (failureFlags | stackFaultFlag)) {
        asm volatile("fnclex" : : : "memory");
        outcome = Run(function, arguments);
        if (!LeftTheStackAsFound(outcome)) RepairAndRaise();
    }
    if (outcome.status & invalidFlag) throw Exception(invalidOperationText);
    if (outcome.status & zeroDivideFlag) throw Exception(divisionByZeroText);
    if (outcome.status & overflowFlag) throw Exception(overflowText);
    if (std::isnan(outcome.value)) throw Exception(invalidOperationText);
    if (std::isinf(outcome.value)) throw Exception(overflowText);
    return outcome.value;
}
