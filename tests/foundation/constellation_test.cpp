/*
 * Tests for the constellation boundary loader and the lookup built on it. Each loader case starts
 * from a fresh synthetic 89-section file from MakeFixture, spoils it, writes it into its own
 * TempDir and expects AllSkyBounds::Read to throw a zb::ConstellationFileError whose message,
 * line, path and what() all agree. The lookup tests run FindConstellation first on the fixture's
 * simple shapes, then on the real table named by ZORBET_DATA_DIR, where they check known stars, a
 * whole-sky grid and positions given in older equinoxes. The last test loads the process-wide
 * table through zb::LoadConstellations.
 */
#include "constellation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "df_strings.h"
#include "utilities2.h"

namespace {

namespace fs = std::filesystem;
using zb::AllSkyBounds;

const std::string kRealFile = std::string(ZORBET_DATA_DIR) + "/constellations.dat";

// "hh mm ss.ss" for a whole number of degrees / 4 (whole seconds of time).
std::string RaText(double degrees) {
    // One degree of RA is 240 seconds of time, so t is whole seconds: 357.5 gives 85800, printed
    // as 23 50 00.00.
    const long t = std::lround(degrees * 240);
    char buf[32];
    // The fraction is always written as ".00", so only inputs that are whole seconds of time come
    // out exact.
    std::snprintf(buf, sizeof buf, "%02ld %02ld %02ld.00", t / 3600, (t % 3600) / 60, t % 60);
    return buf;
}

// A vertex line of three '|' items, the third always "X"; for example Point(8, 0) gives RA "00 32
// 00.00".
std::string Point(double raDeg, double dec) { return RaText(raDeg) + "|" + zb::FormatReal(dec, 4) + "|X"; }

// A small boundary file of 89 sections. Section 1 ("Wrap") straddles RA 0h (357.5 .. 362.5,
// Dec -20 .. -10); section 3 ("Notch") is a U open to the north (RA 8 .. 12, Dec 0 .. 10, the
// notch RA 9.5 .. 10.5 above Dec 4); every other section k is the box RA 4(k-1) .. 4(k-1)+2,
// Dec 0 .. 10, named "Sk".
struct Fixture {
    std::vector<std::string> lines;
    // These numbers are 1-based, so indexing lines with them needs the -1 seen in the cases below.
    std::vector<int> header;  // 1-based line of each section's header; header[0] for section 1

    // point 1 is the first vertex line; point 0 the header
    int PointLine(int section, int point) const { return header[section - 1] + point; }
    // A line end follows every line, the last included, so the file ends in a terminator; CR LF is
    // the default.
    std::string Text(const char* eol = "\r\n") const {
        std::string text;
        for (const auto& l : lines) text += l + eol;
        return text;
    }
};

Fixture MakeFixture() {
    Fixture f;
    // Records the header's 1-based line as the size just after pushing it, then writes the
    // vertices and the closing "@@@".
    auto section = [&f](const std::string& header, const std::vector<std::string>& points) {
        f.lines.push_back(header);
        f.header.push_back(static_cast<int>(f.lines.size()));
        for (const auto& p : points) f.lines.push_back(p);
        f.lines.push_back("@@@");
    };
    for (int k = 1; k <= 89; ++k) {
        if (k == 1) {
            // Written literally with flag Y: 23 50 is 357.5 degrees and 00 10 is 2.5, which the
            // loader stores as 362.5.
            section("###Wrap|Y", {"23 50 00.00|-20.0|A", "00 10 00.00|-20.0|A", "00 10 00.00|-10.0|A",
                                  "23 50 00.00|-10.0|A"});
        } else if (k == 3) {
            // Walks the U: along the bottom, up the east arm, down into the notch to Dec 4, back
            // up the west arm.
            section("###Notch|N", {Point(8, 0), Point(12, 0), Point(12, 10), Point(10.5, 10), Point(10.5, 4),
                                   Point(9.5, 4), Point(9.5, 10), Point(8, 10)});
        } else {
            // Section k is at 4(k-1), so section 2 sits at 4..6, 76 at 300..302, 88 at 348..350
            // and 89 at 352..354.
            const double ra = 4.0 * (k - 1);
            section("###S" + std::to_string(k) + "|N",
                    {Point(ra, 0), Point(ra + 2, 0), Point(ra + 2, 10), Point(ra, 10)});
        }
    }
    return f;
}

class TempDir {
public:
    TempDir() {
        // The process id plus a counter keeps the directories of successive cases apart.
        path_ = fs::temp_directory_path() / ("zb_constellation_" + std::to_string(::getpid()) + "_" +
                                             std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload lets cleanup fail without throwing from the destructor.
        fs::remove_all(path_, ec);
    }
    std::string Write(const std::string& text) const {
        const std::string file = (path_ / "constellations.dat").string();
        // Binary mode writes the chosen line ends byte for byte, so the CR LF and LF cases really
        // differ.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    static inline int counter_ = 0;
    fs::path path_;
};

TEST(ConstellationLoader, EveryFaultStopsWithItsMessageFileAndLine) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> spoil;
        std::string message;
        std::function<int(const Fixture&)> line;
    };
    // PointLine is 1-based, hence the -1 when indexing lines; the text is captured by value for
    // later use.
    auto replace = [](int section, int point, std::string text) {
        return [=](Fixture& f) { f.lines[f.PointLine(section, point) - 1] = text; };
    };
    auto atPoint = [](int section, int point) { return [=](const Fixture& f) { return f.PointLine(section, point); }; };
    const int lastLine = static_cast<int>(MakeFixture().lines.size());
    auto at = [](int line) { return [=](const Fixture&) { return line; }; };

    // In the stray-line case header is not updated after the insert, so atPoint(3, 0) now names
    // the junk line itself. Popping the final "@@@" leaves 537 lines, and the error falls on the
    // last one.
    const std::vector<Case> cases = {
        {"header without ###", replace(2, 0, "##S2|N"), "Constellation does not start with ###!", atPoint(2, 0)},
        {"stray line between sections",
         [](Fixture& f) { f.lines.insert(f.lines.begin() + f.header[2] - 1, "junk"); },
         "Constellation does not start with ###!", atPoint(3, 0)},
        {"blank line after the last section", [](Fixture& f) { f.lines.push_back(""); },
         "Constellation does not start with ###!", at(lastLine + 1)},
        {"header with one item", replace(2, 0, "###S2"), "Constellation name data is off!", atPoint(2, 0)},
        {"header with three items", replace(2, 0, "###S2|N|x"), "Constellation name data is off!", atPoint(2, 0)},
        {"point with two items", replace(2, 2, "00 04 00.00|+1.0"), "S2: Constellation line is malformed! (1)",
         atPoint(2, 2)},
        {"point with four items", replace(2, 2, "00 04 00.00|+1.0|X|Y"), "S2: Constellation line is malformed! (1)",
         atPoint(2, 2)},
        {"Dec not a number", replace(2, 2, "00 04 00.00|1,5|X"), "S2: Constellation line is malformed! (2)",
         atPoint(2, 2)},
        {"Dec empty", replace(2, 2, "00 04 00.00||X"), "S2: Constellation line is malformed! (2)", atPoint(2, 2)},
        {"RA and Dec both bad: RA reported", replace(2, 2, "0004|abc|X"), "S2:Constellation Data RA is bad! (1)",
         atPoint(2, 2)},
        {"RA without minutes", replace(2, 2, "00 0400.00|+1.0|X"), "S2:Constellation Data RA is bad! (2)",
         atPoint(2, 2)},
        {"hours above 24", replace(2, 2, "25 00 00.00|+1.0|X"), "S2:Constellation Data RA is bad! (3)", atPoint(2, 2)},
        {"hours negative", replace(2, 2, "-1 00 00.00|+1.0|X"), "S2:Constellation Data RA is bad! (3)", atPoint(2, 2)},
        {"hours not whole", replace(2, 2, "1.5 00 00.00|+1.0|X"), "S2:Constellation Data RA is bad! (3)",
         atPoint(2, 2)},
        {"minutes 60", replace(2, 2, "00 60 00.00|+1.0|X"), "S2:Constellation Data RA is bad! (4)", atPoint(2, 2)},
        {"minutes not a number", replace(2, 2, "00 m 00.00|+1.0|X"), "S2:Constellation Data RA is bad! (4)",
         atPoint(2, 2)},
        {"seconds 60", replace(2, 2, "00 04 60.00|+1.0|X"), "S2:Constellation Data RA is bad! (5)", atPoint(2, 2)},
        {"seconds negative", replace(2, 2, "00 04 -0.01|+1.0|X"), "S2:Constellation Data RA is bad! (5)",
         atPoint(2, 2)},
        {"seconds two words", replace(2, 2, "00 04 1 2|+1.0|X"), "S2:Constellation Data RA is bad! (5)",
         atPoint(2, 2)},
        // A name quoted in a message is cut to 80 characters and "..." (5 MB of two-byte
        // characters here: the cut must fall between characters).
        {"name of megabytes",
         [](Fixture& f) {
             std::string name;
             // Builds a very long name from a repeated two-byte sequence; the expected cut below
             // is 80 of these sequences, not 80 bytes.
             for (int i = 0; i < 5'000'000; ++i) name += "\xC3\xA9";
             f.lines[f.PointLine(2, 0) - 1] = "###" + name + "|N";
             // A point with only two items provokes the malformed-line message that quotes the
             // section name.
             f.lines[f.PointLine(2, 2) - 1] = "00 04 00.00|+1.0";
         },
         [] {
             std::string cut;
             for (int i = 0; i < 80; ++i) cut += "\xC3\xA9";
             return cut + "...: Constellation line is malformed! (1)";
         }(),
         atPoint(2, 2)},
        {"name of exactly 80 characters is quoted whole",
         [](Fixture& f) {
             // At exactly 80 characters the name is quoted as it stands, with no "...".
             f.lines[f.PointLine(2, 0) - 1] = "###" + std::string(80, 'n') + "|N";
             f.lines[f.PointLine(2, 2) - 1] = "00 04 00.00|+1.0";
         },
         std::string(80, 'n') + ": Constellation line is malformed! (1)", atPoint(2, 2)},
        {"file ends inside a section", [](Fixture& f) { f.lines.pop_back(); }, "Unexpected end of file!",
         at(lastLine - 1)},
        {"88 sections",
         [](Fixture& f) { f.lines.resize(static_cast<std::size_t>(f.header[88] - 1)); },
         "The constellation count is bad", [](const Fixture& f) { return f.header[88] - 1; }},
        {"90 sections",
         [](Fixture& f) {
             for (const char* l : {"###Extra|N", "00 00 00.00|+1.0|X", "@@@"}) f.lines.push_back(l);
         },
         "The constellation count is bad", at(lastLine + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f = MakeFixture();
        c.spoil(f);
        TempDir dir;
        // Each case gets its own directory, so a file left by one case cannot be read by the next.
        const std::string path = dir.Write(f.Text());
        try {
            AllSkyBounds::Read(path);
            ADD_FAILURE() << "file accepted";
        } catch (const zb::ConstellationFileError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.Line(), c.line(f));
            EXPECT_EQ(e.Path(), path);
            // what() joins the three parts as "path, line N: message".
            EXPECT_EQ(std::string(e.what()), path + ", line " + std::to_string(c.line(f)) + ": " + c.message);
        }
    }
}

TEST(ConstellationLoader, MissingOrEmptyFileStopsNamingTheFile) {
    TempDir dir;
    const std::string empty = dir.Write("");
    struct Case {
        std::string path;
        std::string message;
    };
    for (const Case& c : std::vector<Case>{
             {empty + ".missing", "The constellation boundary file could not be opened"},
             {empty, "The constellation count is bad"},
         }) {
        SCOPED_TRACE(c.path);
        try {
            AllSkyBounds::Read(c.path);
            ADD_FAILURE() << "file accepted";
        } catch (const zb::ConstellationFileError& e) {
            EXPECT_EQ(e.Message(), c.message);
            EXPECT_EQ(e.Line(), 0);
            EXPECT_EQ(std::string(e.what()), c.path + ": " + c.message);
        }
    }
}

TEST(ConstellationLoader, ReadsVerticesFlagsAndBoxes) {
    Fixture f = MakeFixture();
    // RA 24 00 00 is accepted and read as 360, and an empty third item still counts as the third
    // item.
    f.lines[f.PointLine(2, 2) - 1] = "24 00 00.00|+1.5|";  // an empty third item is still an item
    f.lines[f.PointLine(2, 3) - 1] = "24 01 00.00|-2.25|X";
    // Spaces around the items and the fields are tolerated: 01 02 03.5 gives 15 + 0.5 + 3.5/240
    // degrees.
    f.lines[f.PointLine(2, 4) - 1] = "  01 02 03.5 | 7 |X";
    f.lines[f.header[3] - 1] = "###S4|y";  // only an upper-case Y wraps
    // header[4], taken as a 0-based index, is the line just after S5's header, so the terminator
    // with trailing text goes there.
    f.lines.insert(f.lines.begin() + f.header[4], "@@@ the rest is ignored");
    // Removes S5's four original vertices and its original "@@@", leaving a header followed
    // straight by the new terminator.
    f.lines.erase(f.lines.begin() + f.header[4] + 1, f.lines.begin() + f.header[4] + 6);  // S5 now empty

    // Both line-end styles must give identical tables.
    for (const char* eol : {"\r\n", "\n"}) {
        SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
        TempDir dir;
        const auto table = AllSkyBounds::Read(dir.Write(f.Text(eol)));
        ASSERT_EQ(table->SectionCount(), 89);

        const zb::ConstellationBounds& wrap = table->Polygon(1);
        EXPECT_EQ(wrap.name, "Wrap");
        EXPECT_TRUE(wrap.wrapsRA);
        EXPECT_EQ(wrap.ra, (std::vector<double>{357.5, 362.5, 362.5, 357.5}));
        EXPECT_EQ(wrap.minRA, 357.5);
        EXPECT_EQ(wrap.maxRA, 362.5);
        EXPECT_EQ(wrap.minDec, -20);
        EXPECT_EQ(wrap.maxDec, -10);

        const zb::ConstellationBounds& s2 = table->Polygon(2);
        EXPECT_FALSE(s2.wrapsRA);
        ASSERT_EQ(s2.PointCount(), 4);
        EXPECT_EQ(s2.ra[1], 360.0);
        EXPECT_EQ(s2.ra[2], 360.25);
        EXPECT_DOUBLE_EQ(s2.ra[3], 15 + 0.5 + 3.5 / 240);
        EXPECT_EQ(s2.dec, (std::vector<double>{0, 1.5, -2.25, 7}));
        EXPECT_EQ(s2.minDec, -2.25);
        EXPECT_EQ(s2.maxRA, 360.25);

        EXPECT_FALSE(table->Polygon(4).wrapsRA);
        EXPECT_EQ(table->Polygon(5).PointCount(), 0);
        EXPECT_EQ(table->Polygon(5).minRA, 540);
        EXPECT_EQ(table->Polygon(89).name, "S89");
    }
}

TEST(ConstellationLookup, FixtureShapes) {
    TempDir dir;
    const auto table = AllSkyBounds::Read(dir.Write(MakeFixture().Text()));
    struct Case {
        double ra;
        double dec;
        int expected;
    };
    // -1 means no section matched. RA 1 falls inside Wrap only because the loader adds 360 to it,
    // and RA 353 lies in section 89's box yet is expected as 76.
    const std::vector<Case> cases = {
        {359.0, -15, 1},   // wrapping polygon, west of 0h
        {1.0, -15, 1},     // east of 0h: tested as 361
        {5.0, -15, -1},    // tested as 365: outside the box
        {357.0, -15, -1},
        {4.5, 5, 2},
        {9.0, 5, 3},       // left arm of the U
        {10.0, 7, -1},     // inside the notch, inside the box
        {10.0, 2, 3},      // below the notch
        {11.0, 9.9, 3},
        {6.5, 5, -1},      // between boxes
        {4.5, 10.5, -1},   // above the box
        {300.5, 5, 76},    // section 76
        {353.0, 5, 76},    // section 89, the second part of Serpens
        {349.0, 5, 88},
        {100.0, 90, -1},   // north pole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ra) + " " + std::to_string(c.dec));
        // The fixture's boxes carry no equinox, so J2000 and J2015 must give the same answer.
        EXPECT_EQ(table->FindConstellation(c.ra, c.dec, zb::Epoch::J2000), c.expected);
        EXPECT_EQ(table->FindConstellation(c.ra, c.dec, zb::Epoch::J2015), c.expected);  // J2015 is used as given
    }
}

// Hours times 15 plus minutes/4 plus seconds/240 gives degrees; Dms moves minutes and seconds away
// from zero for a negative degree value.
double Hms(double h, double m, double s) { return h * 15 + m / 4 + s / 240; }
double Dms(double d, double m, double s) { return d < 0 ? d - m / 60 - s / 3600 : d + m / 60 + s / 3600; }

struct Star {
    const char* name;
    double ra;
    double dec;
    int constellation;
};

// J2000 positions; constellation numbers are the rows of the alphabetical list.
const std::vector<Star> kStars = {
    {"Sirius", Hms(6, 45, 8.9), Dms(-16, 42, 58), 14},
    {"Polaris", Hms(2, 31, 49.1), Dms(89, 15, 51), 84},
    {"Proxima Centauri", Hms(14, 29, 43.0), Dms(-62, 40, 46), 19},
    {"Barnard's star", Hms(17, 57, 48.5), Dms(4, 41, 36), 59},
    {"Vega", Hms(18, 36, 56.3), Dms(38, 47, 1), 52},
    {"Alpheratz", Hms(0, 8, 23.3), Dms(29, 5, 26), 1},
    {"Algenib", Hms(0, 13, 14.2), Dms(15, 11, 1), 62},
    {"Schedar", Hms(0, 40, 30.4), Dms(56, 32, 14), 18},
    {"Diphda", Hms(0, 43, 35.4), Dms(-17, 59, 12), 21},
    {"Ankaa", Hms(0, 26, 17.0), Dms(-42, 18, 22), 64},
    {"Betelgeuse", Hms(5, 55, 10.3), Dms(7, 24, 25), 60},
    {"Canopus", Hms(6, 23, 57.1), Dms(-52, 41, 45), 17},
    {"Achernar", Hms(1, 37, 42.8), Dms(-57, 14, 12), 36},
    {"Fomalhaut", Hms(22, 57, 39.0), Dms(-29, 37, 20), 67},
    {"Unukalhai (Serpens Caput)", Hms(15, 44, 16.1), Dms(6, 25, 32), 76},
    {"Eta Serpentis (Serpens Cauda)", Hms(18, 21, 18.6), Dms(-2, 53, 56), 76},
    {"Sigma Octantis", Hms(21, 8, 46.8), Dms(-88, 57, 23), 58},
    {"Alpha Tucanae", Hms(22, 18, 30.1), Dms(-60, 15, 35), 82},
    {"Dubhe", Hms(11, 3, 43.7), Dms(61, 45, 3), 83},
    {"Thuban", Hms(14, 4, 23.3), Dms(64, 22, 33), 34},
    {"Spica", Hms(13, 25, 11.6), Dms(-11, 9, 41), 86},
    {"Antares", Hms(16, 29, 24.5), Dms(-26, 25, 55), 73},
    // SIMBAD: alf Cen A at 14 39 36.494 -60 50 02.37.
    {"Alpha Centauri", Hms(14, 39, 36.494), Dms(-60, 50, 2.37), 19},
    // The IAU boundaries put the north pole in Ursa Minor and the south pole in Octans.
    {"south celestial pole", 0, -90, 58},
    {"south celestial pole, other RA", 137.5, -90, 58},
    {"north celestial pole", 0, 90, 84},
    {"north celestial pole, other RA", 200, 90, 84},
    {"north celestial pole, RA just below 360", 359.9999999, 90, 84},
};

TEST(ConstellationLookup, WellKnownStarsInTheRealTable) {
    const auto table = AllSkyBounds::Read(kRealFile);
    ASSERT_EQ(table->SectionCount(), 89);
    // Sections 76 and 89 share one name, and the star list expects 76 for points in either part.
    EXPECT_EQ(table->Polygon(76).name, "Serpens");
    EXPECT_EQ(table->Polygon(89).name, "Serpens");
    for (const Star& s : kStars) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(table->FindConstellation(s.ra, s.dec, zb::Epoch::J2000), s.constellation);
    }
}

// The boundaries tile the whole sky: every position, the poles and RA 0h included, lies in
// exactly one of the 88 constellations.
TEST(ConstellationLookup, EveryPositionOfTheRealTableHasAConstellation) {
    const auto table = AllSkyBounds::Read(kRealFile);
    int misses = 0;
    // Dec runs from -90 to +90 in half-degree steps, 361 rows in all.
    for (int d = -180; d <= 180; ++d) {
        const double dec = d * 0.5;
        for (int r = 0; r <= 720; ++r) {
            // d + 300 keeps the remainder non-negative, so each row shifts RA by 0, 0.0001 or
            // 0.0002 degrees. The last column is pulled just below 360.
            const double ra = r == 720 ? 359.9999999 : r * 0.5 + 0.0001 * ((d + 300) % 3);
            const int c = table->FindConstellation(ra, dec, zb::Epoch::J2000);
            if (c < 1 || c > 88) {
                // Only the first five misses are reported one by one; the total is still checked
                // below.
                if (++misses <= 5) ADD_FAILURE() << "no constellation at RA " << ra << " Dec " << dec;
            }
        }
    }
    EXPECT_EQ(misses, 0);
}

TEST(ConstellationLookup, OlderEquinoxesAreConvertedToJ2000First) {
    const auto table = AllSkyBounds::Read(kRealFile);
    // Positions a little inside a boundary: precessed back, their raw B1950/B1975 numbers can lie
    // in the neighbouring constellation.
    std::vector<Star> points = kStars;
    for (const Star& s : kStars) {
        // Stars within a degree of the poles are skipped: moving them in RA barely moves them on
        // the sky.
        if (std::fabs(s.dec) > 89) continue;
        for (double dra : {-1.0, -0.5, 0.5, 1.0}) {
            // fmod after adding 360 keeps the shifted RA in [0, 360), so 0.14 - 1 becomes 359.14.
            points.push_back({s.name, std::fmod(s.ra + dra + 360, 360), s.dec, 0});
        }
    }
    int differ = 0;
    for (zb::Epoch equinox : {zb::Epoch::B1950, zb::Epoch::B1975}) {
        // The transposed to-J2000 matrix carries the J2000 positions back into the older equinox.
        const zb::Mat3 back = zb::Transpose(zb::ToJ2000MatrixFor(equinox));
        for (const Star& p : points) {
            SCOPED_TRACE(std::string(p.name) + " equinox " + std::to_string(zb::EpochIndex(equinox)) + " ra " +
                         std::to_string(p.ra));
            const std::optional<zb::LonLat> converted = zb::ConvertCoordinates(p.ra, p.dec, back);
            ASSERT_TRUE(converted.has_value());
            const double ra = converted->longitude;
            const double dec = converted->latitude;
            const int j2000 = table->FindConstellation(p.ra, p.dec, zb::Epoch::J2000);
            // Looked up with its equinox, the converted position must land where the J2000
            // position does.
            EXPECT_EQ(table->FindConstellation(ra, dec, equinox), j2000);
            // Counts points whose raw older-equinox numbers, wrongly taken as J2000, fall in
            // another section.
            if (table->FindConstellation(ra, dec, zb::Epoch::J2000) != j2000) ++differ;
        }
    }
    // At least one such point must exist, or the test would pass even without any conversion.
    EXPECT_GT(differ, 0);  // the conversion mattered for some of them
}

TEST(ConstellationLookup, GlobalTableLoadsOnceAtStartUp) {
    zb::LoadConstellations(kRealFile);
    ASSERT_TRUE(zb::ConstellationsLoaded());
    EXPECT_EQ(zb::SkyBounds().FindConstellation(Hms(6, 45, 8.9), Dms(-16, 42, 58), zb::Epoch::J2000), 14);
    // After a successful load a second call with a bad path neither throws nor replaces the table.
    EXPECT_NO_THROW(zb::LoadConstellations("/nonexistent/constellations.dat"));  // no reload
    EXPECT_EQ(zb::SkyBounds().SectionCount(), 89);
}

}  // namespace
