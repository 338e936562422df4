/*
 * Checks that a newly built parser holds no compiled text, constants, code pointers or arguments.
 */
#include <gtest/gtest.h>

#include "formula/FunctionParser_32.h"

TEST(ParserObject, StartsEmpty) {
    TFunctionParser_32 parser;
    EXPECT_TRUE(parser.actorList.empty());
    EXPECT_TRUE(parser.data.empty());
    EXPECT_EQ(parser.V, nullptr);
    EXPECT_EQ(parser.VBlock, nullptr);
    EXPECT_EQ(parser.argNum, 0);
}
