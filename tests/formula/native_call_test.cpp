#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "formula/NativeCall.h"
#include "formula/X87Emitter.h"
#include "platform/Exception.h"
#include "platform/ExecutableMemory.h"
#include "tests/formula/FormulaTestSupport.h"

namespace {

using enum X87Op;
using enum X87RegOp;

class NativeCall : public ::testing::Test {
protected:
    // Installs into `into` code that loads the first argument, applies
    // `body` and returns.
    static RealFunction BuildInto(ExecutableMemory& into, void (*body)(X87Emitter&)) {
        std::string code;
        X87Emitter emitter(code);
        emitter.EmitLoadArgument(1);
        body(emitter);
        emitter.EmitReturn();
        into.Install(code);
        return reinterpret_cast<RealFunction>(const_cast<void*>(into.Entry()));
    }
    RealFunction Build(void (*body)(X87Emitter&)) { return BuildInto(block, body); }
    static std::string MessageOf(RealFunction function, double argument) {
        return formula_test::ThrownText([&] { CallRealFunction(function, &argument); });
    }
    ExecutableMemory block;
};

// Where ordinary code leaves a value it computed, which may set x87 flags.
volatile long double touched;

void Touch(long double value) { touched = value; }

void Nothing(X87Emitter&) {}
void DivideByZero(X87Emitter& e) {
    e.Emit(FLDZ);
    e.Emit(FDIVP, 1);
}
void ZeroOverZero(X87Emitter& e) {
    e.Emit(FLDZ);
    e.Emit(FMULP, 1);
    e.Emit(FLDZ);
    e.Emit(FDIVP, 1);
}
void Square(X87Emitter& e) { e.Emit(FMUL, 0); }
// 0 times the infinity that an earlier fault left: an invalid operation.
void TimesZero(X87Emitter& e) {
    e.Emit(FLDZ);
    e.Emit(FMULP, 1);
}
void DivideByZeroThenTimesZero(X87Emitter& e) {
    DivideByZero(e);
    TimesZero(e);
}
// (1e300)^32 is beyond the 80-bit range.
void OverflowThenTimesZero(X87Emitter& e) {
    for (int k = 0; k < 5; ++k) Square(e);
    TimesZero(e);
}
void LeaveTwo(X87Emitter& e) { e.Emit(FLD1); }
void LeaveNone(X87Emitter& e) { e.Emit(FSTP, 0); }
// Seven values more fill the stack; eight more overflow it.
void LeaveEight(X87Emitter& e) {
    for (int k = 0; k < 7; ++k) e.Emit(FLD1);
}
void LeaveNine(X87Emitter& e) {
    LeaveEight(e);
    e.Emit(FLD1);
}
// Pops an empty register before it returns nothing.
void PopPastTheBottom(X87Emitter& e) {
    LeaveNone(e);
    e.Emit(FSTP, 0);
}
// A failure of its own does not hide the broken stack.
void DivideByZeroAndLeaveTwo(X87Emitter& e) {
    DivideByZero(e);
    LeaveTwo(e);
}

// Leaves the empty x87 stack resting at register `top`, as other code may
// (FINCSTP moves TOP and leaves every register empty).
void RestTheEmptyStackAt(int top) {
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=am"(status) : : "memory");
    for (int k = (status >> 11) & 7; k != top; k = (k + 1) & 7) asm volatile("fincstp" : : : "memory");
}

TEST(NativeCallResults, FiniteFromTheBitsAsFromTheValue) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double signalling = std::numeric_limits<double>::signaling_NaN();
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (const double x : {0.0, -0.0, 1.0, -1.0, max, -max, tiny, -tiny, inf, -inf, nan, -nan, signalling})
        EXPECT_EQ(native_call::IsFiniteResult(x), std::isfinite(x)) << x;
}

TEST_F(NativeCall, ReturnsTheResultRoundedToDouble) {
    const RealFunction square = Build(Square);
    double x = 1.0 + 0x1p-40;
    EXPECT_EQ(CallRealFunction(square, &x), 1.0 + 0x1p-39);  // 2^-80 rounded away
}

// Each failure has its fixed text; a value that fits in 80 bits but not in a
// double overflows when it is stored.
TEST_F(NativeCall, RaisesFloatingPointFailuresWithFixedTexts) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        void (*body)(X87Emitter&);
        double argument;
        const char* text;
    };
    const Case cases[] = {
        {DivideByZero, 1.0, divisionByZeroText},
        {ZeroOverZero, 1.0, invalidOperationText},
        {Square, 1e300, overflowText},
        {Nothing, infinity, overflowText},
        {Nothing, nan, invalidOperationText},
        // The invalid operation came from the fault before it, which is reported.
        {DivideByZeroThenTimesZero, 1.0, divisionByZeroText},
        {OverflowThenTimesZero, 1e300, overflowText},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageOf(Build(c.body), c.argument), c.text) << c.argument;
}

// Flags of an earlier failure, in generated code or elsewhere, do not leak
// into the next call, and do not hide a failure of a different kind.
TEST_F(NativeCall, ReportsOnlyTheCallsOwnFlags) {
    EXPECT_EQ(MessageOf(Build(DivideByZero), 1.0), divisionByZeroText);
    const RealFunction identity = Build(Nothing);
    double x = 3.5;
    EXPECT_EQ(CallRealFunction(identity, &x), 3.5);
    volatile long double zero = 0;
    Touch(zero / zero);  // leaves the invalid flag set
    EXPECT_EQ(CallRealFunction(identity, &x), 3.5);
    Touch(zero / zero);
    EXPECT_EQ(MessageOf(Build(DivideByZero), 1.0), divisionByZeroText);
}

// Code that leaves more or less than its result is reported, and the x87
// stack is emptied so that later calls still work.
TEST_F(NativeCall, ReportsAndRepairsAnUnbalancedStack) {
    for (auto body : {LeaveTwo, LeaveNone, LeaveEight, LeaveNine, PopPastTheBottom, DivideByZeroAndLeaveTwo}) {
        EXPECT_EQ(MessageOf(Build(body), 1.0), brokenCodeText);
        const RealFunction identity = Build(Nothing);
        for (int k = 0; k < 10; ++k) {
            double x = k;
            EXPECT_EQ(CallRealFunction(identity, &x), k);
        }
    }
}

// An empty stack that other code left at another TOP than 0 is no fault of
// the call: it returns its value, and leaves the stack at rest, where broken
// code is reported again.
TEST_F(NativeCall, AcceptsAnEmptyStackRestingAnywhere) {
    const RealFunction identity = Build(Nothing);
    ExecutableMemory brokenBlock;
    const RealFunction broken = BuildInto(brokenBlock, LeaveTwo);
    for (int top = 0; top < 8; ++top) {
        double x = top + 0.5;
        RestTheEmptyStackAt(top);
        EXPECT_EQ(formula_test::ThrownText([&] { EXPECT_EQ(CallRealFunction(identity, &x), x); }), "(no exception)")
            << top;
        EXPECT_EQ(MessageOf(broken, x), brokenCodeText) << top;
    }
}

// ---------------------------------------------------------------------------
// Batches

// Each call of a batch is a function built from a body and its argument.
struct BatchCall {
    void (*body)(X87Emitter&);
    double argument;
};

class CallBatch : public NativeCall {
protected:
    // Builds every function into a block of its own.
    std::vector<RealFunction> BuildAll(std::initializer_list<BatchCall> calls) {
        std::vector<RealFunction> functions;
        for (const BatchCall& call : calls) {
            blocks.push_back(std::make_unique<ExecutableMemory>());
            functions.push_back(BuildInto(*blocks.back(), call.body));
        }
        return functions;
    }
    std::vector<std::unique_ptr<ExecutableMemory>> blocks;
};

// What a batch of calls gave: the text it raised, how many calls of its last
// run returned, how many times it ran, and the results.
struct BatchRun {
    std::string text;
    int returned = 0;
    int runs = 0;
    std::vector<double> results;
};

BatchRun RunBatch(const std::vector<RealFunction>& functions, std::initializer_list<BatchCall> calls) {
    BatchRun run;
    run.text = formula_test::ThrownText([&] {
        RunCallBatch([&] {
            ++run.runs;
            run.returned = 0;
            run.results.clear();
            for (std::size_t k = 0; k < functions.size(); ++k) {
                double argument = std::data(calls)[k].argument;
                run.results.push_back(CallRealFunction(functions[k], &argument));
                ++run.returned;
            }
        });
    });
    return run;
}

// A batch with a failing call raises what that call raises alone, with the
// calls before it done and none after it: the first failing call decides,
// whatever fails later in the batch.
TEST_F(CallBatch, RaisesTheTextOfItsFirstFailingCall) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::initializer_list<BatchCall> calls;
        const char* text;
        int returned;
    };
    const Case cases[] = {
        {{{Nothing, 1}, {Nothing, 2}, {DivideByZero, 1}, {Nothing, 3}}, divisionByZeroText, 2},
        // Alone, the flags of the whole batch would report the division.
        {{{Square, 2}, {ZeroOverZero, 1}, {DivideByZero, 1}}, invalidOperationText, 1},
        {{{Nothing, 1}, {Square, 1e300}, {ZeroOverZero, 1}}, overflowText, 1},
        // Results that are not finite without any flag.
        {{{Nothing, 1}, {Nothing, 2}, {Nothing, 3}, {Nothing, nan}, {DivideByZero, 1}}, invalidOperationText, 3},
        {{{Nothing, 1}, {Nothing, nan}, {Nothing, 2}}, invalidOperationText, 1},
        {{{Square, 3}, {Nothing, infinity}, {ZeroOverZero, 1}}, overflowText, 1},
        {{{Nothing, infinity}, {Square, 3}}, overflowText, 0},
        {{{Nothing, 1}, {LeaveTwo, 1}, {Nothing, 2}}, brokenCodeText, 1},
        {{{LeaveNone, 1}, {Nothing, 2}}, brokenCodeText, 0},
        {{{Nothing, 1}, {Nothing, 2}, {LeaveEight, 1}}, brokenCodeText, 2},
        {{{Nothing, 1}, {LeaveNine, 1}, {Nothing, 2}}, brokenCodeText, 1},
        {{{Nothing, 1}, {PopPastTheBottom, 1}}, brokenCodeText, 1},
        {{{Nothing, 1}, {DivideByZeroAndLeaveTwo, 1}}, brokenCodeText, 1},
    };
    for (const Case& c : cases) {
        const std::vector<RealFunction> functions = BuildAll(c.calls);
        const BatchRun run = RunBatch(functions, c.calls);
        EXPECT_EQ(run.text, c.text) << c.returned;
        EXPECT_EQ(run.returned, c.returned) << c.text;
        EXPECT_EQ(run.runs, 2) << c.text;
        // The stack was left as found: single calls work again.
        double x = 1.5;
        EXPECT_EQ(CallRealFunction(Build(Square), &x), 2.25) << c.text;
    }
}

// A batch whose calls all succeed returns what the calls return one at a
// time. Flags that earlier code left set cost it a second run, which clears
// them: the next batch runs once.
TEST_F(CallBatch, ReturnsTheResultsOfSingleCalls) {
    const std::initializer_list<BatchCall> calls = {{Square, 1.0 + 0x1p-40}, {Nothing, -0.0}, {Square, 1e150}};
    const std::vector<RealFunction> functions = BuildAll(calls);
    std::vector<double> single;
    for (std::size_t k = 0; k < functions.size(); ++k) {
        double argument = std::data(calls)[k].argument;
        single.push_back(CallRealFunction(functions[k], &argument));
    }
    volatile long double zero = 0;
    Touch(zero / zero);  // leaves the invalid flag set
    for (int expectedRuns : {2, 1}) {
        const BatchRun run = RunBatch(functions, calls);
        EXPECT_EQ(run.text, "(no exception)");
        EXPECT_EQ(run.runs, expectedRuns);
        ASSERT_EQ(run.results.size(), single.size());
        for (std::size_t k = 0; k < single.size(); ++k)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(run.results[k]), std::bit_cast<std::uint64_t>(single[k])) << k;
    }
}

// Likewise for a batch: it returns the results of single calls, and after
// the run that found the stack away from TOP 0 the next runs once.
TEST_F(CallBatch, AcceptsAnEmptyStackRestingAnywhere) {
    const std::initializer_list<BatchCall> calls = {{Square, 3}, {Nothing, -2}};
    const std::vector<RealFunction> functions = BuildAll(calls);
    for (int top = 1; top < 8; ++top) {
        RestTheEmptyStackAt(top);
        for (int expectedRuns : {2, 1}) {
            const BatchRun run = RunBatch(functions, calls);
            EXPECT_EQ(run.text, "(no exception)") << top;
            EXPECT_EQ(run.runs, expectedRuns) << top;
            EXPECT_EQ(run.results, (std::vector<double>{9, -2})) << top;
        }
    }
}

// The caller's own code may stumble over a result that was not checked; the
// exception that reaches it is still the failing call's. A batch inside
// another is part of it and runs again with it.
TEST_F(CallBatch, TheCheckedRunDecidesWhatIsRaised) {
    const std::vector<RealFunction> functions = BuildAll({{Nothing, 1}, {ZeroOverZero, 1}});
    int outerRuns = 0, innerRuns = 0;
    const std::string text = formula_test::ThrownText([&] {
        RunCallBatch([&] {
            ++outerRuns;
            double x = 1;
            CallRealFunction(functions[0], &x);
            double result = 0;
            RunCallBatch([&] {
                ++innerRuns;
                result = CallRealFunction(functions[1], &x);
            });
            if (std::isnan(result)) throw Exception("the caller's own failure");
        });
    });
    EXPECT_EQ(text, invalidOperationText);
    EXPECT_EQ(outerRuns, 2);
    EXPECT_EQ(innerRuns, 2);
}

TEST_F(NativeCall, RefusesAMissingFunction) { EXPECT_EQ(MessageOf(nullptr, 1.0), noCodeText); }

// A block no system can map: the refusal reaches the user as the formula's text.
TEST(InstallGeneratedCode, RefusedMemoryGivesTheFormulasText) {
    ExecutableMemory block(std::size_t{1} << 62);
    EXPECT_EQ(formula_test::ThrownText([&] { InstallGeneratedCode(block, "\xC3"); }), noMemoryText);
    EXPECT_EQ(block.Entry(), nullptr);
}

}  // namespace
