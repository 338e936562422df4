#include "formula/NativeCall.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdint>

#include "formula/InternalFault.h"
#include "platform/Exception.h"
#include "platform/ExecutableMemory.h"

namespace {

using namespace native_call;

// Empties the x87 stack at TOP 0 and clears its flags, keeping the control
// word: after code that broke its contract, or where TOP or the flags that
// other code left must not be taken for a call's own.
void EmptyTheStack() {
    std::uint16_t control;
    asm volatile("fnstcw %0\n\tfninit\n\tfldcw %0" : "=m"(control) : : "memory");
}

[[noreturn]] void RepairAndRaise() {
    EmptyTheStack();
    throw InternalFault(brokenCodeText);
}

// Restores the one-by-one checks when a run of a batch ends, however it ends.
struct EndOfBatchRun {
    ~EndOfBatchRun() { batch = {}; }
};

}  // namespace

const char* native_call::FaultTextOf(bool invalid, bool zeroDivide, bool overflow) {
    if (zeroDivide) return divisionByZeroText;
    if (overflow) return overflowText;
    return invalid ? invalidOperationText : nullptr;
}

// The flags are sticky and FNCLEX is slow (far slower than the call of a
// small formula), so they are not cleared before the call; nor is TOP read
// before it, where an empty stack that other code left may rest at another
// register than 0. When the outcome shows a failure flag, a stack fault or
// TOP away from 0, either may have been left by earlier code: the stack is
// emptied at TOP 0 with the flags cleared, and the function, which depends
// only on its arguments, runs again; what it shows then is its own.
double native_call::Settle(RealFunction function, const double* arguments, Outcome outcome) {
    if (function == nullptr) throw Exception(noCodeText);
    if (outcome.status & (stackTopField | stackFaultFlag | failureFlags)) {
        EmptyTheStack();
        outcome = Run(function, arguments);
        if (!StackAtRest(outcome.status)) RepairAndRaise();
    }
    const char* fault =
        FaultTextOf(outcome.status & invalidFlag, outcome.status & zeroDivideFlag, outcome.status & overflowFlag);
    if (fault != nullptr) throw Exception(fault);
    if (!std::isfinite(outcome.value)) RaiseNonFinite(outcome.value);
    return outcome.value;
}

void native_call::RaiseNonFinite(double value) {
    throw Exception(std::isnan(value) ? invalidOperationText : overflowText);
}

// The flags are not cleared at the start, FNCLEX costing as much as several
// small calls: flags that earlier code left make the batch run again
// checked, which costs time but changes nothing, and the checked run clears
// them at its end. So does an empty stack that earlier code left at another
// TOP than 0, which is reset here. An exception of the first run may follow
// from a result that was not checked, so the checked run decides what is
// raised.
bool native_call::RunDeferred(void (*body)(void*), void* context) {
    bool clean = true;
    {
        const EndOfBatchRun end;
        batch.mode = BatchMode::deferred;
        try {
            body(context);
        } catch (abi::__forced_unwind&) {
            throw;  // a thread being cancelled must unwind on
        } catch (...) {
            clean = false;
        }
        clean = clean && !batch.failed;
    }
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=am"(status) : : "memory");
    if (!StackAtRest(status)) {
        EmptyTheStack();
        return false;
    }
    return clean && !(status & failureFlags);
}

// The flags a failing call or the caller's code left are cleared, however
// the run ends, so that they do not send the next batch through a second run.
void native_call::RunChecked(void (*body)(void*), void* context) {
    struct EndOfCheckedRun {
        ~EndOfCheckedRun() {
            batch = {};
            asm volatile("fnclex" : : : "memory");
        }
    } end;
    batch.mode = BatchMode::checked;
    body(context);
}

void InstallGeneratedCode(ExecutableMemory& block, std::string_view code) {
    try {
        block.Install(code);
    } catch (const ExecutableMemoryError& e) {
        throw Exception(e.refused == ExecutableMemoryError::Refused::memory ? noMemoryText : noProtectionText);
    }
}
