// The extra-photometry frame: U, B, Rc, Ic, J, H, Ks and G1 with the B and Ks errors, Teff,
// [Fe/H] and log g of a component, and "Use this Data".
#include "starext2edit.h"

#include <QApplication>
#include <QCheckBox>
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

class Extras2FrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zbtest::InstallComponentTables(); }
    Extras2FrameTest() {
        frame_ = new TStarExtras2Frame(prompter_, &window_);
        outside_ = uitest::ShowWithOutsideEdit(window_, frame_);
        star_ = static_cast<zb::StarInfo*>(system_.GetStar(1));
        frame_->SetDataChangedHandler([this] { ++changes_; });
    }
    static void Type(QLineEdit* edit, const QString& text) { uitest::SelectAndType(edit, text); }
    // Types into the edit without giving it the focus: no edit is left on the way.
    static void TypeInPlace(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Leave() { uitest::FocusTo(outside_); }
    std::vector<QLineEdit*> Edits() const {
        return {frame_->UEdit,    frame_->BEdit,    frame_->BErrEdit, frame_->REdit,    frame_->IEdit,
                frame_->JEdit,    frame_->HEdit,    frame_->KEdit,    frame_->KErrEdit, frame_->GaiaEdit,
                frame_->TempEdit, frame_->FeHMEdit, frame_->FeHEEdit, frame_->LogGEdit};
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
    // Gives the star a record through "Use this Data".
    zb::StarFluxPlus& Use() {
        frame_->SetStar(star_);
        frame_->UseExtra2CB->click();
        EXPECT_TRUE(star_->HasFluxes());
        return *star_->GetFluxes();
    }

    // Made before the window and gone after it: closing the window leaves the focused edit.
    zb::StarSystem system_{2, false};
    zbtest::ScriptedPrompter prompter_;
    QWidget window_;
    TStarExtras2Frame* frame_;
    QLineEdit* outside_;
    zb::StarInfo* star_;
    int changes_ = 0;
};

// U, B, B error, Rc, Ic, J, H, Ks, Ks error, G1, Teff, [Fe/H], its error, log g.
const std::vector<QString> kBlank = {"+99.999", "+99.999", "0.000", "+99.999", "+99.999", "+99.999", "+99.999",
                                     "+99.999", "0.000",   "+99.999", "0",     "+9.99",   "0.00",    "-9.99"};

TEST_F(Extras2FrameTest, WithoutAComponentTheFrameIsBlankAndDisabled) {
    EXPECT_EQ(Texts(), kBlank);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_FALSE(frame_->UseExtra2CB->isEnabled());
    EXPECT_FALSE(frame_->UseExtra2CB->isChecked());
    EXPECT_EQ(frame_->FluxGroup->title(), QStringLiteral("Magnitudes"));
    EXPECT_EQ(frame_->UseExtra2CB->text(), QStringLiteral("Use this Data"));
    EXPECT_FALSE(frame_->SaveData(true));
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(Extras2FrameTest, TheSunsValuesAreShownDisabled) {
    Use();
    frame_->ShowSunValues();
    const std::vector<QString> sun = {"-25.899", "-26.057", "0.000", "-27.066", "-27.411", "-27.908", "-28.194",
                                      "-28.270", "0.000",   "-26.922", "5772",  "+0.00",   "0.00",    "+4.44"};
    EXPECT_EQ(Texts(), sun);
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_FALSE(frame_->UseExtra2CB->isEnabled());
    frame_->Reset();
    EXPECT_EQ(Texts(), kBlank);
}

TEST_F(Extras2FrameTest, UseThisDataGivesAndTakesTheRecord) {
    frame_->SetStar(star_);
    EXPECT_TRUE(frame_->UseExtra2CB->isEnabled());
    EXPECT_FALSE(frame_->UseExtra2CB->isChecked());
    EXPECT_TRUE(AllEnabled(false));
    frame_->UseExtra2CB->click();
    ASSERT_TRUE(star_->HasFluxes());
    EXPECT_TRUE(AllEnabled(true));
    EXPECT_EQ(Texts(), kBlank);  // a new record holds no value
    EXPECT_EQ(changes_, 0);
    frame_->UseExtra2CB->click();
    EXPECT_FALSE(star_->HasFluxes());
    EXPECT_TRUE(AllEnabled(false));
    EXPECT_EQ(changes_, 1);
    // A component that has a record is shown with the box checked.
    star_->FluxesOrCreate().SetRc(105000);
    frame_->SetStar(star_);
    EXPECT_TRUE(frame_->UseExtra2CB->isChecked());
    EXPECT_EQ(frame_->REdit->text(), QStringLiteral("+10.500"));
    // Taken away behind the frame: Reload follows.
    star_->FreeFluxes();
    frame_->Reload();
    EXPECT_FALSE(frame_->UseExtra2CB->isChecked());
    EXPECT_TRUE(AllEnabled(false));
}

TEST_F(Extras2FrameTest, SignedEditsTakeOnlyASignFirstAndTeffOnlyDigits) {
    Use();
    struct Case {
        QLineEdit* TStarExtras2Frame::*edit;
        const char* typed;
        const char* shown;
    };
    // By hand: at the first place a digit is dropped (the cursor stays there, so every
    // following key is dropped too and the text stays); after a sign the mask places take
    // the digits.
    const Case cases[] = {
        {&TStarExtras2Frame::UEdit, "12.5", "+99.999"},   {&TStarExtras2Frame::UEdit, "+12.5", "+12.5"},
        {&TStarExtras2Frame::GaiaEdit, "-1.25", "-1.25"},  {&TStarExtras2Frame::LogGEdit, "4.5", "-9.99"},
        {&TStarExtras2Frame::LogGEdit, "+4.5", "+4.5"},    {&TStarExtras2Frame::FeHMEdit, "-0.25", "-0.25"},
        {&TStarExtras2Frame::TempEdit, "57a72", "5772"},   {&TStarExtras2Frame::TempEdit, "-5.7", "57"},
        {&TStarExtras2Frame::BErrEdit, "0.05", "0.05"},
    };
    for (const Case& c : cases) {
        QLineEdit* edit = frame_->*c.edit;
        Type(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(Extras2FrameTest, LeavingAChangedMagnitudeSavesItAndTellsTheMainWindow) {
    zb::StarFluxPlus& record = Use();
    Type(frame_->REdit, QStringLiteral("+10.5"));
    Leave();
    EXPECT_EQ(record.Rc(), 105000);
    EXPECT_EQ(changes_, 1);
    EXPECT_FALSE(frame_->REdit->isModified());
    // Entering and leaving without typing saves nothing.
    frame_->IEdit->setFocus();
    QApplication::processEvents();
    Leave();
    EXPECT_EQ(changes_, 1);
    // Both halves of B save together.
    Type(frame_->BEdit, QStringLiteral("+11.25"));
    Type(frame_->BErrEdit, QStringLiteral("0.05"));
    Leave();
    EXPECT_EQ(record.B(), 112500);
    EXPECT_EQ(record.BError(), 500);
    Type(frame_->TempEdit, QStringLiteral("3050"));
    Leave();
    EXPECT_EQ(record.Teff(), 3050);
    EXPECT_TRUE(prompter_.Shown().empty());
}

// Each value the record refuses: told once in the frame's own words, kept as typed through a new
// showing of the same component (Reload), the record unchanged and nothing reported as changed;
// the frame let go, it is told as dropped with what it held.
TEST_F(Extras2FrameTest, ARefusedValueIsToldOnceAndKeptUntilTheFrameLetsGo) {
    struct Case {
        QLineEdit* TStarExtras2Frame::*edit;
        const char* typed;  // empty: cleared
        const char* caption;
        const char* message;
        QLineEdit* TStarExtras2Frame::*error;  // the pair's other half, if any
        bool byClick;  // [Fe/H] and log g are saved with the frame, not on leaving
    };
    const auto magnitude = [](const char* letter) {
        return std::string("Saving ") + letter + " magnitude failed.\r\nNot a number or out of bounds.";
    };
    const std::string u = magnitude("U"), g = magnitude("G"), r = magnitude("R"), i = magnitude("I"),
                      j = magnitude("J"), h = magnitude("H");
    // Magnitudes must lie from -45 to +40 (or be 99.999); a none B or Ks takes no error.
    const Case cases[] = {
        {&TStarExtras2Frame::UEdit, "+41", "U Mag", u.c_str(), nullptr, false},
        {&TStarExtras2Frame::GaiaEdit, "-46", "G1 Mag", g.c_str(), nullptr, false},
        {&TStarExtras2Frame::REdit, "+50", "Rc Mag", r.c_str(), nullptr, false},
        {&TStarExtras2Frame::IEdit, "", "Ic Mag", i.c_str(), nullptr, false},
        {&TStarExtras2Frame::JEdit, "+99.998", "J Mag", j.c_str(), nullptr, false},
        {&TStarExtras2Frame::HEdit, "+45", "H Mag", h.c_str(), nullptr, false},
        {&TStarExtras2Frame::BErrEdit, "0.05", "B Mag", "Failed to save B magnitude.\r\nOut of bounds, or not a number",
         &TStarExtras2Frame::BEdit, false},
        {&TStarExtras2Frame::KErrEdit, "0.05", "Ks Mag", "Failed to save K magnitude.\r\nOut of bounds, or not a number",
         &TStarExtras2Frame::KEdit, false},
        {&TStarExtras2Frame::TempEdit, "400001", "Teff", "Effective Temperature not valid.", nullptr, false},
        {&TStarExtras2Frame::FeHMEdit, "", "[Fe/H]", "Fe/H not valid.", &TStarExtras2Frame::FeHEEdit, true},
        {&TStarExtras2Frame::LogGEdit, "", "Log g", "Log g not valid.", nullptr, true},
    };
    const zb::StarFluxPlus& record = Use();
    const std::string line = record.ToLine();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        const std::size_t shown = prompter_.Shown().size();
        QLineEdit* edit = frame_->*c.edit;
        Type(edit, QString::fromLatin1(c.typed));
        Leave();
        if (c.byClick) {
            EXPECT_EQ(prompter_.Shown().size(), shown);
            QTest::mouseClick(frame_->FluxGroup, Qt::LeftButton, {}, QPoint(2, frame_->FluxGroup->height() - 2));
        }
        ASSERT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(prompter_.Shown().back(), c.message);
        EXPECT_EQ(record.ToLine(), line);
        const std::vector<QString> typed = Texts();
        // What the fields hold, magnitude first: the B and Ks errors were typed beside a none magnitude.
        std::string held;
        if (c.error != nullptr) {
            const bool errorTyped = c.edit == &TStarExtras2Frame::BErrEdit || c.edit == &TStarExtras2Frame::KErrEdit;
            QLineEdit* first = errorTyped ? frame_->*c.error : edit;
            QLineEdit* second = errorTyped ? edit : frame_->*c.error;
            held = first->text().toStdString() + " ± " + second->text().toStdString();
        } else {
            held = edit->text().toStdString();
        }

        frame_->Reload();
        EXPECT_EQ(Texts(), typed);
        frame_->SaveAll();
        EXPECT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(record.ToLine(), line);
        EXPECT_EQ(changes_, 0);

        frame_->Reset();
        ASSERT_EQ(prompter_.Shown().size(), shown + 2);
        EXPECT_EQ(prompter_.Shown().back(), uitest::DroppedText(c.caption, held, c.message));
        frame_->SetStar(star_);
        EXPECT_EQ(Texts(), kBlank);
    }
}

TEST_F(Extras2FrameTest, TheSilentSaveKeepsEveryGoodValueAndTellsARefusedOneOnce) {
    zb::StarFluxPlus& record = Use();
    TypeInPlace(frame_->REdit, QStringLiteral("+50"));  // refused
    TypeInPlace(frame_->JEdit, QStringLiteral("+8.125"));
    TypeInPlace(frame_->LogGEdit, QStringLiteral("+4.5"));
    TypeInPlace(frame_->FeHMEdit, QStringLiteral("-0.25"));
    TypeInPlace(frame_->FeHEEdit, QStringLiteral("0.1"));
    TypeInPlace(frame_->UEdit, QStringLiteral("+12"));
    frame_->SaveAll();
    const std::vector<std::string> told = {"Saving R magnitude failed.\r\nNot a number or out of bounds."};
    EXPECT_EQ(prompter_.Shown(), told);
    EXPECT_EQ(changes_, 1);
    EXPECT_EQ(record.Rc(), zb::kFixedNone);
    EXPECT_EQ(record.J(), 81250);
    EXPECT_EQ(record.LogG(), 45000);
    EXPECT_EQ(record.FeH(), -2500);
    EXPECT_EQ(record.FeHError(), 1000);
    EXPECT_EQ(record.U(), 120000);
    EXPECT_FALSE(frame_->SaveData(false));  // R is still refused
    // With messages the refused R stops the save, told no more, and the values after it wait.
    TypeInPlace(frame_->HEdit, QStringLiteral("+7.5"));
    EXPECT_FALSE(frame_->SaveData(true));
    EXPECT_EQ(prompter_.Shown(), told);
    EXPECT_EQ(record.H(), zb::kFixedNone);
    EXPECT_EQ(frame_->REdit->text(), QStringLiteral("+50."));
}

TEST_F(Extras2FrameTest, ABrownDwarfOffersNoUBG1OrTemperatureButShowsItsStoredTemperature) {
    zb::BrownDwarfInfo& dwarf = system_.AddBrownDwarf();
    zb::StarFluxPlus& record = dwarf.FluxesOrCreate();
    record.SetU(150000);
    record.SetTeff(1350);  // Luhman 16 A
    record.SetTeffNote("Faherty 2014");
    record.SetJ(140000);
    frame_->SetStar(&dwarf);
    EXPECT_EQ(frame_->UEdit->text(), QStringLiteral("+99.999"));
    EXPECT_EQ(frame_->TempEdit->text(), QStringLiteral("1350"));
    EXPECT_EQ(frame_->SimbadTempDisplay->text(), QStringLiteral("Faherty 2014"));
    EXPECT_EQ(frame_->JEdit->text(), QStringLiteral("+14.000"));
    for (QLineEdit* edit : {frame_->UEdit, frame_->BEdit, frame_->BErrEdit, frame_->GaiaEdit, frame_->TempEdit}) {
        EXPECT_FALSE(edit->isEnabled()) << edit->objectName().toStdString();
    }
    EXPECT_TRUE(frame_->JEdit->isEnabled());
    // What is not shown is not overwritten.
    EXPECT_TRUE(frame_->SaveData(false));
    EXPECT_EQ(record.U(), 150000);
    EXPECT_EQ(record.Teff(), 1350);
}

TEST_F(Extras2FrameTest, AWhiteDwarfHasNoFeHAndItsLogGTellsTheMainWindow) {
    ASSERT_TRUE(star_->SetSpectralType("DA5"));
    zb::StarFluxPlus& record = Use();
    record.SetFeH(-5000);
    frame_->Reload();
    EXPECT_EQ(frame_->FeHMEdit->text(), QStringLiteral("+9.99"));
    EXPECT_FALSE(frame_->FeHMEdit->isEnabled());
    Type(frame_->LogGEdit, QStringLiteral("+8.1"));
    Leave();
    EXPECT_EQ(changes_, 0);  // log g waits for the frame's save
    QTest::mouseClick(frame_, Qt::LeftButton, {}, QPoint(1, frame_->height() - 2));
    EXPECT_EQ(record.LogG(), 81000);
    EXPECT_EQ(record.FeH(), -5000);
    EXPECT_EQ(changes_, 1);
}

TEST_F(Extras2FrameTest, TheColoursLineShowsWhatIsKnown) {
    zb::StarFluxPlus& record = Use();
    Type(frame_->IEdit, QStringLiteral("+8.5"));
    Type(frame_->KEdit, QStringLiteral("+7.25"));
    Leave();
    // I - K = 8.5 - 7.25.
    EXPECT_EQ(frame_->FluxInfoLabel->text(), QStringLiteral("Colors: I−K: 1.250"));
    // With V 9.0 and B 10.0 without error: B - V 1.000, V - I 0.500, V - K 1.750.
    ASSERT_TRUE(star_->SetVisualMagnitude(9.0));
    record.SetB(100000);
    frame_->Reload();
    EXPECT_EQ(frame_->FluxInfoLabel->text(),
              QStringLiteral("Colors: B−V: 1.000, V−I: 0.500, V−K: 1.750, I−K: 1.250"));
}

TEST_F(Extras2FrameTest, WhatTheFrameStoresWritesAndReadsBackUnchanged) {
    Use();
    Type(frame_->UEdit, QStringLiteral("+12.345"));
    Type(frame_->BEdit, QStringLiteral("+11.5"));
    Type(frame_->BErrEdit, QStringLiteral("0.012"));
    Type(frame_->REdit, QStringLiteral("+10.25"));
    Type(frame_->KEdit, QStringLiteral("+7.125"));
    Type(frame_->KErrEdit, QStringLiteral("0.02"));
    Type(frame_->GaiaEdit, QStringLiteral("+10.875"));
    Type(frame_->TempEdit, QStringLiteral("4650"));
    Type(frame_->FeHMEdit, QStringLiteral("-0.35"));
    Type(frame_->FeHEEdit, QStringLiteral("0.1"));
    Type(frame_->LogGEdit, QStringLiteral("+4.6"));
    frame_->SaveAll();
    // Written by hand from the fluxes line layout: U, B, B err, Rc, Ic, J, H, Ks, Teff, note,
    // [Fe/H], err, note, Ks err, log g, G1.
    EXPECT_EQ(star_->GetFluxes()->ToLine(),
              "+12.345;+11.500;0.012;+10.250;+99.999;+99.999;+99.999;+07.125;4650;;-0.35;0.10;;0.020;+4.60;+10.875");
    const std::string written = zbtest::Written(system_);
    const auto read = zbtest::ReadSystem(written);
    ASSERT_TRUE(read->GetStar(1)->HasFluxes());
    EXPECT_EQ(read->GetStar(1)->GetFluxes()->ToLine(), star_->GetFluxes()->ToLine());
    EXPECT_EQ(zbtest::Written(*read), written);
}

}  // namespace
