// The Gaia DR2 matching run without threads: the test's thread is the main thread, a
// recording sink and scripted decisions stand for the dialog.
#include "dr2matchthread.h"

#include <gtest/gtest.h>

#include "check_fixtures.h"
#include "dr2_run_support.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starsystem.h"
#include "starfluxplus.h"
#include "df_strings.h"
#include "utilities.h"

namespace {

using zbtest::SourceSpec;

class MatchSink : public zb::DR2MatchSink {
public:
    explicit MatchSink(zbtest::ScriptedDecisions<zb::DR2MatchData>& decisions) : decisions_(decisions) {}
    void Started() override { events.push_back("started"); }
    void Finished(const std::string& text) override {
        events.push_back("finished");
        note = text;
    }
    void Refused(const std::string& text) override { events.push_back("refused " + text); }
    void AutoMatched() override { events.push_back("auto"); }
    void Candidates(std::unique_ptr<zb::DR2MatchData> data) override {
        events.push_back("candidates " + std::to_string(static_cast<int>(data->system)) + " " +
                         std::to_string(data->starIndex) + " kind " + std::to_string(data->kind) + " n " +
                         std::to_string(data->candidates.size()));
        decisions_.pending = std::move(data);
    }
    std::vector<std::string> events;
    std::string note;  // of Finished

private:
    zbtest::ScriptedDecisions<zb::DR2MatchData>& decisions_;
};

class DR2Matching : public zbtest::DR2RunFixture {
protected:
    std::vector<std::string> Run(zb::DR2MatchParams params = {}, int start = 1) {
        MatchSink sink(decisions);
        zb::RunDR2Matching(context, params, start, calls, decisions, stop, sink);
        note = sink.note;
        return sink.events;
    }
    std::string note;  // of the last run's end
    std::string Key(const zb::StarSystem& s) const { return std::to_string(static_cast<int>(s.Key())); }
    zbtest::ScriptedDecisions<zb::DR2MatchData> decisions;
};

TEST_F(DR2Matching, RefusalsComeBeforeAnythingElse) {
    zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 1"});
    EXPECT_EQ(Run(), (std::vector<std::string>{"refused Gaia DR2 Data is empty!"}));
    Add(SourceSpec{});
    EXPECT_EQ(Run({}, 2), (std::vector<std::string>{"refused The index is higher than the stars!"}));
    zb::DR2MatchParams far;
    far.maxDistance = 3.75f;
    EXPECT_EQ(Run(far), (std::vector<std::string>{std::string("refused ") + zb::kDR2DistanceRefused}));
    far.maxDistance = 0.0f;
    EXPECT_EQ(Run(far), (std::vector<std::string>{std::string("refused ") + zb::kDR2DistanceRefused}));
    collection.reset();
    EXPECT_EQ(Run(), (std::vector<std::string>{"refused No Gaia DR2 Data!"}));
}

// One single-star system found by its Hipparcos number: accepted without a question only when
// every condition holds.
TEST_F(DR2Matching, AutomaticAcceptanceTable) {
    struct Case {
        const char* what;
        double error;
        bool selA, selB, autoMatch;
        bool accepted;
    } cases[] = {
        {"all conditions", 0.10, false, false, true, true},
        {"error at the bound", 0.12, false, false, true, false},
        {"selection A failed", 0.10, true, false, true, false},
        {"selection B failed", 0.10, false, true, true, false},
        {"automatic match off", 0.10, false, false, false, false},
    };
    for (const Case& c : cases) {
        SetUp();
        list.Reset();
        collection = std::make_unique<zb::GaiaDR2Collection>();
        zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 4242"});
        SourceSpec spec;
        spec.id = 777;
        spec.hip = "4242";
        spec.parallaxError = c.error;
        spec.selA = c.selA;
        spec.selB = c.selB;
        Add(spec);
        zb::DR2MatchParams params;
        params.autoMatch = c.autoMatch;
        decisions.script.push_back([](zb::DR2MatchData&) { return true; });  // skip
        const auto events = Run(params);
        const std::string expected = c.accepted ? "auto" : "candidates " + Key(s) + " 1 kind 2 n 1";
        EXPECT_EQ(events, (std::vector<std::string>{"started", expected, "finished"})) << c.what;
        EXPECT_EQ(collection->At(0).Matched(), c.accepted) << c.what;
        EXPECT_EQ(s.GetLocation()->GetParallax() == 100.0, c.accepted) << c.what;
        // An accepted match reaches the catalogue's map and the modified flag.
        EXPECT_EQ(list.GetCatalogue().GaiaDR2Holder(list, "777") != nullptr, c.accepted) << c.what;
        decisions.script.clear();
    }
}

// With a close V required, the V estimate of the candidate must lie less than 0.3 from the
// component's V. The candidate's G is chosen so that its estimate rounds to exactly 10.3000:
// the magnitudes keep BP - G = 1.0, so the estimate moves one for one with G.
TEST_F(DR2Matching, RequireCloseVComparesInTenThousandthsAtTheBound) {
    auto estimateOf = [](zb::Fixed4 g) {
        zb::GaiaDR2Mags mags;
        EXPECT_TRUE(mags.SetG(g, 10));
        EXPECT_TRUE(mags.SetBP(g + 10000, 10));
        double v = 0.0;
        EXPECT_TRUE(mags.EstimateV(v));
        return zb::RealToFixed(v);
    };
    zb::Fixed4 g = 100000;
    g += 103000 - estimateOf(g);
    for (int k = 0; k < 5 && estimateOf(g) != 103000; ++k) g += 103000 - estimateOf(g);
    ASSERT_EQ(estimateOf(g), 103000);
    auto text = [](zb::Fixed4 value) { return zb::FormatSignedFixedPoint(value, true); };
    struct Case {
        zb::Fixed4 g;
        bool accepted;
    } cases[] = {{g, false}, {g - 1, true}, {g - 500, true}, {g + 1, false}};
    for (const Case& c : cases) {
        list.Reset();
        collection = std::make_unique<zb::GaiaDR2Collection>();
        zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 4242"});
        ASSERT_TRUE(static_cast<zb::StarInfo*>(s.GetStar(1))->SetVisualMagnitude(10.0));
        SourceSpec spec;
        spec.hip = "4242";
        spec.g = text(c.g);
        spec.bp = text(c.g + 10000);
        spec.rp = "";
        Add(spec);
        zb::DR2MatchParams params;
        params.requireCloseV = true;
        decisions.script.push_back([](zb::DR2MatchData&) { return true; });
        const auto events = Run(params);
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[1] == "auto", c.accepted) << c.g;
        decisions.script.clear();
    }
    // A brown dwarf is never accepted while a close V is required.
    list.Reset();
    collection = std::make_unique<zb::GaiaDR2Collection>();
    zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Beta", 10.0, {"Hip 4242"});
    ASSERT_TRUE(s.ConvertToBrownDwarf(0));
    SourceSpec spec;
    spec.hip = "4242";
    Add(spec);
    zb::DR2MatchParams params;
    params.requireCloseV = true;
    decisions.script.push_back([](zb::DR2MatchData&) { return true; });
    EXPECT_EQ(Run(params)[1], "candidates " + Key(s) + " 1 kind 2 n 1");
}

// Decisions on three positional candidates of a two-star system: reject one (two left), match
// to the first left; the second component is searched after it; Stop ends the run.
TEST_F(DR2Matching, RejectMatchAddComponentAndStop) {
    zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 4242"});
    zb::StarSystem& later = zbtest::AddCheckedSystem(list, "Later", 10.0, {"Hip 5151"});
    for (int k = 0; k < 3; ++k) {
        SourceSpec spec;
        spec.id = 100 + k;
        spec.hip = "4242";
        spec.parallax = 50.0 + k;
        Add(spec);
    }
    SourceSpec other;
    other.id = 200;
    other.hip = "5151";
    Add(other);
    zb::DR2Context& ctx = context;
    decisions.script.push_back([&](zb::DR2MatchData& d) {
        EXPECT_EQ(d.Reject(ctx, 1), 2);  // source 101 out
        EXPECT_EQ(d.candidates[0].index, 0);
        EXPECT_EQ(d.candidates[1].index, 2);
        EXPECT_TRUE(d.AddComponent(ctx));
        EXPECT_TRUE(d.MatchTo(ctx, 1, false));  // source 102
        return true;
    });
    // Component 2 is searched next: by the system's Hipparcos number only the source neither
    // rejected nor matched is left. Stop there: the next system is never visited.
    decisions.script.push_back([](zb::DR2MatchData& d) {
        EXPECT_EQ(d.candidates.size(), 1u);
        EXPECT_EQ(d.candidates[0].index, 0);
        return false;
    });
    const auto events = Run();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "candidates " + Key(s) + " 1 kind 2 n 3",
                                                "candidates " + Key(s) + " 2 kind 2 n 1", "finished"}));
    (void)later;
    EXPECT_EQ(s.StarCount(), 2);
    EXPECT_TRUE(collection->At(1).PermaReject());
    EXPECT_TRUE(collection->At(2).Matched());
    EXPECT_FALSE(collection->At(2).PermaReject());
    EXPECT_EQ(s.GetLocation()->GetParallax(), 52.0);
    EXPECT_FALSE(collection->At(3).Matched());
    EXPECT_TRUE(list.IsModified());
    EXPECT_TRUE(collection->MarksUnsaved());
    // Each change went between the window's commit and show.
    EXPECT_EQ(window.Count("commit"), window.Count("show"));
    EXPECT_GE(window.Count("commit"), 2);
}

TEST_F(DR2Matching, UseWithoutParallaxKeepsTheParallaxAndRejectsTheSource) {
    zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 4242"});
    SourceSpec spec;
    spec.id = 555;
    spec.hip = "4242";
    spec.parallaxError = 0.5;
    Add(spec);
    zb::DR2Context& ctx = context;
    decisions.script.push_back([&](zb::DR2MatchData& d) { return d.UseWithoutParallax(ctx, 0); });
    Run();
    EXPECT_EQ(s.GetLocation()->GetParallax(), 10.0);
    EXPECT_TRUE(collection->At(0).PermaReject());
    EXPECT_FALSE(collection->At(0).Matched());
    ASSERT_NE(s.GetStar(1)->GetGaiaMags(), nullptr);
    EXPECT_EQ(s.GetStar(1)->GetGaiaMags()->G(), 90000);
}

// With a filter, only the shown systems from the start index on are visited; a system deleted
// while its decision waits takes no match, and the run goes on.
TEST_F(DR2Matching, ShownSystemsOnlyAndADeletedSystemTakesNothing) {
    zbtest::AddCheckedSystem(list, "Hidden", 10.0, {"Hip 1"});
    zb::StarSystem& a = zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 2"});
    zb::StarSystem& b = zbtest::AddCheckedSystem(list, "Beta", 10.0, {"Hip 3"});
    for (int k = 1; k <= 3; ++k) {
        SourceSpec spec;
        spec.id = k;
        spec.hip = std::to_string(k);
        spec.parallaxError = 0.5;
        Add(spec);
    }
    list.ApplyFilter([](const zb::StarSystem& sys) { return sys.MainName() != "Hidden"; });
    ASSERT_EQ(list.ShownCount(), 3);  // the Sun, Alpha, Beta
    const zb::SystemKey betaKey = b.Key();
    zb::DR2Context& ctx = context;
    decisions.script.push_back([&](zb::DR2MatchData& d) {
        // The user deletes Alpha while its candidates wait.
        list.SetCurrent(1);
        EXPECT_TRUE(list.DeleteCurrentSystem());
        EXPECT_FALSE(d.MatchTo(ctx, 0, false));
        return true;
    });
    decisions.script.push_back([&](zb::DR2MatchData& d) { return d.MatchTo(ctx, 0, false); });
    const auto events = Run();
    (void)a;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2], "candidates " + std::to_string(static_cast<int>(betaKey)) + " 1 kind 2 n 1");
    EXPECT_FALSE(collection->At(0).Matched());
    EXPECT_FALSE(collection->At(1).Matched());
    EXPECT_TRUE(collection->At(2).Matched());
    EXPECT_EQ(list.SystemFor(betaKey)->GetLocation()->GetParallax(), 100.0);
}

// Candidates that the user only rejects or skips leave a saved list as it was: the run forces
// no change on the system once its components are done.
TEST_F(DR2Matching, DecisionsThatChangeNothingLeaveTheListUnmodified) {
    zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 4242"});
    // Two candidates by the system's Hipparcos number: never accepted automatically.
    for (int k = 0; k < 2; ++k) {
        SourceSpec spec;
        spec.id = 300 + k;
        spec.hip = "4242";
        Add(spec);
    }
    list.LoadFromText(list.FileText(), "saved.zbl2");
    ASSERT_FALSE(list.IsModified());
    zb::DR2Context& ctx = context;
    decisions.script.push_back([&](zb::DR2MatchData& d) {
        EXPECT_EQ(d.Reject(ctx, 0), 1);  // a mark of the source, not of the list
        return true;                     // then skipped
    });
    const auto events = Run();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].rfind("candidates ", 0), 0u);
    EXPECT_TRUE(collection->At(0).PermaReject());
    EXPECT_FALSE(list.IsModified());
}

TEST_F(DR2Matching, SkipStarsWithADR2ParallaxOfTheirOwn) {
    zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 9"});
    SourceSpec spec;
    spec.id = 9;
    spec.hip = "9";
    Add(spec);
    ASSERT_TRUE(s.ApplyGaiaDR2Match(1, collection->At(0), false));
    ASSERT_TRUE(s.GetLocation()->HasGaiaDR2Parallax());
    EXPECT_EQ(Run(), (std::vector<std::string>{"started", "finished"}));
    zb::DR2MatchParams params;
    params.skipStarsWithDR2 = false;
    params.skipMatched = false;
    EXPECT_EQ(Run(params)[1], "auto");
}

// Skipping every candidate changes nothing: the list stays unmodified and saves the same bytes.
// A multi-star system is searched with its estimates recomputed afterwards; that upkeep is no
// change of its own.
TEST_F(DR2Matching, SkippingEveryCandidateLeavesTheListUnmodified) {
    zbtest::AddCheckedSystem(list, "Alpha", 10.0, {"Hip 4242"});
    zb::StarSystem& pair = zbtest::AddCheckedSystem(list, "Pair", 20.0, {"Hip 5151"});
    pair.AddStarAtSystemLocation();
    for (int k = 0; k < 2; ++k) {
        SourceSpec spec;
        spec.id = 300 + k;
        spec.hip = k == 0 ? "4242" : "5151";
        spec.parallaxError = 0.5;  // never accepted without a question
        Add(spec);
    }
    list.LoadFromText(list.FileText(), "skip.zbl2");
    ASSERT_FALSE(list.IsModified());
    const std::string before = list.FileText();
    for (int k = 0; k < 3; ++k) decisions.script.push_back([](zb::DR2MatchData&) { return true; });  // Skip Star
    const auto events = Run();
    ASSERT_EQ(events.size(), 5u);  // started, three decisions, finished
    EXPECT_EQ(decisions.asked, 3);
    EXPECT_FALSE(list.IsModified());
    EXPECT_EQ(list.FileText(), before);
    EXPECT_FALSE(collection->MarksUnsaved());
}

// A match writes the source's temperature without another source's note: a literature
// temperature's note does not stay on the Gaia value.
TEST_F(DR2Matching, AMatchedTemperatureDropsTheOldNote) {
    zb::StarSystem& s = zbtest::AddCheckedSystem(list, "Sirius", 379.0, {"Hip 32349"});
    zb::StarFluxPlus& fluxes = s.GetStar(1)->FluxesOrCreate();
    ASSERT_TRUE(fluxes.SetTeffText("9940"));
    fluxes.SetTeffNote("Adelman 2004");
    SourceSpec spec;
    spec.hip = "32349";
    spec.extra = "8500;;;;;";  // Teff 8500 K, nothing else
    Add(spec);
    ASSERT_NE(collection->At(0).Extra(), nullptr);
    ASSERT_EQ(collection->At(0).Extra()->teff, 8500);
    decisions.script.push_back([this](zb::DR2MatchData& d) { return d.MatchTo(context, 0, false); });
    zb::DR2MatchParams params;
    params.autoMatch = false;
    Run(params);
    const zb::StarFluxPlus* after = s.GetStar(1)->GetFluxes();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->Teff(), 8500);
    EXPECT_EQ(after->TeffNote(), "");
    // Read back from the file, the same.
    list.LoadFromText(list.FileText(), "teff.zbl2");
    const zb::StarFluxPlus* read = list.SystemAt(1)->GetStar(1)->GetFluxes();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Teff(), 8500);
    EXPECT_EQ(read->TeffNote(), "");
}

}  // namespace

namespace {

// A match the list refuses, both ways in: accepted as obvious, and chosen by the user. The
// system holds Hipparcos's 548.0 +- 0.05 mas; the one candidate, found by the system's Hipparcos
// number, has a larger error (0.08 mas, still small enough to be obvious) and either a negative
// parallax or a proper motion of 99,999,999 mas/yr. Keeping the old parallax, neither is taken
// and the match goes in; told to take the Gaia astrometry, the list refuses the source: it is
// not applied, not counted, not marked, and the user hears which source and why.
TEST_F(DR2Matching, AMatchTheListRefusesIsNeitherAppliedNorCountedAndIsTold) {
    struct Case {
        const char* what;
        double parallax;
        double pmDec;
        const char* why;
    } cases[] = {
        {"a negative parallax", -1.5, 0.0, "a parallax of 0.000 mas or less"},
        {"a proper motion of 99999999 mas/yr", 100.0, 99999999.0, "a proper motion above 99000 mas/yr"},
    };
    for (const Case& c : cases) {
        for (const bool automatic : {true, false}) {
            for (const bool keepOld : {true, false}) {
                SCOPED_TRACE(std::string(c.what) + (automatic ? ", automatic" : ", chosen") +
                             (keepOld ? ", keeping the old parallax" : ", taking Gaia's"));
                list.Reset();
                collection = std::make_unique<zb::GaiaDR2Collection>();
                decisions.script.clear();
                zb::StarSystem& made = zbtest::AddCheckedSystem(list, "Alpha", 548.0, {"Hip 4242"});
                ASSERT_TRUE(made.GetLocation()->SetParallax(548.0, 0.05));
                made.GetLocation()->SetParallaxSource("Hip");
                SourceSpec spec;
                spec.id = 777;
                spec.hip = "4242";
                spec.parallax = c.parallax;
                spec.parallaxError = 0.08;
                spec.pmDec = c.pmDec;
                Add(spec);
                list.LoadFromText(list.FileText(), "saved.zbl2");
                ASSERT_FALSE(list.IsModified());
                const std::string before = list.FileText();

                zb::DR2MatchParams params;
                params.autoMatch = automatic;
                params.keepOldParallax = keepOld;
                zb::DR2Context& ctx = context;
                bool chosen = false;
                std::string refusal = "not asked";
                if (!automatic) {
                    decisions.script.push_back([&](zb::DR2MatchData& d) {
                        chosen = d.MatchTo(ctx, 0, keepOld, &refusal);
                        return true;
                    });
                }
                const auto events = Run(params);
                const bool applies = keepOld;
                const zb::StarSystem& s = *list.SystemAt(1);
                EXPECT_EQ(collection->At(0).Matched(), applies);
                EXPECT_FALSE(collection->At(0).PermaReject());
                EXPECT_EQ(list.IsModified(), applies);
                EXPECT_EQ(list.GetCatalogue().GaiaDR2Holder(list, "777") != nullptr, applies);
                // The old parallax stays either way: kept, or the match refused.
                EXPECT_EQ(s.GetLocation()->GetParallax(), 548.0);
                EXPECT_EQ(s.GetLocation()->ParallaxSource(), "Hip");
                if (applies) {
                    EXPECT_TRUE(s.GetStar(1)->HasGaiaMags());
                    EXPECT_EQ(s.GetLocation()->GetEpoch(), zb::Epoch::J2015_5);
                    EXPECT_EQ(note, "");
                } else {
                    EXPECT_EQ(list.FileText(), before);
                }
                if (automatic) {
                    // Counted only when applied; a refused one is named in the end note.
                    std::vector<std::string> expected{"started"};
                    if (applies) expected.push_back("auto");
                    expected.push_back("finished");
                    EXPECT_EQ(events, expected);
                    if (!applies) {
                        EXPECT_EQ(note, std::string("Gaia DR2 777 (Alpha) with ") + c.why + " skipped");
                    }
                } else {
                    EXPECT_EQ(decisions.asked, 1);
                    EXPECT_EQ(chosen, applies);
                    EXPECT_EQ(refusal, applies ? std::string()
                                               : std::string("Nothing was applied: Gaia DR2 777 has ") + c.why +
                                                     ", which the list cannot hold.");
                    EXPECT_EQ(note, "");
                }
                decisions.asked = 0;
            }
        }
    }
}

// A system is matched to its source, automatically or by the user's choice, keeping its better
// Hipparcos parallax or taking Gaia's; the match moves it. One in Pegasus by its boundary with
// Pisces, its constellation the position's, follows it across; "10 Ursae Majoris", its
// constellation chosen apart from its position in Lynx, keeps it half an arcsecond further
// north. Either holds after a save and reopen.
TEST_F(DR2Matching, TheConstellationFollowsTheMatchedPosition) {
    struct Placing {
        const char* what;
        std::function<void(zb::StarSystem&)> place;
        double ra, dec;  // the source's
        int constellation;
    };
    const std::vector<Placing> placings = {
        {"the position's", [](zb::StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::PlaceInPegasusByPisces(s)); },
         zbtest::kPiscesRA, zbtest::kBoundaryDec, zbtest::kPisces},
        {"chosen apart", [](zb::StarSystem& s) { ASSERT_NO_FATAL_FAILURE(zbtest::MakeTenUrsaeMajoris(s)); },
         zbtest::kTenUMaRADegrees, zbtest::kTenUMaDecDegrees + 0.5 / 3600.0, zbtest::kUrsaMajor},
    };
    for (const Placing& p : placings) {
        for (const bool automatic : {true, false}) {
            for (const bool keepOld : {true, false}) {
                SCOPED_TRACE(std::string(p.what) + (automatic ? ", automatic" : ", chosen") +
                             (keepOld ? ", keeping the old parallax" : ", taking Gaia's"));
                list.Reset();
                collection = std::make_unique<zb::GaiaDR2Collection>();
                decisions.script.clear();
                decisions.asked = 0;
                zb::StarSystem& made = zbtest::AddCheckedSystem(list, "Alpha", 548.0, {"Hip 4242"});
                ASSERT_NO_FATAL_FAILURE(p.place(made));
                ASSERT_TRUE(made.GetLocation()->SetParallax(548.0, 0.05));
                made.GetLocation()->SetParallaxSource("Hip");
                SourceSpec spec;
                spec.id = 777;
                spec.hip = "4242";
                spec.ra = p.ra;
                spec.dec = p.dec;
                spec.parallax = 547.0;
                spec.parallaxError = 0.08;  // worse than Hipparcos's, still obvious
                Add(spec);

                zb::DR2MatchParams params;
                params.autoMatch = automatic;
                params.keepOldParallax = keepOld;
                zb::DR2Context& ctx = context;
                if (!automatic) {
                    decisions.script.push_back([&](zb::DR2MatchData& d) {
                        EXPECT_TRUE(d.MatchTo(ctx, 0, keepOld, nullptr));
                        return true;
                    });
                }
                Run(params);
                EXPECT_EQ(decisions.asked, automatic ? 0 : 1);
                ASSERT_TRUE(collection->At(0).Matched());
                const zb::StarSystem& s = *list.SystemAt(1);
                EXPECT_EQ(s.GetLocation()->GetParallax(), keepOld ? 548.0 : 547.0);
                EXPECT_NEAR(s.GetLocation()->DecDegrees(), p.dec, 1e-6);
                EXPECT_EQ(s.Constellation(), p.constellation);
                list.LoadFromText(list.FileText(), "saved.zbl2");
                EXPECT_EQ(list.SystemAt(1)->Constellation(), p.constellation);
            }
        }
    }
}

// Many refused obvious matches: the end note names the first twenty and counts the rest.
TEST_F(DR2Matching, TheEndNoteNamesTwentyRefusedSourcesAndCountsTheRest) {
    for (int k = 0; k < 23; ++k) {
        const std::string hip = "Hip " + std::to_string(1000 + k);
        zbtest::AddCheckedSystem(list, ("S" + std::to_string(k)).c_str(), 10.0, {hip.c_str()});
        SourceSpec spec;
        spec.id = 5000 + k;
        spec.hip = std::to_string(1000 + k);
        spec.radialVelocity = "-12000.00";
        Add(spec);
    }
    const auto events = Run();
    EXPECT_EQ(events, (std::vector<std::string>{"started", "finished"}));
    std::vector<std::string> lines;
    for (std::size_t from = 0;;) {
        const std::size_t end = note.find("\r\n", from);
        lines.push_back(note.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 2;
    }
    ASSERT_EQ(lines.size(), 21u) << note;
    EXPECT_EQ(lines.front(), "Gaia DR2 5000 (S0) with a radial velocity beyond \u00b19999.9 km/s skipped");
    EXPECT_EQ(lines[19], "Gaia DR2 5019 (S19) with a radial velocity beyond \u00b19999.9 km/s skipped");
    EXPECT_EQ(lines.back(), "3 more sources the list cannot hold skipped");
    for (int k = 0; k < 23; ++k) EXPECT_FALSE(collection->At(k).Matched()) << k;
}

}  // namespace
