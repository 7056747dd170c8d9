#pragma once
// The program's own double-precision maths.
//
// Angles are radians unless the name says degrees. Where a hardware trap would have fired
// (overflow, division by zero, invalid operation such as the square root or logarithm of a
// negative number) these functions throw zb::ArithmeticError. NaN and infinite arguments
// that a function tests for give the values documented below without throwing.
#include <cstdint>
#include <span>

namespace zb {

inline constexpr double kPiOver180 = 0.017453292519943295;
inline constexpr double kLog10E = 0.4342944819032518;
inline constexpr double kLn10 = 2.302585092994046;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kPi = 3.141592653589793;
inline constexpr double kMaxDouble = 1.7976931348623157e308;

// ---- Angles (radians) ----
// NaN -> NaN; |x| > 2e16 -> +-pi/2; |x| < 1e-8 -> x.
double ArcTan(double x);
// Quadrant-correct arctangent of y/x. NaN arguments come back unchanged; y = 0 keeps its
// signed zero for x of positive sign and gives +-pi for x of negative sign (-0 included);
// x = 0 gives +-pi/2; infinities give the IEEE values.
double ArcTan2(double y, double x);
// |x| > 1 throws; NaN -> NaN; ArcCos(1) = 0 and ArcCos(-1) = pi exactly.
double ArcSin(double x);
double ArcCos(double x);

// ---- Angles (degrees) ----
// Splits x into remainder (-45 .. 45) + 45 * quotient, quotient an even whole number.
// quarterTurns = (quotient / 2) mod 8, never negative. exact is set when x and x / 45 are
// both whole. Beyond 5e13 in magnitude x is first reduced modulo 360 and exact is cleared.
void ReduceDegrees(double x, double& remainder, double& quotient, int& quarterTurns, bool& exact);
// Exactly 0, 1 or -1 at multiples of 90 degrees.
double SinDeg(double x);
double CosDeg(double x);
double ArcTanDeg(double x);
double ArcSinDeg(double x);  // |x| > 1 throws
double ArcCosDeg(double x);  // |x| > 1 throws
double RadToDeg(double x);
// Brought into 0 <= x < 360 (a tiny negative angle, which plus 360 rounds to 360, gives 0;
// -0 gives +0). NaN and infinities give NaN.
double NormalizedDegrees(double degrees);

// ---- Exponentials and logarithms ----
// NaN -> NaN; +inf -> +inf; -inf -> 0; x > 709.78... throws (overflow); x < -745.13... -> 0.
double Exp(double x);
// 10^x; exact for whole |x| <= 22; |x| >= 324 throws for x > 0 and gives 0 for x < 0.
double Exp10(double x);
// Natural logarithm: 0 and negative arguments throw.
double Ln(double x);
// ln(1 + x): NaN and -inf -> NaN; +inf -> +inf; x <= -1 throws.
double Ln1p(double x);
// NaN and -inf -> NaN; +inf -> +inf; 0 and negative arguments throw.
double Log10(double x);
// log10(1 + x).
double Log10p1(double x);
// x^y. A NaN or infinite argument gives NaN. 0 to a negative power, a negative x with a
// non-integral y, and results beyond the double range throw.
double Power(double x, double y);
// x^n by repeated squaring; a negative n gives the reciprocal. Overflow and 0^negative throw.
double IntPower(double x, int n);
// x * 2^n; throws beyond the double range, gives subnormals and then 0 below it.
double LdExp(double x, int n);
// x = mantissa * 2^exponent, 0.5 <= |mantissa| < 1; 0, infinities and NaN come back with 0.
void Frexp(double x, double& mantissa, int& exponent);
// Binary exponent; 2147483647 for infinities and NaN, -2147483647 for 0.
std::int32_t ILogb(double x);

// ---- Rounding and small helpers ----
// Whole part and fraction. A value outside the Int32 range (or NaN) throws.
void TruncAndFrac(double x, std::int32_t& integerPart, double& fraction);
std::int32_t CeilInt(double x);   // throws outside the Int32 range
std::int32_t FloorInt(double x);  // throws outside the Int32 range
double FloorReal(double x);
// Remainder of a / b with the sign of a, exact. NaN/infinite argument -> NaN; a = 0 -> 0;
// b = 0 (a not 0) throws.
double FMod(double a, double b);
double CopySign(double a, double b);
bool IsNaN(double x);
double Hypot(double a, double b);
double Hypot3(double a, double b, double c);

// ---- Sums ----
// c[0] + c[1] x + ... + c[n-1] x^(n-1) (ascending coefficients, Horner's rule).
// n is cut to the array length; n < 1 gives 0.
double PolyEval(double x, std::span<const double> coefficients, int n);
// Sum of a[i] * b[i] over the first n terms (n cut to both lengths), compensated so that the
// result is as accurate as if computed in twice the working precision.
double DotProduct(std::span<const double> a, std::span<const double> b, int n);

}  // namespace zb
