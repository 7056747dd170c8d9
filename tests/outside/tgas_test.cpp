/*
 * Tests the TGAS row code from end to end: parsing lines of the published CSV layout into TGASData
 * under distance and parallax-error limits and parallax corrections, the shorter reduced CSV form
 * rows are saved to and read back from, the J2000 search window, position and identifier lookups
 * on a TGASCollection, the list of unmatched rows near the Sun, and multi-threaded TGASFileLoad
 * jobs with their registry, cancelling and failure paths. Helpers build published lines from
 * RowFields, whose defaults make a row kept under default limits, so each case changes only the
 * fields it is about. The files are written into a TempDir and then loaded. Many tests check one
 * path against another: a folder load against loading its files one by one, a save against a
 * second save of the reloaded rows, and position searches against a brute-force InJ2000Window
 * scan.
 */
#include "tgas.h"

#include "atomicfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "star_names.h"
#include "test_support.h"
#include "tgasload.h"
#include "thread_refusal.h"
#include "zb_errors.h"

namespace {

using zb::TGASAlterParams;
using zb::TGASCollection;
using zb::TGASData;

// A scratch directory removed with everything in it.
class TempDir {
public:
    // The name joins the process id and a per-process counter, so concurrent test processes and
    // several TempDirs in one test each get their own directory.
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("zb_tgas_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    // The error_code overload reports a failed removal through ec and does not throw out of the
    // destructor.
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // File("") gives the directory path itself, which the folder-listing tests pass in.
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // Binary mode writes the "\r\n" and "\n" line ends byte for byte, so the line-end tests see
    // exactly what they built; the full path is returned for loading.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string file = File(name);
        std::ofstream out(file, std::ios::binary);
        out << content;
        return file;
    }

private:
    std::filesystem::path path_;
};

// Reads the whole file as bytes for exact comparisons; a file that cannot be opened yields an
// empty string.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fields a TGAS row is read from, as texts.
struct RowFields {
    // Empty by default, so the default row is known by its Tycho-2 identifier alone.
    std::string hip;
    std::string tycho = "55-28-1";
    std::string ra = "10.5";
    std::string raError = "0.25";
    std::string dec = "20.25";
    std::string decError = "0.2";
    std::string parallax = "50.0";
    std::string parallaxError = "0.3";
    std::string pmra = "100.0";
    std::string pmraError = "1.0";
    std::string pmdec = "-50.0";
    std::string pmdecError = "0.8";
};

// Only the column positions matter to the loader: the first line of a published file is skipped
// whatever it holds, and PublishedLine writes ra through pmdec_error at positions 6 to 15 of this
// header.
const char* const kPublishedHeader =
    "hip,tycho2_id,solution_id,source_id,random_index,ref_epoch,ra,ra_error,dec,dec_error,parallax,"
    "parallax_error,pmra,pmra_error,pmdec,pmdec_error,ra_dec_corr,ra_parallax_corr,ra_pmra_corr,"
    "ra_pmdec_corr,dec_parallax_corr,dec_pmra_corr,dec_pmdec_corr,parallax_pmra_corr,parallax_pmdec_corr,"
    "pmra_pmdec_corr,astrometric_n_obs_al,astrometric_n_obs_ac,astrometric_n_good_obs_al,"
    "astrometric_n_good_obs_ac,astrometric_n_bad_obs_al,astrometric_n_bad_obs_ac,astrometric_delta_q,"
    "astrometric_excess_noise,astrometric_excess_noise_sig,astrometric_primary_flag,"
    "astrometric_relegation_factor,astrometric_weight_al,astrometric_weight_ac,astrometric_priors_used,"
    "matched_observations,duplicated_source,scan_direction_strength_k1,scan_direction_strength_k2,"
    "scan_direction_strength_k3,scan_direction_strength_k4,scan_direction_mean_k1,scan_direction_mean_k2,"
    "scan_direction_mean_k3,scan_direction_mean_k4,phot_g_n_obs,phot_g_mean_flux,phot_g_mean_flux_error,"
    "phot_g_mean_mag,phot_variable_flag,l,b,ecl_lon,ecl_lat";

// One line in the published layout with the given number of fields (at least 16).
std::string PublishedLine(const RowFields& r, std::size_t fieldCount = 59) {
    // Columns the tests never set hold a number, so no column is empty.
    std::vector<std::string> f(fieldCount, "0.125");
    f[0] = r.hip;
    f[1] = r.tycho;
    // The columns before ra get fixed values; only the identifiers and the ten astrometric fields
    // vary between rows.
    f[2] = "1635378410781933568";
    f[3] = "7627862074752";
    f[4] = "243732";
    f[5] = "2015.0";
    f[6] = r.ra;
    f[7] = r.raError;
    f[8] = r.dec;
    f[9] = r.decError;
    f[10] = r.parallax;
    f[11] = r.parallaxError;
    f[12] = r.pmra;
    f[13] = r.pmraError;
    f[14] = r.pmdec;
    f[15] = r.pmdecError;
    // Position 54 is phot_variable_flag in the header and gets a text value; the guard keeps
    // shorter lines from indexing past their end.
    if (fieldCount > 54) f[54] = "NOT_AVAILABLE";
    std::string line;
    // Fields are joined without quoting, so a RowFields value holding a comma, quote or line break
    // reaches the parser as written; several cases build malformed lines this way.
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i > 0) line += ',';
        line += f[i];
    }
    return line;
}

// A header line then one line per row, each ended by CR LF.
std::string PublishedFile(const std::vector<RowFields>& rows) {
    std::string text = std::string(kPublishedHeader) + "\r\n";
    for (const RowFields& r : rows) text += PublishedLine(r) + "\r\n";
    return text;
}

// A row at a J2000 position without motion or errors, so its window is the tolerance only.
RowFields StillRow(const std::string& tycho, const std::string& ra, const std::string& dec) {
    RowFields r;
    r.tycho = tycho;
    r.ra = ra;
    r.dec = dec;
    // Chained assignments set all four position and motion errors to "0".
    r.raError = r.decError = r.pmraError = r.pmdecError = "0";
    r.pmra = r.pmdec = "0";
    return r;
}

// The identifiers are kept in result order, so tests compare both the rows found and their order.
std::vector<std::string> TychoIDs(const std::vector<TGASData*>& rows) {
    std::vector<std::string> ids;
    for (const TGASData* row : rows) ids.push_back(row->GetTycho2ID());
    return ids;
}

// Limits far beyond any row in these tests, so neither distance nor parallax error drops a row;
// the correction mode is left at its default of 0.
TGASAlterParams WideParams() {
    TGASAlterParams p;
    p.maxDistance = 1.0e9;
    p.maxParallaxError = 1.0e9;
    return p;
}

// ---- Published rows ----

TEST(TGASLoaderTest, PublishedRowsAreKeptOrDroppedByFieldsRangesAndLimits) {
    // Each case is one published line; kept is what ParseTGASRow must return and what IsValid must
    // report afterwards.
    struct Case {
        const char* name;
        RowFields row;
        std::size_t fields;
        bool kept;
    };
    // Starts from the default row and applies one change, so each case differs from a kept row in
    // one field only.
    auto with = [](auto change) {
        RowFields r;
        change(r);
        return r;
    };
    // 58 fields are too few while 60 are accepted. RA must lie in [0, 360) and Dec in [-90, 90].
    // The default parallax-error limit of 5.0 and distance limit of 300 light years are inclusive:
    // 3261.56378 / 300 = 10.871879266... mas is kept, while 10.8718 mas is 300.002 light years and
    // is dropped.
    const std::vector<Case> cases = {
        {"plain Tycho-2 row", RowFields{}, 59, true},
        {"Hipparcos row", with([](RowFields& r) { r.hip = "1234"; r.tycho = ""; }), 59, true},
        {"58 fields", RowFields{}, 58, false},
        {"60 fields", RowFields{}, 60, true},
        {"ra 360", with([](RowFields& r) { r.ra = "360.0"; }), 59, false},
        {"ra just below 360", with([](RowFields& r) { r.ra = "359.9999999"; }), 59, true},
        {"ra 0", with([](RowFields& r) { r.ra = "0"; }), 59, true},
        {"negative ra", with([](RowFields& r) { r.ra = "-0.5"; }), 59, false},
        {"dec 90", with([](RowFields& r) { r.dec = "90"; }), 59, true},
        {"dec -90", with([](RowFields& r) { r.dec = "-90"; }), 59, true},
        {"dec beyond 90", with([](RowFields& r) { r.dec = "90.0001"; }), 59, false},
        {"dec beyond -90", with([](RowFields& r) { r.dec = "-90.0001"; }), 59, false},
        {"parallax not a number", with([](RowFields& r) { r.parallax = "fifty"; }), 59, false},
        {"empty pmra", with([](RowFields& r) { r.pmra = ""; }), 59, false},
        {"NaN pmdec error", with([](RowFields& r) { r.pmdecError = "NaN"; }), 59, false},
        {"infinite ra error", with([](RowFields& r) { r.raError = "inf"; }), 59, false},
        // An error is a spread: below 0 it is no measurement (and -1e308 would widen the
        // search window beyond any number of bins).
        {"negative ra error", with([](RowFields& r) { r.raError = "-0.25"; }), 59, false},
        {"ra error -1e308", with([](RowFields& r) { r.raError = "-1e308"; }), 59, false},
        {"negative dec error", with([](RowFields& r) { r.decError = "-0.2"; }), 59, false},
        {"negative parallax error", with([](RowFields& r) { r.parallaxError = "-0.3"; }), 59, false},
        {"negative pmra error", with([](RowFields& r) { r.pmraError = "-1"; }), 59, false},
        {"negative pmdec error", with([](RowFields& r) { r.pmdecError = "-0.8"; }), 59, false},
        {"errors of 0", with([](RowFields& r) { r.raError = r.decError = r.parallaxError = r.pmraError = r.pmdecError = "0"; }),
         59, true},
        {"error of -0", with([](RowFields& r) { r.raError = "-0"; }), 59, true},
        {"decimal comma shifts the columns", with([](RowFields& r) { r.dec = "20,25"; }), 59, false},
        {"parallax error at the limit", with([](RowFields& r) { r.parallaxError = "5.0"; }), 59, true},
        {"parallax error over the limit", with([](RowFields& r) { r.parallaxError = "5.0001"; }), 59, false},
        {"exactly 300 light years", with([](RowFields& r) { r.parallax = "10.871879266666667"; }), 59, true},
        {"just beyond 300 light years", with([](RowFields& r) { r.parallax = "10.8718"; }), 59, false},
        // The list's parallax fields show 999.999 mas at most.
        {"a parallax the list shows", with([](RowFields& r) { r.parallax = "999.999"; }), 59, true},
        {"a parallax the list cannot show", with([](RowFields& r) { r.parallax = "1000.0"; }), 59, false},
        {"a parallax of 1e12 mas", with([](RowFields& r) { r.parallax = "1e12"; }), 59, false},
        {"parallax 0", with([](RowFields& r) { r.parallax = "0"; }), 59, false},
        {"negative parallax", with([](RowFields& r) { r.parallax = "-20"; }), 59, false},
        {"blanks around fields", with([](RowFields& r) { r.ra = "  10.5 "; r.tycho = " 55-28-1\t"; }), 59, true},
        {"quoted identifier", with([](RowFields& r) { r.tycho = "\"55-28-1\""; }), 59, true},
        {"quoted number", with([](RowFields& r) { r.parallax = "\"50.0\""; }), 59, true},
        {"unterminated quote", with([](RowFields& r) { r.tycho = "\"55-28-1"; }), 59, false},
        {"identifier holding a comma", with([](RowFields& r) { r.tycho = "\"55,28\""; }), 59, false},
        {"identifier holding a quote", with([](RowFields& r) { r.tycho = "55\"28"; }), 59, false},
        {"identifier holding a line break", with([](RowFields& r) { r.tycho = "55\n28"; }), 59, false},
        {"text after a closing quote", with([](RowFields& r) { r.tycho = "\"55-28-1\"x"; }), 59, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGASData row;
        // The row starts default-built, so a refused line must leave it invalid.
        EXPECT_EQ(zb::ParseTGASRow(PublishedLine(c.row, c.fields), TGASAlterParams(), row), c.kept);
        EXPECT_EQ(row.IsValid(), c.kept);
    }
}

TEST(TGASLoaderTest, QuotedFieldsHoldingCommasDoNotShiftTheColumns) {
    // A quoted comma in an unused column before ra: the columns after it stay in place.
    RowFields r;
    std::string line = PublishedLine(r);
    const std::string solution = "1635378410781933568";
    // solution_id becomes one quoted field holding a comma; the line keeps 59 fields, so ra and
    // parallax are still read from their own columns.
    line.replace(line.find(solution), solution.size(), "\"16,35\"");
    TGASData row;
    ASSERT_TRUE(zb::ParseTGASRow(line, TGASAlterParams(), row));
    EXPECT_DOUBLE_EQ(row.GetRA(), 10.5);
    EXPECT_DOUBLE_EQ(row.GetParallax(), 50.0);

    // A quoted comma makes one field of two: 58 real fields stay too few.
    std::string short58 = PublishedLine(r, 59);
    const std::string pair = ",NOT_AVAILABLE,0.125,";
    // Two fields are merged into one quoted field: the line still has 58 commas but only 58
    // fields, one too few.
    short58.replace(short58.find(pair), pair.size(), ",\"NOT_AVAILABLE,0.125\",");
    EXPECT_FALSE(zb::ParseTGASRow(short58, TGASAlterParams(), row));
}

// The kept texts are the field texts as read, with surrounding blanks removed: the first runs from
// the Hipparcos identifier to dec_error and ends at the comma before the parallax, the second
// starts at the comma after it. The parallax itself is not kept as text, because the reduced line
// writes the corrected value there.
TEST(TGASLoaderTest, KeptRowHoldsTheFieldTextsAndValues) {
    RowFields r;
    r.hip = "1234";
    r.tycho = "";
    r.ra = " 45.03433035439128";
    r.parallax = "98.7654321098765";
    TGASData row;
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(r), TGASAlterParams(), row));
    EXPECT_TRUE(row.IsValid());
    EXPECT_FALSE(row.IsUsed());
    EXPECT_EQ(row.GetHipID(), "1234");
    EXPECT_EQ(row.GetTycho2ID(), "");
    EXPECT_EQ(row.KeptText1(), "1234,,45.03433035439128,0.25,20.25,0.2,");
    EXPECT_EQ(row.KeptText2(), ",0.3,100.0,1.0,-50.0,0.8");
    EXPECT_DOUBLE_EQ(row.GetRA(), 45.03433035439128);
    EXPECT_DOUBLE_EQ(row.GetRAError(), 0.25);
    EXPECT_DOUBLE_EQ(row.GetDec(), 20.25);
    EXPECT_DOUBLE_EQ(row.GetDecError(), 0.2);
    EXPECT_DOUBLE_EQ(row.GetParallax(), 98.7654321098765);
    EXPECT_DOUBLE_EQ(row.GetParallaxError(), 0.3);
    EXPECT_DOUBLE_EQ(row.GetPMRA(), 100.0);
    EXPECT_DOUBLE_EQ(row.GetPMRAError(), 1.0);
    EXPECT_DOUBLE_EQ(row.GetPMDec(), -50.0);
    EXPECT_DOUBLE_EQ(row.GetPMDecError(), 0.8);
    // Distance is 3261.56378 divided by the parallax in mas: about 33.02 light years here.
    EXPECT_NEAR(row.Distance(), 3261.56378 / 98.7654321098765, 1e-12);
}

TEST(TGASLoaderTest, FileLoadSkipsTheHeaderLineAndAcceptsEitherLineEnd) {
    TempDir dir;
    // The first line is skipped whatever it holds, even a good row.
    const std::string first = PublishedLine(StillRow("1-1-1", "10", "10"));
    const std::string second = PublishedLine(StillRow("2-2-2", "20", "20"));
    const std::string third = PublishedLine(StillRow("3-3-3", "30", "30"));
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> ids;
    };
    // Blank and whitespace-only lines and a final line without an end are handled like ordinary
    // ends; a file holding only a header, or nothing at all, adds no rows.
    const std::vector<Case> cases = {
        {"CR LF", first + "\r\n" + second + "\r\n" + third + "\r\n", {"2-2-2", "3-3-3"}},
        {"LF, last line unterminated", first + "\n" + second + "\n" + third, {"2-2-2", "3-3-3"}},
        {"blank lines", first + "\n\n" + second + "\n  \n" + third + "\n\n", {"2-2-2", "3-3-3"}},
        {"header only", std::string(kPublishedHeader) + "\r\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGASCollection tgas;
        tgas.LoadTGASFile(dir.Write("rows.csv", c.content), TGASAlterParams());
        std::vector<std::string> ids;
        for (int i = 0; i < tgas.Count(); ++i) ids.push_back(tgas.At(i).GetTycho2ID());
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(TGASLoaderTest, SampleFileKeepsTheRowsWithinTheLimits) {
    TGASCollection tgas;
    // The fixture holds five rows, of which the default 300 light-year and 5.0 mas limits keep
    // three.
    tgas.LoadTGASFile(zbtest::FixturePath("tgas_published_sample.csv"), TGASAlterParams());
    ASSERT_EQ(tgas.Count(), 3);
    EXPECT_EQ(tgas.At(0).GetHipID(), "1234");
    EXPECT_DOUBLE_EQ(tgas.At(0).GetParallax(), 98.7654321098765);
    EXPECT_EQ(tgas.At(1).GetTycho2ID(), "55-28-1");
    EXPECT_EQ(tgas.At(2).GetTycho2ID(), "57-123-1");  // quoted in the file

    // Wider limits take the distant row and the one with the large error too.
    TGASAlterParams wide;
    // With 1000 light years and an error limit of 10, the fixture's distant row and its
    // large-error row are kept too, making five.
    wide.maxDistance = 1000.0;
    wide.maxParallaxError = 10.0;
    TGASCollection all;
    all.LoadTGASFile(zbtest::FixturePath("tgas_published_sample.csv"), wide);
    EXPECT_EQ(all.Count(), 5);
}

TEST(TGASLoaderTest, VeryLongLinesAreDroppedAndReadingGoesOn) {
    TempDir dir;
    std::string content = std::string(kPublishedHeader) + "\n";
    content += PublishedLine(StillRow("1-1-1", "10", "10")) + "\n";
    // A line of 3,000,000 characters between two good rows is dropped alone; the row after it must
    // still be read and land second.
    content += std::string(3'000'000, '7') + "\n";
    content += PublishedLine(StillRow("2-2-2", "20", "20")) + "\n";
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("long.csv", content), TGASAlterParams());
    ASSERT_EQ(tgas.Count(), 2);
    EXPECT_EQ(tgas.At(1).GetTycho2ID(), "2-2-2");
}

// A missing file and a directory both throw std::ios_base::failure from either loader, and the
// collection stays empty.
TEST(TGASLoaderTest, UnreadableFilesThrowAndLeaveTheCollection) {
    TempDir dir;
    TGASCollection tgas;
    EXPECT_THROW(tgas.LoadTGASFile(dir.File("missing.csv"), TGASAlterParams()), std::ios_base::failure);
    EXPECT_THROW(tgas.LoadReducedCSV(dir.File("missing.csv")), std::ios_base::failure);
    std::filesystem::create_directories(dir.File("folder.csv"));
    EXPECT_THROW(tgas.LoadTGASFile(dir.File("folder.csv"), TGASAlterParams()), std::ios_base::failure);
    EXPECT_EQ(tgas.Count(), 0);
}

// ---- Parallax corrections ----

TEST(TGASCorrectionTest, EachModeAddsItsOffset) {
    // Mode 0 and negative modes add nothing; mode 1 adds parallaxOffset; modes 2 to 4 add amounts
    // that depend on the position and ignore the offset given.
    struct Case {
        const char* name;
        int mode;
        double offset;
        std::string ra;
        std::string dec;
        double added;
    };
    const std::vector<Case> cases = {
        {"none", 0, 0.24, "10", "20", 0.0},
        {"negative mode corrects nothing", -1, 0.24, "10", "20", 0.0},
        {"offset", 1, 0.24, "10", "20", 0.24},
        {"other offset", 1, -0.5, "10", "20", -0.5},
        {"Lindegren, equator at RA 90 (south of the ecliptic)", 2, 0.24, "90", "0", 0.053},
        {"Lindegren, equator at RA 270 (north of the ecliptic)", 2, 0.24, "270", "0", 0.13},
        {"Lindegren, on the ecliptic", 2, 0.24, "0", "0", 0.13},
        {"Stassun and Torres, north ecliptic pole", 3, 0.24, "270", "66.5607191666667", 0.49},
        {"Stassun and Torres, equator at RA 90", 3, 0.24, "90", "0", 0.003 * -23.4392808333333 + 0.22},
        {"Jao, north", 4, 0.24, "270", "0", 0.17},
        {"Jao, south", 4, 0.24, "90", "0", 0.32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGASAlterParams params;
        params.correctionMode = c.mode;
        params.parallaxOffset = c.offset;
        RowFields r;
        r.ra = c.ra;
        r.dec = c.dec;
        // A parallax of 40 mas stays within the limits whatever is added, so every case is kept
        // and the added amount reads as the difference from 40.
        r.parallax = "40.0";
        TGASData row;
        ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(r), params, row));
        EXPECT_NEAR(row.GetParallax() - 40.0, c.added, 1e-9);
    }
}

// 10.8 mas is 3261.56378 / 10.8 = 302.0 light years, just beyond 300. Mode 1 with the default
// offset of 0.24 makes 11.04 mas, or 295.4 light years, so the limit must be applied to the
// corrected value.
TEST(TGASCorrectionTest, CorrectionComesBeforeTheDistanceLimit) {
    // 10.8 mas is beyond 300 ly; the offset brings it within.
    RowFields r;
    r.parallax = "10.8";
    TGASAlterParams params;
    TGASData row;
    EXPECT_FALSE(zb::ParseTGASRow(PublishedLine(r), params, row));
    params.correctionMode = 1;
    EXPECT_TRUE(zb::ParseTGASRow(PublishedLine(r), params, row));
}

// Mode 5 throws AssertionFailure from the line parser and from a file load, rather than refusing
// the row.
TEST(TGASCorrectionTest, ModeAboveFourIsAProgrammingError) {
    TGASAlterParams params;
    params.correctionMode = 5;
    TGASData row;
    EXPECT_THROW(zb::ParseTGASRow(PublishedLine(RowFields{}), params, row), zb::AssertionFailure);
    TempDir dir;
    TGASCollection tgas;
    EXPECT_THROW(tgas.LoadTGASFile(dir.Write("a.csv", PublishedFile({RowFields{}})), params), zb::AssertionFailure);
}

// The texts are read with a decimal point even while the process locale uses a comma. The
// distance, error and offset are taken in that order: a bad distance or error leaves the defaults
// of 300, 5.0 and 0.24, while a bad or empty offset leaves the two limits already set.
TEST(TGASAlterParamsTest, SetFromTextParsesLocaleFree) {
    struct Case {
        const char* name;
        const char* distance;
        const char* error;
        const char* offset;
        bool ok;
        double maxDistance;
        double maxError;
        double parallaxOffset;
    };
    const std::vector<Case> cases = {
        {"dialog defaults", " 300.0", "15.0", "+0.240", true, 300.0, 15.0, 0.24},
        {"negative offset", "50", "2.5", "-0.125", true, 50.0, 2.5, -0.125},
        {"bad distance keeps everything", "abc", "15.0", "0.5", false, 300.0, 5.0, 0.24},
        {"bad error keeps everything", "100", "1,5", "0.5", false, 300.0, 5.0, 0.24},
        {"bad offset keeps the new limits", "100", "1.5", "+_.___", false, 100.0, 1.5, 0.24},
        {"empty offset", "100", "1.5", "", false, 100.0, 1.5, 0.24},
    };
    zbtest::DecimalCommaLocale comma;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGASAlterParams p;
        EXPECT_EQ(p.SetFromText(c.distance, c.error, c.offset), c.ok);
        EXPECT_DOUBLE_EQ(p.maxDistance, c.maxDistance);
        EXPECT_DOUBLE_EQ(p.maxParallaxError, c.maxError);
        EXPECT_DOUBLE_EQ(p.parallaxOffset, c.parallaxOffset);
        EXPECT_EQ(p.correctionMode, 0);
    }
}

// ---- Reduced CSV ----

// Rows with varied values, written as a published file.
std::vector<RowFields> VariedRows(int count) {
    std::vector<RowFields> rows;
    std::uint64_t state = 12345;
    // A linear congruential step from a fixed seed, so every run builds the same rows; the top 53
    // bits over 2^53 give a value in [0, 1).
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    };
    // The classic locale writes a decimal point even while the test sets a comma locale; precision
    // 16 or 15 gives texts of up to that many significant digits.
    auto text = [](double v, int digits) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s.precision(digits);
        s << v;
        return s.str();
    };
    for (int i = 0; i < count; ++i) {
        RowFields r;
        if (i % 3 == 0) {
            r.hip = std::to_string(1000 + i);
            r.tycho = "";
        } else {
            r.tycho = std::to_string(100 + i) + "-" + std::to_string(7 * i + 1) + "-1";
        }
        r.ra = text(next() * 360.0, 16);
        r.raError = text(0.1 + next(), 15);
        r.dec = text(next() * 180.0 - 90.0, 16);
        r.decError = text(0.1 + next(), 15);
        r.parallax = text(1.0 + next() * 300.0, 16);  // some beyond 1000 ly
        r.parallaxError = text(0.2 + next() * 0.5, 15);
        r.pmra = text(next() * 4000.0 - 2000.0, 16);
        r.pmraError = text(next() * 3.0, 15);
        r.pmdec = text(next() * 4000.0 - 2000.0, 16);
        r.pmdecError = text(next() * 3.0, 15);
        rows.push_back(r);
    }
    return rows;
}

// Every field and derived J2000 value is compared exactly, so a reduced line must carry enough
// digits to give back identical doubles.
void ExpectSameRow(const TGASData& a, const TGASData& b) {
    EXPECT_EQ(a.IsValid(), b.IsValid());
    EXPECT_EQ(a.GetHipID(), b.GetHipID());
    EXPECT_EQ(a.GetTycho2ID(), b.GetTycho2ID());
    EXPECT_EQ(a.KeptText1(), b.KeptText1());
    EXPECT_EQ(a.KeptText2(), b.KeptText2());
    EXPECT_EQ(a.GetRA(), b.GetRA());
    EXPECT_EQ(a.GetRAError(), b.GetRAError());
    EXPECT_EQ(a.GetDec(), b.GetDec());
    EXPECT_EQ(a.GetDecError(), b.GetDecError());
    EXPECT_EQ(a.GetParallax(), b.GetParallax());
    EXPECT_EQ(a.GetParallaxError(), b.GetParallaxError());
    EXPECT_EQ(a.GetPMRA(), b.GetPMRA());
    EXPECT_EQ(a.GetPMRAError(), b.GetPMRAError());
    EXPECT_EQ(a.GetPMDec(), b.GetPMDec());
    EXPECT_EQ(a.GetPMDecError(), b.GetPMDecError());
    EXPECT_EQ(a.J2000RA(), b.J2000RA());
    EXPECT_EQ(a.J2000Dec(), b.J2000Dec());
    EXPECT_EQ(a.J2000RAHalfWidth(), b.J2000RAHalfWidth());
    EXPECT_EQ(a.J2000DecHalfWidth(), b.J2000DecHalfWidth());
    EXPECT_EQ(a.IsUsed(), b.IsUsed());
}

// Runs under a comma locale so writing and reading must be locale-free; all 300 rows pass
// WideParams.
TEST(TGASReducedTest, EveryKeptRowWritesAndReadsBackUnchanged) {
    zbtest::DecimalCommaLocale comma;
    TempDir dir;
    TGASAlterParams params = WideParams();
    // Mode 1 adds 0.24 on the first load; the reduced file stores the sum, so reading it back must
    // not add it a second time.
    params.correctionMode = 1;  // corrected once, stored corrected, not corrected again
    params.parallaxOffset = 0.24;
    TGASCollection original;
    original.LoadTGASFile(dir.Write("published.csv", PublishedFile(VariedRows(300))), params);
    ASSERT_EQ(original.Count(), 300);
    // Every seventh row is marked used so the matched flag is written as both True and False.
    for (int i = 0; i < original.Count(); i += 7) original.At(i).SetUsed(true);

    const std::string first = dir.File("first.csv");
    ASSERT_TRUE(original.SaveReducedCSV(first));
    TGASCollection reloaded;
    reloaded.LoadReducedCSV(first);
    ASSERT_EQ(reloaded.Count(), original.Count());
    for (int i = 0; i < original.Count(); ++i) {
        SCOPED_TRACE(i);
        ExpectSameRow(original.At(i), reloaded.At(i));
    }
    const std::string second = dir.File("second.csv");
    ASSERT_TRUE(reloaded.SaveReducedCSV(second));
    // The reloaded rows must write a byte-identical file, so the form is stable after one round.
    EXPECT_EQ(ReadAll(first), ReadAll(second));
}

TEST(TGASReducedTest, LinesHaveTheStoredForm) {
    TempDir dir;
    RowFields a;
    a.hip = "1234";
    a.tycho = "";
    a.parallax = "50.0";
    RowFields b;
    // 20.123456789 + 0.24 is not exactly representable; six decimals would read back as another
    // double, so the line below shows 17 significant digits.
    b.parallax = "20.123456789";  // the sum needs every digit to read back the same
    TGASAlterParams params = WideParams();
    params.correctionMode = 1;
    params.parallaxOffset = 0.24;
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({a, b})), params);
    ASSERT_EQ(tgas.Count(), 2);
    ASSERT_TRUE(tgas.SetUsedByID("Hip 1234", true));
    const std::string file = dir.File("r.csv");
    ASSERT_TRUE(tgas.SaveReducedCSV(file));
    EXPECT_EQ(ReadAll(file),
              "ihip,tycho2_id,ra,ra_error,dec,dec_error,parallax,parallax_error,pmra,pmra_error,pmdec,pmdec_error,"
              "matched\r\n"
              "1234,,10.5,0.25,20.25,0.2,50.240000,0.3,100.0,1.0,-50.0,0.8,True\r\n"
              ",55-28-1,10.5,0.25,20.25,0.2,20.363456788999997,0.3,100.0,1.0,-50.0,0.8,False\r\n");
    EXPECT_EQ(tgas.At(0).ReducedLine(), "1234,,10.5,0.25,20.25,0.2,50.240000,0.3,100.0,1.0,-50.0,0.8,True");
}

// Reduced rows skip the distance and error limits and the correction; parallaxes of 0 and of 1000
// mas or more, RA 360, negative errors, bad numbers and lines of 12 fields are still refused.
TEST(TGASReducedTest, ReducedRowsAreReadWithoutLimitsOrCorrection) {
    const std::string base = "1,,10.5,0.25,20.25,0.2,";
    struct Case {
        const char* name;
        std::string line;
        bool kept;
        bool used;
    };
    // The matched flag is True only for that exact text, so "true" reads as not used; extra fields
    // after it are ignored. 0.6523127 mas is 3261.56378 / 0.6523127 = 5000 light years.
    const std::vector<Case> cases = {
        {"plain", base + "50.000000,0.3,100.0,1.0,-50.0,0.8,False", true, false},
        {"used", base + "50.000000,0.3,100.0,1.0,-50.0,0.8,True", true, true},
        {"used flag read strictly", base + "50.000000,0.3,100.0,1.0,-50.0,0.8,true", true, false},
        {"extra field", base + "50.000000,0.3,100.0,1.0,-50.0,0.8,True,x", true, true},
        {"12 fields", base + "50.000000,0.3,100.0,1.0,-50.0,0.8", false, false},
        {"5000 light years", base + "0.6523127,0.3,100.0,1.0,-50.0,0.8,False", true, false},
        {"large parallax error", base + "50.000000,12.5,100.0,1.0,-50.0,0.8,False", true, false},
        {"parallax 0", base + "0.000000,0.3,100.0,1.0,-50.0,0.8,False", false, false},
        {"999.999 mas", base + "999.999000,0.3,100.0,1.0,-50.0,0.8,False", true, false},
        {"a parallax the list cannot show", base + "1000.000000,0.3,100.0,1.0,-50.0,0.8,False", false, false},
        {"ra 360", "1,,360,0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False", false, false},
        {"bad number", base + "50.000000,0.3,x,1.0,-50.0,0.8,False", false, false},
        {"negative ra error", "1,,10.5,-0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False", false, false},
        {"negative dec error", "1,,10.5,0.25,20.25,-0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False", false, false},
        {"negative parallax error", base + "50.000000,-0.3,100.0,1.0,-50.0,0.8,False", false, false},
        {"negative pmra error", base + "50.000000,0.3,100.0,-1.0,-50.0,0.8,False", false, false},
        {"negative pmdec error", base + "50.000000,0.3,100.0,1.0,-50.0,-1e308,False", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGASData row;
        EXPECT_EQ(zb::ParseReducedTGASRow(c.line, row), c.kept);
        EXPECT_EQ(row.IsUsed(), c.used);
    }
    TGASData row;
    ASSERT_TRUE(zb::ParseReducedTGASRow(base + "0.6523127,12.5,100.0,1.0,-50.0,0.8,False", row));
    // The stored value comes back as written: no offset is added.
    EXPECT_DOUBLE_EQ(row.GetParallax(), 0.6523127);  // no correction
}

TEST(TGASReducedTest, RowsAlreadyLoadedAreNotAddedAgain) {
    TempDir dir;
    const std::string header = std::string(zb::kReducedTGASHeader) + "\r\n";
    const std::string file = dir.Write("r.csv", header +
                                                    "1,,10.5,0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False\r\n"
                                                    ",7-7-1,11.5,0.25,21.25,0.2,40.0,0.3,100.0,1.0,-50.0,0.8,False\r\n"
                                                    "1,,12.5,0.25,22.25,0.2,30.0,0.3,100.0,1.0,-50.0,0.8,True\r\n"
                                                    "2,,13.5,0.25,23.25,0.2,20.0,0.3,100.0,1.0,-50.0,0.8,False\r\n");
    TGASCollection tgas;
    tgas.LoadReducedCSV(file);
    // The third line repeats Hip 1, so it is skipped and the first row's parallax of 50 stays.
    ASSERT_EQ(tgas.Count(), 3);  // the second row of Hip 1 is skipped
    EXPECT_DOUBLE_EQ(tgas.FindByIDs(zb::StringList{"Hip 1"}).at(0)->GetParallax(), 50.0);
    // Reading the same reduced file again adds nothing, since every identifier is already present.
    tgas.LoadReducedCSV(file);
    EXPECT_EQ(tgas.Count(), 3);

    // A published import puts a file's rows in again; the identifiers keep their first rows.
    TGASCollection twice;
    const std::string published = dir.Write("p.csv", PublishedFile({RowFields{}}));
    // A published load adds a duplicate row each time it runs, but the identifier lookup keeps
    // pointing at the first one.
    twice.LoadTGASFile(published, TGASAlterParams());
    twice.LoadTGASFile(published, TGASAlterParams());
    ASSERT_EQ(twice.Count(), 2);
    const auto found = twice.FindByIDs(zb::StringList{"Tyc 55-28-1"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &twice.At(0));
}

TEST(TGASReducedTest, SavingNeedsANameRowsAndAWritableFile) {
    TempDir dir;
    TGASCollection empty;
    // An empty collection returns false and creates no file.
    EXPECT_FALSE(empty.SaveReducedCSV(dir.File("empty.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.csv")));
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({RowFields{}})), TGASAlterParams());
    ASSERT_EQ(tgas.Count(), 1);
    // An empty file name returns false rather than throwing.
    EXPECT_FALSE(tgas.SaveReducedCSV(""));
    // A write that fails is an error naming the file, not "nothing to write".
    EXPECT_THROW(tgas.SaveReducedCSV(dir.File("no/such/folder/r.csv")), zb::FileWriteError);
    if (std::filesystem::exists("/dev/full")) {
        try {
            // Writing to /dev/full fails with no space left; the FileWriteError must name the
            // file.
            tgas.SaveReducedCSV("/dev/full");
            ADD_FAILURE() << "a full device must be reported";
        } catch (const zb::FileWriteError& e) {
            EXPECT_NE(std::string(e.what()).find("/dev/full"), std::string::npos) << e.what();
        }
        // The failed save must not have replaced the device with a regular file.
        EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    }
    EXPECT_TRUE(tgas.SaveReducedCSV(dir.File("r.csv")));
}

TEST(TGASReducedTest, AFailedWriteLeavesThePreviousFileWhole) {
    TempDir dir;
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({RowFields{}})), TGASAlterParams());
    const std::string file = dir.File("r.csv");
    ASSERT_TRUE(tgas.SaveReducedCSV(file));
    const std::string before = ReadAll(file);
    // A folder named like the temporary file cannot stop the write; a target that became a
    // folder can: the rename fails after every byte was written, and nothing else changes.
    const std::string folder = dir.File("f.csv");
    // The target path is now a non-empty directory, so the final rename fails after the temporary
    // file was fully written.
    std::filesystem::create_directories(std::filesystem::path(folder) / "inside");
    EXPECT_THROW(tgas.SaveReducedCSV(folder), zb::FileWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(folder) / "inside"));
    EXPECT_EQ(ReadAll(file), before);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.File(""))) ++entries;
    // The temporary file must be removed after the failed rename, leaving only the three entries
    // named below.
    EXPECT_EQ(entries, 3) << "p.csv, r.csv and the folder, no temporary file";
}

// ---- J2000 window and position searches ----

TEST(TGASWindowTest, MotionAndErrorsAreScaledByCosDec) {
    RowFields r;
    r.ra = "10";
    r.dec = "60";
    // Going back 15 years from 2015: 10000 × 15 mas is 150 arcseconds on the sky, and dividing by
    // cos 60 = 0.5 gives 300 arcseconds of RA.
    r.pmra = "10000";  // includes cos(dec): 300 arcseconds of RA over 15 years at dec 60
    r.pmdec = "2000";
    r.raError = "1000";
    r.pmraError = "100";
    r.decError = "500";
    r.pmdecError = "20";
    TGASData row;
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(r), WideParams(), row));
    EXPECT_NEAR(row.J2000RA(), 36000.0 - 300.0, 1e-6);
    // 2000 mas/yr over 15 years is 30 arcseconds, subtracted from 60 × 3600 = 216000.
    EXPECT_NEAR(row.J2000Dec(), 216000.0 - 30.0, 1e-6);
    // Each error counts twice: RA error 1 arcsecond gives 2, and the pmra error 100 mas/yr over 15
    // years gives 1.5, doubled to 3; dividing the sum by cos 60 gives 10 arcseconds of RA. Dec
    // gives 2 × 0.5 + 2 × 0.3 = 1.6.
    EXPECT_NEAR(row.J2000RAHalfWidth(), (3.0 + 2.0) / 0.5, 1e-9);
    EXPECT_NEAR(row.J2000DecHalfWidth(), 0.6 + 1.0, 1e-9);

    // Moving back across RA 0 wraps.
    RowFields w = StillRow("1-1-1", "0.001", "0");
    w.pmra = "1000";
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(w), WideParams(), row));
    // RA 0.001 degrees is 3.6 arcseconds; moving back 15 arcseconds passes RA 0 and wraps to just
    // below 1296000.
    EXPECT_NEAR(row.J2000RA(), 1296000.0 + 3.6 - 15.0, 1e-6);

    // At the pole there is no RA to move along, and the window spans every RA.
    RowFields p = StillRow("2-2-1", "45", "90");
    p.pmra = "500";
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(p), WideParams(), row));
    // cos 90 is 0, so the motion cannot be turned into RA and the RA is left at 45 degrees; the
    // half-width must still be finite.
    EXPECT_NEAR(row.J2000RA(), 45.0 * 3600.0, 1e-9);
    EXPECT_TRUE(std::isfinite(row.J2000RAHalfWidth()));
    // A point 10 arcseconds from the pole at another RA is within 120 arcseconds, so it must lie
    // in the window.
    EXPECT_TRUE(row.InJ2000Window(1000.0, 324000.0 - 10.0, 120.0));

    // A motion that carries the star back over the pole continues on the other side.
    RowFields over = StillRow("3-3-1", "10", "89.9999");
    over.pmdec = "-100";  // 1.5 arcseconds north of the 2015 position, 0.36 from the pole
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(over), WideParams(), row));
    EXPECT_LE(row.J2000Dec(), 324000.0);
    // The star is 0.36 arcseconds from the pole in 2015 and lay 1.5 arcseconds further north in
    // 2000, which passes the pole by 1.14; Dec is folded back to 324000 - 1.14.
    EXPECT_NEAR(row.J2000Dec(), 324000.0 - 1.14, 1e-6);
}

TEST(TGASSearchTest, PositionSearchesWrapInRAAndReachThePoles) {
    TGASCollection tgas;
    TempDir dir;
    RowFields zeroWindow = StillRow("4-4-1", "0", "-30");
    // The pmra error of 1000 mas/yr over 15 years, counted twice, gives 30 arcseconds, divided by
    // cos(-30) for RA.
    zeroWindow.pmraError = "1000";  // RA half-width 30 / cos(-30) arcseconds of RA
    zeroWindow.pmdecError = "1000";  // Dec half-width 30 arcseconds
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({
                                              StillRow("1-1-1", "359.99", "0"),
                                              StillRow("2-2-1", "10", "80"),
                                              StillRow("3-3-1", "0", "89.99"),
                                              zeroWindow,
                                              StillRow("5-5-1", "180", "-89.999"),
                                          })),
                      WideParams());
    ASSERT_EQ(tgas.Count(), 5);
    const double c30 = std::cos(30.0 * M_PI / 180.0);
    struct Case {
        const char* name;
        double ra;
        double dec;
        std::vector<std::string> found;
    };
    // Units are arcseconds: RA in [0, 1296000), Dec in [-324000, 324000], and the match tolerance
    // is 120. Across RA 0, 36 + 36 = 72 arcseconds is found and 236 is not. At Dec 80, cos 80 =
    // 0.174, so 600 arcseconds of RA is 104 on the sky and 750 is 130. Beyond the pole a star 36
    // arcseconds from it is 72 away at the opposite RA, and 136 away for 100 more.
    const std::vector<Case> cases = {
        {"exact position", 1295964.0, 0.0, {"1-1-1"}},
        {"across RA 0", 36.0, 0.0, {"1-1-1"}},
        {"across RA 0, too far", 200.0, 0.0, {}},
        {"119 arcseconds north", 1295964.0, 119.0, {"1-1-1"}},
        {"121 arcseconds south", 1295964.0, -121.0, {}},
        {"dec 80, 600 arcseconds of RA east (104 on the sky)", 36600.0, 288000.0, {"2-2-1"}},
        {"dec 80, 600 arcseconds of RA west", 35400.0, 288000.0, {"2-2-1"}},
        {"dec 80, 750 arcseconds of RA east (130 on the sky)", 36750.0, 288000.0, {}},
        {"beyond the pole, 72 arcseconds", 648000.0, 323964.0, {"3-3-1"}},
        {"the pole itself", 400000.0, 324000.0, {"3-3-1"}},
        {"beyond the pole, 136 arcseconds", 648000.0, 323900.0, {}},
        {"south pole", 0.0, -324000.0, {"5-5-1"}},
        {"window -150 reached from 360", 1296000.0 - (30.0 + 120.0) / c30 + 0.5, -108000.0, {"4-4-1"}},
        {"window -150 missed", 1296000.0 - (30.0 + 120.0) / c30 - 0.5, -108000.0, {}},
        {"window +150 reached", (30.0 + 120.0) / c30 - 0.5, -108000.0, {"4-4-1"}},
        {"dec window edge", 0.0, -108000.0 + 150.0, {"4-4-1"}},
        {"dec window missed", 0.0, -108000.0 + 151.0, {}},
        {"RA 1296000 is outside the range", 1296000.0, 0.0, {}},
        {"negative RA", -1.0, 0.0, {}},
        {"dec beyond the pole", 0.0, 324001.0, {}},
        {"NaN", std::nan(""), 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Results are compared as identifier lists, so extra rows or a different order fail too.
        EXPECT_EQ(TychoIDs(tgas.FindByPosition(c.ra, c.dec)), c.found);
    }
}

TEST(TGASSearchTest, PositionSearchFindsTheMovedBackPosition) {
    TGASCollection tgas;
    TempDir dir;
    RowFields moving = StillRow("1-1-1", "10", "60");
    moving.pmra = "10000";
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({moving})), WideParams());
    ASSERT_EQ(tgas.Count(), 1);
    // J2000 RA 35700; the tolerance is 240 arcseconds of RA at dec 60.
    EXPECT_EQ(tgas.FindByPosition(35700.0 - 230.0, 216000.0).size(), 1u);
    EXPECT_EQ(tgas.FindByPosition(35700.0 + 230.0, 216000.0).size(), 1u);
    EXPECT_EQ(tgas.FindByPosition(36000.0, 216000.0).size(), 0u);
}

// Results follow load order whichever sky bins hold the rows, and a row whose RA window spans the
// whole sky is also found half a circle away.
TEST(TGASSearchTest, PositionResultsAreInLoadOrder) {
    TGASCollection tgas;
    TempDir dir;
    RowFields wide = StillRow("2-2-1", "10", "85");
    wide.raError = "1e9";  // a window around the whole sky in RA
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({StillRow("1-1-1", "10", "85"), wide,
                                                        StillRow("3-3-1", "10.01", "85.01")})),
                      WideParams());
    ASSERT_EQ(tgas.Count(), 3);
    EXPECT_EQ(TychoIDs(tgas.FindByPosition(36000.0, 306000.0)),
              (std::vector<std::string>{"1-1-1", "2-2-1", "3-3-1"}));
    EXPECT_EQ(TychoIDs(tgas.FindByPosition(36000.0 + 648000.0, 306000.0)), (std::vector<std::string>{"2-2-1"}));
    // Loading again puts the rows in again, still in load order.
    tgas.LoadTGASFile(dir.File("p.csv"), WideParams());
    EXPECT_EQ(TychoIDs(tgas.FindByPosition(36000.0, 306000.0)),
              (std::vector<std::string>{"1-1-1", "2-2-1", "3-3-1", "1-1-1", "2-2-1", "3-3-1"}));
}

// 400 rows, with half within 0.2 degrees of the north pole, a quarter within 3 degrees of the
// south pole and the rest between -80 and 80, and every fifth row within 0.05 degrees of RA 0 on
// one side or the other.
TEST(TGASSearchTest, SearchesAgreeWithTheWindowTestEverywhere) {
    // Rows scattered over the sky, many near the poles and RA 0; every query's result must be
    // exactly the rows whose window holds it.
    TempDir dir;
    std::vector<RowFields> rowDescriptions;
    std::uint64_t state = 99;
    // The same fixed-seed generator as VariedRows, with another seed.
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53);
    };
    auto text = [](double v) {
        std::ostringstream s;
        s.imbue(std::locale::classic());
        s.precision(17);
        s << v;
        return s.str();
    };
    for (int i = 0; i < 400; ++i) {
        const double u = next();
        const double dec = i % 2 == 0 ? 90.0 - 0.2 * u : (i % 4 == 1 ? -90.0 + 3.0 * u : 160.0 * u - 80.0);
        double ra = next() * 360.0;
        if (i % 5 == 0) ra = next() < 0.5 ? next() * 0.05 : 359.95 + next() * 0.05;
        RowFields r = StillRow(std::to_string(i) + "-1-1", text(ra), text(dec));
        r.pmra = text(next() * 2000.0 - 1000.0);
        r.pmdec = text(next() * 2000.0 - 1000.0);
        r.pmraError = text(next() * 5.0);
        r.raError = text(next() * 2.0);
        rowDescriptions.push_back(r);
    }
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile(rowDescriptions)), WideParams());
    ASSERT_EQ(tgas.Count(), 400);
    int hits = 0;
    // Each query lies within 2000 arcseconds of RA and 200 of Dec from a random row; Dec is
    // clamped to the poles and RA wrapped into [0, 1296000).
    for (int q = 0; q < 3000; ++q) {
        const TGASData& near = tgas.At(static_cast<int>(next() * 400.0));
        double ra = near.J2000RA() + (next() - 0.5) * 4000.0;
        double dec = std::clamp(near.J2000Dec() + (next() - 0.5) * 400.0, -324000.0, 324000.0);
        ra = std::fmod(ra + 1296000.0, 1296000.0);
        std::vector<std::string> expected;
        for (int i = 0; i < tgas.Count(); ++i) {
            // The expected result is a linear scan of InJ2000Window with the same tolerance the
            // search uses, in load order.
            if (tgas.At(i).InJ2000Window(ra, dec, zb::kTGASMatchTolerance)) expected.push_back(tgas.At(i).GetTycho2ID());
        }
        hits += static_cast<int>(expected.size());
        ASSERT_EQ(TychoIDs(tgas.FindByPosition(ra, dec)), expected) << "query " << ra << " " << dec;
    }
    // Requires more than 1000 hits in all, so the queries do land inside windows and the match is
    // not just empty against empty.
    EXPECT_GT(hits, 1000);
}

// ---- Identifiers ----

TEST(TGASIdentifierTest, FindByIDsLooksUpHipparcosAndTycho2) {
    TGASCollection tgas;
    TempDir dir;
    RowFields hip = StillRow("", "10", "10");
    hip.hip = "1234";
    // The third row's Tycho-2 identifier is the text 1234, the same digits as the first row's
    // Hipparcos number.
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({hip, StillRow("55-28-1", "20", "20"),
                                                        StillRow("1234", "30", "30")})),
                      TGASAlterParams());
    ASSERT_EQ(tgas.Count(), 3);
    TGASData* hipRow = &tgas.At(0);
    TGASData* tycRow = &tgas.At(1);
    TGASData* tycNumberRow = &tgas.At(2);
    struct Case {
        const char* name;
        zb::StringList ids;
        std::vector<TGASData*> found;
    };
    // Identifiers need the exact prefix Hip or Tyc; a number is looked up only in the catalogue it
    // names. One identifier of any other catalogue makes the whole result empty, and results
    // follow list order.
    const std::vector<Case> cases = {
        {"Hipparcos", {"Hip 1234"}, {hipRow}},
        {"Tycho-2", {"Tyc 55-28-1"}, {tycRow}},
        {"both, in list order", {"Tyc 55-28-1", "Hip 1234"}, {tycRow, hipRow}},
        {"a number in the other catalogue", {"Tyc 1234"}, {tycNumberRow}},
        {"not found", {"Hip 99999"}, {}},
        {"one id of another catalogue spoils all", {"Hip 1234", "2MASS J00001234"}, {}},
        {"upper case catalogue", {"HIP 1234"}, {}},
        {"empty list", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tgas.FindByIDs(c.ids), c.found);
    }
    // An empty optional gives no rows; a present list is searched as usual.
    EXPECT_TRUE(tgas.FindByIDs(std::optional<zb::StringList>()).empty());
    EXPECT_EQ(tgas.FindByIDs(std::optional<zb::StringList>(zb::StringList{"Hip 1234"})),
              (std::vector<TGASData*>{hipRow}));
    // An identifier without the space after its prefix is an AssertionFailure in FindByIDs, while
    // SetUsedByID below just returns false for it.
    EXPECT_THROW(tgas.FindByIDs(zb::StringList{"Hip1234"}), zb::AssertionFailure);
}

TEST(TGASIdentifierTest, SetUsedByIDMarksTheRowOfTheIdentifier) {
    TGASCollection tgas;
    TempDir dir;
    RowFields hip = StillRow("", "10", "10");
    hip.hip = "1234";
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({hip, StillRow("55-28-1", "20", "20")})), TGASAlterParams());
    struct Case {
        const char* id;
        bool flag;
        bool result;
        bool hipUsed;
        bool tycUsed;
    };
    // The cases run in order on the same collection, so each expects the flags that the earlier
    // cases left set; a failed call changes no flag.
    const std::vector<Case> cases = {
        {"Hip 1234", true, true, true, false},  {"Tyc 55-28-1", true, true, true, true},
        {"Hip 1234", false, true, false, true}, {"HIP 1234", true, false, false, true},
        {"Hip 999", true, false, false, true},  {"Hip1234", true, false, false, true},
        {"2MASS 1234", true, false, false, true}, {"Tyc 55-28-1", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(tgas.SetUsedByID(c.id, c.flag), c.result);
        EXPECT_EQ(tgas.At(0).IsUsed(), c.hipUsed);
        EXPECT_EQ(tgas.At(1).IsUsed(), c.tycUsed);
    }
}

TEST(TGASIdentifierTest, MatchesStarNamesByHipparcosElseTycho2) {
    // This row carries both a Hipparcos and a Tycho-2 identifier.
    RowFields hipSpec = StillRow("55-28-1", "10", "10");
    hipSpec.hip = "1234";
    TGASData hipRow;
    TGASData tycRow;
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(hipSpec), TGASAlterParams(), hipRow));
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(StillRow("55-28-1", "10", "10")), TGASAlterParams(), tycRow));
    struct Case {
        const char* name;
        std::vector<const char*> ids;
        bool hipMatches;
        bool tycMatches;
    };
    // A row with a Hipparcos number is matched by that number alone, even when its Tycho-2
    // identifier is in the names; a row without one is matched by Tycho-2, under either spelling
    // of the prefix.
    const std::vector<Case> cases = {
        {"Hipparcos", {"Hip 1234"}, true, false},
        {"Tycho-2", {"Tyc 55-28-1"}, false, true},
        {"TYC spelling", {"TYC 55-28-1"}, false, true},
        {"both", {"Hip 1234", "Tyc 55-28-1"}, true, true},
        {"other Hipparcos number", {"Hip 1235", "Tyc 55-28-1"}, false, true},
        {"other catalogue", {"Gl 551"}, false, false},
        {"no identifiers", {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::StarNames names;
        for (const char* id : c.ids) ASSERT_TRUE(names.Add(id));
        EXPECT_EQ(hipRow.MatchesStarNames(&names), c.hipMatches);
        EXPECT_EQ(tycRow.MatchesStarNames(&names), c.tycMatches);
    }
    // A null name list matches nothing.
    EXPECT_FALSE(hipRow.MatchesStarNames(nullptr));
}

// ---- Unmatched rows near the Sun ----

TEST(TGASNearTest, NearListRunsByDescendingParallaxSkippingUsedRows) {
    TempDir dir;
    std::vector<RowFields> rowDescriptions;
    // The seven rows' parallaxes; the row with 80 at index 5 is marked used before the list is
    // built.
    const std::vector<std::string> parallaxes = {"50", "80", "50", "120", "10", "80", "20"};
    for (std::size_t i = 0; i < parallaxes.size(); ++i) {
        RowFields r = StillRow(std::to_string(i) + "-1-1", "10", "10");
        r.parallax = parallaxes[i];
        rowDescriptions.push_back(r);
    }
    TGASCollection tgas;
    // On an empty collection there is no list: Next gives null and Start returns false.
    EXPECT_EQ(tgas.NextUnmatchedNear(), nullptr);
    EXPECT_FALSE(tgas.StartUnmatchedNear(0.02));
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile(rowDescriptions)), WideParams());
    ASSERT_EQ(tgas.Count(), 7);
    ASSERT_TRUE(tgas.SetUsedByID("Tyc 5-1-1", true));

    // Zero, negative and NaN thresholds are refused, and a refused Start leaves no list to step
    // through.
    for (double bad : {0.0, -1.0, std::nan("")}) EXPECT_FALSE(tgas.StartUnmatchedNear(bad));
    EXPECT_EQ(tgas.NextUnmatchedNear(), nullptr);
    EXPECT_FALSE(tgas.StartUnmatchedNear(0.2));  // nothing at 200 mas

    // The threshold is in arcseconds, 0.02 meaning 20 mas. Sorted by parallax: 120, 80, 80 (used,
    // left out), 50, 50, 20; the second 50 is skipped below since it is used by the time it is
    // reached, which leaves 3, 1, 0 and 6.
    ASSERT_TRUE(tgas.StartUnmatchedNear(0.02));  // 20 mas and more: ties in load order
    std::vector<std::string> order;
    tgas.At(2).SetUsed(true);  // used after the list was built: skipped
    while (TGASData* row = tgas.NextUnmatchedNear()) order.push_back(row->GetTycho2ID());
    EXPECT_EQ(order, (std::vector<std::string>{"3-1-1", "1-1-1", "0-1-1", "6-1-1"}));
    EXPECT_EQ(tgas.NextUnmatchedNear(), nullptr);

    // Starting again resets the cursor and leaves out the rows used by now.
    ASSERT_TRUE(tgas.StartUnmatchedNear(0.05));
    order.clear();
    while (TGASData* row = tgas.NextUnmatchedNear()) order.push_back(row->GetTycho2ID());
    EXPECT_EQ(order, (std::vector<std::string>{"3-1-1", "1-1-1", "0-1-1"}));
}

TEST(TGASNearTest, SaveUnmatchedNearWritesTheListInItsOrder) {
    TempDir dir;
    std::vector<RowFields> rowDescriptions;
    const std::vector<std::string> parallaxes = {"50", "80", "10"};
    for (std::size_t i = 0; i < parallaxes.size(); ++i) {
        RowFields r = StillRow(std::to_string(i) + "-1-1", "10", "10");
        r.parallax = parallaxes[i];
        rowDescriptions.push_back(r);
    }
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile(rowDescriptions)), WideParams());
    ASSERT_EQ(tgas.Count(), 3);
    const std::string file = dir.File("near.csv");
    // At 40 mas and more the rows with 80 and 50 are written, largest parallax first, and the
    // count of rows written is returned.
    EXPECT_EQ(tgas.SaveUnmatchedNearCSV(0.04, file), 2);
    EXPECT_EQ(ReadAll(file), std::string(zb::kReducedTGASHeader) + "\r\n" + tgas.At(1).ReducedLine() + "\r\n" +
                                 tgas.At(0).ReducedLine() + "\r\n");
    // No row reaches 500 mas, so 0 is returned and no file is made.
    EXPECT_EQ(tgas.SaveUnmatchedNearCSV(0.5, dir.File("none.csv")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("none.csv")));
    // An unwritable path throws, while an empty name just returns 0.
    EXPECT_THROW(tgas.SaveUnmatchedNearCSV(0.04, dir.File("no/folder/near.csv")), zb::FileWriteError);
    EXPECT_EQ(tgas.SaveUnmatchedNearCSV(0.04, ""), 0);

    TGASCollection reloaded;
    reloaded.LoadReducedCSV(file);
    ASSERT_EQ(reloaded.Count(), 2);
    // The first line of the saved list is the 80 mas row and reads back identical to it.
    ExpectSameRow(reloaded.At(0), tgas.At(1));
}

// ---- Row texts and derived values ----

TEST(TGASRowTest, RAHoursMinutesSeconds) {
    struct Case {
        const char* ra;
        int hours;
        int minutes;
        double seconds;
    };
    // RA degrees divided by 15 give hours: 188.7366208 / 15 = 12.58244 h, which is 12 h 34 m
    // 56.789 s. 359.99999 degrees gives 59.9976 seconds without carrying into 24 hours.
    const std::vector<Case> cases = {
        {"0", 0, 0, 0.0},
        {"188.73662083333333", 12, 34, 56.789},
        {"359.99999", 23, 59, 59.9976},
        {"15.0", 1, 0, 0.0},
        {"0.0041666666666666667", 0, 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra);
        TGASData row;
        ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(StillRow("1-1-1", c.ra, "0")), TGASAlterParams(), row));
        int h = -1;
        int m = -1;
        double s = -1.0;
        row.GetRAHMS(h, m, s);
        EXPECT_EQ(h, c.hours);
        EXPECT_EQ(m, c.minutes);
        EXPECT_NEAR(s, c.seconds, 1e-6);
    }
}

TEST(TGASRowTest, ProperMotionTotalAndAngle) {
    struct Case {
        const char* pmra;
        const char* pmdec;
        double total;
        double angle;
    };
    // The angle runs from north through east: pmra 3 and pmdec 4 point 36.87 degrees east of
    // north, which is 90 - 53.13. Zero motion gives total 0 and angle 0.
    const double a = std::atan2(4.0, 3.0) * 180.0 / M_PI;  // 53.13
    const std::vector<Case> cases = {
        {"3", "4", 5.0, 90.0 - a},   {"-3", "4", 5.0, 270.0 + a}, {"3", "-4", 5.0, 90.0 + a},
        {"-3", "-4", 5.0, 270.0 - a}, {"5", "0", 5.0, 90.0},      {"-5", "0", 5.0, 270.0},
        {"0", "5", 5.0, 0.0},        {"0", "-5", 5.0, 180.0},     {"0", "0", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pmra) + " " + c.pmdec);
        RowFields r = StillRow("1-1-1", "10", "10");
        r.pmra = c.pmra;
        r.pmdec = c.pmdec;
        TGASData row;
        ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(r), TGASAlterParams(), row));
        double total = -1.0;
        double angle = -1.0;
        row.GetProperMotion(total, angle);
        EXPECT_NEAR(total, c.total, 1e-12);
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
}

TEST(TGASRowTest, DescribeGivesIdentifierDistanceJ2000PositionAndParallax) {
    struct Case {
        const char* name;
        RowFields row;
        std::string text;
    };
    // Dec -1.0342916667 degrees is -1° 2' 3.45".
    RowFields hip = StillRow("", "188.73662083333333", "-1.0342916666666667");
    hip.hip = "1234";
    hip.parallax = "100";
    hip.parallaxError = "0.25";
    RowFields tyc = StillRow("55-28-1", "0.25", "45.5");  // 0 h 1 m 0 s, +45 30 0
    tyc.parallax = "12.5";
    tyc.parallaxError = "0.875";
    // 0.24999999999 degrees is 59.9999999976 seconds of time, which at four decimals rounds to
    // 60.0000 and so is carried into 1 minute.
    RowFields carry = StillRow("7-7-1", "0.24999999999", "0");  // seconds round up to 60
    carry.parallax = "326.156378";  // 10 light years
    carry.parallaxError = "1";
    // Light years are 3261.56378 / parallax: 100 mas gives 32.62 and 12.5 mas gives 260.93, padded
    // to a fixed width.
    const std::vector<Case> cases = {
        {"Hipparcos", hip, "HIP 1234 ( 32.62LY) ; RA: +12 34 56.7890 , Dec: -1 2  3.4500 Pllx: 100.000000 0.250000"},
        {"Tycho-2", tyc, "Tyc 55-28-1 (260.93LY) ; RA: +0 1  0.0000 , Dec: +45 30  0.0000 Pllx: 12.500000 0.875000"},
        {"carry", carry, "Tyc 7-7-1 ( 10.00LY) ; RA: +0 1  0.0000 , Dec: +0 0  0.0000 Pllx: 326.156378 1.000000"},
    };
    // Under a comma locale the text must still use decimal points.
    zbtest::DecimalCommaLocale comma;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGASData row;
        ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(c.row), WideParams(), row));
        EXPECT_EQ(row.Describe(), c.text);
    }
    // A row never parsed describes as an empty string.
    EXPECT_EQ(TGASData().Describe(), "");
}

// ---- Arbitrary input ----

TEST(TGASParserTest, ArbitraryBytesNeverBreakTheParsers) {
    // Random and mutated lines: a refused line leaves the output alone; an accepted one is a
    // sound row whose reduced line reads back as the same row.
    std::uint64_t state = 7;
    // The same fixed-seed step as above; the top 31 bits of the state are returned.
    auto next = [&state]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    };
    // Commas appear four times, so random lines often split into many fields.
    const std::string alphabet = ",,,,\"0123456789.-+eE \t\rNaNinf";
    const std::string good = PublishedLine(RowFields{});
    TGASData sentinel;
    ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(StillRow("9-9-9", "1", "2")), TGASAlterParams(), sentinel));
    const std::string sentinelLine = sentinel.ReducedLine();
    int accepted = 0;
    // Even iterations mutate a good line with one to four edits: replace a character from the
    // alphabet, insert a random byte, or erase one to three characters; every fourth one then also
    // drops a random prefix. Odd iterations build a line of up to 199 characters, one in three of
    // them a random byte.
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        if (i % 2 == 0) {
            line = good;
            const int edits = 1 + static_cast<int>(next() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = next() % line.size();
                switch (next() % 3) {
                    case 0: line[at] = alphabet[next() % alphabet.size()]; break;
                    case 1: line.insert(at, 1, static_cast<char>(next() & 0xFF)); break;
                    default: line.erase(at, 1 + next() % 3); break;
                }
            }
            if (i % 4 == 0) line = line.substr(next() % line.size());
        } else {
            const std::size_t length = next() % 200;
            for (std::size_t k = 0; k < length; ++k) {
                line.push_back(next() % 3 == 0 ? static_cast<char>(next() & 0xFF) : alphabet[next() % alphabet.size()]);
            }
        }
        for (int kind = 0; kind < 2; ++kind) {
            TGASData row;
            // Each parser starts from an already parsed row, so a refusal that overwrote any field
            // would show in the comparison with the sentinel line.
            ASSERT_TRUE(zb::ParseTGASRow(PublishedLine(StillRow("9-9-9", "1", "2")), TGASAlterParams(), row));
            const bool ok = kind == 0 ? zb::ParseTGASRow(line, WideParams(), row) : zb::ParseReducedTGASRow(line, row);
            if (!ok) {
                ASSERT_EQ(row.ReducedLine(), sentinelLine) << line;
                continue;
            }
            ++accepted;
            ASSERT_TRUE(row.IsValid());
            // An accepted row must have its J2000 position within range and finite window widths,
            // and its reduced line must read back as an identical row.
            ASSERT_GE(row.J2000RA(), 0.0);
            ASSERT_LT(row.J2000RA(), 1296000.0);
            ASSERT_LE(std::fabs(row.J2000Dec()), 324000.0);
            ASSERT_TRUE(std::isfinite(row.J2000RAHalfWidth()) && std::isfinite(row.J2000DecHalfWidth()));
            TGASData back;
            ASSERT_TRUE(zb::ParseReducedTGASRow(row.ReducedLine(), back)) << row.ReducedLine();
            ExpectSameRow(row, back);
        }
    }
    // Requires more than 500 accepted lines, so the checks on accepted rows are actually
    // exercised.
    EXPECT_GT(accepted, 500);
}

// ---- Rows kept by a collection ----

TEST(TGASStorageTest, CopiedAndMovedRowsOutliveTheirCollection) {
    TempDir dir;
    RowFields a;
    RowFields b;
    b.tycho = "4-5-6";
    std::optional<TGASData> copied;
    std::optional<TGASData> moved;
    {
        TGASCollection tgas;
        tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile({a, b})), WideParams());
        ASSERT_EQ(tgas.Count(), 2);
        // The row is copied, and the other moved, out of a collection that is destroyed at the end
        // of the block; both must still give their texts afterwards.
        copied = tgas.At(0);
        moved = std::move(tgas.At(1));
    }
    // The default row's fields as written in the file; the parallax of 50 with six decimals.
    EXPECT_EQ(copied->ReducedLine(), ",55-28-1,10.5,0.25,20.25,0.2,50.000000,0.3,100.0,1.0,-50.0,0.8,False");
    EXPECT_EQ(moved->GetTycho2ID(), "4-5-6");
    EXPECT_EQ(moved->ReducedLine(), ",4-5-6,10.5,0.25,20.25,0.2,50.000000,0.3,100.0,1.0,-50.0,0.8,False");
    TGASData again = *copied;
    copied.reset();
    // A copy of the copy must still work after the first copy is destroyed.
    EXPECT_EQ(again.Describe().substr(0, 11), "Tyc 55-28-1");
}

TEST(TGASStorageTest, IdentifiersMatchOnlyAsWritten) {
    // Spellings that name the same number are still different identifiers.
    TempDir dir;
    std::vector<RowFields> rowDescriptions;
    // Leading zeros and a seven-digit number make different texts for what could be the same
    // number.
    for (const auto& [hip, tycho] : std::vector<std::pair<std::string, std::string>>{
             {"123", "55-28-1"},
             {"0123", "055-28-1"},
             {"1234567", "9537-12121-3"},
             {"", "1234567-1-1"},
             {"", "55-28-01"},
             {"", "0-0-1"}}) {
        RowFields r;
        r.hip = hip;
        r.tycho = tycho;
        rowDescriptions.push_back(r);
    }
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("p.csv", PublishedFile(rowDescriptions)), WideParams());
    ASSERT_EQ(tgas.Count(), 6);
    struct Case {
        std::string id;
        int row;  // -1: not found
    };
    // Lookup is by exact text: Hip 0123 finds only the row written with the zero, and partial or
    // longer Tycho-2 identifiers find nothing.
    const std::vector<Case> cases = {
        {"Hip 123", 0},           {"Hip 0123", 1},         {"Hip 00123", -1},      {"Hip 1234567", 2},
        {"Hip 12", -1},           {"Tyc 55-28-1", 0},      {"Tyc 055-28-1", 1},    {"Tyc 9537-12121-3", 2},
        {"Tyc 1234567-1-1", 3},   {"Tyc 55-28-01", 4},     {"Tyc 0-0-1", 5},       {"Tyc 55-28", -1},
        {"Tyc 55-28-1-1", -1},    {"Tyc 55--1", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto found = tgas.FindByIDs(zb::StringList{c.id});
        if (c.row < 0) {
            EXPECT_TRUE(found.empty());
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], &tgas.At(c.row));
        }
    }
}

TEST(TGASStorageTest, FirstRowOfAnIdentifierWinsAcrossLoads) {
    TempDir dir;
    RowFields first;
    first.hip = "77";
    first.ra = "11.5";
    RowFields second = first;
    second.ra = "12.5";
    TGASCollection tgas;
    tgas.LoadTGASFile(dir.Write("a.csv", PublishedFile({first, second})), WideParams());
    // The third row, from a later file, has the same identifiers as the first two.
    RowFields third = first;
    third.ra = "13.5";
    tgas.LoadTGASFile(dir.Write("b.csv", PublishedFile({third})), WideParams());
    // A published load keeps every row, so the count is 3 even though the identifiers repeat.
    ASSERT_EQ(tgas.Count(), 3);
    // Every row carries both identifiers: both find the first row read.
    const auto found = tgas.FindByIDs(zb::StringList{"Hip 77", "Tyc 55-28-1"});
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &tgas.At(0));
    EXPECT_EQ(found[1], &tgas.At(0));
    EXPECT_EQ(found[0]->GetRA(), 11.5);
}

TEST(TGASStorageTest, EmptyViewsAreDropped) {
    TGASData row;
    // An empty view is refused by both parsers before any field is read.
    EXPECT_FALSE(zb::ParseTGASRow(std::string_view(), WideParams(), row));
    EXPECT_FALSE(zb::ParseReducedTGASRow(std::string_view(), row));
    EXPECT_FALSE(row.IsValid());
}

// ---- Loading files on worker threads ----

// Rows with distinct Tycho-2 identifiers spread over the sky.
std::vector<RowFields> NumberedRows(int first, int count) {
    std::vector<RowFields> rows;
    for (int i = first; i < first + count; ++i) {
        RowFields r;
        r.tycho = std::to_string(i) + "-1-1";
        if (i % 3 == 0) r.hip = std::to_string(1000 + i);
        r.ra = std::to_string((i * 37) % 360) + ".25";
        r.dec = std::to_string((i * 13) % 170 - 85) + ".5";
        rows.push_back(r);
    }
    return rows;
}

// Saves and reads back the reduced text, so two collections can be compared by their whole
// contents in order.
std::string ReducedText(const TGASCollection& tgas, const TempDir& dir, const std::string& name) {
    const std::string file = dir.File(name);
    EXPECT_TRUE(tgas.SaveReducedCSV(file));
    return ReadAll(file);
}

TEST(TGASFileLoadTest, FolderFilesAreTheCSVFilesDirectlyInItInNameOrder) {
    // Only regular files ending in .csv, in any letter case, directly inside the folder are
    // listed: the .txt file, the file in sub and the directory named e.csv are left out.
    TempDir dir;
    dir.Write("b.csv", "x");
    dir.Write("a.CSV", "x");
    dir.Write("c.txt", "x");
    dir.Write("10.csv", "x");
    std::filesystem::create_directories(dir.File("sub"));
    dir.Write("sub/d.csv", "x");
    std::filesystem::create_directories(dir.File("e.csv"));
    // Byte order of the names: digits before capitals before small letters.
    EXPECT_EQ(zb::TGASFolderFiles(dir.File("")),
              (std::vector<std::string>{dir.File("10.csv"), dir.File("a.CSV"), dir.File("b.csv")}));
    // A missing folder yields an empty list rather than throwing.
    EXPECT_TRUE(zb::TGASFolderFiles(dir.File("missing")).empty());
}

TEST(TGASFileLoadTest, AFolderLoadEqualsItsFilesLoadedOneByOne) {
    TempDir dir;
    std::vector<std::string> files;
    for (int f = 0; f < 5; ++f) {
        const std::string name = "part" + std::to_string(f) + ".csv";
        files.push_back(dir.Write(name, PublishedFile(NumberedRows(100 * f, 40 + f))));
    }
    TGASAlterParams params = WideParams();
    // Mode 2 depends on the position, so the correction is checked on the reading threads as well.
    params.correctionMode = 2;
    TGASCollection oneByOne;
    for (const std::string& file : files) oneByOne.LoadTGASFile(file, params);
    ASSERT_EQ(oneByOne.Count(), 40 + 41 + 42 + 43 + 44);
    const std::string expected = ReducedText(oneByOne, dir, "expected.out");

    // Each thread count must give the same rows in the same order as the one-by-one load.
    for (const int threads : {1, 2, 4, 8}) {
        SCOPED_TRACE(threads);
        TGASCollection tgas;
        zb::TGASFileLoad load(tgas, zb::TGASFolderFiles(dir.File("")), params, threads);
        load.Run();
        EXPECT_TRUE(load.Ended());
        EXPECT_EQ(load.FilesMerged(), 5);
        EXPECT_EQ(load.FilesWithRows(), 5);
        EXPECT_EQ(load.RowsAdded(), oneByOne.Count());
        EXPECT_EQ(load.RowsAlreadyLoaded(), 0);
        EXPECT_TRUE(load.FailedFile().empty());
        EXPECT_EQ(ReducedText(tgas, dir, "got.out"), expected);
        // The identifier maps hold the new rows once the load has ended.
        const auto found = tgas.FindByIDs(zb::StringList{"Tyc 441-1-1", "Hip 1003"});
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0]->GetTycho2ID(), "441-1-1");
        EXPECT_EQ(found[1]->GetTycho2ID(), "3-1-1");
    }
}

TEST(TGASFileLoadTest, RowsAlreadyInTheCollectionAreNotAddedAgain) {
    TempDir dir;
    const std::string a = dir.Write("a.csv", PublishedFile(NumberedRows(0, 6)));
    // b.csv holds rows 3 to 8, so rows 3 to 5 repeat identifiers from a.csv.
    std::vector<RowFields> mixed = NumberedRows(3, 6);  // rows 3 to 5 are in a.csv
    const std::string b = dir.Write("b.csv", PublishedFile(mixed));
    TGASCollection tgas;
    {
        zb::TGASFileLoad load(tgas, {a}, WideParams(), 2);
        load.Run();
        EXPECT_EQ(load.RowsAdded(), 6);
    }
    {
        zb::TGASFileLoad again(tgas, {a}, WideParams(), 2);
        again.Run();
        EXPECT_EQ(again.RowsAdded(), 0);
        // A second load of the same file adds nothing: every row counts as already loaded, and no
        // file counts as having rows.
        EXPECT_EQ(again.RowsAlreadyLoaded(), 6);
        EXPECT_EQ(again.FilesWithRows(), 0);
        EXPECT_EQ(tgas.Count(), 6);
    }
    zb::TGASFileLoad load(tgas, {b}, WideParams(), 1);
    load.Run();
    EXPECT_EQ(load.RowsAdded(), 3);
    EXPECT_EQ(load.RowsAlreadyLoaded(), 3);
    ASSERT_EQ(tgas.Count(), 9);
    // Only rows 6 to 8 are added, appended after the first six in file order.
    EXPECT_EQ(tgas.At(6).GetTycho2ID(), "6-1-1");
}

// Files of many rows (each fills more than one 2 MiB block of rows) between small ones, some
// of whose identifiers are not plain numbers ("07-1-1"): loaded as a folder or one file after
// the other, row i is the i-th row of the files in order and is found by its identifier and
// at its own position.
TEST(TGASFileLoadTest, LargeAndSmallFilesKeepLoadOrderAndLookUps) {
    TempDir dir;
    const int sizes[] = {16000, 7, 15000, 3, 2000};
    std::vector<std::string> files;
    std::vector<std::string> ids;
    int first = 0;
    for (std::size_t f = 0; f < std::size(sizes); ++f) {
        std::vector<RowFields> rows = NumberedRows(first, sizes[f]);
        // The files of fewer than ten rows get a leading zero in their Tycho-2 identifiers.
        if (sizes[f] < 10) {
            for (RowFields& r : rows) r.tycho = "0" + r.tycho;  // a leading zero: kept as text
        }
        for (const RowFields& r : rows) ids.push_back(r.tycho);
        files.push_back(dir.Write("p" + std::to_string(f) + ".csv", PublishedFile(rows)));
        first += sizes[f];
    }
    // Checks the order first, stopping at the first wrong row so a shift does not report thousands
    // of failures; then checks identifier and position lookups at file edges and a few inner rows.
    const auto check = [&ids](TGASCollection& tgas) {
        ASSERT_EQ(tgas.Count(), static_cast<int>(ids.size()));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (tgas.At(static_cast<int>(i)).GetTycho2ID() != ids[i]) {
                ADD_FAILURE() << "row " << i << " is " << tgas.At(static_cast<int>(i)).GetTycho2ID();
                return;
            }
        }
        // The files cover rows 0 to 15999, 16000 to 16006, 16007 to 31006, 31007 to 31009 and
        // 31010 to the end, so these indexes sit on both sides of each file edge.
        for (const std::size_t i : {0u, 14562u, 14563u, 15999u, 16000u, 16006u, 16007u, 31006u, 31007u, 31010u,
                                    static_cast<unsigned>(ids.size() - 1)}) {
            SCOPED_TRACE(i);
            TGASData* const row = &tgas.At(static_cast<int>(i));
            const auto found = tgas.FindByIDs(zb::StringList{"Tyc " + ids[i]});
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], row);
            const auto near = tgas.FindByPosition(row->J2000RA(), row->J2000Dec());
            EXPECT_NE(std::find(near.begin(), near.end(), row), near.end());
        }
    };
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        TGASCollection tgas;
        zb::TGASFileLoad load(tgas, files, WideParams(), threads);
        load.Run();
        EXPECT_EQ(load.RowsAdded(), static_cast<int>(ids.size()));
        check(tgas);
    }
    TGASCollection oneByOne;
    for (const std::string& file : files) oneByOne.LoadTGASFile(file, WideParams());
    check(oneByOne);
}

TEST(TGASFileLoadTest, AReadErrorNamesTheFileAndKeepsWhatWasReadBeforeIt) {
    TempDir dir;
    const std::string a = dir.Write("a.csv", PublishedFile(NumberedRows(0, 4)));
    const std::string missing = dir.File("b.csv");
    const std::string c = dir.Write("c.csv", PublishedFile(NumberedRows(10, 4)));
    for (const int threads : {1, 3}) {
        TGASCollection tgas;
        // With three threads the file after the missing one may already be read, yet its rows must
        // not be added; the rows of a.csv stay and are found by identifier.
        zb::TGASFileLoad load(tgas, {a, missing, c}, WideParams(), threads);
        load.Run();
        EXPECT_TRUE(load.Ended());
        EXPECT_EQ(load.FailedFile(), missing);
        EXPECT_NE(load.Error().find("b.csv"), std::string::npos) << load.Error();
        EXPECT_EQ(load.FilesMerged(), 2);
        EXPECT_EQ(load.RowsAdded(), 4);
        EXPECT_EQ(tgas.Count(), 4);
        EXPECT_EQ(tgas.FindByIDs(zb::StringList{"Tyc 2-1-1"}).size(), 1u);
    }
}

TEST(TGASFileLoadTest, CancelEndsTheLoadAndEmptyListsEndAtOnce) {
    TempDir dir;
    const std::string a = dir.Write("a.csv", PublishedFile(NumberedRows(0, 4)));
    TGASCollection tgas;
    // Cancelled before any merge, so Merge(false) must not wait and returns true once the load has
    // ended; the rows added must match the collection count whatever was merged before the cancel.
    zb::TGASFileLoad load(tgas, {a, a, a}, WideParams(), 1);
    load.Cancel();
    EXPECT_TRUE(load.Merge(false));
    EXPECT_TRUE(load.Cancelled());
    EXPECT_LT(load.FilesMerged(), 3);
    EXPECT_EQ(tgas.Count(), load.RowsAdded());

    // An empty file list ends at construction, with nothing merged.
    zb::TGASFileLoad none(tgas, {}, WideParams(), 4);
    EXPECT_TRUE(none.Ended());
    EXPECT_EQ(none.FilesMerged(), 0);
}

// A load is a job: the registry holds it from its start until it ends, whether it read every
// file, failed on one or was cancelled.
TEST(TGASFileLoadTest, TheRegistryHoldsALoadUntilItEndsAndHearsHowItEnded) {
    TempDir dir;
    const std::string a = dir.Write("a.csv", PublishedFile(NumberedRows(0, 4)));
    const std::string missing = dir.File("gone.csv");
    zb::JobRegistry jobs;
    // The load is held while the registry lists a running TGAS load and reports the TGAS data in
    // use.
    const auto held = [&jobs] { return jobs.Running(zb::JobKind::TGASLoad) && jobs.UsesTGAS(); };
    enum class End { Read, Unreadable, Cancelled };
    for (const End end : {End::Read, End::Unreadable, End::Cancelled}) {
        SCOPED_TRACE(static_cast<int>(end));
        TGASCollection tgas;
        const std::vector<std::string> files = end == End::Unreadable ? std::vector<std::string>{a, missing}
                                                                       : std::vector<std::string>{a, a};
        zb::TGASFileLoad load(tgas, files, WideParams(), 1, &jobs);
        int ends = 0;
        bool heldAtEnd = true;
        // The ended callback counts its calls and records whether the registry still held the load
        // when it ran.
        load.ended = [&] {
            ++ends;
            heldAtEnd = held();
        };
        EXPECT_TRUE(held());
        EXPECT_TRUE(load.Active());
        if (end == End::Cancelled) {
            load.Cancel();
            EXPECT_TRUE(load.Merge(false));
        } else {
            load.Run();
        }
        EXPECT_EQ(ends, 1);
        // The callback must run exactly once and only after the registry released the load,
        // whichever way it ended.
        EXPECT_FALSE(heldAtEnd);
        EXPECT_FALSE(held());
        EXPECT_TRUE(jobs.Jobs().empty());
        EXPECT_FALSE(load.Active());
        switch (end) {
            case End::Read:
                EXPECT_EQ(load.GetState(), zb::JobState::Finished);
                EXPECT_FALSE(load.Stopped());
                EXPECT_EQ(load.Failure(), "");
                break;
            case End::Unreadable:
                EXPECT_EQ(load.GetState(), zb::JobState::Failed);
                EXPECT_NE(load.Failure().find("gone.csv"), std::string::npos) << load.Failure();
                break;
            case End::Cancelled:
                EXPECT_EQ(load.GetState(), zb::JobState::Finished);
                EXPECT_TRUE(load.Stopped());
                EXPECT_EQ(load.Failure(), "");
                break;
        }
    }
}

// At the process's thread limit a load gets none of its reading threads, or some and not the
// next: it ends at its start, failed and saying that it could not start, the threads it made
// stopped and joined, nothing merged and nothing held. The same files load in full once threads
// can be had.
TEST(TGASFileLoadTest, ALoadThatCannotMakeAReadingThreadEndsAtItsStartAndAddsNothing) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    TempDir dir;
    std::vector<std::string> files;
    for (int f = 0; f < 4; ++f) {
        files.push_back(dir.Write("p" + std::to_string(f) + ".csv", PublishedFile(NumberedRows(100 * f, 50))));
    }
    // The kind's name and glibc's text for EAGAIN.
    const std::string told = "The TGAS load could not start: Resource temporarily unavailable";
    // made is how many of the three reading threads may be created before the next creation is
    // refused.
    for (const int made : {0, 1, 2}) {  // of the three reading threads
        SCOPED_TRACE(made);
        TGASCollection tgas;
        zb::JobRegistry jobs;
        std::unique_ptr<zb::TGASFileLoad> load;
        {
            zbtest::RefusedThreads refuse(made);
            load = std::make_unique<zb::TGASFileLoad>(tgas, files, WideParams(), 3, &jobs);
            // Exactly one creation is refused: the load gives up at the first refusal and asks for
            // no more threads.
            EXPECT_EQ(refuse.Refused(), 1);
        }
        EXPECT_TRUE(load->Ended());
        EXPECT_TRUE(load->NeverStarted());
        EXPECT_EQ(load->GetState(), zb::JobState::Failed);
        EXPECT_EQ(load->Failure(), told);
        EXPECT_EQ(zb::TGASLoadMessage(*load, true), told);
        EXPECT_TRUE(jobs.Jobs().empty());
        EXPECT_EQ(load->FilesMerged(), 0);
        EXPECT_EQ(load->RowsAdded(), 0);
        EXPECT_EQ(tgas.Count(), 0);
        // Merge on an ended load returns at once, and the collection stays empty.
        EXPECT_TRUE(load->Merge(true));  // ended: nothing more comes
        EXPECT_EQ(tgas.Count(), 0);
        load.reset();

        // The same files and registry load in full once threads can be created, so the failed load
        // left no state behind.
        zb::TGASFileLoad again(tgas, files, WideParams(), 3, &jobs);
        again.Run();
        EXPECT_EQ(again.GetState(), zb::JobState::Finished);
        EXPECT_FALSE(again.NeverStarted());
        EXPECT_EQ(again.RowsAdded(), 200);
        EXPECT_EQ(tgas.Count(), 200);
    }
}

// The end of a large load merges its identifier maps and sky bins on several threads; when
// none of them can be made the loading thread does all the parts, and the collection is the
// one a load with its threads gives. Two files of 35,000 rows: enough rows for the parts to be
// split, and two batches whose keys are merged.
TEST(TGASFileLoadTest, ALargeLoadWhoseMergingThreadsCannotBeMadeMergesOnItsOwnThread) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    TempDir dir;
    const std::vector<std::string> files = {dir.Write("a.csv", PublishedFile(NumberedRows(0, 35000))),
                                            dir.Write("b.csv", PublishedFile(NumberedRows(35000, 35000)))};
    TGASCollection threaded;
    {
        zb::TGASFileLoad load(threaded, files, WideParams(), 3);
        load.Run();
        ASSERT_EQ(load.RowsAdded(), 70000);
    }
    TGASCollection alone;
    {
        // The two reading threads are made; every later one is refused.
        zbtest::RefusedThreads refuse(2);
        zb::TGASFileLoad load(alone, files, WideParams(), 3);
        load.Run();
        // At least one merging thread was refused, yet the load finishes and adds all 70000 rows.
        EXPECT_GT(refuse.Refused(), 0);
        EXPECT_EQ(load.GetState(), zb::JobState::Finished);
        EXPECT_EQ(load.RowsAdded(), 70000);
    }
    // The collection merged on the loading thread alone must save the same text as the one merged
    // with helper threads.
    EXPECT_EQ(ReducedText(alone, dir, "alone.out"), ReducedText(threaded, dir, "threaded.out"));
    // The first and last rows of each file must be found by identifier and by position.
    for (const int i : {0, 34999, 35000, 69999}) {
        SCOPED_TRACE(i);
        const std::string tycho = std::to_string(i) + "-1-1";
        const auto found = alone.FindByIDs(zb::StringList{"Tyc " + tycho});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], &alone.At(i));
        const auto near = alone.FindByPosition(alone.At(i).J2000RA(), alone.At(i).J2000Dec());
        EXPECT_NE(std::find(near.begin(), near.end(), &alone.At(i)), near.end());
    }
}

// Stop is seen while a file is being read, also inside a line that never ends: here a pipe
// whose writer would go on for 256 MiB. The load stops reading, so the writer is left with
// most of its bytes unwritten (the pipe's reader is gone).
TEST(TGASFileLoadTest, CancelStopsReadingInsideALongLine) {
    TempDir dir;
    const std::string pipe = dir.File("endless.csv");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // SIGPIPE is ignored so that the writer gets an error from write when the reader closes the
    // pipe, instead of the whole test process being killed.
    auto* oldHandler = std::signal(SIGPIPE, SIG_IGN);
    constexpr std::size_t kTotal = std::size_t{256} << 20;
    constexpr std::size_t kBeforeCancel = std::size_t{4} << 20;
    std::atomic<std::size_t> written{0};
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
    std::thread writer([&] {
        // Opening a FIFO for writing blocks until the load opens it for reading.
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string header = std::string(kPublishedHeader) + "\n";
        const std::string chunk(64 * 1024, '7');
        bool ok = ::write(fd, header.data(), header.size()) == static_cast<ssize_t>(header.size());
        while (ok && written < kTotal) {
            // The writer pauses after 4 MiB of the never-ending line until the load is cancelled,
            // so the cancel lands while the reader is inside that line.
            if (written == kBeforeCancel) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return cancelled; });
            }
            const ssize_t n = ::write(fd, chunk.data(), chunk.size());
            ok = n > 0;
            if (ok) written += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    TGASCollection tgas;
    {
        zb::TGASFileLoad load(tgas, {pipe}, WideParams(), 1);
        // The reader is inside the long line before the load is cancelled.
        while (written < kBeforeCancel) std::this_thread::yield();
        load.Cancel();
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
        // Merge(true) waits for the load to end; the load must stop inside the line rather than
        // read it to the end.
        EXPECT_TRUE(load.Merge(true));
        EXPECT_TRUE(load.Cancelled());
        // Fewer than 256 MiB written means the reader stopped and closed the pipe, so the writer's
        // next write failed.
        EXPECT_LT(written.load(), kTotal);
    }
    writer.join();
    std::signal(SIGPIPE, oldHandler);
    EXPECT_EQ(tgas.Count(), 0);
}

TEST(TGASImportTextsTest, CountTexts) {
    // Zero has its own text, and only one takes the singular.
    EXPECT_EQ(zb::TGASCountText(0), "No stars");
    EXPECT_EQ(zb::TGASCountText(1), "1 star");
    EXPECT_EQ(zb::TGASCountText(2), "2 stars");
    EXPECT_EQ(zb::TGASCountText(2057050), "2057050 stars");
}

TEST(TGASImportTextsTest, OptionsFromTheDialogFields) {
    struct Case {
        int mode;
        const char* distance;
        const char* error;
        const char* offset;
        const char* message;  // empty when the options are made
    };
    // A negative mode is refused with its own message; fields holding only blanks and the decimal
    // point of the input mask give the parameter message. Leading blanks, a plus sign and a
    // leading zero are accepted.
    const Case cases[] = {
        {0, " 300.0", "15.0", "+0.240", ""},
        {4, "1000.5", "05.5", "-0.125", ""},
        {-1, " 300.0", "15.0", "+0.240", "The Parallax change option is not set!"},
        {1, " 300.0", "15.0", " .   ", "Unable to produce input parameters!"},  // mask placeholders only
        {1, "    . ", "15.0", "+0.240", "Unable to produce input parameters!"},
        {1, " 300.0", "  . ", "+0.240", "Unable to produce input parameters!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.distance) + "|" + c.error + "|" + c.offset);
        TGASAlterParams out;
        out.maxDistance = 1.0;
        std::string message;
        const bool made = zb::MakeTGASOptions(c.mode, c.distance, c.error, c.offset, out, message);
        EXPECT_EQ(made, std::string(c.message).empty());
        if (made) {
            EXPECT_EQ(out.correctionMode, c.mode);
        } else {
            EXPECT_EQ(message, c.message);
            // On failure the output parameters are left as they were.
            EXPECT_EQ(out.maxDistance, 1.0);  // untouched
        }
    }
    TGASAlterParams out;
    std::string message;
    ASSERT_TRUE(zb::MakeTGASOptions(4, "1000.5", "05.5", "-0.125", out, message));
    EXPECT_EQ(out.maxDistance, 1000.5);
    EXPECT_EQ(out.maxParallaxError, 5.5);
    EXPECT_EQ(out.parallaxOffset, -0.125);
}

TEST(TGASImportTextsTest, EndOfLoadMessages) {
    TempDir dir;
    const std::string a = dir.Write("a.csv", PublishedFile(NumberedRows(0, 3)));
    const std::string empty = dir.Write("e.csv", std::string(kPublishedHeader) + "\n");
    TGASCollection tgas;
    // Every call loads into the same collection, so the messages depend on what the earlier calls
    // added.
    const auto message = [&](std::vector<std::string> files, bool folder) {
        zb::TGASFileLoad load(tgas, std::move(files), WideParams(), 2);
        load.Run();
        return zb::TGASLoadMessage(load, folder);
    };
    // A file with no kept rows says so for a single file, but a folder load says nothing.
    EXPECT_EQ(message({empty}, false), "No Stars loaded!");
    EXPECT_EQ(message({empty}, true), "");
    EXPECT_EQ(message({}, true), "");  // a folder without CSV files says nothing
    EXPECT_EQ(message({a}, false), "File loaded");
    // The second load of a.csv adds nothing, since its identifiers are already present.
    EXPECT_EQ(message({a}, false), "The rows of this file are already loaded: nothing was added.");
    EXPECT_EQ(message({a, empty}, true), "The rows of these files are already loaded: nothing was added.");
    const std::string failed = message({empty, dir.File("gone.csv")}, true);
    // A failed folder load names the file where reading stopped and says the earlier rows were
    // kept.
    EXPECT_EQ(failed.rfind("Reading stopped at \"gone.csv\": ", 0), 0u) << failed;
    EXPECT_NE(failed.find("The rows read before it were kept."), std::string::npos);
}

}  // namespace
