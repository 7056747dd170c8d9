#include "newlocation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "constellation.h"
#include "df_strings.h"
#include "fieldsplitter.h"
#include "gaiadr2base.h"
#include "mathlib.h"
#include "sexagesimal.h"
#include "utilities2.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Assertion lines of this unit are fixed: they are quoted in bug reports.
[[noreturn]] void Fail(int line) { throw AssertionFailure("newlocation", line); }

// Throws AssertionFailure through Fail, carrying the fixed number of the check, whenever the
// condition is false.
void Require(bool condition, int line) {
    if (!condition) Fail(line);
}

constexpr std::string_view kGaiaDR2 = "Gaia DR2";

using SexagesimalItems = std::array<std::string_view, 3>;

// Every pair of spaces becomes one (a single pass, so three spaces become two), then the text
// is cut at each space; exactly three items are wanted. The items view the text, or single
// when spaces had to be joined.
bool SplitSexagesimalText(std::string_view text, std::string& single, SexagesimalItems& items) {
    // joined views the caller's text unless doubled spaces force a copy into single; single must
    // outlive items, which may then view it.
    std::string_view joined = text;
    if (text.find("  ") != std::string_view::npos) {
        single.clear();
        single.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            single.push_back(text[i]);
            if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
        }
        joined = single;
    }
    const auto parts = SplitStrictFields<3>(joined, ' ');
    // The text is refused unless the split reports exactly three items.
    if (parts.size() != 3) return false;
    items = parts.field;
    return true;
}

// Minutes (or arcminutes) 0..59 and seconds 0 <= s < 60 of a split text.
bool ParseMinutesSeconds(const SexagesimalItems& items, int& minutes, double& seconds) {
    std::int32_t m = 0;
    double s = 0.0;
    // The minutes and seconds items are trimmed here, but the callers parse the first item (hours
    // or degrees) untrimmed.
    if (!ParseInt32(TrimView(items[1]), m) || m < 0 || m > 59) return false;
    // Written as a negated range test, so a NaN second, which fails every comparison, is refused
    // too.
    if (!ParseReal(TrimView(items[2]), s) || !(s >= 0.0 && s < 60.0)) return false;
    minutes = m;
    seconds = s + 0.0;  // no negative zero
    return true;
}

// The value as the text it is written with, so that padding follows what is shown.
double RoundedValue(std::string_view text) {
    double value = 0.0;
    // A text that does not parse leaves value at 0.0, so such a text counts as zero.
    ParseReal(text, value);
    return value;
}

// Fixed notation with 3 decimals; a positive parallax too small for that is written with as
// many decimals as it needs, so that the line reads back.
void AppendParallaxLineText(std::string& out, double parallax) {
    const std::size_t start = out.size();
    AppendReal(out, parallax, 3);
    // The parallax is first written with 3 decimals and then read back. A positive value such as
    // 0.0004 shows as 0.000 and would read back as 0, which SetParallax refuses, so it is
    // rewritten in fixed notation at full precision.
    if (parallax > 0.0 && RoundedValue(std::string_view(out).substr(start)) == 0.0) {
        // 400 characters hold any finite double in fixed notation, whose integer part has at most
        // about 309 digits.
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, parallax, std::chars_format::fixed);
        if (res.ec == std::errc()) out.replace(start, std::string::npos, buf, static_cast<std::size_t>(res.ptr - buf));
    }
}

// 359.999 shown as 360.00 could not be entered again: an angle shown as 360 or more is 0.
void AppendPMAngleText(std::string& out, double angle, int decimals) {
    const std::size_t start = out.size();
    AppendReal(out, angle, decimals);
    // E.g. 359.996 with 2 decimals shows as 360.00, so it is written as 0.00 instead, which is the
    // same direction.
    if (RoundedValue(std::string_view(out).substr(start)) >= 360.0) {
        out.resize(start);
        AppendReal(out, 0.0, decimals);
    }
}

std::string ParallaxLineText(double parallax) {
    std::string text;
    AppendParallaxLineText(text, parallax);
    return text;
}

// Sources named in a parallax history: the trimmed contents of each top-level "( ... )".
StringList HistorySources(std::string_view history) {
    StringList sources;
    std::size_t i = 0;
    while (i < history.size()) {
        const std::size_t open = history.find('(', i);
        if (open == std::string_view::npos) break;
        // Nested parentheses stay inside the source. An unclosed '(' takes the rest of the text,
        // because j stops at the end and i then passes it.
        int depth = 1;
        std::size_t j = open + 1;
        for (; j < history.size(); ++j) {
            if (history[j] == '(') {
                ++depth;
            } else if (history[j] == ')' && --depth == 0) {
                break;
            }
        }
        // E.g. "12.3±0.4 (Hip), 11±1 (a (b))" gives the sources "Hip" and "a (b)".
        sources.push_back(Trim(history.substr(open + 1, j - open - 1)));
        i = j + 1;
    }
    return sources;
}

std::string HistoryEntry(double parallax, double error) {
    // Two decimals each, e.g. 12.3 and 0.5 give "12.30±0.50", the form SwapWithOlderParallax
    // parses back.
    return FormatReal(parallax, 2) + "±" + FormatReal(error, 2);
}

// An entry of the history gives its parallax and error back with two decimals: both must come
// back as values a location takes and its fields show.
bool RecordableAsOlder(double parallax, double error) {
    // A NaN error fails error >= 0.0 and is refused.
    if (!std::isfinite(parallax) || !std::isfinite(error) || !(error >= 0.0)) return false;
    // Judged on the two-decimal texts: a parallax of 0.004 shows as 0.00 and is refused, because
    // the entry would read back as zero.
    const double shownParallax = RoundedValue(FormatReal(parallax, 2));
    return shownParallax > 0.0 && shownParallax <= kMaxParallax && RoundedValue(FormatReal(error, 2)) <= kMaxParallax;
}

}  // namespace

bool IsUsableParallax(double parallax) {
    // The distance check also refuses a parallax so small that kLightYearsPerMas / parallax
    // overflows to infinity, e.g. a subnormal value.
    return parallax > 0.0 && std::isfinite(parallax) && std::isfinite(kLightYearsPerMas / parallax);
}

bool ParallaxFitsList(double parallax) {
    // Compared as written with three decimals, so a value a hair above kMaxParallax that rounds
    // down to it still fits.
    return std::isfinite(parallax) && RoundedValue(FormatReal(parallax, 3)) <= kMaxParallax;
}

std::string GaiaDR2RefusalText(GaiaDR2Refusal why) {
    switch (why) {
        case GaiaDR2Refusal::None:
            // None is no refusal and gives the empty text returned below.
            break;
        case GaiaDR2Refusal::Position:
            return "a position outside the sky";
        case GaiaDR2Refusal::ParallaxNotUsable:
            return "a parallax of 0.000 mas or less";
        case GaiaDR2Refusal::ParallaxAboveList:
            return "a parallax above " + FormatReal(kMaxParallax, 3) + " mas";
        case GaiaDR2Refusal::ErrorAboveList:
            return "a parallax error above " + FormatReal(kMaxParallax, 3) + " mas";
        case GaiaDR2Refusal::ErrorNegative:
            return "a negative parallax error";
        case GaiaDR2Refusal::ProperMotion:
            return "a proper motion above " + FormatReal(kMaxProperMotion, 0) + " mas/yr";
        case GaiaDR2Refusal::RadialVelocity:
            return "a radial velocity beyond \u00b1" + FormatReal(kMaxRadialVelocity, 1) + " km/s";
    }
    return std::string();
}

bool GaiaDR2ParallaxUncertain(double error) {
    // Judged as written, so that 0.9004 (written 0.900) is not uncertain before a save and
    // certain after it.
    return RoundedValue(FormatReal(error, 3)) > kGaiaDR2DoubtfulError;
}

// ---- Construction ----

Location::Location() = default;

// Delegates to the copy constructor, then overrides only the copied-from-system flag.
Location::Location(const Location& source, bool copiedFromSystem) : Location(source) {
    copiedFromSystem_ = copiedFromSystem;
}

std::unique_ptr<Location> Location::CreateCopy(const Location* source, bool copiedFromSystem) {
    Require(source != nullptr, 684);
    return std::make_unique<Location>(*source, copiedFromSystem);
}

std::unique_ptr<Location> Location::CreateOffset(const Location* source, double separationArcsec,
                                                 double positionAngle) {
    Require(source != nullptr, 718);
    const double ra0 = source->RADegrees();
    const double dec0 = source->DecDegrees();
    // Position angle runs from north through east. 450 minus it, reduced to 0 <= t < 360, is an
    // angle from the RA axis: pa 0 gives t 90 (a move in declination only), pa 90 gives t 0 (a
    // move in RA only).
    const double turned = 450.0 - positionAngle;
    const double t = turned - 360.0 * std::floor(turned / 360.0);
    const double step = separationArcsec / 3600.0;
    const double cosDec = CosDeg(dec0);
    // At a pole cosDec is 0 and the RA step would divide by zero; an infinite separation also
    // stops here.
    Require(cosDec != 0.0 && std::isfinite(step), 739);
    // The RA step is divided by cos(dec) because a sky arcsecond spans more RA degrees away from
    // the equator; e.g. 36 arcsec at dec 60 with pa 90 moves the RA by 0.01 / 0.5 = 0.02 degrees.
    double ra = ra0 + CosDeg(t) * step / cosDec;
    // A single wrap covers steps under a full circle; a result still outside 0..360 is refused by
    // SetRADecDegrees, and Require then throws.
    if (ra < 0.0) {
        ra += 360.0;
    } else if (ra >= 360.0) {
        ra -= 360.0;
    }
    if (ra >= 360.0) ra = 0.0;  // a tiny negative value plus 360 rounds to 360 itself
    // Declination is not folded over a pole: a result beyond ±90 makes SetRADecDegrees refuse.
    const double dec = dec0 + SinDeg(t) * step;
    // The offset copy is marked as copied from the system, whatever the source's own flag.
    auto result = std::make_unique<Location>(*source, true);
    const bool placed = result->SetRADecDegrees(source->epoch_, ra, dec);
    Require(placed, 739);
    return result;
}

// ---- Position ----

double Location::RADegrees() const {
    // E.g. 12 h 30 m 0 s gives 180 + 7.5 = 187.5 degrees.
    const double value = raHours_ * 15.0 + raMinutes_ * 0.25 + raSeconds_ / 240.0;
    // Seconds a hair below 60 at 23 h 59 m add up to 360 itself.
    return value >= 360.0 ? 0.0 : value;
}

double Location::DecDegrees() const {
    // Capped at 90 so that summing the parts cannot pass the pole.
    const double value = std::min(decDegrees_ + decArcminutes_ / 60.0 + decArcseconds_ / 3600.0, 90.0);
    return decNegative_ ? -value : value;
}

int ConstellationOf(const PositionValue& position) {
    if (!ConstellationsLoaded()) return -1;
    // -1 stands for an unknown constellation when the boundaries are not loaded.
    return SkyBounds().FindConstellation(position.raDegrees, position.decDegrees, position.epoch);
}

PositionValue Location::WrittenPosition() const {
    // A fresh location reads the texts back, so the result is the position the list file restores,
    // which may differ in the last decimals from the stored parts.
    Location read;
    const bool readBack = read.SetRADecText(epoch_, raText_, decText_);
    // Every text a location builds reads back (the list file relies on it).
    ZB_ASSERT(readBack);
    return read.Position();
}

void Location::RebuildTexts() {
    // Every stored part is in range, so both texts always build.
    const bool raBuilt = FormatRAText(raHours_, raMinutes_, raSeconds_, 3, false, raText_);
    // RA seconds keep 3 decimals and declination arcseconds 2: these are the texts the line stores
    // and that SamePosition compares.
    const bool decBuilt = FormatDecText(decNegative_, decDegrees_, decArcminutes_, decArcseconds_, 2, false, decText_);
    ZB_ASSERT(raBuilt && decBuilt);
}

bool Location::SetRADecText(Epoch epoch, std::string_view raText, std::string_view decText) {
    ChangeGuard guard(*this);
    if (!IsKnownEpoch(epoch)) return false;
    std::string raSingle, decSingle;
    SexagesimalItems ra, dec;
    // Both texts are split and checked before anything is stored, so a bad declination leaves the
    // RA as it was too.
    if (!SplitSexagesimalText(raText, raSingle, ra) || !SplitSexagesimalText(decText, decSingle, dec)) return false;
    std::int32_t hours = 0, raMinutes = 0;
    double raSeconds = 0.0;
    if (!ParseInt32(ra[0], hours) || hours < 0 || hours > 23) return false;
    if (!ParseMinutesSeconds(ra, raMinutes, raSeconds)) return false;
    std::int32_t degrees = 0, decMinutes = 0;
    double decSeconds = 0.0;
    if (!ParseInt32(dec[0], degrees) || degrees < -90 || degrees > 90) return false;
    if (!ParseMinutesSeconds(dec, decMinutes, decSeconds)) return false;
    const int absDegrees = degrees < 0 ? -degrees : degrees;
    // At ±90 only 90 0 0 is allowed; e.g. "90 00 01" is refused because it would pass the pole.
    if (absDegrees == 90 && (decMinutes != 0 || decSeconds != 0.0)) return false;

    raHours_ = static_cast<std::uint8_t>(hours);
    raMinutes_ = static_cast<std::uint8_t>(raMinutes);
    raSeconds_ = raSeconds;
    decDegrees_ = static_cast<std::uint8_t>(absDegrees);
    decArcminutes_ = static_cast<std::uint8_t>(decMinutes);
    decArcseconds_ = decSeconds;
    const bool zero = absDegrees == 0 && decMinutes == 0 && decSeconds == 0.0;
    // The sign comes from the text as well, so "-0 30 00", whose degrees parse as 0, stays south.
    // A position of exactly 0 0 0 is never negative.
    decNegative_ = !zero && (degrees < 0 || dec[0].front() == '-');
    epoch_ = epoch;
    RebuildTexts();
    return true;
}

bool Location::SetRADecDegrees(Epoch epoch, double raDegrees, double decDegrees) {
    ChangeGuard guard(*this);
    if (!IsKnownEpoch(epoch)) return false;
    // NaN fails both range tests. 360 itself is refused, so TakeGaiaDR2 maps it to 0 first.
    if (!(raDegrees >= 0.0 && raDegrees < 360.0) || !(decDegrees >= -90.0 && decDegrees <= 90.0)) return false;
    std::uint8_t hours = 0, raMinutes = 0, degrees = 0, decMinutes = 0;
    double raSeconds = 0.0, decSeconds = 0.0;
    bool negative = false;
    if (!DegreesToHMS(raDegrees, hours, raMinutes, raSeconds)) return false;
    if (!DegreesToDMS(decDegrees, negative, degrees, decMinutes, decSeconds)) return false;
    // The split of a value just below a whole unit must still give storable parts.
    if (hours > 23 || raMinutes > 59 || !(raSeconds >= 0.0 && raSeconds < 60.0)) return false;
    if (degrees > 90 || decMinutes > 59 || !(decSeconds >= 0.0 && decSeconds < 60.0)) return false;
    if (degrees == 90 && (decMinutes != 0 || decSeconds != 0.0)) return false;

    raHours_ = hours;
    raMinutes_ = raMinutes;
    raSeconds_ = raSeconds + 0.0;
    decNegative_ = negative;
    decDegrees_ = degrees;
    decArcminutes_ = decMinutes;
    decArcseconds_ = decSeconds + 0.0;
    epoch_ = epoch;
    RebuildTexts();
    return true;
}

bool Location::SetRADecDegreesText(Epoch epoch, std::string_view raText, std::string_view decText) {
    ChangeGuard guard(*this);
    double ra = 0.0, dec = 0.0;
    // Both texts must parse before either is used; the range checks are those of SetRADecDegrees.
    if (!ParseRealPair(raText, decText, ra, dec)) return false;
    return SetRADecDegrees(epoch, ra, dec);
}

bool Location::SetParallax(double parallax, double error) {
    ChangeGuard guard(*this);
    if (!std::isfinite(parallax) || !std::isfinite(error)) return false;
    // A parallax whose distance overflows could be stored but not used.
    if (!IsUsableParallax(parallax) || !(error >= 0.0)) return false;
    // The written form must read back as a parallax.
    double reread = 0.0;
    // ParallaxLineText rewrites tiny values in fixed notation; this still refuses a value whose
    // written form does not parse back above zero.
    if (!ParseReal(ParallaxLineText(parallax), reread) || !(reread > 0.0)) return false;
    parallax_ = parallax;
    parallaxError_ = error + 0.0;
    // A parallax of its own ends copying from the system: from here CopyParallaxFrom refuses.
    copiedFromSystem_ = false;
    // With a Gaia DR2 source the uncertain flag is recomputed from the new error.
    KeepGaiaDR2Flag();
    return true;
}

bool Location::SetParallaxText(std::string_view parallaxText, std::string_view errorText) {
    ChangeGuard guard(*this);
    double parallax = 0.0, error = 0.0;
    if (!ParseRealPair(parallaxText, errorText, parallax, error)) return false;
    return SetParallax(parallax, error);
}

bool Location::SetProperMotion(double motion, double angle) {
    ChangeGuard guard(*this);
    // Motion must lie in 0..kMaxProperMotion and the angle in 0 <= angle < 360; NaN fails both
    // tests.
    if (!(motion >= 0.0 && motion <= kMaxProperMotion) || !(angle >= 0.0 && angle < 360.0)) return false;
    properMotion_ = motion + 0.0;
    pmAngle_ = angle + 0.0;
    return true;
}

bool Location::SetProperMotionText(std::string_view motionText, std::string_view angleText) {
    ChangeGuard guard(*this);
    double motion = 0.0, angle = 0.0;
    if (!ParseRealPair(motionText, angleText, motion, angle)) return false;
    return SetProperMotion(motion, angle);
}

bool Location::SetRadialVelocity(double velocity) {
    ChangeGuard guard(*this);
    // Both bounds are inclusive, and NaN fails the test.
    if (!(velocity >= -kMaxRadialVelocity && velocity <= kMaxRadialVelocity)) return false;
    radialVelocity_ = velocity + 0.0;
    return true;
}

// ---- Free texts ----

void Location::SanitizeFieldText(std::string& text) {
    // ';' separates the line's fields and a line break would split the line, so they become ':'
    // and ' '. Each change is one byte for one byte, which SourceTextFault relies on.
    for (char& c : text) {
        if (c == ';') {
            c = ':';
        } else if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
}

void Location::SetUncertain(bool uncertain) {
    // With a Gaia DR2 source the requested value is ignored and the flag follows the error.
    AssignTracked(*this, uncertain_, UncertainFollowsGaiaDR2Error() ? GaiaDR2ParallaxUncertain(parallaxError_) : uncertain);
}

bool Location::UncertainFollowsGaiaDR2Error() const { return parallaxSource_ == kGaiaDR2; }

void Location::KeepGaiaDR2Flag() {
    // Called after each change of the source or the error, so the stored flag is the one FromLine
    // would produce for the same line.
    if (UncertainFollowsGaiaDR2Error()) uncertain_ = GaiaDR2ParallaxUncertain(parallaxError_);
}

namespace {

// The part of the older parallaxes that is stored: trimmed, leading commas dropped. What
// SanitizeFieldText changes neither is trimmed nor is a comma, so it may come before or after.
std::string_view StoredOlderParallaxes(std::string_view text) {
    // E.g. " , ,12±1 (Hip) " becomes "12±1 (Hip)": trimming and dropping one comma repeat until
    // the text is empty or starts with something else.
    for (;;) {
        text = TrimView(text);
        if (text.empty() || text.front() != ',') return text;
        text.remove_prefix(1);
    }
}

}  // namespace

std::string_view Location::SourceTextFault(LocationText which, std::string_view text) {
    // SanitizeFieldText changes single bytes into single bytes.
    return TextSizeFault(which == LocationText::OlderParallaxes ? StoredOlderParallaxes(text).size() : text.size());
}

bool Location::SetParallaxSource(std::string_view source) {
    // Refused before anything changes; PutParallaxSource itself stores without a size check.
    if (!SourceTextFault(LocationText::ParallaxSource, source).empty()) return false;
    PutParallaxSource(source);
    return true;
}

bool Location::SetOlderParallaxes(std::string_view text) {
    if (!SourceTextFault(LocationText::OlderParallaxes, text).empty()) return false;
    PutOlderParallaxes(text);
    return true;
}

void Location::PutParallaxSource(std::string_view source) {
    ChangeGuard guard(*this);
    std::string text(source);
    SanitizeFieldText(text);
    parallaxSource_ = std::move(text);
    // A switch to Gaia DR2 recomputes the flag from the error; a switch away leaves the flag as it
    // was.
    KeepGaiaDR2Flag();
}

void Location::PutOlderParallaxes(std::string_view text) {
    ChangeGuard guard(*this);
    std::string value(StoredOlderParallaxes(text));
    SanitizeFieldText(value);
    olderParallaxes_ = std::move(value);
}

// ---- Parallax history ----

bool Location::ReplaceParallax(double parallax, double error) {
    ChangeGuard guard(*this);
    if (!PushParallax(parallax, error)) return false;
    // PushParallax ends by setting uncertain_ from how far the parallax moved, so a Gaia DR2
    // source needs its error-based flag restored afterwards.
    KeepGaiaDR2Flag();
    return true;
}

bool Location::PushParallax(double parallax, double error) {
    // Saved before SetParallax overwrites them; they become the new history entry.
    const double oldParallax = parallax_;
    const double oldError = parallaxError_;
    if (!SetParallax(parallax, error)) return false;
    // The entry names the current source, e.g. ", 10.00±0.50 (Hip)"; with an empty source it ends
    // in " ()".
    std::string history = Trim(olderParallaxes_);
    if (!history.empty()) history += ", ";
    history += HistoryEntry(oldParallax, oldError) + " (" + parallaxSource_ + ")";
    PutOlderParallaxes(history);
    // An error of 4 mas or more always marks the parallax uncertain.
    if (error >= 4.0) {
        uncertain_ = true;
    } else {
        const double moved = std::fabs(parallax - oldParallax);
        const double larger = std::max(oldError, error);
        // Otherwise it is uncertain when it moved by more than both 2 mas and twice the larger
        // error. E.g. 10±0.5 to 13±0.6 moves 3, more than 2 and more than 1.2, so it is uncertain;
        // 10 to 11.5 moves 1.5 <= 2 and stays certain.
        uncertain_ = !(moved <= 2.0 * larger || moved <= 2.0);
    }
    return true;
}

bool Location::AddOlderParallax(std::string_view source, double parallax, double error) {
    ChangeGuard guard(*this);
    // Refused when the two-decimal entry would not read back into a location.
    if (!RecordableAsOlder(parallax, error)) return false;
    std::string name(source);
    SanitizeFieldText(name);
    name = Trim(name);
    if (!name.empty()) {
        const StringList known = HistorySources(olderParallaxes_);
        // A named source already in the history is not added again; unnamed entries may repeat.
        if (std::find(known.begin(), known.end(), name) != known.end()) return false;
    }
    std::string history = olderParallaxes_;
    if (!history.empty()) history += ", ";
    history += FormatReal(parallax, 2);
    // A zero error is left out ("8.20", not "8.20±0.00"); such an entry has no '±', so
    // SwapWithOlderParallax cannot take it back.
    if (error != 0.0) history += "±" + FormatReal(error, 2);
    if (!name.empty()) history += " (" + name + ")";
    PutOlderParallaxes(history);
    return true;
}

bool Location::SameParallax(std::string_view parallaxText, std::string_view errorText) const {
    double parallax = 0.0, error = 0.0;
    if (!ParseRealPair(parallaxText, errorText, parallax, error)) return false;
    // Within 0.0001 of both stored values counts as the same; e.g. "12.3450" matches a stored
    // 12.34504.
    return std::fabs(parallax - parallax_) < 0.0001 && std::fabs(error - parallaxError_) < 0.0001;
}

bool Location::SamePosition(Epoch epoch, std::string_view raText, std::string_view decText) const {
    Location typed;
    if (!typed.SetRADecText(epoch, raText, decText)) return false;
    // Compared as written: a stored position finer than its texts is not moved by reading them.
    return typed.epoch_ == epoch_ && typed.raText_ == raText_ && typed.decText_ == decText_;
}

bool Location::ReplaceParallaxFromText(std::string_view text, std::string& sourceText) {
    ChangeGuard guard(*this);
    std::string source;
    double parallax = 0.0, error = 0.0;
    if (!ParseParallaxText(text, source, parallax, error)) return false;
    // Written before the checks below, so on a refusal sourceText still holds the parsed source
    // plus a space.
    sourceText = source + " ";
    if (!SourceTextFault(LocationText::ParallaxSource, source).empty()) return false;
    // ParallaxFitsList comes first, since PushParallax alone would take a parallax the list cannot
    // show.
    if (!ParallaxFitsList(parallax) || !PushParallax(parallax, error)) return false;
    // The source is set after the push, so the new history entry names the previous source.
    PutParallaxSource(source);
    return true;
}

bool Location::SwapWithOlderParallax(OlderEntry which) {
    ChangeGuard guard(*this);
    const std::string history = Trim(olderParallaxes_);
    if (history.empty()) return false;
    // Strict split: a quote in a source must not change the entries.
    StringList entries = SplitStrict(history, ',');
    if (entries.empty()) return false;
    // The first entry, unless Last is asked for and there are at least two.
    const std::size_t index = (which == OlderEntry::Last && entries.size() > 1) ? entries.size() - 1 : 0;
    const std::string& entry = entries[index];

    // Entries have the form "parallax±error (source)"; the '±' is skipped by the length of its
    // literal, not by one byte.
    const std::size_t plusMinus = entry.find("±");
    if (plusMinus == std::string::npos) return false;
    const std::string parallaxText = Trim(std::string_view(entry).substr(0, plusMinus));
    const std::string_view rest = std::string_view(entry).substr(plusMinus + std::string_view("±").size());
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos) return false;
    const std::size_t close = rest.find(')', open + 1);
    if (close == std::string_view::npos) return false;
    const std::string errorText = Trim(rest.substr(0, open));
    const std::string source = Trim(rest.substr(open + 1, close - open - 1));
    // An entry without a named source is not swapped, because its source would become the current
    // one.
    if (source.empty()) return false;
    double parallax = 0.0, error = 0.0;
    if (!ParseRealPair(parallaxText, errorText, parallax, error)) return false;

    // The chosen entry is removed first, so that PushParallax appends the current parallax to what
    // is left.
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    std::string remaining;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) remaining += ',';
        remaining += entries[i];
    }
    // The snapshot undoes the history change when the push refuses, e.g. for an entry whose
    // parallax parses as 0.
    const Location before = *this;
    PutOlderParallaxes(remaining);
    if (!PushParallax(parallax, error)) {
        *this = before;
        return false;
    }
    PutParallaxSource(source);
    return true;
}

bool Location::CopyParallaxFrom(const Location* other) {
    ChangeGuard guard(*this);
    // Only a location still marked as the system's copy follows the system's parallax.
    if (other == nullptr || !copiedFromSystem_) return false;
    parallax_ = other->parallax_;
    parallaxError_ = other->parallaxError_;
    radialVelocity_ = other->radialVelocity_;
    uncertain_ = other->uncertain_;
    parallaxSource_ = other->parallaxSource_;
    // The other's flag is taken as it stands, then recomputed when the copied source is Gaia DR2.
    KeepGaiaDR2Flag();
    return true;
}

bool Location::HasGaiaDR2Parallax() const {
    // Also true when "Gaia DR2" appears anywhere in the history text.
    return parallaxSource_ == kGaiaDR2 || olderParallaxes_.find(kGaiaDR2) != std::string::npos;
}

// ---- Texts ----

namespace {

// "0" in front of a shown value below 10, then padChar in front of one below 100.
std::string PaddedText(const std::string& text, char padChar) {
    const double shown = RoundedValue(text);
    std::string result = text;
    // Padding follows the shown value: "5.20" becomes " 05.20" with ' ' and "005.20" with '0',
    // "45.00" becomes " 45.00", and 100 or more is left as it is.
    if (shown < 10.0) result.insert(result.begin(), '0');
    if (shown < 100.0) result.insert(result.begin(), padChar);
    return result;
}

}  // namespace

std::string Location::ParallaxText(int decimals, bool padded) const {
    Require(decimals >= 0, 1101);
    const std::string text = FormatReal(parallax_, decimals);
    return padded ? PaddedText(text, ' ') : text;
}

std::string Location::ParallaxErrorText(int decimals, bool padded) const {
    Require(decimals >= 0, 1113);
    const std::string text = FormatReal(parallaxError_, decimals);
    return padded ? PaddedText(text, ' ') : text;
}

std::string Location::ProperMotionText(int decimals) const {
    Require(decimals >= 0, 1124);
    return FormatReal(properMotion_, decimals);
}

std::string Location::PMAngleText(int decimals, bool padded) const {
    Require(decimals >= 0, 1131);
    std::string text;
    AppendPMAngleText(text, pmAngle_, decimals);
    // Angles are padded with '0', e.g. 7.5 with 2 decimals gives "007.50".
    return padded ? PaddedText(text, '0') : text;
}

std::string Location::RadialVelocityText(int decimals) const {
    Require(decimals >= 0, 1142);
    return FormatReal(radialVelocity_, decimals);
}

// ---- The location line ----

std::string Location::ToLine() const {
    std::string line;
    // 128 bytes cover the fixed fields; the two free texts are added on top.
    line.reserve(128 + parallaxSource_.size() + olderParallaxes_.size());
    AppendLine(line);
    return line;
}

void Location::AppendLine(std::string& out) const {
    // The epoch is written by name, and FromLine maps the name back to the enum by its position in
    // EpochNames, so that table's order is part of the file format.
    out += EpochNames[static_cast<std::size_t>(EpochIndex(epoch_))];
    out += ';';
    out += raText_;
    out += ';';
    out += decText_;
    out += ';';
    // The parallax uses the form that reads back even for tiny values; the error is plain 3
    // decimals.
    AppendParallaxLineText(out, parallax_);
    out += ';';
    AppendReal(out, parallaxError_, 3);
    out += ';';
    // The field order is epoch, RA, Dec, parallax, error, copied flag, history, motion, angle,
    // source, uncertain flag, velocity: twelve fields, as FromLine reads them.
    out += BoolText(copiedFromSystem_);
    out += ';';
    out += olderParallaxes_;
    out += ';';
    AppendReal(out, properMotion_, 2);
    out += ';';
    AppendPMAngleText(out, pmAngle_, 2);
    out += ';';
    out += parallaxSource_;
    out += ';';
    // For a Gaia DR2 parallax the flag held is the error's (KeepGaiaDR2Flag), the one the reader gives.
    out += BoolText(uncertain_);
    out += ';';
    AppendReal(out, radialVelocity_, 2);
}

bool Location::FromLine(std::string_view line) {
    ChangeGuard guard(*this);
    const auto fields = SplitStrictFields<12>(line, ';');
    // A line with fewer than twelve fields is refused.
    if (fields.size() < 12) return false;
    // Every field is read into a fresh location: a refused line leaves this one as it was.
    Location read;
    const auto name = std::find(EpochNames.begin(), EpochNames.end(), fields[0]);
    if (name == EpochNames.end()) return false;
    const auto epoch = static_cast<Epoch>(name - EpochNames.begin());
    // SetRADecText also refuses an unknown epoch.
    if (!read.SetRADecText(epoch, fields[1], fields[2])) return false;
    // A parallax of zero or less is refused, so every accepted line carries a usable parallax.
    if (!read.SetParallaxText(fields[3], fields[4])) return false;
    if (!ParseYesNo(fields[5], read.copiedFromSystem_)) return false;
    // The history is stored without the size check of SetOlderParallaxes.
    read.PutOlderParallaxes(fields[6]);
    if (!read.SetProperMotionText(fields[7], fields[8])) return false;
    // Read before the source on purpose: PutParallaxSource may then replace this value.
    if (!ParseYesNo(fields[10], read.uncertain_)) return false;
    // After the line's flag: a Gaia DR2 source sets it from the error, whatever the line says.
    read.PutParallaxSource(fields[9]);
    double velocity = 0.0;
    if (!ParseReal(fields[11], velocity)) return false;
    read.radialVelocity_ = velocity + 0.0;
    *this = std::move(read);
    return true;
}

// ---- Computations ----

namespace {

constexpr std::string_view kTGAS = "TGAS";

// Year each epoch stands for, and the years from it to J2015.5.
constexpr std::array<double, kEpochCount> kEpochYearTable = {1950.0, 1975.0, 2000.0, 2014.0, 2015.0, 2017.0, 2015.5, 1991.25};
constexpr std::array<double, kEpochCount> kYearsToJ2015_5 = {65.5002175, 40.500752, 15.5, 1.5, 0.5, -1.5, 0.0, 24.25};
constexpr double kBesselianYearFactor = 1.000000999621512;
constexpr double kJulianYearFactor = 1.000020534302552;

// EpochIndex gives the table position; the epoch year table shares its order with EpochNames.
double EpochYear(Epoch epoch) { return kEpochYearTable[static_cast<std::size_t>(EpochIndex(epoch))]; }
double YearsToJ2015_5(Epoch epoch) { return kYearsToJ2015_5[static_cast<std::size_t>(EpochIndex(epoch))]; }

// What a floating-point trap would have stopped.
double Finite(double value) {
    if (!std::isfinite(value)) throw ArithmeticError("newlocation: result is not finite");
    return value;
}

std::string JoinedXYZ(double x, double y, double z, int decimals) {
    return FormatReal(x, decimals) + "," + FormatReal(y, decimals) + "," + FormatReal(z, decimals);
}

// m x v summed as a0 x + a1 y + a2 z (no leading 0.0, so a velocity keeps the sign of a zero).
Vec3 Rotated(const Mat3& m, const Vec3& v) {
    Vec3 r;
    for (std::size_t i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    return r;
}

// Galactic coordinates ordered for the Gravimap table.
Vec3 GravimapOrder(const Vec3& g) { return Vec3{-g.Y() + 0.0, g.Z(), -g.X() + 0.0}; }

Vec3 Finite(const Vec3& v) { return Vec3{Finite(v.X()), Finite(v.Y()), Finite(v.Z())}; }

std::string JoinedXYZ(const Vec3& v, int decimals) { return JoinedXYZ(v.X(), v.Y(), v.Z(), decimals); }

// Angular distance in degrees; the arctangent form stays accurate for tiny and near-antipodal
// separations and never leaves the domain of an inverse cosine.
double AngularDistanceDegrees(double ra1, double dec1, double ra2, double dec2) {
    const double dRA = ra2 - ra1;
    const double c1 = CosDeg(dec1), s1 = SinDeg(dec1);
    const double c2 = CosDeg(dec2), s2 = SinDeg(dec2);
    const double cd = CosDeg(dRA), sd = SinDeg(dRA);
    const double across = c2 * sd;
    const double along = c1 * s2 - s1 * c2 * cd;
    const double dot = s1 * s2 + c1 * c2 * cd;
    // atan2 of the perpendicular part and the dot product gives the angle; e.g. two equator points
    // 90 degrees apart give across 1, along 0, dot 0, so atan2(1, 0) = 90.
    return RadToDeg(ArcTan2(Hypot(across, along), dot));
}

}  // namespace

RaDec Location::RADecArcsec(RAUnit raUnit) const {
    const double seconds = raHours_ * 3600.0 + raMinutes_ * 60.0 + raSeconds_;
    const double arcsec = decDegrees_ * 3600.0 + decArcminutes_ * 60.0 + decArcseconds_;
    // E.g. 1 h 2 m 3 s is 3723 time seconds, or 55845 arcseconds when RA is asked in arc units.
    return RaDec{raUnit == RAUnit::TimeSeconds ? seconds : seconds * 15.0, decNegative_ ? -arcsec : arcsec};
}

RaDec Location::J2000EquinoxPosition() const {
    double a = RADegrees();
    double b = DecDegrees();
    // Positions with an older equinox are rotated to J2000; the latitude is clamped because
    // rounding can push it a hair past ±90.
    if (HasOlderEquinox(epoch_)) {
        const std::optional<LonLat> j2000 = ConvertCoordinates(a, b, ToJ2000MatrixFor(epoch_));
        Require(j2000.has_value(), epoch_ == Epoch::B1950 ? 626 : 630);
        a = NormalizedDegrees(j2000->longitude);
        b = std::clamp(j2000->latitude, -90.0, 90.0);
    }
    return RaDec{a, b};
}

RaDec Location::PropagatedPosition(Epoch targetEpoch) const {
    const RaDec start = J2000EquinoxPosition();
    // No motion is applied when the location is already at the target epoch.
    if (epoch_ == targetEpoch) return start;
    const double a = start.ra, b = start.dec;
    double years = YearsToJ2015_5(epoch_);
    // Years run from the epoch to J2015.5, minus 15.5 for a J2000 target; e.g. from J2014 to J2000
    // that is 1.5 - 15.5 = -14 years.
    if (targetEpoch == Epoch::J2000) years -= 15.5;
    // 3,600,000 mas make a degree, so this is degrees per year.
    const double step = properMotion_ / 3600000.0;
    double d = b + (CosDeg(pmAngle_) * step) * years;
    // The declination is clamped just inside the poles, so the cosine below never becomes zero.
    if (d >= 90.0) {
        d = 89.999999;
    } else if (d <= -90.0) {
        d = -89.999999;
    }
    // Near a pole the RA may turn by many full circles.
    const double r = a + years * (SinDeg(pmAngle_) * step) / CosDeg((d + b) / 2.0);
    return RaDec{NormalizedDegrees(Finite(r)), d};
}

RaDec Location::PositionJ2015_5() const { return PropagatedPosition(Epoch::J2015_5); }

RaDec Location::PositionJ2000() const { return PropagatedPosition(Epoch::J2000); }

std::string Location::J2000Text() const {
    const auto [ra, dec] = PositionJ2000();
    std::uint8_t hours = 0, minutes = 0, degrees = 0, arcminutes = 0;
    double seconds = 0.0, arcseconds = 0.0;
    bool negative = false;
    std::string raText, decText;
    const bool built = DegreesToHMS(ra, hours, minutes, seconds) &&
                       DegreesToDMS(dec, negative, degrees, arcminutes, arcseconds) &&
                       FormatRAText(hours, minutes, seconds, 2, false, raText) &&
                       FormatDecText(negative, degrees, arcminutes, arcseconds, 1, false, decText);
    ZB_ASSERT(built);
    // Two lines joined by CRLF, with RA seconds at 2 decimals and declination arcseconds at 1.
    return "RA  : " + raText + "\r\nDec : " + decText;
}

// ---- Distances ----

double Location::DistanceLy() const { return Finite(kLightYearsPerMas / parallax_); }

double Location::DistanceParsecs() const { return Finite(kMasPerArcsecond / parallax_); }

double Location::Distance(DistanceUnit unit) const {
    return unit == DistanceUnit::Parsecs ? DistanceParsecs() : DistanceLy();
}

double Location::DistanceAtYear(DistanceUnit unit, int year) const {
    Require(year >= 0, 1054);
    // The distance of the moved position, so radial motion changes it over the years;
    // PositionAtYear is in light years, hence the division for parsecs.
    const Vec3 p = PositionAtYear(year);
    const double lightYears = Finite(Hypot3(p.X(), p.Y(), p.Z()));
    return unit == DistanceUnit::Parsecs ? lightYears / kLightYearsPerParsec : lightYears;
}

std::string Location::DistanceText(int decimals, int year, DistanceUnit unit) const {
    Require(decimals >= 0, 1064);
    // A negative year means the present distance; year 0 and up move the star first.
    const double distance = year < 0 ? Distance(unit) : DistanceAtYear(unit, year);
    return FormatReal(distance, decimals);
}

std::string Location::DistanceLimitText(DistanceLimit limit, Sigma sigma, int decimals) const {
    Require(decimals >= 0, 1073);
    const double error = sigma == Sigma::Two ? 2.0 * parallaxError_ : parallaxError_;
    // The near limit adds the error to the parallax, the far one subtracts it; e.g. 10±3 at two
    // sigma gives 16 and 4, and a far parallax of 0 or less yields "?Infinity?".
    const double parallax = limit == DistanceLimit::Near ? parallax_ + error : parallax_ - error;
    if (parallax > 0.0) {
        const double distance = kLightYearsPerMas / parallax;
        if (std::isfinite(distance)) return FormatReal(distance, decimals);
    }
    return "?Infinity?";
}

double Location::DistanceSpread(Sigma sigma) const {
    const double spread = sigma == Sigma::Two ? 2.0 * parallaxError_ : parallaxError_;
    const double nearParallax = parallax_ + spread;
    const double farParallax = parallax_ - spread;
    if (!(farParallax > 0.0)) return std::numeric_limits<double>::infinity();
    // E.g. parallax 10 and error 2 at one sigma give |1/8 - 1/12| = 1/24, times kLightYearsPerMas.
    const double value = std::fabs(1.0 / farParallax - 1.0 / nearParallax) * kLightYearsPerMas;
    return std::isfinite(value) ? value : std::numeric_limits<double>::infinity();
}

double Location::DistanceTo(const Location* other, int year) const {
    Vec3 p1, p2;
    // A negative year uses present positions; otherwise both locations are moved to that year
    // first.
    if (year < 0) {
        p1 = EquatorialXYZ();
        if (other != nullptr) p2 = other->EquatorialXYZ();
    } else {
        p1 = PositionAtYear(year);
        if (other != nullptr) p2 = other->PositionAtYear(year);
    }
    return Finite(Hypot3(p1.X() - p2.X(), p1.Y() - p2.Y(), p1.Z() - p2.Z()));
}

// ---- Rectangular coordinates ----

Vec3 Location::EquatorialXYZ() const {
    const double d = DistanceLy();
    const auto [a, b] = J2000EquinoxPosition();
    // Light years along J2000 axes: x toward RA 0, y toward RA 90 degrees and z toward the north
    // pole.
    return Vec3{Finite(d * CosDeg(a) * CosDeg(b)), Finite(d * SinDeg(a) * CosDeg(b)), Finite(d * SinDeg(b))};
}

std::string Location::EquatorialXYZText(int decimals) const {
    Require(decimals >= 0, 1179);
    return JoinedXYZ(EquatorialXYZ(), decimals);
}

std::string Location::EquatorialXYZAtYearText(int year, int decimals) const {
    Require(decimals >= 0, 1205);
    return JoinedXYZ(PositionAtYear(year), decimals);
}

LonLat Location::GalacticLatLong() const {
    // Converted from the location's own epoch with the galactic matrix for that epoch, not through
    // the J2000 position.
    const std::optional<LonLat> galactic = ConvertCoordinates(RADegrees(), DecDegrees(), GalacticMatrixFor(epoch_));
    ZB_ASSERT(galactic.has_value());
    return LonLat{NormalizedDegrees(galactic->longitude), galactic->latitude};
}

std::string Location::GalacticText() const {
    const LonLat g = GalacticLatLong();
    return "Lat : " + FormatReal(g.latitude, 6) + "° , Long : " + FormatReal(g.longitude, 6);
}

Vec3 Location::GalacticXYZ() const {
    const double d = DistanceLy();
    const auto [longitude, latitude] = GalacticLatLong();
    return Vec3{Finite(d * CosDeg(latitude) * CosDeg(longitude)), Finite(d * CosDeg(latitude) * SinDeg(longitude)),
                Finite(d * SinDeg(latitude))};
}

Vec3 Location::GravimapXYZ() const { return GravimapOrder(GalacticXYZ()); }

Vec3 Location::GravimapXYZAtYear(int year) const {
    const Vec3 p = GravimapXYZ();
    const Vec3 v = VelocityLyPerYear(VelocityFrame::Gravimap);
    const double years = ElapsedYears(year);
    // Linear motion from the present position over ElapsedYears, all in light years.
    return Vec3{Finite(p.X() + v.X() * years), Finite(p.Y() + v.Y() * years), Finite(p.Z() + v.Z() * years)};
}

std::string Location::GravimapXYZText(int decimals) const {
    Require(decimals >= 0, 1282);
    return JoinedXYZ(GravimapXYZ(), decimals);
}

std::string Location::GravimapXYZAtYearText(int year, int decimals) const {
    Require(decimals >= 0, 1292);
    return JoinedXYZ(GravimapXYZAtYear(year), decimals);
}

void Location::GravimapOffsetText(const Location* other, std::string& text, std::string& text2) const {
    Require(other != nullptr, 1306);
    const Vec3 p1 = GravimapXYZ();
    const Vec3 p2 = other->GravimapXYZ();
    // Differences are taken in AU and shown with one decimal each.
    const double dx = Finite((p2.X() - p1.X()) * kAUPerLightYear);
    const double dy = Finite((p2.Y() - p1.Y()) * kAUPerLightYear);
    const double dz = Finite((p2.Z() - p1.Z()) * kAUPerLightYear);
    // Appended rather than "," + text: g++ 12 at -O3 reports a false overlap for the latter.
    std::string rest(1, ',');
    rest += FormatReal(dy, 1);
    rest += ',';
    rest += FormatReal(dz, 1);
    text = FormatReal(dx, 1) + rest;
    // text2 differs from text only in its x, shifted by 2 AU.
    text2 = FormatReal(dx + 2.0, 1) + rest;
}

// ---- Motion ----

Vec3 Location::RotatedSpaceVelocity(const Mat3* rotation) const {
    // Tangential speed in km/s is proper motion over parallax, so a zero parallax gives a
    // non-finite value and Finite throws.
    const double tangential = Finite(kKmPerSecondPerMasPerYear * properMotion_ / parallax_);
    const double radial = radialVelocity_;
    // The position angle runs from north through east: pa 90 is all east, pa 0 all north.
    const double east = tangential * SinDeg(pmAngle_);
    const double north = tangential * CosDeg(pmAngle_);
    // Columns of the pointing matrix: radial, east and north unit vectors.
    Vec3 v = Rotated(PointingMatrix(RADegrees(), DecDegrees()), Vec3{radial, east, north});
    // An optional rotation takes the velocity into another frame before the check.
    if (rotation != nullptr) v = Rotated(*rotation, v);
    return Finite(v);
}

Vec3 Location::SpaceVelocity() const { return RotatedSpaceVelocity(nullptr); }

Vec3 Location::SpaceVelocity(const Mat3& rotation) const { return RotatedSpaceVelocity(&rotation); }

Vec3 Location::VelocityLyPerYear(VelocityFrame frame) const {
    Vec3 v;
    switch (frame) {
        case VelocityFrame::EquatorialJ2000:
            // In the frame of EquatorialXYZ, so that positions and motions add up.
            v = HasOlderEquinox(epoch_) ? SpaceVelocity(ToJ2000MatrixFor(epoch_)) : SpaceVelocity();
            break;
        case VelocityFrame::Galactic:
            v = SpaceVelocity(GalacticMatrixFor(epoch_));
            break;
        case VelocityFrame::Gravimap:
            v = GravimapOrder(SpaceVelocity(GalacticMatrixFor(epoch_)));
            break;
        default:
            // Any other frame value throws.
            Fail(580);
    }
    // The velocity in km/s becomes light years per year.
    return Vec3{v.X() * kLightYearsPerYearPerKmS, v.Y() * kLightYearsPerYearPerKmS, v.Z() * kLightYearsPerYearPerKmS};
}

double Location::ElapsedYears(int year) const {
    const double factor = HasOlderEquinox(epoch_) ? kBesselianYearFactor : kJulianYearFactor;
    // The start is the epoch year less the distance in light years, divided by a factor that
    // depends on whether the equinox is older; e.g. a star 10 ly away at J2000 starts near 1990.
    return Finite(year - (EpochYear(epoch_) - DistanceLy()) / factor);
}

Vec3 Location::PositionAtYear(int year) const {
    const Vec3 p = EquatorialXYZ();
    const Vec3 v = VelocityLyPerYear(VelocityFrame::EquatorialJ2000);
    const double years = ElapsedYears(year);
    return Vec3{Finite(p.X() + v.X() * years), Finite(p.Y() + v.Y() * years), Finite(p.Z() + v.Z() * years)};
}

Vec3 Location::GalacticUVW(UAxis uAxis) const {
    Vec3 uvw = SpaceVelocity(GalacticMatrixFor(epoch_));
    // Adding 0.0 keeps a negated zero U from being stored as -0.0.
    if (uAxis == UAxis::AwayFromGalacticCentre) uvw[0] = -uvw[0] + 0.0;
    return uvw;
}

std::string Location::UVWText(UAxis uAxis) const {
    const Vec3 uvw = GalacticUVW(uAxis);
    return "U: " + FormatReal(uvw.X(), 2) + " km/s , V: " + FormatReal(uvw.Y(), 2) + " km/s , W: " +
           FormatReal(uvw.Z(), 2) + " km/s";
}

// ---- Two locations ----

double Location::Separation(const Location* other) const {
    Require(other != nullptr, 1415);
    const RaDec p1 = J2000EquinoxPosition();
    const RaDec p2 = other->J2000EquinoxPosition();
    // Equal positions give exactly 0 without any trigonometry.
    if (p1 == p2) return 0.0;
    return AngularDistanceDegrees(p1.ra, p1.dec, p2.ra, p2.dec) * 3600.0;
}

bool Location::ProperMotionMatches(const Location* other, double maxSeparation, double maxAngleDifference,
                                   double percentTolerance, double absoluteTolerance) const {
    Require(other != nullptr, 1443);
    Require(maxAngleDifference < 180.0, 1444);
    double angleDifference = std::fabs(pmAngle_ - other->pmAngle_);
    // Differences are measured around the circle: 350 against 10 gives 20, not 340.
    if (angleDifference > 180.0) angleDifference = 360.0 - angleDifference;
    if (!(angleDifference < maxAngleDifference)) return false;
    const double motionDifference = std::fabs(properMotion_ - other->properMotion_);
    // Motions agree either within a percentage of this location's motion or within an absolute
    // difference; a zero motion can agree only by the absolute test.
    const bool agree = (properMotion_ > 0.0 && motionDifference / properMotion_ * 100.0 < percentTolerance) ||
                       motionDifference < absoluteTolerance;
    return agree && Separation(other) < maxSeparation;
}

bool Location::OffsetTo(const Location* other, double& dRA, double& dDec) const {
    if (other == nullptr) return false;
    // Equal epochs, or two epochs that both lack an older equinox, compare their stored parts
    // directly; either way RA offsets are in time seconds (240 per degree).
    const bool sameEquinox = epoch_ == other->epoch_ || (!HasOlderEquinox(epoch_) && !HasOlderEquinox(other->epoch_));
    if (sameEquinox) {
        const RaDec p1 = RADecArcsec(RAUnit::TimeSeconds);
        const RaDec p2 = other->RADecArcsec(RAUnit::TimeSeconds);
        dRA = p2.ra - p1.ra;
        dDec = p2.dec - p1.dec;
    } else {
        // Offsets between different equinoxes are taken in J2000.
        const RaDec p1 = J2000EquinoxPosition();
        const RaDec p2 = other->J2000EquinoxPosition();
        dRA = (p2.ra - p1.ra) * 240.0;
        dDec = (p2.dec - p1.dec) * 3600.0;
    }
    return true;
}

bool Location::ShiftBy(double dRA, double dDec) {
    ChangeGuard guard(*this);
    if (!std::isfinite(dRA) || !std::isfinite(dDec)) return false;
    constexpr double kDay = 86400.0;
    constexpr double kQuarter = 324000.0;  // 90 degrees in arcseconds
    const auto [ra, dec] = RADecArcsec(RAUnit::TimeSeconds);

    // Declination first: a move over a pole comes down on the other side of it.
    double d = std::fmod(dec + dDec, 4.0 * kQuarter);
    if (d >= 2.0 * kQuarter) {
        d -= 4.0 * kQuarter;
    } else if (d < -2.0 * kQuarter) {
        d += 4.0 * kQuarter;
    }
    bool overPole = false;
    // E.g. dec 89° (320400") plus 2° (7200") gives 327600 > 324000, so d becomes 648000 - 327600 =
    // 320400, 89° again, and the RA turns by 12 h.
    if (d > kQuarter) {
        d = 2.0 * kQuarter - d;
        overPole = true;
    } else if (d < -kQuarter) {
        d = -2.0 * kQuarter - d;
        overPole = true;
    }

    // RA works in time seconds over a day of 86400; crossing a pole adds half a day.
    double r = std::fmod(ra + dRA + (overPole ? kDay / 2.0 : 0.0), kDay);
    if (r < 0.0) r += kDay;
    // A tiny negative r plus kDay can round to kDay itself.
    if (r >= kDay) r = 0.0;

    // Whole minutes and the seconds left over; fmod is exact, so 0 <= seconds < 60.
    const double raSeconds = std::fmod(r, 60.0);
    // E.g. r = 3725.5 gives 5.5 seconds and 62 whole minutes, so 1 h 2 m.
    const auto raWholeMinutes = static_cast<long long>((r - raSeconds) / 60.0);
    const double absDec = std::fabs(d);
    const double decSeconds = std::fmod(absDec, 60.0);
    const auto decWholeMinutes = static_cast<long long>((absDec - decSeconds) / 60.0);

    raHours_ = static_cast<std::uint8_t>(raWholeMinutes / 60);
    raMinutes_ = static_cast<std::uint8_t>(raWholeMinutes % 60);
    raSeconds_ = raSeconds + 0.0;
    decDegrees_ = static_cast<std::uint8_t>(decWholeMinutes / 60);
    decArcminutes_ = static_cast<std::uint8_t>(decWholeMinutes % 60);
    decArcseconds_ = decSeconds + 0.0;
    // A declination of 0, or -0.0, is stored as not negative.
    decNegative_ = d < 0.0;
    RebuildTexts();
    return true;
}

// ---- Outside astrometry ----

bool Location::ApplyTGAS(const TGASAstrometry* row) {
    ChangeGuard guard(*this);
    if (row == nullptr) return false;
    const int hours = row->raHours;
    const int minutes = row->raMinutes;
    const double seconds = row->raSeconds;
    // The row's RA parts are checked here, since they are stored without going through
    // SetRADecDegrees.
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || !(seconds >= 0.0 && seconds < 60.0)) return false;

    Location next(*this);
    // The declination is split as SetRADecDegrees splits it; the RA is the row's own split.
    if (!next.SetRADecDegrees(Epoch::J2015, 0.0, row->dec)) return false;
    next.raHours_ = static_cast<std::uint8_t>(hours);
    next.raMinutes_ = static_cast<std::uint8_t>(minutes);
    next.raSeconds_ = seconds + 0.0;
    next.RebuildTexts();

    const double parallax = row->parallax;
    const double error = row->parallaxError;
    // Checked before either path, so neither stores a parallax the list cannot show.
    if (!ParallaxFitsList(parallax)) return false;
    // With no source, or TGAS already, the parallax is replaced without a history entry and the
    // flag follows the 4 mas error threshold; any other source is pushed into the history first.
    if (next.parallaxSource_.empty() || next.parallaxSource_ == kTGAS) {
        if (!next.SetParallax(parallax, error)) return false;
        next.uncertain_ = error >= 4.0;
    } else if (!next.PushParallax(parallax, error)) {
        return false;
    }
    // TGAS becomes the source on both paths.
    next.PutParallaxSource(kTGAS);
    if (!next.SetProperMotion(row->properMotion, row->pmAngle)) return false;
    *this = std::move(next);
    return true;
}

bool Location::ApplyGaiaDR2(const GaiaDR2Astrometry* astrometry, bool onlyIfBetter) {
    ChangeGuard guard(*this);
    if (astrometry == nullptr) return false;
    Location next(*this);
    bool taken = false;
    // Done on a copy, so a refusal leaves this location untouched. A row that is not better still
    // moves the position, but the answer is then false.
    if (next.TakeGaiaDR2(*astrometry, onlyIfBetter, taken) != GaiaDR2Refusal::None) return false;
    *this = std::move(next);
    return taken;
}

GaiaDR2Refusal Location::GaiaDR2RefusalOf(const GaiaDR2Astrometry& astrometry, bool onlyIfBetter) const {
    // Runs the same steps on a scratch copy, to learn the refusal without changing this location.
    Location scratch(*this);
    bool taken = false;
    return scratch.TakeGaiaDR2(astrometry, onlyIfBetter, taken);
}

GaiaDR2Refusal Location::TakeGaiaDR2(const GaiaDR2Astrometry& astrometry, bool onlyIfBetter, bool& taken) {
    taken = false;
    // An RA of exactly 360 is the same direction as 0.
    const double ra = astrometry.ra == 360.0 ? 0.0 : astrometry.ra;
    // The position is set first, even when the parallax ends up only recorded.
    if (!SetRADecDegrees(Epoch::J2015_5, ra, astrometry.dec)) return GaiaDR2Refusal::Position;

    const double parallax = astrometry.parallax;
    const double error = astrometry.parallaxError;
    const bool gaiaOrNone = parallaxSource_.empty() || parallaxSource_ == kGaiaDR2;
    // With onlyIfBetter, another source whose error is smaller than the Gaia error keeps its
    // parallax.
    if (!gaiaOrNone && onlyIfBetter && error > parallaxError_) {
        // Not better: only the position moves. The parallax, motion and velocity are not taken,
        // so none of them is refused; the parallax goes into the history where it can be
        // read back from there (AddOlderParallax records nothing else). A copy of the system's
        // location that moves to the source is the component's own from here: it keeps the
        // parallax it had, no longer follows the system's, and may hold a history.
        copiedFromSystem_ = false;
        // The result is ignored: a refusal to record (not recordable, or Gaia DR2 already named)
        // still counts as no refusal here.
        AddOlderParallax(kGaiaDR2, parallax, error);
        return GaiaDR2Refusal::None;
    }
    // Neither taken nor recorded: a parallax or an error the list cannot show (a current error
    // becomes an older parallax's when the parallax is replaced).
    if (!ParallaxFitsList(parallax)) return GaiaDR2Refusal::ParallaxAboveList;
    if (!ParallaxFitsList(error)) return GaiaDR2Refusal::ErrorAboveList;
    // SetParallax refuses it too; named here so that the parallax is not blamed.
    if (!(error >= 0.0)) return GaiaDR2Refusal::ErrorNegative;
    // Gaia or no source is replaced in place; another source is pushed into the history first.
    if (gaiaOrNone) {
        if (!SetParallax(parallax, error)) return GaiaDR2Refusal::ParallaxNotUsable;
    } else if (!PushParallax(parallax, error)) {
        return GaiaDR2Refusal::ParallaxNotUsable;
    }
    copiedFromSystem_ = false;
    // The uncertain flag follows the Gaia error from here.
    PutParallaxSource(kGaiaDR2);
    // The pmDec and pmRA components become a total motion and a position angle.
    const PolarMotion motion = ProperMotionToPolar(astrometry.pmDec, astrometry.pmRA);
    if (!SetProperMotion(motion.total, motion.positionAngle)) return GaiaDR2Refusal::ProperMotion;
    if (astrometry.hasRadialVelocity && !SetRadialVelocity(astrometry.radialVelocity))
        return GaiaDR2Refusal::RadialVelocity;
    // Taken only when every part was set; on a later refusal the earlier steps remain on this
    // object, which the callers discard with the copy.
    taken = true;
    return GaiaDR2Refusal::None;
}

bool Location::AddGaiaDR2AsOlder(const GaiaDR2Astrometry* astrometry) {
    ChangeGuard guard(*this);
    // A copy of the system's location records no history of its own.
    if (astrometry == nullptr || copiedFromSystem_) return false;
    if (!RecordableAsOlder(astrometry->parallax, astrometry->parallaxError)) return false;
    AddOlderParallax(kGaiaDR2, astrometry->parallax, astrometry->parallaxError);
    return true;
}

ImportedAstrometryResult Location::ApplyImportedAstrometry(const ImportedAstrometry* row, Epoch epoch,
                                                           std::string_view defaultSource, bool setPosition,
                                                           bool useRowSource) {
    ChangeGuard guard(*this);
    if (row == nullptr) return ImportedAstrometryResult::Refused;
    const double parallax = row->parallax;
    const double error = row->parallaxError;
    // Never recorded either: a parallax no location could take.
    if (!IsUsableParallax(parallax) || !ParallaxFitsList(parallax) || !(error >= 0.0) || !std::isfinite(error))
        return ImportedAstrometryResult::Refused;
    // Within 0.002 of both current values, the row brings nothing new.
    if (std::fabs(parallax_ - parallax) < 0.002 && std::fabs(parallaxError_ - error) < 0.002)
        return ImportedAstrometryResult::Unchanged;

    std::string source(useRowSource && !row->rowSource.empty() ? std::string_view(row->rowSource) : defaultSource);
    SanitizeFieldText(source);
    const bool gaia = source == kGaiaDR2;
    if (gaia) epoch = Epoch::J2015_5;
    // A Gaia DR2 row counts as better only with under a quarter of the current error; e.g. a
    // current error of 1.0 needs a Gaia error below 0.25, while another source needs one below
    // 1.0.
    const bool better = gaia ? 4.0 * error < parallaxError_ : error < parallaxError_;

    // A current error of 0 always lets the row replace; otherwise a row that is not better is only
    // recorded as older.
    if (!(parallaxError_ == 0.0 || better)) {
        if (!RecordableAsOlder(parallax, error)) return ImportedAstrometryResult::Refused;
        // Unchanged also covers a source already named in the history.
        return AddOlderParallax(source, parallax, error) ? ImportedAstrometryResult::RecordedOlder
                                                         : ImportedAstrometryResult::Unchanged;
    }
    Location next(*this);
    // With no source, or the same one as now, the parallax is replaced without a history entry.
    if (next.parallaxSource_.empty() || next.parallaxSource_ == source) {
        if (!next.SetParallax(parallax, error)) return ImportedAstrometryResult::Refused;
        next.uncertain_ = error >= 4.0;
    } else if (!next.PushParallax(parallax, error)) {
        return ImportedAstrometryResult::Refused;
    }
    // A Gaia DR2 source sets the flag from the error.
    next.PutParallaxSource(source);
    // A row angle of exactly 0 is taken as no proper motion given, so the current motion stays.
    if (row->pmAngle != 0.0 && !next.SetProperMotion(row->pmMagnitude, row->pmAngle))
        return ImportedAstrometryResult::Refused;
    // The new parallax is kept even when the position text is refused; PositionRefused reports
    // that case.
    const bool positioned = !setPosition || next.SetRADecText(epoch, row->raText, row->decText);
    *this = std::move(next);
    return positioned ? ImportedAstrometryResult::Taken : ImportedAstrometryResult::PositionRefused;
}


double AbsoluteMagnitude(double magnitude, double parallax) {
    // The distance modulus needs a positive parallax.
    Require(parallax > 0.0, 1868);
    return Finite(magnitude - DistanceModulus(parallax));
}

// ---- Free routines ----

bool ParseSeparationInput(const Location* source, std::string_view text, std::string& message,
                          double& separationArcsec, double& positionAngle) {
    if (source == nullptr) {
        message = "Source location is not given! (nil value)";
        return false;
    }
    const double dec = source->DecDegrees();
    if (dec < -89.5 || dec > 89.5) {
        message = "Declination is too extreme!";
        return false;
    }
    const std::optional<StringList> words = SplitOnSpaces(text, 2);
    if (!words || words->size() != 2) {
        message = "Input must have 2 values!";
        return false;
    }
    double separation = 0.0, angle = 0.0;
    if (!ParseRealPair((*words)[0], (*words)[1], separation, angle)) {
        message = "Could not convert input to numbers!";
        return false;
    }
    if (separation < 0.0) {
        message = "Separation must be positive!";
        return false;
    }
    // Separations from 0 up to but not including 120 arcsec are taken; any angle passes, and
    // CreateOffset reduces it to one circle.
    if (separation >= 120.0) {
        message = "Separation must be less than 120 arcsec.";
        return false;
    }
    message.clear();
    separationArcsec = separation;
    positionAngle = angle;
    return true;
}

bool ParseParallaxText(std::string_view text, std::string& source, double& parallax, double& error) {
    const std::optional<StringList> words = SplitOnSpaces(text, 3);
    if (!words || words->size() < 3) return false;
    const std::size_t n = words->size();
    double p = 0.0, e = 0.0;
    // The last two words are the parallax and the error; all the words before them, joined by
    // single spaces, form the source, e.g. "Gaia DR2 1.23 0.05" gives the source "Gaia DR2".
    if (!ParseRealPair((*words)[n - 2], (*words)[n - 1], p, e)) return false;
    std::string joined;
    for (std::size_t i = 0; i + 2 < n; ++i) {
        if (i > 0) joined += ' ';
        joined += (*words)[i];
    }
    source = std::move(joined);
    parallax = p;
    error = e;
    return true;
}

}  // namespace zb
