// The System, Star and Clusters menus and the list popup, driven through their items in a
// real main window with the sample list (the Sun; 42 "Test Triple": Star A, Brown Dwarf B,
// Star C with a position of its own; 57 Proxima Centauri).
#include "systemmenus.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogedit.h"
#include "gaiamagsui.h"
#include "newstar.h"
#include "session.h"
#include "stardataedit.h"
#include "starext2edit.h"
#include "starlistmodel.h"
#include "starlocatedit.h"
#include "startup.h"
#include "menu_test_helpers.h"
#include "test_doubles.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

QStringList Captions(const QMenu* menu) {
    QStringList captions;
    for (QAction* action : menu->actions()) captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions;
}

QStringList Tabs(const QTabBar* bar) {
    QStringList labels;
    for (int i = 0; i < bar->count(); ++i) labels << bar->tabText(i);
    return labels;
}

// What a message box showed, and whether any cursor of a command was still set under it (the
// box itself lifts a busy cursor by setting the normal one over it).
struct SeenBox {
    QString text;
    bool cursorSet = false;
};

// Accepts the next message box, noting its text and the cursor.
void AcceptNextBox(std::vector<SeenBox>& seen) {
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        seen.push_back({box->text(), QApplication::overrideCursor() != nullptr});
        box->accept();
    });
}

class SystemMenusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        ASSERT_TRUE(uitest::ShowExposed(form_));
        form_.GetSession().List().LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
        form_.ShowCurrentSystem();
    }

    zb::StarList& List() { return form_.GetSession().List(); }
    SystemMenus& Menus() { return form_.Menus(); }
    int CurrentID() { return List().Proxy().System()->GetID(); }
    QRect RowRect(int row) { return form_.ListOfStarSystems->visualRect(form_.ListModel().index(row)); }

    void ClickRow(int row) {
        QTest::mouseClick(form_.ListOfStarSystems->viewport(), Qt::LeftButton, {}, RowRect(row).center());
        QApplication::processEvents();
    }
    void ChooseTab(int index) {
        form_.ComponentTabControl->setCurrentIndex(index);
        QApplication::processEvents();
    }

    TZorbetMainForm form_;
};

TEST_F(SystemMenusTest, MenuBarOrderItemsAndSeparators) {
    QStringList bar;
    for (QAction* action : form_.menuBar()->actions()) bar << action->text();
    EXPECT_EQ(bar, (QStringList{"File", "System", "Star", "Import", "Export", "Tools", "Position", "Filters", "Clusters"}));
    EXPECT_EQ(Captions(Menus().SystemMenu),
              (QStringList{"New System", "Delete System", "-", "Add ULVO Catalogs...", "-", "Show Distance...",
                           "Show Space Velocities...", "Show Galactic Coordinates...", "Show Position in Degrees...",
                           "Show J2000 Position...", "-", "Set Bookmark 1", "Set Bookmark 2", "Go to Bookmark 1",
                           "Go to Bookmark 2", "Set as Merge Source", "Merge into this System..."}));
    EXPECT_EQ(Captions(Menus().StarMenu),
              (QStringList{"Add Star", "Add Brown Dwarf", "Insert Star Here", "Swap Component with next",
                           "Change Star to Brown Dwarf", "Remove Component", "Move Star to new System", "-",
                           "Add ULVO Catalog Names..."}));
    EXPECT_EQ(Captions(Menus().ClustersMenu), QStringList{"Edit Clusters ..."});
    EXPECT_EQ(Captions(Menus().MainListPopupMenu), QStringList{"Delete This System"});
    EXPECT_EQ(Menus().MergeIntoMI->objectName(), QStringLiteral("MergeIntoMI"));
    EXPECT_EQ(Menus().RemoveStar1->objectName(), QStringLiteral("RemoveStar1"));
    EXPECT_EQ(Menus().MLDeleteSysMI->objectName(), QStringLiteral("MLDeleteSysMI"));
}

TEST_F(SystemMenusTest, EditClustersAsksTheWindowForAnEditor) {
    StarListModel model;
    zb::Session session(model);
    model.SetSource(&session.List());
    uitest::FakeMainWindow window(session.List());
    zbtest::ScriptedPrompter prompter;
    QMenuBar bar;
    SystemMenus menus(&bar, session.List(), prompter, window, nullptr);
    menus.EditClusters1->trigger();
    menus.EditClusters1->trigger();
    EXPECT_EQ(window.editorsOpened, 2);
    model.SetSource(nullptr);
}

TEST_F(SystemMenusTest, TheSunHasNoIdentifierOrComponentCommands) {
    ASSERT_EQ(CurrentID(), 1);
    EXPECT_FALSE(Menus().AddULVOCatalogs1->isEnabled());
    EXPECT_FALSE(Menus().AddULVOCatalogNames1->isEnabled());
    EXPECT_FALSE(Menus().SetMergeSrcMI->isEnabled());
    EXPECT_FALSE(Menus().MergeIntoMI->isEnabled());
    EXPECT_FALSE(Menus().RemoveStar1->isEnabled());
    Menus().Star1Click();
    for (QAction* item : {Menus().AddStar1, Menus().AddBDMI, Menus().InsertStarMI, Menus().ChangeStarToBDMI,
                          Menus().RemoveStar1, Menus().StarToSysMI, Menus().AddULVOCatalogNames1})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    ClickRow(1);
    EXPECT_TRUE(Menus().AddULVOCatalogs1->isEnabled());
    EXPECT_TRUE(Menus().AddULVOCatalogNames1->isEnabled());
    EXPECT_TRUE(Menus().SetMergeSrcMI->isEnabled());
}

TEST_F(SystemMenusTest, ComponentTabsFollowInsertSwapChangeAndRemove) {
    ClickRow(1);
    ASSERT_EQ(CurrentID(), 42);
    EXPECT_EQ(Tabs(form_.ComponentTabControl), (QStringList{"Star 1", "Brown Dwarf 2", "Star 3"}));

    // Insert on the second of three: four tabs, the new star second, its tab still chosen.
    ChooseTab(1);
    Menus().InsertStarMI->trigger();
    EXPECT_EQ(Tabs(form_.ComponentTabControl), (QStringList{"Star 1", "Star 2", "Brown Dwarf 3", "Star 4"}));
    EXPECT_EQ(form_.ComponentTabControl->currentIndex(), 1);
    EXPECT_EQ(List().Proxy().StarIndex(), 2);

    // Swap the brown dwarf with the star after it.
    ChooseTab(2);
    Menus().SwapStarMI->trigger();
    EXPECT_EQ(Tabs(form_.ComponentTabControl), (QStringList{"Star 1", "Star 2", "Star 3", "Brown Dwarf 4"}));
    EXPECT_EQ(form_.ComponentTabControl->currentIndex(), 2);

    // Change the second, a star: its tab is relabelled and the frame shows brown-dwarf fields.
    ChooseTab(1);
    Menus().Star1Click();
    EXPECT_TRUE(Menus().ChangeStarToBDMI->isEnabled());
    Menus().ChangeStarToBDMI->trigger();
    EXPECT_EQ(Tabs(form_.ComponentTabControl), (QStringList{"Star 1", "Brown Dwarf 2", "Star 3", "Brown Dwarf 4"}));
    EXPECT_EQ(form_.StarDataCoreFrame->Mode(), TCoreStarDataFrame::PanelMode::BrownDwarf);
    Menus().Star1Click();
    EXPECT_FALSE(Menus().ChangeStarToBDMI->isEnabled());

    // Remove the chosen tab's component down to one: tabs renumbered, the first chosen, and
    // with one left the item disables itself.
    ChooseTab(3);
    Menus().RemoveStar1->trigger();
    EXPECT_EQ(Tabs(form_.ComponentTabControl), (QStringList{"Star 1", "Brown Dwarf 2", "Star 3"}));
    EXPECT_EQ(form_.ComponentTabControl->currentIndex(), 0);
    Menus().RemoveStar1->trigger();
    Menus().RemoveStar1->trigger();
    EXPECT_EQ(Tabs(form_.ComponentTabControl), QStringList{"Star 1"});
    EXPECT_FALSE(Menus().RemoveStar1->isEnabled());
}

// The frames let a component go before it is replaced or freed: a typed edit is saved into
// it first, and afterwards every frame shows the component that is there now. (The sanitizer
// build reports any frame still reaching the freed one.)
TEST_F(SystemMenusTest, ConvertingAndRemovingAComponentWithItsFramesAttached) {
    ClickRow(1);
    ChooseTab(2);  // Star C, with a position of its own
    ASSERT_NE(form_.StarLocatFrame1->HeldLocation(), nullptr);
    form_.StarDataCoreFrame->StarNoteEdit->setPlainText(QStringLiteral("typed before the change"));
    form_.StarDataCoreFrame->StarNoteEdit->document()->setModified(true);

    Menus().ChangeStarToBDMI->trigger();
    zb::StarProxy& proxy = List().Proxy();
    ASSERT_EQ(proxy.StarIndex(), 3);
    zb::NewStarBase* dwarf = proxy.CurrentStar();
    ASSERT_TRUE(List().Proxy().System()->IsStarBrownDwarf(3));
    EXPECT_NE(dwarf->Notes().find("typed before the change"), std::string::npos) << dwarf->Notes();
    EXPECT_EQ(form_.StarCatIDFrame->Object(), dwarf);
    EXPECT_EQ(form_.StarLocatFrame1->HeldLocation(), proxy.StarLocation());
    // The frames write into the new component without reaching the old one.
    form_.CommitEdits();

    Menus().RemoveStar1->trigger();
    EXPECT_EQ(List().Proxy().System()->StarCount(), 2);
    EXPECT_EQ(form_.StarCatIDFrame->Object(), proxy.CurrentStar());
    EXPECT_EQ(form_.StarLocatFrame1->HeldLocation(), nullptr);  // the first uses the system's
    form_.CommitEdits();
    ClickRow(2);
    EXPECT_EQ(CurrentID(), 57);
}

TEST_F(SystemMenusTest, PopupDeletesTheRowUnderThePointer) {
    ClickRow(1);  // 42 selected
    form_.ListPopupAt(RowRect(2).center(), false);
    EXPECT_EQ(Menus().PopupListIndex(), 2);
    Menus().MLDeleteSysMI->trigger();
    EXPECT_EQ(form_.ListModel().rowCount(), 2);
    EXPECT_EQ(CurrentID(), 42);
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 1);

    // Below the last line there is no row: nothing happens.
    form_.ListPopupAt(QPoint(5, form_.ListOfStarSystems->viewport()->height() - 2), false);
    EXPECT_EQ(Menus().PopupListIndex(), -1);
    Menus().MLDeleteSysMI->trigger();
    EXPECT_EQ(form_.ListModel().rowCount(), 2);

    // The selected row: it goes and the one before, the Sun, is shown.
    form_.ListPopupAt(RowRect(1).center(), false);
    Menus().MLDeleteSysMI->trigger();
    EXPECT_EQ(form_.ListModel().rowCount(), 1);
    EXPECT_EQ(CurrentID(), 1);
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 0);
    EXPECT_EQ(Tabs(form_.ComponentTabControl), QStringList{"Star 1"});
}

TEST_F(SystemMenusTest, MergeThroughTheMenusShowsTheTarget) {
    ClickRow(2);  // 57
    Menus().SetMergeSrcMI->trigger();
    ClickRow(1);  // 42
    EXPECT_TRUE(Menus().MergeIntoMI->isEnabled());
    Menus().MergeIntoMI->trigger();
    EXPECT_EQ(form_.ListModel().rowCount(), 2);
    EXPECT_EQ(CurrentID(), 42);
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 1);
    EXPECT_EQ(Tabs(form_.ComponentTabControl), (QStringList{"Star 1", "Brown Dwarf 2", "Star 3", "Star 4"}));
    EXPECT_FALSE(Menus().MergeIntoMI->isEnabled());
}

TEST_F(SystemMenusTest, MoveStarToNewSystemShowsTheNewSystem) {
    ClickRow(1);
    ChooseTab(2);
    Menus().Star1Click();
    ASSERT_TRUE(Menus().StarToSysMI->isEnabled());
    Menus().StarToSysMI->trigger();
    // The file's highest id is 57.
    EXPECT_EQ(CurrentID(), 58);
    EXPECT_EQ(form_.ListModel().rowCount(), 4);
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 3);
    EXPECT_EQ(Tabs(form_.ComponentTabControl), QStringList{"Star 1"});
    EXPECT_EQ(List().ShownSystem(1)->StarCount(), 2);
}

TEST_F(SystemMenusTest, TheBusyCursorIsDownUnderEveryMessage) {
    ClickRow(1);
    std::vector<SeenBox> seen;
    for (QAction* item : {Menus().ShowUVWMI, Menus().ShowGalCoordMI, Menus().ShowPosDegMI, Menus().ShowJ2000posMI,
                          Menus().ShowDistance1}) {
        AcceptNextBox(seen);
        item->trigger();
    }
    Menus().Commands.jobHoldsList = [] { return true; };
    AcceptNextBox(seen);
    Menus().DeleteSystem1->trigger();
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("Space Velocities are : ")));
    EXPECT_TRUE(seen[1].text.startsWith(QStringLiteral("The Galactic co-ordinates are : ")));
    EXPECT_TRUE(seen[2].text.startsWith(QStringLiteral("The position in decimal degrees is ")));
    EXPECT_TRUE(seen[3].text.startsWith(QStringLiteral("RA  : 21 06 53.94")));
    // 286 mas: 3261.56378 / 286 = 11.40407 ly.
    EXPECT_TRUE(seen[4].text.startsWith(QStringLiteral("The distance to Sol is : 11.404 ly.")));
    EXPECT_EQ(seen[5].text,
              QStringLiteral("A background job is using the star list. Wait for it to finish or stop it first."));
    for (const SeenBox& box : seen) EXPECT_FALSE(box.cursorSet) << box.text.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(form_.ListModel().rowCount(), 3);
}

}  // namespace
