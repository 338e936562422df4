#include "formula/IntegralTabulation.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "formula/CompilerRefusals.h"
#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "platform/Exception.h"

static_assert(integralLine.length == IntegralData1::length);
static_assert(integralSquare.length == IntegralData2::side);

namespace {

// taps[k] = c1 z1^|k| + c2 z2^|k|, z1 and z2 being the poles of quartic
// B-spline interpolation; summed in extended precision, rounded once.
constexpr std::array<double, 2 * prefilterReach + 1> MakePrefilterTaps() {
    constexpr long double c1 = -0.075586145916717L;
    constexpr long double c2 = 2.28831641118603L;
    constexpr long double z1 = -0.01372542929733973L;
    constexpr long double z2 = -0.36134122590022016L;
    std::array<double, 2 * prefilterReach + 1> taps{};
    long double p1 = 1.0L;
    long double p2 = 1.0L;
    for (int k = 0; k <= prefilterReach; ++k) {
        const double tap = static_cast<double>(c1 * p1 + c2 * p2);
        taps[prefilterReach + k] = tap;
        taps[prefilterReach - k] = tap;
        p1 *= z1;
        p2 *= z2;
    }
    return taps;
}

// Rows of the extrapolation table; row i uses n[i] trapezoid steps.
constexpr int extrapolationRows = 25;

constexpr std::array<int, extrapolationRows> MakeStepCounts() {
    std::array<int, extrapolationRows> n{1, 2, 3};
    for (int i = 3; i < extrapolationRows; ++i) n[i] = 2 * n[i - 2];
    return n;
}

constexpr std::array<int, extrapolationRows> stepCounts = MakeStepCounts();
constexpr int subintervals = 10;
constexpr int firstTestedRow = 7;

// One subinterval [x0, x0 + H] of the quadrature: trapezoid sums on the step
// sequence 1, 2, 3, 4, 6, 8, ... extrapolated to step 0 by the rational
// extrapolation of Bulirsch and Stoer in h^2.
class SubintervalQuadrature {
public:
    // Column 0 of the table is 0 throughout and never written: set once for
    // all the subintervals of an integral.
    SubintervalQuadrature(const IntegrandFunction& F, double* args, int rIndex, long double H)
        : F_(F), args_(args), rIndex_(rIndex), H_(H) {
        for (auto& row : T_) row[0] = 0.0L;
    }

    long double Integrate(long double x0) {
        x0_ = x0;
        long double sum0 = (At(0.0L) + At(H_)) / 2;
        long double sum1 = sum0;
        T_[0][1] = H_ * sum0;
        sum1 += At(H_ / 2);
        T_[1][1] = (H_ / 2) * sum1;
        sum0 += At(H_ / 3) + At(2 * H_ / 3);
        T_[2][1] = (H_ / 3) * sum0;
        ExtrapolateUntested(1, 1);
        ExtrapolateUntested(2, 1);
        ExtrapolateUntested(2, 2);
        eps_ = std::fabs(1e-8L * T_[2][3]);

        for (int i = 3;; ++i) {
            const long double h = H_ / stepCounts[i];
            long double& sum = (i % 2 == 1) ? sum1 : sum0;
            for (int q = 0; q < stepCounts[i] / 2; ++q) sum += At((2 * q + 1) * h);
            T_[i][1] = h * sum;
            for (int j = 1; j < i; ++j) {
                long double result;
                if (ExtrapolateInner(i, j, result)) return result;
            }
            const long double Q = Denominator(i, i);
            if (Q == 0) return T_[i][i];
            T_[i][i + 1] = Extrapolated(i, i, Q);
            if (i >= extrapolationRows - 1) return T_[i][i + 1];
        }
    }

private:
    long double At(long double offset) {
        args_[rIndex_] = static_cast<double>(x0_ + offset);
        return F_(args_);
    }

    long double Numerator(int i, int j) const { return T_[i][j] - T_[i - 1][j - 1]; }

    long double Denominator(int i, int j) const {
        const long double ratio = static_cast<long double>(stepCounts[i]) / stepCounts[i - j];
        return ratio * ratio * (T_[i - 1][j] - T_[i - 1][j - 1]) - Numerator(i, j);
    }

    long double Extrapolated(int i, int j, long double Q) const {
        return T_[i][j] + (T_[i][j] - T_[i - 1][j]) * Numerator(i, j) / Q;
    }

    void ExtrapolateUntested(int i, int j) {
        const long double Q = Denominator(i, j);
        T_[i][j + 1] = (Q != 0) ? Extrapolated(i, j, Q) : T_[i][j];
    }

    // Fills T[i][j + 1]; returns true with the subinterval's result when the
    // table has converged there.
    bool ExtrapolateInner(int i, int j, long double& result) {
        const long double Q = Denominator(i, j);
        if (Q != 0) {
            T_[i][j + 1] = Extrapolated(i, j, Q);
            result = T_[i][j + 1];
            return i >= firstTestedRow && std::fabs(T_[i][j + 1] - T_[i - 1][j + 1]) < eps_;
        }
        if (Numerator(i, j) == 0) {
            result = T_[i][j];
            return true;
        }
        T_[i][j + 1] = T_[i][j];
        return false;
    }

    const IntegrandFunction& F_;
    double* args_;
    int rIndex_;
    long double x0_ = 0.0L;
    long double H_;
    long double eps_ = 0.0L;
    long double T_[extrapolationRows][extrapolationRows + 1];
};

// Point reflection of a line of samples about its first and last sample:
// s[first - k] := 2 s[first] - s[first + k] down to index 0 and
// s[last + k] := 2 s[last] - s[last - k] up to the end of the line.
void ReflectMargins(double* s, std::ptrdiff_t stride, const IntegralAxis& axis) {
    const auto at = [&](int index) -> double& { return s[index * stride]; };
    for (int k = 1; k <= axis.firstSample; ++k)
        at(axis.firstSample - k) = 2 * at(axis.firstSample) - at(axis.firstSample + k);
    for (int k = 1; axis.lastSample + k < axis.length; ++k)
        at(axis.lastSample + k) = 2 * at(axis.lastSample) - at(axis.lastSample - k);
}

// c[j] := sum over k of taps[k] s[j + 2 + k] for the coefficient range of the
// axis; the shift by 2 puts coefficient j on the B-spline centred on sample
// j + 2.
void PrefilterLine(const double* s, double* c, std::ptrdiff_t stride, const IntegralAxis& axis) {
    for (int j = axis.firstCoefficient; j <= axis.lastCoefficient; ++j) {
        long double sum = 0.0L;
        for (int k = -prefilterReach; k <= prefilterReach; ++k)
            sum += static_cast<long double>(prefilterTaps[prefilterReach + k]) * s[(j + 2 + k) * stride];
        c[j * stride] = static_cast<double>(sum);
    }
}

// Derivative coefficients of one order higher along one direction:
// out[j] := (in[j] - in[j - 1]) * invStep over the range of indices that the
// evaluation of a spline of that order reads (each derivative lowers the
// degree by one and so starts one coefficient later).
void DifferenceLine(const IntegralData1::Row& in, IntegralData1::Row& out, int order, double invStep) {
    for (int j = integralLine.firstCoefficient + order; j <= integralLine.lastCoefficient; ++j)
        out[j] = (in[j] - in[j - 1]) * invStep;
}

// The same for a square; out holds the derivative of orders (order1, order2)
// in the two variables, taken from in along the first variable when
// alongFirst, else along the second.
void DifferenceSquare(const IntegralData2::Block& in, IntegralData2::Block& out, bool alongFirst, int order1,
                      int order2, double invStep) {
    const IntegralAxis& axis = integralSquare;
    const int dr = alongFirst ? 1 : 0;
    const int dc = alongFirst ? 0 : 1;
    for (int r = axis.firstCoefficient + order1; r <= axis.lastCoefficient; ++r)
        for (int c = axis.firstCoefficient + order2; c <= axis.lastCoefficient; ++c)
            out[r][c] = (in[r][c] - in[r - dr][c - dc]) * invStep;
}

}  // namespace

const std::array<double, 2 * prefilterReach + 1> prefilterTaps = MakePrefilterTaps();

double IntegrateOnInterval(const IntegrandFunction& F, double* args, double lower, double upper, int rIndex) {
    const long double H = (static_cast<long double>(upper) - lower) / subintervals;
    long double total = 0.0L;
    SubintervalQuadrature subinterval(F, args, rIndex, H);
    for (int m = 0; m < subintervals; ++m) total += subinterval.Integrate(lower + m * H);
    return static_cast<double>(total);
}

int CountIntegralVariables(const std::string& integrandVars, const std::string& usedByIntegrand,
                           const std::string& usedByLower, const std::string& usedByUpper, int& first, int& second) {
    first = -1;
    second = -1;
    int count = 0;
    // The last letter of integrandVars is R, which the count leaves out.
    for (std::size_t k = 0; k + 1 < integrandVars.size(); ++k) {
        const char letter = integrandVars[k];
        const auto usedIn = [letter](const std::string& used) { return used.find(letter) != std::string::npos; };
        if (!usedIn(usedByIntegrand) && !usedIn(usedByLower) && !usedIn(usedByUpper)) continue;
        if (count == 0) first = static_cast<int>(k);
        if (count == 1) second = static_cast<int>(k);
        ++count;
    }
    return count;
}

void ExtendIntegralGrid(std::vector<double>& samples1, std::vector<double>& samples2, int dimension) {
    if (dimension == 1) {
        ReflectMargins(samples1.data(), 1, integralLine);
        return;
    }
    const IntegralAxis& axis = integralSquare;
    // Along every sampled row first, then along every column, which also
    // fills the corners.
    for (int r = axis.firstSample; r <= axis.lastSample; ++r)
        ReflectMargins(samples2.data() + r * axis.length, 1, axis);
    for (int c = 0; c < axis.length; ++c) ReflectMargins(samples2.data() + c, axis.length, axis);
}

void PrefilterIntegralLine(const std::vector<double>& samples, IntegralData1::Row& coefficients) {
    PrefilterLine(samples.data(), coefficients.data(), 1, integralLine);
}

void PrefilterIntegralSquare(const std::vector<double>& samples, IntegralData2::Block& coefficients) {
    const IntegralAxis& axis = integralSquare;
    // Along the first variable for every column, then along the second.
    std::vector<double> alongFirst(static_cast<std::size_t>(axis.length) * axis.length, 0.0);
    for (int c = 0; c < axis.length; ++c) PrefilterLine(samples.data() + c, alongFirst.data() + c, axis.length, axis);
    for (int r = axis.firstCoefficient; r <= axis.lastCoefficient; ++r)
        PrefilterLine(alongFirst.data() + r * axis.length, coefficients[r].data(), 1, axis);
}

namespace {

// The integral between its limits at the point held in args (the
// integration variable, last, is overwritten), then the sample check.
double SampleAt(const IntegralDefinition& integral, std::vector<double>& args) {
    const double a = static_cast<double>(integral.lower(args.data()));
    const double b = static_cast<double>(integral.upper(args.data()));
    const double sample = IntegrateOnInterval(integral.integrand, args.data(), a, b, integral.argNum);
    if (integral.checkSample) integral.checkSample();
    return sample;
}

}  // namespace

std::vector<double> SampleIntegralLine(const IntegralDefinition& integral, int i, double min, double step) {
    const IntegralAxis& axis = integralLine;
    std::vector<double> samples(axis.length, 0.0);
    std::vector<double> args(integral.argNum + 1, 0.0);
    for (int k = axis.firstSample; k <= axis.lastSample; ++k) {
        args[i] = min + (k - 16.5) * step;
        samples[k] = SampleAt(integral, args);
    }
    return samples;
}

std::vector<double> SampleIntegralSquare(const IntegralDefinition& integral, int i, double minI, double stepI, int j,
                                         double minJ, double stepJ) {
    const IntegralAxis& axis = integralSquare;
    std::vector<double> samples(static_cast<std::size_t>(axis.length) * axis.length, 0.0);
    std::vector<double> args(integral.argNum + 1, 0.0);
    for (int kj = axis.firstSample; kj <= axis.lastSample; ++kj) {
        for (int ki = axis.firstSample; ki <= axis.lastSample; ++ki) {
            args[i] = minI + (ki - 16.5) * stepI;
            args[j] = minJ + (kj - 16.5) * stepJ;
            samples[ki * axis.length + kj] = SampleAt(integral, args);
        }
    }
    return samples;
}

void BuildFirstDerivatives(IntegralData1& record, double invStep) {
    DifferenceLine(record.data[0], record.data[1], 1, invStep);
}

void BuildSecondDerivatives(IntegralData1& record, double invStep) {
    DifferenceLine(record.data[1], record.data[2], 2, invStep);
}

void BuildFirstDerivatives(IntegralData2& record, double invStep1, double invStep2) {
    DifferenceSquare(record.Derivative(0, 0), record.Derivative(1, 0), true, 1, 0, invStep1);
    DifferenceSquare(record.Derivative(0, 0), record.Derivative(0, 1), false, 0, 1, invStep2);
}

void BuildSecondDerivatives(IntegralData2& record, double invStep1, double invStep2) {
    DifferenceSquare(record.Derivative(1, 0), record.Derivative(2, 0), true, 2, 0, invStep1);
    DifferenceSquare(record.Derivative(0, 1), record.Derivative(0, 2), false, 0, 2, invStep2);
    DifferenceSquare(record.Derivative(1, 0), record.Derivative(1, 1), false, 1, 1, invStep2);
}

// ---- The parser's side: tabulating the integrals of a compile ------------

namespace {

// A code byte holds one-variable integrals as 1..15 and two-variable ones as
// 16..240 in steps of 16: at most 15 of each kind fit.
constexpr int maxIntegralsOfAKind = 15;

// The compiled parts are called directly: they run thousands of times per
// sample, and the wrapper's per-call check of the floating-point state would
// cost several times the call. The floating-point faults they raise are
// sticky, so a check after each sample stops the compile with the wrapper's
// texts, before a result that is no number can make every later quadrature
// run to its last row.
IntegrandFunction Wrap(RealFunction f) {
    return [f](const double* args) { return f(args); };
}

constexpr int faultFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

void RaiseFloatingPointFault() {
    const int raised = std::fetestexcept(faultFlags);
    if (raised == 0) return;
    std::feclearexcept(faultFlags);
    throw Exception(native_call::FaultTextOf(raised & FE_INVALID, raised & FE_DIVBYZERO, raised & FE_OVERFLOW));
}

// Index of the next record of a list for the current compile, lengthening
// the list when needed (records of earlier compiles are overwritten).
template <class List>
int TakeNextRecord(List& list, int& last) {
    if (last + 1 >= maxIntegralsOfAKind) throw Exception(tooManyIntegralsText);
    ++last;
    if (list.size() <= static_cast<std::size_t>(last)) list.resize(last + 1);
    return last;
}

}  // namespace

void TFunctionParser_32::TabulateIntegral(TFunctionParser_32& integrandParser, TFunctionParser_32& lowerParser,
                                          TFunctionParser_32& upperParser) {
    int first = -1;
    int second = -1;
    const int count =
        CountIntegralVariables(integrandParser.allowedVars, integrandParser.usedVarsAndParams,
                               lowerParser.usedVarsAndParams, upperParser.usedVarsAndParams, first, second);
    if (count >= 3) throw Exception(integralOfThreeVariablesText);
    if (count == 0) throw Exception(uselessIntegralText);

    const IntegralDefinition integral{Wrap(integrandParser.V), Wrap(lowerParser.V), Wrap(upperParser.V), argNum,
                                      RaiseFloatingPointFault};
    std::feclearexcept(faultFlags);
    std::vector<double> samples1;
    std::vector<double> samples2;
    if (second < 0) {
        intList1[TakeNextRecord(intList1, lastIntegral1)].var1 = first;
        samples1 = SampleIntegralLine(integral, first, minCorner[first], jump1[first]);
        ExtendIntegralGrid(samples1, samples2, 1);
        PrefilterIntegralGrid(samples1, samples2, 1);
    } else {
        IntegralData2& record = intList2[TakeNextRecord(intList2, lastIntegral2)];
        record.var1 = first;
        record.var2 = second;
        samples2 = SampleIntegralSquare(integral, first, minCorner[first], jump2[first], second, minCorner[second],
                                        jump2[second]);
        ExtendIntegralGrid(samples1, samples2, 2);
        PrefilterIntegralGrid(samples1, samples2, 2);
    }
}

void TFunctionParser_32::PrefilterIntegralGrid(const std::vector<double>& samples1, const std::vector<double>& samples2,
                                               int dimension) {
    if (dimension == 1) PrefilterIntegralLine(samples1, intList1[lastIntegral1].data[0]);
    else PrefilterIntegralSquare(samples2, intList2[lastIntegral2].data[0]);
}

void TFunctionParser_32::BuildIntegralFirstDerivatives() {
    for (int k = 0; k <= lastIntegral1; ++k) BuildFirstDerivatives(intList1[k], invJump1[intList1[k].var1]);
    for (int k = 0; k <= lastIntegral2; ++k)
        BuildFirstDerivatives(intList2[k], invJump2[intList2[k].var1], invJump2[intList2[k].var2]);
}

void TFunctionParser_32::BuildIntegralSecondDerivatives() {
    for (int k = 0; k <= lastIntegral1; ++k) BuildSecondDerivatives(intList1[k], invJump1[intList1[k].var1]);
    for (int k = 0; k <= lastIntegral2; ++k)
        BuildSecondDerivatives(intList2[k], invJump2[intList2[k].var1], invJump2[intList2[k].var2]);
}
