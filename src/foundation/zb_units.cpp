/*
 * Computes the distance modulus from a parallax in milliarcseconds.
 */
#include "zb_units.h"

#include "mathlib.h"

namespace zb {

double DistanceModulus(double parallaxMas) { return 5.0 * (Log10(kMasPerArcsecond / parallaxMas) - 1.0); }

}  // namespace zb
