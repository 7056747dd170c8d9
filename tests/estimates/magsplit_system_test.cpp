#include <gtest/gtest.h>

#include "estimatormaker.h"
#include "magsplit.h"
#include "starsystem.h"

namespace {

using zb::StarInfo;
using zb::StarSystem;

class SplitByGaiaGTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::InstallEstimationParserMaker(); }
};

StarInfo& StarAt(StarSystem& sys, int n) { return static_cast<StarInfo&>(*sys.GetStar(n)); }

// A system whose first two stars have equal Gaia G; the first holds V 10 and Ks 7.0 for both.
void MakePair(StarSystem& sys) {
    StarInfo& a = StarAt(sys, 1);
    ASSERT_TRUE(a.SetVisualMagnitude(10.0));
    ASSERT_TRUE(a.GaiaMagsOrCreate().SetG(98000, 0));
    a.FluxesOrCreate().SetKs(70000);
    StarInfo& b = sys.AddStar();
    ASSERT_TRUE(b.GaiaMagsOrCreate().SetG(98000, 0));
}

TEST_F(SplitByGaiaGTest, EqualStarsEachGetHalfTheLight) {
    StarSystem sys(5, false);
    MakePair(sys);
    ASSERT_TRUE(zb::SplitMagnitudesByGaiaG(sys, 1));
    // Half the light is 2.5 log10 2 = 0.752575 mag fainter: V 10.752575 kept to three
    // decimals (10.753), Ks 7.752575 to hundredths (7.75).
    EXPECT_DOUBLE_EQ(StarAt(sys, 1).GetVisualMagnitude(), 10.753);
    EXPECT_DOUBLE_EQ(StarAt(sys, 2).GetVisualMagnitude(), 10.753);
    EXPECT_EQ(StarAt(sys, 1).GetFluxes()->Ks(), 77500);
    EXPECT_EQ(StarAt(sys, 2).GetFluxes()->Ks(), 77500);
}

TEST_F(SplitByGaiaGTest, RefusedWithoutAPairToSplit) {
    StarSystem single(6, false);
    EXPECT_FALSE(zb::SplitMagnitudesByGaiaG(single, 1));

    StarSystem sys(7, false);
    MakePair(sys);
    for (int n : {0, 2, 3}) EXPECT_FALSE(zb::SplitMagnitudesByGaiaG(sys, n)) << n;
    EXPECT_DOUBLE_EQ(StarAt(sys, 1).GetVisualMagnitude(), 10.0);

    // No G for the second star: no difference, nothing written.
    StarSystem noG(8, false);
    MakePair(noG);
    StarAt(noG, 2).FreeGaiaMags();
    EXPECT_FALSE(zb::SplitMagnitudesByGaiaG(noG, 1));
    EXPECT_DOUBLE_EQ(StarAt(noG, 1).GetVisualMagnitude(), 10.0);
    EXPECT_FALSE(StarAt(noG, 2).HasVisualMagnitude());

    // A brown dwarf in the pair.
    StarSystem dwarf(9, false);
    MakePair(dwarf);
    dwarf.AddBrownDwarf();
    EXPECT_FALSE(zb::SplitMagnitudesByGaiaG(dwarf, 2));
}

}  // namespace
