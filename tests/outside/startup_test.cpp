/*
 * Checks start-up: how FindDataFile searches its folders in order, how RunStartup reports a
 * missing data file, how file-size-limit failures are handled after start-up, and that the
 * constellation, white-dwarf and spectral-estimator tables load from the shipped data folder.
 * TempFolder gives a test a scratch directory that is removed when it goes out of scope.
 */
#include "startup.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "atomicfile.h"

#include "constellation.h"
#include "estimatormaker.h"
#include "star_names.h"
#include "whitedwarf.h"
#include "utilities2.h"

namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        // The path joins Google Test's random seed with the running test's name.
        path_ = fs::temp_directory_path() / ("zorbet_startup_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(path_);
    }
    // Uses the error_code overload so that a failed removal cannot throw from the destructor.
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string Path() const { return path_.string(); }
    // Writes a single byte; only the file's existence matters to FindDataFile.
    void Touch(const std::string& name) const { std::ofstream(path_ / name) << "x"; }

private:
    fs::path path_;
};

TEST(Startup, DataFileIsTakenFromTheFirstFolderThatHasIt) {
    TempFolder first, second;
    second.Touch("wdbc.dat");
    // At first only the second folder has the file, so its path is returned.
    EXPECT_EQ(zb::FindDataFile("wdbc.dat", {first.Path(), second.Path()}), (fs::path(second.Path()) / "wdbc.dat").string());
    first.Touch("wdbc.dat");
    // Once the first folder has the file too, it takes precedence.
    EXPECT_EQ(zb::FindDataFile("wdbc.dat", {first.Path(), second.Path()}), (fs::path(first.Path()) / "wdbc.dat").string());
    // A file that is in no folder gives an empty string, not an exception.
    EXPECT_EQ(zb::FindDataFile("constellations.dat", {first.Path(), second.Path()}), "");
}

TEST(Startup, MissingDataFileStopsWithAMessageNamingIt) {
    TempFolder empty;
    try {
        // RunStartup must throw std::runtime_error. Returning normally fails the test.
        zb::RunStartup({empty.Path()});
        FAIL() << "start-up went on without its data files";
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // The white-dwarf tables come first in the start-up order.
        EXPECT_NE(message.find("wdbc.dat"), std::string::npos) << message;
        // The message must also name the folder that was searched.
        EXPECT_NE(message.find(empty.Path()), std::string::npos) << message;
    }
}

// A write past the file-size limit fails with a message; it does not end the program (and
// every unsaved edit with it).
TEST(Startup, AfterStartUpTheFileSizeLimitFailsAWriteInsteadOfEndingTheProgram) {
    TempFolder folder;
    const std::string target = folder.Path() + "/big.lst";
    // EXPECT_EXIT runs the block in a child process, so the signal handler and resource limit it
    // sets do not reach the other tests. SIGXFSZ is first reset to its default, which ends the
    // process, so exit code 0 is reached only if RunStartup changed that handling and the write
    // then fails with a "File too large" error. Exit code 2 means another error message, and 3
    // means the write did not throw.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_DFL);
            zb::RunStartup({ZORBET_DATA_DIR});
            struct rlimit small {};
            small.rlim_cur = small.rlim_max = 4096;
            ::setrlimit(RLIMIT_FSIZE, &small);
            try {
                // 64 * 1024 = 65536 bytes, sixteen times the 4096-byte limit.
                zb::WriteFileAtomically(target, std::string(64 * 1024, 'x'));
            } catch (const zb::FileWriteError& e) {
                std::exit(std::string(e.what()).find("File too large") != std::string::npos ? 0 : 2);
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Startup, BuildsTheTablesFromTheShippedDataFolder) {
    // ZORBET_DATA_DIR names the data folder passed to the start-up search.
    zb::RunStartup({ZORBET_DATA_DIR});
    ASSERT_TRUE(zb::ConstellationsLoaded());
    EXPECT_TRUE(zb::WhiteDwarfModelsLoaded());
    // Polaris lies in Ursa Minor, row 84 of the alphabetical list.
    EXPECT_EQ(zb::SkyBounds().FindConstellation(37.95456, 89.26411, zb::Epoch::J2000), 84);
    // Star components get spectral-type estimators.
    ASSERT_TRUE(zb::StarEstimatesMakerInstalled());
    zb::StarInfo star;
    ASSERT_TRUE(star.SetSpectralType("G2V"));
    ASSERT_TRUE(star.SetVisualMagnitude(4.83));
    // At 10 pc the distance modulus is zero, so the estimator's absolute V must equal the apparent
    // 4.83 within 1e-9.
    star.SetupEstimates(100.0, 0.0);  // 10 pc: the Sun's absolute V
    // Non-null only because start-up installed the estimator maker checked above.
    ASSERT_NE(zb::EstimatorOf(star, false), nullptr);
    EXPECT_NEAR(zb::EstimatorOf(star, false)->AbsoluteV(), 4.83, 1e-9);
}

}  // namespace
