/*
 * Tests the three-step magnitude split of an unresolved pair. ForPair makes a splitter from two
 * star records. ComputeDeltaV derives the V difference from the two Gaia G magnitudes, Split
 * divides the primary's combined V and extra bands between the components, and Apply writes the
 * rounded results into both records. Helpers build stars with V, G and a six-band flux record,
 * read the bands back as fixed-point values, and serialize records to strings so a test can prove
 * nothing changed. The steps must run in the order kCreated, kDeltaKnown, kSplitDone; a refused
 * step leaves both records exactly as they were.
 */
#include "magsplit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "estimatormaker.h"
#include "linereader.h"
#include "zb_errors.h"

namespace {

using zb::Fixed4;
using zb::MagSplitter;
using zb::StarFluxPlus;
using zb::StarInfo;
// Bands fields default to this, so any band a test does not name stays unknown in the record it
// writes.
constexpr Fixed4 kNone = zb::kFixedNone;

// Every test uses this fixture, so the one-time install has happened before the round-trip test
// reads a record back.
class MagSplitterTest : public ::testing::Test {
protected:
    // Reading a star record back needs the estimator maker that start-up installs.
    static void SetUpTestSuite() { zb::InstallEstimationParserMaker(); }
};

// Combined magnitudes of a primary, in ten-thousandths; kNone where unknown.
struct Bands {
    // Values are magnitudes times 10000: 110000 is 11.0.
    Fixed4 b = kNone, rc = kNone, ic = kNone, j = kNone, h = kNone, ks = kNone;
};

// B 11.0, Rc 9.5, Ic 9.0, J 8.0, H 7.5 and Ks 7.0. With the V 10.0 that Star gives, these are the
// seven combined magnitudes in band-index order B, V, Rc, Ic, J, H, Ks.
constexpr Bands kAllBands{110000, 95000, 90000, 80000, 75000, 70000};

// A star with V (none from 90 on) and Gaia G (kNone: no Gaia magnitudes record).
std::unique_ptr<StarInfo> Star(double v, Fixed4 gaiaG) {
    auto star = std::make_unique<StarInfo>();
    // Passing 99.0 (any value from 90 on) leaves the star without V, which is how a secondary with
    // no V of its own is made.
    if (v < 90.0) {
        EXPECT_TRUE(star->SetVisualMagnitude(v));
    }
    if (gaiaG != kNone) {
        // The EXPECTs fail the test if either setter refuses a value, instead of letting a test
        // run on a star that silently lacks V or G.
        EXPECT_TRUE(star->GaiaMagsOrCreate().SetG(gaiaG, 0));
    }
    return star;
}

// FluxesOrCreate makes the flux record even when every field is kNone. Writing Bands{} therefore
// gives a star an empty extra-photometry record, which differs from having none.
void SetBands(StarInfo& star, const Bands& bands) {
    StarFluxPlus& f = star.FluxesOrCreate();
    f.SetB(bands.b);
    f.SetRc(bands.rc);
    f.SetIc(bands.ic);
    f.SetJ(bands.j);
    f.SetH(bands.h);
    f.SetKs(bands.ks);
}

Bands BandsOf(const StarInfo& star) {
    const StarFluxPlus* f = star.GetFluxes();
    // A star without a flux record reads as all kNone, so comparisons still work on it.
    if (f == nullptr) return Bands{};
    return Bands{f->B(), f->Rc(), f->Ic(), f->J(), f->H(), f->Ks()};
}

void ExpectBands(const StarInfo& star, const Bands& expected) {
    // Checked first because BandsOf would return all kNone for a missing record and hide it behind
    // matching kNone expectations.
    ASSERT_TRUE(star.HasFluxes());
    const Bands got = BandsOf(star);
    EXPECT_EQ(got.b, expected.b);
    EXPECT_EQ(got.rc, expected.rc);
    EXPECT_EQ(got.ic, expected.ic);
    EXPECT_EQ(got.j, expected.j);
    EXPECT_EQ(got.h, expected.h);
    EXPECT_EQ(got.ks, expected.ks);
}

// Tests concatenate both stars' records before and after an operation, so any written field shows
// up as a string difference.
std::string Record(const StarInfo& star) {
    std::string out;
    star.WriteToFile(out);
    return out;
}

// Runs the three steps, each expected to succeed.
MagSplitter SplitAndApply(StarInfo& primary, StarInfo& secondary) {
    auto splitter = MagSplitter::ForPair(&primary, &secondary);
    EXPECT_TRUE(splitter.has_value());
    EXPECT_TRUE(splitter->ComputeDeltaV());
    EXPECT_TRUE(splitter->Split());
    EXPECT_TRUE(splitter->Apply());
    return *splitter;
}

// Of these cases, only two distinct ordinary stars produce a splitter, and it starts in kCreated.
// Brown dwarfs on either side, a null pointer and the same star twice are all refused.
TEST_F(MagSplitterTest, PairNeedsTwoDistinctOrdinaryStars) {
    StarInfo a, b;
    zb::BrownDwarfInfo dwarf, dwarf2;
    struct Case {
        const char* what;
        zb::NewStarBase* first;
        zb::NewStarBase* second;
        bool made;
    };
    const std::vector<Case> cases = {
        {"two stars", &a, &b, true},
        {"brown dwarf first", &dwarf, &b, false},
        {"brown dwarf second", &a, &dwarf, false},
        {"two brown dwarfs", &dwarf, &dwarf2, false},
        {"no primary", nullptr, &b, false},
        {"no secondary", &a, nullptr, false},
        {"the same star twice", &a, &a, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto splitter = MagSplitter::ForPair(c.first, c.second);
        // ASSERT ends the loop at the first wrong case, so GetState is never called on an empty
        // optional.
        ASSERT_EQ(splitter.has_value(), c.made);
        if (c.made) {
            EXPECT_EQ(splitter->GetState(), MagSplitter::kCreated);
        }
    }
}

TEST_F(MagSplitterTest, EqualGMakesBothHalvesOfTheLight) {
    // Two equal stars each give half the light: each is 2.5 log10 2 = 2.5 x 0.30103 = 0.752575
    // fainter than the pair, in every band whatever its factor (the difference is 0).
    auto primary = Star(10.0, 98000);
    // The secondary has no V. After Apply its V comes from the split alone.
    auto secondary = Star(99.0, 98000);
    SetBands(*primary, kAllBands);
    auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
    ASSERT_TRUE(splitter);
    ASSERT_TRUE(splitter->ComputeDeltaV());
    EXPECT_EQ(splitter->DeltaV(), 0.0);
    ASSERT_TRUE(splitter->Split());
    EXPECT_TRUE(splitter->VSplit());
    EXPECT_TRUE(splitter->OthersSplit());
    // Indexed by band number, in the same order as kAllBands with V 10.0 second.
    const std::vector<double> combined = {11.0, 10.0, 9.5, 9.0, 8.0, 7.5, 7.0};
    for (int k = 0; k < MagSplitter::kBandCount; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(splitter->PrimaryResult(k), combined[k] + 0.752575, 1e-6);
        EXPECT_NEAR(splitter->SecondaryResult(k), combined[k] + 0.752575, 1e-6);
    }
    ASSERT_TRUE(splitter->Apply());
    // V keeps three decimals (10.752575 -> 10.753), the bands hundredths (x.752575 -> x.75).
    EXPECT_DOUBLE_EQ(primary->GetVisualMagnitude(), 10.753);
    EXPECT_DOUBLE_EQ(secondary->GetVisualMagnitude(), 10.753);
    // Each combined band plus 0.752575, rounded to hundredths: B 11.752575 becomes 11.75, stored
    // as 117500.
    const Bands halves{117500, 102500, 97500, 87500, 82500, 77500};
    ExpectBands(*primary, halves);
    ExpectBands(*secondary, halves);
}

TEST_F(MagSplitterTest, OneMagnitudeInGIsOneAndAQuarterInV) {
    // G 9.8 and 10.8: delta V = 1.0 / 0.8 = 1.25.
    // Worked by hand from the flux sum 10^(-0.4 m) = 10^(-0.4 m1) + 10^(-0.4 (m1 + d)), i.e.
    // m1 = m + 2.5 log10(1 + 10^(-0.4 d)):
    //   V  (d 1.25):        10^-0.5   = 0.316228, log10 1.316228 = 0.119331, x2.5 = 0.298328
    //                       -> 10.298328 and 11.548328.
    //   Ks (d 1.25 x 0.556 = 0.695): 10^-0.278 = 0.527230, log10 1.527230 = 0.183904,
    //                       x2.5 = 0.459761 -> 7.459761 and 8.154761.
    //   The other bands the same way with d = 1.35 (B), 1.17875 (Rc), 0.91875 (Ic),
    //   0.74875 (J), 0.7225 (H).
    auto primary = Star(10.0, 98000);
    // The G difference is 1.0, so delta V is 1.0 / 0.8 = 1.25.
    auto secondary = Star(99.0, 108000);
    SetBands(*primary, kAllBands);
    auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
    ASSERT_TRUE(splitter);
    ASSERT_TRUE(splitter->ComputeDeltaV());
    EXPECT_NEAR(splitter->DeltaV(), 1.25, 1e-12);
    ASSERT_TRUE(splitter->Split());
    struct Expected {
        int band;
        double first, second;
    };
    // The secondary is the primary plus that band's difference: B 11.275129 + 1.35 = 12.625129.
    const std::vector<Expected> expected = {
        {MagSplitter::kB, 11.275129, 12.625129}, {MagSplitter::kV, 10.298328, 11.548328},
        {MagSplitter::kRc, 9.815877, 10.994627}, {MagSplitter::kIc, 9.387613, 10.306363},
        {MagSplitter::kJ, 8.441505, 9.190255},   {MagSplitter::kH, 7.950346, 8.672846},
        {MagSplitter::kKs, 7.459761, 8.154761},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.band);
        EXPECT_NEAR(splitter->PrimaryResult(e.band), e.first, 1e-6);
        EXPECT_NEAR(splitter->SecondaryResult(e.band), e.second, 1e-6);
    }
    ASSERT_TRUE(splitter->Apply());
    EXPECT_DOUBLE_EQ(primary->GetVisualMagnitude(), 10.298);
    EXPECT_DOUBLE_EQ(secondary->GetVisualMagnitude(), 11.548);
    // The primary results rounded to hundredths: B 11.275129 becomes 11.28, stored as 112800. The
    // secondary's values are rounded the same way on the next line.
    ExpectBands(*primary, Bands{112800, 98200, 93900, 84400, 79500, 74600});
    ExpectBands(*secondary, Bands{126300, 109900, 103100, 91900, 86700, 81500});
}

TEST_F(MagSplitterTest, ABandThatWasNotSplitKeepsBothOwnValues) {
    // The primary has no J (nor H): the secondary's own J 9.123 and H 8.5 survive, and its
    // own B gives way to the split one. The primary's missing bands stay missing.
    auto primary = Star(10.0, 98000);
    auto secondary = Star(12.0, 98000);
    // The primary has no J or H, so those two bands cannot be split.
    SetBands(*primary, Bands{110000, 95000, 90000, kNone, kNone, 70000});
    // The secondary brings its own B 13.0, J 9.123 and H 8.5. Of these, only B is replaced by a
    // split value.
    SetBands(*secondary, Bands{130000, kNone, kNone, 91230, 85000, kNone});
    SplitAndApply(*primary, *secondary);
    // Equal G: every split band 0.752575 fainter, rounded to hundredths.
    ExpectBands(*primary, Bands{117500, 102500, 97500, kNone, kNone, 77500});
    ExpectBands(*secondary, Bands{117500, 102500, 97500, 91230, 85000, 77500});
    EXPECT_DOUBLE_EQ(secondary->GetVisualMagnitude(), 10.753);
}

// Star creates no flux record, and that is enough for Split and Apply to refuse. The record
// comparison shows that even V is left alone.
TEST_F(MagSplitterTest, APrimaryWithoutExtraPhotometryIsNotSplit) {
    auto primary = Star(10.0, 98000);
    auto secondary = Star(12.0, 108000);
    // Records are taken before ForPair, so the check also covers anything the constructor or
    // ComputeDeltaV might write.
    const std::string before = Record(*primary) + Record(*secondary);
    auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
    ASSERT_TRUE(splitter);
    ASSERT_TRUE(splitter->ComputeDeltaV());
    EXPECT_FALSE(splitter->Split());
    EXPECT_FALSE(splitter->Apply());
    EXPECT_EQ(Record(*primary) + Record(*secondary), before);
    EXPECT_FALSE(secondary->HasFluxes());
}

TEST_F(MagSplitterTest, OnlyVKnownSplitsVAndGivesTheSecondaryNoExtraPhotometry) {
    auto primary = Star(10.0, 98000);
    auto secondary = Star(99.0, 98000);
    // An empty flux record: V is the only band that can be split.
    SetBands(*primary, Bands{});
    auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
    ASSERT_TRUE(splitter);
    ASSERT_TRUE(splitter->ComputeDeltaV());
    ASSERT_TRUE(splitter->Split());
    EXPECT_TRUE(splitter->VSplit());
    EXPECT_FALSE(splitter->OthersSplit());
    // 99.999 is what the result accessors give for a band that was not split.
    EXPECT_EQ(splitter->PrimaryResult(MagSplitter::kJ), 99.999);
    EXPECT_EQ(splitter->SecondaryResult(MagSplitter::kJ), 99.999);
    ASSERT_TRUE(splitter->Apply());
    EXPECT_DOUBLE_EQ(primary->GetVisualMagnitude(), 10.753);
    EXPECT_DOUBLE_EQ(secondary->GetVisualMagnitude(), 10.753);
    // With no split extra band, Apply gives the secondary no flux record at all. The primary keeps
    // its empty one.
    EXPECT_FALSE(secondary->HasFluxes());
    ExpectBands(*primary, Bands{});
}

TEST_F(MagSplitterTest, AMissingVIsNotSplitButTheOtherBandsAre) {
    // Neither star has V, but the primary's J 8.0 still splits: 8.752575 is rounded to 8.75
    // (87500) on both stars.
    auto primary = Star(99.0, 98000);
    auto secondary = Star(99.0, 98000);
    SetBands(*primary, Bands{kNone, kNone, kNone, 80000, kNone, kNone});
    SplitAndApply(*primary, *secondary);
    EXPECT_FALSE(primary->HasVisualMagnitude());
    EXPECT_FALSE(secondary->HasVisualMagnitude());
    ExpectBands(*primary, Bands{kNone, kNone, kNone, 87500, kNone, kNone});
    ExpectBands(*secondary, Bands{kNone, kNone, kNone, 87500, kNone, kNone});
}

// Each case makes G unusable on one side. In the shown cases a G of 95.0 or 90.01 counts as
// unusable, the same as an absent G. ComputeDeltaV then fails and the state stays kCreated.
TEST_F(MagSplitterTest, WithoutAUsableGOnEitherSideNothingIsWritten) {
    struct Case {
        const char* what;
        Fixed4 primaryG, secondaryG;
        bool primaryRecordWithoutG;
    };
    const std::vector<Case> cases = {
        {"primary without Gaia magnitudes", kNone, 98000, false},
        {"secondary without Gaia magnitudes", 98000, kNone, false},
        {"primary record without G", kNone, 98000, true},
        {"primary G above 90", 950000, 98000, false},
        {"secondary G above 90", 98000, 900100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto primary = Star(10.0, kNone);
        auto secondary = Star(12.0, kNone);
        if (c.primaryG != kNone) primary->GaiaMagsOrCreate().SetG(c.primaryG, 0);
        // GaiaMagsOrCreate with no SetG leaves a Gaia record that holds no G.
        if (c.primaryRecordWithoutG) primary->GaiaMagsOrCreate();
        if (c.secondaryG != kNone) secondary->GaiaMagsOrCreate().SetG(c.secondaryG, 0);
        SetBands(*primary, kAllBands);
        const std::string before = Record(*primary) + Record(*secondary);
        auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
        ASSERT_TRUE(splitter);
        EXPECT_FALSE(splitter->ComputeDeltaV());
        EXPECT_EQ(splitter->GetState(), MagSplitter::kCreated);
        EXPECT_FALSE(splitter->Split());
        EXPECT_FALSE(splitter->Apply());
        EXPECT_EQ(Record(*primary) + Record(*secondary), before);
        EXPECT_FALSE(secondary->HasFluxes());
    }
}

// A second Apply on the returned copy writes the same rounded values, so the records are
// byte-identical to the first time.
TEST_F(MagSplitterTest, ApplyingTwiceWritesTheSameValues) {
    auto primary = Star(10.0, 98000);
    auto secondary = Star(99.0, 108000);
    SetBands(*primary, kAllBands);
    MagSplitter splitter = SplitAndApply(*primary, *secondary);
    const std::string once = Record(*primary) + Record(*secondary);
    EXPECT_TRUE(splitter.Apply());
    EXPECT_EQ(Record(*primary) + Record(*secondary), once);
    EXPECT_DOUBLE_EQ(primary->GetVisualMagnitude(), 10.298);
    EXPECT_DOUBLE_EQ(secondary->GetVisualMagnitude(), 11.548);
}

// Each step refuses until the previous one has succeeded. After Apply, new ComputeDeltaV and Split
// calls are refused, so already split values are never divided again. A repeated Apply still
// succeeds and leaves the state at kSplitDone.
TEST_F(MagSplitterTest, StepsRunOnlyInOrder) {
    auto primary = Star(10.0, 98000);
    auto secondary = Star(99.0, 108000);
    SetBands(*primary, kAllBands);
    const std::string before = Record(*primary) + Record(*secondary);
    auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
    ASSERT_TRUE(splitter);
    EXPECT_FALSE(splitter->Split());  // no difference yet
    EXPECT_FALSE(splitter->Apply());
    EXPECT_EQ(splitter->GetState(), MagSplitter::kCreated);
    ASSERT_TRUE(splitter->ComputeDeltaV());
    EXPECT_FALSE(splitter->Apply());  // not split yet
    EXPECT_EQ(splitter->GetState(), MagSplitter::kDeltaKnown);
    EXPECT_EQ(Record(*primary) + Record(*secondary), before);
    ASSERT_TRUE(splitter->Split());
    EXPECT_EQ(splitter->GetState(), MagSplitter::kSplitDone);
    ASSERT_TRUE(splitter->Apply());
    // Once applied the primary holds split values: neither a new difference nor a second
    // split may divide them again.
    const std::string applied = Record(*primary) + Record(*secondary);
    EXPECT_FALSE(splitter->ComputeDeltaV());
    EXPECT_FALSE(splitter->Split());
    EXPECT_TRUE(splitter->Apply());
    EXPECT_EQ(Record(*primary) + Record(*secondary), applied);
    EXPECT_EQ(splitter->GetState(), MagSplitter::kSplitDone);
}

TEST_F(MagSplitterTest, SplitBandRefusesAnUnknownMagnitude) {
    auto primary = Star(10.0, 98000);
    auto secondary = Star(99.0, 98000);
    auto splitter = MagSplitter::ForPair(primary.get(), secondary.get());
    ASSERT_TRUE(splitter);
    ASSERT_TRUE(splitter->ComputeDeltaV());
    // A combined magnitude of exactly 90.0 still splits: with delta 0 it gives 90.752575.
    EXPECT_TRUE(splitter->SplitBand(MagSplitter::kH, 90.0));  // 90.0 still counts
    EXPECT_NEAR(splitter->PrimaryResult(MagSplitter::kH), 90.752575, 1e-6);
    // Just above 90 is refused, and both results of that band go back to 99.999.
    EXPECT_FALSE(splitter->SplitBand(MagSplitter::kH, 90.001));
    EXPECT_EQ(splitter->PrimaryResult(MagSplitter::kH), 99.999);
    EXPECT_EQ(splitter->SecondaryResult(MagSplitter::kH), 99.999);
    // Index 7, one past the last band, and -1 both throw.
    EXPECT_THROW(splitter->SplitBand(7, 10.0), zb::AssertionFailure);
    EXPECT_THROW(splitter->SplitBand(-1, 10.0), zb::AssertionFailure);
}

TEST_F(MagSplitterTest, AResultTheRecordCannotHoldLeavesThatValueAlone) {
    // G 5.0 and 40.0: delta V = 35 / 0.8 = 43.75, so the secondary's V would be about
    // 10 + 43.75 = 53.75 (beyond V's 36) and its B about 11 + 47.25 = 58.25 (beyond the
    // 40.0 a band holds). The primary keeps nearly all the light: 10.000 and 11.00.
    auto primary = Star(10.0, 50000);
    // G 5.0 and 40.0 give a delta V of 43.75.
    auto secondary = Star(20.0, 400000);
    SetBands(*primary, Bands{110000, kNone, kNone, kNone, kNone, kNone});
    SetBands(*secondary, Bands{150000, kNone, kNone, kNone, kNone, kNone});
    // Apply still succeeds. Any result outside what the record can hold is skipped, so the
    // secondary keeps its own V 20.0 and B 15.0. The primary's results round to the values it
    // already had.
    SplitAndApply(*primary, *secondary);
    EXPECT_DOUBLE_EQ(primary->GetVisualMagnitude(), 10.0);
    EXPECT_DOUBLE_EQ(secondary->GetVisualMagnitude(), 20.0);
    ExpectBands(*primary, Bands{110000, kNone, kNone, kNone, kNone, kNone});
    ExpectBands(*secondary, Bands{150000, kNone, kNone, kNone, kNone, kNone});
}

TEST_F(MagSplitterTest, SplitComponentsWriteAndReadBackUnchanged) {
    auto primary = Star(10.0, 98000);
    auto secondary = Star(99.0, 108000);
    SetBands(*primary, kAllBands);
    SplitAndApply(*primary, *secondary);
    // Each split star is written, read back through ReadStarRecord and written again, and the two
    // texts must match.
    for (const StarInfo* star : {primary.get(), secondary.get()}) {
        const std::string written = Record(*star);
        zb::TextLines lines(written);
        const auto back = zb::ReadStarRecord(lines);
        ASSERT_TRUE(back);
        // The reader's result is cast to StarInfo. A dynamic_cast on a reference throws if the
        // result is some other kind of object.
        EXPECT_EQ(Record(dynamic_cast<const StarInfo&>(*back)), written);
        // A direct field check on top of the text check, so a split Ks that survives as text but
        // not as a value would also fail.
        EXPECT_EQ(BandsOf(dynamic_cast<const StarInfo&>(*back)).ks, BandsOf(*star).ks);
    }
}

}  // namespace
