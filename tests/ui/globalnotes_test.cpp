// The global-notes dialog edits the list's four header texts.
#include "globalnotes.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "session.h"
#include "starlistmodel.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

// The members are built in the order they are declared: the session needs the model first, and
// list_ can only be bound to the session's list once session_ exists.
class GlobalNotesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    // The model is pointed at the list here, after all members exist, because list_ is bound only
    // after the session is built.
    GlobalNotesTest() { model_.SetSource(&list_); }
    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    zbtest::ScriptedPrompter prompter_;
};

TEST_F(GlobalNotesTest, ControlsShowTheListsTexts) {
    ASSERT_TRUE(list_.SetListName("Nearby"));
    ASSERT_TRUE(list_.SetAuthor("A. Astronomer"));
    ASSERT_TRUE(list_.SetDataSources("Gaia DR2\r\nRECONS"));
    ASSERT_TRUE(list_.SetNotes("one"));
    auto* dialog = new TFileGlobalNotes(list_, prompter_, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Global Notes"));
    EXPECT_EQ(dialog->SL_NameEdit->text(), QStringLiteral("Nearby"));
    EXPECT_EQ(dialog->SL_AuthorEdit->text(), QStringLiteral("A. Astronomer"));
    EXPECT_EQ(dialog->SL_SourceMemo->toPlainText(), QStringLiteral("Gaia DR2\nRECONS"));
    EXPECT_EQ(dialog->SL_NotesMemo->toPlainText(), QStringLiteral("one"));
    // A dialog that is not modal returns at once, so each test closes it itself.
    EXPECT_FALSE(dialog->isModal());
    dialog->close();
}

TEST_F(GlobalNotesTest, ClosingWritesTheTextsBackAndTheNextSaveHoldsThem) {
    auto* dialog = new TFileGlobalNotes(list_, prompter_, nullptr);
    dialog->show();
    // Waiting until the window is exposed lets the key clicks reach a shown edit.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::keyClicks(dialog->SL_AuthorEdit, QStringLiteral("Jane Doe"));
    dialog->SL_NotesMemo->setPlainText(QStringLiteral("first\nsecond"));
    // Activating it again keeps what was typed.
    dialog->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(dialog->SL_AuthorEdit->text(), QStringLiteral("Jane Doe"));
    // Typing alone changes nothing in the list: the texts go back only when the dialog closes.
    EXPECT_EQ(list_.Author(), "");
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(list_.Author(), "Jane Doe");
    EXPECT_EQ(list_.Notes(), "first\r\nsecond");
    const std::string text = list_.FileText();
    // The search starts at offset 10 to skip the first two markers. With an empty list name the
    // text is "@@@\r\n@@@Jane Doe\r\n@@@", so the third marker is at 18 and the first 21
    // characters are compared.
    EXPECT_EQ(text.substr(0, text.find("@@@", 10) + 3), "@@@\r\n@@@Jane Doe\r\n@@@");
    // The notes' "\r\n" is written as the marker seen here, which keeps the notes on one line of
    // the file.
    EXPECT_NE(text.find("@@@first$#@!#second\r\n"), std::string::npos);
}

// Each text goes to the list on its own: one the file cannot hold keeps the dialog open, named,
// and costs none of the others.
TEST_F(GlobalNotesTest, ATextTheFileCannotHoldKeepsTheDialogOpenAndTheOthersAreTaken) {
    auto* dialog = new TFileGlobalNotes(list_, prompter_, nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->SL_AuthorEdit->setText(QStringLiteral("Jane"));
    // Both texts hold that same marker, so the file could not hold them and the list refuses them.
    dialog->SL_SourceMemo->setPlainText(QStringLiteral("a $#@!# b"));
    dialog->SL_NotesMemo->setPlainText(QStringLiteral("c $#@!# d"));
    // A refused text makes close return false and keeps the dialog open. The author, which the
    // file can hold, is still taken.
    EXPECT_FALSE(dialog->close());
    // Said through the prompter, each refused text by its caption.
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    const std::string& told = prompter_.Shown()[0];
    EXPECT_NE(told.find("\"Data Sources\" was not stored."), std::string::npos) << told;
    EXPECT_NE(told.find("\"General Starlist Notes\" was not stored."), std::string::npos) << told;
    EXPECT_EQ(told.find("Author"), std::string::npos) << told;
    EXPECT_TRUE(dialog->isVisible());
    // The dialog reports that it still holds texts the list refused, until they are changed and
    // taken.
    EXPECT_TRUE(dialog->HoldsRefused());
    EXPECT_EQ(list_.Author(), "Jane");
    EXPECT_EQ(list_.DataSources(), "");
    EXPECT_EQ(list_.Notes(), "");
    dialog->SL_SourceMemo->setPlainText(QStringLiteral("a b"));
    dialog->SL_NotesMemo->setPlainText(QStringLiteral("c d"));
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(list_.DataSources(), "a b");
    EXPECT_EQ(list_.Notes(), "c d");
}

// Only edited controls are written back, so texts the list got while the dialog was open are kept.
TEST_F(GlobalNotesTest, TextsLeftAloneDoNotOverwriteOnesTheListGotMeanwhile) {
    auto* dialog = new TFileGlobalNotes(list_, prompter_, nullptr);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->SL_AuthorEdit->setText(QStringLiteral("Typed author"));
    // Another list is opened while the dialog is up.
    ASSERT_TRUE(list_.SetListName("Opened list"));
    ASSERT_TRUE(list_.SetNotes("Opened notes"));
    EXPECT_TRUE(dialog->close());
    EXPECT_EQ(list_.ListName(), "Opened list");
    EXPECT_EQ(list_.Notes(), "Opened notes");
    EXPECT_EQ(list_.Author(), "Typed author");
}

// The list's rows reach Qt through the model.
TEST_F(GlobalNotesTest, ModelShowsTheListsRows) {
    // Checks every change the model reports against what it answers (aborts on a fault).
    QAbstractItemModelTester tester(&model_, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // A new list holds one system, the Sun, shown as "Sol".
    EXPECT_EQ(model_.rowCount(), 1);
    EXPECT_EQ(model_.data(model_.index(0), Qt::DisplayRole).toString(), QStringLiteral("Sol"));
    // Adding a system makes it current: it is row 1, the second row.
    list_.AddNewSystem(false);
    EXPECT_EQ(model_.rowCount(), 2);
    EXPECT_EQ(model_.CurrentRow(), 1);
    EXPECT_EQ(model_.data(model_.index(1), Qt::DisplayRole).toString(), QStringLiteral("[[ System ID: 2 ]]"));
    list_.AddNewSystem(false);
    list_.SetCurrent(1);
    // Deleting row 1 (system 2) leaves Sol and system 3, so id 3 moves up to row 1.
    ASSERT_TRUE(list_.DeleteCurrentSystem());
    EXPECT_EQ(model_.rowCount(), 2);
    EXPECT_EQ(model_.data(model_.index(1), Qt::DisplayRole).toString(), QStringLiteral("[[ System ID: 3 ]]"));
    // The Sun's row is drawn bold (named by its proper name) and in the first row's gold.
    EXPECT_TRUE(model_.data(model_.index(0), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(model_.data(model_.index(0), Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 215, 0));
    // None of the remaining systems match this filter, so the model shows no rows and no current
    // row (-1).
    list_.FilterHasProblems();
    EXPECT_EQ(model_.rowCount(), 0);
    EXPECT_EQ(model_.CurrentRow(), -1);
}

}  // namespace
