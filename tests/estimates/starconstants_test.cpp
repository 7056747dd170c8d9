/*
 * Tests the star-constant tables and the interpolators built on them: strict ordering along the
 * main sequence, the M half-step index, interpolation toward past-the-end continuation values, and
 * the lookups BCFromTeff, TeffFromVK and TeffFromVKPolynomial. Join turns per-class key and value
 * rows into named entries in sequence order. DwarfBCSequence and DwarfVKSequence feed the tests
 * that check each entry against itself and at midpoints. Failed lookups must leave the output
 * untouched, so each output starts at a marker value.
 */
#include "starconstants.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utilities.h"
#include "zb_errors.h"

namespace {

using zb::Fixed4;

// key is what gets looked up and value is the expected answer.
struct Entry {
    std::string name;
    double key;    // temperature or colour
    double value;  // bolometric correction or temperature
};

// Key row r and value row r are paired element by element, so each value row must be at least as
// long as its key row. Half steps apply only to the "M" class: with halfSteps, M index 3 is named
// "M1.5".
std::vector<Entry> Join(const std::vector<std::pair<std::string, std::vector<double>>>& keyRows,
                        const std::vector<std::vector<double>>& valueRows, bool halfSteps = false) {
    std::vector<Entry> out;
    for (std::size_t r = 0; r < keyRows.size(); ++r) {
        const auto& [cls, keys] = keyRows[r];
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool half = halfSteps && cls == "M";
            std::string name = cls + std::to_string(half ? i / 2 : i) + (half && i % 2 ? ".5" : "");
            out.push_back({name, keys[i], valueRows[r][i]});
        }
    }
    return out;
}

// Overloads that copy a table row of reals into a vector so rows of different types can be joined.
std::vector<double> Row(const zb::SubtypeRow& r) { return {r.begin(), r.end()}; }
template <std::size_t N>
std::vector<double> Row(const std::array<double, N>& r) { return {r.begin(), r.end()}; }
template <std::size_t N>
std::vector<double> Colours(const std::array<Fixed4, N>& r) {
    std::vector<double> out;
    for (Fixed4 v : r) out.push_back(zb::FixedToReal(v));
    return out;
}

// B0 .. K9, M0 .. M9.5: temperature and bolometric correction, hottest first.
std::vector<Entry> DwarfBCSequence() {
    // Five whole-subtype rows plus the half-step M row make the 70 entries asserted below.
    // Temperature falls along the sequence.
    const auto& t = zb::DwarfTeffTable;
    const auto& bc = zb::DwarfBCVTable;
    return Join({{"B", Row(t.B)}, {"A", Row(t.A)}, {"F", Row(t.F)}, {"G", Row(t.G)}, {"K", Row(t.K)},
                 {"M", Row(zb::MDwarfTeffTable)}},
                {Row(bc.B), Row(bc.A), Row(bc.F), Row(bc.G), Row(bc.K), Row(zb::MDwarfBCVTable)}, true);
}

// G0 .. K9, M0 .. M9.5, L0 .. L5: V-Ks and temperature, bluest first.
std::vector<Entry> DwarfVKSequence() {
    const auto& vk = zb::DwarfVKTable;
    const auto& t = zb::DwarfTeffTable;
    // Only the first six L temperatures are used, to pair with the six L V-Ks values and give 46
    // entries in total.
    std::vector<double> lTeff(t.L.begin(), t.L.begin() + 6);
    return Join({{"G", Colours(vk.G)}, {"K", Colours(vk.K)}, {"M", Colours(zb::MDwarfVKTable)},
                 {"L", Colours(zb::LDwarfVKTable)}},
                {Row(t.G), Row(t.K), Row(zb::MDwarfTeffTable), lTeff}, true);
}

// Strict comparison, so two equal neighbours fail as well.
void ExpectStrictlyMonotone(const std::vector<double>& v, bool ascending, const char* what) {
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        SCOPED_TRACE(testing::Message() << what << " entry " << i);
        if (ascending)
            EXPECT_LT(v[i], v[i + 1]);
        else
            EXPECT_GT(v[i], v[i + 1]);
    }
}

TEST(StarConstantsTables, TemperaturesFallAndColoursRiseAlongTheSequence) {
    const auto& t = zb::DwarfTeffTable;
    std::vector<double> dwarf;
    for (const auto* row : {&t.O, &t.B, &t.A, &t.F, &t.G, &t.K}) dwarf.insert(dwarf.end(), row->begin(), row->end());
    dwarf.insert(dwarf.end(), zb::MDwarfTeffTable.begin(), zb::MDwarfTeffTable.end());
    dwarf.insert(dwarf.end(), t.L.begin(), t.L.end());
    // The continuation is appended so the last L temperature must also lie above it.
    dwarf.push_back(1260.0);  // where the L row continues
    ExpectStrictlyMonotone(dwarf, false, "dwarf Teff");

    const auto& g = zb::GiantTeffTable;
    std::vector<double> giant;
    for (const auto* row : {&g.F, &g.G, &g.K, &g.M}) giant.insert(giant.end(), row->begin(), row->end());
    giant.push_back(2400.0);  // where the M row continues
    ExpectStrictlyMonotone(giant, false, "giant Teff");

    const auto& vk = zb::DwarfVKTable;
    // The sequence starts at the value blueward of B0, so B0 must be redder than it.
    std::vector<double> colours = {zb::FixedToReal(zb::kDwarfVKBluewardOfB0)};
    for (const auto* row : {&vk.B, &vk.A, &vk.F, &vk.G, &vk.K})
        for (Fixed4 v : *row) colours.push_back(zb::FixedToReal(v));
    for (Fixed4 v : zb::MDwarfVKTable) colours.push_back(zb::FixedToReal(v));
    for (Fixed4 v : zb::LDwarfVKTable) colours.push_back(zb::FixedToReal(v));
    ExpectStrictlyMonotone(colours, true, "dwarf V-Ks");

    // The M-dwarf corrections fall to M9.5 and then turn back toward -5.9.
    ExpectStrictlyMonotone(Row(zb::MDwarfBCVTable), false, "M dwarf BCv");
    // The continuation lies above the last M correction, which is the turn back the comment
    // describes.
    EXPECT_GT(zb::kMDwarfBCVPastEnd, zb::MDwarfBCVTable.back());
}

TEST(StarConstantsTables, MDwarfTeffAtHalfStep) {
    // The index counts M half subtypes from 0 to 19: index 9 is M4.5 and index 19 is M9.5. Indices
    // outside 0 to 19 throw.
    EXPECT_EQ(zb::MDwarfTeffAtHalfStep(0), 3870.0);
    EXPECT_EQ(zb::MDwarfTeffAtHalfStep(9), 3100.0);
    EXPECT_EQ(zb::MDwarfTeffAtHalfStep(19), 2320.0);
    EXPECT_THROW(zb::MDwarfTeffAtHalfStep(20), zb::AssertionFailure);
    EXPECT_THROW(zb::MDwarfTeffAtHalfStep(-1), zb::AssertionFailure);
}

// Other units interpolate these rows at a fractional index toward the continuation values.
TEST(StarConstantsTables, ContinuationValues) {
    // An index of 19.5 falls halfway between M9.5 (-6.13) and the continuation, so -6.015 means
    // the continuation is -5.9.
    EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(19.5, zb::MDwarfBCVTable, zb::kMDwarfBCVPastEnd), -6.015);
    EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(8.5, zb::YoungBCVTable.M, zb::kYoungBCVPastEnd), -5.8);
    EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(9.5, zb::YoungBCVTable.M, zb::kYoungBCVPastEnd), -5.9);
    EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(2.5, zb::LateMDwarfBCKTable, zb::kLateMDwarfBCKPastEnd), 3.175);
    EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(8.5, zb::LDwarfBCKTable, zb::kLDwarfBCKPastEnd), 3.345);
    // The K row continues into M0: halfway between K9 -1.1 and M0 -1.16 is -1.13.
    EXPECT_DOUBLE_EQ(zb::InterpolateAtIndex(9.5, zb::DwarfBCVTable.K, zb::MDwarfBCVTable[0]), -1.13);
}

TEST(StarConstantsBCFromTeff, EveryEntryLooksItselfUp) {
    // BCFromTeff uses the slope tables built here.
    zb::InitSpectralClassSlopeTables();
    const std::vector<Entry> seq = DwarfBCSequence();
    ASSERT_EQ(seq.size(), 70u);
    // The last entry is skipped because it is checked on its own below.
    for (std::size_t i = 0; i + 1 < seq.size(); ++i) {
        SCOPED_TRACE(seq[i].name);
        double bc = 99.0;
        ASSERT_TRUE(zb::BCFromTeff(seq[i].key, bc));
        EXPECT_NEAR(bc, seq[i].value, 1e-12);
    }
    double bc = 99.0;
    EXPECT_FALSE(zb::BCFromTeff(seq.back().key, bc));  // M9.5 has no cooler neighbour
    EXPECT_EQ(bc, 99.0);
}

// Halfway between neighbours the correction is halfway between theirs: the slopes rebuild the
// next entry, across class boundaries (B9-A0, K9-M0) too.
TEST(StarConstantsBCFromTeff, InterpolatesLinearlyBetweenNeighbours) {
    const std::vector<Entry> seq = DwarfBCSequence();
    for (std::size_t i = 0; i + 1 < seq.size(); ++i) {
        SCOPED_TRACE(seq[i].name + " to " + seq[i + 1].name);
        double bc = 99.0;
        ASSERT_TRUE(zb::BCFromTeff((seq[i].key + seq[i + 1].key) / 2.0, bc));
        EXPECT_NEAR(bc, (seq[i].value + seq[i + 1].value) / 2.0, 1e-12);
        // Temperatures fall along the sequence, so a key just above the next entry still lies
        // inside interval i, and its result must approach the next entry's value.
        const double justAbove = seq[i + 1].key + 1e-6;
        ASSERT_TRUE(zb::BCFromTeff(justAbove, bc));
        EXPECT_NEAR(bc, seq[i + 1].value, 1e-6);
    }
}

TEST(StarConstantsBCFromTeff, Range) {
    struct Case {
        double teff;
        bool found;
        double bc;
    };
    // The hot end is inclusive at B0 31500 K. The cool end excludes M9.5 2320 K. For 3900 K, the
    // point lies 40 of the 70 K from K9 3940 toward M0 3870. For 2321 K, it lies 79 of the 80 K
    // from M9 2400 toward M9.5.
    const std::vector<Case> cases = {
        {31500.0, true, -3.02},    // B0
        {31501.0, false, 0.0},     // O row
        {60000.0, false, 0.0},
        {60001.0, false, 0.0},
        {5770.0, true, -0.11},     // G2
        {3900.0, true, -1.1 + (-1.16 + 1.1) * 40.0 / 70.0},  // between K9 and M0
        {2321.0, true, -5.9 + (-6.13 + 5.9) * 79.0 / 80.0},
        {2320.0, false, 0.0},      // M9.5
        {2250.0, false, 0.0},
        {0.0, false, 0.0},
        {-5000.0, false, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0.0},
        {std::numeric_limits<double>::infinity(), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.teff);
        double bc = 99.0;
        EXPECT_EQ(zb::BCFromTeff(c.teff, bc), c.found);
        // On failure the output must still hold its starting value of 99.
        EXPECT_NEAR(bc, c.found ? c.bc : 99.0, 1e-12);
    }
}

TEST(StarConstantsTeffFromVK, EveryEntryLooksItselfUp) {
    const std::vector<Entry> seq = DwarfVKSequence();
    ASSERT_EQ(seq.size(), 46u);
    for (const Entry& e : seq) {
        SCOPED_TRACE(e.name);
        double teff = -1.0;
        // Keys from L4 at 10.9 upward must fail, and their output must stay -1.
        const bool usable = e.key < 10.9;  // L4 and beyond lie outside
        EXPECT_EQ(zb::TeffFromVK(e.key, teff), usable);
        EXPECT_NEAR(teff, usable ? e.value : -1.0, 1e-9);
    }
}

TEST(StarConstantsTeffFromVK, InterpolatesLinearlyBetweenNeighbours) {
    const std::vector<Entry> seq = DwarfVKSequence();
    // Pairs are stopped once the left entry reaches 10.9, since those keys are out of range.
    for (std::size_t i = 0; i + 1 < seq.size() && seq[i].key < 10.9; ++i) {
        SCOPED_TRACE(seq[i].name + " to " + seq[i + 1].name);
        double teff = -1.0;
        ASSERT_TRUE(zb::TeffFromVK((seq[i].key + seq[i + 1].key) / 2.0, teff));
        EXPECT_NEAR(teff, (seq[i].value + seq[i + 1].value) / 2.0, 1e-9);
    }
}

TEST(StarConstantsTeffFromVK, Range) {
    struct Case {
        double vk;
        bool found;
        double teff;
    };
    // The range starts at G0 1.44, inclusive, and ends before 10.9. At 3.632, halfway from K9
    // 3.584 to M0 3.68, the result is the midpoint of 3940 and 3870, which is 3905 K.
    const std::vector<Case> cases = {
        {1.0, false, 0.0},       // F row
        {0.722, false, 0.0},     // F0
        {0.5, false, 0.0},
        {std::nextafter(1.44, 0.0), false, 0.0},
        {1.44, true, 5920.0},    // G0
        {3.584, true, 3940.0},   // K9
        {3.632, true, 3905.0},   // halfway K9 to M0
        {9.45, true, 2250.0},    // L0
        {10.9, false, 0.0},      // L4
        {std::nextafter(10.9, 0.0), true, 1700.0},
        {12.0, false, 0.0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        double teff = -1.0;
        EXPECT_EQ(zb::TeffFromVK(c.vk, teff), c.found);
        EXPECT_NEAR(teff, c.found ? c.teff : -1.0, 1e-6);
    }
}

TEST(StarConstantsTeffFromVKPolynomial, RangeAndSun) {
    double teff = -1.0;
    // The usable range is [-0.08, 10.5], inclusive at both ends. Anything just beyond either end,
    // and NaN, fails and leaves teff at -1.
    EXPECT_TRUE(zb::TeffFromVKPolynomial(-0.08, teff));
    EXPECT_TRUE(zb::TeffFromVKPolynomial(10.5, teff));
    EXPECT_GT(teff, 1000.0);
    teff = -1.0;
    EXPECT_FALSE(zb::TeffFromVKPolynomial(10.51, teff));
    EXPECT_FALSE(zb::TeffFromVKPolynomial(std::nextafter(10.5, 11.0), teff));
    EXPECT_FALSE(zb::TeffFromVKPolynomial(std::nextafter(-0.08, -1.0), teff));
    EXPECT_FALSE(zb::TeffFromVKPolynomial(std::numeric_limits<double>::quiet_NaN(), teff));
    EXPECT_EQ(teff, -1.0);
    // The Sun's V-Ks of 1.560 (Casagrande et al. 2012) gives close to 5772 K.
    ASSERT_TRUE(zb::TeffFromVKPolynomial(1.56, teff));
    EXPECT_NEAR(teff, 5772.0, 50.0);
}

// The four pieces keep their published coefficients and do not quite join; the jumps at the
// joins are recorded here as they are (right value minus left value, kelvin).
TEST(StarConstantsTeffFromVKPolynomial, JumpsAtTheJoins) {
    struct Join {
        double at;
        double jump;
    };
    // Each jump is the value at the join minus the value one representable double below it.
    const std::vector<Join> joins = {{1.215, -29.82}, {3.013, 103.52}, {5.075, 9.49}};
    for (const Join& j : joins) {
        SCOPED_TRACE(j.at);
        double left = 0.0, right = 0.0;
        ASSERT_TRUE(zb::TeffFromVKPolynomial(std::nextafter(j.at, 0.0), left));
        ASSERT_TRUE(zb::TeffFromVKPolynomial(j.at, right));
        EXPECT_NEAR(right - left, j.jump, 0.01);
    }
    // Between the joins the temperature falls as the colour reddens.
    double previous = 1e9;
    // The step adds up floating-point error, so x only approximates multiples of 0.01. The skip
    // window therefore covers one whole step after each rising join.
    for (double x = -0.08; x <= 10.5; x += 0.01) {
        double teff = 0.0;
        ASSERT_TRUE(zb::TeffFromVKPolynomial(x, teff));
        // Only the joins at 3.013 and 5.075 have a positive jump; the drop at 1.215 keeps the
        // sequence falling and needs no skip.
        const bool afterRisingJoin = (x >= 3.013 && x < 3.023) || (x >= 5.075 && x < 5.085);
        if (!afterRisingJoin) {
            EXPECT_LT(teff, previous) << x;
        }
        previous = teff;
    }
}

}  // namespace
