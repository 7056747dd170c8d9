// The spectral-type guesser: what it derives from a star's data, its look-ups, its
// recommendation and its report.
#include "guessstype.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaiadr2base.h"
#include "starestimator.h"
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

}  // namespace
