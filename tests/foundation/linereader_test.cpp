/*
 * Tests two line sources that both hand out lines through Next as string_views: LineReader reads a
 * file in chunks, and TextLines reads an in-memory string. The cases fix how line ends are
 * handled, how lines are counted, and how a per-line byte cap either empties an over-long line or
 * throws LineTooLongError. They also cover dropping a leading UTF-8 byte-order mark, stopping on
 * an atomic flag, and the error for a missing file. Both sources are also used through their
 * common LineSource base.
 */
#include "linereader.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

namespace {

// Each test gets its own scratch folder, and count_ numbers the files written into it, so the
// cases of one test never share a file.
class LineReaderTest : public ::testing::Test {
protected:
    // Each file in the fixture's scratch folder, which goes with everything in it.
    std::string Write(const std::string& content) {
        const std::string path = dir_.File("lines_" + std::to_string(count_++) + ".txt");
        // Binary mode writes CR LF pairs unchanged, so the reader sees exactly the bytes of each
        // case on every platform.
        std::ofstream out(path, std::ios::binary);
        out << content;
        return path;
    }
    // Each line is copied into a std::string before the next call to Next, so the result does not
    // depend on how long a view from the reader stays valid.
    static std::vector<std::string> Lines(zb::LineReader& reader) {
        std::vector<std::string> lines;
        std::string_view line;
        while (reader.Next(line)) lines.emplace_back(line);
        return lines;
    }

    zbtest::TempDir dir_{"zb-linereader"};
    int count_ = 0;
};

TEST_F(LineReaderTest, HandsOutLinesWithoutTheirEnds) {
    struct Case {
        std::string content;
        std::vector<std::string> expected;
    };
    // An empty file yields no lines, and a final line end adds no empty line after it: "a\r\n\r\n"
    // gives only "a" and "". A CR is dropped before an LF or at the very end of the file, but
    // "in\rside" keeps its inner CR.
    const std::vector<Case> cases = {
        {"", {}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"x\r", {"x"}},
        {"in\rside\n", {"in\rside"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        zb::LineReader reader(Write(c.content));
        EXPECT_EQ(Lines(reader), c.expected);
    }
}

TEST_F(LineReaderTest, CountsLines) {
    zb::LineReader reader(Write("one\r\ntwo\r\nthree"));
    std::string_view line;
    // LineNumber is 0 before the first Next and then counts the lines handed out so far; after the
    // third and last line it stays 3, and Next returns false.
    EXPECT_EQ(reader.LineNumber(), 0u);
    ASSERT_TRUE(reader.Next(line));
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "two");
    EXPECT_EQ(reader.LineNumber(), 2u);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(reader.LineNumber(), 3u);
    EXPECT_FALSE(reader.Next(line));
}

TEST_F(LineReaderTest, LinesLongerThanAReadChunkComeWhole) {
    // 3 MiB lines span several reads of the reader's 1 MiB chunks.
    const std::string big(3u << 20, 'x');
    const std::string bigger = big + "yz";
    zb::LineReader reader(Write("a\n" + big + "\r\n" + bigger + "\nb"));
    const auto lines = Lines(reader);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], big);
    EXPECT_EQ(lines[2], bigger);
    EXPECT_EQ(lines[3], "b");
}

TEST_F(LineReaderTest, LinesBeyondTheLimitComeBackEmpty) {
    const std::string within(10, 'w');
    const std::string beyond(11, 'b');
    const std::string huge(2u << 20, 'h');  // dropped while it is read
    // With a cap of 10 bytes, the lines are 10 bytes, 11 bytes, 2 MiB, "last" and a final 2 MiB
    // line with no end. An over-long line still comes back, but as an empty view, and
    // LastLineTooLong tells it apart from a real empty line. The flag is set again for each line,
    // and LineNumber counts dropped lines as well, so it reaches 5.
    zb::LineReader reader(Write(within + "\r\n" + beyond + "\n" + huge + "\nlast\n" + huge), 10);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, within);  // the CR is not counted
    EXPECT_FALSE(reader.LastLineTooLong());
    ASSERT_TRUE(reader.Next(line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(reader.LastLineTooLong());
    ASSERT_TRUE(reader.Next(line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(reader.LastLineTooLong());
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(reader.LastLineTooLong());
    ASSERT_TRUE(reader.Next(line));  // unterminated last line
    EXPECT_TRUE(reader.LastLineTooLong());
    EXPECT_EQ(reader.LineNumber(), 5u);
    EXPECT_FALSE(reader.Next(line));
}

TEST_F(LineReaderTest, ALineBeyondTheCapIsRefusedWithFileAndLineWhenAsked) {
    const std::string within(10, 'w');
    const struct {
        const char* what;
        std::string content;
        std::size_t refusedLine;
    } cases[] = {
        {"one byte over", within + "\n" + within + "x\r\nlast\n", 2},
        // No line end anywhere: refused as soon as the cap is passed, not at the end.
        {"a huge last line", within + "\r\n" + std::string(3u << 20, 'h'), 2},
        {"the first line", std::string(11, 'f'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Write(c.content);
        // In Refuse mode Next throws LineTooLongError instead of handing out an empty line. The
        // error carries the 1-based number of the refused line, and its message names the quoted
        // file, the line and the cap.
        zb::LineReader reader(file, 10, zb::LineReader::LongLines::Refuse);
        std::string_view line;
        std::size_t handed = 0;
        try {
            while (reader.Next(line)) {
                ++handed;
                EXPECT_LE(line.size(), 10u);
            }
            ADD_FAILURE() << "not refused";
        } catch (const zb::LineTooLongError& e) {
            EXPECT_EQ(e.Line(), c.refusedLine);
            EXPECT_EQ(std::string(e.what()),
                      "\"" + file + "\", line " + std::to_string(c.refusedLine) + ": the line is longer than 10 bytes.");
        }
        EXPECT_EQ(handed, c.refusedLine - 1);
    }
    // Within the cap (a CR and a leading byte-order mark not counted) nothing is refused.
    zb::LineReader fits(Write("\xEF\xBB\xBF" + within + "\r\n" + within), 10, zb::LineReader::LongLines::Refuse);
    EXPECT_EQ(Lines(fits), (std::vector<std::string>{within, within}));
}

TEST_F(LineReaderTest, ALeadingByteOrderMarkIsDropped) {
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::string content;
        std::vector<std::string> expected;
    };
    // Only one mark is dropped: in the last case a second mark right after the first stays as
    // text.
    const std::vector<Case> cases = {
        {bom + "a;b\r\nc", {"a;b", "c"}},
        {bom, {}},  // as an empty file
        {bom + "\r\n", {""}},
        // Only at the very start: elsewhere the bytes are text.
        {"a\n" + bom + "b", {"a", bom + "b"}},
        {" " + bom, {" " + bom}},
        {bom + bom + "x", {bom + "x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        zb::LineReader reader(Write(c.content));
        EXPECT_EQ(Lines(reader), c.expected);
        // The same bytes run through TextLines, so a string source treats the mark the same way a
        // file does.
        zb::TextLines text(c.content);
        std::vector<std::string> got;
        std::string_view line;
        while (text.Next(line)) got.emplace_back(line);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(LineReaderTest, StopEndsReadingAlsoInsideALongLine) {
    // The long line would be handed out (empty, too long) if the reader read on to its end.
    const std::string file = Write("first\n" + std::string(4u << 20, 'x') + "\nlast\n");
    std::atomic<bool> stop{false};
    zb::LineReader reader(file, 100);
    // The reader keeps the pointer and checks the flag while it reads, so the flag has to outlive
    // every call to Next.
    reader.StopWhen(&stop);
    std::string_view line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "first");
    stop = true;
    // With the flag set, Next returns false although lines remain, Stopped reports the reason, and
    // LineNumber stays at the last line handed out.
    EXPECT_FALSE(reader.Next(line));
    EXPECT_TRUE(reader.Stopped());
    EXPECT_EQ(reader.LineNumber(), 1u);
    // Without a stop the same file reads to its end.
    zb::LineReader whole(file, 100);
    std::atomic<bool> never{false};
    whole.StopWhen(&never);
    // The 4 MiB line is over the cap of 100, so it comes back empty between "first" and "last".
    EXPECT_EQ(Lines(whole), (std::vector<std::string>{"first", "", "last"}));
    EXPECT_FALSE(whole.Stopped());
}

TEST_F(LineReaderTest, MissingFileThrows) {
    const std::string missing = dir_.File("no_such_file.txt");
    try {
        zb::LineReader reader(missing);
        FAIL() << "no exception";
    } catch (const std::ios_base::failure& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to open \"" + missing + "\""), std::string::npos);
    }
}

}  // namespace

namespace {

TEST(TextLinesTest, SplitsOnLineFeedAndDropsTheCarriageReturnBeforeIt) {
    struct Case {
        std::string text;
        std::vector<std::string> expected;
    };
    // "two\r\r\n" shows that only the one CR right before the LF is dropped. Quotes and semicolons
    // pass through untouched.
    const std::vector<Case> cases = {
        {"", {}},
        {"a\r\nb\nc", {"a", "b", "c"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\n", {""}},
        {"in\rside\n", {"in\rside"}},
        {"two\r\r\n", {"two\r"}},
        {"\"quoted\";x\r\n", {"\"quoted\";x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        zb::TextLines lines(c.text);
        std::vector<std::string> got;
        std::string_view line;
        while (lines.Next(line)) got.emplace_back(line);
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(lines.Next(line));  // and stays at the end
    }
}

TEST(TextLinesTest, FileAndTextSourcesAreInterchangeable) {
    zb::TextLines text("x\r\ny");
    // Read through a LineSource reference, so code written against the base takes a string source
    // as readily as a file.
    zb::LineSource& source = text;
    std::string_view line;
    ASSERT_TRUE(source.Next(line));
    EXPECT_EQ(line, "x");
    ASSERT_TRUE(source.Next(line));
    EXPECT_EQ(line, "y");
    EXPECT_FALSE(source.Next(line));
}

}  // namespace
