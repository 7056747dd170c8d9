/*
 * Tests the matrix and sky-frame routines from utilities2.h: resizable RealMatrix helpers, fixed
 * Mat3 and Vec3 arithmetic, pointing and axis rotations, RA/Dec conversion through a frame matrix
 * into longitude and latitude, galactic, ecliptic and precession matrices, epoch-to-matrix lookup
 * and the polar form of proper motion. Expected values are worked by hand or are reference
 * positions, checked within stated tolerances. Failed assertions are checked through
 * AssertionLine, which pins both the reporting unit and the location it reports, so moving an
 * assertion inside utilities2 changes those expectations. The galactic-agreement test calls
 * InitSkyFrameMatrices before it reads the J2000-to-B1975 matrix.
 */
#include "utilities2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "zb_errors.h"

namespace {

using zb::RealMatrix;

// One arcsecond in degrees, about 2.78e-4, used as the tolerance for precessed positions.
constexpr double kArcsecond = 1.0 / 3600.0;

// The line of the assertion a call stops with, or -1 when it does not stop.
int AssertionLine(const std::function<void()>& call) {
    // A thrown AssertionFailure from another unit still returns its location, but the EXPECT
    // records a failure. Other exception types are not caught, so they fail the calling test. The
    // -1 result can never match a real location.
    try {
        call();
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "utilities2");
        return e.Line();
    }
    return -1;
}

// ---------------------------------------------------------------- matrices

TEST(Utilities2Matrix, SetMatrixSizeKeepsCellsAndZeroesNewOnes) {
    // Growing keeps the old top-left cells and fills the new ones with zero, and shrinking drops
    // the trailing rows and columns. A zero row or column count asserts, and the final check shows
    // that the two refused calls left the matrix as it was.
    RealMatrix m = {{1, 2}, {3, 4}};
    zb::SetMatrixSize(m, 3, 3);
    EXPECT_EQ(m, (RealMatrix{{1, 2, 0}, {3, 4, 0}, {0, 0, 0}}));
    zb::SetMatrixSize(m, 1, 2);
    EXPECT_EQ(m, (RealMatrix{{1, 2}}));
    EXPECT_EQ(AssertionLine([&] { zb::SetMatrixSize(m, 0, 3); }), 190);
    EXPECT_EQ(AssertionLine([&] { zb::SetMatrixSize(m, 3, 0); }), 191);
    EXPECT_EQ(m, (RealMatrix{{1, 2}}));
}

// The row index must lie in [0, 2) and the values must match the column count of 3. A refused call
// must return false and leave every cell unchanged, while an accepted one replaces exactly one
// row.
TEST(Utilities2Matrix, SetMatrixRowRefusesBadIndexOrLength) {
    struct Case {
        int row;
        zb::RealArray values;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {0, {7, 8, 9}, true}, {1, {7, 8, 9}, true}, {2, {7, 8, 9}, false},
        {-1, {7, 8, 9}, false}, {0, {7, 8}, false}, {0, {7, 8, 9, 10}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Each case starts from a fresh copy so an accepted write cannot leak into the next case.
        RealMatrix m = {{1, 2, 3}, {4, 5, 6}};
        RealMatrix expected = m;
        if (c.accepted) expected[c.row] = c.values;
        EXPECT_EQ(zb::SetMatrixRow(m, c.row, c.values), c.accepted);
        EXPECT_EQ(m, expected);
    }
}

// Conformable means both matrices are non-empty, every row on each side has the same length, and
// the left column count equals the right row count. A ragged matrix on either side is refused even
// when its first row would fit.
TEST(Utilities2Matrix, Conformability) {
    const RealMatrix a23 = {{1, 2, 3}, {4, 5, 6}};
    const RealMatrix b32 = {{1, 2}, {3, 4}, {5, 6}};
    const RealMatrix ragged = {{1, 2}, {3}, {5, 6}};
    struct Case {
        const char* name;
        RealMatrix a, b;
        bool conformable;
    };
    const std::vector<Case> cases = {
        {"2x3 by 3x2", a23, b32, true},    {"3x2 by 2x3", b32, a23, true},
        {"2x3 by 2x3", a23, a23, false},   {"empty left", {}, b32, false},
        {"empty right", a23, {}, false},   {"ragged right", a23, ragged, false},
        {"ragged left", RealMatrix{{1, 2, 3}, {4, 5}}, b32, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zb::MatricesConformable(c.a, c.b), c.conformable);
    }
}

TEST(Utilities2Matrix, MultiplyAndTranspose) {
    const RealMatrix a = {{1, 2, 3}, {4, 5, 6}};
    const RealMatrix b = {{7, 8}, {9, 10}, {11, 12}};
    RealMatrix c = {{99}};
    // The result replaces whatever c held before, here {{99}}. For example, 58 = 1*7 + 2*9 + 3*11.
    ASSERT_TRUE(zb::MultiplyMatrices(a, b, c));
    EXPECT_EQ(c, (RealMatrix{{58, 64}, {139, 154}}));
    // The returned form gives a 3x3 result from 3x2 times 2x3. For example, 39 = 7*1 + 8*4.
    EXPECT_EQ(zb::MatrixMultiply(b, a), (RealMatrix{{39, 54, 69}, {49, 68, 87}, {59, 82, 105}}));

    // A refused product reports false and leaves c empty rather than holding a stale result.
    EXPECT_FALSE(zb::MultiplyMatrices(a, a, c));
    EXPECT_TRUE(c.empty());

    EXPECT_EQ(zb::TransposeMatrix(a), (RealMatrix{{1, 4}, {2, 5}, {3, 6}}));
    // Transposing twice must return the exact original.
    EXPECT_EQ(zb::TransposeMatrix(zb::TransposeMatrix(b)), b);
}

// The returning form has no failure result, so shape errors stop with an AssertionFailure: a
// column count that differs from the row count, an empty right side, or ragged rows.
TEST(Utilities2Matrix, UncheckedMultiplyStopsInsteadOfReadingPastTheMatrix) {
    const RealMatrix a = {{1, 2, 3}};
    const RealMatrix b = {{1}, {2}};
    EXPECT_THROW(zb::MatrixMultiply(a, b), zb::AssertionFailure);
    EXPECT_THROW(zb::MatrixMultiply(a, RealMatrix{}), zb::AssertionFailure);
    EXPECT_THROW(zb::MatrixMultiply(a, RealMatrix{{1, 2}, {3}, {4, 5}}), zb::AssertionFailure);
}

TEST(Utilities2Matrix, TransposeAssertions) {
    // Three separate assertions tell apart an empty matrix, rows with no columns, and rows of
    // unequal length.
    EXPECT_EQ(AssertionLine([] { zb::TransposeMatrix(RealMatrix{}); }), 157);
    EXPECT_EQ(AssertionLine([] { zb::TransposeMatrix(RealMatrix{{}, {}}); }), 159);
    EXPECT_EQ(AssertionLine([] { zb::TransposeMatrix(RealMatrix{{1, 2}, {3}}); }), 162);
}

// ---------------------------------------------------------------- fixed 3x3 values

void ExpectMat3Near(const zb::Mat3& actual, const zb::Mat3& expected, double tolerance) {
    // Each cell is checked on its own so that a failure names the cell.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_NEAR(actual[i][j], expected[i][j], tolerance) << "cell " << i << "," << j;
}

// Identity() must be constexpr for this constant to compile.
constexpr zb::Mat3 kIdentity3 = zb::Mat3::Identity();

TEST(Utilities2Mat3, ProductsAndTranspose) {
    // Worked by hand: rows of a times columns of b.
    const zb::Mat3 a{{zb::Vec3{1, 2, 3}, zb::Vec3{4, 5, 6}, zb::Vec3{7, 8, 10}}};
    const zb::Mat3 b{{zb::Vec3{2, 0, 1}, zb::Vec3{1, 3, 0}, zb::Vec3{0, 1, 4}}};
    // For example, cell (0,0) is 1*2 + 2*1 + 3*0 = 4 and cell (2,2) is 7*1 + 8*0 + 10*4 = 47. The
    // vector product's first entry is 1 - 2 + 6 = 5.
    EXPECT_EQ(a * b, (zb::Mat3{{zb::Vec3{4, 9, 13}, zb::Vec3{13, 21, 28}, zb::Vec3{22, 34, 47}}}));
    EXPECT_EQ((a * zb::Vec3{1, -1, 2}), (zb::Vec3{5, 11, 19}));
    EXPECT_EQ(zb::Transpose(a), (zb::Mat3{{zb::Vec3{1, 4, 7}, zb::Vec3{2, 5, 8}, zb::Vec3{3, 6, 10}}}));
    EXPECT_EQ(a * kIdentity3, a);
    EXPECT_EQ(kIdentity3 * a, a);
    // A zero is +0 whatever the signs of the products, as in the general matrix product.
    EXPECT_FALSE(std::signbit((kIdentity3 * zb::Vec3{-0.0, 0.0, 0.0})[0]));
}

TEST(Utilities2Mat3, SameBitsAsTheGeneralProduct) {
    // The fixed product and the general one must agree exactly, so that a rotation gives the
    // same position whichever way it is computed.
    const zb::Mat3& g = zb::J2000ToGalacticMatrix();
    // Both fixed matrices are copied into general matrices, and EXPECT_EQ rather than a tolerance
    // demands bit-identical cells, so both products must sum their terms in the same order. The
    // stored B1975 galactic matrix must also equal g * p bit for bit.
    const zb::Mat3& p = zb::B1975ToJ2000Matrix();
    RealMatrix gr(3, std::vector<double>(3)), pr(3, std::vector<double>(3));
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            gr[i][j] = g[i][j];
            pr[i][j] = p[i][j];
        }
    const RealMatrix general = zb::MatrixMultiply(gr, pr);
    const zb::Mat3 fixed = g * p;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(fixed[i][j], general[i][j]) << i << "," << j;
    EXPECT_EQ(zb::B1975ToGalacticMatrix(), fixed);
}

// ---------------------------------------------------------------- vectors and rotations

// The sky-frame routines take fixed 3-vectors and 3x3 matrices only: a wrongly shaped
// argument cannot be passed at all.
template <class M>
constexpr bool kConvertTakes = requires(const M& m) { zb::ConvertCoordinates(1.0, 2.0, m); };
template <class V>
constexpr bool kToLonLatTakes = requires(const V& v) { zb::VectorToLonLat(v); };
// These checks fail the build, not a test, if an overload taking RealMatrix is ever accepted by
// either routine.
static_assert(kConvertTakes<zb::Mat3> && !kConvertTakes<RealMatrix>);
static_assert(kToLonLatTakes<zb::Vec3> && !kToLonLatTakes<RealMatrix>);

TEST(Utilities2Frames, PointingMatrixIsARotationWhoseFirstColumnIsThePosition) {
    // The cases include both poles, where RA is arbitrary, and an RA just below 360. The first
    // column must equal the unit vector, and p times its transpose near identity shows the matrix
    // is orthonormal.
    for (auto [ra, dec] : {std::pair{0.0, 0.0}, {123.4, -56.7}, {359.9, 89.0}, {90.0, 90.0}, {270.0, -90.0}}) {
        SCOPED_TRACE(testing::Message() << ra << " " << dec);
        const zb::Mat3 p = zb::PointingMatrix(ra, dec);
        const zb::Vec3 u = zb::UnitVectorFromRADec(ra, dec);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(p[i][0], u[i]);
        ExpectMat3Near(p * zb::Transpose(p), kIdentity3, 1e-15);
    }
}

TEST(Utilities2Frames, PointingMatrixAssertions) {
    struct Case {
        double ra, dec;
        int line;
    };
    // RA must lie in [0, 360) and Dec in [-90, 90]. Each of the four ways out of range stops at
    // its own assertion location.
    const std::vector<Case> cases = {{-0.1, 0, 243}, {360, 0, 244}, {10, -90.1, 245}, {10, 90.1, 246}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(AssertionLine([&] { zb::PointingMatrix(c.ra, c.dec); }), c.line);
    }
}

TEST(Utilities2Frames, UnitVectorIsExactOnTheAxes) {
    // Exact equality needs the trigonometry to give true zeros at multiples of 90 degrees, where
    // cos(pi/2) in double would give about 6e-17.
    EXPECT_EQ(zb::UnitVectorFromRADec(90, 0), (zb::Vec3{0, 1, 0}));
    EXPECT_EQ(zb::UnitVectorFromRADec(180, 0), (zb::Vec3{-1, 0, 0}));
    EXPECT_EQ(zb::UnitVectorFromRADec(0, 90), (zb::Vec3{0, 0, 1}));
    EXPECT_EQ(zb::RotationAboutX(90), (zb::Mat3{{zb::Vec3{1, 0, 0}, zb::Vec3{0, 0, 1}, zb::Vec3{0, -1, 0}}}));
}

TEST(Utilities2Frames, VectorToLonLat) {
    struct Case {
        double x, y, z, lon, lat;
    };
    // Longitude comes out in (-180, 180], so a y of -0.0 must still give 180. Latitude is compared
    // exactly: a z slightly past plus or minus 1 must be held to plus or minus 90 rather than
    // becoming NaN from asin.
    const std::vector<Case> cases = {
        {1, 0, 0, 0, 0},     {0, 1, 0, 90, 0},     {0, -1, 0, -90, 0},
        {-1, 0, 0, 180, 0},  {-1, -0.0, 0, 180, 0},  // never -180
        {0, 0, -1, 0, -90},
        // Rounded matrices can leave the sine of the latitude just above 1.
        {0, 0, 1 + 4e-13, 0, 90}, {0, 0, -1 - 4e-13, 0, -90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        const zb::LonLat r = zb::VectorToLonLat(zb::Vec3{c.x, c.y, c.z});
        EXPECT_NEAR(r.longitude, c.lon, 1e-12);
        EXPECT_EQ(r.latitude, c.lat);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Non-finite components are refused with ArithmeticError rather than producing a NaN position.
    EXPECT_THROW(zb::VectorToLonLat(zb::Vec3{nan, 0, 1}), zb::ArithmeticError);
    EXPECT_THROW(zb::VectorToLonLat(zb::Vec3{0, 0, std::numeric_limits<double>::infinity()}), zb::ArithmeticError);
}

TEST(Utilities2Frames, ConvertCoordinatesRefusesOutOfRangeInput) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double ra, dec;
    };
    // Unlike PointingMatrix, which asserts, ConvertCoordinates reports bad input as an empty
    // optional. This covers RA outside [0, 360), Dec outside [-90, 90], and NaN in either.
    const std::vector<Case> cases = {
        {"RA 360", 360, 0},     {"RA negative", -1e-9, 0}, {"Dec 90.5", 10, 90.5},
        {"Dec -90.5", 10, -90.5}, {"RA NaN", nan, 0},      {"Dec NaN", 10, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(zb::ConvertCoordinates(c.ra, c.dec, kIdentity3).has_value());
    }
}

TEST(Utilities2Frames, ConvertCoordinatesLongitudeRange) {
    // The checked form maps longitude into [0, 360), so 350 survives the identity unchanged. The
    // unchecked form further down keeps the (-180, 180] range and gives -10 instead.
    std::optional<zb::LonLat> r = zb::ConvertCoordinates(350, 20, kIdentity3);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->longitude, 350, 1e-12);
    EXPECT_NEAR(r->latitude, 20, 1e-12);

    // A longitude a hair below 0 would become 360 itself when 360 is added.
    const double e = 1e-17;
    // The position (1, 0, 0) becomes (1, -1e-17, 0), giving a longitude of about -5.7e-16 degrees.
    // Adding 360 rounds to exactly 360 because the spacing between doubles near 360 is about
    // 5.7e-14, so the result must be folded back to 0.
    const zb::Mat3 tilt{{zb::Vec3{1, e, 0}, zb::Vec3{-e, 1, 0}, zb::Vec3{0, 0, 1}}};
    r = zb::ConvertCoordinates(0, 0, tilt);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->longitude, 0.0);

    const zb::LonLat unchecked = zb::ConvertCoordinatesUnchecked(350, 20, kIdentity3);
    EXPECT_NEAR(unchecked.longitude, -10, 1e-12);
    EXPECT_NEAR(unchecked.latitude, 20, 1e-12);
}

// ---------------------------------------------------------------- galactic and ecliptic frames

TEST(Utilities2Frames, GalacticReferencePoints) {
    // The J2000 matrix's third row, taken as a position: this direction is the pole of the
    // matrix itself, yet its rounded cells make the rotated z about 1 + 4e-13.
    const zb::Mat3& g = zb::J2000ToGalacticMatrix();
    // The atan2 result is negative for these cells, so adding 360 puts the RA in [0, 360).
    const double poleRA = std::atan2(-0.198076389622, -0.867666135681) * 180 / M_PI + 360;
    const double poleDec = std::asin(0.455983794523) * 180 / M_PI;

    struct Case {
        const char* name;
        const zb::Mat3& m;
        double ra, dec, l, b, tolerance;
    };
    // An l of -1 marks a pole, where longitude is undefined and only latitude is checked. The
    // looser tolerances on the galactic-centre cases reflect rounded reference coordinates.
    const std::vector<Case> cases = {
        {"J2000 pole of the matrix", g, poleRA, poleDec, -1, 90, 1e-9},
        {"J2000 north galactic pole", g, 192.85948, 27.12825, -1, 90, 1e-6},
        {"J2000 galactic centre", g, 266.40500, -28.93617, 0, 0, 1e-4},
        {"B1950 north galactic pole", zb::B1950ToGalacticMatrix(), 192.25, 27.4, -1, 90, 1e-6},
        {"B1950 galactic centre", zb::B1950ToGalacticMatrix(), 265.6, -28.0 - 55.0 / 60, 0, 0, 1e-2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<zb::LonLat> r = zb::ConvertCoordinates(c.ra, c.dec, c.m);
        ASSERT_TRUE(r.has_value());
        const double l = r->longitude, b = r->latitude;
        EXPECT_NEAR(b, c.b, c.tolerance);
        EXPECT_GE(l, 0.0);
        EXPECT_LT(l, 360.0);
        if (c.l >= 0) {
            // std::remainder folds the difference into [-180, 180], so a longitude of 359.99999
            // against an expected 0 counts as 0.00001 away.
            EXPECT_NEAR(std::remainder(l - c.l, 360.0), 0.0, c.tolerance);
        }
    }
}

TEST(Utilities2Frames, EpochsChooseMatrices) {
    // Addresses are compared, so the lookup must return the shared matrices themselves, not
    // copies. Only B1950 and B1975 have their own galactic matrices, and every other epoch,
    // including the out-of-range 255, falls back to the J2000 one.
    EXPECT_EQ(&zb::GalacticMatrixFor(zb::Epoch::B1950), &zb::B1950ToGalacticMatrix());
    EXPECT_EQ(&zb::GalacticMatrixFor(zb::Epoch::B1975), &zb::B1975ToGalacticMatrix());
    for (zb::Epoch epoch : {zb::Epoch::J2000, zb::Epoch::J2014, zb::Epoch::J1991_25, static_cast<zb::Epoch>(255)}) {
        SCOPED_TRACE(zb::EpochIndex(epoch));
        EXPECT_EQ(&zb::GalacticMatrixFor(epoch), &zb::J2000ToGalacticMatrix());
    }
    // ToJ2000MatrixFor has no fallback: any epoch other than B1950 or B1975 stops at a single
    // assertion location.
    EXPECT_EQ(&zb::ToJ2000MatrixFor(zb::Epoch::B1950), &zb::B1950ToJ2000Matrix());
    EXPECT_EQ(&zb::ToJ2000MatrixFor(zb::Epoch::B1975), &zb::B1975ToJ2000Matrix());
    for (zb::Epoch epoch : {zb::Epoch::J2000, zb::Epoch::J2017, static_cast<zb::Epoch>(255)}) {
        SCOPED_TRACE(zb::EpochIndex(epoch));
        EXPECT_EQ(AssertionLine([&] { zb::ToJ2000MatrixFor(epoch); }), 456);
    }
}

TEST(Utilities2Frames, OnlyB1950AndB1975HaveOlderEquinoxes) {
    // Every value from 0 to kEpochCount - 1 must be a known epoch, and kEpochCount itself must not
    // be.
    for (int i = 0; i < zb::kEpochCount; ++i) {
        const auto epoch = static_cast<zb::Epoch>(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(zb::IsKnownEpoch(epoch));
        EXPECT_EQ(zb::HasOlderEquinox(epoch), epoch == zb::Epoch::B1950 || epoch == zb::Epoch::B1975);
    }
    EXPECT_FALSE(zb::IsKnownEpoch(static_cast<zb::Epoch>(zb::kEpochCount)));
}

TEST(Utilities2Frames, B1975GalacticAgreesWithJ2000Galactic) {
    // The same star given at either equinox has one galactic position.
    zb::InitSkyFrameMatrices();
    for (auto [ra, dec] : {std::pair{10.0, 20.0}, {200.5, -45.25}, {300.0, 80.0}}) {
        SCOPED_TRACE(testing::Message() << ra << " " << dec);
        const std::optional<zb::LonLat> p1975 = zb::ConvertCoordinates(ra, dec, zb::J2000ToB1975Matrix());
        ASSERT_TRUE(p1975.has_value());
        const std::optional<zb::LonLat> g1 = zb::ConvertCoordinates(ra, dec, zb::J2000ToGalacticMatrix());
        const std::optional<zb::LonLat> g2 =
            zb::ConvertCoordinates(p1975->longitude, p1975->latitude, zb::GalacticMatrixFor(zb::Epoch::B1975));
        ASSERT_TRUE(g1.has_value() && g2.has_value());
        EXPECT_NEAR(g1->longitude, g2->longitude, 1e-9);
        EXPECT_NEAR(g1->latitude, g2->latitude, 1e-9);
    }
    ExpectMat3Near(zb::B1975ToJ2000Matrix() * zb::J2000ToB1975Matrix(), kIdentity3, 1e-15);
}

TEST(Utilities2Frames, EclipticCoordinates) {
    // Independent: lambda = atan2(cos e y + sin e z, x), beta = asin(-sin e y + cos e z).
    struct Case {
        double ra, dec, lambda, beta, tolerance;
    };
    // An RA of 90 puts the position at (0, cos d, sin d), so by the formula above beta =
    // asin(sin(d - e)), and the first case's beta of 0 pins the matrix's obliquity to that Dec. A
    // lambda of -1 marks the ecliptic poles, where longitude is undefined. The fourth case uses a
    // rounded Dec and a looser tolerance.
    const std::vector<Case> cases = {
        {90, 23.4392808333333, 90, 0, 1e-12},
        {270, 66.5607191666667, -1, 90, 1e-6},
        {90, -66.5607191666667, -1, -90, 1e-6},
        {270, 66.56071, -1, 90, 1e-5},
        {0, 0, 0, 0, 1e-12},
        {45, 10, 45.47369771193077, -6.758145226170905, 1e-10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ra << " " << c.dec);
        const std::optional<zb::LonLat> r = zb::ConvertCoordinates(c.ra, c.dec, zb::J2000ToEclipticMatrix());
        ASSERT_TRUE(r.has_value());
        EXPECT_NEAR(r->latitude, c.beta, c.tolerance);
        if (c.lambda >= 0) {
            EXPECT_NEAR(std::remainder(r->longitude - c.lambda, 360.0), 0.0, c.tolerance);
        }
    }
}

// ---------------------------------------------------------------- precession

TEST(Utilities2Precession, B1950ToJ2000) {
    // Reference worked out apart from this code: IAU 1976 precession from B1950.0
    // (JD 2433282.4235, T0 = -0.5000020945) over t = 0.5000020945 centuries,
    //   zeta = 1152.8425", z = 1153.0407", theta = 1002.2611",
    //   A = sin zeta, B = cos theta cos zeta, C = sin theta cos zeta for RA 0, Dec 0,
    //   RA = atan2(A, B) + z = 0.6405268757 deg (0h 02m 33.726s), Dec = asin C = 0.2784015076 deg
    //   (+0 16' 42.25"). The fixed B1950 matrix also carries the 0.525" FK5 equinox shift.
    std::optional<zb::LonLat> r = zb::ConvertCoordinates(0, 0, zb::ToJ2000MatrixFor(zb::Epoch::B1950));
    // The fixed matrix is allowed one arcsecond because it also carries the equinox shift, while
    // the rigorous backward precession below must agree to a thousandth of one.
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->longitude, 0.6405268757, 1 * kArcsecond);
    EXPECT_NEAR(r->latitude, 0.2784015076, 1 * kArcsecond);

    // The precession of this unit, run backwards over the same 50.00020945 Julian years, gives
    // the same rigorous position.
    const zb::Mat3 back = zb::Transpose(zb::PrecessionMatrix(-50.00020944558512));
    r = zb::ConvertCoordinates(0, 0, back);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->longitude, 0.6405268757, 0.001 * kArcsecond);
    EXPECT_NEAR(r->latitude, 0.2784015076, 0.001 * kArcsecond);
}

TEST(Utilities2Precession, PublishedWorkedExample) {
    // Theta Persei, mean place J2000 (proper motion applied) RA 41.054063, Dec +49.227750,
    // precessed to 2028 Nov 13.19 TD (28.86705 Julian years): RA 41.547214, Dec +49.348483.
    const double years = 28.867049965776715;
    // The angles are returned in degrees, so they are multiplied by 3600 to compare in arcseconds.
    const zb::PrecessionAngleSet angles = zb::PrecessionAngles(years);
    EXPECT_NEAR(angles.zeta * 3600, 665.76272, 1e-4);
    EXPECT_NEAR(angles.z * 3600, 665.82879, 1e-4);
    EXPECT_NEAR(angles.theta * 3600, 578.54887, 1e-4);

    const std::optional<zb::LonLat> r = zb::ConvertCoordinates(41.054063, 49.227750, zb::PrecessionMatrix(years));
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->longitude, 41.547214, 2e-6);
    EXPECT_NEAR(r->latitude, 49.348483, 2e-6);

    // Zero years must give the identity exactly, not just closely.
    EXPECT_EQ(zb::PrecessionMatrix(0), kIdentity3);
}

// ---------------------------------------------------------------- proper motion

TEST(Utilities2ProperMotion, TotalAndPositionAngle) {
    // The position angle runs from north through east in [0, 360), and total is the length of
    // (north, east). For example, (3, 4) gives 5 and atan2(4, 3) = 53.13 degrees, while zero
    // motion gives 0 rather than an undefined angle.
    struct Case {
        double north, east, total, angle;
    };
    const std::vector<Case> cases = {
        {0, 0, 0, 0},     {0, -3, 3, 270},  {-2, 0, 2, 180},   {3, 0, 3, 0},
        {0, 4, 4, 90},    {1, 1, std::sqrt(2.0), 45},   {-1, 1, std::sqrt(2.0), 135},
        {-1, -1, std::sqrt(2.0), 225},     {1, -1, std::sqrt(2.0), 315},
        {3, 4, 5, 53.13010235415598},      {-4, -3, 5, 216.86989764584402},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.north << " " << c.east);
        const zb::PolarMotion m = zb::ProperMotionToPolar(c.north, c.east);
        EXPECT_NEAR(m.total, c.total, 1e-14);
        EXPECT_NEAR(m.positionAngle, c.angle, 1e-12);
        EXPECT_GE(m.positionAngle, 0.0);
        EXPECT_LT(m.positionAngle, 360.0);
    }
}

}  // namespace
