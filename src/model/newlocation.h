#pragma once
// The position and motion of a star system or of a component with its own position: epoch,
// right ascension and declination (numbers plus the ready-made texts of the list file),
// parallax with its error, source and history, proper motion, radial velocity and two flags.
// Setters return false and keep every field when they refuse a value; nothing stored is ever
// NaN or infinite, and every value a setter accepts survives ToLine -> FromLine unchanged.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zb {

// Epoch indexes of a location (the first two are also the B1950 and B1975 equinoxes).
inline constexpr int kEpochB1950 = 0;
inline constexpr int kEpochB1975 = 1;
inline constexpr int kEpochJ2000 = 2;
inline constexpr int kEpochJ2014 = 3;
inline constexpr int kEpochJ2015 = 4;
inline constexpr int kEpochJ2017 = 5;
inline constexpr int kEpochJ2015_5 = 6;
inline constexpr int kEpochJ1991_25 = 7;
inline constexpr int kEpochCount = 8;

inline constexpr std::array<std::string_view, kEpochCount> EpochNames = {
    "B1950", "B1975", "J2000", "J2014", "J2015", "J2017", "J2015.5", "J1991.25"};

class Location {
public:
    // Epoch J2000 at RA 0, Dec +0, parallax 0.1 +- 0 mas, no motion, uncertain.
    Location();
    // A copy whose copied-from-system flag is the given one.
    Location(const Location& source, bool copiedFromSystem);
    Location(const Location&) = default;
    Location& operator=(const Location&) = default;

    // Heap copies for owners; a null source is a caller's error (assertion).
    static std::unique_ptr<Location> CreateCopy(const Location* source, bool copiedFromSystem);
    // The source moved by separationArcsec towards positionAngle (degrees from north through
    // east); parallax, motion, velocity, flags and texts of the history copied; marked copied
    // from its system. Null source or a position that cannot be stored: assertion.
    static std::unique_ptr<Location> CreateOffset(const Location* source, double separationArcsec,
                                                  double positionAngle);

    // ---- Getters ----
    int GetEpoch() const { return epoch_; }
    const std::string& GetRAText() const { return raText_; }
    const std::string& GetDecText() const { return decText_; }
    double GetParallax() const { return parallax_; }
    double GetParallaxError() const { return parallaxError_; }
    bool IsCopiedFromSystem() const { return copiedFromSystem_; }
    double GetProperMotion() const { return properMotion_; }
    double GetPMAngle() const { return pmAngle_; }
    double GetRadialVelocity() const { return radialVelocity_; }
    void ClearCopiedFlag() { copiedFromSystem_ = false; }

    // Sexagesimal parts as stored (the texts may show a rounding carry, these never do).
    std::uint8_t RAHours() const { return raHours_; }
    std::uint8_t RAMinutes() const { return raMinutes_; }
    double RASeconds() const { return raSeconds_; }
    bool IsDecNegative() const { return decNegative_; }
    std::uint8_t DecWholeDegrees() const { return decDegrees_; }
    std::uint8_t DecArcminutes() const { return decArcminutes_; }
    double DecArcseconds() const { return decArcseconds_; }

    // Position in degrees in the location's own equinox.
    double RADegrees() const;
    double DecDegrees() const;

    // ---- Fields that callers read and write freely ----
    bool IsUncertain() const { return uncertain_; }
    void SetUncertain(bool uncertain) { uncertain_ = uncertain; }
    const std::string& ParallaxSource() const { return parallaxSource_; }
    // ";" becomes ":" and line breaks become spaces, as the list file needs them.
    void SetParallaxSource(std::string_view source);
    const std::string& OlderParallaxes() const { return olderParallaxes_; }
    // Stored as ParallaxSource is, then trimmed with any leading "," removed.
    void SetOlderParallaxes(std::string_view text);

    // ---- Setters (false: refused, nothing changed) ----
    // Epoch 0..7; RA "hh mm ss.sss" (0..23, 0..59, 0 <= s < 60); Dec "+dd mm ss.ss" (-90..90).
    bool SetRADecText(int epoch, std::string_view raText, std::string_view decText);
    // 0 <= RA < 360, -90 <= Dec <= 90.
    bool SetRADecDegrees(int epoch, double raDegrees, double decDegrees);
    bool SetRADecDegreesText(int epoch, std::string_view raText, std::string_view decText);
    // Parallax > 0 and error >= 0; clears copied-from-system.
    bool SetParallax(double parallax, double error);
    bool SetParallaxText(std::string_view parallaxText, std::string_view errorText);
    // 0 <= motion <= 99000 mas/yr and 0 <= angle < 360.
    bool SetProperMotion(double motion, double angle);
    bool SetProperMotionText(std::string_view motionText, std::string_view angleText);
    // -9999.9 <= v <= 9999.9 km/s.
    bool SetRadialVelocity(double velocity);

    // ---- Parallax history ----
    // Makes (parallax, error) current and appends the former one with its source to the older
    // parallaxes; the source itself is left to the caller. Re-evaluates the uncertain flag.
    bool ReplaceParallax(double parallax, double error);
    // Records a parallax that was not taken; false when an entry of the history already names
    // this source.
    bool AddOlderParallax(std::string_view source, double parallax, double error);
    // Both texts parse and lie within 0.0001 of the current parallax and error.
    bool SameParallax(std::string_view parallaxText, std::string_view errorText) const;
    // "<source words> <parallax> <error>": ReplaceParallax, then the source is taken over.
    // sourceText gets the parsed source and a space whenever the text parses.
    bool ReplaceParallaxFromText(std::string_view text, std::string& sourceText);
    // Makes the first (or, with useLast, the last) older parallax current again.
    bool SwapWithOlderParallax(bool useLast);
    // For a location copied from its system: takes the other's parallax, error, radial
    // velocity, uncertain flag and source. False (no change) otherwise or for null.
    bool CopyParallaxFrom(const Location* other);
    bool HasGaiaDR2Parallax() const;

    // ---- Texts (a negative number of decimals is a caller's error) ----
    // Padded: "0" in front below 10, then " " in front below 100 (" 05.25").
    std::string ParallaxText(int decimals, bool padded) const;
    std::string ParallaxErrorText(int decimals, bool padded) const;
    std::string ProperMotionText(int decimals) const;
    // Padded: "0" in front below 10 and another below 100 ("005.00"). An angle that rounds to
    // 360 is written as 0.
    std::string PMAngleText(int decimals, bool padded) const;
    std::string RadialVelocityText(int decimals) const;

    // ---- The location line of the list file ----
    std::string ToLine() const;
    // All or nothing: false leaves the location unchanged.
    bool FromLine(std::string_view line);

    bool operator==(const Location&) const = default;

private:
    void RebuildTexts();
    static void SanitizeFieldText(std::string& text);

    std::uint8_t epoch_ = kEpochJ2000;
    std::string raText_ = "00 00 00.000";
    std::uint8_t raHours_ = 0;
    std::uint8_t raMinutes_ = 0;
    double raSeconds_ = 0.0;
    std::string decText_ = "+00 00 00.00";
    bool decNegative_ = false;
    std::uint8_t decDegrees_ = 0;
    std::uint8_t decArcminutes_ = 0;
    double decArcseconds_ = 0.0;
    double parallax_ = 0.1;
    double parallaxError_ = 0.0;
    double properMotion_ = 0.0;
    double pmAngle_ = 0.0;
    double radialVelocity_ = 0.0;
    bool uncertain_ = true;
    std::string parallaxSource_;
    std::string olderParallaxes_;
    bool copiedFromSystem_ = false;
};

// Checks the user's "separation angle" input for Location::CreateOffset. On failure the
// message says why and the outputs are unchanged; on success the message is empty.
bool ParseSeparationInput(const Location* source, std::string_view text, std::string& message,
                          double& separationArcsec, double& positionAngle);

// "<source words> <parallax> <error>" (at least three words). Outputs unchanged on failure.
bool ParseParallaxText(std::string_view text, std::string& source, double& parallax, double& error);

}  // namespace zb
