// Jobs started at the process's thread limit, where no worker thread can be made: each owner
// tells the user that its job could not start, shows nothing of it as running (no busy cursor,
// its controls back), and the job holds nothing, so that deleting a system, New and the next
// job are not refused or asked about a job that never ran.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "box_answers.h"
#include "data_menu_test.h"
#include "gaiadr2jobs.h"
#include "idfetchjobs.h"
#include "importdataform.h"
#include "importmenus.h"
#include "jobrunner.h"
#include "session.h"
#include "star_names.h"
#include "starlist.h"
#include "starproxy.h"
#include "startup.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"
#include "tgas_import.h"
#include "thread_refusal.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using zbtest::RefusedThreads;
using zbtest::ScriptedPrompter;

// glibc's text for EAGAIN, what pthread_create answers at the thread limit.
const std::string kNoThread = "Resource temporarily unavailable";

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- The main window ----

class JobsWithoutThreadsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        if (!RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        QApplication::processEvents();
    }

    zb::StarList& List() { return form_.GetSession().List(); }

    uitest::BoxAnswers boxes_;
    TZorbetMainForm form_;
};

// The whole-list identifier fetch chosen from the Import menu when its worker cannot be made.
// Its request never goes out (the window asks the public service, so it must not start at all).
TEST_F(JobsWithoutThreadsWindowTest, AListFetchThatCannotStartIsToldAndLeavesDeleteAndNewFree) {
    for (const char* name : {"LHS 1", "LHS 2"}) {
        List().AddNewSystem(false);
        ASSERT_TRUE(List().Proxy().System()->GetNames()->Add(name));
    }
    form_.ShowCurrentSystem();
    const std::string told = "The whole-list identifier fetch could not start: " + kNoThread;

    boxes_.Then(QStringLiteral("OK"));
    {
        RefusedThreads refuse;
        uitest::TriggerAsUser(form_, "MI_AddVizForAll");
        QApplication::processEvents();
        EXPECT_EQ(refuse.Refused(), 1);
    }
    EXPECT_TRUE(boxes_.UsedUp());
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{told});
    EXPECT_EQ(form_.statusBar()->currentMessage().toStdString(), told);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form_.JobHoldsList());
    EXPECT_TRUE(form_.GetSession().Jobs().Jobs().empty());

    // Delete goes ahead without a word.
    const int systems = List().SystemCount();
    form_.ListOfStarSystemsClick(List().ShownCount() - 1);
    const zb::SystemKey key = List().Proxy().System()->Key();
    uitest::TriggerAsUser(form_, "DeleteSystem1");
    QApplication::processEvents();
    EXPECT_EQ(List().SystemCount(), systems - 1);
    EXPECT_EQ(List().SystemFor(key), nullptr);
    EXPECT_EQ(boxes_.Texts().size(), 1u);

    // New asks only about the unsaved list, never to stop a job.
    boxes_.Then(QStringLiteral("No"));
    uitest::TriggerAsUser(form_, "New1");
    QApplication::processEvents();
    EXPECT_TRUE(boxes_.UsedUp());
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{
                                  told, "Do you want to save the current list before makeing a new one?"}));
    EXPECT_EQ(List().SystemCount(), 1);
}

// ---- Every owner of a job ----

class JobsWithoutThreadsMenuTest : public uitest::DataMenuTest<uitest::FilterRecordingPrompter> {
protected:
    // The parallax import dialog reads its sources' table.
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    JobsWithoutThreadsMenuTest() {
        for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) {
            list_.AddNewSystem(false);
            EXPECT_TRUE(list_.Proxy().System()->GetNames()->Add(name));
        }
        // A fetch that did start asks a closed loopback port, never the service.
        rig_.idFetch.settings.serviceUrl = "http://127.0.0.1:1/";
    }
    ~JobsWithoutThreadsMenuTest() override { rig_.idFetch.StopAll(); }

    std::string LastShown() const { return prompter_.Shown().empty() ? "" : prompter_.Shown().back(); }

    zbtest::TempDir scratch_{"zb-nothreads-ui"};
};

TEST_F(JobsWithoutThreadsMenuTest, EveryJobWhoseThreadCannotBeMadeSaysSoAndHoldsNothing) {
    if (!RefusedThreads::Available()) GTEST_SKIP() << "thread creation cannot be refused in this build";
    // SN 35 rows giving V to the listed stars.
    std::string sn35;
    for (const char* name : {"LHS 1", "LHS 2"}) sn35 += zbtest::Sn35Line(name, "11.00") + "\r\n";
    const std::string sn35File = scratch_.File("sn35.dat");
    zbtest::WriteWholeFile(sn35File, sn35);
    const std::string importFile = scratch_.File("carnegie.txt");
    zbtest::WriteWholeFile(importFile, zbtest::ReadWholeFile(zbtest::FixturePath("import_carnegie.txt")));
    const std::string tgasFile = scratch_.File("tgas.csv");
    zbtest::WriteWholeFile(tgasFile, "hip,tycho2_id\r\n");
    // An unmatched TGAS row for the import of unmatched rows.
    const std::string reduced = scratch_.File("reduced.csv");
    zbtest::WriteWholeFile(reduced, std::string(zb::kReducedTGASHeader) +
                                        "\r\n1,,10.0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False\r\n");

    struct Case {
        const char* what;
        // The job's kind as the user is told it.
        const char* kind;
        std::function<void()> start;
        // The owner shows nothing of the job as running (may be empty).
        std::function<void()> expectIdle;
    };
    const std::vector<Case> cases = {
        {"identifiers of the current system", "identifier fetch",
         [&] {
             Select(3);
             rig_.Item("GetVizIDMI")->trigger();
         },
         {}},
        {"identifiers of every system", "whole-list identifier fetch", [&] { rig_.Item("MI_AddVizForAll")->trigger(); },
         {}},
        {"SN 35 photometry", "SN 35 import",
         [&] {
             prompter_.Then(ScriptedPrompter::Path{sn35File});
             rig_.Item("ImportFrSN35MI")->trigger();
         },
         {}},
        {"new systems from unmatched TGAS rows", "unmatched TGAS import",
         [&] {
             session_.TGAS().Clear();
             session_.TGAS().LoadReducedCSV(reduced);
             prompter_.Then(ScriptedPrompter::Text{"0.01"});
             rig_.Item("ImportTGASLeftMI")->trigger();
         },
         [&] { EXPECT_FALSE(rig_.tools.TGASImportRunning()); }},
        {"a Gaia DR2 load", "Gaia DR2 load",
         [&] {
             prompter_.Then(ScriptedPrompter::Path{scratch_.File("dr2.csv")});
             rig_.Item("LoadGaiaDR2CSV")->trigger();
         },
         [&] { EXPECT_FALSE(rig_.gaiaDR2.JobRuns()); }},
        {"the parallax import", "import run",
         [&] {
             rig_.Item("PllxImportMI")->trigger();
             TImportForm* form = rig_.imports.ImportForm();
             ASSERT_NE(form, nullptr);
             QApplication::processEvents();
             prompter_.Then(ScriptedPrompter::Path{importFile});
             form->LoadDataButtonClick();
             ASSERT_TRUE(form->StartButton->isEnabled());
             form->StartButton->click();
         },
         [&] {
             TImportForm* form = rig_.imports.ImportForm();
             ASSERT_NE(form, nullptr);
             EXPECT_FALSE(form->IsRunning());
             EXPECT_TRUE(form->StartButton->isEnabled());
             EXPECT_TRUE(form->LoadDataButton->isEnabled());
             EXPECT_FALSE(form->PauseResumeButton->isEnabled());
             form->close();
         }},
        {"a TGAS load", "TGAS load",
         [&] {
             rig_.Item("LoadTGASCSV")->trigger();
             TTGASImportForm* form = rig_.imports.TGASImportForm();
             ASSERT_NE(form, nullptr);
             prompter_.Then(ScriptedPrompter::Path{tgasFile});
             form->ImportFileBtnClick();
         },
         [&] {
             TTGASImportForm* form = rig_.imports.TGASImportForm();
             ASSERT_NE(form, nullptr);
             EXPECT_FALSE(form->IsLoading());
             EXPECT_TRUE(form->ImportFileBtn->isEnabled());
             EXPECT_TRUE(form->ImportDirBtn->isEnabled());
             EXPECT_TRUE(form->MaxLYE->isEnabled());
             form->close();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t shown = prompter_.Shown().size();
        {
            RefusedThreads refuse;
            c.start();
            QApplication::processEvents();
            EXPECT_EQ(refuse.Refused(), 1);
        }
        const std::string told = std::string("The ") + c.kind + " could not start: " + kNoThread;
        EXPECT_GT(prompter_.Shown().size(), shown);
        EXPECT_TRUE(Contains(LastShown(), told)) << LastShown();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.expectIdle) c.expectIdle();
        EXPECT_TRUE(session_.Jobs().Jobs().empty());
        // Nothing holds the list against its release or another job's start.
        ScriptedPrompter asked;
        EXPECT_TRUE(session_.Jobs().MayStart(asked, zb::ChangingSystems(zb::JobKind::ImportRun)));
        EXPECT_TRUE(session_.Jobs().ReleaseList(asked, zb::ListRelease::Replace));
        EXPECT_TRUE(asked.Shown().empty());
    }
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

}  // namespace
