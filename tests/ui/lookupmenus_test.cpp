/*
 * Tests the lookup menu items on a session with one new system, placed at J2000 (10, 20) degrees.
 * Each test triggers an item through the rig's menus, then checks the messages the scripted
 * prompter recorded and what changed on the system. Answers are queued with Then before the item
 * is triggered. The fetcher counts every request, so a refused command can be shown to reach no
 * service.
 */
#include "lookupmenus.h"

#include <QAction>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data_menu_rig.h"
#include "menu_test_helpers.h"
#include "newlocation.h"
#include "session.h"
#include "star_names.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

using zbtest::ScriptedPrompter;

// Never asked in these tests: every request would be a defect.
class NoServices final : public zb::LookupFetcher {
public:
    // Every override goes through Asked, so requests counts SIMBAD, APASS, 2MASS and Gaia DR2
    // queries alike.
    zb::SimbadLookup SimbadPage(const std::string&, const std::atomic<bool>&) override { return Asked(); }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        Asked();
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override {
        Asked();
        return {};
    }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override {
        Asked();
        return {};
    }
    int requests = 0;

private:
    zb::SimbadLookup Asked() {
        ++requests;
        return {};
    }
};

// Members are built in declaration order: session_ needs model_, list_ is taken from session_, and
// rig_ comes last because it uses the rest.
class LookupMenusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // The added system becomes the proxy's current one, which every menu item then acts on.
    LookupMenusTest() {
        model_.SetSource(&list_);
        list_.AddNewSystem(false);
        system_ = list_.Proxy().System();
        system_->GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 10.0, 20.0);
    }
    // Members are destroyed in reverse order, so the list owned by session_ goes before model_;
    // clearing the source first keeps model_ from pointing at it.
    ~LookupMenusTest() override { model_.SetSource(nullptr); }

    // One reduced TGAS row, Hip 1, at J2000 (10, 20) degrees with a parallax of 41 mas.
    void LoadOneTGASRow() {
        // The process id in the name keeps concurrent test runs from sharing a file. The file can
        // be removed at once because the loaded row stays counted.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("zb_lookupmenus_" + std::to_string(getpid()) + ".csv");
        std::ofstream(file, std::ios::binary) << zb::kReducedTGASHeader
                                              << "\r\n1,,10.0,0.25,20.0,0.2,41.0,0.3,0.0,1.0,0.0,0.8,False\r\n";
        session_.TGAS().LoadReducedCSV(file.string());
        std::filesystem::remove(file);
        ASSERT_EQ(session_.TGAS().Count(), 1);
    }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    zb::StarSystem* system_ = nullptr;
    uitest::FakeMainWindow hooks_{list_};
    ScriptedPrompter prompter_;
    NoServices services_;
    zb::InlineFetchRunner runner_;
    // The four menus as the window makes them.
    uitest::DataMenuRig rig_{session_, prompter_, hooks_, services_, runner_};
};

TEST_F(LookupMenusTest, TGASItemsSearchByPositionAndByIdentifiersAsCaptioned) {
    LoadOneTGASRow();
    // Named Hip 1 but placed far from the row: only the identifier search finds it.
    ASSERT_TRUE(system_->GetNames()->Add("Hip 1"));
    ASSERT_TRUE(system_->GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 100.0, -20.0));
    // The system was moved to (100, -20), far from the row at (10, 20), so this item reports
    // nothing found.
    rig_.Item("MI_TGAS_MID")->trigger();
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(prompter_.Shown()[0], "No Stars Found!");
    // The Yes is queued before the trigger, because the item asks while it runs.
    prompter_.Then(ScriptedPrompter::YesNo{true});
    rig_.Item("MI_TGAS_ML")->trigger();
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    // An rfind at position 0 tests only for the prefix.
    EXPECT_EQ(prompter_.Shown()[1].rfind("Stars Found :\r\n", 0), 0u);
    EXPECT_DOUBLE_EQ(system_->GetLocation()->GetParallax(), 41.0);
    // Shown again after each command, whatever it answered.
    EXPECT_EQ(hooks_.shown.size(), 2u);
}

TEST_F(LookupMenusTest, GaiaDR2MatchWithoutCollectionIsRefused) {
    rig_.Item("MI_FindDR2Match")->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Unable to try Gaia Match"});
}

TEST_F(LookupMenusTest, SimbadAddressItemsRefuseAnEmptyAnswer) {
    // Three spaces count as empty input, so no URL reaches the fetcher.
    prompter_.Then(ScriptedPrompter::Text{"   "});
    rig_.Item("SimbadURLData")->trigger();
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{"Enter the Simbad URL for the star to get.", "Empty Input!"}));
    EXPECT_EQ(services_.requests, 0);
}

TEST_F(LookupMenusTest, SimbadDownloadNeedsAnIdentifier) {
    // A freshly added system has no catalogue identifiers, so the download is refused before any
    // request.
    rig_.Item("SimbadDataFetch")->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Star does not have the right catalog IDs!"});
    EXPECT_EQ(services_.requests, 0);
}

}  // namespace
