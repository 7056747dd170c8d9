// A worker, or the registry stopping its jobs, that fails when no allocation succeeds any more
// still ends: the job ends failed, its owner reads why, and nothing leaves the thread (which
// would end the program). With memory back, jobs run as ever.
//
// Memory runs out on the worker itself (memory_limit.h limits the calling thread only) from
// inside its body, and stays out for the rest of the thread's life: the failure is kept and the
// owner woken with none to be had. The reason then is the one text that needs no memory.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "backgroundjob.h"
#include "jobrunner.h"
#include "runparts.h"
#include "outofmemory_test.h"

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

}  // namespace
