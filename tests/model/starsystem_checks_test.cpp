#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "constellation.h"
#include "estimatormaker.h"
#include "starsystem.h"
#include "zb_errors.h"
#include "test_support.h"

namespace {

using zb::BrownDwarfInfo;
using zb::Epoch;
using zb::StarInfo;
using zb::StarSystem;

class StarSystemChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zbtest::InstallComponentTables();
    }
};

StarInfo& Star(StarSystem& sys, int n) { return static_cast<StarInfo&>(*sys.GetStar(n)); }

// A non-Sun system with a main name, a certain parallax and a radial velocity.
std::unique_ptr<StarSystem> NewSystem(int id, const char* name, double parallax, double rv) {
    auto sys = std::make_unique<StarSystem>(id, false);
    EXPECT_TRUE(sys->SetMainName(name));
    EXPECT_TRUE(sys->GetLocation()->SetParallax(parallax, 1.0));
    EXPECT_TRUE(sys->GetLocation()->SetRadialVelocity(rv));
    sys->GetLocation()->SetUncertain(false);
    return sys;
}

void SetStar(StarInfo& star, const char* type, double v) {
    EXPECT_TRUE(star.SetSpectralType(type));
    EXPECT_TRUE(star.SetVisualMagnitude(v));
}

// A component with its own location: the system's copied, then a new parallax (same direction).
void OwnLocation(StarSystem& sys, int n, double parallax) {
    zb::NewStarBase& star = *sys.GetStar(n);
    ASSERT_TRUE(star.SetLocationCopy(sys.GetLocation(), false));
    ASSERT_TRUE(star.GetLocation()->SetParallax(parallax, 1.0));
}

// The shared fixture list; each system is built to pass (or just miss) particular filters.
std::vector<std::unique_ptr<StarSystem>> FixtureList() {
    std::vector<std::unique_ptr<StarSystem>> list;
    list.push_back(std::make_unique<StarSystem>(StarSystem::kSunID, false));

    // Nothing remarkable: 50 mas is 65 ly away.
    auto plain = NewSystem(2, "Plain", 50.0, 20.0);
    SetStar(Star(*plain, 1), "G2V", 9.0);
    EXPECT_TRUE(plain->GetNames()->Add("Gl 2"));
    EXPECT_TRUE(plain->GetNames()->Add("Hip 2"));
    plain->SetNotes("quiet");
    plain->GetLocation()->SetParallaxSource("Hipparcos 2007");
    EXPECT_EQ(plain->AddCluster("Hyades"), 1);
    list.push_back(std::move(plain));

    // No spectral type, radial velocity exactly 0, uncertain parallax, a name set without
    // identifiers; the component's notes mention a flare; 200 mas is 16.3 ly.
    auto untyped = NewSystem(3, "Untyped", 200.0, 0.0);
    EXPECT_TRUE(Star(*untyped, 1).SetVisualMagnitude(10.0));
    untyped->GetLocation()->SetUncertain(true);
    Star(*untyped, 1).SetNotes("Flare seen in 1998");
    list.push_back(std::move(untyped));

    // At 100 mas (10 pc) V is absolute V; V = 4.872 is 0.01 mag fainter than the solar
    // absolute V of 4.862, a V luminosity of 10^(-0.004) = 0.9908.
    auto twin = NewSystem(4, "Twin", 100.0, 5.0);
    SetStar(Star(*twin, 1), "G2V", 4.872);
    EXPECT_TRUE(twin->GetNames()->Add("Gl 4"));
    twin->SetHasProblems(true);
    list.push_back(std::move(twin));

    // A pair: B is an unresolved binary, holds its own J2015 position at 99 mas (0.329 ly
    // behind the system: 3261.56378/99 - 3261.56378/100) and repeats the system's Gl number.
    auto pair = NewSystem(5, "Pair", 100.0, -200.0);
    SetStar(Star(*pair, 1), "K5V", 6.0);
    StarInfo& b = pair->AddStar();
    SetStar(b, "M3V", 9.0);
    EXPECT_TRUE(b.SetArityIndex(2));
    EXPECT_TRUE(pair->GetNames()->Add("Gl 5"));
    EXPECT_TRUE(b.NamesOrCreate().Add("Gl 5"));
    // A Gaia DR2 parallax with an error of 1 mas is uncertain.
    pair->GetLocation()->SetParallaxSource("Gaia DR2");
    OwnLocation(*pair, 2, 99.0);
    EXPECT_TRUE(b.GetLocation()->SetRADecText(Epoch::J2015, "00 00 00.000", "+00 00 00.00"));
    list.push_back(std::move(pair));

    // A red dwarf with a brown dwarf of unknown mass and a third star at the system position.
    auto dwarfs = NewSystem(6, "Dwarfs", 250.0, 30.0);
    SetStar(Star(*dwarfs, 1), "M4.5V", 11.0);
    EXPECT_TRUE(dwarfs->AddBrownDwarf().SetSpectralType("T8"));
    SetStar(dwarfs->AddStarAtSystemLocation(), "M5V", 13.0);
    EXPECT_TRUE(dwarfs->GetNames()->Add("Gl 6"));
    list.push_back(std::move(dwarfs));

    // A triple whose B (99 mas) and C (101 mas) lie 0.329 and 0.323 ly from the system
    // position and 0.652 ly from each other (3261.56378/99 - 3261.56378/101).
    auto triple = NewSystem(7, "Triple", 100.0, 10.0);
    SetStar(Star(*triple, 1), "G8V", 5.0);
    SetStar(triple->AddStar(), "K0V", 6.0);
    SetStar(triple->AddStar(), "K1V", 6.5);
    EXPECT_TRUE(triple->GetNames()->Add("Gl 7"));
    EXPECT_TRUE(Star(*triple, 2).NamesOrCreate().Add("LHS 71"));
    EXPECT_TRUE(Star(*triple, 3).NamesOrCreate().Add("LHS 72"));
    OwnLocation(*triple, 2, 99.0);
    OwnLocation(*triple, 3, 101.0);
    list.push_back(std::move(triple));

    // Without V; "V?" names a luminosity class but no spectral class.
    auto odd = NewSystem(8, "Odd", 20.0, 150.0);
    EXPECT_TRUE(Star(*odd, 1).SetSpectralType("V?"));
    EXPECT_TRUE(odd->GetNames()->Add("Gl 8"));
    list.push_back(std::move(odd));

    for (auto& sys : list) {
        if (!sys->IsSun()) sys->Reestimate(0, false);
    }
    return list;
}

struct Predicate {
    const char* name;
    std::function<bool(const StarSystem&)> test;
};

const std::vector<Predicate>& Predicates() {
    static const std::vector<Predicate> predicates{
        {"UnknownSpectra", [](const StarSystem& s) { return s.HasUnknownSpectra(); }},
        {"LuminosityProblems", [](const StarSystem& s) { return s.HasLuminosityProblems(); }},
        {"UnresolvedBinary", [](const StarSystem& s) { return s.HasUnresolvedBinary(); }},
        {"UnknownMassBrownDwarf", [](const StarSystem& s) { return s.HasUnknownMassBrownDwarf(); }},
        {"ZeroRadialVelocity", [](const StarSystem& s) { return s.HasZeroRadialVelocity(); }},
        {"LargeRadialVelocity", [](const StarSystem& s) { return s.HasLargeRadialVelocity(); }},
        {"ParallaxUncertain", [](const StarSystem& s) { return s.IsParallaxUncertain(); }},
        {"HasProblems", [](const StarSystem& s) { return s.HasProblems(); }},
        {"DifferingEpochs", [](const StarSystem& s) { return s.HasDifferingEpochs(); }},
        {"InternalIDDuplicates", [](const StarSystem& s) { return s.HasInternalIDDuplicates(); }},
        {"LargeInternalDistance 0.1", [](const StarSystem& s) { return s.HasLargeInternalDistance(0.1); }},
        {"LargeInternalDistance 0.4", [](const StarSystem& s) { return s.HasLargeInternalDistance(0.4); }},
        {"LargeInternalDistance 0.7", [](const StarSystem& s) { return s.HasLargeInternalDistance(0.7); }},
        {"CloseToSun 20", [](const StarSystem& s) { return s.IsCloseTo(nullptr, 20.0, -1); }},
        {"FewCatalogNames 0", [](const StarSystem& s) { return s.HasFewCatalogNames(0); }},
        {"FewCatalogNames 1", [](const StarSystem& s) { return s.HasFewCatalogNames(1); }},
        {"SpectralType M", [](const StarSystem& s) { return s.HasSpectralType("M"); }},
        {"Notes flare", [](const StarSystem& s) { return s.AnyNotesContain("flare"); }},
        {"ParallaxSource hip", [](const StarSystem& s) { return s.ParallaxSourceContains("hip"); }},
        {"NoCluster", [](const StarSystem& s) { return s.ClusterCount() == 0; }},
    };
    return predicates;
}

TEST_F(StarSystemChecksTest, FilterPredicatesOverTheFixtureList) {
    // One row per fixture system, one letter per predicate in the order of Predicates().
    //                         Unk Lum Unr BD  RV0 RV+ Unc Prb Epo Dup D.1 D.4 D.7 Cls Fw0 Fw1 SpM Nts Src NoC
    const std::vector<std::string> expected{
        /* Sun     */ "T   T   F   F   T   T   F   F   F   F   F   F   F   T   T   T   F   F   F   T",
        /* Plain   */ "F   F   F   F   F   F   F   F   F   F   F   F   F   F   F   F   F   F   T   F",
        /* Untyped */ "T   F   F   F   T   F   T   F   F   F   F   F   F   T   T   T   F   T   F   T",
        /* Twin    */ "F   T   F   F   F   F   F   T   F   F   F   F   F   F   F   T   F   F   F   T",
        /* Pair    */ "F   F   T   F   F   T   T   F   T   T   T   F   F   F   F   T   T   F   F   T",
        /* Dwarfs  */ "F   F   F   T   F   F   F   F   F   F   F   F   F   T   F   T   T   F   F   T",
        /* Triple  */ "F   F   F   F   F   F   F   F   F   F   T   T   F   F   F   T   F   F   F   T",
        /* Odd     */ "T   T   F   F   F   F   F   F   F   F   F   F   F   F   F   T   F   F   F   T",
    };
    const auto list = FixtureList();
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t s = 0; s < list.size(); ++s) {
        std::string flags;
        for (char c : expected[s]) {
            if (c == 'T' || c == 'F') flags += c;
        }
        ASSERT_EQ(flags.size(), Predicates().size()) << "row " << s;
        for (std::size_t p = 0; p < Predicates().size(); ++p) {
            EXPECT_EQ(Predicates()[p].test(*list[s]), flags[p] == 'T')
                << list[s]->DisplayName() << " / " << Predicates()[p].name;
        }
    }
}

TEST_F(StarSystemChecksTest, LuminosityWindowIsOnePercentEitherSide) {
    // V at 10 pc against the solar absolute V 4.862: 10^(0.4 (4.862 - V)).
    struct Case {
        double v;
        bool kept;
    } cases[] = {
        {4.862, true},   // 1.0000
        {4.872, true},   // 0.9908
        {4.875, false},  // 0.9881
        {4.850, false},  // 1.0111
        {4.855, true},   // 1.0065
    };
    for (const Case& c : cases) {
        auto sys = NewSystem(9, "Window", 100.0, 1.0);
        SetStar(Star(*sys, 1), "G2V", c.v);
        sys->Reestimate(0, false);
        EXPECT_EQ(sys->HasLuminosityProblems(), c.kept) << c.v;
    }
}

TEST_F(StarSystemChecksTest, LuminosityTestSkipsStarsWithoutEstimator) {
    // V present but estimates never computed: nothing to judge.
    auto sys = NewSystem(9, "NoEstimator", 100.0, 1.0);
    SetStar(Star(*sys, 1), "G2V", 4.862);
    EXPECT_FALSE(sys->HasLuminosityProblems());
    // A missing V is a problem with or without an estimator; a brown dwarf has no V to miss.
    sys->AddBrownDwarf();
    EXPECT_FALSE(sys->HasLuminosityProblems());
    sys->AddStar();
    EXPECT_TRUE(sys->HasLuminosityProblems());
}

TEST_F(StarSystemChecksTest, NotesSearchesDifferInCase) {
    auto sys = NewSystem(9, "Notes", 100.0, 1.0);
    sys->SetNotes("Wide Pair");
    EXPECT_TRUE(sys->AnyNotesContain("wide pair"));
    EXPECT_FALSE(sys->NotesContain("wide pair"));  // one base's own notes: case-sensitive
    EXPECT_TRUE(sys->NotesContain("Wide"));
    EXPECT_FALSE(sys->AnyNotesContain(""));
    EXPECT_FALSE(sys->HasSpectralType(""));
    EXPECT_FALSE(sys->ParallaxSourceContains(""));
    // Letters beyond ASCII fold too.
    Star(*sys, 1).SetNotes("Étoile double");
    EXPECT_TRUE(sys->AnyNotesContain("étoile"));
    // Spectral types compare with case.
    ASSERT_TRUE(Star(*sys, 1).SetSpectralType("M2.5Ve"));
    EXPECT_TRUE(sys->HasSpectralType("Ve"));
    EXPECT_FALSE(sys->HasSpectralType("ve"));
}

TEST_F(StarSystemChecksTest, SunFilters) {
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_FALSE(sun.ParallaxSourceContains("a"));
    EXPECT_FALSE(sun.IsParallaxUncertain());
    EXPECT_TRUE(sun.HasZeroRadialVelocity());
    EXPECT_TRUE(sun.HasLargeRadialVelocity());
    EXPECT_TRUE(sun.HasFewCatalogNames(0));
    EXPECT_TRUE(sun.IsCloseTo(nullptr, 0.0, -1));  // both the Sun: distance 0
}

TEST_F(StarSystemChecksTest, CloseToAReference) {
    // 200 mas is 16.31 ly, 100 mas 32.62 ly from the Sun; the two lie along the same line,
    // 16.31 ly apart.
    auto near = NewSystem(2, "Near", 200.0, 1.0);
    auto far = NewSystem(3, "Far", 100.0, 1.0);
    StarSystem sun(StarSystem::kSunID, false);
    const zb::Location* farAt = far->GetLocation();
    EXPECT_TRUE(near->IsCloseTo(farAt, 16.4, -1));
    EXPECT_FALSE(near->IsCloseTo(farAt, 16.2, -1));
    EXPECT_TRUE(sun.IsCloseTo(farAt, 32.7, -1));
    EXPECT_FALSE(sun.IsCloseTo(farAt, 32.5, -1));
    EXPECT_TRUE(near->IsCloseTo(nullptr, 16.4, -1));
    EXPECT_FALSE(near->IsCloseTo(nullptr, 16.2, -1));
    // Without motion the distance at a year is the distance now.
    EXPECT_TRUE(near->IsCloseTo(farAt, 16.4, 3000));
    EXPECT_FALSE(sun.IsCloseTo(farAt, 32.5, 3000));
}

TEST_F(StarSystemChecksTest, ComponentsAtTheSystemPositionAreNotDistant) {
    auto sys = NewSystem(2, "Together", 100.0, 1.0);
    sys->AddStar();
    EXPECT_FALSE(sys->HasLargeInternalDistance(0.0));  // no component has a location
    sys->AddStarAtSystemLocation();
    EXPECT_FALSE(sys->HasLargeInternalDistance(0.0));
    OwnLocation(*sys, 2, 99.0);  // 0.329 ly behind
    EXPECT_TRUE(sys->HasLargeInternalDistance(0.1));
    EXPECT_FALSE(sys->HasLargeInternalDistance(0.33));
}

// ---- Name search ---------------------------------------------------------------------------

TEST_F(StarSystemChecksTest, MatchesNameRules) {
    StarSystem sys(12, false);
    ASSERT_TRUE(sys.SetMainName("Test Pair"));
    ASSERT_TRUE(sys.SetAdditionalNames("Struve 2758, Piazzi's Star"));
    ASSERT_TRUE(sys.SetConstellation(31));  // Cygnus
    ASSERT_TRUE(sys.SetFlamsteedNumber(61));
    ASSERT_TRUE(sys.SetBayerIndex(2));  // Beta
    ASSERT_TRUE(sys.GetNames()->Add("Gl 820"));
    ASSERT_TRUE(Star(sys, 1).NamesOrCreate().Add("LHS 61"));
    StarInfo& b = sys.AddStar();
    ASSERT_TRUE(b.NamesOrCreate().Add("LHS 62"));
    ASSERT_TRUE(b.GetNames()->SetProperName("Test Pair"));

    struct Case {
        const char* text;
        bool found;
        int component;
    } cases[] = {
        {"Gl 820", true, 0},
        {"LHS 61", true, 1},
        {"LHS 62", true, 2},
        {"Test Pair", true, 2},  // B's proper name is matched before the main name
        {"test pair", true, 2},  // ... without regard to case
        {"Test", true, 2},
        {"struve", true, 0},      // additional names: contained, any case
        {"61 cyg", true, 0},      // Flamsteed name: contained, any case
        {"beta cygni", true, 0},  // Bayer name
        {"LHS 63", false, -1},
        {"", false, -1},
    };
    for (const Case& c : cases) {
        int component = 99;
        EXPECT_EQ(sys.MatchesName(c.text, component), c.found) << c.text;
        EXPECT_EQ(component, c.component) << c.text;
    }
}

TEST_F(StarSystemChecksTest, MainNameWinsOverComponentNameSetsAndIsExact) {
    StarSystem sys(13, false);
    ASSERT_TRUE(sys.SetMainName("Two Suns"));
    ASSERT_TRUE(Star(sys, 1).NamesOrCreate().Add("LHS 11"));
    ASSERT_TRUE(sys.AddStar().NamesOrCreate().Add("LHS 12"));
    int component = 99;
    EXPECT_TRUE(sys.MatchesName("Two Suns", component));
    EXPECT_EQ(component, 0);
    EXPECT_FALSE(sys.MatchesName("two suns", component));  // the main name compares exactly
    EXPECT_EQ(component, -1);
    EXPECT_FALSE(sys.MatchesName("Two", component));
}

TEST_F(StarSystemChecksTest, VariableStarNameIsExact) {
    StarSystem sys(14, false);
    ASSERT_TRUE(sys.SetConstellation(31));
    sys.FreeNames();  // the designation is then only reachable through the variable-star name
    EXPECT_EQ(sys.VariableStarName(), "");
    int component = 99;
    EXPECT_FALSE(sys.MatchesName("", component));  // an empty name is no match for an empty text
    EXPECT_EQ(component, -1);
}

TEST_F(StarSystemChecksTest, TheSunIsNeverFoundByName) {
    StarSystem sun(StarSystem::kSunID, false);
    ASSERT_EQ(sun.DisplayName(), "Sol");
    int component = 99;
    EXPECT_FALSE(sun.MatchesName("Sol", component));
    EXPECT_EQ(component, -1);
}

// ---- Pair tests ----------------------------------------------------------------------------

TEST_F(StarSystemChecksTest, SharesCatalogIDAcrossSystemsAndComponents) {
    // Each case puts "Gl 99" in one name set of each system: 0 the system's own, n component n.
    struct Case {
        int mine;
        int theirs;
    } cases[] = {{0, 0}, {1, 0}, {0, 2}, {2, 1}, {2, 2}};
    for (const Case& c : cases) {
        StarSystem a(20, false), b(21, false);
        a.AddStar();
        b.AddStar();
        auto names = [](StarSystem& s, int n) -> zb::StarNames& {
            return n == 0 ? *s.GetNames() : s.GetStar(n)->NamesOrCreate();
        };
        ASSERT_TRUE(names(a, 0).Add("Gl 1"));
        ASSERT_TRUE(names(b, 0).Add("Gl 2"));
        EXPECT_FALSE(a.SharesCatalogID(&b));
        ASSERT_TRUE(names(a, c.mine).Add("Hip 99"));
        ASSERT_TRUE(names(b, c.theirs).Add("Hip 99"));
        EXPECT_TRUE(a.SharesCatalogID(&b)) << c.mine << "/" << c.theirs;
        EXPECT_TRUE(b.SharesCatalogID(&a)) << c.mine << "/" << c.theirs;
    }
    StarSystem a(20, false);
    EXPECT_FALSE(a.SharesCatalogID(nullptr));
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_FALSE(a.SharesCatalogID(&sun));
    EXPECT_FALSE(sun.SharesCatalogID(&a));
}

TEST_F(StarSystemChecksTest, CommonProperMotion) {
    // 10 arcsec apart, motions 500 and 510 mas/yr at 100 and 102 degrees.
    auto a = NewSystem(30, "A", 100.0, 1.0);
    auto b = NewSystem(31, "B", 100.0, 1.0);
    auto far = NewSystem(32, "Far", 100.0, 1.0);
    ASSERT_TRUE(a->GetLocation()->SetRADecText(Epoch::J2000, "10 00 00.000", "+20 00 00.00"));
    ASSERT_TRUE(b->GetLocation()->SetRADecText(Epoch::J2000, "10 00 00.000", "+20 00 10.00"));
    ASSERT_TRUE(far->GetLocation()->SetRADecText(Epoch::J2000, "10 00 00.000", "+21 00 00.00"));
    ASSERT_TRUE(a->GetLocation()->SetProperMotion(500.0, 100.0));
    ASSERT_TRUE(b->GetLocation()->SetProperMotion(510.0, 102.0));
    ASSERT_TRUE(far->GetLocation()->SetProperMotion(500.0, 100.0));
    EXPECT_TRUE(a->CommonProperMotion(b.get(), 60.0, 10.0, 10.0, 50.0));
    EXPECT_FALSE(a->CommonProperMotion(b.get(), 5.0, 10.0, 10.0, 50.0));  // farther than 5"
    EXPECT_FALSE(a->CommonProperMotion(far.get(), 60.0, 10.0, 10.0, 50.0));
    EXPECT_FALSE(a->CommonProperMotion(nullptr, 60.0, 10.0, 10.0, 50.0));
    EXPECT_FALSE(a->CommonProperMotion(a.get(), 60.0, 10.0, 10.0, 50.0));  // same id
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_FALSE(sun.CommonProperMotion(a.get(), 60.0, 10.0, 10.0, 50.0));
    EXPECT_FALSE(a->CommonProperMotion(&sun, 60.0, 10.0, 10.0, 50.0));
}

// ---- Report texts and summaries ------------------------------------------------------------

TEST_F(StarSystemChecksTest, DuplicateIDTextOfAPair) {
    auto sys = NewSystem(5, "Test Pair", 123.4567, 1.0);
    ASSERT_TRUE(sys->GetNames()->Add("Hip 5"));
    ASSERT_TRUE(sys->GetNames()->Add("Gl 5"));
    ASSERT_TRUE(sys->AddStar().NamesOrCreate().Add("LHS 9"));
    EXPECT_EQ(sys->DuplicateIDText(),
              "System 5 ; Test Pair : 2Components , Parallax 123.457 mas\r\n"
              "IDs : Gl 5;Hip 5\r\n"
              " Component 1 : \r\n"
              " Component 2 : LHS 9\r\n");
}

TEST_F(StarSystemChecksTest, DuplicateIDTextOfASingleStar) {
    auto sys = NewSystem(6, "Lonely", 50.0, 1.0);
    ASSERT_TRUE(sys->GetNames()->Add("Gl 6"));
    EXPECT_EQ(sys->DuplicateIDText(), "System 6 ; Lonely : 1Component , Parallax 50.000 mas\r\nIDs : Gl 6\r\n");
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_EQ(sun.DuplicateIDText(), "");
}

TEST_F(StarSystemChecksTest, ProperMotionMatchText) {
    auto sys = NewSystem(42, "Test Triple", 286.0, 1.0);
    ASSERT_TRUE(sys->GetLocation()->SetParallax(286.0, 0.6));
    ASSERT_TRUE(sys->GetLocation()->SetRADecText(Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    ASSERT_TRUE(sys->GetLocation()->SetProperMotion(5281.4, 51.94));
    sys->AddStar();
    sys->AddStar();
    EXPECT_EQ(sys->ProperMotionMatchText(),
              "System 42 ; Test Triple : 3\r\n"
              "RA: 21 06 53.940Dec: +38 44 57.90 | Parallax: 286.00\u00B10.60 mas\r\n"
              "Proper Motion: 5281.40mas/yr at 51.9\u00B0\r\n");
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_EQ(sun.ProperMotionMatchText(), "");
}

TEST_F(StarSystemChecksTest, StarSummaryLines) {
    auto sys = NewSystem(7, "Test Pair", 100.0, 1.0);
    SetStar(Star(*sys, 1), "K5V", 5.21);
    ASSERT_TRUE(sys->AddBrownDwarf().SetSpectralType("T8"));
    SetStar(sys->AddStar(), "DA2", 12.346);
    sys->AddStar();  // no type, no V
    EXPECT_EQ(sys->StarSummaryLine(1), "Test Pair A | K5V | Ordinary Star | V:5.21");
    EXPECT_EQ(sys->StarSummaryLine(2), "Test Pair B | T8 | Brown Dwarf");
    EXPECT_EQ(sys->StarSummaryLine(3), "Test Pair C | DA2 | White Dwarf | V:12.35");
    EXPECT_EQ(sys->StarSummaryLine(4), "Test Pair D |  | Unknown");

    auto single = NewSystem(8, "Lonely", 100.0, 1.0);
    SetStar(Star(*single, 1), "M3.5V", 11.0);
    EXPECT_EQ(single->StarSummaryLine(1), "Lonely | M3.5V | Red Dwarf | V:11.00");

    EXPECT_THROW(single->StarSummaryLine(0), zb::AssertionFailure);
    EXPECT_THROW(single->StarSummaryLine(2), zb::AssertionFailure);
    EXPECT_THROW(single->StarPositionSummary(2), zb::AssertionFailure);
}

TEST_F(StarSystemChecksTest, StarPositionSummaries) {
    // 06 45 08.917 = 101.287154 deg, -16 42 58.02 = -16.716117 deg (h x 15, d + m/60 + s/3600).
    auto sys = NewSystem(9, "Sirius", 379.21, 1.0);
    zb::Location& at = *sys->GetLocation();
    ASSERT_TRUE(at.SetRADecText(Epoch::J2000, "06 45 08.917", "-16 42 58.02"));
    ASSERT_TRUE(at.SetParallax(379.21, 1.58));
    ASSERT_TRUE(at.SetProperMotion(1339.4, 204.06));
    ASSERT_TRUE(sys->GetNames()->Add("Hip 32349"));
    ASSERT_TRUE(sys->GetNames()->Add("Gl 244"));

    const std::string systemText =
        "RA: 101.28715\u00B0, Dec: -16.71612\u00B0\r\n"
        "Pllx: 379.210\u00B11.580\r\n"
        "Proper Motion: 1339.40 at 204.1\u00B0";
    // A single star shows the system's name set.
    EXPECT_EQ(sys->StarPositionSummary(1), "Gl 244;Hip 32349\r\n" + systemText);

    // Of a pair, A has no name set of its own; B has one and its own position.
    BrownDwarfInfo& b = sys->AddBrownDwarf();
    ASSERT_TRUE(b.NamesOrCreate().Add("LHS 1848"));
    ASSERT_TRUE(b.SetLocationCopy(&at, false));
    ASSERT_TRUE(b.GetLocation()->SetRADecText(Epoch::J2000, "06 45 09.000", "-16 43 00.00"));
    ASSERT_TRUE(b.GetLocation()->SetParallax(380.0, 2.0));
    ASSERT_TRUE(b.GetLocation()->SetProperMotion(1340.0, 204.0));
    EXPECT_EQ(sys->StarPositionSummary(1), "SYSN: Gl 244;Hip 32349\r\n" + systemText);
    // 06 45 09 = 101.2875 deg, -16 43 00 = -16.716667 deg.
    EXPECT_EQ(sys->StarPositionSummary(2),
              "LHS 1848\r\n"
              "RA: 101.28750\u00B0, Dec: -16.71667\u00B0\r\n"
              "Pllx: 380.000\u00B12.000\r\n"
              "Proper Motion: 1340.00 at 204.0\u00B0");

    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_EQ(sun.StarPositionSummary(1), "");
}

TEST_F(StarSystemChecksTest, ChecksChangeNothing) {
    auto list = FixtureList();
    std::vector<std::string> before;
    for (const auto& sys : list) {
        std::string out;
        sys->WriteToFile(out);
        before.push_back(out);
    }
    for (const auto& sys : list) {
        for (const Predicate& p : Predicates()) p.test(*sys);
        for (int n = 1; n <= sys->StarCount(); ++n) {
            sys->StarSummaryLine(n);
            sys->StarPositionSummary(n);
        }
        sys->DuplicateIDText();
        sys->ProperMotionMatchText();
        for (const auto& other : list) sys->SharesCatalogID(other.get());
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string out;
        list[i]->WriteToFile(out);
        EXPECT_EQ(out, before[i]) << i;
    }
}

}  // namespace
