// Jobs whose work throws, driven through their owners in the window (offscreen): the user is
// told what failed, the controls and the cursor are as before the job, the job no longer holds
// the list, and the list keeps the changes made before the failure. The window's commit before
// a change throws at the first or a later change.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../outside/scripted_simbad.h"
#include "check_fixtures.h"
#include "gaiadr2add.h"
#include "gaiadr2collection.h"
#include "gaiadr2jobs.h"
#include "gaiadr2match.h"
#include "importdataform.h"
#include "data_menu_test.h"
#include "importmenus.h"
#include "lookupmenus.h"
#include "menu_test_helpers.h"
#include "newstar.h"
#include "session.h"
#include "star_names.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"
#include "toolmenus.h"
#include "uiservices.h"

namespace {

using zbtest::ScriptedPrompter;

constexpr const char* kReason = "the window could not commit";

// A box left open by a job that never ends is cancelled after a while, so that a broken run
// fails the test instead of hanging it.
class BoxWatch {
public:
    BoxWatch() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QProgressDialog*>(w); box != nullptr && box->isVisible()) box->cancel();
            }
        });
        timer_.start(10000);
    }

private:
    QTimer timer_;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The menus of the data jobs over a session whose list holds three systems LHS 1 to LHS 3.
class MenuJobFailureTest : public uitest::DataMenuTest<uitest::FilterRecordingPrompter> {
protected:
    MenuJobFailureTest() {
        for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) {
            list_.AddNewSystem(false);
            EXPECT_TRUE(list_.Proxy().System()->GetNames()->Add(name));
        }
    }

    // The window's commit throws at its n-th call from now on (0: never).
    void ThrowAtCommit(int n) {
        hooks_.commits = 0;
        hooks_.onCommit = [this, n] {
            if (hooks_.commits == n) throw std::runtime_error(kReason);
        };
    }
    std::string LastShown() const { return prompter_.Shown().empty() ? "" : prompter_.Shown().back(); }
    zb::StarInfo& Primary(int id) {
        for (int i = 0; i < list_.SystemCount(); ++i) {
            if (list_.SystemAt(i)->GetID() == id) return static_cast<zb::StarInfo&>(*list_.SystemAt(i)->GetStar(1));
        }
        throw std::logic_error("no system " + std::to_string(id));
    }
    double V(int id) { return Primary(id).GetVisualMagnitude(); }

    zbtest::TempDir scratch_{"zb-jobfail-ui"};
};

// SN 35 rows each give V to one of the listed stars; the commit before the first or the third
// change throws.
TEST_F(MenuJobFailureTest, Sn35EndsWithWhatFailedAndKeepsTheRowsDoneBefore) {
    std::string text;
    for (const char* name : {"LHS 1", "LHS 2", "LHS 3"}) {
        std::string line(130, ' ');
        line.replace(0, 5, name);
        line.replace(110, 5, "11.00");
        text += line + "\r\n";
    }
    const std::string file = scratch_.File("sn35.dat");
    zbtest::WriteWholeFile(file, text);
    struct Case {
        int failingRow;
    };
    for (const Case c : {Case{1}, Case{3}}) {
        SCOPED_TRACE(c.failingRow);
        for (int id = 2; id <= 4; ++id) {
            ASSERT_TRUE(Primary(id).SetVisualMagnitude(15.0));
        }
        // The command commits once before it asks for the file.
        ThrowAtCommit(c.failingRow + 1);
        prompter_.Then(ScriptedPrompter::Path{file});
        BoxWatch watch;
        rig_.Item("ImportFrSN35MI")->trigger();
        EXPECT_TRUE(Contains(LastShown(), "failed")) << LastShown();
        EXPECT_TRUE(Contains(LastShown(), kReason)) << LastShown();
        EXPECT_FALSE(session_.Jobs().HoldsList());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        for (int row = 1; row <= 3; ++row) EXPECT_DOUBLE_EQ(V(row + 1), row < c.failingRow ? 11.0 : 15.0) << row;
    }
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// Two unmatched TGAS rows that SIMBAD knows as stars the list lacks; the commit before the
// first or the second new system throws.
TEST_F(MenuJobFailureTest, UnmatchedTGASEndsWithWhatFailedAndKeepsTheSystemsAddedBefore) {
    ToolMenus& menus = rig_.tools;
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 1"), zbtest::SimbadObject({{"GJ", "9001"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 2"), zbtest::SimbadObject({{"GJ", "9002"}}));
    for (const int failingRow : {1, 2}) {
        SCOPED_TRACE(failingRow);
        session_.TGAS().Clear();
        const std::string file = scratch_.File("tgas.csv");
        zbtest::WriteWholeFile(file, std::string(zb::kReducedTGASHeader) +
                                         "\r\n1,,10.0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False"
                                         "\r\n2,,11.0,0.25,21.0,0.2,70.0,0.3,0.0,1.0,0.0,0.8,False\r\n");
        session_.TGAS().LoadReducedCSV(file);
        const int before = list_.SystemCount();
        // The command commits once before the run.
        ThrowAtCommit(failingRow + 1);
        prompter_.Then(ScriptedPrompter::Text{"0.01"});
        BoxWatch watch;
        rig_.Item("ImportTGASLeftMI")->trigger();
        EXPECT_TRUE(Contains(LastShown(), "failed")) << LastShown();
        EXPECT_TRUE(Contains(LastShown(), kReason)) << LastShown();
        EXPECT_FALSE(menus.TGASImportRunning());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(list_.SystemCount(), before + failingRow - 1);
        while (list_.SystemCount() > before) {
            list_.SetCurrent(list_.ShownCount() - 1);
            ASSERT_TRUE(list_.DeleteCurrentSystem());
        }
    }
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// The bulk TGAS match: the commit before a listed system is shown throws. The match ends, its
// box goes and its items come back.
TEST_F(MenuJobFailureTest, AFailedBulkTGASMatchEndsAndGivesItsItemsBack) {
    ToolMenus& menus = rig_.tools;
    ASSERT_TRUE(list_.Proxy().System()->GetNames()->Add("Hip 1"));
    const std::string file = scratch_.File("tgas.csv");
    zbtest::WriteWholeFile(file, std::string(zb::kReducedTGASHeader) +
                                     "\r\n1,,10.0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False\r\n");
    session_.TGAS().LoadReducedCSV(file);
    ThrowAtCommit(1);
    prompter_.Then(ScriptedPrompter::Text{"0.01"});
    rig_.Item("MI_BulkMatchTGAS")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&menus] { return !menus.TGASMatchRunning(); }, 10000));
    EXPECT_EQ(LastShown(), kReason);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(rig_.Enabled(rig_.menus.PositionMenu, "MI_BulkMatchTGAS"));
}

// The parallax import dialog: three new systems from three rows; the commit before the first
// or the third throws. The dialog says why, its controls come back, and the run holds the
// list no more.
TEST_F(MenuJobFailureTest, TheImportDialogEndsAFailedRunAndGivesItsControlsBack) {
    const std::string file = scratch_.File("import.txt");
    zbtest::WriteWholeFile(file, zbtest::ReadWholeFile(zbtest::FixturePath("import_carnegie.txt")));
    simbad_.Answer(zb::MakeSimbadIDURL("LHS 288"), zbtest::SimbadObject({{"LHS", "288"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("LP 944-20"), zbtest::SimbadObject({{"LP", "944-20"}}));
    for (const int failingChange : {1, 2}) {
        SCOPED_TRACE(failingChange);
        const int before = list_.SystemCount();
        TImportForm form(list_, prompter_, hooks_, simbad_, zb::SimbadSettings{}, nullptr);
        form.show();
        QApplication::processEvents();
        prompter_.Then(ScriptedPrompter::Path{file});
        form.LoadDataButtonClick();
        ASSERT_TRUE(form.StartButton->isEnabled());
        ThrowAtCommit(failingChange);
        form.StartButtonClick();
        EXPECT_TRUE(QTest::qWaitFor([&form] { return !form.IsRunning(); }, 10000));
        EXPECT_FALSE(form.IsRunning());
        EXPECT_TRUE(Contains(LastShown(), kReason)) << LastShown();
        EXPECT_TRUE(form.StartButton->isEnabled());
        EXPECT_TRUE(form.LoadDataButton->isEnabled());
        EXPECT_TRUE(form.ImportSourcePicker->isEnabled());
        EXPECT_FALSE(form.PauseResumeButton->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The fixture's listed row comes first: LHS 288 is new here, then LP 944-20.
        EXPECT_EQ(list_.SystemCount(), before + failingChange - 1);
        hooks_.onCommit = nullptr;
        form.reject();
        while (list_.SystemCount() > before) {
            list_.SetCurrent(list_.ShownCount() - 1);
            ASSERT_TRUE(list_.DeleteCurrentSystem());
        }
    }
}

// ---- The Gaia DR2 jobs ----

// A stored source line: Hipparcos number hip, parallax 100 mas with error 0.05 (an obvious
// match for a system holding that number; added at once by the adding run).
std::string StoredLine(long long id, int hip) {
    return std::to_string(id) + ";F;F;F;F;F;;" + std::to_string(hip) +
           ";;;;;;;;;;10.0000000;0.03;+10.0000000;0.03;100.0000;0.0500"
           ";0.000;0.05;0.000;0.05;;;100.0000000;+30.0000000;+09.0000;0.0002;+10.0000;0.0005;+08.0000;0.0004;;;;;;";
}

class GaiaJobFailureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    void Load(const std::vector<std::string>& lines) {
        std::string text = std::to_string(lines.size()) + "\r\n" + zb::GaiaDR2StoredHeader() + "\r\n";
        for (const std::string& line : lines) text += line + "\r\n";
        zbtest::WriteWholeFile(dir.File("in.csv"), text);
        prompter.Then(ScriptedPrompter::Path{dir.File("in.csv")});
        jobs->LoadGaiaDR2CSVClick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !jobs->JobRuns(); }, 30000));
        ASSERT_NE(session.GaiaDR2(), nullptr);
    }
    void ThrowAtCommit(int n) {
        window.commits = 0;
        window.onCommit = [this, n] {
            if (window.commits == n) throw std::runtime_error(kReason);
        };
    }
    std::string LastShown() const { return prompter.Shown().empty() ? "" : prompter.Shown().back(); }

    zbtest::TempDir dir{"zb-jobfail-dr2"};
    zb::NoListView view;
    zb::Session session{view};
    uitest::FilterRecordingPrompter prompter;
    uitest::FakeMainWindow window{session.List()};
    QWidget parent;
    std::unique_ptr<GaiaDR2Jobs> jobs = std::make_unique<GaiaDR2Jobs>(session, prompter, window, &parent);
};

// Three systems each matched at once to its source; a matched system takes one commit, so
// commits 1 and 3 fail the first and the third match.
TEST_F(GaiaJobFailureTest, AFailedMatchingRunSaysWhyAndGivesTheDialogBack) {
    for (const int failingSystem : {1, 3}) {
        SCOPED_TRACE(failingSystem);
        session.List().Reset();
        Load({StoredLine(1, 11), StoredLine(2, 12), StoredLine(3, 13)});
        zb::StarSystem& a = zbtest::AddCheckedSystem(session.List(), "Alpha", 10.0, {"Hip 11"});
        zb::StarSystem& b = zbtest::AddCheckedSystem(session.List(), "Beta", 10.0, {"Hip 12"});
        zb::StarSystem& c = zbtest::AddCheckedSystem(session.List(), "Gamma", 10.0, {"Hip 13"});
        session.List().SetCurrent(0);  // the run starts at the first system after the Sun
        jobs->MI_StartGaiaMatchingClick();
        TGaiaDR2Picker* picker = jobs->Picker();
        ASSERT_NE(picker, nullptr);
        ThrowAtCommit(failingSystem);
        picker->StartMatchBtnClick();
        EXPECT_TRUE(QTest::qWaitFor([this, picker] { return !jobs->JobRuns() && !picker->IsRunning(); }, 10000));
        EXPECT_TRUE(Contains(LastShown(), kReason)) << LastShown();
        EXPECT_TRUE(Contains(picker->MatchCountLbl->text().toStdString(), kReason));
        EXPECT_TRUE(picker->StartMatchBtn->isEnabled());
        EXPECT_EQ(picker->StartMatchBtn->text(), QStringLiteral("Start Matching"));
        EXPECT_TRUE(picker->MaxDistEdit->isEnabled());
        EXPECT_FALSE(picker->MatchSelectedBtn->isEnabled());
        const zb::StarSystem* systems[] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(systems[i]->GetLocation()->GetParallax(), i + 1 < failingSystem ? 100.0 : 10.0) << i;
            EXPECT_EQ(session.GaiaDR2()->At(i).Matched(), i + 1 < failingSystem) << i;
        }
        window.onCommit = nullptr;
        picker->close();
        if (session.GaiaDR2()->MarksUnsaved()) prompter.Then(zbtest::ScriptedPrompter::YesNo{true});
    }
}

// Three sources added at once; the commit before the first or the third new system throws.
TEST_F(GaiaJobFailureTest, AFailedAddingRunSaysWhyAndGivesTheDialogBack) {
    for (const int failingSource : {1, 3}) {
        SCOPED_TRACE(failingSource);
        session.List().Reset();
        Load({StoredLine(1, 11), StoredLine(2, 12), StoredLine(3, 13)});
        const int before = session.List().SystemCount();
        jobs->AddUMGaiaDR2MIClick();
        TGaiaDR2AddForm* add = jobs->AddForm();
        ASSERT_NE(add, nullptr);
        ThrowAtCommit(failingSource);
        add->StartStopButtonClick();
        EXPECT_TRUE(QTest::qWaitFor([this, add] { return !jobs->JobRuns() && !add->IsRunning(); }, 10000));
        EXPECT_TRUE(Contains(LastShown(), kReason)) << LastShown();
        EXPECT_TRUE(add->StartStopButton->isEnabled());
        EXPECT_EQ(add->StartStopButton->text(), QStringLiteral("Start Adding"));
        EXPECT_TRUE(add->MinPllxEdit->isEnabled());
        EXPECT_FALSE(add->AddStarButton->isEnabled());
        EXPECT_EQ(session.List().SystemCount(), before + failingSource - 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(session.GaiaDR2()->At(i).Matched(), i + 1 < failingSource) << i;
        window.onCommit = nullptr;
        add->close();
        if (session.GaiaDR2()->MarksUnsaved()) prompter.Then(zbtest::ScriptedPrompter::YesNo{true});
    }
}

}  // namespace
