/*
 * Checks GaiaDR2Mags, which holds G, BP and RP magnitudes and their errors as Fixed4 integers in
 * ten-thousandths. The record is written to and read from a six-field semicolon line and can also
 * be read from archive columns of flux over error and magnitude. From these values it derives a
 * quality class, colour ratios and a V estimate. Make builds records through the setters and
 * ExpectSame compares every stored and derived value, so cases can be given as six integers.
 * Refusal cases copy a known record and check that a failed read leaves it as it was, and seeded
 * random cases check that accepted values write and read back byte for byte.
 */
#include "gaiadr2base.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

using zb::Fixed4;
using zb::GaiaDR2Mags;
// The no-value marker. A setter turns a magnitude above 90.0 into it, and the line writes it as an
// empty field.
constexpr Fixed4 kNone = zb::kFixedNone;

// The six setter inputs in ten-thousandths: a g of 120000 is 12.0000 and a gErr of 20 is 0.0020.
struct Six {
    Fixed4 g, gErr, bp, bpErr, rp, rpErr;
};

// Any setter refusal is reported as a failure here, so a case cannot quietly build a record from
// values the setters reject.
GaiaDR2Mags Make(const Six& s) {
    GaiaDR2Mags m;
    EXPECT_TRUE(m.SetG(s.g, s.gErr));
    EXPECT_TRUE(m.SetBP(s.bp, s.bpErr));
    EXPECT_TRUE(m.SetRP(s.rp, s.rpErr));
    return m;
}

// The derived values are compared as well as the stored ones, and doubles are compared exactly. A
// read-back record must therefore recompute quality and both ratios to the same bits, not just
// store the same six numbers.
void ExpectSame(const GaiaDR2Mags& a, const GaiaDR2Mags& b) {
    EXPECT_EQ(a.G(), b.G());
    EXPECT_EQ(a.GError(), b.GError());
    EXPECT_EQ(a.BP(), b.BP());
    EXPECT_EQ(a.BPError(), b.BPError());
    EXPECT_EQ(a.RP(), b.RP());
    EXPECT_EQ(a.RPError(), b.RPError());
    EXPECT_EQ(a.Quality(), b.Quality());
    EXPECT_EQ(a.ColourRatio(), b.ColourRatio());
    EXPECT_EQ(a.ExpectedColourRatio(), b.ExpectedColourRatio());
}

// An empty record writes each magnitude as an empty field and each error as 0.0000, and quality 5
// is the class for nothing present.
TEST(GaiaDR2MagsLine, NewRecordWritesEmptyMagnitudesAndReadsBack) {
    GaiaDR2Mags fresh;
    EXPECT_EQ(fresh.ToLine(), ";0.0000;;0.0000;;0.0000");
    EXPECT_EQ(fresh.Quality(), 5);
    // The record being read into is filled first, so the test shows that FromLine replaces all six
    // values instead of keeping earlier ones where the line is empty.
    GaiaDR2Mags read = Make({120000, 20, 125000, 150, 114000, 50});
    ASSERT_TRUE(read.FromLine(fresh.ToLine()));
    ExpectSame(read, fresh);
    EXPECT_EQ(read.G(), kNone);
    EXPECT_EQ(read.Quality(), 5);
}

// Magnitudes are written with a sign, two integer digits and four decimals, so -15000 gives
// "-01.5000". Errors are written with four decimals and as many integer digits as they need, so 5
// gives 0.0005 and 123456789 gives 12345.6789. kNone gives an empty field.
TEST(GaiaDR2MagsLine, WritesSignedMagnitudesAndTrimmedErrors) {
    struct Case {
        Six values;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{120000, 20, 125000, 150, 114000, 50}, "+12.0000;0.0020;+12.5000;0.0150;+11.4000;0.0050"},
        {{-15000, 0, 95400, 12345, kNone, 0}, "-01.5000;0.0000;+09.5400;1.2345;;0.0000"},
        {{900000, 999999, -999999, 5, 0, 123456789}, "+90.0000;99.9999;-99.9999;0.0005;+00.0000;12345.6789"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const GaiaDR2Mags m = Make(c.values);
        EXPECT_EQ(m.ToLine(), c.line);
        GaiaDR2Mags back;
        ASSERT_TRUE(back.FromLine(c.line));
        ExpectSame(back, m);
    }
}

TEST(GaiaDR2MagsLine, ReadingNormalisesWithoutLosingAnything) {
    struct Case {
        std::string line;
        Six expected;
        std::string rewritten;
    };
    const std::vector<Case> cases = {
        {";;;;;", {kNone, 0, kNone, 0, kNone, 0}, ";0.0000;;0.0000;;0.0000"},
        {"+95.0000;0.0010;+99.9990;;+90.0001;", {kNone, 10, kNone, 0, kNone, 0}, ";0.0010;;0.0000;;0.0000"},
        {"12.34567;0.00125;12.5;.015;11.4e0;5e-3", {123457, 13, 125000, 150, 114000, 50},
         "+12.3457;0.0013;+12.5000;0.0150;+11.4000;0.0050"},
        {"+12.0000;0.0020;+12.5000;0.0150;+11.4000;0.0050;extra", {120000, 20, 125000, 150, 114000, 50},
         "+12.0000;0.0020;+12.5000;0.0150;+11.4000;0.0050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GaiaDR2Mags m;
        ASSERT_TRUE(m.FromLine(c.line));
        ExpectSame(m, Make(c.expected));
        EXPECT_EQ(m.ToLine(), c.rewritten);
    }
}

// Each line here is refused as a whole. The record must match the original afterwards, so all six
// fields are checked before any of them is stored.
TEST(GaiaDR2MagsLine, RefusedLinesLeaveTheRecordUnchanged) {
    const std::vector<std::string> bad = {
        "",
        "+12.0000;0.0020;+12.5000;0.0150;+11.4000",     // five fields
        "+12.0000;0.0020;+12.5000;0.0150;+11.4000;abc",
        "+12,0000;0.0020;;0.0000;;0.0000",              // decimal comma
        "-100.0000;0.0020;;0.0000;;0.0000",             // below what the line can hold
        "+12.0000;-0.0020;;0.0000;;0.0000",             // negative error
        "NaN;0.0000;;0.0000;;0.0000",
        "+12.0000;0.0020;\"+12.5000;0.0150\";+11.4000;0.0050",  // no quoting in list lines
    };
    // Every field differs from a new record's, so a partial write by a refused line would show in
    // ExpectSame.
    const GaiaDR2Mags original = Make({110000, 30, 115000, 40, 105000, 50});
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        GaiaDR2Mags m = original;
        EXPECT_FALSE(m.FromLine(line));
        ExpectSame(m, original);
    }
}

// ReadFields takes the six items starting at the given index. With eight items, a start of 2 reads
// items 2 to 7, while a start of 3 would need item 8 and is refused. A negative start, and a start
// whose first item is no number, are refused too.
TEST(GaiaDR2MagsLine, ReadFieldsChecksTheRangeOfItems) {
    const zb::StringList items = {"x", "y", "+12.0000", "0.0020", "+12.5000", "0.0150", "+11.4000", "0.0050"};
    GaiaDR2Mags m;
    EXPECT_TRUE(m.ReadFields(items, 2));
    EXPECT_EQ(m.G(), 120000);
    EXPECT_EQ(m.RPError(), 50);
    EXPECT_EQ(m.Quality(), 2);
    GaiaDR2Mags other;
    EXPECT_FALSE(other.ReadFields(items, 3));   // runs past the end
    EXPECT_FALSE(other.ReadFields(items, -1));
    EXPECT_FALSE(other.ReadFields(items, 0));   // "x" is no magnitude
    // Three refusals in a row have left the second record empty.
    EXPECT_EQ(other.G(), kNone);

    // CreateFromFields gives a new record on the same terms as ReadFields, and null where
    // ReadFields would refuse.
    auto made = GaiaDR2Mags::CreateFromFields(items, 2);
    ASSERT_NE(made, nullptr);
    ExpectSame(*made, m);
    EXPECT_EQ(GaiaDR2Mags::CreateFromFields(items, 3), nullptr);
}

// The line is made before the decimal-comma locale is set, and it must come out the same and read
// back after the switch. Writing and reading therefore use '.' whatever the process locale is.
TEST(GaiaDR2MagsLine, SameBytesUnderADecimalCommaLocale) {
    const GaiaDR2Mags m = Make({123456, 12, -5000, 7, kNone, 0});
    const std::string line = m.ToLine();
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "de_DE.UTF-8 locale not installed";
    EXPECT_EQ(m.ToLine(), line);
    GaiaDR2Mags back;
    ASSERT_TRUE(back.FromLine(line));
    ExpectSame(back, m);
}

// Whatever a setter accepts is written and read back unchanged, byte for byte.
TEST(GaiaDR2MagsLine, EverySetValueRoundTrips) {
    // The seed is fixed so that a failing value comes back on every run.
    std::mt19937_64 rng(0x5eed2116);
    // magnitude covers the whole written range, -99.9999 to 90.0000. above gives values the
    // setters store as none. wideError reaches 2^60, far wider than any magnitude field.
    std::uniform_int_distribution<Fixed4> magnitude(-999999, 900000);
    std::uniform_int_distribution<Fixed4> above(900001, 5000000);
    std::uniform_int_distribution<Fixed4> error(0, 999999);
    std::uniform_int_distribution<Fixed4> wideError(0, std::int64_t{1} << 60);
    std::uniform_int_distribution<int> kind(0, 9);
    // Of ten draws, one each gives none, a value above 90.0, exactly 90.0 and exactly -99.9999.
    // The other six are uniform within the range.
    auto pickMag = [&] {
        switch (kind(rng)) {
            case 0: return kNone;
            case 1: return above(rng);
            case 2: return Fixed4{900000};
            case 3: return Fixed4{-999999};
            default: return magnitude(rng);
        }
    };
    // One draw in ten gives a zero error and one a very wide error; the rest lie within 0 to
    // 99.9999.
    auto pickErr = [&] {
        switch (kind(rng)) {
            case 0: return Fixed4{0};
            case 1: return wideError(rng);
            default: return error(rng);
        }
    };
    // Each record goes through setters, line, reader, line and Copy. The second line must equal
    // the first, so writing is a fixed point of reading.
    for (int i = 0; i < 5000; ++i) {
        GaiaDR2Mags m;
        ASSERT_TRUE(m.SetG(pickMag(), pickErr()));
        ASSERT_TRUE(m.SetBP(pickMag(), pickErr()));
        ASSERT_TRUE(m.SetRP(pickMag(), pickErr()));
        const std::string line = m.ToLine();
        GaiaDR2Mags back;
        ASSERT_TRUE(back.FromLine(line)) << line;
        ExpectSame(back, m);
        ASSERT_EQ(back.ToLine(), line);
        auto copy = back.Copy();
        ASSERT_EQ(copy->ToLine(), line);
    }
}

// Whatever the reader accepts, in any spelling, writes a line that reads back unchanged.
TEST(GaiaDR2MagsLine, EveryReadLineRoundTrips) {
    // Random text lines are built in many spellings; the reader may refuse some, and only accepted
    // ones are checked.
    std::mt19937_64 rng(424242);
    std::uniform_int_distribution<int> digitCount(0, 7);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> coin(0, 5);
    // A field is empty one time in six. Otherwise it has an optional sign, 0 to 3 integer digits,
    // a point and 0 to 7 decimals. A lone "0" is added when there are no digits so the point never
    // stands alone. Sometimes an exponent of -1, 0 or 1 follows, so "12.5e1" reads as 125.
    auto number = [&] {
        std::string t;
        const int c = coin(rng);
        if (c == 0) return t;  // empty field
        if (c == 1) t += '-';
        if (c == 2) t += '+';
        const int whole = digitCount(rng) % 4;
        for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + digit(rng));
        t += '.';
        const int frac = digitCount(rng);
        for (int k = 0; k < frac; ++k) t += static_cast<char>('0' + digit(rng));
        if (whole == 0 && frac == 0) t += '0';
        if (coin(rng) == 0) t += "e" + std::to_string(digit(rng) % 3 - 1);
        return t;
    };
    // The count guards against a generator whose lines are nearly all refused, which would leave
    // the loop checking almost nothing.
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) {
        std::string line;
        for (int f = 0; f < 6; ++f) line += (f ? ";" : "") + number();
        GaiaDR2Mags m;
        if (!m.FromLine(line)) continue;
        ++accepted;
        const std::string written = m.ToLine();
        GaiaDR2Mags back;
        ASSERT_TRUE(back.FromLine(written)) << line << " -> " << written;
        ExpectSame(back, m);
        ASSERT_EQ(back.ToLine(), written);
    }
    EXPECT_GT(accepted, 500);
}

// A magnitude below -99.9999, a negative error and INT64_MIN are each refused, and the record is
// left unchanged. A magnitude above 90.0 is accepted but stored as none with its error kept.
// ClearBP resets both BP values, and with G and BP gone the class is 5.
TEST(GaiaDR2MagsSetters, RefuseWhatTheLineCannotHold) {
    GaiaDR2Mags m = Make({120000, 20, 125000, 150, 114000, 50});
    const GaiaDR2Mags before = m;
    EXPECT_FALSE(m.SetG(-1000000, 20));
    EXPECT_FALSE(m.SetBP(125000, -1));
    EXPECT_FALSE(m.SetRP(INT64_MIN, 0));
    ExpectSame(m, before);
    EXPECT_TRUE(m.SetG(950000, 7));  // above 90.0: no value
    EXPECT_EQ(m.G(), kNone);
    EXPECT_EQ(m.GError(), 7);
    EXPECT_EQ(m.GText(), "");
    m.ClearBP();
    EXPECT_EQ(m.BP(), kNone);
    EXPECT_EQ(m.BPError(), 0);
    EXPECT_EQ(m.Quality(), 5);
}

// GText is G as the line writes it. SummaryText rounds to three decimals: 9.5405 gives +09.541,
// and BP − RP = 10.0 − 11.2345 gives -01.235. Each part is left out when a value it needs is
// missing. A G of exactly 90.0 is written to the line but not shown in the summary.
TEST(GaiaDR2MagsTexts, MagnitudeAndSummaryTexts) {
    struct Case {
        Six values;
        std::string g, summary;
    };
    const std::vector<Case> cases = {
        {{120000, 20, 125000, 150, 114000, 50}, "+12.0000", "G: +12.000  BP-RP: +01.100"},
        {{120000, 20, kNone, 0, 114000, 50}, "+12.0000", "G: +12.000"},
        {{kNone, 0, 125000, 150, 114000, 50}, "", "BP-RP: +01.100"},
        {{kNone, 0, kNone, 0, 114000, 50}, "", ""},
        {{95405, 0, 100000, 0, 112345, 0}, "+09.5405", "G: +09.541  BP-RP: -01.235"},
        {{900000, 0, 900000, 0, 900000, 0}, "+90.0000", ""},  // 90.0 is written but not known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.summary);
        const GaiaDR2Mags m = Make(c.values);
        EXPECT_EQ(m.GText(), c.g);
        EXPECT_EQ(m.SummaryText(), c.summary);
    }
}

// With a good G, the class follows the better of BP and RP. It is 0 when both are good, 1 when BP
// is better, 2 when RP is better, and 3 when they are equal or both poor. A G error of 0.0100, a
// missing G or a G of 90.0 drops the class to 4 even with good BP and RP, and 5 means nothing
// usable.
TEST(GaiaDR2MagsQuality, ClassFromPresenceAndPrecision) {
    struct Case {
        const char* what;
        Six values;
        int quality;
    };
    const std::vector<Case> cases = {
        {"nothing", {kNone, 0, kNone, 0, kNone, 0}, 5},
        {"all good", {120000, 20, 125000, 50, 114000, 50}, 0},
        {"G, RP good, BP fair", {120000, 20, 125000, 150, 114000, 50}, 2},
        {"G, BP good, RP fair", {120000, 20, 125000, 50, 114000, 150}, 1},
        {"BP, RP equally fair", {120000, 20, 125000, 150, 114000, 150}, 3},
        {"RP fair, smaller than BP", {120000, 20, 125000, 180, 114000, 120}, 2},
        {"BP fair, smaller than RP", {120000, 20, 125000, 120, 114000, 180}, 1},
        {"RP fair, BP none", {120000, 20, kNone, 0, 114000, 150}, 2},
        {"BP fair, RP none", {120000, 20, 125000, 150, kNone, 0}, 1},
        {"BP and RP poor", {120000, 20, 125000, 250, 114000, 250}, 3},
        {"G alone", {120000, 99, kNone, 0, kNone, 0}, 3},
        {"G error 0.0100 is not good", {120000, 100, 125000, 50, 114000, 50}, 4},
        {"G none, BP and RP good", {kNone, 0, 125000, 50, 114000, 50}, 4},
        {"G of exactly 90.0 is no value", {900000, 10, 125000, 50, 114000, 50}, 4},
        {"only BP good", {kNone, 0, 125000, 50, kNone, 0}, 5},
        {"G fair only", {120000, 150, 125000, 150, 114000, 150}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Make(c.values).Quality(), c.quality);
    }
}

TEST(GaiaDR2MagsColour, RatiosAndMismatch) {
    struct Case {
        const char* what;
        Six values;
        double ratio, expected;
        bool mismatch;
    };
    const std::vector<Case> cases = {
        {"consistent", {120000, 0, 125000, 0, 114000, 0}, 1.1 / 0.6, 1.8107242, false},
        {"doubtful", {120000, 0, 125000, 0, 115000, 0}, 2.0, 1.78912, true},
        {"G = RP", {114000, 0, 124000, 0, 114000, 0}, 0.0, 1.78912, true},
        {"BP - RP of 4.6", {140000, 0, 156000, 0, 110000, 0}, 4.6 / 3.0, 0.0, false},
        {"BP - RP of 4.5 still counts", {140000, 0, 155000, 0, 110000, 0}, 1.5, 3.009605, true},
        {"BP - RP of 0.6 counts", {120000, 0, 124000, 0, 118000, 0}, 3.0, 1.7105072, true},
        {"BP - RP below 0.6", {120000, 0, 123999, 0, 118000, 0}, 0.5999 / 0.2, 0.0, false},
        {"a magnitude above 90.0", {kNone, 0, 125000, 0, 114000, 0}, 0.0, 0.0, false},
        {"90.0 still counts", {900000, 0, 125000, 0, 114000, 0}, 1.1 / 78.6, 1.8107242, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GaiaDR2Mags m = Make(c.values);
        EXPECT_NEAR(m.ColourRatio(), c.ratio, 1e-12);
        EXPECT_NEAR(m.ExpectedColourRatio(), c.expected, 1e-12);
        EXPECT_EQ(m.ColourRatioMismatch(), c.mismatch);
    }
}

// Clearing RP also clears both ratios and the mismatch, so the derived values never keep a result
// from a removed magnitude.
TEST(GaiaDR2MagsColour, ClearingAMagnitudeDropsTheRatios) {
    GaiaDR2Mags m = Make({120000, 0, 125000, 0, 115000, 0});
    ASSERT_TRUE(m.ColourRatioMismatch());
    m.ClearRP();
    EXPECT_EQ(m.ColourRatio(), 0.0);
    EXPECT_EQ(m.ExpectedColourRatio(), 0.0);
    EXPECT_FALSE(m.ColourRatioMismatch());
}

// Copy gives a separate record with the same values and mismatch flag, and a change to the copy
// leaves the original as it was.
TEST(GaiaDR2MagsCopy, KeepsEverythingIncludingTheColourRatios) {
    const GaiaDR2Mags m = Make({120000, 20, 125000, 150, 115000, 50});
    ASSERT_TRUE(m.ColourRatioMismatch());
    const auto copy = m.Copy();
    ASSERT_NE(copy, nullptr);
    ExpectSame(*copy, m);
    EXPECT_TRUE(copy->ColourRatioMismatch());
    ASSERT_TRUE(copy->SetG(114000, 20));
    EXPECT_EQ(m.G(), 120000);  // independent of the original
}

// The estimate uses BP − G when that lies from 0.867 to 3.61 inclusive. Otherwise it needs RP and
// a BP − RP above -0.5 and below 2.75. When neither holds, or G or BP is missing or exactly 90.0,
// the result is false and v is not written.
TEST(GaiaDR2MagsEstimate, VFromGaiaColours) {
    struct Case {
        const char* what;
        Fixed4 g, bp, rp;
        bool ok;
        double v;
    };
    const std::vector<Case> cases = {
        {"BP - G of 0.867 uses BP - G", 120000, 128670, kNone, true, 12.614067881914},
        {"BP - G of 3.61 uses BP - G", 120000, 156100, kNone, true, 15.4342844346},
        {"BP - G just below 0.867, no RP", 120000, 128669, kNone, false, 0},
        {"BP - G of 0.5, BP - RP of 0.8", 120000, 125000, 117000, true, 12.133936},
        {"BP - G of 0.5, no RP", 120000, 125000, kNone, false, 0},
        {"BP - RP of -0.5 is outside", 120000, 120000, 125000, false, 0},
        {"BP - RP of -0.4999", 120000, 120000, 124999, true, 12.057453367732},
        {"BP - RP of 2.75 is outside", 120000, 125000, 97500, false, 0},
        {"BP - RP of 2.7499", 120000, 125000, 97501, true, 13.346194055732},
        {"BP - G above 3.61, BP - RP too red", 120000, 156101, 110000, false, 0},
        {"no G", kNone, 125000, 117000, false, 0},
        {"no BP", 120000, kNone, 117000, false, 0},
        {"G of 90.0 is no value", 900000, 908670, kNone, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GaiaDR2Mags m = Make({c.g, 0, c.bp, 0, c.rp, 0});
        // The -1 start shows that a refused estimate leaves the output untouched.
        double v = -1.0;
        EXPECT_EQ(m.EstimateV(v), c.ok);
        if (c.ok) {
            EXPECT_NEAR(v, c.v, 1e-9);
        } else {
            EXPECT_EQ(v, -1.0);
        }
    }
}

TEST(GaiaDR2MagsArchive, ReadsMagnitudesAndErrorsFromFluxOverError) {
    struct Case {
        const char* what;
        zb::StringList row;
        Six expected;
        double bpFoe, rpFoe;
    };
    const std::vector<Case> cases = {
        {"all three", {"1000", "12.345678", "50", "12.9", "1.5", "11.2", "x"},
         {123457, 11, 129000, 219, 112000, 11928}, 50.0, 1.5},
        {"faint BP and RP keep their magnitudes without an error", {"1000", "19.5", "0.5", "20.1", "1", "18.7"},
         {195000, 11, 201000, 0, 187000, 0}, 0.5, 1.0},
        {"no BP", {"1000", "12.345678", "", "", "1.5", "11.2"}, {123457, 11, kNone, 0, 112000, 11928}, -1.0, 1.5},
        {"no RP, flux column ignored", {"1000", "12.345678", "50", "12.9", "junk", " "},
         {123457, 11, 129000, 219, kNone, 0}, 50.0, -1.0},
        {"huge flux over error", {"1e300", "12", "", "", "", ""}, {120000, 0, kNone, 0, kNone, 0}, -1.0, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GaiaDR2Mags m;
        // Both outputs start at 99, so each case shows that an accepted row always writes both.
        double bpFoe = 99, rpFoe = 99;
        ASSERT_TRUE(m.ReadArchiveFields(c.row, 0, bpFoe, rpFoe));
        ExpectSame(m, Make(c.expected));
        EXPECT_EQ(bpFoe, c.bpFoe);
        EXPECT_EQ(rpFoe, c.rpFoe);
    }
}

// A G flux over error that is 0, empty or negative is refused, as is the BP one at 0 or empty
// beside a BP magnitude. An empty, unreadable or out-of-range magnitude is refused. So are fewer
// than six columns from the start and a negative start.
TEST(GaiaDR2MagsArchive, RefusedRowsChangeNothing) {
    struct Case {
        const char* what;
        zb::StringList row;
        int start;
    };
    const std::vector<Case> cases = {
        {"G flux over error 0", {"0", "12.3", "50", "12.9", "40", "11.2"}, 0},
        {"G flux over error empty", {"", "12.3", "50", "12.9", "40", "11.2"}, 0},
        {"G flux over error negative", {"-3", "12.3", "50", "12.9", "40", "11.2"}, 0},
        {"G magnitude empty", {"1000", "", "50", "12.9", "40", "11.2"}, 0},
        {"BP flux over error 0", {"1000", "12.3", "0", "12.9", "40", "11.2"}, 0},
        {"BP flux over error empty", {"1000", "12.3", "", "12.9", "40", "11.2"}, 0},
        {"RP magnitude not a number", {"1000", "12.3", "50", "12.9", "40", "abc"}, 0},
        {"G magnitude out of range", {"1000", "1e300", "50", "12.9", "40", "11.2"}, 0},
        {"G magnitude below -99.9999", {"1000", "-100", "50", "12.9", "40", "11.2"}, 0},
        {"too few columns", {"1000", "12.3", "50", "12.9", "40"}, 0},
        {"start past the columns", {"1000", "12.3", "50", "12.9", "40", "11.2"}, 1},
        {"negative start", {"1000", "12.3", "50", "12.9", "40", "11.2"}, -1},
    };
    const GaiaDR2Mags original = Make({110000, 30, 115000, 40, 105000, 50});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GaiaDR2Mags m = original;
        double bpFoe = 7, rpFoe = 8;
        // On refusal, neither the record nor the two outputs (7 and 8) may change.
        EXPECT_FALSE(m.ReadArchiveFields(c.row, c.start, bpFoe, rpFoe));
        ExpectSame(m, original);
        EXPECT_EQ(bpFoe, 7);
        EXPECT_EQ(rpFoe, 8);
    }
}

}  // namespace
