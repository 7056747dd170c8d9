/*
 * Dense RealMatrix routines check shapes either by returning false or by assertion; alongside them
 * sit the fixed sky-frame rotations. The frame matrices live in one function-local static
 * SkyFrames built on first use, so InitSkyFrameMatrices and every accessor share it and the
 * precession-derived B1975 rotations are computed once. A coordinate conversion takes RA and Dec
 * to a unit vector, rotates it by a 3x3 matrix and reads it back with VectorToLonLat;
 * ConvertCoordinates adds range checks and moves longitude into 0 .. 360.
 */
#include "utilities2.h"

#include <algorithm>
#include <cmath>

#include "mathlib.h"
#include "zb_errors.h"

namespace zb {

namespace {

// The assertions of this unit carry fixed line numbers, so that a message names the same
// place whatever the layout of this file.
void Require(bool condition, int line) {
    if (!condition) FailAssertion(__FILE__, line);
}

bool IsRectangular(const RealMatrix& m) {
    // An empty matrix has no first row to measure, so it counts as not rectangular.
    if (m.empty()) return false;
    const std::size_t width = m[0].size();
    return std::all_of(m.begin(), m.end(), [width](const auto& row) { return row.size() == width; });
}

// Members are built in declaration order, and the B1975 rotations read j2000ToB1975 and
// j2000ToGalactic, so those two must stay declared above them.
struct SkyFrames {
    Mat3 b1950ToJ2000{{Vec3{0.9999256794956877, -0.0111814832204662, -0.0048590038153592},
                       Vec3{0.0111814832391717, 0.9999374848933135, -0.0000271625947142},
                       Vec3{0.0048590037723143, -0.000027170293744, 0.9999881946023742}}};
    Mat3 b1950ToGalactic{{Vec3{-0.06698873941, -0.87275576585, -0.483538914637},
                          Vec3{0.492728466081, -0.45034695802, 0.744584633279},
                          Vec3{-0.867600811149, -0.188374601732, 0.460199784785}}};
    Mat3 j2000ToGalactic{{Vec3{-0.05487553939, -0.873437104725, -0.483834991775},
                          Vec3{0.494109453633, -0.444829594298, 0.746982248696},
                          Vec3{-0.867666135681, -0.198076389622, 0.455983794523}}};
    // B1975.0 lies 25.0007446954141 Julian years before J2000.
    Mat3 j2000ToB1975 = PrecessionMatrix(-25.0007446954141);
    // The precession matrix is a rotation, so its transpose is its inverse and takes B1975 back to
    // J2000.
    Mat3 b1975ToJ2000 = Transpose(j2000ToB1975);
    Mat3 b1975ToGalactic = j2000ToGalactic * b1975ToJ2000;
    // Mean obliquity of the ecliptic at J2000.
    Mat3 j2000ToEcliptic = RotationAboutX(23.4392808333333);
};

const SkyFrames& Frames() {
    // Built once, on the first call; C++ makes that first construction thread-safe.
    static const SkyFrames frames;
    return frames;
}

}  // namespace

// ---------------------------------------------------------------- matrices

void SetMatrixSize(RealMatrix& matrix, int rows, int columns) {
    Require(rows >= 1, 190);
    Require(columns >= 1, 191);
    // resize keeps existing cells and drops rows or columns beyond the new size; only cells added
    // by growing get 0.
    matrix.resize(static_cast<std::size_t>(rows));
    for (auto& row : matrix) row.resize(static_cast<std::size_t>(columns), 0.0);
}

bool SetMatrixRow(RealMatrix& matrix, int rowIndex, const RealArray& values) {
    // The sign test comes before the cast, so a negative index cannot wrap to a huge size.
    if (rowIndex < 0 || static_cast<std::size_t>(rowIndex) >= matrix.size()) return false;
    auto& row = matrix[static_cast<std::size_t>(rowIndex)];
    if (row.size() != values.size()) return false;
    std::copy(values.begin(), values.end(), row.begin());
    return true;
}

bool MatricesConformable(const RealMatrix& a, const RealMatrix& b) {
    return IsRectangular(a) && IsRectangular(b) && a[0].size() == b.size();
}

RealMatrix MatrixMultiply(const RealMatrix& a, const RealMatrix& b) {
    ZB_ASSERT(!b.empty());
    const std::size_t columns = b[0].size();
    // The result has a's row count and b's first-row width: 2x3 times 3x2 gives 2x2.
    RealMatrix c(a.size(), std::vector<double>(columns, 0.0));
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Reading past b would be undefined: a row of a longer than b is a caller's error.
        ZB_ASSERT(a[i].size() <= b.size());
        for (std::size_t j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < a[i].size(); ++k) {
                ZB_ASSERT(b[k].size() >= columns);
                sum += a[i][k] * b[k][j];
            }
            c[i][j] = sum;
        }
    }
    return c;
}

bool MultiplyMatrices(const RealMatrix& a, const RealMatrix& b, RealMatrix& product) {
    if (!MatricesConformable(a, b)) {
        product.clear();
        return false;
    }
    product = MatrixMultiply(a, b);
    return true;
}

RealMatrix TransposeMatrix(const RealMatrix& m) {
    Require(!m.empty(), 157);
    const std::size_t columns = m[0].size();
    Require(columns >= 1, 159);
    for (const auto& row : m) Require(row.size() == columns, 162);
    // A 2x3 matrix gives 3x2, with t[j][i] = m[i][j].
    RealMatrix t(columns, std::vector<double>(m.size(), 0.0));
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t j = 0; j < columns; ++j) t[j][i] = m[i][j];
    return t;
}

// ---------------------------------------------------------------- sky frames

Vec3 UnitVectorFromRADec(double ra, double dec) {
    const double cosDec = CosDeg(dec);
    return Vec3{CosDeg(ra) * cosDec, SinDeg(ra) * cosDec, SinDeg(dec)};
}

Mat3 PointingMatrix(double ra, double dec) {
    Require(ra >= 0.0, 243);
    Require(ra < 360.0, 244);
    Require(dec >= -90.0, 245);
    Require(dec <= 90.0, 246);
    const double sinRA = SinDeg(ra), cosRA = CosDeg(ra);
    const double sinDec = SinDeg(dec), cosDec = CosDeg(dec);
    // At RA 0, Dec 0 this is the identity: the pointing is x, east is y and north is z.
    return Mat3{{Vec3{cosRA * cosDec, -sinRA, -cosRA * sinDec},
                 Vec3{sinRA * cosDec, cosRA, -sinRA * sinDec},
                 Vec3{sinDec, 0.0, cosDec}}};
}

LonLat VectorToLonLat(const Vec3& v) {
    // v is taken to be a unit vector: z is used as the sine of the latitude and is never divided
    // by the length of v.
    const double x = v.X(), y = v.Y(), z = v.Z();
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        throw ArithmeticError("Invalid floating point operation");
    // A rotation by rounded matrix values can leave |z| a hair above 1 near the poles.
    const double latitude = ArcSinDeg(std::clamp(z, -1.0, 1.0));
    double lon = RadToDeg(ArcTan2(y, x));
    // A longitude of exactly -180 is folded to 180, the same direction, so the range stays -180 <
    // lon <= 180.
    if (lon <= -180.0) lon = 180.0;
    return LonLat{lon, latitude};
}

Mat3 RotationAboutX(double angle) {
    const double s = SinDeg(angle), c = CosDeg(angle);
    return Mat3{{Vec3{1.0, 0.0, 0.0}, Vec3{0.0, c, s}, Vec3{0.0, -s, c}}};
}

std::optional<LonLat> ConvertCoordinates(double ra, double dec, const Mat3& m) {
    // The ranges are written negated, so a NaN RA or Dec is refused too, as are RA 360 and Dec 91.
    if (!(ra >= 0.0 && ra < 360.0) || !(dec >= -90.0 && dec <= 90.0)) return std::nullopt;
    LonLat result = VectorToLonLat(m * UnitVectorFromRADec(ra, dec));
    // A negative longitude moves up by a full turn: -90 becomes 270.
    if (result.longitude < 0.0) result.longitude += 360.0;
    // A tiny negative longitude plus 360 rounds to 360 itself.
    if (result.longitude >= 360.0) result.longitude = 0.0;
    return result;
}

LonLat ConvertCoordinatesUnchecked(double ra, double dec, const Mat3& m) {
    return VectorToLonLat(m * UnitVectorFromRADec(ra, dec));
}

// Calling Frames builds the static now; later calls only return it.
void InitSkyFrameMatrices() { Frames(); }

const Mat3& B1950ToJ2000Matrix() { return Frames().b1950ToJ2000; }
const Mat3& B1950ToGalacticMatrix() { return Frames().b1950ToGalactic; }
const Mat3& J2000ToGalacticMatrix() { return Frames().j2000ToGalactic; }
const Mat3& J2000ToB1975Matrix() { return Frames().j2000ToB1975; }
const Mat3& B1975ToJ2000Matrix() { return Frames().b1975ToJ2000; }
const Mat3& B1975ToGalacticMatrix() { return Frames().b1975ToGalactic; }
const Mat3& J2000ToEclipticMatrix() { return Frames().j2000ToEcliptic; }

const Mat3& GalacticMatrixFor(Epoch epoch) {
    if (epoch == Epoch::B1950) return Frames().b1950ToGalactic;
    if (epoch == Epoch::B1975) return Frames().b1975ToGalactic;
    // Every epoch from J2000 on, including J2014 and J2015_5, uses the J2000 rotation.
    return Frames().j2000ToGalactic;
}

const Mat3& ToJ2000MatrixFor(Epoch epoch) {
    if (epoch == Epoch::B1950) return Frames().b1950ToJ2000;
    // Any epoch other than the two older equinoxes fails this assertion, J2000 included.
    Require(epoch == Epoch::B1975, 456);
    return Frames().b1975ToJ2000;
}

// ---------------------------------------------------------------- precession

PrecessionAngleSet PrecessionAngles(double years) {
    static constexpr double kZeta[4] = {0.0, 2306.2181, 0.30188, 0.017998};
    static constexpr double kZ[4] = {0.0, 2306.2181, 1.09468, 0.018203};
    static constexpr double kTheta[4] = {0.0, 2004.3109, -0.42665, -0.041833};
    // t is in Julian centuries, so -25 years gives t -0.25; each polynomial sum is divided by 3600
    // to give degrees.
    const double t = years / 100.0;
    return PrecessionAngleSet{PolyEval(t, kZeta, 4) / 3600.0, PolyEval(t, kZ, 4) / 3600.0,
                              PolyEval(t, kTheta, 4) / 3600.0};
}

Mat3 PrecessionMatrixFromAngles(const PrecessionAngleSet& angles) {
    const double sinZeta = SinDeg(angles.zeta), cosZeta = CosDeg(angles.zeta);
    const double sinZ = SinDeg(angles.z), cosZ = CosDeg(angles.z);
    const double sinTheta = SinDeg(angles.theta), cosTheta = CosDeg(angles.theta);
    // All three angles at zero give the identity matrix.
    return Mat3{{Vec3{cosZ * cosTheta * cosZeta - sinZ * sinZeta, -cosZ * cosTheta * sinZeta - sinZ * cosZeta,
                      -cosZ * sinTheta},
                 Vec3{sinZ * cosTheta * cosZeta + cosZ * sinZeta, cosZ * cosZeta - sinZ * cosTheta * sinZeta,
                      -sinZ * sinTheta},
                 Vec3{sinTheta * cosZeta, -sinTheta * sinZeta, cosTheta}}};
}

Mat3 PrecessionMatrix(double years) { return PrecessionMatrixFromAngles(PrecessionAngles(years)); }

// ---------------------------------------------------------------- proper motion

PolarMotion ProperMotionToPolar(double north, double east) {
    // Pure north or south motion, and no motion at all, skip the division: (0, 0) gives total 0 at
    // angle 0, and north -2 gives 2 at 180.
    if (east == 0.0) return PolarMotion{std::fabs(north), north >= 0.0 ? 0.0 : 180.0};
    if (north == 0.0) return PolarMotion{std::fabs(east), east > 0.0 ? 90.0 : 270.0};
    const double d = ArcTanDeg(north / east);
    // d lies between -90 and 90, so eastward motion lands between 0 and 180 and westward motion
    // between 180 and 360: north 1, east 1 gives 45; north -1, east 1 gives 135; north 1, east -1
    // gives 315.
    return PolarMotion{Hypot(north, east), east > 0.0 ? 90.0 - d : 270.0 - d};
}

}  // namespace zb
