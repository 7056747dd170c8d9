#pragma once
// Writing a whole file so that a failure never leaves it half written: the bytes go to a
// temporary file of this write's own beside the target, are synced, and the temporary file is
// renamed over the target only when complete. An older file stays as it was when anything
// fails, and two writers of one file (two program instances) never tear it: the last rename
// wins, whole.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zb {

// what() is a message for the user naming the file and the reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write past the file-size limit fails with "File too large" instead of a signal that ends
// the program with every unsaved edit. Called once at start-up.
void IgnoreFileSizeSignal();

// "<target>.old", or, where that name is too long for the folder, a shortened name that is
// still the same on every save of target.
std::filesystem::path PreviousCopyNameFor(const std::filesystem::path& target);

// The file a write replaces: where a chain of symbolic links ends (a dangling link's target
// is created), else the name itself. A looping chain throws FileWriteError.
std::filesystem::path ResolveWriteTarget(const std::string& fileName);

// Copies the content of target to PreviousCopyNameFor(target), replacing an older copy only
// once the new one is complete. Throws FileWriteError with the real reason; target is never
// touched.
void KeepPreviousCopy(const std::filesystem::path& target);

// Replaces fileName (or the file its link points to) by bytes. Throws FileWriteError.
void WriteFileAtomically(const std::string& fileName, std::string_view bytes);

namespace detail {
class Temporary;
}

// A file written in pieces that takes the target's place only when Commit succeeds: until then
// (and when anything fails) whatever stood at the target stays as it was, and the temporary
// file (hidden, beside the target, a name of its own) is removed when the writer goes; what
// interrupted writes of the target left is removed when a writer starts. A read-only target is
// refused. A target that is a device or a pipe is written directly: it cannot be replaced.
// Every failure throws FileWriteError naming the target.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& fileName);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(std::string_view bytes);
    // Syncs and puts the file in the target's place. Before that, keepOld copies the target's
    // current content to its previous copy (see KeepPreviousCopy).
    void Commit(bool keepOld = false);
    // The file a commit replaces (a link resolved).
    const std::filesystem::path& Target() const { return target_; }

private:
    std::filesystem::path target_;
    std::unique_ptr<detail::Temporary> temporary_;  // null when writing the target directly
    int direct_ = -1;
};

}  // namespace zb
