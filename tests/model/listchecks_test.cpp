#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "listchecks.h"
#include "newlocation.h"
#include "star_names.h"
#include "starsystem.h"
#include "zb_errors.h"
#include "test_support.h"

namespace {

using zb::CatalogIDDuplicateIndex;
using zb::Epoch;
using zb::ProperMotionTwinIndex;
using zb::StarSystem;

constexpr const char* kIDMarker = " ~~~ HAS A CATALOG ID MATCH IN : \r\n";
constexpr const char* kPMMarker = " ~~~ Is POSITION and PROPER MOTION MATCHED with: \r\n";

class ListChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
};

using SystemList = std::vector<std::unique_ptr<StarSystem>>;

std::vector<const StarSystem*> View(const SystemList& list) {
    std::vector<const StarSystem*> out;
    for (const auto& s : list) out.push_back(s.get());
    return out;
}

SystemList WithSun() {
    SystemList list;
    list.push_back(std::make_unique<StarSystem>(StarSystem::kSunID, false));
    return list;
}

// A located system with a main name and the given system identifiers.
StarSystem& Add(SystemList& list, int id, const char* name, std::vector<const char*> ids = {}) {
    auto sys = std::make_unique<StarSystem>(id, false);
    EXPECT_TRUE(sys->SetMainName(name));
    EXPECT_TRUE(sys->GetLocation()->SetParallax(100.0, 1.0));
    for (const char* text : ids) EXPECT_TRUE(sys->GetNames()->Add(text)) << text;
    list.push_back(std::move(sys));
    return *list.back();
}

void Place(StarSystem& sys, Epoch epoch, const char* ra, const char* dec, double pm, double angle) {
    ASSERT_TRUE(sys.GetLocation()->SetRADecText(epoch, ra, dec)) << ra << " " << dec;
    ASSERT_TRUE(sys.GetLocation()->SetProperMotion(pm, angle));
}

// The checks as the list defines them: every later system, one pair test each.
template <typename Matches, typename Describe>
int Pairwise(const SystemList& list, int i, Matches matches, Describe describe, const char* marker,
             std::string& text) {
    text.clear();
    int count = 0;
    for (std::size_t j = static_cast<std::size_t>(i) + 1; j < list.size(); ++j) {
        if (!matches(*list[static_cast<std::size_t>(i)], list[j].get())) continue;
        if (count++ == 0) text = describe(*list[static_cast<std::size_t>(i)]);
        text += marker;
        text += describe(*list[j]);
    }
    return count;
}

int PairwiseDuplicates(const SystemList& list, int i, std::string& text) {
    return Pairwise(
        list, i, [](const StarSystem& a, const StarSystem* b) { return a.SharesCatalogID(b); },
        [](const StarSystem& s) { return s.DuplicateIDText(); }, kIDMarker, text);
}

struct Tolerances {
    double separation, angle, percent, absolute;
};

int PairwiseTwins(const SystemList& list, int i, const Tolerances& t, std::string& text) {
    return Pairwise(
        list, i,
        [&t](const StarSystem& a, const StarSystem* b) {
            return a.CommonProperMotion(b, t.separation, t.angle, t.percent, t.absolute);
        },
        [](const StarSystem& s) { return s.ProperMotionMatchText(); }, kPMMarker, text);
}

// ---- Catalogue identifier duplicates ----------------------------------------------------------

TEST_F(ListChecksTest, DuplicatesAcrossSystemAndComponentNameSets) {
    SystemList list = WithSun();
    StarSystem& first = Add(list, 2, "First", {"Gl 1", "Hip 100"});
    first.AddStar();
    ASSERT_TRUE(first.GetStar(2)->NamesOrCreate().Add("LHS 200"));
    Add(list, 3, "Second", {"LHS 200"});  // the first system's component 2
    Add(list, 4, "Third", {"Hip 100 B"});   // a component of the same Hipparcos star
    Add(list, 5, "Fourth", {"GJ 1"});       // GJ below 1000 is the Gliese number itself
    Add(list, 6, "Fifth", {"LHS 200 a"});   // in LHS, "a" is not the unlettered star
    Add(list, 7, "Last", {"Hip 101"});
    const auto view = View(list);
    const CatalogIDDuplicateIndex index(view);
    ASSERT_EQ(index.Count(), 7);

    std::string text;
    ASSERT_EQ(index.MatchesText(1, text), 3);
    // Written out by hand from the fixture: system texts in list order, joined by the marker.
    const std::string firstText =
        "System 2 ; First : 2Components , Parallax 100.000 mas\r\nIDs : Gl 1;Hip 100\r\n"
        " Component 1 : \r\n Component 2 : LHS 200\r\n";
    EXPECT_EQ(text, firstText + kIDMarker + "System 3 ; Second : 1Component , Parallax 100.000 mas\r\nIDs : LHS 200\r\n" +
                        kIDMarker + "System 4 ; Third : 1Component , Parallax 100.000 mas\r\nIDs : Hip 100 B\r\n" +
                        kIDMarker + "System 5 ; Fourth : 1Component , Parallax 100.000 mas\r\nIDs : Gl 1\r\n");

    // The component's LHS 200 reaches the second system from the first only; "LHS 200 a" shares
    // nothing; the Sun and the last system report nothing.
    const int expected[] = {0, 3, 0, 0, 0, 0, 0};
    for (int i = 0; i < index.Count(); ++i) {
        text = "stale";
        const int count = index.MatchesText(i, text);
        EXPECT_EQ(count, expected[i]) << i;
        if (count == 0) {
            EXPECT_EQ(text, "") << i;
        }
    }
}

TEST_F(ListChecksTest, DuplicatesBetweenComponentsOnly) {
    SystemList list = WithSun();
    StarSystem& a = Add(list, 2, "A", {"Hip 7"});
    a.AddStar();
    ASSERT_TRUE(a.GetStar(2)->NamesOrCreate().Add("2MASS J01020304+0506070"));
    StarSystem& b = Add(list, 3, "B", {"Hip 8"});
    b.AddStar();
    ASSERT_TRUE(b.GetStar(2)->NamesOrCreate().Add("2MASS 01020304+0506070"));  // "J" is implied
    const auto view = View(list);
    const CatalogIDDuplicateIndex index(view);
    std::string text, expected;
    EXPECT_EQ(index.MatchesText(1, text), 1);
    EXPECT_EQ(PairwiseDuplicates(list, 1, expected), 1);
    EXPECT_EQ(text, expected);
}

TEST_F(ListChecksTest, IndexOutsideTheListIsAProgrammingError) {
    SystemList list = WithSun();
    Add(list, 2, "A");
    const auto view = View(list);
    std::string text;
    const CatalogIDDuplicateIndex ids(view);
    EXPECT_THROW(ids.MatchesText(-1, text), zb::AssertionFailure);
    EXPECT_THROW(ids.MatchesText(2, text), zb::AssertionFailure);
    const ProperMotionTwinIndex twins(view, 120.0, 10.0, 10.0, 2.0);
    EXPECT_THROW(twins.MatchesText(-1, text), zb::AssertionFailure);
    EXPECT_THROW(twins.MatchesText(2, text), zb::AssertionFailure);
    EXPECT_THROW(ProperMotionTwinIndex(view, 120.0, 180.0, 10.0, 2.0), zb::AssertionFailure);
}

// ---- Position and proper-motion twins ---------------------------------------------------------

TEST_F(ListChecksTest, TwinsAcrossRAZeroAndThePole) {
    SystemList list = WithSun();
    // 23h59m59s and 0h00m01s at +10 degrees: 2 s of time = 30" x cos 10 = 29.5" apart.
    Place(Add(list, 2, "West"), Epoch::J2000, "23 59 59.000", "+10 00 00.00", 500.0, 120.0);
    // 200" from West along the declination: too far for 120".
    Place(Add(list, 3, "Far"), Epoch::J2000, "23 59 59.000", "+10 03 20.00", 500.0, 120.0);
    Place(Add(list, 4, "East"), Epoch::J2000, "00 00 01.000", "+10 00 00.00", 505.0, 121.0);
    // 10" from the pole on opposite meridians: 20" apart across it.
    Place(Add(list, 5, "PoleA"), Epoch::J2000, "00 00 00.000", "+89 59 50.00", 300.0, 45.0);
    Place(Add(list, 6, "PoleB"), Epoch::J2000, "12 00 00.000", "+89 59 50.00", 300.0, 47.0);
    // Beside PoleB but moving the other way.
    Place(Add(list, 7, "PoleC"), Epoch::J2000, "12 00 00.000", "+89 59 55.00", 300.0, 200.0);
    // Same id as West at West's place: a system is never its own twin.
    Place(Add(list, 2, "WestAgain"), Epoch::J2000, "23 59 59.000", "+10 00 00.00", 500.0, 120.0);
    Add(list, 8, "Unplaced");  // default position, no motion
    const auto view = View(list);
    const Tolerances t{120.0, 10.0, 10.0, 2.0};
    const ProperMotionTwinIndex index(view, t.separation, t.angle, t.percent, t.absolute);

    // West and East from both sides; East again with WestAgain (another id); PoleA and PoleB.
    //                      Sun West Far East PoleA PoleB PoleC WestAgain Unplaced
    const int expected[] = {0, 1, 0, 1, 1, 0, 0, 0, 0};
    for (int i = 0; i < index.Count(); ++i) {
        std::string text = "stale", pairwise;
        EXPECT_EQ(index.MatchesText(i, text), expected[i]) << i;
        EXPECT_EQ(PairwiseTwins(list, i, t, pairwise), expected[i]) << i;
        EXPECT_EQ(text, pairwise) << i;
    }
    std::string text;
    index.MatchesText(1, text);
    EXPECT_NE(text.find(kPMMarker + list[3]->ProperMotionMatchText()), std::string::npos);
    EXPECT_EQ(text.rfind("System 2 ; West", 0), 0U);
}

TEST_F(ListChecksTest, TwinsAreFoundInTheJ2000Equinox) {
    // Barnard's Star (SIMBAD): B1950 at epoch 1950 and J2000 at epoch 2000. The catalogue
    // positions lie 36' apart in right ascension, the star itself moved about 8.6' (10.36"/yr
    // over 50 years) between them, so within 999.9" only after the B1950 one is turned to J2000.
    SystemList list = WithSun();
    Place(Add(list, 2, "Barnard B1950"), Epoch::B1950, "17 55 22.700", "+04 33 00.00", 10358.0, 355.6);
    Place(Add(list, 3, "Barnard J2000"), Epoch::J2000, "17 57 48.500", "+04 41 36.20", 10370.0, 355.5);
    const auto view = View(list);
    const ProperMotionTwinIndex index(view, 999.9, 10.0, 10.0, 2.0);
    std::string text;
    EXPECT_EQ(index.MatchesText(1, text), 1);
    EXPECT_EQ(index.MatchesText(2, text), 0);
    EXPECT_EQ(text, "");
}

// ---- Random lists against the pairwise loop ----------------------------------------------------

// A random list with planted duplicates (an earlier system's identifier, in the system's or a
// component's name set, sometimes with a component letter) and planted twins (an earlier
// system's position shifted by a few arcseconds with a similar motion), some near RA 0 and the
// poles, some in B1950.
SystemList RandomList(std::uint32_t seed, int count) {
    std::mt19937 random(seed);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    const auto chance = [&](double p) { return uniform(0.0, 1.0) < p; };
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    static const char* const kCatalogs[] = {"Hip", "HD", "LHS", "Gl", "LP"};
    static const char* const kLetters[] = {"", " A", " B", " a", " b", " AB"};

    SystemList list = WithSun();
    std::vector<std::string> used;
    for (int id = 2; id <= count; ++id) {
        auto sys = std::make_unique<StarSystem>(id, false);
        EXPECT_TRUE(sys->SetMainName("S" + std::to_string(id)));
        const int stars = 1 + pick(3);
        for (int n = 2; n <= stars; ++n) sys->AddStar();
        for (int n = 0; n <= stars; ++n) {
            if (n > 0 && !chance(0.4)) continue;
            zb::StarNames& names = n == 0 ? *sys->GetNames() : sys->GetStar(n)->NamesOrCreate();
            for (int k = pick(3); k >= 0; --k) {
                std::string text;
                if (!used.empty() && chance(0.06)) {
                    text = used[static_cast<std::size_t>(pick(static_cast<int>(used.size())))];
                } else {
                    // Small number ranges, so that accidental sharing happens too.
                    text = std::string(kCatalogs[pick(5)]) + " " + std::to_string(1 + pick(3000)) + kLetters[pick(6)];
                }
                if (names.Add(text)) used.push_back(text);
            }
        }
        zb::Location& at = *sys->GetLocation();
        EXPECT_TRUE(at.SetParallax(uniform(10.0, 500.0), 1.0));
        const StarSystem* model = list.size() > 1 && chance(0.1)
                                      ? list[1 + static_cast<std::size_t>(pick(static_cast<int>(list.size()) - 1))].get()
                                      : nullptr;
        if (model != nullptr) {
            const zb::Location& near = *model->GetLocation();
            EXPECT_TRUE(at.SetRADecText(near.GetEpoch(), near.GetRAText(), near.GetDecText()));
            EXPECT_TRUE(at.ShiftBy(uniform(-10.0, 10.0), uniform(-150.0, 150.0)));
            EXPECT_TRUE(at.SetProperMotion(near.GetProperMotion() * uniform(0.9, 1.1),
                                           std::fmod(near.GetPMAngle() + uniform(-12.0, 12.0) + 360.0, 360.0)));
        } else {
            const double zone = uniform(0.0, 1.0);
            double ra = uniform(0.0, 360.0), dec = uniform(-90.0, 90.0);
            if (zone < 0.15) {  // at RA 0
                ra = uniform(-0.05, 0.05);
                if (ra < 0.0) ra += 360.0;
            }
            if (zone > 0.85) dec = (dec < 0 ? -1.0 : 1.0) * uniform(89.95, 89.99);  // at a pole
            EXPECT_TRUE(at.SetRADecDegrees(chance(0.1) ? Epoch::B1950 : Epoch::J2000, ra, dec));
            EXPECT_TRUE(at.SetProperMotion(uniform(0.0, 2000.0), uniform(0.0, 360.0)));
        }
        list.push_back(std::move(sys));
    }
    return list;
}

TEST_F(ListChecksTest, IndexesGiveThePairwiseResultsOnRandomLists) {
    const Tolerances tolerances[] = {
        {120.0, 10.0, 10.0, 2.0},   // the dialog's defaults
        {999.9, 30.0, 50.0, 20.0},  // the widest the dialog takes
        {15.0, 5.0, 5.0, 0.5},
        {0.0, 10.0, 10.0, 2.0},  // no separation is below 0
    };
    for (const std::uint32_t seed : {11u, 2024u, 77777u}) {
        const SystemList list = RandomList(seed, 300);
        const auto view = View(list);
        const CatalogIDDuplicateIndex ids(view);
        int duplicates = 0;
        for (int i = 0; i < ids.Count(); ++i) {
            std::string text, expected;
            const int count = ids.MatchesText(i, text);
            ASSERT_EQ(count, PairwiseDuplicates(list, i, expected)) << "seed " << seed << " system " << i;
            ASSERT_EQ(text, expected) << "seed " << seed << " system " << i;
            duplicates += count;
        }
        // The planted duplicates are there: the comparison is not between two empty results.
        EXPECT_GT(duplicates, 10) << seed;

        for (const Tolerances& t : tolerances) {
            const ProperMotionTwinIndex twins(view, t.separation, t.angle, t.percent, t.absolute);
            int found = 0;
            for (int i = 0; i < twins.Count(); ++i) {
                std::string text, expected;
                const int count = twins.MatchesText(i, text);
                ASSERT_EQ(count, PairwiseTwins(list, i, t, expected))
                    << "seed " << seed << " separation " << t.separation << " system " << i;
                ASSERT_EQ(text, expected) << "seed " << seed << " system " << i;
                found += count;
            }
            if (t.separation >= 120.0) {
                EXPECT_GT(found, 5) << seed << " " << t.separation;
            }
            if (t.separation <= 0.0) {
                EXPECT_EQ(found, 0);
            }
        }
    }
}

}  // namespace
