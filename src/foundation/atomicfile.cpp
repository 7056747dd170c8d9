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

namespace {

std::string WriteFailure(const std::filesystem::path& target, const std::string& why) {
    return "Unable to write " + QuoteForMessage(target.string()) + ": " + why;
}

// A new temporary file beside target with target's permissions (or the default ones for a new
// file); its name goes into name. Throws FileWriteError.
int OpenTemporaryBeside(const std::filesystem::path& target, std::string& name) {
    name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) throw FileWriteError(WriteFailure(target, LastError().message()));
    struct stat existing {};
    mode_t mode;
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        const std::string why = LastError().message();
        ::close(fd);
        ::unlink(name.c_str());
        throw FileWriteError(WriteFailure(target, why));
    }
    return fd;
}

// errno's message, or an empty text when every byte was written.
std::string WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return LastError().message();
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

}  // namespace

std::string WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes) {
    std::string name;
    const int fd = OpenTemporaryBeside(target, name);
    auto fail = [&](const std::string& why) {
        ::close(fd);
        ::unlink(name.c_str());
        throw FileWriteError(WriteFailure(target, why));
    };
    if (std::string why = WriteAll(fd, bytes); !why.empty()) fail(why);
    if (::fsync(fd) != 0) fail(LastError().message());
    if (::close(fd) != 0) {
        const std::string why = LastError().message();
        ::unlink(name.c_str());
        throw FileWriteError(WriteFailure(target, why));
    }
    return name;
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
    FileReplacement file(fileName);
    file.Write(bytes);
    file.Commit();
}

// ---- FileReplacement ----

FileReplacement::FileReplacement(const std::string& fileName) : target_(ResolveWriteTarget(fileName)) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target_, error);
    if (status.type() == std::filesystem::file_type::character || status.type() == std::filesystem::file_type::fifo) {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) throw FileWriteError(WriteFailure(target_, LastError().message()));
        return;
    }
    fd_ = OpenTemporaryBeside(target_, temporary_);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileReplacement::Fail(const std::string& why) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
    throw FileWriteError(WriteFailure(target_, why));
}

void FileReplacement::Write(std::string_view bytes) {
    if (fd_ < 0) Fail("the file is closed");
    if (std::string why = WriteAll(fd_, bytes); !why.empty()) Fail(why);
}

void FileReplacement::Commit(bool keepOld) {
    if (fd_ < 0) Fail("the file is closed");
    if (temporary_.empty()) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fail(LastError().message());
        return;
    }
    if (::fsync(fd_) != 0) Fail(LastError().message());
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(LastError().message());
    std::error_code error;
    if (keepOld && std::filesystem::exists(target_, error)) {
        try {
            KeepOldCopy(target_);
        } catch (...) {
            ::unlink(temporary_.c_str());
            temporary_.clear();
            throw;
        }
    }
    std::filesystem::rename(temporary_, target_, error);
    if (error) Fail(error.message());
    temporary_.clear();
}

void KeepOldCopy(const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    const fs::path old = target.string() + ".old";
    std::string copy = (target.parent_path() / ("." + old.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(copy.data());
    std::error_code error;
    if (fd < 0) error = LastError();
    if (fd >= 0) {
        ::close(fd);
        fs::copy_file(target, copy, fs::copy_options::overwrite_existing, error);
        if (!error) fs::rename(copy, old, error);
        if (error) ::unlink(copy.c_str());
    }
    if (error) {
        throw OldCopyError("Unable to keep the previous file as " + QuoteForMessage(old.string()) + ": " +
                             error.message() + ".");
    }
}

}  // namespace zb
