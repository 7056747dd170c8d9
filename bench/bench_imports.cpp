// Parsing a catalogue file of 15,000 rows for an import: the new Hipparcos reduction (fixed
// columns, radians), CONCH-SHELL (wide fixed columns with photometry) and RAVE (semicolon
// fields), each generated in its source's layout. Prints rows per second for each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "benchmark_main.h"
#include "first_load.h"
#include "importsources.h"

namespace {

constexpr int kRows = 15000;

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

// Columns count from 1, as in catalogue descriptions. The line is padded with spaces when the text
// would run past its end, then the text overwrites that span; for example, column 16 with 12
// characters fills positions 16 to 27.
void Put(std::string& line, std::size_t column, const std::string& text) {
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
}

std::string HipparcosLine(bench::Random& r, int i) {
    // A blank line of the full width comes first, so unset columns read as spaces.
    std::string l(276, ' ');
    Put(l, 1, std::to_string(1 + i));
    Put(l, 16, Fixed(r.Next() * 6.28, 10));
    Put(l, 30, Fixed(r.Next() * 3.14 - 1.57, 10));
    Put(l, 44, Fixed(1.0 + r.Next() * 300.0, 2));
    Put(l, 52, Fixed(r.Next() * 2000.0 - 1000.0, 2));
    Put(l, 61, Fixed(r.Next() * 2000.0 - 1000.0, 2));
    Put(l, 84, Fixed(0.2 + r.Next(), 2));
    Put(l, 130, Fixed(5.0 + r.Next() * 7.0, 4));
    return l;
}

std::string CONCHLine(bench::Random& r, int i) {
    std::string l(380, ' ');
    std::string name = "I";
    // For example, row 0 gives "I10000+1000"; the numbers repeat every 90,000 and every 8,000
    // rows.
    name.append(std::to_string(10000 + i % 90000)).append("+").append(std::to_string(1000 + i % 8000));
    Put(l, 4, name);
    Put(l, 18, std::to_string(1 + i));
    Put(l, 25, "2795");
    Put(l, 30, "0123");
    Put(l, 35, "1");
    Put(l, 37, "00 18 22.8");
    Put(l, 48, "+44 01 22");
    Put(l, 58, Fixed(0.03 + r.Next() * 0.2, 4));
    Put(l, 65, Fixed(0.0005 + r.Next() * 0.005, 4));
    Put(l, 77, Fixed(r.Next() * 2.0 - 1.0, 3));
    Put(l, 84, Fixed(r.Next() * 2.0 - 1.0, 3));
    Put(l, 103, Fixed(10.0 + r.Next() * 4.0, 3));
    Put(l, 109, "0.020");
    Put(l, 115, Fixed(9.0 + r.Next() * 4.0, 3));
    Put(l, 121, "0.010");
    Put(l, 127, Fixed(10.0 + r.Next() * 3.0, 3));
    Put(l, 139, Fixed(9.0 + r.Next() * 3.0, 3));
    Put(l, 151, Fixed(8.5 + r.Next() * 3.0, 3));
    Put(l, 201, "M1");
    Put(l, 310, std::to_string(3000 + static_cast<int>(r.Int(1000))));
    Put(l, 359, "00182256+4401222");
    return l;
}

std::string RAVELine(bench::Random& r, int i) {
    std::string l;
    // Forty fields joined by semicolons; fields not named in the switch are filled with eight
    // spaces.
    for (int f = 0; f < 40; ++f) {
        if (f > 0) l += ';';
        switch (f) {
            case 0: l += Fixed(r.Next() * 360.0, 6); break;
            // The negative factor keeps every declination in [-90, 0].
            case 1: l += Fixed(-r.Next() * 90.0, 6); break;
            case 2: l.append("J").append(std::to_string(100000 + i)).append(".1-155615"); break;
            case 3: l += Fixed(r.Next() * 200.0 - 100.0, 1); break;
            case 5: case 6: case 11: l += std::to_string(4000 + static_cast<int>(r.Int(2000))); break;
            case 17: l += Fixed(1.0 + r.Next() * 30.0, 2); break;
            case 18: l += Fixed(0.1 + r.Next(), 2); break;
            case 28: l += "5855-01930-1"; break;
            case 29: l += "371-00" + std::to_string(1000 + i); break;
            case 30: l += "01440402-1556141"; break;
            case 31: case 33: l += Fixed(9.0 + r.Next() * 4.0, 3); break;
            case 32: case 34: l += "0.030"; break;
            case 35: l += Fixed(10.0 + r.Next(), 3); break;
            case 36: l += Fixed(9.5 + r.Next(), 3); break;
            case 37: l += Fixed(9.0 + r.Next(), 3); break;
            default: l += "        "; break;
        }
    }
    return l;
}

// False when the file could not be written whole.
bool WriteFile(const std::string& path, std::string (*row)(bench::Random&, int)) {
    // Binary mode writes "\r\n" as given, with no translation of line ends.
    std::ofstream out(path, std::ios::binary);
    // A fixed seed makes each run write the same file.
    bench::Random r(26);
    for (int i = 0; i < kRows; ++i) out << row(r, i) << "\r\n";
    out.close();
    // Closing flushes the stream, so a failed write shows in its state afterwards.
    return static_cast<bool>(out);
}

void Load(benchmark::State& state, int source, std::string (*row)(bench::Random&, int), const char* name) {
    const bench::Scratch file(std::filesystem::temp_directory_path() / name);
    const std::string path = file.Path().string();
    // The file is written once, before the timed loop, and every iteration parses the same bytes.
    if (!WriteFile(path, row)) {
        state.SkipWithError(("cannot write the sample file " + path).c_str());
        return;
    }
    // Selects the import source by its position in the source table.
    const zb::ImportParameters& params = zb::ImportSourceAt(source);
    zb::ImportedDataList list(&params);
    double seconds = 0.0;
    int loads = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool ok = false;
        try {
            // LoadFromFile is timed alone; an exception skips the benchmark with its message.
            ok = list.LoadFromFile(path);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            break;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++loads;
        // A load that succeeds but keeps fewer rows than written counts as a failure.
        if (!ok || list.Count() != kRows) {
            state.SkipWithError(("the parser kept " + std::to_string(list.Count()) + " of " + std::to_string(kRows) +
                                 " rows")
                                    .c_str());
            break;
        }
    }
    // kIsRate divides the total row count by the benchmark's measured time, while ms_per_file uses
    // the loop's own timings averaged over the loads.
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(kRows) * loads, benchmark::Counter::kIsRate);
    state.counters["ms_per_file"] = 1000.0 * seconds / loads;
}

void BM_NewHipparcos15000(benchmark::State& s) { Load(s, 7, &HipparcosLine, "zorbet_bench_hip2.dat"); }
void BM_CONCHSHELL15000(benchmark::State& s) { Load(s, 14, &CONCHLine, "zorbet_bench_conch.dat"); }
void BM_RAVE15000(benchmark::State& s) { Load(s, 15, &RAVELine, "zorbet_bench_rave.txt"); }

BENCHMARK(BM_NewHipparcos15000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CONCHSHELL15000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RAVE15000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunBenchmarks("bench_imports", argc, argv); }
