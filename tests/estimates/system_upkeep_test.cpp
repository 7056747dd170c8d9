// Changes to a system's inputs made through the model alone keep the derived state current:
// the estimates, the averaged position, the catalogue's Gaia DR2 map and the list's modified
// flag. No window takes part.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "catalogue.h"
#include "estimatormaker.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starestimator.h"
#include "starlist.h"
#include "starproxy.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::StarInfo;
using zb::StarSystem;

class SystemUpkeepTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // A system at 100 mas (10 pc, so a star's absolute V equals its apparent V) with two
    // M4V stars of V 10: A at the system's position, B linked to it (a copy of the system's
    // location).
    void SetUp() override {
        list_.AddNewSystem(false);
        system_ = list_.ShownSystem(list_.CurrentIndex());
        ASSERT_NE(system_, nullptr);
        zb::Location* location = system_->GetLocation();
        ASSERT_TRUE(location->SetRADecDegrees(zb::Epoch::J2000, 150.0, 20.0));
        ASSERT_TRUE(location->SetParallax(100.0, 1.0));
        system_->AddStarAtSystemLocation();
        for (int n = 1; n <= 2; ++n) {
            ASSERT_TRUE(system_->SetStarSpectralType(n, "M4V"));
            system_->SetStarVisualMagnitudeText(n, "10.000");
        }
        ASSERT_TRUE(system_->GetStar(2)->GetLocation()->IsCopiedFromSystem());
        Saved();
    }

    // As if the list had just been saved: nothing modified.
    void Saved() {
        list_.LoadFromText(list_.FileText(), "memory.zbl2");
        system_ = list_.SystemAt(1);
        ASSERT_FALSE(list_.IsModified());
        system_->Reestimate(0, false);
    }

    StarInfo& Star(int n) { return static_cast<StarInfo&>(*system_->GetStar(n)); }
    const zb::EstimationParser* Estimator(int n, bool averaged = false) {
        return zb::EstimatorOf(Star(n), averaged);
    }

    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    StarSystem* system_ = nullptr;
};

TEST_F(SystemUpkeepTest, ATypedVGivesNewEstimatesAndMarksTheList) {
    ASSERT_NE(Estimator(1), nullptr);
    const double luminosityBefore = Estimator(1)->VLuminosity();
    EXPECT_TRUE(system_->SetStarVisualMagnitudeText(1, "11.500"));
    ASSERT_NE(Estimator(1), nullptr);
    // At 10 pc the absolute magnitude is the apparent one.
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 11.5, 1e-9);
    // 1.5 magnitudes fainter: 10^(-0.4 * 1.5) = 0.251189 of the light (Pogson's ratio).
    EXPECT_NEAR(Estimator(1)->VLuminosity() / luminosityBefore, 0.251189, 1e-6);
    // B was not touched; no averages for stars that share the system's position.
    EXPECT_NEAR(Estimator(2)->AbsoluteV(), 10.0, 1e-9);
    EXPECT_EQ(system_->Averager(), nullptr);
    EXPECT_TRUE(list_.IsModified());
    // The same V again changes nothing.
    Saved();
    EXPECT_FALSE(system_->SetStarVisualMagnitudeText(1, "11.500"));
    EXPECT_FALSE(list_.IsModified());
}

TEST_F(SystemUpkeepTest, ATypedParallaxOnALinkedComponentGivesItsOwnEstimatesAndTheAverages) {
    EXPECT_TRUE(system_->SetLocationParallax(2, 50.0, 1.0));
    // B now stands on its own at 20 pc: M = V - 5 log10(20 / 10) = 10 - 1.505150.
    EXPECT_FALSE(system_->GetStar(2)->GetLocation()->IsCopiedFromSystem());
    ASSERT_NE(Estimator(2), nullptr);
    EXPECT_NEAR(Estimator(2)->AbsoluteV(), 10.0 - 1.505150, 1e-6);
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 10.0, 1e-9);
    // Two solutions with equal errors (1 mas): the averaged parallax is their mean.
    ASSERT_NE(system_->Averager(), nullptr);
    EXPECT_NEAR(system_->AveragedParallax(), 75.0, 1e-9);
    // The averaged estimates are those at 75 mas: M = 10 + 5 + 5 log10(0.075) = 9.375306.
    ASSERT_TRUE(Star(1).HasAveragedEstimator());
    EXPECT_NEAR(Estimator(1, true)->AbsoluteV(), 9.375306, 1e-6);
    EXPECT_TRUE(list_.IsModified());
}

TEST_F(SystemUpkeepTest, TheSystemsParallaxReachesTheLinkedComponentBeforeTheEstimates) {
    EXPECT_TRUE(system_->SetLocationParallax(0, 200.0, 1.0));
    EXPECT_DOUBLE_EQ(system_->GetStar(2)->GetLocation()->GetParallax(), 200.0);
    // At 5 pc: M = 10 + 5 log10(0.2) + 5 = 11.505150 for both stars.
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 11.505150, 1e-6);
    EXPECT_NEAR(Estimator(2)->AbsoluteV(), 11.505150, 1e-6);
    EXPECT_EQ(system_->Averager(), nullptr);
    EXPECT_TRUE(list_.IsModified());
}

TEST_F(SystemUpkeepTest, AnIdentifierAddedReachesTheCatalogue) {
    const std::string id = "1234567890123456789";
    ASSERT_EQ(catalogue_.GaiaDR2Holder(list_, id), nullptr);
    ASSERT_TRUE(system_->GetStar(2)->NamesOrCreate().Add("Gaia DR2 " + id));
    EXPECT_TRUE(catalogue_.GaiaDR2IDSet().Contains(id));
    EXPECT_EQ(catalogue_.GaiaDR2Holder(list_, id), system_->GetStar(2)->GetNames());
    const auto holder = catalogue_.GaiaDR2NameMap().Find(id);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->system, system_->Key());
    EXPECT_EQ(holder->component, 2);
    // Adding an identifier changes no estimate.
    EXPECT_NEAR(Estimator(2)->AbsoluteV(), 10.0, 1e-9);
    EXPECT_TRUE(list_.IsModified());
}

TEST_F(SystemUpkeepTest, APhotometryEditGivesNewEstimatesAndOnlyARealChangeMarksTheList) {
    auto edit = [](zb::NewStarBase& star) {
        ASSERT_TRUE(static_cast<StarInfo&>(star).SetVisualMagnitude(11.5));
        ASSERT_TRUE(star.FluxesOrCreate().SetKsText("6.25", "0.02"));
    };
    ASSERT_TRUE(system_->EditPhotometry(1, edit));
    // At 10 pc the absolute magnitudes are the apparent ones.
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 11.5, 1e-9);
    EXPECT_NEAR(Estimator(1)->AbsoluteKs(), 6.25, 1e-9);
    EXPECT_NEAR(Estimator(2)->AbsoluteV(), 10.0, 1e-9);
    EXPECT_TRUE(list_.IsModified());
    // The same values again change nothing.
    Saved();
    ASSERT_TRUE(system_->EditPhotometry(1, edit));
    EXPECT_FALSE(list_.IsModified());
    EXPECT_NEAR(Estimator(1)->AbsoluteKs(), 6.25, 1e-9);
}

TEST_F(SystemUpkeepTest, APhotometryEditThatFailsKeepsWhatItWroteWithItsEstimates) {
    EXPECT_THROW(system_->EditPhotometry(1,
                                         [](zb::NewStarBase& star) {
                                             static_cast<StarInfo&>(star).SetVisualMagnitude(12.0);
                                             throw std::runtime_error("lost the connection");
                                         }),
                 std::runtime_error);
    EXPECT_DOUBLE_EQ(Star(1).GetVisualMagnitude(), 12.0);
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 12.0, 1e-9);
    EXPECT_TRUE(list_.IsModified());
    // Without the component nothing is written.
    bool called = false;
    EXPECT_FALSE(system_->EditPhotometry(3, [&](zb::NewStarBase&) { called = true; }));
    EXPECT_FALSE(called);
}

// As an imported row does: the system's location was changed in place, then the first
// component's photometry is written; the linked component takes the new parallax too.
TEST_F(SystemUpkeepTest, APhotometryEditAfterTheSystemsParallaxBringsEveryEstimateToTheNewDistance) {
    ASSERT_TRUE(system_->GetLocation()->SetParallax(200.0, 1.0));
    ASSERT_TRUE(system_->EditPhotometryAfterSystemParallax(
        1, [](zb::NewStarBase& star) { ASSERT_TRUE(static_cast<StarInfo&>(star).SetVisualMagnitude(11.0)); }));
    EXPECT_DOUBLE_EQ(system_->GetStar(2)->GetLocation()->GetParallax(), 200.0);
    // At 5 pc the distance modulus is 5 log10(0.2) + 5 = 1.505150: A at V 11 has M 12.505150,
    // B (V 10, not edited) 11.505150.
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 12.505150, 1e-6);
    EXPECT_NEAR(Estimator(2)->AbsoluteV(), 11.505150, 1e-6);
    EXPECT_EQ(system_->Averager(), nullptr);
    EXPECT_TRUE(list_.IsModified());
    bool called = false;
    EXPECT_FALSE(system_->EditPhotometryAfterSystemParallax(3, [&](zb::NewStarBase&) { called = true; }));
    EXPECT_FALSE(called);
}

TEST_F(SystemUpkeepTest, AComponentRemovedTakesItsAveragesAndIdentifiersWithIt) {
    const std::string id = "987654321";
    ASSERT_TRUE(system_->SetLocationParallax(2, 50.0, 1.0));
    ASSERT_TRUE(system_->GetStar(2)->NamesOrCreate().Add("Gaia DR2 " + id));
    Saved();
    ASSERT_NE(system_->Averager(), nullptr);
    ASSERT_NE(catalogue_.GaiaDR2Holder(list_, id), nullptr);

    list_.Proxy().SetSystem(*system_);
    list_.Proxy().RemoveStar(2);
    EXPECT_EQ(system_->StarCount(), 1);
    // One star left: no averages, and its estimates are at the system's 100 mas again.
    EXPECT_EQ(system_->Averager(), nullptr);
    EXPECT_FALSE(Star(1).HasAveragedEstimator());
    EXPECT_NEAR(Estimator(1)->AbsoluteV(), 10.0, 1e-9);
    EXPECT_EQ(catalogue_.GaiaDR2Holder(list_, id), nullptr);
    EXPECT_TRUE(list_.IsModified());
}

}  // namespace
