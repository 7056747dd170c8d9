#pragma once
// Cutting a line into fields without copying: the fields are views into the line, found with
// memchr, so a reader of millions of rows allocates nothing per field. No quoting and no
// trimming here; readers with a quote rule take a quoted field themselves and then tell the
// splitter where the next field starts.
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace zb {

// The fields of a text between delimiters: n delimiters give n + 1 fields, so an empty text is
// one empty field and "a," is "a" and an empty field.
class FieldSplitter {
public:
    FieldSplitter(std::string_view text, char delim) noexcept : text_(text), delim_(delim) {}

    // The next field; false once the last one has been handed out.
    bool Next(std::string_view& field) noexcept {
        if (done_) return false;
        const char* begin = text_.data() + pos_;
        const std::size_t left = text_.size() - pos_;
        const void* cut = left != 0 ? std::memchr(begin, delim_, left) : nullptr;
        if (cut == nullptr) {
            field = std::string_view(begin, left);
            pos_ = text_.size();
            done_ = true;
        } else {
            const auto length = static_cast<std::size_t>(static_cast<const char*>(cut) - begin);
            field = std::string_view(begin, length);
            pos_ += length + 1;
        }
        return true;
    }

    bool Done() const noexcept { return done_; }
    // Where the next field starts (the text's size after the last field).
    std::size_t Position() const noexcept { return pos_; }
    std::string_view Text() const noexcept { return text_; }
    // The next field starts at pos (at most the text's size; at the size it is an empty last
    // field). For readers that took a quoted field past its delimiters themselves.
    void StartFieldAt(std::size_t pos) noexcept {
        pos_ = pos < text_.size() ? pos : text_.size();
        done_ = false;
    }
    // No further fields.
    void Finish() noexcept {
        pos_ = text_.size();
        done_ = true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    char delim_;
    bool done_ = false;
};

// The first out.size() fields of the text into out; the number stored. Fields beyond them are
// not looked at.
inline std::size_t SplitFieldsInto(std::string_view text, char delim, std::span<std::string_view> out) noexcept {
    FieldSplitter split(text, delim);
    std::size_t count = 0;
    while (count < out.size() && split.Next(out[count])) ++count;
    return count;
}

}  // namespace zb
