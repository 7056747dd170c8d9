#pragma once
// The position and motion of a star system or of a component with its own position: epoch,
// right ascension and declination (numbers plus the ready-made texts of the list file),
// parallax with its error, source and history, proper motion, radial velocity and two flags.
// Setters return false and keep every field when they refuse a value; nothing stored is ever
// NaN or infinite, and every value a setter accepts survives ToLine -> FromLine unchanged.
//
// The computations: positions propagated by proper motion, distances, rectangular coordinates
// in light years, space velocities, relations of two locations, and the taking over of outside
// astrometry (TGAS, Gaia DR2, imported catalogue rows). B1950 and B1975 positions are turned
// to the J2000 equinox before they are combined with anything else. A result that would not be
// finite throws ArithmeticError instead of being returned.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "changecounter.h"
#include "listlimits.h"
#include "utilities2.h"
#include "vecmat.h"
#include "zb_units.h"

namespace zb {

struct GaiaDR2Astrometry;

// The astrometry of one imported catalogue row that a location can take over: position texts
// ("hh mm ss.ssss", "+dd mm ss.sss"), proper motion (mas/yr) and its angle (degrees; 0 means
// that the row gives no direction), parallax and error (mas) and the row's own source name.
struct ImportedAstrometry {
    std::string raText;
    std::string decText;
    double pmMagnitude = 0.0;
    double pmAngle = 0.0;
    double parallax = 0.0;
    double parallaxError = 0.0;
    std::string rowSource;
};

// The astrometry of one TGAS row that a location takes over: the RA of epoch 2015.0 split as
// the row splits it (hours, minutes, seconds of time), the declination (degrees), parallax and
// error (mas), and the total proper motion (mas/yr) with its position angle (degrees from north
// through east).
struct TGASAstrometry {
    int raHours = 0;
    int raMinutes = 0;
    double raSeconds = 0.0;
    double dec = 0.0;
    double parallax = 0.0;
    double parallaxError = 0.0;
    double properMotion = 0.0;
    double pmAngle = 0.0;
};

// The epoch names of the location line, in the order of the Epoch numbers.
inline constexpr std::array<std::string_view, kEpochCount> EpochNames = {
    "B1950", "B1975", "J2000", "J2014", "J2015", "J2017", "J2015.5", "J1991.25"};

enum class DistanceUnit { LightYears, Parsecs };
// How many parallax errors a distance range spans.
enum class Sigma { One, Two };
// The nearer (parallax plus errors) or farther (parallax minus errors) end of a distance range.
enum class DistanceLimit { Near, Far };
// RA of a position in seconds of time or in arcseconds.
enum class RAUnit { TimeSeconds, Arcseconds };
// Frame of a velocity in light years per year: J2000 equatorial (the frame of EquatorialXYZ),
// galactic, or galactic in Gravimap order (X = -y, Y = z, Z = -x).
enum class VelocityFrame { EquatorialJ2000, Galactic, Gravimap };
// Sign convention of the galactic U velocity.
enum class UAxis { TowardsGalacticCentre, AwayFromGalacticCentre };
// Which entry of the older parallaxes.
enum class OlderEntry { First, Last };

// Which free text of a location a setter writes (they are stored trimmed differently).
enum class LocationText { ParallaxSource, OlderParallaxes };

// Where a location stands, as a value: its equinox and its position in degrees. Two locations
// stand at the same place exactly when these are equal.
struct PositionValue {
    Epoch epoch = Epoch::J2000;
    double raDegrees = 0.0;
    double decDegrees = 0.0;
    bool operator==(const PositionValue&) const = default;
};
// The constellation (1..88) that holds the position; -1 where none does or while the boundaries
// are not loaded.
int ConstellationOf(const PositionValue& position);

// A parallax (mas) is usable when it is positive, finite and its distance in light years,
// kLightYearsPerMas / parallax, is finite: about 1.8e-305 mas and up.
bool IsUsableParallax(double parallax);
// The largest parallax (mas) the list takes: its fields show three integer digits and three
// decimals.
inline constexpr double kMaxParallax = 999.999;
// Finite and at most kMaxParallax as written with three decimals. Every way a parallax comes
// into the list from outside or from a typed entry keeps to it (imported, TGAS and Gaia DR2
// rows, ReplaceParallaxFromText, the Apply operations below); the computations and the list
// file's reader do not, so a list file written before keeps loading whatever it holds.
bool ParallaxFitsList(double parallax);
// The largest proper motion (mas/yr) and radial velocity (km/s, either way) a location holds.
inline constexpr double kMaxProperMotion = 99000.0;
inline constexpr double kMaxRadialVelocity = 9999.9;
// Why a location refuses a Gaia DR2 source's astrometry whole: the value it cannot hold.
enum class GaiaDR2Refusal {
    None,
    Position,            // outside the sky
    ParallaxNotUsable,   // 0.000 mas or less as written
    ParallaxAboveList,   // above kMaxParallax
    ErrorAboveList,      // a parallax error above kMaxParallax
    ErrorNegative,       // a parallax error below 0
    ProperMotion,        // above kMaxProperMotion
    RadialVelocity,      // beyond kMaxRadialVelocity
};
inline constexpr int kGaiaDR2RefusalCount = static_cast<int>(GaiaDR2Refusal::RadialVelocity) + 1;
// The value refused, for reports: "a parallax above 999.999 mas"; empty for None.
std::string GaiaDR2RefusalText(GaiaDR2Refusal why);
// A Gaia DR2 parallax is uncertain when its error, as the list file writes it (three decimals),
// is above kGaiaDR2DoubtfulError mas. Stored lists rely on it: the list file's reader sets the
// flag so, whatever the line says, and every way a location takes a Gaia DR2 parallax keeps to
// it, so that the flag held is the flag a save and a new open give.
inline constexpr double kGaiaDR2DoubtfulError = 0.9;
bool GaiaDR2ParallaxUncertain(double error);

// How a location took an imported row's astrometry.
enum class ImportedAstrometryResult {
    Taken,            // the row's parallax, motion and, when asked for, position
    PositionRefused,  // parallax and motion taken; the position asked for was refused
    RecordedOlder,    // not better: the row's parallax joined the older parallaxes
    Unchanged,        // the same parallax, or the older parallaxes already name the source
    Refused,          // a value the location cannot hold; nothing changed
};

class Location : public ChangeTracked {
public:
    // Epoch J2000 at RA 0, Dec +0, parallax 0.1 +- 0 mas, no motion, uncertain.
    Location();
    // A copy whose copied-from-system flag is the given one.
    Location(const Location& source, bool copiedFromSystem);
    Location(const Location&) = default;
    Location& operator=(const Location&) = default;
    Location(Location&&) = default;
    Location& operator=(Location&&) = default;

    // Heap copies for owners; a null source is a caller's error (assertion).
    static std::unique_ptr<Location> CreateCopy(const Location* source, bool copiedFromSystem);
    // The source moved by separationArcsec towards positionAngle (degrees from north through
    // east); parallax, motion, velocity, flags and texts of the history copied; marked copied
    // from its system. Null source or a position that cannot be stored: assertion.
    static std::unique_ptr<Location> CreateOffset(const Location* source, double separationArcsec,
                                                  double positionAngle);

    // ---- Getters ----
    Epoch GetEpoch() const { return epoch_; }
    const std::string& GetRAText() const { return raText_; }
    const std::string& GetDecText() const { return decText_; }
    double GetParallax() const { return parallax_; }
    double GetParallaxError() const { return parallaxError_; }
    bool IsCopiedFromSystem() const { return copiedFromSystem_; }
    double GetProperMotion() const { return properMotion_; }
    double GetPMAngle() const { return pmAngle_; }
    double GetRadialVelocity() const { return radialVelocity_; }
    void ClearCopiedFlag() { AssignTracked(*this, copiedFromSystem_, false); }

    // Sexagesimal parts as stored (the texts may show a rounding carry, these never do).
    std::uint8_t RAHours() const { return raHours_; }
    std::uint8_t RAMinutes() const { return raMinutes_; }
    double RASeconds() const { return raSeconds_; }
    bool IsDecNegative() const { return decNegative_; }
    std::uint8_t DecWholeDegrees() const { return decDegrees_; }
    std::uint8_t DecArcminutes() const { return decArcminutes_; }
    double DecArcseconds() const { return decArcseconds_; }

    // Position in degrees in the location's own equinox; 0 <= RA < 360.
    double RADegrees() const;
    double DecDegrees() const;
    PositionValue Position() const { return {epoch_, RADegrees(), DecDegrees()}; }
    // The position as the list file holds it: its written texts read back. A position held
    // finer than its texts gives what a save and reopen would.
    PositionValue WrittenPosition() const;

    // ---- Fields that callers read and write freely ----
    bool IsUncertain() const { return uncertain_; }
    // While the source is "Gaia DR2" the flag follows the error (GaiaDR2ParallaxUncertain) and
    // the given one is ignored.
    void SetUncertain(bool uncertain);
    bool UncertainFollowsGaiaDR2Error() const;
    const std::string& ParallaxSource() const { return parallaxSource_; }
    // ";" becomes ":" and line breaks become spaces, as the list file needs them. A source
    // of "Gaia DR2" sets the uncertain flag from the error. False (nothing changed) when
    // SourceTextFault refuses the text.
    bool SetParallaxSource(std::string_view source);
    const std::string& OlderParallaxes() const { return olderParallaxes_; }
    // Stored as ParallaxSource is, then trimmed with any leading "," removed; false as there.
    bool SetOlderParallaxes(std::string_view text);
    // Why the setter of that text refuses it (longer than kMaxTextBytes as stored); empty
    // when it takes it.
    static std::string_view SourceTextFault(LocationText which, std::string_view text);

    // ---- Setters (false: refused, nothing changed) ----
    // A known epoch; RA "hh mm ss.sss" (0..23, 0..59, 0 <= s < 60); Dec "+dd mm ss.ss" (-90..90).
    bool SetRADecText(Epoch epoch, std::string_view raText, std::string_view decText);
    // 0 <= RA < 360, -90 <= Dec <= 90.
    bool SetRADecDegrees(Epoch epoch, double raDegrees, double decDegrees);
    bool SetRADecDegreesText(Epoch epoch, std::string_view raText, std::string_view decText);
    // A usable parallax (IsUsableParallax) and error >= 0; clears copied-from-system. No upper
    // bound: the ways in from outside and typed entries check ParallaxFitsList themselves.
    bool SetParallax(double parallax, double error);
    bool SetParallaxText(std::string_view parallaxText, std::string_view errorText);
    // 0 <= motion <= kMaxProperMotion and 0 <= angle < 360.
    bool SetProperMotion(double motion, double angle);
    bool SetProperMotionText(std::string_view motionText, std::string_view angleText);
    // -kMaxRadialVelocity <= v <= kMaxRadialVelocity.
    bool SetRadialVelocity(double velocity);

    // ---- Parallax history ----
    // Makes (parallax, error) current and appends the former one with its source to the older
    // parallaxes; the source itself is left to the caller. Re-evaluates the uncertain flag (by
    // the error alone while the source is "Gaia DR2").
    bool ReplaceParallax(double parallax, double error);
    // Records a parallax that was not taken; false when an entry of the history already names
    // this source, and (nothing recorded) for a parallax or error that the entry could not
    // give back: a parallax that is not above 0 or does not fit the list with two decimals, an
    // error below 0 or above kMaxParallax.
    bool AddOlderParallax(std::string_view source, double parallax, double error);
    // Both texts parse and lie within 0.0001 of the current parallax and error.
    bool SameParallax(std::string_view parallaxText, std::string_view errorText) const;
    // The texts read as the position the location shows, at its epoch: the same value to the
    // digits its texts hold ("00 14 56.64" is "00 14 56.640"). False when they do not read.
    bool SamePosition(Epoch epoch, std::string_view raText, std::string_view decText) const;
    // "<source words> <parallax> <error>": ReplaceParallax, then the source is taken over; a
    // parallax that does not fit the list is refused.
    // sourceText gets the parsed source and a space whenever the text parses.
    bool ReplaceParallaxFromText(std::string_view text, std::string& sourceText);
    // Makes the first or the last older parallax current again.
    bool SwapWithOlderParallax(OlderEntry which);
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
    // ToLine appended to out.
    void AppendLine(std::string& out) const;
    // All or nothing: false leaves the location unchanged.
    bool FromLine(std::string_view line);

    // ---- Positions ----
    // RA in seconds of time or arcseconds, Dec in arcseconds.
    RaDec RADecArcsec(RAUnit raUnit) const;
    // The J2000-equinox position moved linearly by the proper motion to epoch 2015.5 or 2000,
    // degrees. RA in 0 <= RA < 360; the declination stops at +-89.999999.
    RaDec PositionJ2015_5() const;
    RaDec PositionJ2000() const;
    // "RA  : hh mm ss.ss\r\nDec : +dd mm ss.s" of the J2000 position.
    std::string J2000Text() const;

    // ---- Distances ----
    double DistanceLy() const;
    double DistanceParsecs() const;
    double Distance(DistanceUnit unit) const;
    // Length of PositionAtYear; a negative year is a caller's error.
    double DistanceAtYear(DistanceUnit unit, int year) const;
    // Distance now (negative year) or at the year, with the given decimals.
    std::string DistanceText(int decimals, int year, DistanceUnit unit) const;
    // Light years for the parallax plus (near) or minus (far) one or two errors; "?Infinity?"
    // when that parallax is not positive.
    std::string DistanceLimitText(DistanceLimit limit, Sigma sigma, int decimals) const;
    // |1/(p - ke) - 1/(p + ke)| x 3261.56378 ly, k = 1 or 2; +infinity (unbounded) when the
    // parallax is at most k errors.
    double DistanceSpread(Sigma sigma) const;
    // Light years between the two positions now (negative year) or at the year; a null other
    // is the Sun at the origin.
    double DistanceTo(const Location* other, int year) const;

    // ---- Rectangular coordinates (light years) ----
    // J2000 equatorial, no proper motion applied.
    Vec3 EquatorialXYZ() const;
    std::string EquatorialXYZText(int decimals) const;
    std::string EquatorialXYZAtYearText(int year, int decimals) const;
    // Galactic longitude (0 <= longitude < 360) and latitude, degrees.
    LonLat GalacticLatLong() const;
    // "Lat : <lat>° , Long : <long>" with 6 decimals.
    std::string GalacticText() const;
    Vec3 GalacticXYZ() const;
    // Galactic coordinates ordered for the Gravimap table: X = -y, Y = z, Z = -x.
    Vec3 GravimapXYZ() const;
    Vec3 GravimapXYZAtYear(int year) const;
    std::string GravimapXYZText(int decimals) const;
    std::string GravimapXYZAtYearText(int year, int decimals) const;
    // Offset of the other location in astronomical units, Gravimap order, 1 decimal, joined
    // by ","; text2 has 2 added to the first number. A null other is a caller's error.
    void GravimapOffsetText(const Location* other, std::string& text, std::string& text2) const;

    // ---- Motion ----
    // Space velocity in km/s from radial velocity, proper motion and parallax, in the frame of
    // the location's own equinox, or turned by the given rotation.
    Vec3 SpaceVelocity() const;
    Vec3 SpaceVelocity(const Mat3& rotation) const;
    // Light years per year. In the J2000 equatorial frame B1950 and B1975 velocities are turned
    // to J2000 like their positions.
    Vec3 VelocityLyPerYear(VelocityFrame frame) const;
    // Years from the moment the light seen at the epoch left the star to the given year.
    double ElapsedYears(int year) const;
    // EquatorialXYZ moved by the velocity over ElapsedYears(year).
    Vec3 PositionAtYear(int year) const;
    // Galactic U, V, W in km/s.
    Vec3 GalacticUVW(UAxis uAxis) const;
    // "U: <u> km/s , V: <v> km/s , W: <w> km/s", 2 decimals.
    std::string UVWText(UAxis uAxis) const;

    // ---- Two locations ----
    // Angular distance in arcseconds (0 for exactly equal positions). Null: caller's error.
    double Separation(const Location* other) const;
    // The position Separation measures from: the J2000 equinox, degrees (0 <= RA < 360).
    RaDec J2000EquinoxPosition() const;
    // Motions within the angle and size tolerances and positions within maxSeparation
    // arcseconds. Null other or an angle tolerance of 180 or more: caller's error.
    bool ProperMotionMatches(const Location* other, double maxSeparation, double maxAngleDifference,
                             double percentTolerance, double absoluteTolerance) const;
    // The other's RA minus this RA in seconds of time and Dec difference in arcseconds, not
    // wrapped. False (outputs unchanged) for a null other.
    bool OffsetTo(const Location* other, double& dRA, double& dDec) const;
    // Moves the position by dRA seconds of time and dDec arcseconds; over a pole the
    // declination is reflected and the RA turned by 12 h. False (no change) for non-finite input.
    bool ShiftBy(double dRA, double dDec);

    // ---- Outside astrometry (false: see each; a refused parallax changes nothing) ----
    // Position at J2015, the TGAS parallax (replacing another source's), motion, source "TGAS".
    // False for null and for a parallax that does not fit the list.
    bool ApplyTGAS(const TGASAstrometry* row);
    // Position at J2015.5; the Gaia parallax, motion and radial velocity, source "Gaia DR2".
    // With onlyIfBetter and a larger Gaia error: the position still moves, the Gaia parallax is
    // only recorded among the older ones, a copy of the system's location becomes the
    // component's own (keeping its parallax), and the result is false. A parallax or an error that
    // does not fit the list changes nothing, and so does any value GaiaDR2RefusalOf names.
    bool ApplyGaiaDR2(const GaiaDR2Astrometry* astrometry, bool onlyIfBetter);
    // Why ApplyGaiaDR2 with the same onlyIfBetter would refuse the astrometry: a value it
    // would take that the list cannot hold (a parallax kept back is not taken, only recorded
    // where an older parallax may be). None when it is taken; the location does not change.
    GaiaDR2Refusal GaiaDR2RefusalOf(const GaiaDR2Astrometry& astrometry, bool onlyIfBetter) const;
    // Records the Gaia parallax among the older ones unless the location is a copy of its
    // system's; true also when the history already names Gaia DR2. False for a parallax or an
    // error that AddOlderParallax would not record.
    bool AddGaiaDR2AsOlder(const GaiaDR2Astrometry* astrometry);
    // Takes a better or first parallax (and motion, and with setPosition the position at the
    // epoch; J2015.5 for Gaia DR2) from an imported row, or records it among the older ones.
    // A row whose parallax or motion the location cannot hold is refused whole.
    ImportedAstrometryResult ApplyImportedAstrometry(const ImportedAstrometry* row, Epoch epoch,
                                                     std::string_view defaultSource, bool setPosition,
                                                     bool useRowSource);

    bool operator==(const Location&) const = default;

private:
    // ReplaceParallax without the Gaia DR2 flag rule, for operations that set the source next.
    bool PushParallax(double parallax, double error);
    // ApplyGaiaDR2's steps on a scratch copy: a refusal leaves it half changed. taken is false
    // also when onlyIfBetter kept the parallax (the position moved, the Gaia one is recorded).
    GaiaDR2Refusal TakeGaiaDR2(const GaiaDR2Astrometry& astrometry, bool onlyIfBetter, bool& taken);
    // After the parallax or its source changed: a Gaia DR2 parallax's flag from its error.
    // SetUncertain applies the same rule to the flag it is given.
    void KeepGaiaDR2Flag();
    void RebuildTexts();
    RaDec PropagatedPosition(Epoch targetEpoch) const;
    Vec3 RotatedSpaceVelocity(const Mat3* rotation) const;
    static void SanitizeFieldText(std::string& text);
    // The setters without the length limit, for texts the location makes itself (the parallax
    // history, a catalogue's name) and those a file gave it.
    void PutParallaxSource(std::string_view source);
    void PutOlderParallaxes(std::string_view text);

    Epoch epoch_ = Epoch::J2000;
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

// m - 5 (log10(1000 / parallax) - 1). A parallax of 0 or less is a caller's error.
double AbsoluteMagnitude(double magnitude, double parallax);

}  // namespace zb
