/*
 * Implements StringParsing, a cursor that moves forward over one non-empty text, finds markers and
 * extracts the pieces around them. Case-insensitive searches run on lower_, a lowered copy made
 * once by SetText, with the marker lowered on each call; positions found there are used as
 * positions in text_. Every search goes through Find, which drops matches at or past limit_. A
 * move that succeeds stores the cursor it started from in mark_. One that fails leaves cursor and
 * mark where they were.
 */
#include "stringparser.h"

#include <charconv>

#include "df_strings.h"
#include "zb_errors.h"

namespace zb {

StringParsing::StringParsing(std::string text, bool caseSensitive) {
    // SetText returns false for an empty text, so the assertion is the constructor's only check.
    ZB_ASSERT(!text.empty());
    SetText(std::move(text), caseSensitive);
}

bool StringParsing::SetText(std::string text, bool caseSensitive) {
    // An empty text is refused and the earlier text, cursor and limit remain.
    if (text.empty()) return false;
    text_ = std::move(text);
    caseSensitive_ = caseSensitive;
    // lower_ is only filled when searches ignore case.
    if (caseSensitive_) {
        lower_.clear();
    } else {
        lower_ = AsciiLower(text_);
    }
    // A new text starts with cursor and mark at 0 and no limit.
    cursor_ = 0;
    mark_ = 0;
    limit_ = text_.size();
    return true;
}

std::size_t StringParsing::Find(std::string_view marker, std::size_t from) const {
    // An empty marker or a start beyond the text finds nothing.
    if (marker.empty() || from > text_.size()) return std::string::npos;
    std::size_t pos;
    if (caseSensitive_) {
        pos = std::string_view(text_).find(marker, from);
    } else {
        pos = std::string_view(lower_).find(AsciiLower(marker), from);
    }
    // A match is judged by where it starts: one starting at or past the limit counts as not found.
    if (pos == std::string::npos || pos >= limit_) return std::string::npos;
    return pos;
}

bool StringParsing::SetLimitAt(std::string_view marker) {
    const std::size_t pos = Find(marker, cursor_);
    if (pos == std::string::npos) return false;
    limit_ = pos;  // Find only reports positions before the current limit
    return true;
}

bool StringParsing::ClearLimit() {
    // Tells whether a limit was in force.
    const bool wasSet = limit_ != text_.size();
    limit_ = text_.size();
    return wasSet;
}

bool StringParsing::SkipPast(std::string_view marker) {
    if (marker.empty() || CursorPastEnd()) return false;
    const std::size_t pos = Find(marker, cursor_);
    if (pos == std::string::npos) return false;
    // The mark keeps the old cursor; the cursor lands just after the marker.
    mark_ = cursor_;
    cursor_ = pos + marker.size();
    return true;
}

bool StringParsing::SkipPastInTurn(std::initializer_list<std::string_view> markers, int rounds) {
    // All or nothing: a failed step puts cursor and mark back; the mark ends where the walk began.
    const std::size_t oldCursor = cursor_;
    const std::size_t oldMark = mark_;
    // SkipPastTwice("|") on "a|b|c" from 0 moves the cursor to 2, then 4, and leaves the mark at
    // 0.
    for (int round = 0; round < rounds; ++round) {
        for (std::string_view marker : markers) {
            if (!SkipPast(marker)) {
                cursor_ = oldCursor;
                mark_ = oldMark;
                return false;
            }
        }
    }
    mark_ = oldCursor;
    return true;
}

bool StringParsing::SkipPastTwice(std::string_view marker) { return SkipPastInTurn({marker}, 2); }

bool StringParsing::SkipPastNth(std::string_view marker, int n) {
    // Counts up to 2 are refused.
    if (n <= 2) return false;
    return SkipPastInTurn({marker}, n);
}

bool StringParsing::SkipPastBoth(std::string_view markerA, std::string_view markerB) {
    if (markerA.empty() || markerB.empty() || CursorPastEnd()) return false;
    return SkipPastInTurn({markerA, markerB}, 1);
}

bool StringParsing::ExtractUpTo(std::string_view marker, std::string& result) {
    result.clear();
    if (marker.empty() || CursorPastEnd()) return false;
    const std::size_t pos = Find(marker, cursor_);
    if (pos == std::string::npos) return false;
    // The piece runs from the cursor up to the marker; the cursor then moves past the marker.
    result = text_.substr(cursor_, pos - cursor_);
    mark_ = cursor_;
    cursor_ = pos + marker.size();
    return true;
}

bool StringParsing::BetweenAt(std::string_view startMarker, std::string_view endMarker, std::string& between,
                              std::size_t& after) const {
    // Does not move the cursor. The end marker is looked for only after the start marker, so the
    // two cannot overlap.
    if (startMarker.empty() || endMarker.empty()) return false;
    const std::size_t start = Find(startMarker, cursor_);
    if (start == std::string::npos) return false;
    const std::size_t from = start + startMarker.size();
    const std::size_t end = Find(endMarker, from);
    if (end == std::string::npos) return false;
    between = text_.substr(from, end - from);
    after = end + endMarker.size();
    return true;
}

bool StringParsing::ExtractBetween(std::string_view startMarker, std::string_view endMarker, bool trim,
                                   std::string& result) {
    result.clear();
    std::string between;
    std::size_t after = 0;
    if (!BetweenAt(startMarker, endMarker, between, after)) return false;
    result = trim ? Trim(between) : std::move(between);
    mark_ = cursor_;
    cursor_ = after;
    return true;
}

bool StringParsing::ExtractBetweenNonEmpty(std::string_view startMarker, std::string_view endMarker,
                                           std::string& result) {
    result.clear();
    std::string between;
    std::size_t after = 0;
    if (!BetweenAt(startMarker, endMarker, between, after)) return false;
    // A piece that is blank after trimming fails without moving the cursor.
    between = Trim(between);
    if (between.empty()) return false;
    result = std::move(between);
    mark_ = cursor_;
    cursor_ = after;
    return true;
}

bool StringParsing::ExtractInt64UpTo(std::string_view marker, Fixed4& value) {
    const std::size_t oldCursor = cursor_;
    const std::size_t oldMark = mark_;
    std::string cell;
    // ExtractUpTo has already moved the cursor when the number fails to parse, so both positions
    // are restored.
    if (ExtractUpTo(marker, cell) && ParseInt64(Trim(cell), value)) return true;
    cursor_ = oldCursor;
    mark_ = oldMark;
    return false;
}

bool StringParsing::ExtractIntegerBetween(std::string_view startMarker, std::string_view endMarker,
                                          std::int32_t& value) {
    std::string between;
    std::size_t after = 0;
    if (!BetweenAt(startMarker, endMarker, between, after)) return false;
    // The number is parsed before the cursor moves, so a bad number leaves it where it was.
    if (!ParseInt32(Trim(between), value)) return false;
    mark_ = cursor_;
    cursor_ = after;
    return true;
}

bool StringParsing::ExtractRealBetween(std::string_view startMarker, std::string_view endMarker, double& value) {
    std::string between;
    std::size_t after = 0;
    if (!BetweenAt(startMarker, endMarker, between, after)) return false;
    if (!ParseReal(Trim(between), value)) return false;
    mark_ = cursor_;
    cursor_ = after;
    return true;
}

}  // namespace zb
