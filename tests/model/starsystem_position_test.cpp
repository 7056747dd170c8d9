// Moving a system's position: the constellation follows the position unless the user chose it
// (a pick remembered until the user picks the position's own or takes the one found; one found
// apart from the position at a move, as a list file's, counts as chosen); the names built on it
// follow with it. A move is judged by the value as the list file holds it, not by its text.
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

// What a degrees entry or a typed Dec does: the RA of 10 UMa, Dec in degrees.
bool MoveDecTo(StarSystem& sys, double dec) { return MoveTo(sys, zbtest::kTenUMaRADegrees, dec); }

// The slip and its correction: Dec typed as +47 47 00 (that place lies in Ursa Major, so either
// rule keeps Ursa Major there), then +41 47 00 again. A constellation picked in the run, or read
// from a list file apart from its position, stays through both, typed or entered in degrees, and
// in the record written and read back: never "10 Lyncis".
TEST_F(StarSystemPositionTest, AChoiceStaysThroughASlipAndItsCorrection) {
    constexpr double kSlipDec = 47.0 + 47.0 / 60.0;
    ASSERT_EQ(zb::SkyBounds().FindConstellation(zbtest::kTenUMaRADegrees, kSlipDec, zb::Epoch::J2000),
              zbtest::kUrsaMajor);
    const auto typed = [](StarSystem& s, const char* dec) {
        return s.MovePosition([&](Location& at) { return at.SetRADecText(zb::Epoch::J2000, zbtest::kTenUMaRA, dec); });
    };
    struct Way {
        const char* what;
        std::function<bool(StarSystem&, bool slip)> move;
    };
    const Way ways[] = {
        {"typed", [&](StarSystem& s, bool slip) { return typed(s, slip ? "+47 47 00" : "+41 47 00"); }},
        {"in degrees", [](StarSystem& s, bool slip) { return MoveDecTo(s, slip ? kSlipDec : zbtest::kTenUMaDecDegrees); }},
    };
    struct Choice {
        const char* what;
        std::function<void(StarSystem&)> make;
    };
    const Choice choices[] = {
        {"read from a file", [](StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s)); }},
        {"picked in the run",
         [](StarSystem& s) {
             ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s));
             ASSERT_TRUE(s.PickConstellation(zbtest::kLynx));  // the position's own first
             ASSERT_FALSE(s.ConstellationChosen());
             ASSERT_TRUE(s.PickConstellation(zbtest::kUrsaMajor));
             ASSERT_TRUE(s.ConstellationChosen());
         }},
    };
    for (const Choice& choice : choices) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(choice.what) + ", " + way.what);
            StarSystem sys(93, false);
            ASSERT_NO_FATAL_FAILURE(choice.make(sys));
            ASSERT_TRUE(way.move(sys, true));
            EXPECT_EQ(sys.Constellation(), zbtest::kUrsaMajor);
            EXPECT_TRUE(sys.ConstellationChosen());
            ASSERT_TRUE(way.move(sys, false));
            EXPECT_EQ(sys.GetLocation()->GetDecText(), zbtest::kTenUMaDec);
            EXPECT_EQ(sys.Constellation(), zbtest::kUrsaMajor);
            EXPECT_EQ(sys.DisplayName(), "10 Ursae Majoris");
            const auto reread = zbtest::ReadSystem(zbtest::Written(sys));
            EXPECT_EQ(reread->Constellation(), zbtest::kUrsaMajor);
            EXPECT_EQ(reread->DisplayName(), "10 Ursae Majoris");
        }
    }
}

// What makes and ends a choice, and what a move does after each: a pick while the new system's
// default position stands (Pisces, in which 00 00 00 +00 lies) or of another constellation than
// the position's; a pick of the position's own and Find Constellation taken end it, so the
// constellation follows there and back (Lynx, Ursa Major, Lynx); Find Constellation declined
// keeps the stored one as a choice. The Bayer name follows exactly when the constellation does.
TEST_F(StarSystemPositionTest, APickIsAChoiceUntilThePositionsOwnIsPickedOrTaken) {
    constexpr double kSlipDec = 47.0 + 47.0 / 60.0;
    // Orion holds RA 05 00 00, Dec +10 (75 degrees, J2000).
    constexpr int kOrion = 60;
    ASSERT_EQ(zb::SkyBounds().FindConstellation(75.0, 10.0, zb::Epoch::J2000), kOrion);
    struct Step {
        std::function<void(StarSystem&)> act;
        int constellation;
        const char* name;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const auto pick = [](int c) { return [c](StarSystem& s) { ASSERT_TRUE(s.PickConstellation(c)); }; };
    const auto to = [](double ra, double dec) { return [=](StarSystem& s) { ASSERT_TRUE(MoveTo(s, ra, dec)); }; };
    const auto toDec = [](double dec) { return [=](StarSystem& s) { ASSERT_TRUE(MoveDecTo(s, dec)); }; };
    // 10 UMa's place and Ursa Major, as a list file holds them, shown by the Bayer name.
    const auto umaPlace = [](StarSystem& s) {
        ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s));
        ASSERT_TRUE(s.SetPreferredName(2));
    };
    const std::vector<Case> cases = {
        {"a new system, Pisces picked before its first position",
         {{pick(zbtest::kPisces), zbtest::kPisces, "Alpha Piscium"},
          {to(75.0, 10.0), zbtest::kPisces, "Alpha Piscium"},
          {to(75.5, 10.0), zbtest::kPisces, "Alpha Piscium"}}},
        {"a new system, Taurus picked before its first position",
         {{pick(78), 78, "Alpha Tauri"}, {to(75.0, 10.0), 78, "Alpha Tauri"}}},
        {"a new system, nothing picked", {{to(75.0, 10.0), kOrion, "Alpha Orionis"}}},
        // Ursa Major picked at a Lynx place is a choice, which the pick of Lynx ends.
        {"the position's own picked after a choice: it follows there and back",
         {{umaPlace, zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {pick(zbtest::kUrsaMajor), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {pick(zbtest::kLynx), zbtest::kLynx, "Alpha Lyncis"},
          {toDec(kSlipDec), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {toDec(zbtest::kTenUMaDecDegrees), zbtest::kLynx, "Alpha Lyncis"}}},
        {"Find Constellation taken after a choice",
         {{umaPlace, zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {pick(zbtest::kUrsaMajor), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {[](StarSystem& s) { ASSERT_TRUE(s.AcceptFoundConstellation(s.PositionConstellation())); }, zbtest::kLynx,
           "Alpha Lyncis"},
          {toDec(kSlipDec), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {toDec(zbtest::kTenUMaDecDegrees), zbtest::kLynx, "Alpha Lyncis"}}},
        {"Find Constellation declined where the stored one is another",
         {{to(zbtest::kTenUMaRADegrees, kSlipDec), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {pick(zbtest::kUrsaMajor), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {toDec(zbtest::kTenUMaDecDegrees), zbtest::kLynx, "Alpha Lyncis"},
          {pick(zbtest::kUrsaMajor), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {[](StarSystem& s) { s.DeclineFoundConstellation(s.PositionConstellation()); }, zbtest::kUrsaMajor,
           "Alpha Ursae Majoris"},
          {toDec(kSlipDec), zbtest::kUrsaMajor, "Alpha Ursae Majoris"},
          {toDec(zbtest::kTenUMaDecDegrees), zbtest::kUrsaMajor, "Alpha Ursae Majoris"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarSystem sys(94, false);
        ASSERT_TRUE(sys.SetBayerIndex(1));
        ASSERT_TRUE(sys.SetPreferredName(2));
        int number = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(++number);
            ASSERT_NO_FATAL_FAILURE(step.act(sys));
            EXPECT_EQ(sys.Constellation(), step.constellation);
            EXPECT_EQ(sys.DisplayName(), step.name);
        }
    }
}

// A Gaia DR2 match that puts a system 0.0002" east of the Pegasus/Pisces boundary, whose RA the
// list file holds as 00 14 57.368, a Pegasus place. The constellation is that of the position as
// the file holds it, so a typed RA afterwards gives the same with and without a save and reopen
// in between: "Alpha Pegasi" after the match, in memory and reopened alike.
TEST_F(StarSystemPositionTest, ASaveAndReopenChangesNothingOfWhatFollows) {
    constexpr double kEastOfBoundaryRA = 3.7390353;
    // The premise, from the boundaries themselves: the value held lies in Pisces, its text in Pegasus.
    ASSERT_EQ(zb::SkyBounds().FindConstellation(kEastOfBoundaryRA, zbtest::kBoundaryDec, zb::Epoch::J2015_5),
              zbtest::kPisces);
    Location written;
    ASSERT_TRUE(written.SetRADecDegrees(zb::Epoch::J2015_5, kEastOfBoundaryRA, zbtest::kBoundaryDec));
    ASSERT_EQ(written.GetRAText(), "00 14 57.368");
    ASSERT_EQ(zb::SkyBounds().FindConstellation(written.WrittenPosition().raDegrees, zbtest::kBoundaryDec,
                                                zb::Epoch::J2015_5),
              zbtest::kPegasus);
    for (const bool reopen : {false, true}) {
        for (const bool keepOld : {false, true}) {
            SCOPED_TRACE(std::string(reopen ? "saved and reopened" : "in memory") + (keepOld ? ", keep old" : ""));
            StarSystem matched(95, false);
            ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(matched));
            ASSERT_TRUE(matched.SetBayerIndex(1));
            ASSERT_TRUE(matched.SetPreferredName(2));
            ASSERT_TRUE(matched.GetLocation()->SetParallax(548.0, 0.5));
            ASSERT_TRUE(matched.ApplyGaiaDR2Match(1, zbtest::BarnardGaiaDR2At(kEastOfBoundaryRA, zbtest::kBoundaryDec),
                                                  keepOld));
            ASSERT_EQ(matched.GetLocation()->GetRAText(), "00 14 57.368");
            EXPECT_EQ(matched.Constellation(), zbtest::kPegasus);
            EXPECT_EQ(matched.DisplayName(), "Alpha Pegasi");
            std::unique_ptr<StarSystem> reread;
            StarSystem* sys = &matched;
            if (reopen) {
                reread = zbtest::ReadSystem(zbtest::Written(matched));
                sys = reread.get();
            }
            EXPECT_EQ(sys->Constellation(), zbtest::kPegasus);
            ASSERT_TRUE(sys->MovePosition(
                [](Location& at) { return at.SetRADecText(zb::Epoch::J2015_5, "00 14 56.368", "+20 00 00.00"); }));
            EXPECT_EQ(sys->Constellation(), zbtest::kPegasus);
            EXPECT_EQ(sys->DisplayName(), "Alpha Pegasi");
        }
    }
}

// A component's export name (designation and the genitive of the constellation of its own
// position) judges that position as the list file holds it too: at 0.0002" east of the Pegasus /
// Pisces boundary, written as a Pegasus place, it is "Alpha Pegasi" before and after a save and
// reopen, never "Alpha Piscium" from the finer value.
TEST_F(StarSystemPositionTest, AComponentsExportNameJudgesItsPositionAsTheFileHoldsIt) {
    StarSystem sys(96, false);
    ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(sys));
    zb::StarInfo& companion = sys.AddStar();
    ASSERT_TRUE(companion.NamesOrCreate().SetDesignation("Alpha"));
    ASSERT_TRUE(companion.SetLocationCopy(sys.GetLocation(), false));
    ASSERT_TRUE(companion.GetLocation()->SetRADecDegrees(zb::Epoch::J2015_5, 3.7390353, zbtest::kBoundaryDec));
    ASSERT_EQ(zb::SkyBounds().FindConstellation(3.7390353, zbtest::kBoundaryDec, zb::Epoch::J2015_5), zbtest::kPisces);
    std::string name;
    ASSERT_TRUE(companion.BayerOrProperName(name, zbtest::kPisces));
    EXPECT_EQ(name, "Alpha Pegasi");
    const auto reread = zbtest::ReadSystem(zbtest::Written(sys));
    ASSERT_TRUE(reread->GetStar(2)->BayerOrProperName(name, zbtest::kPisces));
    EXPECT_EQ(name, "Alpha Pegasi");
}

}  // namespace
