/*
 * Reads and writes a Gaia DR2 source in two line forms. The comma-separated archive row is split
 * by FromArchiveLine and handed at fixed column starts to GaiaDR2Astrometry, GaiaDR2Mags,
 * GaiaDR2Extra and GaiaDR2IDs; the semicolon-separated stored line is written by ToLine and read
 * back by FromLine, in the order of kStoredHeader. Each part reads into locals or a copy and
 * assigns its members only when every field passed. Magnitudes and their errors are Fixed4
 * integers with four decimals, and GaiaDR2Mags recomputes its quality code and colour ratio after
 * every change. The archive path also derives magnitude errors from flux over error and the three
 * selection flags, which the stored line carries as T or F.
 */
#include "gaiadr2base.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <type_traits>

#include "df_strings.h"
#include "fieldnumbers.h"
#include "fieldsplitter.h"
#include "mathlib.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Coefficient triples for PolyEval: the expected colour ratio from BP−RP, V from BP−G, and G−V
// from BP−RP. Each is used only inside the colour range its caller checks.
constexpr std::array<double, 3> kExpectedRatio = {1.616, 0.1341, 0.03902};
constexpr std::array<double, 3> kVFromBPMinusG = {-0.2084, 0.92954, 0.022026};
constexpr std::array<double, 3> kGMinusVFromBPMinusRP = {-0.0176, -0.00686, -0.1732};

// A magnitude as it will be stored: none above 90.0; false when the line could not hold it.
bool NormaliseMagnitude(Fixed4 value, Fixed4& stored) {
    // A value below kLowestMagnitude refuses the whole field. One above 90 is accepted but stored
    // as kFixedNone.
    if (value < GaiaDR2Mags::kLowestMagnitude) return false;
    stored = KnownUpTo90(value) ? value : kFixedNone;
    return true;
}

// Zero is valid and stands for an unknown error: a blank field and a flux over error up to 1 both
// give 0.
bool ValidError(Fixed4 error) { return error >= 0; }

std::string MagnitudeText(Fixed4 value) {
    // No magnitude gives an empty field, which ReadMagnitudeField reads back as none.
    if (!KnownUpTo90(value)) return std::string();
    return FormatSignedFixedPoint(value, true);
}

// Four decimals without padding ("0.0012", "12.5000"), straight from the integer.
std::string ErrorText(Fixed4 error) {
    char digits[24];
    // Integer part first, then the fraction written from the right with leading zeros. 1234 gives
    // "0" and fraction digits 1,2,3,4, so "0.1234"; 125000 gives "12.5000"; 12 gives "0.0012".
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

bool ReadMagnitudeField(std::string_view text, Fixed4& value) {
    // A blank field is no magnitude and still counts as read.
    if (IsBlank(text)) {
        value = kFixedNone;
        return true;
    }
    Fixed4 parsed = 0;
    return ParseInt64(text, parsed) && NormaliseMagnitude(parsed, value);
}

bool ReadErrorField(std::string_view text, Fixed4& value) {
    // A blank error reads as 0 (unknown); a negative one refuses the field.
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
    // NaN and the infinities fail this comparison and are refused as well.
    if (!(std::fabs(magnitude) < 1e9)) return false;
    return NormaliseMagnitude(RealToFixed(magnitude), value);
}

// The error of a magnitude from its flux over error f (> 0). For f up to 1 the formula has no
// value (faint BP and RP do occur so): the magnitude is kept with an unknown error.
Fixed4 ErrorFromFluxOverError(double f) {
    if (f <= 1.0) return 0;
    // f = 10 gives |2.5·log10(0.9)| ≈ 0.1144; f = 2 gives |2.5·log10(0.5)| ≈ 0.7526.
    return RealToFixed(std::fabs(2.5 * Log10(1.0 - 1.0 / f)));
}

// The list holds the fields start .. start + count - 1.
bool FieldsInside(std::size_t listSize, int start, int count) {
    // Compared as size_t, so a list of 6 holds start 0 with count 6 but not start 1.
    return start >= 0 && static_cast<std::size_t>(start) + static_cast<std::size_t>(count) <= listSize;
}

// Views of the six magnitude fields of a string list; false when they do not lie inside it.
bool SixViews(const StringList& list, int start, std::array<std::string_view, 6>& views) {
    if (!FieldsInside(list.size(), start, 6)) return false;
    // The views point into list's strings and stay valid only while list does, which covers the
    // ReadFields call that follows.
    for (std::size_t k = 0; k < 6; ++k) views[k] = list[static_cast<std::size_t>(start) + k];
    return true;
}

}  // namespace

std::unique_ptr<GaiaDR2Mags> GaiaDR2Mags::CreateFromFields(const StringList& list, int start) {
    auto mags = std::make_unique<GaiaDR2Mags>();
    // A refused read returns null, and the half-filled record is discarded.
    if (!mags->ReadFields(list, start)) return nullptr;
    return mags;
}

std::unique_ptr<GaiaDR2Mags> GaiaDR2Mags::CreateFromFields(GaiaFields list, int start) {
    auto mags = std::make_unique<GaiaDR2Mags>();
    if (!mags->ReadFields(list, start)) return nullptr;
    return mags;
}

std::unique_ptr<GaiaDR2Mags> GaiaDR2Mags::Copy() const { return std::make_unique<GaiaDR2Mags>(*this); }

std::string GaiaDR2Mags::GText() const { return MagnitudeText(g_); }
std::string GaiaDR2Mags::BPText() const { return MagnitudeText(bp_); }
std::string GaiaDR2Mags::RPText() const { return MagnitudeText(rp_); }

// Both BP and RP must be known below 90 for any colour.
bool GaiaDR2Mags::HasBPRP() const { return KnownBelow90(bp_) && KnownBelow90(rp_); }

Fixed4 GaiaDR2Mags::BPMinusRP() const { return CheckedSub(bp_, rp_); }

bool GaiaDR2Mags::SetBand(Fixed4& band, Fixed4& bandError, Fixed4 value, Fixed4 error) {
    Fixed4 stored = 0;
    // Both checks pass before anything is assigned, so a refused value leaves the band as it was.
    if (!NormaliseMagnitude(value, stored) || !ValidError(error)) return false;
    band = stored;
    bandError = error;
    // Quality and colour ratio depend on all bands, so they are rebuilt after each change.
    Recompute();
    return true;
}

void GaiaDR2Mags::ClearBand(Fixed4& band, Fixed4& bandError) {
    // A cleared band is no magnitude with error 0.
    band = kFixedNone;
    bandError = 0;
    Recompute();
}

bool GaiaDR2Mags::SetG(Fixed4 value, Fixed4 error) { return SetBand(g_, gError_, value, error); }
bool GaiaDR2Mags::SetBP(Fixed4 value, Fixed4 error) { return SetBand(bp_, bpError_, value, error); }
bool GaiaDR2Mags::SetRP(Fixed4 value, Fixed4 error) { return SetBand(rp_, rpError_, value, error); }
void GaiaDR2Mags::ClearG() { ClearBand(g_, gError_); }
void GaiaDR2Mags::ClearBP() { ClearBand(bp_, bpError_); }
void GaiaDR2Mags::ClearRP() { ClearBand(rp_, rpError_); }

void GaiaDR2Mags::Recompute() {
    UpdateQuality();
    UpdateColourRatio();
}

void GaiaDR2Mags::UpdateQuality() {
    // Errors are Fixed4, so good means an error below 100 (0.0100 mag) and fair below 200 (0.0200
    // mag).
    auto good = [](Fixed4 mag, Fixed4 err) { return KnownBelow90(mag) && err < 100; };
    auto fair = [](Fixed4 mag, Fixed4 err) { return KnownBelow90(mag) && err < 200; };
    const bool gGood = good(g_, gError_);
    const bool bpGood = good(bp_, bpError_);
    const bool rpGood = good(rp_, rpError_);
    // Checked in order, and the first match wins. All three good gives 0, G with RP gives 2, G
    // with BP gives 1, and BP with RP but not G gives 4.
    if (gGood && bpGood && rpGood) {
        quality_ = 0;
    } else if (gGood && rpGood) {
        quality_ = 2;
    } else if (gGood && bpGood) {
        quality_ = 1;
    } else if (rpGood && bpGood) {
        quality_ = 4;
    } else if (gGood && fair(rp_, rpError_) && (rpError_ < bpError_ || !KnownBelow90(bp_))) {
        quality_ = 2;
    } else if (gGood && fair(bp_, bpError_) && (bpError_ < rpError_ || !KnownBelow90(rp_))) {
        quality_ = 1;
    } else if (gGood) {
        quality_ = 3;
    } else {
        quality_ = 5;
    }
}

void GaiaDR2Mags::UpdateColourRatio() {
    if (KnownUpTo90(g_) && KnownUpTo90(bp_) && KnownUpTo90(rp_)) {
        // Differences of the integers first: exact, so the colour bounds below are met exactly.
        const double c = FixedToReal(CheckedSub(bp_, rp_));
        const double d = FixedToReal(CheckedSub(g_, rp_));
        // A zero G−RP gives ratio 0 instead of a division by zero. BP−RP 1.2 with G−RP 0.6 gives
        // 2.0.
        colourRatio_ = (d == 0.0) ? 0.0 : c / d;
        // The expectation exists only for BP−RP from 0.6 to 4.5 inclusive. Outside that range it
        // stays 0.
        expectedColourRatio_ = (c >= 0.6 && c <= 4.5) ? PolyEval(c, kExpectedRatio, 3) : 0.0;
    } else {
        colourRatio_ = 0.0;
        expectedColourRatio_ = 0.0;
    }
}

bool GaiaDR2Mags::ColourRatioMismatch() const {
    // An expectation of 0 means none, so there is no mismatch. Otherwise an expected 2.00 and a
    // measured 2.10 differ by more than 0.07 and count as a mismatch.
    return expectedColourRatio_ != 0.0 && std::fabs(expectedColourRatio_ - colourRatio_) > 0.07;
}

bool GaiaDR2Mags::EstimateV(double& v) const {
    if (!KnownBelow90(g_) || !KnownBelow90(bp_)) return false;
    const double g = FixedToReal(g_);
    const double c1 = FixedToReal(CheckedSub(bp_, g_));
    // The BP−G relation is tried first, within [0.867, 3.61]. Failing that, BP−RP strictly inside
    // (−0.5, 2.75) is used; otherwise v is left untouched and false is returned.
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

// The switch names every Band; the trailing false answers a value outside them.
bool GaiaDR2Mags::SetBandValue(Band band, Fixed4 value, Fixed4 error) {
    switch (band) {
        case Band::G: return SetG(value, error);
        case Band::BP: return SetBP(value, error);
        case Band::RP: return SetRP(value, error);
    }
    return false;
}

void GaiaDR2Mags::ClearBandValue(Band band) {
    switch (band) {
        case Band::G: ClearG(); break;
        case Band::BP: ClearBP(); break;
        case Band::RP: ClearRP(); break;
    }
}

std::string GaiaDR2Mags::ColoursText() const {
    if (!HasBPRP()) return std::string();
    std::string line = "BP\u2212RP: " + FormatReal(FixedToReal(bp_ - rp_), 3);
    // Without G there is no G - RP to show.
    if (KnownBelow90(g_)) line += " , G-RP: " + FormatReal(FixedToReal(g_ - rp_), 3);
    return line;
}

std::string GaiaDR2Mags::SummaryText() const {
    std::string text;
    // G and BP−RP are joined by two spaces, and either is left out when unknown.
    if (KnownBelow90(g_)) text = "G: " + FormatSignedFixedPoint(g_, false);
    if (HasBPRP()) {
        if (!text.empty()) text += "  ";
        text += "BP-RP: " + FormatSignedFixedPoint(BPMinusRP(), false);
    }
    return text;
}

std::string GaiaDR2Mags::ToLine() const {
    // Six fields: G, G error, BP, BP error, RP, RP error, joined by ';' with no outer separators.
    // FromLine and ReadFields read this exact shape.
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
    const auto fields = SplitStrictFields<6>(line, ';');
    // Fewer than six fields refuses the line.
    if (fields.size() < 6) return false;
    return ReadFields(GaiaFields(fields.field), 0);
}

bool GaiaDR2Mags::ReadFields(const StringList& list, int start) {
    std::array<std::string_view, 6> views;
    return SixViews(list, start, views) && ReadFields(GaiaFields(views), 0);
}

bool GaiaDR2Mags::ReadFields(GaiaFields list, int start) {
    if (!FieldsInside(list.size(), start, 6)) return false;
    const std::size_t s = static_cast<std::size_t>(start);
    // All six are read into locals first. The members change only when every field passed, so a
    // bad RP error leaves the previous values.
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
    // Quality and colour ratio follow the new bands.
    Recompute();
    return true;
}

bool GaiaDR2Mags::ReadArchiveFields(const StringList& list, int start, double& bpFluxOverError,
                                    double& rpFluxOverError) {
    std::array<std::string_view, 6> views;
    return SixViews(list, start, views) && ReadArchiveFields(GaiaFields(views), 0, bpFluxOverError, rpFluxOverError);
}

// Columns come in pairs, flux over error then magnitude, for G, BP and RP.
bool GaiaDR2Mags::ReadArchiveFields(GaiaFields list, int start, double& bpFluxOverError, double& rpFluxOverError) {
    // The six columns must lie inside the row.
    if (!FieldsInside(list.size(), start, 6)) return false;
    const std::size_t s = static_cast<std::size_t>(start);

    double f = 0.0, magnitude = 0.0;
    Fixed4 g = 0;
    // G must be present with a positive flux over error; unlike BP and RP, a blank G magnitude
    // refuses the row.
    if (!ReadRealFieldPair(list[s], list[s + 1], f, magnitude) || !(f > 0.0)) return false;
    if (!ArchiveMagnitude(magnitude, g)) return false;
    const Fixed4 gErr = ErrorFromFluxOverError(f);

    // BP and RP alike: an empty magnitude column is no value.
    auto band = [&](std::size_t at, Fixed4& mag, Fixed4& err, double& foe) {
        // A blank BP or RP magnitude gives none, error 0 and flux over error −1. ComputeSelections
        // takes that −1 as a failure of selections A and C.
        if (IsBlank(list[at + 1])) {
            mag = kFixedNone;
            err = 0;
            foe = -1.0;
            return true;
        }
        double bf = 0.0, bm = 0.0;
        if (!ReadRealFieldPair(list[at], list[at + 1], bf, bm) || !(bf > 0.0)) return false;
        if (!ArchiveMagnitude(bm, mag)) return false;
        err = ErrorFromFluxOverError(bf);
        foe = bf;
        return true;
    };
    Fixed4 bp = 0, bpErr = 0, rp = 0, rpErr = 0;
    double bpFoe = 0.0, rpFoe = 0.0;
    if (!band(s + 2, bp, bpErr, bpFoe) || !band(s + 4, rp, rpErr, rpFoe)) return false;

    // Assigned only after G and both bands have been read.
    g_ = g;
    gError_ = gErr;
    bp_ = bp;
    bpError_ = bpErr;
    rp_ = rp;
    rpError_ = rpErr;
    // The caller's flux values are set only on success.
    bpFluxOverError = bpFoe;
    rpFluxOverError = rpFoe;
    Recompute();
    return true;
}

// ---- Gaia DR2 source record ------------------------------------------------------------

namespace {

// GaiaDR2StoredHeader returns these 43 names in ToLine's order. The id comes first, then five
// flags, 11 identifiers from 6, 14 astrometry fields from 17, six magnitude fields from 31 and six
// extra fields from 37.
constexpr std::string_view kStoredHeader =
    "Gaia DR2 id;Matched;Perma-Reject;SelA Fail;SelB Fail;SelC Fail;2MASS id;Hipparcos id;Tycho-2 id;"
    "SDSS objID;GSC 2.3 id;PPM-XL id;AllWISE id;URAT-1 id;RAVE DR5 id;APASS id;Pan-STARRS 1 objID;"
    "RA (deg);RA err (mas);Dec (deg);Dec err (mas);Parallax;Pllx Err;PM RA;PM RA err;PM Dec;PM Dec Err;"
    "RV;RV err;Gal Long;Gal Lat;G;G err;BP;BP err;RP;RPerr;TEff;Ext AG;E(BP-RP);Luminosity;Radius;Var Type";

// Start of each part in the stored line and in the archive row.
constexpr int kStoredIDs = 6;
constexpr int kStoredAstrometry = 17;
constexpr int kStoredMagnitudes = 31;
constexpr int kStoredExtra = 37;
// In the archive row, column 0 is the source id. Columns 1–14 hold six value pairs plus
// observation count and chi-square, then magnitudes 15–20, the excess factor 21, radial velocity
// 22–23, extra 24–31, and identifier and distance pairs from 32.
constexpr int kArchiveAstrometry = 1;
constexpr int kArchiveMagnitudes = 15;
constexpr int kArchiveExcess = 21;
constexpr int kArchiveRV = 22;
constexpr int kArchiveExtra = 24;
constexpr int kArchiveIDs = 32;

// Optional sign and decimal digits only, after trimming.
bool ParseWhole(std::string_view text, std::int64_t& value) {
    std::string_view s = TrimView(text);
    // One leading '+' is dropped because from_chars accepts only '-'. "++5" is refused.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return false;
    std::int64_t parsed = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), parsed);
    // The whole text must be consumed: " +42 " reads 42, while "4 2" is refused.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return false;
    value = parsed;
    return true;
}

bool ParseWhole32(std::string_view text, std::int32_t& value) {
    std::int64_t parsed = 0;
    if (!ParseWhole(text, parsed)) return false;
    // The 64-bit value must fit in 32 bits; 3000000000 is refused.
    if (parsed < std::numeric_limits<std::int32_t>::min() || parsed > std::numeric_limits<std::int32_t>::max())
        return false;
    value = static_cast<std::int32_t>(parsed);
    return true;
}

// Empty text gives the none value; anything else must read.
bool ReadRealOr(std::string_view text, double none, double& value) {
    if (IsBlank(text)) {
        // The caller picks what blank means, e.g. −1 for extinction and 0 for luminosity.
        value = none;
        return true;
    }
    return ReadRealField(text, value);
}

template <typename Int>
bool ReadWholeOrZero(std::string_view text, Int& value) {
    if (IsBlank(text)) {
        value = 0;
        return true;
    }
    // The 32-bit identifiers use the range-checked parse; the width is chosen at compile time.
    if constexpr (sizeof(Int) == 4) {
        return ParseWhole32(text, value);
    } else {
        return ParseWhole(text, value);
    }
}

template <typename Int>
std::string WholeOrEmpty(Int value) {
    // Zero is written as an empty field, which ReadWholeOrZero reads back as 0.
    return value == 0 ? std::string() : FormatInt(value);
}

// value <= limit compared in single precision; values beyond the float range compare as the
// infinity they would round to, without the undefined narrowing conversion.
bool AtMostInSingle(double value, float limit) {
    // 1e39 returns false, as +infinity would exceed the limit, and −1e39 returns true. NaN fails
    // both tests and returns false.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) return value < 0.0;
    // Narrowed before comparing, so a value a hair above the limit that rounds to it in float
    // still passes.
    return static_cast<float>(value) <= limit;
}

bool InRange(double value, double low, double high) { return value >= low && value <= high; }

// An error is a spread: one below 0 is no measurement.
bool ValidSpread(double value) { return value >= 0.0; }

// Both ends are accepted, so 0 and 360 are each valid.
bool ValidLongitude(double value) { return InRange(value, 0.0, 360.0); }
bool ValidLatitude(double value) { return InRange(value, -90.0, 90.0); }

std::string LongitudeText(double value) { return FormatFixedWidthZeroPadded(value, 7, 3); }
std::string LatitudeText(double value) { return FormatFixedWidth(value, 7, 2, true, true); }

// Four decimals, or empty when the value as written would read back as none (at or below
// noneFrom): such a field must not turn into a value on the next read.
std::string FourDecimalsAbove(double value, double noneFrom) {
    // Extinction −1.0 writes "-1.0000", reads back −1, which is at noneFrom and gives empty.
    // Luminosity 0.00004 writes "0.0000", reads 0 and gives empty too.
    std::string text = FormatReal(value, 4);
    double written = 0.0;
    if (!ReadRealField(text, written) || written <= noneFrom) return std::string();
    return text;
}

// Splits as SplitDelimited does, keeping views into the text instead of copies. A line with a
// double quote in it (rare: only quoted texts have one) goes through SplitDelimited itself.
class LineFields {
public:
    // At most wanted items; false when fewer result. plain: the text holds no double quote,
    // CR or LF (false does not say that it does).
    bool Split(std::string_view text, char delim, int wanted, bool& plain) {
        // wanted is capped at items_.size().
        const std::size_t limit = std::min<std::size_t>(static_cast<std::size_t>(wanted), items_.size());
        plain = false;
        // Empty text yields no items and succeeds only when none are wanted.
        if (text.empty()) {
            count_ = 0;
            return limit == 0;
        }
        const std::span<std::string_view> out(items_.data(), limit);
        // When this splits the text, the text is plain and the views point straight into it.
        if (SplitUnquotedFieldsInto(text, delim, out, count_)) {
            plain = true;
            return count_ >= limit;
        }
        // A quote goes through SplitDelimited. Its copies are kept in owned_, so the views outlive
        // the call.
        if (std::memchr(text.data(), '"', text.size()) != nullptr) return SplitWithCopies(text, delim, limit);
        // Otherwise, with CR or LF but no quote, SplitFieldsInto gives views into the text.
        count_ = SplitFieldsInto(text, delim, std::span<std::string_view>(items_.data(), limit));
        return count_ >= limit;
    }

    // The items stay valid while both this object and the split text live.
    GaiaFields Items() const { return GaiaFields(items_.data(), count_); }

private:
    bool SplitWithCopies(std::string_view text, char delim, std::size_t limit) {
        // Each call replaces owned_, and items_ is rewritten from the new copies.
        owned_ = SplitDelimited(text, delim, 0);
        count_ = std::min(limit, owned_->size());
        for (std::size_t k = 0; k < count_; ++k) items_[k] = (*owned_)[k];
        return count_ >= limit;
    }

    std::array<std::string_view, GaiaDR2Star::kArchiveColumnCount> items_{};
    std::size_t count_ = 0;
    std::optional<StringList> owned_;
};

// Trailing line-break characters are dropped.
void DropLineEnd(std::string_view& line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
}

// A line break inside a line: a record holding it could not be stored as one line.
bool HasLineBreak(std::string_view line) {
    // Scans for LF, then for CR.
    return !line.empty() && (std::memchr(line.data(), '\n', line.size()) != nullptr ||
                             std::memchr(line.data(), '\r', line.size()) != nullptr);
}

// The line without its trailing line breaks, split; whole: no line break is left inside.
bool SplitLine(LineFields& split, std::string_view& line, char delim, int wanted, bool& whole) {
    DropLineEnd(line);
    bool plain = false;
    const bool enough = split.Split(line, delim, wanted, plain);
    // The fast split already proved no CR or LF; otherwise a scan decides. A quoted field holding
    // a line break makes the line not whole, and callers then refuse it.
    whole = plain || !HasLineBreak(line);
    return enough;
}

// A stored field: texts holding the delimiter or starting with a quote are quoted, so that
// SplitDelimited gives them back unchanged.
void AppendStoredField(std::string& line, std::string_view text) {
    // A text with ';' or a leading quote is quoted: "a;b" becomes a quoted a;b, and a text
    // starting with " gets that quote doubled inside the outer quotes. A quote elsewhere stays
    // unquoted.
    if (text.find(';') == std::string_view::npos && (text.empty() || text.front() != '"')) {
        line += text;
        return;
    }
    line += '"';
    for (char c : text) {
        // Each quote inside is doubled so SplitDelimited reads back the same text.
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

void AppendStoredFields(std::string& line, const StringList& fields) {
    for (const std::string& field : fields) {
        line += ';';
        AppendStoredField(line, field);
    }
}

// FromLine reads only an exact "T" as true.
const char* FlagText(bool value) { return value ? "T" : "F"; }

}  // namespace

std::string GaiaDR2StoredHeader() { return std::string(kStoredHeader); }

// ---- GaiaDR2IDTexts ----

GaiaDR2IDTexts::GaiaDR2IDTexts(const GaiaDR2IDTexts& other) { *this = other; }

GaiaDR2IDTexts::GaiaDR2IDTexts(GaiaDR2IDTexts&& other) noexcept { *this = std::move(other); }

GaiaDR2IDTexts& GaiaDR2IDTexts::operator=(const GaiaDR2IDTexts& other) {
    if (this == &other) return *this;
    // Inline form: memcpy copies only the used bytes, ends_[kCount − 1] being the end of the last
    // text.
    if (!other.spilled_) {
        FreeSpill();
        ends_ = other.ends_;
        std::memcpy(chars_, other.chars_, other.ends_[kCount - 1]);
        return *this;
    }
    // The copy is made before the old spill is freed, so a failing allocation leaves this object
    // unchanged.
    auto copy = std::make_unique<Spill>(*other.spill_);
    FreeSpill();
    spill_ = copy.release();
    spilled_ = true;
    ends_ = {};
    return *this;
}

GaiaDR2IDTexts& GaiaDR2IDTexts::operator=(GaiaDR2IDTexts&& other) noexcept {
    if (this == &other) return *this;
    FreeSpill();
    ends_ = other.ends_;
    // The pointer is taken over. The source drops its flag so its destructor frees nothing, and
    // zeroing its ends_ leaves it as Clear would.
    if (other.spilled_) {
        spill_ = other.spill_;
        spilled_ = true;
        other.spilled_ = false;
        other.ends_ = {};
    } else {
        std::memcpy(chars_, other.chars_, other.ends_[kCount - 1]);
    }
    return *this;
}

GaiaDR2IDTexts::~GaiaDR2IDTexts() { FreeSpill(); }

void GaiaDR2IDTexts::FreeSpill() noexcept {
    // Only a spilled block is owned and deleted.
    if (spilled_) {
        delete spill_;
        spilled_ = false;
    }
}

void GaiaDR2IDTexts::Clear() {
    FreeSpill();
    ends_ = {};
}

void GaiaDR2IDTexts::Set(int k, std::string_view text) {
    ZB_ASSERT(k >= 0 && k < kCount);
    // The text may be one of these: the parts are read before anything is written.
    const std::string kept(text);
    std::array<std::string_view, kCount> heads{};
    std::array<std::string_view, kCount> tails{};
    // Every current text goes into heads with the k-th replaced and tails left empty. Assign then
    // rebuilds all of them, so one long text can switch the whole set to the spilled form.
    for (int i = 0; i < kCount; ++i) heads[static_cast<std::size_t>(i)] = i == k ? std::string_view(kept) : Get(i);
    Assign(heads, tails);
}

void GaiaDR2IDTexts::Assign(const std::array<std::string_view, kCount>& heads,
                            const std::array<std::string_view, kCount>& tails) {
    std::size_t total = 0;
    for (std::size_t k = 0; k < kCount; ++k) total += heads[k].size() + tails[k].size();
    // The total length decides the form. Up to kInline bytes, all texts sit back to back in
    // chars_, with ends_[k] the offset just past text k; beyond that, each text gets its own
    // string in a Spill.
    if (total <= kInline) {
        // Built aside first: a part may lie in this block.
        char built[kInline];
        std::array<std::uint8_t, kCount> ends{};
        std::size_t end = 0;
        // An empty part may have no data at all: memcpy must not see it.
        const auto append = [&](std::string_view part) {
            if (part.empty()) return;
            std::memcpy(built + end, part.data(), part.size());
            end += part.size();
        };
        for (std::size_t k = 0; k < kCount; ++k) {
            append(heads[k]);
            append(tails[k]);
            ends[k] = static_cast<std::uint8_t>(end);
        }
        // The old spill is freed only after the copy into built, because a part may point into it.
        FreeSpill();
        std::memcpy(chars_, built, end);
        ends_ = ends;
        return;
    }
    // The spill is built whole before the old one is freed, for the same reason, and a failing
    // allocation changes nothing.
    auto spill = std::make_unique<Spill>();
    for (std::size_t k = 0; k < kCount; ++k) {
        (*spill)[k].reserve(heads[k].size() + tails[k].size());
        (*spill)[k].append(heads[k]).append(tails[k]);
    }
    FreeSpill();
    spill_ = spill.release();
    spilled_ = true;
    ends_ = {};
}

bool GaiaDR2IDTexts::operator==(const GaiaDR2IDTexts& other) const {
    for (int k = 0; k < kCount; ++k) {
        // Texts are compared, not forms, so inline and spilled sets holding equal texts are equal.
        if (Get(k) != other.Get(k)) return false;
    }
    return true;
}

// ---- GaiaDR2IDs ----

StringList GaiaDR2IDs::ToFields() const {
    // The order matches the stored header: 2MASS, Hip, Tycho-2, SDSS, GSC 2.3, PPM-XL, AllWISE,
    // URAT-1, RAVE, APASS, Pan-STARRS.
    return {std::string(TwoMass()), WholeOrEmpty(hipparcos),    std::string(Tycho2()), std::string(SDSSObjID()),
            std::string(GSC23()),   WholeOrEmpty(ppmxl),        std::string(AllWISE()), std::string(URAT1()),
            std::string(RAVE()),    WholeOrEmpty(apass),        WholeOrEmpty(panStarrs)};
}

bool GaiaDR2IDs::ReadFields(GaiaFields list, int start) {
    if (!FieldsInside(list.size(), start, kFieldCount)) return false;
    const GaiaFields f = list.subspan(static_cast<std::size_t>(start), kFieldCount);
    std::int32_t hip = 0, apassNumber = 0;
    std::int64_t ppmxlNumber = 0, ps1 = 0;
    // Hip and APASS are read as 32-bit, PPM-XL and Pan-STARRS as 64-bit. Any failure refuses
    // before a member changes.
    if (!ReadWholeOrZero(f[1], hip) || !ReadWholeOrZero(f[5], ppmxlNumber) || !ReadWholeOrZero(f[9], apassNumber) ||
        !ReadWholeOrZero(f[10], ps1))
        return false;
    std::array<std::string_view, GaiaDR2IDTexts::kCount> texts{};
    texts[kTwoMass] = f[0];
    texts[kTycho2] = f[2];
    texts[kSDSS] = f[3];
    texts[kGSC23] = f[4];
    texts[kAllWISE] = f[6];
    texts[kURAT1] = f[7];
    texts[kRAVE] = f[8];
    // All texts are set together by one Assign, with no tails.
    texts_.Assign(texts, {});
    hipparcos = hip;
    ppmxl = ppmxlNumber;
    apass = apassNumber;
    panStarrs = ps1;
    return true;
}

bool GaiaDR2IDs::ReadArchiveFields(GaiaFields list, int start, float maxDistance) {
    // A NaN limit fails this test as well.
    if (!(maxDistance >= 0.0f)) return false;
    if (!FieldsInside(list.size(), start, kArchiveColumnCount)) return false;
    const GaiaFields f = list.subspan(static_cast<std::size_t>(start), kArchiveColumnCount);

    // Each pair: the identifier (trimmed, empty = none) and whether it lies near enough.
    bool refused = false;
    // Column 2·index holds the identifier and 2·index + 1 its distance; index 3 reads columns 6
    // and 7. An empty id is false without refusing. An unreadable distance refuses the row, and
    // otherwise the id is kept when within maxDistance.
    auto pair = [&](int index, std::string_view& id) {
        id = TrimView(f[static_cast<std::size_t>(2 * index)]);
        if (id.empty()) return false;
        double distance = 0.0;
        if (!ReadRealField(f[static_cast<std::size_t>(2 * index + 1)], distance)) {
            refused = true;
            return false;
        }
        return AtMostInSingle(distance, maxDistance);
    };
    std::array<std::string_view, GaiaDR2IDTexts::kCount> heads{};
    std::array<std::string_view, GaiaDR2IDTexts::kCount> tails{};
    // The prefix becomes the head and the id the tail, so the 2MASS id is stored with "J" in
    // front.
    auto text = [&](int index, int k, std::string_view prefix) {
        std::string_view id;
        if (pair(index, id)) {
            heads[static_cast<std::size_t>(k)] = prefix;
            tails[static_cast<std::size_t>(k)] = id;
        }
    };
    auto number = [&](int index, auto& out) {
        std::string_view id;
        const bool keep = pair(index, id);
        // A present identifier must parse even when too far away to keep, so a malformed number
        // refuses the row. A parsed one beyond the limit leaves the value 0.
        if (id.empty() || refused) return;
        std::remove_reference_t<decltype(out)> value = 0;
        bool ok = false;
        if constexpr (sizeof(value) == 4) {
            ok = ParseWhole32(id, value);
        } else {
            ok = ParseWhole(id, value);
        }
        if (!ok) {
            refused = true;
        } else if (keep) {
            out = value;
        }
    };

    std::int32_t hip = 0, apassNumber = 0;
    std::int64_t ps1 = 0, ppmxlNumber = 0;
    // The archive order differs from the stored one: Tycho-2, 2MASS, Hip, AllWISE, APASS, GSC 2.3,
    // Pan-STARRS, PPM-XL, RAVE, SDSS, then URAT-1.
    text(0, kTycho2, "");
    text(1, kTwoMass, "J");
    number(2, hip);
    text(3, kAllWISE, "");
    number(4, apassNumber);
    text(5, kGSC23, "");
    number(6, ps1);
    number(7, ppmxlNumber);
    text(8, kRAVE, "");
    text(9, kSDSS, "");
    std::string_view uratID;
    std::string urat;
    // URAT-1 is normalised even when too far away, so a malformed one refuses the row like a bad
    // number.
    const bool keepURAT = pair(10, uratID);
    if (!uratID.empty() && !refused) {
        urat = uratID;
        if (!NormaliseURAT1(urat)) {
            refused = true;
        } else if (keepURAT) {
            tails[kURAT1] = urat;
        }
    }
    // Refusal is checked after every pair, so no member changes before it.
    if (refused) return false;
    texts_.Assign(heads, tails);
    hipparcos = hip;
    apass = apassNumber;
    panStarrs = ps1;
    ppmxl = ppmxlNumber;
    return true;
}

std::string GaiaDR2IDs::NamesText(bool shortList) const {
    std::string text;
    auto add = [&text](std::string_view label, std::string_view value) {
        if (value.empty()) return;
        if (!text.empty()) text += ", ";
        text += label;
        text += ' ';
        text += value;
    };
    // Zero numbers and empty texts are skipped.
    add("Hip", WholeOrEmpty(hipparcos));
    add("Tyc", Tycho2());
    add("2MASS", TwoMass());
    // The short list stops after Hip, Tyc and 2MASS; SummaryText uses it.
    if (shortList) return text;
    add("SDSSobjID", SDSSObjID());
    add("GSC2.3", GSC23());
    add("PPMXL", WholeOrEmpty(ppmxl));
    add("WISEA", AllWISE());
    add("URAT1", URAT1());
    add("RAVE", RAVE());
    add("APASS", WholeOrEmpty(apass));
    add("PS1", WholeOrEmpty(panStarrs));
    return text;
}

bool GaiaDR2IDs::NormaliseURAT1(std::string& text) {
    constexpr std::string_view kPrefix = "URAT1-";
    constexpr std::size_t kNumberLength = 6;
    const std::string_view whole(text);
    if (whole.substr(0, kPrefix.size()) != kPrefix) return false;
    const std::string_view rest = whole.substr(kPrefix.size());
    // A missing prefix, or six characters or fewer after it, is refused.
    if (rest.size() <= kNumberLength) return false;
    const std::string_view zone = rest.substr(0, rest.size() - kNumberLength);
    std::string normalised;
    // The zone is padded to three characters. "URAT1-123456789" gives "123-456789", and
    // "URAT1-5123456" gives "005-123456".
    if (zone.size() < 3) normalised.assign(3 - zone.size(), '0');
    normalised += zone;
    normalised += '-';
    normalised += rest.substr(rest.size() - kNumberLength);
    text = std::move(normalised);
    return true;
}

// ---- GaiaDR2Astrometry ----

StringList GaiaDR2Astrometry::ToFields() const {
    // Fourteen fields in stored order; the velocity pair is empty when there is none.
    return {LongitudeText(ra),
            FormatReal(raError, 3),
            LatitudeText(dec),
            FormatReal(decError, 3),
            FormatReal(parallax, 4),
            FormatReal(parallaxError, 4),
            FormatReal(pmRA, 3),
            FormatReal(pmRAError, 3),
            FormatReal(pmDec, 3),
            FormatReal(pmDecError, 3),
            hasRadialVelocity ? FormatReal(radialVelocity, 2) : std::string(),
            hasRadialVelocity ? FormatReal(radialVelocityError, 2) : std::string(),
            LongitudeText(galacticL),
            LatitudeText(galacticB)};
}

bool GaiaDR2Astrometry::ReadFields(GaiaFields list, int start) {
    if (!FieldsInside(list.size(), start, kFieldCount)) return false;
    const GaiaFields f = list.subspan(static_cast<std::size_t>(start), kFieldCount);
    GaiaDR2Astrometry read;
    // Galactic coordinates sit at 12 and 13, after the velocity pair at 10 and 11, which is read
    // separately below.
    if (!ReadRealField(f[0], read.ra) || !ReadRealField(f[1], read.raError) || !ReadRealField(f[2], read.dec) ||
        !ReadRealField(f[3], read.decError) || !ReadRealField(f[4], read.parallax) ||
        !ReadRealField(f[5], read.parallaxError) || !ReadRealField(f[6], read.pmRA) || !ReadRealField(f[7], read.pmRAError) ||
        !ReadRealField(f[8], read.pmDec) || !ReadRealField(f[9], read.pmDecError) || !ReadRealField(f[12], read.galacticL) ||
        !ReadRealField(f[13], read.galacticB))
        return false;
    // A blank velocity means none; otherwise both velocity and error must read.
    if (!IsBlank(f[10])) {
        if (!ReadRealFieldPair(f[10], f[11], read.radialVelocity, read.radialVelocityError)) return false;
        read.hasRadialVelocity = true;
    }
    // Validated on the copy; *this is assigned only after every check.
    if (!ValidLongitude(read.ra) || !ValidLatitude(read.dec) || !ValidLongitude(read.galacticL) ||
        !ValidLatitude(read.galacticB))
        return false;
    // Refused as the archive reader refuses them.
    for (const double error : {read.raError, read.decError, read.parallaxError, read.pmRAError, read.pmDecError}) {
        if (!ValidSpread(error)) return false;
    }
    if (read.hasRadialVelocity && !ValidSpread(read.radialVelocityError)) return false;
    *this = read;
    return true;
}

bool GaiaDR2Astrometry::ReadArchiveFields(GaiaFields list, int start, double& unitWeightError) {
    if (!FieldsInside(list.size(), start, kArchiveColumnCount)) return false;
    const GaiaFields f = list.subspan(static_cast<std::size_t>(start), kArchiveColumnCount);
    // Starts from *this so the radial velocity, which ReadArchiveRV reads separately, is kept.
    GaiaDR2Astrometry read = *this;
    if (!ReadRealFieldPair(f[0], f[1], read.ra, read.raError) || !ReadRealFieldPair(f[2], f[3], read.dec, read.decError) ||
        !ReadRealFieldPair(f[4], f[5], read.parallax, read.parallaxError) ||
        !ReadRealFieldPair(f[6], f[7], read.pmRA, read.pmRAError) ||
        !ReadRealFieldPair(f[8], f[9], read.pmDec, read.pmDecError) ||
        !ReadRealFieldPair(f[10], f[11], read.galacticL, read.galacticB))
        return false;
    if (!ValidLongitude(read.ra) || !ValidLatitude(read.dec) || !ValidLongitude(read.galacticL) ||
        !ValidLatitude(read.galacticB))
        return false;
    for (const double error : {read.raError, read.decError, read.parallaxError, read.pmRAError, read.pmDecError}) {
        if (!ValidSpread(error)) return false;
    }
    std::int64_t goodObservations = 0;
    double chiSquare = 0.0;
    // At least six good observations keep the divisor goodObservations − 5 at 1 or more. 105
    // observations with chi-square 400 give sqrt(400/100) = 2.0.
    if (!ParseWhole(f[12], goodObservations) || goodObservations < 6) return false;
    if (!ReadRealField(f[13], chiSquare) || chiSquare < 0.0) return false;
    *this = read;
    unitWeightError = std::sqrt(chiSquare / static_cast<double>(goodObservations - 5));
    return true;
}

bool GaiaDR2Astrometry::ReadArchiveRV(GaiaFields list, int start) {
    if (!FieldsInside(list.size(), start, 2)) return false;
    const std::size_t s = static_cast<std::size_t>(start);
    // A blank velocity clears all three fields and ignores the error column.
    if (IsBlank(list[s])) {
        hasRadialVelocity = false;
        radialVelocity = 0.0;
        radialVelocityError = 0.0;
        return true;
    }
    double velocity = 0.0, error = 0.0;
    if (!ReadRealFieldPair(list[s], list[s + 1], velocity, error) || !ValidSpread(error)) return false;
    radialVelocity = velocity;
    radialVelocityError = error;
    hasRadialVelocity = true;
    return true;
}

double GaiaDR2Astrometry::DistanceArcmin(double raDegrees, double decDegrees) const {
    // Identical positions return 0 exactly.
    if (raDegrees == ra && decDegrees == dec) return 0.0;
    // The cosine form loses all precision for nearby points and can step outside [-1, 1].
    const double sinHalfDec = SinDeg((decDegrees - dec) / 2.0);
    const double sinHalfRA = SinDeg((raDegrees - ra) / 2.0);
    double h = sinHalfDec * sinHalfDec + CosDeg(dec) * CosDeg(decDegrees) * sinHalfRA * sinHalfRA;
    // The clamp keeps rounding from taking h past 1, where asin has no value.
    h = std::clamp(h, 0.0, 1.0);
    // Same RA with Dec 1° apart gives h = sin²(0.5°), so 2·0.5° = 1°, or 60 arcmin.
    return 2.0 * ArcSinDeg(std::sqrt(h)) * 60.0;
}

std::string GaiaDR2Astrometry::FixedText(double value, int decimals) { return FormatReal(value, decimals); }

std::string GaiaDR2Astrometry::PositionText() const {
    return "RA: " + FixedText(ra, 4) + "\u00b0, Dec: " + FixedText(dec, 4) + "\u00b0";
}

std::string GaiaDR2Astrometry::ParallaxText() const {
    return "Pllx: " + FixedText(parallax, 2) + "\u00b1" + FixedText(parallaxError, 2) + " mas";
}

std::string GaiaDR2Astrometry::ProperMotionText() const {
    return "PM RA: " + FixedText(pmRA, 1) + ", PM Dec: " + FixedText(pmDec, 1);
}

std::string GaiaDR2Astrometry::GalacticText() const {
    return "Gal Long: " + FixedText(galacticL, 2) + "\u00b0, Lat: " + FixedText(galacticB, 2) + "\u00b0";
}

// ---- GaiaDR2Extra ----

bool GaiaDR2Extra::HasData() const {
    // The none values read back (teff 0, extinction and reddening −1, luminosity and radius 0, no
    // type) all count as no data.
    return teff >= 1 || extinctionAG > 0.0 || reddening > 0.0 || luminosity > 0.0 || radius > 0.0 ||
           !variabilityType.empty();
}

StringList GaiaDR2Extra::ToFields() const {
    // The thresholds match the none values ReadFields uses for blanks: −1 for extinction and
    // reddening, 0 for luminosity and radius.
    return {teff >= 1 ? FormatInt(teff) : std::string(),
            FourDecimalsAbove(extinctionAG, -1.0),
            FourDecimalsAbove(reddening, -1.0),
            FourDecimalsAbove(luminosity, 0.0),
            FourDecimalsAbove(radius, 0.0),
            variabilityType};
}

bool GaiaDR2Extra::ReadFields(GaiaFields list, int start) {
    if (!FieldsInside(list.size(), start, kFieldCount)) return false;
    const GaiaFields f = list.subspan(static_cast<std::size_t>(start), kFieldCount);
    GaiaDR2Extra read;
    // Stored order: teff, extinction, reddening, luminosity, radius, variability.
    if (!ReadWholeOrZero(f[0], read.teff) || !ReadRealOr(f[1], -1.0, read.extinctionAG) ||
        !ReadRealOr(f[2], -1.0, read.reddening) || !ReadRealOr(f[3], 0.0, read.luminosity) ||
        !ReadRealOr(f[4], 0.0, read.radius))
        return false;
    read.variabilityType = f[5];
    *this = std::move(read);
    return true;
}

bool GaiaDR2Extra::ReadArchiveFields(GaiaFields list, int start) {
    if (!FieldsInside(list.size(), start, kArchiveColumnCount)) return false;
    const GaiaFields f = list.subspan(static_cast<std::size_t>(start), kArchiveColumnCount);
    GaiaDR2Extra read;
    double teffValue = 0.0;
    // Archive columns 3–7 hold teff, extinction, reddening, then radius before luminosity; columns
    // 0–2 describe variability.
    if (!ReadRealOr(f[3], 0.0, teffValue) || !ReadRealOr(f[4], -1.0, read.extinctionAG) ||
        !ReadRealOr(f[5], -1.0, read.reddening) || !ReadRealOr(f[6], 0.0, read.radius) ||
        !ReadRealOr(f[7], 0.0, read.luminosity))
        return false;
    // Teff is rounded (5771.6 gives 5772). A value outside int32, or NaN, is refused.
    const double rounded = std::round(teffValue);
    if (!InRange(rounded, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()))
        return false;
    read.teff = static_cast<std::int32_t>(rounded);
    // Only the exact trimmed flag "VARIABLE" sets a type. The class from column 1 is used when
    // present, else "BYDra" when column 2 has text, else "Variable"; any other flag leaves the
    // type empty.
    if (TrimView(f[0]) == "VARIABLE") {
        const std::string_view varClass = TrimView(f[1]);
        if (!varClass.empty()) {
            read.variabilityType = varClass;
        } else if (!TrimView(f[2]).empty()) {
            read.variabilityType = "BYDra";
        } else {
            read.variabilityType = "Variable";
        }
    }
    *this = std::move(read);
    return true;
}

// ---- GaiaDR2Star ----

void GaiaDR2Star::Clear() {
    ids_ = GaiaDR2IDs();
    astrometry_ = GaiaDR2Astrometry();
    magnitudes_ = GaiaDR2Mags();
    extra_ = GaiaDR2Extra();
    hasExtra_ = false;
    loaded_ = false;
    permaReject_ = false;
    selectionAFailed_ = false;
    selectionBFailed_ = false;
    selectionCFailed_ = false;
    sourceID_ = 0;
    separation_ = 0.0f;
}

std::string GaiaDR2Star::IDText() const { return "Gaia DR2 " + FormatInt(sourceID_); }

bool GaiaDR2Star::FromArchiveLine(std::string_view line, float maxDistance) {
    LineFields split;
    bool whole = false;
    // A row that does not split into enough fields returns false before Clear and leaves the
    // record as it was.
    if (!SplitLine(split, line, ',', kArchiveColumnCount, whole)) return false;
    Clear();
    // Past the split, every refusal leaves the record cleared.
    if (!whole || !(maxDistance >= 0.0f)) return false;
    const GaiaFields f = split.Items();

    // The parts are read straight into the cleared record; a refusal clears it again.
    std::int64_t id = 0;
    double unitWeightError = 0.0;
    double bpFlux = 0.0, rpFlux = 0.0;
    // A blank excess column reads as −1, and selection C then fails.
    double excess = -1.0;
    if (!ParseWhole(f[0], id) || !astrometry_.ReadArchiveFields(f, kArchiveAstrometry, unitWeightError) ||
        !magnitudes_.ReadArchiveFields(f, kArchiveMagnitudes, bpFlux, rpFlux) ||
        !astrometry_.ReadArchiveRV(f, kArchiveRV) || !extra_.ReadArchiveFields(f, kArchiveExtra) ||
        !ids_.ReadArchiveFields(f, kArchiveIDs, maxDistance) || !ReadRealOr(f[kArchiveExcess], -1.0, excess)) {
        // Parts already read are cleared too, so a refused row leaves nothing half filled.
        Clear();
        return false;
    }

    sourceID_ = id;
    hasExtra_ = extra_.HasData();
    // An extra part without data is reset, so absent parts compare equal in operator==.
    if (!hasExtra_) extra_ = GaiaDR2Extra();
    loaded_ = true;
    // The selections are computed only here; the stored line carries them as flags.
    ComputeSelections(unitWeightError, bpFlux, rpFlux, excess);
    return true;
}

namespace {

// Blank parallax, else blank pmRA or pmDec, among the astrometry fields from start (the same
// order in both forms) of a line with at least count fields.
GaiaDR2Star::MissingAstrometry Missing(std::string_view line, char delimiter, int count, int start) {
    using Missing = GaiaDR2Star::MissingAstrometry;
    LineFields split;
    bool whole = false;
    // A line that does not split into enough fields counts as missing nothing.
    if (!SplitLine(split, line, delimiter, count, whole)) return Missing::None;
    const GaiaFields f = split.Items();
    const auto blank = [&](int field) { return Trim(f[static_cast<std::size_t>(field)]).empty(); };
    // Offsets 4, 6 and 8 are parallax, pmRA and pmDec in both forms, which list the same pairs
    // first.
    if (blank(start + 4)) return Missing::Parallax;
    if (blank(start + 6) || blank(start + 8)) return Missing::ProperMotion;
    return Missing::None;
}

}  // namespace

GaiaDR2Star::MissingAstrometry GaiaDR2Star::ArchiveLineMissing(std::string_view line) {
    return Missing(line, ',', kArchiveColumnCount, kArchiveAstrometry);
}

GaiaDR2Star::MissingAstrometry GaiaDR2Star::StoredLineMissing(std::string_view line) {
    return Missing(line, ';', kStoredFieldCount, kStoredAstrometry);
}

void GaiaDR2Star::ComputeSelections(double unitWeightError, double bpFluxOverError, double rpFluxOverError,
                                    double excessFactor) {
    const GaiaDR2Astrometry& a = astrometry_;
    // A zero error leaves the parallax's significance unknown; a tiny one gives an infinite
    // ratio, which passes as it should.
    selectionAFailed_ = a.parallax <= 10.0 || !(a.parallaxError > 0.0) || a.parallax / a.parallaxError <= 10.0 ||
                        bpFluxOverError < 10.0 || rpFluxOverError < 10.0;

    const double g = FixedToReal(magnitudes_.G());
    // G = 19.5 or fainter gives scale 1. G = 14.5 gives e¹ ≈ 2.718, so B fails from a unit weight
    // error of 1.2·2.718 ≈ 3.26.
    const float scale = std::max(1.0f, static_cast<float>(Exp(-0.2 * (g - 19.5))));
    selectionBFailed_ = unitWeightError >= 1.2 * static_cast<double>(scale);

    if (bpFluxOverError < 0.0 || rpFluxOverError < 0.0 || excessFactor < 0.0) {
        selectionCFailed_ = true;
    } else {
        const double c = FixedToReal(magnitudes_.BPMinusRP());
        const double c2 = c * c;
        // With c = BP−RP = 1 the bounds are 1.015 and 1.306, both exclusive.
        selectionCFailed_ = !(1.0 + 0.015 * c2 < excessFactor && excessFactor < 1.3 + 0.006 * c2);
    }
}

std::string GaiaDR2Star::ToLine() const {
    // A record that was never loaded writes nothing.
    if (!loaded_) return std::string();
    std::string line = FormatInt(sourceID_);
    // The five flags go in header order.
    for (bool flag : {matched_, permaReject_, selectionAFailed_, selectionBFailed_, selectionCFailed_}) {
        line += ';';
        line += FlagText(flag);
    }
    AppendStoredFields(line, ids_.ToFields());
    AppendStoredFields(line, astrometry_.ToFields());
    line += ';';
    line += magnitudes_.ToLine();

    // An extra part whose written fields would read back as no data is written as none, so that
    // the line reads back to a record that writes the same line.
    StringList extra(GaiaDR2Extra::kFieldCount);
    if (hasExtra_) {
        StringList fields = extra_.ToFields();
        std::array<std::string_view, GaiaDR2Extra::kFieldCount> views;
        std::copy(fields.begin(), fields.end(), views.begin());
        GaiaDR2Extra readBack;
        // Luminosity 0.00004 as the only data writes "0.0000", which reads as none, so six empty
        // fields are written instead.
        if (readBack.ReadFields(GaiaFields(views), 0) && readBack.HasData()) extra = std::move(fields);
    }
    AppendStoredFields(line, extra);
    return line;
}

bool GaiaDR2Star::FromLine(std::string_view line) {
    LineFields split;
    bool whole = false;
    // As with the archive row, a split failure leaves the record untouched; a line break inside
    // refuses after Clear.
    if (!SplitLine(split, line, ';', kStoredFieldCount, whole)) return false;
    Clear();
    if (!whole) return false;
    const GaiaFields f = split.Items();

    std::int64_t id = 0;
    if (!ParseWhole(f[0], id) || !ids_.ReadFields(f, kStoredIDs) || !astrometry_.ReadFields(f, kStoredAstrometry) ||
        !extra_.ReadFields(f, kStoredExtra) || !magnitudes_.ReadFields(f, kStoredMagnitudes)) {
        Clear();
        return false;
    }

    sourceID_ = id;
    // The flags are taken as stored, not recomputed.
    matched_ = f[1] == "T";
    permaReject_ = f[2] == "T";
    selectionAFailed_ = f[3] == "T";
    selectionBFailed_ = f[4] == "T";
    selectionCFailed_ = f[5] == "T";
    hasExtra_ = extra_.HasData();
    if (!hasExtra_) extra_ = GaiaDR2Extra();
    loaded_ = true;
    return true;
}

std::string GaiaDR2Star::SummaryText() const {
    if (!loaded_) return std::string();
    std::string text;
    // The separation is shown only when positive.
    if (separation_ > 0.0f) text = FormatReal(separation_, 3) + " | ";
    text += IDText();
    text += " | ";
    text += magnitudes_.SummaryText();
    double v = 0.0;
    if (magnitudes_.EstimateV(v)) text += ", Vest: " + FormatReal(v, 2);
    text += "\r\n";
    text += matched_ ? "Matched" : "Unmatched";
    text += " | ";
    if (selectionAFailed_) text += "Fails Selection A | ";
    if (selectionBFailed_) text += "Fails Selection B | ";
    if (selectionCFailed_) text += "Fails Selection C";
    text += "\r\n";
    // The short identifier list.
    text += ids_.NamesText(true);
    text += "\r\n";
    text += astrometry_.PositionText() + " | " + astrometry_.ParallaxText();
    text += "\r\n";
    text += astrometry_.ProperMotionText() + " | " + astrometry_.GalacticText();
    return text;
}

bool GaiaDR2Star::operator==(const GaiaDR2Star& other) const {
    // Parts that are absent are in their cleared state on both sides.
    return loaded_ == other.loaded_ && sourceID_ == other.sourceID_ && hasExtra_ == other.hasExtra_ &&
           ids_ == other.ids_ && astrometry_ == other.astrometry_ && magnitudes_ == other.magnitudes_ &&
           extra_ == other.extra_ && matched_ == other.matched_ && permaReject_ == other.permaReject_ &&
           selectionAFailed_ == other.selectionAFailed_ && selectionBFailed_ == other.selectionBFailed_ &&
           selectionCFailed_ == other.selectionCFailed_ && separation_ == other.separation_;
}

}  // namespace zb
