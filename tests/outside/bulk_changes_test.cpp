// A change of many systems at once (an import run, the Gaia DR2 match and add, the bulk TGAS
// match, the identifier fetch, NLTT names, sorting, renaming catalogues) tells the list's
// change listener once, when the list becomes modified, never once per system or per field;
// the same change made again on the saved list changes nothing and tells nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bulktgasmatch.h"
#include "catalogue.h"
#include "check_fixtures.h"
#include "df_strings.h"
#include "dr2_run_support.h"
#include "idfetch.h"
#include "importmodel.h"
#include "importrun.h"
#include "lookupcommands.h"
#include "newlocation.h"
#include "newstar.h"
#include "nltt_match.h"
#include "scripted_simbad.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "tgas.h"

namespace {

using zb::StarSystem;
using zbtest::ScriptedPrompter;

constexpr int kSystems = 4;

// An import source line: names (","-separated) | parallax | error | RA | Dec.
std::unique_ptr<zb::ImportedData> TestLine(std::string_view line) {
    const zb::StringList f = zb::SplitStrict(line, '|');
    if (f.size() < 5) return nullptr;
    auto row = std::make_unique<zb::ImportedData>();
    row->names.push_back(f[0]);
    double ra = 0.0;
    double dec = 0.0;
    if (!zb::ParseReal(f[1], row->parallax) || !zb::ParseReal(f[2], row->parallaxError) || !zb::ParseReal(f[3], ra) ||
        !zb::ParseReal(f[4], dec) || !row->SetRADegrees(ra) || !row->SetDecDegrees(dec)) {
        return nullptr;
    }
    return row;
}

// A VizieR result page of one UCAC4 row: the heading, the catalogue's title, a row whose fifth
// cell (counted from the record link) is the identifier.
std::string UCAC4Page(const std::string& id) {
    std::string row = "<TR class='tuple-2'><TD class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD>";
    for (const std::string cell : {"0.1", "2", "3", id.c_str()}) row += "<TD class=\"number\" nowrap>" + cell + "</TD>";
    row += "</TR>\n";
    return "<HTML><BODY>\n<h1>VizieR</h1>\n<h2>I/322A/out: UCAC4 Catalogue (Zacharias+, 2012)</h2>\n<TABLE>\n"
           "<TR><TH>Full</TH></TR>\n" +
           row + "</TABLE>\n</BODY></HTML>\n";
}

class UCAC4Service final : public zb::VizierFormPoster {
public:
    zb::VizierReply Post(const std::string& body) override {
        zb::VizierReply reply;
        reply.ok = true;
        reply.page = body.find("I%2F322A") != std::string::npos ? UCAC4Page("301-123456") : "<h1>VizieR</h1> no table";
        return reply;
    }
};

class IDSink final : public zb::IDFetchSink {
public:
    void Started() override {}
    void Notice(const std::string& text) override { ADD_FAILURE() << text; }
    void Result(const std::string&) override {}
    void Progress(int, int) override {}
};

class MatchSink final : public zb::DR2MatchSink {
public:
    void Started() override {}
    void Finished(const std::string&) override {}
    void Refused(const std::string& text) override { ADD_FAILURE() << text; }
    void AutoMatched() override { ++matched; }
    void Candidates(std::unique_ptr<zb::DR2MatchData>) override { ADD_FAILURE() << "a question"; }
    int matched = 0;
};

class AddSink final : public zb::DR2AddSink {
public:
    void Started() override {}
    void Finished(const std::string&) override {}
    void Failed(const std::string& text) override { ADD_FAILURE() << text; }
    void Refused(const std::string&) override {}
    void AutoAdded() override { ++added; }
    void Decision(std::unique_ptr<zb::DR2AddBundle>) override { ADD_FAILURE() << "a question"; }
    int added = 0;
};

class NoDecisions final : public zb::DR2DecisionProvider {
public:
    bool AwaitDecision(const std::atomic<bool>&) override { return false; }
};

// The Sun and kSystems systems "Star k" (k = 1..4): Hip 100k, Gl k, at RA 10 k degrees and
// Dec +20, parallax 30 + 10 k mas (the farthest first). Each case may add to them before the
// list is saved; then the listener counts.
class World {
public:
    World() {
        for (int k = 1; k <= kSystems; ++k) {
            const std::string name = "Star " + std::to_string(k);
            const std::string hip = "Hip " + std::to_string(100 * k);
            const std::string gl = "Gl " + std::to_string(k);
            StarSystem& s = zbtest::AddCheckedSystem(list, name.c_str(), 30.0 + 10.0 * k, {hip.c_str(), gl.c_str()});
            EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 10.0 * k, 20.0));
        }
    }
    StarSystem& System(int k) { return *list.SystemAt(k); }
    // As if the list had just been saved; then every telling of the listener is counted.
    void Saved() {
        list.LoadFromText(list.FileText(), "memory.zbl2");
        ASSERT_FALSE(list.IsModified());
        told = 0;
        list.SetChangeListener([this] { ++told; });
    }
    // Each system's place and record, by key.
    std::map<zb::SystemKey, std::pair<int, std::string>> Records() const {
        std::map<zb::SystemKey, std::pair<int, std::string>> records;
        for (int i = 0; i < list.SystemCount(); ++i) {
            const StarSystem& s = *list.SystemAt(i);
            records[s.Key()] = {i, zbtest::Written(s)};
        }
        return records;
    }

    zbtest::TempDir scratch{"zb-bulk"};
    zb::Catalogue catalogue;
    zbtest::RecordingListViewSink view;
    zb::StarList list{catalogue, view};
    zbtest::ScriptedEditFrames window;
    ScriptedPrompter prompter;
    int told = 0;
    // What some cases keep from their preparation to their run.
    std::unique_ptr<zb::GaiaDR2Collection> collection;
    zb::TGASCollection tgas;
    zb::NLTT_CrossMatch nltt;
    zb::ImportParameters source;
    std::unique_ptr<zb::ImportedDataList> rows;
};

struct Case {
    const char* path;
    std::function<void(World&)> prepare;  // before the list is saved
    std::function<void(World&)> run;
    // Made again on the saved list, the change changes nothing.
    bool twiceIsOnce = true;
};

void RunImport(World& w) {
    zb::HandleImportParams settings;
    settings.source = &w.source;
    zbtest::ScriptedSimbad simbad;
    zb::QueuedMainThreadCalls calls;
    zb::ImportRun run(w.list, *w.rows, settings, true, simbad, zb::SimbadSettings{}, calls, w.window);
    run.Start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (run.Step(std::chrono::milliseconds(20)) && std::chrono::steady_clock::now() < limit) {
    }
    ASSERT_EQ(run.GetState(), zb::JobState::Finished);
}

void RunDR2Match(World& w) {
    zb::DR2Context context{w.list, w.collection, w.window};
    zbtest::InlineMainThreadRunner calls;
    NoDecisions decisions;
    MatchSink sink;
    std::atomic<bool> stop{false};
    zb::RunDR2Matching(context, zb::DR2MatchParams{}, 1, calls, decisions, stop, sink);
}

void RunDR2Add(World& w) {
    zb::DR2Context context{w.list, w.collection, w.window};
    zbtest::InlineMainThreadRunner calls;
    NoDecisions decisions;
    AddSink sink;
    std::atomic<bool> stop{false};
    zb::DR2AddServices services;
    services.pause = std::chrono::milliseconds(0);
    zb::RunDR2Adding(context, zb::DR2AddParams{}, zb::DR2AutoAddParams{}, zb::DR2AutoRejectParams{}, services, calls,
                     decisions, stop, sink);
}

void RunBulkTGAS(World& w) {
    std::vector<zb::TGASData*> rows;
    for (int i = 0; i < w.tgas.Count(); ++i) rows.push_back(&w.tgas.At(i));
    zbtest::ScriptedSimbad fetcher;
    zb::InlineFetchRunner runner;
    std::unique_ptr<zb::GaiaDR2Collection> none;
    zb::LookupCommands lookups(w.list.Proxy(), w.tgas, none, w.prompter, fetcher, runner, zb::SimbadSettings{});
    zb::BulkTGASMatch run(w.list, w.window,
                          [&] { lookups.MatchToTGAS(zb::LookupCommands::TGASSearch::ByPosition); });
    run.Start(rows);
    while (run.Step()) {
    }
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"import run",
         [](World& w) {
             w.source.idHeader = "ID";
             w.source.lineParser = TestLine;
             w.source.shortName = "Test Cat";
             w.source.leftoverCSVName = "bulk_leftover.csv";
             // Each row names a listed system and brings a better parallax (error 0.5 mas
             // against the listed 1 mas).
             const std::string file = w.scratch.File("import.txt");
             std::string text;
             for (int k = 1; k <= kSystems; ++k) {
                 text += "Hip " + std::to_string(100 * k) + "|" + std::to_string(31 + 10 * k) + ".0|0.5|" +
                         std::to_string(10 * k) + ".0|20.0\r\n";
             }
             zbtest::WriteWholeFile(file, text);
             w.rows = std::make_unique<zb::ImportedDataList>(&w.source);
             ASSERT_TRUE(w.rows->LoadFromFile(file));
         },
         RunImport,
         // A parallax taken again is kept among the older parallaxes.
         false},
        {"Gaia DR2 match",
         [](World& w) {
             w.collection = std::make_unique<zb::GaiaDR2Collection>();
             for (int k = 1; k <= kSystems; ++k) {
                 zbtest::SourceSpec spec;
                 spec.id = 5000 + k;
                 spec.hip = std::to_string(100 * k);
                 spec.ra = 10.0 * k;
                 spec.dec = 20.0;
                 w.collection->AddStar(zbtest::MakeSource(spec));
             }
         },
         RunDR2Match},
        {"Gaia DR2 add",
         [](World& w) {
             // Sources far from every listed system, good enough to be added without a question.
             w.collection = std::make_unique<zb::GaiaDR2Collection>();
             for (int k = 1; k <= kSystems; ++k) {
                 zbtest::SourceSpec spec;
                 spec.id = 7000 + k;
                 spec.ra = 200.0 + k;
                 spec.dec = -40.0;
                 spec.parallax = 40.0;
                 w.collection->AddStar(zbtest::MakeSource(spec));
             }
         },
         RunDR2Add},
        {"bulk TGAS match",
         [](World& w) {
             // A reduced TGAS row per system: its Hipparcos number, its position, 80 mas.
             const std::string file = w.scratch.File("tgas.csv");
             std::string text = std::string(zb::kReducedTGASHeader) + "\r\n";
             for (int k = 1; k <= kSystems; ++k) {
                 text += std::to_string(100 * k) + ",," + std::to_string(10 * k) +
                         ".0,0.25,20.0,0.2,80.0,0.3,0.0,1.0,0.0,0.8,False\r\n";
                 w.prompter.Then(ScriptedPrompter::YesNo{true});
             }
             zbtest::WriteWholeFile(file, text);
             w.tgas.LoadReducedCSV(file);
             ASSERT_EQ(w.tgas.Count(), kSystems);
         },
         RunBulkTGAS},
        {"identifier fetch over the list",
         [](World& w) {
             // What the UCAC4 request needs: a whole 2MASS designation, J and Ks.
             for (int k = 1; k <= kSystems; ++k) {
                 EXPECT_TRUE(w.System(k).GetNames()->Add("2MASS J0" + std::to_string(k) + "000000+2000000"));
                 zb::StarFluxPlus& fluxes = w.System(k).GetStar(1)->FluxesOrCreate();
                 EXPECT_TRUE(fluxes.SetJText("9.000"));
                 EXPECT_TRUE(fluxes.SetKsText("8.200", "0.02"));
             }
         },
         [](World& w) {
             UCAC4Service vizier;
             zbtest::InlineMainThreadRunner calls;
             IDSink sink;
             std::atomic<bool> stop{false};
             zb::RunListIDFetch(w.list, calls, vizier, {}, stop, sink, &w.window);
         }},
        {"NLTT names",
         [](World& w) {
             std::string text = "NLTT;m;name;a;b;c;d;e;alt;f;g;h;i;j;k;gaia\r\n";
             for (int k = 1; k <= kSystems; ++k) {
                 const std::string gaia = "123456789" + std::to_string(k);
                 EXPECT_TRUE(w.System(k).GetNames()->Add("Gaia DR2 " + gaia));
                 text += std::to_string(1000 + k) + ";;s;x;x;x;x;x;;x;x;x;x;x;x;" + gaia + "\r\n";
             }
             const std::string file = w.scratch.File("nltt.csv");
             zbtest::WriteWholeFile(file, text);
             ASSERT_EQ(w.nltt.LoadFromFile(file), kSystems);
         },
         [](World& w) { EXPECT_TRUE(w.nltt.MatchToList(w.list)); }},
        {"sort by distance", [](World&) {}, [](World& w) { w.list.SortByDistance(); }},
        {"rename catalogues", [](World&) {}, [](World& w) { EXPECT_GE(w.list.RenameCatalogs("Hip;HIP"), 0); }},
    };
    return cases;
}

TEST(BulkChanges, TellTheListenerOnceWhenTheListBecomesModified) {
    zbtest::InstallComponentTables();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.path);
        World w;
        c.prepare(w);
        w.Saved();
        const auto before = w.Records();
        c.run(w);
        // A change of many systems: most of them changed (or joined, or moved).
        const auto after = w.Records();
        int changed = 0;
        for (const auto& [key, record] : after) {
            const auto was = before.find(key);
            if (was == before.end() || was->second != record) ++changed;
        }
        EXPECT_GE(changed, kSystems - 1);
        EXPECT_TRUE(w.list.IsModified());
        EXPECT_EQ(w.told, 1);
        EXPECT_TRUE(w.prompter.ScriptUsedUp());
    }
}

TEST(BulkChanges, MadeAgainOnTheSavedListTellNothing) {
    zbtest::InstallComponentTables();
    for (const Case& c : Cases()) {
        if (!c.twiceIsOnce) continue;
        SCOPED_TRACE(c.path);
        World w;
        c.prepare(w);
        c.run(w);
        w.Saved();
        if (std::string(c.path) == "bulk TGAS match") {
            // The rows are used now: nothing is asked.
            ASSERT_TRUE(w.prompter.ScriptUsedUp());
        }
        c.run(w);
        EXPECT_FALSE(w.list.IsModified());
        EXPECT_EQ(w.told, 0);
    }
}

}  // namespace
