/*
 * Tests the white dwarf model tables and the estimates built on them. Covered are loading a
 * comma-separated model file, fault reports that give file and line, look-ups of BC and radius
 * ratio by log g and Teff, the cold mass–radius relation and its table, and Teff polynomials for
 * Gaia colours. Loader tests build a well-formed grid with GeneratedLines, edit single lines,
 * write it through TempFile and load it into a WDBoloData. LoadFromFile reports a fault by
 * returning false and filling LastFault, while Read throws WhiteDwarfFileError. Tests on the real
 * tables share one global model set, loaded once per suite. Fixed4 values count units of 1e-4, so
 * log g 80000 is 8.0 and a magnitude of 151000 is 15.1.
 */
#include "whitedwarf.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "df_strings.h"
#include "estbasics.h"
#include "test_support.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace {

using zb::Fixed4;
using zb::WDBoloData;

// The function-local static builds the path once, from the compile-time ZORBET_DATA_DIR, and hands
// out the same string on every call.
const std::string& RealFile() {
    static const std::string path = std::string(ZORBET_DATA_DIR) + "/wdbc.dat";
    return path;
}

// ---- A generated model file -------------------------------------------------------------

// A well-formed file in the real layout: two header lines and 5 blocks of 57 hydrogen lines,
// two header lines and 5 blocks of 72 helium lines. Every line is "Teff,logg,mass,MV,BC,Mbol,age".
std::vector<std::string> GeneratedLines() {
    std::vector<std::string> lines;
    // Five log g rows from 7.0 to 9.0 in steps of 0.5, in 1e-4 dex. The real tables use the same
    // rows, as GridsHaveTheFileLayout checks.
    const Fixed4 logGs[5] = {70000, 75000, 80000, 85000, 90000};
    for (bool hydrogen : {true, false}) {
        lines.push_back(hydrogen ? "generated grid 1" : "generated grid 2");
        lines.push_back("Teff[K] logg[1e-4 dex] M[Msun] M_V BC_V M_bol age[yr]");
        // The line counts come from the library constants, so the grid has exactly the 57 and 72
        // lines per block that the loader demands.
        const int count = hydrogen ? zb::kWDHydrogenLines : zb::kWDHeliumLines;
        for (int b = 0; b < 5; ++b) {
            const double mass = 0.3 + 0.15 * b;
            for (int j = 0; j < count; ++j) {
                // The Teff column is the same in every block and rises by 1000 K from 2000 K,
                // because the loader refuses blocks whose temperatures differ or do not rise.
                // Helium column 71 is 73000 K, which the first test checks.
                const int teff = 2000 + 1000 * j;
                // M_V is written as Mbol − BC so that the three columns agree. For example, j = 3
                // in any block gives BC = 0.5 − 0.15 = 0.35, the value checked for blocks[1][3].
                const double mbol = 16.0 - 0.2 * j + 0.5 * b;
                const double bc = 0.5 - 0.05 * j;
                // The field order is Teff, logg, mass, M_V, BC, Mbol, age. Mass runs 0.30 to 0.90
                // over the blocks and is written with three decimals.
                lines.push_back(zb::FormatInt(teff) + "," + zb::FormatInt(logGs[b]) + "," + zb::FormatReal(mass, 3) + "," +
                                zb::FormatReal(mbol - bc, 3) + "," + zb::FormatReal(bc, 3) + "," +
                                zb::FormatReal(mbol, 3) + ",1.000E+09");
            }
        }
    }
    return lines;
}

// 1-based file line of model line j of block b.
int LineOf(bool hydrogen, int block, int j) {
    if (hydrogen) return 3 + block * zb::kWDHydrogenLines + j;
    return 3 + 5 * zb::kWDHydrogenLines + 2 + block * zb::kWDHeliumLines + j;
}

// Turns a 1-based file line into a vector index. There is no bounds check, so the line number must
// lie within lines.
std::string& At(std::vector<std::string>& lines, int lineNo) { return lines[static_cast<std::size_t>(lineNo - 1)]; }

// The name holds the process id and the case name, so concurrent test processes and the cases
// within one test each get their own file. The destructor removes the file and ignores errors,
// which covers a file that was never written.
class TempFile {
public:
    explicit TempFile(const std::string& name)
        : path_((std::filesystem::temp_directory_path() /
                 ("zb_h13_" + std::to_string(::getpid()) + "_" + name + "_wdbc.dat"))
                    .string()) {}
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    // Copying is deleted so that just one object removes a given path.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    // Truncates and rewrites the whole file, ending every line with eol. Binary mode keeps "\r\n"
    // as written. The path is returned so a call can feed LoadFromFile or Read directly.
    const std::string& Write(const std::vector<std::string>& lines, const char* eol = "\r\n") {
        std::ofstream out(path_, std::ios::binary | std::ios::trunc);
        for (const auto& l : lines) out << l << eol;
        return path_;
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

TEST(WhiteDwarfLoad, GeneratedGridLoadsWithEitherLineEnd) {
    for (const char* eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        TempFile file("ok");
        std::vector<std::string> lines = GeneratedLines();
        // A line after the last helium block must not make the load fail.
        lines.push_back("anything after the helium grid is ignored");
        WDBoloData data;
        ASSERT_TRUE(data.LoadFromFile(file.Write(lines, eol))) << data.LastFault().message;
        EXPECT_EQ(data.Grid(true).blocks.size(), 5u);
        EXPECT_EQ(data.Grid(true).teffColumn.size(), 57u);
        EXPECT_EQ(data.Grid(false).teffColumn.size(), 72u);
        // blocks[4].back() is the file's last helium model line: Teff 2000 + 71 × 1000 and log g
        // 9.0.
        EXPECT_EQ(data.Grid(false).blocks[4].back().teff, 2000 + 1000 * 71);
        EXPECT_EQ(data.Grid(false).blocks[4].back().logG, 90000);
        EXPECT_DOUBLE_EQ(data.Grid(true).blocks[1][3].bc, 0.35);
    }
}

// Each fault names the file and the line where it was found.
TEST(WhiteDwarfLoad, MalformedFilesNameFileAndLine) {
    // edit is a captureless lambda converted to a plain function pointer. It changes one freshly
    // generated grid, and line is where the fault must be reported.
    struct Case {
        std::string name;
        int line;  // expected line in the message
        void (*edit)(std::vector<std::string>&);
    };
    // Some expected lines are not the edited one. For ends_early the fault sits at the helium line
    // that is gone. For ends_in_header the file keeps the last hydrogen line and one header line,
    // so the fault is at the missing second header line, +2.
    const std::vector<Case> cases = {
        {"six_fields", LineOf(true, 0, 4), [](auto& l) { At(l, LineOf(true, 0, 4)) = "3000,70000,0.300,1,2,3"; }},
        {"eight_fields", LineOf(false, 2, 0), [](auto& l) { At(l, LineOf(false, 2, 0)) += ",1"; }},
        {"semicolons", LineOf(true, 1, 1), [](auto& l) { At(l, LineOf(true, 1, 1)) = "3000;75000;0.45;1;2;3;4"; }},
        {"teff_text", LineOf(true, 0, 0), [](auto& l) { At(l, LineOf(true, 0, 0)).replace(0, 4, "2e03"); }},
        {"teff_zero", LineOf(false, 0, 0), [](auto& l) { At(l, LineOf(false, 0, 0)).replace(0, 4, "0000"); }},
        {"logg_decimal", LineOf(true, 3, 5),
         [](auto& l) { At(l, LineOf(true, 3, 5)) = "7000,8.5,0.750,12,0.25,15,1"; }},
        {"mass_text", LineOf(false, 1, 10),
         [](auto& l) { At(l, LineOf(false, 1, 10)) = "12000,75000,heavy,12,0.25,15,1"; }},
        {"mass_too_small", LineOf(true, 2, 2),
         [](auto& l) { At(l, LineOf(true, 2, 2)) = "4000,80000,0.004,12,0.25,15,1"; }},
        {"mbol_absurd", LineOf(true, 2, 3),
         [](auto& l) { At(l, LineOf(true, 2, 3)) = "5000,80000,0.600,12,0.25,-2000,1"; }},
        {"teff_differs", LineOf(false, 3, 7),
         [](auto& l) { At(l, LineOf(false, 3, 7)).replace(0, 4, "9001"); }},
        {"logg_differs", LineOf(true, 4, 9),
         [](auto& l) { At(l, LineOf(true, 4, 9)) = "11000,89000,0.900,12,0.05,15,1"; }},
        {"empty_line", LineOf(true, 0, 56), [](auto& l) { At(l, LineOf(true, 0, 56)).clear(); }},
        {"ends_early", LineOf(false, 4, 71), [](auto& l) { l.pop_back(); }},
        {"ends_in_header", LineOf(true, 4, 56) + 2, [](auto& l) { l.resize(static_cast<std::size_t>(LineOf(true, 4, 56) + 1)); }},
        {"teff_not_rising", LineOf(true, 0, 1),
         [](auto& l) {
             // Column 1 is set to 2000 K in every block, so the blocks still agree with each
             // other. Only the rule that Teff must rise can refuse it, at the first block.
             for (int b = 0; b < 5; ++b) At(l, LineOf(true, b, 1)).replace(0, 4, "2000");
         }},
        {"logg_not_rising", LineOf(false, 2, 0),
         [](auto& l) {
             // Every line of helium block 2 gets the log g of block 1. The block is consistent in
             // itself, so the fault is at its first line, where the rows stop rising.
             for (int j = 0; j < zb::kWDHeliumLines; ++j) {
                 std::string& s = At(l, LineOf(false, 2, j));
                 s.replace(s.find(",80000,"), 7, ",75000,");
             }
         }},
        // Values no model can have: refused at their line, before any look-up adds to them.
        {"logg_huge", LineOf(true, 0, 0),
         [](auto& l) {
             // The whole block gets the largest int64 value, so no check across lines is involved
             // and only the range check on a single value can refuse it.
             for (int j = 0; j < zb::kWDHydrogenLines; ++j) {
                 std::string& s = At(l, LineOf(true, 0, j));
                 s.replace(s.find(",70000,"), 7, ",9223372036854775807,");
             }
         }},
        {"logg_above_20", LineOf(false, 4, 3),
         [](auto& l) { At(l, LineOf(false, 4, 3)) = "5000,200001,1.050,12,0.25,15,1"; }},
        {"logg_negative", LineOf(true, 1, 0),
         [](auto& l) { At(l, LineOf(true, 1, 0)) = "2000,-1,0.450,12,0.25,15,1"; }},
        {"teff_above_a_million", LineOf(false, 0, 71),
         [](auto& l) { At(l, LineOf(false, 0, 71)) = "1000001,70000,0.300,12,0.25,15,1"; }},
        {"bc_above_20", LineOf(true, 2, 8),
         [](auto& l) { At(l, LineOf(true, 2, 8)) = "10000,80000,0.600,12,20.001,15,1"; }},
        {"bc_below_minus_20", LineOf(false, 3, 0),
         [](auto& l) { At(l, LineOf(false, 3, 0)) = "2000,85000,0.750,12,-20.5,15,1"; }},
        {"teff_below_100", LineOf(true, 0, 0),
         [](auto& l) {
             // All five blocks get 50 K in column 0, so Teff still agrees across blocks and only
             // the 100 K lower limit refuses it.
             for (int b = 0; b < 5; ++b) At(l, LineOf(true, b, 0)).replace(0, 4, "0050");
         }},
    };
    // Each case checks both fault paths. LoadFromFile must return false, record the line and leave
    // the object unloaded. Read must throw with the same path and line, and its message must
    // contain both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = GeneratedLines();
        c.edit(lines);
        TempFile file(c.name);
        const std::string& path = file.Write(lines);
        WDBoloData data;
        EXPECT_FALSE(data.LoadFromFile(path));
        EXPECT_EQ(data.LastFault().line, c.line);
        EXPECT_FALSE(data.Loaded());
        try {
            WDBoloData::Read(path);
            ADD_FAILURE() << "no exception";
        } catch (const zb::WhiteDwarfFileError& e) {
            EXPECT_EQ(e.Path(), path);
            EXPECT_EQ(e.Line(), c.line);
            const std::string what = e.what();
            EXPECT_NE(what.find(path), std::string::npos) << what;
            // The message must contain the path followed by ", line N: " with the expected number.
            EXPECT_NE(what.find(", line " + std::to_string(c.line) + ": "), std::string::npos) << what;
        }
    }
}

// The extremes of the accepted ranges load, and look-ups on such a grid stay defined.
TEST(WhiteDwarfLoad, GridsAtTheEdgesOfThePossibleRangesLoad) {
    std::vector<std::string> lines = GeneratedLines();
    // log g 0, 5, 10, 15, 20 instead of 7 .. 9.
    const char* from[5] = {",70000,", ",75000,", ",80000,", ",85000,", ",90000,"};
    const char* to[5] = {",0,", ",50000,", ",100000,", ",150000,", ",200000,"};
    for (bool hydrogen : {true, false}) {
        const int count = hydrogen ? zb::kWDHydrogenLines : zb::kWDHeliumLines;
        for (int b = 0; b < 5; ++b) {
            for (int j = 0; j < count; ++j) {
                std::string& s = At(lines, LineOf(hydrogen, b, j));
                s.replace(s.find(from[b]), std::string(from[b]).size(), to[b]);
            }
            // The hottest line at 10^6 K, the first at 100 K; in the middle block their BCs
            // are -20 and +20.
            std::string& hot = At(lines, LineOf(hydrogen, b, count - 1));
            // Keeps everything from the first comma onward and replaces only the Teff field.
            hot = "1000000" + hot.substr(hot.find(','));
            std::string& cold = At(lines, LineOf(hydrogen, b, 0));
            cold = "100" + cold.substr(cold.find(','));
        }
    }
    for (bool hydrogen : {true, false}) {
        const int count = hydrogen ? zb::kWDHydrogenLines : zb::kWDHeliumLines;
        // The middle block gets the BC limits, consistent with M_V = Mbol − BC. At 10^6 K, 35 = 15
        // − (−20). At 100 K, 20 = 40 − 20.
        At(lines, LineOf(hydrogen, 2, count - 1)) = "1000000,100000,0.600,35,-20,15,1";
        At(lines, LineOf(hydrogen, 2, 0)) = "100,100000,0.600,20,20,40,1";
    }
    TempFile file("edges");
    WDBoloData data;
    // The fault's line and message are printed if this well-formed extreme grid is refused.
    ASSERT_TRUE(data.LoadFromFile(file.Write(lines))) << data.LastFault().line << " " << data.LastFault().message;
    EXPECT_EQ(data.Grid(true).blocks[4].front().logG, 200000);
    EXPECT_EQ(data.Grid(false).teffColumn.back(), 1000000);
    EXPECT_DOUBLE_EQ(data.Grid(true).blocks[2].front().bc, 20.0);
    bool between = true;
    // 10.0 is the middle block exactly; 10.5 is within a sixth of a 5-dex step of it.
    EXPECT_EQ(data.FindLogGRow(true, 100000, between), 2);
    EXPECT_FALSE(between);
    double bc = 0;
    double ratio = 0;
    // Look-ups on the extreme grid must succeed inside it. The largest and smallest Fixed4 log g
    // values must be refused rather than make the row search overflow.
    EXPECT_TRUE(data.Lookup(true, 100000, 12000, bc, ratio));
    EXPECT_FALSE(data.Lookup(true, std::numeric_limits<Fixed4>::max(), 12000, bc, ratio));
    EXPECT_FALSE(data.Lookup(false, std::numeric_limits<Fixed4>::min(), 12000, bc, ratio));
}

TEST(WhiteDwarfLoad, MissingFileIsNamed) {
    TempFile file("missing");
    WDBoloData data;
    EXPECT_FALSE(data.LoadFromFile(file.Path()));
    EXPECT_EQ(data.LastFault().line, 0);
    try {
        WDBoloData::Read(file.Path());
        ADD_FAILURE() << "no exception";
    } catch (const zb::WhiteDwarfFileError& e) {
        // rfind with position 0 returning 0 means the message starts with the given text.
        EXPECT_EQ(std::string(e.what()).rfind(file.Path() + ": ", 0), 0u) << e.what();
    }
}

// A failed load keeps what was loaded before.
TEST(WhiteDwarfLoad, FailedLoadKeepsTheOldTables) {
    WDBoloData data;
    // The real tables are loaded first, so there is an earlier state for the failed load to keep.
    ASSERT_TRUE(data.LoadFromFile(RealFile()));
    double bcBefore = 0;
    double ratioBefore = 0;
    ASSERT_TRUE(data.Lookup(true, 80000, 12345, bcBefore, ratioBefore));
    std::vector<std::string> lines = GeneratedLines();
    // Dropping the last line makes the file end early, so the second load fails after it has
    // started reading.
    lines.pop_back();
    TempFile file("short");
    EXPECT_FALSE(data.LoadFromFile(file.Write(lines)));
    double bc = 0;
    double ratio = 0;
    ASSERT_TRUE(data.Lookup(true, 80000, 12345, bc, ratio));
    // Exact equality shows that the earlier tables are still in use, not tables rebuilt from the
    // failed file.
    EXPECT_EQ(bc, bcBefore);
    EXPECT_EQ(ratio, ratioBefore);
}

// The real file is loaded once normally and once while a zbtest::DecimalCommaLocale is in scope.
// The values must be equal bit for bit, so number parsing must not depend on the locale. The test
// is skipped where the locale cannot be set.
TEST(WhiteDwarfLoad, NumbersReadTheSameUnderADecimalCommaLocale) {
    WDBoloData plain;
    ASSERT_TRUE(plain.LoadFromFile(RealFile()));
    zbtest::DecimalCommaLocale locale;
    if (!locale.Available()) GTEST_SKIP() << "de_DE.UTF-8 missing";
    WDBoloData comma;
    ASSERT_TRUE(comma.LoadFromFile(RealFile()));
    EXPECT_EQ(comma.Grid(false).blocks[2][20].bc, plain.Grid(false).blocks[2][20].bc);
    EXPECT_EQ(comma.Grid(true).blocks[3][40].mass, plain.Grid(true).blocks[3][40].mass);
}

// ---- The real tables ----------------------------------------------------------------------

class WhiteDwarfModelsTest : public ::testing::Test {
protected:
    // Loads the shared global models once, before the suite's first test. M() returns that same
    // shared set for every test.
    static void SetUpTestSuite() { zb::LoadWhiteDwarfModels(RealFile()); }
    const WDBoloData& M() const { return zb::WhiteDwarfModels(); }
};

TEST_F(WhiteDwarfModelsTest, GridsHaveTheFileLayout) {
    ASSERT_TRUE(zb::WhiteDwarfModelsLoaded());
    for (bool h : {true, false}) {
        SCOPED_TRACE(h ? "hydrogen" : "helium");
        const auto& grid = M().Grid(h);
        ASSERT_EQ(grid.blocks.size(), 5u);
        const std::size_t n = h ? 57u : 72u;
        ASSERT_EQ(grid.teffColumn.size(), n);
        ASSERT_EQ(grid.blackbodyColumn.size(), n);
        // Model temperatures rise strictly, which the Teff column search relies on.
        for (std::size_t j = 1; j < n; ++j) EXPECT_LT(grid.teffColumn[j - 1], grid.teffColumn[j]);
        for (std::size_t b = 0; b < 5; ++b) {
            EXPECT_EQ(grid.blocks[b].size(), n);
            EXPECT_EQ(grid.blocks[b].front().logG, 70000 + 5000 * static_cast<Fixed4>(b));
        }
        // Each blackbody entry is BlackbodyBCV at that column's Teff, minus 0.122.
        for (std::size_t j = 0; j < n; ++j)
            EXPECT_NEAR(grid.blackbodyColumn[j], zb::BlackbodyBCV(grid.teffColumn[j]) - 0.122, 1e-12);
    }
    EXPECT_EQ(M().Grid(true).teffColumn.front(), 1500);
    EXPECT_EQ(M().Grid(true).teffColumn.back(), 110000);
    EXPECT_EQ(M().Grid(false).teffColumn.front(), 3250);
    EXPECT_EQ(M().Grid(false).teffColumn.back(), 150000);
}

// With a row step of 5000, a log g within a third of a step of a row gives that row alone: 81667
// gives row 2 and 81668 gives rows 2 and 3 averaged. Below 70000 and above 90000 the end rows are
// used, down to 60000 and up to 105000. Outside that range the result is −1, with between false.
TEST_F(WhiteDwarfModelsTest, FindLogGRowPicksOneRowOrTheMeanOfTwo) {
    struct Case {
        Fixed4 g;
        int row;
        bool between;
    };
    const std::vector<Case> cases = {
        {80000, 2, false}, {81000, 2, false}, {81667, 2, false}, {81668, 2, true},  {82000, 2, true},
        {83332, 2, true},  {83333, 3, false}, {78000, 1, true},  {76667, 1, false}, {70000, 0, false},
        {60000, 0, false}, {88333, 4, false}, {95000, 4, false}, {105000, 4, false}, {105001, -1, false},
        {59999, -1, false}, {-99900, -1, false},
    };
    for (bool h : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.g) + (h ? " hydrogen" : " helium"));
            // between starts as the opposite of the expected value, so the call must write it on
            // every path, including a refusal.
            bool between = !c.between;
            EXPECT_EQ(M().FindLogGRow(h, c.g, between), c.row);
            EXPECT_EQ(between, c.between);
        }
    }
}

// The result is the last column whose Teff is at or below t, with 0 below the first column and n −
// 1 at or above the last. For example, hydrogen 1749.9 K gives 0 and 1750 K gives 1.
TEST_F(WhiteDwarfModelsTest, FindTeffColumnBisects) {
    struct Case {
        bool h;
        double t;
        int column;
    };
    const std::vector<Case> cases = {
        {true, 100, 0},       {true, 1499.9, 0},  {true, 1500, 0},      {true, 1749.9, 0},  {true, 1750, 1},
        {true, 17000, 39},    {true, 19999, 39},  {true, 20000, 40},    {true, 109999, 55}, {true, 110000, 56},
        {true, 5e6, 56},      {false, 3000, 0},   {false, 3250, 0},     {false, 10999, 21}, {false, 11000, 22},
        {false, 149999, 70},  {false, 150000, 71}, {false, 2e5, 71},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + (c.h ? " hydrogen" : " helium"));
        EXPECT_EQ(M().FindTeffColumn(c.h, c.t), c.column);
    }
}

// At a model temperature the look-up gives the model's own BC and radius ratio.
TEST_F(WhiteDwarfModelsTest, AtModelTemperaturesTheLookupGivesTheModelValues) {
    for (bool h : {true, false}) {
        const auto& grid = M().Grid(h);
        for (const auto& block : grid.blocks) {
            for (const auto& e : block) {
                SCOPED_TRACE(std::to_string(e.teff) + " " + std::to_string(e.logG) + (h ? " hydrogen" : " helium"));
                double bc = 99;
                double ratio = 99;
                ASSERT_TRUE(M().Lookup(h, e.logG, e.teff, bc, ratio));
                EXPECT_NEAR(bc, e.bc, 1e-9);
                EXPECT_NEAR(ratio, e.radiusRatio, 1e-12);
            }
        }
    }
    // Values as they stand in the file; between two rows the mean.
    struct Case {
        bool h;
        Fixed4 g;
        double t;
        double bc;
    };
    // 82500 lies halfway between the 8.0 and 8.5 rows and 77500 halfway between 7.5 and 8.0, so
    // each gets the mean of its two rows' BCs.
    const std::vector<Case> cases = {
        {true, 85000, 25000, -2.557},
        {true, 80000, 25000, -2.572},
        {true, 82500, 25000, (-2.572 + -2.557) / 2},
        {true, 70000, 1500, 0.981},
        {false, 80000, 17000, -1.457},
        {false, 77500, 17000, (-1.445 + -1.457) / 2},
        {false, 85000, 25000, -2.552},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t) + " " + std::to_string(c.g));
        double bc = 99;
        double ratio = 99;
        ASSERT_TRUE(M().Lookup(c.h, c.g, c.t, bc, ratio));
        EXPECT_NEAR(bc, c.bc, 1e-9);
    }
}

// Between and beyond the model temperatures the BC follows the black-body BC plus an excess
// that is linear in Teff along the segment: the nearest one, or the first or last outside.
TEST_F(WhiteDwarfModelsTest, BCExcessIsLinearAndExtrapolatesAlongTheEndSegments) {
    for (bool h : {true, false}) {
        const auto& grid = M().Grid(h);
        const auto& t = grid.teffColumn;
        const std::size_t n = t.size();
        for (std::size_t b = 0; b < grid.blocks.size(); ++b) {
            const auto& block = grid.blocks[b];
            // The excess is a model BC minus its column's blackbody BC. The look-up must
            // interpolate this excess linearly in Teff, not the BC itself.
            auto excess = [&](std::size_t j) { return block[j].bc - grid.blackbodyColumn[j]; };
            // Extends the line through segment j0 (columns j0 and j0 + 1) to any teff. This is how
            // probes below the first column or beyond the last are predicted.
            auto along = [&](std::size_t j0, double teff) {
                const double slope = (excess(j0 + 1) - excess(j0)) / (t[j0 + 1] - t[j0]);
                return excess(j0) + slope * (teff - t[j0]);
            };
            struct Probe {
                double teff;
                std::size_t segment;
            };
            // The probe table pairs each temperature with the segment it must follow. Below the
            // first column it is segment 0. Inside the grid it is the segment around the probe. At
            // or beyond the last column, even at three times its Teff, it is the last segment n −
            // 2.
            const std::vector<Probe> probes = {
                {t[0] - 1000.0, 0},
                {t[0] - 1.0, 0},
                {(t[10] + t[11]) / 2.0, 10},
                {t[n - 2] + 1.0, n - 2},
                {double(t[n - 1]), n - 2},
                {t[n - 1] + 25000.0, n - 2},
                {t[n - 1] * 3.0, n - 2},
            };
            for (const Probe& p : probes) {
                SCOPED_TRACE(std::to_string(p.teff) + " block " + std::to_string(b) + (h ? " hydrogen" : " helium"));
                double bc = 99;
                double ratio = 99;
                ASSERT_TRUE(M().Lookup(h, block.front().logG, p.teff, bc, ratio));
                EXPECT_NEAR(bc - (zb::BlackbodyBCV(p.teff) - 0.122), along(p.segment, p.teff), 1e-9);
            }
        }
    }
}

TEST_F(WhiteDwarfModelsTest, HydrogenRadiusRatiosAreStepsOfAtLeastOne) {
    const auto& grid = M().Grid(true);
    for (const auto& block : grid.blocks) {
        for (const auto& e : block) {
            SCOPED_TRACE(std::to_string(e.teff) + " " + std::to_string(e.logG));
            // WDRadiusFromMass accepts masses below 1.44 only, so every model mass must lie under
            // it.
            ASSERT_LT(e.mass, 1.44);
            // The model radius in solar units is √(L / (Teff/5772)^4), where L = 10^(0.4 (4.74 −
            // Mbol)).
            const double l = std::pow(10.0, 0.4 * (4.74 - e.mbol));
            const double model = std::sqrt(l / std::pow(e.teff / 5772.0, 4));
            EXPECT_NEAR(e.modelRadius, model, 1e-12);
            EXPECT_NEAR(e.coldRadius, zb::WDRadiusFromMass(e.mass), 1e-15);
            // The ratio is the model radius over the cold radius, with the 9.0 row alone divided
            // by 1.0155, and never below 1. The hydrogen slope is 0, so the ratio is constant
            // within a column.
            const double expected = model / e.coldRadius / (e.logG == 90000 ? 1.0155 : 1.0);
            EXPECT_NEAR(e.radiusRatio, std::max(1.0, expected), 1e-12);
            EXPECT_EQ(e.ratioSlope, 0.0);
            EXPECT_NEAR(e.logTeff, std::log10(e.teff), 1e-15);
        }
    }
    // Within a column the ratio does not depend on the temperature.
    double bc = 0;
    double r1 = 0;
    double r2 = 0;
    ASSERT_TRUE(M().Lookup(true, 80000, 12001, bc, r1));
    ASSERT_TRUE(M().Lookup(true, 80000, 12499, bc, r2));
    EXPECT_EQ(r1, r2);
    // 12001 K and 12499 K fall in the same column, so both must give that column node's ratio
    // exactly.
    EXPECT_EQ(r1, grid.blocks[2][M().FindTeffColumn(true, 12001)].radiusRatio);
}

// Helium ratios never fall with rising Teff and run linearly in log Teff from node to node.
TEST_F(WhiteDwarfModelsTest, HeliumRadiusRatiosRiseAndAreLinearInLogTeff) {
    const auto& grid = M().Grid(false);
    const auto& t = grid.teffColumn;
    for (const auto& block : grid.blocks) {
        for (std::size_t j = 0; j + 1 < block.size(); ++j) {
            SCOPED_TRACE(std::to_string(t[j]) + " " + std::to_string(block[j].logG));
            EXPECT_GE(block[j].radiusRatio, 1.0);
            EXPECT_GE(block[j + 1].radiusRatio, block[j].radiusRatio);
            double bc = 0;
            double ratio = 0;
            // Ratios that are linear in log Teff give, at the geometric mean of two nodes' Teff,
            // the arithmetic mean of their ratios.
            const double mid = std::sqrt(double(t[j]) * t[j + 1]);  // halfway in log Teff
            ASSERT_TRUE(M().Lookup(false, block[j].logG, mid, bc, ratio));
            EXPECT_NEAR(ratio, (block[j].radiusRatio + block[j + 1].radiusRatio) / 2, 1e-9);
            // Reaching the next node from this column gives the next node's ratio.
            EXPECT_NEAR(M().RadiusRatioAt(false, static_cast<int>(&block - grid.blocks.data()), static_cast<int>(j),
                                          false, t[j + 1]),
                        block[j + 1].radiusRatio, 1e-9);
        }
    }
}

TEST_F(WhiteDwarfModelsTest, LookupRefusesLogGOutsideTheTablesAndTemperaturesBelow100K) {
    struct Case {
        Fixed4 g;
        double t;
        bool ok;
    };
    // Accepted log g runs from 60000 to 105000 inclusive. Teff must be at least 100 K and finite,
    // so zero, negative, NaN and infinite values are refused.
    const std::vector<Case> cases = {
        {59999, 10000, false}, {105001, 10000, false}, {-99900, 10000, false}, {60000, 10000, true},
        {105000, 10000, true}, {80000, 100, true},     {80000, 99.9, false},   {80000, 0, false},
        {80000, -5000, false}, {80000, std::nan(""), false}, {80000, HUGE_VAL, false},
    };
    for (bool h : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.t) + (h ? " hydrogen" : " helium"));
            double bc = 42;
            double ratio = 43;
            EXPECT_EQ(M().Lookup(h, c.g, c.t, bc, ratio), c.ok);
            if (c.ok) {
                EXPECT_TRUE(std::isfinite(bc));
                EXPECT_GE(ratio, 1.0);
            } else {
                // On refusal both outputs keep their prior values, 42 and 43.
                EXPECT_EQ(bc, 42);
                EXPECT_EQ(ratio, 43);
            }
        }
    }
    // A model set that was never loaded refuses every look-up.
    WDBoloData empty;
    double bc = 42;
    double ratio = 43;
    EXPECT_FALSE(empty.Lookup(true, 80000, 10000, bc, ratio));
    EXPECT_EQ(bc, 42);
}

// Sirius B, a DA white dwarf. Published values: V = 8.44 (Holberg et al. 1984), parallax
// 379.21 mas (van Leeuwen 2007, Hipparcos), Teff = 25193 K, log g = 8.556, M = 0.978 solar
// masses, R = 0.0081 solar radii (Barstow et al. 2005, MNRAS 362, 1134). The model BC, the
// radius from L and Teff and the mass from the cold relation must agree with them.
TEST_F(WhiteDwarfModelsTest, SiriusBComesOutAsPublished) {
    // Absolute magnitude from the parallax: the distance is 1000/379.21 ≈ 2.637 pc, so M_V = 8.44
    // − 5 (0.421 − 1) ≈ 11.33.
    const double absV = 8.44 - 5 * (std::log10(1000 / 379.21) - 1);
    const double teff = 25193;
    double bc = 0;
    double ratio = 0;
    // 85560 is log g 8.556 in units of 1e-4 dex.
    ASSERT_TRUE(M().Lookup(true, 85560, teff, bc, ratio));
    EXPECT_NEAR(bc, -2.56, 0.03);
    EXPECT_GT(ratio, 1.0);
    EXPECT_LT(ratio, 1.1);
    const double l = zb::LuminosityFromMbol(absV + bc);
    EXPECT_NEAR(l, 0.0244, 0.002);
    // Radius in solar units from L and Teff, with 5772 K as the solar Teff, as in the hydrogen
    // ratio test.
    const double radius = std::sqrt(l / std::pow(teff / 5772, 4));
    EXPECT_NEAR(radius, 0.0081, 0.0003);
    double mass = 0;
    // Dividing by the radius ratio gives the cold radius, which is what the table maps to a mass.
    ASSERT_TRUE(zb::WDMassFromRadiusTable(radius / ratio, mass));
    EXPECT_NEAR(mass, 0.978, 0.05);
    EXPECT_NEAR(zb::WDMassFromRadius(0.0081, false), 0.978, 0.05);
}

// ---- Mass and radius ----------------------------------------------------------------------

TEST(WhiteDwarfRadius, ColdRadiusFollowsTheNauenbergRelation) {
    // Each expected radius is 0.01121 × √((1.44/M)^(2/3) − (M/1.44)^(2/3)). For example, M = 0.005
    // gives 1.44/M = 288. Accepted masses run from 0.005 up to but not including 1.44, so 0.0049,
    // 1.44, zero, negative and NaN must throw AssertionFailure.
    struct Case {
        double mass;
        double radius;
    };
    const std::vector<Case> cases = {
        {0.6, 0.0124562275},
        {0.005, 0.01121 * std::sqrt(std::pow(288.0, 2.0 / 3) - std::pow(1 / 288.0, 2.0 / 3))},
        {1.0, 0.01121 * std::sqrt(std::pow(1.44, 2.0 / 3) - std::pow(1 / 1.44, 2.0 / 3))},
        {1.4399, 0.01121 * std::sqrt(std::pow(1.44 / 1.4399, 2.0 / 3) - std::pow(1.4399 / 1.44, 2.0 / 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mass);
        EXPECT_NEAR(zb::WDRadiusFromMass(c.mass), c.radius, 1e-9);
    }
    for (double bad : {0.0049, 1.44, 2.0, 0.0, -0.6, std::nan("")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(zb::WDRadiusFromMass(bad), zb::AssertionFailure);
    }
}

TEST(WhiteDwarfRadius, RadiusTableFallsWithMass) {
    // The table holds 143 radii at masses 0.005 + 0.01 i, from 0.005 to 1.425, falling strictly.
    const auto table = zb::BuildWDRadiusTable();
    EXPECT_EQ(table.size(), 143u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(table[i], zb::WDRadiusFromMass(0.005 + 0.01 * static_cast<double>(i)));
        if (i > 0) {
            EXPECT_LT(table[i], table[i - 1]);
        }
        EXPECT_GT(table[i], 0.0);
    }
}

TEST_F(WhiteDwarfModelsTest, MassFromRadiusTableHasAHundredthResolution) {
    // The cached table must equal a fresh build.
    const auto& t = zb::WDRadiusTable();
    EXPECT_EQ(t, zb::BuildWDRadiusTable());
    struct Case {
        double radius;
        bool ok;
        double mass;
    };
    // A radius with t[k] ≥ r > t[k+1] gives the mass 0.01 (k + 1). For example, t[60] and anything
    // just below it gives 0.61, while the midpoint of t[59] and t[60] gives 0.60. A radius above
    // t[0] is refused. Below t[142], down to any positive value, it stays 1.43. Zero, negative and
    // NaN are refused with mass left untouched.
    const std::vector<Case> cases = {
        {t[0], true, 0.01},
        {std::nextafter(t[0], 1.0), false, 0},
        {0.5, false, 0},
        {(t[0] + t[1]) / 2, true, 0.01},
        {t[1], true, 0.02},
        {(t[59] + t[60]) / 2, true, 0.60},
        {t[60], true, 0.61},
        {std::nextafter(t[60], 0.0), true, 0.61},
        {(t[141] + t[142]) / 2, true, 1.42},
        {t[142], true, 1.43},
        {1e-6, true, 1.43},
        {0.0, false, 0},
        {-0.01, false, 0},
        {std::nan(""), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        double mass = -7;
        EXPECT_EQ(zb::WDMassFromRadiusTable(c.radius, mass), c.ok);
        EXPECT_NEAR(mass, c.ok ? c.mass : -7, 1e-12);
    }
    // Round trip through the cold relation: within half a step of the mass.
    for (double m : {0.2, 0.45, 0.6, 0.85, 1.2, 1.4}) {
        SCOPED_TRACE(m);
        double mass = 0;
        ASSERT_TRUE(zb::WDMassFromRadiusTable(zb::WDRadiusFromMass(m), mass));
        // A hundredth step in the table bounds the round-trip error near 0.005, so 0.0051 allows
        // for rounding.
        EXPECT_NEAR(mass, m, 0.0051);
    }
}

TEST(WhiteDwarfRadius, MassFromRadiusFit) {
    // With the flag true the radius is read in km, at 695700 km per solar radius. Thus 0.0126 R☉
    // is 8765.82 km, and both forms must give identical results.
    EXPECT_NEAR(zb::WDMassFromRadius(0.0126, false), 0.60456, 5e-5);
    EXPECT_NEAR(zb::WDMassFromRadius(8765.82, true), 0.60456, 5e-5);
    EXPECT_DOUBLE_EQ(zb::WDMassFromRadius(0.0126, false), zb::WDMassFromRadius(0.0126 * 695700, true));
    for (double bad : {0.0, -0.01, std::nan("")}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(zb::WDMassFromRadius(bad, false), zb::AssertionFailure);
    }
}

// ---- Teff from Gaia colours ----------------------------------------------------------------

TEST(WhiteDwarfGaiaTeff, PolynomialsByColourWindow) {
    enum Kind { kBPRP, kGRP, kGBP, kRecord };
    struct Case {
        const char* name;
        Kind kind;
        // Colours are in units of 1e-4 mag. For example, BP 152100 minus RP 150000 is BP−RP 0.21.
        Fixed4 a, b, c;  // G, BP, RP  /  G, RP  /  G, BP  /  G, G1
        bool ok;
        std::int32_t teff;
    };
    const Fixed4 none = zb::kFixedNone;
    // The accepted BP−RP window includes both ends, −0.415 and 1.624. A BP−G of −0.5, as in "BP-RP
    // 0 without usable BP-G", gives the same 11600 K as no G at all. Every refusal must leave teff
    // at −1.
    const std::vector<Case> cases = {
        {"BP-RP 0.21: 50 K polynomial", kBPRP, 151000, 152100, 150000, true, 9250},
        {"BP-RP 1.0", kBPRP, 151000, 160000, 150000, true, 5300},
        {"BP-RP 0.2 with BP-G: 100 K branch", kBPRP, 151000, 152000, 150000, true, 10000},
        {"BP-RP -0.1 with BP-G 0.05", kBPRP, 150000, 150500, 151500, true, 16200},
        {"BP-RP 0 without usable BP-G", kBPRP, 155000, 150000, 150000, true, 11600},
        {"BP-RP 0 without G", kBPRP, none, 150000, 150000, true, 11600},
        {"BP-RP -0.41 below the BP-G range", kBPRP, 150000, 151000, 155100, true, 23300},
        {"BP-RP -0.415 on the window", kBPRP, none, 150000, 154150, true, 23500},
        {"BP-RP 1.624 on the window", kBPRP, none, 166240, 150000, true, 3650},
        {"BP-RP -0.4151 outside", kBPRP, 150000, 150000, 154151, false, -1},
        {"BP-RP 1.6241 outside", kBPRP, 150000, 166241, 150000, false, -1},
        {"RP missing", kBPRP, 150000, 150000, none, false, -1},
        {"G-RP 0.5", kGRP, 155000, 150000, 0, true, 5750},
        {"G-RP 0.2999 outside", kGRP, 152999, 150000, 0, false, -1},
        {"G-RP with G missing", kGRP, none, 150000, 0, false, -1},
        {"BP-G 0.5", kGBP, 150000, 155000, 0, true, 4900},
        {"BP-G 0.777 outside", kGBP, 150000, 157770, 0, false, -1},
        {"G-G1 0: 100 K branch", kRecord, 150000, 150000, 0, true, 12800},
        {"G-G1 0.049", kRecord, 150490, 150000, 0, true, 7300},
        {"G-G1 0.05: 250 K branch", kRecord, 150500, 150000, 0, true, 7250},
        {"G-G1 0.1", kRecord, 151000, 150000, 0, true, 5500},
        {"G-G1 0.193 outside", kRecord, 151930, 150000, 0, false, -1},
        {"G1 missing", kRecord, 150000, none, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::int32_t teff = -1;
        bool ok = false;
        switch (c.kind) {
            case kBPRP: ok = zb::EstimateWDTeffFromGBPRP(c.a, c.b, c.c, teff); break;
            case kGRP: ok = zb::EstimateWDTeffFromGRP(c.a, c.b, teff); break;
            case kGBP: ok = zb::EstimateWDTeffFromGBP(c.a, c.b, teff); break;
            case kRecord: ok = zb::EstimateWDTeffFromGAndRecord(c.a, c.b, teff); break;
        }
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(teff, c.teff);
    }
}

}  // namespace
