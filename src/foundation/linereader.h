#pragma once
// Reading a text file line by line in large chunks, for loaders of files with many rows: the
// lines are views into the reader's buffer, so nothing is allocated per line.
#include <cstddef>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zb {

// Where record readers take their lines from: a file (LineReader) or a text (TextLines).
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next line without its line end; false at the end. The view stays valid until the
    // next call.
    virtual bool Next(std::string_view& line) = 0;
    // The line last handed out was longer than the source keeps: it was handed out empty.
    virtual bool LastLineTooLong() const { return false; }
};

// The lines of a text held in memory: split on LF, a CR just before the LF dropped. A text
// that ends with a line end has no empty line after it.
class TextLines final : public LineSource {
public:
    explicit TextLines(std::string text) : text_(std::move(text)) {}
    bool Next(std::string_view& line) override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

class LineReader : public LineSource {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

    // Opens the file; throws std::ios_base::failure ("Unable to open \"<name>\"") when it
    // cannot. A line longer than maxLineLength bytes (its line end not counted) is handed out
    // empty, with LastLineTooLong() set, and is never held whole in memory.
    explicit LineReader(const std::string& fileName, std::size_t maxLineLength = kNoLimit);
    ~LineReader() override;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its LF or CR LF end (a CR just before the end of the file is
    // dropped as well); the view stays valid until the next call. False at the end of the file.
    // A read error throws std::ios_base::failure ("Unable to read \"<name>\"").
    bool Next(std::string_view& line) override;
    // Number of the line last handed out, counted from 1; 0 before the first.
    std::size_t LineNumber() const { return lineNumber_; }
    bool LastLineTooLong() const override { return tooLong_; }

private:
    [[noreturn]] void Fail(const char* what) const;
    std::string_view Hand(std::size_t begin, std::size_t end);

    std::string name_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t maxLineLength_;
    std::size_t begin_ = 0;  // first unread byte in the buffer
    std::size_t end_ = 0;    // end of the bytes read into the buffer
    std::size_t lineNumber_ = 0;
    bool eof_ = false;
    bool skipping_ = false;  // inside a line too long to keep
    bool tooLong_ = false;
};

}  // namespace zb
