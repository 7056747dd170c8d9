#include "newlocation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "df_strings.h"
#include "mathlib.h"
#include "sexagesimal.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Assertion lines of this unit are fixed: they are quoted in bug reports.
[[noreturn]] void Fail(int line) { throw AssertionFailure("newlocation", line); }

void Require(bool condition, int line) {
    if (!condition) Fail(line);
}

constexpr std::string_view kGaiaDR2 = "Gaia DR2";
constexpr double kGaiaDR2DoubtfulError = 0.9;

bool ValidEpoch(int epoch) { return epoch >= 0 && epoch < kEpochCount; }

// Optional sign and decimal digits, nothing else.
bool ParseWholeNumber(std::string_view text, int& value) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    long long parsed = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), parsed);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || parsed > 1000000) return false;
    value = static_cast<int>(negative ? -parsed : parsed);
    return true;
}

// Every pair of spaces becomes one (a single pass, so three spaces become two), then the text
// is cut at each space; exactly three items are wanted.
bool SplitSexagesimalText(std::string_view text, StringList& items) {
    std::string single;
    single.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        single.push_back(text[i]);
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
    }
    StringList parts = SplitStrict(single, ' ');
    if (parts.size() != 3) return false;
    items = std::move(parts);
    return true;
}

// Minutes (or arcminutes) 0..59 and seconds 0 <= s < 60 of a split text.
bool ParseMinutesSeconds(const StringList& items, int& minutes, double& seconds) {
    int m = 0;
    double s = 0.0;
    if (!ParseWholeNumber(Trim(items[1]), m) || m < 0 || m > 59) return false;
    if (!ParseReal(Trim(items[2]), s) || !(s >= 0.0 && s < 60.0)) return false;
    minutes = m;
    seconds = s + 0.0;  // no negative zero
    return true;
}

// The value as the text it is written with, so that padding follows what is shown.
double RoundedValue(const std::string& text) {
    double value = 0.0;
    ParseReal(text, value);
    return value;
}

// Fixed notation with 3 decimals; a positive parallax too small for that is written with as
// many decimals as it needs, so that the line reads back.
std::string ParallaxLineText(double parallax) {
    std::string text = FormatReal(parallax, 3);
    if (parallax > 0.0 && RoundedValue(text) == 0.0) {
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, parallax, std::chars_format::fixed);
        if (res.ec == std::errc()) text.assign(buf, res.ptr);
    }
    return text;
}

// Sources named in a parallax history: the trimmed contents of each top-level "( ... )".
StringList HistorySources(std::string_view history) {
    StringList sources;
    std::size_t i = 0;
    while (i < history.size()) {
        const std::size_t open = history.find('(', i);
        if (open == std::string_view::npos) break;
        int depth = 1;
        std::size_t j = open + 1;
        for (; j < history.size(); ++j) {
            if (history[j] == '(') {
                ++depth;
            } else if (history[j] == ')' && --depth == 0) {
                break;
            }
        }
        sources.push_back(Trim(history.substr(open + 1, j - open - 1)));
        i = j + 1;
    }
    return sources;
}

std::string HistoryEntry(double parallax, double error) {
    return FormatReal(parallax, 2) + "±" + FormatReal(error, 2);
}

}  // namespace

// ---- Construction ----

Location::Location() = default;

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
    const double turned = 450.0 - positionAngle;
    const double t = turned - 360.0 * std::floor(turned / 360.0);
    const double step = separationArcsec / 3600.0;
    const double cosDec = CosDeg(dec0);
    Require(cosDec != 0.0 && std::isfinite(step), 739);
    double ra = ra0 + CosDeg(t) * step / cosDec;
    if (ra < 0.0) {
        ra += 360.0;
    } else if (ra >= 360.0) {
        ra -= 360.0;
    }
    if (ra >= 360.0) ra = 0.0;  // a tiny negative value plus 360 rounds to 360 itself
    const double dec = dec0 + SinDeg(t) * step;
    auto result = std::make_unique<Location>(*source, true);
    Require(result->SetRADecDegrees(source->epoch_, ra, dec), 739);
    return result;
}

// ---- Position ----

double Location::RADegrees() const { return raHours_ * 15.0 + raMinutes_ * 0.25 + raSeconds_ / 240.0; }

double Location::DecDegrees() const {
    const double value = decDegrees_ + decArcminutes_ / 60.0 + decArcseconds_ / 3600.0;
    return decNegative_ ? -value : value;
}

void Location::RebuildTexts() {
    // Every stored part is in range, so both texts always build.
    const bool raBuilt = FormatRAText(raHours_, raMinutes_, raSeconds_, 3, false, raText_);
    const bool decBuilt = FormatDecText(decNegative_, decDegrees_, decArcminutes_, decArcseconds_, 2, false, decText_);
    ZB_ASSERT(raBuilt && decBuilt);
}

bool Location::SetRADecText(int epoch, std::string_view raText, std::string_view decText) {
    if (!ValidEpoch(epoch)) return false;
    StringList ra, dec;
    if (!SplitSexagesimalText(raText, ra) || !SplitSexagesimalText(decText, dec)) return false;
    int hours = 0, raMinutes = 0;
    double raSeconds = 0.0;
    if (!ParseWholeNumber(ra[0], hours) || hours < 0 || hours > 23) return false;
    if (!ParseMinutesSeconds(ra, raMinutes, raSeconds)) return false;
    int degrees = 0, decMinutes = 0;
    double decSeconds = 0.0;
    if (!ParseWholeNumber(dec[0], degrees) || degrees < -90 || degrees > 90) return false;
    if (!ParseMinutesSeconds(dec, decMinutes, decSeconds)) return false;
    const int absDegrees = degrees < 0 ? -degrees : degrees;
    if (absDegrees == 90 && (decMinutes != 0 || decSeconds != 0.0)) return false;

    raHours_ = static_cast<std::uint8_t>(hours);
    raMinutes_ = static_cast<std::uint8_t>(raMinutes);
    raSeconds_ = raSeconds;
    decDegrees_ = static_cast<std::uint8_t>(absDegrees);
    decArcminutes_ = static_cast<std::uint8_t>(decMinutes);
    decArcseconds_ = decSeconds;
    const bool zero = absDegrees == 0 && decMinutes == 0 && decSeconds == 0.0;
    decNegative_ = !zero && (degrees < 0 || dec[0].front() == '-');
    epoch_ = static_cast<std::uint8_t>(epoch);
    RebuildTexts();
    return true;
}

bool Location::SetRADecDegrees(int epoch, double raDegrees, double decDegrees) {
    if (!ValidEpoch(epoch)) return false;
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
    epoch_ = static_cast<std::uint8_t>(epoch);
    RebuildTexts();
    return true;
}

bool Location::SetRADecDegreesText(int epoch, std::string_view raText, std::string_view decText) {
    double ra = 0.0, dec = 0.0;
    if (!ParseRealPair(raText, decText, ra, dec)) return false;
    return SetRADecDegrees(epoch, ra, dec);
}

bool Location::SetParallax(double parallax, double error) {
    if (!std::isfinite(parallax) || !std::isfinite(error)) return false;
    if (!(parallax > 0.0) || !(error >= 0.0)) return false;
    // The written form must read back as a parallax.
    double reread = 0.0;
    if (!ParseReal(ParallaxLineText(parallax), reread) || !(reread > 0.0)) return false;
    parallax_ = parallax;
    parallaxError_ = error + 0.0;
    copiedFromSystem_ = false;
    return true;
}

bool Location::SetParallaxText(std::string_view parallaxText, std::string_view errorText) {
    double parallax = 0.0, error = 0.0;
    if (!ParseRealPair(parallaxText, errorText, parallax, error)) return false;
    return SetParallax(parallax, error);
}

bool Location::SetProperMotion(double motion, double angle) {
    if (!(motion >= 0.0 && motion <= 99000.0) || !(angle >= 0.0 && angle < 360.0)) return false;
    properMotion_ = motion + 0.0;
    pmAngle_ = angle + 0.0;
    return true;
}

bool Location::SetProperMotionText(std::string_view motionText, std::string_view angleText) {
    double motion = 0.0, angle = 0.0;
    if (!ParseRealPair(motionText, angleText, motion, angle)) return false;
    return SetProperMotion(motion, angle);
}

bool Location::SetRadialVelocity(double velocity) {
    if (!(velocity >= -9999.9 && velocity <= 9999.9)) return false;
    radialVelocity_ = velocity + 0.0;
    return true;
}

// ---- Free texts ----

void Location::SanitizeFieldText(std::string& text) {
    for (char& c : text) {
        if (c == ';') {
            c = ':';
        } else if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
}

void Location::SetParallaxSource(std::string_view source) {
    std::string text(source);
    SanitizeFieldText(text);
    parallaxSource_ = std::move(text);
}

void Location::SetOlderParallaxes(std::string_view text) {
    std::string value(text);
    SanitizeFieldText(value);
    for (;;) {
        value = Trim(value);
        if (value.empty() || value.front() != ',') break;
        value.erase(0, 1);
    }
    olderParallaxes_ = std::move(value);
}

// ---- Parallax history ----

bool Location::ReplaceParallax(double parallax, double error) {
    const double oldParallax = parallax_;
    const double oldError = parallaxError_;
    if (!SetParallax(parallax, error)) return false;
    std::string history = Trim(olderParallaxes_);
    if (!history.empty()) history += ", ";
    history += HistoryEntry(oldParallax, oldError) + " (" + parallaxSource_ + ")";
    SetOlderParallaxes(history);
    if (error >= 4.0) {
        uncertain_ = true;
    } else {
        const double moved = std::fabs(parallax - oldParallax);
        const double larger = std::max(oldError, error);
        uncertain_ = !(moved <= 2.0 * larger || moved <= 2.0);
    }
    return true;
}

bool Location::AddOlderParallax(std::string_view source, double parallax, double error) {
    if (!std::isfinite(parallax) || !std::isfinite(error)) return false;
    std::string name(source);
    SanitizeFieldText(name);
    name = Trim(name);
    if (!name.empty()) {
        const StringList known = HistorySources(olderParallaxes_);
        if (std::find(known.begin(), known.end(), name) != known.end()) return false;
    }
    std::string history = olderParallaxes_;
    if (!history.empty()) history += ", ";
    history += FormatReal(parallax, 2);
    if (error != 0.0) history += "±" + FormatReal(error, 2);
    if (!name.empty()) history += " (" + name + ")";
    SetOlderParallaxes(history);
    return true;
}

bool Location::SameParallax(std::string_view parallaxText, std::string_view errorText) const {
    double parallax = 0.0, error = 0.0;
    if (!ParseRealPair(parallaxText, errorText, parallax, error)) return false;
    return std::fabs(parallax - parallax_) < 0.0001 && std::fabs(error - parallaxError_) < 0.0001;
}

bool Location::ReplaceParallaxFromText(std::string_view text, std::string& sourceText) {
    std::string source;
    double parallax = 0.0, error = 0.0;
    if (!ParseParallaxText(text, source, parallax, error)) return false;
    sourceText = source + " ";
    if (!ReplaceParallax(parallax, error)) return false;
    SetParallaxSource(source);
    return true;
}

bool Location::SwapWithOlderParallax(bool useLast) {
    const std::string history = Trim(olderParallaxes_);
    if (history.empty()) return false;
    // Strict split: a quote in a source must not change the entries.
    StringList entries = SplitStrict(history, ',');
    if (entries.empty()) return false;
    const std::size_t index = (useLast && entries.size() > 1) ? entries.size() - 1 : 0;
    const std::string& entry = entries[index];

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
    if (source.empty()) return false;
    double parallax = 0.0, error = 0.0;
    if (!ParseRealPair(parallaxText, errorText, parallax, error)) return false;

    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    std::string remaining;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) remaining += ',';
        remaining += entries[i];
    }
    const Location before = *this;
    SetOlderParallaxes(remaining);
    if (!ReplaceParallax(parallax, error)) {
        *this = before;
        return false;
    }
    SetParallaxSource(source);
    return true;
}

bool Location::CopyParallaxFrom(const Location* other) {
    if (other == nullptr || !copiedFromSystem_) return false;
    parallax_ = other->parallax_;
    parallaxError_ = other->parallaxError_;
    radialVelocity_ = other->radialVelocity_;
    uncertain_ = other->uncertain_;
    parallaxSource_ = other->parallaxSource_;
    return true;
}

bool Location::HasGaiaDR2Parallax() const {
    return parallaxSource_ == kGaiaDR2 || olderParallaxes_.find(kGaiaDR2) != std::string::npos;
}

// ---- Texts ----

namespace {

// "0" in front of a shown value below 10, then padChar in front of one below 100.
std::string PaddedText(const std::string& text, char padChar) {
    const double shown = RoundedValue(text);
    std::string result = text;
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
    std::string text = FormatReal(pmAngle_, decimals);
    // 359.999 shown as 360.00 could not be entered again.
    if (RoundedValue(text) >= 360.0) text = FormatReal(0.0, decimals);
    return padded ? PaddedText(text, '0') : text;
}

std::string Location::RadialVelocityText(int decimals) const {
    Require(decimals >= 0, 1142);
    return FormatReal(radialVelocity_, decimals);
}

// ---- The location line ----

std::string Location::ToLine() const {
    std::string line;
    line.reserve(128 + parallaxSource_.size() + olderParallaxes_.size());
    line += EpochNames[epoch_];
    line += ';';
    line += raText_;
    line += ';';
    line += decText_;
    line += ';';
    line += ParallaxLineText(parallax_);
    line += ';';
    const std::string errorText = FormatReal(parallaxError_, 3);
    line += errorText;
    line += ';';
    line += BoolToText(copiedFromSystem_);
    line += ';';
    line += olderParallaxes_;
    line += ';';
    line += ProperMotionText(2);
    line += ';';
    line += PMAngleText(2, false);
    line += ';';
    line += parallaxSource_;
    line += ';';
    // A Gaia DR2 parallax is judged by its error when read; write the flag it will read as.
    line += BoolToText(parallaxSource_ == kGaiaDR2 ? RoundedValue(errorText) > kGaiaDR2DoubtfulError : uncertain_);
    line += ';';
    line += RadialVelocityText(2);
    return line;
}

bool Location::FromLine(std::string_view line) {
    const StringList fields = SplitStrict(line, ';');
    if (fields.size() < 12) return false;
    Location read(*this);
    const auto name = std::find(EpochNames.begin(), EpochNames.end(), fields[0]);
    if (name == EpochNames.end()) return false;
    const int epoch = static_cast<int>(name - EpochNames.begin());
    if (!read.SetRADecText(epoch, fields[1], fields[2])) return false;
    if (!read.SetParallaxText(fields[3], fields[4])) return false;
    if (!ParseYesNo(fields[5], read.copiedFromSystem_)) return false;
    read.SetOlderParallaxes(fields[6]);
    if (!read.SetProperMotionText(fields[7], fields[8])) return false;
    read.SetParallaxSource(fields[9]);
    if (!ParseYesNo(fields[10], read.uncertain_)) return false;
    double velocity = 0.0;
    if (!ParseReal(fields[11], velocity)) return false;
    read.radialVelocity_ = velocity + 0.0;
    if (read.parallaxSource_ == kGaiaDR2) read.uncertain_ = read.parallaxError_ > kGaiaDR2DoubtfulError;
    *this = read;
    return true;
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
