/*
 * Implements the maths declared in mathlib.h on top of the <cmath> routines. Each public function
 * first deals with NaN, infinite, zero and out-of-range arguments, and throws ArithmeticError
 * through the Raise helpers where a trap is promised. Otherwise it hands the work to the standard
 * routine. The functions build on one another: the degree functions go through ReduceDegrees and
 * the radian arc functions, ArcSin and ArcCos through ArcTan2, Exp10 through Exp and LdExp, and
 * Power through IntPower. Nothing is shared between calls.
 */
#include "mathlib.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "zb_errors.h"

namespace zb {

namespace {

// All three trap kinds become the same ArithmeticError; only the message tells them apart.
[[noreturn]] void Raise(const char* what) { throw ArithmeticError(what); }

[[noreturn]] void RaiseOverflow() { Raise("Floating point overflow"); }
[[noreturn]] void RaiseDivByZero() { Raise("Floating point division by zero"); }
[[noreturn]] void RaiseInvalid() { Raise("Invalid floating point operation"); }

constexpr double kMaxExpArg = 709.7827128933839;
constexpr double kMinExpArg = -745.1332191019411;
constexpr double kLog2Of10 = 3.321928094887362;
constexpr double kLog10Of2 = 0.30102999566398120;
constexpr double kTwoToMinus28 = 3.725290298461914e-09;
constexpr double kSplitter = 134217729.0;  // 2^27 + 1

// Every power of ten from 1e-22 to 1e22; from 1e0 upwards these are exact doubles.
constexpr double kPowersOfTen[45] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-09, 1e-08, 1e-07, 1e-06, 1e-05, 1e-04, 1e-03, 1e-02, 1e-01, 1e+00, 1e+01,
    1e+02, 1e+03, 1e+04, 1e+05, 1e+06, 1e+07, 1e+08, 1e+09, 1e+10, 1e+11, 1e+12, 1e+13,
    1e+14, 1e+15, 1e+16, 1e+17, 1e+18, 1e+19, 1e+20, 1e+21, 1e+22};

// Infinities satisfy floor(x) == x, so the isfinite test is what keeps them out; NaN fails both
// tests.
bool IsWhole(double x) { return std::isfinite(x) && std::floor(x) == x; }

std::int32_t CheckedInt32(double v) {
    // Written as a negated range test so that NaN, for which every comparison is false, also
    // throws; the cast is only defined in range, so the check must come first.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) RaiseInvalid();
    return static_cast<std::int32_t>(v);
}

// |x|^n for n >= 0 by repeated squaring.
double PowerBySquaring(double x, std::uint64_t n) {
    // Walks the bits of n from the lowest: for n = 5 (binary 101), result = x, base = x^2, then
    // base = x^4, then result = x * x^4 = x^5; the squaring after the last bit is skipped because
    // base is no longer used.
    double result = 1.0;
    double base = x;
    while (n != 0) {
        if (n & 1u) result *= base;
        n >>= 1;
        if (n != 0) base *= base;
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------- angles (radians)

double ArcTan(double x) {
    if (std::isnan(x)) return x;
    double ax = std::fabs(x);
    // Beyond these cutoffs the result is returned without calling atan: the signed half pi for
    // huge arguments, x itself for tiny ones.
    if (ax > 2e16) return std::copysign(kHalfPi, x);
    if (ax < 1e-8) return x;
    return std::atan(x);
}

double ArcTan2(double y, double x) {
    if (std::isnan(y)) return y;
    if (std::isnan(x)) return x;
    // atan2(y, 1) is atan(y), so ArcTan's shortcuts apply.
    if (x == 1.0) return ArcTan(y);
    // Handled before the x == 0 test so that ArcTan2(±0, ±0) gives a zero or pi here; for example
    // ArcTan2(-0.0, -3) = -pi, and ArcTan2(-0.0, 3) = -0.0.
    if (y == 0.0) return std::signbit(x) ? std::copysign(kPi, y) : y;
    if (x == 0.0) return std::copysign(kHalfPi, y);
    return std::atan2(y, x);
}

double ArcSin(double x) {
    if (std::isnan(x)) return x;
    if (std::fabs(x) > 1.0) RaiseInvalid();
    // The factored form (1 + x)(1 - x) of 1 - x*x, fed to ArcTan2, gives the angle whose sine is
    // x.
    return ArcTan2(x, std::sqrt((1.0 + x) * (1.0 - x)));
}

double ArcCos(double x) {
    if (std::isnan(x)) return x;
    if (std::fabs(x) > 1.0) RaiseInvalid();
    // The endpoints are answered directly so they come out exact rather than through the square
    // root and ArcTan2.
    if (x == 1.0) return 0.0;
    if (x == -1.0) return kPi;
    return ArcTan2(std::sqrt((1.0 + x) * (1.0 - x)), x);
}

// ---------------------------------------------------------------- angles (degrees)

void ReduceDegrees(double x, double& remainder, double& quotient, int& quarterTurns, bool& exact) {
    // The sine or cosine of an infinite or NaN angle is an invalid operation.
    if (!std::isfinite(x)) RaiseInvalid();
    // A zero angle fills every output and counts as exact.
    if (x == 0.0) {
        remainder = 0.0;
        quotient = 0.0;
        quarterTurns = 0;
        exact = true;
        return;
    }
    bool reduced = false;
    // Huge angles are reduced by the exact FMod first, which is why exact is cleared for them.
    if (std::fabs(x) > 5e13) {
        x = FMod(x, 360.0);
        reduced = true;
    }
    double q = x / 45.0;
    double n = std::floor(q);
    // For x = 100: q = 2.22, n = 2, remainder 10, quarterTurns 1. For x = 135: floor gives 3,
    // bumped to 4, remainder -45. Bumping an odd floor keeps the remainder within -45 .. 45.
    if (std::fmod(n, 2.0) != 0.0) n += 1.0;  // an even count: whole quarter turns
    remainder = x - 45.0 * n;
    quotient = n;
    double m = std::fmod(n, 16.0);
    // fmod keeps the sign of n, so x = -100 (n = -2) gives m = -2, lifted to 14, and quarterTurns
    // 7.
    if (m < 0) m += 16.0;
    quarterTurns = static_cast<int>(m) / 2;
    exact = !reduced && IsWhole(q) && IsWhole(x);
}

double SinDeg(double x) {
    double remainder, quotient;
    int quarterTurns;
    bool exact;
    ReduceDegrees(x, remainder, quotient, quarterTurns, exact);
    double r = remainder * kPiOver180;
    // sin(r + k * 90 degrees) for k = quarterTurns mod 4; SinDeg(90) has remainder 0 and k = 1, so
    // it returns cos(0) = 1 exactly.
    switch (quarterTurns & 3) {
        case 0: return std::sin(r);
        case 1: return std::cos(r);
        case 2: return -std::sin(r);
        default: return -std::cos(r);
    }
}

double CosDeg(double x) {
    double remainder, quotient;
    int quarterTurns;
    bool exact;
    ReduceDegrees(x, remainder, quotient, quarterTurns, exact);
    double r = remainder * kPiOver180;
    // cos(r + k * 90 degrees): k = 1 gives -sin r, 2 gives -cos r, 3 gives sin r.
    switch (quarterTurns & 3) {
        case 0: return std::cos(r);
        case 1: return -std::sin(r);
        case 2: return -std::cos(r);
        default: return std::sin(r);
    }
}

// The degree arc functions divide the radian result by kPiOver180, so they throw where ArcSin and
// ArcCos do.
double ArcTanDeg(double x) { return ArcTan(x) / kPiOver180; }
double ArcSinDeg(double x) { return ArcSin(x) / kPiOver180; }
double ArcCosDeg(double x) { return ArcCos(x) / kPiOver180; }
double RadToDeg(double x) { return x / kPiOver180; }

double NormalizedDegrees(double degrees) {
    // fmod keeps the sign of degrees, so negative results are lifted by 360; adding 0.0 turns -0
    // into +0 under default rounding.
    double value = std::fmod(degrees, 360.0);
    if (value < 0.0) value += 360.0;
    if (value >= 360.0) value = 0.0;
    return value + 0.0;
}

// ---------------------------------------------------------------- exponentials and logarithms

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return x > 0 ? x : 0.0;
    if (x > kMaxExpArg) RaiseOverflow();
    if (x < kMinExpArg) return 0.0;
    // For arguments this small, 1 + x is returned without calling exp.
    if (std::fabs(x) < kTwoToMinus28) return 1.0 + x;
    double r = std::exp(x);
    // Guards results near the upper cutoff that still round to infinity.
    if (!std::isfinite(r)) RaiseOverflow();
    return r;
}

double Exp10(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return x > 0 ? x : 0.0;
    // 10^x at this size is beyond the double range upwards or below the smallest subnormal
    // downwards.
    if (std::fabs(x) >= 324.0) {
        if (x > 0) RaiseOverflow();
        return 0.0;
    }
    // Whole exponents index the table at x + 22: x = 3 reads index 25, 1e+03.
    if (std::fabs(x) <= 22.0 && IsWhole(x)) return kPowersOfTen[static_cast<int>(x) + 22];
    if (std::fabs(x) < 5e-18) return 1.0;
    // Splits 10^x into 2^c * 10^(x - c log10 2). For x = 30.5: c = 101, and the leftover exponent
    // is about 0.096, so Exp(0.221) is about 1.247, and LdExp by 101 gives about 3.16e30.
    double c = std::nearbyint(x * kLog2Of10);
    double m = Exp((x - c * kLog10Of2) * kLn10);
    return LdExp(m, static_cast<int>(c));
}

double Ln(double x) {
    if (std::isnan(x)) return x;
    // Zero is a division by zero, a negative argument an invalid operation.
    if (x == 0.0) RaiseDivByZero();
    if (x < 0.0) RaiseInvalid();
    return std::log(x);
}

double Ln1p(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return x > 0 ? x : std::numeric_limits<double>::quiet_NaN();
    if (x == -1.0) RaiseDivByZero();
    if (x < -1.0) RaiseInvalid();
    // For large |x| the rounding of 1 + x costs little, so plain Ln is used.
    if (std::fabs(x) >= 1.25) return Ln(1.0 + x);
    if (x >= 0.0625 && x <= 0.625) return std::log1p(x);
    // Outside the middle band, ln(u) * x / (u - 1) corrects for the rounding of u = 1 + x; when u
    // rounds to exactly 1, ln(1 + x) is x to working precision.
    double u = 1.0 + x;
    if (u == 1.0) return x;
    return Ln(u) * x / (u - 1.0);
}

double Log10(double x) {
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return x > 0 ? x : std::numeric_limits<double>::quiet_NaN();
    return Ln(x) * kLog10E;
}

double Log10p1(double x) {
    // Small x goes through Ln1p so that the accuracy of 1 + x is not lost.
    if (std::fabs(x) > 0.5) return Log10(1.0 + x);
    return Ln1p(x) * kLog10E;
}

double IntPower(double x, int n) {
    // Negated in 64 bits so that n = -2147483648 does not overflow.
    std::uint64_t count = n < 0 ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(n))
                                : static_cast<std::uint64_t>(n);
    if (n < 0) {
        if (x == 0.0) RaiseDivByZero();
        double p = PowerBySquaring(x, count);
        // x^|n| overflowing only means the reciprocal is tiny: compute it directly.
        if (std::isinf(p)) return PowerBySquaring(1.0 / x, count);
        return 1.0 / p;
    }
    double p = PowerBySquaring(x, count);
    // Only a finite x counts as overflowing; an infinite x gives its power without throwing.
    if (std::isinf(p) && std::isfinite(x)) RaiseOverflow();
    return p;
}

double Power(double x, double y) {
    // Non-finite arguments are answered before any exponent shortcut, so Power(inf, 0) is NaN, not
    // 1.
    if (!std::isfinite(x) || !std::isfinite(y)) return std::numeric_limits<double>::quiet_NaN();
    if (y == 0.0) return 1.0;
    if (x == 0.0) {
        if (y < 0.0) RaiseDivByZero();
        return 0.0;
    }
    if (y == 1.0) return x;
    if (y == -1.0) return 1.0 / x;
    if (y == 0.5) {
        if (x < 0.0) RaiseInvalid();
        return std::sqrt(x);
    }
    if (y == -0.5) {
        if (x < 0.0) RaiseInvalid();
        return 1.0 / std::sqrt(x);
    }
    bool integral = IsWhole(y);
    // Whole exponents below 512 in size go through IntPower: Power(-2, 3) is IntPower(-2, 3) = -8.
    if (integral && std::fabs(y) < 512.0) {
        // IntPower raises only when the true result is beyond the double range.
        return IntPower(x, static_cast<int>(y));
    }
    if (x < 0.0 && !integral) RaiseInvalid();
    // Larger whole exponents use pow on |x| and put the sign back when y is odd: Power(-1, 1001)
    // gives pow(1, 1001) = 1, fmod(1001, 2) = 1, so -1.
    double r = std::pow(std::fabs(x), y);
    if (std::isinf(r)) RaiseOverflow();
    if (x < 0.0 && std::fmod(y, 2.0) != 0.0) r = -r;
    return r;
}

double LdExp(double x, int n) {
    double r = std::ldexp(x, n);
    // An infinite result from a finite x is overflow; an infinite x passes through.
    if (std::isinf(r) && std::isfinite(x)) RaiseOverflow();
    return r;
}

void Frexp(double x, double& mantissa, int& exponent) {
    if (x == 0.0 || !std::isfinite(x)) {
        mantissa = x;
        exponent = 0;
        return;
    }
    mantissa = std::frexp(x, &exponent);
}

std::int32_t ILogb(double x) {
    if (!std::isfinite(x)) return 2147483647;
    if (x == 0.0) return -2147483647;
    return std::ilogb(x);
}

// ---------------------------------------------------------------- rounding and small helpers

void TruncAndFrac(double x, std::int32_t& integerPart, double& fraction) {
    double t = std::trunc(x);
    integerPart = CheckedInt32(t);
    // The fraction keeps the sign of x: -2.75 gives -2 and -0.75.
    fraction = x - t;
}

std::int32_t CeilInt(double x) {
    double t = std::trunc(x);
    // 2.3 truncates to 2 and rounds up to 3; -2.3 truncates to -2 and stays. A NaN fails the
    // comparison and then throws in CheckedInt32.
    if (x - t > 0.0) t += 1.0;
    return CheckedInt32(t);
}

std::int32_t FloorInt(double x) {
    double t = std::trunc(x);
    // -2.3 truncates to -2 and steps down to -3.
    if (x - t < 0.0) t -= 1.0;
    return CheckedInt32(t);
}

double FloorReal(double x) { return std::floor(x); }

double FMod(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return std::numeric_limits<double>::quiet_NaN();
    // Tested before b, so FMod(0, 0) gives 0 with the sign of a instead of throwing.
    if (a == 0.0) return a;
    if (b == 0.0) RaiseDivByZero();
    return std::fmod(a, b);  // exact
}

double CopySign(double a, double b) { return std::copysign(a, b); }

bool IsNaN(double x) { return std::isnan(x); }

double Hypot(double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) RaiseInvalid();
    double p = std::fabs(a);
    double q = std::fabs(b);
    if (q > p) std::swap(p, q);
    if (p == 0.0) return 0.0;
    // Dividing by the larger magnitude keeps the square at most 2: a = 3e200, b = 4e200 gives
    // ratio 0.75 and 4e200 * 1.25 = 5e200, where squaring a and b would overflow.
    double ratio = q / p;
    double r = p * std::sqrt(1.0 + ratio * ratio);
    if (!std::isfinite(r)) RaiseOverflow();
    return r;
}

double Hypot3(double a, double b, double c) {
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c)) RaiseInvalid();
    // The same scaling by the largest of the three magnitudes.
    double m = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (m == 0.0) return 0.0;
    double x = a / m, y = b / m, z = c / m;
    double r = m * std::sqrt(x * x + y * y + z * z);
    if (!std::isfinite(r)) RaiseOverflow();
    return r;
}

// ---------------------------------------------------------------- sums

double PolyEval(double x, std::span<const double> coefficients, int n) {
    // The span length is clamped to the int range before n is cut to it.
    const int length = static_cast<int>(std::min<std::size_t>(coefficients.size(), 0x7fffffff));
    if (n > length) n = length;
    if (n < 1) return 0.0;
    double r = coefficients[n - 1];
    // Horner's rule from the highest coefficient: {1, 2, 3} at x = 2 gives 3, then 8, then 17 = 1
    // + 2*2 + 3*4.
    for (int i = n - 2; i >= 0; --i) r = r * x + coefficients[i];
    if (!std::isfinite(r)) RaiseOverflow();
    return r;
}

double DotProduct(std::span<const double> a, std::span<const double> b, int n) {
    // The count is the shorter span, cut further to n when n is smaller.
    std::size_t count = std::min(a.size(), b.size());
    if (n <= 0) return 0.0;
    if (static_cast<std::size_t>(n) < count) count = static_cast<std::size_t>(n);
    double s = 0.0;
    double e = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        double x = a[i];
        double y = b[i];
        double p = x * y;
        // Multiplying by 2^27 + 1 and subtracting splits x into a high and a low half, each with
        // few enough bits that the partial products below are exact.
        double h = kSplitter * x;
        double xHi = h - (h - x);
        double xLo = x - xHi;
        h = kSplitter * y;
        double yHi = h - (h - y);
        double yLo = y - yHi;
        // The exact rounding error of p = x * y, rebuilt from the split halves.
        double productError = (xLo * yLo) - (((p - xHi * yHi) - xLo * yHi) - xHi * yLo);
        double t = s + p;
        // The exact rounding error of adding p to the running sum.
        double sumError = (s - (t - (t - s))) + (p - (t - s));
        // Both errors are gathered apart from s and added back once at the end.
        e += productError + sumError;
        s = t;
    }
    double r = s + e;
    if (!std::isfinite(r)) RaiseOverflow();
    return r;
}

}  // namespace zb
