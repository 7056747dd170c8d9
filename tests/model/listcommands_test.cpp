// The System, Star and popup commands over a real list, with scripted answers and a record of
// the window steps they ask for.
#include "listcommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cluster.h"
#include "newlocation.h"
#include "newstar.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::ListCommands;
using zb::StarSystem;
using zbtest::ScriptedPrompter;

// Records the busy state at every message, so a message under the busy indicator shows.
class BusyAwarePrompter final : public ScriptedPrompter {
public:
    explicit BusyAwarePrompter(const bool& busy) : busy_(busy) {}
    void Inform(std::string_view message) override {
        busyAtMessage.push_back(busy_);
        ScriptedPrompter::Inform(message);
    }
    std::vector<bool> busyAtMessage;

private:
    const bool& busy_;
};

class ListCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    ListCommandsTest() {
        // The show records which system the window would show.
        frames_.onStep = [this](std::string_view step) {
            if (step != "show") {
                steps.emplace_back(step);
                return;
            }
            const StarSystem* s = list_.Proxy().System();
            steps.push_back("show " + std::to_string(s != nullptr ? s->GetID() : -1));
        };
        commands_.busy = [this](bool on) {
            ASSERT_NE(on, busy_) << "busy indicator switched twice the same way";
            busy_ = on;
        };
    }

    // Systems with ids 2..count+1 after the Sun, named "S<id>", each with one star.
    void AddSystems(int count) {
        for (int i = 0; i < count; ++i) {
            list_.AddNewSystem(false);
            StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
            ASSERT_TRUE(s.SetMainName("S" + std::to_string(s.GetID())));
        }
    }
    StarSystem& Current() { return *list_.Proxy().System(); }
    std::vector<int> ShownIDs() const {
        std::vector<int> ids;
        for (int i = 0; i < list_.ShownCount(); ++i) ids.push_back(list_.ShownSystem(i)->GetID());
        return ids;
    }
    void SelectID(int id) {
        const int row = list_.FindByID(id);
        ASSERT_GE(row, 0);
        list_.SetCurrent(row);
    }
    std::string LastShown() const { return prompter_.Shown().empty() ? "" : prompter_.Shown().back(); }

    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    bool busy_ = false;
    BusyAwarePrompter prompter_{busy_};
    zbtest::ScriptedEditFrames frames_;
    ListCommands commands_{list_, prompter_, frames_};
    std::vector<std::string> steps;
};

// ---- Deleting systems -----------------------------------------------------------------------

TEST_F(ListCommandsTest, DeleteSystemSparesTheFirstLineAndSelectsTheOneBeforeTheDeleted) {
    AddSystems(3);  // ids 1..4
    SelectID(1);
    commands_.DeleteSystem();
    EXPECT_EQ(ShownIDs(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list_.CurrentIndex(), 0);

    SelectID(3);  // the third line
    steps.clear();
    commands_.DeleteSystem();
    EXPECT_EQ(ShownIDs(), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list_.CurrentIndex(), 1);
    EXPECT_EQ(Current().GetID(), 2);
    // No commit: what the controls held for the deleted system goes with it; the frames let
    // it go before it is freed.
    EXPECT_EQ(steps, (std::vector<std::string>{"detach", "detach location", "show 2"}));
    EXPECT_FALSE(busy_);
    EXPECT_TRUE(prompter_.Shown().empty());
}

// The popup deletes the row under the pointer (a) against the selected row (b).
TEST_F(ListCommandsTest, PopupDeleteIndexTable) {
    struct Case {
        const char* what;
        int selected;  // b
        int popup;     // a
        std::vector<int> ids;
        int currentID;
        bool shown;
    };
    // Rows 0..4 hold ids 1..5; worked by hand from the rule: a < 1 or past the end does
    // nothing; the current system keeps its place after a removed earlier row, and the row
    // before becomes current when the current one is removed.
    const std::vector<Case> cases = {
        {"row after the selected", 2, 3, {1, 2, 3, 5}, 3, false},
        {"the selected row", 2, 2, {1, 2, 4, 5}, 2, true},
        {"a row before the selected", 3, 1, {1, 3, 4, 5}, 4, true},
        {"the selected last row", 4, 4, {1, 2, 3, 4}, 4, true},
        {"the first row", 2, 0, {1, 2, 3, 4, 5}, 3, false},
        {"no row under the pointer", 2, -1, {1, 2, 3, 4, 5}, 3, false},
        {"past the last row", 2, 5, {1, 2, 3, 4, 5}, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_.Reset();
        AddSystems(4);
        list_.SetCurrent(c.selected);
        steps.clear();
        commands_.DeleteShownSystem(c.popup);
        EXPECT_EQ(ShownIDs(), c.ids);
        EXPECT_EQ(Current().GetID(), c.currentID);
        EXPECT_EQ(!steps.empty(), c.shown);
        if (c.shown) {
            EXPECT_EQ(steps.back(), "show " + std::to_string(c.currentID));
        }
        EXPECT_FALSE(busy_);
    }
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(ListCommandsTest, PopupDeleteOfAnotherSystemTakesItOutOfItsClusters) {
    AddSystems(3);
    zb::ClusterList& clusters = catalogue_.Clusters();
    ASSERT_EQ(clusters.AddCluster("Hyades"), 1);
    const int at = 0;
    ASSERT_TRUE(clusters.At(at).AddMember(*list_.ShownSystem(2)));  // id 3
    ASSERT_TRUE(list_.ShownSystem(2)->InCluster("Hyades"));
    list_.SetCurrent(1);
    commands_.DeleteShownSystem(2);
    EXPECT_EQ(ShownIDs(), (std::vector<int>{1, 2, 4}));
    // Every system left is still reachable and none is a member any more.
    list_.ForEachSystem([](StarSystem& s) { EXPECT_FALSE(s.InCluster("Hyades")) << s.GetID(); });
    EXPECT_EQ(clusters.At(at).MemberCount(), 0);
}

// ---- Merging --------------------------------------------------------------------------------

TEST_F(ListCommandsTest, MergeValidityTable) {
    struct Case {
        const char* what;
        int source;
        int target;
        bool hideSource;
    };
    const std::vector<Case> refused = {
        {"no merge source", -1, 3, false},
        {"source is the target", 3, 3, false},
        {"the Sun as source", 1, 3, false},
        {"the Sun as target", 3, 1, false},
        {"the source hidden by a filter", 4, 3, true},
    };
    AddSystems(4);  // ids 2..5
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        list_.ShowAll();
        if (c.hideSource) {
            // Only the target and the Sun pass.
            list_.ApplyFilter([&c](const StarSystem& s) { return s.GetID() == c.target || s.IsSun(); });
        }
        SelectID(c.target);
        list_.SetMergeSource(c.source);
        const std::string before = list_.FileText();
        const std::size_t messages = prompter_.Shown().size();
        commands_.MergeIntoCurrent();
        ASSERT_EQ(prompter_.Shown().size(), messages + 1);
        EXPECT_EQ(LastShown(), "Cannot merge (Invalid source or target.");
        EXPECT_EQ(list_.FileText(), before);
        EXPECT_EQ(Current().GetID(), c.target);
    }
}

TEST_F(ListCommandsTest, AValidMergeMovesTheComponentsShowsTheTargetAndASecondMergeIsRefused) {
    AddSystems(4);  // ids 2..5
    SelectID(3);
    Current().AddBrownDwarf();
    ASSERT_EQ(Current().StarCount(), 2);
    commands_.SetMergeSource();
    EXPECT_EQ(list_.MergeSource(), 3);
    SelectID(5);
    steps.clear();
    commands_.MergeIntoCurrent();
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_EQ(ShownIDs(), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(Current().GetID(), 5);
    // One star of its own and the source's star and brown dwarf.
    EXPECT_EQ(Current().StarCount(), 3);
    EXPECT_TRUE(Current().IsStarBrownDwarf(3));
    EXPECT_EQ(list_.MergeSource(), -1);
    // Committed first, the page left both systems (the Sun shown), then the target shown.
    EXPECT_EQ(steps, (std::vector<std::string>{"commit", "show 1", "show 5"}));
    EXPECT_FALSE(busy_);

    commands_.MergeIntoCurrent();
    EXPECT_EQ(LastShown(), "Cannot merge (Invalid source or target.");
    EXPECT_EQ(Current().StarCount(), 3);
}

TEST_F(ListCommandsTest, SettingTheMergeSourceNeedsASystemOtherThanTheSun) {
    commands_.SetMergeSource();  // the Sun is current
    EXPECT_EQ(LastShown(), "There is no valid system to merge!");
    EXPECT_EQ(list_.MergeSource(), -1);
    // A filter that keeps nothing leaves no current system.
    list_.ApplyFilter([](const StarSystem&) { return false; });
    commands_.SetMergeSource();
    EXPECT_EQ(prompter_.Shown().size(), 2u);
    EXPECT_EQ(LastShown(), "There is no valid system to merge!");
}

// The merge source never names a system it was not set on: New and Open forget it, deleting
// its system clears it, and renumbering keeps it on the same system under its new id.
TEST_F(ListCommandsTest, TheMergeSourceNeverNamesAnUnrelatedSystem) {
    AddSystems(4);  // ids 2..5
    SelectID(5);
    commands_.SetMergeSource();
    SelectID(3);
    commands_.DeleteSystem();
    SelectID(4);
    commands_.DeleteSystem();  // ids 1, 2, 5 are left
    ASSERT_EQ(list_.MergeSource(), 5);
    list_.RenumberIDs();  // 5 becomes 3
    ASSERT_EQ(list_.MergeSource(), 3);
    EXPECT_EQ(list_.ShownSystem(list_.FindByID(3))->MainName(), "S5");

    // Its system deleted: no source, so a merge is refused.
    SelectID(3);
    commands_.DeleteSystem();
    EXPECT_EQ(list_.MergeSource(), -1);

    // New forgets it.
    SelectID(2);
    commands_.SetMergeSource();
    list_.Reset();
    EXPECT_EQ(list_.MergeSource(), -1);

    // Open forgets it: the file's system 42 is not the one chosen before.
    AddSystems(1);
    commands_.SetMergeSource();
    ASSERT_EQ(list_.MergeSource(), 2);
    list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
    EXPECT_EQ(list_.MergeSource(), -1);
}

// ---- A background job holding the list ----------------------------------------------------

TEST_F(ListCommandsTest, WhileAJobHoldsTheListDeletingMergingAndSplittingAreRefused) {
    AddSystems(3);  // ids 2..4
    SelectID(3);
    ASSERT_EQ(list_.Proxy().AddStar(), 2);  // component 2 selected
    list_.SetMergeSource(2);
    commands_.jobHoldsList = [] { return true; };
    const std::string before = list_.FileText();
    const std::string message = "A background job is using the star list. Wait for it to finish or stop it first.";
    struct Command {
        const char* what;
        std::function<void()> run;
    };
    const std::vector<Command> commandsRefused = {
        {"Delete System", [this] { commands_.DeleteSystem(); }},
        {"Delete This System", [this] { commands_.DeleteShownSystem(1); }},
        {"Merge into this System", [this] { commands_.MergeIntoCurrent(); }},
        {"Move Star to new System", [this] { commands_.MoveStarToNewSystem(); }},
        {"Remove Component", [this] { commands_.RemoveComponent(1); }},
    };
    for (const Command& c : commandsRefused) {
        SCOPED_TRACE(c.what);
        const std::size_t messages = prompter_.Shown().size();
        steps.clear();
        c.run();
        ASSERT_EQ(prompter_.Shown().size(), messages + 1);
        EXPECT_EQ(LastShown(), message);
        EXPECT_TRUE(steps.empty());
        EXPECT_EQ(list_.FileText(), before);
        EXPECT_EQ(Current().GetID(), 3);
    }
    for (bool busy : prompter_.busyAtMessage) EXPECT_FALSE(busy);

    // Once the job is over the same command runs.
    commands_.jobHoldsList = [] { return false; };
    commands_.DeleteShownSystem(1);
    EXPECT_EQ(ShownIDs(), (std::vector<int>{1, 3, 4}));
}

// ---- Read-outs ------------------------------------------------------------------------------

TEST_F(ListCommandsTest, DistanceReadOut) {
    // 1 pc = 3.26156378 ly, so 1000/p mas gives 3261.56378/p ly:
    //   100 mas: 32.6156 -> "32.616"; near 100 + 2x10 = 120: 27.1797 -> "27.18";
    //   far 100 - 2x10 = 80: 40.7695 -> "40.77".
    //   10 mas: 326.156 -> "326.156"; near 22: 148.253 -> "148.25"; far 10 - 12 < 0: "?Infinity?".
    struct Case {
        double parallax, error;
        std::string text;
    };
    const std::vector<Case> cases = {
        {100.0, 10.0,
         "The distance to Sol is : 32.616 ly.\r\nThe lower estimate is : 27.18 ly.\r\n"
         "The upper estimate is : 40.77 ly."},
        {10.0, 6.0,
         "The distance to Sol is : 326.156 ly.\r\nThe lower estimate is : 148.25 ly.\r\n"
         "The upper estimate is : ?Infinity? ly."},
    };
    AddSystems(1);
    for (const Case& c : cases) {
        ASSERT_TRUE(Current().GetLocation()->SetParallax(c.parallax, c.error));
        EXPECT_EQ(commands_.DistanceText().value_or("<none>"), c.text);
        commands_.ShowDistance();
        EXPECT_EQ(LastShown(), c.text);
    }
}

TEST_F(ListCommandsTest, PositionReadOutsAndTheSun) {
    AddSystems(1);
    // 123.456789 deg and -45.5 deg to five decimals.
    ASSERT_TRUE(Current().GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 123.456789, -45.5));
    EXPECT_EQ(commands_.DegreesText().value_or("<none>"),
              "The position in decimal degrees is \r\n RA : 123.45679\u00B0\r\nDec : -45.50000\u00B0");
    // 123.456789 / 15 = 8.2304526 h = 8 h 13 min 49.63 s.
    const std::string j2000 = commands_.J2000Text().value_or("<none>");
    EXPECT_EQ(j2000.rfind("RA  : 08 13 49.63\r\nDec : -45 30 00", 0), 0u) << j2000;
    const std::string galactic = commands_.GalacticText().value_or("<none>");
    EXPECT_EQ(galactic.rfind("The Galactic co-ordinates are : \r\nLat : ", 0), 0u) << galactic;
    const std::string uvw = commands_.SpaceVelocitiesText().value_or("<none>");
    EXPECT_EQ(uvw.rfind("Space Velocities are : \r\nRight-handed: U: ", 0), 0u) << uvw;
    EXPECT_NE(uvw.find("\r\nLeft-handed: U: "), std::string::npos) << uvw;

    // The Sun: the position read-outs say why they show nothing; it has no location for the
    // others, which show nothing.
    SelectID(1);
    EXPECT_EQ(commands_.DegreesText().value_or("<none>"), "Not applicable for the Sun.");
    EXPECT_EQ(commands_.J2000Text().value_or("<none>"), "Not applicable for the Sun.");
    EXPECT_FALSE(commands_.DistanceText().has_value());
    EXPECT_FALSE(commands_.SpaceVelocitiesText().has_value());
    EXPECT_FALSE(commands_.GalacticText().has_value());
    commands_.ShowDegrees();
    commands_.ShowJ2000();
    commands_.ShowGalactic();
    commands_.ShowSpaceVelocities();
    commands_.ShowDistance();
    EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{"Not applicable for the Sun.", "Not applicable for the Sun."}));
    // Each message came with the busy indicator off, and it is off at the end.
    EXPECT_EQ(prompter_.busyAtMessage, (std::vector<bool>{false, false}));
    EXPECT_FALSE(busy_);
}

// ---- Bookmarks ------------------------------------------------------------------------------

TEST_F(ListCommandsTest, BookmarksSetAndGo) {
    AddSystems(3);  // ids 2..4
    SelectID(3);
    commands_.SetBookmark(0);
    SelectID(4);
    commands_.SetBookmark(1);
    SelectID(2);
    steps.clear();
    commands_.GotoBookmark(0);
    EXPECT_EQ(Current().GetID(), 3);
    EXPECT_EQ(steps, (std::vector<std::string>{"commit", "show 3"}));
    commands_.GotoBookmark(1);
    EXPECT_EQ(Current().GetID(), 4);
    // A bookmarked system hidden by a filter cannot be reached: nothing changes.
    list_.ApplyFilter([](const StarSystem& s) { return s.GetID() != 3; });
    SelectID(2);
    steps.clear();
    commands_.GotoBookmark(0);
    EXPECT_EQ(Current().GetID(), 2);
    EXPECT_EQ(steps, (std::vector<std::string>{"commit"}));
}

// ---- New system -----------------------------------------------------------------------------

TEST_F(ListCommandsTest, NewSystemCommitsAddsTheNextIdAndShowsIt) {
    AddSystems(2);  // ids 2, 3
    steps.clear();
    commands_.NewSystem();
    EXPECT_EQ(Current().GetID(), 4);
    EXPECT_EQ(Current().StarCount(), 1);
    EXPECT_FALSE(Current().IsStarBrownDwarf(1));
    EXPECT_EQ(steps, (std::vector<std::string>{"commit", "show 4"}));
}

// ---- The Star menu --------------------------------------------------------------------------

TEST_F(ListCommandsTest, StarMenuEnabledStateTable) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        // add, add BD, insert, change to BD, remove, move to new system, catalogue names
        std::vector<bool> expected;
    };
    const std::vector<Case> cases = {
        {"the Sun", [this] { SelectID(1); }, {false, false, false, false, false, false, false}},
        {"one star", [this] { SelectID(2); }, {true, true, true, true, false, false, true}},
        {"first of two", [this] { SelectID(3); }, {true, true, true, true, true, false, true}},
        {"second of two, a brown dwarf", [this] { SelectID(3); list_.Proxy().SelectStar(2); },
         {true, true, true, false, true, true, true}},
        {"second of three, a star", [this] { SelectID(4); list_.Proxy().SelectStar(2); },
         {true, true, true, true, true, true, true}},
        {"nothing selected", [this] { list_.ApplyFilter([](const StarSystem&) { return false; }); },
         {false, false, false, false, false, false, false}},
    };
    AddSystems(3);  // 2: one star; 3: star and brown dwarf; 4: three stars
    SelectID(3);
    Current().AddBrownDwarf();
    ASSERT_EQ(Current().StarCount(), 2);
    SelectID(4);
    Current().AddStar();
    ASSERT_EQ(Current().StarCount(), 2);
    Current().AddStar();
    ASSERT_EQ(Current().StarCount(), 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        const ListCommands::StarMenuState s = commands_.StarMenu();
        EXPECT_EQ((std::vector<bool>{s.addStar, s.addBrownDwarf, s.insertStar, s.changeToBrownDwarf, s.removeStar,
                                     s.starToSystem, s.addCatalogNames}),
                  c.expected);
    }
}

TEST_F(ListCommandsTest, SystemMenuStatesAndNoIdentifierCommandForTheSun) {
    AddSystems(2);
    SelectID(1);
    ListCommands::SystemMenuState s = commands_.SystemMenu();
    EXPECT_FALSE(s.setMergeSource);
    EXPECT_FALSE(s.mergeInto);
    EXPECT_FALSE(s.addCatalogs);
    // Neither identifier command asks anything for the Sun (the script is empty: a question
    // would throw).
    int added = 0;
    commands_.AddCatalogs([&](const std::string&) { ++added; });
    commands_.AddCatalogNames([&](const std::string&) { ++added; });
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(prompter_.Shown().empty());

    SelectID(2);
    s = commands_.SystemMenu();
    EXPECT_TRUE(s.setMergeSource);
    EXPECT_FALSE(s.mergeInto);  // no merge source yet
    EXPECT_TRUE(s.addCatalogs);
    list_.SetMergeSource(3);
    EXPECT_TRUE(commands_.SystemMenu().mergeInto);

    std::vector<std::string> texts;
    prompter_.Then(ScriptedPrompter::Text{"Gliese 15 A"}).Then(ScriptedPrompter::Text{std::nullopt});
    commands_.AddCatalogs([&](const std::string& text) { texts.push_back(text); });
    commands_.AddCatalogNames([&](const std::string& text) { texts.push_back(text); });  // cancelled
    EXPECT_EQ(texts, std::vector<std::string>{"Gliese 15 A"});
    EXPECT_EQ(prompter_.Shown(),
              (std::vector<std::string>{"Please enter a list of catalog designations, ULVO style, separated by commas.",
                                        "Please enter a list of catalog designations, separated by commas."}));
}

TEST_F(ListCommandsTest, ComponentLabelsAfterInsertSwapChangeAndRemove) {
    AddSystems(1);
    commands_.AddStar(false);
    commands_.AddStar(true);
    EXPECT_EQ(commands_.ComponentLabels(), (std::vector<std::string>{"Star 1", "Star 2", "Brown Dwarf 3"}));

    // Insert on the second of three: four tabs, the new star second and selected.
    list_.Proxy().SelectStar(2);
    zb::NewStarBase* formerSecond = Current().GetStar(2);
    commands_.InsertStar();
    EXPECT_EQ(commands_.ComponentLabels(), (std::vector<std::string>{"Star 1", "Star 2", "Star 3", "Brown Dwarf 4"}));
    EXPECT_EQ(list_.Proxy().StarIndex(), 2);
    EXPECT_EQ(Current().GetStar(3), formerSecond);

    // Swap a star with the brown dwarf after it.
    list_.Proxy().SelectStar(3);
    commands_.SwapWithNext();
    EXPECT_EQ(commands_.ComponentLabels(), (std::vector<std::string>{"Star 1", "Star 2", "Brown Dwarf 3", "Star 4"}));
    EXPECT_EQ(list_.Proxy().StarIndex(), 3);
    // At the last component the swap changes nothing.
    list_.Proxy().SelectStar(4);
    commands_.SwapWithNext();
    EXPECT_EQ(commands_.ComponentLabels(), (std::vector<std::string>{"Star 1", "Star 2", "Brown Dwarf 3", "Star 4"}));

    // Change the second, a star, to a brown dwarf.
    list_.Proxy().SelectStar(2);
    commands_.ChangeToBrownDwarf();
    EXPECT_EQ(commands_.ComponentLabels(),
              (std::vector<std::string>{"Star 1", "Brown Dwarf 2", "Brown Dwarf 3", "Star 4"}));
    EXPECT_EQ(list_.Proxy().StarIndex(), 2);
    EXPECT_EQ(list_.Proxy().CurrentStarAsStar(), nullptr);

    // Remove the third tab's component: the first becomes current.
    commands_.RemoveComponent(2);
    EXPECT_EQ(commands_.ComponentLabels(), (std::vector<std::string>{"Star 1", "Brown Dwarf 2", "Star 3"}));
    EXPECT_EQ(list_.Proxy().StarIndex(), 1);
    commands_.RemoveComponent(2);
    commands_.RemoveComponent(1);
    EXPECT_EQ(commands_.ComponentLabels(), std::vector<std::string>{"Star 1"});
    // The only component stays.
    commands_.RemoveComponent(0);
    EXPECT_EQ(Current().StarCount(), 1);
}

// Every component command saves the frames and lets them go of the component before the
// component changes, and shows the components afterwards.
TEST_F(ListCommandsTest, ComponentCommandsSaveAndDetachTheFramesFirst) {
    AddSystems(1);
    Current().AddStar();
    ASSERT_EQ(Current().StarCount(), 2);
    struct Case {
        const char* what;
        std::function<void()> run;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"add star", [this] { commands_.AddStar(false); }, {"save", "detach", "components"}},
        {"change to brown dwarf", [this] { commands_.ChangeToBrownDwarf(); }, {"save", "detach", "components"}},
        {"insert", [this] { commands_.InsertStar(); }, {"save", "detach", "components"}},
        // These two may change the system's names or constellation: the whole system is shown.
        {"remove", [this] { commands_.RemoveComponent(3); }, {"commit", "detach", "show 2"}},
        {"swap the first", [this] { commands_.SwapWithNext(); }, {"commit", "detach", "detach location", "show 2"}},
        {"swap the second", [this] { list_.Proxy().SelectStar(2); commands_.SwapWithNext(); },
         {"save", "detach", "components"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        steps.clear();
        c.run();
        EXPECT_EQ(steps, c.steps);
    }
}

TEST_F(ListCommandsTest, MoveStarToNewSystemTakesTheNextFreeId) {
    AddSystems(2);  // ids 2, 3
    SelectID(2);
    commands_.DeleteSystem();  // id 2 gone; the highest id handed out is still 3
    SelectID(3);
    Current().AddStar();
    ASSERT_EQ(Current().StarCount(), 2);
    Current().AddBrownDwarf();
    ASSERT_EQ(Current().StarCount(), 3);
    zb::NewStarBase* third = Current().GetStar(3);
    ASSERT_TRUE(third->SetSpectralType("T5"));
    // Not from the first component.
    commands_.MoveStarToNewSystem();
    EXPECT_EQ(Current().GetID(), 3);
    EXPECT_EQ(Current().StarCount(), 3);

    list_.Proxy().SelectStar(3);
    steps.clear();
    commands_.MoveStarToNewSystem();
    EXPECT_EQ(ShownIDs(), (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(Current().GetID(), 4);
    ASSERT_EQ(Current().StarCount(), 1);
    EXPECT_TRUE(Current().IsStarBrownDwarf(1));
    EXPECT_EQ(Current().GetStar(1)->GetSpectralType(), "T5");
    EXPECT_EQ(list_.ShownSystem(list_.FindByID(3))->StarCount(), 2);
    EXPECT_EQ(steps.front(), "commit");
    EXPECT_EQ(steps.back(), "show 4");
}

}  // namespace
