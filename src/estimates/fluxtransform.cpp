/*
 * Converts magnitudes from catalogues and surveys (Tycho-2, SDSS, APASS, UCAC4, CMC, photographic
 * plates) into V, B, Rc and Ic by fitted relations, and does the arithmetic of combined light.
 * Most relations hold only while a colour lies inside a fitted window, which ColourInRange checks.
 * A failed window makes a function return false or move on to its next relation. Bands are Fixed4
 * while V and raw inputs are double. Most functions compute every result before assigning any
 * output, and non-finite results checked here throw ArithmeticError.
 */
#include "fluxtransform.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "df_strings.h"
#include "mathlib.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

namespace {

// c0 + c1 x + ... with the coefficients constant first.
double P(double x, std::initializer_list<double> c) {
    return PolyEval(x, std::span<const double>(c.begin(), c.size()), static_cast<int>(c.size()));
}

// Colour of two Double magnitudes, each entering through RealToFixed.
bool RealColour(double m1, double m2, double lo, double hi, double& colour) {
    // A magnitude outside the plausible range is passed on as kFixedNone instead of being
    // converted.
    return ColourInRange(MagnitudeForColour(m1), MagnitudeForColour(m2), lo, hi, colour);
}

// J + t with t taken to fixed point, then rounded to 0.01.
Fixed4 AddRounded(Fixed4 j, Fixed4 t) { return RoundToHundredth(CheckedAdd(j, t)); }

// m times slope / 10000, truncated towards zero (slope in ten-thousandths).
Fixed4 FixedSlope(Fixed4 m, Fixed4 slope) { return CheckedMul(m, slope) / 10000; }

void RequireFiniteResult(double x, const char* what) {
    if (!std::isfinite(x)) throw ArithmeticError(std::string("Invalid floating point value in ") + what);
}

// Step 1 of the Lupton relations: B, V, R and I from g, r, i alone.
struct LuptonGri {
    double b0, v0, r, i0;
};

LuptonGri FromGri(double g, double r, double i) {
    LuptonGri out;
    out.b0 = g + 0.313 * (g - r) + 0.2271;
    out.v0 = g - 0.5784 * (g - r) - 0.0038;
    out.r = ((r - 0.1837 * (g - r) - 0.0971) + (r - 0.2936 * (r - i) - 0.1439)) / 2.0;
    out.i0 = r - 1.2444 * (r - i) - 0.382;
    return out;
}

// One UCAC4 / CMC style relation: V = J + a c + b, Rc and Ic polynomials in c.
bool VRIFromColourAndJ(Fixed4 m, Fixed4 j, double lo, double hi, double vSlope, double vConst,
                       std::initializer_list<double> rcCoeffs, std::initializer_list<double> icCoeffs,
                       double& v, Fixed4& rc, Fixed4& ic) {
    // Outputs are assigned only after all three values exist and V has been checked finite, so a
    // false return or a throw leaves them untouched.
    double c = 0.0;
    if (!ColourInRange(m, j, lo, hi, c)) return false;
    const double jr = FixedToReal(j);
    const double newV = jr + vSlope * c + vConst;
    const Fixed4 newRc = RealToFixedHundredth(jr + P(c, rcCoeffs));
    const Fixed4 newIc = RealToFixedHundredth(jr + P(c, icCoeffs));
    RequireFiniteResult(newV, "V estimate");
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

}  // namespace

bool IsPlausibleMagnitude(double m) {
    return std::isfinite(m) && m >= kPlausibleMagnitudeMin && m <= kPlausibleMagnitudeMax;
}

Fixed4 MagnitudeForColour(double m) { return IsPlausibleMagnitude(m) ? RealToFixed(m) : kFixedNone; }

bool ColourInRange(Fixed4 m1, Fixed4 m2, double lo, double hi, double& colour) {
    // When both magnitudes are known, colour is written even if it falls outside the window; the
    // answer is then false.
    if (!KnownUpTo90(m1) || !KnownUpTo90(m2)) return false;
    Fixed4 difference = 0;
    double value;
    // A fixed-point difference that would overflow is taken in double instead.
    if (__builtin_sub_overflow(m1, m2, &difference))
        value = FixedToReal(m1) - FixedToReal(m2);
    else
        value = FixedToReal(difference);
    colour = value;
    return lo <= value && value <= hi;
}

// ---- Tycho-2 ----

bool TychoToBV(std::string_view text, double& v, Fixed4& b) {
    const auto items = SplitOnSpaces(text, 1);
    if (!items || items->size() != 2) return false;
    double bt = 0.0;
    double vt = 0.0;
    if (!ParseRealPair((*items)[0], (*items)[1], bt, vt)) return false;
    if (!IsPlausibleMagnitude(bt) || !IsPlausibleMagnitude(vt)) return false;
    double x = 0.0;
    if (!RealColour(bt, vt, -0.25, 2.0, x)) return false;
    const double newV = vt + P(x, {0.00097, -0.1334, 0.05486, -0.01998});
    // B−V changes polynomial at BT−VT 0.4. With BT 10.5 and VT 10.0, x is 0.5, so V is 10.0 −
    // 0.0545 = 9.9455, B−V is 0.5 − 0.0369 = 0.4631, and B is 10.4086.
    const double bMinusV = x > 0.4 ? x + P(x, {0.0, -0.007813, -0.1489, 0.03384})
                                   : x + P(x, {-0.006, -0.1069, 0.1459});
    const Fixed4 newB = RealToFixed(newV + bMinusV);
    v = newV;
    b = newB;
    return true;
}

// ---- SDSS ----

SdssOutcome SdssToBVRI(double u, double g, double r, double i, double z, Fixed4& b, double& v, Fixed4& rc,
                       Fixed4& ic) {
    // g, r and i are required. A plausible u averages a u−g relation into B and V, and a plausible
    // z averages an i−z relation into I. R uses neither.
    if (!IsPlausibleMagnitude(g) || !IsPlausibleMagnitude(r) || !IsPlausibleMagnitude(i))
        return SdssOutcome::kRefused;
    const bool haveU = IsPlausibleMagnitude(u);
    const bool haveZ = IsPlausibleMagnitude(z);
    const LuptonGri base = FromGri(g, r, i);
    double newB = base.b0;
    double newV = base.v0;
    if (haveU) {
        newB = (base.b0 + (u - 0.8116 * (u - g) + 0.1313)) / 2.0;
        newV = (base.v0 + (g - 0.2906 * (u - g) + 0.0885)) / 2.0;
    }
    const double newI = haveZ ? (base.i0 + (i - 0.378 * (i - z) - 0.3974)) / 2.0 : base.i0;
    const Fixed4 fb = RealToFixed(newB);
    const Fixed4 frc = RealToFixed(base.r);
    const Fixed4 fic = RealToFixed(newI);
    v = newV;
    b = fb;
    rc = frc;
    ic = fic;
    return haveU ? SdssOutcome::kConvertedWithU : SdssOutcome::kConvertedWithoutU;
}

bool ParseSdssAndConvert(std::string_view text, Fixed4& b, double& v, Fixed4& rc, Fixed4& ic) {
    const auto items = SplitOnSpaces(text, 4);
    if (!items) return false;
    const StringList& it = *items;
    // Item indexes of u (-1: none), g, r, i and z.
    int iu = -1;
    int ig = 0;
    int step = 1;
    // Layouts by item count: 4 is g r i z and 5 is u g r i z. With 7 or 8, an error follows each
    // magnitude and a trailing error is ignored. With 9 or 10, u and its error come first, so g is
    // item 2 and z item 8.
    switch (it.size()) {
        case 4: break;
        case 5: iu = 0; ig = 1; break;
        case 7:
        case 8: step = 2; break;
        case 9:
        case 10: iu = 0; ig = 2; step = 2; break;
        default: return false;
    }
    double u = kRealNone;
    if (iu >= 0 && !ParseReal(it[iu], u)) return false;
    double g = 0.0, r = 0.0, i = 0.0, z = 0.0;
    if (!ParseRealPair(it[ig], it[ig + step], g, r)) return false;
    // z must parse here even though SdssToBVRI ignores an implausible one.
    if (!ParseRealPair(it[ig + 2 * step], it[ig + 3 * step], i, z)) return false;
    return SdssToBVRI(u, g, r, i, z, b, v, rc, ic) != SdssOutcome::kRefused;
}

bool GriToBVRIForImport(double gp, double rp, double ip, Fixed4 j, Fixed4& b, double& v, Fixed4& rc,
                        Fixed4& ic) {
    if (!IsPlausibleMagnitude(gp) || !IsPlausibleMagnitude(rp) || !IsPlausibleMagnitude(ip)) return false;
    // The primed magnitudes are first shifted by colour terms, with d being r'−i' less 0.21,
    // before the Lupton step.
    const double d = rp - ip - 0.21;
    const double g = gp + 0.06 * (gp - rp - 0.53);
    const double r = rp + 0.035 * d;
    const double i = ip + 0.041 * d;
    const LuptonGri base = FromGri(g, r, i);
    const Fixed4 newB = RealToFixed(base.b0);
    Fixed4 newRc = RealToFixed(base.r);
    Fixed4 newIc = RealToFixed(base.i0);

    const Fixed4 fg = RealToFixed(gp);
    const Fixed4 fr = RealToFixed(rp);
    const Fixed4 fi = RealToFixed(ip);
    double gi = 0.0;
    double gr = 0.0;
    double gj = 0.0;
    // The windows are tested on the primed magnitudes. Rc is replaced only when both g'−i' and
    // g'−r' fit. Ic is replaced whenever g'−i' fits, using g'−J when that fits too. V always stays
    // the Lupton value, and the answer is true once g', r' and i' are plausible.
    const bool giIn = ColourInRange(fg, fi, 1.741, 4.418, gi);
    if (giIn && ColourInRange(fg, fr, 1.082, 1.631, gr))
        newRc = RealToFixed(gp - (0.47729 * gr + P(gi, {0.69278, 0.0011081, 0.07592})));
    if (giIn) {
        if (ColourInRange(fg, j, 3.472, 7.668, gj))
            newIc = RealToFixed(gp - (0.50176 * gj + 0.28922 * gi + 0.1803));
        else
            newIc = RealToFixed(gp - (1.1297 * gi + 0.29588));
    }
    v = base.v0;
    b = newB;
    rc = newRc;
    ic = newIc;
    return true;
}

// ---- APASS ----

bool ConvertAPASSMagnitudes(std::string_view text, Fixed4 j, double& v, double& vError, Fixed4& b,
                            Fixed4& bError, Fixed4& rc, Fixed4& ic) {
    RealArray values;
    if (!ParseRealList(text, 3, values)) return false;
    double givenV = kRealNone, givenVError = 0.0, givenB = kRealNone, givenBError = 0.0;
    double gp = 0.0, rp = 0.0, ip = 0.0;
    // Layouts by count: 3 is g' r' i' and 5 is V B g' r' i'. 6 puts an error after each of g', r'
    // and i'. 9 or 10 is V, its error, B, its error, then g', r' and i' with errors between them
    // and an optional final error.
    switch (values.size()) {
        case 3:
            gp = values[0]; rp = values[1]; ip = values[2];
            break;
        case 5:
            givenV = values[0]; givenB = values[1];
            gp = values[2]; rp = values[3]; ip = values[4];
            break;
        case 6:
            gp = values[0]; rp = values[2]; ip = values[4];
            break;
        case 9:
        case 10:
            givenV = values[0]; givenVError = values[1]; givenB = values[2]; givenBError = values[3];
            gp = values[4]; rp = values[6]; ip = values[8];
            break;
        default:
            return false;
    }
    // An error must at least fit where it is stored.
    if (!(std::fabs(givenVError) <= 1000.0) || !(std::fabs(givenBError) <= 1000.0)) return false;

    const Fixed4 fg = MagnitudeForColour(gp);
    const Fixed4 fr = MagnitudeForColour(rp);
    const Fixed4 fi = MagnitudeForColour(ip);

    // V: as given, else the first relation whose window holds.
    double newV = IsPlausibleMagnitude(givenV) ? givenV : kRealNone;
    const bool vGiven = KnownBelow90(newV);
    bool vEstimated = false;
    if (!vGiven) {
        double c = 0.0;
        if (ColourInRange(fg, fr, 1.082, 1.764, c)) {
            newV = gp - (0.58862 * c - 0.052467);
            vEstimated = true;
        } else if (ColourInRange(fr, fi, 0.459, 2.893, c)) {
            newV = rp + 0.055006 * c + 0.53331;
            vEstimated = true;
        } else if (ColourInRange(fg, fi, 1.741, 4.418, c)) {
            newV = gp - (0.021482 * c + 0.68096);
            vEstimated = true;
        }
    }

    // B: as given (not rounded), else from g' - r'.
    Fixed4 newB = IsPlausibleMagnitude(givenB) ? RealToFixed(givenB) : kFixedNone;
    const Fixed4 newBError = RealToFixed(givenBError);
    const bool bGiven = KnownBelow90(FixedToReal(newB));
    bool bEstimated = false;
    if (!bGiven) {
        double c = 0.0;
        if (ColourInRange(fg, fr, 0.904, 1.6, c)) {
            newB = RealToFixedHundredth(rp + 0.313 * (0.37271 * c + 0.98115) + 1.48973392);
            bEstimated = true;
        }
    }

    // Rc and Ic from the colours whose windows hold.
    double gr = 0.0, gj = 0.0, gi = 0.0, ri = 0.0, ij = 0.0;
    // Each window is tested once here. The chains below take the first combination whose colours
    // all fit, so their order decides which relation wins when several apply.
    const bool grIn = ColourInRange(fg, fr, 1.082, 1.764, gr);
    const bool gjIn = ColourInRange(fg, j, 3.227, 7.668, gj);
    const bool giIn = ColourInRange(fg, fi, 1.741, 4.418, gi);
    const bool riIn = ColourInRange(fr, fi, 0.459, 2.893, ri);
    const bool ijIn = ColourInRange(fi, j, 1.487, 3.25, ij);

    std::optional<double> rcValue;
    // The second choice also needs g'−r' below 1.631, which is narrower than its window.
    if (grIn && gjIn)
        rcValue = gp - (0.66091 * gr + 0.23919 * gj - 0.1267);
    else if (grIn && gr < 1.631 && giIn)
        rcValue = gp - (P(gi, {0.71901, -0.010664, 0.078028}) + 0.46969 * gr);
    else if (riIn)
        rcValue = rp - P(ri, {0.15266, 0.17237, 0.086884});
    else if (giIn)
        rcValue = gp - P(gi, {1.5129, -0.16686, 0.11315});
    else if (gjIn)
        rcValue = gp - P(gj, {1.4632, -0.081343, 0.035903});

    std::optional<double> icValue;
    if (grIn && gjIn)
        icValue = gp - (P(gj, {-0.69547, 0.86253, -0.02117}) + 0.31563 * gr);
    else if (riIn && ijIn)
        icValue = rp - (P(ij, {-0.57788, 0.98715, -0.10663}) + 0.74373 * ri);
    else if (gjIn)
        icValue = gp - (0.67197 * gj + 0.14969);
    else if (riIn)
        icValue = rp - (1.1443 * ri + 0.45123);
    else if (giIn)
        icValue = gp - (1.1297 * gi + 0.29603);

    const Fixed4 newRc = rcValue ? RealToFixedHundredth(*rcValue) : kFixedNone;
    const Fixed4 newIc = icValue ? RealToFixedHundredth(*icValue) : kFixedNone;
    RequireFiniteResult(newV, "APASS V");

    v = newV;
    vError = givenVError;
    b = newB;
    bError = newBError;
    rc = newRc;
    ic = newIc;
    // Every output is written even when this is false, so the caller's previous values are
    // replaced either way.
    return vGiven || vEstimated || bGiven || bEstimated || rcValue.has_value() || icValue.has_value();
}

// ---- UCAC4 and CMC ----

bool EstimateVRIFromUCAC4AndJ(Fixed4 ucac4, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic) {
    // UCAC4 − J must lie from 2.228 to 5.558. With UCAC4 12.5 and J 9.0, c is 3.5 and V is 9.0 +
    // 3.313 + 0.520 = 12.833. Rc is 9.0 + 2.728, rounded to 11.73, and Ic is 9.0 + 1.342, rounded
    // to 10.34.
    return VRIFromColourAndJ(ucac4, j, 2.228, 5.558, 0.94656, 0.52007, {-0.12126, 0.90737, -0.026637},
                             {0.53983, 0.14898, 0.022933}, v, rc, ic);
}

bool EstimateVRIFromCMCrAndJ(Fixed4 cmcR, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic) {
    // Uses the same form for CMC r' − J from 2.088 to 5.294, with a cubic for Rc.
    return VRIFromColourAndJ(cmcR, j, 2.088, 5.294, 1.0449, 0.46352, {0.73806, 0.2203, 0.18383, -0.019145},
                             {0.52485, 0.16874, 0.026694}, v, rc, ic);
}

// ---- Photographic plates ----

bool ConvertPhotographicB(Fixed4 b, Fixed4 j, Fixed4 h, Fixed4 k, Fixed4& resultB) {
    if (!KnownUpTo90(b) || !KnownUpTo90(j) || !KnownUpTo90(h) || !KnownUpTo90(k)) return false;
    double x = 0.0;
    double y = 0.0;
    // x is B−K and y is H−K. t, a cubic in x with an xy term and terms in y, is the offset added
    // to J and must lie from 1.902 to 7.677.
    if (!ColourInRange(b, k, -0.079, 10.062, x)) return false;
    if (!ColourInRange(h, k, -0.024, 0.418, y)) return false;
    const std::array<double, 7> terms = {1.0, x, x * x, x * x * x, x * y, y, y * y};
    const std::array<double, 7> weights = {2.4068, -0.69291, 0.27012, -0.022159, 1.5602, 1.8474, -9.1413};
    const double t = DotProduct(terms, weights, 7);
    if (!(1.902 <= t && t <= 7.677)) return false;
    resultB = AddRounded(j, RealToFixed(t));
    return true;
}

bool ConvertPhotographicR(Fixed4 r, Fixed4 j, Fixed4& rc) {
    if (!KnownUpTo90(r) || !KnownUpTo90(j)) return false;
    const Fixed4 cf = CheckedSub(r, j);
    const double c = FixedToReal(cf);
    int region;
    // The region edges are lines in the (R, R−J) plane in Fixed4 units, where FixedSlope(r, 5000)
    // is half of r. Region 1 lies below r/2 − 55000. At cf 20000 and above, r splits regions 4 to
    // 7 at 100000 and 116000, then a second line splits 6 from 7. Otherwise r splits 2 from 3 at
    // 85000.
    if (cf < CheckedSub(FixedSlope(r, 5000), 55000)) {
        region = 1;
    } else if (cf >= 20000) {
        if (r < 100000)
            region = 4;
        else if (r < 116000)
            region = 5;
        else if (cf < CheckedSub(123728, FixedSlope(r, 5128)))
            region = 6;
        else
            region = 7;
    } else {
        region = r < 85000 ? 2 : 3;
    }
    Fixed4 value;
    switch (region) {
        case 1: value = RealToFixed(0.57942 * c + 0.16285); break;
        case 2: value = RealToFixed(1.038 * c + 0.16176); break;
        case 3: value = CheckedAdd(FixedSlope(r, 2340), RealToFixed(1.5732 - 1.0413 * c)); break;
        case 5: value = RealToFixed(0.76131 * c + 0.60783); break;
        case 6: value = CheckedAdd(FixedSlope(r, 1621), RealToFixed(0.23982 * c - 0.014832)); break;
        case 7: value = CheckedAdd(FixedSlope(r, 3881), RealToFixed(-0.72699 - 0.41632 * c)); break;
        default: return false;  // region 4 has no relation
    }
    rc = AddRounded(j, value);
    return true;
}

bool ConvertPhotographicI(Fixed4 i, Fixed4 j, Fixed4& ic) {
    // Unlike the other plate conversions, ic is set to the input first, so a false return leaves
    // ic equal to i.
    ic = i;
    double c = 0.0;
    if (!ColourInRange(i, j, -1.0, 5.0, c)) return false;
    const Fixed4 cf = CheckedSub(i, j);
    Fixed4 value;
    // Regions are tested in order, each with its own colour range. A value inside a region but
    // outside that range is refused rather than passed on to the next region.
    if (cf > CheckedSub(FixedSlope(i, 3880), 22080)) {
        if (!(1.022 <= c && c <= 4.731)) return false;
        value = RealToFixed(0.29254 * c + 0.21276);
    } else if (i > 116000 && cf < CheckedSub(FixedSlope(i, 2940), 34100)) {
        if (!(-0.912 <= c && c <= 0.99)) return false;
        value = RealToFixed(0.39225 * c + 0.11985);
    } else if (i > 150000 && cf < CheckedSub(FixedSlope(i, 13640), 184600)) {
        if (!(1.535 <= c && c <= 4.363)) return false;
        value = RealToFixed(P(c, {5.2828, -4.5012, 1.9699, -0.24684}));
    } else {
        // The last region also needs i from 100000 to 158300 in Fixed4 units.
        if (!(-0.887 <= c && c <= 3.7) || i < 100000 || i > 158300) return false;
        value = CheckedAdd(FixedSlope(i, 1036), RealToFixed(0.025368 * c + 0.17814));
    }
    ic = AddRounded(j, value);
    return true;
}

// ---- Survey and catalogue R and I ----

void ConvertSurveyRIToCousins(double v, Fixed4 r, Fixed4 i, Fixed4& rc, Fixed4& ic) {
    // Without V (or without the band) there is nothing to convert from: keep the band as it is
    // rather than turn a fill value into a plausible-looking magnitude.
    const bool haveV = std::isfinite(v) && KnownBelow90(v);
    Fixed4 newRc = r;
    Fixed4 newIc = i;
    if (haveV && KnownUpTo90(r)) {
        const double c = v - FixedToReal(r);
        // The relation changes at V−R = 1.0. With V 12.0 and R 11.5, c is 0.5 and Rc is 12.0 −
        // 0.335 = 11.665.
        newRc = RealToFixed(c >= 1.0 ? v - (0.62 * c - 0.08) : v - (0.73 * c - 0.03));
    }
    if (haveV && KnownUpTo90(i)) newIc = RealToFixed(v - (0.779 * (v - FixedToReal(i)) + 0.014));
    rc = newRc;
    ic = newIc;
}

Fixed4 ConvertSurveyIToCousins(Fixed4 i) {
    if (!KnownUpTo90(i)) return i;
    return RealToFixed(1.04 * FixedToReal(i) - 0.501);
}

bool ConvertCatalogueRToRc(Fixed4 r, Fixed4 j, Fixed4 x, Fixed4 g, Fixed4& rc) {
    // R below 100000 in Fixed4 units is refused before the R−J window of 2.3 to 5.561 is tested.
    if (r < 100000) return false;
    double c = 0.0;
    if (!ColourInRange(r, j, 2.3, 5.561, c)) return false;
    double gj = 0.0;
    double xj = 0.0;
    double t;
    // t prefers G−J, then x−J, which also needs R−J below 5.178, then a quadratic in R−J alone. A
    // g or x that is not known up to 90 fails its window and moves on.
    if (ColourInRange(g, j, 1.94, 3.68, gj))
        t = 1.0237 * gj + 0.19988 * c - 0.74142;
    else if (ColourInRange(x, j, 1.83, 3.22, xj) && c < 5.178)
        t = 1.043 * xj + 0.23892 * c - 0.73692;
    else
        t = P(c, {-0.12841, 0.91098, -0.027073});
    rc = AddRounded(j, RealToFixed(t));
    return true;
}

// ---- Magnitude arithmetic ----

void SplitCombinedMagnitude(double m, double delta, double& m1, double& m2) {
    const double first = m + 2.5 * Log10p1(Exp10(-delta / 2.5));
    // delta is the second part less the first. Both results are checked finite before either
    // output is written.
    const double second = first + delta;
    RequireFiniteResult(first, "SplitCombinedMagnitude");
    RequireFiniteResult(second, "SplitCombinedMagnitude");
    m1 = first;
    m2 = second;
}

void SubtractMagnitude(double a, double b, double& result) {
    // With b <= a nothing (or negative light) would remain: the logarithm has no value there.
    if (!(b > a)) throw ArithmeticError("Invalid magnitude subtraction: the part must be fainter than the total");
    // The part's light is taken from the total's light, and the remainder is turned back into a
    // magnitude.
    const double value = Log10(Exp10(-a / 2.5) - Exp10(-b / 2.5)) / -0.4;
    RequireFiniteResult(value, "SubtractMagnitude");
    result = value;
}

double FourthPowerPercentDifference(double a, double b) {
    ZB_ASSERT(b > 0.0);
    ZB_ASSERT(a > 0.0);
    // With a 1.1 and b 1.0, (a/b)^4 is 1.4641, giving 46.41.
    return 100.0 * std::fabs(1.0 - IntPower(a / b, 4));
}

}  // namespace zb
