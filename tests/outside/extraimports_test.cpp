// The SN 35 photometry import: rows, the magnitude rules, and applying rows to the list with a
// scripted SIMBAD.
#include "extraimports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "newstar.h"
#include "scripted_simbad.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::Sn35Photometry;

using zbtest::Sn35Line;

TEST(Sn35RowTest, LinesAreReadByColumn) {
    Sn35Photometry row;
    ASSERT_TRUE(row.Parse(Sn35Line("  LHS 288", "13.92", "12.11", "10.03")));
    EXPECT_EQ(row.name, "LHS 288");
    EXPECT_EQ(row.raText, "01 02 03.4");
    EXPECT_EQ(row.decText, "-12 34 56");
    EXPECT_DOUBLE_EQ(row.V, 13.92);
    EXPECT_EQ(row.R, 121100);
    EXPECT_EQ(row.I, 100300);

    // Each band alone is enough; without any, or on a short line, there is no row.
    struct Case {
        std::string line;
        bool kept;
    };
    const Case cases[] = {
        {Sn35Line("A", "", "12.11", ""), true},
        {Sn35Line("A", "", "", "10.03"), true},
        {Sn35Line("A", "13.92", "", ""), true},
        {Sn35Line("A", "", "", ""), false},
        {Sn35Line("A", "13.92", "12.11", "10.03").substr(0, 129), false},
        {Sn35Line("A", "99.50", "", ""), false},  // V of 99 or more is no V
    };
    for (const Case& c : cases) {
        Sn35Photometry r;
        EXPECT_EQ(r.Parse(c.line), c.kept) << c.line;
    }
    Sn35Photometry onlyI;
    ASSERT_TRUE(onlyI.Parse(Sn35Line("B", "", "", "10.03")));
    EXPECT_EQ(onlyI.V, zb::kRealNone);
    EXPECT_EQ(onlyI.R, zb::kFixedNone);
    EXPECT_TRUE(onlyI.HasRcIc());
}

// The rows come from a UTF-8 byte order mark followed by the same line twice with CRLF ends. Row 0
// carries the mark and row 1 does not, so equal fields show that neither the mark nor the CRLF
// moves any column.
TEST(Sn35ListTest, AByteOrderMarkCostsTheFirstRowNothing) {
    zbtest::TempDir dir("zb-sn35");
    const std::string line = Sn35Line("LHS 288", "13.92", "12.11", "10.03");
    const std::string file = dir.File("bom.dat");
    zbtest::WriteWholeFile(file, "\xEF\xBB\xBF" + line + "\r\n" + line + "\r\n");
    zb::Sn35PhotoList rows;
    ASSERT_TRUE(rows.LoadFromFile(file));
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Row(0).name, "LHS 288");
    EXPECT_EQ(rows.Row(0).raText, rows.Row(1).raText);
    EXPECT_EQ(rows.Row(0).I, rows.Row(1).I);
}

// A line far beyond any table row (here a file without line ends) is refused at once, naming
// the file and the line, and never read whole into memory.
TEST(Sn35ListTest, ALineBeyondTheCapIsRefusedWithFileAndLine) {
    zbtest::TempDir dir("zb-sn35");
    const std::string line = Sn35Line("LHS 288", "13.92", "12.11", "10.03");
    const std::string file = dir.File("long.dat");
    zbtest::WriteWholeFile(file, line + "\r\n" + std::string(8u << 20, ';'));
    zb::Sn35PhotoList rows;
    try {
        rows.LoadFromFile(file);
        FAIL() << "not refused";
    } catch (const zb::LineTooLongError& e) {
        EXPECT_EQ(e.Line(), 2u);
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("\"" + file + "\", line 2: ", 0), 0u) << text;
    }
    // The load is refused as a whole, so not even the good first line is kept.
    EXPECT_EQ(rows.Count(), 0);
}

TEST(Sn35RowTest, MagnitudeReplacementRules) {
    // Stored values in ten-thousandths of a magnitude.
    struct Case {
        zb::Fixed4 row;
        zb::Fixed4 stored;
        bool replace;
    };
    const Case cases[] = {
        {112340, 113000, true},           // the star's 11.300 is given to a tenth only
        {112340, 113010, false},          // 0.067 apart
        {112340, 114010, true},           // 0.167 apart
        {112340, 112340, false},          // equal
        {112340, zb::kFixedNone, true},   // the star has none
        {zb::kFixedNone, 113000, false},  // the row has none
        {112340, 113340, false},          // exactly 0.1 apart is not more than 0.1
    };
    for (const Case& c : cases) {
        Sn35Photometry r;
        r.R = c.row;
        // The second argument picks the band. With false the row's R is compared, and with true
        // its I. A row that lacks the chosen band never asks for a replacement.
        EXPECT_EQ(r.MagnitudeDiffers(c.stored, false), c.replace) << c.row << " vs " << c.stored;
        Sn35Photometry i;
        i.I = c.row;
        EXPECT_EQ(i.MagnitudeDiffers(c.stored, true), c.replace);
        EXPECT_FALSE(i.MagnitudeDiffers(c.stored, false));  // the row has no R
    }
}

// The fixture wires one StarList, an inline main-thread runner, scripted SIMBAD answers and
// recorded edit frames into each Sn35RunContext. Every test also shares one stop flag that the
// runs poll.
class Sn35ApplyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    // Adds a system, takes it as the list's current shown system, and gives it the id as a name,
    // which is what rows are matched against.
    zb::StarSystem& Add(const std::string& id, bool brownDwarf = false) {
        list_.AddNewSystem(brownDwarf);
        zb::StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(s.GetNames()->Add(id));
        return s;
    }
    zb::Sn35RunContext Context() {
        zb::Sn35RunContext c;
        c.list = &list_;
        c.main = &main_;
        c.fetcher = &simbad_;
        c.window = &window_;
        return c;
    }
    // Component 1 is the primary star; the cast reaches the StarInfo setters and getters that the
    // tests use.
    static zb::StarInfo& Primary(zb::StarSystem& s) { return static_cast<zb::StarInfo&>(*s.GetStar(1)); }

    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
    zbtest::InlineMainThreadRunner main_;
    zbtest::ScriptedSimbad simbad_;
    std::atomic<bool> stop_{false};
    zbtest::ScriptedEditFrames window_;
};

// When the star has no flux record, one is made for the row's bands. The call returns true only
// when some stored value changed, so a second apply of the same row gives false.
TEST_F(Sn35ApplyTest, StarValuesTakeTheRowWhereTheyDifferEnough) {
    zb::StarSystem& s = Add("LHS 1");
    zb::StarInfo& star = Primary(s);
    ASSERT_EQ(star.GetFluxes(), nullptr);
    Sn35Photometry row;
    row.R = 112340;
    row.I = 101000;
    EXPECT_TRUE(zb::ApplySn35ToStar(row, star));  // a record is made for the bands
    ASSERT_NE(star.GetFluxes(), nullptr);
    EXPECT_EQ(star.GetFluxes()->Rc(), 112340);
    EXPECT_EQ(star.GetFluxes()->Ic(), 101000);
    EXPECT_FALSE(zb::ApplySn35ToStar(row, star));  // nothing differs any more

    Sn35Photometry onlyI;
    onlyI.I = 95000;
    EXPECT_TRUE(zb::ApplySn35ToStar(onlyI, star));
    EXPECT_EQ(star.GetFluxes()->Rc(), 112340);
    EXPECT_EQ(star.GetFluxes()->Ic(), 95000);

    struct VCase {
        double stored;  // 0 for none
        double row;
        double after;
        bool changed;
    };
    // Traced: a stored 12.40 against 12.35 is 0.05 apart and kept. A stored 12.50 is 0.15 apart
    // and takes 12.35. With no V stored, 12.35 is simply taken.
    const VCase cases[] = {{12.40, 12.35, 12.40, false}, {12.50, 12.35, 12.35, true}, {0.0, 12.35, 12.35, true}};
    for (const VCase& c : cases) {
        if (c.stored > 0) {
            ASSERT_TRUE(star.SetVisualMagnitude(c.stored));
        } else {
            star.ClearVisualMagnitude();
        }
        Sn35Photometry v;
        v.V = c.row;
        EXPECT_EQ(zb::ApplySn35ToStar(v, star), c.changed) << c.stored;
        EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), c.after);
    }

    // On a system added as a brown dwarf, a V of 18.0 is not applied and the call returns false.
    zb::StarSystem& dwarf = Add("2MASS J0000+0000", true);
    Sn35Photometry v;
    v.V = 18.0;
    EXPECT_FALSE(zb::ApplySn35ToStar(v, *dwarf.GetStar(1)));
}

// The filter hides every system, yet rows still match against all of them. The five rows trace as
// follows. LHS 1 sets V, GJ 2 sets Rc to 105000, and WT 9 is unknown by name but SIMBAD's ID
// answer names LP 3-4, whose Ic becomes 92000. The second LHS 1 row finds an equal V and is
// skipped. NOBODY matches nothing.
TEST_F(Sn35ApplyTest, RowsMatchEverySystemWhateverTheFilterShowsAndCountAsTheyEnd) {
    Add("LHS 1");
    zb::StarSystem& hidden = Add("GJ 2");
    zb::StarSystem& viaSimbad = Add("LP 3-4");
    list_.FilterSpectralType("nothing has this");  // the view shows no system
    // The third row's name is unknown to the list; SIMBAD knows it under a listed name.
    simbad_.Answer(zb::MakeSimbadIDURL("WT 9"), zbtest::SimbadObject({{"LP", "3-4"}}));
    zb::Sn35PhotoList rows;
    zb::TextLines lines(Sn35Line("LHS 1", "11.00", "", "") + "\n" + Sn35Line("GJ 2", "", "10.50", "") + "\n" +
                        Sn35Line("WT 9", "", "", "09.20") + "\n" + Sn35Line("LHS 1", "11.00", "", "") + "\n" +
                        Sn35Line("NOBODY", "12.00", "", "") + "\n");
    ASSERT_TRUE(rows.LoadFromLines(lines));
    ASSERT_EQ(rows.Count(), 5);
    // Saved, so that only the run can mark the list modified.
    const std::string saved = ::testing::TempDir() + "zb_sn35_apply.zbl2";
    list_.SaveToFile(saved);
    std::remove(saved.c_str());
    std::remove((saved + ".old").c_str());
    ASSERT_FALSE(list_.IsModified());
    std::string failure;
    int progressCalls = 0;
    // Progress is reported once per row as it ends: done runs 1 to 5, and total is always 5.
    EXPECT_EQ(zb::RunSn35Import(rows, Context(), stop_, [&](int done, int total) {
                  ++progressCalls;
                  EXPECT_EQ(total, 5);
                  EXPECT_EQ(done, progressCalls);
              }, failure),
              zb::Sn35Outcome::Updated);
    EXPECT_EQ(rows.Updated(), 3);
    EXPECT_EQ(rows.Skipped(), 1);     // the second LHS 1 row finds V already taken
    EXPECT_EQ(rows.NotMatched(), 1);  // NOBODY
    EXPECT_EQ(rows.DoneText(),
              "The Import is done.   3 stars have been updated,\r\n1entries have not been matched, and 1 stars have "
              "been skipped.");
    EXPECT_EQ(hidden.GetStar(1)->GetFluxes()->Rc(), 105000);
    EXPECT_EQ(viaSimbad.GetStar(1)->GetFluxes()->Ic(), 92000);
    EXPECT_TRUE(list_.IsModified());
    // Shown again after every row that reached a listed star, the skipped one too.
    EXPECT_EQ(window_.Count("show"), 4);
    EXPECT_GE(window_.Count("commit"), 4);
}

// An empty name keeps the row. Apply then skips any ID query and asks only the coordinate URL
// built from the row's RA and Dec text. The single answer names LHS 5, which takes V 14.0.
TEST_F(Sn35ApplyTest, ABlankNameGoesStraightToThePositionQuery) {
    zb::StarSystem& s = Add("LHS 5");
    const std::string coordURL = zb::MakeSimbadCoordURL("01 02 03.4", "-12 34 56", 1, 2);
    simbad_.Answer(coordURL, zbtest::SimbadObject({{"LHS", "5"}}));
    Sn35Photometry row;
    ASSERT_TRUE(row.Parse(Sn35Line("", "14.00", "", "")));
    EXPECT_TRUE(row.name.empty());
    std::string failure;
    EXPECT_EQ(zb::ApplySn35Photometry(row, Context(), stop_, failure), zb::Sn35Outcome::Updated);
    EXPECT_EQ(simbad_.Asked(), std::vector<std::string>{coordURL});
    EXPECT_DOUBLE_EQ(Primary(s).GetVisualMagnitude(), 14.0);
}

// With every request failing, the first LHS 1 row still updates, since it matches by name without
// SIMBAD. The WT 9 row then needs SIMBAD, and the 503 ends the run before the third row. The
// failed row is not counted as not matched.
TEST_F(Sn35ApplyTest, AServiceFailureEndsTheRunAndIsNotCountedAsNotMatched) {
    Add("LHS 1");
    zb::Sn35PhotoList rows;
    zb::TextLines lines(Sn35Line("LHS 1", "11.00", "", "") + "\n" + Sn35Line("WT 9", "", "", "09.20") + "\n" +
                        Sn35Line("LHS 1", "12.00", "", "") + "\n");
    ASSERT_TRUE(rows.LoadFromLines(lines));
    simbad_.FailAll(true);
    std::string failure;
    EXPECT_EQ(zb::RunSn35Import(rows, Context(), stop_, nullptr, failure), zb::Sn35Outcome::ServiceFailed);
    EXPECT_EQ(failure, "The SIMBAD service answered with an error (HTTP status 503)");
    EXPECT_EQ(rows.Updated(), 1);
    EXPECT_EQ(rows.NotMatched(), 0);
    // EndText puts the failure text and "the Import stopped." ahead of the counts.
    EXPECT_EQ(rows.EndText(zb::Sn35Outcome::ServiceFailed, failure),
              "The SIMBAD service answered with an error (HTTP status 503); the Import stopped.   "
              "1 stars have been updated,\r\n"
              "0entries have not been matched, and 0 stars have been skipped.");
    // A stop before a row ends the run too.
    stop_ = true;
    zb::TextLines again(Sn35Line("LHS 1", "13.00", "", "") + "\n");
    ASSERT_TRUE(rows.LoadFromLines(again));
    EXPECT_EQ(zb::RunSn35Import(rows, Context(), stop_, nullptr, failure), zb::Sn35Outcome::Cancelled);
    EXPECT_EQ(rows.Updated(), 0);
}

}  // namespace
