// Moving a system's position: the constellation follows the position only where it was the old
// position's (or still the new system's default); one the user chose apart from the position
// stays, and so does the name built on it. A move is judged by the value, not by its text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "changecounter.h"
#include "constellation.h"
#include "newlocation.h"
#include "starsystem.h"
#include "test_support.h"

namespace {

using zb::Location;
using zb::StarSystem;

class StarSystemPositionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
};

// Moves the system to the J2000 position in degrees.
bool MoveTo(StarSystem& sys, double ra, double dec) {
    return sys.MovePosition([&](Location& at) { return at.SetRADecDegrees(zb::Epoch::J2000, ra, dec); });
}

TEST_F(StarSystemPositionTest, TheConstellationFollowsOnlyWhereItWasThePositionsOwn) {
    constexpr int kAndromeda = 1;
    // RA 00 00 00, Dec +00, the new system's default position, lies in Pisces.
    ASSERT_EQ(zb::SkyBounds().FindConstellation(0.0, 0.0, zb::Epoch::J2000), zbtest::kPisces);
    struct Case {
        const char* what;
        std::function<void(StarSystem&)> before;
        double ra, dec;
        int constellation;
        const char* name;  // the name shown afterwards
    };
    const double north = zbtest::kTenUMaDecDegrees + 0.5 / 3600.0;
    const std::vector<Case> cases = {
        {"chosen apart, moved half an arcsecond",
         [](StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s)); }, zbtest::kTenUMaRADegrees,
         north, zbtest::kUrsaMajor, "10 Ursae Majoris"},
        {"chosen apart, moved across the boundary into Pisces",
         [](StarSystem& s) {
             ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(s));
             ASSERT_TRUE(s.SetConstellation(zbtest::kUrsaMajor));
         },
         zbtest::kPiscesRA, zbtest::kBoundaryDec, zbtest::kUrsaMajor, "10 Ursae Majoris"},
        {"the position's, moved across the boundary",
         [](StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(s)); }, zbtest::kPiscesRA,
         zbtest::kBoundaryDec, zbtest::kPisces, "10 Piscium"},
        {"a new system's defaults, given a position", [](StarSystem&) {}, zbtest::kTenUMaRADegrees,
         zbtest::kTenUMaDecDegrees, zbtest::kLynx, "10 Lyncis"},
        {"a new system whose constellation was picked first",
         [](StarSystem& s) { ASSERT_TRUE(s.SetConstellation(zbtest::kUrsaMajor)); }, zbtest::kTenUMaRADegrees,
         zbtest::kTenUMaDecDegrees, zbtest::kUrsaMajor, "10 Ursae Majoris"},
        // The default position given again is no move: Andromeda stays, though it lies in Pisces.
        {"a new system given its own position", [](StarSystem&) {}, 0.0, 0.0, kAndromeda, "10 Andromedae"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarSystem sys(90, false);
        ASSERT_NO_FATAL_FAILURE(c.before(sys));
        ASSERT_TRUE(sys.SetFlamsteedNumber(10));
        ASSERT_TRUE(sys.SetPreferredName(3));
        ASSERT_TRUE(MoveTo(sys, c.ra, c.dec));
        EXPECT_EQ(sys.Constellation(), c.constellation);
        EXPECT_EQ(sys.DisplayName(), c.name);
        const auto reread = zbtest::ReadSystem(zbtest::Written(sys));
        EXPECT_EQ(reread->Constellation(), c.constellation);
        EXPECT_EQ(zbtest::Written(*reread), zbtest::Written(sys));
    }
}

// A write that leaves the position's value and epoch as they were moves nothing: the list is not
// marked. One that moves only the epoch is a move.
TEST_F(StarSystemPositionTest, AMoveIsAChangeOfValue) {
    zb::ChangeCounter counter;
    StarSystem sys(91, false);
    ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(sys));
    sys.AttachCounterDeep(&counter);
    const auto write = [&sys](zb::Epoch epoch, const char* ra, const char* dec) {
        return sys.MovePosition([&](Location& at) { return at.SetRADecText(epoch, ra, dec); });
    };
    // Fewer digits, the same value.
    EXPECT_TRUE(write(zb::Epoch::J2000, "09 00 38.4", "+41 47 00"));
    EXPECT_FALSE(counter.Modified());
    // Refused: nothing moved.
    EXPECT_FALSE(write(zb::Epoch::J2000, "25 00 00", "+41 47 00"));
    EXPECT_FALSE(counter.Modified());
    EXPECT_EQ(sys.GetLocation()->GetRAText(), zbtest::kTenUMaRA);
    // Another epoch at the same RA and Dec is another place.
    EXPECT_TRUE(write(zb::Epoch::J2015_5, zbtest::kTenUMaRA, zbtest::kTenUMaDec));
    EXPECT_TRUE(counter.Modified());
    EXPECT_EQ(sys.Constellation(), zbtest::kUrsaMajor);
}

// The location frame's test of typed texts: the same value to the digits the texts hold.
TEST_F(StarSystemPositionTest, TypedTextsReadAsTheShownPosition) {
    Location at;
    ASSERT_TRUE(at.SetRADecDegrees(zb::Epoch::J2000, zbtest::kPegasusRA, -20.0));
    ASSERT_EQ(at.GetRAText(), "00 14 56.640");
    ASSERT_EQ(at.GetDecText(), "-20 00 00.00");
    // Finer than its texts: 56.6396 s shows as 56.640.
    Location finer;
    ASSERT_TRUE(finer.SetRADecText(zb::Epoch::J2000, "00 14 56.6396", "-20 00 00.00"));
    ASSERT_EQ(finer.GetRAText(), "00 14 56.640");
    struct Case {
        const Location* location;
        zb::Epoch epoch;
        const char* ra;
        const char* dec;
        bool same;
    } cases[] = {
        {&at, zb::Epoch::J2000, "00 14 56.640", "-20 00 00.00", true},
        {&at, zb::Epoch::J2000, "00 14 56.64", "-20 00 00", true},
        {&at, zb::Epoch::J2000, "0 14 56.64", "-20 0 0.0", true},
        {&finer, zb::Epoch::J2000, "00 14 56.640", "-20 00 00.00", true},
        {&at, zb::Epoch::J2015_5, "00 14 56.640", "-20 00 00.00", false},
        {&at, zb::Epoch::J2000, "00 14 56.641", "-20 00 00.00", false},
        {&at, zb::Epoch::J2000, "00 14 56.640", "+20 00 00.00", false},
        {&at, zb::Epoch::J2000, "00 14 56.640", "-20 00 00.01", false},
        {&at, zb::Epoch::J2000, "24 14 56.640", "-20 00 00.00", false},  // does not read
        {&at, zb::Epoch::J2000, "", "-20 00 00.00", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.location->SamePosition(c.epoch, c.ra, c.dec), c.same) << c.ra << " " << c.dec;
    }
}

// Swapping the first component with a second of its own location makes that location the
// system's: a constellation chosen apart stays, one that was the position's follows.
TEST_F(StarSystemPositionTest, ASwapMovesThePositionByTheSameRule) {
    struct Case {
        const char* what;
        std::function<void(StarSystem&)> place;
        double companionRA, companionDec;
        int constellation;
    };
    const std::vector<Case> cases = {
        {"chosen apart, the companion 2 arcseconds north, also in Lynx",
         [](StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s)); }, zbtest::kTenUMaRADegrees,
         zbtest::kTenUMaDecDegrees + 2.0 / 3600.0, zbtest::kUrsaMajor},
        {"the position's, the companion across the boundary",
         [](StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(s)); }, zbtest::kPiscesRA,
         zbtest::kBoundaryDec, zbtest::kPisces},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarSystem sys(92, false);
        ASSERT_NO_FATAL_FAILURE(c.place(sys));
        const int before = sys.Constellation();
        zb::StarInfo& companion = sys.AddStar();
        ASSERT_TRUE(companion.SetLocationCopy(sys.GetLocation(), false));
        ASSERT_TRUE(companion.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, c.companionRA, c.companionDec));

        ASSERT_TRUE(sys.SwapStarWithNext(1));
        EXPECT_NEAR(sys.GetLocation()->DecDegrees(), c.companionDec, 1e-6);
        EXPECT_EQ(sys.Constellation(), c.constellation);
        const auto reread = zbtest::ReadSystem(zbtest::Written(sys));
        EXPECT_EQ(reread->Constellation(), c.constellation);
        EXPECT_EQ(zbtest::Written(*reread), zbtest::Written(sys));

        // Swapped back, the system stands where it stood, with the constellation it had.
        ASSERT_TRUE(sys.SwapStarWithNext(1));
        EXPECT_EQ(sys.Constellation(), before);
    }
}

}  // namespace
