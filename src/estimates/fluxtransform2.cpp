/*
 * Estimates Johnson V and B, Cousins Rc and Ic, and J, H and Ks from Gaia G, BP and RP, from Gaia
 * DR1 G, Tycho VT, absolute G, Pan-STARRS and SkyMapper magnitudes. The dispatchers GaiaToVRI,
 * GaiaToV, GaiaToJHK and GaiaToVRIWhiteDwarf choose a relation from the Quality() code of
 * GaiaDR2Mags. Through GaiaPrefersJ they also check whether J should replace a rough BP or RP.
 * Each relation tests its colour windows with ColourInRange and computes every result into locals
 * before assigning any output. Fixed-point results are rounded to 0.01 by Plus, Minus or
 * RealMinus, while V stays an unrounded Double. No state is shared between calls.
 */
#include "fluxtransform2.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>

#include "df_strings.h"
#include "estbasics.h"
#include "fluxtransform.h"
#include "mathlib.h"
#include "utilities.h"

namespace zb {

namespace {

// An error of 0.0100 or more makes BP or RP too rough to beat J.
constexpr Fixed4 kRoughError = 100;

// Hands the braced coefficient list to PolyEval as a span together with its count, so each
// relation can write its fit inline.
double P(double x, std::initializer_list<double> c) {
    return PolyEval(x, std::span<const double>(c.begin(), c.size()), static_cast<int>(c.size()));
}

// base + term, the term taken to fixed point, then rounded to 0.01.
Fixed4 Plus(Fixed4 base, double term) { return RoundToHundredth(CheckedAdd(base, RealToFixed(term))); }
Fixed4 Minus(Fixed4 base, double term) { return RoundToHundredth(CheckedSub(base, RealToFixed(term))); }
// A Double magnitude less a term, to fixed point and rounded.
Fixed4 RealMinus(double base, double term) { return RealToFixedHundredth(base - term); }

double Real(Fixed4 m) { return FixedToReal(m); }

}  // namespace

// ---- Choosing a Gaia relation ----

bool GaiaPrefersJ(const GaiaDR2Mags& mags, Fixed4 j) {
    // J must be known. Quality code 3 always prefers J. Codes 1 and 2 prefer J only when the error
    // of BP or RP, respectively, is 0.0100 or more. Every other code keeps the Gaia colours.
    if (!KnownUpTo90(j)) return false;
    switch (mags.Quality()) {
        case 3: return true;
        case 1: return mags.BPError() >= kRoughError;
        case 2: return mags.RPError() >= kRoughError;
        default: return false;
    }
}

// A null pointer gives False. Code 0 uses BP-RP alone or the red two-colour fit. Other codes first
// try G-J, then a relation chosen by the code. A code 3 row without a known J falls through to the
// default and gives False.
bool GaiaToVRI(const GaiaDR2Mags* mags, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic) {
    if (mags == nullptr) return false;
    const GaiaDR2Mags& m = *mags;
    if (m.Quality() == 0) {
        // 19000 in ten-thousandths is BP-RP = 1.9. Bluer rows take the single-colour polynomial,
        // and redder ones need both the BP-RP and G-RP windows.
        if (m.BPMinusRP() < 19000) return GaiaVRIFromGBPRP(m.G(), m.BPMinusRP(), v, rc, ic);
        return GaiaVRIRedFromGBPRP(m.G(), m.BP(), m.RP(), v, rc, ic);
    }
    if (GaiaPrefersJ(m, j)) return GaiaVRIFromGJ(m.G(), j, v, rc, ic);
    switch (m.Quality()) {
        case 1: return GaiaVRIFromGBP(m.G(), m.BP(), v, rc, ic);
        case 2: return GaiaVRIFromGRP(m.G(), m.RP(), j, v, rc, ic);
        case 4: {
            if (!GaiaVIFromBPRP(m.BP(), m.RP(), v, ic)) return false;
            const double x = Real(m.BPMinusRP());
            // Rc is written only when BP-RP is above 1.8. Otherwise rc keeps the caller's value
            // while V and Ic are already set.
            if (x > 1.8) rc = Plus(m.RP(), P(x, {-0.79679, 0.9198, -0.057604}));
            return true;
        }
        default: return false;
    }
}

// Computes only V, following the same quality and J choices as GaiaToVRI. The code 0 split here
// lies at BP-RP = 2.0 (20000) rather than 1.9.
bool GaiaToV(const GaiaDR2Mags* mags, Fixed4 j, double& v) {
    if (mags == nullptr) return false;
    const GaiaDR2Mags& m = *mags;
    const double g = Real(m.G());
    double x = 0.0, y = 0.0, z = 0.0, c1 = 0.0;
    switch (m.Quality()) {
        case 0: {
            // The red relation needs BP-RP above 2.0 and both windows. When it does not apply, the
            // row falls back to the polynomial below.
            if (m.BPMinusRP() > 20000 && ColourInRange(m.BP(), m.RP(), 1.771, 5.197, x) &&
                ColourInRange(m.G(), m.RP(), 0.89, 1.59, y)) {
                v = g + 1.0173 * x - 0.22933 - 1.067 * y;
                return true;
            }
            // This fallback has no upper bound on BP-RP, unlike GaiaVRIFromGBPRP, which stops
            // below 2.75.
            if (m.BPMinusRP() >= -5000) {
                x = Real(m.BPMinusRP());
                v = g - P(x, {-0.0176, -0.00686, -0.1732});
                return true;
            }
            return false;
        }
        default: break;
    }
    if (GaiaPrefersJ(m, j)) {
        if (!ColourInRange(m.G(), j, 1.438, 4.6, z)) return false;
        // The window ends at 4.6, so only a colour exactly on that bound takes the linear fit. For
        // example, G-J = 4.6 gives V = G + 1.3601*4.6 - 3.3107 = G + 2.9458.
        v = (z == 4.6) ? g + 1.3601 * z - 3.3107 : g + P(z, {2.2906, -2.2367, 0.8365, -0.063055});
        return true;
    }
    switch (m.Quality()) {
        case 1:
            if (!ColourInRange(m.BP(), m.G(), 0.814, 3.61, c1)) return false;
            v = g + 1.0042 * c1 - 0.26726;
            return true;
        case 2:
            if (!ColourInRange(m.G(), m.RP(), 0.89, 1.65, y)) return false;
            // Above 1.45 the fit is linear. For example, G-RP = 1.5 gives V = G + 9.6078 - 6.8916
            // = G + 2.7162.
            v = (y > 1.45) ? g + 6.4052 * y - 6.8916 : g + P(y, {-0.42039, 2.9996, -4.0081, 2.2436});
            return true;
        case 4:
            if (!ColourInRange(m.BP(), m.RP(), 1.0, 4.0, x)) return false;
            // V comes from BP, not G. For example, BP-RP = 2.0 gives V = BP - (0.0498 + 0.2022) =
            // BP - 0.2520.
            v = Real(m.BP()) - (0.02489 * x + 0.2022);
            return true;
        default: return false;
    }
}

// Needs a known G and BP-RP in [0.49, 3.6]. B is G plus a BP-RP polynomial, rounded to 0.01, and b
// is left untouched on False.
bool GaiaToB(Fixed4 g, Fixed4 bp, Fixed4 rp, Fixed4& b) {
    double x = 0.0;
    if (!KnownUpTo90(g) || !ColourInRange(bp, rp, 0.49, 3.6, x)) return false;
    b = Plus(g, P(x, {-0.39606, 1.6096, -0.15548}));
    return true;
}

// whiteDwarf selects the white-dwarf fits for codes 0, 2 and 1. Otherwise codes 2, 1, 4 and 0 have
// relations, and any other code or a null pointer gives False.
bool GaiaToJHK(const GaiaDR2Mags* mags, bool whiteDwarf, Fixed4& j, Fixed4& h, Fixed4& ks) {
    if (mags == nullptr) return false;
    const GaiaDR2Mags& m = *mags;
    if (whiteDwarf) {
        switch (m.Quality()) {
            case 0: return WDJHKFromGBPRP(m.G(), m.BP(), m.RP(), j, h, ks);
            case 2: return WDJHKFromGRP(m.G(), m.RP(), j, h, ks);
            case 1: return WDJHKFromGBP(m.G(), m.BP(), j, h, ks);
            default: return false;
        }
    }
    switch (m.Quality()) {
        case 2: return GaiaJHKFromGRP(m.G(), m.RP(), j, h, ks);
        case 1: return GaiaJHKFromGBP(m.G(), m.BP(), j, h, ks);
        case 4: return GaiaJHKFromBPRP(m.BP(), m.RP(), j, h, ks);
        case 0:
            // The BP-RP fallback runs only when GaiaJHKFromAll refuses, that is when G is missing
            // or BP-RP lies outside [0.49, 4.9]. A success there with J set to none does not
            // trigger the fallback.
            return GaiaJHKFromAll(m.G(), m.BP(), m.RP(), j, h, ks) ||
                   GaiaJHKFromGBPRP(m.G(), m.BPMinusRP(), j, h, ks);
        default: return false;
    }
}

bool GaiaToVRIWhiteDwarf(const GaiaDR2Mags* mags, double& v, Fixed4& rc, Fixed4& ic) {
    if (mags == nullptr) return false;
    const GaiaDR2Mags& m = *mags;
    switch (m.Quality()) {
        case 0: return WDVRIFromGBPRP(m.G(), m.BP(), m.RP(), v, rc, ic);
        case 2: return WDVRIFromGRP(m.G(), m.RP(), v, rc, ic);
        case 1: return WDVRIFromGBP(m.G(), m.BP(), v, rc, ic);
        default: return false;
    }
}

// ---- Gaia to V, Rc, Ic ----

bool GaiaVRIFromGBPRP(Fixed4 g, Fixed4 bpMinusRp, double& v, Fixed4& rc, Fixed4& ic) {
    // The open bounds are in ten-thousandths: BP-RP must lie strictly between -0.5 and 2.75.
    if (!KnownUpTo90(g) || bpMinusRp <= -5000 || bpMinusRp >= 27500) return false;
    const double x = Real(bpMinusRp);
    const double newV = Real(g) - P(x, {-0.0176, -0.00686, -0.1732});
    const Fixed4 newRc = Minus(g, P(x, {-0.003226, 0.3833, -0.1345}));
    const Fixed4 newIc = Minus(g, P(x, {0.02085, 0.7419, -0.09631}));
    // Outputs are assigned only after every checked conversion has succeeded. An ArithmeticError
    // thrown above therefore leaves v, rc and ic as the caller set them; the same order is kept
    // throughout the file.
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool GaiaVRIRedFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic) {
    double x = 0.0, y = 0.0;
    // BP-RP in [1.771, 5.197] and G-RP in [0.89, 1.59] must both hold, because each fit uses both
    // colours and their product.
    if (!ColourInRange(bp, rp, 1.771, 5.197, x) || !ColourInRange(g, rp, 0.89, 1.59, y)) return false;
    const double newV = Real(g) + 1.0173 * x - 0.22933 - 1.067 * y;
    const Fixed4 newRc = Plus(g, 0.86623 * x - 1.0628 - 0.22124 * x * y - 0.41058 * y);
    const Fixed4 newIc = Minus(g, 1.8593 * y + 0.32682 * x - 0.7614 - 0.28461 * x * y);
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool GaiaVRIFromGJ(Fixed4 g, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic) {
    double z = 0.0;
    // The window reaches 5.0 here, while GaiaToV stops at 4.6. From 4.6 upward the linear V fit is
    // used.
    if (!ColourInRange(g, j, 1.438, 5.0, z)) return false;
    // The two V fits do not meet at 4.6: the red one lies about 0.62 mag lower there.
    const double vTerm = (z < 4.6) ? P(z, {2.2906, -2.2367, 0.8365, -0.063055}) : 1.3601 * z - 3.3107;
    const double newV = Real(g) + vTerm;
    const Fixed4 newRc = Plus(g, P(z, {-0.86072, 0.22667, 0.036967}));
    const Fixed4 newIc = Minus(g, P(z, {-0.8565, 1.2568, -0.16092}));
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool GaiaVRIFromGBP(Fixed4 g, Fixed4 bp, double& v, Fixed4& rc, Fixed4& ic) {
    double c1 = 0.0;
    if (!ColourInRange(bp, g, 0.814, 3.61, c1)) return false;
    const double newV = Real(g) + 1.0042 * c1 - 0.26726;
    const Fixed4 newRc = Plus(g, P(c1, {-0.70652, 0.56137, -0.028931}));
    const Fixed4 newIc = Minus(g, P(c1, {-0.034846, 1.762, -0.62547, 0.072043}));
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool GaiaVRIFromGRP(Fixed4 g, Fixed4 rp, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic) {
    double y = 0.0;
    const bool inWindow = ColourInRange(g, rp, 0.89, 1.65, y);
    // When G-RP misses the window, the row is still accepted if G and RP are known and G-RP is at
    // least 0.299. This covers both the blue side below 0.89 and colours above 1.65, because
    // ColourInRange writes y even when it returns false.
    if (!inWindow && !(KnownUpTo90(g) && KnownUpTo90(rp) && y >= 0.299)) return false;
    const double gr = Real(g);
    double newV = 0.0;
    Fixed4 newRc = 0, newIc = 0;
    if (inWindow) {
        newV = (y > 1.45) ? gr + 6.4052 * y - 6.8916 : gr + P(y, {-0.42039, 2.9996, -4.0081, 2.2436});
        double z = 0.0;
        // When G-J is in [1.45, 4.84], Rc and Ic use fits in both G-RP and G-J. Otherwise they use
        // G-RP alone; V never uses J in this relation.
        if (ColourInRange(g, j, 1.45, 4.84, z)) {
            newRc = Plus(g, P(y, {0.64862, -4.1054, 2.5421}) - 0.4461 * y * z + 0.78221 * z);
            newIc = Minus(g, 0.38185 * z + 2.3309 * y - 1.1455 - 0.38216 * y * z);
        } else {
            newRc = Plus(g, P(y, {0.43012, -2.0044, 1.4374}));
            newIc = Minus(g, P(y, {1.1209, -2.8342, 4.4989, -1.6017}));
        }
    } else {
        newV = gr + P(y, {0.1897, -0.67226, 1.304});
        newRc = Plus(g, P(y, {0.49807, -2.1211, 1.4469}));
        newIc = Minus(g, P(y, {0.2981, 0.1931, 0.74255}));
    }
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool GaiaVIFromBPRP(Fixed4 bp, Fixed4 rp, double& v, Fixed4& ic) {
    double x = 0.0;
    // V is taken from BP and Ic from RP. G takes no part, so a row without G can still convert.
    if (!ColourInRange(bp, rp, 1.0, 4.0, x)) return false;
    const double newV = Real(bp) - (0.02489 * x + 0.2022);
    const Fixed4 newIc = Minus(rp, P(x, {0.75319, -1.41105, 1.00316, -0.27106, 0.02489}));
    v = newV;
    ic = newIc;
    return true;
}

// ---- Gaia to J, H, Ks ----

bool GaiaJHKFromAll(Fixed4 g, Fixed4 bp, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double x = 0.0, y = 0.0;
    if (!KnownUpTo90(g) || !ColourInRange(bp, rp, 0.49, 4.9, x)) return false;
    // J needs G-RP in [0.285, 1.567] as well. Outside that window J is written as none while H and
    // Ks are still set, and the result is still True.
    const Fixed4 newJ = ColourInRange(g, rp, 0.285, 1.567, y)
                            ? Minus(g, 1.5529 * y + 0.37295 * x - 0.0070518)
                            : kFixedNone;
    const Fixed4 newH = Minus(g, P(x, {-0.87075, 3.5802, -1.3091, 0.26988, -0.02135}));
    const Fixed4 newKs = Minus(g, P(x, {-0.82357, 3.5561, -1.2019, 0.23446, -0.017645}));
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

bool GaiaJHKFromGBPRP(Fixed4 g, Fixed4 bpMinusRp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    // BP-RP must lie strictly between -0.5 and 5.5. J is always written, while H and Ks have
    // narrower ranges of their own.
    if (!KnownUpTo90(g) || bpMinusRp <= -5000 || bpMinusRp >= 55000) return false;
    const double x = Real(bpMinusRp);
    const Fixed4 newJ = Minus(g, P(x, {-0.01883, 1.394, -0.07893}));
    // H needs 0.25 < BP-RP < 5.0 and Ks only BP-RP > 0.25. Otherwise these outputs are overwritten
    // with none.
    const Fixed4 newH = (x > 0.25 && x < 5.0) ? Minus(g, P(x, {-0.1621, 1.628, -0.1328})) : kFixedNone;
    const Fixed4 newKs = (x > 0.25) ? Minus(g, P(x, {-0.1885, 2.092, -0.1345})) : kFixedNone;
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

bool GaiaJHKFromBPRP(Fixed4 bp, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double x = 0.0;
    if (!ColourInRange(bp, rp, 0.8, 4.9, x)) return false;
    // From 3.1 upward all three bands use linear fits. For example, BP-RP = 3.1 gives J = BP -
    // (4.5142 + 0.4531) = BP - 4.97 after rounding.
    const bool blue = x < 3.1;
    const Fixed4 newJ = Minus(bp, blue ? P(x, {0.027553, 1.6806, -0.028169}) : 1.4562 * x + 0.45311);
    const Fixed4 newH = Minus(bp, blue ? P(x, {-0.85523, 3.7441, -0.93998, 0.12841}) : 1.4791 * x + 0.94965);
    const Fixed4 newKs = Minus(bp, blue ? P(x, {-0.83457, 3.7909, -0.89966, 0.11939}) : 1.5409 * x + 1.0475);
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

bool GaiaJHKFromGRP(Fixed4 g, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double y = 0.0;
    if (!ColourInRange(g, rp, 0.3, 1.79, y)) return false;
    // G-RP up to and including 1.5 takes the cubic fits; above that the linear ones apply.
    const bool blue = y <= 1.5;
    const Fixed4 newJ = Minus(g, blue ? P(y, {-0.32076, 3.4897, -1.7097, 0.84939}) : 5.0946 * y - 3.7121);
    const Fixed4 newH = Minus(g, blue ? P(y, {-1.4199, 8.1901, -5.9478, 2.0881}) : 5.9605 * y - 4.4121);
    const Fixed4 newKs = Minus(g, blue ? P(y, {-1.4042, 8.2834, -5.8321, 2.071}) : 6.6719 * y - 5.1153);
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

bool GaiaJHKFromGBP(Fixed4 g, Fixed4 bp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double c1 = 0.0;
    // The colour here is BP-G, in [0.25, 3.1], and all three bands are computed from G.
    if (!ColourInRange(bp, g, 0.25, 3.1, c1)) return false;
    const Fixed4 newJ = Minus(g, P(c1, {0.16349, 2.7538, -0.79604, 0.10266}));
    const Fixed4 newH = Minus(g, P(c1, {-0.37956, 6.1599, -4.2681, 1.5534, -0.21332}));
    const Fixed4 newKs = Minus(g, P(c1, {-0.37769, 6.3911, -4.2797, 1.5244, -0.20597}));
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

// ---- White dwarfs ----

bool WDVRIFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic) {
    double x = 0.0, c1 = 0.0;
    if (!KnownUpTo90(g) || !ColourInRange(bp, rp, -0.555, 1.552, x)) return false;
    // c1 only selects a relation; its value is used even outside its window.
    const bool c1Usable = ColourInRange(bp, g, -0.254, 0.732, c1);
    const double gr = Real(g);
    const double newV = c1Usable ? gr + P(x, {-0.072035, 0.82915, 0.26298}) - 1.9785 * c1
                                 : gr + P(x, {-0.019933, 0.11665, 0.10219});
    Fixed4 newRc = kFixedNone, newIc = kFixedNone;
    // Below BP-RP = -0.376 no Rc or Ic relation applies, and both are written as none. Rc always
    // depends on BP-G.
    if (x >= -0.376) {
        newRc = Plus(g, P(c1, {-0.010177, -0.31358, 0.080597}));
        newIc = (c1Usable && c1 >= -0.179) ? Minus(g, P(x, {0.011394, 1.0915, -0.010347}) - 1.0157 * c1)
                                           : Minus(g, P(x, {0.033511, 0.72949, -0.095172}));
    }
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool WDVRIFromGRP(Fixed4 g, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic) {
    double y = 0.0;
    if (!ColourInRange(g, rp, -0.301, 0.83, y)) return false;
    const double newV = Real(g) + P(y, {-0.028268, 0.15886, 0.41231});
    // Rc and Ic exist only for G-RP at or above -0.235. Bluer rows get V alone, and rc and ic are
    // overwritten with none.
    const bool red = y >= -0.235;
    const Fixed4 newRc = red ? Plus(g, P(y, {-0.0014536, -0.50506, 0.16002})) : kFixedNone;
    const Fixed4 newIc = red ? Minus(g, 1.1322 * y + 0.0089493) : kFixedNone;
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool WDVRIFromGBP(Fixed4 g, Fixed4 bp, double& v, Fixed4& rc, Fixed4& ic) {
    double c1 = 0.0;
    if (!ColourInRange(bp, g, -0.254, 0.732, c1)) return false;
    const double newV = Real(g) + P(c1, {-0.0081346, 0.33511, 0.35441});
    // Rc and Ic need BP-G of at least -0.179. Below that they are written as none.
    const bool red = c1 >= -0.179;
    const Fixed4 newRc = red ? Plus(g, P(c1, {-0.026347, -0.74993, 0.52873})) : kFixedNone;
    const Fixed4 newIc = red ? Minus(g, P(c1, {0.070114, 1.8454, -0.95777})) : kFixedNone;
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

bool WDJHKFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double x = 0.0, y = 0.0;
    if (!KnownUpTo90(g) || !ColourInRange(bp, rp, -0.555, 1.594, x)) return false;
    const bool yUsable = ColourInRange(g, rp, -0.301, 1.128, y);
    const Fixed4 newJ = Minus(g, P(x, {-0.063243, 1.3532, 0.054762, -0.16766}));
    // H needs G-RP inside [-0.301, 1.128] and BP-RP no higher than 1.552. The upper part of the
    // BP-RP window, up to 1.594, yields J alone.
    const Fixed4 newH = (yUsable && x <= 1.552)
                            ? Minus(g, P(x, {-0.12813, 0.22817, 0.29664, -0.28919}) + 2.2561 * y)
                            : kFixedNone;
    // Ks uses G-RP only, inside [-0.235, 0.889].
    const Fixed4 newKs = (yUsable && y >= -0.235 && y <= 0.889) ? Minus(g, P(y, {-0.12973, 2.9173, -0.32451}))
                                                                 : kFixedNone;
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

bool WDJHKFromGRP(Fixed4 g, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double y = 0.0;
    if (!ColourInRange(g, rp, -0.301, 0.848, y)) return false;
    const Fixed4 newJ = Minus(g, 2.1701 * y - 0.10634);
    // H stops above G-RP = 0.82 and Ks outside [-0.235, 0.797], so the reddest rows in the window
    // keep only J.
    const Fixed4 newH = (y > 0.82) ? kFixedNone : Minus(g, P(y, {-0.14084, 2.5682, 1.15, -1.6628}));
    const Fixed4 newKs =
        (y >= -0.235 && y <= 0.797) ? Minus(g, P(y, {-0.13398, 2.8898, -0.18748})) : kFixedNone;
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

bool WDJHKFromGBP(Fixed4 g, Fixed4 bp, Fixed4& j, Fixed4& h, Fixed4& ks) {
    double c1 = 0.0;
    if (!ColourInRange(bp, g, -0.254, 0.776, c1)) return false;
    // Between 0.732 and 0.776 only J is produced.
    const bool blue = c1 <= 0.732;
    const Fixed4 newJ = Minus(g, P(c1, {0.040726, 3.5978, -2.0329}));
    const Fixed4 newH = blue ? Minus(g, P(c1, {0.056297, 4.472, -2.8638})) : kFixedNone;
    const Fixed4 newKs = blue ? Minus(g, P(c1, {-0.012161, 5.0443, 0.96868})) : kFixedNone;
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

// ---- Gaia DR1 G with DR2 G ----

int G1ColourClass(Fixed4 g1, double c) {
    // Returns 0 for a missing DR1 G. Class 1 lies above the line c = 0.2*m - 2, so with c at most
    // 0.25 this happens only for m below 11.25. For m = 14, class 4 needs c below 14*0.06667 -
    // 0.81667 = 0.1167; otherwise the row is class 3.
    if (!KnownUpTo90(g1)) return 0;
    const double m = Real(g1);
    if (c > 0.2 * m - 2.0) return 1;
    if (m < 11.7) return 2;
    if (c < 0.06666666666666667 * m - 0.8166666666666668) return 4;
    return 3;
}

bool EstimateBVRIFromGAndG1(Fixed4 g1, Fixed4 g, double& v, Fixed4& b, Fixed4& rc, Fixed4& ic) {
    double c = 0.0;
    if (!ColourInRange(g, g1, 0.069, 0.25, c)) return false;
    const int cls = G1ColourClass(g1, c);
    // Classes 0 and 4 have no relation here.
    if (cls < 1 || cls > 3) return false;
    const double gr = Real(g);
    Fixed4 newB = kFixedNone, newRc = kFixedNone, newIc = kFixedNone;
    double newV = kRealNone;
    bool any = false;
    // B needs c below 0.16, separately from the class.
    if (c > 0.0 && c < 0.16) {
        newB = Plus(g, P(c, {0.5776, 0.96881, 165.87, -640.89}));
        any = true;
    }
    switch (cls) {
        case 1:
            newV = gr + ((c <= 0.222) ? P(c, {0.097589, 0.71169, 29.38}) : 11.682 * c - 1.2233);
            newRc = Plus(g, P(c, {0.16536, -12.519, 105.13, -222.76}));
            newIc = Plus(g, -5.6455 * c - 0.36793);
            any = true;
            break;
        case 2:
            if (c <= 0.24) {
                newV = gr + P(c, {1.2888, -11.431, 53.917});
                newRc = Plus(g, P(c, {-0.12758, -0.14506, -12.904, 88.585}));
                newIc = Plus(g, P(c, {-1.2818, 4.3073, -24.04}));
                any = true;
            }
            break;
        default:  // class 3
            if (c >= 0.148) {
                newV = gr + 11.682 * c - 1.2233;
                any = true;
            }
            if (c > 0.148) {
                newRc = Plus(g, 5.6025 * c - 1.1174);
                newIc = Plus(g, -4.8031 * c - 0.40721);
            }
            break;
    }
    // Once the class is accepted, all four outputs are written. Bands without a relation become
    // none, even when the result is False: for example, class 2 with c above 0.24 and at least
    // 0.16.
    v = newV;
    b = newB;
    rc = newRc;
    ic = newIc;
    return any;
}

bool EstimateBVRIFromGAndG1Blue(Fixed4 g1, Fixed4 g, double& v, Fixed4& b, Fixed4& rc, Fixed4& ic) {
    double c = 0.0;
    if (!ColourInRange(g, g1, -0.031, 0.174, c)) return false;
    Fixed4 newB = kFixedNone, newRc = kFixedNone, newIc = kFixedNone;
    double newV = kRealNone;
    bool any = false;
    // B, V and Rc/Ic have overlapping windows over c in [-0.031, 0.174]. Bands outside their own
    // window are written as none.
    if (c <= 0.132) {
        newB = Plus(g, P(c, {0.07732, 6.262, 23.348}));
        any = true;
    }
    if (c <= 0.154) {
        newV = Real(g) + 2.3046 * c - 0.043711;
        any = true;
    }
    if (c >= -0.007) {
        newRc = Plus(g, P(c, {-0.074741, 10.846, -117.81, 565.95}));
        newIc = Plus(g, P(c, {-0.072968, 14.788, -107.65, 482.32}));
        any = true;
    }
    v = newV;
    b = newB;
    rc = newRc;
    ic = newIc;
    return any;
}

bool EstimateBVRIFromGG1RP(Fixed4 g1, Fixed4 g, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic) {
    double c = 0.0, y = 0.0;
    // Both G-G1 in [0.096, 0.25] and G-RP in [0.883, 1.653] are required. Despite the name, no B
    // is produced.
    if (!ColourInRange(g, g1, 0.096, 0.25, c) || !ColourInRange(g, rp, 0.883, 1.653, y)) return false;
    const double newV = Real(g) + 3.5268 * y - 2.2852 - 3.0947 * c;
    const Fixed4 newRc = (y >= 0.89) ? Plus(g, 1.5628 * y - 1.5365 - 1.1512 * c) : kFixedNone;
    const Fixed4 newIc = (y <= 1.62) ? Minus(g, 0.93149 * y + 0.60946 * c + 0.17452) : kFixedNone;
    v = newV;
    rc = newRc;
    ic = newIc;
    return true;
}

// ---- Tycho VT with Gaia G ----

bool EstimateRIFromVtAndG(Fixed4 g, Fixed4 g1, double vt, Fixed4& rc, Fixed4& ic) {
    double x = 0.0, c = 0.0;
    // VT enters through MagnitudeForColour, so a VT that is not a plausible magnitude fails the
    // window.
    if (!ColourInRange(MagnitudeForColour(vt), g, 0.213, 2.014, x)) return false;
    const bool cUsable = ColourInRange(g, g1, 0.006, 0.18, c);
    const Fixed4 newRc = Plus(g, P(x, {-0.14589, -0.36123, 0.36372}));
    // The two-colour Ic fit needs a usable G-G1 and VT-G at most 1.442; otherwise a VT-G
    // polynomial applies.
    const Fixed4 newIc = (cUsable && x <= 1.442) ? Minus(g, 4.6568 * c + 0.23138 * x + 0.30797)
                                                 : Minus(g, P(x, {0.24121, 1.3251, -0.38169}));
    rc = newRc;
    ic = newIc;
    return true;
}

bool EstimateVFromVtAndG(Fixed4 g, Fixed4 g1, double vt, double& v, Fixed4& b) {
    double x = 0.0, c = 0.0;
    if (!ColourInRange(MagnitudeForColour(vt), g, -0.053, 1.662, x)) return false;
    const bool cUsable = ColourInRange(g, g1, -0.036, 0.182, c);
    double vMinusG = 0.0;
    // For example, VT-G = 0.5 with no usable G-G1 gives V - G = 0.41764 - 0.03625 = 0.3814. V then
    // stays an unrounded Double.
    if (x <= 1.0 && cUsable && c <= 0.174)
        vMinusG = 0.17212 * c + 1.4615 * x * c + 0.59371 * x + 0.0027502;
    else if (x <= 1.0)
        vMinusG = 0.83527 * x - 0.036248;
    else if (cUsable && c >= 0.101)
        vMinusG = 4.9954 * c + 0.52027 * x - 0.39333;
    else
        vMinusG = 0.96325 * x - 0.17598;
    Fixed4 newB = kFixedNone;
    // B needs VT-G of at least 0.048. Otherwise b is written as none while V is still set.
    if (x >= 0.048) {
        double bMinusG = 0.0;
        if (x <= 1.0 && cUsable && c <= 0.174)
            bMinusG = P(x, {0.19102, 1.9921, -0.67172}) + 5.262 * c;
        else if (x <= 1.0)
            bMinusG = P(x, {0.067935, 3.5441, -1.4466});
        else if (cUsable && c >= 0.101)
            bMinusG = 5.3366 * c + 0.82876 * x + 0.67196;
        else
            bMinusG = 1.246 * x + 0.96573;
        newB = Plus(g, bMinusG);
    }
    v = Real(g) + vMinusG;
    b = newB;
    return true;
}

// ---- V from absolute G ----

bool EstimateVFromGaiaG(Fixed4 g, double parallaxMas, double& vMinusG) {
    static constexpr std::array<double, 24> kAbsG = {
        7.55,   7.822,  8.014,  8.197,  8.434,  8.857,  9.095,  9.37,   9.646,  10.063, 10.907, 11.395,
        11.971, 12.554, 13.466, 14.136, 14.434, 14.911, 15.126, 15.62,  15.874, 16.016, 16.328, 16.474};
    static constexpr std::array<double, 24> kVMinusG = {
        0.6,   0.648, 0.676, 0.713, 0.766, 0.833, 0.875, 0.93,  1.054, 1.077, 1.283, 1.405,
        1.599, 1.746, 2.044, 2.484, 2.636, 2.899, 3.294, 3.22,  3.266, 3.344, 3.422, 3.526};
    // Needs a known G below 90 and a positive finite parallax. The negated comparison also rejects
    // NaN.
    if (!KnownBelow90(g) || !(parallaxMas > 0.0) || !std::isfinite(parallaxMas)) return false;
    const double m = AbsMagFromParallax(Real(g), parallaxMas);
    // Absolute G must lie in [7.55, 16.474); NaN fails the first test.
    if (!(m >= kAbsG.front()) || m >= kAbsG.back()) return false;
    // The search stops at the segment whose lower point is the last table entry not above m, with
    // i capped at 22 so that i + 1 stays in the table.
    std::size_t i = 0;
    while (i + 2 < kAbsG.size() && kAbsG[i + 1] <= m) ++i;
    // Linear interpolation. For example, m = 8.0 falls between 7.822 and 8.014, giving 0.648 +
    // (0.178/0.192)*0.028 = 0.674. The output is V - G, not V.
    vMinusG = kVMinusG[i] + (m - kAbsG[i]) / (kAbsG[i + 1] - kAbsG[i]) * (kVMinusG[i + 1] - kVMinusG[i]);
    return true;
}

// ---- Pan-STARRS ----

bool PanStarrsGriToBVRI(double g, double r, double i, double& b, double& v, double& rc, double& ic) {
    // A missing 99.999 in all three bands would otherwise pass both colour windows.
    if (!IsPlausibleMagnitude(g) || !IsPlausibleMagnitude(r) || !IsPlausibleMagnitude(i)) return false;
    // g-r must lie in [-0.5, 2.3] and r-i in [-0.4, 1.5]. All four results are unrounded Doubles,
    // written only on success.
    const double x = g - r;
    const double y = r - i;
    if (x < -0.5 || x > 2.3 || y < -0.4 || y > 1.5) return false;
    b = g + P(x, {0.199, 0.54, 0.016});
    // V is the mean of a g-based and an r-based estimate, both in g-r. Rc and Ic likewise each
    // average a g-r estimate and an r-i estimate.
    v = ((g + P(x, {-0.02, -0.498, -0.008})) + (r + P(x, {-0.02, 0.502, -0.008}))) / 2.0;
    rc = ((r + P(x, {-0.163, -0.086, -0.061})) + (r + P(y, {-0.172, -0.221, -0.081}))) / 2.0;
    ic = ((i + P(x, {-0.387, -0.123, -0.034})) + (i + P(y, {-0.433, -0.04, -0.263}))) / 2.0;
    return true;
}

bool ParsePanStarrsGriz(std::string_view text, PanStarrsRizy& mags) {
    RealArray values;
    // Exactly four numbers are required, read in the order r, i, z, y.
    if (!ParseRealList(text, 4, values) || values.size() != 4) return false;
    // Brighter than these the survey saturates.
    auto limited = [](double m, double limit) { return m < limit ? kRealNone : m; };
    // Magnitudes brighter than the saturation limit are replaced by kRealNone. The fields of mags
    // are written even when the result is False.
    mags.r = limited(values[0], 13.5);
    mags.i = limited(values[1], 13.5);
    mags.z = limited(values[2], 13.0);
    mags.y = limited(values[3], 12.0);
    // Succeeds only when i and y are both below 90.0. r and z may be absent.
    return mags.i < 90.0 && mags.y < 90.0;
}

namespace {

// The constant of the Ks fit in r - y below i - y = 2.27 was never published with it. It is
// set so that the fit meets its fallback 1.4855 iy + 1.5914 at a typical mid-M colour,
// iy = 1.0 with ry = 2.3 (where the H fit of the same form meets its own fallback):
// 1.4855 + 1.5914 - (0.046494*2.3 + 0.06361*1.0*2.3 + 0.97154*1.0) = 1.8521 (to 0.0001).
constexpr double kKsRyConstant = 1.8521;

}  // namespace

bool PanStarrsToJHK(const PanStarrsRizy& mags, Fixed4 g, Fixed4& j, Fixed4& h, Fixed4& ks) {
    // Each Double goes to fixed point through MagnitudeForColour, so an implausible or absent band
    // fails every window it enters.
    const Fixed4 r = MagnitudeForColour(mags.r);
    const Fixed4 i = MagnitudeForColour(mags.i);
    const Fixed4 z = MagnitudeForColour(mags.z);
    const Fixed4 y = MagnitudeForColour(mags.y);
    double iy = 0.0;
    // i-y in [0.69, 2.565] is required for all bands. Every band then splits into a blue branch
    // and a red branch on i-y.
    if (!ColourInRange(i, y, 0.69, 2.565, iy)) return false;
    double iz = 0.0, ry = 0.0, gy = 0.0;
    auto izIn = [&](double lo, double hi) { return ColourInRange(i, z, lo, hi, iz); };
    auto ryIn = [&](double lo, double hi) { return ColourInRange(r, y, lo, hi, ry); };
    auto gyIn = [&](double lo, double hi) { return ColourInRange(g, y, lo, hi, gy); };

    // Each branch tries i-z first, then r-y in the blue branch or g-y followed by r-y in the red
    // branch, and finally an i-y-only fit. Each test rewrites its colour, so the value in a
    // formula is always the one just tested against that band's own window.
    double jTerm = 0.0;
    if (iy <= 2.25) {
        if (izIn(-0.893, 1.471) && iy >= 0.701)
            jTerm = 0.94401 + 1.3092 * iy + 0.0047025 * iz;
        else if (ryIn(0.993, 5.817))
            jTerm = 1.1095 + 0.9685 * iy + 0.036432 * iy * ry + 0.039262 * ry;
        else
            jTerm = 1.2898 * iy + 0.97026;
    } else {
        // The i-z fit in the red branch stops below i-y = 2.561, leaving the top of the window to
        // the other colours.
        if (izIn(-1.964, 1.635) && iy < 2.561)
            jTerm = 20.125 * iz + 15.739 * iy - 31.286 - 9.0167 * iy * iz;
        else if (gyIn(1.512, 3.008))
            jTerm = 0.5048 * gy + 1.752 * iy - 1.403;
        else if (ryIn(2.075, 5.272))
            jTerm = 0.66212 * iy * ry + 5.9527 - 1.0602 * iy - 1.4203 * ry;
        else
            jTerm = 2.058 * iy - 0.70379;
    }

    double hTerm = 0.0;
    if (iy <= 2.25) {
        if (izIn(-1.964, 1.471) && iy >= 0.701)
            hTerm = 0.094597 * iy * iz + 1.3717 * iy + 1.5385 - 0.24823 * iz;
        else if (ryIn(1.512, 5.817))
            hTerm = 0.014919 * ry + 0.05518 * iy * ry + 0.97937 * iy + 1.6608;
        else
            hTerm = 1.3755 * iy + 1.4278;
    } else {
        if (izIn(1.313, 1.575) && iy < 2.561)
            hTerm = 4.3641 * iy + 1.0505 - 4.461 * iz;
        else if (gyIn(1.512, 3.008))
            hTerm = 0.40745 * gy + 0.12603 * iy * gy + 1.591 * iy - 0.84658;
        else if (ryIn(2.075, 5.272))
            hTerm = 1.4555 * iy * ry + 14.834 - 4.4221 * iy - 3.3379 * ry;
        else
            hTerm = 70.851 * iy - 83.179 - 14.204 * iy * iy;
    }

    double ksTerm = 0.0;
    // The Ks split lies at 2.27, not 2.25, so i-y in (2.25, 2.27) is blue for Ks and red for J and
    // H.
    if (iy < 2.27) {
        if (izIn(-0.893, 1.484) && iy >= 0.701)
            ksTerm = 1.5619 * iy + 1.5458 - 0.056613 * iz;
        else if (ryIn(1.512, 5.817))
            ksTerm = 0.046494 * ry + 0.06361 * iy * ry + 0.97154 * iy + kKsRyConstant;
        else
            ksTerm = 1.4855 * iy + 1.5914;
    } else {
        if (izIn(1.315, 1.635) && iy < 2.561)
            ksTerm = 11.436 * iz + 5.0587 * iy + 26.685 - 39.525 * iy * iz;
        else if (gyIn(1.512, 3.008))
            ksTerm = 0.40745 * gy + 0.12603 * iy * gy + 1.591 * iy - 0.84658;
        else if (ryIn(2.075, 5.272))
            ksTerm = 1.1479 * iy * ry + 10.259 - 2.5448 * iy - 2.4865 * ry;
        else
            ksTerm = 36.85 * iy - 41.376 - 7.2135 * iy * iy;
    }

    const double iReal = Real(i);
    // Each band is i minus its term, rounded to 0.01.
    const Fixed4 newJ = RealMinus(iReal, jTerm);
    const Fixed4 newH = RealMinus(iReal, hTerm);
    const Fixed4 newKs = RealMinus(iReal, ksTerm);
    j = newJ;
    h = newH;
    ks = newKs;
    return true;
}

// ---- SkyMapper ----

bool SkyMapperToVRI(std::string_view text, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic) {
    RealArray values;
    if (!ParseRealList(text, 3, values)) return false;
    double g = 0.0, r = 0.0, i = 0.0, z = kRealNone;
    // The item count chooses the layout. Counts other than 3, 4, 6 or 8 give False with nothing
    // written.
    switch (values.size()) {
        case 3: g = values[0]; r = values[1]; i = values[2]; break;
        case 4: g = values[0]; r = values[1]; i = values[2]; z = values[3]; break;
        // Six or eight items interleave errors, so the magnitudes sit at the even positions.
        case 6: g = values[0]; r = values[2]; i = values[4]; break;
        case 8: g = values[0]; r = values[2]; i = values[4]; z = values[6]; break;
        default: return false;
    }
    // Brighter than these the survey saturates.
    if (g < 13.0) g = kRealNone;
    if (r < 13.0) r = kRealNone;
    if (i < 11.0) i = kRealNone;
    if (z < 10.5) z = kRealNone;
    // Brightness cuts come first, so a saturated band reaches fixed point as none and fails its
    // windows.
    const Fixed4 gf = MagnitudeForColour(g), rf = MagnitudeForColour(r), i_f = MagnitudeForColour(i),
                 zf = MagnitudeForColour(z);
    double ri = 0.0, rz = 0.0, rJ = 0.0, gr = 0.0, iz = 0.0, iJ = 0.0;
    // The six colour flags are computed once and shared by the V, Rc and Ic chains below.
    const bool riOk = ColourInRange(rf, i_f, 0.779, 3.224, ri);
    const bool rzOk = ColourInRange(rf, zf, 1.043, 4.542, rz);
    const bool rJOk = ColourInRange(rf, j, 2.316, 6.912, rJ);
    const bool grOk = ColourInRange(gf, rf, 0.8, 1.303, gr);
    const bool izOk = ColourInRange(i_f, zf, 0.504, 1.639, iz);
    const bool iJOk = ColourInRange(i_f, j, 1.79, 4.014, iJ);

    // V is tried in order of preference: g-r with r-i, g-r, r-i, then i-z with i-J. When none
    // applies, V stays kRealNone.
    double newV = kRealNone;
    if (grOk && riOk)
        newV = r + P(ri, {0.41034, -0.1124, 0.063316}) + 0.19527 * gr;
    else if (grOk)
        newV = r + P(gr, {0.60254, -0.55911, 0.56679});
    else if (riOk)
        newV = r + P(ri, {0.59191, -0.12142, 0.072283});
    else if (izOk && iJOk)
        newV = i + P(iz, {-0.17491, -3.3137, 8.277, -1.9537}) - 1.8202 * iz * iJ + 1.9705 * iJ;

    Fixed4 newRc = kFixedNone;
    // The last Rc option adds its term to i, whereas the others subtract theirs from r.
    if (riOk)
        newRc = RealMinus(r, P(ri, {0.27064, 0.072587, 0.091268}));
    else if (rzOk && rJOk)
        newRc = RealMinus(r, P(rz, {-0.30936, -0.43393, 0.32262}) - 0.22934 * rz * rJ + 0.59303 * rJ);
    else if (rzOk)
        newRc = RealMinus(r, P(rz, {0.21238, 0.11586, 0.032123}));
    else if (izOk)
        newRc = RealToFixedHundredth(i + P(iz, {0.36354, 0.51188, 1.2608, -0.66802}));

    Fixed4 newIc = kFixedNone;
    double iJWide = 0.0;
    // i-J is tested again in a wider window starting at 1.5, so Ic can use J where iJOk failed.
    if (ColourInRange(i_f, j, 1.5, 4.014, iJWide))
        newIc = RealMinus(i, P(iJWide, {0.18409, 0.23875, -0.026245}));
    else if (riOk)
        newIc = RealMinus(r, 1.0945 * ri + 0.41072);
    else if (rzOk && rJOk)
        newIc = RealMinus(r, P(rz, {-0.7379, -0.31175, 0.4877}) - 0.40477 * rz * rJ + 1.2267 * rJ);
    else if (rzOk)
        newIc = RealMinus(r, P(rz, {0.3979, 0.84217, -0.017701}));

    // All three outputs are written, with none for bands that found no relation, even when the
    // result is False.
    v = newV;
    rc = newRc;
    ic = newIc;
    // True when at least one band ended with a value.
    return newV != kRealNone || newRc != kFixedNone || newIc != kFixedNone;
}

}  // namespace zb
