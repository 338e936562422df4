// The evaluator object: rebuilding, parameters, floating-point faults, the
// calls before the first Build, many variables, long code.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formula/NativeCall.h"
#include "platform/Exception.h"
#include "tests/formula/EvaluatorTestSupport.h"
#include "tests/formula/FormulaTestSupport.h"

using namespace evaluator_test;
using formula_test::ThrownText;

namespace {

TEST(EvaluatorObject, CallsBeforeTheFirstBuildRaiseAndWriteNothing) {
    TEvaluator_32 evaluator;
    const double x[9] = {1, 2, 3, 1, 0, 0, 0, 0, 0};
    double r[3] = {-7, -7, -7};
    EXPECT_THROW(evaluator.FirstD(x, r), Exception);
    EXPECT_THROW(evaluator.SecondD(x, r), Exception);
    EXPECT_EQ(r[0], -7);
    EXPECT_EQ(r[1], -7);
    EXPECT_EQ(r[2], -7);
}

// A Build that fails leaves no code that could read the replaced arrays;
// the next Build works again.
TEST(EvaluatorObject, FailedBuildLeavesNoCodeToRun) {
    const std::vector<std::string> malformed = {"+", U() + V(), U() + "+", K(2), U() + "Z", std::string(1, '\xFF')};
    for (const std::string& postfix : malformed) {
        TEvaluator_32 evaluator;
        BuildPostfix(evaluator, U() + V() + "*");
        EXPECT_THROW(BuildPostfix(evaluator, postfix, {2.5}), Exception);
        const double x[9] = {2, 3, 0, 1, 0, 0, 0, 0, 0};
        double r[3] = {-7, -7, -7};
        EXPECT_THROW(evaluator.SecondD(x, r), Exception);
        EXPECT_THROW(evaluator.FirstD(x, r), Exception);
        EXPECT_EQ(r[0], -7);
        BuildPostfix(evaluator, U() + V() + "*");
        evaluator.SecondD(x, r);
        EXPECT_EQ(r[0], 6);
    }
}

TEST(EvaluatorObject, SecondBuildKeepsEntryPointsAndReplacesTheFormula) {
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "u*(v+(w*(u+(v*(w+(u*(v+(w*(u+v)))))))))");
    const RealFunction ff = evaluator.ff, vv = evaluator.vv, aa = evaluator.aa;
    BuildFormula(evaluator, "3*w^2");
    EXPECT_EQ(evaluator.ff, ff);
    EXPECT_EQ(evaluator.vv, vv);
    EXPECT_EQ(evaluator.aa, aa);
    const double x[3] = {1, 2, 0.5}, v[3] = {0.25, 0.5, 2}, w[3] = {1, 1, -1};
    const Results r = RunAll(evaluator, x, v, w);
    EXPECT_DOUBLE_EQ(r.value, 0.75);
    EXPECT_DOUBLE_EQ(r.first[1], 6 * 0.5 * 2);
    EXPECT_DOUBLE_EQ(r.second[2], 6 * 2 * 2 + 6 * 0.5 * -1);
}

// Code that grows and shrinks from one Build to the next, across page
// boundaries, keeps the entry points, and every function computes what a
// fresh evaluator of the same formula computes.
TEST(EvaluatorObject, EntryPointsStayWhileCodeGrowsAndShrinks) {
    auto sumOf = [](const std::string& term, int count) {
        std::string text = term;
        for (int i = 1; i < count; ++i) text += "+" + term;
        return text;
    };
    const std::vector<std::string> formulas = {
        "u*v",
        sumOf("sinh(u*v)/(1+w^2)", 40),
        "w",
        sumOf("exp(u)*sin(v+w)", 8),
        sumOf("sqrt(1+u^2)*cos(w)/(2+v)", 30),
        "3*u-v",
    };
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "u");
    const RealFunction ff = evaluator.ff, vv = evaluator.vv, aa = evaluator.aa;
    const double x[3] = {0.5, -0.25, 0.75}, v[3] = {1, 2, -0.5}, w[3] = {0.25, 0, 1};
    for (const std::string& text : formulas) {
        SCOPED_TRACE(text.substr(0, 40));
        BuildFormula(evaluator, text);
        EXPECT_EQ(evaluator.ff, ff);
        EXPECT_EQ(evaluator.vv, vv);
        EXPECT_EQ(evaluator.aa, aa);
        TEvaluator_32 fresh;
        BuildFormula(fresh, text);
        const Results got = RunAll(evaluator, x, v, w), expected = RunAll(fresh, x, v, w);
        EXPECT_EQ(got.value, expected.value);
        EXPECT_EQ(got.first[1], expected.first[1]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(got.second[i], expected.second[i]);
        EXPECT_EQ(got.value, got.second[0]);
        EXPECT_EQ(got.first[1], got.second[1]);
    }
}

// Every Build, from a parser or from a built evaluator, takes a later serial,
// and a copy computes what its model computes.
TEST(EvaluatorObject, BuildsFromParserOrModelTakeIncreasingSerials) {
    TEvaluator_32 model, copy;
    std::uint64_t last = 0;
    for (const char* text : {"u*v", "sin(w)/u", "u^3"}) {
        BuildFormula(model, text);
        EXPECT_GT(model.buildSerial, last) << text;
        copy.Build(model);
        EXPECT_GT(copy.buildSerial, model.buildSerial) << text;
        last = copy.buildSerial;
        const double x[9] = {0.5, 2, 1, 1, -1, 0.5, 0.25, 0, 2};
        double fromModel[3], fromCopy[3];
        model.SecondD(x, fromModel);
        copy.SecondD(x, fromCopy);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(fromCopy[i], fromModel[i]) << text;
    }
}

TEST(EvaluatorObject, UpdateParametersChangesTheCompiledFunctions) {
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "s*u + t^2", "uvw", "st");
    const double x[9] = {2, 0, 0, 0.5, 0, 0, 0, 0, 0};
    double r[3];
    evaluator.UpdateParameters({3, 5});
    evaluator.SecondD(x, r);
    EXPECT_EQ(r[0], 31);
    EXPECT_EQ(r[1], 1.5);
    evaluator.UpdateParameters({-1});  // fewer values than parameters: the first changes
    evaluator.SecondD(x, r);
    EXPECT_EQ(r[0], 23);
    for (const std::vector<double>& refused : {std::vector<double>{}, std::vector<double>{7, 8, 9}}) {
        evaluator.UpdateParameters(refused);
        evaluator.SecondD(x, r);
        EXPECT_EQ(r[0], 23) << refused.size() << " values";
        EXPECT_EQ(r[1], -0.5);
    }
}

// An invalid operation, an overflow (of the value or of a derivative alone)
// or a non-finite value raises, and the results are then not written.
TEST(EvaluatorObject, FloatingPointFaultsRaiseAndWriteNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct FaultCase {
        const char* text;
        double x[9];
        bool firstDerivativeFaults;  // whether FirstD, which ignores w, faults too
    };
    const FaultCase cases[] = {
        {"u*v", {1e300, 1e300, 0, 1, 0, 0, 0, 0, 0}, true},  {"u*v", {1e300, 1, 0, 0, 1e300, 0, 0, 0, 0}, true},
        {"u*v", {1, 1e300, 0, 0, 0, 0, 1e300, 0, 0}, false}, {"u", {nan, 0, 0, 1, 0, 0, 0, 0, 0}, true},
        {"u-v", {inf, inf, 0, 1, 0, 0, 0, 0, 0}, true},      {"u^2", {1e200, 0, 0, 1, 0, 0, 0, 0, 0}, true},
    };
    for (const FaultCase& c : cases) {
        TEvaluator_32 evaluator;
        BuildFormula(evaluator, c.text);
        double r[3] = {-7, -7, -7};
        EXPECT_THROW(evaluator.SecondD(c.x, r), Exception) << c.text;
        if (c.firstDerivativeFaults) {
            EXPECT_THROW(evaluator.FirstD(c.x, r), Exception) << c.text;
        }
        EXPECT_EQ(r[0], -7);
        EXPECT_EQ(r[1], -7);
        EXPECT_EQ(r[2], -7);
        // The evaluator stays usable after a fault.
        const double fine[9] = {1, 1, 1, 1, 0, 0, 0, 0, 0};
        evaluator.SecondD(fine, r);
        EXPECT_TRUE(std::isfinite(r[0]));
    }
}

// An overflow whose infinity goes on into an invalid operation (inf - inf,
// 0 inf, or the derivative code's products with a zero derivative) is
// reported as the overflow, by the parser's value code and by all three
// functions of the evaluator alike.
TEST(EvaluatorObject, FaultsAreReportedAsTheOneThatHappenedFirst) {
    const double x[9] = {2, 0.5, -1, 1, 0.25, 0, 0.5, 0, 1};
    for (const char* text :
         {"2^2147483647", "u^2147483647", "0*u^2147483647", "u^2147483647-v^2147483647", "sin(v)*u^2147483647"}) {
        TFunctionParser_32 parser;
        parser.ParseNewText(text, "uvw", "", false);
        TEvaluator_32 evaluator;
        evaluator.Build(parser);
        double r[3];
        EXPECT_EQ(ThrownText([&] { CallRealFunction(parser.V, x); }), overflowText) << text;
        EXPECT_EQ(ThrownText([&] { CallRealFunction(evaluator.ff, x); }), overflowText) << text;
        EXPECT_EQ(ThrownText([&] { evaluator.FirstD(x, r); }), overflowText) << text;
        EXPECT_EQ(ThrownText([&] { evaluator.SecondD(x, r); }), overflowText) << text;
    }
}

// SecondD calls run as one batch, as a point runs them: the batch raises
// what its first failing call raises alone, the calls before it done, also
// where that call fails only by a derivative that is not finite (which no
// flag reports) and a later one by a flag.
TEST(EvaluatorObject, ABatchRaisesWhatItsFirstFailingCallRaises) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    using Arguments = std::array<double, 9>;
    const Arguments fine = {0.5, 0.25, 1, 1, 0, 0, 0, 0, 0};
    const Arguments nanFirstDirection = {0.5, 0.25, 1, nan, 0, 0, 0, 0, 0};
    const Arguments infiniteSecondDirection = {0.5, 0.25, 1, 1, 0, 0, inf, 0, 0};
    const Arguments overflowingValue = {1e200, 1e200, 1, 1, 0, 0, 0, 0, 0};
    const struct {
        std::vector<Arguments> calls;
        const char* text;
        int returned;
    } cases[] = {
        {{fine, nanFirstDirection, overflowingValue}, invalidOperationText, 1},
        {{fine, fine, infiniteSecondDirection, nanFirstDirection}, overflowText, 2},
        {{overflowingValue, nanFirstDirection}, overflowText, 0},
    };
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "u v + w");
    for (const auto& c : cases) {
        int returned = 0;
        const std::string text = ThrownText([&] {
            RunCallBatch([&] {
                returned = 0;
                for (const Arguments& x : c.calls) {
                    double r[3];
                    evaluator.SecondD(x.data(), r);
                    ++returned;
                }
            });
        });
        EXPECT_EQ(text, c.text) << c.returned;
        EXPECT_EQ(returned, c.returned) << c.text;
        // The failing call alone raises the same.
        double r[3];
        EXPECT_EQ(ThrownText([&] { evaluator.SecondD(c.calls[c.returned].data(), r); }), c.text) << c.returned;
    }
}

TEST(EvaluatorObject, FormulaWithoutVariablesHasZeroDerivatives) {
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "2*pi + sin(1)");
    const double x[3] = {1, 2, 3}, v[3] = {1, 1, 1}, w[3] = {1, 1, 1};
    const Results r = RunAll(evaluator, x, v, w);
    EXPECT_DOUBLE_EQ(r.value, 2 * M_PI + std::sin(1.0));
    EXPECT_EQ(r.first[1], 0);
    EXPECT_EQ(r.second[1], 0);
    EXPECT_EQ(r.second[2], 0);
}

// Eleven variables put the directions far beyond 8-bit displacements.
TEST(EvaluatorObject, ElevenVariables) {
    TEvaluator_32 evaluator;
    BuildFormula(evaluator, "p*z + y^2 - q", "pqrstuvwxyz");
    double x[33] = {};
    x[0] = 2, x[1] = 7, x[9] = 3, x[10] = 5;  // p, q, y, z
    x[11] = 0.5, x[12] = 1, x[20] = 0.25, x[21] = -1;  // v
    x[22] = 0.125, x[23] = 2, x[31] = 4, x[32] = 0.5;  // w
    double r[3];
    evaluator.SecondD(x, r);
    EXPECT_EQ(r[0], 2 * 5 + 9 - 7);
    EXPECT_EQ(r[1], 0.5 * 5 + 2 * -1 + 2 * 3 * 0.25 - 1);
    EXPECT_EQ(r[2], 2 * 0.5 * -1 + 0.125 * 5 + 2 * 0.5 + 2 * 0.25 * 0.25 + 2 * 3 * 4 - 2);
    double f[2];
    evaluator.FirstD(x, f);  // point and first direction are the first 22 doubles
    EXPECT_EQ(f[0], r[0]);
    EXPECT_EQ(f[1], r[1]);
}

// Code longer than the first blocks still runs, and a short formula built
// afterwards works in the same evaluator.
TEST(EvaluatorObject, LongFormula) {
    TEvaluator_32 evaluator;
    std::string postfix = U() + "H";
    const int terms = 700;
    for (int i = 1; i < terms; ++i) postfix += U() + "H+";
    BuildPostfix(evaluator, postfix);
    const double x[3] = {0.5, 0, 0}, v[3] = {2, 0, 0}, w[3] = {1, 0, 0};
    Results r = RunAll(evaluator, x, v, w);
    EXPECT_NEAR(r.value, terms * std::sinh(0.5), 1e-10);
    EXPECT_NEAR(r.second[1], terms * std::cosh(0.5) * 2, 1e-10);
    EXPECT_NEAR(r.second[2], terms * (std::sinh(0.5) * 4 + std::cosh(0.5)), 1e-10);
    BuildPostfix(evaluator, U() + V() + "*");
    r = RunAll(evaluator, x, v, w);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.second[1], 0);
}

}  // namespace
