#include "fluxtransform2.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gaiadr2base.h"

// Expected values below were worked out with a calculator from the published polynomials
// (c0 + c1 x + ...), then taken to 0.0001 and, where a band is rounded, to 0.01 (halves up).

namespace {

using zb::Fixed4;
using zb::GaiaDR2Mags;
constexpr Fixed4 kNone = zb::kFixedNone;
constexpr double kRealNone = zb::kRealNone;

// Values a relation must leave alone when it refuses.
constexpr double kSentinelV = -77.0;
constexpr Fixed4 kSentinelFixed = -777777;

// A record with the given magnitudes (kNone for none) and errors; the class follows from them.
GaiaDR2Mags Mags(Fixed4 g, Fixed4 gErr, Fixed4 bp, Fixed4 bpErr, Fixed4 rp, Fixed4 rpErr) {
    GaiaDR2Mags m;
    if (g != kNone) {
        EXPECT_TRUE(m.SetG(g, gErr));
    }
    if (bp != kNone) {
        EXPECT_TRUE(m.SetBP(bp, bpErr));
    }
    if (rp != kNone) {
        EXPECT_TRUE(m.SetRP(rp, rpErr));
    }
    return m;
}

struct VRI {
    double v = kSentinelV;
    Fixed4 rc = kSentinelFixed;
    Fixed4 ic = kSentinelFixed;
};
struct JHK {
    Fixed4 j = kSentinelFixed;
    Fixed4 h = kSentinelFixed;
    Fixed4 k = kSentinelFixed;
};

void ExpectUntouched(const VRI& o) {
    EXPECT_EQ(o.v, kSentinelV);
    EXPECT_EQ(o.rc, kSentinelFixed);
    EXPECT_EQ(o.ic, kSentinelFixed);
}
void ExpectUntouched(const JHK& o) {
    EXPECT_EQ(o.j, kSentinelFixed);
    EXPECT_EQ(o.h, kSentinelFixed);
    EXPECT_EQ(o.k, kSentinelFixed);
}

// ---- Gaia to V, Rc, Ic: values ------------------------------------------------------------

TEST(GaiaVRIRelations, ValuesFromThePublishedFits) {
    VRI o;
    // x = 1.0: V - G = -(-0.0176 - 0.00686 - 0.1732) = 0.19766; Rc: G - 0.245774 = 9.754226;
    // Ic: G - 0.66644 = 9.33356.
    ASSERT_TRUE(zb::GaiaVRIFromGBPRP(100000, 10000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 10.19766, 1e-9);
    EXPECT_EQ(o.rc, 97500);
    EXPECT_EQ(o.ic, 93300);

    // x = 3, y = 1.3: V = 10 + 3.0519 - 0.22933 - 1.3871 = 11.43547; Rc = 10 + (2.59869 - 1.0628
    // - 0.862836 - 0.533754) = 10.1393; Ic = 10 - (2.41709 + 0.98046 - 0.7614 - 1.109979) = 8.473829.
    o = {};
    ASSERT_TRUE(zb::GaiaVRIRedFromGBPRP(100000, 117000, 87000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 11.43547, 1e-9);
    EXPECT_EQ(o.rc, 101400);
    EXPECT_EQ(o.ic, 84700);

    // z = G - J = 3: V = 10 + (2.2906 - 6.7101 + 7.5285 - 1.702485) = 11.406515;
    // Rc = 10 + (-0.86072 + 0.68001 + 0.332703) = 10.151993; Ic = 10 - (-0.8565 + 3.7704 - 1.44828) = 8.53438.
    o = {};
    ASSERT_TRUE(zb::GaiaVRIFromGJ(100000, 70000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 11.406515, 1e-9);
    EXPECT_EQ(o.rc, 101500);
    EXPECT_EQ(o.ic, 85300);
    // z = 4.8 (red branch of V): 10 + 6.52848 - 3.3107 = 13.21778.
    o = {};
    ASSERT_TRUE(zb::GaiaVRIFromGJ(100000, 52000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 13.21778, 1e-9);

    // c1 = BP - G = 1.5: V = 10 + 1.5063 - 0.26726 = 11.23904; Rc = 10 + 0.070558 -> 10.07;
    // Ic = 10 - 1.443941 -> 8.56.
    o = {};
    ASSERT_TRUE(zb::GaiaVRIFromGBP(100000, 115000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 11.23904, 1e-9);
    EXPECT_EQ(o.rc, 100700);
    EXPECT_EQ(o.ic, 85600);
}

TEST(GaiaVRIRelations, FromGAndRPInsideAndOutsideTheWindow) {
    struct Case {
        Fixed4 g, rp, j;
        bool ok;
        double v;
        Fixed4 rc, ic;
    };
    const std::vector<Case> cases = {
        // y = 1.2, no J: V = 10 + (-0.42039 + 3.59952 - 5.771664 + 3.8769408) = 11.2844068;
        // Rc = 10 + 0.089308 -> 10.09; Ic = 10 - 1.4345 (approx) -> 8.57.
        {100000, 88000, kNone, true, 11.2844068, 100900, 85700},
        // y = 1.2 with z = 3 (J refines Rc and Ic): Rc = 10 + 0.2035 (approx) -> 10.12;
        // Ic = 10 - (1.14555 + 2.79708 - 1.1455 - 1.375776) = 8.578646 -> 8.58.
        {100000, 88000, 70000, true, 11.2844068, 101200, 85800},
        // y = 1.5 (above 1.45): V = 10 + 9.6078 - 6.8916 = 12.7162.
        {100000, 85000, kNone, true, 12.7162, kSentinelFixed, kSentinelFixed},
        // y = 2.0, outside the window: V = 10 + (0.1897 - 1.34452 + 5.216) = 14.06118;
        // Rc = 10 + 2.0431 (approx) -> 12.04; Ic = 10 - 3.6547 -> 6.35 (approx 6.3453).
        {100000, 80000, kNone, true, 14.06118, 120400, 63500},
        // y = 0.5, outside but at least 0.299: V = 10 + 0.17957.
        {100000, 95000, kNone, true, 10.17957, 98000, 94200},
        // y = 0.25 and y = 0.2989: below 0.299, refused.
        {100000, 97500, kNone, false, kSentinelV, kSentinelFixed, kSentinelFixed},
        {100000, 97011, kNone, false, kSentinelV, kSentinelFixed, kSentinelFixed},
        // y = 0.299 exactly is served by the outside fit.
        {100000, 97010, kNone, true, 10.0 + 0.1897 - 0.67226 * 0.299 + 1.304 * 0.299 * 0.299, kSentinelFixed,
         kSentinelFixed},
        // Missing RP or G.
        {100000, kNone, kNone, false, kSentinelV, kSentinelFixed, kSentinelFixed},
        {kNone, 90000, kNone, false, kSentinelV, kSentinelFixed, kSentinelFixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.rp));
        VRI o;
        EXPECT_EQ(zb::GaiaVRIFromGRP(c.g, c.rp, c.j, o.v, o.rc, o.ic), c.ok);
        EXPECT_NEAR(o.v, c.v, 1e-9);
        if (c.rc != kSentinelFixed) {
            EXPECT_EQ(o.rc, c.rc);
        }
        if (c.ic != kSentinelFixed) {
            EXPECT_EQ(o.ic, c.ic);
        }
        if (!c.ok) ExpectUntouched(o);
    }
}

TEST(GaiaVRIRelations, VAndIcFromBPAndRP) {
    VRI o;
    // BP 12, RP 10, x = 2: V = 12 - (0.04978 + 0.2022) = 11.74802; Ic = 10 - P(2) = 10 - 0.17 (approx) -> 9.83.
    ASSERT_TRUE(zb::GaiaVIFromBPRP(120000, 100000, o.v, o.ic));
    EXPECT_NEAR(o.v, 11.74802, 1e-9);
    EXPECT_EQ(o.ic, 98300);
    EXPECT_EQ(o.rc, kSentinelFixed);  // not a result of this relation
    // x from 1.0 to 4.0 inclusive; beyond either end refused.
    for (Fixed4 bp : {109999, 140001}) {
        VRI r;
        EXPECT_FALSE(zb::GaiaVIFromBPRP(bp, 100000, r.v, r.ic));
        ExpectUntouched(r);
    }
    VRI edge;
    EXPECT_TRUE(zb::GaiaVIFromBPRP(110000, 100000, edge.v, edge.ic));
    EXPECT_TRUE(zb::GaiaVIFromBPRP(140000, 100000, edge.v, edge.ic));
}

TEST(GaiaVRIRelations, RefusalsLeaveOutputsUntouched) {
    VRI o;
    // Strict window of the blue fit: -0.5 and 2.75 themselves are refused.
    EXPECT_FALSE(zb::GaiaVRIFromGBPRP(100000, -5000, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::GaiaVRIFromGBPRP(100000, 27500, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::GaiaVRIFromGBPRP(900001, 10000, o.v, o.rc, o.ic));
    // Red fit: x 1.7709 below its window; y 1.5901 above.
    EXPECT_FALSE(zb::GaiaVRIRedFromGBPRP(100000, 87000 + 17709, 87000, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::GaiaVRIRedFromGBPRP(100000, 84099 + 30000, 84099, o.v, o.rc, o.ic));
    // G - J: 1.4379 and 5.0001.
    EXPECT_FALSE(zb::GaiaVRIFromGJ(100000, 85621, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::GaiaVRIFromGJ(100000, 49999, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::GaiaVRIFromGJ(100000, kNone, o.v, o.rc, o.ic));
    // BP - G: 0.8139 and 3.6101.
    EXPECT_FALSE(zb::GaiaVRIFromGBP(100000, 108139, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::GaiaVRIFromGBP(100000, 136101, o.v, o.rc, o.ic));
    ExpectUntouched(o);
    // Both ends of the closed windows are accepted.
    EXPECT_TRUE(zb::GaiaVRIFromGJ(100000, 85620, o.v, o.rc, o.ic));
    EXPECT_TRUE(zb::GaiaVRIFromGBP(100000, 136100, o.v, o.rc, o.ic));
}

TEST(GaiaToB, WindowAndValue) {
    Fixed4 b = kSentinelFixed;
    // x = 1: B = 10 + (-0.39606 + 1.6096 - 0.15548) = 11.05806 -> 11.06.
    ASSERT_TRUE(zb::GaiaToB(100000, 110000, 100000, b));
    EXPECT_EQ(b, 110600);
    b = kSentinelFixed;
    EXPECT_FALSE(zb::GaiaToB(100000, 104899, 100000, b));  // 0.4899
    EXPECT_FALSE(zb::GaiaToB(100000, 136001, 100000, b));  // 3.6001
    EXPECT_FALSE(zb::GaiaToB(kNone, 110000, 100000, b));
    EXPECT_EQ(b, kSentinelFixed);
}

// ---- Gaia to J, H, Ks ------------------------------------------------------------------------

TEST(GaiaJHKRelations, ValuesFromThePublishedFits) {
    struct Case {
        const char* name;
        bool (*run)(JHK&);
        Fixed4 j, h, k;
    };
    const std::vector<Case> cases = {
        // x = 2, y = 1: J = 10 - (1.5529 + 0.7459 - 0.0070518) = 7.7081518 -> 7.71;
        // H = 10 - P(2) = 10 - 2.8716 (approx) -> 7.13; Ks = 10 - 3.0747 (approx) -> 6.93.
        {"All", [](JHK& o) { return zb::GaiaJHKFromAll(100000, 110000, 90000, o.j, o.h, o.k); }, 77100, 71300, 69300},
        // x = 2: J = 10 - (-0.01883 + 2.788 - 0.31572) = 7.54655 -> 7.55; H = 10 - 2.5627 -> 7.44;
        // Ks = 10 - 3.4575 -> 6.54.
        {"GBPRP x=2", [](JHK& o) { return zb::GaiaJHKFromGBPRP(100000, 20000, o.j, o.h, o.k); }, 75500, 74400, 65400},
        // x = 5: H none (not below 5.0); J = 10 - 4.98042 -> 5.02; Ks = 10 - 6.9240 -> 3.08 (3.0890 -> 3.09).
        {"GBPRP x=5", [](JHK& o) { return zb::GaiaJHKFromGBPRP(100000, 50000, o.j, o.h, o.k); }, 50200, kNone, 30900},
        // x = 0.25: H and Ks none (x must be above 0.25).
        {"GBPRP x=0.25", [](JHK& o) { return zb::GaiaJHKFromGBPRP(100000, 2500, o.j, o.h, o.k); },
         96800 /* 10 - 0.324737 = 9.675263 -> 9.68 */, kNone, kNone},
        // BP 12, x = 2 (below 3.1): J = 12 - 3.276447 -> 8.72; H = 12 - 3.8988 -> 8.10; Ks = 12 - 4.0994 -> 7.90.
        {"BPRP x=2", [](JHK& o) { return zb::GaiaJHKFromBPRP(120000, 100000, o.j, o.h, o.k); }, 87200, 81000, 79000},
        // x = 4 (linear): J = 12 - 6.27791 = 5.72209; H = 12 - 6.86605 = 5.13395; Ks = 12 - 7.2111 = 4.7889.
        {"BPRP x=4", [](JHK& o) { return zb::GaiaJHKFromBPRP(120000, 80000, o.j, o.h, o.k); }, 57200, 51300, 47900},
        // y = 1: J = 10 - 2.30903 = 7.69097; H = 10 - 2.9105 -> 7.09 (7.0895); Ks = 10 - 3.1181 -> 6.88.
        {"GRP y=1", [](JHK& o) { return zb::GaiaJHKFromGRP(100000, 90000, o.j, o.h, o.k); }, 76900, 70900, 68800},
        // y = 1.7 (linear): J = 10 - 4.94872 = 5.05128; H = 10 - 5.72075 = 4.27925; Ks = 10 - 6.30693 = 3.69307.
        {"GRP y=1.7", [](JHK& o) { return zb::GaiaJHKFromGRP(100000, 83000, o.j, o.h, o.k); }, 50500, 42800, 37700},
        // c1 = 1.5: J = 10 - 2.8516 -> 7.15; H = 10 - 3.4243 -> 6.58; Ks = 10 - 3.6848 -> 6.32.
        {"GBP c1=1.5", [](JHK& o) { return zb::GaiaJHKFromGBP(100000, 115000, o.j, o.h, o.k); }, 71500, 65800, 63200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JHK o;
        ASSERT_TRUE(c.run(o));
        EXPECT_EQ(o.j, c.j);
        EXPECT_EQ(o.h, c.h);
        EXPECT_EQ(o.k, c.k);
    }
}

TEST(GaiaJHKRelations, RefusalsLeaveOutputsUntouched) {
    JHK o;
    EXPECT_FALSE(zb::GaiaJHKFromAll(100000, 104899, 100000, o.j, o.h, o.k));   // x 0.4899
    EXPECT_FALSE(zb::GaiaJHKFromAll(100000, 149001, 100000, o.j, o.h, o.k));   // x 4.9001
    EXPECT_FALSE(zb::GaiaJHKFromAll(kNone, 120000, 100000, o.j, o.h, o.k));    // no G
    EXPECT_FALSE(zb::GaiaJHKFromGBPRP(100000, -5000, o.j, o.h, o.k));          // strict ends
    EXPECT_FALSE(zb::GaiaJHKFromGBPRP(100000, 55000, o.j, o.h, o.k));
    EXPECT_FALSE(zb::GaiaJHKFromBPRP(120000, 112001, o.j, o.h, o.k));          // x 0.7999
    EXPECT_FALSE(zb::GaiaJHKFromBPRP(150000, 100999, o.j, o.h, o.k));          // x 4.9001
    EXPECT_FALSE(zb::GaiaJHKFromGRP(100000, 97001, o.j, o.h, o.k));            // y 0.2999
    EXPECT_FALSE(zb::GaiaJHKFromGRP(100000, 82099, o.j, o.h, o.k));            // y 1.7901
    EXPECT_FALSE(zb::GaiaJHKFromGBP(100000, 102499, o.j, o.h, o.k));           // c1 0.2499
    EXPECT_FALSE(zb::GaiaJHKFromGBP(100000, 131001, o.j, o.h, o.k));           // c1 3.1001
    ExpectUntouched(o);
    // y outside [0.285, 1.567] leaves J none while H and Ks are written.
    ASSERT_TRUE(zb::GaiaJHKFromAll(100000, 120000, 80000, o.j, o.h, o.k));  // x 4, y 2
    EXPECT_EQ(o.j, kNone);
    EXPECT_NE(o.h, kNone);
    EXPECT_NE(o.k, kNone);
}

// ---- Joins inside the piecewise relations ---------------------------------------------------

TEST(PiecewiseJoins, KnownJumpsAreDocumentedAndOtherJoinsAreContinuous) {
    VRI a, b;
    // V from G - J: the cubic at z = 4.5999 gives 3.5644529 (2.2906 - 10.28858 + 17.69957
    // - 6.13722), the line at 4.6 gives 6.25646 - 3.3107 = 2.94576: a jump of -0.61869.
    ASSERT_TRUE(zb::GaiaVRIFromGJ(100000, 54001, a.v, a.rc, a.ic));
    ASSERT_TRUE(zb::GaiaVRIFromGJ(100000, 54000, b.v, b.rc, b.ic));
    EXPECT_NEAR(b.v - a.v, -0.61869, 0.00002);
    // V from G - RP at 1.45 / 1.4501: cubic 2.341888 (approx), line 2.396600: a jump of +0.05469.
    ASSERT_TRUE(zb::GaiaVRIFromGRP(100000, 85500, kNone, a.v, a.rc, a.ic));
    ASSERT_TRUE(zb::GaiaVRIFromGRP(100000, 85499, kNone, b.v, b.rc, b.ic));
    EXPECT_NEAR(b.v - a.v, 0.05469, 0.00002);
    // V from DR1 G, class 1, at c = 0.222 / 0.2221: quadratic 1.703548, line 1.371272: -0.33228.
    double v1 = 0, v2 = 0;
    Fixed4 bb, rc, ic;
    // G stays 10.422; G1 10.2 and 10.1999 (both class 1).
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1(102000, 104220, v1, bb, rc, ic));
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1(101999, 104220, v2, bb, rc, ic));
    EXPECT_NEAR(v2 - v1, -0.33228, 0.00002);
    // V from VT - G without G1 at 1.0 / 1.0001: 0.799022 then 0.787366: -0.011656.
    Fixed4 bt;
    ASSERT_TRUE(zb::EstimateVFromVtAndG(100000, kNone, 11.0, v1, bt));
    ASSERT_TRUE(zb::EstimateVFromVtAndG(100000, kNone, 11.0001, v2, bt));
    EXPECT_NEAR(v2 - v1, -0.011656, 0.00002);

    // J, H, Ks from G - RP at 1.5 and from BP - RP at 3.1: the two sides differ by less than
    // 0.01 mag (the largest is H of the BP - RP fit, 0.0089), so the rounded bands move by at
    // most 0.01 across the join.
    JHK lo, hi;
    ASSERT_TRUE(zb::GaiaJHKFromGRP(100000, 85000, lo.j, lo.h, lo.k));
    ASSERT_TRUE(zb::GaiaJHKFromGRP(100000, 84999, hi.j, hi.h, hi.k));
    EXPECT_LE(std::llabs(hi.j - lo.j), 100);
    EXPECT_LE(std::llabs(hi.h - lo.h), 100);
    EXPECT_LE(std::llabs(hi.k - lo.k), 100);
    ASSERT_TRUE(zb::GaiaJHKFromBPRP(131000 - 1, 100000, lo.j, lo.h, lo.k));
    ASSERT_TRUE(zb::GaiaJHKFromBPRP(131000, 100000, hi.j, hi.h, hi.k));
    EXPECT_LE(std::llabs(hi.j - lo.j), 100);
    EXPECT_LE(std::llabs(hi.h - lo.h), 100);
    EXPECT_LE(std::llabs(hi.k - lo.k), 100);
}


// ---- Dispatchers: quality class x BP/RP error x J present ---------------------------------

enum class VRIRelation { kNone, kGBPRP, kRed, kGJ, kGBP, kGRP, kVIOnly, kVIWithRc };

TEST(GaiaToVRIDispatch, DecisionTable) {
    struct Case {
        const char* name;
        GaiaDR2Mags mags;
        Fixed4 j;
        VRIRelation relation;
    };
    const Fixed4 j3 = 70000;  // G - J = 3 for G = 10
    const std::vector<Case> cases = {
        {"class 0, x 1.0", Mags(100000, 10, 106000, 10, 96000, 10), kNone, VRIRelation::kGBPRP},
        {"class 0, x 1.8999", Mags(100000, 10, 107999, 10, 89000, 10), kNone, VRIRelation::kGBPRP},
        {"class 0, x 1.9 exactly", Mags(100000, 10, 108000, 10, 89000, 10), kNone, VRIRelation::kRed},
        {"class 0 ignores J", Mags(100000, 10, 106000, 10, 96000, 10), j3, VRIRelation::kGBPRP},
        {"class 1, BP err 0.015, J", Mags(100000, 10, 115000, 150, kNone, 0), j3, VRIRelation::kGJ},
        {"class 1, BP err 0.0100, J", Mags(100000, 10, 115000, 100, kNone, 0), j3, VRIRelation::kGJ},
        {"class 1, BP err 0.008, J", Mags(100000, 10, 115000, 80, kNone, 0), j3, VRIRelation::kGBP},
        {"class 1, BP err 0.015, no J", Mags(100000, 10, 115000, 150, kNone, 0), kNone, VRIRelation::kGBP},
        {"class 2, RP err 0.015, J", Mags(100000, 10, kNone, 0, 88000, 150), j3, VRIRelation::kGJ},
        {"class 2, RP err 0.005, J", Mags(100000, 10, kNone, 0, 88000, 50), j3, VRIRelation::kGRP},
        {"class 2, RP err 0.015, no J", Mags(100000, 10, kNone, 0, 88000, 150), kNone, VRIRelation::kGRP},
        {"class 3, J", Mags(100000, 10, kNone, 0, kNone, 0), j3, VRIRelation::kGJ},
        {"class 3, no J", Mags(100000, 10, kNone, 0, kNone, 0), kNone, VRIRelation::kNone},
        {"class 4, x 1.5", Mags(kNone, 0, 115000, 10, 100000, 10), j3, VRIRelation::kVIOnly},
        {"class 4, x 1.8", Mags(kNone, 0, 118000, 10, 100000, 10), kNone, VRIRelation::kVIOnly},
        {"class 4, x 2.0", Mags(kNone, 0, 120000, 10, 100000, 10), kNone, VRIRelation::kVIWithRc},
        {"class 5", Mags(kNone, 0, kNone, 0, kNone, 0), j3, VRIRelation::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GaiaDR2Mags& m = c.mags;
        VRI got, want;
        const bool ok = zb::GaiaToVRI(&m, c.j, got.v, got.rc, got.ic);
        bool wantOk = false;
        switch (c.relation) {
            case VRIRelation::kNone: break;
            case VRIRelation::kGBPRP: wantOk = zb::GaiaVRIFromGBPRP(m.G(), m.BPMinusRP(), want.v, want.rc, want.ic); break;
            case VRIRelation::kRed: wantOk = zb::GaiaVRIRedFromGBPRP(m.G(), m.BP(), m.RP(), want.v, want.rc, want.ic); break;
            case VRIRelation::kGJ: wantOk = zb::GaiaVRIFromGJ(m.G(), c.j, want.v, want.rc, want.ic); break;
            case VRIRelation::kGBP: wantOk = zb::GaiaVRIFromGBP(m.G(), m.BP(), want.v, want.rc, want.ic); break;
            case VRIRelation::kGRP: wantOk = zb::GaiaVRIFromGRP(m.G(), m.RP(), c.j, want.v, want.rc, want.ic); break;
            case VRIRelation::kVIOnly: wantOk = zb::GaiaVIFromBPRP(m.BP(), m.RP(), want.v, want.ic); break;
            case VRIRelation::kVIWithRc:
                wantOk = zb::GaiaVIFromBPRP(m.BP(), m.RP(), want.v, want.ic);
                // RP 10, x = 2: Rc = 10 + (-0.79679 + 1.8396 - 0.230416) = 10.812394 -> 10.81.
                want.rc = 108100;
                break;
        }
        EXPECT_EQ(ok, wantOk);
        EXPECT_EQ(got.v, want.v);
        EXPECT_EQ(got.rc, want.rc);
        EXPECT_EQ(got.ic, want.ic);
    }
    VRI none;
    EXPECT_FALSE(zb::GaiaToVRI(nullptr, 70000, none.v, none.rc, none.ic));
    ExpectUntouched(none);
}

TEST(GaiaToVDispatch, DecisionTable) {
    struct Case {
        const char* name;
        GaiaDR2Mags mags;
        Fixed4 j;
        bool ok;
        double v;
    };
    const std::vector<Case> cases = {
        // Red fit: x 3, y 1.3 (see the red relation above).
        {"class 0 red", Mags(100000, 10, 117000, 10, 87000, 10), kNone, true, 11.43547},
        // x 1.0: 10 + 0.19766.
        {"class 0 blue", Mags(100000, 10, 106000, 10, 96000, 10), kNone, true, 10.19766},
        // x 2.0 exactly is not above 2.0: blue fit, 10 + 0.0176 + 0.01372 + 0.6928 = 10.72412.
        {"class 0 x 2.0", Mags(100000, 10, 108000, 10, 88000, 10), kNone, true, 10.72412},
        // x 6, no upper limit: 10 + 0.0176 + 0.04116 + 6.2352 = 16.29396.
        {"class 0 x 6", Mags(100000, 10, 130000, 10, 70000, 10), kNone, true, 16.29396},
        {"class 0 x -0.5001", Mags(100000, 10, 95000, 10, 100001, 10), kNone, false, kSentinelV},
        // G - J 3: 10 + 1.406515; at exactly 4.6 the line: 10 + 2.94576; 4.6001 refused.
        {"class 3, z 3", Mags(100000, 10, kNone, 0, kNone, 0), 70000, true, 11.406515},
        {"class 3, z 4.6", Mags(100000, 10, kNone, 0, kNone, 0), 54000, true, 12.94576},
        {"class 3, z 4.6001", Mags(100000, 10, kNone, 0, kNone, 0), 53999, false, kSentinelV},
        {"class 3, no J", Mags(100000, 10, kNone, 0, kNone, 0), kNone, false, kSentinelV},
        // c1 1.5: 10 + 1.23904.
        {"class 1", Mags(100000, 10, 115000, 80, kNone, 0), 70000, true, 11.23904},
        // y 1.2: 11.2844068; y 1.5: 12.7162.
        {"class 2 y 1.2", Mags(100000, 10, kNone, 0, 88000, 50), kNone, true, 11.2844068},
        {"class 2 y 1.5", Mags(100000, 10, kNone, 0, 85000, 50), kNone, true, 12.7162},
        {"class 2 y 2.0", Mags(100000, 10, kNone, 0, 80000, 50), kNone, false, kSentinelV},
        // BP 12, x 2: 11.74802.
        {"class 4", Mags(kNone, 0, 120000, 10, 100000, 10), kNone, true, 11.74802},
        {"class 5", Mags(kNone, 0, kNone, 0, kNone, 0), 70000, false, kSentinelV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double v = kSentinelV;
        EXPECT_EQ(zb::GaiaToV(&c.mags, c.j, v), c.ok);
        EXPECT_NEAR(v, c.v, 1e-9);
    }
    double v = kSentinelV;
    EXPECT_FALSE(zb::GaiaToV(nullptr, 70000, v));
    EXPECT_EQ(v, kSentinelV);
}

TEST(GaiaToJHKDispatch, DecisionTable) {
    struct Case {
        const char* name;
        GaiaDR2Mags mags;
        bool whiteDwarf;
        bool ok;
        Fixed4 j, h, k;
    };
    const std::vector<Case> cases = {
        {"class 0, x 2 y 1", Mags(100000, 10, 110000, 10, 90000, 10), false, true, 77100, 71300, 69300},
        // x 5.0: the full fit refuses (above 4.9); G with BP - RP gives J and Ks, H none.
        {"class 0, x 5", Mags(100000, 10, 130000, 10, 80000, 10), false, true, 50200, kNone, 30900},
        {"class 1", Mags(100000, 10, 115000, 150, kNone, 0), false, true, 71500, 65800, 63200},
        {"class 2", Mags(100000, 10, kNone, 0, 90000, 150), false, true, 76900, 70900, 68800},
        {"class 4", Mags(kNone, 0, 120000, 10, 100000, 10), false, true, 87200, 81000, 79000},
        {"class 3", Mags(100000, 10, kNone, 0, kNone, 0), false, false, kSentinelFixed, kSentinelFixed,
         kSentinelFixed},
        // White dwarfs, G 12: see the white-dwarf tests for the arithmetic.
        {"WD class 0", Mags(120000, 10, 122000, 10, 117000, 10), true, true, 113900, 113000, 112800},
        {"WD class 2", Mags(120000, 10, kNone, 0, 117000, 10), true, true, 114600, 113100, 112800},
        {"WD class 1", Mags(120000, 10, 123000, 10, kNone, 0), true, true, 110600, 108600, 104100},
        {"WD class 4", Mags(kNone, 0, 120000, 10, 117000, 10), true, false, kSentinelFixed, kSentinelFixed,
         kSentinelFixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JHK o;
        EXPECT_EQ(zb::GaiaToJHK(&c.mags, c.whiteDwarf, o.j, o.h, o.k), c.ok);
        EXPECT_EQ(o.j, c.j);
        EXPECT_EQ(o.h, c.h);
        EXPECT_EQ(o.k, c.k);
    }
    JHK o;
    EXPECT_FALSE(zb::GaiaToJHK(nullptr, false, o.j, o.h, o.k));
    ExpectUntouched(o);
}

// ---- White dwarfs ----------------------------------------------------------------------------

TEST(WhiteDwarfRelations, Values) {
    VRI o;
    // G 12, BP 12.1, RP 12.3: x -0.2, c1 0.1 (in its window). V = 12 + (-0.072035 - 0.16583
    // + 0.0105192) - 0.19785 = 11.5748042; Rc = 12 + (-0.010177 - 0.031358 + 0.00080597) -> 11.96;
    // Ic = 12 - ((0.011394 - 0.2183 - 0.00041388) - 0.10157) -> 12.31.
    ASSERT_TRUE(zb::WDVRIFromGBPRP(120000, 121000, 123000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 11.5748042, 1e-9);
    EXPECT_EQ(o.rc, 119600);
    EXPECT_EQ(o.ic, 123100);
    // BP 12.9, RP 12.2: x 0.7, c1 0.9 outside its window, yet Rc uses it:
    // V = 12 + (-0.019933 + 0.081655 + 0.0500731) = 12.1117951; Rc = 12 + (-0.010177 - 0.282222
    // + 0.0652836) -> 11.77; Ic = 12 - (0.033511 + 0.510643 - 0.0466343) -> 11.50.
    ASSERT_TRUE(zb::WDVRIFromGBPRP(120000, 129000, 122000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 12.1117951, 1e-9);
    EXPECT_EQ(o.rc, 117700);
    EXPECT_EQ(o.ic, 115000);
    // x -0.5 (below -0.376): V only, Rc and Ic none. V = 12 + (-0.019933 - 0.058325 + 0.0255475).
    ASSERT_TRUE(zb::WDVRIFromGBPRP(120000, 116000, 121000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 11.9472895, 1e-9);
    EXPECT_EQ(o.rc, kNone);
    EXPECT_EQ(o.ic, kNone);
    // y 0.3: V = 12 + (-0.028268 + 0.047658 + 0.0371079) = 12.0564979; Rc -> 11.86; Ic = 12 - 0.3486093 -> 11.65.
    ASSERT_TRUE(zb::WDVRIFromGRP(120000, 117000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 12.0564979, 1e-9);
    EXPECT_EQ(o.rc, 118600);
    EXPECT_EQ(o.ic, 116500);
    // c1 0.3: V = 12 + (-0.0081346 + 0.100533 + 0.0318969) = 12.1242953; Rc -> 11.80; Ic -> 11.46.
    ASSERT_TRUE(zb::WDVRIFromGBP(120000, 123000, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 12.1242953, 1e-9);
    EXPECT_EQ(o.rc, 118000);
    EXPECT_EQ(o.ic, 114600);
    // y -0.25 and c1 -0.2: V only.
    ASSERT_TRUE(zb::WDVRIFromGRP(120000, 122500, o.v, o.rc, o.ic));
    EXPECT_EQ(o.rc, kNone);
    ASSERT_TRUE(zb::WDVRIFromGBP(120000, 118000, o.v, o.rc, o.ic));
    EXPECT_EQ(o.ic, kNone);

    JHK k;
    // x 0.5, y 0.3: J = 12 - (-0.063243 + 0.6766 + 0.0136905 - 0.0209575) -> 11.39;
    // H = 12 - (-0.12813 + 0.114085 + 0.07416 - 0.03614875 + 0.67683) -> 11.30;
    // Ks = 12 - (-0.12973 + 0.87519 - 0.0292059) -> 11.28.
    ASSERT_TRUE(zb::WDJHKFromGBPRP(120000, 122000, 117000, k.j, k.h, k.k));
    EXPECT_EQ(k.j, 113900);
    EXPECT_EQ(k.h, 113000);
    EXPECT_EQ(k.k, 112800);
    // x 1.594 (edge of J's window, beyond H's 1.552) with y 1.2 (beyond Ks): J only.
    ASSERT_TRUE(zb::WDJHKFromGBPRP(120000, 123940, 108000, k.j, k.h, k.k));
    EXPECT_EQ(k.h, kNone);
    EXPECT_EQ(k.k, kNone);
    // y 0.3: J = 12 - 0.54469 -> 11.46; H -> 11.31; Ks -> 11.28.
    ASSERT_TRUE(zb::WDJHKFromGRP(120000, 117000, k.j, k.h, k.k));
    EXPECT_EQ(k.j, 114600);
    EXPECT_EQ(k.h, 113100);
    EXPECT_EQ(k.k, 112800);
    // y 0.84: H none (above 0.82), Ks none (above 0.797).
    ASSERT_TRUE(zb::WDJHKFromGRP(120000, 111600, k.j, k.h, k.k));
    EXPECT_EQ(k.h, kNone);
    EXPECT_EQ(k.k, kNone);
    // c1 0.3: J = 12 - (0.040726 + 1.07934 - 0.182961) -> 11.06; H -> 10.86; Ks -> 10.41.
    ASSERT_TRUE(zb::WDJHKFromGBP(120000, 123000, k.j, k.h, k.k));
    EXPECT_EQ(k.j, 110600);
    EXPECT_EQ(k.h, 108600);
    EXPECT_EQ(k.k, 104100);

    VRI r;
    JHK rk;
    EXPECT_FALSE(zb::WDVRIFromGBPRP(120000, 135530, 120000, r.v, r.rc, r.ic));  // x 1.553
    EXPECT_FALSE(zb::WDVRIFromGRP(120000, 111699, r.v, r.rc, r.ic));           // y 0.8301
    EXPECT_FALSE(zb::WDVRIFromGBP(120000, 117459, r.v, r.rc, r.ic));           // c1 -0.2541
    EXPECT_FALSE(zb::WDJHKFromGBPRP(120000, 115549, 121100, rk.j, rk.h, rk.k)); // x -0.5551
    EXPECT_FALSE(zb::WDJHKFromGRP(120000, 111519, rk.j, rk.h, rk.k));           // y 0.8481
    EXPECT_FALSE(zb::WDJHKFromGBP(120000, 127761, rk.j, rk.h, rk.k));           // c1 0.7761
    ExpectUntouched(r);
    ExpectUntouched(rk);
}

// ---- Gaia DR1 G with DR2 G -------------------------------------------------------------------

TEST(G1Relations, ColourClass) {
    // c = 0.1: class 1 for G1 10.2 (0.1 > 0.04), 2 for 11.0, 3 for 12.0, 4 for 14.0 (0.1 < 0.11667).
    EXPECT_EQ(zb::G1ColourClass(102000, 0.1), 1);
    EXPECT_EQ(zb::G1ColourClass(110000, 0.1), 2);
    EXPECT_EQ(zb::G1ColourClass(120000, 0.1), 3);
    EXPECT_EQ(zb::G1ColourClass(140000, 0.1), 4);
    EXPECT_EQ(zb::G1ColourClass(900001, 0.1), 0);
}

TEST(G1Relations, BVRIFromGAndG1) {
    double v = kSentinelV;
    Fixed4 b = kSentinelFixed, rc = kSentinelFixed, ic = kSentinelFixed;
    // Class 4 (G1 14.0, c 0.1): nothing written.
    EXPECT_FALSE(zb::EstimateBVRIFromGAndG1(140000, 141000, v, b, rc, ic));
    // c 0.0689 below the window.
    EXPECT_FALSE(zb::EstimateBVRIFromGAndG1(102000, 102689, v, b, rc, ic));
    EXPECT_EQ(v, kSentinelV);
    EXPECT_EQ(b, kSentinelFixed);
    EXPECT_EQ(rc, kSentinelFixed);
    EXPECT_EQ(ic, kSentinelFixed);
    // Class 1, G1 10.2, G 10.3: B = 10.3 + (0.5776 + 0.096881 + 1.6587 - 0.64089) -> 11.99;
    // V = 10.3 + (0.097589 + 0.071169 + 0.2938) = 10.762558; Rc = 10.3 + (0.16536 - 1.2519
    // + 1.0513 - 0.22276) -> 10.04; Ic = 10.3 - 0.93248 -> 9.37.
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1(102000, 103000, v, b, rc, ic));
    EXPECT_EQ(b, 119900);
    EXPECT_NEAR(v, 10.762558, 1e-9);
    EXPECT_EQ(rc, 100400);
    EXPECT_EQ(ic, 93700);
    // Class 2, G1 11.0, G 11.1: V = 11.1 + (1.2888 - 1.1431 + 0.53917) = 11.78487.
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1(110000, 111000, v, b, rc, ic));
    EXPECT_EQ(b, 127900);
    EXPECT_NEAR(v, 11.78487, 1e-9);
    EXPECT_EQ(rc, 109200);
    EXPECT_EQ(ic, 100100);
    // Class 3, G1 12.0, G 12.2 (c 0.2): no B (c not below 0.16); V = 12.2 + 2.3364 - 1.2233 = 13.3131;
    // Rc = 12.2 + (1.1205 - 1.1174) = 12.2031 -> 12.20;
    // Ic = 12.2 - 1.36783 = 10.83217 -> 10.83.
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1(120000, 122000, v, b, rc, ic));
    EXPECT_EQ(b, kNone);
    EXPECT_NEAR(v, 13.3131, 1e-9);
    EXPECT_EQ(rc, 122000);
    EXPECT_EQ(ic, 108300);
    // Class 3 with c 0.1: only B (12.1 + 1.692291 -> 13.79); V, Rc and Ic are reset to none.
    EXPECT_TRUE(zb::EstimateBVRIFromGAndG1(120000, 121000, v, b, rc, ic));
    EXPECT_EQ(v, kRealNone);
    EXPECT_EQ(b, 137900);
    EXPECT_EQ(rc, kNone);
    EXPECT_EQ(ic, kNone);
}

TEST(G1Relations, BlueVariantAndRPVariant) {
    double v = kSentinelV;
    Fixed4 b = kSentinelFixed, rc = kSentinelFixed, ic = kSentinelFixed;
    // c -0.02: B and V, Rc and Ic none.
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1Blue(120000, 119800, v, b, rc, ic));
    EXPECT_NE(b, kNone);
    EXPECT_NEAR(v, 11.98 + 2.3046 * -0.02 - 0.043711, 1e-9);  // 11.8902798
    EXPECT_EQ(rc, kNone);
    EXPECT_EQ(ic, kNone);
    // c 0.16: Rc and Ic; V stays 99.999 and B none.
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1Blue(120000, 121600, v, b, rc, ic));
    EXPECT_EQ(v, kRealNone);
    EXPECT_EQ(b, kNone);
    EXPECT_NE(rc, kNone);
    EXPECT_NE(ic, kNone);
    // c 0.05 with G 12.05: B = 12.05 + (0.07732 + 0.3131 + 0.05837) -> 12.50; V = 12.121519;
    // Rc = 12.05 + (-0.074741 + 0.5423 - 0.294525 + 0.07074375) -> 12.29; Ic -> 12.51.
    ASSERT_TRUE(zb::EstimateBVRIFromGAndG1Blue(120000, 120500, v, b, rc, ic));
    EXPECT_EQ(b, 125000);
    EXPECT_NEAR(v, 12.121519, 1e-9);
    EXPECT_EQ(rc, 122900);
    EXPECT_EQ(ic, 125100);
    double v0 = kSentinelV;
    Fixed4 b0 = kSentinelFixed, rc0 = kSentinelFixed, ic0 = kSentinelFixed;
    EXPECT_FALSE(zb::EstimateBVRIFromGAndG1Blue(120000, 121741, v0, b0, rc0, ic0));  // c 0.1741
    EXPECT_FALSE(zb::EstimateBVRIFromGAndG1Blue(120000, 119689, v0, b0, rc0, ic0));  // c -0.0311
    EXPECT_EQ(v0, kSentinelV);
    EXPECT_EQ(b0, kSentinelFixed);

    // G1 11.85, G 12, RP 10.8: c 0.15, y 1.2. V = 12 + 4.23216 - 2.2852 - 0.464205 = 13.482755;
    // Rc = 12 + (1.87536 - 1.5365 - 0.17268) -> 12.17; Ic = 12 - (1.117788 + 0.091419 + 0.17452) -> 10.62.
    ASSERT_TRUE(zb::EstimateBVRIFromGG1RP(118500, 120000, 108000, v0, rc0, ic0));
    EXPECT_NEAR(v0, 13.482755, 1e-9);
    EXPECT_EQ(rc0, 121700);
    EXPECT_EQ(ic0, 106200);
    // y 0.885: Rc none; y 1.63: Ic none.
    ASSERT_TRUE(zb::EstimateBVRIFromGG1RP(118500, 120000, 111150, v0, rc0, ic0));
    EXPECT_EQ(rc0, kNone);
    ASSERT_TRUE(zb::EstimateBVRIFromGG1RP(118500, 120000, 103700, v0, rc0, ic0));
    EXPECT_EQ(ic0, kNone);
    VRI o;
    EXPECT_FALSE(zb::EstimateBVRIFromGG1RP(118500, 120000, 111171, o.v, o.rc, o.ic));  // y 0.8829
    EXPECT_FALSE(zb::EstimateBVRIFromGG1RP(119041, 120000, 108000, o.v, o.rc, o.ic));  // c 0.0959
    ExpectUntouched(o);
}

// ---- Tycho VT with Gaia G --------------------------------------------------------------------

TEST(VtRelations, RcIcAndVB) {
    Fixed4 rc = kSentinelFixed, ic = kSentinelFixed;
    // G 10, VT 11 (x 1), G1 9.9 (c 0.1): Rc = 10 + (-0.14589 - 0.36123 + 0.36372) -> 9.86;
    // Ic = 10 - (0.46568 + 0.23138 + 0.30797) = 8.99497 -> 8.99... 89950 -> 9.00 (half up).
    ASSERT_TRUE(zb::EstimateRIFromVtAndG(100000, 99000, 11.0, rc, ic));
    EXPECT_EQ(rc, 98600);
    EXPECT_EQ(ic, 90000);
    // Without G1: Ic = 10 - (0.24121 + 1.3251 - 0.38169) = 8.81538 -> 8.82.
    ASSERT_TRUE(zb::EstimateRIFromVtAndG(100000, kNone, 11.0, rc, ic));
    EXPECT_EQ(ic, 88200);
    Fixed4 rc0 = kSentinelFixed, ic0 = kSentinelFixed;
    EXPECT_FALSE(zb::EstimateRIFromVtAndG(100000, kNone, 10.2129, rc0, ic0));
    EXPECT_FALSE(zb::EstimateRIFromVtAndG(100000, kNone, 12.0141, rc0, ic0));
    EXPECT_FALSE(zb::EstimateRIFromVtAndG(100000, kNone, kRealNone, rc0, ic0));
    EXPECT_EQ(rc0, kSentinelFixed);
    EXPECT_EQ(ic0, kSentinelFixed);

    struct Case {
        double vt;
        Fixed4 g1;
        double v;
        Fixed4 b;
    };
    const std::vector<Case> cases = {
        // x 0.5, c 0.1: V - G = 0.017212 + 0.073075 + 0.296855 + 0.0027502 = 0.3898922;
        // B - G = 0.19102 + 0.99605 - 0.16793 + 0.5262 = 1.54534 -> 11.55.
        {10.5, 99000, 10.3898922, 115500},
        // x 0.5, no G1: V - G = 0.417635 - 0.036248; B - G = 0.067935 + 1.77205 - 0.36165 -> 11.48.
        {10.5, kNone, 10.381387, 114800},
        // x 1.5, c 0.12: V - G = 0.599448 + 0.780405 - 0.39333; B - G = 0.640392 + 1.24314 + 0.67196 -> 12.56.
        {11.5, 98800, 10.986523, 125600},
        // x 1.5, no G1: V - G = 1.444875 - 0.17598; B - G = 1.869 + 0.96573 -> 12.83.
        {11.5, kNone, 11.268895, 128300},
        // x 0.02 (below 0.048): V only, B none.
        {10.02, kNone, 10.0 + 0.83527 * 0.02 - 0.036248, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vt);
        double v = kSentinelV;
        Fixed4 b = kSentinelFixed;
        ASSERT_TRUE(zb::EstimateVFromVtAndG(100000, c.g1, c.vt, v, b));
        EXPECT_NEAR(v, c.v, 1e-9);
        EXPECT_EQ(b, c.b);
    }
    double v = kSentinelV;
    Fixed4 b = kSentinelFixed;
    EXPECT_FALSE(zb::EstimateVFromVtAndG(100000, kNone, 9.9469, v, b));   // x -0.0531
    EXPECT_FALSE(zb::EstimateVFromVtAndG(100000, kNone, 11.6621, v, b));  // x 1.6621
    EXPECT_EQ(v, kSentinelV);
    EXPECT_EQ(b, kSentinelFixed);
}

// ---- V from absolute G -----------------------------------------------------------------------

TEST(VFromAbsoluteG, TableInterpolationAndEnds) {
    // A parallax of 100 mas (10 pc) makes the absolute G equal to G.
    struct Case {
        Fixed4 g;
        double parallax;
        bool ok;
        double vMinusG;
    };
    const std::vector<Case> cases = {
        // 10.0 between 9.646 and 10.063: 1.054 + 0.354 / 0.417 * 0.023 = 1.073525 (approx 1.0735252).
        {100000, 100.0, true, 1.054 + 0.354 / 0.417 * 0.023},
        {75500, 100.0, true, 0.6},
        // 16.0 between 15.874 and 16.016: 3.266 + 0.126 / 0.142 * 0.078.
        {160000, 100.0, true, 3.266 + 0.126 / 0.142 * 0.078},
        // 10 pc further: parallax 50 mas makes the absolute magnitude 1.50515 brighter.
        {115051, 50.0, true, 1.054 + (11.5051 - 5.0 * std::log10(2.0) - 9.646) / 0.417 * 0.023},
        {164740, 100.0, false, kSentinelV},  // the last row is excluded
        {75499, 100.0, false, kSentinelV},
        {100000, 0.0, false, kSentinelV},
        {100000, -5.0, false, kSentinelV},
        {900000, 100.0, false, kSentinelV},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g);
        double out = kSentinelV;
        EXPECT_EQ(zb::EstimateVFromGaiaG(c.g, c.parallax, out), c.ok);
        EXPECT_NEAR(out, c.vMinusG, 1e-6);
    }
    double out = 0;
    ASSERT_TRUE(zb::EstimateVFromGaiaG(100000, 100.0, out));
    EXPECT_NEAR(out, 1.073525, 1e-6);
}

// ---- Pan-STARRS ------------------------------------------------------------------------------

TEST(PanStarrs, GriToBVRI) {
    double b = kSentinelV, v = kSentinelV, rc = kSentinelV, ic = kSentinelV;
    // g 15, r 14, i 13.5 (x 1, y 0.5): B = 15 + 0.755; V = ((15 - 0.526) + (14 + 0.474)) / 2 = 14.474;
    // Rc = ((14 - 0.31) + (14 - 0.30275)) / 2 = 13.693625; Ic = ((13.5 - 0.544) + (13.5 - 0.50275)) / 2.
    ASSERT_TRUE(zb::PanStarrsGriToBVRI(15.0, 14.0, 13.5, b, v, rc, ic));
    EXPECT_NEAR(b, 15.755, 1e-9);
    EXPECT_NEAR(v, 14.474, 1e-9);
    EXPECT_NEAR(rc, 13.693625, 1e-9);
    EXPECT_NEAR(ic, 12.968625, 1e-9);
    double b0 = kSentinelV, v0 = kSentinelV, rc0 = kSentinelV, ic0 = kSentinelV;
    EXPECT_FALSE(zb::PanStarrsGriToBVRI(16.31, 14.0, 13.5, b0, v0, rc0, ic0));  // g - r 2.31
    EXPECT_FALSE(zb::PanStarrsGriToBVRI(15.0, 14.0, 12.49, b0, v0, rc0, ic0));  // r - i 1.51
    // Three missing magnitudes give colours of 0 but are no photometry.
    EXPECT_FALSE(zb::PanStarrsGriToBVRI(kRealNone, kRealNone, kRealNone, b0, v0, rc0, ic0));
    EXPECT_EQ(b0, kSentinelV);
    EXPECT_EQ(v0, kSentinelV);
    EXPECT_EQ(rc0, kSentinelV);
    EXPECT_EQ(ic0, kSentinelV);
}

TEST(PanStarrs, ParseRizy) {
    zb::PanStarrsRizy m;
    EXPECT_FALSE(zb::ParsePanStarrsGriz("15.0 14.0 13.8 13.5 13.0", m));
    EXPECT_FALSE(zb::ParsePanStarrsGriz("15.0 14.0 13.8", m));
    EXPECT_FALSE(zb::ParsePanStarrsGriz("15.0 14.0 x 13.5", m));
    EXPECT_EQ(m.r, kRealNone);  // untouched
    ASSERT_TRUE(zb::ParsePanStarrsGriz("13.4 14.0 13.8 13.5", m));
    EXPECT_EQ(m.r, kRealNone);
    EXPECT_EQ(m.i, 14.0);
    EXPECT_EQ(m.z, 13.8);
    EXPECT_EQ(m.y, 13.5);
    // Limits themselves are kept; i or y beyond theirs makes the result False.
    ASSERT_TRUE(zb::ParsePanStarrsGriz("13.5 13.5 13.0 12.0", m));
    EXPECT_EQ(m.r, 13.5);
    EXPECT_EQ(m.y, 12.0);
    EXPECT_FALSE(zb::ParsePanStarrsGriz("15.0 14.0 13.8 11.9", m));
    EXPECT_EQ(m.y, kRealNone);
}

TEST(PanStarrs, ToJHKBranches) {
    struct Case {
        const char* name;
        zb::PanStarrsRizy m;
        Fixed4 g;
        Fixed4 j, h, k;
    };
    const std::vector<Case> cases = {
        // i 15, y 14 (iy 1), z 14.5 (iz 0.5): J = 15 - (0.94401 + 1.3092 + 0.00235125) = 12.74443875 -> 12.74;
        // H = 15 - (0.04729850 + 1.3717 + 1.5385 - 0.124115) -> 12.17; Ks = 15 - (1.5619 + 1.5458 - 0.0283065) -> 11.92.
        {"iz", {16.3, 15.0, 14.5, 14.0}, kNone, 127400, 121700, 119200},
        // No z, r - y 2.3: J = 15 - (1.1095 + 0.9685 + 0.0837936 + 0.0903026) -> 12.75;
        // H = 15 - (0.0343137 + 0.126914 + 0.97937 + 1.6608) -> 12.20; Ks with the chosen constant
        // 1.8521: 15 - 3.0768792 = 11.9231208 -> 11.92, as the fallback 15 - 3.0769 gives.
        {"ry", {16.3, 15.0, kRealNone, 14.0}, kNone, 127500, 122000, 119200},
        // Neither z nor r: J = 15 - 2.26006 -> 12.74; H = 15 - 2.8033 -> 12.20; Ks = 15 - 3.0769 -> 11.92.
        {"fallback", {kRealNone, 15.0, kRealNone, 14.0}, kNone, 127400, 122000, 119200},
        // i 16.5, y 14 (iy 2.5), G 15.8 (G - y 1.8): J = 16.5 - (0.90864 + 4.38 - 1.403) = 12.61436 -> 12.61;
        // H = Ks = 16.5 - (0.73341 + 0.567135 + 3.9775 - 0.84658) = 12.068535 -> 12.07.
        {"Gy", {kRealNone, 16.5, kRealNone, 14.0}, 158000, 126100, 120700, 120700},
        // iy 2.5 alone: J = 16.5 - 4.44121 = 12.05879 -> 12.06; H = 16.5 - (177.1275 - 83.179 - 88.775)
        // = 11.3265 -> 11.33; Ks = 16.5 - (92.125 - 41.376 - 45.084375) = 10.835375 -> 10.84.
        {"iy only", {kRealNone, 16.5, kRealNone, 14.0}, kNone, 120600, 113300, 108400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JHK o;
        ASSERT_TRUE(zb::PanStarrsToJHK(c.m, c.g, o.j, o.h, o.k));
        EXPECT_EQ(o.j, c.j);
        EXPECT_EQ(o.h, c.h);
        EXPECT_EQ(o.k, c.k);
    }
    JHK o;
    EXPECT_FALSE(zb::PanStarrsToJHK({16.3, 15.0, 14.5, 14.3101}, kNone, o.j, o.h, o.k));  // iy 0.6899
    EXPECT_FALSE(zb::PanStarrsToJHK({16.3, 17.0, 14.5, 14.4349}, kNone, o.j, o.h, o.k));  // iy 2.5651
    EXPECT_FALSE(zb::PanStarrsToJHK({16.3, 15.0, 14.5, kRealNone}, kNone, o.j, o.h, o.k));
    ExpectUntouched(o);
}

// ---- SkyMapper -------------------------------------------------------------------------------

TEST(SkyMapper, LayoutsLimitsAndBranches) {
    VRI o;
    EXPECT_FALSE(zb::SkyMapperToVRI("16.0 14.9", kNone, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::SkyMapperToVRI("16.0 0.01 14.9 0.02 13.8", kNone, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::SkyMapperToVRI("16.0 0.01 14.9 0.02 13.8 0.03 13.0", kNone, o.v, o.rc, o.ic));
    EXPECT_FALSE(zb::SkyMapperToVRI("16.0 14.9 abc", kNone, o.v, o.rc, o.ic));
    ExpectUntouched(o);

    // g 16, r 14.9, i 13.8 (g - r 1.1, r - i 1.1), no J: V = 14.9 + (0.41034 - 0.12364 + 0.07661236)
    // + 0.214797 = 15.47810936; Rc = 14.9 - 0.46092 -> 14.44; Ic = 14.9 - 1.61467 = 13.28533 -> 13.29.
    ASSERT_TRUE(zb::SkyMapperToVRI("16.0 14.9 13.8", kNone, o.v, o.rc, o.ic));
    EXPECT_NEAR(o.v, 15.47810936, 1e-9);
    EXPECT_EQ(o.rc, 144400);
    EXPECT_EQ(o.ic, 132900);
    // Eight values: g, r, i, z from the 1st, 3rd, 5th and 7th; with J 11 (i - J 2.8) Ic comes from
    // i - J: 13.8 - (0.18409 + 0.6685 - 0.205761) = 13.1531708 -> 13.15.
    VRI e;
    ASSERT_TRUE(zb::SkyMapperToVRI("16.0 0.01 14.9 0.02 13.8 0.03 13.0 0.04", 110000, e.v, e.rc, e.ic));
    EXPECT_NEAR(e.v, 15.47810936, 1e-9);
    EXPECT_EQ(e.ic, 131500);
    // g and r saturated (below 13.0), i 13.8, z 13.0, J 11 (i - z 0.8, i - J 2.8): V from i:
    // 13.8 + (-0.17491 - 2.65096 + 5.29728 - 1.0002944) - 4.077248 + 5.5174 = 16.7112676;
    // Rc = 13.8 + (0.36354 + 0.409504 + 0.806912 - 0.34202624) -> 15.04; Ic from i - J -> 13.15.
    VRI s;
    ASSERT_TRUE(zb::SkyMapperToVRI("12.0 12.0 13.8 13.0", 110000, s.v, s.rc, s.ic));
    EXPECT_NEAR(s.v, 16.7112676, 1e-9);
    EXPECT_EQ(s.rc, 150400);
    EXPECT_EQ(s.ic, 131500);
    // z 10.4 counts as missing: with g and r saturated nothing is left but Ic from i - J.
    VRI m;
    ASSERT_TRUE(zb::SkyMapperToVRI("12.0 12.0 13.8 10.4", 110000, m.v, m.rc, m.ic));
    EXPECT_EQ(m.v, kRealNone);
    EXPECT_EQ(m.rc, kNone);
    EXPECT_EQ(m.ic, 131500);
    // Without J as well: every band is reset to none and the result is False.
    EXPECT_FALSE(zb::SkyMapperToVRI("12.0 12.0 13.8 10.4", kNone, m.v, m.rc, m.ic));
    EXPECT_EQ(m.ic, kNone);
}

}  // namespace
