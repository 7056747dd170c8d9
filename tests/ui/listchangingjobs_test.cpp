// A job that changes the list does not start while another job holds the list's systems, such
// as a paused parallax import: two such jobs, each matching rows against the names as it saw
// them, could add the same star twice. Each start says so, asks nothing more, starts no job and
// leaves the list and the holding job as they were.
#include <QAction>
#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "backgroundjob.h"
#include "data_menu_test.h"
#include "dr2iothreads.h"
#include "gaiadr2job.h"
#include "importdataform.h"
#include "importmodel.h"
#include "importrun.h"
#include "jobrunner.h"
#include "star_names.h"
#include "starmake.h"
#include "startup.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

// Each line of the holder's file is a row named by the line, with no parallax.
std::unique_ptr<zb::ImportedData> NamedRow(std::string_view line) {
    auto row = std::make_unique<zb::ImportedData>();
    row->names.emplace_back(line);
    return row;
}

class NoteSink final : public zb::DR2JobSink {
public:
    void Started() override {}
    void Finished(const std::string&) override {}
};

class ListChangingJobsTest : public uitest::DataMenuTest<uitest::FilterRecordingPrompter> {
protected:
    // The parallax import dialog reads its sources' table.
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    ListChangingJobsTest() {
        for (const char* name : {"LHS 1", "LHS 2"}) {
            list_.AddNewSystem(false);
            EXPECT_TRUE(list_.Proxy().System()->GetNames()->Add(name));
        }
        // A fetch that did start asks a closed loopback port, never the service.
        rig_.idFetch.settings.serviceUrl = "http://127.0.0.1:1/";
        source_.idHeader = "ID";
        source_.shortName = "Held";
        source_.lineParser = NamedRow;
        source_.leftoverCSVName = "held_leftover.csv";
        settings_.source = &source_;
    }
    ~ListChangingJobsTest() override {
        rig_.idFetch.StopAll();
        if (held_) held_->Cancel();
    }

    // A parallax import of its own, started and paused at once: it holds the list's systems.
    void HoldWithAPausedImport() {
        const std::string file = scratch_.File("held.txt");
        zbtest::WriteWholeFile(file, "GJ 1\r\nGJ 2\r\n");
        rows_ = std::make_unique<zb::ImportedDataList>(&source_);
        ASSERT_TRUE(rows_->LoadFromFile(file));
        held_ = std::make_unique<zb::ImportRun>(list_, *rows_, settings_, false, simbad_, zb::SimbadSettings{}, calls_,
                                                hooks_, &session_.Jobs());
        held_->Start();
        held_->Pause();
        ASSERT_EQ(held_->GetState(), zb::JobState::Paused);
        ASSERT_EQ(session_.Jobs().Jobs().size(), 1u);
    }

    // The holder goes on holding, alone, and the list is as it was.
    void ExpectHeldAlone(int systems) {
        EXPECT_EQ(held_->GetState(), zb::JobState::Paused);
        ASSERT_EQ(session_.Jobs().Jobs().size(), 1u);
        EXPECT_EQ(session_.Jobs().Jobs()[0], held_.get());
        EXPECT_EQ(list_.SystemCount(), systems);
    }

    // Starts a Gaia DR2 run through the dialogs' port, as their Start buttons do.
    bool StartGaia(zb::JobKind kind) {
        GaiaDR2Job& port = rig_.gaiaDR2.Job();
        const bool started = port.Start(kind, [](const std::atomic<bool>&) {}, std::make_shared<NoteSink>());
        if (started) port.Wait();
        return started;
    }

    zbtest::TempDir scratch_{"zb-listjobs-ui"};
    zb::ImportParameters source_;
    zb::HandleImportParams settings_;
    zb::QueuedMainThreadCalls calls_;
    std::unique_ptr<zb::ImportedDataList> rows_;
    std::unique_ptr<zb::ImportRun> held_;
};

TEST_F(ListChangingJobsTest, APausedImportKeepsTheSn35ImportFromStarting) {
    HoldWithAPausedImport();
    const int systems = list_.SystemCount();
    rig_.Item("ImportFrSN35MI")->trigger();
    // Refused before the file is asked for.
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{zb::JobRegistry::kListHeld});
    EXPECT_TRUE(prompter_.filters.empty());
    ExpectHeldAlone(systems);
}

TEST_F(ListChangingJobsTest, EveryJobThatChangesTheListRefusesToStartWhileAnotherHoldsIt) {
    HoldWithAPausedImport();
    const int systems = list_.SystemCount();
    Select(3);  // a system whose identifiers could be fetched
    struct Case {
        const char* what;
        std::function<void()> start;
    };
    const std::vector<Case> cases = {
        {"SN 35 photometry", [&] { rig_.Item("ImportFrSN35MI")->trigger(); }},
        {"new systems from unmatched TGAS rows", [&] { rig_.Item("ImportTGASLeftMI")->trigger(); }},
        {"the bulk TGAS match", [&] { rig_.Item("MI_BulkMatchTGAS")->trigger(); }},
        {"identifiers of the current system", [&] { rig_.Item("GetVizIDMI")->trigger(); }},
        {"identifiers of every system", [&] { rig_.Item("MI_AddVizForAll")->trigger(); }},
        {"Gaia DR2 matching", [&] { EXPECT_FALSE(StartGaia(zb::JobKind::GaiaDR2Matching)); }},
        {"Gaia DR2 adding", [&] { EXPECT_FALSE(StartGaia(zb::JobKind::GaiaDR2Adding)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = prompter_.Shown().size();
        c.start();
        EXPECT_EQ(prompter_.Shown().size(), before + 1);
        if (prompter_.Shown().size() > before) {
            EXPECT_EQ(prompter_.Shown().back(), zb::JobRegistry::kListHeld);
        }
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ExpectHeldAlone(systems);
    }
    EXPECT_TRUE(prompter_.filters.empty());  // no file was asked for
}

// A second parallax import, with its file loaded, does not start beside the paused one; its
// Start stays there for later.
TEST_F(ListChangingJobsTest, ASecondParallaxImportDoesNotStartBesideAPausedOne) {
    HoldWithAPausedImport();
    const int systems = list_.SystemCount();
    rig_.Item("PllxImportMI")->trigger();
    TImportForm* form = rig_.imports.ImportForm();
    ASSERT_NE(form, nullptr);
    QApplication::processEvents();
    const std::string file = scratch_.File("carnegie.txt");
    zbtest::WriteWholeFile(file, zbtest::ReadWholeFile(zbtest::FixturePath("import_carnegie.txt")));
    prompter_.Then(ScriptedPrompter::Path{file});
    form->LoadDataButtonClick();
    ASSERT_TRUE(form->StartButton->isEnabled());
    const std::size_t before = prompter_.Shown().size();
    form->StartButton->click();
    ASSERT_EQ(prompter_.Shown().size(), before + 1);
    EXPECT_EQ(prompter_.Shown().back(), zb::JobRegistry::kListHeld);
    EXPECT_FALSE(form->IsRunning());
    EXPECT_TRUE(form->StartButton->isEnabled());
    ExpectHeldAlone(systems);
    form->close();
}

}  // namespace
