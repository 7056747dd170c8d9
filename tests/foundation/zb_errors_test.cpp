/*
 * Tests the assertion macro, the helper that reduces a path to a unit name, and ErrorText, which
 * turns a captured exception into a sentence for the user. ZB_ASSERT is expected to throw
 * zb::AssertionFailure carrying the unit name and the line of the macro, and ErrorText is driven
 * through a table of captured exceptions.
 */
#include "zb_errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

TEST(ZbAssert, CarriesUnitNameAndLine) {
    try {
        ZB_ASSERT(1 + 1 == 3);
        FAIL() << "no assertion raised";
    } catch (const zb::AssertionFailure& e) {
        EXPECT_EQ(e.Unit(), "zb_errors_test");
        // __LINE__ here is four lines below the ZB_ASSERT call, so subtracting 4 gives the line
        // the macro must have recorded.
        EXPECT_EQ(e.Line(), __LINE__ - 4);
        EXPECT_NE(std::string(e.what()).find("zb_errors_test"), std::string::npos);
    }
}

TEST(ZbAssert, PassesWhenTrue) { EXPECT_NO_THROW(ZB_ASSERT(2 > 1)); }

TEST(ZbAssert, UnitNameStripsFoldersAndExtension) {
    // Both the leading folders and the suffix go, whether the suffix is .cpp or .h.
    EXPECT_EQ(zb::UnitNameOf("/a/b/star_names.cpp"), "star_names");
    EXPECT_EQ(zb::UnitNameOf("df_strings.h"), "df_strings");
}

// What the user is told of a caught error: its message; memory that ran out and an error
// without a message in words of their own.
TEST(ErrorText, TellsTheMessageOrWhatHappenedInWords) {
    struct Case {
        const char* what;
        std::exception_ptr error;
        std::string text;
    };
    const Case cases[] = {
        {"a message", std::make_exception_ptr(std::runtime_error("The file could not be read.")),
         "The file could not be read."},
        {"memory ran out", std::make_exception_ptr(std::bad_alloc()), "There was not enough memory to finish this."},
        {"no message", std::make_exception_ptr(std::runtime_error("")), "An unknown error occurred."},
        {"not an exception", std::make_exception_ptr(42), "An unknown error occurred."},
    };
    // A thrown int has no what() at all, yet gets the same text as an empty message.
    for (const Case& c : cases) EXPECT_EQ(zb::ErrorText(c.error), c.text) << c.what;
}
