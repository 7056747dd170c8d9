/*
 * Tests the parsing of catalogue identifiers and the StarNames set that holds a star's names.
 * CatalogID::Parse splits a text into a normalised catalogue name, an identifier part and a
 * component, and its full designation parses back to the same identifier. A StarNames set keeps a
 * proper name, a designation, a superscript and one identifier per exact catalogue name; adding or
 * renaming puts the new identifier at the end of the list order. ToLine writes four fields
 * separated by ";" with identifiers joined by ",", and FromLine reads them back. Random round
 * trips and megabyte lines check that every accepted value comes back byte for byte.
 */
#include "star_names.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "changecounter.h"
#include "zb_errors.h"

namespace {

using zb::CatalogID;
using zb::StarNames;
using zb::StringList;

// Parse turns each of these signs into an ASCII "-", as the CD cases show.
const std::string kMinus = "\xE2\x88\x92";  // U+2212 MINUS SIGN

// Every identifier must be accepted; a refused one fails the test and names the text.
std::unique_ptr<StarNames> NamesWith(const std::vector<std::string>& ids) {
    auto names = std::make_unique<StarNames>();
    for (const std::string& id : ids) EXPECT_TRUE(names->Add(id)) << id;
    return names;
}

// Reads the identifiers in the set's list order, which follows adding and replacing, not the
// sorted order of IDList.
StringList ListOf(const StarNames& names) {
    StringList list;
    for (int i = 0; i < names.IDCount(); ++i) list.push_back(names.IDText(i));
    return list;
}

// ---- Parsing ---------------------------------------------------------------------------------

TEST(CatalogIDParse, CatalogueStyles) {
    struct Case {
        std::string text;
        const char* catalog;
        const char* idPart;
        const char* component;
        const char* full;
    };
    // Several rows check catalogue rules. GJ numbers such as 551, 999 and 15 read as Gl, while
    // 1000, 1061 and 9000 stay GJ and 9066 becomes Wo. EGGR 202 becomes EG but EGGR 203 becomes
    // Gr. The 2MASS, DENIS and WDS parts gain a leading J, and a space goes between BD, CD or CPD
    // and the sign. The catalogue's case is kept, so GL and HIP stay as typed. Trailing letters
    // become the component, which the full designation puts after a space.
    const std::vector<Case> cases = {
        {"GJ 551", "Gl", "551", "", "Gl 551"},
        {"GJ 999", "Gl", "999", "", "Gl 999"},
        {"GJ 1000", "GJ", "1000", "", "GJ 1000"},
        {"GJ 1061", "GJ", "1061", "", "GJ 1061"},
        {"GJ 9000", "GJ", "9000", "", "GJ 9000"},
        {"GJ 9066", "Wo", "9066", "", "Wo 9066"},
        {"GJ 15A", "Gl", "15", "A", "Gl 15 A"},
        {"GJ 570.2", "Gl", "570.2", "", "Gl 570.2"},
        {"GJ 65 AB", "Gl", "65", "AB", "Gl 65 AB"},
        {"Gl 551", "Gl", "551", "", "Gl 551"},
        {"GL 551", "GL", "551", "", "GL 551"},
        {"Wo 9066", "Wo", "9066", "", "Wo 9066"},
        {"EGGR 202", "EG", "202", "", "EG 202"},
        {"EGGR 203", "Gr", "203", "", "Gr 203"},
        {"TYC 123-45-1", "Tyc", "123-45-1", "", "Tyc 123-45-1"},
        {"MCC 123", "Vys", "123", "", "Vys 123"},
        {"PLX 5", "YPC", "5", "", "YPC 5"},
        {"STF 239 A", "Struve", "239", "A", "Struve 239 A"},
        {"BU 1", "Bu", "1", "", "Bu 1"},
        {"BD+12 29", "BD", "+12 29", "", "BD +12 29"},
        {"BD-12 29", "BD", "-12 29", "", "BD -12 29"},
        {"BD+12 7", "BD", "+12 7", "", "BD +12 7"},
        {"BD +12 7", "BD", "+12 7", "", "BD +12 7"},
        {"BD+12 7B", "BD", "+12 7", "B", "BD +12 7 B"},
        {"CD" + kMinus + "39 141", "CD", "-39 141", "", "CD -39 141"},
        {"CPD-62 1234 B", "CPD", "-62 1234", "B", "CPD -62 1234 B"},
        {"HIP 708", "HIP", "708", "", "HIP 708"},
        {"Hip 708", "Hip", "708", "", "Hip 708"},
        {"2MASS 041-093", "2MASS", "J041-093", "", "2MASS J041-093"},
        {"2MASS J041-093", "2MASS", "J041-093", "", "2MASS J041-093"},
        {"DENIS-P J105.7-154", "DENIS-P", "J105.7-154", "", "DENIS-P J105.7-154"},
        {"DENIS 033-495", "DENIS", "J033-495", "", "DENIS J033-495"},
        {"GaiaDR2 123", "Gaia DR2", "123", "", "Gaia DR2 123"},
        {"Gaia DR2 123", "Gaia DR2", "123", "", "Gaia DR2 123"},
        {"GaiaDR1 5", "Gaia DR1", "5", "", "Gaia DR1 5"},
        {"WDS J12345+1234AB", "WDS", "J12345+1234", "AB", "WDS J12345+1234 AB"},
        {"WDS 12345+1234", "WDS", "J12345+1234", "", "WDS J12345+1234"},
        {"Luhman 16AB", "Luhman", "16", "AB", "Luhman 16 AB"},
        {"Gl 551 C", "Gl", "551", "C", "Gl 551 C"},
        {"LHS 288a", "LHS", "288", "a", "LHS 288 a"},
        {"LHS 288", "LHS", "288", "", "LHS 288"},
        {"X 12 A1", "X", "12", "A1", "X 12 A1"},
        {"X 789-6", "X", "789-6", "", "X 789-6"},
        {"L 5", "L", "5", "", "L 5"},
        {"LP 5/6", "LP", "5/6", "", "LP 5/6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CatalogID id;
        std::string catalog;
        // Parse reports the catalogue name apart from the identifier.
        ASSERT_TRUE(CatalogID::Parse(c.text, id, catalog));
        EXPECT_EQ(catalog, c.catalog);
        EXPECT_EQ(id.IDPart(), c.idPart);
        EXPECT_EQ(id.Component(), c.component);
        EXPECT_EQ(id.FullDesignation(), c.full);
        // The full designation is itself an identifier text that parses to the same thing.
        CatalogID again;
        std::string againCatalog;
        ASSERT_TRUE(CatalogID::Parse(id.FullDesignation(), again, againCatalog));
        EXPECT_EQ(againCatalog, catalog);
        EXPECT_EQ(again, id);
    }
}

TEST(CatalogIDParse, RefusedTextsLeaveOutputsUnchanged) {
    // The refused texts include a catalogue with no number, a bare number, plain words, Gaia
    // without a release, and a component with no number.
    const std::vector<std::string> texts = {
        "",          "Barnard",  "Barnard Star", "Gaia 123", "Gaia", "Gaia DR2", " 551", "+12 29",
        "Gl ",       "Gl",       "DENIS-P",      "X AB",     "GaiaDR2 ",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        CatalogID id;
        std::string catalog = "before";
        // The first parse fills id with "Hip 1 A" and catalog is then reset, so any write by the
        // refused parse below would show.
        ASSERT_TRUE(CatalogID::Parse("Hip 1 A", id, catalog));
        catalog = "before";
        const CatalogID old = id;
        EXPECT_FALSE(CatalogID::Parse(text, id, catalog));
        EXPECT_EQ(catalog, "before");
        EXPECT_EQ(id, old);
    }
}

TEST(CatalogIDParse, CloneKeepsAllFields) {
    CatalogID id;
    std::string catalog;
    ASSERT_TRUE(CatalogID::Parse("Luhman 16AB", id, catalog));
    // The clone keeps the identifier part and the component, not only the designation text.
    const CatalogID copy = id.Clone();
    EXPECT_EQ(copy.FullDesignation(), "Luhman 16 AB");
    EXPECT_EQ(copy.IDPart(), "16");
    EXPECT_EQ(copy.Component(), "AB");
}

TEST(CatalogIDParse, EmptyIdentifierHasNoParts) {
    const CatalogID id;
    EXPECT_EQ(id.FullDesignation(), "");
    EXPECT_EQ(id.IDPart(), "");
    EXPECT_EQ(id.Component(), "");
}

TEST(CatalogIDParse, ComponentsCompatible) {
    struct Case {
        const char* catalog;
        const char* a;
        const char* b;
        bool compatible;
    };
    // For LHS, an empty component and "a" do not match in either order, which keeps LHS 288 and
    // LHS 288a apart, yet an empty component and "b" do match. For Gl, an empty component matches
    // any, and so does one that begins the other (A with AB, Aa with Aab). A with B, Ab with Aab,
    // Ba with Bb and A with a do not match, so case counts.
    const std::vector<Case> cases = {
        {"LHS", "", "a", false}, {"LHS", "a", "", false}, {"LHS", "a", "a", true}, {"LHS", "", "b", true},
        {"Gl", "", "a", true},   {"Gl", "A", "AB", true}, {"Gl", "AB", "A", true}, {"Gl", "A", "B", false},
        {"Gl", "", "", true},    {"Gl", "A", "a", false}, {"Gl", "Ba", "Bb", false}, {"Gl", "Aab", "Aa", true},
        {"Gl", "Aab", "Ab", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.catalog) + " '" + c.a + "' '" + c.b + "'");
        EXPECT_EQ(zb::ComponentsCompatible(c.catalog, c.a, c.b), c.compatible);
    }
}

TEST(CatalogIDParse, ShortenLongCatalogName) {
    struct Case {
        const char* text;
        const char* result;
    };
    // The abbreviation inside the parentheses is kept together with the identifier after them,
    // with spaces trimmed. Without an opening parenthesis followed by a closing one, the text is
    // returned unchanged.
    const std::vector<Case> cases = {
        {"Hipparcos Input Catalog (Hip) 123", "Hip 123"},
        {"Henry Draper ( HD )  456 ", "HD 456"},
        {"Gl 551", "Gl 551"},
        {"Long (Abbr 5", "Long (Abbr 5"},
        {"Long ) (x", "Long ) (x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::ShortenLongCatalogName(c.text), c.result);
    }
}

// ---- Name set: fields and queries --------------------------------------------------------------

TEST(StarNames, NameSettersRefuseWhatTheNamesLineCannotHold) {
    struct Case {
        std::string text;
        bool accepted;
        const char* stored;
    };
    // Accepted texts are trimmed of surrounding spaces and tabs, and backslashes inside them are
    // kept. The setters refuse ";", CR, LF and a backslash that ends the text once it is trimmed.
    // A refusal leaves the old value.
    const std::vector<Case> cases = {
        {"Sirius", true, "Sirius"},
        {"  Rigil Kentaurus \t", true, "Rigil Kentaurus"},
        {"Bo\xC3\xB6tes star", true, "Bo\xC3\xB6tes star"},
        {"back\\slash", true, "back\\slash"},
        {"", true, ""},
        {"a;b", false, nullptr},
        {"a\nb", false, nullptr},
        {"a\rb", false, nullptr},
        {"ends with\\", false, nullptr},
        {"ends with\\  ", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StarNames names;
        ASSERT_TRUE(names.SetProperName("old"));
        ASSERT_TRUE(names.SetDesignation("old"));
        EXPECT_EQ(names.SetProperName(c.text), c.accepted);
        EXPECT_EQ(names.SetDesignation(c.text), c.accepted);
        EXPECT_EQ(names.ProperName(), c.accepted ? c.stored : "old");
        EXPECT_EQ(names.Designation(), c.accepted ? c.stored : "old");
    }
}

TEST(StarNames, SuperscriptRange) {
    StarNames names;
    // Only 0 to 9 are accepted; a refused value leaves the superscript at 0.
    for (int value : {-1, 10, 255}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(names.SetSuperscript(value));
        EXPECT_EQ(names.Superscript(), 0);
    }
    for (int value : {9, 1, 0}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(names.SetSuperscript(value));
        EXPECT_EQ(names.Superscript(), value);
    }
}

TEST(StarNames, IsEmptyNeedsEveryFieldEmpty) {
    StarNames names;
    EXPECT_TRUE(names.IsEmpty());
    EXPECT_TRUE(names.HasNoIDs());
    // A non-zero superscript alone makes the set non-empty.
    names.SetSuperscript(1);
    EXPECT_FALSE(names.IsEmpty());
    names.SetSuperscript(0);
    names.SetDesignation("V645");
    EXPECT_FALSE(names.IsEmpty());
    names.SetDesignation("");
    names.Add("Hip 1");
    EXPECT_FALSE(names.IsEmpty());
    EXPECT_FALSE(names.HasNoIDs());
    // Removing the only identifier, with the other fields already cleared, makes the set empty
    // again.
    names.RemoveCatalog("Hip");
    EXPECT_TRUE(names.IsEmpty());
}

TEST(StarNames, AddReplacesTheSameCatalogueAtTheEnd) {
    // Hip 2 replaces Hip 1 and goes to the end, so Gl 551 comes first.
    auto names = NamesWith({"Hip 1", "Gl 551", "Hip 2"});
    EXPECT_EQ(ListOf(*names), (StringList{"Gl 551", "Hip 2"}));
    // Surrounding whitespace is trimmed and GJ 15A is normalised to Gl 15 A, which replaces Gl 551
    // and moves to the end.
    EXPECT_TRUE(names->Add("  GJ\t15A "));
    EXPECT_EQ(ListOf(*names), (StringList{"Hip 2", "Gl 15 A"}));
    // Refused texts change nothing.
    for (const char* text : {"Barnard Star", "Gaia 5", "Gl 5;6", "Gl 5,6", "Gl 5\\", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(names->Add(text));
        EXPECT_EQ(ListOf(*names), (StringList{"Hip 2", "Gl 15 A"}));
    }
}

// A fetch that brings identifiers the set already holds changes nothing: the list stays saved.
TEST(StarNames, AddingAnIdentifierAlreadyHeldIsNoChange) {
    auto names = NamesWith({"Hip 2", "Gl 15 A", "LHS 1"});
    zb::ChangeCounter counter;
    names->AttachCounter(&counter);
    // An identical identifier, even one typed with extra spaces, is accepted without a change: the
    // counter stays 0 and the identifier keeps its place instead of moving to the end.
    EXPECT_TRUE(names->Add("Hip 2"));
    EXPECT_TRUE(names->AddList("Gl  15 A, LHS 1"));
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(ListOf(*names), (StringList{"Hip 2", "Gl 15 A", "LHS 1"}));
    // Another component of a held identifier is a change, and goes to the end.
    EXPECT_TRUE(names->Add("Gl 15 B"));
    // Replacing Gl 15 A with Gl 15 B counts as one change.
    EXPECT_EQ(counter.Count(), 1u);
    EXPECT_EQ(ListOf(*names), (StringList{"Hip 2", "LHS 1", "Gl 15 B"}));
}

TEST(StarNames, IDLookUps) {
    auto names = NamesWith({"Gl 570 A", "Hip 73184"});
    EXPECT_EQ(names->IDCount(), 2);
    EXPECT_EQ(names->IDText(0), "Gl 570 A");
    EXPECT_EQ(names->IDText(1), "Hip 73184");
    // An index past the end gives an empty text, while a negative index is an assertion, as the
    // next test shows.
    EXPECT_EQ(names->IDText(2), "");
    EXPECT_EQ(names->GetIDText("Gl"), "Gl 570 A");
    // Look-ups take the catalogue name as held: GJ is not mapped to Gl, and HIP does not match
    // Hip.
    EXPECT_EQ(names->GetIDText("GJ"), "");
    EXPECT_TRUE(names->HasCatalog("Hip"));
    EXPECT_FALSE(names->HasCatalog("HIP"));
    std::string part = "unchanged";
    // The part is the identifier part and the component joined by a space.
    EXPECT_TRUE(names->GetIDPart("Gl", part));
    EXPECT_EQ(part, "570 A");
    EXPECT_TRUE(names->GetIDPart("Hip", part));
    EXPECT_EQ(part, "73184");
    part = "unchanged";
    // A missing catalogue returns false and leaves the output as it was.
    EXPECT_FALSE(names->GetIDPart("LHS", part));
    EXPECT_EQ(part, "unchanged");
}

TEST(StarNames, NegativeIndexIsAnAssertion) {
    auto names = NamesWith({"Gl 1"});
    try {
        names->IDText(-1);
        FAIL() << "no assertion";
    } catch (const zb::AssertionFailure& e) {
        // The assertion names the unit it came from.
        EXPECT_EQ(e.Unit(), "star_names");
    }
}

TEST(StarNames, SortedListsAreCaseInsensitiveWithAStableTieBreak) {
    auto names = NamesWith({"SCR J1845-6357", "Sao 5", "Hip 5", "HIP 5", "2MASS J0415-0935"});
    // The list is sorted without regard to case. HIP and Hip tie on that and are then ordered by
    // their bytes, upper case first, so the result does not depend on insertion order.
    const StringList expected = {"2MASS J0415-0935", "HIP 5", "Hip 5", "Sao 5", "SCR J1845-6357"};
    ASSERT_TRUE(names->IDList().has_value());
    EXPECT_EQ(*names->IDList(), expected);
    EXPECT_EQ(names->IDsText(), "2MASS J0415-0935;HIP 5;Hip 5;Sao 5;SCR J1845-6357");
    // Insertion order does not change the result.
    auto reversed = NamesWith({"2MASS J0415-0935", "HIP 5", "Hip 5", "Sao 5", "SCR J1845-6357"});
    EXPECT_EQ(*reversed->IDList(), expected);

    StarNames empty;
    // An empty set gives no list at all, rather than an empty list, and an empty text.
    EXPECT_FALSE(empty.IDList().has_value());
    EXPECT_EQ(empty.IDsText(), "");
}

TEST(StarNames, PreferredIDText) {
    struct Case {
        std::vector<std::string> ids;
        const char* preferred;
    };
    // The choice depends on which catalogues are present: LHS before Gl before Hip, HR before HD,
    // and Gaia DR2 before APMPM. HIC and Wolf give no preferred identifier, and neither does an
    // empty set.
    const std::vector<Case> cases = {
        {{"Hip 1", "Gl 2", "LHS 3"}, "LHS 3"},
        {{"Hip 1", "Gl 2"}, "Gl 2"},
        {{"HD 9", "HR 8"}, "HR 8"},
        {{"APMPM J2354-3316", "Gaia DR2 5"}, "Gaia DR2 5"},
        {{"HIC 1", "Wolf 359"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preferred);
        EXPECT_EQ(NamesWith(c.ids)->PreferredIDText(), c.preferred);
    }
}

TEST(StarNames, RandomIDTextPicksEveryIdentifier) {
    StarNames empty;
    EXPECT_EQ(empty.RandomIDText(), "");
    EXPECT_EQ(NamesWith({"Gl 1"})->RandomIDText(), "Gl 1");

    auto names = NamesWith({"Gl 1", "Hip 2", "LHS 3"});
    // Seeding the shared generator makes the draws repeatable, and 200 draws among three
    // identifiers reach each of them.
    zb::SeedRandomIDGenerator(12345);
    std::vector<std::string> first;
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        first.push_back(names->RandomIDText());
        seen.insert(first.back());
    }
    EXPECT_EQ(seen, (std::set<std::string>{"Gl 1", "Hip 2", "LHS 3"}));
    // The same seed gives the same choices.
    zb::SeedRandomIDGenerator(12345);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(names->RandomIDText(), first[static_cast<std::size_t>(i)]);
}

TEST(StarNames, PriorityIDsText) {
    struct Case {
        std::vector<std::string> ids;
        int maxLength;
        const char* text;
    };
    // Each identifier costs its length plus one for the separator, so "Gl 551" alone costs 7 and a
    // limit of 6 gives nothing. Texts are joined in caseless sorted order whatever the insertion
    // order, and LP 5/6 is written with "-" in place of "/".
    const std::vector<Case> cases = {
        {{"Gl 551", "HD 1"}, 10, "Gl 551"},  // 7 fits, 7 + 5 = 12 does not
        {{"Gl 551", "HD 1"}, 12, "Gl 551;HD 1"},
        {{"Gl 551", "HD 1"}, 6, ""},
        {{"HD 1", "Gl 551"}, 100, "Gl 551;HD 1"},
        // A longer identifier that does not fit ends the walk.
        {{"Gl 551", "HD 123456789", "L 5"}, 12, "Gl 551"},
        // Only catalogues of the priority list take part.
        {{"Hip 5", "Gaia DR2 7", "HIC 3"}, 100, "Hip 5"},
        {{"Wolf 359", "Gl 406", "LHS 36"}, 100, "Gl 406;LHS 36;Wolf 359"},
        {{"SCR J1845-6357", "Sao 5"}, 100, "Sao 5;SCR J1845-6357"},
        {{"LP 5/6"}, 100, "LP 5-6"},
        {{}, 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NamesWith(c.ids)->PriorityIDsText(c.maxLength), c.text);
    }
}

TEST(StarNames, MatchesName) {
    auto names = NamesWith({"Gl 570 A", "LHS 288", "HD 128620"});
    names->SetProperName("Rigil Kentaurus");
    names->SetDesignation("V645");
    struct Case {
        const char* text;
        int constellation;
        bool match;
    };
    // The proper name matches as a caseless substring. Designation texts such as "V645 Cen" and
    // "645 centauri" match with constellation 19 but not with 1, and "V645" alone matches with 0.
    // Identifiers match after parsing, with GJ normalised to Gl and the component rules applied,
    // so Gl 570 AB matches the held Gl 570 A. Gl 570 B, LHS 288a and another catalogue's number do
    // not match, and neither does an empty text.
    const std::vector<Case> cases = {
        {"kentaur", 19, true},
        {"RIGIL", 19, true},
        {"V645 Cen", 19, true},
        {"645 centauri", 19, true},
        {"645 centauri", 1, false},
        {"V645", 0, true},
        {"Gl 570", 19, true},
        {"Gl 570 AB", 19, true},
        {"GJ 570A", 19, true},
        {"Gl 570 B", 19, false},
        {"Gl 571", 19, false},
        {"LHS 288", 19, true},
        {"LHS 288a", 19, false},
        {"HD 128620", 19, true},
        {"Hip 128620", 19, false},
        {"Barnard Star", 19, false},
        {"", 19, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(names->MatchesName(c.text, c.constellation), c.match);
    }
    StarNames empty;
    EXPECT_FALSE(empty.MatchesName("Gl 570", 19));
    EXPECT_FALSE(empty.MatchesName("", 19));
    // Case folding covers non-ASCII letters.
    StarNames accented;
    accented.SetProperName("\xC3\x89toile");  // Étoile
    EXPECT_TRUE(accented.MatchesName("\xC3\xA9toi", 1));
}

TEST(StarNames, SharesIDWith) {
    struct Case {
        std::vector<std::string> a, b;
        bool shares;
    };
    // Each row is checked in both directions with the component rules. HD 2 and HD 2 B share an
    // identifier because an empty component matches any, while Hip 1 and HIP 1 belong to different
    // catalogues.
    const std::vector<Case> cases = {
        {{"Gl 570 A", "Hip 1"}, {"Gl 570 AB"}, true},
        {{"Gl 570 A"}, {"Gl 570 B"}, false},
        {{"LHS 288"}, {"LHS 288a"}, false},
        {{"LHS 288"}, {"LHS 288"}, true},
        {{"Hip 1"}, {"HIP 1"}, false},
        {{"Hip 1", "HD 2"}, {"Hip 3", "HD 2 B"}, true},
        {{"Hip 1"}, {}, false},
    };
    for (const Case& c : cases) {
        auto a = NamesWith(c.a);
        auto b = NamesWith(c.b);
        EXPECT_EQ(a->SharesIDWith(b.get()), c.shares);
        EXPECT_EQ(b->SharesIDWith(a.get()), c.shares);
    }
    // A null other set shares nothing.
    EXPECT_FALSE(NamesWith({"Hip 1"})->SharesIDWith(nullptr));
}

TEST(StarNames, CreateCopy) {
    // A null source gives a null copy.
    EXPECT_EQ(StarNames::CreateCopy(nullptr), nullptr);
    auto names = NamesWith({"Gl 570 A", "Hip 73184"});
    names->SetProperName("Alpha");
    names->SetDesignation("V1");
    names->SetSuperscript(2);
    auto copy = StarNames::CreateCopy(names.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ToLine(), names->ToLine());
    EXPECT_EQ(ListOf(*copy), ListOf(*names));
    // The copy is independent.
    copy->RemoveCatalog("Gl");
    EXPECT_TRUE(names->HasCatalog("Gl"));
}

// ---- Name set: changes -------------------------------------------------------------------------

TEST(StarNames, AddList) {
    auto names = std::make_unique<StarNames>();
    // Items are split at ",", trimmed, and empty items are skipped.
    EXPECT_TRUE(names->AddList("Gl 551 , Hip 70890,, LHS 49"));
    EXPECT_EQ(ListOf(*names), (StringList{"Gl 551", "Hip 70890", "LHS 49"}));
    // A list with no items at all returns false.
    EXPECT_FALSE(names->AddList(""));
    EXPECT_FALSE(names->AddList(" , "));
    // Items before the first refused one stay added.
    auto partial = std::make_unique<StarNames>();
    EXPECT_FALSE(partial->AddList("Gl 1, Barnard Star, Hip 5"));
    EXPECT_EQ(ListOf(*partial), (StringList{"Gl 1"}));
}

TEST(StarNames, AddLongNameList) {
    StarNames names;
    // Each item is shortened to its abbreviation before it is added, and plain identifiers pass
    // through unchanged.
    EXPECT_TRUE(names.AddLongNameList("Hipparcos Input Catalog (HIC) 123, Henry Draper (HD) 456, Gl 551"));
    EXPECT_EQ(ListOf(names), (StringList{"Hip 123", "HD 456", "Gl 551"}));
    EXPECT_FALSE(names.AddLongNameList(""));
}

TEST(StarNames, RemoveCatalogAndRemoveID) {
    auto names = NamesWith({"Gl 551", "Hip 70890", "LHS 49"});
    // Catalogue names must match exactly, so "gl" removes nothing, and a second removal of Hip
    // finds nothing.
    EXPECT_FALSE(names->RemoveCatalog("gl"));
    EXPECT_TRUE(names->RemoveCatalog("Hip"));
    EXPECT_FALSE(names->RemoveCatalog("Hip"));
    // The identifier part need not match; the catalogue is normalised first.
    EXPECT_TRUE(names->RemoveID("GJ 999"));
    EXPECT_EQ(ListOf(*names), (StringList{"LHS 49"}));
    // A text that is no identifier, or whose catalogue the set does not hold, removes nothing.
    EXPECT_FALSE(names->RemoveID("Barnard Star"));
    EXPECT_FALSE(names->RemoveID("Hip 1"));
    StarNames empty;
    EXPECT_FALSE(empty.RemoveID("Gl 1"));
}

TEST(StarNames, RenameCatalogs) {
    struct Case {
        std::vector<std::string> ids;
        StringList pairs;
        int count;
        StringList after;
    };
    // Each pair is an old catalogue name followed by a new one, and the count is of identifiers
    // renamed. Renamed identifiers move to the end in pair order, so Wo 570 A comes before HIC
    // 708. A space, ";", ",", an empty name and Gaia without a release are all refused as new
    // names.
    const std::vector<Case> cases = {
        {{"Hip 708", "Gl 570 A"}, {"Hip", "HIP"}, 1, {"Gl 570 A", "HIP 708"}},
        {{"Hip 708", "Gl 570 A"}, {"Gl", "Wo", "Hip", "HIC"}, 2, {"Wo 570 A", "HIC 708"}},
        // An odd last item is ignored.
        {{"Hip 708", "LHS 3"}, {"Hip", "HIC", "LHS"}, 1, {"LHS 3", "HIC 708"}},
        // The new catalogue's identifier is replaced.
        {{"Hip 1", "HIC 2"}, {"Hip", "HIC"}, 1, {"HIC 1"}},
        {{"Hip 1"}, {"LHS", "LP"}, 0, {"Hip 1"}},
        // Names that would read back as another catalogue are refused and the old one kept.
        {{"Tyc 1-2-1"}, {"Tyc", "TYC"}, 0, {"Tyc 1-2-1"}},
        {{"Gl 551"}, {"Gl", "GJ"}, 0, {"Gl 551"}},
        {{"GJ 1061"}, {"GJ", "Gl"}, 1, {"Gl 1061"}},
        {{"Hip 1"}, {"Hip", "Hip cat"}, 0, {"Hip 1"}},
        {{"Hip 1"}, {"Hip", ""}, 0, {"Hip 1"}},
        {{"Hip 1"}, {"Hip", "H;p"}, 0, {"Hip 1"}},
        {{"Hip 1"}, {"Hip", "H,p"}, 0, {"Hip 1"}},
        {{"Hip 1"}, {"Hip", "Gaia"}, 0, {"Hip 1"}},
        {{"Hip 1"}, {}, 0, {"Hip 1"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The rows are traced by index, since they have no names.
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        auto names = NamesWith(c.ids);
        // GJ 551 would read back as Gl 551, so renaming Gl to GJ is refused. Gl 1061 still reads
        // back as Gl, so renaming GJ to Gl is accepted.
        EXPECT_EQ(names->RenameCatalogs(c.pairs), c.count);
        EXPECT_EQ(ListOf(*names), c.after);
    }
}

TEST(StarNames, CopyIDsTo) {
    auto source = NamesWith({"Gl 570 A", "Hip 5"});
    auto plain = NamesWith({"Gl 1", "LHS 9"});
    // With no suffix each identifier is copied as it stands and replaces the target's identifier
    // of the same catalogue, so Gl 1 gives way to Gl 570 A at the end.
    source->CopyIDsTo(plain.get(), "");
    EXPECT_EQ(ListOf(*plain), (StringList{"LHS 9", "Gl 570 A", "Hip 5"}));

    auto suffixed = NamesWith({"Hip 1"});
    // A suffix replaces the component: Gl 570 A becomes Gl 570 B and Hip 5 gains B, replacing the
    // target's Hip 1, while the source keeps its own identifiers.
    source->CopyIDsTo(suffixed.get(), "B");
    EXPECT_EQ(ListOf(*suffixed), (StringList{"Gl 570 B", "Hip 5 B"}));
    EXPECT_EQ(ListOf(*source), (StringList{"Gl 570 A", "Hip 5"}));

    // A suffix the names line could not read back is not copied.
    auto refused = std::make_unique<StarNames>();
    source->CopyIDsTo(refused.get(), "2");
    source->CopyIDsTo(refused.get(), "A;B");
    EXPECT_TRUE(refused->HasNoIDs());

    // A null target is ignored, and an empty source leaves the target unchanged.
    source->CopyIDsTo(nullptr, "A");
    StarNames empty;
    empty.CopyIDsTo(suffixed.get(), "C");
    EXPECT_EQ(ListOf(*suffixed), (StringList{"Gl 570 B", "Hip 5 B"}));
}

// The identifier part and component of a held identifier after a change that builds it anew:
// a catalogue name of another length (or holding a space or "-"), a copy with a suffix.
TEST(StarNames, HeldPartsAfterRenameAndCopy) {
    struct Case {
        std::string id;
        StringList pairs;       // renames; none means a copy with suffix
        const char* suffix;
        const char* catalog;    // where the result is held
        const char* full;
        const char* idPart;
        const char* component;
    };
    const std::vector<Case> cases = {
        {"Gl 570 A", {"Gl", "Gliese"}, "", "Gliese", "Gliese 570 A", "570", "A"},
        {"Hip 708", {"Hip", "Gaia DR3"}, "", "Gaia DR3", "Gaia DR3 708", "708", ""},
        {"DENIS J033-495", {"DENIS", "DENIS-P"}, "", "DENIS-P", "DENIS-P J033-495", "J033-495", ""},
        {"BD+12 7B", {"BD", "B"}, "", "B", "B +12 7 B", "+12 7", "B"},
        {"CD" + kMinus + "39 141", {"CD", "CoD"}, "", "CoD", "CoD -39 141", "-39 141", ""},
        {"Gaia DR2 5853498713160606720", {}, "Bb", "Gaia DR2", "Gaia DR2 5853498713160606720 Bb",
         "5853498713160606720", "Bb"},
        {"Gl 570 A", {}, "B", "Gl", "Gl 570 B", "570", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " -> " + c.full);
        auto source = NamesWith({c.id});
        StarNames target;
        if (c.pairs.empty()) {
            source->CopyIDsTo(&target, c.suffix);
        } else {
            ASSERT_EQ(source->RenameCatalogs(c.pairs), 1);
            // The copy assignment followed by resetting the source checks that the target's parts
            // stand on their own.
            target = *source;
        }
        source.reset();  // the parts are the target's own
        const CatalogID* held = target.FindID(c.catalog);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(held->FullDesignation(), c.full);
        EXPECT_EQ(held->IDPart(), c.idPart);
        EXPECT_EQ(held->Component(), c.component);
        std::string part;
        ASSERT_TRUE(target.GetIDPart(c.catalog, part));
        // GetIDPart adds the component after a space only when there is a component.
        EXPECT_EQ(part, std::string(c.idPart) + (*c.component ? std::string(" ") + c.component : ""));
        // The names line reads it back as the same identifier.
        StarNames again;
        // Writing and then reading the names line must give an identifier equal to the held one.
        again.FromLine(target.ToLine());
        ASSERT_NE(again.FindID(c.catalog), nullptr);
        EXPECT_EQ(*again.FindID(c.catalog), *held);
    }
}

// Short identifiers live inside their own object: they must keep their parts while the set
// grows, shifts on removal, is indexed, copied and read back.
TEST(StarNames, ManyShortIdentifiersKeepTheirParts) {
    StarNames names;
    const int count = 40;
    // Odd indices have no component and even ones end in " A", so index 4 gives "C4 104 A" and
    // index 5 gives "C5 105".
    auto idOf = [](int i) { return "C" + std::to_string(i) + " " + std::to_string(100 + i) + (i % 2 ? "" : " A"); };
    for (int i = 0; i < count; ++i) ASSERT_TRUE(names.Add(idOf(i)));
    // Removing C3 and C10 shifts the later identifiers down. C3 then comes back at the end with
    // new parts, leaving 39 held.
    ASSERT_TRUE(names.RemoveCatalog("C3"));
    ASSERT_TRUE(names.RemoveCatalog("C10"));
    ASSERT_TRUE(names.Add("C3 7 b"));  // back at the end
    StarNames read;
    read.FromLine(names.ToLine());
    const std::unique_ptr<StarNames> copy = StarNames::CreateCopy(&names);
    // The original set, the set read from its line and a copy must all agree.
    for (const StarNames* set : {&names, &read, copy.get()}) {
        EXPECT_EQ(set->IDCount(), count - 1);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(idOf(i));
            const std::string catalog = "C" + std::to_string(i);
            const CatalogID* held = set->FindID(catalog);
            if (i == 10) {
                EXPECT_EQ(held, nullptr);
                continue;
            }
            ASSERT_NE(held, nullptr);
            if (i == 3) {
                EXPECT_EQ(held->FullDesignation(), "C3 7 b");
                EXPECT_EQ(held->IDPart(), "7");
                EXPECT_EQ(held->Component(), "b");
                continue;
            }
            EXPECT_EQ(held->FullDesignation(), idOf(i));
            EXPECT_EQ(held->IDPart(), std::to_string(100 + i));
            EXPECT_EQ(held->Component(), i % 2 ? "" : "A");
        }
    }
    // The re-added C3 sits last, at index 38 of 39.
    EXPECT_EQ(names.IDText(count - 2), "C3 7 b");
}

TEST(StarNames, ExtractNonSystemIDs) {
    auto names = NamesWith({"Gl 570", "Hip 5", "LHS 3", "HD 9", "2MASS J0415-0935"});
    // The Hip, LHS and 2MASS identifiers are taken out and returned in caseless sorted order,
    // while Gl and HD stay in the set.
    const auto removed = names->ExtractNonSystemIDs();
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(*removed, (StringList{"2MASS J0415-0935", "Hip 5", "LHS 3"}));
    EXPECT_EQ(ListOf(*names), (StringList{"Gl 570", "HD 9"}));
    // With nothing left to take, or with an empty set, the result is no list rather than an empty
    // one.
    EXPECT_FALSE(names->ExtractNonSystemIDs().has_value());
    StarNames empty;
    EXPECT_FALSE(empty.ExtractNonSystemIDs().has_value());
}

// ---- Names line --------------------------------------------------------------------------------

TEST(NamesLine, WritesFourFields) {
    auto names = NamesWith({"Hip 70890", "GJ 551", "Sao 5", "SCR J1845-6357"});
    names->SetProperName("Proxima Centauri");
    names->SetDesignation("V645");
    names->SetSuperscript(3);
    // The identifiers are written in caseless sorted order, not list order, and GJ 551 was stored
    // as Gl 551.
    EXPECT_EQ(names->ToLine(), "Proxima Centauri;V645;3;Gl 551,Hip 70890,Sao 5,SCR J1845-6357");
    StarNames empty;
    // An empty set still writes all four fields, with superscript 0.
    EXPECT_EQ(empty.ToLine(), ";;0;");
}

TEST(NamesLine, ReadsAndNormalises) {
    StarNames names;
    // Fields and identifiers are trimmed and GJ is normalised. HIP 708 and Hip 708 are different
    // catalogues, so both stay, in the order read.
    names.FromLine(" Proxima ; V645 ;2; GJ 551 , HIP 708,Hip 708 ");
    EXPECT_EQ(names.ProperName(), "Proxima");
    EXPECT_EQ(names.Designation(), "V645");
    EXPECT_EQ(names.Superscript(), 2);
    EXPECT_EQ(ListOf(names), (StringList{"Gl 551", "HIP 708", "Hip 708"}));

    // A later line replaces every field and identifier.
    names.FromLine("Other;;0;LHS 1");
    EXPECT_EQ(names.ToLine(), "Other;;0;LHS 1");

    StarNames empty;
    // A line of empty fields reads as an empty set.
    empty.FromLine(";;;");
    EXPECT_TRUE(empty.IsEmpty());
    empty.FromLine(";;0;");
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(NamesLine, RefusedLines) {
    struct Case {
        std::string line;
        const char* message;
    };
    // The messages are compared exactly.
    const char* kFields = "There must be 4 fields in the name input!";
    const char* kSuper = "The bayer superscript is malformed!";
    const char* kIDs = "There are problems with the catalog names";
    // A line break inside a field is reported as a field-count fault. The superscript must be a
    // whole number from 0 to 9. Any identifier the set would refuse fails the whole list.
    const std::vector<Case> cases = {
        {"a;b;0", kFields},
        {"a;b;0;;x", kFields},
        {"", kFields},
        {"a\nb;c;0;", kFields},
        // Trimming would leave the name ending with a backslash, which would hide the ";" after
        // it when written back.
        {"a\\ ;b;0;", kFields},
        {"a;b\\\t;0;", kFields},
        {"a;b;10;", kSuper},
        {"a;b;;Gl 1", kSuper},
        {"a;b;x;", kSuper},
        {"a;b;-1;", kSuper},
        {"a;b;1.5;", kSuper},
        {"a;b;0;Barnard Star", kIDs},
        {"a;b;0;Gl 1,Gaia 5", kIDs},
        // Split on every ",": "5" alone is no identifier.
        {"a;b;0;Gl 1\\,5", kIDs},
        {"a;b;0; , ", kIDs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StarNames names;
        try {
            names.FromLine(c.line);
            ADD_FAILURE() << "accepted";
        } catch (const zb::FormatError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// What the reader splits is taken as it stands and written back byte for byte: a ";" after a
// backslash stays inside its field, and identifiers are cut at every "," as they were joined.
TEST(NamesLine, BackslashesBeforeSeparatorsReadAndWriteBack) {
    struct Case {
        std::string line;
        std::string properName;
        std::string designation;
        int superscript;
        StringList ids;  // in list order
    };
    // In the third row "A 1\,B 2" splits into "A 1\" and "B 2", and each is kept as read.
    const std::vector<Case> cases = {
        {"a\\;b;;0;", "a\\;b", "", 0, {}},
        {"a\\;b;c;0;", "a\\;b", "c", 0, {}},
        {";;0;A 1\\,B 2", "", "", 0, {"A 1\\", "B 2"}},
        {"x;\\;y;3;Gl 551,Hip 5\\", "x", "\\;y", 3, {"Gl 551", "Hip 5\\"}},
        {";;0;X\\;Y 5", "", "", 0, {"X\\;Y 5"}},
        {"\\;;\\;\\;;9;", "\\;", "\\;\\;", 9, {}},
        {"Proxima\\;Cen;V645\\;;2;Gl 551,Hip 70890", "Proxima\\;Cen", "V645\\;", 2, {"Gl 551", "Hip 70890"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        StarNames names;
        ASSERT_NO_THROW(names.FromLine(c.line));
        EXPECT_EQ(names.ProperName(), c.properName);
        EXPECT_EQ(names.Designation(), c.designation);
        EXPECT_EQ(names.Superscript(), c.superscript);
        EXPECT_EQ(ListOf(names), c.ids);
        EXPECT_EQ(names.ToLine(), c.line);
        // Typed in, the same names are refused, and the reason is given.
        if (c.properName.find(';') != std::string::npos) {
            EXPECT_FALSE(names.SetProperName(c.properName));
            EXPECT_NE(StarNames::NameTextFault(c.properName), "");
        }
        for (const std::string& id : c.ids) {
            // Only identifiers that hold ";" or a backslash need to be refused when typed.
            if (id.find_first_of(";\\") == std::string::npos) continue;
            StarNames typed;
            EXPECT_FALSE(typed.Add(id));
            EXPECT_NE(StarNames::IDTextFault(id), "");
        }
    }
}

TEST(StarNames, TypedTextFaultsSayWhy) {
    struct Case {
        std::string text;
        std::string nameFaultHas;  // empty: accepted
        std::string idFaultHas;
    };
    // A fault text names its cause: the quoted ";" or ",", a line break, or a text ending with a
    // backslash. A comma is allowed in a name but not in an identifier. For "a;b" the identifier
    // fault is that it is no catalogue identifier.
    const std::vector<Case> cases = {
        {"Gl 551", "", ""},
        {"  GJ\t15A ", "", ""},
        {"a;b", "\";\"", "not a catalogue identifier"},
        {"Gl 5;6", "\";\"", "\";\""},
        {"Gl 5,6", "", "\",\""},
        {"Gl 5\n6B", "line break", "line break"},
        {"Gl 5\\", "end with", "end with"},
        {"Gl 5\\  ", "end with", "end with"},
        {"Barnard Star", "", "not a catalogue identifier"},
        {"", "", "not a catalogue identifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string nameFault(StarNames::NameTextFault(c.text));
        const std::string idFault(StarNames::IDTextFault(c.text));
        if (c.nameFaultHas.empty()) {
            EXPECT_EQ(nameFault, "");
        } else {
            EXPECT_NE(nameFault.find(c.nameFaultHas), std::string::npos) << nameFault;
        }
        if (c.idFaultHas.empty()) {
            EXPECT_EQ(idFault, "");
        } else {
            EXPECT_NE(idFault.find(c.idFaultHas), std::string::npos) << idFault;
        }
        StarNames names;
        // Each setter must agree with its fault text: it accepts a text exactly when the fault is
        // empty.
        EXPECT_EQ(names.SetProperName(c.text), nameFault.empty());
        EXPECT_EQ(names.Add(c.text), idFault.empty());
    }
}

// 2 MB lines. A catalogue scan per identifier (or a tail move per minus sign) makes these take
// minutes; one pass takes a fraction of a second.
TEST(NamesLine, MegabyteLinesReadInOnePass) {
    constexpr int kCount = 220'000;
    std::string distinct = ";;0;";
    // 220 000 distinct catalogues, C0 to C219999, each with identifier 1, make a line of more than
    // 2 MB.
    for (int i = 0; i < kCount; ++i) distinct += (i ? ",C" : "C") + std::to_string(i) + " 1";
    ASSERT_GT(distinct.size(), 2'000'000u);
    StarNames names;
    ASSERT_NO_THROW(names.FromLine(distinct));
    ASSERT_EQ(names.IDCount(), kCount);
    EXPECT_EQ(names.IDText(0), "C0 1");
    EXPECT_EQ(names.IDText(kCount - 1), "C219999 1");
    EXPECT_EQ(names.GetIDText("C123456"), "C123456 1");
    EXPECT_FALSE(names.HasCatalog("C220000"));
    // Changes keep the look-up in step with the list order.
    EXPECT_TRUE(names.Add("C5 2"));
    EXPECT_TRUE(names.RemoveCatalog("C7"));
    EXPECT_EQ(names.IDText(5), "C6 1");
    EXPECT_EQ(names.IDText(6), "C8 1");
    EXPECT_EQ(names.IDText(kCount - 2), "C5 2");
    EXPECT_EQ(names.GetIDText("C219999"), "C219999 1");
    EXPECT_EQ(names.GetIDText("C5"), "C5 2");
}

TEST(NamesLine, MegabyteLinesOfRepeatedCataloguesReadInOnePass) {
    constexpr int kCount = 220'000;
    // Every catalogue twice: the later identifier replaces the earlier one and goes to the end.
    // Replacing one at a time would shift the whole list each time.
    std::string twice = ";;0;";
    // Round 1 writes D0 1 to D109999 1, and round 2 replaces each with the same number followed by
    // 2.
    for (int round = 1; round <= 2; ++round)
        for (int i = 0; i < kCount / 2; ++i)
            twice += (round == 1 && i == 0 ? "D" : ",D") + std::to_string(i) + " " + std::to_string(round);
    // D3 3 replaces D3 2 and moves to the end, and Gaia DR2 2 then replaces Gaia DR2 1 after it.
    twice += ",Gaia DR2 1,D3 3,Gaia DR2 2";
    StarNames replaced;
    ASSERT_NO_THROW(replaced.FromLine(twice));
    // That leaves 110 000 D catalogues plus one Gaia DR2. D3 has left index 3, so index 3 holds D4
    // 2, index 109998 holds D109999 2, index 109999 holds D3 3 and index 110000 holds Gaia DR2 2.
    ASSERT_EQ(replaced.IDCount(), kCount / 2 + 1);
    EXPECT_EQ(replaced.IDText(0), "D0 2");
    EXPECT_EQ(replaced.IDText(2), "D2 2");
    EXPECT_EQ(replaced.IDText(3), "D4 2");
    EXPECT_EQ(replaced.IDText(kCount / 2 - 2), "D109999 2");
    EXPECT_EQ(replaced.IDText(kCount / 2 - 1), "D3 3");
    EXPECT_EQ(replaced.IDText(kCount / 2), "Gaia DR2 2");
}

TEST(NamesLine, MegabyteOfMinusSignsReadsInOnePass) {
    // 700 000 minus signs (2.1 MB) in one identifier.
    std::string minus;
    for (int i = 0; i < 700'000; ++i) minus += kMinus;
    StarNames signs;
    ASSERT_NO_THROW(signs.FromLine(";;0;CD" + minus + "39 141"));
    ASSERT_EQ(signs.IDCount(), 1);
    // Each minus sign becomes "-", and a space goes after CD.
    EXPECT_EQ(signs.IDText(0), "CD " + std::string(700'000, '-') + "39 141");
}

TEST(NamesLine, FieldsBeforeTheFailingStepKeepTheirNewValues) {
    auto names = NamesWith({"Hip 1"});
    // The superscript 12 is refused, yet the name and designation read before it are already set,
    // while the identifiers stay as they were.
    EXPECT_THROW(names->FromLine("New;D;12;Gl 5"), zb::FormatError);
    EXPECT_EQ(names->ProperName(), "New");
    EXPECT_EQ(names->Designation(), "D");
    EXPECT_EQ(ListOf(*names), (StringList{"Hip 1"}));
}

// Builds name sets from random pieces through every entry point, and checks that whatever the
// set accepted comes back from its names line byte for byte.
TEST(NamesLine, EveryAcceptedValueReadsBack) {
    const std::vector<std::string> namePieces = {"a", "Z", " ", "\t", ";", "\\", ",", "\r", "\n",
                                                 "\xC3\xB6", "-", "+", "1", "\xC3\xA9", "\xC2\xA0", "\"", "/"};
    const std::vector<std::string> idPieces = {
        "Gl", "GJ", "Hip", "HIP", "Gaia", "DR2", "GaiaDR2", "TYC", "DENIS", "-P", "2MASS", "LHS", "EGGR", "WDS",
        " ", " ", "+", "-", kMinus, "1", "2", "9", "0", "551", "9066", "202", ".", "A", "a", "B", "AB", "\\",
        ",", ";", "/", "J", "\t", "\xC2\xA0", "(", ")", "\x01", "*", "\xC3\xB6"};
    const std::vector<std::string> catalogues = {"Gl", "GJ", "Hip", "HIP", "Tyc", "TYC", "Gaia DR2", "Gaia",
                                                 "Wo", "X Y", "", "A;B", "DENIS-P", "DENIS", "LHS", "Q\\"};

    // A fixed seed keeps the random rounds the same from run to run.
    std::mt19937 rng(20240601);
    auto pick = [&](const std::vector<std::string>& pieces) {
        return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    };
    auto build = [&](const std::vector<std::string>& pieces, int maxPieces) {
        std::string text;
        const int n = std::uniform_int_distribution<int>(0, maxPieces)(rng);
        for (int i = 0; i < n; ++i) text += pick(pieces);
        return text;
    };

    int acceptedNames = 0, refusedNames = 0, acceptedIDs = 0, refusedIDs = 0, renamed = 0;
    for (int round = 0; round < 3000; ++round) {
        StarNames names;
        (names.SetProperName(build(namePieces, 8)) ? acceptedNames : refusedNames)++;
        (names.SetDesignation(build(namePieces, 6)) ? acceptedNames : refusedNames)++;
        names.SetSuperscript(std::uniform_int_distribution<int>(-1, 10)(rng));
        const int idCount = std::uniform_int_distribution<int>(0, 4)(rng);
        for (int i = 0; i < idCount; ++i) {
            // Each identifier text starts with a catalogue piece and a separator and then random
            // pieces, so many texts are accepted and many are refused.
            std::string text = pick(idPieces) + pick({" ", "+", "-", kMinus}) + build(idPieces, 5);
            (names.Add(text) ? acceptedIDs : refusedIDs)++;
        }
        if (round % 3 == 0) names.AddList(build(idPieces, 12));
        if (names.IDCount() > 0) {
            // Rename a catalogue the set holds.
            CatalogID held;
            std::string heldCatalog;
            ASSERT_TRUE(CatalogID::Parse(names.IDText(names.IDCount() - 1), held, heldCatalog));
            // Renames the catalogue of the last identifier to a random name, which may be refused.
            renamed += names.RenameCatalogs({heldCatalog, pick(catalogues)});
        }
        if (round % 7 == 0) {
            StarNames other;
            names.CopyIDsTo(&other, build(namePieces, 3));
            // Also copies the set into itself with suffix x, then adds back whatever the other set
            // received.
            names.CopyIDsTo(&names, "x");
            for (int i = 0; i < other.IDCount(); ++i) names.Add(other.IDText(i));
        }

        const std::string line = names.ToLine();
        SCOPED_TRACE(line);
        StarNames back;
        ASSERT_NO_THROW(back.FromLine(line));
        EXPECT_EQ(back.ProperName(), names.ProperName());
        EXPECT_EQ(back.Designation(), names.Designation());
        EXPECT_EQ(back.Superscript(), names.Superscript());
        EXPECT_EQ(back.IDList(), names.IDList());
        // Besides equal fields, the line written from the set read back must match byte for byte,
        // and each identifier must be found under its parsed catalogue.
        EXPECT_EQ(back.ToLine(), line);
        for (int i = 0; i < names.IDCount(); ++i) {
            CatalogID id;
            std::string catalog;
            ASSERT_TRUE(CatalogID::Parse(names.IDText(i), id, catalog));
            EXPECT_EQ(back.GetIDText(catalog), names.IDText(i));
        }
    }
    // The generator must reach both sides of every check.
    EXPECT_GT(acceptedNames, 100);
    EXPECT_GT(refusedNames, 100);
    EXPECT_GT(acceptedIDs, 100);
    EXPECT_GT(refusedIDs, 100);
    EXPECT_GT(renamed, 100);
}

// Random lines, backslashes before separators among them: whatever the reader accepts it
// writes back, and that line reads back to the same set and the same bytes.
TEST(NamesLine, EveryAcceptedLineWritesBackTheSame) {
    const std::vector<std::string> pieces = {
        "a", "Z", " ", ";", ";", ";", ",", ",", "\\", "\\;", "\\;", "\\,", "\\,", "Gl", "Hip", "GJ", "Gaia DR2",
        "LHS", " 1", " 551", "2", "A", "B", "0", "9", "-", "+", "\t", kMinus, "\xC3\xB6", "\r"};
    std::mt19937 rng(77);
    auto pick = [&] { return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)]; };
    int accepted = 0, withEscapedSemicolon = 0, withBackslashComma = 0, refused = 0;
    for (int round = 0; round < 20000; ++round) {
        // Mostly four fields, so that the field split passes often.
        std::string line;
        for (int f = 0; f < 4; ++f) {
            if (f > 0) line += ";";
            // The superscript field is always a digit from 0 to 9, so refusals come from the field
            // count, the names or the identifiers.
            if (f == 2) {
                line += std::to_string(std::uniform_int_distribution<int>(0, 9)(rng));
                continue;
            }
            const int n = std::uniform_int_distribution<int>(0, f == 3 ? 10 : 4)(rng);
            for (int i = 0; i < n; ++i) line += pick();
        }
        StarNames names;
        try {
            names.FromLine(line);
        } catch (const zb::FormatError&) {
            // A refused line is counted and skipped.
            ++refused;
            continue;
        }
        ++accepted;
        const std::string written = names.ToLine();
        SCOPED_TRACE(line);
        SCOPED_TRACE(written);
        // Counts accepted names that hold an escaped ";" and written lines that hold "\,", to show
        // the generator reaches those cases.
        if (names.ProperName().find("\\;") != std::string::npos || names.Designation().find("\\;") != std::string::npos)
            ++withEscapedSemicolon;
        if (written.find("\\,") != std::string::npos) ++withBackslashComma;
        StarNames back;
        // The written line must read back to the same fields and write the same bytes again.
        ASSERT_NO_THROW(back.FromLine(written));
        EXPECT_EQ(back.ProperName(), names.ProperName());
        EXPECT_EQ(back.Designation(), names.Designation());
        EXPECT_EQ(back.Superscript(), names.Superscript());
        EXPECT_EQ(back.IDList(), names.IDList());
        EXPECT_EQ(back.ToLine(), written);
    }
    // The generator must reach both sides and the escaped cases.
    EXPECT_GT(accepted, 1000);
    EXPECT_GT(refused, 1000);
    EXPECT_GT(withEscapedSemicolon, 100);
    EXPECT_GT(withBackslashComma, 100);
}

}  // namespace
