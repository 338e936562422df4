#pragma once
// The one way into generated code. The wrapper calls the function, stores
// its 80-bit result as a double and reads the x87 exception flags, which it
// makes sure are the call's own: an invalid operation, a division by zero, an
// overflow or a result that is not finite raises an Exception with a fixed
// text. The x87 exceptions stay masked, so nothing traps or unwinds inside
// generated code. A failing call may run the function twice, so generated
// functions must depend only on their arguments (writing the same scratch
// values again is fine).
#include <cmath>
#include <cstdint>
#include <string_view>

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
inline constexpr const char* brokenCodeText = "El código de la fórmula ha dejado la pila x87 desordenada.";

// Installs generated code into its block. The system's refusal of memory or
// protection is raised as an Exception with one of these texts.
inline constexpr const char* noMemoryText = "No hay memoria para el código de la fórmula.";
inline constexpr const char* noProtectionText = "No se puede proteger el código de la fórmula.";
void InstallGeneratedCode(ExecutableMemory& block, std::string_view code);

namespace native_call {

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
// Condition codes C3, C2, C0 after FXAM, and their value for an empty register.
constexpr std::uint16_t examineClassBits = 0x4500;
constexpr std::uint16_t examineEmpty = 0x4100;

// What one call left: its result rounded to double, and the x87 status
// word read after the register below the result was examined.
struct Outcome {
    double value;
    std::uint16_t status;
};

// Calls the function and, in one asm, rounds its result to double (the store
// is what reports an overflow of the double range), examines the register
// below it, which must be empty, and reads the status word.
inline Outcome Run(RealFunction function, const double* arguments) {
    const long double wide = function(arguments);
    Outcome outcome;
    asm volatile("fstpl %0\n\tfxam\n\tfnstsw %1"
                 : "=m"(outcome.value), "=am"(outcome.status)
                 : "t"(wide)
                 : "st", "memory");
    return outcome;
}

// A call that left no failure flag, an empty register below its result and
// a finite value: the common case, which needs nothing further.
inline bool Clean(const Outcome& outcome) {
    return (outcome.status & (examineClassBits | failureFlags | stackFaultFlag)) == examineEmpty &&
           std::isfinite(outcome.value);
}

// Everything else: decides from the outcome (running the function again
// when the flags may be older than the call) and raises, or returns the value.
double Settle(RealFunction function, const double* arguments, Outcome outcome);

}  // namespace native_call

// Inline, so that the common case costs no call of its own around the call
// of the generated code.
inline double CallRealFunction(RealFunction function, const double* arguments) {
    if (function == nullptr) return native_call::Settle(function, arguments, {});
    const native_call::Outcome outcome = native_call::Run(function, arguments);
    return native_call::Clean(outcome) ? outcome.value : native_call::Settle(function, arguments, outcome);
}
