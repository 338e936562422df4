#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/NativeCall.h"
#include "formula/X87Emitter.h"
#include "platform/Exception.h"
#include "platform/ExecutableMemory.h"

namespace {

using enum X87Op;
using enum X87RegOp;
using enum Jump;

double RunCode(const std::string& code, const double* arguments = nullptr) {
    ExecutableMemory block;
    block.Install(code);
    return CallRealFunction(reinterpret_cast<RealFunction>(const_cast<void*>(block.Entry())), arguments);
}

// The 1-based argument t sits at byte 8(t-1): without displacement, with an
// 8-bit one up to t = 16 and with a 32-bit one beyond.
TEST(X87Emitter, LoadsEveryArgumentWhateverItsDisplacement) {
    std::vector<double> arguments(40);
    for (std::size_t k = 0; k < arguments.size(); ++k) arguments[k] = 0.5 + static_cast<double>(k);
    for (int t : {1, 2, 16, 17, 40}) {
        std::string code;
        X87Emitter emitter(code);
        emitter.EmitLoadArgument(t);
        emitter.EmitReturn();
        EXPECT_EQ(RunCode(code, arguments.data()), arguments[t - 1]) << "argument " << t;
    }
}

TEST(X87Emitter, LoadsAndStoresAbsoluteAddresses) {
    static const double source = 2.75;
    static double target = 0;
    std::string code;
    X87Emitter emitter(code);
    emitter.EmitLoadAbsolute(&source);
    emitter.Emit(FLD, 0);
    emitter.Emit(FADDP, 1);
    emitter.EmitStoreAbsolute(&target);
    emitter.EmitLoadAbsolute(&target);
    emitter.EmitReturn();
    EXPECT_EQ(RunCode(code), 5.5);
    EXPECT_EQ(target, 5.5);
}

// Loads and stores relative to a base register reach every element of an
// array around it, with 8-bit displacements (-128..127) and 32-bit ones.
TEST(X87Emitter, LoadsAndStoresThroughBaseRegisters) {
    for (const X87Emitter::Base base : {X87Emitter::Base::RSI, X87Emitter::Base::RDX}) {
        for (const int k : {-20, -16, -1, 0, 1, 15, 16, 19}) {
            std::vector<double> array(40);
            for (std::size_t i = 0; i < array.size(); ++i) array[i] = 0.25 + static_cast<double>(i);
            const int target = k == 19 ? -20 : 19;  // a different element
            std::string code;
            X87Emitter emitter(code);
            emitter.EmitLoadBase(base, &array[20]);
            emitter.EmitLoadBased(base, 8 * k);
            emitter.EmitStoreBased(base, 8 * target);
            emitter.EmitLoadBased(base, 8 * target);
            emitter.EmitReturn();
            EXPECT_EQ(RunCode(code), 20.25 + k) << "element " << k;
            EXPECT_EQ(array[20 + target], 20.25 + k) << "element " << target;
        }
    }
}

// Each direction of the arithmetic on ST(i), on a = ST(1) = 8, b = ST(0) = 2.
TEST(X87Emitter, ArithmeticFormsComputeInTheirDirection) {
    static const double eight = 8, two = 2;
    struct Case {
        X87RegOp op;
        bool resultInSt1;
        double expected;
    };
    const Case cases[] = {
        {FSUB, false, -6},       {FSUBR, false, 6},         {FDIV, false, 0.25},     {FDIVR, false, 4},
        {FSUB_STi_ST0, true, 6}, {FSUBR_STi_ST0, true, -6}, {FDIV_STi_ST0, true, 4}, {FDIVR_STi_ST0, true, 0.25},
    };
    for (const Case& c : cases) {
        std::string code;
        X87Emitter emitter(code);
        emitter.EmitLoadAbsolute(&eight);
        emitter.EmitLoadAbsolute(&two);
        emitter.Emit(c.op, 1);
        if (c.resultInSt1) emitter.Emit(FXCH, 1);
        emitter.Emit(FSTP, 1);
        emitter.EmitReturn();
        EXPECT_EQ(RunCode(code), c.expected) << "opcode " << std::hex << static_cast<int>(c.op);
    }
    for (auto [op, expected] : {std::pair{FSUBP, 6.0}, {FSUBRP, -6.0}, {FDIVP, 4.0}, {FDIVRP, 0.25}}) {
        std::string code;
        X87Emitter emitter(code);
        emitter.EmitLoadAbsolute(&eight);
        emitter.EmitLoadAbsolute(&two);
        emitter.Emit(op, 1);
        emitter.EmitReturn();
        EXPECT_EQ(RunCode(code), expected) << "opcode " << std::hex << static_cast<int>(op);
    }
}

// A short jump reaches 127 bytes forward and 128 back; one byte more is
// refused rather than encoded wrongly. FCHS is 2 bytes.
TEST(X87Emitter, ShortJumpsReachTheirWholeRangeAndNoFurther) {
    for (int skipped : {63, 64}) {
        std::string code;
        X87Emitter emitter(code);
        X87Emitter::Label end;
        emitter.Emit(FLD1);
        emitter.JumpTo(JMP, end);
        for (int k = 0; k < skipped; ++k) emitter.Emit(FCHS);
        if (skipped == 63) {
            emitter.Bind(end);
            emitter.EmitReturn();
            EXPECT_EQ(RunCode(code), 1.0);
        } else {
            EXPECT_THROW(emitter.Bind(end), Exception);
        }
    }
    for (int looped : {63, 64}) {
        std::string code;
        X87Emitter emitter(code);
        X87Emitter::Label start;
        emitter.Bind(start);
        for (int k = 0; k < looped; ++k) emitter.Emit(FCHS);
        if (looped == 63) EXPECT_NO_THROW(emitter.JumpTo(JMP, start));
        else EXPECT_THROW(emitter.JumpTo(JMP, start), Exception);
    }
}

// Forward and backward conditional jumps on the flags of FCOMIP: counts
// down from 5 by 1 in a loop, so the result is 0.
TEST(X87Emitter, ConditionalJumpsFollowTheComparison) {
    std::string code;
    X87Emitter emitter(code);
    X87Emitter::Label again, done;
    static const double five = 5;
    emitter.EmitLoadAbsolute(&five);
    emitter.Bind(again);
    emitter.Emit(FLDZ);
    emitter.Emit(FCOMIP, 1);  // 0 against x
    emitter.JumpTo(JAE, done);  // x <= 0
    emitter.Emit(FLD1);
    emitter.Emit(FSUBP, 1);
    emitter.JumpTo(JMP, again);
    emitter.Bind(done);
    emitter.EmitReturn();
    EXPECT_EQ(RunCode(code), 0.0);
}

TEST(X87Emitter, RefusesRegistersOutsideTheStack) {
    std::string code;
    X87Emitter emitter(code);
    EXPECT_THROW(emitter.Emit(FLD, 8), Exception);
    EXPECT_THROW(emitter.Emit(FXCH, -1), Exception);
    EXPECT_THROW(emitter.EmitLoadArgument(0), Exception);
}

}  // namespace
