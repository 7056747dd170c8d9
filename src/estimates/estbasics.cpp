/*
 * Implements the basic relations: magnitude and luminosity conversions, the black-body flux and
 * its V-band integral, the calibration polynomials and the [Fe/H] tests. The solar values at 5772
 * K are built once inside a function-local static, and each accessor reads through it.
 * VBandIntegral walks the piecewise-linear response at 1 nm steps, weighting PlanckRadiance.
 * BlackbodyBCV then compares a temperature's bolometric-to-V flux ratio with the Sun's. Non-finite
 * results throw ArithmeticError rather than being passed on.
 */
#include "estbasics.h"

#include <cmath>
#include <string>

#include "mathlib.h"
#include "utilities.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace zb {

namespace {

// 25 segments of 5 nm cover 465..590 nm; the remaining 14 of 10 nm cover 590..730 nm.
constexpr int kVBandNarrowSegments = 25;  // 465..590 nm in 5 nm steps, then 10 nm steps

void RequireFiniteResult(double v, const char* what) {
    if (!std::isfinite(v)) throw ArithmeticError(std::string("Non-finite result in ") + what);
}

struct SolarReference {
    double vIntegral;
    double sigmaT4;
    double fluxRatio;
    double bolometricZeroFlux;
};

// fluxRatio is computed from the two fields set just before it, so their order matters.
SolarReference BuildSolarReference() {
    SolarReference r{};
    r.vIntegral = VBandIntegral(kSolarTeff);
    r.sigmaT4 = SigmaT4(kSolarTeff);
    r.fluxRatio = r.sigmaT4 / r.vIntegral;
    // 10^(0.4 x 4.74) = 10^1.896.
    r.bolometricZeroFlux = Exp10(0.4 * kSolarMbol);
    return r;
}

const SolarReference& Solar() {
    // The language guarantees a single initialisation even when several threads call this first.
    static const SolarReference reference = BuildSolarReference();
    return reference;
}

}  // namespace

int VBandSegmentWidth(int segment) {
    ZB_ASSERT(segment >= 0 && segment < static_cast<int>(kVBandResponseSlopes.size()));
    return segment < kVBandNarrowSegments ? 5 : 10;
}

// Example: Mv 4.862 gives 1; Mv 2.362 gives 10^(0.4 x 2.5) = 10.
double LuminosityFromAbsV(double absV) { return Exp10(0.4 * (kSolarAbsV - absV)); }

double AbsVFromLuminosity(double luminosity) { return kSolarAbsV - 2.5 * Log10(luminosity); }

double LuminosityFromMbol(double mbol) { return Exp10(0.4 * (kSolarMbol - mbol)); }

double MbolFromLuminosity(double luminosity) { return kSolarMbol - 2.5 * Log10(luminosity); }

double AbsMagFromParallax(double apparent, double parallaxMas) {
    ZB_ASSERT(parallaxMas > 0.0);
    // Example: 100 mas is 10 pc, whose modulus is 0, so the absolute magnitude equals the apparent
    // one.
    return apparent - DistanceModulus(parallaxMas);
}

double SigmaT4(double teff) {
    // T^4 as the square of T^2.
    const double t2 = teff * teff;
    const double result = kStefanBoltzmann * t2 * t2;
    RequireFiniteResult(result, "SigmaT4");
    return result;
}

double PlanckRadiance(double wavelength, double teff) {
    ZB_ASSERT(teff >= 100.0);
    ZB_ASSERT(wavelength > 0.0);
    const double l2 = wavelength * wavelength;
    const double l5 = l2 * l2 * wavelength;
    const double denominator = l5 * (Exp(kSecondRadiationConstant / (wavelength * teff)) - 1.0);
    // The negated test also catches a NaN denominator, not only zero.
    if (!(denominator > 0.0)) throw ArithmeticError("Division by zero in PlanckRadiance");
    const double result = kPlanckNumerator / denominator;
    RequireFiniteResult(result, "PlanckRadiance");
    return result;
}

double VBandIntegral(double teff) {
    double sum = 0.0;
    double knot = 0.0;  // response at the segment's left end, percent
    int left = kVBandFirstNm;
    for (int segment = 0; segment < static_cast<int>(kVBandResponseSlopes.size()); ++segment) {
        const double slope = kVBandResponseSlopes[segment];
        const int width = VBandSegmentWidth(segment);
        // One sample per nanometre; the 1e-9 factor in the sum is that 1 nm step in metres.
        for (int step = 0; step < width; ++step) {
            // Linear within a segment. Example: at 467 nm, in segment 0, the response is 0 +
            // 0.0047614 x 2.
            const double response = knot + slope * step;
            const double wavelength = (left + step) * 1e-9;
            // The response is stored in percent, hence the division by 100.
            sum += response / 100.0 * PlanckRadiance(wavelength, teff) * 1e-9;
        }
        // Moves the knot to the next segment's left end. Example: after segment 0 it is 0.0047614
        // x 5 = 0.023807.
        knot += slope * width;
        left += width;
    }
    return sum;
}

double BlackbodyBCV(double teff) {
    const double ratio = SigmaT4(teff) / VBandIntegral(teff);
    // At 5772 K the ratio equals the solar one, so log10 1 = 0. Any temperature whose ratio
    // exceeds the Sun's gets a negative correction.
    return -2.5 * Log10(ratio / SolarFluxRatio());
}

double ThetaSix(double x, const std::array<double, 6>& a, double feh) {
    double v = a[0] + a[1] * x + a[2] * x * x;
    // With f = 0 these terms would all be zero, so skipping them leaves the value unchanged.
    if (feh != 0.0) v += a[3] * x * feh + a[4] * feh + a[5] * feh * feh;
    RequireFiniteResult(v, "ThetaSix");
    return v;
}

double ThetaSeven(double x, const std::array<double, 7>& a, double feh) {
    double v = a[0] + a[1] * x + a[2] * x * x + a[3] * x * x * x;
    if (feh != 0.0) v += a[4] * x * feh + a[5] * feh + a[6] * feh * feh;
    RequireFiniteResult(v, "ThetaSeven");
    return v;
}

double TeffFromTheta(double x, const std::array<double, 6>& a, double feh) {
    const double theta = ThetaSix(x, a, feh);
    if (theta == 0.0) throw ArithmeticError("Division by zero in TeffFromTheta");
    // Example: theta 0.9 gives 5600 K.
    return 5040.0 / theta;
}

bool FeHKnown(Fixed4 feh, double threshold, FeHUnknownFrom edge) {
    const Fixed4 limit = RealToFixed(threshold);
    // Example with threshold 0.7: 7000 counts as unknown under kThreshold and as known under
    // kAboveThreshold; 7001 is unknown under both, as is the 9.99 fill.
    return edge == FeHUnknownFrom::kThreshold ? feh < limit : feh <= limit;
}

double ClampFeH(Fixed4 feh, double lower, double upper) {
    ZB_ASSERT(upper > lower);
    // An unknown value falls back to solar metallicity. Example with bounds -1.0 and 0.5: 0.6
    // gives 0.5, while 0.7 gives 0.
    if (!FeHKnown(feh, 0.7, FeHUnknownFrom::kThreshold)) return 0.0;
    if (feh < RealToFixed(lower)) return lower;
    if (feh > RealToFixed(upper)) return upper;
    return FixedToReal(feh);
}

// Forces the static build so that no later reader pays for it.
void InitSolarReferenceIntegrals() { (void)Solar(); }

double SolarVIntegral() { return Solar().vIntegral; }
double SolarSigmaT4() { return Solar().sigmaT4; }
double SolarFluxRatio() { return Solar().fluxRatio; }
double BolometricZeroFlux() { return Solar().bolometricZeroFlux; }

}  // namespace zb
