// Reading Gaia DR2 sources: 54-column archive rows and the stored lines of the collection file.
// First, a file of 200,000 archive rows (as the archive writes them: 16 to 17 significant
// digits, empty null fields, full-length identifiers) read with FromArchiveLine into a vector,
// once in a fresh process (what a user meets): MB/s and memory per kept row; the program's
// import of the same file into a collection, best of three fresh processes, with pandas.read_csv
// of all columns for comparison when a python3 with pandas is found. Then in-memory
// parsing and writing, rows per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "benchmark_main.h"
#include "first_load.h"
#include "gaiadr2base.h"
#include "gaiadr2collection.h"
#include "largeblock.h"
#include "linereader.h"

namespace {

constexpr const char* kProgram = "bench_gaia_rows";
constexpr int kRows = 200000;

// Archive query rows: source_id; ra, ra_error, dec, dec_error, parallax, parallax_error, pmra,
// pmra_error, pmdec, pmdec_error, l, b, astrometric_n_good_obs_al, astrometric_chi2_al;
// phot_{g,bp,rp} flux over error and mean magnitude; excess factor; radial velocity and error;
// variability flag, class, second text; teff, a_g, e_bp_min_rp, radius, lum; then identifier
// and angular distance for Tycho-2, 2MASS, Hipparcos, AllWISE, APASS, GSC 2.3, Pan-STARRS 1,
// PPM-XL, RAVE, SDSS, URAT-1.
class RowMaker {
public:
    explicit RowMaker(std::uint64_t seed) : r_(seed) {}

    void Row(std::string& out) {
        line_ = &out;
        Whole(4295806720ULL + r_.Int(6917528997577384320ULL));
        Real(0, 360);  // RA
        Real(0.01, 0.5);
        Real(-90, 90);  // Dec
        Real(0.01, 0.5);
        Real(-1, 200);  // parallax
        Real(0.01, 0.5);
        for (int k = 0; k < 2; ++k) {  // pmra, pmdec, each with its error (never negative, as the archive's)
            Real(-500, 500);
            Real(0.01, 0.5);
        }
        Real(0, 360);  // l, b
        Real(-90, 90);
        Sep();
        Whole(6 + r_.Int(400));
        Real(0, 500);
        Real(10, 5000);  // G
        Real(3, 21);
        for (int band = 0; band < 2; ++band) {  // BP, RP: null together
            if (r_.Chance(0.1)) {
                Empty(2);
            } else {
                Real(1, 3000);
                Real(3, 21);
            }
        }
        Real(1, 2);  // excess
        if (r_.Chance(0.8)) {
            Empty(2);
        } else {
            Real(-300, 300);
            Real(0.1, 5);
        }
        Sep();
        *line_ += r_.Chance(0.05) ? "VARIABLE" : "NOT_AVAILABLE";
        Empty(2);
        if (r_.Chance(0.4)) {
            Empty(5);
        } else {
            for (int k = 0; k < 5; ++k) Real(0, 5000);
        }
        Id(0.3, [this] { Digits(4), Text("-"), Digits(5), Text("-1"); });                  // Tycho-2
        Id(0.7, [this] { Digits(8), Text("+"), Digits(7); });                              // 2MASS
        Id(0.05, [this] { Whole(1 + r_.Int(120000)); });                                   // Hipparcos
        Id(0.7, [this] { Text("J"), Digits(6), Text("."), Digits(2), Text("+"), Digits(6), Text("."), Digits(1); });
        Id(0.5, [this] { Whole(1 + r_.Int(60000000)); });                                  // APASS
        Id(0.6, [this] { Text("N"), Digits(9); });                                         // GSC 2.3
        Id(0.8, [this] { Whole(100000000000000000ULL + r_.Int(100000000000000000ULL)); });  // Pan-STARRS 1
        Id(0.7, [this] { Whole(1000000000000000000ULL + r_.Int(9000000000ULL)); });        // PPM-XL
        Id(0.02, [this] { Text("J"), Digits(6), Text("."), Digits(1), Text("-"), Digits(6); });  // RAVE
        Id(0.3, [this] { Whole(1237645942904389000ULL + r_.Int(10000000000000ULL)); });   // SDSS
        Id(0.6, [this] { Text("URAT1-"), Digits(9); });                                    // URAT-1
        *line_ += "\r\n";
        line_ = nullptr;
    }

private:
    void Sep() { *line_ += ','; }
    void Empty(int n) { line_->append(static_cast<std::size_t>(n), ','); }
    int Text(const char* t) {
        *line_ += t;
        return 0;
    }
    int Digits(int n) {
        for (int k = 0; k < n; ++k) *line_ += static_cast<char>('0' + r_.Int(10));
        return 0;
    }
    void Whole(std::uint64_t v) {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, v);
        line_->append(buf, res.ptr);
    }
    // As the archive writes doubles: the shortest text that reads back, 16 or 17 digits.
    void Real(double lo, double hi) {
        char buf[64];
        const double value = lo + (hi - lo) * r_.Next();
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        Sep();
        line_->append(buf, res.ptr);
    }
    // Identifier (made by make) and its distance in arcseconds, or two empty fields.
    template <typename Make>
    void Id(double present, Make make) {
        Sep();
        if (!r_.Chance(present)) {
            Sep();
            return;
        }
        make();
        Real(0, 1);
    }

    bench::Random r_;
    std::string* line_ = nullptr;
};

std::string g_file;
std::uintmax_t g_fileSize = 0;

const char kHeader[] =
    "source_id,ra,ra_error,dec,dec_error,parallax,parallax_error,pmra,pmra_error,pmdec,pmdec_error,l,b,"
    "astrometric_n_good_obs_al,astrometric_chi2_al,phot_g_mean_flux_over_error,phot_g_mean_mag,"
    "phot_bp_mean_flux_over_error,phot_bp_mean_mag,phot_rp_mean_flux_over_error,phot_rp_mean_mag,"
    "phot_bp_rp_excess_factor,radial_velocity,radial_velocity_error,phot_variable_flag,best_class_name,"
    "solution_id_vari,teff_val,a_g_val,e_bp_min_rp_val,radius_val,lum_val,tycho2,tycho2_dist,tmass,tmass_dist,"
    "hip,hip_dist,allwise,allwise_dist,apass,apass_dist,gsc23,gsc23_dist,ps1,ps1_dist,ppmxl,ppmxl_dist,rave,"
    "rave_dist,sdss,sdss_dist,urat1,urat1_dist\r\n";

void WriteFile() {
    g_file = bench::TempFile("zb_bench_gaia_");
    RowMaker maker(2018);
    g_fileSize = bench::WriteRows(g_file, kHeader, kRows, [&](std::string& out, int) { maker.Row(out); });
}

using StarVector = std::vector<zb::GaiaDR2Star, zb::LargeBlockAllocator<zb::GaiaDR2Star>>;

// Archive rows into a vector reserved once: the row count is estimated from the file size and
// the mean length of the first rows, so the records are neither moved nor over-allocated.
long LoadArchiveFile(const std::string& file, StarVector& stars) {
    constexpr std::size_t kSampleRows = 1000;
    const auto fileSize = static_cast<double>(std::filesystem::file_size(file));
    zb::LineReader reader(file);
    std::string_view line;
    std::size_t sampleBytes = 0;
    while (reader.Next(line)) {
        if (reader.LineNumber() == 1) continue;  // header
        if (reader.LineNumber() <= kSampleRows + 1) {
            sampleBytes += line.size() + 2;
            if (reader.LineNumber() == kSampleRows + 1) {
                const double estimate = fileSize / (static_cast<double>(sampleBytes) / kSampleRows);
                stars.reserve(static_cast<std::size_t>(estimate * 1.02) + 16);
            }
        }
        // Read in place: a refused row is taken off again.
        if (!stars.emplace_back().FromArchiveLine(line, 0.5f)) stars.pop_back();
    }
    return static_cast<long>(stars.size());
}

void LinesOfFile(std::vector<std::string>& out) {
    zb::LineReader reader(g_file);
    std::string_view line;
    while (reader.Next(line)) {
        if (reader.LineNumber() > 1) out.emplace_back(line);
    }
}

const std::vector<std::string>& ArchiveRows() {
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> out;
        out.reserve(kRows);
        LinesOfFile(out);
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

// Every row made is one the reader takes: a refused row is not the work measured.
void CheckEveryRowRead(benchmark::State& state, std::size_t rows, std::int64_t read, const char* what) {
    const auto expected = static_cast<std::int64_t>(rows) * static_cast<std::int64_t>(state.iterations());
    if (rows == 0) {
        state.SkipWithError((std::string("no ") + what + " to read").c_str());
    } else if (read != expected) {
        state.SkipWithError((std::string("the reader refused ") + std::to_string(expected - read) + " of " +
                             std::to_string(expected) + " " + what)
                                .c_str());
    }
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
    CheckEveryRowRead(state, rows.size(), accepted, "archive rows");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
    state.counters["accepted"] = static_cast<double>(accepted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GaiaArchiveRows)->Unit(benchmark::kMillisecond);

void BM_GaiaStoredLinesRead(benchmark::State& state) {
    const auto& lines = StoredLines();
    std::int64_t read = 0;
    for (auto _ : state) {
        for (const std::string& line : lines) {
            zb::GaiaDR2Star star;
            read += star.FromLine(line) ? 1 : 0;
            benchmark::DoNotOptimize(star);
        }
    }
    CheckEveryRowRead(state, lines.size(), read, "stored lines");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_GaiaStoredLinesRead)->Unit(benchmark::kMillisecond);

void BM_GaiaStoredLinesWrite(benchmark::State& state) {
    std::vector<zb::GaiaDR2Star> stars(StoredLines().size());
    std::int64_t read = 0;
    for (std::size_t k = 0; k < stars.size(); ++k) read += stars[k].FromLine(StoredLines()[k]) ? 1 : 0;
    if (stars.empty() || read != static_cast<std::int64_t>(stars.size())) {
        state.SkipWithError("the stored lines to write were not all read");
        return;
    }
    for (auto _ : state) {
        for (const zb::GaiaDR2Star& star : stars) benchmark::DoNotOptimize(star.ToLine());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stars.size()));
}
BENCHMARK(BM_GaiaStoredLinesWrite)->Unit(benchmark::kMillisecond);

// The archive load of the program: rows into a new collection with its identifier and sky
// indexes, in the chunks the worker uses. Throws the load's error.
long LoadIntoCollection(const std::string& file) {
    auto* collection = new zb::GaiaDR2Collection;  // kept until the memory is measured
    zb::DR2SourceParams params;
    params.fileName = file;
    params.maxIDDistance = 0.5f;
    std::string error;
    bool finished = false;
    if (!collection->StartSourceLoad(params, error)) throw std::runtime_error(error);
    while (!finished) {
        if (!collection->SourceLoadNext(1000, finished, error)) throw std::runtime_error(error);
    }
    return collection->StarCount();
}

int Run(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--first-load-collection") == 0) {
        const std::string file = argv[2];
        return bench::RunChild(kProgram, [&] { return LoadIntoCollection(file); }, kRows);
    }
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0) {
        const std::string file = argv[2];
        return bench::RunChild(kProgram, [&] {
            // Kept alive until the memory is measured; the process ends right after.
            auto* stars = new StarVector;
            return LoadArchiveFile(file, *stars);
        }, kRows);
    }
    if (const int done = bench::PrepareSampleFile(kProgram, argc, argv, WriteFile, g_file, g_fileSize); done >= 0)
        return done;
    const bench::Scratch sample(g_file);
    std::printf("bench_gaia_rows: %d archive rows, %.1f MB (page cache warm: the file was just written)\n", kRows,
                static_cast<double>(g_fileSize) / 1.0e6);
    bench::FirstLoad first;
    if (!bench::SpawnFirstLoad("--first-load '" + g_file + "'", first)) {
        return bench::Failed(kProgram, "the first-load process failed");
    }
    bench::PrintFirstLoad("Gaia DR2 archive rows into a vector", first, static_cast<double>(g_fileSize));
    // The program's import, best of three fresh processes (one core each), against pandas
    // reading every column of the same file.
    bench::FirstLoad intoCollection;
    for (int run = 0; run < 3; ++run) {
        bench::FirstLoad one;
        if (!bench::SpawnFirstLoad("--first-load-collection '" + g_file + "'", one)) {
            return bench::Failed(kProgram, "the process of the program's import failed");
        }
        if (run == 0 || one.seconds < intoCollection.seconds) intoCollection = one;
    }
    bench::PrintFirstLoad("Gaia DR2 archive file into a collection (the program's import, best of 3)", intoCollection,
                          static_cast<double>(g_fileSize));
    const double pandas = bench::PandasReadCsvSeconds(g_file, "");
    if (pandas > 0.0) {
        std::printf("pandas.read_csv of all columns of the same file: %.3f s = %.0f MB/s; the import is %.1f times "
                    "as fast\n",
                    pandas, static_cast<double>(g_fileSize) / 1.0e6 / pandas, pandas / intoCollection.seconds);
    } else {
        std::printf("pandas.read_csv: not measured (no python3 with pandas found)\n");
    }
    std::fflush(stdout);
    std::printf("sizeof(GaiaDR2Star) = %zu\n", sizeof(zb::GaiaDR2Star));
    std::fflush(stdout);
    return bench::RunBenchmarks(kProgram, argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded(kProgram, [&] { return Run(argc, argv); });
}
