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
#include <filesystem>
#include <memory>
#include <string>

#include "first_load.h"
#include "tgas.h"

namespace {

constexpr int kRows = 200000;

std::string g_file;
std::uintmax_t g_fileSize = 0;

void Append(std::string& out, double value, int digits) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, digits);
    out.append(buf, res.ptr);
}

void Append(std::string& out, std::uint64_t value) {
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// Values of the kinds and lengths the published files hold.
void AppendRow(std::string& out, bench::Random& r, int i) {
    if (i % 20 == 0) {
        Append(out, 1 + r.Int(118000));
        out += ",,";
    } else {
        out += ',';
        Append(out, 1 + r.Int(9500));
        out += '-';
        Append(out, 1 + r.Int(2000));
        out += "-1,";
    }
    out += "1635378410781933568,";
    Append(out, 1000000000000ULL + r.Int(6000000000000000000ULL));
    out += ',';
    Append(out, r.Int(2057050));
    out += ",2015.0,";
    Append(out, r.Next() * 360.0, 17);  // ra
    out += ',';
    Append(out, 0.1 + r.Next(), 16);
    out += ',';
    Append(out, r.Next() * 180.0 - 90.0, 17);  // dec
    out += ',';
    Append(out, 0.1 + r.Next(), 16);
    out += ',';
    Append(out, 0.2 + r.Next() * 20.0, 16);  // parallax
    out += ',';
    Append(out, 0.2 + r.Next() * 0.8, 16);
    for (int k = 0; k < 2; ++k) {  // pmra, pmdec with errors
        out += ',';
        Append(out, r.Next() * 200.0 - 100.0, 17);
        out += ',';
        Append(out, 0.5 + r.Next() * 2.0, 16);
    }
    for (int k = 0; k < 10; ++k) {  // correlations (single precision in the archive)
        out += ',';
        Append(out, r.Next() * 2.0 - 1.0, 8);
    }
    for (int k = 0; k < 6; ++k) {  // observation counts
        out += ',';
        Append(out, r.Int(300));
    }
    for (int k = 0; k < 3; ++k) {
        out += ',';
        Append(out, r.Next() * 50.0, 17);
    }
    out += ",False,";
    Append(out, 1.0 + r.Next() * 4.0, 8);
    for (int k = 0; k < 2; ++k) {
        out += ',';
        Append(out, r.Next() * 0.01, 8);
    }
    out += ',';
    Append(out, 2 + r.Int(8));
    out += ",15,False";
    for (int k = 0; k < 8; ++k) {  // scan directions (single precision)
        out += ',';
        Append(out, r.Next() * 180.0 - 90.0, 8);
    }
    out += ',';
    Append(out, 50 + r.Int(200));
    out += ',';
    Append(out, 1.0e5 + r.Next() * 1.0e8, 17);
    out += ',';
    Append(out, r.Next() * 5000.0, 17);
    out += ',';
    Append(out, 6.0 + r.Next() * 6.0, 17);
    out += ",NOT_AVAILABLE";
    for (int k = 0; k < 4; ++k) {  // l, b, ecl_lon, ecl_lat
        out += ',';
        Append(out, r.Next() * 180.0, 17);
    }
    out += "\r\n";
}

void WriteFile() {
    g_file = bench::TempFile("zb_bench_tgas_");
    std::FILE* f = std::fopen(g_file.c_str(), "wb");
    if (f == nullptr) return;
    std::string buffer =
        "hip,tycho2_id,solution_id,source_id,random_index,ref_epoch,ra,ra_error,dec,dec_error,parallax,"
        "parallax_error,pmra,pmra_error,pmdec,pmdec_error,ra_dec_corr,ra_parallax_corr,ra_pmra_corr,"
        "ra_pmdec_corr,dec_parallax_corr,dec_pmra_corr,dec_pmdec_corr,parallax_pmra_corr,parallax_pmdec_corr,"
        "pmra_pmdec_corr,astrometric_n_obs_al,astrometric_n_obs_ac,astrometric_n_good_obs_al,"
        "astrometric_n_good_obs_ac,astrometric_n_bad_obs_al,astrometric_n_bad_obs_ac,astrometric_delta_q,"
        "astrometric_excess_noise,astrometric_excess_noise_sig,astrometric_primary_flag,"
        "astrometric_relegation_factor,astrometric_weight_al,astrometric_weight_ac,astrometric_priors_used,"
        "matched_observations,duplicated_source,scan_direction_strength_k1,scan_direction_strength_k2,"
        "scan_direction_strength_k3,scan_direction_strength_k4,scan_direction_mean_k1,scan_direction_mean_k2,"
        "scan_direction_mean_k3,scan_direction_mean_k4,phot_g_n_obs,phot_g_mean_flux,phot_g_mean_flux_error,"
        "phot_g_mean_mag,phot_variable_flag,l,b,ecl_lon,ecl_lat\r\n";
    bench::Random r(20160914);
    for (int i = 0; i < kRows; ++i) {
        AppendRow(buffer, r, i);
        if (buffer.size() > (1u << 20)) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    std::fclose(f);
    g_fileSize = std::filesystem::file_size(g_file);
}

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
        tgas->LoadTGASFile(g_file, params);
        rows = tgas->Count();
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        if (rows > 0) {
            heapPerRow = static_cast<double>(bench::HeapInUse() - heapBefore) / rows;
            const long rssAfter = bench::MaxRSSKiB();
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
        }
        tgas.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_fileSize));
    state.counters["rows"] = rows;
    state.counters["kept_B_per_row"] = keptPerRow;
    state.counters["heap_B_per_row"] = heapPerRow;
    state.counters["heap_vs_kept"] = keptPerRow > 0 ? heapPerRow / keptPerRow : 0.0;
    // Peak resident growth over the load; only the first load in the process raises it.
    state.counters["peak_rss_B_per_row"] = peakPerRow;
}

BENCHMARK(BM_LoadTGASFile)->Arg(0)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--first-load") == 0) {
        const std::string file = argv[2];
        const auto mode = static_cast<std::int32_t>(std::atoi(argv[3]));
        return bench::RunChild([&] {
            // Kept alive until the memory is measured; the process ends right after.
            auto* tgas = new zb::TGASCollection;
            tgas->LoadTGASFile(file, KeepAll(mode));
            return static_cast<long>(tgas->Count());
        });
    }
    if (const int done = bench::PrepareSampleFile("bench_tgas", argc, argv, WriteFile, g_file, g_fileSize); done >= 0)
        return done;
    std::printf("bench_tgas: %d rows, %.1f MB (page cache warm: the file was just written)\n", kRows,
                static_cast<double>(g_fileSize) / 1.0e6);
    for (const int mode : {0, 2}) {
        bench::FirstLoad first;
        if (!bench::SpawnFirstLoad("--first-load '" + g_file + "' " + std::to_string(mode), first)) {
            std::fprintf(stderr, "bench_tgas: the first-load process failed\n");
            std::filesystem::remove(g_file);
            return 1;
        }
        const std::string what = "TGAS, correction mode " + std::to_string(mode);
        bench::PrintFirstLoad(what.c_str(), first, static_cast<double>(g_fileSize));
    }
    std::printf("Repeated loads in one process (reuse freed memory; not what a user meets):\n");
    std::fflush(stdout);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove(g_file);
    return 0;
}
