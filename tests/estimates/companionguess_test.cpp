// The unseen companion of an unresolved pair and the primary's share of the light.
#include "companionguess.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "estimatormaker.h"
#include "newstar.h"
#include "physestimates.h"
#include "sptfluxest.h"
#include "starfluxplus.h"
#include "test_support.h"
#include "utilities.h"

namespace {

using zb::EstimationParser;

// At 100 mas the distance modulus is 0: apparent magnitudes are absolute ones.
constexpr double kTenParsecs = 100.0;
constexpr int kDoubleOrMultiple = 4;
constexpr int kWhiteDwarfCompanion = 6;

class CompanionGuess : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        zbtest::InstallComponentTables();
        zb::InitMDwarfMassGrid();
        zb::InitSpectralTypeBounds();
    }
};

// A star of two with its own estimator set at 10 pc.
std::unique_ptr<zb::StarInfo> PairStar(const std::string& type, double v, const char* fainter, int arity = kDoubleOrMultiple,
                                       bool withFluxes = false) {
    auto star = std::make_unique<zb::StarInfo>();
    EXPECT_TRUE(star->SetSpectralType(type));
    EXPECT_TRUE(star->SetVisualMagnitude(v));
    EXPECT_TRUE(star->SetArityIndex(arity));
    if (fainter != nullptr) {
        EXPECT_TRUE(star->SetFainterMagnitudeText(fainter));
    }
    if (withFluxes) {
        // An M3.5 dwarf's colours, every band the primary's estimator keeps.
        zb::StarFluxPlus& f = star->FluxesOrCreate();
        f.SetB(zb::RealToFixed(13.7));
        f.SetIc(zb::RealToFixed(9.3));
        f.SetJ(zb::RealToFixed(8.3));
        f.SetH(zb::RealToFixed(7.7));
        f.SetKs(zb::RealToFixed(7.45));
    }
    star->SetupEstimates(kTenParsecs, 0.0);
    return star;
}

EstimationParser& Primary(zb::StarInfo& star) {
    auto* e = dynamic_cast<EstimationParser*>(star.GetEstimator(false));
    EXPECT_NE(e, nullptr);
    return *e;
}

struct Snapshot {
    double v, ks, j, b, h, ic;
    std::string type, mass, luminosity, radius;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const EstimationParser& e) {
    return {e.AbsoluteV(), e.AbsoluteKs(), e.AbsoluteJ(), e.AbsoluteB(), e.AbsoluteH(), e.AbsoluteIc(),
            e.SpectralTypeText(), e.MassValueText(), e.LuminosityValueText(), e.RadiusValueText()};
}

TEST_F(CompanionGuess, DefaultCompanionsAndTheWhiteDwarf) {
    const auto wd = zb::WhiteDwarfCompanion();
    EXPECT_EQ(wd->SpectralTypeText(), "DA7??");
    EXPECT_EQ(wd->AbsoluteV(), 13.44);
    EXPECT_EQ(wd->WDAtmosphere(), 1);
    const auto m5 = zb::DefaultMDwarfCompanion(false);
    EXPECT_EQ(m5->SpectralTypeText(), "M5V??");
    EXPECT_EQ(m5->AbsoluteV(), 14.3);  // the M5 absolute V of the main-sequence table
    const auto m9 = zb::DefaultMDwarfCompanion(true);
    EXPECT_EQ(m9->SpectralTypeText(), "M9V??");
    EXPECT_EQ(m9->AbsoluteV(), 19.36);
    EXPECT_TRUE(m5->Parsed());
    EXPECT_NE(m5->MassValueText(), "1");  // a real estimate, not the unset value
}

TEST_F(CompanionGuess, FainterMemberOneMagnitudeFainter) {
    auto star = PairStar("M3.5VJ", 12.2, "13.2");
    ASSERT_TRUE(star->HasFainterMagnitude());
    std::unique_ptr<EstimationParser> companion;
    EXPECT_TRUE(zb::GuessComponentEstimator(star.get(), false, kTenParsecs, companion));
    ASSERT_NE(companion, nullptr);
    // Absolute V 13.2 lies in the M4.5 bin [13.185, 13.935).
    EXPECT_EQ(companion->SpectralTypeText(), "M4.5V?");
    EXPECT_NEAR(companion->AbsoluteV(), 13.2, 1e-9);
    // Taking 10^-0.4 of the light out leaves 0.6018928: 12.2 - 2.5 log10(0.6018928) = 12.751202;
    // the gap to the companion, 0.449, keeps the pair unsure.
    const EstimationParser& e = Primary(*star);
    EXPECT_EQ(e.SpectralTypeText(), "M3.5V?");
    EXPECT_NEAR(e.AbsoluteV(), 12.751202, 1e-6);
}

TEST_F(CompanionGuess, FainterMemberFiveMagnitudesFainter) {
    auto star = PairStar("M3.5VJ", 12.2, "17.2");
    std::unique_ptr<EstimationParser> companion;
    EXPECT_TRUE(zb::GuessComponentEstimator(star.get(), false, kTenParsecs, companion));
    ASSERT_NE(companion, nullptr);
    // 17.2 lies in the M6.5 bin [16.845, 17.44).
    EXPECT_EQ(companion->SpectralTypeText(), "M6.5V?");
    // 1 - 10^-2 of the light stays: 12.2 + 0.010912; a gap above 4 drops the pair marker.
    const EstimationParser& e = Primary(*star);
    EXPECT_EQ(e.SpectralTypeText(), "M3.5V");
    EXPECT_NEAR(e.AbsoluteV(), 12.210912, 1e-6);
}

TEST_F(CompanionGuess, PrimaryThatIsNotADwarf) {
    for (const char* fainter : {"13.2", static_cast<const char*>(nullptr)}) {
        auto star = PairStar("K0IVJ", 3.0, fainter);
        std::unique_ptr<EstimationParser> companion;
        EXPECT_FALSE(zb::GuessComponentEstimator(star.get(), false, kTenParsecs, companion));
        ASSERT_NE(companion, nullptr);
        EXPECT_EQ(companion->SpectralTypeText(), "M5V??");
        EXPECT_EQ(Primary(*star).AbsoluteV(), 3.0);  // no light taken
    }
}

TEST_F(CompanionGuess, WhiteDwarfCompanionLeavesThePrimary) {
    auto star = PairStar("M3.5VJ", 12.2, nullptr, kWhiteDwarfCompanion);
    const Snapshot before = Take(Primary(*star));
    std::unique_ptr<EstimationParser> companion;
    EXPECT_TRUE(zb::GuessComponentEstimator(star.get(), false, kTenParsecs, companion));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->SpectralTypeText(), "DA7??");
    EXPECT_EQ(Take(Primary(*star)), before);
}

TEST_F(CompanionGuess, ParallaxNotPositiveGivesTheDefault) {
    for (double parallax : {0.0, -5.0}) {
        for (const char* fainter : {"13.2", static_cast<const char*>(nullptr)}) {
            auto star = PairStar("M3.5VJ", 11.44, fainter);
            const Snapshot before = Take(Primary(*star));
            std::unique_ptr<EstimationParser> companion;
            EXPECT_FALSE(zb::GuessComponentEstimator(star.get(), false, parallax, companion)) << parallax;
            ASSERT_NE(companion, nullptr);
            EXPECT_EQ(companion->SpectralTypeText(), "M5V??");
            EXPECT_EQ(Take(Primary(*star)), before);
        }
    }
    // The builder itself refuses it too.
    EstimationParser e;
    e.SetFromAbsoluteV(12.2, "M3.5VJ", false, 0);
    std::unique_ptr<EstimationParser> companion;
    EXPECT_FALSE(zb::FainterMemberCompanion(e, 13.2, 0.0, companion));
    EXPECT_EQ(companion->SpectralTypeText(), "M5V??");
    EXPECT_EQ(e.AbsoluteV(), 12.2);
}

TEST_F(CompanionGuess, SingleStarsAndStarsWithoutEstimator) {
    std::unique_ptr<EstimationParser> companion = zb::DefaultMDwarfCompanion(false);
    EXPECT_FALSE(zb::GuessComponentEstimator(nullptr, false, kTenParsecs, companion));
    EXPECT_EQ(companion, nullptr);
    auto single = PairStar("M3.5V", 12.2, nullptr, 0);
    EXPECT_FALSE(zb::GuessComponentEstimator(single.get(), false, kTenParsecs, companion));
    EXPECT_EQ(companion, nullptr);

    zb::StarInfo bare;  // never set up: no estimator
    ASSERT_TRUE(bare.SetArityIndex(kDoubleOrMultiple));
    ASSERT_EQ(bare.GetEstimator(false), nullptr);
    EXPECT_FALSE(zb::GuessComponentEstimator(&bare, false, kTenParsecs, companion));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->SpectralTypeText(), "M5V??");
}

TEST_F(CompanionGuess, ExcessLuminosity) {
    // V 11.44 at 10 pc against the M3.5 type's 12.19: 10^0.3 = 1.995 times the type's light.
    // The primary is scaled by the cap 1.9 (2.5 log10 1.9 = 0.696884 fainter); the excess,
    // 10^0.3 - 1 = 0.995262 of the type's light, is absolute V 12.19 - 2.5 log10(0.995262) =
    // 12.195156, in the M3.5 bin [11.665, 12.495).
    auto star = PairStar("M3.5VJ", 11.44, nullptr);
    std::unique_ptr<EstimationParser> companion;
    EXPECT_TRUE(zb::GuessComponentEstimator(star.get(), false, kTenParsecs, companion));
    ASSERT_NE(companion, nullptr);
    EXPECT_EQ(companion->SpectralTypeText(), "M3.5V?");
    EXPECT_NEAR(companion->AbsoluteV(), 12.195156, 1e-6);
    const EstimationParser& e = Primary(*star);
    EXPECT_EQ(e.SpectralTypeText(), "M3.5V?");
    EXPECT_NEAR(e.AbsoluteV(), 12.136884, 1e-6);

    // Exactly the type's light: no excess, the late default for an M primary, marker dropped.
    auto plain = PairStar("M3.5VJ", 12.19, nullptr);
    EXPECT_FALSE(zb::GuessComponentEstimator(plain.get(), false, kTenParsecs, companion));
    EXPECT_EQ(companion->SpectralTypeText(), "M9V??");
    EXPECT_EQ(Primary(*plain).SpectralTypeText(), "M3.5V");
    EXPECT_EQ(Primary(*plain).AbsoluteV(), 12.19);

    // A G2 dwarf with no excess gets the M5 default.
    auto sunLike = PairStar("G2VJ", 4.8, nullptr);
    EXPECT_FALSE(zb::GuessComponentEstimator(sunLike.get(), false, kTenParsecs, companion));
    EXPECT_EQ(companion->SpectralTypeText(), "M5V??");
}

TEST_F(CompanionGuess, SaveGuessRestoreLeavesThePrimaryAsItWas) {
    for (const char* fainter : {"13.2", static_cast<const char*>(nullptr)}) {
        auto star = PairStar("M3.5VJ", 11.44, fainter, kDoubleOrMultiple, true);
        EstimationParser& e = Primary(*star);
        const Snapshot before = Take(e);
        ASSERT_LT(before.h, 90.0);
        ASSERT_LT(before.ic, 90.0);
        e.SaveInputs();
        std::unique_ptr<EstimationParser> companion;
        EXPECT_TRUE(zb::GuessComponentEstimator(star.get(), false, kTenParsecs, companion));
        EXPECT_NE(Take(e), before) << "the guess changed nothing to restore";
        e.RestoreInputs(true);
        EXPECT_EQ(Take(e), before) << (fainter ? "fainter member" : "excess luminosity");
    }
}

}  // namespace
