/*
 * Checks that zb::ReadRealField accepts a field only when the whole text, allowing surrounding
 * blanks and a leading "+", is one finite decimal number, and that it leaves the output alone
 * otherwise. zb::ReadRealFieldPair writes both outputs or neither. Parsing keeps "." as the
 * decimal point even under a decimal-comma locale.
 */
#include "fieldnumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

TEST(ReadRealField, ReadsWhatParseRealReads) {
    struct Case {
        std::string text;
        bool ok;
        double value;
    };
    // Values are the decimal texts themselves (exactly representable or the nearest double
    // of the literal); blanks, "+" and exponents go the long way and must agree.
    const std::vector<Case> cases = {
        {"12.5", true, 12.5},
        {"-0.25", true, -0.25},
        {".5", true, 0.5},
        {"7.", true, 7.0},
        {"280.28208052766394", true, 280.28208052766394},
        {"-3.0000000000000004", true, -3.0000000000000004},
        {"1e3", true, 1000.0},
        {"2.5E-2", true, 0.025},
        {" 4.5 ", true, 4.5},
        {"+8", true, 8.0},
        {"", false, 0.0},
        {" ", false, 0.0},
        {"-", false, 0.0},
        {"1e", false, 0.0},
        {"1.5x", false, 0.0},
        {"inf", false, 0.0},
        {"-inf", false, 0.0},
        {"nan", false, 0.0},
        {"1e999", false, 0.0},
        {"0x10", false, 0.0},
        {"1,5", false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The -99 sentinel shows that a rejected field leaves the output exactly as it was.
        double value = -99.0;
        EXPECT_EQ(zb::ReadRealField(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : -99.0);
    }
}

TEST(ReadRealField, PairIsBothOrNeither) {
    double a = 1.0, b = 2.0;
    // "3" alone would parse, but "x" fails, so neither a nor b may change.
    EXPECT_FALSE(zb::ReadRealFieldPair("3", "x", a, b));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_TRUE(zb::ReadRealFieldPair("3", "-4.5", a, b));
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, -4.5);
}

TEST(ReadRealField, IgnoresADecimalCommaLocale) {
    zbtest::DecimalCommaLocale locale;
    // The locale guard changes the process locale for its lifetime; machines without such a locale
    // skip rather than fail.
    if (!locale.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    double value = 0.0;
    EXPECT_TRUE(zb::ReadRealField("1.25", value));
    EXPECT_EQ(value, 1.25);
    // Under that locale "1,25" is still rejected, so the comma never counts as a decimal point.
    EXPECT_FALSE(zb::ReadRealField("1,25", value));
}

}  // namespace
