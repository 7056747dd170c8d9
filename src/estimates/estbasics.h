#pragma once
// Basic physical relations of the estimators: magnitudes and luminosities, black-body fluxes
// through the V band, distance moduli, the temperature polynomials of the colour calibrations
// and the conventions for an unknown [Fe/H].
//
// Magnitudes are absolute unless a name says otherwise; luminosities are solar units,
// temperatures kelvin, wavelengths metres. The solar reference values are computed once by
// InitSolarReferenceIntegrals() at start-up (an accessor builds them if start-up has not);
// after that everything here is read-only and may be read from any thread.
#include <array>

#include "zb_types.h"

namespace zb {

inline constexpr double kSolarAbsV = 4.862;   // zero point of the V-band luminosity
inline constexpr double kSolarMbol = 4.74;    // zero point of the bolometric luminosity
inline constexpr double kStefanBoltzmann = 5.670367e-8;               // W m^-2 K^-4
inline constexpr double kPlanckNumerator = 1.1910431169889217e-16;    // 2hc^2, W m^2 sr^-1
inline constexpr double kSecondRadiationConstant = 0.014387775440426805;  // hc/k, m K
inline constexpr double kSolarTeff = 5772.0;  // K, for every solar reference value

// V-band response in percent, piecewise linear, stored as one slope (percent per nm) per
// segment. Segments 0..24 are 5 nm wide from 465 nm to 590 nm, segments 25..38 are 10 nm wide
// from 590 nm to 730 nm; the response is 0 at 465 nm and the knots are the running sums.
inline constexpr int kVBandFirstNm = 465;
inline constexpr int kVBandLastNm = 730;
inline constexpr std::array<double, 39> kVBandResponseSlopes = {
    0.0047614,  0.0196936,  0.1500558,  1.0093598,  3.5411,     5.4225162,  4.4210206,
    2.4649582,  1.1466248,  0.471817,   0.1570602,  -0.0110734, -0.0932158, -0.1749344,
    -0.2481004, -0.3237762, -0.3911652, -0.482321,  -0.563376,  -0.6513138, -0.7488128,
    -0.8285584, -0.908905,  -0.9760566, -1.0288948, -1.0735894, -1.0638767, -0.978486,
    -0.8255186, -0.6395635, -0.4539582, -0.2960115, -0.1766756, -0.0960974, -0.0479863,
    -0.0220391, -0.0094572, -0.0036999, -0.0022725};
// Width in nm of response segment i (0 <= i < 39, asserted).
int VBandSegmentWidth(int segment);

// ---- Magnitudes and luminosities ----
double LuminosityFromAbsV(double absV);           // 10^(0.4 (4.862 - Mv))
double AbsVFromLuminosity(double luminosity);     // 4.862 - 2.5 log10 L; L <= 0 throws ArithmeticError
double LuminosityFromMbol(double mbol);           // 10^(0.4 (4.74 - Mbol))
double MbolFromLuminosity(double luminosity);     // 4.74 - 2.5 log10 L; L <= 0 throws ArithmeticError
// m - 5 (log10(1000 / parallax) - 1); the parallax (mas) must be positive (asserted).
double AbsMagFromParallax(double apparent, double parallaxMas);

// ---- Black body ----
double SigmaT4(double teff);
// Spectral radiance 2hc^2 / (lambda^5 (e^(hc/(k lambda T)) - 1)); T >= 100 K and a positive
// wavelength are asserted.
double PlanckRadiance(double wavelength, double teff);
// Sum over 465, 466 ... 729 nm of response/100 x PlanckRadiance x 1e-9 (T >= 100 K asserted).
double VBandIntegral(double teff);
// Black-body bolometric correction in V relative to the Sun: 0 at 5772 K (T >= 100 K asserted).
double BlackbodyBCV(double teff);

// ---- Calibration polynomials ----
// a0 + a1 X + a2 X^2, plus a3 X f + a4 f + a5 f^2 when f != 0.
double ThetaSix(double x, const std::array<double, 6>& a, double feh);
// a0 + a1 X + a2 X^2 + a3 X^3, plus a4 X f + a5 f + a6 f^2 when f != 0.
double ThetaSeven(double x, const std::array<double, 7>& a, double feh);
// 5040 / ThetaSix; a zero denominator throws ArithmeticError.
double TeffFromTheta(double x, const std::array<double, 6>& a, double feh);

// ---- [Fe/H] conventions ----
// Where the "unknown" range of a fixed-point [Fe/H] begins: at the threshold itself ("0.7 and
// above counts as unknown") or just above it ("above 0.7 counts as unknown"). Each caller keeps
// its own threshold and edge; the stored fill for an unknown value is 9.99.
enum class FeHUnknownFrom { kThreshold, kAboveThreshold };
// True when feh counts as a measured value. The threshold is compared in ten-thousandths,
// rounded to the nearest.
bool FeHKnown(Fixed4 feh, double threshold, FeHUnknownFrom edge);
// 0 when feh is 0.7 or above (unknown); the lower bound below it, the upper bound above it,
// else the value. Bounds are compared in ten-thousandths; upper > lower is asserted.
double ClampFeH(Fixed4 feh, double lower, double upper);

// ---- Solar reference values (all at 5772 K) ----
void InitSolarReferenceIntegrals();
double SolarVIntegral();      // VBandIntegral(5772)
double SolarSigmaT4();        // SigmaT4(5772)
double SolarFluxRatio();      // SolarSigmaT4 / SolarVIntegral
double BolometricZeroFlux();  // 10^1.896, the luminosity of bolometric magnitude 0

}  // namespace zb
