// SIMBAD answers that cannot be read (the project's error-page fixture, served by a loopback
// SIMBAD) stop the SN 35 run, the run of new systems from unmatched TGAS rows and the Gaia DR2
// adding run as a failed service does, never as "not found".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../ui/loopback_simbad.h"
#include "dr2_run_support.h"
#include "extraimports.h"
#include "lookupcommands.h"
#include "starmake.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

// The fixture's whole text is served as the SIMBAD answer for an identifier. Each run therefore
// gets a page it cannot read, not a refused connection.
std::string ErrorPage() { return zbtest::ReadWholeFile(zbtest::FixturePath("simbad_error.html")); }

// A loopback SIMBAD, or none when no loopback socket can be opened.
std::unique_ptr<uitest::LoopbackSimbad> StartSimbad() {
    // The LoopbackSimbad constructor reports a socket it cannot open by throwing. Any
    // std::exception becomes a null pointer here, so SetUp can skip the test instead of failing
    // it.
    try {
        return std::make_unique<uitest::LoopbackSimbad>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Instead of "not matched", "skipped" or a source added without its SIMBAD data: the service's
// failure.
class UnreadableSimbadRunsTest : public zbtest::DR2RunFixture {
protected:
    void SetUp() override {
        server_ = StartSimbad();
        // GTEST_SKIP in SetUp skips the test body, so fetcher_ and Context are only used with a
        // running server.
        if (!server_) GTEST_SKIP() << "no loopback socket could be opened";
        // The fetcher reaches the loopback SIMBAD through the server's settings. VizieR settings
        // keep their defaults, since only SIMBAD is served here.
        fetcher_ = std::make_unique<zb::NetworkLookupFetcher>(server_->Settings(), zb::VizierSettings{});
    }
    // list and calls come from DR2RunFixture. The context carries both the fetcher and the
    // server's settings, so the run's requests go to the loopback server.
    zb::ImportRowContext Context() {
        zb::ImportRowContext c;
        c.list = &list;
        c.main = &calls;
        c.fetcher = fetcher_.get();
        c.simbad = server_->Settings();
        return c;
    }

    std::unique_ptr<uitest::LoopbackSimbad> server_;
    std::unique_ptr<zb::NetworkLookupFetcher> fetcher_;
    zbtest::TempDir scratch_{"zb-unreadable"};
};

TEST_F(UnreadableSimbadRunsTest, Sn35StopsWithTheServiceFailure) {
    server_->AnswerID("LHS 9999", ErrorPage());
    zb::Sn35PhotoList rows;
    zb::TextLines lines(zbtest::Sn35Line("LHS 9999", "11.00") + "\n");
    ASSERT_TRUE(rows.LoadFromLines(lines));
    std::string failure;
    EXPECT_EQ(zb::RunSn35Import(rows, Context(), stop, nullptr, failure), zb::Sn35Outcome::ServiceFailed);
    EXPECT_NE(failure.find("SIMBAD"), std::string::npos) << failure;
    EXPECT_EQ(rows.NotMatched(), 0);
    // Asked lists every request in order. Exactly one identifier query shows the run stopped at
    // the unreadable answer instead of going on to a position search.
    EXPECT_EQ(server_->Asked(), std::vector<std::string>{"id LHS 9999"});  // no position query after it
}

TEST_F(UnreadableSimbadRunsTest, UnmatchedTGASStopsWithTheServiceFailure) {
    server_->AnswerID("Hip 1", ErrorPage());
    zb::TGASCollection tgas;
    const std::vector<zb::TGASData*> rows = zbtest::OneUnmatchedTGASRow(tgas, scratch_);
    ASSERT_EQ(rows.size(), 1u);
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    EXPECT_EQ(zb::AddUnmatchedTGAS(rows, Context(), stop, nullptr, counts, failure),
              zb::UnmatchedTGASOutcome::ServiceFailed);
    EXPECT_NE(failure.find("SIMBAD"), std::string::npos) << failure;
    // A skipped count of zero and an unused row show the unreadable answer was not counted as "not
    // found".
    EXPECT_EQ(counts.skipped, 0);
    EXPECT_FALSE(rows[0]->IsUsed());
}

// Records each callback of the DR2 adding run as a short string, so the test can check their order
// and the failure text.
class RecordingAddSink final : public zb::DR2AddSink {
public:
    void Started() override { events.push_back("started"); }
    void Finished(const std::string&) override { events.push_back("finished"); }
    void Failed(const std::string& text) override { events.push_back("failed " + text); }
    void AutoAdded() override { events.push_back("added"); }
    void Decision(std::unique_ptr<zb::DR2AddBundle>) override { events.push_back("offer"); }
    std::vector<std::string> events;
};

class NoDecisions final : public zb::DR2DecisionProvider {
public:
    // Declines every decision at once, without waiting on the stop flag.
    bool AwaitDecision(const std::atomic<bool>&) override { return false; }
};

TEST_F(UnreadableSimbadRunsTest, GaiaDR2AddingStopsWithTheServiceFailure) {
    server_->AnswerID("Tyc 1-2-1", ErrorPage());
    Add(zbtest::SimbadAskedSource(61));
    zb::DR2AddParams params;
    params.fetchSimbad = true;
    zb::DR2AddServices services;
    services.fetcher = fetcher_.get();
    services.simbad = server_->Settings();
    // A zero pause keeps the run from waiting between requests.
    services.pause = std::chrono::milliseconds(0);
    RecordingAddSink sink;
    NoDecisions decisions;
    const int before = list.SystemCount();
    zb::RunDR2Adding(context, params, zb::DR2AutoAddParams{}, zb::DR2AutoRejectParams{}, services, calls, decisions,
                     stop, sink);
    // Exactly two events, "started" then "failed ...", so neither "added" nor "offer" came between
    // them.
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].rfind("failed SIMBAD gave no usable answer (", 0), 0u) << sink.events[1];
    EXPECT_EQ(list.SystemCount(), before);
    // The list keeps its count and the source stays unmatched, so nothing was added without its
    // SIMBAD data.
    EXPECT_FALSE(collection->At(0).Matched());
}

}  // namespace
