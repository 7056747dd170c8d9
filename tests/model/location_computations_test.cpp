/*
 * Checks zb::Location against worked astronomical values and fixed text formats: stored positions,
 * propagation to standard epochs, distances and their limits, space motion, rectangular and
 * galactic coordinates, comparisons of two locations, and how TGAS, Gaia DR2 and imported
 * astrometry is taken, recorded as an older parallax or refused. Make builds each fixture through
 * four setters, each expected to succeed. AssertionLine turns a zb::AssertionFailure from the
 * newlocation unit into the value its Line() reports. Refusals are shown by comparing against an
 * untouched copy with operator==, and ExpectLineRoundTrip checks that ToLine output reads back to
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "gaiadr2base.h"
#include "mathlib.h"
#include "newlocation.h"
#include "test_support.h"
#include "utilities2.h"
#include "zb_errors.h"

using zb::Location;

namespace {

// Non-finite inputs fed to setters and Apply methods to show they are refused; numeric_limits
// members are constexpr, so these can be too.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Parallax (mas) of a star one light year away.
constexpr double kOneLightYear = 3261.56378;

// Runs action and, if it throws zb::AssertionFailure, checks the unit and returns what the
// failure's Line() reports; returns -1 when the action finishes normally, so a test expecting a
// positive value fails if the assertion never fires. Exceptions of other types are not caught and
// fail the test directly.
int AssertionLine(const std::function<void()>& action) {
    try {
        action();
    } catch (const zb::AssertionFailure& e) {
        // Confirms the failure was raised inside the newlocation unit rather than in some helper
        // it calls, so the value compared by the tests refers to that unit.
        EXPECT_EQ(e.Unit(), "newlocation");
        return e.Line();
    }
    return -1;
}

// Fixture defaults: J2000, RA and Dec zero, 100 mas parallax (10 parsecs, 32.6156378 ly), error 1
// mas, no motion and no radial velocity; tests overwrite only the fields their case varies.
struct Params {
    zb::Epoch epoch = zb::Epoch::J2000;
    std::string ra = "00 00 00.000";
    std::string dec = "+00 00 00.00";
    double parallax = 100.0;
    double error = 1.0;
    double motion = 0.0;
    double angle = 0.0;
    double velocity = 0.0;
};

// Applies position, parallax, proper motion and radial velocity in that order; a setter returning
// false is reported with the offending RA and Dec text, but the partly set location is still
// returned, so the rest of the test runs and shows any further failures.
Location Make(const Params& s) {
    Location loc;
    EXPECT_TRUE(loc.SetRADecText(s.epoch, s.ra, s.dec)) << s.ra << " " << s.dec;
    EXPECT_TRUE(loc.SetParallax(s.parallax, s.error));
    EXPECT_TRUE(loc.SetProperMotion(s.motion, s.angle));
    EXPECT_TRUE(loc.SetRadialVelocity(s.velocity));
    return loc;
}

// Shortcut for cases that vary only epoch, position and distance; every other field keeps its
// Params default.
Location MakeAt(zb::Epoch epoch, const std::string& ra, const std::string& dec, double parallax = 100.0) {
    Params s;
    s.epoch = epoch;
    s.ra = ra;
    s.dec = dec;
    s.parallax = parallax;
    return Make(s);
}

// Barnard's star, J2000 (Hipparcos 2007, van Leeuwen; as listed by SIMBAD): RA 17h57m48.49803s,
// Dec +04 41 36.2072, pmRA -798.58 mas/yr (with cos Dec), pmDec +10328.12 mas/yr, parallax
// 548.31 +- 1.51 mas, radial velocity -110.51 km/s.
Location Barnard() {
    // The epoch stays at the default J2000, matching the catalogue position in the comment above.
    Params s;
    s.ra = "17 57 48.49803";
    s.dec = "+04 41 36.2072";
    s.parallax = 548.31;
    s.error = 1.51;
    // The north component is passed first and the east one second; the total comes to about
    // 10358.95 mas/yr, the figure the UVW test uses for the tangential speed.
    const zb::PolarMotion motion = zb::ProperMotionToPolar(10328.12, -798.58);
    s.motion = motion.total;
    s.angle = motion.positionAngle;
    s.velocity = -110.51;
    return Make(s);
}

// Smallest separation of two angles on a circle, assuming both lie in [0, 360): 359.9 and 0.1 give
// d = 359.8, folded to 0.2. Used where a correct longitude may come out just under 360 instead of
// just over 0.
double AngleDifference(double a, double b) {
    double d = std::fabs(a - b);
    return d > 180.0 ? 360.0 - d : d;
}

// A location line written and read again gives the same line.
void ExpectLineRoundTrip(const Location& loc) {
    // ASSERT_TRUE inside a void helper only returns from the helper; the caller carries on, but
    // the test is already marked failed.
    const std::string line = loc.ToLine();
    Location read;
    ASSERT_TRUE(read.FromLine(line)) << line;
    // The rewritten line must match byte for byte, so any field whose text does not read back to
    // the same value shows up here.
    EXPECT_EQ(read.ToLine(), line);
    // 1e-5 degrees (0.036 arcsec) leaves room for the rounding of the textual position against the
    // value held in memory.
    EXPECT_NEAR(read.RADegrees(), loc.RADegrees(), 1e-5) << line;
    EXPECT_NEAR(read.DecDegrees(), loc.DecDegrees(), 1e-5) << line;
}

}  // namespace

// ---- Positions ----

TEST(LocationPosition, ArcsecondsOfTheStoredParts) {
    // Expected values are the stored sexagesimal parts summed: 05 03 07.250 is 5 x 3600 + 3 x 60 +
    // 7.25 = 18187.25 seconds of time, times 15 gives 272808.75 arcsec; -05 07 09.25 is -(18000 +
    // 420 + 9.25) = -18429.25 arcsec.
    struct Case {
        std::string ra, dec;
        double raTime, raArc, decArc;
    };
    // The second case checks that the minus sign survives when the degrees field is zero (-00 30
    // gives -1800), and the third that 23 59 59.999 stays below a full turn (86399.999 s,
    // 1295999.985 arcsec).
    const std::vector<Case> cases = {
        {"05 03 07.250", "-05 07 09.25", 18187.25, 272808.75, -18429.25},
        {"00 00 00.000", "-00 30 00.00", 0.0, 0.0, -1800.0},
        {"23 59 59.999", "+90 00 00.00", 86399.999, 1295999.985, 324000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra + " " + c.dec);
        const Location loc = MakeAt(zb::Epoch::J2000, c.ra, c.dec);
        // The unit selects seconds of time or arcseconds for RA only; Dec comes back in arcseconds
        // either way, so both calls compare against the same decArc.
        const zb::RaDec time = loc.RADecArcsec(zb::RAUnit::TimeSeconds);
        EXPECT_NEAR(time.ra, c.raTime, 1e-9);
        EXPECT_NEAR(time.dec, c.decArc, 1e-9);
        const zb::RaDec arc = loc.RADecArcsec(zb::RAUnit::Arcseconds);
        // The looser tolerance allows for the factor of 15 that magnifies rounding in the
        // arcsecond form of RA.
        EXPECT_NEAR(arc.ra, c.raArc, 1e-8);
        EXPECT_NEAR(arc.dec, c.decArc, 1e-9);
    }
}

TEST(LocationPosition, RightAscensionJustBelow24HoursStaysBelow360Degrees) {
    // Seconds a hair below 60 at 23 h 59 m add up to 360 in doubles.
    const Location loc = MakeAt(zb::Epoch::J2000, "23 59 59.99999999999999", "+10 00 00.00");
    // Besides RADegrees, the propagated position, the UVW computation and the J2000 text are
    // exercised so none of them meets an RA of exactly 360.
    EXPECT_GE(loc.RADegrees(), 0.0);
    EXPECT_LT(loc.RADegrees(), 360.0);
    EXPECT_LT(loc.PositionJ2015_5().ra, 360.0);
    EXPECT_NO_THROW(loc.GalacticUVW(zb::UAxis::TowardsGalacticCentre));
    EXPECT_FALSE(loc.J2000Text().empty());
}

TEST(LocationPosition, PropagationToTheStandardEpochs) {
    struct Case {
        const char* what;
        zb::Epoch epoch;
        std::string ra, dec;
        double motion, angle;
        bool toJ2015_5;
        double raExpected, decExpected, tolerance;
    };
    // 1000 mas/yr over the 15.5 years from J2000 to J2015.5, in degrees: 15500 mas / 3600000 =
    // 0.0043056. At Dec 0 the cosine is 1, so an eastward motion adds exactly this to RA.
    const double step = 15.5 * 1000.0 / 3600000.0;
    // Cases already at their target epoch expect the input back with zero tolerance, so nothing
    // moves when no time elapses. The wrap case starts at 23 59 59.990, which is 360 - 0.01/240
    // degrees, and lands at step - 0.01/240. Pole cases carry raExpected -1 to leave RA unchecked;
    // their 0.42625 degree step (99000 mas/yr over 15.5 years) overshoots from 89.9, and Dec must
    // equal plus or minus 89.999999 exactly.
    const std::vector<Case> cases = {
        {"already at J2015.5", zb::Epoch::J2015_5, "10 00 00.000", "+20 00 00.00", 5000.0, 45.0, true, 150.0, 20.0, 0.0},
        {"already at J2000", zb::Epoch::J2000, "10 00 00.000", "+20 00 00.00", 5000.0, 45.0, false, 150.0, 20.0, 0.0},
        {"east along the equator", zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00", 1000.0, 90.0, true, step, 0.0, 1e-12},
        {"north along RA 0", zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00", 1000.0, 0.0, true, 0.0, step, 1e-12},
        {"back from J2015.5 to J2000", zb::Epoch::J2015_5, "00 00 00.000", "+00 00 00.00", 1000.0, 90.0, false, 360.0 - step, 0.0, 1e-9},
        {"east past 24 h comes round to a small RA", zb::Epoch::J2000, "23 59 59.990", "+00 00 00.00", 1000.0, 90.0, true,
         step - 0.01 / 240.0, 0.0, 1e-9},
        {"north past the pole stops short of it", zb::Epoch::J2015_5, "05 00 00.000", "+89 54 00.00", 99000.0, 180.0, false,
         -1.0, 89.999999, 0.0},
        {"south past the pole stops short of it", zb::Epoch::J2000, "05 00 00.000", "-89 54 00.00", 99000.0, 180.0, true,
         -1.0, -89.999999, 0.0},
        // The RA step is divided by the cosine of the mean of the old and new declinations.
        {"fast motion far north", zb::Epoch::J2000, "00 00 00.000", "+80 00 00.00", 99000.0, 45.0, true,
         1.762007709707396, 80.30140426548077, 1e-9},
        {"J2014 is 1.5 years from J2015.5", zb::Epoch::J2014, "00 00 00.000", "+00 00 00.00", 1000.0, 0.0, true, 0.0,
         1.5 * 1000.0 / 3600000.0, 1e-12},
        {"J2017 goes back 1.5 years", zb::Epoch::J2017, "00 00 00.000", "+00 00 00.00", 1000.0, 0.0, true, 0.0,
         -1.5 * 1000.0 / 3600000.0, 1e-12},
        {"J1991.25 to J2000 is 8.75 years", zb::Epoch::J1991_25, "00 00 00.000", "+00 00 00.00", 1000.0, 0.0, false, 0.0,
         8.75 * 1000.0 / 3600000.0, 1e-12},
    };
    // Worked far-north case: 99000 mas/yr for 15.5 years is 0.42625 degrees at position angle 45,
    // so 0.301404 degrees north, giving Dec 80.301404; the same 0.301404 degrees east is divided
    // by the cosine of the mean declination 80.150702, about 0.17107, giving an RA of about 1.7620
    // degrees.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Params s;
        s.epoch = c.epoch;
        s.ra = c.ra;
        s.dec = c.dec;
        s.motion = c.motion;
        s.angle = c.angle;
        const Location loc = Make(s);
        // Both propagation methods return the same pair type, so the conditional can pick one and
        // bind its two parts.
        const auto [ra, dec] = c.toJ2015_5 ? loc.PositionJ2015_5() : loc.PositionJ2000();
        // Every propagated RA, including those pushed below 0 or past 24 h, must be reduced into
        // [0, 360).
        EXPECT_GE(ra, 0.0);
        EXPECT_LT(ra, 360.0);
        // A negative expected RA marks the pole cases, whose RA after clamping is not pinned.
        if (c.raExpected >= 0.0) {
            EXPECT_NEAR(ra, c.raExpected, c.tolerance);
        }
        EXPECT_NEAR(dec, c.decExpected, c.tolerance);
    }
}

// At Dec 89 59 59.99 the eastward 0.42625 degrees is divided by a cosine of about 5e-8, so RA
// advances by many whole turns; the result must still be reduced into one turn, Dec must not pass
// the clamp, and the text must still build.
TEST(LocationPosition, NearThePoleTheRightAscensionIsReducedIntoOneTurn) {
    Params s;
    s.ra = "12 00 00.000";
    s.dec = "+89 59 59.99";
    s.motion = 99000.0;
    s.angle = 90.0;
    const Location loc = Make(s);
    const auto [ra, dec] = loc.PositionJ2015_5();
    EXPECT_GE(ra, 0.0);
    EXPECT_LT(ra, 360.0);
    EXPECT_LE(dec, 89.999999);
    EXPECT_FALSE(loc.J2000Text().empty());
}

TEST(LocationPosition, BarnardsStarFromHipparcosToJ2000) {
    // Hipparcos 2007 (van Leeuwen), epoch J1991.25: RA 269.45402305, Dec +4.66828815. Moved
    // 8.75 years it must give the J2000 position above, which was derived from it by the same
    // linear motion.
    Params s;
    // The default position Make sets is also read at J1991.25 and is replaced below by the
    // catalogue degrees at that epoch.
    s.epoch = zb::Epoch::J1991_25;
    s.parallax = 548.31;
    const zb::PolarMotion motion = zb::ProperMotionToPolar(10328.12, -798.58);
    s.motion = motion.total;
    s.angle = motion.positionAngle;
    Location loc = Make(s);
    ASSERT_TRUE(loc.SetRADecDegrees(zb::Epoch::J1991_25, 269.45402305, 4.66828815));
    const auto [ra, dec] = loc.PositionJ2000();
    // The J2000 reference in degrees from the sexagesimal catalogue text, hours times 15 for RA.
    const double raJ2000 = (17.0 + 57.0 / 60.0 + 48.49803 / 3600.0) * 15.0;
    const double decJ2000 = 4.0 + 41.0 / 60.0 + 36.2072 / 3600.0;
    // The RA difference is multiplied by the cosine of Dec to turn it into arc on the sky before
    // comparing with 0.01 arcsec.
    EXPECT_NEAR((ra - raJ2000) * std::cos(decJ2000 * zb::kPiOver180) * 3600.0, 0.0, 0.01);
    EXPECT_NEAR((dec - decJ2000) * 3600.0, 0.0, 0.01);
}

TEST(LocationPosition, BarnardsStarAtJ2015_5) {
    // Gaia DR3 (epoch J2016.0): RA 269.44850252, Dec +4.73942032; taken back half a year with
    // the motion above to J2015.5 (a 5 arcsecond step known to better than 0.02 arcsec).
    // Linear propagation ignores the perspective acceleration (about 0.4 arcsec in Dec over
    // these 15.5 years for this fast, close star), hence the tolerance of 1 arcsec.
    const double refDec = 4.73942032 - 0.5 * 10328.12 / 3600000.0;
    // Going back half a year removes half of pmDec from Dec and, since pmRA is negative and
    // already includes cos Dec, adds half of 798.58 mas divided by cos Dec to RA.
    const double refRA = 269.44850252 + 0.5 * 798.58 / 3600000.0 / std::cos(refDec * zb::kPiOver180);
    const auto [ra, dec] = Barnard().PositionJ2015_5();
    EXPECT_NEAR((ra - refRA) * std::cos(refDec * zb::kPiOver180) * 3600.0, 0.0, 1.0);
    EXPECT_NEAR((dec - refDec) * 3600.0, 0.0, 1.0);
}

TEST(LocationPosition, OlderEquinoxesAreTurnedToJ2000First) {
    struct Case {
        zb::Epoch epoch;
        const zb::Mat3& toJ2000;
    };
    const std::vector<Case> cases = {{zb::Epoch::B1950, zb::B1950ToJ2000Matrix()},
                                     {zb::Epoch::B1975, zb::B1975ToJ2000Matrix()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(zb::EpochIndex(c.epoch));
        const Location loc = MakeAt(c.epoch, "05 30 00.000", "+40 00 00.00");
        // With no motion, the J2000 position must be exactly the plain rotation of the stored
        // coordinates by the same matrix, to 1e-12 degrees.
        const std::optional<zb::LonLat> j2000 = zb::ConvertCoordinates(loc.RADegrees(), loc.DecDegrees(), c.toJ2000);
        ASSERT_TRUE(j2000.has_value());
        const auto [ra, dec] = loc.PositionJ2000();
        EXPECT_NEAR(ra, j2000->longitude, 1e-12);
        EXPECT_NEAR(dec, j2000->latitude, 1e-12);
        // The equator of J2000 is not that of the older equinox.
        EXPECT_GT(std::fabs(ra - loc.RADegrees()), 0.1);
    }
}

TEST(LocationPosition, J2000Text) {
    // RA is rounded to two decimals of a second (48.49803 to 48.50) and Dec to one (36.2072 to
    // 36.2), the two parts separated by CR LF; Barnard's J2000 epoch needs no propagation.
    EXPECT_EQ(Barnard().J2000Text(), "RA  : 17 57 48.50\r\nDec : +04 41 36.2");
    // With no motion a J2015.5 position is its own J2000 position, and the minus sign is kept with
    // zero degrees.
    const Location south = MakeAt(zb::Epoch::J2015_5, "05 03 07.250", "-00 30 00.00");
    EXPECT_EQ(south.J2000Text(), "RA  : 05 03 07.25\r\nDec : -00 30 00.0");
}

// ---- Distances ----

TEST(LocationDistance, DistanceInLightYearsAndParsecs) {
    // 100 mas gives 3261.56378 / 100 = 32.6156378 ly and 1000 / 100 = 10 parsecs exactly, which
    // lets parsecs be compared with EXPECT_EQ.
    const Location loc = MakeAt(zb::Epoch::J2000, "01 00 00.000", "+10 00 00.00", 100.0);
    using zb::DistanceUnit;
    EXPECT_DOUBLE_EQ(loc.DistanceLy(), 3261.56378 / 100.0);
    EXPECT_EQ(loc.DistanceParsecs(), 10.0);
    EXPECT_EQ(loc.Distance(DistanceUnit::LightYears), loc.DistanceLy());
    EXPECT_EQ(loc.Distance(DistanceUnit::Parsecs), 10.0);
    // DistanceText takes decimals, then a year where -1 and, as the -5 case shows, other negative
    // years give the present distance; rounding is to the requested decimals, and 0 decimals gives
    // no decimal point.
    EXPECT_EQ(loc.DistanceText(3, -1, DistanceUnit::LightYears), "32.616");
    EXPECT_EQ(loc.DistanceText(2, -1, DistanceUnit::Parsecs), "10.00");
    EXPECT_EQ(loc.DistanceText(0, -5, DistanceUnit::Parsecs), "10");
    // Without motion the distance at a year is the distance now (rectangular form in parsecs).
    EXPECT_NEAR(loc.DistanceAtYear(DistanceUnit::LightYears, 2500), 32.6156378, 1e-9);
    EXPECT_NEAR(loc.DistanceAtYear(DistanceUnit::Parsecs, 2500), 10.0, 1e-7);
    EXPECT_EQ(loc.DistanceText(4, 2500, DistanceUnit::Parsecs), "10.0000");
    // Unlike DistanceText, DistanceAtYear does not accept -1 as a year; it, a negative decimals
    // count for DistanceText, and one for the limit text each trip an assertion at its own place
    // in newlocation.
    EXPECT_EQ(AssertionLine([&] { loc.DistanceAtYear(DistanceUnit::LightYears, -1); }), 1054);
    EXPECT_EQ(AssertionLine([&] { loc.DistanceText(-1, -1, DistanceUnit::LightYears); }), 1064);
    EXPECT_EQ(AssertionLine([&] { loc.DistanceLimitText(zb::DistanceLimit::Near, zb::Sigma::Two, -1); }), 1073);
}

TEST(LocationDistance, LimitTexts) {
    struct Case {
        double parallax, error;
        bool nearLimit, twoSigma;
        int decimals;
        std::string expected;
    };
    // Limits use parallax minus (far) or plus (near) one or two times the error; a denominator of
    // zero or below reads "?Infinity?". The last case has no error, so the far limit is just
    // 3261.56378 / 10 = 326.156 to three decimals.
    const std::vector<Case> cases = {
        {10.0, 6.0, false, true, 2, "?Infinity?"},  // 10 - 12 < 0
        {10.0, 6.0, true, true, 2, "148.25"},       // 3261.56378 / 22
        {10.0, 6.0, false, false, 2, "815.39"},     // 3261.56378 / 4
        {10.0, 6.0, true, false, 1, "203.8"},       // 3261.56378 / 16
        {10.0, 5.0, false, true, 2, "?Infinity?"},  // exactly 0
        {10.0, 0.0, false, true, 3, "326.156"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Location loc;
        ASSERT_TRUE(loc.SetParallax(c.parallax, c.error));
        EXPECT_EQ(loc.DistanceLimitText(c.nearLimit ? zb::DistanceLimit::Near : zb::DistanceLimit::Far,
                                        c.twoSigma ? zb::Sigma::Two : zb::Sigma::One, c.decimals),
                  c.expected);
    }
}

TEST(LocationDistance, SpreadIsUnboundedAtAndBelowTheSigmaLimit) {
    struct Case {
        double parallax, error;
        bool twoSigma;
        double expected;
    };
    // The spread is |1/(p - k x error) - 1/(p + k x error)| times 3261.56378 for k of 1 or 2; once
    // p - k x error reaches zero the result is +infinity, never NaN, and a zero error gives zero.
    const std::vector<Case> cases = {
        {100.0, 1.0, false, 0.6523779937993823},  // |1/99 - 1/101| x 3261.56378
        {10.0, 5.0, false, 434.87517066666675},   // |1/5 - 1/15| x 3261.56378
        {10.0, 0.0, true, 0.0},
        {10.0, 5.0, true, kInf},   // exactly at 2 sigma
        {10.0, 6.0, true, kInf},   // below
        {10.0, 10.0, false, kInf}, // exactly at 1 sigma
    };
    for (const Case& c : cases) {
        // testing::Message builds the trace from the numbers directly, without converting them to
        // strings by hand.
        SCOPED_TRACE(testing::Message() << c.parallax << " +- " << c.error << (c.twoSigma ? " 2 sigma" : " 1 sigma"));
        Location loc;
        ASSERT_TRUE(loc.SetParallax(c.parallax, c.error));
        const double spread = loc.DistanceSpread(c.twoSigma ? zb::Sigma::Two : zb::Sigma::One);
        // NaN compares unequal to everything, so it is ruled out on its own before the finite or
        // infinite check.
        EXPECT_FALSE(std::isnan(spread));
        if (std::isinf(c.expected)) {
            EXPECT_EQ(spread, kInf);
        } else {
            EXPECT_NEAR(spread, c.expected, 1e-9);
        }
    }
}

TEST(LocationDistance, DistanceBetweenLocations) {
    // a lies 1 ly along x (RA 0, Dec 0) and b 2 ly along y (RA 6 h), so their distance is sqrt(1 +
    // 4); a null partner means the origin, giving a's own 1 ly.
    const Location a = MakeAt(zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00", kOneLightYear);
    const Location b = MakeAt(zb::Epoch::J2000, "06 00 00.000", "+00 00 00.00", kOneLightYear / 2.0);
    EXPECT_NEAR(a.DistanceTo(&b, -1), std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(b.DistanceTo(&a, -1), std::sqrt(5.0), 1e-12);
    EXPECT_NEAR(a.DistanceTo(nullptr, -1), 1.0, 1e-12);  // the Sun at the origin
    EXPECT_NEAR(a.DistanceTo(&b, 3000), std::sqrt(5.0), 1e-9);  // neither moves
    // Self-distance is exactly zero, not just near it.
    EXPECT_EQ(a.DistanceTo(&a, -1), 0.0);
}

// ---- Motion over time ----

TEST(LocationMotion, ElapsedYearsStartWhenTheLightLeft) {
    // The epoch year less the light time, counted in the year length of the epoch's kind.
    const Location julian = MakeAt(zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00", kOneLightYear);
    // These fixed values pin the whole light-time computation for each kind of epoch; the
    // difference between 2100 and 2000 shows the year argument enters with unit weight, 100
    // calendar years giving 100.
    EXPECT_NEAR(julian.ElapsedYears(2000), 1.0410472279254464, 1e-9);
    const Location besselian = MakeAt(zb::Epoch::B1950, "00 00 00.000", "+00 00 00.00", kOneLightYear / 10.0);
    EXPECT_NEAR(besselian.ElapsedYears(1950), 10.001939263794839, 1e-9);
    EXPECT_NEAR(julian.ElapsedYears(2100) - julian.ElapsedYears(2000), 100.0, 1e-12);
}

TEST(LocationMotion, RadialMotionChangesOnlyTheDistance) {
    // Older equinoxes are included because their motion must also be rotated to J2000 before being
    // added to the J2000 rectangular position.
    for (zb::Epoch epoch : {zb::Epoch::J2000, zb::Epoch::B1950, zb::Epoch::B1975, zb::Epoch::J2015_5}) {
        SCOPED_TRACE(zb::EpochIndex(epoch));
        Params s;
        s.epoch = epoch;
        s.ra = "05 00 00.000";
        s.dec = "+40 00 00.00";
        s.parallax = kOneLightYear;
        // 9999.9 km/s, the largest magnitude the list accepts, moves the star far along the line
        // of sight by year 3000.
        s.velocity = 9999.9;
        const Location loc = Make(s);
        const auto [x0, y0, z0] = loc.EquatorialXYZ().e;
        const auto [x, y, z] = loc.PositionAtYear(3000).e;
        const double dx = x - x0, dy = y - y0, dz = z - z0;
        // Along the line of sight (for B1950 and B1975 the motion is turned to J2000 as well).
        const double cross = zb::Hypot3(y0 * dz - z0 * dy, z0 * dx - x0 * dz, x0 * dy - y0 * dx);
        // |r0 x d| divided by |d| is |r0| times the sine of the angle between them; with |r0| at 1
        // ly, a value under 1e-12 means the displacement is parallel to the line of sight.
        EXPECT_LT(cross / zb::Hypot3(dx, dy, dz), 1e-12);
        // Positive radial velocity carries the star away, so the distance at 3000 is the 1 ly
        // start plus velocity times the ly-per-year factor times the elapsed years, and DistanceTo
        // the origin must agree.
        const double moved = 9999.9 * zb::kLightYearsPerYearPerKmS * loc.ElapsedYears(3000);
        EXPECT_NEAR(loc.DistanceAtYear(zb::DistanceUnit::LightYears, 3000), 1.0 + moved, 1e-9);
        EXPECT_NEAR(loc.DistanceTo(nullptr, 3000), 1.0 + moved, 1e-9);
    }
}

TEST(LocationMotion, EquatorialAndGalacticPathsAgree) {
    // The Gravimap position at a year is the equatorial one turned: same distance from the Sun.
    for (zb::Epoch epoch : {zb::Epoch::J2000, zb::Epoch::B1950, zb::Epoch::B1975}) {
        SCOPED_TRACE(zb::EpochIndex(epoch));
        Location loc = Barnard();
        // Re-reading the same RA and Dec texts under another epoch keeps the numbers but changes
        // the equinox, so the B1950 and B1975 rotations also go through the Gravimap path.
        ASSERT_TRUE(loc.SetRADecText(epoch, loc.GetRAText(), loc.GetDecText()));
        for (int year : {1000, 2000, 10000}) {
            // Years 1000 and 10000 lie far before and after the epoch, so backward and forward
            // motion are both covered.
            const auto [x, y, z] = loc.GravimapXYZAtYear(year).e;
            EXPECT_NEAR(zb::Hypot3(x, y, z), loc.DistanceAtYear(zb::DistanceUnit::LightYears, year), 1e-9);
        }
    }
}

TEST(LocationMotion, BarnardsStarUVW) {
    // Independent computation with astropy 5.2 (Galactic frame, heliocentric, U towards the
    // galactic centre) from the same inputs: U = -141.00, V = +4.60, W = +18.20 km/s.
    const Location loc = Barnard();
    const auto [u, v, w] = loc.GalacticUVW(zb::UAxis::TowardsGalacticCentre).e;
    EXPECT_NEAR(u, -141.00, 0.01);
    EXPECT_NEAR(v, 4.60, 0.01);
    EXPECT_NEAR(w, 18.20, 0.01);
    // The speed is that of the radial and tangential parts, 4.74057183 x 10358.95 / 548.31.
    const double tangential = 4.74057183 * loc.GetProperMotion() / 548.31;
    EXPECT_NEAR(zb::Hypot3(u, v, w), std::hypot(110.51, tangential), 1e-9);
    // Two decimals per part; the away-from-centre axis flips only the sign of U.
    EXPECT_EQ(loc.UVWText(zb::UAxis::TowardsGalacticCentre), "U: -141.00 km/s , V: 4.60 km/s , W: 18.20 km/s");
    EXPECT_EQ(loc.UVWText(zb::UAxis::AwayFromGalacticCentre), "U: 141.00 km/s , V: 4.60 km/s , W: 18.20 km/s");
}

TEST(LocationMotion, UVWAxesByDirection) {
    // Radial velocity 20 km/s towards: the galactic centre, J2000 RA 17h45m37.224s,
    // Dec -28 56 10.23 (l = 0, b = 0); the north galactic pole, J2000 RA 12h51m26.2755s,
    // Dec +27 07 41.704; and the same pole in B1950 (RA 12h49m, Dec +27.4, IAU 1958).
    struct Case {
        zb::Epoch epoch;
        std::string ra, dec;
        double u, v, w;
    };
    // With radial velocity only, the velocity points along the line of sight, so towards the
    // galactic centre it is all U and towards the galactic pole all W; the B1950 pole case also
    // exercises the equinox rotation.
    const std::vector<Case> cases = {
        {zb::Epoch::J2000, "17 45 37.224", "-28 56 10.23", 20.0, 0.0, 0.0},
        {zb::Epoch::J2000, "12 51 26.2755", "+27 07 41.704", 0.0, 0.0, 20.0},
        {zb::Epoch::B1950, "12 49 00.000", "+27 24 00.00", 0.0, 0.0, 20.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra);
        Params s;
        s.epoch = c.epoch;
        s.ra = c.ra;
        s.dec = c.dec;
        s.velocity = 20.0;
        const Location loc = Make(s);
        const auto [u, v, w] = loc.GalacticUVW(zb::UAxis::TowardsGalacticCentre).e;
        EXPECT_NEAR(u, c.u, 1e-3);
        EXPECT_NEAR(v, c.v, 1e-3);
        EXPECT_NEAR(w, c.w, 1e-3);
        // The other U convention must give the opposite X component in every direction.
        EXPECT_NEAR(loc.GalacticUVW(zb::UAxis::AwayFromGalacticCentre).X(), -c.u, 1e-3);
    }
}

TEST(LocationMotion, SpaceVelocityAndItsUnits) {
    // At RA 0, Dec 0 the radial, east and north directions are x, y and z. A motion of p mas/yr
    // at a parallax of p mas is 4.74057183 km/s.
    struct Case {
        double velocity, motion, angle;
        double x, y, z;
    };
    // Position angle 0 gives +z, 90 gives +y, 270 gives -y, and 180 with -5 km/s gives (-5, 0,
    // -4.74057183): negative radial velocity points towards the Sun.
    const std::vector<Case> cases = {
        {10.0, 0.0, 0.0, 10.0, 0.0, 0.0},
        {0.0, 50.0, 90.0, 0.0, 4.74057183, 0.0},
        {0.0, 50.0, 0.0, 0.0, 0.0, 4.74057183},
        {0.0, 50.0, 270.0, 0.0, -4.74057183, 0.0},
        {-5.0, 50.0, 180.0, -5.0, 0.0, -4.74057183},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.velocity << " " << c.motion << " " << c.angle);
        Params s;
        s.parallax = 50.0;
        s.motion = c.motion;
        s.angle = c.angle;
        s.velocity = c.velocity;
        const Location loc = Make(s);
        const zb::Vec3 kms = loc.SpaceVelocity();
        EXPECT_NEAR(kms.X(), c.x, 1e-12);
        EXPECT_NEAR(kms.Y(), c.y, 1e-12);
        EXPECT_NEAR(kms.Z(), c.z, 1e-12);
        const zb::Vec3 lyPerYear = loc.VelocityLyPerYear(zb::VelocityFrame::EquatorialJ2000);
        // The ly-per-year vector in the equatorial frame is the km/s vector scaled by one
        // constant; 1e-18 is tight against components near 1.6e-5.
        EXPECT_NEAR(lyPerYear.X(), c.x * 3.3355724583274758e-6, 1e-18);
        EXPECT_NEAR(lyPerYear.Y(), c.y * 3.3355724583274758e-6, 1e-18);
        EXPECT_NEAR(lyPerYear.Z(), c.z * 3.3355724583274758e-6, 1e-18);
    }
}

TEST(LocationMotion, VelocityKinds) {
    const Location loc = Barnard();
    const auto [u, v, w] = loc.GalacticUVW(zb::UAxis::TowardsGalacticCentre).e;
    const double k = zb::kLightYearsPerYearPerKmS;
    zb::Vec3 p = loc.VelocityLyPerYear(zb::VelocityFrame::Galactic);
    // The galactic ly-per-year vector is UVW scaled by the same constant the radial motion test
    // uses.
    EXPECT_NEAR(p.X(), u * k, 1e-15);
    EXPECT_NEAR(p.Y(), v * k, 1e-15);
    EXPECT_NEAR(p.Z(), w * k, 1e-15);
    p = loc.VelocityLyPerYear(zb::VelocityFrame::Gravimap);
    // The Gravimap frame reorders and flips the galactic axes: X = -V, Y = W, Z = -U, as in the
    // coordinate test further on.
    EXPECT_NEAR(p.X(), -v * k, 1e-15);
    EXPECT_NEAR(p.Y(), w * k, 1e-15);
    EXPECT_NEAR(p.Z(), -u * k, 1e-15);
    // SpaceVelocity with the J2000-to-galactic matrix yields U as its first component, the same as
    // GalacticUVW towards the centre.
    EXPECT_NEAR(loc.SpaceVelocity(zb::J2000ToGalacticMatrix()).X(), u, 1e-12);
    // Values outside the named frames, above and below, both reach the same assertion.
    EXPECT_EQ(AssertionLine([&] { loc.VelocityLyPerYear(static_cast<zb::VelocityFrame>(3)); }), 580);
    EXPECT_EQ(AssertionLine([&] { loc.VelocityLyPerYear(static_cast<zb::VelocityFrame>(-1)); }), 580);
}

TEST(LocationMotion, ResultsThatCannotBeFiniteThrow) {
    // A parallax this small has a finite distance (3.26e306 ly), but the tangential velocity
    // it implies, 4.74 x 99000 / 1e-303 = 4.7e308 km/s, overflows; so does the far limit of
    // 1e-303 - 0.99e-303 = 1e-305 mas (3.3e308 ly).
    Location loc;
    ASSERT_TRUE(loc.SetParallax(1e-303, 0.99e-303));
    ASSERT_TRUE(loc.SetProperMotion(99000.0, 10.0));
    EXPECT_THROW(loc.SpaceVelocity(), zb::ArithmeticError);
    EXPECT_THROW(loc.DistanceAtYear(zb::DistanceUnit::LightYears, 2000), zb::ArithmeticError);
    // The distance itself, about 3.26e306 ly, stays finite and is returned normally.
    EXPECT_TRUE(std::isfinite(loc.DistanceLy()));
    // The far limit's overflow is reported as text rather than thrown.
    EXPECT_EQ(loc.DistanceLimitText(zb::DistanceLimit::Far, zb::Sigma::One, 2), "?Infinity?");
}

TEST(LocationMotion, TextsDoNotDependOnTheProcessLocale) {
    const Location loc = Barnard();
    // Reference texts are built before the decimal-comma locale object exists; if no such locale
    // is available the test is skipped after computing them.
    const std::string texts[] = {loc.UVWText(zb::UAxis::TowardsGalacticCentre), loc.GalacticText(), loc.J2000Text(),
                                 loc.DistanceText(3, 2100, zb::DistanceUnit::LightYears),
                                 loc.GravimapXYZAtYearText(2100, 4),
                                 loc.DistanceLimitText(zb::DistanceLimit::Near, zb::Sigma::Two, 2)};
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    const std::string again[] = {loc.UVWText(zb::UAxis::TowardsGalacticCentre), loc.GalacticText(), loc.J2000Text(),
                                 loc.DistanceText(3, 2100, zb::DistanceUnit::LightYears),
                                 loc.GravimapXYZAtYearText(2100, 4),
                                 loc.DistanceLimitText(zb::DistanceLimit::Near, zb::Sigma::Two, 2)};
    // Each text must be unchanged, so the number formatting in these methods must not follow the
    // process locale.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(again[i], texts[i]);
    // 3261.56378 / 548.31 = 5.9484 ly, and the near two-sigma limit 3261.56378 / (548.31 + 2 x
    // 1.51) = 5.9158 ly; both keep a period as the decimal point.
    EXPECT_EQ(loc.DistanceText(3, -1, zb::DistanceUnit::LightYears), "5.948");
    EXPECT_EQ(loc.DistanceLimitText(zb::DistanceLimit::Near, zb::Sigma::Two, 2), "5.92");
}

// ---- Rectangular coordinates ----

TEST(LocationCoordinates, EquatorialXYZ) {
    struct Case {
        std::string ra, dec, text;
    };
    // At 1 ly the parts are cos Dec cos RA, cos Dec sin RA and sin Dec: RA 3 h (45 degrees) with
    // Dec 30 gives 0.866 x 0.7071 = 0.6124 twice and 0.5. The expected texts carry no minus sign
    // on parts that round to zero.
    const std::vector<Case> cases = {
        {"00 00 00.000", "+00 00 00.00", "1.0000,0.0000,0.0000"},
        {"06 00 00.000", "+00 00 00.00", "0.0000,1.0000,0.0000"},
        {"12 00 00.000", "+00 00 00.00", "-1.0000,0.0000,0.0000"},
        {"18 00 00.000", "-90 00 00.00", "0.0000,0.0000,-1.0000"},
        {"03 00 00.000", "+30 00 00.00", "0.6124,0.6124,0.5000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra + " " + c.dec);
        const Location loc = MakeAt(zb::Epoch::J2000, c.ra, c.dec, kOneLightYear);
        EXPECT_EQ(loc.EquatorialXYZText(4), c.text);
        // Without motion the position at 2100 is the present one to four decimals.
        EXPECT_EQ(loc.EquatorialXYZAtYearText(2100, 4), c.text);  // no motion
    }
    const Location loc = MakeAt(zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00");
    // A negative decimals count in any of the four XYZ text methods trips an assertion, each at
    // its own place.
    EXPECT_EQ(AssertionLine([&] { loc.EquatorialXYZText(-1); }), 1179);
    EXPECT_EQ(AssertionLine([&] { loc.EquatorialXYZAtYearText(2000, -1); }), 1205);
    EXPECT_EQ(AssertionLine([&] { loc.GravimapXYZText(-1); }), 1282);
    EXPECT_EQ(AssertionLine([&] { loc.GravimapXYZAtYearText(2000, -1); }), 1292);
}

TEST(LocationCoordinates, BarnardsStarEquatorialXYZ) {
    // astropy 5.2, ICRS Cartesian of the J2000 position at 3261.56378 / 548.31 ly:
    // (-0.0567, -5.9282, +0.4867) ly.
    EXPECT_EQ(Barnard().EquatorialXYZText(4), "-0.0567,-5.9282,0.4867");
}

TEST(LocationCoordinates, OlderEquinoxXYZIsJ2000) {
    // The same direction given in B1950 and in its J2000 equivalent must give the same rectangular
    // vector, so EquatorialXYZ rotates older equinoxes to J2000 first.
    const Location old = MakeAt(zb::Epoch::B1950, "05 30 00.000", "+40 00 00.00", kOneLightYear);
    const auto [ra, dec] = old.PositionJ2000();
    // The copy keeps parallax and motion; only epoch and position are replaced, so any difference
    // comes from the equinox handling.
    Location j2000 = old;
    ASSERT_TRUE(j2000.SetRADecDegrees(zb::Epoch::J2000, ra, dec));
    const auto [x1, y1, z1] = old.EquatorialXYZ().e;
    const auto [x2, y2, z2] = j2000.EquatorialXYZ().e;
    EXPECT_NEAR(x1, x2, 1e-9);
    EXPECT_NEAR(y1, y2, 1e-9);
    EXPECT_NEAR(z1, z2, 1e-9);
    // Separation is in arcseconds, so 1e-3 is one milliarcsecond.
    EXPECT_LT(old.DistanceTo(&j2000, -1), 1e-9);
    EXPECT_LT(old.Separation(&j2000), 1e-3);
}

TEST(LocationCoordinates, GalacticCoordinatesOfReferencePoints) {
    // Hipparcos catalogue, vol. 1: the J2000 north celestial pole lies at l = 122.93192,
    // b = 27.12825; the galactic pole and centre as above. IAU 1958: in B1950 the celestial
    // pole lies at l = 123, b = 27.4 and the galactic pole at RA 12h49m, Dec +27.4.
    struct Case {
        zb::Epoch epoch;
        std::string ra, dec;
        double latitude, longitude;  // longitude < 0: undefined (at a pole)
        double tolerance;
    };
    // Galactic longitude is undefined at the galactic pole, so those cases carry -1 and only
    // latitude is checked; the galactic centre case allows 1e-3 degrees.
    const std::vector<Case> cases = {
        {zb::Epoch::J2000, "00 00 00.000", "+90 00 00.00", 27.12825, 122.93192, 1e-5},
        {zb::Epoch::J2000, "12 51 26.2755", "+27 07 41.704", 90.0, -1.0, 1e-5},
        {zb::Epoch::J2000, "17 45 37.224", "-28 56 10.23", 0.0, 0.0, 1e-3},
        {zb::Epoch::B1950, "00 00 00.000", "+90 00 00.00", 27.4, 123.0, 1e-5},
        {zb::Epoch::B1950, "12 49 00.000", "+27 24 00.00", 90.0, -1.0, 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra + " " + c.dec);
        const Location loc = MakeAt(c.epoch, c.ra, c.dec);
        const auto [longitude, latitude] = loc.GalacticLatLong();
        // Longitude must always be reduced into [0, 360), even at the pole where it has no
        // meaning.
        EXPECT_GE(longitude, 0.0);
        EXPECT_LT(longitude, 360.0);
        EXPECT_NEAR(latitude, c.latitude, c.tolerance);
        if (c.longitude >= 0.0) {
            // AngleDifference is needed for the centre, whose longitude may come out just below
            // 360 instead of just above 0.
            EXPECT_NEAR(AngleDifference(longitude, c.longitude), 0.0, c.tolerance);
        }
    }
    // Barnard's star: l = 31.0087, b = +14.0627 (astropy 5.2 from the J2000 position).
    const zb::LonLat barnard = Barnard().GalacticLatLong();
    EXPECT_NEAR(barnard.latitude, 14.062664, 1e-5);
    EXPECT_NEAR(barnard.longitude, 31.008726, 1e-5);
}

TEST(LocationCoordinates, GalacticText) {
    const Location pole = MakeAt(zb::Epoch::J2000, "00 00 00.000", "+90 00 00.00");
    // Latitude comes first, with a degree sign and six decimals, then longitude with six decimals
    // and no sign.
    EXPECT_EQ(pole.GalacticText(), "Lat : 27.128251° , Long : 122.931919");
}

TEST(LocationCoordinates, GalacticAndGravimapXYZ) {
    // One light year towards the B1950 galactic pole and towards the J2000 galactic centre.
    const Location pole = MakeAt(zb::Epoch::B1950, "12 49 00.000", "+27 24 00.00", kOneLightYear);
    const Location centre = MakeAt(zb::Epoch::J2000, "17 45 37.224", "-28 56 10.23", kOneLightYear);
    // One light year towards the galactic pole lies on the galactic z axis, and towards the centre
    // on the x axis.
    EXPECT_NEAR(pole.GalacticXYZ().Z(), 1.0, 1e-9);
    EXPECT_NEAR(centre.GalacticXYZ().X(), 1.0, 1e-6);
    // Gravimap order: X = -y, Y = z, Z = -x.
    EXPECT_EQ(pole.GravimapXYZText(4), "0.0000,1.0000,0.0000");
    EXPECT_EQ(centre.GravimapXYZText(4), "0.0000,0.0000,-1.0000");
    EXPECT_EQ(centre.GravimapXYZAtYearText(2500, 4), "0.0000,0.0000,-1.0000");  // no motion
}

TEST(LocationCoordinates, GravimapOffsetInAstronomicalUnits) {
    // One and two light years towards the B1950 galactic pole: one light year apart along Y.
    const Location near = MakeAt(zb::Epoch::B1950, "12 49 00.000", "+27 24 00.00", kOneLightYear);
    const Location far = MakeAt(zb::Epoch::B1950, "12 49 00.000", "+27 24 00.00", kOneLightYear / 2.0);
    std::string text, text2;
    // The first text holds the offset from near to far along the Gravimap axes, in units where one
    // light year reads 63239.7; swapping the two locations negates it, while the leading 2.0 of
    // the second text stays the same.
    near.GravimapOffsetText(&far, text, text2);
    EXPECT_EQ(text, "0.0,63239.7,0.0");
    EXPECT_EQ(text2, "2.0,63239.7,0.0");
    far.GravimapOffsetText(&near, text, text2);
    EXPECT_EQ(text, "0.0,-63239.7,0.0");
    EXPECT_EQ(text2, "2.0,-63239.7,0.0");
    // A null partner trips an assertion.
    EXPECT_EQ(AssertionLine([&] { near.GravimapOffsetText(nullptr, text, text2); }), 1306);
}

// ---- Two locations ----

TEST(LocationPair, Separation) {
    struct Case {
        const char* what;
        Location a, b;
        double arcsec, tolerance;
    };
    // The cases hold Location values, so each is built once. 1 ms of RA is 0.015 arcsec of hour
    // angle, shrunk by cos 20 degrees on the sky; opposite points on the equator are 180 degrees =
    // 648000 arcsec apart; across 0 h, 23 59 59 and 00 00 01 are 2 s of time = 30 arcsec apart,
    // not nearly a full turn.
    const std::vector<Case> cases = {
        {"identical", MakeAt(zb::Epoch::J2000, "10 00 00.000", "+20 00 00.00"),
         MakeAt(zb::Epoch::J2000, "10 00 00.000", "+20 00 00.00"), 0.0, 0.0},
        {"1 ms of RA apart", MakeAt(zb::Epoch::J2000, "10 00 00.000", "+20 00 00.00"),
         MakeAt(zb::Epoch::J2000, "10 00 00.001", "+20 00 00.00"), 0.015 * std::cos(20.0 * zb::kPiOver180), 1e-7},
        {"10 mas of Dec apart", MakeAt(zb::Epoch::J2000, "10 00 00.000", "-45 00 00.00"),
         MakeAt(zb::Epoch::J2000, "10 00 00.000", "-45 00 00.01"), 0.01, 1e-7},
        {"both at the pole", MakeAt(zb::Epoch::J2000, "01 00 00.000", "+90 00 00.00"),
         MakeAt(zb::Epoch::J2000, "13 00 00.000", "+90 00 00.00"), 0.0, 1e-9},
        {"one degree", MakeAt(zb::Epoch::J2000, "10 00 00.000", "+20 00 00.00"),
         MakeAt(zb::Epoch::J2000, "10 00 00.000", "+21 00 00.00"), 3600.0, 1e-7},
        {"opposite", MakeAt(zb::Epoch::J2000, "00 00 00.000", "+00 00 00.00"),
         MakeAt(zb::Epoch::J2000, "12 00 00.000", "+00 00 00.00"), 648000.0, 1e-6},
        {"across 0 h", MakeAt(zb::Epoch::J2000, "23 59 59.000", "+00 00 00.00"),
         MakeAt(zb::Epoch::J2000, "00 00 01.000", "+00 00 00.00"), 30.0, 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pair is checked in both orders, so the result must be symmetric.
        EXPECT_NEAR(c.a.Separation(&c.b), c.arcsec, c.tolerance);
        EXPECT_NEAR(c.b.Separation(&c.a), c.arcsec, c.tolerance);
    }
    // Identical positions must give exactly zero, not a rounding residue.
    EXPECT_EQ(cases[0].a.Separation(&cases[0].b), 0.0);
    // A null partner trips an assertion.
    EXPECT_EQ(AssertionLine([&] { cases[0].a.Separation(nullptr); }), 1415);
}

TEST(LocationPair, ProperMotionMatches) {
    struct Case {
        const char* what;
        double motion1, angle1, motion2, angle2;
        std::string dec2;
        double maxAngle, percent, absolute;
        bool match;
    };
    // With 120 passed after the partner, Dec steps of 121 and 119 arcsec fall either side of the
    // separation limit. Angles 359 and 1 count as 2 degrees apart across north, and an equal 2
    // degree limit fails, so the bound is strict. 100 against 105 mas/yr passes the 10 percent
    // test, while 100 against 120 fails both 10 percent and 2 mas/yr but passes with 25 mas/yr, so
    // either tolerance suffices.
    const std::vector<Case> cases = {
        {"angles 359 and 1 are 2 degrees apart", 100.0, 359.0, 100.0, 1.0, "+20 00 00.00", 10.0, 10.0, 2.0, true},
        {"2 degrees is not under 2", 100.0, 359.0, 100.0, 1.0, "+20 00 00.00", 2.0, 10.0, 2.0, false},
        {"5 percent apart", 100.0, 10.0, 105.0, 12.0, "+20 00 00.00", 10.0, 10.0, 2.0, true},
        {"20 percent apart", 100.0, 10.0, 120.0, 12.0, "+20 00 00.00", 10.0, 10.0, 2.0, false},
        {"20 mas/yr apart within 25", 100.0, 10.0, 120.0, 12.0, "+20 00 00.00", 10.0, 10.0, 25.0, true},
        {"no motion here, 1 mas/yr there", 0.0, 0.0, 1.0, 0.0, "+20 00 00.00", 10.0, 10.0, 2.0, true},
        {"too far apart", 100.0, 10.0, 100.0, 10.0, "+20 02 01.00", 10.0, 10.0, 2.0, false},
        {"just within the separation", 100.0, 10.0, 100.0, 10.0, "+20 01 59.00", 10.0, 10.0, 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Params s;
        s.ra = "10 00 00.000";
        s.dec = "+20 00 00.00";
        s.motion = c.motion1;
        s.angle = c.angle1;
        const Location a = Make(s);
        s.dec = c.dec2;
        s.motion = c.motion2;
        s.angle = c.angle2;
        const Location b = Make(s);
        EXPECT_EQ(a.ProperMotionMatches(&b, 120.0, c.maxAngle, c.percent, c.absolute), c.match);
    }
    // A default-constructed location is enough here, since the assertions fire on the arguments: a
    // null partner, and a maximum angle of 180.
    const Location a;
    EXPECT_EQ(AssertionLine([&] { a.ProperMotionMatches(nullptr, 120.0, 10.0, 10.0, 2.0); }), 1443);
    EXPECT_EQ(AssertionLine([&] { a.ProperMotionMatches(&a, 120.0, 180.0, 10.0, 2.0); }), 1444);
}

TEST(LocationPair, OffsetToAndShiftByUndoEachOther) {
    struct Case {
        std::string ra1, dec1, ra2, dec2;
        double dRA, dDec;
    };
    // dRA comes in seconds of time and dDec in arcseconds, as b minus a. The offset does not wrap
    // RA: from 23 59 59 to 00 00 01 it is -86398 s rather than +2, and ShiftBy's wrapping brings
    // the shifted location back to b either way.
    const std::vector<Case> cases = {
        {"10 00 00.000", "+10 00 00.00", "10 00 01.500", "+09 59 50.00", 1.5, -10.0},
        {"23 59 59.000", "+00 00 05.00", "00 00 01.000", "-00 00 05.00", -86398.0, -10.0},  // no wrap
        {"00 00 01.000", "-45 00 00.00", "23 59 59.000", "-44 59 00.00", 86398.0, 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ra1 + " " + c.dec1);
        const Location a = MakeAt(zb::Epoch::J2000, c.ra1, c.dec1);
        const Location b = MakeAt(zb::Epoch::J2000, c.ra2, c.dec2);
        double dRA = 0.0, dDec = 0.0;
        ASSERT_TRUE(a.OffsetTo(&b, dRA, dDec));
        EXPECT_NEAR(dRA, c.dRA, 1e-9);
        EXPECT_NEAR(dDec, c.dDec, 1e-9);
        // Shifting a copy of a by the offset must reproduce b's texts and sign flag, and the
        // result must still survive the line round trip.
        Location moved = a;
        ASSERT_TRUE(moved.ShiftBy(dRA, dDec));
        EXPECT_EQ(moved.GetRAText(), b.GetRAText());
        EXPECT_EQ(moved.GetDecText(), b.GetDecText());
        EXPECT_EQ(moved.IsDecNegative(), b.IsDecNegative());
        ExpectLineRoundTrip(moved);
    }
    // Sentinel values show that a failed OffsetTo leaves its outputs untouched.
    double dRA = 7.0, dDec = 8.0;
    EXPECT_FALSE(Location().OffsetTo(nullptr, dRA, dDec));
    EXPECT_EQ(dRA, 7.0);
    EXPECT_EQ(dDec, 8.0);
}

TEST(LocationPair, OffsetBetweenEquinoxesIsTakenInJ2000) {
    // A component given in J2000 at its B1950 system's own place has no offset from it.
    const Location system = MakeAt(zb::Epoch::B1950, "05 30 00.000", "+40 00 00.00");
    const auto [ra, dec] = system.PositionJ2000();
    Location component = system;
    // With no motion the J2015 position equals the J2000 one, so the component sits exactly at the
    // system's place; the small tolerances allow for rounding in the B1950 rotation.
    ASSERT_TRUE(component.SetRADecDegrees(zb::Epoch::J2015, ra, dec));
    double dRA = 1.0, dDec = 1.0;
    ASSERT_TRUE(system.OffsetTo(&component, dRA, dDec));
    EXPECT_NEAR(dRA, 0.0, 1e-6);
    EXPECT_NEAR(dDec, 0.0, 1e-5);
}

TEST(LocationShift, MovesAndWraps) {
    struct Case {
        const char* what;
        std::string ra, dec;
        double dRA, dDec;
        std::string raText, decText;
    };
    // Steps are seconds of time and arcseconds. 3600 arcsec north from +89 30 passes the pole and
    // comes down to +89 30 on the other side, so RA turns by 12 h; landing exactly on +90 keeps
    // RA. 86400 s and 1296000 arcsec are both full turns and return to the start. 45 s and -45
    // arcsec carry through minutes into hours and degrees.
    const std::vector<Case> cases = {
        {"back past 0 h", "00 00 05.000", "+10 00 00.00", -10.0, 0.0, "23 59 55.000", "+10 00 00.00"},
        {"on past 24 h", "23 59 55.000", "+10 00 00.00", 10.0, 0.0, "00 00 05.000", "+10 00 00.00"},
        {"over the north pole", "01 00 00.000", "+89 30 00.00", 0.0, 3600.0, "13 00 00.000", "+89 30 00.00"},
        {"over the south pole", "18 00 00.000", "-89 30 00.00", 0.0, -3600.0, "06 00 00.000", "-89 30 00.00"},
        {"onto the pole", "01 00 00.000", "+89 30 00.00", 0.0, 1800.0, "01 00 00.000", "+90 00 00.00"},
        {"across the equator", "01 00 00.000", "+00 00 05.00", 0.0, -10.0, "01 00 00.000", "-00 00 05.00"},
        {"minutes carry into hours", "05 59 30.000", "-10 59 30.00", 45.0, -45.0, "06 00 15.000", "-11 00 15.00"},
        {"all the way round", "05 00 00.000", "+10 00 00.00", 86400.0, 1296000.0, "05 00 00.000", "+10 00 00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Location loc = MakeAt(zb::Epoch::J2015, c.ra, c.dec);
        ASSERT_TRUE(loc.ShiftBy(c.dRA, c.dDec));
        EXPECT_EQ(loc.GetRAText(), c.raText);
        EXPECT_EQ(loc.GetDecText(), c.decText);
        // ShiftBy keeps the J2015 epoch rather than resetting it.
        EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2015);
        ExpectLineRoundTrip(loc);
    }
}

TEST(LocationShift, RefusesNonFiniteSteps) {
    const Location before = MakeAt(zb::Epoch::J2000, "05 00 00.000", "+10 00 00.00");
    // A NaN or infinity in either step, of either sign, is refused and the location still compares
    // equal to the untouched copy.
    for (const auto& [dRA, dDec] : std::vector<std::pair<double, double>>{{kNaN, 0.0}, {0.0, kInf}, {-kInf, 1.0}}) {
        Location loc = before;
        EXPECT_FALSE(loc.ShiftBy(dRA, dDec));
        EXPECT_EQ(loc, before);
    }
}

// ---- Outside astrometry ----

namespace {

// A location as if already filled from a source: position 01 00 00, +10, motion 10 mas/yr at 20
// degrees, 5 km/s, one older entry and doubt cleared. Tests compare against a second call, so it
// builds the same location every time.
Location Existing(const std::string& source, double parallax = 20.0, double error = 1.0) {
    Params s;
    s.ra = "01 00 00.000";
    s.dec = "+10 00 00.00";
    s.parallax = parallax;
    s.error = error;
    s.motion = 10.0;
    s.angle = 20.0;
    s.velocity = 5.0;
    Location loc = Make(s);
    loc.SetParallaxSource(source);
    // Older parallaxes are one string of "value±error (source)" entries joined by ", ", to which
    // the Apply methods append.
    loc.SetOlderParallaxes("30.00±2.00 (Old)");
    loc.SetUncertain(false);
    return loc;
}

// TGAS astrometry as a row gives it: RA 10.5 degrees (00 42 00.000), Dec +60, 22 +- 0.3 mas,
// 100 mas/yr due east.
zb::TGASAstrometry TGASValues() {
    // 0 h 42 m is 42 x 15 / 60 = 10.5 degrees, and a position angle of 90 points east.
    zb::TGASAstrometry a;
    a.raHours = 0;
    a.raMinutes = 42;
    a.raSeconds = 0.0;
    a.dec = 60.0;
    a.parallax = 22.0;
    a.parallaxError = 0.3;
    a.properMotion = 100.0;
    a.pmAngle = 90.0;
    return a;
}

}  // namespace

TEST(LocationApplyTGAS, TakesTheValuesOver) {
    Location loc = Existing("Hip");
    const zb::TGASAstrometry a = TGASValues();
    ASSERT_TRUE(loc.ApplyTGAS(&a));
    // TGAS values are taken at epoch J2015, and the previous 20.00±1.00 (Hip) parallax moves to
    // the end of the older list with two decimals.
    EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2015);
    EXPECT_EQ(loc.GetRAText(), "00 42 00.000");
    EXPECT_EQ(loc.GetDecText(), "+60 00 00.00");
    EXPECT_EQ(loc.GetParallax(), 22.0);
    EXPECT_EQ(loc.GetParallaxError(), 0.3);
    EXPECT_EQ(loc.ParallaxSource(), "TGAS");
    EXPECT_EQ(loc.OlderParallaxes(), "30.00±2.00 (Old), 20.00±1.00 (Hip)");
    EXPECT_EQ(loc.GetProperMotion(), 100.0);
    EXPECT_EQ(loc.GetPMAngle(), 90.0);
    ExpectLineRoundTrip(loc);
}

TEST(LocationApplyTGAS, RefusedValuesChangeNothing) {
    const Location before = Existing("Hip");
    struct Case {
        const char* what;
        // Each case spoils one field of an otherwise valid row; captureless lambdas convert to
        // this plain function pointer.
        void (*spoil)(zb::TGASAstrometry&);
    };
    // 1e-306 mas would put the distance at 3261.56378 / 1e-306, about 3.3e309 ly, beyond the
    // largest double; 1000 mas is refused because the list shows at most 999.999.
    const std::vector<Case> cases = {
        {"24 hours", [](zb::TGASAstrometry& a) { a.raHours = 24; }},
        {"negative hours", [](zb::TGASAstrometry& a) { a.raHours = -1; }},
        {"60 minutes", [](zb::TGASAstrometry& a) { a.raMinutes = 60; }},
        {"60 seconds", [](zb::TGASAstrometry& a) { a.raSeconds = 60.0; }},
        {"NaN seconds", [](zb::TGASAstrometry& a) { a.raSeconds = kNaN; }},
        {"Dec beyond the pole", [](zb::TGASAstrometry& a) { a.dec = 90.5; }},
        {"no parallax", [](zb::TGASAstrometry& a) { a.parallax = 0.0; }},
        {"a parallax whose distance overflows", [](zb::TGASAstrometry& a) { a.parallax = 1e-306; }},
        {"negative error", [](zb::TGASAstrometry& a) { a.parallaxError = -0.1; }},
        {"motion beyond 99000 mas/yr", [](zb::TGASAstrometry& a) { a.properMotion = 127279.0; }},
        {"a parallax the list cannot show", [](zb::TGASAstrometry& a) { a.parallax = 1000.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zb::TGASAstrometry a = TGASValues();
        c.spoil(a);
        Location loc = before;
        EXPECT_FALSE(loc.ApplyTGAS(&a));
        // A refused row leaves the whole location equal to before, position included.
        EXPECT_EQ(loc, before);
    }
    Location loc = before;
    // A null row is refused the same way.
    EXPECT_FALSE(loc.ApplyTGAS(nullptr));
    EXPECT_EQ(loc, before);
}

// ---- Outside astrometry: Gaia DR2 ----

namespace {

zb::GaiaDR2Astrometry Gaia(double parallax, double error) {
    // The motion components 30 east and -40 north make a 3-4-5 triangle: 50 mas/yr in total at
    // position angle 180 - atan2(30, 40), about 143.13 degrees.
    zb::GaiaDR2Astrometry a;
    a.ra = 15.25;
    a.dec = -20.5;
    a.parallax = parallax;
    a.parallaxError = error;
    a.pmRA = 30.0;
    a.pmDec = -40.0;
    a.hasRadialVelocity = true;
    a.radialVelocity = -12.5;
    return a;
}

}  // namespace

TEST(LocationApplyGaiaDR2, DecisionTable) {
    struct Case {
        const char* what;
        std::string source;
        double currentError;
        double gaiaParallax, gaiaError;
        bool onlyIfBetter;
        bool result;
        double parallax;
        bool uncertain;
        std::string sourceAfter, older;
    };
    const std::string old = "30.00±2.00 (Old)";
    // When the old source is empty or already Gaia DR2, nothing joins the older list; replacing
    // Hip appends 20.00±1.00 (Hip). With onlyIfBetter, a Gaia error of 0.5 against the current 0.2
    // is not taken: the call returns false, 20 mas stays current and Gaia's value is appended
    // instead. A move from 20 to 40 mas is flagged uncertain with an error of 1.5 but not with
    // 0.1.
    const std::vector<Case> cases = {
        {"no source yet", "", 1.0, 21.0, 0.05, true, true, 21.0, false, "Gaia DR2", old},
        {"Gaia DR2 again, large error", "Gaia DR2", 1.0, 21.0, 4.0, true, true, 21.0, true, "Gaia DR2", old},
        {"better than Hip", "Hip", 1.0, 21.0, 0.5, true, true, 21.0, false, "Gaia DR2", old + ", 20.00±1.00 (Hip)"},
        {"precise Gaia clears the doubt of a large move", "Hip", 1.0, 40.0, 0.1, true, true, 40.0, false, "Gaia DR2",
         old + ", 20.00±1.00 (Hip)"},
        {"a large move with a larger error is doubtful", "Hip", 1.0, 40.0, 1.5, false, true, 40.0, true, "Gaia DR2",
         old + ", 20.00±1.00 (Hip)"},
        {"worse than Hip: only recorded", "Hip", 0.2, 21.0, 0.5, true, false, 20.0, false, "Hip",
         old + ", 21.00±0.50 (Gaia DR2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Location loc = Existing(c.source, 20.0, c.currentError);
        const zb::GaiaDR2Astrometry gaia = Gaia(c.gaiaParallax, c.gaiaError);
        // The return value says whether the parallax was taken; the position is replaced either
        // way.
        EXPECT_EQ(loc.ApplyGaiaDR2(&gaia, c.onlyIfBetter), c.result);
        // The position moves to the Gaia one in every case.
        EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2015_5);
        EXPECT_NEAR(loc.RADegrees(), 15.25, 1e-12);
        EXPECT_NEAR(loc.DecDegrees(), -20.5, 1e-12);
        EXPECT_EQ(loc.GetParallax(), c.parallax);
        EXPECT_EQ(loc.IsUncertain(), c.uncertain);
        EXPECT_EQ(loc.ParallaxSource(), c.sourceAfter);
        EXPECT_EQ(loc.OlderParallaxes(), c.older);
        if (c.result) {
            EXPECT_EQ(loc.GetParallaxError(), c.gaiaError);
            // A taken source also brings its motion and radial velocity; a kept one leaves the 10
            // mas/yr and 5 km/s of Existing.
            EXPECT_NEAR(loc.GetProperMotion(), 50.0, 1e-12);
            EXPECT_NEAR(loc.GetPMAngle(), 180.0 - std::atan2(30.0, 40.0) / zb::kPiOver180, 1e-9);
            EXPECT_EQ(loc.GetRadialVelocity(), -12.5);
        } else {
            EXPECT_EQ(loc.GetProperMotion(), 10.0);
            EXPECT_EQ(loc.GetRadialVelocity(), 5.0);
        }
        ExpectLineRoundTrip(loc);
    }
}

TEST(LocationApplyGaiaDR2, WithoutRadialVelocityAndIntoACopy) {
    // The second constructor argument marks the location as a copy of its system's, which taking
    // Gaia astrometry clears.
    Location loc(Existing(""), true);
    zb::GaiaDR2Astrometry gaia = Gaia(21.0, 0.05);
    gaia.hasRadialVelocity = false;
    // 360 and 0 are the same direction, and the stored RA is reduced to exactly 0.
    gaia.ra = 360.0;  // the same direction as 0
    ASSERT_TRUE(loc.ApplyGaiaDR2(&gaia, false));
    // Without a Gaia radial velocity the existing 5 km/s is kept.
    EXPECT_EQ(loc.GetRadialVelocity(), 5.0);
    EXPECT_FALSE(loc.IsCopiedFromSystem());
    EXPECT_EQ(loc.RADegrees(), 0.0);
    ExpectLineRoundTrip(loc);
}

// A copy of the system's location that a worse Gaia parallax moves keeps its parallax but is a
// copy no longer: it sits at Gaia's position and holds Gaia's parallax in its own history.
TEST(LocationApplyGaiaDR2, KeepingTheParallaxOfACopyMakesItItsOwn) {
    Location loc(Existing("Hip", 20.0, 0.2), true);
    const zb::GaiaDR2Astrometry gaia = Gaia(21.0, 0.5);
    EXPECT_FALSE(loc.ApplyGaiaDR2(&gaia, true));
    EXPECT_FALSE(loc.IsCopiedFromSystem());
    EXPECT_NEAR(loc.RADegrees(), 15.25, 1e-12);
    EXPECT_EQ(loc.GetParallax(), 20.0);
    EXPECT_EQ(loc.ParallaxSource(), "Hip");
    EXPECT_EQ(loc.OlderParallaxes(), "30.00±2.00 (Old), 21.00±0.50 (Gaia DR2)");
    ExpectLineRoundTrip(loc);
}

TEST(LocationApplyGaiaDR2, RefusedValuesChangeNothing) {
    struct Case {
        const char* what;
        std::string source;
        zb::GaiaDR2Astrometry gaia;
    };
    // Gaia() takes no declination or radial velocity, so the two cases needing them are patched by
    // index after the list is built; reordering the list would patch the wrong cases.
    std::vector<Case> cases = {
        {"negative parallax, first source", "", Gaia(-0.5, 0.3)},
        {"zero parallax, same source", "Gaia DR2", Gaia(0.0, 0.3)},
        {"negative parallax replacing Hip", "Hip", Gaia(-0.5, 0.3)},
        {"NaN parallax", "", Gaia(kNaN, 0.3)},
        {"negative error", "", Gaia(21.0, -1.0)},
        {"declination beyond the pole", "", Gaia(21.0, 0.1)},
        {"radial velocity out of range", "", Gaia(21.0, 0.1)},
        {"a parallax the list cannot show", "", Gaia(1000.0, 0.3)},
        {"a parallax the list cannot show, worse than Hip", "Hip", Gaia(1500.0, 5.0)},
        {"an error the list cannot show", "", Gaia(21.0, 1000.0)},
        {"an absurd error replacing Hip", "Hip", Gaia(21.0, 1e300)},
    };
    cases[5].gaia.dec = 95.0;
    cases[6].gaia.radialVelocity = 20000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Existing is rebuilt per case so each refusal is checked against its own source name.
        const Location before = Existing(c.source);
        Location loc = before;
        EXPECT_FALSE(loc.ApplyGaiaDR2(&c.gaia, false));
        EXPECT_EQ(loc, before);
    }
    // A null source is refused and leaves the location as built.
    Location loc = Existing("");
    EXPECT_FALSE(loc.ApplyGaiaDR2(nullptr, false));
    EXPECT_EQ(loc, Existing(""));
}

// What a location would refuse of a source's astrometry, named as the reports give it, is
// exactly what ApplyGaiaDR2 refuses; asking changes nothing. The limits are the list's:
// parallax and its error at most 999.999 mas, proper motion at most 99000 mas/yr, radial
// velocity within 9999.9 km/s either way.
TEST(LocationApplyGaiaDR2, TheRefusalNamesTheValueRefused) {
    struct Case {
        const char* what;
        std::string source;
        zb::GaiaDR2Astrometry gaia;
        zb::GaiaDR2Refusal why;
        const char* text;
    };
    // The position, motion and velocity cases are patched by index below, so their order matters.
    // The boundary values 999.999 mas and 99000 mas/yr are accepted, and a negative parallax is
    // named as not usable even when it would replace Hip.
    std::vector<Case> cases = {
        {"taken", "", Gaia(21.0, 0.05), zb::GaiaDR2Refusal::None, ""},
        {"taken over Hip", "Hip", Gaia(21.0, 0.05), zb::GaiaDR2Refusal::None, ""},
        {"declination beyond the pole", "", Gaia(21.0, 0.1), zb::GaiaDR2Refusal::Position, "a position outside the sky"},
        {"parallax 999.999", "", Gaia(999.999, 0.3), zb::GaiaDR2Refusal::None, ""},
        {"parallax 1500", "", Gaia(1500.0, 0.3), zb::GaiaDR2Refusal::ParallaxAboveList, "a parallax above 999.999 mas"},
        {"parallax -0.5", "Hip", Gaia(-0.5, 0.3), zb::GaiaDR2Refusal::ParallaxNotUsable,
         "a parallax of 0.000 mas or less"},
        {"error 1200", "", Gaia(21.0, 1200.0), zb::GaiaDR2Refusal::ErrorAboveList,
         "a parallax error above 999.999 mas"},
        {"error -1", "", Gaia(21.0, -1.0), zb::GaiaDR2Refusal::ErrorNegative, "a negative parallax error"},
        {"proper motion 99999999", "", Gaia(21.0, 0.1), zb::GaiaDR2Refusal::ProperMotion,
         "a proper motion above 99000 mas/yr"},
        {"proper motion 99000", "", Gaia(21.0, 0.1), zb::GaiaDR2Refusal::None, ""},
        {"radial velocity 12000", "Hip", Gaia(21.0, 0.1), zb::GaiaDR2Refusal::RadialVelocity,
         "a radial velocity beyond \u00b19999.9 km/s"},
        {"radial velocity -12000", "", Gaia(21.0, 0.1), zb::GaiaDR2Refusal::RadialVelocity,
         "a radial velocity beyond \u00b19999.9 km/s"},
    };
    cases[2].gaia.dec = 95.0;
    // 99999999 mas/yr north with nothing east is far over the limit; exactly 99000 passes.
    cases[8].gaia.pmRA = 0.0;
    cases[8].gaia.pmDec = 99999999.0;
    cases[9].gaia.pmRA = 0.0;
    cases[9].gaia.pmDec = 99000.0;
    cases[10].gaia.radialVelocity = 12000.0;
    cases[11].gaia.radialVelocity = -12000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Location before = Existing(c.source);
        // Asking for the refusal is a const call and must agree with what ApplyGaiaDR2 then does.
        EXPECT_EQ(before.GaiaDR2RefusalOf(c.gaia, false), c.why);
        EXPECT_EQ(zb::GaiaDR2RefusalText(c.why), c.text);
        Location loc = before;
        // ApplyGaiaDR2 succeeds exactly when no refusal is named.
        EXPECT_EQ(loc.ApplyGaiaDR2(&c.gaia, false), c.why == zb::GaiaDR2Refusal::None);
        if (c.why != zb::GaiaDR2Refusal::None) {
            EXPECT_EQ(loc, before);
        }
    }
}

// Keeping a better parallax, the refusal is judged by what would be taken: a source whose error
// is larger than the current one gives only its position, so its parallax, motion and velocity
// refuse nothing; the parallax is recorded among the older ones only where it reads back. Told
// to take the source, or when its error is smaller, the same values refuse it whole.
TEST(LocationApplyGaiaDR2, KeepingTheParallaxRefusesOnlyWhatWouldBeTaken) {
    struct Case {
        const char* what;
        zb::GaiaDR2Astrometry gaia;
        bool onlyIfBetter;
        zb::GaiaDR2Refusal why;
        const char* older;  // the history afterwards, when not refused
    };
    constexpr auto kNone = zb::GaiaDR2Refusal::None;
    // Against the current error of 0.5, Gaia's 0.8 is larger and, with onlyIfBetter, only the
    // position is taken; 0.3 is smaller and makes the source's values count. In the kept cases a
    // negative or 1500 mas parallax leaves the history unchanged, while 21 mas is recorded; an
    // error of 1200 adds nothing either.
    std::vector<Case> cases = {
        {"negative parallax, larger error, kept", Gaia(-1.5, 0.8), true, kNone, "30.00±2.00 (Old)"},
        {"negative parallax, taken", Gaia(-1.5, 0.8), false, zb::GaiaDR2Refusal::ParallaxNotUsable, ""},
        {"huge motion, larger error, kept", Gaia(21.0, 0.8), true, kNone, "30.00±2.00 (Old), 21.00±0.80 (Gaia DR2)"},
        {"huge motion, taken", Gaia(21.0, 0.8), false, zb::GaiaDR2Refusal::ProperMotion, ""},
        {"huge motion, smaller error", Gaia(21.0, 0.3), true, zb::GaiaDR2Refusal::ProperMotion, ""},
        {"parallax 1500, larger error, kept", Gaia(1500.0, 0.8), true, kNone, "30.00±2.00 (Old)"},
        {"parallax 1500, smaller error", Gaia(1500.0, 0.3), true, zb::GaiaDR2Refusal::ParallaxAboveList, ""},
        {"error 1200, kept", Gaia(21.0, 1200.0), true, kNone, "30.00±2.00 (Old)"},
        {"velocity 12000, larger error, kept", Gaia(21.0, 0.8), true, kNone, "30.00±2.00 (Old), 21.00±0.80 (Gaia DR2)"},
        {"velocity 12000, taken", Gaia(21.0, 0.8), false, zb::GaiaDR2Refusal::RadialVelocity, ""},
    };
    // Cases 2 to 4 get an out-of-range motion and cases 8 and 9 a radial velocity beyond 9999.9
    // km/s; the indices follow the list order.
    for (int k : {2, 3, 4}) {
        cases[static_cast<std::size_t>(k)].gaia.pmRA = 0.0;
        cases[static_cast<std::size_t>(k)].gaia.pmDec = 99999999.0;
    }
    cases[8].gaia.radialVelocity = 12000.0;
    cases[9].gaia.radialVelocity = 12000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hipparcos's 548.0 +- 0.5 mas (as Barnard's Star's, rounded).
        const Location before = Existing("Hip", 548.0, 0.5);
        EXPECT_EQ(before.GaiaDR2RefusalOf(c.gaia, c.onlyIfBetter), c.why);
        Location loc = before;
        // ApplyGaiaDR2 returns false in every case here: either refused outright or keeping the
        // current parallax.
        EXPECT_FALSE(loc.ApplyGaiaDR2(&c.gaia, c.onlyIfBetter));
        if (c.why != kNone) {
            EXPECT_EQ(loc, before);
            continue;
        }
        // Only the position moved, to the Gaia one at J2015.5.
        EXPECT_EQ(loc.GetParallax(), 548.0);
        EXPECT_EQ(loc.GetParallaxError(), 0.5);
        EXPECT_EQ(loc.ParallaxSource(), "Hip");
        EXPECT_EQ(loc.GetProperMotion(), before.GetProperMotion());
        EXPECT_EQ(loc.GetRadialVelocity(), before.GetRadialVelocity());
        EXPECT_EQ(loc.OlderParallaxes(), c.older);
        // The Gaia position differs from 01 00 00, so a changed RA text shows the position was
        // taken.
        EXPECT_NE(loc.GetRAText(), before.GetRAText());
        ExpectLineRoundTrip(loc);
    }
}

TEST(LocationApplyGaiaDR2, AddAsOlder) {
    const zb::GaiaDR2Astrometry gaia = Gaia(21.0, 0.05);
    Location loc = Existing("Hip");
    // A null source is not recorded.
    EXPECT_FALSE(loc.AddGaiaDR2AsOlder(nullptr));
    ASSERT_TRUE(loc.AddGaiaDR2AsOlder(&gaia));
    EXPECT_EQ(loc.OlderParallaxes(), "30.00±2.00 (Old), 21.00±0.05 (Gaia DR2)");
    EXPECT_EQ(loc.GetParallax(), 20.0);
    // Already recorded: nothing added, still true.
    ASSERT_TRUE(loc.AddGaiaDR2AsOlder(&gaia));
    EXPECT_EQ(loc.OlderParallaxes(), "30.00±2.00 (Old), 21.00±0.05 (Gaia DR2)");
    ExpectLineRoundTrip(loc);

    // A location marked as a copy of its system's refuses to record and stays equal to the
    // original copy.
    const Location copied(Existing("Hip"), true);
    Location target = copied;
    EXPECT_FALSE(target.AddGaiaDR2AsOlder(&gaia));
    EXPECT_EQ(target, copied);
    // A NaN parallax, one the list cannot show and an infinite error are each refused; since
    // Existing builds the same location on each call, a fresh one serves as the reference.
    for (const zb::GaiaDR2Astrometry& broken : {Gaia(kNaN, 0.1), Gaia(1000.0, 0.1), Gaia(21.0, kInf)}) {
        target = Existing("Hip");
        EXPECT_FALSE(target.AddGaiaDR2AsOlder(&broken));
        EXPECT_EQ(target, Existing("Hip"));
    }
}

// A Gaia DR2 parallax goes into the history only as an entry that gives it back: written with
// the list and read again, and made current again by a swap, it is the value recorded (to two
// decimals) and one the location's fields can show. Negative parallaxes, errors below 0 and
// values that show as 0.00 or beyond 999.999 are not recorded, whichever way they come.
TEST(LocationApplyGaiaDR2, OnlyOlderParallaxesThatComeBackAreRecorded) {
    struct Case {
        const char* what;
        double parallax, error;
        std::string entry;  // empty: nothing recorded
        double shownParallax, shownError;
    };
    // Entries are rounded to two decimals: 546.9759±0.0401 becomes 546.98±0.04. A parallax of
    // 0.004 would read as 0.00, and 999.996 as 1000.00, as would an error of 999.996, so none of
    // these is recorded.
    const std::vector<Case> cases = {
        {"an ordinary source", 546.9759, 0.0401, "546.98±0.04 (Gaia DR2)", 546.98, 0.04},
        {"the largest error the fields show", 50.0, 999.99, "50.00±999.99 (Gaia DR2)", 50.0, 999.99},
        {"a negative error", 100.0, -1.0, "", 0, 0},
        {"a hugely negative error", 100.0, -1e308, "", 0, 0},
        {"a negative parallax", -1.0, 0.5, "", 0, 0},
        {"a hugely negative parallax", -1e308, 0.5, "", 0, 0},
        {"a parallax shown as 0.00", 0.004, 0.5, "", 0, 0},
        {"a parallax shown as 1000.00", 999.996, 0.5, "", 0, 0},
        {"an error shown as 1000.00", 50.0, 999.996, "", 0, 0},
        {"an absurd error", 50.0, 1e300, "", 0, 0},
    };
    struct Way {
        const char* name;
        std::function<void(Location&, const zb::GaiaDR2Astrometry&)> record;
    };
    // Both ways must record the same entries: the direct AddGaiaDR2AsOlder, and ApplyGaiaDR2 with
    // onlyIfBetter.
    const std::vector<Way> ways = {
        {"added as older", [](Location& loc, const zb::GaiaDR2Astrometry& a) { loc.AddGaiaDR2AsOlder(&a); }},
        // The list's parallax is more precise than any of the cases: the Gaia one is only recorded.
        {"matched, not better", [](Location& loc, const zb::GaiaDR2Astrometry& a) { loc.ApplyGaiaDR2(&a, true); }},
    };
    const std::string old = "30.00±2.00 (Old)";
    for (const Way& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.what);
            // An error of 0.001 is smaller than every case's, so the matched way never takes
            // Gaia's parallax.
            Location loc = Existing("Hip", 20.0, 0.001);
            way.record(loc, Gaia(c.parallax, c.error));
            const std::string expected = c.entry.empty() ? old : old + ", " + c.entry;
            EXPECT_EQ(loc.OlderParallaxes(), expected);
            EXPECT_EQ(loc.GetParallax(), 20.0);

            Location read;
            // Writing and reading the line must keep the history exactly.
            ASSERT_TRUE(read.FromLine(loc.ToLine()));
            EXPECT_EQ(read.OlderParallaxes(), expected);
            if (c.entry.empty()) continue;
            // Swapping the last older entry into the current parallax must give the rounded
            // values, and one the list can show.
            ASSERT_TRUE(read.SwapWithOlderParallax(zb::OlderEntry::Last));
            EXPECT_EQ(read.GetParallax(), c.shownParallax);
            EXPECT_EQ(read.GetParallaxError(), c.shownError);
            EXPECT_TRUE(zb::ParallaxFitsList(read.GetParallax()));
        }
    }
}

// ---- Outside astrometry: imported rows ----

namespace {

// The row's RA and Dec texts have one decimal more than the location keeps; taken, they read back
// as 12 30 45.123 and -05 06 07.89.
zb::ImportedAstrometry Row(double parallax, double error, const std::string& rowSource = "") {
    zb::ImportedAstrometry row;
    row.raText = "12 30 45.1234";
    row.decText = "-05 06 07.891";
    row.pmMagnitude = 250.0;
    row.pmAngle = 135.0;
    row.parallax = parallax;
    row.parallaxError = error;
    row.rowSource = rowSource;
    return row;
}

}  // namespace

TEST(LocationApplyImported, DecisionTable) {
    using R = zb::ImportedAstrometryResult;
    struct Case {
        const char* what;
        std::string source;
        double currentError;
        zb::ImportedAstrometry row;
        bool useRowSource;
        R result;
        double parallax;
        bool uncertain;
        std::string sourceAfter, older;
        zb::Epoch epoch;  // after setting the position at J2000
    };
    const std::string old = "30.00±2.00 (Old)";
    // A row named Gaia DR2 takes epoch J2015.5 instead of the J2000 given. Against Hip's 1.0 an
    // ordinary row with 0.5 is taken, but a Gaia DR2 row with 0.3 is only recorded, since 1.0 /
    // 0.3 is only 3.3. An empty row source with useRowSource falls back to MEarth; when the old
    // source is empty or the same, nothing joins the older list.
    const std::vector<Case> cases = {
        {"no error yet: taken", "", 0.0, Row(25.0, 3.0), false, R::Taken, 25.0, false, "MEarth", old, zb::Epoch::J2000},
        {"same source, large error", "MEarth", 0.0, Row(25.0, 4.0), false, R::Taken, 25.0, true, "MEarth", old,
         zb::Epoch::J2000},
        {"better than Hip", "Hip", 1.0, Row(25.0, 0.5), false, R::Taken, 25.0, true, "MEarth", old + ", 20.00±1.00 (Hip)",
         zb::Epoch::J2000},
        {"row source named", "Hip", 1.0, Row(21.0, 0.5, "RECONS"), true, R::Taken, 21.0, false, "RECONS",
         old + ", 20.00±1.00 (Hip)", zb::Epoch::J2000},
        {"empty row source: the default", "MEarth", 1.0, Row(21.0, 0.5), true, R::Taken, 21.0, false, "MEarth", old,
         zb::Epoch::J2000},
        {"Gaia DR2 at J2015.5", "", 1.0, Row(21.0, 0.2, "Gaia DR2"), true, R::Taken, 21.0, false,
         "Gaia DR2", old, zb::Epoch::J2015_5},
        // A Gaia DR2 parallax is doubtful as the list file judges it: above 0.9 mas.
        {"Gaia DR2 with an error of 0.7 is not doubtful", "", 3.0, Row(21.0, 0.7, "Gaia DR2"), true, R::Taken, 21.0,
         false, "Gaia DR2", old, zb::Epoch::J2015_5},
        {"Gaia DR2 with an error of 0.95 is doubtful", "", 4.0, Row(21.0, 0.95, "Gaia DR2"), true, R::Taken, 21.0, true,
         "Gaia DR2", old, zb::Epoch::J2015_5},
        {"Gaia DR2 must be four times better", "Hip", 1.0, Row(21.0, 0.3, "Gaia DR2"), true, R::RecordedOlder, 20.0, false, "Hip",
         old + ", 21.00±0.30 (Gaia DR2)", zb::Epoch::J2000},
        {"worse: only recorded", "Hip", 1.0, Row(25.0, 1.5), false, R::RecordedOlder, 20.0, false, "Hip",
         old + ", 25.00±1.50 (MEarth)", zb::Epoch::J2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Location loc = Existing(c.source, 20.0, c.currentError);
        // The arguments after the row are the position's epoch, the default source name, whether
        // to set the position, and whether to use the row's own source name.
        const R result = loc.ApplyImportedAstrometry(&c.row, zb::Epoch::J2000, "MEarth", true, c.useRowSource);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(loc.GetParallax(), c.parallax);
        EXPECT_EQ(loc.IsUncertain(), c.uncertain);
        EXPECT_EQ(loc.ParallaxSource(), c.sourceAfter);
        EXPECT_EQ(loc.OlderParallaxes(), c.older);
        // A taken row brings its motion, position and epoch; a recorded one leaves Existing's 01
        // 00 00 and 10 mas/yr.
        if (c.result == R::Taken) {
            EXPECT_EQ(loc.GetParallaxError(), c.row.parallaxError);
            EXPECT_EQ(loc.GetProperMotion(), 250.0);
            EXPECT_EQ(loc.GetPMAngle(), 135.0);
            EXPECT_EQ(loc.GetRAText(), "12 30 45.123");
            EXPECT_EQ(loc.GetDecText(), "-05 06 07.89");
            EXPECT_EQ(loc.GetEpoch(), c.epoch);
        } else {
            EXPECT_EQ(loc.GetRAText(), "01 00 00.000");
            EXPECT_EQ(loc.GetProperMotion(), 10.0);
        }
        ExpectLineRoundTrip(loc);
    }
}

TEST(LocationApplyImported, UnchangedOrPartlyTaken) {
    using R = zb::ImportedAstrometryResult;
    // Equal within 0.002 in both: nothing at all, not even the position.
    const Location before = Existing("Hip", 20.0, 1.0);
    Location loc = before;
    // 20.0015 and 1.0015 differ from the current 20 and 1.0 by 0.0015 each, within 0.002.
    const zb::ImportedAstrometry same = Row(20.0015, 1.0015);
    EXPECT_EQ(loc.ApplyImportedAstrometry(&same, zb::Epoch::J2000, "MEarth", true, false), R::Unchanged);
    EXPECT_EQ(loc, before);
    EXPECT_EQ(loc.ApplyImportedAstrometry(nullptr, zb::Epoch::J2000, "MEarth", true, false), R::Refused);
    EXPECT_EQ(loc, before);
    // Not better, and the older parallaxes name the source already: nothing is added.
    const zb::ImportedAstrometry worse = Row(25.0, 1.5);
    // Reported as Unchanged rather than RecordedOlder, and loc still equals before, which the
    // following call starts from.
    EXPECT_EQ(loc.ApplyImportedAstrometry(&worse, zb::Epoch::J2000, "Old", true, false), R::Unchanged);
    EXPECT_EQ(loc, before);

    // Without a direction the motion is left alone; without setPosition so is the position.
    zb::ImportedAstrometry noDirection = Row(25.0, 0.5);
    // An angle of exactly 0 is what counts as no direction here; the J2015 epoch passed is ignored
    // along with the position, and the parallax of 25 is still taken, returning Taken.
    noDirection.pmAngle = 0.0;
    ASSERT_EQ(loc.ApplyImportedAstrometry(&noDirection, zb::Epoch::J2015, "MEarth", false, false), R::Taken);
    EXPECT_EQ(loc.GetProperMotion(), 10.0);
    EXPECT_EQ(loc.GetRAText(), "01 00 00.000");
    EXPECT_EQ(loc.GetEpoch(), zb::Epoch::J2000);
    EXPECT_EQ(loc.GetParallax(), 25.0);

    // A position that does not read: the parallax is still taken.
    loc = before;
    zb::ImportedAstrometry badPosition = Row(25.0, 0.5);
    // An RA of 24 h is out of range; the result names PositionRefused while the location keeps its
    // old RA text and still passes the line round trip.
    badPosition.raText = "24 00 00.0";
    EXPECT_EQ(loc.ApplyImportedAstrometry(&badPosition, zb::Epoch::J2000, "MEarth", true, false), R::PositionRefused);
    EXPECT_EQ(loc.GetParallax(), 25.0);
    EXPECT_EQ(loc.GetRAText(), "01 00 00.000");
    ExpectLineRoundTrip(loc);
}

TEST(LocationApplyImported, RefusedParallaxChangesNothing) {
    struct Case {
        const char* what;
        std::string source;
        double currentError;
        zb::ImportedAstrometry row;
    };
    // Cases 4 and 5 are patched by index below: 120000 mas/yr, and a position angle of 360, a full
    // turn, which is refused.
    std::vector<Case> cases = {
        {"zero parallax, first source", "", 0.0, Row(0.0, 0.5)},
        {"negative parallax, same source", "MEarth", 1.0, Row(-3.0, 0.5)},
        {"negative parallax replacing Hip", "Hip", 1.0, Row(-3.0, 0.5)},
        {"NaN parallax", "", 0.0, Row(kNaN, 0.5)},
        {"motion beyond what a location holds", "", 0.0, Row(25.0, 0.5)},
        {"a position angle of a full turn", "", 0.0, Row(25.0, 0.5)},
        {"a parallax the list cannot show", "", 0.0, Row(1000.0, 0.5)},
        {"a parallax the list cannot show, not better", "Hip", 0.1, Row(1500.0, 0.5)},
        {"a negative error", "", 0.0, Row(25.0, -0.5)},
    };
    cases[4].row.pmMagnitude = 120000.0;
    cases[5].row.pmAngle = 360.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Location before = Existing(c.source, 20.0, c.currentError);
        Location loc = before;
        EXPECT_EQ(loc.ApplyImportedAstrometry(&c.row, zb::Epoch::J2000, "MEarth", true, false),
                  zb::ImportedAstrometryResult::Refused);
        EXPECT_EQ(loc, before);
    }
}

// ---- Photometry helper ----

TEST(LocationMagnitude, AbsoluteMagnitude) {
    struct Case {
        double m, parallax, expected;
    };
    // Sirius: V = -1.46, parallax 379.21 mas (Hipparcos 2007) gives M_V = +1.43.
    const std::vector<Case> cases = {{10.0, 100.0, 10.0}, {5.0, 10.0, 0.0}, {5.0, 1000.0, 10.0}, {-1.46, 379.21, 1.4344}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parallax);
        // M = m + 5 log10(p) - 10 with p in mas fits every case: 10 at 100 mas gives 10 + 10 - 10
        // = 10; 5 at 10 mas gives 0; -1.46 at 379.21 gives -1.46 + 12.894 - 10 = 1.434.
        EXPECT_NEAR(zb::AbsoluteMagnitude(c.m, c.parallax), c.expected, 1e-4);
    }
    // Zero, negative and NaN parallaxes all trip the same assertion.
    EXPECT_EQ(AssertionLine([] { zb::AbsoluteMagnitude(10.0, 0.0); }), 1868);
    EXPECT_EQ(AssertionLine([] { zb::AbsoluteMagnitude(10.0, -1.0); }), 1868);
    EXPECT_EQ(AssertionLine([] { zb::AbsoluteMagnitude(10.0, kNaN); }), 1868);
}
