/*
 * Turns spectral-type texts into a class letter, a fractional subtype and a luminosity-class code,
 * and holds the magnitude inputs and derived estimates of a star. ParseSpectralType resets the
 * parse state first. It sends texts starting with "D" to ParseWhiteDwarf; every other text goes
 * through ParsePrefixAndClass, ParseSubtype and ParseLuminosityClass in that order, and each of
 * these consumes the front of one working string. Each failure path shown ends in FailParse, so
 * only the error code remains. SaveInputs keeps an immutable snapshot of the inputs, and
 * RestoreInputs copies it back and recomputes V luminosity and sigma T^4 from it.
 */
#include "starestimator.h"

#include <array>

#include "df_strings.h"
#include "estbasics.h"

namespace zb {

namespace {

constexpr std::array<const char*, kLumCodeCount> kLumClassNames = {
    "??", "0", "Ia", "Iab", "Ib", "II", "III", "III-IV", "IV", "IV-V", "V", "V-VI", "VI", "WD", "esd", "usd", "PMS"};

// A text starting with one of these letters fails with kSptUnsupportedClass before any prefix is
// tried.
constexpr std::string_view kUnsupportedClasses = "WCSNR";
// A leading letter from this set must begin one of the prefixes "sd", "esd", "usd", "d", "g" or
// "c"; an "s", "e" or "u" that begins none of them fails as a bad class.
constexpr std::string_view kPrefixStarts = "cdgseu";
constexpr std::string_view kClassLetters = "OBAFGKMLTY";
constexpr std::string_view kDigits = "0123456789";
constexpr std::string_view kDigitsAndPoint = "0123456789.";
constexpr std::string_view kSubtypeChars = "0123456789./-+";
// The luminosity class runs up to the first character outside this set; the rest of the text is
// only used for the "Ia" followed by "e" case.
constexpr std::string_view kLumClassChars = "IV/-+ab0";

bool IsOneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

const char* LumClassName(int code) {
    if (code < 0 || code >= kLumCodeCount) return kLumClassNames[0];
    return kLumClassNames[static_cast<std::size_t>(code)];
}

EstimationParser::EstimationParser() { ResetParse(); }

void EstimationParser::ResetParse() {
    parsed_ = false;
    errorCode_ = kSptNoError;
    // 'X' and -1 mean no class and no subtype; FailParse writes the same markers.
    classLetter_ = 'X';
    subtype_ = -1.0;
    lumCode_ = kLumNone;
    teffA_ = kEstimateNone;
    sigmaTA4_ = kEstimateNone;
}

void EstimationParser::ResetEstimates() {
    absV_ = absKs_ = absJ_ = absH_ = absIc_ = absB_ = kAbsMagnitudeNone;
    ksUnreliable_ = false;
    vLuminosity_ = kEstimateNone;
    teffB_ = kEstimateNone;
    sigmaTB4_ = kEstimateNone;
    bandIntegral_ = kEstimateNone;
    luminosity_ = kEstimateNone;
    radius_ = kEstimateNone;
    mass_ = kEstimateNone;
}

// V must be known, and so must the second band; Ks must also not be flagged unreliable, and any
// other SecondBand value means J.
bool EstimationParser::UsableMagnitudes(SecondBand second) const {
    if (!KnownUpTo90(absV_)) return false;
    if (second == SecondBand::Ks) return KnownUpTo90(absKs_) && !ksUnreliable_;
    return KnownUpTo90(absJ_);
}

void EstimationParser::SaveInputs() {
    // The snapshot is const, so a later SaveInputs replaces the pointer rather than changing what
    // earlier holders of it see.
    saved_ = std::make_shared<const SavedInputs>(
        SavedInputs{absV_, absKs_, absB_, absJ_, absH_, absIc_, spectralType_, teffA_});
}

void EstimationParser::RestoreInputs(bool reestimate) {
    // Without a SaveInputs the inputs a new estimator has come back.
    const SavedInputs none;
    const SavedInputs& saved = saved_ ? *saved_ : none;
    absV_ = saved.absV;
    absKs_ = saved.absKs;
    absB_ = saved.absB;
    absJ_ = saved.absJ;
    absH_ = saved.absH;
    absIc_ = saved.absIc;
    spectralType_ = saved.spectralType;
    teffA_ = saved.teffA;
    // Derived values follow the restored inputs, never the trial ones.
    vLuminosity_ = KnownUpTo90(absV_) ? LuminosityFromAbsV(absV_) : kEstimateNone;
    // Sigma T^4 is only derived for a positive Teff; zero or negative gives kEstimateNone.
    sigmaTA4_ = teffA_ > 0.0 ? SigmaT4(teffA_) : kEstimateNone;
    if (reestimate) (void)Estimate();
}

// A trailing "J" is dropped, and "J?" becomes "?": "M3VJ?" gives "M3V?". Answers true only when
// something was removed; texts under two characters are never changed.
bool EstimationParser::StripPairMarker() {
    if (spectralType_.size() < 2) return false;
    if (spectralType_.ends_with("J?")) {
        spectralType_.erase(spectralType_.size() - 2);
        spectralType_ += '?';
        return true;
    }
    if (spectralType_.back() != 'J') return false;
    spectralType_.pop_back();
    return true;
}

// A pair whose parts are still uncertain keeps its place in the type text as "?".
void EstimationParser::MarkPairUnsure() {
    for (char& c : spectralType_) {
        if (c == 'J') c = '?';
    }
}

// A failed parse leaves nothing half-parsed behind: only the error code tells what happened.
bool EstimationParser::FailParse(std::uint8_t error) {
    parsed_ = false;
    errorCode_ = error;
    classLetter_ = 'X';
    subtype_ = -1.0;
    lumCode_ = kLumNone;
    return false;
}

bool EstimationParser::ParseSpectralType(std::string_view text, bool young) {
    ResetParse();
    // These length checks keep text.front() and text[1], which are read later, inside the text.
    if (text.empty()) return FailParse(kSptEmpty);
    if (text.size() == 1) return FailParse(kSptTooShort);
    // A failed white-dwarf parse goes through FailParse, which puts the luminosity code back to
    // none.
    if (text.front() == 'D') {
        lumCode_ = kLumWhiteDwarf;
        return ParseWhiteDwarf(text);
    }
    std::string rest(text);
    if (!ParsePrefixAndClass(rest)) return false;
    if (rest.empty()) return FailParse(kSptTooShort);
    if (!ParseSubtype(rest)) return FailParse(kSptBadSubtype);
    if (!ParseLuminosityClass(rest)) return FailParse(kSptBadLuminosityClass);
    // Young overrides any class that was parsed: "K5V" with young set gives the pre-main-sequence
    // code.
    if (young) lumCode_ = kLumPreMainSequence;
    parsed_ = true;
    return true;
}

// "DA2.5": class letter A, temperature index 2.5; "D9" keeps class X.
bool EstimationParser::ParseWhiteDwarf(std::string_view text) {
    // The search starts after "D", so a digit right after it (p == 1) leaves class X. Unlike
    // ordinary subtypes, the index has no upper bound.
    const std::size_t p = text.find_first_of(kDigitsAndPoint, 1);
    if (p != 1) classLetter_ = text[1];
    if (p == std::string_view::npos) return FailParse(kSptTooShort);
    std::size_t end = text.find_first_not_of(kDigitsAndPoint, p);
    if (end == std::string_view::npos) end = text.size();
    double index = 0.0;
    if (!ParseReal(text.substr(p, end - p), index) || index < 0.0) return FailParse(kSptBadSubtype);
    subtype_ = index;
    parsed_ = true;
    errorCode_ = kSptNoError;
    return true;
}

bool EstimationParser::ParsePrefixAndClass(std::string& rest) {
    // This check runs before the prefixes, so a text starting with one of these letters never
    // reaches the prefix handling.
    if (IsOneOf(rest.front(), kUnsupportedClasses)) return FailParse(kSptUnsupportedClass);
    if (IsOneOf(rest.front(), kPrefixStarts)) {
        std::size_t drop = 1;
        if (rest.starts_with("sd")) {
            lumCode_ = kLumVI;
            drop = 2;
        } else if (rest.starts_with("esd")) {
            lumCode_ = kLumExtremeSubdwarf;
            drop = 3;
        } else if (rest.starts_with("usd")) {
            lumCode_ = kLumUltraSubdwarf;
            drop = 3;
        } else if (rest.front() == 'd') {
            lumCode_ = kLumV;
        } else if (rest.front() == 'g') {
            lumCode_ = kLumIII;
        } else if (rest.front() == 'c') {
            lumCode_ = kLumIb;
        } else {
            return FailParse(kSptBadClass);
        }
        rest.erase(0, drop);
        if (rest.empty()) return FailParse(kSptTooShort);
    }
    if (!IsOneOf(rest.front(), kClassLetters)) return FailParse(kSptBadClass);
    classLetter_ = rest.front();
    // Anything between the class letter and the first digit is dropped with the letter.
    const std::size_t digit = rest.find_first_of(kDigits);
    if (digit != std::string::npos && digit > 1) {
        rest.erase(0, digit);
    } else {
        rest.erase(0, 1);
    }
    return true;
}

// "K3-4" and "M5/6" give the mean of both ends, "G8+" adds half a subtype.
bool EstimationParser::ParseSubtype(std::string& rest) {
    const std::size_t from = rest.starts_with('-') ? 1 : 0;
    // A result of e == 0 means the text has no subtype character at its front, as in "V"; this
    // fails.
    const std::size_t e = rest.find_first_not_of(kSubtypeChars, from);
    std::string number;
    if (e == std::string::npos) {
        number = Trim(rest);
        rest.clear();
    } else if (e == 0) {
        return false;
    } else {
        number = Trim(std::string_view(rest).substr(0, e));
        rest = Trim(std::string_view(rest).substr(e));
    }
    if (number.empty()) return false;
    double value = 0.0;
    // "K3-4" splits at 1 into 3 and 4, giving 3.5. "G8+" gives 8.5, while "9.5+" gives 10 and is
    // rejected by the range check below.
    const std::size_t g = number.find_first_of("/-");
    if (g != std::string::npos) {
        const std::string low = Trim(std::string_view(number).substr(0, g));
        const std::string high = Trim(std::string_view(number).substr(g + 1));
        double a = 0.0;
        double b = 0.0;
        if (low.empty() || high.empty() || !ParseRealPair(low, high, a, b)) return false;
        value = (a + b) / 2.0;
    } else if (number.back() == '+') {
        number.pop_back();
        if (!ParseReal(number, value)) return false;
        value += 0.5;
    } else if (!ParseReal(number, value)) {
        return false;
    }
    // Written as a negation, this check also rejects NaN.
    if (!(value >= 0.0 && value < 10.0)) return false;
    subtype_ = value;
    return true;
}

bool EstimationParser::ParseLuminosityClass(const std::string& rest) {
    // When e == 0 the text starts outside the set; cls stays empty and the class is defaulted
    // below.
    const std::size_t e = rest.find_first_not_of(kLumClassChars);
    std::string cls;
    std::string_view after;
    if (e == std::string::npos) {
        cls = Trim(rest);
    } else if (e > 0) {
        cls = Trim(std::string_view(rest).substr(0, e));
        after = std::string_view(rest).substr(e);
    }
    if (cls.empty()) {
        // A prefix code such as the VI from "sd" is kept; with no prefix the class defaults to V.
        if (lumCode_ == kLumNone) lumCode_ = kLumV;
        return true;
    }
    std::uint8_t code = kLumNone;
    // Order matters: the tests containing "IV" and "III" come before the tests for "VII", "VI" and
    // "V", so "IV" is never read as V. "VII" contains neither "III" nor "IV", so it reaches the
    // white-dwarf test before the "VI" test.
    if (EqualsAnyOf(cls, {"Ia0", "Ia+", "Ia-0", "Ia/0", "0-Ia", "0", "0/Ia"})) {
        code = kLumHypergiant;
    } else if (cls == "Ia" && after.starts_with('e')) {
        code = kLumHypergiant;
    } else if (EqualsAnyOf(cls, {"Ia", "Ia-Iab", "Ia/ab"})) {
        code = kLumIa;
    } else if (EqualsAnyOf(cls, {"Iab", "I", "Ia-Ib"})) {
        code = kLumIab;
    } else if (EqualsAnyOf(cls, {"Ib", "Iab-Ib", "Iab-b"})) {
        code = kLumIb;
    } else if (EqualsAnyOf(cls, {"Ib-II", "Ib-IIa", "IIa", "II", "IIab", "IIb", "I-III"})) {
        code = kLumII;
    } else if (Contains(cls, "IV") && Contains(cls, "III")) {
        code = kLumIIIIV;
    } else if (Contains(cls, "III")) {
        code = kLumIII;
    } else if (EqualsAnyOf(cls, {"IV/V", "IV-V", "IVa-V", "IVa/V", "V/IV", "V-IV", "V-IVa", "V/IVa"})) {
        code = kLumIVV;
    } else if (Contains(cls, "IV")) {
        code = kLumIV;
    } else if (Contains(cls, "VII")) {
        code = kLumWhiteDwarf;
    } else if (EqualsAnyOf(cls, {"V/VI", "V-VI", "VI-V", "VI/V", "Vb/VI", "Vb-VI"})) {
        code = kLumVVI;
    } else if (Contains(cls, "VI")) {
        code = kLumVI;
    } else if (Contains(cls, "V")) {
        code = kLumV;
    } else {
        return false;
    }
    lumCode_ = code;
    return true;
}

}  // namespace zb

namespace zb {

// The clone is built by EstimationParser's copy constructor, so it starts from this object's parse
// state, estimates and saved-input pointer.
std::unique_ptr<StarEstimates> EstimationParser::Clone() const { return std::make_unique<EstimationParser>(*this); }

}  // namespace zb
