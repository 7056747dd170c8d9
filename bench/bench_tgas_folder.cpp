// Loading a whole folder of published-layout TGAS files the way the TGAS import dialog does:
// 16 files of the published size (about 2 million rows in all, every row kept), read and
// parsed on 1, 2, 4 and 8 worker threads and merged in file order. Each load runs once in a
// fresh process (what a user meets): wall time, MB/s and memory per kept row. Then one file on
// one thread for the single-core parse rate, beside pandas.read_csv of the columns the program
// uses when Python with pandas is installed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "first_load.h"
#include "tgas.h"
#include "tgas_rows.h"
#include "tgasload.h"

namespace {

constexpr const char* kProgram = "bench_tgas_folder";
constexpr int kFiles = 16;
constexpr int kRowsPerFile = 128567;  // 16 files hold the published 2,057,050 rows or so

zb::TGASAlterParams KeepAll() {
    zb::TGASAlterParams params;
    params.maxDistance = 1.0e9;
    params.maxParallaxError = 1.0e9;
    return params;
}

// Throws what the dialog would say when a file could not be read or no thread could be made.
long Load(const std::vector<std::string>& files, int threads) {
    // Kept alive until the memory is measured; the process ends right after.
    auto* tgas = new zb::TGASCollection;
    zb::TGASFileLoad load(*tgas, files, KeepAll(), threads);
    load.Run();
    if (!load.Error().empty()) throw std::runtime_error(zb::TGASLoadMessage(load, files.size() > 1));
    return static_cast<long>(tgas->Count());
}

bool WriteFolder(const std::string& folder, std::uintmax_t& total) {
    std::filesystem::create_directories(folder);
    total = 0;
    for (int f = 0; f < kFiles; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "/TgasSource_000-000-%03d.csv", f);
        bench::Random r(20160914 + static_cast<std::uint64_t>(f));
        const std::uintmax_t size = bench::WriteRows(folder + name, bench::kTGASHeader, kRowsPerFile,
                                                     [&](std::string& out, int i) { bench::AppendTGASRow(out, r, i); });
        if (size == 0) return false;
        total += size;
    }
    return true;
}

// Seconds pandas takes to read the used columns of the file; negative without pandas.
double PandasSeconds(const std::string& file) {
    return bench::PandasReadCsvSeconds(file, "usecols=[0, 1] + list(range(6, 16)), dtype={0: str, 1: str}");
}

int Run(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--folder-load") == 0) {
        const std::vector<std::string> files = zb::TGASFolderFiles(argv[2]);
        const int threads = std::atoi(argv[3]);
        const long rows = static_cast<long>(files.size()) * kRowsPerFile;
        return bench::RunChild(kProgram, [&] { return Load(files, threads); }, rows);
    }
    if (argc == 3 && std::strcmp(argv[1], "--file-load") == 0) {
        const std::vector<std::string> files{argv[2]};
        return bench::RunChild(kProgram, [&] { return Load(files, 1); }, kRowsPerFile);
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-folder") == 0) {
        // Only the sample folder, kept for profiling runs of --folder-load.
        std::uintmax_t size = 0;
        if (WriteFolder(argv[2], size)) return 0;
        return bench::Failed(kProgram, std::string("cannot write the sample folder ") + argv[2]);
    }
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("zb_bench_tgas_folder_" + std::to_string(::getpid()))).string();
    const bench::Scratch scratch(folder);
    std::uintmax_t total = 0;
    if (!WriteFolder(folder, total)) return bench::Failed(kProgram, "cannot write the sample folder " + folder);
    std::printf("bench_tgas_folder: %d files of %d rows, %.1f MB in all (page cache warm: just written)\n", kFiles,
                kRowsPerFile, static_cast<double>(total) / 1.0e6);
    for (const int threads : {1, 2, 4, 8}) {
        bench::FirstLoad first;
        if (!bench::SpawnFirstLoad("--folder-load '" + folder + "' " + std::to_string(threads), first)) {
            return bench::Failed(kProgram, "the load process on " + std::to_string(threads) + " thread(s) failed");
        }
        const std::string what = "TGAS folder, " + std::to_string(threads) + " thread(s)";
        bench::PrintFirstLoad(what.c_str(), first, static_cast<double>(total));
    }
    const std::string one = zb::TGASFolderFiles(folder).front();
    const double oneSize = static_cast<double>(std::filesystem::file_size(one));
    bench::FirstLoad single;
    if (!bench::SpawnFirstLoad("--file-load '" + one + "'", single)) {
        return bench::Failed(kProgram, "the load process of one file failed");
    }
    bench::PrintFirstLoad("TGAS one file, 1 thread", single, oneSize);
    const double ours = oneSize / 1.0e6 / single.seconds;
    const double pandas = PandasSeconds(one);
    if (pandas > 0.0) {
        const double theirs = oneSize / 1.0e6 / pandas;
        std::printf("pandas.read_csv of the 12 used columns, same file: %.3f s = %.0f MB/s; "
                    "this loader is %.2f times as fast on one core\n",
                    pandas, theirs, ours / theirs);
    } else {
        std::printf("pandas is not installed: single-core parse %.0f MB/s\n", ours);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded(kProgram, [&] { return Run(argc, argv); });
}
