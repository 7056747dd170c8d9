// The extra-data frame: mass, luminosity, age and diameter of a star, the record given to the
// star when a value is saved and taken away when all four are 0.
#include "starextraedit.h"

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

#include "frame_test_helpers.h"
#include "newstar.h"
#include "refusal_texts.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

class ExtraDataFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    ExtraDataFrameTest() {
        frame_ = new TStarExtraDataFrame(prompter_, &window_);
        outside_ = uitest::ShowWithOutsideEdit(window_, frame_);
        star_ = static_cast<zb::StarInfo*>(system_.GetStar(1));
    }
    // Replaces the edit's text by typing, as a user selecting it all and typing over it.
    static void Type(QLineEdit* edit, const QString& text) { uitest::SelectAndType(edit, text); }
    void Leave() { uitest::FocusTo(outside_); }
    // The eight edits' texts (mask blanks left out), value then uncertainty.
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (QLineEdit* e : {frame_->MassEdit, frame_->MUncEdit, frame_->BolLumEdit, frame_->BLUncEdit, frame_->AgeEdit,
                             frame_->AgeUncEdit, frame_->DiameterEdit, frame_->DiamUncEdit}) {
            texts.push_back(e->text());
        }
        return texts;
    }
    bool AllEnabled(bool enabled) const {
        for (QLineEdit* e : {frame_->MassEdit, frame_->MUncEdit, frame_->BolLumEdit, frame_->BLUncEdit, frame_->AgeEdit,
                             frame_->AgeUncEdit, frame_->DiameterEdit, frame_->DiamUncEdit}) {
            if (e->isEnabled() != enabled) return false;
        }
        return true;
    }

    // Made before the window and gone after it: closing the window leaves the focused edit.
    zb::StarSystem system_{2, false};
    zbtest::ScriptedPrompter prompter_;
    QWidget window_;
    TStarExtraDataFrame* frame_;
    QLineEdit* outside_;
    zb::StarInfo* star_;
};

// The blank texts as the mask keeps them (blanks dropped by QLineEdit::text).
const std::vector<QString> kBlank = {"0.000", "0.000", "", "", "0.00", "0.00", "00.000", "00.000"};

TEST_F(ExtraDataFrameTest, WithoutAStarTheFrameIsBlankAndDisabled) {
    EXPECT_EQ(Texts(), kBlank);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_EQ(frame_->MassEdit->objectName(), QStringLiteral("MassEdit"));
    EXPECT_EQ(frame_->DiamUncEdit->objectName(), QStringLiteral("DiamUncEdit"));
    EXPECT_EQ(frame_->MassEdit->displayText().trimmed(), QStringLiteral("0.000"));
    EXPECT_EQ(frame_->DiameterEdit->displayText().trimmed(), QStringLiteral("00.000"));
    EXPECT_FALSE(frame_->SaveAll(true));
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(ExtraDataFrameTest, TheSunsValuesAreShownDisabled) {
    frame_->SetStar(star_, false);
    frame_->ShowSunValues(true);
    const std::vector<QString> sun = {"1.000", "0.000", "1.0", "0.0", "4.57", "0.10", "01.00", "00.00"};
    EXPECT_EQ(Texts(), sun);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_FALSE(frame_->Attached());
    // A brown dwarf: nothing to edit.
    frame_->SetStar(star_, false);
    frame_->Detach(false);
    EXPECT_EQ(Texts(), kBlank);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_FALSE(star_->HasExtraData());
}

TEST_F(ExtraDataFrameTest, AStarsRecordIsShownRightAligned) {
    zb::StarExtraData& extra = star_->ExtraDataOrCreate();
    ASSERT_TRUE(extra.SetMass("1.5", "0.1"));
    ASSERT_TRUE(extra.SetLuminosity("2.25", "0.5"));
    ASSERT_TRUE(extra.SetAge("4.6", "1.0"));
    ASSERT_TRUE(extra.SetDiameter("1.25", "0.05"));
    frame_->SetStar(star_, false);
    EXPECT_TRUE(frame_->Attached());
    EXPECT_TRUE(AllEnabled(true));
    // Stored trimmed; shown with the integer digits in the mask's last integer places, blanks
    // only before the number and after its decimals (the diameter's two decimals were widened
    // to three when stored).
    EXPECT_EQ(frame_->MassEdit->displayText(), QStringLiteral("  1.5   "));
    EXPECT_EQ(frame_->BolLumEdit->text(), QStringLiteral("2.25"));
    EXPECT_EQ(frame_->AgeEdit->displayText(), QStringLiteral(" 4.6  "));
    EXPECT_EQ(frame_->DiameterEdit->displayText(), QStringLiteral("   1.250 "));
    EXPECT_EQ(frame_->DiamUncEdit->displayText(), QStringLiteral("   0.050 "));
}

TEST_F(ExtraDataFrameTest, ABlankLuminosityCountsAsNoneAndTheOtherValuesAreAttached) {
    frame_->SetStar(star_, false);
    EXPECT_FALSE(frame_->Attached());
    Type(frame_->MassEdit, QStringLiteral("1.5"));
    Type(frame_->MUncEdit, QStringLiteral("0.1"));
    Leave();
    // Leaving an edit saves its pair into the frame's own record; only a save-all gives it.
    EXPECT_FALSE(star_->HasExtraData());
    EXPECT_TRUE(frame_->SaveAll(false));
    ASSERT_TRUE(star_->HasExtraData());
    EXPECT_TRUE(frame_->Attached());
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetMass(), 1.5);
    EXPECT_EQ(star_->GetExtraData()->GetMassText(), "1.5");
    EXPECT_EQ(star_->GetExtraData()->GetLuminosityText(), "");
    EXPECT_EQ(star_->GetExtraData()->GetLuminosity(), 0.0);
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(ExtraDataFrameTest, ABlankLuminosityTakesItsUncertaintyAlongAndABlankUncertaintyIsZero) {
    frame_->SetStar(star_, false);
    Type(frame_->BLUncEdit, QStringLiteral("0.2"));
    Leave();
    EXPECT_EQ(frame_->BLUncEdit->text(), QString());
    Type(frame_->BolLumEdit, QStringLiteral("0.0012"));
    Leave();
    EXPECT_EQ(frame_->BLUncEdit->text(), QStringLiteral("0"));
    EXPECT_TRUE(frame_->SaveAll(false));
    ASSERT_TRUE(star_->HasExtraData());
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetLuminosity(), 0.0012);
    EXPECT_EQ(star_->GetExtraData()->GetLuminosityUncText(), "0");
}

TEST_F(ExtraDataFrameTest, AZeroLuminosityAloneAttachesNothingAndZeroValuesRemoveTheRecord) {
    frame_->SetStar(star_, false);
    Type(frame_->BolLumEdit, QStringLiteral("0"));
    Leave();
    EXPECT_TRUE(frame_->SaveAll(false));
    EXPECT_FALSE(star_->HasExtraData());

    zb::StarExtraData& extra = star_->ExtraDataOrCreate();
    ASSERT_TRUE(extra.SetMass("0.8", "0"));
    ASSERT_TRUE(extra.SetLuminosity("0.5", "0"));
    frame_->SetStar(star_, false);
    ASSERT_TRUE(frame_->Attached());
    Type(frame_->MassEdit, QStringLiteral("0"));
    Type(frame_->BolLumEdit, QStringLiteral("0"));
    Leave();
    // Clicking the frame's background saves all with messages.
    QTest::mouseClick(frame_, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(star_->HasExtraData());
    EXPECT_FALSE(frame_->Attached());
    EXPECT_TRUE(prompter_.Shown().empty());
    // Editing goes on on a fresh record of the frame's own, given at the next save.
    Type(frame_->AgeEdit, QStringLiteral("1.2"));
    Leave();
    EXPECT_TRUE(frame_->SaveAll(false));
    ASSERT_TRUE(star_->HasExtraData());
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetAge(), 1.2);
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetMass(), 0.0);
}

TEST_F(ExtraDataFrameTest, EmptyingTheLuminosityOfARecordWithoutOtherValuesRemovesIt) {
    zb::StarExtraData& extra = star_->ExtraDataOrCreate();
    ASSERT_TRUE(extra.SetLuminosity("0.5", "0.1"));
    frame_->SetStar(star_, false);
    Type(frame_->BolLumEdit, QString());
    Leave();
    EXPECT_TRUE(frame_->SaveAll(false));
    EXPECT_FALSE(star_->HasExtraData());
}

// A pair the record refuses, typed and left: told once in the frame's own words, kept as typed
// (still to be saved) through the silent save and a new showing of the same star, the record
// unchanged; the frame let go, it is told as dropped, and the star shows its record again.
TEST_F(ExtraDataFrameTest, ARefusedPairIsToldOnceAndKeptAsTypedUntilTheFrameLetsGo) {
    struct Case {
        QLineEdit* TStarExtraDataFrame::*edit;
        const char* typed;  // empty: the edit is cleared
        const char* caption;
        const char* message;
        const char* held;  // the pair as the fields show it, value then uncertainty
    };
    const char* const mass = "Mass (in Solar Masses)";
    const char* const lum = "Bolometric Luminosity ( × the Sun )";
    const char* const age = "Age (in Billions of Years)";
    const char* const diameter = "Diameter ( × the Sun )";
    // A cleared masked edit holds its "." alone; the diameter's 1.25 is stored, and shown, as 1.250.
    const Case cases[] = {
        {&TStarExtraDataFrame::MassEdit, "", mass, "The values for Mass are incorrect!", ". ± 0.1"},
        {&TStarExtraDataFrame::MUncEdit, "", mass, "The values for Mass are incorrect!", "1.5 ± ."},
        {&TStarExtraDataFrame::BolLumEdit, ".", lum, "The values for Bolometric Luminosity are incorrect!", ". ± 0.5"},
        {&TStarExtraDataFrame::BLUncEdit, ".", lum, "The values for Bolometric Luminosity are incorrect!", "2.25 ± ."},
        {&TStarExtraDataFrame::AgeEdit, "15.5", age, "The values for Age are incorrect!", "15.5 ± 1.0"},  // over 15
        {&TStarExtraDataFrame::AgeUncEdit, "", age, "The values for Age are incorrect!", "4.6 ± ."},
        {&TStarExtraDataFrame::DiameterEdit, "", diameter, "The values for Diameter are incorrect!", ". ± 0.050"},
        {&TStarExtraDataFrame::DiamUncEdit, "", diameter, "The values for Diameter are incorrect!", "1.250 ± ."},
    };
    zb::StarExtraData& extra = star_->ExtraDataOrCreate();
    ASSERT_TRUE(extra.SetMass("1.5", "0.1"));
    ASSERT_TRUE(extra.SetLuminosity("2.25", "0.5"));
    ASSERT_TRUE(extra.SetAge("4.6", "1.0"));
    ASSERT_TRUE(extra.SetDiameter("1.25", "0.05"));
    const std::string line = extra.ToLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        frame_->SetStar(star_, false);
        const std::vector<QString> before = Texts();
        const std::size_t shown = prompter_.Shown().size();
        QLineEdit* edit = frame_->*c.edit;
        Type(edit, QString::fromLatin1(c.typed));
        Leave();
        const std::vector<QString> typed = Texts();
        ASSERT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(prompter_.Shown().back(), c.message);
        EXPECT_NE(typed, before);
        EXPECT_TRUE(edit->isModified());
        EXPECT_EQ(star_->GetExtraData()->ToLine(), line);

        EXPECT_FALSE(frame_->SaveAll(false));
        frame_->SetStar(star_, false);
        EXPECT_EQ(Texts(), typed);
        EXPECT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(star_->GetExtraData()->ToLine(), line);

        frame_->Reset();
        ASSERT_EQ(prompter_.Shown().size(), shown + 2);
        EXPECT_EQ(prompter_.Shown().back(), uitest::DroppedText(c.caption, c.held, c.message));
        frame_->SetStar(star_, false);
        EXPECT_EQ(Texts(), before);
    }
}

// A refused pair whose message cannot be shown (the box fails) keeps what was typed all the
// same; the failure is told once, and the pair no more.
TEST_F(ExtraDataFrameTest, ARefusedPairWhoseMessageFailsIsKeptAsTyped) {
    class FailingMessage final : public zbtest::ScriptedPrompter {
    public:
        void Inform(std::string_view message) override {
            if (failNext) {
                failNext = false;
                throw std::runtime_error("the box could not be shown");
            }
            ScriptedPrompter::Inform(message);
        }
        bool failNext = true;
    };
    FailingMessage prompter;
    window_.hide();
    QWidget window;
    auto* frame = new TStarExtraDataFrame(prompter, &window);
    QLineEdit* outside = uitest::ShowWithOutsideEdit(window, frame);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    zb::StarExtraData& extra = star_->ExtraDataOrCreate();
    ASSERT_TRUE(extra.SetMass("1.5", "0.1"));
    const std::string line = extra.ToLine();
    frame->SetStar(star_, false);

    uitest::SelectAndType(frame->MassEdit, QString());  // cleared: refused
    uitest::FocusTo(outside);
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown().back(), "the box could not be shown");
    EXPECT_EQ(frame->MassEdit->text(), QStringLiteral("."));
    EXPECT_TRUE(frame->MassEdit->isModified());
    EXPECT_EQ(star_->GetExtraData()->ToLine(), line);
    EXPECT_FALSE(frame->SaveAll(false));
    EXPECT_EQ(prompter.Shown().size(), 1u);
}

TEST_F(ExtraDataFrameTest, LeavingAnUnchangedEditWritesNothing) {
    // A record as read from a file keeps its texts exactly, blanks included.
    ASSERT_TRUE(star_->ExtraDataOrCreate().FromLine(" 1.000; 0.100;;; 4.57; 0.10; 01.000; 00.000"));
    frame_->SetStar(star_, false);
    for (QLineEdit* edit : {frame_->MassEdit, frame_->AgeEdit, frame_->DiameterEdit, frame_->BolLumEdit}) {
        edit->setFocus();
        QApplication::processEvents();
    }
    Leave();
    EXPECT_TRUE(frame_->SaveAll(false));
    EXPECT_EQ(star_->GetExtraData()->ToLine(), " 1.000; 0.100;;; 4.57; 0.10; 01.000; 00.000");
}

TEST_F(ExtraDataFrameTest, TheSilentSaveKeepsThePairsItCanAndTellsARefusedOneOnce) {
    frame_->SetStar(star_, false);
    Type(frame_->MassEdit, QStringLiteral("2.5"));
    Type(frame_->AgeEdit, QStringLiteral("20"));  // over 15: refused
    const QString typedAge = frame_->AgeEdit->text();
    // Straight to the commit, as the main window does before changing the component, twice.
    EXPECT_FALSE(frame_->SaveAll(false));
    EXPECT_FALSE(frame_->SaveAll(false));
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"The values for Age are incorrect!"});
    ASSERT_TRUE(star_->HasExtraData());
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetMass(), 2.5);
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetAge(), 0.0);
    // The star given its record and shown again: the refused age stays as typed.
    frame_->SetStar(star_, false);
    EXPECT_EQ(frame_->AgeEdit->text(), typedAge);
    EXPECT_EQ(frame_->MassEdit->text(), QStringLiteral("2.5"));
}

TEST_F(ExtraDataFrameTest, SettingAnotherStarSavesThePreviousOneFirstWhenAsked) {
    zb::StarInfo& second = system_.AddStar();
    frame_->SetStar(star_, false);
    Type(frame_->DiameterEdit, QStringLiteral("1.5"));
    frame_->SetStar(&second, true);
    ASSERT_TRUE(star_->HasExtraData());
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetDiameter(), 1.5);
    EXPECT_FALSE(frame_->Attached());
    Type(frame_->DiameterEdit, QStringLiteral("2.5"));
    frame_->SetStar(star_, false);  // without saving: the typed value is dropped
    EXPECT_FALSE(second.HasExtraData());
    EXPECT_TRUE(frame_->Attached());
}

TEST_F(ExtraDataFrameTest, TheLuminosityEditsTakeDigitsAndOnePoint) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Worked out by hand from the rule: digits always, "." (or "," for it) once, nothing else.
    const Case cases[] = {{"1.5", "1.5"}, {"1,5", "1.5"}, {"1,2.3", "1.23"}, {"1.2,3", "1.23"}, {"-2e3", "23"},
                          {"+0.5", "0.5"}, {".5", ".5"}};  // the "." of the text typed over does not count
    frame_->SetStar(star_, false);
    // Qt's own locale says "," here; the edits still take ".".
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (QLineEdit* edit : {frame_->BolLumEdit, frame_->BLUncEdit}) {
        for (const Case& c : cases) {
            Type(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
        }
    }
    QLocale::setDefault(old);
}

TEST_F(ExtraDataFrameTest, ADecimalCommaProcessLocaleChangesNeitherTypingNorTheStoredValue) {
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale installed on this machine";
    frame_->SetStar(star_, false);
    Type(frame_->BolLumEdit, QStringLiteral("2,5"));
    EXPECT_EQ(frame_->BolLumEdit->text(), QStringLiteral("2.5"));
    Type(frame_->BolLumEdit, QStringLiteral("2.5"));
    EXPECT_EQ(frame_->BolLumEdit->text(), QStringLiteral("2.5"));
    Type(frame_->MassEdit, QStringLiteral("0.75"));
    Leave();
    EXPECT_TRUE(frame_->SaveAll(false));
    ASSERT_TRUE(star_->HasExtraData());
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetLuminosity(), 2.5);
    EXPECT_DOUBLE_EQ(star_->GetExtraData()->GetMass(), 0.75);
}

TEST_F(ExtraDataFrameTest, WhatTheFrameStoresWritesAndReadsBackUnchanged) {
    frame_->SetStar(star_, false);
    Type(frame_->MassEdit, QStringLiteral("1.234"));
    Type(frame_->MUncEdit, QStringLiteral("0.05"));
    Type(frame_->BolLumEdit, QStringLiteral("0.0012"));
    Type(frame_->AgeEdit, QStringLiteral("4.6"));
    Type(frame_->AgeUncEdit, QStringLiteral("1.00"));
    Type(frame_->DiameterEdit, QStringLiteral("1.25"));
    Type(frame_->DiamUncEdit, QStringLiteral("0.1"));
    Leave();
    ASSERT_TRUE(frame_->SaveAll(false));
    ASSERT_TRUE(star_->HasExtraData());
    // The typed texts, trimmed; a blank luminosity uncertainty is "0"; two decimals of a
    // diameter become three.
    EXPECT_EQ(star_->GetExtraData()->ToLine(), "1.234;0.05;0.0012;0;4.6;1.00;1.250;0.1");
    const std::string written = zbtest::Written(system_);
    const auto read = zbtest::ReadSystem(written);
    const auto* readStar = static_cast<const zb::StarInfo*>(read->GetStar(1));
    ASSERT_TRUE(readStar->HasExtraData());
    EXPECT_EQ(readStar->GetExtraData()->ToLine(), star_->GetExtraData()->ToLine());
    EXPECT_DOUBLE_EQ(readStar->GetExtraData()->GetLuminosity(), 0.0012);
    EXPECT_DOUBLE_EQ(readStar->GetExtraData()->GetDiameter(), 1.25);
    EXPECT_EQ(zbtest::Written(*read), written);
}

}  // namespace
