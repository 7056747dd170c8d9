// The busy indicator of the data commands: off before every message, on again for work that
// follows a message, and never turned off more often than the command turned it on (a busy
// indicator of some other job stays).
#include "datacommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

// Messages go into the same record as the busy steps.
class LoggingPrompter final : public zbtest::ScriptedPrompter {
public:
    explicit LoggingPrompter(std::vector<std::string>& log) : log_(log) {}
    void Inform(std::string_view message) override {
        log_.push_back("message " + std::string(message));
        ScriptedPrompter::Inform(message);
    }

private:
    std::vector<std::string>& log_;
};

class DataCommandsBusyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    void SetUp() override {
        list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
        commands_.steps.busy = [this](bool on) { log_.push_back(on ? "busy" : "normal"); };
    }
    long Count(const char* step) const { return std::count(log_.begin(), log_.end(), std::string(step)); }

    std::vector<std::string> log_;
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zb::TGASCollection tgas_;
    LoggingPrompter prompter_{log_};
    zbtest::ScriptedEditFrames frames_;
    zb::DataCommands commands_{list_, tgas_, prompter_, zb::SimbadSettings{}, frames_};
    zbtest::TempDir scratch_{"zb-datacmd-busy"};
};

// The NLTT command: the match under the busy indicator, its summary, then the rewrite of the
// file under the busy indicator again, then "Written to file.".
TEST_F(DataCommandsBusyTest, TheNLTTRewriteRunsUnderTheBusyIndicator) {
    // Proxima holds Gaia DR2 5853498713160606720 in the fixture.
    const std::string file = scratch_.File("nltt.csv");
    zbtest::WriteWholeFile(file, "header\r\n37140;;Proxima;x;x;x;x;x;GJ 551;x;x;x;x;x;x;5853498713160606720;x;x;x;"
                                 "x;x;768.0\r\n");
    prompter_.Then(zbtest::ScriptedPrompter::Path{file});
    commands_.NLTTCrossMatch();
    ASSERT_EQ(log_.size(), 6u);
    EXPECT_EQ(log_[0], "busy");
    EXPECT_EQ(log_[1], "normal");
    EXPECT_EQ(log_[2].rfind("message 1 entries matched", 0), 0u) << log_[2];
    EXPECT_EQ(log_[3], "busy");
    EXPECT_EQ(log_[4], "normal");
    EXPECT_EQ(log_[5], "message Written to file.");
}

// A command that only tells the user something never turned the indicator on, so it does
// not turn anything off either.
TEST_F(DataCommandsBusyTest, AMessageWithoutWorkLeavesTheIndicatorAlone) {
    prompter_.Then(zbtest::ScriptedPrompter::Text{"1"});
    commands_.FindByID();
    EXPECT_EQ(log_, (std::vector<std::string>{"message Input is not a valid id!"}));

    log_.clear();
    prompter_.Then(zbtest::ScriptedPrompter::Text{"57"});
    commands_.FindByID();
    EXPECT_EQ(Count("busy"), Count("normal"));
}

}  // namespace
