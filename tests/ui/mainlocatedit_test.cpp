// The system location frame: showing a Location, the keys its fields take, saving each group
// when one of its fields is left, the silent save-all of the main window's commit, the popup.
#include "mainlocatedit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame_test_helpers.h"
#include "newlocation.h"
#include "test_doubles.h"
#include "test_support.h"
#include "uiservices.h"

namespace {

using Shown = std::vector<std::string>;

using uitest::RecordingClipboard;

// Records the captions of input boxes beside the scripted prompter's prompts.
using uitest::CaptionPrompter;

// Proxima Centauri as a list might hold it (position J2000 from SIMBAD, parallax and motion
// rounded from Gaia DR2); the test only needs realistic values that the texts show exactly.
zb::Location Proxima() {
    zb::Location at;
    EXPECT_TRUE(at.FromLine("J2000;14 29 42.949;-62 40 46.16;768.067;0.050;False;772.33±2.42 (Hip);"
                            "3853.70;281.50;Gaia DR2;False;-22.40"));
    return at;
}

class MainLocatTest : public ::testing::Test {
protected:
    MainLocatTest() {
        frame_ = new TMainLocatEditFrame(prompter_, clipboard_, &window_);
        frame_->SetParallaxChangedHandler([this] { ++parallaxCalls_; });
        outside_ = uitest::ShowWithOutsideEdit(window_, frame_);
        outside_->setObjectName(QStringLiteral("outside"));
    }

    // The Locations die before the window, whose closing takes the focus out of the fields.
    ~MainLocatTest() override { frame_->ShowSun(); }
    // Puts the focus on edit, selects everything and types text over it.
    static void TypeOver(QLineEdit* edit, const QString& text) { uitest::TypeOver(edit, text); }
    static void FocusTo(QWidget* widget) { uitest::FocusTo(widget); }

    CaptionPrompter prompter_;
    RecordingClipboard clipboard_;
    QWidget window_;
    TMainLocatEditFrame* frame_;
    QLineEdit* outside_;
    zb::Location location_ = Proxima();
    int parallaxCalls_ = 0;
};

TEST_F(MainLocatTest, ControlsCarryTheirNamesAndCaptions) {
    EXPECT_EQ(frame_->LocationBox->title(), QStringLiteral("Location"));
    EXPECT_EQ(frame_->UncertainLocationCB->text(), QStringLiteral("Uncertain"));
    const std::pair<QObject*, const char*> named[] = {
        {frame_->LocationBox, "LocationBox"},        {frame_->EpochPicker, "EpochPicker"},
        {frame_->RAEdit, "RAEdit"},                  {frame_->DecEdit, "DecEdit"},
        {frame_->PllxEdit, "PllxEdit"},              {frame_->PllxErrEdit, "PllxErrEdit"},
        {frame_->UncertainLocationCB, "UncertainLocationCB"}, {frame_->ParallaxSourceEdit, "ParallaxSourceEdit"},
        {frame_->PMMagEdit, "PMMagEdit"},            {frame_->AngleEdit, "AngleEdit"},
        {frame_->RadialVEdit, "RadialVEdit"},        {frame_->OldPllxEdit, "OldPllxEdit"},
        {frame_->MainLocatPopupMenu, "MainLocatPopupMenu"}, {frame_->DecPosEnterMI, "DecPosEnterMI"},
        {frame_->CopyPosMI, "CopyPosMI"},
    };
    for (const auto& [object, name] : named) EXPECT_EQ(object->objectName(), QLatin1String(name));
    EXPECT_EQ(frame_->DecPosEnterMI->text(), QStringLiteral("Enter position in Degrees..."));
    EXPECT_EQ(frame_->CopyPosMI->text(), QStringLiteral("Copy Position"));
    const QStringList epochs = {"B1950", "B1975", "J2000", "J2014", "J2015", "J2017", "J2015.5", "J1991.25"};
    ASSERT_EQ(frame_->EpochPicker->count(), epochs.size());
    for (int i = 0; i < epochs.size(); ++i) EXPECT_EQ(frame_->EpochPicker->itemText(i), epochs[i]);
}

// The blank state as a user sees it (display texts: the masks show unfilled digits as blanks).
void ExpectBlank(const TMainLocatEditFrame& frame) {
    EXPECT_EQ(frame.EpochPicker->currentIndex(), 2);
    EXPECT_EQ(frame.RAEdit->displayText(), QStringLiteral("00 00 00.000"));
    EXPECT_EQ(frame.DecEdit->displayText(), QStringLiteral("+00 00 00.00"));
    EXPECT_EQ(frame.PllxEdit->displayText(), QStringLiteral(" 00.000"));
    EXPECT_EQ(frame.PllxErrEdit->displayText(), QStringLiteral(" 00.000"));
    EXPECT_FALSE(frame.UncertainLocationCB->isChecked());
    EXPECT_EQ(frame.ParallaxSourceEdit->text(), QString());
    EXPECT_EQ(frame.PMMagEdit->text(), QString());
    EXPECT_EQ(frame.AngleEdit->displayText(), QStringLiteral("000.00"));
    EXPECT_EQ(frame.RadialVEdit->text(), QString());
    EXPECT_EQ(frame.OldPllxEdit->text(), QString());
    for (QWidget* control : {static_cast<QWidget*>(frame.EpochPicker), static_cast<QWidget*>(frame.RAEdit),
                             static_cast<QWidget*>(frame.PllxEdit), static_cast<QWidget*>(frame.UncertainLocationCB),
                             static_cast<QWidget*>(frame.OldPllxEdit)}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
}

TEST_F(MainLocatTest, WithoutALocationTheFrameIsBlankAndDisabled) {
    ExpectBlank(*frame_);
    EXPECT_FALSE(frame_->ShowLocation());
    EXPECT_FALSE(frame_->SaveAll(false));
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_FALSE(frame_->SaveAll(true));
    EXPECT_EQ(prompter_.Shown(), Shown{"No object to save to!"});

    EXPECT_TRUE(frame_->SetLocation(&location_));
    EXPECT_TRUE(frame_->RAEdit->isEnabled());
    EXPECT_TRUE(frame_->ShowSun());   // a Location was held
    ExpectBlank(*frame_);
    EXPECT_FALSE(frame_->ShowSun());  // none any more
    EXPECT_FALSE(frame_->SetLocation(nullptr));
    ExpectBlank(*frame_);
}

TEST_F(MainLocatTest, ShowsEveryFieldOfTheLocation) {
    zb::Location nearby = Proxima();
    // A small motion angle and parallax show the padding: 5 degrees as 005.00, 5.25 mas as " 05.250".
    // An error of 1.5 mas makes the Gaia DR2 parallax uncertain.
    ASSERT_TRUE(nearby.SetProperMotion(12.5, 5.0));
    ASSERT_TRUE(nearby.SetParallax(5.25, 1.5));
    ASSERT_TRUE(frame_->SetLocation(&nearby));
    EXPECT_EQ(frame_->EpochPicker->currentText(), QStringLiteral("J2000"));
    EXPECT_EQ(frame_->RAEdit->text(), QStringLiteral("14 29 42.949"));
    EXPECT_EQ(frame_->DecEdit->text(), QStringLiteral("-62 40 46.16"));
    EXPECT_EQ(frame_->PllxEdit->displayText(), QStringLiteral(" 05.250"));
    EXPECT_EQ(frame_->PllxErrEdit->displayText(), QStringLiteral(" 01.500"));
    EXPECT_TRUE(frame_->UncertainLocationCB->isChecked());
    EXPECT_EQ(frame_->ParallaxSourceEdit->text(), QStringLiteral("Gaia DR2"));
    EXPECT_EQ(frame_->PMMagEdit->text(), QStringLiteral("12.50"));
    EXPECT_EQ(frame_->AngleEdit->text(), QStringLiteral("005.00"));
    EXPECT_EQ(frame_->RadialVEdit->text(), QStringLiteral("-22.40"));
    EXPECT_EQ(frame_->OldPllxEdit->text(), QString::fromUtf8("772.33±2.42 (Hip)"));
    EXPECT_FALSE(frame_->RAEdit->isModified());
    EXPECT_TRUE(frame_->RAEdit->font().bold());
    EXPECT_TRUE(frame_->DecEdit->font().bold());

    // Reload shows what a command changed behind the frame.
    ASSERT_TRUE(nearby.SetRADecText(zb::Epoch::J2015_5, "01 02 03.500", "+04 05 06.70"));
    frame_->Reload();
    EXPECT_EQ(frame_->EpochPicker->currentText(), QStringLiteral("J2015.5"));
    EXPECT_EQ(frame_->RAEdit->text(), QStringLiteral("01 02 03.500"));
    EXPECT_EQ(frame_->DecEdit->text(), QStringLiteral("+04 05 06.70"));
}

TEST_F(MainLocatTest, FieldsDropTheKeysTheyRefuse) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    // The decimal point is "." whatever the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        QLineEdit* edit;
        const char* typed;    // typed from the start of the field (masked) or over its text
        const char* expected;
    };
    const Case cases[] = {
        // First hour digit only 0-2; tens of minutes and seconds only 0-5 ("3", "6", "7" dropped).
        {frame_->RAEdit, "312623748", "12 23 48.   "},
        // Sign only + or -; tens of arcminutes and arcseconds only 0-5.
        {frame_->DecEdit, "5-12623748", "-12 23 48.  "},
        // Angle: first digit only 0-3.
        {frame_->AngleEdit, "4359", "359.  "},
        // Motion: digits and one "." (a "," is the point), no sign.
        {frame_->PMMagEdit, "-12,5.3.4", "12.534"},
        // Velocity: digits, one ".", one "+", one "-".
        {frame_->RadialVEdit, "-1-2.5.+3+", "-12.5+3"},
    };
    for (const Case& c : cases) {
        c.edit->setFocus();
        QApplication::processEvents();
        if (c.edit->inputMask().isEmpty()) {
            c.edit->clear();
        } else {
            c.edit->setText(QString());  // an empty masked field: typing starts at the front
            c.edit->setCursorPosition(0);
        }
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.edit->displayText(), QString::fromLatin1(c.expected)) << c.typed;
    }
    // Typed over a selection, a sign or point replaces the one selected: "-22.40" selected, "-5.5" typed.
    frame_->ShowLocation();
    frame_->RadialVEdit->setFocus();
    frame_->RadialVEdit->selectAll();
    QTest::keyClicks(frame_->RadialVEdit, QStringLiteral("-5.5"));
    EXPECT_EQ(frame_->RadialVEdit->text(), QStringLiteral("-5.5"));
    frame_->PMMagEdit->selectAll();
    QTest::keyClicks(frame_->PMMagEdit, QStringLiteral(".5"));
    EXPECT_EQ(frame_->PMMagEdit->text(), QStringLiteral(".5"));
    QLocale::setDefault(QLocale::c());
    frame_->ShowSun();
}

TEST_F(MainLocatTest, LeavingAFieldSavesItsGroup) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->RAEdit, QStringLiteral("020304500"));
    EXPECT_TRUE(frame_->RAEdit->isModified());
    FocusTo(frame_->DecEdit);  // still inside the box
    EXPECT_EQ(location_.GetRAText(), "02 03 04.500");
    EXPECT_FALSE(frame_->RAEdit->isModified());

    TypeOver(frame_->PMMagEdit, QStringLiteral("100.25"));
    FocusTo(frame_->AngleEdit);
    EXPECT_DOUBLE_EQ(location_.GetProperMotion(), 100.25);
    TypeOver(frame_->RadialVEdit, QStringLiteral("+15.5"));
    FocusTo(frame_->OldPllxEdit);
    EXPECT_DOUBLE_EQ(location_.GetRadialVelocity(), 15.5);
    TypeOver(frame_->OldPllxEdit, QStringLiteral("  700.00±9.00 (Yale)  "));
    FocusTo(frame_->ParallaxSourceEdit);
    EXPECT_EQ(location_.OlderParallaxes(), "700.00±9.00 (Yale)");
    TypeOver(frame_->ParallaxSourceEdit, QStringLiteral(" Gaia EDR3 "));
    FocusTo(frame_->PMMagEdit);
    EXPECT_EQ(location_.ParallaxSource(), "Gaia EDR3");
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_EQ(parallaxCalls_, 0);

    // Emptied motion and velocity fields save zero.
    TypeOver(frame_->PMMagEdit, QString());
    QTest::keyClick(frame_->PMMagEdit, Qt::Key_Backspace);
    FocusTo(frame_->RadialVEdit);
    EXPECT_EQ(location_.GetProperMotion(), 0.0);
    QTest::keyClick(frame_->RadialVEdit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frame_->RadialVEdit, Qt::Key_Backspace);
    FocusTo(frame_->PMMagEdit);
    EXPECT_EQ(location_.GetRadialVelocity(), 0.0);
    EXPECT_TRUE(prompter_.Shown().empty());

    // What was typed survives the list line.
    zb::Location reread;
    ASSERT_TRUE(reread.FromLine(location_.ToLine()));
    EXPECT_EQ(reread, location_);
}

TEST_F(MainLocatTest, ABadGroupIsReportedWhenItsFieldIsLeftAndKeepsWhatWasTyped) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    const zb::Location before = location_;
    struct Case {
        QLineEdit* edit;
        const char* typed;
        QLineEdit* next;
        const char* message;
    };
    const Case cases[] = {
        // 24 hours is past the end of the day.
        {frame_->RAEdit, "24", frame_->DecEdit, "Right ascension or declination are incorrect!"},
        // 95 degrees of declination.
        {frame_->DecEdit, "+95", frame_->RAEdit, "Right ascension or declination are incorrect!"},
        // A parallax of zero.
        {frame_->PllxEdit, "000000", frame_->PllxErrEdit, "Parallax values are not valid!"},
        // Above the 99000 mas/yr limit.
        {frame_->PMMagEdit, "99000.5", frame_->AngleEdit, "Proper motion values are not valid!"},
        // An angle of 360 degrees.
        {frame_->AngleEdit, "36000", frame_->PMMagEdit, "Proper motion values are not valid!"},
        // A sign alone is not a number.
        {frame_->RadialVEdit, "-", frame_->PMMagEdit, "Radial velocity is not a number!"},
        // Beyond 9999.9 km/s.
        {frame_->RadialVEdit, "10000", frame_->PMMagEdit, "Radial velocity is out of bounds!"},
    };
    for (const Case& c : cases) {
        frame_->ShowLocation();
        TypeOver(c.edit, QString::fromLatin1(c.typed));
        const QString typed = c.edit->text();
        const std::size_t before_count = prompter_.Shown().size();
        FocusTo(c.next);
        ASSERT_EQ(prompter_.Shown().size(), before_count + 1) << c.typed;
        EXPECT_EQ(prompter_.Shown().back(), c.message);
        EXPECT_EQ(c.edit->text(), typed) << "the typed text stays";
        EXPECT_TRUE(c.edit->isModified());
        EXPECT_EQ(location_, before) << c.typed;
    }
}

// A save-all (the window's commit) saves every group on its own: a good proper motion typed after
// a bad right ascension is kept; the bad position is told once and stays in its field.
TEST_F(MainLocatTest, ASaveAllKeepsGoodGroupsBesideABadOneWhichIsToldOnceAndKept) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->RAEdit, QStringLiteral("24"));  // hours 24: refused
    // Typed into the other fields without leaving the right ascension.
    QTest::keyClicks(frame_->PMMagEdit, QStringLiteral("5"));      // 3853.705
    frame_->RadialVEdit->selectAll();
    QTest::keyClicks(frame_->RadialVEdit, QStringLiteral("-30"));
    frame_->PllxErrEdit->setCursorPosition(0);
    QTest::keyClicks(frame_->PllxErrEdit, QStringLiteral("001500"));  // 1.500
    EXPECT_FALSE(frame_->SaveAll(false));
    EXPECT_EQ(prompter_.Shown(), Shown{"Right ascension or declination are incorrect!"});
    EXPECT_EQ(location_.GetRAText(), "14 29 42.949");
    EXPECT_DOUBLE_EQ(location_.GetProperMotion(), 3853.705);
    EXPECT_DOUBLE_EQ(location_.GetRadialVelocity(), -30.0);
    EXPECT_DOUBLE_EQ(location_.GetParallaxError(), 1.5);
    EXPECT_EQ(parallaxCalls_, 1);  // once, at the end of the save-all

    // The bad right ascension stays; leaving its field, saving again and showing the location
    // again tell nothing more.
    const QString typed = frame_->RAEdit->text();
    FocusTo(frame_->DecEdit);
    EXPECT_FALSE(frame_->SaveAll(true));
    frame_->ShowLocation();
    EXPECT_EQ(frame_->RAEdit->text(), typed);
    EXPECT_EQ(prompter_.Shown().size(), 1u);
}

TEST_F(MainLocatTest, LeavingTheFrameSavesAllAndReportsABadFieldOnce) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->RAEdit, QStringLiteral("24"));
    FocusTo(outside_);
    EXPECT_EQ(prompter_.Shown(), Shown{"Right ascension or declination are incorrect!"});
    EXPECT_EQ(parallaxCalls_, 1);  // the parallax group itself saved

    // A good edit left straight for a control outside the frame is saved too.
    frame_->ShowLocation();
    TypeOver(frame_->PllxEdit, QStringLiteral("770000"));
    FocusTo(outside_);
    EXPECT_DOUBLE_EQ(location_.GetParallax(), 770.0);
    EXPECT_EQ(parallaxCalls_, 2);
    EXPECT_EQ(prompter_.Shown().size(), 1u);
}

TEST_F(MainLocatTest, ParallaxChangesCallTheHandlerAndClearTheCopiedMark) {
    // A source whose uncertain flag is the user's to set.
    location_.SetParallaxSource("Hip");
    zb::Location copied(location_, true);
    ASSERT_TRUE(frame_->SetLocation(&copied));
    const QColor defaultText = QLineEdit().palette().color(QPalette::Text);
    EXPECT_EQ(frame_->PllxEdit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(frame_->PllxErrEdit->palette().color(QPalette::Text), QColor(Qt::red));

    // Unchanged: no handler, the mark stays, but the uncertain box is copied.
    frame_->UncertainLocationCB->setChecked(true);
    FocusTo(frame_->PllxEdit);
    FocusTo(frame_->PllxErrEdit);
    FocusTo(frame_->PMMagEdit);
    EXPECT_EQ(parallaxCalls_, 0);
    EXPECT_TRUE(copied.IsCopiedFromSystem());
    EXPECT_TRUE(copied.IsUncertain());
    EXPECT_EQ(frame_->PllxEdit->palette().color(QPalette::Text), QColor(Qt::red));

    TypeOver(frame_->PllxEdit, QStringLiteral("768500"));
    FocusTo(frame_->PllxErrEdit);
    EXPECT_DOUBLE_EQ(copied.GetParallax(), 768.5);
    EXPECT_FALSE(copied.IsCopiedFromSystem());
    EXPECT_EQ(parallaxCalls_, 1);
    EXPECT_EQ(frame_->PllxEdit->palette().color(QPalette::Text), defaultText);
    EXPECT_EQ(frame_->PllxErrEdit->palette().color(QPalette::Text), defaultText);

    // Showing a Location of its own shows the default colour.
    ASSERT_TRUE(frame_->SetLocation(&location_));
    EXPECT_EQ(frame_->PllxEdit->palette().color(QPalette::Text), defaultText);
}

TEST_F(MainLocatTest, UntouchedFieldsDoNotRoundTheStoredValues) {
    // Values with more decimals than the fields show, as outside astrometry leaves them.
    ASSERT_TRUE(location_.SetParallax(768.0665, 0.0499));
    ASSERT_TRUE(location_.SetProperMotion(3859.1234, 281.4567));
    ASSERT_TRUE(location_.SetRadialVelocity(-22.345));
    const zb::Location before = location_;
    ASSERT_TRUE(frame_->SetLocation(&location_));
    EXPECT_TRUE(frame_->SaveAll(false));
    EXPECT_EQ(location_, before);
}

// A command changes the shown Location behind the frame (an import, a match, an entry) and the
// main window commits before showing it again: the commit writes only what the user typed, so
// each change stays, and a field typed meanwhile is saved beside it.
TEST_F(MainLocatTest, SaveAllKeepsWhatChangedBehindTheFrame) {
    struct Case {
        const char* name;
        std::function<void(zb::Location&)> change;
    };
    const Case cases[] = {
        {"older parallax", [](zb::Location& at) { at.AddOlderParallax("New Hipparcos", 768.5, 0.2); }},
        {"source", [](zb::Location& at) { at.SetParallaxSource("Carnegie 2016"); }},
        {"source and uncertain", [](zb::Location& at) {
             at.SetParallaxSource("Hip");
             at.SetUncertain(true);
         }},
        {"position", [](zb::Location& at) { at.SetRADecText(zb::Epoch::J2015_5, "14 29 43.000", "-62 40 47.00"); }},
        {"parallax", [](zb::Location& at) { at.SetParallax(768.5, 0.2); }},
        {"motion", [](zb::Location& at) { at.SetProperMotion(3851.0, 281.25); }},
        {"radial velocity", [](zb::Location& at) { at.SetRadialVelocity(-21.5); }},
    };
    for (const Case& c : cases) {
        location_ = Proxima();
        ASSERT_TRUE(frame_->SetLocation(&location_));
        c.change(location_);
        zb::Location expected = location_;
        EXPECT_TRUE(frame_->SaveAll(false)) << c.name;
        EXPECT_EQ(location_, expected) << c.name;

        // The same with a radial velocity typed before the change: the typed field is saved too.
        location_ = Proxima();
        ASSERT_TRUE(frame_->SetLocation(&location_));
        uitest::SelectAndType(frame_->RadialVEdit, QStringLiteral("12.5"));
        c.change(location_);
        expected = location_;
        ASSERT_TRUE(expected.SetRadialVelocity(12.5));
        EXPECT_TRUE(frame_->SaveAll(false)) << c.name;
        EXPECT_EQ(location_, expected) << c.name;
    }
}

// The flag of a Gaia DR2 parallax follows its error: the box shows it, cannot be changed and says
// why in its tool tip. For another source the user sets it.
TEST_F(MainLocatTest, TheBoxOfAGaiaDR2ParallaxOnlyShowsTheFlag) {
    const QString tip = QStringLiteral("Follows the Gaia DR2 parallax error: uncertain above 0.9 mas");
    zb::Location doubtful = Proxima();
    ASSERT_TRUE(doubtful.SetParallax(768.067, 0.95));
    ASSERT_TRUE(frame_->SetLocation(&doubtful));
    EXPECT_TRUE(frame_->UncertainLocationCB->isChecked());
    EXPECT_FALSE(frame_->UncertainLocationCB->isEnabled());
    EXPECT_EQ(frame_->UncertainLocationCB->toolTip(), tip);

    ASSERT_TRUE(frame_->SetLocation(&location_));  // 0.050 mas
    EXPECT_FALSE(frame_->UncertainLocationCB->isChecked());
    EXPECT_FALSE(frame_->UncertainLocationCB->isEnabled());
    EXPECT_EQ(frame_->UncertainLocationCB->toolTip(), tip);

    zb::Location hipparcos = Proxima();
    hipparcos.SetParallaxSource("Hip");
    ASSERT_TRUE(frame_->SetLocation(&hipparcos));
    EXPECT_TRUE(frame_->UncertainLocationCB->isEnabled());
    EXPECT_EQ(frame_->UncertainLocationCB->toolTip(), QString());
    QTest::mouseClick(frame_->UncertainLocationCB, Qt::LeftButton);
    FocusTo(outside_);
    EXPECT_TRUE(hipparcos.IsUncertain());

    // The source typed decides: the box follows it as soon as the source is saved.
    TypeOver(frame_->ParallaxSourceEdit, QStringLiteral("Gaia DR2"));
    FocusTo(outside_);
    EXPECT_FALSE(hipparcos.IsUncertain());  // 0.050 mas
    EXPECT_FALSE(frame_->UncertainLocationCB->isChecked());
    EXPECT_FALSE(frame_->UncertainLocationCB->isEnabled());
    EXPECT_EQ(frame_->UncertainLocationCB->toolTip(), tip);
    TypeOver(frame_->ParallaxSourceEdit, QStringLiteral("Hip"));
    FocusTo(outside_);
    EXPECT_TRUE(frame_->UncertainLocationCB->isEnabled());
    EXPECT_EQ(frame_->UncertainLocationCB->toolTip(), QString());

    ASSERT_TRUE(frame_->ShowSun());
    EXPECT_EQ(frame_->UncertainLocationCB->toolTip(), QString());
}

// Whatever the user does in the frame, a Gaia DR2 parallax keeps the flag that a save and a new
// open give it: uncertain above 0.9 mas.
TEST_F(MainLocatTest, WhatTheFrameSavesForAGaiaDR2ParallaxIsWhatTheListFileGives) {
    struct Error {
        const char* typed;  // into the error field from its first digit
        double value;
        bool uncertain;
    };
    const Error errors[] = {
        {"000500", 0.5, false}, {"000700", 0.7, false}, {"000750", 0.75, false},
        {"000900", 0.9, false}, {"000950", 0.95, true}, {"001500", 1.5, true},
    };
    struct Way {
        const char* name;
        std::function<void(TMainLocatEditFrame&, zb::Location&, const Error&)> act;
    };
    const Way ways[] = {
        {"the box clicked",
         [](TMainLocatEditFrame& frame, zb::Location& at, const Error& e) {
             ASSERT_TRUE(at.SetParallax(768.067, e.value));
             ASSERT_TRUE(frame.SetLocation(&at));
             QTest::mouseClick(frame.UncertainLocationCB, Qt::LeftButton);
         }},
        {"the box clicked and the error typed",
         [](TMainLocatEditFrame& frame, zb::Location& at, const Error& e) {
             ASSERT_TRUE(frame.SetLocation(&at));
             QTest::mouseClick(frame.UncertainLocationCB, Qt::LeftButton);
             uitest::TypeOver(frame.PllxErrEdit, QString::fromLatin1(e.typed));
         }},
        {"the source typed over another one",
         [](TMainLocatEditFrame& frame, zb::Location& at, const Error& e) {
             ASSERT_TRUE(at.SetParallax(768.067, e.value));
             at.SetParallaxSource("Hip");
             at.SetUncertain(!e.uncertain);
             ASSERT_TRUE(frame.SetLocation(&at));
             uitest::TypeOver(frame.ParallaxSourceEdit, QStringLiteral("Gaia DR2"));
         }},
    };
    for (const Way& way : ways) {
        for (const Error& e : errors) {
            SCOPED_TRACE(std::string(way.name) + ", " + e.typed);
            location_ = Proxima();
            way.act(*frame_, location_, e);
            FocusTo(outside_);
            ASSERT_EQ(location_.ParallaxSource(), "Gaia DR2");
            EXPECT_EQ(location_.IsUncertain(), e.uncertain);
            EXPECT_EQ(frame_->UncertainLocationCB->isChecked(), e.uncertain);
            zb::Location reopened;
            ASSERT_TRUE(reopened.FromLine(location_.ToLine()));
            EXPECT_EQ(reopened.IsUncertain(), location_.IsUncertain());
        }
    }
}

// The box belongs to the parallax group: a tick not yet saved survives a source typed and saved
// on the way through the frame, unless the new source hands the flag to the Gaia DR2 error.
TEST_F(MainLocatTest, APendingTickSurvivesTheSourceSavedBeforeIt) {
    struct Case {
        const char* name;
        const char* source;  // stored before
        bool stored;         // stored flag
        bool click;          // the box clicked before the source is typed
        const char* typed;   // the new source
        bool uncertain;      // the flag after the frame is left
        bool enabled;        // the box afterwards
    };
    const Case cases[] = {
        {"ticked, another source", "Hip", false, true, "RECONS", true, true},
        {"unticked, another source", "Hip", true, true, "RECONS", false, true},
        {"untouched, another source", "Hip", true, false, "RECONS", true, true},
        // The new source decides: 0.050 mas is not uncertain.
        {"ticked, then Gaia DR2", "Hip", false, true, "Gaia DR2", false, false},
        // Leaving Gaia DR2, the box shows the flag the list holds and is the user's again.
        {"from Gaia DR2", "Gaia DR2", false, false, "Hip", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        location_ = Proxima();
        location_.SetParallaxSource(c.source);
        location_.SetUncertain(c.stored);
        ASSERT_TRUE(frame_->SetLocation(&location_));
        if (c.click) QTest::mouseClick(frame_->UncertainLocationCB, Qt::LeftButton);
        TypeOver(frame_->ParallaxSourceEdit, QString::fromLatin1(c.typed));
        // Within the box first: the source field's own save runs, then the box's save-all.
        FocusTo(frame_->PMMagEdit);
        EXPECT_EQ(location_.ParallaxSource(), c.typed);
        FocusTo(outside_);
        EXPECT_EQ(location_.IsUncertain(), c.uncertain);
        EXPECT_EQ(frame_->UncertainLocationCB->isChecked(), c.uncertain);
        EXPECT_EQ(frame_->UncertainLocationCB->isEnabled(), c.enabled);
        zb::Location reopened;
        ASSERT_TRUE(reopened.FromLine(location_.ToLine()));
        EXPECT_EQ(reopened.IsUncertain(), c.uncertain);
        EXPECT_TRUE(prompter_.Shown().empty());
    }
}

TEST_F(MainLocatTest, PositionInDegrees) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    // 217.42896 / 15 = 14.495264 h: 14 h, 0.495264 x 60 = 29.71584 m, 0.71584 x 60 = 42.9504 s.
    // 62.67949: 62 deg, 0.67949 x 60 = 40.7694', 0.7694 x 60 = 46.164".
    prompter_.Then(zbtest::ScriptedPrompter::Text{"217.42896 -62.67949"});
    frame_->DecPosEnterMI->trigger();
    EXPECT_EQ(location_.GetRAText(), "14 29 42.950");
    EXPECT_EQ(location_.GetDecText(), "-62 40 46.16");
    EXPECT_EQ(frame_->RAEdit->text(), QStringLiteral("14 29 42.950"));
    EXPECT_EQ(prompter_.captions, std::vector<std::string>{"Position Entry"});
    EXPECT_EQ(prompter_.defaults, std::vector<std::string>{""});
    EXPECT_EQ(prompter_.Shown(),
              (Shown{"Enter RA and Dec (in degrees, separated by a space) below:", "Position set."}));

    const zb::Location before = location_;
    for (const char* answer : {"12.5", "360 0", "10 91", "x y"}) {
        prompter_.Then(zbtest::ScriptedPrompter::Text{answer});
        frame_->DecPosEnterMI->trigger();
        ASSERT_FALSE(prompter_.Shown().empty());
        EXPECT_EQ(prompter_.Shown().back(), "Position not set!") << answer;
        EXPECT_EQ(location_, before);
    }
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

TEST_F(MainLocatTest, CopyPositionGoesToTheGivenClipboard) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    frame_->CopyPosMI->trigger();
    EXPECT_EQ(clipboard_.Text(), "14 29 42.949 -62 40 46.16");
}

TEST_F(MainLocatTest, NumbersAreReadWithAPointUnderADecimalCommaLocale) {
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale installed on this machine";
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->PMMagEdit, QStringLiteral("1.25"));
    TypeOver(frame_->RadialVEdit, QStringLiteral("-3.5"));
    EXPECT_TRUE(frame_->SaveAll(false));
    EXPECT_DOUBLE_EQ(location_.GetProperMotion(), 1.25);
    EXPECT_DOUBLE_EQ(location_.GetRadialVelocity(), -3.5);
}

}  // namespace
