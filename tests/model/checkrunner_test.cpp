// A whole-list check run step by step: the report's bytes, pause and resume, cancel, short
// lists, the progress text, a report that cannot be written and a list that shrinks meanwhile.
#include "checkrunner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "atomicfile.h"
#include "newlocation.h"
#include "star_names.h"
#include "starlist.h"
#include "test_doubles.h"
#include "check_fixtures.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using zb::CheckRunner;
using zb::StarSystem;

using Kind = CheckRunner::Kind;
using State = CheckRunner::State;

// 54 plus signs and CR LF, counted by hand: 5 groups of 10, then 4.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CheckRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("zorbet-checkrunner-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    // A located system with a main name, a parallax and the given identifiers.
    StarSystem& Add(const char* name, double parallax, std::initializer_list<const char*> ids = {}) {
        return zbtest::AddCheckedSystem(list_, name, parallax, ids);
    }

    // Sun, then Alpha (2), Beta (3), Gamma (4, shares Gl 1 with Alpha), Delta (5, shares
    // Hip 5 with Beta), Epsilon (6, alone).
    void AddDuplicates() { zbtest::AddSharedIDSystems(list_); }

    static int RunToEnd(CheckRunner& runner) {
        int steps = 0;
        while (runner.Step()) ++steps;
        return steps + 1;
    }

    fs::path old_, dir_;
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
};

const std::string& kDuplicatesReport = zbtest::kSharedIDReport;
using zbtest::kPlusLine;

TEST_F(CheckRunnerTest, DuplicatesReportIsWrittenWholeWithItsByteLayout) {
    AddDuplicates();
    CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
    EXPECT_EQ(runner.SystemCount(), 6);
    runner.Start();
    EXPECT_EQ(runner.GetState(), State::Running);
    EXPECT_TRUE(runner.IsRunning());
    // Systems 1 to 4 of the array are checked one per step; the last (Epsilon) has nothing
    // after it.
    EXPECT_EQ(RunToEnd(runner), 4);
    EXPECT_TRUE(runner.IsDone());
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_EQ(ReadFile("duplicate_report.txt"), kDuplicatesReport);
    EXPECT_EQ(runner.Found(), 2);
    EXPECT_EQ(runner.Checked(), 5);
    // Finished: the text says so (the Sun is never a checking system, so "5 of 6" would read as
    // unfinished).
    EXPECT_EQ(runner.ProgressText(), "Done: all 6 Systems checked. 2 duplicates found.");
    EXPECT_EQ(runner.DoneMessage(), "Done. The results have been written to duplicate_report.txt");
    // No temporary file is left beside the report.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(CheckRunnerTest, PositionAndProperMotionReport) {
    // 61 Cygni A and B (SIMBAD J2000 positions, rounded motions) 30" apart and moving alike,
    // and a system far away with the same motion.
    StarSystem& a = Add("61 Cyg A", 286.0);
    ASSERT_TRUE(a.GetLocation()->SetParallax(286.0, 0.6));
    ASSERT_TRUE(a.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    ASSERT_TRUE(a.GetLocation()->SetProperMotion(5281.4, 51.94));
    StarSystem& b = Add("61 Cyg B", 286.0);
    ASSERT_TRUE(b.GetLocation()->SetParallax(286.0, 0.6));
    ASSERT_TRUE(b.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 55.260", "+38 44 31.40"));
    ASSERT_TRUE(b.GetLocation()->SetProperMotion(5200.0, 52.0));
    StarSystem& far = Add("Far", 100.0);
    ASSERT_TRUE(far.GetLocation()->SetRADecText(zb::Epoch::J2000, "03 00 00.000", "-40 00 00.00"));
    ASSERT_TRUE(far.GetLocation()->SetProperMotion(5281.4, 51.94));

    CheckRunner runner(list_, Kind::PositionPMMatches, "ppmmatch_report.txt");
    runner.Start();
    RunToEnd(runner);
    ASSERT_TRUE(runner.IsDone());
    // Separation about 31" (dRA 1.32 s x 15 x cos 38.7 = 15.5", dDec 26.5"), motions 1.5 %
    // and 0.06 degrees apart: one pair under the default limits.
    EXPECT_EQ(ReadFile("ppmmatch_report.txt"),
              "System 2 ; 61 Cyg A : 1\r\n"
              "RA: 21 06 53.940Dec: +38 44 57.90 | Parallax: 286.00\u00B10.60 mas\r\n"
              "Proper Motion: 5281.40mas/yr at 51.9\u00B0\r\n"
              " ~~~ Is POSITION and PROPER MOTION MATCHED with: \r\n"
              "System 3 ; 61 Cyg B : 1\r\n"
              "RA: 21 06 55.260Dec: +38 44 31.40 | Parallax: 286.00\u00B10.60 mas\r\n"
              "Proper Motion: 5200.00mas/yr at 52.0\u00B0\r\n" +
                  kPlusLine);
    EXPECT_EQ(runner.ProgressText(), "Done: all 4 Systems checked. 1 matches found.");

    // A separation limit of 20" leaves them apart; the report is rewritten empty.
    runner.SetLimits({20.0, 10.0, 10.0, 2.0});
    runner.Start();
    RunToEnd(runner);
    EXPECT_TRUE(runner.IsDone());
    EXPECT_EQ(runner.Found(), 0);
    EXPECT_EQ(ReadFile("ppmmatch_report.txt"), "");
}

TEST_F(CheckRunnerTest, PauseThenResumeGivesTheUninterruptedReport) {
    AddDuplicates();
    CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
    runner.Start();
    ASSERT_TRUE(runner.Step());
    ASSERT_TRUE(runner.Step());
    runner.Pause();
    EXPECT_TRUE(runner.IsPaused());
    EXPECT_TRUE(runner.IsRunning());  // a paused run still counts as running
    // Steps while paused check nothing.
    EXPECT_FALSE(runner.Step());
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(runner.Checked(), 2);
    EXPECT_EQ(runner.NextIndex(), 3);
    // Nothing is written while the run is not finished.
    EXPECT_EQ(ReadFile("duplicate_report.txt"), "");
    runner.Resume();
    EXPECT_EQ(runner.GetState(), State::Running);
    RunToEnd(runner);
    EXPECT_TRUE(runner.IsDone());
    EXPECT_EQ(ReadFile("duplicate_report.txt"), kDuplicatesReport);
    EXPECT_EQ(runner.Checked(), 5);
}

TEST_F(CheckRunnerTest, CancelKeepsWhatWasFoundAndStartRewritesFromScratch) {
    AddDuplicates();
    CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
    runner.Start();
    ASSERT_TRUE(runner.Step());  // Alpha: one block
    runner.Cancel();
    EXPECT_TRUE(runner.IsCancelled());
    EXPECT_FALSE(runner.IsRunning());
    // Alpha's block only (the first block of the whole report).
    const std::string alphaBlock = kDuplicatesReport.substr(0, kDuplicatesReport.find(kPlusLine) + kPlusLine.size());
    EXPECT_EQ(ReadFile("duplicate_report.txt"), alphaBlock);
    // A cancelled run writes nothing more.
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(ReadFile("duplicate_report.txt"), alphaBlock);

    runner.Start();
    EXPECT_EQ(runner.Checked(), 0);
    EXPECT_EQ(runner.Found(), 0);
    EXPECT_EQ(ReadFile("duplicate_report.txt"), "");  // emptied when the run starts
    RunToEnd(runner);
    EXPECT_EQ(ReadFile("duplicate_report.txt"), kDuplicatesReport);
}

TEST_F(CheckRunnerTest, ListsOfOneAndTwoSystemsFinishAtTheFirstStep) {
    struct Case {
        int others;
        const char* progressBefore;
        const char* progressAfter;
    };
    // One system: nothing to compare at all; two: the only other system has no later one.
    const Case cases[] = {
        {0, "Not enough Systems to check.", "Not enough Systems to check."},
        {1, "Nothing checked yet.", "Done: all 2 Systems checked. 0 duplicates found."},
    };
    for (const Case& c : cases) {
        list_.Reset();
        for (int i = 0; i < c.others; ++i) Add("Only", 10.0, {"Gl 9"});
        CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
        runner.Start();
        EXPECT_EQ(runner.ProgressText(), c.progressBefore) << c.others;
        EXPECT_FALSE(runner.Step()) << c.others;
        EXPECT_TRUE(runner.IsDone()) << c.others;
        EXPECT_TRUE(fs::is_regular_file("duplicate_report.txt")) << c.others;
        EXPECT_EQ(ReadFile("duplicate_report.txt"), "") << c.others;
        EXPECT_EQ(runner.ProgressText(), c.progressAfter) << c.others;
    }
}

TEST_F(CheckRunnerTest, ProgressText) {
    // 999 systems each 0.16 degrees (576") north of the one before: nothing to find.
    for (int i = 1; i < 1000; ++i) {
        list_.AddNewSystem(false);
        zb::Location& at = *list_.SystemAt(i)->GetLocation();
        ASSERT_TRUE(at.SetRADecDegrees(zb::Epoch::J2000, 10.0, -80.0 + 0.16 * i));
        ASSERT_TRUE(at.SetParallax(10.0, 1.0));
    }
    ASSERT_EQ(list_.SystemCount(), 1000);
    struct Case {
        Kind kind;
        int steps;
        const char* text;
    };
    // 30 x 100 / 1000 = 3.0; 1 x 100 / 1000 = 0.1; 997 x 100 / 1000 = 99.7.
    const Case cases[] = {
        {Kind::CatalogIDDuplicates, 0, "Nothing checked yet."},
        {Kind::CatalogIDDuplicates, 30, "30 of 1000 Systems (3.0%) done. 0 duplicates found."},
        {Kind::CatalogIDDuplicates, 1, "1 of 1000 Systems (0.1%) done. 0 duplicates found."},
        {Kind::PositionPMMatches, 30, "30 of 1000 Systems (3.0%) done. 0 matches found."},
        {Kind::PositionPMMatches, 997, "997 of 1000 Systems (99.7%) done. 0 matches found."},
        // The last step checks system 998 and finishes, the last system counting as checked.
        {Kind::PositionPMMatches, 998, "Done: all 1000 Systems checked. 0 matches found."},
    };
    for (const Case& c : cases) {
        CheckRunner runner(list_, c.kind, "report.txt");
        runner.Start();
        for (int i = 0; i < c.steps; ++i) runner.Step();
        EXPECT_EQ(runner.ProgressText(), c.text) << c.steps;
    }
    // Three systems: one step checks the middle one and finishes, the last counting as
    // checked; the finished run says it is done.
    list_.Reset();
    Add("A", 10.0);
    Add("B", 10.0);
    CheckRunner three(list_, Kind::CatalogIDDuplicates, "report.txt");
    three.Start();
    EXPECT_FALSE(three.Step());
    EXPECT_EQ(three.Checked(), 2);
    EXPECT_EQ(three.ProgressText(), "Done: all 3 Systems checked. 0 duplicates found.");
}

TEST_F(CheckRunnerTest, AFolderWhereTheReportGoesFailsTheRunAndIsNeverDone) {
    AddDuplicates();
    // At the start: nothing is checked.
    fs::create_directory("duplicate_report.txt");
    CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
    EXPECT_THROW(runner.Start(), zb::FileWriteError);
    EXPECT_EQ(runner.GetState(), State::Failed);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_FALSE(runner.Step());
    EXPECT_EQ(runner.Checked(), 0);

    // At the end: the folder appeared while the run was paused.
    ASSERT_TRUE(fs::remove("duplicate_report.txt"));
    runner.Start();
    ASSERT_TRUE(runner.Step());
    runner.Pause();
    ASSERT_TRUE(fs::remove("duplicate_report.txt"));  // the empty report of the start
    fs::create_directory("duplicate_report.txt");
    runner.Resume();
    try {
        RunToEnd(runner);
        ADD_FAILURE() << "the write did not fail";
    } catch (const zb::FileWriteError& error) {
        EXPECT_NE(std::string(error.what()).find("duplicate_report.txt"), std::string::npos) << error.what();
    }
    EXPECT_EQ(runner.GetState(), State::Failed);
    EXPECT_FALSE(runner.IsDone());
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_TRUE(fs::is_directory("duplicate_report.txt"));
    int files = 0;  // no temporary file left
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
    EXPECT_EQ(files, 1);
}

TEST_F(CheckRunnerTest, SystemsRemovedWhilePausedEndTheRunEarlyWithoutReadingPastTheEnd) {
    AddDuplicates();
    for (int i = 0; i < 4; ++i) Add("Filler", 5.0);
    ASSERT_EQ(list_.SystemCount(), 10);
    CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
    runner.Start();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(runner.Step());  // Alpha to Delta
    runner.Pause();
    // Seven systems go (the last shown each time): Sun, Alpha and Beta stay.
    while (list_.SystemCount() > 3) {
        list_.SetCurrent(list_.ShownCount() - 1);
        ASSERT_TRUE(list_.DeleteCurrentSystem());
    }
    runner.Resume();
    EXPECT_FALSE(runner.Step());  // nothing is left to check: done
    EXPECT_TRUE(runner.IsDone());
    EXPECT_EQ(runner.Checked(), 5);
    EXPECT_EQ(ReadFile("duplicate_report.txt"), kDuplicatesReport);
}

TEST_F(CheckRunnerTest, SystemsRemovedWhileRunningAreNotReadAndTheRestIsChecked) {
    AddDuplicates();
    Add("Zeta", 20.0, {"LHS 20"});  // shares with Epsilon
    CheckRunner runner(list_, Kind::CatalogIDDuplicates, "duplicate_report.txt");
    runner.Start();
    ASSERT_TRUE(runner.Step());  // Alpha
    // Gamma goes: Alpha's match was already found; Beta, Delta and Epsilon are checked.
    list_.SetCurrent(3);
    ASSERT_EQ(list_.ShownSystem(3)->GetID(), 4);
    ASSERT_TRUE(list_.DeleteCurrentSystem());
    RunToEnd(runner);
    EXPECT_TRUE(runner.IsDone());
    EXPECT_EQ(runner.Found(), 3);
    const std::string epsilonBlock =
        "System 6 ; Epsilon : 1Component , Parallax 20.000 mas\r\n"
        "IDs : LHS 20\r\n"
        " ~~~ HAS A CATALOG ID MATCH IN : \r\n"
        "System 7 ; Zeta : 1Component , Parallax 20.000 mas\r\n"
        "IDs : LHS 20\r\n" +
        kPlusLine;
    EXPECT_EQ(ReadFile("duplicate_report.txt"), kDuplicatesReport + epsilonBlock);
}

}  // namespace
