// The File menu: new lists, opening, saving, Save As names, the global notes and closing with
// unsaved changes, driven through its actions with real files in a temporary folder.
#include "filemenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "globalnotes.h"
#include "menu_test_helpers.h"
#include "session.h"
#include "starlistmodel.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

// The whole-file helpers of the test support, under this file's short names.
constexpr auto ReadFile = zbtest::ReadWholeFile;
constexpr auto WriteFile = zbtest::WriteWholeFile;

// Each test gets a fresh fixture: a temporary folder, a model whose source is the session's list,
// a fake main window that records commits, captions and shown systems, and a prompter that answers
// from a queued script and records every message it showed.
class FileMenuTest : public ::testing::Test {
protected:
    // The component tables are installed once for the whole suite, before the first fixture is
    // built, not once per test.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // The model is pointed at the list in the constructor body, after all members exist, so the
    // reference list_ into session_ is already bound here.
    FileMenuTest() { model_.SetSource(&list_); }

    // Only joins the temporary folder and a name with "/"; for example "list.zbl2" gives
    // "<folder>/list.zbl2", and no file is created.
    std::string Path(const std::string& name) const { return S(dir_.path()) + "/" + name; }
    std::string Rich() const { return zbtest::FixturePath("rich_list.zbl2"); }
    // Opens the sample list through the menu.
    void OpenRich() {
        // The path answer must be queued before the trigger, because Open asks for the file while
        // the action runs; the ASSERT only leaves this helper, so a failed open does not stop the
        // calling test.
        prompter_.Then(ScriptedPrompter::Path{Rich()});
        menu_.Open1->trigger();
        ASSERT_EQ(list_.SystemCount(), 3);
    }
    static std::string S(const QString& text) { return text.toStdString(); }

    // The folder and everything written into it are removed when the fixture is destroyed. The
    // members below are built in declaration order, and each one is declared after those it takes:
    // session_ after model_, list_ after session_, and menu_ last.
    QTemporaryDir dir_;
    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    uitest::FakeMainWindow hooks_{list_};
    uitest::FilterRecordingPrompter prompter_;
    QMenuBar bar_;
    QWidget owner_;
    FileMenu menu_{&bar_, list_, prompter_, hooks_, &owner_};
};

// The bar must hold exactly one top-level entry, the File menu itself.
TEST_F(FileMenuTest, ItemsCaptionsSeparatorsAndKeys) {
    ASSERT_EQ(bar_.actions().size(), 1);
    EXPECT_EQ(bar_.actions()[0]->text(), QStringLiteral("File"));
    QStringList captions;
    // Separators become "-", so the expected list also checks where the two separators sit.
    for (QAction* action : menu_.Menu->actions()) captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(captions, (QStringList{"New", "Open...", "-", "Save", "Save As...", "-", "Show Global Notes...", "Exit"}));
    EXPECT_EQ(menu_.New1->objectName(), QStringLiteral("New1"));
    EXPECT_EQ(menu_.Open1->objectName(), QStringLiteral("Open1"));
    EXPECT_EQ(menu_.Save1->objectName(), QStringLiteral("Save1"));
    EXPECT_EQ(menu_.SaveAs1->objectName(), QStringLiteral("SaveAs1"));
    EXPECT_EQ(menu_.ShowGlobalNotes1->objectName(), QStringLiteral("ShowGlobalNotes1"));
    // The shortcuts are compared with the same standard key sequences, so the check holds whatever
    // keys the platform maps them to.
    EXPECT_EQ(menu_.New1->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(menu_.Open1->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(menu_.Save1->shortcut(), QKeySequence(QKeySequence::Save));
    EXPECT_EQ(menu_.SaveAs1->shortcut(), QKeySequence(QKeySequence::SaveAs));
    EXPECT_EQ(menu_.Exit1->shortcut(), QKeySequence(QKeySequence::Quit));
}

// With no file there is nothing to save to, so Save starts disabled; it is enabled once the sample
// list is opened.
TEST_F(FileMenuTest, SaveIsDisabledAtStartAndAfterNewEvenWhenTheListHadAFile) {
    EXPECT_FALSE(menu_.Save1->isEnabled());
    OpenRich();
    EXPECT_TRUE(menu_.Save1->isEnabled());
    // Freshly read, so nothing to save: no question.
    menu_.New1->trigger();
    // The one message counted here is the Open chooser from OpenRich; New asked nothing itself.
    EXPECT_EQ(prompter_.Shown().size(), 1u);  // only the open chooser
    EXPECT_FALSE(menu_.Save1->isEnabled());
    // New leaves a list with a single system and no file; the second caption, "", is New's.
    EXPECT_EQ(list_.SystemCount(), 1);
    EXPECT_FALSE(list_.HasFile());
    // New names no file in the caption and shows the Sun.
    EXPECT_EQ(hooks_.captions, (std::vector<std::string>{Rich(), ""}));
    EXPECT_EQ(hooks_.shown.back(), 1);
}

TEST_F(FileMenuTest, OpenFillsTheListNamesTheFileAndShowsTheFirstSystem) {
    // These three changes leave the list modified, so Open first asks whether to save. That is why
    // the discard button is queued before OpenRich queues the path: the prompter answers in the
    // order it is asked.
    ASSERT_TRUE(list_.SetListName("before"));
    list_.SetMergeSource(1);
    ASSERT_TRUE(list_.SetBookmark(2));
    prompter_.Then(ScriptedPrompter::Button{1});  // the changed list is discarded
    OpenRich();
    // Open commits the pending edits exactly once.
    EXPECT_EQ(hooks_.commits, 1);
    // The Open chooser's filter is recorded as description|pattern pairs separated by "|".
    EXPECT_EQ(prompter_.filters, std::vector<std::string>{"Zorbet Star List 2 (*.zbl2)|*.zbl2|All Files|*.*"});
    EXPECT_EQ(hooks_.captions, std::vector<std::string>{Rich()});
    EXPECT_EQ(hooks_.shown, std::vector<int>{1});  // the Sun is the file's first system
    EXPECT_EQ(list_.FileName(), Rich());
    EXPECT_EQ(list_.ListName(), "Nearby Stars; the \"inner\" list");
    // The merge source belonged to the list that was replaced; the bookmarks are the file's
    // (its sixth header line "12.50;False;42;1;-1").
    EXPECT_EQ(list_.MergeSource(), -1);
    // These slots take the values from the file's header line quoted above.
    EXPECT_EQ(list_.GetBookmark(0), 42);
    EXPECT_EQ(list_.GetBookmark(1), 1);
    EXPECT_EQ(list_.GetBookmark(2), -1);
}

TEST_F(FileMenuTest, OpenCancelledChangesNothing) {
    ASSERT_TRUE(list_.SetListName("kept"));
    // An empty optional stands for the chooser being cancelled.
    prompter_.Then(ScriptedPrompter::Path{std::nullopt});
    menu_.Open1->trigger();
    EXPECT_EQ(list_.ListName(), "kept");
    EXPECT_TRUE(hooks_.captions.empty());
    EXPECT_TRUE(hooks_.shown.empty());
    EXPECT_FALSE(menu_.Save1->isEnabled());
}

TEST_F(FileMenuTest, OpenOfADamagedFileShowsTheErrorAndKeepsListCaptionSaveAndSelection) {
    OpenRich();
    list_.SetCurrent(2);  // Proxima Centauri
    // The serialised text of the opened list, kept to prove the failed open leaves it unchanged.
    const std::string before = list_.FileText();
    // Two of the six header lines, then the file ends.
    const std::string damaged = Path("damaged.zbl2");
    WriteFile(damaged, "@@@Broken\r\n@@@Nobody\r\n");
    prompter_.Then(ScriptedPrompter::Path{damaged});
    menu_.Open1->trigger();
    // The first chooser is OpenRich's, the second this one's, and the last message is the error,
    // which must not be empty.
    ASSERT_EQ(prompter_.Shown().size(), 3u);  // two choosers, then the error
    EXPECT_FALSE(prompter_.Shown().back().empty());
    EXPECT_EQ(list_.FileText(), before);
    EXPECT_EQ(list_.FileName(), Rich());
    EXPECT_EQ(hooks_.captions, std::vector<std::string>{Rich()});
    EXPECT_TRUE(menu_.Save1->isEnabled());
    // The current index 2 still points at Proxima, id 57, so the selection survived the failed
    // open.
    EXPECT_EQ(list_.Proxy().System()->GetID(), 57);
    EXPECT_EQ(hooks_.shown, std::vector<int>{1});  // nothing shown again
}

TEST_F(FileMenuTest, OpenOfAMissingFileKeepsSaveDisabled) {
    prompter_.Then(ScriptedPrompter::Path{Path("absent.zbl2")});
    menu_.Open1->trigger();
    // Nothing was open before, so the two messages are the chooser and the report about the absent
    // file.
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    EXPECT_FALSE(menu_.Save1->isEnabled());
    EXPECT_TRUE(hooks_.captions.empty());
    EXPECT_EQ(list_.SystemCount(), 1);
}

TEST_F(FileMenuTest, SaveAsAddsTheExtensionUnlessTheNameEndsWithItInAnyCase) {
    struct Case {
        std::string typed;
        std::string written;
    };
    // The extension is recognised only as a dot followed by zbl2, in any letter case, at the end
    // of the name; any other name gets ".zbl2" appended.
    const std::vector<Case> cases = {
        {"plain", "plain.zbl2"},
        {"UPPER.ZBL2", "UPPER.ZBL2"},
        {"mixed.Zbl2", "mixed.Zbl2"},
        {"other.txt", "other.txt.zbl2"},
        {"zbl2", "zbl2.zbl2"},  // no dot: not the extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The list name changes in each case, so every case writes a list that differs from the
        // one before.
        ASSERT_TRUE(list_.SetListName(c.typed));
        prompter_.Then(ScriptedPrompter::Path{Path(c.typed)});
        menu_.SaveAs1->trigger();
        const std::string written = Path(c.written);
        ASSERT_TRUE(std::filesystem::exists(written));
        // What is written must be exactly the list's serialised text.
        EXPECT_EQ(ReadFile(written), list_.FileText());
        EXPECT_EQ(list_.FileName(), written);
        EXPECT_EQ(hooks_.captions.back(), written);
        EXPECT_TRUE(menu_.Save1->isEnabled());
        EXPECT_FALSE(list_.IsModified());
        // When the extension was appended, no file under the bare typed name may appear.
        if (c.typed != c.written) {
            EXPECT_FALSE(std::filesystem::exists(Path(c.typed)));
        }
    }
    // The Save As chooser offers only the list type, unlike the Open chooser, which also offers
    // all files.
    EXPECT_EQ(prompter_.filters.front(), "Zorbet List 2 (*.zbl2)|*.zbl2");
    // Each of the five Save As runs committed once.
    EXPECT_EQ(hooks_.commits, static_cast<int>(cases.size()));
}

// The question about replacing a file names the file with its extension: a typed "old" asks
// about "old.zbl2" when that exists, and nothing when only a file called "old" exists.
TEST_F(FileMenuTest, SaveAsAsksBeforeReplacingTheFileWithItsExtension) {
    // The question names the file with its extension, and its two lines are separated by "\r\n".
    const std::string question = "old.zbl2 already exists.\r\nDo you want to replace it?";
    // A file named exactly "plain" does not count as a clash, because the target is "plain.zbl2";
    // it is left untouched.
    WriteFile(Path("plain"), "not a list");
    prompter_.Then(ScriptedPrompter::Path{Path("plain")});
    menu_.SaveAs1->trigger();
    EXPECT_EQ(prompter_.Shown().size(), 1u);  // only the chooser
    EXPECT_EQ(ReadFile(Path("plain.zbl2")), list_.FileText());
    EXPECT_EQ(ReadFile(Path("plain")), "not a list");

    WriteFile(Path("old.zbl2"), "kept");
    // No: nothing written, the caption and the list's file stay.
    prompter_.Then(ScriptedPrompter::Path{Path("old")}).Then(ScriptedPrompter::YesNo{false});
    menu_.SaveAs1->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), question);
    EXPECT_EQ(ReadFile(Path("old.zbl2")), "kept");
    EXPECT_EQ(hooks_.captions, std::vector<std::string>{Path("plain.zbl2")});
    EXPECT_EQ(list_.FileName(), Path("plain.zbl2"));
    // Yes: written there.
    prompter_.Then(ScriptedPrompter::Path{Path("old")}).Then(ScriptedPrompter::YesNo{true});
    menu_.SaveAs1->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), question);
    EXPECT_EQ(ReadFile(Path("old.zbl2")), list_.FileText());
    EXPECT_EQ(list_.FileName(), Path("old.zbl2"));
    // Every queued answer was used, so no prompt was skipped.
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(FileMenuTest, SaveAsTrimsBlanksAroundTheName) {
    // Blanks on both sides of the name are trimmed before the target file is named and written.
    prompter_.Then(ScriptedPrompter::Path{"  " + Path("spaced.zbl2") + "  "});
    menu_.SaveAs1->trigger();
    EXPECT_TRUE(std::filesystem::exists(Path("spaced.zbl2")));
    EXPECT_EQ(hooks_.captions, std::vector<std::string>{Path("spaced.zbl2")});
}

TEST_F(FileMenuTest, SaveAsCancelledOrBlankWritesNothingAndKeepsCaptionAndSave) {
    // Cancelling, an empty name and a name of blanks must all behave the same: nothing is written.
    const std::vector<std::optional<std::string>> answers = {std::nullopt, "", "   "};
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.value_or("<cancel>"));
        prompter_.Then(ScriptedPrompter::Path{answer});
        menu_.SaveAs1->trigger();
        // The folder is still empty, so not even a ".old" copy was made.
        EXPECT_TRUE(QDir(dir_.path()).isEmpty());
        EXPECT_TRUE(hooks_.captions.empty());
        EXPECT_FALSE(menu_.Save1->isEnabled());
        EXPECT_FALSE(list_.HasFile());
    }
    // One chooser per answer and no error message, so blank names are not reported as errors.
    EXPECT_EQ(prompter_.Shown().size(), answers.size());  // only the choosers, no message
}

TEST_F(FileMenuTest, SaveWritesToTheListsFileKeepingTheOldCopy) {
    prompter_.Then(ScriptedPrompter::Path{Path("list.zbl2")});
    menu_.SaveAs1->trigger();
    const std::string first = ReadFile(Path("list.zbl2"));
    ASSERT_FALSE(first.empty());
    // The edit still in the controls reaches the file: Save commits first.
    hooks_.onCommit = [&] { ASSERT_TRUE(list_.SetAuthor("Jane Doe")); };
    menu_.Save1->trigger();
    // One commit from the Save As, one from the Save.
    EXPECT_EQ(hooks_.commits, 2);
    EXPECT_NE(ReadFile(Path("list.zbl2")).find("@@@Jane Doe\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("list.zbl2")), list_.FileText());
    // The ".old" copy holds what the file contained before this Save.
    EXPECT_EQ(ReadFile(Path("list.zbl2.old")), first);
    EXPECT_FALSE(list_.IsModified());
}

TEST_F(FileMenuTest, ASaveThatFailsIsReportedAndChangesNothing) {
    const std::string folder = Path("gone");
    std::filesystem::create_directory(folder);
    prompter_.Then(ScriptedPrompter::Path{folder + "/list.zbl2"});
    menu_.SaveAs1->trigger();
    ASSERT_TRUE(menu_.Save1->isEnabled());
    // With the folder removed, the list keeps a file name whose folder no longer exists, so the
    // next Save cannot write.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(list_.SetAuthor("unsaved"));
    menu_.Save1->trigger();
    // The first message is the chooser from the Save As, the second the report of the failed Save.
    ASSERT_EQ(prompter_.Shown().size(), 2u);  // the chooser, then the failure
    EXPECT_TRUE(list_.IsModified());
    // Save As into the missing folder fails the same way: caption and Save stay.
    prompter_.Then(ScriptedPrompter::Path{folder + "/other"});
    menu_.SaveAs1->trigger();
    // The earlier two messages, plus this chooser and its failure report.
    EXPECT_EQ(prompter_.Shown().size(), 4u);
    EXPECT_EQ(hooks_.captions, std::vector<std::string>{folder + "/list.zbl2"});
    EXPECT_EQ(list_.FileName(), folder + "/list.zbl2");
}

// New on a changed list: the question, and what each answer does.
TEST_F(FileMenuTest, NewOnAChangedListAsksAndSavesOnYes) {
    const std::string question = "Do you want to save the current list before makeing a new one?";
    prompter_.Then(ScriptedPrompter::Path{Path("list.zbl2")});
    menu_.SaveAs1->trigger();
    const std::string first = ReadFile(Path("list.zbl2"));

    // Yes: written (with the ".old" copy of what was there), then replaced by the Sun alone.
    list_.AddNewSystem(false);
    const std::string changed = list_.FileText();
    // Button 0 saves; the list already has a file, so no chooser is asked for.
    prompter_.Then(ScriptedPrompter::Button{0});
    menu_.New1->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), question);
    EXPECT_EQ(ReadFile(Path("list.zbl2")), changed);
    EXPECT_EQ(ReadFile(Path("list.zbl2.old")), first);
    // After saving, New replaces the list with the single-system one.
    EXPECT_EQ(list_.SystemCount(), 1);
    EXPECT_FALSE(menu_.Save1->isEnabled());
    EXPECT_EQ(hooks_.shown.back(), 1);
}

TEST_F(FileMenuTest, NewAnsweredNoDiscardsWithoutSaving) {
    prompter_.Then(ScriptedPrompter::Path{Path("list.zbl2")});
    menu_.SaveAs1->trigger();
    const std::string first = ReadFile(Path("list.zbl2"));
    list_.AddNewSystem(false);
    prompter_.Then(ScriptedPrompter::Button{1});
    menu_.New1->trigger();
    EXPECT_EQ(ReadFile(Path("list.zbl2")), first);
    // Discarding writes nothing, so no ".old" copy is made either.
    EXPECT_FALSE(std::filesystem::exists(Path("list.zbl2.old")));
    EXPECT_EQ(list_.SystemCount(), 1);
    EXPECT_FALSE(list_.HasFile());
}

// New and Open with unsaved changes: each answer, Escape and the close box (the last,
// cancelling button) included. Cancel keeps the list, its file and its caption.
TEST_F(FileMenuTest, NewAndOpenWithUnsavedChangesAskFirst) {
    struct Case {
        const char* what;
        bool open;  // Open, else New
        // Button -1 stands for the question box having gone without an answer; the cases expect it
        // to act like Cancel.
        int button;  // 0 save, 1 discard, 2 cancel (also Escape and the close box), -1 gone
        bool replaced;
        bool written;
    };
    const std::vector<Case> cases = {
        {"new, yes", false, 0, true, true},      {"new, no", false, 1, true, false},
        {"new, cancel", false, 2, false, false}, {"new, box gone", false, -1, false, false},
        {"open, save", true, 0, true, true},     {"open, discard", true, 1, true, false},
        {"open, cancel", true, 2, false, false}, {"open, box gone", true, -1, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a reset list saved to its own file, unsaved0.zbl2 to
        // unsaved7.zbl2, and then holds one unsaved change.
        list_.Reset();
        const std::string file = Path("unsaved" + std::to_string(n++) + ".zbl2");
        prompter_.Then(ScriptedPrompter::Path{file});
        menu_.SaveAs1->trigger();
        const std::string saved = ReadFile(file);
        list_.AddNewSystem(false);
        const std::string changed = list_.FileText();
        const std::size_t captionsBefore = hooks_.captions.size();
        const std::size_t shownBefore = prompter_.Shown().size();
        prompter_.Then(ScriptedPrompter::Button{c.button});
        // Open only reaches its chooser when it goes ahead, so the path is queued only then;
        // ScriptUsedUp then shows that the chooser was asked exactly when expected.
        if (c.open && c.replaced) prompter_.Then(ScriptedPrompter::Path{Rich()});
        (c.open ? menu_.Open1 : menu_.New1)->trigger();
        EXPECT_TRUE(prompter_.ScriptUsedUp());
        ASSERT_GT(prompter_.Shown().size(), shownBefore);
        // The first message after the trigger is the save question; Open and New word it
        // differently.
        EXPECT_EQ(prompter_.Shown()[shownBefore], c.open ? "Do you want to save the changes to the star list?"
                                                         : "Do you want to save the current list before makeing a new one?");
        // The file changes only when the answer was to save.
        EXPECT_EQ(ReadFile(file), c.written ? changed : saved);
        if (c.replaced) {
            // Open leaves the sample's three systems and its name in the caption; New leaves one
            // system and an empty caption.
            EXPECT_EQ(list_.SystemCount(), c.open ? 3 : 1);
            EXPECT_EQ(hooks_.captions.back(), c.open ? Rich() : "");
        } else {
            // When nothing is replaced, the changed list, its file, its modified state and the
            // caption count all stay as they were.
            EXPECT_EQ(list_.FileText(), changed);
            EXPECT_EQ(list_.FileName(), file);
            EXPECT_TRUE(list_.IsModified());
            EXPECT_EQ(hooks_.captions.size(), captionsBefore);
        }
    }
}

// A save chosen before Open that fails or is cancelled stops the Open.
TEST_F(FileMenuTest, OpenStopsWhenTheSaveBeforeItIsCancelled) {
    list_.AddNewSystem(false);
    const std::string changed = list_.FileText();
    // Save is chosen on a list with no file, so Save As asks for a name and is cancelled; Open's
    // own chooser is never reached.
    prompter_.Then(ScriptedPrompter::Button{0}).Then(ScriptedPrompter::Path{std::nullopt});
    menu_.Open1->trigger();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    EXPECT_EQ(list_.FileText(), changed);
    EXPECT_TRUE(hooks_.captions.empty());
}

TEST_F(FileMenuTest, NewForgetsTheMergeSourceAndBookmarks) {
    OpenRich();
    list_.SetMergeSource(42);
    menu_.New1->trigger();
    EXPECT_EQ(list_.MergeSource(), -1);
    // Every bookmark slot is cleared, not just the ones the file set.
    for (int slot = 0; slot < zb::StarList::kBookmarkCount; ++slot) EXPECT_EQ(list_.GetBookmark(slot), -1);
}

TEST_F(FileMenuTest, NewAsksWhenOnlyTheControlsHoldChanges) {
    // The change happens only during New's commit, so the list is modified only after committing;
    // New must check for changes after the commit to ask.
    hooks_.onCommit = [&] { list_.SystemAt(0)->SetHasProblems(true); };
    prompter_.Then(ScriptedPrompter::Button{1});
    menu_.New1->trigger();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    // The single message is the save question.
    EXPECT_EQ(prompter_.Shown().size(), 1u);
}

TEST_F(FileMenuTest, NewYesWithoutAFileGoesThroughSaveAsAndStopsWhenThatIsCancelled) {
    list_.AddNewSystem(false);
    ASSERT_EQ(list_.SystemCount(), 2);
    // Cancelled: the list stays as it was.
    prompter_.Then(ScriptedPrompter::Button{0}).Then(ScriptedPrompter::Path{std::nullopt});
    menu_.New1->trigger();
    EXPECT_EQ(list_.SystemCount(), 2);
    // No system is shown, so New stopped before making the new list.
    EXPECT_TRUE(hooks_.shown.empty());
    // Chosen: written under the name, then the new list.
    const std::string changed = list_.FileText();
    // The bare name "first" is written as "first.zbl2".
    prompter_.Then(ScriptedPrompter::Button{0}).Then(ScriptedPrompter::Path{Path("first")});
    menu_.New1->trigger();
    EXPECT_EQ(ReadFile(Path("first.zbl2")), changed);
    EXPECT_EQ(list_.SystemCount(), 1);
    EXPECT_FALSE(menu_.Save1->isEnabled());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(FileMenuTest, NewStopsWhenTheSaveFails) {
    const std::string folder = Path("gone");
    std::filesystem::create_directory(folder);
    prompter_.Then(ScriptedPrompter::Path{folder + "/list.zbl2"});
    menu_.SaveAs1->trigger();
    std::filesystem::remove_all(folder);
    list_.AddNewSystem(false);
    prompter_.Then(ScriptedPrompter::Button{0});
    menu_.New1->trigger();
    // The Save As chooser, New's question, then the report of the failed save; New stops, so the
    // list keeps its two systems and its file.
    ASSERT_EQ(prompter_.Shown().size(), 3u);  // chooser, question, the failure
    EXPECT_EQ(list_.SystemCount(), 2);
    EXPECT_TRUE(list_.HasFile());
    EXPECT_TRUE(menu_.Save1->isEnabled());
}

TEST_F(FileMenuTest, ConfirmCloseAsksNothingWhenNothingChanged) {
    EXPECT_TRUE(menu_.ConfirmClose());
    EXPECT_TRUE(prompter_.Shown().empty());
    // Even with nothing changed, closing commits the pending edits once.
    EXPECT_EQ(hooks_.commits, 1);
}

TEST_F(FileMenuTest, ConfirmCloseAnswers) {
    const std::string question = "Do you want to save the changes to the star list?";
    struct Case {
        const char* what;
        int button;  // 0 Save, 1 Discard, 2 Cancel, -1 the box closed
        bool hasFile;
        std::optional<std::string> saveAs;  // the Save As answer when there is no file
        bool closes;
        bool written;
    };
    const std::vector<Case> cases = {
        {"save to its file", 0, true, {}, true, true},
        {"save as", 0, false, std::string("chosen"), true, true},
        {"save as cancelled", 0, false, std::nullopt, false, false},
        {"discard", 1, true, {}, true, false},
        {"cancel", 2, true, {}, false, false},
        {"box closed", -1, false, {}, false, false},
    };
    // n is incremented when the case's file is named, so later uses see the next number: in the
    // second case the file is "case1.zbl2" while the Save As answer "chosen2" writes
    // "chosen2.zbl2".
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.Reset();
        const std::string file = Path("case" + std::to_string(n++) + ".zbl2");
        if (c.hasFile) {
            prompter_.Then(ScriptedPrompter::Path{file});
            menu_.SaveAs1->trigger();
        }
        // Empty when the case never saved a file.
        const auto before = std::filesystem::exists(file) ? ReadFile(file) : std::string();
        list_.AddNewSystem(false);
        prompter_.Then(ScriptedPrompter::Button{c.button});
        // The Save As answer is queued only when Save is chosen on a list without a file, the only
        // case in which a chooser appears.
        if (!c.hasFile && c.button == 0) {
            prompter_.Then(ScriptedPrompter::Path{c.saveAs ? std::optional<std::string>(Path(*c.saveAs + std::to_string(n)))
                                                           : std::nullopt});
        }
        EXPECT_EQ(menu_.ConfirmClose(), c.closes);
        EXPECT_TRUE(prompter_.ScriptUsedUp());
        // The question is looked for anywhere among the messages, because a Save As chooser may
        // follow it.
        EXPECT_NE(std::find(prompter_.Shown().begin(), prompter_.Shown().end(), question), prompter_.Shown().end());
        // In cases without a Save As name, the target uses "none" and is never created, so both
        // sides of the comparison below are empty.
        const std::string target = c.hasFile ? file : Path(c.saveAs.value_or("none") + std::to_string(n) + ".zbl2");
        if (c.written) {
            EXPECT_EQ(ReadFile(target), list_.FileText());
            EXPECT_FALSE(list_.IsModified());
        } else {
            EXPECT_EQ(std::filesystem::exists(target) ? ReadFile(target) : std::string(), before);
            EXPECT_TRUE(list_.IsModified());
        }
    }
}

// Each click creates another dialog as a child of the owner widget; both stay visible and neither
// blocks the main window.
TEST_F(FileMenuTest, ShowGlobalNotesMakesANewModelessDialogOwnedByTheWindowOnEveryClick) {
    menu_.ShowGlobalNotes1->trigger();
    menu_.ShowGlobalNotes1->trigger();
    const auto dialogs = owner_.findChildren<TFileGlobalNotes*>();
    ASSERT_EQ(dialogs.size(), 2);
    for (TFileGlobalNotes* dialog : dialogs) {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
    }
    EXPECT_NE(dialogs[0], dialogs[1]);
}

TEST_F(FileMenuTest, TextTypedInAnOpenGlobalNotesDialogCountsForNewAndNeverReachesTheNewList) {
    // The author typed in the dialog, which stays open while New is chosen in the main window.
    menu_.ShowGlobalNotes1->trigger();
    const auto dialogs = owner_.findChildren<TFileGlobalNotes*>();
    ASSERT_EQ(dialogs.size(), 1);
    // A QPointer becomes null if New deletes the dialog, so the later check is safe either way.
    const QPointer<TFileGlobalNotes> dialog = dialogs[0];
    dialog->SL_AuthorEdit->setText(QStringLiteral("Typed author"));
    ASSERT_FALSE(list_.IsModified());

    // The list was not modified before New, yet the question is asked, so the dialog's text counts
    // as a change; after Cancel the typed author is stored in the old list.
    prompter_.Then(ScriptedPrompter::Button{2});  // Cancel: the typed author is in the old list
    menu_.New1->trigger();
    EXPECT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(list_.Author(), "Typed author");
    // After New, the dialog is either deleted or hidden, even though New was cancelled.
    EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());

    // The stored author keeps the list modified, so New asks again; discarding leaves a new,
    // unmodified list with no author.
    prompter_.Then(ScriptedPrompter::Button{1});  // No: the new list has no author
    menu_.New1->trigger();
    EXPECT_TRUE(list_.Author().empty());
    EXPECT_FALSE(list_.IsModified());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(FileMenuTest, AGlobalNotesTextTheListRefusesStopsNewAndKeepsTheDialogOpen) {
    menu_.ShowGlobalNotes1->trigger();
    const auto dialogs = owner_.findChildren<TFileGlobalNotes*>();
    ASSERT_EQ(dialogs.size(), 1);
    // The list file's own line-break mark cannot be stored in the notes.
    dialogs[0]->SL_NotesMemo->setPlainText(QStringLiteral("a$#@!#b"));
    list_.AddNewSystem(false);
    menu_.New1->trigger();
    // The one message explains the refused text; New stops before its save question, so the list
    // keeps its two systems and the dialog stays open with the text.
    ASSERT_EQ(prompter_.Shown().size(), 1u);  // why the text cannot be kept; no save question
    EXPECT_EQ(list_.SystemCount(), 2);
    EXPECT_TRUE(dialogs[0]->isVisible());
    EXPECT_EQ(dialogs[0]->SL_NotesMemo->toPlainText(), QStringLiteral("a$#@!#b"));
}

TEST_F(FileMenuTest, ExitClosesTheWindow) {
    // The window is shown and exposed first, so that its being hidden afterwards shows Exit closed
    // it.
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
    menu_.Exit1->trigger();
    EXPECT_FALSE(owner_.isVisible());
}

}  // namespace
