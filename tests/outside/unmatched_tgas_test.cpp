// New systems from unmatched TGAS rows: the run over the rows with a scripted SIMBAD against a
// small list (found by name whatever the filter shows, added, skipped, a failed service, a stop).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "newlocation.h"
#include "scripted_simbad.h"
#include "star_names.h"
#include "starlist.h"
#include "starmake.h"
#include "starsystem.h"
#include "tgas.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zbtest::SimbadObject;

class UnmatchedTGASTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }


    zb::StarSystem& Add(const std::string& id) {
        list_.AddNewSystem(false);
        zb::StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(s.GetNames()->Add(id));
        return s;
    }

    // Reduced TGAS rows (hip, tycho, ra, ra error, dec, dec error, parallax, its error, pm ra,
    // its error, pm dec, its error, used), loaded; then the unmatched rows of parallax 10 mas
    // and more, by descending parallax.
    std::vector<zb::TGASData*> LoadRows(const std::string& lines) {
        const std::filesystem::path file = dir_ / "rows.csv";
        std::ofstream(file, std::ios::binary) << zb::kReducedTGASHeader << "\r\n" << lines;
        tgas_.LoadReducedCSV(file.string());
        std::vector<zb::TGASData*> rows;
        if (tgas_.StartUnmatchedNear(0.010)) {
            while (zb::TGASData* row = tgas_.NextUnmatchedNear()) rows.push_back(row);
        }
        return rows;
    }

    zb::ImportRowContext Context() {
        zb::ImportRowContext c;
        c.list = &list_;
        c.main = &main_;
        c.fetcher = &simbad_;
        c.window = &window_;
        window_.onStep = [this](std::string_view step) {
            if (step == "show") shown_.push_back(list_.Proxy().System()->GetID());
        };
        return c;
    }

    // The list saved, so that only the run can mark it modified.
    void MarkSaved() {
        list_.SaveToFile((dir_ / "saved.zbl2").string());
        ASSERT_FALSE(list_.IsModified());
    }

    zbtest::TempDir scratch_{"zb-unmatched-tgas"};
    std::filesystem::path dir_ = scratch_.Path();
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zb::TGASCollection tgas_;
    zbtest::InlineMainThreadRunner main_;
    zbtest::ScriptedSimbad simbad_;
    std::atomic<bool> stop_{false};
    zbtest::ScriptedEditFrames window_;
    std::vector<int> shown_;
};

const std::string kRows =
    // Hip 1 (80 mas): SIMBAD knows it as GJ 9001, not in the list: a new system.
    "1,,10.5,0.25,20.25,0.2,80.0,0.3,100.0,1.0,-50.0,0.8,False\r\n"
    // Hip 2 (70 mas): SIMBAD knows it as LHS 7, a listed system the filter hides.
    "2,,11.5,0.25,21.25,0.2,70.0,0.3,100.0,1.0,-50.0,0.8,False\r\n"
    // Tyc 7-7-1 (60 mas): SIMBAD does not know it.
    ",7-7-1,12.5,0.25,22.25,0.2,60.0,0.3,100.0,1.0,-50.0,0.8,False\r\n"
    // Hip 4 (50 mas): SIMBAD knows it as GJ 9001 too: the system this run added holds it.
    "4,,13.5,0.25,23.25,0.2,50.0,0.3,100.0,1.0,-50.0,0.8,False\r\n"
    // Hip 5 (5 mas): below the 10 mas asked for.
    "5,,14.5,0.25,24.25,0.2,5.0,0.3,100.0,1.0,-50.0,0.8,False\r\n";

TEST_F(UnmatchedTGASTest, RowsBecomeSystemsUnlessTheListHoldsTheirObjectWhateverTheFilter) {
    Add("GJ 15");
    const zb::SystemKey lhs7 = Add("LHS 7").Key();
    const std::vector<zb::TGASData*> rows = LoadRows(kRows);
    ASSERT_EQ(rows.size(), 4u);
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 1"), SimbadObject({{"GJ", "9001"}, {"HIP", "1"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 2"), SimbadObject({{"LHS", "7"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 4"), SimbadObject({{"GJ", "9001"}}));
    list_.FilterSpectralType("nothing has this");  // the view shows no system
    ASSERT_EQ(list_.ShownCount(), 0);
    MarkSaved();
    const int firstID = list_.NextSystemID();

    zb::UnmatchedTGASCounts counts;
    std::string failure;
    std::vector<int> progress;
    EXPECT_EQ(zb::AddUnmatchedTGAS(rows, Context(), stop_, [&](int done, int total) {
                  EXPECT_EQ(total, 4);
                  progress.push_back(done);
              }, counts, failure),
              zb::UnmatchedTGASOutcome::Done);
    EXPECT_EQ(progress, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(counts.skipped, 3);
    EXPECT_EQ(zb::UnmatchedTGASEndText(zb::UnmatchedTGASOutcome::Done, counts, failure),
              "All Done. 1 stars added. 3 stars skipped.");
    EXPECT_EQ(simbad_.Asked(), (std::vector<std::string>{zb::MakeSimbadIDURL("Hip 1"), zb::MakeSimbadIDURL("Hip 2"),
                                                         zb::MakeSimbadIDURL("Tyc 7-7-1"),
                                                         zb::MakeSimbadIDURL("Hip 4")}));

    // The new system: the next id, the object's names, the row's parallax; current and shown
    // though the filter hides everything else.
    int component = -1;
    const zb::SystemKey added = list_.FindKeyByName("GJ 9001", component);
    ASSERT_NE(added, zb::SystemKey::None);
    const zb::StarSystem* system = list_.SystemFor(added);
    EXPECT_EQ(system->GetID(), firstID);
    EXPECT_EQ(list_.Proxy().System(), system);
    EXPECT_DOUBLE_EQ(system->GetLocation()->GetParallax(), 80.0);
    EXPECT_EQ(shown_, std::vector<int>{firstID});
    EXPECT_GE(window_.Count("commit"), 1);
    EXPECT_TRUE(list_.IsModified());
    EXPECT_EQ(list_.NextSystemID(), firstID + 1);  // LHS 7 and the second GJ 9001 made none
    EXPECT_NE(list_.SystemFor(lhs7), nullptr);

    // Only the row that became a system is used.
    EXPECT_TRUE(rows[0]->IsUsed());
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_FALSE(rows[i]->IsUsed()) << i;
}

TEST_F(UnmatchedTGASTest, ARowUsedMeanwhileIsPassedOver) {
    const std::vector<zb::TGASData*> rows = LoadRows(kRows);
    ASSERT_EQ(rows.size(), 4u);
    rows[1]->SetUsed(true);
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    EXPECT_EQ(zb::AddUnmatchedTGAS(rows, Context(), stop_, nullptr, counts, failure), zb::UnmatchedTGASOutcome::Done);
    EXPECT_EQ(simbad_.Asked(), (std::vector<std::string>{zb::MakeSimbadIDURL("Hip 1"), zb::MakeSimbadIDURL("Tyc 7-7-1"),
                                                         zb::MakeSimbadIDURL("Hip 4")}));
    EXPECT_EQ(counts.added + counts.skipped, 3);
}

TEST_F(UnmatchedTGASTest, AFailedServiceStopsTheRunAndSaysWhyInsteadOfSkipping) {
    Add("GJ 15");
    const std::vector<zb::TGASData*> rows = LoadRows(kRows);
    simbad_.FailAll(true);
    MarkSaved();
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    EXPECT_EQ(zb::AddUnmatchedTGAS(rows, Context(), stop_, nullptr, counts, failure),
              zb::UnmatchedTGASOutcome::ServiceFailed);
    EXPECT_EQ(failure, "The SIMBAD service answered with an error (HTTP status 503)");
    EXPECT_EQ(simbad_.Asked().size(), 1u);  // no further request after the failure
    EXPECT_EQ(counts.added, 0);
    EXPECT_EQ(counts.skipped, 0);
    EXPECT_FALSE(list_.IsModified());
    for (const zb::TGASData* row : rows) EXPECT_FALSE(row->IsUsed());
    EXPECT_EQ(zb::UnmatchedTGASEndText(zb::UnmatchedTGASOutcome::ServiceFailed, counts, failure),
              "The SIMBAD service answered with an error (HTTP status 503); the import stopped. 0 stars added. "
              "0 stars skipped.");
}

TEST_F(UnmatchedTGASTest, AStopEndsTheRunAfterTheRowInHand) {
    const std::vector<zb::TGASData*> rows = LoadRows(kRows);
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 1"), SimbadObject({{"GJ", "9001"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("Hip 2"), SimbadObject({{"LHS", "7"}}));
    const int before = list_.NextSystemID();
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    // The user cancels while the first row is being handled.
    EXPECT_EQ(zb::AddUnmatchedTGAS(rows, Context(), stop_, [this](int done, int) { stop_ = done == 1; }, counts,
                                   failure),
              zb::UnmatchedTGASOutcome::Cancelled);
    EXPECT_EQ(counts.added, 1);
    EXPECT_EQ(simbad_.Asked(), std::vector<std::string>{zb::MakeSimbadIDURL("Hip 1")});
    EXPECT_EQ(list_.NextSystemID(), before + 1);
    EXPECT_FALSE(rows[1]->IsUsed());
    EXPECT_EQ(zb::UnmatchedTGASEndText(zb::UnmatchedTGASOutcome::Cancelled, counts, failure),
              "The import was cancelled. 1 stars added. 0 stars skipped.");
}

}  // namespace
