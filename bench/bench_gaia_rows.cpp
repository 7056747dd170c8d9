// Reading Gaia DR2 sources: 54-column archive rows and the stored lines of the collection file.
// Prints rows per second (items_per_second).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gaiadr2base.h"

namespace {

constexpr int kRows = 200000;

class RowMaker {
public:
    explicit RowMaker(std::uint64_t seed) : rng_(seed) {}

    std::string Row() {
        std::string row = Whole(1, INT64_MAX);
        line_ = &row;
        Real(0, 360, 10);  // RA
        Real(0, 0.5, 4);
        Real(-90, 90, 10);  // Dec
        Real(0, 0.5, 4);
        Real(-1, 200, 4);  // parallax
        Real(0, 0.5, 4);
        for (int k = 0; k < 4; ++k) Real(-500, 500, 3);  // motions and errors
        Real(0, 360, 6);  // l, b
        Real(-90, 90, 6);
        Add(Whole(6, 400));
        Real(0, 500, 3);
        Real(10, 5000, 2);  // G
        Real(3, 21, 5);
        Real(1, 3000, 2);  // BP
        Chance(0.1) ? Add("") : Real(3, 22, 5);
        Real(1, 3000, 2);  // RP
        Chance(0.1) ? Add("") : Real(3, 20, 5);
        Real(1, 2, 4);  // excess
        if (Chance(0.8)) {
            Add("");
            Add("");
        } else {
            Real(-300, 300, 2);
            Real(0, 5, 2);
        }
        Add(Chance(0.05) ? "VARIABLE" : "NOT_AVAILABLE");
        Add("");
        Add("");
        for (int k = 0; k < 5; ++k) Chance(0.5) ? Add("") : Real(0, 5000, 2);
        const char* texts[] = {"1234-567-1", "01234567+0123456", nullptr, "J012345.67+012345.6", nullptr,
                               "N2FF000011", nullptr, nullptr, "J012345.6+012345", "1237660962929279132",
                               "URAT1-473305889"};
        for (const char* text : texts) {
            if (Chance(0.3)) {
                Add("");
                Add("");
                continue;
            }
            Add(text ? std::string(text) : Whole(1, 2000000000));
            Real(0, 1, 4);
        }
        line_ = nullptr;
        return row;
    }

private:
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    std::string Whole(std::int64_t lo, std::int64_t hi) {
        return std::to_string(std::uniform_int_distribution<std::int64_t>(lo, hi)(rng_));
    }
    void Add(const std::string& text) {
        *line_ += ',';
        *line_ += text;
    }
    void Real(double lo, double hi, int decimals) {
        char buf[64];
        const double value = std::uniform_real_distribution<double>(lo, hi)(rng_);
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
        Add(std::string(buf, res.ptr));
    }

    std::mt19937_64 rng_;
    std::string* line_ = nullptr;  // the row being built
};

const std::vector<std::string>& ArchiveRows() {
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> out;
        out.reserve(kRows);
        RowMaker maker(2018);
        for (int k = 0; k < kRows; ++k) out.push_back(maker.Row());
        return out;
    }();
    return rows;
}

const std::vector<std::string>& StoredLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        out.reserve(kRows);
        for (const std::string& row : ArchiveRows()) {
            zb::GaiaDR2Star star;
            if (star.FromArchiveLine(row, 0.5f)) out.push_back(star.ToLine());
        }
        return out;
    }();
    return lines;
}

void BM_GaiaArchiveRows(benchmark::State& state) {
    const auto& rows = ArchiveRows();
    std::int64_t accepted = 0;
    for (auto _ : state) {
        for (const std::string& row : rows) {
            zb::GaiaDR2Star star;
            accepted += star.FromArchiveLine(row, 0.5f) ? 1 : 0;
            benchmark::DoNotOptimize(star);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
    state.counters["accepted"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GaiaArchiveRows)->Unit(benchmark::kMillisecond);

void BM_GaiaStoredLinesRead(benchmark::State& state) {
    const auto& lines = StoredLines();
    for (auto _ : state) {
        for (const std::string& line : lines) {
            zb::GaiaDR2Star star;
            benchmark::DoNotOptimize(star.FromLine(line));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_GaiaStoredLinesRead)->Unit(benchmark::kMillisecond);

void BM_GaiaStoredLinesWrite(benchmark::State& state) {
    std::vector<zb::GaiaDR2Star> stars(StoredLines().size());
    for (std::size_t k = 0; k < stars.size(); ++k) stars[k].FromLine(StoredLines()[k]);
    for (auto _ : state) {
        for (const zb::GaiaDR2Star& star : stars) benchmark::DoNotOptimize(star.ToLine());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stars.size()));
}
BENCHMARK(BM_GaiaStoredLinesWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
