// The exports of unresolved pairs: the guessed companion's lines, and every component's
// estimator left as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "df_strings.h"
#include "namingtables.h"
#include "newlocation.h"
#include "starestimator.h"
#include "sysoutput.h"
#include "test_doubles.h"
#include "export_test_support.h"
#include "test_support.h"

namespace {

using exporttest::ConstellationNumber;
using exporttest::kCentreDec;
using exporttest::kCentreRA;
using exporttest::kPoleDec;
using exporttest::kPoleRA;
using exporttest::Lines;

using zb::StarInfo;
using zb::StarSystem;

double Number(const std::string& text) {
    double value = -1;
    EXPECT_TRUE(zb::ParseReal(text, value)) << text;
    return value;
}

class PairExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    StarSystem& NewSystem(const char* name, double ra, double dec, double parallax, double error,
                          const char* constellation) {
        list_.AddNewSystem(false);
        StarSystem& s = *list_.SystemAt(list_.SystemCount() - 1);
        EXPECT_TRUE(s.SetMainName(name));
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, ra, dec));
        EXPECT_TRUE(s.GetLocation()->SetParallax(parallax, error));
        s.GetLocation()->SetUncertain(false);
        EXPECT_TRUE(s.SetConstellation(ConstellationNumber(constellation)));
        return s;
    }
    static void SetExtra(StarInfo& star, const char* mass, const char* diameter, const char* luminosity) {
        EXPECT_TRUE(star.ExtraDataOrCreate().SetMass(mass, "0"));
        EXPECT_TRUE(star.ExtraDataOrCreate().SetDiameter(diameter, "0"));
        EXPECT_TRUE(star.ExtraDataOrCreate().SetLuminosity(luminosity, "0"));
    }

    // Everything an estimator of each component tells.
    std::string EstimatorState() {
        std::ostringstream out;
        for (int k = 0; k < list_.SystemCount(); ++k) {
            const StarSystem& s = *list_.SystemAt(k);
            for (int n = 1; n <= s.StarCount(); ++n) {
                if (s.IsStarBrownDwarf(n)) continue;
                const auto& star = static_cast<const StarInfo&>(*s.GetStar(n));
                out << s.GetID() << "/" << n << " " << star.EstimatesTriple(false) << " " << star.EstimatesTriple(true);
                for (bool averaged : {false, true}) {
                    const auto* e = dynamic_cast<const zb::EstimationParser*>(star.GetEstimator(averaged));
                    if (!e) continue;
                    out << " [" << e->SpectralTypeText() << " " << e->AbsoluteV() << " " << e->AbsoluteKs() << " "
                        << e->AbsoluteJ() << " " << e->AbsoluteB() << " " << e->AbsoluteH() << " " << e->AbsoluteIc()
                        << " " << e->VLuminosity() << " " << e->Luminosity() << " " << e->Radius() << " " << e->Mass()
                        << " " << e->MassValueText() << " " << e->RadiusValueText() << " "
                        << e->LuminosityValueText() << "]";
                }
                out << "\n";
            }
        }
        return out.str();
    }

    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zb::SysOutParams params_;
};

TEST_F(PairExportTest, AWhiteDwarfCompanionGetsItsOwnLines) {
    // A single star "Possibly Double" at the galactic pole, 100 +- 0.5 mas: d = 32.6156 ly,
    // x,y,z = -28.2995,-6.4604,14.8722; Gravimap position (0, d, 0).
    StarSystem& pairy = NewSystem("Pairy", kPoleRA, kPoleDec, 100.0, 0.5, "Coma Berenices");
    auto& p = static_cast<StarInfo&>(*pairy.GetStar(1));
    EXPECT_TRUE(p.SetComponent(""));
    EXPECT_TRUE(p.SetSpectralType("K0V"));
    EXPECT_TRUE(p.SetArityIndex(6));  // White Dwarf Companion
    SetExtra(p, "0.8", "0.9", "0.5");
    pairy.Reestimate(0, false);
    // Two components at the galactic centre, 125 +- 10 mas (d = 26.0925 ly): a K0V with a white
    // dwarf companion and an M4V.
    StarSystem& duo = NewSystem("Duo", kCentreRA, kCentreDec, 125.0, 10.0, "Sagittarius");
    auto& a = static_cast<StarInfo&>(*duo.GetStar(1));
    EXPECT_TRUE(a.SetComponent("A"));
    EXPECT_TRUE(a.SetSpectralType("K0V"));
    EXPECT_TRUE(a.SetArityIndex(6));
    SetExtra(a, "0.8", "0.9", "0.5");
    StarInfo& b = duo.AddStar();
    EXPECT_TRUE(b.SetComponent("B"));
    EXPECT_TRUE(b.SetSpectralType("M4V"));
    SetExtra(b, "0.3", "0.35", "0.01");
    duo.Reestimate(0, false);

    // The companion's estimates are the guess's own (the white-dwarf models decide them).
    const auto expectCompanionEstimates = [](const std::string& mass, const std::string& radius,
                                             const std::string& luminosity) {
        // Without the white-dwarf tables loaded the estimator gives "1" (unknown).
        EXPECT_GT(Number(mass), 0.0);
        if (!radius.empty()) {
            EXPECT_GT(Number(radius), 0.0);
        }
        if (!luminosity.empty()) {
            EXPECT_GT(Number(luminosity), 0.0);
        }
    };

    zb::SystemOutputter outputter(params_);
    outputter.SetSystem(pairy);
    std::vector<std::string> lines = Lines(zb::Trim(outputter.PlorexLines()));
    ASSERT_EQ(lines.size(), 2u);
    // The empty letter splits into A and B; "DA7??" is written "DA??".
    EXPECT_EQ(lines[0], "Pairy (2) ?/Pairy A/32.6156/K0V/0.8/Coma Berenices//-28.2995,-6.4604,14.8722");
    std::vector<std::string> f = zb::SplitStrict(lines[1], '/');
    ASSERT_EQ(f.size(), 8u) << lines[1];
    EXPECT_EQ(f[0] + "/" + f[1] + "/" + f[2] + "/" + f[3], "/Pairy B/32.6156/DA??");
    expectCompanionEstimates(f[4], "", "");
    EXPECT_EQ(f[5] + "/" + f[6] + "/" + f[7], "Coma Berenices//-28.2995,-6.4604,14.8722");
    // A white dwarf companion makes the star surely double: a multiple system in Gravimap.
    lines = Lines(outputter.GravimapLines());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Multiple,10002,Pairy (2) ?,0.0000,32.6156,0.0000,,,,,,Dist to Sol :32.616 LY Catalog IDs : ");
    EXPECT_EQ(lines[1], "Star,10002,Pairy A,0,0,0,0.8,0.9,0.5,K0V,,Dist to Sol :32.616 LY ");
    f = zb::SplitStrict(lines[2], ',');
    ASSERT_EQ(f.size(), 12u) << lines[2];
    EXPECT_EQ(f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5], "Star,10002,Pairy B,2,0,0");
    EXPECT_EQ(f[9] + "," + f[10] + "," + f[11], "DA??,,Binary with no data for components: many guesses here.");

    outputter.SetSystem(duo);
    lines = Lines(zb::Trim(outputter.PlorexLines()));
    ASSERT_EQ(lines.size(), 3u);
    // Three stars; |1/105 - 1/145| x 3261.56378 = 8.57 ly: four "?". "A"
    // splits into Aa and Ab.
    EXPECT_EQ(lines[0], "Duo (3) ???\?/Duo Aa/26.0925/K0V/0.8/Sagittarius//-1.4318,-22.7902,-12.6245");
    f = zb::SplitStrict(lines[1], '/');
    ASSERT_EQ(f.size(), 8u) << lines[1];
    EXPECT_EQ(f[0] + "/" + f[1] + "/" + f[2] + "/" + f[3], "/Duo Ab/26.0925/DA??");
    expectCompanionEstimates(f[4], "", "");
    EXPECT_EQ(lines[2], "/Duo B/26.0925/M4V/0.3/Sagittarius//-1.4318,-22.7902,-12.6245");

    lines = Lines(outputter.GravimapLines());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Multiple,10003,Duo (3) ????,0.0000,0.0000,-26.0925,,,,,,Dist to Sol :26.093 LY Catalog IDs : ");
    // No own locations: the placeholders of the first component (0,0,0 and 2,0,0) and the
    // second (5,0,0).
    EXPECT_EQ(lines[1], "Star,10003,Duo Aa,0,0,0,0.8,0.9,0.5,K0V,,Dist to Sol :26.093 LY ");
    f = zb::SplitStrict(lines[2], ',');
    ASSERT_EQ(f.size(), 12u) << lines[2];
    EXPECT_EQ(f[0] + "," + f[1] + "," + f[2] + "," + f[3] + "," + f[4] + "," + f[5], "Star,10003,Duo Ab,2,0,0");
    expectCompanionEstimates(f[6], f[7], f[8]);
    EXPECT_EQ(f[9] + "," + f[10] + "," + f[11], "DA??,,Binary with no data for components: many guesses here.");
    EXPECT_EQ(lines[3], "Star,10003,Duo B,5,0,0,0.3,0.35,0.01,M4V,,Dist to Sol :26.093 LY ");
}

TEST_F(PairExportTest, EveryEstimatorIsAsBeforeAfterAnExport) {
    // "M3.5VJ", V 10, with a fainter member of V 11 (1.0 mag fainter): the guess takes the
    // companion's light off the primary and its type shows "?" for "J" while the lines are
    // built.
    StarSystem& close = NewSystem("Close", kPoleRA, kPoleDec, 100.0, 0.5, "Coma Berenices");
    auto& a = static_cast<StarInfo&>(*close.GetStar(1));
    EXPECT_TRUE(a.SetComponent("A"));
    EXPECT_TRUE(a.SetSpectralType("M3.5VJ"));
    EXPECT_TRUE(a.SetVisualMagnitude(10.0));
    EXPECT_TRUE(a.SetArityIndex(2));  // Spectroscopic Binary
    EXPECT_TRUE(a.SetFainterMagnitudeText("11.0"));
    ASSERT_TRUE(a.HasFainterMagnitude());
    StarInfo& b = close.AddStar();
    EXPECT_TRUE(b.SetComponent("B"));
    EXPECT_TRUE(b.SetSpectralType("M5V"));
    EXPECT_TRUE(b.SetVisualMagnitude(13.0));
    ASSERT_TRUE(b.SetLocationCopy(close.GetLocation(), false));
    ASSERT_TRUE(b.GetLocation()->SetParallax(100.2, 0.3));
    close.Reestimate(0, false);
    // "K0V" of V 5.0 at 100 mas (absolute V 5.0, brighter than a K0 dwarf's 5.9): the excess
    // luminosity is taken as a companion and the primary scaled down.
    StarSystem& bright = NewSystem("Bright", kCentreRA, kCentreDec, 100.0, 0.5, "Sagittarius");
    auto& k = static_cast<StarInfo&>(*bright.GetStar(1));
    EXPECT_TRUE(k.SetSpectralType("K0V"));
    EXPECT_TRUE(k.SetVisualMagnitude(5.0));
    EXPECT_TRUE(k.SetArityIndex(1));  // Possibly Double
    StarInfo& k2 = bright.AddStar();
    EXPECT_TRUE(k2.SetSpectralType("M2V"));
    EXPECT_TRUE(k2.SetVisualMagnitude(9.0));
    bright.Reestimate(0, false);

    const std::string before = EstimatorState();
    const auto folder = std::filesystem::temp_directory_path() / ("zb_pairexport_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (bool averages : {false, true}) {
        params_.useSystemAverages = averages;
        zb::WritePlorexList(list_, (folder / "a.lst").string(), params_);
        EXPECT_EQ(EstimatorState(), before) << "Plorex, averages " << averages;
        zb::WriteGravimapCsv(list_, (folder / "a.csv").string(), params_);
        EXPECT_EQ(EstimatorState(), before) << "Gravimap, averages " << averages;
    }
    // While the Gravimap lines were built the primary was adjusted (this is what is undone).
    zb::SystemOutputter outputter(params_);
    params_.useSystemAverages = false;
    outputter.SetSystem(close);
    const std::string text = outputter.GravimapLines();
    EXPECT_NE(text.find(",M3.5V?,"), std::string::npos) << text;
    EXPECT_EQ(static_cast<const StarInfo&>(*close.GetStar(1)).GetSpectralType(), "M3.5VJ");
    EXPECT_EQ(EstimatorState(), before);
    std::filesystem::remove_all(folder);
}

}  // namespace
