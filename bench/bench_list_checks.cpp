// The two whole-list checks over a list of 20,000 systems: building each index, then the
// matches of every system, as the check dialogs ask for them. The pairwise comparison of every
// system with every later one runs on the first 1,000 systems only, to show the ratio.
// Also checks, once, that the sample list writes and reads back to the same bytes.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "failure.h"
#include "linereader.h"
#include "listchecks.h"
#include "sample_list.h"
#include "startup.h"
#include "starsystem.h"

namespace {

constexpr const char* kProgram = "bench_list_checks";
constexpr int kSystems = 20'000;
constexpr int kPairwiseSystems = 1'000;
// A fixed seed makes every run build the same 20,000 systems.
constexpr unsigned kSeed = 20'200'421;
// The position dialog's defaults: 120", 10 degrees, 10 % or 2 mas/yr.
constexpr double kSeparation = 120.0, kAngle = 10.0, kPercent = 10.0, kAbsolute = 2.0;

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string WriteAll(const std::vector<std::unique_ptr<zb::StarSystem>>& list) {
    std::string out;
    // Each system's record is appended to one string, in list order.
    for (const auto& system : list) system->WriteToFile(out);
    return out;
}

// Write, read into systems made as the list makes them, write again: the same bytes.
bool RoundTrips(const std::vector<std::unique_ptr<zb::StarSystem>>& list) {
    const std::string first = WriteAll(list);
    zb::TextLines lines(first);
    std::vector<std::unique_ptr<zb::StarSystem>> read;
    // Reads as many systems as were written, one after another from the same lines, so each read
    // must consume exactly its own record.
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto system = std::make_unique<zb::StarSystem>(1, false);
        system->ReadFromFile(lines);
        read.push_back(std::move(system));
    }
    const std::string second = WriteAll(read);
    std::printf("Sample list record: %.1f MB written, read back and written again: %s\n",
                static_cast<double>(first.size()) / 1.0e6, first == second ? "same bytes" : "DIFFERENT BYTES");
    return first == second;
}

// Timings and counts for one check. matches adds up the matches reported, and systemsWithMatches
// counts the systems that reported at least one.
struct Run {
    double buildMs = 0.0;
    double checkMs = 0.0;
    long matches = 0;
    long systemsWithMatches = 0;
    // The total size of the report text from every MatchesText call.
    double textBytes = 0.0;
};

template <typename Index, typename Make>
Run TimeIndex(const std::vector<const zb::StarSystem*>& view, Make make) {
    Run run;
    auto start = Clock::now();
    const Index index = make(view);
    // Building the index is timed apart from asking it for every system's matches.
    run.buildMs = MsSince(start);
    start = Clock::now();
    std::string text;
    for (int i = 0; i < index.Count(); ++i) {
        // Fills text with the report for system i and returns how many matches it lists.
        const int count = index.MatchesText(i, text);
        run.matches += count;
        run.systemsWithMatches += count > 0 ? 1 : 0;
        run.textBytes += static_cast<double>(text.size());
    }
    run.checkMs = MsSince(start);
    return run;
}

template <typename Matches>
Run TimePairwise(const std::vector<const zb::StarSystem*>& view, int count, Matches matches) {
    Run run;
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        int found = 0;
        // j starts past i, so each unordered pair is compared once; for 1,000 systems that is
        // 499,500 calls.
        for (int j = i + 1; j < count; ++j) found += matches(*view[i], view[j]) ? 1 : 0;
        run.matches += found;
        run.systemsWithMatches += found > 0 ? 1 : 0;
    }
    run.checkMs = MsSince(start);
    return run;
}

void Print(const char* what, int systems, const Run& run) {
    std::printf("%-34s %6d systems: index built in %8.1f ms, all systems checked in %8.1f ms, total %8.1f ms; "
                "%ld matches from %ld systems, %.0f kB of report text\n",
                what, systems, run.buildMs, run.checkMs, run.buildMs + run.checkMs, run.matches,
                run.systemsWithMatches, run.textBytes / 1.0e3);
}

// False when the pairwise loop and the index found different numbers of matches.
bool PrintPairwise(const char* what, const Run& run, const Run& indexed) {
    // The pairwise loop is quadratic: 20 times the systems is 400 times the pairs.
    const double scale = (static_cast<double>(kSystems) * (kSystems - 1)) /
                         (static_cast<double>(kPairwiseSystems) * (kPairwiseSystems - 1));
    std::printf("%-34s %6d systems: pairwise loop %8.1f ms (%ld matches; %s the index's); "
                "20,000 systems would take about %.0f s\n",
                what, kPairwiseSystems, run.checkMs, run.matches, run.matches == indexed.matches ? "same as" : "NOT",
                run.checkMs * scale / 1.0e3);
    // Only the match totals are compared between the pairwise loop and the index.
    if (run.matches != indexed.matches) {
        bench::Failed(kProgram, std::string(what) + ": the pairwise loop found " + std::to_string(run.matches) +
                                    " matches, the index " + std::to_string(indexed.matches));
    }
    return run.matches == indexed.matches;
}

int Main() {
    zb::RunStartup({ZORBET_DATA_DIR});

    auto start = Clock::now();
    const auto list = bench::MakeSampleSystems(kSystems, kSeed);
    std::printf("bench_list_checks: %d sample systems made in %.0f ms\n", kSystems, MsSince(start));
    // The round trip is checked before any timing; a mismatch ends the program with a failure.
    if (!RoundTrips(list)) return bench::Failed(kProgram, "the sample list read back does not write the same bytes");

    std::vector<const zb::StarSystem*> view;
    // The view holds raw pointers into list, which owns the systems and must outlive every index
    // built over them.
    for (const auto& system : list) view.push_back(system.get());
    // The index over these same first 1,000 systems gives the figure that the pairwise loop is
    // checked against.
    const std::vector<const zb::StarSystem*> first(view.begin(), view.begin() + kPairwiseSystems);

    const auto makeIDs = [](const std::vector<const zb::StarSystem*>& systems) {
        return zb::CatalogIDDuplicateIndex(systems);
    };
    const auto makeTwins = [](const std::vector<const zb::StarSystem*>& systems) {
        return zb::ProperMotionTwinIndex(systems, kSeparation, kAngle, kPercent, kAbsolute);
    };
    const auto shares = [](const zb::StarSystem& a, const zb::StarSystem* b) { return a.SharesCatalogID(b); };
    const auto twins = [](const zb::StarSystem& a, const zb::StarSystem* b) {
        return a.CommonProperMotion(b, kSeparation, kAngle, kPercent, kAbsolute);
    };

    Print("Catalogue identifier duplicates", kSystems, TimeIndex<zb::CatalogIDDuplicateIndex>(view, makeIDs));
    const Run idsFirst = TimeIndex<zb::CatalogIDDuplicateIndex>(first, makeIDs);
    Print("Catalogue identifier duplicates", kPairwiseSystems, idsFirst);
    bool same =
        PrintPairwise("Catalogue identifier duplicates", TimePairwise(view, kPairwiseSystems, shares), idsFirst);

    Print("Position and proper-motion twins", kSystems, TimeIndex<zb::ProperMotionTwinIndex>(view, makeTwins));
    const Run twinsFirst = TimeIndex<zb::ProperMotionTwinIndex>(first, makeTwins);
    Print("Position and proper-motion twins", kPairwiseSystems, twinsFirst);
    // PrintPairwise comes before && so it always runs and prints, even when an earlier check has
    // already failed.
    same = PrintPairwise("Position and proper-motion twins", TimePairwise(view, kPairwiseSystems, twins), twinsFirst) &&
           same;
    return same ? 0 : 1;
}

}  // namespace

int main() { return bench::Guarded(kProgram, Main); }
