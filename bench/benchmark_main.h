#pragma once
// The main of a program of Google Benchmarks. The library's own main exits 0 whatever the
// benchmarks reported; this one fails when any of them hit an error (state.SkipWithError) or
// threw, and says which on standard error.
#include <benchmark/benchmark.h>

#include <exception>
#include <string>
#include <vector>

#include "failure.h"

namespace bench {

// Shows the runs as the default display does and keeps the errors they report.
class ErrorKeepingReporter final : public benchmark::BenchmarkReporter {
public:
    explicit ErrorKeepingReporter(benchmark::BenchmarkReporter& display) : display_(display) {}
    bool ReportContext(const Context& context) override { return display_.ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) errors.push_back(run.benchmark_name() + ": " + run.error_message);
        }
        display_.ReportRuns(runs);
    }
    void Finalize() override { display_.Finalize(); }

    std::vector<std::string> errors;

private:
    benchmark::BenchmarkReporter& display_;
};

// Runs the benchmarks the command line selects; the exit status.
inline int RunBenchmarks(const char* program, int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ErrorKeepingReporter reporter(*benchmark::CreateDefaultDisplayReporter());
    try {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        reporter.errors.push_back(std::string("a benchmark threw: ") + e.what());
    }
    benchmark::Shutdown();
    for (const std::string& error : reporter.errors) Failed(program, error);
    return reporter.errors.empty() ? 0 : 1;
}

}  // namespace bench
