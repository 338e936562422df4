#pragma once
// TEvaluator_32 keeps one compiled formula f in three native forms, generated
// from a copy of the compiled record (formula/CompiledFormula.h) of a parser
// or of another evaluator:
//   ff: the value f(x);
//   vv: the value and the first directional derivative Df(x)v;
//   aa: the value, Df(x)v and d^2/dt^2 f(x + t v + t^2/2 w) at t = 0,
//       which is D^2f(x)(v, v) + Df(x)w.
// The derivatives are computed in forward mode by the generated code itself:
// the value of every entry of the operand stack lives on the x87 register
// stack, its first and second derivatives in u[d] and w[d], d being the
// entry's depth on the operand stack (from 1). The whole formula ends at
// depth 1, so its derivatives are u[1] and w[1].
//
// The generated code holds the absolute addresses of data, u, w, theArg and
// currentJ and of the evaluator's guard constants; Build sizes the arrays
// before it generates the code, and nothing moves them until the next Build.
// One evaluator must never run on two threads at once: its code writes u, w.
#include <cstdint>
#include <string>
#include <vector>

#include "formula/CompiledFormula.h"
#include "formula/NativeCall.h"
#include "platform/ExecutableMemory.h"

class TEvaluator_32 : public CompiledFormula {
public:
    TEvaluator_32();
    ~TEvaluator_32();
    TEvaluator_32(const TEvaluator_32&) = delete;
    TEvaluator_32& operator=(const TEvaluator_32&) = delete;

    // Copies the compiled record (of a parser after a successful
    // ParseNewText) and generates ff, vv and aa. The entry points stay the
    // same from one Build to the next while the code of ff, vv and aa
    // together fits in the code block's 57344 bytes; longer code moves them.
    // When Build raises, the evaluator has no code until the next Build.
    void Build(const CompiledFormula& compiled);
    // Generates the same three functions from the compiled record of model,
    // which must have been built: a second evaluator of the same formula for
    // another thread. Raises like the other Build.
    void Build(const TEvaluator_32& model);
    // Different after every Build of any evaluator, and 0 before the first:
    // a copy made from a model can tell whether the model was built again.
    std::uint64_t buildSerial = 0;
    // Sizes u and w to the deepest operand stack of actorList (plus the
    // unused index 0); refuses a postfix text that is not well formed.
    void ComputeStackDepth();

    // x holds the point and the first direction (2 * argNum doubles);
    // r[0] := f(x), r[1] := Df(x)v. Raises on an invalid operation, a
    // division by zero, an overflow or a non-finite result, and before the
    // first Build; r is then left untouched.
    void FirstD(const double* x, double r[2]) {
        const double value = Run(vv, x, false);
        r[0] = value;
        r[1] = u[1];
    }
    // x holds the point, the first and the second direction (3 * argNum
    // doubles); r[0] := f(x), r[1] := Df(x)v, r[2] := D^2f(x)(v,v) + Df(x)w.
    // Raises as FirstD does.
    void SecondD(const double* x, double r[3]) {
        const double value = Run(aa, x, true);
        r[0] = value;
        r[1] = u[1];
        r[2] = w[1];
    }

    // Copies pars[i] into the (i+1)-th parameter when 0 < pars.size() <=
    // parNum; otherwise does nothing. The compiled code reads the new values.
    void UpdateParameters(const std::vector<double>& pars);

    // ---- State besides the compiled record ------------------------------
    // Of the record, a Build copies all but the value code; the integral
    // tables are lengthened as needed, never shortened.
    std::vector<double> u;  // u[d]: first derivative of the entry at depth d
    std::vector<double> w;  // w[d]: second derivative of the entry at depth d
    std::string fC, dC, ddC;  // the generated code of ff, vv and aa
    std::vector<double> theArg;  // 3 * argNum: the arguments of the running call
    std::int32_t currentJ = 0;  // depth at which an integral stores its derivatives
    // One executable block holds the three functions, so that a Build
    // changes the protection of one block rather than three (each change
    // costs a system call and a flush of the translation buffers). ff and vv
    // are entered through jumps at the block's start, aa right after them.
    ExecutableMemory codeBlock{57344};
    RealFunction ff = nullptr;  // entry points, null until a Build succeeds
    RealFunction vv = nullptr;
    RealFunction aa = nullptr;

private:
    // Generates the code of ff (order 1), vv (order 2) or aa (order 3) into
    // fC, dC or ddC.
    void GenerateFunction(int order);
    // Copies fC, dC and ddC into the code block and sets ff, vv and aa.
    void InstallCode();
    // Runs vv or aa on x; returns the value, having checked the derivatives
    // that the code left in u[1] and, with withSecond, in w[1].
    // Inline, as SecondD and FirstD are: the geometry makes 36 of these calls
    // at every point, and the calls around the generated code cost as much as
    // small formulas do.
    double Run(RealFunction function, const double* x, bool withSecond) {
        const double value = CallRealFunction(function, x);
        native_call::CheckFurtherResult(u[1]);
        if (withSecond) native_call::CheckFurtherResult(w[1]);
        return value;
    }
};
