#include "formula/IntegralEvaluation.h"

#include <array>
#include <cmath>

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
