#pragma once
// Tabulated integrals of a formula: spline coefficient tables held by the
// parser and copied by the evaluator.
#include <array>
#include <vector>

// One integral depending on one variable of the formula.
struct IntegralData1 {
    static constexpr int length = 547;
    using Row = std::array<double, length>;

    int var1 = 0;  // 0-based index of the variable
    std::array<Row, 3> data{};  // rows: value, first and second derivative coefficients
};

// One integral depending on two variables of the formula. About 1.9 MB:
// records live in the heap storage of IntegralDataList2, never on the stack.
struct IntegralData2 {
    static constexpr int side = 163;
    using Block = std::array<std::array<double, side>, side>;  // [r along var1][c along var2]

    int var1 = 0;  // 0-based index of the first variable
    int var2 = 0;  // 0-based index of the second variable
    std::array<Block, 9> data{};  // block 3a+b: derivative of order a in var1, b in var2

    Block& Derivative(int order1, int order2) { return data[3 * order1 + order2]; }
    const Block& Derivative(int order1, int order2) const { return data[3 * order1 + order2]; }
};

using IntegralDataList1 = std::vector<IntegralData1>;
using IntegralDataList2 = std::vector<IntegralData2>;
