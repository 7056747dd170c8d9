/*
 * Tests the zb math functions: degree trigonometry with exact results at multiples of 90, radian
 * inverses with their sign and quadrant edge cases, exponentials and logarithms, powers, integer
 * conversions and rounding, and compensated sums. An operation with no finite real result, or one
 * that overflows, throws zb::ArithmeticError, while many functions pass NaN through and map
 * infinities to their limits. Exact points are compared with EXPECT_EQ; other values are compared
 * with the <cmath> functions within stated tolerances.
 */
#include "mathlib.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "zb_errors.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------- degree trigonometry

TEST(MathlibDegrees, QuarterTurnsAreExact) {
    struct Case {
        double x, sine, cosine;
    };
    // Multiples of 90 must give exactly 0, 1 or -1. For example, 3690 = 10·360 + 90 gives 1. 9e14
    // is 2.5e12 whole turns, so it checks the same rule far from zero, and -9e14 - 90 reduces to
    // -90.
    const std::vector<Case> cases = {
        {0, 0, 1},       {90, 1, 0},     {180, 0, -1},   {270, -1, 0},   {360, 0, 1},
        {-90, -1, 0},    {-180, 0, -1},  {-270, 1, 0},   {450, 1, 0},    {720, 0, 1},
        {-720, 0, 1},    {3690, 1, 0},   {9e14, 0, 1},   {-9e14 - 90, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(zb::SinDeg(c.x), c.sine);
        EXPECT_EQ(zb::CosDeg(c.x), c.cosine);
    }
}

TEST(MathlibDegrees, OtherAnglesMatchRadianTrigonometry) {
    for (double x : {30.0, 45.0, 60.0, 135.0, -30.0, 200.25, 1000.5, -3333.3, 89.999999}) {
        SCOPED_TRACE(x);
        // Reduce first (exactly) so that the reference carries no error of a large argument.
        const double r = std::remainder(x, 360.0) * 3.14159265358979323846 / 180.0;
        EXPECT_NEAR(zb::SinDeg(x), std::sin(r), 1e-15);
        EXPECT_NEAR(zb::CosDeg(x), std::cos(r), 1e-15);
    }
    // At 30 and 60 degrees the result must lie within 1e-16 of 0.5, tighter than the bound in the
    // loop.
    EXPECT_NEAR(zb::SinDeg(30), 0.5, 1e-16);
    EXPECT_NEAR(zb::CosDeg(60), 0.5, 1e-16);
}

TEST(MathlibDegrees, ReduceDegreesSplitsIntoEvenEighthTurns) {
    struct Case {
        double x, remainder, quotient;
        int quarters;
        bool exact;
    };
    // The remainder stays in [-45, 45], and quotient counts eighth turns, always even. quarters is
    // quotient/2 taken modulo 8, so -2 eighths gives 7. For 6e13, the angle first reduces to 240 =
    // 270 - 30, giving quotient 6, quarters 3 and remainder -30. In these cases exact is true just
    // for multiples of 45.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, true},
        {30, 30, 0, 0, false},
        {45, -45, 2, 1, true},   // odd eighth count moves up to the next even one
        {-45, -45, 0, 0, true},
        {90, 0, 2, 1, true},
        {100, 10, 2, 1, false},
        {-90, 0, -2, 7, true},   // quarter count never negative
        {-100.5, -10.5, -2, 7, false},
        {720, 0, 16, 0, true},
        {6e13, -30, 6, 3, false},  // reduced modulo 360 first (240 degrees): flag cleared
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        // Every output starts at a value no case expects, and exact starts at the opposite of its
        // expected value, so each output has to be written.
        double remainder = -1, quotient = -1;
        int quarters = -1;
        bool exact = !c.exact;
        zb::ReduceDegrees(c.x, remainder, quotient, quarters, exact);
        EXPECT_EQ(remainder, c.remainder);
        EXPECT_EQ(quotient, c.quotient);
        EXPECT_EQ(quarters, c.quarters);
        EXPECT_EQ(exact, c.exact);
    }
}

TEST(MathlibDegrees, NonFiniteAngleIsAnInvalidOperation) {
    // A non-finite angle throws here, even NaN, whereas ArcTan and ArcSin below return NaN for it.
    EXPECT_THROW(zb::SinDeg(kInf), zb::ArithmeticError);
    EXPECT_THROW(zb::CosDeg(kNaN), zb::ArithmeticError);
}

TEST(MathlibDegrees, InverseFunctionsInDegrees) {
    EXPECT_NEAR(zb::ArcSinDeg(0.5), 30.0, 1e-13);
    EXPECT_NEAR(zb::ArcCosDeg(0.5), 60.0, 1e-13);
    EXPECT_NEAR(zb::ArcTanDeg(1.0), 45.0, 1e-13);
    // At the ends of the domain the degree inverses are exact: 90 and 180, not merely near them.
    EXPECT_EQ(zb::ArcSinDeg(1.0), 90.0);
    EXPECT_EQ(zb::ArcCosDeg(-1.0), 180.0);
    EXPECT_NEAR(zb::RadToDeg(1.0), 57.29577951308232, 1e-13);
    // An argument outside [-1, 1], even by 1e-7, throws rather than giving NaN.
    EXPECT_THROW(zb::ArcSinDeg(1.0000001), zb::ArithmeticError);
    EXPECT_THROW(zb::ArcCosDeg(-1.5), zb::ArithmeticError);
}

TEST(MathlibDegrees, NormalizedDegreesKeepsOneTurn) {
    struct Case {
        double in, out;
    };
    // Results lie in [0, 360) and are never -0: -10 wraps to 350. -1e-18 comes back as 0 because
    // 360 - 1e-18 rounds to 360.
    const Case cases[] = {{0.0, 0.0},     {359.5, 359.5}, {360.0, 0.0},  {720.25, 0.25},
                          {-10.0, 350.0}, {-360.0, 0.0},  {-1e-18, 0.0}, {-0.0, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const double got = zb::NormalizedDegrees(c.in);
        EXPECT_EQ(got, c.out);
        EXPECT_FALSE(std::signbit(got));
    }
    // Non-finite input gives NaN here rather than the exception that SinDeg raises.
    EXPECT_TRUE(std::isnan(zb::NormalizedDegrees(kNaN)));
    EXPECT_TRUE(std::isnan(zb::NormalizedDegrees(kInf)));
}

// ---------------------------------------------------------------- radian angles

TEST(MathlibAngles, ArcTan2EdgesKeepSignsAndQuadrants) {
    const double pi = zb::kPi;
    struct Case {
        double y, x, expected;
        bool negativeZero;
    };
    // When x is positive or +0, a zero y keeps its sign. x = -0 counts as negative, so (±0, -0)
    // gives ±π, and pairs of infinities give odd multiples of π/4.
    const std::vector<Case> cases = {
        {0.0, 1.0, 0.0, false},      {-0.0, 1.0, -0.0, true},      {-0.0, 5.0, -0.0, true},
        {0.0, 0.0, 0.0, false},      {-0.0, 0.0, -0.0, true},      {0.0, -1.0, pi, false},
        {-0.0, -1.0, -pi, false},    {0.0, -0.0, pi, false},       {-0.0, -0.0, -pi, false},
        {1.0, 0.0, pi / 2, false},   {-1.0, 0.0, -pi / 2, false},  {1.0, -0.0, pi / 2, false},
        {kInf, kInf, pi / 4, false}, {kInf, -kInf, 3 * pi / 4, false},
        {-kInf, -kInf, -3 * pi / 4, false}, {1.0, kInf, 0.0, false}, {1.0, -kInf, pi, false},
        {1.0, 1.0, pi / 4, false},   {-1.0, -1.0, -3 * pi / 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "y=" << c.y << " x=" << c.x);
        const double r = zb::ArcTan2(c.y, c.x);
        EXPECT_NEAR(r, c.expected, 1e-15);
        // EXPECT_NEAR cannot see the sign of zero, so for zero results the sign bit is checked
        // separately.
        if (c.expected == 0.0) {
            EXPECT_EQ(std::signbit(r), c.negativeZero);
        }
    }
    EXPECT_TRUE(std::isnan(zb::ArcTan2(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(zb::ArcTan2(1.0, kNaN)));
}

TEST(MathlibAngles, ArcTanEdges) {
    // atan(3e16) lies within half an ulp of π/2, so it must equal kHalfPi exactly. Likewise,
    // atan(1e-9) rounds to 1e-9 itself.
    EXPECT_EQ(zb::ArcTan(3e16), zb::kHalfPi);
    EXPECT_EQ(zb::ArcTan(-kInf), -zb::kHalfPi);
    EXPECT_EQ(zb::ArcTan(1e-9), 1e-9);
    EXPECT_NEAR(zb::ArcTan(1.0), zb::kPi / 4, 1e-16);
    EXPECT_TRUE(std::isnan(zb::ArcTan(kNaN)));
}

TEST(MathlibAngles, ArcSinArcCosEndsAndRange) {
    EXPECT_EQ(zb::ArcCos(1.0), 0.0);
    EXPECT_EQ(zb::ArcCos(-1.0), zb::kPi);
    EXPECT_EQ(zb::ArcSin(1.0), zb::kHalfPi);
    EXPECT_EQ(zb::ArcSin(-1.0), -zb::kHalfPi);
    EXPECT_NEAR(zb::ArcSin(0.3), std::asin(0.3), 1e-16);
    EXPECT_NEAR(zb::ArcCos(-0.7), std::acos(-0.7), 1e-15);
    // A step of 1e-15 past ±1 already throws, while ±1 gives the exact endpoints.
    EXPECT_THROW(zb::ArcSin(1.0 + 1e-15), zb::ArithmeticError);
    EXPECT_THROW(zb::ArcCos(-1.0 - 1e-15), zb::ArithmeticError);
    EXPECT_TRUE(std::isnan(zb::ArcSin(kNaN)));
    EXPECT_TRUE(std::isnan(zb::ArcCos(kNaN)));
}

// ---------------------------------------------------------------- exponentials and logarithms

TEST(MathlibExp, WholePowersOfTenAreExact) {
    double expected = 1.0;
    // 10^22 = 2^22·5^22 and 5^22 < 2^53, so every power up to 1e22 is a double and the running
    // product is exact; Exp10 must match it bit for bit.
    for (int n = 0; n <= 22; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(zb::Exp10(n), expected);
        expected *= 10.0;  // exact up to 1e22
    }
    EXPECT_EQ(zb::Exp10(3), 1000.0);
    // Negative powers are compared with the double nearest each literal, so Exp10(-n) must round
    // to exactly that value.
    EXPECT_EQ(zb::Exp10(-22), 1e-22);
    EXPECT_EQ(zb::Exp10(-1), 0.1);
    EXPECT_EQ(zb::Exp10(-7), 1e-7);
}

TEST(MathlibExp, Exp10RangeAndAccuracy) {
    // 10^309 exceeds the largest double (about 1.8e308) and throws, while 10^-400 underflows to 0
    // without an error.
    EXPECT_THROW(zb::Exp10(400), zb::ArithmeticError);
    EXPECT_THROW(zb::Exp10(309), zb::ArithmeticError);
    EXPECT_EQ(zb::Exp10(-400), 0.0);
    EXPECT_EQ(zb::Exp10(kInf), kInf);
    EXPECT_EQ(zb::Exp10(-kInf), 0.0);
    EXPECT_TRUE(std::isnan(zb::Exp10(kNaN)));
    // 10^(1e-18) = 1 + 2.3e-18, which is below half an ulp of 1, so the result is exactly 1.
    EXPECT_EQ(zb::Exp10(1e-18), 1.0);
    for (double x : {0.5, -0.4, 2.7, -5.3, 23.5, 100.25, -100.25, 308.2, -307.9}) {
        SCOPED_TRACE(x);
        const double expected = std::pow(10.0, x);
        EXPECT_NEAR(zb::Exp10(x) / expected, 1.0, 1e-13);
    }
    // 10^-320.5 is only about 640 times the smallest subnormal, so rounding alone can cost close
    // to 1e-3.
    EXPECT_NEAR(zb::Exp10(-320.5) / std::pow(10.0, -320.5), 1.0, 1e-3);  // subnormal
}

TEST(MathlibExp, ExpEdges) {
    // e^710 overflows (the limit is about 709.78, checked below). e^-746 is under half the
    // smallest subnormal, whose log is about -744.4, so it gives 0.
    EXPECT_THROW(zb::Exp(710.0), zb::ArithmeticError);
    EXPECT_EQ(zb::Exp(-746.0), 0.0);
    EXPECT_EQ(zb::Exp(kInf), kInf);
    EXPECT_EQ(zb::Exp(-kInf), 0.0);
    EXPECT_TRUE(std::isnan(zb::Exp(kNaN)));
    // e^1e-10 differs from 1 + 1e-10 by about 5e-21, far below the ulp there, so the two must be
    // equal.
    EXPECT_EQ(zb::Exp(1e-10), 1.0 + 1e-10);
    EXPECT_NEAR(zb::Exp(1.0), 2.718281828459045, 1e-15);
    EXPECT_GT(zb::Exp(709.78), 1e308);
}

TEST(MathlibLog, FailuresRaise) {
    // The log of zero or of a negative number throws. For Ln1p and Log10p1 the boundary is x = -1,
    // where 1 + x reaches zero.
    EXPECT_THROW(zb::Ln(0.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Ln(-1.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Log10(0.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Log10(-5.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Ln1p(-1.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Ln1p(-2.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Log10p1(-1.0), zb::ArithmeticError);
}

TEST(MathlibLog, NonFiniteArguments) {
    EXPECT_EQ(zb::Log10(kInf), kInf);
    // Non-finite arguments do not throw: -∞ gives NaN, although a negative finite argument throws.
    EXPECT_TRUE(std::isnan(zb::Log10(-kInf)));
    EXPECT_TRUE(std::isnan(zb::Log10(kNaN)));
    EXPECT_EQ(zb::Ln1p(kInf), kInf);
    EXPECT_TRUE(std::isnan(zb::Ln1p(-kInf)));
    EXPECT_TRUE(std::isnan(zb::Ln1p(kNaN)));
}

TEST(MathlibLog, ValuesAcrossBranches) {
    EXPECT_NEAR(zb::Ln(10.0), zb::kLn10, 1e-15);
    EXPECT_NEAR(zb::Log10(1000.0), 3.0, 1e-15);
    EXPECT_NEAR(zb::Log10(2.0), 0.3010299956639812, 1e-16);
    // ln(1 + x) for tiny x where 1 + x loses x: no cancellation.
    EXPECT_EQ(zb::Ln1p(1e-20), 1e-20);
    // The points run from tiny values through values near -1 to values above 1, and each must
    // agree with std::log1p to one part in 1e15.
    for (double x : {1e-10, -1e-6, 0.01, 0.0625, 0.3, 0.625, 0.7, -0.5, -0.999, 1.5, 100.0}) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(zb::Ln1p(x) / std::log1p(x), 1.0, 1e-15);
    }
    // The two branches of log10(1 + x) meet at 0.5.
    EXPECT_NEAR(zb::Log10p1(0.5), std::log10(1.5), 1e-16);
    EXPECT_NEAR(zb::Log10p1(0.51), std::log10(1.51), 1e-16);
    EXPECT_NEAR(zb::Log10p1(-0.3), std::log10(0.7), 1e-16);
    // For tiny x, log10(1 + x) ≈ x·log10(e) with a relative error near x/2, here 5e-13, inside the
    // 1e-12 bound.
    EXPECT_NEAR(zb::Log10p1(1e-12) / (1e-12 * zb::kLog10E), 1.0, 1e-12);
}

// ---------------------------------------------------------------- powers

TEST(MathlibPower, EdgeCases) {
    struct Case {
        double x, y, expected;
    };
    // An integral exponent allows a negative base, as in (-2)^3 = -8, and 0^0 is 1. Results that
    // underflow, such as 10^-400 and 0.5^1100, give 0 rather than throwing.
    const std::vector<Case> cases = {
        {-2, 3, -8},      {-2, 2, 4},        {5, 0, 1},         {0, 2, 0},       {0, 0, 1},
        {7, 1, 7},        {4, -1, 0.25},     {4, 0.5, 2},       {4, -0.5, 0.5},  {2, 10, 1024},
        {2, -2, 0.25},    {-3, -3, -1.0 / 27},
        {-2, 600, std::ldexp(1.0, 600)},   // integral beyond the repeated-squaring range
        {-2, 601, -std::ldexp(1.0, 601)},
        {10, -400, 0},    {0.5, 1100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "^" << c.y);
        EXPECT_EQ(zb::Power(c.x, c.y), c.expected);
    }
    // Non-integral exponents are compared with std::pow within 1e-15, relative to it in the second
    // case.
    EXPECT_NEAR(zb::Power(2.5, 1.5), std::pow(2.5, 1.5), 1e-15);
    EXPECT_NEAR(zb::Power(10.0, -0.4 * 5.3) / std::pow(10.0, -2.12), 1.0, 1e-15);
    // Repeated squaring: a few ulps per squaring at most.
    EXPECT_NEAR(zb::Power(1.0001, 511) / std::pow(1.0001, 511), 1.0, 1e-13);
}

TEST(MathlibPower, NonFiniteArgumentsGiveNaN) {
    // An infinite or NaN argument gives NaN in these cases, even with exponent 0. std::pow would
    // give +∞ for 2^+∞ and 1 for NaN^0.
    EXPECT_TRUE(std::isnan(zb::Power(2, kInf)));
    EXPECT_TRUE(std::isnan(zb::Power(kInf, 2)));
    EXPECT_TRUE(std::isnan(zb::Power(kNaN, 0)));
}

TEST(MathlibPower, TrapsRaise) {
    // A negative base with a non-integral exponent throws, so -8 to the power 1/3 does not give
    // -2. Zero to a negative power throws, and so do overflows such as 10^309.5 and (-10)^600.
    EXPECT_THROW(zb::Power(-8, 1.0 / 3.0), zb::ArithmeticError);
    EXPECT_THROW(zb::Power(-4, 0.5), zb::ArithmeticError);
    EXPECT_THROW(zb::Power(0, -1), zb::ArithmeticError);
    EXPECT_THROW(zb::Power(0, -2.5), zb::ArithmeticError);
    EXPECT_THROW(zb::Power(10, 400), zb::ArithmeticError);
    EXPECT_THROW(zb::Power(10, 309.5), zb::ArithmeticError);
    EXPECT_THROW(zb::Power(-10, 600), zb::ArithmeticError);
}

TEST(MathlibPower, IntPower) {
    EXPECT_EQ(zb::IntPower(3, 4), 81.0);
    EXPECT_EQ(zb::IntPower(-2, 5), -32.0);
    EXPECT_EQ(zb::IntPower(2, -3), 0.125);
    EXPECT_EQ(zb::IntPower(7, 0), 1.0);
    // 2^1074 overflows, yet its reciprocal is the smallest subnormal.
    EXPECT_EQ(zb::IntPower(2, -1074), std::numeric_limits<double>::denorm_min());
    EXPECT_THROW(zb::IntPower(10, 309), zb::ArithmeticError);
    EXPECT_THROW(zb::IntPower(0, -1), zb::ArithmeticError);
    // With base 1, even the most negative int exponent gives 1, although its negation does not fit
    // in an int.
    EXPECT_EQ(zb::IntPower(1.0, std::numeric_limits<int>::min()), 1.0);
}

TEST(MathlibPower, LdExpFrexpILogb) {
    EXPECT_EQ(zb::LdExp(3, 4), 48.0);
    // 2^-1074 is the smallest subnormal. 2^-1080 is below half of it and rounds to 0, while 2^1024
    // overflows and throws.
    EXPECT_EQ(zb::LdExp(1, -1074), std::numeric_limits<double>::denorm_min());
    EXPECT_EQ(zb::LdExp(1, -1080), 0.0);
    EXPECT_THROW(zb::LdExp(1, 1024), zb::ArithmeticError);

    struct Case {
        double x, mantissa;
        int exponent;
    };
    // Frexp writes x as m·2^e with |m| in [0.5, 1): 8 = 0.5·2^4, -3 = -0.75·2^2 and 0.1 =
    // 0.8·2^-3. Zero and the infinities come back unchanged with exponent 0.
    const std::vector<Case> cases = {{8, 0.5, 4}, {-3, -0.75, 2}, {0.1, 0.8, -3}, {0, 0, 0},
                                     {kInf, kInf, 0}, {-kInf, -kInf, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        double m = -99;
        int e = -99;
        zb::Frexp(c.x, m, e);
        EXPECT_EQ(m, c.mantissa);
        EXPECT_EQ(e, c.exponent);
    }
    double m = 0;
    int e = -99;
    // NaN likewise gives a NaN mantissa and exponent 0; the exponent starts at -99, so the write
    // is visible.
    zb::Frexp(kNaN, m, e);
    EXPECT_TRUE(std::isnan(m));
    EXPECT_EQ(e, 0);

    // ILogb gives floor(log2|x|), so 0.75 gives -1. Zero gives -2147483647, and infinity and NaN
    // give 2147483647, the int32 maximum.
    EXPECT_EQ(zb::ILogb(8.0), 3);
    EXPECT_EQ(zb::ILogb(0.75), -1);
    EXPECT_EQ(zb::ILogb(-1.0), 0);
    EXPECT_EQ(zb::ILogb(0.0), -2147483647);
    EXPECT_EQ(zb::ILogb(kInf), 2147483647);
    EXPECT_EQ(zb::ILogb(kNaN), 2147483647);
}

// ---------------------------------------------------------------- rounding and helpers

TEST(MathlibRounding, IntegerConversions) {
    struct Case {
        double x;
        std::int32_t trunc, ceil, floor;
        double fraction;
    };
    // Each row checks truncation toward zero with its signed fraction, then ceiling and floor:
    // -2.5 gives -2, -0.5, -2 and -3. The int32 limits themselves convert without error.
    const std::vector<Case> cases = {
        {2.5, 2, 3, 2, 0.5},        {-2.5, -2, -2, -3, -0.5}, {3.0, 3, 3, 3, 0.0},
        {-3.0, -3, -3, -3, 0.0},    {0.25, 0, 1, 0, 0.25},    {-0.25, 0, 0, -1, -0.25},
        {2147483647.0, 2147483647, 2147483647, 2147483647, 0.0},
        {-2147483648.0, -2147483647 - 1, -2147483647 - 1, -2147483647 - 1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        std::int32_t whole = 99;
        double fraction = 99;
        zb::TruncAndFrac(c.x, whole, fraction);
        EXPECT_EQ(whole, c.trunc);
        EXPECT_EQ(fraction, c.fraction);
        EXPECT_EQ(zb::CeilInt(c.x), c.ceil);
        EXPECT_EQ(zb::FloorInt(c.x), c.floor);
        // FloorReal returns the floor as a double, so it must equal the integer floor converted
        // back.
        EXPECT_EQ(zb::FloorReal(c.x), static_cast<double>(c.floor));
    }
}

TEST(MathlibRounding, OutOfInt32RangeRaises) {
    std::int32_t whole = 0;
    double fraction = 0;
    // 3e9 is above 2147483647, and NaN has no integer value, so both throw. CeilInt(2147483647.5)
    // throws because its ceiling 2147483648 is one past the int32 maximum.
    EXPECT_THROW(zb::TruncAndFrac(3e9, whole, fraction), zb::ArithmeticError);
    EXPECT_THROW(zb::TruncAndFrac(kNaN, whole, fraction), zb::ArithmeticError);
    EXPECT_THROW(zb::CeilInt(2147483647.5), zb::ArithmeticError);
    EXPECT_THROW(zb::FloorInt(-2147483648.5), zb::ArithmeticError);
    EXPECT_THROW(zb::FloorInt(kInf), zb::ArithmeticError);
}

TEST(MathlibRounding, FMod) {
    // The result takes the sign of the dividend: -7 mod 3 is -1, and 7 mod -3 is 1.
    EXPECT_EQ(zb::FMod(-7, 3), -1.0);
    EXPECT_EQ(zb::FMod(7, -3), 1.0);
    EXPECT_EQ(zb::FMod(5.5, 2), 1.5);
    EXPECT_EQ(zb::FMod(1e20, 360), 280.0);  // exact even far beyond 2^53
    // 0 mod 0 gives 0, but a nonzero dividend over 0 throws. An infinite dividend, or a NaN or
    // infinite divisor, gives NaN.
    EXPECT_EQ(zb::FMod(0, 0), 0.0);
    EXPECT_THROW(zb::FMod(7, 0), zb::ArithmeticError);
    EXPECT_TRUE(std::isnan(zb::FMod(kInf, 3)));
    EXPECT_TRUE(std::isnan(zb::FMod(3, kNaN)));
    EXPECT_TRUE(std::isnan(zb::FMod(3, kInf)));
}

TEST(MathlibRounding, SignAndNaNTests) {
    EXPECT_EQ(zb::CopySign(3, -0.0), -3.0);
    EXPECT_EQ(zb::CopySign(-3, 1), 3.0);
    // The patterns cover quiet and signalling NaNs, both signs and the largest payload. Each has
    // all exponent bits set and a nonzero fraction.
    for (std::uint64_t bits : {0x7ff8000000000000ULL, 0x7ff0000000000001ULL, 0xfff8000000000000ULL,
                               0x7fffffffffffffffULL, 0xfff0000000000001ULL}) {
        SCOPED_TRACE(bits);
        EXPECT_TRUE(zb::IsNaN(std::bit_cast<double>(bits)));
    }
    EXPECT_FALSE(zb::IsNaN(kInf));
    EXPECT_FALSE(zb::IsNaN(0.0));
}

TEST(MathlibRounding, HypotWithoutIntermediateOverflow) {
    EXPECT_EQ(zb::Hypot(3, 4), 5.0);
    EXPECT_EQ(zb::Hypot(-4, 3), 5.0);
    EXPECT_EQ(zb::Hypot(0, 0), 0.0);
    // The sum of squares would overflow for 1e300 and underflow to 0 for 1e-300, yet both results
    // stay within 1e-15 of √2·x. Only a true result past the largest double throws, as √2·1.5e308
    // ≈ 2.1e308 does.
    EXPECT_NEAR(zb::Hypot(1e300, 1e300) / 1.4142135623730951e300, 1.0, 1e-15);
    EXPECT_NEAR(zb::Hypot(1e-300, 1e-300) / 1.4142135623730951e-300, 1.0, 1e-15);
    // 4 + 9 + 36 = 49, so the three-way length is exactly 7.
    EXPECT_EQ(zb::Hypot3(2, -3, 6), 7.0);
    EXPECT_EQ(zb::Hypot3(0, 0, 0), 0.0);
    EXPECT_NEAR(zb::Hypot3(1e300, 2e300, 2e300) / 3e300, 1.0, 1e-15);
    EXPECT_THROW(zb::Hypot(1.5e308, 1.5e308), zb::ArithmeticError);
}

// ---------------------------------------------------------------- sums

TEST(MathlibSums, PolyEvalAscendingCoefficients) {
    // The coefficients are ascending, c[0] + c[1]x + c[2]x², so at x = 2 they give 1 + 4 + 12 =
    // 17. Asking for 5 terms still gives 17, and n ≤ 0 or an empty vector gives 0.
    const double c[] = {1, 2, 3};
    struct Case {
        double x;
        int n;
        double expected;
    };
    const std::vector<Case> cases = {
        {2, 3, 17}, {2, 5, 17}, {2, 2, 5}, {2, 1, 1}, {2, 0, 0}, {2, -1, 0}, {-1, 3, 2}, {0.5, 3, 2.75},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << cs.x << " n=" << cs.n);
        EXPECT_EQ(zb::PolyEval(cs.x, c, cs.n), cs.expected);
    }
    EXPECT_EQ(zb::PolyEval(3, std::vector<double>{}, 4), 0.0);
    const double square[] = {0, 0, 1};
    // (1e200)² overflows, so the square term throws instead of giving infinity.
    EXPECT_THROW(zb::PolyEval(1e200, square, 3), zb::ArithmeticError);
}

TEST(MathlibSums, DotProductIsCompensated) {
    const std::vector<double> a = {1e16, 1, -1e16};
    const std::vector<double> ones = {1, 1, 1};
    // Plain left-to-right summation gives 0 here, because 1e16 + 1 rounds to 1e16 before -1e16
    // cancels it; the compensated sum keeps the lost 1.
    EXPECT_EQ(zb::DotProduct(a, ones, 3), 1.0);

    // The rounding error of a single product is kept too: (1 + 2^-30)(1 - 2^-30) - 1 = -2^-60.
    const double eps = std::ldexp(1.0, -30);
    const std::vector<double> x = {1 + eps, -1};
    const std::vector<double> y = {1 - eps, 1};
    EXPECT_EQ(zb::DotProduct(x, y, 2), -std::ldexp(1.0, -60));

    // Three terms are asked for, but the second vector has only two, so only 1·2 + 1·3 is summed.
    EXPECT_EQ(zb::DotProduct(ones, std::vector<double>{2, 3}, 3), 5.0);  // cut to the shorter
    EXPECT_EQ(zb::DotProduct(a, ones, 1), 1e16);
    EXPECT_EQ(zb::DotProduct(a, ones, 0), 0.0);
    // A count of 1 takes only the first product, and a count of zero or below gives 0.
    EXPECT_EQ(zb::DotProduct(a, ones, -2), 0.0);
}

}  // namespace
