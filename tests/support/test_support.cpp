#include "test_support.h"

#include <gtest/gtest.h>

#include "constellation.h"
#include "df_strings.h"
#include "estimatormaker.h"
#include "gaiadr2base.h"
#include "linereader.h"
#include "newlocation.h"
#include "catalogue.h"
#include "starlist.h"
#include "starsystem.h"
#include "tgas.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace zbtest {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

DecimalCommaLocale::DecimalCommaLocale() {
    const char* old = std::setlocale(LC_ALL, nullptr);
    old_ = old ? old : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        if (std::setlocale(LC_ALL, name)) {
            try {
                std::locale::global(std::locale(name));
            } catch (const std::exception&) {
            }
            available_ = true;
            break;
        }
    }
}

DecimalCommaLocale::~DecimalCommaLocale() {
    std::setlocale(LC_ALL, old_.c_str());
    std::locale::global(std::locale::classic());
}

void InstallComponentTables() {
    zb::InstallEstimationParserMaker();
    zb::LoadConstellations(std::string(ZORBET_DATA_DIR) + "/constellations.dat");
}

void PlaceInPegasusByPisces(zb::StarSystem& system) {
    ASSERT_NE(system.GetLocation(), nullptr);
    ASSERT_TRUE(system.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, kPegasusRA, kBoundaryDec));
    system.TakePositionConstellation();
    ASSERT_EQ(system.Constellation(), kPegasus);
}

void MakeTenUrsaeMajoris(zb::StarSystem& system) {
    ASSERT_NE(system.GetLocation(), nullptr);
    ASSERT_TRUE(system.GetLocation()->SetRADecText(zb::Epoch::J2000, kTenUMaRA, kTenUMaDec));
    ASSERT_EQ(zb::SkyBounds().FindConstellation(kTenUMaRADegrees, kTenUMaDecDegrees, zb::Epoch::J2000), kLynx);
    ASSERT_TRUE(system.SetConstellation(kUrsaMajor));
    ASSERT_TRUE(system.SetFlamsteedNumber(10));
    ASSERT_TRUE(system.SetPreferredName(3));
    ASSERT_EQ(system.DisplayName(), "10 Ursae Majoris");
}

std::string Written(const zb::StarSystem& system) {
    std::string out;
    system.WriteToFile(out);
    return out;
}

std::unique_ptr<zb::StarSystem> ReadSystem(const std::string& text) {
    auto system = std::make_unique<zb::StarSystem>(1, false);
    zb::TextLines lines(text);
    system->ReadFromFile(lines);
    return system;
}

std::string GeneratedListText(int count) {
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);
    for (int k = 0; k < count; ++k) {
        list.AddNewSystem(false);
        zb::StarSystem& s = *list.ShownSystem(list.CurrentIndex());
        s.SetMainName("Generated " + std::to_string(k));
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, (k * 7) % 360, (k % 160) - 80.0));
        EXPECT_TRUE(s.GetLocation()->SetParallax(20.0 + k % 300, 1.0));
    }
    return list.FileText();
}

std::vector<zb::TGASData*> OneUnmatchedTGASRow(zb::TGASCollection& tgas, const TempDir& folder) {
    const std::string file = folder.File("rows.csv");
    WriteWholeFile(file, std::string(zb::kReducedTGASHeader) +
                             "\r\n1,,10.5,0.25,20.25,0.2,80.0,0.3,100.0,1.0,-50.0,0.8,False\r\n");
    tgas.LoadReducedCSV(file);
    std::vector<zb::TGASData*> rows;
    EXPECT_TRUE(tgas.StartUnmatchedNear(0.010));
    while (zb::TGASData* row = tgas.NextUnmatchedNear()) rows.push_back(row);
    return rows;
}

std::string BarnardGaiaDR2Line(const std::string& variability) {
    return
        "4472832130942575872;F;F;F;F;F;"
        "J17574849+0441405;87937;425-2502-1;1237660962929279132;N2FF000011;4066346548930312457;"
        "J175749.27+044141.0;473-305889;J175749.2+044141;12345678;113622694520553740;"
        "269.4520769;0.033;+04.6933649;0.026;546.9759;0.0401;-801.551;0.064;10362.394;0.054;-110.51;0.18;"
        "031.0087000;+14.0626000;"
        "+09.0000;0.0002;+10.5000;0.0005;+08.0000;0.0004;"
        "3278;0.1234;0.0567;0.0035;0.1900;" +
        variability;
}

zb::GaiaDR2Star BarnardGaiaDR2(const std::string& variability) {
    const std::string line = BarnardGaiaDR2Line(variability);
    zb::GaiaDR2Star star;
    if (!star.FromLine(line)) throw std::runtime_error("Barnard's Gaia DR2 line did not read");
    return star;
}

zb::GaiaDR2Star BarnardGaiaDR2At(double raDeg, double decDeg, double parallaxError) {
    std::string line = BarnardGaiaDR2Line("");
    const std::string from = "269.4520769;0.033;+04.6933649;0.026;546.9759;0.0401";
    const std::string to = zb::FormatReal(raDeg, 7) + ";0.033;+" + zb::FormatReal(decDeg, 7) + ";0.026;546.9759;" +
                           zb::FormatReal(parallaxError, 4);
    line.replace(line.find(from), from.size(), to);
    zb::GaiaDR2Star source;
    if (!source.FromLine(line)) throw std::runtime_error("the moved source did not read");
    return source;
}

const std::string kBarnardArchiveRow =
    "4472832130942575872,269.4520769,0.0331,4.6933649,0.0263,546.9759,0.0401,-801.551,0.064,10362.394,0.054,"
    "31.0087,14.0626,6,4.0,5000,9.0,2000,10.5,3000,8.0,1.2,-110.51,0.18,NOT_AVAILABLE,,,3277.6,0.1234,0.0567,"
    "0.19,0.0035,425-2502-1,0.1,17574849+0441405,0.2,87937,0.05,J175749.27+044141.0,0.3,12345678,0.3,"
    "N2FF000011,0.1,113622694520553740,0.2,4066346548930312457,0.1,J175749.2+044141,0.4,1237660962929279132,0.3,"
    "URAT1-473305889,0.1";

std::string FixturePath(const std::string& name) { return std::string(ZORBET_FIXTURES_DIR) + "/" + name; }

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TempDir::TempDir(const std::string& stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::size_t TempDir::EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator(path_), std::filesystem::directory_iterator()));
}

ScratchUserFolders::ScratchUserFolders() : folder_("zb-user") {
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                                 "XDG_RUNTIME_DIR"}) {
        const std::filesystem::path folder = folder_.Path() / variable;
        std::filesystem::create_directory(folder);
        // The runtime folder must be the user's alone, or Qt makes one of its own elsewhere.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::setenv(variable, folder.c_str(), 1);
    }
}

int ClosedLoopbackPort() {
    // A port the kernel hands out and that is closed again at once.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    oldSoft_ = limit.rlim_cur;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(oldSoft_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace zbtest
