#pragma once
// A small emitter of x86-64 machine code for the x87 formula code: appends
// instruction bytes to a code string, with labels and range-checked 2-byte
// short jumps.
//
// Conventions of the generated code (x86-64 System V): RDI holds the address
// of the argument array; RAX is the scratch register through which 64-bit
// absolute addresses are reached (and FNSTSW writes AX); RCX may count loops.
// All three are caller-saved, so generated functions preserve nothing else.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// x87 instructions without operand, as their two opcode bytes.
enum class X87Op : std::uint16_t {
    FLDZ = 0xD9EE,
    FLD1 = 0xD9E8,
    FLDPI = 0xD9EB,
    FLDL2E = 0xD9EA,
    FLDLN2 = 0xD9ED,
    FCHS = 0xD9E0,
    FABS = 0xD9E1,
    FSQRT = 0xD9FA,
    FSIN = 0xD9FE,
    FCOS = 0xD9FF,
    FSINCOS = 0xD9FB,
    FPTAN = 0xD9F2,
    FPATAN = 0xD9F3,
    FPREM = 0xD9F8,
    FYL2X = 0xD9F1,
    F2XM1 = 0xD9F0,
    FSCALE = 0xD9FD,
    FRNDINT = 0xD9FC,
    FDECSTP = 0xD9F6,
    FNSTSW_AX = 0xDFE0,
};

// x87 instructions on ST(i), as the opcode bytes for i = 0. Plain arithmetic
// names write ST(0) (FSUB: ST0 := ST0 - STi, FSUBR: ST0 := STi - ST0); the
// _STi_ST0 forms write ST(i) (FSUB_STi_ST0: STi := STi - ST0, FSUBR_STi_ST0:
// STi := ST0 - STi); the P forms write ST(i) and pop (FSUBP: STi := STi - ST0,
// FSUBRP: STi := ST0 - STi). Division likewise. FCOMIP compares ST0 with STi,
// sets CF (ST0 < STi), ZF (equal; both when unordered) and pops. FUCOMI
// compares likewise without popping, also PF when unordered, and raises no
// invalid operation for a quiet NaN.
enum class X87RegOp : std::uint16_t {
    FLD = 0xD9C0,
    FXCH = 0xD9C8,
    FSTP = 0xDDD8,
    FFREE = 0xDDC0,
    FCOMIP = 0xDFF0,
    FUCOMI = 0xDBE8,
    FADD = 0xD8C0,
    FMUL = 0xD8C8,
    FSUB = 0xD8E0,
    FSUBR = 0xD8E8,
    FDIV = 0xD8F0,
    FDIVR = 0xD8F8,
    FADD_STi_ST0 = 0xDCC0,
    FMUL_STi_ST0 = 0xDCC8,
    FSUB_STi_ST0 = 0xDCE8,
    FSUBR_STi_ST0 = 0xDCE0,
    FDIV_STi_ST0 = 0xDCF8,
    FDIVR_STi_ST0 = 0xDCF0,
    FADDP = 0xDEC0,
    FMULP = 0xDEC8,
    FSUBP = 0xDEE8,
    FSUBRP = 0xDEE0,
    FDIVP = 0xDEF8,
    FDIVRP = 0xDEF0,
};

// Text of the InternalFault raised when a generator misuses the emitter or
// the register accounting (a fault of the generator, not of the formula).
inline constexpr const char* codeGenerationFaultText =
    "The code generator misused the emitter or the register accounting";

// Short jumps, by their opcode byte. After FCOMIP: JB is "ST0 < STi", JA "ST0 > STi".
enum class Jump : std::uint8_t {
    JMP = 0xEB,
    JE = 0x74,
    JNE = 0x75,
    JB = 0x72,
    JAE = 0x73,
    JBE = 0x76,
    JA = 0x77,
    JP = 0x7A,
};

class X87Emitter {
public:
    // A jump target inside the code of one emitter. Jumps may be emitted
    // before or after the label is bound; each must reach it in a short jump.
    class Label {
        friend class X87Emitter;
        std::ptrdiff_t position_ = -1;
        std::vector<std::size_t> pendingDisplacements_;
    };

    // Appends to `code`, which may already hold bytes.
    explicit X87Emitter(std::string& code) : code_(code) {}

    void Emit(X87Op op);
    void Emit(X87RegOp op, int i);  // i in 0..7

    // FLD qword of argument t (1-based) of the array at RDI.
    void EmitLoadArgument(int t);
    // FLD / FSTP qword at an absolute address, through RAX.
    void EmitLoadAbsolute(const double* address);
    void EmitStoreAbsolute(double* address);
    // SUB RSP, 16; FSTP tbyte [RSP]: ST(0) moves to the processor stack
    // with all its 80 bits, so that a spill changes no value; the 16-byte
    // slot keeps the stack pointer's alignment.
    void EmitSpillTop();
    // FLD tbyte [RSP]; ADD RSP, 16: the top of the processor stack comes back.
    void EmitReloadTop();
    // A register that holds the start of an array for many accesses (the
    // evaluator's derivative arrays): caller-saved, and used by none of the
    // other sequences.
    enum class Base : std::uint8_t { RDX = 2, RSI = 6 };
    // MOV base, imm64 (the address).
    void EmitLoadBase(Base base, const void* address);
    // FLD / FSTP qword [base + displacement], with an 8-bit displacement
    // where it fits.
    void EmitLoadBased(Base base, std::int32_t displacement);
    void EmitStoreBased(Base base, std::int32_t displacement);
    void EmitTestAh(std::uint8_t mask);  // TEST AH, mask
    void EmitMoveEcx(std::uint32_t value);  // MOV ECX, value
    void EmitDecrementEcx();  // DEC ECX
    void EmitReturn();  // RET
    // MOV dword [address], value, through RAX.
    void EmitStoreIntAbsolute(std::int32_t* address, std::int32_t value);
    // CALL routine(pointer, value), a plain function whose result arrives in
    // ST(0), under the System V rules from inside generated code: RDI (the
    // argument array) is kept on the stack across the call and the stack is
    // aligned to 16 at the call, whatever has been spilled before it.
    void EmitAlignedCall(const void* routine, const void* pointer, std::int32_t value);
    // Bytes of a sequence built by another emitter (its jumps are relative).
    void EmitBytes(const std::string& bytes) { code_ += bytes; }

    void JumpTo(Jump kind, Label& target);
    void Bind(Label& label);

    std::size_t Size() const { return code_.size(); }

private:
    void Byte(std::uint8_t b) { code_ += static_cast<char>(b); }
    void Opcode(std::uint16_t op) {
        Byte(op >> 8);
        Byte(op & 0xFF);
    }
    void Immediate32(std::int32_t value);
    void MoveAddress(std::uint8_t reg, const void* address);
    void LoadRaxWithAddress(const void* address);
    void Based(std::uint8_t digit, Base base, std::int32_t displacement);
    void SetDisplacement(std::size_t at, std::ptrdiff_t target);

    std::string& code_;
};
