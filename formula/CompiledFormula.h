#pragma once
// What a compile of a formula produces: the counts of variables and
// parameters, the operand values `data`, the postfix text `actorList`, the
// tabulated integrals and the executable block holding the value function V.
// The parser is such a record, filled by each compile; an evaluator is one
// too, a copy taken by its Build (without V: the evaluator generates its own
// functions into its own block). Plain data, used on one thread at a time.
#include <memory>
#include <string>
#include <vector>

#include "formula/IntegralData.h"
#include "formula/RealFunction.h"
#include "platform/ExecutableMemory.h"

struct CompiledFormula {
    int argNum = 0;  // number of variables
    int parNum = 0;  // number of parameters
    std::vector<double> data;  // [1..parNum] parameters, then the constants
    std::string actorList;  // the postfix text
    std::vector<double> minCorner;  // lower bound per variable (index 0: first variable)
    std::vector<double> maxCorner;  // upper bound per variable
    std::vector<double> jump1;  // (max - min) / 512: step of one-variable integral tables
    std::vector<double> jump2;  // (max - min) / 128: step of two-variable integral tables
    std::vector<double> invJump1;  // 1 / jump1
    std::vector<double> invJump2;  // 1 / jump2
    IntegralDataList1 intList1;  // one-variable integral tables
    IntegralDataList2 intList2;  // two-variable integral tables
    int lastIntegral1 = -1;  // last one-variable table in use, -1 for none
    int lastIntegral2 = -1;  // the same for two-variable tables
    // The block holding V, made by the first compile that generates code and
    // reused by the later ones while their code fits.
    std::unique_ptr<ExecutableMemory> VBlock;
    RealFunction V = nullptr;  // the compiled value function, inside VBlock; null when there is none
};
