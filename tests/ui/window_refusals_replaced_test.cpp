// What the window holds as refused follows what the list holds, through the real main window:
// a fainter magnitude told as dropped is gone from the star; a value a command sets replaces a
// refused one in every field of its group, with no box after the command's own; a panel the
// window hides lets go of its refusal; Global Notes are taken text by text and keep the
// caption's mark while one is refused; one click that meets a refused value and drops it is
// told in one box; the question asked for refused values alone keeps them on Return.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gaiamagsui.h"
#include "globalnotes.h"
#include "mainlocatedit.h"
#include "newlocation.h"
#include "newstar.h"
#include "refusal_window_fixture.h"
#include "stardataedit.h"
#include "starext2edit.h"
#include "starextraedit.h"
#include "starfluxplus.h"
#include "starlistmodel.h"
#include "starlocatedit.h"
#include "starproxy.h"
#include "systemnamesframe.h"

namespace {

using uitest::BoxAnswers;
using uitest::DroppedText;
using uitest::RefusedText;
using uitest::SavedWithout;
using uitest::WouldBeLost;

const std::string kFainterMessage =
    "The secondary magnitude must be half or less the\r\nbrightness of the overall (Visual) magnitude!";
const std::string kVRange = "The visual magnitude must lie between -41 and +36.";
const std::string kNameWhy = "A name cannot hold \";\": it separates the fields of the names line.";

class WindowRefusalsReplacedTest : public uitest::RefusalWindowTest {
protected:
    const zb::StarInfo& Star(int system, int component = 1) {
        return static_cast<const zb::StarInfo&>(*List().SystemAt(system)->GetStar(component));
    }
    // The field's text as the window shows the list file just written, opened afresh.
    QString ShownAfterReopening(const std::string& file, const std::function<QLineEdit*()>& field, int page,
                                int componentTab = -1) {
        EXPECT_FALSE(form_.isWindowModified());
        uitest::OpenAndShowFirstSystem(form_, boxes_, file);
        ShowPage(page, componentTab);
        return field()->text();
    }
};

void Plain(zb::StarSystem& s) { ASSERT_TRUE(s.GetStar(1)->SetSpectralType("K5V")); }

// The fainter member's 13.5 is too bright under V 13.0 (13.0 + 2.5 log10 2 = 13.753), and under
// the V that Tycho-2 BT 14.0, VT 13.0 give (about VT - 0.09 (BT - VT) = 12.91: 12.91 + 0.753 =
// 13.66). Told as dropped when another system is shown, it is gone: back, the field shows none,
// no activation tells it again, and with V back at 12.5 (where 13.5 would fit) Save writes none,
// without a box.
TEST_F(WindowRefusalsReplacedTest, AFainterMagnitudeToldAsDroppedIsGoneFromTheStar) {
    struct Case {
        const char* what;
        const char* type;
        const char* status;
        bool whiteDwarf;
        bool tycho2;
    };
    for (const Case& c : {Case{"star panel, V typed", "M4V", "Spectroscopic Binary", false, false},
                          Case{"white-dwarf panel, V typed", "DA4", "Double", true, false},
                          Case{"star panel, Tycho-2", "M4V", "Spectroscopic Binary", false, true}}) {
        SCOPED_TRACE(c.what);
        const std::string file =
            OpenSystems({[&c](zb::StarSystem& s) { ASSERT_TRUE(s.GetStar(1)->SetSpectralType(c.type)); }, Plain});
        ShowPage(1, 0);
        TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
        const std::size_t mark = Mark();
        QLineEdit* v = TypeAPairWithAFainter135(c.whiteDwarf, c.status);
        ASSERT_DOUBLE_EQ(Star(1).GetFainterMagnitude(), 13.5);
        ASSERT_TRUE(BoxesSince(mark).empty());

        if (c.tycho2) {
            boxes_.ThenInput(QStringLiteral("14.0 13.0"));
            boxes_.Then(QStringLiteral("Yes"));
            uitest::TriggerAsUser(form_, "Tycho2MagMI");
            QApplication::processEvents();
            // The activation after the command's boxes meets the fainter magnitude.
            AnsweringOneBox([this] { Activate(); });
            EXPECT_GT(Star(1).GetVisualMagnitude(), 12.8);
            EXPECT_LT(Star(1).GetVisualMagnitude(), 12.95);
        } else {
            AnsweringOneBox([&] {
                uitest::TypeOver(v, QStringLiteral("+13000"));
                QTest::keyClick(v, Qt::Key_Tab);
            });
        }
        const std::vector<std::string> told = BoxesSince(mark);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), kFainterMessage);
        const std::size_t beforeLeaving = Mark();

        AnsweringOneBox([this] { form_.ListOfStarSystemsClick(2); });
        EXPECT_EQ(BoxesSince(beforeLeaving),
                  std::vector<std::string>{DroppedText("Secondary Magnitude", "13.5", kFainterMessage)});
        EXPECT_EQ(Star(1).FainterMagnitudeText(), "99.9");

        form_.ListOfStarSystemsClick(1);
        ShowPage(1, 0);
        EXPECT_EQ(frame.SecMagEdit->text(), QStringLiteral("99.9"));
        Activate();
        Activate();
        uitest::TypeOver(v, QStringLiteral("+12500"));
        QTest::keyClick(v, Qt::Key_Tab);
        CtrlS();
        Activate();
        EXPECT_EQ(BoxesSince(beforeLeaving).size(), 1u);
        EXPECT_FALSE(form_.isWindowModified());
        const auto saved = Reread(file);
        const auto& held = static_cast<const zb::StarInfo&>(*saved->SystemAt(1)->GetStar(1));
        EXPECT_DOUBLE_EQ(held.GetVisualMagnitude(), 12.5);
        EXPECT_FALSE(held.HasFainterMagnitude());
        EXPECT_EQ(zbtest::ReadWholeFile(file).find(";13.5;"), std::string::npos);
        EXPECT_TRUE(boxes_.UsedUp());
    }
}

// A value refused in a group of fields, then set by the user's own command: the command's box
// is the only one, every field of the group shows what the list holds (as it shows the saved
// file opened afresh), and Save names nothing. Parallax 250.5 +- 1.2 from Enter Parallax; proper
// motion 100 and 100 mas/yr in RA and Dec: sqrt(100^2 + 100^2) = 141.42 mas/yr at 45 degrees;
// V from Tycho-2 BT 14.0, VT 13.0: about 12.91.
TEST_F(WindowRefusalsReplacedTest, ACommandsValueReplacesARefusedOneInEveryFieldOfItsGroup) {
    struct Case {
        const char* what;
        int page;
        int componentTab;
        std::function<QLineEdit*(TZorbetMainForm&)> refused;
        std::function<QLineEdit*(TZorbetMainForm&)> other;  // the group's other field; none for V alone
        const char* typed;
        std::string firstTelling;
        const char* command;
        const char* input;
        const char* answer;  // the command's last box
        std::string commandsBox;
        std::function<void(const zb::StarSystem&)> stored;
    };
    const auto names = [](TZorbetMainForm& f) -> TMainLocatEditFrame& { return *f.SystemPage->MainLocatEditFrame1; };
    const Case cases[] = {
        {"parallax", 0, -1, [&](TZorbetMainForm& f) { return names(f).PllxEdit; },
         [&](TZorbetMainForm& f) { return names(f).PllxErrEdit; }, "0", "Parallax values are not valid!",
         "MI_EnterParallax", "Walk 250.5 1.2", "OK", "Parallax set!",
         [](const zb::StarSystem& s) {
             EXPECT_DOUBLE_EQ(s.GetLocation()->GetParallax(), 250.5);
             EXPECT_DOUBLE_EQ(s.GetLocation()->GetParallaxError(), 1.2);
         }},
        {"proper motion", 0, -1, [&](TZorbetMainForm& f) { return names(f).PMMagEdit; },
         [&](TZorbetMainForm& f) { return names(f).AngleEdit; }, "99999", "Proper motion values are not valid!",
         "MI_EnterPM", "100 100", "OK", "Proper Motion set.",
         [](const zb::StarSystem& s) {
             EXPECT_NEAR(s.GetLocation()->GetProperMotion(), 141.42, 0.005);
             EXPECT_NEAR(s.GetLocation()->GetPMAngle(), 45.0, 0.005);
         }},
        {"visual magnitude", 1, 0, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->VisualMagEdit; }, nullptr,
         "+95000",
         RefusedText("Visual Mag.", kVRange), "Tycho2MagMI", "14.0 13.0", "Yes", {},
         [](const zb::StarSystem& s) {
             const double v = static_cast<const zb::StarInfo&>(*s.GetStar(1)).GetVisualMagnitude();
             EXPECT_GT(v, 12.8);
             EXPECT_LT(v, 12.95);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Open([](zb::StarSystem& s) {
            ASSERT_TRUE(s.GetLocation()->SetParallax(10.0, 0.5));
            auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
            ASSERT_TRUE(star.SetSpectralType("K2V"));
            ASSERT_TRUE(star.SetVisualMagnitude(11.13));
        });
        ShowPage(c.page, c.componentTab);
        QLineEdit* refused = c.refused(form_);
        const std::size_t mark = Mark();
        AnsweringOneBox([&] {
            uitest::SelectAndType(refused, QString::fromLatin1(c.typed));
            Leave();
        });
        ASSERT_EQ(BoxesSince(mark), std::vector<std::string>{c.firstTelling});

        const std::size_t beforeCommand = Mark();
        boxes_.ThenInput(QString::fromLatin1(c.input));
        boxes_.Then(QString::fromLatin1(c.answer));
        uitest::TriggerAsUser(form_, c.command);
        QApplication::processEvents();
        Activate();
        Activate();
        const std::vector<std::string> told = BoxesSince(beforeCommand);
        if (c.commandsBox.empty()) {
            // Tycho-2's one box is its question.
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find("Do you want to use these magnitudes?"), std::string::npos);
        } else {
            EXPECT_EQ(told, std::vector<std::string>{c.commandsBox});
        }
        const QString shown = refused->text();
        const QString otherShown = c.other ? c.other(form_)->text() : QString();
        CtrlS();
        Activate();
        EXPECT_EQ(BoxesSince(beforeCommand).size(), told.size());
        EXPECT_FALSE(form_.isWindowModified());
        c.stored(*Reread(file)->SystemAt(1));
        EXPECT_EQ(ShownAfterReopening(file, [&] { return c.refused(form_); }, c.page, c.componentTab), shown);
        if (c.other) {
            EXPECT_EQ(c.other(form_)->text(), otherShown);
        }
        EXPECT_TRUE(boxes_.UsedUp());
    }
}

// What reaches a component's record between the window's commit and its showing, as a command's
// or a look-up's value does, replaces a refused value in each frame that keeps one: no box, the
// field shows the record's value, and Save names nothing.
TEST_F(WindowRefusalsReplacedTest, ARecordsNewValueReplacesARefusalInEveryComponentFrame) {
    struct Case {
        const char* what;
        int extraTab;
        std::function<QLineEdit*(TZorbetMainForm&)> field;
        const char* typed;
        std::function<void(zb::StarInfo&)> set;
        std::function<void(const zb::StarInfo&)> stored;
    };
    const Case cases[] = {
        {"Teff", 0, [](TZorbetMainForm& f) { return f.StarFluxTEffFrame->TempEdit; }, "400001",
         [](zb::StarInfo& s) { s.FluxesOrCreate().SetTeff(3120); },
         [](const zb::StarInfo& s) { EXPECT_EQ(s.GetFluxes()->Teff(), 3120); }},
        {"age", 1, [](TZorbetMainForm& f) { return f.StarExtraDataFrame1->AgeEdit; }, "15.5",
         [](zb::StarInfo& s) { ASSERT_TRUE(s.ExtraDataOrCreate().SetAge("5.2", "0.5")); },
         [](const zb::StarInfo& s) { EXPECT_DOUBLE_EQ(s.GetExtraData()->GetAge(), 5.2); }},
        {"Gaia G", 2, [](TZorbetMainForm& f) { return f.GaiaMagsFrame1->GEdit; }, "",
         [](zb::StarInfo& s) { ASSERT_TRUE(s.SetGaiaBand(zb::GaiaDR2Mags::Band::G, 111234, 20)); },
         [](const zb::StarInfo& s) { EXPECT_EQ(s.GetGaiaMags()->G(), 111234); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = Open([](zb::StarSystem& s) {
            auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
            ASSERT_TRUE(star.SetSpectralType("M4V"));
            star.FluxesOrCreate().SetTeff(3050);
            ASSERT_TRUE(star.ExtraDataOrCreate().SetAge("4.6", "1.0"));
            ASSERT_TRUE(star.GaiaMagsOrCreate().FromLine("+12.0000;0.0020;;0.0000;;0.0000"));
        });
        ShowPage(1, 0);
        form_.ExtraStarDataTabs->setCurrentIndex(c.extraTab);
        QApplication::processEvents();
        QLineEdit* field = c.field(form_);
        ASSERT_TRUE(field->isEnabled());
        AnsweringOneBox([&] {
            uitest::TypeIntoField(field, QString::fromLatin1(c.typed));
            Leave();
        });
        const std::size_t mark = Mark();
        form_.CommitEdits();
        c.set(*List().Proxy().CurrentStarAsStar());
        form_.ShowCurrentSystem();
        ShowPage(1, 0);
        form_.ExtraStarDataTabs->setCurrentIndex(c.extraTab);
        QApplication::processEvents();
        Activate();
        const QString shown = field->text();
        CtrlS();
        Activate();
        EXPECT_TRUE(BoxesSince(mark).empty());
        EXPECT_FALSE(form_.isWindowModified());
        c.stored(static_cast<const zb::StarInfo&>(*Reread(file)->SystemAt(1)->GetStar(1)));
        uitest::OpenAndShowFirstSystem(form_, boxes_, file);
        ShowPage(1, 0);
        form_.ExtraStarDataTabs->setCurrentIndex(c.extraTab);
        QApplication::processEvents();
        EXPECT_EQ(c.field(form_)->text(), shown);
        EXPECT_TRUE(boxes_.UsedUp());
    }
}

// A visual magnitude refused on the star panel, then a white dwarf's type: the star panel goes
// out of sight with what it refused, told once as dropped; the white-dwarf panel's V is then
// taken, and Save names nothing.
TEST_F(WindowRefusalsReplacedTest, APanelTheWindowHidesLetsGoOfItsRefusal) {
    const std::string file = Open([](zb::StarSystem& s) {
        auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
        ASSERT_TRUE(star.SetSpectralType("K2V"));
        ASSERT_TRUE(star.SetVisualMagnitude(11.13));
    });
    ShowPage(1, 0);
    TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
    const std::size_t mark = Mark();
    AnsweringOneBox([&] {
        uitest::TypeOver(frame.VisualMagEdit, QStringLiteral("+95000"));
        QTest::keyClick(frame.VisualMagEdit, Qt::Key_Tab);
    });
    const QString refused = frame.VisualMagEdit->text();
    AnsweringOneBox([&] {
        uitest::SelectAndType(frame.SpectralClassEdit, QStringLiteral("DA5"));
        QTest::keyClick(frame.SpectralClassEdit, Qt::Key_Tab);
    });
    ASSERT_EQ(frame.Mode(), TCoreStarDataFrame::PanelMode::WhiteDwarf);
    EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{RefusedText("Visual Mag.", kVRange),
                                                          DroppedText("Visual Mag.", refused.toStdString(), kVRange)}));
    uitest::TypeOver(frame.WDVisMagEdit, QStringLiteral("+07000"));
    QTest::keyClick(frame.WDVisMagEdit, Qt::Key_Tab);
    CtrlS();
    Activate();
    EXPECT_EQ(BoxesSince(mark).size(), 2u);
    EXPECT_FALSE(form_.isWindowModified());
    EXPECT_DOUBLE_EQ(static_cast<const zb::StarInfo&>(*Reread(file)->SystemAt(1)->GetStar(1)).GetVisualMagnitude(),
                     7.0);
    EXPECT_TRUE(boxes_.UsedUp());
}

// Save with Global Notes open takes each header text the list can hold: the author beside a
// refused note is saved, the note named; the caption keeps its mark while the dialog holds the
// refused text, and loses it once that is put right and saved. (File > Save is chosen from the
// menu: the offscreen platform keeps the dialog the active window.)
TEST_F(WindowRefusalsReplacedTest, GlobalNotesAreSavedTextByTextAndARefusedOneKeepsTheMark) {
    const std::string file = Open([](zb::StarSystem&) {});
    Action("ShowGlobalNotes1")->trigger();
    QApplication::processEvents();
    const auto dialogs = form_.findChildren<TFileGlobalNotes*>();
    ASSERT_EQ(dialogs.size(), 1);
    TFileGlobalNotes& notes = *dialogs[0];
    notes.SL_AuthorEdit->setText(QStringLiteral("B. Walker"));
    notes.SL_NotesMemo->setPlainText(QStringLiteral("$#@!#"));
    const std::size_t mark = Mark();
    boxes_.Then(QStringLiteral("OK"));
    Action("Save1")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(BoxesSince(mark),
              std::vector<std::string>{SavedWithout({"Global Notes: " + RefusedText(
                                                         "General Starlist Notes",
                                                         "The text cannot hold \"$#@!#\": the list file writes its "
                                                         "line breaks so.")})});
    EXPECT_EQ(Reread(file)->Author(), "B. Walker");
    EXPECT_EQ(Reread(file)->Notes(), "");
    EXPECT_FALSE(List().IsModified());
    EXPECT_TRUE(form_.isWindowModified());

    notes.SL_NotesMemo->setPlainText(QStringLiteral("Walker's list"));
    Action("Save1")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(BoxesSince(mark).size(), 1u);
    EXPECT_EQ(Reread(file)->Notes(), "Walker's list");
    EXPECT_FALSE(form_.isWindowModified());
    EXPECT_TRUE(notes.close());
    EXPECT_TRUE(boxes_.UsedUp());
}

// A refused value typed and not left, then another system clicked: the press leaves the field
// (its exit meets the value) or the click's commit meets it, and the showing drops it, told in one
// box that says both. The press goes through the window as the platform delivers it.
TEST_F(WindowRefusalsReplacedTest, OneClickThatMeetsAndDropsARefusedValueIsToldInOneBox) {
    struct Case {
        const char* what;
        std::function<QLineEdit*(TZorbetMainForm&)> field;
        const char* typed;
        std::function<std::string(TZorbetMainForm&)> value;
        std::string caption;
        std::string why;
    };
    const auto location = [](TZorbetMainForm& f) -> TMainLocatEditFrame& { return *f.SystemPage->MainLocatEditFrame1; };
    const Case cases[] = {
        {"proper name", [](TZorbetMainForm& f) { return f.SystemPage->ProperSystemName; }, "Zor;betia",
         [](TZorbetMainForm& f) { return f.SystemPage->ProperSystemName->text().toStdString(); }, "Proper Name",
         kNameWhy},
        {"right ascension", [&](TZorbetMainForm& f) { return location(f).RAEdit; }, "250000",
         [&](TZorbetMainForm& f) {
             TMainLocatEditFrame& l = location(f);
             return (l.RAEdit->text() + QLatin1Char(' ') + l.DecEdit->text() + QStringLiteral(" (") +
                     l.EpochPicker->currentText() + QLatin1Char(')'))
                 .toStdString();
         },
         "Right Ascension and Declination", "Right ascension or declination are incorrect!"},
    };
    for (const bool pressed : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (pressed ? ", pressed" : ", chosen"));
            Open([](zb::StarSystem& s) {
                ASSERT_TRUE(s.GetLocation()->SetRADecText(zb::Epoch::J2000, "14 29 42.949", "-62 40 46.16"));
            });
            ShowPage(0);
            QLineEdit* field = c.field(form_);
            if (field->inputMask().isEmpty()) {
                uitest::SelectAndType(field, QString::fromLatin1(c.typed));
            } else {
                uitest::TypeOver(field, QString::fromLatin1(c.typed));
            }
            ASSERT_EQ(QApplication::focusWidget(), field);
            const std::string value = c.value(form_);
            const std::size_t mark = Mark();
            AnsweringOneBox([this, pressed] {
                if (!pressed) {
                    form_.ListOfStarSystemsClick(0);
                    return;
                }
                const QRect sun = form_.ListOfStarSystems->visualRect(form_.ListModel().index(0));
                QWidget* viewport = form_.ListOfStarSystems->viewport();
                QTest::mouseClick(form_.windowHandle(), Qt::LeftButton, {}, viewport->mapTo(&form_, sun.center()));
            });
            EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{DroppedText(c.caption, value, c.why)});
            EXPECT_TRUE(List().Proxy().System()->IsSun());
            EXPECT_FALSE(form_.isWindowModified());
            EXPECT_TRUE(boxes_.UsedUp());
        }
    }
}

// New, Open and closing with only refused values unsaved ask Discard / Cancel; Return chooses
// Cancel, which keeps the list, the window and what the field holds.
TEST_F(WindowRefusalsReplacedTest, ReturnAtTheQuestionForRefusedValuesAloneKeepsThem) {
    for (const char* command : {"New1", "Open1", "close"}) {
        SCOPED_TRACE(command);
        const std::string file = Open([](zb::StarSystem& s) { ASSERT_TRUE(s.GetNames()->SetProperName("Kept")); });
        ShowPage(0);
        AnsweringOneBox([this] {
            uitest::SelectAndType(form_.SystemPage->ProperSystemName, QStringLiteral("Zor;betia"));
            Leave();
        });
        ASSERT_FALSE(List().IsModified());
        const std::size_t mark = Mark();
        boxes_.Then(BoxAnswers::kReturn);
        if (std::string(command) == "close") {
            EXPECT_FALSE(form_.close());
        } else {
            Action(command)->trigger();
        }
        QApplication::processEvents();
        Activate();
        EXPECT_EQ(BoxesSince(mark),
                  std::vector<std::string>{WouldBeLost({"Names page: " + RefusedText("Proper Name", kNameWhy)})});
        EXPECT_TRUE(form_.isVisible());
        EXPECT_EQ(List().FileName(), file);
        if (List().SystemCount() < 2) {
            ADD_FAILURE() << "the list went";
            continue;
        }
        EXPECT_EQ(List().SystemAt(1)->GetNames()->ProperName(), "Kept");
        EXPECT_EQ(form_.SystemPage->ProperSystemName->text(), QStringLiteral("Zor;betia"));
        EXPECT_TRUE(form_.isWindowModified());
        EXPECT_TRUE(boxes_.UsedUp());
        // Put right, so that the next list opens without a word.
        uitest::SelectAndType(form_.SystemPage->ProperSystemName, QStringLiteral("Zorbetia"));
        Leave();
        Action("Save1")->trigger();
        QApplication::processEvents();
    }
}

}  // namespace
