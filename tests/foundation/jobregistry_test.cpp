// The one job life cycle and the registry of running jobs: a run goes starting, running,
// paused, stopping and ends finished, stopped or failed with its reason, once; while it runs
// the registry holds it and answers whether a job holds the list; releasing the list asks each
// holder's question or refuses with its message; "stop every job" ends them all.
#include "jobrunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backgroundjob.h"
#include "test_doubles.h"
#include "thread_refusal.h"

namespace {

using namespace std::chrono_literals;
using zb::JobKind;
using zb::JobRegistry;
using zb::JobState;
using zb::JobTraits;
using zbtest::CountingJob;
using zbtest::ScriptedPrompter;

JobTraits Traits(JobKind kind, bool list, std::string question = {}, std::string refusal = {}, bool closeFreely = false) {
    JobTraits traits;
    traits.kind = kind;
    traits.list = list;
    traits.stopQuestion = std::move(question);
    traits.refusal = std::move(refusal);
    traits.closeFreely = closeFreely;
    return traits;
}

// Counts the ends the owner hears, and how each one looked.
struct EndLog {
    void Watch(zb::Job& job) {
        job.ended = [this, &job] {
            states.push_back(job.GetState());
            halted.push_back(job.Halted());
            failures.push_back(job.Failure());
        };
    }
    std::vector<JobState> states;
    std::vector<bool> halted;
    std::vector<std::string> failures;
};

TEST(JobLifeCycleTest, ARunGoesThroughItsStatesAndEndsOnce) {
    JobRegistry registry;
    CountingJob job(&registry, Traits(JobKind::DuplicateCheck, true), 3);
    EndLog log;
    log.Watch(job);
    EXPECT_EQ(job.GetState(), JobState::Idle);
    job.Start();
    EXPECT_EQ(job.GetState(), JobState::Running);
    EXPECT_TRUE(registry.HoldsList());
    EXPECT_TRUE(registry.Running(JobKind::DuplicateCheck));
    EXPECT_TRUE(job.Advance(1ms));
    job.Pause();
    EXPECT_EQ(job.GetState(), JobState::Paused);
    EXPECT_FALSE(job.Advance(1ms));  // a paused job wants no steps
    EXPECT_TRUE(registry.HoldsList());  // and still holds the list
    job.Resume();
    EXPECT_TRUE(job.Advance(1ms));
    EXPECT_FALSE(job.Advance(1ms));
    EXPECT_EQ(job.GetState(), JobState::Finished);
    EXPECT_FALSE(job.Stopped());
    EXPECT_EQ(job.Progress().done, 3);
    EXPECT_FALSE(registry.HoldsList());
    EXPECT_TRUE(registry.Jobs().empty());
    ASSERT_EQ(log.states.size(), 1u);
    EXPECT_EQ(log.states[0], JobState::Finished);
}

TEST(JobLifeCycleTest, AFailedStepEndsTheRunFailedWithItsReasonAndLetsGoOfTheList) {
    JobRegistry registry;
    CountingJob job(&registry, Traits(JobKind::PairCheck, true), 5);
    job.failAt = 2;
    EndLog log;
    log.Watch(job);
    job.Start();
    EXPECT_TRUE(job.Advance(1ms));
    EXPECT_FALSE(job.Advance(1ms));
    EXPECT_EQ(job.GetState(), JobState::Failed);
    EXPECT_EQ(job.Failure(), "step 2 broke");
    EXPECT_FALSE(registry.HoldsList());
    ASSERT_EQ(log.failures.size(), 1u);
    EXPECT_EQ(log.failures[0], "step 2 broke");
    // The next run starts clean.
    job.failAt = 0;
    job.Start();
    EXPECT_EQ(job.Failure(), "");
    EXPECT_TRUE(registry.HoldsList());
}

TEST(JobLifeCycleTest, StoppingIsNotUndoneByALaterPauseOrResume) {
    CountingJob job(nullptr, Traits(JobKind::ImportRun, true), 5);
    job.Start();
    EXPECT_TRUE(job.Advance(1ms));
    job.Stop();
    job.Resume();
    job.Pause();
    EXPECT_EQ(job.GetState(), JobState::Finished);
    EXPECT_TRUE(job.Stopped());
}

// What an owner does with `ended` from inside it holds: kept, it hears the next run too; another
// set there hears the next run instead; cleared, nothing does; a run started there that ends at
// once is heard by the same call.
TEST(JobLifeCycleTest, WhatTheOwnerDoesWithEndedFromInsideItHolds) {
    enum class Then { Keep, SetAnother, Clear, StartAnEndedRun };
    struct Case {
        const char* what;
        Then then;
        std::vector<std::string> heard;  // after two runs, each stopped
    };
    const Case cases[] = {
        {"kept", Then::Keep, {"first", "first"}},
        {"another set", Then::SetAnother, {"first", "second"}},
        {"cleared", Then::Clear, {"first"}},
        {"a run started that ends at once", Then::StartAnEndedRun, {"first", "first", "first"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobRegistry registry;
        CountingJob job(&registry, Traits(JobKind::DuplicateCheck, true), 5);
        std::vector<std::string> heard;
        job.ended = [&heard, &job, &registry, then = c.then] {
            heard.push_back("first");
            EXPECT_FALSE(registry.HoldsList());
            if (heard.size() > 1) return;
            switch (then) {
                case Then::Keep: break;
                case Then::SetAnother: job.ended = [&heard] { heard.push_back("second"); }; break;
                case Then::Clear: job.ended = nullptr; break;
                case Then::StartAnEndedRun:
                    job.Start();
                    job.Stop();
                    break;
            }
        };
        job.Start();
        job.Stop();
        job.Start();
        job.Stop();
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(job.GetState(), JobState::Finished);
        EXPECT_TRUE(registry.Jobs().empty());
    }
}

TEST(JobLifeCycleTest, AThreadJobEndsOnTheMainThreadFailedWithWhatItsBodyThrew) {
    JobRegistry registry;
    zb::QueuedMainThreadCalls calls;
    zb::ThreadJob job(&registry, Traits(JobKind::GaiaDR2Load, true), calls);
    EndLog log;
    log.Watch(job);
    std::atomic<int> seen{0};
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) {
        // A main-thread call made from the worker, then the failure.
        calls.RunAndWait([&] { ++seen; });
        throw std::runtime_error("the file ended early");
    }));
    EXPECT_FALSE(job.Start([](const std::atomic<bool>&) {}));  // one run at a time
    // The worker's end is posted: the run ends when the main thread serves its calls.
    while (job.Active()) {
        calls.RunPending();
        calls.WaitForCall(5ms);
    }
    EXPECT_EQ(seen.load(), 1);
    EXPECT_EQ(job.GetState(), JobState::Failed);
    EXPECT_EQ(job.Failure(), "the file ended early");
    EXPECT_FALSE(registry.HoldsList());
    ASSERT_EQ(log.states.size(), 1u);
    EXPECT_EQ(log.states[0], JobState::Failed);
    // A posted end that comes after the run was waited for does not end it twice.
    calls.RunPending();
    EXPECT_EQ(log.states.size(), 1u);
}

TEST(JobLifeCycleTest, AThreadJobStoppedAndWaitedForEndsStoppedAndIsHeardOnce) {
    JobRegistry registry;
    zb::QueuedMainThreadCalls calls;
    zb::ThreadJob job(&registry, Traits(JobKind::IdentifierFetch, true), calls);
    EndLog log;
    log.Watch(job);
    ASSERT_TRUE(job.Start([](const std::atomic<bool>& stop) {
        while (!stop.load()) std::this_thread::sleep_for(1ms);
    }));
    job.StopAndWait();
    EXPECT_EQ(job.GetState(), JobState::Finished);
    EXPECT_TRUE(job.Stopped());
    EXPECT_FALSE(job.Halted());
    calls.RunPending();
    EXPECT_EQ(log.states.size(), 1u);
    EXPECT_TRUE(registry.Jobs().empty());
}

// An owner that ends the run itself when its last report arrives: the run stays active (and
// no other run can start) until then, however the main thread's calls are served meanwhile.
TEST(JobLifeCycleTest, AThreadJobWhoseOwnerEndsItStaysActiveUntilItsOwnerWaits) {
    JobRegistry registry;
    zb::QueuedMainThreadCalls calls;
    zb::ThreadJob job(&registry, Traits(JobKind::GaiaDR2Matching, true), calls);
    std::atomic<bool> workEnded{false};
    std::string heard = "none";
    job.workEnded = [&](const std::optional<std::string>& failure) {
        heard = failure.value_or("returned");
        workEnded = true;
    };
    ASSERT_TRUE(job.Start([](const std::atomic<bool>&) { throw std::runtime_error("no such source"); }));
    while (!workEnded.load()) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(heard, "no such source");
    calls.RunPending();
    EXPECT_TRUE(job.Active());
    EXPECT_TRUE(registry.HoldsList());
    EXPECT_FALSE(job.Start([](const std::atomic<bool>&) {}));
    job.Wait();
    EXPECT_EQ(job.GetState(), JobState::Failed);
    EXPECT_EQ(job.Failure(), "no such source");
    EXPECT_FALSE(registry.HoldsList());
}

// At the process's thread limit a thread job's worker cannot be made. The run must not stay
// starting and registered (holding the list against New, Open, Delete and every other job):
// it ends at once, failed with what the user is told, and the owner hears that end once,
// however it follows its runs. With threads to be had again the next start works.
TEST(JobLifeCycleTest, AThreadJobWhoseWorkerCannotBeMadeEndsFailedAndLetsGoOfTheList) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    struct Case {
        const char* what;
        bool ownReports;     // the owner ends runs on its own final report (workEnded)
        bool stopsInEnded;   // the owner stops its job when it hears an end
    };
    const Case cases[] = {
        {"an owner that hears the end", false, false},
        {"an owner that ends runs on its own reports", true, false},
        {"an owner that stops its job at the end", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobRegistry registry;
        zb::QueuedMainThreadCalls calls;
        zb::ThreadJob job(&registry, zb::ChangingSystems(JobKind::IdentifierFetch), calls);
        int ends = 0;
        JobState stateAtEnd = JobState::Idle;
        bool heldAtEnd = true;
        job.ended = [&] {
            ++ends;
            stateAtEnd = job.GetState();
            heldAtEnd = registry.HoldsList();
            if (c.stopsInEnded) job.Stop();
        };
        std::atomic<int> reports{0};
        if (c.ownReports) job.workEnded = [&](const std::optional<std::string>&) { ++reports; };
        std::atomic<int> bodies{0};
        bool started = true;
        {
            zbtest::RefusedThreads refuse;
            started = job.Start([&](const std::atomic<bool>&) { ++bodies; });
        }
        EXPECT_FALSE(started);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(stateAtEnd, JobState::Failed);
        EXPECT_FALSE(heldAtEnd);
        EXPECT_EQ(job.GetState(), JobState::Failed);
        // The kind's name and glibc's text for EAGAIN.
        EXPECT_EQ(job.Failure(), "The identifier fetch could not start: Resource temporarily unavailable");
        EXPECT_FALSE(job.Active());
        EXPECT_TRUE(job.WorkDone());
        EXPECT_TRUE(registry.Jobs().empty());
        EXPECT_FALSE(registry.HoldsList());
        EXPECT_FALSE(registry.HoldsSystems());
        // Nothing is left for the list's release or another job's start to ask about.
        ScriptedPrompter prompter;
        EXPECT_TRUE(registry.MayStart(prompter, zb::ChangingSystems(JobKind::ImportRun)));
        EXPECT_TRUE(registry.ReleaseList(prompter, zb::ListRelease::Replace));
        EXPECT_TRUE(prompter.Shown().empty());
        // No body ran, no report came, and no end is posted for later.
        EXPECT_EQ(bodies.load(), 0);
        EXPECT_EQ(reports.load(), 0);
        EXPECT_EQ(calls.RunPending(), 0);
        EXPECT_EQ(ends, 1);

        job.workEnded = nullptr;
        ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { ++bodies; }));
        EXPECT_TRUE(registry.HoldsList());
        job.Wait();
        EXPECT_EQ(job.GetState(), JobState::Finished);
        EXPECT_EQ(job.Failure(), "");
        EXPECT_EQ(bodies.load(), 1);
        EXPECT_EQ(ends, 2);
        EXPECT_TRUE(registry.Jobs().empty());
    }
}

class JobRegistryTest : public ::testing::Test {
protected:
    JobRegistry registry_;
    ScriptedPrompter prompter_;
};

TEST_F(JobRegistryTest, AJobThatCannotBeStoppedForTheListRefusesWithItsMessage) {
    CountingJob check(&registry_, Traits(JobKind::DuplicateCheck, true, "", "Cancel the check first."), 5);
    check.Start();
    EXPECT_FALSE(registry_.ReleaseList(prompter_, zb::ListRelease::Replace));
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(prompter_.Shown()[0], "Cancel the check first.");
    EXPECT_TRUE(check.Active());
}

TEST_F(JobRegistryTest, WithoutItsOwnRefusalTheCommonMessageIsShown) {
    CountingJob job(&registry_, Traits(JobKind::ImportRun, true), 5);
    job.Start();
    EXPECT_FALSE(registry_.ReleaseList(prompter_, zb::ListRelease::Replace));
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(prompter_.Shown()[0], JobRegistry::kListHeld);
}

TEST_F(JobRegistryTest, ClosingStopsAJobThatMayEndFreelyWithoutAWord) {
    CountingJob check(&registry_, Traits(JobKind::PairCheck, true, "", "Cancel the check first.", true), 5);
    EndLog log;
    log.Watch(check);
    check.Start();
    // New and Open are refused...
    EXPECT_FALSE(registry_.ReleaseList(prompter_, zb::ListRelease::Replace));
    EXPECT_TRUE(check.Active());
    // ...closing lets it go on (closing then stops every job).
    EXPECT_TRUE(registry_.ReleaseList(prompter_, zb::ListRelease::Close));
    EXPECT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_TRUE(registry_.StopAll().empty());
    EXPECT_FALSE(check.Active());
    ASSERT_EQ(log.halted.size(), 1u);
    EXPECT_TRUE(log.halted[0]);
}

TEST_F(JobRegistryTest, YesToTheStopQuestionStopsEveryJobThatAsksItOnce) {
    const std::string question = "A background job is running. Stop it?";
    CountingJob one(&registry_, Traits(JobKind::IdentifierFetch, true, question), 5);
    CountingJob list(&registry_, Traits(JobKind::ListIdentifierFetch, true, question), 5);
    CountingJob unrelated(&registry_, Traits(JobKind::TGASLoad, false), 5);
    one.Start();
    list.Start();
    unrelated.Start();
    prompter_.Then(ScriptedPrompter::YesNo{true});
    std::vector<bool> busy;
    EXPECT_TRUE(registry_.ReleaseList(prompter_, zb::ListRelease::Replace, [&](bool on) { busy.push_back(on); }));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{question});  // asked once for both
    EXPECT_FALSE(one.Active());
    EXPECT_FALSE(list.Active());
    EXPECT_TRUE(one.Halted());
    EXPECT_TRUE(unrelated.Active());  // it does not hold the list
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(registry_.HoldsList());
}

TEST_F(JobRegistryTest, NoToAStopQuestionKeepsTheJobsRunning) {
    CountingJob gaia(&registry_, Traits(JobKind::GaiaDR2Matching, true, "A Gaia DR2 job is running. Stop it?"), 5);
    CountingJob fetch(&registry_, Traits(JobKind::IdentifierFetch, true, "A background job is running. Stop it?"), 5);
    gaia.Start();
    fetch.Start();
    // The questions come in the order of the kinds: the identifier fetch before Gaia DR2.
    prompter_.Then(ScriptedPrompter::YesNo{true}).Then(ScriptedPrompter::YesNo{false});
    EXPECT_FALSE(registry_.ReleaseList(prompter_, zb::ListRelease::Close));
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{"A background job is running. Stop it?",
                                                            "A Gaia DR2 job is running. Stop it?"}));
    EXPECT_FALSE(fetch.Active());
    EXPECT_TRUE(gaia.Active());
    EXPECT_TRUE(registry_.HoldsList());
}

TEST_F(JobRegistryTest, ARefusalComesBeforeAnyQuestionSoNothingIsStoppedInVain) {
    CountingJob fetch(&registry_, Traits(JobKind::IdentifierFetch, true, "Stop it?"), 5);
    CountingJob import(&registry_, Traits(JobKind::ImportRun, true, "", "Cancel the import first."), 5);
    fetch.Start();
    import.Start();
    EXPECT_FALSE(registry_.ReleaseList(prompter_, zb::ListRelease::Replace));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Cancel the import first."});
    EXPECT_TRUE(fetch.Active());
}

TEST_F(JobRegistryTest, StopAllEndsEveryKindOfJobAndEachOwnerHearsAHaltedEnd) {
    zb::QueuedMainThreadCalls calls;
    zb::ThreadJob worker(&registry_, Traits(JobKind::GaiaDR2Adding, true), calls);
    CountingJob stepped(&registry_, Traits(JobKind::BulkTGASMatch, false), 100);
    EndLog workerLog, steppedLog;
    workerLog.Watch(worker);
    steppedLog.Watch(stepped);
    ASSERT_TRUE(worker.Start([](const std::atomic<bool>& stop) {
        while (!stop.load()) std::this_thread::sleep_for(1ms);
    }));
    stepped.Start();
    int changes = 0;
    registry_.changed = [&] { ++changes; };
    EXPECT_TRUE(registry_.StopAll().empty());
    EXPECT_TRUE(registry_.Jobs().empty());
    EXPECT_FALSE(registry_.HoldsList());
    EXPECT_EQ(changes, 2);  // each job left once
    EXPECT_EQ(workerLog.halted, std::vector<bool>{true});
    EXPECT_EQ(steppedLog.halted, std::vector<bool>{true});
    // Nothing is left to end when the posted end of the worker arrives.
    calls.RunPending();
    EXPECT_EQ(workerLog.states.size(), 1u);
}

// A job that changes the list may start only while no other job holds systems; two jobs that
// both only add what they fetched (the two identifier fetches) may run together.
TEST_F(JobRegistryTest, AJobThatChangesTheListIsHeldOffByAnotherThatHoldsSystems) {
    JobTraits check = Traits(JobKind::DuplicateCheck, true);  // reads the list, holds no systems
    JobTraits load = Traits(JobKind::TGASLoad, false);
    JobTraits import = zb::ChangingSystems(JobKind::ImportRun);
    JobTraits sn35 = zb::ChangingSystems(JobKind::Sn35Import);
    JobTraits fetch = zb::ChangingSystems(JobKind::IdentifierFetch);
    fetch.sharesSystems = true;
    JobTraits listFetch = zb::ChangingSystems(JobKind::ListIdentifierFetch);
    listFetch.sharesSystems = true;
    struct Case {
        const char* what;
        std::vector<JobTraits> running;
        JobTraits starting;
        bool heldOff;
    };
    const Case cases[] = {
        {"nothing runs", {}, sn35, false},
        {"a check reads the list", {check}, import, false},
        {"a TGAS load", {load}, import, false},
        {"a paused import", {import}, sn35, true},
        {"SN 35", {sn35}, import, true},
        {"an identifier fetch, then an import", {fetch}, import, true},
        {"an import, then an identifier fetch", {import}, fetch, true},
        {"the other identifier fetch", {listFetch}, fetch, false},
        {"a check and the other fetch, then an import", {check, listFetch}, import, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JobRegistry registry;
        std::vector<std::unique_ptr<CountingJob>> jobs;
        for (const JobTraits& traits : c.running) {
            jobs.push_back(std::make_unique<CountingJob>(&registry, traits, 5));
            jobs.back()->Start();
        }
        EXPECT_EQ(registry.HoldsSystemsAgainst(c.starting), c.heldOff);
        // The start's own question says why it is refused, and says nothing otherwise.
        zbtest::ScriptedPrompter prompter;
        EXPECT_EQ(registry.MayStart(prompter, c.starting), !c.heldOff);
        EXPECT_EQ(prompter.Shown(), c.heldOff ? std::vector<std::string>{JobRegistry::kListHeld}
                                              : std::vector<std::string>{});
    }
}

TEST_F(JobRegistryTest, AJobDestroyedWhileRunningLeavesTheRegistry) {
    {
        CountingJob job(&registry_, Traits(JobKind::Sn35Import, true), 5);
        job.Start();
        EXPECT_TRUE(registry_.HoldsList());
    }
    EXPECT_TRUE(registry_.Jobs().empty());
    EXPECT_FALSE(registry_.HoldsList());
}

}  // namespace
