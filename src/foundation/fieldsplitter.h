#pragma once
// Cutting a line into fields without copying: the fields are views into the line, found with
// memchr, so a reader of millions of rows allocates nothing per field. No quoting and no
// trimming here; readers with a quote rule take a quoted field themselves and then tell the
// splitter where the next field starts.
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The fields of a record line cut at every delimiter, as SplitStrict cuts them, without
// copying: the first N as views into the text, and how many there are in all (an empty text
// has none).
template <std::size_t N>
struct StrictFields {
    std::array<std::string_view, N> field{};
    std::size_t count = 0;

    std::size_t size() const noexcept { return count; }
    // i < N; a field past count is empty.
    std::string_view operator[](std::size_t i) const noexcept { return field[i]; }
};

template <std::size_t N>
StrictFields<N> SplitStrictFields(std::string_view text, char delim) noexcept {
    StrictFields<N> out;
    if (text.empty()) return out;
    const char* const base = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    const auto cut = [&](std::size_t at) {
        if (out.count < N) out.field[out.count] = std::string_view(base + start, at - start);
        ++out.count;
        start = at + 1;
    };
    std::size_t pos = 0;
#if defined(__SSE2__)
    // Record fields are short: one pass over the line, sixteen bytes at a time.
    const __m128i delims = _mm_set1_epi8(delim);
    for (; pos + 16 <= size; pos += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos));
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, delims))); bits != 0;
             bits &= bits - 1)
            cut(pos + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
#endif
    for (; pos < size; ++pos)
        if (base[pos] == delim) cut(pos);
    cut(size);
    return out;
}

// SplitFieldsInto for a line that holds no double quote, CR or LF (the usual row of a large
// file), in one pass over the whole line that also looks for those three bytes: false, with
// out and count undefined, when the line holds one of them anywhere; the caller then takes
// its slower path. The delimiter is none of the three.
inline bool SplitUnquotedFieldsInto(std::string_view text, char delim, std::span<std::string_view> out,
                                    std::size_t& count) noexcept {
    const char* const base = text.data();
    const std::size_t size = text.size();
    std::size_t fieldStart = 0;
    std::size_t pos = 0;
    count = 0;
    const auto cut = [&](std::size_t at) {
        out[count++] = std::string_view(base + fieldStart, at - fieldStart);
        fieldStart = at + 1;
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time: one mask of delimiters, one of the bytes that stop the fast path.
    const __m128i delims = _mm_set1_epi8(delim);
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i returns = _mm_set1_epi8('\r');
    const __m128i feeds = _mm_set1_epi8('\n');
    for (; pos + 16 <= size; pos += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + pos));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quotes), _mm_cmpeq_epi8(block, returns)),
                                           _mm_cmpeq_epi8(block, feeds));
        if (_mm_movemask_epi8(stops) != 0) return false;
        auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, delims)));
        for (; bits != 0 && count < out.size(); bits &= bits - 1) cut(pos + static_cast<std::size_t>(__builtin_ctz(bits)));
    }
#endif
    for (; pos < size; ++pos) {
        const char c = base[pos];
        if (c == '"' || c == '\r' || c == '\n') return false;
        if (c == delim && count < out.size()) cut(pos);
    }
    if (count < out.size()) out[count++] = std::string_view(base + fieldStart, size - fieldStart);
    return true;
}

}  // namespace zb
