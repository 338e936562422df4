// The texts of numbers in the value list and the point fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/NumberFormat.h"
#include "formula/FunctionParser_32.h"

namespace {

TEST(FixedNotation, RoundsToPrecisionAndDecimalsAndPads) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        int precision, decimals;
        const char* text;
    } cases[] = {
        // Point fields after a drag: four significant digits, four decimals.
        {0.123456, 4, 4, "0.1235"},
        {0.0123456, 4, 4, "0.0123"},
        {1.23456, 4, 4, "1.2350"},
        {-1.41421356, 4, 4, "-1.4140"},
        {-0.00004, 4, 4, "0.0000"},  // rounds to zero: no sign
        {9.99996, 4, 4, "10.0000"},  // the carry adds an integer digit
        {1234.5678, 4, 4, "1235.0000"},
        {12346.0, 4, 4, "1.235E+4"},  // more integer digits than the precision
        // The value list: fourteen significant digits, ten decimals.
        {2 / std::sqrt(3.0), 14, 10, "1.1547005384"},
        {2, 14, 10, "2.0000000000"},
        {0, 14, 10, "0.0000000000"},
        {-0.2, 14, 10, "-0.2000000000"},
        {12345678901234.4, 14, 10, "12345678901234.0000000000"},
        {123456789012346.0, 14, 10, "1.2345678901235E+14"},
        {1e20, 14, 10, "1.0000000000000E+20"},
        {3.7, 14, 0, "4"},
        {std::nan(""), 14, 10, "NAN"},
        {inf, 14, 10, "INF"},
        {-inf, 14, 10, "-INF"},
    };
    for (const auto& c : cases) EXPECT_EQ(FixedNotation(c.x, c.precision, c.decimals), c.text) << c.x;
}

TEST(FixedNotationThatFits, DropsDecimalsAndThenDigitsUntilTheTextFits) {
    const struct {
        double x;
        size_t room;  // characters
        const char* text;
    } cases[] = {
        {1e24, 19, "1.0000000000000E+24"},  // fits as it is
        {1e24, 12, "1.000000E+24"},
        {2.7e24, 6, "3E+24"},  // one digit, rounded, is the last resort
        {-1.25e-30, 7, "0.00000"},  // fixed notation writes what is left of it
        {-1234.5678901234, 16, "-1234.5678901234"},
        {-1234.5678901234, 12, "-1234.567890"},  // rounded at the last decimal kept
        {12345678901234.4, 16, "12345678901234.0"},
        {12345678901234.4, 14, "12345678901234"},
        {12345678901234.4, 10, "1.2346E+13"},  // more integer digits than room
        {1e24, 3, "1E+24"},  // nothing fits: the shortest text
    };
    for (const auto& c : cases) {
        const auto fits = [&](const std::string& text) { return text.size() <= c.room; };
        EXPECT_EQ(FixedNotationThatFits(c.x, 14, 10, fits), c.text) << c.x << " in " << c.room;
    }
}

TEST(FormatFloatTruncated, CutsTheFixedTextToEightCharacters) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.123456789012, "0.123456"},      {-1.5, "-1.50000"}, {12.3456, "12.34560"},    {1234567.5, "1234567."},
        {-2 + 75 * 4.0 / 151, "-0.01324"}, {0, "0.000000"},    {99999999.7, "99999999"},
    };
    for (const auto& c : cases) {
        std::string s = "old";
        FormatFloatTruncated(8, s, c.x);
        EXPECT_EQ(s, c.text) << c.x;
    }
}

TEST(FormatFloatTruncated, WritesAShortGeneralFormWhereTheCutWouldReadBackWrong) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {123456789, "1.23457*10^8"},  // the cut "12345678" drops a digit
        {1e9, "1*10^9"},
        {1e-7, "1*10^(-7)"},  // the cut "0.000000" reads 0
        {-2.5e-12, "-2.5*10^(-12)"},
        {0.00012345, "0.00012345"},  // the cut "0.000123" keeps three digits only
        {-0.0013245033, "-0.0013245"},
    };
    for (const auto& c : cases) {
        std::string s;
        FormatFloatTruncated(8, s, c.x);
        EXPECT_EQ(s, c.text) << c.x;
    }
}

TEST(PointFieldText, WritesEveryValueSoThatTheCompilerReadsItBack) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0.25, "0.2500"},
        {-1.23456, "-1.2350"},
        {12345.6, "1.235*10^4"},
        {-98765.4, "-9.877*10^4"},
    };
    for (const auto& c : cases) {
        const std::string text = PointFieldText(c.x);
        EXPECT_EQ(text, c.text) << c.x;
        EXPECT_NEAR(EvaluateConstantFormula(text), c.x, 1e-3 * std::abs(c.x)) << text;
    }
}

}  // namespace
