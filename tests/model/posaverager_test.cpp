/*
 * Checks how LocatAverager combines several locations. Parallax is weighted by each location's
 * error, while proper motion and radial velocity are weighted by the mass weight passed to Add.
 * Each test fills an averager through Add, calls Compute, and then reads AveragedParallax,
 * SummaryText or a location that MakeLocation builds from a source location. Compute needs at
 * least one added location, and Clear starts a new round. A Compute that throws leaves the
 * previous results in place.
 */
#include "posaverager.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "newlocation.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

// One input location for the averager. Only parallax and error lack defaults, so most cases give
// just those two and take zero motion, zero velocity and the source text "Hip".
struct Solution {
    double parallax;
    double error;
    std::string source = "Hip";
    double motion = 0;
    double angle = 0;
    double velocity = 0;
};

// Each setter is checked, so a value the location refuses fails the test instead of quietly
// leaving a default in place.
std::unique_ptr<zb::Location> MakeSolution(const Solution& s) {
    auto location = std::make_unique<zb::Location>();
    EXPECT_TRUE(location->SetParallax(s.parallax, s.error));
    EXPECT_TRUE(location->SetProperMotion(s.motion, s.angle));
    EXPECT_TRUE(location->SetRadialVelocity(s.velocity));
    location->SetParallaxSource(s.source);
    return location;
}

// Averages the solutions, each with the given mass weight, and returns the averaged location.
std::unique_ptr<zb::Location> Average(zb::LocatAverager& averager, const std::vector<Solution>& solutions,
                                      const std::vector<double>& weights) {
    // Pairs solutions and weights by index, so weights needs at least as many entries as
    // solutions.
    for (std::size_t i = 0; i < solutions.size(); ++i) averager.Add(MakeSolution(solutions[i]).get(), weights[i]);
    EXPECT_TRUE(averager.Compute());
    // An empty location serves as the source that MakeLocation copies from; the tests read only
    // the averaged values from the result.
    zb::Location base;
    return averager.MakeLocation(&base);
}

TEST(LocatAverager, ParallaxWeightedByError) {
    struct Case {
        std::string name;
        std::vector<Solution> solutions;
        double parallax;
        double error;
    };
    // Worked example for the first case: error 0.1 gets weight 1 and error 0.4 gets weight 0.25,
    // in proportion to 1/error, so the parallax is (100 + 24.5) / 1.25 = 99.6. The result's error
    // is the larger error, 0.4. A "Gaia DR2" source with an error above 0.12 counts half, an error
    // of 0 is taken as 3, and a source with a trailing space does not count as "Gaia DR2".
    const std::vector<Case> cases = {
        {"errors 0.1 and 0.4", {{100.0, 0.1}, {98.0, 0.4}}, (1 * 100.0 + 0.25 * 98.0) / 1.25, 0.4},
        {"poor Gaia DR2 at half weight", {{10.0, 0.2, "Gaia DR2"}, {20.0, 0.2}}, (0.5 * 10 + 20) / 1.5, 0.2},
        {"precise Gaia DR2 at full weight", {{10.0, 0.1, "Gaia DR2"}, {20.0, 0.1}}, 15.0, 0.1},
        {"Gaia DR2 at exactly 0.12 full weight", {{10.0, 0.12, "Gaia DR2"}, {20.0, 0.12}}, 15.0, 0.12},
        {"source must be exactly Gaia DR2", {{10.0, 0.2, "Gaia DR2 "}, {20.0, 0.2}}, 15.0, 0.2},
        {"error 0 counts as 3", {{10.0, 0.0}, {20.0, 1.0}}, (10.0 / 3 + 20) / (1.0 / 3 + 1), 3.0},
        {"two unknown errors", {{10.0, 0.0}, {20.0, 0.0}}, 15.0, 3.0},
        {"one solution", {{42.0, 0.5}}, 42.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::LocatAverager averager;
        // The mass weights are all equal, so only the error weighting shows in the parallax.
        const std::vector<double> weights(c.solutions.size(), 1.0);
        auto result = Average(averager, c.solutions, weights);
        EXPECT_NEAR(averager.AveragedParallax(), c.parallax, 1e-12);
        // The averager's own value and the built location must agree.
        EXPECT_NEAR(result->GetParallax(), c.parallax, 1e-12);
        EXPECT_DOUBLE_EQ(result->GetParallaxError(), c.error);
    }
}

TEST(LocatAverager, MotionAndVelocityWeightedByMass) {
    struct Case {
        std::string name;
        std::vector<Solution> solutions;
        std::vector<double> weights;
        double motion;
        double angle;
        double velocity;
    };
    // Motions are summed as vectors. 100 at 90° plus 100 at 0° gives 100/√2 ≈ 70.71 at 45°, and
    // equal opposite motions cancel to 0 at angle 0. With mass weights 3 and 1, motions of 100 and
    // 400 give (300 + 400) / 4 = 175. A velocity of 0 is left out, so 10 and 0 average to 10,
    // while 10 and -5 weighted 1 and 3 give (10 - 15) / 4 = -1.25. Weights of 0, below 0 or NaN
    // are passed over; with none left, every result is 0.
    const std::vector<Case> cases = {
        {"north and east, equal weights", {{10, 1, "Hip", 100, 90}, {10, 1, "Hip", 100, 0}}, {1, 1}, 70.710678118654755,
         45, 0},
        {"mass weights", {{10, 1, "Hip", 100, 0}, {10, 1, "Hip", 400, 0}}, {3, 1}, 175, 0, 0},
        {"opposite motions cancel", {{10, 1, "Hip", 50, 90}, {10, 1, "Hip", 50, 270}}, {1, 1}, 0, 0, 0},
        {"southward", {{10, 1, "Hip", 30, 180}, {10, 1, "Hip", 10, 180}}, {1, 1}, 20, 180, 0},
        {"velocity and none", {{10, 1, "Hip", 0, 0, 10}, {10, 1, "Hip", 0, 0, 0}}, {1, 1}, 0, 0, 10},
        {"velocities by mass", {{10, 1, "Hip", 0, 0, 10}, {10, 1, "Hip", 0, 0, -20}}, {2, 1}, 0, 0, 0},
        {"velocities by mass, unequal", {{10, 1, "Hip", 0, 0, 10}, {10, 1, "Hip", 0, 0, -5}}, {1, 3}, 0, 0, -1.25},
        {"zero weight passed over", {{10, 1, "Hip", 100, 90, 7}, {10, 1, "Hip", 200, 0, 9}}, {0, 1}, 200, 0, 9},
        {"no mass weight at all", {{10, 1, "Hip", 100, 90, 7}, {10, 1, "Hip", 200, 0, 9}}, {0, -1}, 0, 0, 0},
        {"not-a-number weight passed over",
         {{10, 1, "Hip", 100, 90, 7}, {10, 1, "Hip", 200, 0, 9}},
         {std::numeric_limits<double>::quiet_NaN(), 1},
         200,
         0,
         9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::LocatAverager averager;
        auto result = Average(averager, c.solutions, c.weights);
        // Motion and angle come through trigonometry, so they get a looser tolerance than
        // velocity.
        EXPECT_NEAR(result->GetProperMotion(), c.motion, 1e-9);
        EXPECT_NEAR(result->GetPMAngle(), c.angle, 1e-9);
        EXPECT_NEAR(result->GetRadialVelocity(), c.velocity, 1e-12);
    }
}

TEST(LocatAverager, PassesOverMissingAndCopiedLocations) {
    zb::LocatAverager averager;
    // Neither a null location nor one built with the copied-from-system flag set is counted.
    averager.Add(nullptr, 1);
    EXPECT_EQ(averager.Count(), 0);

    auto copied = MakeSolution({10, 1});
    zb::Location marked(*copied, true);
    averager.Add(&marked, 1);
    EXPECT_EQ(averager.Count(), 0);

    // The same location may be added twice, and Count still counts a weight of 0; it is Compute
    // that passes over such a weight.
    averager.Add(copied.get(), 1);
    averager.Add(copied.get(), 0);
    EXPECT_EQ(averager.Count(), 2);
}

TEST(LocatAverager, ClearEmptiesAndZeroes) {
    zb::LocatAverager averager;
    auto result = Average(averager, {{100.0, 0.1, "Hip", 100, 90, 5}, {98.0, 0.4}}, {1, 1});
    // Clear drops the locations and zeroes the averages, so every field of the summary shows zero.
    averager.Clear();
    EXPECT_EQ(averager.Count(), 0);
    EXPECT_EQ(averager.AveragedParallax(), 0.0);
    EXPECT_EQ(averager.SummaryText(), "0.00mas, 0.0mas/yr at 0.00\xC2\xB0");

    // The next round starts from nothing.
    averager.Add(MakeSolution({30.0, 0.5}).get(), 1);
    EXPECT_TRUE(averager.Compute());
    // The result is exactly 30 rather than a mix with the cleared 100 and 98, which shows that no
    // earlier location survived Clear.
    EXPECT_DOUBLE_EQ(averager.AveragedParallax(), 30.0);
}

TEST(LocatAverager, ComputeWithoutPositionsIsAProgrammingError) {
    zb::LocatAverager averager;
    // Computing with no locations throws as a programming error instead of returning false.
    EXPECT_THROW(averager.Compute(), zb::AssertionFailure);
}

TEST(LocatAverager, InfiniteWeightIsAnArithmeticErrorAndKeepsResults) {
    zb::LocatAverager averager;
    averager.Add(MakeSolution({10, 1, "Hip", 100, 0}).get(), 1);
    ASSERT_TRUE(averager.Compute());
    // An infinite mass weight makes Compute throw. The parallax and summary checked afterwards are
    // still those of the first, successful Compute.
    averager.Add(MakeSolution({20, 1, "Hip", 100, 90}).get(), std::numeric_limits<double>::infinity());
    EXPECT_THROW(averager.Compute(), zb::ArithmeticError);
    EXPECT_DOUBLE_EQ(averager.AveragedParallax(), 10.0);
    EXPECT_EQ(averager.SummaryText(), "10.00mas, 100.0mas/yr at 0.00\xC2\xB0");
}

TEST(LocatAverager, MakeLocationCopiesSourceWithAverages) {
    zb::LocatAverager averager;
    // Expected values: the parallax is 99.6 with error 0.4, as in the first error case; motions of
    // 100 at 90° and 100 at 0° give 70.71 at 45°; only the first location has a velocity, so 12
    // stays 12.
    averager.Add(MakeSolution({100.0, 0.1, "Gaia DR2", 100, 90, 12}).get(), 1);
    averager.Add(MakeSolution({98.0, 0.4, "Hip", 100, 0}).get(), 1);
    ASSERT_TRUE(averager.Compute());

    zb::Location source;
    ASSERT_TRUE(source.SetRADecText(zb::Epoch::J2000, "14 29 43.000", "-62 40 46.10"));
    // The source carries the copied-from-system flag, and the result must not inherit it.
    zb::Location copiedSource(source, true);
    auto result = averager.MakeLocation(&copiedSource);
    ASSERT_NE(result, nullptr);
    // MakeLocation returns a new location that takes its position text from the source and its
    // averages from the averager.
    EXPECT_NE(result.get(), &copiedSource);
    EXPECT_FALSE(result->IsCopiedFromSystem());
    EXPECT_EQ(result->ParallaxSource(), "Average");
    EXPECT_EQ(result->GetRAText(), "14 29 43.000");
    EXPECT_EQ(result->GetDecText(), "-62 40 46.10");
    EXPECT_NEAR(result->GetParallax(), 99.6, 1e-12);
    EXPECT_DOUBLE_EQ(result->GetParallaxError(), 0.4);
    EXPECT_NEAR(result->GetProperMotion(), 70.710678118654755, 1e-9);
    EXPECT_NEAR(result->GetPMAngle(), 45.0, 1e-9);
    EXPECT_DOUBLE_EQ(result->GetRadialVelocity(), 12.0);
    // The source is untouched.
    EXPECT_TRUE(copiedSource.IsCopiedFromSystem());
    EXPECT_DOUBLE_EQ(copiedSource.GetParallax(), 0.1);

    EXPECT_THROW(averager.MakeLocation(nullptr), zb::AssertionFailure);
}

TEST(LocatAverager, MakeLocationKeepsSourceParallaxTheSetterRefuses) {
    // Before any computation the averaged parallax is 0, which a location refuses.
    zb::LocatAverager averager;
    averager.Add(MakeSolution({5, 1}).get(), 1);
    zb::Location source;
    ASSERT_TRUE(source.SetParallax(7.5, 0.25));
    // The location setter refuses a parallax of 0, so the source's parallax and error survive,
    // while the source label still becomes "Average".
    auto result = averager.MakeLocation(&source);
    EXPECT_DOUBLE_EQ(result->GetParallax(), 7.5);
    EXPECT_DOUBLE_EQ(result->GetParallaxError(), 0.25);
    EXPECT_EQ(result->ParallaxSource(), "Average");
}

TEST(LocatAverager, SummaryText) {
    struct Case {
        std::string name;
        std::vector<Solution> solutions;
        std::vector<double> weights;
        std::string expected;
    };
    // Parallax is shown with two decimals, motion with one and angle with two. The velocity part
    // appears only for a non-zero averaged velocity, as the "no velocity" and "no mass weight"
    // cases show. In the second case 250.04 rounds to 250.0, 123.456 to 123.46 and -21.26 to
    // -21.3.
    const std::vector<Case> cases = {
        {"no velocity",
         {{100.0, 0.1, "Hip", 100, 90}, {98.0, 0.4, "Hip", 100, 0}},
         {1, 1},
         "99.60mas, 70.7mas/yr at 45.00\xC2\xB0"},
        {"with velocity",
         {{12.3, 0.1, "Hip", 250.04, 123.456, -21.26}, {12.3, 0.1, "Hip", 250.04, 123.456, -21.26}},
         {1, 1},
         "12.30mas, 250.0mas/yr at 123.46\xC2\xB0, rv:-21.3km/s"},
        {"no mass weight", {{5.556, 0.1, "Hip", 80, 10, 4}}, {0}, "5.56mas, 0.0mas/yr at 0.00\xC2\xB0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::LocatAverager averager;
        Average(averager, c.solutions, c.weights);
        EXPECT_EQ(averager.SummaryText(), c.expected);
        // The text must not change while a decimal-comma locale object is alive, so the formatting
        // does not follow the locale.
        zbtest::DecimalCommaLocale comma;
        EXPECT_EQ(averager.SummaryText(), c.expected);
    }
}

}  // namespace
