/*
 * Tests the zb stellar calibrations: colour–temperature relations, bolometric corrections,
 * luminosities and masses. Each relation returns a bool and writes its out-parameter only on
 * success. Before each call the output is preset to kSentinel, so a refusal can be shown to leave
 * it untouched. Metallicities and gravities are Fixed4 values in ten-thousandths, so 5000 reads as
 * +0.5. The tests pin reference stars (the Sun, Proxima Centauri), the exact window edges and how
 * each relation handles an unknown or out-of-range [Fe/H]. They also pin which coefficient set is
 * chosen and the size of each jump where two pieces meet.
 */
#include "calibrations.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "estbasics.h"
#include "starconstants.h"
#include "utilities.h"

namespace {

using zb::Fixed4;
// Marker for a missing [Fe/H]. Clamped relations handle it as 0. Bounded relations refuse it
// because it lies above every range they accept.
constexpr Fixed4 kUnknownFeH = 99900;    // 9.99
// Marker for a missing log g. TorresMass treats it, and any value down at -8.0 (-80000), as
// gravity 4.5.
constexpr Fixed4 kUnknownLogG = -99900;  // -9.99
// Preset into every output before a call. It lies outside every result range tested, so a value
// still equal to it after a call means the call did not write.
constexpr double kSentinel = -12345.0;
// Non-finite input; the window tests require every relation to refuse it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives the adjacent representable double toward minus infinity; the huge target only sets the
// direction. This probes a closed window edge with the smallest possible step.
double Below(double x) { return std::nextafter(x, -1e300); }
// Upward counterpart of Below, used for the upper edges of the windows.
double Above(double x) { return std::nextafter(x, 1e300); }

// Solar colours: B-V 0.653 and V-Ic 0.702 (Ramirez et al. 2012), V-Ks 1.560 (Casagrande et al.
// 2012); solar log g 4.438.
constexpr double kSunBV = 0.653, kSunVI = 0.702, kSunVK = 1.560;

// Runs the four initialisers in the order the test name gives, then checks what they leave behind.
// The flux reference must equal AlonsoFluxVK at colour 1.486 and [Fe/H] 0 bit for bit, and both
// Casagrande luminosity factors must match to 1e-8.
TEST(CalibrationsStartup, InitialisersInStartupOrder) {
    zb::InitSolarReferenceIntegrals();
    zb::InitAlonsoFluxReference();
    zb::InitSpectralClassSlopeTables();
    zb::InitCasagrandeLuminosityFactors();
    double ref = 0.0;
    ASSERT_TRUE(zb::AlonsoFluxVK(1.486, 0, ref));
    EXPECT_EQ(zb::AlonsoFluxRef(), ref);
    EXPECT_NEAR(zb::CasagrandeVKFactor(), 0.36424668, 1e-8);
    EXPECT_NEAR(zb::CasagrandeBVFactor(), 0.36083670, 1e-8);
}

// Each dwarf relation turns the Sun's colours into close to its 5772 K.
TEST(CalibrationsSun, DwarfTemperatures) {
    // Each entry binds one relation to the solar colour it takes, so one loop can test them all
    // against the same target.
    struct Case {
        const char* name;
        std::function<bool(double&)> fn;
    };
    const std::vector<Case> cases = {
        {"CasagrandeTeffBV", [](double& t) { return zb::CasagrandeTeffBV(kSunBV, 0, t); }},
        {"CasagrandeTeffVI", [](double& t) { return zb::CasagrandeTeffVI(kSunVI, 0, t); }},
        {"CasagrandeTeffVK", [](double& t) { return zb::CasagrandeTeffVK(kSunVK, 0, t); }},
        {"AlonsoTeffBV", [](double& t) { return zb::AlonsoTeffBV(kSunBV, 0, t); }},
        {"AlonsoTeffVK", [](double& t) { return zb::AlonsoTeffVK(kSunVK, 0, t); }},
        {"BoyajianTeffBV", [](double& t) { return zb::BoyajianTeffBV(kSunBV, t); }},
        {"YoungTeffVK", [](double& t) { return zb::YoungTeffVK(kSunVK, t); }},
        {"HBTeffVKDwarf", [](double& t) { return zb::HBTeffVKDwarf(kSunVK, 0, t); }},
        {"HBTeffBVDwarf", [](double& t) { return zb::HBTeffBVDwarf(kSunBV, 0, t); }},
        {"HuangTeffVK", [](double& t) { return zb::HuangTeffVK(kSunVK, 0, t); }},
        {"HuangTeffBV", [](double& t) { return zb::HuangTeffBV(kSunBV, 0, t); }},
        {"TeffFromVK", [](double& t) { return zb::TeffFromVK(kSunVK, t); }},
    };
    // SCOPED_TRACE labels any failure with the relation's name. ASSERT_TRUE stops the test at the
    // first relation that refuses the Sun.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double teff = kSentinel;
        ASSERT_TRUE(c.fn(teff));
        // A 150 K tolerance covers the scatter between the calibrations rather than demanding any
        // one of them is exact.
        EXPECT_NEAR(teff, 5772.0, 150.0);
    }
}

// The Casagrande factors are set so that the Sun (V luminosity 1) comes out at L = 1.
TEST(CalibrationsSun, LuminositiesAndCorrections) {
    // The fluxes are multiplied by the matching Casagrande factor. The test therefore checks the
    // factor and the flux relation together.
    double r = 0.0;
    ASSERT_TRUE(zb::CasagrandeFluxVK(kSunVK, 0, r));
    EXPECT_NEAR(r * zb::CasagrandeVKFactor(), 1.0, 1e-3);
    ASSERT_TRUE(zb::CasagrandeFluxBV(kSunBV, 0, r));
    EXPECT_NEAR(r * zb::CasagrandeBVFactor(), 1.0, 1e-3);
    double l = 0.0;
    // HBLuminosityVK takes absolute V and absolute Ks separately. Absolute Ks here is the solar
    // absolute V minus the solar V-Ks.
    ASSERT_TRUE(zb::HBLuminosityVK(zb::kSolarAbsV, zb::kSolarAbsV - kSunVK, 0, l));
    EXPECT_NEAR(l, 1.0, 0.05);
    // The Sun's BC in Ks: Mbol 4.74 minus absolute Ks 4.862 - 1.560.
    double bck = 0.0;
    ASSERT_TRUE(zb::AlonsoBCK(kSunVK, 0, bck));
    EXPECT_NEAR(bck, 4.74 - (zb::kSolarAbsV - kSunVK), 0.03);
}

// The TorresMass arguments are Teff, [Fe/H] and log g as Fixed4 (44380 is 4.438). MoyaMass takes
// Teff, a luminosity of 1 and [Fe/H].
TEST(CalibrationsSun, Masses) {
    double m = 0.0;
    ASSERT_TRUE(zb::TorresMass(5772.0, 0, 44380, m));
    EXPECT_NEAR(m, 1.0, 0.06);  // the relation's scatter is about 6 per cent
    ASSERT_TRUE(zb::MoyaMass(5772.0, 1.0, 0, m));
    EXPECT_NEAR(m, 1.0, 0.05);
}

// Proxima Centauri: V 11.13, 2MASS J 5.357, H 4.835, Ks 4.384, parallax 768.5 mas. Its
// luminosity 0.00155 (Boyajian et al. 2012, interferometry) and mass 0.122 (Mann et al. 2015).
TEST(CalibrationsProxima, LateDwarfRelations) {
    // With an apparent magnitude of 0, the call returns just the offset from apparent to absolute
    // magnitude at this parallax. The next line adds it to each band.
    const double dm = zb::AbsMagFromParallax(0.0, 768.5);
    const double v = 11.13 + dm, j = 5.357 + dm, ks = 4.384 + dm;
    double bc = 0.0, l = 0.0, m = 0.0;
    // MannBCV takes the V-J colour. The unknown [Fe/H] selects its coefficient set without a
    // metallicity term, as BolometricCorrectionBranches shows.
    ASSERT_TRUE(zb::MannBCV(v - j, kUnknownFeH, bc));
    EXPECT_NEAR(zb::LuminosityFromMbol(v + bc) / 0.00155, 1.0, 0.05);
    // Dupuy's relation is checked only to 20 per cent, against 5 per cent for the Mann bolometric
    // route above.
    ASSERT_TRUE(zb::DupuyLuminosity(ks, zb::DupuyBand::kKs, l));
    EXPECT_NEAR(l / 0.00155, 1.0, 0.2);
    // MannMassKs takes absolute Ks; the expected value is Proxima's mass to within 0.006.
    ASSERT_TRUE(zb::MannMassKs(ks, m));
    EXPECT_NEAR(m, 0.122, 0.006);
}

// Closed windows: accepted exactly at each edge, refused just outside with the output left as
// it was; non-finite inputs are always refused.
TEST(CalibrationsRanges, ColourWindows) {
    // lo and hi are the closed window on the first argument. All other arguments are fixed inside
    // each lambda, at values the relation accepts.
    struct Case {
        const char* name;
        std::function<bool(double, double&)> fn;
        double lo, hi;
    };
    using zb::DupuyBand;
    const std::vector<Case> cases = {
        {"CasagrandeTeffBV", [](double x, double& r) { return zb::CasagrandeTeffBV(x, 0, r); }, 0.275, 1.29},
        {"CasagrandeTeffVI", [](double x, double& r) { return zb::CasagrandeTeffVI(x, 0, r); }, 0.46, 1.47},
        {"CasagrandeTeffVK", [](double x, double& r) { return zb::CasagrandeTeffVK(x, 0, r); }, 0.78, 3.15},
        {"CasagrandeMDwarfTeff", [](double x, double& r) { return zb::CasagrandeMDwarfTeff(x, r); }, 3.219, 8.468},
        {"AlonsoTeffBV", [](double x, double& r) { return zb::AlonsoTeffBV(x, 0, r); }, 0.2, 1.5},
        {"BoyajianTeffBV", [](double x, double& r) { return zb::BoyajianTeffBV(x, r); }, -0.02, 1.73},
        {"BoyajianTeffVK", [](double x, double& r) { return zb::BoyajianTeffVK(x, 0, r); }, 1.7, 5.0},
        {"YoungTeffVK", [](double x, double& r) { return zb::YoungTeffVK(x, r); }, 1.0, 6.7},
        {"YoungTeffVJ", [](double x, double& r) { return zb::YoungTeffVJ(x, r); }, 0.8, 5.8},
        {"HBTeffVKDwarf", [](double x, double& r) { return zb::HBTeffVKDwarf(x, 0, r); }, 0.7, 3.0},
        {"HBTeffBVDwarf", [](double x, double& r) { return zb::HBTeffBVDwarf(x, 0, r); }, 0.2, 1.3},
        {"HBTeffVKGiant", [](double x, double& r) { return zb::HBTeffVKGiant(x, 0, r); }, 1.1, 3.4},
        {"HBTeffVJGiant", [](double x, double& r) { return zb::HBTeffVJGiant(x, 0, r); }, 1.0, 2.4},
        {"HuangTeffVK", [](double x, double& r) { return zb::HuangTeffVK(x, 0, r); }, -0.1, 5.5},
        {"HuangTeffBV", [](double x, double& r) { return zb::HuangTeffBV(x, 0, r); }, -0.05, 1.73},
        {"HuangTeffVHGiant", [](double x, double& r) { return zb::HuangTeffVHGiant(x, 0, r); }, 1.94, 5.79},
        {"HuangTeffBVGiant", [](double x, double& r) { return zb::HuangTeffBVGiant(x, 0, r); }, 0.88, 1.59},
        {"MannTeffVJ", [](double x, double& r) { return zb::MannTeffVJ(x, 0.5, 0, r); }, 2.6, 6.48},
        {"CasagrandeFluxBV", [](double x, double& r) { return zb::CasagrandeFluxBV(x, 0, r); }, 0.3, 1.03},
        {"CasagrandeFluxVI", [](double x, double& r) { return zb::CasagrandeFluxVI(x, 0, r); }, 0.48, 1.47},
        {"CasagrandeFluxVK", [](double x, double& r) { return zb::CasagrandeFluxVK(x, 0, r); }, 0.93, 3.15},
        // The windows are on the colour V-Ks (V-J) with Ks (J) at 0.
        {"HBLuminosityVK", [](double x, double& r) { return zb::HBLuminosityVK(x, 0.0, 0, r); }, 1.0, 3.0},
        {"HBLuminosityVJ", [](double x, double& r) { return zb::HBLuminosityVJ(x, 0.0, 0, r); }, 0.8, 2.4},
        {"YoungBCVFromVK", [](double x, double& r) { return zb::YoungBCVFromVK(x, r); }, 1.0, 6.7},
        {"YoungBCJFromVJ", [](double x, double& r) { return zb::YoungBCJFromVJ(x, r); }, 0.8, 5.8},
        {"MannBCV", [](double x, double& r) { return zb::MannBCV(x, 0, r); }, 2.6, 7.0},
        {"DupuyLuminosity H", [](double x, double& r) { return zb::DupuyLuminosity(x, DupuyBand::kH, r); }, 9.2, 13.3},
        {"DupuyLuminosity Ks", [](double x, double& r) { return zb::DupuyLuminosity(x, DupuyBand::kKs, r); }, 8.8, 16.6},
        {"MannMassKs", [](double x, double& r) { return zb::MannMassKs(x, r); }, 4.0, 11.0},
        {"TorresMass", [](double x, double& r) { return zb::TorresMass(x, 0, 40000, r); }, 4000.0, 33000.0},
        {"MoyaMass", [](double x, double& r) { return zb::MoyaMass(x, 1.0, 0, r); }, 4780.0, 10990.0},
    };
    // Every relation in the table must accept both edges and the midpoint, and refuse the nearest
    // doubles outside them, NaN and +infinity.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edges themselves are included, so a window that has been made open on either side
        // fails here.
        for (double inside : {c.lo, c.hi, (c.lo + c.hi) / 2.0}) {
            double r = kSentinel;
            EXPECT_TRUE(c.fn(inside, r)) << inside;
            // The output must actually be written on success, not merely the call report true.
            EXPECT_NE(r, kSentinel);
            EXPECT_TRUE(std::isfinite(r));
        }
        // Below(lo) and Above(hi) are one representable step outside, so any off-by-one widening
        // of the window is caught.
        for (double outside : {Below(c.lo), Above(c.hi), kNaN, std::numeric_limits<double>::infinity()}) {
            double r = kSentinel;
            EXPECT_FALSE(c.fn(outside, r)) << outside;
            // A refusal must leave the output exactly as it was.
            EXPECT_EQ(r, kSentinel);
        }
    }
}

// Every relation over its whole window, at several metallicities: a plausible, finite result.
TEST(CalibrationsRanges, ResultsArePlausibleAcrossTheWindows) {
    // minResult and maxResult bound every accepted output over the window. fn takes the Fixed4
    // metallicity, so plain relations with this signature fit without a lambda.
    struct Case {
        const char* name;
        std::function<bool(double, Fixed4, double&)> fn;
        double lo, hi, minResult, maxResult;
    };
    // Relations whose signature already matches (double, Fixed4, double&) are stored as function
    // pointers. The others get lambdas, for example AlonsoGiantBC, which is sampled on log Teff
    // and called with 10^x.
    const std::vector<Case> cases = {
        {"CasagrandeTeffBV", zb::CasagrandeTeffBV, 0.275, 1.29, 3500, 7500},
        {"CasagrandeTeffVK", zb::CasagrandeTeffVK, 0.78, 3.15, 3500, 8000},
        {"AlonsoTeffBV", zb::AlonsoTeffBV, 0.2, 1.5, 3500, 8500},
        {"AlonsoTeffVK", zb::AlonsoTeffVK, 0.4, 4.2, 3500, 8500},
        {"AlonsoGiantTeffVK", zb::AlonsoGiantTeffVK, 0.1, 4.9, 3500, 9000},
        {"HuangTeffVK", zb::HuangTeffVK, -0.1, 5.5, 2900, 10500},
        {"HuangTeffBV", zb::HuangTeffBV, -0.05, 1.73, 3100, 9000},
        {"MannTeffVJ", [](double x, Fixed4 f, double& t) { return zb::MannTeffVJ(x, 0.5, f, t); }, 2.6, 6.48, 2600, 4100},
        {"CasagrandeFluxVK", zb::CasagrandeFluxVK, 0.93, 3.15, 2.0, 6.0},
        {"AlonsoBCK", zb::AlonsoBCK, 0.9, 3.0, 0.8, 2.4},
        {"AlonsoGiantBC", [](double x, Fixed4 f, double& b) { return zb::AlonsoGiantBC(std::pow(10.0, x), f, b); },
         3.5, 3.96, -2.4, 0.05},
        {"MannBCV", zb::MannBCV, 2.6, 7.0, -5.0, -0.9},
        {"TorresMass", [](double x, Fixed4 f, double& m) { return zb::TorresMass(x, f, 40000, m); }, 4000, 33000, 0.5, 25},
    };
    // From -3.5 to +0.5 in ten-thousandths, plus the unknown marker, so clamped and bounded
    // metallicity handling are both exercised.
    const std::vector<Fixed4> metallicities = {-35000, -25000, -15000, -5000, 0, 2000, 5000, kUnknownFeH};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int found = 0;
        for (Fixed4 f : metallicities) {
            // 401 evenly spaced samples with i = 0 and i = 400 hitting lo and hi exactly. For lo
            // 0.275 and hi 1.29 the step is 0.0025375.
            for (int i = 0; i <= 400; ++i) {
                const double x = c.lo + (c.hi - c.lo) * i / 400.0;
                double r = kSentinel;
                // Refusals are skipped, not failed, because some windows narrow with metallicity
                // and part of the colour range is legitimately refused.
                if (!c.fn(x, f, r)) continue;
                ++found;
                EXPECT_GE(r, c.minResult) << x << " " << f;
                EXPECT_LE(r, c.maxResult) << x << " " << f;
            }
        }
        // Of 8 × 401 = 3208 samples at least 301 must be accepted, so a relation that refuses
        // almost everything cannot pass on an empty loop.
        EXPECT_GT(found, 300);
    }
}

// Shows two treatments. The unknown marker maps exactly to [Fe/H] 0. Values above an upper cap are
// clamped, up to a point past which they count as unknown. Very low values are held at a floor.
TEST(CalibrationsMetallicity, ClampedRelationsTreatUnknownAsSolarAndCapTheRest) {
    double unknown = 0.0, solar = 0.0, high = 0.0, capped = 0.0;
    // An unknown [Fe/H] is used as 0.
    ASSERT_TRUE(zb::CasagrandeTeffVK(3.15, kUnknownFeH, unknown));
    ASSERT_TRUE(zb::CasagrandeTeffVK(3.15, 0, solar));
    EXPECT_EQ(unknown, solar);
    // The upper window edge still holds when [Fe/H] is solar: 3.151 lies just past 3.15 and is
    // refused.
    EXPECT_FALSE(zb::CasagrandeTeffVK(3.151, 0, unknown));
    // +0.5 is capped at 0.4; 0.7 and above count as unknown.
    ASSERT_TRUE(zb::CasagrandeTeffVK(2.0, 5000, high));
    ASSERT_TRUE(zb::CasagrandeTeffVK(2.0, 4000, capped));
    EXPECT_EQ(high, capped);
    // 7000 (+0.7) falls back to the solar result, not the capped one.
    ASSERT_TRUE(zb::CasagrandeTeffVK(2.0, 7000, high));
    ASSERT_TRUE(zb::CasagrandeTeffVK(2.0, 0, solar));
    EXPECT_EQ(high, solar);
    // The metal-poor end is held at -3.5.
    ASSERT_TRUE(zb::HBTeffVKDwarf(2.0, -50000, high));
    ASSERT_TRUE(zb::HBTeffVKDwarf(2.0, -35000, capped));
    EXPECT_EQ(high, capped);
}

TEST(CalibrationsMetallicity, BoundedRelationsRefuseOutsideTheirRange) {
    struct Case {
        const char* name;
        std::function<bool(Fixed4, double&)> fn;
        Fixed4 lo, hi;
    };
    const std::vector<Case> cases = {
        {"BoyajianTeffVK", [](Fixed4 f, double& t) { return zb::BoyajianTeffVK(3.0, f, t); }, -5000, 1000},
        {"HuangTeffVK", [](Fixed4 f, double& t) { return zb::HuangTeffVK(2.0, f, t); }, -9000, 4000},
        {"HuangTeffBV", [](Fixed4 f, double& t) { return zb::HuangTeffBV(0.6, f, t); }, -9000, 4000},
        {"HuangTeffVHGiant", [](Fixed4 f, double& t) { return zb::HuangTeffVHGiant(3.0, f, t); }, -6000, 3000},
        {"HuangTeffBVGiant", [](Fixed4 f, double& t) { return zb::HuangTeffBVGiant(1.2, f, t); }, -6000, 3000},
        {"AlonsoGiantTeffVK", [](Fixed4 f, double& t) { return zb::AlonsoGiantTeffVK(2.0, f, t); }, -30000, 2000},
        {"AlonsoGiantBC", [](Fixed4 f, double& b) { return zb::AlonsoGiantBC(4500.0, f, b); }, -30000, 2000},
        {"AlonsoTeffBV", [](Fixed4 f, double& t) { return zb::AlonsoTeffBV(0.6, f, t); }, -35000, 5000},
        {"AlonsoTeffVK", [](Fixed4 f, double& t) { return zb::AlonsoTeffVK(2.0, f, t); }, -35000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // r is not reset between the two accepted calls. Only the refusals below are checked
        // against the sentinel.
        double r = kSentinel;
        EXPECT_TRUE(c.fn(c.lo, r));
        EXPECT_TRUE(c.fn(c.hi, r));
        r = kSentinel;
        EXPECT_FALSE(c.fn(c.lo - 1, r));
        EXPECT_FALSE(c.fn(c.hi + 1, r));
        // The unknown marker lies above every upper bound in the table, so it is refused like any
        // other out-of-range value.
        EXPECT_FALSE(c.fn(kUnknownFeH, r));  // an unknown value lies outside every such range
        EXPECT_EQ(r, kSentinel);
    }
}

// The metallicity enters these relations as it is, not clamped.
TEST(CalibrationsMetallicity, BoundedRelationsUseTheValueItself) {
    // BoyajianTeffVK's result is ThetaSix itself, with no 5040/θ step. -4000 must enter as -0.4
    // exactly.
    const std::array<double, 6> boyajian = {7643, -1523, 134, 137, 202, 157};
    double t = 0.0;
    ASSERT_TRUE(zb::BoyajianTeffVK(3.0, -4000, t));
    EXPECT_DOUBLE_EQ(t, zb::ThetaSix(3.0, boyajian, -0.4));
}

// Each pair straddles a metallicity-dependent edge of the AlonsoTeffBV window. The refused cases
// must also leave the output untouched.
TEST(CalibrationsAlonso, DwarfBVWindowsByMetallicity) {
    struct Case {
        double x;
        Fixed4 f;
        bool ok;
    };
    const std::vector<Case> cases = {
        {0.25, -5000, true},  {0.25, -5001, false},   // X < 0.3 needs [Fe/H] >= -0.5
        {0.34, -20000, false}, {0.35, -20000, true},  // X < 0.35 refused for -2.5 < f < -1.5
        {0.34, -25000, true},  {0.34, -15000, true},
        {1.0, -5001, true},   {1.01, -5001, false},   // X > 1.0 needs f >= -0.5
        {0.9, -15001, true},  {0.91, -15001, false},  // X > 0.9 needs f >= -1.5
        {0.8, -25001, true},  {0.81, -25001, false},  // X > 0.8 needs f >= -2.5
        {0.6, -35000, true},  {0.6, -35001, false},   {0.6, 5001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.f);
        double t = kSentinel;
        // The bool result must match the expected acceptance exactly; on a refusal the sentinel
        // must survive.
        EXPECT_EQ(zb::AlonsoTeffBV(c.x, c.f, t), c.ok);
        if (!c.ok) {
            EXPECT_EQ(t, kSentinel);
        }
    }
}

// The windows and the coefficient choice are defined on X', so the test adds 0.069 back to get the
// V-Ks the function takes. A 1e-9 margin places each case just inside or just outside.
TEST(CalibrationsAlonso, DwarfVKWindowsOnTheShiftedColour) {
    // X' = V-Ks - 0.069; the bounds are tested a hair inside and outside.
    const double e = 1e-9;
    struct Case {
        double xPrime;
        Fixed4 f;
        bool ok;
    };
    const std::vector<Case> cases = {
        {0.4 + e, 0, true},       {0.4 - e, 0, false},      {4.1 - e, 0, true},       {4.1 + e, 0, false},
        {0.8 + e, -5001, true},   {0.8 - e, -5001, false},  {1.1 + e, -15001, true},  {1.1 - e, -15001, false},
        {3.0 - e, -5001, true},   {3.0 + e, -5001, false},  {2.4 - e, -15001, true},  {2.4 + e, -15001, false},
        {2.2 - e, -25001, true},  {2.2 + e, -25001, false}, {2.0, kUnknownFeH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xPrime << " " << c.f);
        double t = kSentinel;
        EXPECT_EQ(zb::AlonsoTeffVK(c.xPrime + 0.069, c.f, t), c.ok);
        if (!c.ok) {
            EXPECT_EQ(t, kSentinel);
        }
    }
    // The coefficient set changes above X' = 1.6.
    const std::array<double, 6> blue = {0.555, 0.195, 0.013, -0.008, 0.009, -0.002};
    const std::array<double, 6> red = {0.566, 0.217, -0.003, -0.024, 0.037, -0.002};
    double t = 0.0;
    ASSERT_TRUE(zb::AlonsoTeffVK(1.5 + 0.069, 0, t));
    EXPECT_NEAR(t, 5040.0 / zb::ThetaSix(1.5, blue, 0.0), 1e-6);
    // The red case also checks the metallicity term: Fixed4 -10000 must enter ThetaSix as -1.0.
    ASSERT_TRUE(zb::AlonsoTeffVK(1.7 + 0.069, -10000, t));
    EXPECT_NEAR(t, 5040.0 / zb::ThetaSix(1.7, red, -1.0), 1e-6);
}

// Giant coefficient set A, evaluated here at [Fe/H] 0 through ThetaSix.
const std::array<double, 6> kGiantA = {0.5558, 0.2105, 0.001981, -0.009965, 0.01325, -0.002726};
// Giant coefficient set B, used where V-Ks reaches 2.5.
const std::array<double, 6> kGiantB = {0.377, 0.366, -0.0317, -0.003074, -0.002765, -0.002973};

// The piece is chosen on the V-Ks passed in: A below 2.0, the mean of A and B from 2.0 up to just
// below 2.5, and B from 2.5. Both relations are evaluated at V-Ks + 0.069.
TEST(CalibrationsAlonso, GiantTeffChoosesOnTheUnshiftedColour) {
    struct Case {
        double vk;
        double weightA;  // 1: relation A, 0: relation B, 0.5: their mean
    };
    const std::vector<Case> cases = {{1.5, 1.0}, {Below(2.0), 1.0}, {2.0, 0.5}, {2.2, 0.5},
                                     {Below(2.5), 0.5}, {2.5, 0.0}, {3.5, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // The giant shift is +0.069, the opposite sign to the dwarf relation's -0.069.
        const double x = c.vk + 0.069;
        const double a = 5040.0 / zb::ThetaSix(x, kGiantA, 0.0);
        const double b = 5040.0 / zb::ThetaSix(x, kGiantB, 0.0);
        double t = 0.0;
        ASSERT_TRUE(zb::AlonsoGiantTeffVK(c.vk, 0, t));
        EXPECT_NEAR(t, c.weightA * a + (1.0 - c.weightA) * b, 1e-9);
    }
}

// Windows are on X' = V-Ks + 0.069, so each case subtracts 0.069 to get the colour passed in.
// Lower and upper bounds both move with metallicity.
TEST(CalibrationsAlonso, GiantTeffWindowsByMetallicity) {
    const double e = 1e-9;
    struct Case {
        double xPrime;  // V-Ks + 0.069
        Fixed4 f;
        bool ok;
    };
    const std::vector<Case> cases = {
        {1.7 + e, -25001, true},  {1.7 - e, -25001, false}, {2.8 - e, -25001, true}, {2.8 + e, -25001, false},
        {1.2 + e, -25000, true},  {1.2 - e, -25000, false}, {3.4 - e, -15001, true}, {3.4 + e, -15001, false},
        {1.0 + e, -15000, true},  {1.0 - e, -15000, false}, {3.6 - e, -5001, true},  {3.6 + e, -5001, false},
        {0.2 + e, -5000, true},   {0.2 - e, -5000, false},  {4.9 - e, 2000, true},   {4.9 + e, 2000, false},
        {2.0, -30000, true},      {2.0, -30001, false},     {2.0, 2001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.xPrime << " " << c.f);
        double t = kSentinel;
        EXPECT_EQ(zb::AlonsoGiantTeffVK(c.xPrime - 0.069, c.f, t), c.ok);
        if (!c.ok) {
            EXPECT_EQ(t, kSentinel);
        }
    }
}

// Relation A as a function of log Teff t and real [Fe/H] f. The 0.05531/(t - 3.52) term has a pole
// at t = 3.52.
double GiantBCA(double t, double f) { return zb::ThetaSix(t - 3.52, {-0.6177, 4.42, -2.669, 0.6943, -0.1071, -0.008612}, f) - 0.05531 / (t - 3.52); }
// Relation B, same form but with its own coefficients and a 0.0993/(t - 3.52) term.
double GiantBCB(double t, double f) { return zb::ThetaSix(t - 3.52, {0.02887, 2.275, -4.425, 0.3505, -0.05558, -0.005375}, f) - 0.0993 / (t - 3.52); }

// weightA has the same meaning as in the giant Teff test. The expected BC is built from GiantBCA
// and GiantBCB at log10 of the Teff given.
TEST(CalibrationsAlonso, GiantBCRelations) {
    struct Case {
        double teff;
        Fixed4 f;
        double weightA;
    };
    const std::vector<Case> cases = {
        {4500.0, 0, 0.5},       // log Teff 3.653: mean of A and B
        {4000.0, 0, 1.0},       // 3.602
        {5000.0, -10000, 0.0},  // 3.699
        {7000.0, 2000, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teff);
        const double t = std::log10(c.teff);
        const double f = zb::FixedToReal(c.f);
        double bc = kSentinel;
        ASSERT_TRUE(zb::AlonsoGiantBC(c.teff, c.f, bc));
        EXPECT_NEAR(bc, c.weightA * GiantBCA(t, f) + (1.0 - c.weightA) * GiantBCB(t, f), 1e-9);
    }
    double bc = kSentinel;
    // Unlike the clamped relations, an unknown [Fe/H] is refused here. Zero, negative and NaN Teff
    // are refused as well, since no log Teff exists for them.
    EXPECT_FALSE(zb::AlonsoGiantBC(4500.0, kUnknownFeH, bc));
    EXPECT_FALSE(zb::AlonsoGiantBC(0.0, 0, bc));
    EXPECT_FALSE(zb::AlonsoGiantBC(-4500.0, 0, bc));
    EXPECT_FALSE(zb::AlonsoGiantBC(kNaN, 0, bc));
    // Checked once after all four refusals, so none of them may have written.
    EXPECT_EQ(bc, kSentinel);
}

// Relation A has a pole at log Teff 3.52, inside the widest published window (3.50 to 3.96):
// cooler than log Teff 3.55 the relation is refused, so callers fall back.
TEST(CalibrationsAlonso, GiantBCRefusesTheNeighbourhoodOfThePole) {
    const double e = 1e-9;
    struct Case {
        double logTeff;
        Fixed4 f;
        bool ok;
    };
    const std::vector<Case> cases = {
        {3.55 + e, 0, true},       {3.55 - e, 0, false},      {3.52, 0, false},          {3.50, 0, false},
        {3.96 - e, 0, true},       {3.96 + e, 0, false},
        {3.56 + e, -5001, true},   {3.56 - e, -5001, false},  {3.83 - e, -5001, true},  {3.83 + e, -5001, false},
        {3.58 + e, -15001, true},  {3.58 - e, -15001, false}, {3.80 - e, -15001, true}, {3.80 + e, -15001, false},
        {3.61 + e, -25001, true},  {3.61 - e, -25001, false}, {3.74 - e, -25001, true}, {3.74 + e, -25001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.logTeff << " " << c.f);
        double bc = kSentinel;
        // The case gives log Teff, and the call takes Teff, so 10^logTeff is passed. The 1e-9
        // offsets survive the round trip well enough to land on the intended side of each edge.
        EXPECT_EQ(zb::AlonsoGiantBC(std::pow(10.0, c.logTeff), c.f, bc), c.ok);
        if (c.ok) {
            EXPECT_GT(bc, -2.4);  // the old window's edge gave +2 magnitudes
        } else {
            EXPECT_EQ(bc, kSentinel);
        }
    }
}

// The flux window is open at 0.9 (0.9 itself is refused) and closed at 2.9. [Fe/H] up to +2.0 is
// accepted. Lower [Fe/H] narrows the colour range.
TEST(CalibrationsAlonso, FluxAndKsCorrection) {
    struct Case {
        double x;
        Fixed4 f;
        bool ok;
    };
    const std::vector<Case> cases = {
        {0.9, 0, false},  {Above(0.9), 0, true}, {2.9, 0, true}, {Above(2.9), 0, false},
        {2.0, 20000, true}, {2.0, 20001, false}, {2.0, kUnknownFeH, false},
        {2.6, -5001, true}, {Above(2.6), -5001, false},
        {1.1, -15001, true}, {Below(1.1), -15001, false},
        {2.3, -15001, true}, {Above(2.3), -15001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.f);
        double flux = kSentinel;
        EXPECT_EQ(zb::AlonsoFluxVK(c.x, c.f, flux), c.ok);
        if (!c.ok) {
            EXPECT_EQ(flux, kSentinel);
        }
    }
    // The metallicity term: P(X) + f (c3 X^3 + c2 X^2 + c1 X + c0).
    double flux = 0.0;
    ASSERT_TRUE(zb::AlonsoFluxVK(1.0, -10000, flux));
    const double p = 0.000238619 - 0.000193659 + 6.52621e-05 - 7.95862e-06;
    const double m = 5.40944e-07 - 2.87876e-06 + 8.17345e-06 - 1.01449e-05;
    EXPECT_NEAR(flux, p - m, 1e-15);
    // BC in Ks is 1.366 + 0.069 where the flux equals the reference (V-Ks = 1.486 + 0.069).
    double bck = 0.0;
    // AlonsoBCK evaluates the flux at V-Ks - 0.069. At 1.486 + 0.069 that is the reference colour,
    // where the result is 1.366 + 0.069 = 1.435.
    ASSERT_TRUE(zb::AlonsoBCK(1.486 + 0.069, 0, bck));
    EXPECT_NEAR(bck, 1.435, 1e-9);
    bck = kSentinel;
    // 0.95 - 0.069 = 0.881 falls below the flux window's open edge at 0.9, so the correction is
    // refused.
    EXPECT_FALSE(zb::AlonsoBCK(0.95, 0, bck));  // flux colour 0.881
    EXPECT_EQ(bck, kSentinel);
}

// MannTeffVJ returns 3500 times a quartic in V-J. The three polynomials at x = 4 correspond to the
// branches: known [Fe/H], J-H used instead, and neither.
TEST(CalibrationsMann, TemperatureCoefficientSets) {
    const double x = 4.0;
    // With a known [Fe/H], the case adds 0.05262 × [Fe/H]; for -2000 that is 0.05262 × -0.2.
    const double withFeH = 2.515 - 1.054 * x + 0.2965 * x * x - 0.0415 * x * x * x + 0.002245 * x * x * x * x;
    // Used when [Fe/H] is unknown but J-H is accepted. The case adds 0.1333 × J-H + 0.05416 ×
    // (J-H)², for 0.6 that is 0.1333 × 0.6 + 0.05416 × 0.36.
    const double withJH = 2.769 - 1.421 * x + 0.4284 * x * x - 0.06133 * x * x * x + 0.00331 * x * x * x * x;
    // Used when neither [Fe/H] nor J-H is accepted. Both 999 and 2.0 fall into this branch.
    const double plain = 2.84 - 1.3453 * x + 0.3906 * x * x - 0.0546 * x * x * x + 0.002913 * x * x * x * x;
    struct Case {
        const char* what;
        double jh;
        Fixed4 f;
        double ratio;
    };
    const std::vector<Case> cases = {
        {"known [Fe/H]", 0.6, -2000, withFeH + 0.05262 * -0.2},
        {"known [Fe/H], H unknown", 999.0, 4999, withFeH + 0.05262 * 0.4999},
        {"0.5 counts as unknown", 0.6, 5000, withJH + 0.1333 * 0.6 + 0.05416 * 0.36},
        {"unknown [Fe/H], J-H", 0.6, kUnknownFeH, withJH + 0.1333 * 0.6 + 0.05416 * 0.36},
        {"unknown [Fe/H], H unknown", 999.0, kUnknownFeH, plain},
        {"J-H of 2 counts as unknown", 2.0, kUnknownFeH, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double t = 0.0;
        ASSERT_TRUE(zb::MannTeffVJ(x, c.jh, c.f, t));
        EXPECT_NEAR(t, 3500.0 * c.ratio, 1e-9);
    }
    double t = kSentinel;
    // -1.0 is the lowest [Fe/H] accepted. One step below it is refused.
    EXPECT_TRUE(zb::MannTeffVJ(x, 0.6, -10000, t));
    t = kSentinel;
    EXPECT_FALSE(zb::MannTeffVJ(x, 0.6, -10001, t));
    // A NaN J-H is refused outright, whereas 999 above only drops to the plain branch.
    EXPECT_FALSE(zb::MannTeffVJ(x, kNaN, 0, t));
    EXPECT_EQ(t, kSentinel);
}

// At V-J 4, [Fe/H] -0.3 selects the set with a metallicity term, whose contribution in the
// expected value is +0.04885 × 0.3. +0.5 and the unknown marker both give the plain cubic.
TEST(CalibrationsMann, BolometricCorrectionBranches) {
    const double x = 4.0;
    double bc = 0.0;
    ASSERT_TRUE(zb::MannBCV(x, -3000, bc));
    EXPECT_NEAR(bc, 0.657 - 0.471 * x - 0.06943 * x * x + 0.003206 * x * x * x + 0.04885 * 0.3, 1e-12);
    ASSERT_TRUE(zb::MannBCV(x, 5000, bc));
    const double plain = 0.5817 - 0.4168 * x - 0.08165 * x * x + 0.004084 * x * x * x;
    EXPECT_NEAR(bc, plain, 1e-12);
    ASSERT_TRUE(zb::MannBCV(x, kUnknownFeH, bc));
    EXPECT_NEAR(bc, plain, 1e-12);
    // -1.0 is the lowest [Fe/H] accepted; -1.0001 is refused and leaves the output untouched.
    EXPECT_TRUE(zb::MannBCV(x, -10000, bc));
    bc = kSentinel;
    EXPECT_FALSE(zb::MannBCV(x, -10001, bc));
    EXPECT_EQ(bc, kSentinel);
}

// Either absolute magnitude above 90 counts as not known and is refused, as is NaN. Exactly 90
// with 88 (colour 2.0, inside both windows) is accepted.
TEST(CalibrationsLuminosity, HBMagnitudesMustBeKnown) {
    double l = kSentinel;
    EXPECT_FALSE(zb::HBLuminosityVK(Above(90.0), 88.0, 0, l));
    EXPECT_FALSE(zb::HBLuminosityVK(91.0, Above(90.0), 0, l));
    EXPECT_FALSE(zb::HBLuminosityVJ(Above(90.0), 88.0, 0, l));
    EXPECT_FALSE(zb::HBLuminosityVK(999.0, 999.0, 0, l));
    EXPECT_FALSE(zb::HBLuminosityVK(kNaN, 3.0, 0, l));
    EXPECT_EQ(l, kSentinel);
    EXPECT_TRUE(zb::HBLuminosityVK(90.0, 88.0, 0, l));
    EXPECT_TRUE(zb::HBLuminosityVJ(90.0, 88.0, 0, l));
}

TEST(CalibrationsMasses, TorresSurfaceGravity) {
    struct Case {
        Fixed4 logg;
        bool ok;
        double g;  // the gravity the relation uses
    };
    const std::vector<Case> cases = {
        {kUnknownLogG, true, 4.5}, {-80000, true, 4.5}, {-79999, false, 0.0},
        {40000, true, 4.0},        {30000, false, 0.0}, {36000, true, 3.6},
        {35999, false, 0.0},       {48000, true, 4.8},  {48001, false, 0.0},
    };
    const double teff = 6000.0;
    // At 6000 K, x = log10(6000) - 4.1 ≈ -0.322.
    const double x = std::log10(teff) - 4.1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logg);
        double m = kSentinel;
        EXPECT_EQ(zb::TorresMass(teff, -2000, c.logg, m), c.ok);
        if (!c.ok) {
            EXPECT_EQ(m, kSentinel);
            continue;
        }
        // log mass polynomial at [Fe/H] -0.2. The gravity enters as -0.1425 g² + 0.01969 g³.
        const double logM = 1.5689 + 1.3787 * x + 0.4243 * x * x + 1.139 * x * x * x + 0.101 * -0.2 -
                            0.1425 * c.g * c.g + 0.01969 * c.g * c.g * c.g;
        EXPECT_NEAR(m, std::pow(10.0, logM), 1e-12);
    }
    // [Fe/H] is clamped to -0.6 .. 0.4, unknown as 0.
    double low = 0.0, clamped = 0.0, unknown = 0.0, solar = 0.0;
    // -2.0 gives the same mass as -0.6, showing the lower clamp.
    ASSERT_TRUE(zb::TorresMass(teff, -20000, 40000, low));
    ASSERT_TRUE(zb::TorresMass(teff, -6000, 40000, clamped));
    EXPECT_EQ(low, clamped);
    ASSERT_TRUE(zb::TorresMass(teff, kUnknownFeH, 40000, unknown));
    ASSERT_TRUE(zb::TorresMass(teff, 0, 40000, solar));
    EXPECT_EQ(unknown, solar);
}

// The linear form works in whole ten-thousandths. The [Fe/H] part uses integer division, which
// truncates toward zero; the remainder is rounded with llround. Above 9000 K the cases also reach
// a logarithmic form.
TEST(CalibrationsMasses, MoyaRelationChoiceAndRounding) {
    const auto linear = [](double teff, double l, Fixed4 f) {
        // [Fe/H] term truncated toward zero, the rest rounded, in ten-thousandths.
        const long long fe = static_cast<long long>(f) * 1310 / 10000;
        // The non-metallicity part is rounded to the nearest ten-thousandth before the [Fe/H] part
        // is added.
        const long long rest = std::llround((0.0002289 * teff - 0.316 + 0.0388 * l) * 10000.0);
        return static_cast<double>(fe + rest) / 10000.0;
    };
    const auto logarithmic = [](double teff, double l) {
        return std::pow(10.0, 0.0000214 * teff - 0.119 + 0.1837 * std::log10(l));
    };
    struct Case {
        const char* what;
        double teff, l;
        Fixed4 f;
        double expected;
    };
    // L = 10^1.5 ≈ 31.6 is the bright hot case, taking the logarithmic form even with [Fe/H] known
    // as 0.
    const double l15 = std::pow(10.0, 1.5);
    const std::vector<Case> cases = {
        {"hot, unknown [Fe/H]: logarithmic", 9500.0, l15, kUnknownFeH, logarithmic(9500.0, l15)},
        {"hot, [Fe/H] 0.7: logarithmic", 9500.0, 1.0, 7000, logarithmic(9500.0, 1.0)},
        {"hot, bright: logarithmic", 9500.0, l15, 0, logarithmic(9500.0, l15)},
        {"hot, faint, known: linear", 9500.0, 10.0, 1000, linear(9500.0, 10.0, 1000)},
        {"9000 K: linear", 9000.0, 100.0, kUnknownFeH, linear(9000.0, 100.0, 0)},
        {"8000 K: linear whatever L", 8000.0, 100.0, kUnknownFeH, linear(8000.0, 100.0, 0)},
        {"[Fe/H] -0.3", 6000.0, 1.0, -3000, linear(6000.0, 1.0, -3000)},
        {"[Fe/H] truncated toward zero", 6000.0, 1.0, -11, linear(6000.0, 1.0, -11)},
        {"[Fe/H] clamped at -0.92", 6000.0, 1.0, -20000, linear(6000.0, 1.0, -9200)},
        {"[Fe/H] clamped at 0.38", 6000.0, 1.0, 5000, linear(6000.0, 1.0, 3800)},
    };
    // Each case's expected mass comes from the same helper the branch should use, so a wrong
    // branch shows as a mismatch beyond 1e-12.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double m = 0.0;
        ASSERT_TRUE(zb::MoyaMass(c.teff, c.l, c.f, m));
        EXPECT_NEAR(m, c.expected, 1e-12);
    }
    // -0.0011 x 0.131 = -0.000144: truncation leaves -0.0001, not -0.0002.
    double a = 0.0, b = 0.0;
    ASSERT_TRUE(zb::MoyaMass(6000.0, 1.0, -11, a));
    ASSERT_TRUE(zb::MoyaMass(6000.0, 1.0, 0, b));
    EXPECT_NEAR(a - b, -0.0001, 1e-12);

    double m = kSentinel;
    // The luminosity window is closed from 10^-0.717 to 10^2.01; slightly beyond either end is
    // refused. Zero, negative and NaN luminosities are refused too.
    EXPECT_TRUE(zb::MoyaMass(6000.0, std::pow(10.0, -0.717), 0, m));
    EXPECT_TRUE(zb::MoyaMass(6000.0, std::pow(10.0, 2.01), 0, m));
    m = kSentinel;
    EXPECT_FALSE(zb::MoyaMass(6000.0, std::pow(10.0, -0.7171), 0, m));
    EXPECT_FALSE(zb::MoyaMass(6000.0, std::pow(10.0, 2.0101), 0, m));
    EXPECT_FALSE(zb::MoyaMass(6000.0, 0.0, 0, m));
    EXPECT_FALSE(zb::MoyaMass(6000.0, -1.0, 0, m));
    EXPECT_FALSE(zb::MoyaMass(6000.0, kNaN, 0, m));
    EXPECT_EQ(m, kSentinel);
}

// Neighbouring pieces keep their published coefficients and do not quite join; the jumps are
// recorded here as they are (value just past the join minus value just before it).
TEST(CalibrationsJoins, JumpsAtTheJoins) {
    // jump is right minus left at the join. The tolerance is set per join because the jumps range
    // from kelvin to 1e-8 in flux.
    struct Join {
        const char* name;
        std::function<bool(double, double&)> fn;
        double at;
        double jump;
        double tolerance;
    };
    // Relative offset: each side of a join is sampled at at × (1 ∓ 1e-9), so the step scales with
    // the join's location.
    const double e = 1e-9;
    // The AlonsoTeffVK join at V-Ks 1.669 is X' = 1.6 + 0.069. The AlonsoGiantBC joins are on log
    // Teff, hence 10^t.
    const std::vector<Join> joins = {
        {"AlonsoTeffVK at X' = 1.6", [](double x, double& r) { return zb::AlonsoTeffVK(x, 0, r); }, 1.669, -32.40, 0.01},
        {"AlonsoGiantTeffVK at 2.0", [](double x, double& r) { return zb::AlonsoGiantTeffVK(x, 0, r); }, 2.0, 3.16, 0.01},
        {"AlonsoGiantTeffVK at 2.5", [](double x, double& r) { return zb::AlonsoGiantTeffVK(x, 0, r); }, 2.5, 3.29, 0.01},
        {"HuangTeffVK at 0.86", [](double x, double& r) { return zb::HuangTeffVK(x, 0, r); }, 0.86, -51.21, 0.01},
        {"HuangTeffBV at 0.32", [](double x, double& r) { return zb::HuangTeffBV(x, 0, r); }, 0.32, -153.28, 0.01},
        {"AlonsoFluxVK at 1.7", [](double x, double& r) { return zb::AlonsoFluxVK(x, 0, r); }, 1.7, 4.038e-8, 0.005e-8},
        {"AlonsoGiantBC at log Teff 3.65",
         [](double t, double& r) { return zb::AlonsoGiantBC(std::pow(10.0, t), 0, r); }, 3.65, -0.0002, 0.0001},
        {"AlonsoGiantBC at log Teff 3.67",
         [](double t, double& r) { return zb::AlonsoGiantBC(std::pow(10.0, t), 0, r); }, 3.67, -0.0040, 0.0001},
        {"MoyaMass at 9000 K, L 30",
         [](double t, double& r) { return zb::MoyaMass(t, 30.0, 0, r); }, 9000.0, -0.6953, 0.0001},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(j.name);
        double left = 0.0, right = 0.0;
        const double step = j.at * e;
        // Both sides must be accepted. A join that fell outside the window would stop this case
        // here, not report a wrong jump.
        ASSERT_TRUE(j.fn(j.at - step, left));
        ASSERT_TRUE(j.fn(j.at + step, right));
        EXPECT_NEAR(right - left, j.jump, j.tolerance);
    }
}

}  // namespace
