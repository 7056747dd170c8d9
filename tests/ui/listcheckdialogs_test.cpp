// The two whole-list check dialogs driven by their buttons, with the event loop spun until the
// check is done: the reports' bytes, pause and resume, cancel, short lists, the limits, a report
// that cannot be written and a list that shrinks while a check waits.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "findduplform.h"
#include "newlocation.h"
#include "ppmmatchform.h"
#include "session.h"
#include "star_names.h"
#include "starlistmodel.h"
#include "test_doubles.h"
#include "check_fixtures.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

// 54 plus signs and CR LF, counted by hand: 5 groups of 10, then 4.
using zbtest::kAlphaBlock;
using zbtest::kPlusLine;
// The bytes expected when the whole list from AddDuplicates is checked: Alpha's block, then
// Beta's. Tests that add fillers expect these same bytes, so the fillers must add no block.
const std::string& kDuplicatesReport = zbtest::kSharedIDReport;
// The exact messages the prompter records when a run ends normally. Counting them tells a finished
// run apart from a cancelled, failed or still paused one.
const std::string kDuplicatesDone = "Done. The results have been written to duplicate_report.txt";
const std::string kMatchesDone = "Done. The results have been written to ppmmatch_report.txt";

// A file that cannot be opened reads as "<unreadable>" rather than "". A missing report then fails
// a comparison with an expected empty report instead of passing it.
std::string ReadFile(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

// Each test runs with a fresh temporary folder as the working folder, because the dialogs write
// their reports there. The previous working folder is restored afterwards.
class ListCheckDialogsTest : public ::testing::Test {
protected:
    // Static, so the tables are installed once before the suite's first test rather than once per
    // test.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    ListCheckDialogsTest() {
        model_.SetSource(&list_);
        // The old working folder is saved before it is changed, so the destructor can put it back.
        old_ = QDir::currentPath();
        // If the temporary folder could not be made, the reports would land in the previous
        // working folder. This expectation reports that instead of letting it pass silently.
        EXPECT_TRUE(dir_.isValid());
        // The reports are written in the working folder.
        QDir::setCurrent(dir_.path());
    }
    // The destructor body runs before dir_ is destroyed. The working folder is therefore moved
    // away before the temporary folder is removed, and later tests do not start inside a deleted
    // folder.
    ~ListCheckDialogsTest() override { QDir::setCurrent(old_); }

    // Returns a reference to the new system, so a test can go on to set its parallax error,
    // position and proper motion.
    zb::StarSystem& Add(const char* name, double parallax, std::initializer_list<const char*> ids = {}) {
        return zbtest::AddCheckedSystem(list_, name, parallax, ids);
    }
    // Alpha (2) and Gamma (4) share Gl 1, Beta (3) and Delta (5) Hip 5; Epsilon (6) is alone.
    void AddDuplicates() { zbtest::AddSharedIDSystems(list_); }
    // Systems without names, each 0.16 degrees (576") north of the one before from -80
    // degrees on: none shares an identifier or a place with another.
    void AddFillers(int count) {
        // Filler i sits at RA 10 degrees, Dec -80 + 0.16 i. For example, i = 3 gives -79.52. The
        // largest count used, 999, puts the last filler at -80 + 0.16 x 998 = +79.68, still short
        // of the pole.
        for (int i = 0; i < count; ++i) {
            list_.AddNewSystem(false);
            // The new system is looked up as the last one, so this relies on AddNewSystem
            // appending it to the end of the list.
            zb::Location& at = *list_.SystemAt(list_.SystemCount() - 1)->GetLocation();
            EXPECT_TRUE(at.SetRADecDegrees(zb::Epoch::J2000, 10.0, -80.0 + 0.16 * i));
            EXPECT_TRUE(at.SetParallax(10.0, 1.0));
        }
    }

    // One system per timer event unless a slice is given, so that clicks land mid-run.
    template <class Dialog>
    std::unique_ptr<Dialog> Open(qint64 sliceMilliseconds = 0) {
        // The dialog reports through the scripted prompter, so messages are recorded in Shown()
        // rather than shown as modal boxes that would block the test.
        auto dialog = std::make_unique<Dialog>(list_, prompter_, nullptr);
        dialog->SetStepSlice(sliceMilliseconds);
        dialog->show();
        // Clicks and key presses are sent only after the window is exposed. A click on a window
        // that is not yet shown might not reach its button.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Spins the event loop until the dialog is idle again (OK enabled, nothing running).
    static bool WaitIdle(const ListCheckDialog& dialog) {
        // Both conditions are needed because a paused run still counts as running. The wait gives
        // up after 20000 ms and returns false, so a hung run fails through an ASSERT instead of
        // stalling the suite.
        return QTest::qWaitFor([&] { return dialog.OKButton->isEnabled() && !dialog.IsRunning(); }, 20000);
    }
    // Counts the exact matches among everything shown since prompter_ was last replaced.
    int Count(const std::string& message) const {
        return static_cast<int>(std::count(prompter_.Shown().begin(), prompter_.Shown().end(), message));
    }

    QTemporaryDir dir_;
    QString old_;
    // The declaration order matters: model_ must exist before session_ is built from it, and list_
    // binds to the session's list, so it must come after session_.
    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    // Tests assign a fresh ScriptedPrompter to clear the recorded messages between cases.
    ScriptedPrompter prompter_;
};

// Six systems are counted: the five from AddDuplicates plus the one the list already holds. The
// same count is the progress bar's maximum.
TEST_F(ListCheckDialogsTest, DuplicatesDialogControls) {
    AddDuplicates();
    auto dialog = Open<TFindCatDuplForm>();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Finding Catalog Duplicates"));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->SystemCountLabel->text(), QStringLiteral("6 Systems found to check."));
    EXPECT_EQ(dialog->CheckInfoLabel->text(),
              QStringLiteral("Checking all of these systems could take several minutes."));
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Nothing checked yet."));
    EXPECT_EQ(dialog->OKButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog->CancelButton->isDefault());
    EXPECT_EQ(dialog->PauseResumeBtn->text(), QStringLiteral("Pause"));
    EXPECT_FALSE(dialog->PauseResumeBtn->isEnabled());
    EXPECT_TRUE(dialog->OKButton->isEnabled());
    EXPECT_EQ(dialog->SystemProgressBar->maximum(), 6);
    for (const char* name : {"SystemCountLabel", "CheckInfoLabel", "SystemProgressBar", "ProgressLabel", "OKButton",
                             "CancelButton", "PauseResumeBtn"}) {
        // Looks each control up by object name as well, so a renamed widget fails even when its
        // member pointer is still set.
        EXPECT_NE(dialog->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    }
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_FALSE(QFile::exists(QStringLiteral("duplicate_report.txt")));  // nothing before "OK"
}

// With no systems added, only the list's own single system is present. That is too few to pair, so
// the progress text says so before any run.
TEST_F(ListCheckDialogsTest, PositionDialogControlsAndDefaults) {
    auto dialog = Open<TPositionProperMotionMatchForm>();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Finding Position and Proper Motion Matches"));
    EXPECT_EQ(dialog->MaxDiffGroupBox->title(), QStringLiteral("Maximum Differences"));
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Not enough Systems to check."));
    EXPECT_EQ(dialog->SystemCountLabel->text(), QStringLiteral("1 Systems found to check."));
    struct Edit {
        QLineEdit* edit;
        const char* name;
        const char* shown;
        const char* qtMask;  // "0" optional and "9" required digit in Qt's language
    };
    // Each entry lists an edit, its object name, its default text and the start of its input mask.
    // The absolute limit of 2 shows as "02.0" because "99.9" requires two digits before the point.
    // "009.9" lets the separation reach three digits, as 120.0 does.
    const Edit edits[] = {
        {dialog->MaxSeparationEdit, "MaxSeparationEdit", "120.0", "009.9"},
        {dialog->MPMAngDiffEdit, "MPMAngDiffEdit", "10.0", "99.9"},
        {dialog->MMagPcEdit, "MMagPcEdit", "10.0", "99.9"},
        {dialog->MMagAmEdit, "MMagAmEdit", "02.0", "99.9"},
    };
    for (const Edit& e : edits) {
        EXPECT_EQ(e.edit->objectName(), QString::fromLatin1(e.name));
        EXPECT_EQ(e.edit->text(), QString::fromLatin1(e.shown)) << e.name;
        // Uses startsWith so only the mask characters are compared, not anything Qt keeps after
        // them.
        EXPECT_TRUE(e.edit->inputMask().startsWith(QString::fromLatin1(e.qtMask))) << e.name;
        EXPECT_TRUE(e.edit->alignment() & Qt::AlignRight) << e.name;
        // The font asked for (the offscreen platform may have no fixed-pitch font to give).
        EXPECT_TRUE(e.edit->font().fixedPitch()) << e.name;
        EXPECT_TRUE(e.edit->isEnabled()) << e.name;
    }
    QStringList labels;
    // Gathers every label text in the group box regardless of order. Each expected text must be
    // present, and extra labels are allowed.
    for (QLabel* label : dialog->MaxDiffGroupBox->findChildren<QLabel*>()) labels << label->text();
    for (const char* text : {"Separation :", "arcsec", "Proper Motion Position Angle :", "\u00B0",
                             "Proper Motion Magnitude:", "%", "or", "mas/yr"}) {
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text))) << text;
    }
    EXPECT_NE(dialog->findChild<QProgressBar*>(QStringLiteral("MatchProgressBar")), nullptr);
}

// The expectations straight after the click show that the click only starts the run. Checking
// happens later, from the event loop, which is spun by WaitIdle.
TEST_F(ListCheckDialogsTest, OKWritesTheDuplicatesReportAndSaysDone) {
    AddDuplicates();
    auto dialog = Open<TFindCatDuplForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->OKButton->isEnabled());
    EXPECT_TRUE(dialog->PauseResumeBtn->isEnabled());
    EXPECT_TRUE(dialog->IsRunning());
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kDuplicatesDone});
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
    // Finished: the text says so and the bar is full (six systems, the Sun among them).
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Done: all 6 Systems checked. 2 duplicates found."));
    // After a finished run the bar's value equals its maximum of 6, one step per system.
    EXPECT_EQ(dialog->SystemProgressBar->value(), dialog->SystemProgressBar->maximum());
    EXPECT_EQ(dialog->SystemProgressBar->maximum(), 6);
    EXPECT_FALSE(dialog->PauseResumeBtn->isEnabled());

    // A second "OK" starts over and writes the same report.
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    // The second run shows the same bytes rather than twice the bytes, so each run rewrites the
    // report instead of appending to it.
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(Count(kDuplicatesDone), 2);
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
}

// There are 306 systems in all: the list's own, five from AddDuplicates and 300 fillers. That is
// enough that the run is still going when the pause click arrives after two checks.
TEST_F(ListCheckDialogsTest, PauseThenResumeGivesTheUninterruptedReport) {
    AddDuplicates();
    AddFillers(300);
    auto dialog = Open<TFindCatDuplForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Runner().Checked() >= 2; }, 20000));
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(dialog->Runner().IsPaused()) << "the run ended before the pause";
    EXPECT_EQ(dialog->PauseResumeBtn->text(), QStringLiteral("Resume"));
    EXPECT_TRUE(dialog->IsRunning());  // paused counts as running
    // The count is taken while paused. After processEvents it must be unchanged, which shows no
    // step ran in between.
    const int checked = dialog->Runner().Checked();
    // Paused: no step is scheduled, so nothing can be checked while paused.
    EXPECT_FALSE(dialog->StepPending());
    QApplication::processEvents();
    EXPECT_EQ(dialog->Runner().Checked(), checked);
    EXPECT_TRUE(prompter_.Shown().empty());
    // Resume twice in a row (Resume, Pause, Resume): still one run, which ends once.
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    EXPECT_EQ(dialog->PauseResumeBtn->text(), QStringLiteral("Pause"));
    // These two clicks are Pause and then Resume again. The Resume just before them set the label
    // to "Pause", which the previous expectation confirms.
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    // Once the run is done no step is left scheduled, so a stray timer cannot check again after
    // "Done".
    EXPECT_FALSE(dialog->StepPending());
    QApplication::processEvents();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kDuplicatesDone});
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Done: all 306 Systems checked. 2 duplicates found."));
}

// With a 15 ms slice, each timer event checks systems until the slice has passed, instead of
// checking one. The report and the final text must match the one-per-event run.
TEST_F(ListCheckDialogsTest, ChecksRunInTimeSlicesGiveTheSameReportAndProgress) {
    AddDuplicates();
    AddFillers(300);
    auto dialog = Open<TFindCatDuplForm>(15);
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kDuplicatesDone});
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Done: all 306 Systems checked. 2 duplicates found."));
}

// The list holds 1000 systems: the list's own plus 999 fillers. The regular expression captures
// the count shown, the whole percent, the tenth and the word. For example, 437 of 1000 reads
// "43.7%".
TEST_F(ListCheckDialogsTest, ProgressShowsEveryTenSystemsForDuplicatesAndEverySystemForPairs) {
    AddFillers(999);
    ASSERT_EQ(list_.SystemCount(), 1000);
    // Checked counts of 1000 systems: N of 1000 is N / 10 percent (one decimal).
    const QRegularExpression progress(QStringLiteral("^(\\d+) of 1000 Systems \\((\\d+)\\.(\\d)%\\) done\\. 0 (\\w+) found\\.$"));
    struct Case {
        bool duplicates;
        int every;
        const char* word;
    };
    // Duplicates refresh the label every ten systems, position pairs every system. The loop opens
    // one dialog of each kind on the same list.
    for (const Case c : {Case{true, 10, "duplicates"}, Case{false, 1, "matches"}}) {
        std::unique_ptr<ListCheckDialog> dialog;
        if (c.duplicates) {
            dialog = Open<TFindCatDuplForm>();
        } else {
            dialog = Open<TPositionProperMotionMatchForm>();
        }
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        // Right after the click no step has run yet, so the label still shows its initial text.
        EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Nothing checked yet."));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Runner().Checked() >= 30; }, 20000));
        // While running: the shown count is a multiple of the refresh interval, at most the
        // systems checked.
        const auto running = progress.match(dialog->ProgressLabel->text());
        ASSERT_TRUE(running.hasMatch()) << dialog->ProgressLabel->text().toStdString();
        const int shown = running.captured(1).toInt();
        EXPECT_EQ(shown % c.every, 0) << shown;
        EXPECT_LE(shown, dialog->Runner().Checked());
        // The bound is 30 - every + 1. With every = 10 it is 21, and the smallest multiple of 10
        // not below it is 30. With every = 1 it is 30. Either way the label has caught up with the
        // last refresh point at or before 30 systems checked.
        EXPECT_GE(shown, 30 - c.every + 1);
        EXPECT_EQ(running.captured(2).toInt(), shown / 10);
        EXPECT_EQ(running.captured(3).toInt(), shown % 10);
        EXPECT_EQ(running.captured(4), QString::fromLatin1(c.word));
        // Pausing shows the count reached.
        QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
        ASSERT_TRUE(dialog->Runner().IsPaused());
        // Pausing refreshes the label to the exact count even when that count is not a multiple of
        // the interval. The bar must show the same count.
        const auto paused = progress.match(dialog->ProgressLabel->text());
        ASSERT_TRUE(paused.hasMatch());
        EXPECT_EQ(paused.captured(1).toInt(), dialog->Runner().Checked());
        // Takes the first progress bar found among the children, whichever of the two dialogs this
        // is.
        EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), dialog->Runner().Checked());
        // Cancel ends this run before the loop's next case, which opens the other dialog on the
        // same list.
        QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    }
}

TEST_F(ListCheckDialogsTest, CancelClosesKeepingWhatWasFoundAndOKStartsOver) {
    AddDuplicates();
    AddFillers(300);
    auto dialog = Open<TFindCatDuplForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Runner().Checked() >= 4; }, 20000));
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(dialog->Runner().IsPaused());
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());  // hidden, not released
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_TRUE(dialog->Runner().IsCancelled());
    // Alpha to Delta were checked: both blocks are in the report.
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
    EXPECT_FALSE(dialog->StepPending());
    QApplication::processEvents();
    EXPECT_TRUE(prompter_.Shown().empty());  // never "Done."

    // Cancelled while running (not paused): after Alpha only, then shown again and run whole.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    EXPECT_TRUE(dialog->OKButton->isEnabled());
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    // OK empties the report file before any system is checked, so it reads as empty straight after
    // the click.
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), "");  // rewritten from scratch
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Runner().Checked() >= 1; }, 20000));
    QTest::mouseClick(dialog->CancelButton, Qt::LeftButton);
    // Alpha (array index 1) gives the first block, Beta (index 2) the second; the fillers none.
    const int next = dialog->Runner().NextIndex();
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), next == 2 ? kAlphaBlock : kDuplicatesReport) << next;
    const int checked = dialog->Runner().Checked();
    EXPECT_FALSE(dialog->StepPending());  // the cancelled run stopped
    QApplication::processEvents();
    // After processEvents the count is unchanged, so no step of the cancelled run ran after the
    // cancel.
    EXPECT_EQ(dialog->Runner().Checked(), checked);
    // The same dialog object, shown again, starts a new run from the beginning and must finish
    // with the full report and a single "Done".
    dialog->show();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kDuplicatesDone});
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
}

// 500 fillers keep the run from finishing before the key arrives. Escape must behave like Cancel:
// the dialog is hidden, the run is cancelled, no step is left and no "Done" is shown.
TEST_F(ListCheckDialogsTest, EscapeCancelsARunningCheck) {
    AddFillers(500);
    auto dialog = Open<TFindCatDuplForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->Runner().IsCancelled());
    EXPECT_FALSE(dialog->StepPending());
    QApplication::processEvents();
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(ListCheckDialogsTest, ListsOfOneAndTwoSystemsFinishAtOnceWithTheDoneMessage) {
    struct Case {
        int others;
        const char* progress;
    };
    const Case cases[] = {
        {0, "Not enough Systems to check."},
        {1, "Done: all 2 Systems checked. 0 duplicates found."},
    };
    for (const Case& c : cases) {
        // The list is reset before each case. With no fillers added, the label reads "Not enough
        // Systems to check.", the one-system text.
        list_.Reset();
        AddFillers(c.others);
        // The old report is removed, so the exists check proves this run created the file.
        QFile::remove(QStringLiteral("duplicate_report.txt"));
        auto dialog = Open<TFindCatDuplForm>();
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        ASSERT_TRUE(WaitIdle(*dialog)) << c.others;
        EXPECT_EQ(Count(kDuplicatesDone), 1) << c.others;
        // A fresh prompter, so the next case's count of the "Done" message starts from zero.
        prompter_ = ScriptedPrompter();
        EXPECT_TRUE(QFile::exists(QStringLiteral("duplicate_report.txt"))) << c.others;
        // Even with too few systems to pair, the run creates an empty report and ends with "Done".
        EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), "") << c.others;
        EXPECT_EQ(dialog->ProgressLabel->text(), QString::fromLatin1(c.progress)) << c.others;
        EXPECT_FALSE(dialog->IsRunning());
    }
}

TEST_F(ListCheckDialogsTest, PositionDialogFindsTheTwinsWithItsDefaultLimits) {
    // 61 Cygni A and B (J2000 positions from SIMBAD, rounded motions): about 31" apart
    // (dRA 1.32 s x 15 x cos 38.7 = 15.5", dDec 26.5"), motions 1.5 % and 0.06 degrees apart.
    zb::StarSystem& a = Add("61 Cyg A", 286.0);
    // The parallax is set again with an error of 0.6, which the report prints as 286.00±0.60.
    ASSERT_TRUE(a.GetLocation()->SetParallax(286.0, 0.6));
    ASSERT_TRUE(a.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    ASSERT_TRUE(a.GetLocation()->SetProperMotion(5281.4, 51.94));
    zb::StarSystem& b = Add("61 Cyg B", 286.0);
    ASSERT_TRUE(b.GetLocation()->SetParallax(286.0, 0.6));
    ASSERT_TRUE(b.GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 55.260", "+38 44 31.40"));
    ASSERT_TRUE(b.GetLocation()->SetProperMotion(5200.0, 52.0));
    // A third named system with no position or motion set. It must not pair with either twin, so
    // four systems are checked and only one match is found.
    Add("Gl 1", 230.0);
    auto dialog = Open<TPositionProperMotionMatchForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    EXPECT_FALSE(dialog->MaxSeparationEdit->isEnabled());  // locked while running
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kMatchesDone});
    // The limits are read from the edits' default texts when OK is clicked: 120 arcsec, 10
    // degrees, 10 percent and 2 mas/yr ("02.0").
    const zb::CheckRunner::Limits& limits = dialog->Runner().GetLimits();
    EXPECT_EQ(limits.separation, 120.0);
    EXPECT_EQ(limits.angle, 10.0);
    EXPECT_EQ(limits.percent, 10.0);
    EXPECT_EQ(limits.absolute, 2.0);
    EXPECT_TRUE(dialog->MaxSeparationEdit->isEnabled());
    // Each matched pair is written as the first system's block, the matching line and the second
    // system's block, followed by the line of plus signs. The pair appears once, which matches "1
    // matches found".
    EXPECT_EQ(ReadFile(QStringLiteral("ppmmatch_report.txt")),
              "System 2 ; 61 Cyg A : 1\r\n"
              "RA: 21 06 53.940Dec: +38 44 57.90 | Parallax: 286.00\u00B10.60 mas\r\n"
              "Proper Motion: 5281.40mas/yr at 51.9\u00B0\r\n"
              " ~~~ Is POSITION and PROPER MOTION MATCHED with: \r\n"
              "System 3 ; 61 Cyg B : 1\r\n"
              "RA: 21 06 55.260Dec: +38 44 31.40 | Parallax: 286.00\u00B10.60 mas\r\n"
              "Proper Motion: 5200.00mas/yr at 52.0\u00B0\r\n" +
                  kPlusLine);
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Done: all 4 Systems checked. 1 matches found."));

    // A separation of 20" typed over the default parts them: the report is rewritten empty.
    dialog->MaxSeparationEdit->setFocus();
    dialog->MaxSeparationEdit->selectAll();
    QTest::keyClicks(dialog->MaxSeparationEdit, QStringLiteral(" 200"));
    EXPECT_EQ(dialog->MaxSeparationEdit->text(), QStringLiteral("20.0"));
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(dialog->Runner().GetLimits().separation, 20.0);
    EXPECT_EQ(ReadFile(QStringLiteral("ppmmatch_report.txt")), "");
    EXPECT_EQ(dialog->ProgressLabel->text(), QStringLiteral("Done: all 4 Systems checked. 0 matches found."));
}

// For each case, all four edits are first reset to valid values, so only the edit under test is
// unconvertible. OK must then refuse to start and create no report.
TEST_F(ListCheckDialogsTest, ALimitWithItsMaskNotFilledCannotBeConverted) {
    AddFillers(3);
    auto dialog = Open<TPositionProperMotionMatchForm>();
    QLineEdit* const edits[] = {dialog->MaxSeparationEdit, dialog->MPMAngDiffEdit, dialog->MMagPcEdit,
                                dialog->MMagAmEdit};
    // Each edit emptied as a user would (all selected, then Delete), or given one digit where
    // the mask asks for two before the point.
    struct Case {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {dialog->MaxSeparationEdit, "", "   . "},
        {dialog->MPMAngDiffEdit, "", "  . "},
        {dialog->MMagPcEdit, "", "  . "},
        {dialog->MMagAmEdit, "", "  . "},
        {dialog->MMagAmEdit, "5", "5 . "},
    };
    for (const Case& c : cases) {
        const std::string name = c.edit->objectName().toStdString() + " \"" + c.typed + "\"";
        for (QLineEdit* edit : edits) edit->setText(edit == dialog->MaxSeparationEdit ? "120.0" : "10.0");
        c.edit->setFocus();
        c.edit->selectAll();
        // Delete on a full selection clears the edit the way a user would. The mask keeps its
        // blanks and the point, as the display texts above show.
        QTest::keyClick(c.edit, Qt::Key_Delete);
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        ASSERT_EQ(c.edit->displayText(), QString::fromLatin1(c.shown)) << name;
        prompter_ = ScriptedPrompter();
        QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
        EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Could not convert the Maximum differences!"}) << name;
        EXPECT_TRUE(dialog->OKButton->isEnabled()) << name;
        EXPECT_FALSE(dialog->PauseResumeBtn->isEnabled()) << name;
        EXPECT_TRUE(c.edit->isEnabled()) << name;
        EXPECT_FALSE(dialog->IsRunning()) << name;
        EXPECT_FALSE(dialog->StepPending()) << name;
        QApplication::processEvents();
        EXPECT_EQ(dialog->Runner().Checked(), 0) << name;
        EXPECT_FALSE(QFile::exists(QStringLiteral("ppmmatch_report.txt"))) << name;
    }
    // Filled in again, the check runs.
    for (QLineEdit* edit : edits) edit->setText(edit == dialog->MaxSeparationEdit ? "120.0" : "10.0");
    prompter_ = ScriptedPrompter();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kMatchesDone});
}

TEST_F(ListCheckDialogsTest, AFolderWhereTheReportGoesShowsTheErrorAndNoDoneMessage) {
    AddDuplicates();
    AddFillers(300);
    // Before the start: the error, and nothing checked.
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("duplicate_report.txt")));
    auto dialog = Open<TFindCatDuplForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    // rfind with a start position of 0 checks only whether the message begins with "Unable to
    // write ".
    EXPECT_EQ(prompter_.Shown()[0].rfind("Unable to write ", 0), 0u) << prompter_.Shown()[0];
    EXPECT_TRUE(dialog->OKButton->isEnabled());
    EXPECT_FALSE(dialog->PauseResumeBtn->isEnabled());
    EXPECT_FALSE(dialog->IsRunning());
    EXPECT_FALSE(dialog->StepPending());
    QApplication::processEvents();
    EXPECT_EQ(dialog->Runner().Checked(), 0);
    EXPECT_NE(prompter_.Shown()[0].find("duplicate_report.txt"), std::string::npos);

    // At the end: the folder appears while the run is paused.
    ASSERT_TRUE(QDir().rmdir(QStringLiteral("duplicate_report.txt")));
    prompter_ = ScriptedPrompter();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(dialog->Runner().IsPaused());
    // This succeeds only if starting the run created the report file, as the earlier tests also
    // show.
    ASSERT_TRUE(QFile::remove(QStringLiteral("duplicate_report.txt")));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("duplicate_report.txt")));
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(prompter_.Shown()[0].rfind("Unable to write ", 0), 0u) << prompter_.Shown()[0];
    EXPECT_EQ(Count(kDuplicatesDone), 0);
    // A failed write ends the run without counting it as done. The Pause button is disabled and
    // its label is back to "Pause" for the next run.
    EXPECT_FALSE(dialog->Runner().IsDone());
    EXPECT_FALSE(dialog->PauseResumeBtn->isEnabled());
    EXPECT_EQ(dialog->PauseResumeBtn->text(), QStringLiteral("Pause"));
}

TEST_F(ListCheckDialogsTest, SystemsRemovedWhilePausedDoNotCrashAndTheCheckFinishes) {
    AddDuplicates();
    AddFillers(300);
    auto dialog = Open<TFindCatDuplForm>();
    QTest::mouseClick(dialog->OKButton, Qt::LeftButton);
    // Ten or more systems are checked before the pause, so Alpha to Delta have all been checked.
    // Their blocks are already found before the later systems are deleted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Runner().Checked() >= 10; }, 20000));
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(dialog->Runner().IsPaused());
    // All but the Sun, Alpha and Beta go.
    while (list_.SystemCount() > 3) {
        // Deletes the last shown row each time until only the list's own system, Alpha and Beta
        // remain. The paused run's next index then lies past the end of the list.
        list_.SetCurrent(list_.ShownCount() - 1);
        ASSERT_TRUE(list_.DeleteCurrentSystem());
    }
    QTest::mouseClick(dialog->PauseResumeBtn, Qt::LeftButton);
    ASSERT_TRUE(WaitIdle(*dialog));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kDuplicatesDone});
    // The run still finishes with one "Done" and the full report, because both blocks had been
    // found before the deletions.
    EXPECT_EQ(ReadFile(QStringLiteral("duplicate_report.txt")), kDuplicatesReport);
}

}  // namespace
