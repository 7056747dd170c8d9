#include "zb_errors.h"

#include <gtest/gtest.h>

TEST(ZbAssert, CarriesUnitNameAndLine) {
    try {
        ZB_ASSERT(1 + 1 == 3);
        FAIL() << "no assertion raised";
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "zb_errors_test");
        EXPECT_EQ(e.Line(), __LINE__ - 4);
        EXPECT_NE(std::string(e.what()).find("zb_errors_test"), std::string::npos);
    }
}

TEST(ZbAssert, PassesWhenTrue) { EXPECT_NO_THROW(ZB_ASSERT(2 > 1)); }

TEST(ZbAssert, UnitNameStripsFoldersAndExtension) {
    EXPECT_EQ(zb::UnitNameOf("/a/b/star_names.cpp"), "star_names");
    EXPECT_EQ(zb::UnitNameOf("df_strings.h"), "df_strings");
}
