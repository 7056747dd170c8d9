/*
 * Tests zb::StringParsing, a cursor over a text that never changes; every search moves forward
 * from the cursor, and positions count bytes from 1. A successful step sets the mark to the cursor
 * it started from and puts the cursor just past the last marker it consumed. A failed step leaves
 * cursor and mark as they were, and a failed text extract empties its output. A limit, set at a
 * marker and cleared back to text size + 1, hides every marker that would not end before it. The
 * number extractors build on the same steps but keep the caller's old value on failure.
 */
#include "stringparser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "zb_errors.h"

namespace {

using zb::StringParsing;

enum class Op { SkipPast, SkipPastTwice, SkipPastNth, SkipPastBoth, ExtractUpTo, ExtractBetween,
                ExtractBetweenTrimmed, ExtractBetweenNonEmpty, SetLimitAt, ClearLimit };

// One scripted call with its expected result: a and b are markers, n is the count for SkipPastNth,
// and cursor and mark are the positions expected after the call.
struct Step {
    Op op;
    std::string a;
    std::string b;
    int n;
    bool ok;
    std::size_t cursor;
    std::size_t mark;
    std::string out;  // extracted text (extract steps only)
};

struct Script {
    const char* name;
    std::string text;
    bool caseSensitive;
    std::vector<Step> steps;
};

// out is preset to a sentinel, so a successful extract must write it and a failed one must empty
// it.
bool RunStep(StringParsing& p, const Step& s, std::string& out) {
    out = "untouched";
    switch (s.op) {
        case Op::SkipPast: return p.SkipPast(s.a);
        case Op::SkipPastTwice: return p.SkipPastTwice(s.a);
        case Op::SkipPastNth: return p.SkipPastNth(s.a, s.n);
        case Op::SkipPastBoth: return p.SkipPastBoth(s.a, s.b);
        case Op::ExtractUpTo: return p.ExtractUpTo(s.a, out);
        case Op::ExtractBetween: return p.ExtractBetween(s.a, s.b, false, out);
        case Op::ExtractBetweenTrimmed: return p.ExtractBetween(s.a, s.b, true, out);
        case Op::ExtractBetweenNonEmpty: return p.ExtractBetweenNonEmpty(s.a, s.b, out);
        case Op::SetLimitAt: return p.SetLimitAt(s.a);
        case Op::ClearLimit: return p.ClearLimit();
    }
    return false;
}

bool IsExtract(Op op) {
    return op == Op::ExtractUpTo || op == Op::ExtractBetween || op == Op::ExtractBetweenTrimmed ||
           op == Op::ExtractBetweenNonEmpty;
}

// Cell trace: "<td>" occupies 1–4, so the cursor goes to 5; "one" ends at 7, and "</td>" at 8–12
// puts the cursor at 13 with the mark at 5. The 38-byte text ends at 39, where every later search
// fails. In the limit script, the limit at 9 hides "<e" even though it starts before 9.
// SkipPastNth with n = 2 fails even with three "|" ahead. ExtractBetweenNonEmpty trims too: an
// all-blank cell fails, while the trimmed extract succeeds with "". The five leading bytes of the
// third script stay five positions when case is ignored.
TEST(StringParsing, StepsMoveCursorAndMarkOrLeaveThemOnFailure) {
    // "\xE2\x84\xAA" is the Kelvin sign, whose Unicode lower case is the one-byte "k";
    // "\xC3\x84" is A with diaeresis.
    const std::vector<Script> scripts = {
        {"cells, case-sensitive",
         "<td>one</td><td>two</td><td>three</td>",
         true,
         {{Op::SkipPast, "<td>", "", 0, true, 5, 1, ""},
          {Op::ExtractUpTo, "</td>", "", 0, true, 13, 5, "one"},
          {Op::ExtractBetween, "<td>", "</td>", 0, true, 25, 13, "two"},
          {Op::SkipPast, "<TD>", "", 0, false, 25, 13, ""},
          {Op::ExtractUpTo, "</td>", "", 0, true, 39, 25, "<td>three"},
          {Op::SkipPast, ">", "", 0, false, 39, 25, ""},
          {Op::ExtractUpTo, ">", "", 0, false, 39, 25, ""},
          {Op::ExtractBetween, "<td>", "</td>", 0, false, 39, 25, ""}}},
        {"ignoring case, upper-case marker in lower-case text",
         "<td>one</td><td>two</td>",
         false,
         {{Op::SkipPast, "<TD>", "", 0, true, 5, 1, ""},
          {Op::ExtractBetween, "</TD><TD>", "</Td>", 0, true, 25, 5, "two"}}},
        {"ignoring case after non-ASCII text: positions unchanged",
         "\xE2\x84\xAA\xC3\x84<B>Wert</B>",
         false,
         {{Op::SkipPast, "<b>", "", 0, true, 9, 1, ""},
          {Op::ExtractUpTo, "</b>", "", 0, true, 17, 9, "Wert"}}},
        {"case-sensitive cursor misses other case",
         "<B>Wert</B>",
         true,
         {{Op::SkipPast, "<b>", "", 0, false, 1, 1, ""},
          {Op::ExtractBetween, "<b>", "</b>", 0, false, 1, 1, ""},
          {Op::SkipPast, "<B>", "", 0, true, 4, 1, ""}}},
        {"empty markers",
         "abc",
         true,
         {{Op::SkipPast, "", "", 0, false, 1, 1, ""},
          {Op::ExtractUpTo, "", "", 0, false, 1, 1, ""},
          {Op::ExtractBetween, "", "c", 0, false, 1, 1, ""},
          {Op::ExtractBetween, "a", "", 0, false, 1, 1, ""},
          {Op::SetLimitAt, "", "", 0, false, 1, 1, ""},
          {Op::SkipPastBoth, "", "c", 0, false, 1, 1, ""},
          {Op::SkipPastBoth, "a", "", 0, false, 1, 1, ""}}},
        {"limit marker",
         "a <x> b <end> <x> c",
         true,
         {{Op::SetLimitAt, "<end>", "", 0, true, 1, 1, ""},
          {Op::SkipPast, "<x>", "", 0, true, 6, 1, ""},
          {Op::SkipPast, "<x>", "", 0, false, 6, 1, ""},
          {Op::SkipPast, "<e", "", 0, false, 6, 1, ""},
          {Op::ExtractUpTo, "c", "", 0, false, 6, 1, ""},
          {Op::ExtractBetween, "b", "<x>", 0, false, 6, 1, ""},
          {Op::SetLimitAt, "c", "", 0, false, 6, 1, ""},
          {Op::ClearLimit, "", "", 0, true, 6, 1, ""},
          {Op::ClearLimit, "", "", 0, false, 6, 1, ""},
          {Op::SkipPast, "<x>", "", 0, true, 18, 6, ""},
          {Op::ExtractUpTo, "c", "", 0, true, 20, 18, " "}}},
        {"twice and n-th",
         "x|y|z|w",
         true,
         {{Op::SkipPastNth, "|", "", 2, false, 1, 1, ""},
          {Op::SkipPastTwice, "|", "", 0, true, 5, 1, ""},
          {Op::SkipPastTwice, "|", "", 0, false, 5, 1, ""},
          {Op::SkipPast, "|", "", 0, true, 7, 5, ""},
          {Op::SkipPast, "w", "", 0, true, 8, 7, ""},
          {Op::SkipPast, "w", "", 0, false, 8, 7, ""}}},
        {"n-th with too few occurrences",
         "#a|b|c",
         true,
         {{Op::SkipPast, "#", "", 0, true, 2, 1, ""},
          {Op::SkipPastNth, "|", "", 3, false, 2, 1, ""},
          {Op::SkipPastTwice, "|", "", 0, true, 6, 2, ""}}},
        {"n-th found",
         "#a|b|c|d|e",
         true,
         {{Op::SkipPast, "#", "", 0, true, 2, 1, ""},
          {Op::SkipPastNth, "|", "", 3, true, 8, 2, ""},
          {Op::SkipPastNth, "|", "", 3, false, 8, 2, ""}}},
        {"both markers",
         "#A1B2A3",
         true,
         {{Op::SkipPast, "#", "", 0, true, 2, 1, ""},
          {Op::SkipPastBoth, "A", "B", 0, true, 5, 2, ""},
          {Op::SkipPastBoth, "A", "B", 0, false, 5, 2, ""},
          {Op::SkipPastBoth, "2", "3", 0, true, 8, 5, ""},
          {Op::SkipPastBoth, "A", "B", 0, false, 8, 5, ""}}},
        {"between with a missing end marker",
         "<b>x</b><i>y",
         true,
         {{Op::SkipPast, "<b>", "", 0, true, 4, 1, ""},
          {Op::ExtractBetween, "<i>", "</i>", 0, false, 4, 1, ""},
          {Op::ExtractBetween, "<q>", "</b>", 0, false, 4, 1, ""},
          {Op::ExtractBetween, "x", "<i>", 0, true, 12, 4, "</b>"}}},
        {"between, trimmed and non-empty",
         "<td>  </td><td> 42 </td><td> 7 </td>",
         true,
         {{Op::ExtractBetweenNonEmpty, "<td>", "</td>", 0, false, 1, 1, ""},
          {Op::ExtractBetweenTrimmed, "<td>", "</td>", 0, true, 12, 1, ""},
          {Op::ExtractBetween, "<td>", "</td>", 0, true, 25, 12, " 42 "},
          {Op::ExtractBetweenNonEmpty, "<td>", "</td>", 0, true, 37, 25, "7"}}},
    };
    // A fresh parser is built for each script; each step's expectations rest on the state the
    // earlier steps left.
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        StringParsing p(script.text, script.caseSensitive);
        for (std::size_t i = 0; i < script.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            const Step& s = script.steps[i];
            std::string out;
            EXPECT_EQ(RunStep(p, s, out), s.ok);
            EXPECT_EQ(p.Cursor(), s.cursor);
            EXPECT_EQ(p.Mark(), s.mark);
            if (IsExtract(s.op)) {
                EXPECT_EQ(out, s.out);
            }
        }
        // No step, whether it succeeds or fails, may alter the text.
        EXPECT_EQ(p.Text(), script.text);
    }
}

TEST(StringParsing, LimitOnlyMovesNearerAndClears) {
    StringParsing p("a <x> b <end> <x> c", true);
    // With no limit set, the limit is text size + 1: 19 bytes give 20.
    EXPECT_EQ(p.Limit(), 20u);
    ASSERT_TRUE(p.SetLimitAt("<end>"));
    EXPECT_EQ(p.Limit(), 9u);
    // "c" lies beyond the current limit, so the limit cannot move out to it.
    EXPECT_FALSE(p.SetLimitAt("c"));  // beyond the limit
    EXPECT_EQ(p.Limit(), 9u);
    // "b" at 7 lies before the limit at 9, so the limit moves nearer.
    ASSERT_TRUE(p.SetLimitAt("b"));
    EXPECT_EQ(p.Limit(), 7u);
    EXPECT_TRUE(p.ClearLimit());
    EXPECT_EQ(p.Limit(), 20u);
}

TEST(StringParsing, SetTextRefusesEmptyAndResetsEverythingElse) {
    StringParsing p("<p>abc</p>", true);
    ASSERT_TRUE(p.SetLimitAt("</p>"));
    ASSERT_TRUE(p.SkipPast("<p>"));
    // An empty text is refused and every field is kept, including the cursor at 4 past "<p>".
    EXPECT_FALSE(p.SetText("", false));
    EXPECT_EQ(p.Text(), "<p>abc</p>");
    EXPECT_TRUE(p.CaseSensitive());
    EXPECT_EQ(p.Cursor(), 4u);

    // A successful SetText resets cursor and mark to 1 and the limit to 5 + 1, and takes the new
    // case flag.
    ASSERT_TRUE(p.SetText("X<P>y", false));
    EXPECT_FALSE(p.CaseSensitive());
    EXPECT_EQ(p.Cursor(), 1u);
    EXPECT_EQ(p.Mark(), 1u);
    EXPECT_EQ(p.Limit(), 6u);
    EXPECT_TRUE(p.SkipPast("<p>"));
    EXPECT_EQ(p.Cursor(), 5u);
}

// Constructing on an empty text throws zb::AssertionFailure, whose unit names this parser.
TEST(StringParsing, CreatingOnEmptyTextIsAProgrammingError) {
    try {
        StringParsing p("", true);
        FAIL() << "no assertion";
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "stringparser");
    }
}

// Number extractors. Each text starts with "#", which is skipped first, so that cursor (2)
// and mark (1) differ and a failed step can be seen to restore both.
enum class NumOp { Integer, Real, Int64UpTo };

// expected holds the integer, real and fixed results alike as a double; cursor is the position
// expected after the call.
struct NumberCase {
    const char* text;
    NumOp op;
    bool ok;
    double expected;  // the value after the call (the old value on failure)
    std::size_t cursor;
};

TEST(StringParsing, NumberExtractorsKeepOldValueAndPositionsOnFailure) {
    constexpr std::int32_t kOldInt = 7;
    constexpr double kOldReal = 7.5;
    constexpr zb::Fixed4 kOldFixed = 75000;
    // Integers may carry blanks and a sign, and -2147483648 fits while 2147483648 does not. A
    // decimal point, trailing letters or a missing end marker fails. ExtractInt64UpTo scales by
    // 10000: " 12.345 " gives 123450 and "-0.05" gives -500.
    const std::vector<NumberCase> cases = {
        {"#<td> 42 </td>", NumOp::Integer, true, 42, 15},
        {"#<td>-17</td>", NumOp::Integer, true, -17, 14},
        {"#<td>+8</td>", NumOp::Integer, true, 8, 13},
        {"#<td>abc</td>", NumOp::Integer, false, kOldInt, 2},
        {"#<td>   </td>", NumOp::Integer, false, kOldInt, 2},
        {"#<td>4.5</td>", NumOp::Integer, false, kOldInt, 2},
        {"#<td>12abc</td>", NumOp::Integer, false, kOldInt, 2},
        {"#<td>2147483648</td>", NumOp::Integer, false, kOldInt, 2},
        {"#<td>-2147483648</td>", NumOp::Integer, true, -2147483648.0, 22},
        {"#<td>42", NumOp::Integer, false, kOldInt, 2},
        {"#42</td>", NumOp::Integer, false, kOldInt, 2},
        {"#<td> 1.5e3 </td>", NumOp::Real, true, 1500, 18},
        {"#<td>-0.25</td>", NumOp::Real, true, -0.25, 16},
        {"#<td>1,5</td>", NumOp::Real, false, kOldReal, 2},
        {"#<td>NaN</td>", NumOp::Real, false, kOldReal, 2},
        {"#<td></td>", NumOp::Real, false, kOldReal, 2},
        {"#<td>2.5", NumOp::Real, false, kOldReal, 2},
        {"# 12.345 |x", NumOp::Int64UpTo, true, 123450, 11},
        {"#-0.05|", NumOp::Int64UpTo, true, -500, 8},
        {"# n/a |x", NumOp::Int64UpTo, false, kOldFixed, 2},
        {"#  |x", NumOp::Int64UpTo, false, kOldFixed, 2},
        {"# 7", NumOp::Int64UpTo, false, kOldFixed, 2},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        StringParsing p(c.text, true);
        // This leaves the cursor at 2 and the mark at 1.
        ASSERT_TRUE(p.SkipPast("#"));
        bool ok = false;
        double got = 0;
        switch (c.op) {
            case NumOp::Integer: {
                std::int32_t v = kOldInt;
                ok = p.ExtractIntegerBetween("<td>", "</td>", v);
                got = v;
                break;
            }
            case NumOp::Real: {
                double v = kOldReal;
                ok = p.ExtractRealBetween("<td>", "</td>", v);
                got = v;
                break;
            }
            case NumOp::Int64UpTo: {
                zb::Fixed4 v = kOldFixed;
                ok = p.ExtractInt64UpTo("|", v);
                got = static_cast<double>(v);
                break;
            }
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(p.Cursor(), c.cursor);
        // A success moves the mark to the starting cursor, 2; a failure must restore the 1 left by
        // the skip.
        EXPECT_EQ(p.Mark(), c.ok ? 2u : 1u);
    }
}

}  // namespace
