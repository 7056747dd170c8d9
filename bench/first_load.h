#pragma once
// A first load as a user meets it: the benchmark starts itself again as a fresh process that
// loads the file once and reports wall time and memory; repeated loads in one process reuse
// freed memory and pages and would look faster than any real start.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "failure.h"

namespace bench {

// Deterministic generator (64-bit LCG), so every run writes the same file.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    double Next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ULL << 53);
    }
    std::uint64_t Int(std::uint64_t below) { return static_cast<std::uint64_t>(Next() * static_cast<double>(below)); }
    bool Chance(double p) { return Next() < p; }

private:
    std::uint64_t state_;
};

inline std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline long MaxRSSKiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Resident bytes of this process now.
inline double ResidentBytes() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0.0;
    const int got = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return got == 2 ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) : 0.0;
}

inline std::string TempFile(const char* stem) {
    return (std::filesystem::temp_directory_path() / (std::string(stem) + std::to_string(::getpid()) + ".csv"))
        .string();
}

// What the fresh process measured.
struct FirstLoad {
    double seconds = 0.0;
    double heapBytes = 0.0;      // heap in use after the load minus before
    double residentBytes = 0.0;  // resident memory after the load minus before: what is kept
    double peakBytes = 0.0;      // growth of the peak resident size over the load
    long rows = 0;
};

// In the child: runs load() (which returns the kept row count) once and prints the figures.
// A load that throws, keeps no row, or keeps other than expectedRows rows when that is given
// (a row the loader refused is not measured), prints none: the child says what failed and fails.
template <typename Load>
int RunChild(const char* program, Load load, long expectedRows = 0) {
    const std::size_t heapBefore = HeapInUse();
    const double residentBefore = ResidentBytes();
    const long rssBefore = MaxRSSKiB();
    const auto start = std::chrono::steady_clock::now();
    long rows = 0;
    try {
        rows = load();
    } catch (const std::exception& e) {
        return Failed(program, std::string("the first load: ") + e.what());
    }
    const auto stop = std::chrono::steady_clock::now();
    if (rows <= 0) return Failed(program, "the first load kept no rows");
    if (expectedRows > 0 && rows != expectedRows) {
        return Failed(program, "the first load kept " + std::to_string(rows) + " of " + std::to_string(expectedRows) +
                                   " rows");
    }
    const double heap = static_cast<double>(HeapInUse()) - static_cast<double>(heapBefore);
    const double resident = ResidentBytes() - residentBefore;
    const double rss = 1024.0 * static_cast<double>(MaxRSSKiB() - rssBefore);
    std::printf("%.9f %.0f %.0f %.0f %ld\n", std::chrono::duration<double>(stop - start).count(), heap, resident, rss,
                rows);
    return 0;
}

// In the parent: starts this program again with the given arguments and reads its figures.
inline bool SpawnFirstLoad(const std::string& args, FirstLoad& out) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return false;
    self[n] = '\0';
    const std::string command = "'" + std::string(self) + "' " + args;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    const int got = std::fscanf(pipe, "%lf %lf %lf %lf %ld", &out.seconds, &out.heapBytes, &out.residentBytes,
                                &out.peakBytes, &out.rows);
    return ::pclose(pipe) == 0 && got == 5;
}

inline void PrintFirstLoad(const char* what, const FirstLoad& r, double fileBytes) {
    const double rows = r.rows > 0 ? static_cast<double>(r.rows) : 1.0;
    std::printf("%s: first load in a fresh process: %ld rows kept, %.1f MB in %.3f s = %.0f MB/s; "
                "per kept row: resident growth %.0f B, peak resident growth %.0f B, malloc heap %.0f B\n",
                what, r.rows, fileBytes / 1.0e6, r.seconds, fileBytes / 1.0e6 / r.seconds, r.residentBytes / rows,
                r.peakBytes / rows, r.heapBytes / rows);
    std::fflush(stdout);
}

// Writes the header and then rows lines made by row(out, i) to the file; the file's size, or 0
// when it could not be written whole.
template <typename Row>
std::uintmax_t WriteRows(const std::string& file, const char* header, int rows, Row row) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) return 0;
    std::string buffer = header;
    bool written = true;
    for (int i = 0; i < rows && written; ++i) {
        row(buffer, i);
        if (buffer.size() > (1u << 20)) {
            written = std::fwrite(buffer.data(), 1, buffer.size(), f) == buffer.size();
            buffer.clear();
        }
    }
    written = written && std::fwrite(buffer.data(), 1, buffer.size(), f) == buffer.size();
    written = std::fclose(f) == 0 && written;
    return written ? std::filesystem::file_size(file) : 0;
}

// Writes the sample file (write() sets file and size, 0 when it could not be written). With
// "--write-file PATH" only the file is made, kept at PATH, and the result is the exit code;
// otherwise the result is -1 when the benchmark may go on, or 1 when the file could not be
// written.
inline int PrepareSampleFile(const char* benchName, int argc, char** argv, void (*write)(), const std::string& file,
                             const std::uintmax_t& size) {
    const bool fileOnly = argc == 3 && std::strcmp(argv[1], "--write-file") == 0;
    write();
    if (size == 0) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return Failed(benchName, "cannot write the sample file " + file);
    }
    if (!fileOnly) return -1;
    // The sample file alone, to compare loaders outside the benchmark.
    std::filesystem::rename(file, argv[2]);
    return 0;
}

// Best of two runs of pandas.read_csv(file, <arguments>) in seconds (the import not counted);
// negative when no Python on the path or the system's has pandas.
inline double PandasReadCsvSeconds(const std::string& file, const std::string& arguments) {
    const std::string script = "import sys, time\n"
                               "try:\n"
                               "    import pandas\n"
                               "except Exception:\n"
                               "    print(-1.0); sys.exit(0)\n"
                               "best = None\n"
                               "for _ in range(2):\n"
                               "    t = time.perf_counter()\n"
                               "    frame = pandas.read_csv(sys.argv[1]" +
                               (arguments.empty() ? std::string() : ", " + arguments) +
                               ")\n"
                               "    d = time.perf_counter() - t\n"
                               "    best = d if best is None else min(best, d)\n"
                               "print(best)\n";
    const std::string scriptFile = TempFile("zb_bench_pandas_") + ".py";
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

}  // namespace bench
