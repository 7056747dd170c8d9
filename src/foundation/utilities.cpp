/*
 * Fixed-point helpers on Int64 counts of 0.0001. Every route from double forms one product or
 * quotient, rounds it once with an exact half to even, then range-checks it into Int64. Integer
 * steps use the overflow builtins, so overflow, division by zero or a non-finite value throws
 * ArithmeticError instead of wrapping. The bin routines all halve with HalveRounded(…, true), so
 * BuildMidpoints and FindBin split each gap at the same point.
 */
#include "utilities.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "zb_errors.h"

namespace zb {

namespace {

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

[[noreturn]] void Overflow(const char* what) { throw ArithmeticError(std::string("Integer overflow in ") + what); }

void RequireFinite(double x, const char* what) {
    if (!std::isfinite(x)) throw ArithmeticError(std::string("Invalid floating point value in ") + what);
}

// Nearest integer to x, an exact half to the even neighbour. x must be finite.
double RoundHalfEven(double x) {
    double r = std::round(x);  // halves away from zero
    // std::round sends halves away from zero, so an exact half is redone as twice the rounding of
    // x / 2: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
    return r;
}

// A finite, already whole double as Int64; beyond the range throws.
std::int64_t WholeToInt64(double r, const char* what) {
    // 2^63 is exactly representable; every whole double below it in magnitude fits.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) Overflow(what);
    // A NaN fails both comparisons above and has already thrown, so this conversion only ever sees
    // in-range values.
    return static_cast<std::int64_t>(r);
}

}  // namespace

Fixed4 CheckedAdd(Fixed4 a, Fixed4 b) {
    Fixed4 r;
    if (__builtin_add_overflow(a, b, &r)) Overflow("addition");
    return r;
}

Fixed4 CheckedSub(Fixed4 a, Fixed4 b) {
    Fixed4 r;
    if (__builtin_sub_overflow(a, b, &r)) Overflow("subtraction");
    return r;
}

Fixed4 CheckedMul(Fixed4 a, Fixed4 b) {
    Fixed4 r;
    if (__builtin_mul_overflow(a, b, &r)) Overflow("multiplication");
    return r;
}

Fixed4 RealToFixed(double x) {
    // The product is taken in double and rounded once, an exact half to the even neighbour:
    // 0.00005 gives 0 and 0.00025 gives 2, while 0.00015 gives 1 (its product is just below 1.5).
    const double product = x * 10000.0;
    // The check is on the product, not on x: 1e305 is finite, but times 10000 it is infinite and
    // throws.
    RequireFinite(product, "RealToFixed");
    return WholeToInt64(RoundHalfEven(product), "RealToFixed");
}

double FixedToReal(Fixed4 v) { return static_cast<double>(v) / 10000.0; }

Fixed4 RealToFixedHundredth(double x) { return RoundToHundredth(RealToFixed(x)); }

Fixed4 HalveRounded(Fixed4 v, bool roundUp) {
    const Fixed4 down = v >> 1;  // floor(v / 2)
    if ((v & 1) == 0) return down;
    if (roundUp) return down + 1;
    // An odd v goes to whichever of down and down + 1 is even: 5 keeps 2, and 3 rises from 1 to 2.
    return (down & 1) == 0 ? down : down + 1;
}

Fixed4 FixedRatio(std::int64_t a, std::int64_t b) {
    if (b == 0) throw ArithmeticError("Division by zero in FixedRatio");
    const double product = static_cast<double>(a) / static_cast<double>(b) * 10000.0;
    RequireFinite(product, "FixedRatio");
    return WholeToInt64(RoundHalfEven(product), "FixedRatio");
}

std::int64_t RoundedDivide(std::int64_t a, std::int32_t b) {
    if (b == 0) throw ArithmeticError("Division by zero in RoundedDivide");
    // With b nonzero, a quotient of two integers is always finite, so no finiteness check is
    // needed: 7 / 2 = 3.5 gives 4, and 5 / 2 = 2.5 gives 2.
    const double quotient = static_cast<double>(a) / static_cast<double>(b);
    return WholeToInt64(RoundHalfEven(quotient), "RoundedDivide");
}

std::int64_t AbsInt64(std::int64_t v) {
    if (v == kInt64Min) Overflow("AbsInt64");
    return v < 0 ? -v : v;
}

Fixed4 RoundToHundredth(Fixed4 v) {
    // Floor division keeps the remainder in 0 .. 99 for either sign.
    Fixed4 q = v / 100;
    Fixed4 r = v % 100;
    // Division truncates, so a negative v needs one step down: -150 gives q -1 and r -50, then q
    // -2 and r 50, and the half rounds up to -100.
    if (r < 0) {
        q -= 1;
        r += 100;
    }
    if (r >= 50) q += 1;
    return CheckedMul(q, 100);
}

Fixed4 RoundAwayToHundredth(Fixed4 v) {
    const Fixed4 q = v / 100;  // towards zero
    const Fixed4 r = v % 100;
    // Otherwise the truncated q steps one further from zero: 150 gives 200, -101 gives -200.
    if (r == 0) return v;
    return CheckedMul(r > 0 ? q + 1 : q - 1, 100);
}

bool IsWholeTenth(Fixed4 v) { return v % 1000 == 0; }

bool RangeMidAndSpread(Fixed4 lo, Fixed4 hi, Fixed4& mid, Fixed4& spread) {
    if (hi < lo) return false;
    // A single point still reports a spread of 0.01 when rounding moved it, so the range keeps
    // covering lo: 10025 gives mid 10000 and spread 100.
    if (lo == hi) {
        const Fixed4 m = RoundToHundredth(lo);
        mid = m;
        spread = (m == lo) ? 0 : 100;
        return true;
    }
    // The spread is the larger distance from the rounded mid to either end, rounded away from
    // zero, so mid ± spread covers lo .. hi. For 10000 .. 10150 the sum 20150 halves up to 10075,
    // mid 10100, distances 50 and 100, spread 100.
    const Fixed4 m = RoundToHundredth(HalveRounded(CheckedAdd(lo, hi), true));
    const Fixed4 upper = AbsInt64(CheckedSub(hi, m));
    const Fixed4 lower = AbsInt64(CheckedSub(m, lo));
    const Fixed4 s = RoundAwayToHundredth(upper > lower ? upper : lower);
    mid = m;
    spread = s;
    return true;
}

void BuildMidpoints(Fixed4 start, std::span<const Fixed4> values, std::span<Fixed4> bounds) {
    ZB_ASSERT(values.size() == bounds.size());
    if (values.empty()) return;
    bounds[0] = HalveRounded(CheckedAdd(start, values[0]), true);
    for (std::size_t i = 1; i < values.size(); ++i) bounds[i] = HalveRounded(CheckedAdd(values[i - 1], values[i]), true);
}

void BuildMidpointsWithEnds(Fixed4 start, Fixed4 end, std::span<const Fixed4> values, std::span<Fixed4> bounds) {
    ZB_ASSERT(bounds.size() == values.size() + 1);
    ZB_ASSERT(!values.empty());
    const std::size_t n = values.size();
    const Fixed4 last = HalveRounded(CheckedAdd(end, values[n - 1]), true);
    BuildMidpoints(start, values, bounds.first(n));
    bounds[n] = last;
}

int FindBin(Fixed4 value, std::span<const Fixed4> bounds) {
    ZB_ASSERT(!bounds.empty());
    // With bounds 0, 100, 200, the value -5 gives -1, 150 gives bin 1, and 250 or anything higher
    // gives bin 2.
    if (value < bounds[0]) return -1;
    const std::size_t n = bounds.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        if (value < bounds[i + 1]) return static_cast<int>(i);
    }
    return static_cast<int>(n - 1);
}

double InterpolateAtIndex(double x, std::span<const double> table, double pastEnd) {
    ZB_ASSERT(x >= 0.0);
    ZB_ASSERT(x < static_cast<double>(table.size()));
    const double whole = std::floor(x);
    const std::size_t i = static_cast<std::size_t>(whole);
    const double f = x - whole;
    // Table 10, 20 with pastEnd 30: x 1 gives 20 exactly, 0.25 gives 12.5, 1.5 gives 25.
    if (f == 0.0) return table[i];
    const double next = (i + 1 < table.size()) ? table[i + 1] : pastEnd;
    const double result = table[i] + (next - table[i]) * f;
    RequireFinite(result, "InterpolateAtIndex");
    return result;
}

}  // namespace zb
