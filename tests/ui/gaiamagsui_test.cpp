// The Gaia magnitude frame: G, BP and RP with their errors, the colour line, the record made
// when a band is given a value and dropped when it is left without use.
#include "gaiamagsui.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "frame_test_helpers.h"
#include "newstar.h"
#include "refusal_texts.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

class GaiaFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    GaiaFrameTest() {
        frame_ = new TGaiaMagsFrame(prompter_, &window_);
        outside_ = uitest::ShowWithOutsideEdit(window_, frame_);
        star_ = system_.GetStar(1);
    }
    static void Type(QLineEdit* edit, const QString& text) { uitest::SelectAndType(edit, text); }
    void Leave() { uitest::FocusTo(outside_); }
    std::vector<QLineEdit*> Edits() const {
        return {frame_->GEdit, frame_->GErrEdit, frame_->BPEdit, frame_->BPErrEdit, frame_->RPEdit, frame_->RPErrEdit};
    }
    std::vector<QString> Texts() const {
        std::vector<QString> texts;
        for (QLineEdit* e : Edits()) texts.push_back(e->text());
        return texts;
    }
    bool AllEnabled(bool enabled) const {
        for (QLineEdit* e : Edits()) {
            if (e->isEnabled() != enabled) return false;
        }
        return true;
    }
    bool Red(QLineEdit* edit) const { return edit->palette().color(QPalette::Text) == QColor(Qt::red); }

    // Made before the window and gone after it: closing the window leaves the focused edit.
    zb::StarSystem system_{2, false};
    zbtest::ScriptedPrompter prompter_;
    QWidget window_;
    TGaiaMagsFrame* frame_;
    QLineEdit* outside_;
    zb::NewStarBase* star_;
};

const std::vector<QString> kBlank = {"+99.9999", "0.0000", "+99.9999", "0.0000", "+99.9999", "0.0000"};

TEST_F(GaiaFrameTest, WithoutAComponentTheFrameIsBlankAndDisabled) {
    EXPECT_EQ(Texts(), kBlank);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_EQ(frame_->GaiaMagsBox->title(), QStringLiteral("Gaia Magnitudes"));
    EXPECT_EQ(frame_->GaiaColorLabel->text(), QString());
    frame_->SetStar(star_);
    EXPECT_TRUE(AllEnabled(true));
    frame_->SetStar(nullptr);  // as Reset
    EXPECT_TRUE(AllEnabled(false));
}

TEST_F(GaiaFrameTest, TheSunsValuesAreShownDisabled) {
    frame_->SetStar(star_);
    frame_->ShowSunValues();
    EXPECT_EQ(Texts(), (std::vector<QString>{"-26.8930", "0.0000", "-26.5210", "0.0000", "-27.3300", "0.0000"}));
    EXPECT_TRUE(AllEnabled(false));
    // BP - RP = -26.521 + 27.330.
    EXPECT_EQ(frame_->GaiaColorLabel->text(), QStringLiteral("BP−RP: 0.809"));
}

TEST_F(GaiaFrameTest, ABlankBandCreatesNoRecord) {
    frame_->SetStar(star_);
    // Typing the blank value over the blank value, leaving each edit and the box.
    for (QLineEdit* edit : {frame_->GEdit, frame_->BPEdit, frame_->RPEdit}) Type(edit, QStringLiteral("+99.9999"));
    Type(frame_->GErrEdit, QStringLiteral("0.0000"));
    Leave();
    EXPECT_FALSE(star_->HasGaiaMags());
    frame_->SaveAll();
    EXPECT_FALSE(star_->HasGaiaMags());
    // Nothing typed at all: the commit leaves the component as it was.
    frame_->SetStar(star_);
    frame_->SaveAll();
    EXPECT_FALSE(star_->HasGaiaMags());
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(GaiaFrameTest, AGivenBandCreatesTheRecord) {
    frame_->SetStar(star_);
    Type(frame_->GEdit, QStringLiteral("+12.3456"));
    Type(frame_->GErrEdit, QStringLiteral("0.0012"));
    Leave();
    ASSERT_TRUE(star_->HasGaiaMags());
    EXPECT_EQ(star_->GetGaiaMags()->G(), 123456);
    EXPECT_EQ(star_->GetGaiaMags()->GError(), 12);
    EXPECT_FALSE(star_->GetGaiaMags()->HasBPRP());
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(GaiaFrameTest, TheSilentSaveDropsARecordLeftWithoutUse) {
    struct Case {
        const char* line;      // the component's record before
        const char* g;         // typed into GEdit (nullptr: nothing)
        bool kept;
    };
    const Case cases[] = {
        {"+12.0000;0.0020;;0.0000;;0.0000", "+99.9999", false},            // G emptied, nothing left
        {";0.0000;+12.5000;0.0050;;0.0000", nullptr, false},               // BP alone
        {";0.0000;+12.5000;0.0050;+11.4000;0.0050", nullptr, true},        // BP and RP
        {"+12.0000;0.0020;;0.0000;+11.4000;0.0050", nullptr, true},        // G known
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(star_->GaiaMagsOrCreate().FromLine(c.line));
        frame_->SetStar(star_);
        if (c.g != nullptr) Type(frame_->GEdit, QString::fromLatin1(c.g));
        frame_->SaveAll();
        EXPECT_EQ(star_->HasGaiaMags(), c.kept) << c.line;
        if (c.kept) {
            EXPECT_EQ(star_->GetGaiaMags()->ToLine(), c.line);
        }
        star_->FreeGaiaMags();
    }
    EXPECT_TRUE(prompter_.Shown().empty());
}

// A band whose magnitude or error is no number: told once in the frame's own words when left,
// kept as typed through a new showing of the same component and the silent save, the record
// unchanged; the frame let go, it is told as dropped with what the band's fields held.
TEST_F(GaiaFrameTest, ATextThatIsNotANumberIsToldOnceAndKeptUntilTheFrameLetsGo) {
    struct Case {
        QLineEdit* TGaiaMagsFrame::*edit;
        const char* caption;
        const char* message;
        const char* held;  // magnitude then error, a cleared edit holding its "." alone
    };
    const Case cases[] = {
        {&TGaiaMagsFrame::GEdit, "G Mag", "G magnitude is not a number!", ". ± 0.0020"},
        {&TGaiaMagsFrame::BPEdit, "BP Mag", "BP magnitude is not a number!", ". ± 0.0050"},
        {&TGaiaMagsFrame::RPEdit, "RP Mag", "RP magnitude is not a number!", ". ± 0.0050"},
        {&TGaiaMagsFrame::GErrEdit, "G Mag", "G Mag error is not a number!", "+12.0000 ± ."},
        {&TGaiaMagsFrame::BPErrEdit, "BP Mag", "BP Mag error is not a number!", "+12.5000 ± ."},
        {&TGaiaMagsFrame::RPErrEdit, "RP Mag", "RP Mag error is not a number!", "+11.4000 ± ."},
    };
    const std::string line = "+12.0000;0.0020;+12.5000;0.0050;+11.4000;0.0050";
    ASSERT_TRUE(star_->GaiaMagsOrCreate().FromLine(line));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        frame_->SetStar(star_);
        const std::vector<QString> before = Texts();
        const std::size_t shown = prompter_.Shown().size();
        Type(frame_->*c.edit, QString());  // cleared: only the mask's "." is left
        Leave();  // leaves the edit and the box: told once
        ASSERT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(prompter_.Shown().back(), c.message);
        EXPECT_EQ(star_->GetGaiaMags()->ToLine(), line);
        const std::vector<QString> typed = Texts();

        frame_->SetStar(star_);
        frame_->SaveAll();
        EXPECT_EQ(Texts(), typed);
        EXPECT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(star_->GetGaiaMags()->ToLine(), line);

        frame_->Reset();
        ASSERT_EQ(prompter_.Shown().size(), shown + 2);
        EXPECT_EQ(prompter_.Shown().back(), uitest::DroppedText(c.caption, c.held, c.message));
        frame_->SetStar(star_);
        EXPECT_EQ(Texts(), before);
    }
}

TEST_F(GaiaFrameTest, LeavingTheBoxSavesEveryChangedBandInOrderAndStopsAtARefusal) {
    frame_->SetStar(star_);
    Type(frame_->GEdit, QString());  // refused at its own exit, when the focus goes to BP
    ASSERT_EQ(prompter_.Shown().size(), 0u);
    Type(frame_->BPEdit, QStringLiteral("+12.5"));
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    Type(frame_->RPEdit, QStringLiteral("+11.4"));
    // BP and RP were saved on leaving them; leaving the box meets G again, told no more, and
    // stops there with G as typed.
    Leave();
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{"G magnitude is not a number!"});
    EXPECT_EQ(frame_->GEdit->text(), QStringLiteral("."));
    ASSERT_TRUE(star_->HasGaiaMags());
    EXPECT_EQ(star_->GetGaiaMags()->BP(), 125000);
    EXPECT_EQ(star_->GetGaiaMags()->RP(), 114000);
    EXPECT_EQ(star_->GetGaiaMags()->G(), zb::kFixedNone);
}

TEST_F(GaiaFrameTest, TheColourLineAndTheRedMagnitudes) {
    frame_->SetStar(star_);
    Type(frame_->GEdit, QStringLiteral("+12.0"));
    Type(frame_->BPEdit, QStringLiteral("+12.5"));
    Type(frame_->RPEdit, QStringLiteral("+11.4"));
    Leave();
    // BP - RP = 1.1, G - RP = 0.6; ratio 1.833 against the expected 1.616 + 0.1341 * 1.1 +
    // 0.03902 * 1.21 = 1.811: within 0.07, not red.
    EXPECT_EQ(frame_->GaiaColorLabel->text(), QStringLiteral("BP−RP: 1.100 , G-RP: 0.600"));
    EXPECT_FALSE(Red(frame_->GEdit));
    // G 11.5: ratio 2.0 / 0.5 = 4 against an expected 1.616 + 0.2682 + 0.15608 = 2.040: red.
    Type(frame_->BPEdit, QStringLiteral("+13.0"));
    Type(frame_->RPEdit, QStringLiteral("+11.0"));
    Type(frame_->GEdit, QStringLiteral("+11.5"));
    Leave();
    frame_->SetStar(star_);
    for (QLineEdit* edit : {frame_->GEdit, frame_->BPEdit, frame_->RPEdit}) EXPECT_TRUE(Red(edit));
    // Without G there is no G - RP.
    Type(frame_->GEdit, QStringLiteral("+99.9999"));
    Leave();
    EXPECT_EQ(frame_->GaiaColorLabel->text(), QStringLiteral("BP−RP: 2.000"));
    EXPECT_FALSE(Red(frame_->GEdit));
}

TEST_F(GaiaFrameTest, WhatTheFrameStoresWritesAndReadsBackUnchanged) {
    frame_->SetStar(star_);
    Type(frame_->GEdit, QStringLiteral("+9.8765"));
    Type(frame_->GErrEdit, QStringLiteral("0.0004"));
    Type(frame_->BPEdit, QStringLiteral("+10.5"));
    Type(frame_->BPErrEdit, QStringLiteral("0.0123"));
    Type(frame_->RPEdit, QStringLiteral("-1.25"));
    Type(frame_->RPErrEdit, QStringLiteral("1.5"));
    frame_->SaveAll();
    ASSERT_TRUE(star_->HasGaiaMags());
    // By hand from the line layout: signed magnitudes with two integer digits and four
    // decimals, errors with four decimals.
    EXPECT_EQ(star_->GetGaiaMags()->ToLine(), "+09.8765;0.0004;+10.5000;0.0123;-01.2500;1.5000");
    const std::string written = zbtest::Written(system_);
    const auto read = zbtest::ReadSystem(written);
    ASSERT_TRUE(read->GetStar(1)->HasGaiaMags());
    EXPECT_EQ(*read->GetStar(1)->GetGaiaMags(), *star_->GetGaiaMags());
    EXPECT_EQ(zbtest::Written(*read), written);
}

}  // namespace
