// The Plorex list and the Gravimap table written from a small hand-built list.
//
// Positions are chosen on the axes of the galactic frame, so that every coordinate can be
// worked out by hand: the north galactic pole at RA 192.85948 deg, Dec +27.12825 deg and the
// galactic centre at RA 266.40499 deg, Dec -28.93617 deg (J2000; the Hipparcos definition,
// ESA 1997, The Hipparcos and Tycho Catalogues, vol. 1, sec. 1.5.3). Distances are
// 3261.56378 / parallax(mas) light years (1 pc = 3.26156378 ly). Equatorial x, y, z are
// d cos(Dec) cos(RA), d cos(Dec) sin(RA), d sin(Dec), worked out with a calculator; Gravimap
// coordinates are (-y, z, -x) of the galactic frame, so the pole lies at (0, d, 0) and the
// centre at (0, 0, -d).
#include "sysoutput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "namingtables.h"
#include "newlocation.h"
#include "star_names.h"
#include "starestimator.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::StarInfo;
using zb::StarSystem;

constexpr double kPoleRA = 192.85948, kPoleDec = 27.12825;
constexpr double kCentreRA = 266.40499, kCentreDec = -28.93617;

int ConstellationNumber(std::string_view latinName) {
    for (int n = 1; n <= zb::kConstellationCount; ++n)
        if (zb::ConstellationNames[static_cast<std::size_t>(n - 1)].name == latinName) return n;
    return 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zb_export_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder_, ignored);
    }

    StarSystem& NewSystem(bool brownDwarf, const char* name, double ra, double dec, double parallax, double error,
                          const char* constellation) {
        list_.AddNewSystem(brownDwarf);
        StarSystem& s = *list_.SystemAt(list_.SystemCount() - 1);
        EXPECT_TRUE(s.SetMainName(name));
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, ra, dec));
        EXPECT_TRUE(s.GetLocation()->SetParallax(parallax, error));
        s.GetLocation()->SetUncertain(false);
        EXPECT_TRUE(s.SetConstellation(ConstellationNumber(constellation)));
        return s;
    }
    static void SetStar(StarInfo& star, const char* letter, const char* type, const char* mass, const char* diameter,
                        const char* luminosity) {
        EXPECT_TRUE(star.SetComponent(letter));
        EXPECT_TRUE(star.SetSpectralType(type));
        EXPECT_TRUE(star.ExtraDataOrCreate().SetMass(mass, "0"));
        EXPECT_TRUE(star.ExtraDataOrCreate().SetDiameter(diameter, "0"));
        EXPECT_TRUE(star.ExtraDataOrCreate().SetLuminosity(luminosity, "0"));
    }

    // The Sun; a single star whose name holds "/" and "," (parallax 100 +- 0.5 mas); a system
    // of a star with its own location and a brown dwarf without one (125 +- 10 mas); a single
    // brown dwarf whose name holds "/" (200 +- 1 mas); a star whose parallax is twice its
    // error (50 +- 25 mas).
    void BuildList() {
        StarSystem& kappa = NewSystem(false, "Kappa/Lambda, Mu", kPoleRA, kPoleDec, 100.0, 0.5, "Coma Berenices");
        SetStar(static_cast<StarInfo&>(*kappa.GetStar(1)), "", "G5V", "0.9", "0.95", "0.7");
        kappa.RecomputeEstimates();

        StarSystem& twin = NewSystem(false, "Twin", kCentreRA, kCentreDec, 125.0, 10.0, "Sagittarius");
        auto& a = static_cast<StarInfo&>(*twin.GetStar(1));
        SetStar(a, "A", "M0V", "0.6", "0.62", "0.07");
        ASSERT_TRUE(a.SetLocationCopy(twin.GetLocation(), false));
        ASSERT_TRUE(a.GetLocation()->SetParallax(125.01, 0.5));
        zb::BrownDwarfInfo& b = twin.AddBrownDwarf();
        EXPECT_TRUE(b.SetComponent("B"));
        EXPECT_TRUE(b.SetSpectralType("T5"));
        twin.RecomputeEstimates();

        StarSystem& dim = NewSystem(true, "Dim/Dwarf", kPoleRA, kPoleDec, 200.0, 1.0, "Coma Berenices");
        auto& dwarf = static_cast<zb::BrownDwarfInfo&>(*dim.GetStar(1));
        EXPECT_TRUE(dwarf.SetComponent(""));
        EXPECT_TRUE(dwarf.SetSpectralType("L5"));
        EXPECT_TRUE(dwarf.SetMass("50", "5"));

        StarSystem& faint = NewSystem(false, "Faint", kCentreRA, kCentreDec, 50.0, 25.0, "Sagittarius");
        SetStar(static_cast<StarInfo&>(*faint.GetStar(1)), "", "M5V", "0.15", "0.2", "0.003");
        faint.RecomputeEstimates();
    }

    void ExpectLines(const std::string& text, const std::vector<std::string>& expected) {
        const std::vector<std::string> lines = Lines(text);
        ASSERT_EQ(lines.size(), expected.size()) << text;
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }

    std::filesystem::path folder_;
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zb::SysOutParams params_;
};

TEST_F(ExportTest, PlorexListOfTheHandBuiltList) {
    BuildList();
    const std::string file = (folder_ / "list.lst").string();
    zb::WritePlorexList(list_, file, params_);
    const std::string bytes = ReadBytes(file);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    ExpectLines(bytes, {
        // The Sun's fixed line.
        "Sol/Sol/0/G2V/1///0,0,0",
        // 100 +- 0.5 mas: two-sigma spread |1/99 - 1/101| x 3261.56378 = 0.652 ly, one "?".
        // "/" in the name becomes "|"; the empty component letter leaves a trailing space.
        // d = 32.6156 ly at the galactic pole: x = d cos 27.12825 cos 192.85948 = -28.2995,
        // y = -6.4604, z = d sin 27.12825 = 14.8722. Mass from the extra data.
        "Kappa|Lambda, Mu ?/Kappa|Lambda, Mu /32.6156/G5V/0.9/Coma Berenices//-28.2995,-6.4604,14.8722",
        // 125 +- 10 mas: |1/105 - 1/145| x 3261.56378 = 8.57 ly: four "?". Component A's own
        // location at 125.01 mas: 26.0904 ly; x,y,z at RA 266.40499, Dec -28.93617.
        "Twin (2) ????/Twin A/26.0904/M0V/0.6/Sagittarius//-1.4317,-22.7883,-12.6235",
        // The brown dwarf without a location of its own is placed at the system: 26.0925 ly.
        // An unknown mass (0 Jupiter masses) is written 0.04.
        "/Twin B/26.0925/T5/0.04/Sagittarius//-1.4318,-22.7902,-12.6245",
        // 200 +- 1 mas: |1/198 - 1/202| x 3261.56378 = 0.326 ly, one "?". A brown dwarf's name
        // shows "/" as a space; 50 Jupiter masses / 1047.56 = 0.0477 -> 0.048.
        "Dim|Dwarf ?/Dim Dwarf /16.3078/L5/0.048/Coma Berenices//-14.1497,-3.2302,7.4361",
        // 50 +- 25 mas: the parallax is twice its error, the spread unbounded: five "?".
        "Faint ?????/Faint /65.2313/M5V/0.15/Sagittarius//-3.5796,-56.9754,-31.5612",
    });
}

TEST_F(ExportTest, GravimapTableOfTheHandBuiltList) {
    BuildList();
    const std::string file = (folder_ / "list.csv").string();
    zb::WriteGravimapCsv(list_, file, params_);
    ExpectLines(ReadBytes(file), {
        "Star,10001,Sol,0,0,0,1,1,1,G2V,,Dist to Sol :0 LY",
        // The name keeps "/" but its "," becomes ";" so that the columns never shift. At the
        // galactic pole the Gravimap position is (0, d, 0); the note has d with 3 decimals.
        "Star,10002,Kappa/Lambda; Mu,0.0000,32.6156,0.0000,0.9,0.95,0.7,G5V,,Dist to Sol :32.616 LY",
        // At the galactic centre the system lies at (0, 0, -d). The header's note is that of
        // component A (26.090 ly, its own location).
        "Multiple,10003,Twin (2) ????,0.0000,0.0000,-26.0925,,,,,,Dist to Sol :26.090 LY Catalog IDs : ",
        // A is 1000/125 - 1000/125.01 = 0.00063995 pc nearer than the system position, along
        // the line towards the centre: 0.00063995 x 206264.8 = 132.0 AU in +Z.
        "Star,10003,Twin A,0.0,0.0,132.0,0.6,0.62,0.07,M0V,,Dist to Sol :26.090 LY ",
        // B has no location of its own: the placeholder of the second component.
        "Star,10003,Twin B,5,0,0,0.04,0.1,0.0000001,T5,,Dist to Sol :26.093 LY",
        "Star,10004,Dim/Dwarf,0.0000,16.3078,0.0000,0.048,0.1,0.0000001,L5,,Dist to Sol :16.308 LY",
        "Star,10005,Faint,0.0000,0.0000,-65.2313,0.15,0.2,0.003,M5V,,Dist to Sol :65.231 LY",
    });
}

}  // namespace
