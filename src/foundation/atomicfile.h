#pragma once
// Writing a whole file so that a failure never leaves it half written: the bytes go to a
// temporary file beside the target, are synced, and the temporary file is renamed over the
// target only when complete. An older file stays as it was when anything fails.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zb {

// what() is a message for the user naming the file and the reason.
class FileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes bytes to a new temporary file beside target, with target's permissions (or the
// default ones for a new file), synced, and returns its name. Throws FileWriteError.
std::string WriteTemporaryBeside(const std::filesystem::path& target, std::string_view bytes);

// The target a write replaces: the file a symbolic link points to, else the name itself.
std::filesystem::path ResolveWriteTarget(const std::string& fileName);

// Replaces fileName (or the file its link points to) by bytes. Throws FileWriteError.
void WriteFileAtomically(const std::string& fileName, std::string_view bytes);

// A file written in pieces that takes the target's place only when Commit succeeds: until then
// (and when anything fails) whatever stood at the target stays as it was, and the temporary
// file is removed when the writer goes. A target that is a device or a pipe is written
// directly: it cannot be replaced. Every failure throws FileWriteError naming the target.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& fileName);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void Write(std::string_view bytes);
    // Flushes, syncs and puts the file in the target's place. Before that, keepOld copies the
    // target's current content to "<target>.old" (see KeepOldCopy).
    void Commit(bool keepOld = false);
    // The file a commit replaces (a link resolved).
    const std::filesystem::path& Target() const { return target_; }

private:
    [[noreturn]] void Fail(const std::string& why);

    std::filesystem::path target_;
    std::string temporary_;  // empty when writing the target directly
    int fd_ = -1;
};

// The copy of the previous content could not be made.
class OldCopyError : public FileWriteError {
public:
    using FileWriteError::FileWriteError;
};

// Keeps the current content of an existing target as "<target>.old", replacing an older copy
// only once the new copy is complete; the target itself is never touched. Throws OldCopyError
// ("Unable to keep the previous file as ...").
void KeepOldCopy(const std::filesystem::path& target);

}  // namespace zb
