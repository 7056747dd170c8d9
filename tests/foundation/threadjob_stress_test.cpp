// A thread job's contract under stress: Stop, from any thread and at any moment of a run (while
// it starts, while it runs), is never lost: the run ends stopped. A stop given before a run or
// after its end stops no run. WorkDone, the state and the progress may be read from any thread
// meanwhile. However the main thread ends a run (waiting, serving the worker's posted end, or
// stopping and waiting), its owner hears the end exactly once. `make tsan` runs this under
// ThreadSanitizer, which checks the same runs for data races.
#include "jobrunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "backgroundjob.h"

namespace {

using namespace std::chrono_literals;
using zb::JobKind;
using zb::JobState;

// When the stops come, relative to the run they are meant for.
enum class StopAt { BeforeStart, WhileStarting, WhileRunning, AfterEnd, Never };
// How the main thread ends the run.
enum class EndBy { Wait, PostedEnd, StopAndWait };

const char* Name(StopAt at) {
    switch (at) {
        case StopAt::BeforeStart: return "stop before the start";
        case StopAt::WhileStarting: return "stop as it starts";
        case StopAt::WhileRunning: return "stop while it runs";
        case StopAt::AfterEnd: return "stop after the end";
        case StopAt::Never: return "no stop";
    }
    return "?";
}

const char* Name(EndBy by) {
    switch (by) {
        case EndBy::Wait: return "Wait";
        case EndBy::PostedEnd: return "the posted end";
        case EndBy::StopAndWait: return "StopAndWait";
    }
    return "?";
}

bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit, zb::QueuedMainThreadCalls& calls,
           bool runPosted) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (runPosted) {
            calls.RunPending();
        } else {
            calls.RunWaiting();
        }
        calls.WaitForCall(1ms);
    }
    return true;
}

TEST(ThreadJobStressTest, NoStopIsLostAndEachEndIsHeardOnceInEveryOrder) {
    constexpr int kRounds = 16;
    constexpr int kStoppers = 2;
    constexpr int kReaders = 2;
    // A stop that the body has not seen after this long was lost (a body sees one within
    // microseconds); after a few lost stops the rest of the rounds would only repeat them.
    constexpr auto kStopSeenWithin = 2s;
    constexpr int kEnoughLost = 5;
    // A stopper that has not seen the run start (or its body begin) after this long gives up:
    // a start that never comes fails the test instead of hanging it.
    constexpr auto kStartSeenWithin = 10s;

    zb::JobRegistry registry;
    // The menus follow the registry when a run starts, as the window's do: the start takes a
    // while, which gives a stop from another thread time to come in the middle of it.
    registry.changed = [] { std::this_thread::sleep_for(100us); };
    zb::QueuedMainThreadCalls calls;
    zb::JobTraits traits;
    traits.kind = JobKind::IdentifierFetch;
    zb::ThreadJob job(&registry, traits, calls);

    int ends = 0;
    job.ended = [&ends] { ++ends; };

    // Other threads read what the contract lets them read, all the time.
    std::atomic<bool> over{false};
    std::vector<std::thread> readers;
    for (int r = 0; r < kReaders; ++r) {
        readers.emplace_back([&] {
            while (!over.load()) {
                (void)job.WorkDone();
                (void)job.GetState();
                (void)job.Stopped();
                (void)job.Progress();
                std::this_thread::yield();
            }
        });
    }

    std::atomic<bool> bodyStarted{false};
    std::atomic<bool> release{false};
    std::atomic<bool> escape{false};
    std::atomic<bool> sawStop{false};
    int runs = 0;
    int lost = 0;
    std::vector<std::string> faults;

    const StopAt stops[] = {StopAt::BeforeStart, StopAt::WhileStarting, StopAt::WhileRunning, StopAt::AfterEnd,
                            StopAt::Never};
    const EndBy endings[] = {EndBy::Wait, EndBy::PostedEnd, EndBy::StopAndWait};
    // A start that failed would fail every later one the same way.
    bool startFailed = false;
    for (int round = 0; round < kRounds && lost < kEnoughLost && !startFailed; ++round) {
        for (const StopAt stopAt : stops) {
            for (const EndBy endBy : endings) {
                if (startFailed) break;
                const std::string what = std::string(Name(stopAt)) + ", ended by " + Name(endBy) + ", round " +
                                         std::to_string(round);
                const bool stoppedByOthers = stopAt == StopAt::WhileStarting || stopAt == StopAt::WhileRunning;
                const bool expectStopped = stoppedByOthers || endBy == EndBy::StopAndWait;
                // Half the runs ask the main thread for something first, as real bodies do.
                const bool callsMain = (round + static_cast<int>(endBy)) % 2 == 0;
                bodyStarted = false;
                release = false;
                escape = false;
                sawStop = false;
                const int endsBefore = ends;

                if (stopAt == StopAt::BeforeStart) std::thread([&] { job.Stop(); }).join();
                std::vector<std::thread> stoppers;
                std::atomic<int> stoppersReady{0};
                std::atomic<int> stoppersGaveUp{0};
                for (int s = 0; s < kStoppers && stoppedByOthers; ++s) {
                    stoppers.emplace_back([&, stopAt] {
                        ++stoppersReady;
                        const auto deadline = std::chrono::steady_clock::now() + kStartSeenWithin;
                        const auto seen = [&] {
                            return stopAt == StopAt::WhileStarting ? job.Active() : bodyStarted.load();
                        };
                        while (!seen()) {
                            if (std::chrono::steady_clock::now() > deadline) {
                                ++stoppersGaveUp;
                                return;
                            }
                            std::this_thread::yield();
                        }
                        job.Stop();
                    });
                }

                // The stoppers watch before the start begins.
                while (stoppersReady.load() < static_cast<int>(stoppers.size())) std::this_thread::yield();
                ++runs;
                const bool started = job.Start([&](const std::atomic<bool>& stop) {
                    bodyStarted = true;
                    if (callsMain) calls.RunAndWait([] {});
                    job.Report(1, 2);
                    while (!stop.load() && !release.load() && !escape.load()) std::this_thread::sleep_for(10us);
                    sawStop = stop.load();
                });
                if (!started) {
                    startFailed = true;
                    faults.push_back(what + ": did not start");
                    for (std::thread& t : stoppers) t.join();
                    break;
                }
                for (std::thread& t : stoppers) t.join();
                if (stoppersGaveUp.load() > 0) {
                    startFailed = true;
                    faults.push_back(what + ": " + std::to_string(stoppersGaveUp.load()) +
                                     " stoppers never saw the run start");
                }

                if (stoppedByOthers && !Until([&] { return job.WorkDone(); }, kStopSeenWithin, calls, false)) {
                    ++lost;
                    faults.push_back(what + ": the stop was lost");
                    escape = true;
                }
                switch (endBy) {
                    case EndBy::Wait:
                        release = true;
                        job.Wait();
                        break;
                    case EndBy::PostedEnd:
                        release = true;
                        if (!Until([&] { return !job.Active(); }, 10s, calls, true)) {
                            faults.push_back(what + ": the posted end never ended the run");
                            job.Wait();
                        }
                        break;
                    case EndBy::StopAndWait:
                        job.StopAndWait();
                        break;
                }
                if (stopAt == StopAt::AfterEnd) std::thread([&] { job.Stop(); }).join();
                // An end posted by the worker that comes after the run was ended ends nothing.
                calls.RunPending();

                if (ends - endsBefore != 1)
                    faults.push_back(what + ": the end was heard " + std::to_string(ends - endsBefore) + " times");
                if (job.GetState() != JobState::Finished)
                    faults.push_back(what + ": ended " + std::string(zb::JobStateName(job.GetState())));
                if (job.Stopped() != expectStopped)
                    faults.push_back(what + (expectStopped ? ": not marked stopped" : ": marked stopped"));
                if (!escape.load() && sawStop.load() != expectStopped)
                    faults.push_back(what + (expectStopped ? ": the body never saw the stop" : ": the body was stopped"));
                if (!registry.Jobs().empty()) faults.push_back(what + ": still in the registry");
            }
        }
    }
    over = true;
    for (std::thread& t : readers) t.join();

    std::string first;
    for (std::size_t i = 0; i < faults.size() && i < 5; ++i) first += "\n  " + faults[i];
    EXPECT_EQ(lost, 0) << "of " << runs << " runs";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults in " << runs << " runs, the first:" << first;
    EXPECT_EQ(ends, runs);
}

}  // namespace
