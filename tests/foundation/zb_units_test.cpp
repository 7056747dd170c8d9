#include "zb_units.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "zb_errors.h"

namespace {

// ---------------------------------------------------------------- is there a value?

// Expected answers from the two definitions: "known below 90" counts 90.0 itself as none,
// "known up to 90" still counts it as a value; anything above 90 is none for both, anything
// below is a value for both, and NaN is never a value.
struct KnownCase {
    std::string label;
    double real;
    zb::Fixed4 fixed;  // the same magnitude in ten-thousandths
    bool below90;
    bool upTo90;
};

const std::vector<KnownCase>& KnownCases() {
    static const std::vector<KnownCase> cases = {
        {"89.9999", 89.9999, 899999, true, true},
        {"90.0", 90.0, 900000, false, true},
        {"90.0001", 90.0001, 900001, false, false},
        {"99.999 (the usual fill)", 99.999, 999990, false, false},
        {"-99.9999", -99.9999, -999999, true, true},
        {"0", 0.0, 0, true, true},
    };
    return cases;
}

TEST(ZbUnitsKnown, FixedPointEdges) {
    for (const auto& c : KnownCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(zb::KnownBelow90(c.fixed), c.below90);
        EXPECT_EQ(zb::KnownUpTo90(c.fixed), c.upTo90);
    }
}

TEST(ZbUnitsKnown, DoubleEdges) {
    for (const auto& c : KnownCases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(zb::KnownBelow90(c.real), c.below90);
        EXPECT_EQ(zb::KnownUpTo90(c.real), c.upTo90);
    }
}

TEST(ZbUnitsKnown, NaNAndInfinityAreNeverKnown) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(zb::KnownBelow90(nan));
    EXPECT_FALSE(zb::KnownUpTo90(nan));
    EXPECT_FALSE(zb::KnownBelow90(inf));
    EXPECT_FALSE(zb::KnownUpTo90(inf));
}

TEST(ZbUnitsKnown, MagnitudeFillsAreNone) {
    // Both fills stand for 99.999, the value the star-list lines write for a missing magnitude.
    EXPECT_EQ(zb::kFixedNone, 999990);
    EXPECT_EQ(zb::kRealNone, 99.999);
    EXPECT_FALSE(zb::KnownBelow90(zb::kFixedNone));
    EXPECT_FALSE(zb::KnownUpTo90(zb::kFixedNone));
    EXPECT_FALSE(zb::KnownBelow90(zb::kRealNone));
    EXPECT_FALSE(zb::KnownUpTo90(zb::kRealNone));
    EXPECT_FALSE(zb::KnownUpTo90(zb::kAbsMagnitudeNone));
}

// ---------------------------------------------------------------- distance modulus

TEST(ZbUnitsDistanceModulus, TenParsecsIsZeroAndOneParsecMinusFive) {
    // 100 mas is 10 pc, the distance that defines absolute magnitude: m - M = 0.
    EXPECT_EQ(zb::DistanceModulus(100.0), 0.0);
    // 1000 mas is 1 pc: 5 log10(1) - 5 = -5.
    EXPECT_EQ(zb::DistanceModulus(1000.0), -5.0);
    // 10 mas is 100 pc: 5 log10(100) - 5 = 5.
    EXPECT_DOUBLE_EQ(zb::DistanceModulus(10.0), 5.0);
}

TEST(ZbUnitsDistanceModulus, ProximaCentauri) {
    // Gaia DR2 parallax of Proxima Centauri: 768.0665 mas (Gaia Collaboration 2018, A&A 616, A1).
    // By hand: 1000 / 768.0665 = 1.3019706 (768.0665 x 1.3 = 998.48645, 1.51355 / 768.0665 =
    // 0.0019706); ln 1.3019706 = ln 1.3 + ln 1.0015158 = 0.2623643 + 0.0015147 = 0.2638790;
    // log10 = 0.2638790 / 2.3025851 = 0.1146012; 5 x 0.1146012 - 5 = -4.426994.
    EXPECT_NEAR(zb::DistanceModulus(768.0665), -4.426994, 2e-6);
}

TEST(ZbUnitsDistanceModulus, NegativeParallaxThrows) {
    EXPECT_THROW((void)zb::DistanceModulus(-1.0), zb::ArithmeticError);
}

}  // namespace
