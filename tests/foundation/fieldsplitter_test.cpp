/*
 * Tests zb::FieldSplitter, a cursor that hands out one field of a delimited line per Next call,
 * and the helpers built on it (SplitStrictFields, SplitFieldsInto). It checks them against
 * SplitStrict and SplitDelimited from df_strings. Fields are string_views into the caller's text,
 * so that text must outlive them. Position and StartFieldAt let a reader consume a field itself,
 * such as a quoted one, and then hand control back to the splitter.
 */
#include "fieldsplitter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "df_strings.h"

namespace {

// Calls Next until it returns false and copies each view into a std::string.
std::vector<std::string> AllFields(std::string_view text, char delim) {
    std::vector<std::string> out;
    zb::FieldSplitter split(text, delim);
    std::string_view field;
    while (split.Next(field)) out.emplace_back(field);
    return out;
}

// The record readers' split: SplitStrict's fields as views, the first four kept and all of
// them counted; lines longer than sixteen bytes with delimiters on and around every
// sixteen-byte boundary, since the split looks at the line in such blocks.
TEST(FieldSplitter, StrictFieldsAreSplitStrictsFields) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {";", {"", ""}},
        {"a;b;", {"a", "b", ""}},
        {"J2000;04 16 01.726;+09 15 28.30;17.125;1.098", {"J2000", "04 16 01.726", "+09 15 28.30", "17.125", "1.098"}},
        {"aaaaaaaaaaaaaaa;bbbbbbbbbbbbbbb;c", {"aaaaaaaaaaaaaaa", "bbbbbbbbbbbbbbb", "c"}},
        {"aaaaaaaaaaaaaaaa;;bbbbbbbbbbbbbb;", {"aaaaaaaaaaaaaaaa", "", "bbbbbbbbbbbbbb", ""}},
        {";;;;;;;;;;;;;;;;;", std::vector<std::string>(18, "")},
        {"x;y\";z", {"x", "y\"", "z"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // SplitStrictFields<4> stores at most four views, but size() counts every field; the
        // 17-semicolon line gives 18.
        const auto fields = zb::SplitStrictFields<4>(c.text, ';');
        EXPECT_EQ(fields.size(), c.expected.size());
        // Empty text gives zero fields here, whereas FieldSplitter itself yields one empty field
        // for it.
        EXPECT_EQ(zb::SplitStrict(c.text, ';').size(), c.expected.size());
        // Slots beyond the field count must read as empty views.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(fields[i], i < c.expected.size() ? c.expected[i] : "") << "field " << i;
        }
    }
}

// The quoted case shows that quotes and blanks stay inside the fields they fall in.
TEST(FieldSplitter, CutsAtEveryDelimiterWithoutQuotingOrTrimming) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // n delimiters give n + 1 fields.
    const std::vector<Case> cases = {
        {"", {""}},
        {"a", {"a"}},
        {";", {"", ""}},
        {"a;b;", {"a", "b", ""}},
        {";;a", {"", "", "a"}},
        {" a ; \"b;c\" ", {" a ", " \"b", "c\" "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AllFields(c.text, ';'), c.expected);
    }
}

TEST(FieldSplitter, FieldsAreViewsIntoTheText) {
    const std::string text = "12,345,6";
    zb::FieldSplitter split(text, ',');
    std::string_view field;
    ASSERT_TRUE(split.Next(field));
    ASSERT_TRUE(split.Next(field));
    EXPECT_EQ(field, "345");
    // The pointer check proves the field is not copied: "345" starts at byte 3 of the text.
    EXPECT_EQ(field.data(), text.data() + 3);
    // After "12," and "345," the cursor sits at byte 7, the start of "6".
    EXPECT_EQ(split.Position(), 7u);
}

TEST(FieldSplitter, ReaderCanTakeAFieldItselfAndGoOn) {
    // A reader that took "x,y" (bytes 1..3) itself continues after the delimiter at 5.
    const std::string text = "\"x,y\",z,";
    zb::FieldSplitter split(text, ',');
    std::string_view field;
    ASSERT_TRUE(split.Next(field));
    EXPECT_EQ(field, "\"x");
    // Byte 5 is the comma after the closing quote, so the next field starts at byte 6.
    split.StartFieldAt(6);
    ASSERT_TRUE(split.Next(field));
    EXPECT_EQ(field, "z");
    ASSERT_TRUE(split.Next(field));
    EXPECT_EQ(field, "");
    // The trailing comma gives one last empty field, and only after it does Next fail.
    EXPECT_FALSE(split.Next(field));

    zb::FieldSplitter finished(text, ',');
    // Finish ends the split at once, without reading any field.
    finished.Finish();
    EXPECT_TRUE(finished.Done());
    EXPECT_FALSE(finished.Next(field));
}

TEST(FieldSplitter, SplitIntoStopsAtTheRoomGiven) {
    std::array<std::string_view, 3> out{};
    // Only three of the five fields fit, and the return value counts the fields stored.
    EXPECT_EQ(zb::SplitFieldsInto("a,b,c,d,e", ',', out), 3u);
    EXPECT_EQ(out[0], "a");
    EXPECT_EQ(out[2], "c");
    // When there are fewer fields than room, the count is the number of fields found.
    EXPECT_EQ(zb::SplitFieldsInto("a,b", ',', out), 2u);
    EXPECT_EQ(out[1], "b");
}

// The quote rule of SplitDelimited where a reader resumes after a closing quote.
TEST(DfStringsSplitDelimitedResume, TextAfterAClosingQuoteStartsTheNextItem) {
    struct Case {
        std::string text;
        zb::StringList expected;
    };
    const std::vector<Case> cases = {
        {"\"ab\"cd;e", {"ab", "cd", "e"}},
        {"\"a\";\"b\"", {"a", "b"}},
        {"x;\"y", {"x", "y"}},
        {"\"a\"\"", {"a\""}},
        {"\"a\"\"b\";;", {"a\"b", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Quoted items drop their quotes, "" inside quotes becomes one quote, and text after a
        // closing quote starts a new item.
        const auto items = zb::SplitDelimited(c.text, ';', 0);
        ASSERT_TRUE(items.has_value());
        EXPECT_EQ(*items, c.expected);
    }
}

TEST(DfStringsSplitStrictCases, QuotesAreOrdinary) {
    // A quote is an ordinary character here, so the ";" inside it still splits, and empty text
    // gives an empty list.
    EXPECT_EQ(zb::SplitStrict("\"a;b\";", ';'), (zb::StringList{"\"a", "b\"", ""}));
    EXPECT_TRUE(zb::SplitStrict("", ';').empty());
}

}  // namespace
