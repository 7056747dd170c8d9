// The NLTT cross-match: entries read from the table, matched to the list's Gaia DR2
// identifiers, and the table rewritten.
#include "nltt_match.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "atomicfile.h"
#include "star_names.h"
#include "starlist.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using zb::NLTT_CrossMatch;

const std::string kHeader = "NLTT;m;name;a;b;c;d;e;alt;f;g;h;i;j;k;gaia;l;n;o;p;q;plx";

// One row: fields 0 (number), 1 (mark), 2 (start), 8 (second name), 15 (Gaia DR2 id) and, when
// given, 21 (parallax); every other field holds "x". Without a parallax the row has the 16
// fields a row needs.
std::string Row(const std::string& number, const std::string& mark, const std::string& start,
                const std::string& second, const std::string& gaia, const std::string* parallax = nullptr) {
    std::vector<std::string> fields(parallax != nullptr ? 22 : 16, "x");
    fields[0] = number;
    fields[1] = mark;
    fields[2] = start;
    fields[8] = second;
    fields[15] = gaia;
    if (parallax != nullptr) fields[21] = *parallax;
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i > 0 ? ";" : "") + fields[i];
    return text;
}
std::string Row(const std::string& number, const std::string& mark, const std::string& gaia, const std::string& plx) {
    return Row(number, mark, "s", "", gaia, &plx);
}

std::string ReadAll(const fs::path& path) { return zbtest::ReadWholeFile(path.string()); }

class NLTTMatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    std::string Table(const std::string& name, const std::vector<std::string>& lines) {
        const fs::path path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
        return path.string();
    }
    // A system holding the Gaia DR2 identifier; the list tells the catalogue of it.
    zb::StarSystem& Holding(const std::string& gaiaId) {
        list_.AddNewSystem(false);
        zb::StarSystem& system = *list_.ShownSystem(list_.CurrentIndex());
        EXPECT_TRUE(system.GetNames()->Add("Gaia DR2 " + gaiaId));
        return system;
    }
    // Saved: the list is no longer modified.
    void Saved() {
        list_.SaveToFile((dir_ / "list.zbl2").string());
        ASSERT_FALSE(list_.IsModified());
    }

    zbtest::TempDir scratch_{"zb-nltt"};
    fs::path dir_ = scratch_.Path();
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    zb::StarList list_{catalogue_, sink_};
};

TEST_F(NLTTMatchTest, RowsAreGroupedIntoEntries) {
    const std::string file = Table(
        "t.csv", {kHeader,
                  // Two rows of one number with ten-character ids: one entry of two rows.
                  Row("100", "", "s", "LHS 1", "1234567890"), Row("100", "", "", "", "1234567891"),
                  // Field 15 of nine characters: dropped, so the next row cannot join it...
                  Row("200", "", "s", "", "123456789"),
                  // ... and starts an entry of its own because its field 2 is set.
                  Row("200", "", "s", "", "2234567890"),
                  // Fifteen fields: too short, skipped; the entry before it stays current.
                  "200;;s;x;x;x;x;x;x;x;x;x;x;x;x", Row("200", "", "", "", "2234567891"),
                  // Field 2 empty and nothing to join (another number): dropped.
                  Row("300", "", "", "", "3234567890"),
                  // A quoted field may hold ";" and counts as one field.
                  "400;;\"a;b\";x;x;x;x;x;NLTT 400 B;x;x;x;x;x;x;4234567890", ""});
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 3);
    EXPECT_EQ(match.Header(), kHeader);
    const auto& entries = match.Entries();
    EXPECT_EQ(entries[0].number, "100");
    EXPECT_EQ(entries[0].secondName, "LHS 1");
    EXPECT_EQ(entries[0].rows.size(), 2u);
    EXPECT_EQ(entries[1].number, "200");
    ASSERT_EQ(entries[1].rows.size(), 2u);
    EXPECT_EQ(entries[1].Fields(1)[15], "2234567891");
    EXPECT_EQ(entries[2].Fields(0)[2], "a;b");
    EXPECT_EQ(entries[2].secondName, "NLTT 400 B");
}

TEST_F(NLTTMatchTest, AFileThatCannotBeReadLoadsNothing) {
    NLTT_CrossMatch match;
    EXPECT_EQ(match.LoadFromFile((dir_ / "missing.csv").string()), 0);
    // A folder opens but cannot be read.
    EXPECT_EQ(match.LoadFromFile(dir_.string()), 0);
    EXPECT_FALSE(match.MatchToList(list_));
    EXPECT_FALSE(match.WriteUnmatched(true, 25.0));
    EXPECT_EQ(match.LoadFromFile(Table("header-only.csv", {kHeader})), 0);
    EXPECT_FALSE(match.WriteUnmatched(true, 25.0));
    EXPECT_EQ(ReadAll(dir_ / "header-only.csv"), kHeader + "\r\n") << "nothing is written without entries";
}

TEST_F(NLTTMatchTest, ALineBeyondTheCapIsRefusedWithFileAndLine) {
    // A file without line ends after its first row: refused at once, nothing kept.
    const std::string file = Table("long.csv", {kHeader, Row("100", "", "s", "", "1234567890")});
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << std::string(8u << 20, ';');
    }
    NLTT_CrossMatch match;
    EXPECT_EQ(match.LoadFromFile(file), 0);
    EXPECT_TRUE(match.Entries().empty());
    EXPECT_EQ(match.Error(), "\"" + file + "\", line 3: the line is longer than 64 KiB.");
    EXPECT_FALSE(match.WriteUnmatched(true, 25.0));
    // A file that reads leaves no error behind.
    EXPECT_EQ(match.LoadFromFile(Table("t.csv", {kHeader, Row("100", "", "s", "", "1234567890")})), 1);
    EXPECT_EQ(match.Error(), "");
    // One that cannot be read says why.
    EXPECT_EQ(match.LoadFromFile((dir_ / "missing.csv").string()), 0);
    EXPECT_NE(match.Error().find("missing.csv"), std::string::npos) << match.Error();
}

TEST_F(NLTTMatchTest, AByteOrderMarkStaysOutOfTheHeader) {
    const std::string file = Table("bom.csv", {"\xEF\xBB\xBF" + kHeader, Row("7", "", "6000000007", "30")});
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 1);
    EXPECT_EQ(match.Header(), kHeader);
}

// The rewrite must read back as the entries it wrote: two entries of one NLTT number that
// were apart in the table (a dropped row, or an entry not written back, between them) must
// not run together into one entry of two rows, "skipped due to multiple Gaia IDs" for good.
TEST_F(NLTTMatchTest, TheRewriteKeepsEntriesOfOneNumberApart) {
    Holding("6000000009");
    Saved();
    const struct {
        const char* what;
        std::vector<std::string> rows;
        std::vector<std::size_t> writtenRows;  // rows of each entry written, in order
    } cases[] = {
        {"a dropped row between",
         {Row("100", "", "6000000001", "30"), Row("100", "", "s", "", "600000000"),
          Row("100", "", "6000000002", "30")},
         {1, 1}},
        {"an entry matched now between",
         {Row("100", "", "6000000001", "30"), Row("200", "", "6000000009", "30"), Row("100", "", "6000000002", "30")},
         {1, 1}},
        {"an entry below the limit between",
         {Row("100", "", "6000000001", "30"), Row("200", "", "6000000003", "1"), Row("100", "", "6000000002", "30")},
         {1, 1}},
        {"rows of one entry stay one entry",
         {Row("100", "", "6000000001", "30"), Row("100", "", "6000000002", "30"), Row("300", "", "6000000004", "30")},
         {2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = {kHeader};
        lines.insert(lines.end(), c.rows.begin(), c.rows.end());
        const std::string file = Table("apart.csv", lines);
        NLTT_CrossMatch match;
        ASSERT_GT(match.LoadFromFile(file), 0);
        ASSERT_TRUE(match.MatchToList(list_));
        ASSERT_TRUE(match.WriteUnmatched(false, 25.0));
        NLTT_CrossMatch again;
        ASSERT_EQ(again.LoadFromFile(file), static_cast<int>(c.writtenRows.size())) << ReadAll(file);
        for (std::size_t e = 0; e < c.writtenRows.size(); ++e) {
            EXPECT_EQ(again.Entries()[e].rows.size(), c.writtenRows[e]) << e;
        }
        ASSERT_TRUE(again.MatchToList(list_));
        EXPECT_EQ(again.Skipped(), c.writtenRows[0] == 2 ? 1 : 0);
    }
}

// A second name the name set cannot hold (here one holding ";", which the list file cannot
// keep in a name) is named in a report; the entry still counts as matched by its NLTT name.
TEST_F(NLTTMatchTest, ASecondNameTheNameSetRefusesIsReported) {
    zb::StarSystem& found = Holding("5000000001");
    Holding("5000000002");
    Saved();
    const std::string file = Table("t.csv", {kHeader, "11;;s;x;x;x;x;x;\"LHS 11;12\";x;x;x;x;x;x;5000000001",
                                             Row("12", "", "s", "LHS 12", "5000000002")});
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 2);
    EXPECT_EQ(match.RefusedNamesText(), "");
    ASSERT_TRUE(match.MatchToList(list_));
    EXPECT_EQ(match.Matched(), 2);
    EXPECT_EQ(found.GetNames()->GetIDText("NLTT"), "NLTT 11");
    EXPECT_EQ(match.RefusedNamesText(),
              "The second names of 1 matched entries could not be added to their systems:\r\nNLTT 11: LHS 11;12");
}

TEST_F(NLTTMatchTest, EntriesAreMatchedMarkedAndCounted) {
    zb::StarSystem& found = Holding("5000000001");
    Holding("5000000002");
    Saved();
    const std::string file =
        Table("t.csv", {kHeader, Row("11", "", "s", "LHS 11", "5000000001"),
                        // Held by a system, but the row was used before.
                        Row("12", "T", "s", "", "5000000002"),
                        // No system holds it.
                        Row("13", "", "s", "", "5000000003"),
                        // Two Gaia DR2 sources for one star, one of them held: skipped all the same.
                        Row("14", "", "s", "", "5000000002"), Row("14", "", "s", "", "5000000004")});
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 4);
    ASSERT_TRUE(match.MatchToList(list_));
    EXPECT_EQ(match.Matched(), 1);
    EXPECT_EQ(match.AlreadyMatched(), 1);
    EXPECT_EQ(match.NotMatched(), 1);
    EXPECT_EQ(match.Skipped(), 1);
    EXPECT_EQ(match.SummaryText(),
              "1 entries matched, 1 entries not matched, 1 entries already macthed, and 1 entries skipped due to "
              "multiple Gaia IDs.");
    EXPECT_EQ(found.GetNames()->GetIDText("NLTT"), "NLTT 11");
    EXPECT_EQ(found.GetNames()->GetIDText("LHS"), "LHS 11");
    EXPECT_EQ(match.Entries()[0].Fields(0)[1], "T");
    EXPECT_TRUE(list_.IsModified()) << "the names are the list's: they must be saved";
}

TEST_F(NLTTMatchTest, ANumberThatMakesNoIdentifierIsNoMatch) {
    Holding("5000000001");
    Saved();
    // "NLTT x1" does not read as an identifier: the set does not hold it, so the entry stays
    // unmatched and unmarked.
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(Table("t.csv", {kHeader, Row("x1", "", "s", "", "5000000001")})), 1);
    ASSERT_TRUE(match.MatchToList(list_));
    EXPECT_EQ(match.Matched(), 0);
    EXPECT_EQ(match.NotMatched(), 1);
    EXPECT_EQ(match.Entries()[0].Fields(0)[1], "");
}

TEST_F(NLTTMatchTest, TheRewriteKeepsMarkedAndNearEntriesAndTheOriginalAsOld) {
    Holding("6000000001");
    Saved();
    const std::vector<std::string> lines = {
        kHeader,
        Row("1", "", "6000000001", "3.0"),      // matched now: kept with its mark, whatever its parallax
        Row("2", "T", "6000000002", "1.0"),     // matched before: kept
        Row("3", "", "6000000003", "24.9"),     // below the limit: dropped
        Row("4", "", "6000000004", "25.0"),     // at the limit: kept
        Row("5", "", "6000000005", "abc"),      // not a number: dropped
        Row("6", "", "s", "", "6000000006"),    // no field 21: never qualifies, dropped
        Row("7", "", "6000000007", "10"),       // two rows, the second near: kept whole
        Row("7", "", "6000000008", "30"),
        // Fields holding ";" or a double quote are written quoted, inner quotes doubled.
        "8;;\"a;b\";x;x;x;x;x;\"say \"\"hi\"\"\";x;x;x;x;x;x;6000000009;x;x;x;x;x;40",
    };
    const std::string file = Table("t.csv", lines);
    const std::string original = ReadAll(file);
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 8);
    ASSERT_TRUE(match.MatchToList(list_));
    ASSERT_TRUE(match.WriteUnmatched(true, 25.0));
    // Expected lines written out by hand from the rules above.
    const std::string expected = kHeader + "\r\n" + Row("1", "T", "6000000001", "3.0") + "\r\n" +
                                 Row("2", "T", "6000000002", "1.0") + "\r\n" + Row("4", "", "6000000004", "25.0") +
                                 "\r\n" + Row("7", "", "6000000007", "10") + "\r\n" +
                                 Row("7", "", "6000000008", "30") + "\r\n" +
                                 "8;;\"a;b\";x;x;x;x;x;\"say \"\"hi\"\"\";x;x;x;x;x;x;6000000009;x;x;x;x;x;40\r\n";
    EXPECT_EQ(ReadAll(file), expected);
    EXPECT_EQ(ReadAll(file + ".old"), original);

    // A second run over the rewritten file counts the marked entries as matched before.
    NLTT_CrossMatch again;
    ASSERT_EQ(again.LoadFromFile(file), 5);
    ASSERT_TRUE(again.MatchToList(list_));
    EXPECT_EQ(again.AlreadyMatched(), 2);
    EXPECT_EQ(again.Matched(), 0);
    EXPECT_EQ(again.Skipped(), 1);
    EXPECT_EQ(again.NotMatched(), 2);
}

TEST_F(NLTTMatchTest, WithoutKeepingMatchesOnlyNearUnmarkedEntriesAreWritten) {
    const std::string file = Table("t.csv", {kHeader, Row("2", "T", "6000000002", "99"),
                                             Row("3", "", "6000000003", "1"), Row("4", "", "6000000004", "0")});
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 3);
    ASSERT_TRUE(match.WriteUnmatched(false, 0.0));
    // A limit of 0 lets every unmarked entry through.
    EXPECT_EQ(ReadAll(file), kHeader + "\r\n" + Row("3", "", "6000000003", "1") + "\r\n" +
                                 Row("4", "", "6000000004", "0") + "\r\n");
}

TEST_F(NLTTMatchTest, AFailedRewriteIsReportedAndLeavesTheFile) {
    fs::create_directories(dir_ / "sub");
    const std::string file = Table("sub/t.csv", {kHeader, Row("4", "", "6000000004", "30")});
    const std::string original = ReadAll(file);
    NLTT_CrossMatch match;
    ASSERT_EQ(match.LoadFromFile(file), 1);
    // The copy of the original cannot be made: a folder with content stands where it goes.
    fs::create_directories(dir_ / "sub" / "t.csv.old" / "x");
    try {
        match.WriteUnmatched(true, 25.0);
        FAIL() << "no error";
    } catch (const zb::FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("t.csv.old"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadAll(file), original);
    // The folder is gone (a place that cannot be written to, even by root).
    fs::remove_all(dir_ / "sub");
    EXPECT_THROW(match.WriteUnmatched(true, 25.0), zb::FileWriteError);
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
}

}  // namespace
