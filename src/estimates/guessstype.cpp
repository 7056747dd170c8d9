/*
 * Turns a star's parallax, V, extra photometry and Gaia magnitudes into spectral-type look-ups,
 * one recommended type and a text report. Setup derives everything into in_ once. Guess then fills
 * one TypeGuess per look-up: magnitudes, colours (young tables when young), the recommendation,
 * and photometric parallaxes for stars that are not young. ReportText only reads those members, so
 * the calls must come in the order Setup, Guess, ReportText.
 */
#include "guessstype.h"

#include <string>
#include <utility>

#include "df_strings.h"
#include "estbasics.h"
#include "fluxlookup.h"
#include "gaiadr2base.h"
#include "newlocation.h"
#include "starestimator.h"
#include "starfluxplus.h"
#include "sptfluxest.h"
#include "utilities.h"
#include "zb_units.h"

namespace zb {

namespace {

// J-Ks above which the note calls the colour high, and above which very high.
constexpr Fixed4 kHighJK = 8500;
constexpr Fixed4 kVeryHighJK = 10200;
// Below this V-Ks the recommendation comes from B-V.
constexpr Fixed4 kRedVK = 33000;
// A single type text is at most this long ("M3.5V"); longer ones are ranges or pairs.
constexpr std::size_t kSingleTypeLength = 5;

// The unshifted look-up, then "/" and the shifted one when both were found and differ.
TypeGuess JoinShifted(const TypeGuess& plain, const TypeGuess& shifted) {
    // found when either look-up succeeded; plain "M2V" with shifted "M3V" gives "M2V/M3V", while
    // two equal answers give "M2V" once.
    TypeGuess g;
    g.found = plain.found || shifted.found;
    if (plain.found && shifted.found) {
        g.text = plain.text == shifted.text ? plain.text : plain.text + "/" + shifted.text;
    } else if (plain.found) {
        g.text = plain.text;
    } else if (shifted.found) {
        g.text = shifted.text;
    }
    return g;
}

// The B-V range look-ups return only text, so success is judged by the text not being empty.
TypeGuess FoundIfNotEmpty(std::string text) {
    TypeGuess g;
    g.found = !text.empty();
    g.text = std::move(text);
    return g;
}

// The tables also answer with texts such as "Very red (>M9)" or "Blue (< F0)" that say
// where a value lies outside them; only a class letter followed by a subtype (and perhaps
// "V") is a type to recommend, and it must read back through the parser.
bool IsTableType(const std::string& text, bool young) {
    // "Blue (< F0)" passes this test because 'B' is a class letter, but fails below since no digit
    // follows it; "Very red (>M9)" fails here.
    if (text.size() < 2 || std::string_view("OBAFGKML").find(text[0]) == std::string_view::npos) return false;
    std::size_t i = 1;
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) ++i;
    if (i == 1) return false;
    // After the digits only a single trailing 'V' may remain: "M3.5V" and "K5" pass, "M3.5Ve" does
    // not.
    if (i < text.size() && !(i + 1 == text.size() && text[i] == 'V')) return false;
    EstimationParser parser;
    return parser.ParseSpectralType(text, young);
}

// The peculiarity of the star's current type that carries over: emission, nebulous, metallic.
std::string_view PeculiaritySuffix(std::string_view type) {
    // The checks run in order and only the first match is kept; "(n)" and "(m)" need their own
    // tests because those texts end in ')'.
    if (type.ends_with("e") || type.ends_with("eV")) return "e";
    if (type.ends_with("n") || type.ends_with("(n)")) return "n";
    if (type.ends_with("m") || type.ends_with("(m)")) return "m";
    return {};
}

// Absolute Ks of the UCAC4 nearby-star survey from V-Ks (for 4.0 <= V-Ks < 8.0).
double Ucac4AbsoluteKs(double vks) { return -2.472 + 2.523 * vks - 0.1239 * vks * vks; }

}  // namespace

// A NaN parallax also fails this test, and in_ stays as it was because it is only assigned at the
// end.
bool SpecTypeGuesser::Setup(double parallaxMas, double apparentV, const StarFluxPlus* flux, const GaiaDR2Mags* gaia) {
    if (!(parallaxMas > 0.0)) return false;
    GuessInputs in;
    const bool vKnown = KnownBelow90(apparentV);
    if (vKnown) {
        in.absoluteV = AbsMagFromParallax(apparentV, parallaxMas);
        in.apparentV = apparentV;
    }
    // The return value is not used; later steps decide whether the Ks range is usable by testing
    // it with KnownBelow90.
    if (flux != nullptr) (void)flux->AbsoluteKsRange(parallaxMas, in.absoluteKsLow, in.absoluteKsHigh);
    if (gaia != nullptr && KnownBelow90(gaia->G())) {
        // Stored as Fixed4 because the G grid look-up takes a fixed-point magnitude.
        in.absoluteG = RealToFixed(AbsoluteMagnitude(FixedToReal(gaia->G()), parallaxMas));
    }
    if (vKnown && flux != nullptr) {
        // V in fixed point, so it can be subtracted from the fixed-point bands with CheckedSub.
        const Fixed4 v = RealToFixed(apparentV);
        if (flux->HasB()) {
            in.bv = CheckedSub(flux->B(), v);
            (void)flux->BMinusVRange(apparentV, in.bvLow, in.bvHigh);
        }
        (void)flux->VMinusRc(apparentV, in.vrc);
        (void)flux->VMinusIc(apparentV, in.vic);
        if (flux->HasJ()) in.vj = apparentV - FixedToReal(flux->J());
        // apparentKs is set together with vks, so the UCAC4 parallax always has a Ks when V-Ks is
        // known.
        if (flux->HasKs()) {
            in.apparentKs = FixedToReal(flux->Ks());
            in.vks = CheckedSub(v, flux->Ks());
            (void)flux->VMinusKsRange(apparentV, in.vksLow, in.vksHigh);
        }
    }
    if (gaia != nullptr) {
        if (gaia->HasBPRP()) in.bprp = gaia->BPMinusRP();
        if (KnownBelow90(gaia->G()) && KnownBelow90(gaia->RP())) in.grp = CheckedSub(gaia->G(), gaia->RP());
    }
    Fixed4 jk = 0;
    // J-Ks in ten-thousandths: 9000 (0.90) is above 0.85 and gets "(High)", while 11000 (1.10) is
    // above 1.02 and gets "(Very High)".
    if (flux != nullptr && flux->JMinusKs(jk) && jk > kHighJK) {
        in.jkNote = flux->JMinusKText() + (jk <= kVeryHighJK ? " (High)" : " (Very High)");
    }
    in_ = in;
    // vrc is missing from this list, so V-Rc alone makes Setup return false.
    return KnownBelow90(in.absoluteV) || KnownBelow90(in.absoluteKsLow) || KnownBelow90(in.absoluteG) ||
           KnownBelow90(in.bv) || KnownBelow90(in.vic) || KnownBelow90(in.vj) || KnownBelow90(in.vks) ||
           KnownBelow90(in.bprp) || KnownBelow90(in.grp);
}

// Recommend reads bv_ and vks_, so it must run after GuessColours. The parallaxes also count as
// something found.
bool SpecTypeGuesser::Guess(std::string_view currentType, bool young) {
    young_ = young;
    GuessMagnitudes();
    GuessColours();
    Recommend(currentType);
    if (!young) PhotometricParallaxes();
    for (const TypeGuess* g : {&absV_, &absKs_, &absG_, &bv_, &vrc_, &vic_, &vks_, &bprp_, &grp_, &recommended_,
                               &vkParallax_, &ucac4Parallax_}) {
        if (g->found) return true;
    }
    return false;
}

// Magnitudes always go through the main-sequence tables.
void SpecTypeGuesser::GuessMagnitudes() {
    if (KnownBelow90(in_.absoluteV)) absV_.found = SpectralTypeFromAbsV(in_.absoluteV, absV_.text);
    if (KnownBelow90(in_.absoluteKsLow)) {
        TypeGuess plain, shifted;
        // The same Ks range is looked up unshifted and shifted, and both answers are joined.
        plain.found = SpectralTypeRangeFromAbsKs(in_.absoluteKsLow, in_.absoluteKsHigh, false, plain.text);
        shifted.found = SpectralTypeRangeFromAbsKs(in_.absoluteKsLow, in_.absoluteKsHigh, true, shifted.text);
        absKs_ = JoinShifted(plain, shifted);
    }
    if (KnownBelow90(in_.absoluteG)) {
        std::string text;
        absG_.found = GMagnitudeGrid().FindSptFixed(in_.absoluteG, text);
        if (absG_.found) absG_.text = text;
    }
}

void SpecTypeGuesser::GuessColours() {
    // The young path looks up only B-V, V-Ic and V-Ks, with a single V-Ks look-up; V-Rc and the
    // Gaia colours get no guess.
    if (young_) {
        if (KnownBelow90(in_.bv)) bv_ = FoundIfNotEmpty(YoungSpectralTypeRangeFromBV(in_.bvLow, in_.bvHigh));
        if (KnownBelow90(in_.vic)) vic_.found = YoungSpectralTypeFromVIc(in_.vic, vic_.text);
        if (KnownBelow90(in_.vks)) vks_.found = YoungSpectralTypeRangeFromVK(in_.vksLow, in_.vksHigh, vks_.text);
        return;
    }
    if (KnownBelow90(in_.bv)) bv_ = FoundIfNotEmpty(SpectralTypeRangeFromBV(in_.bvLow, in_.bvHigh));
    if (KnownBelow90(in_.vrc)) vrc_.found = SpectralTypeFromVRc(in_.vrc, vrc_.text);
    if (KnownBelow90(in_.vic)) vic_.found = SpectralTypeFromVIc(in_.vic, vic_.text);
    std::string text;
    if (KnownBelow90(in_.bprp) && BPRPGrid().FindSptFixed(in_.bprp, text)) bprp_ = {true, text};
    // The buffer is reused for the G-RP grid, so it is emptied first.
    text.clear();
    if (KnownBelow90(in_.grp) && GRPGrid().FindSptFixed(in_.grp, text)) grp_ = {true, text};
    if (KnownBelow90(in_.vks)) {
        TypeGuess plain, shifted;
        plain.found = SpectralTypeRangeFromVK(in_.vksLow, in_.vksHigh, false, plain.text);
        shifted.found = SpectralTypeRangeFromVK(in_.vksLow, in_.vksHigh, true, shifted.text);
        vks_ = JoinShifted(plain, shifted);
    }
}

// Red stars (V-Ks from 3.3) by V-Ks, bluer ones by B-V. A range or a pair of guesses gives
// way to the single look-up of the central value.
void SpecTypeGuesser::Recommend(std::string_view currentType) {
    // Reset first so that no earlier recommendation survives a failed pass.
    recommended_ = {};
    std::string candidate;
    // With V-Ks unknown or below 3.3 (33000) the B-V branch decides, and without a B-V there is no
    // recommendation.
    if (!KnownBelow90(in_.vks) || in_.vks < kRedVK) {
        if (!KnownBelow90(in_.bv)) return;
        // A short text is one type and is used as it is. A longer range or pair is replaced by the
        // look-up of the central B-V.
        if (bv_.found && bv_.text.size() <= kSingleTypeLength) {
            candidate = bv_.text;
        } else {
            candidate = young_ ? YoungSpectralTypeTextFromBV(in_.bv) : SpectralTypeTextFromBV(in_.bv);
        }
    } else if (vks_.found && vks_.text.size() <= kSingleTypeLength) {
        candidate = vks_.text;
    } else if (!SpectralTypeFromVK(in_.vks, false, candidate)) {
        return;
    }
    if (!IsTableType(candidate, young_)) return;
    // With a current type "M3Ve", a candidate "M2V" becomes "M2Ve".
    if (!currentType.empty()) candidate += PeculiaritySuffix(currentType);
    recommended_ = {true, candidate};
}

void SpecTypeGuesser::PhotometricParallaxes() {
    if (!KnownBelow90(in_.vks)) return;
    const double vks = FixedToReal(in_.vks);
    double absV = 0.0;
    // The V-K parallax comes from apparent V and a polynomial absolute V. It is set only when that
    // polynomial accepts the colour.
    if (AbsVFromVKPolynomial(vks, absV)) vkParallax_ = {true, PhotometricParallaxText(in_.apparentV, absV)};
    // Half-open window: V-Ks of 4.0 is used, 8.0 is not. At 5.0 the absolute Ks is about 7.05.
    if (vks >= 4.0 && vks < 8.0) {
        ucac4Parallax_ = {true, PhotometricParallaxText(in_.apparentKs, Ucac4AbsoluteKs(vks))};
    }
}

std::string SpecTypeGuesser::ReportText(std::string_view spectroscopicParallax, double expectedDifference) const {
    std::string r = young_ ? "The Pre-Main-Sequence spectral\r\ntype guesses are: \r\n"
                           : "The spectral type guesses are: \r\n";
    const auto line = [&r](const char* label, const TypeGuess& g) {
        if (g.found) r += label + g.text + "\r\n";
    };
    line("V Magnitude  : ", absV_);
    line("Ks Magnitude : ", absKs_);
    line("G Magnitude : ", absG_);
    line("V\u2212K   : ", vks_);
    line("B\u2212V   : ", bv_);
    line("V-Rc  : ", vrc_);
    line("V\u2212Ic  : ", vic_);
    line("BP-RP : ", bprp_);
    line("G-RP  : ", grp_);
    r += "\r\n";
    const bool difference = KnownBelow90(expectedDifference);
    // The block opens only for one of these four items, and the J-K note ends it without a line
    // break of its own.
    if (difference || !spectroscopicParallax.empty() || !in_.jkNote.empty() || vkParallax_.found) {
        r += "Other estimates : \r\n";
        if (difference) r += "\u0394Vexp : " + FormatReal(expectedDifference, 2) + "\r\n";
        if (!spectroscopicParallax.empty()) r += "Crude Phot Pllx : ~" + std::string(spectroscopicParallax) + "\r\n";
        if (vkParallax_.found) r += "V\u2212K Phot Pllx : ~" + vkParallax_.text + "\r\n";
        if (!ucac4Parallax_.text.empty()) r += "UCAC4 NSS V-K Pllx : ~" + ucac4Parallax_.text + "\r\n";
        r += in_.jkNote;
    }
    // Two blank lines set the recommendation apart, and no line end follows it.
    if (recommended_.found) r += "\r\n\r\nRECOMMENDED : " + recommended_.text;
    return r;
}

}  // namespace zb
