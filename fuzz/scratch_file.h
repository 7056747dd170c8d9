#pragma once
// Fuzz inputs as files: the readers under test open files by name. Each file lives in memory
// (/dev/shm, where the writers' syncs cost nothing) or else under /tmp, with the process id in
// its name, and is removed with the object.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzsupport {

// Ends the run (a finding) when a property does not hold.
inline void Check(bool ok) {
    if (!ok) std::abort();
}

class ScratchFile {
public:
    explicit ScratchFile(const char* what)
        : name_(Folder() + "/zb_fuzz_" + std::string(what) + "_" + std::to_string(::getpid()) + ".txt") {}
    ~ScratchFile() { std::remove(name_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // False when the file cannot be written (the input is then skipped).
    bool Write(const void* data, std::size_t size) const {
        std::FILE* file = std::fopen(name_.c_str(), "wb");
        if (file == nullptr) return false;
        const bool ok = std::fwrite(data, 1, size, file) == size;
        return std::fclose(file) == 0 && ok;
    }
    const std::string& Name() const { return name_; }

private:
    static std::string Folder() {
        struct stat info {};
        return ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode) && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                                                                           : "/tmp";
    }
    std::string name_;
};

}  // namespace fuzzsupport
