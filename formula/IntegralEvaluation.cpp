#include "formula/IntegralEvaluation.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <cmath>

#include "formula/FEvaluator_32.h"
#include "formula/IntegralTabulation.h"

namespace {

constexpr int kMaxDegree = 4;

// Where a coordinate falls in the spline of one variable: the position t in
// knot units (sample k of the table sits at t = k + 0.5) and the piece
// [piece, piece + 1) whose polynomial is evaluated there.
struct SplineCoordinate {
    long double t;
    int piece;
};

SplineCoordinate Locate(double x, double min, double step, double invStep, const IntegralAxis& axis)
{
    const long double origin = static_cast<long double>(min) - axis.firstSample * static_cast<long double>(step);
    const long double t = (x - origin) * invStep;
    // Clamp before converting: t may be huge, infinite or NaN.
    int piece = axis.firstSample;
    if (t >= axis.lastCoefficient)
        piece = axis.lastCoefficient;
    else if (t > axis.firstSample)
        piece = static_cast<int>(std::floor(t));
    return {t, piece};
}

// de Boor's recursion on the n + 1 coefficients of one piece, c[0] being
// coefficient `first`, whose B-spline starts at knot `first`.
long double DeBoor(int n, int first, std::array<long double, kMaxDegree + 1> d, long double t)
{
    for (int r = 1; r <= n; ++r) {
        for (int i = n; i >= r; --i) {
            const long double alpha = (t - (first + i)) / (n + 1 - r);
            d[i] = alpha * d[i] + (1 - alpha) * d[i - 1];
        }
    }
    return d[n];
}

// Block 3a + b of a two-variable record: derivative of order a in the first
// variable and b in the second.
const IntegralData2::Block& BlockOf(const IntegralData2& record, int order1, int order2)
{
    return record.data[3 * order1 + order2];
}

// The evaluator's arguments of the running call: point, then directions.
IntegralJet EvaluateForGeneratedCode(TEvaluator_32& evaluator, int code, IntegralOrder order)
{
    const double* x = evaluator.theArg.data();
    const double* v = x + evaluator.argNum;
    const double* w = v + evaluator.argNum;
    return EvaluateIntegral(IntegralTables::Of(evaluator), code, x, v, w, order);
}

// Machine code bytes of the call sequence, least significant byte first.
class MachineCode {
public:
    MachineCode& Bytes(std::initializer_list<unsigned char> bytes)
    {
        for (unsigned char b : bytes) text_ += static_cast<char>(b);
        return *this;
    }
    template <class T>
    MachineCode& Immediate(T value)
    {
        for (std::size_t k = 0; k < sizeof(T); ++k) text_ += static_cast<char>((value >> (8 * k)) & 0xFF);
        return *this;
    }
    MachineCode& Address(const void* address)
    {
        return Immediate(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(address)));
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

using IntegralRoutine = long double (*)(TEvaluator_32*, int) noexcept;

IntegralRoutine RoutineOfOrder(int order)
{
    if (order == 1) return IntegralValue;
    if (order == 2) return IntegralValueAndFirst;
    return IntegralValueFirstSecond;
}

IntegralJet EvaluateLine(const IntegralTables& tables, const IntegralData1& record, const double* x,
                         const double* v, const double* w, IntegralOrder order)
{
    const int i = record.var1;
    const SplineCoordinate at = Locate(x[i], tables.minCorner[i], tables.jump1[i], tables.invJump1[i], kIntegralLine);
    const auto spline = [&](int derivative) {
        return EvalSpline1D(4 - derivative, at.piece, record.data[derivative].data(), at.t);
    };
    IntegralJet jet;
    jet.value = spline(0);
    if (order == IntegralOrder::Value) return jet;
    const long double Si = spline(1);
    jet.first = static_cast<double>(Si * v[i]);
    if (order == IntegralOrder::First) return jet;
    const double alongW = static_cast<double>(Si * w[i]);
    jet.second = static_cast<double>(static_cast<long double>(v[i]) * v[i] * spline(2) + alongW);
    return jet;
}

IntegralJet EvaluateSquare(const IntegralTables& tables, const IntegralData2& record, const double* x,
                           const double* v, const double* w, IntegralOrder order)
{
    const int i = record.var1;
    const int j = record.var2;
    const SplineCoordinate ai = Locate(x[i], tables.minCorner[i], tables.jump2[i], tables.invJump2[i], kIntegralSquare);
    const SplineCoordinate aj = Locate(x[j], tables.minCorner[j], tables.jump2[j], tables.invJump2[j], kIntegralSquare);
    const auto spline = [&](int order1, int order2) -> long double {
        return EvalSpline2D(BlockOf(record, order1, order2), 4 - order1, 4 - order2, ai.piece, ai.t,
                            aj.piece, aj.t);
    };
    IntegralJet jet;
    jet.value = spline(0, 0);
    if (order == IntegralOrder::Value) return jet;
    if (order == IntegralOrder::First) {
        // A zero direction component skips its block.
        long double first = 0.0L;
        if (v[i] != 0) first = spline(1, 0) * v[i];
        if (v[j] != 0) first += spline(0, 1) * v[j];
        jet.first = static_cast<double>(first);
        return jet;
    }
    const long double Si = spline(1, 0);
    const long double Sj = spline(0, 1);
    const long double vi = v[i];
    const long double vj = v[j];
    jet.first = static_cast<double>(Si * vi + Sj * vj);
    const double alongW = static_cast<double>(Si * w[i] + Sj * w[j]);
    jet.second = static_cast<double>(vj * vj * spline(0, 2) + (vi * vi * spline(2, 0) + alongW) +
                                     2 * spline(1, 1) * vi * vj);
    return jet;
}

} // namespace

double EvalSpline1D(int n, int k, const double* coefficients, long double t)
{
    std::array<long double, kMaxDegree + 1> d{};
    for (int i = 0; i <= n; ++i) d[i] = coefficients[k - n + i];
    return static_cast<double>(DeBoor(n, k - n, d, t));
}

double EvalSpline2D(const IntegralData2::Block& block, int deg1, int deg2, int k1, long double t1,
                    int k2, long double t2)
{
    // Along the first variable in each column of the piece, then along the
    // second through the column values.
    std::array<double, kMaxDegree + 1> columns{};
    std::array<double, kMaxDegree + 1> column{};
    for (int c = 0; c <= deg2; ++c) {
        for (int r = 0; r <= deg1; ++r) column[r] = block[k1 - deg1 + r][k2 - deg2 + c];
        columns[c] = EvalSpline1D(deg1, deg1, column.data(), t1 - (k1 - deg1));
    }
    return EvalSpline1D(deg2, deg2, columns.data(), t2 - (k2 - deg2));
}

IntegralJet EvaluateIntegral(const IntegralTables& tables, int code, const double* x,
                             const double* v, const double* w, IntegralOrder order)
{
    if (code > 15) return EvaluateSquare(tables, (*tables.intList2)[code / 16 - 1], x, v, w, order);
    return EvaluateLine(tables, (*tables.intList1)[code - 1], x, v, w, order);
}

long double IntegralValue(TEvaluator_32* evaluator, int code) noexcept
{
    return EvaluateForGeneratedCode(*evaluator, code, IntegralOrder::Value).value;
}

long double IntegralValueAndFirst(TEvaluator_32* evaluator, int code) noexcept
{
    const IntegralJet jet = EvaluateForGeneratedCode(*evaluator, code, IntegralOrder::First);
    evaluator->u[evaluator->currentJ] = jet.first;
    return jet.value;
}

long double IntegralValueFirstSecond(TEvaluator_32* evaluator, int code) noexcept
{
    const IntegralJet jet = EvaluateForGeneratedCode(*evaluator, code, IntegralOrder::Second);
    evaluator->u[evaluator->currentJ] = jet.first;
    evaluator->w[evaluator->currentJ] = jet.second;
    return jet.value;
}

void EmitIntegralPrologue(X87Emitter& code, TEvaluator_32& evaluator, int order)
{
    for (int p = 0; p < order * evaluator.argNum; ++p) {
        code.EmitLoadArgument(p + 1);
        code.EmitStoreAbsolute(&evaluator.theArg[p]);
    }
}

void EmitIntegralCall(X87Emitter& code, TEvaluator_32& evaluator, int order, int depth,
                      unsigned char codeByte)
{
    MachineCode call;
    if (order > 1) {
        call.Bytes({0x48, 0xB8}).Address(&evaluator.currentJ);                // MOV RAX, &currentJ
        call.Bytes({0xC7, 0x00}).Immediate(static_cast<std::int32_t>(depth));  // MOV dword [RAX], depth
    }
    // The argument pointer survives the call on the stack; RBP (callee-saved)
    // keeps the stack pointer from before the alignment.
    call.Bytes({0x57})                                                      // PUSH RDI
        .Bytes({0x55})                                                      // PUSH RBP
        .Bytes({0x48, 0x89, 0xE5})                                          // MOV RBP, RSP
        .Bytes({0x48, 0x83, 0xE4, 0xF0})                                    // AND RSP, -16
        .Bytes({0x48, 0xBF}).Address(&evaluator)                            // MOV RDI, evaluator
        .Bytes({0xBE}).Immediate(static_cast<std::int32_t>(codeByte))       // MOV ESI, code byte
        .Bytes({0x48, 0xB8}).Address(reinterpret_cast<const void*>(RoutineOfOrder(order)))  // MOV RAX, routine
        .Bytes({0xFF, 0xD0})                                                // CALL RAX
        .Bytes({0x48, 0x89, 0xEC})                                          // MOV RSP, RBP
        .Bytes({0x5D})                                                      // POP RBP
        .Bytes({0x5F});                                                     // POP RDI
    code.EmitBytes(call.Text());
}
