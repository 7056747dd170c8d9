// Every kind of caller changes a system of the list through the model's operations alone and
// the derived state follows: the list is marked modified, the estimates are those of the new
// values and the catalogue knows new Gaia DR2 identifiers. The same change made once more,
// when it changes nothing, leaves a saved list unmodified.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "cluster.h"
#include "datacommands.h"
#include "dr2matchthread.h"
#include "estimatecommands.h"
#include "estimatormaker.h"
#include "gaiadr2collection.h"
#include "idfetch.h"
#include "importmodel.h"
#include "newlocation.h"
#include "namingtables.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starmake.h"
#include "starproxy.h"
#include "starsystem.h"
#include "tgas.h"
#include "test_doubles.h"
#include "test_support.h"
#include "utilities.h"

namespace {

using zb::StarInfo;
using zb::StarSystem;
using zbtest::ScriptedPrompter;

// Absolute magnitude of a star of apparent magnitude v at parallax p mas: the distance
// modulus m - M = 5 log10(d / 10 pc) with d = 1000 / p.
double Absolute(double v, double parallaxMas) { return v + 5.0 + 5.0 * std::log10(parallaxMas / 1000.0); }

// One list with one system of two M4V stars of V 10 at 100 mas (10 pc: absolute V is the
// apparent V), the second linked to the system's location, the first with a name set and
// J, H, Ks of its own; saved, so nothing is modified.
class World {
public:
    World() {
        list.AddNewSystem(false);
        StarSystem& s = *list.SystemAt(1);
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 150.0, 20.0));
        EXPECT_TRUE(s.GetLocation()->SetParallax(100.0, 1.0));
        EXPECT_TRUE(s.GetNames()->Add("Hip 4242"));
        s.AddStarAtSystemLocation();
        for (int n = 1; n <= 2; ++n) {
            EXPECT_TRUE(s.SetStarSpectralType(n, "M4V"));
            EXPECT_TRUE(s.SetStarVisualMagnitudeText(n, "10.000"));
        }
        EXPECT_TRUE(s.GetStar(1)->NamesOrCreate().Add("LHS 1"));
        zb::StarFluxPlus& fluxes = s.GetStar(1)->FluxesOrCreate();
        EXPECT_TRUE(fluxes.SetJText("6.5"));
        EXPECT_TRUE(fluxes.SetHText("6.0"));
        EXPECT_TRUE(fluxes.SetKsText("5.7", "0.02"));
        s.Reestimate(0, false);
        Saved();
    }

    // As if the list had just been saved.
    void Saved() {
        list.LoadFromText(list.FileText(), "memory.zbl2");
        list.SetCurrent(1);
        ASSERT_FALSE(list.IsModified());
    }
    StarSystem& System() { return *list.SystemAt(1); }
    StarInfo& Star(int n) { return static_cast<StarInfo&>(*System().GetStar(n)); }
    double AbsoluteV(int n) {
        const zb::EstimationParser* estimator = zb::EstimatorOf(Star(n), false);
        return estimator != nullptr ? estimator->AbsoluteV() : -999.0;
    }

    zb::Catalogue catalogue;
    zbtest::RecordingListViewSink sink;
    zb::StarList list{catalogue, sink};
    ScriptedPrompter prompter;
    zb::TGASCollection tgas;
    zbtest::ScriptedEditFrames frames;
    zb::DataCommands commands{list, tgas, prompter, zb::SimbadSettings{}, frames};
};

struct Case {
    const char* caller;
    std::function<void(World&)> change;
    // What follows the change besides the modified flag.
    std::function<void(World&)> follows;
    // Made again on the saved list, the change changes nothing. Not so for a new parallax,
    // which keeps the one it replaces among the older parallaxes however alike they are.
    bool twiceIsOnce = true;
};

zb::ImportParameters RowSource() {
    zb::ImportParameters p;
    p.shortName = "Test Cat";
    p.VRI = true;
    return p;
}

// A row at the system's position: 50 +- 0.5 mas (better than the list's 1 mas) and V 11.5.
zb::ImportedData Row() {
    zb::ImportedData row;
    EXPECT_TRUE(row.SetRADegrees(150.0));
    EXPECT_TRUE(row.SetDecDegrees(20.0));
    row.parallax = 50.0;
    row.parallaxError = 0.5;
    row.V = 11.5;
    return row;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases{
        {"estimate command: Tycho-2 magnitudes",
         [](World& w) {
             w.prompter.Then(ScriptedPrompter::YesNo{true});
             EXPECT_TRUE(zb::EnterTycho2Magnitudes(w.list.Proxy(), w.prompter, "11.2 10.5"));
         },
         [](World& w) {
             // The Hipparcos catalogue's rule V = VT - 0.090 (BT - VT) (ESA 1997, vol. 1,
             // section 1.3) gives 10.5 - 0.063 = 10.437; the program's finer transform may
             // differ by a hundredth.
             EXPECT_NEAR(w.Star(1).GetVisualMagnitude(), 10.437, 0.02);
             EXPECT_NEAR(w.AbsoluteV(1), w.Star(1).GetVisualMagnitude(), 1e-9);
         },
         // B comes out to 0.0001 mag, finer than the list file keeps it: after a save the
         // same conversion changes B again.
         false},
        {"Enter Parallax",
         [](World& w) {
             w.prompter.Then(ScriptedPrompter::Text{"Test 50 1"});
             w.commands.EnterParallax();
         },
         [](World& w) {
             EXPECT_DOUBLE_EQ(w.Star(2).GetLocation()->GetParallax(), 50.0);
             EXPECT_NEAR(w.AbsoluteV(1), Absolute(10.0, 50.0), 1e-6);
             EXPECT_NEAR(w.AbsoluteV(2), Absolute(10.0, 50.0), 1e-6);
         },
         false},
        {"Enter Proper Motion",
         [](World& w) {
             w.prompter.Then(ScriptedPrompter::Text{"0 500"});
             w.commands.EnterProperMotion();
         },
         [](World& w) {
             // No motion east, 500 mas/yr north: 500 mas/yr at angle 0.
             EXPECT_DOUBLE_EQ(w.System().GetLocation()->GetProperMotion(), 500.0);
             EXPECT_DOUBLE_EQ(w.System().GetLocation()->GetPMAngle(), 0.0);
         }},
        {"Find Constellation",
         [](World& w) {
             w.prompter.Then(ScriptedPrompter::YesNo{true});
             w.commands.FindConstellation();
         },
         // (150, +20) is RA 10h00m, Dec +20: in Leo, near Algieba (10h20m, +19.8).
         [](World& w) { EXPECT_EQ(zb::ConstellationName(w.System().Constellation()), "Leo"); }},
        {"import row",
         [](World& w) {
             zb::ImportedData row = Row();
             zb::UpdateSystemFromRow(w.System(), row, RowSource());
         },
         [](World& w) {
             EXPECT_DOUBLE_EQ(w.Star(1).GetVisualMagnitude(), 11.5);
             EXPECT_NEAR(w.AbsoluteV(1), Absolute(11.5, 50.0), 1e-6);
             EXPECT_NEAR(w.AbsoluteV(2), Absolute(10.0, 50.0), 1e-6);
         }},
        {"identifier fetch",
         [](World& w) {
             zb::IDLookupResult found;
             found.gaiaDR1 = "Gaia DR1 1234567890";
             found.gaiaDR1G = 9.5;
             int added = 0;
             zb::ApplyIDLookups(w.System(), 1, found, added);
         },
         [](World& w) {
             EXPECT_TRUE(w.Star(1).GetNames()->HasCatalog("Gaia DR1"));
             EXPECT_EQ(w.Star(1).GetFluxes()->G1(), 95000);
         }},
        {"Gaia DR2 match",
         [](World& w) {
             auto collection = std::make_unique<zb::GaiaDR2Collection>();
             collection->AddStar(zbtest::BarnardGaiaDR2(""));
             zb::DR2Context context{w.list, collection, w.frames};
             zb::ChangeDR2System(context, w.System().Key(), [&](StarSystem& s) {
                 return s.ApplyGaiaDR2Match(1, collection->At(0), false);
             });
         },
         [](World& w) {
             // Barnard's star in Gaia DR2: 546.9759 mas; the linked component follows.
             EXPECT_DOUBLE_EQ(w.Star(2).GetLocation()->GetParallax(), 546.9759);
             EXPECT_NEAR(w.AbsoluteV(1), Absolute(10.0, 546.9759), 1e-6);
             EXPECT_NEAR(w.AbsoluteV(2), Absolute(10.0, 546.9759), 1e-6);
             // A system of two components takes the identifiers into the matched component's name set.
             EXPECT_EQ(w.catalogue.GaiaDR2Holder(w.list, "4472832130942575872"), w.Star(1).GetNames());
         },
         false},
        {"cluster list",
         [](World& w) { w.catalogue.Clusters().AddCluster("Hyades"); },
         [](World& w) { EXPECT_TRUE(w.catalogue.Clusters().ClusterNameExists("Hyades")); }},
        {"link distance",
         [](World& w) { ASSERT_TRUE(w.catalogue.Clusters().SetMaxLinkDistance(12.5)); },
         [](World& w) { EXPECT_EQ(w.catalogue.Clusters().MaxLinkDistance(), 12.5); }},
    };
    return cases;
}

TEST(CallersUpkeep, EveryCallerMarksTheListAndTheDerivedStateFollows) {
    zbtest::InstallComponentTables();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.caller);
        World w;
        c.change(w);
        EXPECT_TRUE(w.list.IsModified());
        c.follows(w);
        EXPECT_TRUE(w.prompter.ScriptUsedUp());
    }
}

TEST(CallersUpkeep, TheSameChangeAgainLeavesASavedListUnmodified) {
    zbtest::InstallComponentTables();
    for (const Case& c : Cases()) {
        if (!c.twiceIsOnce) continue;
        SCOPED_TRACE(c.caller);
        World w;
        c.change(w);
        w.Saved();
        c.change(w);
        EXPECT_FALSE(w.list.IsModified());
        c.follows(w);
    }
}

// Deleting a cluster is a change of the list; deleting none is not.
TEST(CallersUpkeep, DeletingAClusterMarksTheList) {
    zbtest::InstallComponentTables();
    World w;
    w.catalogue.Clusters().AddCluster("Hyades");
    w.Saved();
    ASSERT_EQ(w.catalogue.Clusters().Count(), 1);
    w.catalogue.Clusters().DeleteCluster(0, w.list);
    EXPECT_TRUE(w.list.IsModified());
    EXPECT_EQ(w.catalogue.Clusters().Count(), 0);
}

}  // namespace
