/*
 * Checks GaiaDR2Star, a star record made of identifier, astrometry, magnitude and astrophysical
 * parts. It can be filled from a 54-column comma-separated archive row or from a 43-field
 * semicolon stored line, and is written back as that stored line. Row builds an archive row from
 * BaseColumns with some columns replaced. RunRowCases reads that row and checks acceptance, the
 * loaded state and a stored round trip, or on refusal an empty line and no astrometry part.
 * Reading an archive row also sets three selection-failure flags and keeps each cross-match
 * identifier only within the given maximum distance. Further cases cover quoting, locale, texts,
 * the identifier text layout, distance on the sky and reusing a record.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "df_strings.h"
#include "gaiadr2base.h"
#include "mathlib.h"
#include "test_support.h"

namespace {

using zb::GaiaDR2Astrometry;
using zb::GaiaDR2Extra;
using zb::GaiaDR2IDs;
using zb::GaiaDR2Star;

// A nearby star as an archive query gives it: every column present, all selections passed.
std::vector<std::string> BaseColumns() {
    return {
        "4472832130942575872",                          // 0 source id
        "269.4520769", "0.0331",                        // 1, 2 RA
        "4.6933649", "0.0263",                          // 3, 4 Dec
        "546.9759", "0.0401",                           // 5, 6 parallax
        "-801.551", "0.064",                            // 7, 8 pmRA
        "10362.394", "0.054",                           // 9, 10 pmDec
        "31.0087", "14.0626",                           // 11, 12 l, b
        "6", "4.0",                                     // 13 n, 14 chi-square
        "5000", "9.0",                                  // 15, 16 G
        "2000", "10.5",                                 // 17, 18 BP
        "3000", "8.0",                                  // 19, 20 RP
        "1.2",                                          // 21 excess
        "-110.51", "0.18",                              // 22, 23 radial velocity
        "NOT_AVAILABLE", "", "",                        // 24 .. 26 variability
        "3277.6", "0.1234", "0.0567", "0.19", "0.0035",  // 27 .. 31 Teff, A_G, E, radius, luminosity
        "425-2502-1", "0.1",                            // 32, 33 Tycho-2
        "17574849+0441405", "0.2",                      // 34, 35 2MASS
        "87937", "0.05",                                // 36, 37 Hipparcos
        "J175749.27+044141.0", "0.3",                   // 38, 39 AllWISE
        "12345678", "0.3",                              // 40, 41 APASS
        "N2FF000011", "0.1",                            // 42, 43 GSC 2.3
        "113622694520553740", "0.2",                    // 44, 45 Pan-STARRS 1
        "4066346548930312457", "0.1",                   // 46, 47 PPM-XL
        "J175749.2+044141", "0.4",                      // 48, 49 RAVE
        "1237660962929279132", "0.3",                   // 50, 51 SDSS
        "URAT1-473305889", "0.1",                       // 52, 53 URAT-1
    };
}

// The stored line of the base row read with a maximum distance of 0.5.
const std::string kBaseStoredLine = zbtest::BarnardGaiaDR2Line("");

// Items are joined with no quoting, so a caller that needs a delimiter or quote inside an item
// passes it already quoted.
std::string Join(const std::vector<std::string>& items, char delim) {
    std::string text;
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k) text += delim;
        text += items[k];
    }
    return text;
}

// Column numbers are the 0-based archive positions listed in BaseColumns. at() throws on a column
// past 53, so a mistyped case fails loudly instead of writing past the row.
std::string Row(const std::vector<std::pair<int, std::string>>& changes) {
    std::vector<std::string> columns = BaseColumns();
    for (const auto& [column, text] : changes) columns.at(static_cast<std::size_t>(column)) = text;
    return Join(columns, ',');
}

// Splits a stored line on ';' so tests can count its fields and look at one by index.
std::vector<std::string> Fields(const std::string& line) { return zb::SplitStrict(line, ';'); }

// Reading a stored line and writing it again gives the same line, and reading that gives the
// same record.
void ExpectStoredRoundTrip(const GaiaDR2Star& star) {
    // The first comparison is on lines. The second, on records, checks that two reads of the same
    // line agree in every compared value.
    const std::string line = star.ToLine();
    GaiaDR2Star read;
    ASSERT_TRUE(read.FromLine(line)) << line;
    EXPECT_EQ(read.ToLine(), line);
    GaiaDR2Star again;
    ASSERT_TRUE(again.FromLine(read.ToLine()));
    EXPECT_TRUE(again == read) << line;
}

// Field count and names are fixed here. The stored-line tests below rely on the same 43 positions,
// with RA at 17, Dec at 19 and the astrophysical values from 37 on.
TEST(GaiaDR2StarStored, HeaderIsExactAndNamesEveryField) {
    const std::string header = zb::GaiaDR2StoredHeader();
    EXPECT_EQ(header,
              "Gaia DR2 id;Matched;Perma-Reject;SelA Fail;SelB Fail;SelC Fail;2MASS id;Hipparcos id;Tycho-2 id;"
              "SDSS objID;GSC 2.3 id;PPM-XL id;AllWISE id;URAT-1 id;RAVE DR5 id;APASS id;Pan-STARRS 1 objID;"
              "RA (deg);RA err (mas);Dec (deg);Dec err (mas);Parallax;Pllx Err;PM RA;PM RA err;PM Dec;PM Dec Err;"
              "RV;RV err;Gal Long;Gal Lat;G;G err;BP;BP err;RP;RPerr;TEff;Ext AG;E(BP-RP);Luminosity;Radius;"
              "Var Type");
    // The header must have exactly as many fields as the stored lines checked below.
    EXPECT_EQ(Fields(header).size(), 43u);
}

// Every identifier distance in the base row is at most 0.4, so all identifiers are kept at 0.5.
// Teff 3277.6 is stored rounded as 3278, and RA keeps the column's value exactly.
TEST(GaiaDR2StarArchive, BaseRowGivesTheExpectedStoredLine) {
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromArchiveLine(Row({}), 0.5f));
    EXPECT_TRUE(star.IsLoaded());
    EXPECT_EQ(star.ToLine(), kBaseStoredLine);
    EXPECT_EQ(Fields(star.ToLine()).size(), 43u);
    EXPECT_EQ(star.IDText(), "Gaia DR2 4472832130942575872");
    ASSERT_NE(star.Astrometry(), nullptr);
    EXPECT_EQ(star.Astrometry()->ra, 269.4520769);
    EXPECT_TRUE(star.Astrometry()->hasRadialVelocity);
    ASSERT_NE(star.Extra(), nullptr);
    EXPECT_EQ(star.Extra()->teff, 3278);
    EXPECT_EQ(star.Extra()->radius, 0.19);
    EXPECT_EQ(star.Extra()->luminosity, 0.0035);
    ExpectStoredRoundTrip(star);
}

// The stored line alone gives back every part. This includes a PPM-XL number beyond 32 bits and BP
// 10.5 as 105000.
TEST(GaiaDR2StarStored, BaseLineReadsAndWritesBackByteForByte) {
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromLine(kBaseStoredLine));
    EXPECT_EQ(star.ToLine(), kBaseStoredLine);
    EXPECT_EQ(star.SourceID(), 4472832130942575872);
    EXPECT_EQ(star.IDs()->ppmxl, 4066346548930312457);
    EXPECT_EQ(star.Astrometry()->dec, 4.6933649);
    EXPECT_EQ(star.Magnitudes()->BP(), 105000);
    EXPECT_EQ(star.Extra()->reddening, 0.0567);
}

// changes replaces columns of the base row; check runs only on accepted rows, and maxDistance
// defaults to the value kBaseStoredLine was made with.
struct RowCase {
    const char* name;
    std::vector<std::pair<int, std::string>> changes;
    bool accepted;
    std::function<void(const GaiaDR2Star&)> check;
    float maxDistance = 0.5f;
};

// Each case starts from a new record, so a refusal here shows an unloaded record with no line and
// no astrometry part.
void RunRowCases(const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        GaiaDR2Star star;
        const bool accepted = star.FromArchiveLine(Row(c.changes), c.maxDistance);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(star.IsLoaded(), c.accepted);
        if (accepted) {
            if (c.check) c.check(star);
            ExpectStoredRoundTrip(star);
        } else {
            EXPECT_EQ(star.ToLine(), "");
            EXPECT_EQ(star.Astrometry(), nullptr);
        }
    }
}

// The arguments say which selections pass, while the record keeps failure flags, hence the
// negation.
void Passes(const GaiaDR2Star& s, bool a, bool b, bool c) {
    EXPECT_EQ(s.SelectionAFailed(), !a);
    EXPECT_EQ(s.SelectionBFailed(), !b);
    EXPECT_EQ(s.SelectionCFailed(), !c);
}

// Column 13 is the observation count, which must be whole and above 5. Selection B uses u =
// sqrt(chi-square/(n − 5)): n = 6 with chi-square 4 gives u = 2, and n = 9 with 16 gives
// sqrt(16/4) = 2. Its limit on u falls as G grows, from above 2 at G = 9 to 1.2 at G = 21.
// Selection A fails at a parallax over error of exactly 10 and passes at 10.01. A zero error fails
// A instead of dividing. RA must lie in [0, 360] and Dec in [-90, 90].
TEST(GaiaDR2StarArchive, AstrometryAndQualityColumns) {
    RunRowCases({
        {"five good observations", {{13, "5"}}, false, nullptr},
        {"six observations and chi-square 4: u = 2 passes B at G = 9", {{13, "6"}}, true,
         [](const GaiaDR2Star& s) { Passes(s, true, true, true); }},
        {"u = 2 fails B at G = 21 (limit 1.2)", {{16, "21.0"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_TRUE(s.SelectionBFailed()); }},
        {"u = 1.19 passes B at G = 21", {{16, "21.0"}, {14, "1.4161"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.SelectionBFailed()); }},
        {"u = 2.95 passes B at G = 15 (limit about 2.95)", {{16, "15.0"}, {14, "8.7025"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.SelectionBFailed()); }},
        {"u = 2.96 fails B at G = 15", {{16, "15.0"}, {14, "8.7616"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_TRUE(s.SelectionBFailed()); }},
        {"u from n: n = 9, chi-square 16 gives 2", {{13, "9"}, {14, "16"}, {16, "21.0"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_TRUE(s.SelectionBFailed()); }},
        {"n = 9, chi-square 5.6 gives 1.18", {{13, "9"}, {14, "5.6"}, {16, "21.0"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.SelectionBFailed()); }},
        {"n not whole", {{13, "6.5"}}, false, nullptr},
        {"n empty", {{13, ""}}, false, nullptr},
        {"negative chi-square", {{14, "-0.1"}}, false, nullptr},
        {"zero chi-square", {{14, "0"}}, true, nullptr},
        {"empty parallax", {{5, ""}}, false, nullptr},
        {"bad source id", {{0, "12x"}}, false, nullptr},
        {"RA above 360", {{1, "360.5"}}, false, nullptr},
        {"negative RA", {{1, "-0.001"}}, false, nullptr},
        {"Dec below -90", {{3, "-90.01"}}, false, nullptr},
        {"galactic latitude above 90", {{12, "90.5"}}, false, nullptr},
        {"RA 0 and Dec -90", {{1, "0"}, {3, "-90"}}, true,
         [](const GaiaDR2Star& s) {
             // RA is written with three integer digits and seven decimals, and Dec with a sign,
             // two integer digits and seven decimals.
             EXPECT_EQ(Fields(s.ToLine())[17], "000.0000000");
             EXPECT_EQ(Fields(s.ToLine())[19], "-90.0000000");
         }},
        {"parallax 10 fails A", {{5, "10"}}, true,
         [](const GaiaDR2Star& s) { Passes(s, false, true, true); }},
        {"parallax over error exactly 10 fails A", {{5, "20"}, {6, "2"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_TRUE(s.SelectionAFailed()); }},
        {"parallax over error 10.01 passes A", {{5, "20.02"}, {6, "2"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.SelectionAFailed()); }},
        {"zero parallax error fails A instead of dividing by zero", {{6, "0"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_TRUE(s.SelectionAFailed()); }},
        {"tiny parallax error passes A", {{6, "1e-307"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.SelectionAFailed()); }},
        // An error is a spread: below 0 it is no measurement.
        {"negative RA error", {{2, "-0.033"}}, false, nullptr},
        {"RA error -1e308", {{2, "-1e308"}}, false, nullptr},
        {"negative Dec error", {{4, "-0.026"}}, false, nullptr},
        {"negative parallax error", {{6, "-0.0401"}}, false, nullptr},
        {"negative pmRA error", {{8, "-0.064"}}, false, nullptr},
        {"negative pmDec error", {{10, "-0.054"}}, false, nullptr},
        {"errors of 0", {{2, "0"}, {4, "0"}, {8, "0"}, {10, "-0"}}, true, nullptr},
    });
}

// Columns 15 to 20 are G, BP and RP, each as flux over error then magnitude. A missing BP or RP
// magnitude is kept as none and fails A and C. A BP or RP flux over error of 10 passes A, while
// 9.99 fails. A faint BP keeps its magnitude with error 0. A missing excess (column 21) fails only
// C, and an unreadable one refuses the row.
TEST(GaiaDR2StarArchive, PhotometryColumns) {
    RunRowCases({
        {"empty BP magnitude fails A and C", {{17, ""}, {18, ""}}, true,
         [](const GaiaDR2Star& s) {
             EXPECT_EQ(s.Magnitudes()->BP(), zb::kFixedNone);
             Passes(s, false, true, false);
         }},
        {"empty RP magnitude with a flux column fails A and C", {{20, ""}}, true,
         [](const GaiaDR2Star& s) {
             EXPECT_EQ(s.Magnitudes()->RP(), zb::kFixedNone);
             Passes(s, false, true, false);
         }},
        {"faint BP (flux over error 0.5) keeps its magnitude without error", {{17, "0.5"}}, true,
         [](const GaiaDR2Star& s) {
             EXPECT_EQ(s.Magnitudes()->BP(), 105000);
             EXPECT_EQ(s.Magnitudes()->BPError(), 0);
             Passes(s, false, true, true);
         }},
        {"BP flux over error 9.99 fails A", {{17, "9.99"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_TRUE(s.SelectionAFailed()); }},
        {"RP flux over error 10 passes A", {{19, "10"}, {17, "10"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.SelectionAFailed()); }},
        {"BP flux over error 0 refused", {{17, "0"}}, false, nullptr},
        {"G magnitude missing refused", {{16, ""}}, false, nullptr},
        {"empty excess fails C only", {{21, ""}}, true,
         [](const GaiaDR2Star& s) { Passes(s, true, true, false); }},
        {"unreadable excess refused", {{21, "1.2x"}}, false, nullptr},
    });
}

// BP is 10.0 and RP is 8.0, so BP − RP is 2.
TEST(GaiaDR2StarArchive, SelectionCWindowUsesTheGivenCoefficients) {
    // BP - RP = 2: the excess must lie strictly between 1.06 and 1.324.
    struct Case {
        const char* excess;
        bool fails;
    };
    // 1.06 itself fails and 1.061 passes, while 1.32 passes and 1.33 fails, which probes both ends
    // of the window.
    const std::vector<Case> cases = {
        {"1.05", true}, {"1.06", true}, {"1.061", false}, {"1.32", false}, {"1.33", true}, {"1.5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.excess);
        GaiaDR2Star star;
        ASSERT_TRUE(star.FromArchiveLine(Row({{18, "10.0"}, {20, "8.0"}, {21, c.excess}}), 0.5f));
        EXPECT_EQ(star.SelectionCFailed(), c.fails);
        EXPECT_FALSE(star.SelectionAFailed());
    }
}

// Columns 22 and 23 are the radial velocity and its error. With no velocity the error column is
// not read and both stored fields (27 and 28) are written empty. A velocity needs a readable error
// of 0 or more. The velocity itself may be negative.
TEST(GaiaDR2StarArchive, RadialVelocityColumns) {
    RunRowCases({
        {"empty radial velocity", {{22, ""}, {23, ""}}, true,
         [](const GaiaDR2Star& s) {
             EXPECT_FALSE(s.Astrometry()->hasRadialVelocity);
             EXPECT_EQ(s.Astrometry()->radialVelocity, 0.0);
             const auto f = Fields(s.ToLine());
             EXPECT_EQ(f[27], "");
             EXPECT_EQ(f[28], "");
         }},
        {"empty velocity ignores its error column", {{22, ""}, {23, "junk"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_FALSE(s.Astrometry()->hasRadialVelocity); }},
        {"velocity without error refused", {{23, ""}}, false, nullptr},
        {"bad velocity refused", {{22, "fast"}}, false, nullptr},
        {"negative velocity error refused", {{23, "-0.18"}}, false, nullptr},
        {"negative velocity kept", {{22, "-110.51"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.Astrometry()->radialVelocity, -110.51); }},
    });
}

// The flag in column 24 must be exactly "VARIABLE". The type is then column 25 when it is
// non-empty, else "BYDra" when only column 26 has text, else "Variable". The Extra part exists
// only when some astrophysical value or variability type is present. Values it lacks are held as
// Teff 0, luminosity 0 and A_G -1, and are written as empty fields.
TEST(GaiaDR2StarArchive, AstrophysicalColumnsAndVariability) {
    auto varType = [](std::string expected) {
        return [expected](const GaiaDR2Star& s) {
            ASSERT_NE(s.Extra(), nullptr);
            EXPECT_EQ(s.Extra()->variabilityType, expected);
        };
    };
    // Columns 27 to 31 are emptied so that, in the cases built with it, the Extra part depends
    // only on the variability columns.
    const std::vector<std::pair<int, std::string>> noExtra = {
        {27, ""}, {28, ""}, {29, ""}, {30, ""}, {31, ""}};
    auto with = [&](std::vector<std::pair<int, std::string>> more) {
        auto changes = noExtra;
        changes.insert(changes.end(), more.begin(), more.end());
        return changes;
    };
    RunRowCases({
        {"VARIABLE with a class", with({{24, "VARIABLE"}, {25, "RRLYR"}, {26, "x"}}), true, varType("RRLYR")},
        {"VARIABLE with the second text only", with({{24, "VARIABLE"}, {26, "x"}}), true, varType("BYDra")},
        {"VARIABLE alone", with({{24, "VARIABLE"}}), true, varType("Variable")},
        {"flag in lower case is not variable", with({{24, "variable"}, {25, "RRLYR"}}), true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.Extra(), nullptr); }},
        {"no extra data gives no extra part and six empty fields", noExtra, true,
         [](const GaiaDR2Star& s) {
             EXPECT_EQ(s.Extra(), nullptr);
             const std::string line = s.ToLine();
             // The RP error field ends the line before six empty astrophysical fields, and the
             // field count stays at 43.
             EXPECT_EQ(line.substr(line.size() - 7), "4;;;;;;");
             EXPECT_EQ(Fields(line).size(), 43u);
         }},
        {"A_G of 0 alone is no data", with({{28, "0"}}), true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.Extra(), nullptr); }},
        {"radius alone is data", with({{30, "1.5"}}), true,
         [](const GaiaDR2Star& s) {
             ASSERT_NE(s.Extra(), nullptr);
             EXPECT_EQ(s.Extra()->radius, 1.5);
             EXPECT_EQ(s.Extra()->luminosity, 0.0);
             EXPECT_EQ(s.Extra()->extinctionAG, -1.0);
             EXPECT_EQ(s.Extra()->teff, 0);
         }},
        {"luminosity too small to write is stored as none", with({{31, "0.00001"}, {28, "-0.5"}}), true,
         [](const GaiaDR2Star& s) {
             ASSERT_NE(s.Extra(), nullptr);
             const std::string line = s.ToLine();
             EXPECT_EQ(line.substr(line.size() - 6), ";;;;;;");
         }},
        {"none values beside real data are written empty", with({{27, "5000"}, {28, "-0.99999"}, {31, "0.00004"}}),
         true,
         [](const GaiaDR2Star& s) {
             // Fields 37 to 42 are Teff, A_G, E(BP-RP), luminosity, radius and variability type,
             // and only Teff is written here.
             const auto f = Fields(s.ToLine());
             const std::vector<std::string> extra(f.begin() + 37, f.end());
             EXPECT_EQ(extra, (std::vector<std::string>{"5000", "", "", "", "", ""}));
         }},
        {"Teff rounds to whole kelvin", {{27, "5771.5"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.Extra()->teff, 5772); }},
        {"Teff beyond 32 bits refused", {{27, "1e12"}}, false, nullptr},
        {"bad A_G refused", {{28, "none"}}, false, nullptr},
    });
}

// Each identifier is followed by its distance. The distance is compared with the maximum in single
// precision: 0.50000001 becomes 0.5 and is kept, and 1e300 lies beyond the float range and is left
// out rather than refused. An identifier needs a readable distance, and its own form is checked
// even when it is too far to keep. Hipparcos must be whole and fit 32 bits, and URAT-1 must be
// "URAT1-" followed by a zone and six digits. A maximum of 0.01 drops every identifier, and a
// negative maximum refuses the row.
TEST(GaiaDR2StarArchive, IdentifierColumns) {
    RunRowCases({
        {"2MASS at 1.0 beyond 0.5 left out", {{35, "1.0"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->TwoMass(), ""); }},
        {"2MASS at 0.5 kept with J", {{35, "0.5"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->TwoMass(), "J17574849+0441405"); }},
        {"distance compared in single precision", {{35, "0.50000001"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->TwoMass(), "J17574849+0441405"); }},
        {"distance beyond the single range left out", {{35, "1e300"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->TwoMass(), ""); }},
        {"empty identifier with empty distance", {{36, ""}, {37, ""}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->hipparcos, 0); }},
        {"identifier with empty distance refused", {{37, ""}}, false, nullptr},
        {"identifier with bad distance refused", {{33, "near"}}, false, nullptr},
        {"Hipparcos not whole refused", {{36, "87937.5"}}, false, nullptr},
        {"Hipparcos not whole refused even when too far", {{36, "12a"}, {37, "9"}}, false, nullptr},
        {"Hipparcos beyond 32 bits refused", {{36, "4294967296"}}, false, nullptr},
        {"Pan-STARRS objID beyond 32 bits kept", {}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->panStarrs, 113622694520553740); }},
        {"URAT-1 with six characters refused", {{52, "URAT1-123456"}}, false, nullptr},
        {"URAT-1 without prefix refused", {{52, "473-305889"}}, false, nullptr},
        {"URAT-1 bad even when too far refused", {{52, "URAT1-1"}, {53, "5"}}, false, nullptr},
        {"URAT-1 zone padded", {{52, "URAT1-12345678"}}, true,
         [](const GaiaDR2Star& s) { EXPECT_EQ(s.IDs()->URAT1(), "012-345678"); }},
        {"all identifiers too far", {}, true,
         [](const GaiaDR2Star& s) {
             EXPECT_TRUE(*s.IDs() == GaiaDR2IDs());
             EXPECT_EQ(s.IDs()->NamesText(false), "");
         },
         0.01f},
        {"negative maximum distance refused", {}, false, nullptr, -0.1f},
    });
}

// A row short of columns is refused before anything changes, so the loaded record stays. Any later
// refusal clears the record but keeps Matched. Extra columns and a trailing CR LF are ignored, but
// a line break inside a column refuses the row. A quoted column may hold ',' and ';', and a
// doubled quote inside it stands for one quote.
TEST(GaiaDR2StarArchive, RowShapeAndQuoting) {
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromArchiveLine(Row({}), 0.5f));
    star.SetMatched(true);

    // Too few columns: refused, record as it was.
    std::vector<std::string> columns = BaseColumns();
    columns.pop_back();
    EXPECT_FALSE(star.FromArchiveLine(Join(columns, ','), 0.5f));
    EXPECT_TRUE(star.IsLoaded());

    // Any other refusal leaves the record cleared; Matched stays.
    EXPECT_FALSE(star.FromArchiveLine(Row({{13, "5"}}), 0.5f));
    EXPECT_FALSE(star.IsLoaded());
    EXPECT_EQ(star.SourceID(), 0);
    EXPECT_TRUE(star.Matched());

    // Further columns are ignored; a CR LF line end is dropped.
    columns = BaseColumns();
    columns.push_back("extra");
    ASSERT_TRUE(star.FromArchiveLine(Join(columns, ',') + "\r\n", 0.5f));
    // Matched is written to the stored line, so it is reset before the comparison with the base
    // line.
    star.SetMatched(false);
    EXPECT_EQ(star.ToLine(), kBaseStoredLine);

    // A line break inside the row refuses it.
    EXPECT_FALSE(star.FromArchiveLine(Row({{25, "A\nB"}}), 0.5f));

    // Quoted columns: a comma inside, and a doubled quote.
    ASSERT_TRUE(star.FromArchiveLine(Row({{24, "\"VARIABLE\""}, {25, "\"A,B;C\""}}), 0.5f));
    EXPECT_EQ(star.Extra()->variabilityType, "A,B;C");
    ExpectStoredRoundTrip(star);
    ASSERT_TRUE(star.FromArchiveLine(Row({{24, "VARIABLE"}, {25, "\"say \"\"hi\"\"\""}}), 0.5f));
    EXPECT_EQ(star.Extra()->variabilityType, "say \"hi\"");
    EXPECT_EQ(star.IDs()->URAT1(), "473-305889");
    ExpectStoredRoundTrip(star);
}

// A line of 42 fields is refused, while a trailing ';' adding an empty 44th field is accepted and
// not written back. In flag fields 1 to 5 only an exact "T" reads as true, so "t" and "True" read
// as false, and false is written as "F". Clear keeps Matched but resets the other flags, the
// separation and the line.
TEST(GaiaDR2StarStored, FieldCountAndFlags) {
    std::vector<std::string> fields = Fields(kBaseStoredLine);
    ASSERT_EQ(fields.size(), 43u);
    GaiaDR2Star star;

    std::vector<std::string> short42(fields.begin(), fields.end() - 1);
    EXPECT_FALSE(star.FromLine(Join(short42, ';')));
    EXPECT_FALSE(star.IsLoaded());

    ASSERT_TRUE(star.FromLine(kBaseStoredLine + ";"));
    EXPECT_EQ(star.ToLine(), kBaseStoredLine);

    fields[1] = "T";
    fields[2] = "t";
    fields[3] = "T";
    fields[4] = "True";
    fields[5] = "T";
    ASSERT_TRUE(star.FromLine(Join(fields, ';')));
    EXPECT_TRUE(star.Matched());
    EXPECT_FALSE(star.PermaReject());
    EXPECT_TRUE(star.SelectionAFailed());
    EXPECT_FALSE(star.SelectionBFailed());
    EXPECT_TRUE(star.SelectionCFailed());
    EXPECT_EQ(Fields(star.ToLine())[2], "F");
    ExpectStoredRoundTrip(star);

    // Matched survives Clear; a new record has every flag false.
    star.SetPermaReject(true);
    star.SetSeparation(1.5f);
    star.Clear();
    EXPECT_TRUE(star.Matched());
    EXPECT_FALSE(star.PermaReject());
    EXPECT_FALSE(star.SelectionAFailed());
    EXPECT_EQ(star.Separation(), 0.0f);
    EXPECT_EQ(star.ToLine(), "");
    EXPECT_EQ(star.SummaryText(), "");
    EXPECT_TRUE(GaiaDR2Star() == GaiaDR2Star());
}

// Each case changes one field of the base line. In the stored line, Hipparcos already refuses
// 2147483648, and an empty Hipparcos field is accepted. RA 360 is accepted while a negative RA is
// refused. NaN and infinity are refused like any other unreadable number.
TEST(GaiaDR2StarStored, UnreadableFieldsRefuseTheLine) {
    struct Case {
        const char* name;
        int field;  // 0-based
        const char* text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"source id", 0, "44x", false},
        {"Hipparcos not whole", 7, "1.5", false},
        {"Hipparcos beyond 32 bits", 7, "2147483648", false},
        {"Hipparcos empty", 7, "", true},
        {"PPM-XL not a number", 11, "P1", false},
        {"RA not a number", 17, "abc", false},
        {"RA negative", 17, "-1.0", false},
        {"RA 360", 17, "360.0000000", true},
        {"Dec beyond the pole", 19, "+90.5000000", false},
        {"parallax empty", 21, "", false},
        {"radial velocity without error", 28, "", false},
        {"galactic longitude", 29, "x", false},
        {"G magnitude", 31, "bright", false},
        {"negative G error", 32, "-0.1", false},
        {"Teff not whole", 37, "3278.5", false},
        {"A_G", 38, "n/a", false},
        {"radius", 41, "big", false},
        {"NaN parallax error", 22, "NaN", false},
        {"infinite parallax", 21, "inf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> fields = Fields(kBaseStoredLine);
        fields.at(static_cast<std::size_t>(c.field)) = c.text;
        GaiaDR2Star star;
        EXPECT_EQ(star.FromLine(Join(fields, ';')), c.accepted);
        EXPECT_EQ(star.IsLoaded(), c.accepted);
        if (c.accepted) ExpectStoredRoundTrip(star);
    }

    // An empty velocity ignores the error field; no velocity is written back.
    std::vector<std::string> fields = Fields(kBaseStoredLine);
    fields[27] = "";
    fields[28] = "junk";
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromLine(Join(fields, ';')));
    EXPECT_FALSE(star.Astrometry()->hasRadialVelocity);
    EXPECT_EQ(star.Astrometry()->radialVelocityError, 0.0);
    EXPECT_EQ(Fields(star.ToLine())[28], "");

    // Line breaks: trailing ones are dropped, inner ones refuse.
    EXPECT_TRUE(star.FromLine(kBaseStoredLine + "\r\n"));
    EXPECT_EQ(star.ToLine(), kBaseStoredLine);
    std::string inner = kBaseStoredLine;
    inner.insert(inner.find("N2FF"), "\r");
    EXPECT_FALSE(star.FromLine(inner));
}

// The stored reader takes no error that the archive reader refuses: an error is a spread, and
// one below 0 (however far) measured nothing. The same values in the archive columns of the
// same quantity are refused there, and 0 is taken by both.
TEST(GaiaDR2StarStored, ErrorsTheArchiveRefusesRefuseTheLine) {
    struct Quantity {
        const char* name;
        int storedField;    // 0-based field of the stored line
        int archiveColumn;  // 0-based column of the archive row
    };
    const std::vector<Quantity> quantities = {
        {"RA error", 18, 2},     {"Dec error", 20, 4},     {"parallax error", 22, 6},
        {"pmRA error", 24, 8},   {"pmDec error", 26, 10},  {"radial velocity error", 28, 23},
    };
    struct Value {
        const char* text;
        bool accepted;
    };
    // Each value is given to both readers for the same quantity and must get the same answer from
    // each. The negative values run from -0.0001 to -1e308.
    const std::vector<Value> values = {
        {"-1", false}, {"-1.0000", false}, {"-0.0001", false}, {"-1e308", false}, {"0", true}, {"0.0000", true},
    };
    for (const Quantity& q : quantities) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(q.name) + " " + v.text);
            GaiaDR2Star archive;
            EXPECT_EQ(archive.FromArchiveLine(Row({{q.archiveColumn, v.text}}), 0.5f), v.accepted);

            std::vector<std::string> fields = Fields(kBaseStoredLine);
            fields.at(static_cast<std::size_t>(q.storedField)) = v.text;
            GaiaDR2Star stored;
            EXPECT_EQ(stored.FromLine(Join(fields, ';')), v.accepted);
            EXPECT_EQ(stored.IsLoaded(), v.accepted);
            if (v.accepted) ExpectStoredRoundTrip(stored);
        }
    }
}

// Field 8 is Tycho-2, 14 is RAVE and 42 is the variability type. An unquoted field may hold a
// quote and is taken as it stands. ToLine quotes the texts that need it, so a second read gives
// the same texts.
TEST(GaiaDR2StarStored, TextsWithDelimitersAndQuotesReadBack) {
    std::vector<std::string> fields = Fields(kBaseStoredLine);
    // A quoted item may hold ";"; quotes are written doubled.
    fields[8] = "\"12;34\"";
    fields[14] = "\"\"\"quoted\"\" start\"";
    fields[42] = "in\"side";
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromLine(Join(fields, ';')));
    EXPECT_EQ(star.IDs()->Tycho2(), "12;34");
    EXPECT_EQ(star.IDs()->RAVE(), "\"quoted\" start");
    ASSERT_NE(star.Extra(), nullptr);
    EXPECT_EQ(star.Extra()->variabilityType, "in\"side");
    ExpectStoredRoundTrip(star);
    GaiaDR2Star read;
    ASSERT_TRUE(read.FromLine(star.ToLine()));
    EXPECT_EQ(read.IDs()->Tycho2(), "12;34");
    EXPECT_EQ(read.IDs()->RAVE(), "\"quoted\" start");
}

// Random archive rows: every accepted row stores a line that reads back to a record writing
// the same line, with identical identifiers, flags and photometry and astrometry within the
// written rounding.
TEST(GaiaDR2StarStored, GeneratedRecordsRoundTripByteForByte) {
    // The seed is fixed so that a failing row comes back on every run.
    std::mt19937_64 rng(20180425);
    auto uniform = [&rng](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto chance = [&rng](double p) { return std::bernoulli_distribution(p)(rng); };
    // to_chars gives the shortest text that reads back to the same double and does not depend on
    // the locale, so the rows are the same on every system.
    auto real = [&](double lo, double hi) {
        char buf[40];
        const auto r = std::to_chars(buf, buf + sizeof buf, uniform(lo, hi));
        return std::string(buf, r.ptr);
    };
    auto whole = [&rng](std::int64_t lo, std::int64_t hi) {
        return std::to_string(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng));
    };
    auto text = [&](std::size_t maxLength) {
        static const std::string alphabet = "AZaz09+-.;\" _J";
        std::string t(std::uniform_int_distribution<std::size_t>(0, maxLength)(rng), 'x');
        for (char& ch : t) ch = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        return t;
    };
    auto quoted = [](const std::string& t) {
        std::string q = "\"";
        for (char ch : t) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return q + "\"";
    };

    int accepted = 0;
    for (int n = 0; n < 3000; ++n) {
        std::vector<std::string> c = BaseColumns();
        c[0] = whole(INT64_MIN, INT64_MAX);
        // RA 360 and Dec -90 are forced now and then, so the inclusive ends of the ranges are
        // exercised.
        c[1] = chance(0.02) ? "360" : real(0, 360);
        c[3] = chance(0.02) ? "-90" : real(-90, 90);
        for (int k : {2, 4, 6, 8, 10}) c[k] = real(0, 5);
        c[5] = real(-50, 800);
        c[7] = real(-5000, 5000);
        c[9] = real(-1e4, 1e4);
        c[11] = real(0, 360);
        c[12] = real(-90, 90);
        c[13] = whole(6, 500);
        c[14] = real(0, 100);
        c[15] = real(0.01, 1e4);
        // G runs past 90 on purpose; such rows may be refused and are skipped below.
        c[16] = real(-2, 95);
        c[17] = real(0.01, 1e3);
        c[18] = chance(0.2) ? "" : real(-2, 25);
        c[19] = real(0.01, 1e3);
        c[20] = chance(0.2) ? "" : real(-2, 25);
        c[21] = chance(0.2) ? "" : real(0.5, 3);
        c[22] = chance(0.5) ? "" : real(-500, 500);
        c[23] = real(0, 10);
        c[24] = chance(0.3) ? "VARIABLE" : "NOT_AVAILABLE";
        c[25] = chance(0.5) ? "" : quoted(text(8));
        c[26] = chance(0.5) ? "" : "x";
        c[27] = chance(0.5) ? "" : real(-10, 40000);
        for (int k = 28; k <= 31; ++k) c[k] = chance(0.5) ? "" : real(-1.5, 3);
        // Identifier columns run from 32 to 50 in steps of two. Columns 36 and 40 get whole
        // numbers from 1 to INT32_MAX. Columns 44 and 46 get numbers from 2^40 to INT64_MAX,
        // beyond 32 bits. The others get quoted random texts that may hold ';' and '"'. Each
        // distance lies from 0 to 1 against a maximum of 0.75, so some identifiers are dropped.
        for (int k = 32; k <= 50; k += 2) {
            const bool numeric = k == 36 || k == 40 || k == 44 || k == 46;
            c[k] = chance(0.3) ? "" : numeric ? whole(k == 36 || k == 40 ? 1 : 1LL << 40, k == 36 || k == 40 ? INT32_MAX : INT64_MAX)
                                               : quoted(text(20));
            c[k + 1] = real(0, 1);
        }
        // The URAT-1 text is "URAT1-" followed by a zone of 1 to 999 and six digits, so it always
        // has a valid form.
        c[52] = chance(0.3) ? "" : "URAT1-" + whole(1, 999) + whole(100000, 999999);
        c[53] = real(0, 1);

        GaiaDR2Star star;
        const std::string row = Join(c, ',');
        if (!star.FromArchiveLine(row, 0.75f)) continue;  // a G beyond the range, or a quoted text that breaks a number
        ++accepted;
        SCOPED_TRACE(row);
        star.SetMatched(chance(0.5));
        star.SetPermaReject(chance(0.5));
        const std::string line = star.ToLine();
        GaiaDR2Star read;
        ASSERT_TRUE(read.FromLine(line)) << line;
        ASSERT_EQ(read.ToLine(), line);

        EXPECT_EQ(read.SourceID(), star.SourceID());
        EXPECT_EQ(read.Matched(), star.Matched());
        EXPECT_EQ(read.PermaReject(), star.PermaReject());
        EXPECT_EQ(read.SelectionAFailed(), star.SelectionAFailed());
        EXPECT_EQ(read.SelectionBFailed(), star.SelectionBFailed());
        EXPECT_EQ(read.SelectionCFailed(), star.SelectionCFailed());
        EXPECT_TRUE(*read.IDs() == *star.IDs());
        EXPECT_TRUE(*read.Magnitudes() == *star.Magnitudes());
        const GaiaDR2Astrometry& a = *star.Astrometry();
        const GaiaDR2Astrometry& b = *read.Astrometry();
        // Each tolerance is 0.6 of the last written digit: seven decimals for RA and Dec, four for
        // parallax, three for pmDec and two for radial velocity.
        EXPECT_NEAR(b.ra, a.ra, 0.6e-7);
        EXPECT_NEAR(b.dec, a.dec, 0.6e-7);
        EXPECT_NEAR(b.parallax, a.parallax, 0.6e-4);
        EXPECT_NEAR(b.pmDec, a.pmDec, 0.6e-3);
        EXPECT_EQ(b.hasRadialVelocity, a.hasRadialVelocity);
        EXPECT_NEAR(b.radialVelocity, a.radialVelocity, 0.6e-2);
        if (read.Extra()) {
            ASSERT_NE(star.Extra(), nullptr);
            EXPECT_EQ(read.Extra()->variabilityType, star.Extra()->variabilityType);
        }
    }
    // The count guards against a generator whose rows are mostly refused, which would leave the
    // loop checking little.
    EXPECT_GT(accepted, 2000);
}

// The line written under a decimal-comma locale, the line read and written again, and the position
// text must all use '.' as in the base line.
TEST(GaiaDR2StarStored, LinesDoNotDependOnTheLocale) {
    GaiaDR2Star star;
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale";
    ASSERT_TRUE(star.FromArchiveLine(Row({}), 0.5f));
    EXPECT_EQ(star.ToLine(), kBaseStoredLine);
    GaiaDR2Star read;
    ASSERT_TRUE(read.FromLine(kBaseStoredLine));
    EXPECT_EQ(read.ToLine(), kBaseStoredLine);
    EXPECT_EQ(read.Astrometry()->PositionText(), "RA: 269.4521\u00b0, Dec: 4.6934\u00b0");
}

TEST(GaiaDR2StarTexts, SummaryText) {
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromArchiveLine(Row({}), 0.5f));
    star.SetSeparation(0.25f);
    EXPECT_EQ(star.SummaryText(),
              "0.250 | Gaia DR2 4472832130942575872 | G: +09.000  BP-RP: +02.500, Vest: 10.24\r\n"
              "Unmatched | \r\n"
              "Hip 87937, Tyc 425-2502-1, 2MASS J17574849+0441405\r\n"
              "RA: 269.4521\u00b0, Dec: 4.6934\u00b0 | Pllx: 546.98\u00b10.04 mas\r\n"
              "PM RA: -801.6, PM Dec: 10362.4 | Gal Long: 31.01\u00b0, Lat: 14.06\u00b0");

    // No separation, every selection failed, no V estimate (no BP), no identifiers.
    ASSERT_TRUE(star.FromArchiveLine(Row({{5, "5"}, {13, "6"}, {14, "100"}, {17, ""}, {18, ""}}), 0.01f));
    star.SetMatched(true);
    EXPECT_EQ(star.SummaryText(),
              "Gaia DR2 4472832130942575872 | G: +09.000\r\n"
              "Matched | Fails Selection A | Fails Selection B | Fails Selection C\r\n"
              "\r\n"
              "RA: 269.4521\u00b0, Dec: 4.6934\u00b0 | Pllx: 5.00\u00b10.04 mas\r\n"
              "PM RA: -801.6, PM Dec: 10362.4 | Gal Long: 31.01\u00b0, Lat: 14.06\u00b0");
}

// With false, every present identifier is listed in a fixed order with its prefix. With true,
// APASS is left out, in the same way that the summary lists only Hip, Tyc and 2MASS.
TEST(GaiaDR2StarTexts, NamesTextListsPresentIdentifiersInOrder) {
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromArchiveLine(Row({}), 0.5f));
    EXPECT_EQ(star.IDs()->NamesText(false),
              "Hip 87937, Tyc 425-2502-1, 2MASS J17574849+0441405, SDSSobjID 1237660962929279132, "
              "GSC2.3 N2FF000011, PPMXL 4066346548930312457, WISEA J175749.27+044141.0, URAT1 473-305889, "
              "RAVE J175749.2+044141, APASS 12345678, PS1 113622694520553740");
    GaiaDR2IDs ids;
    ids.apass = 7;
    ids.SetTycho2("1-2-1");
    EXPECT_EQ(ids.NamesText(false), "Tyc 1-2-1, APASS 7");
    EXPECT_EQ(ids.NamesText(true), "Tyc 1-2-1");
}

// The seven texts are kept in the record while together they fit, in one block of their own
// otherwise; copies, moves and edits give the same texts whichever way they are kept.
TEST(GaiaDR2IDTexts, CopiesMovesAndEditsKeepTheTextsInEitherLayout) {
    using zb::GaiaDR2IDTexts;
    auto filled = [](std::size_t length) {
        GaiaDR2IDTexts texts;
        // Text k is filled with the letter 'a' + k, so a text moved to the wrong slot shows up in
        // expectTexts.
        for (int k = 0; k < GaiaDR2IDTexts::kCount; ++k) texts.Set(k, std::string(length, static_cast<char>('a' + k)));
        return texts;
    };
    auto expectTexts = [](const GaiaDR2IDTexts& texts, std::size_t length) {
        for (int k = 0; k < GaiaDR2IDTexts::kCount; ++k) {
            EXPECT_EQ(texts.Get(k), std::string(length, static_cast<char>('a' + k))) << k;
        }
    };
    // 7 x 16 = 112 bytes fit the record exactly; 7 x 17 do not.
    for (std::size_t length : {0u, 1u, 16u, 17u, 40u}) {
        SCOPED_TRACE(length);
        const GaiaDR2IDTexts original = filled(length);
        // Lengths 0, 1 and 16 stay inline, while 17 and 40 go to the separate block. The other
        // lengths, 3 and 30, give targets of the opposite layout.
        EXPECT_EQ(original.Spilled(), length * 7 > GaiaDR2IDTexts::kInline);
        expectTexts(original, length);
        GaiaDR2IDTexts copy(original);
        expectTexts(copy, length);
        EXPECT_TRUE(copy == original);
        GaiaDR2IDTexts moved(std::move(copy));
        expectTexts(moved, length);
        // Assigned over a record of the other layout, both ways.
        for (std::size_t other : {3u, 30u}) {
            GaiaDR2IDTexts target = filled(other);
            target = original;
            expectTexts(target, length);
            GaiaDR2IDTexts movedOver = filled(other);
            movedOver = filled(length);
            expectTexts(movedOver, length);
        }
        // A text set from another text of the same record, and back to nothing.
        GaiaDR2IDTexts edited = original;
        // Set reads its value from the same record it writes to, so the text must be taken before
        // the storage is rearranged.
        edited.Set(0, edited.Get(1));
        EXPECT_EQ(edited.Get(0), std::string(length, 'b'));
        EXPECT_EQ(edited.Get(1), std::string(length, 'b'));
        edited.Clear();
        for (int k = 0; k < GaiaDR2IDTexts::kCount; ++k) EXPECT_EQ(edited.Get(k), "");
        // Clear returns the record to the inline layout, so after it the record equals the
        // original only when that held empty texts.
        EXPECT_FALSE(edited.Spilled());
        EXPECT_FALSE(edited == original && length > 0);
    }
}

TEST(GaiaDR2StarTexts, NormaliseURAT1) {
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    // The "URAT1-" prefix is removed, the last six digits are split off and the zone before them
    // is padded to three digits. A four-digit zone is kept as it is. A text without the exact
    // prefix, or with no zone digits, is refused and left unchanged.
    const std::vector<Case> cases = {
        {"URAT1-12345678", true, "012-345678"},
        {"URAT1-1345678", true, "001-345678"},
        {"URAT1-473305889", true, "473-305889"},
        {"URAT1-1234305889", true, "1234-305889"},
        {"URAT1-123456", false, "URAT1-123456"},
        {"URAT1-", false, "URAT1-"},
        {"urat1-12345678", false, "urat1-12345678"},
        {"473-305889", false, "473-305889"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string text = c.in;
        EXPECT_EQ(GaiaDR2IDs::NormaliseURAT1(text), c.ok);
        EXPECT_EQ(text, c.out);
    }
}

TEST(GaiaDR2StarAstrometry, DistanceArcmin) {
    GaiaDR2Astrometry a;
    a.ra = 123.456789;
    a.dec = -45.678901;
    EXPECT_EQ(a.DistanceArcmin(a.ra, a.dec), 0.0);

    struct Case {
        double ra, dec;    // source
        double ra2, dec2;  // position
        double arcmin;
        double tolerance;
    };
    // One degree of Dec is 60 arcminutes, and 0.2 degrees across RA 0 is 12. Two points at Dec
    // 89.999 on opposite RAs are 0.002 degrees apart over the pole, which is 0.12. Antipodes are
    // 180 degrees apart, which is 10800. A Dec step of 1e-9 degrees gives 6e-8 arcminutes. No
    // distance may be negative or throw.
    const std::vector<Case> cases = {
        {10.0, 20.0, 10.0, 21.0, 60.0, 1e-9},
        {359.9, 0.0, 0.1, 0.0, 12.0, 1e-9},                           // across RA 0
        {0.1, 10.0, 359.95, 10.0, 0.15 * std::cos(10.0 * zb::kPiOver180) * 60.0, 1e-6},
        {30.0, 89.999, 210.0, 89.999, 0.12, 1e-9},                     // over the pole
        {0.0, 0.0, 180.0, 0.0, 10800.0, 1e-7},                          // antipodes
        {123.456789, -45.678901, 123.456789, -45.678901 + 1e-9, 6e-8, 1e-11},  // nearly equal
        {123.456789, -45.678901, 123.456789 + 1e-12, -45.678901, 0.0, 1e-10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ra << " " << c.dec << " " << c.ra2 << " " << c.dec2);
        GaiaDR2Astrometry s;
        s.ra = c.ra;
        s.dec = c.dec;
        double d = -1.0;
        ASSERT_NO_THROW(d = s.DistanceArcmin(c.ra2, c.dec2));
        EXPECT_NEAR(d, c.arcmin, c.tolerance);
        EXPECT_GE(d, 0.0);
    }
}

// Position is written with four decimals and no sign, so Dec -0.00001 gives 0.0000. Parallax and
// its error use two decimals, so 0.049 gives 0.05. Proper motion uses one decimal and galactic
// coordinates use two.
TEST(GaiaDR2StarAstrometry, TextsTrimNumbers) {
    GaiaDR2Astrometry a;
    a.ra = 5.0;
    a.dec = -0.00001;
    a.parallax = 101.2549;
    a.parallaxError = 0.049;
    a.pmRA = 12.34;
    a.pmDec = -4.0;
    a.galacticL = 120.0;
    a.galacticB = -3.254;
    EXPECT_EQ(a.PositionText(), "RA: 5.0000\u00b0, Dec: 0.0000\u00b0");
    EXPECT_EQ(a.ParallaxText(), "Pllx: 101.25\u00b10.05 mas");
    EXPECT_EQ(a.ProperMotionText(), "PM RA: 12.3, PM Dec: -4.0");
    EXPECT_EQ(a.GalacticText(), "Gal Long: 120.00\u00b0, Lat: -3.25\u00b0");
}

// A record read again keeps nothing of what it held before.
TEST(GaiaDR2StarReuse, ReadingAgainLeavesNothingOfTheEarlierRecord) {
    // Without identifiers, astrophysical parameters and radial velocity.
    const std::string sparse = Row({{22, ""}, {23, ""}, {27, ""}, {28, ""}, {29, ""}, {30, ""}, {31, ""},
                                    {32, ""}, {34, ""}, {36, ""}, {38, ""}, {40, ""}, {42, ""}, {44, ""},
                                    {46, ""}, {48, ""}, {50, ""}, {52, ""}});
    GaiaDR2Star fresh;
    ASSERT_TRUE(fresh.FromArchiveLine(sparse, 0.5f));
    ASSERT_EQ(fresh.Extra(), nullptr);
    ASSERT_EQ(fresh.IDs()->NamesText(false), "");

    GaiaDR2Star reused;
    ASSERT_TRUE(reused.FromArchiveLine(Row({}), 0.5f));
    ASSERT_NE(reused.Extra(), nullptr);
    ASSERT_TRUE(reused.FromArchiveLine(sparse, 0.5f));
    EXPECT_TRUE(reused == fresh);
    EXPECT_EQ(reused.ToLine(), fresh.ToLine());

    // A refused row leaves the record cleared: no parts, and equal to a new record.
    ASSERT_TRUE(reused.FromArchiveLine(Row({}), 0.5f));
    EXPECT_FALSE(reused.FromArchiveLine(Row({{44, "12x"}}), 0.5f));
    EXPECT_FALSE(reused.IsLoaded());
    EXPECT_EQ(reused.IDs(), nullptr);
    EXPECT_EQ(reused.Magnitudes(), nullptr);
    EXPECT_EQ(reused.Extra(), nullptr);
    EXPECT_TRUE(reused == GaiaDR2Star());

    // A stored line read into a used record gives what a new record reads from it.
    GaiaDR2Star newlyStored;
    ASSERT_TRUE(newlyStored.FromLine(fresh.ToLine()));
    GaiaDR2Star stored;
    ASSERT_TRUE(stored.FromArchiveLine(Row({}), 0.5f));
    // The stored line holds no astrophysical data, so reading it into a used record must drop the
    // earlier Extra part.
    ASSERT_TRUE(stored.FromLine(fresh.ToLine()));
    EXPECT_TRUE(stored == newlyStored);
    EXPECT_EQ(stored.Extra(), nullptr);
}

// The moved-to record owns the parts, so its line and identifiers stay whole after the source is
// moved from.
TEST(GaiaDR2StarReuse, MovedRecordKeepsItsParts) {
    GaiaDR2Star star;
    ASSERT_TRUE(star.FromLine(kBaseStoredLine));
    GaiaDR2Star moved(std::move(star));
    EXPECT_EQ(moved.ToLine(), kBaseStoredLine);
    ASSERT_NE(moved.IDs(), nullptr);
    EXPECT_EQ(moved.IDs()->hipparcos, 87937);
}

// Empty views are refused by both readers, and the record stays unloaded.
TEST(GaiaDR2StarReuse, EmptyViewsAreRefused) {
    GaiaDR2Star star;
    EXPECT_FALSE(star.FromArchiveLine(std::string_view(), 0.5f));
    EXPECT_FALSE(star.FromLine(std::string_view()));
    EXPECT_FALSE(star.IsLoaded());
}

}  // namespace
