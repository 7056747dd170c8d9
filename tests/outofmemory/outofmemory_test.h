#pragma once
// What the out-of-memory tests share: the texts a failure is told in, a fixture that skips where
// memory cannot be made to run out, and the ways a piece of work runs out of memory.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "memory_limit.h"

namespace zbtest {

// A failure told with no memory left: a text made without memory, so it is short.
inline constexpr const char* kNoMemory = "Out of memory.";
// Memory that ran out, told with memory to say it in words.
inline constexpr const char* kNotEnoughMemory = "There was not enough memory to finish this.";
// A reason longer than a string can hold without memory of its own.
inline constexpr const char* kLongReason = "The report could not be written: there is no room left on the device.";

class OutOfMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!MemoryLimitWorks())
            GTEST_SKIP() << "This build's operator new is not the test's (a sanitizer's runtime keeps its own)";
    }
};

struct RunningOut {
    const char* what;
    std::function<void()> work;
    const char* toldWithout;  // its failure told with no memory left
    const char* toldWith;     // told where there is memory (after it was thrown across)
};

// It throws std::bad_alloc, an allocation of its own fails, or its error's text cannot be
// copied. made keeps what the work allocates, so that the compiler cannot leave the allocation
// out.
inline std::vector<RunningOut> WaysToRunOut(std::string& made) {
    // Made while there is memory: throwing a copy needs none.
    static const std::runtime_error longError(kLongReason);
    return {
        {"throws std::bad_alloc", [] { throw std::bad_alloc(); }, kNoMemory, kNotEnoughMemory},
        {"allocates", [&made] { made.assign(100, 'x'); }, kNoMemory, kNotEnoughMemory},
        {"throws an error whose text needs memory", [] { throw longError; }, kNoMemory, kLongReason},
    };
}

}  // namespace zbtest
