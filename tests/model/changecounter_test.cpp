// The list counts its own changes: whatever is edited through the systems it holds (their
// components, locations, name sets, photometry and extra data) marks it modified at once, an
// edit that leaves the value as it was does not, and copies edited elsewhere count nothing.
#include "changecounter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// A fainter magnitude dropped: a change when the file held it; none when the V had left it too
// bright (10.0 + 2.5 log10 2 = 10.753 <= 11.0 fits; 10.5 + 0.753 = 11.253 > 11.0 does not), for
// the file never held that one. Either way the star holds none afterwards.
TEST_F(ListChangeTest, DroppingAFainterMagnitudeCountsOnlyWhenTheFileHeldIt) {
    const zbtest::TempDir folder;
    for (const bool fits : {true, false}) {
        const std::string file = folder.File(fits ? "fits.zbl2" : "too-bright.zbl2");
        SCOPED_TRACE(fits ? "fits" : "too bright");
        auto* star = static_cast<zb::StarInfo*>(system_->GetStar(2));
        ASSERT_TRUE(star->SetArityIndex(2));
        ASSERT_TRUE(star->SetVisualMagnitude(10.0));
        ASSERT_TRUE(star->SetFainterMagnitudeText("11.0"));
        if (!fits) {
            ASSERT_TRUE(star->SetVisualMagnitude(10.5));
        }
        list_.SaveToFile(file);
        const std::string saved = list_.FileText();
        ASSERT_FALSE(list_.IsModified());
        star->DropFainterMagnitude();
        EXPECT_EQ(list_.IsModified(), fits);
        EXPECT_EQ(star->FainterMagnitudeText(), "99.9");
        EXPECT_FALSE(star->HasFainterMagnitude());
        if (!fits) {
            EXPECT_EQ(list_.FileText(), saved);
        }
    }
}

using zbtest::GeneratedListText;

// Replacing the whole list (a load, New) tells the listener only when the modified mark
// changes: once when the list was modified before, not at all when it was not; never once per
// system.
TEST_F(ListChangeTest, ReplacingTheWholeListTellsTheListenerOnlyWhenTheMarkChanges) {
    constexpr int kSystems = 400;
    const std::string file = (std::filesystem::path(::testing::TempDir()) /
                              ("zorbet-generated-" + std::to_string(::getpid()) + ".zbl2"))
                                 .string();
    zbtest::WriteWholeFile(file, GeneratedListText(kSystems));
    struct Case {
        const char* what;
        bool modifiedBefore;
        bool load;  // else New
        int told;
    };
    const Case cases[] = {
        {"load over a modified list", true, true, 1},
        {"load over an unmodified list", false, true, 0},
        {"New of a modified list", true, false, 1},
        {"New of an unmodified list", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The large list first, so that New has many systems to let go of.
        list_.LoadFromFile(file);
        ASSERT_EQ(list_.SystemCount(), kSystems + 1);
        if (c.modifiedBefore) list_.SystemAt(1)->SetMainName("Changed");
        ASSERT_EQ(list_.IsModified(), c.modifiedBefore);
        told_ = 0;
        if (c.load) {
            list_.LoadFromFile(file);
            EXPECT_EQ(list_.SystemCount(), kSystems + 1);
        } else {
            list_.Reset();
            EXPECT_EQ(list_.SystemCount(), 1);
        }
        EXPECT_FALSE(list_.IsModified());
        EXPECT_EQ(told_, c.told);
    }
    std::filesystem::remove(file);
}

// A whole-list command marks the list, and tells the listener, only when it changes what the
// file holds; one that changes nothing leaves the mark, the listener and the text alone.
TEST_F(ListChangeTest, WholeListCommandsMarkTheListOnlyWhenTheyChangeIt) {
    // A located system appended to the list: the parallax in mas, so 500 is about 6.5 ly and
    // 20 about 163 ly (1000/p parsecs of 3.26 ly).
    auto add = [this](const char* name, double parallax) {
        list_.AddNewSystem(false);
        StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        ASSERT_TRUE(s.SetMainName(name));
        ASSERT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 10.0, 10.0));
        ASSERT_TRUE(s.GetLocation()->SetParallax(parallax, 0.5));
    };
    auto deleteLast = [this] {
        list_.SetCurrent(list_.ShownCount() - 1);
        ASSERT_TRUE(list_.DeleteCurrentSystem());
    };
    auto bookmarkRow = [this](int row) {
        list_.SetCurrent(row);
        ASSERT_TRUE(list_.SetBookmark(0));
    };
    auto named = [this](const char* id) {
        ASSERT_TRUE(system_->GetNames()->Add(id));
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;  // before the list is marked saved
        std::function<void()> command;
        bool modifies;
    };
    const Case cases[] = {
        {"renumber, ids in order", [] {}, [this] { list_.RenumberIDs(); }, false},
        {"renumber, ids in order with a bookmark", [&] { bookmarkRow(1); }, [this] { list_.RenumberIDs(); }, false},
        {"renumber after a deletion (ids 1, 2, 4)", [&] {
             add("Three", 100.0);
             add("Four", 100.0);
             list_.SetCurrent(2);
             ASSERT_TRUE(list_.DeleteCurrentSystem());
         }, [this] { list_.RenumberIDs(); }, true},
        {"renumber unsets a bookmark of a deleted system", [&] {
             add("Three", 100.0);
             bookmarkRow(2);
             deleteLast();
         }, [this] { list_.RenumberIDs(); }, true},
        {"sort, nearest first already", [&] {
             ASSERT_TRUE(system_->GetLocation()->SetParallax(500.0, 0.5));
             add("Far", 20.0);
         }, [this] { list_.SortByDistance(); }, false},
        {"sort, the far one first", [&] {
             ASSERT_TRUE(system_->GetLocation()->SetParallax(20.0, 0.5));
             add("Near", 500.0);
         }, [this] { list_.SortByDistance(); }, true},
        {"rename, nothing to rename", [&] { named("Gl 1002"); },
         [this] { EXPECT_EQ(list_.RenameCatalogs("LHS;GJ"), 0); }, false},
        {"rename to the name held", [&] { named("Gl 1002"); }, [this] { list_.RenameCatalogs("Gl;Gl"); }, false},
        {"rename", [&] { named("Gl 1002"); }, [this] { EXPECT_EQ(list_.RenameCatalogs("Gl;GJ"), 1); }, true},
        {"rename in a component's names", [&] {
             system_->AddStar();
             ASSERT_TRUE(system_->GetStar(2)->NamesOrCreate().Add("Gl 1002 B"));
         }, [this] { EXPECT_EQ(list_.RenameCatalogs("Gl;GJ"), 1); }, true},
        {"rename to the name held, another identifier after it", [&] {
             named("Hip 3");
             named("LHS 5");
         }, [this] { list_.RenameCatalogs("Hip;Hip"); }, false},
        {"NLTT names the set holds", [&] {
             named("Gaia DR2 4472832130942575872");
             named("NLTT 45");
             named("LHS 5");
         }, [this] { EXPECT_TRUE(list_.AddNLTTNames("4472832130942575872", "45", "LHS 5")); }, false},
        {"NLTT name new to the set", [&] { named("Gaia DR2 4472832130942575872"); },
         [this] { EXPECT_TRUE(list_.AddNLTTNames("4472832130942575872", "45", "")); }, true},
        {"bookmark, the id the slot holds", [&] { bookmarkRow(1); }, [&] { bookmarkRow(1); }, false},
        {"bookmark, another system", [&] { bookmarkRow(1); }, [&] { bookmarkRow(0); }, true},
        {"cluster links (not saved)", [this] {
             ASSERT_EQ(catalogue_.Clusters().AddCluster("Group"), 1);
             ASSERT_TRUE(catalogue_.Clusters().At(0).AddMember(*system_));
         }, [this] { list_.SetClusterLinks(catalogue_.Clusters().At(0)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case from the same list: the Sun and system 2 without names, nothing bookmarked.
        list_.Reset();
        catalogue_.Clusters().Replace({});
        list_.AddNewSystem(false);
        system_ = list_.SystemAt(1);
        c.prepare();
        ForgetChanges();
        ASSERT_FALSE(list_.IsModified());
        const std::string before = list_.FileText();
        c.command();
        EXPECT_EQ(list_.IsModified(), c.modifies);
        EXPECT_EQ(told_, c.modifies ? 1 : 0);
        EXPECT_EQ(list_.FileText() != before, c.modifies);
    }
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

// The listener hears when the modified flag flips, and only then.
TEST(ChangeCounter, TheListenerIsToldWhenTheModifiedFlagFlips) {
    zb::ChangeCounter counter;
    std::vector<bool> heard;
    counter.SetListener([&] { heard.push_back(counter.Modified()); });
    counter.MarkSaved();  // nothing changed: nothing flips
    EXPECT_TRUE(heard.empty());
    for (int k = 0; k < 5; ++k) counter.Bump();
    EXPECT_EQ(heard, std::vector<bool>{true});
    counter.MarkSaved();
    counter.MarkSaved();
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    counter.Bump();
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(counter.Count(), 6u);
}

// Inside a batch nothing is heard; at the end of the outermost, one telling when the flag
// differs from what it was at the start.
TEST(ChangeCounter, ABatchTellsOnceAtItsEndWhenTheFlagChanged) {
    struct Case {
        const char* what;
        bool modifiedBefore;
        std::function<void(zb::ChangeCounter&)> run;
        int told;
    };
    const Case cases[] = {
        {"changes", false, [](zb::ChangeCounter& c) { c.Bump(); c.Bump(); c.Bump(); }, 1},
        {"changes on a modified list", true, [](zb::ChangeCounter& c) { c.Bump(); c.Bump(); }, 0},
        {"emptied, filled, saved: as before", false,
         [](zb::ChangeCounter& c) { c.Bump(); c.Bump(); c.MarkSaved(); }, 0},
        {"modified, replaced and saved", true, [](zb::ChangeCounter& c) { c.Bump(); c.MarkSaved(); }, 1},
        {"nested batches", false,
         [](zb::ChangeCounter& c) {
             const zb::ChangeBatch inner(c);
             c.Bump();
         },
         1},
        {"nothing", false, [](zb::ChangeCounter&) {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zb::ChangeCounter counter;
        if (c.modifiedBefore) counter.Bump();
        int told = 0;
        counter.SetListener([&] { ++told; });
        {
            const zb::ChangeBatch batch(counter);
            c.run(counter);
            EXPECT_EQ(told, 0);
        }
        EXPECT_EQ(told, c.told);
    }
}

}  // namespace
