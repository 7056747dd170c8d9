/*
 * Tests the zb magnitude and colour conversions against tables of worked values: colour windows,
 * Tycho-2 B - V, SDSS and primed g'r'i' to BVRI, APASS text, UCAC4 and CMC estimates, photographic
 * plates, survey R and I, and magnitude arithmetic. Outputs start at sentinels so each row can
 * tell a refusal that writes nothing from a result that writes none values. Fixed-point magnitudes
 * are integers in ten-thousandths, so 157410 is 15.741. These are compared exactly, while doubles
 * get a tolerance. Each row runs under SCOPED_TRACE, so a failure names its inputs.
 */
#include "fluxtransform.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zb_errors.h"

namespace {

using zb::Fixed4;
using zb::SdssOutcome;
// kNone is the fixed-point "no magnitude" marker. Rows pass it for an absent band and expect it
// back where no relation gave a value. A fixed value of 900001, just past 90.0, is treated as
// missing as well.
constexpr Fixed4 kNone = zb::kFixedNone;
// NaN is used as an input that every plausibility check must reject.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values a relation must leave alone when it refuses.
constexpr double kSentinelV = -77.0;
// Fixed-point counterpart of kSentinelV. An output still equal to it after a call shows that the
// call never wrote that output.
constexpr Fixed4 kSentinelFixed = -777777;

// ---- Colour windows ---------------------------------------------------------------------

TEST(FluxColourInRange, ClosedWindowAndMissingMagnitudes) {
    // One row: two fixed-point magnitudes, a closed window [lo, hi] for m1 - m2, whether the
    // colour must be accepted, and the colour expected in the output.
    struct Case {
        Fixed4 m1, m2;
        double lo, hi;
        bool expected;
        double colour;  // expected output; kSentinelV when untouched
    };
    // The colour is written whenever both magnitudes are present, even outside the window (151229
    // gives 1.0819 and false). It is left alone only when one magnitude is missing. 151230 -
    // 140410 is 10820, exactly 1.082 in fixed point, so the row lands on lo. A zero-width window
    // (-2.5, -2.5) still accepts, and a magnitude of -50.0 still counts as present here.
    const std::vector<Case> cases = {
        {900000, 898000, 0.0, 1.0, true, 0.2},       // 90.0 still counts as present
        {900001, 898000, 0.0, 1.0, false, kSentinelV},
        {120000, 900001, -100.0, 100.0, false, kSentinelV},
        {kNone, 100000, -100.0, 100.0, false, kSentinelV},
        // On a bound even where the difference of the two doubles would miss it by an ulp.
        {151230, 140410, 1.082, 1.764, true, 1.082},  // exactly on lo
        {150820, 140000, 0.5, 1.082, true, 1.082},    // exactly on hi
        {157640, 140000, 1.082, 1.764, true, 1.764},  // exactly on hi
        {151229, 140410, 1.082, 1.764, false, 1.0819},
        {157641, 140000, 1.082, 1.764, false, 1.7641},  // written even when outside
        {100000, 125000, -2.5, -2.5, true, -2.5},
        {-500000, 100000, -100.0, 100.0, true, -60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m1) + " - " + std::to_string(c.m2));
        // Reset per row so the untouched rows can be checked against the sentinel.
        double colour = kSentinelV;
        // The return value reports only window membership. The written colour is checked
        // separately.
        EXPECT_EQ(zb::ColourInRange(c.m1, c.m2, c.lo, c.hi, colour), c.expected);
        // EXPECT_DOUBLE_EQ allows a few ulps, yet the on-bound rows expect the bound itself.
        EXPECT_DOUBLE_EQ(colour, c.colour);
    }
}

TEST(FluxColourInRange, DoubleMagnitudesEnterThroughFixedPoint) {
    EXPECT_EQ(zb::MagnitudeForColour(15.74105), 157410);  // half to even
    EXPECT_EQ(zb::MagnitudeForColour(-2.0), -20000);
    EXPECT_EQ(zb::MagnitudeForColour(40.0), 400000);
    // A fill value, 99.999, a value just outside either end, an overflow-size number and NaN must
    // all give kNone. IsPlausibleMagnitude must agree on each.
    for (double bad : {-2.0001, 40.0001, -9999.0, 99.999, 1e300, kNaN}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(zb::MagnitudeForColour(bad), kNone);
        EXPECT_FALSE(zb::IsPlausibleMagnitude(bad));
    }
}

// ---- Tycho-2 ----------------------------------------------------------------------------

TEST(FluxTychoToBV, WorkedValuesAndWindowEdges) {
    // One row: the two-number text, the expected V as a double and the expected B in fixed point.
    struct Case {
        std::string text;
        double v;
        Fixed4 b;
    };
    // The difference first minus second selects the relation. 0.5 takes the cubic branch and 0.4
    // the quadratic one. The accepted difference runs from -0.25 ("9.75 10.0") to 2.0 ("12.0
    // 10.0"), both ends included. Leading, trailing and tab spacing are tolerated.
    const std::vector<Case> cases = {
        {"10.5 10.0", 9.9454875, 104086},       // cubic branch of B - V
        {"10.4 10.0", 9.95510888, 103297},      // x = 0.4: quadratic branch
        {"9.75 10.0", 10.0380609375, 98179},    // on the lower bound
        {"  12.0\t10.0 ", 9.79377, 114533},     // on the upper bound, spacing tidied
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = kSentinelV;
        Fixed4 b = kSentinelFixed;
        // ASSERT stops the row here so a failed conversion does not go on to compare sentinels.
        ASSERT_TRUE(zb::TychoToBV(c.text, v, b));
        // V is a double and gets a 1e-12 tolerance. B is fixed point and must match exactly.
        EXPECT_NEAR(v, c.v, 1e-12);
        EXPECT_EQ(b, c.b);
    }
}

TEST(FluxTychoToBV, RefusalsLeaveOutputsUntouched) {
    // Differences of -0.2501 and 2.0001 fall just outside the closed window. Any count other than
    // two numbers, an unreadable token, empty text, a fill value and an overflowing number are all
    // refused.
    const std::vector<std::string> texts = {
        "9.7499 10.0",   // just below the window
        "12.0001 10.0",  // just above
        "10.5",          // one number
        "10.5 10.0 9.8", // three numbers
        "10.5 abc",
        "",
        "-9999 10.0",    // fill value
        "1e300 10.0",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        double v = kSentinelV;
        Fixed4 b = kSentinelFixed;
        // A refusal must write neither V nor B, not even partially.
        EXPECT_FALSE(zb::TychoToBV(text, v, b));
        EXPECT_EQ(v, kSentinelV);
        EXPECT_EQ(b, kSentinelFixed);
    }
}

// ---- SDSS -------------------------------------------------------------------------------

struct Bvri {
    // Each field starts at a sentinel, so a fresh Bvri shows which outputs a converter wrote. B,
    // Rc and Ic are fixed point and V is a double, matching the converters' reference parameters.
    Fixed4 b = kSentinelFixed;
    double v = kSentinelV;
    Fixed4 rc = kSentinelFixed;
    Fixed4 ic = kSentinelFixed;
};

// Shared check for "refused and wrote nothing": every field must still hold its sentinel.
void ExpectUntouched(const Bvri& o) {
    EXPECT_EQ(o.b, kSentinelFixed);
    EXPECT_EQ(o.v, kSentinelV);
    EXPECT_EQ(o.rc, kSentinelFixed);
    EXPECT_EQ(o.ic, kSentinelFixed);
}

// SdssToBVRI takes u g r i z as doubles and returns an SdssOutcome. The outcome says whether u
// took part, or kRefused.
TEST(FluxSdssToBVRI, WorkedValues) {
    struct Case {
        double u, g, r, i, z;
        SdssOutcome outcome;
        Fixed4 b;
        double v;
        Fixed4 rc, ic;
    };
    // With g 15, r 14 and i 13.5 and no u, the row yields B 155401, V 14.4178, Rc 137142 and Ic
    // 129958. Adding u 16.2 and z 13.2 changes B, V and Ic but leaves Rc at 137142. A u of -9999
    // or 99, or a z of 45, is taken as absent, so those rows reproduce the no-u row exactly.
    const std::vector<Case> cases = {
        // Without u the result says so, yet every output is written; Rc 13.71425 goes to even.
        {zb::kRealNone, 15.0, 14.0, 13.5, zb::kRealNone, SdssOutcome::kConvertedWithoutU, 155401, 14.4178, 137142,
         129958},
        {16.2, 15.0, 14.0, 13.5, 13.2, SdssOutcome::kConvertedWithU, 154487, 14.57879, 137142, 129925},
        // Fill values of u and z count as missing.
        {-9999.0, 15.0, 14.0, 13.5, -9999.0, SdssOutcome::kConvertedWithoutU, 155401, 14.4178, 137142, 129958},
        {99.0, 15.0, 14.0, 13.5, 45.0, SdssOutcome::kConvertedWithoutU, 155401, 14.4178, 137142, 129958},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        Bvri o;
        // Every output is checked on success, including those the formulas may not depend on.
        EXPECT_EQ(zb::SdssToBVRI(c.u, c.g, c.r, c.i, c.z, o.b, o.v, o.rc, o.ic), c.outcome);
        EXPECT_EQ(o.b, c.b);
        EXPECT_NEAR(o.v, c.v, 1e-9);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.ic, c.ic);
    }
}

// g, r and i are all required. A fill value, a value just outside -2.0..40.0, NaN or 1e300 in any
// one of them must refuse.
TEST(FluxSdssToBVRI, RefusesMissingOrImplausibleGri) {
    struct Case {
        double g, r, i;
    };
    const std::vector<Case> cases = {
        {-9999.0, 14.0, 13.5}, {15.0, -9999.0, 13.5}, {15.0, 14.0, -9999.0}, {99.999, 14.0, 13.5},
        {15.0, 40.0001, 13.5}, {15.0, 14.0, -2.0001}, {kNaN, 14.0, 13.5},     {15.0, 14.0, 1e300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.r) + " " + std::to_string(c.i));
        Bvri o;
        // u 16.0 and z 13.0 are plausible, so only the bad g, r or i can cause kRefused.
        EXPECT_EQ(zb::SdssToBVRI(16.0, c.g, c.r, c.i, 13.0, o.b, o.v, o.rc, o.ic), SdssOutcome::kRefused);
        ExpectUntouched(o);
    }
    // The plausible range is closed.
    Bvri o;
    // g exactly -2.0 and r exactly 40.0 sit on the ends of the range and must still convert, even
    // with u and z absent.
    EXPECT_NE(zb::SdssToBVRI(zb::kRealNone, -2.0, 40.0, 13.0, zb::kRealNone, o.b, o.v, o.rc, o.ic),
              SdssOutcome::kRefused);
}

// The item count picks the layout. Four items are g r i z and five put u first. Seven or eight
// interleave an error after each of g r i (and z), and nine or ten do the same with u in front.
// Each row is checked against a direct SdssToBVRI call, so only the parsing is under test, not the
// formulas.
TEST(FluxParseSdssAndConvert, LayoutByItemCount) {
    // Errors are never read: "e" in their place must not matter.
    struct Case {
        std::string text;
        double u, z;  // what the layout must hand over besides g 15, r 14, i 13.5
    };
    // The last row's -9999 z in the long layout becomes kRealNone and does not refuse the text.
    const std::vector<Case> cases = {
        {"15 14 13.5 13.2", zb::kRealNone, 13.2},
        {"16.2 15 14 13.5 13.2", 16.2, 13.2},
        {"15 e 14 e 13.5 e 13.2", zb::kRealNone, 13.2},
        {"15 e 14 e 13.5 e 13.2 e", zb::kRealNone, 13.2},
        {"16.2 e 15 e 14 e 13.5 e 13.2", 16.2, 13.2},
        {"16.2 e 15 e 14 e 13.5 e 13.2 e", 16.2, 13.2},
        {"16.2 0.1 15 0.1 14 0.1 13.5 0.1 -9999 0.1", 16.2, zb::kRealNone},  // fill z is missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bvri want;
        // Guards the reference call: if it refused, the comparison below would only compare
        // sentinels.
        ASSERT_NE(zb::SdssToBVRI(c.u, 15.0, 14.0, 13.5, c.z, want.b, want.v, want.rc, want.ic),
                  SdssOutcome::kRefused);
        Bvri got;
        // ParseSdssAndConvert returns a bool only, so whether u was used is not visible here.
        EXPECT_TRUE(zb::ParseSdssAndConvert(c.text, got.b, got.v, got.rc, got.ic));
        // V is compared with EXPECT_EQ, not a tolerance. Parsing must hand over the same doubles
        // as the direct call.
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.v, want.v);
        EXPECT_EQ(got.rc, want.rc);
        EXPECT_EQ(got.ic, want.ic);
    }
}

TEST(FluxParseSdssAndConvert, RefusedTextsWriteNothing) {
    // Counts of 3, 6 and 11 match no layout. An unreadable token in a value slot refuses, even
    // where u would go, whereas "e" in an error slot is accepted. A -9999 g in either layout and
    // an implausible i refuse, as in SdssToBVRI.
    const std::vector<std::string> texts = {
        "15 14 13.5",                       // 3 items
        "15 e 14 e 13.5 e",                 // 6 items
        "1 2 3 4 5 6 7 8 9 10 11",          // 11 items
        "x 15 14 13.5 13.2",                // unreadable u
        "15 14 x 13.2",                     // unreadable i
        "15 x 13.5 13.2",                   // unreadable r
        "-9999 14 13.5 13.2",               // SDSS fill value for g
        "16.2 e -9999 e 14 e 13.5 e 13.2",  // the same in the long layout
        "15 14 99.999 13.2",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Bvri o;
        // A refusal from parsing and one from conversion must both leave every output untouched.
        EXPECT_FALSE(zb::ParseSdssAndConvert(text, o.b, o.v, o.rc, o.ic));
        ExpectUntouched(o);
    }
}

// ---- Primed g'r'i' of imported rows -------------------------------------------------------

TEST(FluxGriToBVRIForImport, WorkedValuesAndWindowEdges) {
    // GriToBVRIForImport takes primed g' r' i' as doubles and an optional fixed-point J. In these
    // rows J changes only Ic.
    struct Case {
        double g, r, i;
        Fixed4 j;
        Fixed4 b;
        double v;
        Fixed4 rc, ic;
    };
    // g' - i' of 0.6 falls in no window, so the base values stay. g' - i' of 2.2 takes Rc and Ic
    // from the g' - i' relation. Adding J 11.0 puts g' - J at 5.0, which changes only Ic, to
    // 126746. The lower edge of g' - i' is 1.741: 15.741 - 14.0 converts Rc to 142239, while
    // 1.7409 keeps Rc 141995.
    const std::vector<Case> cases = {
        // Blue: no window holds, the Lupton values stay.
        {15.0, 14.6, 14.4, kNone, 153422, 14.76134908, 144137, 139687},
        // Red: Rc and Ic from g' - i' (no J).
        {16.0, 14.6, 13.8, kNone, 167274, 15.22039148, 142691, 132188},
        // With J in its window Ic uses g' - J.
        {16.0, 14.6, 13.8, 110000, 167274, 15.22039148, 142691, 126746},
        // g' - i' exactly on its lower bound, and just below it.
        {15.741, 14.5, 14.0, kNone, 164094, 15.043261816, 142239, 134783},
        {15.7409, 14.5, 14.0, kNone, 164092, 15.0432171264, 141995, 135081},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.j));
        Bvri o;
        // Every row here must convert, so a false return stops the row.
        ASSERT_TRUE(zb::GriToBVRIForImport(c.g, c.r, c.i, c.j, o.b, o.v, o.rc, o.ic));
        EXPECT_EQ(o.b, c.b);
        EXPECT_NEAR(o.v, c.v, 1e-9);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.ic, c.ic);
    }
}

TEST(FluxGriToBVRIForImport, RefusesMissingOrImplausibleInput) {
    struct Case {
        double g, r, i;
    };
    // A fill g, a 99.999 r, an i of -3.0 or 41.0, and a NaN g all fall outside the plausible
    // range.
    const std::vector<Case> cases = {
        {-9999.0, 14.6, 14.4}, {15.0, 99.999, 14.4}, {15.0, 14.6, 0.0 - 3.0}, {kNaN, 14.6, 14.4}, {15.0, 14.6, 41.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.r) + " " + std::to_string(c.i));
        Bvri o;
        // J is usable (11.0), so the refusal can come only from g', r' or i'.
        EXPECT_FALSE(zb::GriToBVRIForImport(c.g, c.r, c.i, 110000, o.b, o.v, o.rc, o.ic));
        ExpectUntouched(o);
    }
}

// ---- APASS ------------------------------------------------------------------------------

struct Apass {
    // Outputs of ConvertAPASSMagnitudes: V and its error as doubles; B, its error, Rc and Ic in
    // fixed point. All start at sentinels.
    double v = kSentinelV;
    double vError = kSentinelV;
    Fixed4 b = kSentinelFixed;
    Fixed4 bError = kSentinelFixed;
    Fixed4 rc = kSentinelFixed;
    Fixed4 ic = kSentinelFixed;
};

TEST(FluxConvertAPASSMagnitudes, LayoutsAndRelations) {
    // Every row here writes all six outputs, including the false one. None values appear as 99.999
    // for V and kNone for the fixed-point fields, and absent errors appear as 0.
    struct Case {
        std::string text;
        Fixed4 j;
        bool result;
        double v, vError;
        Fixed4 b, bError, rc, ic;
    };
    // The value count picks the layout. Three are g' r' i' and five are V B g' r' i'. Six are g'
    // r' i' each with an error, whose errors are dropped. Nine or ten are V, B, g', r' and i' each
    // with an error, the last one optional. A given V or B of 99.999 or -9999 counts as absent and
    // is estimated; the given V error of 0.1 is still reported. Estimated B, Rc and Ic land on
    // whole hundredths (165600), while V keeps full precision.
    const std::vector<Case> cases = {
        // Nine values: V and B kept as given with their errors, whatever Rc and Ic give.
        {"15.2 0.05 16.1 0.08 15.6 0.04 14.9 0.03 14.6", kNone, true, 15.2, 0.05, 161000, 800, kNone, kNone},
        {"15.2 0.05 16.1 0.08 15.6 0.04 14.9 0.03 14.6 0.02", kNone, true, 15.2, 0.05, 161000, 800, kNone, kNone},
        // Five values: V and B given, errors 0.
        {"15.2 16.1 15.6 14.9 14.6", kNone, true, 15.2, 0.0, 161000, 0, kNone, kNone},
        // Three values and no J: no colour in a window, everything none, False.
        {"15.0 14.9 14.8", kNone, false, 99.999, 0.0, kNone, 0, kNone, kNone},
        // Six values: errors skipped; V and B from g' - r', Rc from g'-r' with g'-i'.
        {"16.0 0.1 14.6 0.1 13.8 0.1", kNone, true, 15.228399, 0.0, 165600, 0, 142700, 132300},
        // With J: Rc and Ic from g' - r' and g' - J.
        {"16.0 14.6 13.8", 110000, true, 15.228399, 0.0, 165600, 0, 140100, 124700},
        // V from r' - i'; Ic from r' - i' and i' - J; B has no window.
        {"15.0 14.6 13.8", 110000, true, 15.1773148, 0.0, kNone, 0, 142500, 126500},
        // Only g' - J holds: V and B stay none, yet Rc and Ic make it a success.
        {"16.0 15.9 15.85", 120000, true, 99.999, 0.0, kNone, 0, 142900, 131600},
        // Given V kept, B estimated.
        {"15.0 99.999 15.5 14.5 14.3", kNone, true, 15.0, 0.0, 164100, 0, kNone, kNone},
        // A given V that cannot be a magnitude counts as not given.
        {"-9999 0.1 99.999 0 15.6 0 14.4 0 14.0", kNone, true, 14.946123, 0.1, 163400, 0, kNone, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Apass o;
        // The return is compared, and all outputs are checked even when it is false, since a false
        // here still writes them.
        EXPECT_EQ(zb::ConvertAPASSMagnitudes(c.text, c.j, o.v, o.vError, o.b, o.bError, o.rc, o.ic), c.result);
        EXPECT_NEAR(o.v, c.v, 1e-9);
        EXPECT_DOUBLE_EQ(o.vError, c.vError);
        EXPECT_EQ(o.b, c.b);
        EXPECT_EQ(o.bError, c.bError);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.ic, c.ic);
    }
}

TEST(FluxConvertAPASSMagnitudes, VWindowUpperEdge) {
    // g' - r' exactly 1.764 still uses the g' - r' relation; 1.7641 falls to r' - i'.
    struct Case {
        std::string text;
        double v;
    };
    // Both rows return true, so crossing 1.764 changes which relation supplies V (14.778 versus
    // 14.588) rather than whether one does.
    const std::vector<Case> cases = {{"15.764 14.0 13.0", 14.77814132}, {"15.7641 14.0 13.0", 14.588316}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Apass o;
        EXPECT_TRUE(zb::ConvertAPASSMagnitudes(c.text, kNone, o.v, o.vError, o.b, o.bError, o.rc, o.ic));
        EXPECT_NEAR(o.v, c.v, 1e-9);
    }
}

TEST(FluxConvertAPASSMagnitudes, RefusedTextsWriteNothing) {
    // Counts of 2, 4, 7, 8 and 11 fit no layout. An unreadable magnitude refuses, and so does an
    // error of 1e300 or -1e20. Unlike the false row above, these must write no output at all.
    const std::vector<std::string> texts = {
        "15.0 14.9",                                   // 2
        "15.0 14.9 14.8 14.7",                         // 4
        "1 2 3 4 5 6 7",                               // 7
        "1 2 3 4 5 6 7 8",                             // 8
        "1 2 3 4 5 6 7 8 9 10 11",                     // 11
        "15.0 abc 14.8",
        "15.2 1e300 16.1 0.08 15.6 0.04 14.9 0.03 14.6",  // an error no field can hold
        "15.2 0.05 16.1 -1e20 15.6 0.04 14.9 0.03 14.6",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Apass o;
        // J is given as 11.0, so a missing J cannot explain the failure.
        EXPECT_FALSE(zb::ConvertAPASSMagnitudes(text, 110000, o.v, o.vError, o.b, o.bError, o.rc, o.ic));
        EXPECT_EQ(o.v, kSentinelV);
        EXPECT_EQ(o.vError, kSentinelV);
        EXPECT_EQ(o.b, kSentinelFixed);
        EXPECT_EQ(o.bError, kSentinelFixed);
        EXPECT_EQ(o.rc, kSentinelFixed);
        EXPECT_EQ(o.ic, kSentinelFixed);
    }
}

// ---- UCAC4 and CMC ----------------------------------------------------------------------

using VriFn = bool (*)(Fixed4, Fixed4, double&, Fixed4&, Fixed4&);

TEST(FluxEstimateVRIFromCatalogueAndJ, WorkedValuesAndClosedWindows) {
    struct Case {
        const char* name;
        VriFn fn;
        Fixed4 m, j;
        bool ok;
        double v;
        Fixed4 rc, ic;
    };
    // Both estimators share one signature (magnitude, J, then V, Rc and Ic written by reference),
    // so one table drives both through a pointer.
    const VriFn ucac = zb::EstimateVRIFromUCAC4AndJ;
    const VriFn cmc = zb::EstimateVRIFromCMCrAndJ;
    // The catalogue magnitude minus J must lie in a closed window: 2.228 to 5.558 for UCAC4 and
    // 2.088 to 5.294 for CMC, with J 10.0. One ten-thousandth past either end refuses, as does a
    // missing J or r. Rc and Ic come back in whole hundredths. The zeros in failing rows are never
    // read.
    const std::vector<Case> cases = {
        {"ucac4 mid", ucac, 140000, 100000, true, 14.30631, 130800, 115000},
        {"ucac4 lo", ucac, 122280, 100000, true, 12.62900568, 117700, 109900},
        {"ucac4 hi", ucac, 155580, 100000, true, 15.78105048, 141000, 120800},
        {"ucac4 below", ucac, 122279, 100000, false, 0, 0, 0},
        {"ucac4 above", ucac, 155581, 100000, false, 0, 0, 0},
        {"ucac4 no J", ucac, 140000, kNone, false, 0, 0, 0},
        {"cmc mid", cmc, 140000, 100000, true, 14.64312, 133400, 116300},
        {"cmc lo", cmc, 120880, 100000, true, 12.6452712, 118300, 109900},
        {"cmc hi", cmc, 152940, 100000, true, 15.9952206, 142200, 121700},
        {"cmc below", cmc, 120879, 100000, false, 0, 0, 0},
        {"cmc above", cmc, 152941, 100000, false, 0, 0, 0},
        {"cmc no r", cmc, kNone, 100000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double v = kSentinelV;
        Fixed4 rc = kSentinelFixed;
        Fixed4 ic = kSentinelFixed;
        // ASSERT keeps a row with the wrong verdict from comparing outputs that may hold
        // sentinels.
        ASSERT_EQ(c.fn(c.m, c.j, v, rc, ic), c.ok);
        if (c.ok) {
            EXPECT_NEAR(v, c.v, 1e-9);
            EXPECT_EQ(rc, c.rc);
            EXPECT_EQ(ic, c.ic);
        } else {
            // On refusal all three outputs keep their sentinels.
            EXPECT_EQ(v, kSentinelV);
            EXPECT_EQ(rc, kSentinelFixed);
            EXPECT_EQ(ic, kSentinelFixed);
        }
    }
}

// ---- Photographic plates ----------------------------------------------------------------

TEST(FluxConvertPhotographicB, ConvertsInsideWindowsOnly) {
    // ConvertPhotographicB writes the converted B only when B - K, H - K and its further condition
    // all hold. Otherwise the output is left alone.
    struct Case {
        const char* name;
        Fixed4 b, j, h, k;
        bool ok;
        Fixed4 expected;
    };
    // B - K of -0.0791 is just under its window. H - K refuses at 0.4181 and at -0.0241, just
    // outside its ends. "correction below 1.902" refuses even though H - K 0.418 and B - K 0 lie
    // within those windows. A J of 900001 counts as missing, like a kNone K.
    const std::vector<Case> cases = {
        {"red", 140000, 100000, 94000, 92000, true, 143600},
        {"bluer", 120000, 100000, 95000, 93000, true, 129200},
        {"B - K just below", 92000 - 791, 100000, 93000, 92000, false, 0},
        {"H - K just above", 140000, 100000, 96181, 92000, false, 0},
        {"H - K just below", 140000, 100000, 91759, 92000, false, 0},
        {"correction below 1.902", 92000, 100000, 96180, 92000, false, 0},
        {"J missing", 140000, 900001, 94000, 92000, false, 0},
        {"K missing", 140000, 100000, 94000, kNone, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixed4 out = kSentinelFixed;
        EXPECT_EQ(zb::ConvertPhotographicB(c.b, c.j, c.h, c.k, out), c.ok);
        // The zero expected in refused rows is never compared: those rows check for the sentinel
        // instead.
        EXPECT_EQ(out, c.ok ? c.expected : kSentinelFixed);
    }
}

// ConvertPhotographicR places R and J in one of several regions by R and R - J. Region 4, red and
// bright (R 9.5, R - J 2.5), is the one region that refuses.
TEST(FluxConvertPhotographicR, EachRegion) {
    struct Case {
        const char* name;
        Fixed4 r, j;
        bool ok;
        Fixed4 expected;
    };
    // Region 1 maps R 16.0 with R - J 0.4 to 15.99. Region 7 rows with R - J of 7.0 and 6.0 give
    // 12.96 and 15.76. A missing R, or a J of 900001, refuses.
    const std::vector<Case> cases = {
        {"region 1: far below the slope", 160000, 156000, true, 159900},
        {"region 2: bluer, R below 8.5", 80000, 70000, true, 82000},
        {"region 3: bluer, R 8.5 or more", 90000, 80000, true, 106400},
        {"region 4: red and bright", 95000, 70000, false, 0},
        {"region 5: red, R below 11.6", 110000, 80000, true, 108900},
        {"region 6: red, below the second slope", 130000, 100000, true, 128100},
        {"region 7: red, above it", 170000, 100000, true, 129600},
        {"region 7 again", 180000, 120000, true, 157600},
        {"R missing", kNone, 100000, false, 0},
        {"J missing", 120000, 900001, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixed4 out = kSentinelFixed;
        EXPECT_EQ(zb::ConvertPhotographicR(c.r, c.j, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : kSentinelFixed);
    }
}

// Unlike the B and R plate converters, a refusal here still writes the output, copying the input
// I.
TEST(FluxConvertPhotographicI, EachRegionAndFailureLeavesI) {
    struct Case {
        const char* name;
        Fixed4 i, j;
        bool ok;
        Fixed4 expected;  // I itself on failure
    };
    const std::vector<Case> cases = {
        {"region 1", 120000, 90000, true, 100900},
        {"region 2", 120000, 115000, true, 129300},
        {"region 3", 150000, 148000, true, 150000},
        {"region 3, I - J negative", 130000, 137000, true, 135500},
        {"region 4", 158000, 140000, true, 161200},
        {"region 2 with I below 10", 90000, 85000, false, 90000},
        {"region 1 with I - J below its window", 50000, 45000, false, 50000},
        {"I - J beyond 5", 160000, 109999, false, 160000},
        {"J missing", 120000, kNone, false, 120000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixed4 out = kSentinelFixed;
        EXPECT_EQ(zb::ConvertPhotographicI(c.i, c.j, out), c.ok);
        // Compared in every row, since the output is written either way.
        EXPECT_EQ(out, c.expected);
    }
}

// ---- Survey and catalogue R and I -------------------------------------------------------

TEST(FluxConvertSurveyRIToCousins, BothBranchesAndMissingBands) {
    struct Case {
        const char* name;
        double v;
        Fixed4 r, i;
        Fixed4 rc, ic;
    };
    const std::vector<Case> cases = {
        {"V - R above 1", 12.0, 105000, 95000, 111500, 100385},
        {"V - R below 1", 12.0, 115000, 110000, 116650, 112070},
        {"R missing is kept", 12.0, kNone, 110000, kNone, 112070},
        {"I missing is kept", 12.0, 115000, kNone, 116650, kNone},
        {"V missing: both kept", zb::kRealNone, 115000, 110000, 115000, 110000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixed4 rc = kSentinelFixed;
        Fixed4 ic = kSentinelFixed;
        zb::ConvertSurveyRIToCousins(c.v, c.r, c.i, rc, ic);
        EXPECT_EQ(rc, c.rc);
        EXPECT_EQ(ic, c.ic);
    }
    EXPECT_EQ(zb::ConvertSurveyIToCousins(100000), 98990);
    EXPECT_EQ(zb::ConvertSurveyIToCousins(kNone), kNone);
}

// ConvertCatalogueRToRc uses a G - J relation, an X - J relation, or a polynomial in R - J,
// depending on which inputs are present and in window.
TEST(FluxConvertCatalogueRToRc, BranchesAndClosedWindow) {
    struct Case {
        const char* name;
        Fixed4 r, j, x, g;
        bool ok;
        Fixed4 expected;
    };
    // R - J must lie in the closed window 2.3 to 5.561, and X is ignored once R - J reaches 5.178
    // (here 5.5). An R below 10 refuses even with R - J 2.9999 inside the window, and a missing J
    // refuses.
    const std::vector<Case> cases = {
        {"G - J in its window", 140000, 100000, kNone, 125000, true, 126200},
        {"X - J in its window", 140000, 100000, 125000, kNone, true, 128300},
        {"polynomial", 140000, 100000, kNone, kNone, true, 130800},
        {"X ignored when R - J reaches 5.178", 155000, 100000, 125000, kNone, true, 140600},
        {"R - J on the lower bound", 123000, 100000, kNone, kNone, true, 118200},
        {"R - J on the upper bound", 155610, 100000, kNone, kNone, true, 141000},
        {"R - J just below", 122999, 100000, kNone, kNone, false, 0},
        {"R - J just above", 155611, 100000, kNone, kNone, false, 0},
        {"R below 10", 99999, 70000, kNone, kNone, false, 0},
        {"J missing", 140000, kNone, kNone, kNone, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixed4 out = kSentinelFixed;
        EXPECT_EQ(zb::ConvertCatalogueRToRc(c.r, c.j, c.x, c.g, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.expected : kSentinelFixed);
    }
}

// ---- Magnitude arithmetic ---------------------------------------------------------------

TEST(FluxMagnitudeArithmetic, WorkedValues) {
    struct Split {
        double m, delta, m1, m2;
    };
    // With delta 0, each half of a 10.0 combined magnitude is 10.0 + 2.5 log10(2) = 10.752575.
    // With delta 1, the components sit 1.0 apart at 10.363851 and 11.363851.
    for (const Split& s : std::vector<Split>{{10.0, 0.0, 10.752575, 10.752575}, {10.0, 1.0, 10.363851, 11.363851}}) {
        SCOPED_TRACE(s.delta);
        double m1 = 0.0;
        double m2 = 0.0;
        // Both outputs are written by reference. The check below confirms their fluxes sum to the
        // combined magnitude.
        zb::SplitCombinedMagnitude(s.m, s.delta, m1, m2);
        EXPECT_NEAR(m1, s.m1, 1e-6);
        EXPECT_NEAR(m2, s.m2, 1e-6);
        // The two components add back up to the combined light.
        EXPECT_NEAR(-2.5 * std::log10(std::pow(10.0, -0.4 * m1) + std::pow(10.0, -0.4 * m2)), s.m, 1e-12);
    }
    double rest = 0.0;
    // Removing the light of an 11.0 source from a 10.0 total leaves 10.551202.
    zb::SubtractMagnitude(10.0, 11.0, rest);
    EXPECT_NEAR(rest, 10.551202, 1e-6);
    // The result is |a^4 - b^4| / b^4 as a percent, so it is not symmetric: 5500 against 5000
    // gives 1.1^4 - 1 = 46.41%, while the reverse gives 31.698654%.
    EXPECT_NEAR(zb::FourthPowerPercentDifference(5000, 5500), 31.698654, 1e-6);
    EXPECT_NEAR(zb::FourthPowerPercentDifference(5500, 5000), 46.41, 1e-9);
}

TEST(FluxMagnitudeArithmetic, SubtractingABrighterOrEqualSourceIsAnArithmeticError) {
    struct Case {
        double a, b;
    };
    // A second source as bright as or brighter than the total would leave no light, so these
    // throw. NaN in either argument throws as well.
    for (const Case& c : std::vector<Case>{{10.0, 10.0}, {10.0, 9.0}, {kNaN, 11.0}, {10.0, kNaN}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        double rest = kSentinelV;
        EXPECT_THROW(zb::SubtractMagnitude(c.a, c.b, rest), zb::ArithmeticError);
        // The throw must happen before rest is written.
        EXPECT_EQ(rest, kSentinelV);
    }
}

TEST(FluxMagnitudeArithmetic, FourthPowerNeedsPositiveArguments) {
    struct Case {
        double a, b;
    };
    // A zero, negative or NaN argument on either side must raise zb::AssertionFailure.
    for (const Case& c : std::vector<Case>{{5000, 0}, {5000, -1}, {0, 5000}, {-1, 5000}, {kNaN, 5000}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        try {
            zb::FourthPowerPercentDifference(c.a, c.b);
            // Reached only when the call returned normally, which is itself a failure.
            ADD_FAILURE() << "no assertion";
        } catch (const zb::AssertionFailure& e) {
            // The assertion must name "fluxtransform" as its unit.
            EXPECT_EQ(e.Unit(), "fluxtransform");
        }
    }
}

}  // namespace
