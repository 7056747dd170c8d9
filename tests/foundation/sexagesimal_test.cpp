/*
 * Tests the split of an angle into hours or degrees, minutes and seconds, the fixed-width text
 * made from those parts, and the reading of that text back. An angle goes through zb::DegreesToHMS
 * or zb::DegreesToDMS, then zb::FormatRAText or zb::FormatDecText, and the local ReadSexagesimal
 * parses the result, so the round trips check that the text stays readable and close to the angle.
 * Formatting must carry rounded seconds into minutes and hours, wrap 24 hours to 00, drop the sign
 * of a negative value that shows as zero, and leave the output empty when it refuses.
 */
#include "sexagesimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Every split and format call must refuse this input.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Reads "hh mm ss.sss" / "+dd mm ss.ss" (space or colon separators) as the list-file reader
// would, refusing seconds or minutes of 60 and above.
bool ReadSexagesimal(const std::string& text, bool hasSign, double& value) {
    // pos is the next unread character; after each field it moves to the end pointer that
    // from_chars returns.
    std::size_t pos = 0;
    double sign = 1;
    if (hasSign) {
        // When a sign is required, a text without an explicit + or - is refused, so an RA text
        // cannot be read as a declination.
        if (text.empty() || (text[0] != '+' && text[0] != '-')) return false;
        sign = text[0] == '-' ? -1 : 1;
        pos = 1;
    }
    double fields[3] = {0, 0, 0};
    // Exactly one space or colon must come between fields, and std::from_chars skips no
    // whitespace, so a doubled separator fails.
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (pos >= text.size() || (text[pos] != ' ' && text[pos] != ':')) return false;
            ++pos;
        }
        const auto result = std::from_chars(text.data() + pos, text.data() + text.size(), fields[i]);
        if (result.ec != std::errc()) return false;
        pos = static_cast<std::size_t>(result.ptr - text.data());
    }
    // Trailing characters are refused; the first field has no upper bound here, so 24 hours or 91
    // degrees would still read.
    if (pos != text.size() || fields[1] >= 60 || fields[2] >= 60) return false;
    // The sign applies to the whole sum: "-05 07 09.25" gives -(5 + 7/60 + 9.25/3600) =
    // -5.1192361..., the DMS case below. RA text gives hours, which callers multiply by 15.
    value = sign * (fields[0] + fields[1] / 60 + fields[2] / 3600);
    return true;
}

// A refused split is recorded as a test failure, but the helper still goes on to format whatever
// the parts hold.
std::string RAText(double degrees, int decimals) {
    std::uint8_t h = 0, m = 0;
    double s = 0;
    std::string text;
    EXPECT_TRUE(zb::DegreesToHMS(degrees, h, m, s));
    EXPECT_TRUE(zb::FormatRAText(h, m, s, decimals, false, text));
    return text;
}

// The sign travels separately in negative, because the whole degrees are unsigned and can be 0.
std::string DecText(double degrees, int decimals) {
    bool negative = false;
    std::uint8_t d = 0, m = 0;
    double s = 0;
    std::string text;
    EXPECT_TRUE(zb::DegreesToDMS(degrees, negative, d, m, s));
    EXPECT_TRUE(zb::FormatDecText(negative, d, m, s, decimals, false, text));
    return text;
}

// ---------------------------------------------------------------- splitting

TEST(SexagesimalSplit, DegreesToHMS) {
    struct Case {
        double degrees;
        int hours, minutes;
        double seconds;
    };
    // 75.78125 / 15 = 5.0520833 h, which gives 5 h; 0.0520833 * 60 = 3.125 gives 3 min; 0.125 * 60
    // = 7.5 s. 15/3600 degrees is exactly one second of time.
    const std::vector<Case> cases = {
        {0, 0, 0, 0},           {75.78125, 5, 3, 7.5},  {180, 12, 0, 0},
        {359.99999, 23, 59, 59.9976}, {15.0 / 3600, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Sentinel values show that every output was written.
        std::uint8_t h = 99, m = 99;
        double s = -1;
        ASSERT_TRUE(zb::DegreesToHMS(c.degrees, h, m, s));
        EXPECT_EQ(h, c.hours);
        EXPECT_EQ(m, c.minutes);
        EXPECT_NEAR(s, c.seconds, 1e-8);
    }
}

TEST(SexagesimalSplit, DegreesToDMS) {
    struct Case {
        double degrees;
        bool negative;
        int whole, minutes;
        double seconds;
    };
    // For -0.0001, 0.0001 * 3600 = 0.36 s with 0 degrees, and the sign must still be reported as
    // negative.
    const std::vector<Case> cases = {
        {-5.119236111111111, true, 5, 7, 9.25}, {45, false, 45, 0, 0}, {90, false, 90, 0, 0},
        {-90, true, 90, 0, 0},                  {-0.0001, true, 0, 0, 0.36}, {0, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        // Starting from the opposite flag forces the call to set it either way.
        bool negative = !c.negative;
        std::uint8_t d = 99, m = 99;
        double s = -1;
        ASSERT_TRUE(zb::DegreesToDMS(c.degrees, negative, d, m, s));
        EXPECT_EQ(negative, c.negative);
        EXPECT_EQ(d, c.whole);
        EXPECT_EQ(m, c.minutes);
        EXPECT_NEAR(s, c.seconds, 1e-8);
    }
}

TEST(SexagesimalSplit, OutOfRangeRefused) {
    std::uint8_t a = 0, b = 0;
    double s = 0;
    bool negative = false;
    // RA must lie in [0, 360), so 360 itself and a tiny negative are refused; declination must lie
    // within [-90, 90].
    for (double ra : {-1e-9, 360.0, 400.0, kNaN}) {
        SCOPED_TRACE(ra);
        EXPECT_FALSE(zb::DegreesToHMS(ra, a, b, s));
    }
    for (double dec : {90.0001, -90.5, kNaN}) {
        SCOPED_TRACE(dec);
        EXPECT_FALSE(zb::DegreesToDMS(dec, negative, a, b, s));
    }
}

// ---------------------------------------------------------------- texts

TEST(SexagesimalText, RATexts) {
    struct Case {
        int hours, minutes;
        double seconds;
        int decimals;
        bool colons;
        const char* text;
    };
    // At 0 decimals 56.789 rounds to 57. A carry can ripple through every field: 23 59 59.9999 at
    // 3 decimals becomes 24 00 00.000 and wraps to 00.
    const std::vector<Case> cases = {
        {5, 3, 7.25, 3, false, "05 03 07.250"},
        {5, 3, 7.25, 3, true, "05:03:07.250"},
        {12, 34, 56.789, 2, false, "12 34 56.79"},
        {12, 34, 56.789, 0, false, "12 34 57"},
        {0, 0, 0, 1, false, "00 00 00.0"},
        {9, 9, 9.0004, 3, false, "09 09 09.000"},
        // Seconds that round up to 60 carry on.
        {1, 0, 59.9996, 3, false, "01 01 00.000"},
        {1, 0, 59.99999999999979, 3, false, "01 01 00.000"},
        {1, 59, 59.9996, 3, false, "02 00 00.000"},
        {9, 59, 59.96, 1, true, "10:00:00.0"},
        {23, 59, 59.9999, 3, false, "00 00 00.000"},
        {23, 59, 59.4, 0, false, "23 59 59"},
        {23, 59, 59.5, 0, false, "00 00 00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from "old" shows that the text is replaced, not appended to.
        std::string text = "old";
        ASSERT_TRUE(zb::FormatRAText(c.hours, c.minutes, c.seconds, c.decimals, c.colons, text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(SexagesimalText, DecTexts) {
    struct Case {
        bool negative;
        int degrees, minutes;
        double seconds;
        int decimals;
        bool colons;
        const char* text;
    };
    // 89 59 59.996 at 2 decimals rounds to exactly +90 00 00.00, which is allowed. 0.0004 rounds
    // to 0.000 and loses its minus sign; 0.0006 rounds to 0.001 and keeps it.
    const std::vector<Case> cases = {
        {true, 5, 7, 9.25, 2, false, "-05 07 09.25"},
        {false, 45, 0, 0, 2, false, "+45 00 00.00"},
        {false, 45, 0, 0, 2, true, "+45:00:00.00"},
        {false, 90, 0, 0, 2, false, "+90 00 00.00"},
        {true, 90, 0, 0, 1, false, "-90 00 00.0"},
        {true, 12, 3, 4.5, 0, false, "-12 03 05"},  // an exact half rounds away from zero
        {false, 89, 59, 59.996, 2, false, "+90 00 00.00"},
        {true, 12, 59, 59.99995, 4, false, "-13 00 00.0000"},
        {true, 0, 59, 59.9996, 3, false, "-01 00 00.000"},
        // A negative value too small to show keeps no sign.
        {true, 0, 0, 0.0004, 3, false, "+00 00 00.000"},
        {true, 0, 0, 0.0006, 3, false, "-00 00 00.001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = "old";
        ASSERT_TRUE(zb::FormatDecText(c.negative, c.degrees, c.minutes, c.seconds, c.decimals, c.colons, text));
        EXPECT_EQ(text, c.text);
    }
}

// Seconds of 60 or above, negative seconds, NaN, and decimal counts of -1 or 10 are refused; so is
// a declination of 90 with any minutes or seconds. Only some refusals reset the text first, so
// only those check the clearing.
TEST(SexagesimalText, RefusalsLeaveEmptyText) {
    std::string text = "old";
    EXPECT_FALSE(zb::FormatRAText(1, 2, 60.0, 3, false, text));
    EXPECT_EQ(text, "");
    text = "old";
    EXPECT_FALSE(zb::FormatRAText(1, 2, -0.001, 3, false, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(zb::FormatRAText(1, 2, kNaN, 3, false, text));
    EXPECT_FALSE(zb::FormatRAText(1, 2, 3, -1, false, text));
    EXPECT_FALSE(zb::FormatRAText(1, 2, 3, 10, false, text));
    text = "old";
    EXPECT_FALSE(zb::FormatDecText(false, 90, 0, 0.01, 2, false, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(zb::FormatDecText(true, 90, 1, 0, 2, false, text));
    EXPECT_FALSE(zb::FormatDecText(false, 10, 0, 60.0, 2, false, text));
    EXPECT_FALSE(zb::FormatDecText(false, 10, 0, kNaN, 2, false, text));
}

// While the locale object lives, the output must still use a point and the chosen separators.
TEST(SexagesimalText, TextsDoNotFollowTheLocale) {
    zbtest::DecimalCommaLocale locale;
    std::string text;
    ASSERT_TRUE(zb::FormatRAText(5, 3, 7.25, 3, false, text));
    EXPECT_EQ(text, "05 03 07.250");
    ASSERT_TRUE(zb::FormatDecText(true, 5, 7, 9.25, 2, true, text));
    EXPECT_EQ(text, "-05:07:09.25");
}

// ---------------------------------------------------------------- round trips

TEST(SexagesimalRoundTrip, AngleToTextStaysReadableAndClose) {
    // Degrees -> parts -> text -> degrees: always readable (seconds and minutes below 60) and
    // within half a unit of the last decimal.
    for (double ra : {0.0, 15.25, 75.78125, 123.456789, 179.99999999, 359.9999999, 359.99999999999,
                      44.999999999, 0.004166666666}) {
        // back is in hours and is turned into degrees by multiplying by 15. std::remainder over
        // 360 folds a wrap, so 359.99999999999 printed as 00 00 00.000 gives a difference near 0,
        // not -360. The tolerance is half a millisecond of time, expressed in degrees.
        SCOPED_TRACE(ra);
        const std::string text = RAText(ra, 3);
        double back = -1;
        ASSERT_TRUE(ReadSexagesimal(text, false, back)) << text;
        const double diff = std::remainder(back * 15 - ra, 360.0);
        EXPECT_LE(std::fabs(diff), 0.0005 * 15 / 3600 + 1e-12) << text;
    }
    for (double dec : {0.0, -1e-9, 1e-9, -5.119236111111111, 27.12825, -28.93617, 89.99999999,
                       -89.9999999999, 90.0, -90.0, 45.999999999}) {
        SCOPED_TRACE(dec);
        // The tolerance is half of 0.01 arcsecond, expressed in degrees.
        const std::string text = DecText(dec, 2);
        double back = -100;
        ASSERT_TRUE(ReadSexagesimal(text, true, back)) << text;
        EXPECT_LE(std::fabs(back - dec), 0.005 / 3600 + 1e-12) << text;
    }
    // 15.25 degrees is 1.0166... h, exactly 1 h 1 min 0 s.
    EXPECT_EQ(RAText(15.25, 3), "01 01 00.000");
    EXPECT_EQ(RAText(359.99999999999, 3), "00 00 00.000");
    EXPECT_EQ(DecText(-1e-9, 2), "+00 00 00.00");
}

// Each written text must read back to the same text, so rounding neither drifts nor carries: "23
// 59 59.999" must not turn into 00 00 00.000.
TEST(SexagesimalRoundTrip, WrittenTextsReadBackToTheSameText) {
    struct Case {
        const char* text;
        bool dec;
        int decimals;
    };
    const std::vector<Case> cases = {
        {"00 00 00.000", false, 3}, {"01 01 00.000", false, 3}, {"23 59 59.999", false, 3},
        {"05 03 07.250", false, 3}, {"12 34 56.79", false, 2},  {"18 00 00.0", false, 1},
        {"+00 00 00.00", true, 2},  {"-00 00 00.01", true, 2},  {"-89 59 59.99", true, 2},
        {"+90 00 00.00", true, 2},  {"-90 00 00.000", true, 3}, {"+27 07 41.70", true, 2},
        {"-28 56 10.212", true, 3}, {"+45 00 00", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        ASSERT_TRUE(ReadSexagesimal(c.text, c.dec, value));
        EXPECT_EQ(c.dec ? DecText(value, c.decimals) : RAText(value * 15, c.decimals), c.text);
    }
}

}  // namespace
