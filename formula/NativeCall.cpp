#include "formula/NativeCall.h"

#include <cmath>
#include <cstdint>

#include "formula/InternalFault.h"
#include "platform/Exception.h"
#include "platform/ExecutableMemory.h"

namespace {

using namespace native_call;

bool LeftTheStackAsFound(const Outcome& outcome) {
    return (outcome.status & examineClassBits) == examineEmpty && !(outcome.status & stackFaultFlag);
}

// Empties the x87 stack after code that broke its contract, keeping the
// control word, and reports it.
[[noreturn]] void RepairAndRaise() {
    std::uint16_t control;
    asm volatile("fnstcw %0\n\tfninit\n\tfldcw %0" : "=m"(control) : : "memory");
    throw InternalFault(brokenCodeText);
}

}  // namespace

const char* native_call::FaultTextOf(bool invalid, bool zeroDivide, bool overflow) {
    if (zeroDivide) return divisionByZeroText;
    if (overflow) return overflowText;
    return invalid ? invalidOperationText : nullptr;
}

// The flags are sticky and FNCLEX is slow (far slower than the call of a
// small formula), so they are not cleared before the call. When they show a
// failure, it may have been left by earlier code: they are cleared and the
// function, which depends only on its arguments, runs again; a failure then
// is its own.
double native_call::Settle(RealFunction function, const double* arguments, Outcome outcome) {
    if (function == nullptr) throw Exception(noCodeText);
    if ((outcome.status & examineClassBits) != examineEmpty) RepairAndRaise();
    if (outcome.status & (failureFlags | stackFaultFlag)) {
        asm volatile("fnclex" : : : "memory");
        outcome = Run(function, arguments);
        if (!LeftTheStackAsFound(outcome)) RepairAndRaise();
    }
    const char* fault =
        FaultTextOf(outcome.status & invalidFlag, outcome.status & zeroDivideFlag, outcome.status & overflowFlag);
    if (fault != nullptr) throw Exception(fault);
    if (std::isnan(outcome.value)) throw Exception(invalidOperationText);
    if (std::isinf(outcome.value)) throw Exception(overflowText);
    return outcome.value;
}

void InstallGeneratedCode(ExecutableMemory& block, std::string_view code) {
    try {
        block.Install(code);
    } catch (const ExecutableMemoryError& e) {
        throw Exception(e.refused == ExecutableMemoryError::Refused::memory ? noMemoryText : noProtectionText);
    }
}
