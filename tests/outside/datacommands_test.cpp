// The Import, Export, Tools and Position commands without the toolkit: enabled states and
// handlers with scripted answers.
#include "datacommands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "atomicfile.h"
#include "newlocation.h"
#include "star_names.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

namespace fs = std::filesystem;
using Answer = zbtest::ScriptedPrompter;

// ---- Enabled states ----

struct FactsCase {
    // Label printed with each failed expectation; the loop below also picks out the "nothing
    // current" row by this text.
    const char* what;
    zb::DataMenuFacts facts;
    // Every row starts these four expected states value-initialized with {} and then sets only the
    // items it expects to be enabled.
    zb::ImportMenuState import;
    zb::ExportMenuState exportMenu;
    zb::ToolsMenuState tools;
    zb::PositionMenuState position;
};

// Sets only the three facts that every row needs; all other DataMenuFacts members keep their
// defaults until a row sets them.
zb::DataMenuFacts Facts(bool hasSystem, bool selectable, int component) {
    zb::DataMenuFacts f;
    f.hasSystem = hasSystem;
    f.selectable = selectable;
    f.componentIndex = component;
    return f;
}

// Each row gives the facts and the full expected state of the four menus. The loop fills in
// loadSimplifiedTGAS as !jobRunning for every row except the first, so rows only set it when they
// need to.
TEST(DataMenuStates, EachOpenerFollowsItsTable) {
    // Rows worked out from the openers' rules: SIMBAD items need any current system; browser
    // look-ups, SDSS and the entries a selectable one; APASS, Tycho-2 and the misc estimates
    // also a component that is no brown dwarf; Gaia estimates a G below 90; separation a
    // component after the first; TGAS and Gaia DR2 items their collections; a TGAS job blocks
    // loading and the bulk TGAS items; rows still loading also the TGAS matches. The identifier
    // fetch: one of each kind at a time, one component's only for a selectable system, and
    // "Stop" while either runs.
    std::vector<FactsCase> cases;
    {
        // This row is skipped by the loop's loadSimplifiedTGAS fill-in, so it sets that item and
        // the NLTT match itself.
        FactsCase c{"nothing current", Facts(false, false, 0), {}, {}, {}, {}};
        c.import.loadSimplifiedTGAS = true;
        c.import.nlttCrossMatch = true;
        cases.push_back(c);
    }
    {
        // A current system that is not selectable leaves only the SIMBAD items on.
        FactsCase c{"the Sun", Facts(true, false, 0), {}, {}, {}, {}};
        c.import.simbadItems = true;
        cases.push_back(c);
    }
    {
        // The tools state is filled positionally in the declaration order of ToolsMenuState; here
        // the fifth item is off, and it comes on only in the second-component row below.
        FactsCase c{"a star, first component", Facts(true, true, 1), {}, {}, {}, {}};
        c.import.simbadItems = true;
        c.import.getIDsFromVizieR = true;
        c.tools = {true, true, true, true, false};
        c.position.entries = true;
        cases.push_back(c);
    }
    {
        // Against the first-component row, the brown dwarf as component 2 turns tools items three
        // and four off and the fifth on; G and older parallaxes turn on the first three position
        // items.
        zb::DataMenuFacts f = Facts(true, true, 2);
        f.brownDwarf = true;
        f.gaiaG = true;
        f.olderParallaxes = true;
        FactsCase c{"a brown dwarf second, with G and older parallaxes", f, {}, {}, {}, {}};
        c.import.simbadItems = true;
        c.import.getIDsFromVizieR = true;
        c.tools = {true, true, false, false, true};
        c.position = {true, true, true, false, false, false};
        cases.push_back(c);
    }
    {
        // With TGAS rows and a Gaia DR2 collection, the unmatchable-TGAS import and all three
        // export items come on.
        zb::DataMenuFacts f = Facts(true, true, 1);
        f.hasTGAS = true;
        f.gaiaDR2Exists = true;
        FactsCase c{"TGAS rows and an empty Gaia DR2 collection", f, {}, {}, {}, {}};
        c.import.simbadItems = true;
        c.import.getIDsFromVizieR = true;
        c.import.importUnmatchableTGAS = true;
        c.exportMenu = {true, true, true};
        c.tools = {true, true, true, true, false};
        c.position = {false, false, true, true, true, false};
        cases.push_back(c);
    }
    {
        // loadSimplifiedTGAS is set here, and the loop sets it the same way, because jobRunning is
        // true.
        zb::DataMenuFacts f = Facts(false, false, 0);
        f.hasTGAS = true;
        f.gaiaDR2Exists = true;
        f.hasGaiaDR2 = true;
        f.jobRunning = true;
        FactsCase c{"a TGAS job running, Gaia DR2 sources", f, {}, {}, {}, {}};
        c.import.addUnmatchedGaiaDR2 = true;
        c.import.loadSimplifiedTGAS = false;
        c.exportMenu = {true, true, true};
        c.position = {false, false, false, true, false, true};
        cases.push_back(c);
    }
    {
        // Compared with the TGAS row above, loading also turns off the third export item and the
        // unmatchable import.
        zb::DataMenuFacts f = Facts(true, true, 1);
        f.hasTGAS = true;
        f.jobRunning = true;
        f.tgasLoading = true;
        FactsCase c{"TGAS rows still loading", f, {}, {}, {}, {}};
        c.import.simbadItems = true;
        c.import.getIDsFromVizieR = true;
        c.exportMenu = {true, true, false};
        c.tools = {true, true, true, true, false};
        c.position.entries = true;  // the TGAS matches are off as well as the bulk match
        cases.push_back(c);
    }
    {
        // While one component's fetch runs, getIDsFromVizieR stays off, so a second fetch of that
        // kind cannot start; the tools state here has seven positional values.
        zb::DataMenuFacts f = Facts(true, true, 1);
        f.systemIDFetch = true;
        FactsCase c{"one component's identifier fetch running", f, {}, {}, {}, {}};
        c.import.simbadItems = true;
        c.tools = {true, true, true, true, false, true, true};
        c.position.entries = true;
        cases.push_back(c);
    }
    {
        // The whole-list fetch leaves getIDsFromVizieR on, but it turns the sixth tools item off.
        zb::DataMenuFacts f = Facts(true, true, 1);
        f.listIDFetch = true;
        FactsCase c{"the whole list's identifier fetch running", f, {}, {}, {}, {}};
        c.import.simbadItems = true;
        c.import.getIDsFromVizieR = true;
        c.tools = {true, true, true, true, false, false, true};
        c.position.entries = true;
        cases.push_back(c);
    }
    {
        // With both fetches running and nothing current, the add item goes off and only Stop stays
        // on among the fetch items.
        zb::DataMenuFacts f = Facts(false, false, 0);
        f.systemIDFetch = true;
        f.listIDFetch = true;
        FactsCase c{"both identifier fetches running, nothing current", f, {}, {}, {}, {}};
        c.tools.addIDsFromVizieR = false;
        c.tools.stopIDsFromVizieR = true;
        cases.push_back(c);
    }
    for (FactsCase& c : cases) {
        // c.what is a const char*, so it is wrapped in std::string to compare text rather than
        // pointers.
        if (c.what != std::string("nothing current")) c.import.loadSimplifiedTGAS = !c.facts.jobRunning;
        // Each of the four menu functions is checked on its own, so a failure names both the menu
        // and the row.
        EXPECT_EQ(zb::ImportMenuOf(c.facts), c.import) << c.what;
        EXPECT_EQ(zb::ExportMenuOf(c.facts), c.exportMenu) << c.what;
        EXPECT_EQ(zb::ToolsMenuOf(c.facts), c.tools) << c.what;
        EXPECT_EQ(zb::PositionMenuOf(c.facts), c.position) << c.what;
    }
}

// The extension check looks only at the end of the name and ignores case. A name with a different
// last extension, or a bare "csv" with no dot, gets ".csv" appended.
TEST(DataMenuStates, WithCSVExtension) {
    EXPECT_EQ(zb::WithCSVExtension("/tmp/near"), "/tmp/near.csv");
    EXPECT_EQ(zb::WithCSVExtension("/tmp/NEAR.CSV"), "/tmp/NEAR.CSV");
    EXPECT_EQ(zb::WithCSVExtension("/tmp/near.Csv"), "/tmp/near.Csv");
    EXPECT_EQ(zb::WithCSVExtension("/tmp/near.csv.txt"), "/tmp/near.csv.txt.csv");
    EXPECT_EQ(zb::WithCSVExtension("csv"), "csv.csv");
}

// ---- Handlers ----

class DataCommandsTest : public ::testing::Test {
protected:
    // Runs once before any test of the suite, so every handler sees the installed component
    // tables.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    void SetUp() override {
        list_.LoadFromFile(zbtest::FixturePath("rich_list.zbl2"));
        // The browser step is replaced so that the SIMBAD look-ups record their URLs in opened_
        // instead of opening anything.
        commands_.steps.openInBrowser = [this](const std::string& url) { opened_.push_back(url); };
    }

    // Makes the system with the id current.
    zb::StarSystem& Select(int id) {
        // An EXPECT is used because gtest's ASSERT macros need a function that returns void, and
        // this one returns a reference.
        const int at = list_.FindByID(id);
        EXPECT_GE(at, 0);
        list_.SetCurrent(at);
        // Returns the system as the commands see it, through the list's proxy.
        return *list_.Proxy().System();
    }
    // Yields an empty string when nothing has been shown yet, so callers need no size check.
    std::string LastShown() const { return prompter_.Shown().empty() ? "" : prompter_.Shown().back(); }

    // Members are built in declaration order, and commands_ takes references to list_, tgas_,
    // prompter_ and frames_, so those must stay declared above it; the same holds for dir_ after
    // scratch_.
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zb::TGASCollection tgas_;
    zbtest::ScriptedPrompter prompter_;
    zbtest::ScriptedEditFrames frames_;
    zb::DataCommands commands_{list_, tgas_, prompter_, zb::SimbadSettings{}, frames_};
    std::vector<std::string> opened_;
    zbtest::TempDir scratch_{"zb-datacmd"};
    fs::path dir_ = scratch_.Path();
};

TEST_F(DataCommandsTest, TheRunningJobsReachTheMenuFacts) {
    struct Case {
        zb::DataMenuJobs jobs;
        bool jobRunning, tgasLoading, systemIDFetch, listIDFetch;
    };
    // A TGAS load sets both jobRunning and tgasLoading, while the identifier fetches set only
    // their own flag.
    const Case cases[] = {
        {{}, false, false, false, false},
        {{.tgasJob = true}, true, false, false, false},
        {{.tgasLoading = true}, true, true, false, false},  // loading holds the rows too
        {{.systemIDFetch = true}, false, false, true, false},
        {{.listIDFetch = true}, false, false, false, true},
    };
    // The same selectable system stays current in every case, so selectable must come out true
    // throughout.
    Select(57);
    for (const Case& c : cases) {
        const zb::DataMenuFacts f = zb::DataMenuFactsOf(list_.Proxy(), tgas_, nullptr, c.jobs);
        EXPECT_TRUE(f.selectable);
        EXPECT_EQ(f.jobRunning, c.jobRunning);
        EXPECT_EQ(f.tgasLoading, c.tgasLoading);
        EXPECT_EQ(f.systemIDFetch, c.systemIDFetch);
        EXPECT_EQ(f.listIDFetch, c.listIDFetch);
    }
}

// The registry's running jobs, by kind, become the menus' jobs; other kinds tell them nothing.
TEST(DataMenuJobsTest, TheRegistryTellsWhichJobsRun) {
    using zb::JobKind;
    struct Case {
        JobKind kind;
        zb::DataMenuJobs expected;
    };
    // Both TGAS job kinds map to tgasJob; ImportRun and GaiaDR2Matching are kinds that must leave
    // every flag false.
    const Case cases[] = {
        {JobKind::BulkTGASMatch, {.tgasJob = true}},
        {JobKind::UnmatchedTGASImport, {.tgasJob = true}},
        {JobKind::TGASLoad, {.tgasLoading = true}},
        {JobKind::IdentifierFetch, {.systemIDFetch = true}},
        {JobKind::ListIdentifierFetch, {.listIDFetch = true}},
        {JobKind::ImportRun, {}},
        {JobKind::GaiaDR2Matching, {}},
    };
    for (const Case& c : cases) {
        // Names the job kind in any failure inside this iteration.
        SCOPED_TRACE(std::string(zb::JobKindName(c.kind)));
        // A fresh registry and job for each kind, so no job from an earlier case is still
        // registered.
        zb::JobRegistry registry;
        zb::JobTraits traits;
        traits.kind = c.kind;
        zbtest::CountingJob job(&registry, traits, 2);
        // Before Start, the registry must not report a TGAS load for any kind.
        EXPECT_FALSE(zb::DataMenuJobsOf(registry).tgasLoading);
        job.Start();
        const zb::DataMenuJobs running = zb::DataMenuJobsOf(registry);
        EXPECT_EQ(running.tgasJob, c.expected.tgasJob);
        EXPECT_EQ(running.tgasLoading, c.expected.tgasLoading);
        EXPECT_EQ(running.systemIDFetch, c.expected.systemIDFetch);
        EXPECT_EQ(running.listIDFetch, c.expected.listIDFetch);
        // Once the job has ended, nothing runs.
        job.Stop();
        // After Stop, all four flags must be false whatever the kind.
        const zb::DataMenuJobs after = zb::DataMenuJobsOf(registry);
        EXPECT_FALSE(after.tgasJob || after.tgasLoading || after.systemIDFetch || after.listIDFetch);
    }
}

TEST_F(DataCommandsTest, FindByIDTakesWholeNumbersAboveTheSunsAndSearchesTheView) {
    struct Case {
        const char* typed;
        const char* message;  // "" for none
        int currentID;         // the current system afterwards
    };
    // "1" is refused as the Sun's id, and "57.5" as not whole; whitespace only counts as an empty
    // answer; surrounding spaces around 57 are trimmed.
    const Case cases[] = {
        {"1", "Input is not a valid id!", 1},
        {"abc", "Input is not a valid id!", 1},
        {"57.5", "Input is not a valid id!", 1},
        {"  ", "", 1},  // an empty answer ends the command
        {"99", "Nothing found!", 1},
        {" 57 ", "", 57},
    };
    for (const Case& c : cases) {
        // Each case starts from the Sun, so currentID shows whether the command moved the
        // selection.
        Select(1);
        const std::size_t before = prompter_.Shown().size();
        prompter_.Then(Answer::Text{c.typed});
        commands_.FindByID();
        // The prompt itself is recorded in Shown, so a message means at least two new entries.
        const bool informed = prompter_.Shown().size() > before + 1;  // the prompt is recorded too
        EXPECT_EQ(informed ? LastShown() : std::string(), c.message) << c.typed;
        EXPECT_EQ(list_.Proxy().System()->GetID(), c.currentID) << c.typed;
    }
    // A system the filter hides is not found.
    list_.FilterSpectralType("K");
    // The filter hides system 57 from the view, and FindByID then reports a negative index.
    ASSERT_LT(list_.FindByID(57), 0);
    prompter_.Then(Answer::Text{"57"});
    commands_.FindByID();
    EXPECT_EQ(LastShown(), "Nothing found!");
    // Steps are not cleared in this test, so front() is the first step of its first command, which
    // committed before searching.
    EXPECT_EQ(frames_.steps.front(), "commit");
}

// "LHS 1" lands on the first tab, index 1, of system 42. A name added to component 2 lands on tab
// 2, recording commit, show and then components.
TEST_F(DataCommandsTest, FindByNameOfASecondComponentSelectsItsTab) {
    zb::StarSystem& triple = Select(42);
    // Add returns whether the name set accepted the identifier.
    ASSERT_TRUE(triple.GetStar(2)->NamesOrCreate().Add("LHS 77"));
    Select(1);
    prompter_.Then(Answer::Text{"LHS 1"});
    commands_.FindByName();
    EXPECT_EQ(list_.Proxy().System()->GetID(), 42);
    EXPECT_EQ(list_.Proxy().StarIndex(), 1);
    Select(1);
    frames_.steps.clear();
    prompter_.Then(Answer::Text{"LHS 77"});
    commands_.FindByName();
    EXPECT_EQ(list_.Proxy().System()->GetID(), 42);
    EXPECT_EQ(list_.Proxy().StarIndex(), 2);
    // The components step follows show only when the found name belongs to a later component.
    EXPECT_EQ(frames_.steps, (std::vector<std::string>{"commit", "show", "components"}));
    prompter_.Then(Answer::Text{"Gl 551"});
    commands_.FindByName();
    EXPECT_EQ(list_.Proxy().System()->GetID(), 57);
    prompter_.Then(Answer::Text{"LHS 999999"});
    commands_.FindByName();
    EXPECT_EQ(LastShown(), "Nothing found!");
}

// The source may contain spaces; the last two words are the parallax and its error. The replaced
// 768.5 goes into the older parallaxes, and the source with a trailing space is kept as the next
// default entry.
TEST_F(DataCommandsTest, EnterParallaxTakesTheTypedParallaxPathAndOffersTheSourceAgain) {
    zb::StarSystem& proxima = Select(57);
    frames_.steps.clear();
    prompter_.Then(Answer::Text{"New Survey 770.25 0.5"});
    commands_.EnterParallax();
    EXPECT_EQ(LastShown(), "Parallax set!");
    const zb::Location* at = proxima.GetLocation();
    EXPECT_DOUBLE_EQ(at->GetParallax(), 770.25);
    EXPECT_DOUBLE_EQ(at->GetParallaxError(), 0.5);
    EXPECT_EQ(at->ParallaxSource(), "New Survey");
    EXPECT_NE(at->OlderParallaxes().find("768.5"), std::string::npos) << at->OlderParallaxes();
    EXPECT_EQ(commands_.LastParallaxEntry(), "New Survey ");
    EXPECT_TRUE(list_.IsModified());
    // Committed before the change, shown after it.
    EXPECT_EQ(frames_.steps, (std::vector<std::string>{"commit", "show"}));

    // One unreadable number rejects the whole entry, and the parallax keeps the value from the
    // first entry.
    prompter_.Then(Answer::Text{"New Survey 77x 0.5"});
    commands_.EnterParallax();
    EXPECT_EQ(LastShown(), "Cannot set parallax with this input!");
    EXPECT_DOUBLE_EQ(at->GetParallax(), 770.25);
    // Nothing typed: nothing happens.
    const std::size_t shown = prompter_.Shown().size();
    // An empty answer adds only the prompt to Shown, with no message after it.
    prompter_.Then(Answer::Text{""});
    commands_.EnterParallax();
    EXPECT_EQ(prompter_.Shown().size(), shown + 1);
}

// The list is saved first, so IsModified starts out false; after three refused entries it must
// still be false and Written must be unchanged.
TEST_F(DataCommandsTest, EnterParallaxRefusesAParallaxTheListCannotShow) {
    zb::StarSystem& proxima = Select(57);
    const std::string before = zbtest::Written(proxima);
    list_.SaveToFile(scratch_.File("saved.zbl2"));
    // The parallax field shows 999.999 mas at most.
    for (const char* typed : {"New Survey 1000.0 0.5", "New Survey 1e12 0.5", "New Survey 1e308 1"}) {
        SCOPED_TRACE(typed);
        prompter_.Then(Answer::Text{typed});
        commands_.EnterParallax();
        EXPECT_EQ(LastShown(), "Cannot set parallax with this input!");
        EXPECT_EQ(zbtest::Written(proxima), before);
    }
    EXPECT_FALSE(list_.IsModified());
    // 999.999 is the largest value the field shows and is accepted.
    prompter_.Then(Answer::Text{"New Survey 999.999 0.5"});
    commands_.EnterParallax();
    EXPECT_EQ(LastShown(), "Parallax set!");
    EXPECT_DOUBLE_EQ(proxima.GetLocation()->GetParallax(), 999.999);
}

// Component 3 of system 42 has a location of its own, which the typed parallax must not overwrite.
TEST_F(DataCommandsTest, EnterParallaxReachesComponentsThatFollowTheSystem) {
    zb::StarSystem& triple = Select(42);
    // Component 3 has a location of its own, not copied from the system.
    const zb::Location* own = triple.GetStar(3)->GetLocation();
    ASSERT_NE(own, nullptr);
    const double ownBefore = own->GetParallax();
    prompter_.Then(Answer::Text{"Typed 300.0 0.3"});
    commands_.EnterParallax();
    ASSERT_EQ(LastShown(), "Parallax set!");
    EXPECT_DOUBLE_EQ(triple.GetLocation()->GetParallax(), 300.0);
    EXPECT_DOUBLE_EQ(own->GetParallax(), ownBefore) << "an own parallax is not overwritten";
}

// Two numbers are read as the two components; the existing note works the total and the angle for
// -100 and 50.
TEST_F(DataCommandsTest, EnterProperMotionTurnsComponentsIntoTotalAndAngle) {
    zb::StarSystem& proxima = Select(57);
    prompter_.Then(Answer::Text{"-100 50"});
    commands_.EnterProperMotion();
    EXPECT_EQ(LastShown(), "Proper Motion set.");
    // Worked by hand: sqrt(100^2 + 50^2) = 111.8034; atan2(-100, 50) = -63.4349 deg, so
    // 360 - 63.4349 = 296.5651 (west of north: between 270 and 360).
    EXPECT_NEAR(proxima.GetLocation()->GetProperMotion(), 111.8034, 1e-3);
    EXPECT_NEAR(proxima.GetLocation()->GetPMAngle(), 296.5651, 1e-3);
    // One number, nothing, words, or three numbers are all refused with the same message.
    for (const char* typed : {"120", "", "a b", "1 2 3"}) {
        prompter_.Then(Answer::Text{typed});
        commands_.EnterProperMotion();
        EXPECT_EQ(LastShown(), "Proper Motion not set!") << typed;
    }
    // The refused entries leave the motion from the first entry in place.
    EXPECT_NEAR(proxima.GetLocation()->GetProperMotion(), 111.8034, 1e-3);
}

TEST_F(DataCommandsTest, FindConstellationAsksBeforeChanging) {
    // Proxima Centauri lies in Centaurus, constellation 19 of the IAU's alphabetical list.
    zb::StarSystem& proxima = Select(57);
    // Setting constellation 1 first gives the search a different result to offer.
    ASSERT_TRUE(proxima.SetConstellation(1));
    prompter_.Then(Answer::YesNo{false});
    commands_.FindConstellation();
    EXPECT_EQ(LastShown(), "The consteallation found is Centaurus.\r\nDo we change the constellation to this?");
    EXPECT_EQ(proxima.Constellation(), 1);
    prompter_.Then(Answer::YesNo{true});
    commands_.FindConstellation();
    EXPECT_EQ(proxima.Constellation(), 19);
    // Nothing for the Sun.
    Select(1);
    // No answer is queued for the Sun; the used-up check confirms that the two answers queued
    // earlier were both consumed.
    commands_.FindConstellation();
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// The answer tells the model whether the constellation is the user's choice: No over another
// constellation keeps it as one (a move keeps it), Yes hands it back to the position, and No
// where the two agree chooses nothing.
TEST_F(DataCommandsTest, FindConstellationsAnswerTellsWhetherTheUserChose) {
    // The first No keeps 1 against the found 19 and marks it chosen. Yes sets 19 and clears the
    // mark. A second No, with both values now 19, leaves it unmarked.
    zb::StarSystem& proxima = Select(57);
    ASSERT_TRUE(proxima.SetConstellation(1));
    ASSERT_FALSE(proxima.ConstellationChosen());
    prompter_.Then(Answer::YesNo{false});
    commands_.FindConstellation();
    EXPECT_TRUE(proxima.ConstellationChosen());
    prompter_.Then(Answer::YesNo{true});
    commands_.FindConstellation();
    EXPECT_EQ(proxima.Constellation(), 19);
    EXPECT_FALSE(proxima.ConstellationChosen());
    prompter_.Then(Answer::YesNo{false});
    commands_.FindConstellation();
    EXPECT_FALSE(proxima.ConstellationChosen());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// Both commands record commit then show, so the edit frames are saved before the list changes and
// redrawn after.
TEST_F(DataCommandsTest, SortingAndRenumberingCommitFirstAndShowAfter) {
    Select(57);
    frames_.steps.clear();
    commands_.SortByDistance();
    EXPECT_EQ(frames_.steps, (std::vector<std::string>{"commit", "show"}));
    // Proxima (768.5 mas) is nearer than the triple (286 mas).
    EXPECT_EQ(list_.SystemAt(1)->GetID(), 57);
    frames_.steps.clear();
    commands_.RenumberIDs();
    EXPECT_EQ(frames_.steps, (std::vector<std::string>{"commit", "show"}));
    // After renumbering, ids follow list order: positions 1 and 2 get ids 2 and 3.
    EXPECT_EQ(list_.SystemAt(1)->GetID(), 2);
    EXPECT_EQ(list_.SystemAt(2)->GetID(), 3);
}

TEST_F(DataCommandsTest, RenameCatalogsReportsTheCount) {
    // The answer is the old and the new catalogue name joined by ';'; "Gl" alone lacks the
    // separator and is refused.
    prompter_.Then(Answer::Text{"Gl;Hip"});
    commands_.RenameCatalogs();
    // Gl 820 and Gl 551 of the fixture.
    EXPECT_EQ(LastShown(), "2 catalog entries were renamed.");
    prompter_.Then(Answer::Text{"Gl"});
    commands_.RenameCatalogs();
    EXPECT_EQ(LastShown(), "The input was not properly formatted!");
    const std::size_t shown = prompter_.Shown().size();
    // A cancelled prompt (nullopt) adds only the prompt to Shown.
    prompter_.Then(Answer::Text{std::nullopt});
    commands_.RenameCatalogs();
    EXPECT_EQ(prompter_.Shown().size(), shown + 1) << "cancelled: nothing more";
}

TEST_F(DataCommandsTest, OnlyAddressesOfTheSimbadHostAreAccepted) {
    struct Case {
        const char* address;
        bool accepted;
    };
    // The scheme must be http or https, and the host must be exactly the SIMBAD host in any case.
    // A longer host ending, user info before '@', the host only in the query, other schemes and a
    // missing scheme are all refused.
    const Case cases[] = {
        {"https://simbad.cds.unistra.fr/simbad/sim-id?Ident=GJ+699", true},
        {"http://SIMBAD.cds.unistra.fr/simbad/sim-coo?Coord=1+2", true},
        {"https://simbad.cds.unistra.fr.evil.example/simbad/sim-id", false},
        {"https://simbad.cds.unistra.fr@evil.example/simbad/sim-id", false},
        {"https://evil.example/?https://simbad.cds.unistra.fr/", false},
        {"ftp://simbad.cds.unistra.fr/x", false},
        {"file:///etc/passwd", false},
        {"simbad.cds.unistra.fr/simbad/sim-id", false},
    };
    for (const Case& c : cases) {
        const std::size_t shown = prompter_.Shown().size();
        EXPECT_EQ(commands_.CheckSimbadAddress(c.address), c.accepted) << c.address;
        // Each refusal shows exactly one message and each acceptance none.
        EXPECT_EQ(prompter_.Shown().size(), shown + (c.accepted ? 0 : 1)) << c.address;
    }
    // The last refusal message names the host that is accepted.
    EXPECT_NE(LastShown().find("simbad.cds.unistra.fr"), std::string::npos) << LastShown();
}

TEST_F(DataCommandsTest, SimbadBrowserLookupsOpenTheServicesPages) {
    Select(57);
    // Each look-up opens one page for system 57, and every URL must begin with the SIMBAD address.
    commands_.SimbadIDLookup();
    commands_.SimbadLocationLookup();
    ASSERT_EQ(opened_.size(), 2u);
    for (const std::string& url : opened_) EXPECT_EQ(url.rfind("https://simbad.cds.unistra.fr/", 0), 0u) << url;
    // The Sun has no location: nothing opens.
    Select(1);
    commands_.SimbadIDLookup();
    commands_.SimbadLocationLookup();
    EXPECT_EQ(opened_.size(), 2u);
}

TEST_F(DataCommandsTest, TGASExportsReportNothingToWriteAndFailedWrites) {
    // With an empty collection, the simplified export uses this path and writes no file. The
    // unmatched export then reports without asking anything, which is why the later answers stay
    // in step.
    prompter_.Then(Answer::Path{(dir_ / "r").string()});
    commands_.SaveSimplifiedTGAS();
    EXPECT_EQ(LastShown(), "File not created (nothing to write?).");
    commands_.SaveUnmatchedTGAS();
    EXPECT_EQ(LastShown(), "Nothing to write!");

    const std::string reduced = (dir_ / "in.csv").string();
    {
        std::ofstream out(reduced, std::ios::binary);
        // One reduced row after the header is enough for the load to report a single star.
        out << zb::kReducedTGASHeader << "\r\n1,,10.5,0.25,20.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False\r\n";
    }
    prompter_.Then(Answer::Path{reduced});
    commands_.LoadSimplifiedTGAS();
    EXPECT_EQ(LastShown(), "TGAS Data now has 1 stars. (0)");

    // The name gets its extension; the file is complete.
    prompter_.Then(Answer::Path{(dir_ / "out").string()});
    commands_.SaveSimplifiedTGAS();
    EXPECT_TRUE(fs::exists(dir_ / "out.csv"));
    // A write that fails names the file.
    prompter_.Then(Answer::Path{(dir_ / "no" / "out").string()});
    // The folder "no" does not exist; the message must name out.csv, showing the extension was
    // added before the write was tried.
    commands_.SaveSimplifiedTGAS();
    EXPECT_EQ(LastShown().rfind("Unable to write ", 0), 0u) << LastShown();
    EXPECT_NE(LastShown().find("out.csv"), std::string::npos) << LastShown();

    // Zero, negative and non-numeric parallax limits are all refused before any path is asked for.
    for (const char* typed : {"0", "-1", "abc"}) {
        prompter_.Then(Answer::Text{typed});
        commands_.SaveUnmatchedTGAS();
        EXPECT_EQ(LastShown(), "Invalid Parallax") << typed;
    }
    // 50 mas is 0.05 arcseconds: nothing at 0.06 or more.
    prompter_.Then(Answer::Text{"0.06"}).Then(Answer::Path{(dir_ / "near").string()});
    commands_.SaveUnmatchedTGAS();
    EXPECT_EQ(LastShown(), "File not created (nothing to write).");
    // "near.CSV" already ends in the extension in another case, so the file keeps that exact name.
    prompter_.Then(Answer::Text{"0.04"}).Then(Answer::Path{(dir_ / "near.CSV").string()});
    commands_.SaveUnmatchedTGAS();
    EXPECT_TRUE(fs::exists(dir_ / "near.CSV"));
    // Every queued answer has been consumed, so no command asked more or less than expected.
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// The four estimator files are written into the given folder, and the message names all of them.
TEST_F(DataCommandsTest, EstimatorDataGoIntoTheFolderAndTheMessageNamesTheFiles) {
    commands_.WriteEstimatorData(dir_.string());
    EXPECT_NE(LastShown().find("\"estdata.csv\", \"estdata_m.csv\", \"estdata_d.csv\" and \"estdata_g.csv\""),
              std::string::npos)
        << LastShown();
    for (const char* name : {"estdata.csv", "estdata_m.csv", "estdata_d.csv", "estdata_g.csv"}) {
        EXPECT_TRUE(fs::exists(dir_ / name)) << name;
    }
}

TEST_F(DataCommandsTest, TheNLTTCommandAddsNamesRewritesTheFileAndReportsAFailedRewrite) {
    // Proxima holds Gaia DR2 5853498713160606720 in the fixture.
    const std::string line = "37140;;Proxima;x;x;x;x;x;V645 Cen;x;x;x;x;x;x;5853498713160606720;x;x;x;x;x;768.0";
    const std::string file = (dir_ / "nltt.csv").string();
    {
        std::ofstream out(file, std::ios::binary);
        out << "header\r\n" << line << "\r\n";
    }
    Select(57);
    frames_.steps.clear();
    prompter_.Then(Answer::Path{file});
    commands_.NLTTCrossMatch();
    // The last three messages are the summary, the list of refused names and "Written to file.",
    // in that order.
    const auto& shown = prompter_.Shown();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[shown.size() - 3],
              "1 entries matched, 0 entries not matched, 0 entries already macthed, and 0 entries skipped due to "
              "multiple Gaia IDs.");
    // A variable-star name is no catalogue identifier: the name set does not take it.
    EXPECT_EQ(shown[shown.size() - 2],
              "The second names of 1 matched entries could not be added to their systems:\r\nNLTT 37140: V645 Cen");
    EXPECT_EQ(shown.back(), "Written to file.");
    EXPECT_EQ(list_.Proxy().System()->GetNames()->GetIDText("NLTT"), "NLTT 37140");
    EXPECT_EQ(frames_.steps, (std::vector<std::string>{"commit", "show"}));
    // The rewrite keeps the previous file beside it under the same name plus ".old".
    EXPECT_TRUE(fs::exists(file + ".old"));

    // The copy of the original cannot be made (a folder stands where it goes): reported, not
    // "Written to file.", and the file stays as it was.
    const std::string second = (dir_ / "nltt2.csv").string();
    fs::copy_file(file + ".old", second);
    // A folder at the ".old" path blocks the copy. The check below reads the file back and
    // compares it byte for byte, to show it was not rewritten.
    fs::create_directories(dir_ / "nltt2.csv.old" / "x");
    prompter_.Then(Answer::Path{second});
    commands_.NLTTCrossMatch();
    EXPECT_EQ(LastShown().rfind("Unable to keep the previous file as ", 0), 0u) << LastShown();
    EXPECT_NE(LastShown().find("The file was not rewritten"), std::string::npos) << LastShown();
    std::ifstream in(second, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "header\r\n" + line + "\r\n");

    // A missing file fails the load, and the message begins with the failure and the file's name.
    prompter_.Then(Answer::Path{(dir_ / "missing.csv").string()});
    commands_.NLTTCrossMatch();
    EXPECT_EQ(LastShown().rfind("Import Failed to load any entries!\r\nUnable to open \"" + (dir_ / "missing.csv").string(), 0),
              0u)
        << LastShown();
}

TEST_F(DataCommandsTest, TheNLTTCommandNamesWhatCouldNotBeReadOrAdded) {
    // A second name the name set refuses is reported after the summary.
    const std::string line = "37140;;Proxima;x;x;x;x;x;\"V645;Cen\";x;x;x;x;x;x;5853498713160606720;x;x;x;x;x;768.0";
    const std::string file = (dir_ / "nltt.csv").string();
    zbtest::WriteWholeFile(file, "header\r\n" + line + "\r\n");
    prompter_.Then(Answer::Path{file});
    commands_.NLTTCrossMatch();
    const auto& shown = prompter_.Shown();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[shown.size() - 2],
              "The second names of 1 matched entries could not be added to their systems:\r\nNLTT 37140: V645;Cen");
    EXPECT_EQ(shown.back(), "Written to file.");

    // A line far beyond any table row stops the load and is named.
    const std::string longFile = (dir_ / "long.csv").string();
    zbtest::WriteWholeFile(longFile, "header\r\n" + std::string(1u << 20, 'x'));
    prompter_.Then(Answer::Path{longFile});
    commands_.NLTTCrossMatch();
    EXPECT_EQ(LastShown(), "Import Failed to load any entries!\r\n\"" + longFile +
                               "\", line 2: the line is longer than 64 KiB.");
}

}  // namespace
