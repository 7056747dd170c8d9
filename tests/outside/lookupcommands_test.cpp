#include "lookupcommands.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "changecounter.h"
#include "df_strings.h"
#include "estimatormaker.h"
#include "gaiadr2collection.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starestimator.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

using zb::Epoch;
using zb::Location;
using zb::LookupCommands;
using zb::StarInfo;
using zb::StarSystem;
using zbtest::ScriptedPrompter;

// ---- VizieR result pages as the service writes them ----

std::string Cell(const std::string& text) { return "<TD class=\"number\" nowrap>" + text + "</TD>"; }

// The service alternates the classes "tuple-2" and "tuple-1", starting with "tuple-2".
std::string Row(const std::vector<std::string>& cells, const std::string& rowClass = "tuple-2") {
    // Every row starts with a "Full" link cell, so the data cells follow it at fixed positions.
    // The default class "tuple-2" matches the first row the service writes.
    std::string row = "<TR class='" + rowClass + "'><TD class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD>";
    for (const std::string& cell : cells) row += Cell(cell);
    return row + "</TR>\n";
}

// Wraps the given rows in a whole result page. Only the h2 title, which names the catalog table,
// and the rows change from page to page. The same frame serves the APASS, 2MASS and Gaia pages.
std::string Page(const std::string& title, const std::string& rows) {
    return "<HTML><HEAD><TITLE>VizieR result</TITLE></HEAD><BODY>\n<h1>VizieR</h1>\n<h2>" + title +
           "</h2>\n<TABLE>\n<TR><TH>Full</TH><TH>_r</TH></TR>\n" + rows + "</TABLE>\n</BODY></HTML>\n";
}

// The h2 titles the three catalog pages are built with, one per reader.
const std::string kAPASSTitle = "II/336/apass9: AAVSO Photometric All Sky Survey (APASS) DR9 (Henden+, 2016)";
const std::string k2MASSTitle = "II/246/out: 2MASS All-Sky Catalog of Point Sources (Cutri+ 2003)";
const std::string kGaiaTitle = "I/345/gaia2: Gaia DR2 (Gaia Collaboration, 2018)";

// 11 cells before V: _r, _RAJ2000, _DEJ2000, recno, RAJ2000, DEJ2000, Field, nobs, mobs, B-V,
// e_B-V; then V, e_V, B, e_B, g', e_g', r', e_r', i', e_i'.
std::string APASSRow(const std::string& v, const std::string& b, const std::string& rowClass = "tuple-2") {
    // The B error cell is left empty when B is empty, so a row without B carries no B error
    // either. The g', r' and i' cells are empty and only their errors are filled. The V error is
    // fixed at 0.045 and the B error at 0.061.
    return Row({"0.05", "269.452083", "+04.693364", "12345", "269.452080", "+04.693360", "20110", "3", "4", "1.700",
                "0.050", v, "0.045", b, b.empty() ? "" : "0.061", "", "0.030", "", "0.020", "", "0.040"},
               rowClass);
}

// Barnard's star in Gaia DR2 (source 4472832130942575872) at the given position, with the given
// parallax and error.
std::string GaiaPageAt(const std::string& ra, const std::string& dec, const std::string& plx = "12.000",
                       const std::string& plxError = "0.050") {
    // After the position come the source identifier, the parallax and its error. The eighth cell,
    // 12.0000, is the G value that the component tests expect as 120000. The last two cells are
    // empty.
    return Page(kGaiaTitle, Row({ra, dec, "4472832130942575872", plx, plxError, "-798.58", "10326.931", "12.0000",
                                 "0.0010", "12.8000", "0.0100", "11.7000", "0.0100", "", ""}));
}
// Barnard's star at its own position.
std::string GaiaPage(const std::string& plx, const std::string& plxError) {
    // The default position is Barnard's star itself. Tests that only care about the parallax or
    // the flag use this one.
    return GaiaPageAt("17 57 48.49803", "+04 41 36.2072", plx, plxError);
}

// Scripted services: each answer is read from a page text, the way the real fetch reads it.
class FakeFetcher : public zb::LookupFetcher {
public:
    // Each test sets the page it needs before running the command. A service whose page was not
    // set reads an empty string.
    std::string apassPage, twoMassPage, gaiaPage;
    std::optional<std::string> simbadPage;  // nothing: no reply
    // One entry per request, in call order, each prefixed with the service name. Tests use it to
    // check which service was asked, and for which target.
    std::vector<std::string> asked;

    // The stop flag is ignored. With no page set, this returns an empty lookup, which the commands
    // report as a failed download.
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>&) override {
        asked.push_back("simbad " + url);
        if (!simbadPage) return {};
        return zb::ReadSimbadPage(*simbadPage);
    }
    // The Fixed4 argument and the stop flag are ignored. Every request reads the same apassPage.
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string& target, zb::Fixed4, const std::atomic<bool>&) override {
        asked.push_back("apass " + target);
        return Read<zb::APASSVizieRData>(apassPage, true);
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string& designation, const std::atomic<bool>&) override {
        asked.push_back("2mass " + designation);
        return Read<zb::VizieR2MASSData>(twoMassPage, false);
    }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string& source, const std::atomic<bool>&) override {
        asked.push_back("gaia " + source);
        return Read<zb::VizieRGaiaData>(gaiaPage, false);
    }

private:
    // The data is kept only when its page reads successfully. A failed read yields NoResult with
    // no data attached, and the commands report that as finding no valid results.
    template <class Data>
    static zb::VizierFetch<Data> Read(const std::string& page, bool withJ) {
        zb::VizierFetch<Data> fetch;
        auto data = std::make_unique<Data>();
        bool ok = false;
        // if constexpr selects the APASS call at compile time, because only that reader takes a
        // second argument. The other branch is never instantiated for APASS data.
        if constexpr (std::is_same_v<Data, zb::APASSVizieRData>) {
            ok = data->ReadPage(page, zb::kFixedNone);
            (void)withJ;
        } else {
            ok = data->ReadPage(page);
        }
        fetch.status = ok ? zb::VizierFetchStatus::Found : zb::VizierFetchStatus::NoResult;
        if (ok) fetch.data = std::move(data);
        return fetch;
    }
};

// A runner whose user always cancels: the request never runs.
class CancellingRunner : public zb::FetchRunner {
public:
    // Returns false without calling the request, just as when a user cancels. The fetcher is
    // therefore never reached.
    bool RunFetch(std::string_view, std::function<void(const std::atomic<bool>&)>) override { return false; }
};

// Holds one system, a selection proxy pointing at it, and the fakes the commands are built from.
// system_ must outlive proxy_'s use of it, because the proxy refers to it.
class LookupCommandsTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any SetUp.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // Builds a fresh system and an empty TGAS collection. It does not touch prompter_ or fetcher_,
    // so case loops reset the prompter themselves and set each page again.
    void SetUp() override {
        tgas_ = std::make_unique<zb::TGASCollection>();
        system_ = std::make_unique<StarSystem>(2, false);
        // Places the system at J2000 RA 10, Dec 20 degrees. LoadTGAS writes its rows a fraction of
        // an arcsecond from here, so position searches find them.
        ASSERT_TRUE(system_->GetLocation()->SetRADecDegrees(Epoch::J2000, 10.0, 20.0));
        proxy_.SetSystem(*system_);
    }

    // Builds new commands on each call. Anything set on the fixture after an earlier call, such as
    // a Gaia DR2 collection assigned later in a test, is therefore in place.
    LookupCommands Commands(zb::FetchRunner& runner) {
        return LookupCommands(proxy_, *tgas_, gaia_, prompter_, fetcher_, runner, simbad_, &jobs_);
    }
    // The inline runner runs each request at once on the test's thread.
    LookupCommands Commands() { return Commands(inline_); }

    // A second component, selected; with its own location ten arcseconds east when asked.
    StarInfo& AddSecond(bool ownLocation) {
        proxy_.AddStar();
        // Assumes the component the proxy just added is a StarInfo.
        auto& star = static_cast<StarInfo&>(*system_->GetStar(2));
        if (ownLocation) {
            // Places the star 10 arcseconds away at angle 90, that is due east. Clearing the
            // copied flag makes this the star's own location rather than one copied from the
            // system.
            star.SetLocation(Location::CreateOffset(system_->GetLocation(), 10.0, 90.0));
            star.GetLocation()->ClearCopiedFlag();
        }
        // Selects component 2, so the commands act on the secondary.
        proxy_.SelectStar(2);
        return star;
    }

    // Component n an M4V star of V 10, so that its absolute V follows its parallax:
    // M = 10 + 5 + 5 log10(parallax in arcseconds).
    void TypeAsM4V(int n) {
        // M4V at V 10 gives the component estimates whose absolute V depends on the parallax. For
        // example, at 100 mas: 15 + 5 log10(0.1) = 10.
        ASSERT_TRUE(system_->SetStarSpectralType(n, "M4V"));
        system_->SetStarVisualMagnitudeText(n, "10.000");
    }
    // The absolute V of component n's estimates; NaN without estimates.
    double AbsoluteV(int n) {
        // A NaN result makes any EXPECT_NEAR against it fail.
        const zb::EstimationParser* estimator = zb::EstimatorOf(static_cast<StarInfo&>(*system_->GetStar(n)), false);
        return estimator != nullptr ? estimator->AbsoluteV() : std::nan("");
    }

    // Reduced TGAS rows, all at J2000 (10, 20) degrees within a few arcseconds, without motion.
    void LoadTGAS(int rows) {
        std::string text;
        // Row i has RA "10.000" followed by i and parallax 40 + i. For example, i = 1 gives RA
        // 10.0001 and 41.0 mas, and i = 2 gives RA 10.0002 and 42.0 mas. The rows are therefore
        // 0.36 arcseconds apart in RA.
        for (int i = 1; i <= rows; ++i) {
            text += std::to_string(i) + ",,10.000" + std::to_string(i) + ",0.25,20.0,0.2," + std::to_string(40 + i) +
                    ".0,0.3,0.0,1.0,0.0,0.8,False\r\n";
        }
        LoadTGASRows(text, rows);
    }
    // The reduced TGAS rows given (each ending in CR LF) below the header.
    void LoadTGASRows(const std::string& rowLines, int rows) {
        // The process id in the name keeps parallel test processes from sharing a file. Binary
        // mode keeps the CR LF line ends exactly as written.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("zb_lookup_tgas_" + std::to_string(getpid()) + ".csv");
        std::ofstream(file, std::ios::binary) << std::string(zb::kReducedTGASHeader) + "\r\n" + rowLines;
        tgas_->LoadReducedCSV(file.string());
        // The file is removed as soon as it has loaded, so the collection must have read all of it
        // inside LoadReducedCSV.
        std::filesystem::remove(file);
        // A failed count ends only this helper; the calling test carries on.
        ASSERT_EQ(tgas_->Count(), rows);
    }

    std::unique_ptr<StarSystem> system_;
    zb::StarProxy proxy_;
    std::unique_ptr<zb::TGASCollection> tgas_;
    // Null unless a test assigns it. Null means no Gaia DR2 collection is loaded.
    std::unique_ptr<zb::GaiaDR2Collection> gaia_;
    ScriptedPrompter prompter_;
    FakeFetcher fetcher_;
    zb::InlineFetchRunner inline_;
    zb::SimbadSettings simbad_;
    zb::JobRegistry jobs_;
};

// ---- TGAS ----

TEST_F(LookupCommandsTest, TGASCandidateCountsDecideWhatIsAsked) {
    struct Case {
        int rows;
        bool asked;     // a Yes/No question rather than a plain message
        bool applied;
    };
    // Zero rows is refused outright, and one candidate is offered as a Yes/No question. Two or
    // three candidates are only listed, and nothing is applied.
    const std::vector<Case> cases{{0, false, false}, {1, true, true}, {2, false, false}, {3, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        // Rebuilds the system and empties the TGAS collection, so cases don't see each other's
        // rows.
        SetUp();
        prompter_ = ScriptedPrompter();
        // Starts at 100 mas, so the cases that apply nothing keep an absolute V of 10.
        ASSERT_TRUE(system_->GetLocation()->SetParallax(100.0, 1.0));
        TypeAsM4V(1);
        if (c.rows > 0) LoadTGAS(c.rows);
        // An answer is queued only where a question is expected.
        if (c.asked) prompter_.Then(ScriptedPrompter::YesNo{true});
        const double before = system_->GetLocation()->GetParallax();
        const bool done = Commands().MatchToTGAS(LookupCommands::TGASSearch::ByPosition);
        EXPECT_EQ(done, c.applied);
        ASSERT_EQ(prompter_.Shown().size(), 1u);
        const std::string& shown = prompter_.Shown()[0];
        if (c.rows == 0) {
            // An empty collection is refused before any search.
            EXPECT_EQ(shown, "TGAS Data is Empty!");
        } else {
            EXPECT_EQ(shown.rfind("Stars Found :\r\n", 0), 0u) << shown;
            // One line per candidate.
            std::size_t lines = 0;
            // Counts CR LF pairs, stepping past each pair it finds. For example, one candidate
            // that is asked about gives 3 pairs: the header, the row and the question. Two listed
            // rows give 3 pairs as well.
            for (std::size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at + 2)) ++lines;
            EXPECT_EQ(lines, static_cast<std::size_t>(c.rows) + (c.asked ? 2u : 1u));
        }
        if (c.applied) {
            // The one row's parallax (41.0 mas as written above) and its source.
            EXPECT_DOUBLE_EQ(system_->GetLocation()->GetParallax(), 41.0);
            EXPECT_EQ(system_->GetLocation()->ParallaxSource(), "TGAS");
            EXPECT_TRUE(tgas_->At(0).IsUsed());
            // The estimates follow: 15 + 5 log10(0.041) = 8.063919.
            EXPECT_NEAR(AbsoluteV(1), 8.063919, 1e-6);
        } else {
            EXPECT_DOUBLE_EQ(system_->GetLocation()->GetParallax(), before);
            EXPECT_NEAR(AbsoluteV(1), 10.0, 1e-9);  // at 100 mas, as before
        }
    }
}

TEST_F(LookupCommandsTest, TGASNoCandidateNearTheSystem) {
    LoadTGAS(1);
    // Moves the system to RA 100, Dec -20, far from the only row at RA 10.0001, Dec 20.
    ASSERT_TRUE(system_->GetLocation()->SetRADecDegrees(Epoch::J2000, 100.0, -20.0));
    EXPECT_FALSE(Commands().MatchToTGAS(LookupCommands::TGASSearch::ByPosition));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"No Stars Found!"});
}

TEST_F(LookupCommandsTest, TGASAnswerNoChangesNothing) {
    LoadTGAS(1);
    prompter_.Then(ScriptedPrompter::YesNo{false});
    // Compares the whole written form of the system, so any change at all would show.
    const std::string before = zbtest::Written(*system_);
    EXPECT_FALSE(Commands().MatchToTGAS(LookupCommands::TGASSearch::ByPosition));
    EXPECT_EQ(zbtest::Written(*system_), before);
    EXPECT_FALSE(tgas_->At(0).IsUsed());
}

TEST_F(LookupCommandsTest, TGASKeepsAPlacedSecondaryAtItsOffset) {
    LoadTGAS(1);
    AddSecond(true);
    double dRA0 = 0, dDec0 = 0;
    // Records the secondary's offset before the primary moves to the TGAS position. The check
    // after the match compares the new offset against this one.
    ASSERT_TRUE(system_->GetLocation()->OffsetTo(system_->GetStar(2)->GetLocation(), dRA0, dDec0));
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().MatchToTGAS(LookupCommands::TGASSearch::ByPosition));
    double dRA = 0, dDec = 0;
    ASSERT_TRUE(system_->GetLocation()->OffsetTo(system_->GetStar(2)->GetLocation(), dRA, dDec));
    // Ten arcseconds east at Dec 20: 10 / cos(20 deg) / 15 = 0.70945 s of time, no Dec change.
    EXPECT_NEAR(dRA0, 0.70945, 1e-3);
    EXPECT_NEAR(dRA, dRA0, 1e-6);
    EXPECT_NEAR(dDec, dDec0, 1e-6);
    // After the match, the test expects the secondary's location to be flagged as copied from the
    // system again.
    EXPECT_TRUE(system_->GetStar(2)->GetLocation()->IsCopiedFromSystem());
}

// The system in Pegasus by its boundary with Pisces; the positions looked up lie across it, in
// Pisces, at RA 3.740 deg, Dec +20.
class BoundaryLookupTest : public LookupCommandsTest {
protected:
    void SetUp() override {
        LookupCommandsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(*system_));
    }
};

// The TGAS row's position (J2015) is taken, and the constellation follows it.
TEST_F(BoundaryLookupTest, ATGASMatchCarriesTheConstellationAcrossTheBoundary) {
    // One row at RA 3.740, Dec +20 with parallax 50 mas. This is the Pisces side of the boundary.
    LoadTGASRows("1,,3.740,0.25,20.0,0.2,50.0,0.3,0.0,1.0,0.0,0.8,False\r\n", 1);
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().MatchToTGAS(LookupCommands::TGASSearch::ByPosition));
    EXPECT_NEAR(system_->GetLocation()->RADegrees(), zbtest::kPiscesRA, 1e-6);
    EXPECT_EQ(system_->Constellation(), zbtest::kPisces);
}

// "Mags and Pos" from VizieR moves the system to Gaia's position: 00 14 57.600 is 3.740 deg.
TEST_F(BoundaryLookupTest, AGaiaDR2PositionFromVizieRCarriesTheConstellationAcrossTheBoundary) {
    ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
    fetcher_.gaiaPage = GaiaPageAt("00 14 57.60000", "+20 00 00.0000");
    // Button 1 is "Mags and Pos", which takes the position as well as the magnitudes.
    prompter_.Then(ScriptedPrompter::Button{1});
    ASSERT_TRUE(Commands().FetchGaiaDR2Data());
    // The dialog is captioned "Choose the Data".
    EXPECT_EQ(prompter_.ButtonCaptions(), std::vector<std::string>{"Choose the Data"});
    EXPECT_NEAR(system_->GetLocation()->RADegrees(), zbtest::kPiscesRA, 1e-6);
    EXPECT_EQ(system_->Constellation(), zbtest::kPisces);
}

// "10 Ursae Majoris": Ursa Major chosen, its position in Lynx. The positions looked up lie half an
// arcsecond north (Dec +41 47 00.50), also in Lynx.
class ChosenConstellationLookupTest : public LookupCommandsTest {
protected:
    void SetUp() override {
        LookupCommandsTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(*system_));
    }
    // Half an arcsecond is 0.5 / 3600 = 0.000139 degrees.
    static constexpr double kNorth = zbtest::kTenUMaDecDegrees + 0.5 / 3600.0;
    // Checks the system as it is and again after a write and read back, so the chosen
    // constellation must survive saving.
    void ExpectTheChoiceKept() {
        EXPECT_EQ(system_->Constellation(), zbtest::kUrsaMajor);
        EXPECT_EQ(system_->DisplayName(), "10 Ursae Majoris");
        const auto reread = zbtest::ReadSystem(zbtest::Written(*system_));
        EXPECT_EQ(reread->Constellation(), zbtest::kUrsaMajor);
    }
};

TEST_F(ChosenConstellationLookupTest, ATGASMatchKeepsIt) {
    // RA 135.16 degrees is 09 00 38.40. Dec 41.7834722 is 41 + 47/60 + 0.5/3600, which equals
    // kNorth.
    LoadTGASRows("1,,135.16,0.25,41.7834722,0.2,50.0,0.3,0.0,1.0,0.0,0.8,False\r\n", 1);
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().MatchToTGAS(LookupCommands::TGASSearch::ByPosition));
    // A TGAS match leaves the location at epoch J2015. The Gaia position in the next test is at
    // J2015.5 instead.
    EXPECT_EQ(system_->GetLocation()->GetEpoch(), Epoch::J2015);
    EXPECT_NEAR(system_->GetLocation()->DecDegrees(), kNorth, 1e-6);
    ExpectTheChoiceKept();
}

TEST_F(ChosenConstellationLookupTest, AGaiaDR2PositionFromVizieRKeepsIt) {
    ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
    fetcher_.gaiaPage = GaiaPageAt("09 00 38.40000", "+41 47 00.5000");
    prompter_.Then(ScriptedPrompter::Button{1});  // "Mags and Pos"
    ASSERT_TRUE(Commands().FetchGaiaDR2Data());
    EXPECT_EQ(system_->GetLocation()->GetEpoch(), Epoch::J2015_5);
    EXPECT_NEAR(system_->GetLocation()->DecDegrees(), kNorth, 1e-6);
    ExpectTheChoiceKept();
}

// An answer at the place the system already holds moves nothing: once its magnitudes are in, the
// same answer again leaves the list unmarked.
TEST_F(ChosenConstellationLookupTest, AGaiaDR2PositionAtTheHeldPlaceMovesNothing) {
    ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
    // The system already holds exactly the position that the page gives.
    ASSERT_TRUE(system_->GetLocation()->SetRADecText(Epoch::J2015_5, zbtest::kTenUMaRA, zbtest::kTenUMaDec));
    fetcher_.gaiaPage = GaiaPageAt("09 00 38.40000", "+41 47 00.0000");
    prompter_.Then(ScriptedPrompter::Button{1});
    ASSERT_TRUE(Commands().FetchGaiaDR2Data());
    zb::ChangeCounter counter;
    // The counter is attached only after the first fetch, so it sees only the second, identical
    // fetch.
    system_->AttachCounterDeep(&counter);
    prompter_.Then(ScriptedPrompter::Button{1});
    ASSERT_TRUE(Commands().FetchGaiaDR2Data());
    EXPECT_FALSE(counter.Modified());
    EXPECT_EQ(system_->GetLocation()->GetRAText(), zbtest::kTenUMaRA);
    ExpectTheChoiceKept();
}

TEST_F(LookupCommandsTest, SecondaryTGASMatchIsOnlyForPlacedSecondaries) {
    LoadTGAS(1);
    // Only the primary exists and is selected, so the command refuses.
    EXPECT_FALSE(Commands().MatchSecondaryToTGAS());
    EXPECT_EQ(prompter_.Shown(),
              std::vector<std::string>{"This procedure is only for non-primary\r\nstars in widely separated binaries!"});
}

// ---- Gaia DR2 values from VizieR ----

TEST_F(LookupCommandsTest, GaiaDR2AnswersByComponent) {
    // Barnard's star: 17h57m48.49803s = 269.4520751 deg, +4 41' 36.2072" = 4.6933909 deg.
    const double raDeg = 269.4520751, decDeg = 4.6933909;
    struct Case {
        std::string name;
        int component;  // 1, or 2 with or without its own location
        bool ownLocation;
        int button;     // 0 Mags, 1 Mags and Pos, 2 Mags,Pos,Pllx
    };
    std::vector<Case> cases;
    // Nine cases: each of the three buttons for the primary, for a secondary with its own
    // location, and for a secondary without one.
    for (int button = 0; button < 3; ++button) {
        cases.push_back({"primary", 1, false, button});
        cases.push_back({"secondary with own location", 2, true, button});
        cases.push_back({"secondary without", 2, false, button});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " button " + std::to_string(c.button));
        SetUp();
        prompter_ = ScriptedPrompter();
        fetcher_.gaiaPage = GaiaPage("12.000", "0.050");
        ASSERT_TRUE(system_->GetLocation()->SetParallax(100.0, 1.0));
        if (c.component == 2) {
            StarInfo& second = AddSecond(c.ownLocation);
            second.NamesOrCreate().Add("Gaia DR2 4472832130942575872");
        } else {
            ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
        }
        TypeAsM4V(c.component);
        // The secondary with its own location gets its own 100 mas parallax. This lets the same
        // parallax checks apply to it.
        if (c.component == 2 && c.ownLocation) {
            ASSERT_TRUE(system_->SetLocationParallax(2, 100.0, 1.0));
        }
        // A copy taken before the fetch, so it holds the values from before the command runs.
        const Location systemBefore = *system_->GetLocation();
        prompter_.Then(ScriptedPrompter::Button{c.button});
        ASSERT_TRUE(Commands().FetchGaiaDR2Data());
        EXPECT_EQ(fetcher_.asked.back(), "gaia 4472832130942575872");
        const zb::NewStarBase& star = *system_->GetStar(c.component);
        ASSERT_TRUE(star.HasGaiaMags());
        EXPECT_EQ(star.GetGaiaMags()->G(), 120000);  // G 12.0000 from the page

        // For a secondary without a location, this is null under button 0. Under the other buttons
        // the secondary receives its own location, and the check below requires it.
        const Location* changed = c.component == 1 ? system_->GetLocation() : star.GetLocation();
        if (c.button == 0) {
            // Button 0 takes magnitudes only, so the system keeps its position.
            EXPECT_EQ(*system_->GetLocation(), systemBefore);
            if (c.component == 2) {
                EXPECT_EQ(star.HasLocation(), c.ownLocation);
            }
            continue;
        }
        ASSERT_NE(changed, nullptr);
        EXPECT_EQ(changed->GetEpoch(), Epoch::J2015_5);
        EXPECT_NEAR(changed->RADegrees(), raDeg, 1e-6);
        EXPECT_NEAR(changed->DecDegrees(), decDeg, 1e-6);
        if (c.component == 2) {
            // The system itself stays where it was.
            EXPECT_EQ(system_->GetLocation()->GetRAText(), systemBefore.GetRAText());
        }
        if (c.button == 1) {
            if (c.component == 2 && !c.ownLocation) {
                EXPECT_TRUE(changed->IsCopiedFromSystem());
            }
            // Button 1 takes the position, but the parallax stays at its earlier 100 mas.
            EXPECT_NEAR(changed->GetParallax(), 100.0, 1e-9);  // the parallax is not taken
            continue;
        }
        // The page's 12.000 mas with the reader's published zero-point correction of
        // +0.029 mas (Lindegren et al. 2018).
        EXPECT_NEAR(changed->GetParallax(), 12.029, 1e-9);
        EXPECT_EQ(changed->ParallaxSource(), "Gaia DR2");
        // A taken parallax is the location's own value. The replaced 100 mas moves to the older
        // parallaxes.
        EXPECT_FALSE(changed->IsCopiedFromSystem());
        EXPECT_NE(changed->OlderParallaxes(), "");
        // The same upkeep as a typed parallax, for the location that was changed: the component's
        // estimates at 12.029 mas, 15 + 5 log10(0.012029) = 5.401148.
        EXPECT_NEAR(AbsoluteV(c.component), 5.401148, 1e-6);
    }
}

// The flag of the Gaia DR2 parallax taken is the one the list file gives it: uncertain above
// 0.9 mas, whatever the flag was before.
TEST_F(LookupCommandsTest, GaiaDR2ParallaxTakenIsUncertainAsTheListFileHasIt) {
    struct Case {
        std::string error;
        bool before, uncertain;
    };
    // The cut is strictly above 0.9 mas. An error of 0.900 clears the flag even when it was set
    // before, and 0.950 sets it even when it was clear.
    const std::vector<Case> cases = {
        {"0.250", false, false}, {"0.250", true, false}, {"0.150", false, false},
        {"0.900", true, false},  {"0.950", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error + (c.before ? " uncertain before" : ""));
        SetUp();
        prompter_ = ScriptedPrompter();
        ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
        // 12.0 +- 0.5 mas: the Gaia value (12.029) moves it by far less than its errors, so the
        // replacement alone would leave the flag clear.
        Location& location = *system_->GetLocation();
        ASSERT_TRUE(location.SetParallax(12.0, 0.5));
        location.SetParallaxSource("Test");
        location.SetUncertain(c.before);
        fetcher_.gaiaPage = GaiaPage("12.000", c.error);
        prompter_.Then(ScriptedPrompter::Button{2});
        ASSERT_TRUE(Commands().FetchGaiaDR2Data());
        EXPECT_EQ(location.ParallaxSource(), "Gaia DR2");
        EXPECT_EQ(location.IsUncertain(), c.uncertain);
        // Writes the location out and reads it back. The flag must survive that round trip.
        Location reopened;
        ASSERT_TRUE(reopened.FromLine(location.ToLine()));
        EXPECT_EQ(reopened.IsUncertain(), location.IsUncertain());
    }
}

TEST_F(LookupCommandsTest, GaiaDR2WithoutIdentifierOrResult) {
    // The first call runs before the system has any Gaia DR2 name. The second call finds the name
    // but gets a page with no result.
    EXPECT_FALSE(Commands().FetchGaiaDR2Data());
    ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
    fetcher_.gaiaPage = "<HTML>nothing</HTML>";
    EXPECT_FALSE(Commands().FetchGaiaDR2Data());
    EXPECT_EQ(prompter_.Shown(),
              (std::vector<std::string>{"Object does not have Gaia DR2!", "Unable to find valid Gaia DR2 results!"}));
    EXPECT_FALSE(system_->GetStar(1)->HasGaiaMags());
}

TEST_F(LookupCommandsTest, CancelledRequestShowsNothingAndChangesNothing) {
    ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
    fetcher_.gaiaPage = GaiaPage("12.000", "0.050");
    CancellingRunner cancelling;
    // A cancelled request shows no message and changes nothing.
    EXPECT_FALSE(Commands(cancelling).FetchGaiaDR2Data());
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_FALSE(system_->GetStar(1)->HasGaiaMags());
}

// ---- Parallax swap ----

TEST_F(LookupCommandsTest, SwapParallaxWithOneOlderValueAsksYesNo) {
    Location& location = *system_->GetLocation();
    ASSERT_TRUE(location.SetParallax(10.0, 1.0));
    location.SetParallaxSource("A");
    // Makes 20 mas current and moves 10 mas to the older values, giving exactly one older
    // parallax.
    ASSERT_TRUE(location.ReplaceParallax(20.0, 2.0));
    TypeAsM4V(1);
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().SwapParallax());
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Do you want to swap the current parallax with the old one?"});
    EXPECT_DOUBLE_EQ(location.GetParallax(), 10.0);
    EXPECT_NEAR(AbsoluteV(1), 5.0, 1e-9);  // the estimates follow: 15 + 5 log10(0.010)
}

TEST_F(LookupCommandsTest, SwapParallaxWithSeveralOlderValuesOffersFirstAndLast) {
    struct Case {
        int button;  // First, Last, Cancel
        bool done;
        double parallax;
        double absoluteV;
    };
    // The buttons are First, Last and Cancel. The absolute V values are 15 + 5 log10(p / 1000): 10
    // mas gives 5.0, 20 mas gives 6.505150, and 30 mas (kept on Cancel) gives 7.385606.
    for (const Case& c : std::vector<Case>{{0, true, 10.0, 5.0}, {1, true, 20.0, 6.505150}, {2, false, 30.0, 7.385606}}) {
        SCOPED_TRACE(c.button);
        SetUp();
        prompter_ = ScriptedPrompter();
        // Current 30, older 10 (first) and 20 (last).
        Location& location = *system_->GetLocation();
        ASSERT_TRUE(location.SetParallax(10.0, 1.0));
        location.SetParallaxSource("A");
        ASSERT_TRUE(location.ReplaceParallax(20.0, 1.0));
        location.SetParallaxSource("B");
        ASSERT_TRUE(location.ReplaceParallax(30.0, 1.0));
        TypeAsM4V(1);
        // After the two replacements, the first two values, 10 and 20, are the older ones.
        ASSERT_EQ(proxy_.OldParallaxCount(), 2);
        prompter_.Then(ScriptedPrompter::Button{c.button});
        EXPECT_EQ(Commands().SwapParallax(), c.done);
        EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Which old parallax do you want to swap with the old one?"});
        EXPECT_EQ(prompter_.ButtonCaptions(), std::vector<std::string>{"Pick the parallax"});
        EXPECT_DOUBLE_EQ(location.GetParallax(), c.parallax);
        // The estimates at the parallax in force, 15 + 5 log10(parallax / 1000).
        EXPECT_NEAR(AbsoluteV(1), c.absoluteV, 1e-6);
    }
}

TEST_F(LookupCommandsTest, SwapParallaxWithoutOlderValuesDoesNothing) {
    // With no older values, nothing is asked and the command returns false.
    EXPECT_FALSE(Commands().SwapParallax());
    EXPECT_TRUE(prompter_.Shown().empty());
}

// ---- APASS and 2MASS ----

TEST_F(LookupCommandsTest, APASSCountWordAndFirstRowValues) {
    struct Case {
        int rows;
        std::string firstLine;
    };
    // The count word is singular for one result and plural for two.
    for (const Case& c : std::vector<Case>{{1, "Found 1 valid APASS result:"}, {2, "Found 2 valid APASS results:"}}) {
        SCOPED_TRACE(c.rows);
        SetUp();
        prompter_ = ScriptedPrompter();
        ASSERT_TRUE(system_->GetNames()->Add("Hip 87937"));
        std::string rows = APASSRow("9.511", "11.240");
        // The second row uses the alternate class, as the service writes it. Its values differ, so
        // taking them would show.
        if (c.rows == 2) rows += APASSRow("12.000", "13.000", "tuple-1");
        fetcher_.apassPage = Page(kAPASSTitle, rows);
        prompter_.Then(ScriptedPrompter::YesNo{true});
        ASSERT_TRUE(Commands().FetchAPASSMagnitudes(false));
        ASSERT_EQ(prompter_.Shown().size(), 1u);
        // Only the first line of the shown text is compared.
        EXPECT_EQ(prompter_.Shown()[0].substr(0, prompter_.Shown()[0].find("\r\n")), c.firstLine);
        EXPECT_EQ(fetcher_.asked.back(), "apass Hip 87937");
        // The first row's V and B (with its error) are taken.
        const auto& star = static_cast<const StarInfo&>(*system_->GetStar(1));
        EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 9.511);
        ASSERT_TRUE(star.HasFluxes());
        // Magnitudes are stored as integers with four decimals: B 11.240 becomes 112400, and the
        // error 0.061 becomes 610.
        EXPECT_EQ(star.GetFluxes()->B(), 112400);
        EXPECT_EQ(star.GetFluxes()->BError(), 610);
    }
}

TEST_F(LookupCommandsTest, APASSWithoutValidBandKeepsAnExistingRecordAndDropsANewOne) {
    for (bool existing : {true, false}) {
        SCOPED_TRACE(existing);
        SetUp();
        prompter_ = ScriptedPrompter();
        ASSERT_TRUE(system_->GetNames()->Add("Hip 87937"));
        auto& star = static_cast<StarInfo&>(*system_->GetStar(1));
        if (existing) star.FluxesOrCreate().SetH(48300);  // H 4.830
        // An empty B gives no band for the flux record; only V is read.
        fetcher_.apassPage = Page(kAPASSTitle, APASSRow("9.511", ""));  // V only
        prompter_.Then(ScriptedPrompter::YesNo{true});
        ASSERT_TRUE(Commands().FetchAPASSMagnitudes(false));
        // An existing flux record is kept with its H unchanged. A record that would hold nothing
        // is not created.
        EXPECT_EQ(star.HasFluxes(), existing);
        if (existing) {
            EXPECT_EQ(star.GetFluxes()->H(), 48300);
            EXPECT_EQ(star.GetFluxes()->B(), zb::kFixedNone);
        }
        EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 9.511);
    }
}

TEST_F(LookupCommandsTest, APASSWithSimbadAsksBothServices) {
    // The SIMBAD page is asked of the service the commands were given, not the public one.
    simbad_.serviceUrl = "http://127.0.0.1:9";
    ASSERT_TRUE(system_->GetNames()->Add("Hip 87937"));
    fetcher_.apassPage = Page(kAPASSTitle, APASSRow("9.511", "11.240"));
    // Answering No applies nothing, and the command returns false.
    prompter_.Then(ScriptedPrompter::YesNo{false});
    EXPECT_FALSE(Commands().FetchAPASSMagnitudes(true));
    // SIMBAD is asked first, then APASS.
    ASSERT_EQ(fetcher_.asked.size(), 2u);
    EXPECT_EQ(fetcher_.asked[0].rfind("simbad http://127.0.0.1:9/simbad/sim-id?", 0), 0u) << fetcher_.asked[0];
    EXPECT_FALSE(system_->GetStar(1)->HasFluxes());
}

TEST_F(LookupCommandsTest, APASSWithoutIdentifier) {
    // The system has no catalog name to look up, so no service is asked.
    EXPECT_FALSE(Commands().FetchAPASSMagnitudes(false));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Unable to get lookup catalog id!"});
    EXPECT_TRUE(fetcher_.asked.empty());
}

TEST_F(LookupCommandsTest, TwoMASSStoresGoodBandsOnly) {
    ASSERT_TRUE(system_->GetNames()->Add("2MASS J17574849+0441405"));
    // Barnard's star: J 5.244, H 4.830 (contaminated here), Ks 4.524 +- 0.020.
    fetcher_.twoMassPage = Page(k2MASSTitle, Row({"269.452083", "+04.693364", "17574849+0441405", "5.244", "0.020",
                                                  "4.830", "0.034", "4.524", "0.020", "AAA", "0c0", "0", "0"}));
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().Fetch2MASSMagnitudes());
    const zb::StarFluxPlus& f = *system_->GetStar(1)->GetFluxes();
    // J 5.244 becomes 52440, Ks 4.524 becomes 45240, and its error 0.020 becomes 200.
    EXPECT_EQ(f.J(), 52440);
    EXPECT_EQ(f.H(), zb::kFixedNone);
    EXPECT_EQ(f.Ks(), 45240);
    EXPECT_EQ(f.KsError(), 200);
    EXPECT_EQ(prompter_.Shown()[0].rfind("Found 2MASS Results: \r\n", 0), 0u);
}

// With the services out of reach, every look-up says so with the reason, never "no data".
TEST_F(LookupCommandsTest, UnreachableServicesAreReportedWithTheReason) {
    const int port = zbtest::ClosedLoopbackPort();
    // A negative port means none could be found, so the test is skipped rather than failed.
    if (port < 0) GTEST_SKIP() << "no free loopback port";
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    zb::SimbadSettings simbad;
    simbad.serviceUrl = base;
    zb::VizierSettings vizier;
    vizier.serviceUrl = base;
    // The real network fetcher, pointed at a closed port, fails to connect on every request.
    zb::NetworkLookupFetcher network(simbad, vizier);
    ASSERT_TRUE(system_->GetNames()->Add("Hip 87937"));
    ASSERT_TRUE(system_->GetNames()->Add("2MASS J17574849+0441405"));
    ASSERT_TRUE(system_->GetNames()->Add("Gaia DR2 4472832130942575872"));
    // Built directly, because Commands() always uses the fake fetcher.
    LookupCommands commands(proxy_, *tgas_, gaia_, prompter_, network, inline_, simbad, &jobs_);
    EXPECT_FALSE(commands.FetchAPASSMagnitudes(false));
    EXPECT_FALSE(commands.Fetch2MASSMagnitudes());
    EXPECT_FALSE(commands.FetchGaiaDR2Data());
    EXPECT_FALSE(commands.ApplySimbadData(base + "/simbad/sim-id?Ident=x", false));
    // One lead per call, in call order. The SIMBAD failure is prefixed with the plain download
    // message.
    const std::vector<std::string> leads{"The VizieR service could not be reached: ", "The VizieR service could not be reached: ",
                                         "The VizieR service could not be reached: ",
                                         "Unable to download the page! The SIMBAD service could not be reached: "};
    ASSERT_EQ(prompter_.Shown().size(), leads.size());
    for (std::size_t i = 0; i < leads.size(); ++i) {
        const std::string& shown = prompter_.Shown()[i];
        EXPECT_EQ(shown.rfind(leads[i], 0), 0u) << shown;
        // Something must follow each lead, namely the reason for the failure.
        EXPECT_GT(shown.size(), leads[i].size()) << "no reason given";
    }
}

// ---- SIMBAD pages ----

std::string Fixture(const std::string& name) {
    std::ifstream in(zbtest::FixturePath(name), std::ios::binary);
    // A missing fixture is reported, but an empty string is still returned.
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kAddress = "https://simbad.example/page";

TEST_F(LookupCommandsTest, SimbadFetchFailuresAreToldApart) {
    // With no page set, the first call gets no reply. The second call gets a page that cannot be
    // read.
    EXPECT_FALSE(Commands().ApplySimbadData(kAddress, false));
    fetcher_.simbadPage = "<html><body>something else</body></html>";
    EXPECT_FALSE(Commands().ApplySimbadData(kAddress, false));
    EXPECT_EQ(prompter_.Shown(),
              (std::vector<std::string>{"Unable to download the page!", "Unable to parse the resulting page!"}));
    EXPECT_EQ(fetcher_.asked, (std::vector<std::string>{"simbad " + kAddress, "simbad " + kAddress}));
}

TEST_F(LookupCommandsTest, SimbadLogGWithoutAValueAsksNothing) {
    fetcher_.simbadPage = Fixture("simbad_object_minimal.html");  // a page without log g
    // A page without log g shows its message and asks no question.
    EXPECT_FALSE(Commands().ApplySimbadLogG(kAddress));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"No Log g information found!"});
    EXPECT_FALSE(system_->GetStar(1)->HasFluxes());
}

TEST_F(LookupCommandsTest, SimbadLogGTakenOnYes) {
    fetcher_.simbadPage = Fixture("simbad_object_full.html");  // log g 5.00 on the page
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().ApplySimbadLogG(kAddress));
    const std::string& question = prompter_.Shown().at(0);
    const std::string tail = "\r\n\r\nDo you want to use this data?";
    ASSERT_GT(question.size(), tail.size());
    EXPECT_EQ(question.substr(question.size() - tail.size()), tail);
    ASSERT_TRUE(system_->GetStar(1)->HasFluxes());
    // log g 5.00 is stored as 50000.
    EXPECT_EQ(system_->GetStar(1)->GetFluxes()->LogG(), 50000);
}

TEST_F(LookupCommandsTest, SimbadDataOnASeveralStarSystemWarnsAboutTheNotes) {
    // Adds a second component, so the system now has several stars.
    AddSecond(false);
    fetcher_.simbadPage = Fixture("simbad_object_full.html");
    prompter_.Then(ScriptedPrompter::YesNo{false});
    const std::string before = zbtest::Written(*system_);
    EXPECT_FALSE(Commands().ApplySimbadData(kAddress, false));
    const std::string tail = "Do you want to use this data?\r\nDue to multiple stars, names and catalog IDs will be "
                             "placed in the notes";
    const std::string& question = prompter_.Shown().at(0);
    EXPECT_EQ(question.substr(question.size() - tail.size()), tail);
    // Answering No leaves the written system unchanged.
    EXPECT_EQ(zbtest::Written(*system_), before);
}

TEST_F(LookupCommandsTest, SimbadCatalogIDsGoToTheNotesOnly) {
    fetcher_.simbadPage = Fixture("simbad_object_full.html");
    // The fixture page is read directly so its names and identifiers can be compared with the
    // notes.
    const zb::SimbadLookup page = zb::ReadSimbadPage(*fetcher_.simbadPage);
    ASSERT_TRUE(page.data);
    ASSERT_NE(page.data->CatalogIDsText(), "");
    system_->SetNotes("old");
    const std::string namesBefore = system_->GetNames()->IDsText();
    prompter_.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().CopySimbadIDsToNotes(kAddress));
    // The old notes, a blank line, the page's names, then its identifiers on the next line.
    EXPECT_EQ(system_->Notes(), zb::Trim("old\r\n\r\n" + page.data->GetNames() + "\r\n" + page.data->CatalogIDsText()));
    // The system's own names are left as they were; the identifiers go only into the notes.
    EXPECT_EQ(system_->GetNames()->IDsText(), namesBefore);
}

// ---- Positions and Gaia DR2 candidates ----

TEST_F(LookupCommandsTest, SecondaryLocationOnComponentOneDoesNothing) {
    const std::string before = zbtest::Written(*system_);
    // Component 1 is selected, so there is no secondary to place, and nothing is asked or changed.
    EXPECT_FALSE(Commands().SetSecondaryLocation());
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_EQ(zbtest::Written(*system_), before);
}

TEST_F(LookupCommandsTest, SecondaryLocationFromSeparationAndAngle) {
    AddSecond(false);
    // The text gives the separation in arcseconds and the angle in degrees. The second message
    // shown reports the computed position.
    prompter_.Then(ScriptedPrompter::Text{"10 90"}).Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(Commands().SetSecondaryLocation());
    ASSERT_TRUE(system_->GetStar(2)->HasLocation());
    double dRA = 0, dDec = 0;
    ASSERT_TRUE(system_->GetLocation()->OffsetTo(system_->GetStar(2)->GetLocation(), dRA, dDec));
    // 10 arcseconds due east at Dec 20: 10 / cos(20 deg) / 15 = 0.70945 s of time.
    EXPECT_NEAR(dRA, 0.70945, 1e-3);
    EXPECT_NEAR(dDec, 0.0, 1e-3);
    EXPECT_EQ(prompter_.Shown()[1].rfind("The computeted position is : \r\nRA: ", 0), 0u);
}

TEST_F(LookupCommandsTest, SecondaryLocationReportsBadInput) {
    AddSecond(false);
    prompter_.Then(ScriptedPrompter::Text{"10"});
    EXPECT_FALSE(Commands().SetSecondaryLocation());
    // A single value is rejected, and the secondary stays without a location.
    EXPECT_EQ(prompter_.Shown()[1], "Could not calculate location : Input must have 2 values!");
    EXPECT_FALSE(system_->GetStar(2)->HasLocation());
}

TEST_F(LookupCommandsTest, GaiaDR2MatchesRefusals) {
    // No collection loaded.
    EXPECT_FALSE(Commands().ShowGaiaDR2Matches(0.3));
    gaia_ = std::make_unique<zb::GaiaDR2Collection>();
    // The search limit must lie strictly between 0 and 3.75 arcminutes.
    EXPECT_FALSE(Commands().ShowGaiaDR2Matches(3.75));
    EXPECT_FALSE(Commands().ShowGaiaDR2Matches(0.0));
    // Not while a Gaia DR2 job uses the collection.
    zb::JobTraits traits;
    traits.kind = zb::JobKind::GaiaDR2Matching;
    traits.gaiaDR2 = true;
    // A running job in the registry, of the Gaia DR2 matching kind and flagged as using the
    // collection. While it runs, the command returns false without showing anything.
    zbtest::CountingJob job(&jobs_, traits, 1);
    job.Start();
    EXPECT_FALSE(Commands().ShowGaiaDR2Matches(0.3));
    EXPECT_TRUE(prompter_.Shown().empty());
    // Otherwise it searches (here an empty collection).
    job.Stop();
    // With the job stopped, the empty collection is searched and reports no matches.
    EXPECT_TRUE(Commands().ShowGaiaDR2Matches(0.3));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"No Matches Found!"});
}

// Which look-up items the Import and Position menus offer, by selection and loaded data.
TEST_F(LookupCommandsTest, ItemStatesFollowTheSelectionAndTheLoadedData) {
    using States = LookupCommands::ItemStates;
    struct Case {
        const char* label;
        std::function<void()> arrange;  // applied on top of the rows before
        // The order of the fields is the order of the expected values in each case.
        States expected;                // simbad, separation, swapParallax, tgas, gaiaDR2Match
    };
    const Case cases[] = {
        {"nothing selected", [this] { proxy_.Clear(); }, {false, false, false, false, false}},
        {"a system", [this] { proxy_.SetSystem(*system_); }, {true, false, false, false, false}},
        {"its second component", [this] { AddSecond(false); }, {true, true, false, false, false}},
        {"an older parallax", [this] { ASSERT_TRUE(system_->GetLocation()->AddOlderParallax("Hip", 40.0, 1.0)); },
         {true, true, true, false, false}},
        {"TGAS rows", [this] { LoadTGAS(2); }, {true, true, true, true, false}},
        {"the first component again", [this] { proxy_.SelectStar(1); }, {true, false, true, true, false}},
    };
    // The cases build on one another: each arrange step is applied to the state the previous ones
    // left, with no SetUp in between.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.arrange();
        EXPECT_EQ(Commands().CurrentItemStates(), c.expected);
    }
}

}  // namespace
