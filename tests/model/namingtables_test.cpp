/*
 * Checks the naming tables and their look-ups against fixed expectations: constellation rows
 * against a tab-separated fixture file, Bayer letters, catalogue abbreviations and their
 * expansions, arity labels, system-catalogue membership and the catalogue priority order. The
 * tests share no state. The fixture reader feeds only the first test, and the rest compare table
 * entries or look-up results case by case, with SCOPED_TRACE naming the failing input.
 * Out-of-range indexes, other letter case and stray spaces are probed to show that look-ups match
 * exactly and give an empty text or -1 rather than a neighbouring entry.
 */
#include "namingtables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// One fixture row: the constellation number, counted from 1, and its three texts in the file's
// column order.
struct TsvRow {
    int number;
    std::string name, genitive, abbreviation;
};

// Reads the fixture's data rows and skips empty lines and lines starting with '#'. A line that
// does not split into exactly four tab-separated fields is reported as a non-fatal failure and
// dropped, so the row-count check in the caller then fails as well.
std::vector<TsvRow> ReadConstellationFile() {
    std::vector<TsvRow> rows;
    std::ifstream in(zbtest::FixturePath("constellation-names.tsv"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Strips a trailing carriage return so a file saved with CRLF endings gives the same
        // fields; otherwise the last field, the abbreviation, would end in that character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::size_t start = 0;
        // Splits on every tab and keeps empty fields, so "a", tab, tab, "b" gives three fields
        // with an empty middle one. When find returns npos, substr takes the rest of the line, and
        // the loop ends after pushing it.
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (f.size() != 4) {
            ADD_FAILURE() << "bad line: " << line;
            continue;
        }
        // std::stoi throws on a non-numeric first field, and gtest reports the escaped exception
        // as a failure of the test.
        rows.push_back({std::stoi(f[0]), f[1], f[2], f[3]});
    }
    return rows;
}

TEST(NamingTables, ConstellationsMatchTheIauList) {
    const auto rows = ReadConstellationFile();
    // A fatal check, so no row is compared unless the file holds exactly 88 rows.
    ASSERT_EQ(rows.size(), 88u);
    for (const TsvRow& row : rows) {
        SCOPED_TRACE(row.number);
        // Fixture numbers start at 1 and the table is indexed from 0; at() throws instead of
        // reading past the table if a number is out of range.
        const auto& entry = zb::ConstellationNames.at(static_cast<std::size_t>(row.number - 1));
        EXPECT_EQ(entry.name, row.name);
        EXPECT_EQ(entry.genitive, row.genitive);
        EXPECT_EQ(entry.abbreviation, row.abbreviation);
        EXPECT_EQ(zb::ConstellationName(row.number), row.name);
        EXPECT_EQ(zb::ConstellationGenitive(row.number), row.genitive);
    }
}

TEST(NamingTables, ConstellationLookUps) {
    EXPECT_EQ(zb::ConstellationName(76), "Serpens");
    EXPECT_EQ(zb::ConstellationGenitive(76), "Serpentis");
    EXPECT_EQ(zb::ConstellationGenitive(9), "Bo\xC3\xB6tis");
    EXPECT_EQ(zb::ConstellationGenitive(68), "Puppis");
    // Outside 1..88 there is no constellation, not a neighbouring row.
    for (int number : {-1, 0, 89, 1000}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(zb::ConstellationName(number), "");
        EXPECT_EQ(zb::ConstellationGenitive(number), "");
    }
}

TEST(NamingTables, BayerLetters) {
    struct Case {
        int index;
        const char* letter;
    };
    // Index 0 and anything outside 1..67 give an empty text. The boundary cases pin the layout:
    // 1..24 are letter names from Alpha to Omega, 25..50 run from 'a' to 'z', and 51..67 run from
    // 'A' to 'Q'.
    const std::vector<Case> cases = {{0, ""},       {1, "Alpha"}, {2, "Beta"},  {10, "Kappa"},
                                     {11, "Lambda"}, {12, "Mu"},   {15, "Omicron"}, {24, "Omega"},
                                     {25, "a"},     {50, "z"},    {51, "A"},    {67, "Q"},
                                     {68, ""},      {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(zb::BayerLetter(c.index), c.letter);
    }
    // All 67 names are distinct and none is empty.
    std::set<std::string_view> seen(zb::BayerLetters.begin(), zb::BayerLetters.end());
    // The set drops duplicates, so a size of 67 shows that no two names are equal.
    EXPECT_EQ(seen.size(), 67u);
    EXPECT_EQ(seen.count(""), 0u);
}

TEST(NamingTables, ExpandCatalogAbbreviation) {
    struct Case {
        const char* text;
        bool expanded;
        const char* after;
    };
    // Expansion needs the whole text with exact case, so "gl" and "Gl " are left as they are, and
    // the function returns false whenever the text was not changed. Several abbreviations, such as
    // "Kui", "KUI" and "Kpr", share one expansion.
    const std::vector<Case> cases = {
        {"Gl", true, "Gliese"},
        {"gl", false, "gl"},
        {"Gliese", false, "Gliese"},  // an expansion is not expanded again
        {"KUI", true, "Kuiper"},
        {"Kui", true, "Kuiper"},
        {"Kpr", true, "Kuiper"},
        {"Kuiper", false, "Kuiper"},
        {"G", true, "Giclas"},
        {"Kr", true, "Kr\xC3\xBCger"},
        {"Bu", true, "Burnham"},
        {"Cin", true, "Cincinnati"},
        {"HJ", true, "J.Herschel"},
        {"Ton", true, "Tonantzintla"},
        {"Gl ", false, "Gl "},
        {"", false, ""},
        {"Hip", false, "Hip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(zb::ExpandCatalogAbbreviation(text), c.expanded);
        EXPECT_EQ(text, c.after);
    }
}

TEST(NamingTables, EveryAbbreviationExpandsToItsPartner) {
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {"G", "Giclas"},       {"Gl", "Gliese"},         {"L", "Luyten"},
        {"Vys", "Vyssotsky"},  {"Sm", "Smethells"},      {"Kr", "Kr\xC3\xBCger"},
        {"Wo", "Woolley"},     {"VB", "Van Biesbroeck"}, {"Gr", "Greenstein"},
        {"Kui", "Kuiper"},     {"KUI", "Kuiper"},        {"Kpr", "Kuiper"},
        {"Gmb", "Groombridge"}, {"Zkh", "Zakhozhaj"},    {"Lal", "Lalande"},
        {"Lac", "Lacaille"},   {"San", "Sanduleak"},     {"Bu", "Burnham"},
        {"Cin", "Cincinnati"}, {"Cou", "Couteau"},       {"H", "Herschel"},
        {"HJ", "J.Herschel"},  {"I", "Innes"},           {"Mel", "Melotte"},
        {"Rob", "Roberts"},    {"Wor", "Worley"},        {"Tou", "Toulouse"},
        {"Steph", "Stephenson"}, {"Tok", "Tokovinin"},   {"Wg", "Wegner"},
        {"Ton", "Tonantzintla"}};
    // The table stores abbreviation and expansion in flat alternation, so it is twice as long as
    // the pair list, and entry 2*i must be the abbreviation of pair i. This also pins the table's
    // order.
    ASSERT_EQ(zb::CatalogAbbreviations.size(), 2 * pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        SCOPED_TRACE(pairs[i].first);
        EXPECT_EQ(zb::CatalogAbbreviations[2 * i], pairs[i].first);
        std::string text = pairs[i].first;
        EXPECT_TRUE(zb::ExpandCatalogAbbreviation(text));
        EXPECT_EQ(text, pairs[i].second);
    }
}

TEST(NamingTables, ArityLabelsReadBackByIndex) {
    const std::vector<std::string> labels = {"Single",           "Possibly Double",  "Spectroscopic Binary",
                                             "Other Binary",     "Double or Multiple", "Eclipsing Binary",
                                             "White Dwarf Companion"};
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(zb::ArityLabel(i), labels[static_cast<std::size_t>(i)]);
        EXPECT_EQ(zb::ArityIndexOf(labels[static_cast<std::size_t>(i)]), i);
    }
    EXPECT_EQ(zb::ArityLabel(7), "");
    EXPECT_EQ(zb::ArityLabel(-1), "");
    EXPECT_EQ(zb::ArityIndexOf("single"), -1);
    EXPECT_EQ(zb::ArityIndexOf("Single "), -1);
    EXPECT_EQ(zb::ArityIndexOf(""), -1);
}

TEST(NamingTables, SystemCatalogMembership) {
    struct Case {
        const char* catalog;
        bool member;
    };
    // Membership is an exact, case-sensitive match: "Gl" is a member while "gl" and "Struve " are
    // not.
    const std::vector<Case> cases = {{"Gl", true},     {"GJ", true},     {"WDS", true},  {"BD", true},
                                     {"O.Struve", true}, {"PM", true},   {"Tok", true},  {"Balega", true},
                                     {"gl", false},    {"Hip", false},   {"LHS", false}, {"Gaia DR2", false},
                                     {"", false},      {"Struve ", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catalog);
        EXPECT_EQ(zb::IsSystemCatalog(c.catalog), c.member);
    }
}

TEST(NamingTables, CatalogPriorityOrder) {
    // The set comparison shows that all 34 names are distinct, and the spot checks pin the order
    // at the front, at index 5 and at the end.
    ASSERT_EQ(zb::CatalogPriority.size(), 34u);
    EXPECT_EQ(zb::CatalogPriority.front(), "Gl");
    EXPECT_EQ(zb::CatalogPriority[1], "GJ");
    EXPECT_EQ(zb::CatalogPriority[5], "Hip");
    EXPECT_EQ(zb::CatalogPriority.back(), "GaiaDR2");
    std::set<std::string_view> seen(zb::CatalogPriority.begin(), zb::CatalogPriority.end());
    EXPECT_EQ(seen.size(), 34u);
}

}  // namespace
