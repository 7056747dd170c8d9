/*
 * Checks the black-body and magnitude helpers against reference values computed independently in
 * the tests. The V-band response is rebuilt from its per-segment slopes, the band integral is
 * summed here one nanometre at a time, and the Planck radiance is integrated numerically against
 * sigma T^4. Further groups cover the conversions between magnitude, luminosity and parallax, the
 * theta polynomials for effective temperature, and the [Fe/H] clamp and known rules at their exact
 * boundaries on the Fixed4 scale, where 7000 stands for 0.7. The tests share no state, except that
 * the solar reference test calls InitSolarReferenceIntegrals before it reads the cached solar
 * values.
 */
#include "estbasics.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "mathlib.h"
#include "zb_errors.h"

namespace {

using zb::Fixed4;

// One point of the response curve: a wavelength in whole nanometres and the response in percent at
// that wavelength.
struct Knot {
    int nm;
    double percent;
};

// The published V-band response knots.
const std::vector<Knot>& PublishedVBandKnots() {
    // A function-local static, so the table is built once and the reference returned to callers
    // stays valid.
    static const std::vector<Knot> knots = {
        {465, 0},          {470, 0.023807},  {475, 0.122275},  {480, 0.872554},  {485, 5.919353},
        {490, 23.624853},  {495, 50.737434}, {500, 72.842537}, {505, 85.167328}, {510, 90.900452},
        {515, 93.259537},  {520, 94.044838}, {525, 93.989471}, {530, 93.523392}, {535, 92.64872},
        {540, 91.408218},  {545, 89.789337}, {550, 87.833511}, {555, 85.421906}, {560, 82.605026},
        {565, 79.348457},  {570, 75.604393}, {575, 71.461601}, {580, 66.917076}, {585, 62.036793},
        {590, 56.892319},  {600, 46.156425}, {610, 35.517658}, {620, 25.732798}, {630, 17.477612},
        {640, 11.081977},  {650, 6.542395},  {660, 3.58228},   {670, 1.815524},  {680, 0.85455},
        {690, 0.374687},   {700, 0.154296},  {710, 0.059724},  {720, 0.022725},  {730, 0},
    };
    return knots;
}

// Independent of the unit: 2hc^2 / (lambda^5 (e^(hc/(k lambda T)) - 1)).
double Planck(double lambda, double t) {
    // Lambda is in metres and t in kelvin, so the result is per metre of wavelength; the band sum
    // below multiplies by 1e-9 to cover one nanometre.
    return 1.1910431169889217e-16 / (std::pow(lambda, 5) * (std::exp(0.014387775440426805 / (lambda * t)) - 1.0));
}

TEST(EstBasicsVBand, SlopesRebuildThePublishedKnots) {
    const auto& knots = PublishedVBandKnots();
    // Each slope spans the segment between two neighbouring knots, so there is one more knot than
    // there are slopes (40 knots, 39 slopes).
    ASSERT_EQ(knots.size(), zb::kVBandResponseSlopes.size() + 1);
    double value = 0.0;
    int nm = zb::kVBandFirstNm;
    // The running sum starts at 0, the first knot's value, and after segment i it must equal knot
    // i+1. Knots are 5 nm apart up to 590 and 10 nm apart after that, so VBandSegmentWidth has to
    // return 5 for segments 0 to 24 and 10 from segment 25 on.
    for (std::size_t i = 0; i < zb::kVBandResponseSlopes.size(); ++i) {
        const int width = zb::VBandSegmentWidth(static_cast<int>(i));
        value += zb::kVBandResponseSlopes[i] * width;
        nm += width;
        SCOPED_TRACE(nm);
        EXPECT_EQ(nm, knots[i + 1].nm);
        EXPECT_NEAR(value, knots[i + 1].percent, 1e-7);
    }
    EXPECT_EQ(nm, zb::kVBandLastNm);
    // The valid segment indices are 0 to 38; 39 and -1 lie one step outside on each side and must
    // raise AssertionFailure.
    EXPECT_THROW(zb::VBandSegmentWidth(39), zb::AssertionFailure);
    EXPECT_THROW(zb::VBandSegmentWidth(-1), zb::AssertionFailure);
}

// The integral summed here from the published knot values, each nanometre's response
// interpolated between its neighbouring knots.
TEST(EstBasicsVBand, IntegralMatchesASumOverThePublishedKnots) {
    const auto& knots = PublishedVBandKnots();
    for (double t : {100.0, 2500.0, 5772.0, 10000.0, 40000.0}) {
        SCOPED_TRACE(t);
        double expected = 0.0;
        // A one-nanometre rectangle rule from the first knot up to 729; the 730 knot has zero
        // response, so it adds nothing. Because nm stays below 730, the search for the enclosing
        // segment never runs past the table.
        for (int nm = 465; nm <= 729; ++nm) {
            std::size_t k = 0;
            while (knots[k + 1].nm <= nm) ++k;
            const Knot& a = knots[k];
            const Knot& b = knots[k + 1];
            // Linear interpolation inside the segment; for example, at 467 nm the response is 0 +
            // 0.023807 x 2 / 5 = 0.0095228 percent.
            const double response = a.percent + (b.percent - a.percent) * (nm - a.nm) / (b.nm - a.nm);
            // The response is divided by 100 to turn percent into a fraction, and the 1e-9 is the
            // one-nanometre step in metres.
            expected += response / 100.0 * Planck(nm * 1e-9, t) * 1e-9;
        }
        // Compared as a ratio because the integral spans many decades between 100 K and 40000 K.
        EXPECT_NEAR(zb::VBandIntegral(t) / expected, 1.0, 1e-9);
    }
}

// The Planck constants and the Stefan-Boltzmann constant describe the same black body:
// pi times the radiance integrated over all wavelengths is sigma T^4.
TEST(EstBasicsBlackBody, PlanckRadianceIntegratesToSigmaT4) {
    for (double t : {3000.0, 5772.0, 20000.0}) {
        SCOPED_TRACE(t);
        const double peak = 2.897771955e-3 / t;  // Wien's displacement constant, m K
        // Trapezoid rule in ln(lambda) from peak/20 to 500 x peak.
        const int steps = 40000;
        // The range from a twentieth of the peak to 500 times the peak holds nearly all the flux,
        // and the 1e-5 tolerance absorbs the small tails left outside it.
        const double a = std::log(peak / 20.0), b = std::log(peak * 500.0);
        const double h = (b - a) / steps;
        double sum = 0.0;
        for (int i = 0; i <= steps; ++i) {
            const double lambda = std::exp(a + i * h);
            // Stepping in ln(lambda) turns d lambda into lambda d ln(lambda), hence the factor
            // lambda.
            const double f = zb::PlanckRadiance(lambda, t) * lambda;
            // The trapezoid rule gives the two end points half weight.
            sum += (i == 0 || i == steps) ? f / 2.0 : f;
        }
        // Radiance is per steradian; integrating it over a hemisphere gives the factor pi.
        EXPECT_NEAR(zb::kPi * sum * h / zb::SigmaT4(t), 1.0, 1e-5);
    }
}

TEST(EstBasicsBlackBody, RadiancePeaksAtWiensWavelength) {
    for (double t : {3000.0, 5772.0, 20000.0}) {
        SCOPED_TRACE(t);
        const double peak = 2.897771955e-3 / t;
        const double atPeak = zb::PlanckRadiance(peak, t);
        // Sampling half a percent on each side confirms a maximum there without pinning its exact
        // position more finely.
        EXPECT_GT(atPeak, zb::PlanckRadiance(peak * 0.995, t));
        EXPECT_GT(atPeak, zb::PlanckRadiance(peak * 1.005, t));
    }
}

// IAU 2015 Resolution B3: nominal solar luminosity 3.828e26 W, radius 6.957e8 m, and the
// effective temperature 5772 K that these imply.
TEST(EstBasicsBlackBody, SunsRadiusAndTemperatureGiveItsLuminosity) {
    const double r = 6.957e8;
    // L = 4 pi R^2 sigma T^4, using the library's solar effective temperature.
    const double l = 4.0 * zb::kPi * r * r * zb::SigmaT4(zb::kSolarTeff);
    EXPECT_NEAR(l / 3.828e26, 1.0, 1e-4);
}

TEST(EstBasicsBlackBody, TemperatureBelowHundredKelvinIsRefused) {
    // 100 K itself is accepted; the lower limit is inclusive.
    EXPECT_NO_THROW(zb::PlanckRadiance(550e-9, 100.0));
    EXPECT_NO_THROW(zb::VBandIntegral(100.0));
    EXPECT_THROW(zb::PlanckRadiance(550e-9, 99.999), zb::AssertionFailure);
    // NaN is refused as well as temperatures just under the limit, and a zero wavelength is
    // refused on its own.
    EXPECT_THROW(zb::PlanckRadiance(550e-9, std::nan("")), zb::AssertionFailure);
    EXPECT_THROW(zb::PlanckRadiance(0.0, 5772.0), zb::AssertionFailure);
    EXPECT_THROW(zb::VBandIntegral(99.0), zb::AssertionFailure);
    EXPECT_THROW(zb::BlackbodyBCV(50.0), zb::AssertionFailure);
}

// A black body's V-band correction is zero for the Sun, slightly positive near 7000 K where the
// V band catches the most of the flux, and strongly negative for cool and hot bodies.
TEST(EstBasicsBlackBody, BolometricCorrectionRelativeToTheSun) {
    // The correction is taken relative to a black body at the Sun's 5772 K, so it vanishes there.
    EXPECT_NEAR(zb::BlackbodyBCV(5772.0), 0.0, 1e-12);
    EXPECT_GT(zb::BlackbodyBCV(6800.0), 0.0);
    EXPECT_LT(zb::BlackbodyBCV(6800.0), 0.1);
    EXPECT_LT(zb::BlackbodyBCV(3000.0), -1.0);
    EXPECT_LT(zb::BlackbodyBCV(20000.0), -1.0);
    EXPECT_LT(zb::BlackbodyBCV(2000.0), zb::BlackbodyBCV(3000.0));
    EXPECT_LT(zb::BlackbodyBCV(40000.0), zb::BlackbodyBCV(20000.0));
}

TEST(EstBasicsSolar, ReferenceValuesAreTheSunsAt5772K) {
    // Must run before the solar accessors are read, because they return values cached by this
    // call.
    zb::InitSolarReferenceIntegrals();
    EXPECT_DOUBLE_EQ(zb::SolarSigmaT4(), zb::SigmaT4(5772.0));
    EXPECT_DOUBLE_EQ(zb::SolarVIntegral(), zb::VBandIntegral(5772.0));
    EXPECT_DOUBLE_EQ(zb::SolarFluxRatio(), zb::SolarSigmaT4() / zb::SolarVIntegral());
    EXPECT_NEAR(zb::SolarSigmaT4(), 6.2938510e7, 1.0);  // W m^-2
    // A source of bolometric magnitude 0 is 10^(0.4 x 4.74) Suns.
    EXPECT_NEAR(zb::BolometricZeroFlux(), 78.7045789695, 1e-9);
    // This ties the bolometric zero flux to the luminosity conversion at Mbol 0: 10^(0.4 x 4.74) =
    // 78.70 Suns.
    EXPECT_DOUBLE_EQ(zb::BolometricZeroFlux(), zb::LuminosityFromMbol(0.0));
}

// The V zero point is 4.862 and the bolometric one is 4.74. At the same magnitude, the V
// luminosity is therefore 10^(0.4 x 0.122), about 1.119, times the bolometric one; for example,
// magnitude 4.74 gives bolometric luminosity 1 but V luminosity 1.119.
TEST(EstBasicsMagnitudes, LuminosityAndMagnitude) {
    struct Case {
        double mag;
        double vLuminosity;
        double bolLuminosity;
    };
    const std::vector<Case> cases = {
        {4.862, 1.0, 1.0 / std::pow(10.0, 0.4 * 0.122)},
        {4.74, std::pow(10.0, 0.4 * 0.122), 1.0},
        {4.74 - 2.5, 10.0 * std::pow(10.0, 0.4 * 0.122), 10.0},
        {4.74 + 5.0, 0.01 * std::pow(10.0, 0.4 * 0.122), 0.01},
        {-5.26, 1e4 * std::pow(10.0, 0.4 * 0.122), 1e4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mag);
        EXPECT_NEAR(zb::LuminosityFromAbsV(c.mag) / c.vLuminosity, 1.0, 1e-12);
        EXPECT_NEAR(zb::LuminosityFromMbol(c.mag) / c.bolLuminosity, 1.0, 1e-12);
        EXPECT_NEAR(zb::AbsVFromLuminosity(c.vLuminosity), c.mag, 1e-12);
        EXPECT_NEAR(zb::MbolFromLuminosity(c.bolLuminosity), c.mag, 1e-12);
    }
    // The zero points give exactly 1, not merely a near value.
    EXPECT_EQ(zb::LuminosityFromAbsV(4.862), 1.0);
    EXPECT_EQ(zb::LuminosityFromMbol(4.74), 1.0);
    // The "none" magnitude gives no light rather than a trap.
    EXPECT_EQ(zb::LuminosityFromAbsV(999.0), 0.0);
    // A zero or negative luminosity has no magnitude and raises ArithmeticError rather than
    // returning a value.
    EXPECT_THROW(zb::AbsVFromLuminosity(0.0), zb::ArithmeticError);
    EXPECT_THROW(zb::MbolFromLuminosity(-1.0), zb::ArithmeticError);
}

// With the parallax in mas, M = m + 5 + 5 log10(p / 1000). For Proxima this gives 11.13 + 5 + 5
// log10(0.7685) = 16.13 - 0.5718 = 15.558.
TEST(EstBasicsMagnitudes, AbsoluteMagnitudeFromParallax) {
    struct Case {
        double m, parallax, expected;
    };
    const std::vector<Case> cases = {
        {5.0, 100.0, 5.0},     // 10 pc
        {5.0, 1000.0, 10.0},   // 1 pc
        {5.0, 10.0, 0.0},      // 100 pc
        {11.13, 768.5, 15.55822},  // Proxima Centauri
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallax);
        EXPECT_NEAR(zb::AbsMagFromParallax(c.m, c.parallax), c.expected, 1e-4);
    }
    // A parallax of zero or less has no distance and is refused.
    EXPECT_THROW(zb::AbsMagFromParallax(5.0, 0.0), zb::AssertionFailure);
    EXPECT_THROW(zb::AbsMagFromParallax(5.0, -3.0), zb::AssertionFailure);
}

// Each polynomial is a power series in x. A nonzero f adds a cross term x f, a linear term f and a
// square term f^2; with f = 0 those terms drop out entirely.
TEST(EstBasicsTheta, PolynomialsAddMetallicityTermsOnlyForNonZeroFeH) {
    const std::array<double, 6> six = {0.5, 0.25, -0.125, 2.0, 3.0, 4.0};
    const std::array<double, 7> seven = {1.0, 0.5, 0.25, 0.125, 2.0, 3.0, 4.0};
    // x = 2: base terms 0.5 + 0.5 - 0.5 = 0.5; f = 0.5 adds 2*2*0.5 + 3*0.5 + 4*0.25 = 4.5.
    EXPECT_DOUBLE_EQ(zb::ThetaSix(2.0, six, 0.0), 0.5);
    EXPECT_DOUBLE_EQ(zb::ThetaSix(2.0, six, 0.5), 5.0);
    // Negative metallicity flips the sign of the linear and cross terms but not the square term:
    // -2 - 1.5 + 1.
    EXPECT_DOUBLE_EQ(zb::ThetaSix(2.0, six, -0.5), 0.5 - 2.0 - 1.5 + 1.0);
    // x = 2: 1 + 1 + 1 + 1 = 4; f = 0.5 adds 2 + 1.5 + 1.
    EXPECT_DOUBLE_EQ(zb::ThetaSeven(2.0, seven, 0.0), 4.0);
    EXPECT_DOUBLE_EQ(zb::ThetaSeven(2.0, seven, 0.5), 8.5);
    // Teff = 5040 / theta, and theta is 0.5 at x = 2, giving 10080 K.
    EXPECT_DOUBLE_EQ(zb::TeffFromTheta(2.0, six, 0.0), 10080.0);
    const std::array<double, 6> zero = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    // All-zero coefficients give theta 0, which cannot be inverted into a temperature.
    EXPECT_THROW(zb::TeffFromTheta(1.0, zero, 0.0), zb::ArithmeticError);
}

// ClampFeH returns 0 for any value at or above 0.7, and otherwise clamps the value to [lower,
// upper].
TEST(EstBasicsFeH, ClampTreatsPointSevenAndAboveAsUnknown) {
    struct Case {
        Fixed4 feh;
        double lower, upper, expected;
    };
    const std::vector<Case> cases = {
        {99900, -3.5, 0.4, 0.0},   // the stored "unknown"
        {7500, -3.5, 0.4, 0.0},
        {7000, -3.5, 0.8, 0.0},    // 0.7 itself counts as unknown
        {6999, -3.5, 0.8, 0.6999},
        {5000, -3.5, 0.4, 0.4},
        {4001, -3.5, 0.4, 0.4},
        {4000, -3.5, 0.4, 0.4},
        {3999, -3.5, 0.4, 0.3999},
        {0, -3.5, 0.4, 0.0},
        {-1234, -3.5, 0.4, -0.1234},
        {-35000, -3.5, 0.4, -3.5},
        {-35001, -3.5, 0.4, -3.5},
        {-40000, -3.5, 0.4, -3.5},
        {-99900, -0.92, 0.38, -0.92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feh);
        EXPECT_DOUBLE_EQ(zb::ClampFeH(c.feh, c.lower, c.upper), c.expected);
    }
    // The bounds must satisfy lower < upper; equal or reversed bounds raise AssertionFailure.
    EXPECT_THROW(zb::ClampFeH(0, 0.4, 0.4), zb::AssertionFailure);
    EXPECT_THROW(zb::ClampFeH(0, 0.4, -3.5), zb::AssertionFailure);
}

// With kThreshold a value equal to the threshold already counts as unknown. With kAboveThreshold
// only values above the threshold do, as the paired cases one step (0.0001) apart show.
TEST(EstBasicsFeH, KnownBelowEachCallersThreshold) {
    using E = zb::FeHUnknownFrom;
    struct Case {
        Fixed4 feh;
        double threshold;
        E edge;
        bool known;
    };
    const std::vector<Case> cases = {
        {6999, 0.7, E::kThreshold, true},       {7000, 0.7, E::kThreshold, false},
        {7000, 0.7, E::kAboveThreshold, true},  {7001, 0.7, E::kAboveThreshold, false},
        {4999, 0.5, E::kThreshold, true},       {5000, 0.5, E::kThreshold, false},
        {6000, 0.6, E::kAboveThreshold, true},  {6001, 0.6, E::kAboveThreshold, false},
        {90000, 9.0, E::kAboveThreshold, true}, {90001, 9.0, E::kAboveThreshold, false},
        {99900, 9.0, E::kAboveThreshold, false}, {99900, 0.7, E::kThreshold, false},
        {-40000, 0.5, E::kThreshold, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feh << " vs " << c.threshold);
        EXPECT_EQ(zb::FeHKnown(c.feh, c.threshold, c.edge), c.known);
    }
}

}  // namespace
