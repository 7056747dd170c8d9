// Reading names lines of about 2 MB: many identifiers of distinct catalogues, the same
// catalogues twice, and one identifier made of U+2212 minus signs.
#include <benchmark/benchmark.h>

#include <exception>
#include <string>

#include "benchmark_main.h"
#include "star_names.h"

namespace {

// Builds ";;0;" followed by count comma-separated entries, each a new name with " 1"; count 3
// gives ";;0;C0 1,C1 1,C2 1".
std::string DistinctLine(int count) {
    std::string line = ";;0;";
    for (int i = 0; i < count; ++i) line += (i ? ",C" : "C") + std::to_string(i) + " 1";
    return line;
}

// Lists count/2 names twice, first each with " 1" and then each with " 2". Only the very first
// entry has no leading comma, so count 4 gives ";;0;D0 1,D1 1,D0 2,D1 2". An odd count drops one
// entry.
std::string TwiceLine(int count) {
    std::string line = ";;0;";
    for (int round = 1; round <= 2; ++round)
        for (int i = 0; i < count / 2; ++i)
            line += (round == 1 && i == 0 ? "D" : ",D") + std::to_string(i) + " " + std::to_string(round);
    return line;
}

// The name is "CD", then count copies of the three UTF-8 bytes of U+2212, then " 141" after "39".
// The line is 3 * count + 12 bytes long.
std::string MinusLine(int count) {
    std::string line = ";;0;CD";
    for (int i = 0; i < count; ++i) line += "\xE2\x88\x92";
    return line + "39 141";
}

// The line is built by the caller before the timed loop, so only parsing is measured.
void Read(benchmark::State& state, const std::string& line) {
    for (auto _ : state) {
        // A fresh StarNames each iteration, so no names carry over from the previous parse.
        zb::StarNames names;
        try {
            names.FromLine(line);
        } catch (const std::exception& e) {
            // Marks the run as failed, so RunBenchmarks ends with a failing status instead of
            // reporting a partial measurement.
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(names.IDCount());
    }
    // Throughput is iterations times line length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}

void BM_NamesLineDistinctCatalogues(benchmark::State& state) {
    Read(state, DistinctLine(static_cast<int>(state.range(0))));
}
void BM_NamesLineRepeatedCatalogues(benchmark::State& state) {
    Read(state, TwiceLine(static_cast<int>(state.range(0))));
}
void BM_NamesLineMinusSigns(benchmark::State& state) { Read(state, MinusLine(static_cast<int>(state.range(0)))); }

}  // namespace

// 220,000 entries of about ten bytes each give the roughly 2 MB line.
BENCHMARK(BM_NamesLineDistinctCatalogues)->Arg(20'000)->Arg(220'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesLineRepeatedCatalogues)->Arg(20'000)->Arg(220'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamesLineMinusSigns)->Arg(70'000)->Arg(700'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return bench::RunBenchmarks("bench_names_line", argc, argv); }
