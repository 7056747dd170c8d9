#pragma once
// Reading the program's own data files line by line, and the fault that names file and line.
#include <istream>
#include <string>

#include "zb_errors.h"

namespace zb {

// A fault of a data file. Message() is the fault's own text; what() adds the file and line
// ("path, line 12: message", or "path: message" when there is no line, e.g. it could not be opened).
class DataFileError : public FormatError {
public:
    DataFileError(std::string path, int line, std::string message);
    const std::string& Path() const { return path_; }
    int Line() const { return line_; }
    const std::string& Message() const { return message_; }

private:
    std::string path_;
    int line_;
    std::string message_;
};

// Lines without their CR LF or LF ending, counted from 1.
class DataFileLineReader {
public:
    explicit DataFileLineReader(std::istream& in) : in_(in) {}
    bool Next(std::string& line);
    int Number() const { return number_; }

private:
    std::istream& in_;
    int number_ = 0;
};

}  // namespace zb
