// The spectral-type guesser: what it derives from a star's data, its look-ups, its
// recommendation and its report.
#include "guessstype.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaiadr2base.h"
#include "starestimator.h"
#include "fluxlookup.h"
#include "sptfluxest.h"
#include "starfluxplus.h"

namespace {

using zb::Fixed4;
using zb::GaiaDR2Mags;
using zb::SpecTypeGuesser;
using zb::StarFluxPlus;

constexpr Fixed4 kFixedNone = 990000;
// At 100 mas the distance modulus is 0; at 1000 mas it is -5.
constexpr double kTenParsecs = 100.0;
constexpr double kOneParsec = 1000.0;

StarFluxPlus FullFlux() {
    StarFluxPlus f;
    EXPECT_TRUE(f.SetBText("11.5", "0.02"));
    EXPECT_TRUE(f.SetRcText("9.1"));
    EXPECT_TRUE(f.SetIcText("7.9"));
    EXPECT_TRUE(f.SetJText("6.3"));
    EXPECT_TRUE(f.SetHText("5.7"));
    EXPECT_TRUE(f.SetKsText("5.45", "0.03"));
    return f;
}

GaiaDR2Mags FullGaia() {
    GaiaDR2Mags g;
    EXPECT_TRUE(g.SetG(92000, 0));
    EXPECT_TRUE(g.SetBP(101000, 0));
    EXPECT_TRUE(g.SetRP(82000, 0));
    return g;
}

// Every value worked out by hand from V 10.0, B 11.5 +- 0.02, Rc 9.1, Ic 7.9, J 6.3,
// Ks 5.45 +- 0.03, G 9.2, BP 10.1, RP 8.2.
TEST(SpecTypeGuesserSetup, DerivesMagnitudesAndColours) {
    const StarFluxPlus flux = FullFlux();
    const GaiaDR2Mags gaia = FullGaia();
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 10.0, &flux, &gaia));
    const zb::GuessInputs& in = g.Inputs();
    EXPECT_DOUBLE_EQ(in.apparentV, 10.0);
    EXPECT_NEAR(in.absoluteV, 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(in.apparentKs, 5.45);
    EXPECT_EQ(in.absoluteKsLow, 54200);
    EXPECT_EQ(in.absoluteKsHigh, 54800);
    EXPECT_EQ(in.absoluteG, 92000);
    EXPECT_EQ(in.bv, 15000);
    EXPECT_EQ(in.bvLow, 14800);
    EXPECT_EQ(in.bvHigh, 15200);
    EXPECT_EQ(in.vrc, 9000);
    EXPECT_EQ(in.vic, 21000);
    EXPECT_NEAR(in.vj, 3.7, 1e-12);
    EXPECT_EQ(in.vks, 45500);
    EXPECT_EQ(in.vksLow, 45200);
    EXPECT_EQ(in.vksHigh, 45800);
    EXPECT_EQ(in.bprp, 19000);
    EXPECT_EQ(in.grp, 10000);
    EXPECT_EQ(in.jkNote, "");  // J-Ks 0.85 is not above 0.85
}

// At 1 pc the absolute magnitudes are the apparent ones plus 5; the colours do not change.
TEST(SpecTypeGuesserSetup, AbsoluteMagnitudesUseTheParallax) {
    const StarFluxPlus flux = FullFlux();
    const GaiaDR2Mags gaia = FullGaia();
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kOneParsec, 10.0, &flux, &gaia));
    EXPECT_NEAR(g.Inputs().absoluteV, 15.0, 1e-12);
    EXPECT_EQ(g.Inputs().absoluteKsLow, 104200);
    EXPECT_EQ(g.Inputs().absoluteKsHigh, 104800);
    EXPECT_EQ(g.Inputs().absoluteG, 142000);
    EXPECT_EQ(g.Inputs().vks, 45500);
}

// Without errors the upper ends stay open: 99.0 for absolute Ks, 99.9 for the colours.
TEST(SpecTypeGuesserSetup, NoErrorsLeaveTheUpperEndsOpen) {
    StarFluxPlus flux;
    ASSERT_TRUE(flux.SetBText("11.5", "0"));
    ASSERT_TRUE(flux.SetKsText("5.45", "0"));
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 10.0, &flux, nullptr));
    EXPECT_EQ(g.Inputs().absoluteKsLow, 54500);
    EXPECT_EQ(g.Inputs().absoluteKsHigh, 990000);
    EXPECT_EQ(g.Inputs().bvLow, 15000);
    EXPECT_EQ(g.Inputs().bvHigh, 999000);
    EXPECT_EQ(g.Inputs().vksLow, 45500);
    EXPECT_EQ(g.Inputs().vksHigh, 999000);
}

TEST(SpecTypeGuesserSetup, ParallaxNotPositiveSetsNothing) {
    const StarFluxPlus flux = FullFlux();
    const GaiaDR2Mags gaia = FullGaia();
    for (double parallax : {0.0, -12.5}) {
        SCOPED_TRACE(parallax);
        SpecTypeGuesser g;
        EXPECT_FALSE(g.Setup(parallax, 10.0, &flux, &gaia));
        EXPECT_EQ(g.Inputs().apparentV, 99.0);
        EXPECT_EQ(g.Inputs().absoluteV, 99.0);
        EXPECT_EQ(g.Inputs().bv, kFixedNone);
        EXPECT_EQ(g.Inputs().bprp, kFixedNone);
        EXPECT_EQ(g.Inputs().absoluteG, kFixedNone);
    }
}

// What counts as usable: V-Rc alone does not.
TEST(SpecTypeGuesserSetup, UsableData) {
    struct Case {
        const char* name;
        double v;
        const char* rc;
        const char* ks;
        bool gaiaColour;
        bool usable;
    };
    const std::vector<Case> cases = {
        {"nothing", 99.999, nullptr, nullptr, false, false},
        {"V alone", 10.0, nullptr, nullptr, false, true},
        {"Rc without V", 99.999, "9.1", nullptr, false, false},
        {"Ks alone", 99.999, nullptr, "5.45", false, true},
        {"BP and RP alone", 99.999, nullptr, nullptr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StarFluxPlus flux;
        if (c.rc != nullptr) {
            ASSERT_TRUE(flux.SetRcText(c.rc));
        }
        if (c.ks != nullptr) {
            ASSERT_TRUE(flux.SetKsText(c.ks, "0"));
        }
        GaiaDR2Mags gaia;
        if (c.gaiaColour) {
            ASSERT_TRUE(gaia.SetBP(101000, 0));
            ASSERT_TRUE(gaia.SetRP(82000, 0));
        }
        SpecTypeGuesser g;
        EXPECT_EQ(g.Setup(kTenParsecs, c.v, &flux, &gaia), c.usable);
    }
    SpecTypeGuesser none;
    EXPECT_FALSE(none.Setup(kTenParsecs, 99.999, nullptr, nullptr));
}

// J-Ks above 0.85 is noted: up to 1.02 as high, above as very high.
TEST(SpecTypeGuesserSetup, HighJMinusKsNote) {
    struct Case {
        const char* j;
        const char* note;
    };
    const std::vector<Case> cases = {
        {"6.30", ""},
        {"6.301", "J\u2212K: 0.851 (High)"},
        {"6.47", "J\u2212K: 1.020 (High)"},
        {"6.471", "J\u2212K: 1.021 (Very High)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.j);
        StarFluxPlus flux;
        ASSERT_TRUE(flux.SetJText(c.j));
        ASSERT_TRUE(flux.SetKsText("5.45", "0"));
        SpecTypeGuesser g;
        ASSERT_TRUE(g.Setup(kTenParsecs, 99.999, &flux, nullptr));
        EXPECT_EQ(g.Inputs().jkNote, c.note);
    }
}

// ---- Guesses, recommendation and report ----

class SpecTypeGuessing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zb::InitSpectralTypeBounds();
        zb::InitGaiaLookupGrids();
    }
};

// A star at 10 pc; a magnitude text of nullptr is left out, an error of nullptr is 0.
struct Star {
    double v = 99.999;
    const char* b = nullptr;
    const char* bError = nullptr;
    const char* j = nullptr;
    const char* ks = nullptr;
    const char* ksError = nullptr;
};

StarFluxPlus FluxOf(const Star& s) {
    StarFluxPlus f;
    if (s.b != nullptr) {
        EXPECT_TRUE(f.SetBText(s.b, s.bError != nullptr ? s.bError : "0"));
    }
    if (s.j != nullptr) {
        EXPECT_TRUE(f.SetJText(s.j));
    }
    if (s.ks != nullptr) {
        EXPECT_TRUE(f.SetKsText(s.ks, s.ksError != nullptr ? s.ksError : "0"));
    }
    return f;
}

// The type texts come from the published tables by hand: absolute V 4.83 lies in the G2 bin
// (4.64 .. 4.84), V-Ks 4.5 in M2.5 (4.335 .. 4.515) with or without the 0.032 shift, B-V 1.48
// in M1 (1.458 .. 1.4805), and so on as noted at each case.
TEST_F(SpecTypeGuessing, OnlyVGivesOneLineAndNoRecommendation) {
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 4.83, nullptr, nullptr));
    EXPECT_TRUE(g.Guess("G2V", false));
    EXPECT_FALSE(g.HasRecommendation());
    EXPECT_EQ(g.RecommendedType(), "");
    EXPECT_EQ(g.ReportText("", 99.0), "The spectral type guesses are: \r\nV Magnitude  : G2V\r\n\r\n");
}

TEST_F(SpecTypeGuessing, NothingKnownFindsNothing) {
    SpecTypeGuesser g;
    EXPECT_FALSE(g.Setup(kTenParsecs, 99.999, nullptr, nullptr));
    EXPECT_FALSE(g.Guess("M3V", false));
    EXPECT_FALSE(g.HasRecommendation());
}

// Absolute Ks 6.03 lies in M2 (5.955 .. 6.165) shifted or not; 6.18 in M2.5 unshifted and in
// M2 shifted (6.148).
TEST_F(SpecTypeGuessing, AbsoluteKsJoinsTheShiftedLookUp) {
    struct Case {
        const char* ks;
        const char* line;
    };
    for (const Case& c : std::vector<Case>{{"6.03", "M2V"}, {"6.18", "M2.5V/M2V"}}) {
        SCOPED_TRACE(c.ks);
        const StarFluxPlus flux = FluxOf({.ks = c.ks});
        SpecTypeGuesser g;
        ASSERT_TRUE(g.Setup(kTenParsecs, 99.999, &flux, nullptr));
        EXPECT_TRUE(g.Guess("", false));
        EXPECT_EQ(g.ReportText("", 99.0),
                  std::string("The spectral type guesses are: \r\nKs Magnitude : ") + c.line + "\r\n\r\n");
    }
}

struct RecommendCase {
    const char* name;
    Star star;
    bool young;
    const char* currentType;
    const char* recommended;  // empty: none
};

// V 10.0 throughout. Bins worked out from the published tables:
//   V-Ks 4.5: M2.5V (4.335 .. 4.515); 4.45 .. 4.55 spans "M2.5V to M3V"; 3.3: K7V (3.2365 ..
//   3.4085); young 4.5: M2 (4.415 .. 4.64).
//   B-V 1.48: M1V; 1.45 .. 1.51 spans "M0.5V to M2V"; 2.5 is past M9 (2.33); -0.4 below B0
//   (-0.3125). Young B-V 1.0: K3 (0.975 .. 1.065), where the main-sequence table says K3V;
//   0.95 .. 1.05 spans "K2 to K3"; young 0.2 is below F0 (0.27) and 1.6 past M4 (1.59).
const std::vector<RecommendCase>& RecommendCases() {
    static const std::vector<RecommendCase> cases = {
        {"V-Ks 4.5 outranks B-V", {.v = 10.0, .b = "11.48", .ks = "5.5"}, false, "", "M2.5V"},
        {"V-Ks 3.3 is red enough", {.v = 10.0, .b = "11.48", .ks = "6.7"}, false, "", "K7V"},
        {"V-Ks 3.2 gives way to B-V", {.v = 10.0, .b = "11.48", .ks = "6.8"}, false, "", "M1V"},
        {"B-V without Ks", {.v = 10.0, .b = "11.48"}, false, "", "M1V"},
        {"V-Ks range: the central value", {.v = 10.0, .ks = "5.5", .ksError = "0.05"}, false, "", "M2.5V"},
        {"B-V range: the central value", {.v = 10.0, .b = "11.48", .bError = "0.03"}, false, "", "M1V"},
        {"very red B-V", {.v = 10.0, .b = "12.5"}, false, "", ""},
        {"very blue B-V", {.v = 10.0, .b = "9.6"}, false, "", ""},
        {"V alone", {.v = 10.0}, false, "", ""},
        {"Ks alone", {.ks = "5.5"}, false, "", ""},
        {"emission", {.v = 10.0, .b = "11.48", .ks = "5.5"}, false, "M3Ve", "M2.5Ve"},
        {"emission before the class", {.v = 10.0, .b = "11.48", .ks = "5.5"}, false, "M3eV", "M2.5Ve"},
        {"nebulous", {.v = 10.0, .b = "11.48", .ks = "5.5"}, false, "M3V(n)", "M2.5Vn"},
        {"nebulous plain", {.v = 10.0, .b = "11.48", .ks = "5.5"}, false, "B3Vn", "M2.5Vn"},
        {"metallic", {.v = 10.0, .b = "11.48"}, false, "A0(m)", "M1Vm"},
        {"no peculiarity", {.v = 10.0, .b = "11.48", .ks = "5.5"}, false, "M3V", "M2.5V"},
        {"young V-Ks", {.v = 10.0, .b = "11.48", .ks = "5.5"}, true, "", "M2"},
        {"young B-V", {.v = 10.0, .b = "11.0"}, true, "", "K3"},
        {"young B-V range: young central value", {.v = 10.0, .b = "11.0", .bError = "0.05"}, true, "", "K3"},
        {"young B-V too blue", {.v = 10.0, .b = "10.2"}, true, "", ""},
        {"young B-V too red", {.v = 10.0, .b = "11.6"}, true, "", ""},
        {"young emission", {.v = 10.0, .b = "11.0"}, true, "K3Ve", "K3e"},
    };
    return cases;
}

TEST_F(SpecTypeGuessing, RecommendationTable) {
    for (const RecommendCase& c : RecommendCases()) {
        SCOPED_TRACE(c.name);
        const StarFluxPlus flux = FluxOf(c.star);
        SpecTypeGuesser g;
        ASSERT_TRUE(g.Setup(kTenParsecs, c.star.v, &flux, nullptr));
        EXPECT_TRUE(g.Guess(c.currentType, c.young));
        const std::string expected = c.recommended;
        EXPECT_EQ(g.HasRecommendation(), !expected.empty());
        EXPECT_EQ(g.RecommendedType(), expected);
        EXPECT_EQ(g.ReportText("", 99.0).find("RECOMMENDED") != std::string::npos, !expected.empty());
        if (g.HasRecommendation()) {
            zb::EstimationParser parser;
            EXPECT_TRUE(parser.ParseSpectralType(g.RecommendedType(), c.young));
        }
    }
}

// Whatever the colours, a recommendation is a type the parser reads back.
TEST_F(SpecTypeGuessing, EveryRecommendationParses) {
    int recommended = 0;
    for (bool young : {false, true}) {
        for (int bv = -60; bv <= 300; bv += 7) {
            for (int vks = -120; vks <= 1250; vks += 23) {
                StarFluxPlus flux;
                flux.SetB(100000 + bv * 100);
                flux.SetKs(100000 - vks * 100);
                SpecTypeGuesser g;
                ASSERT_TRUE(g.Setup(kTenParsecs, 10.0, &flux, nullptr));
                g.Guess("", young);
                if (!g.HasRecommendation()) continue;
                ++recommended;
                zb::EstimationParser parser;
                EXPECT_TRUE(parser.ParseSpectralType(g.RecommendedType(), young))
                    << g.RecommendedType() << " from B-V " << bv / 100.0 << ", V-Ks " << vks / 100.0;
            }
        }
    }
    EXPECT_GT(recommended, 1000);
}

// V 10.0, B 11.48, J 6.4, Ks 5.5 at 10 pc: absolute V 10.0 in M1.5V (9.83 .. 10.135), absolute
// Ks 5.5 in M0.5V (5.29 .. 5.515, shifted too). The V-K parallax: the published V-Ks polynomial
// gives Mv 10.8825 at 4.5, so 1000 / 10^((10 - 10.8825)/5 + 1) = 150.1 mas; the UCAC4 relation
// gives MKs 6.3725, so 149.5 mas from Ks 5.5. J-Ks 0.9 is high.
TEST_F(SpecTypeGuessing, ReportWithOtherEstimates) {
    const StarFluxPlus flux = FluxOf({.b = "11.48", .j = "6.4", .ks = "5.5"});
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 10.0, &flux, nullptr));
    ASSERT_TRUE(g.Guess("M3V", false));
    const std::string expected =
        "The spectral type guesses are: \r\n"
        "V Magnitude  : M1.5V\r\n"
        "Ks Magnitude : M0.5V\r\n"
        "V\u2212K   : M2.5V\r\n"
        "B\u2212V   : M1V\r\n"
        "\r\n"
        "Other estimates : \r\n"
        "\u0394Vexp : 1.25\r\n"
        "Crude Phot Pllx : ~274.2 mas\r\n"
        "V\u2212K Phot Pllx : ~150.1 mas\r\n"
        "UCAC4 NSS V-K Pllx : ~149.5 mas\r\n"
        "J\u2212K: 0.900 (High)"
        "\r\n"
        "\r\nRECOMMENDED : M2.5V";
    EXPECT_EQ(g.ReportText("274.2 mas", 1.25), expected);
}

// The same star as a young one: young colour tables (V-Ks 4.5 is M2, B-V 1.48 is M3 between
// 1.465 and 1.5), a two-line header, no photometric parallaxes.
TEST_F(SpecTypeGuessing, YoungReport) {
    const StarFluxPlus flux = FluxOf({.b = "11.48", .j = "6.4", .ks = "5.5"});
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 10.0, &flux, nullptr));
    ASSERT_TRUE(g.Guess("M3V", true));
    const std::string expected =
        "The Pre-Main-Sequence spectral\r\n"
        "type guesses are: \r\n"
        "V Magnitude  : M1.5V\r\n"
        "Ks Magnitude : M0.5V\r\n"
        "V\u2212K   : M2\r\n"
        "B\u2212V   : M3\r\n"
        "\r\n"
        "Other estimates : \r\n"
        "J\u2212K: 0.900 (High)"
        "\r\n"
        "\r\nRECOMMENDED : M2";
    EXPECT_EQ(g.ReportText("", 99.0), expected);
}

// Every other label: absolute V 5.0 is G5V (4.985 .. 5.07), absolute G 4.8 G4V (4.755 ..
// 4.81), V-Rc 0.37 G3V (0.3655 .. 0.371), V-Ic 0.7 G2V (0.6925 .. 0.7175), BP-RP 0.8 G1V
// (0.7925 .. 0.813), G-RP 0.4 F9V (0.392 .. 0.4185). Without B or Ks nothing is recommended
// and without a difference, parallax text, J-K note or V-K parallax there is no second block.
TEST_F(SpecTypeGuessing, ReportWithGaiaAndCousinsColours) {
    StarFluxPlus flux;
    ASSERT_TRUE(flux.SetRcText("4.63"));
    ASSERT_TRUE(flux.SetIcText("4.3"));
    GaiaDR2Mags gaia;
    ASSERT_TRUE(gaia.SetG(48000, 0));
    ASSERT_TRUE(gaia.SetBP(52000, 0));
    ASSERT_TRUE(gaia.SetRP(44000, 0));
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 5.0, &flux, &gaia));
    ASSERT_TRUE(g.Guess("G2V", false));
    EXPECT_FALSE(g.HasRecommendation());
    const std::string expected =
        "The spectral type guesses are: \r\n"
        "V Magnitude  : G5V\r\n"
        "G Magnitude : G4V\r\n"
        "V-Rc  : G3V\r\n"
        "V\u2212Ic  : G2V\r\n"
        "BP-RP : G1V\r\n"
        "G-RP  : F9V\r\n"
        "\r\n";
    EXPECT_EQ(g.ReportText("", 99.0), expected);
}

// The second block opens for any one of its entries.
TEST_F(SpecTypeGuessing, OtherEstimatesBlockEntries) {
    SpecTypeGuesser g;
    ASSERT_TRUE(g.Setup(kTenParsecs, 4.83, nullptr, nullptr));
    ASSERT_TRUE(g.Guess("", false));
    const std::string head = "The spectral type guesses are: \r\nV Magnitude  : G2V\r\n\r\n";
    EXPECT_EQ(g.ReportText("", -0.5), head + "Other estimates : \r\n\u0394Vexp : -0.50\r\n");
    EXPECT_EQ(g.ReportText("", 89.99), head + "Other estimates : \r\n\u0394Vexp : 89.99\r\n");
    EXPECT_EQ(g.ReportText("", 90.0), head);
    EXPECT_EQ(g.ReportText("12.0 mas", 99.0), head + "Other estimates : \r\nCrude Phot Pllx : ~12.0 mas\r\n");
}

}  // namespace
