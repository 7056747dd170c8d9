#include "atomicfile.h"

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>

#include "df_strings.h"

namespace zb {

namespace {

std::string ErrorText(int code) { return std::error_code(code, std::generic_category()).message(); }

// The whole path: a cut one loses the file's name, which is at its end.
std::string WriteLead(const std::filesystem::path& target) { return "Unable to write " + target.string() + ": "; }

[[noreturn]] void Refuse(const std::filesystem::path& target, const std::string& why) {
    throw FileWriteError(WriteLead(target) + why);
}

// The longest file name the folder takes.
std::size_t NameMax(const std::filesystem::path& folder) {
    const std::string where = folder.empty() ? std::string(".") : folder.string();
    const long max = ::pathconf(where.c_str(), _PC_NAME_MAX);
    return max > 0 ? static_cast<std::size_t>(max) : 255;
}

// FNV-1a: a fixed mark of the full name for names that must be shortened.
std::string NameMark(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char ch : name) {
        hash ^= ch;
        hash *= 1099511628211ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string mark(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) mark[static_cast<std::size_t>(i)] = digits[hash & 15];
    return mark;
}

// prefix + name + suffix in target's folder; when too long, name is cut (on a character
// boundary) and followed by a mark of the whole name.
std::filesystem::path FittingName(const std::filesystem::path& target, std::string_view prefix,
                                  std::string_view suffix) {
    const std::string name = target.filename().string();
    const std::filesystem::path folder = target.parent_path();
    const std::size_t max = NameMax(folder);
    std::string fitted = std::string(prefix) + name + std::string(suffix);
    if (fitted.size() > max) {
        const std::string mark = "~" + NameMark(name);
        std::size_t keep = max > prefix.size() + mark.size() + suffix.size()
                               ? max - prefix.size() - mark.size() - suffix.size()
                               : 0;
        keep = std::min(keep, name.size());
        while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        fitted = std::string(prefix) + name.substr(0, keep) + mark + std::string(suffix);
    }
    return folder / fitted;
}

}  // namespace

namespace detail {

// An open temporary file that is removed unless Close handed its name to the caller.
class Temporary {
public:
    // lead starts every failure message, the reason follows.
    Temporary(const std::filesystem::path& target, std::string lead, std::string tail, mode_t mode)
        : name_(TemporaryNameFor(target)), lead_(std::move(lead)), tail_(std::move(tail)) {
        // What an interrupted write left under this name is replaced.
        ::unlink(name_.c_str());
        fd_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) Fail(errno);
        if (::fchmod(fd_, mode) != 0) Fail(errno);
    }
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!kept_) ::unlink(name_.c_str());
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    void Write(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail(errno);
            }
            done += static_cast<std::size_t>(n);
        }
    }
    // Synced and closed; the name stays for the caller.
    std::string Close() {
        if (::fsync(fd_) != 0) Fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fail(errno);
        kept_ = true;
        return name_.string();
    }

private:
    [[noreturn]] void Fail(int code) { throw FileWriteError(lead_ + ErrorText(code) + tail_); }

    std::filesystem::path name_;
    std::string lead_, tail_;
    int fd_ = -1;
    bool kept_ = false;
};

}  // namespace detail

namespace {

using detail::Temporary;

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

std::filesystem::path TemporaryNameFor(const std::filesystem::path& target) {
    return FittingName(target, ".", ".tmp");
}

std::filesystem::path PreviousCopyNameFor(const std::filesystem::path& target) {
    return FittingName(target, "", ".old");
}

namespace {

// The mode a replacement of target gets: target's own, or the default one for a new file.
// Refuses a target the user may not write.
mode_t ReplacementMode(const std::filesystem::path& target) {
    struct stat existing {};
    mode_t mode = NewFileMode();
    if (::stat(target.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
        // The rename would replace a file the user may not write (the superuser passes the
        // access check, so the mode counts too).
        if ((mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
            Refuse(target, "the file is read-only. Save it under another name.");
        }
    }
    return mode;
}

}  // namespace

std::string WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes) {
    Temporary temporary(target, WriteLead(target), "", ReplacementMode(target));
    temporary.Write(bytes);
    return temporary.Close();
}

std::filesystem::path ResolveWriteTarget(const std::string& fileName) {
    namespace fs = std::filesystem;
    fs::path target(fileName);
    // The same bound on links as the system's own path walk.
    for (int hops = 0;; ++hops) {
        struct stat entry {};
        if (::lstat(target.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) return target;
        if (hops >= 40) Refuse(fileName, ErrorText(ELOOP));
        std::error_code error;
        const fs::path link = fs::read_symlink(target, error);
        if (error) Refuse(fileName, error.message());
        target = link.is_absolute() ? link : (target.parent_path() / link).lexically_normal();
    }
}

void KeepPreviousCopy(const std::filesystem::path& target) {
    const std::filesystem::path copyName = PreviousCopyNameFor(target);
    const std::string lead = "Unable to keep the previous file as " + QuoteForMessage(copyName.string()) + ": ";
    const std::string tail = ". Nothing was saved.";
    auto refuse = [&](int code) { throw FileWriteError(lead + ErrorText(code) + tail); };
    const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) refuse(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{in};
    struct stat source {};
    if (::fstat(in, &source) != 0) refuse(errno);
    Temporary copy(copyName, lead, tail, source.st_mode & 07777);
    std::string buffer(std::size_t{1} << 20, '\0');
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            refuse(errno);
        }
        if (got == 0) break;
        copy.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    const std::string temporary = copy.Close();
    if (::rename(temporary.c_str(), copyName.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        refuse(code);
    }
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
        direct_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (direct_ < 0) Refuse(target_, ErrorText(errno));
        return;
    }
    temporary_ = std::make_unique<Temporary>(target_, WriteLead(target_), "", ReplacementMode(target_));
}

FileReplacement::~FileReplacement() {
    if (direct_ >= 0) ::close(direct_);
}

void FileReplacement::Write(std::string_view bytes) {
    if (temporary_) {
        temporary_->Write(bytes);
        return;
    }
    if (direct_ < 0) Refuse(target_, "the file is closed");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(direct_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Refuse(target_, ErrorText(errno));
        }
        done += static_cast<std::size_t>(n);
    }
}

void FileReplacement::Commit(bool keepOld) {
    if (!temporary_) {
        if (direct_ < 0) Refuse(target_, "the file is closed");
        const int fd = direct_;
        direct_ = -1;
        if (::close(fd) != 0) Refuse(target_, ErrorText(errno));
        return;
    }
    const std::unique_ptr<Temporary> temporary = std::move(temporary_);
    const std::string name = temporary->Close();
    try {
        std::error_code error;
        if (keepOld && std::filesystem::exists(target_, error)) KeepPreviousCopy(target_);
        if (::rename(name.c_str(), target_.c_str()) != 0) Refuse(target_, ErrorText(errno));
    } catch (...) {
        ::unlink(name.c_str());
        throw;
    }
}

}  // namespace zb
