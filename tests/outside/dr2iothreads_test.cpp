// The Gaia DR2 file jobs run as plain functions over a recording sink, with the test's thread
// standing for the main thread; one test runs a load on a real worker.
#include "dr2iothreads.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backgroundjob.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using zb::GaiaDR2Collection;

using zbtest::Replaced;
using zbtest::TempDir;

void WriteBytes(const std::string& name, const std::string& bytes) { zbtest::WriteWholeFile(name, bytes); }

// Every report as a line: "started", "opened 5", "progress 4000 9000", "bytes 10 20",
// "finished <note>", "open failed <text>", "failed <text>".
class RecordingSink : public zb::DR2JobSink {
public:
    void Started() override { events.push_back("started"); }
    void Opened(std::int64_t total) override { events.push_back("opened " + std::to_string(total)); }
    void OpenFailed(const std::string& text) override { events.push_back("open failed " + text); }
    void Progress(std::int64_t count, std::int64_t total) override {
        events.push_back("progress " + std::to_string(count) + " " + std::to_string(total));
    }
    void BytesRead(std::int64_t bytes, std::int64_t size) override {
        events.push_back("bytes " + std::to_string(bytes) + " " + std::to_string(size));
    }
    void Finished(const std::string& note) override { events.push_back("finished " + note); }
    void Failed(const std::string& text) override { events.push_back("failed " + text); }
    std::vector<std::string> events;
};

// A stored source line for id at (ra, dec): 43 fields, the sources of the stored header.
std::string StoredLine(long long id, double ra, double dec) {
    char position[64];
    std::snprintf(position, sizeof position, "%011.7f;0.033;%+011.7f;0.026;", ra, dec);
    return std::to_string(id) + ";F;F;F;F;F;;;;;;;;;;;;" + position +
           "100.0000;0.0400;-801.551;0.064;10362.394;0.054;;;031.0087000;+14.0626000;+09.0000;0.0002;;;;;;;;;;";
}

std::string StoredFile(int count, int announced) {
    std::string text = std::to_string(announced) + "\r\n" + zb::GaiaDR2StoredHeader() + "\r\n";
    for (int k = 0; k < count; ++k) text += StoredLine(1000 + k, 0.01 * k, -10.0) + "\r\n";
    return text;
}

// A collection holding count sources, one of them marked.
std::unique_ptr<GaiaDR2Collection> Collection(const TempDir& dir, int count) {
    WriteBytes(dir.File("seed.txt"), StoredFile(count, count));
    auto collection = std::make_unique<GaiaDR2Collection>();
    std::string error;
    bool finished = false;
    EXPECT_TRUE(collection->StartLoad(dir.File("seed.txt"), error)) << error;
    while (!finished && collection->LoadNext(100000, finished, error)) {
    }
    return collection;
}

// Three sources, the second marked matched and not yet stored: what a failed load must keep.
std::unique_ptr<GaiaDR2Collection> MarkedCollection(const TempDir& dir) {
    auto collection = Collection(dir, 3);
    collection->At(1).SetMatched(true);
    collection->NoteMarksChanged();
    return collection;
}

TEST(DR2StoreJob, StoringNineThousandSourcesReportsEachChunk) {
    TempDir dir("zb-dr2jobs");
    auto collection = Collection(dir, 9000);
    ASSERT_EQ(collection->StarCount(), 9000);
    collection->NoteMarksChanged();
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunDR2Store(dir.File("out.txt"), *collection, calls, stop, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "opened 9000", "progress 4000 9000",
                                                     "progress 8000 9000", "progress 9000 9000", "finished "}));
    EXPECT_FALSE(collection->MarksUnsaved());
    // What was written loads back whole.
    GaiaDR2Collection back;
    std::string error;
    bool finished = false;
    ASSERT_TRUE(back.StartLoad(dir.File("out.txt"), error));
    while (!finished && back.LoadNext(100000, finished, error)) {
    }
    EXPECT_EQ(back.StarCount(), 9000);
}

TEST(DR2StoreJob, FailuresAndStopLeaveTheOldFile) {
    TempDir dir("zb-dr2jobs");
    auto collection = Collection(dir, 10);
    zbtest::InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};
    {
        RecordingSink sink;
        zb::RunDR2Store(dir.File("no-such-folder/out.txt"), *collection, calls, stop, sink);
        ASSERT_EQ(sink.events.size(), 2u);
        EXPECT_EQ(sink.events[1].rfind("open failed File Error: Unable to write ", 0), 0u) << sink.events[1];
    }
    WriteBytes(dir.File("old.txt"), "old");
    stop = true;
    collection->NoteMarksChanged();
    RecordingSink sink;
    zb::RunDR2Store(dir.File("old.txt"), *collection, calls, stop, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "opened 10", "failed Stopped."}));
    std::ifstream in(dir.File("old.txt"));
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");
    EXPECT_TRUE(collection->MarksUnsaved());
    EXPECT_EQ(collection->State(), GaiaDR2Collection::IOState::idle);
}

TEST(DR2LoadJob, ChunksOfAThousandThenTheCollectionIsSwappedIn) {
    TempDir dir("zb-dr2jobs");
    WriteBytes(dir.File("c.txt"), StoredFile(2500, 2500));
    std::unique_ptr<GaiaDR2Collection> slot;
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunDR2StoredLoad(dir.File("c.txt"), slot, calls, stop, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "opened 2500", "progress 1000 2500",
                                                     "progress 2000 2500", "progress 2500 2500", "finished "}));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->StarCount(), 2500);
}

// The stored file of these source lines, loaded into slot on the test's thread: every report.
std::vector<std::string> StoredLoad(const TempDir& dir, const std::vector<std::string>& lines,
                                    std::unique_ptr<GaiaDR2Collection>& slot) {
    std::string text = std::to_string(lines.size()) + "\r\n" + zb::GaiaDR2StoredHeader() + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    WriteBytes(dir.File("stored.txt"), text);
    zbtest::InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};
    RecordingSink sink;
    zb::RunDR2StoredLoad(dir.File("stored.txt"), slot, calls, stop, sink);
    return sink.events;
}

// The archive query's file of these rows, loaded into slot with the default settings: the last
// report.
std::string ArchiveLoad(const TempDir& dir, const std::vector<std::string>& rows,
                        std::unique_ptr<GaiaDR2Collection>& slot) {
    std::string text = "source_id,ra\r\n";
    for (const std::string& row : rows) text += row + "\r\n";
    WriteBytes(dir.File("query.csv"), text);
    zb::DR2SourceParams params;
    params.fileName = dir.File("query.csv");
    zbtest::InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};
    RecordingSink sink;
    zb::RunDR2SourceLoad(params, slot, calls, stop, sink);
    return sink.events.empty() ? std::string() : sink.events.back();
}

// A stored file may hold what the archive load skips (written before that load skipped it, or
// made elsewhere): a source at 1500 mas, nearer than the list shows, and one without parallax.
// The stored load skips both, counts them through to the announced total, and says so in the
// words of the archive load, whose note for the same two rows is the same.
TEST(DR2LoadJob, AStoredLoadSkipsWhatTheArchiveLoadSkipsAndSaysSo) {
    TempDir dir("zb-dr2jobs");
    const std::string expectedNote =
        "1 source without parallax skipped\r\n1 source with a parallax above 999.999 mas skipped";
    std::unique_ptr<GaiaDR2Collection> slot;
    const auto events = StoredLoad(dir,
                                   {StoredLine(1000, 1.0, -10.0),
                                    Replaced(StoredLine(1001, 2.0, -10.0), "100.0000;", "1500.0000;"),
                                    Replaced(StoredLine(1002, 3.0, -10.0), "100.0000;", ";"), StoredLine(1003, 4.0, -10.0)},
                                   slot);
    EXPECT_EQ(events, (std::vector<std::string>{"started", "opened 4", "progress 4 4", "finished " + expectedNote}));
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->StarCount(), 2);
    EXPECT_EQ(slot->At(0).SourceID(), 1000);
    EXPECT_EQ(slot->At(1).SourceID(), 1003);

    // The archive rows of the same kinds beside a good one.
    const std::string row = zbtest::kBarnardArchiveRow;
    EXPECT_EQ(ArchiveLoad(dir, {row, Replaced(row, ",546.9759,", ",1500.0,"), Replaced(row, ",546.9759,0.0401,", ",,,")},
                          slot),
              "finished " + expectedNote);
    EXPECT_EQ(slot->StarCount(), 1);
}

// What a line lacks is what the note says, in both loads: a blank parallax is "without
// parallax", a blank pmRA or pmDec (the parallax there) "without proper motion".
TEST(DR2LoadJob, TheSkipNoteNamesWhatTheSourceLacks) {
    TempDir dir("zb-dr2jobs");
    struct Case {
        const char* what;
        std::string storedFrom, storedTo, archiveFrom, archiveTo;
        const char* note;
    };
    const Case cases[] = {
        {"blank parallax", "100.0000;0.0400;", ";;", ",546.9759,0.0401,", ",,,", "1 source without parallax skipped"},
        {"blank pmRA", "-801.551;0.064;", ";;", ",-801.551,0.064,", ",,,", "1 source without proper motion skipped"},
        {"blank pmDec", "10362.394;0.054;", ";;", ",10362.394,0.054,", ",,,", "1 source without proper motion skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<GaiaDR2Collection> slot;
        const auto events = StoredLoad(
            dir, {StoredLine(1000, 1.0, -10.0), Replaced(StoredLine(1001, 2.0, -10.0), c.storedFrom, c.storedTo)}, slot);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), std::string("finished ") + c.note);
        const std::string row = zbtest::kBarnardArchiveRow;
        EXPECT_EQ(ArchiveLoad(dir, {row, Replaced(row, c.archiveFrom, c.archiveTo)}, slot),
                  std::string("finished ") + c.note);
    }
    EXPECT_EQ(zb::SkippedSourcesNote(2, 3, 1), "2 sources without parallax skipped\r\n1 source without proper motion "
                                               "skipped\r\n3 sources with a parallax above 999.999 mas skipped");
}

// A stored file of which no source line is kept leaves the loaded collection and its marks, and
// says that nothing was replaced, in the words the archive load uses for the same rows.
TEST(DR2LoadJob, AStoredFileOfWhichNothingIsKeptReplacesNothing) {
    TempDir dir("zb-dr2jobs");
    std::unique_ptr<GaiaDR2Collection> slot = MarkedCollection(dir);
    const GaiaDR2Collection* before = slot.get();
    const auto events = StoredLoad(dir,
                                   {Replaced(StoredLine(1001, 2.0, -10.0), "100.0000;", "1500.0000;"),
                                    Replaced(StoredLine(1002, 3.0, -10.0), "100.0000;", ";")},
                                   slot);
    const std::string why = "1 source without parallax skipped\r\n1 source with a parallax above 999.999 mas skipped";
    EXPECT_EQ(events, (std::vector<std::string>{"started", "opened 2", "progress 2 2",
                                                "failed No source was read from \"" + dir.File("stored.txt") +
                                                    "\" (" + why + "): nothing was replaced."}));
    EXPECT_EQ(slot.get(), before);
    EXPECT_EQ(slot->StarCount(), 3);
    EXPECT_TRUE(slot->At(1).Matched());
    EXPECT_TRUE(slot->MarksUnsaved());

    const std::string row = zbtest::kBarnardArchiveRow;
    EXPECT_EQ(ArchiveLoad(dir, {Replaced(row, ",546.9759,", ",1500.0,"), Replaced(row, ",546.9759,0.0401,", ",,,")},
                          slot),
              "failed No source was read from \"" + dir.File("query.csv") + "\" (" + why + "): nothing was replaced.");
    EXPECT_EQ(slot.get(), before);
}

TEST(DR2LoadJob, AnEmptyFileFinishesAtItsFirstStep) {
    TempDir dir("zb-dr2jobs");
    WriteBytes(dir.File("c.txt"), StoredFile(0, 0));
    std::unique_ptr<GaiaDR2Collection> slot;
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::RunDR2StoredLoad(dir.File("c.txt"), slot, calls, stop, sink);
    EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "opened 0", "progress 0 0", "finished "}));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->StarCount(), 0);
}

// A failed, refused or stopped load keeps the loaded collection and its marks.
TEST(DR2LoadJob, AFailedLoadKeepsThePreviousCollection) {
    TempDir dir("zb-dr2jobs");
    std::unique_ptr<GaiaDR2Collection> slot = MarkedCollection(dir);
    const GaiaDR2Collection* before = slot.get();
    zbtest::InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};

    std::string fifthBad = StoredFile(6, 6);
    const std::string fifth = StoredLine(1004, 0.04, -10.0);
    fifthBad.replace(fifthBad.find(fifth), fifth.size(), "1004;F;bad");
    WriteBytes(dir.File("bad.txt"), fifthBad);
    WriteBytes(dir.File("abc.txt"), "abc\r\nheader\r\n");
    struct Case {
        std::string file;
        std::vector<std::string> events;
    } cases[] = {
        {"bad.txt",
         {"started", "opened 6", "failed Line 7: 1004;F;bad\r\nCould not be parsed properly."}},
        {"abc.txt", {"started", std::string("open failed First line is not a number!\r\n") + zb::kDR2StoredFileExpected}},
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        zb::RunDR2StoredLoad(dir.File(c.file), slot, calls, stop, sink);
        EXPECT_EQ(sink.events, c.events) << c.file;
        EXPECT_EQ(slot.get(), before) << c.file;
    }
    {
        RecordingSink sink;
        zb::DR2SourceParams params;
        params.fileName = dir.File("abc.txt");  // a header, then a row of one column
        zb::RunDR2SourceLoad(params, slot, calls, stop, sink);
        ASSERT_FALSE(sink.events.empty());
        EXPECT_EQ(sink.events.back(), "failed Failed to convert line to Star/Brown Dwarf\r\nLine 2: header\r\n" +
                                          zb::DR2ArchiveColumnsNote(1));
        EXPECT_EQ(slot.get(), before);
    }
    {
        stop = true;
        WriteBytes(dir.File("good.txt"), StoredFile(3, 3));
        RecordingSink sink;
        zb::RunDR2StoredLoad(dir.File("good.txt"), slot, calls, stop, sink);
        EXPECT_EQ(sink.events, (std::vector<std::string>{"started", "opened 3", "failed Stopped."}));
        EXPECT_EQ(slot.get(), before);
    }
    EXPECT_EQ(slot->StarCount(), 3);
    EXPECT_TRUE(slot->At(1).Matched());
    EXPECT_TRUE(slot->MarksUnsaved());
}

// A file of the other kind is refused with a word on the kind each load reads; a file that
// cannot be read at all, or a row of the right width with a bad value, gets none.
TEST(DR2LoadJob, EachLoadSaysWhichFileKindItReads) {
    TempDir dir("zb-dr2jobs");
    const std::string nine = "source_id,ra,dec,parallax,parallax_error,pmra,pmdec,phot_g_mean_mag,x\r\n"
                             "4472832130942575872,269.45,4.69,546.97,0.04,-801.5,10362.3,8.19,1\r\n";
    WriteBytes(dir.File("nine.csv"), nine);
    WriteBytes(dir.File("negative.txt"), "-3\r\n" + zb::GaiaDR2StoredHeader() + "\r\n");
    WriteBytes(dir.File("stored.txt"), StoredFile(2, 2));
    std::string wide = zbtest::kBarnardArchiveRow;
    wide.replace(0, wide.find(','), "abc");  // 54 columns, a source id that is no number
    WriteBytes(dir.File("wide.csv"), "source_id\r\n" + wide + "\r\n");
    zbtest::InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};
    std::unique_ptr<GaiaDR2Collection> slot;
    const std::string stored = zb::kDR2StoredFileExpected;
    const std::string storedLoad[][2] = {
        {"nine.csv", "open failed First line is not a number!\r\n" + stored},
        {"negative.txt", "open failed First line is negative!\r\n" + stored},
        {"missing.txt", "open failed File Error: Unable to open \"" + dir.File("missing.txt") + "\""},
    };
    for (const auto& c : storedLoad) {
        RecordingSink sink;
        zb::RunDR2StoredLoad(dir.File(c[0]), slot, calls, stop, sink);
        ASSERT_FALSE(sink.events.empty());
        EXPECT_EQ(sink.events.back().rfind(c[1], 0), 0u) << sink.events.back();
        EXPECT_EQ(sink.events.back().find(stored) != std::string::npos, c[0] != "missing.txt") << c[0];
    }
    // The note names the width of the failing row: 9 columns, or 1 for the stored file's
    // header line (it has no comma).
    struct Archive {
        const char* file;
        std::string note;
    } archive[] = {{"nine.csv", zb::DR2ArchiveColumnsNote(9)},
                   {"stored.txt", zb::DR2ArchiveColumnsNote(1)},
                   {"wide.csv", ""}};
    for (const Archive& c : archive) {
        RecordingSink sink;
        zb::DR2SourceParams params;
        params.fileName = dir.File(c.file);
        zb::RunDR2SourceLoad(params, slot, calls, stop, sink);
        ASSERT_FALSE(sink.events.empty());
        const std::string& last = sink.events.back();
        EXPECT_EQ(last.rfind("failed Failed to convert line to Star/Brown Dwarf\r\nLine 2: ", 0), 0u) << last;
        if (c.note.empty()) {
            EXPECT_EQ(last.find("columns"), std::string::npos) << last;
        } else {
            EXPECT_EQ(last.substr(last.size() - c.note.size() - 2), "\r\n" + c.note) << last;
        }
    }
    EXPECT_EQ(zb::DR2ArchiveColumnsNote(9),
              "A Gaia archive query result has 54 columns; this line has 9. A stored Gaia DR2 collection is "
              "read by Import, \"Load GaiaDR2 CSV...\".");
    EXPECT_EQ(slot, nullptr);
}

// An archive row of Barnard's star (every column present) and the same source without its
// parallax and motions, as a two-parameter solution comes.
const std::string& kArchiveRow = zbtest::kBarnardArchiveRow;
const std::string kBareRow =
    "4472832130942575873,269.4520769,0.0331,4.6933649,0.0263,,,,,,,"
    "31.0087,14.0626,6,4.0,5000,9.0,2000,10.5,3000,8.0,1.2,,,NOT_AVAILABLE,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,";

TEST(DR2SourceLoadJob, ReportsBytesAndSourcesAndCountsTheSkippedRows) {
    TempDir dir("zb-dr2jobs");
    const std::string header = "source_id,ra\r\n";
    std::string text = header;
    for (int k = 0; k < 1500; ++k) text += (k % 3 == 2 ? kBareRow : kArchiveRow) + "\r\n";
    WriteBytes(dir.File("q.csv"), text);
    std::unique_ptr<GaiaDR2Collection> slot;
    zbtest::InlineMainThreadRunner calls;
    RecordingSink sink;
    std::atomic<bool> stop{false};
    zb::DR2SourceParams params;
    params.fileName = dir.File("q.csv");
    zb::RunDR2SourceLoad(params, slot, calls, stop, sink);
    const std::int64_t size = static_cast<std::int64_t>(text.size());
    ASSERT_EQ(sink.events.size(), 7u);
    EXPECT_EQ(sink.events[0], "started");
    // Each line counts its length without the line end, plus one: 12 + 1 for the header.
    EXPECT_EQ(sink.events[1], "bytes 13 " + std::to_string(size));
    // 1000 rows in the first step: 667 full, 333 skipped.
    EXPECT_EQ(sink.events[2], "progress 667 0");
    EXPECT_EQ(sink.events[4], "progress 1000 0");
    EXPECT_EQ(sink.events[6], "finished 500 sources without parallax skipped");
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->StarCount(), 1000);
}

// An archive file that brings no source (empty, a header alone, or only sources without a
// parallax) fails and says so: the loaded collection and its marks stay.
TEST(DR2SourceLoadJob, ALoadThatBringsNoSourceKeepsTheCollection) {
    TempDir dir("zb-dr2jobs");
    auto previous = Collection(dir, 3);
    previous->At(1).SetMatched(true);
    const GaiaDR2Collection* before = previous.get();
    std::unique_ptr<GaiaDR2Collection> slot = std::move(previous);
    zbtest::InlineMainThreadRunner calls;
    std::atomic<bool> stop{false};
    const struct {
        const char* name;
        std::string bytes;
        std::string failure;
    } cases[] = {
        {"empty.csv", "", "failed No source was read from \"" + dir.File("empty.csv") + "\": nothing was replaced."},
        {"header.csv", "source_id,ra\r\n",
         "failed No source was read from \"" + dir.File("header.csv") + "\": nothing was replaced."},
        {"bare.csv", "source_id,ra\r\n" + kBareRow + "\r\n" + kBareRow + "\r\n",
         "failed No source was read from \"" + dir.File("bare.csv") +
             "\" (2 sources without parallax skipped): nothing was replaced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(dir.File(c.name), c.bytes);
        RecordingSink sink;
        zb::DR2SourceParams params;
        params.fileName = dir.File(c.name);
        zb::RunDR2SourceLoad(params, slot, calls, stop, sink);
        ASSERT_FALSE(sink.events.empty());
        EXPECT_EQ(sink.events.back(), c.failure);
        EXPECT_EQ(slot.get(), before);
    }
    {
        // A folder cannot be read as a file.
        RecordingSink sink;
        zb::DR2SourceParams params;
        params.fileName = dir.Path().string();
        zb::RunDR2SourceLoad(params, slot, calls, stop, sink);
        ASSERT_FALSE(sink.events.empty());
        EXPECT_EQ(sink.events.back().rfind("open failed File Error: ", 0), 0u) << sink.events.back();
        EXPECT_EQ(slot.get(), before);
    }
    EXPECT_EQ(slot->StarCount(), 3);
    EXPECT_TRUE(slot->At(1).Matched());
}

TEST(DR2SourceLoadJob, TheSkippedNoteCountsInTheRightNumber) {
    EXPECT_EQ(zb::SkippedSourcesNote(0), "");
    EXPECT_EQ(zb::SkippedSourcesNote(1), "1 source without parallax skipped");
    EXPECT_EQ(zb::SkippedSourcesNote(2), "2 sources without parallax skipped");
}

// The real handshake: the load runs on a worker of a BackgroundJob, the swap is a queued
// main-thread call that Join serves.

TEST(DR2LoadJob, RunsOnAWorkerAndSwapsInThroughAQueuedCall) {
    TempDir dir("zb-dr2jobs");
    WriteBytes(dir.File("c.txt"), StoredFile(1500, 1500));
    std::unique_ptr<GaiaDR2Collection> slot;
    zb::QueuedMainThreadCalls calls;
    RecordingSink sink;
    {
        zb::BackgroundJob job(calls);
        ASSERT_TRUE(job.Start([&](const std::atomic<bool>& stop) {
            zb::RunDR2StoredLoad(dir.File("c.txt"), slot, calls, stop, sink);
        }));
        job.Join();
    }
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->StarCount(), 1500);
    EXPECT_EQ(sink.events.back(), "finished ");
}

TEST(DR2DecisionWait, ADecisionGivenBeforeTheWaitIsKeptAndStopWakesIt) {
    zb::DR2DecisionWait wait;
    std::atomic<bool> stop{false};
    wait.Continue(false);
    EXPECT_TRUE(wait.AwaitDecision(stop));
    wait.Continue(true);
    EXPECT_FALSE(wait.AwaitDecision(stop));
    // The job's stop flag ends a wait that nobody signals.
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop = true;
    });
    EXPECT_FALSE(wait.AwaitDecision(stop));
    setter.join();
}

}  // namespace
