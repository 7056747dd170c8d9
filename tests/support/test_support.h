#pragma once
// Helpers shared by the core tests.
#include <clocale>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zb {
class GaiaDR2Star;
class StarSystem;
class TGASCollection;
class TGASData;
}

namespace zbtest {

// Switches the C and C++ global locales to a decimal-comma locale for one scope, as Qt does
// when the environment asks for it. Available() is false when the machine lacks the locale.
class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;
    bool Available() const { return available_; }

private:
    std::string old_;
    bool available_ = false;
};

// The text with its first occurrence of from replaced by to; the calling test fails when from
// is not there.
std::string Replaced(std::string text, const std::string& from, const std::string& to);

// What start-up provides to star components and systems: the estimator maker and the
// constellation boundaries from the shipped data folder. Safe to call more than once.
void InstallComponentTables();

// A position beside a real constellation boundary. The IAU boundary between Pegasus (62) and
// Pisces (66) runs along RA 3.739 deg at Dec +20 (J2000 vertices 00 14 57.33 +19.570 and
// 00 14 57.66 +21.695 of the boundary tables; the two positions were checked against the
// polygons apart from the program): RA 3.736 deg lies in Pegasus, 3.740 deg (00 14 57.600) in
// Pisces.
inline constexpr double kBoundaryDec = 20.0;
inline constexpr double kPegasusRA = 3.736;
inline constexpr double kPiscesRA = 3.740;
inline constexpr int kPegasus = 62;
inline constexpr int kPisces = 66;
// Puts the system at J2000 (kPegasusRA, kBoundaryDec) with its constellation found there; the
// calling test fails unless that is Pegasus.
void PlaceInPegasusByPisces(zb::StarSystem& system);

// A designation older than the boundaries: 10 Ursae Majoris, at RA 09 00 38.4, Dec +41 47
// (J2000), has lain in Lynx (51) since the IAU boundaries of 1930, yet keeps its Flamsteed name
// in Ursa Major (83).
inline constexpr const char* kTenUMaRA = "09 00 38.400";
inline constexpr const char* kTenUMaDec = "+41 47 00.00";
inline constexpr double kTenUMaRADegrees = 135.16;  // 9 h 0 m 38.4 s
inline constexpr double kTenUMaDecDegrees = 41.0 + 47.0 / 60.0;
inline constexpr int kLynx = 51;
inline constexpr int kUrsaMajor = 83;
// Makes the system "10 Ursae Majoris": at that position, Ursa Major chosen, Flamsteed number 10
// and the Flamsteed name preferred; the calling test fails unless the boundaries put the
// position in Lynx.
void MakeTenUrsaeMajoris(zb::StarSystem& system);

// A system's record as the list file holds it.
std::string Written(const zb::StarSystem& system);
// Reads a record into a system made as the list makes it (id 1 with one ordinary star);
// a refused record throws the reader's FormatError.
std::unique_ptr<zb::StarSystem> ReadSystem(const std::string& text);

// The Sun's record as the list file holds it (written by hand from the record layout). Inline,
// so that constants of the test files built from it are initialised after it.
inline const std::string kSunRecord =
    "###1;1;Sol;1;1;0;0;The Sun;F;False;False;False;\r\n"
    "No Nameset for the Solar System\r\n"
    "All positions are relative to the Solar System\r\n"
    "\r\n"
    "\r\n"
    ";;;\r\n";

// The stored Gaia DR2 line of Barnard's star's base row (read with a maximum distance of 0.5),
// ending in the variability fields given, and the record read from it.
std::string BarnardGaiaDR2Line(const std::string& variability);
// Barnard's star as a row of a Gaia DR2 archive result (all 54 columns present).
extern const std::string kBarnardArchiveRow;
zb::GaiaDR2Star BarnardGaiaDR2(const std::string& variability);
// Barnard's star's stored record moved to the given place (degrees, J2015.5, written with seven
// decimals as the stored line holds them), with the given parallax error (mas).
zb::GaiaDR2Star BarnardGaiaDR2At(double raDeg, double decDeg, double parallaxError = 0.0401);

// A fixed-column line (catalogue tables): text placed at 1-based columns over blanks.
class FixedLine {
public:
    explicit FixedLine(std::size_t length) : text_(length, ' ') {}
    FixedLine& At(std::size_t column, const std::string& text) {
        if (text_.size() < column - 1 + text.size()) text_.resize(column - 1 + text.size(), ' ');
        text_.replace(column - 1, text.size(), text);
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// A line of the SN 35 photometry table (130 columns): the name at column 1, RA at 20, Dec at
// 31, V, Rc and Ic at 111, 118 and 125; an empty text leaves its columns blank.
inline std::string Sn35Line(const std::string& name, const std::string& v, const std::string& r = "",
                            const std::string& i = "", const std::string& ra = "01 02 03.4",
                            const std::string& dec = "-12 34 56") {
    return FixedLine(130).At(1, name).At(20, ra).At(31, dec).At(111, v).At(118, r).At(125, i).Text();
}

// The text of a list file: the Sun and count systems, each with a name, a position and a
// parallax (many systems for the tests of whole-list loads).
std::string GeneratedListText(int count);

// Path of a file under tests/fixtures.
std::string FixturePath(const std::string& name);
// The bytes of a whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Writes the bytes as the whole file.
void WriteWholeFile(const std::string& path, const std::string& bytes);

// A fresh scratch directory under the system's temporary folder (its name starting with stem),
// removed with everything in it at the end of the scope.
class TempDir {
public:
    explicit TempDir(const std::string& stem = "zb-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }
    std::size_t EntryCount() const;

private:
    std::filesystem::path path_;
};

// Points the user's folders that a test program's libraries write to (home, and the
// configuration, data, cache and state folders, where Qt's file dialogs record recent places)
// at a scratch folder of the program's own, removed at the end; made before QApplication.
class ScratchUserFolders {
public:
    ScratchUserFolders();
    const std::filesystem::path& Path() const { return folder_.Path(); }

private:
    TempDir folder_;
};

// Loads into tgas one reduced TGAS row (Hip 1, RA 10.5, Dec 20.25, parallax 80 mas) from a file
// written in folder, and returns the rows that no system of an empty list is near.
std::vector<zb::TGASData*> OneUnmatchedTGASRow(zb::TGASCollection& tgas, const TempDir& folder);

// A loopback port on which nothing listens (-1 when none could be found).
int ClosedLoopbackPort();

// A lower file-size limit for one scope (writes beyond it fail with "File too large" instead
// of a signal); the old limit and signal handler come back on every path.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return ok_; }

private:
    unsigned long long oldSoft_ = 0;
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace zbtest
