#pragma once
// A fault of the formula machinery itself, never of the formula a user
// wrote: a code generator that misused the emitter or the register
// accounting, a postfix text that breaks the compiler's invariants, generated
// code that broke its contract. It is an Exception, so every handler that
// shows a refusal shows its fixed text too; tests and the fuzz target tell
// it from a refusal by its type. Raised on any thread that compiles or runs.
#include "platform/Exception.h"

class InternalFault : public Exception {
public:
    using Exception::Exception;
};
