// What a frame's fields hold that their record refused, on two fields of one group: kept while
// the record holds what it was refused over, replaced in both fields when the record holds
// another value; what one act refuses and drops told in one box, a value stored within the act
// not told at all; what letting a value go does to the record run when it is told as dropped,
// never when the user let it go unasked.
#include <QApplication>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maskedfield.h"
#include "test_doubles.h"
#include "unstorededits.h"

namespace {

using Shown = std::vector<std::string>;

const std::string kWhy = "Parallax values are not valid!";
// What the user reads when the group's typed value "x ± 0.5" is dropped.
const std::string kDropped =
    "\"Parallax\" was not stored, and what it held is dropped: \"x \u00b1 0.5\"\r\n" + kWhy;

class UnstoredEditsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A record holding 1.0 and 0.5, shown.
        unstored_.ShowRecord(zb::SystemKey{1}, &record_);
        unstored_.Show(value_, QStringLiteral("1.0"));
        unstored_.Show(error_, QStringLiteral("0.5"));
    }
    // "x" typed over the value and refused with its error.
    void TypeAndRefuse() {
        valueEdit_->setText(QStringLiteral("x"));
        valueEdit_->setModified(true);
        unstored_.RefusedGroup({valueEdit_, errorEdit_}, kPlusOrMinus, "Parallax", kWhy, kWhy);
    }

    zbtest::ScriptedPrompter prompter_;
    QWidget window_;
    QLineEdit* valueEdit_ = new QLineEdit(&window_);
    QLineEdit* errorEdit_ = new QLineEdit(&window_);
    MaskedField& value_ = *new MaskedField(valueEdit_);
    MaskedField& error_ = *new MaskedField(errorEdit_);
    UnstoredEdits unstored_{prompter_};
    int record_ = 0;
    int another_ = 0;
};

TEST_F(UnstoredEditsTest, ARefusedGroupIsKeptWhileTheRecordHoldsWhatItWasRefusedOver) {
    TypeAndRefuse();
    EXPECT_EQ(prompter_.Shown(), Shown{kWhy});
    for (int showing = 0; showing < 2; ++showing) {
        unstored_.Show(value_, QStringLiteral("1.0"));
        unstored_.Show(error_, QStringLiteral("0.5"));
    }
    EXPECT_EQ(valueEdit_->text(), QStringLiteral("x"));
    EXPECT_TRUE(unstored_.Holds(errorEdit_));
    EXPECT_EQ(prompter_.Shown(), Shown{kWhy});
}

// Only the error changed under the refusal (as a command sets it): the value field, shown first
// and kept, shows the record's value again, and nothing of the group is pending or told.
TEST_F(UnstoredEditsTest, ARecordHoldingAnotherValueReplacesTheRefusalInEveryFieldOfTheGroup) {
    TypeAndRefuse();
    unstored_.Show(value_, QStringLiteral("1.0"));
    unstored_.Show(error_, QStringLiteral("0.7"));
    EXPECT_EQ(valueEdit_->text(), QStringLiteral("1.0"));
    EXPECT_FALSE(value_.Modified());
    EXPECT_EQ(errorEdit_->text(), QStringLiteral("0.7"));
    EXPECT_TRUE(unstored_.Empty());
    EXPECT_EQ(unstored_.NamePending(), "");
    EXPECT_EQ(prompter_.Shown(), Shown{kWhy});
}

TEST_F(UnstoredEditsTest, WhatOneActRefusesAndDropsIsToldOnceAsDropped) {
    UnstoredTelling telling;
    unstored_.ShareTelling(telling);
    {
        ToldTogether act(telling);
        TypeAndRefuse();
        {
            // A showing inside the act gathers into it.
            ToldTogether showing(telling);
            unstored_.ShowRecord(zb::SystemKey{2}, &another_);
            showing.Tell(prompter_);
        }
        EXPECT_TRUE(prompter_.Shown().empty());
        act.Tell(prompter_);
    }
    EXPECT_EQ(prompter_.Shown(), Shown{kDropped});
}

TEST_F(UnstoredEditsTest, AValueStoredWithinTheActThatRefusedItIsNotTold) {
    UnstoredTelling telling;
    unstored_.ShareTelling(telling);
    ToldTogether act(telling);
    TypeAndRefuse();
    unstored_.Stored(errorEdit_);
    act.Tell(prompter_);
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_TRUE(unstored_.Empty());
}

// The drop runs when the value is told as dropped (another record shown, or the field letting
// go), not when it is stored, nor when the user chose to let everything go (New, Open, closing).
TEST_F(UnstoredEditsTest, ARecordsDropRunsOnlyWhenTheValueIsToldAsDropped) {
    struct Case {
        const char* what;
        void (*away)(UnstoredEdits&, QLineEdit*, int*);
        bool drops;
        std::size_t told;
    };
    const Case cases[] = {
        {"another record", [](UnstoredEdits& u, QLineEdit*, int* other) { u.ShowRecord(zb::SystemKey{2}, other); },
         true, 2},
        {"the field lets go", [](UnstoredEdits& u, QLineEdit* field, int*) { u.LetGo(field); }, true, 2},
        {"stored", [](UnstoredEdits& u, QLineEdit* field, int*) { u.Stored(field); }, false, 1},
        {"let go unasked", [](UnstoredEdits& u, QLineEdit*, int*) { u.Drop(); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zbtest::ScriptedPrompter prompter;
        UnstoredEdits unstored(prompter);
        unstored.ShowRecord(zb::SystemKey{1}, &record_);
        unstored.Show(value_, QStringLiteral("13.5"));
        int drops = 0;
        unstored.Refused({valueEdit_}, QStringLiteral("13.5"), "Secondary Magnitude", kWhy, kWhy, [&drops] { ++drops; });
        c.away(unstored, valueEdit_, &another_);
        EXPECT_EQ(drops, c.drops ? 1 : 0);
        EXPECT_EQ(prompter.Shown().size(), c.told);
        EXPECT_TRUE(unstored.Empty());
    }
}

}  // namespace
