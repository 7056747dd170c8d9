// The star list document: the whole list file, New, the view, filters and whole-list
// operations.
#include "starlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "newlocation.h"
#include "star_names.h"
#include "test_doubles.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

namespace fs = std::filesystem;
using zb::StarList;
using zb::StarSystem;

using zbtest::kSunRecord;

// A new list: four empty texts, no clusters, a distance of 0 written " 0.00", three unset
// bookmarks, then the Sun.
const std::string kNewList = "@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@ 0.00;False;-1;-1;-1\r\n" + kSunRecord;

// The whole-file helpers of the test support, under this file's short names.
constexpr auto ReadFile = zbtest::ReadWholeFile;
// ReadWholeFile and WriteWholeFile are bound to constexpr function pointers, so calls such as
// ReadFile(file) go straight to the test support and take the same argument types it does.
constexpr auto WriteFile = zbtest::WriteWholeFile;

// Each test gets its own catalogue, recording view sink and star list, plus an empty temporary
// folder for files. The list is built on the catalogue and sink, so the catalogue's clusters, Gaia
// DR2 set and name map, and the sink's events, all show what the list did.
class StarListTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the component tables are in place before any
    // list or system below is built.
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }

    void SetUp() override {
        // The process id and the test's own name both go into the folder name, so concurrent runs
        // and different tests never share a folder. remove_all first clears anything a crashed
        // earlier run left under the same name.
        dir_ = fs::temp_directory_path() / ("zorbet-starlist-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Owner rights are added back to the folder before remove_all, so missing rights on it do
        // not stop the clean-up.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }

    // A located system appended to the list; returns it.
    StarSystem& Add(std::string_view name, double ra, double dec, double parallax, std::string_view type = "M4V") {
        // With false the new system's first star is not made a brown dwarf, unlike
        // AddNewSystem(true) in the adding test. Adding selects the new system, so the current row
        // is the system just made.
        list_.AddNewSystem(false);
        StarSystem& s = *list_.ShownSystem(list_.CurrentIndex());
        // EXPECT rather than ASSERT: gtest's ASSERT macros return from the function, and this
        // helper must return a reference.
        EXPECT_TRUE(s.SetMainName(name));
        EXPECT_TRUE(s.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, ra, dec));
        // The parallax is in milliarcseconds, so 100 puts a system at 32.6 light years and 500 at
        // 6.5, the distances the filter and sort tests rely on.
        EXPECT_TRUE(s.GetLocation()->SetParallax(parallax, 0.5));
        EXPECT_TRUE(s.GetStar(1)->SetSpectralType(type));
        return s;
    }
    // Collects the ids of the view, in row order, so a filter's effect is compared as one vector.
    std::vector<int> ShownIDs() const {
        std::vector<int> ids;
        for (int i = 0; i < list_.ShownCount(); ++i) ids.push_back(list_.ShownSystem(i)->GetID());
        return ids;
    }
    // Collects the ids of the whole list in storage order, whatever the view shows.
    std::vector<int> AllIDs() const {
        std::vector<int> ids;
        for (int i = 0; i < list_.SystemCount(); ++i) ids.push_back(list_.SystemAt(i)->GetID());
        return ids;
    }

    fs::path dir_;
    zb::Catalogue catalogue_;
    zbtest::RecordingListViewSink sink_;
    // Declared after catalogue_ and sink_, so both are built before the list takes them. Members
    // are initialised in declaration order.
    StarList list_{catalogue_, sink_};
};

// A list with every header text, two clusters, bookmarks, multi-line notes and a system with
// every optional line, as the file holds it (hand-checked: each line follows the header table;
// the records are the system tests' golden records).
std::string RichListText() { return ReadFile(zbtest::FixturePath("rich_list.zbl2")); }

// ---- New list and the header lines ---------------------------------------------------------

TEST_F(StarListTest, NewListHoldsOnlyTheSunAndWritesSixHeaderLines) {
    // A fresh list already holds the Sun as id 1, so the next id handed out is 2. SystemAt past
    // the end gives null rather than failing.
    EXPECT_EQ(list_.SystemCount(), 1);
    EXPECT_EQ(list_.NextSystemID(), 2);
    EXPECT_FALSE(list_.HasFile());
    EXPECT_EQ(list_.ShownCount(), 1);
    EXPECT_EQ(list_.CurrentIndex(), 0);
    ASSERT_NE(list_.Proxy().System(), nullptr);
    EXPECT_TRUE(list_.Proxy().System()->IsSun());
    EXPECT_EQ(list_.SystemAt(0)->DisplayName(), "Sol");
    EXPECT_EQ(list_.SystemAt(1), nullptr);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(list_.GetBookmark(slot), -1);
    EXPECT_EQ(list_.MergeSource(), -1);
    // With no edits, the file text is exactly the six header lines of kNewList and the Sun's
    // record.
    EXPECT_EQ(list_.FileText(), kNewList);
}

// Loading from a file and saving back must give the same bytes. Because the file existed, Save
// also leaves a ".old" copy holding the previous contents, which here are the same text.
TEST_F(StarListTest, RichListLoadsAndSavesTheSameBytes) {
    const std::string text = RichListText();
    const fs::path file = dir_ / "rich.zbl2";
    WriteFile(file, text);
    list_.LoadFromFile(file.string());
    EXPECT_EQ(list_.ListName(), "Nearby Stars; the \"inner\" list");
    EXPECT_EQ(list_.Author(), "A. Astronomer");
    EXPECT_EQ(list_.DataSources(), "Gaia DR2\r\nRECONS 2018");
    EXPECT_EQ(list_.Notes(), "First line\r\n\r\nThird line");
    EXPECT_EQ(catalogue_.Clusters().ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major Group"}));
    EXPECT_DOUBLE_EQ(catalogue_.Clusters().MaxLinkDistance(), 12.5);
    EXPECT_EQ(list_.GetBookmark(0), 42);
    EXPECT_EQ(list_.GetBookmark(1), 1);
    EXPECT_EQ(list_.GetBookmark(2), -1);
    // Ids keep their gaps (1, 42, 57), and the next id is one above the highest: 57 + 1 = 58.
    EXPECT_EQ(AllIDs(), (std::vector<int>{1, 42, 57}));
    EXPECT_EQ(list_.NextSystemID(), 58);
    // System 42 records both clusters and is a member of each.
    EXPECT_EQ(catalogue_.Clusters().At(0).MemberCount(), 1);
    EXPECT_EQ(catalogue_.Clusters().At(1).MemberCount(), 1);
    EXPECT_TRUE(list_.HasFile());
    EXPECT_EQ(list_.FileName(), file.string());
    EXPECT_EQ(list_.FileText(), text);

    // Save writes to the name the list was loaded from, and needs no argument.
    list_.Save();
    EXPECT_EQ(ReadFile(file), text);
    EXPECT_EQ(ReadFile(file.string() + ".old"), text);
}

// Under a locale whose decimal separator is a comma, "12.50" must still read as 12.5 and be
// written with a point. Reading and writing numbers must not follow the global locale. The test is
// skipped where no such locale is installed.
TEST_F(StarListTest, RichListRoundTripsUnderADecimalCommaLocale) {
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    const std::string text = RichListText();
    list_.LoadFromText(text, "rich.zbl2");
    EXPECT_DOUBLE_EQ(catalogue_.Clusters().MaxLinkDistance(), 12.5);
    EXPECT_EQ(list_.FileText(), text);
}

TEST_F(StarListTest, MultiLineTextsAreEscapedOnOneLine) {
    ASSERT_TRUE(list_.SetDataSources("Gaia DR2\nRECONS"));
    ASSERT_TRUE(list_.SetNotes("a\r\nb"));
    ASSERT_TRUE(list_.SetListName("My list"));
    ASSERT_TRUE(list_.SetAuthor("Me"));
    const std::string text = list_.FileText();
    // Every line break inside a text becomes the five-character marker "$#@!#", so each text stays
    // on its header line. "Gaia DR2\nRECONS" is written "Gaia DR2$#@!#RECONS". Everything before
    // the first "###" is the header.
    EXPECT_EQ(text.substr(0, text.find("###")),
              "@@@My list\r\n@@@Me\r\n@@@Gaia DR2$#@!#RECONS\r\n@@@a$#@!#b\r\n@@@\r\n@@@ 0.00;False;-1;-1;-1\r\n");
    // A second catalogue and sink keep the reading list apart from list_, so nothing list_ holds
    // can make the read-back pass.
    zb::Catalogue other;
    zbtest::RecordingListViewSink sink;
    StarList read(other, sink);
    read.LoadFromText(text, "x.zbl2");
    EXPECT_EQ(read.DataSources(), "Gaia DR2\r\nRECONS");
    EXPECT_EQ(read.Notes(), "a\r\nb");
}

// Name and author must stay on one line, and no text may hold the marker, which would read back as
// a line break. Each refusal returns false and leaves the file text as new.
TEST_F(StarListTest, HeaderTextsThatCannotBeWrittenAreRefused) {
    EXPECT_FALSE(list_.SetListName("two\r\nlines"));
    EXPECT_FALSE(list_.SetAuthor("a\nb"));
    EXPECT_FALSE(list_.SetDataSources("holds $#@!# the marker"));
    EXPECT_FALSE(list_.SetNotes("$#@!#"));
    EXPECT_EQ(list_.FileText(), kNewList);
}

TEST_F(StarListTest, SixthHeaderLineVariants) {
    struct Case {
        std::string line6;
        double distance;
        int b0, b1, b2;
    };
    const Case cases[] = {
        {"@@@12.5", 12.5, -1, -1, -1},
        {"@@@ 0.00;False;7", 0.0, 7, -1, -1},
        {"@@@150.00;False;1;-1;1", 150.0, 1, -1, 1},
        {"@@@  3.25;whatever;1;1;1;extra", 3.25, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line6);
        // Each case loads into the same list_, so the load must replace the distance and all three
        // bookmarks, not just those the line holds.
        list_.LoadFromText("@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n" + c.line6 + "\r\n" + kSunRecord, "x");
        EXPECT_DOUBLE_EQ(catalogue_.Clusters().MaxLinkDistance(), c.distance);
        EXPECT_EQ(list_.GetBookmark(0), c.b0);
        EXPECT_EQ(list_.GetBookmark(1), c.b1);
        EXPECT_EQ(list_.GetBookmark(2), c.b2);
    }
    // Written back: two decimals right-aligned in five characters.
    list_.LoadFromText("@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@150\r\n" + kSunRecord, "x");
    // The five-character width is a minimum: 150 is written "150.00", six characters, and is not
    // cut.
    EXPECT_NE(list_.FileText().find("@@@150.00;False;-1;-1;-1\r\n"), std::string::npos);
}

TEST_F(StarListTest, ClusterNamesAreQuotedOnlyWhenTheyMustBe) {
    // AddCluster returns the new cluster's count, 1 and then 2 here.
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Hyades"), 1);
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Ursa Major Group"), 2);
    const std::string text = list_.FileText();
    // Names are separated by ';'. Only "Ursa Major Group" is quoted, because it holds blanks.
    EXPECT_NE(text.find("\r\n@@@Hyades;\"Ursa Major Group\"\r\n"), std::string::npos);
    zb::Catalogue other;
    zbtest::RecordingListViewSink sink;
    StarList read(other, sink);
    read.LoadFromText(text, "x");
    EXPECT_EQ(other.Clusters().ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major Group"}));
}

// Hand-edited cluster names: blanks outside quotes separate names, quoted names keep theirs.
TEST_F(StarListTest, HandEditedClusterNamesSkipBlanksOutsideQuotes) {
    const std::string rich = RichListText();
    std::string edited = rich;
    const std::string written = "Hyades;\"Ursa Major Group\"\r\n";
    // The +3 skips the "@@@" of the header's cluster line, so only the names are replaced, by a
    // version padded with extra blanks.
    edited.replace(edited.find("@@@" + written) + 3, written.size(), " Hyades;  \"Ursa Major Group\" \r\n");
    // The search starts at system 42's record, so the next find hits that system's own cluster
    // line and not the header's.
    const std::size_t system42 = edited.find("###42");
    // In the system's line the names are parted by a blank alone, with no ';'.
    edited.replace(edited.find(written, system42), written.size(), "  Hyades \"Ursa Major Group\"\r\n");
    list_.LoadFromText(edited, "x");
    EXPECT_EQ(catalogue_.Clusters().ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major Group"}));
    // System 42 joins both, as in the file the program writes.
    EXPECT_EQ(catalogue_.Clusters().At(0).MemberCount(), 1);
    EXPECT_EQ(catalogue_.Clusters().At(1).MemberCount(), 1);
    // The padding is not kept: the list writes the names back exactly as in the unedited fixture.
    EXPECT_EQ(list_.FileText(), rich);
}

// ---- Refused files leave the document as it was ----------------------------------------------

TEST_F(StarListTest, RefusedFilesGiveTheirMessageAndChangeNothing) {
    // A well-formed header, so the cases that use it fail only in their records.
    const std::string header = "@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@ 0.00;False;-1;-1;-1\r\n";
    const std::string rich = RichListText();
    // From system 42's record to the end of the file, so this text holds systems 42 and 57 but no
    // Sun.
    const std::string second = rich.substr(rich.find("###42"));
    const std::string record57 = rich.substr(rich.find("###57"));
    struct Case {
        std::string text;
        std::string message;
    };
    // Each case keeps one rule: the six header lines must all be there; each starts "@@@"; the
    // distance is a plain non-negative number with a point; bookmarks are whole numbers with no
    // leading blank; the first system is the Sun, id 1; ids are unique; every record starts "###";
    // and a system line has 12 fields.
    const Case cases[] = {
        {"", "The file ends before its six header lines! It is not a star list."},
        {"@@@\r\n@@@\r\n", "The file ends before its six header lines! It is not a star list."},
        {"@@@\r\n@@@\r\n@@\r\n@@@\r\n@@@\r\n@@@ 0.00\r\n" + kSunRecord,
         "Header line 3 does not start with @@@ ! It is not a star list."},
        {"@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n" + kSunRecord,
         "The maximum link distance on header line 6 is not a number of light years!"},
        {"@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@ 1,5;False\r\n" + kSunRecord,
         "The maximum link distance on header line 6 is not a number of light years!"},
        {"@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@-1;False\r\n" + kSunRecord,
         "The maximum link distance on header line 6 is not a number of light years!"},
        {"@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@\r\n@@@ 0.00;False;1; 2\r\n" + kSunRecord,
         "Bookmark 2 on header line 6 is not a whole number!"},
        {header, "The list holds no systems: the first must be the Sun (id 1)!"},
        {header + second, "The first system of a star list must be the Sun (id 1), not id 42!"},
        {header + kSunRecord + kSunRecord, "The system id 1 is used twice!"},
        {header + kSunRecord + record57 + record57, "The system id 57 is used twice!"},
        {header + kSunRecord + "\r\n" + record57, "Line does not start with ### !"},
        {header + kSunRecord + "###57;1;Broken\r\n", "The system line must have 12 fields!"},
    };
    // Something to lose: a loaded list with a file name, bookmarks and clusters.
    list_.LoadFromText(rich, "before.zbl2");
    // Row 2 is system 57, so a refused load that reset the selection would be seen.
    list_.SetCurrent(2);
    const std::string before = list_.FileText();
    // The Gaia DR2 set must not be empty, or the count check in the loop could not tell a kept set
    // from a cleared one.
    const std::size_t gaiaIDs = catalogue_.GaiaDR2IDSet().Count();
    ASSERT_GT(gaiaIDs, 0u);
    const StarSystem* current = list_.Proxy().System();
    // After each refusal the text, file name, current row, proxy target, cluster members and Gaia
    // set must all be as before. The sink must get no event, so the view is never told of a
    // half-read list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Events are cleared per case, so the emptiness check covers this load alone.
        sink_.events.clear();
        try {
            list_.LoadFromText(c.text, "after.zbl2");
            ADD_FAILURE() << "loaded";
        } catch (const zb::ListFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(list_.FileText(), before);
        EXPECT_EQ(list_.FileName(), "before.zbl2");
        EXPECT_EQ(list_.CurrentIndex(), 2);
        EXPECT_EQ(list_.Proxy().System(), current);
        EXPECT_EQ(catalogue_.Clusters().At(0).MemberCount(), 1);
        EXPECT_EQ(catalogue_.GaiaDR2IDSet().Count(), gaiaIDs);
        EXPECT_TRUE(sink_.events.empty());
    }
}

TEST_F(StarListTest, DamagedThirdRecordFromAFileKeepsTheOpenList) {
    const std::string rich = RichListText();
    const fs::path file = dir_ / "damaged.zbl2";
    std::string damaged = rich;
    // The location line of system 57 loses its fields.
    const std::size_t at = damaged.find("J2000", damaged.find("###57"));
    // Everything after "J2000" up to the line end is replaced, leaving a location line too short
    // to read.
    damaged.replace(at, damaged.find("\r\n", at) - at, "J2000;not a position");
    WriteFile(file, damaged);
    // The good list is loaded from text, so the file name to keep is "good.zbl2".
    list_.LoadFromText(rich, "good.zbl2");
    const std::string before = list_.FileText();
    // The damaged line is the 32nd of the fixture (six header lines, the Sun's six, system
    // 42's seventeen, then system 57's system and names lines).
    try {
        list_.LoadFromFile(file.string());
        ADD_FAILURE() << "loaded";
    } catch (const zb::ListFileError& e) {
        // rfind with position 0 checks that the message starts with the quoted file name, the
        // failing line and the reader's message. Further detail after " : " is left unchecked.
        EXPECT_EQ(std::string(e.what()).rfind("\"" + file.string() + "\", line 32: Could not read location data! : ", 0),
                  0u)
            << e.what();
        EXPECT_EQ(e.Line(), 32u);
    }
    EXPECT_EQ(list_.FileText(), before);
    EXPECT_EQ(list_.FileName(), "good.zbl2");
}

// A refused file is named with the line that failed, not the line its record starts on.
TEST_F(StarListTest, RefusedFileNamesTheFileAndTheLineThatFailed) {
    const std::string rich = RichListText();
    // Drops line number (counting from 1) by stepping past number - 1 line ends. For number 1 the
    // offset stays 0 and the first line goes. The text is then joined around that line's own '\n'.
    auto withoutLine = [&](int number) {
        std::size_t at = 0;
        for (int n = 1; n < number; ++n) at = rich.find('\n', at) + 1;
        return rich.substr(0, at) + rich.substr(rich.find('\n', at) + 1);
    };
    struct Case {
        int deleted;
        std::size_t line;
        std::string message;
    };
    // Worked out from the fixture: without system 42's names line (14) its location line
    // moves up to line 14 and is refused as names; without component A's magnitude line (20)
    // the empty line after it moves up to line 20; without header line 3 the Sun's system
    // line is taken for header line 6. The record of each starts earlier (line 13, or 19).
    const Case cases[] = {
        {14, 14, "There must be 4 fields in the name input!"},
        {20, 20, "Star reader error for K5V + Star data line is empty"},
        {3, 6, "Header line 6 does not start with @@@ ! It is not a star list."},
    };
    const fs::path file = dir_ / "refused.zbl2";
    // One file is written over for each case, so every load reads from the same path and the
    // expected message can name it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        WriteFile(file, withoutLine(c.deleted));
        try {
            list_.LoadFromFile(file.string());
            ADD_FAILURE() << "loaded";
        } catch (const zb::ListFileError& e) {
            // The whole message is compared: the quoted path, ", line ", the number of the failing
            // line (not the line its record starts on), then the reader's own message.
            EXPECT_EQ(std::string(e.what()),
                      "\"" + file.string() + "\", line " + std::to_string(c.line) + ": " + c.message);
            EXPECT_EQ(e.Line(), c.line);
        }
    }
}

// A file without line ends is refused at the cap, before the whole of it is held in memory.
TEST_F(StarListTest, AnOverlongLineIsRefusedWithItsFileAndLine) {
    const fs::path file = dir_ / "long.zbl2";
    {
        std::ofstream out(file, std::ios::binary);
        out << "@@@\r\n@@@\r\n@@@";
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 5; ++i) out << block;  // 5 MiB on line 3, beyond the 4 MiB cap
        out << "\r\n@@@\r\n@@@\r\n@@@ 0.00;False;-1;-1;-1\r\n" << kSunRecord;
    }
    try {
        list_.LoadFromFile(file.string());
        ADD_FAILURE() << "loaded";
    } catch (const zb::ListFileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "\"" + file.string() + "\", line 3: The line is longer than 4 MiB! It is not a star list.");
        EXPECT_EQ(e.Line(), 3u);
    }
    // After the refusal the list is still new.
    EXPECT_EQ(list_.FileText(), kNewList);
    // Notes of a few MiB still load.
    std::string notes(3 << 20, 'n');
    WriteFile(file.string(), "@@@\r\n@@@\r\n@@@\r\n@@@" + notes + "\r\n@@@\r\n@@@ 0.00;False;-1;-1;-1\r\n" + kSunRecord);
    list_.LoadFromFile(file.string());
    EXPECT_EQ(list_.Notes(), notes);
}

// A list of a few MiB is written in pieces and read in chunks: records that straddle either
// boundary come out and back the same, bytes for bytes.
TEST_F(StarListTest, ALargeListSavesAndLoadsTheSameBytes) {
    const std::string rich = RichListText();
    // The records after the header and the Sun start at system 42's line.
    const std::size_t records = rich.find("###42;");
    ASSERT_NE(records, std::string::npos);
    const std::string pair = rich.substr(records);
    // System 57's record must be the last in the text, so pair holds exactly the records of 42 and
    // 57, which are copied below.
    ASSERT_EQ(pair.find("###57;"), pair.rfind("###"));
    // The rich list's two systems again and again under new ids: about 3 MiB.
    std::string text = rich;
    int id = 100;
    while (text.size() < (std::size_t{3} << 20)) {
        std::string copy = pair;
        // Six is the length of "###42;", so only the id and its ';' are replaced.
        copy.replace(copy.find("###42;"), 6, "###" + std::to_string(id++) + ";");
        copy.replace(copy.find("###57;"), 6, "###" + std::to_string(id++) + ";");
        text += copy;
    }
    list_.LoadFromText(text, "x");
    // Each pass adds two systems and two ids, so id - 100 systems were added, plus the fixture's 3
    // (ids 1, 42 and 57).
    ASSERT_EQ(list_.SystemCount(), id - 100 + 3);
    const fs::path file = dir_ / "large.zbl2";
    list_.SaveToFile(file.string());
    // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print both multi-megabyte
    // texts.
    EXPECT_TRUE(ReadFile(file) == text);
    // Reset first, so the count and text that follow come from the file alone.
    list_.Reset();
    list_.LoadFromFile(file.string());
    EXPECT_EQ(list_.SystemCount(), id - 100 + 3);
    EXPECT_TRUE(list_.FileText() == text);
}

TEST_F(StarListTest, MissingFileIsAnError) {
    // A missing file is refused, and the list stays new.
    EXPECT_THROW(list_.LoadFromFile((dir_ / "none.zbl2").string()), zb::ListFileError);
    EXPECT_EQ(list_.FileText(), kNewList);
}

TEST_F(StarListTest, TrailingEmptyLinesAndAByteOrderMarkAreTolerated) {
    // Two extra empty lines at the end are read and dropped: the text written back is the
    // fixture's.
    list_.LoadFromText(RichListText() + "\r\n\r\n", "x");
    EXPECT_EQ(list_.FileText(), RichListText());
    // As a text editor may save it: a byte-order mark and LF line ends. Written back without.
    std::string edited = "\xEF\xBB\xBF" + RichListText();
    // Each pass erases the CR of a CR LF. Searching again from the same offset finds the next
    // pair, since that offset now holds the LF.
    for (std::size_t at = edited.find("\r\n"); at != std::string::npos; at = edited.find("\r\n", at)) edited.erase(at, 1);
    list_.Reset();
    list_.LoadFromText(edited, "x");
    // A byte-order mark is skipped, and LF line ends read as CR LF. The text written back has CR
    // LF and no mark.
    EXPECT_EQ(list_.FileText(), RichListText());
}

TEST_F(StarListTest, LoadReplacesClustersAndBookmarksAndResetsTheMergeSource) {
    // A cluster made before the load must not survive it.
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Old Group"), 1);
    list_.SetMergeSource(5);
    // SetMergeSource(5) names an id the fixture lacks. The load must set the merge source back to
    // -1 anyway.
    list_.LoadFromText(RichListText(), "x");
    EXPECT_EQ(catalogue_.Clusters().ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major Group"}));
    EXPECT_EQ(list_.MergeSource(), -1);
    EXPECT_EQ(list_.GetBookmark(0), 42);
}

TEST_F(StarListTest, LoadRebuildsTheGaiaDR2Map) {
    list_.LoadFromText(RichListText(), "x");
    // System 57 of the fixture holds Gaia DR2 5853498713160606720 (Proxima Centauri).
    zb::StarNames* names = catalogue_.GaiaDR2Holder(list_, "5853498713160606720");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(names, list_.SystemAt(2)->GetNames());
    // A New list forgets it.
    list_.Reset();
    EXPECT_EQ(catalogue_.GaiaDR2Holder(list_, "5853498713160606720"), nullptr);
    EXPECT_FALSE(catalogue_.GaiaDR2IDSet().Contains("5853498713160606720"));
}

// A name set edited in place tells the catalogue its holder, whichever system the list handed
// out last: the set of a system fetched before another one, and a component's own set.
TEST_F(StarListTest, NameSetsEditedInPlaceMapTheirOwnHolders) {
    StarSystem& first = Add("First", 10.0, 20.0, 50.0);
    StarSystem& second = Add("Second", 30.0, -20.0, 40.0);
    // A second component gives the second system a component name set to edit.
    second.AddStarAtSystemLocation();
    ASSERT_EQ(second.StarCount(), 2);
    zb::StarNames& firstNames = *first.GetNames();
    zb::StarNames& componentNames = second.GetStar(2)->NamesOrCreate();
    zb::StarNames& firstComponentNames = first.GetStar(1)->NamesOrCreate();
    // Fetching the second system by key makes it the last handed out, after the first system's
    // sets were taken.
    ASSERT_NE(list_.SystemFor(second.Key()), nullptr);  // the second system handed out last

    // A holder is the system's key plus 0 for the system's own names, or the component number for
    // a component's names.
    const std::vector<std::tuple<zb::StarNames*, std::string, zb::NameHolder>> cases = {
        {&firstNames, "111", zb::NameHolder{first.Key(), 0}},
        {&componentNames, "222", zb::NameHolder{second.Key(), 2}},
        {&firstComponentNames, "333", zb::NameHolder{first.Key(), 1}},
    };
    for (const auto& [names, id, holder] : cases) {
        SCOPED_TRACE(id);
        // Adding a Gaia DR2 name straight to a set, with no call on the list, must still reach the
        // catalogue's set and map.
        ASSERT_TRUE(names->Add("Gaia DR2 " + id));
        EXPECT_TRUE(catalogue_.GaiaDR2IDSet().Contains(id));
        const std::optional<zb::NameHolder> mapped = catalogue_.GaiaDR2NameMap().Find(id);
        ASSERT_TRUE(mapped.has_value());
        EXPECT_EQ(*mapped, holder);
        EXPECT_EQ(catalogue_.GaiaDR2Holder(list_, id), names);
    }
}

// ---- Saving --------------------------------------------------------------------------------

TEST_F(StarListTest, SaveToANewNameMakesNoBackupAndOverwritingKeepsTheOldOne) {
    // The first save to a new name has no earlier file to keep, so no ".old" appears.
    const fs::path file = dir_ / "list.zbl2";
    list_.SaveToFile(file.string());
    EXPECT_EQ(ReadFile(file), kNewList);
    EXPECT_FALSE(fs::exists(file.string() + ".old"));
    EXPECT_TRUE(list_.HasFile());

    // A ".old" that is already there is overwritten, not kept beside the new one: after Save it
    // holds the previous list text.
    WriteFile(file.string() + ".old", "an older copy");
    ASSERT_TRUE(list_.SetAuthor("Second"));
    list_.Save();
    EXPECT_EQ(ReadFile(file.string() + ".old"), kNewList);
    EXPECT_NE(ReadFile(file).find("@@@Second\r\n"), std::string::npos);
    // No temporary file is left beside it.
    int files = 0;
    // is_regular_file counts as 1 or 0, so this counts plain files: the list and its ".old" must
    // be the only ones.
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);
}

TEST_F(StarListTest, SaveWithoutAFileFailsBeforeWriting) {
    // Save with no file name is refused, and the list still has no file.
    EXPECT_THROW(list_.Save(), zb::ListFileError);
    EXPECT_FALSE(list_.HasFile());
}

TEST_F(StarListTest, FailedBackupLeavesTheOriginalUntouched) {
    const fs::path file = dir_ / "list.zbl2";
    WriteFile(file, "the user's only copy");
    // A folder in the backup's place: the copy cannot be put there.
    fs::create_directories(file.string() + ".old");
    EXPECT_THROW(list_.SaveToFile(file.string()), zb::ListFileError);
    EXPECT_EQ(ReadFile(file), "the user's only copy");
    // The failed save does not take on the new name.
    EXPECT_FALSE(list_.HasFile());
    int files = 0;
    // The folder in the way is not a regular file, so 1 means only the original is there and no
    // temporary file is left.
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(StarListTest, WriteFailureLeavesTheOriginalUntouched) {
    const fs::path file = dir_ / "list.zbl2";
    WriteFile(file, "the user's only copy");
    // 2000 systems make the list text far larger than the 4096-byte limit, so the write fails part
    // of the way.
    for (int i = 0; i < 2000; ++i) Add("Star " + std::to_string(i), i % 360, 0.0, 100.0);
    // A file-size limit makes the write fail part of the way through.
    bool threw = false;
    {
        // The limit holds only inside these braces, so the reads and checks below are not bound by
        // it.
        const zbtest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        try {
            list_.SaveToFile(file.string());
        } catch (const zb::ListFileError&) {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    // The original's 20 bytes are unchanged. Only the one regular file is left in the folder.
    EXPECT_EQ(ReadFile(file), "the user's only copy");
    EXPECT_FALSE(list_.HasFile());
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

// The previous copy's failure names its real cause: here the file-size limit (the target is
// larger than the limit, the new list is not).
TEST_F(StarListTest, AFailedPreviousCopyGivesTheRealReason) {
    const fs::path file = dir_ / "list.zbl2";
    // 64 KiB of 'o' is larger than the 16 KiB limit, while a new list is far smaller. So copying
    // the previous file fails before the list itself is written.
    WriteFile(file, std::string(64 * 1024, 'o'));
    std::string message;
    {
        const zbtest::FileSizeLimit limit(16 * 1024);
        ASSERT_TRUE(limit.Ok());
        try {
            list_.SaveToFile(file.string());
        } catch (const zb::ListFileError& e) {
            message = e.what();
        }
    }
    // The message must begin with the copy step and hold the system's own reason, "File too
    // large", with the note that nothing was saved.
    EXPECT_EQ(message.rfind("Unable to keep the previous file as ", 0), 0u) << message;
    EXPECT_NE(message.find(": File too large. Nothing was saved."), std::string::npos) << message;
    EXPECT_EQ(ReadFile(file), std::string(64 * 1024, 'o'));
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST_F(StarListTest, AReadOnlyListIsNotReplacedBySave) {
    const fs::path file = dir_ / "list.zbl2";
    list_.SaveToFile(file.string());
    ASSERT_TRUE(list_.SetAuthor("Changed"));
    // Every write permission is taken away, leaving read for owner, group and others.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    try {
        list_.Save();
        ADD_FAILURE() << "saved";
    } catch (const zb::ListFileError& e) {
        // Save refuses with a message about the read-only file, and the file keeps its first
        // contents.
        EXPECT_NE(std::string(e.what()).find("the file is read-only"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(file), kNewList);
    // The failed save leaves the list modified. A save under another name then clears the flag.
    EXPECT_TRUE(list_.IsModified());
    // Save As to another name stays open.
    list_.SaveToFile((dir_ / "copy.zbl2").string());
    EXPECT_FALSE(list_.IsModified());
}

// Names up to 255 bytes save, and save again with the previous copy kept.
TEST_F(StarListTest, LongFileNamesSaveAgainAndAgain) {
    // The length is of the whole file name, ".zbl2" included. The previous copy is not looked for
    // under a fixed name: any other file in the folder may be it, since adding ".old" to 255 bytes
    // would pass 255.
    for (const std::size_t length : {240u, 244u, 247u, 248u, 251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path file = dir_ / (std::string(length - 5, 'l') + ".zbl2");
        // SaveToFile, then Save with author "Second", then Save with an empty author. The list
        // ends as kNewList, and its previous copy holds the "Second" version.
        list_.SaveToFile(file.string());
        ASSERT_TRUE(list_.SetAuthor("Second"));
        list_.Save();
        ASSERT_TRUE(list_.SetAuthor(""));
        list_.Save();
        EXPECT_EQ(ReadFile(file), kNewList);
        int files = 0;
        bool previous = false;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            ++files;
            if (entry.path() != file) previous = ReadFile(entry.path()).find("@@@Second\r\n") != std::string::npos;
        }
        EXPECT_EQ(files, 2);  // the list and its previous copy
        EXPECT_TRUE(previous);
        // The folder is emptied for each length, so the count of two files holds per length.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
}

// Saving through a link writes where it points; a dangling link's target is created.
TEST_F(StarListTest, SaveThroughADanglingLinkKeepsTheLink) {
    const fs::path link = dir_ / "link.zbl2";
    // The relative target "real.zbl2" does not exist yet, so the link dangles.
    fs::create_symlink("real.zbl2", link);
    list_.SaveToFile(link.string());
    ASSERT_TRUE(list_.SetAuthor("Second"));
    list_.Save();
    // The link stays a link. Both the new text and the ".old" copy sit beside its target, and the
    // list keeps the link's own path as its file name.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(ReadFile(dir_ / "real.zbl2").find("@@@Second\r\n"), std::string::npos);
    EXPECT_EQ(ReadFile(dir_ / "real.zbl2.old"), kNewList);
    EXPECT_EQ(list_.FileName(), link.string());
}

TEST_F(StarListTest, SaveKeepsTheFilesPermissions) {
    const fs::path file = dir_ / "list.zbl2";
    WriteFile(file, "x");
    // Read and write for the owner and read for the group. Saving over the file must keep exactly
    // these bits, masked with perms::all.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    list_.SaveToFile(file.string());
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(StarListTest, ResetGivesANewListAndKeepsClusterNamesWithoutMembers) {
    list_.LoadFromText(RichListText(), "rich.zbl2");
    // The address of the proxy is kept, to check that Reset points the same proxy at the Sun
    // rather than making a new one.
    const zb::StarProxy* proxy = &list_.Proxy();
    list_.SetMergeSource(42);
    list_.Reset();
    const std::string text = list_.FileText();
    EXPECT_EQ(text.substr(text.find("@@@Hyades")), "@@@Hyades;\"Ursa Major Group\"\r\n@@@12.50;False;-1;-1;-1\r\n" + kSunRecord);
    EXPECT_EQ(catalogue_.Clusters().ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major Group"}));
    // The names stay, but the clusters lose every member.
    EXPECT_EQ(catalogue_.Clusters().At(0).MemberCount(), 0);
    EXPECT_FALSE(list_.HasFile());
    EXPECT_EQ(list_.FileName(), "");
    EXPECT_EQ(list_.MergeSource(), -1);
    EXPECT_EQ(&list_.Proxy(), proxy);
    EXPECT_TRUE(list_.Proxy().System()->IsSun());
}

// ---- The view --------------------------------------------------------------------------------

TEST_F(StarListTest, AddingSelectsTheNewSystemAndTellsTheView) {
    sink_.events.clear();
    list_.AddNewSystem(true);
    // The sink is told first of one row inserted at row 1, then of the new current row.
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"inserted 1 1", "current 1"}));
    EXPECT_EQ(list_.CurrentIndex(), 1);
    EXPECT_EQ(list_.Proxy().System()->GetID(), 2);
    EXPECT_TRUE(list_.Proxy().System()->IsStarBrownDwarf(1));
    // A system with no name is shown by its id in double brackets.
    EXPECT_EQ(list_.RowText(1), "[[ System ID: 2 ]]");
    // Row keys are those of the systems themselves, and differ from row to row.
    EXPECT_EQ(list_.RowKey(1), list_.SystemAt(1)->Key());
    EXPECT_NE(list_.RowKey(0), list_.RowKey(1));
}

TEST_F(StarListTest, AFilterThatKeepsNothingClearsTheSelection) {
    Add("Barnard's Star", 269.45, 4.69, 547.45);
    const zb::StarProxy* proxy = &list_.Proxy();
    // No system has this type, so the view is empty.
    list_.FilterSpectralType("no such type");
    EXPECT_EQ(list_.ShownCount(), 0);
    // An empty view has current row -1, and the same proxy object now points at no system.
    EXPECT_EQ(list_.CurrentIndex(), -1);
    EXPECT_EQ(&list_.Proxy(), proxy);
    EXPECT_EQ(list_.Proxy().System(), nullptr);
    EXPECT_EQ(sink_.events.back(), "current -1");
    // Showing all again selects row 0, the Sun.
    list_.ShowAll();
    EXPECT_EQ(list_.ShownCount(), 2);
    EXPECT_EQ(list_.CurrentIndex(), 0);
    EXPECT_TRUE(list_.Proxy().System()->IsSun());
}

TEST_F(StarListTest, FiltersKeepTheSystemsThatPass) {
    // Ids: the Sun 1, A 2, B 3, C 4. A has -200 km/s, B 12 and C 0, so only A passes the
    // large-velocity filter.
    StarSystem& a = Add("A", 10, 10, 100, "K5V");
    StarSystem& b = Add("B", 20, 20, 50, "M4V");
    StarSystem& c = Add("C", 30, 30, 20, "G2V");
    ASSERT_TRUE(a.GetLocation()->SetRadialVelocity(-200.0));
    ASSERT_TRUE(b.GetLocation()->SetRadialVelocity(12.0));
    ASSERT_TRUE(c.GetLocation()->SetRadialVelocity(0.0));
    b.SetHasProblems(true);
    b.AddToNotes("Flare star", false);
    c.GetLocation()->SetParallaxSource("Hipparcos \xC3\x89tude");
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Group"), 1);
    catalogue_.Clusters().At(0).AddMember(c);
    struct Case {
        const char* what;
        std::function<void()> apply;
        std::vector<int> ids;
    };
    // A filter called without ShowAll still shows systems the previous one hid: large RV brings
    // back id 2 after zero RV. So each of these filters starts from the whole list.
    const Case cases[] = {
        // The Sun counts as zero radial velocity and as above 150 km/s.
        {"zero RV", [&] { list_.FilterZeroRadialVelocity(); }, {1, 4}},
        {"large RV", [&] { list_.FilterLargeRadialVelocity(); }, {1, 2}},
        {"problems", [&] { list_.FilterHasProblems(); }, {3}},
        {"notes", [&] { list_.FilterNotesText("flare"); }, {3}},
        {"notes in another case", [&] { list_.ShowAll(); list_.FilterNotesText("FLARE STAR"); }, {3}},
        // "\xC3\xA9" is é, the small form of the source's É.
        {"parallax source", [&] { list_.ShowAll(); list_.FilterParallaxSource("hipparcos \xC3\xA9t"); }, {4}},
        {"spectral", [&] { list_.FilterSpectralType("M4"); }, {3}},
        {"no cluster", [&] { list_.FilterNoCluster(); }, {1, 2, 3}},
        // 100 mas is 32.6 ly; 50 mas 65.2 ly; 20 mas 163 ly.
        {"close to Sun", [&] { list_.ShowAll(); list_.FilterCloseTo(70.0, -1); }, {1, 2, 3}},
    };
    // After each filter the first shown row is current, and the proxy points at that system.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.apply();
        EXPECT_EQ(ShownIDs(), c.ids);
        EXPECT_EQ(list_.CurrentIndex(), 0);
        EXPECT_EQ(list_.Proxy().System(), list_.ShownSystem(0));
    }
    // An empty text finds nothing.
    list_.ShowAll();
    // An empty search text matches no system at all, not every system.
    list_.FilterNotesText("");
    EXPECT_EQ(list_.ShownCount(), 0);
    list_.ShowAll();
    list_.FilterParallaxSource("");
    EXPECT_EQ(list_.ShownCount(), 0);
}

TEST_F(StarListTest, AddSystemJoinsTheViewWhateverTheFilterAndItsClusters) {
    Add("A", 10, 10, 100);
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Hyades"), 1);
    // No system has problems, so the view is empty when the new system is added.
    list_.FilterHasProblems();
    ASSERT_EQ(list_.ShownCount(), 0);
    auto system = std::make_unique<StarSystem>(list_.NextSystemID(), false);
    // The system carries the cluster name "Hyades" before it joins. AddSystem must make it a
    // member of the catalogue's cluster of that name.
    ASSERT_EQ(system->AddCluster("Hyades"), 1);
    list_.AddSystem(std::move(system));
    // The view shows the added system alone, as id 3, whatever the filter would say.
    EXPECT_EQ(ShownIDs(), (std::vector<int>{3}));
    EXPECT_EQ(list_.CurrentIndex(), 0);
    EXPECT_EQ(catalogue_.Clusters().At(0).MemberCount(), 1);
    EXPECT_EQ(list_.NextSystemID(), 4);
    // Only the list's next id is taken. 99 is refused while the next id is 4, and the refusal is
    // thrown as an assertion failure.
    EXPECT_THROW(list_.AddSystem(std::make_unique<StarSystem>(99, false)), zb::AssertionFailure);
}

TEST_F(StarListTest, RemovingKeepsTheCurrentRowWhereItCan) {
    // Four systems get ids 2 to 5, at rows 1 to 4, so a row's id is its row + 1.
    for (int i = 0; i < 4; ++i) Add("S" + std::to_string(i), 10.0 * i, 0, 100);  // ids 2..5
    struct Case {
        int current, remove;
        int newCurrent;
        int currentID;
    };
    const Case cases[] = {
        {2, 2, 2, 4},  // the current one: the next takes its place
        {4, 4, 3, 4},  // the last and current: the one before
        {3, 1, 2, 4},  // one above: the row moves up with it
        {1, 3, 1, 2},  // one below: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        // Loading kNewList gives each case a fresh list of only the Sun, before the four systems
        // are added again.
        list_.LoadFromText(kNewList, "x");
        for (int i = 0; i < 4; ++i) Add("S" + std::to_string(i), 10.0 * i, 0, 100);
        // For {3, 1, 2, 4}: row 3 holds id 4. Removing row 1 (id 2) moves id 4 up to row 2, which
        // stays current.
        list_.SetCurrent(c.current);
        auto removed = list_.RemoveShownSystem(c.remove);
        ASSERT_NE(removed, nullptr);
        EXPECT_EQ(removed->GetID(), c.remove + 1);
        EXPECT_EQ(list_.CurrentIndex(), c.newCurrent);
        EXPECT_EQ(list_.Proxy().System()->GetID(), c.currentID);
        EXPECT_EQ(list_.SystemCount(), 4);
    }
    // The Sun is never removed, at index 0 or anywhere a filter shows it.
    EXPECT_EQ(list_.RemoveShownSystem(0), nullptr);
    EXPECT_EQ(list_.RemoveShownSystem(99), nullptr);
    list_.SetCurrent(0);
    EXPECT_FALSE(list_.DeleteCurrentSystem());
    EXPECT_EQ(list_.SystemCount(), 4);
}

TEST_F(StarListTest, UnderAFilterTheFirstShownSystemCanBeDeletedButNeverTheSun) {
    StarSystem& a = Add("A", 10, 10, 100);
    a.SetHasProblems(true);
    // Only A has problems, so it is row 0 and current.
    list_.FilterHasProblems();
    ASSERT_EQ(ShownIDs(), (std::vector<int>{2}));
    EXPECT_TRUE(list_.DeleteCurrentSystem());
    EXPECT_EQ(list_.ShownCount(), 0);
    // Deleting the only shown system leaves an empty view with no current row, while the Sun stays
    // in the list.
    EXPECT_EQ(list_.CurrentIndex(), -1);
    EXPECT_EQ(list_.Proxy().System(), nullptr);
    EXPECT_EQ(AllIDs(), (std::vector<int>{1}));
    list_.FilterZeroRadialVelocity();  // shows the Sun alone
    EXPECT_FALSE(list_.DeleteCurrentSystem());
}

TEST_F(StarListTest, DeletingAClusterMemberTakesItOutOfTheCluster) {
    StarSystem& a = Add("A", 10, 10, 100);
    Add("B", 10.1, 10, 100);
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Group"), 1);
    // AddMember returns true for a system that joins.
    ASSERT_TRUE(catalogue_.Clusters().At(0).AddMember(a));
    list_.SetCurrent(1);
    // Deleting member A takes it out of the cluster, and B, id 3, moves into its row as current.
    ASSERT_TRUE(list_.DeleteCurrentSystem());
    EXPECT_EQ(catalogue_.Clusters().At(0).MemberCount(), 0);
    EXPECT_EQ(list_.Proxy().System()->GetID(), 3);
}

TEST_F(StarListTest, MergeUnderAFilterUsesIdsNotPositions) {
    // Ids 2 to 30 at storage index id - 1, so index 29 is id 30.
    for (int id = 2; id <= 30; ++id) Add("S" + std::to_string(id), id, 0, 100);
    list_.SystemAt(29)->SetHasProblems(true);  // id 30
    list_.SystemAt(11)->SetHasProblems(true);  // id 12
    list_.SystemAt(3)->SetHasProblems(true);   // id 4
    list_.FilterHasProblems();
    ASSERT_EQ(ShownIDs(), (std::vector<int>{4, 12, 30}));
    // The merge source is set to 12, the id about to be merged away.
    list_.SetMergeSource(12);
    // Ids, not rows: 30 and 12 are shown at rows 2 and 1. The call merges 12 into 30, which then
    // has two stars, and removes 12. Count: 30 - 1 = 29.
    ASSERT_TRUE(list_.MergeSystems(30, 12));
    EXPECT_EQ(ShownIDs(), (std::vector<int>{4, 30}));
    EXPECT_EQ(list_.SystemCount(), 29);
    StarSystem* merged = list_.ShownSystem(1);
    EXPECT_EQ(merged->StarCount(), 2);
    EXPECT_EQ(list_.SystemAt(2)->StarCount(), 1);  // id 3, at array position 2, untouched
    // A merge clears the merge source.
    EXPECT_EQ(list_.MergeSource(), -1);
    // Invalid pairs: the Sun, the same id, an id not shown.
    EXPECT_FALSE(list_.MergeSystems(1, 4));
    EXPECT_FALSE(list_.MergeSystems(4, 1));
    EXPECT_FALSE(list_.MergeSystems(4, 4));
    EXPECT_FALSE(list_.MergeSystems(4, 5));
    EXPECT_EQ(list_.SystemCount(), 29);
}

TEST_F(StarListTest, RenumberingKeepsBookmarksOnTheirSystemsAndTheHighestId) {
    // Forty systems with ids up to 57 (gaps).
    std::string records;
    // k from 0 to 37 gives ids 2 to 39, and k = 38 gives 57. That makes 39 records, 40 systems
    // with the Sun.
    for (int k = 0; k < 39; ++k) {
        const int id = k < 38 ? 2 + k : 57;
        records += zbtest::Written(StarSystem(id, false));
    }
    list_.LoadFromText(kNewList + records, "x");
    ASSERT_EQ(list_.SystemCount(), 40);
    ASSERT_EQ(list_.NextSystemID(), 58);
    // Storage index 39 holds id 57, and index 3 holds id 4.
    list_.SetCurrent(39);  // id 57
    ASSERT_TRUE(list_.SetBookmark(0));
    list_.SetCurrent(3);  // id 4
    ASSERT_TRUE(list_.SetBookmark(1));
    list_.SetMergeSource(57);
    // Ids become storage index + 1: 57 at index 39 becomes 40, and 4 at index 3 stays 4. Bookmarks
    // and the merge source follow their systems.
    list_.RenumberIDs();
    std::vector<int> expected(40);
    for (int k = 0; k < 40; ++k) expected[k] = k + 1;
    EXPECT_EQ(AllIDs(), expected);
    EXPECT_EQ(list_.GetBookmark(0), 40);
    EXPECT_EQ(list_.GetBookmark(1), 4);
    EXPECT_EQ(list_.MergeSource(), 40);
    list_.AddNewSystem(false);
    // The next id stays 58, one above the highest before renumbering, rather than dropping to 41.
    EXPECT_EQ(list_.Proxy().System()->GetID(), 58);
}

TEST_F(StarListTest, BookmarksGoToShownSystemsOnly) {
    Add("A", 10, 10, 100);
    StarSystem& b = Add("B", 20, 10, 100);
    // The bookmark goes to the current system, B, added last. Slots 0 to 2 exist, so slot 3 gives
    // false, and an unknown slot reads as -1.
    EXPECT_TRUE(list_.SetBookmark(2));
    EXPECT_EQ(list_.GetBookmark(2), b.GetID());
    EXPECT_FALSE(list_.SetBookmark(3));
    EXPECT_EQ(list_.GetBookmark(-1), -1);
    list_.SetCurrent(0);
    EXPECT_TRUE(list_.GotoBookmark(2));
    EXPECT_EQ(list_.CurrentIndex(), 2);
    // No system here has a K type, so B is hidden and its bookmark cannot be reached.
    list_.FilterSpectralType("K");  // hides it
    EXPECT_FALSE(list_.GotoBookmark(2));
    list_.ShowAll();
    list_.SetCurrent(2);
    ASSERT_TRUE(list_.DeleteCurrentSystem());
    // A bookmark to a deleted system fails, as does slot 0, which was never set.
    EXPECT_FALSE(list_.GotoBookmark(2));
    EXPECT_FALSE(list_.GotoBookmark(0));
}

TEST_F(StarListTest, SortByDistanceKeepsTheSunFirst) {
    Add("Far", 10, 10, 20);      // 163 ly
    Add("Near", 20, 10, 500);    // 6.5 ly
    Add("Middle", 30, 10, 100);  // 32.6 ly
    Add("Near too", 40, 10, 500);
    // The Sun stays at index 0 whatever its distance. The two systems at 500 mas come out in the
    // order they were added.
    list_.SortByDistance();
    std::vector<std::string> names;
    for (int i = 0; i < list_.SystemCount(); ++i) names.push_back(list_.SystemAt(i)->MainName());
    EXPECT_EQ(names, (std::vector<std::string>{"Sol", "Near", "Near too", "Middle", "Far"}));
    EXPECT_EQ(list_.CurrentIndex(), 0);
}

TEST_F(StarListTest, RenameCatalogs) {
    StarSystem& a = Add("A", 10, 10, 100);
    ASSERT_TRUE(a.GetNames()->Add("Gl 1002"));
    StarSystem& b = Add("B", 20, 10, 100);
    ASSERT_TRUE(b.GetNames()->Add("Gl 551"));
    // The argument is pairs of old;new names: one name, none, or an odd count gives -1.
    EXPECT_EQ(list_.RenameCatalogs("Gl"), -1);
    EXPECT_EQ(list_.RenameCatalogs(""), -1);
    EXPECT_EQ(list_.RenameCatalogs("Gl;GJ;LHS"), -1);
    // A new name that is not a catalogue name renames nothing.
    EXPECT_EQ(list_.RenameCatalogs("Gl;G J"), -2);
    EXPECT_EQ(list_.RenameCatalogs("Gl;G-J"), -2);
    EXPECT_EQ(list_.RenameCatalogs("Gl;GJ;LHS;L,HS"), -2);
    EXPECT_EQ(list_.RenameCatalogs("Gl;TYC"), -2);  // read back as Tyc
    // No name in LHS, so 0 and nothing changes.
    EXPECT_EQ(list_.RenameCatalogs("LHS;Gaia DR3"), 0);
    EXPECT_TRUE(a.GetNames()->HasCatalog("Gl"));
    // GJ numbers below 1000 are Gliese's own numbers and stay Gl, as every reader of the
    // identifier would make them again.
    EXPECT_EQ(list_.RenameCatalogs("Gl;GJ"), 1);
    EXPECT_TRUE(a.GetNames()->HasCatalog("GJ"));
    EXPECT_TRUE(b.GetNames()->HasCatalog("Gl"));
}

TEST_F(StarListTest, RowColoursFollowTheFirstComponentsType) {
    struct Case {
        const char* type;
        std::uint32_t rgb;
    };
    // Unknown or lower-case types, and an empty type, give 0.
    const Case cases[] = {
        {"M4V", 0xDC143C}, {"sdM1", 0xDC143C}, {"K5V", 0xFF8C00}, {"L3", 0xA0522D}, {"G2V", 0xFFD700},
        {"T8", 0xDA70D6},  {"F5V", 0xBDB76B},  {"A1V", 0x6495ED}, {"B3V", 0x4169E1}, {"DA2", 0},
        {"C5", 0xB22222},  {"m4", 0},          {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        StarSystem& s = Add("X", 10, 10, 100);
        s.GetStar(1)->SetSpectralType(c.type);
        // Each case adds a system and reads the colour of its own row, the current one.
        EXPECT_EQ(list_.ShownItemColor(list_.CurrentIndex()), c.rgb);
    }
    // The first line: gold unless an M, K or L type.
    list_.FilterSpectralType("K5V");
    // Under a filter, the row-0 rule looks at the first shown system.
    EXPECT_EQ(list_.ShownItemColor(0), 0xFF8C00u);
    list_.FilterSpectralType("F5V");
    EXPECT_EQ(list_.ShownItemColor(0), 0xFFD700u);
    list_.ShowAll();
    EXPECT_EQ(list_.ShownItemColor(0), 0xFFD700u);  // the Sun, no type
    // A row past the end gives 0.
    EXPECT_EQ(list_.ShownItemColor(999), 0u);
    // The Sun is named by its proper name: bold.
    EXPECT_TRUE(list_.RowStyleOf(0).bold);
    EXPECT_FALSE(list_.RowStyleOf(1).bold);
}

TEST_F(StarListTest, SearchesLookAtTheViewOnly) {
    StarSystem& a = Add("Alpha", 10, 10, 100);
    ASSERT_TRUE(a.GetNames()->Add("HIP 1234"));
    Add("Beta", 20, 10, 100);
    int component = 99;
    // A name of the system itself reports component 0. The rows count from the Sun at 0.
    EXPECT_EQ(list_.FindByName("HIP 1234", component), 1);
    EXPECT_EQ(component, 0);
    EXPECT_EQ(list_.FindByID(3), 2);
    EXPECT_EQ(list_.FindByID(9), -1);
    const zb::StringList names{"Nothing", "Beta"};
    // The first name in the list that any shown system holds wins: "Nothing" matches none, "Beta"
    // is row 2. A null list gives -1.
    EXPECT_EQ(list_.FindByNameList(&names, component), 2);
    EXPECT_EQ(list_.FindByNameList(nullptr, component), -1);
    list_.FilterSpectralType("K");
    // Searches look only at the view: after the filter hides Alpha, its name is not found.
    EXPECT_EQ(list_.FindByName("HIP 1234", component), -1);
}

// The search text is prepared once for the whole list; the rules stay those of each system:
// the first shown system that holds the text wins, with the component that holds it, also for
// the longest text an input box takes and for texts of non-ASCII letters.
TEST_F(StarListTest, FindByNameGivesTheFirstHolderForEveryKindOfText) {
    // 32,767 characters of 'x': Beta holds it inside its additional names, and Delta's names are
    // exactly it.
    const std::string longText(32'767, 'x');
    StarSystem& a = Add("Alpha", 10, 10, 100);
    ASSERT_TRUE(a.GetNames()->Add("Gl 570 A"));
    StarSystem& b = Add("Beta", 20, 10, 100);
    ASSERT_TRUE(b.SetAdditionalNames("Prefix " + longText + " Suffix"));
    StarSystem& c = Add("Gamma", 30, 10, 100);
    ASSERT_TRUE(c.GetNames()->SetProperName("\xC3\x89toile Polaire"));  // Étoile Polaire
    // The second component has its own name set, so "LHS 99" is found with component 2.
    zb::StarInfo& second = c.AddStar();
    ASSERT_TRUE(second.NamesOrCreate().Add("LHS 99"));
    StarSystem& d = Add("Delta", 40, 10, 100);
    ASSERT_TRUE(d.SetAdditionalNames(longText));
    struct Case {
        std::string text;
        int shown;
        int component;
    } cases[] = {
        {longText, 2, 0},               // inside Beta's additional names, before Delta's
        {"X" + longText, -1, -1},       // longer than every name
        {"GJ 570", 1, 0},               // read as an identifier
        {"Gl 570 B", -1, -1},           // the components differ
        {"\xC3\xA9TOILE", 3, 0},         // any case, non-ASCII letters included
        {"LHS 99", 3, 2},
        {"beta", -1, -1},               // the main name compares exactly
        {"Beta", 2, 0},
    };
    // component starts at 99, so a search that finds nothing must set it to -1.
    for (const Case& k : cases) {
        int component = 99;
        EXPECT_EQ(list_.FindByName(k.text, component), k.shown) << k.text.substr(0, 20);
        EXPECT_EQ(component, k.component) << k.text.substr(0, 20);
        // FindKeyByName must give the key of the system at the row FindByName gives, or
        // SystemKey::None when there is none.
        const zb::SystemKey key = list_.FindKeyByName(k.text, component);
        EXPECT_EQ(key, k.shown < 0 ? zb::SystemKey::None : list_.ShownSystem(k.shown)->Key()) << k.text.substr(0, 20);
    }
}

TEST_F(StarListTest, ClusterLinksAreMadeAnew) {
    StarSystem& a = Add("A", 10, 10, 100);
    // 0.01 degrees from A at the same 32.6 ly, well inside the 1-ly link distance. "Far" is on the
    // other side of the sky.
    Add("Near A", 10.01, 10, 100);
    Add("Far", 190, -10, 100);
    ASSERT_EQ(catalogue_.Clusters().AddCluster("Group"), 1);
    ASSERT_TRUE(catalogue_.Clusters().SetMaxLinkDistance(1.0));
    zb::ClusterData& group = catalogue_.Clusters().At(0);
    ASSERT_TRUE(group.AddMember(a));
    // The second call also gives 1, and LinkedCount stays 1: links are made anew each time, not
    // added to the old ones.
    EXPECT_EQ(list_.SetClusterLinks(group), 1);
    EXPECT_EQ(list_.SetClusterLinks(group), 1);
    EXPECT_EQ(group.LinkedCount(), 1);
}

}  // namespace

namespace {

TEST_F(StarListTest, WholeListChecksFollowTheLiveList) {
    StarSystem& a = Add("A", 10, 10, 100);
    ASSERT_TRUE(a.GetNames()->Add("Hip 1234"));
    StarSystem& b = Add("B", 50, 10, 100);
    ASSERT_TRUE(b.GetNames()->Add("Hip 1234"));
    Add("C", 90, 10, 100);
    // Twins: the same motion, 36" apart.
    for (StarSystem* s : {&a, list_.SystemAt(3)}) ASSERT_TRUE(s->GetLocation()->SetProperMotion(500.0, 90.0));
    ASSERT_TRUE(list_.SystemAt(3)->GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 10.01, 10.0));
    std::string text;
    // Index 0 is the Sun, with no match. Index 1 is A, whose Hip 1234 is also B's. The text joins
    // both systems' descriptions with the match note between them.
    EXPECT_EQ(list_.CatalogIDDuplicatesText(0, text), 0);
    EXPECT_EQ(list_.CatalogIDDuplicatesText(1, text), 1);
    EXPECT_EQ(text, a.DuplicateIDText() + " ~~~ HAS A CATALOG ID MATCH IN : \r\n" + b.DuplicateIDText());
    // C shares no id. The text is cleared even though the call before left text in it.
    EXPECT_EQ(list_.CatalogIDDuplicatesText(3, text), 0);
    EXPECT_EQ(text, "");
    // Only the first tolerance changes between these calls, from 120 to 10. The twins 36
    // arcseconds apart match under 120 but not under 10.
    EXPECT_EQ(list_.PositionPMMatchesText(1, 120.0, 10.0, 10.0, 2.0, text), 1);
    EXPECT_EQ(list_.PositionPMMatchesText(1, 10.0, 10.0, 10.0, 2.0, text), 0);  // new tolerances
    // Deleting B mid-run: the next question sees the list as it now is.
    list_.SetCurrent(2);
    // Storage index 2 is B. Deleting it ends the Hip 1234 pair and leaves three systems.
    ASSERT_TRUE(list_.DeleteCurrentSystem());
    EXPECT_EQ(list_.CatalogIDDuplicatesText(1, text), 0);
    // Index 3 is now past the end, and asking for it is thrown as an assertion failure.
    EXPECT_THROW(list_.CatalogIDDuplicatesText(3, text), zb::AssertionFailure);
}

}  // namespace

namespace {

TEST_F(StarListTest, TheModifiedFlagFollowsChangesAndIsClearedBySaveLoadAndNew) {
    EXPECT_FALSE(list_.IsModified());
    const fs::path file = dir_ / "list.zbl2";
    // An edit of a record the list holds, here the Sun's spare flag.
    auto editInPlace = [&] {
        // SystemAt hands out the Sun itself, so flipping its spare flag changes the list with no
        // call on the list.
        StarSystem* sun = list_.SystemAt(0);
        sun->SetSpareFlag(!sun->SpareFlag());
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        bool modifies;
    };
    // Setting a value equal to the current one, renumbering ids that are already in order, and
    // sorting a list already in that order do not mark the list. Filters and the merge source are
    // not part of the file, and do not mark it either.
    const Case cases[] = {
        {"add", [&] { list_.AddNewSystem(false); }, true},
        {"author", [&] { ASSERT_TRUE(list_.SetAuthor("Me")); }, true},
        {"same author", [&] { ASSERT_TRUE(list_.SetAuthor("Me")); }, false},
        {"notes", [&] { ASSERT_TRUE(list_.SetNotes("a\nb")); }, true},
        {"bookmark", [&] { ASSERT_TRUE(list_.SetBookmark(0)); }, true},
        {"renumber, ids in order", [&] { list_.RenumberIDs(); }, false},
        {"sort in the same order", [&] { list_.SortByDistance(); }, false},
        {"sort", [&] {
             Add("Far", 10, 10, 20);
             Add("Near", 20, 10, 500);
             // The "sort" case saves after adding two systems, so only the sort itself is
             // measured. That sort puts Near before Far.
             list_.SaveToFile(file.string());
             list_.SortByDistance();
         }, true},
        {"filter", [&] { list_.FilterHasProblems(); }, false},
        {"merge source", [&] { list_.SetMergeSource(2); }, false},
        {"edit in place", editInPlace, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a saved, unmodified list.
        list_.SaveToFile(file.string());
        ASSERT_FALSE(list_.IsModified());
        c.change();
        EXPECT_EQ(list_.IsModified(), c.modifies);
    }
    editInPlace();
    // Loading clears the flag that the in-place edit set, as Reset does below.
    list_.LoadFromFile(file.string());
    EXPECT_FALSE(list_.IsModified());
    editInPlace();
    list_.Reset();
    EXPECT_FALSE(list_.IsModified());
    // A refused load leaves the flag as it was.
    editInPlace();
    // "junk" is refused, and the flag set by the edit just before stays set.
    EXPECT_THROW(list_.LoadFromText("junk", "x"), zb::ListFileError);
    EXPECT_TRUE(list_.IsModified());
}

}  // namespace

namespace {

TEST_F(StarListTest, ASystemTheFilterHidesJoinsTheViewToBeShown) {
    Add("Near", 10.0, 10.0, 100.0, "M4V");
    StarSystem& hidden = Add("Hidden", 20.0, 20.0, 100.0, "K2V");
    // "M" keeps the M4V system (id 2) and hides the K2V one (id 3).
    list_.FilterSpectralType("M");
    ASSERT_EQ(ShownIDs(), (std::vector<int>{2}));
    list_.SetCurrent(0);
    sink_.events.clear();
    // The hidden system joins the view at row 1, after id 2 as in the list's order, with a single
    // insert event.
    EXPECT_EQ(list_.ShowSystem(hidden.Key()), 1);
    EXPECT_EQ(ShownIDs(), (std::vector<int>{2, 3}));
    EXPECT_EQ(sink_.events, (std::vector<std::string>{"inserted 1 1"}));
    EXPECT_EQ(list_.CurrentIndex(), 0) << "the current row stays";
    // Shown already: its row, nothing added.
    EXPECT_EQ(list_.ShowSystem(hidden.Key()), 1);
    EXPECT_EQ(list_.ShownCount(), 2);
    EXPECT_EQ(list_.ShowSystem(zb::SystemKey::None), -1);
}

}  // namespace
