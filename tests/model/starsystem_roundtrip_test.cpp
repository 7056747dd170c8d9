// Records written after each system operation, and at the edges of each value, must read back
// and write again byte for byte: one unreadable record stops the whole list from loading.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "df_strings.h"
#include "gaiadr2base.h"
#include "namingtables.h"
#include "starsystem.h"
#include "zb_errors.h"
#include "test_support.h"

namespace {

using zb::BrownDwarfInfo;
using zb::StarInfo;
using zb::StarSystem;

class SystemRoundTripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
};

using zbtest::Written;
// A reference to the support reader, so ExpectStable and every test call ReadSystem under a short
// name.
constexpr auto& Read = zbtest::ReadSystem;

// Write, read, write again: the same bytes.
void ExpectStable(const StarSystem& sys) {
    // The first write is the reference text. It is also streamed into the failure message below,
    // so a broken record can be seen.
    const std::string first = Written(sys);
    std::unique_ptr<StarSystem> back;
    // If this assertion fails, it returns from this helper only. That skips the dereference of the
    // null back, but the calling test keeps running.
    ASSERT_NO_THROW(back = Read(first)) << first;
    // Catches a reader that drops or adds components while still producing some text.
    EXPECT_EQ(back->StarCount(), sys.StarCount());
    // The copy that was read must write the very same bytes, or the next load of the list would
    // see a different record.
    EXPECT_EQ(Written(*back), first);
}

// A triple with every optional part somewhere: names on the system and on A, a brown dwarf,
// a component with its own position and extra data, a fainter member, clusters and texts.
std::unique_ptr<StarSystem> MakeTriple(int id) {
    // The false makes the first component a star, so GetStar(1) can be cast to StarInfo below. The
    // same argument set to true makes it a brown dwarf.
    auto sys = std::make_unique<StarSystem>(id, false);
    // Quotes, blanks at both ends and a multi-byte character in one name, so the system line's
    // text handling must preserve every byte.
    EXPECT_TRUE(sys->SetMainName(" Test \"Triple\" é "));
    EXPECT_TRUE(sys->GetNames()->Add("Gl 820"));
    EXPECT_TRUE(sys->GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    EXPECT_TRUE(sys->GetLocation()->SetParallax(286.0, 0.6));
    // The CR LF break in the notes must survive as a line of its own in the record.
    sys->SetNotes("line one\r\nline two");
    // This cast is sound only because the constructor was given false.
    auto& a = static_cast<StarInfo&>(*sys->GetStar(1));
    EXPECT_TRUE(a.SetSpectralType("K5V"));
    EXPECT_TRUE(a.SetVisualMagnitude(5.21));
    EXPECT_TRUE(a.SetArityIndex(2));
    EXPECT_TRUE(a.SetFainterMagnitudeText("7.5"));
    EXPECT_TRUE(a.NamesOrCreate().SetProperName("Little One"));
    EXPECT_TRUE(a.GetNames()->Add("LHS 1"));
    // The notes begin with the words the record uses as the brown-dwarf kind label, so the reader
    // must keep component kinds apart from note text.
    a.SetNotes("Brown Dwarf?. bright");
    BrownDwarfInfo& b = sys->AddBrownDwarf();
    EXPECT_TRUE(b.SetSpectralType("T8"));
    EXPECT_TRUE(b.SetMass("35", "5"));
    StarInfo& c = sys->AddStar();
    EXPECT_TRUE(c.SetSpectralType("M3.5V"));
    EXPECT_TRUE(c.SetVisualMagnitude(12.03));
    // Passing false leaves the copy unmarked, so C's position counts as its own even after the
    // edits below.
    c.SetLocationCopy(sys->GetLocation(), false);
    EXPECT_TRUE(c.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 55.260", "+38 44 31.40"));
    EXPECT_TRUE(c.GetLocation()->SetParallax(285.9, 0.5));
    EXPECT_TRUE(c.ExtraDataOrCreate().SetMass("0.3", "0.02"));
    EXPECT_TRUE(c.NamesOrCreate().Add("LHS 2"));
    sys->AddCluster("Hyades");
    // The CR LF inside the political status is written as the line-break marker on the extra line.
    EXPECT_TRUE(sys->SetPoliticalStatus("Free\r\nstate"));
    EXPECT_TRUE(sys->SetVexlorName("Vex"));
    // Called after every position is set, so the averager and any linked parallaxes are current
    // before the system is first written.
    sys->ParallaxChanged(0);
    return sys;
}

// Barnard's star as a stored Gaia DR2 line holds it, with a variability type.
zb::GaiaDR2Star Barnard() { return zbtest::BarnardGaiaDR2("BYDra"); }

// Each case builds a fresh triple with ID 42 and applies one operation. Then the system, and every
// system the operation produced, must write, read and write again unchanged.
TEST_F(SystemRoundTripTest, EveryOperationLeavesReadableRecords) {
    struct Case {
        const char* name;
        // The vector collects the systems the operation creates, such as split-off parts, so the
        // loop checks them too.
        std::function<void(StarSystem&, std::vector<std::unique_ptr<StarSystem>>&)> op;
    };
    const std::vector<Case> cases{
        {"merge", [](StarSystem& s, auto&) { auto other = MakeTriple(77); ASSERT_TRUE(s.MergeFrom(*other)); }},
        {"merge into single", [](StarSystem& s, auto&) {
             // Merges the triple into a fresh one-star system, whose ID 78 keeps it apart from the
             // source.
             auto single = std::make_unique<StarSystem>(78, false);
             ASSERT_TRUE(single->MergeFrom(s));
             // The emptied source is freed by its caller; a star keeps it writable here.
             s.AppendStar(std::make_unique<StarInfo>());
             // The merged system is checked here, since this case puts nothing in made.
             ExpectStable(*single);
         }},
        {"split off 2", [](StarSystem& s, auto& made) { made.push_back(s.SplitOffStar(2, 90)); }},
        {"split off 3", [](StarSystem& s, auto& made) { made.push_back(s.SplitOffStar(3, 91)); }},
        {"convert 1", [](StarSystem& s, auto&) { ASSERT_TRUE(s.ConvertToBrownDwarf(0)); }},
        {"convert 3", [](StarSystem& s, auto&) { ASSERT_TRUE(s.ConvertToBrownDwarf(2)); }},
        {"swap 1", [](StarSystem& s, auto&) { ASSERT_TRUE(s.SwapStarWithNext(1)); }},
        {"swap 2", [](StarSystem& s, auto&) { ASSERT_TRUE(s.SwapStarWithNext(2)); }},
        {"remove 1", [](StarSystem& s, auto&) { ASSERT_TRUE(s.RemoveStar(1)); }},
        {"remove 3", [](StarSystem& s, auto&) { ASSERT_TRUE(s.RemoveStar(3)); }},
        {"remove 2 and 2", [](StarSystem& s, auto&) { ASSERT_TRUE(s.RemoveStar(2)); ASSERT_TRUE(s.RemoveStar(2)); }},
        {"gaia match 1", [](StarSystem& s, auto&) { ASSERT_TRUE(s.ApplyGaiaDR2Match(1, Barnard(), false)); }},
        {"gaia match 2", [](StarSystem& s, auto&) { ASSERT_TRUE(s.ApplyGaiaDR2Match(2, Barnard(), true)); }},
        {"gaia mags 3", [](StarSystem& s, auto&) { ASSERT_TRUE(s.ApplyGaiaDR2MagsAndIDs(3, Barnard())); }},
        {"extract and re-append", [](StarSystem& s, auto& made) {
             // The target starts with its own default component, so the extracted stars follow it.
             auto target = std::make_unique<StarSystem>(92, false);
             for (auto& star : s.ExtractStars()) target->AppendStar(std::move(star));
             // As in the merge case, the emptied source gets a new star before the loop writes it.
             s.AppendStar(std::make_unique<StarInfo>());
             made.push_back(std::move(target));
         }},
    };
    for (const Case& c : cases) {
        // Names the case in every failure raised below, including those inside ExpectStable.
        SCOPED_TRACE(c.name);
        auto sys = MakeTriple(42);
        std::vector<std::unique_ptr<StarSystem>> made;
        c.op(*sys, made);
        ExpectStable(*sys);
        for (const auto& other : made) {
            // A null system from SplitOffStar ends the test instead of dereferencing it.
            ASSERT_NE(other, nullptr);
            ExpectStable(*other);
        }
    }
}

// Cluster names at the edges of the quoted list: empty, blanks at the ends, quotes alone.
TEST_F(SystemRoundTripTest, ClusterNamesAtTheEdgesRoundTrip) {
    // Each inner list is one system's cluster names, in the order they are added. The lists cover
    // blanks at the ends, lone quotes, the comma, a tab and multi-byte bytes.
    const std::vector<std::vector<std::string>> lists{{" lead"}, {"trail "}, {"\"\""}, {"\""}, {"a\"b"}, {" "}, {"", " "},
        {"x,y"}, {"\xC2\x85"}, {"$#@!#"}, {"\t"}, {"é"}, {"a", ""}, {"\"a\";b"}};
    for (const auto& list : lists) {
        StarSystem sys(9, false);
        for (const auto& n : list) sys.AddCluster(n);
        // The written record is printed with any failure for this list.
        SCOPED_TRACE(Written(sys));
        auto back = Read(Written(sys));
        // The counts are compared first, so the name comparison never runs on an absent list.
        ASSERT_EQ(back->ClusterCount(), sys.ClusterCount());
        // The optional list is dereferenced only when the source has clusters.
        if (sys.ClusterCount() > 0) {
            EXPECT_EQ(*back->ClusterNames(), *sys.ClusterNames());
        }
        ExpectStable(sys);
    }
}

// Values at the bounds of their setters, and texts that are hard for the record lines.
TEST_F(SystemRoundTripTest, ValuesAtTheirBoundsRoundTrip) {
    StarSystem sys(9, false);
    auto& a = static_cast<StarInfo&>(*sys.GetStar(1));
    // The value rounds to zero at the three decimals the record writes, so the sign it comes out
    // with must be the same on every write.
    ASSERT_TRUE(a.SetVisualMagnitude(-0.0004));
    ASSERT_TRUE(a.SetArityIndex(2));
    ASSERT_TRUE(a.SetFainterMagnitudeText("0.8"));
    ASSERT_TRUE(a.SetSpectralType("  M5 é\"x\"  "));
    // Stability is checked after each addition, so a failure points at the component just added.
    ExpectStable(sys);
    StarInfo& b = sys.AddStar();
    // Together with -41 below, 36 marks the bounds that this test expects the magnitude setter to
    // accept.
    ASSERT_TRUE(b.SetVisualMagnitude(36));
    ASSERT_TRUE(b.SetArityIndex(6));
    ASSERT_TRUE(b.SetFainterMagnitudeText("36.8"));
    ExpectStable(sys);
    StarInfo& c = sys.AddStar();
    ASSERT_TRUE(c.SetVisualMagnitude(-41));
    ASSERT_TRUE(c.SetArityIndex(3));
    ASSERT_TRUE(c.SetFainterMagnitudeText("-0.04"));
    ExpectStable(sys);
    BrownDwarfInfo& d = sys.AddBrownDwarf();
    // Blanks around the mass and an exponent in its error must read back as the same text.
    ASSERT_TRUE(d.SetMass(" 99.99 ", "1e3"));
    ExpectStable(sys);
    ASSERT_TRUE(d.SetMass("+5", ".5"));
    ExpectStable(sys);
    // Checks the system notes with a lone CR, a lone LF and the line-break marker itself.
    sys.SetNotes(" lead\rlone\ncr $#@!# end ");
    ExpectStable(sys);
    a.SetNotes("\r\n\r\n");
    ExpectStable(sys);
    // This is the largest 32-bit int. The reader refuses one more.
    ASSERT_TRUE(sys.SetFlamsteedNumber(2147483647));
    ASSERT_TRUE(sys.SetBayerIndex(zb::kBayerLetterCount));
    ExpectStable(sys);
}


// A damaged record either fails with the reader's message or reads into a system whose
// record reads back the same: never another error, never a record that cannot be reread.
TEST_F(SystemRoundTripTest, DamagedRecordsFailCleanlyOrReadBackStable) {
    // Fluxes and Gaia magnitudes are created on C, so their lines also appear in the record that
    // gets damaged.
    auto sys = MakeTriple(42);
    auto& c = static_cast<StarInfo&>(*sys->GetStar(3));
    c.FluxesOrCreate();
    c.GaiaMagsOrCreate();
    const std::string base = Written(*sys);
    // The pieces are separators, kind labels, markers, boolean words, blanks and numbers just past
    // their limits.
    const std::vector<std::string> pieces{";", "\r\n", "", "N", "-", "+", "9", "0", "99.9", "True", "False", "***", "###",
                                          "\"", "1e308", "-41", "36.0001", "Star", "Brown Dwarf", "2147483648", "-1", " ", "nan", "inf", "T"};
    // The fixed seed makes every run produce the same damaged texts, so any failure repeats.
    std::mt19937 rng(7);
    int failures = 0;
    int readOk = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        // Each round makes one to three edits.
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            // The text stays far longer than zero, since each edit removes at most five
            // characters. That keeps the modulo defined.
            const std::size_t at = rng() % text.size();
            const std::size_t len = rng() % 6;
            // The length is clipped so a replacement never runs past the end. A length of 0
            // inserts the piece without removing anything.
            text.replace(at, std::min(len, text.size() - at), pieces[rng() % pieces.size()]);
        }
        std::unique_ptr<StarSystem> back;
        try {
            back = Read(text);
        } catch (const zb::FormatError&) {
            continue;
        } catch (const std::exception& e) {
            if (++failures < 5) ADD_FAILURE() << "other exception " << e.what() << " for\n" << text;
            continue;
        }
        ++readOk;
        // Whatever the reader made of the damaged text must now hold a record that reads and
        // rewrites unchanged.
        const std::string once = Written(*back);
        std::unique_ptr<StarSystem> again;
        try {
            again = Read(once);
        } catch (const std::exception& e) {
            if (++failures < 5) ADD_FAILURE() << "rewrite unreadable: " << e.what() << "\nfrom\n" << text << "\nwritten\n" << once;
            continue;
        }
        if (Written(*again) != once && ++failures < 5) ADD_FAILURE() << "not stable\n" << once << "\n---\n" << Written(*again);
    }
    EXPECT_EQ(failures, 0);
    // Some damaged records must read, or the stability check above tested nothing.
    EXPECT_GT(readOk, 100);
}


// Estimates from every kind of spectral type at extreme magnitudes and parallaxes never throw
// and never change what is written.
TEST_F(SystemRoundTripTest, EstimatesAtExtremesNeitherThrowNorChangeTheRecord) {
    int n = 0;
    // There are 5 magnitudes, 18 types, 7 parallaxes and 2 flux settings, so 1260 combinations in
    // all, minus any parallaxes the setter refuses.
    for (double v : {-41.0, -5.0, 0.0, 15.0, 36.0}) {
        for (const char* type : {"M4V", "DA", "DQ9", "L5", "T8", "Y0", "K0III", "G2V", "sdM1", "esdK7", "O5V", "B0Ia", "", "M9.5V", "D", "WD", "A0VII", "M3IV"}) {
            for (double plx : {1e-6, 0.001, 0.1, 10.0, 1000.0, 9999.0, 1e6}) {
                for (bool fluxes : {false, true}) {
                    StarSystem sys(9, false);
                    // A parallax the setter refuses skips its combination. The error is always a
                    // tenth of the parallax.
                    if (!sys.GetLocation()->SetParallax(plx, plx / 10)) continue;
                    auto& a = static_cast<StarInfo&>(*sys.GetStar(1));
                    ASSERT_TRUE(a.SetVisualMagnitude(v));
                    ASSERT_TRUE(a.SetSpectralType(type));
                    a.SetYoung(plx > 1);
                    // Ks and J follow V at fixed offsets in Fixed4 units, so their values move
                    // with each magnitude.
                    if (fluxes) { a.FluxesOrCreate().SetKs(static_cast<zb::Fixed4>(v * 10000) - 30000); a.FluxesOrCreate().SetJ(static_cast<zb::Fixed4>(v * 10000) - 20000); }
                    StarInfo& b = sys.AddStar();
                    // B is one magnitude fainter than A, but never goes past 36.
                    ASSERT_TRUE(b.SetVisualMagnitude(v < 36 ? v + 1 : v));
                    ASSERT_TRUE(b.SetSpectralType(type));
                    // B gets an unmarked copy of the system position, giving two positions for the
                    // averager.
                    b.SetLocationCopy(sys.GetLocation(), false);
                    SCOPED_TRACE(std::string(type) + " v=" + std::to_string(v) + " plx=" + std::to_string(plx));
                    try {
                        // The averages are refreshed before both kinds of estimate are requested,
                        // then the record must be unchanged by them.
                        sys.ParallaxChanged(0);
                        (void)a.EstimatesTriple(true);
                        (void)b.EstimatesTriple(false);
                        ExpectStable(sys);
                        ++n;
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << e.what();
                    }
                }
            }
        }
    }
    // Most combinations must have run, so the checks did not pass by being skipped.
    EXPECT_GT(n, 1000);
}

}  // namespace
