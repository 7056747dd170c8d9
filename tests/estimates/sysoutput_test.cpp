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

#include "df_strings.h"
#include "namingtables.h"
#include "newlocation.h"
#include "star_names.h"
#include "starestimator.h"
#include "test_doubles.h"
#include "export_test_support.h"
#include "test_support.h"

namespace {

using exporttest::ConstellationNumber;
using exporttest::kCentreDec;
using exporttest::kCentreRA;
using exporttest::kPoleDec;
using exporttest::kPoleRA;
using exporttest::Lines;

using zb::StarInfo;
using zb::StarSystem;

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
        EXPECT_TRUE(kappa.GetNames()->Add("GJ 1245 A/B"));
        EXPECT_TRUE(kappa.GetNames()->Add("Hip 12345"));
        kappa.Reestimate(0, false);

        StarSystem& twin = NewSystem(false, "Twin", kCentreRA, kCentreDec, 125.0, 10.0, "Sagittarius");
        auto& a = static_cast<StarInfo&>(*twin.GetStar(1));
        SetStar(a, "A", "M0V", "0.6", "0.62", "0.07");
        ASSERT_TRUE(a.SetLocationCopy(twin.GetLocation(), false));
        ASSERT_TRUE(a.GetLocation()->SetParallax(125.01, 0.5));
        zb::BrownDwarfInfo& b = twin.AddBrownDwarf();
        EXPECT_TRUE(b.SetComponent("B"));
        EXPECT_TRUE(b.SetSpectralType("T5"));
        twin.Reestimate(0, false);

        StarSystem& dim = NewSystem(true, "Dim/Dwarf", kPoleRA, kPoleDec, 200.0, 1.0, "Coma Berenices");
        auto& dwarf = static_cast<zb::BrownDwarfInfo&>(*dim.GetStar(1));
        EXPECT_TRUE(dwarf.SetComponent(""));
        EXPECT_TRUE(dwarf.SetSpectralType("L5"));
        EXPECT_TRUE(dwarf.SetMass("50", "5"));

        StarSystem& faint = NewSystem(false, "Faint", kCentreRA, kCentreDec, 50.0, 25.0, "Sagittarius");
        SetStar(static_cast<StarInfo&>(*faint.GetStar(1)), "", "M5V", "0.15", "0.2", "0.003");
        faint.Reestimate(0, false);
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
        // y = -6.4604, z = d sin 27.12825 = 14.8722. Mass from the extra data. The identifier's
        // "/" becomes "-".
        "Kappa|Lambda, Mu ?/Kappa|Lambda, Mu /32.6156/G5V/0.9/Coma Berenices/GJ 1245 A-B;Hip 12345/"
        "-28.2995,-6.4604,14.8722",
        // 125 +- 10 mas: |1/105 - 1/145| x 3261.56378 = 8.57 ly: four "?". Component A's own
        // location at 125.01 mas: 26.0904 ly; x,y,z at RA 266.40499, Dec -28.93617.
        "Twin (2) ???\?/Twin A/26.0904/M0V/0.6/Sagittarius//-1.4317,-22.7883,-12.6235",
        // The brown dwarf without a location of its own is placed at the system: 26.0925 ly.
        // An unknown mass (0 Jupiter masses) is written 0.04.
        "/Twin B/26.0925/T5/0.04/Sagittarius//-1.4318,-22.7902,-12.6245",
        // 200 +- 1 mas: |1/198 - 1/202| x 3261.56378 = 0.326 ly, one "?". A brown dwarf's name
        // shows "/" as a space; 50 Jupiter masses / 1047.56 = 0.0477 -> 0.048.
        "Dim|Dwarf ?/Dim Dwarf /16.3078/L5/0.048/Coma Berenices//-14.1497,-3.2302,7.4361",
        // 50 +- 25 mas: the parallax is twice its error, the spread unbounded: five "?".
        "Faint ????\?/Faint /65.2313/M5V/0.15/Sagittarius//-3.5796,-56.9754,-31.5612",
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
        // The identifiers keep their "/" here.
        "Star,10002,Kappa/Lambda; Mu,0.0000,32.6156,0.0000,0.9,0.95,0.7,G5V,,Dist to Sol :32.616 LY "
        " Catalog IDs : GJ 1245 A/B;Hip 12345",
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

TEST_F(ExportTest, QuestionMarksFollowTheTwoSigmaDistanceSpread) {
    struct Case {
        double parallax, error;
        bool uncertain;
        const char* marks;
    };
    // Spread s = |1/(p - 2e) - 1/(p + 2e)| x 3261.56378 ly, worked out by hand:
    const Case cases[] = {
        {100.0, 0.5, false, "?"},     // s = 0.652
        {100.0, 1.0, false, "??"},    // s = 1.305
        {100.0, 10.0, false, "?????"},  // s = 13.59
        {100.0, 10.0, true, "?????"},   // the uncertain flag changes nothing above 0.3
        {100.0, 0.2, false, ""},      // s = 0.261
        {100.0, 0.2, true, "?"},      // at most 0.3: one mark only when uncertain
        {100.0, 2.0, false, "???"},   // s = 2.61
        {100.0, 3.5, false, "????"},  // s = 4.57
        {50.0, 25.0, false, "?????"},  // p = 2e: unbounded, never a division by zero
        {10.0, 20.0, false, "?????"},  // p < 2e
    };
    list_.AddNewSystem(false);
    StarSystem& s = *list_.SystemAt(list_.SystemCount() - 1);
    zb::SystemOutputter outputter(params_);
    outputter.SetSystem(s);
    for (const Case& c : cases) {
        ASSERT_TRUE(s.GetLocation()->SetParallax(c.parallax, c.error));
        s.GetLocation()->SetUncertain(c.uncertain);
        EXPECT_EQ(outputter.DistanceQuestionMarks(), c.marks) << c.parallax << " +- " << c.error;
    }
    outputter.SetSystem(*list_.SystemAt(0));
    EXPECT_EQ(outputter.DistanceQuestionMarks(), "");  // the Sun
}

TEST_F(ExportTest, LabelCountsPossibleStarsAndUpperCasesBrightSystems) {
    // "écu" of a G5V star of V 0.0 at 100 mas: absolute V 0.0, about 85 times the Sun's
    // luminosity (solar absolute V 4.83), above the limit 10.
    StarSystem& s = NewSystem(false, "\xC3\xA9" "cu", kPoleRA, kPoleDec, 100.0, 0.5, "Coma Berenices");
    auto& a = static_cast<StarInfo&>(*s.GetStar(1));
    EXPECT_TRUE(a.SetSpectralType("G5V"));
    EXPECT_TRUE(a.SetVisualMagnitude(0.0));
    // A second star that may be a pair: at least 2, at most 3 stars.
    StarInfo& b = s.AddStar();
    EXPECT_TRUE(b.SetSpectralType("M3V"));
    EXPECT_TRUE(b.SetArityIndex(1));  // "Possibly Double"
    s.Reestimate(0, false);
    ASSERT_EQ(s.MinStarCount(), 2);
    ASSERT_EQ(s.MaxStarCount(), 3);
    zb::SystemOutputter outputter(params_);
    outputter.SetSystem(s);
    EXPECT_EQ(outputter.SystemLabel(true), "\xC3\x89" "CU (3?) ?");
    params_.luminosityLimit = -1;
    EXPECT_EQ(outputter.SystemLabel(true), "\xC3\xA9" "cu (3?) ?");
    params_.luminosityLimit = 100;
    params_.addQuestionMarks = false;
    EXPECT_EQ(outputter.SystemLabel(true), "\xC3\xA9" "cu (3?)");
}

TEST_F(ExportTest, ExportBytesAreLatin1WithPlainMinusSigns) {
    // e acute is 0xE9 in ISO-8859-1; the CJK character has no place there and becomes "?";
    // U+2212 MINUS SIGN becomes "-".
    StarSystem& s = NewSystem(true, "Caf\xC3\xA9 \xE6\x9D\xB1 \xE2\x88\x92 1", kPoleRA, kPoleDec, 200.0, 1.0,
                              "Coma Berenices");
    EXPECT_TRUE(s.GetStar(1)->SetSpectralType("L5"));
    const std::string expectedName = "Caf\xE9 ? - 1";
    params_.addQuestionMarks = false;
    const std::string lst = (folder_ / "a.lst").string();
    zb::WritePlorexList(list_, lst, params_);
    const std::vector<std::string> lines = Lines(ReadBytes(lst));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(0, expectedName.size() * 2 + 1), expectedName + "/" + expectedName);

    const std::string csv = (folder_ / "a.csv").string();
    zb::WriteGravimapCsv(list_, csv, params_);
    const std::vector<std::string> rows = Lines(ReadBytes(csv));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(0, 11 + expectedName.size()), "Star,10002," + expectedName);

    // A cluster's list is read by the same program: the same bytes.
    zb::ClusterData cluster("Group");
    ASSERT_TRUE(cluster.AddMember(s));
    const std::string clusterFile = (folder_ / "c.lst").string();
    zb::WriteClusterPlorexList(cluster, list_, clusterFile, params_);
    EXPECT_EQ(ReadBytes(clusterFile), lines[1] + "\r\n");
}

TEST_F(ExportTest, IdentifiersFillTheLineUpTo255Characters) {
    // Label L characters (no question marks), field 2 the name and a space; the rest of the
    // line: distance "32.6156" (7 + 2 separators), "Coma Berenices" (14 + 3), x,y,z (24),
    // "G5V" (3), 1, "0.9" (3). Used: (L - 1) + 9 + 17 + 24 + (L + 1) + 3 + 1 + 3 = 2L + 57.
    // "Hip 12345" needs its 9 characters and 1: it fits while 2L + 57 + 10 <= 255, L <= 94.
    params_.addQuestionMarks = false;
    for (int length : {94, 95}) {
        zb::StarList list(catalogue_, sink_);
        list.AddNewSystem(false);
        StarSystem& s = *list.SystemAt(1);
        ASSERT_TRUE(s.SetMainName(std::string(static_cast<std::size_t>(length), 'N')));
        ASSERT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, kPoleRA, kPoleDec));
        ASSERT_TRUE(s.GetLocation()->SetParallax(100.0, 0.5));
        ASSERT_TRUE(s.SetConstellation(ConstellationNumber("Coma Berenices")));
        SetStar(static_cast<StarInfo&>(*s.GetStar(1)), "", "G5V", "0.9", "0.95", "0.7");
        ASSERT_TRUE(s.GetNames()->Add("Hip 12345"));
        s.Reestimate(0, false);
        zb::SystemOutputter outputter(params_);
        outputter.SetSystem(s);
        const std::string name(static_cast<std::size_t>(length), 'N');
        const std::string ids = length == 94 ? "Hip 12345" : "";
        EXPECT_EQ(Lines(outputter.PlorexLines())[0],
                  name + "/" + name + " /32.6156/G5V/0.9/Coma Berenices/" + ids + "/-28.2995,-6.4604,14.8722")
            << length;
    }
}

TEST_F(ExportTest, TargetYearMovesPlorexPositionsButNotTheGravimapNote) {
    StarSystem& s = NewSystem(false, "Runner", kPoleRA, kPoleDec, 100.0, 0.5, "Coma Berenices");
    SetStar(static_cast<StarInfo&>(*s.GetStar(1)), "", "G5V", "0.9", "0.95", "0.7");
    // Receding at 100 km/s = 100 / 299792.458 ly per year = 0.00033356 ly/yr, no proper motion.
    ASSERT_TRUE(s.GetLocation()->SetRadialVelocity(100.0));
    s.Reestimate(0, false);
    params_.addQuestionMarks = false;
    params_.targetYear = 2100;
    zb::SystemOutputter outputter(params_);
    outputter.SetSystem(s);
    const std::vector<std::string> fields = zb::SplitStrict(Lines(outputter.PlorexLines())[0], '/');
    ASSERT_EQ(fields.size(), 8u);
    double distance = 0;
    ASSERT_TRUE(zb::ParseReal(fields[2], distance));
    // 100 years after J2000, and at most 32.6 more for the light's travel time: between
    // 32.6156 + 0.0334 and 32.6156 + 0.0443 ly.
    EXPECT_GE(distance, 32.6156 + 0.0333);
    EXPECT_LE(distance, 32.6156 + 0.0444);
    EXPECT_NE(fields[7], "-28.2995,-6.4604,14.8722");
    // The Gravimap note keeps the catalogued distance; the position moves.
    const std::string row = outputter.GravimapLines();
    EXPECT_NE(row.find("Dist to Sol :32.616 LY"), std::string::npos) << row;
    EXPECT_EQ(row.find(",0.0000,32.6156,0.0000,"), std::string::npos) << row;
}

TEST_F(ExportTest, AFailedWriteLeavesTheOldFileAndThrows) {
    BuildList();
    // A folder where the file should go.
    const std::filesystem::path folderTarget = folder_ / "taken.lst";
    std::filesystem::create_directories(folderTarget);
    EXPECT_THROW(zb::WritePlorexList(list_, folderTarget.string(), params_), zb::ExportError);
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));

    // An old file without write permission: the write is refused even for root, and the old
    // file stays.
    const std::filesystem::path readOnly = folder_ / "kept.lst";
    { std::ofstream(readOnly, std::ios::binary) << "old list\r\n"; }
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read);
    ASSERT_EQ(ReadBytes(readOnly), "old list\r\n");
    EXPECT_THROW(zb::WritePlorexList(list_, readOnly.string(), params_), zb::ExportError);
    EXPECT_EQ(ReadBytes(readOnly), "old list\r\n");

    if (::geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not stop root from writing";
    const std::filesystem::path locked = folder_ / "locked";
    std::filesystem::create_directories(locked);
    const std::filesystem::path old = locked / "old.csv";
    { std::ofstream(old, std::ios::binary) << "old content\r\n"; }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
        zb::WriteGravimapCsv(list_, old.string(), params_);
        ADD_FAILURE() << "no error for a read-only folder";
    } catch (const zb::ExportError& e) {
        EXPECT_NE(std::string(e.what()).find("zb_export_"), std::string::npos) << e.what();
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(old), "old content\r\n");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(locked)) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

}  // namespace
