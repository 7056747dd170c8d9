#pragma once
// Empirical colour relations that turn magnitudes of other photometric systems (Tycho-2, SDSS,
// APASS, UCAC4, CMC, photographic plates, survey R and I, a catalogue R) into Johnson B and V
// and Cousins Rc and Ic, plus a little magnitude arithmetic.
//
// Conventions shared by every relation here:
//  - Fixed-point magnitudes (Fixed4, ten-thousandths) are missing above 90.0 (KnownUpTo90); the
//    fill value written for "none" is kFixedNone. A Double V without a value is kRealNone.
//  - Colour windows are closed intervals tested by ColourInRange; a Double magnitude enters a
//    window through RealToFixed first.
//  - A relation reports failure only through its result, shows no message and leaves every
//    output it does not reach as the caller set it.
//  - Fixed-point results go through the checked conversions: overflow or a non-finite value
//    throws ArithmeticError instead of reaching a stored value.
// All functions are pure and thread-safe.
#include <string_view>

#include "zb_types.h"
#include "zb_units.h"

namespace zb {

// Bounds of a catalogue magnitude that can be taken at face value. Fill values such as the
// SDSS -9999 and the usual 99.999 fall outside.
inline constexpr double kPlausibleMagnitudeMin = -2.0;
inline constexpr double kPlausibleMagnitudeMax = 40.0;

// Finite and within [kPlausibleMagnitudeMin, kPlausibleMagnitudeMax].
bool IsPlausibleMagnitude(double m);

// ---- Colour windows ---------------------------------------------------------------------

// False, colour untouched, when m1 or m2 is above 90.0. Otherwise colour := m1 - m2 (taken
// from the exact fixed-point difference, so a colour on a bound compares equal to it), written
// even when out of range; true exactly when lo <= colour <= hi.
bool ColourInRange(Fixed4 m1, Fixed4 m2, double lo, double hi, double& colour);

// A Double magnitude as it enters a colour window: RealToFixed of a plausible magnitude,
// kFixedNone for anything else.
Fixed4 MagnitudeForColour(double m);

// ---- Tycho-2 ----------------------------------------------------------------------------

// Text "BT VT" (exactly two numbers, plausible magnitudes). False, outputs untouched, when the
// text does not read or BT - VT lies outside [-0.25, 2.0]. V as a Double, B to fixed point.
bool TychoToBV(std::string_view text, double& v, Fixed4& b);

// ---- SDSS -------------------------------------------------------------------------------

enum class SdssOutcome {
    kRefused,          // g, r or i missing or implausible: no output written
    kConvertedWithoutU,  // all four outputs written, u was missing
    kConvertedWithU,     // all four outputs written, u took part
};

// Lupton (2005) relations. g, r and i must be plausible magnitudes, else kRefused with the
// outputs untouched. u and z that are not plausible count as missing (pass kRealNone for none).
// Otherwise V as a Double and B, Rc, Ic to fixed point are all written.
[[nodiscard]] SdssOutcome SdssToBVRI(double u, double g, double r, double i, double z, Fixed4& b,
                                     double& v, Fixed4& rc, Fixed4& ic);

// Reads "g r i z", "u g r i z", "g ge r re i ie z [ze]" or "u ue g ge r re i ie z [ze]" (the
// layout is chosen by the number of items; errors are skipped unread) and converts by
// SdssToBVRI. True when the layout and magnitudes read and the conversion was not refused
// (whether or not u was present); otherwise False with nothing written.
bool ParseSdssAndConvert(std::string_view text, Fixed4& b, double& v, Fixed4& rc, Fixed4& ic);

// Primed g'r'i' of imported rows, with J (fixed point, may be none). False, outputs untouched,
// when g', r' or i' is not a plausible magnitude; otherwise B, V, Rc and Ic are all written and
// the result is True.
[[nodiscard]] bool GriToBVRIForImport(double gp, double rp, double ip, Fixed4 j, Fixed4& b, double& v,
                                      Fixed4& rc, Fixed4& ic);

// ---- APASS ------------------------------------------------------------------------------

// Reads 3 (g' r' i'), 5 (V B g' r' i'), 6 (g' with errors), 9 or 10 (V, V err, B, B err, then
// g' r' i' with errors) numbers. V, V error, B, B error, Rc and Ic are written once the text
// reads; a given V or B that is not a plausible magnitude counts as not given (99.999 / none)
// and is estimated from g'r'i' where a window allows. False, nothing written, for any other
// count, an unreadable number or an error beyond +-1000. True when V or B ends with a value or
// Rc or Ic was found.
bool ConvertAPASSMagnitudes(std::string_view text, Fixed4 j, double& v, double& vError, Fixed4& b,
                            Fixed4& bError, Fixed4& rc, Fixed4& ic);

// ---- UCAC4 and CMC with 2MASS J ----------------------------------------------------------

// c = m - J must lie in the relation's window, else False with outputs untouched. V as a
// Double, Rc and Ic rounded to 0.01.
bool EstimateVRIFromUCAC4AndJ(Fixed4 ucac4, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic);
bool EstimateVRIFromCMCrAndJ(Fixed4 cmcR, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic);

// ---- Photographic plates ----------------------------------------------------------------

// Photographic B with J, H and K to Johnson B (rounded). False, output untouched, when a
// magnitude is missing or a colour or the correction falls outside its window.
bool ConvertPhotographicB(Fixed4 b, Fixed4 j, Fixed4 h, Fixed4 k, Fixed4& resultB);
// Photographic R with J to Rc (rounded). False, output untouched, when R or J is missing or
// the colour falls in the region without a relation (R - J >= 2 with R below 10).
bool ConvertPhotographicR(Fixed4 r, Fixed4 j, Fixed4& rc);
// Photographic I with J to Ic (rounded). The output is set to I first, so on False it holds I.
bool ConvertPhotographicI(Fixed4 i, Fixed4 j, Fixed4& ic);

// ---- Survey and catalogue R and I -------------------------------------------------------

// Survey R and I to Cousins with V; both outputs are always written. A band that cannot be
// converted (V not below 90, or the band itself missing) is passed through unchanged.
void ConvertSurveyRIToCousins(double v, Fixed4 r, Fixed4 i, Fixed4& rc, Fixed4& ic);
// 1.04 I - 0.501 to fixed point; a missing I comes back unchanged.
Fixed4 ConvertSurveyIToCousins(Fixed4 i);
// Catalogue R (at least 10.0) with J, a further magnitude X and Gaia G to Rc (rounded).
// False, output untouched, unless R - J lies in [2.3, 5.561]. Pass kFixedNone for X or G
// when absent.
bool ConvertCatalogueRToRc(Fixed4 r, Fixed4 j, Fixed4 x, Fixed4 g, Fixed4& rc);

// ---- Magnitude arithmetic ---------------------------------------------------------------

// Splits the combined magnitude m of an unresolved pair into a component m1 and a component
// m2 = m1 + delta. A non-finite result throws ArithmeticError.
void SplitCombinedMagnitude(double m, double delta, double& m1, double& m2);
// The magnitude left when a source of magnitude b is taken from a total of magnitude a.
// Requires b > a: otherwise (or for a non-finite result) throws ArithmeticError.
void SubtractMagnitude(double a, double b, double& result);
// 100 |1 - (a/b)^4|. a and b must be positive (asserted, b first).
double FourthPowerPercentDifference(double a, double b);

}  // namespace zb
