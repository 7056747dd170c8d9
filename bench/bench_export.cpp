// The Plorex and Gravimap exports of the 20,000-system sample list: the time of each whole
// export, and how much of it building the text takes (the rest is conversion and writing).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "df_strings.h"
#include "failure.h"
#include "sample_list.h"
#include "startup.h"
#include "starlist.h"
#include "sysoutput.h"

namespace {

constexpr const char* kProgram = "bench_export";
constexpr int kRuns = bench::kSampleRuns;
using bench::Clock;
using bench::Median;
using bench::SecondsSince;

// Times only the text building: a fresh outputter is given each system in turn, and the member
// function lines makes that system's text.
template <typename Lines>
double BuildSeconds(zb::StarList& list, const zb::SysOutParams& params, Lines lines) {
    const auto start = Clock::now();
    zb::SystemOutputter outputter(params);
    std::size_t bytes = 0;
    for (int k = 0; k < list.SystemCount(); ++k) {
        outputter.SetSystem(*list.SystemAt(k));
        // Summing the sizes keeps each result in use; a total of zero throws, since then no text
        // was built and nothing was measured.
        bytes += (outputter.*lines)().size();
    }
    const double seconds = SecondsSince(start);
    if (bytes == 0) throw std::runtime_error("nothing built");
    return seconds;
}

int Run() {
    zb::RunStartup({ZORBET_DATA_DIR});
    static zb::NoListView view;
    zb::Catalogue catalogue;
    zb::StarList list(catalogue, view);
    bench::AddSampleSystems(list);
    const zb::SysOutParams params;
    const auto folder = std::filesystem::temp_directory_path() / "zb_bench_export";
    const bench::Scratch scratch(folder);
    std::filesystem::create_directories(folder);

    // Pairs a whole-file writer with the outputter member that builds the same format's text, so
    // the two timings describe the same output.
    struct Format {
        const char* name;
        const char* file;
        void (*write)(zb::StarList&, const std::string&, const zb::SysOutParams&);
        std::string (zb::SystemOutputter::*lines)();
    };
    const Format formats[] = {
        {"Plorex list", "bench.lst", &zb::WritePlorexList, &zb::SystemOutputter::PlorexLines},
        {"Gravimap table", "bench.csv", &zb::WriteGravimapCsv, &zb::SystemOutputter::GravimapLines},
    };
    std::printf("%d systems, median of %d runs\n", list.SystemCount(), kRuns);
    // Stays 0 unless some format fails.
    int status = 0;
    for (const Format& f : formats) {
        std::vector<double> totals, builds;
        const std::string file = (folder / f.file).string();
        try {
            for (int run = 0; run < kRuns; ++run) {
                const auto start = Clock::now();
                f.write(list, file, params);
                totals.push_back(SecondsSince(start));
                // The build is timed after each whole export, so it is not counted in totals.
                builds.push_back(BuildSeconds(list, params, f.lines));
            }
        } catch (const std::exception& e) {
            status = bench::Failed(kProgram, std::string(f.name) + ": " + e.what());
            // A failing format records a failure status and moves on, so the other formats are
            // still measured and printed.
            continue;
        }
        // The two medians come from separate samples and the build can come out above the total,
        // e.g. 0.40 s against 0.42 s, so the difference is clamped at 0.
        const double total = Median(totals), build = Median(builds);
        std::printf("%-15s %.3f s  (building the text %.3f s, converting and writing %.3f s), %ju bytes\n", f.name,
                    total, build, std::max(0.0, total - build), static_cast<std::uintmax_t>(std::filesystem::file_size(file)));
    }
    return status;
}

}  // namespace

int main() { return bench::Guarded(kProgram, Run); }
