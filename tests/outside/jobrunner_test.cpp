// Every background job's work run by the job runner, made to throw at its first and at a later
// step: the job ends (it is not left running), as failed, with what was thrown as the reason,
// and the list (or the collection, or the file) is as the last completed change left it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backgroundjob.h"
#include "check_fixtures.h"
#include "dr2_run_support.h"
#include "dr2iothreads.h"
#include "extraimports.h"
#include "gaiadr2collection.h"
#include "idfetch.h"
#include "newlocation.h"
#include "newstar.h"
#include "scripted_simbad.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starmake.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

constexpr const char* kReason = "the step broke";

// Throws at its n-th call (from 1; 0: never).
class StepFault {
public:
    explicit StepFault(int n) : n_(n) {}
    void Step() {
        if (++calls_ == n_) throw std::runtime_error(kReason);
    }

private:
    int n_;
    std::atomic<int> calls_{0};
};

// Runs body as a job, serving its main-thread calls here, and checks its failed end.
void RunToFailure(const std::function<void(zb::MainThreadRunner& main, const std::atomic<bool>& stop)>& body) {
    zb::QueuedMainThreadCalls calls;
    zb::BackgroundJob job(calls);
    std::atomic<bool> ended{false};
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>& stop) { body(calls, stop); }, [&ended] { ended = true; }));
    job.Join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(job.Active());
    EXPECT_TRUE(job.Failed());
    EXPECT_EQ(job.Failure(), kReason);
}

// The list's systems LHS 1 to LHS 3, V 15 each.
class JobRunnerTest : public zbtest::DR2RunFixture {
protected:
    void AddThree() {
        for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) {
            list.AddNewSystem(false);
            zb::StarSystem& s = *list.Proxy().System();
            ASSERT_TRUE(s.GetNames()->Add(name));
            ASSERT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 150.0, 30.0));
        }
    }
    zb::StarSystem& SystemNamed(const char* name) {
        for (int i = 0; i < list.SystemCount(); ++i) {
            int component = 0;
            if (list.SystemAt(i)->MatchesName(name, component)) return *list.SystemAt(i);
        }
        throw std::logic_error(std::string("no system ") + name);
    }
    zb::StarInfo& Primary(const char* name) { return static_cast<zb::StarInfo&>(*SystemNamed(name).GetStar(1)); }
    // The context of the row runs; the window's commit before each change is the step.
    zb::ImportRowContext RowContext(zb::MainThreadRunner& main, StepFault& fault) {
        zb::ImportRowContext c;
        c.list = &list;
        c.main = &main;
        c.fetcher = &simbad;
        c.window = &FaultyCommits(fault);
        return c;
    }
    // The matching and adding runs: the window's commit before each change is the step.
    zb::DR2Context DR2Context(StepFault& fault) { return zb::DR2Context{list, collection, FaultyCommits(fault)}; }
    zbtest::ScriptedEditFrames& FaultyCommits(StepFault& fault) {
        window.onStep = [&fault](std::string_view step) {
            if (step == "commit") fault.Step();
        };
        return window;
    }

    zbtest::ScriptedSimbad simbad;
    zbtest::TempDir dir{"zb-jobrunner"};
};

// The step that throws: the first or the third of three.
const int kSteps[] = {1, 3};

TEST_F(JobRunnerTest, Sn35) {
    AddThree();
    std::string text;
    for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) {
        std::string line(130, ' ');
        line.replace(0, 5, name);
        line.replace(110, 5, "11.00");
        text += line + "\n";
    }
    for (const int step : kSteps) {
        SCOPED_TRACE(step);
        for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) ASSERT_TRUE(Primary(name).SetVisualMagnitude(15.0));
        zb::Sn35PhotoList rows;
        zb::TextLines lines(text);
        ASSERT_TRUE(rows.LoadFromLines(lines));
        StepFault fault(step);
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            std::string failure;
            zb::RunSn35Import(rows, RowContext(main, fault), stop, nullptr, failure);
        });
        EXPECT_EQ(Primary("LHS 1").GetVisualMagnitude(), step > 1 ? 11.0 : 15.0);
        EXPECT_EQ(Primary("LHS 2").GetVisualMagnitude(), step > 2 ? 11.0 : 15.0);
        EXPECT_EQ(Primary("LHS 3").GetVisualMagnitude(), 15.0);
        EXPECT_EQ(rows.Updated(), step - 1);
        EXPECT_EQ(rows.EndText(zb::Sn35Outcome::Failed, kReason).rfind("The Import failed (the step broke).   ", 0),
                  0u);
    }
}

TEST_F(JobRunnerTest, NewSystemsFromUnmatchedTGAS) {
    for (const char* hip : {"1", "2", "3"}) {
        simbad.Answer(zb::MakeSimbadIDURL(std::string("Hip ") + hip), zbtest::SimbadObject({{"GJ", std::string("900") + hip}}));
    }
    for (const int step : kSteps) {
        SCOPED_TRACE(step);
        list.Reset();
        zb::TGASCollection tgas;
        const std::string file = dir.File("tgas.csv");
        zbtest::WriteWholeFile(file, std::string(zb::kReducedTGASHeader) +
                                         "\r\n1,,10.0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False"
                                         "\r\n2,,11.0,0.25,21.0,0.2,70.0,0.3,0.0,1.0,0.0,0.8,False"
                                         "\r\n3,,12.0,0.25,22.0,0.2,60.0,0.3,0.0,1.0,0.0,0.8,False\r\n");
        tgas.LoadReducedCSV(file);
        std::vector<zb::TGASData*> rows;
        ASSERT_TRUE(tgas.StartUnmatchedNear(0.010));
        while (zb::TGASData* row = tgas.NextUnmatchedNear()) rows.push_back(row);
        ASSERT_EQ(rows.size(), 3u);
        StepFault fault(step);
        zb::UnmatchedTGASCounts counts;
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            std::string failure;
            zb::AddUnmatchedTGAS(rows, RowContext(main, fault), stop, nullptr, counts, failure);
        });
        EXPECT_EQ(list.SystemCount(), 1 + step - 1);  // the Sun and the systems added before
        EXPECT_EQ(counts.added, step - 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rows[static_cast<std::size_t>(i)]->IsUsed(), i + 1 < step) << i;
        EXPECT_EQ(zb::UnmatchedTGASEndText(zb::UnmatchedTGASOutcome::Failed, counts, kReason).rfind(
                      "The import failed (the step broke). ", 0),
                  0u);
    }
}

// The Gaia DR2 file jobs: the reports after each chunk are the steps.
class FaultySink final : public zb::DR2JobSink {
public:
    explicit FaultySink(int step) : fault_(step) {}
    void Started() override {}
    void Progress(std::int64_t, std::int64_t) override { fault_.Step(); }
    void Finished(const std::string&) override { finished = true; }
    void Failed(const std::string&) override { failed = true; }
    bool finished = false;
    bool failed = false;

private:
    StepFault fault_;
};

// A stored file of count sources.
std::string StoredFile(int count) {
    std::string text = std::to_string(count) + "\r\n" + zb::GaiaDR2StoredHeader() + "\r\n";
    for (int k = 0; k < count; ++k) {
        zbtest::SourceSpec spec;
        spec.id = 1000 + k;
        spec.ra = 0.01 * k;
        text += zbtest::MakeSource(spec).ToLine() + "\r\n";
    }
    return text;
}

TEST_F(JobRunnerTest, GaiaDR2StoredLoad) {
    // 2500 sources: three chunks of at most 1000.
    zbtest::WriteWholeFile(dir.File("in.csv"), StoredFile(2500));
    for (const int step : kSteps) {
        SCOPED_TRACE(step);
        std::unique_ptr<zb::GaiaDR2Collection> slot = std::make_unique<zb::GaiaDR2Collection>();
        const zb::GaiaDR2Collection* before = slot.get();
        FaultySink sink(step);
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            zb::RunDR2StoredLoad(dir.File("in.csv"), slot, main, stop, sink);
        });
        EXPECT_EQ(slot.get(), before);  // the loaded collection stays as it was
        EXPECT_FALSE(sink.finished);
    }
}

TEST_F(JobRunnerTest, GaiaDR2Store) {
    for (int k = 0; k < 9000; ++k) {
        zbtest::SourceSpec spec;
        spec.id = 1 + k;
        Add(spec);
    }
    // 9000 sources: three chunks of at most 4000; the file is complete with the third, so the
    // second report is the later step at which nothing is written yet.
    for (const int step : {1, 2}) {
        SCOPED_TRACE(step);
        zbtest::WriteWholeFile(dir.File("out.csv"), "the old file\r\n");
        FaultySink sink(step);
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            zb::RunDR2Store(dir.File("out.csv"), *collection, main, stop, sink);
        });
        EXPECT_TRUE(zbtest::ReadWholeFile(dir.File("out.csv")) == "the old file\r\n");
        EXPECT_FALSE(sink.finished);
        // The collection has no file left open: it can be stored again.
        FaultySink clean(0);
        zbtest::InlineMainThreadRunner main;
        const std::atomic<bool> stop{false};
        zb::RunDR2Store(dir.File("out.csv"), *collection, main, stop, clean);
        EXPECT_TRUE(clean.finished);
        EXPECT_EQ(zbtest::ReadWholeFile(dir.File("out.csv")).rfind("9000\r\n", 0), 0u);
    }
}

TEST_F(JobRunnerTest, GaiaDR2Matching) {
    // Three systems, each matched at once to its source; each matched system takes one
    // commit: the first and the third fail the first and the third match.
    Add({1, "11"});
    Add({2, "12"});
    Add({3, "13"});
    for (const int step : kSteps) {
        SCOPED_TRACE(step);
        list.Reset();
        for (int i = 0; i < 3; ++i) collection->At(i).SetMatched(false);
        zb::StarSystem* systems[3] = {&zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 11"}),
                                      &zbtest::AddCheckedSystem(list, "Beta", 10.0, {"Hip 12"}),
                                      &zbtest::AddCheckedSystem(list, "Gamma", 10.0, {"Hip 13"})};
        StepFault fault(step);
        zb::DR2Context context = DR2Context(fault);
        zbtest::ScriptedDecisions<zb::DR2MatchData> decisions;
        class Sink final : public zb::DR2MatchSink {
        public:
            void Started() override {}
            void Finished(const std::string&) override {}
            void AutoMatched() override {}
            void Candidates(std::unique_ptr<zb::DR2MatchData>) override {}
        } sink;
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            zb::RunDR2Matching(context, zb::DR2MatchParams{}, 1, main, decisions, stop, sink);
        });
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(systems[i]->GetLocation()->GetParallax(), i + 1 < step ? 100.0 : 10.0) << i;
            EXPECT_EQ(collection->At(i).Matched(), i + 1 < step) << i;
        }
    }
}

TEST_F(JobRunnerTest, GaiaDR2Adding) {
    for (const long long id : {1, 2, 3}) {
        zbtest::SourceSpec spec;
        spec.id = id;
        Add(spec);
    }
    for (const int step : kSteps) {
        SCOPED_TRACE(step);
        list.Reset();
        for (int i = 0; i < 3; ++i) collection->At(i).SetMatched(false);
        StepFault fault(step);
        zb::DR2Context context = DR2Context(fault);
        zbtest::ScriptedDecisions<zb::DR2AddBundle> decisions;
        class Sink final : public zb::DR2AddSink {
        public:
            void Started() override {}
            void Finished(const std::string&) override {}
            void AutoAdded() override {}
            void Decision(std::unique_ptr<zb::DR2AddBundle>) override {}
        } sink;
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            zb::RunDR2Adding(context, zb::DR2AddParams{}, zb::DR2AutoAddParams{}, zb::DR2AutoRejectParams{},
                             zb::DR2AddServices{}, main, decisions, stop, sink);
        });
        EXPECT_EQ(list.SystemCount(), 1 + step - 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(collection->At(i).Matched(), i + 1 < step) << i;
    }
}

// The identifier fetch over the whole list: each system's request is the step; a request
// that throws ends the job, the requests before it were made and nothing after it.
class FaultyPoster final : public zb::VizierFormPoster {
public:
    explicit FaultyPoster(int step) : fault_(step) {}
    zb::VizierReply Post(const std::string&) override {
        fault_.Step();
        ++answered;
        zb::VizierReply reply;
        reply.ok = true;  // a page without any match
        return reply;
    }
    int answered = 0;

private:
    StepFault fault_;
};

class NoReports final : public zb::IDFetchSink {
public:
    void Started() override {}
    void Notice(const std::string&) override { ended = true; }
    void Result(const std::string&) override { ended = true; }
    bool ended = false;
};

TEST_F(JobRunnerTest, IdentifierFetch) {
    AddThree();
    // Northern stars with a 2MASS identifier and J, H, Ks: each asks UCAC4 only.
    int n = 0;
    for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) {
        ASSERT_TRUE(SystemNamed(name).GetNames()->Add("2MASS J1000000" + std::to_string(++n) + "+3000000"));
        zb::StarFluxPlus& flux = Primary(name).FluxesOrCreate();
        flux.SetJ(90000);
        flux.SetH(85000);
        flux.SetKs(82000);
    }
    for (const int step : kSteps) {
        SCOPED_TRACE(step);
        FaultyPoster poster(step);
        NoReports sink;
        RunToFailure([&](zb::MainThreadRunner& main, const std::atomic<bool>& stop) {
            zb::RunListIDFetch(list, main, poster, zb::VizierSettings{}, stop, sink);
        });
        EXPECT_EQ(poster.answered, step - 1);
        EXPECT_FALSE(sink.ended);  // the owner reports what the runner kept
    }
}

}  // namespace
