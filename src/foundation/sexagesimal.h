#pragma once
// Angles split into hours or degrees, minutes and seconds, and the RA and Dec texts of the
// list file and the editors ("05 03 07.250", "-05 07 09.25", or with ":" separators).
#include <cstdint>
#include <string>

namespace zb {

// False unless 0 <= degrees < 360.
bool DegreesToHMS(double degrees, std::uint8_t& hours, std::uint8_t& minutes, double& seconds);
// False unless -90 <= degrees <= 90; the parts are those of the absolute value.
bool DegreesToDMS(double degrees, bool& negative, std::uint8_t& wholeDegrees, std::uint8_t& minutes,
                  double& seconds);

// The seconds are written with the given number of decimals (0 .. 9); a value that rounds up to
// 60 seconds carries into the minutes and hours, and 24h wraps to 0h. False (empty text) unless
// 0 <= seconds < 60.
bool FormatRAText(std::uint8_t hours, std::uint8_t minutes, double seconds, int decimals, bool colons,
                  std::string& text);
// As FormatRAText with a sign in front; 90 degrees only with zero minutes and seconds. A value
// that rounds to zero is written with "+".
bool FormatDecText(bool negative, std::uint8_t degrees, std::uint8_t minutes, double seconds,
                   int decimals, bool colons, std::string& text);

}  // namespace zb
