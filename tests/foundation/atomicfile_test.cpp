#include "atomicfile.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>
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

// Runs body in a child process; the child ends with body's result as its exit status.
pid_t Fork(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 100;
        try {
            status = body();
        } catch (...) {
        }
        ::_exit(status);
    }
    return child;
}

int ExitStatus(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names in a folder other than the ones given.
std::vector<std::string> OtherNames(const fs::path& dir, const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    }
    return others;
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

// However long the path, a failure message names the whole of it.
TEST_F(AtomicFileTest, FailureMessagesNameTheWholePath) {
    const fs::path deep = dir_ / std::string(120, 'd') / std::string(60, 'e');
    fs::create_directories(deep);
    const fs::path readOnly = deep / "kept.lst";
    zb::WriteFileAtomically(readOnly.string(), "kept");
    fs::permissions(readOnly, fs::perms::owner_read);
    const fs::path copied = deep / "list.zbl2";
    zb::WriteFileAtomically(copied.string(), "list");
    fs::create_directories(deep / "list.zbl2.old" / "inside");
    struct Case {
        std::string what;
        std::function<void()> write;
        fs::path named;
    };
    const std::vector<Case> cases = {
        {"missing folder", [&] { zb::WriteFileAtomically((deep / "missing" / "x.csv").string(), "x"); },
         deep / "missing" / "x.csv"},
        {"read-only file", [&] { zb::WriteFileAtomically(readOnly.string(), "x"); }, readOnly},
        {"previous copy",
         [&] {
             zb::FileReplacement file(copied.string());
             file.Write("x");
             file.Commit(true);
         },
         deep / "list.zbl2.old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.write();
            ADD_FAILURE() << "no error";
        } catch (const zb::FileWriteError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named.string() + ":"), std::string::npos) << e.what();
        }
    }
    fs::permissions(readOnly, fs::perms::owner_all);
}

// A file on a file system mounted read-only is reported as that, not as a read-only file. The
// file system is a small one mounted in a private mount namespace of a child process.
TEST_F(AtomicFileTest, AReadOnlyFileSystemIsReportedAsOne) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = Fork([&] {
        ::close(pipeEnds[0]);
        if (::unshare(CLONE_NEWNS) != 0) {
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return 77;
            zbtest::WriteWholeFile("/proc/self/setgroups", "deny");
            zbtest::WriteWholeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            zbtest::WriteWholeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        const fs::path mounted = dir_ / "mounted";
        fs::create_directories(mounted);
        if (::mount("zorbet-test", mounted.c_str(), "tmpfs", 0, "size=1m") != 0) return 77;
        const fs::path existing = mounted / "kept.lst";
        zb::WriteFileAtomically(existing.string(), "kept");
        if (::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
        std::string messages;
        for (const fs::path& target : {existing, mounted / "new.lst"}) {
            try {
                zb::WriteFileAtomically(target.string(), "x");
                messages += "written\n";
            } catch (const zb::FileWriteError& e) {
                messages += std::string(e.what()) + "\n";
            }
        }
        if (zbtest::ReadWholeFile(existing.string()) != "kept") messages += "changed\n";
        return ::write(pipeEnds[1], messages.data(), messages.size()) == static_cast<ssize_t>(messages.size()) ? 0 : 1;
    });
    ASSERT_GT(child, 0);
    ::close(pipeEnds[1]);
    std::string messages;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) messages.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    const int status = ExitStatus(child);
    if (status == 77) GTEST_SKIP() << "no private mount namespace here to mount a read-only file system in";
    ASSERT_EQ(status, 0) << messages;
    std::istringstream lines(messages);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        SCOPED_TRACE(line);
        std::string lower = line;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_NE(lower.find("read-only file system"), std::string::npos);
        EXPECT_EQ(line.find("the file is read-only"), std::string::npos);
    }
    EXPECT_EQ(count, 2) << messages;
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
    zb::FileReplacement file(target.string());
    file.Write("x");
    const std::vector<std::string> temporary = OtherNames(dir_, {});
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_LE(temporary[0].size(), 255u);
    EXPECT_EQ(temporary[0][0], '.');
    // Cut between characters: no lone continuation byte after the lead byte of a letter.
    for (std::size_t i = 0; i + 1 < temporary[0].size(); ++i) {
        if (temporary[0][i] == '\xC3') {
            EXPECT_EQ(temporary[0][i + 1], '\xA9') << i;
        }
    }
    file.Commit();
    EXPECT_EQ(ReadAll(target), "x");
    EXPECT_EQ(FileCount(dir_), 1);
}

// A file that one writer is still writing is not taken away by a second writer of the same
// target: the first one's commit still puts its whole content in place.
TEST_F(AtomicFileTest, ASecondWriterLeavesTheFirstOnesFileAlone) {
    const fs::path target = dir_ / "shared.zbl2";
    zb::WriteFileAtomically(target.string(), "start");
    zb::FileReplacement first(target.string());
    first.Write("first ");
    zb::WriteFileAtomically(target.string(), "second");
    EXPECT_EQ(ReadAll(target), "second");
    {
        zb::FileReplacement third(target.string());
        third.Write("third");
        third.Commit(true);
    }
    first.Write("whole");
    first.Commit(true);
    EXPECT_EQ(ReadAll(target), "first whole");
    EXPECT_EQ(ReadAll(dir_ / "shared.zbl2.old"), "third");
    EXPECT_EQ(FileCount(dir_), 2);
}

// Two program instances saving one list at the same moment, again and again, with its
// previous copy: every save succeeds and a reader sees one whole version at every moment,
// never an empty or a torn file.
TEST_F(AtomicFileTest, TwoProcessesSavingOneFileInALoopNeverTearIt) {
    const fs::path target = dir_ / "list.zbl2";
    const fs::path copy = dir_ / "list.zbl2.old";
    // Two versions of different lengths, so that any mix of them is told apart.
    const std::string versionA(700 * 1024, 'a');
    const std::string versionB(300 * 1024, 'b');
    zb::WriteFileAtomically(target.string(), versionA);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    const auto saver = [&](const std::string& version) {
        return Fork([&] {
            int failures = 0;
            for (int saves = 0; saves < 20 || std::chrono::steady_clock::now() < deadline; ++saves) {
                try {
                    zb::FileReplacement file(target.string());
                    file.Write(version.substr(0, version.size() / 2));
                    file.Write(version.substr(version.size() / 2));
                    file.Commit(true);
                } catch (const zb::FileWriteError&) {
                    ++failures;
                }
            }
            return std::min(failures, 99);
        });
    };
    const pid_t a = saver(versionA);
    const pid_t b = saver(versionB);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int reads = 0, torn = 0;
    std::string example;
    const auto whole = [&](const std::string& bytes) { return bytes == versionA || bytes == versionB; };
    while (std::chrono::steady_clock::now() < deadline) {
        for (const fs::path& name : {target, copy}) {
            // Opened first: a copy made between a failed read and a look at the folder
            // would otherwise count as torn.
            std::ifstream in(name, std::ios::binary);
            if (!in && name == copy) continue;  // no copy yet
            std::ostringstream text;
            text << in.rdbuf();
            const std::string bytes = text.str();
            ++reads;
            if (!whole(bytes)) {
                ++torn;
                if (example.empty()) example = name.filename().string() + ": " + std::to_string(bytes.size()) + " bytes";
            }
        }
    }
    EXPECT_EQ(ExitStatus(a), 0) << "saves that failed";
    EXPECT_EQ(ExitStatus(b), 0) << "saves that failed";
    EXPECT_GT(reads, 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads, e.g. " << example;
    EXPECT_TRUE(whole(ReadAll(target)));
    EXPECT_TRUE(whole(ReadAll(copy)));
    EXPECT_EQ(OtherNames(dir_, {"list.zbl2", "list.zbl2.old"}), std::vector<std::string>{}) << "leftovers";
}

// A writer killed at any moment leaves the old or the new file whole, and the next write
// clears what it left.
TEST_F(AtomicFileTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewWholeFile) {
    const fs::path target = dir_ / "list.zbl2";
    const std::string oldVersion(200 * 1024, 'o');
    const std::string newVersion(600 * 1024, 'n');
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        zb::WriteFileAtomically(target.string(), oldVersion);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = Fork([&] {
            if (::write(started[1], "s", 1) != 1) return 1;
            for (;;) zb::WriteFileAtomically(target.string(), newVersion);
        });
        ASSERT_GT(child, 0);
        char byte = 0;
        EXPECT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::close(started[1]);
        // Killed a little later each time, so the kills fall at different points of a write.
        std::this_thread::sleep_for(std::chrono::microseconds(700 * trial));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string bytes = ReadAll(target);
        EXPECT_TRUE(bytes == oldVersion || bytes == newVersion) << bytes.size() << " bytes";
    }
    zb::WriteFileAtomically(target.string(), "done");
    EXPECT_EQ(ReadAll(target), "done");
    EXPECT_EQ(FileCount(dir_), 1);
}

// A save killed half way leaves its temporary file; the next save removes it, so leftovers
// never pile up.
TEST_F(AtomicFileTest, WhatAKilledWriteLeftIsRemovedByTheNextWrite) {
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
