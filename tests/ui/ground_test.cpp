// The Qt ground of the windows: masks and key rules, exits, the prompter, cursors, addresses.
#include <QApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <tuple>

#include "busycursor.h"
#include "containerexit.h"
#include "maskedfield.h"
#include "qtprompter.h"
#include "uiservices.h"

namespace {

TEST(QtInputMaskTest, RequiredAndOptionalDigitsAreExchanged) {
    const std::pair<const char*, const char*> cases[] = {
        {"00 00 00.000", "99 99 99.999"},
        {"#00 00 00.00", "#99 99 99.99"},
        {"900.000", "099.999"},
        {"000.00", "999.99"},
        {"9", "0"},
        {"", ""},
    };
    for (const auto& [original, qt] : cases) EXPECT_EQ(QtInputMask(original), QString::fromLatin1(qt)) << original;
}

// Numbers shown in number masks have no blank inside: the integer part ends at the point,
// zeros stand between a sign and its digits; other masks and texts too long stay as they are.
TEST(QtInputMaskTest, NumbersAreAlignedAtThePointOfTheirMask) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"00.00", "1.2", " 1.2 "},            // cluster distance "99.99": was "1 .2"
        {"09.99", "5.40", " 5.40"},           // age "90.00": was "5 .40"
        {"009.9990", "1.1055", "  1.1055"},   // mass
        {"009.9990", " 0.000", "  0.000 "},   // the blank record's text
        {"#99.999", "+5.21", "+05.21 "},      // sign, then zeros
        {"#99.999", "-25.899", "-25.899"},
        {"#9.99", "+0.12", "+0.12"},
        {"009.9990", "2", "  2.    "},
        {"099.999", "1234.5", "1234.5"},     // does not fit: as it is
        {"0099.9990", "1.25", "  01.25  "},  // a required place before the digits: a zero
        {"099.999", ".5", " 00.5  "},
        {"099.999", "", ""},                 // no digit: nothing is made up
        {"#99.999", "+  .   ", "+  .   "},
        {"99 99 99.999", "1 2 3.4", "1 2 3.4"},  // not a number mask
        {"", "7.5", "7.5"},
    };
    for (const auto& [mask, text, aligned] : cases) {
        EXPECT_EQ(AlignedForMask(QString::fromLatin1(mask), QString::fromLatin1(text)), QString::fromLatin1(aligned))
            << mask << " " << text;
    }
    // A typed text is not given digits: one that would need zeros stays as it is.
    EXPECT_EQ(AlignedForMask(QStringLiteral("99.9"), QStringLiteral("5.5"), false), QStringLiteral("5.5"));
    EXPECT_EQ(AlignedForMask(QStringLiteral("09.99"), QStringLiteral("5.40"), false), QStringLiteral(" 5.40"));
    // Shown and typed texts alike: the field shows the aligned number and reads back the same.
    QLineEdit edit;
    MaskedField field(&edit, "90.00");
    field.Show(QStringLiteral("5.40"));
    EXPECT_EQ(edit.displayText(), QStringLiteral(" 5.40"));
    EXPECT_EQ(edit.text(), QStringLiteral("5.40"));
}

// A window with an RA field, a second field and a button outside a group box.
class FieldTest : public ::testing::Test {
protected:
    FieldTest() {
        auto* layout = new QVBoxLayout(&window_);
        box_ = new QGroupBox(QStringLiteral("Location"), &window_);
        auto* boxLayout = new QVBoxLayout(box_);
        ra_ = new QLineEdit(box_);
        other_ = new QLineEdit(box_);
        boxLayout->addWidget(ra_);
        boxLayout->addWidget(other_);
        outside_ = new QPushButton(QStringLiteral("Outside"), &window_);
        layout->addWidget(box_);
        layout->addWidget(outside_);
        field_ = new MaskedField(ra_, "00 00 00.000",
                                 keyrules::OnlyAt({{0, QStringLiteral("012")}, {3, QStringLiteral("012345")},
                                                   {6, QStringLiteral("012345")}}));
        window_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }
    QWidget window_;
    QGroupBox* box_;
    QLineEdit* ra_;
    QLineEdit* other_;
    QPushButton* outside_;
    MaskedField* field_;
};

TEST_F(FieldTest, KeyRulesDropRefusedDigits) {
    field_->Show(QStringLiteral("00 00 00.000"));
    EXPECT_FALSE(field_->Modified());
    ra_->setFocus();
    ra_->setCursorPosition(0);
    // "3" cannot start the hours; "1" can. At the tens of minutes (after the blank) "7" is dropped.
    QTest::keyClicks(ra_, QStringLiteral("3"));
    EXPECT_EQ(ra_->text(), QStringLiteral("00 00 00.000"));
    QTest::keyClicks(ra_, QStringLiteral("14"));
    QTest::keyClicks(ra_, QStringLiteral("7"));
    EXPECT_EQ(ra_->text(), QStringLiteral("14 00 00.000"));
    QTest::keyClicks(ra_, QStringLiteral("52"));
    EXPECT_EQ(ra_->text(), QStringLiteral("14 52 00.000"));
    EXPECT_TRUE(field_->Modified());
    field_->ClearModified();
    EXPECT_FALSE(field_->Modified());
}

TEST(KeyRules, DecimalTexts) {
    struct Case {
        KeyRule rule;
        const char* text;
        char key;
        bool taken;
    };
    const Case cases[] = {
        {keyrules::UnsignedDecimal(), "12", '.', true},  {keyrules::UnsignedDecimal(), "1.2", '.', false},
        {keyrules::UnsignedDecimal(), "12", ',', false}, {keyrules::UnsignedDecimal(), "", '-', false},
        {keyrules::UnsignedDecimal(), "", '7', true},    {keyrules::SignedDecimal(), "12", '-', true},
        {keyrules::SignedDecimal(), "-12", '-', false},  {keyrules::SignedDecimal(), "-12", '+', true},
        {keyrules::SignedDecimal(), "1.2", '.', false},  {keyrules::SignedDecimal(), "", 'e', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rule(0, QLatin1Char(c.key), QString::fromLatin1(c.text)), c.taken) << c.text << " + " << c.key;
    }
}

TEST_F(FieldTest, LeavingAnUnfilledMaskStillReportsTheExit) {
    QSignalSpy exits(field_, &MaskedField::exited);
    ra_->setFocus();
    QApplication::processEvents();
    ra_->clear();  // the mask is no longer satisfied
    EXPECT_FALSE(ra_->hasAcceptableInput());
    other_->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(exits.count(), 1);
}

TEST_F(FieldTest, TheGroupIsLeftOnlyWhenTheFocusGoesOutside) {
    ContainerWatcher watcher(box_);
    QSignalSpy exits(&watcher, &ContainerWatcher::exited);
    ra_->setFocus();
    QApplication::processEvents();
    other_->setFocus();  // still inside
    QApplication::processEvents();
    EXPECT_EQ(exits.count(), 0);
    outside_->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(exits.count(), 1);
    QSignalSpy clicks(&watcher, &ContainerWatcher::clicked);
    QTest::mouseClick(box_, Qt::LeftButton, {}, QPoint(2, box_->height() - 2));
    EXPECT_EQ(clicks.count(), 1);
}

TEST(QtFileFilterTest, PairsBecomeQtNameFilters) {
    EXPECT_EQ(QtFileFilter("Zorbet Star List 2 (*.zbl2)|*.zbl2|All Files|*.*"),
              QStringLiteral("Zorbet Star List 2 (*.zbl2);;All Files (*.*)"));
    EXPECT_EQ(QtFileFilter("Text files|*.txt;*.csv"), QStringLiteral("Text files (*.txt *.csv)"));
    EXPECT_EQ(QtFileFilter(""), QString());
}

// Answers the next modal box by clicking the button with the given text (empty: Escape).
void AnswerNextBox(const QString& button) {
    QTimer::singleShot(0, [button] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QAbstractButton* b : box->buttons()) {
                if (b->text().remove(QLatin1Char('&')) == button) {
                    b->click();
                    return;
                }
            }
            box->reject();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            if (button.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(button);
                input->accept();
            }
        }
    });
}

TEST(QtPrompterTest, QuestionsAreAnsweredByTheButtonsClicked) {
    QtPrompter prompter(nullptr);
    AnswerNextBox(QStringLiteral("Yes"));
    EXPECT_TRUE(prompter.AskYesNo("Save?"));
    AnswerNextBox(QStringLiteral("No"));
    EXPECT_FALSE(prompter.AskYesNo("Save?"));
    AnswerNextBox(QStringLiteral("Discard"));
    EXPECT_EQ(prompter.AskButtons("Unsaved changes", {"Save", "Discard", "Cancel"}, {}, 0), 1);
    AnswerNextBox(QString());
    EXPECT_EQ(prompter.AskButtons("Unsaved changes", {"Save", "Discard", "Cancel"}, {}, 0), -1);
    AnswerNextBox(QStringLiteral("12.5 -30.25"));
    EXPECT_EQ(prompter.InputQuery("Position Entry", "Enter RA and Dec", ""), std::optional<std::string>("12.5 -30.25"));
    AnswerNextBox(QString());
    EXPECT_EQ(prompter.InputQuery("Position Entry", "Enter RA and Dec", "x"), std::nullopt);
    AnswerNextBox(QString());
    EXPECT_EQ(prompter.InputBox("Caption", "Prompt", "default"), "default");
}

// A question with named buttons shows the caption it is given, else the program's name.
TEST(QtPrompterTest, AQuestionWithNamedButtonsShowsItsCaption) {
    QtPrompter prompter(nullptr);
    const QString programName =
        QApplication::applicationName().isEmpty() ? QStringLiteral("Zorbet") : QApplication::applicationName();
    for (const auto& [caption, shown] : std::vector<std::pair<std::string, QString>>{
             {"Pick the parallax", QStringLiteral("Pick the parallax")}, {"", programName}}) {
        QString title;
        QTimer::singleShot(0, [&title] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                title = box->windowTitle();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        EXPECT_EQ(prompter.AskButtons("Which?", {"First", "Last", "Cancel"}, caption, 0), 2);
        EXPECT_EQ(title, shown);
    }
}

// Escape and the close box of a question with named buttons give its last, cancelling answer.
TEST(QtPrompterTest, EscapeAndTheCloseBoxChooseTheLastButton) {
    QtPrompter prompter(nullptr);
    const std::vector<std::vector<std::string>> questions = {
        {"Save", "Discard", "Cancel"}, {"Yes", "No", "Cancel"}, {"Mags", "Mags and Pos", "No"}, {"First", "Last", "Cancel"}};
    for (const auto& buttons : questions) {
        SCOPED_TRACE(buttons.front());
        const int last = static_cast<int>(buttons.size()) - 1;
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
        });
        EXPECT_EQ(prompter.AskButtons("Question", buttons, {}, 0), last);
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
        });
        EXPECT_EQ(prompter.AskButtons("Question", buttons, {}, 0), last);
    }
}

// Return chooses the button the question names as its default, the cancelling one included.
TEST(QtPrompterTest, ReturnChoosesTheDefaultButton) {
    QtPrompter prompter(nullptr);
    const std::vector<std::string> buttons = {"Save", "Discard", "Cancel"};
    for (int wanted = 0; wanted < 3; ++wanted) {
        SCOPED_TRACE(wanted);
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(prompter.AskButtons("Question", buttons, {}, wanted), wanted);
    }
}

TEST(QtPrompterTest, AQuestionAskedDuringBusyWorkShowsTheNormalCursor) {
    QtPrompter prompter(nullptr);
    BusyCursor busy;
    Qt::CursorShape during = Qt::WaitCursor;
    QTimer::singleShot(0, [&] {
        during = QApplication::overrideCursor()->shape();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    prompter.Inform("Done");
    EXPECT_EQ(during, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

TEST(WebSearch, TheDesignationIsQuotedAndEncodedOnTheSettingsAddress) {
    const WebSearchSettings settings;
    EXPECT_EQ(WebSearchAddress("Gl 551", settings), "https://duckduckgo.com/?q=%22Gl+551%22+star");
    // Characters that would end the query or change the address are encoded.
    EXPECT_EQ(WebSearchAddress("a&b#c/d", settings), "https://duckduckgo.com/?q=%22a%26b%23c%2Fd%22+star");
    WebSearchSettings other{"Search", "https://search.example/find?lang=en"};
    EXPECT_EQ(WebSearchAddress("LHS 1", other), "https://search.example/find?lang=en&q=%22LHS+1%22+star");
}

TEST(Browser, OnlyWebAddressesAreOpened) {
    QtBrowser browser;
    EXPECT_FALSE(browser.Open("file:///etc/passwd"));
    EXPECT_FALSE(browser.Open("javascript:alert(1)"));
    EXPECT_FALSE(browser.Open("not an address"));
}

}  // namespace
