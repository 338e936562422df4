#pragma once
// The one way into generated code. The wrapper calls the function, stores
// its 80-bit result as a double and reads the x87 exception flags, which it
// makes sure are the call's own: an invalid operation, a division by zero, an
// overflow or a result that is not finite raises an Exception with a fixed
// text. The x87 exceptions stay masked, so nothing traps or unwinds inside
// generated code. A failing call may run the function twice, so generated
// functions must depend only on their arguments (writing the same scratch
// values again is fine).
//
// A caller that makes many calls in a row (the 36 of a point, a row of the
// domain panel) runs them as one batch, RunCallBatch below: reading the
// status word makes the processor wait until all x87 work has ended, so
// inside a batch each call only tests that its result is finite, and the
// status is read once at the end. The state of the batch is the calling
// thread's own; batches on different threads do not meet.
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>

#include "formula/RealFunction.h"

class ExecutableMemory;

// The fixed texts of the failures.
inline constexpr const char* invalidOperationText = "Operación de coma flotante no válida.";
inline constexpr const char* divisionByZeroText = "División de coma flotante por cero.";
inline constexpr const char* overflowText = "Desbordamiento de coma flotante.";
// A function that does not exist (for example a compile that gave no code).
inline constexpr const char* noCodeText = "La fórmula no tiene código que ejecutar.";
// Generated code that broke its contract (left more or less than its result
// on the x87 stack): an InternalFault, raised once the stack is emptied.
inline constexpr const char* brokenCodeText = "The generated code left the x87 stack unbalanced";

// Installs generated code into its block. The system's refusal of memory or
// protection is raised as an Exception with one of these texts.
inline constexpr const char* noMemoryText = "No hay memoria para el código de la fórmula.";
inline constexpr const char* noProtectionText = "No se puede proteger el código de la fórmula.";
void InstallGeneratedCode(ExecutableMemory& block, std::string_view code);

namespace native_call {

// Whether a result is finite, from its bits: the exponent field is not all
// ones. The same as std::isfinite, in integer instructions on the value as it
// comes back from the store of the x87 result, without constants from memory.
inline bool IsFiniteResult(double value) {
    return (std::bit_cast<std::uint64_t>(value) << 1) < (std::uint64_t{0x7FF} << 53);
}

// The text of the fault that raised flags report, or nullptr for none. An
// overflow or a division by zero leaves an infinity that further arithmetic
// may turn into an invalid operation (inf - inf, 0 * inf); where they are
// raised together, the invalid one came from it, and it is the one reported.
const char* FaultTextOf(bool invalid, bool zeroDivide, bool overflow);

// Status word bits.
constexpr std::uint16_t invalidFlag = 0x0001;
constexpr std::uint16_t zeroDivideFlag = 0x0004;
constexpr std::uint16_t overflowFlag = 0x0008;
constexpr std::uint16_t stackFaultFlag = 0x0040;
constexpr std::uint16_t failureFlags = invalidFlag | zeroDivideFlag | overflowFlag;
// TOP, the number of the register at the top of the stack.
constexpr std::uint16_t stackTopField = 0x3800;

// The balance of the stack is read from TOP, not by examining the register
// below the result: FXAM of an empty register takes a microcode assist on
// many processors, far slower than a small call. The empty stack rests at
// TOP 0, where the processor starts and where FNINIT leaves it, and code
// whose pushes and pops balance keeps it there. Code that leaves one to
// seven values more moves TOP; eight or more overflow the stack, and code
// that leaves fewer pops an empty register, at the latest when its result is
// stored: both raise the stack fault flag. An empty stack that other code
// left resting at another TOP sends the call to Settle, which moves it back
// to TOP 0 and runs the call again, so it is never taken for a fault.
// Reading TOP before each call instead would cost a second FNSTSW, on some
// processors as much as the whole call; the price is that code whose extra
// values make up exactly for such a displacement passes the first call
// after it.
//
// Whether the status word read after the last store of a result shows the
// stack empty at rest: TOP 0 and no stack fault.
inline bool StackAtRest(std::uint16_t status) { return (status & (stackTopField | stackFaultFlag)) == 0; }

// What one call left: its result rounded to double, and the x87 status
// word read after the store that popped the result.
struct Outcome {
    double value;
    std::uint16_t status;
};

// Calls the function and, in one asm, rounds its result to double (the store
// is what reports an overflow of the double range), popping it, and reads
// the status word.
inline Outcome Run(RealFunction function, const double* arguments) {
    const long double wide = function(arguments);
    Outcome outcome;
    asm volatile("fstpl %0\n\tfnstsw %1" : "=m"(outcome.value), "=am"(outcome.status) : "t"(wide) : "st", "memory");
    return outcome;
}

// A call that left no failure flag, the stack at rest and a finite value:
// the common case, which needs nothing further.
inline bool Clean(const Outcome& outcome) {
    return (outcome.status & (stackTopField | stackFaultFlag | failureFlags)) == 0 && IsFiniteResult(outcome.value);
}

// Everything else: decides from the outcome (running the function again
// when the flags or TOP may be older than the call) and raises, or returns
// the value.
double Settle(RealFunction function, const double* arguments, Outcome outcome);

// How the calls of the calling thread are checked: one by one (outside any
// batch, and in the second run of a batch that failed), or only for a finite
// result while a batch runs the first time.
enum class BatchMode : std::uint8_t { none, deferred, checked };
struct BatchState {
    BatchMode mode = BatchMode::none;
    bool failed = false;  // a result of the deferred run was not finite
};
inline constinit thread_local BatchState batch;

// Raises what a call whose result is not finite raises.
[[noreturn, gnu::cold]] void RaiseNonFinite(double value);

// A further result of a call, such as a derivative its code stored: the
// call's flags cover the operations that made it, but a non-finite input
// passes them silently. Raises as a non-finite result does, or, in the
// deferred run of a batch, marks the batch failed; that run tests the
// call's own result the same way.
inline void CheckFurtherResult(double value) {
    if (IsFiniteResult(value)) [[likely]]
        return;
    if (batch.mode != BatchMode::deferred) RaiseNonFinite(value);
    batch.failed = true;
}

// Runs body with the calls deferred; true when nothing failed: no failure
// flag, an empty x87 stack, every result finite and no exception. Otherwise
// the x87 stack is emptied for the checked run.
bool RunDeferred(void (*body)(void*), void* context);
// Runs body with every call checked, passing its exception on.
void RunChecked(void (*body)(void*), void* context);

}  // namespace native_call

// Inline, so that the common case costs no call of its own around the call
// of the generated code. In the deferred run of a batch the result is
// rounded to double by the same store, and only tested for being finite.
inline double CallRealFunction(RealFunction function, const double* arguments) {
    using namespace native_call;
    if (function == nullptr) return Settle(function, arguments, {});
    if (batch.mode == BatchMode::deferred) {
        const double value = static_cast<double>(function(arguments));
        CheckFurtherResult(value);
        return value;
    }
    const Outcome outcome = Run(function, arguments);
    return Clean(outcome) ? outcome.value : Settle(function, arguments, outcome);
}

// Runs body, whose calls of generated code go through CallRealFunction
// (directly or through the evaluators), as one batch: first with the calls
// deferred; when that run shows a failure, again from its start with every
// call checked, so that the call that fails one by one raises its own
// exception with its own text, at the same place. body must therefore be
// repeatable: run again, it computes and writes the same, and anything it
// wrote in the first run it writes again before it can be seen (it may
// stop halfway in the second run, where a call raises). In the first run a
// failed call's result is passed on unchecked (an infinity, a NaN, or any
// value after code that broke its stack contract), so body must also be safe
// with such values: no conversion to an integer, index or loop bound taken
// from a result before testing it. The x87 stack is checked once, at the
// end: two codes that broke their contract in opposite ways within one batch
// would pass; one by one, every code's balance is checked at each call, as
// the fuzz target does. A batch inside another is part of the outer one.
template <class Body>
void RunCallBatch(Body&& body) {
    using namespace native_call;
    if (batch.mode != BatchMode::none) {
        body();
        return;
    }
    auto run = [](void* context) { (*static_cast<std::remove_reference_t<Body>*>(context))(); };
    void* context = const_cast<void*>(static_cast<const void*>(std::addressof(body)));
    if (!RunDeferred(run, context)) RunChecked(run, context);
}
