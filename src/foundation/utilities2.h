#pragma once
// Small dense matrices of doubles and the rotations between the sky frames: B1950 (FK4) and
// B1975 equatorial to J2000, equatorial to galactic, J2000 equatorial to ecliptic; IAU 1976
// precession; proper motion components to total and position angle. Angles in degrees.
#include <vector>

#include "zb_types.h"

namespace zb {

// Rows of doubles. Rectangular when every row has the first row's length; a column vector
// has n rows of one element.
using RealMatrix = std::vector<std::vector<double>>;

// Equinox codes, shared with the location's epoch index: any code other than these is J2000.
inline constexpr int kEquinoxB1950 = 0;
inline constexpr int kEquinoxB1975 = 1;
inline constexpr int kEquinoxJ2000 = 2;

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
// Column vector (cos RA cos Dec, sin RA cos Dec, sin Dec).
RealMatrix UnitVectorFromRADec(double ra, double dec);
// Asserts 0 <= RA < 360 and -90 <= Dec <= 90; the first column is the unit vector of (RA, Dec).
RealMatrix PointingMatrix(double ra, double dec);
// False unless v is a 3 x 1 column. Longitude in -180 < lon <= 180, latitude -90 .. 90.
bool VectorToLonLat(const RealMatrix& v, double& longitude, double& latitude);
// Rows (1, 0, 0), (0, cos a, sin a), (0, -sin a, cos a).
RealMatrix RotationAboutX(double angle);
// Rotates (RA, Dec) by the 3x3 matrix m; longitude in 0 <= lon < 360. False (outputs untouched)
// unless 0 <= RA < 360, -90 <= Dec <= 90 and m is 3x3.
bool ConvertCoordinates(double ra, double dec, const RealMatrix& m, double& longitude,
                        double& latitude);
// The same rotation without checks; longitude in -180 < lon <= 180.
void ConvertCoordinatesUnchecked(double ra, double dec, const RealMatrix& m, double& longitude,
                                 double& latitude);

// Builds the fixed frame matrices; called once at start-up (later calls do nothing). The
// accessors below build them too if start-up has not yet done so.
void InitSkyFrameMatrices();
const RealMatrix& B1950ToJ2000Matrix();
const RealMatrix& B1950ToGalacticMatrix();
const RealMatrix& J2000ToGalacticMatrix();
const RealMatrix& J2000ToB1975Matrix();
const RealMatrix& B1975ToJ2000Matrix();
const RealMatrix& B1975ToGalacticMatrix();
const RealMatrix& J2000ToEclipticMatrix();
// 0: B1950, 1: B1975, other: J2000 to galactic.
const RealMatrix& GalacticMatrixFor(int equinox);
// 0: B1950, 1: B1975 to J2000; any other code is asserted against (J2000 needs no rotation).
const RealMatrix& ToJ2000MatrixFor(int equinox);

// ---- Precession (IAU 1976) ----
// Angles in degrees for the given number of Julian years from J2000 (negative to the past).
void PrecessionAngles(double years, double& zeta, double& z, double& theta);
RealMatrix PrecessionMatrixFromAngles(double zeta, double z, double theta);
// Rotation from J2000 to the mean equinox that many Julian years later.
RealMatrix PrecessionMatrix(double years);

// ---- Proper motion ----
// Total motion and position angle (from north through east, 0 <= angle < 360).
void ProperMotionToPolar(double north, double east, double& total, double& positionAngle);

}  // namespace zb
