// The two whole-list checks over a list of 20,000 systems as the check dialogs run them: one
// runner step per system, the report written whole at the end. Prints the computing time of
// each whole run (the index built at the start included), the slowest single step and what was
// found. The dialogs' event-loop turns between steps are not included.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

#include "checkrunner.h"
#include "failure.h"
#include "sample_list.h"
#include "startup.h"
#include "starlist.h"

namespace {

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Throws when the run does not end done (its report could not be written, a check threw).
void Time(zb::StarList& list, zb::CheckRunner::Kind kind, const char* what, const std::string& report) {
    zb::CheckRunner runner(list, kind, report);
    const auto start = Clock::now();
    runner.Start();
    const double startMs = MsSince(start);
    double slowestStep = 0.0;
    int steps = 0;
    bool more = true;
    while (more) {
        const auto stepStart = Clock::now();
        more = runner.Step();
        slowestStep = std::max(slowestStep, MsSince(stepStart));
        ++steps;
    }
    const double totalMs = MsSince(start);
    if (!runner.IsDone()) {
        const std::string state(zb::JobStateName(runner.GetState()));
        const std::string why = runner.Failure();
        throw std::runtime_error(std::string(what) + ": the run is " + state + ", not done" +
                                 (why.empty() ? "" : ": " + why));
    }
    std::printf("%-34s %6d systems: %6d steps, start %7.1f ms, whole run %8.1f ms (%s 2 s), slowest step %6.2f ms; "
                "done, %d found, report %.0f kB\n",
                what, runner.SystemCount(), steps, startMs, totalMs, totalMs < 2000.0 ? "under" : "NOT under",
                slowestStep, runner.Found(),
                static_cast<double>(std::filesystem::file_size(report)) / 1.0e3);
}

int Run() {
    zb::RunStartup({ZORBET_DATA_DIR});
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);
    bench::AddSampleSystems(list);

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorbet-bench-checks-" + std::to_string(::getpid()));
    const bench::Scratch scratch(dir);
    std::filesystem::create_directories(dir);
    Time(list, zb::CheckRunner::Kind::CatalogIDDuplicates, "Catalogue identifier duplicates",
         (dir / "duplicate_report.txt").string());
    Time(list, zb::CheckRunner::Kind::PositionPMMatches, "Position and proper-motion twins",
         (dir / "ppmmatch_report.txt").string());
    return 0;
}

}  // namespace

int main() { return bench::Guarded("bench_checkrunner", Run); }
