/*
 * Tests StarFluxPlus, a record that holds per-band magnitudes with B and Ks errors, effective
 * temperature, [Fe/H] with its error, log g and two free-text notes, mostly as Fixed4
 * ten-thousandths. The tests cover formatting, text setters, colour differences and ranges,
 * filling from a SimbadPhotometry page, and the sixteen-field semicolon line that ToLine writes
 * and FromLine reads. Most cases first seed a field with a sentinel value, so a refused input can
 * be seen to leave that field unchanged. ExpectSame, Filled and FullPage are shared by the later
 * groups.
 */
#include "starfluxplus.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "df_strings.h"
#include "test_support.h"

namespace {

using zb::Fixed4;
using zb::SimbadPhotometry;
using zb::StarFluxPlus;

// The line a default-constructed record writes, in field order U, B, B error, Rc, Ic, J, H, Ks,
// Teff, Teff note, [Fe/H], [Fe/H] error, [Fe/H] note, Ks error, log g, G1. Every magnitude holds
// +99.999, Teff is 0, [Fe/H] is +9.99 and log g is -9.99.
const std::string kNewLine =
    "+99.999;+99.999;0.000;+99.999;+99.999;+99.999;+99.999;+99.999;0;;+9.99;0.00;;0.000;-9.99;+99.999";

// Compares all sixteen stored values, notes included, so a round trip through the line can be
// checked field by field rather than only as text.
void ExpectSame(const StarFluxPlus& a, const StarFluxPlus& b) {
    EXPECT_EQ(a.Teff(), b.Teff());
    EXPECT_EQ(a.TeffNote(), b.TeffNote());
    EXPECT_EQ(a.FeH(), b.FeH());
    EXPECT_EQ(a.FeHError(), b.FeHError());
    EXPECT_EQ(a.FeHNote(), b.FeHNote());
    EXPECT_EQ(a.U(), b.U());
    EXPECT_EQ(a.B(), b.B());
    EXPECT_EQ(a.BError(), b.BError());
    EXPECT_EQ(a.Rc(), b.Rc());
    EXPECT_EQ(a.G1(), b.G1());
    EXPECT_EQ(a.Ic(), b.Ic());
    EXPECT_EQ(a.J(), b.J());
    EXPECT_EQ(a.H(), b.H());
    EXPECT_EQ(a.Ks(), b.Ks());
    EXPECT_EQ(a.KsError(), b.KsError());
    EXPECT_EQ(a.LogG(), b.LogG());
}

// Decimal text of a fixed-point value with all four decimals ("-12.3456").
std::string Dec(Fixed4 v) {
    // The sign is removed first so that % and / act on a non-negative value; -123456 becomes
    // 123456, which splits into 12 and 3456 and gives "-12.3456".
    const bool neg = v < 0;
    const Fixed4 a = neg ? -v : v;
    std::string frac = std::to_string(a % 10000);
    // Left-pads the remainder to four digits, so 5 becomes "0005" and 2.0005 is not written as
    // 2.5.
    frac.insert(0, 4 - frac.size(), '0');
    return (neg ? "-" : "") + std::to_string(a / 10000) + "." + frac;
}

// ---- Texts -------------------------------------------------------------------------------

TEST(StarFluxPlusTexts, NewRecordHoldsTheNoneValues) {
    // A new record knows no band and no temperature, and each text shows the value its field holds
    // when empty.
    const StarFluxPlus f;
    EXPECT_FALSE(f.HasU() || f.HasB() || f.HasRc() || f.HasG1() || f.HasIc() || f.HasJ() || f.HasH() || f.HasKs());
    EXPECT_FALSE(f.HasTeff());
    EXPECT_EQ(f.TeffText(), "0");
    EXPECT_EQ(f.FeHText(), "+9.99");
    EXPECT_EQ(f.FeHErrText(), "0.00");
    EXPECT_EQ(f.LogGText(), "-9.99");
    EXPECT_EQ(f.BErrText(), "0.000");
    EXPECT_EQ(f.KsText(), "+99.999");
}

// Magnitudes are written with a sign, two integer digits and three decimals, rounding halves away
// from zero. 72505 (7.2505) gives +07.251 and -5 gives -00.001, while -4 rounds to zero and is
// written with a plus. 990000 still gives +99.000, but 990001 already gives +99.999.
TEST(StarFluxPlusTexts, MagnitudeText) {
    struct Case {
        Fixed4 value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {72500, "+07.250"},   {-450000, "-45.000"}, {400000, "+40.000"}, {0, "+00.000"},
        {-4, "+00.000"},      {-5, "-00.001"},      {72505, "+07.251"},  {990000, "+99.000"},
        {990001, "+99.999"},  {999990, "+99.999"},  {-1, "+00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The same static formatter is used by ToLine, so these strings are exactly what the line
        // carries.
        EXPECT_EQ(StarFluxPlus::MagnitudeText(c.value), c.text);
    }
}

// Both values use two decimals and round halves away from zero, so -1250 gives -0.13. A negative
// value that rounds to zero (-40) is written +0.00.
TEST(StarFluxPlusTexts, FeHAndLogGCarryAPlusFromZeroOn) {
    struct Case {
        Fixed4 value;
        const char* text;
    };
    const std::vector<Case> cases = {
        {0, "+0.00"}, {-1234, "-0.12"}, {-1250, "-0.13"}, {1250, "+0.13"}, {-40, "+0.00"}, {44400, "+4.44"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        StarFluxPlus f;
        f.SetFeH(c.value);
        f.SetLogG(c.value);
        EXPECT_EQ(f.FeHText(), c.text);
        EXPECT_EQ(f.LogGText(), c.text);
    }
}

// ---- Setters -----------------------------------------------------------------------------

TEST(StarFluxPlusSetters, ParseMagnitudeBounds) {
    struct Case {
        const char* text;
        bool ok;
        Fixed4 value;
    };
    const std::vector<Case> cases = {
        {"-45", true, -450000},     {"40", true, 400000},      {"+40.0000", true, 400000},
        {"40.0001", false, 0},      {"-45.0001", false, 0},    {"99.999", true, 999990},
        {"99.998", false, 0},       {"99.9991", false, 0},     {" 7.25 ", true, 72500},
        {"", false, 0},             {"abc", false, 0},         {"7,25", false, 0},
        {"41", false, 0},           {"1.23456", true, 12346},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 777 lies outside every expected result, so a refused parse that wrote to v would be
        // caught.
        Fixed4 v = 777;
        EXPECT_EQ(StarFluxPlus::ParseMagnitude(c.text, v), c.ok);
        EXPECT_EQ(v, c.ok ? c.value : 777);
    }
}

TEST(StarFluxPlusSetters, BandSettersStoreAtTheLinePrecisionOrKeepTheField) {
    using Setter = bool (StarFluxPlus::*)(std::string_view);
    struct Band {
        const char* name;
        Setter set;
        Fixed4 (StarFluxPlus::*get)() const;
        void (StarFluxPlus::*put)(Fixed4);
    };
    const std::vector<Band> bands = {
        {"U", &StarFluxPlus::SetUText, &StarFluxPlus::U, &StarFluxPlus::SetU},
        {"G1", &StarFluxPlus::SetG1Text, &StarFluxPlus::G1, &StarFluxPlus::SetG1},
        {"Rc", &StarFluxPlus::SetRcText, &StarFluxPlus::Rc, &StarFluxPlus::SetRc},
        {"Ic", &StarFluxPlus::SetIcText, &StarFluxPlus::Ic, &StarFluxPlus::SetIc},
        {"J", &StarFluxPlus::SetJText, &StarFluxPlus::J, &StarFluxPlus::SetJ},
        {"H", &StarFluxPlus::SetHText, &StarFluxPlus::H, &StarFluxPlus::SetH},
    };
    struct Case {
        const char* text;
        bool ok;
        Fixed4 stored;
    };
    const std::vector<Case> cases = {
        {"7.2505", true, 72510}, {"-7.2505", true, -72510}, {"-44.9996", true, -450000}, {"39.9996", true, 400000},
        {"99.999", true, 999990}, {"40.001", false, 0},      {"x", false, 0},           {"", false, 0},
    };
    for (const Band& band : bands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(band.name) + " " + c.text);
            StarFluxPlus f;
            (f.*band.put)(123450);
            EXPECT_EQ((f.*band.set)(c.text), c.ok);
            EXPECT_EQ((f.*band.get)(), c.ok ? c.stored : 123450);
        }
    }
}

// B and Ks take magnitude and error together and refuse the pair if either part fails, leaving
// both fields unchanged. The error must round to 0 through 9.999 at three decimals (9.9994 passes,
// 9.9995 does not). The none magnitude 99.999 is taken only with a zero error.
TEST(StarFluxPlusSetters, MagnitudeWithError) {
    using Setter = bool (StarFluxPlus::*)(std::string_view, std::string_view);
    struct Band {
        const char* name;
        Setter set;
        Fixed4 (StarFluxPlus::*mag)() const;
        Fixed4 (StarFluxPlus::*err)() const;
        void (StarFluxPlus::*putMag)(Fixed4);
        void (StarFluxPlus::*putErr)(Fixed4);
    };
    const std::vector<Band> bands = {
        {"B", &StarFluxPlus::SetBText, &StarFluxPlus::B, &StarFluxPlus::BError, &StarFluxPlus::SetB,
         &StarFluxPlus::SetBError},
        {"Ks", &StarFluxPlus::SetKsText, &StarFluxPlus::Ks, &StarFluxPlus::KsError, &StarFluxPlus::SetKs,
         &StarFluxPlus::SetKsError},
    };
    struct Case {
        const char* mag;
        const char* err;
        bool ok;
        Fixed4 storedMag, storedErr;
    };
    const std::vector<Case> cases = {
        {"10.5", "0.05", true, 105000, 500},
        {"99.999", "0.05", false, 0, 0},
        {"99.999", "0", true, 999990, 0},
        {"10", "9.999", true, 100000, 99990},
        {"10", "9.9994", true, 100000, 99990},
        {"10", "9.9995", false, 0, 0},  // would be written as 10.000, which no reader takes
        {"10", "10", false, 0, 0},
        {"10", "-0.001", false, 0, 0},
        {"10", "", false, 0, 0},
        {"41", "0", false, 0, 0},
        {"10", "0.01234", true, 100000, 120},
    };
    for (const Band& band : bands) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(band.name) + " " + c.mag + " / " + c.err);
            StarFluxPlus f;
            (f.*band.putMag)(55550);
            (f.*band.putErr)(110);
            // The pair is all or nothing: a bad error also leaves the seeded 5.555 magnitude in
            // place.
            EXPECT_EQ((f.*band.set)(c.mag, c.err), c.ok);
            EXPECT_EQ((f.*band.mag)(), c.ok ? c.storedMag : 55550);
            EXPECT_EQ((f.*band.err)(), c.ok ? c.storedErr : 110);
        }
    }
}

// Teff is a whole number from 0 to 400000; a fraction, a trailing letter, a sign below zero or
// text too long for the integer type is refused, while surrounding spaces and a plus are accepted.
TEST(StarFluxPlusSetters, Teff) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const std::vector<Case> cases = {
        {"400000", true, 400000}, {"400001", false, 0}, {"-1", false, 0},   {"0", true, 0},
        {" 5778 ", true, 5778},   {"+3000", true, 3000}, {"57.5", false, 0}, {"", false, 0},
        {"99999999999999999999999", false, 0},           {"12a", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StarFluxPlus f;
        f.SetTeff(4321);
        EXPECT_EQ(f.SetTeffText(c.text), c.ok);
        EXPECT_EQ(f.Teff(), c.ok ? c.value : 4321);
    }
}

// [Fe/H] and its error are rounded to hundredths, halves away from zero, so -0.125 stores -1300.
// After rounding, [Fe/H] must lie within ±9.99 and the error within 0 to 9.99. Either failure
// leaves both seeded values.
TEST(StarFluxPlusSetters, FeH) {
    struct Case {
        const char* feh;
        const char* err;
        bool ok;
        Fixed4 storedFeH, storedErr;
    };
    const std::vector<Case> cases = {
        {"-0.125", "0.05", true, -1300, 500},
        {"9.99", "0", true, 99900, 0},
        {"-9.99", "9.99", true, -99900, 99900},
        {"9.994", "9.994", true, 99900, 99900},
        {"9.995", "0", false, 0, 0},  // would be written as +10.00
        {"0", "9.995", false, 0, 0},
        {"-10", "0", false, 0, 0},
        {"0", "-0.01", false, 0, 0},
        {"x", "0", false, 0, 0},
        {"0.1", "x", false, 0, 0},
        {"", "0", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.feh) + " / " + c.err);
        StarFluxPlus f;
        f.SetFeH(3300);
        f.SetFeHError(700);
        EXPECT_EQ(f.SetFeHText(c.feh, c.err), c.ok);
        EXPECT_EQ(f.FeH(), c.ok ? c.storedFeH : 3300);
        EXPECT_EQ(f.FeHError(), c.ok ? c.storedErr : 700);
    }
}

// Log g has no range check in these cases: 123.456 is taken as 1234600. The value is rounded to
// hundredths (4.445 becomes 44500 and -0.004 becomes 0), and only blank or non-numeric text is
// refused.
TEST(StarFluxPlusSetters, LogG) {
    struct Case {
        const char* text;
        bool ok;
        Fixed4 value;
    };
    const std::vector<Case> cases = {
        {"", false, 0},          {"   ", false, 0},      {"abc", false, 0},      {"4.44", true, 44400},
        {"-0.004", true, 0},     {"4.445", true, 44500}, {"123.456", true, 1234600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StarFluxPlus f;
        f.SetLogG(41000);
        EXPECT_EQ(f.SetLogGText(c.text), c.ok);
        EXPECT_EQ(f.LogG(), c.ok ? c.value : 41000);
    }
}

TEST(StarFluxPlusSetters, DecimalCommaLocaleChangesNothing) {
    // Switches the process to a locale whose decimal separator is a comma, for the lifetime of
    // this object.
    zbtest::DecimalCommaLocale locale;
    if (!locale.Available()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
    StarFluxPlus f;
    ASSERT_TRUE(f.SetJText("7.25"));
    ASSERT_TRUE(f.SetFeHText("-0.12", "0.05"));
    // Even under that locale the parser still wants a point and refuses the comma, so parsing does
    // not follow the C locale.
    EXPECT_FALSE(f.SetHText("7,25"));
    // J sits in the sixth field and the [Fe/H] pair in the eleventh and twelfth, all written with
    // points.
    EXPECT_EQ(f.ToLine(),
              "+99.999;+99.999;0.000;+99.999;+99.999;+07.250;+99.999;+99.999;0;;-0.12;0.05;;0.000;-9.99;+99.999");
}

// ---- Derived values and colour texts -----------------------------------------------------

TEST(StarFluxPlusColours, Ranges) {
    // Colour ranges are computed from stored magnitudes and a V value passed as a double. Without
    // the needed band the call returns false and leaves lo and hi untouched.
    StarFluxPlus f;
    Fixed4 lo = 1, hi = 2;
    EXPECT_FALSE(f.BMinusVRange(9.0, lo, hi));
    EXPECT_FALSE(f.VMinusKsRange(9.0, lo, hi));
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 2);

    f.SetB(100000);
    f.SetKs(50000);
    // B = 10 and V = 9 give B−V = 1.0, so lo is 10000. With no B error the test expects hi to be
    // 999000.
    ASSERT_TRUE(f.BMinusVRange(9.0, lo, hi));
    EXPECT_EQ(lo, 10000);
    EXPECT_EQ(hi, 999000);
    ASSERT_TRUE(f.VMinusKsRange(9.0, lo, hi));
    EXPECT_EQ(lo, 40000);
    EXPECT_EQ(hi, 999000);
    // V of 99.5 is refused, as the none magnitude is elsewhere.
    EXPECT_FALSE(f.BMinusVRange(99.5, lo, hi));
    EXPECT_FALSE(f.VMinusKsRange(99.5, lo, hi));

    f.SetBError(500);
    f.SetKsError(300);
    // With an error, the range is the difference plus or minus that error: 10000 ± 500 gives 9500
    // to 10500, and 9 − 5 = 4 with the Ks error gives 40000 ± 300.
    ASSERT_TRUE(f.BMinusVRange(9.0, lo, hi));
    EXPECT_EQ(lo, 9500);
    EXPECT_EQ(hi, 10500);
    ASSERT_TRUE(f.VMinusKsRange(9.0, lo, hi));
    EXPECT_EQ(lo, 39700);
    EXPECT_EQ(hi, 40300);
}

// Single differences write out only on success: 9.0 − 8.5 gives 5000 and 9.0 − 8.0 gives 10000. J
// − Ks for 90.0 and 89.0 gives 10000, but raising J to 90.0001 makes JMinusKs refuse.
TEST(StarFluxPlusColours, SingleDifferences) {
    StarFluxPlus f;
    Fixed4 out = 7;
    EXPECT_FALSE(f.VMinusRc(9.0, out));
    EXPECT_FALSE(f.VMinusIc(9.0, out));
    EXPECT_FALSE(f.JMinusKs(out));
    EXPECT_EQ(out, 7);
    f.SetRc(85000);
    f.SetIc(80000);
    EXPECT_TRUE(f.VMinusRc(9.0, out));
    EXPECT_EQ(out, 5000);
    EXPECT_TRUE(f.VMinusIc(9.0, out));
    EXPECT_EQ(out, 10000);
    EXPECT_FALSE(f.VMinusIc(99.01, out));

    f.SetJ(900000);
    f.SetKs(890000);
    EXPECT_TRUE(f.JMinusKs(out));
    EXPECT_EQ(out, 10000);
    f.SetJ(900001);
    EXPECT_FALSE(f.JMinusKs(out));
}

// The absolute magnitude follows M = m + 5·log10(parallax in mas) − 10. A zero or negative
// parallax, or no Ks, is refused without touching lo.
TEST(StarFluxPlusColours, AbsoluteKs) {
    StarFluxPlus f;
    Fixed4 lo = 1, hi = 2;
    EXPECT_FALSE(f.AbsoluteKsRange(100.0, lo, hi));
    f.SetKs(50000);
    EXPECT_FALSE(f.AbsoluteKsRange(0.0, lo, hi));
    EXPECT_FALSE(f.AbsoluteKsRange(-1.0, lo, hi));
    EXPECT_EQ(lo, 1);
    // 100 mas is 10 pc: the absolute magnitude equals the apparent one.
    ASSERT_TRUE(f.AbsoluteKsRange(100.0, lo, hi));
    EXPECT_EQ(lo, 50000);
    EXPECT_EQ(hi, 990000);
    f.SetKsError(1000);
    // At 10 mas, 5 + 5·1 − 10 = 0, so Ks = 5 becomes 0, and the 0.1 error gives -1000 to 1000.
    ASSERT_TRUE(f.AbsoluteKsRange(10.0, lo, hi));  // 100 pc: 5 magnitudes fainter
    EXPECT_EQ(lo, -1000);
    EXPECT_EQ(hi, 1000);
}

// Each colour text is empty when an input is missing. It shows one value when the errors are zero
// or round to zero at three decimals (an error of 4 is 0.0004), and otherwise shows "from to".
// Labels use the Unicode minus sign, while negative values use an ASCII hyphen.
TEST(StarFluxPlusColours, Texts) {
    struct Case {
        const char* name;
        Fixed4 u, b, bErr, ic, j, h, ks, ksErr;
        double v;
        const char *uMinusB, *bMinusV, *vMinusK, *vMinusI, *iMinusK, *jMinusH, *hMinusK, *jMinusK;
    };
    // N is the stored none for a band, so bands set to it count as unknown.
    constexpr Fixed4 N = zb::kFixedNone;
    const std::vector<Case> cases = {
        {"nothing known", N, N, 0, N, N, N, N, 0, 9.0, "", "", "", "", "", "", "", ""},
        {"B only, no error", N, 100000, 0, N, N, N, N, 0, 9.0, "", "B\u2212V: 1.000", "", "", "", "", "", ""},
        {"U and B with error", 120000, 110000, 1000, N, N, N, N, 0, 9.0, "U\u2212B: 0.900 to 1.100",
         "B\u2212V: 1.900 to 2.100", "", "", "", "", "", ""},
        {"error too small to show", N, 100000, 4, N, N, N, N, 0, 9.0, "", "B\u2212V: 1.000", "", "", "", "", "",
         ""},
        {"infrared", N, N, 0, 80000, 70000, 65000, 60000, 200, 9.0, "", "", "V\u2212K: 2.980 to 3.020",
         "V\u2212I: 1.000", "I\u2212K: 2.000", "J\u2212H: 0.500", "H\u2212K: 0.500", "J\u2212K: 1.000"},
        {"V unknown", N, 100000, 0, 80000, N, N, 60000, 0, 99.5, "", "", "", "", "I\u2212K: 2.000", "", "", ""},
        {"negative colour", 90000, 100000, 0, N, N, N, N, 0, 10.5, "U\u2212B: -1.000", "B\u2212V: -0.500", "", "",
         "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StarFluxPlus f;
        f.SetU(c.u);
        f.SetB(c.b);
        f.SetBError(c.bErr);
        f.SetIc(c.ic);
        f.SetJ(c.j);
        f.SetH(c.h);
        f.SetKs(c.ks);
        f.SetKsError(c.ksErr);
        EXPECT_EQ(f.UMinusBText(), c.uMinusB);
        EXPECT_EQ(f.BMinusVText(c.v), c.bMinusV);
        EXPECT_EQ(f.VMinusKText(c.v), c.vMinusK);
        EXPECT_EQ(f.VMinusIText(c.v), c.vMinusI);
        EXPECT_EQ(f.IMinusKText(), c.iMinusK);
        EXPECT_EQ(f.JMinusHText(), c.jMinusH);
        EXPECT_EQ(f.HMinusKText(), c.hMinusK);
        EXPECT_EQ(f.JMinusKText(), c.jMinusK);
    }
}

// ---- SIMBAD fill -------------------------------------------------------------------------

TEST(StarFluxPlusSimbad, CheckedMagnitudeUsesTheEditRange) {
    struct Case {
        Fixed4 value;
        bool ok;
        Fixed4 stored;
    };
    const std::vector<Case> cases = {
        {400000, true, 400000},  {400001, false, 999990}, {-450000, true, -450000}, {-450001, false, 999990},
        {989999, false, 999990}, {99990000, false, 999990}, {72505, true, 72510},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixed4 field = 1;
        EXPECT_EQ(StarFluxPlus::CheckedMagnitude(c.value, field), c.ok);
        EXPECT_EQ(field, c.stored);
    }
}

// Errors in ten-thousandths of a magnitude, kept at 0.001 (halves away from zero) from 0 to
// 9.999; anything else is refused and stores 0.
TEST(StarFluxPlusSimbad, CheckedMagnitudeErrorRoundsToTheThousandthAndRefusesOutOfRange) {
    // The field is written on both outcomes. -5 rounds to -0.001 before the check, so it is
    // refused like -10.
    struct Case {
        Fixed4 value;
        bool ok;
        Fixed4 stored;
    };
    const std::vector<Case> cases = {
        {4, true, 0},             // 0.0004 -> 0.000
        {5, true, 10},            // 0.0005 -> 0.001
        {99990, true, 99990},     // 9.999, the largest
        {99995, false, 0},        // 9.9995 would be 10.000
        {-10, false, 0},          // -0.001
        {-5, false, 0},           // -0.0005 -> -0.001
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Fixed4 field = 1;
        EXPECT_EQ(StarFluxPlus::CheckedMagnitudeError(c.value, field), c.ok);
        EXPECT_EQ(field, c.stored);
    }
}

// A page with every value set and differing from Filled, so each overwrite is visible. A teffMean
// of 3412.6 rounds to 3413.
SimbadPhotometry FullPage() {
    SimbadPhotometry p;
    p.u = 121000;
    p.b = 111000;
    p.bError = 200;
    p.g = 98000;
    p.r = 95000;
    p.i = 90000;
    p.j = 80000;
    p.h = 75000;
    p.k = 72000;
    p.kError = 230;
    p.teffCount = 4;
    p.teffMean = 3412.6;
    p.teffText = "3400\u00b1120";
    p.hasFeH = true;
    p.feh = -1200;
    p.fehError = 1800;
    p.fehText = "-0.12 \u00b1 0.18 (-0.14) [4]";
    p.logG = 48000;
    return p;
}

// The count is 11, and [Fe/H] and log g are taken without being counted. The Teff note is the page
// text followed by the rounded mean and the count.
TEST(StarFluxPlusSimbad, FullPageFillsEveryField) {
    StarFluxPlus f;
    EXPECT_EQ(f.SetFromSimbad(FullPage(), false), 11);  // 8 bands, 2 errors, 1 temperature
    EXPECT_EQ(f.U(), 121000);
    EXPECT_EQ(f.B(), 111000);
    EXPECT_EQ(f.BError(), 200);
    EXPECT_EQ(f.G1(), 98000);
    EXPECT_EQ(f.Rc(), 95000);
    EXPECT_EQ(f.Ic(), 90000);
    EXPECT_EQ(f.J(), 80000);
    EXPECT_EQ(f.H(), 75000);
    EXPECT_EQ(f.Ks(), 72000);
    EXPECT_EQ(f.KsError(), 230);
    EXPECT_EQ(f.Teff(), 3413);
    EXPECT_EQ(f.TeffNote(), "3400\u00b1120 (3413) [4]");
    EXPECT_EQ(f.FeH(), -1200);
    EXPECT_EQ(f.FeHError(), 1800);
    EXPECT_EQ(f.FeHNote(), "-0.12 \u00b1 0.18 (-0.14) [4]");
    EXPECT_EQ(f.LogG(), 48000);
}

// The "(mean) [count]" suffix is added only from three measurements upward; one or two keep the
// page text alone.
TEST(StarFluxPlusSimbad, TeffNoteSuffixOnlyFromThreeMeasurements) {
    struct Case {
        std::int32_t count;
        const char* note;
    };
    const std::vector<Case> cases = {{1, "3400"}, {2, "3400"}, {3, "3400 (3400) [3]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        SimbadPhotometry p;
        p.teffCount = c.count;
        p.teffMean = 3400;
        p.teffText = "3400";
        StarFluxPlus f;
        EXPECT_EQ(f.SetFromSimbad(p, false), 1);
        EXPECT_EQ(f.Teff(), 3400);
        EXPECT_EQ(f.TeffNote(), c.note);
    }
}

// A record with every field set, used to show which fields a page or a line leaves alone.
StarFluxPlus Filled() {
    StarFluxPlus f;
    f.SetU(10000);
    f.SetB(20000);
    f.SetBError(100);
    f.SetRc(30000);
    f.SetG1(40000);
    f.SetIc(50000);
    f.SetJ(60000);
    f.SetH(70000);
    f.SetKs(80000);
    f.SetKsError(300);
    f.SetTeff(5000);
    f.SetTeffNote("old teff");
    f.SetFeH(1000);
    f.SetFeHError(500);
    f.SetFeHNote("old feh");
    f.SetLogG(43000);
    return f;
}

TEST(StarFluxPlusSimbad, EmptyPageKeepsEveryKnownValue) {
    StarFluxPlus f = Filled();
    SimbadPhotometry empty;
    // With every band at the page's none and no other values set, nothing is taken.
    empty.u = empty.b = empty.g = empty.r = empty.i = empty.j = empty.h = empty.k = 99990000;  // the page's none
    EXPECT_EQ(f.SetFromSimbad(empty, false), 0);
    ExpectSame(f, Filled());
}

// The skip flag leaves U, B, B error, Teff and its note as they were, yet [Fe/H] and log g are
// still taken.
TEST(StarFluxPlusSimbad, SkipUBTeffLeavesThemAlone) {
    StarFluxPlus f = Filled();
    EXPECT_EQ(f.SetFromSimbad(FullPage(), true), 7);  // G, R, I, J, H, K and its error
    EXPECT_EQ(f.U(), 10000);
    EXPECT_EQ(f.B(), 20000);
    EXPECT_EQ(f.BError(), 100);
    EXPECT_EQ(f.Teff(), 5000);
    EXPECT_EQ(f.TeffNote(), "old teff");
    EXPECT_EQ(f.G1(), 98000);
    EXPECT_EQ(f.Ks(), 72000);
    EXPECT_EQ(f.KsError(), 230);
    EXPECT_EQ(f.FeH(), -1200);
    EXPECT_EQ(f.LogG(), 48000);
}

// A value that fails its check keeps the old field, and a B error without a usable B is ignored. A
// new Ks whose error fails is still taken, with its error set to 0, not left at the old 0.03. The
// returned count is 1, for Ks alone.
TEST(StarFluxPlusSimbad, ValuesThatCannotBeStoredAreNotTaken) {
    StarFluxPlus f = Filled();
    SimbadPhotometry p;
    p.u = 450000;       // 45 mag: beyond the edit range
    p.b = 99990000;     // none
    p.bError = 300;     // no B, so not taken either
    p.k = 75000;
    p.kError = 123456;  // 12.3 mag error: unusable, so the new Ks goes without an error
    p.teffCount = 2;
    p.teffMean = 500000;  // beyond 400000 K
    p.hasFeH = true;
    p.feh = 120000;  // 12 dex
    p.fehError = 100;
    EXPECT_EQ(f.SetFromSimbad(p, false), 1);
    EXPECT_EQ(f.U(), 10000);
    EXPECT_EQ(f.B(), 20000);
    EXPECT_EQ(f.BError(), 100);
    EXPECT_EQ(f.Ks(), 75000);
    EXPECT_EQ(f.KsError(), 0);
    EXPECT_EQ(f.Teff(), 5000);
    EXPECT_EQ(f.TeffNote(), "old teff");
    EXPECT_EQ(f.FeH(), 1000);
    EXPECT_EQ(f.FeHNote(), "old feh");
}

// Neither log g nor [Fe/H] adds to the returned count. The second page leaves the log g read from
// the first.
TEST(StarFluxPlusSimbad, LogGAndFeHAreTakenButNotCounted) {
    SimbadPhotometry p;
    p.logG = 44400;
    StarFluxPlus f;
    EXPECT_EQ(f.SetFromSimbad(p, false), 0);
    EXPECT_EQ(f.LogG(), 44400);

    SimbadPhotometry q;
    q.hasFeH = true;
    q.feh = -3000;
    q.fehError = 0;
    q.fehText = "-0.30";
    EXPECT_EQ(f.SetFromSimbad(q, false), 0);
    EXPECT_EQ(f.FeH(), -3000);
    EXPECT_EQ(f.FeHNote(), "-0.30");
    EXPECT_EQ(f.LogG(), 44400);  // the second page has no log g
}

// Notes taken from a page have ';' replaced by ',' and each CR or LF by a space, so "\r\n" becomes
// two spaces and the line keeps sixteen fields.
TEST(StarFluxPlusSimbad, NotesFromThePageNeverBreakTheLine) {
    SimbadPhotometry p;
    p.teffCount = 1;
    p.teffMean = 3000;
    p.teffText = "3000;x\r\ny";
    p.hasFeH = true;
    p.feh = 0;
    p.fehText = "a;b\nc";
    StarFluxPlus f;
    f.SetFromSimbad(p, false);
    EXPECT_EQ(f.TeffNote(), "3000,x  y");
    EXPECT_EQ(f.FeHNote(), "a,b c");
    StarFluxPlus back;
    ASSERT_TRUE(back.FromLine(f.ToLine()));
    ExpectSame(back, f);
}

// ---- The fluxes line ---------------------------------------------------------------------

TEST(StarFluxPlusLine, NewRecordLineReadsBackUnchanged) {
    // A new record writes kNewLine, and reading that line into a filled record replaces every one
    // of its values.
    const StarFluxPlus f;
    EXPECT_EQ(f.ToLine(), kNewLine);
    StarFluxPlus back = Filled();
    ASSERT_TRUE(back.FromLine(kNewLine));
    ExpectSame(back, f);
}

// FromLine needs at least thirteen fields, and fields fourteen to sixteen are optional. A missing
// Ks error reads as 0, a missing log g reads as kLogGNone, and a missing G1 keeps the record's
// previous G1. A seventeenth field is ignored.
TEST(StarFluxPlusLine, FieldCounts) {
    struct Case {
        const char* name;
        std::string line;
        bool ok;
        Fixed4 ksError, logG, g1;
    };
    const std::string base13 = "+10.000;+09.500;0.020;+08.800;+08.400;+07.700;+07.300;+07.100;3900;T note;-0.25;0.10;F note";
    const std::vector<Case> cases = {
        {"12 fields", "+10.000;+09.500;0.020;+08.800;+08.400;+07.700;+07.300;+07.100;3900;T note;-0.25;0.10", false,
         0, 0, 0},
        {"13 fields", base13, true, 0, zb::kLogGNone, 123450},
        {"14 fields", base13 + ";0.031", true, 310, zb::kLogGNone, 123450},
        {"15 fields", base13 + ";0.031;+4.75", true, 310, 47500, 123450},
        {"16 fields", base13 + ";0.031;+4.75;+09.900", true, 310, 47500, 99000},
        {"17 fields", base13 + ";0.031;+4.75;+09.900;later", true, 310, 47500, 99000},
        {"empty", "", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StarFluxPlus f;
        f.SetG1(123450);
        f.SetKsError(999);
        f.SetLogG(11100);
        ASSERT_EQ(f.FromLine(c.line), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(f.U(), 100000);
        EXPECT_EQ(f.B(), 95000);
        EXPECT_EQ(f.BError(), 200);
        EXPECT_EQ(f.Rc(), 88000);
        EXPECT_EQ(f.Ic(), 84000);
        EXPECT_EQ(f.J(), 77000);
        EXPECT_EQ(f.H(), 73000);
        EXPECT_EQ(f.Ks(), 71000);
        EXPECT_EQ(f.Teff(), 3900);
        EXPECT_EQ(f.TeffNote(), "T note");
        EXPECT_EQ(f.FeH(), -2500);
        EXPECT_EQ(f.FeHError(), 1000);
        EXPECT_EQ(f.FeHNote(), "F note");
        EXPECT_EQ(f.KsError(), c.ksError);
        EXPECT_EQ(f.LogG(), c.logG);
        EXPECT_EQ(f.G1(), c.g1);

        // Whatever the reader took is written back, and that line reads to the same record.
        StarFluxPlus again;
        ASSERT_TRUE(again.FromLine(f.ToLine()));
        ExpectSame(again, f);
        // Only the full sixteen-field line can match text for text, because shorter input gains
        // the optional fields when written back.
        if (std::string(c.name) == "16 fields") {
            EXPECT_EQ(f.ToLine(), c.line);
        }
    }
}

// Each case changes one field of a valid line. B or Ks at +99.999 is refused here because its
// error field holds a nonzero value. Other refusals are a Ks error of 10.000, a fractional Teff,
// [Fe/H] of +10.00, a negative [Fe/H] error and a missing or out-of-range G1. A bad or empty log g
// is still accepted.
TEST(StarFluxPlusLine, BadFieldsAreRefused) {
    const std::vector<std::string> good = {"+10.000", "+09.500", "0.020", "+08.800", "+08.400", "+07.700",
                                           "+07.300", "+07.100", "3900",  "T note",  "-0.25",   "0.10",
                                           "F note",  "0.031",   "+4.75", "+09.900"};
    struct Case {
        std::size_t index;
        const char* text;
        bool ok;
    };
    const std::vector<Case> cases = {
        {0, "x", false},        {1, "+41.000", false},  {2, "-0.010", false},   {1, "+99.999", false},
        {3, "", false},         {4, "8,4", false},      {5, "+50.000", false},  {6, "abc", false},
        {7, "+99.999", false},  {13, "10.000", false},  {8, "400001", false},   {8, "3900.5", false},
        {10, "+10.00", false},  {11, "-0.01", false},   {15, "+40.001", false}, {15, "", false},
        {14, "bad", true},      {14, "", true},         {9, " spaced ", true},  {12, "\"quoted", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " = " + c.text);
        std::vector<std::string> fields = good;
        fields[c.index] = c.text;
        std::string line;
        // Joins the fields with ';' and no separator before the first.
        for (std::size_t k = 0; k < fields.size(); ++k) line += (k ? ";" : "") + fields[k];
        StarFluxPlus f;
        f.SetLogG(22200);
        EXPECT_EQ(f.FromLine(line), c.ok);
        // Log g is the only field whose bad text is tolerated, and it then keeps the value set
        // before reading.
        if (c.ok && c.index == 14) {
            EXPECT_EQ(f.LogG(), 22200);  // a bad log g keeps the old value
        } else if (c.ok) {
            // Notes with spaces or a leading quote are stored and written back exactly as read.
            EXPECT_EQ(f.ToLine(), line);
        }
    }
}

TEST(StarFluxPlusLine, NotesWithSeparatorsOrLineBreaksKeepTheFieldCount) {
    StarFluxPlus f;
    f.SetTeffNote("a;b\r\nc");
    f.SetFeHNote(";\n");
    const std::string line = f.ToLine();
    // SplitStrict splits on every ';', so this count confirms no separator survived inside a note.
    EXPECT_EQ(zb::SplitStrict(line, ';').size(), 16u);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    StarFluxPlus back;
    ASSERT_TRUE(back.FromLine(line));
    EXPECT_EQ(back.TeffNote(), "a,b  c");
    EXPECT_EQ(back.FeHNote(), ", ");
}

// Each case sets a value that the text setters would refuse, such as a magnitude past the range, a
// four-decimal value, an error with no magnitude or an oversized log g. ToLine must still write a
// line that FromLine accepts and then writes again unchanged.
TEST(StarFluxPlusLine, ValuesWrittenDirectlyStillGiveAReadableLine) {
    // The value setters take what they are given; whatever the record holds, the line must load.
    struct Case {
        const char* name;
        void (*change)(StarFluxPlus&);
    };
    const std::vector<Case> cases = {
        {"magnitude beyond the edit range", [](StarFluxPlus& f) { f.SetJ(500000); }},
        {"four-decimal magnitude", [](StarFluxPlus& f) { f.SetH(-4); }},
        {"error without magnitude", [](StarFluxPlus& f) { f.SetBError(500); }},
        {"error too large", [](StarFluxPlus& f) { f.SetKs(50000); f.SetKsError(99996); }},
        {"negative error", [](StarFluxPlus& f) { f.SetKs(50000); f.SetKsError(-10); }},
        {"Teff beyond range", [](StarFluxPlus& f) { f.SetTeff(500000); }},
        {"negative Teff", [](StarFluxPlus& f) { f.SetTeff(-5); }},
        {"[Fe/H] rounding to 10", [](StarFluxPlus& f) { f.SetFeH(99999); f.SetFeHError(99950); }},
        {"log g just below zero", [](StarFluxPlus& f) { f.SetLogG(-40); }},
        {"huge log g", [](StarFluxPlus& f) { f.SetLogG(INT64_MAX); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StarFluxPlus f;
        c.change(f);
        const std::string line = f.ToLine();
        StarFluxPlus back;
        ASSERT_TRUE(back.FromLine(line)) << line;
        EXPECT_EQ(back.ToLine(), line);
    }
}

// Every record built through the setters writes a line that reads back to the same record and
// the same line.
TEST(StarFluxPlusLine, GeneratedRecordsRoundTrip) {
    // The fixed seed makes the 3000 generated records the same on every run.
    std::mt19937_64 rng(20240611);
    auto pick = [&rng](Fixed4 lo, Fixed4 hi) { return std::uniform_int_distribution<Fixed4>(lo, hi)(rng); };
    // One magnitude in five is the none text; the rest lie in -45 to 40 with four decimals, so
    // many need rounding.
    auto magText = [&]() -> std::string {
        if (pick(0, 4) == 0) return "99.999";
        return Dec(pick(-450000, 400000));
    };
    // Note characters include spaces, quotes, brackets and a tab but never ';' or a line break, so
    // notes pass through the line unchanged.
    auto noteText = [&]() {
        const std::string alphabet = "abc XYZ 0123456789.,:()[]+-\"'\xc2\xb1\t";
        std::string note;
        const auto len = pick(0, 12);
        for (Fixed4 k = 0; k < len; ++k) note += alphabet[static_cast<std::size_t>(pick(0, alphabet.size() - 1))];
        return note;
    };
    // The setters' results are ignored: an error above 9.999 or an [Fe/H] pair that rounds out of
    // range is refused and leaves the default, and the round trip must hold either way.
    for (int round = 0; round < 3000; ++round) {
        StarFluxPlus f;
        f.SetUText(magText());
        f.SetG1Text(magText());
        f.SetRcText(magText());
        f.SetIcText(magText());
        f.SetJText(magText());
        f.SetHText(magText());
        f.SetBText(magText(), Dec(pick(0, 99999)));
        f.SetKsText(magText(), Dec(pick(0, 99999)));
        f.SetTeffText(std::to_string(pick(0, 400000)));
        f.SetFeHText(Dec(pick(-99999, 99999)), Dec(pick(0, 99999)));
        f.SetLogGText(Dec(pick(-200000, 200000)));
        f.SetTeffNote(noteText());
        f.SetFeHNote(noteText());

        const std::string line = f.ToLine();
        StarFluxPlus back;
        ASSERT_TRUE(back.FromLine(line)) << line;
        // Both checks are needed: reading back must give the same record, and writing that record
        // must give the same line again.
        ExpectSame(back, f);
        ASSERT_EQ(back.ToLine(), line);
    }
}

}  // namespace
