// Loading a published-layout TGAS CSV of 200,000 rows (about 150 MB) with limits that keep
// every row. First, for each correction mode, one load in a fresh process (what a user meets):
// MB/s and memory per kept row. Then repeated loads in this process, for comparison only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "benchmark_main.h"
#include "first_load.h"
#include "tgas_rows.h"
#include "tgas.h"

namespace {

constexpr const char* kProgram = "bench_tgas";
// Every load must keep exactly this many rows, both in-process and in the fresh child.
constexpr int kRows = 200000;

std::string g_file;
std::uintmax_t g_fileSize = 0;

// The fixed seed makes every run write the same rows. It sets g_file and g_fileSize, and the size
// is 0 when the file could not be written whole.
void WriteFile() {
    g_file = bench::TempFile("zb_bench_tgas_");
    bench::Random r(20160914);
    g_fileSize = bench::WriteRows(g_file, bench::kTGASHeader, kRows,
                                  [&](std::string& out, int i) { bench::AppendTGASRow(out, r, i); });
}

// Limits of 1e9 let no row fail the distance or parallax-error test, so only the correction mode
// varies between loads.
zb::TGASAlterParams KeepAll(std::int32_t correctionMode) {
    zb::TGASAlterParams params;
    params.maxDistance = 1.0e9;
    params.maxParallaxError = 1.0e9;
    params.correctionMode = correctionMode;
    return params;
}

void BM_LoadTGASFile(benchmark::State& state) {
    const zb::TGASAlterParams params = KeepAll(static_cast<std::int32_t>(state.range(0)));
    double heapPerRow = 0.0;
    double keptPerRow = 0.0;
    double peakPerRow = 0.0;
    int rows = 0;
    for (auto _ : state) {
        const std::size_t heapBefore = bench::HeapInUse();
        const long rssBefore = bench::MaxRSSKiB();
        auto tgas = std::make_unique<zb::TGASCollection>();
        try {
            tgas->LoadTGASFile(g_file, params);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        rows = tgas->Count();
        benchmark::DoNotOptimize(rows);
        // A load that dropped rows did less work, and its figures would pass for a full
        // measurement.
        if (rows != kRows) {
            const std::string kept = std::to_string(rows) + " of " + std::to_string(kRows);
            state.SkipWithError(("the load kept " + kept + " rows").c_str());
            break;
        }
        // Memory figures, the kept-size count and freeing the collection stay out of the timed
        // section. Only the heap is read while the collection is still alive.
        state.PauseTiming();
        heapPerRow = static_cast<double>(bench::HeapInUse() - heapBefore) / rows;
        const long rssAfter = bench::MaxRSSKiB();
        // The peak only rises when this load pushed the maximum resident size higher. Later
        // iterations usually reuse freed memory and add nothing, so the largest value seen is
        // kept.
        if (rssAfter > rssBefore) {
            peakPerRow = std::max(peakPerRow, 1024.0 * static_cast<double>(rssAfter - rssBefore) / rows);
        }
        std::size_t kept = 0;
        for (int i = 0; i < rows; ++i) {
            const zb::TGASData& row = tgas->At(i);
            // Kept texts, fourteen numbers and two flags.
            kept += row.KeptText1().size() + row.KeptText2().size() + 14 * sizeof(double) + 2;
        }
        keptPerRow = static_cast<double>(kept) / rows;
        // Freeing the collection here means the next iteration starts without the previous one in
        // memory.
        tgas.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_fileSize));
    state.counters["rows"] = rows;
    state.counters["kept_B_per_row"] = keptPerRow;
    state.counters["heap_B_per_row"] = heapPerRow;
    // For example, 300 B of heap against 150 B kept gives 2.0. A zero kept size gives 0 instead of
    // dividing by zero.
    state.counters["heap_vs_kept"] = keptPerRow > 0 ? heapPerRow / keptPerRow : 0.0;
    // Peak resident growth over the load; only the first load in the process raises it.
    state.counters["peak_rss_B_per_row"] = peakPerRow;
}

// Correction modes 0 and 2, three loads each.
BENCHMARK(BM_LoadTGASFile)->Arg(0)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

int Run(int argc, char** argv) {
    // The child mode "--first-load FILE MODE", started by SpawnFirstLoad below. RunChild fails
    // unless the load keeps kRows rows.
    if (argc == 4 && std::strcmp(argv[1], "--first-load") == 0) {
        const std::string file = argv[2];
        const auto mode = static_cast<std::int32_t>(std::atoi(argv[3]));
        return bench::RunChild(kProgram, [&] {
            // Kept alive until the memory is measured; the process ends right after.
            auto* tgas = new zb::TGASCollection;
            tgas->LoadTGASFile(file, KeepAll(mode));
            return static_cast<long>(tgas->Count());
        }, kRows);
    }
    // The result is -1 to go on. Otherwise it is the exit status: 0 after "--write-file", 1 when
    // the file could not be written.
    if (const int done = bench::PrepareSampleFile(kProgram, argc, argv, WriteFile, g_file, g_fileSize); done >= 0)
        return done;
    // Removes the sample file however Run ends.
    const bench::Scratch sample(g_file);
    std::printf("bench_tgas: %d rows, %.1f MB (page cache warm: the file was just written)\n", kRows,
                static_cast<double>(g_fileSize) / 1.0e6);
    for (const int mode : {0, 2}) {
        bench::FirstLoad first;
        if (!bench::SpawnFirstLoad("--first-load '" + g_file + "' " + std::to_string(mode), first)) {
            return bench::Failed(kProgram, "the first-load process of correction mode " + std::to_string(mode) +
                                               " failed");
        }
        const std::string what = "TGAS, correction mode " + std::to_string(mode);
        bench::PrintFirstLoad(what.c_str(), first, static_cast<double>(g_fileSize));
    }
    std::printf("Repeated loads in one process (reuse freed memory; not what a user meets):\n");
    std::fflush(stdout);
    // RunBenchmarks fails when any in-process load reported an error.
    return bench::RunBenchmarks(kProgram, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded(kProgram, [&] { return Run(argc, argv); });
}
