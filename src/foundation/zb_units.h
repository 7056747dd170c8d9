#pragma once
// Physical and unit constants, the fill values that stand for "no value", and the tests for
// them. Every unit takes these from here so that one value has one spelling.
#include "zb_types.h"

namespace zb {

// ---- Distances and velocities ----------------------------------------------------------

// Milliarcseconds per arcsecond: a parallax of p mas puts a star at 1000 / p parsecs.
inline constexpr double kMasPerArcsecond = 1000.0;
// Light years per parsec-milliarcsecond: distance in light years = 3261.56378 / parallax (mas).
inline constexpr double kLightYearsPerMas = 3261.56378;
// Light years per parsec, for distances taken from rectangular coordinates.
inline constexpr double kLightYearsPerParsec = 3.261563777;
// km/s of tangential velocity per (mas/yr of proper motion / mas of parallax).
inline constexpr double kKmPerSecondPerMasPerYear = 4.74057183;
// Light years per year for one km/s (the reciprocal of the speed of light in km/s).
inline constexpr double kLightYearsPerYearPerKmS = 3.3355724583274758e-6;
// Astronomical units per light year.
inline constexpr double kAUPerLightYear = 63239.7263;

// Distance modulus m - M = 5 (log10(1000 / parallax) - 1) for a parallax in mas. The caller
// makes sure the parallax is positive (a negative one throws ArithmeticError).
double DistanceModulus(double parallaxMas);

// ---- "No value" fills ------------------------------------------------------------------

// A fixed-point magnitude without a value: 99.999.
inline constexpr Fixed4 kFixedNone = 999990;
// A double magnitude without a value: 99.999.
inline constexpr double kRealNone = 99.999;
// [Fe/H] without a value: 9.99 dex (fixed point).
inline constexpr Fixed4 kFeHNone = 99900;
// log g without a value: -9.99 (fixed point).
inline constexpr Fixed4 kLogGNone = -99900;
// An estimated absolute magnitude without a value.
inline constexpr double kAbsMagnitudeNone = 999.0;
// An estimate (temperature, luminosity, radius, mass, ...) not worked out yet.
inline constexpr double kEstimateNone = -1.0;

// ---- Is there a value? -----------------------------------------------------------------
// A magnitude of 90 or more is a fill. Fields differ on 90.0 itself: some count it as none
// ("known below 90"), others still as a value ("known up to 90"). NaN is never known.

inline constexpr Fixed4 kFixedNinety = 900000;  // 90.0
inline constexpr double kRealNinety = 90.0;

constexpr bool KnownBelow90(Fixed4 magnitude) { return magnitude < kFixedNinety; }
constexpr bool KnownUpTo90(Fixed4 magnitude) { return magnitude <= kFixedNinety; }
constexpr bool KnownBelow90(double magnitude) { return magnitude < kRealNinety; }
constexpr bool KnownUpTo90(double magnitude) { return magnitude <= kRealNinety; }

}  // namespace zb
