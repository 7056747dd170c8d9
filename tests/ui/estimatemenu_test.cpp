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

// Component B of the triple (id 42) is a brown dwarf: the items that work on stars but stay
// enabled for it say why they did nothing instead of asking for input or changing the component.
TEST_F(EstimateMenuTest, StarOnlyItemsEnabledForABrownDwarfSayWhyNothingWasDone) {
    Select(42);
    list_.Proxy().SelectStar(2);
    ASSERT_TRUE(list_.Proxy().CurrentStar()->IsBrownDwarf());
    struct Case {
        const char* item;
        std::string message;
    };
    const Case cases[] = {
        {"SDSSMagEntryMI",
         "The current component is a brown dwarf. SDSS magnitudes are converted to B, V, Rc and Ic for stars only, so "
         "nothing was done."},
        {"MagSplitG_MI",
         "The current component is a brown dwarf. Combined magnitudes are split by Gaia G for stars only, so nothing "
         "was done."},
        // In the Gaia submenu, which is open for a brown dwarf with a Gaia G.
        {"MI_GTycRI",
         "The current component is a brown dwarf. Rc and Ic are estimated from Tycho-2 Vt and Gaia G for stars only, "
         "so nothing was done."},
        {"MI_GVtBV",
         "The current component is a brown dwarf. B and V are estimated from Tycho-2 Vt and Gaia G for stars only, so "
         "nothing was done."},
    };
    const bool modified = list_.IsModified();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_TRUE(rig_.Enabled(rig_.menus.ToolsMenu, c.item));
        const std::size_t before = prompter_.Shown().size();
        rig_.Item(c.item)->trigger();  // an input box would fail: nothing is scripted
        ASSERT_EQ(prompter_.Shown().size(), before + 1);
        EXPECT_EQ(prompter_.Shown().back(), c.message);
    }
    EXPECT_EQ(list_.IsModified(), modified);
    EXPECT_TRUE(hooks_.shown.empty());
}

// The item is always enabled: on the Sun, which has no star to split, it says so too.
TEST_F(EstimateMenuTest, SplitWithoutAStarSaysSo) {
    Select(1);
    rig_.Item("MagSplitG_MI")->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Could not split magnitudes!"});
    EXPECT_TRUE(hooks_.shown.empty());
}

TEST_F(EstimateMenuTest, SplitWithoutAPartnerSaysSo) {
    Select(57);
    rig_.Item("MagSplitG_MI")->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Could not split magnitudes!"});
}

}  // namespace
