// Integral tables follow the box of the main window: a point typed outside
// the box widens it, and the tables of the formulas are built again for it.
#include <cmath>

#include "app/FQuelvarin.h"
#include "formula/FEvaluator_32.h"
#include "tests/app/AppTestSupport.h"

namespace {

using IntegralTablesInTheMainWindow = MainWindowTest;

TEST_F(IntegralTablesInTheMainWindow, FollowABoxWidenedByTypingThePoint) {
    // (e^u - 1) / u: the edge piece of the old table, continued to u = 3,
    // is far from it.
    Field("x4Edit")->setText("INT(EXP(U*R);0;1)");
    Enter();
    ASSERT_TRUE(window->alreadyParsed);

    Type(Field("uEdit"), "3");
    ASSERT_DOUBLE_EQ(window->max3D[1], 3);

    TEvaluator_32& evaluator = *coordEvaluators[4];
    EXPECT_DOUBLE_EQ(evaluator.jump1[0], (3 + std::sqrt(2.0)) / 512);
    const double u = 2.5;
    const double x[9] = {u, -0.2, 0, 1, 0, 0, 0, 0, 0};
    double r[3];
    evaluator.SecondD(x, r);
    const double e = std::exp(u);
    EXPECT_NEAR(r[0], (e - 1) / u, 1e-5);
    EXPECT_NEAR(r[1], (u * e - (e - 1)) / (u * u), 1e-4);
}

}  // namespace
