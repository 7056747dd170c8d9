// The Gaia DR2 adding run without threads: the test's thread is the main thread, a recording
// sink and scripted decisions stand for the dialog, a scripted fetcher for the services.
#include "dr2addnew.h"
#include "starmake.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "check_fixtures.h"
#include "dr2_run_support.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starsystem.h"
#include "test_support.h"

namespace {

using zbtest::SourceSpec;

class AddSink : public zb::DR2AddSink {
public:
    explicit AddSink(zbtest::ScriptedDecisions<zb::DR2AddBundle>& decisions) : decisions_(decisions) {}
    void Started() override { events.push_back("started"); }
    void Finished(const std::string& note) override { events.push_back(note.empty() ? "finished" : "finished " + note); }
    void Failed(const std::string& text) override { events.push_back("failed " + text); }
    void Refused(const std::string& text) override { events.push_back("refused " + text); }
    void AutoAdded() override { events.push_back("added"); }
    void Decision(std::unique_ptr<zb::DR2AddBundle> bundle) override {
        events.push_back("offer " + std::to_string(bundle->sourceID));
        decisions_.pending = std::move(bundle);
    }
    std::vector<std::string> events;

private:
    zbtest::ScriptedDecisions<zb::DR2AddBundle>& decisions_;
};

std::string ReadFixture(const std::string& name) {
    std::ifstream in(zbtest::FixturePath(name), std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Scripted services; a missing page is a failed service.
class FakeFetcher : public zb::LookupFetcher {
public:
    std::optional<std::string> simbadPage, twoMassPage;
    std::vector<std::string> asked;
    zb::SimbadLookup SimbadPage(const std::string& url, const std::atomic<bool>&) override {
        asked.push_back("simbad " + url.substr(url.rfind('=') + 1));
        if (!simbadPage) {
            zb::SimbadLookup failed;
            failed.message = "The SIMBAD service answered with an error (HTTP status 503).";
            return failed;
        }
        return zb::ReadSimbadPage(*simbadPage);
    }
    zb::VizierFetch<zb::APASSVizieRData> APASS(const std::string&, zb::Fixed4, const std::atomic<bool>&) override {
        return {};
    }
    zb::VizierFetch<zb::VizieR2MASSData> TwoMASS(const std::string& designation, const std::atomic<bool>&) override {
        asked.push_back("2mass " + designation);
        zb::VizierFetch<zb::VizieR2MASSData> fetch;
        if (!twoMassPage) {
            fetch.message = "no reply";
            return fetch;
        }
        auto data = std::make_unique<zb::VizieR2MASSData>();
        const bool ok = data->ReadPage(*twoMassPage);
        fetch.status = ok ? zb::VizierFetchStatus::Found : zb::VizierFetchStatus::NoResult;
        if (ok) fetch.data = std::move(data);
        return fetch;
    }
    zb::VizierFetch<zb::VizieRGaiaData> GaiaDR2(const std::string&, const std::atomic<bool>&) override { return {}; }
};

// A 2MASS result page of one row with the given quality flags (J, H, Ks 5.244, 4.830, 4.524).
std::string TwoMassPage(const std::string& cflg) {
    auto cell = [](const std::string& t) { return "<TD>" + t + "</TD>"; };
    std::string row = "<TR class='tuple-2'><TD class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD>";
    for (const char* t : {"269.452083", "+04.693364", "17574849+0441405", "5.244", "0.020", "4.830", "0.034", "4.524",
                          "0.020", "AAA"}) {
        row += cell(t);
    }
    row += cell(cflg) + cell("0") + cell("0") + "</TR>\n";
    return "<HTML><HEAD><TITLE>VizieR result</TITLE></HEAD><BODY>\n<h1>VizieR</h1>\n"
           "<h2>II/246/out: 2MASS All-Sky Catalog of Point Sources (Cutri+ 2003)</h2>\n<TABLE>\n"
           "<TR><TH>Full</TH><TH>_r</TH></TR>\n" +
           row + "</TABLE>\n</BODY></HTML>\n";
}

class DR2Adding : public zbtest::DR2RunFixture {
protected:
    std::vector<std::string> Run(zb::DR2AddParams params = {}) {
        AddSink sink(decisions);
        zb::DR2AddServices services;
        services.fetcher = &fetcher;
        services.pause = std::chrono::milliseconds(0);
        zb::RunDR2Adding(context, params, autoAdd, autoReject, services, calls, decisions, stop, sink);
        return sink.events;
    }
    // A source of the worked examples: parallax 40 mas.
    static SourceSpec Spec(long long id) {
        SourceSpec s;
        s.id = id;
        s.parallax = 40.0;
        return s;
    }
    // Added without a decision (G 16.5, error 0.25 mas), Barnard's star's 2MASS identifier to
    // fetch its magnitudes by.
    static SourceSpec TwoMassSource(long long id) {
        SourceSpec s = Spec(id);
        s.g = "+16.5000";
        s.parallaxError = 0.25;
        s.twoMass = "J17574849+0441405";
        return s;
    }
    zb::DR2AutoAddParams autoAdd;
    zb::DR2AutoRejectParams autoReject;
    zbtest::ScriptedDecisions<zb::DR2AddBundle> decisions;
    FakeFetcher fetcher;
};

// The automatic rejection with the default settings.
TEST_F(DR2Adding, AutomaticRejectionTable) {
    struct Case {
        const char* what;
        const char* g;
        double error, b, pmRA;
        bool rejected;
    } cases[] = {
        // Above 8 degrees: e >= 1.6 and (e >= 3.2 or pm <= 50).
        {"high latitude, slow", "+19.5000", 1.7, 20.0, 30.0, true},
        {"high latitude, fast", "+19.5000", 1.7, 20.0, 80.0, false},
        {"high latitude, very uncertain", "+19.5000", 3.2, 20.0, 80.0, true},
        {"high latitude, error below", "+19.5000", 1.59, 20.0, 30.0, false},
        // At or below 8 degrees: t = max(0.30, (0.30 + 1.60) / 2) = 0.95.
        {"plane, 1.2 fast", "+19.5000", 1.2, 5.0, 80.0, false},
        {"plane, 1.2 slow", "+19.5000", 1.2, 5.0, 30.0, true},
        {"plane, 1.7 fast", "+19.5000", 1.7, 5.0, 80.0, true},
        {"plane, below t", "+19.5000", 0.94, 5.0, 10.0, false},
        {"latitude at the limit", "+19.5000", 1.2, -8.0, 30.0, true},
        // Each bound exactly and a step either side (errors are stored to 0.0001 mas, proper
        // motions to 0.001 mas/yr, latitudes to 1e-7 degree).
        {"plane, error at t, slow", "+19.5000", 0.95, 5.0, 30.0, true},
        {"plane, error just below t, slow", "+19.5000", 0.9499, 5.0, 30.0, false},
        {"plane, error just above t, slow", "+19.5000", 0.9501, 5.0, 30.0, true},
        {"plane, error at t, pm at 50", "+19.5000", 0.95, 5.0, 50.0, true},
        {"plane, error at t, pm just above 50", "+19.5000", 0.95, 5.0, 50.001, false},
        {"plane, error at 1.6, fast", "+19.5000", 1.6, 5.0, 80.0, true},
        {"plane, error just below 1.6, fast", "+19.5000", 1.5999, 5.0, 80.0, false},
        {"high latitude, error at 1.6, slow", "+19.5000", 1.6, 20.0, 30.0, true},
        {"high latitude, error just below 1.6, slow", "+19.5000", 1.5999, 20.0, 30.0, false},
        {"high latitude, error at 1.6, pm at 50", "+19.5000", 1.6, 20.0, 50.0, true},
        {"high latitude, error at 1.6, pm just above 50", "+19.5000", 1.6, 20.0, 50.001, false},
        {"high latitude, error just below 3.2, fast", "+19.5000", 3.1999, 20.0, 80.0, false},
        {"latitude just above the limit", "+19.5000", 1.2, 8.0000001, 30.0, false},
        {"latitude just inside the limit", "+19.5000", 1.2, -7.9999999, 30.0, true},
        // Brighter than 19.0 is never rejected; 19.0 itself is not brighter.
        {"bright", "+18.9999", 5.0, 20.0, 0.0, false},
        {"at the bound", "+19.0000", 5.0, 20.0, 0.0, true},
    };
    auto source = [](const char* g, double error, double b, double pmRA) {
        SourceSpec s = Spec(1);
        s.g = g;
        s.parallaxError = error;
        s.galacticB = b;
        s.pmRA = pmRA;
        return zbtest::MakeSource(s);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zb::DR2AutoReject(source(c.g, c.error, c.b, c.pmRA), autoAdd, autoReject), c.rejected) << c.what;
    }
    // Other settings, worked by hand: t is the mean when that is larger ((0.50 + 1.60) / 2 =
    // 1.05, (0.30 + 1.61) / 2 = 0.955), else the auto-add error itself (1.00 against a mean of
    // 0.75); each at its bound and just below it.
    struct Threshold {
        double addError, minError, error;
        bool rejected;
    } thresholds[] = {
        {0.50, 1.60, 1.05, true}, {0.50, 1.60, 1.0499, false}, {0.30, 1.61, 0.955, true},
        {0.30, 1.61, 0.9549, false}, {1.00, 0.50, 1.00, true}, {1.00, 0.50, 0.9999, false},
    };
    for (const Threshold& t : thresholds) {
        zb::DR2AutoAddParams add = autoAdd;
        zb::DR2AutoRejectParams reject = autoReject;
        add.maxParallaxError = t.addError;
        reject.minParallaxError = t.minError;
        EXPECT_EQ(zb::DR2AutoReject(source("+19.5000", t.error, 5.0, 30.0), add, reject), t.rejected)
            << t.addError << " " << t.minError << " " << t.error;
    }
    // Keeping 2MASS matches keeps one with a 2MASS identifier.
    SourceSpec s = Spec(1);
    s.g = "+19.5000";
    s.parallaxError = 5.0;
    s.twoMass = "J01020304+0506070";
    EXPECT_TRUE(zb::DR2AutoReject(zbtest::MakeSource(s), autoAdd, autoReject));
    autoReject.keep2MASSMatches = true;
    EXPECT_FALSE(zb::DR2AutoReject(zbtest::MakeSource(s), autoAdd, autoReject));
}

TEST_F(DR2Adding, AutomaticAddTable) {
    struct Case {
        const char* what;
        const char* g;
        double error;
        bool selA, selB, selC;
        bool added;
    } cases[] = {
        {"worked example", "+16.5000", 0.25, false, false, false, true},
        {"too faint", "+17.2000", 0.25, false, false, false, false},
        {"G at the bound", "+17.0000", 0.25, false, false, false, true},
        {"G just fainter", "+17.0001", 0.25, false, false, false, false},
        {"error at the bound", "+16.5000", 0.30, false, false, false, true},
        {"error above", "+16.5000", 0.3001, false, false, false, false},
        {"selection A failed", "+16.5000", 0.25, true, false, false, false},
        {"selection B failed", "+16.5000", 0.25, false, true, false, false},
        {"selection C failed, not required", "+16.5000", 0.25, false, false, true, true},
    };
    for (const Case& c : cases) {
        SourceSpec s = Spec(1);
        s.g = c.g;
        s.parallaxError = c.error;
        s.selA = c.selA;
        s.selB = c.selB;
        s.selC = c.selC;
        EXPECT_EQ(zb::DR2AutoAdd(zbtest::MakeSource(s), autoAdd), c.added) << c.what;
    }
}

TEST(DR2BrownDwarfTypes, SpectralTypesOfBrownDwarfs) {
    struct Case {
        const char* text;
        bool brownDwarf;
    } cases[] = {{"T5", true}, {"L7", true},    {"L5", false}, {"sdL8", true}, {"esdT", true}, {"dL8", false},
                 {"?T", true}, {"L", false},    {"M9", false}, {"", false},    {"Y0", true},   {"?\?/L9", true}};
    for (const Case& c : cases) EXPECT_EQ(zb::IsBrownDwarfSpectralType(c.text), c.brownDwarf) << c.text;
}

// One run over sources of every kind: known to the catalogue, too far, rejected, added,
// offered; then what the decisions leave for the next run.
TEST_F(DR2Adding, ARunLeavesOutAddsAndOffers) {
    zbtest::AddCheckedSystem(list, "Known", 40.0, {"Gaia DR2 11"});
    zb::StarSystem& gone = zbtest::AddCheckedSystem(list, "Gone", 40.0, {"Gaia DR2 16"});
    list.SetCurrent(list.ShownCount() - 1);
    ASSERT_EQ(list.Proxy().System(), &gone);
    ASSERT_TRUE(list.DeleteCurrentSystem());  // its identifier no longer counts

    SourceSpec known = Spec(11);
    SourceSpec far = Spec(12);
    far.parallax = 29.9;
    SourceSpec hopeless = Spec(13);
    hopeless.g = "+19.5000";
    hopeless.parallaxError = 1.7;
    hopeless.galacticB = 20.0;
    hopeless.pmRA = 30.0;
    SourceSpec good = Spec(14);
    good.g = "+16.5000";
    good.parallaxError = 0.25;
    SourceSpec faint = Spec(15);
    faint.g = "+17.2000";
    faint.parallaxError = 0.25;
    SourceSpec deleted = Spec(16);
    deleted.g = "+17.5000";
    for (const SourceSpec& s : {known, far, hopeless, good, faint, deleted}) Add(s);
    const int systemsBefore = list.SystemCount();

    zb::DR2Context& ctx = context;
    decisions.script.push_back([](zb::DR2AddBundle&) { return true; });  // skip 15
    decisions.script.push_back([&](zb::DR2AddBundle& b) { return b.Reject(ctx); });  // ignore 16
    EXPECT_EQ(Run(), (std::vector<std::string>{"started", "added", "offer 15", "offer 16", "finished"}));
    EXPECT_TRUE(collection->At(0).Matched());       // in the catalogue
    EXPECT_FALSE(collection->At(1).Matched());      // too far, untouched
    EXPECT_TRUE(collection->At(2).PermaReject());   // hopeless
    EXPECT_TRUE(collection->At(3).Matched());       // added
    EXPECT_FALSE(collection->At(4).Matched());      // skipped
    EXPECT_TRUE(collection->At(5).PermaReject());   // ignored
    ASSERT_EQ(list.SystemCount(), systemsBefore + 1);
    const zb::StarSystem& added = *list.SystemAt(list.SystemCount() - 1);
    EXPECT_EQ(added.GetLocation()->GetParallax(), 40.0);
    EXPECT_NE(list.GetCatalogue().GaiaDR2Holder(list, "14"), nullptr);
    EXPECT_TRUE(list.IsModified());
    EXPECT_TRUE(fetcher.asked.empty());  // nothing asked for by default

    // The skipped source is offered again; the ignored one is not. Adding it now makes a system.
    decisions.script.push_back([&](zb::DR2AddBundle& b) { return b.AddStar(ctx); });
    EXPECT_EQ(Run(), (std::vector<std::string>{"started", "offer 15", "finished"}));
    EXPECT_EQ(list.SystemCount(), systemsBefore + 2);
    EXPECT_TRUE(collection->At(4).Matched());
    EXPECT_EQ(window.Count("commit"), window.Count("show"));
}

// The user matches the offered source to a system while it waits: adding it then adds nothing.
TEST_F(DR2Adding, AnAddAfterAFreshMatchAddsNothing) {
    SourceSpec faint = Spec(21);
    faint.g = "+17.5000";
    Add(faint);
    zb::DR2Context& ctx = context;
    decisions.script.push_back([&](zb::DR2AddBundle& b) {
        zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Matched", 40.0);
        EXPECT_TRUE(s.ApplyGaiaDR2Match(1, collection->At(0), false));
        const int count = list.SystemCount();
        EXPECT_FALSE(b.AddStar(ctx));
        EXPECT_EQ(list.SystemCount(), count);
        return true;
    });
    Run();
    EXPECT_TRUE(collection->At(0).Matched());
}

TEST_F(DR2Adding, SimbadAndTwoMassDataReachTheNewSystem) {
    std::string page = ReadFixture("simbad_object_full.html");
    const std::string m55 = "M5.5V    C";
    page.replace(page.find(m55), m55.size(), "T5");
    fetcher.simbadPage = page;
    fetcher.twoMassPage = TwoMassPage("000");
    SourceSpec s = TwoMassSource(31);
    s.tycho2 = "425-2502-1";
    Add(s);
    zb::DR2AddParams params;
    params.fetchSimbad = true;
    params.fetch2MASS = true;
    EXPECT_EQ(Run(params), (std::vector<std::string>{"started", "added", "finished"}));
    // The page gives K with an error (7.39 [0.02]): 2MASS is not asked.
    ASSERT_EQ(fetcher.asked.size(), 1u);
    EXPECT_EQ(fetcher.asked[0].rfind("simbad ", 0), 0u);
    const zb::StarSystem& added = *list.SystemAt(list.SystemCount() - 1);
    EXPECT_TRUE(added.IsStarBrownDwarf(1));
    const zb::StarFluxPlus* fluxes = added.GetStar(1)->GetFluxes();
    ASSERT_NE(fluxes, nullptr);
    EXPECT_EQ(fluxes->Ks(), 73900);
    // The Gaia astrometry replaces SIMBAD's.
    EXPECT_EQ(added.GetLocation()->GetParallax(), 40.0);

    // Without a K error on the page, 2MASS is asked and its good bands taken.
    const std::string k = "K 7.39 [0.02]";
    page.replace(page.find(k), k.size(), "K 7.39 [~]");
    fetcher.simbadPage = page;
    fetcher.asked.clear();
    s.id = 32;
    Add(s);
    EXPECT_EQ(Run(params), (std::vector<std::string>{"started", "added", "finished"}));
    ASSERT_EQ(fetcher.asked.size(), 2u);
    EXPECT_EQ(fetcher.asked[1], "2mass J17574849+0441405");
    const zb::StarFluxPlus* second = list.SystemAt(list.SystemCount() - 1)->GetStar(1)->GetFluxes();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->J(), 52440);
    EXPECT_EQ(second->H(), 48300);
    EXPECT_EQ(second->Ks(), 45240);
}

TEST_F(DR2Adding, OnlyTheGoodTwoMassBandsAreTaken) {
    fetcher.twoMassPage = TwoMassPage("cc0");
    SourceSpec s = TwoMassSource(41);
    Add(s);
    zb::DR2AddParams params;
    params.fetch2MASS = true;
    EXPECT_EQ(Run(params), (std::vector<std::string>{"started", "added", "finished"}));
    EXPECT_EQ(fetcher.asked, (std::vector<std::string>{"2mass J17574849+0441405"}));
    const zb::StarFluxPlus* fluxes = list.SystemAt(list.SystemCount() - 1)->GetStar(1)->GetFluxes();
    ASSERT_NE(fluxes, nullptr);
    EXPECT_FALSE(fluxes->HasJ());
    EXPECT_EQ(fluxes->Ks(), 45240);
    EXPECT_EQ(fluxes->KsError(), 200);
}

// A service that fails stops the run and holds the source: nothing is added without its data.
TEST_F(DR2Adding, AFailedServiceStopsTheRunAndHoldsTheSource) {
    Add(zbtest::SimbadAskedSource(51));
    Add(Spec(52));
    zb::DR2AddParams params;
    params.fetchSimbad = true;
    const int before = list.SystemCount();
    const auto events = Run(params);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "failed The SIMBAD service answered with an error (HTTP status 503). The run stopped at Gaia DR2 51, which was not added; 0 systems were added "
                         "before it.");
    EXPECT_EQ(list.SystemCount(), before);
    EXPECT_FALSE(collection->At(0).Matched());
    EXPECT_FALSE(collection->At(0).PermaReject());
}

// A failure after two systems were added (one automatically, one by the user's decision) names
// the source the run stopped at and counts both adds before it.
TEST_F(DR2Adding, AFailureNamesTheSourceAndCountsTheSystemsAddedBeforeIt) {
    SourceSpec automatic = Spec(71);  // no identifier to ask SIMBAD about: added at once
    automatic.g = "+16.5000";
    automatic.parallaxError = 0.25;
    SourceSpec offered = Spec(72);  // too faint to add at once: the user adds it
    offered.g = "+17.5000";
    const SourceSpec failing = zbtest::SimbadAskedSource(73);  // SIMBAD is asked about it and fails
    for (const SourceSpec& s : {automatic, offered, failing}) Add(s);
    zb::DR2Context& ctx = context;
    decisions.script.push_back([&](zb::DR2AddBundle& b) { return b.AddStar(ctx); });
    zb::DR2AddParams params;
    params.fetchSimbad = true;
    const int before = list.SystemCount();
    EXPECT_EQ(Run(params),
              (std::vector<std::string>{"started", "added", "offer 72",
                                        "failed The SIMBAD service answered with an error (HTTP status 503). The run "
                                        "stopped at Gaia DR2 73, which was not added; 2 systems were added before "
                                        "it."}));
    EXPECT_EQ(list.SystemCount(), before + 2);
    EXPECT_FALSE(collection->At(2).Matched());

    // One add before the failure is counted in the singular.
    decisions.script.push_back([&](zb::DR2AddBundle& b) { return b.AddStar(ctx); });
    SourceSpec another = Spec(74);
    another.g = "+17.5000";
    collection = std::make_unique<zb::GaiaDR2Collection>();
    for (const SourceSpec& s : {another, failing}) Add(s);
    const auto events = Run(params);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(),
              "failed The SIMBAD service answered with an error (HTTP status 503). The run stopped at Gaia DR2 73, "
              "which was not added; 1 system was added before it.");
}

// A failed 2MASS request is reported the same way, saying that the 2MASS magnitudes were missing.
TEST_F(DR2Adding, AFailedTwoMassRequestNamesTheSourceToo) {
    SourceSpec s = TwoMassSource(81);
    Add(s);
    zb::DR2AddParams params;
    params.fetch2MASS = true;
    EXPECT_EQ(Run(params), (std::vector<std::string>{"started", "failed The 2MASS magnitudes could not be fetched (no "
                                                                "reply). The run stopped at Gaia DR2 81, which was "
                                                                "not added; 0 systems were added before it."}));
    EXPECT_FALSE(collection->At(0).Matched());
}

// Sources holding a value the list cannot take, as a collection stored before the stored
// load skipped them, or an archive query, may bring them: a parallax above 999.999 mas, a
// proper motion above 99000 mas/yr, a radial velocity beyond 9999.9 km/s either way, a
// parallax error above 999.999 mas (not rejected while rejections are off). Each would be
// added at once (G 16.5, error 0.25 mas) or offered; the run adds nothing of it, asks no
// service about it, leaves it unmarked and the list untouched, and its note says why.
TEST_F(DR2Adding, ASourceTheListRefusesIsSkippedCountedAndToldOf) {
    struct Case {
        const char* what;
        void (*change)(SourceSpec&);
        bool useRejections;
        std::string note;
    } cases[] = {
        {"parallax 1500 mas", [](SourceSpec& s) { s.parallax = 1500.0; }, true,
         "1 source with a parallax above 999.999 mas skipped"},
        {"proper motion 99999999 mas/yr", [](SourceSpec& s) { s.pmRA = 99999999.0; }, true,
         "1 source with a proper motion above 99000 mas/yr skipped"},
        {"radial velocity 12000 km/s", [](SourceSpec& s) { s.radialVelocity = "12000.00"; }, true,
         "1 source with a radial velocity beyond \u00b19999.9 km/s skipped"},
        {"parallax error 1200 mas, rejections off", [](SourceSpec& s) { s.parallaxError = 1200.0; }, false,
         "1 source with a parallax error above 999.999 mas skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        collection = std::make_unique<zb::GaiaDR2Collection>();
        SourceSpec spec = zbtest::SimbadAskedSource(91);
        c.change(spec);
        Add(spec);
        fetcher.asked.clear();
        const int systems = list.SystemCount();
        const std::uint64_t changes = list.ChangeCount();
        const bool modified = list.IsModified();
        zb::DR2AddParams params;
        params.useRejections = c.useRejections;
        params.fetchSimbad = true;
        EXPECT_EQ(Run(params), (std::vector<std::string>{"started", "finished " + c.note}));
        EXPECT_EQ(list.SystemCount(), systems);
        EXPECT_EQ(list.ChangeCount(), changes);
        EXPECT_EQ(list.IsModified(), modified);
        EXPECT_EQ(list.GetCatalogue().GaiaDR2Holder(list, "91"), nullptr);
        EXPECT_FALSE(collection->At(0).Matched());
        EXPECT_FALSE(collection->At(0).PermaReject());
        EXPECT_TRUE(fetcher.asked.empty());
        EXPECT_EQ(window.Count("commit"), 0);
        EXPECT_EQ(decisions.asked, 0);
    }
}

// Refused sources are counted by what is refused, in one note line each; the others go on as
// ever.
TEST_F(DR2Adding, TheNoteCountsEachRefusal) {
    // Each added at once but for its refused value.
    auto bright = [](long long id) {
        SourceSpec s = Spec(id);
        s.g = "+16.5000";
        s.parallaxError = 0.25;
        return s;
    };
    SourceSpec fast = bright(101);
    fast.pmDec = 150000.0;
    SourceSpec near = bright(102);
    near.parallax = 1000.0;
    SourceSpec faster = bright(103);
    faster.pmRA = -120000.0;
    for (const SourceSpec& s : {fast, near, faster, bright(104)}) Add(s);
    const int systems = list.SystemCount();
    EXPECT_EQ(Run(), (std::vector<std::string>{"started", "added",
                                               "finished 1 source with a parallax above 999.999 mas skipped\r\n"
                                               "2 sources with a proper motion above 99000 mas/yr skipped"}));
    EXPECT_EQ(list.SystemCount(), systems + 1);
    EXPECT_NE(list.GetCatalogue().GaiaDR2Holder(list, "104"), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(collection->At(i).Matched()) << i;
}

// The Add of the decision dialog is held to the same rule: a source the list refuses is not
// added, not marked and changes nothing.
TEST_F(DR2Adding, TheDecisionsAddRefusesASourceTheListRefuses) {
    SourceSpec spec = Spec(111);
    spec.pmRA = 99999999.0;
    Add(spec);
    zb::DR2AddBundle bundle;
    bundle.index = 0;
    bundle.sourceID = 111;
    const int systems = list.SystemCount();
    const std::uint64_t changes = list.ChangeCount();
    EXPECT_FALSE(bundle.AddStar(context));
    EXPECT_EQ(list.SystemCount(), systems);
    EXPECT_EQ(list.ChangeCount(), changes);
    EXPECT_FALSE(collection->At(0).Matched());
    EXPECT_EQ(list.GetCatalogue().GaiaDR2Holder(list, "111"), nullptr);
    EXPECT_EQ(window.Count("commit"), 0);
}

TEST_F(DR2Adding, RefusedWithoutSourcesAndStopDuringADecision) {
    EXPECT_EQ(Run(), (std::vector<std::string>{"refused Gaia DR2 Data is empty!"}));
    collection.reset();
    EXPECT_EQ(Run(), (std::vector<std::string>{"refused Gaia DR2 Data is empty!"}));
    collection = std::make_unique<zb::GaiaDR2Collection>();
    for (long long id : {61, 62}) {
        SourceSpec s = Spec(id);
        s.g = "+17.5000";
        Add(s);
    }
    decisions.script.push_back([&](zb::DR2AddBundle&) {
        stop = true;
        return false;
    });
    EXPECT_EQ(Run(), (std::vector<std::string>{"started", "offer 61", "finished"}));
    EXPECT_FALSE(collection->At(1).Matched());
}

}  // namespace
