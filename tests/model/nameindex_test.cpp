// The name index of import runs: a search through it finds the system the search over every
// system finds, with the same component, also after the list changed.
#include "nameindex.h"

#include <gtest/gtest.h>

#include "newlocation.h"
#include "star_names.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::StarList;
using zb::StarSystem;
using zb::SystemKey;

class NameIndexTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    StarSystem& Add(std::string_view name, double ra, double dec) {
        list_.AddNewSystem(false);
        StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(s.SetMainName(name));
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, ra, dec));
        return s;
    }

    // Index and full search agree on key and component for every text.
    void ExpectSameAsFullSearch(zb::SystemNameIndex& index, const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            int fullComponent = 99;
            int indexComponent = 99;
            const SystemKey full = list_.FindKeyByName(text, fullComponent);
            EXPECT_EQ(index.FindKeyByName(text, indexComponent), full);
            EXPECT_EQ(indexComponent, fullComponent);
        }
    }

    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    StarList list_{catalogue_, sink_};
};

// Names for the table: identifiers (with components), proper names, designations with the
// constellation, Bayer and Flamsteed names, additional names, main names; then texts that
// hit those by the loose rules (part of a name, other letter case) and texts that hit nothing.
TEST_F(NameIndexTest, IndexedSearchFindsWhatTheFullSearchFinds) {
    StarSystem& a = Add("Alpha Test", 10, 10);
    ASSERT_TRUE(a.NamesOrCreate().Add("HIP 1234"));
    ASSERT_TRUE(a.NamesOrCreate().Add("GJ 551"));
    ASSERT_TRUE(a.NamesOrCreate().SetProperName("Proxima Centauri"));
    StarSystem& b = Add("Second", 20, 10);
    ASSERT_TRUE(b.SetAdditionalNames("Kapteyn's Star, VZ Pic"));
    ASSERT_TRUE(b.SetConstellation(1));
    ASSERT_TRUE(b.SetBayerIndex(1));
    ASSERT_TRUE(b.SetFlamsteedNumber(21));
    StarSystem& c = Add("Third", 30, 10);
    c.AddStar();
    ASSERT_TRUE(c.GetStar(2)->NamesOrCreate().Add("HIP 777"));
    ASSERT_TRUE(c.GetStar(2)->NamesOrCreate().SetProperName("Tiny Companion"));
    ASSERT_TRUE(c.SetConstellation(2));
    ASSERT_TRUE(c.NamesOrCreate().SetDesignation("V645"));
    // A fourth that shares a proper-name part with the first: list order decides.
    StarSystem& d = Add("Fourth", 40, 10);
    ASSERT_TRUE(d.NamesOrCreate().SetProperName("Proxima Secunda"));
    ASSERT_TRUE(d.NamesOrCreate().Add("HIP 1234 B"));

    zb::SystemNameIndex index(list_);
    const std::vector<std::string> texts = {
        "HIP 1234",   "HIP 1234 A", "HIP 1234 B", "GJ 551", "HIP 777",   "HIP 12345", "HIP 123",
        "Proxima",    "proxima c",  "PROXIMA SECUNDA", "Secunda", "entauri", "Kapteyn", "vz pic",
        "Second",     "second",     "Alpha Test", "Alpha",  "Tiny",      "companion", "V645",
        "Third",      "Fourth",     "x",          "Pr",     "Nobody",    "GJ 552",    " ",
        a.MainName(), b.BayerName(), b.FlamsteedName(), c.VariableStarName(),
    };
    ExpectSameAsFullSearch(index, texts);

    // The table is no empty check: these hit, and hit the systems named (worked out by hand).
    int component = 99;
    EXPECT_EQ(index.FindKeyByName("HIP 1234", component), a.Key());
    EXPECT_EQ(index.FindKeyByName("HIP 777", component), c.Key());
    EXPECT_EQ(component, 2);
    EXPECT_EQ(index.FindKeyByName("proxima", component), a.Key());  // first in list order
    EXPECT_EQ(component, 0);
    EXPECT_EQ(index.FindKeyByName("secunda", component), d.Key());
    EXPECT_EQ(index.FindKeyByName("kapteyn", component), b.Key());
    EXPECT_EQ(index.FindKeyByName("Nobody", component), SystemKey::None);
    EXPECT_EQ(component, -1);
    const zb::StringList names{"Nobody", "GJ 551"};
    EXPECT_EQ(index.FindKeyByNameList(&names, component), a.Key());
    EXPECT_EQ(index.FindKeyByNameList(nullptr, component), SystemKey::None);
}

// Systems added or renamed after the index was built are found, whether the run refreshed them
// or the change came from elsewhere (the list's change count tells).
TEST_F(NameIndexTest, ChangesAfterTheBuildAreFound) {
    StarSystem& a = Add("First", 10, 10);
    zb::SystemNameIndex index(list_);
    ExpectSameAsFullSearch(index, {"Added Later", "HIP 42", "Renamed"});

    index.Sync();
    StarSystem& later = Add("Added Later", 20, 10);
    ASSERT_TRUE(later.NamesOrCreate().Add("HIP 42"));
    index.Refresh(later.Key());
    int component = 99;
    EXPECT_EQ(index.FindKeyByName("HIP 42", component), later.Key());
    EXPECT_EQ(index.FindKeyByName("Added Later", component), later.Key());  // a main name is matched whole

    // Renamed outside the run: the old name no longer finds it, the new one does.
    ASSERT_TRUE(a.SetMainName("Renamed"));
    ASSERT_TRUE(a.NamesOrCreate().SetProperName("Brand New"));
    EXPECT_EQ(index.FindKeyByName("First", component), SystemKey::None);
    EXPECT_EQ(index.FindKeyByName("brand new", component), a.Key());
    ExpectSameAsFullSearch(index, {"First", "Renamed", "Brand", "Added Later", "HIP 42", "HIP 43"});
}

}  // namespace
