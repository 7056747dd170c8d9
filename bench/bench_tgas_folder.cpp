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
#include <string>
#include <vector>

#include <unistd.h>

#include "first_load.h"
#include "tgas.h"
#include "tgas_rows.h"
#include "tgasload.h"

namespace {

constexpr int kFiles = 16;
constexpr int kRowsPerFile = 128567;  // 16 files hold the published 2,057,050 rows or so

zb::TGASAlterParams KeepAll() {
    zb::TGASAlterParams params;
    params.maxDistance = 1.0e9;
    params.maxParallaxError = 1.0e9;
    return params;
}

long Load(const std::vector<std::string>& files, int threads) {
    // Kept alive until the memory is measured; the process ends right after.
    auto* tgas = new zb::TGASCollection;
    zb::TGASFileLoad load(*tgas, files, KeepAll(), threads);
    load.Run();
    return load.FailedFile().empty() ? static_cast<long>(tgas->Count()) : -1L;
}

bool WriteFolder(const std::string& folder, std::uintmax_t& total) {
    std::filesystem::create_directories(folder);
    total = 0;
    for (int f = 0; f < kFiles; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "/TgasSource_000-000-%03d.csv", f);
        const std::string file = folder + name;
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) return false;
        std::string buffer = bench::kTGASHeader;
        bench::Random r(20160914 + static_cast<std::uint64_t>(f));
        for (int i = 0; i < kRowsPerFile; ++i) {
            bench::AppendTGASRow(buffer, r, i);
            if (buffer.size() > (1u << 20)) {
                std::fwrite(buffer.data(), 1, buffer.size(), out);
                buffer.clear();
            }
        }
        std::fwrite(buffer.data(), 1, buffer.size(), out);
        if (std::fclose(out) != 0) return false;
        total += std::filesystem::file_size(file);
    }
    return true;
}

// Seconds pandas takes to read the used columns of the file; negative without pandas.
double PandasSeconds(const std::string& file) {
    const std::string script =
        "import sys, time\n"
        "try:\n"
        "    import pandas\n"
        "except Exception:\n"
        "    print(-1.0); sys.exit(0)\n"
        "cols = [0, 1] + list(range(6, 16))\n"
        "best = None\n"
        "for _ in range(2):\n"
        "    t = time.perf_counter()\n"
        "    frame = pandas.read_csv(sys.argv[1], usecols=cols, dtype={0: str, 1: str})\n"
        "    d = time.perf_counter() - t\n"
        "    best = d if best is None else min(best, d)\n"
        "print(best)\n";
    const std::string scriptFile = bench::TempFile("zb_bench_pandas_") + ".py";
    std::FILE* s = std::fopen(scriptFile.c_str(), "wb");
    if (s == nullptr) return -1.0;
    std::fputs(script.c_str(), s);
    std::fclose(s);
    double seconds = -1.0;
    // The first Python on the path may lack pandas where the system's has it.
    for (const char* python : {"python3", "/usr/bin/python3"}) {
        const std::string command = std::string(python) + " '" + scriptFile + "' '" + file + "' 2>/dev/null";
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            if (std::fscanf(pipe, "%lf", &seconds) != 1) seconds = -1.0;
            ::pclose(pipe);
        }
        if (seconds > 0.0) break;
    }
    std::filesystem::remove(scriptFile);
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--folder-load") == 0) {
        const std::vector<std::string> files = zb::TGASFolderFiles(argv[2]);
        const int threads = std::atoi(argv[3]);
        return bench::RunChild([&] { return Load(files, threads); });
    }
    if (argc == 3 && std::strcmp(argv[1], "--file-load") == 0) {
        const std::vector<std::string> files{argv[2]};
        return bench::RunChild([&] { return Load(files, 1); });
    }
    if (argc == 3 && std::strcmp(argv[1], "--write-folder") == 0) {
        // Only the sample folder, kept for profiling runs of --folder-load.
        std::uintmax_t size = 0;
        return WriteFolder(argv[2], size) ? 0 : 1;
    }
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("zb_bench_tgas_folder_" + std::to_string(::getpid()))).string();
    std::uintmax_t total = 0;
    if (!WriteFolder(folder, total)) {
        std::fprintf(stderr, "bench_tgas_folder: cannot write the sample folder\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::printf("bench_tgas_folder: %d files of %d rows, %.1f MB in all (page cache warm: just written)\n", kFiles,
                kRowsPerFile, static_cast<double>(total) / 1.0e6);
    int status = 0;
    for (const int threads : {1, 2, 4, 8}) {
        bench::FirstLoad first;
        if (!bench::SpawnFirstLoad("--folder-load '" + folder + "' " + std::to_string(threads), first)) {
            std::fprintf(stderr, "bench_tgas_folder: the load process failed\n");
            status = 1;
            break;
        }
        const std::string what = "TGAS folder, " + std::to_string(threads) + " thread(s)";
        bench::PrintFirstLoad(what.c_str(), first, static_cast<double>(total));
    }
    const std::string one = zb::TGASFolderFiles(folder).front();
    const double oneSize = static_cast<double>(std::filesystem::file_size(one));
    bench::FirstLoad single;
    if (status == 0 && bench::SpawnFirstLoad("--file-load '" + one + "'", single)) {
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
    }
    std::filesystem::remove_all(folder);
    return status;
}
