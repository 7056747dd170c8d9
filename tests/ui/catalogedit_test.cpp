// The catalogue identifier frame: adding, removing, using and moving identifiers, the popup's
// copy and look-ups, and the blank states.
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame_test_helpers.h"
#include "catalogedit.h"
#include "catalogue.h"
#include "changecounter.h"
#include "boundary.h"
#include "newstar.h"
#include "simbad.h"
#include "star_names.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "uiservices.h"

namespace {

using zbtest::ScriptedPrompter;

using FakeClipboard = uitest::RecordingClipboard;

using FakeBrowser = uitest::RecordingBrowser;

// Records, with each message, how many identifiers the list showed when it came up.
class WatchingPrompter : public ScriptedPrompter {
public:
    // Takes the list's row count before passing the message on, so a test can tell whether the
    // list was already refreshed when the message appeared.
    void Inform(std::string_view message) override {
        if (list != nullptr) shownRows.push_back(list->count());
        ScriptedPrompter::Inform(message);
    }
    // Stays null until the fixture points it at the frame's list box; while it is null, messages
    // are passed on without recording a row count.
    QListWidget* list = nullptr;
    // Gets one entry for each message shown while the list pointer is set, in the order the
    // messages came.
    std::vector<int> shownRows;
};

// Reads the shown text of each item from top to bottom, so the result follows the list's display
// order; an empty list gives an empty vector.
std::vector<std::string> Rows(const QListWidget* list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

// The exact question the Add button asks; tests compare it with the first recorded message to
// prove the question was asked once.
const char* const kAddPrompt =
    "Please enter a list of catalog designations (abbreviated names only!), separated by commas.";

// Builds the frame over a two-star system, counts the system's changes, and shows the frame so
// that clicks on list rows hit real item rectangles.
class CatalogFrameTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every frame built afterwards finds the tables
    // already installed.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // Members are built in their declaration order, not the order of this list, so the prompter,
    // clipboard, browser and counter all exist before the system and frame that use them.
    CatalogFrameTest() : system_(2, false), frame_(prompter_, clipboard_, browser_) {
        // From here on, each message the frame shows records how many rows the list held at that
        // moment.
        prompter_.list = frame_.CatIDListBox;
        // The frame's edits count as changes of the list that holds the system.
        system_.AttachCounterDeep(&counter_);
        // A shown, exposed frame of fixed size gives list rows real geometry; without it,
        // visualItemRect and the mouse clicks built on it could miss the items.
        frame_.resize(260, 220);
        frame_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame_));
    }

    // Star 1 of the fixture's system, dereferenced without a check; every test here treats it as
    // the object whose identifiers are edited.
    zb::StarBase& Component() { return *system_.GetStar(1); }

    // Gives the component the identifiers and shows it.
    void ShowComponentWith(const char* ids) {
        // An ASSERT failure here returns only from this helper, so the calling test still goes on
        // and reports its own failures.
        ASSERT_TRUE(Component().NamesOrCreate().AddList(ids)) << ids;
        // Showing the object here comes after the identifiers are added, so the list is filled
        // from names that already exist.
        frame_.SetStarBase(&Component());
        // Called for its side effect: it records the current count, so the setup's edits are not
        // reported by the test's first check.
        Changed();
    }

    // Whether the list counted a change since the last asking.
    bool Changed() {
        // Compares with the count seen at the previous call and then stores the new one, so two
        // calls in a row give false unless something changed in between.
        const bool changed = counter_.Count() != seen_;
        seen_ = counter_.Count();
        return changed;
    }

    // Clicks the centre of the row's rectangle on the viewport, so selection goes through Qt's own
    // mouse handling as a user's click would; the row must exist.
    void Select(int row) {
        QTest::mouseClick(frame_.CatIDListBox->viewport(), Qt::LeftButton, {},
                          frame_.CatIDListBox->visualItemRect(frame_.CatIDListBox->item(row)).center());
    }

    // visualItemRect gives viewport coordinates, so this point suits the popup call, which is also
    // given viewport points.
    QPoint RowPoint(int row) const {
        return frame_.CatIDListBox->visualItemRect(frame_.CatIDListBox->item(row)).center();
    }

    // The answer is queued before the click because the click asks its question at once; an empty
    // optional plays the part of a cancelled question.
    void ClickAddAnswering(std::optional<std::string> text) {
        prompter_.Then(ScriptedPrompter::Text{std::move(text)});
        QTest::mouseClick(frame_.CatAddBtn, Qt::LeftButton);
    }

    // Declared first so the frame, which takes it by reference, is built after it and destroyed
    // before it.
    WatchingPrompter prompter_;
    FakeClipboard clipboard_;
    FakeBrowser browser_;
    // The system is given this counter during construction, so the counter is declared earlier and
    // therefore built first.
    zb::ChangeCounter counter_;  // before the system, which points at it
    zb::StarSystem system_;
    TCatalogIDEditFrame frame_;
    // Starts at zero; after the first call to Changed it holds the count last seen.
    std::uint64_t seen_ = 0;
};

TEST_F(CatalogFrameTest, ControlsCarryTheirNamesAndCaptions) {
    EXPECT_EQ(frame_.CatNamesGB->title(), QStringLiteral("Catalog Names"));
    EXPECT_EQ(frame_.CatAddBtn->text(), QStringLiteral("Add"));
    EXPECT_EQ(frame_.RemCatBtn->text(), QStringLiteral("Rem"));
    EXPECT_EQ(frame_.UseCatBtn->text(), QStringLiteral("Use"));
    EXPECT_EQ(frame_.CopyIDMI->text(), QStringLiteral("Copy Catalog ID"));
    EXPECT_EQ(frame_.LaunchSimbadID->text(), QStringLiteral("Simbad Search..."));
    EXPECT_EQ(frame_.MoveID2Sys->text(), QStringLiteral("Move ID to System"));
    // findChild searches all descendants by object name, so this checks that every named control
    // exists anywhere under the frame.
    for (const char* name : {"CatNamesGB", "CatIDListBox", "CatAddBtn", "RemCatBtn", "UseCatBtn", "CatalogPopupMenu"}) {
        EXPECT_NE(frame_.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    }
    // The web search is named after its service: the default one, then another.
    EXPECT_EQ(frame_.LaunchSearchID->text(), QStringLiteral("DuckDuckGo Search..."));
    // The settings pair a display name with an address; the menu caption follows the name as soon
    // as the settings change.
    frame_.SetWebSearchSettings({"Qwant", "https://www.qwant.com/"});
    EXPECT_EQ(frame_.LaunchSearchID->text(), QStringLiteral("Qwant Search..."));
}

TEST_F(CatalogFrameTest, GivenNothingTheFrameIsBlankAndDisabled) {
    // The frame is first given a filled object, so the test shows that clearing it empties the
    // list rather than starting from empty.
    ShowComponentWith("Hip 708");
    frame_.SetStarBase(nullptr);
    EXPECT_EQ(frame_.CatIDListBox->count(), 0);
    EXPECT_FALSE(frame_.CatIDListBox->isEnabled());
    EXPECT_FALSE(frame_.CatAddBtn->isEnabled());
    EXPECT_FALSE(frame_.RemCatBtn->isEnabled());
    EXPECT_FALSE(frame_.UseCatBtn->isEnabled());
    // With no object, adding refuses, removing returns an empty name and the long-name look-up
    // gives an empty string.
    EXPECT_FALSE(frame_.AddIDList("Hip 1", false));
    EXPECT_EQ(frame_.RemoveSelectedID(), "");
    EXPECT_EQ(frame_.SelectedIDLongName(), "");
    // Nothing counted since the setup's reset, so clearing the object is not treated as an edit.
    EXPECT_FALSE(Changed());
}

TEST_F(CatalogFrameTest, AddingToAComponentWithoutNamesMakesThemAndShowsThemSorted) {
    ASSERT_FALSE(Component().HasNames());
    frame_.SetStarBase(&Component());
    EXPECT_TRUE(frame_.CatAddBtn->isEnabled());
    ClickAddAnswering("Hip 708, GJ 551");
    // Only the question appears, with no refusal message, because both designations parsed.
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kAddPrompt});
    ASSERT_TRUE(Component().HasNames());
    // GJ below 1000 is Gliese's own catalogue "Gl"; "Gl 551" sorts before "Hip 708".
    EXPECT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Gl 551", "Hip 708"}));
    // The stored text joins the identifiers with ";" in the same sorted order as the list.
    EXPECT_EQ(Component().GetNames()->IDsText(), "Gl 551;Hip 708");
    EXPECT_TRUE(Changed());
    // Nothing is selected yet: nothing to remove.
    EXPECT_FALSE(frame_.RemCatBtn->isEnabled());
}

TEST_F(CatalogFrameTest, CancellingAddChangesNothing) {
    ShowComponentWith("Hip 708");
    ClickAddAnswering(std::nullopt);
    EXPECT_EQ(Rows(frame_.CatIDListBox), std::vector<std::string>{"Hip 708"});
    EXPECT_FALSE(Changed());
    // The queued cancel was consumed, which proves the question was asked and answered with
    // nothing.
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// Adding goes on past a designation that does not parse: every one after it is taken, and the
// refused ones are named.
TEST_F(CatalogFrameTest, AddTakesEveryDesignationThatParsesAndNamesTheRefusedOnes) {
    frame_.SetStarBase(&Component());
    // "Barnard Star" would be all component; "Nonsense" has no blank, "+" or "-".
    ClickAddAnswering("Hip 708, Barnard Star, GJ 551, Nonsense");
    EXPECT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Gl 551", "Hip 708"}));
    EXPECT_TRUE(Changed());
    // Two messages: the Add question first, then a single refusal naming every designation that
    // failed.
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    // Refused designations appear in the order they were typed, one per line, after a CRLF.
    EXPECT_EQ(prompter_.Shown()[1],
              "These catalog names could not be read and were not added:\r\nBarnard Star\r\nNonsense");
    // The two taken were already shown when the message came up.
    EXPECT_EQ(prompter_.shownRows, std::vector<int>{2});
}

TEST_F(CatalogFrameTest, AddWithNothingReadableLeavesAComponentWithoutNames) {
    frame_.SetStarBase(&Component());
    ClickAddAnswering("Barnard Star");
    // When nothing parses, no name set is created, so the component keeps having no names.
    EXPECT_FALSE(Component().HasNames());
    EXPECT_EQ(frame_.CatIDListBox->count(), 0);
    EXPECT_FALSE(Changed());
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    EXPECT_EQ(prompter_.Shown()[1], "These catalog names could not be read and were not added:\r\nBarnard Star");
}

// Regression: the Sun's record stores no names, so names added to it were lost on saving.
TEST_F(CatalogFrameTest, NothingCanBeAddedToTheSun) {
    auto sun = zbtest::ReadSystem(zbtest::kSunRecord);
    ASSERT_TRUE(sun->IsSun());
    // With the counter attached, any edit the frame made to the Sun would show up in Changed.
    sun->AttachCounterDeep(&counter_);
    // A use handler is set so that the frame is in use mode, the same mode the later switch to the
    // ordinary system runs in.
    frame_.SetUseHandler([](TCatalogIDEditFrame&) {});
    frame_.SetSystem(sun.get());
    EXPECT_FALSE(frame_.CatAddBtn->isEnabled());
    EXPECT_FALSE(frame_.AddIDList("Hip 1", false));
    // Reloading has to keep Add disabled for the Sun as well.
    frame_.ReloadIDs();
    EXPECT_FALSE(frame_.CatAddBtn->isEnabled());
    // The slot is called directly, which bypasses the disabled button; it still asks nothing and
    // adds nothing.
    frame_.CatAddBtnClick();  // even when reached without the button: no question asked
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_FALSE(sun->HasNames());
    // The record written back has to match the record read, byte for byte.
    EXPECT_EQ(zbtest::Written(*sun), zbtest::kSunRecord);
    EXPECT_FALSE(Changed());
    // Any other system takes identifiers.
    frame_.SetSystem(&system_);
    EXPECT_TRUE(frame_.CatAddBtn->isEnabled());
    EXPECT_TRUE(frame_.AddIDList("Hip 1", false));
    EXPECT_EQ(Rows(frame_.CatIDListBox), std::vector<std::string>{"Hip 1"});
}

TEST_F(CatalogFrameTest, AddIDListTakesLongNamesAndNamesTheUnreadableOnesAsAddDoes) {
    frame_.SetStarBase(&Component());
    // "(HIC)" is Hipparcos's own "Hip"; the text in parentheses is the catalogue.
    EXPECT_TRUE(frame_.AddIDList("Hipparcos Input Catalog (HIC) 87937, nonsense, Gliese Catalog (GJ) 699", true));
    EXPECT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Gl 699", "Hip 87937"}));
    EXPECT_TRUE(Changed());
    EXPECT_TRUE(frame_.AddIDList("LHS 57, Barnard Star, Ross 128", false));
    EXPECT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Gl 699", "Hip 87937", "LHS 57", "Ross 128"}));
    EXPECT_TRUE(Changed());
    // One refusal message per call, each naming only the entries refused in that call.
    EXPECT_EQ(prompter_.Shown(),
              (std::vector<std::string>{"These catalog names could not be read and were not added:\r\nnonsense",
                                        "These catalog names could not be read and were not added:\r\nBarnard Star"}));
    // Blank text adds nothing, returns false and counts no change.
    EXPECT_FALSE(frame_.AddIDList("  ", false));
    EXPECT_FALSE(Changed());
}

TEST_F(CatalogFrameTest, RemovingSelectsTheItemBeforeAndTheLastOneDisablesTheButtons) {
    // A use handler puts the frame in use mode, so the Use button takes part in the enabled checks
    // below.
    frame_.SetUseHandler([](TCatalogIDEditFrame&) {});
    // Steps refer to rows in this sorted order.
    ShowComponentWith("Hip 3, Gl 1, LHS 2");  // shown as Gl 1, Hip 3, LHS 2
    struct Step {
        int select;
        const char* removed;
        std::vector<std::string> left;
        int selectedAfter;  // -1: none
    };
    // The steps are chained: each begins from the list the previous step left behind.
    const Step steps[] = {
        {2, "LHS 2", {"Gl 1", "Hip 3"}, 1},  // the one before
        {0, "Gl 1", {"Hip 3"}, 0},           // the first: the new first
        {0, "Hip 3", {}, -1},
    };
    for (const Step& step : steps) {
        Select(step.select);
        EXPECT_TRUE(frame_.RemCatBtn->isEnabled()) << step.removed;
        EXPECT_TRUE(frame_.UseCatBtn->isEnabled()) << step.removed;
        EXPECT_EQ(frame_.RemoveSelectedID(), step.removed);
        EXPECT_TRUE(Changed()) << step.removed;
        EXPECT_EQ(Rows(frame_.CatIDListBox), step.left) << step.removed;
        std::string held;
        // Rebuilds the expected stored text from the expected rows, joined by ";", which is empty
        // once no rows remain.
        for (const std::string& id : step.left) held += (held.empty() ? "" : ";") + id;
        EXPECT_EQ(Component().GetNames()->IDsText(), held) << step.removed;
        const auto selected = frame_.CatIDListBox->selectedItems();
        // -1 stands for no selection, matching the steps' convention.
        EXPECT_EQ(selected.isEmpty() ? -1 : frame_.CatIDListBox->row(selected.front()), step.selectedAfter);
    }
    // Removing the last identifier leaves an empty name set in place rather than none.
    EXPECT_TRUE(Component().GetNames()->HasNoIDs());
    EXPECT_FALSE(frame_.RemCatBtn->isEnabled());
    EXPECT_FALSE(frame_.UseCatBtn->isEnabled());
    // Without a selection nothing is removed.
    EXPECT_EQ(frame_.RemoveSelectedID(), "");
    EXPECT_FALSE(Changed());
}

TEST_F(CatalogFrameTest, TheRemButtonRemovesTheSelectedIdentifier) {
    ShowComponentWith("Hip 3, Gl 1");
    // Row 1 is "Hip 3" because the list is sorted, so "Gl 1" is what remains.
    Select(1);
    QTest::mouseClick(frame_.RemCatBtn, Qt::LeftButton);
    EXPECT_EQ(Component().GetNames()->IDsText(), "Gl 1");
    EXPECT_TRUE(Changed());
}

TEST_F(CatalogFrameTest, SelectingWithTheKeyboardEnablesRemAsAClickDoes) {
    frame_.SetUseHandler([](TCatalogIDEditFrame&) {});
    ShowComponentWith("Hip 3, Gl 1");
    EXPECT_FALSE(frame_.RemCatBtn->isEnabled());
    // Focus is given and events are processed before the key press, because a key sent to an
    // unfocused list may not move the selection.
    frame_.CatIDListBox->setFocus();
    QApplication::processEvents();
    QTest::keyClick(frame_.CatIDListBox, Qt::Key_Down);
    ASSERT_EQ(frame_.CatIDListBox->selectedItems().size(), 1);
    EXPECT_TRUE(frame_.RemCatBtn->isEnabled());
    EXPECT_TRUE(frame_.UseCatBtn->isEnabled());
}

TEST_F(CatalogFrameTest, AnErrorInAHandlerIsShownAndTheFrameStaysUsable) {
    // The handler throws; the frame has to catch the error and show its text instead of letting it
    // escape.
    frame_.SetUseHandler([](TCatalogIDEditFrame&) { throw std::runtime_error("The name could not be set."); });
    ShowComponentWith("Hip 3");
    Select(0);
    QTest::mouseClick(frame_.UseCatBtn, Qt::LeftButton);
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"The name could not be set."});
    EXPECT_EQ(Rows(frame_.CatIDListBox), std::vector<std::string>{"Hip 3"});
    // After the error, Add is still enabled, so the frame can still be used.
    EXPECT_TRUE(frame_.CatAddBtn->isEnabled());
}

// A handler that fails after changing the names: the list shows them as the name set holds
// them, already when the failure is told.
TEST_F(CatalogFrameTest, AHandlerThatFailsPartWayShowsTheIdentifiersAsHeld) {
    // The handler changes the name set first and then throws, leaving the set changed.
    frame_.SetUseHandler([this](TCatalogIDEditFrame&) {
        ASSERT_TRUE(Component().NamesOrCreate().Add("Gl 1"));
        throw std::runtime_error("The name could not be set.");
    });
    ShowComponentWith("Hip 3");
    Select(0);
    QTest::mouseClick(frame_.UseCatBtn, Qt::LeftButton);
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"The name could not be set."});
    // Two rows were already shown when the error appeared, so the list was reloaded before the
    // message.
    EXPECT_EQ(prompter_.shownRows, std::vector<int>{2});
    EXPECT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Gl 1", "Hip 3"}));
}

TEST_F(CatalogFrameTest, UseModeAndMoveModeShowOnlyTheirOwnControl) {
    frame_.SetMoveHandler([](TCatalogIDEditFrame&) {});
    // The button is checked against the frame, while the menu item, being an action, is checked by
    // its own visible flag.
    EXPECT_FALSE(frame_.UseCatBtn->isVisibleTo(&frame_));
    EXPECT_TRUE(frame_.MoveID2Sys->isVisible());
    frame_.SetUseHandler([](TCatalogIDEditFrame&) {});
    EXPECT_TRUE(frame_.UseCatBtn->isVisibleTo(&frame_));
    EXPECT_FALSE(frame_.MoveID2Sys->isVisible());
    // In move mode a selection enables Rem but never Use.
    frame_.SetMoveHandler([](TCatalogIDEditFrame&) {});
    ShowComponentWith("Hip 3");
    Select(0);
    EXPECT_TRUE(frame_.RemCatBtn->isEnabled());
    EXPECT_FALSE(frame_.UseCatBtn->isEnabled());
}

TEST_F(CatalogFrameTest, UseHandsTheSelectedIdentifierWithItsCatalogueSpelledOut) {
    std::vector<std::string> used;
    // The long name is read from the sender when each click happens, so it reflects the row
    // selected at that moment.
    frame_.SetUseHandler([&](TCatalogIDEditFrame& sender) { used.push_back(sender.SelectedIDLongName()); });
    // SetSystem gives the frame the system itself, not one of its components.
    frame_.SetSystem(&system_);
    // Gl is Gliese and Wo is Woolley in the abbreviation table; Hip is not in it and stays.
    frame_.AddIDList("Gl 15 A, Hip 1475, GJ 9066", false);  // GJ above 9000 is Woolley's "Wo"
    ASSERT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Gl 15 A", "Hip 1475", "Wo 9066"}));
    // Each row is selected and then used, so the recorded names follow the list's sorted order.
    for (int row = 0; row < 3; ++row) {
        Select(row);
        QTest::mouseClick(frame_.UseCatBtn, Qt::LeftButton);
    }
    EXPECT_EQ(used, (std::vector<std::string>{"Gliese 15 A", "Hip 1475", "Woolley 9066"}));
}

TEST_F(CatalogFrameTest, AfterReloadingAnObjectWithoutNamesAddStaysOffUntilTheNextObject) {
    frame_.SetStarBase(&Component());
    EXPECT_TRUE(frame_.CatAddBtn->isEnabled());
    // Reloading an object that has no names turns Add off; only giving the frame an object again
    // turns it back on.
    frame_.ReloadIDs();
    EXPECT_FALSE(frame_.CatAddBtn->isEnabled());
    frame_.SetStarBase(&Component());
    EXPECT_TRUE(frame_.CatAddBtn->isEnabled());
}

TEST_F(CatalogFrameTest, ReloadShowsWhatTheNamesHoldNow) {
    ShowComponentWith("Hip 3");
    Select(0);
    // The name set is changed directly, so the list does not show the new identifier until it is
    // reloaded.
    Component().GetNames()->Add("LHS 57");
    frame_.ReloadIDs();
    EXPECT_EQ(Rows(frame_.CatIDListBox), (std::vector<std::string>{"Hip 3", "LHS 57"}));
    EXPECT_FALSE(frame_.RemCatBtn->isEnabled());  // the list was filled afresh: no selection
}

TEST_F(CatalogFrameTest, ThePopupActsOnTheItemUnderThePointer) {
    ShowComponentWith("Gl 551, Hip 70890");
    // Before any popup there is no popup item.
    EXPECT_EQ(frame_.PopupIndex(), -1);
    // Row 0 is selected first, so the test shows that the popup moves the selection to the row
    // under the pointer.
    Select(0);
    ASSERT_TRUE(frame_.CatalogPopupMenuPopup(RowPoint(1)));
    EXPECT_EQ(frame_.PopupIndex(), 1);
    EXPECT_EQ(frame_.PopupText(), "Hip 70890");
    // It also becomes the selection, which a move takes.
    EXPECT_EQ(frame_.CatIDListBox->currentRow(), 1);
    EXPECT_TRUE(frame_.CatIDListBox->item(1)->isSelected());
    // Over empty space there is no popup.
    EXPECT_FALSE(frame_.CatalogPopupMenuPopup(QPoint(5, frame_.CatIDListBox->viewport()->height() - 3)));
    EXPECT_EQ(frame_.PopupIndex(), -1);
}

TEST_F(CatalogFrameTest, CopySetsTheClipboardOnce) {
    ShowComponentWith("Gl 551, Hip 70890");
    ASSERT_TRUE(frame_.CatalogPopupMenuPopup(RowPoint(0)));
    frame_.CopyIDMI->trigger();
    // The clipboard records every write, so a single entry shows the text was set exactly once.
    EXPECT_EQ(clipboard_.set, std::vector<std::string>{"Gl 551"});
}

TEST_F(CatalogFrameTest, WebAndSimbadSearchesGoThroughTheBrowserWithTheSettingsAddresses) {
    ShowComponentWith("Gl 551, Hip 70890");
    frame_.SetWebSearchSettings({"Search", "https://search.example/find"});
    zb::SimbadSettings simbad;
    // An address with a port shows that the Simbad link is built from the settings, not from a
    // fixed host.
    simbad.serviceUrl = "https://simbad.example:8443";
    frame_.SetSimbadSettings(simbad);
    ASSERT_TRUE(frame_.CatalogPopupMenuPopup(RowPoint(0)));
    frame_.LaunchSearchID->trigger();
    frame_.LaunchSimbadID->trigger();
    ASSERT_EQ(browser_.opened.size(), 2u);
    // Written by hand: the blank as "+", the designation between two "%22", then "+star".
    EXPECT_EQ(browser_.opened[0], "https://search.example/find?q=%22Gl+551%22+star");
    // The expected link comes from the same builder, so only its prefix and encoding are checked
    // by hand below.
    EXPECT_EQ(browser_.opened[1], zb::MakeSimbadIDURL("Gl 551", simbad));
    // rfind with start position 0 matches only at the beginning, making this a starts-with test.
    EXPECT_EQ(browser_.opened[1].rfind("https://simbad.example:8443/", 0), 0u);
    // The Simbad link encodes the blank as %20, unlike the "+" used in the web search.
    EXPECT_NE(browser_.opened[1].find("Gl%20551"), std::string::npos);
    // Without a popup item the look-ups do nothing.
    frame_.CatalogPopupMenuPopup(QPoint(5, frame_.CatIDListBox->viewport()->height() - 3));
    frame_.LaunchSearchID->trigger();
    frame_.CopyIDMI->trigger();
    EXPECT_EQ(browser_.opened.size(), 2u);
    EXPECT_TRUE(clipboard_.set.empty());
}

// Moving an identifier from the component to its system.
class MoveTest : public CatalogFrameTest {
protected:
    // Each move request calls MoveSelectedIDTo with the fixture's system and records whether it
    // reported a move.
    MoveTest() {
        frame_.SetMoveHandler([this](TCatalogIDEditFrame& sender) { moved_.push_back(sender.MoveSelectedIDTo(system_)); });
    }
    // One result for each time the move handler ran.
    std::vector<bool> moved_;
};

TEST_F(MoveTest, AnIdentifierOfANewCatalogueMovesWithoutAQuestion) {
    ShowComponentWith("Gl 551 C, Hip 70890");
    ASSERT_TRUE(frame_.CatalogPopupMenuPopup(RowPoint(0)));
    // Triggering the menu item runs the move handler on the row the popup selected.
    frame_.MoveID2Sys->trigger();
    EXPECT_EQ(moved_, std::vector<bool>{true});
    EXPECT_TRUE(prompter_.Shown().empty());
    // The system had no names before, so it now holds just the moved identifier.
    EXPECT_EQ(system_.GetNames()->IDsText(), "Gl 551 C");
    EXPECT_EQ(Component().GetNames()->IDsText(), "Hip 70890");
    EXPECT_EQ(Rows(frame_.CatIDListBox), std::vector<std::string>{"Hip 70890"});
    EXPECT_TRUE(Changed());
}

// Regression: the identifier was taken from the component before the system got it, and the
// system's own identifier of that catalogue was replaced without asking.
TEST_F(MoveTest, ReplacingTheSystemsIdentifierIsAskedFirst) {
    // The exact question, with CRLF, asked when the system already holds an identifier of the same
    // catalogue.
    const std::string question = "The system already has the catalog name Gl 551.\r\nReplace it with Gl 551 C?";
    struct Case {
        bool yes;
        const char* systemAfter;
        const char* componentAfter;
    };
    // No comes first, then Yes; each case starts from fresh name sets, so neither depends on the
    // other.
    const Case cases[] = {
        {false, "Gl 551", "Gl 551 C;Hip 70890"},
        {true, "Gl 551 C", "Hip 70890"},
    };
    // Both name sets are freed and rebuilt, so each case begins with the system holding "Gl 551"
    // and the component its two identifiers.
    for (const Case& c : cases) {
        system_.FreeNames();
        ASSERT_TRUE(system_.NamesOrCreate().Add("Gl 551"));
        Component().FreeNames();
        ShowComponentWith("Gl 551 C, Hip 70890");
        moved_.clear();
        prompter_.Then(ScriptedPrompter::YesNo{c.yes});
        Select(0);
        // The slot is called directly, and the move takes the row selected just before.
        frame_.MoveID2SysClick();
        // The handler reports a move only when the answer was Yes.
        EXPECT_EQ(moved_, std::vector<bool>{c.yes});
        ASSERT_FALSE(prompter_.Shown().empty());
        EXPECT_EQ(prompter_.Shown().back(), question);
        EXPECT_EQ(system_.GetNames()->IDsText(), c.systemAfter) << c.yes;
        EXPECT_EQ(Component().GetNames()->IDsText(), c.componentAfter) << c.yes;
        // After No, the component keeps both rows; after Yes, only the one left behind.
        EXPECT_EQ(frame_.CatIDListBox->count(), c.yes ? 1 : 2);
        // Refusing counts no change; replacing counts one.
        EXPECT_EQ(Changed(), c.yes) << c.yes;
    }
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(MoveTest, TheSameIdentifierAlreadyInTheSystemOnlyLeavesTheComponent) {
    ASSERT_TRUE(system_.NamesOrCreate().Add("Hip 70890"));
    ShowComponentWith("Gl 551 C, Hip 70890");
    Select(1);
    // Reports a move even though the system's identifier is unchanged; the component alone loses
    // it.
    EXPECT_TRUE(frame_.MoveSelectedIDTo(system_));
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_EQ(system_.GetNames()->IDsText(), "Hip 70890");
    EXPECT_EQ(Component().GetNames()->IDsText(), "Gl 551 C");
}

TEST_F(MoveTest, NothingMovesWithoutASelectionOrIntoTheObjectItself) {
    ShowComponentWith("Hip 70890");
    // Without a selection, the move refuses before anything else.
    EXPECT_FALSE(frame_.MoveSelectedIDTo(system_));
    Select(0);
    // Moving into the frame's own object is refused, and neither name set changes.
    EXPECT_FALSE(frame_.MoveSelectedIDTo(Component()));
    EXPECT_EQ(Component().GetNames()->IDsText(), "Hip 70890");
    EXPECT_TRUE(system_.GetNames()->HasNoIDs());
    EXPECT_FALSE(Changed());
}

// The frame's changes reach the list's Gaia DR2 identifier map with no call from the frame's owner.
TEST(CatalogFrameList, AGaiaIdentifierAddedInTheFrameIsFoundByTheCatalogue) {
    // Runs outside the fixture, so it installs the tables itself.
    zbtest::InstallComponentTables();
    zb::Catalogue catalogue;
    zb::NoListView view;
    // The list is built over the catalogue, so the catalogue's Gaia look-ups see the identifiers
    // of the list's systems.
    zb::StarList list(catalogue, view);
    list.AddNewSystem(false);
    // The system just added is found at index 1 of the list.
    zb::StarSystem& system = *list.SystemAt(1);
    ScriptedPrompter prompter;
    FakeClipboard clipboard;
    FakeBrowser browser;
    // This frame is never shown; it is driven through slot calls alone, which need no item
    // geometry.
    TCatalogIDEditFrame frame(prompter, clipboard, browser);
    frame.SetStarBase(system.GetStar(1));
    // Barnard's Star in Gaia DR2 (Gaia Collaboration 2018).
    prompter.Then(ScriptedPrompter::Text{"Gaia DR2 4472832130942575872"});
    // The slot asks the queued question and adds the answer to the star's names.
    frame.CatAddBtnClick();
    EXPECT_TRUE(catalogue.GaiaDR2IDSet().Contains("4472832130942575872"));
    // The catalogue maps the identifier back to the name set of the star that received it, with no
    // extra call from the test.
    EXPECT_EQ(catalogue.GaiaDR2Holder(list, "4472832130942575872"), system.GetStar(1)->GetNames());
}

}  // namespace
