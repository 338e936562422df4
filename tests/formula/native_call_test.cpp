#include <gtest/gtest.h>

#include <limits>
#include <string>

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
    // Installs code that loads the first argument, applies `body` and returns.
    RealFunction Build(void (*body)(X87Emitter&)) {
        std::string code;
        X87Emitter emitter(code);
        emitter.EmitLoadArgument(1);
        body(emitter);
        emitter.EmitReturn();
        block.Install(code);
        return reinterpret_cast<RealFunction>(const_cast<void*>(block.Entry()));
    }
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
    for (auto body : {LeaveTwo, LeaveNone}) {
        EXPECT_EQ(MessageOf(Build(body), 1.0), brokenCodeText);
        const RealFunction identity = Build(Nothing);
        for (int k = 0; k < 10; ++k) {
            double x = k;
            EXPECT_EQ(CallRealFunction(identity, &x), k);
        }
    }
}

TEST_F(NativeCall, RefusesAMissingFunction) { EXPECT_EQ(MessageOf(nullptr, 1.0), noCodeText); }

// A block no system can map: the refusal reaches the user as the formula's text.
TEST(InstallGeneratedCode, RefusedMemoryGivesTheFormulasText) {
    ExecutableMemory block(std::size_t{1} << 62);
    EXPECT_EQ(formula_test::ThrownText([&] { InstallGeneratedCode(block, "\xC3"); }), noMemoryText);
    EXPECT_EQ(block.Entry(), nullptr);
}

}  // namespace
