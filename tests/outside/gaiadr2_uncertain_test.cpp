// The uncertain flag of a Gaia DR2 parallax, whichever way the parallax came in, is the flag a
// save of the list and a new open give: the list file's reader judges a Gaia DR2 parallax by
// its error as the file holds it (three decimals), above 0.9 mas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "dr2addnew.h"
#include "gaiadr2base.h"
#include "importmodel.h"
#include "newlocation.h"
#include "starlist.h"
#include "starmake.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::Location;
using zb::StarList;
using zb::StarSystem;

// The location a path gave its parallax: a system by id, and 0 for the system's own location or
// the number of a component.
struct Target {
    int systemID;
    int component;
};

Location* LocationOf(StarList& list, const Target& target) {
    for (int i = 0; i < list.SystemCount(); ++i) {
        StarSystem* system = list.SystemAt(i);
        if (system->GetID() != target.systemID) continue;
        return target.component == 0 ? system->GetLocation() : system->GetStar(target.component)->GetLocation();
    }
    return nullptr;
}

// Barnard's star as a stored Gaia DR2 line holds it (546.9759 mas), with the parallax error given.
zb::GaiaDR2Star Barnard(const std::string& parallaxError) {
    std::string line = zbtest::BarnardGaiaDR2Line("");
    const std::string stored = ";546.9759;0.0401;";
    line.replace(line.find(stored), stored.size(), ";546.9759;" + parallaxError + ";");
    zb::GaiaDR2Star star;
    EXPECT_TRUE(star.FromLine(line)) << line;
    return star;
}

// A new system of the list at Barnard's star's place with a parallax of 545 +- 1 mas from
// Hipparcos: a Gaia DR2 parallax replaces it without moving far.
StarSystem& AddHipparcosSystem(StarList& list) {
    list.AddNewSystem(false);
    StarSystem& s = *list.ShownSystem(list.CurrentIndex());
    EXPECT_TRUE(s.SetMainName("Test star"));
    Location& at = *s.GetLocation();
    EXPECT_TRUE(at.SetRADecDegrees(zb::Epoch::J2000, 269.452, 4.693));
    EXPECT_TRUE(at.SetParallax(545.0, 1.0));
    at.SetParallaxSource("Hip");
    at.SetUncertain(false);
    return s;
}

// The system takes an imported row of a Gaia DR2 source at Barnard's star's place.
Target ImportGaiaDR2Row(StarSystem& s, double error) {
    zb::ImportParameters source;
    source.shortName = "Gaia DR2";
    zb::ImportedData row;
    EXPECT_TRUE(row.SetRADegrees(269.452));
    EXPECT_TRUE(row.SetDecDegrees(4.693));
    row.parallax = 546.9759;
    row.parallaxError = error;
    EXPECT_EQ(zb::UpdateSystemFromRow(s, row, source), zb::ImportRowOutcome::Updated);
    return Target{s.GetID(), 0};
}

class GaiaDR2UncertainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // The flag of the target's location in the list saved and opened again.
    bool ReopenedFlag(const Target& target) {
        const std::string file = dir_.File("flag.zbl2");
        list_.SaveToFile(file);
        zb::Catalogue catalogue;
        zbtest::RecordingListViewSink sink;
        StarList reopened(catalogue, sink);
        reopened.LoadFromFile(file);
        const Location* at = LocationOf(reopened, target);
        EXPECT_NE(at, nullptr);
        return at != nullptr && at->IsUncertain();
    }

    zbtest::TempDir dir_{"zb-gaiaflag"};
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    StarList list_{catalogue_, sink_};
};

// Each way a Gaia DR2 parallax (with the error given as text and as a number) reaches a location
// of the list; the result names that location.
using Path = std::function<Target(StarList&, const std::string&, double)>;

TEST_F(GaiaDR2UncertainTest, EveryWayInGivesTheFlagOfASaveAndANewOpen) {
    struct Error {
        std::string text;
        double value;
        bool uncertain;  // above 0.9 mas as three decimals write it
    };
    // Both sides of the import rule's 0.7 mas and of 0.9 mas, 0.9 itself, and 0.9004, which the
    // list file writes as 0.900.
    const std::vector<Error> errors = {
        {"0.5000", 0.5, false},   {"0.6990", 0.699, false}, {"0.7000", 0.7, false}, {"0.7500", 0.75, false},
        {"0.8990", 0.899, false}, {"0.9000", 0.9, false},   {"0.9004", 0.9004, false}, {"0.9010", 0.901, true},
        {"0.9500", 0.95, true},   {"1.5000", 1.5, true},
    };
    struct Way {
        const char* name;
        Path path;
    };
    const std::vector<Way> ways = {
        {"file read: the line's own flag says the opposite",
         [](StarList& list, const std::string& text, double value) {
             StarSystem& s = AddHipparcosSystem(list);
             const bool opposite = !(value > 0.9);
             auto read = std::make_unique<Location>();
             EXPECT_TRUE(read->FromLine("J2015.5;17 57 48.498;+04 41 36.11;546.976;" + text +
                                        ";False;;10393.34;355.40;Gaia DR2;" + (opposite ? "True" : "False") +
                                        ";-110.51"));
             s.SetLocation(std::move(read));
             return Target{s.GetID(), 0};
         }},
        {"import row: the first parallax",
         [](StarList& list, const std::string&, double value) {
             StarSystem& s = AddHipparcosSystem(list);
             EXPECT_TRUE(s.GetLocation()->SetParallax(545.0, 0.0));
             s.GetLocation()->SetParallaxSource("");
             return ImportGaiaDR2Row(s, value);
         }},
        {"import row replacing Hipparcos",
         [](StarList& list, const std::string&, double value) {
             StarSystem& s = AddHipparcosSystem(list);
             // A parallax without an error yet gives way to any row.
             EXPECT_TRUE(s.GetLocation()->SetParallax(545.0, 0.0));
             return ImportGaiaDR2Row(s, value);
         }},
        {"Gaia DR2 match replacing Hipparcos",
         [](StarList& list, const std::string& text, double) {
             StarSystem& s = AddHipparcosSystem(list);
             EXPECT_TRUE(s.ApplyGaiaDR2Match(1, Barnard(text), false));
             return Target{s.GetID(), 0};
         }},
        {"Gaia DR2 match of a component with a position of its own",
         [](StarList& list, const std::string& text, double) {
             StarSystem& s = AddHipparcosSystem(list);
             s.AddStar().SetLocationCopy(s.GetLocation(), false);
             EXPECT_TRUE(s.ApplyGaiaDR2Match(2, Barnard(text), false));
             return Target{s.GetID(), 2};
         }},
        {"Gaia DR2 add: a new system from the source",
         [](StarList& list, const std::string& text, double) {
             zb::NewSystemFromSource(list, Barnard(text), nullptr, nullptr);
             return Target{list.HighestID(), 0};
         }},
        {"a component's location linked to its system's follows the match",
         [](StarList& list, const std::string& text, double) {
             StarSystem& s = AddHipparcosSystem(list);
             s.AddStar().SetLocationCopy(s.GetLocation(), true);
             EXPECT_TRUE(s.ApplyGaiaDR2Match(1, Barnard(text), false));
             return Target{s.GetID(), 2};
         }},
        {"a copy of the system's location given to a component",
         [](StarList& list, const std::string& text, double) {
             StarSystem& s = AddHipparcosSystem(list);
             EXPECT_TRUE(s.ApplyGaiaDR2Match(1, Barnard(text), false));
             EXPECT_TRUE(s.AddStar().SetLocationCopy(s.GetLocation(), false));
             return Target{s.GetID(), 2};
         }},
        {"parallax entry naming Gaia DR2",
         [](StarList& list, const std::string& text, double) {
             StarSystem& s = AddHipparcosSystem(list);
             std::string shown;
             EXPECT_TRUE(s.GetLocation()->ReplaceParallaxFromText("Gaia DR2 546.9759 " + text, shown));
             s.ParallaxChanged(0);
             return Target{s.GetID(), 0};
         }},
        {"an older Gaia DR2 parallax swapped in",
         [](StarList& list, const std::string& text, double) {
             StarSystem& s = AddHipparcosSystem(list);
             s.GetLocation()->SetOlderParallaxes("546.98±" + text + " (Gaia DR2)");
             EXPECT_TRUE(s.GetLocation()->SwapWithOlderParallax(zb::OlderEntry::First));
             s.ParallaxChanged(0);
             return Target{s.GetID(), 0};
         }},
    };
    for (const Way& way : ways) {
        for (const Error& e : errors) {
            SCOPED_TRACE(std::string(way.name) + ", error " + e.text);
            list_.Reset();
            const Target target = way.path(list_, e.text, e.value);
            const Location* at = LocationOf(list_, target);
            ASSERT_NE(at, nullptr);
            ASSERT_EQ(at->ParallaxSource(), "Gaia DR2");
            const bool held = at->IsUncertain();
            EXPECT_EQ(held, e.uncertain);
            EXPECT_EQ(ReopenedFlag(target), held);
        }
    }
}

}  // namespace
