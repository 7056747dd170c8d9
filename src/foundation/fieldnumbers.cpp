#include "fieldnumbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "df_strings.h"

namespace zb {

bool ReadRealField(std::string_view text, double& value) {
    if (!text.empty()) {
        const char c = text.front();
        // Starting with a digit, "." or "-", a text that from_chars reads whole into a finite
        // value is a plain decimal number: ParseReal would give the same value.
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            double parsed = 0.0;
            const char* const end = text.data() + text.size();
            const auto res = std::from_chars(text.data(), end, parsed, std::chars_format::general);
            if (res.ec == std::errc() && res.ptr == end && std::isfinite(parsed)) {
                value = parsed;
                return true;
            }
        }
    }
    return ParseReal(text, value);
}

bool ReadRealFieldPair(std::string_view textA, std::string_view textB, double& valueA, double& valueB) {
    double a = 0.0;
    double b = 0.0;
    if (!ReadRealField(textA, a) || !ReadRealField(textB, b)) return false;
    valueA = a;
    valueB = b;
    return true;
}

}  // namespace zb
