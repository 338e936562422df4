#pragma once
// Helpers of the evaluator tests: build an evaluator from a postfix text or a
// formula in u, v, w, run its three functions on one point and two
// directions, and compare the results with a reference jet.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "formula/FEvaluator_32.h"
#include "formula/FunctionParser_32.h"
#include "formula/NativeCall.h"
#include "tests/support/SecondOrderJet.h"

namespace evaluator_test {

// Operand items of the postfix text: the variables u, v, w and the k-th
// constant of the formula (k from 1).
inline std::string U() { return std::string("\xFF\x01", 2); }
inline std::string V() { return std::string("\xFF\x02", 2); }
inline std::string W() { return std::string("\xFF\x03", 2); }
inline std::string K(int k) { return std::string(1, '\xFF') + static_cast<char>(3 + k); }

// Compiled state of a formula in u, v, w given directly as postfix text, so
// that every item can be tested without the front end.
inline void SetPostfix(TFunctionParser_32& parser, const std::string& postfix,
                       const std::vector<double>& constants = {}) {
    parser.argNum = 3;
    parser.parNum = 0;
    parser.data.assign(1, 0.0);
    parser.data.insert(parser.data.end(), constants.begin(), constants.end());
    parser.dataLast = static_cast<std::uint8_t>(constants.size());
    parser.actorList = postfix;
    parser.lastIntegral1 = -1;
    parser.lastIntegral2 = -1;
}

inline void BuildPostfix(TEvaluator_32& evaluator, const std::string& postfix,
                         const std::vector<double>& constants = {}) {
    TFunctionParser_32 parser;
    SetPostfix(parser, postfix, constants);
    evaluator.Build(parser);
}

inline void BuildFormula(TEvaluator_32& evaluator, const std::string& text, const std::string& vars = "uvw",
                         const std::string& pars = "") {
    TFunctionParser_32 parser;
    parser.ParseNewText(text, vars, pars, false);
    evaluator.Build(parser);
}

// Results of the three functions at one point along one pair of directions.
struct Results {
    double value = 0;  // ff
    double first[2]{};  // FirstD
    double second[3]{};  // SecondD
};

inline Results RunAll(TEvaluator_32& evaluator, const double x[3], const double v[3], const double w[3]) {
    Results r;
    const double point[3] = {x[0], x[1], x[2]};
    const double withFirst[6] = {x[0], x[1], x[2], v[0], v[1], v[2]};
    const double withSecond[9] = {x[0], x[1], x[2], v[0], v[1], v[2], w[0], w[1], w[2]};
    r.value = CallRealFunction(evaluator.ff, point);
    evaluator.FirstD(withFirst, r.first);
    evaluator.SecondD(withSecond, r.second);
    return r;
}

// |got - expected| within a few units in the last place of `scale`.
inline void ExpectClose(double got, long double expected, long double scale, const std::string& what) {
    const long double tolerance = 8 * DBL_EPSILON * (fabsl(expected) + scale) + 1e-300L;
    EXPECT_LE(fabsl(got - expected), tolerance)
        << what << ": got " << got << ", expected " << static_cast<double>(expected);
}

// Compares all three functions with a reference jet. `scale1` and `scale2`
// bound the sizes of the terms that make up the first and second derivatives,
// so that a difference of a few roundings of those terms is accepted.
inline void ExpectResults(const Results& r, const Jet& expected, long double scale1, long double scale2,
                          const std::string& what) {
    ExpectClose(r.value, expected.f, 0, what + " ff value");
    ExpectClose(r.first[0], expected.f, 0, what + " FirstD value");
    ExpectClose(r.first[1], expected.d1, scale1, what + " FirstD first derivative");
    ExpectClose(r.second[0], expected.f, 0, what + " SecondD value");
    ExpectClose(r.second[1], expected.d1, scale1, what + " SecondD first derivative");
    ExpectClose(r.second[2], expected.d2, scale2, what + " SecondD second derivative");
}

}  // namespace evaluator_test
