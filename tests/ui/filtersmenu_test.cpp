// The Filters menu over the sample list (the Sun, id 1; "Test Triple", id 42, 11.40 ly away;
// Proxima Centauri, id 57, 4.244 ly away): the items, the questions and how their answers are
// read, the check marks, and what the main window is asked to show.
#include "filtersmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <functional>

#include "menu_test_helpers.h"
#include "session.h"
#include "starlist_estimates.h"
#include "starlistmodel.h"
#include "test_support.h"

namespace {

using zbtest::ScriptedPrompter;
using Ids = std::vector<int>;

const Ids kAll = {1, 42, 57};

class FiltersMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    FiltersMenuTest() {
        model_.SetSource(&list_);
        list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
    }
    // The items carrying a check mark, by object name.
    QStringList Checked() const {
        QStringList names;
        for (QAction* item : menu_.Menu->actions())
            if (item->isChecked()) names << item->objectName();
        return names;
    }

    StarListModel model_;
    zb::Session session_{model_};
    zb::StarList& list_ = session_.List();
    uitest::FakeMainWindow hooks_{list_};
    zbtest::ScriptedPrompter prompter_;
    QMenuBar bar_;
    FiltersMenu menu_{&bar_, list_, prompter_, hooks_};
};

TEST_F(FiltersMenuTest, ItemsInOrder) {
    ASSERT_EQ(bar_.actions().size(), 1);
    EXPECT_EQ(bar_.actions()[0]->text(), QStringLiteral("Filters"));
    QStringList captions;
    for (QAction* item : menu_.Menu->actions()) captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(captions, (QStringList{"Remove Filters", "-", "Unknown Spectra", "Luminosity Problems",
                                     "Unresolved Binaries", "Unknown Mass Brown Dwarfs", "Zero Radial Velocity",
                                     "Radial Velocity > 150", "Parallax Uncertian", "Has Problems",
                                     "Missing Gaia DR2 ID", "Differing Epochs", "Internal ID Duplicates",
                                     "Large Internal Distance...", "Gaia V disagrees...", "-",
                                     "Close to this System...", "Few Catalog Names...",
                                     "Search Spectral Classification...", "Search Notes...",
                                     "Search Parallax Source...", "-", "No Associated Cluster"}));
    EXPECT_FALSE(menu_.RemoveFilters1->isCheckable());
    ASSERT_EQ(menu_.FilterItems().size(), 19u);
    for (QAction* item : menu_.FilterItems()) EXPECT_TRUE(item->isCheckable()) << item->objectName().toStdString();
    EXPECT_EQ(menu_.FewCatalogNames1->objectName(), QStringLiteral("FewCatalogNames1"));
}

// Each item without a question runs its list filter: the view is the one the list's own
// operation makes on the same list, only that item is checked, and the first system is shown.
TEST_F(FiltersMenuTest, ItemsWithoutAQuestionRunTheirListFilter) {
    struct Case {
        QAction* FiltersMenu::*item;
        std::function<void(zb::StarList&)> filter;
    };
    const std::vector<Case> cases = {
        {&FiltersMenu::BadSpectraMI, [](zb::StarList& l) { l.FilterUnknownSpectra(); }},
        {&FiltersMenu::LuminosityProbMI, [](zb::StarList& l) { l.FilterLuminosityProblems(); }},
        {&FiltersMenu::UnresBinaryMI, [](zb::StarList& l) { l.FilterUnresolvedBinaries(); }},
        {&FiltersMenu::BrownDwarfZMMI, [](zb::StarList& l) { l.FilterUnknownMassBrownDwarfs(); }},
        {&FiltersMenu::ZeroRadialVelocity1, [](zb::StarList& l) { l.FilterZeroRadialVelocity(); }},
        {&FiltersMenu::LargeRVMI, [](zb::StarList& l) { l.FilterLargeRadialVelocity(); }},
        {&FiltersMenu::LocationUncertian1, [](zb::StarList& l) { l.FilterParallaxUncertain(); }},
        {&FiltersMenu::HasProbMI, [](zb::StarList& l) { l.FilterHasProblems(); }},
        {&FiltersMenu::NonDr2PlxMI, [](zb::StarList& l) { l.FilterMissingGaiaDR2ID(); }},
        {&FiltersMenu::DiffEpochMI, [](zb::StarList& l) { l.FilterDifferingEpochs(); }},
        {&FiltersMenu::IntDupMI, [](zb::StarList& l) { l.FilterInternalIDDuplicates(); }},
        {&FiltersMenu::NoAssociatedCluster1, [](zb::StarList& l) { l.FilterNoCluster(); }},
    };
    for (const Case& c : cases) {
        QAction* item = menu_.*c.item;
        SCOPED_TRACE(item->text().toStdString());
        list_.ShowAll();
        c.filter(list_);
        const Ids expected = uitest::ShownIDs(list_);
        list_.ShowAll();
        const std::size_t shows = hooks_.shown.size();
        const int commits = hooks_.commits;
        item->trigger();
        // The user's pending edits are written before the view changes.
        EXPECT_EQ(hooks_.commits, commits + 1);
        EXPECT_EQ(uitest::ShownIDs(list_), expected);
        EXPECT_EQ(Checked(), QStringList{item->objectName()});
        ASSERT_EQ(hooks_.shown.size(), shows + 1);
        EXPECT_EQ(hooks_.shown.back(), expected.empty() ? -1 : expected.front());
    }
    EXPECT_TRUE(prompter_.Shown().empty());
}

// Items with a question: what is asked, how the answer is read, and what passes. Distances
// from the Sun are 3.26156 ly / parallax in arcseconds: Proxima 3.26156 / 0.7685 = 4.244 ly,
// the triple 3.26156 / 0.286 = 11.40 ly. The triple's component C lies 30.7" and 0.00122 pc
// (1/0.2859 - 1/0.2860 arcsec) from the system's position at 3.497 pc, so
// sqrt((3.497 * 30.7 / 206265)^2 + 0.00122^2) = 0.00134 pc = 0.0044 ly from it.
// Catalogue designations: the Sun none, the triple one ("Gl 820"), Proxima two.
TEST_F(FiltersMenuTest, ItemsWithAQuestionReadTheirAnswer) {
    const std::string notValid = "The value entered is not valid.";
    const std::string tooBad = "The value entered is not valid. Too Bad.";
    const std::string empty = "The value entered is empty!";
    const std::string internal = "Enter the minimum internal distance between system components (in LY).";
    const std::string gaiaV = "Enter the min difference between the V mag and the Gaia estimated V mag";
    const std::string close = "Enter the maximum distance in Light Years from the current system.";
    const std::string few = "Enter the maximum number of category designations.";
    const std::string spectra = "Enter a string to find in the spectra: ";
    const std::string notes = "Enter a string to find in System/Star notes: ";
    const std::string source = "Enter a string to find in the parallax source: ";
    struct Case {
        QAction* FiltersMenu::*item;
        std::optional<std::string> answer;  // nothing: cancelled
        std::string prompt;
        std::string message;  // empty: accepted (or cancelled)
        Ids shown;
    };
    const std::vector<Case> cases = {
        {&FiltersMenu::HiIntDistFMI, "0.2", internal, "", {}},
        {&FiltersMenu::HiIntDistFMI, " 0.004 ", internal, "", {42}},
        {&FiltersMenu::HiIntDistFMI, "0.005", internal, "", {}},
        {&FiltersMenu::HiIntDistFMI, "0", internal, notValid, kAll},
        {&FiltersMenu::HiIntDistFMI, "abc", internal, notValid, kAll},
        {&FiltersMenu::HiIntDistFMI, "0,2", internal, notValid, kAll},
        {&FiltersMenu::HiIntDistFMI, std::nullopt, internal, "", kAll},
        // No system of the list has Gaia magnitudes, so none can disagree.
        {&FiltersMenu::GVmagDiffFMI, "0.2", gaiaV, "", {}},
        {&FiltersMenu::GVmagDiffFMI, "-0.2", gaiaV, notValid, kAll},
        {&FiltersMenu::GVmagDiffFMI, "", gaiaV, notValid, kAll},
        {&FiltersMenu::ClosetothisSystem1, "10", close, "", {1, 57}},
        {&FiltersMenu::ClosetothisSystem1, "12", close, "", kAll},
        {&FiltersMenu::ClosetothisSystem1, "4", close, "", {1}},
        {&FiltersMenu::ClosetothisSystem1, "0", close, tooBad, kAll},
        {&FiltersMenu::ClosetothisSystem1, "10 ly", close, tooBad, kAll},
        {&FiltersMenu::FewCatalogNames1, "1", few, "", {1, 42}},
        {&FiltersMenu::FewCatalogNames1, "2", few, "", kAll},
        {&FiltersMenu::FewCatalogNames1, "2.5", few, tooBad, kAll},
        {&FiltersMenu::FewCatalogNames1, "0", few, tooBad, kAll},
        {&FiltersMenu::FewCatalogNames1, "x", few, tooBad, kAll},
        {&FiltersMenu::HasSpectralType1, "M5", spectra, "", {57}},
        {&FiltersMenu::HasSpectralType1, " K7V ", spectra, "", {42}},
        {&FiltersMenu::HasSpectralType1, "   ", spectra, tooBad, kAll},
        {&FiltersMenu::HasSpectralType1, std::nullopt, spectra, "", kAll},
        {&FiltersMenu::SearchNotesMI, "Closest", notes, "", {57}},
        {&FiltersMenu::SearchNotesMI, "wide pair", notes, "", {42}},
        {&FiltersMenu::SearchNotesMI, "  ", notes, empty, kAll},
        // No system names a parallax source.
        {&FiltersMenu::SearchPlxSrcMI, "Gaia", source, "", {}},
        {&FiltersMenu::SearchPlxSrcMI, "", source, empty, kAll},
    };
    for (const Case& c : cases) {
        QAction* item = menu_.*c.item;
        SCOPED_TRACE(item->text().toStdString() + " <- " + c.answer.value_or("<cancel>"));
        // Every case starts from all systems and no mark.
        menu_.RemoveFilters1->trigger();
        menu_.UncheckFilterItems();
        const std::size_t shown = prompter_.Shown().size();
        const std::size_t shows = hooks_.shown.size();
        prompter_.Then(ScriptedPrompter::Text{c.answer});
        item->trigger();
        ASSERT_TRUE(prompter_.ScriptUsedUp());
        ASSERT_GT(prompter_.Shown().size(), shown);
        EXPECT_EQ(prompter_.Shown()[shown], c.prompt);
        EXPECT_EQ(uitest::ShownIDs(list_), c.shown);
        const bool accepted = c.answer && c.message.empty();
        if (!c.message.empty()) {
            ASSERT_EQ(prompter_.Shown().size(), shown + 2);
            EXPECT_EQ(prompter_.Shown().back(), c.message);
        } else {
            EXPECT_EQ(prompter_.Shown().size(), shown + 1);
        }
        EXPECT_EQ(Checked(), accepted ? QStringList{item->objectName()} : QStringList{});
        EXPECT_EQ(hooks_.shown.size(), shows + (accepted ? 1 : 0));
    }
}

TEST_F(FiltersMenuTest, ARefusedAnswerKeepsTheFilterInForceAndItsMark) {
    prompter_.Then(ScriptedPrompter::Text{"M5"});
    menu_.HasSpectralType1->trigger();
    ASSERT_EQ(uitest::ShownIDs(list_), Ids{57});
    prompter_.Then(ScriptedPrompter::Text{"0"});
    menu_.HiIntDistFMI->trigger();
    EXPECT_EQ(uitest::ShownIDs(list_), Ids{57});
    EXPECT_EQ(Checked(), QStringList{"HasSpectralType1"});
    // Choosing the checked item again and cancelling keeps its mark too.
    prompter_.Then(ScriptedPrompter::Text{std::nullopt});
    menu_.HasSpectralType1->trigger();
    EXPECT_EQ(Checked(), QStringList{"HasSpectralType1"});
}

TEST_F(FiltersMenuTest, CloseToThisSystemMeasuresFromTheCurrentSystem) {
    // From Proxima the Sun is 4.244 ly away and the triple at least 11.40 - 4.244 = 7.16 ly.
    list_.SetCurrent(2);
    ASSERT_EQ(list_.Proxy().System()->GetID(), 57);
    prompter_.Then(ScriptedPrompter::Text{"5"});
    menu_.ClosetothisSystem1->trigger();
    EXPECT_EQ(uitest::ShownIDs(list_), (Ids{1, 57}));
    list_.SetCurrent(1);  // Proxima is now second in the view
    prompter_.Then(ScriptedPrompter::Text{"4"});
    menu_.ClosetothisSystem1->trigger();
    EXPECT_EQ(uitest::ShownIDs(list_), Ids{57});
    EXPECT_EQ(hooks_.shown.back(), 57);
}

TEST_F(FiltersMenuTest, OneMarkAtATimeAndRemoveFiltersShowsAllWithTheSunCurrent) {
    menu_.LargeRVMI->trigger();
    menu_.BadSpectraMI->trigger();
    EXPECT_EQ(Checked(), QStringList{"BadSpectraMI"});
    // A filter nobody passes empties the view; nothing is current.
    prompter_.Then(ScriptedPrompter::Text{"no such text"});
    menu_.SearchNotesMI->trigger();
    EXPECT_EQ(list_.ShownCount(), 0);
    EXPECT_EQ(hooks_.shown.back(), -1);
    EXPECT_EQ(Checked(), QStringList{"SearchNotesMI"});
    menu_.RemoveFilters1->trigger();
    EXPECT_TRUE(Checked().isEmpty());
    EXPECT_EQ(uitest::ShownIDs(list_), kAll);
    EXPECT_EQ(hooks_.shown.back(), 1);
    // Each of the four commands wrote the pending edits first.
    EXPECT_EQ(hooks_.commits, 4);
}

}  // namespace
