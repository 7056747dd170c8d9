// The bulk TGAS match without the toolkit: each row's named system is made current and matched
// between the window's commit and show, rows without a system or already used are passed over,
// a stop ends the run at once, and a match that throws ends it failed with what was thrown;
// the registry holds the run only while it goes.
#include "bulktgasmatch.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue.h"
#include "check_fixtures.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

using zb::JobState;

class BulkTGASMatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        // Sun, then Alpha (Hip 1) and Beta (Hip 2); no system bears Hip 3.
        zbtest::AddCheckedSystem(list_, "Alpha", 10.0, {"Hip 1"});
        zbtest::AddCheckedSystem(list_, "Beta", 20.0, {"Hip 2"});
        // Reduced rows: Hipparcos number, no Tycho-2 number, position, parallax 80 mas, motion.
        const std::string file = dir_.File("tgas.csv");
        std::string text = std::string(zb::kReducedTGASHeader) + "\r\n";
        for (const char* hip : {"1", "3", "2"}) text += std::string(hip) + ",,10.0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False\r\n";
        zbtest::WriteWholeFile(file, text);
        tgas_.LoadReducedCSV(file);
        ASSERT_EQ(tgas_.Count(), 3);
        for (int i = 0; i < tgas_.Count(); ++i) rows_.push_back(&tgas_.At(i));
    }

    // The window's commit and show, noted in order.
    class Window final : public zb::EditCycle {
    public:
        explicit Window(std::vector<std::string>& events) : events_(events) {}
        void CommitEdits() override { events_.push_back("commit"); }
        void ShowCurrentSystem() override { events_.push_back("show"); }

    private:
        std::vector<std::string>& events_;
    };

    zb::BulkTGASMatch Run() {
        return zb::BulkTGASMatch(list_, window_, [this] {
            ++matches_;
            if (matches_ == throwAt_) throw std::runtime_error("the match broke");
            events_.push_back("match " + list_.Proxy().System()->MainName());
        }, &registry_);
    }

    zbtest::TempDir dir_{"zb-bulktgas"};
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zb::TGASCollection tgas_;
    std::vector<zb::TGASData*> rows_;
    zb::JobRegistry registry_;
    std::vector<std::string> events_;
    Window window_{events_};
    int matches_ = 0;
    int throwAt_ = 0;
};

TEST_F(BulkTGASMatchTest, EachNamedSystemIsMatchedBetweenCommitAndShowInRowOrder) {
    zb::BulkTGASMatch run = Run();
    run.Start(rows_);
    EXPECT_TRUE(registry_.Running(zb::JobKind::BulkTGASMatch));
    EXPECT_TRUE(registry_.UsesTGAS());
    int steps = 0;
    while (run.Step()) ++steps;
    EXPECT_EQ(steps, 3);  // three rows, then the step that ends the run
    EXPECT_EQ(events_, (std::vector<std::string>{"commit", "show", "match Alpha", "show",  //
                                                 "commit", "show", "match Beta", "show"}));
    EXPECT_EQ(run.GetState(), JobState::Finished);
    EXPECT_EQ(run.EndText(), "All Done");
    EXPECT_EQ(run.Done(), 3u);
    EXPECT_TRUE(registry_.Jobs().empty());
}

TEST_F(BulkTGASMatchTest, ARowUsedMeanwhileIsPassedOver) {
    zb::BulkTGASMatch run = Run();
    run.Start(rows_);
    rows_[2]->SetUsed(true);  // Hip 2, matched by hand before its turn
    while (run.Step()) {
    }
    EXPECT_EQ(events_, (std::vector<std::string>{"commit", "show", "match Alpha", "show"}));
}

TEST_F(BulkTGASMatchTest, AStopEndsTheRunAtOnceAndSaysSo) {
    zb::BulkTGASMatch run = Run();
    int ends = 0;
    run.ended = [&ends] { ++ends; };
    run.Start(rows_);
    ASSERT_TRUE(run.Step());
    run.Stop();
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(matches_, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(run.Stopped());
    EXPECT_EQ(run.EndText(), "Matching cancelled.");
    EXPECT_FALSE(registry_.HoldsList());
}

TEST_F(BulkTGASMatchTest, AMatchThatThrowsEndsTheRunFailedAfterTheRowsBefore) {
    throwAt_ = 2;
    zb::BulkTGASMatch run = Run();
    run.Start(rows_);
    EXPECT_TRUE(run.Step());
    EXPECT_TRUE(run.Step());  // Hip 3: no system, nothing to match
    EXPECT_THROW(run.Step(), std::runtime_error);
    EXPECT_EQ(run.GetState(), JobState::Failed);
    EXPECT_EQ(run.Failure(), "the match broke");
    EXPECT_FALSE(run.Step());
    EXPECT_EQ(events_, (std::vector<std::string>{"commit", "show", "match Alpha", "show", "commit", "show"}));
    EXPECT_TRUE(registry_.Jobs().empty());
    // Another run starts afresh.
    throwAt_ = 0;
    matches_ = 0;
    run.Start(rows_);
    EXPECT_EQ(run.GetState(), JobState::Running);
    EXPECT_EQ(run.Failure(), "");
}

}  // namespace
