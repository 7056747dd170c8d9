// Replacing the open list whole (a file opened, New) is all or nothing: memory that runs out at
// any allocation on the way leaves the open list exactly as it was, and once there is enough
// the new list is complete.
//
// Memory runs out through the allocator of the out-of-memory programs (memory_limit.h), from the
// n-th allocation after the test limits it, on the limiting thread only; the records a list
// holds, from the record pool, run out with the rest.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "catalogue.h"
#include "memory_limit.h"
#include "newlocation.h"
#include "recordpool.h"
#include "star_names.h"
#include "starlist.h"
#include "test_support.h"

namespace {

using zb::StarList;
using zb::StarSystem;

using zbtest::MemoryLimit;

// Told of the rows without allocating, so that the limit falls on the list's own allocations.
class CountingView final : public zb::ListViewSink {
public:
    void RowsReset() override { ++resets; }
    void RowsInserted(int, int) override {}
    void RowsRemoved(int, int) override {}
    void RowsChanged(int, int) override {}
    void CurrentRowChanged(int row) override { current = row; }
    int resets = 0;
    int current = -2;
};

// Far more allocations than a load of the small lists here takes.
constexpr long kMostAllocations = 1000000;

class ListOutOfMemory : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        list_.SetChangeListener([this] { ++told_; });
        limitWorks_ = zbtest::MemoryLimitWorks();
        if (!limitWorks_) GTEST_SKIP() << "This build's operator new is not the test's (a sanitizer's runtime keeps its own)";
        bool poolLimited = false;
        {
            const MemoryLimit none(0);
            try {
                auto location = std::make_unique<zb::Location>();
            } catch (const std::bad_alloc&) {
                poolLimited = true;
            }
        }
        ASSERT_TRUE(poolLimited) << "the record pool's allocation is not wrapped";
    }

    // The open list as a user and the catalogue see it: file text, file name, mark, view,
    // current system, a search by name, the clusters' members and the Gaia DR2 map.
    std::string State(const char* name, const char* gaiaId) {
        std::string s = list_.FileText();
        s += "\nfile " + list_.FileName() + (list_.HasFile() ? " (has file)" : "");
        s += "\nmodified " + std::to_string(list_.IsModified()) + ", count " + std::to_string(list_.ChangeCount()) +
             ", told " + std::to_string(told_);
        s += "\nshown " + std::to_string(list_.ShownCount()) + (list_.Filtered() ? " filtered" : "") + ", current " +
             std::to_string(list_.CurrentIndex()) + ", view's " + std::to_string(view_.current);
        const StarSystem* current = list_.Proxy().System();
        s += "\nproxy on " + (current != nullptr ? std::to_string(current->GetID()) : std::string("none"));
        if (current != nullptr) s += current == list_.SystemFor(current->Key()) ? " (a system of the list)" : " (stray)";
        int component = 0;
        const int row = list_.FindByName(name, component);
        s += "\nfound " + std::string(name) + " at row " + std::to_string(row) + ", component " + std::to_string(component);
        const zb::ClusterList& clusters = catalogue_.Clusters();
        for (int k = 0; k < clusters.Count(); ++k) {
            s += "\ncluster " + clusters.At(k).Name() + ":";
            for (zb::SystemKey key : clusters.At(k).Members()) {
                const StarSystem* member = list_.SystemFor(key);
                s += " " + (member != nullptr ? std::to_string(member->GetID()) : std::string("gone"));
            }
        }
        const std::optional<zb::NameHolder> holder = catalogue_.GaiaDR2NameMap().Find(gaiaId);
        const StarSystem* holding = holder ? list_.SystemFor(holder->system) : nullptr;
        s += "\nGaia DR2 " + std::string(gaiaId) + " held by " +
             (holding != nullptr ? std::to_string(holding->GetID()) : std::string("none")) + "; " +
             std::to_string(catalogue_.GaiaDR2NameMap().Count()) + " mapped, " +
             std::to_string(catalogue_.GaiaDR2IDSet().Count()) + " in the set, " +
             (catalogue_.GaiaDR2IDSet().Contains(gaiaId) ? "this one too" : "not this one");
        return s;
    }

    // A list unlike the fixture: a cluster of the same name and one of its own, a Gaia DR2
    // identifier of its own, a bookmark, a filter in force with its second row current, and
    // unsaved changes.
    void OpenTheOldList() {
        ASSERT_TRUE(list_.SetListName("Old list"));
        ASSERT_EQ(catalogue_.Clusters().AddCluster("Hyades"), 1);
        ASSERT_EQ(catalogue_.Clusters().AddCluster("Pleiades"), 2);
        for (const char* name : {"Old Star", "Old Twin", "Old Third"}) {
            list_.AddNewSystem(false);
            StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
            ASSERT_TRUE(s.SetMainName(name));
            ASSERT_TRUE(s.GetStar(1)->SetSpectralType(name == std::string("Old Third") ? "K2V" : "M4V"));
        }
        StarSystem& star = *list_.SystemAt(1);
        ASSERT_TRUE(star.GetNames()->Add("Gaia DR2 111"));
        ASSERT_TRUE(catalogue_.Clusters().Find("Pleiades")->AddMember(star));
        ASSERT_TRUE(catalogue_.Clusters().Find("Hyades")->AddMember(*list_.SystemAt(2)));
        ASSERT_TRUE(list_.SetBookmark(1));
        list_.FilterSpectralType("M");
        ASSERT_EQ(list_.ShownCount(), 2);
        list_.SetCurrent(1);
        ASSERT_TRUE(list_.IsModified());
        told_ = 0;
    }

    // Runs attempt with memory running out after first, first + 1, ... allocations until it
    // succeeds (prepare runs before each, with memory to spare). Each failure must say failure
    // and leave the open list as it was. The allowance that succeeded; kMostAllocations (and a
    // test failure) when none did or a failure was wrong.
    long FirstAllowanceThatWorks(long first, const std::string& failure, const std::function<void()>& prepare,
                                 const std::function<void()>& attempt) {
        const std::string oldState = State("Old Twin", "111");
        for (long allowed = first; allowed < kMostAllocations; ++allowed) {
            prepare();
            std::string said;
            try {
                const MemoryLimit limit(allowed);
                attempt();
                return allowed;
            } catch (const std::exception& e) {
                said = e.what();
            }
            if (said != failure || State("Old Twin", "111") != oldState) {
                ADD_FAILURE() << "memory ran out after " << allowed << " allocations: \"" << said << "\"\n"
                              << State("Old Twin", "111") << "\nwas\n" << oldState;
                return kMostAllocations;
            }
        }
        ADD_FAILURE() << "never enough memory";
        return kMostAllocations;
    }

    zb::Catalogue catalogue_;
    CountingView view_;
    StarList list_{catalogue_, view_};
    int told_ = 0;
    bool limitWorks_ = false;
};

TEST_F(ListOutOfMemory, AnOpenThatRunsOutOfMemoryLeavesTheOpenListAsItWas) {
    OpenTheOldList();
    const std::string text = zbtest::ReadWholeFile(zbtest::FixturePath("rich_list.zbl2"));
    const std::string fileName = "new.zbl2";
    // The text handed over is copied before memory is limited.
    std::string copy;
    const long allowed = FirstAllowanceThatWorks(
        0, std::bad_alloc().what(), [&] { copy = text; }, [&] { list_.LoadFromText(std::move(copy), fileName); });
    ASSERT_LT(allowed, kMostAllocations);
    ASSERT_GT(allowed, 0);
    // Enough memory at last: the file's list whole, opened as the file says (the fixture's
    // Proxima Centauri, id 57, holds its Gaia DR2 identifier; system 42 is in both clusters).
    EXPECT_EQ(list_.FileText(), text);
    EXPECT_EQ(list_.FileName(), fileName);
    EXPECT_FALSE(list_.IsModified());
    EXPECT_EQ(told_, 1);
    EXPECT_FALSE(list_.Filtered());
    EXPECT_EQ(list_.ShownCount(), 3);
    EXPECT_EQ(list_.CurrentIndex(), 0);
    EXPECT_EQ(view_.current, 0);
    int component = 0;
    EXPECT_EQ(list_.FindByName("Proxima Centauri", component), 2);
    EXPECT_EQ(list_.FindByName("Old Twin", component), -1);
    const std::string newState = State("Proxima Centauri", "5853498713160606720");
    EXPECT_NE(newState.find("\nGaia DR2 5853498713160606720 held by 57; 1 mapped, 1 in the set"), std::string::npos)
        << newState;
    EXPECT_NE(newState.find("\ncluster Hyades: 42\ncluster Ursa Major Group: 42\n"), std::string::npos) << newState;
    EXPECT_FALSE(catalogue_.GaiaDR2IDSet().Contains("111"));
}

// File > Open that runs out of memory says so in words, naming the file, and keeps the list.
// (With memory too short to make even that message, the first few allocations, only the bare
// failure is left.)
TEST_F(ListOutOfMemory, AnOpenThatRunsOutOfMemorySaysSoAndKeepsTheList) {
    OpenTheOldList();
    const std::string path = zbtest::FixturePath("rich_list.zbl2");
    const std::string expected = "There was not enough memory to open \"" + path + "\". The open list was kept.";
    constexpr long kMessageAllocations = 4;
    const long allowed =
        FirstAllowanceThatWorks(kMessageAllocations, expected, [] {}, [&] { list_.LoadFromFile(path); });
    ASSERT_LT(allowed, kMostAllocations);
    EXPECT_GT(allowed - kMessageAllocations, 10);
    EXPECT_EQ(list_.FileName(), path);
    EXPECT_EQ(list_.FileText(), zbtest::ReadWholeFile(path));
}

TEST_F(ListOutOfMemory, ANewListThatRunsOutOfMemoryLeavesTheOpenListAsItWas) {
    OpenTheOldList();
    const long allowed = FirstAllowanceThatWorks(0, std::bad_alloc().what(), [] {}, [&] { list_.Reset(); });
    ASSERT_LT(allowed, kMostAllocations);
    ASSERT_GT(allowed, 0);
    // Only the Sun; the clusters keep their names and lose their members.
    EXPECT_EQ(list_.SystemCount(), 1);
    EXPECT_TRUE(list_.SystemAt(0)->IsSun());
    EXPECT_EQ(list_.FileName(), "");
    EXPECT_FALSE(list_.IsModified());
    EXPECT_EQ(told_, 1);
    EXPECT_EQ(list_.CurrentIndex(), 0);
    EXPECT_EQ(catalogue_.Clusters().Find("Pleiades")->MemberCount(), 0);
    EXPECT_EQ(catalogue_.GaiaDR2NameMap().Count(), 0u);
    EXPECT_FALSE(catalogue_.GaiaDR2IDSet().Contains("111"));
}

}  // namespace
