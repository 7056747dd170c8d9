// The job runner: what a body throws is kept as the job's failure (never lost, never past the
// thread), the owner is woken when the body ends either way, and a new start forgets the last
// outcome.
#include "backgroundjob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "thread_refusal.h"

namespace {

// glibc's text for EAGAIN, what pthread_create answers at the process's thread limit.
constexpr const char* kNoThread = "Resource temporarily unavailable";

struct NotAnException {};

TEST(BackgroundJobTest, WhatTheBodyThrowsIsTheFailure) {
    struct Case {
        const char* what;
        std::function<void()> body;
        bool failed;
        std::string failure;
    };
    const Case cases[] = {
        {"returns", [] {}, false, ""},
        {"throws a runtime error", [] { throw std::runtime_error("disk gone"); }, true, "disk gone"},
        {"throws a logic error", [] { throw std::logic_error("bad index"); }, true, "bad index"},
        {"throws an error without text", [] { throw std::runtime_error(""); }, true, "An unknown error occurred."},
        {"throws something else", [] { throw NotAnException{}; }, true, "An unknown error occurred."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zb::QueuedMainThreadCalls calls;
        zb::BackgroundJob job(calls);
        std::atomic<bool> ended{false};
        std::atomic<bool> failedWhenEnded{false};
        ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { c.body(); },
                              [&] {
                                  // The outcome is set before the owner is woken.
                                  failedWhenEnded = job.Failed();
                                  ended = true;
                              }));
        job.Join();
        EXPECT_TRUE(ended);
        EXPECT_EQ(failedWhenEnded.load(), c.failed);
        EXPECT_FALSE(job.Active());
        EXPECT_EQ(job.Failed(), c.failed);
        EXPECT_EQ(job.Failure(), c.failure);
    }
}

TEST(BackgroundJobTest, AFailedMainThreadCallFailsTheJobAndANewStartForgetsIt) {
    zb::QueuedMainThreadCalls calls;
    zb::BackgroundJob job(calls);
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) {
        calls.RunAndWait([] { throw std::runtime_error("the list refused"); });
    }));
    job.Join();
    EXPECT_TRUE(job.Failed());
    EXPECT_EQ(job.Failure(), "the list refused");

    int ran = 0;
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { calls.RunAndWait([&] { ++ran; }); }));
    job.Join();
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(job.Failed());
    EXPECT_EQ(job.Failure(), "");
}

TEST(BackgroundJobTest, AJobWithoutMainThreadCallsJoinsAndStops) {
    zb::BackgroundJob job;
    ASSERT_TRUE(job.Start([](const std::atomic<bool>& stop) {
        while (!stop.load()) std::this_thread::yield();
    }));
    EXPECT_FALSE(job.Start([](const std::atomic<bool>&) {}));  // one at a time
    EXPECT_TRUE(job.Running());
    job.Stop();
    job.Join();
    EXPECT_FALSE(job.Active());
    EXPECT_FALSE(job.Failed());
}

// At the thread limit no thread is made: the start says so, the job has failed with the
// reason, nothing runs and nothing waits; the next start, with threads to be had, works.
TEST(BackgroundJobTest, AJobWhoseThreadCannotBeMadeFailsWithoutRunningItsBody) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    zb::QueuedMainThreadCalls calls;
    zb::BackgroundJob job(calls);
    std::atomic<int> bodies{0};
    std::atomic<int> ends{0};
    {
        zbtest::RefusedThreads refuse;
        EXPECT_FALSE(job.Start([&](const std::atomic<bool>&) { ++bodies; }, [&] { ++ends; }));
        EXPECT_EQ(refuse.Refused(), 1);
    }
    EXPECT_FALSE(job.Active());
    EXPECT_FALSE(job.Running());
    EXPECT_TRUE(job.Failed());
    EXPECT_EQ(job.Failure(), kNoThread);
    job.Join();  // returns at once: there is nothing to wait for
    EXPECT_EQ(bodies.load(), 0);
    EXPECT_EQ(ends.load(), 0);

    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { ++bodies; }, [&] { ++ends; }));
    job.Join();
    EXPECT_EQ(bodies.load(), 1);
    EXPECT_EQ(ends.load(), 1);
    EXPECT_FALSE(job.Failed());
    EXPECT_EQ(job.Failure(), "");
}

}  // namespace

namespace {

// A report that fails (shown by the window's guard) must not keep the reports behind it, a
// job's end among them, waiting for some later wake that may never come.
TEST(QueuedMainThreadCallsTest, AFailingPostedCallDoesNotHoldBackTheCallsBehindIt) {
    zb::QueuedMainThreadCalls calls;
    std::vector<std::string> ran;
    std::thread worker([&] {
        calls.Post([&] { ran.push_back("progress"); });
        calls.Post([&] {
            ran.push_back("failing report");
            throw std::runtime_error("report failed");
        });
        calls.Post([&] { ran.push_back("end"); });
        calls.Post([] { throw std::runtime_error("second failure"); });
    });
    worker.join();
    try {
        calls.RunPending();
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "report failed");
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"progress", "failing report", "end"}));
    // Nothing is left over for a later wake.
    EXPECT_EQ(calls.RunPending(), 0);
}

// A worker's main-thread call whose wake cannot be sent (the driver has no memory to queue it)
// is taken back unrun: it fails on the worker, so the job fails for want of memory, and the
// main thread never runs a call whose caller has gone. With a wake, calls are served again.
TEST(QueuedMainThreadCallsTest, ACallWhoseWakeFailsIsTakenBackAndFailsTheJob) {
    zb::QueuedMainThreadCalls calls;
    calls.SetWake([] { throw std::bad_alloc(); });
    int ran = 0;
    {
        // Joined without serving the calls: only the RunWaiting below could run this one.
        zb::BackgroundJob job;
        ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { calls.RunAndWait([&] { ++ran; }); }));
        job.Join();
        EXPECT_TRUE(job.Failed());
        EXPECT_EQ(job.Failure(), "There was not enough memory to finish this.");
    }
    EXPECT_EQ(calls.RunWaiting(), 0);
    EXPECT_EQ(ran, 0);

    std::atomic<int> wakes{0};
    calls.SetWake([&] { ++wakes; });
    zb::BackgroundJob job(calls);
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>&) { calls.RunAndWait([&] { ++ran; }); }));
    job.Join();
    EXPECT_FALSE(job.Failed());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(wakes.load(), 1);
}

}  // namespace
