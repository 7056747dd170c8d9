#pragma once
// Colour relations that start from Gaia magnitudes (DR2 G, BP, RP; the DR1 G kept as G1), from
// Tycho VT with Gaia G, and from the Pan-STARRS and SkyMapper surveys. They give Johnson B and
// V, Cousins Rc and Ic and 2MASS J, H and Ks. White dwarfs have relations of their own.
//
// Conventions are those of fluxtransform.h: fixed-point magnitudes are missing above 900000 and
// written as kFixedNone when a band has no value; a Double V without a value is kRealNone;
// colour windows are closed intervals tested by ColourInRange. A relation reports failure only
// through its result, shows no message and leaves every output it does not reach as the caller
// set it. Outputs named as rounded are taken to 0.01. All functions are pure and thread-safe.
//
// Colours: x = BP - RP, y = G - RP, c1 = BP - G, z = G - J.
#include <string_view>

#include "fluxtransform.h"
#include "gaiadr2base.h"
#include "zb_types.h"

namespace zb {

// ---- Choosing a Gaia relation -----------------------------------------------------------

// True when J is present and the class is 3, or class 1 with a BP error of 0.0100 or more, or
// class 2 with an RP error of 0.0100 or more.
bool GaiaPrefersJ(const GaiaDR2Mags& mags, Fixed4 j);

// V, Rc and Ic by the relation the quality class chooses. mags may be null (no record). A
// class-4 record gives V and Ic, and Rc from RP only when BP - RP is above 1.8.
bool GaiaToVRI(const GaiaDR2Mags* mags, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic);
// V alone; its windows differ from GaiaToVRI in places.
bool GaiaToV(const GaiaDR2Mags* mags, Fixed4 j, double& v);
// B (rounded) from G and BP - RP in [0.49, 3.6].
bool GaiaToB(Fixed4 g, Fixed4 bp, Fixed4 rp, Fixed4& b);
// J, H and Ks by class; white dwarfs use their own relations.
bool GaiaToJHK(const GaiaDR2Mags* mags, bool whiteDwarf, Fixed4& j, Fixed4& h, Fixed4& ks);
bool GaiaToVRIWhiteDwarf(const GaiaDR2Mags* mags, double& v, Fixed4& rc, Fixed4& ic);

// ---- Gaia to V, Rc, Ic (each fails outside its window, outputs untouched) --------------

// -0.5 < BP - RP < 2.75 (strict), G present.
bool GaiaVRIFromGBPRP(Fixed4 g, Fixed4 bpMinusRp, double& v, Fixed4& rc, Fixed4& ic);
// x in [1.771, 5.197] and y in [0.89, 1.59].
bool GaiaVRIRedFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic);
// z in [1.438, 5.0]; V changes relation at z = 4.6.
bool GaiaVRIFromGJ(Fixed4 g, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic);
// c1 in [0.814, 3.61].
bool GaiaVRIFromGBP(Fixed4 g, Fixed4 bp, double& v, Fixed4& rc, Fixed4& ic);
// y in [0.89, 1.65] (with J refining Rc and Ic), or other coefficients for y outside that
// window but at least 0.299.
bool GaiaVRIFromGRP(Fixed4 g, Fixed4 rp, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic);
// x from 1.0 to 4.0 with BP and RP present; Rc is not a result.
bool GaiaVIFromBPRP(Fixed4 bp, Fixed4 rp, double& v, Fixed4& ic);

// ---- Gaia to J, H, Ks (fail outside the main window; inside, all three written) ---------

bool GaiaJHKFromAll(Fixed4 g, Fixed4 bp, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks);
bool GaiaJHKFromGBPRP(Fixed4 g, Fixed4 bpMinusRp, Fixed4& j, Fixed4& h, Fixed4& ks);
bool GaiaJHKFromBPRP(Fixed4 bp, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks);
bool GaiaJHKFromGRP(Fixed4 g, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks);
bool GaiaJHKFromGBP(Fixed4 g, Fixed4 bp, Fixed4& j, Fixed4& h, Fixed4& ks);

// ---- White dwarfs -----------------------------------------------------------------------

bool WDVRIFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic);
bool WDVRIFromGRP(Fixed4 g, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic);
bool WDVRIFromGBP(Fixed4 g, Fixed4 bp, double& v, Fixed4& rc, Fixed4& ic);
bool WDJHKFromGBPRP(Fixed4 g, Fixed4 bp, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks);
bool WDJHKFromGRP(Fixed4 g, Fixed4 rp, Fixed4& j, Fixed4& h, Fixed4& ks);
bool WDJHKFromGBP(Fixed4 g, Fixed4 bp, Fixed4& j, Fixed4& h, Fixed4& ks);

// ---- Gaia DR1 G (G1) with DR2 G ----------------------------------------------------------

// Class of a G1 with c = G - G1: 0 (no G1), 1, 2, 3 or 4.
int G1ColourClass(Fixed4 g1, double c);
// c = G - G1 in [0.069, 0.25] and class 1 to 3, else False with nothing written. Otherwise
// V (kRealNone), B, Rc, Ic (none) are reset and filled where the class has a relation; True
// when any band got a value.
bool EstimateBVRIFromGAndG1(Fixed4 g1, Fixed4 g, double& v, Fixed4& b, Fixed4& rc, Fixed4& ic);
// The white-dwarf variant: c in [-0.031, 0.174].
bool EstimateBVRIFromGAndG1Blue(Fixed4 g1, Fixed4 g, double& v, Fixed4& b, Fixed4& rc, Fixed4& ic);
// c in [0.096, 0.25] and y in [0.883, 1.653], else False with nothing written.
bool EstimateBVRIFromGG1RP(Fixed4 g1, Fixed4 g, Fixed4 rp, double& v, Fixed4& rc, Fixed4& ic);

// ---- Tycho VT with Gaia G ------------------------------------------------------------------

// VT - G in [0.213, 2.014]; G1 refines Ic when usable.
bool EstimateRIFromVtAndG(Fixed4 g, Fixed4 g1, double vt, Fixed4& rc, Fixed4& ic);
// VT - G in [-0.053, 1.662]; V always, B (reset to none) from VT - G of 0.048 on.
bool EstimateVFromVtAndG(Fixed4 g, Fixed4 g1, double vt, double& v, Fixed4& b);

// ---- V from absolute G -----------------------------------------------------------------------

// V - G interpolated in a table of absolute G from 7.55 (inclusive) to 16.474 (exclusive);
// False outside it, for a missing G or a parallax (mas) that is not positive. Never
// extrapolates. The result is V - G: the caller adds G.
bool EstimateVFromGaiaG(Fixed4 g, double parallaxMas, double& vMinusG);

// ---- Pan-STARRS ----------------------------------------------------------------------------

// Kostov+ (2017). g - r in [-0.5, 2.3] and r - i in [-0.4, 1.5], and each magnitude a
// plausible one (a missing 99.999 is not), else False with outputs untouched.
bool PanStarrsGriToBVRI(double g, double r, double i, double& b, double& v, double& rc, double& ic);

// r, i, z and y; kRealNone where missing.
struct PanStarrsRizy {
    double r = kRealNone;
    double i = kRealNone;
    double z = kRealNone;
    double y = kRealNone;
};

// Exactly four numbers "r i z y"; otherwise False, nothing written. Values brighter than the
// survey's saturation limits (r, i 13.5; z 13.0; y 12.0) become missing. True when i and y are
// both below 90.
bool ParsePanStarrsGriz(std::string_view text, PanStarrsRizy& mags);
// J, H, Ks (rounded) from i - y in [0.69, 2.565], refined by i - z, r - y and G - y where each
// lies in the window of its branch. False, outputs untouched, outside that window.
bool PanStarrsToJHK(const PanStarrsRizy& mags, Fixed4 g, Fixed4& j, Fixed4& h, Fixed4& ks);

// ---- SkyMapper -----------------------------------------------------------------------------

// Reads "g r i", "g r i z", "g ge r re i ie" or "g ge r re i ie z ze". With a readable layout
// V (kRealNone), Rc and Ic (none) are written; True when any band got a value. Any other text
// gives False with nothing written.
bool SkyMapperToVRI(std::string_view text, Fixed4 j, double& v, Fixed4& rc, Fixed4& ic);

}  // namespace zb
