#pragma once
// Tabulation of the definite integrals of a formula: adaptive quadrature on a
// regular grid over the domain box, then the coefficients of the quartic
// B-spline that interpolates the samples, then the coefficients of its
// derivatives. The generated code evaluates these splines later (see
// IntegralEvaluation.h) instead of integrating at run time.
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "formula/IntegralData.h"

// Shape of a table along one variable. Sample k sits at min + (k - 16.5) h for
// k = firstSample .. lastSample; indices below and above are margins filled by
// point reflection. Spline coefficient j belongs to the B-spline centred on
// sample j + 2, so coefficients firstCoefficient .. lastCoefficient carry the
// value spline.
struct IntegralAxis {
    int length;  // entries of a table along this variable
    int firstSample;  // 17
    int lastSample;  // firstSample + the number of sampled cells - 1
    int firstCoefficient;  // firstSample - 4: first coefficient of the lowest spline piece
    int lastCoefficient;  // lastSample + 1: highest spline piece index
};

// One-variable tables: 512 samples in a line of 547 entries.
inline constexpr IntegralAxis integralLine{547, 17, 528, 13, 529};
// Two-variable tables: 128 x 128 samples in a square of 163 x 163 entries.
inline constexpr IntegralAxis integralSquare{163, 17, 144, 13, 145};

// The 31 taps, index k + 15 for k = -15 .. 15, that invert the sampling
// filter (1, 76, 230, 76, 1) / 384 of the quartic B-spline.
inline constexpr int prefilterReach = 15;
extern const std::array<double, 2 * prefilterReach + 1> prefilterTaps;

// The integrand as the quadrature sees it: a function of the whole argument
// array (the formula's variables followed by the integration variable).
using IntegrandFunction = std::function<long double(const double* args)>;

// Definite integral of F from lower to upper in args[rIndex], the other
// arguments held fixed: rational extrapolation over 10 equal subintervals.
// args[rIndex] is left holding the last abscissa evaluated.
double IntegrateOnInterval(const IntegrandFunction& F, double* args, double lower, double upper, int rIndex);

// Number of the formula's variables an integral depends on, with the 0-based
// indices of the first two in the order of integrandVars (the formula's
// variable letters followed by R), -1 when absent. The letters used by the
// integrand (R aside) and by both limits count.
int CountIntegralVariables(const std::string& integrandVars, const std::string& usedByIntegrand,
                           const std::string& usedByLower, const std::string& usedByUpper, int& first, int& second);

// Fills the margins of the samples of the last integral of that dimension (1:
// a line of integralLine, samples1; 2: a square of integralSquare, samples2,
// index r * side + c with r along the first variable) by point reflection
// about the first and last samples, which keeps linear trends.
void ExtendIntegralGrid(std::vector<double>& samples1, std::vector<double>& samples2, int dimension);

// Value spline coefficients of a line or a square of extended samples, written
// into the coefficient range (the other entries are left alone).
void PrefilterIntegralLine(const std::vector<double>& samples, IntegralData1::Row& coefficients);
void PrefilterIntegralSquare(const std::vector<double>& samples, IntegralData2::Block& coefficients);

// An integral as its tabulation sees it: functions of the argument array
// (the formula's argNum variables, then the integration variable R).
// checkSample, when set, runs after each sample and may raise to stop the
// sampling.
struct IntegralDefinition {
    IntegrandFunction integrand;
    IntegrandFunction lower;
    IntegrandFunction upper;
    int argNum;
    std::function<void()> checkSample = {};
};

// Samples of the integral over the box: in variable i on the line grid
// (min + (k - 16.5) step), or in variables i and j on the square grid. The
// other variables stay 0. The margins are left for ExtendIntegralGrid.
std::vector<double> SampleIntegralLine(const IntegralDefinition& integral, int i, double min, double step);
std::vector<double> SampleIntegralSquare(const IntegralDefinition& integral, int i, double minI, double stepI, int j,
                                         double minJ, double stepJ);

// Coefficients of the derivatives of a tabulated integral, from its value
// coefficients; the inverse steps are those of the record's variables.
void BuildFirstDerivatives(IntegralData1& record, double invStep);
void BuildSecondDerivatives(IntegralData1& record, double invStep);
void BuildFirstDerivatives(IntegralData2& record, double invStep1, double invStep2);
void BuildSecondDerivatives(IntegralData2& record, double invStep1, double invStep2);
