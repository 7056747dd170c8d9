#pragma once
// The program's start-up: builds every read-only table once, in dependency order, before the
// main window exists. Data files are looked up in each folder of the search path in turn.
#include <string>
#include <vector>

namespace zb {

// Returns the first existing "<folder>/<name>", or an empty text when no folder has it.
std::string FindDataFile(const std::string& name, const std::vector<std::string>& folders);

// Throws std::runtime_error with a message naming the file when a data file is missing or malformed.
void RunStartup(const std::vector<std::string>& dataFolders);

}  // namespace zb
