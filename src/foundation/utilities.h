#pragma once
// Fixed-point numbers (Int64 ten-thousandths) and the small numeric routines built on them:
// conversions to and from double, rounding to 0.0001 and 0.01, ranges as midpoint and spread,
// bin tables from midpoints, bin search and table interpolation.
// Every routine is a pure function: safe to call from any thread.
// Overflow of the 64-bit arithmetic and non-finite doubles throw ArithmeticError.
#include <cstdint>
#include <span>

#include "zb_types.h"

namespace zb {

// ---- Checked 64-bit arithmetic (overflow throws ArithmeticError) ------------------------

Fixed4 CheckedAdd(Fixed4 a, Fixed4 b);
Fixed4 CheckedSub(Fixed4 a, Fixed4 b);
Fixed4 CheckedMul(Fixed4 a, Fixed4 b);

// ---- Conversions ------------------------------------------------------------------------

// x * 10000, the product taken in double, rounded to the nearest integer with an exact half to
// the even neighbour. A non-finite product or a result beyond Int64 throws ArithmeticError.
Fixed4 RealToFixed(double x);
// v / 10000 as a double.
double FixedToReal(Fixed4 v);
// RoundToHundredth(RealToFixed(x)).
Fixed4 RealToFixedHundredth(double x);

// ---- Rounding -------------------------------------------------------------------------

// v / 2; an odd v goes towards plus infinity when roundUp is set, else to the even neighbour
// (5 -> 3 or 2, -3 -> -1 or -2, 3 -> 2 either way).
Fixed4 HalveRounded(Fixed4 v, bool roundUp);
// round(a / b * 10000) computed in double, half to even. b = 0 throws ArithmeticError.
Fixed4 FixedRatio(std::int64_t a, std::int64_t b);
// round(a / b) computed in double, half to even. b = 0 throws ArithmeticError.
std::int64_t RoundedDivide(std::int64_t a, std::int32_t b);
// |v|; the most negative Int64 throws ArithmeticError.
std::int64_t AbsInt64(std::int64_t v);
// To a multiple of 100 (0.01); a remainder of exactly +50 or -50 goes towards plus infinity.
Fixed4 RoundToHundredth(Fixed4 v);
// Away from zero to the next multiple of 100; multiples of 100 stay.
Fixed4 RoundAwayToHundredth(Fixed4 v);
// True when v is a multiple of 1000 (0.1).
bool IsWholeTenth(Fixed4 v);

// A range lo .. hi as a midpoint rounded to 0.01 and a spread rounded away to 0.01.
// False (outputs untouched) when hi < lo.
bool RangeMidAndSpread(Fixed4 lo, Fixed4 hi, Fixed4& mid, Fixed4& spread);

// ---- Bin tables -----------------------------------------------------------------------

// bounds[0] = HalveRounded(start + values[0], true), bounds[i] = HalveRounded(values[i-1] +
// values[i], true). The spans must have the same length (asserted).
void BuildMidpoints(Fixed4 start, std::span<const Fixed4> values, std::span<Fixed4> bounds);
// As BuildMidpoints, plus bounds[n] = HalveRounded(end + values[n-1], true). bounds must be one
// longer than values, and values must not be empty (asserted).
void BuildMidpointsWithEnds(Fixed4 start, Fixed4 end, std::span<const Fixed4> values, std::span<Fixed4> bounds);
// -1 below bounds[0]; otherwise the largest i with bounds[i] <= value (bounds ascending,
// not empty: asserted).
int FindBin(Fixed4 value, std::span<const Fixed4> bounds);
// Linear interpolation at a fractional index 0 <= x < table size (asserted): table[i] exactly
// at a whole x, else towards table[i+1], or towards pastEnd beyond the last entry.
double InterpolateAtIndex(double x, std::span<const double> table, double pastEnd);

}  // namespace zb
