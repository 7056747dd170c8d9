/*
 * Text helpers shared by the program's readers and writers: splitting and joining delimited,
 * quoted and space-separated fields, tidying spaces, matching against candidate lists, ASCII and
 * simple UTF-8 case folding, strict parsing of numbers, and fixed-point and significant-digit
 * formatting. ScanDecimal checks the number grammar for both ParseReal and ParseInt64, so both
 * refuse the same spellings. DecodeUtf8 together with FoldCase or UpperCase underlies every UTF-8
 * comparison, search, upper-casing and truncation here. FixedDigits, with its 128-bit fast path
 * SmallFixedDigits, underlies all real-number text and rounds half away from zero on the exact
 * binary value. Each function works only on its arguments; Utf8ToLatin1 opens its own converter
 * per call.
 */
#include "df_strings.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fieldsplitter.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
char AsciiLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Texts of different lengths are never equal, even when they differ only in case.
bool SameAsciiNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i])) return false;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The pieces of a decimal number text: sign, digits before and after the point, exponent text.
// Grammar: [+|-] digits [. digits] [(e|E) [+|-] digits], with at least one mantissa digit.
struct DecimalText {
    bool negative = false;
    // Views into the text given to ScanDecimal; they are valid only while that text lives.
    std::string_view intDigits;
    std::string_view fracDigits;
    bool expNegative = false;
    // Empty when the text has no exponent part.
    std::string_view expDigits;
};

// Accepts forms such as "5", "-.5", "5." and "+1.5e-3". Refuses ".", "e5", "1e", "1e+", any blank
// (callers trim first), and spellings such as "inf" or "nan". out is written only on success.
bool ScanDecimal(std::string_view s, DecimalText& out) {
    std::size_t i = 0;
    DecimalText d;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        d.negative = s[i] == '-';
        ++i;
    }
    std::size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    d.intDigits = s.substr(start, i - start);
    if (i < s.size() && s[i] == '.') {
        ++i;
        start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        d.fracDigits = s.substr(start, i - start);
    }
    // Before the exponent check, so a text like "e5" with no mantissa digit fails here.
    if (d.intDigits.empty() && d.fracDigits.empty()) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            d.expNegative = s[i] == '-';
            ++i;
        }
        start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        d.expDigits = s.substr(start, i - start);
        if (d.expDigits.empty()) return false;
    }
    if (i != s.size()) return false;
    out = d;
    return true;
}

// The common case of FixedDigits without printing 40 spare digits: a finite double is
// m * 2^e exactly, so |value| * 10^decimals is the 128-bit m * 10^decimals shifted by e, and the
// highest bit shifted out decides the rounding (half away from zero). False, out untouched,
// when the rounded digits would not fit in 64 bits; the general way then takes over.
bool SmallFixedDigits(double magnitude, int decimals, std::string& out) {
    // 10^20 no longer fits in the 64-bit scale.
    if (decimals > 19) return false;
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    // The caller passes a magnitude, so the sign bit is clear and the top 12 bits are the biased
    // exponent.
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    // Subnormal values (biased exponent 0) have no hidden leading bit.
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    // value = mantissa * 2^exponent, 1075 being the bias plus the 52 fraction bits. Example: 1.0
    // has biased 1023, mantissa 2^52 and exponent -52.
    const int exponent = (biased == 0 ? 1 : biased) - 1075;
    std::uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // Below 2^53 * 10^19 < 2^117.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * scale;
    unsigned __int128 rounded = 0;
    if (exponent >= 0) {
        // scaled is below 2^117, so a left shift of up to 10 still fits 128 bits.
        if (exponent > 10) return false;
        rounded = scaled << exponent;
    } else if (exponent > -118) {
        const int shift = -exponent;
        // Adds the highest bit shifted out, so an exact half rounds up. Example: 0.125 with 2
        // decimals: mantissa 2^52, exponent -55, scaled 2^52 * 100; the shift leaves 100 >> 3 =
        // 12, the bit below is 1, so 13 becomes "0.13".
        rounded = (scaled >> shift) + ((scaled >> (shift - 1)) & 1);
    }  // else the value is below half a unit of the last decimal: 0
    // More than 64 bits of digits: the general path in FixedDigits takes over.
    if (rounded > std::numeric_limits<std::uint64_t>::max()) return false;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(rounded)).ptr;
    const auto count = static_cast<std::size_t>(end - digits);
    const auto places = static_cast<std::size_t>(decimals);
    out.clear();
    // At least one digit before the point.
    if (count <= places) out.append(places + 1 - count, '0');
    out.append(digits, count);
    // With 0 decimals no point is written.
    if (places > 0) out.insert(out.size() - places, 1, '.');
    return true;
}

// Digits of |value| in fixed notation, rounded half away from zero on the exact binary value.
// Sets negative only when the rounded text is not zero.
std::string FixedDigits(double value, int decimals, bool& negative) {
    // Throws for NaN and infinities.
    ZB_ASSERT(decimals >= 0 && decimals <= 30);
    if (!std::isfinite(value)) throw ArithmeticError("Cannot format a non-finite number");
    if (std::string kept; SmallFixedDigits(std::fabs(value), decimals, kept)) {
        // A value that rounds to zero, such as -0.001 with 2 decimals, is not marked negative, so
        // no "-0.00" is written.
        negative = value < 0 && kept.find_first_not_of("0.") != std::string::npos;
        return kept;
    }
    // 40 spare digits: enough that the digit after the last kept one is that of the exact value.
    char buf[420];
    const double magnitude = std::fabs(value);
    // The digit that decides the rounding is the first one after the kept decimals, at index point
    // + 1 + decimals of full.
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, decimals + 40);
    ZB_ASSERT(res.ec == std::errc());
    std::string_view full(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t point = full.find('.');
    ZB_ASSERT(point != std::string_view::npos);
    std::string kept(full.substr(0, decimals == 0 ? point : point + 1 + static_cast<std::size_t>(decimals)));
    if (full[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t i = kept.size();
        bool carry = true;
        // The carry runs right to left and skips the point. If every digit was 9, a leading 1 is
        // added: "9.99" rounds up to "10.00".
        while (carry && i > 0) {
            --i;
            if (kept[i] == '.') continue;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                carry = false;
            }
        }
        if (carry) kept.insert(kept.begin(), '1');
    }
    const bool zero = std::all_of(kept.begin(), kept.end(), [](char c) { return c == '0' || c == '.'; });
    negative = value < 0 && !zero;
    return kept;
}

// ---- UTF-8 decoding and simple case folding ----

// Decodes one UTF-8 character at text[i]; returns its length. A malformed byte decodes as
// 0x110000 + byte so that it compares only with itself.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& cp) {
    // The caller ensures i < text.size(). A malformed sequence always advances by one byte, so
    // scanning resynchronises at the next byte and never stalls.
    const auto b0 = static_cast<unsigned char>(text[i]);
    auto bad = [&]() -> std::size_t {
        cp = 0x110000u + b0;
        return 1;
    };
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t v;
    char32_t minimum;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        v = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        v = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        v = b0 & 0x07;
        minimum = 0x10000;
    } else {
        return bad();
    }
    if (i + len > text.size()) return bad();
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return bad();
        v = (v << 6) | (b & 0x3F);
    }
    // Refuses overlong forms, values past the last code point and surrogates. Example: the bytes
    // C0 80 decode to 0, below the two-byte minimum, so the lead byte is bad with length 1 and the
    // lone 80 that follows is bad too.
    if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return bad();
    cp = v;
    return len;
}

// Every character folds to exactly one code point, which ContainsFoldedUtf8 relies on for its
// length check.
char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    if (c == 0xB5) return 0x3BC;  // micro sign folds with Greek mu
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c < 0x100) return c;
    if (c <= 0x17F) {
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149) return c;  // no simple pair
        if (c == 0x178) return 0xFF;
        if (c == 0x17F) return 's';
        // In these ranges capitals and small letters alternate even, odd, so setting the low bit
        // gives the small letter.
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1u;
        // Here the capital is the odd member, so an odd value moves up by one.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c + 1 : c;
        return c;
    }
    // Past the blocks handled here only a few ranges fold. Every other character comes back
    // unchanged, so text in other scripts compares byte for byte.
    if (c >= 0x386 && c <= 0x3CF) {
        if (c == 0x386) return 0x3AC;
        if (c >= 0x388 && c <= 0x38A) return c + 0x25;
        if (c == 0x38C) return 0x3CC;
        if (c == 0x38E || c == 0x38F) return c + 0x3F;
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
        if (c == 0x3C2) return 0x3C3;  // final sigma
        return c;
    }
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

std::u32string FoldedUtf8(std::string_view text) {
    std::u32string out;
    // An upper bound: each character takes at least one byte.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        i += DecodeUtf8(text, i, cp);
        out.push_back(FoldCase(cp));
    }
    return out;
}

// The simple upper case of the letters FoldCase knows; other characters are kept.
char32_t UpperCase(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 0x20 : c;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c < 0x100) return c;
    if (c <= 0x17F) {
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x130 || c == 0x17F) return c;
        // The even-odd pairs of FoldCase: clearing the low bit gives the capital.
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t{1};
        // Pairs where the capital is odd: an even value moves down by one.
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1u) ? c : c - 1;
        return c;
    }
    if (c >= 0x3AC && c <= 0x3CE) {
        if (c == 0x3AC) return 0x386;
        if (c >= 0x3AD && c <= 0x3AF) return c - 0x25;
        if (c == 0x3CC) return 0x38C;
        if (c == 0x3CD || c == 0x3CE) return c - 0x3F;
        if (c == 0x3C2) return 0x3A3;
        if (c >= 0x3B1 && c <= 0x3CB) return c - 0x20;
        return c;
    }
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

// Handles code points below 0x10000 only. UpperUtf8 passes only changed results of UpperCase, and
// those all lie below 0x800.
void AppendUtf8Upto3(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// True at the first candidate that hits; an empty candidate list gives false.
template <typename Range>
bool AnyCandidate(const Range& candidates, auto&& hit) {
    for (const auto& c : candidates) {
        if (hit(std::string_view(c))) return true;
    }
    return false;
}

// An empty candidate never counts, so a list holding only "" matches nothing, though find("")
// would match at 0.
bool ContainsHit(std::string_view text, std::string_view c) {
    return !c.empty() && text.find(c) != std::string_view::npos;
}
bool StartsHit(std::string_view text, std::string_view c) { return !c.empty() && text.starts_with(c); }
bool EndsHit(std::string_view text, std::string_view c) { return !c.empty() && text.ends_with(c); }

}  // namespace

// ---- Splitting and tidying ----

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// Removes every trailing stop: "a.b..." becomes "a.b", and "..." becomes "".
std::string WithoutClosingStops(std::string_view text) {
    while (!text.empty() && text.back() == '.') text.remove_suffix(1);
    return std::string(text);
}

bool IsBlank(std::string_view text) { return TrimView(text).empty(); }

// The text and each item are trimmed. A delimiter right after a backslash does not split, and the
// backslash stays in the item: "a\|b|c" gives "a\|b" and "c". keepEmpty keeps empty inner items;
// keepEmptyLast keeps an empty last item, so "a|b|" gives a, b and "" when it is set, and an empty
// text gives one empty item.
StringList SplitOnChar(std::string_view text, char delim, bool keepEmpty, bool keepEmptyLast) {
    StringList items;
    std::string_view rest = TrimView(text);
    for (;;) {
        std::size_t cut = std::string_view::npos;
        for (std::size_t p = 0; p < rest.size(); ++p) {
            if (rest[p] == delim && (p == 0 || rest[p - 1] != '\\')) {
                cut = p;
                break;
            }
        }
        if (cut == std::string_view::npos) break;
        std::string_view item = TrimView(rest.substr(0, cut));
        if (!item.empty() || keepEmpty) items.emplace_back(item);
        rest = rest.substr(cut + 1);
    }
    std::string_view last = TrimView(rest);
    if (!last.empty() || keepEmptyLast) items.emplace_back(last);
    return items;
}

// Fields that do not start with a quote are taken as FieldSplitter yields them. A field starting
// with a quote is read again from the text, with a doubled quote kept as one: "say ""hi""" in
// quotes yields say "hi". An empty text yields no items. nullopt when fewer than minCount items
// result.
std::optional<StringList> SplitDelimited(std::string_view text, char delim, int minCount) {
    StringList items;
    const std::size_t len = text.size();
    FieldSplitter fields(text, delim);
    std::string_view field;
    while (len != 0) {
        const std::size_t at = fields.Position();
        if (!fields.Next(field)) break;
        if (field.empty() || field.front() != '"') {
            items.emplace_back(field);
            continue;
        }
        // A quoted item runs to its closing quote, past any delimiters.
        std::string item;
        std::size_t j = at + 1;
        for (;;) {
            const std::size_t quote = text.find('"', j);
            if (quote == std::string_view::npos) {
                item.append(text.substr(j));
                // A quote that never closes takes the rest of the text, delimiters included.
                j = len;  // no closing quote: the rest of the text
                break;
            }
            item.append(text.substr(j, quote - j));
            if (quote + 1 < len && text[quote + 1] == '"') {
                item.push_back('"');
                j = quote + 2;
                continue;
            }
            j = quote;
            break;
        }
        items.push_back(std::move(item));
        // A delimiter right after the closing quote ends the item; other text starts the next
        // one; a delimiter at the very end adds a final empty item.
        std::size_t next = j + 1;
        if (next >= len) {
            fields.Finish();
        } else {
            if (text[next] == delim) ++next;
            fields.StartFieldAt(next);
        }
    }
    // Compared as long long, so a negative minCount never fails.
    if (static_cast<long long>(items.size()) < minCount) return std::nullopt;
    return items;
}

// An item is quoted when it is empty, has a byte of 32 or below, a quote or the delimiter; inner
// quotes are doubled. Example: "a b" and "x" with ',' give "a b" in quotes, a comma and x. The
// quoting keeps an empty item from vanishing when the text is split again.
std::string JoinDelimited(const StringList& items, char delim) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += delim;
        const std::string& item = items[i];
        const bool quoted = item.empty() || std::any_of(item.begin(), item.end(), [delim](char c) {
                                return static_cast<unsigned char>(c) <= 32 || c == '"' || c == delim;
                            });
        if (!quoted) {
            text += item;
            continue;
        }
        text += '"';
        for (char c : item) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

// Bytes of 32 or below separate names as the delimiter does; a quoted name keeps its blanks and
// delimiters. Example with ',': Alpha, "Beta Gamma" Delta, followed by a final comma gives Alpha,
// Beta Gamma, Delta and "". Two delimiters in a row give an empty name between them; an all-blank
// text gives no names.
StringList SplitNameList(std::string_view text, char delim) {
    StringList items;
    const std::size_t len = text.size();
    auto blank = [&](std::size_t at) { return static_cast<unsigned char>(text[at]) <= 32; };
    std::size_t i = 0;
    while (i < len && blank(i)) ++i;
    if (i == len) return items;
    for (;;) {
        std::string item;
        if (i < len && text[i] == '"') {
            // A quoted name runs to its closing quote; a doubled quote is one quote.
            ++i;
            while (i < len) {
                if (text[i] == '"') {
                    if (i + 1 < len && text[i + 1] == '"') {
                        item.push_back('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.push_back(text[i++]);
            }
        } else {
            const std::size_t start = i;
            while (i < len && text[i] != delim && !blank(i)) ++i;
            item.assign(text.substr(start, i - start));
        }
        items.push_back(std::move(item));
        while (i < len && blank(i)) ++i;
        if (i == len) break;
        if (text[i] == delim) {
            ++i;
            while (i < len && blank(i)) ++i;
            if (i == len) {
                items.emplace_back();  // a delimiter at the end
                break;
            }
        }
    }
    return items;
}

StringList SplitStrict(std::string_view text, char delim) {
    StringList items;
    // An empty text gives no items rather than one empty item.
    if (text.empty()) return items;
    FieldSplitter fields(text, delim);
    std::string_view field;
    while (fields.Next(field)) items.emplace_back(field);
    return items;
}

// Tabs and the two-byte sequence tested below become spaces, then the text is trimmed and every
// run of spaces shrinks to one: "a\t\tb  c " becomes "a b c".
void NormalizeSpaces(std::string& text) {
    std::string spaced;
    spaced.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\t') {
            spaced.push_back(' ');
        } else if (text[i] == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA0') {
            spaced.push_back(' ');
            ++i;
        } else {
            spaced.push_back(text[i]);
        }
    }
    std::string_view trimmed = TrimView(spaced);
    std::string out;
    out.reserve(trimmed.size());
    for (char c : trimmed) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out.push_back(c);
    }
    text = std::move(out);
}

std::optional<StringList> SplitOnSpaces(std::string_view text, int minCount) {
    ZB_ASSERT(minCount >= 0);
    std::string work(text);
    NormalizeSpaces(work);
    // Splitting on one space after normalising means a quoted word may itself hold spaces.
    return SplitDelimited(work, ' ', minCount);
}

// Splits at the first space only; a tab does not split. text is trimmed even when there is no
// space, and then false comes back with firstWord unchanged. Example: "  12 30 15.5 " gives
// firstWord "12" and text "30 15.5".
bool SplitOffFirstWord(std::string& text, std::string& firstWord) {
    text = Trim(text);
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) return false;
    firstWord = Trim(std::string_view(text).substr(0, space));
    text = Trim(std::string_view(text).substr(space + 1));
    return true;
}

bool SplitTwoWords(std::string_view text, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    auto items = SplitOnSpaces(TrimView(text), 2);
    if (!items) return false;
    first = (*items)[0];
    // With three or more words the middle one is skipped: "12 x 15" gives "12" and "15", and "a b
    // c d" gives "a" and "c".
    second = items->size() == 2 ? (*items)[1] : (*items)[2];
    return true;
}

// Uses the first start marker and the first end marker after it. Everything up to and including
// the end marker is removed from text. Example: "x<a> b </a>y" with "<a>" and "</a>" gives result
// "b" and leaves text "y". On failure text is unchanged and result empty.
bool ExtractBetweenMarkers(std::string& text, std::string_view startMarker, std::string_view endMarker,
                           std::string& result, bool keepMarkers) {
    result.clear();
    if (startMarker.empty() || endMarker.empty()) return false;
    const std::size_t start = text.find(startMarker);
    if (start == std::string::npos) return false;
    const std::size_t from = start + startMarker.size();
    const std::size_t end = text.find(endMarker, from);
    if (end == std::string::npos) return false;
    std::string_view between = std::string_view(text).substr(from, end - from);
    if (keepMarkers) {
        result.reserve(startMarker.size() + between.size() + endMarker.size());
        result.append(startMarker).append(between).append(endMarker);
    } else {
        result = Trim(between);
    }
    text.erase(0, end + endMarker.size());
    return true;
}

// Positions count from 1. 0 for a start outside the text or an empty set, -1 when every byte from
// start is in the set. Example: "  ab" with set " " from 1 gives 3.
int FindFirstNotInSet(std::string_view text, std::string_view set, int start) {
    if (start < 1 || static_cast<std::size_t>(start) > text.size() || set.empty()) return 0;
    const std::size_t pos = text.find_first_not_of(set, static_cast<std::size_t>(start - 1));
    if (pos == std::string_view::npos) return -1;
    return static_cast<int>(pos) + 1;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // The search resumes after the inserted text, so a replacement that contains from is not
        // replaced again.
        pos += to.size();
    }
}

// Each occurrence of the three bytes of kMinus becomes one '-'.
void ReplaceUnicodeMinus(std::string& text) {
    static constexpr std::string_view kMinus = "\xE2\x88\x92";
    std::size_t pos = text.find(kMinus);
    if (pos == std::string::npos) return;
    // Compacts in place in one pass: replacing one at a time moves the tail each time.
    std::size_t out = pos;
    while (pos < text.size()) {
        if (text.compare(pos, kMinus.size(), kMinus) == 0) {
            text[out++] = '-';
            pos += kMinus.size();
        } else {
            text[out++] = text[pos++];
        }
    }
    text.resize(out);
}

// A blank item is ignored, and the comma is added only after a list that is not blank. The result
// is trimmed: "a" plus "b" gives "a, b".
void AppendWithComma(std::string& list, std::string_view item) {
    if (IsBlank(item)) return;
    std::string joined = list;
    if (!IsBlank(joined)) joined += ", ";
    joined += item;
    list = Trim(joined);
}

// ---- Candidate matching ----

bool ContainsAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return ContainsHit(text, c); });
}
bool ContainsAnyOf(std::string_view text, const StringList& candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return ContainsHit(text, c); });
}
bool StartsWithAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return StartsHit(text, c); });
}
bool StartsWithAnyOf(std::string_view text, const StringList& candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return StartsHit(text, c); });
}
bool EndsWithAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return EndsHit(text, c); });
}
bool EndsWithAnyOf(std::string_view text, const StringList& candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return EndsHit(text, c); });
}
bool EqualsAnyOf(std::string_view text, std::initializer_list<std::string_view> candidates) {
    // Unlike the other matchers, an empty candidate here does match an empty text.
    return AnyCandidate(candidates, [&](std::string_view c) { return text == c; });
}
bool EqualsAnyOf(std::string_view text, const StringList& candidates) {
    return AnyCandidate(candidates, [&](std::string_view c) { return text == c; });
}

// ---- Case folding ----

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLowerChar(c);
    return out;
}

// npos when from is past the end or the needle is longer than what remains; an empty needle is
// found at from. Only ASCII letters fold.
std::size_t FindAsciiNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
    if (from > hay.size() || needle.size() > hay.size() - from) return std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        if (SameAsciiNoCase(hay.substr(i, needle.size()), needle)) return i;
    }
    return std::string_view::npos;
}

// Folds two whole copies; a malformed byte equals only the same malformed byte.
bool SameTextUtf8(std::string_view a, std::string_view b) { return FoldedUtf8(a) == FoldedUtf8(b); }

std::u32string FoldedTextUtf8(std::string_view text) { return FoldedUtf8(text); }

bool ContainsTextUtf8(std::string_view haystack, std::string_view needle) {
    return ContainsFoldedUtf8(haystack, FoldedUtf8(needle));
}

// Takes a needle folded once, so repeated searches for one needle need not fold it each time as
// ContainsTextUtf8 does. An empty needle never matches.
bool ContainsFoldedUtf8(std::string_view haystack, const std::u32string& foldedNeedle) {
    if (foldedNeedle.empty()) return false;
    // Folding keeps one code point per character, and a character takes a byte at least.
    if (foldedNeedle.size() > haystack.size()) return false;
    return FoldedUtf8(haystack).find(foldedNeedle) != std::u32string::npos;
}

// Orders by folded code point value, not by any locale. A text that is a prefix of the other sorts
// first: "abc" before "ABCD".
int CompareTextUtf8(std::string_view a, std::string_view b) {
    // The folded characters compared as they are decoded: sorting names folds no whole copies.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        char32_t ca;
        char32_t cb;
        i += DecodeUtf8(a, i, ca);
        j += DecodeUtf8(b, j, cb);
        ca = FoldCase(ca);
        cb = FoldCase(cb);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

// ---- Booleans ----

std::string BoolToText(bool value) { return std::string(BoolText(value)); }

// Case matters: only "True" and "False" are accepted; anything else throws FormatError.
bool TextToBool(std::string_view text) {
    if (text == "True") return true;
    if (text == "False") return false;
    throw FormatError("Invalid Boolean String!");
}

bool ParseYesNo(std::string_view text, bool& value) {
    // "T" and "F" are taken only in upper case, while Y, N, True, Yes, False and No are taken in
    // any ASCII case: "t" fails but "y" succeeds. value is untouched on failure.
    if (text == "T" || SameAsciiNoCase(text, "Y") || SameAsciiNoCase(text, "True") || SameAsciiNoCase(text, "Yes")) {
        value = true;
        return true;
    }
    if (text == "F" || SameAsciiNoCase(text, "N") || SameAsciiNoCase(text, "False") || SameAsciiNoCase(text, "No")) {
        value = false;
        return true;
    }
    return false;
}

// ---- Numbers from text ----

bool ParseReal(std::string_view text, double& value) {
    // The trimmed text must be whole and of the ScanDecimal grammar: " +1.5e2 " gives 150, while
    // "1,5" and hexadecimal fail. A value too large for a double fails. value is untouched on
    // failure.
    std::string_view s = TrimView(text);
    DecimalText parts;
    if (s.empty() || !ScanDecimal(s, parts)) return false;  // also refuses NaN and Inf spellings
    // from_chars takes no leading "+".
    if (s.front() == '+') s.remove_prefix(1);
    double parsed = 0.0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

// Both values are written, or neither.
bool ParseRealPair(std::string_view textA, std::string_view textB, double& valueA, double& valueB) {
    double a = 0.0;
    double b = 0.0;
    if (!ParseReal(textA, a) || !ParseReal(textB, b)) return false;
    valueA = a;
    valueB = b;
    return true;
}

// "-0" parses as negative zero, which is not below 0.0 and is accepted.
bool ParseNonNegativeRealPair(std::string_view textA, std::string_view textB, double& valueA, double& valueB) {
    double a = 0.0;
    double b = 0.0;
    if (!ParseReal(textA, a) || !ParseReal(textB, b)) return false;
    if (a < 0.0 || b < 0.0) return false;
    valueA = a;
    valueB = b;
    return true;
}

// Unlike ParseReal, nothing is trimmed: a leading or trailing space fails, as does any value
// outside the 32-bit range.
bool ParseInt32(std::string_view text, std::int32_t& value) {
    // from_chars takes a "-" but no "+"; "+-5" must still fail.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return false;
    }
    if (text.empty()) return false;
    std::int32_t parsed = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    value = parsed;
    return true;
}

// Gives the text's value times 10^4, rounded half away from zero on its exact decimal digits.
// Example: "1.23456" gives digits 123456 with 5 fraction digits, so scale is 4 - 5 = -1; one digit
// is dropped, 12345 is kept, and the dropped 6 rounds it to 12346.
bool ParseInt64(std::string_view text, Fixed4& value) {
    const std::string_view s = TrimView(text);
    DecimalText parts;
    if (s.empty() || !ScanDecimal(s, parts)) return false;

    // All mantissa digits, leading zeros dropped; the number is digits * 10^scale.
    std::string digits;
    digits.reserve(parts.intDigits.size() + parts.fracDigits.size());
    digits.append(parts.intDigits).append(parts.fracDigits);
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    // Any all-zero mantissa, such as "-0" or "0e99999", is 0 whatever its exponent.
    if (firstNonZero == std::string::npos) {
        value = 0;
        return true;
    }
    digits.erase(0, firstNonZero);

    // Exponent, saturated far beyond any text length: the fraction digits are subtracted from it
    // below, so a saturated exponent must still outweigh them ("0.000...01e100012" is 10). No
    // text in memory has 10^17 digits, so the result is decided exactly either way.
    constexpr long long kExpLimit = 100'000'000'000'000'000LL;
    long long exponent = 0;
    for (char c : parts.expDigits) {
        exponent = exponent * 10 + (c - '0');
        if (exponent > kExpLimit) {
            exponent = kExpLimit;
            break;
        }
    }
    if (parts.expNegative) exponent = -exponent;
    // Shift to ten-thousandths.
    const long long scale = exponent + 4 - static_cast<long long>(parts.fracDigits.size());

    // A negative result may reach 2^63, the magnitude of the smallest Fixed4.
    const std::uint64_t limit = parts.negative ? (std::uint64_t{1} << 63) : static_cast<std::uint64_t>(INT64_MAX);
    std::uint64_t magnitude = 0;
    auto accumulate = [&](unsigned digit) {
        // Checks magnitude * 10 + digit <= limit before computing it, so the sum never wraps.
        if (magnitude > (limit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
        return true;
    };
    if (scale >= 0) {
        // No 64-bit magnitude has more than 20 digits. This also bounds the loop that appends
        // zeros, even for a huge exponent.
        if (static_cast<long long>(digits.size()) + scale > 20) return false;
        for (char c : digits)
            if (!accumulate(static_cast<unsigned>(c - '0'))) return false;
        for (long long k = 0; k < scale; ++k)
            if (!accumulate(0)) return false;
    } else {
        const long long drop = -scale;
        const long long keep = static_cast<long long>(digits.size()) - drop;
        if (keep > 20) return false;
        for (long long k = 0; k < keep; ++k)
            if (!accumulate(static_cast<unsigned>(digits[static_cast<std::size_t>(k)] - '0'))) return false;
        // Half away from zero on the exact digits: the first dropped digit decides.
        const char next = keep >= 0 ? digits[static_cast<std::size_t>(keep)] : '0';
        if (next >= '5') {
            // Rounding up past the limit fails instead of wrapping.
            if (magnitude >= limit) return false;
            ++magnitude;
        }
    }
    if (parts.negative) {
        // 2^63 cannot be negated as a positive Fixed4, so the minimum is set directly.
        value = magnitude == (std::uint64_t{1} << 63) ? std::numeric_limits<Fixed4>::min()
                                                     : -static_cast<Fixed4>(magnitude);
    } else {
        value = static_cast<Fixed4>(magnitude);
    }
    return true;
}

bool ParseInt64Pair(std::string_view textA, std::string_view textB, Fixed4& valueA, Fixed4& valueB) {
    Fixed4 a = 0;
    Fixed4 b = 0;
    if (!ParseInt64(textA, a) || !ParseInt64(textB, b)) return false;
    valueA = a;
    valueB = b;
    return true;
}

// start counts from 1. The line must hold the whole field; a field that is blank after trimming
// fails. Example: "  12.5" with start 1 and width 6 gives 125000.
bool ParseIntField(std::string_view line, int start, int width, Fixed4& value) {
    if (start < 1 || width <= 0) return false;
    const std::size_t first = static_cast<std::size_t>(start) - 1;
    const std::size_t count = static_cast<std::size_t>(width);
    if (line.size() < first + count) return false;
    const std::string_view field = TrimView(line.substr(first, count));
    if (field.empty()) return false;
    return ParseInt64(field, value);
}

// values is replaced only when every item parses.
bool ParseRealList(std::string_view text, int minCount, RealArray& values) {
    const auto items = SplitOnSpaces(text, minCount);
    if (!items) return false;
    RealArray parsed(items->size());
    for (std::size_t i = 0; i < items->size(); ++i) {
        if (!ParseReal((*items)[i], parsed[i])) return false;
    }
    values = std::move(parsed);
    return true;
}

// ---- Numbers to text ----

std::string FormatFixedWidth(double value, int decimals, int intWidth, bool zeroPad, bool plusSign) {
    std::string out;
    AppendFixedWidth(out, value, decimals, intWidth, zeroPad, plusSign);
    return out;
}

// width counts the integer digits, the decimals and the point, but not the sign. Text longer than
// the width is never cut. Example: -3.14159 with 2 decimals and intWidth 3 gives digits "3.14" and
// width 6, so "-003.14" when zero-padded and "  -3.14" when space-padded.
void AppendFixedWidth(std::string& out, double value, int decimals, int intWidth, bool zeroPad, bool plusSign) {
    bool negative = false;
    const std::string digits = FixedDigits(value, decimals, negative);
    const std::size_t width = static_cast<std::size_t>(std::max(0, intWidth + decimals + 1));
    const char sign = negative ? '-' : (plusSign ? '+' : '\0');
    if (zeroPad) {
        if (sign) out.push_back(sign);
        if (digits.size() < width) out.append(width - digits.size(), '0');
        out += digits;
    } else {
        std::string body;
        if (sign) body.push_back(sign);
        body += digits;
        const std::size_t padded = width + (sign ? 1 : 0);
        if (body.size() < padded) out.append(padded - body.size(), ' ');
        out += body;
    }
}

// Asserts a non-negative value, so no sign is ever written.
std::string FormatFixedWidthZeroPadded(double value, int decimals, int intWidth) {
    ZB_ASSERT(value >= 0.0);
    return FormatFixedWidth(value, decimals, intWidth, true, false);
}

std::string FormatSignedFixedPoint(Fixed4 value, bool fourDecimals) {
    // Stored magnitude fields hold two integer digits. A value that does not fit is no usable
    // value: it is written as the none value, so that a save is never stopped halfway.
    const std::string_view none = fourDecimals ? "+99.9999" : "+99.999";
    // Fixed4 counts ten-thousandths, so 1000000 is 100.0, already past two integer digits.
    if (value <= -1000000 || value >= 1000000) return std::string(none);
    const bool negative = value < 0;
    std::int64_t magnitude = negative ? -value : value;
    // Example: -12345 is "-01.2345" with four decimals; with three, (12345 + 5) / 10 = 1235 gives
    // "-01.235".
    if (!fourDecimals) magnitude = (magnitude + 5) / 10;  // half away from zero
    const std::int64_t unit = fourDecimals ? 10000 : 1000;
    const std::int64_t whole = magnitude / unit;
    // Rounding can reach 100: 999996 with three decimals becomes (999996 + 5) / 10 = 100000, which
    // is whole 100 and so the none value.
    if (whole >= 100) return std::string(none);
    const std::int64_t fraction = magnitude % unit;

    std::string out;
    out.push_back(negative ? '-' : '+');
    out.push_back(static_cast<char>('0' + whole / 10));
    out.push_back(static_cast<char>('0' + whole % 10));
    out.push_back('.');
    char frac[8];
    const int places = fourDecimals ? 4 : 3;
    std::int64_t rest = fraction;
    for (int k = places - 1; k >= 0; --k) {
        frac[k] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    }
    out.append(frac, static_cast<std::size_t>(places));
    ZB_ASSERT(out.size() == (fourDecimals ? 8u : 7u));
    return out;
}

// No padding; a '-' only when the rounded text is not zero, so -0.004 with 2 decimals gives
// "0.00".
std::string FormatReal(double value, int decimals) {
    std::string out;
    AppendReal(out, value, decimals);
    return out;
}

std::string FormatInt(long long value) {
    std::string out;
    AppendInt(out, value);
    return out;
}

void AppendReal(std::string& out, double value, int decimals) {
    bool negative = false;
    const std::string digits = FixedDigits(value, decimals, negative);
    if (negative) out += '-';
    out += digits;
}

void AppendInt(std::string& out, long long value) {
    // Large enough for any long long, sign included.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// ---- Quoting outside text ----

std::string QuoteForMessage(std::string_view text, std::size_t maxChars) {
    std::size_t end = 0;
    std::size_t chars = 0;
    while (end < text.size() && chars < maxChars) {
        char32_t cp;
        end += DecodeUtf8(text, end, cp);
        ++chars;
    }
    if (end >= text.size()) return std::string(text);
    std::string out(text.substr(0, end));
    out += "...";
    return out;
}

// ---- Web and character set ----

std::string EncodeQueryValue(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string Utf8ToLatin1(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    if (text.empty()) return out;
    // A fresh descriptor per call: an iconv descriptor must not be shared between threads.
    iconv_t cd = iconv_open("ISO-8859-1", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter at all: keep ASCII and mark everything else.
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp;
            const std::size_t len = DecodeUtf8(text, i, cp);
            out.push_back(cp < 0x100 ? static_cast<char>(cp) : '?');
            i += len;
        }
        return out;
    }
    // A copy with a mutable pointer for iconv's input; its offsets equal those in text, which
    // DecodeUtf8 reads below.
    std::vector<char> input(text.begin(), text.end());
    char* in = input.data();
    std::size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // Whatever was converted is kept before the outcome is checked. E2BIG only means the
        // buffer is full, so the loop goes on with an empty buffer.
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // A character Latin-1 lacks, or bytes that are not UTF-8: one "?" for the character (or
        // the single bad byte), then go on.
        const std::size_t offset = static_cast<std::size_t>(in - input.data());
        char32_t cp;
        // The failing character starts at the input offset; its decoded length, 1 for a malformed
        // byte, is how far to skip.
        const std::size_t len = DecodeUtf8(text, offset, cp);
        out.push_back('?');
        in += len;
        inLeft -= len;
        // Resets the converter's shift state before it goes on after the skipped bytes.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

// Rounds to digits significant digits. Fixed notation is used when the rounded exponent lies in -5
// .. digits - 1, scientific otherwise; trailing zeros and a bare point are then removed. Examples:
// 1234.5678 with 3 digits gives "1.23e+03"; 0.00012345 with 3 gives "0.000123"; 1.5 with 4 gives
// "1.5".
std::string SignificantDigitsText(double value, int digits) {
    ZB_ASSERT(digits >= 1 && digits <= 17);
    if (!std::isfinite(value)) throw ArithmeticError("Non-finite value in a significant-digits text");
    if (value == 0.0) return "0";
    char buf[400];
    // The exponent after rounding to the digits decides the form.
    auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);
    std::string s(buf, sci.ptr);
    const std::size_t e = s.find('e');
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa;
    std::string tail;
    // The exponent is taken after rounding: 9.96 with 2 digits becomes 1.0e+01, so it is written
    // in fixed notation with 0 decimals as "10".
    if (exponent >= -5 && exponent < digits) {
        auto fix = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits - 1 - exponent);
        mantissa.assign(buf, fix.ptr);
    } else {
        mantissa = s.substr(0, e);
        tail = s.substr(e);
    }
    // Only a mantissa with a point loses zeros, so "100" keeps its zeros.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0') mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + tail;
}

std::string UpperUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(text, i, cp);
        const char32_t upper = UpperCase(cp);
        // An unchanged character is copied byte for byte; only a changed one is encoded again.
        if (upper == cp) {
            out.append(text.substr(i, len));  // kept byte for byte, malformed bytes included
        } else {
            AppendUtf8Upto3(out, upper);
        }
        i += len;
    }
    return out;
}

}  // namespace zb
