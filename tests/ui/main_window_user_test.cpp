// The main window as a user meets it, through its real boxes: unsaved work and New, Open and
// closing; an empty filtered view; stored extra data kept whole; one message per bad position;
// the splitter and the first-start size.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QMenu>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "box_answers.h"
#include "newlocation.h"
#include "starlist.h"
#include "catalogue.h"
#include "constellation.h"
#include "frame_test_helpers.h"
#include "mainlocatedit.h"
#include "session.h"
#include "starextraedit.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "startup.h"
#include "starsystem.h"
#include "systemnamesframe.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class MainWindowUserTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        ASSERT_TRUE(uitest::ShowExposed(form_));
    }

    zb::StarList& List() { return form_.GetSession().List(); }
    QAction* Action(const char* name) {
        auto* action = form_.findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    // A copy of the sample list, opened through File > Open.
    std::string OpenCopy(const std::string& text) {
        const std::string file = Path("list" + std::to_string(++files_) + ".zbl2");
        WriteFile(file, text);
        boxes_.ThenFile(QString::fromStdString(file));
        Action("Open1")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(List().FileName(), file);
        return file;
    }
    std::string OpenRichCopy() { return OpenCopy(zbtest::ReadWholeFile(zbtest::FixturePath("rich_list.zbl2"))); }
    // A list of one system made by make, opened and shown in the active window; the file's path.
    std::string OpenOneSystem(const std::function<void(zb::StarSystem&)>& make) {
        const std::string file = OpenCopy(uitest::OneSystemListText(make));
        form_.ListOfStarSystemsClick(1);
        form_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
        return file;
    }
    // "Alpha Pegasi" by the boundary of Pegasus with Pisces, shown by its Bayer name.
    std::string OpenAlphaPegasiByPisces() {
        return OpenOneSystem([](zb::StarSystem& s) {
            zbtest::PlaceInPegasusByPisces(s);
            EXPECT_TRUE(s.SetBayerIndex(1));
            EXPECT_TRUE(s.SetPreferredName(2));
        });
    }
    // "10 Ursae Majoris": Ursa Major chosen, its position in Lynx, shown by its Flamsteed name.
    std::string OpenTenUrsaeMajoris() {
        return OpenOneSystem([](zb::StarSystem& s) { zbtest::MakeTenUrsaeMajoris(s); });
    }
    // What the Names page, the list line and the editor's caption show of the current system.
    void ExpectShown(int constellation, const QString& name) {
        TSystemNamesFrame& page = *form_.SystemPage;
        EXPECT_EQ(page.SystemConstellation->currentRow(), constellation - 1);
        EXPECT_EQ(page.MainSystemName->text(), name);
        EXPECT_TRUE(form_.ListOfStarSystems->model()->index(1, 0).data().toString().contains(name));
        EXPECT_TRUE(form_.SystemEditorBox->title().contains(name)) << form_.SystemEditorBox->title().toStdString();
    }
    // "Enter position in Degrees..." of the system's location, answered with answer; the message
    // that follows is taken.
    void EnterDegrees(const QString& answer) {
        boxes_.ThenInput(answer);
        boxes_.Then(QStringLiteral("OK"));
        form_.SystemPage->MainLocatEditFrame1->DecPosEnterMI->trigger();
        QApplication::processEvents();
    }
    // Clicks the constellation (1..88) in the Names page's list, as a user does.
    void PickConstellation(int constellation) {
        QListWidget* list = form_.SystemPage->SystemConstellation;
        QListWidgetItem* item = list->item(constellation - 1);
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
        QApplication::processEvents();
        ASSERT_EQ(list->currentRow(), constellation - 1);
    }
    // Types Dec into the system's location frame and leaves it.
    void TypeDec(const QString& digits) {
        QLineEdit* dec = form_.SystemPage->MainLocatEditFrame1->DecEdit;
        uitest::TypeOver(dec, digits);
        Leave(dec);
    }
    // Leaves a field the user typed into, as Tab does.
    static void Leave(QLineEdit* edit) {
        QTest::keyClick(edit, Qt::Key_Tab);
        QApplication::processEvents();
    }

    // File > New, File > Open or closing the window, as a user does; whether the window closed.
    enum class Command { New, Open, Close };
    bool Run(Command command) {
        bool closed = false;
        switch (command) {
            case Command::New: Action("New1")->trigger(); break;
            case Command::Open: Action("Open1")->trigger(); break;
            case Command::Close: closed = form_.close(); break;
        }
        QApplication::processEvents();
        return closed;
    }

    // Types a name into the system page without leaving the field: only a commit writes it.
    void TypeUnsavedName() {
        form_.ListOfStarSystemsClick(1);
        form_.SystemPage->MainSystemName->setFocus();
        form_.SystemPage->MainSystemName->selectAll();
        QTest::keyClicks(form_.SystemPage->MainSystemName, QStringLiteral("Typed Name"));
    }

    QTemporaryDir dir_;
    int files_ = 0;
    BoxAnswers boxes_;
    TZorbetMainForm form_;
};

constexpr const char* kCloseQuestion = "Do you want to save the changes to the star list?";
constexpr const char* kNewQuestion = "Do you want to save the current list before makeing a new one?";

// New, Open and closing with unsaved work in the controls: every answer, Escape and the close
// box included. Only saving or discarding lets the list go; the caption follows.
TEST_F(MainWindowUserTest, UnsavedWorkIsAskedForBeforeNewOpenAndClose) {
    struct Case {
        const char* what;
        Command command;
        QString answer;
        bool goes;     // the list is replaced or the window closes
        bool written;  // the typed name reached the file
    };
    const QString escape = BoxAnswers::kEscape;
    const QString closeBox = BoxAnswers::kCloseBox;
    const std::vector<Case> cases = {
        {"new yes", Command::New, "Yes", true, true},
        {"new no", Command::New, "No", true, false},
        {"new cancel", Command::New, "Cancel", false, false},
        {"new escape", Command::New, escape, false, false},
        {"new close box", Command::New, closeBox, false, false},
        {"open save", Command::Open, "Save", true, true},
        {"open discard", Command::Open, "Discard", true, false},
        {"open cancel", Command::Open, "Cancel", false, false},
        {"open escape", Command::Open, escape, false, false},
        {"open close box", Command::Open, closeBox, false, false},
        {"close save", Command::Close, "Save", true, true},
        {"close discard", Command::Close, "Discard", true, false},
        {"close cancel", Command::Close, "Cancel", false, false},
        {"close escape", Command::Close, escape, false, false},
        {"close close box", Command::Close, closeBox, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = OpenRichCopy();
        const std::string before = zbtest::ReadWholeFile(file);
        const QString caption = form_.windowTitle();
        TypeUnsavedName();
        boxes_.Then(c.answer);
        // After a discard the Open chooser comes; cancelled here, so the list stays the file's.
        if (c.command == Command::Open && c.goes) boxes_.ThenFile(BoxAnswers::kReject);
        const bool closed = Run(c.command);
        EXPECT_TRUE(boxes_.UsedUp());
        ASSERT_FALSE(boxes_.Texts().empty());
        EXPECT_EQ(boxes_.Texts().back(), c.command == Command::New ? kNewQuestion : kCloseQuestion);
        EXPECT_EQ(zbtest::ReadWholeFile(file).find("Typed Name") != std::string::npos, c.written);
        if (!c.written) {
            EXPECT_EQ(zbtest::ReadWholeFile(file), before);
        }
        if (c.command == Command::Close) {
            EXPECT_EQ(closed, c.goes);
            if (closed) form_.show();
        } else if (c.command == Command::New && c.goes) {
            EXPECT_EQ(List().SystemCount(), 1);
            EXPECT_EQ(form_.windowTitle(), QStringLiteral("Zorbet[*]"));
        }
        if (!c.goes) {
            // Kept, still unsaved, still named by its file.
            EXPECT_EQ(List().SystemAt(1)->MainName(), "Typed Name");
            EXPECT_TRUE(List().IsModified());
            EXPECT_TRUE(form_.isWindowModified());
            EXPECT_EQ(form_.windowTitle(), caption);
        }
        // Nothing left to ask for before the next case.
        List().Reset();
        form_.ShowCurrentSystem();
    }
}

// Saving before New, Open or closing fails (the list's folder is gone): the failure is told
// once, and the list stays with the user's work, still unsaved.
TEST_F(MainWindowUserTest, ASaveThatFailsBeforeNewOpenOrCloseIsToldOnceAndKeepsTheList) {
    struct Case {
        const char* what;
        Command command;
        const char* save;  // the question's button that saves
        const char* question;
    };
    const Case cases[] = {
        {"new", Command::New, "Yes", kNewQuestion},
        {"open", Command::Open, "Save", kCloseQuestion},
        {"close", Command::Close, "Save", kCloseQuestion},
    };
    const std::string rich = zbtest::ReadWholeFile(zbtest::FixturePath("rich_list.zbl2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Path(std::string("gone-") + c.what);
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        const std::string file = folder + "/list.zbl2";
        WriteFile(file, rich);
        boxes_.ThenFile(QString::fromStdString(file));
        Action("Open1")->trigger();
        QApplication::processEvents();
        ASSERT_EQ(List().FileName(), file);
        std::filesystem::remove_all(folder);
        TypeUnsavedName();
        const std::size_t told = boxes_.Texts().size();
        boxes_.Then(QString::fromLatin1(c.save));
        boxes_.Then(QStringLiteral("OK"));  // the failure
        const bool closed = Run(c.command);
        EXPECT_TRUE(boxes_.UsedUp());
        ASSERT_EQ(boxes_.Texts().size(), told + 2);  // the question, then the failure once
        EXPECT_EQ(boxes_.Texts()[told], c.question);
        EXPECT_FALSE(boxes_.Texts().back().empty());
        EXPECT_NE(boxes_.Texts().back(), c.question);
        EXPECT_FALSE(closed);
        EXPECT_TRUE(form_.isVisible());
        EXPECT_EQ(List().FileName(), file);
        EXPECT_EQ(List().SystemAt(1)->MainName(), "Typed Name");
        EXPECT_TRUE(List().IsModified());
        EXPECT_FALSE(std::filesystem::exists(folder));
        List().Reset();
        form_.ShowCurrentSystem();
    }
}

// A filter that leaves the view empty leaves nothing to edit: the pages are blank and
// disabled, no frame holds the hidden system, and nothing typed reaches it.
TEST_F(MainWindowUserTest, AnEmptyFilteredViewRefusesEdits) {
    OpenRichCopy();
    form_.ListOfStarSystemsClick(1);  // Test Triple, parallax 286.000
    zb::StarSystem* triple = List().SystemAt(1);
    ASSERT_NE(form_.SystemPage->MainLocatEditFrame1->PllxEdit->text(), QString());
    boxes_.ThenInput(QStringLiteral("no such note anywhere"));
    QAction* notes = Action("SearchNotesMI");
    notes->trigger();
    QApplication::processEvents();
    ASSERT_EQ(List().ShownCount(), 0);
    EXPECT_TRUE(notes->isChecked());
    EXPECT_EQ(List().Proxy().System(), nullptr);

    EXPECT_FALSE(form_.SystemEditPageSet->isEnabled());
    EXPECT_EQ(form_.SystemPage->MainSystemName->text(), QString());
    EXPECT_NE(form_.SystemPage->MainLocatEditFrame1->PllxEdit->text(), QStringLiteral("286.000"));
    EXPECT_FALSE(form_.SystemPage->MainLocatEditFrame1->PllxEdit->isEnabled());
    EXPECT_EQ(form_.ComponentTabControl->count(), 0);
    EXPECT_EQ(form_.SystemEditorBox->title(), QStringLiteral("System Information"));

    // What a user still manages to put into a field (here directly) goes nowhere.
    form_.SystemPage->MainLocatEditFrame1->PllxEdit->setText(QStringLiteral("12.000"));
    form_.SystemPage->MainLocatEditFrame1->PllxEdit->setModified(true);
    form_.SystemPage->MainLocatEditFrame1->SaveAll(false);
    form_.CommitEdits();
    EXPECT_DOUBLE_EQ(triple->GetLocation()->GetParallax(), 286.0);
    EXPECT_FALSE(List().IsModified());
    // Closing has nothing to ask.
    EXPECT_TRUE(form_.close());
    EXPECT_TRUE(boxes_.UsedUp());
    form_.show();

    // Showing every system again enables the pages and drops the mark.
    Action("RemoveFilters1")->trigger();
    EXPECT_TRUE(form_.SystemEditPageSet->isEnabled());
    EXPECT_FALSE(notes->isChecked());
}

// A name typed and not yet left is the user's work: a filter that empties the view, one that
// shows another system first, and Remove Filters all write it before the view changes.
TEST_F(MainWindowUserTest, TypedWorkIsKeptWhenAFilterChangesTheView) {
    struct Case {
        const char* what;
        const char* item;
        std::optional<QString> answer;
    };
    const Case cases[] = {
        {"a filter that empties the view", "SearchNotesMI", QStringLiteral("no such note anywhere")},
        {"a filter that shows the Sun first", "LargeRVMI", std::nullopt},
        {"Remove Filters", "RemoveFilters1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's change is discarded before the next copy opens.
        if (List().IsModified()) boxes_.Then(QStringLiteral("Discard"));
        OpenRichCopy();
        TypeUnsavedName();
        ASSERT_FALSE(List().IsModified());
        if (c.answer) boxes_.ThenInput(*c.answer);
        Action(c.item)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(List().SystemAt(1)->MainName(), "Typed Name");
        EXPECT_TRUE(List().IsModified());
        EXPECT_TRUE(boxes_.UsedUp());
        Action("RemoveFilters1")->trigger();
        QApplication::processEvents();
    }
}

// The filter marks say which filter is in force: none after Open or New.
TEST_F(MainWindowUserTest, FilterMarksGoWhenOpenOrNewShowsEverySystem) {
    for (const char* command : {"Open1", "New1"}) {
        SCOPED_TRACE(command);
        const std::string file = OpenRichCopy();
        QAction* problems = Action("HasProbMI");
        problems->trigger();
        ASSERT_TRUE(problems->isChecked());
        if (std::string(command) == "Open1") boxes_.ThenFile(QString::fromStdString(file));
        Action(command)->trigger();
        QApplication::processEvents();
        ASSERT_EQ(List().ShownCount(), List().SystemCount());
        EXPECT_FALSE(problems->isChecked());
        for (QAction* item : form_.findChild<QMenu*>(QStringLiteral("Filters1"))->actions()) {
            EXPECT_FALSE(item->isChecked()) << item->objectName().toStdString();
        }
    }
}

// Extra data keeps what the file stores: editing one half of a pair writes that half and
// leaves every other text's bytes as they were, whatever precision the file holds; the
// fields show the stored digits, rounded (never cut) past the four decimals they hold.
TEST_F(MainWindowUserTest, ExtraDataEditedInOneHalfKeepsTheOtherHalfsBytes) {
    struct Case {
        const char* stored;  // the extra-data line as the file holds it
        const char* field;   // the one field typed into
        const char* typed;
        const char* written;  // the line after Save
        const char* shownMass;
        const char* shownMassUnc;
    };
    // Alpha Cen A's mass 1.1055 +- 0.0039 and diameter 1.2234 (four decimals); a fifth
    // decimal shows rounded: 0.12346 -> 0.1235 (cutting would give 0.1234), 0.00016 -> 0.0002;
    // the program's own padded texts; a bare integer.
    const Case cases[] = {
        {"1.1055;0.0039;1.519;0.018;5.3;0.3;1.2234;0.0053", "MUncEdit", "0.005",
         "1.1055;0.005;1.519;0.018;5.3;0.3;1.2234;0.0053", "1.1055", "0.0039"},
        {"1.1055;0.0039;1.519;0.018;5.3;0.3;1.2234;0.0053", "MassEdit", "1.1",
         "1.1;0.0039;1.519;0.018;5.3;0.3;1.2234;0.0053", "1.1055", "0.0039"},
        {"1.1055;0.0039;1.519;0.018;5.3;0.3;1.2234;0.0053", "DiamUncEdit", "0.012",
         "1.1055;0.0039;1.519;0.018;5.3;0.3;1.2234;0.012", "1.1055", "0.0039"},
        {"0.12346;0.00016;;;4.567;0.123;0.15432;0.00123", "AgeEdit", "5.1",
         "0.12346;0.00016;;;5.1;0.123;0.15432;0.00123", "0.1235", "0.0002"},
        {"0.12346;0.00016;;;4.567;0.123;0.15432;0.00123", "MUncEdit", "0.001",
         "0.12346;0.001;;;4.567;0.123;0.15432;0.00123", "0.1235", "0.0002"},
        {" 0.850; 0.000;;; 0.00; 0.00; 00.900; 00.000", "MassEdit", "0.9",
         "0.9; 0.000;;; 0.00; 0.00; 00.900; 00.000", "0.850", "0.000"},
        {"2;0;0.5;0.1;1;0;3;0", "BLUncEdit", "0.2", "2;0;0.5;0.2;1;0;3;0", "2.", "0."},
    };
    const std::string rich = zbtest::ReadWholeFile(zbtest::FixturePath("rich_list.zbl2"));
    const std::string proximaData = "+11.130;Single;False; ;False;;0\r\n";
    ASSERT_NE(rich.find(proximaData), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " / " + c.field);
        // Proxima, the list's last record, gets the extra-data line after its notes line.
        std::string text = rich;
        text.replace(text.find(proximaData), proximaData.size(), "+11.130;Single;False; ;True;;0\r\n");
        text += std::string(c.stored) + "\r\n";
        const std::string file = OpenCopy(text);
        form_.ListOfStarSystemsClick(2);
        ASSERT_EQ(List().Proxy().System()->GetID(), 57);
        TStarExtraDataFrame* frame = form_.StarExtraDataFrame1;
        EXPECT_EQ(frame->MassEdit->text(), QString::fromLatin1(c.shownMass));
        EXPECT_EQ(frame->MUncEdit->text(), QString::fromLatin1(c.shownMassUnc));
        // No blank inside a shown number.
        for (QLineEdit* edit : {frame->MassEdit, frame->MUncEdit, frame->AgeEdit, frame->DiameterEdit}) {
            EXPECT_FALSE(edit->displayText().trimmed().contains(QLatin1Char(' '))) << edit->displayText().toStdString();
        }

        auto* edit = frame->findChild<QLineEdit*>(QString::fromLatin1(c.field));
        ASSERT_NE(edit, nullptr);
        uitest::FocusTo(edit);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        Action("Save1")->trigger();
        const std::string saved = zbtest::ReadWholeFile(file);
        EXPECT_NE(saved.find(std::string("\r\n") + c.written + "\r\n"), std::string::npos) << saved.substr(saved.rfind("\r\n", saved.size() - 3));
        // Everything else of the file is as it was.
        std::string expected = text;
        expected.replace(expected.rfind(c.stored), std::string(c.stored).size(), c.written);
        EXPECT_EQ(saved, expected);
    }
}

// A bad right ascension left with Tab says so once, not once for each field of the pair.
TEST_F(MainWindowUserTest, ABadRightAscensionIsReportedOnce) {
    OpenRichCopy();
    form_.ListOfStarSystemsClick(1);
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QLineEdit* ra = form_.SystemPage->MainLocatEditFrame1->RAEdit;
    uitest::FocusTo(ra);
    ra->setCursorPosition(0);
    QTest::keyClicks(ra, QStringLiteral("29"));  // hour 29
    boxes_.Then(QStringLiteral("OK"));
    boxes_.Then(QStringLiteral("OK"));  // a second report would take this one
    QTest::keyClick(ra, Qt::Key_Tab);
    QTest::qWait(200);
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Right ascension or declination are incorrect!"});
}

// The list and the editor share a splitter: the list starts at its old width and can be
// widened; the first window shows the Names page without scroll bars, within the screen.
TEST_F(MainWindowUserTest, TheListSitsInASplitterAndTheNamesPageFitsAtTheFirstStart) {
    QSplitter* splitter = form_.ListSplitter;
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_EQ(splitter->widget(0), form_.ListOfStarSystems);
    EXPECT_EQ(splitter->sizes().front(), TZorbetMainForm::kListWidth);
    splitter->setSizes({400, std::max(splitter->width() - 400, 1)});
    QApplication::processEvents();
    EXPECT_EQ(form_.ListOfStarSystems->width(), 400);

    TZorbetMainForm fresh;
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    QApplication::processEvents();
    auto* area = qobject_cast<QScrollArea*>(fresh.SystemEditPageSet->widget(0));
    ASSERT_NE(area, nullptr);
    const QRect screen = fresh.screen()->availableGeometry();
    EXPECT_LE(fresh.width(), screen.width());
    EXPECT_LE(fresh.height(), screen.height());
    // The page fits wherever the screen left the window its size (the offscreen screen is
    // small, 800 by 800: there the bound holds and the page may scroll).
    const QSize page = area->widget()->minimumSizeHint();
    if (fresh.width() < screen.width() * 95 / 100) {
        EXPECT_GE(area->viewport()->width(), page.width());
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    }
    if (fresh.height() < screen.height() * 90 / 100) {
        EXPECT_GE(area->viewport()->height(), page.height());
        EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    }
    std::cout << "first window " << fresh.width() << "x" << fresh.height() << " on a screen of " << screen.width()
              << "x" << screen.height() << "; Names page needs " << page.width() << "x" << page.height() << "\n";
}

// A right ascension typed across the boundary of Pegasus with Pisces, or a position entered in
// degrees, moves the system: the constellation shown and saved follows, and so does the Bayer
// name the system is shown by.
TEST_F(MainWindowUserTest, TheConstellationFollowsATypedPosition) {
    const std::string file = OpenAlphaPegasiByPisces();
    TSystemNamesFrame& page = *form_.SystemPage;
    EXPECT_EQ(page.SystemConstellation->currentRow(), 61);
    EXPECT_EQ(page.MainSystemName->text(), QStringLiteral("Alpha Pegasi"));

    // 00 14 57.600 is kPiscesRA.
    QLineEdit* ra = page.MainLocatEditFrame1->RAEdit;
    uitest::TypeOver(ra, QStringLiteral("001457600"));
    Leave(ra);
    const zb::StarSystem& s = *List().SystemAt(1);
    EXPECT_EQ(s.GetLocation()->GetRAText(), "00 14 57.600");
    EXPECT_EQ(s.Constellation(), zbtest::kPisces);
    EXPECT_EQ(page.SystemConstellation->currentRow(), 65);
    EXPECT_EQ(page.MainSystemName->text(), QStringLiteral("Alpha Piscium"));
    EXPECT_TRUE(form_.ListOfStarSystems->model()->index(1, 0).data().toString().contains(QStringLiteral("Alpha Piscium")));
    Action("Save1")->trigger();
    OpenCopy(zbtest::ReadWholeFile(file));
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kPisces);

    // Back into Pegasus through "Enter position in Degrees...".
    form_.ListOfStarSystemsClick(1);
    EnterDegrees(QStringLiteral("3.736 20"));  // kPegasusRA, kBoundaryDec
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Position set."});
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kPegasus);
    EXPECT_EQ(page.SystemConstellation->currentRow(), 61);
    EXPECT_EQ(page.MainSystemName->text(), QStringLiteral("Alpha Pegasi"));
}

// A position typed and not left, then a click into the constellation list: the click saves the
// position on its way in, and the constellation clicked is the one the user aimed at, though
// the moved position lies in another (the list does not scroll under the pointer).
TEST_F(MainWindowUserTest, AClickIntoTheConstellationListAfterATypedPositionTakesTheOneAimedAt) {
    ASSERT_NO_FATAL_FAILURE(OpenAlphaPegasiByPisces());
    QListWidget* constellations = form_.SystemPage->SystemConstellation;
    QLineEdit* ra = form_.SystemPage->MainLocatEditFrame1->RAEdit;
    uitest::TypeOver(ra, QStringLiteral("001457600"));  // kPiscesRA
    const QModelIndex aimed = constellations->indexAt(QPoint(4, 4));
    ASSERT_TRUE(aimed.isValid());
    ASSERT_NE(aimed.row() + 1, zbtest::kPisces);
    QTest::mouseClick(constellations->viewport(), Qt::LeftButton, {}, constellations->visualRect(aimed).center());
    QApplication::processEvents();
    const zb::StarSystem& s = *List().SystemAt(1);
    EXPECT_EQ(s.GetLocation()->GetRAText(), "00 14 57.600");
    EXPECT_EQ(s.Constellation(), aimed.row() + 1);
    EXPECT_EQ(constellations->currentRow(), aimed.row());
}

// "10 Ursae Majoris" keeps the constellation chosen apart from its position when the user types
// a position half an arcsecond north or enters one in degrees: the page, the name and the file
// keep Ursa Major.
TEST_F(MainWindowUserTest, AConstellationChosenApartStaysThroughATypedPosition) {
    const std::string file = OpenTenUrsaeMajoris();
    TSystemNamesFrame& page = *form_.SystemPage;
    ExpectShown(zbtest::kUrsaMajor, QStringLiteral("10 Ursae Majoris"));
    QLineEdit* dec = page.MainLocatEditFrame1->DecEdit;
    uitest::TypeOver(dec, QStringLiteral("+41470050"));
    Leave(dec);
    const zb::StarSystem& s = *List().SystemAt(1);
    EXPECT_EQ(s.GetLocation()->GetDecText(), "+41 47 00.50");
    EXPECT_EQ(s.Constellation(), zbtest::kUrsaMajor);
    ExpectShown(zbtest::kUrsaMajor, QStringLiteral("10 Ursae Majoris"));
    Action("Save1")->trigger();
    OpenCopy(zbtest::ReadWholeFile(file));
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kUrsaMajor);

    form_.ListOfStarSystemsClick(1);
    EnterDegrees(QStringLiteral("135.16 41.7834"));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Position set."});
    EXPECT_NEAR(List().SystemAt(1)->GetLocation()->DecDegrees(), 41.7834, 1e-9);
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kUrsaMajor);
    ExpectShown(zbtest::kUrsaMajor, QStringLiteral("10 Ursae Majoris"));
}

// A system just added holds the new system's defaults, Andromeda at 00 00 00 +00, which no one
// chose: the first position typed into it gives it that position's constellation.
TEST_F(MainWindowUserTest, ASystemJustAddedTakesItsFirstTypedPositionsConstellation) {
    ASSERT_NO_FATAL_FAILURE(OpenAlphaPegasiByPisces());
    Action("NewSystem1")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(List().ShownCount(), 3);
    const zb::StarSystem& added = *List().Proxy().System();
    ASSERT_EQ(added.Constellation(), 1);
    TSystemNamesFrame& page = *form_.SystemPage;
    uitest::TypeOver(page.MainLocatEditFrame1->RAEdit, QStringLiteral("090038400"));
    uitest::TypeOver(page.MainLocatEditFrame1->DecEdit, QStringLiteral("+41470000"));
    Leave(page.MainLocatEditFrame1->DecEdit);
    EXPECT_EQ(added.GetLocation()->GetRAText(), zbtest::kTenUMaRA);
    EXPECT_EQ(added.GetLocation()->GetDecText(), zbtest::kTenUMaDec);
    EXPECT_EQ(added.Constellation(), zbtest::kLynx);
    EXPECT_EQ(page.SystemConstellation->currentRow(), zbtest::kLynx - 1);
}

// Texts that read as the position shown, one digit short, move nothing: the list stays unmarked
// and the chosen constellation stays. An answer in degrees of three numbers sets nothing.
TEST_F(MainWindowUserTest, TheSamePositionTypedOrAThreeNumberAnswerChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(OpenTenUrsaeMajoris());
    ASSERT_FALSE(List().IsModified());
    TSystemNamesFrame& page = *form_.SystemPage;
    QLineEdit* ra = page.MainLocatEditFrame1->RAEdit;
    uitest::TypeOver(ra, QStringLiteral("090038400"));
    QTest::keyClick(ra, Qt::Key_Backspace);  // "09 00 38.40", the last digit blank
    ASSERT_NE(ra->text().toStdString(), zbtest::kTenUMaRA);
    Leave(ra);
    const zb::StarSystem& s = *List().SystemAt(1);
    EXPECT_EQ(s.GetLocation()->GetRAText(), zbtest::kTenUMaRA);
    EXPECT_EQ(s.Constellation(), zbtest::kUrsaMajor);
    EXPECT_FALSE(List().IsModified());
    EXPECT_FALSE(form_.isWindowModified());

    EnterDegrees(QStringLiteral("3.740 20 5"));
    EXPECT_EQ(boxes_.Texts(), std::vector<std::string>{"Position not set!"});
    EXPECT_EQ(s.GetLocation()->GetRAText(), zbtest::kTenUMaRA);
    EXPECT_EQ(s.GetLocation()->GetDecText(), zbtest::kTenUMaDec);
    EXPECT_FALSE(List().IsModified());
}

// Swapping the first component with a second of its own location in Pisces moves the system
// there: the Names page, the name field, the list line and the caption show the constellation and
// the Bayer name the model holds, and again after swapping back; the file holds the same.
TEST_F(MainWindowUserTest, ThePageAfterASwapShowsWhatTheModelHolds) {
    const std::string file = OpenOneSystem([](zb::StarSystem& s) {
        zbtest::PlaceInPegasusByPisces(s);
        EXPECT_TRUE(s.SetBayerIndex(1));
        EXPECT_TRUE(s.SetPreferredName(2));
        zb::StarInfo& companion = s.AddStar();
        EXPECT_TRUE(companion.SetLocationCopy(s.GetLocation(), false));
        EXPECT_TRUE(companion.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, zbtest::kPiscesRA, zbtest::kBoundaryDec));
    });
    ExpectShown(zbtest::kPegasus, QStringLiteral("Alpha Pegasi"));
    form_.ComponentTabControl->setCurrentIndex(0);
    QApplication::processEvents();  // a pending activation would show the system again
    // What the command itself shows, before any later event could.
    Action("SwapStarMI")->trigger();
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kPisces);
    ExpectShown(zbtest::kPisces, QStringLiteral("Alpha Piscium"));
    EXPECT_EQ(form_.SystemPage->MainLocatEditFrame1->RAEdit->text(), QStringLiteral("00 14 57.600"));

    form_.ComponentTabControl->setCurrentIndex(0);
    Action("SwapStarMI")->trigger();
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kPegasus);
    ExpectShown(zbtest::kPegasus, QStringLiteral("Alpha Pegasi"));
    Action("Save1")->trigger();
    OpenCopy(zbtest::ReadWholeFile(file));
    EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kPegasus);
}

// Removing the last other component leaves one, whose own variable designation the system's name
// set takes: the Names page shows it and offers the variable name as the name to show by.
TEST_F(MainWindowUserTest, ThePageAfterRemovingTheLastCompanionShowsTheNamesTheSystemTook) {
    ASSERT_NO_FATAL_FAILURE(OpenOneSystem([](zb::StarSystem& s) {
        EXPECT_TRUE(s.GetStar(1)->NamesOrCreate().SetDesignation("UV"));
        s.AddStar();
    }));
    TSystemNamesFrame& page = *form_.SystemPage;
    ASSERT_EQ(page.VariableStarNameEdit->text(), QString());
    ASSERT_FALSE(page.PreferredButtons->button(4)->isEnabled());
    form_.ComponentTabControl->setCurrentIndex(1);
    QApplication::processEvents();  // a pending activation would show the system again
    // What the command itself shows, before any later event could.
    Action("RemoveStar1")->trigger();
    ASSERT_EQ(List().SystemAt(1)->StarCount(), 1);
    EXPECT_EQ(List().SystemAt(1)->GetNames()->Designation(), "UV");
    EXPECT_EQ(page.VariableStarNameEdit->text(), QStringLiteral("UV"));
    EXPECT_TRUE(page.PreferredButtons->button(4)->isEnabled());
    EXPECT_EQ(form_.ComponentTabControl->count(), 1);
}

// The slip and its correction on "10 Ursae Majoris": Dec typed as +47 47 00 (a place in Ursa
// Major), then +41 47 00 again, or the same entered in degrees. Ursa Major read from the file, or
// picked in the list after Lynx, stays through both; the page, the name and the saved and reopened
// file keep it: never "10 Lyncis", 51 in the file.
TEST_F(MainWindowUserTest, AChosenConstellationStaysThroughASlipAndItsCorrection) {
    struct Case {
        const char* what;
        bool pickInRun;
        bool inDegrees;
    };
    for (const Case c : {Case{"read from the file, typed", false, false}, Case{"read from the file, in degrees", false, true},
                         Case{"picked in the run, typed", true, false}, Case{"picked in the run, in degrees", true, true}}) {
        SCOPED_TRACE(c.what);
        const std::string file = OpenTenUrsaeMajoris();
        if (c.pickInRun) {
            ASSERT_NO_FATAL_FAILURE(PickConstellation(zbtest::kLynx));
            ExpectShown(zbtest::kLynx, QStringLiteral("10 Lyncis"));
            ASSERT_NO_FATAL_FAILURE(PickConstellation(zbtest::kUrsaMajor));
        }
        ExpectShown(zbtest::kUrsaMajor, QStringLiteral("10 Ursae Majoris"));
        if (c.inDegrees) {
            EnterDegrees(QStringLiteral("135.16 47.7833333"));
            EnterDegrees(QStringLiteral("135.16 41.7833333"));
        } else {
            TypeDec(QStringLiteral("+47470000"));
            TypeDec(QStringLiteral("+41470000"));
        }
        const zb::StarSystem& s = *List().SystemAt(1);
        EXPECT_EQ(s.GetLocation()->GetDecText(), zbtest::kTenUMaDec);
        EXPECT_EQ(s.Constellation(), zbtest::kUrsaMajor);
        ExpectShown(zbtest::kUrsaMajor, QStringLiteral("10 Ursae Majoris"));
        Action("Save1")->trigger();
        OpenCopy(zbtest::ReadWholeFile(file));
        EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kUrsaMajor);
        EXPECT_EQ(List().SystemAt(1)->DisplayName(), "10 Ursae Majoris");
    }
}

// System > New System, Pisces clicked in the list while the position is still 00 00 00 +00 (a
// place in Pisces), the Bayer name chosen: "Alpha Piscium" stays through the first typed position
// (05 00 00 +10, in Orion) and a degrees entry: the pick is a choice, not "Alpha Orionis", 60
// in the file.
TEST_F(MainWindowUserTest, APiscesPickOnANewSystemStaysThroughItsFirstPositions) {
    constexpr int kOrion = 60;
    const std::string file = OpenAlphaPegasiByPisces();
    Action("NewSystem1")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(List().ShownCount(), 3);
    const zb::StarSystem& added = *List().Proxy().System();
    TSystemNamesFrame& page = *form_.SystemPage;
    ASSERT_NO_FATAL_FAILURE(PickConstellation(zbtest::kPisces));
    page.BayerPickList->setCurrentIndex(1);
    emit page.BayerPickList->activated(1);
    page.PreferredButtons->button(2)->click();
    QApplication::processEvents();
    ASSERT_EQ(page.MainSystemName->text(), QStringLiteral("Alpha Piscium"));
    uitest::TypeOver(page.MainLocatEditFrame1->RAEdit, QStringLiteral("050000000"));
    TypeDec(QStringLiteral("+10000000"));
    ASSERT_EQ(zb::SkyBounds().FindConstellation(added.GetLocation()->RADegrees(), added.GetLocation()->DecDegrees(),
                                                added.GetLocation()->GetEpoch()),
              kOrion);
    EXPECT_EQ(added.Constellation(), zbtest::kPisces);
    EXPECT_EQ(page.SystemConstellation->currentRow(), zbtest::kPisces - 1);
    EXPECT_EQ(page.MainSystemName->text(), QStringLiteral("Alpha Piscium"));
    EnterDegrees(QStringLiteral("75.5 10"));
    EXPECT_NEAR(added.GetLocation()->RADegrees(), 75.5, 1e-9);
    EXPECT_EQ(added.Constellation(), zbtest::kPisces);
    EXPECT_EQ(page.MainSystemName->text(), QStringLiteral("Alpha Piscium"));
    Action("Save1")->trigger();
    OpenCopy(zbtest::ReadWholeFile(file));
    EXPECT_EQ(List().SystemAt(2)->Constellation(), zbtest::kPisces);
}

// Ursa Major picked at 10 UMa's Lynx place is a choice; a pick of the position's own
// constellation, or Find Constellation answered Yes, ends it and hands the constellation back to
// the position: it follows there and back (Lynx, Ursa Major, Lynx).
TEST_F(MainWindowUserTest, ThePositionsOwnPickedOrFoundMakesTheConstellationFollowAgain) {
    for (const bool byFind : {false, true}) {
        SCOPED_TRACE(byFind ? "Find Constellation answered Yes" : "the position's own picked");
        // The last case's change is discarded before the next copy opens.
        if (List().IsModified()) boxes_.Then(QStringLiteral("Discard"));
        ASSERT_NO_FATAL_FAILURE(OpenTenUrsaeMajoris());
        ASSERT_NO_FATAL_FAILURE(PickConstellation(zbtest::kLynx));
        ASSERT_NO_FATAL_FAILURE(PickConstellation(zbtest::kUrsaMajor));
        if (byFind) {
            boxes_.Then(QStringLiteral("Yes"));
            uitest::TriggerAsUser(form_, "MI_FindConst");
            QApplication::processEvents();
            ASSERT_FALSE(boxes_.Texts().empty());
            EXPECT_EQ(boxes_.Texts().back(), "The consteallation found is Lynx.\r\nDo we change the constellation to this?");
            // The window is active again, as it is for a user once the box has gone.
            form_.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        } else {
            ASSERT_NO_FATAL_FAILURE(PickConstellation(zbtest::kLynx));
        }
        ExpectShown(zbtest::kLynx, QStringLiteral("10 Lyncis"));
        TypeDec(QStringLiteral("+47470000"));
        EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kUrsaMajor);
        ExpectShown(zbtest::kUrsaMajor, QStringLiteral("10 Ursae Majoris"));
        TypeDec(QStringLiteral("+41470000"));
        EXPECT_EQ(List().SystemAt(1)->Constellation(), zbtest::kLynx);
        ExpectShown(zbtest::kLynx, QStringLiteral("10 Lyncis"));
    }
}

// A position held finer than its texts (the degrees entry 135.1600017 is 09 00 38.400408) and its
// RA then typed again as shown: the texts read as the position shown, so nothing is written, the
// list stays saved and the RA keeps its finer value. Written anyway, the RA would move by 0.006"
// to 09 00 38.400 and the list would be marked.
TEST_F(MainWindowUserTest, ThePositionShownTypedAgainKeepsAFinerPosition) {
    ASSERT_NO_FATAL_FAILURE(OpenTenUrsaeMajoris());
    EnterDegrees(QStringLiteral("135.1600017 41.78333333333"));
    const zb::StarSystem& s = *List().SystemAt(1);
    ASSERT_EQ(s.GetLocation()->GetRAText(), zbtest::kTenUMaRA);
    ASSERT_NEAR(s.GetLocation()->RADegrees(), 135.1600017, 1e-10);
    Action("Save1")->trigger();
    ASSERT_FALSE(List().IsModified());
    form_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    QLineEdit* ra = form_.SystemPage->MainLocatEditFrame1->RAEdit;
    uitest::TypeOver(ra, QStringLiteral("090038400"));
    Leave(ra);
    EXPECT_NEAR(s.GetLocation()->RADegrees(), 135.1600017, 1e-10);
    EXPECT_FALSE(List().IsModified());
    EXPECT_FALSE(form_.isWindowModified());
}

}  // namespace
