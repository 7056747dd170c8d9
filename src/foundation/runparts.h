#pragma once
// Work cut into parts that run at once: part 0 on the calling thread, the others on threads of
// their own, or on the calling thread too when no thread can be made (the process's thread
// limit, or no memory for one).
#include <cstddef>
#include <thread>
#include <vector>

namespace zb {

// Runs part(p) for every p below parts; returns when all have ended. A thread that cannot be
// made is not thrown on: the threads already started would be left running, which ends the
// program.
template <typename Part>
void RunParts(std::size_t parts, const Part& part) {
    std::vector<std::thread> threads;
    threads.reserve(parts);
    std::size_t p = 1;
    try {
        for (; p < parts; ++p) threads.emplace_back(part, p);
    } catch (...) {
        for (; p < parts; ++p) part(p);
    }
    part(0);
    for (std::thread& t : threads) t.join();
}

}  // namespace zb
