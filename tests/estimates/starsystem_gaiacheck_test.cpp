#include "starsystem_gaiacheck.h"

#include <gtest/gtest.h>


namespace {

using zb::StarInfo;
using zb::StarSystem;

// Precise G, BP and RP (errors 0.001 mag) with BP - RP = 1.0. The published Gaia DR2 relation
// G - V = -0.01760 - 0.006860 (BP-RP) - 0.1732 (BP-RP)^2 (Evans et al. 2018, A&A 616, A4,
// table A.2) gives V = 10 + 0.19766 = 10.198 for G = 10.
void SetColourGaia(zb::NewStarBase& star) {
    zb::GaiaDR2Mags& mags = star.GaiaMagsOrCreate();
    ASSERT_TRUE(mags.SetG(100000, 10));
    ASSERT_TRUE(mags.SetBP(104500, 10));
    ASSERT_TRUE(mags.SetRP(94500, 10));
}

std::unique_ptr<StarSystem> WithStarV(double v) {
    auto sys = std::make_unique<StarSystem>(5, false);
    auto& star = static_cast<StarInfo&>(*sys->GetStar(1));
    EXPECT_TRUE(star.SetSpectralType("K0V"));
    EXPECT_TRUE(star.SetVisualMagnitude(v));
    SetColourGaia(star);
    return sys;
}

TEST(GaiaVDisagreement, ComparesTheGaiaVWithTheStarsV) {
    struct Case {
        double v;
        double difference;
        bool kept;
    } cases[] = {
        {10.198, 0.01, false},  // agrees to 0.0004
        {11.0, 0.5, true},      // 0.80 apart
        {11.0, 1.0, false},
        {9.5, 0.5, true},       // 0.70 apart, V brighter
        {9.5, 0.8, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zb::HasGaiaVDisagreement(*WithStarV(c.v), c.difference), c.kept) << c.v << " " << c.difference;
    }
}

TEST(GaiaVDisagreement, NeedsVGaiaMagnitudesAndAnOrdinaryStar) {
    auto sys = WithStarV(11.0);
    auto& star = static_cast<StarInfo&>(*sys->GetStar(1));
    star.ClearVisualMagnitude();
    EXPECT_FALSE(zb::HasGaiaVDisagreement(*sys, 0.1));
    ASSERT_TRUE(star.SetVisualMagnitude(11.0));
    star.FreeGaiaMags();
    EXPECT_FALSE(zb::HasGaiaVDisagreement(*sys, 0.1));

    // A brown dwarf's Gaia magnitudes are not compared; a later ordinary star's are.
    SetColourGaia(sys->AddBrownDwarf());
    EXPECT_FALSE(zb::HasGaiaVDisagreement(*sys, 0.1));
    StarInfo& c = sys->AddStar();
    ASSERT_TRUE(c.SetVisualMagnitude(12.0));
    SetColourGaia(c);
    EXPECT_TRUE(zb::HasGaiaVDisagreement(*sys, 0.1));

    StarSystem sun(StarSystem::kSunID, false);
    EXPECT_FALSE(zb::HasGaiaVDisagreement(sun, 0.0));
}

TEST(GaiaVDisagreement, UsesTheStarsJ) {
    // G alone gives no V; with J it does, and any V from G = 10 is far from 30.
    auto sys = std::make_unique<StarSystem>(6, false);
    auto& star = static_cast<StarInfo&>(*sys->GetStar(1));
    ASSERT_TRUE(star.SetVisualMagnitude(30.0));
    ASSERT_TRUE(star.GaiaMagsOrCreate().SetG(100000, 10));
    EXPECT_FALSE(zb::HasGaiaVDisagreement(*sys, 0.1));
    star.FluxesOrCreate();
    EXPECT_FALSE(zb::HasGaiaVDisagreement(*sys, 0.1));  // extra photometry without J
    star.GetFluxes()->SetJ(80000);  // G - J = 2.0
    EXPECT_TRUE(zb::HasGaiaVDisagreement(*sys, 0.1));
}

}  // namespace
