// The estimate items of the Tools menu over the sample list (the Sun, id 1; Proxima
// Centauri, id 57): captions, the input boxes, and the main window showing the system again
// only after a change (their enabled states are the Tools menu opener's: datamenus_test).
#include "estimatemenu.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "menu_test_helpers.h"
#include "newstar.h"
#include "session.h"
#include "starlistmodel.h"
#include "starproxy.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;

class EstimateMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    EstimateMenuTest() {
        model_.SetSource(&list_);
        list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
    }
    void Select(int id) {
        for (int i = 0; i < list_.ShownCount(); ++i)
            if (list_.ShownSystem(i)->GetID() == id) list_.SetCurrent(i);
        ASSERT_EQ(list_.Proxy().System()->GetID(), id);
    }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    uitest::FakeMainWindow hooks_{list_};
    ScriptedPrompter prompter_;
    QMenu tools_;
    EstimateMenu menu_{&tools_, list_, prompter_, hooks_};
};

TEST_F(EstimateMenuTest, ItemsAndSubmenusInOrder) {
    QStringList captions;
    for (QAction* item : tools_.actions()) captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions, (QStringList{"Guess Spectra...", "-", "Enter APASS Magnitudes...", "Enter SDSS Magnitudes...",
                                     "Enter Tycho-2 Magnitudes...", "Split Mags using DR2 G",
                                     "Estimate Mags using Gaia DR2", "Estimate Magnitudes Misc...",
                                     "Estimate WD TEff...", "-"}));
    QStringList misc;
    for (QAction* item : menu_.FluxEstSubMenu->actions()) misc << item->text();
    EXPECT_EQ(misc, (QStringList{"Estimate VRI using UCAC...", QString::fromUtf8("Estimate VRI using CMC r\u2019..."),
                                 "Estimate VRI using Skymapper...", "Estimate JHK with PanSTARRS..."}));
    EXPECT_EQ(menu_.MI_EstUGaia->actions().size(), 7);
    EXPECT_EQ(menu_.EstWDTeff->actions().size(), 4);
}

TEST_F(EstimateMenuTest, EmptyAnswerEndsWithoutACommand) {
    Select(57);
    prompter_.Then(ScriptedPrompter::Text{"   "});
    menu_.EstBVUCACMI->trigger();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    ASSERT_EQ(prompter_.Shown().size(), 1u);  // only the input box
    EXPECT_TRUE(hooks_.shown.empty());
}

TEST_F(EstimateMenuTest, TychoEntryOnYesShowsTheSystemAgain) {
    Select(57);
    prompter_.Then(ScriptedPrompter::Text{"12.0 11.5"}).Then(ScriptedPrompter::YesNo{true});
    menu_.Tycho2MagMI->trigger();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
    EXPECT_EQ(hooks_.shown, std::vector<int>{57});
    EXPECT_NE(list_.Proxy().CurrentStar()->Notes().find("BV converted from Tycho-2."), std::string::npos);

    // No: nothing shown again.
    prompter_.Then(ScriptedPrompter::Text{"12.0 11.5"}).Then(ScriptedPrompter::YesNo{false});
    menu_.Tycho2MagMI->trigger();
    EXPECT_EQ(hooks_.shown.size(), 1u);
}

TEST_F(EstimateMenuTest, GuessSpectraWithoutAStarSaysSo) {
    Select(1);
    menu_.GuessSpectraMI->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Unable to guess spectra!"});
    EXPECT_TRUE(hooks_.shown.empty());
}

TEST_F(EstimateMenuTest, SplitWithoutAPartnerSaysSo) {
    Select(57);
    menu_.MagSplitG_MI->trigger();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"Could not split magnitudes!"});
}

}  // namespace
