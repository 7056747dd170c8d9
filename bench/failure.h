#pragma once
// A benchmark whose work fails says what failed on standard error and ends with a failing
// status: figures of work that was not done would pass for a measurement.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace bench {

// Says on standard error that the program's work failed and why; the exit status to end with.
inline int Failed(const char* program, const std::string& what) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s: FAILED: %s\n", program, what.c_str());
    std::fflush(stderr);
    return 1;
}

// Runs the program's work, which returns the exit status; what it throws ends the program as
// failed with the error's message.
template <typename Work>
int Guarded(const char* program, Work work) {
    try {
        return work();
    } catch (const std::exception& e) {
        return Failed(program, e.what());
    }
}

// A scratch file or folder, removed however the benchmark ends.
class Scratch {
public:
    explicit Scratch(std::filesystem::path path) : path_(std::move(path)) {}
    ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace bench
