// Work in parts: every part runs once, on threads of their own or, where no thread can be made,
// on the calling thread.
#include "runparts.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>

#include "thread_refusal.h"

namespace {

constexpr std::size_t kParts = 4;

struct Record {
    std::array<std::atomic<int>, kParts> runs{};
    std::array<std::atomic<bool>, kParts> onCaller{};
};

void RunRecorded(Record& record) {
    const std::thread::id caller = std::this_thread::get_id();
    zb::RunParts(kParts, [&](std::size_t p) {
        ++record.runs[p];
        record.onCaller[p] = std::this_thread::get_id() == caller;
    });
}

TEST(RunParts, EveryPartRunsOnceAndPartZeroOnTheCallingThread) {
    Record record;
    RunRecorded(record);
    for (std::size_t p = 0; p < kParts; ++p) EXPECT_EQ(record.runs[p], 1) << p;
    EXPECT_TRUE(record.onCaller[0]);
}

// The thread limit reached after `allowed` of the three threads: the parts no thread took run on
// the calling thread, each once.
TEST(RunParts, PartsNoThreadCanTakeRunOnTheCallingThread) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    for (int allowed = 0; allowed < static_cast<int>(kParts) - 1; ++allowed) {
        SCOPED_TRACE(allowed);
        Record record;
        {
            zbtest::RefusedThreads refuse(allowed);
            RunRecorded(record);
            EXPECT_EQ(refuse.Refused(), 1);
        }
        for (std::size_t p = 0; p < kParts; ++p) {
            EXPECT_EQ(record.runs[p], 1) << p;
            EXPECT_EQ(record.onCaller[p], p == 0 || p > static_cast<std::size_t>(allowed)) << p;
        }
    }
}

}  // namespace
