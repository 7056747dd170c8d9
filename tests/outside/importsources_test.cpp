// The import sources: the shared designation routines, one line per source built in the
// layout its parser reads, and the identifier cells of the CSV files.
//
// No catalogue file is at hand, so each line is written in the layout of its source (columns
// or fields as the parser reads them) from published values of a real star, rounded as the
// catalogue would print them; catalogue numbers the test cannot know are marked placeholders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "df_strings.h"
#include "importparsers.h"
#include "importsources.h"
#include "newlocation.h"
#include "newstar.h"
#include "stardata.h"
#include "starfluxplus.h"
#include "starmake.h"
#include "starsystem.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

using zb::ImportedData;
using zb::StringList;

const std::string kPM = "\xC2\xB1";  // "±"

using zbtest::FixedLine;

std::string Join(const std::vector<std::string>& fields, char delim) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += delim;
        line += fields[i];
    }
    return line;
}

void ExpectAstrometry(const ImportedData& row, const std::string& ra, const std::string& dec, double plx, double err) {
    EXPECT_EQ(row.raText, ra);
    EXPECT_EQ(row.decText, dec);
    EXPECT_NEAR(row.parallax, plx, 1e-9);
    EXPECT_NEAR(row.parallaxError, err, 1e-9);
}

// ---- Shared routines ----

TEST(SplitValueErrorTest, Cases) {
    const struct {
        std::string text;
        bool ok;
        double value, error;
    } cases[] = {
        {"12.3" + kPM + "0.4", true, 12.3, 0.4},
        {"12.3 " + kPM + " 0.4", true, 12.3, 0.4},
        {kPM + "0.4", false, 0, 0},
        {"12.3" + kPM, false, 0, 0},
        {"1" + kPM, false, 0, 0},
        {"12", false, 0, 0},
        {"a" + kPM + "1", false, 0, 0},
    };
    for (const auto& c : cases) {
        double v = 0.0, e = 0.0;
        EXPECT_EQ(zb::SplitValueError(c.text, v, e), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(e, c.error) << c.text;
    }
}

TEST(SplitCatalogNameTest, Cases) {
    const struct {
        const char* text;
        bool ok;
        const char *catalogue, *identifier;
    } cases[] = {
        {"GJ 551", true, "Gl", "551"},     {"GJ 1001", true, "GJ", "1001"}, {"GJ 9066", true, "Wo", "9066"},
        {"GJ 551 A", true, "GJ", "551 A"}, {"LHS 288", true, "LHS", "288"}, {"2MASSJ0123", true, "2MASS", "J0123"},
        {"A", false, "", ""},
    };
    for (const auto& c : cases) {
        std::string cat = "x", id = "y";
        EXPECT_EQ(zb::SplitCatalogName(c.text, cat, id), c.ok) << c.text;
        EXPECT_EQ(cat, c.catalogue) << c.text;
        EXPECT_EQ(id, c.identifier) << c.text;
    }
}

TEST(NormalizeCatalogNameTest, Cases) {
    const std::pair<const char*, const char*> cases[] = {
        {"LHS 0023", "LHS 23"},
        {"LEHPM 1-0345", "LEHPM 345"},
        {"2MA 0123-4567", "2MASS J0123-4567"},
        {"SCR 1845-6357", "SCR J1845-6357"},
        {"BRI 0021-0214", "BRI B0021-0214"},
        {"HB 2124-4228", "[HB88] 2124-4228"},
        {"ESO 207-61", "Ruiz 207-61"},
        {"WOLF 359", "Wolf 359"},
        {"GJ 0015", "Gl 15"},
        {"X", "X"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(zb::NormalizeCatalogName(in), out) << in;
}

// ---- Registry ----

TEST(ImportSourcesTest, TwentyDescriptions) {
    zb::InitImportSources();
    for (int i = 0; i < zb::kImportSourceCount; ++i) {
        const zb::ImportParameters& p = zb::ImportSourceAt(i);
        EXPECT_NE(p.lineParser, nullptr) << i;
        EXPECT_FALSE(p.pickerText.empty()) << i;
        EXPECT_FALSE(p.leftoverCSVName.empty()) << i;
    }
    EXPECT_THROW(zb::ImportSourceAt(20), zb::AssertionFailure);
    EXPECT_EQ(zb::ImportSourceAt(2).lineParser, zb::ImportSourceAt(3).lineParser);
    // The new reduction of Hipparcos gives its positions at J1991.25, not J2000.
    EXPECT_EQ(zb::ImportSourceAt(7).epoch, zb::Epoch::J1991_25);
    EXPECT_EQ(zb::ImportSourceAt(5).epoch, zb::Epoch::J2014);
    EXPECT_EQ(zb::ImportSourceAt(17).epoch, zb::Epoch::J2015_5);
    EXPECT_EQ(zb::ImportSourceAt(10).headerLines, 66);
    EXPECT_EQ(zb::ImportSourceAt(15).headerLines, 0);  // RAVE: header lines do not parse
    EXPECT_EQ(zb::ImportSourceAt(18).fileFilter, "Comma Separated Values (*.csv)|*.csv");
}

// ---- 0: Carnegie (semicolon fields) ----

// Proxima Centauri: position (J2000), motion and parallax of the new Hipparcos reduction,
// pmRA -3775.64, pmDec 768.16 mas/yr, parallax 771.64 +- 2.60 mas; total motion
// hypot(3775.64, 768.16) = 3852.989 mas/yr at atan2(-3775.64, 768.16) = 281.50 degrees.
std::vector<std::string> CarnegieFields() {
    return {"Proxima Cen", "14 29 42.95", "-62 40 46.1", "M5.5", "", "", "", "", "", "", "-3775.64", "0.15",
            "768.16", "0.14", "771.64", "2.60"};
}

TEST(CarnegieParserTest, Row) {
    const auto row = zb::ParseCarnegieLine(Join(CarnegieFields(), ';'));
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "14 29 42.95", "-62 40 46.1", 771.64, 2.60);
    EXPECT_EQ(row->names, StringList{"Proxima Cen"});
    EXPECT_NEAR(row->pmMagnitude, 3852.989, 0.001);
    EXPECT_NEAR(row->pmAngle, 281.50, 0.001);
    std::vector<std::string> cut = CarnegieFields();
    cut.pop_back();
    EXPECT_EQ(zb::ParseCarnegieLine(Join(cut, ';')), nullptr);
    std::vector<std::string> shortRA = CarnegieFields();
    shortRA[1] = "14 29 4";
    EXPECT_EQ(zb::ParseCarnegieLine(Join(shortRA, ';')), nullptr);
}

// ---- 1: SN 38 (tokens read from the end) ----

// SCR J1845-6357: RA 18 45 05.26, Dec -63 57 47.1 (the minus stands after the RA seconds in
// the table's text), parallax 259.45 +- 1.11 mas, motion 2664 mas/yr at 74.8 degrees (RECONS
// values, rounded); the columns between position and parallax are placeholders.
std::string SN38Line(bool minusSign) {
    return "SCR 1845-6357 AB 18 45 05.26" + std::string(minusSign ? "-" : "") +
           " 63 57 47.1 3 45 2003.51-2006.43 2.92 9 c 0 " + "\xC2\xB7" + " 0.5 1.2 a 259.45" + kPM +
           "1.11 b 2664.4" + kPM + "1.2 74.8" + kPM + "0.1 17.39 !";
}

TEST(SN38ParserTest, Row) {
    const auto row = zb::ParseSN38Line(SN38Line(true));
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "18 45 05.26", "-63 57 47.1", 259.45, 1.11);
    EXPECT_EQ(row->names, StringList{"SCR J1845-6357"});
    EXPECT_DOUBLE_EQ(row->pmMagnitude, 2664.4);
    EXPECT_DOUBLE_EQ(row->pmAngle, 74.8);
    const auto unsigned_ = zb::ParseSN38Line(SN38Line(false));
    ASSERT_NE(unsigned_, nullptr);
    EXPECT_EQ(unsigned_->decText, "63 57 47.1");  // no sign at all without the minus
}

TEST(SN38ParserTest, WalkBeforeTheFirstTokenIsRefused) {
    // Twenty tokens with every optional marker: the walk ends three tokens before the first.
    const std::string line = "63 57 47.1 3 45 2003.5 2.9 9 c 0 " + std::string("\xC2\xB7") + " 0.5 1.2 a 259.45" + kPM +
                             "1.11 b 2664.4" + kPM + "1.2 74.8" + kPM + "0.1 17.39 !";
    ASSERT_EQ(zb::SplitStrict(line, ' ').size(), 20u);
    EXPECT_EQ(zb::ParseSN38Line(line), nullptr);
    EXPECT_EQ(zb::ParseSN38Line("a b c"), nullptr);  // too few tokens
}

// ---- 2 and 3: MEarth ----

// Barnard's star: LSPM J1757+0441, GJ 699, LHS 57, NLTT 45718; J2000 position; motion of the
// new Hipparcos reduction in arcsec/yr; parallax 548.31 +- 1.51 mas; mass 0.144 and radius
// 0.196 +- 0.008 solar (published estimates, rounded).
FixedLine MEarthLine() {
    FixedLine l(170);
    l.At(1, "J1757+0441").At(13, "GJ").At(15, "699").At(22, "57").At(28, "45718");
    l.At(34, "17 57 48.50").At(46, "04 41 36.21").At(58, "-0.7986").At(66, "10.3281");
    l.At(106, "548.31").At(113, "  1.51").At(133, "0.144").At(139, " .196").At(145, " .008");
    return l;
}

TEST(MEarthParserTest, Row) {
    const auto row = zb::ParseMEarthLine(MEarthLine().Text());
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "17 57 48.50", "+04 41 36.21", 548.31, 1.51);
    EXPECT_EQ(row->names, (StringList{"LSPM J1757+0441", "GJ 699", "LHS 57", "NLTT 45718"}));
    EXPECT_NEAR(row->pmMagnitude, 10358.929, 0.001);  // hypot(798.6, 10328.1)
    EXPECT_EQ(row->massText, " 0.144");
    EXPECT_EQ(row->radiusText, " 0 .196");
    EXPECT_EQ(row->radiusErrorText, " 0 .008");
    EXPECT_EQ(zb::ParseMEarthLine(MEarthLine().Text().substr(0, 163)), nullptr);
}

TEST(MEarthParserTest, SingleDigitFieldsAndSign) {
    FixedLine l = MEarthLine();
    l.At(34, " 1  2  3.45").At(46, " 5  6  7.89");
    auto row = zb::ParseMEarthLine(l.Text());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->raText, "01 02 03.45");
    EXPECT_EQ(row->decText, "+05 06 07.89");
    // A file with a sign column before the declination keeps its sign.
    l.At(45, "-");
    row = zb::ParseMEarthLine(l.Text());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->decText, "-05 06 07.89");
}

TEST(MEarthParserTest, RefusedValuesAndBlankRadius) {
    EXPECT_EQ(zb::ParseMEarthLine(MEarthLine().At(106, "  0.00").Text()), nullptr);
    EXPECT_EQ(zb::ParseMEarthLine(MEarthLine().At(113, " -1.00").Text()), nullptr);
    const auto row = zb::ParseMEarthLine(MEarthLine().At(133, "     ").At(139, "     ").At(145, "     ").Text());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->massText, "");  // no mass, no radius: never a radius of 0
    EXPECT_EQ(row->radiusText, "");
    EXPECT_EQ(row->radiusErrorText, "");
}

// ---- 4: Ultracool database ----

// Luhman 16AB (WISE J104915.57-531906.1): RA 162.328814, Dec -53.319466 degrees (J2000),
// parallax 500.51 +- 0.11 mas, motion 2790 mas/yr at 280 degrees (published values, rounded).
FixedLine UltracoolLine() {
    FixedLine l(610);
    l.At(1, "NAME_WISE_J104915.57-531906.1").At(37, "null").At(45, "L7.5$\\geq$");
    l.At(107, "162.328814").At(118, "-53.319466").At(141, "500.51").At(149, "0.11");
    l.At(156, "2790.0").At(173, "280.0");
    return l;
}

TEST(UltracoolParserTest, Row) {
    const auto row = zb::ParseUltracoolLine(UltracoolLine().Text());
    ASSERT_NE(row, nullptr);
    // 162.328814 / 15 = 10.82192093 h = 10 h 49 min 18.915 s; 53.319466 deg = 53 deg 19 min 10.078 s
    ExpectAstrometry(*row, "10 49 18.9154", "-53 19 10.078", 500.51, 0.11);
    EXPECT_EQ(row->names, StringList{"WISE J104915.57-531906.1"});
    EXPECT_EQ(row->spectralType, "L7.5");
    EXPECT_EQ(row->pmMagnitude, 2790.0);
    EXPECT_EQ(row->V, zb::kRealNone);  // no SDSS magnitudes
    EXPECT_EQ(row->R, zb::kFixedNone);
    EXPECT_EQ(zb::ParseUltracoolLine(UltracoolLine().Text().substr(0, 600)), nullptr);
    const auto nullTypes = zb::ParseUltracoolLine(UltracoolLine().At(45, "null      ").Text());
    ASSERT_NE(nullTypes, nullptr);
    EXPECT_EQ(nullTypes->spectralType, "");
}

TEST(UltracoolParserTest, SdssMagnitudes) {
    const auto row =
        zb::ParseUltracoolLine(UltracoolLine().At(208, "15.000").At(223, "14.000").At(238, "13.200").At(253, "12.900").Text());
    ASSERT_NE(row, nullptr);
    // Lupton (2005): V = g - 0.5784 (g - r) - 0.0038 = 14.4178 without u.
    EXPECT_NEAR(row->V, 14.4178, 1e-9);
    EXPECT_NE(row->R, zb::kFixedNone);
    EXPECT_NE(row->I, zb::kFixedNone);
}

// ---- 5: URAT ----

// Barnard's star in URAT's layout (epoch 2014): RA 269.4521, Dec 4.6934 degrees; parallax
// 548.3 +- 1.5 mas; pmRA -798.6, pmDec 10328.1 mas/yr. The UPC number is a placeholder.
FixedLine URATLine() {
    FixedLine l(150);
    l.At(1, "  1234").At(8, "269.4521000").At(20, "  4.6934000").At(32, "Barnard's Star").At(63, "9.511");
    l.At(82, " 548.3").At(89, "  1.5").At(95, " -798.6").At(109, "10328.1");
    return l;
}

TEST(URATParserTest, Row) {
    const auto row = zb::ParseURATLine(URATLine().Text());
    ASSERT_NE(row, nullptr);
    // 269.4521 / 15 = 17.96347333 h = 17 h 57 min 48.504 s; 4.6934 deg = 4 deg 41 min 36.24 s
    ExpectAstrometry(*row, "17 57 48.5040", "+04 41 36.240", 548.3, 1.5);
    EXPECT_EQ(row->names, (StringList{"UPC 1234", "Barnard's Star"}));
    EXPECT_EQ(zb::ParseURATLine(URATLine().Text().substr(0, 149)), nullptr);
    EXPECT_NE(zb::ParseURATLine(URATLine().At(89, " 40.0").Text()), nullptr);
    EXPECT_EQ(zb::ParseURATLine(URATLine().At(89, " 40.1").Text()), nullptr);
}

// ---- 6: SN 35 ----

// LHS 288 (SCR-era RECONS star): RA 10 44 21.2, Dec -61 12 36; motion 1.643"/yr at 348.1
// degrees; parallax 208.95 +- 2.73 mas; V 13.90, R 12.33, I 10.40 (published, rounded).
FixedLine SN35Line() {
    FixedLine l(131);
    l.At(1, "LHS 0288").At(20, "10 44 21.2").At(31, "-61 12 36").At(41, "1.643").At(47, "348.1");
    l.At(56, "208.95").At(69, "2.73").At(111, "13.90").At(118, "12.33").At(125, "10.40");
    return l;
}

TEST(SN35ParserTest, Row) {
    const auto row = zb::ParseSN35Line(SN35Line().Text());
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "10 44 21.2", "-61 12 36", 208.95, 2.73);
    EXPECT_EQ(row->names, StringList{"LHS 288"});
    EXPECT_DOUBLE_EQ(row->pmMagnitude, 1643.0);
    EXPECT_DOUBLE_EQ(row->pmAngle, 348.1);
    EXPECT_DOUBLE_EQ(row->V, 13.90);
    EXPECT_EQ(row->R, 123300);
    EXPECT_EQ(row->I, 104000);
    EXPECT_EQ(zb::ParseSN35Line(SN35Line().Text().substr(0, 129)), nullptr);
}

// ---- 7: New Hipparcos ----

// Barnard's star, HIP 87937: the Hipparcos J1991.25 position 269.45402305, +4.66828815 degrees
// in radians (4.7028598850, 0.0814769986), parallax 548.31 +- 1.51 mas, pmRA -798.58, pmDec
// 10328.12 mas/yr (new reduction), Hp 9.4974 (placeholder magnitude).
FixedLine NewHipparcosLine() {
    FixedLine l(276);
    l.At(1, " 87937").At(16, "4.7028598850").At(30, "0.0814769986").At(44, " 548.31");
    l.At(52, " -798.58").At(61, "10328.12").At(84, "  1.51").At(130, " 9.4974");
    return l;
}

TEST(NewHipparcosParserTest, Row) {
    const auto row = zb::ParseNewHipparcosLine(NewHipparcosLine().Text());
    ASSERT_NE(row, nullptr);
    // 269.45402305 / 15 = 17.96360154 h = 17 h 57 min 48.9655 s; 4.66828815 deg = 4 deg 40 min 05.837 s
    ExpectAstrometry(*row, "17 57 48.9655", "+04 40 05.837", 548.31, 1.51);
    EXPECT_EQ(row->names, StringList{"Hip 87937"});
    EXPECT_NEAR(row->pmMagnitude, 10358.9475, 0.0001);
    EXPECT_EQ(zb::ParseNewHipparcosLine(NewHipparcosLine().Text().substr(0, 139)), nullptr);
}

// ---- 8: White dwarfs ----

// van Maanen 2 (WD 0046+051, EG 5): B1950 position 00 46 30.4, +05 09 30 (rounded); DZ7.5;
// V 12.37, B-V 0.55, U-B 0.07; motion
// 2.978"/yr at 155.5 degrees; parallax 0.2318 +- 0.0020 arcsec.
FixedLine WhiteDwarfLine() {
    FixedLine l(212);
    l.At(2, "0046+051").At(13, "004630.4").At(22, "+050930").At(31, "DZ7.5").At(47, "0049099+05231");
    l.At(61, "WOLF 28").At(73, "12.37").At(80, "V").At(82, "0.55").At(92, "0.07");
    l.At(162, "2.978").At(170, "155.5").At(200, "0.2318").At(207, ".002");
    return l;
}

TEST(WhiteDwarfParserTest, Row) {
    const auto row = zb::ParseWhiteDwarfLine(WhiteDwarfLine().Text());
    ASSERT_NE(row, nullptr);
    // Both parallax and error are arcseconds in the file: 231.8 and 2.0 mas.
    ExpectAstrometry(*row, "004630.4", "+050930", 231.8, 2.0);
    EXPECT_TRUE(row->b1950);
    EXPECT_EQ(row->names, (StringList{"WD 0046+051", "Wolf 28"}));  // the 2MASS text is not 14 long
    EXPECT_EQ(row->spectralType, "DZ7.5");
    EXPECT_DOUBLE_EQ(row->V, 12.37);
    EXPECT_EQ(row->B, 129200);  // V + (B-V)
    EXPECT_EQ(row->U, 129900);  // (U-B) + B
    EXPECT_DOUBLE_EQ(row->pmMagnitude, 2978.0);
    EXPECT_DOUBLE_EQ(row->pmAngle, 155.5);
    EXPECT_EQ(zb::ParseWhiteDwarfLine(WhiteDwarfLine().Text().substr(0, 210)), nullptr);
}

TEST(WhiteDwarfParserTest, BandB) {
    const auto row = zb::ParseWhiteDwarfLine(WhiteDwarfLine().At(47, "0049099+052319").At(80, "B").Text());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->names, (StringList{"WD 0046+051", "2MASS J0049099+052319", "Wolf 28"}));
    EXPECT_EQ(row->B, 123700);  // the magnitude as B; the colour is not used
    EXPECT_EQ(row->V, zb::kRealNone);
    EXPECT_EQ(row->U, 124400);
}

// ---- 9: SN 35, table 2 ----

FixedLine SN35Table2Line(const std::string& method) {
    // LHS 288 again, with a trigonometric distance of 4.79 +- 0.06 pc and placeholder plate
    // and CCD distances.
    FixedLine l(100);
    l.At(1, "LHS 288").At(16, "10 44 21.2").At(27, "-61 12 36").At(37, " 5.10").At(47, "0.80");
    l.At(73, " 4.79").At(81, " 0.06").At(96, method);
    return l;
}

TEST(SN35Table2ParserTest, MethodChoosesThePair) {
    auto row = zb::ParseSN35Table2Line(SN35Table2Line("trg").Text());
    ASSERT_NE(row, nullptr);
    // 1000 / 4.79 = 208.768; error max(1000/4.73 - 208.768, 208.768 - 1000/4.85) = 2.648
    EXPECT_NEAR(row->parallax, 208.768, 0.001);
    EXPECT_NEAR(row->parallaxError, 2.648, 0.001);
    row = zb::ParseSN35Table2Line(SN35Table2Line("plt").Text());
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->parallax, 196.078, 0.001);
    EXPECT_EQ(zb::ParseSN35Table2Line(SN35Table2Line("ccd").Text()), nullptr);  // the CCD pair is blank
    EXPECT_EQ(zb::ParseSN35Table2Line(SN35Table2Line("xyz").Text()), nullptr);
    EXPECT_EQ(zb::ParseSN35Table2Line(SN35Table2Line("trg").Text().substr(0, 97)), nullptr);
    // An error reaching the distance is refused.
    EXPECT_EQ(zb::ParseSN35Table2Line(SN35Table2Line("trg").At(81, " 4.79").Text()), nullptr);
}

// ---- 10: Bright M dwarfs ----

// GJ 15 A (PM J00183+4401, HIP 1475): RA 4.595354, Dec 44.022956 degrees; motion 2.889, 0.410
// arcsec/yr; trigonometric parallax 0.2788 +- 0.0008 arcsec; V 8.13; photometric parallax
// 0.2500 +- 0.0500 arcsec (placeholder).
FixedLine BrightMLine() {
    FixedLine l(150);
    l.At(2, "00183+4401").At(15, "1475").At(24, "Gl 15A").At(42, "4.595354").At(53, "44.022956");
    l.At(64, " 2.889").At(70, "  0.410").At(79, "0.2788").At(86, "0.0008").At(112, " 8.13");
    l.At(119, "0.2500").At(127, "0.0001");
    return l;
}

TEST(BrightMDwarfParserTest, OnlyTheTrigonometricParallaxIsTaken) {
    const auto row = zb::ParseBrightMDwarfLine(BrightMLine().Text());
    ASSERT_NE(row, nullptr);
    // 4.595354 / 15 h = 0 h 18 min 22.885 s; 44.022956 deg = 44 deg 01 min 22.642 s
    ExpectAstrometry(*row, "00 18 22.8850", "+44 01 22.642", 278.8, 0.8);  // not the photometric one
    EXPECT_EQ(row->names, (StringList{"PM J00183+4401", "Hip 1475", "Gl 15A"}));
    EXPECT_DOUBLE_EQ(row->V, 8.13);
    // Most rows have only the photometric estimate: no row.
    EXPECT_EQ(zb::ParseBrightMDwarfLine(BrightMLine().At(79, "       ").At(86, "       ").Text()), nullptr);
    EXPECT_EQ(zb::ParseBrightMDwarfLine(BrightMLine().Text().substr(0, 146)), nullptr);
}

// ---- 11: UCAC4 nearby stars ----

// GJ 15 A with a photometric distance of 3.59 +- 0.10 pc (placeholder).
FixedLine UCAC4Line() {
    FixedLine l(190);
    l.At(1, "GJ 015A").At(27, "  4.595354").At(39, " 44.022956").At(51, " 2888.9").At(66, "  409.5");
    l.At(79, "  9.63").At(86, "  8.13").At(163, " 3.59").At(169, "0.10");
    return l;
}

TEST(UCAC4NearbyParserTest, Row) {
    auto row = zb::ParseUCAC4NearbyLine(UCAC4Line().Text());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->names, StringList{"Gl 15A"});  // "GJ 0" becomes "Gl "
    EXPECT_NEAR(row->parallax, 278.552, 0.001);  // 1000 / 3.59
    EXPECT_EQ(row->B, 96300);
    EXPECT_DOUBLE_EQ(row->V, 8.13);
    EXPECT_EQ(zb::ParseUCAC4NearbyLine(UCAC4Line().Text().substr(0, 184)), nullptr);
    row = zb::ParseUCAC4NearbyLine(UCAC4Line().At(1, "LHS 0023 ").Text());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->names, StringList{"LHS 023"});  // one zero removed
}

// ---- 12: SN 39 ----

// WD 0141-675 (a white dwarf of the sample): position 01 43 00.98 -67 18 30.3, parallax
// 102.77 +- 0.85 mas, motion 1048.6 mas/yr at 199.6 degrees (published values, rounded);
// the middle columns are placeholders.
std::string SN39Line() {
    return "WD0141-675 01 43 00.98 -67 18 30.3 2 V 44 18 2.89 2006.71-2015.56 1.47 0.21 102.77" + kPM +
           "0.85 1048.6" + kPM + "0.7 9.7 199.6" + kPM + "0.1 X    padding for the line length";
}

TEST(SN39ParserTest, Row) {
    ASSERT_GE(SN39Line().size(), 120u);
    const auto row = zb::ParseSN39Line(SN39Line());
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "01 43 00.98", "-67 18 30.3", 102.77, 0.85);
    EXPECT_EQ(row->names, StringList{"WD 0141-675"});
    EXPECT_DOUBLE_EQ(row->pmMagnitude, 1048.6);
    EXPECT_DOUBLE_EQ(row->pmAngle, 199.6);
    EXPECT_EQ(zb::ParseSN39Line(SN39Line().substr(0, 119)), nullptr);
}

// ---- 13: GALEX ----

FixedLine GALEXLine(const std::string& d, const std::string& p) {
    // GJ 15 A with its motion in mas/yr; distance and percent error are the Part's worked case.
    FixedLine l(245);
    l.At(1, "J001822.8+440122.6").At(21, "GJ 15A").At(31, "1.0").At(59, "  4.595354").At(71, " 44.022956");
    l.At(215, d).At(220, p).At(225, " 2888.9").At(234, "  409.5");
    return l;
}

TEST(GALEXParserTest, DistanceAndPercent) {
    const auto row = zb::ParseGALEXLine(GALEXLine("20.0", "10.0").Text());
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->parallax, 50.0);
    EXPECT_NEAR(row->parallaxError, 5.556, 0.001);  // 50 x 0.1 / 0.9
    EXPECT_EQ(row->names, StringList{"GJ 15A"});  // "15A" is no number: no Gl
    EXPECT_EQ(row->spectralType, "M1.0V");
    for (const auto& [d, p] : std::vector<std::pair<std::string, std::string>>{
             {" 0.0", "10.0"}, {"-5.0", "10.0"}, {"20.0", " 100"}, {"20.0", " 150"}, {"20.0", "-5.0"}, {"20.0", " 0.0"}}) {
        EXPECT_EQ(zb::ParseGALEXLine(GALEXLine(d, p).Text()), nullptr) << d << " " << p;
    }
    EXPECT_EQ(zb::ParseGALEXLine(GALEXLine("20.0", "10.0").Text().substr(0, 240)), nullptr);
}

// ---- 14: CONCH-SHELL ----

// GJ 15 A (LSPM J0018+4401, HIP 1475, 2MASS J00182256+4401222): parallax 0.2788 +- 0.0008
// arcsec, motion 2.889, 0.410 arcsec/yr; B 9.63 +- 0.02, V 8.13 +- 0.01, Teff 3600 K (published,
// rounded); the Tycho-2 number is a placeholder.
FixedLine CONCHLine() {
    FixedLine l(380);
    l.At(4, "I00183+4401").At(18, "  1475").At(25, "2795").At(30, "0123").At(35, "1");
    l.At(37, "00 18 22.8").At(48, "+44 01 22").At(58, "0.2788").At(65, "0.0008");
    l.At(77, " 2.889").At(84, " 0.410").At(103, "9.630").At(109, "0.020").At(115, "8.130").At(121, "0.010");
    l.At(201, "M1").At(204, "V").At(310, "3600").At(359, "00182256+4401222");
    return l;
}

TEST(CONCHSHELLParserTest, Row) {
    const auto row = zb::ParseCONCHSHELLLine(CONCHLine().Text());
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "00 18 22.8", "+44 01 22", 278.8, 0.8);
    EXPECT_EQ(row->names, (StringList{"LSPM J0018+4401", "2MASS J00182256+4401222", "Tyc 2795-0123-1", "Hip 1475"}));
    EXPECT_NEAR(row->pmMagnitude, 2917.948, 0.001);  // hypot(2889, 410) mas/yr, read as arcsec/yr
    EXPECT_EQ(row->B, 96300);
    EXPECT_DOUBLE_EQ(row->V, 8.13);
    EXPECT_EQ(row->teff, 3600);
    EXPECT_EQ(row->spectralType, "M1J");
    EXPECT_EQ(zb::ParseCONCHSHELLLine(CONCHLine().Text().substr(0, 373)), nullptr);
}

TEST(CONCHSHELLParserTest, PhotometryIsOptionalAndBlankTychoIsNoName) {
    FixedLine l = CONCHLine();
    for (int column : {103, 109, 115, 121, 310}) l.At(column, "     ");
    l.At(25, "    ").At(30, "    ").At(35, " ");
    const auto row = zb::ParseCONCHSHELLLine(l.Text());
    ASSERT_NE(row, nullptr);  // kept for its parallax
    EXPECT_EQ(row->B, zb::kFixedNone);
    EXPECT_EQ(row->V, zb::kRealNone);
    EXPECT_EQ(row->teff, 0);
    EXPECT_EQ(row->names, (StringList{"LSPM J0018+4401", "2MASS J00182256+4401222", "Hip 1475"}));
    // The identifier cells keep their places without the Tycho-2 name.
    EXPECT_EQ(zb::CONCHSHELLIDCells(row->names),
              (StringList{"LSPM J0018+4401", "2MASS J00182256+4401222", "", "Hip 1475"}));
    // A motion given in mas/yr where arcsec/yr is read is refused (above 15"/yr).
    EXPECT_EQ(zb::ParseCONCHSHELLLine(CONCHLine().At(77, "2888.9").Text()), nullptr);
}

// ---- 15: RAVE ----

// The RAVE DR5 layout with values of HD 10700 (tau Ceti, HIP 8102, 2MASS J01440402-1556141):
// RA 26.017014, Dec -15.937480 degrees, radial velocity -16.7 km/s, parallax 273.96 +- 0.17
// mas, V 3.50; the three Teff values, the RAVE, UCAC4 and Tycho-2 numbers are placeholders.
std::vector<std::string> RAVEFields() {
    std::vector<std::string> f(40);
    f[0] = "026.017014";
    f[1] = "-15.937480";
    f[2] = "J014404.1-155615";
    f[3] = "-16.7";
    f[5] = "5344";
    f[6] = "5290";
    f[11] = "5400";
    f[17] = "273.96";
    f[18] = "0.17";
    f[27] = "8102";
    f[28] = "5855-01930-1";
    f[29] = "371-001234";
    f[30] = "01440402-1556141";
    f[33] = "3.50";
    f[34] = "0.01";
    f[38] = "";
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i].empty()) f[i] = std::string(8, ' ');  // blank columns of the extract
    }
    return f;
}

TEST(RAVEParserTest, Row) {
    const std::string line = Join(RAVEFields(), ';');
    ASSERT_GE(line.size(), 308u);
    const auto row = zb::ParseRAVELine(line);
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->parallax, 273.96, 1e-9);
    EXPECT_DOUBLE_EQ(row->radialVelocity, -16.7);
    EXPECT_EQ(row->teff, 5345);  // (5344 + 5290 + 5400) / 3 = 5344.67
    EXPECT_EQ(row->names, (StringList{"RAVE J014404.1-155615", "UCAC4 371-001234", "2MASS J01440402-1556141",
                                      "Tyc 5855-01930-1", "Hip 8102"}));
    EXPECT_EQ(zb::RAVEIDCells(row->names),
              (StringList{"RAVE J014404.1-155615", "UCAC4 371-001234", "2MASS J01440402-1556141",
                          "Tyc 5855-01930-1", "", "Hip 8102"}));
    EXPECT_EQ(zb::ParseRAVELine(line.substr(0, 307)), nullptr);
    std::vector<std::string> noThird = RAVEFields();
    noThird[11] = "0";
    const auto two = zb::ParseRAVELine(Join(noThird, ';') + std::string(10, ' '));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->teff, 5317);  // (5344 + 5290) / 2
    // Header lines of an extract, whatever their number, give no row.
    EXPECT_EQ(zb::ParseRAVELine("#RESOURCE=yCat_3279" + std::string(400, ' ')), nullptr);
    EXPECT_EQ(zb::ParseRAVELine(Join(std::vector<std::string>(40, "RAJ2000      "), ';')), nullptr);
}

// ---- 16: NOFS ----

// LHS 2065 (2MASS J08533619-0329321, M9): RA 08 53 36.19, Dec -03 29 32.1; motion 551 mas/yr at
// 249.4 degrees; parallax 116.8 +- 0.6 mas (published, rounded).
FixedLine NOFSLine() {
    FixedLine l(165);
    l.At(1, "08533619-0329321").At(18, "LHS 2065").At(39, "08 53 36.19").At(51, "-").At(53, "03 29 32.1");
    l.At(118, "551.0").At(129, "249.4").At(139, "116.8").At(146, "0.6");
    return l;
}

TEST(NOFSParserTest, Row) {
    const auto row = zb::ParseNOFSLine(NOFSLine().Text());
    ASSERT_NE(row, nullptr);
    ExpectAstrometry(*row, "08 53 36.19", "-03 29 32.1", 116.8, 0.6);
    EXPECT_EQ(row->names, (StringList{"2MASS J08533619-0329321", "LHS 2065"}));
    EXPECT_EQ(zb::NOFSIDCells(row->names), (StringList{"2MASS J08533619-0329321", "LHS 2065"}));
    EXPECT_EQ(zb::ParseNOFSLine(NOFSLine().Text().substr(0, 161)), nullptr);
    const auto no2MASS = zb::ParseNOFSLine(NOFSLine().At(1, "                ").Text());
    ASSERT_NE(no2MASS, nullptr);
    EXPECT_EQ(no2MASS->names, StringList{"LHS 2065"});  // never a bare "2MASS J"
    EXPECT_EQ(zb::NOFSIDCells(no2MASS->names), (StringList{"", "LHS 2065"}));
}

// ---- 17: URAT South (TeX) ----

FixedLine URATSLine(bool wide) {
    // Proxima Centauri: RA 217.428946, Dec -62.679485 degrees, parallax 768.5 +- 1.0 mas, pmRA
    // -3781.3, pmDec 769.8 mas/yr (Gaia-era values, rounded).
    const int s = wide ? 5 : 0, t = wide ? 6 : 0;
    FixedLine l(250);
    l.At(1, "Proxima   Cen");
    l.At(wide ? 32 : 27, "&");
    l.At(29 + s, "217.428946").At(44 + s, "-62.679485").At(95 + t, "768.5").At(106 + t, "1.0");
    l.At(123 + t, "-3781.3").At(143 + t, "769.8").At(204 + t, "11.13");
    return l;
}

TEST(URATSouthParserTest, BothLayouts) {
    for (bool wide : {false, true}) {
        const auto row = zb::ParseURATSouthLine(URATSLine(wide).Text());
        ASSERT_NE(row, nullptr) << wide;
        // 217.428946 / 15 h = 14 h 29 min 42.9470 s; 62.679485 deg = 62 deg 40 min 46.146 s
        ExpectAstrometry(*row, "14 29 42.9470", "-62 40 46.146", 768.5, 1.0);
        EXPECT_EQ(row->names, StringList{"Proxima Cen"});
        EXPECT_DOUBLE_EQ(row->V, 11.13);
    }
    EXPECT_EQ(zb::ParseURATSouthLine(URATSLine(false).Text().substr(0, 242)), nullptr);
}

// ---- 18: HIPP4 (semicolon fields) ----

std::vector<std::string> HIPP4Fields() {
    // Luhman 16A in the HIPP4 layout; field 25 names the parallax source.
    std::vector<std::string> f(48, "null");
    f[0] = "WISE J1049-5319A";
    f[1] = "162.3288";
    f[2] = "-53.3195";
    f[4] = "Luhman 16A";
    f[11] = "WISE J104915.57-531906.1";
    f[21] = " ";
    f[22] = "2MASS J10491891-5319063";
    f[23] = "500.51";
    f[24] = "0.11";
    f[25] = "DR2";
    f[26] = "-2762.16";
    f[28] = "354.12";
    f[32] = "162.3288";
    f[33] = "-53.3195";
    f[34] = "5353626573555863424";
    f[40] = "null";
    f[42] = "L7.5";
    f[44] = "Cl* X 1|*  Lum 16|WISE J104915.57-531906.1|EQ J1049-5319|Luhman 16";
    return f;
}

TEST(HIPP4ParserTest, Row) {
    const auto row = zb::ParseHIPP4Line(Join(HIPP4Fields(), ';'));
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->parallax, 500.539, 1e-9);  // Gaia DR2 parallaxes are raised by 0.029 mas
    EXPECT_EQ(row->rowSource, "Gaia DR2");
    EXPECT_EQ(row->spectralType, "?\?/L7.5");
    EXPECT_EQ(row->names, (StringList{"Gaia DR2 5353626573555863424", "WISE J104915.57-531906.1", "Luhman 16A",
                                      "2MASS J10491891-5319063", "Luhman 16", "WISE J1049-5319A"}));
    std::vector<std::string> cut = HIPP4Fields();
    cut.pop_back();
    EXPECT_EQ(zb::ParseHIPP4Line(Join(cut, ';')), nullptr);
}

// ---- 19: 20-pc census (comma fields) ----

TEST(Kirk20Test, SpectralTypes) {
    const struct {
        const char *number, *flag, *type;
    } cases[] = {{"-3", "", "M7"},   {"5.5", "", "L5.5"}, {"15", "", "T5"},    {"21", "", "Y1"},
                 {"-9", "", ""},     {"2", "S", "sdL2"},  {"-1.5", "M", "M8.5J"}, {"x", "", ""}};
    for (const auto& c : cases) EXPECT_EQ(zb::Kirk20SpectralType(c.number, c.flag), c.type) << c.number;
    EXPECT_EQ(zb::Kirk20ParallaxSource("G"), "Gaia DR2");
    EXPECT_EQ(zb::Kirk20ParallaxSource("g"), "Gaia DR2");
    EXPECT_EQ(zb::Kirk20ParallaxSource("GX"), "Kirk20");
    EXPECT_EQ(zb::Kirk20ParallaxSource("?"), "Kirk20");
    EXPECT_EQ(zb::Kirk20ParallaxSource(""), "Kirk20");
    EXPECT_EQ(zb::Kirk20ParallaxSource("W"), "Best20");
}

std::vector<std::string> Kirk20Fields(const std::string& code) {
    // Luhman 16A: type L7.5 (7.5), parallax 501.557 +- 0.082 mas, pmRA -2762.16, pmDec +354.12.
    std::vector<std::string> f(53);
    f[4] = "7.5";
    f[6] = "501.557";
    f[7] = "0.082";
    f[8] = "-2762.16";
    f[10] = "";
    f[12] = "354.12";
    f[13] = code;
    f[16] = "10.73";
    f[18] = "9.56";
    f[22] = "8.84";
    f[23] = "0.02";
    f[25] = "162.3288";
    f[26] = "-53.3195";
    f[52] = " Luhman 16A ";
    return f;
}

TEST(Kirk20Test, Row) {
    auto row = zb::ParseKirk20Line(Join(Kirk20Fields("G"), ','));
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->parallax, 501.586, 1e-9);
    EXPECT_EQ(row->rowSource, "Gaia DR2");
    EXPECT_EQ(row->spectralType, "L7.5");
    EXPECT_EQ(row->names, StringList{"Luhman 16A"});
    EXPECT_EQ(row->J, 107300);
    EXPECT_EQ(row->K, 88400);
    EXPECT_EQ(row->KError, 200);
    row = zb::ParseKirk20Line(Join(Kirk20Fields("GX"), ','));
    ASSERT_NE(row, nullptr);
    EXPECT_NEAR(row->parallax, 501.557, 1e-9);
    EXPECT_EQ(row->rowSource, "Kirk20");
    std::vector<std::string> blankName = Kirk20Fields("W");
    blankName[52] = "  ";
    row = zb::ParseKirk20Line(Join(blankName, ','));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->names.empty());  // a blank name is never added
    std::vector<std::string> cut = Kirk20Fields("G");
    cut.pop_back();
    EXPECT_EQ(zb::ParseKirk20Line(Join(cut, ',')), nullptr);
}

// ---- Quoted fields of the delimited sources ----

// A field in double quotes may hold the delimiter (and "" for a quote): it stays one field, so
// no later field moves. Each case quotes a name field of a row built above and checks that the
// name comes out whole and a field after it (the parallax) still reads.
TEST(DelimitedSourcesTest, AQuotedFieldHoldsTheDelimiterAndShiftsNothing) {
    struct Case {
        const char* source;
        std::vector<std::string> fields;
        char delim;
        std::size_t quoted;    // the field given in quotes
        std::string text;      // its text, holding the delimiter
        std::string written;   // as the file writes it
        zb::ImportLineParser parse;
        std::string name;      // the row's name made from it
        double parallax;
    };
    std::vector<std::string> rave = RAVEFields();
    rave[30] = std::string(8, ' ');  // no 2MASS name, so the DENIS name is the third
    const std::vector<Case> cases = {
        {"Carnegie", CarnegieFields(), ';', 0, "Proxima; Cen", "\"Proxima; Cen\"", zb::ParseCarnegieLine,
         "Proxima; Cen", 771.64},
        {"RAVE", rave, ';', 38, "J0144; 04", "\"J0144; 04\"", zb::ParseRAVELine, "DENIS J0144; 04", 273.96},
        {"HIPP4", HIPP4Fields(), ';', 0, "WISE \"J1049\";A", "\"WISE \"\"J1049\"\";A\"", zb::ParseHIPP4Line,
         "WISE \"J1049\";A", 500.539},
        {"20-pc census", Kirk20Fields("G"), ',', 52, "Luhman 16A, B", "\"Luhman 16A, B\"", zb::ParseKirk20Line,
         "Luhman 16A, B", 501.586},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::vector<std::string> fields = c.fields;
        fields[c.quoted] = c.written;
        const std::string line = Join(fields, c.delim);
        ASSERT_NE(c.text.find(c.delim), std::string::npos);
        const auto row = c.parse(line);
        ASSERT_NE(row, nullptr);
        EXPECT_NE(std::find(row->names.begin(), row->names.end(), c.name), row->names.end())
            << zb::JoinDelimited(row->names, '|');
        EXPECT_NEAR(row->parallax, c.parallax, 1e-9);
    }
}

// ---- A byte-order mark in front of a file ----

// An editor may put a UTF-8 byte-order mark in front of a file. For a source without header
// lines it stands before the first row: that row must read as the same row does further down
// (not dropped, no mark in its name).
TEST(ImportFilesTest, AByteOrderMarkCostsTheFirstRowNothing) {
    zb::InitImportSources();
    const std::vector<std::pair<int, std::string>> cases = {
        {1, SN38Line(true)},           {2, MEarthLine().Text()},        {3, MEarthLine().Text()},
        {5, URATLine().Text()},        {6, SN35Line().Text()},          {7, NewHipparcosLine().Text()},
        {8, WhiteDwarfLine().Text()},  {9, SN35Table2Line("trg").Text()}, {11, UCAC4Line().Text()},
        {12, SN39Line()},              {13, GALEXLine("20", "10").Text()}, {14, CONCHLine().Text()},
        {15, Join(RAVEFields(), ';')},
    };
    zbtest::TempDir dir("zb-import-bom");
    for (const auto& [position, line] : cases) {
        SCOPED_TRACE(position);
        const zb::ImportParameters& source = zb::ImportSourceAt(position);
        ASSERT_EQ(source.headerLines, 0);
        ASSERT_NE(source.lineParser(line), nullptr) << "the case's line is a row";
        const std::string file = dir.File("source" + std::to_string(position) + ".txt");
        zbtest::WriteWholeFile(file, "\xEF\xBB\xBF" + line + "\r\n" + line + "\r\n");
        zb::ImportedDataList list(&source);
        ASSERT_TRUE(list.LoadFromFile(file));
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Row(0).names, list.Row(1).names);
        EXPECT_EQ(list.Row(0).raText, list.Row(1).raText);
        EXPECT_EQ(list.Row(0).parallax, list.Row(1).parallax);
    }
}

// ---- Identifier cells of the other builders ----

TEST(IDCellsTest, CellsFollowThePrefixes) {
    EXPECT_EQ(zb::MEarthIDCells({}), (StringList{"", "", "", ""}));
    // A blank LSPM field shifts nothing.
    EXPECT_EQ(zb::MEarthIDCells({"GJ 699", "LHS 57"}), (StringList{"", "GJ 699", "LHS 57", ""}));
    EXPECT_EQ(zb::MEarthIDCells({"LSPM J1757+0441", "NLTT 45718"}), (StringList{"LSPM J1757+0441", "", "", "NLTT 45718"}));
    // A missing UPC number leaves the other name in its own cell.
    EXPECT_EQ(zb::URATIDCells({"Barnard's Star"}), (StringList{"", "Barnard's Star"}));
    EXPECT_EQ(zb::URATIDCells({"UPC 1234", "Barnard's Star"}), (StringList{"UPC 1234", "Barnard's Star"}));
    EXPECT_EQ(zb::WhiteDwarfIDCells({"WD 0046+051", "Wolf 28"}), (StringList{"WD 0046+051", "", "Wolf 28"}));
    EXPECT_EQ(zb::BrightMDwarfIDCells({"PM J00183+4401", "Gl 15A"}), (StringList{"PM J00183+4401", "", "Gl 15A"}));
    EXPECT_EQ(zb::RAVEIDCells({"RAVE J1", "UCAC4 1", "2MASS J1"}), (StringList{"RAVE J1", "UCAC4 1", "2MASS J1", "", "", ""}));
}

// ---- Whole loads through the registry ----

TEST(ImportSourcesTest, CSVOfAParsedSource) {
    const zb::ImportParameters& p = zb::ImportSourceAt(14);
    zb::TextLines lines(CONCHLine().Text() + "\n" + CONCHLine().Text().substr(0, 300) + "\n");
    zb::ImportedDataList list(&p);
    ASSERT_TRUE(list.LoadFromLines(lines));
    ASSERT_EQ(list.Count(), 1);
    int rows = 0;
    const std::string csv = list.CSVText(true, rows);
    EXPECT_EQ(rows, 1);
    // Golden line written by hand from the row above: four identifier cells, astrometry, B,
    // V with R and I (none), Teff, then the three flags.
    EXPECT_NE(csv.find("\r\nLSPM J0018+4401,2MASS J00182256+4401222,Tyc 2795-0123-1,Hip 1475,00 18 22.8,+44 01 22,"
                       "278.800,0.800,2917.948,81.92,9.630,0.020,8.130,0.010,,,3600,False,False,False\r\n"),
              std::string::npos)
        << csv;
}

// ---- Damaged lines ----

// Every valid line above, cut at every length and with bytes overwritten, through every parser:
// no parser reads outside its line (the sanitizer run checks that), and a row that comes out
// never holds a value out of range.
TEST(ImportSourcesTest, DamagedLinesNeverBreakTheParsers) {
    const std::vector<std::string> lines = {
        Join(CarnegieFields(), ';'), SN38Line(true), MEarthLine().Text(), UltracoolLine().Text(),
        URATLine().Text(), SN35Line().Text(), NewHipparcosLine().Text(), WhiteDwarfLine().Text(),
        SN35Table2Line("trg").Text(), BrightMLine().Text(), UCAC4Line().Text(), SN39Line(),
        GALEXLine("20.0", "10.0").Text(), CONCHLine().Text(), Join(RAVEFields(), ';'), NOFSLine().Text(),
        URATSLine(true).Text(), Join(HIPP4Fields(), ';'), Join(Kirk20Fields("G"), ',')};
    std::uint64_t state = 26;
    auto next = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33);
    };
    const char noise[] = {' ', '-', '+', '.', '0', '9', ';', ',', '&', '\xC2', '\xB1', 'e', 'n', '!'};
    int rows = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> damaged;
        for (std::size_t cut = 0; cut <= line.size(); ++cut) damaged.push_back(line.substr(0, cut));
        for (int k = 0; k < 200; ++k) {
            std::string d = line;
            for (int n = 0; n < 3; ++n) d[next() % d.size()] = noise[next() % sizeof noise];
            damaged.push_back(d);
        }
        for (const std::string& d : damaged) {
            for (int source = 0; source < zb::kImportSourceCount; ++source) {
                std::unique_ptr<ImportedData> row;
                try {
                    row = zb::ImportSourceAt(source).lineParser(d);
                } catch (const zb::ArithmeticError&) {
                    continue;  // the loader drops such a line
                }
                if (!row) continue;
                ++rows;
                ASSERT_TRUE(std::isfinite(row->parallax) && std::isfinite(row->parallaxError)) << source << " " << d;
                ASSERT_TRUE(row->pmMagnitude >= 0.0 && row->pmMagnitude <= 15000.0) << source << " " << d;
                for (const std::string& name : row->names) ASSERT_FALSE(zb::IsBlank(name)) << source << " " << d;
            }
        }
    }
    EXPECT_GT(rows, 0);
}

// ---- Every source: one realistic line each ----

// The line of each picker position, in the layout its parser reads.
std::vector<std::string> OneLinePerSource() {
    // MEarth's radius columns as the table prints them (two decimals' room, as 0.196 and 0.008).
    const std::string mearth = MEarthLine().At(139, "0.196").At(145, "0.008").Text();
    return {Join(CarnegieFields(), ';'), SN38Line(true), mearth, mearth, UltracoolLine().Text(),
            URATLine().Text(), SN35Line().Text(), NewHipparcosLine().Text(), WhiteDwarfLine().Text(),
            SN35Table2Line("trg").Text(), BrightMLine().Text(), UCAC4Line().Text(), SN39Line(),
            GALEXLine("20.0", "10.0").Text(), CONCHLine().Text(), Join(RAVEFields(), ';'), NOFSLine().Text(),
            URATSLine(true).Text(), Join(HIPP4Fields(), ';'), Join(Kirk20Fields("G"), ',')};
}

TEST(ImportSourcesTest, EveryCSVRowHasTheCellsOfItsHeader) {
    const std::vector<std::string> lines = OneLinePerSource();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(zb::kImportSourceCount));
    for (int source = 0; source < zb::kImportSourceCount; ++source) {
        SCOPED_TRACE(source);
        const zb::ImportParameters& p = zb::ImportSourceAt(source);
        std::string text;
        for (int n = 0; n < p.headerLines; ++n) text += "header\n";
        zb::TextLines input(text + lines[static_cast<std::size_t>(source)] + "\n");
        zb::ImportedDataList list(&p);
        ASSERT_TRUE(list.LoadFromLines(input));
        for (bool leftover : {false, true}) {
            int rows = 0;
            const zb::StringList csv = zb::SplitStrict(list.CSVText(leftover, rows), '\n');
            ASSERT_EQ(rows, 1);
            ASSERT_GE(csv.size(), 2u);
            const auto header = zb::SplitDelimited(zb::Trim(csv[0]), ',', 1);
            const auto row = zb::SplitDelimited(zb::Trim(csv[1]), ',', 1);
            ASSERT_TRUE(header && row);
            EXPECT_EQ(row->size(), header->size()) << csv[0] << "\n" << csv[1];
        }
    }
}

// The file form of the first component's values: the star's type and V, and each field of its
// extra-data and fluxes lines ("none" for a record it does not have).
std::map<std::string, std::string> StoredValues(const zb::StarSystem& system) {
    const auto& star = static_cast<const zb::StarInfo&>(*system.GetStar(1));
    std::map<std::string, std::string> values{{"SpT", star.GetSpectralType()}, {"V", star.VisualMagnitudeText()}};
    const char* extraNames[] = {"mass", "massUnc", "lum", "lumUnc", "age", "ageUnc", "diam", "diamUnc"};
    const char* fluxNames[] = {"U",   "B",      "BErr",   "Rc",      "Ic",    "J",    "H",    "Ks",
                               "Teff", "TeffNote", "FeH", "FeHErr", "FeHNote", "KsErr", "logG", "G1"};
    values["extra"] = star.HasExtraData() ? "record" : "none";
    if (const zb::StarExtraData* extra = star.GetExtraData()) {
        const zb::StringList f = zb::SplitStrict(extra->ToLine(), ';');
        for (std::size_t i = 0; i < f.size() && i < std::size(extraNames); ++i) values[extraNames[i]] = f[i];
    }
    values["fluxes"] = star.HasFluxes() ? "record" : "none";
    if (const zb::StarFluxPlus* fluxes = star.GetFluxes()) {
        const zb::StringList f = zb::SplitStrict(fluxes->ToLine(), ';');
        for (std::size_t i = 0; i < f.size() && i < std::size(fluxNames); ++i) values[fluxNames[i]] = f[i];
    }
    return values;
}

class RowUpdateTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // A listed system whose parallax every row above betters (their errors are all below 10).
    static std::unique_ptr<zb::StarSystem> Listed(bool withValues) {
        auto system = std::make_unique<zb::StarSystem>(2, false);
        EXPECT_TRUE(system->GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 10.0, 10.0));
        EXPECT_TRUE(system->GetLocation()->SetParallax(50.0, 10.0));
        system->GetLocation()->SetParallaxSource("Older Cat");
        if (!withValues) return system;
        auto& star = static_cast<zb::StarInfo&>(*system->GetStar(1));
        EXPECT_TRUE(star.SetSpectralType("M3V"));
        EXPECT_TRUE(star.SetVisualMagnitude(9.0));
        zb::StarExtraData& extra = star.ExtraDataOrCreate();
        EXPECT_TRUE(extra.SetMass("0.300", "0.020"));
        EXPECT_TRUE(extra.SetLuminosity("0.0150", "0.0010"));
        EXPECT_TRUE(extra.SetAge("5.00", "1.00"));
        EXPECT_TRUE(extra.SetDiameter("0.400", "0.030"));
        zb::StarFluxPlus& f = star.FluxesOrCreate();
        EXPECT_TRUE(f.SetUText("11.000") && f.SetBText("10.500", "0.050") && f.SetRcText("8.500") &&
                    f.SetIcText("7.500") && f.SetJText("6.500") && f.SetHText("6.000") &&
                    f.SetKsText("5.800", "0.030") && f.SetTeffText("3300") && f.SetFeHText("0.10", "0.05") &&
                    f.SetLogGText("4.90") && f.SetG1Text("9.000"));
        return system;
    }
};

// An update writes only what the row brings: every stored value that the row does not hold
// (whatever its source's flags ask for) stays as it was, byte for byte, and a row without a
// band or a mass, radius or luminosity makes no empty record.
TEST_F(RowUpdateTest, AnUpdateWritesOnlyWhatTheRowBrings) {
    using Keys = std::set<std::string>;
    const struct {
        Keys changed;        // the values the source's row of OneLinePerSource brings
        bool extra, fluxes;  // the records a bare star gets
    } expected[] = {
        {{}, false, false},                                 // 0 Carnegie: astrometry only
        {{}, false, false},                                 // 1 SN 38
        {{"mass", "massUnc", "diam", "diamUnc"}, true, false},  // 2 MEarth: mass (no error), radius and error
        {{"diam", "diamUnc"}, true, false},                 // 3 SN XXXIII: the MEarth layout has no V, type, Teff or luminosity
        {{"SpT"}, false, false},                            // 4 Ultracool: no SDSS magnitudes in this row
        {{}, false, false},                                 // 5 URAT
        {{"V", "Rc", "Ic"}, false, true},                   // 6 SN 35
        {{}, false, false},                                 // 7 New Hipparcos
        {{"SpT", "V", "U", "B", "BErr"}, false, true},      // 8 white dwarfs: B without error, no R or I
        {{}, false, false},                                 // 9 SN 35 table 2
        {{"V"}, false, false},                              // 10 bright M dwarfs: V is the star's own
        {{"B", "BErr", "V"}, false, true},                  // 11 UCAC4: B without error, no g'r'i'
        {{}, false, false},                                 // 12 SN 39
        {{"SpT"}, false, false},                            // 13 GALEX
        {{"B", "BErr", "V", "Teff", "TeffNote"}, false, true},  // 14 CONCH-SHELL: no g'r'i'
        {{"V", "Teff", "TeffNote"}, false, true},           // 15 RAVE: no B, no g'r'i'
        {{}, false, false},                                 // 16 NOFS
        {{"V"}, false, false},                              // 17 URAT South: no B, no g'r'i'
        {{}, false, false},                                 // 18 HIPP4: the star has a type already
        {{"J", "H", "Ks", "KsErr"}, false, true},           // 19 20-pc census: the star has a type already
    };
    const std::vector<std::string> lines = OneLinePerSource();
    for (int source = 0; source < zb::kImportSourceCount; ++source) {
        SCOPED_TRACE(source);
        const zb::ImportParameters& p = zb::ImportSourceAt(source);
        const auto& e = expected[source];
        for (bool withValues : {true, false}) {
            SCOPED_TRACE(withValues ? "stored values" : "bare star");
            auto row = p.lineParser(lines[static_cast<std::size_t>(source)]);
            ASSERT_NE(row, nullptr);
            std::unique_ptr<zb::StarSystem> system = Listed(withValues);
            const auto before = StoredValues(*system);
            ASSERT_EQ(zb::UpdateSystemFromRow(*system, *row, p), zb::ImportRowOutcome::Updated);
            EXPECT_TRUE(row->used);
            const auto after = StoredValues(*system);
            if (withValues) {
                for (const auto& [key, value] : before) {
                    if (e.changed.count(key) != 0) {
                        EXPECT_NE(after.at(key), value) << key;
                    } else {
                        EXPECT_EQ(after.count(key) ? after.at(key) : "(gone)", value) << key;
                    }
                }
            } else {
                EXPECT_EQ(after.at("extra"), e.extra ? "record" : "none");
                EXPECT_EQ(after.at("fluxes"), e.fluxes ? "record" : "none");
            }
            // Whatever was stored reads back from the list file unchanged.
            EXPECT_EQ(zbtest::Written(*zbtest::ReadSystem(zbtest::Written(*system))), zbtest::Written(*system));
        }
    }
}

// A value and its error go together: a row that brings a value writes it with the row's own
// error, or with no error when the row has none; a value the row does not bring leaves the
// stored value and its error alone. The star holds mass 0.300 +- 0.020, diameter 0.400 +-
// 0.030, B 10.500 +- 0.050 and Ks 5.800 +- 0.030 (Listed); the expected texts are the row's
// columns as the list file writes them (magnitudes with sign, two digits and three decimals).
TEST_F(RowUpdateTest, AnImportedValueGoesInWithTheRowsOwnErrorOrNone) {
    const std::string mearth = MEarthLine().At(139, "0.196").At(145, "0.008").Text();
    const std::string mearthNoRadiusError = MEarthLine().At(139, "0.196").At(145, "     ").Text();
    const std::string mearthBadRadiusError = MEarthLine().At(139, "0.196").At(145, "abcd ").Text();
    const std::string mearthBlank = MEarthLine().At(133, "     ").At(139, "     ").At(145, "     ").Text();
    auto rave = [](const std::string& b, const std::string& bError) {
        std::vector<std::string> f = RAVEFields();
        f[31] = b;
        f[32] = bError;
        return Join(f, ';');
    };
    auto kirk20 = [](const std::string& k, const std::string& kError) {
        std::vector<std::string> f = Kirk20Fields("G");
        f[22] = k;
        f[23] = kError;
        return Join(f, ',');
    };
    const struct {
        int source;
        std::string line;
        const char* what;
        const char *valueKey, *errorKey;
        const char *value, *error;
    } cases[] = {
        // Mass: only MEarth gives one, and never with an error.
        {2, mearth, "MEarth mass 0.144, no error", "mass", "massUnc", "0.144", "0.000"},
        {2, mearthBlank, "MEarth without a mass", "mass", "massUnc", "0.300", "0.020"},
        // Radius: MEarth and SN XXXIII (the MEarth layout), with and without its error.
        {2, mearth, "MEarth radius 0.196 +- 0.008", "diam", "diamUnc", "00.196", "00.008"},
        {2, mearthNoRadiusError, "MEarth radius 0.196, no error", "diam", "diamUnc", "00.196", "00.000"},
        {2, mearthBlank, "MEarth without a radius", "diam", "diamUnc", "0.400", "0.030"},
        {3, mearth, "SN XXXIII radius 0.196 +- 0.008", "diam", "diamUnc", "00.196", "00.008"},
        {3, mearthNoRadiusError, "SN XXXIII radius 0.196, no error", "diam", "diamUnc", "00.196", "00.000"},
        // A radius whose error does not read is refused with it: the stored pair stays.
        {2, mearthBadRadiusError, "MEarth radius 0.196, error 0abcd", "diam", "diamUnc", "0.400", "0.030"},
        {3, mearthBadRadiusError, "SN XXXIII radius 0.196, error 0abcd", "diam", "diamUnc", "0.400", "0.030"},
        // B: the white dwarfs (V 12.37 + B-V 0.55), UCAC4 and URAT South give no error;
        // CONCH-SHELL and RAVE give one, which may be 0.
        {8, WhiteDwarfLine().Text(), "white dwarf B 12.92, no error", "B", "BErr", "+12.920", "0.000"},
        {11, UCAC4Line().Text(), "UCAC4 B 9.63, no error", "B", "BErr", "+09.630", "0.000"},
        {14, CONCHLine().Text(), "CONCH-SHELL B 9.630 +- 0.020", "B", "BErr", "+09.630", "0.020"},
        {14, CONCHLine().At(109, "0.000").Text(), "CONCH-SHELL B 9.630 +- 0", "B", "BErr", "+09.630", "0.000"},
        {15, rave("9.630", "0.020"), "RAVE B 9.630 +- 0.020", "B", "BErr", "+09.630", "0.020"},
        {15, rave("9.630", "0.000"), "RAVE B 9.630 +- 0", "B", "BErr", "+09.630", "0.000"},
        {15, rave("9.6312", "0.0234"), "RAVE B 9.6312 +- 0.0234, kept at 0.001", "B", "BErr", "+09.631", "0.023"},
        {15, Join(RAVEFields(), ';'), "RAVE without B", "B", "BErr", "+10.500", "0.050"},
        // A B whose error does not read, or reads as no error the list holds (0 to 9.999), is
        // refused with it: the stored pair stays.
        {15, rave("9.630", "abc"), "RAVE B 9.630, error abc", "B", "BErr", "+10.500", "0.050"},
        {15, rave("9.630", "12.000"), "RAVE B 9.630 +- 12", "B", "BErr", "+10.500", "0.050"},
        {15, rave("9.630", "-0.020"), "RAVE B 9.630 +- -0.020", "B", "BErr", "+10.500", "0.050"},
        {17, URATSLine(true).At(200, "12.950").Text(), "URAT South B 12.95, no error", "B", "BErr", "+12.950",
         "0.000"},
        // Ks: the 20-pc census, with its error or an error of 0.
        {19, kirk20("8.84", "0.02"), "20-pc census Ks 8.84 +- 0.02", "Ks", "KsErr", "+08.840", "0.020"},
        {19, kirk20("8.84", "0"), "20-pc census Ks 8.84 +- 0", "Ks", "KsErr", "+08.840", "0.000"},
        {19, kirk20("", ""), "20-pc census without Ks", "Ks", "KsErr", "+05.800", "0.030"},
        // The same for Ks and its error.
        {19, kirk20("8.84", "abc"), "20-pc census Ks 8.84, error abc", "Ks", "KsErr", "+05.800", "0.030"},
        {19, kirk20("8.84", "10.5"), "20-pc census Ks 8.84 +- 10.5", "Ks", "KsErr", "+05.800", "0.030"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + ": " + c.what);
        const zb::ImportParameters& p = zb::ImportSourceAt(c.source);
        auto row = p.lineParser(c.line);
        ASSERT_NE(row, nullptr);
        std::unique_ptr<zb::StarSystem> system = Listed(true);
        ASSERT_EQ(zb::UpdateSystemFromRow(*system, *row, p), zb::ImportRowOutcome::Updated);
        const auto after = StoredValues(*system);
        EXPECT_EQ(after.at(c.valueKey), c.value);
        EXPECT_EQ(after.at(c.errorKey), c.error);
        // What the row wrote reads back from the list file as it is held.
        const std::unique_ptr<zb::StarSystem> read = zbtest::ReadSystem(zbtest::Written(*system));
        const auto& star = static_cast<const zb::StarInfo&>(*system->GetStar(1));
        const auto& back = static_cast<const zb::StarInfo&>(*read->GetStar(1));
        ASSERT_TRUE(star.HasFluxes() && back.HasFluxes() && star.HasExtraData() && back.HasExtraData());
        EXPECT_TRUE(*back.GetFluxes() == *star.GetFluxes())
            << "B " << star.GetFluxes()->B() << " +- " << star.GetFluxes()->BError() << " reads back as "
            << back.GetFluxes()->B() << " +- " << back.GetFluxes()->BError();
        EXPECT_TRUE(*back.GetExtraData() == *star.GetExtraData());
    }
}

// A radius refused with its unreadable error gives a star without extra data no record: an
// update makes none empty.
TEST_F(RowUpdateTest, ARefusedRadiusMakesNoExtraRecord) {
    const zb::ImportParameters& p = zb::ImportSourceAt(2);
    auto row = p.lineParser(MEarthLine().At(133, "     ").At(139, "0.196").At(145, "abcd ").Text());
    ASSERT_NE(row, nullptr);
    std::unique_ptr<zb::StarSystem> system = Listed(false);
    ASSERT_EQ(zb::UpdateSystemFromRow(*system, *row, p), zb::ImportRowOutcome::Updated);
    EXPECT_EQ(StoredValues(*system).at("extra"), "none");
    // The same row with a radius error that reads makes the record with both.
    row = p.lineParser(MEarthLine().At(133, "     ").At(139, "0.196").At(145, "0.008").Text());
    ASSERT_NE(row, nullptr);
    system = Listed(false);
    ASSERT_EQ(zb::UpdateSystemFromRow(*system, *row, p), zb::ImportRowOutcome::Updated);
    const auto after = StoredValues(*system);
    EXPECT_EQ(after.at("diam"), "00.196");
    EXPECT_EQ(after.at("diamUnc"), "00.008");
}

// ---- Values a row must never hold ----

// Each source's line with its parallax made one the list cannot show (at most 999.999 mas), or
// one that is no longer finite once scaled from arcseconds: no row.
TEST(ImportSourcesTest, NoRowHoldsAParallaxTheListCannotShow) {
    std::vector<std::string> carnegie = CarnegieFields();
    carnegie[14] = "1000.0";
    std::string sn38 = SN38Line(true);
    sn38.replace(sn38.find("259.45"), 6, "1500.0");
    std::string sn39 = SN39Line();
    sn39.replace(sn39.find("102.77"), 6, "1500.0");
    std::vector<std::string> rave = RAVEFields();
    rave[17] = "1500.0";
    std::vector<std::string> hipp4 = HIPP4Fields();
    hipp4[23] = "999.99";  // 999.99 + 0.029 for Gaia DR2
    std::vector<std::string> kirk20 = Kirk20Fields("G");
    kirk20[6] = "999.99";
    const struct {
        int source;
        std::string line;
        const char* what;
    } cases[] = {
        {0, Join(carnegie, ';'), "1000 mas"},
        {1, sn38, "1500 mas"},
        {2, MEarthLine().At(106, "1500.0").Text(), "1500 mas"},
        {3, MEarthLine().At(106, "1500.0").Text(), "1500 mas"},
        {4, UltracoolLine().At(141, "1500.00 ").Text(), "1500 mas"},
        {5, URATLine().At(82, " 1e308").Text(), "1e308 mas"},
        {6, SN35Line().At(56, "1500.00").Text(), "1500 mas"},
        {7, NewHipparcosLine().At(44, "1500.00").Text(), "1500 mas"},
        {8, WhiteDwarfLine().At(200, "1.00000").Text(), "1 arcsec = 1000 mas"},
        {8, WhiteDwarfLine().At(200, "  1e308").Text(), "1e308 arcsec, infinite in mas"},
        {9, SN35Table2Line("trg").At(73, " 0.50").At(81, " 0.01").Text(), "0.5 pc = 2000 mas"},
        {10, BrightMLine().At(79, "  1e308").Text(), "1e308 arcsec, infinite in mas"},
        {11, UCAC4Line().At(163, " 0.50").At(169, "0.01").Text(), "0.5 pc = 2000 mas"},
        {12, sn39, "1500 mas"},
        {13, GALEXLine("1e-9", "10.0").Text(), "1e-9 pc = 1e12 mas"},
        {14, CONCHLine().At(58, "1e308 ").Text(), "1e308 arcsec, infinite in mas"},
        {14, CONCHLine().At(65, "1e308 ").Text(), "an error of 1e308 arcsec, infinite in mas"},
        {15, Join(rave, ';'), "1500 mas"},
        {16, NOFSLine().At(139, "1500.0").Text(), "1500 mas"},
        {17, URATSLine(true).At(101, "1500.0 ").Text(), "1500 mas"},
        {18, Join(hipp4, ';'), "1000.019 mas once raised for Gaia DR2"},
        {19, Join(kirk20, ','), "1000.019 mas once raised for Gaia DR2"},
    };
    const std::vector<std::string> sound = OneLinePerSource();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + ": " + c.what);
        const zb::ImportParameters& p = zb::ImportSourceAt(c.source);
        ASSERT_NE(p.lineParser(sound[static_cast<std::size_t>(c.source)]), nullptr);
        const auto row = p.lineParser(c.line);
        EXPECT_EQ(row, nullptr) << (row ? std::to_string(row->parallax) + " +- " + std::to_string(row->parallaxError) : "");
    }
}

// Catalogues print position angles of 360.0 and below 0; a row holds 0 <= angle < 360, so
// that a location can take it.
TEST(ImportSourcesTest, PositionAnglesAreBroughtWithinOneTurn) {
    std::string sn38 = SN38Line(true);
    sn38.replace(sn38.find("74.8"), 4, "360.0");
    std::string sn39 = SN39Line();
    sn39.replace(sn39.find("199.6"), 5, "360.0");
    const struct {
        int source;
        std::string line;
        double angle;
    } cases[] = {
        {1, sn38, 0.0},
        {4, UltracoolLine().At(173, "  360.0").Text(), 0.0},
        {4, UltracoolLine().At(173, "  -45.0").Text(), 315.0},
        {6, SN35Line().At(47, "360.0").Text(), 0.0},
        {6, SN35Line().At(47, "-10.0").Text(), 350.0},
        {8, WhiteDwarfLine().At(170, "360.0").Text(), 0.0},
        {8, WhiteDwarfLine().At(170, "-90.0").Text(), 270.0},
        {12, sn39, 0.0},
        {16, NOFSLine().At(129, "360.0").Text(), 0.0},
        {16, NOFSLine().At(129, "-10.5").Text(), 349.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + ": " + std::to_string(c.angle));
        const auto row = zb::ImportSourceAt(c.source).lineParser(c.line);
        ASSERT_NE(row, nullptr);
        EXPECT_DOUBLE_EQ(row->pmAngle, c.angle);
        // A location takes the row's motion.
        zb::Location location;
        ASSERT_TRUE(location.SetParallax(50.0, 10.0));
        EXPECT_EQ(location.ApplyImportedAstrometry(row.get(), zb::Epoch::J2000, "Test", false, false),
                  zb::ImportedAstrometryResult::Taken);
        EXPECT_DOUBLE_EQ(location.GetPMAngle(), c.angle);
    }
}

}  // namespace
