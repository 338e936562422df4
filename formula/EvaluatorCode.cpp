// The three code generators of the evaluator: ff (the value code of the
// parser, with the evaluator's own guard constants and data), vv (value and
// first directional derivative) and aa (value, first and second directional
// derivative).
//
// In vv and aa every entry of the operand stack keeps its value on the x87
// stack, spilled and reloaded exactly as in the value code, and its
// derivatives in u[d] and w[d] at its depth d, which never move. An operand
// pushes depth j + 1, a binary operator combines a (depth j - 1) and b
// (depth j) into depth j - 1, '#' and the functions replace the argument x at
// depth j. For a function g: u[j] := g'(x) x', w[j] := g''(x) x'^2 + g'(x) x''.
// In the guard branches aa stores 0 into u[j] and w[j]; vv multiplies x' by
// the factor 0, or stores 0 where no factor is formed. u and w are reached
// through base registers; a derivative that is still an operand's (an
// argument or 0) is loaded from there rather than from its cell, so the
// code need not wait for the store.
//
// Stack pictures in the comments list the x87 stack from ST0 down.
#include <numbers>

#include "formula/FEvaluator_32.h"
#include "formula/IntegralEvaluation.h"
#include "formula/InternalFault.h"
#include "formula/PostfixItems.h"
#include "formula/ValueSequences.h"
#include "formula/X87RegisterStack.h"

namespace {

using enum X87Op;
using enum X87RegOp;

// The evaluator's guard constants, wider than the parser's: a/0 = a 1e30,
// ln x = -100 for x <= 0, 2^y cut beyond |y| > 100 to 1e30 or 1e-30.
constinit const GuardConstants evaluatorConstants{std::numbers::pi / 2, 1e30, -1e30, 1e-30, 100};

const GuardedSnippets& EvaluatorSnippets() {
    static const GuardedSnippets snippets = BuildGuardedSnippets(evaluatorConstants);
    return snippets;
}

// Writes one generated function of an evaluator, item by item.
class EvaluatorCodeWriter {
public:
    EvaluatorCodeWriter(TEvaluator_32& evaluator, std::string& code, int order)
        : x_(code), ev_(evaluator), order_(order) {
        LoadBases();
    }

    // The code of one item with the spills and the reload it needs.
    void Item(unsigned char item, unsigned char operandByte);
    void Return() { x_.EmitReturn(); }

private:
    bool Second() const { return order_ == 3; }
    void Op(X87Op op) { x_.Emit(op); }
    void Op(X87RegOp op, int i) { x_.Emit(op, i); }
    // The derivative arrays are reached through base registers, RSI for u
    // and RDX for w, loaded at the start and again after every call out.
    static constexpr X87Emitter::Base uBase = X87Emitter::Base::RSI, wBase = X87Emitter::Base::RDX;
    void LoadBases() {
        if (order_ == 1) return;
        x_.EmitLoadBase(uBase, ev_.u.data());
        if (Second()) x_.EmitLoadBase(wBase, ev_.w.data());
    }
    void LoadU(int d) { LoadDerivative(uBase, uCopy_, d); }
    void StoreU(int d) { StoreDerivative(uBase, uCopy_, d); }
    void LoadW(int d) { LoadDerivative(wBase, wCopy_, d); }
    void StoreW(int d) { StoreDerivative(wBase, wCopy_, d); }

    // Where else than in its cell the derivative at a depth is to be found:
    // an operand's derivatives are an argument or 0, and a load that takes
    // them from there need not wait for the store into the cell. Every
    // store, on any path, leaves the cell as the only source; the cells are
    // always written, so reading them is right on every path.
    struct Copy {
        enum Kind { cellOnly, argument, zero } kind = cellOnly;
        int position = 0;  // of the argument, 1-based as EmitLoadArgument takes it
    };
    void LoadDerivative(X87Emitter::Base base, const std::vector<Copy>& copies, int d) {
        switch (copies[d].kind) {
            case Copy::argument: x_.EmitLoadArgument(copies[d].position); return;
            case Copy::zero: Op(FLDZ); return;
            case Copy::cellOnly: x_.EmitLoadBased(base, 8 * d); return;
        }
    }
    void StoreDerivative(X87Emitter::Base base, std::vector<Copy>& copies, int d) {
        x_.EmitStoreBased(base, 8 * d);
        copies[d] = Copy{};
    }
    void LoadConstant(const double& c) { x_.EmitLoadAbsolute(&c); }

    void Integral(unsigned char codeByte, int reserve);
    void Operand(PostfixItem item, unsigned char t);
    void Binary(PostfixItem item);
    void Product();
    void Quotient();
    void Unary(PostfixItem item);

    // Shared pieces of the item sequences.
    void ZeroDerivatives(int d);  // u[d] := 0 (aa: w[d] := 0 too)
    void GuardDerivatives();  // aa: u[j] = w[j] := 0; vv: u[j] := 0 x'
    void ScaleFirst();  // [g', ...]: u[j] := g' u[j], pops g'
    void CombineDerivatives(X87RegOp op);  // u[j-1] := u[j-1] op u[j] (aa: w too)
    void NegateDerivatives();  // u[j] := -u[j] (aa: w too)
    void HyperbolicPair();  // [e] -> [C, S], cosh and sinh
    void SecondWithValueAsCurvature(X87RegOp addOrSubtract);
    void SecondOfTangentKind(bool negateFirst, X87RegOp combine);
    void SecondOfInverseRoot(X87RegOp combine, bool negate);

    // The function letters.
    void SineOrCosine(bool cosine);
    void Exponential();
    void Square();
    void SquareRoot();
    void Logarithm();
    void TangentOrCotangent(bool cotangent);
    void HyperbolicSineOrCosine(bool cosine);
    void HyperbolicTangent();
    void ArcSine();
    void ArcCosine();
    void ArcTangent();
    void Absolute();
    void InverseHyperbolicCosine();
    void InverseHyperbolicTangent();
    void InverseHyperbolicSine();

    X87Emitter x_;
    TEvaluator_32& ev_;
    int order_;  // 1: ff, 2: vv, 3: aa
    int j_ = 0;  // operand-stack depth before the item
    std::uint8_t emptyRegisters_ = 8;  // free x87 registers at this point of the code
    std::vector<Copy> uCopy_ = std::vector<Copy>(ev_.u.size());
    std::vector<Copy> wCopy_ = std::vector<Copy>(ev_.w.size());
};

void EvaluatorCodeWriter::Item(unsigned char item, unsigned char operandByte) {
    const PostfixItemRow* row = RowOfItem(item);
    if (row == nullptr) throw InternalFault(malformedPostfixText);
    if (row->item == PostfixItem::integral) {
        Integral(operandByte, row->reserve[order_ - 1]);
    } else if (order_ == 1) {
        const ValueCodeSetting setting{ev_.argNum, ev_.data, &evaluatorConstants, &EvaluatorSnippets()};
        EmitValueItem(x_, emptyRegisters_, setting, item, operandByte);
    } else {
        if (row->arity == 2 && emptyRegisters_ == 7) EmitReloadSpilledValue(x_, emptyRegisters_);
        EmitEnsureFreeRegisters(x_, emptyRegisters_, row->reserve[order_ - 1]);
        if (row->arity == 0) {
            Operand(row->item, operandByte);
            --emptyRegisters_;
        } else if (row->arity == 2) {
            Binary(row->item);
            ++emptyRegisters_;
        } else {
            Unary(row->item);
        }
    }
    j_ += 1 - row->arity;
}

// Spills the whole x87 stack, calls out, and leaves the integral's value as
// the one value in the registers.
void EvaluatorCodeWriter::Integral(unsigned char codeByte, int reserve) {
    EmitEnsureFreeRegisters(x_, emptyRegisters_, reserve);
    EmitIntegralCall(x_, ev_, order_, j_ + 1, codeByte);
    LoadBases();  // the routine may change every caller-saved register
    uCopy_[j_ + 1] = wCopy_[j_ + 1] = Copy{};  // it wrote the cells itself
    emptyRegisters_ = 7;
}

// Operands store their derivatives first and load the value last, so that
// each needs one register.
void EvaluatorCodeWriter::Operand(PostfixItem item, unsigned char t) {
    const int d = j_ + 1;
    if (item == PostfixItem::operand && t <= ev_.argNum) {  // variable t: x_t, v_t, w_t
        x_.EmitLoadArgument(ev_.argNum + t);
        StoreU(d);
        if (Second()) {
            x_.EmitLoadArgument(2 * ev_.argNum + t);
            StoreW(d);
        }
        x_.EmitLoadArgument(t);
        uCopy_[d] = Copy{Copy::argument, ev_.argNum + t};
        wCopy_[d] = Copy{Copy::argument, 2 * ev_.argNum + t};
        return;
    }
    ZeroDerivatives(d);
    uCopy_[d] = wCopy_[d] = Copy{Copy::zero};
    if (item == PostfixItem::operand) x_.EmitLoadAbsolute(&ev_.data[t - ev_.argNum]);
    else Op(item == PostfixItem::pi ? FLDPI : FLD1);
}

void EvaluatorCodeWriter::ZeroDerivatives(int d) {
    Op(FLDZ);
    StoreU(d);
    if (!Second()) return;
    Op(FLDZ);
    StoreW(d);
}

void EvaluatorCodeWriter::GuardDerivatives() {
    if (Second()) {
        ZeroDerivatives(j_);
        return;
    }
    Op(FLDZ);
    ScaleFirst();
}

void EvaluatorCodeWriter::ScaleFirst() {
    LoadU(j_);
    Op(FMULP, 1);
    StoreU(j_);
}

void EvaluatorCodeWriter::CombineDerivatives(X87RegOp op) {
    LoadU(j_ - 1), LoadU(j_), Op(op, 1);
    StoreU(j_ - 1);
    if (!Second()) return;
    LoadW(j_ - 1), LoadW(j_), Op(op, 1);
    StoreW(j_ - 1);
}

void EvaluatorCodeWriter::NegateDerivatives() {
    LoadU(j_), Op(FCHS);
    StoreU(j_);
    if (!Second()) return;
    LoadW(j_), Op(FCHS);
    StoreW(j_);
}

// [b, a]; a' = u[j-1], b' = u[j], a'' = w[j-1], b'' = w[j].
void EvaluatorCodeWriter::Binary(PostfixItem item) {
    switch (item) {
        case PostfixItem::add:
            Op(FADDP, 1);
            CombineDerivatives(FADDP);
            return;
        case PostfixItem::subtract:
            Op(FSUBP, 1);
            CombineDerivatives(FSUBP);
            return;
        case PostfixItem::multiply: Product(); return;
        default: Quotient(); return;
    }
}

void EvaluatorCodeWriter::Product() {
    if (!Second()) {  // u := a b' + a' b
        Op(FLD, 0), Op(FMUL, 2), Op(FXCH, 2);  // [a, b, ab]
        LoadU(j_), Op(FMULP, 1);  // [a b', b, ab]
        LoadU(j_ - 1), Op(FMULP, 2), Op(FADDP, 1);  // [a b' + a' b, ab]
        StoreU(j_ - 1);
        return;
    }
    // u := a' b + a b', w := a'' b + 2 a' b' + a b''
    LoadU(j_), LoadU(j_ - 1), Op(FLD, 0), Op(FMUL, 2), Op(FADD, 0);  // [2a'b', a', b', b, a]
    Op(FXCH, 2), Op(FMUL, 4), Op(FXCH, 1), Op(FMUL, 3), Op(FADDP, 1);  // [a'b + ab', 2a'b', b, a]
    StoreU(j_ - 1);
    LoadW(j_), Op(FMUL, 3), Op(FADDP, 1);
    LoadW(j_ - 1), Op(FMUL, 2), Op(FADDP, 1);
    StoreW(j_ - 1);
    Op(FMULP, 1);
}

// b = 0 (or unordered) gives a 1e30 with derivatives 0. Otherwise the value
// is q = a/b, rounded once as in the value code (a times 1/b would round
// twice and could differ from it, by far near a pole), and with r = 1/b the
// derivatives follow from q b = a: q' = (a' - q b') r,
// q'' = (a'' - 2 q' b' - q b'') r.
void EvaluatorCodeWriter::Quotient() {
    X87Emitter::Label nonZero, end;
    Op(FLDZ), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JNE, nonZero);
    Op(FSTP, 0);
    LoadConstant(evaluatorConstants.bigValue);
    Op(FMULP, 1);
    ZeroDerivatives(j_ - 1);
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(nonZero);
    Op(FLD1), Op(FDIV, 1), Op(FXCH, 1), Op(FDIVP, 2);  // [r, q]
    LoadU(j_), Op(FMUL, 2), LoadU(j_ - 1), Op(FSUBRP, 1), Op(FMUL, 1);  // [q', r, q]
    if (!Second()) {
        StoreU(j_ - 1);
        Op(FSTP, 0);
    } else {
        LoadU(j_), Op(FMUL, 1), Op(FADD, 0), Op(FXCH, 1);  // [q', 2q'b', r, q]
        StoreU(j_ - 1);
        LoadW(j_), Op(FMUL, 3), Op(FADDP, 1);  // [2q'b' + q b'', r, q]
        LoadW(j_ - 1), Op(FSUBRP, 1), Op(FMULP, 1);  // [q'', q]
        StoreW(j_ - 1);
    }
    x_.Bind(end);
}

// [e] -> [-1/(2e), -1, e/2] -> [C, S]: S = e/2 - 1/(2e), C = e/2 + 1/(2e).
void EvaluatorCodeWriter::HyperbolicPair() {
    Op(FLD1), Op(FCHS), Op(FLD, 1), Op(FDIVR, 1), Op(FSCALE), Op(FXCH, 2), Op(FSCALE), Op(FSTP, 1);
    Op(FLD, 0), Op(FADD, 2), Op(FXCH, 2), Op(FSUBP, 1);
}

// aa with [g', g] where g'' = +g or -g: u := g' x', w := g' x'' +- g x'^2.
void EvaluatorCodeWriter::SecondWithValueAsCurvature(X87RegOp addOrSubtract) {
    LoadU(j_), Op(FLD, 0), Op(FMUL, 0), Op(FMUL, 3), Op(FXCH, 1), Op(FMUL, 2);  // [g'x', g x'^2, g', g]
    StoreU(j_);
    LoadW(j_), Op(FMULP, 2), Op(addOrSubtract, 1);
    StoreW(j_);
}

// aa with [q, T] where g' = +-q and g'' = +-2Tq: u := +-q x',
// w := combine(2T q x'^2, q x'').
void EvaluatorCodeWriter::SecondOfTangentKind(bool negateFirst, X87RegOp combine) {
    LoadU(j_), Op(FLD, 0), Op(FMUL, 0), Op(FXCH, 1), Op(FMUL, 2);  // [q x', x'^2, q, T]
    if (negateFirst) Op(FCHS);
    StoreU(j_);
    Op(FADD, 0), Op(FMUL, 2), Op(FMUL, 1);  // [2T q x'^2, q, T]
    LoadW(j_), Op(FMULP, 2), Op(combine, 1);
    StoreW(j_);
}

// aa with [s, x] where g' = +-1/s: u := +-x'/s,
// w := +-combine(x x'^2/s^3, x''/s); leaves [s, x].
void EvaluatorCodeWriter::SecondOfInverseRoot(X87RegOp combine, bool negate) {
    LoadU(j_), Op(FDIV, 1), Op(FLD, 0);
    if (negate) Op(FCHS);
    StoreU(j_);
    Op(FMUL, 0), Op(FMUL, 2), Op(FDIV, 1);  // [x x'^2/s^3, s, x]
    LoadW(j_), Op(FDIV, 2), Op(combine, 1);
    if (negate) Op(FCHS);
    StoreW(j_);
}

void EvaluatorCodeWriter::Unary(PostfixItem item) {
    switch (item) {
        case PostfixItem::negate:
            Op(FCHS);
            NegateDerivatives();
            return;
        case PostfixItem::cosine: SineOrCosine(true); return;
        case PostfixItem::sine: SineOrCosine(false); return;
        case PostfixItem::exponential: Exponential(); return;
        case PostfixItem::square: Square(); return;
        case PostfixItem::squareRoot: SquareRoot(); return;
        case PostfixItem::logarithm: Logarithm(); return;
        case PostfixItem::tangent: TangentOrCotangent(false); return;
        case PostfixItem::hyperbolicSine: HyperbolicSineOrCosine(false); return;
        case PostfixItem::hyperbolicCosine: HyperbolicSineOrCosine(true); return;
        case PostfixItem::hyperbolicTangent: HyperbolicTangent(); return;
        case PostfixItem::arcSine: ArcSine(); return;
        case PostfixItem::arcCosine: ArcCosine(); return;
        case PostfixItem::arcTangent: ArcTangent(); return;
        case PostfixItem::absolute: Absolute(); return;
        case PostfixItem::cotangent: TangentOrCotangent(true); return;
        case PostfixItem::inverseHyperbolicCosine: InverseHyperbolicCosine(); return;
        case PostfixItem::inverseHyperbolicTangent: InverseHyperbolicTangent(); return;
        case PostfixItem::inverseHyperbolicSine: InverseHyperbolicSine(); return;
        default: throw InternalFault(malformedPostfixText);
    }
}

// Sine: g' = cos, g'' = -sin. Cosine: g' = -sin, g'' = -cos.
void EvaluatorCodeWriter::SineOrCosine(bool cosine) {
    EmitReduceModuloPi(x_, 2);
    Op(FSINCOS);  // [cos, sin]
    if (cosine) Op(FXCH, 1), Op(FCHS);
    Second() ? SecondWithValueAsCurvature(FSUBP) : ScaleFirst();
}

// g' = g'' = e, the guarded e^x.
void EvaluatorCodeWriter::Exponential() {
    EmitGuardedExp(x_, EvaluatorSnippets());
    if (!Second()) {
        Op(FLD, 0);
        ScaleFirst();
        return;
    }
    LoadU(j_), Op(FLD, 0), Op(FMUL, 2);
    StoreU(j_);
    Op(FMUL, 0), LoadW(j_), Op(FADDP, 1), Op(FMUL, 1);  // e (x'^2 + x'')
    StoreW(j_);
}

// g' = 2x, g'' = 2.
void EvaluatorCodeWriter::Square() {
    Op(FLD, 0), Op(FMUL, 0), Op(FXCH, 1), Op(FADD, 0);  // [2x, x^2]
    if (!Second()) {
        ScaleFirst();
        return;
    }
    LoadW(j_), Op(FMUL, 1), LoadU(j_), Op(FMUL_STi_ST0, 2), Op(FXCH, 2);  // [2x x', 2x x'', x', x^2]
    StoreU(j_);
    Op(FXCH, 1), Op(FMUL, 0), Op(FADD, 0), Op(FADDP, 1);
    StoreW(j_);
}

// s = sqrt(x) for x > 0: g' = 1/(2s), g'' = -1/(4s^3); else 0.
void EvaluatorCodeWriter::SquareRoot() {
    X87Emitter::Label root, end;
    Op(FLDZ), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JB, root);
    Op(FSTP, 0), Op(FLDZ);
    if (Second()) ZeroDerivatives(j_);
    else Op(FLDZ);
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(root);
    Op(FSQRT), Op(FLD, 0), Op(FADD, 0);  // [2s, s]
    if (!Second()) {
        LoadU(j_), Op(FDIVRP, 1);
        x_.Bind(end);
        StoreU(j_);
        return;
    }
    Op(FLD1), Op(FDIVRP, 1), Op(FLD, 0);  // [h, h, s], h = 1/(2s)
    LoadU(j_), Op(FMULP, 1), Op(FLD, 0);
    StoreU(j_);
    Op(FMUL, 0), Op(FMUL, 1), Op(FADD, 0);  // [x'^2/(4s^3), h, s]
    LoadW(j_), Op(FMULP, 2), Op(FSUBP, 1);
    StoreW(j_);
    x_.Bind(end);
}

// ln x for x > 0: g' = 1/x, g'' = -1/x^2; else -100.
void EvaluatorCodeWriter::Logarithm() {
    X87Emitter::Label positive, end;
    Op(FLDZ), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JB, positive);
    Op(FSTP, 0);
    LoadConstant(evaluatorConstants.guardExponent);
    Op(FCHS);
    if (Second()) ZeroDerivatives(j_);
    else Op(FLDZ);
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(positive);
    Op(FLD, 0);
    EmitNaturalLog(x_);
    Op(FXCH, 1);  // [x, ln x]
    if (!Second()) {
        LoadU(j_), Op(FDIVRP, 1);
        x_.Bind(end);
        StoreU(j_);
        return;
    }
    Op(FLD1), Op(FDIVRP, 1), LoadU(j_), Op(FMUL, 1), Op(FLD, 0);  // [x'/x, x'/x, 1/x, ln x]
    StoreU(j_);
    Op(FMUL, 0), LoadW(j_), Op(FMULP, 2), Op(FSUBP, 1);
    StoreW(j_);
    x_.Bind(end);
}

// Of x reduced modulo pi. Tangent T: g' = 1 + T^2, g'' = 2T(1 + T^2).
// Cotangent K = cos/sin, as the value code divides (1e30 at a reduced
// argument of 0): g' = -(1 + K^2), g'' = 2K(1 + K^2).
void EvaluatorCodeWriter::TangentOrCotangent(bool cotangent) {
    X87Emitter::Label pole, end;
    EmitReduceModuloPi(x_, 1);
    if (cotangent) {
        Op(FLDZ), Op(FCOMIP, 1);
        x_.JumpTo(Jump::JE, pole);
        Op(FSINCOS), Op(FDIVRP, 1), Op(FLD1);  // [1, K]
    } else {
        Op(FPTAN);  // [1, T]
    }
    Op(FLD, 1), Op(FMUL, 0), Op(FADDP, 1);  // [1 + T^2, T]
    if (Second()) {
        SecondOfTangentKind(cotangent, cotangent ? FSUBRP : FADDP);
    } else {
        if (cotangent) Op(FCHS);
        ScaleFirst();
    }
    if (!cotangent) return;
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(pole);
    Op(FSTP, 0);
    LoadConstant(evaluatorConstants.bigValue);
    ZeroDerivatives(j_);
    x_.Bind(end);
}

// Hyperbolic sine S: g' = C, g'' = S. Hyperbolic cosine C: g' = S, g'' = C.
void EvaluatorCodeWriter::HyperbolicSineOrCosine(bool cosine) {
    EmitGuardedExp(x_, EvaluatorSnippets());
    HyperbolicPair();  // [C, S]
    if (cosine) Op(FXCH, 1);
    Second() ? SecondWithValueAsCurvature(FADDP) : ScaleFirst();
}

// T = (e^2 - 1)/(e^2 + 1): g' = 1 - T^2, g'' = -2T(1 - T^2).
void EvaluatorCodeWriter::HyperbolicTangent() {
    EmitGuardedExp(x_, EvaluatorSnippets());
    Op(FMUL, 0), Op(FLD1), Op(FSUBR, 1), Op(FXCH, 1), Op(FLD1), Op(FADDP, 1), Op(FDIVP, 1);  // [T]
    Op(FLD, 0), Op(FMUL, 0), Op(FLD1), Op(FSUBRP, 1);  // [1 - T^2, T]
    Second() ? SecondOfTangentKind(false, FSUBP) : ScaleFirst();
}

// For |x| < 1, s = sqrt(1 - x^2): atan2(x, s), g' = 1/s, g'' = x/s^3;
// for |x| >= 1 the value code's own sequence (+-pi/2 from the guard
// constant beyond 1), whose derivatives are 0.
void EvaluatorCodeWriter::ArcSine() {
    X87Emitter::Label inside, end;
    Op(FLD, 0), Op(FABS), Op(FLD1), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JA, inside);
    Op(FSTP, 0);
    EmitArcSine(x_, evaluatorConstants);
    GuardDerivatives();
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(inside);
    Op(FMUL, 0), Op(FLD1), Op(FSUBRP, 1), Op(FSQRT);  // [s, x]
    if (Second()) {
        SecondOfInverseRoot(FADDP, false);
        Op(FPATAN);
    } else {
        Op(FLD1), Op(FDIV, 1), Op(FXCH, 2), Op(FXCH, 1), Op(FPATAN), Op(FXCH, 1);  // [1/s, arcsin]
        ScaleFirst();
    }
    x_.Bind(end);
}

// For |x| < 1: atan2(s, x), g' = -1/s, g'' = -x/s^3; for |x| >= 1 the value
// code's own sequence (0 beyond 1, pi below -1), whose derivatives are 0.
void EvaluatorCodeWriter::ArcCosine() {
    X87Emitter::Label inside, end;
    Op(FLD, 0), Op(FABS), Op(FLD1), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JA, inside);
    Op(FSTP, 0);
    EmitArcCosine(x_);
    GuardDerivatives();
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(inside);
    Op(FMUL, 0), Op(FLD1), Op(FSUBRP, 1), Op(FSQRT);  // [s, x]
    if (Second()) {
        SecondOfInverseRoot(FADDP, true);
        Op(FXCH, 1), Op(FPATAN);
    } else {
        Op(FLD1), Op(FDIV, 1), Op(FCHS), Op(FXCH, 2), Op(FPATAN), Op(FXCH, 1);  // [-1/s, arccos]
        ScaleFirst();
    }
    x_.Bind(end);
}

// q = 1 + x^2: g' = 1/q, g'' = -2x/q^2.
void EvaluatorCodeWriter::ArcTangent() {
    if (!Second()) {
        Op(FLD, 0), Op(FLD1), Op(FPATAN), Op(FXCH, 1);  // [x, arctan]
        Op(FMUL, 0), Op(FLD1), Op(FADD_STi_ST0, 1), Op(FDIVRP, 1);  // [1/q, arctan]
        ScaleFirst();
        return;
    }
    Op(FLD, 0), Op(FMUL, 0), Op(FLD1), Op(FADDP, 1);  // [q, x]
    LoadU(j_), Op(FDIV, 1), LoadW(j_), Op(FDIVRP, 2), Op(FLD, 0);  // [x'/q, x'/q, x''/q, x]
    StoreU(j_);
    Op(FMUL, 0), Op(FMUL, 2), Op(FADD, 0), Op(FSUBP, 1);
    StoreW(j_);
    Op(FLD1), Op(FPATAN);
}

// x = 0 counts as non-negative: the derivatives stay.
void EvaluatorCodeWriter::Absolute() {
    X87Emitter::Label nonNegative;
    Op(FLDZ), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JBE, nonNegative);
    Op(FCHS);
    NegateDerivatives();
    x_.Bind(nonNegative);
}

// For x > 1, s = sqrt(x^2 - 1): ln(x + s), g' = 1/s, g'' = -x/s^3; else 0.
void EvaluatorCodeWriter::InverseHyperbolicCosine() {
    X87Emitter::Label inside, end;
    Op(FLD1), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JB, inside);
    Op(FSTP, 0), Op(FLDZ);
    GuardDerivatives();
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(inside);
    Op(FLD, 0), Op(FMUL, 0), Op(FLD1), Op(FSUBP, 1), Op(FSQRT);  // [s, x]
    if (Second()) {
        SecondOfInverseRoot(FSUBRP, false);
        Op(FADDP, 1);
        EmitNaturalLog(x_);
    } else {
        Op(FLD, 0), Op(FADDP, 2), Op(FXCH, 1);  // [x + s, s]
        EmitNaturalLog(x_);
        Op(FXCH, 1), Op(FLD1), Op(FDIVRP, 1);  // [1/s, arccosh]
        ScaleFirst();
    }
    x_.Bind(end);
}

// For |x| < 1: ln((1 + x)/(1 - x))/2, g' = 1/(1 - x^2), g'' = 2x/(1 - x^2)^2;
// for |x| >= 1: 1e30 for x > 0, -1e30 otherwise.
void EvaluatorCodeWriter::InverseHyperbolicTangent() {
    X87Emitter::Label inside, negative, guarded, end;
    Op(FLD, 0), Op(FABS), Op(FLD1), Op(FCOMIP, 1);
    x_.JumpTo(Jump::JA, inside);
    Op(FSTP, 0);
    EmitDropComparedWithZero(x_);
    x_.JumpTo(Jump::JA, negative);
    LoadConstant(evaluatorConstants.bigValue);
    x_.JumpTo(Jump::JMP, guarded);
    x_.Bind(negative);
    LoadConstant(evaluatorConstants.minusBigValue);
    x_.Bind(guarded);
    GuardDerivatives();
    x_.JumpTo(Jump::JMP, end);
    x_.Bind(inside);
    Op(FSTP, 0);  // [x]
    if (Second()) {
        Op(FLD, 0), Op(FMUL, 0), Op(FLD1), Op(FSUBRP, 1), Op(FLD1), Op(FDIVRP, 1);  // [r, x], r = 1/(1 - x^2)
        LoadU(j_), Op(FMUL, 1), Op(FLD, 0);
        StoreU(j_);
        Op(FMUL, 0), Op(FADD, 0), Op(FMUL, 2), LoadW(j_), Op(FMUL, 2), Op(FADDP, 1);
        StoreW(j_);
        Op(FSTP, 0);  // [x]
        EmitInverseHyperbolicTangentInRange(x_);
    } else {
        Op(FLD, 0), Op(FLD1), Op(FADDP, 1), Op(FXCH, 1), Op(FLD1), Op(FSUBRP, 1);  // [1 - x, 1 + x]
        Op(FLD, 0), Op(FMUL, 2), Op(FXCH, 2), Op(FDIVRP, 1);  // [(1 + x)/(1 - x), 1 - x^2]
        EmitNaturalLog(x_);
        EmitHalve(x_);
        Op(FXCH, 1), Op(FLD1), Op(FDIVRP, 1);  // [r, arctanh]
        ScaleFirst();
    }
    x_.Bind(end);
}

// s = sqrt(x^2 + 1): g' = 1/s, g'' = -x/s^3. The value is taken as
// sign(x) ln(|x| + s), as in the value code: x + s cancels for large
// negative x.
void EvaluatorCodeWriter::InverseHyperbolicSine() {
    X87Emitter::Label nonNegative;
    Op(FLDZ), Op(FCOMIP, 1);  // the flags stay until the jump: x87 arithmetic leaves them
    Op(FLD, 0), Op(FMUL, 0), Op(FLD1), Op(FADDP, 1), Op(FSQRT);  // [s, x]
    if (Second()) SecondOfInverseRoot(FSUBRP, false);
    Op(FLD, 0), Op(FXCH, 2), Op(FABS), Op(FADDP, 1);  // [|x| + s, s]
    EmitNaturalLog(x_);
    x_.JumpTo(Jump::JBE, nonNegative);
    Op(FCHS);
    x_.Bind(nonNegative);
    if (Second()) {
        Op(FSTP, 1);
        return;
    }
    Op(FXCH, 1), Op(FLD1), Op(FDIVRP, 1);  // [1/s, arcsinh]
    ScaleFirst();
}

}  // namespace

void TEvaluator_32::GenerateFunction(int order) {
    std::string& code = order == 1 ? fC : order == 2 ? dC : ddC;
    code.clear();
    EvaluatorCodeWriter writer(*this, code, order);
    if (lastIntegral1 >= 0 || lastIntegral2 >= 0) {
        X87Emitter prologue(code);
        EmitIntegralPrologue(prologue, *this, order);
    }
    ForEachPostfixItem(actorList,
                       [&](unsigned char item, unsigned char operandByte) { writer.Item(item, operandByte); });
    writer.Return();
}
