/*
 * Checks the zb text helpers against hand-written case tables: splitting and joining lists,
 * tidying text, ASCII and UTF-8 case folding, Booleans, exact parsing and formatting of reals and
 * ten-thousandth fixed-point values, query encoding and Latin-1 conversion. Most tests loop over a
 * local Case table, and SCOPED_TRACE labels each failure with its input. Parsers get an output
 * pre-set to a sentinel such as 42.0, 4242, 77 or 99, so each failed parse is also checked to
 * leave its output untouched. The real, fixed-point, width and signed tables sit behind static
 * accessors, so the locale test can run every one of them a second time.
 */
#include "df_strings.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "zb_errors.h"

using zb::Fixed4;
using zb::StringList;

namespace {

// ---- Splitting -------------------------------------------------------------------------

TEST(DfStringsSplitDelimited, StrictRuleWithQuotes) {
    // One row per input: the text, the delimiter it is split on and the exact list expected back.
    struct Case {
        std::string text;
        char delim;
        StringList expected;
    };
    // The rows pin the quoting rule. A quote opens a quoted field only at the start of an item, so
    // "a\"b;c" keeps its quote. A doubled quote inside quotes gives one quote. An unclosed quote
    // runs to the end of the text. Blanks are never trimmed. A delimiter at either end gives an
    // empty item on that side, and an empty text gives no items at all.
    const std::vector<Case> cases = {
        {"", ';', {}},
        {"a", ';', {"a"}},
        {"a;;b", ';', {"a", "", "b"}},
        {"a;b;", ';', {"a", "b", ""}},
        {";", ';', {"", ""}},
        {";a", ';', {"", "a"}},
        {" a ; b ", ';', {" a ", " b "}},
        {"\"x;y\";z", ';', {"x;y", "z"}},
        {"\"say \"\"hi\"\"\";2", ';', {"say \"hi\"", "2"}},
        {"\"\";x", ';', {"", "x"}},
        {"\"x\";", ';', {"x", ""}},
        {"a\"b;c", ';', {"a\"b", "c"}},
        {"\"open;end", ';', {"open;end"}},
        {"1,\"Smith, J.\",3", ',', {"1", "Smith, J.", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A minimum of 0 means any number of items, including none, is accepted, so every row must
        // yield a list.
        auto items = zb::SplitDelimited(c.text, c.delim, 0);
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(*items, c.expected);
    }
}

// The writer must quote every item the quoting split would otherwise change. Each row is checked
// for its exact text and, where possible, read back through SplitDelimited to the same list.
TEST(DfStringsJoinDelimited, QuotesWhatWouldSplitAndReadsBack) {
    struct Case {
        zb::StringList items;
        const char* text;
    };
    // An item is quoted when it holds the delimiter, a quote, a blank or a tab, or when it is
    // empty. Inner quotes are doubled, so "\"lead" becomes three quotes, the text and a closing
    // quote. Plain items and an empty list are written bare.
    const Case cases[] = {
        {{"a", "b"}, "a;b"},
        {{"Ursa Major", "x"}, "\"Ursa Major\";x"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"a;b", "c"}, "\"a;b\";c"},
        {{"", "z"}, "\"\";z"},
        {{"tab\there"}, "\"tab\there\""},
        {{"\"lead"}, "\"\"\"lead\""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::JoinDelimited(c.items, ';'), c.text);
        // The empty list is only checked for its written text and is not read back.
        if (c.items.empty()) continue;
        auto back = zb::SplitDelimited(c.text, ';', 0);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.items);
    }
    // The delimiter is a parameter: with ',' the comma item is quoted and the item with a blank is
    // quoted as well.
    EXPECT_EQ(zb::JoinDelimited({"a,b", "c d"}, ','), "\"a,b\",\"c d\"");
}

// Names as a user types them; the expected lists follow the rule: blanks outside quotes
// separate names, leading blanks are skipped, quotes keep blanks and a doubled quote is one.
TEST(DfStringsSplitNameList, BlanksOutsideQuotesSeparateNames) {
    struct Case {
        std::string text;
        zb::StringList names;
    };
    // Two rows are easy to misread. With "a;;b" and "a; ", the delimiter still separates: an item
    // that is empty, or only blanks before the end, stays as an empty name rather than vanishing.
    // Unlike SplitDelimited, a quote inside "Alpha Persei" keeps the blank, while an unquoted
    // blank or tab splits.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"BPMG; Hyades", {"BPMG", "Hyades"}},
        {"  BPMG ;Hyades  ", {"BPMG", "Hyades"}},
        {"Alpha Persei", {"Alpha", "Persei"}},
        {"\"Alpha Persei\"; \" Hyades\"", {"Alpha Persei", " Hyades"}},
        {"a;;b", {"a", "", "b"}},
        {"a; ", {"a", ""}},
        {"\"say \"\"hi\"\"\";\"\"", {"say \"hi\"", ""}},
        {"\"open", {"open"}},
        {"a\tb", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::SplitNameList(c.text, ';'), c.names);
    }
    // Whatever the writer quotes reads back unchanged.
    const zb::StringList written{"Hyades", "Ursa Major Group", " lead", "a;b", "q\"q", "", "\xC3\x89ta"};
    // The written list mixes blanks, delimiters, quotes, an empty item and a multi-byte character.
    // Reading it back through SplitNameList instead of SplitDelimited shows the two readers agree
    // on quoted input.
    EXPECT_EQ(zb::SplitNameList(zb::JoinDelimited(written, ';'), ';'), written);
}

// The third argument is a minimum item count. Too few items give std::nullopt rather than a short
// list, and an empty text counts as zero items.
TEST(DfStringsSplitDelimited, FewerItemsThanMinimumGiveNoList) {
    EXPECT_FALSE(zb::SplitDelimited("a;b", ';', 3).has_value());
    // An empty text has no items, so even a minimum of 1 refuses it.
    EXPECT_FALSE(zb::SplitDelimited("", ';', 1).has_value());
    auto items = zb::SplitDelimited("a;b;c", ';', 3);
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(items->size(), 3u);
    // With minimum 0 the empty text gives an engaged optional holding an empty list, not nullopt.
    auto empty = zb::SplitDelimited("", ';', 0);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(DfStringsSplitStrict, CutsAtEveryDelimiterWithoutQuotingOrTrimming) {
    struct Case {
        std::string text;
        StringList expected;
    };
    // SplitStrict has no quoting and no trimming: n delimiters always give n+1 items, so ";;"
    // gives three empty items. An empty text gives none. Quotes are plain characters, so
    // "\"x;y\";z" is cut through the quoted part.
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a;b;", {"a", "b", ""}},
        {";", {"", ""}},
        {";;", {"", "", ""}},
        {" a ;b", {" a ", "b"}},
        {"\"x;y\";z", {"\"x", "y\"", "z"}},
        {"\"\"", {"\"\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::SplitStrict(c.text, ';'), c.expected);
    }
}

TEST(DfStringsSplitStrict, JoinedFieldsSplitBackUnchanged) {
    // Whatever a writer joins with ";" (fields free of ";") comes back field for field,
    // quotes and spaces included, which the quoting split would not give back.
    const std::vector<StringList> records = {
        {"Sol", "", " spaced ", "\"quoted\"", "x\"y", ""},
        {"", ""},
        {"only"},
        {"\"", "\"\"", "a\"\"b"},
    };
    // The line is built by hand with ';' between fields, so the test needs no joining helper.
    for (const auto& fields : records) {
        std::string line;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i) line += ';';
            line += fields[i];
        }
        SCOPED_TRACE(line);
        EXPECT_EQ(zb::SplitStrict(line, ';'), fields);
    }
    // For contrast, the same kind of text through the CSV split loses its quotes, so the strict
    // split is the one to use for records written this way.
    auto quoted = zb::SplitDelimited("\"quoted\";x\"y", ';', 0);
    ASSERT_TRUE(quoted.has_value());
    EXPECT_EQ((*quoted)[0], "quoted");  // the CSV split removes the quotes
}

// Each row sets the two flags. keepEmpty keeps empty items at the start and in the middle, and
// keepEmptyLast keeps only an empty item after the final delimiter.
TEST(DfStringsSplitOnChar, EscapesFlagsAndTrimming) {
    struct Case {
        std::string text;
        bool keepEmpty;
        bool keepEmptyLast;
        StringList expected;
    };
    // A backslash before the delimiter stops the cut, and the backslash stays in the item. Items
    // are trimmed, so "a|  |b" gives an empty middle item, dropped unless keepEmpty is set. An
    // empty text gives an empty list unless keepEmptyLast asks for one empty item.
    const std::vector<Case> cases = {
        {"a\\|b|c", false, false, {"a\\|b", "c"}},
        {"| a |", true, true, {"", "a", ""}},
        {"| a |", false, false, {"a"}},
        {"| a |", true, false, {"", "a"}},
        {"| a |", false, true, {"a", ""}},
        {"  x | y  |z  ", false, false, {"x", "y", "z"}},
        {"a||b", false, false, {"a", "b"}},
        {"a|  |b", true, false, {"a", "", "b"}},
        {"a\\|", false, false, {"a\\|"}},
        {"plain", false, false, {"plain"}},
        {"", false, false, {}},
        {"", false, true, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::SplitOnChar(c.text, '|', c.keepEmpty, c.keepEmptyLast), c.expected);
    }
}

// minCount plays the same role as the SplitDelimited minimum: fewer words give std::nullopt.
TEST(DfStringsSplitOnSpaces, NormalisesThenSplits) {
    struct Case {
        std::string text;
        int minCount;
        std::optional<StringList> expected;
    };
    // Tabs and the two-byte no-break space count as blanks, and runs of them separate only once. A
    // blank-only text has no words. A quoted group such as "\"a b\"" stays one word without its
    // quotes.
    const std::vector<Case> cases = {
        {"  12.5\t 3  ", 2, StringList{"12.5", "3"}},
        {"  12.5\t 3  ", 3, std::nullopt},
        {"\xC2\xA0" "1 2", 2, StringList{"1", "2"}},
        {"1\xC2\xA0\xC2\xA0" "2\t\t\t3", 3, StringList{"1", "2", "3"}},
        {"", 0, StringList{}},
        {" \t ", 0, StringList{}},
        {"", 1, std::nullopt},
        {"\"a b\" c", 2, StringList{"a b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::SplitOnSpaces(c.text, c.minCount), c.expected);
    }
}

// A negative minimum is refused with an AssertionFailure rather than a nullopt. The failure names
// the unit "df_strings", which the catch checks.
TEST(DfStringsSplitOnSpaces, NegativeMinimumIsAProgrammingError) {
    try {
        zb::SplitOnSpaces("a b", -1);
        // Reached only if no exception is thrown.
        FAIL() << "no assertion";
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "df_strings");
    }
}

TEST(DfStringsNormalizeSpaces, Cases) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Runs of blanks, tabs and no-break spaces collapse to one space, and blanks at either end go.
    // An all-blank text becomes empty. The last row checks that only the no-break-space pair is
    // treated as a blank, not every two-byte character.
    const std::vector<Case> cases = {
        {"a  b", "a b"},
        {"a       b    c", "a b c"},
        {"\ta\tb\t", "a b"},
        {"\xC2\xA0" "a", "a"},  // a leading no-break space must not leave a space behind
        {"a\xC2\xA0", "a"},
        {"a \xC2\xA0 b", "a b"},
        {"   ", ""},
        {"caf\xC3\xA9 x", "caf\xC3\xA9 x"},  // other two-byte characters are kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string t = c.text;
        zb::NormalizeSpaces(t);
        EXPECT_EQ(t, c.expected);
    }
}

// On success the first word moves to the out argument and the text keeps only the rest, trimmed at
// both ends.
TEST(DfStringsWords, SplitOffFirstWord) {
    std::string text = "  Alpha   Beta Gamma  ";
    std::string first = "old";
    EXPECT_TRUE(zb::SplitOffFirstWord(text, first));
    EXPECT_EQ(first, "Alpha");
    EXPECT_EQ(text, "Beta Gamma");

    // With a single word there is nothing to split off: the call returns false and leaves first
    // unchanged, but it still trims the text.
    text = "  single  ";
    first = "old";
    EXPECT_FALSE(zb::SplitOffFirstWord(text, first));
    EXPECT_EQ(text, "single");
    EXPECT_EQ(first, "old");
}

TEST(DfStringsWords, SplitTwoWords) {
    struct Case {
        std::string text;
        bool ok;
        std::string first;
        std::string second;
    };
    // Failure clears both outputs, unlike SplitOffFirstWord. With three or more words the second
    // is skipped and the third taken, so "a = b" gives a and b, and "a b c d" gives a and c.
    const std::vector<Case> cases = {
        {"a b", true, "a", "b"},
        {"a = b", true, "a", "b"},
        {"  key\tvalue ", true, "key", "value"},
        {"a b c d", true, "a", "c"},
        {"alone", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The outputs start as "x" and "y" so that both clearing on failure and overwriting on
        // success show.
        std::string first = "x";
        std::string second = "y";
        EXPECT_EQ(zb::SplitTwoWords(c.text, first, second), c.ok);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(DfStringsExtractBetweenMarkers, Cases) {
    struct Case {
        std::string text;
        std::string start;
        std::string end;
        bool keep;
        bool ok;
        std::string result;
        std::string rest;
    };
    // The end marker is searched only after the start marker, so the stray "]" in "]a[b]c" is
    // ignored. Without keep the inner text is trimmed. With keep the markers are included. The
    // text is cut to what follows the end marker. A missing marker or an empty start marker gives
    // false, an empty result and the text unchanged.
    const std::vector<Case> cases = {
        {"x<b> bold </b>tail", "<b>", "</b>", false, true, "bold", "tail"},
        {"x<b> bold </b>tail", "<b>", "</b>", true, true, "<b> bold </b>", "tail"},
        {"ab[cd", "[", "]", false, false, "", "ab[cd"},
        {"ab]cd", "[", "]", false, false, "", "ab]cd"},
        {"]a[b]c", "[", "]", false, true, "b", "c"},
        {"[][x]", "[", "]", false, true, "", "[x]"},
        {"abc", "", "]", false, false, "", "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + c.start + c.end);
        std::string text = c.text;
        // The result is pre-set to "stale" so a failed call is seen to clear it.
        std::string result = "stale";
        EXPECT_EQ(zb::ExtractBetweenMarkers(text, c.start, c.end, result, c.keep), c.ok);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(text, c.rest);
    }
}

TEST(DfStringsFindFirstNotInSet, Cases) {
    struct Case {
        std::string text;
        std::string set;
        int start;
        int expected;
    };
    // Positions are one-based: "   abc" from 1 finds 'a' at 4. -1 means every character from start
    // on is in the set. A start of 0, a start past the end, an empty set or an empty text give 0.
    // A start on the last character still counts, as "abc" from 3 shows.
    const std::vector<Case> cases = {
        {"   abc", " ", 1, 4},  {"   abc", " ", 5, 5}, {"0012", "0", 1, 3}, {"000", "0", 1, -1},
        {"000", "0", 3, -1},    {"abc", "x", 0, 0},   {"abc", "x", 4, 0}, {"abc", "", 1, 0},
        {"", " ", 1, 0},        {"abc", "x", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + "|" + c.set + "|" + std::to_string(c.start));
        EXPECT_EQ(zb::FindFirstNotInSet(c.text, c.set, c.start), c.expected);
    }
}

TEST(DfStringsTidy, ReplaceUnicodeMinusTrimBlankAndAppend) {
    // Each three-byte minus sign becomes one ASCII '-', so the text gets shorter by two bytes per
    // sign.
    std::string t = "\xE2\x88\x92" "12.5 to \xE2\x88\x92" "3";
    zb::ReplaceUnicodeMinus(t);
    EXPECT_EQ(t, "-12.5 to -3");
    std::string other = "\xE2\x88\x93";  // minus-or-plus sign stays
    zb::ReplaceUnicodeMinus(other);
    EXPECT_EQ(other, "\xE2\x88\x93");

    // Partial sequences, neighbours and a run at the end.
    std::string mixed = "\xE2\x88" "a\xE2\x88\x92\xE2\x88\x92" "b\x88\x92\xE2\x88\x92";
    zb::ReplaceUnicodeMinus(mixed);
    EXPECT_EQ(mixed, "\xE2\x88" "a--b\x88\x92-");

    // Trim strips only ASCII blanks and control characters from both ends, so a leading no-break
    // space survives. IsBlank is true for an empty text.
    EXPECT_EQ(zb::Trim(" \t\r\n x y \r\n"), "x y");
    EXPECT_EQ(zb::Trim("\xC2\xA0x"), "\xC2\xA0x");  // only ASCII space and controls
    EXPECT_TRUE(zb::IsBlank(" \t\r\n"));
    EXPECT_TRUE(zb::IsBlank(""));
    EXPECT_FALSE(zb::IsBlank(" . "));

    // A sentence as a clause: only the stops at its end go.
    EXPECT_EQ(zb::WithoutClosingStops("Could not resolve host: a.b."), "Could not resolve host: a.b");
    EXPECT_EQ(zb::WithoutClosingStops("Wait..."), "Wait");
    EXPECT_EQ(zb::WithoutClosingStops("HTTP status 503"), "HTTP status 503");
    // A text made only of stops becomes empty.
    EXPECT_EQ(zb::WithoutClosingStops("."), "");

    struct Case {
        std::string list;
        std::string item;
        std::string expected;
    };
    // AppendWithComma trims the item and ignores it when nothing is left. A list that is only
    // blanks counts as empty, so no leading ", " is written. Otherwise ", " goes between list and
    // item.
    const std::vector<Case> cases = {
        {"", "a", "a"},         {"a", "b", "a, b"},     {"a", "  ", "a"},
        {"  ", " b ", "b"},     {"a, b", "c ", "a, b, c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list + "+" + c.item);
        std::string list = c.list;
        zb::AppendWithComma(list, c.item);
        EXPECT_EQ(list, c.expected);
    }
}

// Expected texts written out by hand.
TEST(DfStringsTidy, ReplaceAllDoesNotRescanItsReplacements) {
    std::string grown = "a-b-c";
    zb::ReplaceAll(grown, "-", "--");  // would never end if the new "--" were searched again
    EXPECT_EQ(grown, "a--b--c");
    std::string shrunk = "NAME_alf_Cen";
    zb::ReplaceAll(shrunk, "NAME_", "");
    zb::ReplaceAll(shrunk, "_", " ");
    EXPECT_EQ(shrunk, "alf Cen");
    std::string overlap = "aaaa";
    zb::ReplaceAll(overlap, "aa", "b");  // left to right, no overlapping matches
    EXPECT_EQ(overlap, "bb");
    std::string none = "GJ 1";
    zb::ReplaceAll(none, "Gl ", "GJ ");
    EXPECT_EQ(none, "GJ 1");
}

// All four matchers compare bytes case-sensitively and take either a braced list or a StringList.
TEST(DfStringsCandidates, CaseSensitiveMatching) {
    EXPECT_TRUE(zb::ContainsAnyOf("HD 12345", {"BD", "HD"}));
    EXPECT_FALSE(zb::ContainsAnyOf("hd 12345", {"BD", "HD"}));
    EXPECT_TRUE(zb::StartsWithAnyOf("Gliese 1", {"GJ", "Gliese"}));
    EXPECT_FALSE(zb::StartsWithAnyOf("xGliese", {"GJ", "Gliese"}));
    EXPECT_TRUE(zb::EndsWithAnyOf("Star B", {" A", " B"}));
    EXPECT_FALSE(zb::EndsWithAnyOf("Star b", {" A", " B"}));
    EXPECT_TRUE(zb::EqualsAnyOf("K", {"G", "K", "M"}));
    EXPECT_FALSE(zb::EqualsAnyOf("KM", {"G", "K", "M"}));
    const StringList list = {"one", "two"};
    EXPECT_TRUE(zb::ContainsAnyOf("a two b", list));
    EXPECT_TRUE(zb::StartsWithAnyOf("one more", list));
    EXPECT_TRUE(zb::EndsWithAnyOf("number two", list));
    EXPECT_TRUE(zb::EqualsAnyOf("two", list));
    EXPECT_FALSE(zb::EqualsAnyOf("three", list));
    // An empty candidate is no hit (an empty search box must not match every text).
    EXPECT_FALSE(zb::ContainsAnyOf("abc", {""}));
    EXPECT_FALSE(zb::StartsWithAnyOf("abc", {""}));
    EXPECT_FALSE(zb::EndsWithAnyOf("abc", {""}));
    EXPECT_TRUE(zb::EqualsAnyOf("", {""}));
}

// ---- Case folding ----------------------------------------------------------------------

TEST(DfStringsCaseFolding, AsciiOnlyFoldingKeepsPositions) {
    // Only ASCII letters are lowered; multi-byte UTF-8 characters pass through byte for byte.
    EXPECT_EQ(zb::AsciiLower("AbC \xC3\x89Z"), "abc \xC3\x89z");
    const std::string page = "<TD>\xC3\x89t\xC3\xA9 <b>Name</B>";
    // ASCII folding keeps every byte length, so a match position found in the folded text is also
    // valid in the original page, as the page.find comparisons check.
    EXPECT_EQ(zb::FindAsciiNoCase(page, "<td>"), 0u);
    EXPECT_EQ(zb::FindAsciiNoCase(page, "</b>"), page.find("</B>"));
    // The third argument is the byte offset to start from. A match at or after it is found, and
    // one before it is not.
    EXPECT_EQ(zb::FindAsciiNoCase(page, "<B>", 1), page.find("<b>"));
    EXPECT_EQ(zb::FindAsciiNoCase(page, "<td>", 1), std::string_view::npos);
    EXPECT_EQ(zb::FindAsciiNoCase(page, "\xC3\xA9"), page.find("\xC3\xA9"));
    EXPECT_EQ(zb::FindAsciiNoCase("abc", "abcd"), std::string_view::npos);
    // A start beyond the text gives npos rather than failing.
    EXPECT_EQ(zb::FindAsciiNoCase("abc", "c", 9), std::string_view::npos);
}

TEST(DfStringsCaseFolding, Utf8SameAndContains) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    // Rows cover ASCII and letters from Latin-1, Latin Extended-A, Greek and Cyrillic. Folding
    // matches whole characters: an unaccented letter differs from an accented one, and the dotless
    // i has no plain partner. Invalid bytes compare only with themselves, not with the character
    // of the same number.
    const std::vector<Case> cases = {
        {"Alpha Centauri", "ALPHA centauri", true},
        {"Bo\xC3\xB6tes", "BO\xC3\x96TES", true},                   // oe / OE umlaut
        {"\xC5\x81" "\xC3\xB3" "d\xC5\xBA", "\xC5\x82\xC3\x93" "D\xC5\xB9", true},  // Lodz, Latin Extended-A
        {"\xCE\xB1 Cen", "\xCE\x91 CEN", true},                      // Greek alpha
        {"\xD0\x91\xD0\xB5\xD1\x82\xD0\xB0", "\xD0\xB1\xD0\x95\xD0\xA2\xD0\x90", true},  // Cyrillic
        {"\xD0\x81", "\xD1\x91", true},                              // Cyrillic IO
        {"Bootes", "Bo\xC3\xB6tes", false},
        {"I", "\xC4\xB1", false},                                    // dotless i is its own letter
        {"ab", "abc", false},
        {"\xFF" "a", "\xFF" "A", true},                              // a stray byte equals itself
        {"\xFF", "\xC3\xBF", false},                                 // but not the character y-umlaut
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        // Each pair is tried both ways, and CompareTextUtf8 must agree with SameTextUtf8 by
        // returning 0 exactly for the same pairs.
        EXPECT_EQ(zb::SameTextUtf8(c.a, c.b), c.same);
        EXPECT_EQ(zb::SameTextUtf8(c.b, c.a), c.same);
        EXPECT_EQ(zb::CompareTextUtf8(c.a, c.b) == 0, c.same);
    }
    EXPECT_TRUE(zb::ContainsTextUtf8("Gliese 667 C\xC3\x89", "667 c\xC3\xA9"));
    // The needle is lower sigma, and the final letter of the haystack is final sigma, so the fold
    // maps final sigma to sigma.
    EXPECT_TRUE(zb::ContainsTextUtf8("\xCE\xA3\xCE\xB9\xCF\x81\xCE\xB9\xCE\xBF\xCF\x82", "\xCF\x83"));  // final sigma
    EXPECT_FALSE(zb::ContainsTextUtf8("Gliese", "x"));
    // An empty needle is no hit, matching the rule for ContainsAnyOf.
    EXPECT_FALSE(zb::ContainsTextUtf8("Gliese", ""));
    // A match must not start inside a character: "\xA9" alone is not "é".
    EXPECT_FALSE(zb::ContainsTextUtf8("caf\xC3\xA9", "\xA9"));
}

// Letters order case-blind, a proper prefix sorts first ("Ab" before "abc"), and non-ASCII
// characters sort by code point after ASCII.
TEST(DfStringsCaseFolding, CompareOrdersIgnoringCase) {
    EXPECT_LT(zb::CompareTextUtf8("alpha", "Beta"), 0);
    EXPECT_GT(zb::CompareTextUtf8("Beta", "alpha"), 0);
    EXPECT_LT(zb::CompareTextUtf8("Ab", "abc"), 0);
    EXPECT_EQ(zb::CompareTextUtf8("\xC3\x84rger", "\xC3\xA4RGER"), 0);
    EXPECT_LT(zb::CompareTextUtf8("Zeta", "\xC3\x84rger"), 0);  // code-point order past ASCII
}

// ---- Booleans --------------------------------------------------------------------------

TEST(DfStringsBooleans, TextRoundTripAndStrictReading) {
    // BoolToText writes exactly "True" or "False", and TextToBool reads only those two spellings
    // back.
    for (bool v : {true, false}) EXPECT_EQ(zb::TextToBool(zb::BoolToText(v)), v);
    EXPECT_EQ(zb::BoolToText(true), "True");
    EXPECT_EQ(zb::BoolToText(false), "False");
    // Any other spelling throws FormatError with the fixed message checked below, including other
    // cases, "1" and a leading blank.
    for (const char* bad : {"true", "TRUE", "T", "", " True", "1"}) {
        SCOPED_TRACE(bad);
        try {
            zb::TextToBool(bad);
            FAIL() << "accepted";
        } catch (const zb::FormatError& e) {
            EXPECT_STREQ(e.what(), "Invalid Boolean String!");
        }
    }
}

TEST(DfStringsBooleans, ParseYesNo) {
    struct Case {
        std::string text;
        bool ok;
        bool value;
    };
    // T and F are accepted only in capitals, while lower t and f fail. Y, N, yes, no, true and
    // false are read in any case. Partial or longer words and an empty text fail.
    const std::vector<Case> cases = {
        {"T", true, true},     {"t", false, false},  {"Y", true, true},      {"y", true, true},
        {"yes", true, true},   {"YeS", true, true},  {"true", true, true},   {"F", true, false},
        {"f", false, false},   {"n", true, false},   {"NO", true, false},    {"faLSE", true, false},
        {"", false, false},    {"ja", false, false}, {"yess", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Running each row from both starting values shows that a failed parse leaves the value
        // exactly as it was.
        for (bool initial : {true, false}) {
            bool value = initial;
            EXPECT_EQ(zb::ParseYesNo(c.text, value), c.ok);
            EXPECT_EQ(value, c.ok ? c.value : initial);
        }
    }
}

// ---- Numbers from text -----------------------------------------------------------------

struct RealCase {
    std::string text;
    bool ok;
    double value;
};

// The table is built once and returned by reference, so the locale test can replay the same
// inputs.
const std::vector<RealCase>& RealCases() {
    // Accepted forms are blanks around an optional sign, digits with an optional point on either
    // side, and an optional exponent with its own sign. NaN and infinity spellings, comma
    // decimals, hex, embedded blanks, an exponent with no digits and an overflow such as "1e999"
    // are refused.
    static const std::vector<RealCase> cases = {
        {" 1.5e3 ", true, 1500.0},
        {"-0.25", true, -0.25},
        {"+7", true, 7.0},
        {"12.", true, 12.0},
        {".5", true, 0.5},
        {"-.5E-1", true, -0.05},
        {"6.02E+23", true, 6.02e23},
        {"0.1", true, 0.1},
        {"", false, 0},
        {"   ", false, 0},
        {"NaN", false, 0},
        {"nan", false, 0},
        {"Inf", false, 0},
        {"-infinity", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"1e", false, 0},
        {"e5", false, 0},
        {".", false, 0},
        {"+", false, 0},
        {"+-1", false, 0},
        {"1 5", false, 0},
        {"0x10", false, 0},
        {"12abc", false, 0},
        {"1e999", false, 0},
    };
    return cases;
}

TEST(DfStringsParseReal, Cases) {
    for (const auto& c : RealCases()) {
        SCOPED_TRACE(c.text);
        // 42.0 is not the result of any row, so a changed value after a refusal would be caught.
        double value = 42.0;
        EXPECT_EQ(zb::ParseReal(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 42.0);
    }
}

// The values include a repeating fraction, the smallest subnormal 5e-324 and the largest finite
// double, so parsing must be correctly rounded across the whole range.
TEST(DfStringsParseReal, FormattedValuesReadBackExactly) {
    // The shortest text that to_chars gives for a double must read back to the same bits.
    for (double v : {0.1, 1.0 / 3.0, -123.456789012345, 6.02214076e23, 1e-300, 5e-324, 1.7976931348623157e308}) {
        char buf[64];
        // to_chars without a precision writes the shortest text that names v, which is the hardest
        // input for a parser to read back exactly.
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        std::string text(buf, res.ptr);
        SCOPED_TRACE(text);
        double back = 0.0;
        EXPECT_TRUE(zb::ParseReal(text, back));
        EXPECT_EQ(back, v);
    }
}

// Pair parsing is all or nothing: if either text fails, neither output changes, whichever side
// fails.
TEST(DfStringsParseReal, PairsRestoreBothOnFailure) {
    double a = 1.0;
    double b = 2.0;
    EXPECT_TRUE(zb::ParseRealPair("3.5", " -4 ", a, b));
    EXPECT_EQ(a, 3.5);
    EXPECT_EQ(b, -4.0);

    a = 1.0;
    b = 2.0;
    EXPECT_FALSE(zb::ParseRealPair("3.5", "x", a, b));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_FALSE(zb::ParseRealPair("x", "3.5", a, b));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);

    // The non-negative form accepts zero but refuses any negative value in either position, with
    // the same all-or-nothing rule.
    EXPECT_TRUE(zb::ParseNonNegativeRealPair("0", "2.5", a, b));
    EXPECT_EQ(a, 0.0);
    EXPECT_EQ(b, 2.5);
    a = 1.0;
    b = 2.0;
    EXPECT_FALSE(zb::ParseNonNegativeRealPair("3", "-0.1", a, b));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_FALSE(zb::ParseNonNegativeRealPair("-3", "1", a, b));
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 2.0);
}

// A shared row for ParseInt64: text, whether it parses, and the value in ten-thousandths.
struct FixedCase {
    std::string text;
    bool ok;
    Fixed4 value;
};

const std::vector<FixedCase>& FixedCases() {
    // Values are counted in ten-thousandths and rounded half away from zero. For example "2.03705"
    // is 20370.5 units and becomes 20371, "2.03704999" becomes 20370, and "12345E-8" is 1.2345
    // units and becomes 1. The limits of the 64-bit type are 922337203685477.5807 and
    // -922337203685477.5808. One unit beyond either end, or a value that rounds past them, is
    // refused.
    static const std::vector<FixedCase> cases = {
        {"12.345", true, 123450},
        {"-0.05", true, -500},
        {"7", true, 70000},
        {"2.03705", true, 20371},
        {"2.03704999", true, 20370},
        {"-2.03705", true, -20371},
        {"0.00005", true, 1},
        {"-0.00005", true, -1},
        {"0.00004999", true, 0},
        {"-0.00004", true, 0},
        {"99.999", true, 999990},
        {" +1.5 ", true, 15000},
        {"1.5e2", true, 1500000},
        {"1234.5e-3", true, 12345},
        {"12345E-8", true, 1},
        {"1e-99999999999", true, 0},
        {"0e99999999999", true, 0},
        {"000123.4500000", true, 1234500},
        {"922337203685477.5807", true, std::numeric_limits<Fixed4>::max()},
        {"-922337203685477.5808", true, std::numeric_limits<Fixed4>::min()},
        {"922337203685477.5808", false, 0},
        {"922337203685477.58075", false, 0},  // rounds past the top
        {"-922337203685477.5809", false, 0},
        {"1e15", false, 0},
        {"1e99999999999", false, 0},
        {"", false, 0},
        {"NaN", false, 0},
        {"1,5", false, 0},
        {"1.5x", false, 0},
        {"--1", false, 0},
        {"inf", false, 0},
    };
    return cases;
}

TEST(DfStringsParseInt64, ExactDecimalToTenThousandths) {
    for (const auto& c : FixedCases()) {
        SCOPED_TRACE(c.text);
        // 4242 is the sentinel that a refused text must leave in place.
        Fixed4 value = 4242;
        EXPECT_EQ(zb::ParseInt64(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 4242);
    }
}

// Long spellings: however many digits and zeros a number has and however its exponent is
// written, it reads exactly or is refused. Expected values are the numbers the texts spell.
TEST(DfStringsNumbers, AnySpellingReadsExactlyOrIsRefused) {
    // z is 100010 zeros, so "0." + z + "1" spells 10^-100011 and each row's exponent moves it by a
    // known power of ten. nines is a 30-digit exponent, far past any integer type.
    const std::string z = std::string(100'010, '0');
    const std::string nines(30, '9');
    struct Case {
        std::string text;
        bool fixedOk;
        Fixed4 fixed;
        bool realOk;
        double real;
    };
    // Each text is read by both parsers, which may disagree. 10^15 is too large for
    // ten-thousandths in 64 bits but fine as a double, and "1e-" + nines rounds to a fixed 0 while
    // the double parser refuses it.
    const std::vector<Case> cases = {
        // 10^-100011 * 10^100012 = 10
        {"0." + z + "1e100012", true, 100000, true, 10.0},
        {"0." + z + "1e100011", true, 10000, true, 1.0},
        {"-0." + z + "5e100007", true, -5, true, -0.0005},
        // 0.00005 is half a ten-thousandth: away from zero
        {"0." + z + "5e100006", true, 1, true, 0.00005},
        // 10^14 is 10^18 ten-thousandths, 10^15 is past the Int64 range
        {"0." + z + "1e100025", true, 1'000'000'000'000'000'000, true, 1e14},
        {"0." + z + "1e100026", false, 0, true, 1e15},
        // 10^799999: beyond either range
        {"0." + z + "1e900010", false, 0, false, 0},
        {"0." + z + "1e100319", false, 0, true, 1e308},
        {"0." + z + "1e100320", false, 0, false, 0},
        {"1" + z + "e-100010", true, 10000, true, 1.0},
        {"1" + z + "e-100000", true, 100'000'000'000'000, true, 1e10},
        {"1" + z + "e-99990", false, 0, true, 1e20},
        {std::string(1'000'000, '0') + "1.5", true, 15000, true, 1.5},
        {"-" + std::string(1'000'000, '0') + "." + std::string(1'000'000, '0'), true, 0, true, -0.0},
        {"1e" + std::string(100'000, '0') + "2", true, 1'000'000, true, 100.0},
        {"5e-" + std::string(100'000, '0') + "5", true, 1, true, 5e-5},
        {"1e" + nines, false, 0, false, 0},
        {"-1e" + nines, false, 0, false, 0},
        // far below a ten-thousandth: 0; far below the smallest double: refused
        {"1e-" + nines, true, 0, false, 0},
        {"0.0e" + nines, true, 0, true, 0.0},
        // 1 + 2^-53 is halfway between 1 and the next double; ties go to even (1), anything
        // above goes up, however far down the deciding digit is.
        {"1.00000000000000011102230246251565404236316680908203125", true, 10000, true, 1.0},
        {"1.00000000000000011102230246251565404236316680908203125" + z + "1", true, 10000, true,
         1.0 + std::ldexp(1.0, -52)},
    };
    for (const Case& c : cases) {
        // Inputs run to a million characters, so only the first and last 30 characters go into the
        // trace.
        SCOPED_TRACE(c.text.size() > 60 ? c.text.substr(0, 30) + "..." + c.text.substr(c.text.size() - 30) : c.text);
        Fixed4 fixed = 4242;
        EXPECT_EQ(zb::ParseInt64(c.text, fixed), c.fixedOk);
        EXPECT_EQ(fixed, c.fixedOk ? c.fixed : 4242);
        double real = 42.0;
        EXPECT_EQ(zb::ParseReal(c.text, real), c.realOk);
        EXPECT_EQ(real, c.realOk ? c.real : 42.0);
        if (c.realOk) {
            // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is checked separately for
            // the row that must read as negative zero.
            EXPECT_EQ(std::signbit(real), std::signbit(c.real));
        }
    }
    std::int32_t whole = 7;
    // Leading zeros do not count against the 32-bit range: a million zeros before 42 still read as
    // 42.
    EXPECT_TRUE(zb::ParseInt32(std::string(1'000'000, '0') + "42", whole));
    EXPECT_EQ(whole, 42);
    // A 1 followed by a thousand zeros overflows, and the refusal keeps the 42 from the call
    // before.
    EXPECT_FALSE(zb::ParseInt32("1" + std::string(1'000, '0'), whole));
    EXPECT_EQ(whole, 42);
}

TEST(DfStringsParseInt64, PairAndField) {
    Fixed4 a = 1;
    Fixed4 b = 2;
    // The fixed-point pair follows the same all-or-nothing rule as the real pairs.
    EXPECT_TRUE(zb::ParseInt64Pair("1.5", "-2", a, b));
    EXPECT_EQ(a, 15000);
    EXPECT_EQ(b, -20000);
    a = 1;
    b = 2;
    EXPECT_FALSE(zb::ParseInt64Pair("1.5", "NaN", a, b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);

    struct Case {
        std::string line;
        int start;
        int width;
        bool ok;
        Fixed4 value;
    };
    // start is a one-based column and width a count of characters. The field is trimmed before
    // parsing, so "  12.34" reads, while an all-blank field fails. A field that runs past the line
    // end, a start of 0 or a width of 0 fails as well.
    const std::vector<Case> cases = {
        {"HIP  12.34 abc", 5, 6, true, 123400},
        {"HIP  12.34 abc", 1, 3, false, 0},    // not a number
        {"HIP  12.34 abc", 4, 2, false, 0},    // blank field
        {"HIP  12.34", 6, 5, true, 123400},    // field ends at the last column
        {"HIP  12.34", 6, 6, false, 0},        // line too short
        {"HIP  12.34", 0, 3, false, 0},
        {"HIP  12.34", 6, 0, false, 0},
        {"12", 1, 2, true, 120000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + " @" + std::to_string(c.start) + "/" + std::to_string(c.width));
        Fixed4 value = 77;
        // The value must stay at 77 for each refused field.
        EXPECT_EQ(zb::ParseIntField(c.line, c.start, c.width, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 77);
    }
}

TEST(DfStringsParseRealList, Cases) {
    zb::RealArray values = {9.0};
    // The count is a minimum, so three numbers pass with 2. On success the list is replaced, not
    // appended to, which removes the 9.0.
    EXPECT_TRUE(zb::ParseRealList(" 1.5\t2  -3e1 ", 2, values));
    EXPECT_EQ(values, (zb::RealArray{1.5, 2.0, -30.0}));

    values = {9.0};
    // Too few numbers, or any word that is not a number, fail and leave the old list untouched. A
    // blank text with minimum 0 succeeds and empties the list.
    EXPECT_FALSE(zb::ParseRealList("1.5 2", 3, values));
    EXPECT_EQ(values, zb::RealArray{9.0});
    EXPECT_FALSE(zb::ParseRealList("1.5 x 2", 2, values));
    EXPECT_EQ(values, zb::RealArray{9.0});
    EXPECT_TRUE(zb::ParseRealList("  ", 0, values));
    EXPECT_TRUE(values.empty());
}

// ---- Numbers to text -------------------------------------------------------------------

struct WidthCase {
    // A shared row for FormatFixedWidth: the value, digits after the point, the width, zero
    // padding, a forced plus sign and the exact text.
    double value;
    int decimals;
    int width;
    bool zeroPad;
    bool plus;
    std::string expected;
};

const std::vector<WidthCase>& WidthCases() {
    // A sign takes a column of its own before the padded integer part, placed before the zeros
    // when zero-padding. A plus is written only when asked for. A value that rounds to zero is
    // written without a minus. Wide values are never cut, ties of the exact binary value go away
    // from zero, and rounding may carry into a new digit, as 9.9996 becoming 10.000 shows.
    static const std::vector<WidthCase> cases = {
        {-1.5, 2, 3, false, false, "  -1.50"},
        {-1.5, 2, 3, true, false, "-001.50"},
        {1.5, 2, 3, false, false, "  1.50"},
        {1.5, 2, 3, false, true, "  +1.50"},
        {1.5, 2, 3, true, true, "+001.50"},
        {12.3456789, 7, 3, true, false, "012.3456789"},
        {123456.0, 1, 2, false, false, "123456.0"},  // never cut
        {-123456.0, 1, 2, true, false, "-123456.0"},
        {0.125, 2, 1, false, false, "0.13"},          // exact tie: away from zero
        {-0.125, 2, 1, false, false, "-0.13"},
        {2.675, 2, 1, false, false, "2.67"},          // 2.675 is stored just below the tie
        {9.9996, 3, 1, false, false, "10.000"},
        {-0.001, 2, 1, false, false, "0.00"},         // no minus sign on a zero
        {-0.001, 2, 1, false, true, "+0.00"},
        {-0.001, 2, 2, true, false, "00.00"},
        {7.0, 0, 2, false, false, "  7"},
        {2.5, 0, 0, false, false, "3"},
        {1e20, 2, 1, false, false, "100000000000000000000.00"},
    };
    return cases;
}

TEST(DfStringsFormat, FixedWidth) {
    for (const auto& c : WidthCases()) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(zb::FormatFixedWidth(c.value, c.decimals, c.width, c.zeroPad, c.plus), c.expected);
    }
    EXPECT_EQ(zb::FormatFixedWidthZeroPadded(12.3456789, 7, 3), "012.3456789");
    // The zero-padded shortcut throws AssertionFailure on a negative value.
    EXPECT_THROW(zb::FormatFixedWidthZeroPadded(-0.5, 2, 2), zb::AssertionFailure);
    // NaN and infinity cannot be written: both FormatFixedWidth and FormatReal throw
    // ArithmeticError.
    EXPECT_THROW(zb::FormatFixedWidth(std::numeric_limits<double>::quiet_NaN(), 2, 2, false, false),
                 zb::ArithmeticError);
    EXPECT_THROW(zb::FormatReal(std::numeric_limits<double>::infinity(), 2), zb::ArithmeticError);
}

TEST(DfStringsFormat, FixedWidthReadsBack) {
    // Written columns must read back as the rounded value.
    for (double v : {0.0, 1.0 / 3.0, -2.5e-3, 123.456789, -98.7654321}) {
        for (int decimals : {0, 3, 7}) {
            for (bool zero : {false, true}) {
                const std::string text = zb::FormatFixedWidth(v, decimals, 3, zero, true);
                SCOPED_TRACE(text);
                double back = 1e9;
                ASSERT_TRUE(zb::ParseReal(text, back));
                EXPECT_EQ(zb::FormatFixedWidth(back, decimals, 3, zero, true), text);
                EXPECT_NEAR(back, v, 0.5 * std::pow(10.0, -decimals) + 1e-12);
            }
        }
    }
}

// A shared row for FormatSignedFixedPoint: the ten-thousandths value, whether four or three
// decimals are written, and the text.
struct SignedCase {
    Fixed4 value;
    bool four;
    std::string expected;
};

const std::vector<SignedCase>& SignedCases() {
    // The text always has a sign and two integer digits. Three decimals round half away from zero:
    // 123455 gives +12.346 and -123455 gives -12.346. A value whose rounded text would need a
    // third integer digit, such as 999995 at three decimals, is written as the fixed "+99.999" or
    // "+99.9999" text. Negative zero keeps its minus, as -4 gives "-00.000".
    static const std::vector<SignedCase> cases = {
        {95400, true, "+09.5400"},
        {95400, false, "+09.540"},
        {999990, false, "+99.999"},
        {999990, true, "+99.9990"},
        {-123456, true, "-12.3456"},
        {-123456, false, "-12.346"},
        {123455, false, "+12.346"},
        {123454, false, "+12.345"},
        {-123455, false, "-12.346"},
        {0, true, "+00.0000"},
        {0, false, "+00.000"},
        {-4, false, "-00.000"},
        {-999999, true, "-99.9999"},
        {999999, true, "+99.9999"},
        {999994, false, "+99.999"},
        {5, true, "+00.0005"},
        // Too large for two integer digits: written as the none value, not stopping the save.
        {999995, false, "+99.999"},
        {-999995, false, "+99.999"},
        {1000000, true, "+99.9999"},
        {-1000000, true, "+99.9999"},
        {std::numeric_limits<Fixed4>::min(), true, "+99.9999"},
        {std::numeric_limits<Fixed4>::max(), false, "+99.999"},
    };
    return cases;
}

TEST(DfStringsFormat, SignedFixedPoint) {
    for (const auto& c : SignedCases()) {
        SCOPED_TRACE(c.expected + " from " + std::to_string(c.value));
        EXPECT_EQ(zb::FormatSignedFixedPoint(c.value, c.four), c.expected);
    }
}

TEST(DfStringsFormat, SignedFixedPointRoundTrip) {
    // Every four-decimal field value writes and reads back unchanged; three-decimal fields
    // read back as the value rounded to a thousandth.
    for (Fixed4 v = -999999; v <= 999999; v += 997) {
        Fixed4 back = 0;
        const std::string four = zb::FormatSignedFixedPoint(v, true);
        ASSERT_TRUE(zb::ParseInt64(four, back)) << four;
        ASSERT_EQ(back, v) << four;
        const std::string three = zb::FormatSignedFixedPoint(v, false);
        // Every three-decimal text has seven characters: the sign, two digits, the point and three
        // decimals.
        ASSERT_EQ(three.size(), 7u);
        ASSERT_TRUE(zb::ParseInt64(three, back)) << three;
        // Values written as the out-of-range text do not read back as themselves, so they are left
        // out of the rounding check.
        if (three != "+99.999") {
            // Rounding to a thousandth half away from zero in ten-thousandths. For v = -123455
            // this gives -((123455 + 5) / 10) * 10 = -123460, which is what "-12.346" reads back
            // as.
            const Fixed4 rounded = (v >= 0 ? (v + 5) / 10 : -((-v + 5) / 10)) * 10;
            ASSERT_EQ(back, rounded) << three;
            ASSERT_EQ(zb::FormatSignedFixedPoint(back, false), three);
        }
    }
}

// 2 MB of minus signs: replacing them one at a time moves the rest of the text each time
// (hundreds of gigabyte moves); one pass is instant.
TEST(DfStringsTidy, ReplaceUnicodeMinusOnMegabytesIsOnePass) {
    std::string text;
    // 700000 signs of three bytes each, about 2 MB in all, ending in one ASCII digit.
    for (int i = 0; i < 700'000; ++i) text += "\xE2\x88\x92";
    text += "5";
    zb::ReplaceUnicodeMinus(text);
    EXPECT_EQ(text, std::string(700'000, '-') + "5");
}

TEST(DfStringsQuote, LongTextsAreCutOnCharacterBoundaries) {
    // Eighty two-byte characters, 160 bytes, which is exactly at the default limit when counted in
    // characters.
    const std::string e80 = [] {
        std::string s;
        for (int i = 0; i < 80; ++i) s += "\xC3\xA9";  // U+00E9, two bytes
        return s;
    }();
    struct Case {
        std::string text;
        std::string quoted;
    };
    // The default limit is 80 characters, not bytes. Text at or under it is returned as is, and
    // longer text is cut to 80 whole characters followed by "...". A multi-byte character is never
    // split, and a stray continuation byte counts as a character of its own.
    const std::vector<Case> cases = {
        {"", ""},
        {"Andromeda", "Andromeda"},
        {std::string(80, 'x'), std::string(80, 'x')},
        {std::string(81, 'x'), std::string(80, 'x') + "..."},
        {std::string(10'000'000, 'x'), std::string(80, 'x') + "..."},
        {e80, e80},
        {e80 + "\xC3\xA9", e80 + "..."},
        // 79 ASCII characters and then a three-byte character: the 80th is kept whole.
        {std::string(79, 'a') + "\xE2\x88\x92" + "tail", std::string(79, 'a') + "\xE2\x88\x92..."},
        // A stray continuation byte counts as one character.
        {"\x88" + std::string(80, 'b'), "\x88" + std::string(79, 'b') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 100));
        EXPECT_EQ(zb::QuoteForMessage(c.text), c.quoted);
    }
    // The second argument replaces the default limit of 80.
    EXPECT_EQ(zb::QuoteForMessage("abcdef", 3), "abc...");
}

// The exact binary value decides, not the decimal literal: worked out from the exact
// expansions of the doubles (Python's decimal.Decimal(1.005) is
// 1.00499999999999989341858963598497211933135986328125, Decimal(2.675) is
// 2.67499999999999982236..., Decimal(1.015) is 1.01499999999999990230..., Decimal(1.045) is
// 1.04499999999999992894...), while 0.125, 0.375, 0.0625 and 2.5 are exact binary ties.
TEST(DfStringsFormat, RealRoundsTheExactBinaryValue) {
    struct Case {
        double value;
        int decimals;
        std::string expected;
    };
    // FormatReal rounds the exact binary value half away from zero, so literals stored just below
    // a tie round down, while exact ties such as 0.125 and -2.5 round away from zero.
    const std::vector<Case> cases = {
        {1.005, 2, "1.00"},   {-1.005, 2, "-1.00"}, {2.675, 2, "2.67"},  {1.015, 2, "1.01"},
        {1.045, 2, "1.04"},   {0.125, 2, "0.13"},   {-0.125, 2, "-0.13"}, {0.375, 2, "0.38"},
        {0.0625, 3, "0.063"}, {2.5, 0, "3"},        {-2.5, 0, "-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(zb::FormatReal(c.value, c.decimals), c.expected);
    }
}

// Values around where the digits stop fitting 64 bits or the decimals pass 19, subnormals,
// ties of the exact binary value and negatives that round to zero. Expected texts worked out
// with Python: decimal.Decimal(value).quantize(Decimal(10) ** -decimals, ROUND_HALF_UP) on the
// exact binary value, a "-0" written without its sign.
TEST(DfStringsFormat, RealAtTheEdgesOfItsFastWay) {
    struct Case {
        double value;
        int decimals;
        std::string expected;
    };
    // Rows sit where the integer digits pass 64 bits (18446744073709551615.0 is stored as 2^64),
    // where decimals reach 19 or 20, on subnormals and on binary ties. 0.1 at 20 decimals shows
    // the stored value, not the literal. -5e-7 rounds to zero, so no minus sign is written.
    const std::vector<Case> cases = {
        {1e15, 5, "1000000000000000.00000"},
        {0.1, 20, "0.10000000000000000555"},
        {5e-324, 2, "0.00"},
        {4503599627370495.5, 0, "4503599627370496"},
        {0.005, 2, "0.01"},
        {1e-5, 19, "0.0000100000000000000"},
        {123456789012.345678, 6, "123456789012.345673"},
        {18446744073709551615.0, 0, "18446744073709551616"},
        {9.5e18, 1, "9500000000000000000.0"},
        {1844674407370955.2, 4, "1844674407370955.2500"},
        {0.30000000000000004, 17, "0.30000000000000004"},
        {2.5e-8, 8, "0.00000002"},
        {-5e-7, 6, "0.000000"},
        {7.0, 19, "7.0000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(zb::FormatReal(c.value, c.decimals), c.expected);
        // AppendReal must add exactly the FormatReal text after what the string already holds.
        std::string appended = "x";
        zb::AppendReal(appended, c.value, c.decimals);
        EXPECT_EQ(appended, "x" + c.expected);
    }
}

TEST(DfStringsFormat, RealAndInt) {
    struct Case {
        double value;
        int decimals;
        std::string expected;
    };
    // Halves go away from zero in both directions, and -0.0 and small negatives that round to zero
    // are written without a sign.
    const std::vector<Case> cases = {
        {3.14159, 2, "3.14"},  {-3.14159, 3, "-3.142"}, {0.5, 0, "1"},       {-0.5, 0, "-1"},
        {-0.004, 2, "0.00"},   {-0.0, 1, "0.0"},        {1234567.891, 1, "1234567.9"},
        {99.9999, 3, "100.000"}, {1e-7, 4, "0.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(zb::FormatReal(c.value, c.decimals), c.expected);
    }
    EXPECT_EQ(zb::FormatInt(0), "0");
    EXPECT_EQ(zb::FormatInt(-42), "-42");
    // The most negative long long has no positive counterpart, so writing it checks that the
    // magnitude is not found by negating the value.
    EXPECT_EQ(zb::FormatInt(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

// Numbers must read and write the same whatever the process locale says.
TEST(DfStringsLocale, DecimalCommaLocaleChangesNothing) {
    // Every shared parse and format table runs once, each outcome folded into one string per case,
    // so the two runs can be compared as whole vectors.
    auto collect = [] {
        std::vector<std::string> out;
        for (const auto& c : RealCases()) {
            double v = 42.0;
            const bool ok = zb::ParseReal(c.text, v);
            out.push_back(std::to_string(ok) + zb::FormatReal(v, 6));
        }
        for (const auto& c : FixedCases()) {
            Fixed4 v = 4242;
            const bool ok = zb::ParseInt64(c.text, v);
            out.push_back(std::to_string(ok) + zb::FormatInt(v));
        }
        for (const auto& c : WidthCases())
            out.push_back(zb::FormatFixedWidth(c.value, c.decimals, c.width, c.zeroPad, c.plus));
        for (const auto& c : SignedCases()) out.push_back(zb::FormatSignedFixedPoint(c.value, c.four));
        double comma = 0.0;
        // A comma decimal is refused under the C locale and must stay refused under the comma
        // locale.
        out.push_back(std::to_string(zb::ParseReal("1,5", comma)));
        return out;
    };
    // The reference run happens before the locale object exists, under the locale the test starts
    // with.
    const auto underC = collect();
    zbtest::DecimalCommaLocale locale;
    // Without the locale there is nothing to compare, so the test is skipped rather than failed.
    if (!locale.Available()) GTEST_SKIP() << "de_DE locale missing";
    char buf[32];
    // snprintf does follow the process locale, so a "1,5" proves the switch took effect before the
    // second run.
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5") << "locale switch had no effect";
    EXPECT_EQ(collect(), underC);
}

TEST(DfStringsThreads, ParsersAndFormattersRunConcurrently) {
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no two threads write the same element and no lock
    // is needed.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                // Maps i and t onto values from -999999 to 999999, the two-integer-digit range of
                // the signed writer, so each parse must give back the same value.
                const Fixed4 v = (i * 7919 + t * 13) % 1999999 - 999999;
                Fixed4 back = 0;
                if (!zb::ParseInt64(zb::FormatSignedFixedPoint(v, true), back) || back != v) ++failures[t];
                double d = 0.0;
                // v / 10000.0 written with four decimals must read back as the very same double.
                if (!zb::ParseReal(zb::FormatReal(v / 10000.0, 4), d) || d != v / 10000.0) ++failures[t];
                if (zb::Utf8ToLatin1("Bo\xC3\xB6tes") != "Bo\xF6tes") ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// ---- Web and character set -------------------------------------------------------------

TEST(DfStringsEncodeQueryValue, Cases) {
    struct Case {
        std::string value;
        std::string expected;
    };
    // Letters, digits and "-._~" pass as they are. Every other byte, blank and control bytes
    // included, becomes '%' with two upper-case hex digits. Multi-byte UTF-8 is encoded byte by
    // byte, and an empty value stays empty.
    const std::vector<Case> cases = {
        {"a+b c", "a%2Bb%20c"},
        {"&=#?;", "%26%3D%23%3F%3B"},
        {"HD 12345", "HD%2012345"},
        {"Az09-._~", "Az09-._~"},
        {"/:@,%\"<>\\|`", "%2F%3A%40%2C%25%22%3C%3E%5C%7C%60"},
        {"Bo\xC3\xB6tes", "Bo%C3%B6tes"},
        {std::string("\x00\x1F\x7F", 3), "%00%1F%7F"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(zb::EncodeQueryValue(c.value), c.expected);
    }
}

TEST(DfStringsUtf8ToLatin1, Cases) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Characters up to U+00FF become their single Latin-1 byte. Any other character, however many
    // bytes it has, becomes one '?', and so do stray bytes and a sequence cut off at the end of
    // the text.
    const std::vector<Case> cases = {
        {"Bo\xC3\xB6tes", "\x42\x6F\xF6\x74\x65\x73"},
        {"plain ASCII;1,2", "plain ASCII;1,2"},
        {"\xC3\x80\xC3\xBF\xC2\xA0", "\xC0\xFF\xA0"},
        {"\xE2\x82\xAC 5", "? 5"},                    // euro sign is not in Latin-1
        {"\xCE\xB1 Cen", "? Cen"},                    // Greek alpha
        {"\xF0\x9F\x8C\x9F!", "?!"},                  // four-byte character counts once
        {"a\xFF" "b", "a?b"},                          // stray byte
        {"a\xC3", "a?"},                               // cut-off character at the end
        {"\xC3\xA9\xC3", "\xE9?"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(zb::Utf8ToLatin1(c.text), c.expected);
    }
    // Long text crosses the conversion buffer.
    std::string longText;
    std::string longExpected;
    for (int i = 0; i < 3000; ++i) {
        longText += "\xC3\xB6\xE2\x82\xAC";
        longExpected += "\xF6?";
    }
    EXPECT_EQ(zb::Utf8ToLatin1(longText), longExpected);
}

}  // namespace

// ParseInt32 takes an optional sign and decimal digits only. Blanks, a point, hex and trailing
// letters are refused, as is any value outside the 32-bit signed range.
TEST(DfStringsParseInt32, SignAndDigitsOnly) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // an int.
    const std::vector<Case> cases = {
        {"0", true, 0},          {"+7", true, 7},           {"-12", true, -12},
        {"2147483647", true, 2147483647}, {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0}, {"", false, 0},           {"+", false, 0},
        {"+-5", false, 0},       {" 5", false, 0},          {"5 ", false, 0},
        {"1.0", false, 0},       {"0x10", false, 0},        {"12a", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int32_t value = 99;
        EXPECT_EQ(zb::ParseInt32(c.text, value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99);
    }
}

// The general number format of the estimate texts: fixed from 1e-5 up to below 10^digits.
// Expected texts written out by hand.
TEST(DfStringsSignificantDigits, FixedInsideTheRangeExponentOutside) {
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    // Digits is the count of significant digits. Trailing zeros are dropped, as in "0.05". 999.6
    // rounds to 1000, which reaches 10^3, so with three digits it is written as "1e+03".
    // 0.00001234 still counts as fixed, while 1.5e-6 falls below 1e-5 and takes an exponent.
    const Case cases[] = {
        {0.0, 3, "0"},         {0.05, 3, "0.05"},      {52.3809, 2, "52"},      {0.00954, 2, "0.0095"},
        {1.0, 3, "1"},         {999.4, 3, "999"},      {999.6, 3, "1e+03"},     {1234.5, 3, "1.23e+03"},
        {-0.25, 3, "-0.25"},   {1.5e-6, 3, "1.5e-06"}, {0.00001234, 3, "0.0000123"}, {12.3456, 5, "12.346"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(zb::SignificantDigitsText(c.value, c.digits), c.text);
    }
    // As with the other formatters, infinity throws ArithmeticError.
    EXPECT_THROW(zb::SignificantDigitsText(std::numeric_limits<double>::infinity(), 3), zb::ArithmeticError);
}

// Upper cases from the Unicode charts (Latin-1 Supplement, Latin Extended-A, Greek and Coptic,
// Cyrillic); letters without a one-character upper case and everything else stay as they are.
TEST(DfStringsUpperUtf8, LettersOfTheKnownScriptsOthersKept) {
    // Each row gives a UTF-8 text and its expected upper case. The trailing comments name the
    // characters and code points.
    const struct {
        const char* text;
        const char* upper;
    } cases[] = {
        {"alpha Cen", "ALPHA CEN"},
        {"\xC3\xA9" "cu", "\xC3\x89" "CU"},        // é -> É (U+00E9 -> U+00C9)
        {"\xC3\xBF", "\xC5\xB8"},                   // ÿ -> Ÿ (U+00FF -> U+0178)
        {"\xC3\x9F", "\xC3\x9F"},                   // ß has no one-letter upper case
        {"\xC3\xB7", "\xC3\xB7"},                   // ÷ is not a letter
        {"\xC4\x83", "\xC4\x82"},                   // ă -> Ă (U+0103 -> U+0102)
        {"\xC4\xB1", "\xC4\xB1"},                   // dotless ı kept
        {"\xCE\xAC\xCE\xBB\xCF\x86\xCE\xB1", "\xCE\x86\xCE\x9B\xCE\xA6\xCE\x91"},  // άλφα -> ΆΛΦΑ
        {"\xD1\x8F\xD1\x91", "\xD0\xAF\xD0\x81"},   // яё -> ЯЁ
        {"\xF0\x9F\x8C\x9F x", "\xF0\x9F\x8C\x9F X"},  // a four-byte character kept
        {"a\xFF" "b", "A\xFF" "B"},                 // an invalid byte kept
        {"", ""},
    };
    // Rows cover ASCII, the Latin and Greek and Cyrillic letters, and kept cases: a letter without
    // a one-letter upper case, a non-letter, a four-byte character and an invalid byte, which pass
    // through while the ASCII letters around them are raised.
    for (const auto& c : cases) EXPECT_EQ(zb::UpperUtf8(c.text), c.upper) << c.text;
}
