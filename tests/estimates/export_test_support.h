#pragma once
// What the export tests share: places on the galactic axes, where x,y,z can be worked out by
// hand, constellation numbers by Latin name, and a text cut into its CR LF lines.
#include <string>
#include <string_view>
#include <vector>

#include "namingtables.h"

namespace exporttest {

// The galactic pole and centre (J2000, Hipparcos definition, ESA 1997, vol. 1, sec. 1.5.3).
inline constexpr double kPoleRA = 192.85948, kPoleDec = 27.12825;
inline constexpr double kCentreRA = 266.40499, kCentreDec = -28.93617;

inline int ConstellationNumber(std::string_view latinName) {
    for (int n = 1; n <= zb::kConstellationCount; ++n)
        if (zb::ConstellationNames[static_cast<std::size_t>(n - 1)].name == latinName) return n;
    return 0;
}

// The lines of text, each without its CR LF; a last line end adds no empty line.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

}  // namespace exporttest
