/*
 * Empirical stellar relations turning colours, magnitudes, [Fe/H] and log g into effective
 * temperature, flux, bolometric correction, luminosity and mass. Each public function checks its
 * inputs against that relation's validity window and, on refusal, returns false without writing
 * its output. Fixed-point [Fe/H] and log g are compared against bounds built by Fx, so the limits
 * apply exactly in ten-thousandths. Most temperatures share the 5040 / theta path through
 * ClampedThetaTeff or BoundedThetaTeff, which differ only in clamping or refusing [Fe/H]. Two
 * reference values are built once on first use; AlonsoBCK needs AlonsoFluxRef, which is itself
 * computed by AlonsoFluxVK.
 */
#include "calibrations.h"

#include <array>
#include <cmath>
#include <span>

#include "mathlib.h"
#include "utilities.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace zb {

namespace {

using Six = std::array<double, 6>;
using Seven = std::array<double, 7>;

// A decimal bound in ten-thousandths, for comparing fixed-point [Fe/H] and log g as they are.
constexpr Fixed4 Fx(double v) { return static_cast<Fixed4>(v * 10000.0 + (v < 0.0 ? -0.5 : 0.5)); }

bool Finite(double x) { return std::isfinite(x); }

// Closed interval; NaN is outside.
bool InRange(double x, double lo, double hi) { return lo <= x && x <= hi; }

// Both ends are inclusive, so FeHIn(feh, -0.9, 0.4) accepts fixed values -9000 through 4000 and
// nothing else.
bool FeHIn(Fixed4 feh, double lo, double hi) { return feh >= Fx(lo) && feh <= Fx(hi); }

template <std::size_t N>
double Poly(double x, const std::array<double, N>& c) {
    // The whole fixed-size array is passed, with N as the term count, so the array length sets the
    // polynomial's size.
    return PolyEval(x, std::span<const double>(c.data(), N), static_cast<int>(N));
}

// 5040 / theta, refusing a theta that would give no positive temperature.
bool ThetaTeff(double x, const Six& a, double feh, double& teff) {
    const double theta = ThetaSix(x, a, feh);
    // Zero, negative and NaN theta all fail this test, because NaN compares false, so the division
    // below never gives an infinite or negative temperature. For example, theta 0.9 gives 5600 K.
    if (!(theta > 0.0)) return false;
    teff = 5040.0 / theta;
    return true;
}

// The common shape: a colour window, [Fe/H] clamped, 5040 / theta6.
bool ClampedThetaTeff(double x, double lo, double hi, Fixed4 feh, double fLo, double fHi,
                      const Six& a, double& teff) {
    if (!InRange(x, lo, hi)) return false;
    // [Fe/H] goes through ClampFeH with the relation's bounds instead of being refused, unlike
    // BoundedThetaTeff.
    return ThetaTeff(x, a, ClampFeH(feh, fLo, fHi), teff);
}

// A colour window, [Fe/H] required inside a window, 5040 / theta6 with the value as it is.
bool BoundedThetaTeff(double x, double lo, double hi, Fixed4 feh, double fLo, double fHi,
                      const Six& a, double& teff) {
    if (!InRange(x, lo, hi) || !FeHIn(feh, fLo, fHi)) return false;
    return ThetaTeff(x, a, FixedToReal(feh), teff);
}

bool ClampedThetaFlux(double x, double lo, double hi, Fixed4 feh, double fLo, double fHi,
                      const Seven& a, double& flux) {
    if (!InRange(x, lo, hi)) return false;
    // The seven-term value is the flux itself: there is no inversion and no sign check, unlike the
    // temperature path.
    flux = ThetaSeven(x, a, ClampFeH(feh, fLo, fHi));
    return true;
}

bool PolyInRange(double x, double lo, double hi, std::span<const double> c, double& result) {
    if (!InRange(x, lo, hi)) return false;
    // c.size() is the term count, so each caller's array length decides the polynomial used.
    result = PolyEval(x, c, static_cast<int>(c.size()));
    return true;
}

bool HBLuminosity(double absV, double absOther, double lo, double hi, Fixed4 feh, const Seven& a,
                  double& luminosity) {
    if (!Finite(absV) || !Finite(absOther) || !KnownUpTo90(absV) || !KnownUpTo90(absOther)) return false;
    // For example, absV 5.0 and absKs 3.2 give a colour of 1.8, inside the V-Ks window of 1.0 to
    // 3.0.
    const double x = absV - absOther;
    if (!InRange(x, lo, hi)) return false;
    // Both HB luminosity relations clamp [Fe/H] to the same -3.5 to 0.3 range, whatever their
    // colour windows.
    const double f = ClampFeH(feh, -3.5, 0.3);
    luminosity = Exp10(-0.4 * absOther) * BolometricZeroFlux() * ThetaSeven(x, a, f) / 2.518021002;
    return true;
}

struct AlonsoReference {
    double fluxRef;
};

AlonsoReference BuildAlonsoReference() {
    AlonsoReference r{};
    // Colour 1.486 with [Fe/H] 0 lies in the blue branch and passes every window check in
    // AlonsoFluxVK, so the assertion expects a positive flux here.
    const bool ok = AlonsoFluxVK(1.486, 0, r.fluxRef);
    ZB_ASSERT(ok && r.fluxRef > 0.0);
    return r;
}

const AlonsoReference& Alonso() {
    // The function-local static is built on the first call only; later calls return the same
    // object.
    static const AlonsoReference reference = BuildAlonsoReference();
    return reference;
}

struct CasagrandeFactors {
    double vk;
    double bv;
};

const CasagrandeFactors& Casagrande() {
    // Both factors are ten to fixed exponents, computed once on first use.
    static const CasagrandeFactors factors{Exp10(-0.4386044), Exp10(-0.442689296)};
    return factors;
}

}  // namespace

// ---------------------------------------------------------------- colour to temperature

bool CasagrandeTeffBV(double bv, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.5665, 0.4809, -0.006, -0.0613, -0.0042, -0.0055};
    return ClampedThetaTeff(bv, 0.275, 1.29, feh, -3.5, 0.4, a, teff);
}

bool CasagrandeTeffVI(double vi, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.4033, 0.8171, -0.1987, -0.0409, 0.0319, 0.0012};
    return ClampedThetaTeff(vi, 0.46, 1.47, feh, -3.5, 0.3, a, teff);
}

bool CasagrandeTeffVK(double vk, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.5057, 0.26, -0.0146, -0.0131, 0.0288, 0.0016};
    return ClampedThetaTeff(vk, 0.78, 3.15, feh, -3.5, 0.4, a, teff);
}

bool CasagrandeMDwarfTeff(double vk, double& teff) {
    static constexpr std::array<double, 4> p = {-0.4809, 0.8009, -0.1039, 0.0056};
    // This is a single polynomial in V-K with no [Fe/H] term; a theta of zero or below is refused,
    // as in ThetaTeff.
    if (!InRange(vk, 3.219, 8.468)) return false;
    const double theta = Poly(vk, p);
    if (!(theta > 0.0)) return false;
    teff = 5040.0 / theta;
    return true;
}

bool AlonsoTeffBV(double bv, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.541, 0.533, 0.007, -0.019, -0.047, -0.011};
    const Fixed4 f = feh;
    // NaN has to be caught first: every later comparison would be false and would let it through
    // to the relation.
    if (!Finite(bv)) return false;
    if (f < Fx(-3.5) || f > Fx(0.5)) return false;
    if (bv < 0.2 || bv > 1.5) return false;
    // The window narrows as metallicity drops. For example, B-V 0.95 needs [Fe/H] of at least
    // -1.5, and B-V 1.2 needs at least -0.5.
    if (bv < 0.3 && f < Fx(-0.5)) return false;
    if (bv > 1.0 && f < Fx(-0.5)) return false;
    if (bv > 0.9 && f < Fx(-1.5)) return false;
    if (bv > 0.8 && f < Fx(-2.5)) return false;
    if (bv < 0.35 && f > Fx(-2.5) && f < Fx(-1.5)) return false;
    return ThetaTeff(bv, a, FixedToReal(f), teff);
}

bool AlonsoTeffVK(double vk, Fixed4 feh, double& teff) {
    static constexpr Six blue = {0.555, 0.195, 0.013, -0.008, 0.009, -0.002};
    static constexpr Six red = {0.566, 0.217, -0.003, -0.024, 0.037, -0.002};
    const Fixed4 f = feh;
    if (!Finite(vk)) return false;
    // The shifted colour drives every window and the branch choice. For example, V-K 1.7 gives x
    // 1.631, above 1.6, so the red coefficients are used.
    const double x = vk - 0.069;
    if (f < Fx(-3.5) || f > Fx(0.5)) return false;
    if (x < 0.4 || x > 4.1) return false;
    if (x < 0.8 && f < Fx(-0.5)) return false;
    if (x < 1.1 && f < Fx(-1.5)) return false;
    if (x > 3.0 && f < Fx(-0.5)) return false;
    if (x > 2.4 && f < Fx(-1.5)) return false;
    if (x > 2.2 && f < Fx(-2.5)) return false;
    return ThetaTeff(x, x <= 1.6 ? blue : red, FixedToReal(f), teff);
}

bool AlonsoGiantTeffVK(double vk, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.5558, 0.2105, 0.001981, -0.009965, 0.01325, -0.002726};
    static constexpr Six b = {0.377, 0.366, -0.0317, -0.003074, -0.002765, -0.002973};
    const Fixed4 f = feh;
    if (!Finite(vk) || !FeHIn(f, -3.0, 0.2)) return false;
    // Here the shift is added, and the window depends on the [Fe/H] band. For example, [Fe/H] -2.0
    // allows x from 1.2 to 3.4.
    const double x = vk + 0.069;
    double lo = 0.2, hi = 4.9;
    if (f < Fx(-2.5)) {
        lo = 1.7; hi = 2.8;
    } else if (f < Fx(-1.5)) {
        lo = 1.2; hi = 3.4;
    } else if (f < Fx(-0.5)) {
        lo = 1.0; hi = 3.6;
    }
    if (!InRange(x, lo, hi)) return false;
    const double fr = FixedToReal(f);
    // The relation is chosen on the unshifted colour.
    double ta = 0.0, tb = 0.0;
    if (vk < 2.5 && !ThetaTeff(x, a, fr, ta)) return false;
    if (vk >= 2.0 && !ThetaTeff(x, b, fr, tb)) return false;
    // Below V-K 2.0 only relation A is used, and from 2.5 only B. In between both are computed and
    // averaged, so V-K 2.2 returns their mean. If either needed relation fails, the star is
    // refused.
    teff = vk < 2.0 ? ta : vk >= 2.5 ? tb : (ta + tb) / 2.0;
    return true;
}

bool BoyajianTeffBV(double bv, double& teff) {
    static constexpr std::array<double, 7> p = {9552, -17443, 44350, -68940, 57338, -24072, 4009};
    // The temperature comes straight from the polynomial, with no 5040 / theta step.
    return PolyInRange(bv, -0.02, 1.73, p, teff);
}

bool BoyajianTeffVK(double vk, Fixed4 feh, double& teff) {
    static constexpr Six a = {7643, -1523, 134, 137, 202, 157};
    if (!InRange(vk, 1.7, 5.0) || !FeHIn(feh, -0.5, 0.1)) return false;
    // ThetaSix's value is taken as the temperature itself, not inverted.
    teff = ThetaSix(vk, a, FixedToReal(feh));
    return true;
}

bool YoungTeffVK(double vk, double& teff) {
    static constexpr std::array<double, 6> p = {9323.43, -3516.011, 1046.787, -186.3349, 16.41182, -0.5188853};
    return PolyInRange(vk, 1.0, 6.7, p, teff);
}

bool YoungTeffVJ(double vj, double& teff) {
    static constexpr std::array<double, 6> p = {9593.475, -5095.204, 2053.259, -481.394, 58.16754, -2.779565};
    return PolyInRange(vj, 0.8, 5.8, p, teff);
}

bool HBTeffVKDwarf(double vk, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.5201, 0.2511, -0.0118, -0.0186, 0.0408, 0.0033};
    return ClampedThetaTeff(vk, 0.7, 3.0, feh, -3.5, 0.5, a, teff);
}

bool HBTeffBVDwarf(double bv, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.5725, 0.4722, 0.0086, -0.0628, -0.0038, -0.0051};
    return ClampedThetaTeff(bv, 0.2, 1.3, feh, -3.5, 0.5, a, teff);
}

bool HBTeffVKGiant(double vk, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.5293, 0.2489, -0.0119, -0.0042, 0.0135, 0.001};
    return ClampedThetaTeff(vk, 1.1, 3.4, feh, -3.5, 0.5, a, teff);
}

bool HBTeffVJGiant(double vj, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.4629, 0.4124, -0.0417, -0.0012, 0.0094, 0.0013};
    return ClampedThetaTeff(vj, 1.0, 2.4, feh, -3.5, 0.5, a, teff);
}

bool HuangTeffVK(double vk, Fixed4 feh, double& teff) {
    static constexpr Six blue = {0.54042, 0.23676, -0.00796, -0.03798, 0.05413, -0.00448};
    static constexpr Six red = {0.5547, 0.22536, -0.00647, -0.06318, 0.11273, 0.00697};
    // The coefficients switch at V-K 0.86, so 0.85 uses blue and 0.86 uses red. [Fe/H] outside
    // -0.9 to 0.4 is refused, not clamped.
    return BoundedThetaTeff(vk, -0.1, 5.5, feh, -0.9, 0.4, vk < 0.86 ? blue : red, teff);
}

bool HuangTeffBV(double bv, Fixed4 feh, double& teff) {
    static constexpr Six blue = {0.59225, 0.39926, 0.07848, -0.04374, -0.04289, -0.01406};
    static constexpr Six red = {0.63421, 0.30538, 0.12308, -0.06216, -0.01987, -0.00951};
    return BoundedThetaTeff(bv, -0.05, 1.73, feh, -0.9, 0.4, bv < 0.32 ? blue : red, teff);
}

bool HuangTeffVHGiant(double vh, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.42367, 0.33746, -0.02298, -0.04768, 0.11713, -0.05342};
    return BoundedThetaTeff(vh, 1.94, 5.79, feh, -0.6, 0.3, a, teff);
}

bool HuangTeffBVGiant(double bv, Fixed4 feh, double& teff) {
    static constexpr Six a = {0.81784, 0.03096, 0.1935, -0.03292, 0.00762, 0.1114};
    return BoundedThetaTeff(bv, 0.88, 1.59, feh, -0.6, 0.3, a, teff);
}

bool MannTeffVJ(double vj, double jh, Fixed4 feh, double& teff) {
    static constexpr std::array<double, 5> withFeH = {2.515, -1.054, 0.2965, -0.0415, 0.002245};
    static constexpr std::array<double, 5> withJH = {2.769, -1.421, 0.4284, -0.06133, 0.00331};
    static constexpr std::array<double, 5> plain = {2.84, -1.3453, 0.3906, -0.0546, 0.002913};
    if (!InRange(vj, 2.6, 6.48) || !Finite(jh) || feh < Fx(-1.0)) return false;
    double ratio;
    // Three forms are tried in order: the [Fe/H] form when FeHKnown accepts feh, then the J-H form
    // when J-H is below 2.0, then colour alone. The ratio times 3500 gives the temperature.
    if (FeHKnown(feh, 0.5, FeHUnknownFrom::kThreshold))
        ratio = Poly(vj, withFeH) + 0.05262 * FixedToReal(feh);
    else if (jh < 2.0)
        ratio = Poly(vj, withJH) + 0.1333 * jh + 0.05416 * jh * jh;
    else
        ratio = Poly(vj, plain);
    teff = 3500.0 * ratio;
    return true;
}

// ---------------------------------------------------------------- fluxes and luminosities

bool CasagrandeFluxBV(double bv, Fixed4 feh, double& flux) {
    static constexpr Seven a = {1.2581, 5.8828, -9.9287, 6.8432, 0.229, -0.3935, -0.042};
    return ClampedThetaFlux(bv, 0.3, 1.03, feh, -3.5, 0.4, a, flux);
}

bool CasagrandeFluxVI(double vi, Fixed4 feh, double& flux) {
    static constexpr Seven a = {3.4468, -3.876, 4.5692, -0.7285, 0.1832, -0.2991, -0.0231};
    return ClampedThetaFlux(vi, 0.48, 1.47, feh, -3.5, 0.3, a, flux);
}

bool CasagrandeFluxVK(double vk, Fixed4 feh, double& flux) {
    static constexpr Seven a = {1.7662, 1.4154, -0.9302, 0.2726, 0.0692, -0.2506, -0.016};
    return ClampedThetaFlux(vk, 0.93, 3.15, feh, -3.5, 0.4, a, flux);
}

bool HBLuminosityVK(double absV, double absKs, Fixed4 feh, double& luminosity) {
    static constexpr Seven a = {2.3522, -1.8817, 0.6229, -0.0745, 0.0371, -0.099, -0.0052};
    // The V-Ks window is 1.0 to 3.0; HBLuminosityVJ uses 0.8 to 2.4 instead.
    return HBLuminosity(absV, absKs, 1.0, 3.0, feh, a, luminosity);
}

bool HBLuminosityVJ(double absV, double absJ, Fixed4 feh, double& luminosity) {
    static constexpr Seven a = {2.4945, -2.2635, 0.9615, -0.1509, 0.0657, -0.1365, -0.0074};
    return HBLuminosity(absV, absJ, 0.8, 2.4, feh, a, luminosity);
}

// x is an already shifted colour, so AlonsoBCK subtracts 0.069 before calling. The flux is one
// polynomial plus [Fe/H] times another, using the blue coefficients up to x 1.7.
bool AlonsoFluxVK(double x, Fixed4 feh, double& flux) {
    static constexpr std::array<double, 4> blueP = {0.000238619, -0.000193659, 6.52621e-05, -7.95862e-06};
    static constexpr std::array<double, 4> blueF = {-1.01449e-05, 8.17345e-06, -2.87876e-06, 5.40944e-07};
    static constexpr std::array<double, 4> redP = {0.000223403, -0.000171897, 5.51085e-05, -6.41071e-06};
    static constexpr std::array<double, 4> redF = {-3.71945e-05, 4.99847e-05, -2.41517e-05, 4.10655e-06};
    const Fixed4 f = feh;
    if (!Finite(x)) return false;
    if (f > Fx(2.0)) return false;
    // The window is open at 0.9 and closed at 2.9, so x exactly 0.9 is refused.
    if (x <= 0.9 || x > 2.9) return false;
    if (f < Fx(-0.5) && x > 2.6) return false;
    if (f < Fx(-1.5) && x < 1.1) return false;
    if (f < Fx(-1.5) && x > 2.3) return false;
    const bool blue = x <= 1.7;
    flux = Poly(x, blue ? blueP : redP) + FixedToReal(f) * Poly(x, blue ? blueF : redF);
    return true;
}

bool AlonsoBCK(double vk, Fixed4 feh, double& bcK) {
    double flux = 0.0;
    if (!Finite(vk) || !AlonsoFluxVK(vk - 0.069, feh, flux)) return false;
    // Only an absurd metallicity drives the flux to zero or below; refuse rather than trap.
    if (!(flux > 0.0)) return false;
    // The correction is taken against the reference flux, so a star with exactly that flux gets
    // -2.5 log10(1) + 1.366 + 0.069 = 1.435.
    bcK = -2.5 * Log10(flux / AlonsoFluxRef()) + 1.366 + 0.069;
    return true;
}

bool AlonsoGiantBC(double teff, Fixed4 feh, double& bcV) {
    static constexpr Six a = {-0.6177, 4.42, -2.669, 0.6943, -0.1071, -0.008612};
    static constexpr Six b = {0.02887, 2.275, -4.425, 0.3505, -0.05558, -0.005375};
    const Fixed4 f = feh;
    if (!Finite(teff) || !(teff > 0.0)) return false;
    if (!FeHIn(f, -3.0, 0.2)) return false;
    const double t = Log10(teff);
    double lo = 3.50, hi = 3.96;
    if (f < Fx(-2.5)) {
        lo = 3.61; hi = 3.74;
    } else if (f < Fx(-1.5)) {
        lo = 3.58; hi = 3.80;
    } else if (f < Fx(-0.5)) {
        lo = 3.56; hi = 3.83;
    }
    if (!InRange(t, lo, hi)) return false;
    // Relation A has a pole at log Teff 3.52 (X = 0): keep clear of it.
    if (t < 3.55) return false;
    // For example, Teff 4000 gives log 3.602 and x 0.082.
    const double x = t - 3.52;
    const double fr = FixedToReal(f);
    const double va = ThetaSix(x, a, fr) - 0.05531 / x;
    const double vb = ThetaSix(x, b, fr) - 0.0993 / x;
    // As in AlonsoGiantTeffVK, both relations are averaged in the band from log Teff 3.65 to 3.67.
    bcV = t < 3.65 ? va : t >= 3.67 ? vb : (va + vb) / 2.0;
    return true;
}

bool YoungBCVFromVK(double vk, double& bcV) {
    static constexpr std::array<double, 5> p = {-0.07443324, 0.247178, -0.1923234, 0.01318867, -0.0003630511};
    return PolyInRange(vk, 1.0, 6.7, p, bcV);
}

bool YoungBCJFromVJ(double vj, double& bcJ) {
    static constexpr std::array<double, 6> p = {-0.4557821, 2.299875, -1.191653, 0.3442879, -0.04932544, 0.0027244};
    return PolyInRange(vj, 0.8, 5.8, p, bcJ);
}

bool MannBCV(double vj, Fixed4 feh, double& bcV) {
    static constexpr std::array<double, 4> withFeH = {0.657, -0.471, -0.06943, 0.003206};
    static constexpr std::array<double, 4> plain = {0.5817, -0.4168, -0.08165, 0.004084};
    if (!InRange(vj, 2.6, 7.0) || feh < Fx(-1.0)) return false;
    if (FeHKnown(feh, 0.5, FeHUnknownFrom::kThreshold))
        bcV = Poly(vj, withFeH) - 0.04885 * FixedToReal(feh);
    else
        bcV = Poly(vj, plain);
    return true;
}

bool DupuyLuminosity(double absMag, DupuyBand band, double& luminosity) {
    static constexpr std::array<double, 4> h = {-10.426, 2.74259, -0.290797, 0.0089222};
    static constexpr std::array<double, 6> ks = {-59.877, 22.58776, -3.364101, 0.2357643, -0.00785837, 9.8821e-05};
    // Any band other than kH takes the Ks relation and its wider magnitude window.
    if (band == DupuyBand::kH) {
        if (!InRange(absMag, 9.2, 13.3)) return false;
        luminosity = Exp10(Poly(absMag, h));
    } else {
        if (!InRange(absMag, 8.8, 16.6)) return false;
        luminosity = Exp10(Poly(absMag, ks));
    }
    return true;
}

// ---------------------------------------------------------------- masses

bool MannMassKs(double absKs, double& mass) {
    static constexpr std::array<double, 6> p = {-0.642, -0.208, -0.000843, 0.00787, 0.000142, -0.000213};
    if (!InRange(absKs, 4.0, 11.0)) return false;
    // The polynomial is evaluated at Ks minus 7.5, which is zero at Ks 7.5.
    mass = Exp10(Poly(absKs - 7.5, p));
    return true;
}

bool TorresMass(double teff, Fixed4 feh, Fixed4 logg, double& mass) {
    if (!InRange(teff, 4000.0, 33000.0)) return false;
    // log g must be at most 4.8 and either at least 3.6 or at most -8.0. Such a negative value is
    // then replaced by 4.5, and values between -8.0 and 3.6 are refused.
    if (!(logg <= Fx(4.8) && (logg >= Fx(3.6) || logg <= Fx(-8.0)))) return false;
    const double g = logg < 0 ? 4.5 : FixedToReal(logg);
    const double f = ClampFeH(feh, -0.6, 0.4);
    const double x = Log10(teff) - 4.1;
    const double logM = 1.5689 + 1.3787 * x + 0.4243 * x * x + 1.139 * x * x * x + 0.101 * f -
                        0.1425 * g * g + 0.01969 * g * g * g;
    mass = Exp10(logM);
    return true;
}

bool MoyaMass(double teff, double luminosity, Fixed4 feh, double& mass) {
    if (!InRange(teff, 4780.0, 10990.0) || !Finite(luminosity) || !(luminosity > 0.0)) return false;
    const double logL = Log10(luminosity);
    if (!InRange(logL, -0.717, 2.01)) return false;
    // The linear form is used whenever Teff is at most 9000, or when FeHKnown accepts feh and log
    // L is at most 1.363; otherwise the exponential form is used.
    const bool linear = (FeHKnown(feh, 0.7, FeHUnknownFrom::kThreshold) && logL <= 1.363) || teff <= 9000.0;
    if (linear) {
        // Reproduces the published rounding: [Fe/H] term truncated, the rest rounded, in 0.0001.
        const Fixed4 f = RealToFixed(ClampFeH(feh, -0.92, 0.38));
        // Integer division truncates toward zero. For example, [Fe/H] -0.5 is -5000, and -5000 ×
        // 1310 / 10000 gives -655, which is -0.0655.
        const Fixed4 feTerm = CheckedMul(f, 1310) / 10000;
        const Fixed4 rest = RealToFixed(0.0002289 * teff - 0.316 + 0.0388 * luminosity);
        mass = FixedToReal(CheckedAdd(feTerm, rest));
    } else {
        mass = Exp10(0.0000214 * teff - 0.119 + 0.1837 * logL);
    }
    return true;
}

// ---------------------------------------------------------------- reference values

void InitAlonsoFluxReference() { (void)Alonso(); }
// The Init functions build the cached values ahead of first use; the accessors below build them on
// demand in any case.
void InitCasagrandeLuminosityFactors() { (void)Casagrande(); }
double AlonsoFluxRef() { return Alonso().fluxRef; }
double CasagrandeVKFactor() { return Casagrande().vk; }
double CasagrandeBVFactor() { return Casagrande().bv; }

}  // namespace zb
