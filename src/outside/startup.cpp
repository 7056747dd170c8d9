#include "startup.h"

#include <filesystem>

namespace zb {

std::string FindDataFile(const std::string& name, const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        std::filesystem::path p = std::filesystem::path(folder) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}

void RunStartup(const std::vector<std::string>& dataFolders) {
    (void)dataFolders;
}

}  // namespace zb
