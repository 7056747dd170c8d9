/*
 * Tests the model of imported catalogue rows. ImportedData's setters turn degree, radian and
 * arcsecond texts or numbers into the stored sexagesimal position texts, a proper motion in mas/yr
 * with a position angle, and a parallax with its error; on refusal they return false and leave the
 * fields as they were. ImportedDataList builds rows through the line parser held in
 * ImportParameters, drops header lines by count, walks the rows with a cursor, and renders them as
 * CSV or writes them beside the loaded file. FindInSimbad is driven by a scripted LookupFetcher
 * that serves page texts in order and records each address asked, so the order of name and
 * position queries can be checked.
 */
#include "importmodel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "atomicfile.h"
#include "df_strings.h"
#include "importparsers.h"
#include "lookupfetcher.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

using zb::Epoch;
using zb::ImportedData;
using zb::ImportedDataList;
using zb::ImportParameters;
using zb::SimbadLookupStatus;

// Reads in binary so CR LF line ends survive and the text can be compared byte for byte with
// CSVText; a file that cannot be opened is flagged but still yields an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each instance gets a folder named from the process id and a running counter, so several TempDirs
// in one test and parallel test processes never share a folder.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("zorbet_imports_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Returns the full path, so a test can write and pass the file on in one step.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream out(File(name), std::ios::binary);
        out << text;
        return File(name);
    }

private:
    // Shared by every TempDir in the process and bumped once per construction.
    static inline int counter_ = 0;
    std::filesystem::path path_;
};

// ---- Position and motion setters ----

struct DegreesCase {
    double degrees;
    bool ok;
    const char* text;  // worked out by hand from degrees / 15 (RA) or the degrees (Dec)
};

// SetRADegrees divides by 15 into hours and writes seconds with four decimals; 360 and negative
// values are outside the range.
TEST(ImportedDataTest, RAFromDegrees) {
    const DegreesCase cases[] = {
        {0.0, true, "00 00 00.0000"},
        // 269.45207511 / 15 = 17.963471674 h; 0.963471674 h = 57.8083004 min; 0.8083004 min = 48.49803 s
        {269.45207511, true, "17 57 48.4980"},
        {359.9999, true, "23 59 59.9760"},  // 0.0001 degree short of 360 is 0.024 s of time short
        {360.0, false, ""},
        {-0.001, false, ""},
    };
    for (const DegreesCase& c : cases) {
        ImportedData row;
        // On refusal the text stays as a new row has it, which is empty.
        EXPECT_EQ(row.SetRADegrees(c.degrees), c.ok) << c.degrees;
        EXPECT_EQ(row.raText, c.text) << c.degrees;
    }
}

// Declination always carries a sign and three decimals of arcseconds; both poles are accepted and
// anything beyond them is refused.
TEST(ImportedDataTest, DecFromDegrees) {
    const DegreesCase cases[] = {
        {0.0, true, "+00 00 00.000"},
        {-0.5, true, "-00 30 00.000"},
        // 4.69339 degrees = 4 degrees 41.6034 min = 41 min 36.204 s
        {4.69339, true, "+04 41 36.204"},
        {90.0, true, "+90 00 00.000"},
        {-90.0, true, "-90 00 00.000"},
        {90.0001, false, ""},
        {-90.0001, false, ""},
    };
    for (const DegreesCase& c : cases) {
        ImportedData row;
        EXPECT_EQ(row.SetDecDegrees(c.degrees), c.ok) << c.degrees;
        EXPECT_EQ(row.decText, c.text) << c.degrees;
    }
}

// The text setters trim and then need the whole text to read as a number of degrees: 15 degrees is
// one hour of RA, while "1h" has a trailing unit and fails.
TEST(ImportedDataTest, DegreeTextsMustReadAsNumbers) {
    ImportedData row;
    EXPECT_TRUE(row.SetRAText(" 15.0 "));
    EXPECT_EQ(row.raText, "01 00 00.0000");
    EXPECT_FALSE(row.SetRAText("1h"));
    EXPECT_FALSE(row.SetRAText(""));
    EXPECT_EQ(row.raText, "01 00 00.0000");  // unchanged by the refusals
    EXPECT_TRUE(row.SetDecText("-45.25"));
    EXPECT_EQ(row.decText, "-45 15 00.000");
    EXPECT_FALSE(row.SetDecText("NaN"));
    EXPECT_EQ(row.decText, "-45 15 00.000");
}

// SetPositionText reads both values as radians and sets the pair together or not at all: 1.5708 is
// just past pi/2, so the valid RA of 1.0 is not kept either.
TEST(ImportedDataTest, PositionInRadians) {
    ImportedData row;
    // 1.5707963 rad is 2.68e-8 rad (0.0055 arcsec) short of the pole: 89 59 59.9945
    ASSERT_TRUE(row.SetPositionText("0.0", "1.5707963"));
    EXPECT_EQ(row.raText, "00 00 00.0000");
    EXPECT_EQ(row.decText, "+89 59 59.994");
    // Beyond the pole: refused, and neither text changes.
    EXPECT_FALSE(row.SetPositionText("1.0", "1.5708"));
    EXPECT_FALSE(row.SetPositionText("-0.1", "0.5"));
    EXPECT_FALSE(row.SetPositionText("x", "0.5"));
    EXPECT_EQ(row.raText, "00 00 00.0000");
    EXPECT_EQ(row.decText, "+89 59 59.994");
}

TEST(ImportedDataTest, ProperMotionFromComponents) {
    ImportedData row;
    // Components are east then north: the magnitude is their hypotenuse and the angle runs from
    // north through east, so pure east is 90 and pure south is 180.
    ASSERT_TRUE(row.SetProperMotionText("1000", "0"));  // due east
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 1000.0);
    EXPECT_DOUBLE_EQ(row.pmAngle, 90.0);
    ASSERT_TRUE(row.SetProperMotionText(" 0 ", "-500"));  // due south
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 500.0);
    EXPECT_DOUBLE_EQ(row.pmAngle, 180.0);
    EXPECT_FALSE(row.SetProperMotionText("", "12"));
    EXPECT_FALSE(row.SetProperMotionText("12", "abc"));
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 500.0);

    // Barnard's star, new Hipparcos reduction: pmRA -798.58, pmDec 10328.12 mas/yr, given in
    // arcsec/yr; total sqrt(798.58^2 + 10328.12^2) = 10358.947 and angle 360 - atan(798.58 /
    // 10328.12) = 355.579 degrees (worked out with a calculator).
    ASSERT_TRUE(row.SetProperMotionArcsecText("-0.79858", "10.32812"));
    EXPECT_NEAR(row.pmMagnitude, 10358.947, 0.001);
    EXPECT_NEAR(row.pmAngle, 355.579, 0.001);
}

// The limit of 15000 mas/yr is inclusive, for the total and for the magnitude alone.
TEST(ImportedDataTest, ProperMotionAboveFifteenArcsecondsAYearIsRefused) {
    ImportedData row;
    EXPECT_TRUE(row.SetProperMotionArcsecText("0", "15.0"));
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 15000.0);
    // A motion given in mas/yr but read as arcsec/yr (a unit slip) is 1000 times too large.
    EXPECT_FALSE(row.SetProperMotionArcsecText("-798.58", "10328.12"));
    // sqrt(12000^2 + 9001^2) = sqrt(225018001), about 15000.6, so the total and not either
    // component is what gets tested.
    EXPECT_FALSE(row.SetProperMotionText("12000", "-9001"));  // total 15000.6: refused
    // 15.0001 arcsec/yr is 15000.1 mas/yr, just over the limit.
    EXPECT_FALSE(row.SetPMMagnitudeText("15.0001"));
    EXPECT_FALSE(row.SetProperMotion(15000.5, 10.0));
    EXPECT_FALSE(row.SetProperMotion(-1.0, 10.0));
    // The values from the first call survive every refusal: 15 arcsec/yr due north gives angle 0.
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 15000.0);
    EXPECT_DOUBLE_EQ(row.pmAngle, 0.0);
}

// SetPMMagnitudeText reads arcseconds, scales by 1000, and changes only the magnitude; zero is
// refused as well as negatives.
TEST(ImportedDataTest, ProperMotionMagnitudeInArcseconds) {
    ImportedData row;
    row.pmAngle = 123.0;
    ASSERT_TRUE(row.SetPMMagnitudeText("1.234"));
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 1234.0);
    EXPECT_DOUBLE_EQ(row.pmAngle, 123.0);  // not touched
    EXPECT_FALSE(row.SetPMMagnitudeText("0"));
    EXPECT_FALSE(row.SetPMMagnitudeText("-0.5"));
    EXPECT_FALSE(row.SetPMMagnitudeText(""));
    EXPECT_DOUBLE_EQ(row.pmMagnitude, 1234.0);
}

// AddName trims the number and joins it to the catalogue with a space; an empty catalogue leaves
// the number alone, and a blank number adds nothing and returns false.
TEST(ImportedDataTest, NamesAreTrimmedAndBlankOnesSkipped) {
    ImportedData row;
    EXPECT_TRUE(row.AddName("LHS", " 288 "));
    EXPECT_TRUE(row.AddName("", "GJ 1061"));
    EXPECT_FALSE(row.AddName("2MASS", "   "));
    EXPECT_FALSE(row.AddName("Hip", ""));
    EXPECT_EQ(row.names, (zb::StringList{"LHS 288", "GJ 1061"}));
}

TEST(ImportedDataTest, ParallaxFromDistance) {
    struct Case {
        double d, e;
        bool ok;
        double plx, err;
    };
    // 1000/10 = 100; the error is the larger of 100 - 1000/11 = 9.091 and 1000/9 - 100 = 11.111.
    // 1000/40 = 25; 1000/38 - 25 = 1.316 beats 25 - 1000/42 = 1.190.
    const Case cases[] = {
        {10.0, 1.0, true, 100.0, 11.111},
        {40.0, 2.0, true, 25.0, 1.316},
        {10.0, 0.0, true, 100.0, 0.0},
        {0.0, 1.0, false, 0, 0},
        {-5.0, 1.0, false, 0, 0},
        {10.0, -1.0, false, 0, 0},
        {10.0, 10.0, false, 0, 0},  // the far side would be at infinity
        {10.0, 12.0, false, 0, 0},
    };
    // Refused cases expect parallax and error both 0, the values of a new row, so a refusal must
    // not leave partial results.
    for (const Case& c : cases) {
        ImportedData row;
        EXPECT_EQ(row.SetParallaxFromDistance(c.d, c.e), c.ok) << c.d << " " << c.e;
        EXPECT_NEAR(row.parallax, c.plx, 0.0005) << c.d << " " << c.e;
        EXPECT_NEAR(row.parallaxError, c.err, 0.0005) << c.d << " " << c.e;
    }
}

// The fields a setter may change, as one comparable value.
std::tuple<std::string, std::string, double, double, double, double> Astrometry(const ImportedData& row) {
    // A tuple compares field by field with ==, so one EXPECT_EQ checks that nothing at all moved.
    return {row.raText, row.decText, row.pmMagnitude, row.pmAngle, row.parallax, row.parallaxError};
}

// Each of NaN, +inf and -inf is tried in every argument position of every numeric setter.
TEST(ImportedDataTest, EverySetterRefusesAValueThatIsNotFinite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ImportedData row;
    ASSERT_TRUE(row.SetRADegrees(10.0) && row.SetDecDegrees(20.0) && row.SetProperMotion(100.0, 45.0) &&
                row.SetParallax(50.0, 1.0));
    const auto before = Astrometry(row);
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(row.SetParallax(bad, 1.0));
        EXPECT_FALSE(row.SetParallax(50.0, bad));
        EXPECT_FALSE(row.SetParallaxFromDistance(bad, 1.0));
        EXPECT_FALSE(row.SetParallaxFromDistance(10.0, bad));
        EXPECT_FALSE(row.SetProperMotion(bad, 45.0));
        EXPECT_FALSE(row.SetProperMotion(100.0, bad));
        EXPECT_FALSE(row.SetPMAngle(bad));
        EXPECT_FALSE(row.SetRADegrees(bad));
        EXPECT_FALSE(row.SetDecDegrees(bad));
        EXPECT_EQ(Astrometry(row), before);
    }
    // Texts that read as numbers but overflow once scaled from arcseconds to mas.
    EXPECT_FALSE(zb::SetParallaxArcsec(row, "1e308", "0.001"));
    EXPECT_FALSE(zb::SetParallaxArcsec(row, "0.1", "1e308"));
    EXPECT_FALSE(row.SetProperMotionArcsecText("1e308", "0"));
    EXPECT_EQ(Astrometry(row), before);
}

// The limit 999.999 mas is inclusive, and every route to a parallax (number, text, distance,
// arcseconds) applies it.
TEST(ImportedDataTest, AParallaxTheListCannotShowIsRefused) {
    // The list's parallax fields show 999.999 mas at most.
    ImportedData row;
    EXPECT_TRUE(row.SetParallax(999.999, 1.0));
    EXPECT_FALSE(row.SetParallax(1000.0, 1.0));
    EXPECT_FALSE(row.SetParallaxText("1e308", "1.0"));
    EXPECT_TRUE(row.SetParallaxText(" 768.07 ", "0.2"));
    // Compared exactly: the trimmed text is expected to read to the same double as the literal.
    EXPECT_EQ(row.parallax, 768.07);
    EXPECT_FALSE(row.SetParallaxFromDistance(1.0, 0.0));   // 1000 mas
    EXPECT_FALSE(row.SetParallaxFromDistance(1e-9, 0.0));  // 1e12 mas
    // 1.0 arcsec is 1000 mas, just past the limit.
    EXPECT_FALSE(zb::SetParallaxArcsec(row, "1.0", "0.001"));
    EXPECT_EQ(row.parallax, 768.07);
    // 0.7681 arcsec scales to 768.1 mas, within the limit.
    EXPECT_TRUE(zb::SetParallaxArcsec(row, "0.7681", "0.0002"));
    EXPECT_NEAR(row.parallax, 768.1, 1e-9);
    // 1000 / 1.3 pc = 769.231 mas, the error the larger of 1000/1.2 - 769.231 = 64.103 and
    // 769.231 - 1000/1.4 = 54.945.
    EXPECT_TRUE(row.SetParallaxFromDistance(1.3, 0.1));
    EXPECT_NEAR(row.parallax, 769.231, 0.0005);
    EXPECT_NEAR(row.parallaxError, 64.103, 0.0005);
}

// Angles are folded into [0, 360): -10 gives 350 and 725 gives 5; -1e-18 plus 360 rounds to
// exactly 360 in double, so the fold must still end at 0, and -0.0 must come out as +0.0, which
// signbit checks.
TEST(ImportedDataTest, ProperMotionAnglesAreBroughtWithinOneTurn) {
    struct Case {
        double given, kept;
    };
    const Case cases[] = {{360.0, 0.0}, {-10.0, 350.0}, {725.0, 5.0}, {-1e-18, 0.0}, {359.99, 359.99}, {-0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        ImportedData row;
        ASSERT_TRUE(row.SetProperMotion(100.0, c.given));
        EXPECT_NEAR(row.pmAngle, c.kept, 1e-9);
        EXPECT_FALSE(std::signbit(row.pmAngle));
        // SetPMAngle on its own folds the same way as SetProperMotion.
        ImportedData alone;
        ASSERT_TRUE(alone.SetPMAngle(c.given));
        EXPECT_NEAR(alone.pmAngle, c.kept, 1e-9);
    }
}

// A new row starts with no flags, no names and these marker values; the CSV tests rely on
// photometry at its marker printing as an empty cell.
TEST(ImportedDataTest, NoneValuesOfANewRow) {
    const ImportedData row;
    EXPECT_FALSE(row.matched || row.used || row.check || row.b1950);
    EXPECT_TRUE(row.names.empty());
    EXPECT_EQ(row.radialVelocity, 9999999.0);
    EXPECT_EQ(row.U, 999990);
    EXPECT_EQ(row.B, 999990);
    EXPECT_EQ(row.V, 99.999);
    EXPECT_EQ(row.R, 999990);
    EXPECT_EQ(row.K, 999990);
    EXPECT_EQ(row.teff, 0);
    EXPECT_EQ(row.parallax, 0.0);
}

// ---- Loading and the cursor ----

// Test rows "name;parallax": a row needs a readable parallax.
std::unique_ptr<ImportedData> NameParallaxParser(std::string_view line) {
    // A line without ';' or with an unreadable parallax gives nullptr, which makes the list drop
    // that line.
    const std::size_t cut = line.find(';');
    if (cut == std::string_view::npos) return nullptr;
    auto row = std::make_unique<ImportedData>();
    if (!zb::ParseReal(line.substr(cut + 1), row->parallax)) return nullptr;
    // An empty catalogue makes the name exactly the trimmed text before ';'.
    row->AddName("", line.substr(0, cut));
    return row;
}

// idHeader becomes the first header cell of the CSV output.
ImportParameters TestParameters(int headerLines) {
    ImportParameters p;
    p.idHeader = "ID";
    p.lineParser = &NameParallaxParser;
    p.headerLines = headerLines;
    return p;
}

// The constructor asserts both the parameters and their parser, throwing AssertionFailure rather
// than keeping a list that could never load.
TEST(ImportedDataListTest, NeedsParametersWithAParser) {
    EXPECT_THROW(ImportedDataList list(nullptr), zb::AssertionFailure);
    const ImportParameters noParser;
    EXPECT_THROW(ImportedDataList list(&noParser), zb::AssertionFailure);
}

// Of the five lines the first goes by the header count, "not a row" has no ';' and "GJ 2;x" no
// readable parallax, leaving two rows.
TEST(ImportedDataListTest, LoadSkipsHeaderLinesAndRefusedLines) {
    TempDir dir;
    // The header line would parse: it is dropped by count. CR LF and LF ends both read.
    const std::string file = dir.Write("rows.txt", "Head;1\r\nGJ 1;10\r\nnot a row\r\nGJ 2;x\nGJ 3;30.5\n");
    const ImportParameters p = TestParameters(1);
    ImportedDataList list(&p);
    ASSERT_TRUE(list.LoadFromFile(file));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Row(0).names, zb::StringList{"GJ 1"});
    EXPECT_EQ(list.Row(1).parallax, 30.5);

    // Loading again replaces the rows.
    const std::string other = dir.Write("other.txt", "Head\nGJ 9;9\n");
    // Only one row: "Head" is dropped by the header count and the earlier rows are gone.
    ASSERT_TRUE(list.LoadFromFile(other));
    EXPECT_EQ(list.Count(), 1);
}

// Three header lines in a two-line file leave no rows, and no rows means false; a missing file
// throws instead, so callers must catch std::ios_base::failure separately.
TEST(ImportedDataListTest, FileWithoutRowsGivesFalse) {
    TempDir dir;
    const ImportParameters p = TestParameters(3);
    ImportedDataList list(&p);
    EXPECT_FALSE(list.LoadFromFile(dir.Write("short.txt", "GJ 1;1\nGJ 2;2\n")));  // shorter than its header
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.LoadFromFile(dir.Write("empty.txt", "")));
    EXPECT_THROW(list.LoadFromFile(dir.File("missing.txt")), std::ios_base::failure);
}

TEST(ImportedDataListTest, CursorWalksTheRowsOnce) {
    // TextLines feeds the parser from a string, with no file involved.
    zb::TextLines lines("A;1\nB;2\n");
    const ImportParameters p = TestParameters(0);
    ImportedDataList list(&p);
    ASSERT_TRUE(list.LoadFromLines(lines));
    // The cursor starts before the first row, so Next must be called before Current.
    EXPECT_EQ(list.Current(), nullptr);  // before the first row
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current()->names.front(), "A");
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current()->names.front(), "B");
    // Past the end Next keeps returning false and Current stays null until ResetCursor puts the
    // cursor back before the first row.
    EXPECT_FALSE(list.Next());
    EXPECT_EQ(list.Current(), nullptr);  // after the last
    EXPECT_FALSE(list.Next());
    list.ResetCursor();
    ASSERT_TRUE(list.Next());
    EXPECT_EQ(list.Current()->names.front(), "A");
}

// ---- CSV files ----

zb::StringList TwoCellBuilder(const zb::StringList& names) {
    return {names.empty() ? "" : names[0], names.size() > 1 ? names[1] : ""};
}

// CSVField quotes only a field holding a comma, a quote, CR or LF, and doubles each quote inside.
TEST(ImportedDataListTest, FieldsAreQuotedOnlyWhereTheyMustBe) {
    EXPECT_EQ(zb::CSVField("LHS 288"), "LHS 288");
    EXPECT_EQ(zb::CSVField(""), "");
    EXPECT_EQ(zb::CSVField("a,b"), "\"a,b\"");
    EXPECT_EQ(zb::CSVField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(zb::CSVField("two\nlines"), "\"two\nlines\"");
    EXPECT_EQ(zb::CSVField("cr\r"), "\"cr\r\"");
}

// Loads three parser rows, then sets their fields directly, bypassing the setters, to cover each
// kind of CSV cell; row C keeps the parser's parallax 3 and empty position texts.
class CSVTest : public ::testing::Test {
protected:
    void SetUp() override {
        zb::TextLines lines("A;1\nB;2\nC;3\n");
        list_ = std::make_unique<ImportedDataList>(&params_);
        ASSERT_TRUE(list_->LoadFromLines(lines));
        ImportedData& a = list_->Row(0);
        // The second name has a comma, so it must be quoted when it gets a cell of its own.
        a.names = {"UPC 1234", "Gl 65, A"};
        a.raText = "01 39 01.2900";
        a.decText = "-17 57 01.800";
        a.parallax = 373.7;
        a.parallaxError = 2.7;
        a.pmMagnitude = 3368.0;
        a.pmAngle = 80.4;
        a.radialVelocity = 29.0;
        // The quotes inside must be doubled in the output.
        a.spectralType = "M5.5V \"flare\"";
        // Magnitudes here are stored as ten-thousandths: 140000 prints as 14.000 and the error 300
        // as 0.030.
        a.B = 140000;
        a.BError = 300;
        a.V = 12.08;
        a.VError = 0.02;
        // 104200 prints as 10.420.
        a.R = 104200;
        a.teff = 2900;
        a.matched = true;
        ImportedData& b = list_->Row(1);
        // A row with no names starts its CSV line with an empty ID cell.
        b.names.clear();
        b.raText = "17 57 48.4980";
        b.decText = "+04 41 36.204";
        b.parallax = 548.31;
        b.parallaxError = 1.51;
        // A used row is still printed in the converted form but left out of the leftover form.
        b.used = true;
        ImportedData& c = list_->Row(2);
        c.names = {"LHS 288"};
        c.check = true;
    }

    // The list keeps a pointer to this member, so tests that change params_ after SetUp change
    // what CSVText prints; it is declared before list_ so it outlives the list.
    ImportParameters params_ = TestParameters(0);
    std::unique_ptr<ImportedDataList> list_;
};

// The converted form has only the seven ID and astrometry columns, no flags, and prints every row.
TEST_F(CSVTest, ConvertedFormWithoutFlags) {
    // Starts at -1 to prove CSVText sets the count.
    int rows = -1;
    // Golden text written by hand from the column rules: numbers with 3 decimals, the angle
    // with 2; no formatter, so the first name; a row without names starts with an empty cell.
    EXPECT_EQ(list_->CSVText(false, rows),
              "ID,Right Ascension (HMS),Declination (dms),Parallax (mas),Pllx.Err.(mas),PM Magn.(mas/yr),"
              "PM Angle (deg)\r\n"
              "UPC 1234,01 39 01.2900,-17 57 01.800,373.700,2.700,3368.000,80.40\r\n"
              ",17 57 48.4980,+04 41 36.204,548.310,1.510,0.000,0.00\r\n"
              "LHS 288,,,3.000,0.000,0.000,0.00\r\n");
    EXPECT_EQ(rows, 3);
}

TEST_F(CSVTest, LeftoverFormWithEveryColumn) {
    // The header text is written as it stands, unquoted, so its comma yields two header cells over
    // the two ID cells.
    params_.idHeader = "URAT ID, Other ID";
    params_.idFormatter = &TwoCellBuilder;
    params_.radialVelocity = params_.spectralType = params_.U = params_.B = params_.VRI = params_.teff = true;
    params_.bolometricLuminosity = params_.mass = params_.radius = true;
    params_.JHK = params_.spectralTypeIfMissing = true;  // no columns of their own
    // Text fields are copied as they stand, with the leading space kept.
    list_->Row(2).massText = " 0.12";
    list_->Row(2).radiusText = " 0.15";
    list_->Row(2).radiusErrorText = " 0.01";
    list_->Row(2).bolometricLuminosityText = "-3.1";
    list_->Row(2).bolometricLuminosityErrorText = "0.2";
    list_->Row(2).U = 905000;  // none (at or above 90)
    int rows = -1;
    EXPECT_EQ(list_->CSVText(true, rows),
              "URAT ID, Other ID,Right Ascension (HMS),Declination (dms),Parallax (mas),Pllx.Err.(mas),"
              "PM Magn.(mas/yr),PM Angle (deg),Radial V,SpT,U Mag,B Mag,Err B,VMag,Err V,R Mag,I Mag,TEff,"
              "Bo Lum,Bo Lum E,Mass,Radius,Radius Err,Used,Matched,Check\r\n"
              "UPC 1234,\"Gl 65, A\",01 39 01.2900,-17 57 01.800,373.700,2.700,3368.000,80.40,29.00,"
              "\"M5.5V \"\"flare\"\"\",,14.000,0.030,12.080,0.020,10.420,,2900,,,,,,False,True,False\r\n"
              "LHS 288,,,,3.000,0.000,0.000,0.00,9999999.00,,,,,,,,,0,-3.1,0.2, 0.12, 0.15, 0.01,False,False,True\r\n");
    EXPECT_EQ(rows, 2);  // the used row is left out
}

// The header line is still written when no row is left.
TEST_F(CSVTest, AllRowsUsedLeavesOnlyTheHeader) {
    for (int i = 0; i < list_->Count(); ++i) list_->Row(i).used = true;
    int rows = -1;
    const std::string text = list_->CSVText(true, rows);
    EXPECT_EQ(rows, 0);
    // The first CRLF being the last two characters proves there is exactly one line.
    EXPECT_EQ(text.find("\r\n"), text.size() - 2);  // one line
}

TEST_F(CSVTest, WrittenBesideTheImportedFile) {
    TempDir dir;
    const std::string source = dir.Write("catalogue.txt", "A;1\nB;2\nC;3\n");
    // Loading replaces the rows, so the field values from SetUp are gone and only the parser's
    // rows remain.
    ASSERT_TRUE(list_->LoadFromFile(source));
    list_->Row(1).used = true;
    // A bare name is placed in the folder of the file last loaded.
    EXPECT_EQ(list_->CSVPath("leftover.csv"), dir.File("leftover.csv"));
    // WriteCSV returns the number of rows written: two of three, since row 1 is used.
    EXPECT_EQ(list_->WriteCSV("leftover.csv", true), 2);
    int rows = 0;
    EXPECT_EQ(ReadFile(dir.File("leftover.csv")), list_->CSVText(true, rows));
    // A name with a folder stands as it is.
    EXPECT_EQ(list_->CSVPath(dir.File("x.csv")), dir.File("x.csv"));
}

// A write into a missing folder throws FileWriteError naming the file, and leaves nothing at the
// target.
TEST_F(CSVTest, FailedWriteNamesTheFile) {
    TempDir dir;
    const std::string target = dir.File("no_such_folder/leftover.csv");
    try {
        list_->WriteCSV(target, true);
        FAIL() << "the write should fail";
    } catch (const zb::FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("leftover.csv"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(target));
}

// ---- SIMBAD look-up ----

// Answers SIMBAD requests from scripted page texts in order (nothing scripted: no reply) and
// records the addresses asked for.
class ScriptedSimbad : public zb::LookupFetcher {
public:
    std::vector<std::optional<std::string>> pages;
    std::vector<std::string> asked;

    // n is this request's index; an unscripted request or a nullopt page gives a default
    // SimbadLookup, which the tests treat as a failed service.
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>&) override {
        const std::size_t n = asked.size();
        asked.push_back(url);
        if (n >= pages.size() || !pages[n]) return {};
        // Scripted pages go through the same ReadSimbadPage reader as fetched pages.
        return zb::ReadSimbadPage(*pages[n]);
    }
    // FindInSimbad must only ever call SimbadPage; each VizieR override fails the test.
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        ADD_FAILURE() << "no VizieR request expected";
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override {
        ADD_FAILURE() << "no VizieR request expected";
        return {};
    }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override {
        ADD_FAILURE() << "no VizieR request expected";
        return {};
    }
};

// The row has two names and a J2000 position, so each query kind can occur; cancel_ is never set.
class FindInSimbadTest : public ::testing::Test {
protected:
    void SetUp() override {
        row_.names = {"LHS 57", "GJ 699"};
        row_.raText = "17 57 48.4980";
        row_.decText = "+04 41 36.204";
    }
    static std::string Fixture(const std::string& name) { return ReadFile(zbtest::FixturePath(name)); }

    ImportedData row_;
    ScriptedSimbad simbad_;
    std::atomic<bool> cancel_{false};
};

// Names are tried in order with the space encoded as %20, and the first Found ends the search, so
// the position query is never reached.
TEST_F(FindInSimbadTest, NamesInOrderStopAtTheFirstHit) {
    simbad_.pages = {Fixture("simbad_notfound.html"), Fixture("simbad_object_full.html")};
    const zb::SimbadLookup found = row_.FindInSimbad(Epoch::J2000, simbad_, cancel_);
    EXPECT_EQ(found.status, SimbadLookupStatus::Found);
    ASSERT_NE(found.data, nullptr);
    ASSERT_EQ(simbad_.asked.size(), 2u);
    EXPECT_NE(simbad_.asked[0].find("Ident=LHS%2057"), std::string::npos) << simbad_.asked[0];
    EXPECT_NE(simbad_.asked[1].find("Ident=GJ%20699"), std::string::npos) << simbad_.asked[1];
}

// A list page of several objects counts as no hit for a name, so the search moves on; the result
// is the status of the closing position query.
TEST_F(FindInSimbadTest, NoNameFoundAsksByPosition) {
    simbad_.pages = {Fixture("simbad_notfound.html"), Fixture("simbad_list.html"), Fixture("simbad_notfound.html")};
    const zb::SimbadLookup found = row_.FindInSimbad(Epoch::J2000, simbad_, cancel_);
    EXPECT_EQ(found.status, SimbadLookupStatus::NotFound);
    ASSERT_EQ(simbad_.asked.size(), 3u);
    const std::string& last = simbad_.asked[2];
    // RA and Dec are joined by a space and the '+' is encoded as %2B; the search radius is 1
    // arcmin.
    EXPECT_NE(last.find("sim-coo?Coord=17%2057%2048.4980%20%2B04%2041%2036.204"), std::string::npos) << last;
    EXPECT_NE(last.find("&CooDefinedFrames=ICRS-J2000&Radius=1&Radius.unit=arcmin"), std::string::npos) << last;
}

// A failed request stops the search at once, so the second page is never asked for.
TEST_F(FindInSimbadTest, ServiceFailureEndsTheSearchAndIsReported) {
    simbad_.pages = {std::nullopt, Fixture("simbad_object_full.html")};
    const zb::SimbadLookup found = row_.FindInSimbad(Epoch::J2000, simbad_, cancel_);
    EXPECT_EQ(found.status, SimbadLookupStatus::ServiceFailed);
    EXPECT_EQ(simbad_.asked.size(), 1u);
}

// With no names only the position query is made and its status is returned unchanged; data is set
// only for Found.
TEST_F(FindInSimbadTest, EachStatusOfThePositionQueryIsReturned) {
    const struct {
        std::optional<std::string> page;
        SimbadLookupStatus status;
    } cases[] = {
        {Fixture("simbad_object_minimal.html"), SimbadLookupStatus::Found},
        {Fixture("simbad_notfound.html"), SimbadLookupStatus::NotFound},
        {Fixture("simbad_list.html"), SimbadLookupStatus::SeveralObjects},
        {Fixture("simbad_error.html"), SimbadLookupStatus::Unreadable},
        {std::nullopt, SimbadLookupStatus::ServiceFailed},
    };
    row_.names.clear();
    for (const auto& c : cases) {
        simbad_.asked.clear();
        simbad_.pages = {c.page};
        const zb::SimbadLookup found = row_.FindInSimbad(Epoch::J2000, simbad_, cancel_);
        EXPECT_EQ(found.status, c.status);
        EXPECT_EQ(found.data != nullptr, c.status == SimbadLookupStatus::Found);
        EXPECT_EQ(simbad_.asked.size(), 1u);
    }
}

// b1950 overrides the epoch, as the J2015_5 case with b1950 shows; the other epochs give their own
// frame, epoch and equinox.
TEST_F(FindInSimbadTest, FrameCodePerEpoch) {
    const struct {
        Epoch epoch;
        bool b1950;
        const char* frame;  // the service's frame parameters for that epoch
    } cases[] = {
        {Epoch::J2000, false, "&CooDefinedFrames=ICRS-J2000"},
        {Epoch::J2000, true, "&CooDefinedFrames=FK4-B1950"},
        {Epoch::B1975, false, "&CooFrame=FK4&CooEpoch=1975&CooEqui=1975&CooDefinedFrames=none"},
        {Epoch::J1991_25, false, "&CooFrame=ICRS&CooEpoch=1991.25&CooEqui=2000&CooDefinedFrames=none"},
        {Epoch::J2014, false, "&CooFrame=ICRS&CooEpoch=2014&CooEqui=2000&CooDefinedFrames=none"},
        {Epoch::J2015, false, "&CooFrame=ICRS&CooEpoch=2015&CooEqui=2000&CooDefinedFrames=none"},
        {Epoch::J2015_5, false, "&CooFrame=ICRS&CooEpoch=2015.5&CooEqui=2000&CooDefinedFrames=none"},
        {Epoch::J2017, false, "&CooFrame=ICRS&CooEpoch=2017&CooEqui=2000&CooDefinedFrames=none"},
        {Epoch::J2015_5, true, "&CooDefinedFrames=FK4-B1950"},
    };
    row_.names.clear();
    for (const auto& c : cases) {
        simbad_.asked.clear();
        simbad_.pages = {Fixture("simbad_notfound.html")};
        row_.b1950 = c.b1950;
        (void)row_.FindInSimbad(c.epoch, simbad_, cancel_);
        ASSERT_EQ(simbad_.asked.size(), 1u);
        // The frame must be immediately followed by the radius, which checks where the frame
        // parameters sit in the address.
        EXPECT_NE(simbad_.asked[0].find(std::string(c.frame) + "&Radius=1&"), std::string::npos)
            << zb::EpochIndex(c.epoch) << " " << simbad_.asked[0];
    }
}

// Without RA text no position query is made, so the one name request decides the NotFound result.
TEST_F(FindInSimbadTest, RowWithoutPositionIsNotAskedByPosition) {
    row_.names = {"LHS 57"};
    row_.raText.clear();
    simbad_.pages = {Fixture("simbad_notfound.html")};
    const zb::SimbadLookup found = row_.FindInSimbad(Epoch::J2000, simbad_, cancel_);
    EXPECT_EQ(found.status, SimbadLookupStatus::NotFound);
    EXPECT_EQ(simbad_.asked.size(), 1u);
}

}  // namespace
