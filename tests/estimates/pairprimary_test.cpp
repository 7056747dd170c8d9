// The primary of an unresolved pair: taking the companion's light out of its magnitudes and
// putting the saved inputs back.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physestimates.h"
#include "starestimator.h"
#include "starfluxplus.h"
#include "utilities.h"
#include "whitedwarf.h"
#include "zb_errors.h"

namespace {

using zb::EstimationParser;
using zb::RealToFixed;
using zb::StarFluxPlus;

constexpr double kNone = 999.0;
// At 100 mas the distance modulus is 0: apparent magnitudes are absolute ones.
constexpr double kTenParsecs = 100.0;

struct Bands {
    double b = kNone;
    double ic = kNone;
    double j = kNone;
    double h = kNone;
    double ks = kNone;
};

StarFluxPlus Record(const Bands& m) {
    StarFluxPlus r;
    if (m.b < 90) r.SetB(RealToFixed(m.b));
    if (m.ic < 90) r.SetIc(RealToFixed(m.ic));
    if (m.j < 90) r.SetJ(RealToFixed(m.j));
    if (m.h < 90) r.SetH(RealToFixed(m.h));
    if (m.ks < 90) r.SetKs(RealToFixed(m.ks));
    return r;
}

void Load(EstimationParser& e, const std::string& type, double v, const Bands& m, double parallax = kTenParsecs) {
    const StarFluxPlus r = Record(m);
    e.SetFromStarData(v, parallax, type, false, 0, &r);
}

// An M3.5 dwarf pair at 10 pc with every band known.
const Bands kPairBands = {.b = 11.5, .ic = 7.3, .j = 6.3, .h = 5.7, .ks = 5.45};

struct Snapshot {
    double v, ks, j, b, h, ic;
    std::string type, vLum, lum, radius, mass, teff;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const EstimationParser& e) {
    return {e.AbsoluteV(),      e.AbsoluteKs(),  e.AbsoluteJ(),      e.AbsoluteB(),
            e.AbsoluteH(),      e.AbsoluteIc(),  e.SpectralTypeText(), e.VLuminosityText(),
            e.LuminosityText(), e.RadiusText(),  e.MassText(),         e.TeffText()};
}

class PairPrimary : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::InitMDwarfMassGrid(); }
};

TEST(PairMarker, StripTable) {
    struct Case {
        const char* text;
        const char* after;
        bool changed;
    };
    const std::vector<Case> cases = {
        {"M3.5VJ", "M3.5V", true}, {"M3VJ?", "M3V?", true}, {"JJ", "J", true},   {"J?", "?", true},
        {"J", "J", false},         {"", "", false},         {"?", "?", false},   {"M3V", "M3V", false},
        {"M3V?", "M3V?", false},   {"M3JV", "M3JV", false}, {"K0VJ??", "K0VJ??", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EstimationParser e;
        e.SetFromAbsoluteV(10.0, c.text, false, 0);
        ASSERT_EQ(e.SpectralTypeText(), c.text);
        EXPECT_EQ(e.StripPairMarker(), c.changed);
        EXPECT_EQ(e.SpectralTypeText(), c.after);
    }
}

// A ratio r makes every known magnitude 2.5 log10 r fainter: 10 gives 2.5, 100 gives 5 and
// 0.1 gives -2.5; the V luminosity follows V (2.5 mag fainter is a tenth of the light).
TEST_F(PairPrimary, ScaleByLuminosityRatioShiftsEveryKnownBand) {
    struct Case {
        double ratio;
        double shift;
    };
    for (const Case& c : std::vector<Case>{{10.0, 2.5}, {100.0, 5.0}, {0.1, -2.5}}) {
        SCOPED_TRACE(c.ratio);
        EstimationParser e;
        Load(e, "M3.5VJ", 10.0, {.ic = 7.3, .j = 6.3, .ks = 5.45});
        const double vLum = e.VLuminosity();
        EXPECT_TRUE(e.ScaleByLuminosityRatio(c.ratio, false));
        EXPECT_NEAR(e.AbsoluteV(), 10.0 + c.shift, 1e-12);
        EXPECT_NEAR(e.AbsoluteIc(), 7.3 + c.shift, 1e-12);
        EXPECT_NEAR(e.AbsoluteJ(), 6.3 + c.shift, 1e-12);
        EXPECT_NEAR(e.AbsoluteKs(), 5.45 + c.shift, 1e-12);
        EXPECT_EQ(e.AbsoluteB(), kNone);
        EXPECT_EQ(e.AbsoluteH(), kNone);
        EXPECT_NEAR(e.VLuminosity() / vLum, std::pow(10.0, -c.shift / 2.5), 1e-12);
        EXPECT_EQ(e.SpectralTypeText(), "M3.5VJ");
    }
    EstimationParser unknown;
    unknown.SetFromAbsoluteV(kNone, "M3V", false, 0);
    EXPECT_FALSE(unknown.ScaleByLuminosityRatio(2.0, true));
    EXPECT_EQ(unknown.AbsoluteV(), kNone);
}

// Scaling by 10 makes every absolute magnitude 2.5 fainter: the same as the same apparent
// magnitudes at sqrt(10) times the parallax. The estimates must match that star's, H
// included: this M dwarf's J-Ks (1.1) is outside the V-J calibration, so its luminosity comes
// from absolute H.
TEST_F(PairPrimary, ScaledPrimaryMatchesTheSameMagnitudesNearer) {
    const Bands bands = {.j = 8.3, .h = 7.5, .ks = 7.2};
    EstimationParser scaled;
    Load(scaled, "M4V", 11.5, bands);
    scaled.ScaleByLuminosityRatio(10.0, true);
    EstimationParser nearer;
    Load(nearer, "M4V", 11.5, bands, kTenParsecs * std::sqrt(10.0));
    ASSERT_GT(nearer.Luminosity(), 0.0);
    EXPECT_NEAR(scaled.AbsoluteH(), 10.0, 1e-12);
    EXPECT_NEAR(scaled.AbsoluteH(), nearer.AbsoluteH(), 1e-9);
    EXPECT_NEAR(scaled.Luminosity() / nearer.Luminosity(), 1.0, 1e-9);
    EXPECT_NEAR(scaled.Radius() / nearer.Radius(), 1.0, 1e-9);
    EXPECT_NEAR(scaled.Mass() / nearer.Mass(), 1.0, 1e-9);
}

// Below a ratio of 1.3 the pair marker goes; from 1.3 on every "J" becomes "?". The shifts are
// 2.5 log10 r: 0.1979531 for 1.2, 0.2848584 for 1.3, 0.6968840 for 1.9.
TEST_F(PairPrimary, ScalePrimaryMarksTheTypeAndKeepsTheInputs) {
    struct Case {
        const char* type;
        double ratio;
        double shift;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"M3.5VJ", 1.2, 0.1979531, "M3.5V"},
        {"M3.5VJ", 1.3, 0.2848584, "M3.5V?"},
        {"M3.5VJ", 1.9, 0.6968840, "M3.5V?"},
        {"M3VJ?", 1.2, 0.1979531, "M3V?"},
        {"M3VJ?", 1.9, 0.6968840, "M3V??"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.ratio));
        EstimationParser e;
        Load(e, c.type, 10.0, kPairBands);
        const Snapshot before = Take(e);
        e.ScalePrimary(c.ratio);
        EXPECT_EQ(e.SpectralTypeText(), c.after);
        EXPECT_NEAR(e.AbsoluteV(), 10.0 + c.shift, 1e-6);
        EXPECT_NEAR(e.AbsoluteH(), 5.7 + c.shift, 1e-6);
        EXPECT_NE(e.LuminosityText(), before.lum);  // re-estimated
        e.RestoreInputs(true);
        EXPECT_EQ(Take(e), before);
    }
}

// Primary V 10.0 at 10 pc. What remains after a companion of absolute V c is
// -2.5 log10(10^-4 - 10^(-0.4 c)), worked out by hand:
//   c 11.0: 10.5512021, gap 0.4488 (marker "?");  c 15.0: 10.0109120, gap 4.989 (marker off);
//   c 10.76: 10.7452004, gap 0.0148 (marker off).
// At 1000 mas the distance modulus is -5, so an apparent 6.0 is an absolute 11.0.
TEST_F(PairPrimary, SubtractCompanionAccepts) {
    struct Case {
        double companion;
        double parallax;
        double remains;
        const char* after;
    };
    const std::vector<Case> cases = {
        {11.0, kTenParsecs, 10.5512021, "M3.5V?"},
        {6.0, 1000.0, 10.5512021, "M3.5V?"},
        {15.0, kTenParsecs, 10.0109120, "M3.5V"},
        {10.76, kTenParsecs, 10.7452004, "M3.5V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.companion);
        EstimationParser e;
        Load(e, "M3.5VJ", 10.0, kPairBands);
        const double lum = e.Luminosity();
        ASSERT_GT(lum, 0.0);
        EXPECT_TRUE(e.SubtractCompanion(c.companion, c.parallax, true));
        const double shift = c.remains - 10.0;
        EXPECT_NEAR(e.AbsoluteV(), c.remains, 1e-6);
        EXPECT_NEAR(e.AbsoluteKs(), 5.45 + shift, 1e-6);
        EXPECT_NEAR(e.AbsoluteB(), 11.5 + shift, 1e-6);
        EXPECT_NEAR(e.AbsoluteJ(), 6.3 + shift, 1e-6);
        EXPECT_NEAR(e.AbsoluteH(), 5.7 + shift, 1e-6);
        EXPECT_NEAR(e.AbsoluteIc(), 7.3 + shift, 1e-6);
        EXPECT_EQ(e.SpectralTypeText(), c.after);
        EXPECT_LT(e.Luminosity(), lum);
    }
}

// Refused: the companion not fainter than V (10.0, 9.0), brighter than what would remain
// (10.5 leaves 11.08), or no V at all. Nothing changes.
TEST_F(PairPrimary, SubtractCompanionRefuses) {
    for (double companion : {10.0, 9.0, 10.5}) {
        SCOPED_TRACE(companion);
        EstimationParser e;
        Load(e, "M3.5VJ", 10.0, kPairBands);
        const Snapshot before = Take(e);
        EXPECT_FALSE(e.SubtractCompanion(companion, kTenParsecs, true));
        EXPECT_EQ(Take(e), before);
    }
    EstimationParser noV;
    Load(noV, "M3.5VJ", kNone, kPairBands);
    const Snapshot before = Take(noV);
    EXPECT_FALSE(noV.SubtractCompanion(12.0, kTenParsecs, true));
    EXPECT_EQ(Take(noV), before);
}

TEST_F(PairPrimary, RatioAndParallaxMustBePositive) {
    EstimationParser e;
    Load(e, "M3.5VJ", 10.0, kPairBands);
    EXPECT_THROW(e.ScaleByLuminosityRatio(0.0, false), zb::AssertionFailure);
    EXPECT_THROW(e.ScaleByLuminosityRatio(-2.0, false), zb::AssertionFailure);
    EXPECT_THROW(e.SubtractCompanion(12.0, 0.0, false), zb::AssertionFailure);
    EXPECT_THROW(e.SubtractCompanion(12.0, -10.0, false), zb::AssertionFailure);
    EXPECT_NEAR(e.AbsoluteV(), 10.0, 1e-12);
}

// Save, change by any of the pair operations, restore: the primary is back exactly, every
// absolute magnitude, the type text and each estimate text.
TEST_F(PairPrimary, SaveChangeRestoreGivesThePrimaryBack) {
    struct Case {
        const char* name;
        void (*change)(EstimationParser&);
    };
    const std::vector<Case> cases = {
        {"scale 10", [](EstimationParser& e) { e.ScaleByLuminosityRatio(10.0, true); }},
        {"scale primary 1.2", [](EstimationParser& e) { e.ScalePrimary(1.2); }},
        {"scale primary 1.9", [](EstimationParser& e) { e.ScalePrimary(1.9); }},
        {"subtract 11", [](EstimationParser& e) { e.SubtractCompanion(11.0, kTenParsecs, true); }},
        {"subtract 15", [](EstimationParser& e) { e.SubtractCompanion(15.0, kTenParsecs, true); }},
        {"strip", [](EstimationParser& e) { e.StripPairMarker(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EstimationParser e;
        Load(e, "M3.5VJ", 10.0, kPairBands);
        ASSERT_GT(e.Luminosity(), 0.0);
        const Snapshot before = Take(e);
        e.SaveInputs();
        c.change(e);
        EXPECT_NE(Take(e), before);
        e.RestoreInputs(true);
        EXPECT_EQ(Take(e), before);
    }
}

}  // namespace
