// The Gaia DR2 jobs in the running program, offscreen: the dialogs start their jobs on the
// worker, hear the queued reports and show the results; the program closes while a matching
// or adding run waits for the user's decision.
#include "gaiadr2jobs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "check_fixtures.h"
#include "dr2loadstore.h"
#include "dr2sourceload.h"
#include "gaiadr2add.h"
#include "gaiadr2collection.h"
#include "gaiadr2match.h"
#include "menu_test_helpers.h"
#include "newlocation.h"
#include "qtext.h"
#include "session.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zbtest::TempDir;

void WriteBytes(const std::string& name, const std::string& bytes) { zbtest::WriteWholeFile(name, bytes); }

// A stored source line: Hipparcos number hip, parallax 100 mas with the given error.
std::string StoredLine(long long id, int hip, const char* error) {
    return std::to_string(id) + ";F;F;F;F;F;;" + std::to_string(hip) +
           ";;;;;;;;;;10.0000000;0.03;+10.0000000;0.03;100.0000;" + error +
           ";0.000;0.05;0.000;0.05;;;100.0000000;+30.0000000;+09.0000;0.0002;+10.0000;0.0005;+08.0000;0.0004;;;;;;";
}

std::string StoredFile(const std::vector<std::string>& lines) {
    std::string text = std::to_string(lines.size()) + "\r\n" + zb::GaiaDR2StoredHeader() + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

class GaiaDR2JobsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // Runs events until no job runs.
    bool WaitForEnd() { return QTest::qWaitFor([this] { return !jobs->JobRuns(); }, 30000); }

    // Loads the stored file through the Load item's dialog.
    void Load(const std::string& file) {
        prompter.Then(Path{file});
        jobs->LoadGaiaDR2CSVClick();
        ASSERT_TRUE(WaitForEnd());
    }

    // Loads the stored lines, adds "Alpha" (Hip 11) and starts a matching run: the picker once
    // its first decision waits, null when none came.
    TGaiaDR2Picker* MatchingAtADecision(const std::vector<std::string>& lines) {
        WriteBytes(dir.File("in.csv"), StoredFile(lines));
        Load(dir.File("in.csv"));
        zbtest::AddCheckedSystem(session.List(), "Alpha", 10.0, {"Hip 11"});
        jobs->MI_StartGaiaMatchingClick();
        TGaiaDR2Picker* picker = jobs->Picker();
        if (picker == nullptr) return nullptr;
        picker->StartMatchBtnClick();
        return QTest::qWaitFor([picker] { return picker->DecisionPending(); }, 30000) ? picker : nullptr;
    }

    using Path = zbtest::ScriptedPrompter::Path;
    using YesNo = zbtest::ScriptedPrompter::YesNo;
    TempDir dir{"zb-dr2ui"};
    zb::NoListView view;
    zb::Session session{view};
    uitest::FilterRecordingPrompter prompter;
    uitest::FakeMainWindow window{session.List()};
    QWidget parent;
    std::unique_ptr<GaiaDR2Jobs> jobs = std::make_unique<GaiaDR2Jobs>(session, prompter, window, &parent);
};

TEST_F(GaiaDR2JobsTest, LoadAndStoreThroughTheirDialogs) {
    // A cancelled chooser closes the dialog and changes nothing.
    prompter.Then(Path{std::nullopt});
    jobs->LoadGaiaDR2CSVClick();
    EXPECT_FALSE(jobs->JobRuns());
    EXPECT_EQ(session.GaiaDR2(), nullptr);
    EXPECT_EQ(prompter.filters.back(), "Comma Separated Values (*.csv)|*.csv");

    WriteBytes(dir.File("in.csv"), StoredFile({StoredLine(1, 11, "0.0500"), StoredLine(2, 12, "0.0500")}));
    Load(dir.File("in.csv"));
    ASSERT_NE(session.GaiaDR2(), nullptr);
    EXPECT_EQ(session.GaiaDR2()->StarCount(), 2);
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), "Loading done. This dialog will now close");

    // A failed load keeps what was loaded.
    WriteBytes(dir.File("bad.csv"), "abc\r\n");
    const zb::GaiaDR2Collection* loaded = session.GaiaDR2().get();
    Load(dir.File("bad.csv"));
    EXPECT_EQ(session.GaiaDR2().get(), loaded);
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), std::string("First line is not a number!\r\n") + zb::kDR2StoredFileExpected +
                                           "\r\nThis dialog will close.");

    // Unstored marks: another load asks first; No keeps everything.
    session.GaiaDR2()->At(0).SetMatched(true);
    session.GaiaDR2()->NoteMarksChanged();
    prompter.Then(YesNo{false});
    jobs->LoadGaiaDR2CSVClick();
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), GaiaDR2Job::kMarksQuestion);
    EXPECT_FALSE(jobs->JobRuns());

    // Storing writes them and counts them as stored.
    prompter.Then(Path{dir.File("out.csv")});
    jobs->ExpGaiaDR2CSVClick();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), "Export done. This dialog will now close");
    EXPECT_FALSE(session.GaiaDR2()->MarksUnsaved());
    std::ifstream in(dir.File("out.csv"));
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "2\r");
    EXPECT_TRUE(prompter.ScriptUsedUp());
}

TEST_F(GaiaDR2JobsTest, ArchiveImportCountsTheSkippedSources) {
    const std::string row =
        "4472832130942575872,269.4520769,0.0331,4.6933649,0.0263,546.9759,0.0401,-801.551,0.064,10362.394,0.054,"
        "31.0087,14.0626,6,4.0,5000,9.0,2000,10.5,3000,8.0,1.2,-110.51,0.18,NOT_AVAILABLE,,,3277.6,0.1234,0.0567,"
        "0.19,0.0035,425-2502-1,0.1,17574849+0441405,0.2,87937,0.05,J175749.27+044141.0,0.3,12345678,0.3,"
        "N2FF000011,0.1,113622694520553740,0.2,4066346548930312457,0.1,J175749.2+044141,0.4,1237660962929279132,0.3,"
        "URAT1-473305889,0.1";
    std::string bare = row;
    const std::string pairs = "546.9759,0.0401,-801.551,0.064,10362.394,0.054";
    bare.replace(bare.find(pairs), pairs.size(), ",,,,,");
    WriteBytes(dir.File("q.csv"), "source_id\r\n" + row + "\r\n" + bare + "\r\n");
    jobs->ImpGaiaDR2MIClick();
    TGaiaDR2LSourceForm* form = jobs->SourceForm();
    ASSERT_NE(form, nullptr);
    EXPECT_NE(form->implabel->text().indexOf(QStringLiteral("gaia_adql.txt")), -1);
    EXPECT_FALSE(form->StartImportBtn->isEnabled());
    prompter.Then(Path{dir.File("q.csv")});
    form->PickSourceBtnClick();
    ASSERT_TRUE(form->StartImportBtn->isEnabled());
    form->StartImportBtnClick();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), "Finished. 1 stars/brown dwarfs loaded\r\n1 source without parallax skipped");
    ASSERT_NE(session.GaiaDR2(), nullptr);
    // The default offset +0.029 mas is added.
    EXPECT_DOUBLE_EQ(session.GaiaDR2()->At(0).Astrometry()->parallax, 546.9759 + 0.029);
    EXPECT_EQ(form->PBarOverlayLabel->text(), QStringLiteral("100% DONE"));
}

// A matching run puts the candidates in the grid; Match to Selected applies the source and the
// run ends with its count.
TEST_F(GaiaDR2JobsTest, MatchingDecisionsInTheDialog) {
    WriteBytes(dir.File("in.csv"), StoredFile({StoredLine(1, 11, "0.5000")}));
    Load(dir.File("in.csv"));
    zb::StarSystem& s = zbtest::AddCheckedSystem(session.List(), "Alpha", 10.0, {"Hip 11"});
    jobs->MI_StartGaiaMatchingClick();
    TGaiaDR2Picker* picker = jobs->Picker();
    ASSERT_NE(picker, nullptr);
    picker->StartMatchBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->DecisionPending(); }, 30000));
    EXPECT_EQ(picker->StarListGrid->rowCount(), 1);
    EXPECT_TRUE(picker->MatchSelectedBtn->isEnabled());
    EXPECT_TRUE(picker->StartMatchBtn->isEnabled());
    picker->MatchSelectedBtnClick();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(QTest::qWaitFor([picker] { return !picker->IsRunning(); }, 30000));
    EXPECT_EQ(picker->MatchCountLbl->text(), QStringLiteral("Thread over. 1 stars matched."));
    EXPECT_EQ(s.GetLocation()->GetParallax(), 100.0);
    EXPECT_TRUE(session.GaiaDR2()->At(0).Matched());
    EXPECT_TRUE(session.List().IsModified());
    EXPECT_GE(window.commits, 1);

    // A distance the search does not take is refused before a run starts.
    picker->MaxDistEdit->setText(QStringLiteral("3.80"));
    picker->StartMatchBtnClick();
    EXPECT_FALSE(jobs->JobRuns());
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), zb::kDR2DistanceRefused);
}

// Reject Object, like Match to Selected, acts on the selected row only: with no row selected
// it does nothing.
TEST_F(GaiaDR2JobsTest, RejectObjectNeedsASelectedRow) {
    TGaiaDR2Picker* picker = MatchingAtADecision({StoredLine(1, 11, "0.5000"), StoredLine(2, 11, "0.5000")});
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->StarListGrid->rowCount(), 2);
    picker->StarListGrid->clearSelection();
    ASSERT_EQ(picker->StarListGrid->currentRow(), 0);  // the current row stays without a selection
    picker->RejectObjBtnClick();
    EXPECT_EQ(picker->StarListGrid->rowCount(), 2);
    EXPECT_FALSE(session.GaiaDR2()->At(0).PermaReject());
    EXPECT_FALSE(session.GaiaDR2()->At(1).PermaReject());
    EXPECT_TRUE(picker->DecisionPending());
    // With the second row selected, that one goes.
    picker->StarListGrid->selectRow(1);
    picker->RejectObjBtnClick();
    EXPECT_EQ(picker->StarListGrid->rowCount(), 1);
    EXPECT_FALSE(session.GaiaDR2()->At(0).PermaReject());
    EXPECT_TRUE(session.GaiaDR2()->At(1).PermaReject());
    picker->StartMatchBtnClick();  // Stop
    ASSERT_TRUE(WaitForEnd());
}

// Closing the program while a run waits for a decision: the close question stops it, the
// marks question follows, and nothing hangs.
TEST_F(GaiaDR2JobsTest, ClosingWhileEachRunWaitsForADecision) {
    WriteBytes(dir.File("in.csv"),
               StoredFile({StoredLine(1, 11, "0.5000"), StoredLine(2, 0, "0.5000")}));
    Load(dir.File("in.csv"));
    zbtest::AddCheckedSystem(session.List(), "Alpha", 10.0, {"Hip 11"});
    jobs->MI_StartGaiaMatchingClick();
    TGaiaDR2Picker* picker = jobs->Picker();
    picker->StartMatchBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->DecisionPending(); }, 30000));
    // Rejecting marks the source; then the program is closed.
    picker->RejectObjBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !jobs->JobRuns(); }, 30000));

    jobs->AddUMGaiaDR2MIClick();
    TGaiaDR2AddForm* add = jobs->AddForm();
    ASSERT_NE(add, nullptr);
    add->MinPllxEdit->setText(QStringLiteral("010.0"));
    add->StartStopButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([add] { return add->DecisionPending(); }, 30000));
    // Closing asks the registry first, as the window does, then the marks' question.
    const auto close = [this] {
        return session.Jobs().ReleaseList(prompter, zb::ListRelease::Close) && jobs->ConfirmClose();
    };
    prompter.Then(YesNo{false});  // keep the run
    EXPECT_FALSE(close());
    EXPECT_TRUE(jobs->JobRuns());
    prompter.Then(YesNo{true}).Then(YesNo{true});  // stop it; discard the marks
    EXPECT_TRUE(close());
    EXPECT_FALSE(jobs->JobRuns());
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), GaiaDR2Job::kMarksQuestion);

    // Again while the matching run waits, then the jobs go as the window goes.
    jobs->MI_StartGaiaMatchingClick();
    picker->SkipMatchCB->setChecked(false);
    picker->SkipIgnoreCB->setChecked(false);
    picker->StartMatchBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->DecisionPending(); }, 30000));
    jobs.reset();
    EXPECT_TRUE(prompter.ScriptUsedUp());
}

// Stopping while a component waits for a decision: nothing of it stays on show, the decisions
// are off, and the dialog is ready for another run.
TEST_F(GaiaDR2JobsTest, StopDuringADecisionLeavesNothingOnShow) {
    TGaiaDR2Picker* picker = MatchingAtADecision({StoredLine(1, 11, "0.5000")});
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->StarInfo1Lbl->text().isEmpty());
    EXPECT_EQ(picker->StartMatchBtn->text(), QStringLiteral("Stop Matching"));

    picker->StartMatchBtnClick();  // Stop
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(picker->IsRunning());
    EXPECT_TRUE(picker->StarInfo1Lbl->text().isEmpty());
    EXPECT_TRUE(picker->StarInfo2Lbl->text().isEmpty());
    EXPECT_EQ(picker->StarListGrid->rowCount(), 0);
    for (QPushButton* b : {picker->MatchSelectedBtn, picker->SkipStarBtn, picker->RejectObjBtn, picker->UseNoPllxBtn,
                           picker->AddCompMatchBtn}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    EXPECT_TRUE(picker->StartMatchBtn->isEnabled());
    EXPECT_EQ(picker->StartMatchBtn->text(), QStringLiteral("Start Matching"));
    EXPECT_TRUE(picker->MaxDistEdit->isEnabled());
    // Nothing was matched, so the count line reads as before a run.
    EXPECT_EQ(picker->MatchCountLbl->text(), QStringLiteral("Thread not started"));
    EXPECT_FALSE(session.GaiaDR2()->At(0).Matched());
}

// The first place of the parallax offset takes only a sign; the first digit of the matching
// distance only 0 to 3 (the search takes less than 3.75 arcmin). Elsewhere the mask decides.
TEST_F(GaiaDR2JobsTest, FirstPlaceKeyRulesOfTheOffsetAndDistanceEdits) {
    TGaiaDR2LSourceForm source(jobs->Job(), &parent);
    TGaiaDR2Picker picker(jobs->Job(), &parent);
    struct Case {
        QLineEdit* edit;
        int at;
        char key;
        const char* shown;  // the edit's text afterwards
    };
    const Case cases[] = {
        {source.PllxOffsetEdit, 0, '5', "+0.029"},  // a digit refused at the sign's place
        {source.PllxOffsetEdit, 0, '-', "-0.029"},
        {source.PllxOffsetEdit, 0, '+', "+0.029"},
        {source.PllxOffsetEdit, 1, '3', "+3.029"},  // after the sign a digit is taken
        {picker.MaxDistEdit, 0, '4', "0.30"},       // 4 arcmin is out of the search's range
        {picker.MaxDistEdit, 0, '3', "3.30"},
        {picker.MaxDistEdit, 2, '9', "3.90"},
    };
    for (const Case& c : cases) {
        c.edit->setCursorPosition(c.at);
        QTest::keyClick(c.edit, c.key);
        EXPECT_EQ(c.edit->text(), QString::fromLatin1(c.shown)) << c.edit->objectName().toStdString() << " " << c.key;
    }
}

// A long file path neither widens the archive import dialog nor is lost: it is shortened in
// its middle on show and whole in the tool tip.
TEST_F(GaiaDR2JobsTest, ALongSourcePathKeepsTheDialogsWidth) {
    const std::string path = "/" + std::string(300, 'a') + "/" + std::string(200, 'b') + "/result.csv";
    jobs->ImpGaiaDR2MIClick();
    TGaiaDR2LSourceForm* form = jobs->SourceForm();
    ASSERT_NE(form, nullptr);
    const int width = form->width();
    prompter.Then(Path{path});
    form->PickSourceBtnClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->width(), width);
    EXPECT_LT(form->minimumSizeHint().width(), 800);
    EXPECT_EQ(form->FilepathLabel->FullText(), QString::fromStdString(path));
    EXPECT_EQ(form->FilepathLabel->toolTip(), QString::fromStdString(path));
    const QString shown = form->FilepathLabel->ShownText();
    EXPECT_LT(shown.size(), static_cast<qsizetype>(path.size()));
    EXPECT_TRUE(shown.startsWith(QLatin1Char('/')));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("result.csv")));
    EXPECT_TRUE(form->StartImportBtn->isEnabled());
}

// A long failure line neither widens its dialog nor is lost: the label shows it on one line
// within the dialog's width, and its tool tip holds the whole text.
TEST_F(GaiaDR2JobsTest, LongStatusLinesKeepEachDialogsWidth) {
    const std::string line = std::string(200, '7') + "," + std::string(200, '9');
    const std::string text = "Failed to convert line to Star/Brown Dwarf\r\nLine 2: " + line;
    const QString whole = QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    jobs->ImpGaiaDR2MIClick();
    jobs->AddUMGaiaDR2MIClick();
    TGaiaDR2LSourceForm* source = jobs->SourceForm();
    TGaiaDR2AddForm* add = jobs->AddForm();
    TGaiaDR2Picker picker(jobs->Job(), &parent);
    picker.ShowForm(1);
    TGaiaDR2LoadStoreForm loadStore(jobs->Job(), false, &parent);
    loadStore.show();
    struct Case {
        QDialog* dialog;
        std::function<void()> report;
        ElidedLabel* label;
        std::string shown;  // the whole text the label holds
    } cases[] = {
        {source, [&] { source->Failed(text); }, source->StarsLoadedLabel, "Loading has failed: " + text},
        {&picker, [&] { picker.Refused(text); }, picker.MatchCountLbl, "FAILED: " + text},
        {add, [&] { add->Failed(text); }, add->AddCountLabel, "FAILED: " + text},
        {&loadStore, [&] { loadStore.ActionStatusLabel->SetFullText(QString::fromStdString(text)); },
         loadStore.ActionStatusLabel, text},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.dialog, nullptr);
        QCoreApplication::processEvents();
        const int width = c.dialog->width();
        c.report();
        QCoreApplication::processEvents();
        const std::string name = c.dialog->objectName().toStdString();
        EXPECT_EQ(c.dialog->width(), width) << name;
        EXPECT_LE(c.dialog->minimumSizeHint().width(), width) << name;
        EXPECT_EQ(c.label->FullText().toStdString(), c.shown) << name;
        EXPECT_EQ(c.label->toolTip(), QString::fromStdString(c.shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")))
            << name;
        // One line, shortened at its end: the start says what failed.
        const QString shown = c.label->ShownText();
        EXPECT_FALSE(shown.contains(QLatin1Char('\n')) || shown.contains(QLatin1Char('\r'))) << name;
        EXPECT_LT(shown.size(), whole.size()) << name;
        EXPECT_TRUE(shown.startsWith(QString::fromStdString(c.shown.substr(0, 8)))) << name;
        EXPECT_FALSE(shown.endsWith(QStringLiteral("999"))) << name;
    }
}

// A failed add ends with its failure, not with "All Done"; a finished one says "All Done".
TEST_F(GaiaDR2JobsTest, AFailedAddEndsWithItsFailure) {
    jobs->AddUMGaiaDR2MIClick();
    TGaiaDR2AddForm* add = jobs->AddForm();
    ASSERT_NE(add, nullptr);
    add->StartStopButtonClick();  // no collection: refused
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(QTest::qWaitFor([add] { return !add->IsRunning(); }, 30000));
    EXPECT_EQ(add->AddCountLabel->FullText(), QStringLiteral("FAILED: Gaia DR2 Data is empty!"));
    EXPECT_TRUE(add->StartStopButton->isEnabled());

    WriteBytes(dir.File("in.csv"), StoredFile({StoredLine(1, 11, "0.5000")}));
    Load(dir.File("in.csv"));
    session.GaiaDR2()->At(0).SetMatched(true);  // nothing left to add
    add->StartStopButtonClick();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(QTest::qWaitFor([add] { return !add->IsRunning(); }, 30000));
    EXPECT_EQ(add->AddCountLabel->FullText(), QStringLiteral("Thread started. All Done"));
}

// A stored file may hold a source nearer than the list shows (1500 mas): the load skips it and
// its dialog says so; an adding run skips a source whose proper motion the list cannot hold
// (99999999 mas/yr), adds nothing of it and its dialog says why.
TEST_F(GaiaDR2JobsTest, TheLoadAndAddingDialogsTellOfTheSourcesSkipped) {
    std::string near = StoredLine(2, 12, "0.0500");
    near.replace(near.find("100.0000;"), 9, "1500.0000;");
    std::string fast = StoredLine(3, 13, "0.0500");
    fast.replace(fast.find(";0.000;0.05;"), 12, ";99999999.000;0.05;");
    WriteBytes(dir.File("in.csv"), StoredFile({StoredLine(1, 11, "0.0500"), near, fast}));
    Load(dir.File("in.csv"));
    ASSERT_NE(session.GaiaDR2(), nullptr);
    EXPECT_EQ(session.GaiaDR2()->StarCount(), 2);
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(),
              "Loading done.\r\n1 source with a parallax above 999.999 mas skipped\r\nThis dialog will now close");

    session.GaiaDR2()->At(0).SetMatched(true);  // only the fast one is left to add
    const int systems = session.List().SystemCount();
    jobs->AddUMGaiaDR2MIClick();
    TGaiaDR2AddForm* add = jobs->AddForm();
    ASSERT_NE(add, nullptr);
    add->StartStopButtonClick();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(QTest::qWaitFor([add] { return !add->IsRunning(); }, 30000));
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(), "Gaia DR2 adding: 1 source with a proper motion above 99000 mas/yr skipped");
    EXPECT_EQ(session.List().SystemCount(), systems);
    EXPECT_FALSE(session.GaiaDR2()->At(1).Matched());
}

// A source whose proper motion the list cannot hold (99,999,999 mas/yr): chosen with Match to
// Selected, the dialog says why nothing was applied and keeps the candidates for another choice;
// accepted as obvious, it is not counted and the run's end names it. Neither is marked, and the
// list is as it was.
TEST_F(GaiaDR2JobsTest, AMatchTheListRefusesIsToldAndNotCounted) {
    std::string chosen = StoredLine(1, 11, "0.5000");  // too uncertain to be obvious
    chosen.replace(chosen.find(";0.000;0.05;"), 12, ";99999999.000;0.05;");
    std::string obvious = StoredLine(2, 12, "0.0500");
    obvious.replace(obvious.find(";0.000;0.05;"), 12, ";99999999.000;0.05;");
    WriteBytes(dir.File("in.csv"), StoredFile({chosen, obvious}));
    Load(dir.File("in.csv"));
    ASSERT_NE(session.GaiaDR2(), nullptr);
    ASSERT_EQ(session.GaiaDR2()->StarCount(), 2);
    zbtest::AddCheckedSystem(session.List(), "Alpha", 10.0, {"Hip 11"});
    zbtest::AddCheckedSystem(session.List(), "Beta", 10.0, {"Hip 12"});
    const std::string before = session.List().FileText();
    session.List().SetCurrent(1);  // the run starts at Alpha

    jobs->MI_StartGaiaMatchingClick();
    TGaiaDR2Picker* picker = jobs->Picker();
    ASSERT_NE(picker, nullptr);
    picker->StartMatchBtnClick();
    ASSERT_TRUE(QTest::qWaitFor([picker] { return picker->DecisionPending(); }, 30000));
    picker->MatchSelectedBtnClick();
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(),
              "Nothing was applied: Gaia DR2 1 has a proper motion above 99000 mas/yr, which the list cannot hold.");
    EXPECT_TRUE(picker->DecisionPending());
    EXPECT_EQ(picker->StarListGrid->rowCount(), 1);
    EXPECT_TRUE(picker->MatchSelectedBtn->isEnabled());
    EXPECT_TRUE(picker->SkipStarBtn->isEnabled());
    EXPECT_EQ(picker->MatchCountLbl->text(), QStringLiteral("Thread Started"));

    picker->SkipStarBtnClick();
    ASSERT_TRUE(WaitForEnd());
    ASSERT_TRUE(QTest::qWaitFor([picker] { return !picker->IsRunning(); }, 30000));
    ASSERT_FALSE(prompter.Shown().empty());
    EXPECT_EQ(prompter.Shown().back(),
              "Gaia DR2 matching: Gaia DR2 2 (Beta) with a proper motion above 99000 mas/yr skipped");
    EXPECT_EQ(picker->MatchCountLbl->text(), QStringLiteral("Thread not started"));
    EXPECT_FALSE(session.GaiaDR2()->At(0).Matched());
    EXPECT_FALSE(session.GaiaDR2()->At(1).Matched());
    EXPECT_FALSE(session.GaiaDR2()->MarksUnsaved());
    EXPECT_EQ(session.List().FileText(), before);
}

// The load and store dialog is titled by what it does, not by its class.
TEST_F(GaiaDR2JobsTest, TheLoadStoreDialogIsTitledByItsJob) {
    TGaiaDR2LoadStoreForm load(jobs->Job(), false, &parent);
    TGaiaDR2LoadStoreForm store(jobs->Job(), true, &parent);
    EXPECT_EQ(load.windowTitle(), QStringLiteral("Load Gaia DR2 Stars"));
    EXPECT_EQ(store.windowTitle(), QStringLiteral("Store Gaia DR2 Stars"));
}

}  // namespace
