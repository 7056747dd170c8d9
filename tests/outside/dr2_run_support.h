#pragma once
// What the tests of the Gaia DR2 matching and adding runs share: a list with its catalogue,
// the session's collection slot, sources written as stored lines, and a sink and decision
// provider that stand for the dialog (the test's thread is the main thread).
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "dr2addnew.h"
#include "dr2matchthread.h"
#include "gaiadr2collection.h"
#include "starlist.h"
#include "test_doubles.h"
#include "test_support.h"

namespace zbtest {

// The fields of a stored source line that the runs look at.
struct SourceSpec {
    long long id = 1;
    std::string hip{};
    std::string twoMass{};
    std::string tycho2{};
    double ra = 10.0;
    double dec = 10.0;
    double parallax = 100.0;
    double parallaxError = 0.05;
    double pmRA = 0.0;
    double pmDec = 0.0;
    std::string radialVelocity{};  // km/s as stored; empty: none
    double galacticB = 30.0;
    bool selA = false;  // failed
    bool selB = false;
    bool selC = false;
    bool matched = false;
    bool rejected = false;
    std::string g = "+09.0000";
    std::string bp = "+10.0000";
    std::string rp = "+08.0000";
    std::string extra = ";;;;;";  // Teff;A_G;E(BP-RP);luminosity;radius;variability
};

// A source the adding run asks SIMBAD about before adding it: at 40 mas, bright and precise
// enough to be added without a decision (G 16.5, parallax error 0.25 mas), and known to SIMBAD
// as "Tyc 1-2-1".
inline SourceSpec SimbadAskedSource(long long id) {
    SourceSpec s;
    s.id = id;
    s.parallax = 40.0;
    s.g = "+16.5000";
    s.parallaxError = 0.25;
    s.tycho2 = "1-2-1";
    return s;
}

inline zb::GaiaDR2Star MakeSource(const SourceSpec& s) {
    char numbers[640];
    std::snprintf(numbers, sizeof numbers,
                  "%.7f;0.03;%.7f;0.03;%.4f;%.4f;%.3f;0.05;%.3f;0.05;%s;%s;100.0000000;%.7f;%s;0.0002;%s;0.0005;%s;0.0004;%s",
                  s.ra, s.dec, s.parallax, s.parallaxError, s.pmRA, s.pmDec, s.radialVelocity.c_str(),
                  s.radialVelocity.empty() ? "" : "0.50", s.galacticB, s.g.c_str(), s.bp.c_str(), s.rp.c_str(),
                  s.extra.c_str());
    auto flag = [](bool b) { return b ? "T;" : "F;"; };
    const std::string line = std::to_string(s.id) + ";" + flag(s.matched) + flag(s.rejected) + flag(s.selA) +
                             flag(s.selB) + flag(s.selC) + s.twoMass + ";" + s.hip + ";" + s.tycho2 + ";;;;;;;;;" +
                             numbers;
    zb::GaiaDR2Star star;
    EXPECT_TRUE(star.FromLine(line)) << line;
    return star;
}

// A list, a collection slot and the context the runs work in; records the window's steps.
class DR2RunFixture : public ::testing::Test {
protected:
    DR2RunFixture() : list(catalogue, view), context{list, collection, window} {
        collection = std::make_unique<zb::GaiaDR2Collection>();
    }
    static void SetUpTestSuite() { InstallComponentTables(); }
    void Add(const SourceSpec& spec) { collection->AddStar(MakeSource(spec)); }

    zb::Catalogue catalogue;
    RecordingListViewSink view;
    zb::StarList list;
    std::unique_ptr<zb::GaiaDR2Collection> collection;
    ScriptedEditFrames window;
    zb::DR2Context context;
    InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};
};

// The dialog's part: each decision is a scripted step run on the pending item; it answers
// whether the run goes on.
template <class Item>
class ScriptedDecisions : public zb::DR2DecisionProvider {
public:
    using Step = std::function<bool(Item&)>;
    std::unique_ptr<Item> pending;
    std::deque<Step> script;
    int asked = 0;
    bool AwaitDecision(const std::atomic<bool>& stop) override {
        ++asked;
        if (stop.load()) return false;
        EXPECT_FALSE(script.empty()) << "a decision nobody planned";
        EXPECT_NE(pending, nullptr);
        if (script.empty() || pending == nullptr) return false;
        Step step = std::move(script.front());
        script.pop_front();
        const bool goOn = step(*pending);
        pending.reset();
        return goOn;
    }
};

}  // namespace zbtest
