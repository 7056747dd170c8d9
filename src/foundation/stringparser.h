#pragma once
// StringParsing: a cursor over one reply text (an HTML page of an outside service). It moves
// past marker texts and cuts out the text between markers, optionally ignoring case and
// optionally confined to the part of the text before a limit marker.
//
// Positions are 1-based byte positions in the text. Case-insensitive searches fold ASCII
// letters only, so every position found refers to the original text unchanged.
// A step that fails leaves cursor and mark as they were; number extractors also leave their
// output unchanged on failure. An object belongs to one thread.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "zb_types.h"

namespace zb {

class StringParsing {
public:
    // The text must not be empty (assertion).
    StringParsing(std::string text, bool caseSensitive);

    // False (nothing changed) for an empty text. Otherwise the cursor and mark go to 1 and
    // any limit is cleared.
    bool SetText(std::string text, bool caseSensitive);

    // The limit becomes the position of the marker found from the cursor: that marker and
    // everything after it are out of reach. Only ever moves the limit nearer.
    bool SetLimitAt(std::string_view marker);
    // True when a limit had been set.
    bool ClearLimit();

    // Cursor to just after the next marker; mark = the cursor before the step.
    bool SkipPast(std::string_view marker);
    // The marker found twice in turn; the cursor ends after the second occurrence.
    bool SkipPastTwice(std::string_view marker);
    // The marker found n times in turn; n must be 3 or more.
    bool SkipPastNth(std::string_view marker, int n);
    // Past marker A, then past the next marker B.
    bool SkipPastBoth(std::string_view markerA, std::string_view markerB);

    // The text extractors clear result on failure.
    // The text from the cursor up to (not including) the next marker; cursor after the marker.
    bool ExtractUpTo(std::string_view marker, std::string& result);
    // The text between the next start marker and the end marker after it (trimmed when
    // asked); cursor after the end marker.
    bool ExtractBetween(std::string_view startMarker, std::string_view endMarker, bool trim, std::string& result);
    // ExtractBetween with trimming that also fails when the trimmed text is empty.
    bool ExtractBetweenNonEmpty(std::string_view startMarker, std::string_view endMarker, std::string& result);

    // ExtractUpTo, trimmed, read as a four-decimal fixed-point value.
    bool ExtractInt64UpTo(std::string_view marker, Fixed4& value);
    // ExtractBetween, trimmed, read as a 32-bit integer (optional sign and decimal digits).
    bool ExtractIntegerBetween(std::string_view startMarker, std::string_view endMarker, std::int32_t& value);
    // ExtractBetween, trimmed, read as a decimal number.
    bool ExtractRealBetween(std::string_view startMarker, std::string_view endMarker, double& value);

    const std::string& Text() const { return text_; }
    bool CaseSensitive() const { return caseSensitive_; }
    // 1-based position where the next search starts (Length + 1 when all of the text is used).
    std::size_t Cursor() const { return cursor_ + 1; }
    // 1-based position where the last successful step started.
    std::size_t Mark() const { return mark_ + 1; }
    // 1-based exclusive limit; Length + 1 means no limit.
    std::size_t Limit() const { return limit_ + 1; }

private:
    bool SkipPastInTurn(std::initializer_list<std::string_view> markers, int rounds);
    // 0-based position of the marker at or after from, before the limit; npos when absent.
    std::size_t Find(std::string_view marker, std::size_t from) const;
    bool CursorPastEnd() const { return cursor_ >= text_.size(); }
    bool BetweenAt(std::string_view startMarker, std::string_view endMarker, std::string& between,
                   std::size_t& after) const;

    std::string text_;
    std::string lower_;  // ASCII-lower-cased copy, kept only when case is ignored
    bool caseSensitive_ = true;
    std::size_t cursor_ = 0;  // 0-based from here on
    std::size_t mark_ = 0;
    std::size_t limit_ = 0;
};

}  // namespace zb
