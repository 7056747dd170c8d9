#include "df_strings.h"

// Provisional bodies; the real ones follow shortly.
namespace zb {

StringList SplitOnChar(std::string_view, char, bool, bool) { return {}; }
std::optional<StringList> SplitDelimited(std::string_view, char, int) { return std::nullopt; }
StringList SplitStrict(std::string_view, char) { return {}; }
std::optional<StringList> SplitOnSpaces(std::string_view, int) { return std::nullopt; }
void NormalizeSpaces(std::string&) {}
bool SplitOffFirstWord(std::string&, std::string&) { return false; }
bool SplitTwoWords(std::string_view, std::string&, std::string&) { return false; }
bool ExtractBetweenMarkers(std::string&, std::string_view, std::string_view, std::string&, bool) { return false; }
int FindFirstNotInSet(std::string_view, std::string_view, int) { return 0; }
void ReplaceUnicodeMinus(std::string&) {}
std::string Trim(std::string_view t) { return std::string(t); }
bool IsBlank(std::string_view t) { return t.empty(); }
void AppendWithComma(std::string&, std::string_view) {}
bool ContainsAnyOf(std::string_view, std::initializer_list<std::string_view>) { return false; }
bool ContainsAnyOf(std::string_view, const StringList&) { return false; }
bool StartsWithAnyOf(std::string_view, std::initializer_list<std::string_view>) { return false; }
bool StartsWithAnyOf(std::string_view, const StringList&) { return false; }
bool EndsWithAnyOf(std::string_view, std::initializer_list<std::string_view>) { return false; }
bool EndsWithAnyOf(std::string_view, const StringList&) { return false; }
bool EqualsAnyOf(std::string_view, std::initializer_list<std::string_view>) { return false; }
bool EqualsAnyOf(std::string_view, const StringList&) { return false; }
std::string AsciiLower(std::string_view t) { return std::string(t); }
std::size_t FindAsciiNoCase(std::string_view, std::string_view, std::size_t) { return std::string_view::npos; }
bool SameTextUtf8(std::string_view a, std::string_view b) { return a == b; }
bool ContainsTextUtf8(std::string_view, std::string_view) { return false; }
int CompareTextUtf8(std::string_view a, std::string_view b) { return a.compare(b); }
std::string BoolToText(bool v) { return v ? "True" : "False"; }
bool TextToBool(std::string_view) { return false; }
bool ParseYesNo(std::string_view, bool&) { return false; }
bool ParseReal(std::string_view, double&) { return false; }
bool ParseRealPair(std::string_view, std::string_view, double&, double&) { return false; }
bool ParseNonNegativeRealPair(std::string_view, std::string_view, double&, double&) { return false; }
bool ParseInt64(std::string_view, Fixed4&) { return false; }
bool ParseInt64Pair(std::string_view, std::string_view, Fixed4&, Fixed4&) { return false; }
bool ParseIntField(std::string_view, int, int, Fixed4&) { return false; }
bool ParseRealList(std::string_view, int, RealArray&) { return false; }
std::string FormatFixedWidth(double, int, int, bool, bool) { return {}; }
std::string FormatFixedWidthZeroPadded(double, int, int) { return {}; }
std::string FormatSignedFixedPoint(Fixed4, bool) { return {}; }
std::string FormatReal(double, int) { return {}; }
std::string FormatInt(long long v) { return std::to_string(v); }
std::string EncodeQueryValue(std::string_view v) { return std::string(v); }
std::string Utf8ToLatin1(std::string_view t) { return std::string(t); }

}  // namespace zb
