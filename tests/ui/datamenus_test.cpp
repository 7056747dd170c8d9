// The Import, Export, Tools and Position menus of the real main window: the dialogs behind
// "Export List ...", "Look for Duplicate IDs...", "Look for CPM Pairs..." and the Clusters
// menu's "Edit Clusters ...", and which instance each opening shows.
#include "datamenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clusteredit.h"
#include "datadialogs.h"
#include "export_form.h"
#include "findduplform.h"
#include "ppmmatchform.h"
#include "newstar.h"
#include "session.h"
#include "starproxy.h"
#include "startup.h"
#include "systemmenus.h"
#include "test_support.h"
#include "zorbetmain.h"

namespace {

class DataMenusTest : public ::testing::Test {
protected:
    // Startup runs once for the whole suite, before any fixture builds a main window, and reads
    // the data folder that lies beside the fixtures.
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        // The checks write their reports into the working folder: the test's own one.
        ASSERT_TRUE(dir_.isValid());
        // The old working folder is kept so TearDown can return to it before the temporary folder
        // is removed with the fixture.
        old_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        form_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
        // The rich_list.zbl2 fixture is loaded only after the window is exposed, and
        // ShowCurrentSystem then brings the window's pages in line with the list's current system.
        form_.GetSession().List().LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
        form_.ShowCurrentSystem();
    }

    // The working folder has to be restored here: otherwise later tests would keep writing reports
    // into a folder that no longer exists.
    void TearDown() override { QDir::setCurrent(old_); }

    DataMenus& Data() { return form_.Data(); }
    DataDialogs& Dialogs() { return form_.Dialogs(); }
    // dir_ is declared before form_, so form_ is destroyed first and dir_ is removed only after
    // the window and its dialogs are gone.
    QTemporaryDir dir_;
    QString old_;
    TZorbetMainForm form_;
};

// The export dialog is made on the first trigger and kept afterwards; close only hides it, so the
// second trigger shows the same object and the Gravimap choice survives.
TEST_F(DataMenusTest, ExportListShowsOneExportDialogKeptBetweenOpenings) {
    Data().Item("ExportListMI")->trigger();
    TExportForm* first = Dialogs().ExportForm();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Export Zorbet List"));
    first->GravimapRB->setChecked(true);
    first->close();
    Data().Item("ExportListMI")->trigger();
    EXPECT_EQ(Dialogs().ExportForm(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(first->GravimapRB->isChecked());
}

// An idle check dialog is thrown away and a new one is made on each trigger; a running one is
// reused.
TEST_F(DataMenusTest, AnIdleCheckDialogIsMadeAnewARunningOneIsShownAgain) {
    Data().Item("CatDupesScanMI")->trigger();
    QPointer<ListCheckDialog> first = Dialogs().DuplicateCheck();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(qobject_cast<TFindCatDuplForm*>(first.data()), nullptr);
    EXPECT_FALSE(Dialogs().CheckRunning());
    Data().Item("CatDupesScanMI")->trigger();
    // The idle dialog's release is deferred: the QPointer reads null only once pending events have
    // run.
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull());  // the idle one was released
    ListCheckDialog* second = Dialogs().DuplicateCheck();
    ASSERT_NE(second, nullptr);

    // A paused check counts as running: the same dialog comes back.
    second->SetStepSlice(0);
    QTest::mouseClick(second->OKButton, Qt::LeftButton);
    QTest::mouseClick(second->PauseResumeBtn, Qt::LeftButton);
    // With only three systems, the check can finish before the pause lands; in that case the
    // paused state can't be tested, so the test is skipped rather than failed.
    if (!second->Runner().IsPaused()) GTEST_SKIP() << "the three-system check ended before the pause";
    EXPECT_TRUE(Dialogs().CheckRunning());
    Data().Item("CatDupesScanMI")->trigger();
    EXPECT_EQ(Dialogs().DuplicateCheck(), second);
    // Nor may New replace the list under it.
    QAction* newItem = form_.findChild<QAction*>(QStringLiteral("New1"));
    ASSERT_NE(newItem, nullptr);
    // The zero-delay timer fires inside the modal loop that New opens, and accepts whatever box is
    // active at that moment; without it, trigger would block.
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    newItem->trigger();
    // The list still holds its three systems, so New did not replace the list while the check was
    // paused.
    EXPECT_EQ(form_.GetSession().List().SystemCount(), 3);
    // Cancel ends the paused run, and after that nothing counts as running.
    QTest::mouseClick(second->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(Dialogs().CheckRunning());
}

TEST_F(DataMenusTest, TheToolsMenuHoldsTheEstimatesBeforeTheDuplicateCheck) {
    const QList<QAction*> items = Data().ToolsMenu->actions();
    // at gives an item's index by caption, or -1 when the caption is missing, so a missing "Look
    // for Duplicate IDs..." fails the EXPECT_GT below.
    const auto at = [&](const QString& caption) {
        for (int i = 0; i < items.size(); ++i) {
            if (items[i]->text() == caption) return i;
        }
        return -1;
    };
    // Renumbering and sorting come first.
    EXPECT_EQ(at(QStringLiteral("Renumber ID's")), 0);
    EXPECT_EQ(at(QStringLiteral("Sort by Distance")), 1);
    EXPECT_EQ(at(QStringLiteral("Guess Spectra...")), 2);
    EXPECT_GT(at(QStringLiteral("Look for Duplicate IDs...")), at(QStringLiteral("Enter APASS Magnitudes...")));
}

// The captions of a menu's items in order, "-" for a separator.
std::vector<std::string> Captions(QMenu* menu) {
    std::vector<std::string> captions;
    for (QAction* action : menu->actions()) {
        // A separator has an empty caption, so "-" is what makes separators show up in the
        // compared vectors.
        captions.push_back(action->isSeparator() ? std::string("-") : action->text().toStdString());
    }
    return captions;
}

// Every item of the four menus and the three Tools submenus, in their order and with their
// separators (Import: before "Vizier APASS Fluxes...", "Load TGAS
// CSV...", "Import Gaia DR2..." and "Simbad Data from URL..."; Export: before "Simplfied TGAS
// CSV..." and "Gaia DR2 CSV..."; Tools: after "Guess Spectra...", "Estimate WD TEff..." and "Add
// IDs from VizieR...", and before "Stop IDs from VizieR"; Position: before "Look for CPM
// Pairs...", "Match with TGAS using ID..." and "Find Gaia DR2 Match").
TEST_F(DataMenusTest, EachMenuHoldsItsItemsInOrderWithItsSeparators) {
    // Submenus are looked up by object name among the window's children; a missing one gives an
    // empty vector, so it fails the comparison instead of dereferencing null.
    const auto submenu = [&](const char* name) {
        QMenu* menu = form_.findChild<QMenu*>(QString::fromLatin1(name));
        return menu != nullptr ? Captions(menu) : std::vector<std::string>{};
    };
    struct Case {
        std::vector<std::string> shown, expected;
    };
    const Case cases[] = {
        {Captions(Data().ImportMenu),
         {"Import Parallaxes...", "Import V Rc Ic from SN 35...", "-", "Vizier APASS Fluxes...",
          "APASS Fluxes with Simbad...", "VizieR 2Mass Fluxes...", "Gaia DR2 Fluxes...", "Get IDs from VizieR", "-",
          "Load TGAS CSV...", "Load Simplified TGAS CSV...", "Import Unmatchable TGAS...", "-", "Import Gaia DR2...",
          "Load GaiaDR2 CSV...", "Add Unmatched Gaia DR2...", "NLTT Cross-Match...", "-", "Simbad Data from URL...",
          "Simbad Catalogs from URL...", "Download Simbad Data...", "Download Simbad Flux/Temp Data...",
          "Get Log g from Simbad..."}},
        {Captions(Data().ExportMenu),
         {"Export List ...", "Write Estimator Data", "-", "Simplfied TGAS CSV...", "Unmatched TGAS CSV...", "-",
          "Gaia DR2 CSV..."}},
        {Captions(Data().ToolsMenu),
         {"Renumber ID's", "Sort by Distance", "Guess Spectra...", "-", "Enter APASS Magnitudes...",
          "Enter SDSS Magnitudes...", "Enter Tycho-2 Magnitudes...", "Split Mags using DR2 G",
          "Estimate Mags using Gaia DR2", "Estimate Magnitudes Misc...", "Estimate WD TEff...", "-",
          "Find by Name/Catalog ...", "Find by ID...", "Rename Catalogs...", "Look for Duplicate IDs...",
          "Add IDs from VizieR...", "-", "Simbad Location Browser Lookup...", "Simbad ID Browser Lookup...", "-",
          "Stop IDs from VizieR"}},
        {submenu("MI_EstUGaia"),
         {"Estimate BVRI...", "Estimate JHKs...", "Guess V using absolute G...", "Estimate VRI using G and G1...",
          "Estimate VRI using G,RP, and G1...", "Estimate RI using G and Tycho...", "Estimate BV using G and Vt..."}},
        {submenu("FluxEstSubMenu"),
         {"Estimate VRI using UCAC...", "Estimate VRI using CMC r\u2019...", "Estimate VRI using Skymapper...",
          "Estimate JHK with PanSTARRS..."}},
        {submenu("EstWDTeff"), {"Use BP-RP", "Use G-RP", "Use G-G1", "Use BP-G"}},
        {Captions(Data().PositionMenu),
         {"Find Constellation...", "Enter Parallax...", "Swap Parallax...", "Enter Proper Motion...",
          "Set Position from Separation...", "-", "Look for CPM Pairs...", "-", "Match with TGAS using ID...",
          "Math with TGAS using Location...", "Match non-primary using TGAS...", "Match to TGAS for unmatched...", "-",
          "Find Gaia DR2 Match", "Start Gaia Matching..."}},
    };
    // Each menu is checked with its own EXPECT_EQ, so every menu that differs is reported, not
    // just the first.
    for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

// Each item found by its object name is the one of that caption.
TEST_F(DataMenusTest, ItemsAreFoundByTheirObjectNames) {
    struct Case {
        const char* name;
        const char* caption;
    };
    for (const Case c : {Case{"PllxImportMI", "Import Parallaxes..."}, Case{"GetVizIDMI", "Get IDs from VizieR"},
                         Case{"ExpGaiaDR2CSV", "Gaia DR2 CSV..."}, Case{"MI_TGAS_ML", "Math with TGAS using Location..."},
                         Case{"StopVizIDMI", "Stop IDs from VizieR"}, Case{"WD_GaiaC", "Use G-RP"}}) {
        // Item looks an action up by its object name; the ASSERT stops this case before the null
        // item would be used.
        QAction* item = Data().Item(c.name);
        ASSERT_NE(item, nullptr) << c.name;
        EXPECT_EQ(item->objectName().toStdString(), c.name);
        EXPECT_EQ(item->text().toStdString(), c.caption);
        // findChild on the window must return the same action, which shows the item belongs to the
        // window's own tree.
        EXPECT_EQ(form_.findChild<QAction*>(QString::fromLatin1(c.name)), item) << c.name;
    }
    // An unknown name gives null rather than some other item.
    EXPECT_EQ(Data().Item("NoSuchItem"), nullptr);
}

TEST_F(DataMenusTest, TheExportMenuHoldsItsItemsInOrder) {
    const std::vector<std::string> exportItems = {"Export List ...", "Write Estimator Data", "-",
                                                  "Simplfied TGAS CSV...", "Unmatched TGAS CSV..."};
    std::vector<std::string> exportShown = Captions(Data().ExportMenu);
    // The Gaia DR2 store item comes with the Gaia DR2 commands.
    if (exportShown.size() > exportItems.size()) exportShown.resize(exportItems.size());
    EXPECT_EQ(exportShown, exportItems);
}

TEST_F(DataMenusTest, ThePositionEntriesNeedASystemOtherThanTheSun) {
    const auto enabled = [&](const char* name) {
        // Item states are set when the menu is about to show, so the signal is emitted again
        // before every read.
        emit Data().PositionMenu->aboutToShow();
        QAction* item = form_.findChild<QAction*>(QString::fromLatin1(name));
        return item != nullptr && item->isEnabled();
    };
    zb::StarList& list = form_.GetSession().List();
    list.SetCurrent(0);
    ASSERT_TRUE(list.Proxy().System()->IsSun());
    for (const char* name : {"MI_FindConst", "MI_EnterParallax", "MI_EnterPM"}) EXPECT_FALSE(enabled(name)) << name;
    // System 57 of the fixture list is not the Sun, so the same three items must now be enabled.
    list.SetCurrent(list.FindByID(57));
    for (const char* name : {"MI_FindConst", "MI_EnterParallax", "MI_EnterPM"}) EXPECT_TRUE(enabled(name)) << name;
    // No TGAS rows: the bulk match stays off.
    EXPECT_FALSE(enabled("MI_BulkMatchTGAS"));
}

TEST_F(DataMenusTest, TheEstimateItemsFollowTheSelection) {
    // Names are tried as actions first and then as submenus; a submenu's state is read from its
    // menuAction, because FluxEstSubMenu and MI_EstUGaia are submenus.
    const auto enabled = [&](const char* name) {
        emit Data().ToolsMenu->aboutToShow();
        if (auto* item = form_.findChild<QAction*>(QString::fromLatin1(name))) return item->isEnabled();
        auto* submenu = form_.findChild<QMenu*>(QString::fromLatin1(name));
        return submenu != nullptr && submenu->menuAction()->isEnabled();
    };
    zb::StarList& list = form_.GetSession().List();
    list.SetCurrent(0);  // the Sun: not selectable
    ASSERT_TRUE(list.Proxy().System()->IsSun());
    for (const char* name : {"APASSfluxMI", "SDSSMagEntryMI", "Tycho2MagMI", "FluxEstSubMenu", "MI_EstUGaia"})
        EXPECT_FALSE(enabled(name)) << name;
    list.SetCurrent(list.FindByID(57));
    ASSERT_NE(list.Proxy().CurrentStarAsStar(), nullptr);
    // Freeing the Gaia magnitudes leaves the star with no G, so only MI_EstUGaia depends on it
    // below.
    list.Proxy().CurrentStarAsStar()->FreeGaiaMags();
    for (const char* name : {"APASSfluxMI", "SDSSMagEntryMI", "Tycho2MagMI", "FluxEstSubMenu"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_FALSE(enabled("MI_EstUGaia"));  // no Gaia G
    // At the ten-thousandths scale the other tests use, 95000 is a G of 9.5, and that alone is
    // enough to enable MI_EstUGaia.
    ASSERT_TRUE(list.Proxy().CurrentStarAsStar()->GaiaMagsOrCreate().SetG(95000, 10));
    EXPECT_TRUE(enabled("MI_EstUGaia"));
}

// MI_PosPMMatch opens the pair check as a visible position proper motion match form.
TEST_F(DataMenusTest, CPMPairsOpensThePositionCheck) {
    Data().Item("MI_PosPMMatch")->trigger();
    ASSERT_NE(Dialogs().PairCheck(), nullptr);
    EXPECT_NE(qobject_cast<TPositionProperMotionMatchForm*>(Dialogs().PairCheck()), nullptr);
    EXPECT_TRUE(Dialogs().PairCheck()->isVisible());
}

// Unlike the export dialog, each Edit Clusters trigger makes a new editor parented to the window,
// so findChildren sees two distinct editors.
TEST_F(DataMenusTest, EditClustersOpensANewEditorEachTime) {
    form_.Menus().EditClusters1->trigger();
    form_.Menus().EditClusters1->trigger();
    const auto editors = form_.findChildren<TClusterEditForm*>();
    ASSERT_EQ(editors.size(), 2);
    EXPECT_NE(editors[0], editors[1]);
    EXPECT_TRUE(editors[0]->isVisible());
}

}  // namespace
