/*
 * Emits the x87 code of each postfix item into a byte string. EmitValueItem looks the item up,
 * frees registers for it, and emits a load, an operator or a function, keeping the caller's count
 * of empty registers. BuildGuardedSnippets assembles division, logarithm and power of two once per
 * GuardConstants, and they are copied in as bytes; the rest is emitted inline. Arguments outside a
 * function's domain get results built from the GuardConstants, or 0 or pi.
 */
#include "formula/ValueSequences.h"

#include "formula/InternalFault.h"
#include "formula/PostfixItems.h"
#include "formula/X87RegisterStack.h"

namespace {

using enum X87Op;
using enum X87RegOp;
using enum Jump;
using Label = X87Emitter::Label;

// The worst finite 80-bit argument needs a bit over 300 partial remainders
// modulo pi; the bound only keeps a broken state from looping forever.
constexpr std::uint32_t remainderBound = 1024;
// C2 is bit 10 of the status word, which FNSTSW AX puts in bit 2 of AH.
constexpr std::uint8_t conditionC2InAh = 0x04;

// With [b, a] on the stack, FDIVP gives a / b; a zero or unordered b instead drops b and returns a
// · bigValue, so 3 / 0 gives 3 · bigValue.
std::string GuardedDivision(const GuardConstants& c) {
    std::string bytes;
    X87Emitter code(bytes);
    Label divide, end;
    code.Emit(FLDZ);
    code.Emit(FCOMIP, 1);  // 0 against b; unordered counts as equal
    code.JumpTo(JNE, divide);
    code.Emit(FSTP, 0);
    code.EmitLoadAbsolute(&c.bigValue);
    code.Emit(FMULP, 1);
    code.JumpTo(JMP, end);
    code.Bind(divide);
    code.Emit(FDIVP, 1);
    code.Bind(end);
    return bytes;
}

// Only an x above zero reaches EmitNaturalLog; a zero or negative x is dropped and -guardExponent
// is loaded in its place.
std::string GuardedLogarithm(const GuardConstants& c) {
    std::string bytes;
    X87Emitter code(bytes);
    Label logarithm, end;
    code.Emit(FLDZ);
    code.Emit(FCOMIP, 1);
    code.JumpTo(JB, logarithm);  // 0 < x
    code.Emit(FSTP, 0);
    code.EmitLoadAbsolute(&c.guardExponent);
    code.Emit(FCHS);
    code.JumpTo(JMP, end);
    code.Bind(logarithm);
    EmitNaturalLog(code);
    code.Bind(end);
    return bytes;
}

// 2^x as 2^f * 2^r with r = x rounded to an integer and |f| <= 1/2, the
// range of F2XM1.
std::string GuardedPowerOfTwo(const GuardConstants& c) {
    // Trace for x = 3.7 under round-to-nearest: r = 4 and f = -0.3, F2XM1 plus 1 gives 2^-0.3,
    // FSCALE turns 1 into 16, FSTP 1 drops r, and FMULP leaves about 12.99.
    std::string bytes;
    X87Emitter code(bytes);
    Label cut, big, end;
    code.Emit(FLD, 0);
    code.Emit(FABS);
    code.EmitLoadAbsolute(&c.guardExponent);
    code.Emit(FCOMIP, 1);
    code.Emit(FSTP, 0);
    code.JumpTo(JB, cut);  // guardExponent < |x|
    code.Emit(FLD, 0);
    code.Emit(FRNDINT);  // r
    code.Emit(FXCH, 1);
    code.Emit(FSUB, 1);  // f = x - r
    code.Emit(F2XM1);
    code.Emit(FLD1);
    code.Emit(FADDP, 1);  // 2^f
    code.Emit(FXCH, 1);
    code.Emit(FLD1);
    code.Emit(FSCALE);  // 2^r
    code.Emit(FSTP, 1);
    code.Emit(FMULP, 1);
    code.JumpTo(JMP, end);
    code.Bind(cut);
    // Past guardExponent the result saturates: a positive x gives bigValue, and any other x gives
    // smallValue.
    EmitDropComparedWithZero(code);
    code.JumpTo(JB, big);  // 0 < x
    code.EmitLoadAbsolute(&c.smallValue);
    code.JumpTo(JMP, end);
    code.Bind(big);
    code.EmitLoadAbsolute(&c.bigValue);
    code.Bind(end);
    return bytes;
}

// (e^x - e^-x) / 2 or (e^x + e^-x) / 2 on the guarded e^x.
void EmitHyperbolic(X87Emitter& code, const GuardedSnippets& s, X87RegOp combine) {
    // FDIVRP turns [1, e^x, e^x] into [e^-x, e^x]; combine then pops to their difference (FSUBP)
    // or their sum (FADDP).
    EmitGuardedExp(code, s);
    code.Emit(FLD, 0);
    code.Emit(FLD1);
    code.Emit(FDIVRP, 1);  // 1 / e^x
    code.Emit(combine, 1);
    EmitHalve(code);
}

// Leaves |x| <= 1 to the code that follows and jumps to outOfRange when
// 1 < |x| (or 1 <= |x| with JBE).
void EmitUnitRangeTest(X87Emitter& code, Jump outside, Label& outOfRange) {
    // Example: x = -1 gives |x| = 1, so JB stays in range while JBE jumps.
    code.Emit(FLD, 0);
    code.Emit(FABS);
    code.Emit(FLD1);
    code.Emit(FCOMIP, 1);
    code.Emit(FSTP, 0);
    code.JumpTo(outside, outOfRange);
}

// sqrt(1 - x^2) pushed above x.
void EmitCosineOfArcSine(X87Emitter& code) {
    // FSUBRP on [1, x², x] gives [1 - x², x]; for |x| <= 1 its root is real.
    code.Emit(FLD, 0);
    code.Emit(FMUL, 0);
    code.Emit(FLD1);
    code.Emit(FSUBRP, 1);
    code.Emit(FSQRT);
}

void EmitSquareRoot(X87Emitter& code) {
    Label root, end;
    code.Emit(FLDZ);
    code.Emit(FCOMIP, 1);
    code.JumpTo(JB, root);  // 0 < x
    code.Emit(FSTP, 0);
    code.Emit(FLDZ);
    code.JumpTo(JMP, end);
    code.Bind(root);
    code.Emit(FSQRT);
    code.Bind(end);
}

// For x >= 1 gives ln(x + sqrt(x² - 1)), whose argument is at least 1; x = 1 gives 0, matching the
// 0 returned for x below 1.
void EmitInverseHyperbolicCosine(X87Emitter& code) {
    Label zero, end;
    code.Emit(FLD1);
    code.Emit(FCOMIP, 1);
    code.JumpTo(JA, zero);  // 1 > x
    code.Emit(FLD, 0);
    code.Emit(FMUL, 0);
    code.Emit(FLD1);
    code.Emit(FSUBP, 1);  // x^2 - 1
    code.Emit(FSQRT);
    code.Emit(FADDP, 1);
    EmitNaturalLog(code);
    code.JumpTo(JMP, end);
    code.Bind(zero);
    code.Emit(FSTP, 0);
    code.Emit(FLDZ);
    code.Bind(end);
}

// An x of 1 or more gives bigValue and an x of -1 or less gives minusBigValue, where (1 + x) / (1
// - x) would reach a pole or zero.
void EmitInverseHyperbolicTangent(X87Emitter& code, const GuardConstants& c) {
    Label outOfRange, negative, end;
    EmitUnitRangeTest(code, JBE, outOfRange);
    EmitInverseHyperbolicTangentInRange(code);
    code.JumpTo(JMP, end);
    code.Bind(outOfRange);
    EmitDropComparedWithZero(code);
    code.JumpTo(JA, negative);  // 0 > x
    code.EmitLoadAbsolute(&c.bigValue);
    code.JumpTo(JMP, end);
    code.Bind(negative);
    code.EmitLoadAbsolute(&c.minusBigValue);
    code.Bind(end);
}

// sign(x) ln(|x| + sqrt(x^2 + 1)): the sign is taken apart so that the sum
// never cancels. The flags of the first comparison survive the arithmetic.
void EmitInverseHyperbolicSine(X87Emitter& code) {
    // Example: x = -2 builds ln(2 + sqrt 5), about 1.444, and the flags for 0 > x make JBE fall
    // through to FCHS, giving about -1.444.
    Label end;
    code.Emit(FLDZ);
    code.Emit(FCOMIP, 1);
    code.Emit(FABS);
    code.Emit(FLD, 0);
    code.Emit(FMUL, 0);
    code.Emit(FLD1);
    code.Emit(FADDP, 1);
    code.Emit(FSQRT);
    code.Emit(FADDP, 1);
    EmitNaturalLog(code);
    code.JumpTo(JBE, end);  // 0 <= x
    code.Emit(FCHS);
    code.Bind(end);
}

void EmitHyperbolicTangent(X87Emitter& code, const GuardedSnippets& s) {
    // FSUBR makes [e^2x - 1, e^2x], the swap and FADDP give [e^2x + 1, e^2x - 1], and FDIVP leaves
    // their quotient.
    EmitGuardedExp(code, s);
    code.Emit(FMUL, 0);  // e^2x
    code.Emit(FLD1);
    code.Emit(FSUBR, 1);  // e^2x - 1
    code.Emit(FXCH, 1);
    code.Emit(FLD1);
    code.Emit(FADDP, 1);  // e^2x + 1
    code.Emit(FDIVP, 1);
}

// Each case replaces the top value by the function's value; an item with no case here raises.
void EmitFunction(X87Emitter& code, const GuardConstants& c, const GuardedSnippets& s, PostfixItem item) {
    switch (item) {
        case PostfixItem::negate: code.Emit(FCHS); break;
        case PostfixItem::cosine:
            // The argument is reduced first by the period, 2π for sine and cosine and π for
            // tangent and cotangent, so it stays inside the FPU's range.
            EmitReduceModuloPi(code, 2);
            code.Emit(FCOS);
            break;
        case PostfixItem::sine:
            EmitReduceModuloPi(code, 2);
            code.Emit(FSIN);
            break;
        case PostfixItem::exponential: EmitGuardedExp(code, s); break;
        case PostfixItem::square: code.Emit(FMUL, 0); break;
        case PostfixItem::squareRoot: EmitSquareRoot(code); break;
        case PostfixItem::logarithm: code.EmitBytes(s.guardedLnCode); break;
        case PostfixItem::tangent:
            EmitReduceModuloPi(code, 1);
            code.Emit(FPTAN);
            code.Emit(FSTP, 0);
            break;
        case PostfixItem::hyperbolicSine: EmitHyperbolic(code, s, FSUBP); break;
        case PostfixItem::hyperbolicCosine: EmitHyperbolic(code, s, FADDP); break;
        case PostfixItem::hyperbolicTangent: EmitHyperbolicTangent(code, s); break;
        case PostfixItem::arcSine: EmitArcSine(code, c); break;
        case PostfixItem::arcCosine: EmitArcCosine(code); break;
        case PostfixItem::arcTangent:
            code.Emit(FLD1);
            code.Emit(FPATAN);
            break;
        case PostfixItem::absolute: code.Emit(FABS); break;
        case PostfixItem::cotangent:
            EmitReduceModuloPi(code, 1);
            // FSINCOS leaves [cos, sin]; after the swap sin is the divisor, so sin = 0 gives cos ·
            // bigValue.
            code.Emit(FSINCOS);
            code.Emit(FXCH, 1);
            code.EmitBytes(s.guardedDivCode);  // cos / sin
            break;
        case PostfixItem::inverseHyperbolicCosine: EmitInverseHyperbolicCosine(code); break;
        case PostfixItem::inverseHyperbolicTangent: EmitInverseHyperbolicTangent(code, c); break;
        case PostfixItem::inverseHyperbolicSine: EmitInverseHyperbolicSine(code); break;
        default: throw InternalFault(codeGenerationFaultText);
    }
}

// Bytes 1 to argNum load arguments; larger bytes index data by t - argNum, so argNum 2 and t = 5
// load data[3], and a slot past the end of data raises.
void EmitOperand(X87Emitter& code, const ValueCodeSetting& setting, unsigned char t) {
    if (t <= setting.argNum) {
        code.EmitLoadArgument(t);
        return;
    }
    const std::size_t slot = t - setting.argNum;
    if (slot >= setting.data.size()) throw InternalFault(codeGenerationFaultText);
    code.EmitLoadAbsolute(&setting.data[slot]);
}

// Postfix a b leaves [b, a], so FSUBP gives a - b; each case pops one value.
void EmitBinaryOperator(X87Emitter& code, const GuardedSnippets& s, PostfixItem item) {
    switch (item) {
        case PostfixItem::add: code.Emit(FADDP, 1); break;
        case PostfixItem::subtract: code.Emit(FSUBP, 1); break;
        case PostfixItem::multiply: code.Emit(FMULP, 1); break;
        case PostfixItem::divide: code.EmitBytes(s.guardedDivCode); break;
        default: throw InternalFault(codeGenerationFaultText);
    }
}

}  // namespace

void EmitGuardedExp(X87Emitter& code, const GuardedSnippets& s) {
    code.Emit(FLDL2E);
    code.Emit(FMULP, 1);
    code.EmitBytes(s.guardedExp2Code);
}

// FYL2X on [x, 1] gives log2 x, and multiplying by ln 2 gives ln x; there is no guard here.
void EmitNaturalLog(X87Emitter& code) {
    code.Emit(FLD1);
    code.Emit(FXCH, 1);
    code.Emit(FYL2X);  // log2 x
    code.Emit(FLDLN2);
    code.Emit(FMULP, 1);
}

// FPATAN on [sqrt(1 - x²), x] gives arcsin x, which is ±π/2 at |x| = 1; outside [-1, 1], an x
// above 1 gives halfPi and an x below -1 gives its negation.
void EmitArcSine(X87Emitter& code, const GuardConstants& c) {
    Label outOfRange, end;
    EmitUnitRangeTest(code, JB, outOfRange);
    EmitCosineOfArcSine(code);
    code.Emit(FPATAN);
    code.JumpTo(JMP, end);
    code.Bind(outOfRange);
    EmitDropComparedWithZero(code);
    code.EmitLoadAbsolute(&c.halfPi);
    code.JumpTo(JB, end);  // 0 < x
    code.Emit(FCHS);
    code.Bind(end);
}

// The swap makes FPATAN take atan2(sqrt(1 - x²), x), so x = -1 gives π; out of range, an x above 1
// gives 0 and an x below -1 gives π.
void EmitArcCosine(X87Emitter& code) {
    Label outOfRange, zero, end;
    EmitUnitRangeTest(code, JB, outOfRange);
    EmitCosineOfArcSine(code);
    code.Emit(FXCH, 1);
    code.Emit(FPATAN);
    code.JumpTo(JMP, end);
    code.Bind(outOfRange);
    EmitDropComparedWithZero(code);
    code.JumpTo(JB, zero);  // 0 < x
    code.Emit(FLDPI);
    code.JumpTo(JMP, end);
    code.Bind(zero);
    code.Emit(FLDZ);
    code.Bind(end);
}

// FDIVP gives (1 + x) / (1 - x), and half its ln is artanh x; for example, x = 0.6 gives ln 4 / 2,
// about 0.693.
void EmitInverseHyperbolicTangentInRange(X87Emitter& code) {
    code.Emit(FLD, 0);
    code.Emit(FLD1);
    code.Emit(FADDP, 1);  // 1 + x
    code.Emit(FXCH, 1);
    code.Emit(FLD1);
    code.Emit(FSUBRP, 1);  // 1 - x
    code.Emit(FDIVP, 1);
    EmitNaturalLog(code);
    EmitHalve(code);
}

// Sets the flags for 0 against x and pops x: a JB after it means 0 < x, and a JA means 0 > x.
void EmitDropComparedWithZero(X87Emitter& code) {
    code.Emit(FLDZ);
    code.Emit(FCOMIP, 1);
    code.Emit(FSTP, 0);
}

void EmitHalve(X87Emitter& code) {
    code.Emit(FLD1);
    code.Emit(FCHS);
    code.Emit(FXCH, 1);
    code.Emit(FSCALE);
    code.Emit(FSTP, 1);
}

// The sequences hold the addresses of the constants, so the GuardConstants must outlive any code
// that uses the snippets.
GuardedSnippets BuildGuardedSnippets(const GuardConstants& constants) {
    return {GuardedDivision(constants), GuardedLogarithm(constants), GuardedPowerOfTwo(constants)};
}

// An argument strictly between -period and period is its own remainder
// (FPREM would return it unchanged), so it skips FPREM, which is slow, and
// the status read, which waits for it. FUCOMI, unlike FCOMI, raises nothing
// for a NaN, which takes the FPREM path as before; FCHS leaves the flags of
// the comparison alone.
void EmitReduceModuloPi(X87Emitter& code, int periodInPi) {
    // Example: x = 7 with period 2π is not below the period, so FPREM runs and leaves about 0.717.
    // The loop stops when C2 clears or when ECX runs down, and FSTP 1 drops the period.
    Label reduce, again, complete;
    code.Emit(FLDPI);
    if (periodInPi == 2) code.Emit(FADD, 0);
    code.Emit(FXCH, 1);  // [x, period]
    code.Emit(FUCOMI, 1);
    code.JumpTo(JP, reduce);
    code.JumpTo(JAE, reduce);  // x >= period
    code.Emit(FCHS);
    code.Emit(FUCOMI, 1);
    code.Emit(FCHS);
    code.JumpTo(JB, complete);  // -x < period
    code.Bind(reduce);
    code.EmitMoveEcx(remainderBound);
    code.Bind(again);
    code.Emit(FPREM);
    code.Emit(FNSTSW_AX);
    code.EmitTestAh(conditionC2InAh);  // C2 set: the remainder is partial
    code.JumpTo(JE, complete);
    code.EmitDecrementEcx();
    code.JumpTo(JNE, again);
    code.Bind(complete);
    code.Emit(FSTP, 1);
}

void EmitValueItem(X87Emitter& code, std::uint8_t& emptyRegisters, const ValueCodeSetting& setting, unsigned char item,
                   unsigned char operandByte) {
    const PostfixItemRow* row = RowOfItem(item);
    if (row == nullptr || row->item == PostfixItem::integral) throw InternalFault(codeGenerationFaultText);
    const int reserve = row->reserve[0];
    switch (row->arity) {
        case 0:
            EmitEnsureFreeRegisters(code, emptyRegisters, reserve);
            if (row->item == PostfixItem::operand) EmitOperand(code, setting, operandByte);
            else code.Emit(row->item == PostfixItem::one ? FLD1 : FLDPI);
            --emptyRegisters;
            return;
        case 2:
            // Seven empty registers means one value on the x87 stack where the operator needs two,
            // so EmitReloadSpilledValue runs first.
            if (emptyRegisters == 7) EmitReloadSpilledValue(code, emptyRegisters);
            EmitEnsureFreeRegisters(code, emptyRegisters, reserve);
            EmitBinaryOperator(code, *setting.snippets, row->item);
            // Two values become one; unary functions leave the count unchanged.
            ++emptyRegisters;
            return;
        default:
            EmitEnsureFreeRegisters(code, emptyRegisters, reserve);
            EmitFunction(code, *setting.constants, *setting.snippets, row->item);
            return;
    }
}
