// Whole-list operations that use the estimates: the Gaia V filter and the diagnostic files.
#include "starlist_estimates.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "estdiagnostics.h"
#include "newlocation.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::StarInfo;
using zb::StarSystem;

// Each test gets a fresh list and recording sink; the component tables are installed once for the
// whole suite.
class StarListEstimatesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // Adds a new system and relies on it becoming the current shown one. Parallax 50 with error
    // 0.5 places the star, and Reestimate makes its estimates before the star is returned.
    StarInfo& AddStar(const char* type, double v, double parallax) {
        list_.AddNewSystem(false);
        StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(s.GetLocation()->SetParallax(parallax, 0.5));
        auto& star = static_cast<StarInfo&>(*s.GetStar(1));
        EXPECT_TRUE(star.SetSpectralType(type));
        EXPECT_TRUE(star.SetVisualMagnitude(v));
        s.Reestimate(0, false);
        return star;
    }
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
};

TEST_F(StarListEstimatesTest, GaiaVFilterKeepsTheStarsThatDisagree) {
    // G 10, BP - RP 1.0: the published Gaia DR2 relation (Evans et al. 2018, A&A 616, A4,
    // table A.2) gives V = 10.198.
    for (double v : {10.2, 11.0}) {
        // Both stars share identical Gaia magnitudes; only their V differs.
        zb::GaiaDR2Mags& mags = AddStar("K0V", v, 50.0).GaiaMagsOrCreate();
        ASSERT_TRUE(mags.SetG(100000, 10));
        ASSERT_TRUE(mags.SetBP(104500, 10));
        ASSERT_TRUE(mags.SetRP(94500, 10));
    }
    // With the threshold at 0.5, V 10.2 lies within it of the Gaia V and is filtered out, while V
    // 11.0 lies about 0.8 away and stays.
    zb::FilterGaiaVDisagrees(list_, 0.5);
    ASSERT_EQ(list_.ShownCount(), 1);
    // The survivor is the second system added, the one with V 11.0.
    EXPECT_EQ(list_.ShownSystem(0)->GetID(), 3);
    EXPECT_EQ(list_.Proxy().System(), list_.ShownSystem(0));
}

TEST_F(StarListEstimatesTest, DiagnosticRowsAreWrittenForEveryOrdinaryStar) {
    AddStar("K0V", 6.0, 100.0);
    AddStar("M4V", 11.0, 200.0);
    list_.AddNewSystem(true);  // a brown dwarf gives no row
    // The process id in the folder name keeps parallel runs from sharing a folder.
    const auto folder = std::filesystem::temp_directory_path() / ("zb_listdiag_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The returned count is the number of star rows written; the brown-dwarf system adds none.
    EXPECT_EQ(zb::WriteEstimatorData(list_, folder), 2);
    int lines = 0;
    for (const char* name : {"estdata.csv", "estdata_m.csv", "estdata_d.csv", "estdata_g.csv"}) {
        std::ifstream in(folder / name);
        ASSERT_TRUE(in) << name;
        std::string line;
        while (std::getline(in, line)) ++lines;
    }
    EXPECT_EQ(lines, 4 + 2);  // four header lines and the two rows
    std::filesystem::remove_all(folder);
    // After remove_all the parent folder is gone, so writing into a subfolder of it throws
    // DiagnosticFileError.
    EXPECT_THROW(zb::WriteEstimatorData(list_, folder / "missing"), zb::DiagnosticFileError);
}

}  // namespace
