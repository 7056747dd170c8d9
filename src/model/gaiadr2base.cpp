#include "gaiadr2base.h"

#include <array>
#include <charconv>
#include <cmath>

#include "df_strings.h"
#include "mathlib.h"
#include "utilities.h"

namespace zb {

namespace {

constexpr Fixed4 kKnownBelow = 900000;  // a magnitude is a value below 90.0
constexpr Fixed4 kWrittenUpTo = 900000;  // written (and used in the ratios) up to 90.0

constexpr std::array<double, 3> kExpectedRatio = {1.616, 0.1341, 0.03902};
constexpr std::array<double, 3> kVFromBPMinusG = {-0.2084, 0.92954, 0.022026};
constexpr std::array<double, 3> kGMinusVFromBPMinusRP = {-0.0176, -0.00686, -0.1732};

bool Known(Fixed4 magnitude) { return magnitude < kKnownBelow; }

// A magnitude as it will be stored: none above 90.0; false when the line could not hold it.
bool NormaliseMagnitude(Fixed4 value, Fixed4& stored) {
    if (value < GaiaDR2Mags::kLowestMagnitude) return false;
    stored = value > kWrittenUpTo ? GaiaDR2Mags::kNone : value;
    return true;
}

bool ValidError(Fixed4 error) { return error >= 0; }

std::string MagnitudeText(Fixed4 value) {
    if (value > kWrittenUpTo) return std::string();
    return FormatSignedFixedPoint(value, true);
}

// Four decimals without padding ("0.0012", "12.5000"), straight from the integer.
std::string ErrorText(Fixed4 error) {
    char digits[24];
    const auto res = std::to_chars(digits, digits + sizeof digits, error / 10000);
    std::string out(digits, res.ptr);
    out.push_back('.');
    Fixed4 fraction = error % 10000;
    char frac[4];
    for (int k = 3; k >= 0; --k) {
        frac[k] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
    }
    out.append(frac, 4);
    return out;
}

bool ReadMagnitudeField(const std::string& text, Fixed4& value) {
    if (IsBlank(text)) {
        value = GaiaDR2Mags::kNone;
        return true;
    }
    Fixed4 parsed = 0;
    return ParseInt64(text, parsed) && NormaliseMagnitude(parsed, value);
}

bool ReadErrorField(const std::string& text, Fixed4& value) {
    if (IsBlank(text)) {
        value = 0;
        return true;
    }
    Fixed4 parsed = 0;
    if (!ParseInt64(text, parsed) || !ValidError(parsed)) return false;
    value = parsed;
    return true;
}

// A magnitude in double from the archive; false when out of the storable range.
bool ArchiveMagnitude(double magnitude, Fixed4& value) {
    if (!(std::fabs(magnitude) < 1e9)) return false;
    return NormaliseMagnitude(RealToFixed(magnitude), value);
}

// The error of a magnitude from its flux over error f (> 0). For f up to 1 the formula has no
// value (faint BP and RP do occur so): the magnitude is kept with an unknown error.
Fixed4 ErrorFromFluxOverError(double f) {
    if (f <= 1.0) return 0;
    return RealToFixed(std::fabs(2.5 * Log10(1.0 - 1.0 / f)));
}

}  // namespace

std::unique_ptr<GaiaDR2Mags> GaiaDR2Mags::CreateFromFields(const StringList& list, int start) {
    auto mags = std::make_unique<GaiaDR2Mags>();
    if (!mags->ReadFields(list, start)) return nullptr;
    return mags;
}

std::unique_ptr<GaiaDR2Mags> GaiaDR2Mags::Copy() const { return std::make_unique<GaiaDR2Mags>(*this); }

std::string GaiaDR2Mags::GText() const { return MagnitudeText(g_); }
std::string GaiaDR2Mags::BPText() const { return MagnitudeText(bp_); }
std::string GaiaDR2Mags::RPText() const { return MagnitudeText(rp_); }

bool GaiaDR2Mags::HasBPRP() const { return Known(bp_) && Known(rp_); }

Fixed4 GaiaDR2Mags::BPMinusRP() const { return CheckedSub(bp_, rp_); }

bool GaiaDR2Mags::SetG(Fixed4 value, Fixed4 error) {
    Fixed4 stored = 0;
    if (!NormaliseMagnitude(value, stored) || !ValidError(error)) return false;
    g_ = stored;
    gError_ = error;
    Recompute();
    return true;
}

bool GaiaDR2Mags::SetBP(Fixed4 value, Fixed4 error) {
    Fixed4 stored = 0;
    if (!NormaliseMagnitude(value, stored) || !ValidError(error)) return false;
    bp_ = stored;
    bpError_ = error;
    Recompute();
    return true;
}

bool GaiaDR2Mags::SetRP(Fixed4 value, Fixed4 error) {
    Fixed4 stored = 0;
    if (!NormaliseMagnitude(value, stored) || !ValidError(error)) return false;
    rp_ = stored;
    rpError_ = error;
    Recompute();
    return true;
}

void GaiaDR2Mags::ClearG() {
    g_ = kNone;
    gError_ = 0;
    Recompute();
}

void GaiaDR2Mags::ClearBP() {
    bp_ = kNone;
    bpError_ = 0;
    Recompute();
}

void GaiaDR2Mags::ClearRP() {
    rp_ = kNone;
    rpError_ = 0;
    Recompute();
}

void GaiaDR2Mags::Recompute() {
    UpdateQuality();
    UpdateColourRatio();
}

void GaiaDR2Mags::UpdateQuality() {
    auto good = [](Fixed4 mag, Fixed4 err) { return Known(mag) && err < 100; };
    auto fair = [](Fixed4 mag, Fixed4 err) { return Known(mag) && err < 200; };
    const bool gGood = good(g_, gError_);
    const bool bpGood = good(bp_, bpError_);
    const bool rpGood = good(rp_, rpError_);
    if (gGood && bpGood && rpGood) {
        quality_ = 0;
    } else if (gGood && rpGood) {
        quality_ = 2;
    } else if (gGood && bpGood) {
        quality_ = 1;
    } else if (rpGood && bpGood) {
        quality_ = 4;
    } else if (gGood && fair(rp_, rpError_) && (rpError_ < bpError_ || !Known(bp_))) {
        quality_ = 2;
    } else if (gGood && fair(bp_, bpError_) && (bpError_ < rpError_ || !Known(rp_))) {
        quality_ = 1;
    } else if (gGood) {
        quality_ = 3;
    } else {
        quality_ = 5;
    }
}

void GaiaDR2Mags::UpdateColourRatio() {
    if (g_ <= kWrittenUpTo && bp_ <= kWrittenUpTo && rp_ <= kWrittenUpTo) {
        // Differences of the integers first: exact, so the colour bounds below are met exactly.
        const double c = FixedToReal(CheckedSub(bp_, rp_));
        const double d = FixedToReal(CheckedSub(g_, rp_));
        colourRatio_ = (d == 0.0) ? 0.0 : c / d;
        expectedColourRatio_ = (c >= 0.6 && c <= 4.5) ? PolyEval(c, kExpectedRatio, 3) : 0.0;
    } else {
        colourRatio_ = 0.0;
        expectedColourRatio_ = 0.0;
    }
}

bool GaiaDR2Mags::ColourRatioMismatch() const {
    return expectedColourRatio_ != 0.0 && std::fabs(expectedColourRatio_ - colourRatio_) > 0.07;
}

bool GaiaDR2Mags::EstimateV(double& v) const {
    if (!Known(g_) || !Known(bp_)) return false;
    const double g = FixedToReal(g_);
    const double c1 = FixedToReal(CheckedSub(bp_, g_));
    if (c1 >= 0.867 && c1 <= 3.61) {
        v = g + PolyEval(c1, kVFromBPMinusG, 3);
        return true;
    }
    if (HasBPRP()) {
        const double c = FixedToReal(BPMinusRP());
        if (c > -0.5 && c < 2.75) {
            v = g - PolyEval(c, kGMinusVFromBPMinusRP, 3);
            return true;
        }
    }
    return false;
}

std::string GaiaDR2Mags::SummaryText() const {
    std::string text;
    if (Known(g_)) text = "G: " + FormatSignedFixedPoint(g_, false);
    if (HasBPRP()) {
        if (!text.empty()) text += "  ";
        text += "BP-RP: " + FormatSignedFixedPoint(BPMinusRP(), false);
    }
    return text;
}

std::string GaiaDR2Mags::ToLine() const {
    std::string line = GText();
    line += ';';
    line += ErrorText(gError_);
    line += ';';
    line += BPText();
    line += ';';
    line += ErrorText(bpError_);
    line += ';';
    line += RPText();
    line += ';';
    line += ErrorText(rpError_);
    return line;
}

bool GaiaDR2Mags::FromLine(std::string_view line) {
    const StringList fields = SplitStrict(line, ';');
    if (fields.size() < 6) return false;
    return ReadFields(fields, 0);
}

bool GaiaDR2Mags::ReadFields(const StringList& list, int start) {
    if (start < 0 || static_cast<std::size_t>(start) + 6 > list.size()) return false;
    const std::size_t s = static_cast<std::size_t>(start);
    Fixed4 g = 0, gErr = 0, bp = 0, bpErr = 0, rp = 0, rpErr = 0;
    if (!ReadMagnitudeField(list[s], g) || !ReadErrorField(list[s + 1], gErr) ||
        !ReadMagnitudeField(list[s + 2], bp) || !ReadErrorField(list[s + 3], bpErr) ||
        !ReadMagnitudeField(list[s + 4], rp) || !ReadErrorField(list[s + 5], rpErr))
        return false;
    g_ = g;
    gError_ = gErr;
    bp_ = bp;
    bpError_ = bpErr;
    rp_ = rp;
    rpError_ = rpErr;
    Recompute();
    return true;
}

bool GaiaDR2Mags::ReadArchiveFields(const StringList& list, int start, double& bpFluxOverError,
                                    double& rpFluxOverError) {
    // The six columns must lie inside the row.
    if (start < 0 || static_cast<std::size_t>(start) + 6 > list.size()) return false;
    const std::size_t s = static_cast<std::size_t>(start);

    double f = 0.0, magnitude = 0.0;
    Fixed4 g = 0;
    if (!ParseRealPair(list[s], list[s + 1], f, magnitude) || !(f > 0.0)) return false;
    if (!ArchiveMagnitude(magnitude, g)) return false;
    const Fixed4 gErr = ErrorFromFluxOverError(f);

    // BP and RP alike: an empty magnitude column is no value.
    auto band = [&](std::size_t at, Fixed4& mag, Fixed4& err, double& foe) {
        if (IsBlank(list[at + 1])) {
            mag = kNone;
            err = 0;
            foe = -1.0;
            return true;
        }
        double bf = 0.0, bm = 0.0;
        if (!ParseRealPair(list[at], list[at + 1], bf, bm) || !(bf > 0.0)) return false;
        if (!ArchiveMagnitude(bm, mag)) return false;
        err = ErrorFromFluxOverError(bf);
        foe = bf;
        return true;
    };
    Fixed4 bp = 0, bpErr = 0, rp = 0, rpErr = 0;
    double bpFoe = 0.0, rpFoe = 0.0;
    if (!band(s + 2, bp, bpErr, bpFoe) || !band(s + 4, rp, rpErr, rpFoe)) return false;

    g_ = g;
    gError_ = gErr;
    bp_ = bp;
    bpError_ = bpErr;
    rp_ = rp;
    rpError_ = rpErr;
    bpFluxOverError = bpFoe;
    rpFluxOverError = rpFoe;
    Recompute();
    return true;
}

}  // namespace zb
