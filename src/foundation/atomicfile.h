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

}  // namespace zb
