// The list counts its own changes: whatever is edited through the systems it holds (their
// components, locations, name sets, photometry and extra data) marks it modified at once, an
// edit that leaves the value as it was does not, and copies edited elsewhere count nothing.
#include "changecounter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starlist.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::StarList;
using zb::StarSystem;

class ListChangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        list_.AddNewSystem(false);
        system_ = list_.ShownSystem(list_.CurrentIndex());
        ASSERT_NE(system_, nullptr);
        system_->AddStar();
        list_.SetChangeListener([this] { ++told_; });
    }

    // Saved state: modified false. The list's own file name is not needed for the flag.
    void ForgetChanges() {
        list_.LoadFromText(list_.FileText(), "memory.zbl2");
        system_ = list_.SystemAt(1);
        told_ = 0;
    }

    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    StarList list_{catalogue_, sink_};
    StarSystem* system_ = nullptr;
    int told_ = 0;
};

TEST_F(ListChangeTest, EveryKindOfRecordEditedInPlaceMarksTheList) {
    struct Case {
        const char* what;
        std::function<void(StarSystem&)> change;
        bool modifies;
    };
    const Case cases[] = {
        {"system field", [](StarSystem& s) { s.SetMainName("Renamed"); }, true},
        {"system field, same value", [](StarSystem& s) { s.SetMainName(s.MainName()); }, false},
        {"system flag", [](StarSystem& s) { s.SetHasPlanets(true); }, true},
        {"system notes", [](StarSystem& s) { s.SetNotes("note"); }, true},
        {"location", [](StarSystem& s) { s.GetLocation()->SetParallax(250.0, 1.0); }, true},
        {"location, same value",
         [](StarSystem& s) {
             zb::Location* l = s.GetLocation();
             l->SetParallax(l->GetParallax(), l->GetParallaxError());
         },
         false},
        {"location refused", [](StarSystem& s) { s.GetLocation()->SetParallax(-3.0, 1.0); }, false},
        {"system identifier", [](StarSystem& s) { s.GetNames()->Add("Gl 699"); }, true},
        {"component spectral type", [](StarSystem& s) { s.GetStar(1)->SetSpectralType("K2V"); }, true},
        {"component V", [](StarSystem& s) { static_cast<zb::StarInfo*>(s.GetStar(2))->SetVisualMagnitude(9.5); }, true},
        {"component own names", [](StarSystem& s) { s.GetStar(2)->NamesOrCreate().SetProperName("Bee"); }, true},
        {"component photometry",
         [](StarSystem& s) { static_cast<zb::StarInfo*>(s.GetStar(1))->FluxesOrCreate().SetJText("7.250"); },
         true},
        {"component extra data",
         [](StarSystem& s) { static_cast<zb::StarInfo*>(s.GetStar(1))->ExtraDataOrCreate().SetMass("0.5", "0.1"); },
         true},
        {"component Gaia band",
         [](StarSystem& s) { s.GetStar(1)->SetGaiaBand(zb::GaiaDR2Mags::Band::G, 123456, 10); }, true},
        {"component removed", [](StarSystem& s) { s.RemoveStar(2); }, true},
        {"cluster joined", [](StarSystem& s) { s.AddCluster("Hyades"); }, true},
        {"copy of a location edited", [](StarSystem& s) {
             zb::Location copy = *s.GetLocation();
             copy.SetParallax(999.0, 1.0);
         }, false},
        {"copy of a name set edited", [](StarSystem& s) {
             zb::StarNames copy = *s.GetNames();
             copy.Add("HD 1");
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (system_->StarCount() < 2) system_->AddStar();
        ForgetChanges();
        ASSERT_FALSE(list_.IsModified());
        const auto before = list_.ChangeCount();
        c.change(*system_);
        EXPECT_EQ(list_.IsModified(), c.modifies);
        EXPECT_EQ(list_.ChangeCount() > before, c.modifies);
        EXPECT_EQ(told_ > 0, c.modifies);
    }
}

TEST_F(ListChangeTest, SavingTellsTheListenerThatTheListIsNoLongerModified) {
    system_->SetMainName("Changed");
    ASSERT_TRUE(list_.IsModified());
    told_ = 0;
    const std::string file = (std::filesystem::path(::testing::TempDir()) /
                              ("zorbet-changes-" + std::to_string(::getpid()) + ".zbl2"))
                                 .string();
    list_.SaveToFile(file);
    EXPECT_FALSE(list_.IsModified());
    EXPECT_EQ(told_, 1);
    std::filesystem::remove(file);
}

// A record outside any list reports nowhere; a record whose counter is set counts its changes.
TEST(ChangeCounter, ARecordCountsOnlyWhenAttachedAndOnlyRealChanges) {
    zb::ChangeCounter counter;
    zb::Location location;
    EXPECT_TRUE(location.SetParallax(10.0, 1.0));
    EXPECT_EQ(counter.Count(), 0u);
    location.AttachCounter(&counter);
    EXPECT_TRUE(location.SetParallax(10.0, 1.0));  // the same value
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_TRUE(location.SetParallax(12.0, 1.0));
    EXPECT_EQ(counter.Count(), 1u);
    // A copy starts detached.
    zb::Location copy = location;
    EXPECT_TRUE(copy.SetParallax(20.0, 1.0));
    EXPECT_EQ(counter.Count(), 1u);
    // Assigning over an attached record is a change of it.
    location = copy;
    EXPECT_EQ(counter.Count(), 2u);
}

}  // namespace
