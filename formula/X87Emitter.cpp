#include "formula/X87Emitter.h"

#include "formula/InternalFault.h"

void X87Emitter::Emit(X87Op op) { Opcode(static_cast<std::uint16_t>(op)); }

void X87Emitter::Emit(X87RegOp op, int i) {
    if (i < 0 || i > 7) throw InternalFault(codeGenerationFaultText);
    Opcode(static_cast<std::uint16_t>(op) + i);
}

// FLD qword [RDI + disp]: no displacement for the first argument, then an
// 8-bit one while it fits, else a 32-bit one.
void X87Emitter::EmitLoadArgument(int t) {
    if (t < 1) throw InternalFault(codeGenerationFaultText);
    const std::int64_t displacement = 8 * static_cast<std::int64_t>(t - 1);
    Byte(0xDD);
    if (displacement == 0) {
        Byte(0x07);
    } else if (displacement <= 127) {
        Byte(0x47);
        Byte(static_cast<std::uint8_t>(displacement));
    } else {
        Byte(0x87);
        for (int k = 0; k < 4; ++k) Byte(static_cast<std::uint8_t>(displacement >> (8 * k)));
    }
}

// MOV r64, imm64 (REX.W B8+r, the address least significant byte first).
void X87Emitter::MoveAddress(std::uint8_t reg, const void* address) {
    Byte(0x48);
    Byte(0xB8 + reg);
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    for (int k = 0; k < 8; ++k) Byte(static_cast<std::uint8_t>(value >> (8 * k)));
}

void X87Emitter::LoadRaxWithAddress(const void* address) { MoveAddress(0, address); }

void X87Emitter::EmitLoadAbsolute(const double* address) {
    LoadRaxWithAddress(address);
    Opcode(0xDD00);  // FLD qword [RAX]
}

void X87Emitter::EmitStoreAbsolute(double* address) {
    LoadRaxWithAddress(address);
    Opcode(0xDD18);  // FSTP qword [RAX]
}

void X87Emitter::EmitLoadBase(Base base, const void* address) { MoveAddress(static_cast<std::uint8_t>(base), address); }

// DD /digit with a ModRM byte addressing [base + displacement]: mod 01 for an
// 8-bit displacement, 10 for a 32-bit one (RDX and RSI need no SIB byte).
void X87Emitter::Based(std::uint8_t digit, Base base, std::int32_t displacement) {
    const bool short8 = displacement >= -128 && displacement <= 127;
    Byte(0xDD);
    Byte((short8 ? 0x40 : 0x80) | (digit << 3) | static_cast<std::uint8_t>(base));
    const int bytes = short8 ? 1 : 4;
    for (int k = 0; k < bytes; ++k) Byte(static_cast<std::uint8_t>(displacement >> (8 * k)));
}

void X87Emitter::EmitLoadBased(Base base, std::int32_t displacement) { Based(0, base, displacement); }

void X87Emitter::EmitStoreBased(Base base, std::int32_t displacement) { Based(3, base, displacement); }

void X87Emitter::EmitSpillTop() {
    code_.append(
        "\x48\x83\xEC\x10"  // SUB RSP, 16
        "\xDB\x3C\x24",  // FSTP tbyte [RSP]
        7);
}

void X87Emitter::EmitReloadTop() {
    code_.append(
        "\xDB\x2C\x24"  // FLD tbyte [RSP]
        "\x48\x83\xC4\x10",  // ADD RSP, 16
        7);
}

void X87Emitter::EmitTestAh(std::uint8_t mask) {
    Byte(0xF6);
    Byte(0xC4);
    Byte(mask);
}

void X87Emitter::EmitMoveEcx(std::uint32_t value) {
    Byte(0xB9);
    for (int k = 0; k < 4; ++k) Byte(static_cast<std::uint8_t>(value >> (8 * k)));
}

void X87Emitter::EmitDecrementEcx() { Opcode(0xFFC9); }

void X87Emitter::EmitReturn() { Byte(0xC3); }

void X87Emitter::Immediate32(std::int32_t value) {
    for (int k = 0; k < 4; ++k) Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * k)));
}

void X87Emitter::EmitStoreIntAbsolute(std::int32_t* address, std::int32_t value) {
    LoadRaxWithAddress(address);
    Opcode(0xC700);  // MOV dword [RAX], imm32
    Immediate32(value);
}

void X87Emitter::EmitAlignedCall(const void* routine, const void* pointer, std::int32_t value) {
    constexpr std::uint8_t rdi = 7;
    // RBP (callee-saved) keeps the stack pointer from before the alignment.
    Byte(0x57);  // PUSH RDI
    Byte(0x55);  // PUSH RBP
    Byte(0x48);
    Opcode(0x89E5);  // MOV RBP, RSP
    Byte(0x48);
    Opcode(0x83E4);
    Byte(0xF0);  // AND RSP, -16
    MoveAddress(rdi, pointer);  // MOV RDI, pointer
    Byte(0xBE);
    Immediate32(value);  // MOV ESI, value
    LoadRaxWithAddress(routine);  // MOV RAX, routine
    Opcode(0xFFD0);  // CALL RAX
    Byte(0x48);
    Opcode(0x89EC);  // MOV RSP, RBP
    Byte(0x5D);  // POP RBP
    Byte(0x5F);  // POP RDI
}

void X87Emitter::JumpTo(Jump kind, Label& target) {
    Byte(static_cast<std::uint8_t>(kind));
    Byte(0);
    const std::size_t displacementAt = code_.size() - 1;
    if (target.position_ >= 0) SetDisplacement(displacementAt, target.position_);
    else target.pendingDisplacements_.push_back(displacementAt);
}

void X87Emitter::Bind(Label& label) {
    if (label.position_ >= 0) throw InternalFault(codeGenerationFaultText);
    label.position_ = static_cast<std::ptrdiff_t>(code_.size());
    for (std::size_t at : label.pendingDisplacements_) SetDisplacement(at, label.position_);
    label.pendingDisplacements_.clear();
}

// A short jump counts from the end of its 2 bytes, that is from the byte
// after its displacement, and must reach its target within -128..127.
void X87Emitter::SetDisplacement(std::size_t at, std::ptrdiff_t target) {
    const std::ptrdiff_t distance = target - static_cast<std::ptrdiff_t>(at + 1);
    if (distance < -128 || distance > 127) throw InternalFault(codeGenerationFaultText);
    code_[at] = static_cast<char>(static_cast<std::int8_t>(distance));
}
