// The star location frame: showing a component's Location, saving the position and the parallax
// when their fields are left or the frame is clicked, the silent save-all, the popup menu.
#include "starlocatedit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

#include "frame_test_helpers.h"
#include "newlocation.h"
#include "test_doubles.h"

namespace {

using Shown = std::vector<std::string>;
using Text = zbtest::ScriptedPrompter::Text;

using uitest::CaptionPrompter;

// Alpha Centauri B as a list might hold it (SIMBAD J2000 position, rounded parallax); realistic
// values that the texts show exactly.
zb::Location AlphaCenB() {
    zb::Location at;
    EXPECT_TRUE(at.FromLine("J2000;14 39 35.063;-60 50 13.76;747.100;1.200;False;;3724.00;281.30;Hip;False;-20.60"));
    return at;
}

class StarLocatTest : public ::testing::Test {
protected:
    StarLocatTest() {
        frame_ = new TStarLocatFrame(prompter_, &window_);
        frame_->SetParallaxChangedHandler([this] { ++parallaxCalls_; });
        outside_ = uitest::ShowWithOutsideEdit(window_, frame_);
    }
    // The Locations die before the window, whose closing takes the focus out of the fields.
    ~StarLocatTest() override { frame_->SetLocation(nullptr); }
    // Types over a masked field from its first position.
    static void TypeOver(QLineEdit* edit, const QString& text) { uitest::TypeOver(edit, text); }
    static void FocusTo(QWidget* widget) { uitest::FocusTo(widget); }
    // A click on the group box's own background, below its fields.
    void ClickBox() { QTest::mouseClick(frame_->StarLocatGB, Qt::LeftButton, {}, QPoint(3, frame_->StarLocatGB->height() - 3)); }

    CaptionPrompter prompter_;
    QWidget window_;
    TStarLocatFrame* frame_;
    QLineEdit* outside_;
    zb::Location location_ = AlphaCenB();
    int parallaxCalls_ = 0;
};

// A command changes the component's Location behind the frame; the main window's commit
// writes only what the user typed, so the change stays.
TEST_F(StarLocatTest, SaveAllKeepsWhatChangedBehindTheFrame) {
    struct Case {
        const char* name;
        std::function<void(zb::Location&)> change;
    };
    const Case cases[] = {
        {"position", [](zb::Location& at) { at.SetRADecText(zb::Epoch::J2015_5, "14 39 35.500", "-60 50 14.00"); }},
        {"epoch", [](zb::Location& at) { at.SetRADecText(zb::Epoch::J2015_5, at.GetRAText(), at.GetDecText()); }},
        {"parallax", [](zb::Location& at) { at.SetParallax(743.0, 0.3); }},
    };
    for (const Case& c : cases) {
        location_ = AlphaCenB();
        ASSERT_TRUE(frame_->SetLocation(&location_));
        c.change(location_);
        const zb::Location expected = location_;
        frame_->SaveAll();
        EXPECT_EQ(location_, expected) << c.name;
    }
    EXPECT_EQ(parallaxCalls_, 0);
}

TEST_F(StarLocatTest, ControlsCarryTheirNamesAndCaptions) {
    EXPECT_EQ(frame_->StarLocatGB->title(), QStringLiteral("Star Location"));
    const std::pair<QObject*, const char*> named[] = {
        {frame_->StarLocatGB, "StarLocatGB"}, {frame_->SmallLocatMenu, "SmallLocatMenu"},
        {frame_->EpochPicker, "EpochPicker"}, {frame_->RAEdit, "RAEdit"},
        {frame_->DecEdit, "DecEdit"},         {frame_->ParallaxEdit, "ParallaxEdit"},
        {frame_->PErrorEdit, "PErrorEdit"},
    };
    for (const auto& [object, name] : named) EXPECT_EQ(object->objectName(), QLatin1String(name));
    const std::pair<QAction*, const char*> items[] = {
        {frame_->EnterDegPosMI, "Enter Position in Degrees..."}, {frame_->EnterPllxSourceMI, "Enter Parallax Source..."},
        {frame_->EnterMPCompMI, "Enter Proper Motion..."},       {frame_->ShowPllSrcMI, "Show Parallax Source..."},
        {frame_->ShowPMMi, "Show Proper Motion..."},
    };
    for (const auto& [item, caption] : items) EXPECT_EQ(item->text(), QLatin1String(caption));
    EXPECT_EQ(frame_->EpochPicker->count(), 8);
    EXPECT_EQ(frame_->EpochPicker->itemText(7), QStringLiteral("J1991.25"));
}

TEST_F(StarLocatTest, BlankWithoutALocationAndShownWithOne) {
    auto expectBlank = [this] {
        EXPECT_EQ(frame_->EpochPicker->currentIndex(), 2);
        EXPECT_EQ(frame_->RAEdit->displayText(), QStringLiteral("00 00 00.000"));
        EXPECT_EQ(frame_->DecEdit->displayText(), QStringLiteral("+00 00 00.00"));
        EXPECT_EQ(frame_->ParallaxEdit->displayText(), QStringLiteral(" 00.000"));
        EXPECT_EQ(frame_->PErrorEdit->displayText(), QStringLiteral(" 00.000"));
        EXPECT_FALSE(frame_->RAEdit->isEnabled());
        EXPECT_FALSE(frame_->ParallaxEdit->isEnabled());
    };
    expectBlank();
    EXPECT_FALSE(frame_->ShowLocation());
    // Without a Location every save answers false and shows nothing.
    EXPECT_FALSE(frame_->SaveAll());
    EXPECT_FALSE(frame_->SaveRightAscension());
    EXPECT_FALSE(frame_->SaveDeclination());
    EXPECT_FALSE(frame_->SaveParallax());
    EXPECT_TRUE(prompter_.Shown().empty());

    ASSERT_TRUE(frame_->SetLocation(&location_));
    EXPECT_TRUE(frame_->RAEdit->isEnabled());
    EXPECT_EQ(frame_->RAEdit->text(), QStringLiteral("14 39 35.063"));
    EXPECT_EQ(frame_->DecEdit->text(), QStringLiteral("-60 50 13.76"));
    EXPECT_EQ(frame_->ParallaxEdit->displayText(), QStringLiteral("747.100"));
    EXPECT_EQ(frame_->PErrorEdit->displayText(), QStringLiteral(" 01.200"));
    EXPECT_TRUE(frame_->SetLocation(nullptr));
    expectBlank();
}

TEST_F(StarLocatTest, ACopiedParallaxIsRedUntilTheParallaxIsLeft) {
    zb::Location copied(location_, true);
    ASSERT_TRUE(frame_->SetLocation(&copied));
    const QColor defaultText = QLineEdit().palette().color(QPalette::Text);
    EXPECT_EQ(frame_->ParallaxEdit->palette().color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(frame_->PErrorEdit->palette().color(QPalette::Text), QColor(Qt::red));
    // A commit does not take the copied parallax over as the component's own.
    EXPECT_TRUE(frame_->SaveAll());
    EXPECT_TRUE(copied.IsCopiedFromSystem());
    EXPECT_EQ(parallaxCalls_, 0);
    // Leaving the parallax edit, even unchanged, makes the parallax the component's own.
    FocusTo(frame_->ParallaxEdit);
    FocusTo(frame_->RAEdit);
    EXPECT_FALSE(copied.IsCopiedFromSystem());
    EXPECT_EQ(parallaxCalls_, 1);
    EXPECT_EQ(frame_->ParallaxEdit->palette().color(QPalette::Text), defaultText);
    EXPECT_EQ(frame_->PErrorEdit->palette().color(QPalette::Text), defaultText);
}

TEST_F(StarLocatTest, LeavingThePositionSavesItOrReportsWhichPartIsBad) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->RAEdit, QStringLiteral("143936"));
    FocusTo(frame_->DecEdit);
    EXPECT_EQ(location_.GetRAText(), "14 39 36.063");
    TypeOver(frame_->DecEdit, QStringLiteral("-6150"));
    FocusTo(frame_->RAEdit);
    EXPECT_EQ(location_.GetDecText(), "-61 50 13.76");
    EXPECT_TRUE(prompter_.Shown().empty());

    const zb::Location before = location_;
    TypeOver(frame_->RAEdit, QStringLiteral("25"));  // 25 hours
    FocusTo(frame_->DecEdit);
    EXPECT_EQ(prompter_.Shown(), Shown{"Right Ascension is invalid!"});
    EXPECT_EQ(frame_->RAEdit->text(), QStringLiteral("25 39 36.063"));
    frame_->ShowLocation();
    TypeOver(frame_->DecEdit, QStringLiteral("+91"));  // 91 degrees
    FocusTo(frame_->RAEdit);
    EXPECT_EQ(prompter_.Shown(), (Shown{"Right Ascension is invalid!", "Declination is invalid!"}));
    EXPECT_EQ(location_, before);
}

// The declination save answers whether it saved: true for a declination taken, false for one
// beyond the pole, which leaves the old declination.
TEST_F(StarLocatTest, TheDeclinationSaveAnswersItsResult) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->DecEdit, QStringLiteral("-5907"));
    EXPECT_TRUE(frame_->SaveDeclination());
    EXPECT_EQ(location_.GetDecText(), "-59 07 13.76");
    TypeOver(frame_->DecEdit, QStringLiteral("+9001"));  // beyond the pole
    EXPECT_FALSE(frame_->SaveDeclination());
    EXPECT_EQ(location_.GetDecText(), "-59 07 13.76");
}

// A component parallax typed before a menu command (the main window's commit) reaches the
// model; a bad one beside a good position is told once and stays in its field, the position kept.
TEST_F(StarLocatTest, ATypedParallaxIsSavedByTheCommitsSaveAll) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->ParallaxEdit, QStringLiteral("750250"));
    EXPECT_TRUE(frame_->SaveAll());
    EXPECT_DOUBLE_EQ(location_.GetParallax(), 750.25);
    EXPECT_EQ(parallaxCalls_, 1);
    EXPECT_TRUE(prompter_.Shown().empty());

    // A bad parallax beside a good position: the position is kept, the answer is false.
    TypeOver(frame_->RAEdit, QStringLiteral("1440"));
    frame_->ParallaxEdit->setCursorPosition(0);
    QTest::keyClicks(frame_->ParallaxEdit, QStringLiteral("000000"));
    EXPECT_FALSE(frame_->SaveAll());
    EXPECT_EQ(location_.GetRAText(), "14 40 35.063");
    EXPECT_DOUBLE_EQ(location_.GetParallax(), 750.25);
    EXPECT_EQ(prompter_.Shown(), Shown{"Parallax is invalid!"});
    EXPECT_EQ(frame_->ParallaxEdit->text(), QStringLiteral("000.000"));
    // The same value met again, and the frame shown again, tell nothing more.
    EXPECT_FALSE(frame_->SaveAll());
    frame_->ShowLocation();
    EXPECT_EQ(frame_->ParallaxEdit->text(), QStringLiteral("000.000"));
    EXPECT_EQ(prompter_.Shown().size(), 1u);
}

TEST_F(StarLocatTest, ClickingTheFrameSavesPositionAndTypedParallax) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    TypeOver(frame_->ParallaxEdit, QStringLiteral("740"));  // 740.100
    ClickBox();
    EXPECT_DOUBLE_EQ(location_.GetParallax(), 740.1);
    TypeOver(frame_->RAEdit, QStringLiteral("25"));
    ClickBox();
    EXPECT_EQ(prompter_.Shown(), Shown{"Right Ascension is invalid!"});
}

// A Gaia DR2 parallax is uncertain as the list file has it, above 0.9 mas, not from 4 mas.
TEST_F(StarLocatTest, AGaiaDR2ParallaxIsUncertainAsTheListFileHasIt) {
    location_.SetParallaxSource("Gaia DR2");
    ASSERT_TRUE(frame_->SetLocation(&location_));
    struct Case {
        const char* error;  // typed into the error field from its first digit
        bool uncertain;
    };
    const Case cases[] = {{"000500", false}, {"000750", false}, {"000900", false},
                          {"000950", true},  {"003999", true},  {"004000", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TypeOver(frame_->PErrorEdit, QString::fromLatin1(c.error));
        FocusTo(frame_->ParallaxEdit);
        EXPECT_EQ(location_.IsUncertain(), c.uncertain);
        zb::Location reopened;
        ASSERT_TRUE(reopened.FromLine(location_.ToLine()));
        EXPECT_EQ(reopened.IsUncertain(), location_.IsUncertain());
    }
}

TEST_F(StarLocatTest, TheParallaxErrorDecidesTheUncertainFlag) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    struct Case {
        const char* error;  // typed into the error field from its first digit
        bool uncertain;
    };
    // 4.0 mas and more is uncertain.
    const Case cases[] = {{"004000", true}, {"003999", false}, {"012500", true}, {"000000", false}};
    for (const Case& c : cases) {
        TypeOver(frame_->PErrorEdit, QString::fromLatin1(c.error));
        FocusTo(frame_->ParallaxEdit);
        EXPECT_EQ(location_.IsUncertain(), c.uncertain) << c.error;
    }
    TypeOver(frame_->ParallaxEdit, QStringLiteral("000000"));
    FocusTo(frame_->PErrorEdit);
    EXPECT_EQ(prompter_.Shown(), Shown{"Parallax is invalid!"});
}

TEST_F(StarLocatTest, MenuItemsFollowTheLocation) {
    frame_->SmallLocatMenu->aboutToShow();
    for (QAction* item : frame_->SmallLocatMenu->actions()) EXPECT_FALSE(item->isEnabled());
    zb::Location copied(location_, true);
    ASSERT_TRUE(frame_->SetLocation(&copied));
    frame_->SmallLocatMenu->aboutToShow();
    EXPECT_TRUE(frame_->EnterDegPosMI->isEnabled());
    EXPECT_TRUE(frame_->ShowPllSrcMI->isEnabled());
    EXPECT_TRUE(frame_->ShowPMMi->isEnabled());
    EXPECT_FALSE(frame_->EnterPllxSourceMI->isEnabled());
    EXPECT_FALSE(frame_->EnterMPCompMI->isEnabled());
    ASSERT_TRUE(frame_->SetLocation(&location_));
    frame_->SmallLocatMenu->aboutToShow();
    for (QAction* item : frame_->SmallLocatMenu->actions()) EXPECT_TRUE(item->isEnabled());
}

TEST_F(StarLocatTest, ProperMotionFromItsComponents) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    prompter_.Then(Text{"0 -5"});
    frame_->EnterMPCompMI->trigger();
    // Straight south: 5 mas/yr at 180 degrees.
    EXPECT_DOUBLE_EQ(location_.GetProperMotion(), 5.0);
    EXPECT_DOUBLE_EQ(location_.GetPMAngle(), 180.0);
    EXPECT_EQ(prompter_.captions, std::vector<std::string>{"PM Entry"});
    EXPECT_EQ(prompter_.Shown(),
              (Shown{"Enter RA and Dec Proper Motions components (in\r\nmilli-arcsec, separated by a space) below:",
                     "Proper Motion set."}));
    frame_->ShowPMMi->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Proper Motion: 5.0 mas/yr at 180.0\u00b0");

    // 3 east and 4 north: a 3-4-5 triangle, angle atan2(3, 4) = 36.8699 degrees east of north.
    prompter_.Then(Text{" 3   4 "});
    frame_->EnterMPCompMI->trigger();
    EXPECT_DOUBLE_EQ(location_.GetProperMotion(), 5.0);
    EXPECT_NEAR(location_.GetPMAngle(), 36.8699, 1e-4);
    frame_->ShowPMMi->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Proper Motion: 5.0 mas/yr at 36.9\u00b0");

    const zb::Location before = location_;
    // One number, a word, a motion above 99000 mas/yr, numbers too large to combine.
    for (const char* answer : {"12", "12 north", "99001 0", "1e300 1e300"}) {
        prompter_.Then(Text{answer});
        frame_->EnterMPCompMI->trigger();
        ASSERT_FALSE(prompter_.Shown().empty());
        EXPECT_EQ(prompter_.Shown().back(), "Proper Motion not set!") << answer;
        EXPECT_EQ(location_, before) << answer;
    }
}

TEST_F(StarLocatTest, ParallaxSourceEntry) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    frame_->ShowPllSrcMI->trigger();
    EXPECT_EQ(prompter_.Shown(), Shown{"Parallax Source: Hip"});
    prompter_.Then(Text{"  Gaia DR2  "});
    frame_->EnterPllxSourceMI->trigger();
    EXPECT_EQ(location_.ParallaxSource(), "Gaia DR2");
    EXPECT_EQ(prompter_.captions, std::vector<std::string>{"Source Entry"});
    EXPECT_EQ(prompter_.defaults, std::vector<std::string>{"Hip"});
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Enter the Parallax Source below:");
    prompter_.Then(Text{"   "});
    frame_->EnterPllxSourceMI->trigger();
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back(), "Empty source not accepted.");
    EXPECT_EQ(location_.ParallaxSource(), "Gaia DR2");
}

TEST_F(StarLocatTest, PositionInDegrees) {
    ASSERT_TRUE(frame_->SetLocation(&location_));
    // 219.896 / 15 = 14.659733.. h: 14 h, 0.659733.. x 60 = 39.584 m, 0.584 x 60 = 35.04 s.
    // 60.8371: 60 deg, 0.8371 x 60 = 50.226', 0.226 x 60 = 13.56".
    prompter_.Then(Text{"219.896 -60.8371"});
    frame_->EnterDegPosMI->trigger();
    EXPECT_EQ(location_.GetRAText(), "14 39 35.040");
    EXPECT_EQ(location_.GetDecText(), "-60 50 13.56");
    EXPECT_EQ(frame_->RAEdit->text(), QStringLiteral("14 39 35.040"));
    EXPECT_EQ(frame_->DecEdit->text(), QStringLiteral("-60 50 13.56"));
    EXPECT_EQ(prompter_.captions, std::vector<std::string>{"Position Entry"});
    EXPECT_EQ(prompter_.Shown(),
              (Shown{"Enter RA and Dec (in degrees, separated by a space) below:", "Position set."}));
    for (const char* answer : {"219.896", "219.9 -60.8 5"}) {
        prompter_.Then(Text{answer});
        frame_->EnterDegPosMI->trigger();
        ASSERT_FALSE(prompter_.Shown().empty());
        EXPECT_EQ(prompter_.Shown().back(), "Position not set!") << answer;
        EXPECT_EQ(location_.GetRAText(), "14 39 35.040") << answer;
        EXPECT_EQ(location_.GetDecText(), "-60 50 13.56") << answer;
    }
}

// A position typed that reads as the one shown, a digit short, writes nothing: the stored one,
// finer than its texts, is not rounded to them.
TEST_F(StarLocatTest, ThePositionShownTypedAgainWritesNothing) {
    ASSERT_TRUE(location_.SetRADecText(zb::Epoch::J2000, "14 39 35.0604", "-60 50 13.76"));
    const zb::Location before = location_;
    ASSERT_TRUE(frame_->SetLocation(&location_));
    ASSERT_EQ(frame_->RAEdit->text(), QStringLiteral("14 39 35.060"));
    TypeOver(frame_->RAEdit, QStringLiteral("143935060"));
    QTest::keyClick(frame_->RAEdit, Qt::Key_Backspace);  // "14 39 35.06", the last digit blank
    ASSERT_NE(frame_->RAEdit->text(), QStringLiteral("14 39 35.060"));
    FocusTo(frame_->DecEdit);
    EXPECT_TRUE(prompter_.Shown().empty());
    EXPECT_EQ(location_, before);
    EXPECT_EQ(location_.RASeconds(), 35.0604);
}

}  // namespace
