// The star data frame: showing a component in the panel of its kind, writing each group back
// when it is left, the silent save of everything, and the estimates it shows.
#include "stardataedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "frame_test_helpers.h"
#include "estimatormaker.h"
#include "linereader.h"
#include "newlocation.h"
#include "newstar.h"
#include "refusal_texts.h"
#include "star_names.h"
#include "starsystem.h"
#include "startup.h"
#include "test_doubles.h"
#include "test_support.h"

namespace {

using Mode = TCoreStarDataFrame::PanelMode;

const std::string kFainterMessage =
    "The secondary magnitude must be half or less the\r\nbrightness of the overall (Visual) magnitude!";

// A window holding the frame and one control outside it, to which the focus goes when a
// field is left.
class StarDataFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Estimates need the start-up tables (white-dwarf models and calibrations included).
        zb::RunStartup({zbtest::FixturePath("../../data")});
    }

    StarDataFrameTest() : system_(2, false) {
        frame_ = new TCoreStarDataFrame(prompter_, &window_);
        outside_ = uitest::ShowWithOutsideEdit(window_, frame_);
        // 10 pc: apparent and absolute magnitudes are the same.
        system_.GetLocation()->SetParallax(100.0, 1.0);
    }

    zb::StarInfo& First() { return static_cast<zb::StarInfo&>(*system_.GetStar(1)); }
    zb::StarInfo& AddStar() { return system_.AddStar(); }

    void Show(zb::NewStarBase& component) {
        ASSERT_TRUE(frame_->SetStar(&component, &system_, system_.StarCount()));
    }
    // Gives the field the focus and types text over everything in it.
    static void TypeOver(QLineEdit* edit, const QString& text) { uitest::SelectAndType(edit, text); }
    // Selects everything in the field and deletes it, as a user would.
    static void Erase(QLineEdit* edit) {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    static void Enter(QWidget* control) { uitest::FocusTo(control); }
    void Leave() { uitest::FocusTo(outside_); }
    std::string Written() const { return zbtest::Written(system_); }

    zbtest::ScriptedPrompter prompter_;
    zb::StarSystem system_;
    QWidget window_;
    TCoreStarDataFrame* frame_;
    QLineEdit* outside_;
};

// ---- Blank, Sun and shown states --------------------------------------------------------

TEST_F(StarDataFrameTest, GivenNothingTheControlsAreBlankAndDisabled) {
    zb::StarInfo& star = First();
    star.SetSpectralType("M4V");
    star.SetNotes("close pair");
    ASSERT_TRUE(star.SetVisualMagnitude(10.0));
    ASSERT_TRUE(star.SetArityIndex(2));
    ASSERT_TRUE(star.SetFainterMagnitudeText("12.5"));
    Show(star);
    EXPECT_TRUE(frame_->SpectralClassEdit->isEnabled());
    EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("12.5"));
    ASSERT_TRUE(frame_->SetStar(nullptr, nullptr, 0));
    EXPECT_EQ(frame_->TypeLabel->text(), QStringLiteral("Nothing"));
    EXPECT_EQ(frame_->SpectralClassEdit->text(), QString());
    EXPECT_EQ(frame_->VisualMagEdit->text(), QStringLiteral("+99.999"));
    EXPECT_EQ(frame_->StarNoteEdit->toPlainText(), QString());
    EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("99.9"));
    EXPECT_EQ(frame_->ComponentPicker->currentIndex(), 0);
    EXPECT_EQ(frame_->Mode(), Mode::Star);
    for (QWidget* control : std::initializer_list<QWidget*>{
             frame_->VariableTypeCB, frame_->ArityPicker, frame_->VisualMagEdit, frame_->VStarDesigEdit,
             frame_->BayerBox, frame_->SpectralClassEdit, frame_->ComponentPicker, frame_->StarNoteEdit,
             frame_->SecMagEdit}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_DOUBLE_EQ(frame_->GetParallax(), -1.0);
    // Saving then changes nothing and asks nothing.
    frame_->SaveAll();
    EXPECT_EQ(star.Notes(), "close pair");
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(StarDataFrameTest, AComponentWithoutASystemIsRefused) {
    zb::StarInfo& star = First();
    star.SetSpectralType("K2V");
    EXPECT_FALSE(frame_->SetStar(&star, nullptr, 1));
    EXPECT_EQ(frame_->SpectralClassEdit->text(), QString());
    EXPECT_FALSE(frame_->SpectralClassEdit->isEnabled());
}

TEST_F(StarDataFrameTest, TheSunShowsItsFixedTextsWithEveryControlDisabled) {
    frame_->ShowSun();
    EXPECT_TRUE(frame_->SunShown());
    EXPECT_EQ(frame_->TypeLabel->text(), QStringLiteral("The Sun"));
    EXPECT_EQ(frame_->SpectralClassEdit->text(), QStringLiteral("G2V"));
    EXPECT_EQ(frame_->VisualMagEdit->text(), QStringLiteral("-26.74"));
    EXPECT_EQ(frame_->LuminosityDisplay->text(), QStringLiteral("V Luminosity: By definition, 1"));
    EXPECT_EQ(frame_->RadiusLabel->text(), QStringLiteral("Radius: By definition, 1"));
    EXPECT_EQ(frame_->MassEstLabel->text(), QStringLiteral("Mass : By definition, 1"));
    EXPECT_EQ(frame_->BLumLabel->text(), QStringLiteral("Bolo.Lum: By definition, 1"));
    EXPECT_EQ(frame_->TEffLabel->text(), QStringLiteral("TEff is 5772K"));
    EXPECT_EQ(frame_->StarNoteEdit->toPlainText(), QString());
    for (QWidget* control : std::initializer_list<QWidget*>{
             frame_->VariableTypeCB, frame_->ArityPicker, frame_->VisualMagEdit, frame_->VStarDesigEdit,
             frame_->BayerBox, frame_->SpectralClassEdit, frame_->ComponentPicker, frame_->StarNoteEdit,
             frame_->SecMagEdit}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    // A component shown afterwards ends the Sun state.
    Show(First());
    EXPECT_FALSE(frame_->SunShown());
}

TEST_F(StarDataFrameTest, PickersHoldTheirItems) {
    ASSERT_EQ(frame_->ComponentPicker->count(), 22);
    EXPECT_EQ(frame_->ComponentPicker->itemText(0), QString());
    EXPECT_EQ(frame_->ComponentPicker->itemText(17), QStringLiteral("Aab"));
    EXPECT_EQ(frame_->ComponentPicker->itemText(21), QStringLiteral("CE"));
    const QStringList arity{"Single", "Possibly Double", "Spectroscopic Binary", "Other Binary",
                            "Double or Multiple", "Eclipsing Binary", "White Dwarf Companion"};
    ASSERT_EQ(frame_->ArityPicker->count(), arity.size());
    for (int i = 0; i < arity.size(); ++i) EXPECT_EQ(frame_->ArityPicker->itemText(i), arity[i]);
    const QStringList types{" ", "Variable", "UV Ceti type", "BY Draconis type", "Delta Scuti type",
                            "RS Can.Ven. type"};
    ASSERT_EQ(frame_->VariableTypeCB->count(), types.size());
    for (int i = 0; i < types.size(); ++i) EXPECT_EQ(frame_->VariableTypeCB->itemText(i), types[i]);
    EXPECT_EQ(frame_->AtmosPicker->count(), 3);
    EXPECT_EQ(frame_->AtmosPicker->itemText(2), QStringLiteral("He"));
    EXPECT_EQ(frame_->WDArityPicker->itemText(1), QStringLiteral("Pos. Double"));
    // Filling again adds nothing.
    frame_->FillPickers();
    EXPECT_EQ(frame_->ComponentPicker->count(), 22);
    EXPECT_EQ(frame_->ArityPicker->count(), 7);
    EXPECT_EQ(frame_->VariableTypeCB->count(), 6);
}

TEST_F(StarDataFrameTest, AStarShowsItsFieldsOnTheStarPanel) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    star.SetSpectralType("M4.5Ve");
    ASSERT_TRUE(star.SetVisualMagnitude(11.13));
    ASSERT_TRUE(star.SetArityIndex(2));
    ASSERT_TRUE(star.SetFainterMagnitudeText("13.5"));
    ASSERT_TRUE(star.SetVariableType(6));
    star.NamesOrCreate().SetDesignation("alf");
    star.NamesOrCreate().SetSuperscript(2);
    star.SetNotes("first\r\nsecond");
    Show(star);
    EXPECT_EQ(frame_->Mode(), Mode::Star);
    EXPECT_FALSE(frame_->StarPanel->isHidden());
    EXPECT_TRUE(frame_->WhiteDwarfPanel->isHidden());
    EXPECT_TRUE(frame_->BrownDwarfPanel->isHidden());
    EXPECT_EQ(frame_->ComponentPicker->currentText(), QStringLiteral("B"));
    EXPECT_EQ(frame_->SpectralClassEdit->text(), QStringLiteral("M4.5Ve"));
    EXPECT_EQ(frame_->TypeLabel->text(), QStringLiteral("Red Dwarf"));
    EXPECT_EQ(frame_->VStarDesigEdit->text(), QStringLiteral("alf"));
    EXPECT_EQ(frame_->BayerBox->text(), QStringLiteral("2"));
    EXPECT_EQ(frame_->VisualMagEdit->text(), QStringLiteral("+11.130"));
    EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("13.5"));
    EXPECT_TRUE(frame_->SecMagEdit->isEnabled());  // "Spectroscopic Binary" is a double
    EXPECT_EQ(frame_->ArityPicker->currentIndex(), 2);
    EXPECT_EQ(frame_->VariableTypeCB->currentText(), QStringLiteral("RS Can.Ven. type"));
    EXPECT_EQ(frame_->StarNoteEdit->toPlainText(), QStringLiteral("first\nsecond"));
    // Own location none: the system's parallax.
    EXPECT_DOUBLE_EQ(frame_->GetParallax(), 100.0);
    // Saved unchanged, variable type 6 stays 6.
    const std::string before = Written();
    frame_->SaveAll();
    EXPECT_EQ(star.GetVariableType(), 6);
    EXPECT_EQ(Written(), before);
}

TEST_F(StarDataFrameTest, TheCountRuleDisablesLetterAndNamesOfASingleComponent) {
    zb::StarInfo& star = First();
    star.SetSpectralType("G8V");
    Show(star);
    EXPECT_FALSE(frame_->ComponentPicker->isEnabled());
    EXPECT_FALSE(frame_->VStarDesigEdit->isEnabled());
    EXPECT_FALSE(frame_->BayerBox->isEnabled());
    EXPECT_TRUE(frame_->SpectralClassEdit->isEnabled());
    AddStar();
    Show(star);
    EXPECT_TRUE(frame_->ComponentPicker->isEnabled());
    EXPECT_TRUE(frame_->VStarDesigEdit->isEnabled());
    EXPECT_TRUE(frame_->BayerBox->isEnabled());
}

TEST_F(StarDataFrameTest, TheStarPanelShowsNoBinaryDoubleAsDisabledFainterMagnitude) {
    zb::StarInfo& star = First();
    star.SetSpectralType("K1V");
    Show(star);
    EXPECT_FALSE(frame_->SecMagEdit->isEnabled());
    EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("99.9"));
    // Any status from "Spectroscopic Binary" on is a double.
    const std::pair<int, bool> cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {6, true}};
    for (const auto& [index, enabled] : cases) {
        frame_->ArityPicker->setCurrentIndex(index);
        EXPECT_EQ(frame_->SecMagEdit->isEnabled(), enabled) << index;
    }
}

// ---- Keys -------------------------------------------------------------------------------

TEST_F(StarDataFrameTest, TheMagnitudeSignPositionTakesOnlyASign) {
    zb::StarInfo& star = First();
    star.SetSpectralType("K1V");
    Show(star);
    struct Case {
        const char* typed;
        const char* shown;  // the field's text (blank mask positions dropped)
    };
    const Case cases[] = {
        {"+12.345", "+12.345"},
        {"-01.460", "-01.460"},
        {"12.345", "+99.999"},  // a digit at the sign position is dropped, and so the rest
        {"x", "+99.999"},
        {"+9.5", "+9.5"},       // "." skips to the decimals
    };
    for (QLineEdit* edit : {frame_->VisualMagEdit, frame_->WDVisMagEdit}) {
        for (const Case& c : cases) {
            const QSignalBlocker block(edit);
            edit->setText(QStringLiteral("+99.999"));
            TypeOver(edit, QString::fromLatin1(c.typed));
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << edit->objectName().toStdString() << " " << c.typed;
        }
    }
}

// Regression: the key filters must take "." whatever the locale's decimal separator.
TEST_F(StarDataFrameTest, ThePointIsTheDecimalSeparatorInADecimalCommaLocale) {
    zbtest::DecimalCommaLocale locale;
    if (!locale.Available()) GTEST_SKIP() << "no decimal-comma locale (de_DE) on this machine";
    const QLocale oldDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        zbtest::ScriptedPrompter prompter;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* frame = new TCoreStarDataFrame(prompter, &window);
        auto* outside = new QLineEdit(&window);
        layout->addWidget(frame);
        layout->addWidget(outside);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        zb::StarInfo& star = First();
        star.SetSpectralType("G2V");
        star.SetArityIndex(2);
        AddStar();
        ASSERT_TRUE(frame->SetStar(&star, &system_, 2));
        TypeOver(frame->VisualMagEdit, QStringLiteral("+8.25"));  // without the "." it would read +82.5
        TypeOver(frame->SecMagEdit, QStringLiteral("9.5"));
        TypeOver(frame->SpectralClassEdit, QStringLiteral("G2V"));
        outside->setFocus();
        QApplication::processEvents();
        // 8.25 and 9.5 as typed; a comma would have been dropped by the masks.
        EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 8.25);
        EXPECT_DOUBLE_EQ(star.GetFainterMagnitude(), 9.5);
        EXPECT_TRUE(prompter.Shown().empty());
        TypeOver(frame->VisualMagEdit, QStringLiteral("+07,5"));
        EXPECT_EQ(frame->VisualMagEdit->text(), QStringLiteral("+07.5"));
    }
    QLocale::setDefault(oldDefault);
}

// ---- Exits ------------------------------------------------------------------------------

TEST_F(StarDataFrameTest, LeavingTheVisualMagnitudeStoresItOnlyWhenTyped) {
    zb::StarInfo& star = First();
    star.SetSpectralType("G2V");
    ASSERT_TRUE(star.SetVisualMagnitude(5.0));
    Show(star);
    // The model changes behind the frame; passing through the field without typing keeps it.
    ASSERT_TRUE(star.SetVisualMagnitude(6.0));
    Enter(frame_->VisualMagEdit);
    Leave();
    EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 6.0);
    TypeOver(frame_->VisualMagEdit, QStringLiteral("+04.5"));
    Leave();
    EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 4.5);
    // "+99.999" cannot clear V.
    TypeOver(frame_->VisualMagEdit, QStringLiteral("+99.999"));
    Leave();
    EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 4.5);
    EXPECT_TRUE(prompter_.Shown().empty());
}

TEST_F(StarDataFrameTest, LeavingTheNotesStoresTheTrimmedText) {
    zb::StarInfo& star = First();
    Show(star);
    Enter(frame_->StarNoteEdit);
    QTest::keyClicks(frame_->StarNoteEdit, QStringLiteral("  flare star  "));
    Leave();
    EXPECT_EQ(star.Notes(), "flare star");
}

TEST_F(StarDataFrameTest, LeavingTheDesignationStoresTheNames) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    Show(star);
    ASSERT_FALSE(star.HasNames());
    TypeOver(frame_->VStarDesigEdit, QStringLiteral(" omi "));
    TypeOver(frame_->BayerBox, QStringLiteral("3"));
    Leave();
    ASSERT_TRUE(star.HasNames());
    EXPECT_EQ(star.GetNames()->Designation(), "omi");
    EXPECT_EQ(star.GetNames()->Superscript(), 3);
    // Both emptied: the name set stays, with neither.
    Erase(frame_->VStarDesigEdit);
    Erase(frame_->BayerBox);
    Leave();
    ASSERT_TRUE(star.HasNames());
    EXPECT_EQ(star.GetNames()->Designation(), "");
    EXPECT_EQ(star.GetNames()->Superscript(), 0);
}

TEST_F(StarDataFrameTest, EmptyNamesOfAStarWithoutANameSetCreateNone) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    Show(star);
    TypeOver(frame_->VStarDesigEdit, QStringLiteral("x"));
    Erase(frame_->VStarDesigEdit);
    Leave();
    frame_->SaveAll();
    EXPECT_FALSE(star.HasNames());
}

TEST_F(StarDataFrameTest, TheFainterMagnitudeNeedsAtLeastHalfTheBrightness) {
    // A white dwarf of V 14.0 shown as "Double": the fainter member needs
    // V >= 14.0 + 2.5 log10 2 = 14.753 (2.5 x 0.30103).
    zb::StarInfo& star = First();
    star.SetSpectralType("DA4");
    ASSERT_TRUE(star.SetVisualMagnitude(14.0));
    ASSERT_TRUE(star.SetArityIndex(6));
    AddStar();
    Show(star);
    ASSERT_EQ(frame_->Mode(), Mode::WhiteDwarf);
    ASSERT_EQ(frame_->WDArityPicker->currentIndex(), 2);
    ASSERT_TRUE(frame_->SecMagEdit->isEnabled());
    TypeOver(frame_->SecMagEdit, QStringLiteral("14.5"));
    Leave();
    ASSERT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_EQ(prompter_.Shown()[0], kFainterMessage);
    EXPECT_FALSE(star.HasFainterMagnitude());
    TypeOver(frame_->SecMagEdit, QStringLiteral("15.0"));
    Leave();
    EXPECT_EQ(prompter_.Shown().size(), 1u);
    EXPECT_DOUBLE_EQ(star.GetFainterMagnitude(), 15.0);
    // Not a double: the edit is off and shows none.
    frame_->WDArityPicker->setCurrentIndex(0);
    EXPECT_FALSE(frame_->SecMagEdit->isEnabled());
}

// V typed over an accepted fainter member's magnitude, the field not left, then the panel save of
// the main window's commit: 12.5 + 2.5 log10 2 = 13.253 <= 13.5, but 13.0 + 0.753 > 13.5, so the
// list file would drop 13.5. The save tells it once (a second save and a new showing of the same
// component are quiet); showing another component tells it as dropped.
TEST_F(StarDataFrameTest, AVChangedUnderAnAcceptedFainterMagnitudeIsToldAtThePanelSave) {
    struct Case {
        const char* what;
        const char* type;
        int arity;
        QLineEdit* (*v)(TCoreStarDataFrame&);
    };
    const Case cases[] = {
        {"star panel, Spectroscopic Binary", "M4V", 2, [](TCoreStarDataFrame& f) { return f.VisualMagEdit; }},
        {"white-dwarf panel, Double", "DA4", 6, [](TCoreStarDataFrame& f) { return f.WDVisMagEdit; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter_ = zbtest::ScriptedPrompter();
        zb::StarInfo& star = First();
        ASSERT_TRUE(star.SetSpectralType(c.type));
        ASSERT_TRUE(star.SetVisualMagnitude(12.5));
        ASSERT_TRUE(star.SetArityIndex(c.arity));
        ASSERT_TRUE(star.SetFainterMagnitudeText("99.9"));
        if (system_.StarCount() == 1) AddStar();
        Show(star);
        TypeOver(frame_->SecMagEdit, QStringLiteral("13.5"));
        Leave();
        ASSERT_DOUBLE_EQ(star.GetFainterMagnitude(), 13.5);
        ASSERT_TRUE(star.HasFainterMagnitude());
        ASSERT_TRUE(prompter_.Shown().empty());

        QLineEdit* v = c.v(*frame_);
        v->setText(QStringLiteral("+13.000"));
        v->setModified(true);  // typed, not left
        frame_->SaveAll();
        EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 13.0);
        EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kFainterMessage});
        EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("13.5"));
        frame_->SaveAll();
        Show(star);
        EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("13.5"));
        frame_->SaveAll();
        EXPECT_EQ(prompter_.Shown().size(), 1u);
        Show(*system_.GetStar(2));
        // What the user reads: the field's caption, that its value goes, and why.
        const std::string dropped =
            "\"Secondary Magnitude\" was not stored, and what it held is dropped: \"13.5\"\r\n" + kFainterMessage;
        EXPECT_EQ(prompter_.Shown(), (std::vector<std::string>{kFainterMessage, dropped}));
    }
}

// The main window's commit: every edit stored; the one message is the fainter magnitude's, which
// stays in its field.
TEST_F(StarDataFrameTest, SaveAllStoresEveryEditAndTellsARefusedFainterMagnitude) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    star.SetSpectralType("K3V");
    ASSERT_TRUE(star.SetVisualMagnitude(9.0));
    Show(star);
    // Edits whose fields are not left: the main window's commit saves them.
    frame_->ComponentPicker->setCurrentIndex(9);  // "Ab"
    frame_->ArityPicker->setCurrentIndex(4);
    frame_->VariableTypeCB->setCurrentIndex(5);
    const QSignalBlocker blockVisual(frame_->VisualMagEdit);
    frame_->VisualMagEdit->setText(QStringLiteral("+08.500"));
    frame_->VisualMagEdit->setModified(true);  // typed
    frame_->SecMagEdit->setText(QStringLiteral("09.0"));  // refused: brighter than 8.5 + 0.753
    frame_->SecMagEdit->setModified(true);
    frame_->SpectralClassEdit->setText(QStringLiteral("K4V"));
    frame_->SpectralClassEdit->setModified(true);
    frame_->StarNoteEdit->setPlainText(QStringLiteral("seen"));
    frame_->StarNoteEdit->document()->setModified(true);
    frame_->SaveAll();
    EXPECT_EQ(star.GetComponent(), "Ab");
    EXPECT_EQ(star.GetArityIndex(), 4);
    EXPECT_EQ(star.GetVariableType(), 6);  // picker item 5
    EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 8.5);
    EXPECT_EQ(star.GetSpectralType(), "K4V");
    EXPECT_EQ(star.Notes(), "seen");
    EXPECT_FALSE(star.HasFainterMagnitude());
    EXPECT_EQ(prompter_.Shown(), std::vector<std::string>{kFainterMessage});
    EXPECT_EQ(frame_->SecMagEdit->text(), QStringLiteral("09.0"));
}

// A command changes the shown component behind the frame (an import, a look-up, a match) and the
// main window commits before showing it again: the commit writes only what the user changed, so
// the record stays as the command left it, in the star and in the white-dwarf panel.
TEST_F(StarDataFrameTest, SaveAllKeepsWhatChangedBehindTheFrame) {
    struct Case {
        const char* name;
        const char* type;  // shown with this spectral type: its panel
        std::function<void(zb::StarSystem&, zb::StarInfo&)> change;
    };
    const Case cases[] = {
        {"letter", "K3V", [](zb::StarSystem&, zb::StarInfo& star) { star.SetComponent("C"); }},
        {"type", "K3V", [](zb::StarSystem& system, zb::StarInfo&) { system.SetStarSpectralType(2, "M1V"); }},
        {"V", "K3V", [](zb::StarSystem& system, zb::StarInfo&) { system.SetStarVisualMagnitudeText(2, "+08.750"); }},
        {"designation", "K3V", [](zb::StarSystem&, zb::StarInfo& star) { star.NamesOrCreate().SetDesignation("V1234 Cyg"); }},
        {"superscript", "K3V", [](zb::StarSystem&, zb::StarInfo& star) { star.NamesOrCreate().SetSuperscript(2); }},
        {"binary status", "K3V", [](zb::StarSystem&, zb::StarInfo& star) { star.SetArityIndex(3); }},
        {"variable type", "K3V", [](zb::StarSystem&, zb::StarInfo& star) { star.SetVariableType(2); }},
        {"notes", "K3V", [](zb::StarSystem&, zb::StarInfo& star) { star.SetNotes("flare seen"); }},
        {"white dwarf V", "DA2", [](zb::StarSystem& system, zb::StarInfo&) { system.SetStarVisualMagnitudeText(2, "+12.250"); }},
        {"atmosphere", "DA2", [](zb::StarSystem&, zb::StarInfo& star) { star.SetWDAtmosphere(2); }},
        {"white dwarf binary status", "DA2", [](zb::StarSystem&, zb::StarInfo& star) { star.SetArityIndex(1); }},
        {"pulsating", "DA2", [](zb::StarSystem&, zb::StarInfo& star) { star.SetVariableType(5); }},
    };
    zb::StarInfo& star = AddStar();
    for (const Case& c : cases) {
        system_.SetStarSpectralType(2, c.type);
        ASSERT_TRUE(star.SetVisualMagnitude(9.0));
        star.SetComponent("B");
        star.SetArityIndex(0);
        star.SetVariableType(0);
        star.SetWDAtmosphere(0);
        star.SetNotes("");
        star.FreeNames();
        Show(star);
        c.change(system_, star);
        const std::string changed = Written();
        frame_->SaveAll();
        EXPECT_EQ(Written(), changed) << c.name;
    }
    EXPECT_TRUE(prompter_.Shown().empty());
}

// ---- Panels -----------------------------------------------------------------------------

TEST_F(StarDataFrameTest, TypingAWhiteDwarfTypeSwitchesPanelsAndBack) {
    zb::StarInfo& star = First();
    star.SetSpectralType("M3V");
    Show(star);
    // "?D" and "??D" are uncertain white dwarfs; a leading "D" anywhere else is not.
    const std::pair<const char*, Mode> cases[] = {
        {"DA2", Mode::WhiteDwarf}, {"M4V", Mode::Star},  {"?DQ", Mode::WhiteDwarf},
        {"K5", Mode::Star},        {"??DZ", Mode::WhiteDwarf}, {"sdD", Mode::Star},
    };
    for (const auto& [type, mode] : cases) {
        TypeOver(frame_->SpectralClassEdit, QString::fromLatin1(type));
        Leave();
        EXPECT_EQ(star.GetSpectralType(), type);
        EXPECT_EQ(frame_->Mode(), mode) << type;
        EXPECT_EQ(frame_->WhiteDwarfPanel->isHidden(), mode != Mode::WhiteDwarf) << type;
        EXPECT_EQ(frame_->StarPanel->isHidden(), mode != Mode::Star) << type;
        // The Bayer superscript belongs to the star panel only; the estimates to both.
        EXPECT_EQ(frame_->BayerBox->isHidden(), mode != Mode::Star) << type;
        EXPECT_FALSE(frame_->TEffLabel->isHidden()) << type;
        EXPECT_FALSE(frame_->SecMagEdit->isHidden()) << type;
    }
    EXPECT_EQ(frame_->TypeLabel->text(), QStringLiteral("SubDwarf Star"));
}

TEST_F(StarDataFrameTest, ABrownDwarfShowsOnlyItsMass) {
    AddStar();
    zb::BrownDwarfInfo& dwarf = system_.AddBrownDwarf();
    dwarf.SetSpectralType("T8");
    ASSERT_TRUE(dwarf.SetMass("12.35", "1.5"));
    // A star's designation shown before must not stay on show.
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    star.NamesOrCreate().SetDesignation("bet");
    Show(star);
    Show(dwarf);
    EXPECT_EQ(frame_->Mode(), Mode::BrownDwarf);
    EXPECT_FALSE(frame_->BrownDwarfPanel->isHidden());
    EXPECT_TRUE(frame_->StarPanel->isHidden());
    EXPECT_TRUE(frame_->SecMagEdit->isHidden());
    EXPECT_TRUE(frame_->BayerBox->isHidden());
    EXPECT_TRUE(frame_->LuminosityDisplay->isHidden());
    EXPECT_EQ(frame_->TypeLabel->text(), QStringLiteral("Brown Dwarf"));
    EXPECT_EQ(frame_->VStarDesigEdit->text(), QString());
    EXPECT_FALSE(frame_->VStarDesigEdit->isEnabled());
    // "12.35" does not fit the mask: saved untouched it keeps its stored text.
    const std::string before = Written();
    frame_->SaveAll();
    EXPECT_EQ(dwarf.GetMassText(), "12.35");
    EXPECT_EQ(Written(), before);
    TypeOver(frame_->BDMassMEdit, QStringLiteral("45.5"));
    TypeOver(frame_->BDMuncEdit, QStringLiteral("2.5"));
    Leave();
    frame_->SaveAll();
    EXPECT_EQ(dwarf.GetMassText(), "45.5");
    EXPECT_EQ(dwarf.GetMassUncertaintyText(), "2.5");
    EXPECT_TRUE(prompter_.Shown().empty());
}

// A brown dwarf's mass or uncertainty that does not read ("1 ."): the commit tells it once,
// with why; it stays as typed through further commits and a new showing of the same dwarf, the
// mass line unchanged; another component shown, it is told as dropped. The fields' mask lets
// no such text through (a half-typed "1 ." gives "1."), so the field is given one without it.
TEST_F(StarDataFrameTest, ABrownDwarfsMassThatDoesNotReadIsToldOnceAndKeptAsTyped) {
    struct Case {
        QLineEdit* TCoreStarDataFrame::*edit;
        const char* typed;
        const char* why;
    };
    const Case cases[] = {
        {&TCoreStarDataFrame::BDMassMEdit, "1 .", "The mass is not a number."},
        {&TCoreStarDataFrame::BDMuncEdit, "5 .", "The mass uncertainty is not a number."},
    };
    zb::BrownDwarfInfo& dwarf = system_.AddBrownDwarf();
    dwarf.SetSpectralType("T8");
    ASSERT_TRUE(dwarf.SetMass("35.5", "2.5"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Show(dwarf);
        const std::size_t shown = prompter_.Shown().size();
        QLineEdit* edit = frame_->*c.edit;
        const QString mask = edit->inputMask();
        edit->setInputMask(QString());
        uitest::SelectAndType(edit, QString::fromLatin1(c.typed));
        Leave();
        const QString mass = frame_->BDMassMEdit->text();
        const QString uncertainty = frame_->BDMuncEdit->text();
        frame_->SaveAll();
        ASSERT_EQ(prompter_.Shown().size(), shown + 1);
        EXPECT_EQ(prompter_.Shown().back(), uitest::RefusedText("Mass (in Jupiters)", c.why));
        EXPECT_EQ(dwarf.GetMassText(), "35.5");
        EXPECT_EQ(dwarf.GetMassUncertaintyText(), "2.5");

        frame_->SaveAll();
        Show(dwarf);
        EXPECT_EQ(frame_->BDMassMEdit->text(), mass);
        EXPECT_EQ(frame_->BDMuncEdit->text(), uncertainty);
        EXPECT_EQ(prompter_.Shown().size(), shown + 1);

        Show(First());
        ASSERT_EQ(prompter_.Shown().size(), shown + 2);
        EXPECT_EQ(prompter_.Shown().back(),
                  uitest::DroppedText("Mass (in Jupiters)",
                                      mass.toStdString() + " ± " + uncertainty.toStdString(), c.why));
        edit->setInputMask(mask);
        Show(dwarf);
        EXPECT_EQ(frame_->BDMassMEdit->text(), QStringLiteral("35.5"));
        EXPECT_EQ(frame_->BDMuncEdit->text(), QStringLiteral("02.5"));  // the mask's required digits
    }
}

// Regression: switching panels after a type change first saves every field.
TEST_F(StarDataFrameTest, PicksMadeBeforeTypingAWhiteDwarfTypeAreKept) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    star.SetSpectralType("K7V");
    Show(star);
    frame_->ComponentPicker->setCurrentIndex(3);  // "C"
    frame_->ArityPicker->setCurrentIndex(3);      // "Other Binary"
    frame_->VariableTypeCB->setCurrentIndex(1);   // "Variable"
    TypeOver(frame_->VisualMagEdit, QStringLiteral("+13.25"));
    TypeOver(frame_->BayerBox, QStringLiteral("4"));
    TypeOver(frame_->SpectralClassEdit, QStringLiteral("DA6"));
    Leave();
    ASSERT_EQ(frame_->Mode(), Mode::WhiteDwarf);
    EXPECT_EQ(star.GetComponent(), "C");
    EXPECT_EQ(star.GetArityIndex(), 3);
    EXPECT_EQ(star.GetVariableType(), 1);
    EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 13.25);
    ASSERT_TRUE(star.HasNames());
    EXPECT_EQ(star.GetNames()->Superscript(), 4);
    // The white-dwarf panel shows them.
    EXPECT_EQ(frame_->ComponentPicker->currentText(), QStringLiteral("C"));
    EXPECT_EQ(frame_->WDArityPicker->currentText(), QStringLiteral("Double"));
    EXPECT_TRUE(frame_->CBPulsating->isChecked());
    EXPECT_EQ(frame_->WDVisMagEdit->text(), QStringLiteral("+13.250"));
    EXPECT_TRUE(prompter_.Shown().empty());
}

// Regression: the white-dwarf panel keeps what it cannot show and never zeroes the superscript.
TEST_F(StarDataFrameTest, TheWhiteDwarfPanelKeepsStoredStatusTypeAndSuperscript) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    star.SetSpectralType("DA3.5");
    ASSERT_TRUE(star.SetArityIndex(2));     // "Spectroscopic Binary": shown as "Double"
    ASSERT_TRUE(star.SetVariableType(1));   // "Variable": shown as pulsating
    star.NamesOrCreate().SetDesignation("omi");
    star.NamesOrCreate().SetSuperscript(2);
    Show(star);
    ASSERT_EQ(frame_->Mode(), Mode::WhiteDwarf);
    frame_->SaveAll();
    EXPECT_EQ(star.GetArityIndex(), 2);
    EXPECT_EQ(star.GetVariableType(), 1);
    EXPECT_EQ(star.GetNames()->Superscript(), 2);
    // An emptied designation leaves the superscript too.
    TypeOver(frame_->VStarDesigEdit, QStringLiteral("x"));
    Erase(frame_->VStarDesigEdit);
    Leave();
    EXPECT_EQ(star.GetNames()->Designation(), "");
    EXPECT_EQ(star.GetNames()->Superscript(), 2);
    // What the user changes takes the panel's codes: 0, 1 or 6 and 5 or 0.
    struct Case {
        int picked;
        bool pulsating;
        int status;
        int type;
    };
    const Case cases[] = {{0, false, 0, 0}, {1, true, 1, 5}, {2, true, 6, 5}, {2, false, 6, 0}};
    for (const Case& c : cases) {
        frame_->WDArityPicker->setCurrentIndex(c.picked);
        frame_->CBPulsating->setChecked(c.pulsating);
        frame_->SaveAll();
        EXPECT_EQ(star.GetArityIndex(), c.status) << c.picked;
        EXPECT_EQ(star.GetVariableType(), c.type) << c.picked;
    }
}

// Regression: a white dwarf goes through the frame and comes back unchanged.
TEST_F(StarDataFrameTest, AWhiteDwarfRoundTrip) {
    AddStar();
    zb::StarInfo& star = static_cast<zb::StarInfo&>(*system_.GetStar(2));
    star.SetSpectralType("G5V");
    ASSERT_TRUE(star.SetVisualMagnitude(12.4));
    ASSERT_TRUE(star.SetArityIndex(5));    // "Eclipsing Binary"
    ASSERT_TRUE(star.SetVariableType(3));  // "BY Draconis type"
    ASSERT_TRUE(star.SetWDAtmosphere(2));
    star.NamesOrCreate().SetDesignation("eps");
    star.NamesOrCreate().SetSuperscript(1);
    star.SetNotes("note");
    Show(star);
    TypeOver(frame_->SpectralClassEdit, QStringLiteral("DA"));
    Leave();
    ASSERT_EQ(frame_->Mode(), Mode::WhiteDwarf);
    EXPECT_FALSE(frame_->WhiteDwarfPanel->isHidden());
    EXPECT_EQ(frame_->WDVisMagEdit->text(), QStringLiteral("+12.400"));
    EXPECT_EQ(frame_->AtmosPicker->currentText(), QStringLiteral("He"));
    EXPECT_EQ(frame_->WDArityPicker->currentText(), QStringLiteral("Double"));
    EXPECT_TRUE(frame_->CBPulsating->isChecked());
    EXPECT_EQ(frame_->VStarDesigEdit->text(), QStringLiteral("eps"));
    // Saved and shown again: the same record and the same fields.
    const std::string asWhiteDwarf = Written();
    frame_->SaveAll();
    EXPECT_EQ(Written(), asWhiteDwarf);
    Show(star);
    EXPECT_EQ(frame_->Mode(), Mode::WhiteDwarf);
    frame_->SaveAll();
    EXPECT_EQ(Written(), asWhiteDwarf);
    // Back to an ordinary type: the star panel with the kept values.
    TypeOver(frame_->SpectralClassEdit, QStringLiteral("K0V"));
    Leave();
    ASSERT_EQ(frame_->Mode(), Mode::Star);
    EXPECT_EQ(frame_->VisualMagEdit->text(), QStringLiteral("+12.400"));
    EXPECT_EQ(frame_->ArityPicker->currentText(), QStringLiteral("Eclipsing Binary"));
    EXPECT_EQ(frame_->VariableTypeCB->currentText(), QStringLiteral("BY Draconis type"));
    EXPECT_EQ(frame_->BayerBox->text(), QStringLiteral("1"));
    EXPECT_EQ(frame_->VStarDesigEdit->text(), QStringLiteral("eps"));
    EXPECT_EQ(star.GetWDAtmosphere(), 2);
    EXPECT_EQ(star.Notes(), "note");
    EXPECT_TRUE(prompter_.Shown().empty());
}

// ---- Round trips ------------------------------------------------------------------------

// A star record read from list-file text (so it may hold values no setter of the frame gives).
std::unique_ptr<zb::NewStarBase> Record(const std::string& text) {
    zb::TextLines lines(text);
    return zb::ReadStarRecord(lines);
}

TEST_F(StarDataFrameTest, ShowingAndSavingLeavesEveryRecordUnchanged) {
    // Header: ***;kind;letter;names;location;type;fluxes[;gaia]; then the data or mass line,
    // the notes line and the names line when flagged.
    const char* records[] = {
        // A double with a fainter member, young, RS CVn, with names and a superscript.
        "***;Star;B;False;False;M4V;False;False\r\n+11.130;Spectroscopic Binary;True;RS Can.Ven. type;False;13.5;0\r\n"
        "padded  $#@!#second line \r\n",
        // A white dwarf whose status and variable type the panel does not offer.
        "***;Star;B;False;False;DA3.5;False;False\r\n+14.200;Other Binary;False;Variable;False;15.5;1\r\n\r\n",
        // A white dwarf pulsating, helium.
        "***;Star;B;False;False;DQ6;False;False\r\n+15.000;Single;False;ZZ Ceti type;False;;2\r\n\r\n",
        // An ordinary star with the white dwarfs' variable type, which its picker lacks.
        "***;Star;B;False;False;K5V;False;False\r\n+09.000;Possibly Double;False;ZZ Ceti type;False;;0\r\n\r\n",
        // A letter outside the table.
        "***;Star;F;False;False;G0V;False;False\r\nN;Single;False; ;False;;0\r\n\r\n",
        // A brown dwarf with mass texts the mask cannot show.
        "***;Brown Dwarf;B;False;False;L5;False;False\r\n12.35;1.25\r\n\r\n",
    };
    for (const char* text : records) {
        zb::StarSystem system(3, false);
        // The second component, with its letter as read (appending gives the next letter).
        zb::NewStarBase& appended = system.AppendStar(Record(text));
        appended.TakeComponentOf(*Record(text));
        const std::string before = zbtest::Written(system);
        ASSERT_TRUE(frame_->SetStar(&appended, &system, system.StarCount()));
        frame_->SaveAll();
        EXPECT_EQ(zbtest::Written(system), before) << text;
        EXPECT_TRUE(prompter_.Shown().empty());
        frame_->SetStar(nullptr, nullptr, 0);
    }
}

// ---- Estimates --------------------------------------------------------------------------

double LabelNumber(const QLabel* label, const QString& prefix) {
    QString text = label->text();
    EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
    text = text.mid(prefix.size());
    text = text.left(text.indexOf(QLatin1Char(' ')));
    if (text.endsWith(QLatin1Char('K'))) text.chop(1);  // a temperature
    bool ok = false;
    const double value = text.toDouble(&ok);
    EXPECT_TRUE(ok) << label->text().toStdString();
    return value;
}

// Regression: the labels show the component's estimates after every save that changes them.
TEST_F(StarDataFrameTest, EstimatesAreShownAfterEachSaveThatChangesThem) {
    zb::StarInfo& star = First();
    star.SetSpectralType("G2V");
    ASSERT_TRUE(star.SetVisualMagnitude(10.0));
    system_.Reestimate(0, false);
    Show(star);
    const QString prefix = QStringLiteral("V Luminosity: ");
    const double before = LabelNumber(frame_->LuminosityDisplay, prefix);
    // 2.5 magnitudes brighter is ten times the light (Pogson: 10^(0.4 x 2.5)), the commit
    // saving it without the field being left.
    const QSignalBlocker block(frame_->VisualMagEdit);
    frame_->VisualMagEdit->setText(QStringLiteral("+07.500"));
    frame_->VisualMagEdit->setModified(true);  // typed
    frame_->SaveAll();
    const double after = LabelNumber(frame_->LuminosityDisplay, prefix);
    EXPECT_NEAR(after / before, 10.0, 0.05);
    const zb::EstimationParser* estimator = zb::EstimatorOf(star, false);
    ASSERT_NE(estimator, nullptr);
    EXPECT_EQ(frame_->LuminosityDisplay->text().toStdString(), "V Luminosity: " + estimator->VLuminosityText());
    EXPECT_EQ(frame_->TEffLabel->text().toStdString(), "TEff Est: " + estimator->TeffText());
    EXPECT_EQ(frame_->MassEstLabel->text().toStdString(), "Mass Est. : " + estimator->MassText());
    EXPECT_EQ(frame_->RadiusLabel->text().toStdString(), "Radius Est. : " + estimator->RadiusText());
    EXPECT_EQ(frame_->BLumLabel->text().toStdString(), "Bolo.Luminosity Est: " + estimator->LuminosityText());
}

TEST_F(StarDataFrameTest, ParallaxAndTypeChangesAreEstimatedAnew) {
    zb::StarInfo& star = First();
    star.SetSpectralType("K0V");
    ASSERT_TRUE(star.SetVisualMagnitude(8.0));
    Show(star);
    // Never estimated yet.
    EXPECT_EQ(frame_->LuminosityDisplay->text(), QStringLiteral("Unknown V Luminosity"));
    EXPECT_EQ(frame_->TEffLabel->text(), QStringLiteral("TEff unknown"));
    frame_->ParallaxChanged();
    const QString prefix = QStringLiteral("V Luminosity: ");
    const double near = LabelNumber(frame_->LuminosityDisplay, prefix);
    // Twice the distance: a quarter of the light for the same apparent V.
    system_.GetLocation()->SetParallax(50.0, 1.0);
    frame_->ParallaxChanged();
    EXPECT_NEAR(LabelNumber(frame_->LuminosityDisplay, prefix) / near, 4.0, 0.03);
    // A new type is parsed anew: an M dwarf is cooler than a K0 dwarf.
    const double k0 = LabelNumber(frame_->TEffLabel, QStringLiteral("TEff Est: "));
    TypeOver(frame_->SpectralClassEdit, QStringLiteral("M5V"));
    Leave();
    EXPECT_LT(LabelNumber(frame_->TEffLabel, QStringLiteral("TEff Est: ")), k0);
}

TEST_F(StarDataFrameTest, PickingAnAtmosphereEstimatesAnewWithIt) {
    zb::StarInfo& star = First();
    star.SetSpectralType("DC8");
    ASSERT_TRUE(star.SetVisualMagnitude(13.0));
    Show(star);
    frame_->AtmosPicker->setCurrentIndex(2);  // "He"
    EXPECT_EQ(star.GetWDAtmosphere(), 2);
    const zb::EstimationParser* estimator = zb::EstimatorOf(star, false);
    ASSERT_NE(estimator, nullptr);
    EXPECT_EQ(estimator->WDAtmosphere(), 2);
    EXPECT_EQ(frame_->LuminosityDisplay->text().toStdString(), "V Luminosity: " + estimator->VLuminosityText());
}

}  // namespace
