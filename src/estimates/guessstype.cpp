#include "guessstype.h"

#include "df_strings.h"
#include "estbasics.h"
#include "gaiadr2base.h"
#include "mathlib.h"
#include "newlocation.h"
#include "starestimator.h"
#include "starfluxplus.h"
#include "utilities.h"
#include "zb_units.h"

namespace zb {

namespace {

// J-Ks from which the note calls the colour high, and above which very high.
constexpr Fixed4 kHighJK = 8500;
constexpr Fixed4 kVeryHighJK = 10200;

}  // namespace

bool SpecTypeGuesser::Setup(double parallaxMas, double apparentV, const StarFluxPlus* flux, const GaiaDR2Mags* gaia) {
    if (!(parallaxMas > 0.0)) return false;
    GuessInputs in;
    const bool vKnown = KnownBelow90(apparentV);
    if (vKnown) {
        in.absoluteV = AbsMagFromParallax(apparentV, parallaxMas);
        in.apparentV = apparentV;
    }
    if (flux != nullptr) (void)flux->AbsoluteKsRange(parallaxMas, in.absoluteKsLow, in.absoluteKsHigh);
    if (gaia != nullptr && KnownBelow90(gaia->G())) {
        in.absoluteG = RealToFixed(AbsoluteMagnitude(FixedToReal(gaia->G()), parallaxMas));
    }
    if (vKnown && flux != nullptr) {
        const Fixed4 v = RealToFixed(apparentV);
        if (flux->HasB()) {
            in.bv = CheckedSub(flux->b, v);
            (void)flux->BMinusVRange(apparentV, in.bvLow, in.bvHigh);
        }
        (void)flux->VMinusRc(apparentV, in.vrc);
        (void)flux->VMinusIc(apparentV, in.vic);
        if (flux->HasJ()) in.vj = apparentV - FixedToReal(flux->j);
        if (flux->HasKs()) {
            in.apparentKs = FixedToReal(flux->ks);
            in.vks = CheckedSub(v, flux->ks);
            (void)flux->VMinusKsRange(apparentV, in.vksLow, in.vksHigh);
        }
    }
    if (gaia != nullptr) {
        if (gaia->HasBPRP()) in.bprp = gaia->BPMinusRP();
        if (KnownBelow90(gaia->G()) && KnownBelow90(gaia->RP())) in.grp = CheckedSub(gaia->G(), gaia->RP());
    }
    Fixed4 jk = 0;
    if (flux != nullptr && flux->JMinusKs(jk) && jk > kHighJK) {
        in.jkNote = flux->JMinusKText() + (jk <= kVeryHighJK ? " (High)" : " (Very High)");
    }
    in_ = in;
    return KnownBelow90(in.absoluteV) || KnownBelow90(in.absoluteKsLow) || KnownBelow90(in.absoluteG) ||
           KnownBelow90(in.bv) || KnownBelow90(in.vic) || KnownBelow90(in.vj) || KnownBelow90(in.vks) ||
           KnownBelow90(in.bprp) || KnownBelow90(in.grp);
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
    if (difference || !spectroscopicParallax.empty() || !in_.jkNote.empty() || vkParallax_.found) {
        r += "Other estimates : \r\n";
        if (difference) r += "\u0394Vexp : " + FormatReal(expectedDifference, 2) + "\r\n";
        if (!spectroscopicParallax.empty()) r += "Crude Phot Pllx : ~" + std::string(spectroscopicParallax) + "\r\n";
        if (vkParallax_.found) r += "V\u2212K Phot Pllx : ~" + vkParallax_.text + "\r\n";
        if (!ucac4Parallax_.text.empty()) r += "UCAC4 NSS V-K Pllx : ~" + ucac4Parallax_.text + "\r\n";
        r += in_.jkNote;
    }
    if (recommended_.found) r += "\r\n\r\nRECOMMENDED : " + recommended_.text;
    return r;
}

}  // namespace zb
