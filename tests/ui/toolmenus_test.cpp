// "Import Unmatchable TGAS..." through its menu item: the minimum parallax asked, the run behind
// its progress box with a scripted SIMBAD, the end message; the window's edits committed and
// the new system shown.
#include "toolmenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../outside/scripted_simbad.h"
#include "data_menu_rig.h"
#include "lookupmenus.h"
#include "tgas_import.h"
#include "menu_test_helpers.h"
#include "newlocation.h"
#include "session.h"
#include "star_names.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"
#include "uiservices.h"

namespace {

using zbtest::ScriptedPrompter;

// The scripted SIMBAD, or, with hang set, one whose requests wait until they are cancelled
// (at most ten seconds, then they fail).
class GatedSimbad final : public zb::LookupFetcher {
public:
    // Holds only a reference to scripted, which must outlive this fetcher; the fixture declares
    // simbad_ before gate_, so it is built first and destroyed last.
    explicit GatedSimbad(zbtest::ScriptedSimbad& scripted) : scripted_(scripted) {}
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>& cancel) override {
        if (!hang) return scripted_.SimbadPage(url, cancel);
        // Counted before the wait begins, so a watcher that sees waiting above zero knows a
        // request has reached the wait and Cancel can end it.
        ++waiting;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!cancel && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Cancel and the ten-second deadline both end in this same ServiceFailed reply.
        zb::SimbadLookup reply;
        reply.status = zb::SimbadLookupStatus::ServiceFailed;
        reply.message = "no answer";
        return reply;
    }
    // The VizieR fetches answer with default-constructed results.
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string&, const std::atomic<bool>&) override { return {}; }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }

    // Atomics, so hang and waiting can be set and read from whichever thread runs the request.
    std::atomic<bool> hang{false};
    std::atomic<int> waiting{0};

private:
    zbtest::ScriptedSimbad& scripted_;
};

class ToolMenusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // The model is given the list before the system is added. The system is named LHS 7, the name
    // SIMBAD gives Hip 2 in the first test, which is why that row counts as skipped.
    ToolMenusTest() {
        model_.SetSource(&list_);
        list_.AddNewSystem(false);
        list_.Proxy().System()->GetNames()->Add("LHS 7");
    }
    // Detaches the model in the destructor body, before session_, which owns list_, is destroyed.
    ~ToolMenusTest() override { model_.SetSource(nullptr); }

    // Hip 1 (80 mas) and Hip 2 (70 mas).
    void LoadRows() {
        // The process id in the name keeps concurrent runs from sharing a file. The seventh field
        // is the parallax in mas: 80.0 for Hip 1 and 70.0 for Hip 2.
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("zb_toolmenus_" + std::to_string(getpid()) + ".csv");
        std::ofstream(file, std::ios::binary) << zb::kReducedTGASHeader
                                              << "\r\n1,,10.0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False"
                                                 "\r\n2,,11.0,0.25,21.0,0.2,70.0,0.3,0.0,1.0,0.0,0.8,False\r\n";
        session_.TGAS().LoadReducedCSV(file.string());
        // The file is removed at once, since the count check below only needs the rows already
        // loaded.
        std::filesystem::remove(file);
        // An ASSERT in a helper returns only from LoadRows, so the calling test goes on after a
        // failure here.
        ASSERT_EQ(session_.TGAS().Count(), 2);
    }

    bool ItemEnabled() { return rig_.Enabled(rig_.menus.ImportMenu, "ImportTGASLeftMI"); }
    bool PositionItemEnabled(const char* name) { return rig_.Enabled(rig_.menus.PositionMenu, name); }

    // Members are built in this order: the session takes the model, list_ refers into the session,
    // and the rig takes everything above it.
    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    uitest::FakeMainWindow hooks_{list_};
    ScriptedPrompter prompter_;
    zbtest::ScriptedSimbad simbad_;
    GatedSimbad gate_{simbad_};
    zb::InlineFetchRunner runner_;
    // The four menus as the window makes them.
    uitest::DataMenuRig rig_{session_, prompter_, hooks_, gate_, runner_};
};

TEST_F(ToolMenusTest, ImportUnmatchableTGASAddsTheRowsSimbadKnowsAndTheListDoesNot) {
    EXPECT_FALSE(ItemEnabled());  // no TGAS rows yet
    LoadRows();
    ASSERT_TRUE(ItemEnabled());
    // Hip 1's answer (GJ 9001) names no listed system, so it is added. Hip 2's answer (LHS 7)
    // names the fixture's system, so it is skipped: 1 added and 1 skipped.
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 1"), zbtest::SimbadObject({{"GJ", "9001"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 2"), zbtest::SimbadObject({{"LHS", "7"}}));
    const int newID = list_.NextSystemID();
    // 0.01 arcseconds is 10 mas, below both rows' 80 and 70 mas, so both rows are looked up.
    prompter_.Then(ScriptedPrompter::Text{"0.01"});
    rig_.Item("ImportTGASLeftMI")->trigger();

    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{"Enter the minimum Parallax (in arcseconds).",
                                                           "All Done. 1 stars added. 1 stars skipped."}));
    ASSERT_NE(list_.Proxy().System(), nullptr);
    // The added system takes the id that was next and becomes current, so the next id moves up by
    // one.
    EXPECT_EQ(list_.Proxy().System()->GetID(), newID);
    EXPECT_EQ(list_.NextSystemID(), newID + 1);
    EXPECT_GE(hooks_.commits, 2);  // before the run and before the change
    ASSERT_FALSE(hooks_.shown.empty());
    EXPECT_EQ(hooks_.shown.back(), newID);
    // Only the row that became a system is marked used.
    EXPECT_TRUE(session_.TGAS().At(0).IsUsed());
    EXPECT_FALSE(session_.TGAS().At(1).IsUsed());
    EXPECT_TRUE(ItemEnabled());  // the run is over
}

TEST_F(ToolMenusTest, ImportUnmatchableTGASReportsAFailedServiceAndTheRefusedAnswers) {
    LoadRows();
    struct Case {
        std::string answer;
        std::string message;
    };
    // Each answer shows two messages, the prompt and the refusal. 1.0 arcseconds is 1000 mas,
    // above both rows, so nothing is left to look up.
    const Case cases[] = {
        {"0", "Invalid Parallax"},
        {"text", "Invalid Parallax"},
        {"1.0", "No unmatched TGAS positions left!"},  // no row of 1000 mas or more
    };
    for (const Case& c : cases) {
        prompter_.Then(ScriptedPrompter::Text{c.answer});
        const std::size_t before = prompter_.Shown().size();
        rig_.Item("ImportTGASLeftMI")->trigger();
        ASSERT_EQ(prompter_.Shown().size(), before + 2) << c.answer;
        EXPECT_EQ(prompter_.Shown().back(), c.message) << c.answer;
    }
    // None of the refused answers reached SIMBAD.
    EXPECT_TRUE(simbad_.Asked().empty());

    // When the service fails, no system is added and no row is marked used.
    simbad_.FailAll(true);
    const int next = list_.NextSystemID();
    prompter_.Then(ScriptedPrompter::Text{"0.01"});
    rig_.Item("ImportTGASLeftMI")->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(),
              "The SIMBAD service answered with an error (HTTP status 503); the import stopped. 0 stars added. "
              "0 stars skipped.");
    EXPECT_EQ(list_.NextSystemID(), next);
    EXPECT_FALSE(session_.TGAS().At(0).IsUsed());
}

TEST_F(ToolMenusTest, ThePositionOpenerEnablesTheLookUpItemsThatCanRun) {
    EXPECT_FALSE(PositionItemEnabled("MI_TGAS_MID"));      // no TGAS rows
    // With only component 1 selected, ThetaRho and SwapParallax stay disabled.
    EXPECT_FALSE(PositionItemEnabled("MI_ThetaRho"));      // component 1
    EXPECT_FALSE(PositionItemEnabled("MI_SwapParallax"));
    EXPECT_FALSE(PositionItemEnabled("MI_FindDR2Match"));  // no collection
    LoadRows();
    // A second component plus a stored parallax are what enable the component and parallax items.
    list_.Proxy().AddStar();  // selects component 2
    ASSERT_TRUE(list_.Proxy().System()->GetLocation()->ReplaceParallax(20.0, 1.0));
    for (const char* name : {"MI_TGAS_MID", "MI_TGAS_ML", "MI_TGAS_SM", "MI_ThetaRho", "MI_SwapParallax",
                             "MI_BulkMatchTGAS"})
        EXPECT_TRUE(PositionItemEnabled(name)) << name;
    // While TGAS rows load (the load merges its rows between window events, none of which run
    // here), no TGAS item reads or adds rows.
    prompter_.Then(ScriptedPrompter::Path{zbtest::FixturePath("tgas_published_sample.csv")});
    rig_.Item("LoadTGASCSV")->trigger();
    TTGASImportForm* form = rig_.imports.TGASImportForm();
    ASSERT_NE(form, nullptr);
    form->ImportFileBtnClick();
    ASSERT_TRUE(form->IsLoading());
    for (const char* name : {"MI_TGAS_MID", "MI_TGAS_ML", "MI_TGAS_SM", "MI_BulkMatchTGAS"})
        EXPECT_FALSE(PositionItemEnabled(name)) << name;
    // ThetaRho reads no TGAS rows, so it stays enabled during the load.
    EXPECT_TRUE(PositionItemEnabled("MI_ThetaRho"));
    EXPECT_FALSE(ItemEnabled());
    form->WaitForLoad();
    // Once the load ends, the TGAS items come back.
    EXPECT_TRUE(PositionItemEnabled("MI_BulkMatchTGAS"));
}

TEST_F(ToolMenusTest, CancelInTheProgressBoxEndsARequestThatHangs) {
    LoadRows();
    gate_.hang = true;
    bool boxSeen = false;
    QTimer poll;
    // The poll acts only on the visible progress box with this name, and only once a request is
    // waiting, so Cancel is clicked mid-request. The poll stops itself so it clicks once.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QProgressDialog*>(top);
            if (box == nullptr || box->objectName() != QStringLiteral("UnmatchedTGASProgress") || !box->isVisible() ||
                gate_.waiting == 0)
                continue;
            poll.stop();
            boxSeen = true;
            // The maximum is 2, one step for each loaded row.
            EXPECT_EQ(box->maximum(), 2);
            auto* cancel = box->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(cancel, Qt::LeftButton);
            return;
        }
    });
    poll.start(10);
    prompter_.Then(ScriptedPrompter::Text{"0.01"});
    const int next = list_.NextSystemID();
    rig_.Item("ImportTGASLeftMI")->trigger();
    // trigger() runs the whole import, so the timer must have fired during it for boxSeen to be
    // true here.
    EXPECT_TRUE(boxSeen);
    // waiting stays at 1: after Cancel the second row is never requested.
    EXPECT_EQ(gate_.waiting, 1);
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "The import was cancelled. 0 stars added. 0 stars skipped.");
    EXPECT_EQ(list_.NextSystemID(), next);
    EXPECT_FALSE(session_.TGAS().At(0).IsUsed());
    EXPECT_TRUE(ItemEnabled());
}

TEST_F(ToolMenusTest, BulkMatchShowsEachListedSystemARowNamesEvenWhenTheFilterHidesIt) {
    LoadRows();
    const int first = list_.Proxy().System()->GetID();
    list_.AddNewSystem(false);
    list_.Proxy().System()->GetNames()->Add("Hip 2");  // named by the second row (70 mas)
    const int named = list_.Proxy().System()->GetID();
    // The filter shows only the first system and hides the one named Hip 2.
    list_.ApplyFilter([&](const zb::StarSystem& system) { return system.GetID() == first; });
    ASSERT_EQ(list_.ShownCount(), 1);
    hooks_.shown.clear();
    prompter_.Then(ScriptedPrompter::Text{"0.01"});
    rig_.Item("MI_BulkMatchTGAS")->trigger();
    // The wait is capped at ten seconds and ends when "All Done" is the last message shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompter_.Shown().empty() && prompter_.Shown().back() == "All Done"; },
                                10000));
    // Hip 1 names no system; Hip 2 names the hidden one, which joins the view and becomes current.
    ASSERT_FALSE(hooks_.shown.empty());
    // Hip 1 names no system, so the first system shown is the hidden one that Hip 2 names. It
    // joins the view, bringing the shown count to 2.
    EXPECT_EQ(hooks_.shown.front(), named);
    ASSERT_NE(list_.Proxy().System(), nullptr);
    EXPECT_EQ(list_.Proxy().System()->GetID(), named);
    EXPECT_EQ(list_.ShownCount(), 2);
}

// Find by ID fails while its busy cursor is up (here in making the found system current, with a
// second busy cursor of the command's up): the failure is told once, every cursor the command
// showed is gone, and the item works again afterwards.
TEST_F(ToolMenusTest, AToolsCommandThatFailsIsToldOnceAndLeavesNoBusyCursor) {
    const std::string kFindPrompt = "Enter a system id to look for:";
    const int wanted = list_.Proxy().System()->GetID();
    list_.AddNewSystem(false);
    bool fail = true;
    zb::DataCommands& commands = rig_.tools.Commands();
    // While fail is set, each current-row change raises a second busy cursor and then throws, so
    // the failure comes while two cursors are up.
    QObject::connect(&model_, &StarListModel::currentRowChanged, [&fail, &commands] {
        if (!fail) return;
        commands.steps.busy(true);
        throw std::runtime_error("the list's view failed");
    });
    prompter_.Then(ScriptedPrompter::Text{std::to_string(wanted)});
    rig_.Item("FindIDMI")->trigger();
    // The failure is told once, right after the prompt, and no override cursor is left behind.
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{kFindPrompt, "the list's view failed"}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    fail = false;
    hooks_.shown.clear();
    prompter_.Then(ScriptedPrompter::Text{std::to_string(wanted)});
    rig_.Item("FindIDMI")->trigger();
    EXPECT_EQ(hooks_.shown, std::vector<int>{wanted});
    // The second run adds only its prompt to the messages, and the found system is shown once.
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{kFindPrompt, "the list's view failed", kFindPrompt}));
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

}  // namespace
