#pragma once
// Reading a text file line by line in large chunks, for loaders of files with many rows: the
// lines are views into the reader's buffer, so nothing is allocated per line. Every source
// drops a UTF-8 byte-order mark at the start of its first line (an editor's, never data).
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zb {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// The cap of the catalogue readers: far beyond any row of a published table or of the
// program's own catalogue files, and small enough that a file without line ends is never
// held in memory.
inline constexpr std::size_t kMaxCatalogueLineLength = std::size_t{1} << 16;

// A line longer than a reader's cap, where the reader refuses such lines: what() names the
// file and the line ("\"<file>\", line <n>: the line is longer than <cap>.").
class LineTooLongError : public std::runtime_error {
public:
    LineTooLongError(const std::string& fileName, std::size_t line, std::size_t maxLineLength);
    std::size_t Line() const { return line_; }

private:
    std::size_t line_;
};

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
    explicit TextLines(std::string text);
    bool Next(std::string_view& line) override;

private:
    std::string text_;
    std::size_t pos_ = 0;
};

class LineReader : public LineSource {
public:
    static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();
    // What becomes of a line longer than the cap: handed out empty with LastLineTooLong() set,
    // or refused by LineTooLongError as soon as the reader gets past the cap.
    enum class LongLines { HandOutEmpty, Refuse };

    // Opens the file; throws std::ios_base::failure ("Unable to open \"<name>\"") when it
    // cannot. A line longer than maxLineLength bytes (its line end not counted) is never held
    // whole in memory.
    explicit LineReader(const std::string& fileName, std::size_t maxLineLength = kNoLimit,
                        LongLines longLines = LongLines::HandOutEmpty);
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
    // Reading ends (Next gives false, Stopped() true) once stop is set: it is looked at before
    // every read from the file, so also inside a long line. Null: never.
    void StopWhen(const std::atomic<bool>* stop) { stop_ = stop; }
    bool Stopped() const { return stopped_; }

private:
    [[noreturn]] void Fail(const char* what) const;
    std::string_view Hand(std::size_t begin, std::size_t end);

    std::string name_;
    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
    std::size_t maxLineLength_;
    LongLines longLines_;
    const std::atomic<bool>* stop_ = nullptr;
    std::size_t begin_ = 0;  // first unread byte in the buffer
    std::size_t end_ = 0;    // end of the bytes read into the buffer
    std::size_t lineNumber_ = 0;
    bool eof_ = false;
    bool skipping_ = false;  // inside a line too long to keep
    bool tooLong_ = false;
    bool stopped_ = false;
    bool markChecked_ = false;  // a leading byte-order mark was looked for
};

}  // namespace zb
