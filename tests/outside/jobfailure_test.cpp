// Jobs whose work throws: each ends as failed with the reason, is not left running, and
// leaves the list as its last completed change left it. SIMBAD answers that cannot be read
// (an error page served by a loopback SIMBAD) stop the runs as a failed service does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../ui/loopback_simbad.h"
#include "check_fixtures.h"
#include "df_strings.h"
#include "dr2_run_support.h"
#include "extraimports.h"
#include "importrun.h"
#include "newimports.h"
#include "scripted_simbad.h"
#include "star_names.h"
#include "starlist.h"
#include "starmake.h"
#include "starsystem.h"
#include "tgas.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::ImportRun;

// A test source line: name | parallax | error | RA degrees | Dec degrees.
std::unique_ptr<zb::ImportedData> NameLine(std::string_view line) {
    const zb::StringList f = zb::SplitStrict(line, '|');
    if (f.size() < 5) return nullptr;
    auto row = std::make_unique<zb::ImportedData>();
    row->names.push_back(f[0]);
    zb::ParseReal(f[1], row->parallax);
    zb::ParseReal(f[2], row->parallaxError);
    double ra = 0.0;
    double dec = 0.0;
    if (zb::ParseReal(f[3], ra)) row->SetRADegrees(ra);
    if (zb::ParseReal(f[4], dec)) row->SetDecDegrees(dec);
    return row;
}

zb::ImportParameters NameSource() {
    zb::ImportParameters p;
    p.idHeader = "ID";
    p.lineParser = NameLine;
    p.shortName = "Fail Cat";
    p.leftoverCSVName = "fail_leftover.csv";
    return p;
}

// SIMBAD pages from a script, except that the request of the given number (from 1) throws.
class ThrowingSimbad final : public zb::LookupFetcher {
public:
    ThrowingSimbad(zbtest::ScriptedSimbad& scripted, int throwAt) : scripted_(scripted), throwAt_(throwAt) {}
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>& cancel) override {
        if (++asked_ == throwAt_) throw std::runtime_error("the page reader broke");
        return scripted_.SimbadPage(url, cancel);
    }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override { return {}; }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }

private:
    zbtest::ScriptedSimbad& scripted_;
    int throwAt_;
    std::atomic<int> asked_{0};
};

class ImportRunFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    ImportRunFailureTest() { settings_.source = &source_; }

    void Load(const std::vector<std::string>& lines) {
        const std::string file = (dir_ / "import.txt").string();
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        zbtest::WriteWholeFile(file, text);
        rows_ = std::make_unique<zb::ImportedDataList>(&source_);
        ASSERT_TRUE(rows_->LoadFromFile(file));
    }
    // Steps the run until it is no longer running (a pause, an end, or the safety limit).
    void Drive(ImportRun& run) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (run.Step(std::chrono::milliseconds(20)) && run.GetState() != ImportRun::State::Paused &&
               std::chrono::steady_clock::now() < limit) {
        }
    }
    int SystemsNamed(const std::string& prefix) const {
        int count = 0;
        for (int i = 0; i < list_.SystemCount(); ++i) {
            const zb::StarNames* names = list_.SystemAt(i)->GetNames();
            if (names != nullptr && names->IDsText().find(prefix) != std::string::npos) ++count;
        }
        return count;
    }
    bool LeftoverWritten() const { return std::filesystem::exists(dir_ / "fail_leftover.csv"); }

    zbtest::TempDir scratch_{"zb-jobfail"};
    std::filesystem::path dir_ = scratch_.Path();
    zb::ImportParameters source_ = NameSource();
    zb::HandleImportParams settings_;
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zbtest::ScriptedSimbad simbad_;
    zb::QueuedMainThreadCalls calls_;
    std::unique_ptr<zb::ImportedDataList> rows_;
};

// Three rows, each a new system when nothing fails; the run's work throws while it handles
// the first or the third row, on the worker (a SIMBAD request) or in a main-thread call (the
// window's commit before the change).
TEST_F(ImportRunFailureTest, AThrowEndsTheRunAsFailedWithTheReasonAndKeepsTheRowsDoneBefore) {
    struct Case {
        const char* what;
        bool withoutSimbad;
        bool inCommit;  // else in the SIMBAD request
        int throwAt;    // the row (from 1) whose handling throws
    };
    const Case cases[] = {
        {"SIMBAD matching, request of the first row", false, false, 1},
        {"SIMBAD matching, request of the third row", false, false, 3},
        {"SIMBAD matching, commit before the first change", false, true, 1},
        {"SIMBAD matching, commit before the third change", false, true, 3},
        {"name matching, commit before the first change", true, true, 1},
        {"name matching, commit before the third change", true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_ / "fail_leftover.csv");
        const int before = list_.SystemCount();
        // Each case adds systems of its own names, so the counts below are per case.
        const std::string prefix = "LP " + std::to_string(900 + (&c - cases)) + "-";
        std::vector<std::string> lines;
        for (int i = 1; i <= 3; ++i) {
            const std::string name = prefix + std::to_string(i);
            lines.push_back(name + "|60.0|1.0|" + std::to_string(10 * i) + ".0|10.0");
            simbad_.Answer(zb::MakeSimbadIDURL(name), zbtest::SimbadObject({{"LP", name.substr(3)}}));
        }
        Load(lines);
        // Without SIMBAD matching a row asks SIMBAD once (its name) before it is added.
        ThrowingSimbad fetcher(simbad_, c.inCommit ? 0 : c.throwAt);
        ImportRun run(list_, *rows_, settings_, c.withoutSimbad, fetcher, zb::SimbadSettings{}, calls_);
        int commits = 0;
        run.commitEdits = [&] {
            if (c.inCommit && ++commits == c.throwAt) throw std::runtime_error("the window could not commit");
        };
        run.Start();
        Drive(run);

        EXPECT_FALSE(run.IsActive());
        EXPECT_EQ(run.GetState(), ImportRun::State::Failed);
        const std::string reason = c.inCommit ? "the window could not commit" : "the page reader broke";
        EXPECT_NE(run.EndMessage().find(reason), std::string::npos) << run.EndMessage();
        // The rows before the one that threw were added; nothing after it was handled.
        EXPECT_EQ(list_.SystemCount(), before + c.throwAt - 1);
        EXPECT_EQ(SystemsNamed(prefix), c.throwAt - 1);
        EXPECT_EQ(run.Added(), c.throwAt - 1);
        EXPECT_EQ(run.Checked(), c.throwAt - 1);
        // The run did not complete: no leftover file as if it had.
        EXPECT_FALSE(LeftoverWritten());
        EXPECT_FALSE(rows_->Row(c.throwAt - 1).check);
    }
}

// After a failure Start takes the run up again at the row that failed.
TEST_F(ImportRunFailureTest, StartAfterAFailureGoesOnFromTheRowThatFailed) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "LP 800-" + std::to_string(i);
        lines.push_back(name + "|60.0|1.0|" + std::to_string(10 * i) + ".0|10.0");
        simbad_.Answer(zb::MakeSimbadIDURL(name), zbtest::SimbadObject({{"LP", name.substr(3)}}));
    }
    Load(lines);
    ImportRun run(list_, *rows_, settings_, false, simbad_, zb::SimbadSettings{}, calls_);
    bool fail = true;
    int commits = 0;
    run.commitEdits = [&] {
        if (fail && ++commits == 2) throw std::runtime_error("once");
    };
    run.Start();
    Drive(run);
    ASSERT_EQ(run.GetState(), ImportRun::State::Failed);
    fail = false;
    run.Start();
    Drive(run);
    EXPECT_EQ(run.GetState(), ImportRun::State::Finished);
    EXPECT_EQ(run.Added(), 3);
    EXPECT_EQ(SystemsNamed("LP 800-"), 3);
    EXPECT_TRUE(LeftoverWritten());
}

// ---- SIMBAD answers that cannot be read ----

std::string ErrorPage() { return zbtest::ReadWholeFile(zbtest::FixturePath("simbad_error.html")); }

// A loopback SIMBAD, or none when no loopback socket can be opened.
std::unique_ptr<uitest::LoopbackSimbad> StartSimbad() {
    try {
        return std::make_unique<uitest::LoopbackSimbad>();
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The service's maintenance page for every identifier asked: with SIMBAD matching the rows
// must not be skipped as "not found" (and the leftover written as if the run were complete);
// with name matching the unlisted rows must not become new systems. The run pauses and says
// why, as for a lost connection.
TEST_F(ImportRunFailureTest, AnUnreadableSimbadPagePausesTheRunInBothModes) {
    const std::unique_ptr<uitest::LoopbackSimbad> server = StartSimbad();
    if (!server) GTEST_SKIP() << "no loopback socket could be opened";
    for (const char* name : {"LP 700-1", "LP 700-2"}) server->AnswerID(name, ErrorPage());
    zb::NetworkLookupFetcher fetcher(server->Settings(), zb::VizierSettings{});
    for (const bool withoutSimbad : {false, true}) {
        SCOPED_TRACE(withoutSimbad ? "name matching" : "SIMBAD matching");
        std::filesystem::remove(dir_ / "fail_leftover.csv");
        Load({"LP 700-1|60.0|1.0|10.0|10.0", "LP 700-2|60.0|1.0|20.0|10.0"});
        const int before = list_.SystemCount();
        ImportRun run(list_, *rows_, settings_, withoutSimbad, fetcher, server->Settings(), calls_);
        run.Start();
        Drive(run);
        EXPECT_EQ(run.GetState(), ImportRun::State::Paused);
        EXPECT_TRUE(run.IsActive());
        EXPECT_NE(run.PauseReason().find("SIMBAD"), std::string::npos) << run.PauseReason();
        EXPECT_EQ(run.Checked(), 0);
        EXPECT_EQ(list_.SystemCount(), before);
        EXPECT_FALSE(rows_->Row(0).check);
        EXPECT_FALSE(rows_->Row(0).used);
        EXPECT_FALSE(LeftoverWritten());
        run.Cancel();
    }
}

// The same page stops the SN 35 run, the run of new systems from unmatched TGAS rows and the
// Gaia DR2 adding run with the service's failure, instead of "not matched", "skipped" or a
// source added without its SIMBAD data.
class UnreadableSimbadRunsTest : public zbtest::DR2RunFixture {
protected:
    void SetUp() override {
        server_ = StartSimbad();
        if (!server_) GTEST_SKIP() << "no loopback socket could be opened";
        fetcher_ = std::make_unique<zb::NetworkLookupFetcher>(server_->Settings(), zb::VizierSettings{});
    }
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
    std::string line(130, ' ');
    line.replace(0, 8, "LHS 9999");
    line.replace(19, 10, "01 02 03.4");
    line.replace(30, 9, "-12 34 56");
    line.replace(110, 5, "11.00");
    zb::Sn35PhotoList rows;
    zb::TextLines lines(line + "\n");
    ASSERT_TRUE(rows.LoadFromLines(lines));
    std::string failure;
    EXPECT_EQ(zb::RunSn35Import(rows, Context(), stop, nullptr, failure), zb::Sn35Outcome::ServiceFailed);
    EXPECT_NE(failure.find("SIMBAD"), std::string::npos) << failure;
    EXPECT_EQ(rows.NotMatched(), 0);
    EXPECT_EQ(server_->Asked(), std::vector<std::string>{"id LHS 9999"});  // no position query after it
}

TEST_F(UnreadableSimbadRunsTest, UnmatchedTGASStopsWithTheServiceFailure) {
    server_->AnswerID("Hip 1", ErrorPage());
    zb::TGASCollection tgas;
    const std::string file = scratch_.File("rows.csv");
    zbtest::WriteWholeFile(file, std::string(zb::kReducedTGASHeader) +
                                     "\r\n1,,10.5,0.25,20.25,0.2,80.0,0.3,100.0,1.0,-50.0,0.8,False\r\n");
    tgas.LoadReducedCSV(file);
    std::vector<zb::TGASData*> rows;
    ASSERT_TRUE(tgas.StartUnmatchedNear(0.010));
    while (zb::TGASData* row = tgas.NextUnmatchedNear()) rows.push_back(row);
    ASSERT_EQ(rows.size(), 1u);
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    EXPECT_EQ(zb::AddUnmatchedTGAS(rows, Context(), stop, nullptr, counts, failure),
              zb::UnmatchedTGASOutcome::ServiceFailed);
    EXPECT_NE(failure.find("SIMBAD"), std::string::npos) << failure;
    EXPECT_EQ(counts.skipped, 0);
    EXPECT_FALSE(rows[0]->IsUsed());
}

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
    bool AwaitDecision(const std::atomic<bool>&) override { return false; }
};

TEST_F(UnreadableSimbadRunsTest, GaiaDR2AddingStopsWithTheServiceFailure) {
    server_->AnswerID("Tyc 1-2-1", ErrorPage());
    zbtest::SourceSpec spec;
    spec.id = 61;
    spec.parallax = 40.0;
    spec.g = "+16.5000";
    spec.parallaxError = 0.25;
    spec.tycho2 = "1-2-1";
    Add(spec);
    zb::DR2AddParams params;
    params.fetchSimbad = true;
    zb::DR2AddServices services;
    services.fetcher = fetcher_.get();
    services.simbad = server_->Settings();
    services.pause = std::chrono::milliseconds(0);
    RecordingAddSink sink;
    NoDecisions decisions;
    const int before = list.SystemCount();
    zb::RunDR2Adding(context, params, zb::DR2AutoAddParams{}, zb::DR2AutoRejectParams{}, services, calls, decisions,
                     stop, sink);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].rfind("failed SIMBAD failed: ", 0), 0u) << sink.events[1];
    EXPECT_EQ(list.SystemCount(), before);
    EXPECT_FALSE(collection->At(0).Matched());
}

}  // namespace
