/*
 * Checks how SimbadPhotometryOf turns a parsed SIMBAD page into values that
 * StarFluxPlus::SetFromSimbad takes, and which page field feeds which flux field.
 */
#include "simbadphotometry.h"

#include <gtest/gtest.h>

namespace {

TEST(SimbadPhotometryOf, EachPageValueGoesToItsOwnField) {
    zb::SimbadData page;
    page.uMag = 121000;
    page.bMag = 111000;
    page.bMagError = 200;
    page.gMag = 98000;
    page.rMag = 95000;
    page.iMag = 90000;
    page.jMag = 80000;
    page.hMag = 75000;
    page.kMag = 72000;
    page.kMagError = 230;
    page.teffCount = 3;
    page.teffMean = 3413;
    page.teffMiddle = 3400;
    page.teffHalfRange = 120;
    page.fehCount = 2;
    page.fehMiddle = -1200;
    page.fehSpread = 1800;
    page.fehMean = -1400;
    page.logG = 48000;

    zb::StarFluxPlus f;
    // The expected 11 equals the page's eight magnitudes plus Teff, [Fe/H] and log g; the two
    // errors do not add to it.
    EXPECT_EQ(f.SetFromSimbad(zb::SimbadPhotometryOf(page), false), 11);
    EXPECT_EQ(f.U(), 121000);
    EXPECT_EQ(f.B(), 111000);
    EXPECT_EQ(f.BError(), 200);
    EXPECT_EQ(f.G1(), 98000);
    EXPECT_EQ(f.Rc(), 95000);
    EXPECT_EQ(f.Ic(), 90000);
    EXPECT_EQ(f.J(), 80000);
    EXPECT_EQ(f.H(), 75000);
    EXPECT_EQ(f.Ks(), 72000);
    EXPECT_EQ(f.KsError(), 230);
    // Teff takes the page's mean (3413), not teffMiddle (3400); the mean and the count 3 are then
    // appended to the page's own Teff text as the note.
    EXPECT_EQ(f.Teff(), 3413);
    EXPECT_EQ(f.TeffNote(), page.TeffText() + " (3413) [3]");
    // [Fe/H] goes the other way: fehMiddle (-1200) and fehSpread become the value and its error,
    // while fehMean (-1400) is not used.
    EXPECT_EQ(f.FeH(), -1200);
    EXPECT_EQ(f.FeHError(), 1800);
    EXPECT_EQ(f.FeHNote(), page.FeHText());
    EXPECT_EQ(f.LogG(), 48000);
}

TEST(SimbadPhotometryOf, APageWithoutValuesChangesNothing) {
    zb::StarFluxPlus f;
    ASSERT_TRUE(f.SetJText("7.5"));
    ASSERT_TRUE(f.SetLogGText("4.5"));
    ASSERT_TRUE(f.SetFeHText("-0.2", "0.1"));
    const std::string before = f.ToLine();
    // An all-default page yields a count of 0, and the record's line text must match the one taken
    // before the call.
    EXPECT_EQ(f.SetFromSimbad(zb::SimbadPhotometryOf(zb::SimbadData{}), false), 0);
    EXPECT_EQ(f.ToLine(), before);
}

}  // namespace
