/*
 * Tests the Location type. A Location holds a position (epoch, right ascension and declination), a
 * parallax with its error and source, a comma-separated history of older parallaxes, proper motion
 * with its angle, radial velocity, an uncertain flag and a copied-from-system flag. The tests
 * cover setters, text parsers, history operations, offset construction and the semicolon-separated
 * line that ToLine writes and FromLine reads. Where an input is refused, the tests compare the
 * object against a copy taken before the call to show it did not change. Caller errors are raised
 * as AssertionFailure and caught by AssertionLine. The generated test at the end checks that
 * accepted values survive a write and a read.
 */
#include "newlocation.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "df_strings.h"
#include "test_support.h"
#include "zb_errors.h"

using zb::Location;

namespace {

// Non-finite values used to show that numeric setters refuse NaN and infinity.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The unit and line of the assertion an action raises; line -1 when none is raised.
int AssertionLine(const std::function<void()>& action) {
    // Runs the action and returns the line that the raised AssertionFailure reports, after
    // checking that it came from the newlocation unit. Any other exception reaches gtest as a
    // failure. A return of -1 means nothing was raised, which never equals an expected line.
    try {
        action();
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "newlocation");
        return e.Line();
    }
    return -1;
}

// The parallax must be accepted, so a bad fixture value fails where it is built rather than later
// in the test.
Location WithParallax(double parallax, double error, const std::string& source, const std::string& older) {
    Location loc;
    EXPECT_TRUE(loc.SetParallax(parallax, error));
    loc.SetParallaxSource(source);
    loc.SetOlderParallaxes(older);
    return loc;
}

// Zero-pads to two digits: 7 gives "07" and 42 stays "42".
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

// ---- Construction ----

TEST(LocationCreate, DefaultLineShowsEveryDefault) {
    // The default line holds twelve fields in this order: epoch, RA, Dec, parallax, error, copied
    // flag, older parallaxes, proper motion, angle, source, uncertain flag and radial velocity.
    // The default parallax is 0.100, not zero, and the uncertain flag starts set.
    const Location loc;
    EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2000);
    EXPECT_TRUE(loc.IsUncertain());
    EXPECT_FALSE(loc.IsCopiedFromSystem());
    EXPECT_EQ(loc.ToLine(), "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;;True;0.00");
}

TEST(LocationCreate, CopyTakesEveryFieldButTheCopiedFlag) {
    // Every field is given a non-default value, including epoch B1950 and the uncertain flag
    // cleared, so any field the copy dropped would show in the comparison.
    Location src = WithParallax(12.5, 0.3, "Hip", "5.00±1.00 (X)");
    ASSERT_TRUE(src.SetRADecText(zb::Epoch::B1950, "10 20 30.5", "-40 50 12.3"));
    ASSERT_TRUE(src.SetProperMotion(123.4, 200.0));
    ASSERT_TRUE(src.SetRadialVelocity(-12.3));
    src.SetUncertain(false);

    const auto copy = Location::CreateCopy(&src, true);
    EXPECT_TRUE(copy->IsCopiedFromSystem());
    Location expected = src;
    // The copy differs from its source only in the copied flag. It is unequal as made, and equal
    // once rebuilt through the two-argument constructor with the flag cleared.
    EXPECT_NE(*copy, expected);
    EXPECT_EQ(Location(*copy, false), expected);
    // A null source is a caller error raised as an assertion; no empty copy is returned.
    EXPECT_EQ(AssertionLine([] { Location::CreateCopy(nullptr, false); }), 684);
}

// ---- Right ascension and declination texts ----

TEST(LocationRADecText, RightAscensionTexts) {
    struct Case {
        std::string text;
        bool accepted;
        std::string shown;
    };
    // A right ascension text needs exactly three items: a leading space or three spaces leave an
    // empty item and are refused. Hours must be 0..23 and minutes and seconds below 60, and a
    // leading '+' is allowed. Seconds are rounded to three decimals and the carry runs upward, so
    // 12 59 59.9996 shows as 13 00 00.000 and 23 59 59.9999 wraps to 00 00 00.000.
    const std::vector<Case> cases = {
        {"05 03 07.25", true, "05 03 07.250"},
        {"12  30 00.0", true, "12 30 00.000"},       // a double space counts as one
        {"12 30  00.0", true, "12 30 00.000"},
        {"0 0 0", true, "00 00 00.000"},
        {"23 59 59.9999", true, "00 00 00.000"},     // carried in the text only
        {"12 59 59.9996", true, "13 00 00.000"},
        {"12 30 59.9996", true, "12 31 00.000"},
        {"+05 03 07.25", true, "05 03 07.250"},
        {"24 00 00.0", false, ""},
        {"12 60 00.0", false, ""},
        {"12 30 60.0", false, ""},
        {"12 30 -1.0", false, ""},
        {"-1 30 00.0", false, ""},
        {"12 30 00 0", false, ""},                   // four items
        {"12   30 00.0", false, ""},                 // three spaces leave two
        {" 12 30 00.0", false, ""},
        {"12 30", false, ""},
        {"", false, ""},
        {"1a 30 00.0", false, ""},
        {"12 3.5 00.0", false, ""},
        {"12 30 NaN", false, ""},
        {"12 30 1,5", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Location loc;
        // Setting a position at another epoch first lets a refused case prove that nothing
        // changed, and an accepted case prove that the epoch was replaced.
        ASSERT_TRUE(loc.SetRADecText(zb::Epoch::J2014, "01 02 03.000", "+04 05 06.00"));
        const Location before = loc;
        // The declination text is fixed and valid, so only the RA text decides the outcome.
        EXPECT_EQ(loc.SetRADecText(zb::Epoch::J2017, c.text, "+10 00 00.00"), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(loc.GetRAText(), c.shown);
            EXPECT_EQ(loc.GetDecText(), "+10 00 00.00");
            EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2017);
        } else {
            EXPECT_EQ(loc, before);
        }
    }
}

TEST(LocationRADecText, DeclinationTexts) {
    struct Case {
        std::string text;
        bool accepted;
        std::string shown;
        double degrees;
    };
    // Declination must lie within ±90, with minutes and seconds below 60, so +90 00 00.01 and +90
    // 01 00.00 are refused. The text always carries a sign and two-decimal seconds. +89 59 59.999
    // shows as +90 00 00.00, while its degrees keep the unrounded value, and a negative zero shows
    // with '+'.
    const std::vector<Case> cases = {
        {"+90 00 00.00", true, "+90 00 00.00", 90.0},
        {"-90 00 00.00", true, "-90 00 00.00", -90.0},
        {"90 0 0", true, "+90 00 00.00", 90.0},
        {"-00 30 00.00", true, "-00 30 00.00", -0.5},
        {"-05 07 09.25", true, "-05 07 09.25", -(5.0 + 7.0 / 60.0 + 9.25 / 3600.0)},
        {"45 00 00", true, "+45 00 00.00", 45.0},
        {"+89 59 59.999", true, "+90 00 00.00", 89.0 + 59.0 / 60.0 + 59.999 / 3600.0},
        {"-00 00 00.00", true, "+00 00 00.00", 0.0},
        {"+90 00 00.01", false, "", 0},
        {"+90 01 00.00", false, "", 0},
        {"-90 00 00.01", false, "", 0},
        {"+91 00 00.00", false, "", 0},
        {"-91 00 00.00", false, "", 0},
        {"+45 60 00.00", false, "", 0},
        {"+45 00 60.00", false, "", 0},
        {"+45 00", false, "", 0},
        {"+4.5 00 00.00", false, "", 0},
        {"--45 00 00.00", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Location loc;
        const Location before = loc;
        EXPECT_EQ(loc.SetRADecText(zb::Epoch::J2015, "10 00 00.0", c.text), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(loc.GetDecText(), c.shown);
            // Degrees are d + m/60 + s/3600 with the sign applied to the whole: -05 07 09.25 gives
            // -(5 + 7/60 + 9.25/3600), about -5.11924.
            EXPECT_NEAR(loc.DecDegrees(), c.degrees, 1e-12);
            // The negative flag follows the value, so -00 30 00.00 counts as negative although its
            // degree item is zero.
            EXPECT_EQ(loc.IsDecNegative(), c.degrees < 0);
        } else {
            EXPECT_EQ(loc, before);
        }
    }
}

TEST(LocationRADecText, RefusesAnEpochOutsideTheTable) {
    // Negative, one-past-the-end and far-off indexes are cast into the enum; eight epochs are
    // listed in EpochNamesAreTheEpochNumbers. Both setters must refuse them and leave a default
    // location.
    for (int index : {-1, 8, 255}) {
        SCOPED_TRACE(index);
        const auto epoch = static_cast<zb::Epoch>(index);
        Location loc;
        EXPECT_FALSE(loc.SetRADecText(epoch, "10 00 00.0", "+10 00 00.00"));
        EXPECT_FALSE(loc.SetRADecDegrees(epoch, 10.0, 10.0));
        EXPECT_EQ(loc, Location());
    }
}

TEST(LocationRADecDegrees, SplitsAndBuildsTexts) {
    struct Case {
        double ra, dec;
        bool accepted;
        std::string raText, decText;
    };
    // The largest double below 360 must be accepted and, after rounding, shown as 00 00 00.000,
    // while 360 itself is refused.
    const double below360 = std::nextafter(360.0, 0.0);
    // RA degrees divided by 15 give hours: 15.25 is 1.01667 h, shown as 01 01 00.000, and 76 is 05
    // 04 00.000. Values that round up to a full day wrap to zero in the text. A declination of
    // -1e-12 rounds to zero and shows with '+'.
    const std::vector<Case> cases = {
        {15.25, 0.0, true, "01 01 00.000", "+00 00 00.00"},
        {76.0, -5.119236111, true, "05 04 00.000", "-05 07 09.25"},
        {0.0, 90.0, true, "00 00 00.000", "+90 00 00.00"},
        {0.0, -90.0, true, "00 00 00.000", "-90 00 00.00"},
        {359.9999999, 89.99999999, true, "00 00 00.000", "+90 00 00.00"},
        {below360, -1e-12, true, "00 00 00.000", "+00 00 00.00"},
        {360.0, 0.0, false, "", ""},
        {-1e-9, 0.0, false, "", ""},
        {10.0, 90.000001, false, "", ""},
        {10.0, -90.000001, false, "", ""},
        {kNaN, 0.0, false, "", ""},
        {10.0, kNaN, false, "", ""},
        {kInf, 0.0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ra << " " << c.dec);
        Location loc;
        const Location before = loc;
        EXPECT_EQ(loc.SetRADecDegrees(zb::Epoch::J2015_5, c.ra, c.dec), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(loc.GetRAText(), c.raText);
            EXPECT_EQ(loc.GetDecText(), c.decText);
            EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2015_5);
            // The degrees read back within 1e-9 even where the text wrapped, so the unrounded
            // value is kept alongside the rounded text.
            EXPECT_NEAR(loc.RADegrees(), c.ra, 1e-9);
            EXPECT_NEAR(loc.DecDegrees(), c.dec, 1e-9);
            // After splitting, the seconds stay below 60 even for values just under a full turn or
            // at the pole.
            EXPECT_LT(loc.RASeconds(), 60.0);
            EXPECT_LT(loc.DecArcseconds(), 60.0);
        } else {
            EXPECT_EQ(loc, before);
        }
    }
}

TEST(LocationRADecDegrees, TextFormNeedsTwoNumbers) {
    Location loc;
    // Degree texts may carry surrounding spaces but need a period as the decimal separator. A
    // comma, an empty declination or an out-of-range value refuses the pair and keeps the earlier
    // position.
    EXPECT_TRUE(loc.SetRADecDegreesText(zb::Epoch::J2000, " 15.25 ", "-0.5"));
    EXPECT_EQ(loc.GetRAText(), "01 01 00.000");
    EXPECT_EQ(loc.GetDecText(), "-00 30 00.00");
    const Location before = loc;
    EXPECT_FALSE(loc.SetRADecDegreesText(zb::Epoch::J2000, "15,25", "1"));
    EXPECT_FALSE(loc.SetRADecDegreesText(zb::Epoch::J2000, "15", ""));
    EXPECT_FALSE(loc.SetRADecDegreesText(zb::Epoch::J2000, "360", "0"));
    EXPECT_EQ(loc, before);
}

// ---- Setters ----

TEST(LocationSetters, ParallaxAcceptsPositiveWithNonNegativeError) {
    struct Case {
        double parallax, error;
        bool accepted;
    };
    // The parallax must be finite and strictly positive, and the error finite and not negative;
    // 1e-7 is accepted.
    const std::vector<Case> cases = {
        {1.0, 0.0, true},   {0.0001, 0.00001, true}, {768.0, 0.2, true},  {1e-7, 0.0, true},
        {0.0, 1.0, false},  {-1.0, 0.1, false},      {1.0, -0.1, false},  {kNaN, 0.0, false},
        {1.0, kNaN, false}, {kInf, 0.0, false},      {1.0, kInf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parallax << " " << c.error);
        // Starting from a copied location shows that an accepted parallax clears the copied flag.
        Location loc = Location(Location(), true);
        const Location before = loc;
        EXPECT_EQ(loc.SetParallax(c.parallax, c.error), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(loc.GetParallax(), c.parallax);
            EXPECT_EQ(loc.GetParallaxError(), c.error);
            EXPECT_FALSE(loc.IsCopiedFromSystem());
        } else {
            EXPECT_EQ(loc, before);
        }
    }
}

TEST(LocationSetters, ProperMotionAndRadialVelocityRanges) {
    struct Case {
        double motion, angle;
        bool accepted;
    };
    // Proper motion is accepted in 0..99000 inclusive, and the angle from 0 up to but not
    // including 360. A refused pair leaves both values at zero, which shows that neither half is
    // stored on its own.
    const std::vector<Case> motions = {
        {99000.0, 359.99, true}, {0.0, 0.0, true},        {12.5, std::nextafter(360.0, 0.0), true},
        {99000.01, 0.0, false},  {-0.01, 10.0, false},    {10.0, 360.0, false},
        {10.0, -0.01, false},    {kNaN, 10.0, false},     {10.0, kNaN, false},
    };
    for (const Case& c : motions) {
        SCOPED_TRACE(testing::Message() << c.motion << " " << c.angle);
        Location loc;
        EXPECT_EQ(loc.SetProperMotion(c.motion, c.angle), c.accepted);
        EXPECT_EQ(loc.GetProperMotion(), c.accepted ? c.motion : 0.0);
        EXPECT_EQ(loc.GetPMAngle(), c.accepted ? c.angle : 0.0);
    }
    struct Velocity {
        double v;
        bool accepted;
    };
    // Radial velocity is accepted within ±9999.9; a refused value leaves the earlier 5.0 in place.
    const std::vector<Velocity> velocities = {{9999.9, true}, {-9999.9, true}, {0.0, true},
                                              {9999.91, false}, {-10000.0, false}, {kNaN, false}, {-kInf, false}};
    for (const Velocity& c : velocities) {
        SCOPED_TRACE(c.v);
        Location loc;
        ASSERT_TRUE(loc.SetRadialVelocity(5.0));
        EXPECT_EQ(loc.SetRadialVelocity(c.v), c.accepted);
        EXPECT_EQ(loc.GetRadialVelocity(), c.accepted ? c.v : 5.0);
    }
}

TEST(LocationSetters, TextSettersNeedBothNumbers) {
    Location loc;
    // Text setters trim spaces, parse both numbers and apply the same ranges as the numeric
    // setters. Any failure leaves both fields as they were.
    EXPECT_TRUE(loc.SetParallaxText(" 12.5 ", "0.25"));
    EXPECT_TRUE(loc.SetProperMotionText("100", "45.5"));
    const Location before = loc;
    EXPECT_FALSE(loc.SetParallaxText("12.5", "x"));
    EXPECT_FALSE(loc.SetParallaxText("", "1"));
    EXPECT_FALSE(loc.SetParallaxText("0", "1"));
    EXPECT_FALSE(loc.SetProperMotionText("100", "360"));
    EXPECT_FALSE(loc.SetProperMotionText("NaN", "1"));
    EXPECT_EQ(loc, before);
    EXPECT_EQ(loc.GetParallax(), 12.5);
    EXPECT_EQ(loc.GetPMAngle(), 45.5);
}

TEST(LocationSetters, FreeTextsKeepTheLineIntact) {
    Location loc;
    // Free texts are kept on one line. ';' becomes ':' because the location line uses semicolons
    // as separators, and each line-break character becomes a space, so CR LF gives two spaces.
    loc.SetParallaxSource("A;B\r\nC");
    EXPECT_EQ(loc.ParallaxSource(), "A:B  C");
    // Empty comma-separated entries and surrounding whitespace are trimmed from the history as
    // well.
    loc.SetOlderParallaxes(" , ,5.00±1.00 (x;y)\n ");
    EXPECT_EQ(loc.OlderParallaxes(), "5.00±1.00 (x:y)");
}

// ---- Texts ----

TEST(LocationTexts, PaddingFollowsTheShownValue) {
    struct Case {
        double value;
        int decimals;
        std::string parallax;  // padded parallax text
        std::string angle;     // padded angle text
    };
    // With two decimals, the padded parallax text is at least two zero-padded integer digits, then
    // space-padded to three, and the padded angle is zero-padded to three. Rounding comes before
    // padding: 9.999 becomes 10.00 and so " 10.00", and 99.996 becomes 100.00 and fills the width.
    // With zero decimals, 7.5 gives " 08", so a half rounds up.
    const std::vector<Case> cases = {
        {5.25, 2, " 05.25", "005.25"},   {50.5, 2, " 50.50", "050.50"},   {500.0, 2, "500.00", "500.00"},
        {5.0, 2, " 05.00", "005.00"},    {9.999, 2, " 10.00", "010.00"},  {99.996, 2, "100.00", "100.00"},
        {0.0004, 3, " 00.000", "000.000"}, {7.5, 0, " 08", "008"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Location loc;
        // The error is given the same value, so one expected text checks both the parallax and the
        // error.
        ASSERT_TRUE(loc.SetParallax(c.value, c.value));
        EXPECT_EQ(loc.ParallaxText(c.decimals, true), c.parallax);
        EXPECT_EQ(loc.ParallaxErrorText(c.decimals, true), c.parallax);
        // The angle half is skipped for 360 or more, which SetProperMotion refuses; here that is
        // the 500.0 case.
        if (c.value < 360.0) {
            ASSERT_TRUE(loc.SetProperMotion(1.0, c.value));
            EXPECT_EQ(loc.PMAngleText(c.decimals, true), c.angle);
        }
    }
}

// At two decimals 359.999 rounds to 360.00 and is shown as 0.00, keeping the text below a full
// turn; at three decimals it shows unchanged. At zero decimals 359.4 stays 359 and 359.5 gives 0.
TEST(LocationTexts, AngleThatRoundsToAFullTurnIsShownAsZero) {
    Location loc;
    ASSERT_TRUE(loc.SetProperMotion(12.0, 359.999));
    EXPECT_EQ(loc.PMAngleText(2, false), "0.00");
    EXPECT_EQ(loc.PMAngleText(2, true), "000.00");
    EXPECT_EQ(loc.PMAngleText(3, false), "359.999");
    ASSERT_TRUE(loc.SetProperMotion(12.0, 359.4));
    EXPECT_EQ(loc.PMAngleText(0, false), "359");
    ASSERT_TRUE(loc.SetProperMotion(12.0, 359.5));
    EXPECT_EQ(loc.PMAngleText(0, false), "0");
}

TEST(LocationTexts, UnpaddedTextsAndNegativeDecimals) {
    Location loc;
    ASSERT_TRUE(loc.SetParallax(12.3456, 0.05));
    ASSERT_TRUE(loc.SetProperMotion(1234.567, 12.0));
    ASSERT_TRUE(loc.SetRadialVelocity(-0.004));
    // Rounding follows the decimals asked for: 12.3456 gives 12.35, and an error of 0.05 at one
    // decimal gives 0.1. A velocity of -0.004 at two decimals gives 0.00 with no minus sign, while
    // three decimals keep -0.004.
    EXPECT_EQ(loc.ParallaxText(2, false), "12.35");
    EXPECT_EQ(loc.ParallaxErrorText(1, false), "0.1");
    EXPECT_EQ(loc.ProperMotionText(1), "1234.6");
    EXPECT_EQ(loc.RadialVelocityText(2), "0.00");
    EXPECT_EQ(loc.RadialVelocityText(3), "-0.004");

    struct Case {
        std::function<void()> call;
        int line;
    };
    // A negative decimal count is a caller error in every text method. Each method raises its own
    // assertion, told apart by the reported line.
    const std::vector<Case> cases = {
        {[&] { loc.ParallaxText(-1, false); }, 1101},  {[&] { loc.ParallaxErrorText(-1, true); }, 1113},
        {[&] { loc.ProperMotionText(-1); }, 1124},     {[&] { loc.PMAngleText(-1, false); }, 1131},
        {[&] { loc.RadialVelocityText(-2); }, 1142},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AssertionLine(c.call), c.line);
    }
}

// ---- Parallax history ----

TEST(LocationHistory, ReplaceParallaxKeepsTheOldOneAndJudgesTheMove) {
    struct Case {
        double parallax, error;
        bool accepted;
        bool uncertain;
    };
    // The old value moves into the history and the move is judged. The flag is set when the change
    // exceeds both 2 and twice the larger error. From 5±1: 10±1 moves 5, more than 2 and more than
    // 2, so uncertain; 7±1 moves exactly 2, so certain; 12±3 moves 7, more than 2 and more than 6,
    // so uncertain.
    const std::vector<Case> cases = {
        {10.0, 1.0, true, true},   // moved 5: more than 2 and more than 2 x 1
        {5.5, 1.0, true, false},
        {7.0, 1.0, true, false},   // moved exactly 2 x the larger error
        {3.0, 0.1, true, false},   // moved exactly 2 mas
        {12.0, 3.0, true, true},
        {5.0, 4.0, true, true},    // an error of 4 or more is always doubtful
        {0.0, 1.0, false, false},
        {5.0, -1.0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parallax << " " << c.error);
        // Built as a copied location so the case can show that the replace clears the copied flag.
        Location loc = Location(WithParallax(5.0, 1.0, "Hip", ""), true);
        // Each case starts with the flag opposite to the expected one, which proves the replace
        // sets the flag in both directions.
        loc.SetUncertain(!c.uncertain);
        const Location before = loc;
        EXPECT_EQ(loc.ReplaceParallax(c.parallax, c.error), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(loc, before);
            continue;
        }
        EXPECT_EQ(loc.OlderParallaxes(), "5.00±1.00 (Hip)");
        EXPECT_EQ(loc.ParallaxSource(), "Hip");  // left to the caller
        EXPECT_EQ(loc.IsUncertain(), c.uncertain);
        EXPECT_EQ(loc.GetParallax(), c.parallax);
        EXPECT_FALSE(loc.IsCopiedFromSystem());
    }
}

TEST(LocationHistory, ReplaceParallaxAppendsToATrimmedHistory) {
    // The history is trimmed before the old value is appended. The old entry is written as
    // value±error followed by its source in brackets, or empty brackets when there was no source.
    Location loc = WithParallax(20.0, 0.5, "", "  2.00±0.10 (A)  ");
    ASSERT_TRUE(loc.ReplaceParallax(21.0, 0.4));
    EXPECT_EQ(loc.OlderParallaxes(), "2.00±0.10 (A), 20.00±0.50 ()");
}

TEST(LocationHistory, AddOlderParallaxMatchesWholeSourceNames) {
    struct Case {
        std::string older;
        std::string source;
        double parallax, error;
        bool added;
        std::string result;
    };
    // An entry is added only if no existing entry names the same whole source. The given source
    // and the bracket contents are trimmed before comparing, and commas or nested brackets in a
    // source still match. Prefixes such as Gaia DR2 against Gaia DR2 corrected, or Hip against
    // Hipparcos, do not match, and text without brackets names no source. With an empty source the
    // brackets are left out, and a zero error with no source leaves only the value.
    const std::vector<Case> cases = {
        {"5.00±1.00 (TGAS)", "TGAS", 6.0, 0.5, false, "5.00±1.00 (TGAS)"},
        {"5.00±1.00 (TGAS)", "  TGAS ", 6.0, 0.5, false, "5.00±1.00 (TGAS)"},
        {"5.00±1.00 ( TGAS )", "TGAS", 6.0, 0.5, false, "5.00±1.00 ( TGAS )"},
        {"", "TGAS", 6.0, 0.5, true, "6.00±0.50 (TGAS)"},
        {"5.00±1.00 (Gaia DR2 corrected)", "Gaia DR2", 6.0, 0.5, true,
         "5.00±1.00 (Gaia DR2 corrected), 6.00±0.50 (Gaia DR2)"},
        {"5.00±1.00 (Hipparcos)", "Hip", 6.0, 0.5, true, "5.00±1.00 (Hipparcos), 6.00±0.50 (Hip)"},
        {"5.00±1.00 (Hip)", "Hipparcos", 6.0, 0.5, true, "5.00±1.00 (Hip), 6.00±0.50 (Hipparcos)"},
        {"Hip 5.00", "Hip", 6.0, 0.5, true, "Hip 5.00, 6.00±0.50 (Hip)"},
        {"5.00±1.00 (Smith, 2010)", "Smith, 2010", 6.0, 0.5, false, "5.00±1.00 (Smith, 2010)"},
        {"5.00±1.00 (A (revised))", "A (revised)", 6.0, 0.5, false, "5.00±1.00 (A (revised))"},
        {"5.00±1.00 ()", "", 6.0, 0.5, true, "5.00±1.00 (), 6.00±0.50"},
        {"5.00±1.00 (X)", "", 6.0, 0.0, true, "5.00±1.00 (X), 6.00"},
        {"", "Y;Z", 6.0, 0.004, true, "6.00±0.00 (Y:Z)"},
        {"", "Y", kNaN, 0.1, false, ""},
        {"", "Y", 1.0, kInf, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.older + " | " + c.source);
        Location loc = WithParallax(9.0, 0.2, "Now", c.older);
        loc.SetUncertain(false);
        EXPECT_EQ(loc.AddOlderParallax(c.source, c.parallax, c.error), c.added);
        EXPECT_EQ(loc.OlderParallaxes(), c.result);
        // Adding to the history never changes the current parallax or the uncertain flag.
        EXPECT_EQ(loc.GetParallax(), 9.0);
        EXPECT_FALSE(loc.IsUncertain());
    }
}

TEST(LocationHistory, SwapWithOlderParallax) {
    struct Case {
        std::string older;
        bool useLast;
        bool swapped;
        double parallax, error;
        std::string source, result;
    };
    // A swap takes the first or last history entry, of the form value±error (source), as the
    // current parallax and appends the current one to the end of the history. Spaces around '±'
    // and inside the brackets are allowed, and text before the first entry is kept. Nothing
    // changes when the chosen entry lacks an error, brackets, a closing bracket or a source, when
    // its value is not a number, or when the value is zero and so not a usable parallax.
    const std::vector<Case> cases = {
        {"2.00±0.10 (A), 3.00±0.20 (B)", true, true, 3.0, 0.2, "B", "2.00±0.10 (A), 10.00±0.50 (Now)"},
        {"2.00±0.10 (A), 3.00±0.20 (B)", false, true, 2.0, 0.1, "A", "3.00±0.20 (B), 10.00±0.50 (Now)"},
        {"2.00±0.10 (A), 3.00±0.20 (B), 4.00±0.30 (C)", false, true, 2.0, 0.1, "A",
         "3.00±0.20 (B), 4.00±0.30 (C), 10.00±0.50 (Now)"},
        {"2.00±0.10 (A)", true, true, 2.0, 0.1, "A", "10.00±0.50 (Now)"},
        {" 2.00 ± 0.10 ( A ) ", false, true, 2.0, 0.1, "A", "10.00±0.50 (Now)"},
        {"\"q\" 2.00±0.10 (A), 3.00±0.20 (B)", true, true, 3.0, 0.2, "B",
         "\"q\" 2.00±0.10 (A), 10.00±0.50 (Now)"},
        {"", false, false, 10.0, 0.5, "Now", ""},
        {"2.00 (A)", false, false, 10.0, 0.5, "Now", "2.00 (A)"},
        {"2.00±0.10 A", false, false, 10.0, 0.5, "Now", "2.00±0.10 A"},
        {"2.00±0.10 (A", false, false, 10.0, 0.5, "Now", "2.00±0.10 (A"},
        {"2.00±0.10 ()", false, false, 10.0, 0.5, "Now", "2.00±0.10 ()"},
        {"x±0.10 (A)", false, false, 10.0, 0.5, "Now", "x±0.10 (A)"},
        {"0.00±0.10 (A), 3.00±0.20 (B)", false, false, 10.0, 0.5, "Now", "0.00±0.10 (A), 3.00±0.20 (B)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.older);
        Location loc = WithParallax(10.0, 0.5, "Now", c.older);
        const Location before = loc;
        EXPECT_EQ(loc.SwapWithOlderParallax(c.useLast ? zb::OlderEntry::Last : zb::OlderEntry::First), c.swapped);
        if (!c.swapped) {
            EXPECT_EQ(loc, before);
            continue;
        }
        EXPECT_EQ(loc.GetParallax(), c.parallax);
        EXPECT_EQ(loc.GetParallaxError(), c.error);
        EXPECT_EQ(loc.ParallaxSource(), c.source);
        EXPECT_EQ(loc.OlderParallaxes(), c.result);
    }
}

TEST(LocationHistory, ParseParallaxText) {
    struct Case {
        std::string text;
        bool parsed;
        std::string source;
        double parallax, error;
    };
    // The text is a source of one or more words followed by exactly two numbers. Whitespace runs
    // inside the source, tabs included, collapse to single spaces. With no source, or with either
    // number unreadable, every output keeps its earlier value.
    const std::vector<Case> cases = {
        {"Hip 12.5 0.3", true, "Hip", 12.5, 0.3},
        {"  van   Altena\t 12.5  0.3 ", true, "van Altena", 12.5, 0.3},
        {"12.5 0.3", false, "", 0, 0},
        {"Hip 12.5 x", false, "", 0, 0},
        {"Hip x 0.3", false, "", 0, 0},
        {"", false, "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string source = "old";
        double parallax = -1.0, error = -1.0;
        EXPECT_EQ(zb::ParseParallaxText(c.text, source, parallax, error), c.parsed);
        EXPECT_EQ(source, c.parsed ? c.source : "old");
        EXPECT_EQ(parallax, c.parsed ? c.parallax : -1.0);
        EXPECT_EQ(error, c.parsed ? c.error : -1.0);
    }
}

TEST(LocationHistory, ReplaceParallaxFromText) {
    Location loc = WithParallax(10.0, 0.5, "Old", "");
    std::string shown = "untouched";
    // On success the shown text is the source with a trailing space, and the old parallax moves
    // into the history under its old source.
    EXPECT_TRUE(loc.ReplaceParallaxFromText("New Cat 12.5 0.3", shown));
    EXPECT_EQ(shown, "New Cat ");
    EXPECT_EQ(loc.ParallaxSource(), "New Cat");
    EXPECT_EQ(loc.GetParallax(), 12.5);
    EXPECT_EQ(loc.OlderParallaxes(), "10.00±0.50 (Old)");

    const Location before = loc;
    shown = "untouched";
    // The shown text is written as soon as parsing succeeds, even when the value is then refused;
    // it is left alone when parsing fails.
    EXPECT_FALSE(loc.ReplaceParallaxFromText("Bad 0 0.3", shown));  // parses, refused
    EXPECT_EQ(shown, "Bad ");
    EXPECT_EQ(loc, before);
    shown = "untouched";
    EXPECT_FALSE(loc.ReplaceParallaxFromText("12.5 0.3", shown));
    EXPECT_EQ(shown, "untouched");
    EXPECT_EQ(loc, before);
}

TEST(LocationHistory, SameParallax) {
    const Location loc = WithParallax(10.0, 0.5, "", "");
    struct Case {
        std::string parallax, error;
        bool same;
    };
    // Texts are parsed and compared with a tolerance: a difference of 0.00009 counts as the same
    // and 0.0002 does not. An empty or unreadable text never matches.
    const std::vector<Case> cases = {{"10", "0.5", true},           {"10.00009", "0.50009", true},
                                     {"10.0002", "0.5", false},     {"10", "0.4998", false},
                                     {"10", "", false},             {"abc", "0.5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallax + " " + c.error);
        EXPECT_EQ(loc.SameParallax(c.parallax, c.error), c.same);
    }
}

TEST(LocationHistory, CopyParallaxFromOnlyIntoACopiedLocation) {
    // A Gaia DR2 parallax precise enough not to be uncertain (a copy's own flag is set).
    Location system = WithParallax(42.0, 0.8, "Gaia DR2", "1.00±0.10 (Z)");
    ASSERT_TRUE(system.SetRadialVelocity(-33.0));

    // The component is a copied location with its own history and proper motion. The copy takes
    // the parallax, error, source and radial velocity from the system and keeps the component's
    // history and proper motion.
    Location component = Location(WithParallax(5.0, 0.5, "Old", "h"), true);
    ASSERT_TRUE(component.SetProperMotion(100.0, 10.0));
    EXPECT_FALSE(component.CopyParallaxFrom(nullptr));
    EXPECT_TRUE(component.CopyParallaxFrom(&system));
    EXPECT_EQ(component.GetParallax(), 42.0);
    EXPECT_EQ(component.GetParallaxError(), 0.8);
    EXPECT_EQ(component.GetRadialVelocity(), -33.0);
    EXPECT_FALSE(component.IsUncertain());
    EXPECT_EQ(component.ParallaxSource(), "Gaia DR2");
    EXPECT_EQ(component.OlderParallaxes(), "h");
    EXPECT_EQ(component.GetProperMotion(), 100.0);
    EXPECT_TRUE(component.IsCopiedFromSystem());

    Location own = WithParallax(5.0, 0.5, "Old", "");
    const Location before = own;
    // A location not marked as copied refuses the copy and stays unchanged.
    EXPECT_FALSE(own.CopyParallaxFrom(&system));
    EXPECT_EQ(own, before);
}

TEST(LocationHistory, HasGaiaDR2Parallax) {
    // Either the current source or a history entry naming Gaia DR2 counts; Gaia DR1 and TGAS do
    // not.
    EXPECT_TRUE(WithParallax(1, 0, "Gaia DR2", "").HasGaiaDR2Parallax());
    EXPECT_TRUE(WithParallax(1, 0, "TGAS", "2.00±0.10 (Gaia DR2)").HasGaiaDR2Parallax());
    EXPECT_FALSE(WithParallax(1, 0, "Gaia DR1", "2.00±0.10 (TGAS)").HasGaiaDR2Parallax());
}

// ---- Offsets ----

TEST(LocationOffset, ParseSeparationInputMessages) {
    Location nearPole;
    ASSERT_TRUE(nearPole.SetRADecDegrees(zb::Epoch::J2000, 10.0, 89.6));
    Location southPole;
    ASSERT_TRUE(southPole.SetRADecDegrees(zb::Epoch::J2000, 10.0, -89.51));
    Location edge;
    ASSERT_TRUE(edge.SetRADecDegrees(zb::Epoch::J2000, 10.0, 89.5));
    const Location plain;
    struct Case {
        const Location* source;
        std::string text;
        bool ok;
        std::string message;
        double separation, angle;
    };
    // A null source and a declination beyond ±89.5 are refused; 89.5 itself is allowed. The input
    // needs exactly two numbers, and the separation must be at least 0 and below 120. The angle
    // has no range check here, so 400 and -30 pass. On failure separation and angle keep their
    // earlier values; on success the message is cleared.
    const std::vector<Case> cases = {
        {nullptr, "1 2", false, "Source location is not given! (nil value)", 0, 0},
        {&nearPole, "1 2", false, "Declination is too extreme!", 0, 0},
        {&southPole, "1 2", false, "Declination is too extreme!", 0, 0},
        {&edge, "1 2", true, "", 1, 2},
        {&plain, "1", false, "Input must have 2 values!", 0, 0},
        {&plain, "1 2 3", false, "Input must have 2 values!", 0, 0},
        {&plain, "", false, "Input must have 2 values!", 0, 0},
        {&plain, "1 x", false, "Could not convert input to numbers!", 0, 0},
        {&plain, "-0.1 2", false, "Separation must be positive!", 0, 0},
        {&plain, "120 2", false, "Separation must be less than 120 arcsec.", 0, 0},
        {&plain, " 0\t 400 ", true, "", 0, 400},
        {&plain, "119.99 -30", true, "", 119.99, -30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string message = "stale";
        double separation = -7.0, angle = -7.0;
        EXPECT_EQ(zb::ParseSeparationInput(c.source, c.text, message, separation, angle), c.ok);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(separation, c.ok ? c.separation : -7.0);
        EXPECT_EQ(angle, c.ok ? c.angle : -7.0);
    }
}

TEST(LocationOffset, MovesByTheSeparationAtTheAngle) {
    struct Case {
        std::string ra, dec;
        double separation, angle;
        std::string raText, decText;
    };
    // Separation is in arcseconds and the angle counts from north through east. 60 at 0° raises
    // Dec by one arcminute. At the equator 15 at 90° adds one second of RA, since a second of time
    // is 15 arcseconds. At Dec +60 the same 15 arcseconds add two seconds, because the RA step
    // grows by 1/cos 60° = 2. Moves wrap past 24 h, and -90° acts like 270°.
    const std::vector<Case> cases = {
        {"00 00 00.0", "+00 00 00.0", 60.0, 0.0, "00 00 00.000", "+00 01 00.00"},
        {"00 00 00.0", "+00 00 00.0", 60.0, 180.0, "00 00 00.000", "-00 01 00.00"},
        {"00 00 00.0", "+00 00 00.0", 15.0, 90.0, "00 00 01.000", "+00 00 00.00"},
        {"00 00 00.0", "+00 00 00.0", 15.0, 270.0, "23 59 59.000", "+00 00 00.00"},
        {"00 00 00.0", "+00 00 00.0", 15.0, -90.0, "23 59 59.000", "+00 00 00.00"},
        {"23 59 59.5", "+00 00 00.0", 15.0, 90.0, "00 00 00.500", "+00 00 00.00"},
        {"12 00 00.0", "+60 00 00.0", 15.0, 90.0, "12 00 02.000", "+60 00 00.00"},
        {"00 00 00.0", "+00 00 00.0", 1e-12, 270.0, "00 00 00.000", "+00 00 00.00"},
        {"06 00 00.0", "-45 00 00.0", 0.0, 33.0, "06 00 00.000", "-45 00 00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ra << " " << c.dec << " " << c.separation << " " << c.angle);
        // The source carries non-default values in every field, so a field the offset failed to
        // take over would show.
        Location src = WithParallax(25.0, 0.7, "Src", "3.00±0.10 (Q)");
        ASSERT_TRUE(src.SetRADecText(zb::Epoch::B1975, c.ra, c.dec));
        ASSERT_TRUE(src.SetProperMotion(250.0, 123.0));
        ASSERT_TRUE(src.SetRadialVelocity(11.0));
        src.SetUncertain(false);
        const auto offset = Location::CreateOffset(&src, c.separation, c.angle);
        EXPECT_EQ(offset->GetRAText(), c.raText);
        EXPECT_EQ(offset->GetDecText(), c.decText);
        EXPECT_EQ(offset->GetEpoch(), zb::Epoch::B1975);
        EXPECT_TRUE(offset->IsCopiedFromSystem());
        // Everything but the position is the source's.
        EXPECT_EQ(offset->GetParallax(), 25.0);
        EXPECT_EQ(offset->GetParallaxError(), 0.7);
        EXPECT_EQ(offset->ParallaxSource(), "Src");
        EXPECT_EQ(offset->OlderParallaxes(), "3.00±0.10 (Q)");
        EXPECT_FALSE(offset->IsUncertain());
        EXPECT_EQ(offset->GetProperMotion(), 250.0);
        EXPECT_EQ(offset->GetPMAngle(), 123.0);
        EXPECT_EQ(offset->GetRadialVelocity(), 11.0);
    }
}

TEST(LocationOffset, CallerErrors) {
    // A null source and a start at or within a second of arc of the pole are caller errors. Both
    // pole cases, at angles 90 and 0, report the same line.
    EXPECT_EQ(AssertionLine([] { Location::CreateOffset(nullptr, 1.0, 0.0); }), 718);
    Location pole;
    ASSERT_TRUE(pole.SetRADecText(zb::Epoch::J2000, "00 00 00.0", "+90 00 00.00"));
    EXPECT_EQ(AssertionLine([&] { Location::CreateOffset(&pole, 10.0, 90.0); }), 739);
    Location nearPole;
    ASSERT_TRUE(nearPole.SetRADecText(zb::Epoch::J2000, "00 00 00.0", "+89 59 59.00"));
    EXPECT_EQ(AssertionLine([&] { Location::CreateOffset(&nearPole, 10.0, 0.0); }), 739);
}

// ---- The location line ----

TEST(LocationLine, ReadsEveryField) {
    Location loc;
    // Reading normalises two fields: the RA seconds gain a third decimal, and the history loses
    // its leading comma and spaces. The written line differs from the input only there.
    ASSERT_TRUE(loc.FromLine(
        "J1991.25;10 20 30.5;-40 50 12.3;12.345;0.678;True;,  5.00±1.00 (Hip) ;123.40;200.10;My:Cat;False;-12.30"));
    EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J1991_25);
    EXPECT_EQ(loc.GetRAText(), "10 20 30.500");
    EXPECT_EQ(loc.GetDecText(), "-40 50 12.30");
    EXPECT_EQ(loc.GetParallax(), 12.345);
    EXPECT_EQ(loc.GetParallaxError(), 0.678);
    EXPECT_TRUE(loc.IsCopiedFromSystem());
    EXPECT_EQ(loc.OlderParallaxes(), "5.00±1.00 (Hip)");
    EXPECT_EQ(loc.GetProperMotion(), 123.4);
    EXPECT_EQ(loc.GetPMAngle(), 200.1);
    EXPECT_EQ(loc.ParallaxSource(), "My:Cat");
    EXPECT_FALSE(loc.IsUncertain());
    EXPECT_EQ(loc.GetRadialVelocity(), -12.3);
    EXPECT_EQ(loc.ToLine(),
              "J1991.25;10 20 30.500;-40 50 12.30;12.345;0.678;True;5.00±1.00 (Hip);123.40;200.10;My:Cat;False;-12.30");
}

TEST(LocationLine, LinesThatAreRefusedOrAccepted) {
    const std::string good = "J2000;01 02 03.000;+04 05 06.00;10.000;0.500;False;;1.00;2.00;Hip;True;3.00";
    // Builds the good line with one field replaced, so each refused case tests one field's check
    // on its own.
    auto withField = [&](int index, const std::string& value) {
        zb::StringList fields = zb::SplitStrict(good, ';');
        fields[static_cast<std::size_t>(index)] = value;
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? ";" : "") + fields[i];
        return line;
    };
    struct Case {
        std::string line;
        bool accepted;
    };
    // The line needs at least twelve fields, and extra trailing ones are ignored. The epoch name
    // must match exactly, letter case and spaces included. The copied flag also accepts "T". The
    // parallax must be usable, so 0.000 fails while 0.0004 passes. The uncertain flag and the
    // velocity may not be empty, and motion and angle keep their setter ranges.
    const std::vector<Case> cases = {
        {good, true},
        {good + ";extra;fields", true},
        {"J2000;01 02 03.000;+04 05 06.00;10.000;0.500;False;;1.00;2.00;Hip;True", false},  // 11 fields
        {"", false},
        {withField(0, "j2000"), false},
        {withField(0, " J2000"), false},
        {withField(0, "J2015.5"), true},
        {withField(0, "B1950"), true},
        {withField(1, "24 00 00.000"), false},
        {withField(2, "+90 00 00.01"), false},
        {withField(3, "0.000"), false},  // a parallax written as 0.000 cannot be taken
        {withField(3, "0.0004"), true},
        {withField(4, "-0.001"), false},
        {withField(5, "maybe"), false},
        {withField(5, "T"), true},
        {withField(7, "99000.01"), false},
        {withField(8, "360.00"), false},
        {withField(10, ""), false},
        {withField(11, "x"), false},
        {withField(11, "12345.67"), true},  // no range check on reading
        {withField(11, ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Location loc;
        ASSERT_TRUE(loc.SetParallax(77.0, 7.0));
        const Location before = loc;
        // The preset parallax of 77 differs from the good line's, so a read that stored some
        // fields before failing would be caught.
        EXPECT_EQ(loc.FromLine(c.line), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(loc, before);  // nothing half-read survives
        }
    }
}

TEST(LocationLine, GaiaDR2SourceDecidesTheUncertainFlag) {
    struct Case {
        std::string error, source, flag;
        bool uncertain;
    };
    // For the exact source Gaia DR2 the flag in the line is ignored and derived from the error:
    // above 0.9 is uncertain, 0.900 and below is certain. Any other source, including "Gaia DR2 "
    // with a trailing space, keeps the written flag.
    const std::vector<Case> cases = {
        {"0.950", "Gaia DR2", "False", true},  {"0.900", "Gaia DR2", "True", false},
        {"0.901", "Gaia DR2", "False", true},  {"0.950", "Gaia DR2 ", "False", false},
        {"0.100", "TGAS", "True", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error + " " + c.source + " " + c.flag);
        Location loc;
        ASSERT_TRUE(loc.FromLine("J2015.5;01 02 03.000;+04 05 06.00;10.000;" + c.error + ";False;;1.00;2.00;" +
                                 c.source + ";" + c.flag + ";0.00"));
        EXPECT_EQ(loc.IsUncertain(), c.uncertain);
    }
}

TEST(LocationLine, ValuesAtTheEdgesAreWrittenSoTheyReadBack) {
    struct Case {
        std::string name;
        std::function<bool(Location&)> set;
        std::string expectedLine;
    };
    // Each value at a rounding edge must be written as text that FromLine accepts again. An angle
    // of 359.996 is written as 0.00, not 360.00, which reading refuses. Parallaxes below 0.0005
    // are written in full instead of at three decimals, which would give a refused 0.000. A motion
    // of 98999.996 rounds to 99000.00, still in range. For Gaia DR2 the written flag follows the
    // written error: 0.9004 becomes 0.900, so False.
    const std::vector<Case> cases = {
        {"angle rounding to 360", [](Location& l) { return l.SetProperMotion(5.0, 359.996); },
         "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;5.00;0.00;;True;0.00"},
        {"tiny parallax", [](Location& l) { return l.SetParallax(0.0003, 0.0); },
         "J2000;00 00 00.000;+00 00 00.00;0.0003;0.000;False;;0.00;0.00;;True;0.00"},
        {"parallax just under half a micro-unit",
         [](Location& l) { return l.SetParallax(0.000499999, 0.0002); },
         "J2000;00 00 00.000;+00 00 00.00;0.000499999;0.000;False;;0.00;0.00;;True;0.00"},
        {"huge parallax", [](Location& l) { return l.SetParallax(1e15, 1e14); },
         "J2000;00 00 00.000;+00 00 00.00;1000000000000000.000;100000000000000.000;False;;0.00;0.00;;True;0.00"},
        {"RA at the end of the day", [](Location& l) { return l.SetRADecText(zb::Epoch::B1950, "23 59 59.99951", "-89 59 59.996"); },
         "B1950;00 00 00.000;-90 00 00.00;0.100;0.000;False;;0.00;0.00;;True;0.00"},
        {"motion at its limit", [](Location& l) { return l.SetProperMotion(99000.0, 0.0); },
         "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;99000.00;0.00;;True;0.00"},
        {"motion rounding up to its limit", [](Location& l) { return l.SetProperMotion(98999.996, 0.0); },
         "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;99000.00;0.00;;True;0.00"},
        {"velocity at its limit", [](Location& l) { return l.SetRadialVelocity(-9999.9); },
         "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;;True;-9999.90"},
        {"tiny negative velocity", [](Location& l) { return l.SetRadialVelocity(-0.001); },
         "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;;True;0.00"},
        {"Gaia DR2 flag follows the error",
         [](Location& l) {
             l.SetParallaxSource("Gaia DR2");
             l.SetUncertain(true);
             return l.SetParallax(10.0, 0.9004);
         },
         "J2000;00 00 00.000;+00 00 00.00;10.000;0.900;False;;0.00;0.00;Gaia DR2;False;0.00"},
        {"source with separators", [](Location& l) { l.SetParallaxSource("a;b\nc"); return true; },
         "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;a:b c;True;0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location loc;
        ASSERT_TRUE(c.set(loc));
        // Writing the line read back must match the first write, so a second round changes
        // nothing.
        const std::string line = loc.ToLine();
        EXPECT_EQ(line, c.expectedLine);
        Location read;
        ASSERT_TRUE(read.FromLine(line));
        EXPECT_EQ(read.ToLine(), line);
    }
}

TEST(LocationLine, SubnormalParallaxIsRefusedOrReadsBack) {
    Location loc;
    const double tiny = std::numeric_limits<double>::denorm_min();
    // Its distance overflows, so it is refused.
    EXPECT_FALSE(loc.SetParallax(tiny, 0.0));
    EXPECT_EQ(loc, Location());
    // The smallest parallaxes kept still read back exactly from their line.
    for (double small : {1.9e-305, 1e-300}) {
        SCOPED_TRACE(small);
        // Parallaxes just above the overflow limit are written with enough digits to restore the
        // exact double.
        ASSERT_TRUE(loc.SetParallax(small, 0.0));
        Location read;
        ASSERT_TRUE(read.FromLine(loc.ToLine()));
        EXPECT_EQ(read.GetParallax(), small);
    }
}

namespace {

// Shortest fixed-notation text of a double (hundreds of decimals for a tiny one).
std::string FixedText(double value) {
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    // If the buffer were too small, to_chars would report value_too_large, and this check would
    // fail.
    EXPECT_EQ(res.ec, std::errc());
    return std::string(buf, res.ptr);
}

// The line of loc with its parallax field replaced.
std::string WithParallaxField(const Location& loc, const std::string& parallaxText) {
    std::vector<std::string> fields = zb::SplitStrict(loc.ToLine(), ';');
    // Field 3 is the parallax, the fourth field of the line.
    fields[3] = parallaxText;
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? ";" : "") + fields[i];
    return line;
}

}  // namespace

TEST(LocationParallax, AParallaxWhoseDistanceOverflowsIsRefusedEverywhere) {
    // 3261.56378 ly / p overflows the largest double, 1.7976931348623157e308, for p below
    // 3261.56378 / 1.7976931348623157e308 = 1.8143e-305 mas.
    const double refused[] = {std::numeric_limits<double>::denorm_min(), 4.9e-324, 1e-310,
                              std::numeric_limits<double>::min(), 1e-306, 1.8e-305};
    const Location before = WithParallax(12.5, 0.5, "Hip", "1.50±0.25 (A)");
    for (double p : refused) {
        SCOPED_TRACE(p);
        // The same limit is applied by the predicate, the numeric and text setters, the replace
        // and the line reader, and each leaves the location unchanged.
        EXPECT_FALSE(zb::IsUsableParallax(p));
        Location loc = before;
        EXPECT_FALSE(loc.SetParallax(p, 0.1));
        EXPECT_FALSE(loc.SetParallaxText(FixedText(p), "0.1"));
        EXPECT_FALSE(loc.ReplaceParallax(p, 0.1));
        EXPECT_EQ(loc, before);
        // The location line: fixed notation as lines are written, and exponent notation.
        for (const std::string& text : {FixedText(p), std::string("4.9e-324")}) {
            EXPECT_FALSE(loc.FromLine(WithParallaxField(before, text)));
            EXPECT_EQ(loc, before);
        }
    }
    // Zero, negative and non-finite values are not usable either.
    for (double p : {0.0, -1.0, kNaN, kInf}) {
        SCOPED_TRACE(p);
        EXPECT_FALSE(zb::IsUsableParallax(p));
    }
}

TEST(LocationParallax, EveryAcceptedParallaxHasAFiniteDistanceText) {
    // Expected light years: 3261.56378 / p worked out apart from the code.
    struct Case {
        double parallax;
        double lightYears;
    };
    // 1.9e-305 lies just above the 1.8143e-305 limit, so its distance in light years comes close
    // to the largest double.
    const std::vector<Case> cases = {
        {1.9e-305, 1.7166125157894737e308},
        {1e-300, 3.26156378e303},
        {1e-9, 3.26156378e12},
        {0.001, 3261563.78},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallax);
        EXPECT_TRUE(zb::IsUsableParallax(c.parallax));
        Location loc;
        ASSERT_TRUE(loc.SetParallax(c.parallax, 0.0));
        std::string text;
        // DistanceText must not throw and must give a readable finite number even there. Parsecs
        // are 1000 / p for a parallax in mas.
        ASSERT_NO_THROW(text = loc.DistanceText(2, -1, zb::DistanceUnit::LightYears));
        double value = 0.0;
        ASSERT_TRUE(zb::ParseReal(text, value)) << text;
        EXPECT_NEAR(value / c.lightYears, 1.0, 1e-12);
        ASSERT_NO_THROW(text = loc.DistanceText(2, -1, zb::DistanceUnit::Parsecs));
        ASSERT_TRUE(zb::ParseReal(text, value)) << text;
        EXPECT_NEAR(value / (1000.0 / c.parallax), 1.0, 1e-12);
        // And the line it is written to reads back to the same parallax.
        Location read;
        ASSERT_TRUE(read.FromLine(loc.ToLine()));
        EXPECT_EQ(read.GetParallax(), c.parallax);
    }
}

TEST(LocationParallax, ATypedParallaxTheFieldsCannotShowIsRefused) {
    // The parallax fields show three integer digits and three decimals: 999.999 mas at most.
    // 999.9994 is written 999.999; 999.9996 would be written 1000.000.
    for (double p : {999.999, 999.9994, 768.0665, -5.0}) EXPECT_TRUE(zb::ParallaxFitsList(p)) << p;
    for (double p : {999.9996, 1000.0, 1e12, 1e308, kNaN, kInf, -kInf}) EXPECT_FALSE(zb::ParallaxFitsList(p)) << p;
    const Location before = WithParallax(12.5, 0.5, "Hip", "1.50±0.25 (A)");
    // Typed parallaxes that the fields cannot show are refused, even though the line reader below
    // still takes such a value.
    for (const char* text : {"Typed Source 1000.000 0.5", "Typed Source 1e12 0.5", "Typed 999.9996 0.5"}) {
        SCOPED_TRACE(text);
        Location loc = before;
        std::string source;
        EXPECT_FALSE(loc.ReplaceParallaxFromText(text, source));
        EXPECT_EQ(loc, before);
    }
    Location loc = before;
    std::string source;
    EXPECT_TRUE(loc.ReplaceParallaxFromText("Typed Source 999.999 0.5", source));
    EXPECT_EQ(loc.GetParallax(), 999.999);
    // A list file written before holds what it holds: such a line still reads and writes back.
    Location read;
    const std::string line = WithParallaxField(before, "1500.000");
    ASSERT_TRUE(read.FromLine(line));
    EXPECT_EQ(read.GetParallax(), 1500.0);
    EXPECT_EQ(read.ToLine(), line);
}

TEST(LocationLine, EpochNamesAreTheEpochNumbers) {
    // The epoch is written by name; each name reads back as its own epoch.
    struct Case {
        std::string name;
        zb::Epoch epoch;
    };
    // All eight epochs are covered, and each epoch's name must be the first field of its line.
    const std::vector<Case> cases = {
        {"B1950", zb::Epoch::B1950}, {"B1975", zb::Epoch::B1975},     {"J2000", zb::Epoch::J2000},
        {"J2014", zb::Epoch::J2014}, {"J2015", zb::Epoch::J2015},     {"J2017", zb::Epoch::J2017},
        {"J2015.5", zb::Epoch::J2015_5}, {"J1991.25", zb::Epoch::J1991_25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Location loc;
        ASSERT_TRUE(loc.SetRADecText(c.epoch, "01 02 03.000", "+04 05 06.00"));
        const std::string line = loc.ToLine();
        EXPECT_EQ(line.substr(0, line.find(';')), c.name);
        Location read;
        ASSERT_TRUE(read.FromLine(line));
        EXPECT_EQ(read.GetEpoch(), c.epoch);
    }
}

TEST(LocationLine, DoesNotDependOnTheProcessLocale) {
    Location loc = WithParallax(12.345, 0.5, "Hip", "1.50±0.25 (A)");
    ASSERT_TRUE(loc.SetRADecDegrees(zb::Epoch::J2015, 123.456, -12.345));
    ASSERT_TRUE(loc.SetProperMotion(1234.56, 78.9));
    ASSERT_TRUE(loc.SetRadialVelocity(-45.67));
    // The reference line is written before the locale changes.
    const std::string plain = loc.ToLine();
    // Under a locale with a decimal comma, numbers must still be written and read with a period.
    // The test is skipped where no such locale is installed.
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(loc.ToLine(), plain);
    Location read;
    ASSERT_TRUE(read.FromLine(plain));
    EXPECT_EQ(read.ToLine(), plain);
    EXPECT_EQ(read.GetParallax(), 12.345);
}

// Every value the setters and history operations accept is written so that it reads back, and
// what is read back is written again byte for byte.
TEST(LocationLine, GeneratedLocationsRoundTrip) {
    // A fixed seed makes every run draw the same 3000 cases, so a failure can be reproduced.
    std::mt19937_64 rng(20240611);
    auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // pick(n) draws uniformly from 0..n-1.
    auto pick = [&](int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    // The sources include separators, quotes, brackets, padding and line breaks that the free-text
    // rules must rewrite before the line is written.
    const std::vector<std::string> sources = {"",        "Hip",     "TGAS",          "Gaia DR2",      "van Altena",
                                              "A;B",     "x, y",    " padded ",      "(odd",          "\"quoted\"",
                                              "Gaia DR2 corrected", "YPC;\n2"};
    const double below360 = std::nextafter(360.0, 0.0);

    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE(round);
        Location loc;
        const auto epoch = static_cast<zb::Epoch>(pick(zb::kEpochCount));
        // Position: degrees near the edges of their ranges, or texts with any number of decimals.
        if (pick(2) == 0) {
            // Values sit at or near the ends of their ranges, so rounding to the written decimals
            // is tried where a carry could wrap RA or reach ±90.
            const double ras[] = {uniform(0, 360), uniform(0, 1e-6), below360 - uniform(0, 1e-6), 15.25, 0.0,
                                  below360};
            const double decs[] = {uniform(-90, 90), 90.0, -90.0, 90.0 - uniform(0, 1e-6),
                                   -90.0 + uniform(0, 1e-6), -uniform(0, 1e-7), 0.0};
            ASSERT_TRUE(loc.SetRADecDegrees(epoch, ras[pick(6)], decs[pick(7)]));
        } else {
            // Builds seconds as two digits with 0..maxDecimals decimals, and sometimes a bare
            // trailing period: "07", "07." or "07.1234".
            auto seconds = [&](int maxDecimals) {
                std::string text = TwoDigits(pick(60));
                const int decimals = pick(maxDecimals + 1);
                if (decimals > 0 || pick(2) == 0) text += ".";
                for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + pick(10));
                return text;
            };
            const std::string ra = TwoDigits(pick(24)) + " " + TwoDigits(pick(60)) + " " + seconds(6);
            const int degrees = pick(181) - 90;
            // At ±90 the minutes and seconds must be zero, so the pole gets "00 00". A '-' is also
            // drawn now and then for non-negative degrees, which covers -00.
            const bool pole = degrees == 90 || degrees == -90;
            const std::string dec = (degrees < 0 || pick(4) == 0 ? "-" : "+") + TwoDigits(std::abs(degrees)) + " " +
                                    (pole ? std::string("00 00") : TwoDigits(pick(60)) + " " + seconds(5));
            ASSERT_TRUE(loc.SetRADecText(epoch, ra, dec)) << ra << " | " << dec;
        }
        // Parallax, with tiny and large values, then a history built by the operations.
        const double parallaxes[] = {std::exp(uniform(std::log(1e-3), std::log(1e3))), uniform(1e-9, 6e-4),
                                     uniform(1e5, 1e9), 0.0005, 0.00049999999999999};
        const double errors[] = {0.0, uniform(0, 5), uniform(0, 0.0006), uniform(0, 100)};
        ASSERT_TRUE(loc.SetParallax(parallaxes[pick(5)], errors[pick(4)]));
        loc.SetParallaxSource(sources[static_cast<std::size_t>(pick(static_cast<int>(sources.size())))]);
        // Zero to three history steps. Their results are not checked, because a refused step is
        // allowed and only the round trip matters.
        for (int step = pick(4); step > 0; --step) {
            const std::string& s = sources[static_cast<std::size_t>(pick(static_cast<int>(sources.size())))];
            switch (pick(3)) {
                case 0:
                    loc.ReplaceParallax(parallaxes[pick(5)], errors[pick(4)]);
                    loc.SetParallaxSource(s);
                    break;
                case 1:
                    loc.AddOlderParallax(s, uniform(-5, 500), errors[pick(4)]);
                    break;
                default:
                    loc.SwapWithOlderParallax(pick(2) == 0 ? zb::OlderEntry::Last : zb::OlderEntry::First);
                    break;
            }
        }
        // Motion, velocity and flags.
        const double motions[] = {0.0, uniform(0, 99000), 99000.0, uniform(98999.99, 99000)};
        const double angles[] = {0.0, uniform(0, 360), below360, uniform(359.99, 360)};
        double angle = angles[pick(4)];
        // A draw of 360 is moved just below it, because SetProperMotion refuses a full turn.
        if (angle >= 360.0) angle = below360;
        ASSERT_TRUE(loc.SetProperMotion(motions[pick(4)], angle));
        const double velocities[] = {0.0, uniform(-9999.9, 9999.9), 9999.9, -9999.9, uniform(-0.005, 0.005)};
        ASSERT_TRUE(loc.SetRadialVelocity(velocities[pick(5)]));
        loc.SetUncertain(pick(2) == 0);
        // About a third of the locations are marked copied through the two-argument constructor.
        if (pick(3) == 0) loc = Location(loc, true);

        const std::string line = loc.ToLine();
        Location read;
        ASSERT_TRUE(read.FromLine(line)) << line;
        const std::string again = read.ToLine();
        // Writing what was read must reproduce the line byte for byte, and reading that again must
        // give an equal location.
        ASSERT_EQ(again, line);
        Location reread;
        ASSERT_TRUE(reread.FromLine(again));
        EXPECT_EQ(reread, read);

        // What was read is what was stored, to the written precision.
        EXPECT_EQ(read.GetEpoch(), loc.GetEpoch());
        EXPECT_EQ(read.GetRAText(), loc.GetRAText());
        EXPECT_EQ(read.GetDecText(), loc.GetDecText());
        const double raGap = std::fabs(read.RADegrees() - loc.RADegrees());
        // RA is compared around the circle, since a value just under 360 may be written as 00 00
        // 00.000. The bound is half a unit of the third decimal of seconds, 0.0005 s, turned into
        // degrees by dividing by 240.
        EXPECT_LT(std::min(raGap, 360.0 - raGap), 0.0005 / 240.0 + 1e-12);
        // Declination seconds carry two decimals, so the bound is 0.005 arcseconds expressed in
        // degrees.
        EXPECT_LT(std::fabs(read.DecDegrees() - loc.DecDegrees()), 0.005 / 3600.0 + 1e-12);
        // Parallaxes below 0.0005 are written in full and must read back exactly. Larger ones are
        // written at three decimals, so they may differ by half a unit, with slack for the
        // relative error of very large values.
        if (loc.GetParallax() < 0.0005) {
            EXPECT_EQ(read.GetParallax(), loc.GetParallax());
        } else {
            EXPECT_LE(std::fabs(read.GetParallax() - loc.GetParallax()), 0.0005 * (1 + 1e-9) + loc.GetParallax() * 1e-15);
        }
        EXPECT_LE(std::fabs(read.GetParallaxError() - loc.GetParallaxError()), 0.0005 * (1 + 1e-9) + loc.GetParallaxError() * 1e-15);
        EXPECT_EQ(read.IsCopiedFromSystem(), loc.IsCopiedFromSystem());
        EXPECT_EQ(read.OlderParallaxes(), loc.OlderParallaxes());
        EXPECT_EQ(read.ParallaxSource(), loc.ParallaxSource());
        EXPECT_LE(std::fabs(read.GetProperMotion() - loc.GetProperMotion()), 0.005 + 1e-9);
        const double angleGap = std::fabs(read.GetPMAngle() - loc.GetPMAngle());
        EXPECT_LE(std::min(angleGap, 360.0 - angleGap), 0.005 + 1e-9);
        EXPECT_LE(std::fabs(read.GetRadialVelocity() - loc.GetRadialVelocity()), 0.005 + 1e-9);
        // For the exact source Gaia DR2 the reader derives the flag from the error it read; for
        // any other source the written flag comes back.
        const bool expectUncertain =
            loc.ParallaxSource() == "Gaia DR2" ? read.GetParallaxError() > 0.9 : loc.IsUncertain();
        EXPECT_EQ(read.IsUncertain(), expectUncertain);
    }
}
