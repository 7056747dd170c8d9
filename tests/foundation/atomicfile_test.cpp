#include "atomicfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

int FileCount(const fs::path& dir) {
    return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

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
    } catch (const zb::FileWriteError& e) {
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

TEST_F(AtomicFileTest, ADanglingLinkGetsItsTargetCreatedAndStaysALink) {
    const fs::path link = dir_ / "link.lst";
    fs::create_directories(dir_ / "sub");
    fs::create_symlink("sub/later.lst", link);  // relative to the link's folder
    zb::WriteFileAtomically(link.string(), "first");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(dir_ / "sub" / "later.lst"), "first");
    // A chain of links ends at the same file.
    const fs::path chain = dir_ / "chain.lst";
    fs::create_symlink(link, chain);
    zb::WriteFileAtomically(chain.string(), "second");
    EXPECT_TRUE(fs::is_symlink(chain));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(dir_ / "sub" / "later.lst"), "second");
}

TEST_F(AtomicFileTest, ALoopOfLinksIsRefusedAndLeftAsItWas) {
    const fs::path a = dir_ / "a.lst";
    const fs::path b = dir_ / "b.lst";
    fs::create_symlink(b, a);
    fs::create_symlink(a, b);
    try {
        zb::WriteFileAtomically(a.string(), "x");
        FAIL() << "no error";
    } catch (const zb::FileWriteError& e) {
        EXPECT_NE(std::string(e.what()).find("Too many levels of symbolic links"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_symlink(a));
    EXPECT_TRUE(fs::is_symlink(b));
    EXPECT_EQ(fs::read_symlink(a), b);
    EXPECT_EQ(FileCount(dir_), 2);
}

// Whoever runs the test (the superuser too), a file without write permission is not replaced.
TEST_F(AtomicFileTest, AReadOnlyFileIsRefusedWithAMessageSayingSo) {
    const fs::path target = dir_ / "kept.lst";
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                                 fs::perms::owner_read}) {
        if (fs::exists(target)) fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
        zb::WriteFileAtomically(target.string(), "original");
        fs::permissions(target, mode);
        try {
            zb::WriteFileAtomically(target.string(), "new");
            ADD_FAILURE() << "replaced";
        } catch (const zb::FileWriteError& e) {
            EXPECT_NE(std::string(e.what()).find("the file is read-only"), std::string::npos) << e.what();
        }
        EXPECT_EQ(ReadAll(target), "original");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, mode);
        EXPECT_EQ(FileCount(dir_), 1);
    }
}

// Long names (up to the folder's limit of 255 bytes) are written, and written again.
TEST_F(AtomicFileTest, NamesUpToTheLongestTheFolderTakesAreWrittenAgainAndAgain) {
    for (const std::size_t length : {200u, 243u, 244u, 247u, 248u, 251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        const fs::path target = dir_ / std::string(length, 'n');
        zb::WriteFileAtomically(target.string(), "one");
        zb::WriteFileAtomically(target.string(), "two");
        EXPECT_EQ(ReadAll(target), "two");
        zb::KeepPreviousCopy(target);
        EXPECT_EQ(ReadAll(zb::PreviousCopyNameFor(target)), "two");
        fs::remove(target);
        fs::remove(zb::PreviousCopyNameFor(target));
        EXPECT_EQ(FileCount(dir_), 0);
    }
    // A name cut for its temporary file is cut between characters: 2-byte letters throughout.
    std::string accented;
    while (accented.size() < 254) accented += "\xC3\xA9";
    const fs::path target = dir_ / accented;
    zb::WriteFileAtomically(target.string(), "x");
    EXPECT_EQ(ReadAll(target), "x");
    const std::string temporary = zb::TemporaryNameFor(target).filename().string();
    EXPECT_LE(temporary.size(), 255u);
    EXPECT_EQ(temporary[0], '.');
}

// A save killed half way leaves its temporary file; the next save replaces it, so leftovers
// never pile up.
TEST_F(AtomicFileTest, WhatAKilledWriteLeftIsReplacedByTheNextWrite) {
    const fs::path target = dir_ / "big.lst";
    const std::string bytes(256 * 1024, 'b');
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The file-size limit's signal ends the child in the middle of the write.
            std::signal(SIGXFSZ, SIG_DFL);
            struct rlimit small {};
            small.rlim_cur = small.rlim_max = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &small);
            try {
                zb::WriteFileAtomically(target.string(), bytes);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the child was not stopped mid-write";
    }
    EXPECT_LE(FileCount(dir_), 1);  // one leftover at most
    zb::WriteFileAtomically(target.string(), "done");
    EXPECT_EQ(ReadAll(target), "done");
    EXPECT_EQ(FileCount(dir_), 1);
}

}  // namespace
