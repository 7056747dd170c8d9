#include <QAction>
#include <QApplication>
#include <QAbstractButton>
#include <QTimer>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "catalogedit.h"
#include "frame_test_helpers.h"
#include "gui_test_main.h"
#include "mainlocatedit.h"
#include "newlocation.h"
#include "newstar.h"
#include "session.h"
#include "starproxy.h"
#include "starsystem.h"
#include "stardataedit.h"
#include "starlistmodel.h"
#include "startup.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"
#include "test_support.h"
#include "zorbetmain.h"

TEST(MainWindow, OpensWithTitleZorbet) {
    TZorbetMainForm form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // "[*]" is where the modified mark goes; it is hidden while nothing changed.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Zorbet[*]"));
    EXPECT_FALSE(form.isWindowModified());
    EXPECT_TRUE(form.isVisible());
    // A new window starts with an empty session.
    EXPECT_EQ(form.GetSession().TGAS().Count(), 0);
    EXPECT_EQ(form.GetSession().GetCatalogue().GaiaDR2IDSet().Count(), 0u);
}

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The component frames estimate, which needs the start-up tables.
        zb::RunStartup({zbtest::FixturePath("../../data")});
    }

    void SetUp() override {
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        QApplication::processEvents();
    }

    zb::StarList& List() { return form_.GetSession().List(); }

    // Loads the fixture list (the Sun, then "Test Triple", id 42, three components, member of
    // the clusters "Hyades" and "Ursa Major Group", Flamsteed number 61) and shows it.
    void LoadRichList() {
        List().LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
        form_.ShowCurrentSystem();
    }

    // A click on the list line, as the user makes it.
    void ClickRow(int row) {
        QListView* view = form_.ListOfStarSystems;
        const QRect rect = view->visualRect(form_.ListModel().index(row));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    int RowOfID(int id) { return List().FindByID(id); }

    TZorbetMainForm form_;
};

TEST_F(MainWindowTest, StartsWithTheSunShownAndSelected) {
    EXPECT_EQ(form_.ListModel().rowCount(), 1);
    EXPECT_EQ(form_.ListModel().data(form_.ListModel().index(0), Qt::DisplayRole).toString(), QStringLiteral("Sol"));
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 0);
    EXPECT_EQ(form_.SystemPage->ProperSystemName->text(), QStringLiteral("Sol"));
    EXPECT_EQ(form_.SystemPage->BayerSuperscriptEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(form_.SystemEditorBox->title(), QStringLiteral("Edit System : Sol  [ G2V ]"));
    // The Sun has no location of its own: the location frame is blank and disabled.
    EXPECT_FALSE(form_.SystemPage->MainLocatEditFrame1->RAEdit->isEnabled());
    ASSERT_EQ(form_.ComponentTabControl->count(), 1);
    EXPECT_EQ(form_.ComponentTabControl->tabText(0), QStringLiteral("Star 1"));
    EXPECT_FALSE(form_.UseSepLocatCB->isEnabled());
    EXPECT_FALSE(form_.PreMainSeqCB->isEnabled());
    EXPECT_FALSE(form_.StarCatIDFrame->isEnabled());
}

TEST_F(MainWindowTest, AddedSystemIsShownWhenClickedInTheList) {
    List().AddNewSystem(false);
    form_.ShowCurrentSystem();
    ASSERT_EQ(form_.ListModel().rowCount(), 2);
    ClickRow(0);
    EXPECT_EQ(form_.SystemPage->ProperSystemName->text(), QStringLiteral("Sol"));
    ClickRow(1);
    zb::StarSystem* added = List().ShownSystem(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(List().Proxy().System(), added);
    EXPECT_EQ(form_.SystemPage->MainSystemName->text(), QString::fromStdString(added->DisplayName()));
    EXPECT_TRUE(form_.SystemPage->MainLocatEditFrame1->RAEdit->isEnabled());
    EXPECT_TRUE(form_.StarCatIDFrame->isEnabled());
    ASSERT_EQ(form_.ComponentTabControl->count(), 1);
    EXPECT_EQ(form_.ComponentTabControl->tabText(0), QStringLiteral("Star 1"));
}

// A parallax taken over by a look-up goes the way of a typed one: a component whose location
// is linked to the system's follows it.
TEST_F(MainWindowTest, SwappedParallaxReachesLinkedComponents) {
    List().AddNewSystem(false);
    zb::StarSystem* system = List().Proxy().System();
    zb::Location* location = system->GetLocation();
    ASSERT_TRUE(location->SetParallax(10.0, 1.0));
    location->SetParallaxSource("A");
    ASSERT_TRUE(location->ReplaceParallax(20.0, 1.0));  // current 20, older 10
    List().Proxy().AddStar();
    zb::NewStarBase* second = system->GetStar(2);
    ASSERT_TRUE(second->SetLocationCopy(location, true));
    ASSERT_DOUBLE_EQ(second->GetLocation()->GetParallax(), 20.0);
    List().Proxy().SelectStar(1);
    form_.ShowCurrentSystem();
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Yes")) b->click();
            }
        }
    });
    auto* swap = form_.findChild<QAction*>(QStringLiteral("MI_SwapParallax"));
    ASSERT_NE(swap, nullptr);
    swap->trigger();
    EXPECT_DOUBLE_EQ(location->GetParallax(), 10.0);
    EXPECT_DOUBLE_EQ(second->GetLocation()->GetParallax(), 10.0);
}

TEST_F(MainWindowTest, TypedNamesReachTheModelWhenAnotherRowIsClicked) {
    List().AddNewSystem(false);
    form_.ShowCurrentSystem();
    zb::StarSystem* added = List().ShownSystem(1);
    ASSERT_EQ(added->PreferredName(), 0);  // "Custom": the main name can be typed
    // Typed without leaving the fields: only the commit of the click writes them.
    form_.SystemPage->MainSystemName->selectAll();
    QTest::keyClicks(form_.SystemPage->MainSystemName, QStringLiteral("Barnard Test"));
    form_.SystemPage->ExtraNamesEdit->selectAll();
    QTest::keyClicks(form_.SystemPage->ExtraNamesEdit, QStringLiteral("BD+04 3561a"));
    QTest::keyClicks(form_.SystemPage->SystemNotesMemo, QStringLiteral("near"));
    ClickRow(0);
    EXPECT_EQ(added->MainName(), "Barnard Test");
    EXPECT_EQ(added->AdditionalNames(), "BD+04 3561a");
    EXPECT_EQ(added->Notes(), "near");
    EXPECT_EQ(form_.ListModel().data(form_.ListModel().index(1), Qt::DisplayRole).toString(),
              QStringLiteral("Barnard Test"));
}

TEST_F(MainWindowTest, ClusterChecksFollowTheSystemsActualMembership) {
    LoadRichList();
    ClickRow(RowOfID(42));
    zb::StarSystem* triple = List().Proxy().System();
    ASSERT_EQ(triple->GetID(), 42);
    ASSERT_EQ(form_.FictionPage->ClusterCheckList->count(), 2);
    EXPECT_EQ(form_.FictionPage->ClusterCheckList->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(form_.FictionPage->ClusterCheckList->item(1)->checkState(), Qt::Checked);

    // Each row: the check states set in turn, and the memberships (Hyades, Ursa Major) after it.
    struct Step {
        int item;
        Qt::CheckState state;
        bool hyades;
        bool ursaMajor;
    };
    const Step steps[] = {
        {0, Qt::Unchecked, false, true},
        // Checking again within the same showing adds it back.
        {0, Qt::Checked, true, true},
        // ... and unchecking once more removes it: the comparison is with the membership now.
        {0, Qt::Unchecked, false, true},
        {1, Qt::Unchecked, false, false},
        {1, Qt::Checked, false, true},
        {0, Qt::Checked, true, true},
    };
    for (const Step& step : steps) {
        form_.FictionPage->ClusterCheckList->item(step.item)->setCheckState(step.state);
        EXPECT_EQ(triple->InCluster("Hyades"), step.hyades) << step.item << " " << step.state;
        EXPECT_EQ(triple->InCluster("Ursa Major Group"), step.ursaMajor) << step.item << " " << step.state;
        const zb::ClusterData& hyades = form_.GetSession().GetCatalogue().Clusters().At(0);
        EXPECT_EQ(hyades.IsMember(*triple), step.hyades);
    }
}

// Text typed into a memo of the system pages is written back when the memo is left.
TEST_F(MainWindowTest, TypedMemosAreWrittenWhenLeft) {
    LoadRichList();
    ClickRow(RowOfID(42));
    zb::StarSystem* triple = List().Proxy().System();
    ASSERT_EQ(triple->GetID(), 42);
    struct Case {
        QPlainTextEdit* memo;
        std::string (*held)(const zb::StarSystem&);
    };
    const Case cases[] = {
        {form_.SystemPage->SystemNotesMemo, [](const zb::StarSystem& s) { return s.Notes(); }},
        {form_.FictionPage->ExtraNotesMemo, [](const zb::StarSystem& s) { return s.ExtraNotes(); }},
        {form_.FictionPage->PoliticalStatusMemo, [](const zb::StarSystem& s) { return s.PoliticalStatus(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo->objectName().toStdString());
        uitest::FocusTo(c.memo);
        c.memo->selectAll();
        QTest::keyClicks(c.memo, QStringLiteral("typed here"));
        EXPECT_NE(c.held(*triple), "typed here");  // nothing written while the memo has the focus
        uitest::FocusTo(form_.FictionPage->FictionalNamesEdit);
        EXPECT_EQ(c.held(*triple), "typed here");
    }
}

// A command changed the shown system behind the window (a dialog, a job); the commit before the
// window shows it again writes only what the user changed on the system page.
TEST_F(MainWindowTest, TheCommitKeepsWhatChangedBehindTheSystemPage) {
    LoadRichList();
    ClickRow(RowOfID(42));
    zb::StarSystem* triple = List().Proxy().System();
    ASSERT_EQ(triple->GetID(), 42);
    zb::StarInfo* first = List().Proxy().CurrentStarAsStar();
    ASSERT_NE(first, nullptr);
    const bool young = first->IsYoung();
    first->SetYoung(!young);
    triple->SetNotes("noted behind");
    triple->SetExtraNotes("extra behind");
    triple->SetPoliticalStatus("status behind");
    // The memos are entered and left without typing.
    for (QPlainTextEdit* memo : {form_.SystemPage->SystemNotesMemo, form_.FictionPage->ExtraNotesMemo, form_.FictionPage->PoliticalStatusMemo}) {
        uitest::FocusTo(memo);
        uitest::FocusTo(form_.FictionPage->FictionalNamesEdit);
    }
    form_.CommitEdits();
    EXPECT_EQ(first->IsYoung(), !young);
    EXPECT_EQ(triple->Notes(), "noted behind");
    EXPECT_EQ(triple->ExtraNotes(), "extra behind");
    EXPECT_EQ(triple->PoliticalStatus(), "status behind");

    // The cluster editor took the system out of "Ursa Major Group" while both boxes showed
    // checked; unchecking "Hyades" changes only Hyades.
    zb::ClusterData* ursaMajor = form_.GetSession().GetCatalogue().Clusters().Find("Ursa Major Group");
    ASSERT_NE(ursaMajor, nullptr);
    ASSERT_TRUE(ursaMajor->RemoveMember(*triple));
    ASSERT_EQ(form_.FictionPage->ClusterCheckList->item(1)->checkState(), Qt::Checked);
    form_.FictionPage->ClusterCheckList->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(triple->InCluster("Hyades"));
    EXPECT_FALSE(triple->InCluster("Ursa Major Group"));
}

TEST_F(MainWindowTest, ComponentTabsShowEachComponentAndSaveTheOneLeft) {
    List().AddNewSystem(false);
    List().Proxy().AddBrownDwarf();
    form_.ShowCurrentSystem();
    ASSERT_EQ(form_.ComponentTabControl->count(), 2);
    EXPECT_EQ(form_.ComponentTabControl->tabText(0), QStringLiteral("Star 1"));
    EXPECT_EQ(form_.ComponentTabControl->tabText(1), QStringLiteral("Brown Dwarf 2"));
    // The new brown dwarf stays selected, and its tab is shown.
    EXPECT_EQ(List().Proxy().StarIndex(), 2);
    EXPECT_EQ(form_.ComponentTabControl->currentIndex(), 1);
    form_.ComponentTabControl->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(List().Proxy().StarIndex(), 1);
    EXPECT_TRUE(form_.PreMainSeqCB->isEnabled());
    EXPECT_FALSE(form_.UseSepLocatCB->isEnabled());  // the first component uses the system's position

    zb::StarSystem* system = List().Proxy().System();
    QTest::keyClicks(form_.StarDataCoreFrame->StarNoteEdit, QStringLiteral("flare star"));
    form_.ComponentTabControl->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(system->GetStar(1)->Notes(), "flare star");
    EXPECT_EQ(List().Proxy().StarIndex(), 2);
    EXPECT_FALSE(form_.PreMainSeqCB->isEnabled());  // a brown dwarf has no young flag here
    EXPECT_TRUE(form_.UseSepLocatCB->isEnabled());

    // A separate location for the second component is a copy of the system's; unchecking drops it.
    form_.UseSepLocatCB->setChecked(true);
    EXPECT_TRUE(system->GetStar(2)->HasLocation());
    form_.UseSepLocatCB->setChecked(false);
    EXPECT_FALSE(system->GetStar(2)->HasLocation());
}

TEST_F(MainWindowTest, ActivationAfterTypingKeepsTheTypedText) {
    List().AddNewSystem(false);
    form_.ShowCurrentSystem();
    zb::StarSystem* added = List().Proxy().System();
    form_.SystemPage->ProperSystemName->selectAll();
    QTest::keyClicks(form_.SystemPage->ProperSystemName, QStringLiteral("Vega Two"));
    // The user comes back from another window (a dialog): the window is activated again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form_, &activate);
    QApplication::processEvents();
    EXPECT_EQ(form_.SystemPage->ProperSystemName->text(), QStringLiteral("Vega Two"));
    ASSERT_NE(added->GetNames(), nullptr);
    EXPECT_EQ(added->GetNames()->ProperName(), "Vega Two");

    // A change a dialog made to the model shows after the activation.
    added->SetAdditionalNames("from a dialog");
    QApplication::sendEvent(&form_, &activate);
    QApplication::processEvents();
    EXPECT_EQ(form_.SystemPage->ExtraNamesEdit->text(), QStringLiteral("from a dialog"));
}

TEST_F(MainWindowTest, EditsMarkTheListModified) {
    LoadRichList();
    ASSERT_FALSE(List().IsModified());
    EXPECT_FALSE(form_.isWindowModified());
    // Moving between systems without editing changes nothing.
    ClickRow(RowOfID(42));
    ClickRow(0);
    EXPECT_FALSE(List().IsModified());
    EXPECT_FALSE(form_.isWindowModified());

    ClickRow(RowOfID(42));
    form_.FictionPage->NameVexlorEdit->selectAll();
    QTest::keyClicks(form_.FictionPage->NameVexlorEdit, QStringLiteral("Vex Secunda"));
    ClickRow(0);
    EXPECT_EQ(List().ShownSystem(RowOfID(42))->VexlorNameText(), "Vex Secunda");
    EXPECT_TRUE(List().IsModified());
    EXPECT_TRUE(form_.isWindowModified());
}

TEST_F(MainWindowTest, TheModifiedMarkFollowsTheListAtOnce) {
    LoadRichList();
    ClickRow(RowOfID(42));
    ASSERT_FALSE(form_.isWindowModified());
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    // Leaving a changed field marks the caption, without a switch of row.
    uitest::SelectAndType(form_.FictionPage->NameVexlorEdit, QStringLiteral("Vex Tertia"));
    uitest::FocusTo(form_.SystemPage->ExtraNamesEdit);
    EXPECT_TRUE(List().IsModified());
    EXPECT_TRUE(form_.isWindowModified());
    // Saving clears it at once, again without a switch of row.
    const std::string file = (std::filesystem::path(::testing::TempDir()) /
                              ("zorbet-mark-" + std::to_string(::getpid()) + ".zbl2")).string();
    List().SaveToFile(file);
    EXPECT_FALSE(form_.isWindowModified());
    std::filesystem::remove(file);
    std::filesystem::remove(file + ".old");
    // A command acting on the model marks it too.
    List().Proxy().System()->SetHasPlanets(!List().Proxy().System()->HasPlanets());
    EXPECT_TRUE(form_.isWindowModified());
}

TEST_F(MainWindowTest, BlankBayerSuperscriptAndFlamsteedNumberClearThem) {
    LoadRichList();
    ClickRow(RowOfID(42));
    zb::StarSystem* triple = List().Proxy().System();
    ASSERT_EQ(triple->FlamsteedNumber(), 61);
    ASSERT_TRUE(triple->GetNames()->SetSuperscript(2));
    form_.ShowCurrentSystem();
    ASSERT_EQ(form_.SystemPage->BayerSuperscriptEdit->text(), QStringLiteral("2"));

    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    uitest::SelectAndType(form_.SystemPage->BayerSuperscriptEdit, QString());
    uitest::SelectAndType(form_.SystemPage->FlamsteedNum, QString());
    uitest::FocusTo(form_.SystemPage->ExtraNamesEdit);
    EXPECT_EQ(triple->GetNames()->Superscript(), 0);
    EXPECT_EQ(triple->FlamsteedNumber(), 0);
    // With no number the Flamsteed choice cannot be preferred.
    EXPECT_FALSE(form_.SystemPage->PreferredButtons->button(3)->isEnabled());
}

// The Sun's names are fixed: none of the preferred-name choices can be taken for it, whatever
// the system shown before allowed; the next system gets its own states again.
TEST_F(MainWindowTest, TheSunOffersNoPreferredNameChoice) {
    auto enabled = [this] {
        std::vector<bool> states;
        for (int i = 0; i < 5; ++i) states.push_back(form_.SystemPage->PreferredButtons->button(i)->isEnabled());
        return states;
    };
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));  // the Sun is shown at the start
    LoadRichList();
    ClickRow(RowOfID(42));
    // The triple has a Flamsteed number: Custom and Flamsteed can be chosen.
    ASSERT_TRUE(form_.SystemPage->PreferredButtons->button(0)->isEnabled());
    ASSERT_TRUE(form_.SystemPage->PreferredButtons->button(3)->isEnabled());
    const std::vector<bool> triple = enabled();
    ClickRow(0);
    ASSERT_TRUE(List().Proxy().System()->IsSun());
    EXPECT_EQ(enabled(), std::vector<bool>(5, false));
    ClickRow(RowOfID(42));
    EXPECT_EQ(enabled(), triple);
}

TEST_F(MainWindowTest, CatalogIdentifierMovesFromTheStarToTheSystem) {
    List().AddNewSystem(false);
    form_.ShowCurrentSystem();
    zb::StarSystem* system = List().Proxy().System();
    // Added through the star's frame as a user does, then moved with the frame's command.
    ASSERT_TRUE(form_.StarCatIDFrame->AddIDList("Gl 699", false));
    ASSERT_EQ(form_.StarCatIDFrame->CatIDListBox->count(), 1);
    form_.StarCatIDFrame->CatIDListBox->setCurrentRow(0);
    form_.StarCatIDFrame->MoveID2SysClick();
    ASSERT_NE(system->GetNames(), nullptr);
    EXPECT_EQ(system->GetNames()->IDCount(), 1);
    EXPECT_EQ(form_.SystemPage->CatalogIDEditSystem->CatIDListBox->count(), 1);
    EXPECT_EQ(form_.StarCatIDFrame->CatIDListBox->count(), 0);
}

}  // namespace

// Answers the next message box with the button of that text.
void AnswerNextBox(const QString& button) {
    QTimer::singleShot(0, [button] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove(QLatin1Char('&')) == button) {
                    b->click();
                    return;
                }
            }
            box->reject();
        }
    });
}

TEST_F(MainWindowTest, ClosingWithATypedChangeAsksAndCancelKeepsTheWindow) {
    LoadRichList();
    ClickRow(1);
    ASSERT_FALSE(List().IsModified());
    form_.SystemPage->MainSystemName->setFocus();
    QApplication::processEvents();
    form_.SystemPage->MainSystemName->selectAll();
    QTest::keyClicks(form_.SystemPage->MainSystemName, QStringLiteral("Renamed Triple"));
    // Still in the field: closing commits it, finds the list changed and asks.
    AnswerNextBox(QStringLiteral("Cancel"));
    EXPECT_FALSE(form_.close());
    EXPECT_TRUE(form_.isVisible());
    EXPECT_EQ(List().SystemAt(1)->MainName(), "Renamed Triple");
    EXPECT_TRUE(List().IsModified());
    EXPECT_TRUE(form_.isWindowModified());
    AnswerNextBox(QStringLiteral("Discard"));
    EXPECT_TRUE(form_.close());
}

TEST(MainWindowMenus, TheMenuBarHoldsEveryMenuInOrder) {
    TZorbetMainForm form;
    QStringList titles;
    for (QAction* menu : form.menuBar()->actions()) titles << menu->text().remove(QLatin1Char('&'));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File"), QStringLiteral("System"), QStringLiteral("Star"),
                                   QStringLiteral("Import"), QStringLiteral("Export"), QStringLiteral("Tools"),
                                   QStringLiteral("Position"), QStringLiteral("Filters"), QStringLiteral("Clusters")}));
    // Every item of the Position menu in its order (the Gaia DR2 matching dialog's item comes
    // with the Gaia DR2 commands).
    auto* position = form.findChild<QMenu*>(QStringLiteral("PosMenu"));
    ASSERT_NE(position, nullptr);
    QStringList items;
    for (QAction* item : position->actions()) items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    if (items.size() > 14) items.resize(14);
    EXPECT_EQ(items, (QStringList{"Find Constellation...", "Enter Parallax...", "Swap Parallax...",
                                  "Enter Proper Motion...", "Set Position from Separation...", "-",
                                  "Look for CPM Pairs...", "-", "Match with TGAS using ID...",
                                  "Math with TGAS using Location...", "Match non-primary using TGAS...",
                                  "Match to TGAS for unmatched...", "-", "Find Gaia DR2 Match"}));
    EXPECT_NE(form.findChild<QAction*>(QStringLiteral("GaiaMagGetMI")), nullptr);
    // The Gaia DR2 jobs' items: in the Import menu before the SIMBAD page items, with a
    // separator before them; the store item at the end of the Export menu.
    auto* import = form.findChild<QMenu*>(QStringLiteral("Import1"));
    ASSERT_NE(import, nullptr);
    QStringList importItems;
    for (QAction* item : import->actions()) importItems << (item->isSeparator() ? QStringLiteral("-") : item->text());
    const qsizetype gaia = importItems.indexOf(QStringLiteral("Import Gaia DR2..."));
    ASSERT_GT(gaia, 0);
    // The NLTT cross-match ends the group: it matches through Gaia DR2 identifiers too.
    EXPECT_EQ(importItems.mid(gaia - 1, 6), (QStringList{"-", "Import Gaia DR2...", "Load GaiaDR2 CSV...",
                                                         "Add Unmatched Gaia DR2...", "NLTT Cross-Match...", "-"}));
    EXPECT_EQ(importItems[gaia + 5], QStringLiteral("Simbad Data from URL..."));
    // The TGAS group comes before them.
    EXPECT_EQ(importItems.mid(gaia - 4, 3), (QStringList{"Load TGAS CSV...", "Load Simplified TGAS CSV...",
                                                         "Import Unmatchable TGAS..."}));
    auto* exportMenu = form.findChild<QMenu*>(QStringLiteral("Export1"));
    ASSERT_NE(exportMenu, nullptr);
    EXPECT_EQ(exportMenu->actions().back()->text(), QStringLiteral("Gaia DR2 CSV..."));
    // Save is off until the list has a file.
    auto* save = form.findChild<QAction*>(QStringLiteral("Save1"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(save->shortcut(), QKeySequence(QKeySequence::Save));
    // The component tabs keep a row of their own below the page's tab (the frames under them
    // once squeezed the bar to nothing).
    auto* tabs = form.findChild<QTabBar*>(QStringLiteral("ComponentTabControl"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_GT(tabs->minimumHeight(), 0);
    // A filter that keeps nothing leaves the window with nothing to show, and "Remove Filters"
    // brings the Sun back.
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* problems = form.findChild<QAction*>(QStringLiteral("HasProbMI"));
    auto* remove = form.findChild<QAction*>(QStringLiteral("RemoveFilters1"));
    ASSERT_NE(problems, nullptr);
    ASSERT_NE(remove, nullptr);
    problems->trigger();
    EXPECT_EQ(form.GetSession().List().ShownCount(), 0);
    EXPECT_EQ(form.ListModel().rowCount(), 0);
    remove->trigger();
    EXPECT_EQ(form.ListModel().rowCount(), 1);
    EXPECT_TRUE(form.GetSession().List().Proxy().System()->IsSun());
}

int main(int argc, char** argv) { return uitest::RunGuiTests(argc, argv); }
