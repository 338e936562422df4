#include "formula/X87RegisterStack.h"

#include "formula/InternalFault.h"

// With e free registers, 8 - e values are held, the deepest in ST(7 - e).
void EmitEnsureFreeRegisters(X87Emitter& code, std::uint8_t& emptyRegisters, int n) {
    if (emptyRegisters >= n) return;
    if (emptyRegisters == 0) {
        // No register to copy through: rotate the deepest value to the top
        // and store it from there.
        code.Emit(X87Op::FDECSTP);
        code.EmitSpillTop();
        emptyRegisters = 1;
    }
    while (emptyRegisters < n) {
        const int deepest = 7 - emptyRegisters;
        code.Emit(X87RegOp::FLD, deepest);
        code.EmitSpillTop();
        code.Emit(X87RegOp::FFREE, deepest);
        ++emptyRegisters;
    }
}

void EmitReloadSpilledValue(X87Emitter& code, std::uint8_t& emptyRegisters) {
    // The sequence puts the reloaded value right below ST(0) only when ST(0)
    // is the one value held, which is the one case of a spilled left operand.
    if (emptyRegisters != 7) throw InternalFault(codeGenerationFaultText);
    code.Emit(X87RegOp::FSTP, 1);  // the held value moves one register down
    code.EmitReloadTop();  // the spilled value lands above it
    code.Emit(X87RegOp::FXCH, 1);  // and goes below it
    emptyRegisters = 6;
}
