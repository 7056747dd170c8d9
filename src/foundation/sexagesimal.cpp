#include "sexagesimal.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace zb {

namespace {

constexpr int kMaxDecimals = 9;

// Splits a non-negative value into whole units, minutes and seconds of the fraction.
void SplitSexagesimal(double value, int& whole, int& minutes, double& seconds) {
    const double w = std::trunc(value);
    const double m = (value - w) * 60.0;
    const double wm = std::trunc(m);
    whole = static_cast<int>(w);
    minutes = static_cast<int>(wm);
    seconds = (m - wm) * 60.0;
}

std::string IntegerText(std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void AppendTwoDigits(std::string& text, std::int64_t value) {
    if (value < 10) text += '0';
    text += IntegerText(value);
}

// The fields of a text with the seconds already rounded to the written decimals, any carry
// taken into the minutes and the leading field: the seconds written are always below 60, as
// the list-file reader demands.
struct RoundedParts {
    std::int64_t lead;
    std::int64_t minutes;
    std::int64_t secondUnits;  // seconds in units of the last decimal
    std::int64_t scale;
};

RoundedParts RoundParts(int lead, int minutes, double seconds, int decimals) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    RoundedParts parts{lead, minutes, std::llround(seconds * static_cast<double>(scale)), scale};
    if (parts.secondUnits >= 60 * scale) {
        parts.secondUnits -= 60 * scale;
        if (++parts.minutes == 60) {
            parts.minutes = 0;
            ++parts.lead;
        }
    }
    return parts;
}

void AppendMinutesSeconds(std::string& text, const RoundedParts& parts, int decimals, char sep) {
    text += sep;
    AppendTwoDigits(text, parts.minutes);
    text += sep;
    AppendTwoDigits(text, parts.secondUnits / parts.scale);
    if (decimals > 0) {
        const std::string fraction = IntegerText(parts.secondUnits % parts.scale);
        text += '.';
        text.append(static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += fraction;
    }
}

bool SecondsAndDecimalsValid(double seconds, int decimals) {
    return seconds >= 0.0 && seconds < 60.0 && decimals >= 0 && decimals <= kMaxDecimals;
}

}  // namespace

bool DegreesToHMS(double degrees, std::uint8_t& hours, std::uint8_t& minutes, double& seconds) {
    if (!(degrees >= 0.0 && degrees < 360.0)) return false;
    int h = 0, m = 0;
    SplitSexagesimal(degrees / 15.0, h, m, seconds);
    hours = static_cast<std::uint8_t>(h);
    minutes = static_cast<std::uint8_t>(m);
    return true;
}

bool DegreesToDMS(double degrees, bool& negative, std::uint8_t& wholeDegrees, std::uint8_t& minutes,
                  double& seconds) {
    if (!(degrees >= -90.0 && degrees <= 90.0)) return false;
    negative = degrees < 0.0;
    int d = 0, m = 0;
    SplitSexagesimal(std::fabs(degrees), d, m, seconds);
    wholeDegrees = static_cast<std::uint8_t>(d);
    minutes = static_cast<std::uint8_t>(m);
    return true;
}

bool FormatRAText(std::uint8_t hours, std::uint8_t minutes, double seconds, int decimals, bool colons,
                  std::string& text) {
    text.clear();
    if (!SecondsAndDecimalsValid(seconds, decimals)) return false;
    RoundedParts parts = RoundParts(hours, minutes, seconds, decimals);
    if (hours < 24 && parts.lead == 24) parts.lead = 0;  // 23 59 59.9999 is 00 00 00.000
    const char sep = colons ? ':' : ' ';
    AppendTwoDigits(text, parts.lead);
    AppendMinutesSeconds(text, parts, decimals, sep);
    return true;
}

bool FormatDecText(bool negative, std::uint8_t degrees, std::uint8_t minutes, double seconds,
                   int decimals, bool colons, std::string& text) {
    text.clear();
    if (!SecondsAndDecimalsValid(seconds, decimals)) return false;
    if (degrees == 90 && (minutes != 0 || seconds != 0.0)) return false;
    const RoundedParts parts = RoundParts(degrees, minutes, seconds, decimals);
    // A value that rounds to nothing has no sign worth writing: "-00 00 00.000" would read back
    // as zero and then be written with "+".
    const bool zero = parts.lead == 0 && parts.minutes == 0 && parts.secondUnits == 0;
    text += (negative && !zero) ? '-' : '+';
    AppendTwoDigits(text, parts.lead);
    AppendMinutesSeconds(text, parts, decimals, colons ? ':' : ' ');
    return true;
}

}  // namespace zb
