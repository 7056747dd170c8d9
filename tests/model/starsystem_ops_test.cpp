#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "constellation.h"
#include "df_strings.h"
#include "estimatormaker.h"
#include "gaiadr2base.h"
#include "namingtables.h"
#include "starsystem.h"
#include "zb_errors.h"
#include "test_support.h"

namespace {

using zb::BrownDwarfInfo;
using zb::GaiaDR2Star;
using zb::StarInfo;
using zb::StarSystem;

class StarSystemOpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zbtest::InstallComponentTables();
    }
};

StarInfo& StarAt(StarSystem& sys, int n) { return static_cast<StarInfo&>(*sys.GetStar(n)); }

std::string IDs(const zb::StarNames* names) { return names ? names->IDsText() : std::string("(none)"); }

std::string Letters(const StarSystem& sys) {
    std::string text;
    for (int n = 1; n <= sys.StarCount(); ++n) text += "[" + sys.GetStar(n)->GetComponent() + "]";
    return text;
}

std::unique_ptr<StarSystem> Single(int id, const std::vector<std::string>& ids, double parallax) {
    auto sys = std::make_unique<StarSystem>(id, false);
    for (const auto& text : ids) EXPECT_TRUE(sys->GetNames()->Add(text));
    EXPECT_TRUE(sys->GetLocation()->SetParallax(parallax, 0.5));
    return sys;
}

// ---- Merge -------------------------------------------------------------------------------

TEST_F(StarSystemOpsTest, MergingSingleIntoSingleLettersAAndBAndMovesComponentIDs) {
    auto target = Single(10, {"Gl 820", "LHS 5"}, 100.0);
    target->SetNotes("first");
    ASSERT_TRUE(target->SetAdditionalNames("Alpha"));
    auto source = Single(11, {"LHS 6"}, 98.0);
    source->SetNotes("second");
    ASSERT_TRUE(source->SetAdditionalNames("Beta"));
    ASSERT_TRUE(source->SetVexlorName("Vex"));
    source->SetHasPlanets(true);
    source->SetHasProblems(true);

    ASSERT_TRUE(target->MergeFrom(*source));
    EXPECT_EQ(source->StarCount(), 0);
    EXPECT_FALSE(source->HasLocation());
    ASSERT_EQ(target->StarCount(), 2);
    EXPECT_EQ(Letters(*target), "[A][B]");
    // "Gl" names the whole system; "LHS" one star, so it moves to component A.
    EXPECT_EQ(IDs(target->GetNames()), "Gl 820");
    EXPECT_EQ(IDs(target->GetStar(1)->GetNames()), "LHS 5");
    EXPECT_EQ(IDs(target->GetStar(2)->GetNames()), "LHS 6");
    // B brings the source's position as its own, not linked to the system.
    ASSERT_TRUE(target->GetStar(2)->HasLocation());
    EXPECT_EQ(target->GetStar(2)->GetLocation()->GetParallax(), 98.0);
    EXPECT_FALSE(target->GetStar(2)->GetLocation()->IsCopiedFromSystem());
    EXPECT_EQ(target->GetLocation()->GetParallax(), 100.0);

    EXPECT_EQ(target->Notes(), "first\r\n\r\nsecond");
    EXPECT_EQ(target->AdditionalNames(), "Alpha, Beta");
    EXPECT_EQ(target->VexlorNameText(), "Vex");
    EXPECT_TRUE(target->HasPlanets());
    EXPECT_TRUE(target->HasProblems());
    EXPECT_FALSE(target->SpareFlag());
    EXPECT_FALSE(target->HasSimbadData());
}

// A single system's component may hold a name set of its own (a saved list can). Moving the
// system's star identifiers into it must not overwrite its own one of the same catalogue:
// that identifier stays with the system instead, so neither is lost.
TEST_F(StarSystemOpsTest, MergingIntoSingleKeepsTheFirstComponentsOwnIdentifiers) {
    auto target = Single(12, {"Gl 820", "LHS 5", "Hip 1000"}, 100.0);
    ASSERT_TRUE(StarAt(*target, 1).NamesOrCreate().Add("LHS 1"));
    auto source = Single(13, {"LHS 6"}, 98.0);
    ASSERT_TRUE(target->MergeFrom(*source));
    ASSERT_EQ(target->StarCount(), 2);
    EXPECT_EQ(IDs(target->GetStar(1)->GetNames()), "Hip 1000;LHS 1");
    EXPECT_EQ(IDs(target->GetNames()), "Gl 820;LHS 5");
    EXPECT_EQ(IDs(target->GetStar(2)->GetNames()), "LHS 6");
}

TEST_F(StarSystemOpsTest, MergingTwoComponentSourceSuffixesItsIDsAndKeepsLettersDistinct) {
    auto target = Single(20, {"Gl 1"}, 100.0);
    target->AddStar();  // A, B
    auto source = Single(21, {"LHS 7"}, 50.0);
    StarInfo& own = source->AddStar();  // A, B; B has its own position
    own.SetLocationCopy(source->GetLocation(), true);
    ASSERT_TRUE(own.GetLocation()->SetParallax(49.0, 0.3));
    source->SetNotes("");

    ASSERT_TRUE(target->MergeFrom(*source));
    ASSERT_EQ(target->StarCount(), 4);
    // The source's A and B would repeat the target's: they get the next free letters.
    EXPECT_EQ(Letters(*target), "[A][B][C][D]");
    // The copies carry the letter each star had in the source.
    EXPECT_EQ(IDs(target->GetStar(3)->GetNames()), "LHS 7 A");
    EXPECT_EQ(IDs(target->GetStar(4)->GetNames()), "LHS 7 B");
    // The target was not single: its identifiers stay with the system.
    EXPECT_EQ(IDs(target->GetNames()), "Gl 1");
    EXPECT_EQ(target->GetStar(1)->GetNames(), nullptr);
    // A star without a position takes a copy of its old system's; one with its own keeps it,
    // no longer linked to a system it has left.
    EXPECT_EQ(target->GetStar(3)->GetLocation()->GetParallax(), 50.0);
    EXPECT_FALSE(target->GetStar(3)->GetLocation()->IsCopiedFromSystem());
    EXPECT_EQ(target->GetStar(4)->GetLocation()->GetParallax(), 49.0);
    EXPECT_FALSE(target->GetStar(4)->GetLocation()->IsCopiedFromSystem());
    EXPECT_EQ(target->Notes(), "");
}

TEST_F(StarSystemOpsTest, MergingIntoSingleFromDoubleStillGivesDistinctLetters) {
    auto target = Single(30, {}, 10.0);
    auto source = Single(31, {}, 10.0);
    source->AddStar();
    ASSERT_TRUE(target->MergeFrom(*source));
    EXPECT_EQ(Letters(*target), "[A][B][C]");
}

TEST_F(StarSystemOpsTest, MergeRefusals) {
    StarSystem sun(StarSystem::kSunID, false);
    auto a = Single(40, {"LHS 1"}, 10.0);
    auto sameID = Single(40, {"LHS 2"}, 10.0);
    struct Case {
        const char* what;
        StarSystem* target;
        StarSystem* source;
    } cases[] = {
        {"into the Sun", &sun, a.get()},
        {"the Sun into another", a.get(), &sun},
        {"itself", a.get(), a.get()},
        {"same id", a.get(), sameID.get()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.target->MergeFrom(*c.source)) << c.what;
        EXPECT_EQ(c.target->StarCount(), 1) << c.what;
        EXPECT_EQ(c.source->StarCount(), 1) << c.what;
    }
    EXPECT_EQ(IDs(a->GetNames()), "LHS 1");
}

// ---- Extract -----------------------------------------------------------------------------

TEST_F(StarSystemOpsTest, ExtractingFromSingleHandsOverNamesAndPosition) {
    auto sys = Single(50, {"LHS 9"}, 77.0);
    auto stars = sys->ExtractStars();
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(sys->StarCount(), 0);
    EXPECT_FALSE(sys->HasLocation());
    ASSERT_TRUE(stars[0]->HasLocation());
    EXPECT_EQ(stars[0]->GetLocation()->GetParallax(), 77.0);
    EXPECT_EQ(IDs(stars[0]->GetNames()), "LHS 9");
    EXPECT_EQ(IDs(sys->GetNames()), "LHS 9");  // a copy: the system keeps its own
}

// A component's own identifier is its own: the system's identifier of the same catalogue
// belongs to another star (here the primary) and must not overwrite it on the way out.
TEST_F(StarSystemOpsTest, ExtractingKeepsAComponentsOwnIdentifierOfASystemCatalogue) {
    auto sys = Single(52, {"Hip 1000", "Gl 820"}, 100.0);
    StarInfo& b = sys->AddStar();
    ASSERT_TRUE(b.NamesOrCreate().Add("Hip 1001"));
    auto stars = sys->ExtractStars();
    ASSERT_EQ(stars.size(), 2u);
    // A has no identifiers of its own: both system ones with its letter.
    EXPECT_EQ(IDs(stars[0]->GetNames()), "Gl 820 A;Hip 1000 A");
    // B keeps Hip 1001 and gains only the Gliese one.
    EXPECT_EQ(IDs(stars[1]->GetNames()), "Gl 820 B;Hip 1001");

    // A single component with a name set of its own keeps its identifier the same way.
    auto single = Single(53, {"Hip 2000", "LHS 3"}, 50.0);
    ASSERT_TRUE(StarAt(*single, 1).NamesOrCreate().Add("Hip 2001"));
    auto one = single->ExtractStars();
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(IDs(one[0]->GetNames()), "Hip 2001;LHS 3");
}

// Merging a source whose second component has its own identifier keeps it in the target.
TEST_F(StarSystemOpsTest, MergingKeepsTheSourceComponentsOwnIdentifiers) {
    auto target = Single(54, {"Gl 1"}, 100.0);
    target->AddStar();
    auto source = Single(55, {"Hip 1000"}, 50.0);
    StarInfo& b = source->AddStar();
    ASSERT_TRUE(b.NamesOrCreate().Add("Hip 1001"));
    ASSERT_TRUE(target->MergeFrom(*source));
    ASSERT_EQ(target->StarCount(), 4);
    EXPECT_EQ(IDs(target->GetStar(3)->GetNames()), "Hip 1000 A");
    EXPECT_EQ(IDs(target->GetStar(4)->GetNames()), "Hip 1001");
}

TEST_F(StarSystemOpsTest, ExtractingTheSunIsAProgrammingError) {
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_THROW(sun.ExtractStars(), zb::AssertionFailure);
    EXPECT_EQ(sun.StarCount(), 1);
}

// ---- Split off ---------------------------------------------------------------------------

TEST_F(StarSystemOpsTest, SplitOffRefusesComponentOneAndNumbersOutsideTheSystem) {
    auto sys = Single(60, {}, 10.0);
    sys->AddStar();
    for (int n : {-1, 0, 1, 3, 4}) {
        EXPECT_EQ(sys->SplitOffStar(n, 99), nullptr) << n;
        EXPECT_EQ(sys->StarCount(), 2) << n;
    }
}

TEST_F(StarSystemOpsTest, SplitOffMovesPositionAndNamesIntoTheNewSystem) {
    // 61 Cygni A and B (SIMBAD, J2000): both lie in Cygnus.
    auto sys = std::make_unique<StarSystem>(61, false);
    ASSERT_TRUE(sys->GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    ASSERT_TRUE(sys->GetLocation()->SetParallax(286.0, 0.6));
    ASSERT_TRUE(sys->GetNames()->Add("Gl 820"));
    StarInfo& a = StarAt(*sys, 1);
    ASSERT_TRUE(a.NamesOrCreate().Add("LHS 1"));
    StarInfo& b = sys->AddStar();
    ASSERT_TRUE(b.SetSpectralType("K7V"));
    b.SetLocationCopy(sys->GetLocation(), true);
    ASSERT_TRUE(b.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 55.260", "+38 44 31.40"));
    ASSERT_TRUE(b.GetLocation()->SetParallax(285.9, 0.5));
    ASSERT_TRUE(b.NamesOrCreate().Add("LHS 2"));
    sys->ParallaxChanged(2);
    ASSERT_NE(sys->Averager(), nullptr);

    std::unique_ptr<StarSystem> split = sys->SplitOffStar(2, 99);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetID(), 99);
    ASSERT_EQ(split->StarCount(), 1);
    EXPECT_EQ(split->GetStar(1)->GetSpectralType(), "K7V");
    EXPECT_EQ(split->GetStar(1)->GetComponent(), "");
    EXPECT_FALSE(split->GetStar(1)->HasLocation());
    EXPECT_FALSE(split->GetStar(1)->HasNames());
    EXPECT_EQ(split->GetLocation()->GetParallax(), 285.9);
    EXPECT_FALSE(split->GetLocation()->IsCopiedFromSystem());
    EXPECT_EQ(IDs(split->GetNames()), "LHS 2");
    EXPECT_EQ(zb::ConstellationName(split->Constellation()), "Cygnus");

    // What is left is a single star again: its letter goes, its names join the system's.
    ASSERT_EQ(sys->StarCount(), 1);
    EXPECT_EQ(sys->GetStar(1)->GetComponent(), "");
    EXPECT_FALSE(sys->GetStar(1)->HasNames());
    EXPECT_EQ(IDs(sys->GetNames()), "Gl 820;LHS 1");
    // No average of positions remains from the star that left.
    EXPECT_EQ(sys->Averager(), nullptr);
}

TEST_F(StarSystemOpsTest, SplitOffWithoutOwnPositionCopiesTheSystemPosition) {
    auto sys = Single(62, {}, 40.0);
    sys->AddStar();
    sys->AddStar();
    auto split = sys->SplitOffStar(3, 100);
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->GetLocation()->GetParallax(), 40.0);
    EXPECT_FALSE(split->GetLocation()->IsCopiedFromSystem());
    EXPECT_EQ(split->GetNames()->IDCount(), 0);
    EXPECT_EQ(Letters(*sys), "[A][B]");
}

// ---- Convert -----------------------------------------------------------------------------

TEST_F(StarSystemOpsTest, ConvertingCarriesMassNotesAndPhotometry) {
    struct Case {
        const char* mass;
        const char* error;
        double v;  // 9999: none
        const char* notes;
        const char* massText;
        const char* errorText;
        const char* expectedNotes;
    } cases[] = {
        // 0.05 x 1047.56 = 52.378 -> 52.38; 0.01 x 1047.56 = 10.4756 -> 10.48.
        {"0.05", "0.01", 15.0, "Brown Dwarf?. cool", "52.38", "10.48", "cool V mag: +15.000"},
        // 0.02 x 1047.56 = 20.9512 -> 20.95; error 0 -> 0.00. Every occurrence goes.
        {"0.02", "0", 9999, "Brown Dwarf?.faint Brown Dwarf?.", "20.95", "0.00", "faint"},
        // 0.1 x 1047.56 = 104.756 Jupiters is no brown dwarf's mass: left unknown.
        {"0.1", "0.01", 9999, "", "00.0", "00.0", ""},
    };
    for (const auto& c : cases) {
        StarSystem sys(70, false);
        StarInfo& star = sys.AddStar();
        ASSERT_TRUE(star.SetSpectralType("L5"));
        if (c.v != 9999) {
            ASSERT_TRUE(star.SetVisualMagnitude(c.v));
        }
        ASSERT_TRUE(star.ExtraDataOrCreate().SetMass(c.mass, c.error));
        star.SetNotes(c.notes);
        ASSERT_TRUE(star.NamesOrCreate().Add("LHS 3"));
        star.SetLocationCopy(sys.GetLocation(), true);
        star.FluxesOrCreate().SetTeff(1500);
        ASSERT_TRUE(star.GaiaMagsOrCreate().SetG(180000, 10));

        ASSERT_TRUE(sys.ConvertToBrownDwarf(1)) << c.mass;
        ASSERT_TRUE(sys.GetStar(2)->IsBrownDwarf());
        const auto& dwarf = static_cast<const BrownDwarfInfo&>(*sys.GetStar(2));
        EXPECT_EQ(dwarf.GetMassText(), c.massText) << c.mass;
        EXPECT_EQ(dwarf.GetMassUncertaintyText(), c.errorText) << c.mass;
        EXPECT_EQ(dwarf.Notes(), c.expectedNotes) << c.mass;
        EXPECT_EQ(dwarf.GetComponent(), "B");
        EXPECT_EQ(dwarf.GetSpectralType(), "L5");
        EXPECT_EQ(IDs(dwarf.GetNames()), "LHS 3");
        ASSERT_TRUE(dwarf.HasLocation());
        EXPECT_TRUE(dwarf.GetLocation()->IsCopiedFromSystem());
        ASSERT_TRUE(dwarf.HasFluxes());
        EXPECT_EQ(dwarf.GetFluxes()->Teff(), 1500);
        ASSERT_TRUE(dwarf.HasGaiaMags());
        EXPECT_EQ(dwarf.GetGaiaMags()->G(), 180000);
        // The new component writes and reads back as a brown dwarf record.
        std::string out;
        sys.WriteToFile(out);
        StarSystem back(1, false);
        zb::TextLines lines(out);
        back.ReadFromFile(lines);
        std::string again;
        back.WriteToFile(again);
        EXPECT_EQ(again, out);
    }
}

// Lists may hold component letters outside the table the editor offers ("F" here); the
// reader keeps them, and turning the star into a brown dwarf must not drop it.
TEST_F(StarSystemOpsTest, ConvertingKeepsALetterReadFromTheFile) {
    const std::string record =
        "###71;2;Old Pair;0;1;0;0;;F;False;False;False;\r\n"
        ";;0;\r\n"
        "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;;True;0.00\r\n"
        "\r\n\r\n;;;\r\n"
        "***;Star;E;False;False;M4V;False;False\r\n+11.130;Single;False; ;False;;0\r\n\r\n"
        "***;Star;F;False;False;L5;False;False\r\n+19.000;Single;False; ;False;;0\r\n\r\n";
    StarSystem sys(1, false);
    zb::TextLines lines(record);
    ASSERT_NO_THROW(sys.ReadFromFile(lines));
    ASSERT_EQ(sys.GetStar(2)->GetComponent(), "F");
    ASSERT_TRUE(sys.ConvertToBrownDwarf(1));
    ASSERT_TRUE(sys.GetStar(2)->IsBrownDwarf());
    EXPECT_EQ(sys.GetStar(2)->GetComponent(), "F");
    std::string out;
    sys.WriteToFile(out);
    EXPECT_NE(out.find("***;Brown Dwarf;F;False;False;L5;False;False\r\n"), std::string::npos) << out;
}

TEST_F(StarSystemOpsTest, ConvertRefusesBrownDwarfsAndIndexesOutside) {
    StarSystem sys(71, true);
    sys.AddStar();
    EXPECT_FALSE(sys.ConvertToBrownDwarf(0));  // already one
    EXPECT_FALSE(sys.ConvertToBrownDwarf(2));
    EXPECT_FALSE(sys.ConvertToBrownDwarf(-1));
    EXPECT_FALSE(sys.GetStar(2)->IsBrownDwarf());
    // A star without extra data keeps the new dwarf's unknown mass.
    ASSERT_TRUE(sys.ConvertToBrownDwarf(1));
    EXPECT_EQ(static_cast<const BrownDwarfInfo&>(*sys.GetStar(2)).GetMassText(), "00.0");
}

// ---- Gaia DR2 ----------------------------------------------------------------------------

// Barnard's star as the stored Gaia DR2 line holds it (the same line the record tests use),
// with the variability field given.
GaiaDR2Star Barnard(const std::string& variability) { return zbtest::BarnardGaiaDR2(variability); }

TEST_F(StarSystemOpsTest, GaiaMatchOnASingleSystemTakesAstrometryMagsIDsAndParameters) {
    const GaiaDR2Star source = Barnard("BYDra");
    StarSystem sys(80, false);
    ASSERT_TRUE(sys.ApplyGaiaDR2Match(1, source, false));
    EXPECT_EQ(sys.GetLocation()->GetParallax(), 546.9759);
    EXPECT_EQ(sys.GetLocation()->ParallaxSource(), "Gaia DR2");
    // RA 269.45, Dec +4.69: Barnard's star lies in Ophiuchus.
    EXPECT_EQ(zb::ConstellationName(sys.Constellation()), "Ophiuchus");
    StarInfo& star = StarAt(sys, 1);
    ASSERT_TRUE(star.HasGaiaMags());
    EXPECT_EQ(star.GetGaiaMags()->G(), 90000);
    EXPECT_EQ(star.GetGaiaMags()->BP(), 105000);
    // A single system holds the identifiers itself.
    EXPECT_TRUE(sys.GetNames()->HasCatalog("Gaia DR2"));
    EXPECT_EQ(sys.GetNames()->GetIDText("Gaia DR2"), "Gaia DR2 4472832130942575872");
    EXPECT_EQ(sys.GetNames()->GetIDText("Hip"), "Hip 87937");
    EXPECT_FALSE(star.HasNames());
    EXPECT_EQ(star.GetVariableType(), 3);  // BY Draconis
    ASSERT_TRUE(star.HasFluxes());
    EXPECT_EQ(star.GetFluxes()->Teff(), 3278);
    EXPECT_FALSE(sys.NeedsGaiaDR2());
}

TEST_F(StarSystemOpsTest, GaiaMatchOnASecondComponentGivesItAPositionAndNames) {
    struct Case {
        const char* variability;
        int typeBefore;
        int typeAfter;
    } cases[] = {
        {"DSCT_SXPHE", 2, 4},
        {"BYDra", 0, 3},
        {"RRLyr", 0, 1},  // any other variability marks an unmarked star variable
        {"RRLyr", 2, 2},  // and leaves a known type alone
        {"", 2, 2},
    };
    for (const auto& c : cases) {
        StarSystem sys(81, false);
        ASSERT_TRUE(sys.GetLocation()->SetParallax(500.0, 1.0));
        StarInfo& b = sys.AddStar();
        ASSERT_TRUE(b.SetVariableType(c.typeBefore));
        ASSERT_TRUE(sys.ApplyGaiaDR2Match(2, Barnard(c.variability), true)) << c.variability;
        ASSERT_TRUE(b.HasLocation());
        EXPECT_EQ(b.GetLocation()->GetParallax(), 546.9759);
        EXPECT_EQ(sys.GetLocation()->GetParallax(), 500.0);
        EXPECT_EQ(b.GetNames()->GetIDText("Gaia DR2"), "Gaia DR2 4472832130942575872");
        EXPECT_FALSE(sys.GetNames()->HasCatalog("Gaia DR2"));
        EXPECT_EQ(b.GetVariableType(), c.typeAfter) << c.variability;
        // Two positions now: the averager combines them.
        EXPECT_NE(sys.Averager(), nullptr);
    }
}

// Gaia DR2 holds negative parallaxes for faint or distant sources; a location takes none.
// The component must not be left with the blank position made to receive it (RA 0, Dec 0,
// parallax 0.1 mas), which the averaged parallax would then count.
TEST_F(StarSystemOpsTest, GaiaMatchWhosePositionIsRefusedLeavesNoBlankPosition) {
    const std::string line =
        "4472832130942575872;F;F;F;F;F;"
        "J17574849+0441405;87937;425-2502-1;1237660962929279132;N2FF000011;4066346548930312457;"
        "J175749.27+044141.0;473-305889;J175749.2+044141;12345678;113622694520553740;"
        "269.4520769;0.033;+04.6933649;0.026;-0.5000;0.0401;-801.551;0.064;10362.394;0.054;-110.51;0.18;"
        "031.0087000;+14.0626000;"
        "+09.0000;0.0002;+10.5000;0.0005;+08.0000;0.0004;"
        "3278;0.1234;0.0567;0.0035;0.1900;";
    GaiaDR2Star source;
    ASSERT_TRUE(source.FromLine(line));
    StarSystem sys(81, false);
    ASSERT_TRUE(sys.GetLocation()->SetParallax(500.0, 1.0));
    StarInfo& b = sys.AddStar();
    EXPECT_FALSE(sys.ApplyGaiaDR2Match(2, source, true));
    EXPECT_FALSE(b.HasLocation());
    EXPECT_EQ(sys.Averager(), nullptr);
    EXPECT_EQ(sys.AveragedParallax(), 0.0);
    // Nor do its magnitudes and identifiers come: they would mark the source as listed.
    EXPECT_FALSE(b.HasGaiaMags());
    EXPECT_FALSE(b.HasNames() && b.GetNames()->HasCatalog("Gaia DR2"));

    // A position of its own stays as it was.
    StarInfo& c = sys.AddStar();
    c.SetLocationCopy(sys.GetLocation(), false);
    ASSERT_TRUE(c.GetLocation()->SetParallax(490.0, 1.0));
    const std::string before = c.GetLocation()->ToLine();
    EXPECT_FALSE(sys.ApplyGaiaDR2Match(3, source, false));
    ASSERT_TRUE(c.HasLocation());
    EXPECT_EQ(c.GetLocation()->ToLine(), before);
}

// A source whose astrometry holds a value no location takes brings nothing to any component:
// no position made for it, no magnitudes, identifiers or parameters; the system writes the
// same record as before. The limits are the list's (parallax and its error at most 999.999
// mas, proper motion at most 99000 mas/yr, radial velocity within 9999.9 km/s); each case is
// Barnard's star with one value pushed beyond them.
TEST_F(StarSystemOpsTest, GaiaMatchOfASourceTheLocationRefusesChangesNothing) {
    struct Case {
        const char* what;
        std::string from, to;
        bool largerError;  // than the 1.0 mas of the location taken from another catalogue
    } cases[] = {
        {"parallax 1500 mas", "546.9759;0.0401", "1500.0000;0.0401", false},
        {"parallax error 1200 mas", "546.9759;0.0401", "546.9759;1200.0000", true},
        {"proper motion 99999999 mas/yr", "-801.551;0.064;10362.394", "-801.551;0.064;99999999.000", false},
        {"radial velocity 12000 km/s", "-110.51;0.18", "12000.00;0.18", false},
        {"parallax -0.5 mas", "546.9759;0.0401", "-0.5000;0.0401", false},
    };
    // Component 1 of a system without a location, component 1 of one with a location taken
    // from another catalogue, and component 2 without a position of its own.
    struct Target {
        const char* what;
        int n;
        bool systemLocation;
    } targets[] = {{"component 1, no location", 1, false}, {"component 1", 1, true}, {"component 2", 2, true}};
    for (const Case& c : cases) {
        std::string line = zbtest::BarnardGaiaDR2Line("BYDra");
        ASSERT_NE(line.find(c.from), std::string::npos) << c.what;
        line.replace(line.find(c.from), c.from.size(), c.to);
        GaiaDR2Star source;
        ASSERT_TRUE(source.FromLine(line)) << c.what;
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(c.what) + ", " + t.what);
            StarSystem sys(85, false);
            if (t.systemLocation) {
                ASSERT_TRUE(sys.GetLocation()->SetParallax(500.0, 1.0));
                sys.GetLocation()->SetParallaxSource("Hipparcos");
            } else {
                sys.FreeLocation();
            }
            sys.AddStar();
            std::string before;
            sys.WriteToFile(before);
            for (bool onlyIfBetter : {false, true}) {
                // Kept back, a larger error is not taken and so refuses nothing (next test).
                if (onlyIfBetter && c.largerError && t.n == 1 && t.systemLocation) continue;
                EXPECT_FALSE(sys.ApplyGaiaDR2Match(t.n, source, onlyIfBetter));
            }
            std::string after;
            sys.WriteToFile(after);
            EXPECT_EQ(after, before);
            EXPECT_EQ(sys.HasLocation(), t.systemLocation);
            EXPECT_FALSE(sys.GetStar(t.n)->HasLocation());
            EXPECT_FALSE(sys.GetStar(t.n)->HasGaiaMags());
        }
    }
}

// Keeping the old parallax, a source whose error is larger than the current one brings its
// position, magnitudes and identifiers, and nothing the list would refuse is taken: its parallax,
// proper motion and radial velocity stay out. Told to take its parallax, or when its error is
// smaller, the same source is refused and changes nothing. The system holds Hipparcos's 548.0 +-
// 0.5 mas; each source is Barnard's star with its parallax error made 0.8 mas and one value
// pushed beyond what the list holds.
TEST_F(StarSystemOpsTest, GaiaMatchKeepingTheOldParallaxJudgesOnlyWhatItTakes) {
    using zb::GaiaDR2Refusal;
    struct Case {
        const char* what;
        std::string from, to;
        bool keepOld;
        GaiaDR2Refusal why;  // None: applied
    } cases[] = {
        {"parallax -1.5, kept", "546.9759;0.0401", "-1.5000;0.8000", true, GaiaDR2Refusal::None},
        {"parallax -1.5, taken", "546.9759;0.0401", "-1.5000;0.8000", false, GaiaDR2Refusal::ParallaxNotUsable},
        {"proper motion 99999999, kept", "0.0401;-801.551;0.064;10362.394", "0.8000;-801.551;0.064;99999999.000", true,
         GaiaDR2Refusal::None},
        {"proper motion 99999999, taken", "0.0401;-801.551;0.064;10362.394", "0.8000;-801.551;0.064;99999999.000",
         false, GaiaDR2Refusal::ProperMotion},
        {"proper motion 99999999, smaller error", "-801.551;0.064;10362.394", "-801.551;0.064;99999999.000", true,
         GaiaDR2Refusal::ProperMotion},
        {"radial velocity 12000, kept", "0.0401;-801.551", "0.8000;-801.551", true, GaiaDR2Refusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string line = zbtest::BarnardGaiaDR2Line("");
        ASSERT_NE(line.find(c.from), std::string::npos);
        line.replace(line.find(c.from), c.from.size(), c.to);
        if (std::string(c.what).rfind("radial", 0) == 0) line.replace(line.find("-110.51;0.18"), 12, "12000.00;0.18");
        GaiaDR2Star source;
        ASSERT_TRUE(source.FromLine(line));

        StarSystem sys(86, false);
        ASSERT_TRUE(sys.GetLocation()->SetRADecText(zb::Epoch::J2000, "17 57 48.500", "+04 41 36.20"));
        ASSERT_TRUE(sys.GetLocation()->SetParallax(548.0, 0.5));
        sys.GetLocation()->SetParallaxSource("Hip");
        ASSERT_TRUE(sys.GetLocation()->SetProperMotion(10370.0, 355.6));
        std::string before;
        sys.WriteToFile(before);

        GaiaDR2Refusal refused = GaiaDR2Refusal::Position;  // overwritten either way
        EXPECT_EQ(sys.ApplyGaiaDR2Match(1, source, c.keepOld, &refused), c.why == GaiaDR2Refusal::None);
        EXPECT_EQ(refused, c.why);
        std::string after;
        sys.WriteToFile(after);
        if (c.why != GaiaDR2Refusal::None) {
            EXPECT_EQ(after, before);
            continue;
        }
        const zb::Location& location = *sys.GetLocation();
        EXPECT_EQ(location.GetParallax(), 548.0);
        EXPECT_EQ(location.GetParallaxError(), 0.5);
        EXPECT_EQ(location.ParallaxSource(), "Hip");
        EXPECT_EQ(location.GetProperMotion(), 10370.0);
        // Gaia's position at J2015.5: RA 269.4520769 deg is 17 h 57 m 48.498 s.
        EXPECT_EQ(location.GetEpoch(), zb::Epoch::J2015_5);
        EXPECT_EQ(location.GetRAText(), "17 57 48.498");
        // A negative parallax is no older parallax; 0.8 mas is.
        EXPECT_EQ(location.OlderParallaxes().find("Gaia DR2") != std::string::npos, line.find("-1.5000") == std::string::npos);
        EXPECT_TRUE(StarAt(sys, 1).HasGaiaMags());
        EXPECT_TRUE(sys.GetNames()->HasCatalog("Gaia DR2"));
        EXPECT_TRUE(sys.GetNames()->HasCatalog("Hip"));
    }
}

TEST_F(StarSystemOpsTest, GaiaMatchOnlyWhenBetterKeepsABetterParallax) {
    StarSystem sys(82, false);
    ASSERT_TRUE(sys.GetLocation()->SetParallax(547.0, 0.01));
    sys.GetLocation()->SetParallaxSource("Hipparcos");
    ASSERT_TRUE(sys.ApplyGaiaDR2Match(1, Barnard(""), true));
    EXPECT_EQ(sys.GetLocation()->GetParallax(), 547.0);
    EXPECT_EQ(sys.GetLocation()->ParallaxSource(), "Hipparcos");
    EXPECT_TRUE(StarAt(sys, 1).HasGaiaMags());
}

// A match moves the system to its source, whether it takes the Gaia parallax or keeps its own.
// A system in Pegasus by its boundary with Pisces, its constellation the position's, matched to a
// source across the boundary: the constellation and the Bayer name built on it follow. "10 Ursae
// Majoris", its constellation chosen apart from its position in Lynx, matched to a source half
// an arcsecond north: it keeps Ursa Major and its Flamsteed name. Either holds in the record
// written and read back.
TEST_F(StarSystemOpsTest, GaiaMatchCarriesTheConstellationOnlyWhereItWasThePositions) {
    struct Case {
        const char* what;
        bool keepOld;
        double systemError;  // the Gaia error is 0.0401 mas
    } cases[] = {
        {"keeping a better parallax", true, 0.01},
        {"keeping the old one, Gaia's better", true, 0.5},
        {"taking Gaia's", false, 0.01},
    };
    struct Placing {
        const char* what;
        void (*place)(StarSystem&);
        double ra, dec;  // the source's
        int constellation;
        const char* before;
        const char* after;
    };
    const Placing placings[] = {
        {"the position's",
         [](StarSystem& s) {
             ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(s));
             ASSERT_TRUE(s.SetBayerIndex(1));
             ASSERT_TRUE(s.SetPreferredName(2));
         },
         zbtest::kPiscesRA, zbtest::kBoundaryDec, zbtest::kPisces, "Alpha Pegasi", "Alpha Piscium"},
        {"chosen apart", [](StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s)); },
         zbtest::kTenUMaRADegrees, zbtest::kTenUMaDecDegrees + 0.5 / 3600.0, zbtest::kUrsaMajor, "10 Ursae Majoris",
         "10 Ursae Majoris"},
    };
    for (const Placing& p : placings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(p.what) + ", " + c.what);
            StarSystem sys(88, false);
            ASSERT_NO_FATAL_FAILURE(p.place(sys));
            ASSERT_TRUE(sys.GetLocation()->SetParallax(548.0, c.systemError));
            sys.GetLocation()->SetParallaxSource("Hip");
            ASSERT_EQ(sys.DisplayName(), p.before);

            ASSERT_TRUE(sys.ApplyGaiaDR2Match(1, zbtest::BarnardGaiaDR2At(p.ra, p.dec), c.keepOld));
            EXPECT_EQ(sys.GetLocation()->GetEpoch(), zb::Epoch::J2015_5);
            EXPECT_NEAR(sys.GetLocation()->RADegrees(), p.ra, 1e-6);
            EXPECT_NEAR(sys.GetLocation()->DecDegrees(), p.dec, 1e-6);
            EXPECT_EQ(sys.Constellation(), p.constellation);
            EXPECT_EQ(sys.DisplayName(), p.after);
            const auto reread = zbtest::ReadSystem(zbtest::Written(sys));
            EXPECT_EQ(reread->Constellation(), p.constellation);
            EXPECT_EQ(reread->DisplayName(), p.after);
            EXPECT_EQ(zbtest::Written(*reread), zbtest::Written(sys));
        }
    }
}

// Keeping its parallax, a component whose location is a copy of the system's (its parallax
// follows the system's) is moved by the match to the source's position. From there the location
// is the component's own: it keeps the parallax it had, holds Gaia's among its older ones, and
// the system no longer counts the component as sharing its position. A save and reopen give the
// same back.
TEST_F(StarSystemOpsTest, GaiaMatchKeepingTheParallaxOfACopiedComponentMakesTheLocationItsOwn) {
    StarSystem sys(89, false);
    ASSERT_TRUE(sys.GetLocation()->SetRADecText(zb::Epoch::J2000, "17 57 48.500", "+04 41 36.20"));
    ASSERT_TRUE(sys.GetLocation()->SetParallax(548.0, 0.01));
    sys.GetLocation()->SetParallaxSource("Hip");
    StarInfo& b = sys.AddStarAtSystemLocation();
    ASSERT_TRUE(b.GetLocation()->IsCopiedFromSystem());
    ASSERT_TRUE(sys.AllStarsShareSystemPosition());

    ASSERT_TRUE(sys.ApplyGaiaDR2Match(2, Barnard(""), true));
    const zb::Location& own = *b.GetLocation();
    EXPECT_FALSE(own.IsCopiedFromSystem());
    EXPECT_FALSE(sys.AllStarsShareSystemPosition());
    // Gaia's position at J2015.5: RA 269.4520769 deg is 17 h 57 m 48.498 s.
    EXPECT_EQ(own.GetEpoch(), zb::Epoch::J2015_5);
    EXPECT_EQ(own.GetRAText(), "17 57 48.498");
    EXPECT_EQ(own.GetParallax(), 548.0);
    EXPECT_EQ(own.GetParallaxError(), 0.01);
    EXPECT_EQ(own.ParallaxSource(), "Hip");
    EXPECT_NE(own.OlderParallaxes().find("Gaia DR2"), std::string::npos);
    // The system stays where it was.
    EXPECT_EQ(sys.GetLocation()->GetRAText(), "17 57 48.500");
    EXPECT_EQ(sys.GetLocation()->GetEpoch(), zb::Epoch::J2000);

    const auto reread = zbtest::ReadSystem(zbtest::Written(sys));
    EXPECT_EQ(zbtest::Written(*reread), zbtest::Written(sys));
    ASSERT_NE(reread->GetStar(2)->GetLocation(), nullptr);
    EXPECT_FALSE(reread->GetStar(2)->GetLocation()->IsCopiedFromSystem());
    EXPECT_FALSE(reread->AllStarsShareSystemPosition());
}

TEST_F(StarSystemOpsTest, GaiaApplyRefusals) {
    const GaiaDR2Star source = Barnard("");
    const GaiaDR2Star notLoaded;
    StarSystem sun(StarSystem::kSunID, false);
    StarSystem sys(83, false);
    sys.AddStar();
    const double parallaxBefore = sys.GetLocation()->GetParallax();
    EXPECT_FALSE(sun.ApplyGaiaDR2Match(1, source, false));
    EXPECT_FALSE(sun.ApplyGaiaDR2MagsAndIDs(1, source));
    for (int n : {0, 3}) {
        EXPECT_FALSE(sys.ApplyGaiaDR2Match(n, source, false)) << n;
        EXPECT_FALSE(sys.ApplyGaiaDR2MagsAndIDs(n, source)) << n;
    }
    EXPECT_FALSE(sys.ApplyGaiaDR2Match(1, notLoaded, false));
    EXPECT_FALSE(sys.ApplyGaiaDR2MagsAndIDs(1, notLoaded));
    EXPECT_FALSE(sys.GetStar(1)->HasGaiaMags());
    EXPECT_FALSE(sys.GetStar(2)->HasGaiaMags());
    EXPECT_EQ(sys.GetNames()->IDCount(), 0);
    EXPECT_EQ(sys.GetLocation()->GetParallax(), parallaxBefore);
    EXPECT_EQ(sys.GetLocation()->ParallaxSource(), "");
}

TEST_F(StarSystemOpsTest, GaiaMagsAndIDsRecordTheParallaxAsAnOlderOne) {
    StarSystem sys(84, false);
    ASSERT_TRUE(sys.GetLocation()->SetParallax(547.0, 0.01));
    sys.GetLocation()->SetParallaxSource("Hipparcos");
    StarInfo& b = sys.AddStar();
    ASSERT_TRUE(sys.ApplyGaiaDR2MagsAndIDs(1, Barnard("")));
    EXPECT_EQ(sys.GetLocation()->GetParallax(), 547.0);
    EXPECT_NE(sys.GetLocation()->OlderParallaxes().find("Gaia DR2"), std::string::npos);
    EXPECT_EQ(StarAt(sys, 1).GetNames()->GetIDText("Gaia DR2"), "Gaia DR2 4472832130942575872");
    // Component 2 has no position of its own: magnitudes and names only.
    ASSERT_TRUE(sys.ApplyGaiaDR2MagsAndIDs(2, Barnard("")));
    EXPECT_FALSE(b.HasLocation());
    EXPECT_EQ(b.GetGaiaMags()->RP(), 80000);
    EXPECT_EQ(b.GetNames()->GetIDText("Tyc"), "Tyc 425-2502-1");
}

TEST_F(StarSystemOpsTest, NeedsGaiaDR2Table) {
    struct Star {
        bool brownDwarf;
        const char* type;
        double v;  // 9999: none
        bool ownGaiaID;
    };
    struct Case {
        const char* what;
        std::vector<Star> stars;
        bool systemGaiaID;
        bool expected;
    } cases[] = {
        {"T8 brown dwarf", {{true, "T8", 9999, false}}, false, false},
        {"L5 brown dwarf", {{true, "L5", 9999, false}}, false, true},
        {"M dwarf V 12.1", {{false, "M3V", 12.1, false}}, false, true},
        {"bright star V 2.5", {{false, "A0V", 2.5, false}}, false, false},
        {"V exactly 3", {{false, "F0V", 3.0, false}}, false, true},
        {"no V", {{false, "M5V", 9999, false}}, false, true},
        {"sdT subdwarf", {{true, "sdT6", 9999, false}}, false, false},
        {"system already has one", {{false, "M3V", 12.1, false}}, true, false},
        {"double, faint B has its own", {{false, "M3V", 12.1, true}, {false, "M4V", 13.0, true}}, false, false},
        {"double, faint B lacks one", {{false, "M3V", 12.1, true}, {false, "M4V", 13.0, false}}, false, true},
        {"double, B bright", {{false, "M3V", 12.1, true}, {false, "A0V", 1.0, false}}, false, false},
    };
    for (const auto& c : cases) {
        StarSystem sys(90, c.stars[0].brownDwarf);
        for (std::size_t k = 0; k < c.stars.size(); ++k) {
            const Star& s = c.stars[k];
            zb::NewStarBase* star = k == 0 ? sys.GetStar(1)
                                           : (s.brownDwarf ? static_cast<zb::NewStarBase*>(&sys.AddBrownDwarf())
                                                           : static_cast<zb::NewStarBase*>(&sys.AddStar()));
            ASSERT_TRUE(star->SetSpectralType(s.type));
            if (!s.brownDwarf && s.v != 9999) {
                ASSERT_TRUE(static_cast<StarInfo*>(star)->SetVisualMagnitude(s.v));
            }
            if (s.ownGaiaID) {
                ASSERT_TRUE(star->NamesOrCreate().Add("Gaia DR2 12345"));
            }
        }
        if (c.systemGaiaID) {
            ASSERT_TRUE(sys.GetNames()->Add("Gaia DR2 999"));
        }
        EXPECT_EQ(sys.NeedsGaiaDR2(), c.expected) << c.what;
    }
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_FALSE(sun.NeedsGaiaDR2());
}

// ---- Catalogue renames -------------------------------------------------------------------

TEST_F(StarSystemOpsTest, RenameCatalogsCountsEveryNameSetAndSkipsTheSun) {
    const zb::StringList pairs{"LHS", "LTT", "Ross", "Wolf"};
    auto sys = Single(95, {"LHS 10", "Gl 5"}, 10.0);
    StarInfo& b = sys->AddStar();
    ASSERT_TRUE(b.NamesOrCreate().Add("LHS 11"));
    ASSERT_TRUE(StarAt(*sys, 1).NamesOrCreate().Add("Ross 128"));
    EXPECT_EQ(sys->RenameCatalogs(pairs), 3);
    EXPECT_EQ(IDs(sys->GetNames()), "Gl 5;LTT 10");
    EXPECT_EQ(IDs(b.GetNames()), "LTT 11");
    EXPECT_EQ(IDs(sys->GetStar(1)->GetNames()), "Wolf 128");
    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_EQ(sun.RenameCatalogs(pairs), 0);
    EXPECT_THROW(sys->RenameCatalogs({"LHS"}), zb::AssertionFailure);
}

}  // namespace
