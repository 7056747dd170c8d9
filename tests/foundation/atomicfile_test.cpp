#include "atomicfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("zorbet-atomic-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOneLeavingNoTemporaryFile) {
    const fs::path target = dir_ / "out.csv";
    zb::WriteFileAtomically(target.string(), std::string("a\r\n\0b", 5));
    EXPECT_EQ(ReadAll(target), std::string("a\r\n\0b", 5));
    zb::WriteFileAtomically(target.string(), "second");
    EXPECT_EQ(ReadAll(target), "second");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AFailedWriteThrowsAndLeavesWhatStoodThere) {
    // A folder standing where the file goes: the rename over it fails after the bytes were written.
    const fs::path target = dir_ / "report.txt";
    fs::create_directories(target / "inside");
    try {
        zb::WriteFileAtomically(target.string(), "new");
        FAIL() << "no error";
    } catch (const zb::FileWriteError& e) {
        // Long paths are shortened in messages, so only the start is fixed.
        EXPECT_EQ(std::string(e.what()).rfind("Unable to write ", 0), 0u) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, AMissingFolderIsAnError) {
    EXPECT_THROW(zb::WriteFileAtomically((dir_ / "no-such-folder" / "x.lst").string(), "x"), zb::FileWriteError);
}

TEST_F(AtomicFileTest, WritingThroughALinkReplacesTheFileItPointsTo) {
    const fs::path real = dir_ / "real.lst";
    const fs::path link = dir_ / "link.lst";
    zb::WriteFileAtomically(real.string(), "old");
    fs::create_symlink(real, link);
    zb::WriteFileAtomically(link.string(), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(real), "new");
}

TEST_F(AtomicFileTest, APieceWiseWriteReplacesTheTargetOnlyOnCommit) {
    const fs::path target = dir_ / "table.csv";
    zb::WriteFileAtomically(target.string(), "old");
    {
        zb::FileReplacement file(target.string());
        file.Write("a;b\r\n");
        file.Write("c;d\r\n");
        EXPECT_EQ(ReadAll(target), "old");
        file.Commit();
    }
    EXPECT_EQ(ReadAll(target), "a;b\r\nc;d\r\n");
    {
        // Given up before the commit (an error on the way): the target stays, the temporary goes.
        zb::FileReplacement file(target.string());
        file.Write("half");
    }
    EXPECT_EQ(ReadAll(target), "a;b\r\nc;d\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(AtomicFileTest, ACommitCanKeepThePreviousContentAsOld) {
    const fs::path target = dir_ / "nltt.csv";
    zb::FileReplacement first(target.string());
    first.Write("one");
    first.Commit(true);
    EXPECT_FALSE(fs::exists(dir_ / "nltt.csv.old")) << "nothing stood there before";
    zb::FileReplacement second(target.string());
    second.Write("two");
    second.Commit(true);
    EXPECT_EQ(ReadAll(target), "two");
    EXPECT_EQ(ReadAll(dir_ / "nltt.csv.old"), "one");
}

TEST_F(AtomicFileTest, WhenTheOldCopyCannotBeMadeNothingChanges) {
    const fs::path target = dir_ / "list.zbl2";
    zb::WriteFileAtomically(target.string(), "kept");
    // A folder with something in it where the copy goes: it cannot be replaced.
    fs::create_directories(dir_ / "list.zbl2.old" / "inside");
    zb::FileReplacement file(target.string());
    file.Write("new");
    try {
        file.Commit(true);
        FAIL() << "no error";
    } catch (const zb::OldCopyError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Unable to keep the previous file as ", 0), 0u) << e.what();
    }
    EXPECT_EQ(ReadAll(target), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST_F(AtomicFileTest, ADeviceIsWrittenNotReplaced) {
    if (!fs::exists("/dev/null") || !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/null or /dev/full here";
    zb::WriteFileAtomically("/dev/null", "gone");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // /dev/full takes the file open but refuses every write.
    EXPECT_THROW(zb::WriteFileAtomically("/dev/full", "x"), zb::FileWriteError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
