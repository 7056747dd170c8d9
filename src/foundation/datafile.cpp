/*
 * Builds the "path, line N: message" text of a data-file fault, and reads lines with a trailing CR
 * dropped and counted.
 */
#include "datafile.h"

#include "df_strings.h"

namespace zb {

namespace {

std::string WhereText(const std::string& path, int line, const std::string& message) {
    if (line <= 0) return path + ": " + message;
    return path + ", line " + FormatInt(line) + ": " + message;
}

}  // namespace

DataFileError::DataFileError(std::string path, int line, std::string message)
    : FormatError(WhereText(path, line, message)), path_(std::move(path)), line_(line), message_(std::move(message)) {}

// number_ grows only when a line is returned, so after a false return Number() still names the
// last line read.
bool DataFileLineReader::Next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++number_;
    return true;
}

}  // namespace zb
