// A handler that throws ends with its message in a box, not with the program: the Gaia DR2
// menu items and dialog buttons, the identifier-fetch items, the data menus and the estimate
// items (offscreen, scripted answers). A guard, and every helper of the Tools menu, leaves a
// busy cursor that some other code set where it is.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../outside/scripted_simbad.h"
#include "busycursor.h"
#include "check_fixtures.h"
#include "data_menu_test.h"
#include "estimatemenu.h"
#include "gaiadr2collection.h"
#include "gaiadr2jobs.h"
#include "gaiadr2match.h"
#include "idfetchjobs.h"
#include "lookupmenus.h"
#include "menu_test_helpers.h"
#include "newstar.h"
#include "session.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "toolmenus.h"
#include "uiservices.h"

namespace {

using zbtest::ScriptedPrompter;

constexpr const char* kReason = "the window could not commit";

class SlotGuardTest : public uitest::DataMenuTest<uitest::FilterRecordingPrompter> {
protected:
    SlotGuardTest() { list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2")); }
    void FailCommits() {
        hooks_.onCommit = [] { throw std::runtime_error(kReason); };
    }
    std::string LastShown() const { return prompter_.Shown().empty() ? "" : prompter_.Shown().back(); }
};

TEST_F(SlotGuardTest, GaiaDR2MenuItemsShowTheirFailure) {
    FailCommits();
    for (const char* name : {"ImpGaiaDR2MI", "LoadGaiaDR2CSV"}) {
        const std::size_t before = prompter_.Shown().size();
        rig_.Item(name)->trigger();
        ASSERT_EQ(prompter_.Shown().size(), before + 1) << name;
        EXPECT_EQ(LastShown(), kReason);
    }
    EXPECT_FALSE(rig_.gaiaDR2.JobRuns());
}

// The decision in waiting stays, and its buttons come back, when taking it fails.
TEST_F(SlotGuardTest, AGaiaDR2DecisionThatFailsLeavesTheDecisionOpen) {
    zbtest::TempDir dir("zb-guard-dr2");
    // One source whose parallax error (0.5 mas) asks the user.
    const std::string line =
        "1;F;F;F;F;F;;11;;;;;;;;;;10.0000000;0.03;+10.0000000;0.03;100.0000;0.5000"
        ";0.000;0.05;0.000;0.05;;;100.0000000;+30.0000000;+09.0000;0.0002;+10.0000;0.0005;+08.0000;0.0004;;;;;;";
    zbtest::WriteWholeFile(dir.File("in.csv"), "1\r\n" + zb::GaiaDR2StoredHeader() + "\r\n" + line + "\r\n");
    QWidget parent;
    GaiaDR2Jobs jobs(session_, prompter_, hooks_, &parent);
    prompter_.Then(ScriptedPrompter::Path{dir.File("in.csv")});
    jobs.LoadGaiaDR2CSVClick();
    ASSERT_TRUE(QTest::qWaitFor([&jobs] { return !jobs.JobRuns(); }, 30000));
    zb::StarSystem& s = zbtest::AddCheckedSystem(list_, "Alpha", 10.0, {"Hip 11"});
    jobs.MI_StartGaiaMatchingClick();
    TGaiaDR2Picker* picker = jobs.Picker();
    ASSERT_NE(picker, nullptr);
    picker->StartMatchBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->DecisionPending(); }, 30000));
    FailCommits();
    QTest::mouseClick(picker->MatchSelectedBtn, Qt::LeftButton);
    EXPECT_EQ(LastShown(), kReason);
    EXPECT_TRUE(picker->DecisionPending());
    EXPECT_TRUE(picker->MatchSelectedBtn->isEnabled());
    EXPECT_TRUE(picker->SkipStarBtn->isEnabled());
    EXPECT_EQ(s.GetLocation()->GetParallax(), 10.0);
    EXPECT_FALSE(session_.GaiaDR2()->At(0).Matched());
    hooks_.onCommit = nullptr;
    QTest::mouseClick(picker->SkipStarBtn, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&jobs] { return !jobs.JobRuns(); }, 30000));
}

TEST_F(SlotGuardTest, IdentifierFetchItemsShowTheirFailure) {
    Select(57);  // "Get IDs from VizieR" is off for the Sun
    IDFetchJobs& jobs = rig_.idFetch;
    jobs.settings.serviceUrl = "http://127.0.0.1:9";  // never reached: the status line fails first
    jobs.showStatus = [](const QString&) { throw std::runtime_error("no status bar"); };
    rig_.Item("MI_AddVizForAll")->trigger();
    EXPECT_EQ(LastShown(), "no status bar");
    FailCommits();  // the commit before the component's identifiers are read
    rig_.Item("GetVizIDMI")->trigger();
    EXPECT_EQ(LastShown(), kReason);
    jobs.StopAll();
}

TEST_F(SlotGuardTest, DataMenuItemsShowTheirFailure) {
    FailCommits();
    rig_.Item("ExportListMI")->trigger();
    EXPECT_EQ(LastShown(), kReason);
}

TEST_F(SlotGuardTest, EstimateItemsShowTheirFailure) {
    Select(57);
    // No answer is scripted: the input box itself fails.
    rig_.Item("Tycho2MagMI")->trigger();
    EXPECT_EQ(LastShown().rfind("unscripted question: ", 0), 0u) << LastShown();
}

// A busy cursor of some other job (pushed here) is still there after a Tools command failed,
// and after a command that told the user something without ever showing its own.
TEST_F(SlotGuardTest, ToolsCommandsLeaveAnotherJobsBusyCursor) {
    BusyCursor other;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);

    rig_.Item("FindIDMI")->trigger();  // no answer scripted: the input box fails
    EXPECT_EQ(LastShown().rfind("unscripted question: ", 0), 0u) << LastShown();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    prompter_.Then(ScriptedPrompter::Text{"1"});
    rig_.Item("FindIDMI")->trigger();
    EXPECT_EQ(LastShown(), "Input is not a valid id!");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    // A search that runs under the command's own busy cursor takes only that one away.
    prompter_.Then(ScriptedPrompter::Text{"57"});
    rig_.Item("FindIDMI")->trigger();
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(list_.Proxy().System()->GetID(), 57);
}

}  // namespace
