// A worker, or the registry stopping its jobs, that fails when no allocation succeeds any more
// still ends: the job ends failed, its owner reads why, and nothing leaves the thread (which
// would end the program). With memory back, jobs run as ever.
//
// Memory runs out on the worker itself (memory_limit.h limits the calling thread only) from
// inside its body, and stays out for the rest of the thread's life: the failure is kept and the
// owner woken with none to be had. The reason then is the one text that needs no memory.
//
// A job's start and end run out of memory on the main thread: a start that cannot be finished
// lets go of what it holds, and a failed worker's end is taken over without allocating.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "../outside/scripted_simbad.h"
#include "backgroundjob.h"
#include "boundary.h"
#include "catalogue.h"
#include "importmodel.h"
#include "importrun.h"
#include "jobrunner.h"
#include "linereader.h"
#include "outofmemory_test.h"
#include "runparts.h"
#include "starlist.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zbtest::kLongReason;
using zbtest::kNoMemory;
using zbtest::kNotEnoughMemory;

using JobsOutOfMemory = zbtest::OutOfMemoryTest;

// A job's body that runs out of memory in each way a body does. The failure is kept and the
// worker ends, its end call made; the job then works again.
TEST_F(JobsOutOfMemory, AWorkerWithNoMemoryLeftEndsFailedAndTheNextRunWorks) {
    std::string made;
    std::vector<zbtest::RunningOut> cases = zbtest::WaysToRunOut(made);
    // A text that fits the string's own buffer is told as it is.
    const std::runtime_error shortError("Disk full.");
    cases.push_back({"throws an error of a short text", [&] { throw shortError; }, "Disk full.", "Disk full."});
    for (const zbtest::RunningOut& c : cases) {
        SCOPED_TRACE(c.what);
        zb::BackgroundJob job;
        std::atomic<bool> ended{false};
        ASSERT_TRUE(job.Start(
            [&](const std::atomic<bool>&) {
                zbtest::LimitMemory(0);  // for the rest of this thread
                c.work();
            },
            [&] { ended = true; }));
        job.Join();
        EXPECT_TRUE(ended);
        EXPECT_FALSE(job.Active());
        EXPECT_TRUE(job.Failed());
        EXPECT_EQ(job.Failure(), c.toldWithout);

        // Memory back: a body that runs out says so in words, and one that works ends well.
        ASSERT_TRUE(job.Start([](const std::atomic<bool>&) { throw std::bad_alloc(); }));
        job.Join();
        EXPECT_EQ(job.Failure(), kNotEnoughMemory);
        ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { made.assign(100, 'x'); }));
        job.Join();
        EXPECT_FALSE(job.Failed());
        EXPECT_EQ(job.Failure(), "");
        EXPECT_EQ(made.size(), 100u);
        made.clear();
        made.shrink_to_fit();
    }
}

// A job of the registry whose worker ran out of memory: its end cannot be posted to the main
// thread (that needs memory too), and the owner's wait ends the run all the same, failed, out of
// the registry, the owner told once. The next run ends by its posted end as usual.
TEST_F(JobsOutOfMemory, AThreadJobWithNoMemoryLeftEndsFailedOutOfTheRegistry) {
    zb::QueuedMainThreadCalls calls;
    zb::JobRegistry registry;
    zb::ThreadJob job(&registry, zb::ChangingSystems(zb::JobKind::ImportRun), calls);
    int ends = 0;
    job.ended = [&] { ++ends; };
    std::string made;
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) {
        zbtest::LimitMemory(0);
        made.assign(100, 'x');
    }));
    EXPECT_TRUE(registry.HoldsList());
    while (!job.WorkDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    calls.RunPending();  // the posted end, if memory had allowed it
    job.Wait();
    EXPECT_EQ(job.GetState(), zb::JobState::Failed);
    EXPECT_EQ(job.Failure(), kNoMemory);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(registry.HoldsList());

    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { made.assign(100, 'x'); }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (job.Active() && std::chrono::steady_clock::now() < until) {
        calls.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(job.GetState(), zb::JobState::Finished);
    EXPECT_EQ(ends, 2);
    EXPECT_EQ(made.size(), 100u);
}

// A job that fails while it is stopped, the way a check whose report cannot be written does.
class FailingStop final : public zb::SteppedJob {
public:
    FailingStop(zb::JobRegistry& registry, zb::JobKind kind, const std::exception_ptr& error)
        : SteppedJob(&registry, Traits(kind)), error_(error) {
        Begin();
    }
    ~FailingStop() override { EndBeforeDestruction(); }
    bool Advance(std::chrono::milliseconds) override { return false; }
    void Stop() override {}
    void StopAndWait() override {
        if (!Active()) return;
        ++stops;
        End();
        std::rethrow_exception(error_);
    }
    int stops = 0;

private:
    static zb::JobTraits Traits(zb::JobKind kind) {
        zb::JobTraits traits;
        traits.kind = kind;
        traits.list = true;
        return traits;
    }
    std::exception_ptr error_;
};

// "Stop every job" (also the registry's end, which nothing may leave) with no memory left: every
// job is stopped and let go, and it returns; the failures' texts, which need memory to be
// kept, are left out. With memory, they are told.
TEST_F(JobsOutOfMemory, StoppingEveryJobWithNoMemoryLeftStopsThemAllAndReturns) {
    const std::exception_ptr errors[] = {std::make_exception_ptr(std::runtime_error(kLongReason)),
                                         std::make_exception_ptr(std::bad_alloc())};
    zb::JobRegistry registry;
    FailingStop duplicates(registry, zb::JobKind::DuplicateCheck, errors[0]);
    FailingStop pairs(registry, zb::JobKind::PairCheck, errors[1]);
    ASSERT_EQ(registry.Jobs().size(), 2u);
    bool returned = false;
    std::vector<std::string> told;
    try {
        const zbtest::MemoryLimit none(0);
        told = registry.StopAll();
        returned = true;
    } catch (...) {
    }
    EXPECT_TRUE(returned) << "an error left StopAll";
    EXPECT_TRUE(told.empty());
    EXPECT_TRUE(registry.Jobs().empty());
    EXPECT_EQ(duplicates.stops, 1);
    EXPECT_EQ(pairs.stops, 1);

    FailingStop again(registry, zb::JobKind::DuplicateCheck, errors[0]);
    FailingStop pairsAgain(registry, zb::JobKind::PairCheck, errors[1]);
    EXPECT_EQ(registry.StopAll(), (std::vector<std::string>{kNotEnoughMemory, kLongReason}));
    EXPECT_TRUE(registry.Jobs().empty());
}

// Work in parts whose threads find no memory to be made, after the first `allowed` allocations
// (the list of threads is the first): the parts no thread took run on the calling thread, and
// the threads already started are waited for, never left running behind a thrown error.
TEST_F(JobsOutOfMemory, WorkInPartsWhoseThreadsFindNoMemoryRunsEveryPart) {
    constexpr std::size_t kParts = 4;
    for (long allowed = 1; allowed <= static_cast<long>(kParts); ++allowed) {
        SCOPED_TRACE(allowed);
        std::array<std::atomic<int>, kParts> runs{};
        bool returned = false;
        try {
            const zbtest::MemoryLimit limit(allowed);
            zb::RunParts(kParts, [&](std::size_t p) { ++runs[p]; });
            returned = true;
        } catch (...) {
        }
        EXPECT_TRUE(returned) << "an error left the parts";
        for (std::size_t p = 0; p < kParts; ++p) EXPECT_EQ(runs[p], 1) << p;
    }
}

// How memory runs short while a job starts: each allocation in turn fails and memory stays out,
// or only that one fails. The failure then reads as given: with memory to say it in words, or the
// one text that needs none.
struct Shortage {
    const char* what;
    bool once;
    const char* toldThread;  // a thread job of the import run's kind
    const char* toldImport;  // the import run, which ends its message with a full stop
};
const Shortage kShortages[] = {
    {"memory stays out", false, kNoMemory, kNoMemory},
    {"one allocation fails", true, "The import run could not start: There was not enough memory to finish this.",
     "The import run could not start: There was not enough memory to finish this."},
};

// Far more allocations than a start takes: a loop past it has gone wrong.
constexpr long kMostAllocations = 1000;

// Serves the calls a thread job's run posts until it has ended (or half a minute has gone).
void RunToEnd(zb::ThreadJob& job, zb::QueuedMainThreadCalls& calls) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (job.Active() && std::chrono::steady_clock::now() < until) {
        calls.RunPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// What the owner saw when it heard an end.
struct EndSeen {
    int ends = 0;
    zb::JobState state = zb::JobState::Idle;
    bool listHeld = true;
};

// A thread job started with memory running out at each allocation in turn, until the start gets
// through: a start that could not be finished holds nothing, no later start is refused, and
// the owner hears each run it began end once.
TEST_F(JobsOutOfMemory, AThreadJobStartThatRunsOutOfMemoryLetsGoAndTheNextStartWorks) {
    for (const Shortage& c : kShortages) {
        SCOPED_TRACE(c.what);
        bool startedWithin = false;
        int unregistered = 0;
        int failedRuns = 0;
        for (long allowed = 0; !startedWithin; ++allowed) {
            ASSERT_LT(allowed, kMostAllocations);
            SCOPED_TRACE(allowed);
            zb::QueuedMainThreadCalls calls;
            zb::JobRegistry registry;
            zb::ThreadJob job(&registry, zb::ChangingSystems(zb::JobKind::ImportRun), calls);
            EndSeen seen;
            job.ended = [&seen] { ++seen.ends; };
            std::atomic<int> bodies{0};
            zb::ThreadJob::Body body = [&bodies](const std::atomic<bool>&) { ++bodies; };
            bool threw = false;
            {
                const zbtest::MemoryLimit limit(allowed, c.once);
                try {
                    startedWithin = job.Start(std::move(body));
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            }
            if (startedWithin) {
                RunToEnd(job, calls);
                EXPECT_EQ(job.GetState(), zb::JobState::Finished);
                EXPECT_EQ(seen.ends, 1);
                EXPECT_EQ(bodies, 1);
                EXPECT_TRUE(registry.Jobs().empty());
                break;
            }
            EXPECT_FALSE(job.Active());
            EXPECT_TRUE(registry.Jobs().empty());
            EXPECT_FALSE(registry.HoldsList());
            EXPECT_EQ(bodies, 0);
            if (threw) {
                // No room to register the run: it never began, and there is no end to hear.
                ++unregistered;
                EXPECT_EQ(job.GetState(), zb::JobState::Idle);
                EXPECT_EQ(seen.ends, 0);
            } else {
                ++failedRuns;
                EXPECT_EQ(job.GetState(), zb::JobState::Failed);
                EXPECT_EQ(job.Failure(), c.toldThread);
                EXPECT_EQ(seen.ends, 1);
            }
            const int endsBefore = seen.ends;

            // Memory back: the next start is not refused, and its run finishes.
            ASSERT_TRUE(job.Start([&bodies](const std::atomic<bool>&) { ++bodies; }));
            RunToEnd(job, calls);
            EXPECT_EQ(job.GetState(), zb::JobState::Finished);
            EXPECT_EQ(seen.ends, endsBefore + 1);
            EXPECT_EQ(bodies, 1);
            EXPECT_TRUE(registry.Jobs().empty());
        }
        // Both ways a start runs out were met: before the run began, and after.
        EXPECT_EQ(unregistered, 1);
        EXPECT_GT(failedRuns, 0);
    }
}

// Import rows whose parallax is below the run's limit: each is skipped without a look-up.
std::unique_ptr<zb::ImportedData> FarRow(std::string_view line) {
    auto row = std::make_unique<zb::ImportedData>();
    row->names.push_back(std::string(line));
    row->parallax = 10.0;
    row->parallaxError = 1.0;
    return row;
}

// One import run over an empty list, with a registry, asking the given service (a scripted SIMBAD
// without one).
struct ImportRig {
    explicit ImportRig(const zb::ImportParameters& source, zb::LookupFetcher* asked = nullptr)
        : rows(Loaded(source)), service(asked != nullptr ? *asked : simbad) {}
    static zb::ImportedDataList Loaded(const zb::ImportParameters& source) {
        zb::ImportedDataList rows(&source);
        zb::TextLines lines("LP 1-1\nLP 1-2\nLP 1-3\n");
        rows.LoadFromLines(lines);
        return rows;
    }
    static zb::HandleImportParams Settings(const zb::ImportedDataList& rows) {
        zb::HandleImportParams settings;
        settings.source = &rows.Parameters();
        return settings;
    }
    zb::Catalogue catalogue;
    zbtest::RecordingListViewSink sink;
    zb::StarList list{catalogue, sink};
    zb::ImportedDataList rows;
    zb::HandleImportParams settings = Settings(rows);
    zbtest::ScriptedSimbad simbad;
    zb::LookupFetcher& service;
    zb::QueuedMainThreadCalls calls;
    zb::NoEditCycle window;
    zb::JobRegistry jobs;
    zb::ImportRun run{list, rows, settings, false, service, zb::SimbadSettings{}, calls, window, &jobs};
};

// Steps the run as its dialog's timer does until it is over (or half a minute has gone).
void DriveToEnd(zb::ImportRun& run) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (run.Step(std::chrono::milliseconds(20)) && std::chrono::steady_clock::now() < until) {
    }
}

// A test source whose rows lineParser makes, its leftover file at leftover.
zb::ImportParameters TestSource(zb::ImportLineParser lineParser, const std::string& leftover) {
    zb::ImportParameters source;
    source.idHeader = "ID";
    source.shortName = "Test Cat";
    source.lineParser = lineParser;
    source.leftoverCSVName = leftover;
    return source;
}

class ImportRunOutOfMemory : public zbtest::OutOfMemoryTest {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
};

// The import run started with memory running out at each allocation in turn, until the start
// gets through: the same as a thread job's, and its end message says why it could not start.
TEST_F(ImportRunOutOfMemory, AStartThatRunsOutOfMemoryLetsGoAndTheNextStartWorks) {
    zbtest::TempDir scratch("zb-import-oom");
    const zb::ImportParameters source = TestSource(FarRow, scratch.File("leftover.csv"));
    for (const Shortage& c : kShortages) {
        SCOPED_TRACE(c.what);
        bool startedWithin = false;
        int notBegun = 0;
        int failedRuns = 0;
        for (long allowed = 0; !startedWithin; ++allowed) {
            ASSERT_LT(allowed, kMostAllocations);
            SCOPED_TRACE(allowed);
            auto rig = std::make_unique<ImportRig>(source);
            zb::ImportRun& run = rig->run;
            ASSERT_EQ(run.Total(), 3);
            int ends = 0;
            run.ended = [&ends] { ++ends; };
            bool threw = false;
            {
                const zbtest::MemoryLimit limit(allowed, c.once);
                try {
                    run.Start();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
                // Its worker took the rows: a run that only began is still Starting.
                startedWithin = !threw && run.GetState() == zb::JobState::Running;
            }
            if (!startedWithin) {
                EXPECT_FALSE(run.IsActive());
                EXPECT_TRUE(rig->jobs.Jobs().empty());
                EXPECT_FALSE(rig->jobs.HoldsList());
                if (threw) {
                    // Memory ran out before the run began: there is no end to hear.
                    ++notBegun;
                    EXPECT_EQ(run.GetState(), zb::JobState::Idle);
                    EXPECT_EQ(ends, 0);
                } else {
                    ++failedRuns;
                    EXPECT_EQ(run.GetState(), zb::JobState::Failed);
                    EXPECT_EQ(run.Failure(), c.toldThread);
                    EXPECT_EQ(run.EndMessage(), c.toldImport);
                    EXPECT_EQ(ends, 1);
                }
                // The driver finds it over, and hears no second end.
                EXPECT_FALSE(run.Step(std::chrono::milliseconds(0)));
                EXPECT_EQ(ends, threw ? 0 : 1);
                EXPECT_EQ(run.Checked(), 0);
                // Memory back: the next start is not refused.
                run.Start();
                EXPECT_TRUE(run.IsActive());
            }
            const int endsBefore = ends;
            DriveToEnd(run);
            EXPECT_EQ(run.GetState(), zb::JobState::Finished);
            EXPECT_EQ(run.Checked(), 3);
            EXPECT_EQ(run.Skipped(), 3);
            EXPECT_EQ(run.EndMessage().rfind("All done. ", 0), 0u) << run.EndMessage();
            EXPECT_EQ(ends, endsBefore + 1);
            EXPECT_TRUE(rig->jobs.Jobs().empty());
        }
        // Both ways a start runs out were met: before the run began, and after.
        EXPECT_GT(notBegun, 0);
        EXPECT_GT(failedRuns, 0);
    }
}

// An import that has finished, started again (its end step once more: the summary and the
// leftover file) with memory running out at each allocation in turn, until a start gets through:
// a start whose end step ran out ends failed, saying it could not start, out of the registry and
// heard once; one that could not register throws before it began. Either way the next start,
// memory back, ends as the first did: no start is left Running and holding the list.
TEST_F(ImportRunOutOfMemory, AStartAgainAfterTheEndThatRunsOutOfMemoryLetsGoAndTheNextWorks) {
    zbtest::TempDir scratch("zb-import-oom-again");
    const zb::ImportParameters source = TestSource(FarRow, scratch.File("leftover.csv"));
    for (const Shortage& c : kShortages) {
        SCOPED_TRACE(c.what);
        bool finishedWithin = false;
        int failedRuns = 0;
        for (long allowed = 0; !finishedWithin; ++allowed) {
            ASSERT_LT(allowed, kMostAllocations);
            SCOPED_TRACE(allowed);
            auto rig = std::make_unique<ImportRig>(source);
            zb::ImportRun& run = rig->run;
            run.Start();
            DriveToEnd(run);
            ASSERT_EQ(run.GetState(), zb::JobState::Finished);
            const std::string done = run.EndMessage();
            ASSERT_EQ(done.rfind("All done. ", 0), 0u) << done;
            int ends = 0;
            run.ended = [&ends] { ++ends; };
            bool threw = false;
            {
                const zbtest::MemoryLimit limit(allowed, c.once);
                try {
                    run.Start();
                } catch (const std::bad_alloc&) {
                    threw = true;
                }
            }
            EXPECT_FALSE(run.IsActive());
            EXPECT_TRUE(rig->jobs.Jobs().empty());
            EXPECT_FALSE(rig->jobs.HoldsList());
            finishedWithin = !threw && run.GetState() == zb::JobState::Finished && run.EndMessage() == done;
            if (finishedWithin) break;
            if (!threw && run.GetState() == zb::JobState::Failed) {
                ++failedRuns;
                EXPECT_EQ(run.EndMessage(), c.toldImport);
                EXPECT_EQ(ends, 1);
            }
            // Memory back: the same end again.
            run.Start();
            EXPECT_EQ(run.GetState(), zb::JobState::Finished);
            EXPECT_EQ(run.EndMessage(), done);
            EXPECT_TRUE(rig->jobs.Jobs().empty());
        }
        EXPECT_GT(failedRuns, 0);
    }
}

// A service whose every SIMBAD request throws, with a reason too long to copy without memory.
class ThrowingSimbad final : public zb::LookupFetcher {
public:
    zb::SimbadLookup SimbadPage(const std::string&, const std::atomic<bool>&) override {
        throw std::runtime_error(kLongReason);
    }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override { return {}; }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }
};

// An import row near enough to be looked up in SIMBAD.
std::unique_ptr<zb::ImportedData> NearRow(std::string_view line) {
    auto row = FarRow(line);
    row->parallax = 500.0;
    return row;
}

// An import run whose first row's look-up threw, ended by its driver's steps with no memory left
// on the main thread: it ends failed with the whole reason, its message the one text that needs
// no memory, and lets go of the list; nothing leaves the steps.
TEST_F(ImportRunOutOfMemory, AFailedRunsEndNeedsNoMemoryOnTheMainThread) {
    const zb::ImportParameters source = TestSource(NearRow, "never-written.csv");
    ThrowingSimbad simbad;
    ImportRig rig(source, &simbad);
    zb::ImportRun& run = rig.run;
    zb::JobRegistry& jobs = rig.jobs;
    run.Start();
    ASSERT_TRUE(jobs.HoldsList());
    bool escaped = false;
    {
        const zbtest::MemoryLimit none(0);
        try {
            DriveToEnd(run);
        } catch (...) {
            escaped = true;
        }
    }
    EXPECT_FALSE(escaped) << "an error left the step";
    EXPECT_EQ(run.GetState(), zb::JobState::Failed);
    EXPECT_EQ(run.Failure(), kLongReason);
    EXPECT_EQ(run.EndMessage(), kNoMemory);
    EXPECT_FALSE(jobs.HoldsList());
}

// The owner's callback is too big for std::function's own buffer: handing it over by copy would
// need memory.
bool NeedsMemoryOfItsOwn(const std::function<void()>& callback) {
    const zbtest::MemoryLimit none(0);
    try {
        const std::function<void()> copy = callback;
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
}

// A worker that failed with a long reason, its run then ended on the main thread with no memory
// left at all, in each way the main thread ends a run: nothing escapes (out of a destructor it
// would end the program), the run ends failed with the reason whole, out of the registry, and
// the owner (unless it is going) hears it once. With memory back the job runs again.
TEST_F(JobsOutOfMemory, AFailedWorkersEndNeedsNoMemoryOnTheMainThread) {
    using End = std::function<void(std::unique_ptr<zb::ThreadJob>& job, zb::JobRegistry& registry,
                                   zb::QueuedMainThreadCalls& calls)>;
    struct Case {
        const char* what;
        End end;
        int ends;  // the owner hears the end (not when the job itself goes)
    };
    const Case cases[] = {
        {"the job is destroyed", [](auto& job, auto&, auto&) { job.reset(); }, 0},
        {"every job is stopped", [](auto&, auto& registry, auto&) { registry.StopAll(); }, 1},
        {"the event loop runs the posted end", [](auto&, auto&, auto& calls) { calls.RunPending(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zb::QueuedMainThreadCalls calls;
        std::atomic<bool> posted{false};
        calls.SetWake([&posted] { posted = true; });
        zb::JobRegistry registry;
        auto job = std::make_unique<zb::ThreadJob>(&registry, zb::ChangingSystems(zb::JobKind::ImportRun), calls);
        EndSeen seen;
        zb::ThreadJob* const owned = job.get();
        job->ended = [&seen, &registry, owned] {
            ++seen.ends;
            seen.state = owned->GetState();
            seen.listHeld = registry.HoldsList();
        };
        ASSERT_TRUE(NeedsMemoryOfItsOwn(job->ended));
        // Thrown with the worker's own memory, which is there.
        ASSERT_TRUE(job->Start([](const std::atomic<bool>&) { throw std::runtime_error(kLongReason); }));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!posted && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(posted) << "the worker's end was not posted";

        bool returned = false;
        try {
            const zbtest::MemoryLimit none(0);
            c.end(job, registry, calls);
            returned = true;
        } catch (...) {
        }
        EXPECT_TRUE(returned) << "an error left the end";
        EXPECT_TRUE(registry.Jobs().empty());
        EXPECT_EQ(seen.ends, c.ends);
        if (!job) continue;
        EXPECT_EQ(job->GetState(), zb::JobState::Failed);
        EXPECT_EQ(job->Failure(), kLongReason);
        EXPECT_EQ(seen.state, zb::JobState::Failed);
        EXPECT_FALSE(seen.listHeld);

        ASSERT_TRUE(job->Start([](const std::atomic<bool>&) {}));
        RunToEnd(*job, calls);
        EXPECT_EQ(job->GetState(), zb::JobState::Finished);
        EXPECT_EQ(seen.ends, c.ends + 1);
    }
}

}  // namespace
