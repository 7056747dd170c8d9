#pragma once
// Text and number helpers shared by every unit: splitting records into fields, tidying text,
// locale-free number parsing and formatting, query escaping and UTF-8 to Latin-1 conversion.
// Parsers return bool and leave their outputs unchanged on failure. No state; thread-safe.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "zb_types.h"

namespace zb {

// ---- Splitting and tidying -------------------------------------------------------------

// Cuts the trimmed text at each delimiter not directly preceded by a backslash (the backslash
// stays in the item). Items are trimmed. Empty inner items are kept only with keepEmpty; the
// piece after the last delimiter is kept when non-empty or with keepEmptyLast (so an empty
// text gives one empty item with keepEmptyLast and none without).
StringList SplitOnChar(std::string_view text, char delim, bool keepEmpty, bool keepEmptyLast);

// Quote-aware strict split (CSV style): an empty text gives no items; an item that starts with
// a double quote runs to the closing quote ("" inside stands for one quote) and may hold
// delimiters; otherwise items run to the next delimiter and are not trimmed; a trailing
// delimiter adds a final empty item. Returns no list when fewer than minCount items result.
std::optional<StringList> SplitDelimited(std::string_view text, char delim, int minCount);

// Inverse of SplitDelimited: the items joined by delim, an item quoted (inner quotes doubled)
// when it is empty or holds a blank, another character of code 32 or below, a double quote or
// delim. SplitDelimited(JoinDelimited(items)) gives items back unless the list is empty or
// an item holds CR or LF (a line reader would cut the line there).
std::string JoinDelimited(const StringList& items, char delim);
// A list of names as a user may type it: outside double quotes, blanks (and control
// characters) separate names as delim does and leading blanks are skipped; a quoted name keeps
// its blanks (inner quotes doubled). Two delimiters in a row, or one at the end, give an empty
// name. Reads whatever JoinDelimited writes back as the items it was given.
StringList SplitNameList(std::string_view text, char delim);
// Strict split without any quoting and without trimming: the text is cut at every delimiter.
// An empty text gives no items; otherwise n delimiters give n + 1 items ("a;b;" gives a, b and
// an empty item; ";" gives two empty items). Double quotes are ordinary characters.
StringList SplitStrict(std::string_view text, char delim);

// NormalizeSpaces on a copy, then SplitDelimited on the single space. minCount must be >= 0.
// A minimum of 0 and a text that is empty after normalising give an empty list.
std::optional<StringList> SplitOnSpaces(std::string_view text, int minCount);

// Tabs and UTF-8 no-break spaces become spaces, the text is trimmed, and every run of spaces
// becomes a single space.
void NormalizeSpaces(std::string& text);

// Trims text; when it holds a space, firstWord gets the trimmed part before the first space,
// text becomes the trimmed rest and the result is true. Otherwise false, text stays trimmed.
bool SplitOffFirstWord(std::string& text, std::string& firstWord);

// First and second word of the text; with three or more words the second output is the third
// word ("a = b" gives a and b). Both outputs are cleared first; false for fewer than two words.
bool SplitTwoWords(std::string_view text, std::string& first, std::string& second);

// Finds startMarker, then endMarker after it; result gets the part between (trimmed, or with
// both markers and untrimmed when keepMarkers) and text becomes the part after endMarker.
// On failure result is empty and text is unchanged.
bool ExtractBetweenMarkers(std::string& text, std::string_view startMarker, std::string_view endMarker,
                           std::string& result, bool keepMarkers);

// First 1-based position at or after start whose byte is not in set; -1 when all remaining
// bytes are in the set; 0 when start is below 1 or past the end, or set is empty.
int FindFirstNotInSet(std::string_view text, std::string_view set, int start);

// Every U+2212 MINUS SIGN becomes "-".
void ReplaceUnicodeMinus(std::string& text);
// Every occurrence of from, left to right, replaced by to (replacements are not searched
// again); from must not be empty.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// Removes leading and trailing bytes <= 0x20 (spaces and control characters).
std::string Trim(std::string_view text);
// The text without the full stops that end it: a message sentence used as a clause.
std::string WithoutClosingStops(std::string_view text);
// Trim without a copy: the trimmed part of the text. Inline, as readers call it per field.
inline std::string_view TrimView(std::string_view text) {
    const auto trimmable = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    std::size_t first = 0;
    while (first < text.size() && trimmable(text[first])) ++first;
    std::size_t last = text.size();
    while (last > first && trimmable(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// True when the text is empty after trimming.
bool IsBlank(std::string_view text);

// Appends item to a comma-separated list text (", " between items); blank items are ignored.
void AppendWithComma(std::string& list, std::string_view item);

// ---- Matching against candidate texts (case-sensitive) ----------------------------------
// The first hit ends the scan. An empty candidate is never a hit for Contains/StartsWith/
// EndsWith (an empty search text must not match everything); EqualsAnyOf compares exactly.

bool ContainsAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates);
bool ContainsAnyOf(std::string_view text, const StringList& candidates);
bool StartsWithAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates);
bool StartsWithAnyOf(std::string_view text, const StringList& candidates);
bool EndsWithAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates);
bool EndsWithAnyOf(std::string_view text, const StringList& candidates);
bool EqualsAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates);
bool EqualsAnyOf(std::string_view text, const StringList& candidates);

// ---- Case folding ----------------------------------------------------------------------

// ASCII-only lower case; every other byte is kept, so positions never shift.
std::string AsciiLower(std::string_view text);
// Position of needle in hay at or after from, folding ASCII letters only; npos when absent.
std::size_t FindAsciiNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);

// Case-insensitive comparison of UTF-8 text on whole characters (ASCII, Latin-1, Latin
// Extended-A, basic Greek and Cyrillic letters). Invalid bytes compare as themselves.
bool SameTextUtf8(std::string_view a, std::string_view b);
// The form SameTextUtf8 compares: equal exactly when the texts are the same text; a key for
// indexes of names.
std::u32string FoldedTextUtf8(std::string_view text);
// False for an empty needle.
bool ContainsTextUtf8(std::string_view haystack, std::string_view needle);
// The same with the needle folded once (FoldedTextUtf8) for many haystacks.
bool ContainsFoldedUtf8(std::string_view haystack, const std::u32string& foldedNeedle);
// Negative, zero or positive, ordering by folded code points.
int CompareTextUtf8(std::string_view a, std::string_view b);
// Upper case of the same letters; every other character and any invalid byte is kept as it is.
std::string UpperUtf8(std::string_view text);

// ---- Booleans --------------------------------------------------------------------------

std::string BoolToText(bool value);  // "True" / "False"
constexpr std::string_view BoolText(bool value) { return value ? "True" : "False"; }
// Exactly "True" or "False"; anything else throws FormatError("Invalid Boolean String!").
bool TextToBool(std::string_view text);
// "T" (exact) or Y/True/Yes in any case -> true; "F" (exact) or N/False/No in any case -> false.
bool ParseYesNo(std::string_view text, bool& value);

// ---- Numbers from text (locale-free; the text is trimmed first) ------------------------

// The whole text must be a decimal number: optional sign (+ or -), digits with at most one
// ".", optional exponent. No infinity or NaN spellings. Any number of digits, leading zeros
// and exponent digits: the result is the correctly rounded double of the exact value, and a
// value beyond the double range (too large, or not zero but rounding to zero) fails.
bool ParseReal(std::string_view text, double& value);
// Both or neither: a failure leaves both values unchanged.
bool ParseRealPair(std::string_view textA, std::string_view textB, double& valueA, double& valueB);
// As ParseRealPair, and both values must be >= 0.
bool ParseNonNegativeRealPair(std::string_view textA, std::string_view textB, double& valueA, double& valueB);
// Whole number: an optional sign and decimal digits only, nothing trimmed; fails beyond Int32.
bool ParseInt32(std::string_view text, std::int32_t& value);
// Decimal text straight into ten-thousandths, further decimals rounded half away from zero on
// the exact digits ("12.345" -> 123450, "2.03705" -> 20371). Fails beyond the Int64 range.
// However long the digits or the exponent, the value is decided exactly ("0.000...01e100012"
// with 100 010 zeros is 10).
bool ParseInt64(std::string_view text, Fixed4& value);
bool ParseInt64Pair(std::string_view textA, std::string_view textB, Fixed4& valueA, Fixed4& valueB);
// Field of a fixed-column line: 1-based start column and width, read as ParseInt64 reads it.
bool ParseIntField(std::string_view line, int start, int width, Fixed4& value);
// SplitOnSpaces with minCount, then ParseReal on every item.
bool ParseRealList(std::string_view text, int minCount, RealArray& values);

// ---- Numbers to text (locale-free) -----------------------------------------------------

// Fixed notation with the given decimals (rounded), padded on the left to
// intWidth + decimals + 1 characters (plus the sign). Longer texts are not cut.
// Ties of the exact binary value round away from zero; a value that rounds to zero carries no
// "-". decimals must be 0..30 (asserted); a non-finite value throws ArithmeticError.
std::string FormatFixedWidth(double value, int decimals, int intWidth, bool zeroPad, bool plusSign);
void AppendFixedWidth(std::string& out, double value, int decimals, int intWidth, bool zeroPad, bool plusSign);
// Zero-padded, no plus sign; value must be >= 0.
std::string FormatFixedWidthZeroPadded(double value, int decimals, int intWidth);
// "+09.5400" / "+09.540": sign, two integer digits, four or three decimals. Values whose text
// would not fit in two integer digits are written as the none value "+99.9999" / "+99.999".
std::string FormatSignedFixedPoint(Fixed4 value, bool fourDecimals);
// Fixed notation, '.' as decimal point, rounded on the exact binary value of the double: a
// decimal literal that looks like a tie is usually a little below or above it in binary, so
// 1.005 (binary 1.00499999...) gives "1.00" and 1.015 gives "1.01", while exact binary ties go
// away from zero (0.125 gives "0.13"). A value that rounds to zero is written without a minus
// sign ("0.00", never "-0.00").
// decimals must be 0..30 (asserted); a non-finite value throws ArithmeticError.
std::string FormatReal(double value, int decimals);
std::string FormatInt(long long value);
// FormatReal and FormatInt appended to out, for writers of long texts.
void AppendReal(std::string& out, double value, int decimals);
void AppendInt(std::string& out, long long value);

// ---- Quoting outside text in messages ---------------------------------------------------

// Maximum number of characters of an outside text that a message quotes.
inline constexpr std::size_t kQuotedTextMaxChars = 80;
// Text from a data file, an input line or a service, cut for a message: at most maxChars
// UTF-8 characters, followed by "..." when it was cut. The cut never splits a character;
// invalid bytes count as one character each.
std::string QuoteForMessage(std::string_view text, std::size_t maxChars = kQuotedTextMaxChars);

// ---- Web and character set -------------------------------------------------------------

// Percent-encodes every byte outside letters, digits and "-._~" (upper-case hex, space as %20).
std::string EncodeQueryValue(std::string_view value);
// UTF-8 to ISO-8859-1 bytes; characters Latin-1 lacks (and invalid bytes) become '?'.
std::string Utf8ToLatin1(std::string_view text);

// The general number format with 1 to 17 significant digits: fixed notation from 1e-5 up to
// below 10^digits, exponent form outside ("1.23e+04"), trailing zeros dropped; "0" for 0.
// A non-finite value throws ArithmeticError.
std::string SignificantDigitsText(double value, int digits);

}  // namespace zb
