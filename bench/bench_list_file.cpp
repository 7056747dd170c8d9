// The whole star-list file with 20,000 and with 100,000 systems: saving (temporary file, .old
// copy, rename), loading in the running program, a first load in a fresh process with its
// memory, and beside them plain Python splitting the same file into lines and fields and
// joining it back (list_yardstick.py), timed in the same run so the ratios hold on a busy
// machine.
//
// "--write-file COUNT PATH" only writes the sample list of COUNT systems to PATH (for
// profiling a load outside the benchmark).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "first_load.h"
#include "sample_list.h"
#include "startup.h"
#include "starlist.h"

namespace {

constexpr const char* kProgram = "bench_list_file";
constexpr int kRuns = bench::kSampleRuns;
using bench::Clock;
using bench::Median;
using bench::SecondsSince;

// Median seconds of Python's load and save of the file; false when there is no python3 or
// the yardstick failed (then nothing is compared).
struct Yardstick {
    double load = 0.0;
    double save = 0.0;
    bool same = false;
};
bool RunYardstick(const std::filesystem::path& file, Yardstick& out) {
    const std::string script = std::string(ZORBET_BENCH_DIR) + "/list_yardstick.py";
    const std::string scratch = file.string() + ".py.txt";
    const std::string command = "python3 '" + script + "' '" + file.string() + "' '" + scratch + "' " +
                                std::to_string(kRuns) + " 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    int same = 0;
    const int got = std::fscanf(pipe, "%lf %lf %d", &out.load, &out.save, &same);
    const bool ok = ::pclose(pipe) == 0 && got == 3;
    out.same = same == 1;
    std::filesystem::remove(scratch);
    return ok;
}

// False when the list loaded back is not the one saved; throws when the save, a load or the
// first-load process failed.
bool Measure(int count, zb::NoListView& view) {
    zb::Catalogue catalogue;
    zb::StarList list(catalogue, view);
    bench::FillWithClusters(list, catalogue, count);
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("zorbet_bench_list_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(count) + ".zbl2");
    const bench::Scratch scratch(file), scratchOld(file.string() + ".old");
    std::printf("---- %d systems (load average at the start: %s)\n", count, bench::LoadAverage().c_str());

    std::vector<double> saves;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        list.SaveToFile(file.string());
        saves.push_back(SecondsSince(start));
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(file));
    const std::string saved = list.FileText();

    std::vector<double> loads;
    bool same = true;
    for (int run = 0; run < kRuns; ++run) {
        zb::Catalogue other;
        zb::StarList loaded(other, view);
        const auto start = Clock::now();
        loaded.LoadFromFile(file.string());
        loads.push_back(SecondsSince(start));
        same = same && loaded.FileText() == saved;
    }

    std::printf("Star list of %d systems, %.1f MB (%d clusters); load then save gives %s\n", list.SystemCount(),
                fileBytes / 1.0e6, catalogue.Clusters().Count(), same ? "the same bytes" : "DIFFERENT BYTES");
    std::printf("Save (temporary file, .old copy, rename): median %.3f s, best %.3f s over %d runs\n", Median(saves),
                *std::min_element(saves.begin(), saves.end()), kRuns);
    std::printf("Load (in the running program): median %.3f s, best %.3f s over %d runs\n", Median(loads),
                *std::min_element(loads.begin(), loads.end()), kRuns);
    bench::FirstLoad first;
    if (!bench::SpawnFirstLoad("--first-load '" + file.string() + "'", first)) {
        throw std::runtime_error("the first-load process of " + std::to_string(count) + " systems failed");
    }
    std::printf("First load in a fresh process: %.3f s; peak resident growth %.1f MB = %.0f B per system, "
                "%.0f B per system beyond the file's own size; kept resident %.0f B per system (malloc heap "
                "%.0f B, the record pool not counted)\n",
                first.seconds, first.peakBytes / 1.0e6, first.peakBytes / first.rows,
                (first.peakBytes - fileBytes) / first.rows, first.residentBytes / first.rows,
                first.heapBytes / first.rows);
    Yardstick python;
    if (RunYardstick(file, python)) {
        std::printf("Python split into lines and fields: median %.3f s; the load is %.2fx as fast in the running "
                    "program, %.2fx as a first load\n",
                    python.load, python.load / Median(loads), python.load / first.seconds);
        std::printf("Python join and write: median %.3f s; the save is %.2fx as fast%s\n", python.save,
                    python.save / Median(saves), python.same ? "" : "; PYTHON WROTE DIFFERENT BYTES");
    } else {
        std::printf("Python yardstick: skipped (no python3 on the path, or it failed)\n");
    }
    std::printf("Load average at the end: %s\n", bench::LoadAverage().c_str());
    std::fflush(stdout);
    if (!same) {
        bench::Failed(kProgram, "the list of " + std::to_string(count) + " systems loaded back is not the one saved");
    }
    return same;
}

int Run(int argc, char** argv) {
    zb::RunStartup({ZORBET_DATA_DIR});
    static zb::NoListView view;
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0) {
        // Kept alive past the measurement: what the program holds after opening the file.
        static zb::Catalogue catalogue;
        static std::unique_ptr<zb::StarList> list;
        return bench::RunChild(kProgram, [&] {
            list = std::make_unique<zb::StarList>(catalogue, view);
            list->LoadFromFile(argv[2]);
            return static_cast<long>(list->SystemCount());
        });
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-file") == 0) {
        zb::Catalogue catalogue;
        zb::StarList list(catalogue, view);
        bench::FillWithClusters(list, catalogue, std::atoi(argv[2]));
        list.SaveToFile(argv[3]);
        return 0;
    }

    bool same = true;
    for (int count : {bench::kSampleSystems, 100'000}) same = Measure(count, view) && same;
    return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded(kProgram, [&] { return Run(argc, argv); });
}
