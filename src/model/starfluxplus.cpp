/*
 * Holds extra photometry of a star (U, B, G, Rc, Ic, J, H and Ks magnitudes, B and Ks errors,
 * Teff, [Fe/H] with its error, log g and two notes), with magnitudes, [Fe/H] and log g as Fixed4
 * integers in ten-thousandths, and turns it into colour texts, colour ranges and a sixteen-field
 * line. Each text setter parses into locals and writes its fields only once all checks pass;
 * values are stored rounded to 0.001 (magnitudes, errors) or 0.01 ([Fe/H], log g), halves away
 * from zero. AppendLine re-checks every value on output and writes an out-of-range one as none or
 * 0, and FromLine reads the fields back in the same order through the setters. SetFromSimbad fills
 * values from a fetched page and keeps those the page lacks.
 */
#include "starfluxplus.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "df_strings.h"
#include "fieldsplitter.h"
#include "newlocation.h"
#include "utilities.h"

namespace zb {

namespace {

constexpr Fixed4 kMagLow = -450000;   // -45.0
constexpr Fixed4 kMagHigh = 400000;   // +40.0
constexpr Fixed4 kErrorMax = 99990;   // 9.999, the largest error the line can hold
constexpr Fixed4 kFeHMax = 99900;     // 9.99
// Used as the high end of a colour range when the band has no error, so that the range is open
// upwards.
constexpr Fixed4 kColourNone = 999000;  // 99.9: open upper end of a colour range
constexpr Fixed4 kAbsoluteNone = 990000;    // 99.0
constexpr std::int32_t kTeffMax = StarFluxPlus::kTeffMax;

constexpr Fixed4 kUnit3 = 10;   // 0.001 in ten-thousandths
constexpr Fixed4 kUnit2 = 100;  // 0.01

// v rounded to a multiple of unit, halves away from zero. False when the result would not fit.
bool RoundToUnit(Fixed4 v, Fixed4 unit, Fixed4& out) {
    // Division truncates toward zero and r keeps v's sign, so the bump goes away from zero: 12345
    // at unit 10 gives 12350, -12345 gives -12350, and 12344 gives 12340.
    Fixed4 q = v / unit;
    const Fixed4 r = v % unit;
    if (2 * (r < 0 ? -r : r) >= unit) q += (v < 0) ? -1 : 1;
    // Checks that q * unit fits before multiplying; out is written only after that check.
    if (q > std::numeric_limits<Fixed4>::max() / unit || q < std::numeric_limits<Fixed4>::min() / unit) return false;
    out = q * unit;
    return true;
}

// Fixed notation with 2 or 3 decimals, exact, halves away from zero; never "-0.00".
std::string FixedText(Fixed4 v, int decimals) {
    const std::uint64_t unit = decimals == 3 ? 10 : 100;
    const std::uint64_t scale = decimals == 3 ? 1000 : 100;
    const bool negative = v < 0;
    // The absolute value is formed as -(v + 1) + 1 so that negating the most negative Fixed4
    // cannot overflow.
    const std::uint64_t a = negative ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
    // q is |v| rounded to whole 0.001 or 0.01 steps; its quotient and remainder by scale give the
    // integer part and the decimals. Example: -12345 with 3 decimals gives q 1235, so "-1.235".
    const std::uint64_t q = a / unit + ((a % unit) * 2 >= unit ? 1 : 0);
    std::string out;
    // A negative value that rounds to zero, such as -4 at 3 decimals, has q 0 and prints "0.000"
    // without a sign.
    if (negative && q != 0) out.push_back('-');
    out += FormatInt(static_cast<long long>(q / scale));
    out.push_back('.');
    std::string frac = FormatInt(static_cast<long long>(q % scale));
    // Pads the fraction with leading zeros: q 1005 at 3 decimals prints "1.005", not "1.5".
    out.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
    out += frac;
    return out;
}

// As FixedText, with "+" in front unless the text is negative.
std::string SignedText(Fixed4 v, int decimals) {
    std::string text = FixedText(v, decimals);
    // Zero gets a plus as well: 0 at 2 decimals gives "+0.00".
    if (text.front() != '-') text.insert(text.begin(), '+');
    return text;
}

// An error of a magnitude at 0.001, from 0 to 9.999.
bool CheckedError(Fixed4 value, Fixed4& out) {
    Fixed4 r = 0;
    // The sign is tested after rounding, so -4 (which rounds to 0) still passes as an error of 0.
    if (!RoundToUnit(value, kUnit3, r) || r < 0 || r > kErrorMax) return false;
    out = r;
    return true;
}

bool ParseError(std::string_view text, Fixed4& out) {
    Fixed4 v = 0;
    return ParseInt64(text, v) && CheckedError(v, out);
}

// [Fe/H] and its error at 0.01.
bool CheckedFeH(Fixed4 value, Fixed4& out) {
    Fixed4 r = 0;
    if (!RoundToUnit(value, kUnit2, r) || r < -kFeHMax || r > kFeHMax) return false;
    out = r;
    return true;
}

bool CheckedFeHError(Fixed4 value, Fixed4& out) {
    Fixed4 r = 0;
    if (!RoundToUnit(value, kUnit2, r) || r < 0 || r > kFeHMax) return false;
    out = r;
    return true;
}

// A note goes into one ";"-separated field of one line: ";" becomes "," and line breaks
// become spaces, so the line keeps its field count and old files stay as they are.
std::string CleanNote(std::string_view note) {
    // Example: "a;b\r\nc" becomes "a,b  c", one space for each of CR and LF.
    std::string out(note);
    for (char& c : out) {
        if (c == ';') c = ',';
        else if (c == '\r' || c == '\n') c = ' ';
    }
    return out;
}

// A magnitude as the line holds it: what ParseMagnitude cannot read back is written as none.
std::string LineMagnitude(Fixed4 v) {
    // CheckedMagnitude sets stored to kFixedNone itself when the value fails, so its result need
    // not be tested here.
    Fixed4 stored = kFixedNone;
    StarFluxPlus::CheckedMagnitude(v, stored);
    return StarFluxPlus::MagnitudeText(stored);
}

// A magnitude with its error as the line holds them: an error goes only with a known magnitude.
void LineMagnitudeWithError(Fixed4 mag, Fixed4 error, std::string& magText, std::string& errorText) {
    Fixed4 stored = kFixedNone;
    Fixed4 storedError = 0;
    // The error is checked only for a magnitude that passes; an unknown magnitude and an unusable
    // error both give an error of 0.
    if (StarFluxPlus::CheckedMagnitude(mag, stored) && !CheckedError(error, storedError)) storedError = 0;
    magText = StarFluxPlus::MagnitudeText(stored);
    errorText = FixedText(storedError, 3);
}

std::string RangeText(std::string_view label, Fixed4 low, Fixed4 high) {
    std::string text(label);
    const std::string lowText = FixedText(low, 3);
    text += lowText;
    // The high end is printed only when KnownUpTo90 accepts it; a high end that prints the same as
    // the low one is dropped, so an error that rounds away leaves a single value.
    if (KnownUpTo90(high)) {
        const std::string highText = FixedText(high, 3);
        if (highText != lowText) text += " to " + highText;
    }
    return text;
}

}  // namespace

// ---- Queries and texts -----------------------------------------------------------------

std::string StarFluxPlus::MagnitudeText(Fixed4 value) {
    // An unknown magnitude and one whose rounding would overflow both print as "+99.999".
    if (!IsKnownMagnitude(value)) return "+99.999";
    Fixed4 rounded = 0;
    // Rounded first so that a value just below zero is written "+00.000", not "-00.000".
    if (!RoundToUnit(value, kUnit3, rounded)) return "+99.999";
    return FormatSignedFixedPoint(rounded, false);
}

std::string StarFluxPlus::BErrText() const { return FixedText(bError_, 3); }
std::string StarFluxPlus::KsErrText() const { return FixedText(ksError_, 3); }
std::string StarFluxPlus::TeffText() const { return FormatInt(teff_); }
std::string StarFluxPlus::FeHText() const { return SignedText(feh_, 2); }
std::string StarFluxPlus::FeHErrText() const { return FixedText(fehError_, 2); }
std::string StarFluxPlus::LogGText() const { return SignedText(logG_, 2); }

// ---- Setters ---------------------------------------------------------------------------

bool StarFluxPlus::ParseMagnitude(std::string_view text, Fixed4& value) {
    Fixed4 v = 0;
    if (!ParseInt64(text, v)) return false;
    // kFixedNone is accepted whatever its value; any other value must lie within -45 to +40.
    if (v != kFixedNone && (v < kMagLow || v > kMagHigh)) return false;
    value = v;
    return true;
}

namespace {

// ParseMagnitude, kept at 0.001 (the bounds are whole thousandths, so the range holds).
bool ParseStoredMagnitude(std::string_view text, Fixed4& value) {
    Fixed4 v = 0;
    if (!StarFluxPlus::ParseMagnitude(text, v)) return false;
    return RoundToUnit(v, kUnit3, value);
}

bool SetMagnitude(std::string_view text, Fixed4& field) {
    return ParseStoredMagnitude(text, field);
}

bool SetMagnitudeWithError(std::string_view magText, std::string_view errText, Fixed4& mag, Fixed4& error) {
    Fixed4 m = 0;
    Fixed4 e = 0;
    if (!ParseStoredMagnitude(magText, m) || !ParseError(errText, e)) return false;
    // A nonzero error needs a known magnitude, while a zero error may go with any; both fields are
    // written together, only after both checks pass.
    if (e != 0 && !StarFluxPlus::IsKnownMagnitude(m)) return false;
    mag = m;
    error = e;
    return true;
}

}  // namespace

bool StarFluxPlus::SetUText(std::string_view text) {
    ChangeGuard guard(*this);
    return SetMagnitude(text, u_);
}
bool StarFluxPlus::SetG1Text(std::string_view text) {
    ChangeGuard guard(*this);
    return SetMagnitude(text, g1_);
}
bool StarFluxPlus::SetRcText(std::string_view text) {
    ChangeGuard guard(*this);
    return SetMagnitude(text, rc_);
}
bool StarFluxPlus::SetIcText(std::string_view text) {
    ChangeGuard guard(*this);
    return SetMagnitude(text, ic_);
}
bool StarFluxPlus::SetJText(std::string_view text) {
    ChangeGuard guard(*this);
    return SetMagnitude(text, j_);
}
bool StarFluxPlus::SetHText(std::string_view text) {
    ChangeGuard guard(*this);
    return SetMagnitude(text, h_);
}

bool StarFluxPlus::SetBText(std::string_view magnitudeText, std::string_view errorText) {
    ChangeGuard guard(*this);
    return SetMagnitudeWithError(magnitudeText, errorText, b_, bError_);
}

bool StarFluxPlus::SetKsText(std::string_view magnitudeText, std::string_view errorText) {
    ChangeGuard guard(*this);
    return SetMagnitudeWithError(magnitudeText, errorText, ks_, ksError_);
}

bool StarFluxPlus::SetTeffText(std::string_view text) {
    ChangeGuard guard(*this);
    // After trimming, only an optional '+' followed by digits is taken, so signs, decimals and
    // exponents are refused; "+5800" gives 5800 and "0" is accepted.
    const std::string t = Trim(text);
    std::string_view digits = t;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
    }
    std::int64_t v = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // from_chars reports a value too large for 64 bits as an error, so an overlong digit string is
    // refused rather than wrapped.
    if (res.ec != std::errc() || v > kTeffMax) return false;
    teff_ = static_cast<std::int32_t>(v);
    return true;
}

bool StarFluxPlus::SetFeHText(std::string_view fehText, std::string_view errorText) {
    ChangeGuard guard(*this);
    Fixed4 f = 0;
    Fixed4 e = 0;
    // Both texts must parse and both must pass their range checks before either field is written.
    if (!ParseInt64Pair(fehText, errorText, f, e)) return false;
    Fixed4 fr = 0;
    Fixed4 er = 0;
    if (!CheckedFeH(f, fr) || !CheckedFeHError(e, er)) return false;
    feh_ = fr;
    fehError_ = er;
    return true;
}

bool StarFluxPlus::SetLogGText(std::string_view text) {
    ChangeGuard guard(*this);
    Fixed4 v = 0;
    // Unlike [Fe/H], no range applies; logG_ is written only when rounding succeeds, so a refused
    // text keeps the old log g.
    if (IsBlank(text) || !ParseInt64(text, v)) return false;
    return RoundToUnit(v, kUnit2, logG_);
}

// ---- Derived values --------------------------------------------------------------------

bool StarFluxPlus::BMinusVRange(double v, Fixed4& low, Fixed4& high) const {
    // A V above 99 counts as no V. With no B error the range is open: low is B−V and high is
    // kColourNone.
    if (v > 99 || !HasB()) return false;
    const Fixed4 fv = RealToFixed(v);
    if (bError_ == 0) {
        low = CheckedSub(b_, fv);
        high = kColourNone;
    } else {
        // With an error, B−err and B+err give the two ends: B 1.500 ± 0.020 and V 1.000 give 0.480
        // to 0.520.
        const Fixed4 l = CheckedSub(CheckedSub(b_, bError_), fv);
        high = CheckedSub(CheckedAdd(b_, bError_), fv);
        low = l;
    }
    return true;
}

bool StarFluxPlus::VMinusKsRange(double v, Fixed4& low, Fixed4& high) const {
    if (v > 99 || !HasKs()) return false;
    const Fixed4 fv = RealToFixed(v);
    if (ksError_ == 0) {
        low = CheckedSub(fv, ks_);
        high = kColourNone;
    } else {
        // Ks is subtracted, so its larger value gives the low end: V 5.000 with Ks 3.000 ± 0.050
        // gives 1.950 to 2.050.
        const Fixed4 l = CheckedSub(fv, CheckedAdd(ks_, ksError_));
        high = CheckedSub(fv, CheckedSub(ks_, ksError_));
        low = l;
    }
    return true;
}

bool StarFluxPlus::VMinusRc(double v, Fixed4& out) const {
    if (v > 99 || !HasRc()) return false;
    out = CheckedSub(RealToFixed(v), rc_);
    return true;
}

bool StarFluxPlus::VMinusIc(double v, Fixed4& out) const {
    if (v > 99 || !HasIc()) return false;
    out = CheckedSub(RealToFixed(v), ic_);
    return true;
}

bool StarFluxPlus::JMinusKs(Fixed4& out) const {
    // Tests both bands with KnownUpTo90, whereas the other colours use the Has checks.
    if (!KnownUpTo90(j_) || !KnownUpTo90(ks_)) return false;
    out = CheckedSub(j_, ks_);
    return true;
}

bool StarFluxPlus::AbsoluteKsRange(double parallax, Fixed4& low, Fixed4& high) const {
    // The negated test also refuses a NaN parallax. The low end comes from the brighter Ks−err and
    // the high end from Ks+err; without an error the high end is kAbsoluteNone.
    if (!(parallax > 0) || !HasKs()) return false;
    const Fixed4 l = RealToFixed(AbsoluteMagnitude(FixedToReal(CheckedSub(ks_, ksError_)), parallax));
    const Fixed4 h2 = ksError_ == 0
                          ? kAbsoluteNone
                          : RealToFixed(AbsoluteMagnitude(FixedToReal(CheckedAdd(ks_, ksError_)), parallax));
    low = l;
    high = h2;
    return true;
}

// ---- Colour texts ----------------------------------------------------------------------

std::string StarFluxPlus::UMinusBText() const {
    // Empty when either band is missing; with a B error the ends flip as in V−Ks, U−(B+err) being
    // the low end and U−(B−err) the high one.
    if (!HasU() || !HasB()) return {};
    if (bError_ == 0) return "U\u2212B: " + FixedText(CheckedSub(u_, b_), 3);
    return "U\u2212B: " + FixedText(CheckedSub(u_, CheckedAdd(b_, bError_)), 3) + " to " +
           FixedText(CheckedSub(u_, CheckedSub(b_, bError_)), 3);
}

std::string StarFluxPlus::BMinusVText(double v) const {
    Fixed4 low = 0;
    Fixed4 high = 0;
    if (!BMinusVRange(v, low, high)) return {};
    return RangeText("B\u2212V: ", low, high);
}

std::string StarFluxPlus::VMinusKText(double v) const {
    Fixed4 low = 0;
    Fixed4 high = 0;
    if (!VMinusKsRange(v, low, high)) return {};
    return RangeText("V\u2212K: ", low, high);
}

std::string StarFluxPlus::VMinusIText(double v) const {
    Fixed4 out = 0;
    if (!VMinusIc(v, out)) return {};
    return "V\u2212I: " + FixedText(out, 3);
}

std::string StarFluxPlus::IMinusKText() const {
    if (!HasIc() || !HasKs()) return {};
    return "I\u2212K: " + FixedText(CheckedSub(ic_, ks_), 3);
}

std::string StarFluxPlus::JMinusHText() const {
    if (!HasJ() || !HasH()) return {};
    return "J\u2212H: " + FixedText(CheckedSub(j_, h_), 3);
}

std::string StarFluxPlus::HMinusKText() const {
    if (!HasH() || !HasKs()) return {};
    return "H\u2212K: " + FixedText(CheckedSub(h_, ks_), 3);
}

std::string StarFluxPlus::JMinusKText() const {
    Fixed4 out = 0;
    if (!JMinusKs(out)) return {};
    return "J\u2212K: " + FixedText(out, 3);
}

// ---- Fill and file ---------------------------------------------------------------------

bool StarFluxPlus::CheckedMagnitude(Fixed4 value, Fixed4& field) {
    Fixed4 r = 0;
    // Writes field in both cases, the rounded value on success and kFixedNone otherwise, which
    // LineMagnitude relies on.
    if (value >= kMagLow && value <= kMagHigh && RoundToUnit(value, kUnit3, r)) {
        field = r;
        return true;
    }
    field = kFixedNone;
    return false;
}

bool StarFluxPlus::CheckedMagnitudeError(Fixed4 value, Fixed4& field) {
    // On failure field becomes 0, the no-error value.
    if (CheckedError(value, field)) return true;
    field = 0;
    return false;
}

int StarFluxPlus::SetFromSimbad(const SimbadPhotometry& page, bool skipUBTeff) {
    ChangeGuard guard(*this);
    int n = 0;
    // A band the page lacks keeps what the record already has.
    auto take = [&n](Fixed4 value, Fixed4& field) {
        Fixed4 stored = kFixedNone;
        // take reports whether the band was stored, so an error is taken only for a B or Ks that
        // was.
        if (!CheckedMagnitude(value, stored)) return false;
        field = stored;
        ++n;
        return true;
    };
    // A newly taken magnitude brings its own error (0 when the page has none usable).
    auto takeError = [&n](Fixed4 value, Fixed4& field) {
        Fixed4 stored = 0;
        if (!CheckedError(value, stored)) stored = 0;
        // The old error is replaced even by 0, but only a nonzero error counts toward n.
        field = stored;
        if (stored != 0) ++n;
    };

    // skipUBTeff leaves U, B with its error, and Teff as they are.
    if (!skipUBTeff) {
        take(page.u, u_);
        if (take(page.b, b_)) takeError(page.bError, bError_);
    }
    take(page.g, g1_);
    take(page.r, rc_);
    take(page.i, ic_);
    take(page.j, j_);
    take(page.h, h_);
    if (take(page.k, ks_)) takeError(page.kError, ksError_);

    if (!skipUBTeff && page.teffCount > 0 && std::isfinite(page.teffMean)) {
        const double rounded = std::round(page.teffMean);
        // Teff must round into 1..kTeffMax; a mean of 5799.6 from 4 values with text t gives 5800
        // and the note "t (5800) [4]", while with fewer than 3 values the note is the cleaned text
        // alone.
        if (rounded >= 1 && rounded <= kTeffMax) {
            teff_ = static_cast<std::int32_t>(rounded);
            std::string note = CleanNote(page.teffText);
            if (page.teffCount >= 3) note += " (" + FormatInt(teff_) + ") [" + FormatInt(page.teffCount) + "]";
            teffNote_ = std::move(note);
            ++n;
        }
    }

    // [Fe/H] with its error and log g are stored when valid but do not count toward n.
    if (page.hasFeH) {
        Fixed4 f = 0;
        Fixed4 e = 0;
        if (CheckedFeH(page.feh, f) && CheckedFeHError(page.fehError, e)) {
            feh_ = f;
            fehError_ = e;
            fehNote_ = CleanNote(page.fehText);
        }
    }

    if (page.logG != kLogGNone) {
        Fixed4 g = 0;
        if (RoundToUnit(page.logG, kUnit2, g)) logG_ = g;
    }
    // n counts the magnitudes taken, their nonzero errors and Teff.
    return n;
}

std::string StarFluxPlus::ToLine() const {
    std::string line;
    line.reserve(160 + teffNote_.size() + fehNote_.size());
    AppendLine(line);
    return line;
}

void StarFluxPlus::AppendLine(std::string& out) const {
    std::string bText, bErrText, ksText, ksErrText;
    LineMagnitudeWithError(b_, bError_, bText, bErrText);
    LineMagnitudeWithError(ks_, ksError_, ksText, ksErrText);

    // Each stored value is re-checked so the line holds only what FromLine accepts: an [Fe/H] out
    // of range becomes kFeHNone, its error 0, an unroundable log g kLogGNone, and a Teff outside
    // 0..kTeffMax 0.
    Fixed4 fehOut = kFeHNone;
    if (!CheckedFeH(feh_, fehOut)) fehOut = kFeHNone;
    Fixed4 fehErrOut = 0;
    if (!CheckedFeHError(fehError_, fehErrOut)) fehErrOut = 0;
    Fixed4 logGOut = kLogGNone;
    if (!RoundToUnit(logG_, kUnit2, logGOut)) logGOut = kLogGNone;
    const std::int32_t teffOut = (teff_ >= 0 && teff_ <= kTeffMax) ? teff_ : 0;

    bool first = true;
    auto add = [&](std::string_view field) {
        if (!first) out.push_back(';');
        first = false;
        out.append(field);
    };
    // Sixteen fields in this order: U, B, B error, Rc, Ic, J, H, Ks, Teff, Teff note, [Fe/H], its
    // error, [Fe/H] note, Ks error, log g, G; FromLine gives defaults for the last three when a
    // line stops short of them.
    add(LineMagnitude(u_));
    add(bText);
    add(bErrText);
    add(LineMagnitude(rc_));
    add(LineMagnitude(ic_));
    add(LineMagnitude(j_));
    add(LineMagnitude(h_));
    add(ksText);
    add(FormatInt(teffOut));
    // Notes are cleaned again on output, whichever route put them into the record.
    add(CleanNote(teffNote_));
    add(SignedText(fehOut, 2));
    add(FixedText(fehErrOut, 2));
    add(CleanNote(fehNote_));
    add(ksErrText);
    add(SignedText(logGOut, 2));
    add(LineMagnitude(g1_));
}

bool StarFluxPlus::FromLine(std::string_view line) {
    ChangeGuard guard(*this);
    const auto items = SplitStrictFields<16>(line, ';');
    // Thirteen fields are the fewest accepted; the Ks error defaults to "0" and log g to a fixed
    // text when their fields are absent, and G is read only from a sixteenth field.
    if (items.size() < 13) return false;
    if (items.size() >= 16 && !SetG1Text(items[15])) return false;
    const std::string_view logGText = items.size() >= 15 ? std::string_view(items[14]) : std::string_view("-9.99");
    const std::string_view ksErrText = items.size() >= 14 ? std::string_view(items[13]) : std::string_view("0");

    if (!SetUText(items[0])) return false;
    if (!SetBText(items[1], items[2])) return false;
    if (!SetRcText(items[3])) return false;
    if (!SetIcText(items[4])) return false;
    if (!SetJText(items[5])) return false;
    if (!SetHText(items[6])) return false;
    if (!SetKsText(items[7], ksErrText)) return false;
    if (!SetTeffText(items[8])) return false;
    // The notes are taken as the field reads, without CleanNote.
    teffNote_ = items[9];
    if (!SetFeHText(items[10], items[11])) return false;
    fehNote_ = items[12];
    SetLogGText(logGText);  // a bad log g keeps the old value
    return true;
}

}  // namespace zb
