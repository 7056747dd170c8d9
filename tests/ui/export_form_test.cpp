// The export dialog: its controls, the options it hands to the writers, the file names it
// makes, the replace question, failures, and what it keeps between openings.
#include "export_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "menu_test_helpers.h"
#include "session.h"
#include "starlistmodel.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

// Also notes, for every message, whether a busy cursor was still up.
class CursorNotingPrompter final : public ScriptedPrompter {
public:
    // Records whether an override cursor was still set at the moment each message is shown, then
    // forwards to the scripted base so the message is still listed in Shown(). Tests compare
    // busyAtMessage with {false} to prove the busy cursor is gone before an error is reported.
    void Inform(std::string_view message) override {
        busyAtMessage.push_back(QApplication::overrideCursor() != nullptr);
        ScriptedPrompter::Inform(message);
    }
    // Keeps the filter offered each time the save chooser opens, so a test can check which
    // format's filter was used; the answer still comes from the script.
    std::optional<std::string> ChooseSaveFile(std::string_view caption, std::string_view filter,
                                              std::string_view suggestedPath) override {
        filters.emplace_back(filter);
        return ScriptedPrompter::ChooseSaveFile(caption, filter, suggestedPath);
    }
    // One entry per Inform call, in call order.
    std::vector<bool> busyAtMessage;
    std::vector<std::string> filters;
};

// Reads in binary mode so the writers' "\r\n" line ends reach the caller unchanged.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Cuts at the first "\r\n"; if the text has none, find gives npos and substr returns the whole
// text.
std::string FirstLine(const std::string& path) {
    const std::string text = ReadFile(path);
    return text.substr(0, text.find("\r\n"));
}

// Each test gets a fresh temporary folder, model, session, fake main window, prompter and form.
// The members are declared so that each is built after what it takes: session_ uses model_, list_
// refers into session_, and hooks_ and form_ use list_.
class ExportFormTest : public ::testing::Test {
protected:
    // The component tables are installed once for the suite, before any fixture builds a list.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // The constructor body runs only after every member is built, so list_ exists by the time the
    // model is pointed at it.
    ExportFormTest() { model_.SetSource(&list_); }

    // The name may hold a subfolder, such as "missing-folder/list", which need not exist.
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    // Sets a masked edit's text as typed, from its start.
    static void Type(QLineEdit* edit, const QString& keys) {
        // Select-all plus Delete empties the masked text. The cursor then goes back to 0 so the
        // keys fill the mask from its first position. With empty keys the field is left blank,
        // which is how the bad-number cases are made.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        edit->setCursorPosition(0);
        if (!keys.isEmpty()) QTest::keyClicks(edit, keys);
    }
    // Export answered with the path; the shown messages after the chooser.
    void ExportTo(const std::string& path) {
        // The click runs the whole export before it returns, so callers read Shown(), Params() and
        // the files right after it.
        prompter_.Then(ScriptedPrompter::Path{path});
        form_.DoExportBtn->click();
    }
    // True only when all seven listed controls are enabled. TargYearEdit and LumLimEdit are left
    // out because their state follows their check boxes.
    bool AllOn() const {
        for (QWidget* w : std::initializer_list<QWidget*>{form_.ExportFormatRG, form_.OffsetEdit, form_.UseVexlorNamCB,
                                                          form_.AddPUQCB, form_.AdjustPositionsCB, form_.VisLumACCB,
                                                          form_.DoExportBtn})
            if (!w->isEnabled()) return false;
        return true;
    }

    QTemporaryDir dir_;
    StarListModel model_;
    // The session is built on model_; list_ is the list it owns.
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    uitest::FakeMainWindow hooks_{list_};
    CursorNotingPrompter prompter_;
    QWidget owner_;
    // The form is given owner_ as its parent, which CaptionsAndDefaults checks.
    TExportForm form_{list_, prompter_, hooks_, &owner_};
};

TEST_F(ExportFormTest, CaptionsAndDefaults) {
    EXPECT_EQ(form_.windowTitle(), QStringLiteral("Export Zorbet List"));
    EXPECT_EQ(form_.parentWidget(), &owner_);
    EXPECT_FALSE(form_.isModal());
    EXPECT_EQ(form_.ExportFormatRG->title(), QStringLiteral("Export Format"));
    EXPECT_EQ(form_.PlorexRB->text(), QStringLiteral("Plorex *.lst"));
    EXPECT_EQ(form_.GravimapRB->text(), QStringLiteral("Gravimap *.csv"));
    EXPECT_EQ(form_.ExportFormatIndex(), 0);
    EXPECT_EQ(form_.OffsetLabel->text(), QStringLiteral("Offset to add to system ID"));
    // The expected display text includes the leading blank, exactly as the masked edit shows it.
    EXPECT_EQ(form_.OffsetEdit->displayText(), QStringLiteral(" 1000"));
    EXPECT_EQ(form_.AdjustPositionsCB->text(), QStringLiteral(" Adjust space postions to match :"));
    EXPECT_FALSE(form_.AdjustPositionsCB->isChecked());
    EXPECT_EQ(form_.TargYearEdit->text(), QString());
    EXPECT_FALSE(form_.TargYearEdit->isEnabled());
    EXPECT_EQ(form_.adLabel->text(), QStringLiteral("AD"));
    EXPECT_EQ(form_.UseVexlorNamCB->text(), QStringLiteral(" Use Vexlor Names"));
    EXPECT_FALSE(form_.UseVexlorNamCB->isChecked());
    EXPECT_EQ(form_.AddPUQCB->text(), QStringLiteral(" Add question marks to labels for imprecise distances"));
    EXPECT_TRUE(form_.AddPUQCB->isChecked());
    EXPECT_EQ(form_.VisLumACCB->text(), QStringLiteral(" System label in ALL CAPS if V Luminosity is more than : "));
    EXPECT_TRUE(form_.VisLumACCB->isChecked());
    EXPECT_EQ(form_.LumLimEdit->displayText(), QStringLiteral(" 10"));
    EXPECT_TRUE(form_.LumLimEdit->isEnabled());
    EXPECT_EQ(form_.UseAvgCB->text(), QStringLiteral("Use 'System' parallax/motion"));
    EXPECT_FALSE(form_.UseAvgCB->isChecked());
    EXPECT_EQ(form_.DoExportBtn->text(), QStringLiteral("Export"));
    // Each control must also be findable by its object name.
    for (const char* name : {"ExportFormatRG", "OffsetEdit", "OffsetLabel", "AdjustPositionsCB", "TargYearEdit", "adLabel",
                             "UseVexlorNamCB", "AddPUQCB", "VisLumACCB", "LumLimEdit", "UseAvgCB", "DoExportBtn"})
        EXPECT_NE(form_.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // No parameters exist until an export has succeeded.
    EXPECT_FALSE(form_.Params().has_value());
}

// A value of -1 means the option is off. targetYear stays -1 unless AdjustPositionsCB is checked,
// even when a year was typed, and luminosityLimit is -1 when VisLumACCB is unchecked.
TEST_F(ExportFormTest, OptionsBecomeTheParameters) {
    struct Case {
        const char* what;
        std::function<void(TExportForm&)> set;
        int offset, year, limit;
        bool vexlor, questionMarks, averages;
    };
    // Each case starts from the dialog's defaults: offset 1000, no year, limit 10, marks on.
    const std::vector<Case> cases = {
        {"defaults", [](TExportForm&) {}, 1000, -1, 10, false, true, false},
        {"offset 0", [](TExportForm& f) { Type(f.OffsetEdit, "0"); }, 0, -1, 10, false, true, false},
        {"offset 99999", [](TExportForm& f) { Type(f.OffsetEdit, "99999"); }, 99999, -1, 10, false, true, false},
        {"year on",
         [](TExportForm& f) {
             f.AdjustPositionsCB->setChecked(true);
             Type(f.TargYearEdit, "2100");
         },
         1000, 2100, 10, false, true, false},
        {"year typed, box off", [](TExportForm& f) { Type(f.TargYearEdit, "2100"); }, 1000, -1, 10, false, true, false},
        {"limit 5", [](TExportForm& f) { Type(f.LumLimEdit, "5"); }, 1000, -1, 5, false, true, false},
        {"limit off", [](TExportForm& f) { f.VisLumACCB->setChecked(false); }, 1000, -1, -1, false, true, false},
        {"Vexlor names", [](TExportForm& f) { f.UseVexlorNamCB->setChecked(true); }, 1000, -1, 10, true, true, false},
        {"no question marks", [](TExportForm& f) { f.AddPUQCB->setChecked(false); }, 1000, -1, 10, false, false, false},
        {"system averages", [](TExportForm& f) { f.UseAvgCB->setChecked(true); }, 1000, -1, 10, false, true, true},
    };
    // The counter gives every case its own file, params0.lst, params1.lst and so on, so an
    // existence check never sees an earlier case's output.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fake window, prompter and form for each case, so no setting carries over from the
        // case before.
        uitest::FakeMainWindow hooks(list_);
        CursorNotingPrompter prompter;
        TExportForm form(list_, prompter, hooks, nullptr);
        c.set(form);
        const std::string path = Path("params" + std::to_string(n++) + ".lst");
        prompter.Then(ScriptedPrompter::Path{path});
        form.DoExportBtn->click();
        ASSERT_FALSE(prompter.Shown().empty());
        // Params is read only after the export has reported success.
        ASSERT_EQ(prompter.Shown().back(), "Export done!");
        ASSERT_TRUE(form.Params().has_value());
        const zb::SysOutParams& p = *form.Params();
        EXPECT_EQ(p.idOffset, c.offset);
        EXPECT_EQ(p.targetYear, c.year);
        EXPECT_EQ(p.luminosityLimit, c.limit);
        EXPECT_EQ(p.useVexlorNames, c.vexlor);
        EXPECT_EQ(p.addQuestionMarks, c.questionMarks);
        EXPECT_EQ(p.useSystemAverages, c.averages);
        EXPECT_TRUE(std::filesystem::exists(path));
    }
}

// Each case blanks one number the export needs. The error must be the only message, with no busy
// cursor, no file and the button enabled again.
TEST_F(ExportFormTest, ABadNumberWritesNothing) {
    const std::string message = "There is a problem with the parameters!";
    struct Case {
        const char* what;
        std::function<void(TExportForm&)> set;
    };
    const std::vector<Case> cases = {
        {"blank offset", [](TExportForm& f) { Type(f.OffsetEdit, ""); }},
        {"year on, blank", [](TExportForm& f) { f.AdjustPositionsCB->setChecked(true); }},
        {"limit on, blank", [](TExportForm& f) { Type(f.LumLimEdit, ""); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uitest::FakeMainWindow hooks(list_);
        CursorNotingPrompter prompter;
        TExportForm form(list_, prompter, hooks, nullptr);
        c.set(form);
        const std::string path = Path("bad" + std::to_string(n++) + ".lst");
        prompter.Then(ScriptedPrompter::Path{path});
        form.DoExportBtn->click();
        // Two entries are shown: the chooser, which is asked before the numbers are checked, and
        // then the error.
        ASSERT_EQ(prompter.Shown().size(), 2u);
        EXPECT_EQ(prompter.Shown().back(), message);
        EXPECT_EQ(prompter.busyAtMessage, std::vector<bool>{false});
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(form.DoExportBtn->isEnabled());
    }
}

// The extension test ignores case ("upper.LST" and "mixed.Csv" are kept as typed). The other
// format's extension is not accepted, so "table.csv" written as Plorex becomes "table.csv.lst".
TEST_F(ExportFormTest, TheFormatsExtensionIsAddedUnlessTheNameEndsWithIt) {
    struct Case {
        int format;
        std::string typed;
        std::string written;
    };
    const std::vector<Case> cases = {
        {0, "plain", "plain.lst"},       {0, "upper.LST", "upper.LST"}, {0, "table.csv", "table.csv.lst"},
        {1, "plain", "plain.csv"},       {1, "X.CSV", "X.CSV"},         {1, "list.lst", "list.lst.csv"},
        {1, "mixed.Csv", "mixed.Csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form_.SetExportFormatIndex(c.format);
        ExportTo(Path(c.typed));
        EXPECT_EQ(form_.FileName(), Path(c.written));
        EXPECT_TRUE(std::filesystem::exists(Path(c.written)));
        // When an extension was added, no file may exist under the bare typed name.
        if (c.typed != c.written) {
            EXPECT_FALSE(std::filesystem::exists(Path(c.typed)));
        }
        // The filter text carries a description and a pattern separated by "|".
        EXPECT_EQ(prompter_.filters.back(), c.format == 0 ? "Plorex Import List (*.lst)|*.lst"
                                                          : "Comma Separated Values (*.csv)|*.csv");
    }
    // Every answer queued across the seven cases was used.
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(ExportFormTest, TheReplaceQuestionNamesTheFileWithItsExtension) {
    form_.SetExportFormatIndex(1);
    {
        // The braces close the stream, so "kept" is on disk before the export looks for the file.
        std::ofstream(Path("out.csv")) << "kept";
    }
    // This temporary stream closes at the end of the statement. The file "out" exists, but the
    // question must be about out.csv.
    std::ofstream(Path("out")) << "no extension";
    // No: nothing written and no "Export done!".
    prompter_.Then(ScriptedPrompter::Path{Path("out")}).Then(ScriptedPrompter::YesNo{false});
    form_.DoExportBtn->click();
    // The chooser and the question; answering No stops before anything is written.
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    EXPECT_EQ(prompter_.Shown().back(), "out.csv already exists.\r\nDo you want to replace it?");
    EXPECT_EQ(ReadFile(Path("out.csv")), "kept");
    // Yes: written.
    prompter_.Then(ScriptedPrompter::Path{Path("out")}).Then(ScriptedPrompter::YesNo{true});
    form_.DoExportBtn->click();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Export done!");
    EXPECT_NE(ReadFile(Path("out.csv")), "kept");
    // The bare name is never touched, even when the user answers Yes.
    EXPECT_EQ(ReadFile(Path("out")), "no extension");
    // A name not yet taken is not asked about.
    ExportTo(Path("fresh"));
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Export done!");
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(ExportFormTest, CancellingTheChooserDoesNothing) {
    // A nullopt path stands for cancelling the chooser: only the chooser is shown, no parameters
    // are set and every control stays on.
    prompter_.Then(ScriptedPrompter::Path{std::nullopt});
    form_.DoExportBtn->click();
    EXPECT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_FALSE(form_.Params().has_value());
    EXPECT_TRUE(AllOn());
}

// The Sun's lines are fixed: the Plorex line is its label "Sol" (no question marks for the
// Sun) followed by "/Sol/0/G2V/1///0,0,0"; the Gravimap line is a single system's "Star"
// line whose id is the offset plus the Sun's id 1.
TEST_F(ExportFormTest, TheFilesCarryTheOptions) {
    // The default Plorex format is used, with the first line checked against the fixed Sun line.
    ExportTo(Path("sun.lst"));
    EXPECT_EQ(FirstLine(Path("sun.lst")), "Sol/Sol/0/G2V/1///0,0,0");
    form_.SetExportFormatIndex(1);
    // The written id is the offset plus 1: 1000 gives 1001, 0 gives 1, and 25 gives 26.
    for (const auto& [offset, id] : std::vector<std::pair<QString, std::string>>{{"1000", "1001"}, {"0", "1"}, {"25", "26"}}) {
        SCOPED_TRACE(offset.toStdString());
        Type(form_.OffsetEdit, offset);
        ExportTo(Path("sun" + id + ".csv"));
        // The prefix length is 6 plus the id's length: "Star," is five characters and the trailing
        // comma is one, so 1001 gives "Star,1001," at 10 characters.
        EXPECT_EQ(FirstLine(Path("sun" + id + ".csv")).substr(0, 6 + id.size()), "Star," + id + ",");
    }
}

TEST_F(ExportFormTest, AFailedWriteShowsTheErrorAndEnablesTheControlsAgain) {
    // Turning the year box on lets the test check afterwards that TargYearEdit is enabled again.
    form_.AdjustPositionsCB->setChecked(true);
    Type(form_.TargYearEdit, "2100");
    // The folder does not exist, so the write fails.
    ExportTo(Path("missing-folder/list"));
    // The chooser plus exactly one message. That message is the error text, not empty and not
    // "Export done!".
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    EXPECT_NE(prompter_.Shown().back(), "Export done!");
    EXPECT_FALSE(prompter_.Shown().back().empty());
    EXPECT_EQ(prompter_.busyAtMessage, std::vector<bool>{false});
    // The busy cursor was removed before the message and is not set again afterwards.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(AllOn());
    EXPECT_TRUE(form_.TargYearEdit->isEnabled());
    EXPECT_TRUE(form_.LumLimEdit->isEnabled());
}

TEST_F(ExportFormTest, EditsFollowTheirBoxesAndEverythingIsKeptBetweenOpenings) {
    // The form must be exposed so that close() actually hides a visible window.
    form_.ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form_));
    form_.AdjustPositionsCB->setChecked(true);
    EXPECT_TRUE(form_.TargYearEdit->isEnabled());
    Type(form_.TargYearEdit, "2050");
    form_.VisLumACCB->setChecked(false);
    EXPECT_FALSE(form_.LumLimEdit->isEnabled());
    form_.SetExportFormatIndex(1);
    form_.UseAvgCB->setChecked(true);
    form_.close();
    EXPECT_FALSE(form_.isVisible());

    // The same form object is shown again, and every choice made before closing must still be in
    // place.
    form_.ShowForm();
    EXPECT_TRUE(form_.isVisible());
    EXPECT_EQ(form_.ExportFormatIndex(), 1);
    EXPECT_TRUE(form_.AdjustPositionsCB->isChecked());
    EXPECT_TRUE(form_.TargYearEdit->isEnabled());
    EXPECT_EQ(form_.TargYearEdit->text(), QStringLiteral("2050"));
    EXPECT_FALSE(form_.VisLumACCB->isChecked());
    EXPECT_FALSE(form_.LumLimEdit->isEnabled());
    EXPECT_TRUE(form_.UseAvgCB->isChecked());
    // Through an export too: the edits come back on as their boxes say.
    ExportTo(Path("kept"));
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Export done!");
    EXPECT_TRUE(form_.TargYearEdit->isEnabled());
    EXPECT_FALSE(form_.LumLimEdit->isEnabled());
}

TEST_F(ExportFormTest, PendingEditsAreCommittedOnShowingAndOnExport) {
    form_.ShowForm();
    // Showing the form commits the main window's pending edits once.
    EXPECT_EQ(hooks_.commits, 1);
    // An edit still in the main window's controls: committed before the file is written.
    list_.AddNewSystem(false);
    // The added system is at index 1.
    zb::StarSystem& system = *list_.SystemAt(1);
    ASSERT_TRUE(system.SetMainName("Alpha"));
    // The commit hook renames the system, standing in for an edit still pending in the main
    // window. If the export wrote before committing, the file would hold "Alpha" instead of
    // "Renamed Star".
    hooks_.onCommit = [&] { ASSERT_TRUE(system.SetMainName("Renamed Star")); };
    ExportTo(Path("committed.lst"));
    EXPECT_EQ(hooks_.commits, 2);
    const std::string text = ReadFile(Path("committed.lst"));
    EXPECT_NE(text.find("Renamed Star"), std::string::npos) << text;
    EXPECT_EQ(text.find("Alpha"), std::string::npos) << text;
}

}  // namespace
