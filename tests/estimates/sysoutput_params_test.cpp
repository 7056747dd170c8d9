// The options of the Plorex and Gravimap exports, as the export dialog fills them in.
#include <gtest/gtest.h>

#include <string>

#include "sysoutput.h"

namespace {

// Checks that a default-built SysOutParams holds the values the export dialog starts with.
TEST(SysOutParamsTest, DefaultsAreTheDialogDefaults) {
    const zb::SysOutParams p;
    EXPECT_EQ(p.idOffset, 10000);
    EXPECT_EQ(p.targetYear, -1);
    EXPECT_EQ(p.luminosityLimit, 10);
    EXPECT_FALSE(p.useVexlorNames);
    EXPECT_TRUE(p.addQuestionMarks);
    EXPECT_FALSE(p.useSystemAverages);
}

// Picks which of the three text setters a case calls and which field it reads back.
enum class Field { IDOffset, LuminosityLimit, TargetYear };

struct SetterCase {
    Field field;
    std::string text;
    bool accepted;
    int expected;  // the field afterwards (the old value 77 when refused)
};

TEST(SysOutParamsTest, SettersReadWholeNumbersAndKeepTheOldValueOtherwise) {
    // The table shows that trailing blanks are accepted for the identifier offset and the
    // luminosity limit but refused for the target year; out-of-range and non-integer text is
    // refused.
    const SetterCase cases[] = {
        {Field::IDOffset, "20000", true, 20000},
        {Field::IDOffset, "  500  ", true, 500},  // trimmed
        {Field::IDOffset, "-3", true, -3},
        {Field::IDOffset, "", false, 77},
        {Field::IDOffset, "   ", false, 77},
        {Field::IDOffset, "12a", false, 77},
        {Field::IDOffset, "1.5", false, 77},
        {Field::IDOffset, "99999999999", false, 77},  // beyond a 32-bit integer
        {Field::LuminosityLimit, "-1", true, -1},
        {Field::LuminosityLimit, " 25\t", true, 25},
        {Field::LuminosityLimit, "ten", false, 77},
        {Field::TargetYear, "2100", true, 2100},
        {Field::TargetYear, "   2100", true, 2100},  // leading blanks are skipped
        {Field::TargetYear, "2100 ", false, 77},     // but nothing may follow the digits
        {Field::TargetYear, "-1", true, -1},
        {Field::TargetYear, "", false, 77},
        {Field::TargetYear, "20x0", false, 77},
    };
    for (const SetterCase& c : cases) {
        zb::SysOutParams p;
        // All three fields start at 77, so a refused text shows up as the field still holding 77.
        p.idOffset = p.luminosityLimit = p.targetYear = 77;
        bool ok = false;
        // Each enum value sets this in the switch, so it is never null when read below.
        int* field = nullptr;
        switch (c.field) {
            case Field::IDOffset: ok = p.SetIDOffsetText(c.text); field = &p.idOffset; break;
            case Field::LuminosityLimit: ok = p.SetLuminosityLimitText(c.text); field = &p.luminosityLimit; break;
            case Field::TargetYear: ok = p.SetTargetYearText(c.text); field = &p.targetYear; break;
        }
        // The quotes around the text make blank and empty cases visible in a failure message.
        EXPECT_EQ(ok, c.accepted) << "\"" << c.text << "\"";
        EXPECT_EQ(*field, c.expected) << "\"" << c.text << "\"";
    }
}

}  // namespace
