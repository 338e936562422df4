#pragma once
// Evaluation of the tabulated integrals of a formula (see IntegralTabulation.h):
// the quartic B-spline of each integral and the splines of its derivatives,
// at a point and along the directions of a derivative call.
#include <span>

#include "formula/IntegralData.h"
#include "formula/X87Emitter.h"

class TEvaluator_32;

// Value at t of the uniform B-spline of degree n (0..4) with unit knot
// spacing whose coefficient j belongs to the B-spline on [j, j + n + 1], from
// the n + 1 coefficients k - n .. k (exact for k <= t < k + 1, the piece's
// polynomial continued outside). de Boor's recursion in extended precision.
double EvalSpline1D(int n, int k, const double* coefficients, long double t);

// Value of the tensor-product spline of degrees deg1 (rows, the first
// variable) and deg2 (columns) of a coefficient block, from rows
// k1 - deg1 .. k1 and columns k2 - deg2 .. k2.
double EvalSpline2D(const IntegralData2::Block& block, int deg1, int deg2, int k1, long double t1, int k2,
                    long double t2);

// The tables of one compiled formula that its integrals are read from. The
// parser and the evaluator both hold fields of these names.
struct IntegralTables {
    std::span<const double> minCorner;
    std::span<const double> jump1;
    std::span<const double> jump2;
    std::span<const double> invJump1;
    std::span<const double> invJump2;
    const IntegralDataList1* intList1;
    const IntegralDataList2* intList2;

    template <class Owner>
    static IntegralTables Of(const Owner& owner) {
        return {owner.minCorner, owner.jump1,     owner.jump2,    owner.invJump1,
                owner.invJump2,  &owner.intList1, &owner.intList2};
    }
};

// How many directional derivatives an evaluation delivers.
enum class IntegralOrder { Value, First, Second };

// An integral I at x with its directional derivatives: first = DI(x) v,
// second = D2I(x)(v, v) + DI(x) w (zero where not asked for).
struct IntegralJet {
    double value = 0.0;
    double first = 0.0;
    double second = 0.0;
};

// Integral with code byte `code` (1..15: one-variable record code - 1; 16,
// 32, ..., 240: two-variable record code / 16 - 1) at the point x, with the
// directions v and w as far as `order` asks (they are not read otherwise).
// Positions outside the box continue the edge pieces; a position that is not
// finite or lies far outside is clamped before it selects a piece.
IntegralJet EvaluateIntegral(const IntegralTables& tables, int code, const double* x, const double* v, const double* w,
                             IntegralOrder order);

// The routines that the evaluator's generated code calls for an integral
// item: the value from ff, with the first directional derivative from vv,
// with both from aa. They read the point and the directions from the
// evaluator's theArg, return the value and store the derivatives at depth
// currentJ: u[currentJ] (vv, aa) and w[currentJ] (aa). Plain System V
// functions returning long double in ST(0); they never throw.
long double IntegralValue(TEvaluator_32* evaluator, int code) noexcept;
long double IntegralValueAndFirst(TEvaluator_32* evaluator, int code) noexcept;
long double IntegralValueFirstSecond(TEvaluator_32* evaluator, int code) noexcept;

// Appends to a generated function of order 1 (ff), 2 (vv) or 3 (aa) of a
// formula with integrals its prologue: the copy of its order times argNum
// argument doubles (point, then directions) into the evaluator's theArg.
void EmitIntegralPrologue(X87Emitter& code, TEvaluator_32& evaluator, int order);

// Appends the call of the integral routine of the function's order for the
// item with code byte codeByte, whose derivatives go to depth `depth`. The
// x87 stack must be empty (all values spilled); the value is then in ST(0).
// The call keeps the argument pointer (RDI) and aligns the stack to 16 bytes
// whatever the number of values spilled to it; RAX, RCX, RDX, RSI, R8-R11
// and the vector registers are clobbered.
void EmitIntegralCall(X87Emitter& code, TEvaluator_32& evaluator, int order, int depth, unsigned char codeByte);
