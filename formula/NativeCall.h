#pragma once
// The one way into generated code. The wrapper calls the function, stores
// its 80-bit result as a double and reads the x87 exception flags, which it
// makes sure are the call's own: an invalid operation, a division by zero, an
// overflow or a result that is not finite raises an Exception with a fixed
// text. The x87 exceptions stay masked, so nothing traps or unwinds inside
// generated code. A failing call may run the function twice, so generated
// functions must depend only on their arguments (writing the same scratch
// values again is fine).
#include "formula/RealFunction.h"

// The fixed texts of the failures.
inline constexpr const char* invalidOperationText = "Operación de coma flotante no válida.";
inline constexpr const char* divisionByZeroText = "División de coma flotante por cero.";
inline constexpr const char* overflowText = "Desbordamiento de coma flotante.";
// A function that does not exist (for example a compile that gave no code).
inline constexpr const char* noCodeText = "La fórmula no tiene código que ejecutar.";
// Generated code that broke its contract (left more or less than its result
// on the x87 stack); the stack is emptied before this is raised.
inline constexpr const char* brokenCodeText = "El código de la fórmula ha dejado la pila x87 desordenada.";

double CallRealFunction(RealFunction function, const double* arguments);
