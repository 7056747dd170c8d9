#include "gaiadr2collection.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "dr2iothreads.h"
#include "newlocation.h"
#include "star_names.h"
#include "test_support.h"
#include "utilities2.h"
#include "zb_errors.h"

namespace {

using zb::DR2SearchOptions;
using zb::DR2SourceParams;
using zb::GaiaDR2Collection;
using zb::GaiaDR2Star;
using zb::GaiaStarList;

// A scratch directory removed with everything in it.
using zbtest::TempDir;

void WriteBytes(const std::string& name, const std::string& bytes) { zbtest::WriteWholeFile(name, bytes); }

std::string ReadBytes(const std::string& name) { return zbtest::ReadWholeFile(name); }

// A source at (ra, dec) exactly, with the given identifiers; every other field is Barnard's.
GaiaDR2Star Source(std::int64_t id, double ra, double dec, const std::string& tycho2 = "",
                   const std::string& twoMass = "", const std::string& hip = "") {
    const std::string line = std::to_string(id) + ";F;F;F;F;F;" + twoMass + ";" + hip + ";" + tycho2 +
                             ";;;;;;;;;"
                             "000.0000000;0.033;+00.0000000;0.026;546.9759;0.0401;-801.551;0.064;10362.394;0.054;"
                             ";;031.0087000;+14.0626000;+09.0000;0.0002;+10.5000;0.0005;+08.0000;0.0004;;;;;;";
    GaiaDR2Star star;
    if (!star.FromLine(line)) throw std::runtime_error("test source line did not read: " + line);
    star.Astrometry()->ra = ra;
    star.Astrometry()->dec = dec;
    return star;
}

std::set<std::int64_t> IDsOf(const GaiaStarList& list) {
    std::set<std::int64_t> ids;
    for (const GaiaDR2Star* star : list) ids.insert(star->SourceID());
    return ids;
}

std::vector<std::int64_t> OrderOf(const GaiaStarList& list) {
    std::vector<std::int64_t> ids;
    for (const GaiaDR2Star* star : list) ids.push_back(star->SourceID());
    return ids;
}

DR2SearchOptions Within(float arcmin, bool skipMatched = false, bool skipRejected = false) {
    DR2SearchOptions options;
    options.maxSeparation = arcmin;
    options.skipMatched = skipMatched;
    options.skipRejected = skipRejected;
    return options;
}

// The great-circle separation in arcminutes, worked here by the haversine formula in radians
// with the standard library, independently of the collection.
double HaversineArcmin(double ra1, double dec1, double ra2, double dec2) {
    const double rad = M_PI / 180.0;
    const double sdd = std::sin((dec2 - dec1) * rad / 2.0);
    const double sdr = std::sin((ra2 - ra1) * rad / 2.0);
    double h = sdd * sdd + std::cos(dec1 * rad) * std::cos(dec2 * rad) * sdr * sdr;
    h = std::min(1.0, std::max(0.0, h));
    return 2.0 * std::asin(std::sqrt(h)) / rad * 60.0;
}

// ---- The sky index against a brute-force scan ----

struct Point {
    double ra, dec;
};

// Points clustered where the index has edges: RA 0/360, quarter-degree rows, every band edge
// (where the bucket width changes), bucket edges of each band, and both polar caps; plus the
// exact edge values themselves.
std::vector<Point> ClusteredPoints(std::mt19937_64& random, int perCentre, double spreadArcmin) {
    std::vector<Point> centres;
    for (double dec : {-88.5, -80.0, -45.0, 0.0, 10.0, 45.0, 59.9, 70.0, 85.0, 88.5}) {
        centres.push_back({0.0, dec});
    }
    for (double dec : {10.0, 10.25, 10.5, 10.75, -30.25, -0.25, 0.25, 44.75, 74.75, -87.75}) {
        centres.push_back({137.0, dec});
        centres.push_back({0.0, dec});
    }
    for (double edge : {60.0, 75.0, 82.0, 86.0, 88.0, 89.0}) {
        for (double sign : {-1.0, 1.0}) {
            centres.push_back({201.5, sign * edge});
            centres.push_back({0.0, sign * edge});
            // A bucket edge of the wider band beside it (8 degrees divides every width).
            centres.push_back({96.0, sign * edge});
        }
    }
    for (double dec : {89.5, 89.99, 90.0, -89.5, -89.99, -90.0}) centres.push_back({50.0, dec});

    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<Point> points;
    for (const Point& c : centres) {
        // The exact centre, and RA just below 360 for the RA-0 centres.
        points.push_back(c);
        if (c.ra == 0.0) points.push_back({std::nextafter(360.0, 0.0), c.dec});
        for (int k = 0; k < perCentre; ++k) {
            double dec = c.dec + unit(random) * spreadArcmin / 60.0;
            dec = std::min(90.0, std::max(-90.0, dec));
            double ra;
            if (std::fabs(dec) > 88.0) {
                ra = (unit(random) + 1.0) * 180.0;  // near the poles any RA is close
            } else {
                ra = c.ra + unit(random) * spreadArcmin / 60.0 / std::cos(dec * M_PI / 180.0);
            }
            if (ra < 0.0) ra += 360.0;
            if (ra >= 360.0) ra -= 360.0;
            points.push_back({ra, dec});
        }
    }
    return points;
}

TEST(GaiaDR2SkyIndex, ConeSearchesFindExactlyWhatABruteForceScanFinds) {
    std::mt19937_64 random(20180425);
    const std::vector<Point> sources = ClusteredPoints(random, 60, 6.0);
    ASSERT_GT(sources.size(), 3000u);
    GaiaDR2Collection collection;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        collection.AddStar(Source(static_cast<std::int64_t>(k + 1), sources[k].ra, sources[k].dec));
    }
    // Queries: the source positions themselves at the edges, and fresh points nearby.
    std::vector<Point> queries = ClusteredPoints(random, 25, 4.0);
    for (std::size_t k = 0; k < sources.size(); k += 7) queries.push_back(sources[k]);

    long found = 0;
    long nonEmpty = 0;
    for (const float radius : {0.1f, 0.3f, 3.7f}) {
        const double m = radius;
        for (const Point& q : queries) {
            const GaiaStarList result = collection.FindByPosition(q.ra, q.dec, Within(radius));
            const std::set<std::int64_t> got = IDsOf(result);
            ASSERT_EQ(got.size(), result.size()) << "a source listed twice";
            // Sources clearly inside must be found, sources clearly outside must not; the
            // two separation routines may differ in the last bits at exactly the radius.
            for (std::size_t k = 0; k < sources.size(); ++k) {
                if (std::fabs(sources[k].dec - q.dec) * 60.0 > m + 1e-6) continue;  // cannot be inside
                const double d = HaversineArcmin(q.ra, q.dec, sources[k].ra, sources[k].dec);
                const bool listed = got.count(static_cast<std::int64_t>(k + 1)) != 0;
                if (d < m - 1e-9) {
                    ASSERT_TRUE(listed) << "missed source at " << sources[k].ra << ", " << sources[k].dec
                                        << " from " << q.ra << ", " << q.dec << " (" << d << "' within " << m << "')";
                } else if (d > m + 1e-9) {
                    ASSERT_FALSE(listed) << "source at " << d << "' listed within " << m << "'";
                }
            }
            for (std::size_t k = 1; k < result.size(); ++k) {
                ASSERT_LE(result[k - 1]->Separation(), result[k]->Separation());
            }
            found += static_cast<long>(result.size());
            nonEmpty += result.empty() ? 0 : 1;
        }
    }
    // The scan really exercised the index: most queries found something.
    EXPECT_GT(nonEmpty, static_cast<long>(queries.size()));
    EXPECT_GT(found, 10000);
}

// Positions the index once lost: each source is found by a search at its own position.
TEST(GaiaDR2SkyIndex, SourcesOnBandEdgesAndJustBelowRA360AreFoundAtTheirOwnPosition) {
    std::vector<Point> points;
    for (double edge : {60.0, 75.0, 82.0, 86.0, 88.0, 89.0}) {
        for (double dec : {edge, -edge}) {
            // 100.3 lies in different cells of a 0.25-degree and a 0.5-degree bucketing.
            for (double ra : {100.3, 0.0, 359.9, std::nextafter(360.0, 0.0), 7.99, 8.0}) points.push_back({ra, dec});
        }
    }
    for (double dec : {0.0, 45.0, -89.999, 89.999, 90.0, -90.0}) points.push_back({std::nextafter(360.0, 0.0), dec});
    GaiaDR2Collection collection;
    for (std::size_t k = 0; k < points.size(); ++k) {
        collection.AddStar(Source(static_cast<std::int64_t>(k + 1), points[k].ra, points[k].dec));
    }
    for (std::size_t k = 0; k < points.size(); ++k) {
        const GaiaStarList result = collection.FindByPosition(points[k].ra, points[k].dec, Within(0.1f));
        EXPECT_EQ(IDsOf(result).count(static_cast<std::int64_t>(k + 1)), 1u)
            << "source at RA " << points[k].ra << ", Dec " << points[k].dec << " not found";
    }
}

TEST(GaiaDR2SkyIndex, HandWorkedNeighbours) {
    GaiaDR2Collection collection;
    collection.AddStar(Source(1, 0.001, 10.0));
    // Just below the row edge at 10.25 degrees: 0.1' below it.
    collection.AddStar(Source(2, 50.0, 10.25 - 0.1 / 60.0));
    // Just above the band edge at 60 degrees in a 0.5-degree bucket, and one below it.
    collection.AddStar(Source(3, 80.0, 60.0 + 0.05 / 60.0));
    // In the north cap, and in row 715 just below the cap.
    collection.AddStar(Source(4, 12.0, 89.2));
    collection.AddStar(Source(5, 12.0, 89.0 - 0.1 / 60.0));

    // Across RA 0: 0.003 degrees of RA at Dec 10 is 0.003 x 60 x cos 10 = 0.1773'.
    GaiaStarList wrap = collection.FindByPosition(359.998, 10.0, Within(0.3f));
    ASSERT_EQ(OrderOf(wrap), std::vector<std::int64_t>{1});
    EXPECT_NEAR(wrap[0]->Separation(), 0.1773, 0.0001);
    EXPECT_TRUE(collection.FindByPosition(359.998, 10.0, Within(0.17f)).empty());

    // From 0.2' above the edge, the source 0.1' below it is 0.3' away: equal passes.
    GaiaStarList below = collection.FindByPosition(50.0, 10.25 + 0.2 / 60.0, Within(0.3f));
    ASSERT_EQ(OrderOf(below), std::vector<std::int64_t>{2});
    EXPECT_NEAR(below[0]->Separation(), 0.3, 1e-5);

    // 0.1' below the band edge, 0.15' from the source above it.
    GaiaStarList band = collection.FindByPosition(80.0, 60.0 - 0.1 / 60.0, Within(0.2f));
    EXPECT_EQ(OrderOf(band), std::vector<std::int64_t>{3});

    // At 89.002 degrees (0.12' above the cap edge) row 715 is searched too: the source there
    // is 0.22' away, the cap source 11.88'.
    EXPECT_EQ(OrderOf(collection.FindByPosition(12.0, 89.002, Within(0.3f))), std::vector<std::int64_t>{5});
    EXPECT_TRUE(collection.FindByPosition(12.0, 89.002, Within(0.2f)).empty());
    EXPECT_EQ(OrderOf(collection.FindByPosition(12.0, 89.2, Within(0.3f))), std::vector<std::int64_t>{4});
}

TEST(GaiaDR2SkyIndex, MaximumSeparationOutsideItsRangeIsAProgrammingError) {
    GaiaDR2Collection collection;
    for (float bad : {0.0f, -1.0f, 3.75f, 10.0f}) {
        EXPECT_THROW(collection.FindByPosition(10.0, 10.0, Within(bad)), zb::AssertionFailure) << bad;
    }
    EXPECT_THROW(collection.FindByPosition(nullptr, Within(1.0f)), zb::AssertionFailure);
}

TEST(GaiaDR2SkyIndex, CellsAndBandsOfRows) {
    // Worked from the band limits: |dec| 59.9 -> band 1, 60 -> 2, 88.5 -> 6, 89 -> 7.
    const struct {
        double ra, dec;
        int band, row, cell;
    } cases[] = {
        {100.3, 10.0, 1, 400, 401},  // cell = int(100.3 x 4)
        {100.3, -60.0, 2, 120, 200}, // cell = int(100.3 x 2)
        {100.3, 88.5, 6, 714, 12},   // cell = int(100.3 / 8)
        {359.99, -89.5, 7, 2, 44},
    };
    for (const auto& c : cases) {
        const zb::GaiaSkyPlace place = zb::GaiaSkyCell(c.ra, c.dec);
        EXPECT_EQ(place.band, c.band) << c.dec;
        EXPECT_EQ(place.row, c.row) << c.dec;
        EXPECT_EQ(place.cell, c.cell) << c.dec;
    }
    // Row 120 spans -60 .. -59.75 (band 1); row 119 lies below -60 (band 2).
    EXPECT_EQ(zb::GaiaBandOfRow(120), 1);
    EXPECT_EQ(zb::GaiaBandOfRow(119), 2);
    EXPECT_EQ(zb::GaiaBandOfRow(599), 1);
    EXPECT_EQ(zb::GaiaBandOfRow(600), 2);
    EXPECT_EQ(zb::GaiaBandOfRow(4), 6);
    EXPECT_EQ(zb::GaiaBandOfRow(715), 6);
    EXPECT_EQ(zb::GaiaBandOfRow(716), 7);
    EXPECT_THROW(zb::GaiaBandOfRow(0), zb::AssertionFailure);
    EXPECT_THROW(zb::GaiaBandOfRow(720), zb::AssertionFailure);
}

// ---- Identifier look-ups and FindMatches ----

std::unique_ptr<zb::StarNames> Names(std::initializer_list<const char*> ids) {
    auto names = std::make_unique<zb::StarNames>();
    for (const char* id : ids) {
        if (!names->Add(id)) throw std::runtime_error(std::string("identifier refused: ") + id);
    }
    return names;
}

zb::Location At(double ra, double dec) {
    zb::Location location;
    if (!location.SetRADecDegrees(zb::Epoch::J2000, ra, dec)) throw std::runtime_error("position refused");
    return location;
}

class GaiaDR2MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        collection.AddStar(Source(1, 10.0, 10.0, "1234-567-1"));
        collection.AddStar(Source(2, 20.0, 20.0, "", "", "4242"));
        collection.AddStar(Source(3, 20.0, 20.0 + 0.1 / 60.0));  // 0.1' north of source 2
        collection.AddStar(Source(4, 30.0, -5.0, "", "J01020304+0506070"));
        collection.AddStar(Source(5, 30.0, -5.0 + 0.2 / 60.0, "", "", "4242"));  // a second Hip 4242
    }
    GaiaDR2Collection collection;
};

TEST_F(GaiaDR2MatchTest, CodesOfFindMatches) {
    const auto tycho = Names({"Tyc 1234-567-1"});
    const auto tychoWithComponent = Names({"Tyc 1234-567-1 A"});
    const auto twoMass = Names({"2MASS J01020304+0506070"});
    const auto hip = Names({"Hip 4242"});
    const auto other = Names({"Gl 1"});
    const zb::Location atTwo = At(20.0, 20.0);
    const zb::Location atOne = At(10.0, 10.0);
    const zb::Location nowhere = At(200.0, -40.0);

    const struct {
        const char* what;
        bool addPositional;
        const zb::StarNames* star;
        const zb::StarNames* system;
        const zb::Location* location;
        int code;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {"own Tycho-2 wins, no positional", true, tycho.get(), hip.get(), &atTwo, 1, {1}},
        {"own 2MASS", false, twoMass.get(), nullptr, nullptr, 1, {4}},
        {"system Hipparcos, both holders", false, other.get(), hip.get(), &atTwo, 2, {2, 5}},
        {"system ids then positional not yet listed", true, other.get(), hip.get(), &atTwo, 2, {2, 5, 3}},
        {"system ids, positional finds nothing", true, other.get(), hip.get(), &nowhere, 2, {2, 5}},
        {"position only, nearest first", false, other.get(), other.get(), &atTwo, 3, {2, 3}},
        {"Tycho-2 with a component finds nothing by id", false, tychoWithComponent.get(), nullptr, nullptr, 0, {}},
        {"Tycho-2 with a component, then position", false, tychoWithComponent.get(), nullptr, &atOne, 3, {1}},
        {"nothing at all", true, other.get(), other.get(), &nowhere, 0, {}},
        {"no inputs", true, nullptr, nullptr, nullptr, 0, {}},
    };
    for (const auto& c : cases) {
        int code = -1;
        const GaiaStarList result =
            collection.FindMatches(c.addPositional, c.star, c.system, c.location, Within(1.0f), code);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(OrderOf(result), c.ids) << c.what;
    }
}

TEST_F(GaiaDR2MatchTest, SkipFlagsLeaveOutMatchedAndRejectedSources) {
    collection.At(2).SetMatched(true);     // source 3
    collection.At(4).SetPermaReject(true);  // source 5 (Hip 4242)
    const auto hip = Names({"Hip 4242"});
    const auto other = Names({"Gl 1"});
    const zb::Location atTwo = At(20.0, 20.0);
    const struct {
        bool skipMatched, skipRejected;
        int code;
        std::vector<std::int64_t> ids;
    } cases[] = {
        {false, false, 2, {2, 5, 3}},
        {true, false, 2, {2, 5}},
        {false, true, 2, {2, 3}},
        {true, true, 2, {2}},
    };
    for (const auto& c : cases) {
        int code = -1;
        const GaiaStarList result = collection.FindMatches(true, other.get(), hip.get(), &atTwo,
                                                           Within(1.0f, c.skipMatched, c.skipRejected), code);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(OrderOf(result), c.ids) << c.skipMatched << c.skipRejected;
    }
    // Position only: source 3 matched and skipped leaves source 2.
    int code = -1;
    EXPECT_EQ(OrderOf(collection.FindMatches(false, nullptr, nullptr, &atTwo, Within(1.0f, true, false), code)),
              std::vector<std::int64_t>{2});
    EXPECT_EQ(code, 3);
}

TEST(GaiaDR2Lists, MergeSortAndClear) {
    std::vector<GaiaDR2Star> stars;
    for (int k = 0; k < 4; ++k) stars.push_back(Source(k + 1, 1.0, 1.0));
    stars[0].SetSeparation(0.5f);
    stars[1].SetSeparation(0.2f);
    stars[2].SetSeparation(0.5f);
    stars[3].SetSeparation(0.1f);
    stars[3].SetMatched(true);
    GaiaStarList target{&stars[0]};
    zb::MergeStarLists(target, {&stars[0], &stars[1], &stars[2], &stars[3]}, true, false);
    EXPECT_EQ(OrderOf(target), (std::vector<std::int64_t>{1, 2, 3}));
    target.push_back(&stars[3]);
    zb::SortStarsBySeparation(target);
    // Selection sort by hand: [1 .5, 2 .2, 3 .5, 4 .1] -> 4 swapped with 1 -> [4, 2, 3, 1]; 2
    // stays; 3 and 1 are equal, so no swap: [4, 2, 3, 1] (not stable).
    EXPECT_EQ(OrderOf(target), (std::vector<std::int64_t>{4, 2, 3, 1}));
    zb::ClearCandidateList(target);
    EXPECT_TRUE(target.empty());
    EXPECT_EQ(stars[0].Separation(), 0.0f);
    EXPECT_EQ(stars[3].Separation(), 0.0f);
}

TEST(GaiaDR2Iteration, NextUnmatchedSkipsMatchedSources) {
    GaiaDR2Collection collection;
    for (int k = 0; k < 4; ++k) collection.AddStar(Source(k + 1, 1.0, 1.0));
    collection.At(1).SetMatched(true);
    collection.At(2).SetPermaReject(true);
    collection.ResetIteration();
    std::vector<int> seen;
    int index = -1;
    while (GaiaDR2Star* star = collection.NextUnmatched(index)) {
        EXPECT_EQ(star, &collection.At(index));
        seen.push_back(index);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(collection.NextUnmatched(index), nullptr);
}

// ---- The collection file ----

// Written by hand: the count, the stored header and two stored lines (Barnard's star; a
// matched source without astrophysical parameters), each ended by CR LF.
const std::string kGoldenFile =
    "2\r\n"
    "Gaia DR2 id;Matched;Perma-Reject;SelA Fail;SelB Fail;SelC Fail;2MASS id;Hipparcos id;Tycho-2 id;"
    "SDSS objID;GSC 2.3 id;PPM-XL id;AllWISE id;URAT-1 id;RAVE DR5 id;APASS id;Pan-STARRS 1 objID;"
    "RA (deg);RA err (mas);Dec (deg);Dec err (mas);Parallax;Pllx Err;PM RA;PM RA err;PM Dec;PM Dec Err;"
    "RV;RV err;Gal Long;Gal Lat;G;G err;BP;BP err;RP;RPerr;TEff;Ext AG;E(BP-RP);Luminosity;Radius;Var Type\r\n"
    "4472832130942575872;F;F;F;F;F;"
    "J17574849+0441405;87937;425-2502-1;1237660962929279132;N2FF000011;4066346548930312457;"
    "J175749.27+044141.0;473-305889;J175749.2+044141;12345678;113622694520553740;"
    "269.4520769;0.033;+04.6933649;0.026;546.9759;0.0401;-801.551;0.064;10362.394;0.054;-110.51;0.18;"
    "031.0087000;+14.0626000;+09.0000;0.0002;+10.5000;0.0005;+08.0000;0.0004;"
    "3278;0.1234;0.0567;0.0035;0.1900;BYDra\r\n"
    "5853498713190525696;T;F;T;F;T;;;;;;;;;;;;"
    "217.3934657;0.015;-62.6761821;0.022;768.0665;0.0499;-3781.306;0.032;769.766;0.051;;;"
    "313.9398739;-01.9271519;+08.9847;0.0011;+11.3513;0.0028;+07.4664;0.0021;;;;;;\r\n";

TEST(GaiaDR2File, LoadThenStoreGivesTheFileBackByteForByte) {
    TempDir dir("zb-gaiadr2");
    WriteBytes(dir.File("in.txt"), kGoldenFile);
    GaiaDR2Collection collection;
    std::string error = "stale";
    ASSERT_TRUE(collection.StartLoad(dir.File("in.txt"), error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(collection.TotalCount(), 2);
    bool finished = true;
    ASSERT_TRUE(collection.LoadNext(1, finished, error)) << error;
    EXPECT_FALSE(finished);
    EXPECT_EQ(collection.DoneCount(), 1);
    ASSERT_TRUE(collection.LoadNext(1, finished, error)) << error;
    EXPECT_TRUE(finished);
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle);
    ASSERT_EQ(collection.StarCount(), 2);
    EXPECT_EQ(collection.At(0).SourceID(), 4472832130942575872);
    EXPECT_TRUE(collection.At(1).Matched());
    EXPECT_EQ(collection.At(1).Astrometry()->dec, -62.6761821);
    // Loaded sources are indexed.
    EXPECT_EQ(OrderOf(collection.FindHipparcos(87937)), std::vector<std::int64_t>{4472832130942575872});
    EXPECT_EQ(OrderOf(collection.FindTycho2("425-2502-1")), std::vector<std::int64_t>{4472832130942575872});
    EXPECT_EQ(OrderOf(collection.FindTwoMass("J17574849+0441405")), std::vector<std::int64_t>{4472832130942575872});
    EXPECT_EQ(OrderOf(collection.FindByPosition(217.3934657, -62.6761821, Within(0.1f))),
              std::vector<std::int64_t>{5853498713190525696});

    ASSERT_TRUE(collection.StartStore(dir.File("out.txt"), error)) << error;
    EXPECT_EQ(collection.TotalCount(), 2);
    ASSERT_TRUE(collection.StoreNext(4000, finished, error)) << error;
    EXPECT_TRUE(finished);
    EXPECT_EQ(collection.DoneCount(), 2);
    EXPECT_EQ(ReadBytes(dir.File("out.txt")), kGoldenFile);
    EXPECT_EQ(dir.EntryCount(), 2u) << "a temporary file was left behind";
}

TEST(GaiaDR2File, StoreAndLoadRunInChunks) {
    TempDir dir("zb-gaiadr2");
    GaiaDR2Collection collection;
    for (int k = 0; k < 5; ++k) collection.AddStar(Source(100 + k, 10.0 * k, -20.0 + k));
    std::string error;
    bool finished = false;
    ASSERT_TRUE(collection.StartStore(dir.File("c.txt"), error));
    std::vector<std::int64_t> progress;
    int steps = 0;
    do {
        ASSERT_TRUE(collection.StoreNext(2, finished, error)) << error;
        progress.push_back(collection.DoneCount());
        ++steps;
    } while (!finished && steps < 10);
    EXPECT_EQ(progress, (std::vector<std::int64_t>{2, 4, 5}));

    GaiaDR2Collection loaded;
    ASSERT_TRUE(loaded.StartLoad(dir.File("c.txt"), error));
    progress.clear();
    steps = 0;
    do {
        ASSERT_TRUE(loaded.LoadNext(2, finished, error)) << error;
        progress.push_back(loaded.DoneCount());
        ++steps;
    } while (!finished && steps < 10);
    EXPECT_EQ(progress, (std::vector<std::int64_t>{2, 4, 5}));
    ASSERT_EQ(loaded.StarCount(), 5);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(loaded.At(k) == collection.At(k)) << k;

    // An empty collection stores a file that loads in one step.
    GaiaDR2Collection empty;
    ASSERT_TRUE(empty.StartStore(dir.File("e.txt"), error));
    ASSERT_TRUE(empty.StoreNext(1, finished, error));
    EXPECT_TRUE(finished);
    GaiaDR2Collection none;
    ASSERT_TRUE(none.StartLoad(dir.File("e.txt"), error));
    ASSERT_TRUE(none.LoadNext(1000, finished, error));
    EXPECT_TRUE(finished);
    EXPECT_EQ(none.StarCount(), 0);
}

TEST(GaiaDR2File, StateErrors) {
    TempDir dir("zb-gaiadr2");
    GaiaDR2Collection collection;
    collection.AddStar(Source(1, 1.0, 1.0));
    std::string error;
    bool finished = false;
    EXPECT_FALSE(collection.StoreNext(1, finished, error));
    EXPECT_EQ(error, "Not in output mode!");
    EXPECT_FALSE(collection.LoadNext(1, finished, error));
    EXPECT_EQ(error, "Not in input mode!");
    EXPECT_FALSE(collection.SourceLoadNext(1, finished, error));
    EXPECT_EQ(error, "Not in source mode!");

    WriteBytes(dir.File("old.txt"), "old contents");
    ASSERT_TRUE(collection.StartStore(dir.File("old.txt"), error));
    EXPECT_FALSE(collection.StartStore(dir.File("other.txt"), error));
    EXPECT_EQ(error, "File I/O already ongoing!");
    EXPECT_FALSE(collection.StartLoad(dir.File("old.txt"), error));
    EXPECT_EQ(error, "File I/O already ongoing!");
    DR2SourceParams params;
    params.fileName = dir.File("old.txt");
    EXPECT_FALSE(collection.StartSourceLoad(params, error));
    EXPECT_EQ(error, "File I/O already ongoing!");
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::storing);
    EXPECT_FALSE(collection.StoreNext(0, finished, error));
    EXPECT_EQ(error, "Output amount is less than 1!");
    EXPECT_FALSE(collection.LoadNext(1, finished, error));
    EXPECT_EQ(error, "Not in input mode!");
    // Abandoned: the old file stays whole and no temporary file is left.
    collection.CloseIO();
    EXPECT_EQ(ReadBytes(dir.File("old.txt")), "old contents");
    EXPECT_EQ(dir.EntryCount(), 1u);

    WriteBytes(dir.File("in.txt"), kGoldenFile);
    ASSERT_TRUE(collection.StartLoad(dir.File("in.txt"), error));
    EXPECT_FALSE(collection.LoadNext(0, finished, error));
    EXPECT_EQ(error, "Input amount is less than 1!");
    EXPECT_FALSE(collection.StoreNext(1, finished, error));
    EXPECT_EQ(error, "Not in output mode!");
    collection.CloseIO();
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle);
}

TEST(GaiaDR2File, DamagedFilesGiveTheirErrorTexts) {
    TempDir dir("zb-gaiadr2");
    const std::string header = kGoldenFile.substr(0, kGoldenFile.find("\r\n", 3) + 2);  // count and header
    const std::string body = kGoldenFile.substr(header.size());
    const std::string firstLine = body.substr(0, body.find("\r\n"));
    const std::string headerOnly = header.substr(header.find("\r\n") + 2);
    const struct {
        const char* what;
        std::string bytes;
        bool startOK;
        std::string error;
        int sources;  // kept after the failure
    } cases[] = {
        {"not a number", "abc\r\n" + headerOnly, false, "First line is not a number!", 0},
        {"empty file", "", false, "First line is not a number!", 0},
        {"negative", "-3\r\n" + headerOnly, false, "First line is negative!", 0},
        // The line that does not read is named by its number in the file (the count and the
        // header are lines 1 and 2) and its text, cut after 120 characters.
        {"ends early", "3\r\n" + headerOnly + body, true,
         "Line 5: (the file ends here)\r\nCould not be parsed properly.", 2},
        {"damaged line", "2\r\n" + headerOnly + "garbage;x\r\n" + firstLine + "\r\n", true,
         "Line 3: garbage;x\r\nCould not be parsed properly.", 0},
        {"cut inside a line", "2\r\n" + headerOnly + firstLine + "\r\n" + firstLine.substr(0, 100), true,
         "Line 4: " + firstLine.substr(0, 100) + "\r\nCould not be parsed properly.", 1},
        {"a long damaged line", "1\r\n" + headerOnly + "x" + firstLine.substr(1) + "\r\n", true,
         "Line 3: x" + firstLine.substr(1, 119) + "...\r\nCould not be parsed properly.", 0},
        {"too long a line", "1\r\n" + headerOnly + std::string(200000, '7') + "\r\n", true,
         "Line 3: (longer than 64 KiB)\r\nCould not be parsed properly.", 0},
    };
    for (const auto& c : cases) {
        WriteBytes(dir.File("bad.txt"), c.bytes);
        GaiaDR2Collection collection;
        std::string error;
        bool finished = false;
        const bool started = collection.StartLoad(dir.File("bad.txt"), error);
        ASSERT_EQ(started, c.startOK) << c.what;
        if (started) {
            EXPECT_FALSE(collection.LoadNext(1000, finished, error)) << c.what;
            EXPECT_EQ(collection.DoneCount(), c.sources) << c.what;
        }
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(collection.StarCount(), c.sources) << c.what;
        EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle) << c.what;
    }
}

TEST(GaiaDR2File, AByteOrderMarkBeforeTheCountIsNoPartOfIt) {
    TempDir dir("zb-gaiadr2");
    WriteBytes(dir.File("bom.txt"), "\xEF\xBB\xBF" + kGoldenFile);
    GaiaDR2Collection collection;
    std::string error;
    ASSERT_TRUE(collection.StartLoad(dir.File("bom.txt"), error)) << error;
    bool finished = false;
    ASSERT_TRUE(collection.LoadNext(1000, finished, error)) << error;
    EXPECT_TRUE(finished);
    EXPECT_EQ(collection.StarCount(), 2);
}

// A store that fails part of the way (here at a file-size limit) names the file and the
// system's reason, and nothing else.
TEST(GaiaDR2File, AFailedStoreSaysWhatFailed) {
    TempDir dir("zb-gaiadr2");
    GaiaDR2Collection collection;
    for (int k = 0; k < 200; ++k) collection.AddStar(Source(100 + k, 1.0 * k, -20.0));
    const std::string file = dir.File("c.txt");
    WriteBytes(file, "old");
    std::string error;
    bool started = false;
    bool finished = false;
    {
        const zbtest::FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        started = collection.StartStore(file, error);
        while (started && !finished && collection.StoreNext(100, finished, error)) {
        }
    }
    ASSERT_TRUE(started) << error;
    EXPECT_FALSE(finished);
    EXPECT_EQ(error, "File Error: Unable to write " + file + ": File too large");
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle);
}

TEST(GaiaDR2File, InputAndOutputErrorsAreFileErrors) {
    TempDir dir("zb-gaiadr2");
    GaiaDR2Collection collection;
    std::string error;
    EXPECT_FALSE(collection.StartLoad(dir.File("missing.txt"), error));
    EXPECT_EQ(error.rfind("File Error: Unable to open \"" + dir.File("missing.txt") + "\"", 0), 0u) << error;
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle);
    DR2SourceParams params;
    params.fileName = dir.File("missing.csv");
    EXPECT_FALSE(collection.StartSourceLoad(params, error));
    EXPECT_EQ(error.rfind("File Error: Unable to open \"" + dir.File("missing.csv") + "\"", 0), 0u) << error;
    EXPECT_FALSE(collection.StartStore(dir.File("no-such-folder/out.txt"), error));
    EXPECT_EQ(error.rfind("File Error: Unable to write ", 0), 0u) << error;
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle);
}

// A write failure names the whole file, however long its path: the name is at its end.
TEST(GaiaDR2File, AWriteFailureNamesTheWholePath) {
    TempDir dir("zb-gaiadr2");
    const std::string folder = dir.File(std::string(120, 'f'));
    GaiaDR2Collection collection;
    std::string error;
    // The folder is missing: the store cannot start.
    const std::string missing = folder + "/stored_collection.csv";
    EXPECT_FALSE(collection.StartStore(missing, error));
    EXPECT_NE(error.find(missing + ": "), std::string::npos) << error;
    // The target is a folder: the finished file cannot take its place.
    std::filesystem::create_directories(folder + "/taken.csv/inside");
    const std::string taken = folder + "/taken.csv";
    ASSERT_TRUE(collection.StartStore(taken, error)) << error;
    bool finished = false;
    EXPECT_FALSE(collection.StoreNext(10, finished, error));
    EXPECT_NE(error.find(taken + ": "), std::string::npos) << error;
    EXPECT_EQ(collection.State(), GaiaDR2Collection::IOState::idle);
}

const std::string& kArchiveRow = zbtest::kBarnardArchiveRow;

TEST(GaiaDR2File, ArchiveSourceLoadAddsTheParallaxOffsetAndStopsAtABadRow) {
    TempDir dir("zb-gaiadr2");
    const std::string header = "source_id,ra,ra_error\n";
    WriteBytes(dir.File("q.csv"), header + kArchiveRow + "\n" + kArchiveRow + "\n");
    GaiaDR2Collection collection;
    DR2SourceParams params;
    params.fileName = dir.File("q.csv");
    params.maxIDDistance = 0.5f;
    params.parallaxOffset = 0.1;
    std::string error;
    ASSERT_TRUE(collection.StartSourceLoad(params, error)) << error;
    EXPECT_EQ(collection.SourceProgress(true), static_cast<std::int64_t>(header.size() + 2 * (kArchiveRow.size() + 1)));
    EXPECT_EQ(collection.SourceProgress(false), static_cast<std::int64_t>(header.size()));
    EXPECT_EQ(collection.TotalCount(), -1);
    bool finished = false;
    ASSERT_TRUE(collection.SourceLoadNext(1, finished, error));
    EXPECT_FALSE(finished);
    EXPECT_EQ(collection.SourceProgress(false), static_cast<std::int64_t>(header.size() + kArchiveRow.size() + 1));
    int steps = 0;
    while (!finished && steps++ < 5) ASSERT_TRUE(collection.SourceLoadNext(1, finished, error));
    ASSERT_EQ(collection.StarCount(), 2);
    // 546.9759 + 0.1 mas; the 2MASS identifier at 0.2" kept, the RAVE one at 0.4" too.
    EXPECT_DOUBLE_EQ(collection.At(0).Astrometry()->parallax, 547.0759);
    EXPECT_EQ(collection.At(1).IDs()->TwoMass(), "J17574849+0441405");

    WriteBytes(dir.File("bad.csv"), header + kArchiveRow + "\nnot,a,row\n" + kArchiveRow + "\n");
    GaiaDR2Collection partial;
    params.fileName = dir.File("bad.csv");
    ASSERT_TRUE(partial.StartSourceLoad(params, error));
    EXPECT_FALSE(partial.SourceLoadNext(1000, finished, error));
    // The row that does not read is named by its line number and text, and its width.
    EXPECT_EQ(error, "Failed to convert line to Star/Brown Dwarf\r\nLine 3: not,a,row\r\n" + zb::DR2ArchiveColumnsNote(3));
    EXPECT_EQ(partial.StarCount(), 1);
    EXPECT_EQ(partial.State(), GaiaDR2Collection::IOState::idle);
    EXPECT_FALSE(partial.SourceLoadNext(1, finished, error));
    EXPECT_EQ(error, "Not in source mode!");
    ASSERT_TRUE(partial.StartSourceLoad(params, error));
    EXPECT_FALSE(partial.SourceLoadNext(0, finished, error));
    EXPECT_EQ(error, "Input amount is less than 1!");
}

// A row with its parallax, pmRA and pmDec pairs blank: a two-parameter solution.
std::string WithoutParallax(std::string row) {
    // Columns 5 .. 10 of kArchiveRow: 546.9759,0.0401,-801.551,0.064,10362.394,0.054
    const std::string pairs = "546.9759,0.0401,-801.551,0.064,10362.394,0.054";
    row.replace(row.find(pairs), pairs.size(), ",,,,,");
    return row;
}

TEST(GaiaDR2File, ArchiveRowsWithoutParallaxAreSkippedAndCounted) {
    TempDir dir("zb-gaiadr2");
    const std::string header = "source_id,ra\n";
    const std::string bare = WithoutParallax(kArchiveRow);
    WriteBytes(dir.File("q.csv"), header + bare + "\n" + kArchiveRow + "\n" + bare + "\n" + kArchiveRow + "\n");
    GaiaDR2Collection collection;
    DR2SourceParams params;
    params.fileName = dir.File("q.csv");
    std::string error;
    ASSERT_TRUE(collection.StartSourceLoad(params, error)) << error;
    bool finished = false;
    ASSERT_TRUE(collection.SourceLoadNext(1000, finished, error)) << error;
    EXPECT_TRUE(finished);
    EXPECT_EQ(collection.StarCount(), 2);
    EXPECT_EQ(collection.SkippedCount(), 2);
    // Each byte is counted, skipped rows included.
    EXPECT_EQ(collection.SourceProgress(false), collection.SourceProgress(true));

    // A row with too few columns is no two-parameter solution: it still ends the load.
    WriteBytes(dir.File("short.csv"), header + kArchiveRow.substr(0, kArchiveRow.rfind(',')) + "\n");
    GaiaDR2Collection other;
    params.fileName = dir.File("short.csv");
    ASSERT_TRUE(other.StartSourceLoad(params, error));
    EXPECT_FALSE(other.SourceLoadNext(1000, finished, error));
    EXPECT_EQ(error.rfind("Failed to convert line to Star/Brown Dwarf\r\nLine 2: 4472832130942575872,", 0), 0u)
        << error;
    EXPECT_EQ(other.SkippedCount(), 0);
}

// The archive row with its parallax column (546.9759) replaced.
std::string WithParallax(std::string row, const std::string& parallax) {
    row.replace(row.find("546.9759"), 8, parallax);
    return row;
}

TEST(GaiaDR2File, ArchiveRowsWithAParallaxTheListCannotShowAreSkippedAndCounted) {
    TempDir dir("zb-gaiadr2");
    const std::string header = "source_id,ra\n";
    // With 0.029 mas added: 999.970 gives 999.999, the most the list shows; 999.971 gives
    // 1000.000 and a spurious 2500 mas is far beyond.
    WriteBytes(dir.File("q.csv"), header + WithParallax(kArchiveRow, "999.970") + "\n" +
                                      WithParallax(kArchiveRow, "999.971") + "\n" + kArchiveRow + "\n" +
                                      WithParallax(kArchiveRow, "2500.0") + "\n" + WithoutParallax(kArchiveRow) + "\n");
    GaiaDR2Collection collection;
    DR2SourceParams params;
    params.fileName = dir.File("q.csv");
    params.parallaxOffset = 0.029;
    std::string error;
    ASSERT_TRUE(collection.StartSourceLoad(params, error)) << error;
    bool finished = false;
    ASSERT_TRUE(collection.SourceLoadNext(1000, finished, error)) << error;
    EXPECT_TRUE(finished);
    ASSERT_EQ(collection.StarCount(), 2);
    EXPECT_NEAR(collection.At(0).Astrometry()->parallax, 999.999, 1e-9);
    EXPECT_NEAR(collection.At(1).Astrometry()->parallax, 547.0049, 1e-9);
    EXPECT_EQ(collection.BeyondListCount(), 2);
    EXPECT_EQ(collection.SkippedCount(), 1);
    EXPECT_EQ(zb::SkippedSourcesNote(collection.SkippedCount(), collection.BeyondListCount()),
              "1 source without parallax skipped\r\n2 sources with a parallax above 999.999 mas skipped");
    EXPECT_EQ(zb::SkippedSourcesNote(0, 1), "1 source with a parallax above 999.999 mas skipped");
    EXPECT_EQ(zb::SkippedSourcesNote(0, 0), "");
}

// Loads an archive file whole, in chunks of the given size; fails the test on an error.
void LoadArchive(GaiaDR2Collection& collection, const std::string& file, int chunk) {
    DR2SourceParams params;
    params.fileName = file;
    params.maxIDDistance = 0.5f;
    std::string error;
    ASSERT_TRUE(collection.StartSourceLoad(params, error)) << error;
    bool finished = false;
    while (!finished) ASSERT_TRUE(collection.SourceLoadNext(chunk, finished, error)) << error;
}

// Stores the collection whole and gives the file's bytes.
std::string StoredBytes(GaiaDR2Collection& collection, const std::string& file) {
    std::string error;
    bool finished = false;
    if (!collection.StartStore(file, error)) return "store failed: " + error;
    while (!finished) {
        if (!collection.StoreNext(5, finished, error)) return "store failed: " + error;
    }
    return ReadBytes(file);
}

// Forty archive rows as the archive writes them (16-17 digit numbers, empty fields, long
// identifiers) and four made for the case: every text identifier long (beyond the room a
// record keeps in place), the 2MASS key of another row, identifiers beyond 0.5", a quoted
// identifier holding a comma, and a source without parallax (skipped). The stored file beside
// it was written by the loader as it was before the records were built in place and their
// identifiers packed: loading must still give exactly that collection.
TEST(GaiaDR2File, ArchiveSampleLoadsToTheCollectionItAlwaysGave) {
    TempDir dir("zb-gaiadr2");
    const std::string expected = ReadBytes(zbtest::FixturePath("gaia_archive_sample_stored.txt"));
    ASSERT_FALSE(expected.empty());
    for (int chunk : {1, 7, 1000}) {
        SCOPED_TRACE(chunk);
        GaiaDR2Collection collection;
        LoadArchive(collection, zbtest::FixturePath("gaia_archive_sample.csv"), chunk);
        EXPECT_EQ(collection.StarCount(), 39);
        EXPECT_EQ(collection.SkippedCount(), 1);
        EXPECT_EQ(StoredBytes(collection, dir.File("stored.txt")), expected);
    }
    // The stored file loads back to itself.
    GaiaDR2Collection stored;
    std::string error;
    bool finished = false;
    ASSERT_TRUE(stored.StartLoad(zbtest::FixturePath("gaia_archive_sample_stored.txt"), error)) << error;
    while (!finished) ASSERT_TRUE(stored.LoadNext(3, finished, error)) << error;
    EXPECT_EQ(StoredBytes(stored, dir.File("again.txt")), expected);
}

// Text identifiers of every length, short enough to be kept in the record or not, go through
// the stored line and the collection file unchanged, and index as keys up to 255 bytes.
TEST(GaiaDR2File, IdentifiersOfEveryLengthRoundTrip) {
    TempDir dir("zb-gaiadr2");
    GaiaDR2Collection collection;
    std::vector<std::string> lines;
    const std::vector<std::size_t> lengths = {1, 2, 12, 15, 16, 17, 19, 23, 31, 32, 60, 111, 112, 113, 200, 255, 256, 1000};
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        // Seven texts of this length (each its own letter), in the 2MASS, Tycho-2, SDSS, GSC 2.3,
        // AllWISE, URAT-1 and RAVE fields.
        std::vector<std::string> t;
        for (char c : std::string("ABCDEFG")) t.push_back(std::string(lengths[k], c));
        const std::string line = std::to_string(1000 + k) + ";F;F;F;F;F;" + t[0] + ";7;" + t[1] + ";" + t[2] + ";" +
                                 t[3] + ";;" + t[4] + ";" + t[5] + ";" + t[6] + ";;;" +
                                 "010.0000000;0.033;+20.0000000;0.026;546.9759;0.0401;-801.551;0.064;10362.394;0.054;"
                                 ";;031.0087000;+14.0626000;+09.0000;0.0002;+10.5000;0.0005;+08.0000;0.0004;;;;;;";
        GaiaDR2Star star;
        ASSERT_TRUE(star.FromLine(line)) << lengths[k];
        EXPECT_EQ(star.IDs()->TwoMass(), t[0]);
        EXPECT_EQ(star.IDs()->RAVE(), t[6]);
        EXPECT_EQ(star.ToLine(), line) << lengths[k];
        lines.push_back(line);
        collection.AddStar(std::move(star));
    }
    const std::string file = dir.File("ids.txt");
    const std::string bytes = StoredBytes(collection, file);
    GaiaDR2Collection loaded;
    std::string error;
    bool finished = false;
    ASSERT_TRUE(loaded.StartLoad(file, error)) << error;
    while (!finished) ASSERT_TRUE(loaded.LoadNext(4, finished, error)) << error;
    ASSERT_EQ(loaded.StarCount(), static_cast<int>(lengths.size()));
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        SCOPED_TRACE(lengths[k]);
        const GaiaDR2Star& star = loaded.At(static_cast<int>(k));
        EXPECT_TRUE(star == collection.At(static_cast<int>(k)));
        EXPECT_EQ(star.ToLine(), lines[k]);
        const std::size_t found = lengths[k] <= 255 ? 1 : 0;
        EXPECT_EQ(loaded.FindTwoMass(std::string(lengths[k], 'A')).size(), found);
        EXPECT_EQ(loaded.FindTycho2(std::string(lengths[k], 'B')).size(), found);
    }
    EXPECT_EQ(StoredBytes(loaded, dir.File("again.txt")), bytes);
}

// More rows than the loader reads before it sizes its identifier tables for the whole file:
// every source is still found by each of its keys, sources sharing a key in load order.
TEST(GaiaDR2File, EverySourceOfALargeArchiveLoadIsFoundByItsKeys) {
    TempDir dir("zb-gaiadr2");
    std::string text = "source_id,ra\n";
    constexpr int kRows = 3000;
    for (int k = 0; k < kRows; ++k) {
        std::string row = kArchiveRow;
        auto put = [&row](const std::string& from, const std::string& to) { row.replace(row.find(from), from.size(), to); };
        put("4472832130942575872", std::to_string(4472832130942575872LL + k));
        // Every third row without Tycho-2; 2MASS keys shared by pairs of rows; all Hipparcos different.
        put("425-2502-1", k % 3 == 0 ? "" : std::to_string(k) + "-2502-1");
        put("17574849+0441405", std::to_string(10000000 + k / 2) + "+0441405");
        put(",87937,", "," + std::to_string(k + 1) + ",");
        text += row + "\n";
    }
    WriteBytes(dir.File("big.csv"), text);
    GaiaDR2Collection collection;
    LoadArchive(collection, dir.File("big.csv"), 1000);
    ASSERT_EQ(collection.StarCount(), kRows);
    for (int k = 0; k < kRows; ++k) {
        const std::int64_t id = 4472832130942575872LL + k;
        ASSERT_EQ(OrderOf(collection.FindHipparcos(k + 1)), std::vector<std::int64_t>{id}) << k;
        const std::vector<std::int64_t> tycho = OrderOf(collection.FindTycho2(std::to_string(k) + "-2502-1"));
        ASSERT_EQ(tycho, k % 3 == 0 ? std::vector<std::int64_t>{} : std::vector<std::int64_t>{id}) << k;
        const std::int64_t first = 4472832130942575872LL + k / 2 * 2;
        ASSERT_EQ(OrderOf(collection.FindTwoMass("J" + std::to_string(10000000 + k / 2) + "+0441405")),
                  (std::vector<std::int64_t>{first, first + 1}))
            << k;
    }
}

TEST(GaiaDR2File, MarksCountAsStoredOnceAStoreCompletes) {
    TempDir dir("zb-gaiadr2");
    GaiaDR2Collection collection;
    EXPECT_FALSE(collection.MarksUnsaved());
    collection.NoteMarksChanged();
    std::string error;
    bool finished = false;
    // An abandoned store leaves them unsaved.
    ASSERT_TRUE(collection.StartStore(dir.File("c.txt"), error));
    collection.CloseIO();
    EXPECT_TRUE(collection.MarksUnsaved());
    ASSERT_TRUE(collection.StartStore(dir.File("c.txt"), error));
    ASSERT_TRUE(collection.StoreNext(10, finished, error));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(collection.MarksUnsaved());
}

}  // namespace
