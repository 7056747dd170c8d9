#include "atomicfile.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "df_strings.h"

namespace zb {

namespace {
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }
}  // namespace

std::string WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes) {
    namespace fs = std::filesystem;
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        throw FileWriteError("Unable to write " + QuoteForMessage(target.string()) + ": " + LastError().message());
    }
    auto fail = [&](const std::string& why) {
        ::close(fd);
        ::unlink(pattern.c_str());
        throw FileWriteError("Unable to write " + QuoteForMessage(target.string()) + ": " + why);
    };
    struct stat existing {};
    mode_t mode;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) fail(LastError().message());
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(LastError().message());
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) fail(LastError().message());
    if (::close(fd) != 0) {
        ::unlink(pattern.c_str());
        throw FileWriteError("Unable to write " + QuoteForMessage(target.string()) + ": " + LastError().message());
    }
    return pattern;
}

std::filesystem::path ResolveWriteTarget(const std::string& fileName) {
    namespace fs = std::filesystem;
    fs::path target(fileName);
    std::error_code error;
    // Writing through a link writes the file it points to, not over the link.
    if (fs::is_symlink(target, error)) {
        const fs::path resolved = fs::canonical(target, error);
        if (!error) target = resolved;
    }
    return target;
}

void WriteFileAtomically(const std::string& fileName, std::string_view bytes) {
    const std::filesystem::path target = ResolveWriteTarget(fileName);
    const std::string temporary = WriteTemporaryBeside(target, bytes);
    std::error_code error;
    std::filesystem::rename(temporary, target, error);
    if (error) {
        ::unlink(temporary.c_str());
        throw FileWriteError("Unable to write " + QuoteForMessage(target.string()) + ": " + error.message());
    }
}

}  // namespace zb
