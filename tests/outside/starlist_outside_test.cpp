// Whole-list operations with SIMBAD pages and TGAS rows.
#include "starlist_outside.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "newlocation.h"
#include "star_names.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::StarSystem;

// Each test gets a fresh list built over its own catalogue and recording view sink.
class StarListOutsideTest : public ::testing::Test {
protected:
    // Runs once, before the suite's first test.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // Appends a system and names it with one identifier. It relies on the new system being the
    // current one, because it reads ShownSystem(CurrentIndex()).
    StarSystem& Add(std::string_view id) {
        list_.AddNewSystem(false);
        StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(s.GetNames()->Add(id));
        return s;
    }
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    // Declared after catalogue_ and sink_, so both are constructed before the list that is given
    // them.
    zb::StarList list_{catalogue_, sink_};
};

// Reads the whole fixture in binary. A file that cannot be opened gives an empty string.
std::string ReadFixture(const std::string& name) {
    std::ifstream in(zbtest::FixturePath(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(StarListOutsideTest, SimbadIdentifiersAreTriedInThePagesOrder) {
    // The page lists GJ 1245 B, LDS 6334, LSPM J1953+4424, Hip 98189, G 208-44, LHS 3494, ...
    const zb::SimbadLookup page = zb::ReadSimbadPage(ReadFixture("simbad_object_full.html"));
    // The page must parse before any identifier on it can be matched.
    ASSERT_TRUE(page.data);
    Add("LHS 3494");
    Add("Hip 98189");
    // Starts at 99 so the test can see FindBySimbadIDs overwrite it with 0.
    int component = 99;
    // Hip 98189 comes first on the page, so the later system wins.
    EXPECT_EQ(zb::FindBySimbadIDs(list_, page.data.get(), component), 2);
    EXPECT_EQ(component, 0);
    // Once the filter hides both added systems, no identifier is found and -1 comes back.
    list_.FilterFewCatalogNames(0);  // only the Sun: nothing found
    EXPECT_EQ(zb::FindBySimbadIDs(list_, page.data.get(), component), -1);
    // A null page is also answered with -1.
    EXPECT_EQ(zb::FindBySimbadIDs(list_, nullptr, component), -1);
}

TEST_F(StarListOutsideTest, TGASRowsOfEverySystemButTheSunAreMarked) {
    // Ten numeric fields; each CSV line below adds a Hipparcos number, an empty Tycho field and a
    // trailing False.
    const std::string row = "10.5,0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8";
    // The process id in the name keeps concurrent test runs from sharing the file.
    const auto path = std::filesystem::temp_directory_path() / ("zb_listtgas_" + std::to_string(::getpid()) + ".csv");
    {
        // The inner block closes the stream, so the file is complete before LoadReducedCSV reads
        // it.
        std::ofstream out(path, std::ios::binary);
        out << zb::kReducedTGASHeader << "\r\n1,," << row << ",False\r\n2,," << row << ",False\r\n3,," << row
            << ",False\r\n";
    }
    zb::TGASCollection tgas;
    tgas.LoadReducedCSV(path.string());
    std::filesystem::remove(path);
    ASSERT_EQ(tgas.Count(), 3);
    // Rows 1 to 3 are Hip 1 to Hip 3. Only the systems whose parallax source is TGAS should mark
    // their row.
    Add("Hip 1").GetLocation()->SetParallaxSource("TGAS");
    Add("Hip 2").GetLocation()->SetParallaxSource("Hipparcos");
    Add("Hip 3").GetLocation()->SetParallaxSource("TGAS");
    // Hip 1 and Hip 3 use TGAS and Hip 2 uses Hipparcos, so two rows are marked and the middle row
    // stays unused.
    EXPECT_EQ(zb::MarkUsedTGAS(list_, &tgas), 2);
    EXPECT_TRUE(tgas.At(0).IsUsed());
    EXPECT_FALSE(tgas.At(1).IsUsed());
    EXPECT_TRUE(tgas.At(2).IsUsed());
    // A null collection marks nothing and returns 0.
    EXPECT_EQ(zb::MarkUsedTGAS(list_, nullptr), 0);
}

}  // namespace
