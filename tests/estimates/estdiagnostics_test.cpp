/*
 * Tests EstimationDiagnostics, which writes each star's estimate breakdown as CSV into four files
 * in one folder: main sequence, late dwarf, white dwarf and giant. Open creates or truncates the
 * four files and writes their headers, WriteDiagnosticRow picks a file by the star's kind and
 * appends one row ending in CR LF, and Close or the destructor releases the files. Each test runs
 * in its own temporary folder, and expected rows are rebuilt by calling the calibration relations
 * directly and formatting them with std::to_chars. A row therefore matches only when each column
 * is wired to its relation and formatted alike. The failure tests force open and write errors,
 * then check that DiagnosticFileError names the file and that no descriptor stays open.
 */
#include "estdiagnostics.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibrations.h"
#include "estbasics.h"
#include "fluxtransform.h"
#include "physestimates.h"
#include "starconstants.h"
#include "estimatormaker.h"
#include "starestimator.h"
#include "starsystem.h"
#include "starfluxplus.h"
#include "test_support.h"
#include "utilities.h"
#include "whitedwarf.h"

namespace {

namespace fs = std::filesystem;
using zb::DiagnosticFileError;
using zb::EstimationDiagnostics;
using zb::EstimationParser;
using zb::Fixed4;
using zb::RealToFixed;

// Marks an absent magnitude; Record skips values at or above 90, and Mag writes an empty field for
// values at or above 60.
constexpr double kNone = 999.0;
// At 100 mas the distance modulus is exactly 0: apparent magnitudes are the absolute ones.
constexpr double kTenParsecs = 100.0;

// The header lines as the file format defines them (blanks and trailing commas included).
const std::string kMainHeader =
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,BB BoMag,BB BCv,SatK,"
    "Cas B-V TEff,Cas V-I TEff, Cas V-K TEff,Cas B-V BCv,Cas V-I BCv,Cas V-K BCv,Al B-V TEff,Al V-K TEff,"
    "Al V-K BCv,Boy B-V Teff,Boy MK TEff,PM V-K TEff,PM V-J Teff,PM V-K BCv,PM V-J BCv,HB B-V TEff,"
    "HB V-K TEff,HB V-K BCv,HB V-J BCv,Huang B-V TEff,Huang V-K TEff,Torres Mass 1,Torres Mass 2,Moya Mass,";
// No trailing comma here, although rows still end with one, so a late-dwarf row splits into one
// more cell than the header.
const std::string kLateHeader =
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,C Teff,"
    "Teff Diff 2,EPD 2,C BCv,BCv Diff,% BCv Diff,CKB,% BCv Diff 2,CJB,Casa TEff, Casa EPD,Byj TEff,"
    "Byj EPD, DupK Bmag, Dup BCv, DupH Bmag, Dup BC,Mann Mass";
const std::string kWhiteDwarfHeader =
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,BB BoMag,"
    "BB BCv,Z Mass 1,BCv,Blackbody Radius,ZMass 2";
// Ends with a comma like the main header, but giant rows split into exactly as many cells as this
// header.
const std::string kGiantHeader =
    "ID,SpT,LClass,V Mag,K Mag,TEff A,Teff B,Bol Mag 1,BcV 1,Fe/H,Radius,Mass,V-K,V-K TEff,BB BoMag,"
    "BB BCv,SatK,Alonso TEff,Alonso BCv,TEff EPD,HB V-K TEff,HB V-J TEff,Huang B-V TEff,Huang V-H TEff,";

// The failure tests look for these names in the error text.
const char* const kMainFile = "estdata.csv";
const char* const kLateFile = "estdata_m.csv";
const char* const kWhiteDwarfFile = "estdata_d.csv";
const char* const kGiantFile = "estdata_g.csv";

// ---- Expected-field formatting, done here with std::to_chars ----

std::string F(double x, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // A negative value that rounds to all zeros loses its sign; for example, -0.0004 at 3 decimals
    // becomes "0.000".
    if (s.starts_with('-') && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}
// to_chars with no decimals rounds an exact half to even, as the Int columns do.
std::string Int(double x) { return x > 50.0 ? F(x, 0) : std::string(); }
std::string Mag(double x) { return x < 60.0 ? F(x, 3) : std::string(); }
// Bolometric magnitude from a luminosity in Suns, using the Sun's 4.74.
double Mbol(double luminosity) { return 4.74 - 2.5 * std::log10(luminosity); }

// ---- Stars ----

struct Photometry {
    // The defaults lie above 90, so Record leaves these bands unset.
    double b = kNone, ic = kNone, j = kNone, h = kNone, ks = kNone;
    double feh = 9.99;
    double logG = -9.99;
};

zb::StarFluxPlus Record(const Photometry& p) {
    zb::StarFluxPlus r;
    if (p.b < 90) r.SetB(RealToFixed(p.b));
    if (p.ic < 90) r.SetIc(RealToFixed(p.ic));
    if (p.j < 90) r.SetJ(RealToFixed(p.j));
    if (p.h < 90) r.SetH(RealToFixed(p.h));
    if (p.ks < 90) r.SetKs(RealToFixed(p.ks));
    r.SetFeH(RealToFixed(p.feh));
    // FeH and LogG are always stored, even at their defaults, unlike the magnitudes.
    r.SetLogG(RealToFixed(p.logG));
    return r;
}

void Load(EstimationParser& e, const std::string& type, double v, const Photometry& p, bool young = false,
          std::uint8_t atmosphere = 0) {
    const zb::StarFluxPlus r = Record(p);
    // The distance is always 10 pc, so the V passed in is also the absolute V.
    e.SetFromStarData(v, kTenParsecs, type, young, atmosphere, &r);
}

// Keeps empty fields, including one after a final comma: "a,b," splits into "a", "b" and "". The
// +1 cell counts rely on this.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t c = line.find(',', start);
        out.push_back(line.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (c == std::string::npos) return out;
        start = c + 1;
    }
}

std::string Trim(std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// Column index of each (trimmed) header name.
std::map<std::string, std::size_t> Columns(const std::string& header) {
    std::map<std::string, std::size_t> m;
    const auto names = Split(header);
    // emplace keeps the first index if a name appears twice.
    for (std::size_t i = 0; i < names.size(); ++i) m.emplace(Trim(names[i]), i);
    return m;
}

std::string ReadFile(const fs::path& path) {
    // Read in binary so the CR LF line ends reach the checks unchanged; a missing file reads as
    // empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Number of open descriptors of this process; -1 where /proc is missing.
int OpenDescriptorCount() {
    std::error_code ec;
    if (!fs::exists("/proc/self/fd", ec)) return -1;
    int n = 0;
    // The directory iterator holds a descriptor of its own while counting, but every call includes
    // it, so differences between counts stay exact.
    for (auto it = fs::directory_iterator("/proc/self/fd", ec); !ec && it != fs::directory_iterator(); ++it) ++n;
    return n;
}

class EstDiagnostics : public ::testing::Test {
protected:
    // The white-dwarf model table is loaded once per suite; the white-dwarf rows and the Lookup
    // calls in those tests need it.
    static void SetUpTestSuite() { zb::LoadWhiteDwarfModels(std::string(ZORBET_DATA_DIR) + "/wdbc.dat"); }

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and test name keep parallel or repeated runs apart, and the remove_all
        // clears anything an earlier crashed run left behind.
        dir_ = fs::temp_directory_path() /
               ("zb_estdiag_" + std::to_string(::getpid()) + "_" + std::string(info->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // The read-only test leaves a file that cannot be written, so owner rights are restored
        // before removal. Errors go to ec so that cleanup never throws.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& f : {kMainFile, kLateFile, kWhiteDwarfFile, kGiantFile}) {
            fs::permissions(dir_ / f, fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(dir_, ec);
    }

    std::string File(const char* name) const { return ReadFile(dir_ / name); }
    // The data lines of a file (header and line ends checked and removed).
    std::vector<std::string> Rows(const char* name, const std::string& header) const {
        const std::string text = File(name);
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << name << ": every line ends with CR LF";
            // Stops at the first line without CR LF, after reporting it.
            if (end == std::string::npos) break;
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        EXPECT_FALSE(lines.empty());
        if (lines.empty()) return lines;
        // The header must match byte for byte, blanks and trailing commas included.
        EXPECT_EQ(lines.front(), header);
        lines.erase(lines.begin());
        return lines;
    }

    // Opens, writes the one star, closes; true when its row was written.
    bool WriteOne(const EstimationParser& e, const std::string& id) {
        // A fresh object each time, so every call truncates the files; after several calls only
        // the last row remains, which the locale test relies on.
        EstimationDiagnostics d;
        EXPECT_TRUE(d.Open(dir_));
        const bool written = d.WriteDiagnosticRow(e, id);
        EXPECT_TRUE(d.Close());
        return written;
    }

    void ExpectOnlyHeaders() const {
        // Each file holds exactly its header and one CR LF, that is, no data row.
        EXPECT_EQ(File(kMainFile), kMainHeader + "\r\n");
        EXPECT_EQ(File(kLateFile), kLateHeader + "\r\n");
        EXPECT_EQ(File(kWhiteDwarfFile), kWhiteDwarfHeader + "\r\n");
        EXPECT_EQ(File(kGiantFile), kGiantHeader + "\r\n");
    }

    fs::path dir_;
};

// ---- Files and headers ----

TEST_F(EstDiagnostics, OpenWritesTheFourHeadersAndCloseKeepsThem) {
    EstimationDiagnostics d;
    EXPECT_FALSE(d.IsOpen());
    ASSERT_TRUE(d.Open(dir_));
    EXPECT_TRUE(d.IsOpen());
    EXPECT_TRUE(d.Close());
    EXPECT_FALSE(d.IsOpen());
    ExpectOnlyHeaders();
    // DiagnosticFileName maps each file kind to the name written on disk.
    EXPECT_STREQ(zb::DiagnosticFileName(zb::DiagnosticFile::kLateDwarf), kLateFile);
}

TEST_F(EstDiagnostics, OpenOverwritesAnEarlierRun) {
    // Open must truncate a stale file, not append after its old contents.
    std::ofstream(dir_ / kMainFile) << "old contents\n";
    EstimationDiagnostics d;
    ASSERT_TRUE(d.Open(dir_));
    d.Close();
    ExpectOnlyHeaders();
}

TEST_F(EstDiagnostics, OpeningTwiceIsRefusedAndLeavesTheFilesAsTheyAre) {
    EstimationParser e;
    Load(e, "G2V", 4.83, {.b = 5.47, .ks = 3.27, .feh = 0.0});
    ASSERT_GT(e.Luminosity(), 0.0);
    EstimationDiagnostics d;
    ASSERT_TRUE(d.Open(dir_));
    ASSERT_TRUE(d.WriteDiagnosticRow(e, "Sun-like"));
    // A second Open on an open object returns false and keeps the current files, so the header is
    // not rewritten and both rows land in one file.
    EXPECT_FALSE(d.Open(dir_));
    EXPECT_TRUE(d.IsOpen());
    ASSERT_TRUE(d.WriteDiagnosticRow(e, "again"));
    d.Close();
    const auto rows = Rows(kMainFile, kMainHeader);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].starts_with("Sun-like,G2V,V,"));
    EXPECT_TRUE(rows[1].starts_with("again,G2V,V,"));
}

TEST_F(EstDiagnostics, NoRowWhileClosed) {
    EstimationParser e;
    Load(e, "G2V", 4.83, {.b = 5.47, .ks = 3.27, .feh = 0.0});
    EstimationDiagnostics d;
    EXPECT_FALSE(d.WriteDiagnosticRow(e, "x"));
    // Close on an object that was never opened returns true.
    EXPECT_TRUE(d.Close());  // closing what is not open does nothing
}

TEST_F(EstDiagnostics, DestructorClosesTheFiles) {
    const int before = OpenDescriptorCount();
    {
        EstimationDiagnostics d;
        ASSERT_TRUE(d.Open(dir_));
        if (before >= 0) {
            // One descriptor per file while open. The check is skipped where /proc is missing and
            // the count is -1.
            EXPECT_EQ(OpenDescriptorCount(), before + 4);
        }
    }
    if (before >= 0) {
        EXPECT_EQ(OpenDescriptorCount(), before);
    }
    ExpectOnlyHeaders();
}

// ---- Golden rows ----

// A solar-colour dwarf: B-V 0.64, V-Ic 0.70, V-J 1.17, V-Ks 1.56, [Fe/H] 0.
TEST_F(EstDiagnostics, MainRowOfASolarColourDwarf) {
    EstimationParser e;
    Load(e, "G2V", 4.83, {.b = 5.47, .ic = 4.13, .j = 3.66, .h = 3.32, .ks = 3.27, .feh = 0.0, .logG = 4.44});
    ASSERT_GT(e.Luminosity(), 0.0);
    ASSERT_GT(e.TeffB(), 0.0);
    ASSERT_TRUE(WriteOne(e, "HD 1"));
    const auto rows = Rows(kMainFile, kMainHeader);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Rows(kLateFile, kLateHeader).size(), 0u);
    EXPECT_EQ(Rows(kWhiteDwarfFile, kWhiteDwarfHeader).size(), 0u);
    EXPECT_EQ(Rows(kGiantFile, kGiantHeader).size(), 0u);

    // Mbol, Teff B and the radius and mass come from the estimator itself, so the expected row
    // follows whatever it chose.
    const double mbol = Mbol(e.Luminosity());
    const double t = e.TeffB();
    const Fixed4 feh = 0;
    // Calibration columns: the named relation called directly is the column's definition.
    // The relation's result as an Int field, empty when it does not apply.
    auto teff = [](const std::function<bool(double&)>& relation) {
        double v = 0;
        return relation(v) ? Int(v) : std::string();
    };
    double x = 0;
    // The fixed columns, in header order: ID, SpT, LClass, V, K, TEff A, Teff B, Bol Mag 1, BcV 1
    // (Mbol - V), Fe/H, Radius, Mass and V-K.
    std::vector<std::string> f = {"HD 1", "G2V", "V", "4.830", "3.270",
                                  "5770",  // G2V in the dwarf temperature table
                                  Int(t), Mag(mbol), Mag(mbol - 4.83), "0.00", F(e.Radius(), 3), F(e.Mass(), 3),
                                  "1.560"};
    ASSERT_TRUE(zb::TeffFromVKPolynomial(1.56, x));
    f.push_back(F(x, 0));
    // The black-body V correction is moved onto the bolometric zero point by -0.122; BB BoMag is
    // then V plus that.
    const double bcbb = zb::BlackbodyBCV(t) - 0.122;
    f.push_back(Mag(4.83 + bcbb));
    f.push_back(Mag(bcbb));
    // SatK holds the letter F for this star.
    f.push_back("F");
    f.push_back(teff([&](double& o) { return zb::CasagrandeTeffBV(0.64, feh, o); }));
    f.push_back(teff([&](double& o) { return zb::CasagrandeTeffVI(0.70, feh, o); }));
    f.push_back(teff([&](double& o) { return zb::CasagrandeTeffVK(1.56, feh, o); }));
    // Mbol = z - 2.5 log10(10^(-0.4 V) r); the column is Mbol - V.
    auto casBC = [&](bool (*flux)(double, Fixed4, double&), double colour, double z) {
        double r = 0;
        if (!flux(colour, feh, r)) return std::string();
        return Mag(z - 2.5 * std::log10(std::pow(10.0, -0.4 * 4.83) * r) - 4.83);
    };
    f.push_back(casBC(zb::CasagrandeFluxBV, 0.64, 0.98472324));
    f.push_back(casBC(zb::CasagrandeFluxVI, 0.70, 0.9661));
    f.push_back(casBC(zb::CasagrandeFluxVK, 1.56, 0.974511));
    f.push_back(teff([&](double& o) { return zb::AlonsoTeffBV(0.64, feh, o); }));
    f.push_back(teff([&](double& o) { return zb::AlonsoTeffVK(1.56, feh, o); }));
    // AlonsoBCK returns a K-band correction; K + BC_K - V turns it into a V correction.
    x = 0; f.push_back(zb::AlonsoBCK(1.56, feh, x) ? F(3.27 + x - 4.83, 3) : std::string());
    f.push_back(teff([&](double& o) { return zb::BoyajianTeffBV(0.64, o); }));
    f.push_back(teff([&](double& o) { return zb::BoyajianTeffVK(1.56, feh, o); }));
    f.push_back(teff([&](double& o) { return zb::YoungTeffVK(1.56, o); }));
    f.push_back(teff([&](double& o) { return zb::YoungTeffVJ(1.17, o); }));
    x = 0; f.push_back(zb::YoungBCVFromVK(1.56, x) ? Mag(x) : std::string());
    // The same for J: J + BC_J - V.
    x = 0; f.push_back(zb::YoungBCJFromVJ(1.17, x) ? Mag(3.66 + x - 4.83) : std::string());
    f.push_back(teff([&](double& o) { return zb::HBTeffBVDwarf(0.64, feh, o); }));
    f.push_back(teff([&](double& o) { return zb::HBTeffVKDwarf(1.56, feh, o); }));
    // The HB relations return a luminosity, which becomes Mbol and then Mbol - V.
    x = 0; f.push_back(zb::HBLuminosityVK(4.83, 3.27, feh, x) ? Mag(Mbol(x) - 4.83) : std::string());
    x = 0; f.push_back(zb::HBLuminosityVJ(4.83, 3.66, feh, x) ? Mag(Mbol(x) - 4.83) : std::string());
    f.push_back(teff([&](double& o) { return zb::HuangTeffBV(0.64, feh, o); }));
    double huang = 0;
    // Required to succeed because its temperature feeds the second Torres mass column.
    ASSERT_TRUE(zb::HuangTeffVK(1.56, feh, huang));
    f.push_back(Int(huang));
    const Fixed4 logg = RealToFixed(4.44);
    // Torres and Moya masses are written twice: once at the estimator's Teff B and once at the
    // Huang V-K temperature.
    x = 0; f.push_back(zb::TorresMass(t, feh, logg, x) ? Mag(x) : std::string());
    x = 0; f.push_back(zb::TorresMass(huang, feh, logg, x) ? Mag(x) : std::string());
    x = 0; f.push_back(zb::MoyaMass(t, e.Luminosity(), feh, x) ? Mag(x) : std::string());
    x = 0; f.push_back(zb::MoyaMass(huang, e.Luminosity(), feh, x) ? Mag(x) : std::string());
    std::string expected;
    for (std::size_t i = 0; i < f.size(); ++i) expected += (i ? "," : "") + f[i];
    // Every row ends with a comma after its last field.
    expected += ",";
    EXPECT_EQ(rows[0], expected);

    const auto cells = Split(rows[0]);
    // The last field has no header name: the row has one more comma than the header.
    ASSERT_EQ(cells.size(), Split(kMainHeader).size() + 1);
    const auto col = Columns(kMainHeader);
    // Worked by hand: Mbol - V, and V - Ks = 4.83 - 3.27.
    EXPECT_NEAR(std::stod(cells[col.at("BcV 1")]), std::stod(cells[col.at("Bol Mag 1")]) - 4.83, 0.0015);
    // Casagrande et al. 2010 (A&A 512, A54) put the Sun's colours on their scale at B-V 0.641 and
    // V-Ks 1.560 for Teff 5777 K; the relations agree within their scatter.
    EXPECT_NEAR(std::stod(cells[col.at("Cas B-V TEff")]), 5777.0, 40.0);
    EXPECT_NEAR(std::stod(cells[col.at("Cas V-K TEff")]), 5777.0, 40.0);
    // A black body near the Sun's temperature: its V correction is near 0, so BB BCv is near the
    // offset 4.74 - 4.862 = -0.122.
    EXPECT_NEAR(std::stod(cells[col.at("BB BCv")]), -0.122, 0.03);
    // A solar star must fill these columns, so a relation that silently drops out fails here.
    for (const char* name : {"Cas B-V TEff", "Cas V-K TEff", "HB V-K TEff", "Huang V-K TEff", "Torres Mass 1"}) {
        EXPECT_FALSE(cells[col.at(name)].empty()) << name;
    }
}

// A mid M dwarf with V, J, H and Ks: V-J 5.0, J-Ks 0.8, V-Ks 5.8.
TEST_F(EstDiagnostics, LateDwarfRowGoesToTheMFile) {
    EstimationParser e;
    Load(e, "M5V", 15.0, {.j = 10.0, .h = 9.45, .ks = 9.2, .feh = 0.0});
    ASSERT_GT(e.Luminosity(), 0.0);
    ASSERT_TRUE(WriteOne(e, "GJ 1"));
    const auto rows = Rows(kLateFile, kLateHeader);
    ASSERT_EQ(rows.size(), 1u);
    // An M5 dwarf goes only to the late-dwarf file.
    EXPECT_EQ(Rows(kMainFile, kMainHeader).size(), 0u);
    const auto cells = Split(rows[0]);
    // With "Mann Mass" present the row has every header column plus the trailing comma.
    ASSERT_EQ(cells.size(), Split(kLateHeader).size() + 1);
    EXPECT_EQ(cells.back(), "");
    const auto col = Columns(kLateHeader);
    const double mbol = Mbol(e.Luminosity());
    // The row's own bolometric correction, Mbol - V, which the comparison columns below are
    // measured against.
    const double bc1 = mbol - 15.0;
    EXPECT_EQ(cells[col.at("ID")], "GJ 1");
    EXPECT_EQ(cells[col.at("LClass")], "V");
    EXPECT_EQ(cells[col.at("V Mag")], "15.000");
    EXPECT_EQ(cells[col.at("K Mag")], "9.200");
    EXPECT_EQ(cells[col.at("Radius")], F(e.Radius(), 3));
    EXPECT_EQ(cells[col.at("V-K")], "5.800");
    EXPECT_EQ(cells[col.at("BcV 1")], Mag(bc1));
    // CKB: 1.08 x 9.2 + 2.07 - 15 = -2.994; CJB: 1.07 x 10 + 1.22 - 15 = -3.080.
    EXPECT_EQ(cells[col.at("CKB")], "-2.994");
    // The flux difference in percent between CKB and BcV 1: 100 |1 - 10^(-0.4 (CKB - BcV 1))|.
    EXPECT_EQ(cells[col.at("% BCv Diff 2")], F(100.0 * std::fabs(1.0 - std::pow(10.0, -0.4 * (-2.994 - bc1))), 2));
    EXPECT_EQ(cells[col.at("CJB")], "-3.080");
    // The reference temperature is Teff B when it was estimated, otherwise Teff A.
    const double tref = e.TeffB() > 0 ? e.TeffB() : e.TeffA();
    double tc = 0;
    ASSERT_TRUE(e.LateDwarfTeffVJ(tc));
    EXPECT_EQ(cells[col.at("C Teff")], F(tc, 0));
    EXPECT_EQ(cells[col.at("Teff Diff 2")], F(tc - tref, 0));
    // EPD compares two temperatures as a flux ratio through T^4, in percent with one decimal.
    EXPECT_EQ(cells[col.at("EPD 2")], F(100.0 * std::fabs(1.0 - std::pow(tc / tref, 4)), 1));
    double bc = 0;
    ASSERT_TRUE(zb::MannBCV(5.0, 0, bc));  // the column's definition
    EXPECT_EQ(cells[col.at("C BCv")], F(bc, 3));
    EXPECT_EQ(cells[col.at("BCv Diff")], F(std::fabs(bc - bc1), 3));
    double l = 0;
    ASSERT_TRUE(zb::DupuyLuminosity(9.2, zb::DupuyBand::kKs, l));
    // The Dupuy luminosity from Ks is written as a bolometric magnitude, and Dup BCv subtracts V
    // from it.
    EXPECT_EQ(cells[col.at("DupK Bmag")], F(Mbol(l), 3));
    EXPECT_EQ(cells[col.at("Dup BCv")], F(Mbol(l) - 15.0, 3));
    double m = 0;
    ASSERT_TRUE(zb::MannMassKs(9.2, m));
    EXPECT_EQ(cells[col.at("Mann Mass")], F(m, 3));
    // Mann et al. 2019 (ApJ 871, 63), the five-term relation without [Fe/H]: at M_Ks 9.2
    // log10 M = -0.642 - 0.208 (1.7) - 8.43e-4 (1.7)^2 + 7.87e-3 (1.7)^3 + 1.42e-4 (1.7)^4
    // - 2.13e-4 (1.7)^5 = -0.961, a mass of 0.109 (worked by hand).
    EXPECT_NEAR(m, 0.109, 0.002);
    double lh = 0;
    ASSERT_TRUE(zb::DupuyLuminosity(9.45, zb::DupuyBand::kH, lh));
    EXPECT_EQ(cells[col.at("DupH Bmag")], F(Mbol(lh), 3));
    EXPECT_EQ(cells[col.at("Dup BC")], F(Mbol(lh) - 15.0, 3));
    double tcas = 0;
    ASSERT_TRUE(zb::CasagrandeMDwarfTeff(5.8, tcas));
    EXPECT_EQ(cells[col.at("Casa TEff")], F(tcas, 0));
    // Casagrande's M-dwarf temperature gets the same T^4 percentage against the reference
    // temperature.
    EXPECT_EQ(cells[col.at("Casa EPD")], F(100.0 * std::fabs(1.0 - std::pow(tcas / tref, 4)), 1));
    // V-Ks 5.8 lies past the Boyajian relation.
    EXPECT_EQ(cells[col.at("Byj TEff")], "");
    EXPECT_EQ(cells[col.at("Byj EPD")], "");
}

// Without V, every column that needs V stays empty, while the Ks columns are still written.
TEST_F(EstDiagnostics, LateDwarfWithKsButNoVHasEmptyVColumns) {
    EstimationParser e;
    Load(e, "M8V", kNone, {.j = 11.3, .h = 10.7, .ks = 10.3, .feh = 0.0});
    ASSERT_GT(e.Luminosity(), 0.0);
    ASSERT_TRUE(WriteOne(e, "LP 1"));
    const auto rows = Rows(kLateFile, kLateHeader);
    ASSERT_EQ(rows.size(), 1u);
    const auto cells = Split(rows[0]);
    const auto col = Columns(kLateHeader);
    for (const char* name : {"V Mag", "BcV 1", "V-K", "V-K TEff", "CKB", "Dup BCv", "% BCv Diff 2", "CJB", "C BCv"}) {
        EXPECT_EQ(cells[col.at(name)], "") << name;
    }
    EXPECT_EQ(cells[col.at("K Mag")], "10.300");
    double l = 0;
    ASSERT_TRUE(zb::DupuyLuminosity(10.3, zb::DupuyBand::kKs, l));
    EXPECT_EQ(cells[col.at("DupK Bmag")], F(Mbol(l), 3));
}

TEST_F(EstDiagnostics, LateDwarfWithNeitherKsNorVWritesNoRow) {
    EstimationParser e;
    Load(e, "M8V", kNone, {.h = 10.7, .feh = 0.0});
    ASSERT_GT(e.Luminosity(), 0.0);  // from H alone: only the missing V and Ks refuse the row
    EXPECT_FALSE(WriteOne(e, "LP 2"));
    ExpectOnlyHeaders();
}

// A negative luminosity means none was estimated, and such a star gets no row.
TEST_F(EstDiagnostics, NoRowWithoutALuminosity) {
    EstimationParser e;
    Load(e, "G2V", kNone, {.b = 5.47, .feh = 0.0});
    ASSERT_LT(e.Luminosity(), 0.0);
    EXPECT_FALSE(WriteOne(e, "dark"));
    ExpectOnlyHeaders();
}

// A type text starting with "?" is refused whatever was estimated.
TEST_F(EstDiagnostics, NoRowForAQueriedType) {
    EstimationParser e;
    e.SetFromAbsoluteV(4.83, "?M3V", false, 0);
    EXPECT_FALSE(WriteOne(e, "q1"));
    // A queried type text left beside an estimated luminosity (the kept inputs put back after a
    // trial) still writes nothing.
    EstimationParser g;
    g.SetFromAbsoluteV(4.83, "?G2V", false, 0);
    g.SaveInputs();
    Load(g, "G2V", 4.83, {.b = 5.47, .ks = 3.27, .feh = 0.0});
    // The Load in between sets a luminosity; RestoreInputs brings back only the queried text, so
    // the refusal rests on the text alone.
    g.RestoreInputs();
    ASSERT_EQ(g.SpectralTypeText(), "?G2V");
    ASSERT_GT(g.Luminosity(), 0.0);
    EXPECT_FALSE(WriteOne(g, "q2"));
    ExpectOnlyHeaders();
}

TEST_F(EstDiagnostics, WhiteDwarfRowHasAFourDecimalRadius) {
    EstimationParser e;
    e.SetFromAbsoluteV(13.1, "DA7", false, 0);
    ASSERT_GT(e.Luminosity(), 0.0);
    // The white-dwarf file writes the radius with four decimals, where the main file uses three.
    ASSERT_GT(e.Radius(), 0.0);
    ASSERT_TRUE(WriteOne(e, "WD 1"));
    const auto rows = Rows(kWhiteDwarfFile, kWhiteDwarfHeader);
    ASSERT_EQ(rows.size(), 1u);
    const auto cells = Split(rows[0]);
    ASSERT_EQ(cells.size(), Split(kWhiteDwarfHeader).size() + 1);
    const auto col = Columns(kWhiteDwarfHeader);
    EXPECT_EQ(cells[col.at("LClass")], "WD");
    EXPECT_EQ(cells[col.at("TEff A")], "7200");  // 50400 / 7
    const std::string radius = cells[col.at("Radius")];
    ASSERT_NE(radius.find('.'), std::string::npos);
    EXPECT_EQ(radius.size() - radius.find('.') - 1, 4u);
    EXPECT_EQ(radius, F(e.Radius(), 4));
    // Z Mass 1 is the mass from the radius relation, with two decimals.
    EXPECT_EQ(cells[col.at("Z Mass 1")], F(zb::WDMassFromRadius(e.Radius(), false), 2));
    double bc = 0, ratio = 0;
    // The hydrogen model (true) at log g 8.0 gives the V correction and a ratio; the radius
    // divided by that ratio is the black-body radius, whose tabulated mass is ZMass 2.
    ASSERT_TRUE(zb::WhiteDwarfModels().Lookup(true, RealToFixed(8.0), 7200.0, bc, ratio));
    EXPECT_EQ(cells[col.at("BCv")], F(bc, 3));
    EXPECT_EQ(cells[col.at("Blackbody Radius")], F(e.Radius() / ratio, 4));
    double m = 0;
    ASSERT_TRUE(zb::WDMassFromRadiusTable(e.Radius() / ratio, m));
    EXPECT_EQ(cells[col.at("ZMass 2")], F(m, 2));
    // A hydrogen white dwarf of about 7200 K with an absolute V near 13.1 is a typical one of
    // about 0.6 solar masses (Bergeron et al. 2001 cooling sequences).
    EXPECT_NEAR(std::stod(cells[col.at("ZMass 2")]), 0.6, 0.15);
}

TEST_F(EstDiagnostics, HeliumWhiteDwarfUsesTheHeliumModelWhateverTheAtmosphereSetting) {
    EstimationParser e;
    e.SetFromAbsoluteV(12.0, "DB5", false, 1);  // the estimate itself is told hydrogen
    ASSERT_GT(e.Luminosity(), 0.0);
    ASSERT_TRUE(WriteOne(e, "WD 2"));
    const auto rows = Rows(kWhiteDwarfFile, kWhiteDwarfHeader);
    ASSERT_EQ(rows.size(), 1u);
    const auto cells = Split(rows[0]);
    const auto col = Columns(kWhiteDwarfHeader);
    // A DB5 type gives 50400 / 5 = 10080 K.
    const double teff = 50400.0 / 5.0;
    double he = 0, hy = 0, ratio = 0;
    ASSERT_TRUE(zb::WhiteDwarfModels().Lookup(false, RealToFixed(8.0), teff, he, ratio));
    ASSERT_TRUE(zb::WhiteDwarfModels().Lookup(true, RealToFixed(8.0), teff, hy, ratio));
    // Without this check, a column filled from either model would pass.
    ASSERT_NE(F(he, 3), F(hy, 3));  // the two models differ here
    EXPECT_EQ(cells[col.at("BCv")], F(he, 3));
}

TEST_F(EstDiagnostics, WhiteDwarfWithoutARadiusHasNoRadiusMass) {
    EstimationParser e;
    e.SetFromAbsoluteV(12.0, "DA7", false, 0);
    ASSERT_GT(e.Luminosity(), 0.0);
    // A failed re-parse leaves the luminosity but no radius can be estimated.
    e.ParseSpectralType("DA", false);
    EXPECT_FALSE(e.EstimateRadius());
    ASSERT_LT(e.Radius(), 0.0);
    ASSERT_GT(e.Luminosity(), 0.0);
    ASSERT_TRUE(WriteOne(e, "WD 3"));
    const auto rows = Rows(kWhiteDwarfFile, kWhiteDwarfHeader);
    ASSERT_EQ(rows.size(), 1u);
    const auto cells = Split(rows[0]);
    const auto col = Columns(kWhiteDwarfHeader);
    // The unset radius is written as -1 with four decimals rather than left empty, while both mass
    // columns stay empty.
    EXPECT_EQ(cells[col.at("Radius")], "-1.0000");
    EXPECT_EQ(cells[col.at("Z Mass 1")], "");
    EXPECT_EQ(cells[col.at("ZMass 2")], "");
}

TEST_F(EstDiagnostics, GiantRowGoesToTheGFile) {
    EstimationParser e;
    // A K0 giant: B-V 1.00, V-J 1.65, V-H 2.20, V-Ks 2.30.
    Load(e, "K0III", 0.7, {.b = 1.7, .j = -0.95, .h = -1.5, .ks = -1.6, .feh = 0.0});
    ASSERT_GT(e.Luminosity(), 0.0);
    ASSERT_TRUE(WriteOne(e, "Giant"));
    const auto rows = Rows(kGiantFile, kGiantHeader);
    ASSERT_EQ(rows.size(), 1u);
    const auto cells = Split(rows[0]);
    // Unlike the other files, a giant row has exactly as many cells as its header.
    ASSERT_EQ(cells.size(), Split(kGiantHeader).size());
    const auto col = Columns(kGiantHeader);
    EXPECT_EQ(cells[col.at("LClass")], "III");
    EXPECT_EQ(cells[col.at("TEff A")], "4720");  // K0 III in the giant temperature table
    EXPECT_EQ(cells[col.at("V-K")], "2.300");
    EXPECT_EQ(cells[col.at("Radius")], F(e.Radius(), 4));
    EXPECT_EQ(cells[col.at("SatK")], "F");
    double ta = 0;
    ASSERT_TRUE(zb::AlonsoGiantTeffVK(2.3, 0, ta));
    EXPECT_EQ(cells[col.at("Alonso TEff")], Int(ta));
    // Alonso et al. 1999: V-K 2.3 is a giant near 4700 K.
    EXPECT_NEAR(ta, 4700.0, 150.0);
    double bc = 0;
    EXPECT_EQ(cells[col.at("Alonso BCv")], zb::AlonsoGiantBC(ta, 0, bc) ? F(bc, 3) : std::string());
    // TEff EPD compares the Alonso temperature with the table's 4720 K through T^4, here with
    // three decimals.
    EXPECT_EQ(cells[col.at("TEff EPD")], F(100.0 * std::fabs(1.0 - std::pow(ta / 4720.0, 4)), 3));
    double t = 0;
    ASSERT_TRUE(zb::HuangTeffVHGiant(2.2, 0, t));
    EXPECT_EQ(cells[col.at("Huang V-H TEff")], Int(t));
}

// A star's inputs, with the file its row must reach and the LClass text the row must show.
struct RoutingCase {
    std::string type;
    bool young;
    double v;
    Photometry p;
    const char* file;
    std::string lclass;
};

TEST_F(EstDiagnostics, RowsGoToTheFileOfTheirKind) {
    // Young stars are written with the class PMS in the main or late file. For K9 and K6, J
    // decides between the files when present, and the subtype decides when J is missing.
    const std::vector<RoutingCase> cases = {
        {"G5V", true, 5.2, {.b = 5.9, .j = 3.9, .ks = 3.5, .feh = 0.0}, kMainFile, "PMS"},
        {"M2V", true, 10.0, {.j = 6.5, .h = 5.9, .ks = 5.7, .feh = 0.0}, kLateFile, "PMS"},
        {"K0III", false, 0.7, {.b = 1.7, .ks = -1.6, .feh = 0.0}, kGiantFile, "III"},
        {"K9V", false, 8.7, {.j = 6.0, .ks = 5.2, .feh = 0.0}, kLateFile, "V"},  // V-J 2.7
        {"K9V", false, 8.6, {.ks = 5.2, .feh = 0.0}, kLateFile, "V"},            // no J: subtype past 6.5
        {"K6V", false, 8.6, {.ks = 5.2, .feh = 0.0}, kMainFile, "V"},            // no J: subtype 6
        {"K2V", false, 6.2, {.b = 7.1, .j = 4.6, .ks = 4.0, .feh = 0.0}, kMainFile, "V"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + (c.young ? " young" : ""));
        EstimationParser e;
        Load(e, c.type, c.v, c.p, c.young);
        ASSERT_GT(e.Luminosity(), 0.0);
        ASSERT_TRUE(WriteOne(e, "S"));
        int found = 0;
        for (const char* name : {kMainFile, kLateFile, kWhiteDwarfFile, kGiantFile}) {
            const std::string text = File(name);
            const std::size_t eol = text.find("\r\n");
            // The text after the header line; it is empty when the file got no row.
            const std::string rest = text.substr(eol + 2);
            if (rest.empty()) continue;
            ++found;
            EXPECT_STREQ(name, c.file);
            EXPECT_TRUE(rest.starts_with("S," + c.type + "," + c.lclass + ",")) << rest;
        }
        // Each row goes to exactly one file.
        EXPECT_EQ(found, 1);
    }
}

TEST_F(EstDiagnostics, NumbersIgnoreTheLocale) {
    EstimationParser e;
    Load(e, "G2V", 4.83, {.b = 5.47, .ks = 3.27, .feh = 0.0});
    std::string plain;
    {
        ASSERT_TRUE(WriteOne(e, "x"));
        plain = File(kMainFile);
    }
    zbtest::DecimalCommaLocale comma;
    // Skipped where no decimal-comma locale exists; the first row, written before the locale was
    // set, is the reference.
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale installed";
    ASSERT_TRUE(WriteOne(e, "x"));
    // WriteOne truncates before writing, so the two files compare whole.
    EXPECT_EQ(File(kMainFile), plain);
    EXPECT_NE(plain.find("4.830"), std::string::npos);
}

// ---- Failures ----

TEST_F(EstDiagnostics, MissingFolderIsReportedAndLeavesNothingOpen) {
    const int before = OpenDescriptorCount();
    EstimationDiagnostics d;
    try {
        // The first file in the missing folder fails to open, and the error names it.
        d.Open(dir_ / "no such folder");
        FAIL() << "opening in a missing folder must throw";
    } catch (const DiagnosticFileError& err) {
        EXPECT_NE(std::string(err.what()).find("estdata.csv"), std::string::npos) << err.what();
    }
    // The failed Open leaves the object closed and reusable, with no descriptor held.
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), before);
    // The object is usable afterwards.
    EXPECT_TRUE(d.Open(dir_));
    d.Close();
    ExpectOnlyHeaders();
}

TEST_F(EstDiagnostics, ReadOnlyFileIsReportedAndClosesTheOthers) {
    std::ofstream(dir_ / kLateFile) << "locked\n";
    // The late file is made read-only. It is not the first to open, so Open must also close the
    // main file it had already opened.
    fs::permissions(dir_ / kLateFile, fs::perms::owner_read, fs::perm_options::replace);
    // Root can write read-only files, so the test is skipped there.
    if (::access((dir_ / kLateFile).c_str(), W_OK) == 0) GTEST_SKIP() << "read-only files are writable here (root)";
    const int before = OpenDescriptorCount();
    EstimationDiagnostics d;
    try {
        d.Open(dir_);
        FAIL() << "a read-only file must be reported";
    } catch (const DiagnosticFileError& err) {
        EXPECT_NE(std::string(err.what()).find("estdata_m.csv"), std::string::npos) << err.what();
    }
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), before);
    // The refused file keeps its old contents and is not truncated.
    EXPECT_EQ(File(kLateFile), "locked\n");
}

TEST_F(EstDiagnostics, FailedHeaderWriteIsReportedAndClosesEveryFile) {
    // /dev/full takes the file open but refuses every write.
    std::error_code ec;
    // Only the giant file is redirected to /dev/full, so its header write is the one that fails.
    fs::create_symlink("/dev/full", dir_ / kGiantFile, ec);
    if (ec || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    const int before = OpenDescriptorCount();
    EstimationDiagnostics d;
    try {
        d.Open(dir_);
        FAIL() << "a header that cannot be written must be reported";
    } catch (const DiagnosticFileError& err) {
        EXPECT_NE(std::string(err.what()).find("estdata_g.csv"), std::string::npos) << err.what();
    }
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), before);
    // The link is removed here so the folder holds only plain files when TearDown runs.
    fs::remove(dir_ / kGiantFile);
}

TEST_F(EstDiagnostics, FailedRowWriteIsReportedAndClosesEveryFile) {
    EstimationParser e;
    Load(e, "G2V", 4.83, {.b = 5.47, .ks = 3.27, .feh = 0.0});
    const int before = OpenDescriptorCount();
    EstimationDiagnostics d;
    ASSERT_TRUE(d.Open(dir_));
    bool threw = false;
    {
        // Room for the header, not for a row after it.
        zbtest::FileSizeLimit limit(kMainHeader.size() + 2 + 20);
        if (!limit.Ok()) GTEST_SKIP() << "cannot lower the file-size limit";
        try {
            d.WriteDiagnosticRow(e, "too big");
        } catch (const DiagnosticFileError& err) {
            threw = true;
            EXPECT_NE(std::string(err.what()).find("estdata.csv"), std::string::npos) << err.what();
        }
    }
    EXPECT_TRUE(threw);
    // After a failed write the object is closed, so later writes return false and Close returns
    // true.
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(OpenDescriptorCount(), before);
    EXPECT_FALSE(d.WriteDiagnosticRow(e, "after"));
    EXPECT_TRUE(d.Close());
}

// ---- Rows of a whole system ----

TEST_F(EstDiagnostics, SystemRowsGoToTheirFilesNamedByIdOrLetter) {
    // Installs the maker that gives the system's stars EstimationParser estimators; Reestimate
    // below builds them before any row is written.
    zb::InstallEstimationParserMaker();
    zb::StarSystem sys(12, false);
    ASSERT_TRUE(sys.SetMainName("Wide Pair"));
    // The parallax of 100 mas puts the system at 10 pc, so the magnitudes set here are also
    // absolute ones.
    ASSERT_TRUE(sys.GetLocation()->SetParallax(kTenParsecs, 0.1));
    auto& a = static_cast<zb::StarInfo&>(*sys.GetStar(1));
    ASSERT_TRUE(a.SetSpectralType("G2V"));
    ASSERT_TRUE(a.SetVisualMagnitude(4.83));
    ASSERT_TRUE(a.NamesOrCreate().Add("HD 1"));
    a.FluxesOrCreate() = Record({.b = 5.47, .ic = 4.13, .j = 3.66, .h = 3.32, .ks = 3.27, .feh = 0.0, .logG = 4.44});
    zb::StarInfo& b = sys.AddStar();
    ASSERT_TRUE(b.SetSpectralType("M5V"));
    ASSERT_TRUE(b.SetVisualMagnitude(15.0));
    zb::StarInfo& c = sys.AddStar();  // a queried type gives no row
    ASSERT_TRUE(c.SetSpectralType("?"));
    sys.AddBrownDwarf();  // no estimator at all
    sys.Reestimate(0, false);
    ASSERT_NE(zb::EstimatorOf(a, false), nullptr);
    ASSERT_GT(zb::EstimatorOf(a, false)->Luminosity(), 0.0);

    EstimationDiagnostics d;
    ASSERT_TRUE(d.Open(dir_));
    // Two rows: A and B. C has a queried type and the brown dwarf has no estimator.
    EXPECT_EQ(zb::WriteEstimatorDataRows(sys, d), 2);
    ASSERT_TRUE(d.Close());
    const auto main = Rows(kMainFile, kMainHeader);
    ASSERT_EQ(main.size(), 1u);
    // A row is named by the star's own name when it has one.
    EXPECT_EQ(main[0].substr(0, 9), "HD 1,G2V,");
    const auto late = Rows(kLateFile, kLateHeader);
    ASSERT_EQ(late.size(), 1u);
    // An unnamed star is named by the system name plus its letter.
    EXPECT_EQ(late[0].substr(0, 16), "Wide Pair B,M5V,");
}

}  // namespace
