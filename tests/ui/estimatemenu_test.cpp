// The estimate items of the Tools menu over the sample list (the Sun, id 1; Proxima
// Centauri, id 57): the input boxes, and the main window showing the system again only after a
// change (their places and enabled states are the menu table's: datamenus_test).
#include "estimatemenu.h"

#include <QAction>

#include <gtest/gtest.h>

#include "../outside/scripted_simbad.h"
#include "data_menu_test.h"
#include "menu_test_helpers.h"
#include "newstar.h"
#include "session.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

class EstimateMenuTest : public uitest::DataMenuTest<ScriptedPrompter> {
protected:
    EstimateMenuTest() { list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2")); }
};

TEST_F(EstimateMenuTest, EmptyAnswerEndsWithoutACommand) {
    Select(57);
    prompter_.Then(ScriptedPrompter::Text{"   "});
    rig_.Item("EstBVUCACMI")->trigger();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    ASSERT_EQ(prompter_.Shown().size(), 1u);  // only the input box
    EXPECT_TRUE(hooks_.shown.empty());
}

TEST_F(EstimateMenuTest, TychoEntryOnYesShowsTheSystemAgain) {
    Select(57);
    prompter_.Then(ScriptedPrompter::Text{"12.0 11.5"}).Then(ScriptedPrompter::YesNo{true});
    rig_.Item("Tycho2MagMI")->trigger();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    EXPECT_EQ(hooks_.shown, std::vector<int>{57});
    EXPECT_NE(list_.Proxy().CurrentStar()->Notes().find("BV converted from Tycho-2."), std::string::npos);

    // No: nothing shown again.
    prompter_.Then(ScriptedPrompter::Text{"12.0 11.5"}).Then(ScriptedPrompter::YesNo{false});
    rig_.Item("Tycho2MagMI")->trigger();
    EXPECT_EQ(hooks_.shown.size(), 1u);
}

TEST_F(EstimateMenuTest, GuessSpectraWithoutAStarSaysSo) {
    Select(1);
    rig_.Item("GuessSpectraMI")->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Unable to guess spectra!"});
    EXPECT_TRUE(hooks_.shown.empty());
}

TEST_F(EstimateMenuTest, SplitWithoutAPartnerSaysSo) {
    Select(57);
    rig_.Item("MagSplitG_MI")->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Could not split magnitudes!"});
}

}  // namespace
