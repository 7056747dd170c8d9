/*
 * Tests the star system model and its text record. One triple must write a hand-made golden record
 * and read back to the same bytes, and each malformed field must fail with the reader's own
 * message. Random texts check which setters accept separators, line breaks and the line-break
 * marker, and that whatever they accept round-trips. Further groups cover cluster lists, the
 * choice of display names, component letters, insert, remove and swap, and how removing or moving
 * a component redoes position averages and averaged estimates. ReadError turns a FormatError into
 * its message, or "(no error)" when the text reads.
 */
#include "starsystem.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "constellation.h"
#include "df_strings.h"
#include "estimatormaker.h"
#include "zb_errors.h"
#include "test_support.h"

namespace {

using zb::BrownDwarfInfo;
using zb::StarInfo;
using zb::StarNames;
using zb::StarSystem;

class StarSystemTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // What start-up does for components: their estimators and the constellation table.
        zbtest::InstallComponentTables();
    }
};

using zbtest::Written;
constexpr auto& Read = zbtest::ReadSystem;

// Only FormatError is caught, so any other exception fails the calling test.
std::string ReadError(const std::string& text) {
    try {
        Read(text);
    } catch (const zb::FormatError& e) {
        return e.what();
    }
    return "(no error)";
}

// 61 Cygni-like triple: A has names, B is a brown dwarf, C has its own position.
std::unique_ptr<StarSystem> MakeTriple() {
    // The false makes star 1 a StarInfo, as the cast below relies on.
    auto sys = std::make_unique<StarSystem>(42, false);
    EXPECT_TRUE(sys->SetMainName("Test Triple"));
    EXPECT_TRUE(sys->SetConstellation(31));
    EXPECT_TRUE(sys->SetFlamsteedNumber(61));
    EXPECT_TRUE(sys->SetAdditionalNames("Struve 2758"));
    // In the golden line, planets is written as T, while these other flags use the words True and
    // False.
    sys->SetHasPlanets(true);
    sys->SetSpareFlag(true);
    sys->SetHasSimbadData(true);
    EXPECT_TRUE(sys->GetNames()->Add("Gl 820"));
    EXPECT_TRUE(sys->GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    EXPECT_TRUE(sys->GetLocation()->SetParallax(286.0, 0.6));
    // The notes become the line after the location.
    sys->SetNotes("wide pair");

    auto& a = static_cast<StarInfo&>(*sys->GetStar(1));
    EXPECT_TRUE(a.SetSpectralType("K5V"));
    EXPECT_TRUE(a.SetVisualMagnitude(5.21));
    EXPECT_TRUE(a.NamesOrCreate().SetProperName("Little One"));
    EXPECT_TRUE(a.GetNames()->Add("LHS 1"));

    BrownDwarfInfo& b = sys->AddBrownDwarf();
    EXPECT_TRUE(b.SetSpectralType("T8"));
    EXPECT_TRUE(b.SetMass("35", "5"));

    StarInfo& c = sys->AddStar();
    EXPECT_TRUE(c.SetSpectralType("K7V"));
    EXPECT_TRUE(c.SetVisualMagnitude(6.03));
    // The unmarked copy is then moved, so C's own position line follows its star lines in the
    // record.
    c.SetLocationCopy(sys->GetLocation(), false);
    EXPECT_TRUE(c.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 55.260", "+38 44 31.40"));
    EXPECT_TRUE(c.GetLocation()->SetParallax(285.9, 0.5));

    // AddCluster returns the new number of names.
    EXPECT_EQ(sys->AddCluster("Ursa Major Group"), 1);
    EXPECT_EQ(sys->AddCluster("Hyades"), 2);
    EXPECT_TRUE(sys->SetFictionalNames("Twin Suns"));
    // The CR LF appears as the line-break marker in the golden extra line.
    EXPECT_TRUE(sys->SetPoliticalStatus("Free state\r\nsince 2200"));
    EXPECT_TRUE(sys->SetVexlorName("Vex Prime"));
    return sys;
}

// Written out by hand from the record layout: the system line, names, location, notes,
// clusters (sorted on first use, the one with a blank quoted), the extra line, three stars.
const std::string kTripleRecord =
    "###42;3;Test Triple;0;31;0;61;Struve 2758;T;False;True;True;\r\n"
    ";;0;Gl 820\r\n"
    "J2000;21 06 53.940;+38 44 57.90;286.000;0.600;False;;0.00;0.00;;True;0.00\r\n"
    "wide pair\r\n"
    "Hyades;\"Ursa Major Group\"\r\n"
    "Twin Suns;Free state$#@!#since 2200;;Vex Prime\r\n"
    "***;Star;A;True;False;K5V;False;False\r\n"
    "+05.210;Single;False; ;False;;0\r\n"
    "\r\n"
    "Little One;;0;LHS 1\r\n"
    "***;Brown Dwarf;B;False;False;T8;False;False\r\n"
    "35;5\r\n"
    "\r\n"
    "***;Star;C;False;True;K7V;False;False\r\n"
    "+06.030;Single;False; ;False;;0\r\n"
    "\r\n"
    "J2000;21 06 55.260;+38 44 31.40;285.900;0.500;False;;0.00;0.00;;True;0.00\r\n";

using zbtest::kSunRecord;

// ---- Record --------------------------------------------------------------------------------

TEST_F(StarSystemTest, NewSystemHasTheDefaultSystemLine) {
    StarSystem sys(42, false);
    EXPECT_EQ(sys.MainName(), "[[ System ID: 42 ]]");
    // The system line comes without the ### prefix. Arity 1, constellation 1 and planets written
    // as F are the defaults.
    EXPECT_EQ(sys.SystemLine(), "42;1;[[ System ID: 42 ]];0;1;0;0;;F;False;False;False;");
    EXPECT_TRUE(sys.HasNames());
    EXPECT_TRUE(sys.HasLocation());
    EXPECT_EQ(sys.StarCount(), 1);
    EXPECT_FALSE(sys.IsStarBrownDwarf(1));
    EXPECT_EQ(sys.Key(), zb::SystemKey::None);
    // Passing true makes the one component a brown dwarf.
    StarSystem dwarf(7, true);
    EXPECT_TRUE(dwarf.IsStarBrownDwarf(1));
}

TEST_F(StarSystemTest, TripleWritesGoldenBytesAndReadsBackTheSame) {
    auto sys = MakeTriple();
    // The golden bytes must come out of the writer and back in through the reader.
    EXPECT_EQ(Written(*sys), kTripleRecord);
    auto read = Read(kTripleRecord);
    EXPECT_EQ(read->GetID(), 42);
    EXPECT_EQ(read->StarCount(), 3);
    EXPECT_TRUE(read->IsStarBrownDwarf(2));
    EXPECT_EQ(read->PoliticalStatus(), "Free state\r\nsince 2200");
    EXPECT_EQ(read->VexlorNameText(), "Vex Prime");
    ASSERT_EQ(read->ClusterCount(), 2);
    EXPECT_EQ(read->ClusterNames()->at(1), "Ursa Major Group");
    EXPECT_TRUE(read->HasPlanets());
    EXPECT_TRUE(read->SpareFlag());
    // Two positions (the system's and C's) make an averager.
    EXPECT_NE(read->Averager(), nullptr);
    EXPECT_EQ(Written(*read), kTripleRecord);
}

TEST_F(StarSystemTest, SunWritesItsFixedLinesAndNoStar) {
    // ID 1 is the Sun. It has no names or location objects, and its record has no star lines.
    StarSystem sun(1, false);
    EXPECT_FALSE(sun.HasNames());
    EXPECT_FALSE(sun.HasLocation());
    ASSERT_TRUE(sun.SetMainName("Sol"));
    ASSERT_TRUE(sun.SetAdditionalNames("The Sun"));
    // Preferred choice 1 is accepted for the Sun, and its display name remains Sol.
    ASSERT_TRUE(sun.SetPreferredName(1));
    EXPECT_EQ(Written(sun), kSunRecord);
    auto read = Read(kSunRecord);
    EXPECT_TRUE(read->IsSun());
    EXPECT_FALSE(read->HasNames());
    EXPECT_FALSE(read->HasLocation());
    EXPECT_EQ(read->StarCount(), 1);
    EXPECT_EQ(read->DisplayName(), "Sol");
    EXPECT_EQ(Written(*read), kSunRecord);
}

TEST_F(StarSystemTest, FieldReadingRules) {
    // Only "T" means planets.
    StarSystem sys(5, false);
    // The planets flag is read as set only from T; the word True leaves it false.
    sys.ParseSystemLine("5;1;x;0;1;0;0;;True;False;False;False;");
    EXPECT_FALSE(sys.HasPlanets());
    sys.ParseSystemLine("5;1;x;0;1;0;0;;T;False;False;False;");
    EXPECT_TRUE(sys.HasPlanets());
    // Three fields: no Vexlor name; a blank in the Vexlor name is kept.
    sys.ParseExtraLine("a;b;c");
    EXPECT_EQ(sys.VexlorNameText(), "");
    sys.ParseExtraLine("a;b;c;Big Vex");
    EXPECT_EQ(sys.VexlorNameText(), "Big Vex");
    // A refused line changes nothing.
    EXPECT_THROW(sys.ParseSystemLine("9;1;y;0;89;0;0;;T;False;False;False;"), zb::FormatError);
    EXPECT_EQ(sys.GetID(), 5);
    EXPECT_EQ(sys.MainName(), "x");
}

TEST_F(StarSystemTest, MalformedRecordsFailWithTheirMessages) {
    // These pieces make a minimal valid record. After the location, rest holds an empty notes
    // line, an empty cluster line and an extra line with four empty fields; a star is three lines
    // ending in a blank one.
    const std::string sysLine = "###42;1;[[ System ID: 42 ]];0;1;0;0;;F;False;False;False;\r\n";
    const std::string names = ";;0;\r\n";
    const std::string loc = "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;;True;0.00\r\n";
    const std::string rest = "\r\n\r\n;;;\r\n";
    const std::string star = "***;Star;;False;False;M4V;False;False\r\n+11.130;Single;False; ;False;;0\r\n\r\n";
    // The baseline must read, so each case below fails only because of its one change.
    ASSERT_EQ(ReadError(sysLine + names + loc + rest + star), "(no error)");
    auto line = [](const std::string& fields) { return "###" + fields + "\r\n"; };
    struct Case {
        std::string record;
        std::string message;
    };
    // Each case changes one thing: the prefix, the field count, an out-of-range or non-numeric
    // number, a lowercase or short boolean, a bad location or extra line, or a star block that is
    // missing. It also covers an arity of 2 with only one star block.
    const std::vector<Case> cases{
        {"##42;1;a;0;1;0;0;;F;False;False;False;\r\n", "Line does not start with ### !"},
        {"", "Line does not start with ### !"},
        {line("42;1;a;0;1;0;0;;F;False;False"), "The system line must have 12 fields!"},
        {line("x;1;a;0;1;0;0;;F;False;False;False;"), "The id is invalid!"},
        {line("2147483648;1;a;0;1;0;0;;F;False;False;False;"), "The id is invalid!"},
        {line(" 42;1;a;0;1;0;0;;F;False;False;False;"), "The id is invalid!"},
        {line("42;0;a;0;1;0;0;;F;False;False;False;"), "The arity is invalid!"},
        {line("42;one;a;0;1;0;0;;F;False;False;False;"), "The arity is invalid!"},
        {line("42;1;a;5;1;0;0;;F;False;False;False;"), "The preferred ind is invalid!"},
        {line("42;1;a;-1;1;0;0;;F;False;False;False;"), "The preferred ind is invalid!"},
        {line("42;1;a;0;0;0;0;;F;False;False;False;"), "The constellation is invalid!"},
        {line("42;1;a;0;89;0;0;;F;False;False;False;"), "The constellation is invalid!"},
        {line("42;1;a;0;1;68;0;;F;False;False;False;"), "The Bayer ID is invalid!"},
        {line("42;1;a;0;1;0;2147483648;;F;False;False;False;"), "The Flamsteed Number is invalid!"},
        {line("42;1;a;0;1;0;6.1;;F;False;False;False;"), "The Flamsteed Number is invalid!"},
        {line("42;1;a;0;1;0;0;;F;false;False;False;"), "Invalid Boolean String!"},
        {line("42;1;a;0;1;0;0;;F;False;F;False;"), "Invalid Boolean String!"},
        {line("42;1;a;0;1;0;0;;F;False;False;Yes;"), "Invalid Boolean String!"},
        {line("42;1;Far Star;0;1;0;0;;F;False;False;False;") + names + "J2000;bad\r\n" + rest + star,
         "Could not read location data! : Far Star"},
        {sysLine + names + loc + "\r\n\r\na;b\r\n" + star, "The extra line must have at least 3 fields!"},
        {sysLine + names + loc + rest, "First star/brown dwarf line is empty!"},
        {line("42;2;a;0;1;0;0;;F;False;False;False;") + names + loc + rest + star,
         "First star/brown dwarf line is empty!"},
    };
    // Each case must fail with exactly its message. Success shows up as "(no error)".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(ReadError(c.record), c.message);
    }
    // A names line that its own reader refuses stops the record too.
    EXPECT_THROW(Read(sysLine + "a;b;x;\r\n" + loc + rest + star), zb::FormatError);
}

TEST_F(StarSystemTest, AcceptedTextsRoundTripAndOthersAreRefused) {
    // Pieces that are hard for a ";"-separated line: quotes, blanks at the ends, the
    // separator, line breaks, the line-break marker and multi-byte characters.
    const std::vector<std::string> pieces{"a", "Z", " ", "\"", ";", "\r\n", "\n", "\r", "$#@!#", "$#",
                                          "é", "\\", ",", "[[", "  "};
    // A fixed seed keeps the 300 rounds the same on every run.
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 6);
    auto randomText = [&] {
        std::string text;
        // A text has zero to six pieces, so empty texts are tested too.
        for (int n = length(rng); n > 0; --n) text += pieces[pick(rng)];
        return text;
    };
    auto has = [](const std::string& t, std::string_view what) { return t.find(what) != std::string::npos; };
    for (int round = 0; round < 300; ++round) {
        StarSystem sys(9, false);
        const std::string main = randomText(), additional = randomText(), fictional = randomText();
        const std::string vexlor = randomText(), political = randomText(), extra = randomText();
        SCOPED_TRACE(round);
        // Main and additional names must fit on one line. Fictional and Vexlor names must also not
        // hold the marker. Political status and extra notes may break lines but must not hold a
        // semicolon or the marker.
        auto single = [&](const std::string& t) { return !has(t, ";") && !has(t, "\r") && !has(t, "\n"); };
        EXPECT_EQ(sys.SetMainName(main), single(main));
        EXPECT_EQ(sys.SetAdditionalNames(additional), single(additional));
        EXPECT_EQ(sys.SetFictionalNames(fictional), single(fictional) && !has(fictional, "$#@!#"));
        EXPECT_EQ(sys.SetVexlorName(vexlor), single(vexlor) && !has(vexlor, "$#@!#"));
        EXPECT_EQ(sys.SetPoliticalStatus(political), !has(political, ";") && !has(political, "$#@!#"));
        EXPECT_EQ(sys.SetExtraNotes(extra), !has(extra, ";") && !has(extra, "$#@!#"));
        // Multi-line texts hold CR LF breaks only.
        for (const std::string* t : {&sys.PoliticalStatus(), &sys.ExtraNotes()}) {
            for (std::size_t i = 0; i < t->size(); ++i) {
                if ((*t)[i] == '\r') {
                    EXPECT_EQ(t->substr(i, 2), "\r\n");
                }
                if ((*t)[i] == '\n') {
                    EXPECT_TRUE(i > 0 && (*t)[i - 1] == '\r');
                }
            }
        }
        const std::string record = Written(sys);
        auto read = Read(record);
        EXPECT_EQ(read->MainName(), sys.MainName());
        EXPECT_EQ(read->AdditionalNames(), sys.AdditionalNames());
        EXPECT_EQ(read->FictionalNames(), sys.FictionalNames());
        EXPECT_EQ(read->VexlorNameText(), sys.VexlorNameText());
        EXPECT_EQ(read->PoliticalStatus(), sys.PoliticalStatus());
        EXPECT_EQ(read->ExtraNotes(), sys.ExtraNotes());
        // Whatever the setters kept must read back field by field and write the same bytes.
        EXPECT_EQ(Written(*read), record);
    }
    // A refused value keeps the old one.
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.SetMainName("\"Quoted\" "));
    EXPECT_FALSE(sys.SetMainName("a;b"));
    EXPECT_EQ(sys.MainName(), "\"Quoted\" ");
    ASSERT_TRUE(sys.SetPoliticalStatus("one\ntwo"));
    EXPECT_EQ(sys.PoliticalStatus(), "one\r\ntwo");
    EXPECT_FALSE(sys.SetPoliticalStatus("x;y"));
    EXPECT_EQ(sys.PoliticalStatus(), "one\r\ntwo");
}

TEST_F(StarSystemTest, ClusterNamesOfEveryShapeRoundTrip) {
    StarSystem sys(9, false);
    // Quotes, blanks and the separator inside cluster names must survive the quoted cluster line.
    for (const char* name : {"b", "A", "with blank", "say \"hi\"", "semi;colon", "\"lead"}) sys.AddCluster(name);
    EXPECT_EQ(sys.AddCluster("line\r\nbreak"), 6);
    const std::string record = Written(sys);
    auto read = Read(record);
    ASSERT_TRUE(read->ClusterNames().has_value());
    EXPECT_EQ(*read->ClusterNames(), *sys.ClusterNames());
    EXPECT_EQ(Written(*read), record);
}

// ---- Clusters ------------------------------------------------------------------------------

TEST_F(StarSystemTest, ClusterMembership) {
    StarSystem sys(9, false);
    EXPECT_EQ(sys.ClusterCount(), 0);
    // Removing a name from a system without a cluster list must neither throw nor create a list.
    sys.RemoveCluster("none");  // without a list: nothing happens
    EXPECT_EQ(sys.AddCluster("Hyades"), 1);
    // Case is ignored, so adding the same name in lower case leaves the count at 1.
    EXPECT_EQ(sys.AddCluster("hyades"), 1);
    EXPECT_TRUE(sys.InCluster("HYADES"));
    EXPECT_EQ(sys.AddCluster("Alpha Per"), 2);
    // Names added one by one are kept in sorted order.
    EXPECT_EQ(*sys.ClusterNames(), (zb::StringList{"Alpha Per", "Hyades"}));
    // Removal also ignores case.
    sys.RemoveCluster("alpha per");
    EXPECT_EQ(*sys.ClusterNames(), (zb::StringList{"Hyades"}));
    // A list read from the file keeps its order; new names go to its end.
    auto read = Read("###9;1;x;0;1;0;0;;F;False;False;False;\r\n;;0;\r\n"
                     "J2000;00 00 00.000;+00 00 00.00;0.100;0.000;False;;0.00;0.00;;True;0.00\r\n"
                     "\r\nZeta;Beta\r\n;;;\r\n"
                     "***;Star;;False;False;M4V;False;False\r\n+11.130;Single;False; ;False;;0\r\n\r\n");
    // The read list keeps its file order, Zeta before Beta, and the new name goes after them.
    EXPECT_EQ(read->AddCluster("Alpha"), 3);
    EXPECT_EQ(*read->ClusterNames(), (zb::StringList{"Zeta", "Beta", "Alpha"}));
}

// ---- Names ---------------------------------------------------------------------------------

TEST_F(StarSystemTest, NamesByPreferredChoice) {
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.SetMainName("My Star"));
    ASSERT_TRUE(sys.SetConstellation(31));  // Cygnus
    ASSERT_TRUE(sys.SetFlamsteedNumber(61));
    ASSERT_TRUE(sys.GetNames()->SetProperName("Piazzi's Flying Star"));
    ASSERT_TRUE(sys.GetNames()->SetDesignation("V1803"));
    // With no Bayer index set, the Bayer name is empty, so choice 2 displays "".
    EXPECT_EQ(sys.BayerName(), "");
    EXPECT_EQ(sys.FlamsteedName(), "61 Cygni");
    EXPECT_EQ(sys.VariableStarName(), "V1803 Cygni");
    // The expected names are indexed by preferred choice: main, proper, Bayer, Flamsteed and
    // variable-star name.
    const std::vector<std::string> expected{"My Star", "Piazzi's Flying Star", "", "61 Cygni", "V1803 Cygni"};
    for (int choice = 0; choice < 5; ++choice) {
        ASSERT_TRUE(sys.SetPreferredName(choice));
        EXPECT_EQ(sys.DisplayName(), expected[choice]) << choice;
    }
    // Choice 5 is out of range and is refused.
    EXPECT_FALSE(sys.SetPreferredName(5));

    StarSystem cen(10, false);
    ASSERT_TRUE(cen.SetConstellation(19));  // Centaurus
    ASSERT_TRUE(cen.SetBayerIndex(1));       // Alpha
    EXPECT_EQ(cen.BayerName(), "Alpha Centauri");
    // The superscript goes between the Greek letter and the constellation.
    ASSERT_TRUE(cen.GetNames()->SetSuperscript(2));
    EXPECT_EQ(cen.BayerName(), "Alpha 2 Centauri");
    ASSERT_TRUE(cen.SetPreferredName(2));
    EXPECT_EQ(cen.DisplayName(), "Alpha 2 Centauri");
    EXPECT_EQ(StarSystem(1, false).DisplayName(), "Sol");
}

TEST_F(StarSystemTest, VexlorAndLabelNames) {
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.SetMainName("Main"));
    // Without a Vexlor name of its own, the main name is used until a catalogue name is present.
    EXPECT_EQ(sys.VexlorName(), "Main");
    ASSERT_TRUE(sys.GetNames()->Add("AC +65 6955"));
    EXPECT_EQ(sys.VexlorName(), "AC +65 6955");
    ASSERT_TRUE(sys.GetNames()->Add("CPD-60 5483"));
    // A CPD name is written with a DM prefix.
    EXPECT_EQ(sys.VexlorName(), "DM -60 5483");
    ASSERT_TRUE(sys.GetNames()->Add("BD+38 4343"));
    EXPECT_EQ(sys.VexlorName(), "DM +38 4343");  // BD is checked before CPD
    ASSERT_TRUE(sys.SetPreferredName(1));
    ASSERT_TRUE(sys.GetNames()->SetProperName("Proper"));
    // With preferred choice 1 and a proper name, the proper name is used over catalogue names.
    EXPECT_EQ(sys.VexlorName(), "Proper");
    ASSERT_TRUE(sys.SetVexlorName("  Vexa  "));
    // The stored Vexlor name is trimmed of its blanks.
    EXPECT_EQ(sys.VexlorName(), "Vexa");
    EXPECT_EQ(sys.LabelName(true), "Vexa");
    // With false, LabelName gives the display name, which is the proper name under choice 1.
    EXPECT_EQ(sys.LabelName(false), "Proper");
    EXPECT_EQ(StarSystem(1, false).VexlorName(), "Sol");
}

TEST_F(StarSystemTest, NameSetsByHolderNumber) {
    auto sys = MakeTriple();
    // NamesAt(0) is the system's own set, and higher numbers are components in order.
    EXPECT_EQ(sys->NamesAt(0), sys->GetNames());
    EXPECT_EQ(sys->NamesAt(1)->ProperName(), "Little One");
    EXPECT_EQ(sys->NamesAt(2), nullptr);  // the brown dwarf has none
    EXPECT_EQ(sys->NamesAt(4), nullptr);
    EXPECT_EQ(sys->NamesForStar(1), sys->GetNames());
    // NamesForStar(0) gives A's set, while NamesForStar(1) gives the system's set.
    EXPECT_EQ(sys->NamesForStar(0)->ProperName(), "Little One");
    // Types are joined with " | ", and the brown dwarf's T8 is included.
    EXPECT_EQ(sys->SpectralTypesText(), "K5V | T8 | K7V");
    EXPECT_EQ(sys->MinStarCount(), 3);
}

// ---- Components ----------------------------------------------------------------------------

TEST_F(StarSystemTest, AppendedComponentsGetLettersAndAnEmptyOnePastTheTable) {
    StarSystem sys(9, false);
    // A lone component carries no letter. Adding a second gives letters to both.
    EXPECT_EQ(sys.GetStar(1)->GetComponent(), "");
    sys.AddStar();
    EXPECT_EQ(sys.GetStar(1)->GetComponent(), "A");
    EXPECT_EQ(sys.GetStar(2)->GetComponent(), "B");
    sys.AddBrownDwarf();
    EXPECT_EQ(sys.GetStar(3)->GetComponent(), "C");
    while (sys.StarCount() < 21) sys.AddStar();
    // Component 21 gets the table's last letter. Those after it get an empty one.
    EXPECT_EQ(sys.GetStar(21)->GetComponent(), "CE");  // the last letter of the table
    sys.AddStar();
    EXPECT_EQ(sys.GetStar(22)->GetComponent(), "");
    sys.AddStar();
    EXPECT_EQ(sys.GetStar(23)->GetComponent(), "");
    EXPECT_EQ(sys.GetStar(24), nullptr);
    // GetStar counts from 1, so both 0 and one past the count give null.
    EXPECT_EQ(sys.GetStar(0), nullptr);
    // Out of range, IsStarBrownDwarf fails an assertion instead of answering false.
    EXPECT_THROW(sys.IsStarBrownDwarf(24), zb::AssertionFailure);
    EXPECT_THROW(sys.AppendStar(nullptr), zb::AssertionFailure);
}

TEST_F(StarSystemTest, InsertAndRemove) {
    StarSystem sys(9, false);
    zb::NewStarBase* inserted = nullptr;
    // Valid positions run from 1 to count + 1.
    EXPECT_FALSE(sys.InsertStar(0, inserted));
    EXPECT_FALSE(sys.InsertStar(3, inserted));
    EXPECT_FALSE(sys.RemoveStar(1));  // a single component stays
    ASSERT_TRUE(sys.InsertStar(2, inserted));  // count + 1: appended with a letter
    EXPECT_EQ(inserted, sys.GetStar(2));
    EXPECT_EQ(inserted->GetComponent(), "B");
    // Inserting at the front gives the new star no letter, and the old A keeps its letter.
    ASSERT_TRUE(sys.InsertStar(1, inserted));  // in front, no letter given
    EXPECT_EQ(inserted, sys.GetStar(1));
    EXPECT_EQ(sys.GetStar(1)->GetComponent(), "");
    EXPECT_EQ(sys.GetStar(2)->GetComponent(), "A");
    EXPECT_EQ(sys.StarCount(), 3);
    EXPECT_FALSE(sys.RemoveStar(4));
    // After the front star is removed, A is first again.
    EXPECT_TRUE(sys.RemoveStar(1));
    EXPECT_EQ(sys.GetStar(1)->GetComponent(), "A");
    EXPECT_FALSE(sys.CollapseToSingleStar());
}

TEST_F(StarSystemTest, RemovingTheSecondStarCollapsesNamesIntoTheSystem) {
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.GetNames()->SetProperName("Sys"));
    ASSERT_TRUE(sys.GetNames()->Add("Gl 1"));
    sys.AddStar();
    StarNames& own = sys.GetStar(1)->NamesOrCreate();
    ASSERT_TRUE(own.SetProperName("Comp"));
    ASSERT_TRUE(own.SetDesignation("V5"));
    ASSERT_TRUE(own.SetSuperscript(3));
    ASSERT_TRUE(own.Add("LHS 7"));
    // With one component left, its names fold into the system's set. The proper name is appended
    // after a comma, the designation and superscript move over, and the catalogue lists join. The
    // component loses its own set.
    ASSERT_TRUE(sys.RemoveStar(2));
    EXPECT_EQ(sys.StarCount(), 1);
    EXPECT_EQ(sys.GetStar(1)->GetComponent(), "");
    EXPECT_FALSE(sys.GetStar(1)->HasNames());
    EXPECT_EQ(sys.GetNames()->ToLine(), "Sys, Comp;V5;3;Gl 1,LHS 7");
}

TEST_F(StarSystemTest, SwapMovesTheSecondPositionToTheSystem) {
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.GetLocation()->SetRADecText(zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00"));
    const std::string oldSystemLine = sys.GetLocation()->ToLine();
    sys.AddStar();
    // With three stars, B gets its own moved position and C a copy marked as linked.
    StarInfo& b = sys.AddStar();  // three stars: A, B, C
    (void)b;
    zb::NewStarBase* second = sys.GetStar(2);
    second->SetLocationCopy(sys.GetLocation(), false);
    // 61 Cygni's position lies in Cygnus (31).
    ASSERT_TRUE(second->GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    ASSERT_TRUE(second->GetLocation()->SetParallax(286.0, 0.6));
    sys.GetStar(3)->SetLocationCopy(sys.GetLocation(), true);
    zb::NewStarBase* first = sys.GetStar(1);
    // The last star has no next star to swap with, and 0 is not a component.
    EXPECT_FALSE(sys.SwapStarWithNext(3));
    EXPECT_FALSE(sys.SwapStarWithNext(0));
    ASSERT_TRUE(sys.SwapStarWithNext(1));
    EXPECT_EQ(sys.GetStar(1), second);
    EXPECT_EQ(sys.GetStar(2), first);
    EXPECT_EQ(sys.GetStar(1)->GetComponent(), "B");  // letters stay with their stars
    EXPECT_FALSE(second->HasLocation());
    // The swap moves B's own position up to the system, and the constellation is derived from it.
    EXPECT_EQ(sys.GetLocation()->GetRAText(), "21 06 53.940");
    EXPECT_EQ(sys.Constellation(), 31);
    ASSERT_TRUE(first->HasLocation());
    EXPECT_EQ(first->GetLocation()->ToLine(), oldSystemLine);  // not marked copied
    // The linked third star takes the new system parallax.
    EXPECT_EQ(sys.GetStar(3)->GetLocation()->GetParallax(), 286.0);
    // StarParallax takes a zero-based index, so 2 is the third star.
    EXPECT_EQ(sys.StarParallax(2), 286.0);
}

TEST_F(StarSystemTest, PositionQueries) {
    StarSystem sys(9, false);
    EXPECT_TRUE(sys.NoStarHasLocation());
    // With a single star and no own positions, both queries hold.
    EXPECT_TRUE(sys.AllStarsShareSystemPosition());
    StarInfo& b = sys.AddStarAtSystemLocation();
    ASSERT_TRUE(b.HasLocation());
    EXPECT_TRUE(b.GetLocation()->IsCopiedFromSystem());
    EXPECT_FALSE(sys.NoStarHasLocation());
    EXPECT_TRUE(sys.AllStarsShareSystemPosition());
    // Clearing the flag turns B's copy into a position of its own.
    b.GetLocation()->ClearCopiedFlag();
    EXPECT_FALSE(sys.AllStarsShareSystemPosition());
    const zb::Location* location = nullptr;
    const StarNames* starNames = nullptr;
    const StarNames* systemNames = nullptr;
    EXPECT_FALSE(sys.GetStarParts(3, location, starNames, systemNames));
    // Star 1 has no location or names of its own, so the system's location is returned and
    // starNames stays null.
    ASSERT_TRUE(sys.GetStarParts(1, location, starNames, systemNames));
    EXPECT_EQ(location, sys.GetLocation());
    EXPECT_EQ(starNames, nullptr);
    EXPECT_EQ(systemNames, sys.GetNames());
    ASSERT_TRUE(sys.GetStarParts(2, location, starNames, systemNames));
    EXPECT_EQ(location, b.GetLocation());
    // Parallax 100 mas is 10 pc, 32.6156 light years.
    ASSERT_TRUE(sys.GetLocation()->SetParallax(100.0, 1.0));
    EXPECT_EQ(sys.DistanceToSolText(0), "Dist to Sol :32.616 LY ");
    // The Sun's distance is written as 0.
    EXPECT_EQ(StarSystem(1, false).DistanceToSolText(0), "Dist to Sol :0 LY ");
}

// ---- Averager upkeep -----------------------------------------------------------------------

TEST_F(StarSystemTest, SecondStarWithoutOwnPositionHasNoAverager) {
    StarSystem sys(9, false);
    sys.AddStar();
    sys.ParallaxChanged(0);
    // Only the system position exists, so there is nothing to average and the averaged values are
    // zero or empty.
    EXPECT_EQ(sys.Averager(), nullptr);
    EXPECT_EQ(sys.AveragedParallax(), 0.0);
    EXPECT_EQ(sys.AveragedLocationText(), "");
}

TEST_F(StarSystemTest, TwoPositionsAverageByTheirErrors) {
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.GetLocation()->SetParallax(100.0, 0.1));
    StarInfo& b = sys.AddStar();
    b.SetLocationCopy(sys.GetLocation(), false);
    // SetLocationParallax sets star 2's own parallax and updates the averager, with no separate
    // ParallaxChanged call.
    ASSERT_TRUE(sys.SetLocationParallax(2, 98.0, 0.4));
    ASSERT_NE(sys.Averager(), nullptr);
    // Weights 0.1/0.1 = 1 and 0.1/0.4 = 0.25: (100 + 24.5) / 1.25 = 99.6.
    EXPECT_NEAR(sys.AveragedParallax(), 99.6, 1e-9);
    // The averaged text begins with the parallax to two decimals.
    EXPECT_EQ(sys.AveragedLocationText().substr(0, 10), "99.60mas, ");
}

// A removed component's position must leave the averages with it.
TEST_F(StarSystemTest, RemovingAComponentWithItsOwnPositionRedoesTheAverages) {
    StarSystem sys(9, false);
    ASSERT_TRUE(sys.GetLocation()->SetParallax(100.0, 0.1));
    StarInfo& b = sys.AddStar();
    b.SetLocationCopy(sys.GetLocation(), false);
    ASSERT_TRUE(b.GetLocation()->SetParallax(98.0, 0.4));
    StarInfo& c = sys.AddStar();
    c.SetLocationCopy(sys.GetLocation(), false);
    ASSERT_TRUE(c.GetLocation()->SetParallax(90.0, 0.1));
    // The parallaxes were set straight on the locations, so the averages are rebuilt here before
    // being read.
    sys.ParallaxChanged(3);
    ASSERT_NE(sys.Averager(), nullptr);
    // Weights 1, 0.25 and 1: (100 + 24.5 + 90) / 2.25 = 95.333...
    EXPECT_NEAR(sys.AveragedParallax(), 95.0 + 1.0 / 3.0, 1e-9);
    ASSERT_TRUE(sys.RemoveStar(3));
    // The two left, as in the two-position case: (100 + 24.5) / 1.25 = 99.6.
    EXPECT_NEAR(sys.AveragedParallax(), 99.6, 1e-9);
    // Only one position is left, so the averager is dropped and its values are cleared.
    ASSERT_TRUE(sys.RemoveStar(2));
    EXPECT_EQ(sys.Averager(), nullptr);
    EXPECT_EQ(sys.AveragedParallax(), 0.0);
    EXPECT_EQ(sys.AveragedLocationText(), "");
}

// The stars' averaged estimates follow the averages when a component leaves: after removing C
// the G2V primary's averaged estimate equals that of the same pair built without C.
TEST_F(StarSystemTest, RemovingAComponentRedoesTheAveragedEstimates) {
    auto build = [](bool withC) {
        auto sys = std::make_unique<StarSystem>(9, false);
        auto& a = static_cast<StarInfo&>(*sys->GetStar(1));
        EXPECT_TRUE(a.SetSpectralType("G2V"));
        EXPECT_TRUE(a.SetVisualMagnitude(5.0));
        EXPECT_TRUE(sys->GetLocation()->SetParallax(100.0, 0.1));
        StarInfo& b = sys->AddStar();
        b.SetLocationCopy(sys->GetLocation(), false);
        EXPECT_TRUE(b.GetLocation()->SetParallax(98.0, 0.4));
        if (withC) {
            StarInfo& c = sys->AddStar();
            c.SetLocationCopy(sys->GetLocation(), false);
            EXPECT_TRUE(c.GetLocation()->SetParallax(40.0, 0.1));
        }
        sys->ParallaxChanged(0);
        return sys;
    };
    auto triple = build(true);
    auto pair = build(false);
    // The luminosity from absolute V alone, which follows the averaged parallax directly.
    auto luminosity = [](const StarSystem& sys) {
        // GetEstimator(true) is the averaged estimator. An absent one gives -1, which fails the
        // ASSERT_GT checks below.
        const zb::StarEstimates* averaged = static_cast<const StarInfo&>(*sys.GetStar(1)).GetEstimator(true);
        return averaged == nullptr ? -1.0 : averaged->VLuminosity();
    };
    // With C (40 mas) the averaged parallax is (100 + 24.5 + 40) / 2.25 = 73.1 mas against the
    // pair's 99.6, so the primary looks (99.6 / 73.1)^2 = 1.86 times brighter.
    ASSERT_GT(luminosity(*pair), 0.0);
    ASSERT_GT(luminosity(*triple), luminosity(*pair) * 1.5);
    ASSERT_TRUE(triple->RemoveStar(3));
    // Once C is gone, the triple's averaged estimate must equal the pair's exactly.
    EXPECT_DOUBLE_EQ(luminosity(*triple), luminosity(*pair));
}

TEST_F(StarSystemTest, AveragedEstimatesGoWhenTheAveragerGoes) {
    StarSystem sys(9, false);
    auto& a = static_cast<StarInfo&>(*sys.GetStar(1));
    ASSERT_TRUE(a.SetSpectralType("G2V"));
    ASSERT_TRUE(a.SetVisualMagnitude(5.0));
    ASSERT_TRUE(sys.GetLocation()->SetParallax(100.0, 0.1));
    StarInfo& b = sys.AddStar();
    ASSERT_TRUE(b.SetSpectralType("M2V"));
    ASSERT_TRUE(b.SetVisualMagnitude(9.0));
    b.SetLocationCopy(sys.GetLocation(), false);
    ASSERT_TRUE(sys.SetLocationParallax(2, 98.0, 0.4));
    ASSERT_NE(sys.Averager(), nullptr);
    EXPECT_TRUE(a.HasAveragedEstimator());
    EXPECT_TRUE(b.HasAveragedEstimator());
    // The averaged mass for A comes from its G2V estimate, so it is above zero.
    EXPECT_GT(sys.StarMassForAverage(0), 0.0);
    // B now shares the system position: no averager, and no estimate from its old parallax.
    b.SetLocationCopy(sys.GetLocation(), true);
    sys.ParallaxChanged(0);
    EXPECT_EQ(sys.Averager(), nullptr);
    EXPECT_FALSE(a.HasAveragedEstimator());
    EXPECT_FALSE(b.HasAveragedEstimator());
    // A still has its ordinary estimator, which is based on the system parallax.
    EXPECT_NE(a.GetEstimator(false), nullptr);
}

// Equal masses: 100 mas/yr at 90 degrees and 100 mas/yr at 0 degrees average to their vector
// mean, 100 / sqrt(2) = 70.71 mas/yr at 45 degrees; parallaxes 100 +- 0.1 and 98 +- 0.4 weigh
// 1 and 0.25: (100 + 24.5) / 1.25 = 99.6 mas.
TEST_F(StarSystemTest, AProperMotionSetOnALocationReachesTheAverages) {
    StarSystem sys(9, false);
    auto& a = static_cast<StarInfo&>(*sys.GetStar(1));
    // Equal masses make the two proper motions weigh the same.
    ASSERT_TRUE(a.ExtraDataOrCreate().SetMass("1.0", "0.1"));
    ASSERT_TRUE(sys.GetLocation()->SetParallax(100.0, 0.1));
    StarInfo& b = sys.AddStar();
    ASSERT_TRUE(b.ExtraDataOrCreate().SetMass("1.0", "0.1"));
    b.SetLocationCopy(sys.GetLocation(), false);
    ASSERT_TRUE(sys.SetLocationParallax(2, 98.0, 0.4));
    ASSERT_TRUE(sys.SetLocationProperMotion(2, 100.0, 0.0));
    // Index 0 is the system location, and 1 and up are the components.
    ASSERT_TRUE(sys.SetLocationProperMotion(0, 100.0, 90.0));
    EXPECT_EQ(sys.AveragedLocationText(), "99.60mas, 70.7mas/yr at 45.00\u00b0");
    // Refused: a negative motion, a component that does not exist; nothing changes.
    EXPECT_FALSE(sys.SetLocationProperMotion(0, -1.0, 0.0));
    EXPECT_FALSE(sys.SetLocationProperMotion(3, 10.0, 0.0));
    // The system's proper motion keeps 100 after both refusals.
    EXPECT_EQ(sys.GetLocation()->GetProperMotion(), 100.0);
}

TEST_F(StarSystemTest, MassWeights) {
    // Passing true makes star 1 a brown dwarf, so the cast below is valid.
    StarSystem sys(9, true);
    auto& bd = static_cast<BrownDwarfInfo&>(*sys.GetStar(1));
    EXPECT_EQ(sys.StarMassForAverage(0), 0.0);  // 0 Jupiter masses
    // 52.38 Jupiter masses / 1047.56 is 0.050002, two significant digits: 0.05.
    ASSERT_TRUE(bd.SetMass("52.38", "1"));
    EXPECT_DOUBLE_EQ(sys.StarMassForAverage(0), 0.05);
    StarInfo& star = sys.AddStar();
    ASSERT_TRUE(star.ExtraDataOrCreate().SetMass("0.85", "0.01"));
    // A mass set in the extra data is used as given, with no scaling.
    EXPECT_DOUBLE_EQ(sys.StarMassForAverage(1), 0.85);
    StarInfo& bare = sys.AddStar();
    (void)bare;
    EXPECT_EQ(sys.StarMassForAverage(2), 0.0);  // no estimator: no mass text
}

TEST_F(StarSystemTest, LinkedStarsTakeTheSystemParallax) {
    StarSystem sys(9, false);
    // With only the system position, ParallaxChanged reports false. It reports true once the
    // system parallax has changed with a linked star present.
    EXPECT_FALSE(sys.ParallaxChanged(0));
    StarInfo& b = sys.AddStarAtSystemLocation();
    StarInfo& c = sys.AddStar();
    c.SetLocationCopy(sys.GetLocation(), false);
    ASSERT_TRUE(sys.GetLocation()->SetParallax(50.0, 0.2));
    ASSERT_TRUE(sys.ParallaxChanged(0));
    EXPECT_EQ(b.GetLocation()->GetParallax(), 50.0);
    // C keeps the 0.1 it copied before the system parallax changed.
    EXPECT_EQ(c.GetLocation()->GetParallax(), 0.1);  // its own, not linked
}

TEST_F(StarSystemTest, EstimatorRowsNameTheStarByIdOrByLetter) {
    auto sys = MakeTriple();
    // Estimators are built first, or there would be no rows to report.
    sys->Reestimate(0, false);
    std::vector<std::string> ids;
    // The callback gets each estimate and the star's ID, and returns whether to count the row.
    const int rows = sys->EstimatorDataRows([&](const zb::StarEstimates&, std::string_view id) {
        ids.emplace_back(id);
        return true;
    });
    EXPECT_EQ(rows, 2);  // the brown dwarf has no estimator
    // A is named by its catalogue name LHS 1, not by its proper name. C has no names, so it is
    // named by the system name plus its letter.
    EXPECT_EQ(ids, (std::vector<std::string>{"LHS 1", "Test Triple C"}));
    // When every row is refused the count is zero, so only rows the callback accepts are counted.
    EXPECT_EQ(sys->EstimatorDataRows([](const zb::StarEstimates&, std::string_view) { return false; }), 0);
}

}  // namespace
