/*
 * Tests EstimationParser's physical estimates. It parses a spectral type, turns apparent
 * magnitudes into absolute ones through the parallax, then derives a type temperature (Teff A), a
 * colour temperature (Teff B), a luminosity, a radius and a mass. Each comes from a path chosen by
 * class, luminosity class, youth and which bands are usable. Most expected values call the same
 * calibration function the parser should pick, so a case pins down which path was taken rather
 * than the calibration's numbers; the Sun and well-studied stars check real outcomes within
 * tolerances. Other tests cover relation edges, the M-dwarf mass grid, texts, entry-point
 * refusals, and that no output is NaN.
 */
#include "physestimates.h"

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "calibrations.h"
#include "df_strings.h"
#include "estbasics.h"
#include "starconstants.h"
#include "starestimator.h"
#include "starfluxplus.h"
#include "utilities.h"
#include "whitedwarf.h"
#include "zb_errors.h"

namespace {

using zb::EstimationParser;
using zb::Fixed4;
using zb::RealToFixed;
using zb::StarFluxPlus;

// Unknown magnitude. Record writes a band only when it is below 90, so 999 keeps a band out of the
// record.
constexpr double kNone = 999.0;
// At 100 mas the distance modulus is 0, so apparent magnitudes are absolute ones.
constexpr double kTenParsecs = 100.0;

// What a photometry record holds for a star; magnitudes of 999 are left out of the record.
struct Photometry {
    double b = kNone;
    double j = kNone;
    double h = kNone;
    double ks = kNone;
    // Unlike the magnitudes, these four fields are always written. Their defaults therefore reach
    // the parser, and the cases below show what each default is treated as.
    double ksError = 0.0;
    // The default 9.99 is above the [Fe/H] limits the cases test (0.7 for dwarf colours, 9.0 for
    // subgiants), so by those cases it counts as an [Fe/H] of 0.
    double feh = 9.99;
    double logG = -9.99;
    int teff = 0;
};

// RealToFixed stores ten-thousandths: [Fe/H] -0.2 reads back as -2000 and log g 4.5 as 45000.
StarFluxPlus Record(const Photometry& p) {
    StarFluxPlus r;
    if (p.b < 90) r.SetB(RealToFixed(p.b));
    if (p.j < 90) r.SetJ(RealToFixed(p.j));
    if (p.h < 90) r.SetH(RealToFixed(p.h));
    if (p.ks < 90) r.SetKs(RealToFixed(p.ks));
    r.SetKsError(RealToFixed(p.ksError));
    r.SetFeH(RealToFixed(p.feh));
    r.SetLogG(RealToFixed(p.logG));
    r.SetTeff(p.teff);
    return r;
}

// Loads a star at 10 pc: V and the record's magnitudes are its absolute magnitudes.
bool Load(EstimationParser& e, const std::string& type, double v, const Photometry& p, bool young = false,
          std::uint8_t atmosphere = 0) {
    // At kTenParsecs apparent magnitudes equal absolute ones. The result is SetFromStarData's: in
    // the shown cases it is true when a full estimate including a mass came out.
    const StarFluxPlus r = Record(p);
    return e.SetFromStarData(v, kTenParsecs, type, young, atmosphere, &r);
}

// Solar luminosities from a bolometric magnitude, with 4.74 for the Sun: mbol 4.74 gives 1 and
// 2.24 gives 10.
double Lbol(double mbol) { return std::pow(10.0, 0.4 * (4.74 - mbol)); }

// Relative difference, for the published-value comparisons.
double Rel(double value, double reference) { return std::fabs(value / reference - 1.0); }

// The white-dwarf luminosity, radius and mass cases need the model file, and the grid tests need
// the M-dwarf grid. Both are loaded once for the suite.
class PhysEstimates : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zb::LoadWhiteDwarfModels(std::string(ZORBET_DATA_DIR) + "/wdbc.dat");
        zb::InitMDwarfMassGrid();
    }
};

// ---- Type temperature ------------------------------------------------------------------

struct TypeTeffCase {
    std::string type;
    std::optional<double> teff;  // none: the type has no type temperature
};

// A half subtype is the mean of its two neighbouring entries: K9.5 is (3940 + 3870) / 2 = 3905.
// Giant rows cover only F to M, so B2III gets no type temperature. SigmaTA4 is checked against
// SigmaT4 of the same temperature.
TEST_F(PhysEstimates, TypeTemperatureFromTheClassTables) {
    const std::vector<TypeTeffCase> cases = {
        {"G2V", 5770},
        {"K5V", 4410},
        {"K9.5V", (3940 + 3870) / 2.0},    // past K9 toward M0
        {"O9.5V", (32500 + 31500) / 2.0},  // past O9 toward B0
        {"A9.5IV", (7440 + 7220) / 2.0},
        {"M4V", 3200},                     // M rows go by half subtype: entry 8
        {"M4.5V", 3100},
        {"M9.75V", (2320 + 2250) / 2.0},   // past M9.5 toward L0
        {"L9.5V", (1300 + 1260) / 2.0},    // past L9 toward 1260
        {"sdK0", 5280},
        {"K0III", 4720},
        {"K1.5III", (4630 + 4540) / 2.0},
        {"F9.5III", (5875 + 5805) / 2.0},  // giant rows continue toward the next class
        {"M9.5III", (2670 + 2400) / 2.0},  // past M9 toward 2400
        {"G5Ia", 5120},
        {"DA7", 7200},
        {"DA2.5", 20160},
        {"DC10", 5040},
        {"DA0", 110000},
        {"B2III", std::nullopt},  // giant rows cover F to M only
        {"A0Ib", std::nullopt},
        {"T5V", std::nullopt},
        {"Y0V", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EstimationParser e;
        // V 5.0 is only a placeholder. Teff A depends on the type alone.
        e.SetFromAbsoluteV(5.0, c.type, false, 0);
        ASSERT_TRUE(e.Parsed());
        if (c.teff) {
            EXPECT_NEAR(e.TeffA(), *c.teff, 1e-9);
            EXPECT_DOUBLE_EQ(e.SigmaTA4(), zb::SigmaT4(*c.teff));
        } else {
            // A type without a type temperature leaves both Teff A and its sigma T^4 at -1.
            EXPECT_EQ(e.TeffA(), -1.0);
            EXPECT_EQ(e.SigmaTA4(), -1.0);
        }
    }
}

// A refusal must leave t untouched, so it starts at 123. Refused here: no luminosity class,
// main-sequence subtypes outside 0 up to just below 10, and negative white-dwarf subtypes.
TEST_F(PhysEstimates, TypeTemperatureRefusesCodeZeroAndSubtypesOutOfRange) {
    double t = 123.0;
    EXPECT_FALSE(zb::TypeTemperatureOf('G', 2.0, zb::kLumNone, t));
    EXPECT_FALSE(zb::TypeTemperatureOf('G', 10.0, zb::kLumV, t));
    EXPECT_FALSE(zb::TypeTemperatureOf('G', -0.5, zb::kLumV, t));
    EXPECT_FALSE(zb::TypeTemperatureOf('A', -1.0, zb::kLumWhiteDwarf, t));
    // White-dwarf temperatures are 50400 divided by the subtype (DA7 gives 7200, DA2.5 gives
    // 20160). 1e-80 would give 5.04e84, whose fourth power exceeds a double.
    EXPECT_FALSE(zb::TypeTemperatureOf('A', 1e-80, zb::kLumWhiteDwarf, t));  // sigma T^4 would overflow
    EXPECT_EQ(t, 123.0);
    // 50400 / 1e-15 = 5.04e19 is still accepted.
    EXPECT_TRUE(zb::TypeTemperatureOf('A', 1e-15, zb::kLumWhiteDwarf, t));
    EXPECT_EQ(t, 5.04e19);
    // G9.99 interpolates 0.99 of the way from the G9 entry 5340 toward the next entry 5280.
    EXPECT_TRUE(zb::TypeTemperatureOf('G', 9.99, zb::kLumV, t));
    EXPECT_NEAR(t, 5340 + (5280 - 5340) * 0.99, 1e-6);
}

// ---- The Sun as an oracle --------------------------------------------------------------

// Absolute V 4.83, V-Ks 1.56 and B-V 0.65 are the Sun's (Casagrande et al. 2012; Ramirez et al.
// 2012); the answer is the IAU nominal Sun, Teff 5772 K, L = R = M = 1. Tolerances: the colour
// calibrations scatter by about 1% in Teff (Casagrande et al. 2010), the luminosity zero point
// (V 4.862) is not the Sun's 4.83 and bolometric corrections carry a few hundredths of a
// magnitude, so 5% in L and R; the Moya et al. mass relation scatters by about 7%.
TEST_F(PhysEstimates, TheSunComesOutAsTheSun) {
    EstimationParser e;
    // B and Ks are set from the Sun's colours, so both V-Ks and B-V paths have data.
    ASSERT_TRUE(Load(e, "G2V", 4.83, {.b = 4.83 + 0.65, .ks = 4.83 - 1.56}));
    // Teff A is exactly the G2V table value, while Teff B comes from the colours and is compared
    // with 5772.
    EXPECT_EQ(e.TeffA(), 5770.0);
    EXPECT_LT(Rel(e.TeffB(), 5772.0), 0.01);
    EXPECT_LT(Rel(e.Luminosity(), 1.0), 0.05);
    EXPECT_LT(Rel(e.Radius(), 1.0), 0.05);
    EXPECT_LT(Rel(e.Mass(), 1.0), 0.07);
    // The same star with B-V alone.
    EstimationParser bv;
    // Without Ks the colour path falls back to B-V, so the Teff tolerance doubles to 2%.
    ASSERT_TRUE(Load(bv, "G2V", 4.83, {.b = 4.83 + 0.65}));
    EXPECT_LT(Rel(bv.TeffB(), 5772.0), 0.02);
    EXPECT_LT(Rel(bv.Luminosity(), 1.0), 0.05);
    EXPECT_LT(Rel(bv.Radius(), 1.0), 0.05);
    EXPECT_LT(Rel(bv.Mass(), 1.0), 0.07);
}

// ---- Well-studied stars ----------------------------------------------------------------

struct PublishedStar {
    std::string name;
    std::string type;
    double v;         // apparent
    double parallax;  // mas
    Photometry photometry;  // apparent magnitudes
    double teff, luminosity, radius;
    // No value means no mass is expected: the parser must give -1 and SetFromStarData is expected
    // to return false.
    std::optional<double> mass;
    // Each tolerance is a relative difference as computed by Rel.
    double teffTol, lumTol, radiusTol, massTol;  // relative
};

// Published values and their sources:
// - Epsilon Eridani (K2V): V 3.73, B-V 0.88, parallax 310.94 mas (van Leeuwen 2007); Baines &
//   Armstrong 2012 (ApJ 744, 138): Teff 5039 +- 126 K, R 0.74 +- 0.01, so L 0.32; M 0.82 +- 0.05.
//   Its 2MASS Ks is saturated, so B-V carries the estimate.
// - 61 Cygni A (K5V): V 5.21, B-V 1.18, parallax 286.0 mas (Gaia DR2); Kervella et al. 2008
//   (A&A 488, 667): Teff 4400 +- 100 K, L 0.153 +- 0.010, R 0.665 +- 0.005; model mass about 0.69.
//   No [Fe/H] is given, which costs some 5% in radius.
// - GJ 699, Barnard's star (M4V): V 9.511, 2MASS J 5.244, H 4.834, Ks 4.524 (+-0.02), parallax
//   548.31 mas (van Leeuwen 2007), [Fe/H] about -0.4 (Rojas-Ayala et al. 2012); Boyajian et al.
//   2012 (ApJ 757, 112): Teff 3222 +- 10 K, R 0.1867 +- 0.0012, L 0.00338; Ribas et al. 2018
//   (Nature 563, 365): M 0.163 +- 0.022.
// - GJ 411, Lalande 21185 (M2V): V 7.52, 2MASS J 4.203, H 3.640, Ks 3.340 (saturated, +-0.26),
//   parallax 392.64 mas (van Leeuwen 2007), [Fe/H] -0.41; Boyajian et al. 2012: Teff 3465 +- 17 K,
//   R 0.3924 +- 0.0033, L 0.0207 (Mann et al. 2015 find 3563 K from spectra); Diaz et al. 2019
//   (A&A 625, A17): M 0.386 +- 0.039.
// - Arcturus (K1.5III): V -0.05, 2MASS Ks -2.911 (no error given), parallax 88.83 mas (van
//   Leeuwen 2007), [Fe/H] -0.52, log g 1.66; Ramirez & Allende Prieto 2011 (ApJ 743, 135):
//   Teff 4286 +- 30 K, L 170 +- 8, R 25.4 +- 0.2 (giants get no mass here).
// - Sirius B (DA2): V 8.44, parallax 379.21 mas (Sirius A, van Leeuwen 2007); Bond et al. 2017
//   (ApJ 840, 70): Teff 25369 +- 46 K, R 0.008098 +- 0.000046, so L 0.0245; M 1.018 +- 0.011.
// - 40 Eridani B (DA2.9): V 9.52, parallax 199.61 mas (40 Eri A, Gaia DR2); Bond et al. 2017
//   (ApJ 848, 16): Teff 17200 +- 110 K, R 0.01308 +- 0.0002, so L 0.0135; M 0.573 +- 0.018.
// Tolerances allow the scatter of the colour calibrations (2-4% in Teff), of bolometric
// corrections (up to 0.15 mag, about 15% in L) and of mass relations (10%); white-dwarf masses
// come from a 0.01-step table and model grids without the star's measured log g.
TEST_F(PhysEstimates, WellStudiedStarsMatchPublishedValues) {
    const std::vector<PublishedStar> stars = {
        {"Epsilon Eridani", "K2V", 3.73, 310.94, {.b = 3.73 + 0.88, .feh = -0.09},
         5039, 0.32, 0.74, 0.82, 0.03, 0.20, 0.08, 0.10},
        {"61 Cygni A", "K5V", 5.21, 286.0, {.b = 5.21 + 1.18},
         4400, 0.153, 0.665, 0.69, 0.03, 0.10, 0.08, 0.08},
        {"Barnard's star", "M4V", 9.511, 548.31, {.j = 5.244, .h = 4.834, .ks = 4.524, .ksError = 0.02, .feh = -0.4},
         3222, 0.00338, 0.1867, 0.163, 0.02, 0.10, 0.06, 0.10},
        {"Lalande 21185", "M2V", 7.52, 392.64, {.j = 4.203, .h = 3.640, .ks = 3.340, .ksError = 0.26, .feh = -0.41},
         3465, 0.0207, 0.3924, 0.386, 0.04, 0.05, 0.06, 0.10},
        {"Arcturus", "K1.5III", -0.05, 88.83, {.ks = -2.911, .feh = -0.52, .logG = 1.66},
         4286, 170, 25.4, std::nullopt, 0.02, 0.15, 0.05, 0.0},
        {"Sirius B", "DA2", 8.44, 379.21, {}, 25369, 0.0245, 0.008098, 1.018, 0.01, 0.05, 0.04, 0.03},
        {"40 Eridani B", "DA2.9", 9.52, 199.61, {}, 17200, 0.0135, 0.01308, 0.573, 0.015, 0.05, 0.04, 0.10},
    };
    for (const auto& s : stars) {
        SCOPED_TRACE(s.name);
        EstimationParser e;
        const StarFluxPlus r = Record(s.photometry);
        const bool ok = e.SetFromStarData(s.v, s.parallax, s.type, false, 0, &r);
        // Ties the return value to the mass: Arcturus, the only star here without an expected
        // mass, must return false.
        EXPECT_EQ(ok, s.mass.has_value());
        // Teff B wins when the colour path gave one. Otherwise the type temperature is compared.
        const double teff = e.TeffB() > 0 ? e.TeffB() : e.TeffA();
        // Streaming the value prints the actual estimate when a check fails.
        EXPECT_LT(Rel(teff, s.teff), s.teffTol) << teff;
        EXPECT_LT(Rel(e.Luminosity(), s.luminosity), s.lumTol) << e.Luminosity();
        EXPECT_LT(Rel(e.Radius(), s.radius), s.radiusTol) << e.Radius();
        if (s.mass) {
            EXPECT_LT(Rel(e.Mass(), *s.mass), s.massTol) << e.Mass();
        } else {
            EXPECT_EQ(e.Mass(), -1.0);
        }
    }
}

// ---- Colour temperature ----------------------------------------------------------------

struct ColourCase {
    std::string name;
    std::string type;
    bool young;
    double v;
    Photometry p;
    // A positive value is the temperature the case expects the parser to report as Teff B.
    double expected;  // -1: none
};

std::vector<ColourCase> ColourCases() {
    using namespace zb;
    // The calibration must succeed for the case to mean anything, so a failure here fails the test
    // instead of giving -1.
    auto calc = [](auto fn) {
        double t = -1;
        EXPECT_TRUE(fn(t));
        return t;
    };
    // [Fe/H] up to 0.7 is passed capped at 0.4, and above 0.7 it is passed as 0. The default 9.99
    // is therefore 0 in the B-V and V-Ks cases.
    return {
        {"young K, V-Ks", "K3V", true, 7.0, {.j = 5.5, .ks = 4.6}, calc([](double& t) { return YoungTeffVK(2.4, t); })},
        {"young K, V-J when Ks is unreliable", "K3V", true, 7.0, {.j = 5.5, .ks = 4.6, .ksError = 0.2},
         calc([](double& t) { return YoungTeffVJ(1.5, t); })},
        {"late dwarf, Mann V-J with J-H", "M3V", false, 11.0, {.j = 7.0, .h = 6.5, .ks = 6.2},
         calc([](double& t) { return MannTeffVJ(4.0, 0.5, RealToFixed(9.99), t); })},
        {"late dwarf, J-Ks outside 0.45..1.02 falls back to V-Ks", "M3V", false, 11.0, {.j = 7.0, .ks = 5.9},
         calc([](double& t) { return TeffFromVK(5.1, t); })},
        {"K7 dwarf by subtype is late", "K7V", false, 8.0, {.ks = 4.8}, calc([](double& t) { return TeffFromVK(3.2, t); })},
        {"K5 dwarf with V-J 2.75 is late", "K5V", false, 8.0, {.j = 5.25},
         calc([](double& t) { return MannTeffVJ(2.75, 999, RealToFixed(9.99), t); })},
        {"K5 dwarf with V-J exactly 2.6 is late", "K5V", false, 3.0, {.j = 0.4},
         calc([](double& t) { return MannTeffVJ(2.6, 999, RealToFixed(9.99), t); })},
        {"K5 dwarf with V-J 2.5 is not", "K5V", false, 8.0, {.b = 9.1, .j = 5.5}, calc([](double& t) {
             return CasagrandeTeffBV(1.1, 0, t);
         })},
        {"K6.5 dwarf is not late", "K6.5V", false, 7.0, {.ks = 4.2},
         calc([](double& t) { return CasagrandeTeffVK(2.8, 0, t); })},
        {"G dwarf, Casagrande V-Ks", "G5V", false, 5.0, {.ks = 3.4, .feh = 0.3},
         calc([](double& t) { return CasagrandeTeffVK(1.6, RealToFixed(0.3), t); })},
        {"[Fe/H] 0.7 is known and capped at 0.4", "G5V", false, 5.0, {.ks = 3.4, .feh = 0.7},
         calc([](double& t) { return CasagrandeTeffVK(1.6, RealToFixed(0.4), t); })},
        {"[Fe/H] above 0.7 counts as 0", "G5V", false, 5.0, {.ks = 3.4, .feh = 0.7001},
         calc([](double& t) { return CasagrandeTeffVK(1.6, 0, t); })},
        {"V-Ks redder than Casagrande uses the class tables", "K2V", false, 6.0, {.ks = 2.7},
         calc([](double& t) { return TeffFromVK(3.3, t); })},
        {"B-V without Ks", "F5V", false, 3.5, {.b = 3.95}, calc([](double& t) { return CasagrandeTeffBV(0.45, 0, t); })},
        {"subgiant, B-V", "G0IV", false, 3.0, {.b = 3.6}, calc([](double& t) { return CasagrandeTeffBV(0.6, 0, t); })},
        {"B dwarf: none", "B5V", false, 0.0, {.b = -0.1, .ks = 0.3}, -1},
        {"giant, Alonso V-Ks, [Fe/H] capped at 0.2", "K0III", false, 1.0, {.ks = -1.4, .feh = 0.5},
         calc([](double& t) { return AlonsoGiantTeffVK(2.4, RealToFixed(0.2), t); })},
        {"giant without Ks: none", "K0III", false, 1.0, {.b = 2.0}, -1},
        {"bright giant: none", "K0II", false, -1.0, {.ks = -3.4}, -1},
        {"white dwarf: none", "DA7", false, 13.0, {.ks = 13.5}, -1},
        {"T dwarf: none", "T5V", false, 20.0, {.j = 14.0, .ks = 14.0}, -1},
    };
}

// A case with no expected temperature also checks that SigmaTB4 is left at -1.
TEST_F(PhysEstimates, ColourTemperatureTakesThePathOfTheType) {
    for (const auto& c : ColourCases()) {
        SCOPED_TRACE(c.name);
        EstimationParser e;
        Load(e, c.type, c.v, c.p, c.young);
        if (c.expected > 0) {
            EXPECT_NEAR(e.TeffB(), c.expected, 1e-6);
            EXPECT_NEAR(e.SigmaTB4() / zb::SigmaT4(c.expected), 1.0, 1e-9);
        } else {
            EXPECT_EQ(e.TeffB(), -1.0);
            EXPECT_EQ(e.SigmaTB4(), -1.0);
        }
    }
}

// ---- Luminosity paths ------------------------------------------------------------------

struct LuminosityCase {
    std::string name;
    std::string type;
    bool young;
    double v;
    Photometry p;
    std::uint8_t atmosphere;
    double expected;  // -1: the path fails
};

// Each case names the path it drives and computes the luminosity that path should give from the
// shown calibrations. Shared inputs are derived once below.
std::vector<LuminosityCase> LuminosityCases() {
    using namespace zb;
    // Black-body luminosity: the V luminosity scaled by sigma T^4 over the V-band integral at T,
    // relative to the Sun's ratio.
    auto bbody = [](double v, double t) {
        return LuminosityFromAbsV(v) * SigmaT4(t) / VBandIntegral(t) / SolarFluxRatio();
    };
    // White dwarfs take a bolometric correction from the models at the given log g and
    // temperature. Cases without a measured log g expect 8.0, which is what the default -9.99 must
    // turn into.
    auto wd = [](bool hydrogen, double logG, double t, double v) {
        double bc = 0, ratio = 0;
        EXPECT_TRUE(WhiteDwarfModels().Lookup(hydrogen, RealToFixed(logG), t, bc, ratio));
        return Lbol(v + bc);
    };
    // Wraps a calibration that writes through a reference and expects it to succeed.
    auto with = [](auto fn) {
        double x = 0;
        EXPECT_TRUE(fn(x));
        return x;
    };
    const double alonsoK0 = with([](double& bc) { return AlonsoGiantBC(4720, 0, bc); });
    const double mannBC = with([](double& bc) { return MannBCV(4.0, RealToFixed(9.99), bc); });
    const double dupuyH = with([](double& l) { return DupuyLuminosity(10.0, DupuyBand::kH, l); });
    const double dupuyKs = with([](double& l) { return DupuyLuminosity(9.0, DupuyBand::kKs, l); });
    // The M0V case's Teff B comes from V-Ks 9.0 - 5.2 = 3.8, and its bolometric correction follows
    // from that temperature.
    const double vkTeff = with([](double& t) { return TeffFromVK(3.8, t); });
    const double bcTeff = with([vkTeff](double& bc) { return BCFromTeff(vkTeff, bc); });
    const double flux = with([](double& r) { return CasagrandeFluxVK(1.6, 0, r); });
    const double fluxBV = with([](double& r) { return CasagrandeFluxBV(0.65, 0, r); });
    const double youngVK = with([](double& bc) { return YoungBCVFromVK(2.4, bc); });
    const double youngVJ = with([](double& bc) { return YoungBCJFromVJ(1.5, bc); });
    const double bcA = with([](double& bc) { return BCFromTeff(8840, bc); });
    auto bcOf = [with](double teff) { return with([teff](double& bc) { return BCFromTeff(teff, bc); }); };
    const double vkTeff51 = with([](double& t) { return TeffFromVK(5.1, t); });
    const double mannTeff = with([](double& t) { return MannTeffVJ(4.0, 999, RealToFixed(9.99), t); });
    const double youngM6 = with([](double& bc) { return YoungBCVFromVK(6.5, bc); });
    const double youngM6Teff = with([](double& t) { return YoungTeffVK(6.5, t); });
    // The giant fallback correction at 3420 K, the temperature the M5III case expects from its
    // type: -exp(27500 / T) / 1000 - 0.052.
    const double fallbackM5 = -std::exp(27500.0 / 3420.0) / 1000.0 - 0.052;
    // Table cases add a fixed V correction to V: a K5 dwarf uses -0.68 and a young K5 -0.95. Half
    // subtypes take the mean of two entries. With V unknown, M8 and L3 dwarfs use Ks plus 3.0 or
    // 3.275; L8 and a V-less M4 have no path.
    return {
        // black body: supergiants, O dwarfs, cool non-DA white dwarfs
        {"supergiant K0Ia, black body", "K0Ia", false, -5.0, {}, 0, bbody(-5.0, 4720)},
        {"O5V, black body", "O5V", false, -5.0, {}, 0, bbody(-5.0, 41500)},
        {"bright giant K0II, black body", "K0II", false, -2.0, {.ks = -4.4}, 0, bbody(-2.0, 4720)},
        {"DC20, black body", "DC20", false, 16.0, {}, 0, bbody(16.0, 2520)},
        {"black body with V unknown fails", "K0Ia", false, kNone, {}, 0, -1},
        // white dwarfs
        {"DA7, hydrogen, log g 8", "DA7", false, 13.0, {}, 0, wd(true, 8.0, 7200, 13.0)},
        {"DA7 with measured log g", "DA7", false, 13.0, {.logG = 8.5}, 0, wd(true, 8.5, 7200, 13.0)},
        {"DC10, helium", "DC10", false, 14.0, {}, 0, wd(false, 8.0, 5040, 14.0)},
        {"DC10 with hydrogen atmosphere", "DC10", false, 14.0, {}, 1, wd(true, 8.0, 5040, 14.0)},
        {"DA7 with helium atmosphere", "DA7", false, 13.0, {}, 2, wd(false, 8.0, 7200, 13.0)},
        {"DX10 counts as hydrogen", "DX10", false, 14.0, {}, 0, wd(true, 8.0, 5040, 14.0)},
        {"DA20 stays on the models", "DA20", false, 16.0, {}, 0, wd(true, 8.0, 2520, 16.0)},
        {"white dwarf with V unknown fails", "DA7", false, kNone, {}, 0, -1},
        // young stars
        {"young K3, V-Ks", "K3V", true, 7.0, {.ks = 4.6}, 0, Lbol(7.0 + youngVK)},
        {"young K3, V-J gives a J correction", "K3V", true, 7.0, {.j = 5.5}, 0, Lbol(5.5 + youngVJ)},
        {"young K5, table", "K5V", true, 7.0, {}, 0, Lbol(7.0 - 0.95)},
        {"young M5.5, table", "M5.5V", true, 12.0, {}, 0, Lbol(12.0 + (-3.21 - 4.36) / 2)},
        {"young K5 with V unknown fails", "K5V", true, kNone, {}, 0, -1},
        {"young M5.9, V-Ks", "M5.9V", true, 14.0, {.ks = 7.5}, 0, Lbol(14.0 + youngM6)},
        {"young M6 takes the late-dwarf path", "M6V", true, 14.0, {.ks = 7.5}, 0, Lbol(14.0 + bcOf(youngM6Teff))},
        // late dwarfs
        {"late dwarf, Mann BC", "M3V", false, 11.0, {.j = 7.0, .h = 6.5, .ks = 6.2}, 0, Lbol(11.0 + mannBC)},
        {"late dwarf, J-Ks outside 0.45..1.02 skips the Mann BC", "M3V", false, 11.0, {.j = 7.0, .ks = 5.9}, 0,
         Lbol(11.0 + bcOf(vkTeff51))},
        {"late dwarf, Ks unknown skips the Mann BC", "M3V", false, 11.0, {.j = 7.0}, 0, Lbol(11.0 + bcOf(mannTeff))},
        {"late dwarf, Dupuy H", "M8V", false, 19.0, {.j = 10.5, .h = 10.0, .ks = 9.0}, 0, dupuyH},
        {"late dwarf, Dupuy Ks", "M8V", false, 19.0, {.ks = 9.0}, 0, dupuyKs},
        {"late dwarf, BC from Teff B", "M0V", false, 9.0, {.ks = 5.2}, 0, Lbol(9.0 + bcTeff)},
        {"late dwarf K8, table", "K8V", false, 8.0, {}, 0, Lbol(8.0 - 1.03)},
        {"late dwarf M4, table", "M4V", false, 12.0, {}, 0, Lbol(12.0 - 2.59)},
        {"late dwarf M9.75, halfway to -5.9", "M9.75V", false, 19.0, {}, 0, Lbol(19.0 + (-6.13 - 5.9) / 2)},
        {"late dwarf M8, Ks correction", "M8V", false, kNone, {.ks = 8.5}, 0, Lbol(8.5 + 3.0)},
        {"late dwarf M4 with V unknown fails", "M4V", false, kNone, {.ks = 8.5}, 0, -1},
        {"late dwarf L3, Ks correction", "L3V", false, kNone, {.ks = 8.5}, 0, Lbol(8.5 + 3.275)},
        {"late dwarf L8 fails", "L8V", false, kNone, {.ks = 8.5}, 0, -1},
        {"late dwarf L3 without Ks fails", "L3V", false, 20.0, {}, 0, -1},
        // dwarfs
        {"dwarf G5, Casagrande V-Ks flux", "G5V", false, 5.0, {.ks = 3.4}, 0,
         LuminosityFromAbsV(5.0) * CasagrandeVKFactor() * flux},
        {"dwarf G2, Casagrande B-V flux", "G2V", false, 4.8, {.b = 5.45}, 0,
         LuminosityFromAbsV(4.8) * CasagrandeBVFactor() * fluxBV},
        {"dwarf [Fe/H] 0.6 is known and capped at 0.4", "G5V", false, 5.0, {.ks = 3.4, .feh = 0.6}, 0,
         LuminosityFromAbsV(5.0) * CasagrandeVKFactor() *
             with([](double& r) { return CasagrandeFluxVK(1.6, RealToFixed(0.4), r); })},
        {"dwarf [Fe/H] above 0.6 counts as 0", "G5V", false, 5.0, {.ks = 3.4, .feh = 0.6001}, 0,
         LuminosityFromAbsV(5.0) * CasagrandeVKFactor() * flux},
        {"dwarf G2 without colours fails", "G2V", false, 4.8, {}, 0, -1},
        {"dwarf A2, BC from Teff A", "A2V", false, 1.5, {}, 0, Lbol(1.5 + bcA)},
        {"dwarf K5, table", "K5V", false, 7.0, {}, 0, Lbol(7.0 - 0.68)},
        {"dwarf K5 with V unknown fails", "K5V", false, kNone, {}, 0, -1},
        // giants
        {"giant K0, Alonso BC", "K0III", false, 0.5, {}, 0, Lbol(0.5 + alonsoK0)},
        {"giant M5 below the Alonso range, fallback BC", "M5III", false, -0.5, {}, 0, Lbol(-0.5 + fallbackM5)},
        {"giant M6 at 3250 K: no BC", "M6III", false, -0.5, {}, 0, -1},
        {"giant F0 at [Fe/H] -2: Alonso fails above 5200 K", "F0III", false, 0.5, {.feh = -2.0}, 0, -1},
        {"giant K0 with V unknown fails", "K0III", false, kNone, {}, 0, -1},
    };
}

// A matching path is checked to a 1e-9 ratio. A failing path must leave luminosity, radius and
// mass all at -1, not stale values.
TEST_F(PhysEstimates, EachLuminosityPath) {
    for (const auto& c : LuminosityCases()) {
        SCOPED_TRACE(c.name);
        EstimationParser e;
        Load(e, c.type, c.v, c.p, c.young, c.atmosphere);
        // Ensures a -1 luminosity means the path failed, not that the type was rejected.
        ASSERT_TRUE(e.Parsed());
        if (c.expected > 0) {
            EXPECT_NEAR(e.Luminosity() / c.expected, 1.0, 1e-9) << e.Luminosity();
        } else {
            EXPECT_EQ(e.Luminosity(), -1.0);
            EXPECT_EQ(e.Radius(), -1.0);
            EXPECT_EQ(e.Mass(), -1.0);
        }
    }
}

// The radius ratio must be the one the models give for a hydrogen atmosphere at log g 8 (80000)
// and 7200 K, the DA7 temperature.
TEST_F(PhysEstimates, WhiteDwarfModelsSetTheRadiusRatio) {
    double bc = 0, ratio = 0;
    ASSERT_TRUE(zb::WhiteDwarfModels().Lookup(true, 80000, 7200, bc, ratio));
    EstimationParser e;
    ASSERT_TRUE(e.SetFromAbsoluteV(13.0, "DA7", false, 0));
    EXPECT_DOUBLE_EQ(e.RadiusRatio(), ratio);
}

// 4720 K is the K0 supergiant's type temperature, and the parser must keep the V-band integral it
// used for the black body.
TEST_F(PhysEstimates, BlackBodyPathKeepsItsBandIntegral) {
    EstimationParser e;
    e.SetFromAbsoluteV(-5.0, "K0Ia", false, 0);
    EXPECT_DOUBLE_EQ(e.BandIntegral(), zb::VBandIntegral(4720));
}

// ---- Radius ----------------------------------------------------------------------------

TEST_F(PhysEstimates, RadiusFromLuminosityOrFromTheVFlux) {
    // Calibrated types: R^2 = L sigma T_sun^4 / sigma T^4.
    EstimationParser dwarf;
    ASSERT_TRUE(dwarf.SetFromAbsoluteV(7.0, "K5V", false, 0));
    // K5V has Teff A 4410 and no Teff B: with L in solar units, R = sqrt(L (5772 / 4410)^4).
    EXPECT_NEAR(dwarf.Radius(), std::sqrt(dwarf.Luminosity() * std::pow(5772.0 / 4410.0, 4)), 1e-9);
    // Others: R^2 = V luminosity x V integral of the Sun / V integral at T.
    EstimationParser giant;
    giant.SetFromAbsoluteV(-5.0, "K0Ia", false, 0);
    // Types without a calibrated path get their radius from the V flux and the black-body V
    // integral instead of from L.
    EXPECT_NEAR(giant.Radius(),
                std::sqrt(zb::LuminosityFromAbsV(-5.0) * zb::SolarVIntegral() / zb::VBandIntegral(4720)), 1e-9);
    // Teff B wins over Teff A.
    EstimationParser coloured;
    ASSERT_TRUE(Load(coloured, "G5V", 5.0, {.ks = 3.4}));
    // With Ks present the G5 dwarf has a Teff B, and the radius must use it instead of the type
    // temperature.
    EXPECT_NEAR(coloured.Radius(), std::sqrt(coloured.Luminosity() * std::pow(5772.0 / coloured.TeffB(), 4)), 1e-9);
}

// ---- Mass paths ------------------------------------------------------------------------

double SubgiantFormula(double teff, double mv, double f) {
    // The subgiant mass relation as a quadratic in log10 Teff with linear terms in absolute V and
    // [Fe/H]. Tests use it to recompute the expected mass.
    const double t = std::log10(teff);
    return std::pow(10.0, 5.105139 * t * t - 37.930294 * t - 0.081176 * mv + 0.108878 * f + 70.791868);
}

TEST_F(PhysEstimates, EachMassPath) {
    using namespace zb;
    struct Case {
        std::string name;
        std::string type;
        double v;
        Photometry p;
        std::function<double(const EstimationParser&)> expected;  // -1: none
    };
    auto moya = [](const EstimationParser& e) {
        double m = 0;
        // Teff B if the colour path gave one, otherwise Teff A, the same choice the mass paths are
        // expected to make.
        EXPECT_TRUE(MoyaMass(e.TeffB() > 0 ? e.TeffB() : e.TeffA(), e.Luminosity(), e.FeH(), m));
        return m;
    };
    auto table = [](const EstimationParser& e) {
        double m = 0;
        EXPECT_TRUE(MassFromLuminosityTable(e.Luminosity(), m));
        return m;
    };
    auto none = [](const EstimationParser&) { return -1.0; };
    const std::vector<Case> cases = {
        {"white dwarf: radius over the ratio", "DA7", 13.0, {},
         [](const EstimationParser& e) {
             double m = 0;
             EXPECT_TRUE(WDMassFromRadiusTable(e.Radius() / e.RadiusRatio(), m));
             return m;
         }},
        {"white dwarf too large for the table", "DC20", 16.0, {}, none},
        {"subgiant relation", "F5IV", 3.5, {}, [](const EstimationParser&) { return SubgiantFormula(6510, 3.5, 0); }},
        {"subgiant relation, [Fe/H] capped at 0.36", "F5IV", 3.5, {.feh = 0.5},
         [](const EstimationParser&) { return SubgiantFormula(6510, 3.5, 0.36); }},
        {"subgiant relation, [Fe/H] 9.0 is known", "F5IV", 3.5, {.feh = 9.0},
         [](const EstimationParser&) { return SubgiantFormula(6510, 3.5, 0.36); }},
        {"subgiant relation, [Fe/H] above 9.0 counts as 0", "F5IV", 3.5, {.feh = 9.0001},
         [](const EstimationParser&) { return SubgiantFormula(6510, 3.5, 0); }},
        {"subgiant relation, [Fe/H] -1.6 accepted", "F5IV", 3.5, {.feh = -1.6},
         [](const EstimationParser&) { return SubgiantFormula(6510, 3.5, -1.6); }},
        {"bright relation", "F0IV", 1.0, {},
         [](const EstimationParser& e) { return std::pow(10.0, 0.20112 * std::log10(e.Luminosity()) + 0.007933); }},
        {"subgiant falls to the mass-luminosity relation", "K0IV", 5.5, {}, moya},
        {"IV-V: mean of subgiant and mass-luminosity", "F5IV-V", 3.5, {},
         [moya](const EstimationParser& e) { return (SubgiantFormula(6510, 3.5, 0) + moya(e)) / 2; }},
        {"IV-V: mass-luminosity alone", "K0IV-V", 5.5, {}, moya},
        {"giant: none", "K0III", 0.5, {}, none},
        {"supergiant: none", "K0Ia", -5.0, {}, none},
        {"G dwarf: Moya", "G2V", 4.8, {.b = 5.45}, moya},
        {"M dwarf: Mann Ks", "M3V", 11.0, {.j = 7.0, .h = 6.5, .ks = 6.2},
         [](const EstimationParser&) {
             double m = 0;
             EXPECT_TRUE(MannMassKs(6.2, m));
             return m;
         }},
        {"M dwarf without Ks: grid", "M4V", 12.0, {},
         [](const EstimationParser&) {
             double m = 0;
             EXPECT_TRUE(MDwarfMassFromGrid(12.0, 999, m));
             return m;
         }},
        {"M dwarf brighter than the grid: table", "M0V", 8.0, {}, table},
        {"K7 dwarf uses the grid", "K7V", 8.7, {},
         [](const EstimationParser&) {
             double m = 0;
             EXPECT_TRUE(MDwarfMassFromGrid(8.7, 999, m));
             return m;
         }},
        {"K8 dwarf does not", "K8V", 8.7, {}, table},
        {"L dwarf fainter than Mann and the grid: table", "L3V", kNone, {.ks = 11.5}, table},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EstimationParser e;
        Load(e, c.type, c.v, c.p);
        // Computed after Load, since the lambdas read the parser's own estimates.
        const double expected = c.expected(e);
        if (expected > 0) {
            EXPECT_NEAR(e.Mass() / expected, 1.0, 1e-9) << e.Mass();
        } else {
            EXPECT_EQ(e.Mass(), -1.0);
        }
    }
}

// ---- Relations and their edges ---------------------------------------------------------

TEST_F(PhysEstimates, MassLuminosityTablePieces) {
    // Luminosities at and around each boundary, each expected mass worked from its own piece. The
    // lowest piece is M = (L / 0.23)^(1 / 2.3), and from 3.2e5 on the mass is 10.
    struct Case {
        double l, mass;
    };
    // Each row computed by hand from its own piece.
    const std::vector<Case> cases = {
        {0.00869, std::pow(0.00869 / 0.23, 1 / 2.3)},
        {0.0087, std::pow(10.0, (std::log10(0.0087) + 0.02625) / 4.841132)},
        {1.0, std::pow(10.0, 0.02625 / 4.841132)},
        {1.21, std::pow(10.0, (std::log10(1.21) + 0.02625) / 4.841132)},
        {10.0, std::pow(10.0, 1.0022 / 4.3289)},
        {43.17, std::pow(10.0, (std::log10(43.17) + 0.0022) / 4.3289)},
        {1000.0, std::pow(10.0, (3.0 - 0.120112) / 3.962203)},
        {3209.0, std::pow(10.0, (std::log10(3209.0) - 0.120112) / 3.962203)},
        {1e5, std::pow(10.0, (5.0 - 1.237228) / 3.726203)},
        {219060.0, std::pow(10.0, (std::log10(219060.0) - 1.237228) / 3.726203)},
        {3.2e5, 10.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.l);
        double m = 0;
        ASSERT_TRUE(zb::MassFromLuminosityTable(c.l, m));
        EXPECT_NEAR(m / c.mass, 1.0, 1e-12);
    }
    double m = 7;
    // Zero and negative luminosities are refused and leave m unchanged.
    EXPECT_FALSE(zb::MassFromLuminosityTable(0.0, m));
    EXPECT_FALSE(zb::MassFromLuminosityTable(-1.0, m));
    EXPECT_EQ(m, 7);
}

// The published pieces do not join: the mass jumps by these amounts where one piece hands over
// to the next. Kept as published; this records the size of each jump.
TEST_F(PhysEstimates, MassLuminosityTableJoins) {
    // For each boundary, the mass just across it minus the mass at it.
    struct Join {
        double l, jump;  // mass on the other side minus mass at the boundary
    };
    const std::vector<Join> joins = {
        {0.0087, -0.1392},  // 0.2408 just below, 0.3800 at 0.0087
        {1.21, -0.0070},
        {43.17, 0.0229},
        {3209.0, -3.0914},
        {219060.0, -5.7788},
    };
    for (const auto& j : joins) {
        SCOPED_TRACE(j.l);
        double at = 0, beyond = 0;
        ASSERT_TRUE(zb::MassFromLuminosityTable(j.l, at));
        // The first piece ends below its boundary, the others at it.
        const double other = j.l == 0.0087 ? std::nextafter(j.l, 0.0) : std::nextafter(j.l, 1e9);
        ASSERT_TRUE(zb::MassFromLuminosityTable(other, beyond));
        // 5e-4 matches the four decimals the jumps are recorded with.
        EXPECT_NEAR(beyond - at, j.jump, 5e-4);
    }
}

// Moya uses Teff B when it is above 50 K, otherwise Teff A. With Teff B 3000 K the Moya relation
// gives nothing at L 1, so the table's mass is used. With both temperatures -1 only the table is
// left.
TEST_F(PhysEstimates, MassLuminosityRelationPrefersMoya) {
    using zb::MassLuminosityRelation;
    double m = 0, moya = 0, table = 0;
    ASSERT_TRUE(zb::MoyaMass(5800, 1.0, 0, moya));
    ASSERT_TRUE(zb::MassFromLuminosityTable(1.0, table));
    // Teff B over Teff A; Teff A when Teff B is 50 K or less; the table when Moya gives nothing.
    ASSERT_TRUE(MassLuminosityRelation(1.0, 5800, 3000, 0, m));
    EXPECT_DOUBLE_EQ(m, moya);
    ASSERT_TRUE(MassLuminosityRelation(1.0, 50, 5800, 0, m));
    EXPECT_DOUBLE_EQ(m, moya);
    ASSERT_TRUE(MassLuminosityRelation(1.0, 3000, 5800, 0, m));
    EXPECT_DOUBLE_EQ(m, table);
    ASSERT_TRUE(MassLuminosityRelation(1.0, -1, -1, 0, m));
    EXPECT_DOUBLE_EQ(m, table);
    m = 5;
    // A zero luminosity is refused before any relation runs, and m keeps its earlier 5.
    EXPECT_FALSE(MassLuminosityRelation(0.0, 5800, 5800, 0, m));
    EXPECT_EQ(m, 5);
}

TEST_F(PhysEstimates, BrightAndSubgiantRelationEdges) {
    double m = 0;
    // BrightMass needs L of at least 1.5. Below that it refuses and leaves m untouched.
    EXPECT_TRUE(zb::BrightMass(1.5, m));
    EXPECT_NEAR(m, std::pow(10.0, 0.20112 * std::log10(1.5) + 0.007933), 1e-12);
    m = 3;
    EXPECT_FALSE(zb::BrightMass(1.4999, m));
    EXPECT_EQ(m, 3);

    struct Case {
        double mv;
        double feh;
        double teff;
        bool found;
    };
    // The subgiant relation accepts absolute V 1.9 to 4.9, Teff 5000 to 7100 K and [Fe/H] from
    // -1.6 up, all ends inclusive. Each case sits on or just past one edge.
    const std::vector<Case> cases = {
        {1.9, 0, 5000, true},   {4.9, 0, 7100, true},    {1.8999, 0, 6000, false}, {4.9001, 0, 6000, false},
        {3.0, 0, 4999.9, false}, {3.0, 0, 7100.1, false}, {3.0, -1.6, 6000, true},  {3.0, -1.6001, 6000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mv << " " << c.feh << " " << c.teff);
        m = -7;
        // [Fe/H] goes in as a fixed-point value, the form the parser passes.
        EXPECT_EQ(zb::SubgiantMass(c.mv, RealToFixed(c.feh), c.teff, m), c.found);
        if (c.found) {
            EXPECT_NEAR(m, SubgiantFormula(c.teff, c.mv, c.feh), 1e-12);
        } else {
            EXPECT_EQ(m, -7);
        }
    }
}

TEST_F(PhysEstimates, GiantFallbackCorrectionOnlyFrom3300To5200) {
    struct Case {
        double teff;
        bool found;
    };
    // The range is 3300 K inclusive up to 5200 K exclusive. Outside it bc keeps its starting 1.
    const std::vector<Case> cases = {{3300, true}, {3299.9, false}, {5199.9, true}, {5200, false}, {100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.teff);
        double bc = 1;
        EXPECT_EQ(zb::GiantFallbackBC(c.teff, bc), c.found);
        EXPECT_EQ(bc, c.found ? -std::exp(27500 / c.teff) / 1000 - 0.052 : 1.0);
    }
}

// ---- M-dwarf mass grid -----------------------------------------------------------------

double FitV(double m) {
    // Mass fit for absolute V: two decaying exponentials in the mass above 0.076 plus a constant.
    // FitKs has the same form with other coefficients.
    const double d = m - 0.076;
    return 4.77 * std::exp(-d / 0.03) - 2.59 + 16.98 * std::exp(-d / 1.38);
}
double FitKs(double m) {
    const double d = m - 0.076;
    return 1.64 * std::exp(-d / 0.05) - 11.41 + 19.81 * std::exp(-d / 3.1);
}

// Grid entry i holds mass 0.0595 + 0.001 i, so the shown indices 0 to 592 cover 0.0595 to 0.6515.
// Both magnitude columns must fall strictly as mass rises, which the lookup's interval rule relies
// on.
TEST_F(PhysEstimates, MDwarfGridHoldsTheFitsAtEveryThousandth) {
    const zb::MDwarfMassGrid& g = zb::MDwarfMassGridTable();
    for (int i : {0, 1, 100, 296, 591, 592}) {
        SCOPED_TRACE(i);
        const double m = 0.0595 + 0.001 * i;
        EXPECT_NEAR(zb::MDwarfGridMass(i), m, 1e-12);
        EXPECT_NEAR(g.absV[i], FitV(m), 1e-9);
        EXPECT_NEAR(g.absKs[i], FitKs(m), 1e-9);
    }
    for (int i = 1; i < zb::kMDwarfGridSize; ++i) {
        ASSERT_LT(g.absV[i], g.absV[i - 1]) << i;
        ASSERT_LT(g.absKs[i], g.absKs[i - 1]) << i;
    }
    // The fits refuse masses just outside their range, and the grid refuses index 593.
    EXPECT_THROW(zb::MDwarfFitAbsV(0.0549), zb::AssertionFailure);
    EXPECT_THROW(zb::MDwarfFitAbsKs(0.6601), zb::AssertionFailure);
    EXPECT_THROW(zb::MDwarfGridMass(593), zb::AssertionFailure);
}

TEST_F(PhysEstimates, MDwarfGridLookUp) {
    const zb::MDwarfMassGrid& g = zb::MDwarfMassGridTable();
    // Entry i covers column[i] >= x > column[i+1] and gives its mass plus half a step.
    const double midV = (g.absV[200] + g.absV[201]) / 2;
    const double midKs = (g.absKs[400] + g.absKs[401]) / 2;
    ASSERT_GT(midKs, 0);
    struct Case {
        std::string name;
        double v, ks;
        std::optional<double> mass;
    };
    // The lookup returns the entry's mass plus half a step. The last entry has no next entry to
    // bound it, so a value equal to it is refused. Anything even slightly fainter than the first
    // entry is refused too.
    const std::vector<Case> cases = {
        {"V column between two entries", midV, 999, 0.0595 + 0.200 + 0.0005},
        {"V exactly on an entry", g.absV[200], 999, 0.0595 + 0.200 + 0.0005},
        {"Ks column when V is unknown", 999, midKs, 0.0595 + 0.400 + 0.0005},
        {"first entry accepted", g.absV[0], 999, 0.0595 + 0.0005},
        {"brighter than the last entry refused", g.absV[592], 999, std::nullopt},
        {"fainter than the first entry refused", std::nextafter(g.absV[0], 99.0), 999, std::nullopt},
        {"both unknown", 999, 999, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double m = -5;
        const bool found = zb::MDwarfMassFromGrid(c.v, c.ks, m);
        if (c.mass) {
            ASSERT_TRUE(found);
            EXPECT_NEAR(m, *c.mass, 1e-12);
        } else {
            EXPECT_FALSE(found);
            // A refusal leaves m at -5.
            EXPECT_EQ(m, -5);
        }
    }
    // The column choice, against a plain scan of the column it should use.
    auto scan = [](const std::array<double, zb::kMDwarfGridSize>& column, double x) {
        // A plain linear scan with the same interval rule. It is used only with values the grid
        // accepts.
        int i = 0;
        while (!(column[i] >= x && x > column[i + 1])) ++i;
        return zb::MDwarfGridMass(i) + 0.0005;
    };
    struct Choice {
        std::string name;
        double v, ks;
        bool ksColumn;
    };
    // These cases show the Ks column is used when V is unknown, or when Ks is 10 or less. Ks 10.5
    // with a known V goes to the V column.
    const std::vector<Choice> choices = {
        {"Ks 10.5 with V unknown: Ks", 999, 10.5, true},
        {"Ks 10.5 with V 15: V", 15.0, 10.5, false},
        {"Ks 9 with V 15: Ks", 15.0, 9.0, true},
        {"Ks 10 with V 15: Ks", 15.0, 10.0, true},
        {"V alone", 15.0, 999, false},
    };
    for (const auto& c : choices) {
        SCOPED_TRACE(c.name);
        double m = -1;
        ASSERT_TRUE(zb::MDwarfMassFromGrid(c.v, c.ks, m));
        EXPECT_NEAR(m, c.ksColumn ? scan(g.absKs, c.ks) : scan(g.absV, c.v), 1e-12);
        // Where both are known the columns disagree, so the choice shows.
        if (c.v < 90 && c.ks < 90) {
            EXPECT_GT(std::fabs(scan(g.absKs, c.ks) - scan(g.absV, c.v)), 0.001);
        }
    }
    // A sweep of V values across the grid, stepping 0.37 from 8.7, each checked against the scan.
    for (double x = 8.7; x < 22.8; x += 0.37) {
        SCOPED_TRACE(x);
        double m = -1;
        ASSERT_TRUE(zb::MDwarfMassFromGrid(x, 999, m));
        EXPECT_NEAR(m, scan(g.absV, x), 1e-12);
    }
}

// ---- Texts -----------------------------------------------------------------------------

TEST_F(PhysEstimates, GeneralTextHasThreeSignificantDigits) {
    // Three significant digits with trailing zeros dropped. Exponent form starts once rounding
    // reaches 1000 (999.6 gives "1e+03") and below 0.00001, while 9.996 rounds up to "10".
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "0"},          {1, "1"},          {0.5, "0.5"},        {1.0299, "1.03"},   {12.345, "12.3"},
        {999.4, "999"},    {999.6, "1e+03"},  {1234, "1.23e+03"},  {110000, "1.1e+05"}, {0.0035951, "0.0036"},
        {0.00001, "0.00001"}, {0.0000123, "0.0000123"}, {0.00000999, "9.99e-06"}, {9.996, "10"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(zb::GeneralText3(value), text);
    }
}

TEST_F(PhysEstimates, RoundHalfEven) {
    // Ties go to the even neighbour: 5772.5 gives 5772 and 5773.5 gives 5774. Non-ties round
    // normally.
    const std::vector<std::pair<double, double>> cases = {
        {5772.5, 5772}, {5773.5, 5774}, {5772.49, 5772}, {5772.51, 5773}, {0.5, 0}, {1.5, 2}, {7200, 7200}};
    for (const auto& [value, rounded] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(zb::RoundHalfEven(value), rounded);
    }
}

TEST_F(PhysEstimates, TextsOfAnEstimatedStar) {
    EstimationParser e;
    // K5V at absolute V 7.0 has a luminosity path from the type table, so luminosity, radius and
    // mass are all set.
    ASSERT_TRUE(e.SetFromAbsoluteV(7.0, "K5V", false, 0));
    const std::string l = zb::GeneralText3(e.Luminosity());
    const std::string r = zb::GeneralText3(e.Radius());
    const std::string m = zb::GeneralText3(e.Mass());
    EXPECT_EQ(e.LuminosityText(), l + " \u00D7 Sun");
    EXPECT_EQ(e.RadiusText(), r + " \u00D7 Sun");
    EXPECT_EQ(e.MassText(), m + " \u00D7 Sun");
    EXPECT_EQ(e.VLuminosityText(), zb::GeneralText3(zb::LuminosityFromAbsV(7.0)) + " \u00D7 Sun");
    EXPECT_EQ(e.LuminosityValueText(), l);
    // The CSV order is mass, radius, luminosity, with no unit suffix.
    EXPECT_EQ(e.MassRadiusLuminosityCSV(), m + "," + r + "," + l);
    EXPECT_EQ(e.TeffText(), "4410K");
    EXPECT_EQ(l, "0.233");
}

TEST_F(PhysEstimates, TextsOfUnsetValues) {
    EstimationParser e;
    // A G2 dwarf with no colours has no luminosity path. The three texts read "Unknown", yet the
    // CSV still shows 1 for each, and the V luminosity is known.
    EXPECT_FALSE(e.SetFromAbsoluteV(4.8, "G2V", false, 0));  // no colours: nothing estimated
    EXPECT_EQ(e.LuminosityText(), "Unknown");
    EXPECT_EQ(e.RadiusText(), "Unknown");
    EXPECT_EQ(e.MassText(), "Unknown");
    EXPECT_NE(e.VLuminosityText(), "Unknown");
    EXPECT_EQ(e.MassRadiusLuminosityCSV(), "1,1,1");
    EXPECT_EQ(e.TeffText(), "5770K");
    // Far beyond the range of whole-number types.
    EstimationParser hot;
    // Teff A is 50400 / 1e-15 = 5.04e19, printed with no decimals.
    hot.SetFromAbsoluteV(10.0, "DA0.000000000000001", false, 0);
    EXPECT_EQ(hot.TeffText(), zb::FormatReal(5.04e19, 0) + "K");
    EstimationParser blank;
    EXPECT_EQ(blank.VLuminosityText(), "Unknown");
    EXPECT_EQ(blank.TeffText(), "??");
    // Teff B wins over Teff A.
    EstimationParser coloured;
    ASSERT_TRUE(Load(coloured, "G5V", 5.0, {.ks = 3.4}));
    // The Teff text takes Teff B rounded half-even, so it must differ from the G5V type
    // temperature 5640.
    EXPECT_EQ(coloured.TeffText(), zb::FormatInt(static_cast<long long>(zb::RoundHalfEven(coloured.TeffB()))) + "K");
    EXPECT_NE(coloured.TeffText(), "5640K");
}

// ---- Entry points ----------------------------------------------------------------------

TEST_F(PhysEstimates, EntryPointsNeedAParsedType) {
    EstimationParser e;
    // "Q5" does not parse, so nothing is estimated.
    EXPECT_FALSE(e.SetFromAbsoluteV(5.0, "Q5", false, 0));
    EXPECT_FALSE(e.Parsed());
    EXPECT_EQ(e.Luminosity(), -1.0);
    // A new V for an object that never parsed a type.
    EstimationParser fresh;
    // A parser that never parsed a type refuses new magnitudes. An empty type string is refused as
    // well.
    EXPECT_FALSE(fresh.SetApparentV(5.0, 100.0));
    EXPECT_EQ(fresh.Luminosity(), -1.0);
    const StarFluxPlus r = Record({.ks = 3.4});
    EXPECT_FALSE(fresh.SetMagnitudes(5.0, 100.0, &r));
    EXPECT_EQ(fresh.Luminosity(), -1.0);
    EXPECT_FALSE(fresh.SetFromStarData(5.0, 100.0, "", false, 0, &r));
    EXPECT_EQ(fresh.Luminosity(), -1.0);
}

TEST_F(PhysEstimates, EntryPointsRefuseABadParallaxOrNoRecord) {
    const StarFluxPlus r = Record({.ks = 3.4});
    EstimationParser e;
    // A parallax of zero or less is refused before the type is parsed.
    EXPECT_FALSE(e.SetFromApparentV(5.0, 0.0, "K5V", false, 0));
    EXPECT_FALSE(e.SetFromApparentV(5.0, -3.0, "K5V", false, 0));
    EXPECT_FALSE(e.Parsed());  // refused before anything was parsed
    ASSERT_TRUE(e.SetFromAbsoluteV(7.0, "K5V", false, 0));
    // After a good parse, a bad parallax clears the luminosity but keeps the parse.
    EXPECT_FALSE(e.SetApparentV(7.0, 0.0));
    EXPECT_EQ(e.Luminosity(), -1.0);
    EXPECT_TRUE(e.Parsed());
    // A null photometry record is refused just like a bad parallax.
    EXPECT_FALSE(e.SetFromStarData(5.0, 100.0, "G5V", false, 0, nullptr));
    EXPECT_FALSE(e.SetFromStarData(5.0, 0.0, "G5V", false, 0, &r));
    EXPECT_FALSE(e.SetMagnitudes(5.0, 100.0, nullptr));
    EXPECT_FALSE(e.SetMagnitudes(5.0, -1.0, &r));
}

TEST_F(PhysEstimates, ApparentMagnitudesGoThroughTheDistanceModulus) {
    // 10 mas: 100 pc, distance modulus 5.
    EstimationParser a;
    // 12.0 - 5 = 7.0, so the luminosity must match the same type loaded at absolute V 7.0.
    ASSERT_TRUE(a.SetFromApparentV(12.0, 10.0, "K5V", false, 0));
    EXPECT_NEAR(a.AbsoluteV(), 7.0, 1e-12);
    EstimationParser b;
    ASSERT_TRUE(b.SetFromAbsoluteV(7.0, "K5V", false, 0));
    EXPECT_NEAR(a.Luminosity(), b.Luminosity(), 1e-12);
    // An unknown V stays unknown (and gives no luminosity).
    EstimationParser c;
    // Unknown V stays 999, with no V luminosity or luminosity. Teff A 4410 still comes from the
    // type.
    EXPECT_FALSE(c.SetFromApparentV(999.0, 10.0, "K5V", false, 0));
    EXPECT_EQ(c.AbsoluteV(), 999.0);
    EXPECT_EQ(c.VLuminosity(), -1.0);
    EXPECT_EQ(c.Luminosity(), -1.0);
    EXPECT_EQ(c.TeffA(), 4410.0);

    EstimationParser d;
    const StarFluxPlus r = Record({.b = 15.0, .j = 13.0, .h = 12.5, .ks = 12.4, .feh = -0.2, .logG = 4.5});
    StarFluxPlus withIc = r;
    withIc.SetIc(RealToFixed(13.5));
    // Every record band goes through the same modulus of 5: Ic 13.5 becomes 8.5. [Fe/H] and log g
    // pass through unchanged in fixed point.
    ASSERT_TRUE(d.SetFromStarData(14.0, 10.0, "K2V", false, 0, &withIc));
    EXPECT_NEAR(d.AbsoluteV(), 9.0, 1e-12);
    EXPECT_NEAR(d.AbsoluteB(), 10.0, 1e-12);
    EXPECT_NEAR(d.AbsoluteIc(), 8.5, 1e-12);
    EXPECT_NEAR(d.AbsoluteJ(), 8.0, 1e-12);
    EXPECT_NEAR(d.AbsoluteH(), 7.5, 1e-12);
    EXPECT_NEAR(d.AbsoluteKs(), 7.4, 1e-12);
    EXPECT_EQ(d.FeH(), -2000);
    EXPECT_EQ(d.LogG(), 45000);
    EXPECT_NEAR(d.VLuminosity(), zb::LuminosityFromAbsV(9.0), 1e-12);
}

TEST_F(PhysEstimates, KsIsUnreliableAboveATenthOfAMagnitude) {
    struct Case {
        double error;
        bool unreliable;
    };
    // Ks counts as unreliable only when its error is above 0.1. Exactly 0.1 is still reliable. For
    // this G dwarf, Teff B depends on Ks being usable.
    for (const Case& c : std::vector<Case>{{0.0, false}, {0.1, false}, {0.1001, true}, {0.3, true}}) {
        SCOPED_TRACE(c.error);
        EstimationParser e;
        Load(e, "G5V", 5.0, {.ks = 3.4, .ksError = c.error});
        EXPECT_EQ(e.KsUnreliable(), c.unreliable);
        EXPECT_EQ(e.UsableMagnitudes(zb::SecondBand::Ks), !c.unreliable);
        EXPECT_EQ(e.TeffB() > 0, !c.unreliable);
    }
}

TEST_F(PhysEstimates, MeasuredTeffReplacesTheTypeTemperature) {
    EstimationParser e;
    // A measured Teff of 8000 replaces the DA7 type temperature 7200.
    ASSERT_TRUE(Load(e, "DA7", 13.0, {.teff = 8000}));
    EXPECT_EQ(e.TeffA(), 8000.0);
    EXPECT_DOUBLE_EQ(e.SigmaTA4(), zb::SigmaT4(8000));
    // A type without a type temperature still takes the measured one.
    EstimationParser supergiant;
    Load(supergiant, "B2Ib", -6.0, {.teff = 20000});
    EXPECT_EQ(supergiant.TeffA(), 20000.0);
    // B2Ib has no type temperature, but the measured 20000 K still feeds the black-body
    // luminosity.
    EXPECT_NEAR(supergiant.Luminosity(),
                zb::LuminosityFromAbsV(-6.0) * zb::SigmaT4(20000) / zb::VBandIntegral(20000) / zb::SolarFluxRatio(),
                1e-6);
}

TEST_F(PhysEstimates, SetApparentVKeepsTheParseAndForgetsTheRest) {
    EstimationParser e;
    ASSERT_TRUE(Load(e, "G5V", 5.0, {.ks = 3.4}));
    ASSERT_GT(e.TeffB(), 0);
    // A new V: Ks and Teff B are gone, so the G dwarf has no luminosity path left.
    EXPECT_FALSE(e.SetApparentV(5.0, 100.0));
    EXPECT_EQ(e.AbsoluteKs(), 999.0);
    EXPECT_EQ(e.TeffB(), -1.0);
    // Teff A is the G5V type temperature and survives the new V, but it gives a G dwarf no
    // luminosity path.
    EXPECT_EQ(e.TeffA(), 5640.0);
    EXPECT_EQ(e.Luminosity(), -1.0);
    EXPECT_EQ(e.Radius(), -1.0);
    EXPECT_EQ(e.Mass(), -1.0);
    // A K dwarf keeps its type path.
    EstimationParser k;
    ASSERT_TRUE(k.SetFromAbsoluteV(7.0, "K5V", false, 0));
    const double before = k.Luminosity();
    // 10 mas adds a modulus of 5, so 12.0 is absolute 7.0 again and the K5 table luminosity is
    // unchanged.
    ASSERT_TRUE(k.SetApparentV(7.0 + 5.0, 10.0));
    EXPECT_NEAR(k.Luminosity(), before, 1e-12);
    // An unknown V leaves nothing stale behind.
    EXPECT_FALSE(k.SetApparentV(999.0, 10.0));
    EXPECT_EQ(k.Luminosity(), -1.0);
    EXPECT_EQ(k.Radius(), -1.0);
    EXPECT_EQ(k.Mass(), -1.0);
}

TEST_F(PhysEstimates, EstimateStartsFromUnsetValues) {
    EstimationParser e;
    ASSERT_TRUE(e.SetFromAbsoluteV(7.0, "K5V", false, 0));
    ASSERT_GT(e.Mass(), 0);
    // The white-dwarf models refuse log g 11: no luminosity, and no radius or mass left over.
    EstimationParser wd;
    // The white-dwarf models refuse log g 11, so Load returns false. Luminosity, radius and mass
    // all stay at -1.
    EXPECT_FALSE(Load(wd, "DA7", 13.0, {.logG = 11.0}));
    EXPECT_EQ(wd.Luminosity(), -1.0);
    EXPECT_EQ(wd.Radius(), -1.0);
    EXPECT_EQ(wd.Mass(), -1.0);
}

TEST_F(PhysEstimates, NoValueIsEverNotANumber) {
    // Extreme but accepted inputs: every estimate is either unset or a finite positive number.
    const std::vector<std::string> types = {"O0V",    "B0Ia",  "K0III", "M9.5III", "M9.9V",
                                            "L9.9V",  "DA0",   "DA0.01", "DA0.000000000000001",
                                            "DC99",   "F0IV",  "K5V"};
    for (const auto& type : types) {
        for (double v : {-45.0, 0.0, 40.0}) {
            for (double ks : {-45.0, 10.0, 40.0, 999.0}) {
                SCOPED_TRACE(::testing::Message() << type << " V " << v << " Ks " << ks);
                EstimationParser e;
                // J is Ks + 0.8 whenever Ks is known, so J-Ks paths get data too.
                Load(e, type, v, {.j = ks < 90 ? ks + 0.8 : 999, .ks = ks});
                for (double x : {e.TeffA(), e.TeffB(), e.Luminosity(), e.Radius(), e.Mass()}) {
                    EXPECT_TRUE(std::isfinite(x));
                    // Every output must be either the unset -1 or a positive number. Together with
                    // the finite check, this rules out NaN, infinity, zero and negatives.
                    EXPECT_TRUE(x == -1.0 || x > 0.0) << x;
                }
            }
        }
    }
}

}  // namespace
