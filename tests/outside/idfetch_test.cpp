// The VizieR identifier fetch with a fake service: which catalogues a component asks, how the
// replies are read, what is added, and the jobs over one system and the whole list.
#include "idfetch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backgroundjob.h"
#include "gaiadr2base.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "utilities2.h"

namespace {

using zb::StarSystem;

// ---- Pages in the layout of the service (heading, catalogue title, alternating rows) ------

std::string Row(const std::string& rowClass, const std::vector<std::string>& cells) {
    // Builds one table row. The first cell is always the record link, so `cells[0]` becomes cell 2
    // and `cells[k]` becomes cell k+2. For example, `UCAC4Row`'s identifier at index 3 lands in
    // cell 5.
    std::string row = "<TR class='" + rowClass + "'><TD class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD>";
    for (const std::string& cell : cells) row += "<TD class=\"number\" nowrap>" + cell + "</TD>";
    return row + "</TR>\n";
}

// Wraps rows in the service's page shape: an h1 heading, an h2 catalogue title and a table with
// one header row. The readers check that title, so a UCAC4 row under the DENIS title yields
// nothing.
std::string Page(const std::string& title, const std::string& rows) {
    return "<HTML><BODY>\n<h1>VizieR</h1>\n<h2>" + title + "</h2>\n<TABLE>\n<TR><TH>Full</TH></TR>\n" + rows +
           "</TABLE>\n</BODY></HTML>\n";
}

// Titles exactly as the h2 line carries them. `FakeVizier` keys its pages on the catalogue name,
// not on these strings.
const std::string kUCAC4 = "I/322A/out: UCAC4 Catalogue (Zacharias+, 2012)";
const std::string kDENIS = "B/denis/denis: The DENIS database (DENIS Consortium, 2005)";
const std::string kGaiaDR1 = "I/337/gaia: Gaia DR1 (Gaia Collaboration, 2016)";
const std::string kSDSS = "V/139/sdss9: The SDSS Photometric Catalog, Release 9 (Adelman-McCarthy+, 2012)";

// Cells are counted from the record link, which is cell 1.
// UCAC4: the identifier is the fifth cell.
std::string UCAC4Row(const std::string& cls, const std::string& id) { return Row(cls, {"0.1", "2", "3", id}); }
// DENIS: the designation is the thirteenth cell.
std::string DENISRow(const std::string& cls, const std::string& id) {
    // Twelve cells follow the link, with the designation last, so it falls in cell 13.
    return Row(cls, {"2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", id});
}
// Gaia DR1: source, mean flux, its error, mean G from the fifth cell on.
std::string GaiaDR1Row(const std::string& cls, const std::string& id, const std::string& g) {
    // Cells 2 to 4 are filler. The source is cell 5, then mean flux, its error and mean G in cells
    // 6 to 8.
    return Row(cls, {"0.2", "3", "4", id, "1234.5", "2.5", g});
}
// SDSS: designation and its mark from the sixth cell on.
std::string SDSSRow(const std::string& cls, const std::string& id, const std::string& mark) {
    // A non-empty mark, such as "*", makes `ReadSDSSReply` refuse the row (see the SDSS checks in
    // the reply test).
    return Row(cls, {"2", "3", "4", "5", id, mark});
}

// ---- The Gaia DR1 G window ----------------------------------------------------------------

zb::GaiaDR2Mags Mags(double g, double bp, double bpError, double rp, double rpError) {
    // Collects magnitudes in `Fixed4` ten-thousandths and expects each setter to accept its value.
    zb::GaiaDR2Mags m;
    // Rounds half away from zero, since `static_cast` alone truncates toward zero. For example,
    // 12.0 gives 120000.5, which becomes 120000, and -0.3 gives -3000.5, which becomes -3000. The
    // G error is passed as the raw value 10.
    auto fx = [](double v) { return static_cast<zb::Fixed4>(v * 10000.0 + (v < 0 ? -0.5 : 0.5)); };
    EXPECT_TRUE(m.SetG(fx(g), 10));
    EXPECT_TRUE(m.SetBP(fx(bp), fx(bpError)));
    EXPECT_TRUE(m.SetRP(fx(rp), fx(rpError)));
    return m;
}

// Each case drives one branch of the window. The expected bounds follow from the shown cases: "no
// BP, G-RP 1.5" is 11.79 ± 0.11, "BP-RP 3.5" is 11.8 ± 0.1 and "BP-RP -0.4" is 12.05 ± 0.1. "G-RP
// -0.3" falls back to the same G - 0.4 .. G + 0.1 window as a missing RP.
TEST(GaiaDR1GWindow, OneCasePerBranch) {
    struct Case {
        const char* what;
        zb::GaiaDR2Mags mags;
        double low;
        double high;
    };
    // Worked by hand from G = 12:
    const std::vector<Case> cases{
        // No RP: G - 0.4 .. G + 0.1.
        {"no RP", Mags(12.0, 12.5, 0.001, 99.0, 0.0), 11.6, 12.1},
        {"RP error above 0.025", Mags(12.0, 12.5, 0.001, 11.5, 0.026), 11.6, 12.1},
        // BP unusable, G - RP = 1: G' = 12 - (0.2193 - 0.055451) = 11.836151, then +-0.11.
        {"no BP, G-RP 1", Mags(12.0, 99.0, 0.0, 11.0, 0.001), 11.726151, 11.946151},
        // A BP error of exactly 0.025 already makes BP unusable.
        {"BP error 0.025, G-RP 1", Mags(12.0, 13.0, 0.025, 11.0, 0.001), 11.726151, 11.946151},
        {"no BP, G-RP 1.5", Mags(12.0, 99.0, 0.0, 10.5, 0.001), 11.68, 11.9},
        {"no BP, G-RP -0.3", Mags(12.0, 99.0, 0.0, 12.3, 0.001), 11.6, 12.1},
        // The published example: BP - RP = 1: G' = 12 - (0.082157 - 0.014702) = 11.932545,
        // so 11.82 .. 12.04 written with two decimals.
        {"BP-RP 1", Mags(12.0, 12.5, 0.001, 11.5, 0.001), 11.822545, 12.042545},
        {"BP-RP 3.5", Mags(12.0, 14.5, 0.001, 11.0, 0.001), 11.7, 11.9},
        {"BP-RP -0.4", Mags(12.0, 11.8, 0.001, 12.2, 0.001), 11.95, 12.15},
    };
    // `SCOPED_TRACE` adds the case name to any failure inside the loop, so one broken branch is
    // named without stopping the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double low = 0.0;
        double high = 0.0;
        ASSERT_TRUE(zb::GaiaDR1GWindow(c.mags, low, high));
        EXPECT_NEAR(low, c.low, 1e-9);
        EXPECT_NEAR(high, c.high, 1e-9);
    }
    // A G of 99 is refused, just as 99 for RP counts as "no RP" above. A default-built magnitude
    // set with nothing set is refused too.
    double low = 1.0;
    double high = 2.0;
    EXPECT_FALSE(zb::GaiaDR1GWindow(Mags(99.0, 12.5, 0.001, 11.5, 0.001), low, high));
    EXPECT_FALSE(zb::GaiaDR1GWindow(zb::GaiaDR2Mags{}, low, high));
}

// The raw bounds 11.822545 and 12.042545 must build the same query as 11.82 and 12.04. This only
// holds if `BuildGaiaDR1Query` writes two decimals, whatever the unrounded digits are.
TEST(GaiaDR1GWindow, ExampleWindowGoesIntoTheQueryWithTwoDecimals) {
    double low = 0.0;
    double high = 0.0;
    ASSERT_TRUE(zb::GaiaDR1GWindow(Mags(12.0, 12.5, 0.001, 11.5, 0.001), low, high));
    EXPECT_EQ(zb::BuildGaiaDR1Query(10.0, -10.0, low, high), zb::BuildGaiaDR1Query(10.0, -10.0, 11.82, 12.04));
}

// ---- A list with systems to ask about ------------------------------------------------------

struct Component {
    // Names given to the new system; each one must be accepted by `StarNames::Add`.
    std::vector<std::string> ids;
    // Declination in degrees; the right ascension is always 150. The preparation cases show DENIS
    // asked at -30 but not at +2.2.
    double dec = -30.0;
    // When set, J, H and Ks are written into the extra-photometry record; it has no effect if
    // `record` is false.
    bool jks = true;
    bool gaia = false;
    double g1 = 0.0;  // 0: none
    bool record = true;  // the component has an extra-photometry record
};

class IDFetchTest : public ::testing::Test {
protected:
    // The component tables are installed once, before any test of the suite runs.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // Relies on `AddNewSystem` making the new system current: `ShownSystem(CurrentIndex())` is
    // taken as the one just added, and the window test checks this with `Proxy().System()`. The
    // returned references are kept across later `Add` calls in several tests.
    StarSystem& Add(const Component& c) {
        list_.AddNewSystem(false);
        StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        for (const std::string& id : c.ids) EXPECT_TRUE(s.GetNames()->Add(id)) << id;
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 150.0, c.dec));
        zb::NewStarBase* star = s.GetStar(1);
        if (c.record) {
            // `FluxesOrCreate` makes the record when absent. When `record` is false nothing is
            // created, so `GetFluxes()` stays null, which the Gaia-without-record test relies on.
            zb::StarFluxPlus& flux = star->FluxesOrCreate();
            if (c.jks) {
                flux.SetJ(90000);
                flux.SetH(85000);
                flux.SetKs(82000);
            }
            // 11.5 becomes 115000, which is the value the unreadable-G test expects to survive.
            if (c.g1 != 0.0) flux.SetG1(static_cast<zb::Fixed4>(c.g1 * 10000.0 + 0.5));
        }
        // Uses the same magnitudes as the "BP-RP 1" window case, so a prepared Gaia request
        // carries 11.822545 .. 12.042545.
        if (c.gaia) star->GaiaMagsOrCreate() = Mags(12.0, 12.5, 0.001, 11.5, 0.001);
        return s;
    }

    // Declared before `list_` because members are built in declaration order and `list_` takes
    // both by reference in its initializer.
    zb::Catalogue catalogue_;
    zb::NoListView view_;
    zb::StarList list_{catalogue_, view_};
};

TEST_F(IDFetchTest, PreparationAsksOnlyWhatTheComponentLacksAndCanAsk) {
    struct Case {
        const char* what;
        Component c;
        bool prepared, ucac4, denis, gaia, sdss;
    };
    // `Component` braces are positional: ids, dec, jks, gaia, g1, record. The flags after each
    // component are prepared, UCAC4, DENIS, Gaia DR1 and SDSS. A component that already holds an
    // identifier is not asked for it, and a 2MASS name with a component letter prepares nothing.
    const std::vector<Case> cases{
        {"has all four", {{"UCAC4 300-1", "Gaia DR1 5", "DENIS J1-2", "SDSS J1+2"}}, false, false, false, false, false},
        {"south with 2MASS, J, Ks", {{"2MASS J10000000-3000000"}}, true, true, true, false, false},
        {"north at +2.2", {{"2MASS J10000000+0212000"}, 2.2}, true, true, false, false, false},
        {"2MASS with a component", {{"2MASS J10000000-3000000 B"}}, false, false, false, false, false},
        {"2MASS without J and Ks", {{"2MASS J10000000-3000000"}, -30.0, false}, false, false, false, false, false},
        {"no 2MASS", {{"Gl 1"}}, false, false, false, false, false},
        {"Gaia DR2 magnitudes only", {{"Gl 1"}, -30.0, true, true}, true, false, false, true, false},
        {"Gaia DR2 magnitudes, no extra photometry", {{"Gl 1"}, -30.0, false, true, 0.0, false}, true, false, false, true,
         false},
        {"SDSS objID only", {{"SDSSobjID 1237657190906167324"}}, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarSystem& s = Add(c.c);
        // Components are numbered from 1. An empty result means there is nothing to ask, and then
        // none of the flags below are read.
        const auto w = zb::PrepareIDFetch(s, 1);
        ASSERT_EQ(w.has_value(), c.prepared);
        if (!w) continue;
        EXPECT_EQ(w->wantUCAC4, c.ucac4);
        EXPECT_EQ(w->wantDENIS, c.denis);
        EXPECT_EQ(w->wantGaiaDR1, c.gaia);
        EXPECT_EQ(w->wantSDSS, c.sdss);
        // The UCAC4 request carries the stored J, H and Ks values unchanged and the J2000 right
        // ascension set by `Add`.
        if (c.ucac4) {
            EXPECT_EQ(w->j, 90000);
            EXPECT_EQ(w->h, 85000);
            EXPECT_EQ(w->ks, 82000);
            EXPECT_NEAR(w->ra2000, 150.0, 1e-9);
        }
        // DENIS takes only J and Ks; H is not part of its request.
        if (c.denis) {
            EXPECT_EQ(w->denisJ, 90000);
            EXPECT_EQ(w->denisK, 82000);
        }
        if (c.gaia) {
            EXPECT_NEAR(w->lowG, 11.822545, 1e-9);
            EXPECT_NEAR(w->highG, 12.042545, 1e-9);
        }
        if (c.sdss) {
            EXPECT_EQ(w->sdssObjID, "1237657190906167324");
        }
    }
    // Asking for component 2 of a single star, or for component 0, prepares nothing even though
    // component 1 could be asked.
    EXPECT_FALSE(zb::PrepareIDFetch(Add({{"2MASS J10000000-3000000"}}), 2));  // no component 2
    EXPECT_FALSE(zb::PrepareIDFetch(Add({{"2MASS J10000000-3000000"}}), 0));
}

TEST(IDFetchReplies, AmbiguousOrSharedAnswersFindNothing) {
    // One matching row gives the identifier with its catalogue prefix. Two rows with different
    // identifiers are ambiguous and give nothing.
    EXPECT_EQ(zb::ReadUCAC4Reply(Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"))), "UCAC4 301-123456");
    EXPECT_FALSE(zb::ReadUCAC4Reply(Page(kUCAC4, UCAC4Row("tuple-2", "301-1") + UCAC4Row("tuple-1", "301-2"))));
    EXPECT_FALSE(zb::ReadUCAC4Reply(Page(kDENIS, UCAC4Row("tuple-2", "301-1"))));  // another table

    // Two DENIS rows that share one designation still count as one answer; only differing
    // designations give nothing.
    EXPECT_EQ(zb::ReadDENISReply(Page(kDENIS, DENISRow("tuple-2", "J1-2") + DENISRow("tuple-1", "J1-2"))),
              "DENIS J1-2");
    EXPECT_FALSE(zb::ReadDENISReply(Page(kDENIS, DENISRow("tuple-2", "J1-2") + DENISRow("tuple-1", "J3-4"))));

    const auto gaia = zb::ReadGaiaDR1Reply(Page(kGaiaDR1, GaiaDR1Row("tuple-2", "4295806720", "11.9300")));
    ASSERT_TRUE(gaia);
    EXPECT_EQ(gaia->source, "Gaia DR1 4295806720");
    ASSERT_TRUE(gaia->meanG);
    EXPECT_DOUBLE_EQ(*gaia->meanG, 11.93);
    // An `&nbsp;` mean-G cell still yields the source, with no G. Two Gaia rows give nothing at
    // all.
    const auto noG = zb::ReadGaiaDR1Reply(Page(kGaiaDR1, GaiaDR1Row("tuple-2", "4295806720", "&nbsp;")));
    ASSERT_TRUE(noG);
    EXPECT_FALSE(noG->meanG);
    EXPECT_FALSE(zb::ReadGaiaDR1Reply(
        Page(kGaiaDR1, GaiaDR1Row("tuple-2", "1", "11.9") + GaiaDR1Row("tuple-1", "2", "12.0"))));

    EXPECT_EQ(zb::ReadSDSSReply(Page(kSDSS, SDSSRow("tuple-2", "J100000.00-300000.0", ""))), "SDSS J100000.00-300000.0");
    EXPECT_FALSE(zb::ReadSDSSReply(Page(kSDSS, SDSSRow("tuple-2", "J100000.00-300000.0", "*"))));
}

// Answers each request from the catalogue its body names; records what was asked.
class FakeVizier : public zb::VizierFormPoster {
public:
    // Recognises the catalogue from its URL-encoded code in the body ("%2F" is "/"). Anything else
    // is recorded as "?".
    zb::VizierReply Post(const std::string& body) override {
        std::string which = body.find("I%2F322A") != std::string::npos   ? "UCAC4"
                            : body.find("B%2Fdenis") != std::string::npos ? "DENIS"
                            : body.find("I%2F337") != std::string::npos   ? "Gaia DR1"
                            : body.find("V%2F139") != std::string::npos   ? "SDSS"
                                                                          : "?";
        asked.push_back(which);
        // `onPost` runs after the request is recorded but before any reply is built. This lets a
        // test stop the job or delete a system while that request counts as under way.
        if (onPost) onPost(which);
        zb::VizierReply reply;
        // A non-empty failure gives a reply with only the message, leaving `ok` at its default,
        // for every request.
        if (!failure.empty()) {
            reply.message = failure;
            return reply;
        }
        reply.ok = true;
        auto it = pages.find(which);
        // A catalogue with no page gets a heading without a table. The tests treat this as an
        // answer with no match, not as a failure.
        reply.page = it == pages.end() ? "<h1>VizieR</h1> no table" : it->second;
        return reply;
    }
    std::map<std::string, std::string> pages;
    std::vector<std::string> asked;
    std::string failure;
    std::function<void(const std::string&)> onPost;
};

// Records the job's reports.
class RecordingSink : public zb::IDFetchSink {
public:
    // Events and progress are kept apart, so the event lists in the tests never hold progress
    // lines.
    void Started() override { events.push_back("start"); }
    void Notice(const std::string& text) override { events.push_back("notice: " + text); }
    void Result(const std::string& text) override { events.push_back("result: " + text); }
    void Progress(int done, int total) override {
        progress.push_back(std::to_string(done) + " of " + std::to_string(total));
    }
    std::vector<std::string> events;
    std::vector<std::string> progress;
};

TEST_F(IDFetchTest, SingleSystemJobAddsEveryCleanMatchInOrder) {
    // A southern 2MASS star with J, H, Ks, Gaia DR2 magnitudes and an SDSS objID, so all four
    // catalogues are prepared.
    StarSystem& s = Add({{"2MASS J10000000-3000000", "SDSSobjID 1237657190906167324"}, -30.0, true, true});
    FakeVizier vizier;
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"));
    vizier.pages["DENIS"] = Page(kDENIS, DENISRow("tuple-2", "J100000.0-300000"));
    vizier.pages["Gaia DR1"] = Page(kGaiaDR1, GaiaDR1Row("tuple-2", "4295806720", "11.9300"));
    vizier.pages["SDSS"] = Page(kSDSS, SDSSRow("tuple-2", "J100000.00-300000.0", ""));
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunSystemIDFetch(list_, s.Key(), 1, calls, vizier, {}, stop, sink);

    // The requests go in a fixed order, and the result text joins the added identifiers with bare
    // commas in that same order.
    EXPECT_EQ(vizier.asked, (std::vector<std::string>{"UCAC4", "DENIS", "Gaia DR1", "SDSS"}));
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "start", "result: UCAC4 301-123456,DENIS J100000.0-300000,Gaia DR1 4295806720,"
                                        "SDSS J100000.00-300000.0"}));
    const zb::StarNames& names = *s.GetNames();
    EXPECT_EQ(names.GetIDText("UCAC4"), "UCAC4 301-123456");
    EXPECT_EQ(names.GetIDText("SDSS"), "SDSS J100000.00-300000.0");
    // Adding the SDSS designation removes the `SDSSobjID` name it was looked up from.
    EXPECT_FALSE(names.HasCatalog("SDSSobjID"));
    // The Gaia DR1 mean G replaces G1 in the record.
    EXPECT_EQ(s.GetStar(1)->GetFluxes()->G1(), 119300);  // 11.93 in ten-thousandths
    EXPECT_TRUE(list_.IsModified());
}

// What is found for the current system goes in between the window's commit and its showing the
// system again; another system changes without either, so the user's typing is left alone.
TEST_F(IDFetchTest, TheCurrentSystemIsCommittedBeforeAndShownAfterItsChange) {
    // The other system is southern but has only a UCAC4 page to find. The current one is northern,
    // so it asks UCAC4 alone.
    StarSystem& other = Add({{"2MASS J10000000-3000000"}});
    StarSystem& current = Add({{"2MASS J11000000+3000000"}, 30.0});
    ASSERT_EQ(list_.Proxy().System(), &current);
    FakeVizier vizier;
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"));
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    std::vector<std::string> steps;
    zbtest::ScriptedEditFrames window;
    // Records "late commit" if the identifier was already written at commit time, and "early show"
    // if it was still missing at show time. The expected pair proves the order commit, write,
    // show.
    window.onStep = [&](std::string_view step) {
        const bool found = current.GetNames()->HasCatalog("UCAC4");
        if (step == "commit") steps.push_back(found ? "late commit" : "commit");
        else steps.push_back(found ? "show" : "early show");
    };
    zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink, &window);
    EXPECT_TRUE(other.GetNames()->HasCatalog("UCAC4"));
    EXPECT_TRUE(current.GetNames()->HasCatalog("UCAC4"));
    // Only two steps appear for two changed systems, so the change to the non-current system
    // touches the window not at all.
    EXPECT_EQ(steps, (std::vector<std::string>{"commit", "show"}));

    // The one-system job on the current system, whatever it finds.
    StarSystem& bare = Add({{"2MASS J12000000+3000000"}, 30.0});
    // With no pages nothing is found. Committing and showing still happen for the current system.
    vizier.pages.clear();
    window.onStep = nullptr;
    window.steps.clear();
    zb::RunSystemIDFetch(list_, bare.Key(), 1, calls, vizier, {}, stop, sink, &window);
    EXPECT_EQ(window.steps, (std::vector<std::string>{"commit", "show"}));
}

TEST_F(IDFetchTest, ComponentWithNothingToAskGivesTheNoticeAndAsksNothing) {
    StarSystem& s = Add({{"UCAC4 300-1", "Gaia DR1 5", "DENIS J1-2", "SDSS J1+2"}});
    FakeVizier vizier;
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunSystemIDFetch(list_, s.Key(), 1, calls, vizier, {}, stop, sink);
    // A component with nothing to ask makes no request, and the job reports a notice rather than a
    // result.
    EXPECT_TRUE(vizier.asked.empty());
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "start", "notice: Cannot lookup ids: missing prerequisites, or we already have them."}));
}

TEST_F(IDFetchTest, NothingFoundGivesAnEmptyResult) {
    StarSystem& s = Add({{"2MASS J10000000+3000000"}, 30.0});
    FakeVizier vizier;
    // Two different UCAC4 rows make an ambiguous answer. The result line is then empty, and no
    // name is written.
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-1") + UCAC4Row("tuple-1", "301-2"));
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunSystemIDFetch(list_, s.Key(), 1, calls, vizier, {}, stop, sink);
    EXPECT_EQ(vizier.asked, (std::vector<std::string>{"UCAC4"}));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "result: "}));
    EXPECT_FALSE(s.GetNames()->HasCatalog("UCAC4"));
}

// The names refuse an SDSS designation that ends with a backslash: then the objID must stay,
// and neither the text nor the count may claim the SDSS identifier.
TEST_F(IDFetchTest, RefusedSDSSIdentifierKeepsTheObjID) {
    StarSystem& s = Add({{"SDSSobjID 1237657190906167324"}});
    zb::IDLookupResult found;
    // The trailing backslash is what the names refuse. The returned text stays empty and the count
    // stays 0.
    found.sdss = "SDSS J100000.00-300000.0\\";
    int added = 0;
    EXPECT_EQ(zb::ApplyIDLookups(s, 1, found, added), "");
    EXPECT_EQ(added, 0);
    EXPECT_TRUE(s.GetNames()->HasCatalog("SDSSobjID"));
    EXPECT_FALSE(s.GetNames()->HasCatalog("SDSS"));
}

TEST_F(IDFetchTest, CountAndTextHoldOnlyWhatWasAdded) {
    StarSystem& s = Add({{"Gl 1"}});
    zb::IDLookupResult found;
    found.ucac4 = "UCAC4 301-1";
    // Identifiers are applied in the order UCAC4, DENIS, Gaia DR1, SDSS. A refusal stops the rest,
    // so SDSS is dropped even though it is acceptable.
    found.denis = "DENIS J1-2\\";  // refused: it and the ones after it are not added
    found.sdss = "SDSS J1+2";
    int added = 0;
    EXPECT_EQ(zb::ApplyIDLookups(s, 1, found, added), "UCAC4 301-1");
    EXPECT_EQ(added, 1);
    EXPECT_TRUE(s.GetNames()->HasCatalog("UCAC4"));
    EXPECT_FALSE(s.GetNames()->HasCatalog("SDSS"));
}

TEST_F(IDFetchTest, UnreadableGaiaDR1GKeepsTheKnownG1) {
    StarSystem& s = Add({{"Gl 1"}, -30.0, true, true, 11.5});
    zb::IDLookupResult found;
    // `gaiaDR1G` is left unset here, so only the identifier is applied.
    found.gaiaDR1 = "Gaia DR1 4295806720";  // mean G cell was not a number
    int added = 0;
    EXPECT_EQ(zb::ApplyIDLookups(s, 1, found, added), "Gaia DR1 4295806720");
    EXPECT_EQ(added, 1);
    // 115000 is the G1 written by `Add` from 11.5. It is kept because no new G came with the
    // identifier.
    EXPECT_EQ(s.GetStar(1)->GetFluxes()->G1(), 115000);
}

// The Gaia DR1 identifier is kept; its G has nowhere to go without a record, and none is made.
TEST_F(IDFetchTest, GaiaDR1WithoutARecordAddsTheIdentifierOnly) {
    // `record` is false, so the star has Gaia DR2 magnitudes but no extra-photometry record.
    StarSystem& s = Add({{"Gl 1"}, -30.0, false, true, 0.0, false});
    zb::IDLookupResult found;
    found.gaiaDR1 = "Gaia DR1 4295806720";
    found.gaiaDR1G = 11.93;
    int added = 0;
    EXPECT_EQ(zb::ApplyIDLookups(s, 1, found, added), "Gaia DR1 4295806720");
    EXPECT_EQ(added, 1);
    // `ApplyIDLookups` adds no record of its own to hold the Gaia DR1 G.
    EXPECT_EQ(s.GetStar(1)->GetFluxes(), nullptr);
}

TEST_F(IDFetchTest, FailingServiceEndsTheJobWithItsMessage) {
    Add({{"2MASS J10000000-3000000"}});
    Add({{"2MASS J11000000-3000000"}});
    FakeVizier vizier;
    // Every request fails with this message, but only the first is made: the failure ends the
    // whole list job.
    vizier.failure = "The VizieR service answered with an error (HTTP status 503).";
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink);
    EXPECT_EQ(vizier.asked, (std::vector<std::string>{"UCAC4"}));  // no further request
    // The failure message is followed by CRLF and the running count, which is 0 here.
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "start", "notice: The VizieR service answered with an error (HTTP status 503).\r\n"
                                        "Identifiers Added: 0"}));
}

TEST_F(IDFetchTest, WholeListJobSkipsTheSunAndCountsTheTotal) {
    // `a` is southern and asks UCAC4 and DENIS; `b` is northern and asks UCAC4 only. That makes 2
    // + 1 = 3 identifiers added.
    StarSystem& a = Add({{"2MASS J10000000-3000000"}});
    StarSystem& b = Add({{"2MASS J11000000+3000000"}, 30.0});
    FakeVizier vizier;
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"));
    vizier.pages["DENIS"] = Page(kDENIS, DENISRow("tuple-2", "J100000.0-300000"));
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    // The Sun has no names: had it been asked, a request would have been made for it.
    zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink);
    EXPECT_EQ(vizier.asked, (std::vector<std::string>{"UCAC4", "DENIS", "UCAC4"}));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "result: Identifiers Added: 3"}));
    EXPECT_TRUE(a.GetNames()->HasCatalog("DENIS"));
    EXPECT_TRUE(b.GetNames()->HasCatalog("UCAC4"));
    // `b` never asked DENIS, although a DENIS page was on offer.
    EXPECT_FALSE(b.GetNames()->HasCatalog("DENIS"));
}

TEST_F(IDFetchTest, SystemDeletedWhileItsRequestsRunIsSkipped) {
    Add({{"2MASS J10000000-3000000"}});
    Add({{"2MASS J11000000+3000000"}, 30.0});
    // Taken right after the second `Add`, while that system is still current.
    const int bIndex = list_.CurrentIndex();
    FakeVizier vizier;
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"));
    // The user deletes the second system while its request is under way.
    int posts = 0;
    vizier.onPost = [&](const std::string&) {
        // The posts are `a`'s UCAC4 (1), `a`'s DENIS (2) and `b`'s UCAC4 (3). Deleting on the
        // third leaves only `a`'s UCAC4 to count, since DENIS has no page.
        if (++posts == 3) {
            EXPECT_TRUE(list_.RemoveShownSystem(bIndex));
        }
    };
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "result: Identifiers Added: 1"}));
}

// A real worker: it reaches the list only through calls that the test thread, joining it,
// runs. Stopping while the second system's request is under way keeps what the first got.
TEST_F(IDFetchTest, StoppedJobKeepsWhatWasAppliedAndEndsWithTheNotice) {
    StarSystem& a = Add({{"2MASS J10000000+3000000"}, 30.0});
    StarSystem& b = Add({{"2MASS J11000000+3000000"}, 30.0});
    FakeVizier vizier;
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"));
    // The list calls are queued for the joining thread instead of run on the worker.
    zb::QueuedMainThreadCalls calls;
    zb::BackgroundJob job(calls);
    RecordingSink sink;
    vizier.onPost = [&](const std::string&) {
        // The second request is `b`'s UCAC4, because both systems are northern and each asks one
        // catalogue. Stopping there keeps `a`'s result.
        if (vizier.asked.size() == 2) job.Stop();
    };
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>& stop) {
        zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink);
    }));
    // While the first job is active, a second `Start` is refused.
    EXPECT_FALSE(job.Start([](const std::atomic<bool>&) {}));  // one job at a time
    job.Join();
    EXPECT_FALSE(job.Active());
    // No request is made after the stop.
    EXPECT_EQ(vizier.asked.size(), 2u);
    EXPECT_EQ(sink.events, (std::vector<std::string>{
                               "start", "notice: The identifier fetch was stopped.\r\nIdentifiers Added: 1"}));
    EXPECT_TRUE(a.GetNames()->HasCatalog("UCAC4"));
    EXPECT_FALSE(b.GetNames()->HasCatalog("UCAC4"));
}

// Stopped while DENIS is asked, after UCAC4 answered: the UCAC4 identifier found before the
// stop is not written, and the list stays unmodified.
TEST_F(IDFetchTest, AfterAStopNothingFoundIsWritten) {
    StarSystem& a = Add({{"2MASS J10000000-3000000"}});
    FakeVizier vizier;
    vizier.pages["UCAC4"] = Page(kUCAC4, UCAC4Row("tuple-2", "301-123456"));
    zb::QueuedMainThreadCalls calls;
    zb::BackgroundJob job(calls);
    RecordingSink sink;
    vizier.onPost = [&](const std::string& which) {
        // UCAC4 has already answered with a match by now. The test shows that a system's finds are
        // written only after all its requests, so the stop leaves the UCAC4 find unwritten and the
        // count at 0.
        if (which == "DENIS") job.Stop();
    };
    ASSERT_TRUE(job.Start([&](const std::atomic<bool>& stop) { zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink); }));
    job.Join();
    EXPECT_EQ(vizier.asked, (std::vector<std::string>{"UCAC4", "DENIS"}));
    EXPECT_FALSE(a.GetNames()->HasCatalog("UCAC4"));
    EXPECT_EQ(sink.events.back(), "notice: The identifier fetch was stopped.\r\nIdentifiers Added: 0");
}

// The whole-list job tells which system it is at, out of all but the Sun.
TEST_F(IDFetchTest, WholeListJobReportsItsProgress) {
    Add({{"Gl 1"}});
    Add({{"Gl 2"}});
    Add({{"Gl 3"}});
    FakeVizier vizier;
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunListIDFetch(list_, calls, vizier, {}, stop, sink);
    // Progress is reported before each system, counting from 0, with a total of 3 that leaves out
    // the Sun. The "Gl" names have no 2MASS or other source to ask, so no request is made and
    // nothing is added.
    EXPECT_EQ(sink.progress, (std::vector<std::string>{"0 of 3", "1 of 3", "2 of 3"}));
    EXPECT_EQ(sink.events, (std::vector<std::string>{"start", "result: Identifiers Added: 0"}));
}

}  // namespace
