#pragma once
// Small dense matrices of doubles (general shapes); epochs; the rotations between the sky
// frames as fixed 3x3 values: B1950 (FK4) and B1975 equatorial to J2000, equatorial to
// galactic, J2000 equatorial to ecliptic; IAU 1976 precession; proper motion components to
// total and position angle. Angles in degrees.
#include <cstdint>
#include <optional>
#include <vector>

#include "vecmat.h"
#include "zb_types.h"

namespace zb {

// Rows of doubles. Rectangular when every row has the first row's length; a column vector
// has n rows of one element.
using RealMatrix = std::vector<std::vector<double>>;

// Epochs of a position; B1950 and B1975 are also the equinoxes of their positions, every later
// epoch is in the J2000 equinox. The numbers are the location's epoch index (the order of the
// epoch names on the location line), so they must not change.
enum class Epoch : std::uint8_t {
    B1950 = 0,
    B1975 = 1,
    J2000 = 2,
    J2014 = 3,
    J2015 = 4,
    J2017 = 5,
    J2015_5 = 6,
    J1991_25 = 7,
};
inline constexpr int kEpochCount = 8;

constexpr int EpochIndex(Epoch epoch) { return static_cast<int>(epoch); }
constexpr bool IsKnownEpoch(Epoch epoch) { return EpochIndex(epoch) < kEpochCount; }
// B1950 and B1975 positions must be turned to the J2000 equinox before they are combined.
constexpr bool HasOlderEquinox(Epoch epoch) { return epoch == Epoch::B1950 || epoch == Epoch::B1975; }

// ---- Matrices ----
// rows x columns, new cells 0; both counts >= 1 (asserted).
void SetMatrixSize(RealMatrix& matrix, int rows, int columns);
// False (matrix unchanged) when the row is outside the matrix or the lengths differ.
bool SetMatrixRow(RealMatrix& matrix, int rowIndex, const RealArray& values);
// Both non-empty and rectangular, and a's column count equals b's row count.
bool MatricesConformable(const RealMatrix& a, const RealMatrix& b);
// a x b for shapes the caller knows to fit (asserted: b has a row for every column of a and
// each of those rows is as long as b's first row).
RealMatrix MatrixMultiply(const RealMatrix& a, const RealMatrix& b);
// a x b after MatricesConformable; on refusal product is empty and the answer False.
bool MultiplyMatrices(const RealMatrix& a, const RealMatrix& b, RealMatrix& product);
// Asserts a non-empty rectangular matrix.
RealMatrix TransposeMatrix(const RealMatrix& m);

// ---- Sky frames ----
// (cos RA cos Dec, sin RA cos Dec, sin Dec).
Vec3 UnitVectorFromRADec(double ra, double dec);
// Asserts 0 <= RA < 360 and -90 <= Dec <= 90; the first column is the unit vector of (RA, Dec),
// the second points east and the third north.
Mat3 PointingMatrix(double ra, double dec);
// Longitude in -180 < lon <= 180, latitude -90 .. 90. A non-finite component throws
// ArithmeticError.
LonLat VectorToLonLat(const Vec3& v);
// Rows (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a).
Mat3 RotationAboutX(double angle);
// Rotates (RA, Dec) by m; longitude in 0 <= lon < 360. Nothing unless 0 <= RA < 360 and
// -90 <= Dec <= 90.
std::optional<LonLat> ConvertCoordinates(double ra, double dec, const Mat3& m);
// The same rotation without checks; longitude in -180 < lon <= 180.
LonLat ConvertCoordinatesUnchecked(double ra, double dec, const Mat3& m);

// Builds the fixed frame matrices; called once at start-up (later calls do nothing). The
// accessors below build them too if start-up has not yet done so.
void InitSkyFrameMatrices();
const Mat3& B1950ToJ2000Matrix();
const Mat3& B1950ToGalacticMatrix();
const Mat3& J2000ToGalacticMatrix();
const Mat3& J2000ToB1975Matrix();
const Mat3& B1975ToJ2000Matrix();
const Mat3& B1975ToGalacticMatrix();
const Mat3& J2000ToEclipticMatrix();
// Galactic rotation of a position of that epoch: B1950 and B1975 have their own, every other
// epoch is in the J2000 equinox.
const Mat3& GalacticMatrixFor(Epoch epoch);
// B1950 or B1975 to J2000; any other epoch is asserted against (J2000 needs no rotation).
const Mat3& ToJ2000MatrixFor(Epoch epoch);

// ---- Precession (IAU 1976) ----
struct PrecessionAngleSet {
    double zeta = 0.0;
    double z = 0.0;
    double theta = 0.0;
};
// Angles in degrees for the given number of Julian years from J2000 (negative to the past).
PrecessionAngleSet PrecessionAngles(double years);
Mat3 PrecessionMatrixFromAngles(const PrecessionAngleSet& angles);
// Rotation from J2000 to the mean equinox that many Julian years later.
Mat3 PrecessionMatrix(double years);

// ---- Proper motion ----
struct PolarMotion {
    double total = 0.0;
    double positionAngle = 0.0;  // degrees from north through east, 0 <= angle < 360
};
PolarMotion ProperMotionToPolar(double north, double east);

}  // namespace zb
