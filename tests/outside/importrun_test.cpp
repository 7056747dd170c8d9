// The catalogue import run: the per-row decisions against a fixture list with a scripted SIMBAD,
// and the run's pause, resume, cancel and leftover file.
#include "importrun.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "../ui/loopback_simbad.h"
#include "df_strings.h"
#include "importmodel.h"
#include "lookupcommands.h"
#include "newlocation.h"
#include "newstar.h"
#include "scripted_simbad.h"
#include "star_names.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "thread_refusal.h"

namespace {

using zb::ImportedData;
using zb::ImportRun;
using zbtest::ScriptedSimbad;
using zbtest::SimbadObject;

// A test source line: names (","-separated) | parallax | error | RA degrees | Dec degrees |
// spectral type | "B" for a B1950 position [| a motion (mas/yr) and its position angle, both
// put into the row as they stand, as no parser does: a row a location cannot take].
std::unique_ptr<ImportedData> TestLine(std::string_view line) {
    const zb::StringList f = zb::SplitStrict(line, '|');
    if (f.size() < 7) return nullptr;
    auto row = std::make_unique<ImportedData>();
    if (!f[0].empty()) {
        for (const std::string& name : zb::SplitStrict(f[0], ',')) row->names.push_back(name);
    }
    zb::ParseReal(f[1], row->parallax);
    zb::ParseReal(f[2], row->parallaxError);
    double ra = 0.0;
    double dec = 0.0;
    if (zb::ParseReal(f[3], ra)) row->SetRADegrees(ra);
    if (zb::ParseReal(f[4], dec)) row->SetDecDegrees(dec);
    row->spectralType = f[5];
    row->b1950 = f[6] == "B";
    if (f.size() >= 9 && (!zb::ParseReal(f[7], row->pmMagnitude) || !zb::ParseReal(f[8], row->pmAngle))) return nullptr;
    return row;
}

zb::ImportParameters TestSource() {
    zb::ImportParameters p;
    p.idHeader = "ID";
    p.lineParser = TestLine;
    p.shortName = "Test Cat";
    p.spectralTypeIfMissing = true;
    p.leftoverCSVName = "test_leftover.csv";
    return p;
}

class ImportRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    ImportRunTest() { settings_.source = &source_; }

    zb::StarSystem& Add(const std::string& id, double ra = 10.0, double dec = 10.0) {
        list_.AddNewSystem(false);
        zb::StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(s.GetNames()->Add(id));
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, ra, dec));
        EXPECT_TRUE(s.GetLocation()->SetParallax(50.0, 5.0));
        return s;
    }
    // Loads the rows from a file beside which the leftover file goes.
    void Load(const std::vector<std::string>& lines) {
        const std::string file = (dir_ / "import.txt").string();
        std::ofstream out(file, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
        out.close();
        rows_ = std::make_unique<zb::ImportedDataList>(&source_);
        ASSERT_TRUE(rows_->LoadFromFile(file));
    }
    void Answer(const std::string& name, const zb::SimbadData& object) {
        simbad_.Answer(zb::MakeSimbadIDURL(name), object);
    }
    // Runs to the end (or a pause) on the worker, serving its calls here.
    ImportRun& RunAll(bool withoutSimbad = false) {
        run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, withoutSimbad, simbad_, zb::SimbadSettings{},
                                           calls_, window_);
        run_->Start();
        Drive();
        return *run_;
    }
    void Drive() {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (run_->Step(std::chrono::milliseconds(20)) && run_->GetState() != ImportRun::State::Paused &&
               std::chrono::steady_clock::now() < limit) {
        }
    }
    const ImportedData& Row(int i) const { return rows_->Row(i); }
    std::string Leftover() const { return zbtest::ReadWholeFile((dir_ / "test_leftover.csv").string()); }

    zbtest::TempDir scratch_{"zb-importrun"};
    std::filesystem::path dir_ = scratch_.Path();
    zb::ImportParameters source_ = TestSource();
    zb::HandleImportParams settings_;
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    ScriptedSimbad simbad_;
    zb::QueuedMainThreadCalls calls_;
    zbtest::ScriptedEditFrames window_;
    std::unique_ptr<zb::ImportedDataList> rows_;
    std::unique_ptr<ImportRun> run_;
};

TEST(BrownDwarfTypeTest, LettersAndPrefixes) {
    struct Case {
        const char* type;
        bool dwarf;
    };
    const Case cases[] = {{"T5", true},  {"L7", true},  {"L5", false}, {"sdL8", true}, {"esdT", true},
                          {"dL8", false}, {"?T", true},  {"L", false},  {"L6.5", true}, {"M9", false},
                          {"", false},   {"Y0", true},  {"?\?/L9", true}, {"usdL4", false}};
    for (const Case& c : cases) EXPECT_EQ(zb::IsBrownDwarfSpectralType(c.type), c.dwarf) << c.type;
}

TEST_F(ImportRunTest, DecisionTable) {
    zb::StarSystem& listed = Add("LHS 10", 30.0, 5.0);
    zb::StarSystem& pair = Add("GJ 20", 40.0, 6.0);
    zb::StarInfo& second = pair.AddStar();
    ASSERT_TRUE(second.NamesOrCreate().Add("GJ 21"));
    zb::StarSystem& byName = Add("LHS 30", 50.0, 7.0);
    const int before = list_.SystemCount();

    Answer("LHS 10", SimbadObject({{"LHS", "10"}}));                 // in SIMBAD and listed
    Answer("G 99-1", SimbadObject({{"GJ", "21"}}));                  // listed as component 2
    zb::SimbadData group = SimbadObject({{"LP", "500-1"}});
    group.partOfGroup = true;
    Answer("LP 500-1", group);                                      // not listed, part of a group
    Answer("LP 600-1", SimbadObject({{"LP", "600-1"}}));            // new system
    Answer("LP 700-1", SimbadObject({{"LP", "700-1"}}));            // new, but its position is refused
    Load({
        "LHS 10|60.0|1.0|30.0|5.0||",       // 0 updates the listed system
        "NOWHERE 1|60.0|1.0|31.0|5.0||",    // 1 not in SIMBAD, not listed
        "LHS 30|60.0|1.0|50.0|7.0||",       // 2 not in SIMBAD, listed by name: Check
        "G 99-1|60.0|1.0|40.0|6.0||",       // 3 matched on component 2
        "LP 500-1|60.0|1.0|60.0|8.0||",     // 4 part of a group
        "LP 600-1|60.0|1.0|70.0|9.0|M4.5|", // 5 a new system
        "LP 700-1|60.0|1.0|||M4.5|",        // 6 no position: never placed at 0, 0
        "LHS 10|10.0|1.0|35.0|5.0||",       // 7 under the minimum parallax: not looked up
    });
    ImportRun& run = RunAll();
    ASSERT_EQ(run.GetState(), ImportRun::State::Finished);
    struct Flags {
        bool matched, used, check;
    };
    const Flags expected[] = {{true, true, false},  {false, false, true}, {true, false, true}, {true, false, true},
                              {false, false, true}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (int i = 0; i < rows_->Count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Row(i).matched, expected[i].matched);
        EXPECT_EQ(Row(i).used, expected[i].used);
        EXPECT_EQ(Row(i).check, expected[i].check);
    }
    EXPECT_EQ(run.Updated(), 1);
    EXPECT_EQ(run.Added(), 1);
    EXPECT_EQ(run.Skipped(), 6);
    EXPECT_EQ(list_.SystemCount(), before + 1);
    EXPECT_DOUBLE_EQ(listed.GetLocation()->GetParallax(), 60.0);
    EXPECT_EQ(listed.GetLocation()->ParallaxSource(), "Test Cat");
    EXPECT_DOUBLE_EQ(pair.GetLocation()->GetParallax(), 50.0);
    EXPECT_DOUBLE_EQ(byName.GetLocation()->GetParallax(), 50.0);
    // The new system: the row's names and type, its position, and it is current.
    const zb::StarSystem* added = list_.SystemAt(list_.SystemCount() - 1);
    int component = -1;
    EXPECT_TRUE(added->MatchesName("LP 600-1", component));
    EXPECT_EQ(added->GetStar(1)->GetSpectralType(), "M4.5");
    EXPECT_NEAR(added->GetLocation()->RADegrees(), 70.0, 1e-6);
    EXPECT_EQ(list_.Proxy().System(), added);
    EXPECT_TRUE(list_.IsModified());
    // Row 7 was never looked up: LHS 10 was asked for once, for row 0.
    const std::vector<std::string> asked = simbad_.Asked();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), zb::MakeSimbadIDURL("LHS 10")), 1);
    // Every row not used is in the leftover file beside the imported one.
    EXPECT_NE(run.EndMessage().find("All done. 1 stars updated, 1 new systems added,\r\nand 6 stars skipped (see "),
              std::string::npos)
        << run.EndMessage();
    EXPECT_NE(run.EndMessage().find((dir_ / "test_leftover.csv").string()), std::string::npos);
    const std::string leftover = Leftover();
    EXPECT_EQ(leftover.find("LHS 10,02 00 00"), std::string::npos);  // row 0 was used
    EXPECT_NE(leftover.find("NOWHERE 1,"), std::string::npos);
    EXPECT_NE(leftover.find(",False,True,True"), std::string::npos);   // rows 2 and 3
    EXPECT_NE(leftover.find("LP 700-1,"), std::string::npos);
    EXPECT_EQ(leftover.find("LP 600-1,"), std::string::npos);
}

TEST_F(ImportRunTest, AnUpdatedOrANewSystemMarksASavedListModified) {
    Add("LHS 10", 30.0, 5.0);
    Answer("LHS 10", SimbadObject({{"LHS", "10"}}));
    Answer("LP 600-1", SimbadObject({{"LP", "600-1"}}));
    struct Case {
        std::string line;
        int updated, added;
    };
    const Case cases[] = {
        {"LHS 10|60.0|1.0|30.0|5.0||", 1, 0},         // the listed system takes the row
        {"LP 600-1|60.0|1.0|70.0|9.0|M4.5|", 0, 1},   // a new system
        {"NOWHERE 1|60.0|1.0|31.0|5.0||", 0, 0},      // nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        list_.SaveToFile((dir_ / "saved.zbl2").string());
        ASSERT_FALSE(list_.IsModified());
        Load({c.line});
        ImportRun& run = RunAll();
        ASSERT_EQ(run.GetState(), ImportRun::State::Finished);
        EXPECT_EQ(run.Updated(), c.updated);
        EXPECT_EQ(run.Added(), c.added);
        EXPECT_EQ(list_.IsModified(), c.updated + c.added > 0);
    }
}

TEST_F(ImportRunTest, ARowALocationCannotTakeIsNeverCountedAndIsLeftMarkedCheck) {
    // Every new system takes its position from SIMBAD, as the SN 35 and white-dwarf sources do.
    source_.positionFromSimbad = true;
    zb::StarSystem& listed = Add("LHS 10", 30.0, 5.0);
    const std::string listedBefore = zbtest::Written(listed);
    Answer("LHS 10", SimbadObject({{"LHS", "10"}}));
    zb::SimbadData placed = SimbadObject({{"LP", "600-1"}});
    placed.raText = "04 40 00.000";
    placed.decText = "+09 00 00.00";
    Answer("LP 600-1", placed);
    // A position angle of a full turn: no location holds it.
    Load({"LHS 10|60.0|1.0|30.0|5.0|||250.0|360.0", "LP 600-1|60.0|1.0|70.0|9.0|M4.5||250.0|360.0"});
    const int before = list_.SystemCount();
    list_.SaveToFile((dir_ / "saved.zbl2").string());
    ImportRun& run = RunAll();
    ASSERT_EQ(run.GetState(), ImportRun::State::Finished);
    EXPECT_EQ(run.Updated(), 0);
    EXPECT_EQ(run.Added(), 0);
    EXPECT_EQ(run.Skipped(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Row(i).check);
        EXPECT_FALSE(Row(i).used);
    }
    EXPECT_TRUE(Row(0).matched);
    EXPECT_EQ(zbtest::Written(listed), listedBefore);
    EXPECT_EQ(list_.SystemCount(), before);  // never a system at the default parallax
    EXPECT_FALSE(list_.IsModified());
    const std::string leftover = Leftover();
    EXPECT_NE(leftover.find("LHS 10,02 00 00.0000,+05 00 00.000,60.000,1.000,250.000,360.00,False,True,True"),
              std::string::npos)
        << leftover;
    EXPECT_NE(leftover.find("LP 600-1,04 40 00.0000,+09 00 00.000,60.000,1.000,250.000,360.00,False,False,True"),
              std::string::npos)
        << leftover;
}

TEST_F(ImportRunTest, RowsKeptAsAnOlderParallaxAreCountedInTheSummary) {
    // The listed parallax (50 +- 5) is better than each row's: the rows join its older
    // parallaxes, which changes the list, and the summary says so.
    zb::StarSystem& first = Add("Hip 100", 30.0, 5.0);
    zb::StarSystem& second = Add("Hip 200", 40.0, 6.0);
    list_.SaveToFile((dir_ / "saved.zbl2").string());
    Load({"Hip 100|48.0|6.0|30.0|5.0||", "Hip 200|52.0|7.0|40.0|6.0||", "Hip 300|10.0|1.0|50.0|7.0||"});
    ImportRun& run = RunAll(true);
    ASSERT_EQ(run.GetState(), ImportRun::State::Finished);
    EXPECT_EQ(run.Updated(), 0);
    EXPECT_EQ(run.Added(), 0);
    EXPECT_EQ(run.OlderRecorded(), 2);
    EXPECT_EQ(run.Skipped(), 1);  // under the minimum parallax
    EXPECT_EQ(first.GetLocation()->OlderParallaxes(), "48.00±6.00 (Test Cat)");
    EXPECT_EQ(second.GetLocation()->OlderParallaxes(), "52.00±7.00 (Test Cat)");
    EXPECT_DOUBLE_EQ(first.GetLocation()->GetParallax(), 50.0);
    EXPECT_TRUE(list_.IsModified());
    EXPECT_EQ(run.EndMessage().rfind("All done. 0 stars updated, 0 new systems added,\r\n2 older parallaxes added,\r\n"
                                     "and 1 stars skipped (see ",
                                     0),
              0u)
        << run.EndMessage();
    // The rows were not used: they stay in the leftover file.
    EXPECT_NE(Leftover().find("Hip 100,"), std::string::npos);
    // A second run finds them recorded already: nothing changes, nothing is counted.
    Load({"Hip 100|48.0|6.0|30.0|5.0||"});
    ImportRun& again = RunAll(true);
    EXPECT_EQ(again.OlderRecorded(), 0);
    EXPECT_EQ(again.Skipped(), 1);
    EXPECT_EQ(again.EndMessage().rfind("All done. 0 stars updated, 0 new systems added,\r\nand 1 stars skipped (see ", 0),
              0u)
        << again.EndMessage();
    EXPECT_EQ(first.GetLocation()->OlderParallaxes(), "48.00±6.00 (Test Cat)");
}

// The window commits before a row changes a listed system and shows the current system after
// it, also when the row is worse and only joins the older parallaxes (two decimals, the source's
// short name), so that no frame keeps showing the text from before.
TEST_F(ImportRunTest, EveryRowThatReachesAListedSystemIsCommittedAndShown) {
    struct Case {
        const char* listed;  // listed with 50.0 +/- 5.0 mas, no source
        const char* line;
        int shows;
        const char* older;  // the listed system's older parallaxes afterwards
    };
    const Case cases[] = {
        {"LHS 10", "LHS 10|60.0|1.0|30.0|5.0||", 1, ""},  // better: replaces it (no source to keep it by)
        {"LHS 11", "LHS 11|60.0|10.0|30.0|5.0||", 1, "60.00±10.00 (Test Cat)"},  // worse: recorded only
        {"LHS 12", "NOWHERE 1|60.0|1.0|31.0|5.0||", 0, ""},                     // no system reached
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        zb::StarSystem& listed = Add(c.listed, 30.0, 5.0);
        Answer(c.listed, SimbadObject({{"LHS", std::string(c.listed).substr(4)}}));
        Load({c.line});
        window_.steps.clear();
        run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, false, simbad_, zb::SimbadSettings{}, calls_,
                                           window_);
        window_.onStep = [this](std::string_view step) {
            // Each show follows its own commit.
            if (step == "show") {
                EXPECT_EQ(window_.Count("commit"), window_.Count("show"));
            }
        };
        run_->Start();
        Drive();
        ASSERT_EQ(run_->GetState(), ImportRun::State::Finished);
        EXPECT_EQ(window_.Count("show"), c.shows);
        EXPECT_EQ(listed.GetLocation()->OlderParallaxes(), c.older);
    }
}

TEST_F(ImportRunTest, EveryListedSystemCountsWhateverTheFilterShows) {
    zb::StarSystem& hidden = Add("LHS 40");
    list_.FilterSpectralType("nothing has this");
    Answer("LHS 40", SimbadObject({{"LHS", "40"}}));
    Load({"LHS 40|60.0|1.0|10.0|10.0||"});
    RunAll();
    EXPECT_EQ(run_->Updated(), 1);
    EXPECT_DOUBLE_EQ(hidden.GetLocation()->GetParallax(), 60.0);
}

TEST_F(ImportRunTest, TwoRowsOfOneRunNeverUpdateOneSystem) {
    zb::StarSystem& s = Add("LSPM J0018+4401");
    Answer("LSPM J0018+4401", SimbadObject({{"LSPM", "J0018+4401"}}));
    // Both members of a close pair carry the pair's name.
    Load({"LSPM J0018+4401|280.0|1.0|4.6|44.0||", "LSPM J0018+4401|281.0|0.5|4.6|44.0||"});
    RunAll();
    EXPECT_EQ(run_->Updated(), 1);
    EXPECT_TRUE(Row(0).used);
    EXPECT_FALSE(Row(1).used);
    EXPECT_TRUE(Row(1).check);
    EXPECT_TRUE(Row(1).matched);
    EXPECT_DOUBLE_EQ(s.GetLocation()->GetParallax(), 280.0);
}

TEST_F(ImportRunTest, PercentModeComparesPercentagesAndRefusesParallaxesOfZeroOrLess) {
    settings_.percent = true;  // 15 percent
    Answer("LP 1-1", SimbadObject({{"LP", "1-1"}}));
    Answer("LP 2-2", SimbadObject({{"LP", "2-2"}}));
    Load({
        "LP 1-1|200.0|16.0|10.0|10.0||",  // 8 percent: a new system (the error in mas is above 15)
        "LP 2-2|0|1.0|11.0|10.0||",       // refused
        "LP 2-2|-5|1.0|12.0|10.0||",      // refused
        "LP 2-2|100.0|20.0|13.0|10.0||",  // 20 percent: skipped
    });
    RunAll();
    EXPECT_EQ(run_->Added(), 1);
    EXPECT_TRUE(Row(0).used);
    EXPECT_TRUE(Row(1).check);
    EXPECT_TRUE(Row(2).check);
    EXPECT_FALSE(Row(3).check);
    EXPECT_FALSE(Row(3).used);
    // Only the first row was looked up.
    EXPECT_EQ(simbad_.Asked(), std::vector<std::string>{zb::MakeSimbadIDURL("LP 1-1")});
}

TEST_F(ImportRunTest, WithoutSimbadAListedObjectIsNotAddedAgain) {
    zb::StarSystem& s = Add("GJ 50");
    // The row names the star by its Hipparcos number only; SIMBAD knows both names.
    Answer("Hip 5000", SimbadObject({{"HIP", "5000"}, {"GJ", "50"}}));
    Answer("Hip 6000", SimbadObject({{"HIP", "6000"}}));
    Load({"Hip 5000|60.0|1.0|10.0|10.0||", "Hip 6000|70.0|1.0|20.0|10.0||B", "Hip 7000|80.0|1.0|30.0|10.0||"});
    const int before = list_.SystemCount();
    RunAll(true);
    EXPECT_EQ(run_->Updated(), 1);
    EXPECT_EQ(run_->Added(), 2);  // one with its SIMBAD object, one from the row alone
    EXPECT_EQ(list_.SystemCount(), before + 2);
    EXPECT_DOUBLE_EQ(s.GetLocation()->GetParallax(), 60.0);
    // The B1950 row keeps its position with the B1950 epoch.
    EXPECT_EQ(list_.SystemAt(before)->GetLocation()->GetEpoch(), zb::Epoch::B1950);
}

TEST_F(ImportRunTest, AServiceFailurePausesTheRunAndResumeTriesTheRowAgain) {
    Answer("LP 1-1", SimbadObject({{"LP", "1-1"}}));
    Answer("LP 2-2", SimbadObject({{"LP", "2-2"}}));
    Load({"LP 1-1|60.0|1.0|10.0|10.0||", "LP 2-2|60.0|1.0|20.0|10.0||"});
    simbad_.FailAll(true);
    ImportRun& run = RunAll();
    ASSERT_EQ(run.GetState(), ImportRun::State::Paused);
    EXPECT_EQ(run.PauseReason(), "The SIMBAD service answered with an error (HTTP status 503)");
    EXPECT_EQ(run.Checked(), 0);
    EXPECT_FALSE(Row(0).check);  // not "not found"
    EXPECT_TRUE(run.IsActive());
    simbad_.FailAll(false);
    run.Resume();
    Drive();
    EXPECT_EQ(run.GetState(), ImportRun::State::Finished);
    EXPECT_EQ(run.Added(), 2);
}

TEST_F(ImportRunTest, PauseResumeAndCancel) {
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "LP " + std::to_string(i) + "-1";
        lines.push_back(name + "|60.0|1.0|" + std::to_string(i) + ".5|10.0||");
        Answer(name, SimbadObject({{"LP", std::to_string(i) + "-1"}}));
    }
    Load(lines);
    run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, false, simbad_, zb::SimbadSettings{}, calls_,
                                       window_);
    EXPECT_EQ(run_->ProgressText(), "Nothing checked yet.");
    // The window's commit runs on the main thread before each new system: the tenth pauses.
    window_.onStep = [this](std::string_view step) {
        if (step == "commit" && window_.Count("commit") == 10) run_->Pause();
    };
    run_->Start();
    run_->Pause();
    EXPECT_EQ(run_->GetState(), ImportRun::State::Paused);
    EXPECT_TRUE(run_->IsActive());  // a paused run still holds the list
    for (int i = 0; i < 5; ++i) run_->Step(std::chrono::milliseconds(10));
    EXPECT_LE(run_->Checked(), 1);  // at most the row in hand when the pause came
    run_->Resume();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run_->Checked() < 10 && std::chrono::steady_clock::now() < limit) run_->Step(std::chrono::milliseconds(5));
    for (int i = 0; i < 5; ++i) run_->Step(std::chrono::milliseconds(10));
    EXPECT_EQ(run_->GetState(), ImportRun::State::Paused);
    EXPECT_EQ(run_->Checked(), 10);  // the row in hand was finished, no more
    EXPECT_EQ(run_->ProgressText(), "10 of 40 Stars (25.0%) done. 10 Systems added, 0 Systems updated.");
    run_->Cancel();
    EXPECT_TRUE(run_->IsCancelled());
    EXPECT_FALSE(run_->IsActive());
    EXPECT_EQ(run_->Checked(), 10);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "test_leftover.csv"));  // no leftover file after a cancel
}

// The run still finishes, and says why the file is missing: the writer's reason, or memory that
// ran out in words.
TEST_F(ImportRunTest, AFailedLeftoverWriteIsReported) {
    struct Case {
        const char* what;
        std::string file;
        zb::ImportIDFormatter ids;
        std::string said;  // the end of the message; empty: only that the file was not written
    };
    const Case cases[] = {
        {"no such folder", (dir_ / "no such folder" / "left.csv").string(), nullptr, ""},
        {"memory ran out", (dir_ / "left.csv").string(),
         [](const zb::StringList&) -> zb::StringList { throw std::bad_alloc(); },
         "The leftover file was not written: There was not enough memory to finish this."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({"NOWHERE 1|60.0|1.0|10.0|10.0||"});
        source_.leftoverCSVName = c.file;
        source_.idFormatter = c.ids;
        RunAll();
        EXPECT_EQ(run_->GetState(), ImportRun::State::Finished);
        const std::string& message = run_->EndMessage();
        EXPECT_EQ(message.find("(see "), std::string::npos) << message;
        EXPECT_NE(message.find("The leftover file was not written"), std::string::npos);
        if (!c.said.empty()) {
            EXPECT_TRUE(message.ends_with(c.said)) << message;
        }
    }
}

// SIMBAD pages from the script, except that the request of the given number (from 1) throws.
class ThrowingSimbad final : public zb::LookupFetcher {
public:
    ThrowingSimbad(ScriptedSimbad& scripted, int throwAt) : scripted_(scripted), throwAt_(throwAt) {}
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>& cancel) override {
        if (++asked_ == throwAt_) throw std::runtime_error("the page reader broke");
        return scripted_.SimbadPage(url, cancel);
    }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override { return {}; }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }

private:
    ScriptedSimbad& scripted_;
    int throwAt_;
    std::atomic<int> asked_{0};
};

// Three rows, each a new system when nothing fails; the run's work throws while it handles
// the first or the third row, on the worker (a SIMBAD request) or in a main-thread call (the
// window's commit before the change).
TEST_F(ImportRunTest, AThrowEndsTheRunAsFailedWithTheReasonAndKeepsTheRowsDoneBefore) {
    struct Case {
        const char* what;
        bool withoutSimbad;
        bool inCommit;  // else in the SIMBAD request
        int throwAt;    // the row (from 1) whose handling throws
    };
    const Case cases[] = {
        {"SIMBAD matching, request of the first row", false, false, 1},
        {"SIMBAD matching, request of the third row", false, false, 3},
        {"SIMBAD matching, commit before the first change", false, true, 1},
        {"SIMBAD matching, commit before the third change", false, true, 3},
        {"name matching, commit before the first change", true, true, 1},
        {"name matching, commit before the third change", true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir_ / "test_leftover.csv");
        const int before = list_.SystemCount();
        // Each case adds systems of its own names.
        const std::string prefix = "LP " + std::to_string(900 + (&c - cases)) + "-";
        std::vector<std::string> lines;
        for (int i = 1; i <= 3; ++i) {
            const std::string name = prefix + std::to_string(i);
            lines.push_back(name + "|60.0|1.0|" + std::to_string(10 * i) + ".0|10.0||");
            Answer(name, SimbadObject({{"LP", name.substr(3)}}));
        }
        Load(lines);
        ThrowingSimbad fetcher(simbad_, c.inCommit ? 0 : c.throwAt);
        run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, c.withoutSimbad, fetcher, zb::SimbadSettings{},
                                           calls_, window_);
        window_.steps.clear();
        window_.onStep = [&](std::string_view step) {
            if (c.inCommit && step == "commit" && window_.Count("commit") == c.throwAt) {
                throw std::runtime_error("the window could not commit");
            }
        };
        run_->Start();
        Drive();

        EXPECT_FALSE(run_->IsActive());
        EXPECT_EQ(run_->GetState(), ImportRun::State::Failed);
        const std::string reason = c.inCommit ? "the window could not commit" : "the page reader broke";
        EXPECT_NE(run_->EndMessage().find(reason), std::string::npos) << run_->EndMessage();
        // The rows before the one that threw were added; nothing after it was handled.
        EXPECT_EQ(list_.SystemCount(), before + c.throwAt - 1);
        int named = 0;
        for (int i = 0; i < list_.SystemCount(); ++i) {
            const zb::StarNames* names = list_.SystemAt(i)->GetNames();
            if (names != nullptr && names->IDsText().find(prefix) != std::string::npos) ++named;
        }
        EXPECT_EQ(named, c.throwAt - 1);
        EXPECT_EQ(run_->Added(), c.throwAt - 1);
        EXPECT_EQ(run_->Checked(), c.throwAt - 1);
        // The run did not complete: no leftover file as if it had.
        EXPECT_FALSE(std::filesystem::exists(dir_ / "test_leftover.csv"));
        EXPECT_FALSE(Row(c.throwAt - 1).check);
        run_.reset();
    }
}

TEST_F(ImportRunTest, AFailedRunCountsTheOlderParallaxesAddedSoFar) {
    Add("Hip 100", 30.0, 5.0);
    Add("Hip 200", 40.0, 6.0);
    // Both rows are worse than the listed 50 +- 5: the first joins the older parallaxes, the
    // window's commit before the second throws.
    Load({"Hip 100|48.0|6.0|30.0|5.0||", "Hip 200|52.0|7.0|40.0|6.0||"});
    run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, true, simbad_, zb::SimbadSettings{}, calls_,
                                       window_);
    window_.steps.clear();
    window_.onStep = [this](std::string_view step) {
        if (step == "commit" && window_.Count("commit") == 2) throw std::runtime_error("the window could not commit");
    };
    run_->Start();
    Drive();
    ASSERT_EQ(run_->GetState(), ImportRun::State::Failed);
    EXPECT_EQ(run_->OlderRecorded(), 1);
    EXPECT_EQ(run_->EndMessage(),
              "The import failed at row 2 (the window could not commit).\r\n0 stars updated, 0 new systems added, 1 "
              "older parallaxes added and 0 stars skipped so far; no leftover file was written. Start goes on from "
              "that row.");
}

// After a failure Start takes the run up again at the row that failed.
TEST_F(ImportRunTest, StartAfterAFailureGoesOnFromTheRowThatFailed) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 3; ++i) {
        const std::string name = "LP 800-" + std::to_string(i);
        lines.push_back(name + "|60.0|1.0|" + std::to_string(10 * i) + ".0|10.0||");
        Answer(name, SimbadObject({{"LP", name.substr(3)}}));
    }
    Load(lines);
    run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, false, simbad_, zb::SimbadSettings{}, calls_,
                                       window_);
    bool fail = true;
    window_.onStep = [&](std::string_view step) {
        if (fail && step == "commit" && window_.Count("commit") == 2) throw std::runtime_error("once");
    };
    run_->Start();
    Drive();
    ASSERT_EQ(run_->GetState(), ImportRun::State::Failed);
    EXPECT_EQ(run_->Added(), 1);
    fail = false;
    run_->Start();
    Drive();
    EXPECT_EQ(run_->GetState(), ImportRun::State::Finished);
    EXPECT_EQ(run_->Added(), 3);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "test_leftover.csv"));
}

// At the process's thread limit the run's worker cannot be made: the run ends failed at once,
// saying it could not start, with nothing done and the list held no more; Start from the same
// row works once threads can be had.
TEST_F(ImportRunTest, ARunWhoseWorkerCannotBeMadeEndsFailedAndStartsLater) {
    if (!zbtest::RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    std::vector<std::string> lines;
    for (int i = 1; i <= 2; ++i) {
        const std::string name = "LP 700-" + std::to_string(i);
        lines.push_back(name + "|60.0|1.0|" + std::to_string(10 * i) + ".0|10.0||");
        Answer(name, SimbadObject({{"LP", name.substr(3)}}));
    }
    Load(lines);
    const int before = list_.SystemCount();
    zb::JobRegistry jobs;
    run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, false, simbad_, zb::SimbadSettings{}, calls_,
                                       window_, &jobs);
    int ends = 0;
    run_->ended = [&ends] { ++ends; };
    {
        zbtest::RefusedThreads refuse;
        run_->Start();
    }
    EXPECT_EQ(run_->GetState(), ImportRun::State::Failed);
    EXPECT_FALSE(run_->IsActive());
    // The kind's name and glibc's text for EAGAIN.
    EXPECT_EQ(run_->Failure(), "The import run could not start: Resource temporarily unavailable");
    EXPECT_EQ(run_->EndMessage(), "The import run could not start: Resource temporarily unavailable.");
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(jobs.Jobs().empty());
    // The driver finds it over, and hears no second end.
    EXPECT_FALSE(run_->Step(std::chrono::milliseconds(0)));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(run_->Checked(), 0);
    EXPECT_EQ(list_.SystemCount(), before);

    run_->Start();
    Drive();
    EXPECT_EQ(run_->GetState(), ImportRun::State::Finished);
    EXPECT_EQ(run_->Added(), 2);
    EXPECT_EQ(list_.SystemCount(), before + 2);
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(jobs.Jobs().empty());
}

// The service's maintenance page (the project's error-page fixture, from a loopback SIMBAD)
// for every identifier asked: with SIMBAD matching the rows must not be skipped as "not found"
// (and the leftover written as if the run were complete); with name matching the unlisted rows
// must not become new systems. The run pauses and says why, as for a lost connection.
TEST_F(ImportRunTest, AnUnreadableSimbadPagePausesTheRunInBothModes) {
    std::unique_ptr<uitest::LoopbackSimbad> server;
    try {
        server = std::make_unique<uitest::LoopbackSimbad>();
    } catch (const std::exception&) {
        GTEST_SKIP() << "no loopback socket could be opened";
    }
    const std::string errorPage = zbtest::ReadWholeFile(zbtest::FixturePath("simbad_error.html"));
    ASSERT_FALSE(errorPage.empty());
    for (const char* name : {"LP 700-1", "LP 700-2"}) server->AnswerID(name, errorPage);
    zb::NetworkLookupFetcher fetcher(server->Settings(), zb::VizierSettings{});
    for (const bool withoutSimbad : {false, true}) {
        SCOPED_TRACE(withoutSimbad ? "name matching" : "SIMBAD matching");
        Load({"LP 700-1|60.0|1.0|10.0|10.0||", "LP 700-2|60.0|1.0|20.0|10.0||"});
        const int before = list_.SystemCount();
        run_ = std::make_unique<ImportRun>(list_, *rows_, settings_, withoutSimbad, fetcher, server->Settings(),
                                           calls_, window_);
        run_->Start();
        Drive();
        EXPECT_EQ(run_->GetState(), ImportRun::State::Paused);
        EXPECT_TRUE(run_->IsActive());
        EXPECT_NE(run_->PauseReason().find("SIMBAD"), std::string::npos) << run_->PauseReason();
        EXPECT_EQ(run_->Checked(), 0);
        EXPECT_EQ(list_.SystemCount(), before);
        EXPECT_FALSE(Row(0).check);
        EXPECT_FALSE(Row(0).used);
        EXPECT_FALSE(std::filesystem::exists(dir_ / "test_leftover.csv"));
        run_->Cancel();
        run_.reset();
    }
}

}  // namespace
