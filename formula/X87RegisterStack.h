#pragma once
// Register accounting of generated x87 code. The x87 register stack is the
// operand stack of a postfix evaluation; `emptyRegisters` (kept by the code
// generator that owns it, 8 at the start of a function) counts the free
// registers at the current point of the code. When more values are pending
// than the registers hold, the deepest go to the processor stack, the most
// recently spilled (the shallowest of them) on top; a binary operator that
// finds only its right operand in a register brings its left one back. A
// spilled value keeps all its 80 bits, so where the spills fall (they fall
// earlier in derivative code, which reserves more registers) changes no value.
#include <cstdint>

#include "formula/X87Emitter.h"

// Appends spills of the deepest values until emptyRegisters >= n.
void EmitEnsureFreeRegisters(X87Emitter& code, std::uint8_t& emptyRegisters, int n);

// Appends the reload of the most recently spilled value below the one value
// held (emptyRegisters = 7): then ST(0) is that value and ST(1) the reloaded
// one.
void EmitReloadSpilledValue(X87Emitter& code, std::uint8_t& emptyRegisters);
