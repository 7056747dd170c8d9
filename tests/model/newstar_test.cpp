/*
 * Tests the star and brown dwarf component records: how they are written as text, read back
 * through ReadStarRecord, checked by their setters, and turned into derived texts and estimates.
 * Written serialises a component into an empty string, and Read wraps text in TextLines and hands
 * it to ReadStarRecord. Fields flattens every kept value into one string, so ExpectRoundTrip can
 * check write, read, write as both equal components and equal bytes. SetUpTestSuite installs the
 * component tables once, before any test. The estimate, naming and estimator-maker tests rely on
 * that installation having happened.
 */
#include "newstar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "constellation.h"
#include "df_strings.h"
#include "estimatormaker.h"
#include "namingtables.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

using zb::BrownDwarfInfo;
using zb::NewStarBase;
using zb::StarInfo;
using zb::TextLines;

// Shared fixture for every test here; its only job is the one-time table installation that the
// estimators and the constellation lookup need.
class NewStarTest : public ::testing::Test {
protected:
    // gtest runs this once before the suite's first test, so each test sees the same installed
    // maker. EstimatorMakerIsInstalledOnce expects a second install of that same maker to pass.
    static void SetUpTestSuite() {
        // What start-up does for components: their estimators and the constellation table.
        zbtest::InstallComponentTables();
    }
};

// Writing into a fresh string means the result holds exactly this one component's record, line
// ends included.
std::string Written(const NewStarBase& star) {
    std::string out;
    star.WriteToFile(out);
    return out;
}

// The TextLines lives only for this call. The returned pointer owns a StarInfo or a
// BrownDwarfInfo, chosen by the kind in the header; the tests tell them apart with dynamic_cast.
// Malformed text throws zb::FormatError.
std::unique_ptr<NewStarBase> Read(const std::string& text) {
    TextLines lines(text);
    return zb::ReadStarRecord(lines);
}

// Turns a FormatError into its message, so a table of cases can compare exact texts. Other
// exception types are not caught. A successful read returns "(no error)", so a case that wrongly
// parses fails with a readable difference.
std::string ReadError(const std::string& text) {
    try {
        Read(text);
    } catch (const zb::FormatError& e) {
        return e.what();
    }
    return "(no error)";
}

// An absent part gives "(none)" rather than an empty string, so a missing part never compares
// equal to a present part whose line is empty. The auto parameter lets one helper serve every part
// type that has ToLine.
std::string LineOr(const auto* part) { return part ? part->ToLine() : std::string("(none)"); }

// Every field a component keeps, as text, so that two components can be compared whole.
std::string Fields(const NewStarBase& s) {
    // The kind, component, spectral type, notes and the four optional parts come first, because
    // both kinds keep them.
    std::string d = "kind=" + std::string(s.IsBrownDwarf() ? "bd" : "star") + "|comp=" + s.GetComponent() +
                    "|spt=" + s.GetSpectralType() + "|notes=" + s.Notes() + "|names=" + LineOr(s.GetNames()) +
                    "|loc=" + LineOr(s.GetLocation()) + "|flux=" + LineOr(s.GetFluxes()) +
                    "|gaia=" + LineOr(s.GetGaiaMags());
    // Only a StarInfo has the data-line values, flags and extra data; a brown dwarf skips this
    // block.
    if (const auto* star = dynamic_cast<const StarInfo*>(&s)) {
        d += "|v=" + std::to_string(star->GetVisualMagnitude()) + "|fv=" + std::to_string(star->GetFainterMagnitude()) +
             "|ar=" + std::to_string(star->GetArityIndex()) + "|var=" + std::to_string(star->GetVariableType()) +
             "|young=" + std::to_string(star->IsYoung()) + "|atm=" + std::to_string(star->GetWDAtmosphere()) +
             "|extra=" + LineOr(star->GetExtraData());
        // The parsed extra-data numbers are compared as well as its line, so a change in a number
        // shows even when the line text stays the same.
        if (const auto* e = star->GetExtraData()) {
            d += "|extraValues=" + std::to_string(e->GetMass()) + "," + std::to_string(e->GetAge()) + "," +
                 std::to_string(e->GetLuminosity()) + "," + std::to_string(e->GetDiameter());
        }
    }
    // Brown dwarf mass and uncertainty are compared as the texts kept, not as numbers.
    if (const auto* bd = dynamic_cast<const BrownDwarfInfo*>(&s)) {
        d += "|mass=" + bd->GetMassText() + "|unc=" + bd->GetMassUncertaintyText();
    }
    return d;
}

// Write, read, write: the same component and the same bytes.
void ExpectRoundTrip(const NewStarBase& star) {
    // The first write is the reference; the read-back must write the very same bytes.
    const std::string first = Written(star);
    std::unique_ptr<NewStarBase> back;
    // An ASSERT inside a void helper only leaves the helper, so a failed read ends this check
    // while the calling test goes on; the streamed text shows which record failed.
    ASSERT_NO_THROW(back = Read(first)) << first;
    EXPECT_EQ(Fields(*back), Fields(star));
    // Byte equality after the read also catches a value that reads differently but compares equal
    // in Fields, such as a number printed with other formatting.
    EXPECT_EQ(Written(*back), first);
    // Exact doubles, not only their printed forms.
    if (const auto* s = dynamic_cast<const StarInfo*>(&star)) {
        // The read-back must be a StarInfo too. EXPECT_EQ on doubles then needs the setters to
        // round to exactly the decimals the data line holds.
        const auto* b = dynamic_cast<const StarInfo*>(back.get());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetVisualMagnitude(), s->GetVisualMagnitude());
        EXPECT_EQ(b->GetFainterMagnitude(), s->GetFainterMagnitude());
    }
}

// ---- Golden records --------------------------------------------------------------------

TEST_F(NewStarTest, SingleM4VStarGoldenBytes) {
    // A default StarInfo with only a spectral type and V. Its header reads
    // marker;kind;component;names flag;location flag;spectral type;fluxes flag;Gaia flag. The data
    // line reads V;arity label;young;variable label;extra-data flag;fainter;atmosphere. A single
    // star leaves the fainter field empty, and the empty third line is the notes.
    StarInfo star;
    ASSERT_TRUE(star.SetSpectralType("M4V"));
    ASSERT_TRUE(star.SetVisualMagnitude(11.13));
    const std::string expected =
        "***;Star;;False;False;M4V;False;False\r\n"
        "+11.130;Single;False; ;False;;0\r\n"
        "\r\n";
    // V 11.13 is written with a sign, two integer digits and three decimals: "+11.130".
    EXPECT_EQ(Written(star), expected);
    ExpectRoundTrip(star);
}

// The brown dwarf's second line is mass;uncertainty as given. The names flag is True because a
// names part exists, so the names line follows the notes line.
TEST_F(NewStarTest, BrownDwarfGoldenBytes) {
    BrownDwarfInfo bd;
    ASSERT_TRUE(bd.SetComponent("B"));
    ASSERT_TRUE(bd.SetSpectralType("T8"));
    ASSERT_TRUE(bd.SetMass("35", "5"));
    // The line break inside the notes is written as the marker seen in the expected text, so the
    // notes stay on one record line.
    bd.SetNotes("found in WISE\r\nsecond line");
    bd.NamesOrCreate().FromLine("Other;;0;LHS 1");
    const std::string expected =
        "***;Brown Dwarf;B;True;False;T8;False;False\r\n"
        "35;5\r\n"
        "found in WISE$#@!#second line\r\n"
        "Other;;0;LHS 1\r\n";
    EXPECT_EQ(Written(bd), expected);
    ExpectRoundTrip(bd);
}

TEST_F(NewStarTest, NewBrownDwarfWritesWhatItReadsBack) {
    BrownDwarfInfo bd;
    // Even with no mass set, a new brown dwarf writes "00.0;00.0", and that reads back to the same
    // component.
    EXPECT_EQ(Written(bd), "***;Brown Dwarf;;False;False;;False;False\r\n00.0;00.0\r\n\r\n");
    ExpectRoundTrip(bd);
}

// Gives every optional part a value, so the records carry all their lines. EXPECT is used instead
// of ASSERT because this helper returns nothing and its callers check the result.
void FillFullStar(StarInfo& star) {
    EXPECT_TRUE(star.SetComponent("C"));
    EXPECT_TRUE(star.SetSpectralType("M5.5Ve"));
    EXPECT_TRUE(star.SetVisualMagnitude(11.13));
    // 2 is the arity whose label the expected data line shows as Spectroscopic Binary; a
    // non-single arity is what lets a fainter magnitude be kept.
    EXPECT_TRUE(star.SetArityIndex(2));  // Spectroscopic Binary
    // The data line writes this with one decimal, "13.0". It is accepted because 13.04 − 11.13 is
    // more than MinFainterMagDiff.
    EXPECT_TRUE(star.SetFainterMagnitudeText("13.04"));
    // Variable type 2 is written as the label "UV Ceti type" in the expected data line.
    EXPECT_TRUE(star.SetVariableType(2));
    star.SetYoung(true);
    EXPECT_TRUE(star.SetWDAtmosphere(2));
    star.SetNotes("first\r\nsecond");
    star.CreateParts(true, true);
    star.NamesOrCreate().FromLine("Proxima;V645;3;Gl 551,Hip 70890");
    // GetLocation is used without a null check, so CreateParts(true, true) must already have
    // created the location.
    EXPECT_TRUE(star.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 217.42895, -62.67948));
    EXPECT_TRUE(star.GetLocation()->SetParallax(768.07, 0.2));
    zb::StarExtraData& extra = star.ExtraDataOrCreate();
    EXPECT_TRUE(extra.SetMass("0.122", "0.003"));
    EXPECT_TRUE(extra.SetLuminosity("0.00155", "0.0001"));
    EXPECT_TRUE(extra.SetAge("4.85", "0.2"));
    EXPECT_TRUE(extra.SetDiameter("0.308", "0.01"));
    zb::StarFluxPlus& fluxes = star.FluxesOrCreate();
    fluxes.SetTeff(3050);
    // Flux and Gaia values are fixed-point integers in ten-thousandths, as the inline figures
    // show: 53570 stands for 5.357 and 20 for 0.002.
    fluxes.SetJ(53570);   // 5.357
    fluxes.SetKs(43840);  // 4.384
    EXPECT_TRUE(star.GaiaMagsOrCreate().SetG(83090, 20));  // 8.309 +- 0.002
}

// Only the header and data lines are spelled out here. The part lines come from each part's own
// ToLine, so this test fixes their order: notes, names, location, extra data, fluxes, then Gaia
// magnitudes.
TEST_F(NewStarTest, StarWithEveryOptionalLine) {
    StarInfo star;
    FillFullStar(star);
    const std::string expected = "***;Star;C;True;True;M5.5Ve;True;True\r\n"
                                 "+11.130;Spectroscopic Binary;True;UV Ceti type;True;13.0;2\r\n"
                                 "first$#@!#second\r\n" +
                                 star.GetNames()->ToLine() + "\r\n" + star.GetLocation()->ToLine() + "\r\n" +
                                 star.GetExtraData()->ToLine() + "\r\n" + star.GetFluxes()->ToLine() + "\r\n" +
                                 star.GetGaiaMags()->ToLine() + "\r\n";
    EXPECT_EQ(Written(star), expected);
    // Pins the names line on its own, since the expected record above only echoes it.
    EXPECT_EQ(star.GetNames()->ToLine(), "Proxima;V645;3;Gl 551,Hip 70890");
    ExpectRoundTrip(star);
}

// SetupEstimates runs before Clone, so the copy must carry its own estimator as well as its parts.
TEST_F(NewStarTest, CloneIsDeepAndWritesTheSame) {
    StarInfo star;
    FillFullStar(star);
    ASSERT_TRUE(star.SetupEstimates(200.0, 250.0));
    std::unique_ptr<NewStarBase> copy = star.Clone();
    EXPECT_EQ(Written(*copy), Written(star));
    const auto* copied = dynamic_cast<const StarInfo*>(copy.get());
    ASSERT_NE(copied, nullptr);
    // Different estimator and names addresses show the copy owns new objects rather than sharing
    // the original's.
    EXPECT_NE(copied->GetEstimator(false), star.GetEstimator(false));
    EXPECT_EQ(copied->MassText(true), star.MassText(true));
    EXPECT_NE(copied->GetNames(), star.GetNames());
    // Changing the original leaves the copy as it was.
    star.GetNames()->SetProperName("Changed");
    star.GetFluxes()->SetTeff(4000);
    EXPECT_EQ(copied->GetNames()->ProperName(), "Proxima");
    EXPECT_EQ(copied->GetFluxes()->Teff(), 3050);

    // Brown dwarfs clone too, mass texts included.
    BrownDwarfInfo bd;
    ASSERT_TRUE(bd.SetMass("12", "2"));
    EXPECT_EQ(Written(*bd.Clone()), Written(bd));
}

// ---- Reading -----------------------------------------------------------------------------

TEST_F(NewStarTest, MalformedRecordsGiveTheirMessages) {
    // Reusable record pieces. A star error is prefixed with its spectral type, "Star reader error
    // for M4V + ", while a brown dwarf error has a fixed prefix with no type.
    const std::string star = "***;Star;;False;False;M4V;False;False\r\n";
    const std::string data = "+11.130;Single;False; ;False;;0\r\n";
    const std::string bd = "***;Brown Dwarf;;False;False;T8;False;False\r\n";
    const std::string prefix = "Star reader error for M4V + ";
    const std::string bdPrefix = "Brown Dwarf read error : ";
    struct Case {
        std::string text;
        std::string message;
    };
    // Each case is read whole and must fail with exactly its message. The header kind and its
    // booleans are case-sensitive, so only "True" or "False" pass there. A long unknown kind is
    // cut to 80 characters plus "..." in the message. The variable field needs " " for none, since
    // an empty field fails. An empty names line fails the four-field rule. A brown dwarf mass must
    // parse and lie below 100.
    const std::vector<Case> cases = {
        {"", "First star/brown dwarf line is empty!"},
        {"\r\n" + data, "First star/brown dwarf line is empty!"},
        {"***;Star;;False;False;M4V\r\n", "First star/brown dwarf line is lacking fields!"},
        {"**;Star;;False;False;M4V;False;False\r\n" + data, "First star/brown dwarf field MUST be *** !"},
        {"***;star;;False;False;M4V;False;False\r\n" + data,
         "First star/brown dwarf line: unknown kind \"star\"!"},
        {"***;" + std::string(100, 'x') + ";;False;False;M4V;False;False\r\n",
         "First star/brown dwarf line: unknown kind \"" + std::string(80, 'x') + "...\"!"},
        {"***;Star;;true;False;M4V;False;False\r\n" + data, "Invalid Boolean String!"},
        {"***;Star;;False;F;M4V;False;False\r\n" + data, "Invalid Boolean String!"},
        {"***;Star;;False;False;M4V;Yes;False\r\n" + data, "Invalid Boolean String!"},
        {"***;Star;;False;False;M4V;False;T\r\n" + data, "Invalid Boolean String!"},
        {star, prefix + "Star data line is empty"},
        {star + "\r\n", prefix + "Star data line is empty"},
        {star + "+11.130;Single;False; \r\n", prefix + "Star Data line lacking in fields!"},
        {star + "bright;Single;False; ;False\r\n", prefix + "Visual luminosty is bad!"},
        {star + "+36.010;Single;False; ;False\r\n", prefix + "Visual luminosty is bad!"},
        {star + "+11.130;single;False; ;False\r\n", prefix + "Arity Label not recognized!"},
        {star + "+11.130;Single;maybe; ;False\r\n", prefix + "Young star flag not recognized!"},
        {star + "+11.130;Single;False;;False\r\n", prefix + "Variable star not recognized!"},
        {star + "+11.130;Single;False;variable;False\r\n", prefix + "Variable star not recognized!"},
        {star + "+11.130;Single;False; ;false\r\n", prefix + "Invalid Boolean String!"},
        {"***;Star;;True;False;M4V;False;False\r\n" + data + "\r\nonly;two\r\n",
         prefix + "There must be 4 fields in the name input!"},
        {"***;Star;;True;False;M4V;False;False\r\n" + data + "\r\n", prefix + "There must be 4 fields in the name input!"},
        {"***;Brown Dwarf;;True;False;T8;False;False\r\n35;5\r\n\r\nProxima;;x;\r\n",
         bdPrefix + "The bayer superscript is malformed!"},
        {"***;Star;;False;True;M4V;False;False\r\n" + data + "\r\nnot a location\r\n",
         prefix + "Unable to convert inputted location data!"},
        {star + "+11.130;Single;False; ;True\r\n\r\n1;2\r\n", prefix + "Extra Data not correct!"},
        {"***;Star;;False;False;M4V;True;False\r\n" + data + "\r\nx\r\n",
         prefix + "Unable to convert input fluxes/temperature/FeH!"},
        {"***;Star;;False;False;M4V;False;True\r\n" + data + "\r\nx\r\n",
         prefix + "Unable to convert Gaia DR2 magnitudes!"},
        {bd, bdPrefix + "Brown Dwarf mass line is empty"},
        {bd + "35\r\n", bdPrefix + "Brown Dwarf mass line does not hold valid values!"},
        {bd + "100;1\r\n", bdPrefix + "Brown Dwarf mass line does not hold valid values!"},
        {bd + "-1;0\r\n", bdPrefix + "Brown Dwarf mass line does not hold valid values!"},
        {bd + "abc;0\r\n", bdPrefix + "Brown Dwarf mass line does not hold valid values!"},
        {"***;Brown Dwarf;;False;True;T8;False;False\r\n35;5\r\n\r\nnot a location\r\n",
         bdPrefix + "Unable to convert inputted location data!"},
        {"***;Brown Dwarf;;False;False;T8;True;False\r\n35;5\r\n\r\nx\r\n",
         bdPrefix + "Unable to convert input fluxes/temperature/FeH!"},
        {"***;Brown Dwarf;;False;False;T8;False;True\r\n35;5\r\n\r\nx\r\n",
         bdPrefix + "Unable to convert Gaia DR2 magnitudes!"},
    };
    // SCOPED_TRACE prints the record text with any failing message, so a failure names its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReadError(c.text), c.message);
    }
}

TEST_F(NewStarTest, DataLineOptionalFields) {
    const std::string header = "***;Star;;False;False;M4V;False;False\r\n";
    struct Case {
        std::string data;
        double fainter;  // as the record text gives it
        int atmosphere;
    };
    const std::vector<Case> cases = {
        {"+10.000;Single;False; ;False", 99.9, 0},                   // five fields
        {"+10.000;Single;False; ;False;9.5;1", 99.9, 1},             // single star: no fainter member
        {"+10.000;Spectroscopic Binary;False; ;False;11.0;3", 11.0, 0},  // atmosphere out of range
        {"+10.000;Spectroscopic Binary;False; ;False;12.34;2", 12.3, 2}, // one decimal kept
        {"+10.000;Spectroscopic Binary;False; ;False;x;-1", 99.9, 0},
        // 10.5 is closer to V than 2.5 log10 2 = 0.753: never written, so not kept.
        {"+10.000;Spectroscopic Binary;False; ;False;10.5;2", 99.9, 2},
        {"+10.000;Spectroscopic Binary;False; ;False;95;0", 99.9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        // After the data line comes the empty notes line; every header flag is False, so no other
        // lines follow.
        auto read = Read(header + c.data + "\r\n\r\n");
        const auto* star = dynamic_cast<const StarInfo*>(read.get());
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->GetFainterMagnitude(), c.fainter);
        EXPECT_EQ(star->GetWDAtmosphere(), c.atmosphere);
        // Round-tripping every case shows that a dropped value is never written back.
        ExpectRoundTrip(*star);
    }
}

// A seven-field header reads as having no Gaia magnitudes. V "N" reads as no visual magnitude, and
// the young flag accepts "T" even though header booleans are strict.
TEST_F(NewStarTest, HeaderVariants) {
    // Seven fields: no Gaia magnitudes.
    auto seven = Read("***;Star;Aab;False;False;K0III;False\r\nN;Single;T; ;False;;0\r\n\r\n");
    EXPECT_FALSE(seven->HasGaiaMags());
    EXPECT_FALSE(seven->IsBrownDwarf());
    EXPECT_EQ(seven->GetComponent(), "Aab");
    EXPECT_EQ(seven->GetSpectralType(), "K0III");
    const auto* star = dynamic_cast<const StarInfo*>(seven.get());
    EXPECT_FALSE(star->HasVisualMagnitude());
    EXPECT_EQ(star->VisualMagnitudeText(), "N");
    EXPECT_TRUE(star->IsYoung());  // "T" is read loosely

    // A component letter outside the table is kept as written; a spectral type is trimmed.
    auto odd = Read("***;Brown Dwarf;\"Q x;False;False; L5 ;False;False\r\n;\r\n\r\n");
    EXPECT_TRUE(odd->IsBrownDwarf());
    EXPECT_EQ(odd->GetComponent(), "\"Q x");
    EXPECT_EQ(odd->GetSpectralType(), "L5");
    const auto* bd = dynamic_cast<const BrownDwarfInfo*>(odd.get());
    EXPECT_EQ(bd->GetMassText(), "00.0");
    EXPECT_EQ(bd->GetMassUncertaintyText(), "00.0");
    ExpectRoundTrip(*odd);

    // LF-only line ends read the same.
    auto lf = Read("***;Star;;False;False;M4V;False;False\n+11.130;Single;False; ;False;;0\n\n");
    EXPECT_EQ(dynamic_cast<const StarInfo*>(lf.get())->GetVisualMagnitude(), 11.13);
}

// Two records written back to back are read in turn from one TextLines. Each read consumes only
// its own lines, so rewriting both gives the joined text again.
TEST_F(NewStarTest, RecordsFollowOneAnother) {
    StarInfo a;
    FillFullStar(a);
    BrownDwarfInfo b;
    ASSERT_TRUE(b.SetMass("20", "1"));
    const std::string text = Written(a) + Written(b);
    TextLines lines(text);
    auto first = zb::ReadStarRecord(lines);
    auto second = zb::ReadStarRecord(lines);
    EXPECT_EQ(Written(*first) + Written(*second), text);
    // Once the lines are used up, a third read throws instead of returning an empty component.
    EXPECT_THROW(zb::ReadStarRecord(lines), zb::FormatError);
}

// ---- Free texts on record lines ----------------------------------------------------------

TEST_F(NewStarTest, EverySpectralTypeASetterTakesReadsBack) {
    // Texts with quotes, spaces, a tab, multi-byte UTF-8, stray high bytes, the separator and line
    // ends, each tried on a star and on a brown dwarf.
    const std::vector<std::string> candidates = {
        "", "M4V", "\"M4V", "M4V\"", "\"", "\"\"", "K7 \"V\"", " G2V ", "M4V\t", "DA2.5", "é",
        "M\xE2\x80\xA6V", "a\x85" "b", "\xC2\x84x", "a;b", ";", "a\rb", "a\nb", "a\xC2\x85" "b", "\xC2\x85",
        "x\r\n"};
    for (const std::string& text : candidates) {
        SCOPED_TRACE(text);
        StarInfo star;
        ASSERT_TRUE(star.SetSpectralType("G0V"));
        // A text is refused if its trimmed form holds ';', CR or LF, or if it holds the two-byte
        // sequence searched for here anywhere. So "x\r\n" passes because trimming removes its line
        // end, but "a\rb" is refused.
        const bool forbidden = zb::Trim(text).find_first_of(";\r\n") != std::string::npos ||
                               text.find("\xC2\x85") != std::string::npos;
        EXPECT_EQ(star.SetSpectralType(text), !forbidden);
        if (forbidden) {
            // A refused text leaves the earlier type untouched.
            EXPECT_EQ(star.GetSpectralType(), "G0V");
            continue;
        }
        // An accepted type is kept trimmed, and it must survive a round trip in both kinds of
        // record.
        EXPECT_EQ(star.GetSpectralType(), zb::Trim(text));
        ExpectRoundTrip(star);
        BrownDwarfInfo bd;
        ASSERT_TRUE(bd.SetSpectralType(text));
        ExpectRoundTrip(bd);
    }
}

// Every entry of ComponentLetters is accepted as is and reads back.
TEST_F(NewStarTest, ComponentLettersComeOnlyFromTheTableAndReadBack) {
    for (std::string_view letter : zb::ComponentLetters) {
        SCOPED_TRACE(letter);
        StarInfo star;
        ASSERT_TRUE(star.SetComponent(letter));
        EXPECT_EQ(star.GetComponent(), letter);
        ExpectRoundTrip(star);
    }
    StarInfo star;
    ASSERT_TRUE(star.SetComponent("B"));
    // The setter takes only exact table entries: no lower case, no letter missing from the table,
    // no separator and no trailing space (it is not trimmed, unlike a spectral type). Each refusal
    // leaves "B".
    for (const char* refused : {"a", "F", "A;B", "AB ", "\"A", "A\r\n"}) {
        EXPECT_FALSE(star.SetComponent(refused)) << refused;
        EXPECT_EQ(star.GetComponent(), "B");
    }
}

// ---- Values of the data line ---------------------------------------------------------------

TEST_F(NewStarTest, VisualMagnitudeBoundsAndText) {
    // A new star has no V and shows "N". The range is -41 to 36 inclusive, and NaN is refused. A
    // refused value or text keeps the last V, here 36.0.
    StarInfo star;
    EXPECT_FALSE(star.HasVisualMagnitude());
    EXPECT_EQ(star.VisualMagnitudeText(), "N");
    EXPECT_TRUE(star.SetVisualMagnitude(-41));
    EXPECT_EQ(star.VisualMagnitudeText(), "-41.000");
    EXPECT_TRUE(star.SetVisualMagnitude(36));
    EXPECT_EQ(star.VisualMagnitudeText(), "+36.000");
    EXPECT_FALSE(star.SetVisualMagnitude(36.01));
    EXPECT_FALSE(star.SetVisualMagnitude(-41.01));
    EXPECT_FALSE(star.SetVisualMagnitude(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(star.SetVisualMagnitudeText("bright"));
    EXPECT_EQ(star.GetVisualMagnitude(), 36.0);
    // The text setter trims, then formats as sign, two integer digits and three decimals: " 9.54 "
    // gives "+09.540" and -1.46 gives "-01.460".
    ASSERT_TRUE(star.SetVisualMagnitudeText(" 9.54 "));
    EXPECT_EQ(star.VisualMagnitudeText(), "+09.540");
    ASSERT_TRUE(star.SetVisualMagnitude(-1.46));
    EXPECT_EQ(star.VisualMagnitudeText(), "-01.460");
    // Kept to the three decimals the data line holds, so that it reads back exactly.
    ASSERT_TRUE(star.SetVisualMagnitude(11.1304));
    EXPECT_EQ(star.GetVisualMagnitude(), 11.13);
    ASSERT_TRUE(star.SetVisualMagnitude(11.1306));
    EXPECT_EQ(star.GetVisualMagnitude(), 11.131);
    ExpectRoundTrip(star);
}

// A non-single arity is set so that a fainter magnitude can be kept; its default is 99.9.
TEST_F(NewStarTest, FainterMagnitude) {
    StarInfo star;
    ASSERT_TRUE(star.SetVisualMagnitude(10.0));
    ASSERT_TRUE(star.SetArityIndex(3));
    EXPECT_EQ(star.FainterMagnitudeText(), "99.9");
    EXPECT_FALSE(star.HasFainterMagnitude());
    // 2.5 log10 2 = 0.7526: 10.74 (10.7 on the data line) is too close to V, 10.8 is not.
    EXPECT_NEAR(zb::MinFainterMagDiff(), 0.752575, 1e-6);
    // With V 10.0 the fainter value must be at least 10.7526 after rounding to one decimal.
    // "10.74" rounds to 10.7 and is refused, while "10.8" is accepted. A refused text keeps 99.9.
    EXPECT_FALSE(star.SetFainterMagnitudeText("10.74"));
    EXPECT_FALSE(star.SetFainterMagnitudeText("10.7"));
    EXPECT_FALSE(star.SetFainterMagnitudeText("abc"));
    EXPECT_EQ(star.GetFainterMagnitude(), 99.9);
    EXPECT_TRUE(star.SetFainterMagnitudeText("10.8"));
    EXPECT_TRUE(star.HasFainterMagnitude());
    EXPECT_EQ(star.FainterMagnitudeText(), "10.8");
    ExpectRoundTrip(star);
    EXPECT_TRUE(star.SetFainterMagnitudeText("12.34"));
    EXPECT_EQ(star.GetFainterMagnitude(), 12.3);
    ExpectRoundTrip(star);
    // 90 or more clears it.
    EXPECT_TRUE(star.SetFainterMagnitudeText("95"));
    EXPECT_EQ(star.GetFainterMagnitude(), 99.9);
    EXPECT_FALSE(star.HasFainterMagnitude());
    EXPECT_TRUE(star.SetFainterMagnitudeText("12"));
    // A value that rounds to 90.0 counts as clearing: the call succeeds, but the stored value
    // becomes 99.9.
    EXPECT_TRUE(star.SetFainterMagnitudeText("89.96"));  // rounds to 90.0
    EXPECT_EQ(star.GetFainterMagnitude(), 99.9);

    // Against a bright V of -1.0, fainter values of 9.5 and 0 are far enough away. They are
    // written with two integer digits, "09.5" and "00.0", while a negative value is written as
    // "-3.5".
    StarInfo bright;
    ASSERT_TRUE(bright.SetVisualMagnitude(-1.0));
    ASSERT_TRUE(bright.SetArityIndex(2));
    ASSERT_TRUE(bright.SetFainterMagnitudeText("9.5"));
    EXPECT_EQ(bright.FainterMagnitudeText(), "09.5");
    ASSERT_TRUE(bright.SetFainterMagnitudeText("0"));
    EXPECT_EQ(bright.FainterMagnitudeText(), "00.0");
    ExpectRoundTrip(bright);
    ASSERT_TRUE(bright.SetVisualMagnitude(-5.0));
    ASSERT_TRUE(bright.SetFainterMagnitudeText("-3.5"));
    EXPECT_EQ(bright.FainterMagnitudeText(), "-3.5");
    ExpectRoundTrip(bright);
}

TEST_F(NewStarTest, StarCountsFollowTheArityLabel) {
    struct Case {
        int arity, min, max;
    };
    // Arity index to the range of star counts: 0 gives 1 to 1, 1 gives 1 to 2, 2 gives 2 to 2, 4
    // gives 2 to 3, and 6 gives 2 to 2.
    for (const Case c : {Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 2, 2}, Case{4, 2, 3}, Case{6, 2, 2}}) {
        StarInfo star;
        ASSERT_TRUE(star.SetArityIndex(c.arity));
        EXPECT_EQ(star.MinStarCount(), c.min) << c.arity;
        EXPECT_EQ(star.MaxStarCount(), c.max) << c.arity;
    }
    StarInfo star;
    // Index 7 is refused for arity and for variable type, and 3 is refused for the white dwarf
    // atmosphere.
    EXPECT_FALSE(star.SetArityIndex(7));
    EXPECT_FALSE(star.SetVariableType(7));
    EXPECT_FALSE(star.SetWDAtmosphere(3));
    BrownDwarfInfo bd;
    // A brown dwarf always counts as exactly one object, and it is never a white dwarf.
    EXPECT_EQ(bd.MinStarCount(), 1);
    EXPECT_EQ(bd.MaxStarCount(), 1);
    EXPECT_TRUE(bd.IsBrownDwarf());
    EXPECT_FALSE(bd.IsWhiteDwarf());
    ASSERT_TRUE(star.SetSpectralType("DA2"));
    EXPECT_TRUE(star.IsWhiteDwarf());
    // "WD" gets the same StarKind as "DA2" in the next test, yet IsWhiteDwarf is false for it.
    ASSERT_TRUE(star.SetSpectralType("WD"));
    EXPECT_FALSE(star.IsWhiteDwarf());
}

TEST_F(NewStarTest, VariableTypePicker) {
    // Picker positions 0 to 4 map to the same type index, and position 5 maps to type 6, so type 5
    // has no picker entry.
    const std::vector<std::pair<int, int>> cases = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 6}};
    for (auto [picker, expected] : cases) {
        int type = -7;
        ASSERT_TRUE(zb::VariableTypeFromPicker(picker, type));
        EXPECT_EQ(type, expected);
        // The label shown in the picker is the same text as the label of the type it selects.
        EXPECT_EQ(zb::VariableTypePicker[picker], zb::VariableTypes[type]);
    }
    int type = -7;
    // An out-of-range picker position returns false and leaves the output at -7.
    EXPECT_FALSE(zb::VariableTypeFromPicker(6, type));
    EXPECT_FALSE(zb::VariableTypeFromPicker(-1, type));
    EXPECT_EQ(type, -7);
}

// ---- Kinds and names -----------------------------------------------------------------------

TEST_F(NewStarTest, StarKindFromTheSpectralType) {
    // Spectral type to StarKind index, pinned case by case. "K5" and the empty type give 0 while
    // "M3" matches "M4.5V"; "WD" and "B9VII" match "DA2"; subdwarf prefixes and class VI give 3.
    const std::vector<std::pair<std::string, int>> cases = {
        {"G2V", 5}, {"M4.5V", 4}, {"sdM4", 3}, {"K0III", 7}, {"F5IV-V", 6}, {"DA2", 2}, {"T8", 1}, {"K5", 0},
        {"", 0},    {"WD", 2},    {"esdK7", 3}, {"L5", 1},   {"Y0", 1},     {"M1VI", 3}, {"B9VII", 2}, {"M3", 4}};
    for (const auto& [type, kind] : cases) {
        StarInfo star;
        ASSERT_TRUE(star.SetSpectralType(type));
        EXPECT_EQ(star.StarKind(), kind) << type;
    }
    EXPECT_EQ(zb::StarKinds[5], "Ordinary Star");
}

TEST_F(NewStarTest, PairComponentLetters) {
    struct Case {
        std::string letter, primary, companion;
    };
    // An empty component splits into A and B. One capital appends a and b, and capital plus lower
    // case appends 1 and 2. Two capitals split into the two letters, and a capital with two
    // lower-case letters pairs the capital with each of them.
    const std::vector<Case> cases = {
        {"", "A", "B"}, {"B", "Ba", "Bb"}, {"Aa", "Aa1", "Aa2"}, {"AB", "A", "B"}, {"CE", "C", "E"}, {"Aab", "Aa", "Ab"}};
    for (const Case& c : cases) {
        std::string p, q;
        ASSERT_TRUE(zb::PairComponentLetter(c.letter, true, p));
        ASSERT_TRUE(zb::PairComponentLetter(c.letter, false, q));
        EXPECT_EQ(p, c.primary);
        EXPECT_EQ(q, c.companion);
    }
    std::string untouched = "keep";
    // Three capitals are refused, and the output string is left as it was.
    EXPECT_FALSE(zb::PairComponentLetter("ABC", true, untouched));
    EXPECT_EQ(untouched, "keep");
}

// Without names the call fails and empties the output ("old" becomes ""); names without a
// designation fail as well.
TEST_F(NewStarTest, BayerOrProperName) {
    StarInfo star;
    std::string name = "old";
    EXPECT_FALSE(star.BayerOrProperName(name, 19));
    EXPECT_EQ(name, "");
    star.NamesOrCreate();
    EXPECT_FALSE(star.BayerOrProperName(name, 19));
    ASSERT_TRUE(star.GetNames()->SetDesignation("Alpha"));
    // With no location, the given constellation index supplies the genitive, found through the
    // constellation table that the suite setup installs.
    ASSERT_TRUE(star.BayerOrProperName(name, 19));  // 19 = Centaurus
    EXPECT_EQ(name, "Alpha Centauri");
    // With a location the constellation holding it wins: Vega lies in Lyra.
    star.CreateParts(true, true);
    ASSERT_TRUE(star.GetNames()->SetDesignation("Alpha"));
    ASSERT_TRUE(star.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 279.2347, 38.7837));
    ASSERT_TRUE(star.BayerOrProperName(name, 19));
    EXPECT_EQ(name, "Alpha Lyrae");
    ASSERT_TRUE(star.GetNames()->SetProperName(" Vega "));
    ASSERT_TRUE(star.BayerOrProperName(name, 19));
    // A proper name, trimmed, takes precedence over the Bayer form.
    EXPECT_EQ(name, "Vega");
}

// ---- Brown dwarf mass ----------------------------------------------------------------------

TEST_F(NewStarTest, BrownDwarfMass) {
    // A new brown dwarf has zero mass. Empty texts and a lone "." both count as zero and are shown
    // as "00.0", and a zero solar mass is shown as "0".
    BrownDwarfInfo bd;
    EXPECT_TRUE(bd.IsMassZero());
    ASSERT_TRUE(bd.SetMass("", ""));
    EXPECT_EQ(bd.GetMassText(), "00.0");
    EXPECT_EQ(bd.GetMassUncertaintyText(), "00.0");
    ASSERT_TRUE(bd.SetMass(" . ", "."));
    EXPECT_EQ(bd.GetMassText(), "00.0");
    EXPECT_EQ(bd.SolarMassText(), "0");
    ASSERT_TRUE(bd.SetMass(" 12.5 ", " 1 "));
    EXPECT_EQ(bd.GetMassText(), "12.5");  // kept trimmed: the mass line holds it as it is
    // Masses are kept as trimmed texts without reformatting, so "1" stays "1" rather than becoming
    // "1.0".
    EXPECT_EQ(bd.GetMassUncertaintyText(), "1");
    EXPECT_FALSE(bd.IsMassZero());
    // Each refused pair with why; a half-typed mask ("1 .") is no number.
    struct Refused {
        const char* mass;
        const char* unc;
        const char* why;
    };
    const std::string notANumber = "The mass is not a number.";
    const std::string range = "The mass must lie from 0 to below 100 Jupiter masses.";
    // MassFault gives the reason a pair would be refused, and SetMass refuses exactly those pairs,
    // keeping "12.5". The mass must lie from 0 up to, but not including, 100. The uncertainty may
    // not be negative, and a ';' inside a mass makes it no number, which keeps the mass line to
    // two fields.
    for (const Refused r : {Refused{"100", "1", range.c_str()}, Refused{"-1", "0", range.c_str()},
                            Refused{"5", "-1", "The mass uncertainty cannot be negative."},
                            Refused{"x", "1", notANumber.c_str()}, Refused{"1 .", "", notANumber.c_str()},
                            Refused{"5", "y", "The mass uncertainty is not a number."},
                            Refused{"5", "1 .", "The mass uncertainty is not a number."},
                            Refused{"5;1", "1", notANumber.c_str()}}) {
        EXPECT_EQ(BrownDwarfInfo::MassFault(r.mass, r.unc), r.why) << r.mass << " " << r.unc;
        EXPECT_FALSE(bd.SetMass(r.mass, r.unc)) << r.mass << " " << r.unc;
        EXPECT_EQ(bd.GetMassText(), "12.5");
    }
    for (auto [mass, unc] : std::vector<std::pair<const char*, const char*>>{
             {"", ""}, {" . ", "."}, {"0", "0"}, {"99.9", ""}}) {
        EXPECT_EQ(BrownDwarfInfo::MassFault(mass, unc), "") << mass << " " << unc;
    }
    EXPECT_TRUE(bd.SetMass("99.9", ""));
    // Jupiter masses over 1047.56 per solar mass, two significant digits (worked by hand):
    // 10 -> 0.009546, 11 -> 0.010501, 12 -> 0.011455, 50 -> 0.047730.
    struct Case {
        const char* mass;
        const char* solar;
        const char* solarMin;
    };
    // SolarMassText is the Jupiter mass divided by 1047.56, to two significant digits.
    // SolarMassTextMin differs only for 10, where it shows 0.011 rather than 0.0095; from 11 up
    // both texts agree.
    for (const Case c : {Case{"10", "0.0095", "0.011"}, Case{"11", "0.011", "0.011"},
                         Case{"12", "0.011", "0.011"}, Case{"50", "0.048", "0.048"}}) {
        ASSERT_TRUE(bd.SetMass(c.mass, "1"));
        EXPECT_EQ(bd.SolarMassText(), c.solar) << c.mass;
        EXPECT_EQ(bd.SolarMassTextMin(), c.solarMin) << c.mass;
    }
}

// ---- Estimates -----------------------------------------------------------------------------

TEST_F(NewStarTest, EstimatesOfAnM4VStar) {
    // Before SetupEstimates, an update fails, there is no estimator, and the mass text is empty.
    StarInfo star;
    ASSERT_TRUE(star.SetSpectralType("M4V"));
    ASSERT_TRUE(star.SetVisualMagnitude(11.13));
    EXPECT_FALSE(star.UpdateEstimates(200.0, 0.0));  // nothing set up yet
    EXPECT_EQ(star.GetEstimator(false), nullptr);
    EXPECT_EQ(star.MassText(false), "");

    // 200 mas is 5 pc: M_V = V + 5 + 5 log10(0.2) = 11.13 + 5 - 3.49485 = 12.63515.
    ASSERT_TRUE(star.SetupEstimates(200.0, 250.0));
    const zb::EstimationParser* own = zb::EstimatorOf(star, false);
    const zb::EstimationParser* averaged = zb::EstimatorOf(star, true);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(averaged, nullptr);
    EXPECT_NE(own, averaged);
    EXPECT_NEAR(own->AbsoluteV(), 12.63515, 1e-5);
    // 250 mas: 5 log10(0.25) = -3.01030.
    EXPECT_NEAR(averaged->AbsoluteV(), 13.11970, 1e-5);

    // An M4V dwarf near M_V 12.6 has about 0.2 to 0.3 solar masses and a few thousandths of
    // the Sun's luminosity (Pecaut & Mamajek 2013, table of dwarf colours and parameters:
    // M4V mass 0.23, log L about -2.2).
    double mass = 0;
    double luminosity = 0;
    ASSERT_TRUE(zb::ParseReal(star.MassText(false), mass));
    ASSERT_TRUE(zb::ParseReal(star.LuminosityText(false), luminosity));
    EXPECT_GT(mass, 0.18);
    EXPECT_LT(mass, 0.32);
    EXPECT_GT(luminosity, 0.003);
    EXPECT_LT(luminosity, 0.015);
    // Farther away (smaller parallax) means brighter, so the averaged (250 mas, closer) star
    // is fainter and lighter.
    double averagedMass = 0;
    ASSERT_TRUE(zb::ParseReal(star.MassText(true), averagedMass));
    EXPECT_LT(averagedMass, mass);
    EXPECT_EQ(star.EstimatesTriple(false),
              star.MassText(false) + "," + star.DiameterText(false) + "," + star.LuminosityText(false));

    // The star's own estimator gives what a direct estimate from the same inputs gives.
    zb::EstimationParser direct;
    // The same V, parallax and type given straight to an EstimationParser must yield the same
    // texts, so the star adds no formatting of its own.
    ASSERT_TRUE(direct.SetFromApparentV(11.13, 200.0, "M4V", false, 0));
    EXPECT_EQ(star.MassText(false), direct.MassValueText());
    EXPECT_EQ(star.LuminosityText(false), direct.LuminosityValueText());
    EXPECT_EQ(star.DiameterText(false), direct.RadiusValueText());

    // A new V through UpdateEstimates keeps the parse and moves the magnitudes.
    ASSERT_TRUE(star.SetVisualMagnitude(12.13));
    // An averaged parallax of 0 here leaves the averaged estimator as it was. One magnitude
    // fainter in V moves M_V by exactly one: 12.63515 becomes 13.63515.
    ASSERT_TRUE(star.UpdateEstimates(200.0, 0.0));
    EXPECT_NEAR(zb::EstimatorOf(star, false)->AbsoluteV(), 13.63515, 1e-5);
    double fainterMass = 0;
    ASSERT_TRUE(zb::ParseReal(star.MassText(false), fainterMass));
    EXPECT_LT(fainterMass, mass);

    // An averaged estimator is created by an update that brings the first averaged parallax.
    StarInfo single;
    ASSERT_TRUE(single.SetSpectralType("M4V"));
    ASSERT_TRUE(single.SetVisualMagnitude(11.13));
    // With an averaged parallax of 0, the averaged request returns the star's own estimator.
    ASSERT_TRUE(single.SetupEstimates(200.0, 0.0));
    EXPECT_EQ(single.GetEstimator(true), single.GetEstimator(false));
    // The first nonzero averaged parallax creates a separate estimator. With the same 200 mas, it
    // gives the same mass text.
    ASSERT_TRUE(single.UpdateEstimates(200.0, 200.0));
    EXPECT_NE(single.GetEstimator(true), single.GetEstimator(false));
    EXPECT_EQ(single.MassText(true), single.MassText(false));
}

// Texts from the extra data take precedence over estimates, and they fall back on the estimator
// only where a value is missing.
TEST_F(NewStarTest, ExtraDataTextsComeFirst) {
    StarInfo star;
    ASSERT_TRUE(star.SetSpectralType("M4V"));
    ASSERT_TRUE(star.SetVisualMagnitude(11.13));
    EXPECT_EQ(star.DiameterText(false), "");
    zb::StarExtraData& extra = star.ExtraDataOrCreate();
    // With extra data but no values and no estimator.
    EXPECT_EQ(star.MassText(false), "");
    EXPECT_EQ(star.LuminosityText(false), "");
    EXPECT_EQ(star.DiameterText(false), "0");
    // With empty extra data the separate texts are "", "0" and "", but the triple shows "1,0,1",
    // so it is not simply those texts joined by commas.
    EXPECT_EQ(star.EstimatesTriple(false), "1,0,1");
    double m = -1, e = -1;
    star.ExtraMassAndError(m, e);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(e, 0.0);

    ASSERT_TRUE(extra.SetMass("0.2345", "0.012"));
    ASSERT_TRUE(extra.SetLuminosity("0.00612", "0.001"));
    ASSERT_TRUE(extra.SetDiameter("0.4567", "0.01"));
    // The texts use three significant digits: 0.4567 gives "0.457", 12 gives "12" and 123.4 gives
    // "123".
    EXPECT_EQ(star.MassText(false), "0.234");  // 0.2345 is a little below in binary
    EXPECT_EQ(star.LuminosityText(true), "0.00612");
    EXPECT_EQ(star.DiameterText(false), "0.457");
    EXPECT_EQ(star.EstimatesTriple(false), "0.234,0.457,0.00612");
    star.ExtraMassAndError(m, e);
    // ExtraMassAndError returns the stored numbers unrounded, unlike the texts.
    EXPECT_EQ(m, 0.2345);
    EXPECT_EQ(e, 0.012);
    ASSERT_TRUE(extra.SetMass("12", "1"));
    EXPECT_EQ(star.MassText(false), "12");
    ASSERT_TRUE(extra.SetMass("123.4", "1"));
    EXPECT_EQ(star.MassText(false), "123");

    // A zero mass falls back on the estimator; the others stay with the extra data.
    ASSERT_TRUE(star.SetupEstimates(200.0, 0.0));
    // A zero mass falls back on the estimator; the diameter still comes from the extra data.
    ASSERT_TRUE(extra.SetMass("0", "0"));
    EXPECT_EQ(star.MassText(false), zb::EstimatorOf(star, false)->MassValueText());
    EXPECT_EQ(star.DiameterText(false), "0.457");
    ASSERT_TRUE(extra.SetLuminosity("", ""));
    EXPECT_EQ(star.LuminosityText(false), zb::EstimatorOf(star, false)->LuminosityValueText());

    // An uncertainty text that is not a number (only a line can bring one) gives nothing.
    ASSERT_TRUE(extra.FromLine("0.35;abc;;; 0.00; 0.00; 00.000; 00.000"));
    star.ExtraMassAndError(m, e);
    EXPECT_EQ(m, 0.0);
    EXPECT_EQ(e, 0.0);
}

TEST_F(NewStarTest, SignificantDigitsTexts) {
    // Zero is "0" and trailing zeros are dropped ("1", and 0.0999 becomes "0.1"). 1234 at three
    // digits switches to exponent form. At the small end, 0.0000123 stays in fixed form while
    // 0.00000123 uses an exponent.
    const std::vector<std::tuple<double, int, std::string>> cases = {
        {0.0, 3, "0"}, {1.0, 3, "1"}, {0.123456, 3, "0.123"}, {999.4, 3, "999"}, {1234.0, 3, "1.23e+03"},
        {0.0000123, 3, "0.0000123"}, {0.00000123, 3, "1.23e-06"}, {0.000123, 2, "0.00012"}, {0.0999, 2, "0.1"}};
    for (const auto& [value, digits, text] : cases) {
        EXPECT_EQ(zb::SignificantDigitsText(value, digits), text) << value;
    }
}

}  // namespace

namespace {

// A maker that makes nothing; it is used only as a second, different maker to install.
std::unique_ptr<zb::StarEstimates> MakeNothing() { return nullptr; }

// The suite setup has already installed a maker. Installing the same one again is accepted, but a
// different one throws AssertionFailure. The installed maker builds an EstimationParser.
TEST_F(NewStarTest, EstimatorMakerIsInstalledOnce) {
    ASSERT_TRUE(zb::StarEstimatesMakerInstalled());
    EXPECT_NO_THROW(zb::InstallEstimationParserMaker());  // the same maker again
    EXPECT_THROW(zb::InstallStarEstimatesMaker(&MakeNothing), zb::AssertionFailure);
    EXPECT_NE(dynamic_cast<zb::EstimationParser*>(zb::MakeStarEstimates().get()), nullptr);
}

}  // namespace

namespace {

TEST_F(NewStarTest, RecordsDoNotDependOnTheLocale) {
    StarInfo star;
    FillFullStar(star);
    // The reference bytes are taken before the locale changes; the test is skipped where no
    // decimal-comma locale exists.
    const std::string plain = Written(star);
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(Written(star), plain);
    ExpectRoundTrip(star);
    BrownDwarfInfo bd;
    ASSERT_TRUE(bd.SetMass("12.5", "0.5"));
    // The solar mass text keeps a decimal point under that locale too.
    EXPECT_EQ(bd.SolarMassText(), "0.012");  // 12.5 / 1047.56 = 0.011932
}

}  // namespace

namespace {

// The star already holds a full record. With names, location, fluxes and Gaia magnitudes freed,
// the lines given hold only a data line and the notes.
TEST_F(NewStarTest, ReadingIntoAUsedStarTakesTheNewRecordOnly) {
    StarInfo star;
    FillFullStar(star);
    star.FreeNames();
    star.FreeLocation();
    star.FreeFluxes();
    star.FreeGaiaMags();
    // The data line starts the lines, with no header line before it. Its extra-data flag is False,
    // and its empty fainter field and atmosphere 0 must replace the 13.0, the atmosphere 2 and the
    // extra data set by FillFullStar.
    TextLines lines("+05.000;Single;False; ;False;;0\r\nnew notes\r\n");
    std::string message;
    ASSERT_TRUE(star.ReadFromFile(lines, message)) << message;
    EXPECT_FALSE(star.HasExtraData());
    EXPECT_EQ(star.GetVisualMagnitude(), 5.0);
    EXPECT_EQ(star.GetFainterMagnitude(), 99.9);
    EXPECT_EQ(star.GetWDAtmosphere(), 0);
    EXPECT_EQ(star.Notes(), "new notes");
}

}  // namespace
