/*
 * Splits text into lines without copying. TextLines walks a string held in memory; LineReader
 * reads a file in large chunks into one reused buffer and hands out views into it, valid until the
 * next call. Both drop a leading UTF-8 byte order mark and a CR before each LF. LineReader also
 * counts lines, refuses or empties lines beyond its limit, and returns early once its stop flag is
 * set.
 */
#include "linereader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ios>
#include <system_error>

namespace zb {

namespace {

// Large reads keep the system calls few; the buffer is reused for the whole file.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;
constexpr std::size_t kSmallestChunk = 4096;

bool StartsWithByteOrderMark(const char* text, std::size_t size) {
    return size >= kUtf8ByteOrderMark.size() && std::memcmp(text, kUtf8ByteOrderMark.data(), kUtf8ByteOrderMark.size()) == 0;
}

std::string SizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

LineTooLongError::LineTooLongError(const std::string& fileName, std::size_t line, std::size_t maxLineLength)
    : std::runtime_error("\"" + fileName + "\", line " + std::to_string(line) + ": the line is longer than " +
                         SizeText(maxLineLength) + "."),
      line_(line) {}

TextLines::TextLines(std::string text) : text_(std::move(text)) {
    if (StartsWithByteOrderMark(text_.data(), text_.size())) pos_ = kUtf8ByteOrderMark.size();
}

LineReader::LineReader(const std::string& fileName, std::size_t maxLineLength, LongLines longLines)
    : name_(fileName), maxLineLength_(maxLineLength), longLines_(longLines) {
    file_ = std::fopen(fileName.c_str(), "rb");
    if (file_ == nullptr) Fail("Unable to open");
    // A small file gets a buffer of its own size (it grows for a longer line anyway), so that
    // opening many small files costs no megabyte each.
    std::size_t chunk = kReadChunk;
    struct stat info {};
    if (::fstat(::fileno(file_), &info) == 0 && S_ISREG(info.st_mode)) {
        // The extra byte lets the read that meets end of file happen without doubling the buffer;
        // a 100-byte file gets 4096 bytes, a 10 MiB file 1 MiB.
        chunk = std::clamp<std::size_t>(static_cast<std::size_t>(info.st_size) + 1, kSmallestChunk, kReadChunk);
    }
    buffer_.resize(chunk);
}

LineReader::~LineReader() {
    if (file_ != nullptr) std::fclose(file_);
}

void LineReader::Fail(const char* what) const {
    // With errno at zero, EIO is used so the error code never means success.
    const int code = errno != 0 ? errno : EIO;
    throw std::ios_base::failure(std::string(what) + " \"" + name_ + "\"",
                                 std::error_code(code, std::generic_category()));
}

std::string_view LineReader::Hand(std::size_t begin, std::size_t end) {
    ++lineNumber_;
    // A line whose bytes were dropped while skipping is reported too long here, though only its
    // tail is in the buffer; the view is then empty and tooLong_ records why.
    tooLong_ = skipping_;
    skipping_ = false;
    if (end > begin && buffer_[end - 1] == '\r') --end;
    if (tooLong_ || end - begin > maxLineLength_) {
        if (longLines_ == LongLines::Refuse) throw LineTooLongError(name_, lineNumber_, maxLineLength_);
        tooLong_ = true;
        return std::string_view(buffer_.data(), 0);
    }
    return std::string_view(buffer_.data() + begin, end - begin);
}

bool TextLines::Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    std::size_t end = text_.find('\n', pos_);
    // With no LF, end + 1 wraps to zero, but the next line replaces both values.
    std::size_t next = end + 1;
    if (end == std::string::npos) end = next = text_.size();
    else if (end > pos_ && text_[end - 1] == '\r') --end;
    line = std::string_view(text_).substr(pos_, end - pos_);
    pos_ = next;
    return true;
}

bool LineReader::Next(std::string_view& line) {
    for (;;) {
        if (!markChecked_) {
            // The mark is dropped from the buffer before the first line is looked for.
            const std::size_t have = std::min(end_ - begin_, kUtf8ByteOrderMark.size());
            // A buffer holding only part of a possible mark waits for more bytes unless the file
            // has ended; a mismatch or a full match settles it, and only a full match is skipped.
            const bool prefix = std::memcmp(buffer_.data() + begin_, kUtf8ByteOrderMark.data(), have) == 0;
            if (!prefix || have == kUtf8ByteOrderMark.size() || eof_) {
                markChecked_ = true;
                if (prefix && have == kUtf8ByteOrderMark.size()) begin_ += have;
            }
        }
        if (markChecked_ && begin_ < end_) {
            const char* base = buffer_.data();
            const auto* nl = static_cast<const char*>(std::memchr(base + begin_, '\n', end_ - begin_));
            if (nl != nullptr) {
                const auto at = static_cast<std::size_t>(nl - base);
                line = Hand(begin_, at);
                begin_ = at + 1;
                return true;
            }
        }
        if (eof_) {
            // skipping_ still hands out a final overlong line without LF after its bytes were
            // dropped, so it is counted and reported too long.
            if (begin_ < end_ || skipping_) {
                line = Hand(begin_, end_);
                begin_ = end_;
                return true;
            }
            return false;
        }
        // Keep the unfinished line, drop what was handed out.
        if (begin_ > 0) {
            std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        // A line already beyond the limit (and a CR) is dropped as it is read, or refused at once.
        if (maxLineLength_ != kNoLimit && end_ > maxLineLength_ + 1) {
            if (longLines_ == LongLines::Refuse) throw LineTooLongError(name_, lineNumber_ + 1, maxLineLength_);
            skipping_ = true;
            end_ = 0;
        }
        // The flag is looked at only before reading more, so lines already buffered are still
        // handed out.
        if (stop_ != nullptr && stop_->load(std::memory_order_relaxed)) {
            stopped_ = true;
            return false;
        }
        // A full buffer holds one unfinished line; doubling lets a line longer than the buffer be
        // read whole.
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
        if (got == 0) {
            if (std::ferror(file_)) Fail("Unable to read");
            eof_ = true;
        }
        end_ += got;
    }
}

}  // namespace zb
