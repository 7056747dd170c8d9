#pragma once
// How long a line of the list file and a free text in it may be. The reader refuses a longer
// line; the setters refuse a longer text, so that whatever the user types still fits a line.
#include <cstddef>
#include <string_view>

namespace zb {

// The longest line the list reader takes (its line end not counted). Far beyond any real list
// line, and small enough that a file without line ends is refused before it fills the memory.
inline constexpr std::size_t kMaxListLineBytes = std::size_t{4} << 20;

// The longest free text a setter takes, in bytes as the list file writes it (line breaks as
// "$#@!#", after any other change the writer makes to that field). Files are not held to it:
// a longer text read from a file is kept.
inline constexpr std::size_t kMaxTextBytes = 1'000'000;

// The extra line holds the most free texts of any line: fictional names, political status,
// extra notes and Vexlor name. Four full ones and the line's other fields (separators,
// numbers, flags: a few hundred bytes at most) stay within the reader's cap.
inline constexpr std::size_t kMostTextsOnALine = 4;
inline constexpr std::size_t kRoomForOtherFields = std::size_t{64} << 10;
static_assert(kMostTextsOnALine * kMaxTextBytes + kRoomForOtherFields <= kMaxListLineBytes,
              "the texts a setter takes must fit one line of the list file");

// Why a setter refuses a text longer than kMaxTextBytes.
inline constexpr std::string_view kTextTooLong =
    "The text is too long: the list file holds at most 1,000,000 bytes of one text (a line break takes 5).";
static_assert(kMaxTextBytes == 1'000'000, "kTextTooLong names the limit");

// kTextTooLong when a text takes more than kMaxTextBytes in the file; empty otherwise.
constexpr std::string_view TextSizeFault(std::size_t writtenBytes) {
    return writtenBytes > kMaxTextBytes ? kTextTooLong : std::string_view();
}

}  // namespace zb
