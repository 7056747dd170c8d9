// The TGAS import dialog: loading a file and a folder, rows already loaded, a read error,
// Clear, the options it refuses, and a load that fails to start or while merging.
#include "tgas_import.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "jobrunner.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

// Published-layout lines with 59 fields; only the identifiers and the first sixteen matter.
std::string Row(int i) {
    std::string line = "," + std::to_string(i) + "-1-1,1,2,3,2015.0," + std::to_string(i % 350) +
                       ".5,0.2,10.5,0.2,50.0,0.3,10.0,1.0,-5.0,0.8";
    for (int f = 16; f < 59; ++f) line += ",0.5";
    return line;
}

class TGASImportFormTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, int first, int count) {
        const std::string file = (dir_ / name).string();
        std::ofstream out(file, std::ios::binary);
        out << "hip,tycho2_id,header\r\n";
        for (int i = first; i < first + count; ++i) out << Row(i) << "\r\n";
        return file;
    }
    bool ControlsEnabled() const {
        return form_.ImportFileBtn->isEnabled() && form_.ImportDirBtn->isEnabled() && form_.ClearButton->isEnabled() &&
               form_.MaxLYE->isEnabled() && form_.OffsetEdit->isEnabled() && form_.ParallaxChangeRG->isEnabled();
    }

    zbtest::TempDir scratch_{"zb-tgasform"};
    std::filesystem::path dir_ = scratch_.Path();
    zb::TGASCollection tgas_;
    ScriptedPrompter prompter_;
    TTGASImportForm form_{tgas_, prompter_, nullptr};
};

TEST_F(TGASImportFormTest, AFileThenItsFolderThenClear) {
    const std::string a = Write("a.csv", 0, 3);
    Write("b.csv", 10, 2);
    form_.FormActivate();
    EXPECT_EQ(form_.ImportCountLabel->text(), QStringLiteral("No stars"));

    prompter_.Then(ScriptedPrompter::Path{a});
    form_.ImportFileBtnClick();
    form_.WaitForLoad();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "File loaded");
    EXPECT_EQ(form_.ImportCountLabel->text(), QStringLiteral("3 stars"));
    EXPECT_TRUE(ControlsEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The folder holds a.csv again: only b.csv's rows are new.
    prompter_.Then(ScriptedPrompter::Path{dir_.string()});
    form_.ImportDirBtnClick();
    form_.WaitForLoad();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Files loaded");
    EXPECT_EQ(tgas_.Count(), 5);
    EXPECT_EQ(tgas_.At(3).GetTycho2ID(), "10-1-1");

    prompter_.Then(ScriptedPrompter::Path{a});
    form_.ImportFileBtnClick();
    form_.WaitForLoad();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "The rows of this file are already loaded: nothing was added.");
    EXPECT_EQ(tgas_.Count(), 5);

    // The last import was of one file, so the bar is full; Clear empties it with the rows.
    EXPECT_EQ(form_.ImportFileProgress->value(), form_.ImportFileProgress->maximum());
    form_.ClearButtonClick();
    EXPECT_EQ(tgas_.Count(), 0);
    EXPECT_EQ(form_.ImportCountLabel->text(), QStringLiteral("No stars"));
    EXPECT_EQ(form_.ImportFileProgress->value(), form_.ImportFileProgress->minimum());
    EXPECT_TRUE(tgas_.FindByIDs(zb::StringList{"Tyc 1-1-1"}).empty());

    // After Clear the same file loads again.
    prompter_.Then(ScriptedPrompter::Path{a});
    form_.ImportFileBtnClick();
    form_.WaitForLoad();
    EXPECT_EQ(form_.ImportCountLabel->text(), QStringLiteral("3 stars"));
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(TGASImportFormTest, AReadErrorRestoresTheControlsAndNamesTheFile) {
    prompter_.Then(ScriptedPrompter::Path{(dir_ / "gone.csv").string()});
    form_.ImportFileBtnClick();
    form_.WaitForLoad();
    ASSERT_FALSE(prompter_.Shown().empty());
    const std::string& said = prompter_.Shown().back();
    EXPECT_EQ(said.rfind("Reading stopped at \"gone.csv\": ", 0), 0u) << said;
    EXPECT_TRUE(ControlsEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form_.IsLoading());
}

TEST_F(TGASImportFormTest, OptionsThatDoNotReadAreRefusedBeforeAFileIsChosen) {
    form_.OffsetEdit->setText(QString());  // mask placeholders only
    form_.ImportFileBtnClick();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Unable to produce input parameters!");
    EXPECT_EQ(tgas_.Count(), 0);
    EXPECT_TRUE(prompter_.ScriptUsedUp());  // no file was asked for
}

// A job registry whose listener, told of a change, fails once when fail is set.
struct FailingRegistry {
    FailingRegistry() {
        jobs.changed = [this] {
            if (!fail) return;
            fail = false;
            throw std::runtime_error("the registry failed");
        };
    }
    zb::JobRegistry jobs;
    bool fail = false;
};

// The registry's failure was told once, after the chooser, and the dialog is as before a load.
void ExpectToldOnceWithTheControlsBack(const zbtest::ScriptedPrompter& prompter, TTGASImportForm& form) {
    EXPECT_EQ(prompter.Shown(), (std::vector<std::string>{"Import TGAS File", "the registry failed"}));
    EXPECT_FALSE(form.IsLoading());
    EXPECT_TRUE(form.ImportFileBtn->isEnabled() && form.ImportDirBtn->isEnabled() && form.ClearButton->isEnabled() &&
                form.MaxLYE->isEnabled() && form.ParallaxChangeRG->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A load that fails to start (here the job registry's listener, told of the new load, fails)
// is told once and gives the controls back without a busy cursor.
TEST_F(TGASImportFormTest, ALoadThatFailsToStartGivesTheControlsBack) {
    FailingRegistry registry;
    registry.fail = true;
    TTGASImportForm form(tgas_, prompter_, nullptr, &registry.jobs);
    prompter_.Then(ScriptedPrompter::Path{Write("a.csv", 0, 3)});
    form.ImportFileBtn->click();
    ExpectToldOnceWithTheControlsBack(prompter_, form);
}

// A merge step that fails (here the job registry's listener, told of the load's end) stops the
// load, is told once and gives the controls back without a busy cursor; what was merged stays.
TEST_F(TGASImportFormTest, AMergeThatFailsEndsTheLoadAndGivesTheControlsBack) {
    FailingRegistry registry;
    TTGASImportForm form(tgas_, prompter_, nullptr, &registry.jobs);
    prompter_.Then(ScriptedPrompter::Path{Write("a.csv", 0, 3)});
    form.ImportFileBtn->click();
    ASSERT_TRUE(form.IsLoading());
    registry.fail = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form.IsLoading(); }, 10000));
    QApplication::processEvents();
    ExpectToldOnceWithTheControlsBack(prompter_, form);
    // The file's three rows were merged before the load ended.
    EXPECT_EQ(form.ImportCountLabel->text(), QStringLiteral("3 stars"));
}

}  // namespace
