#pragma once
// A realistic star list for the benchmarks: the Sun, then systems of one to three components
// (some brown dwarfs) with main names, catalogue identifiers of the usual catalogues, positions
// over the whole sky, parallaxes of 10 to 500 mas, proper motions, spectral types, V and some
// extra photometry, and a few cluster names. A small fraction of the systems share an
// identifier with an earlier one, and a few are common-proper-motion twins of an earlier one,
// so that the whole-list checks have something to find. The same count and seed always give
// the same list.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "starlist.h"
#include "starsystem.h"

namespace bench {

// Element 0 is the Sun (id 1); the others have ids 2..count. Needs the start-up tables.
std::vector<std::unique_ptr<zb::StarSystem>> MakeSampleSystems(int count, unsigned seed);

// Appends the sample systems (the Sun aside) of the size and seed below to a list that holds
// only the Sun.
void AddSampleSystems(zb::StarList& list);
// Appends count sample systems (kSampleSeed) to a list that holds only the Sun, their cluster
// names made the catalogue's clusters first so that they join them, as a saved list has them.
void FillWithClusters(zb::StarList& list, zb::Catalogue& catalogue, int count);

// The size and seed of the list every list benchmark uses, and how often each timing is taken.
inline constexpr int kSampleSystems = 20'000;
inline constexpr unsigned kSampleSeed = 20'200'421;
inline constexpr int kSampleRuns = 5;

using Clock = std::chrono::steady_clock;
inline double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
// The machine's load averages (1, 5, 15 minutes) as "/proc/loadavg" gives them, "?" without it:
// printed beside each timing, since a busy machine slows every figure.
inline std::string LoadAverage() {
    double one = 0, five = 0, fifteen = 0;
    std::FILE* f = std::fopen("/proc/loadavg", "r");
    if (f == nullptr) return "?";
    const int got = std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen);
    std::fclose(f);
    if (got != 3) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

}  // namespace bench
