// Number parsers and splitters on arbitrary bytes: no crash, no sanitizer report, and every
// accepted fixed-point value formats without an exception.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "df_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    double real = 0;
    zb::ParseReal(text, real);
    zb::Fixed4 fixed = 0;
    if (zb::ParseInt64(text, fixed)) (void)zb::FormatSignedFixedPoint(fixed, false);
    zb::SplitDelimited(text, ';', 0);
    zb::SplitOnChar(text, ',', true, true);
    zb::SplitOnSpaces(text, 0);
    zb::RealArray values;
    zb::ParseRealList(text, 1, values);
    (void)zb::Utf8ToLatin1(text);
    (void)zb::EncodeQueryValue(text);
    (void)zb::CompareTextUtf8(text, "Gliese");
    return 0;
}
