#include "formula/IntegralEvaluation.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "formula/FEvaluator_32.h"
#include "formula/IntegralTabulation.h"

namespace {

constexpr int maxDegree = 4;
// 1 / j for the supports j = 1..4 of the recursion: multiplications in place
// of divisions, on the path of every derivative call.
constexpr long double inverseSupport[maxDegree + 1] = {0.0L, 1.0L, 1.0L / 2, 1.0L / 3, 1.0L / 4};

// Where a coordinate falls in the spline of one variable: the position t in
// knot units (sample k of the table sits at t = k + 0.5) and the piece
// [piece, piece + 1) whose polynomial is evaluated there.
struct SplineCoordinate {
    long double t;
    int piece;
};

SplineCoordinate Locate(double x, double min, double step, double invStep, const IntegralAxis& axis) {
    const long double origin = static_cast<long double>(min) - axis.firstSample * static_cast<long double>(step);
    const long double t = (x - origin) * invStep;
    // Clamp before converting: t may be huge, infinite or NaN.
    int piece = axis.firstSample;
    if (t >= axis.lastCoefficient) piece = axis.lastCoefficient;
    else if (t > axis.firstSample) piece = static_cast<int>(std::floor(t));
    return {t, piece};
}

// The weights of the coefficients of one spline piece [k, k + 1) at t for
// every degree n up to 4: the spline of degree n is the sum over i = 0..n of
// weight(n, i) c[k - n + i], coefficient j belonging to the B-spline on
// [j, j + n + 1]. Cox-de Boor recursion on unit knots; outside the piece it
// continues the piece's polynomial. Computed once per position, the weights
// serve every spline of a table there (value and derivatives, all columns).
class SplineWeights {
public:
    SplineWeights(int piece, long double t) {
        const long double x = t - piece;
        N_[0][0] = 1.0L;
        for (int j = 1; j <= maxDegree; ++j) {
            long double saved = 0.0L;
            for (int r = 0; r < j; ++r) {
                // The knots around the piece are r + 1 - x to the right and
                // x + j - r - 1 to the left: their sum, the support, is j.
                const long double part = N_[j - 1][r] * inverseSupport[j];
                N_[j][r] = saved + (r + 1 - x) * part;
                saved = (x + j - r - 1) * part;
            }
            N_[j][j] = saved;
        }
    }

    // The spline of degree n whose coefficients k - n .. k are c[0..n].
    template <class Coefficient>
    long double Apply(int n, const Coefficient* c) const {
        long double sum = 0.0L;
        for (int i = 0; i <= n; ++i) sum += N_[n][i] * c[i];
        return sum;
    }

private:
    long double N_[maxDegree + 1][maxDegree + 1];
};

// The tensor-product spline of degrees deg1 (rows) and deg2 (columns) of a
// block on the pieces k1, k2 with their weights: along the first variable in
// each column of the piece, then along the second through those values.
long double ApplySquare(const IntegralData2::Block& block, const SplineWeights& weights1, int deg1, int k1,
                        const SplineWeights& weights2, int deg2, int k2) {
    std::array<long double, maxDegree + 1> columns{};
    std::array<double, maxDegree + 1> column{};
    for (int c = 0; c <= deg2; ++c) {
        for (int r = 0; r <= deg1; ++r) column[r] = block[k1 - deg1 + r][k2 - deg2 + c];
        columns[c] = weights1.Apply(deg1, column.data());
    }
    return weights2.Apply(deg2, columns.data());
}

// The evaluator's arguments of the running call: point, then directions.
IntegralJet EvaluateForGeneratedCode(TEvaluator_32& evaluator, int code, IntegralOrder order) {
    const double* x = evaluator.theArg.data();
    const double* v = x + evaluator.argNum;
    const double* w = v + evaluator.argNum;
    return EvaluateIntegral(IntegralTables::Of(evaluator), code, x, v, w, order);
}

using IntegralRoutine = long double (*)(TEvaluator_32*, int) noexcept;

IntegralRoutine RoutineOfOrder(int order) {
    if (order == 1) return IntegralValue;
    if (order == 2) return IntegralValueAndFirst;
    return IntegralValueFirstSecond;
}

IntegralJet EvaluateLine(const IntegralTables& tables, const IntegralData1& record, const double* x, const double* v,
                         const double* w, IntegralOrder order) {
    const int i = record.var1;
    const SplineCoordinate at = Locate(x[i], tables.minCorner[i], tables.jump1[i], tables.invJump1[i], integralLine);
    const SplineWeights weights(at.piece, at.t);
    // Row d holds the coefficients of the d-th derivative, of degree 4 - d.
    const auto spline = [&](int derivative) {
        const int degree = 4 - derivative;
        return weights.Apply(degree, record.data[derivative].data() + at.piece - degree);
    };
    IntegralJet jet;
    jet.value = static_cast<double>(spline(0));
    if (order == IntegralOrder::Value) return jet;
    const long double Si = spline(1);
    jet.first = static_cast<double>(Si * v[i]);
    if (order == IntegralOrder::First) return jet;
    const double alongW = static_cast<double>(Si * w[i]);
    jet.second = static_cast<double>(static_cast<long double>(v[i]) * v[i] * spline(2) + alongW);
    return jet;
}

IntegralJet EvaluateSquare(const IntegralTables& tables, const IntegralData2& record, const double* x, const double* v,
                           const double* w, IntegralOrder order) {
    const int i = record.var1;
    const int j = record.var2;
    const SplineCoordinate ai = Locate(x[i], tables.minCorner[i], tables.jump2[i], tables.invJump2[i], integralSquare);
    const SplineCoordinate aj = Locate(x[j], tables.minCorner[j], tables.jump2[j], tables.invJump2[j], integralSquare);
    const SplineWeights weightsI(ai.piece, ai.t);
    const SplineWeights weightsJ(aj.piece, aj.t);
    const auto spline = [&](int order1, int order2) {
        return ApplySquare(record.Derivative(order1, order2), weightsI, 4 - order1, ai.piece, weightsJ, 4 - order2,
                           aj.piece);
    };
    IntegralJet jet;
    jet.value = static_cast<double>(spline(0, 0));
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
    jet.second =
        static_cast<double>(vj * vj * spline(0, 2) + (vi * vi * spline(2, 0) + alongW) + 2 * spline(1, 1) * vi * vj);
    return jet;
}

}  // namespace

double EvalSpline1D(int n, int k, const double* coefficients, long double t) {
    return static_cast<double>(SplineWeights(k, t).Apply(n, coefficients + k - n));
}

double EvalSpline2D(const IntegralData2::Block& block, int deg1, int deg2, int k1, long double t1, int k2,
                    long double t2) {
    return static_cast<double>(ApplySquare(block, SplineWeights(k1, t1), deg1, k1, SplineWeights(k2, t2), deg2, k2));
}

IntegralJet EvaluateIntegral(const IntegralTables& tables, int code, const double* x, const double* v, const double* w,
                             IntegralOrder order) {
    if (code > 15) return EvaluateSquare(tables, (*tables.intList2)[code / 16 - 1], x, v, w, order);
    return EvaluateLine(tables, (*tables.intList1)[code - 1], x, v, w, order);
}

long double IntegralValue(TEvaluator_32* evaluator, int code) noexcept {
    return EvaluateForGeneratedCode(*evaluator, code, IntegralOrder::Value).value;
}

long double IntegralValueAndFirst(TEvaluator_32* evaluator, int code) noexcept {
    const IntegralJet jet = EvaluateForGeneratedCode(*evaluator, code, IntegralOrder::First);
    evaluator->u[evaluator->currentJ] = jet.first;
    return jet.value;
}

long double IntegralValueFirstSecond(TEvaluator_32* evaluator, int code) noexcept {
    const IntegralJet jet = EvaluateForGeneratedCode(*evaluator, code, IntegralOrder::Second);
    evaluator->u[evaluator->currentJ] = jet.first;
    evaluator->w[evaluator->currentJ] = jet.second;
    return jet.value;
}

void EmitIntegralPrologue(X87Emitter& code, TEvaluator_32& evaluator, int order) {
    for (int p = 0; p < order * evaluator.argNum; ++p) {
        code.EmitLoadArgument(p + 1);
        code.EmitStoreAbsolute(&evaluator.theArg[p]);
    }
}

void EmitIntegralCall(X87Emitter& code, TEvaluator_32& evaluator, int order, int depth, unsigned char codeByte) {
    if (order > 1) code.EmitStoreIntAbsolute(&evaluator.currentJ, depth);
    code.EmitAlignedCall(reinterpret_cast<const void*>(RoutineOfOrder(order)), &evaluator, codeByte);
}
