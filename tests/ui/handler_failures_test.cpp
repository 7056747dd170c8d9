// A handler that fails shows its message through the prompter and the program goes on: the
// cluster dialog's new cluster, delete, links and link distance, Show Global Notes, a filter and
// the openers of the Star and Filters menus, the export dialog's two check boxes, and the
// whole-list check's step timer and buttons; in the main window the choice of a list line, a System
// menu command and the move of a star's identifier to its system. Each failure is made by something the handler calls
// (the window's modified mark, a widget's listener, a widget's own event handler) throwing; an
// error let out of a handler would reach the test instead. Nothing throws through an event filter, which Qt does not unwind.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QAbstractItemModel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "box_answers.h"
#include "catalogedit.h"
#include "clusteredit.h"
#include "export_form.h"
#include "filemenu.h"
#include "filtersmenu.h"
#include "findduplform.h"
#include "globalnotes.h"
#include "maskedfield.h"
#include "menu_test_helpers.h"
#include "session.h"
#include "starsystem.h"
#include "starlistmodel.h"
#include "star_names.h"
#include "startup.h"
#include "systemmenus.h"
#include "systemnamesframe.h"
#include "test_doubles.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using zbtest::ScriptedPrompter;

constexpr const char* kReason = "the handler's work failed";

// A window whose handling of a child being made ready to show fails.
class FailingOwner final : public QWidget {
public:
    bool fail = false;

protected:
    bool event(QEvent* event) override {
        if (fail && event->type() == QEvent::ChildPolished) throw std::runtime_error(kReason);
        return QWidget::event(event);
    }
};

// An edit whose handling of being turned on or off fails.
class FailingEdit final : public QLineEdit {
public:
    bool fail = false;

protected:
    void changeEvent(QEvent* event) override {
        if (fail && event->type() == QEvent::EnabledChange) throw std::runtime_error(kReason);
        QLineEdit::changeEvent(event);
    }
};

class HandlerFailuresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    HandlerFailuresTest() { model_.SetSource(&list_); }
    ~HandlerFailuresTest() override { list_.SetChangeListener(nullptr); }

    // The window's modified mark, which hears every change of the list, fails.
    void FailChangeListener() {
        list_.SetChangeListener([] { throw std::runtime_error(kReason); });
    }
    std::string LastShown() const { return prompter_.Shown().empty() ? "" : prompter_.Shown().back(); }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    uitest::FakeMainWindow hooks_{list_};
    ScriptedPrompter prompter_;
};

TEST_F(HandlerFailuresTest, ClusterDialogNewClusterShowsItsFailure) {
    TClusterEditForm dialog(list_, prompter_, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    FailChangeListener();
    prompter_.Then(ScriptedPrompter::Text{"Hyades"});
    EXPECT_NO_THROW(dialog.NewClusterBtn->click());
    EXPECT_EQ(LastShown(), kReason);
    // The cluster was made before the mark failed: the dialog lists it as the catalogue has it.
    ASSERT_EQ(dialog.ClusterListBox->count(), 1);
    EXPECT_EQ(dialog.ClusterListBox->item(0)->text(), QStringLiteral("Hyades"));

    // And goes on.
    list_.SetChangeListener(nullptr);
    prompter_.Then(ScriptedPrompter::Text{"Pleiades"});
    dialog.NewClusterBtn->click();
    EXPECT_EQ(dialog.ClusterListBox->count(), 2);
    EXPECT_EQ(list_.GetCatalogue().Clusters().Count(), 2);
}

TEST_F(HandlerFailuresTest, ClusterDialogLinkDistanceShowsItsFailure) {
    TClusterEditForm dialog(list_, prompter_, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    FailChangeListener();
    dialog.MaxLinkDistEdit->setText(QStringLiteral("12.50"));
    EXPECT_NO_THROW(emit dialog.MaxLinkDistField->exited());
    EXPECT_EQ(LastShown(), kReason);
    // The distance was stored before the mark failed; it is shown as the catalogue holds it.
    EXPECT_EQ(list_.GetCatalogue().Clusters().MaxLinkDistance(), 12.5);
    EXPECT_EQ(dialog.MaxLinkDistEdit->text(), QStringLiteral("12.50"));

    list_.SetChangeListener(nullptr);
    dialog.MaxLinkDistEdit->setText(QStringLiteral("08.00"));
    emit dialog.MaxLinkDistField->exited();
    EXPECT_EQ(list_.GetCatalogue().Clusters().MaxLinkDistance(), 8.0);
}

// A delete that fails part-way (the list's first change since it was saved fails at the
// modified mark) leaves the dialog listing what the catalogue holds. With a member, releasing
// the member fails before the catalogue forgets the cluster: it stays listed and selected, its
// report shown. Without one, the catalogue forgets it and then fails: it is listed no more.
TEST_F(HandlerFailuresTest, ClusterDialogDeleteThatFailsListsTheClustersTheCatalogueHolds) {
    struct Case {
        bool withMember;
        QStringList listed;  // what the catalogue holds afterwards
    };
    const Case cases[] = {
        {true, {"Hyades", "Pleiades", "Ursa Major"}},
        {false, {"Hyades", "Ursa Major"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withMember ? "with a member" : "without members");
        list_.SetChangeListener(nullptr);
        zb::ClusterList& clusters = list_.GetCatalogue().Clusters();
        while (clusters.Count() > 0) clusters.DeleteCluster(0, list_);
        list_.Reset();
        const std::size_t shown = prompter_.Shown().size();
        list_.AddNewSystem(false);
        zb::StarSystem& member = *list_.SystemAt(list_.SystemCount() - 1);
        ASSERT_TRUE(member.SetMainName("Alpha"));
        for (const char* name : {"Hyades", "Pleiades", "Ursa Major"}) clusters.AddCluster(name);
        if (c.withMember) {
            ASSERT_TRUE(clusters.At(1).AddMember(member));
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        list_.SaveToFile(dir.filePath(QStringLiteral("list.zbl2")).toStdString());
        ASSERT_FALSE(list_.IsModified());
        TClusterEditForm dialog(list_, prompter_, nullptr);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.ClusterListBox->setCurrentRow(1);
        ASSERT_TRUE(dialog.DeleteClusterBtn->isEnabled());

        FailChangeListener();
        EXPECT_NO_THROW(dialog.DeleteClusterBtn->click());
        ASSERT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(LastShown(), kReason);
        QStringList names;
        for (const std::string& name : clusters.ClusterNameList()) names << QString::fromStdString(name);
        ASSERT_EQ(names, c.listed);
        QStringList listed;
        for (int row = 0; row < dialog.ClusterListBox->count(); ++row)
            listed << dialog.ClusterListBox->item(row)->text();
        EXPECT_EQ(listed, c.listed);
        const QString report = dialog.ClusterReportMemo->toPlainText().section(QLatin1Char('\n'), 0, 0);
        if (c.withMember) {
            ASSERT_NE(dialog.ClusterListBox->currentItem(), nullptr);
            EXPECT_TRUE(dialog.ClusterListBox->currentItem()->isSelected());
            EXPECT_EQ(dialog.ClusterListBox->currentItem()->text(), QStringLiteral("Pleiades"));
            EXPECT_EQ(report, QStringLiteral("Pleiades"));
            EXPECT_TRUE(dialog.DeleteClusterBtn->isEnabled());
        } else {
            EXPECT_TRUE(dialog.ClusterListBox->selectedItems().isEmpty());
            EXPECT_EQ(report, QString());
            EXPECT_FALSE(dialog.DeleteClusterBtn->isEnabled());
        }

        // And goes on: the delete works once the mark does.
        list_.SetChangeListener(nullptr);
        dialog.ClusterListBox->setCurrentRow(0);
        dialog.DeleteClusterBtn->click();
        EXPECT_EQ(clusters.ClusterNameList().front(), c.listed[1].toStdString());
        EXPECT_EQ(dialog.ClusterListBox->count(), c.listed.size() - 1);
    }
}

// Set Links turns its button off while it works; a failure (here in showing the report) turns
// it on again.
TEST_F(HandlerFailuresTest, ClusterDialogSetLinksThatFailsTurnsItsButtonOnAgain) {
    ASSERT_EQ(list_.GetCatalogue().Clusters().AddCluster("Hyades"), 1);
    TClusterEditForm dialog(list_, prompter_, nullptr);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.ClusterListBox->setCurrentRow(0);
    ASSERT_TRUE(dialog.SetLinksBtn->isEnabled());
    bool fail = true;
    QObject::connect(dialog.ClusterReportMemo, &QPlainTextEdit::textChanged, [&fail] {
        if (fail) throw std::runtime_error(kReason);
    });
    EXPECT_NO_THROW(dialog.SetLinksBtn->click());
    fail = false;
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(LastShown(), kReason);
    EXPECT_TRUE(dialog.SetLinksBtn->isEnabled());
}

// Qt marks a filter item before its handler runs; a filter that fails (here its question) leaves
// the marks as the filter in force has them.
TEST_F(HandlerFailuresTest, AFilterThatFailsLeavesTheMarksOfTheFilterInForce) {
    class FailingQuestions final : public ScriptedPrompter {
    public:
        std::optional<std::string> InputQuery(std::string_view, std::string_view, std::string_view) override {
            throw std::runtime_error(kReason);
        }
    };
    FailingQuestions prompter;
    QMenuBar bar;
    FiltersMenu menu(&bar, list_, prompter, hooks_);
    menu.BadSpectraMI->trigger();  // in force, and asks nothing
    ASSERT_TRUE(menu.BadSpectraMI->isChecked());
    EXPECT_NO_THROW(menu.HiIntDistFMI->trigger());
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown().back(), kReason);
    EXPECT_FALSE(menu.HiIntDistFMI->isChecked());
    EXPECT_TRUE(menu.BadSpectraMI->isChecked());
}

TEST_F(HandlerFailuresTest, ShowGlobalNotesShowsItsFailureAndLeavesNoDialog) {
    QMenuBar bar;
    FailingOwner owner;
    FileMenu menu(&bar, list_, prompter_, hooks_, &owner);
    // The dialog is made, then fails while it is being shown.
    owner.fail = true;
    EXPECT_NO_THROW(menu.ShowGlobalNotes1->trigger());
    owner.fail = false;
    EXPECT_EQ(LastShown(), kReason);
    EXPECT_TRUE(owner.findChildren<TFileGlobalNotes*>().isEmpty());

    menu.ShowGlobalNotes1->trigger();
    const QList<TFileGlobalNotes*> shown = owner.findChildren<TFileGlobalNotes*>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front()->isVisible());
}

TEST_F(HandlerFailuresTest, StarMenuOpenerShowsItsFailure) {
    QMenuBar bar;
    SystemMenus menus(&bar, list_, prompter_, hooks_, nullptr);
    // Only the Sun: the opening turns "Change Star to Brown Dwarf" off, and that item's
    // listener fails.
    ASSERT_TRUE(menus.ChangeStarToBDMI->isEnabled());
    bool fail = true;
    QObject::connect(menus.ChangeStarToBDMI, &QAction::changed, [&fail] {
        if (fail) throw std::runtime_error(kReason);
    });
    EXPECT_NO_THROW(emit menus.StarMenu->aboutToShow());
    EXPECT_EQ(LastShown(), kReason);

    fail = false;
    menus.ChangeStarToBDMI->setEnabled(true);
    emit menus.StarMenu->aboutToShow();
    EXPECT_FALSE(menus.ChangeStarToBDMI->isEnabled());
    EXPECT_FALSE(menus.RemoveStar1->isEnabled());
}

TEST_F(HandlerFailuresTest, FiltersMenuOpenerShowsItsFailure) {
    QMenuBar bar;
    FiltersMenu menu(&bar, list_, prompter_, hooks_);
    // No filter is in force: the opening takes the mark off this item, whose listener fails.
    menu.BadSpectraMI->setChecked(true);
    bool fail = true;
    QObject::connect(menu.BadSpectraMI, &QAction::toggled, [&fail] {
        if (fail) throw std::runtime_error(kReason);
    });
    EXPECT_NO_THROW(emit menu.Menu->aboutToShow());
    EXPECT_EQ(LastShown(), kReason);

    fail = false;
    menu.BadSpectraMI->setChecked(true);
    emit menu.Menu->aboutToShow();
    EXPECT_FALSE(menu.BadSpectraMI->isChecked());
}

TEST_F(HandlerFailuresTest, ExportDialogCheckBoxesShowTheirFailure) {
    QWidget owner;
    TExportForm form(list_, prompter_, hooks_, &owner);
    struct Case {
        QCheckBox* box;
        QLineEdit*& edit;  // the edit the box turns on or off, which fails to change
    };
    const Case cases[] = {{form.AdjustPositionsCB, form.TargYearEdit}, {form.VisLumACCB, form.LumLimEdit}};
    for (const Case& c : cases) {
        const std::string name = c.box->objectName().toStdString();
        const std::size_t before = prompter_.Shown().size();
        FailingEdit failing;
        failing.setEnabled(c.edit->isEnabled());
        const bool wasEnabled = failing.isEnabled();
        failing.fail = true;
        QLineEdit* const edit = std::exchange(c.edit, &failing);
        EXPECT_NO_THROW(c.box->toggle()) << name;
        ASSERT_EQ(prompter_.Shown().size(), before + 1) << name;
        EXPECT_EQ(LastShown(), kReason);

        // And goes on: the box works both ways.
        failing.fail = false;
        c.box->toggle();
        EXPECT_EQ(failing.isEnabled(), wasEnabled) << name;
        c.box->toggle();
        EXPECT_EQ(failing.isEnabled(), !wasEnabled) << name;
        c.edit = edit;
    }
}

// The duplicates check over the Sun and 300 systems without names, one system a step; the
// progress bar's listener fails when armed.
class CheckDialogFailuresTest : public HandlerFailuresTest {
protected:
    CheckDialogFailuresTest() {
        old_ = QDir::currentPath();
        EXPECT_TRUE(dir_.isValid());
        QDir::setCurrent(dir_.path());  // where the report is written
        for (int i = 0; i < 300; ++i) list_.AddNewSystem(false);
        dialog_.SetStepSlice(0);
        dialog_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog_));
        QObject::connect(dialog_.SystemProgressBar, &QProgressBar::valueChanged, [this](int value) {
            if (failWhen_ && failWhen_(value)) throw std::runtime_error(kReason);
        });
    }
    ~CheckDialogFailuresTest() override {
        failWhen_ = nullptr;
        dialog_.CancelButtonClick();
        QDir::setCurrent(old_);
    }
    bool WaitIdle() {
        return QTest::qWaitFor([this] { return dialog_.OKButton->isEnabled() && !dialog_.IsRunning(); }, 30000);
    }
    // After a failure the run waits, paused; Resume takes it to its end.
    void ExpectPausedThenResumeEnds() {
        EXPECT_TRUE(dialog_.Runner().IsPaused());
        EXPECT_FALSE(dialog_.StepPending());
        EXPECT_EQ(dialog_.PauseResumeBtn->text(), QStringLiteral("Resume"));
        ASSERT_TRUE(dialog_.PauseResumeBtn->isEnabled());
        failWhen_ = nullptr;
        dialog_.PauseResumeBtn->click();
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(dialog_.Runner().IsDone());
        EXPECT_EQ(LastShown(), "Done. The results have been written to duplicate_report.txt");
    }

    QTemporaryDir dir_;
    QString old_;
    TFindCatDuplForm dialog_{list_, prompter_, nullptr};
    std::function<bool(int)> failWhen_;
};

TEST_F(CheckDialogFailuresTest, OKShowsItsFailure) {
    failWhen_ = [](int value) { return value == 1; };  // OK shows the first system under way
    EXPECT_NO_THROW(dialog_.OKButton->click());
    EXPECT_EQ(LastShown(), kReason);
    ExpectPausedThenResumeEnds();
}

TEST_F(CheckDialogFailuresTest, StepTimerShowsItsFailure) {
    failWhen_ = [](int value) { return value >= 2; };  // a step's progress, not OK's
    dialog_.OKButton->click();
    bool told = false;
    EXPECT_NO_THROW(told = QTest::qWaitFor([this] { return !prompter_.Shown().empty(); }, 30000));
    ASSERT_TRUE(told);
    EXPECT_EQ(LastShown(), kReason);
    ASSERT_EQ(prompter_.Shown().size(), 1u);  // told once: no step runs after the failure
    ExpectPausedThenResumeEnds();
}

TEST_F(CheckDialogFailuresTest, PauseShowsItsFailure) {
    dialog_.OKButton->click();
    // Pausing shows the count checked, which the bar does not show yet.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return dialog_.Runner().Checked() >= 2 && dialog_.Runner().Checked() != dialog_.SystemProgressBar->value(); },
        30000));
    failWhen_ = [](int) { return true; };
    EXPECT_NO_THROW(dialog_.PauseResumeBtn->click());
    EXPECT_EQ(LastShown(), kReason);
    ExpectPausedThenResumeEnds();
}

TEST_F(CheckDialogFailuresTest, CancelShowsItsFailure) {
    dialog_.OKButton->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog_.Runner().Checked() >= 2; }, 30000));
    // The run is cancelled, then a listener of the dialog's closing fails.
    bool fail = true;
    QObject::connect(&dialog_, &QDialog::rejected, [&fail] {
        if (fail) throw std::runtime_error(kReason);
    });
    EXPECT_NO_THROW(dialog_.CancelButton->click());
    fail = false;
    EXPECT_EQ(LastShown(), kReason);
    EXPECT_TRUE(dialog_.Runner().IsCancelled());

    // And goes on: a new check runs to its end.
    dialog_.show();
    dialog_.OKButton->click();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(dialog_.Runner().IsDone());
}

// The main window, its menus and frames as the user has them, the fixture list loaded and its
// second line ("Test Triple", id 42) chosen; the window's message boxes answered as a user does.
class WindowHandlerFailuresTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        ASSERT_TRUE(uitest::ShowExposed(form_));
        List().LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
        form_.ShowCurrentSystem();
        ClickRow(1);
        ASSERT_EQ(List().Proxy().System()->GetID(), 42);
    }
    void TearDown() override { List().SetChangeListener(nullptr); }

    zb::StarList& List() { return form_.GetSession().List(); }
    void ClickRow(int row) {
        QListView* view = form_.ListOfStarSystems;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(form_.ListModel().index(row)).center());
        QApplication::processEvents();
    }
    // The window's modified mark fails at the list's first change after this (the list is
    // unmodified), once.
    void FailFirstChange() {
        ASSERT_FALSE(List().IsModified());
        List().SetChangeListener([this] {
            if (!failing_) return;
            failing_ = false;
            throw std::runtime_error(kReason);
        });
    }
    // A note typed into the system page and not yet written back: the next commit writes it.
    void TypeUnsavedNote() { form_.SystemPage->SystemNotesMemo->insertPlainText(QStringLiteral("typed")); }

    uitest::BoxAnswers boxes_;
    TZorbetMainForm form_;
    bool failing_ = true;
};

// The user chooses another line while a typed note waits: writing the note back fails, so the
// chosen system is not shown and the list's line goes back to the system still shown.
TEST_F(WindowHandlerFailuresTest, AListChoiceThatFailsLeavesTheLineOnTheSystemShown) {
    TypeUnsavedNote();
    FailFirstChange();
    boxes_.Then(QStringLiteral("OK"));
    ClickRow(0);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kReason});
    EXPECT_EQ(List().Proxy().System()->GetID(), 42);
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 1);
    // The next choice goes through.
    ClickRow(0);
    EXPECT_TRUE(List().Proxy().System()->IsSun());
    EXPECT_EQ(form_.ListOfStarSystems->currentIndex().row(), 0);
}

// New System commits the typed note first, which fails: the command ends with its cursor gone,
// and the list no longer counts as changing, so a click on a line chooses it.
TEST_F(WindowHandlerFailuresTest, ASystemMenuCommandThatFailsLeavesTheListToTheUser) {
    const int rows = form_.ListModel().rowCount();
    TypeUnsavedNote();
    FailFirstChange();
    boxes_.Then(QStringLiteral("OK"));
    form_.Menus().NewSystem1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kReason});
    EXPECT_EQ(form_.ListModel().rowCount(), rows);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ClickRow(0);
    EXPECT_TRUE(List().Proxy().System()->IsSun());
}

// Regression: a move of an identifier from the star to its system that failed part-way (here the
// frame's list, as the star's line of it is taken out after the star let the identifier go) left
// the star's frame listing the identifier the star no longer held.
TEST_F(WindowHandlerFailuresTest, AMoveThatFailsPartWayShowsTheStarsIdentifiersAsHeld) {
    TCatalogIDEditFrame& frame = *form_.StarCatIDFrame;
    ASSERT_TRUE(frame.AddIDList("Hip 104214", false));
    zb::StarBase* star = List().Proxy().CurrentStar();
    ASSERT_NE(star, nullptr);
    // The star shown holds "LHS 1" in the fixture list.
    ASSERT_EQ(star->GetNames()->IDsText(), "Hip 104214;LHS 1");
    const auto rows = [&frame] {
        std::vector<std::string> shown;
        for (int i = 0; i < frame.CatIDListBox->count(); ++i) shown.push_back(frame.CatIDListBox->item(i)->text().toStdString());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    ASSERT_EQ(rows(), (std::vector<std::string>{"Hip 104214", "LHS 1"}));
    const QList<QListWidgetItem*> moved = frame.CatIDListBox->findItems(QStringLiteral("Hip 104214"), Qt::MatchExactly);
    ASSERT_EQ(moved.size(), 1);
    frame.CatIDListBox->setCurrentItem(moved.front());
    bool fail = true;
    const QMetaObject::Connection failing =
        QObject::connect(frame.CatIDListBox->model(), &QAbstractItemModel::rowsAboutToBeRemoved, [&fail] {
            if (!fail) return;
            fail = false;
            throw std::runtime_error(kReason);
        });
    boxes_.Then(QStringLiteral("OK"));
    frame.MoveID2Sys->trigger();
    QApplication::processEvents();
    QObject::disconnect(failing);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{kReason});
    EXPECT_EQ(star->GetNames()->IDsText(), "LHS 1");
    EXPECT_EQ(rows(), std::vector<std::string>{"LHS 1"});
}

}  // namespace
