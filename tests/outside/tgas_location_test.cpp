// A TGAS row taken over by a location: the row's own RA split, its parallax and motion.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "mathlib.h"
#include "newlocation.h"
#include "tgas.h"

using zb::Location;

namespace {

// Builds a row by parsing a reduced line: Hipparcos identifier 1234, an empty Tycho-2 identifier,
// the ten numbers given in reduced order, then the matched flag False. A refused line fails the
// test but still returns the row, which is then invalid.
zb::TGASData TGASRow(const std::string& numbers) {
    zb::TGASData row;
    EXPECT_TRUE(zb::ParseReducedTGASRow("1234,," + numbers + ",False", row)) << numbers;
    return row;
}

// What a location is given for the row; false when the row gives nothing.
bool Apply(Location& loc, const zb::TGASData* row) {
    // A missing row and a row without astrometry both become an empty optional, so ApplyTGAS sees
    // one null case for both.
    const std::optional<zb::TGASAstrometry> a = row != nullptr ? row->Astrometry() : std::nullopt;
    // The pointer refers to the local optional, which lives until ApplyTGAS returns.
    return loc.ApplyTGAS(a ? &*a : nullptr);
}

// The starting location the decision table compares against: parallax 20±1 attributed to source,
// one older parallax entry, radial velocity 5 and uncertain cleared. A TGAS row replaces the
// parallax and motion, and it is the source that decides whether 20.00±1.00 goes to the older
// list.
Location Existing(const std::string& source) {
    Location loc;
    EXPECT_TRUE(loc.SetRADecText(zb::Epoch::J2000, "01 00 00.000", "+10 00 00.00"));
    EXPECT_TRUE(loc.SetParallax(20.0, 1.0));
    EXPECT_TRUE(loc.SetProperMotion(10.0, 20.0));
    EXPECT_TRUE(loc.SetRadialVelocity(5.0));
    loc.SetParallaxSource(source);
    loc.SetOlderParallaxes("30.00±2.00 (Old)");
    loc.SetUncertain(false);
    return loc;
}

// A location line written and read again gives the same line.
void ExpectLineRoundTrip(const Location& loc) {
    // The text form must be identical after a read; the position decoded from it is compared
    // within 1e-5 degrees rather than exactly.
    const std::string line = loc.ToLine();
    Location read;
    ASSERT_TRUE(read.FromLine(line)) << line;
    EXPECT_EQ(read.ToLine(), line);
    EXPECT_NEAR(read.RADegrees(), loc.RADegrees(), 1e-5) << line;
    EXPECT_NEAR(read.DecDegrees(), loc.DecDegrees(), 1e-5) << line;
}

}  // namespace

TEST(TGASRowOntoLocation, AnUnreadRowGivesNothing) {
    // A default-built row was never parsed, so it has no astrometry to give.
    EXPECT_FALSE(zb::TGASData().Astrometry().has_value());
    // ra 10.5 is 42 minutes of time; pmra 30, pmdec -40 mas/yr is 50 mas/yr at 180 - 36.87 deg.
    const zb::TGASData row = TGASRow("10.5,0.25,-60.0,0.2,22.0,4.5,30.0,1.0,-40.0,0.8");
    const std::optional<zb::TGASAstrometry> a = row.Astrometry();
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->raHours, 0);
    EXPECT_EQ(a->raMinutes, 42);
    EXPECT_NEAR(a->raSeconds, 0.0, 1e-9);
    EXPECT_EQ(a->dec, -60.0);
    EXPECT_EQ(a->parallax, 22.0);
    EXPECT_EQ(a->parallaxError, 4.5);
    EXPECT_NEAR(a->properMotion, 50.0, 1e-12);
    EXPECT_NEAR(a->pmAngle, 180.0 - std::atan2(30.0, 40.0) / zb::kPiOver180, 1e-9);
}

// The two rows differ in the sign of Dec, in parallax error (0.3 against 4.5) and in motion; only
// the large error is expected to mark the location uncertain.
TEST(TGASRowOntoLocation, DecisionTable) {
    // ra, ra_error, dec, dec_error, parallax, parallax_error, pmra, pmra_error, pmdec, pmdec_error
    const zb::TGASData precise = TGASRow("10.5,0.25,60.0,0.2,22.0,0.3,100.0,1.0,0.0,0.8");
    const zb::TGASData rough = TGASRow("10.5,0.25,-60.0,0.2,22.0,4.5,-30.0,1.0,-40.0,0.8");
    struct Case {
        const char* what;
        std::string source;
        const zb::TGASData* row;
        double parallax, error;
        bool uncertain;
        std::string older;
    };
    // With no source or TGAS as the source, the older list is left as it was; any other source,
    // here Hip, has its own 20.00±1.00 appended to that list before TGAS takes over.
    const std::vector<Case> cases = {
        {"no source yet", "", &precise, 22.0, 0.3, false, "30.00±2.00 (Old)"},
        {"TGAS again", "TGAS", &precise, 22.0, 0.3, false, "30.00±2.00 (Old)"},
        {"TGAS, large error", "TGAS", &rough, 22.0, 4.5, true, "30.00±2.00 (Old)"},
        {"another source is kept", "Hip", &precise, 22.0, 0.3, false, "30.00±2.00 (Old), 20.00±1.00 (Hip)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Location loc = Existing(c.source);
        // A copy made with the flag set counts as copied from a system; applying a TGAS row must
        // clear that flag.
        Location copied(loc, true);
        ASSERT_TRUE(Apply(copied, c.row));
        EXPECT_FALSE(copied.IsCopiedFromSystem());
        ASSERT_TRUE(Apply(loc, c.row));
        EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2015);
        EXPECT_NEAR(loc.RADegrees(), 10.5, 1e-12);
        // The expected Dec is taken from the row itself, since precise lies at +60 and rough at
        // -60.
        EXPECT_NEAR(loc.DecDegrees(), c.row->GetDec(), 1e-12);
        // Both rows have RA 10.5 degrees, which is 0.7 hours, so the text is 00 42 00.000 in every
        // case.
        EXPECT_EQ(loc.GetRAText(), "00 42 00.000");
        EXPECT_EQ(loc.GetParallax(), c.parallax);
        EXPECT_EQ(loc.GetParallaxError(), c.error);
        EXPECT_EQ(loc.IsUncertain(), c.uncertain);
        EXPECT_EQ(loc.ParallaxSource(), "TGAS");
        EXPECT_EQ(loc.OlderParallaxes(), c.older);
        // A TGAS row has no radial velocity, so the 5.0 set by Existing must survive.
        EXPECT_EQ(loc.GetRadialVelocity(), 5.0);
        ExpectLineRoundTrip(loc);
    }
    // pmRA already holds the cos(Dec) factor: 100 mas/yr east at Dec 60 is 100 mas/yr.
    Location loc = Existing("");
    ASSERT_TRUE(Apply(loc, &precise));
    EXPECT_NEAR(loc.GetProperMotion(), 100.0, 1e-12);
    EXPECT_NEAR(loc.GetPMAngle(), 90.0, 1e-12);
    // Applying rough over precise: pmra -30 and pmdec -40 give 50 mas/yr heading south-west, at
    // 180 + 36.87 = 216.87 degrees.
    ASSERT_TRUE(Apply(loc, &rough));
    EXPECT_NEAR(loc.GetProperMotion(), 50.0, 1e-12);
    EXPECT_NEAR(loc.GetPMAngle(), 180.0 + std::atan2(30.0, 40.0) / zb::kPiOver180, 1e-9);
}

// Each refusal must leave the whole location equal to its earlier state, and not only the parallax
// fields.
TEST(TGASRowOntoLocation, RefusedRowsChangeNothing) {
    const Location before = Existing("Hip");
    const zb::TGASData unread;
    // A motion beyond what a location can hold.
    const zb::TGASData wild = TGASRow("10.5,0.25,60.0,0.2,22.0,0.3,90000.0,1.0,90000.0,0.8");
    // A null pointer, a row never parsed, and a row whose total motion is about 127279 mas/yr
    // (90000 in each axis) are all refused.
    for (const zb::TGASData* row : {static_cast<const zb::TGASData*>(nullptr), &unread, &wild}) {
        Location loc = before;
        EXPECT_FALSE(Apply(loc, row));
        EXPECT_EQ(loc, before);
    }
}

