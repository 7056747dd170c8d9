/*
 * Tests the fixed-point helpers in utilities.h, where a Fixed4 counts ten-thousandths, so
 * RealToFixed(12.345) is 123450. The cases cover conversion to and from double, several rounding
 * modes (half up, half to even, away from zero, to a whole hundred), ratios and division, checked
 * int64 arithmetic, range midpoint and spread, bin bounds, bin search and table interpolation.
 * Overflow, non-finite input and division by zero throw ArithmeticError, while wrong lengths or
 * out-of-range indices throw AssertionFailure from the unit "utilities".
 */
#include "utilities.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zb_errors.h"

namespace {

using zb::Fixed4;
// These bounds probe overflow at both ends of the range.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The product with 10^4 is taken in double, then rounded half to even: what the stored double
// times 10^4 gives decides, not the decimal text.
TEST(UtilitiesRealToFixed, RoundsTheDoubleProductHalfToEven) {
    struct Case {
        double x;
        Fixed4 expected;
    };
    // 0.00015 is stored slightly low, so its product of 1.4999999999999998 rounds to 1, not 2.
    // Exact halves go to even: 2.5 becomes 2 and 3.5 becomes 4. The last case's product is 2^63 -
    // 1024, the largest double below 2^63, so it still fits in an int64.
    const std::vector<Case> cases = {
        {12.345, 123450},
        {-0.05, -500},
        {0.0, 0},
        {-0.0, 0},
        {7.0, 70000},
        {0.00005, 0},    // product exactly 0.5
        {-0.00005, 0},
        {0.00015, 1},    // product 1.4999999999999998
        {0.00025, 2},    // product exactly 2.5
        {-0.00025, -2},
        {0.00035, 4},    // product exactly 3.5
        {1.23445, 12344},  // product exactly 12344.5
        {0.03125, 312},
        {0.09375, 938},
        {-0.03125, -312},
        {1.03125, 10312},
        {-1.15625, -11562},
        {5e-324, 0},
        {922337203685477.5, 9223372036854774784},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(zb::RealToFixed(c.x), c.expected);
    }
}

TEST(UtilitiesRealToFixed, OverflowAndNonFiniteAreArithmeticErrors) {
    // The first two values are twice the largest convertible magnitude, so their products exceed
    // the int64 range.
    const std::vector<double> bad = {
        922337203685477.625 * 2,
        -922337203685477.625 * 2,
        1e300,
        -1e300,
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
    };
    for (double x : bad) {
        SCOPED_TRACE(x);
        EXPECT_THROW(zb::RealToFixed(x), zb::ArithmeticError);
    }
}

TEST(UtilitiesFixedToReal, ConvertsAndRoundTrips) {
    EXPECT_EQ(zb::FixedToReal(123450), 12.345);
    EXPECT_EQ(zb::FixedToReal(-500), -0.05);
    EXPECT_EQ(zb::FixedToReal(0), 0.0);
    // The fixed seed makes the 20000 draws the same on every run.
    std::mt19937_64 rng(7);
    // Up to about 10^11 in value: far beyond any stored field, yet the double product is exact.
    std::uniform_int_distribution<std::int64_t> value(-(std::int64_t{1} << 50), std::int64_t{1} << 50);
    for (int i = 0; i < 20000; ++i) {
        // Odd draws are cut below 2000000 in magnitude so that ordinary small values are covered
        // as well as huge ones.
        const Fixed4 v = (i % 2 == 0) ? value(rng) : value(rng) % 2000000;
        ASSERT_EQ(zb::RealToFixed(zb::FixedToReal(v)), v) << v;
    }
}

TEST(UtilitiesRounding, HalveRounded) {
    struct Case {
        Fixed4 v;
        Fixed4 up, even;
    };
    // With true, halves round toward plus infinity: 5 gives 3, -5 gives -2, 1 gives 1 and -1 gives
    // 0. With false, halves go to even: 5 and 3 both give 2. The int64 extremes must halve without
    // overflow.
    const std::vector<Case> cases = {
        {3, 2, 2}, {5, 3, 2}, {-3, -1, -2}, {-5, -2, -2}, {4, 2, 2}, {-4, -2, -2},
        {1, 1, 0}, {-1, 0, 0}, {0, 0, 0}, {kMax, kMax / 2 + 1, kMax / 2 + 1}, {kMin, kMin / 2, kMin / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(zb::HalveRounded(c.v, true), c.up);
        EXPECT_EQ(zb::HalveRounded(c.v, false), c.even);
    }
}

TEST(UtilitiesRounding, FixedRatioAndRoundedDivideComputeInDouble) {
    struct RatioCase {
        std::int64_t a, b;
        Fixed4 expected;
    };
    // The ratio is scaled by 10^4 and rounded half to even. For example, 1/3 is 3333.33 and gives
    // 3333, 5/20000 is 2.5 and gives 2, and -7/16 is exactly -4375.
    const std::vector<RatioCase> ratios = {
        {1, 3, 3333}, {2, 3, 6667}, {1, 8, 1250}, {1, 20000, 0}, {5, 20000, 2},
        {-1, 20000, 0}, {3, 20000, 1},  // the double product is just below 1.5
        {-3, 20000, -1}, {123450, 10000, 123450}, {-7, 16, -4375},
    };
    for (const RatioCase& c : ratios) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        EXPECT_EQ(zb::FixedRatio(c.a, c.b), c.expected);
    }
    struct DivCase {
        std::int64_t a;
        std::int32_t b;
        std::int64_t expected;
    };
    // Halves go to even: 2.5 gives 2, 3.5 gives 4, and 1.5 gives 2. Other quotients round to
    // nearest, so 10/3 gives 3 and 2/3 gives 1.
    const std::vector<DivCase> divisions = {
        {7, 2, 4}, {5, 2, 2}, {-5, 2, -2}, {-7, 2, -4}, {10, 3, 3}, {2, 3, 1}, {-2, 3, -1}, {25, 10, 2}, {15, 10, 2},
    };
    for (const DivCase& c : divisions) {
        SCOPED_TRACE(std::to_string(c.a) + "/" + std::to_string(c.b));
        EXPECT_EQ(zb::RoundedDivide(c.a, c.b), c.expected);
    }
}

TEST(UtilitiesRounding, DivisionByZeroAndOverflowAreArithmeticErrors) {
    EXPECT_THROW(zb::FixedRatio(1, 0), zb::ArithmeticError);
    EXPECT_THROW(zb::FixedRatio(0, 0), zb::ArithmeticError);
    // The result would be kMax times 10^4, which cannot fit.
    EXPECT_THROW(zb::FixedRatio(kMax, 1), zb::ArithmeticError);
    EXPECT_THROW(zb::RoundedDivide(1, 0), zb::ArithmeticError);
    EXPECT_THROW(zb::AbsInt64(kMin), zb::ArithmeticError);
    // kMax ends in 807, so its nearest multiple of 100 lies 7 below it. kMin ends in 808, so its
    // nearest lies 8 above. Rounding away from zero at either end would leave the range, so those
    // calls throw.
    EXPECT_EQ(zb::RoundToHundredth(kMax), kMax - 7);  // the nearest hundred always fits
    EXPECT_EQ(zb::RoundToHundredth(kMin), kMin + 8);
    EXPECT_THROW(zb::RoundAwayToHundredth(kMin), zb::ArithmeticError);
    EXPECT_THROW(zb::RoundAwayToHundredth(kMax), zb::ArithmeticError);
    EXPECT_THROW(zb::CheckedAdd(kMax, 1), zb::ArithmeticError);
    EXPECT_THROW(zb::CheckedSub(kMin, 1), zb::ArithmeticError);
    EXPECT_THROW(zb::CheckedMul(kMax / 2 + 1, 2), zb::ArithmeticError);
    EXPECT_EQ(zb::AbsInt64(-5), 5);
    EXPECT_EQ(zb::AbsInt64(kMax), kMax);
    EXPECT_EQ(zb::AbsInt64(kMin + 1), kMax);
    EXPECT_EQ(zb::CheckedAdd(kMax - 1, 1), kMax);
    EXPECT_EQ(zb::CheckedSub(-5, 7), -12);
    EXPECT_EQ(zb::CheckedMul(-3, 7), -21);
}

TEST(UtilitiesRounding, ToHundredth) {
    struct Case {
        Fixed4 v;
        Fixed4 nearest, away;
    };
    // Nearest rounds a remainder of 50 toward plus infinity: 12350 gives 12400 and -12350 gives
    // -12300. Away from zero rounds any nonzero remainder outward, so 1 gives 100 and -1 gives
    // -100.
    const std::vector<Case> cases = {
        {12345, 12300, 12400}, {12350, 12400, 12400}, {-12350, -12300, -12400}, {-12351, -12400, -12400},
        {12301, 12300, 12400}, {-12301, -12300, -12400}, {12300, 12300, 12300}, {-12300, -12300, -12300},
        {50, 100, 100}, {-50, 0, -100}, {150, 200, 200}, {49, 0, 100}, {-149, -100, -200},
        {-151, -200, -200}, {0, 0, 0}, {1, 0, 100}, {-1, 0, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(zb::RoundToHundredth(c.v), c.nearest);
        EXPECT_EQ(zb::RoundAwayToHundredth(c.v), c.away);
    }
}

TEST(UtilitiesRounding, RealToFixedHundredthRoundsTwice) {
    struct Case {
        double x;
        Fixed4 expected;
    };
    // The double is first rounded half to even into Fixed4, then to a hundred with halves going
    // up. For example, 1.23445 gives 12344 and then 12300. This double rounding is why 0.0049999
    // reaches 100.
    const std::vector<Case> cases = {
        {1.23445, 12300}, {0.005, 100}, {-0.005, 0}, {12.3456, 123500}, {-12.3449, -123400},
        {-12.3451, -123500},
        {0.0049999, 100},    // 49.999 -> 50 first, then up to 100
        {-0.0050001, 0},     // -50.001 -> -50 first, then up to 0
        {-0.0051, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(zb::RealToFixedHundredth(c.x), c.expected);
    }
}

TEST(UtilitiesRounding, IsWholeTenth) {
    struct Case {
        Fixed4 v;
        bool expected;
    };
    // True only for multiples of 1000, so 100 and 1100 are refused.
    const std::vector<Case> cases = {{0, true}, {1000, true}, {-2000, true}, {1100, false}, {100, false}, {-999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(zb::IsWholeTenth(c.v), c.expected);
    }
}

TEST(UtilitiesRange, MidAndSpread) {
    struct Case {
        Fixed4 lo, hi;
        Fixed4 mid, spread;
    };
    // The mid is (lo + hi) / 2 rounded to a hundred with halves going up, so 10250 gives 10300 and
    // -10250 gives -10200. In every case the spread equals the larger distance from that mid to an
    // end, rounded outward to a hundred, so 10000..10500 gives max(300, 200) = 300.
    const std::vector<Case> cases = {
        {12300, 12300, 12300, 0},
        {12345, 12345, 12300, 100},
        {10000, 10500, 10300, 300},  // 10250 goes up to 10300
        {10000, 10001, 10000, 100},
        {-10500, -10000, -10200, 300},
        {-50, 50, 0, 100},
        {12350, 12350, 12400, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + ".." + std::to_string(c.hi));
        Fixed4 mid = -1, spread = -1;
        ASSERT_TRUE(zb::RangeMidAndSpread(c.lo, c.hi, mid, spread));
        EXPECT_EQ(mid, c.mid);
        EXPECT_EQ(spread, c.spread);
    }
}

TEST(UtilitiesRange, ReversedRangeLeavesOutputs) {
    // Both a reversed range, which returns false, and an overflowing sum, which throws, must leave
    // mid and spread untouched.
    Fixed4 mid = 7, spread = 8;
    EXPECT_FALSE(zb::RangeMidAndSpread(10001, 10000, mid, spread));
    EXPECT_EQ(mid, 7);
    EXPECT_EQ(spread, 8);
    EXPECT_THROW(zb::RangeMidAndSpread(kMax - 1, kMax, mid, spread), zb::ArithmeticError);
    EXPECT_EQ(mid, 7);
    EXPECT_EQ(spread, 8);
}

TEST(UtilitiesBins, BuildMidpointsHalvesNeighboursRoundingUp) {
    // Each bound lies halfway between the previous value and the next, starting from the first
    // argument, with halves rounded up: (20 + 31) / 2 = 25.5 gives 26. The ends form adds one more
    // bound between the last value and the end, (31 + 41) / 2 = 36.
    const std::vector<Fixed4> values = {10, 20, 31};
    std::vector<Fixed4> bounds(3, 0);
    zb::BuildMidpoints(0, values, bounds);
    EXPECT_EQ(bounds, (std::vector<Fixed4>{5, 15, 26}));

    std::vector<Fixed4> withEnd(4, 0);
    zb::BuildMidpointsWithEnds(0, 41, values, withEnd);
    EXPECT_EQ(withEnd, (std::vector<Fixed4>{5, 15, 26, 36}));

    const std::vector<Fixed4> negative = {-10, -5};
    std::vector<Fixed4> negBounds(2, 0);
    zb::BuildMidpoints(-11, negative, negBounds);
    EXPECT_EQ(negBounds, (std::vector<Fixed4>{-10, -7}));  // -10.5 -> -10, -7.5 -> -7
}

TEST(UtilitiesBins, MismatchedLengthsAreAssertions) {
    const std::vector<Fixed4> values = {10, 20};
    std::vector<Fixed4> three(3, 0), two(2, 0), one(1, 0);
    // A call that returns normally records a failure, and a thrown assertion must come from the
    // unit "utilities".
    auto expectAssert = [](auto call) {
        try {
            call();
            ADD_FAILURE() << "no assertion";
        } catch (const zb::AssertionFailure& e) {
            EXPECT_EQ(e.Unit(), "utilities");
        }
    };
    // Bounds must hold one entry per value, or one extra with ends. An index must lie in [0, table
    // size), and NaN and an empty table or empty bounds are refused.
    expectAssert([&] { zb::BuildMidpoints(0, values, three); });
    expectAssert([&] { zb::BuildMidpointsWithEnds(0, 30, values, two); });
    expectAssert([&] { zb::BuildMidpointsWithEnds(0, 30, std::vector<Fixed4>{}, one); });
    expectAssert([&] { zb::FindBin(5, std::vector<Fixed4>{}); });
    expectAssert([&] { zb::InterpolateAtIndex(-0.5, std::vector<double>{1, 2}, 3); });
    expectAssert([&] { zb::InterpolateAtIndex(2.0, std::vector<double>{1, 2}, 3); });
    expectAssert([&] { zb::InterpolateAtIndex(std::nan(""), std::vector<double>{1, 2}, 3); });
    expectAssert([&] { zb::InterpolateAtIndex(0.0, std::vector<double>{}, 3); });
}

TEST(UtilitiesBins, FindBin) {
    struct Case {
        std::vector<Fixed4> bounds;
        Fixed4 value;
        int expected;
    };
    // The result is the index of the last bound not above the value, or -1 below the first bound,
    // so the duplicate bounds {10, 10, 20} give 1 for the value 10.
    const std::vector<Case> cases = {
        {{10, 20, 30}, 5, -1}, {{10, 20, 30}, 10, 0}, {{10, 20, 30}, 19, 0}, {{10, 20, 30}, 20, 1},
        {{10, 20, 30}, 29, 1}, {{10, 20, 30}, 30, 2}, {{10, 20, 30}, 1000, 2}, {{10}, 9, -1},
        {{10}, 10, 0}, {{10}, 99, 0}, {{10, 10, 20}, 10, 1}, {{-30, -20}, -25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(zb::FindBin(c.value, c.bounds), c.expected);
    }
}

TEST(UtilitiesBins, InterpolateAtIndex) {
    const std::vector<double> table = {1.0, 2.0, 4.0};
    struct Case {
        double x;
        double expected;
    };
    // Positions past the last entry interpolate toward the third argument. For example, 2.5 gives
    // 4 + 0.5 * (10 - 4) = 7.
    const std::vector<Case> cases = {
        {0.0, 1.0}, {0.25, 1.25}, {1.5, 3.0}, {2.0, 4.0}, {2.5, 7.0}, {2.75, 8.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(c.x, table, 10.0), c.expected);
    }
    // A whole position returns the entry itself, even where the step to the next one overflows.
    const std::vector<double> wide = {-1e308, 1e308};
    EXPECT_EQ(zb::InterpolateAtIndex(0.0, wide, 0.0), -1e308);
    EXPECT_EQ(zb::InterpolateAtIndex(1.0, wide, 0.0), 1e308);
    // Halfway between the two extremes needs 1e308 - (-1e308), which overflows to infinity, so it
    // throws.
    EXPECT_THROW(zb::InterpolateAtIndex(0.5, wide, 0.0), zb::ArithmeticError);
}

}  // namespace
