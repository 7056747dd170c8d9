#include "atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>


namespace zb {

namespace {

std::string ErrorText(int code) { return std::error_code(code, std::generic_category()).message(); }

// Paths are shown whole: a cut path loses the file name, the part the user needs.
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

// The part of a temporary file's name that mkstemp fills in, and what follows it.
constexpr std::string_view kUniquePart = "XXXXXX";
constexpr std::string_view kTemporaryEnd = ".tmp";

// The name pattern of target's temporary files: "." + name + ".XXXXXX.tmp", the name cut to fit.
std::string TemporaryPattern(const std::filesystem::path& target) {
    return FittingName(target, ".", "." + std::string(kUniquePart) + std::string(kTemporaryEnd)).string();
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether name is one of target's temporary files: the pattern's stem, then six letters or
// digits as mkstemp makes them, then ".tmp".
bool IsTemporaryOf(std::string_view name, std::string_view stem) {
    const std::size_t unique = stem.size() + 1;
    if (name.size() != unique + kUniquePart.size() + kTemporaryEnd.size()) return false;
    if (name.substr(0, stem.size()) != stem || name[stem.size()] != '.') return false;
    if (name.substr(unique + kUniquePart.size()) != kTemporaryEnd) return false;
    for (char ch : name.substr(unique, kUniquePart.size())) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) return false;
    }
    return true;
}

// Removes the temporary files that interrupted writes of target left (a killed program, a
// lost power supply). Every live writer holds an exclusive flock on its temporary file from
// just after creating it until it has been renamed over the target, and checks after taking
// the lock that its file still has its name (see Temporary). So a file whose lock can be
// taken here belongs to no live writer, or to one that has not yet taken its lock and will
// find its file gone and make another; and the name is removed only while this lock is held
// and only when it still names the locked file. A live writer's file is never removed.
// Where the file system refuses locks, nothing is removed.
void RemoveLeftovers(const std::filesystem::path& pattern) {
    const std::string patternName = pattern.filename().string();
    const std::string stem =
        patternName.substr(0, patternName.size() - 1 - kUniquePart.size() - kTemporaryEnd.size());
    const std::string folder = pattern.parent_path().empty() ? std::string(".") : pattern.parent_path().string();
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return;
    const int at = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (!IsTemporaryOf(name, stem)) continue;
        int fd = ::openat(at, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) fd = ::openat(at, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat locked {}, named {};
        if (::fstat(fd, &locked) == 0 && S_ISREG(locked.st_mode) && locked.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(at, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(locked, named)) {
            ::unlinkat(at, name, 0);
        }
        ::close(fd);
    }
    ::closedir(listing);
}

}  // namespace

namespace detail {

// An open temporary file of its own, beside the target, that is removed unless it was renamed
// over its destination. Its lock (see RemoveLeftovers) is held until the file is closed.
class Temporary {
public:
    // lead starts every failure message, the reason follows.
    Temporary(const std::filesystem::path& target, std::string lead, std::string tail, mode_t mode)
        : lead_(std::move(lead)), tail_(std::move(tail)) {
        const std::string pattern = TemporaryPattern(target);
        RemoveLeftovers(pattern);
        // A cleaner may take a new file before its writer locks it: then it is gone, and
        // another is made.
        for (int attempt = 0;; ++attempt) {
            std::string name = pattern;
            fd_ = ::mkostemps(name.data(), static_cast<int>(kTemporaryEnd.size()), O_CLOEXEC);
            if (fd_ < 0) Fail(errno);
            name_ = std::move(name);
            if (LockedUnderItsName() || attempt >= 100) break;
            ::close(fd_);
            fd_ = -1;
        }
        if (::fchmod(fd_, mode) != 0) {
            const int code = errno;
            ::close(fd_);
            ::unlink(name_.c_str());
            Fail(code);
        }
    }
    ~Temporary() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(name_.c_str());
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
    void Sync() {
        if (::fsync(fd_) != 0) Fail(errno);
    }
    // Puts the synced file in destination's place. The file stays open, and so locked, until
    // then, so that no other writer's cleaning can take it away first.
    void RenameOver(const std::filesystem::path& destination) {
        if (::rename(name_.c_str(), destination.c_str()) != 0) Fail(errno);
        renamed_ = true;
        ::close(fd_);
        fd_ = -1;
    }

private:
    [[noreturn]] void Fail(int code) { throw FileWriteError(lead_ + ErrorText(code) + tail_); }

    // Takes the lock and tells whether the file still has its name; a file system without
    // locks counts as locked (its cleaning removes nothing).
    bool LockedUnderItsName() {
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) return true;
        }
        struct stat open {}, named {};
        return ::fstat(fd_, &open) == 0 && open.st_nlink > 0 && ::lstat(name_.c_str(), &named) == 0 &&
               SameFile(open, named);
    }

    std::string name_;
    std::string lead_, tail_;
    int fd_ = -1;
    bool renamed_ = false;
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
        // access check, so the mode counts too). A file system mounted read-only fails that
        // check too, whatever the file's mode: that is what the user must be told.
        const bool writable = ::access(target.c_str(), W_OK) == 0;
        if (!writable && errno == EROFS) Refuse(target, "it is on a read-only file system. Save it somewhere else.");
        if ((mode & 0222) == 0 || !writable) Refuse(target, "the file is read-only. Save it under another name.");
    }
    return mode;
}

}  // namespace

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
    const std::string lead = "Unable to keep the previous file as " + copyName.string() + ": ";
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
    copy.Sync();
    copy.RenameOver(copyName);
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
    // A failed commit removes the temporary file with the writer and closes it for writing.
    const std::unique_ptr<Temporary> temporary = std::move(temporary_);
    temporary->Sync();
    std::error_code error;
    if (keepOld && std::filesystem::exists(target_, error)) KeepPreviousCopy(target_);
    temporary->RenameOver(target_);
}

}  // namespace zb
