// Values the list refuses, through the real main window and its boxes: each is told once when it
// is first met and once when it is dropped, never again because a box closed, the window was
// activated or the same system was shown again; a typed position the location frames refuse is
// kept and told like a refused text; Save writes everything else and names what it could not,
// the caption keeping its mark; New, Open and closing let the user go back to it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit_page_memos.h"
#include "globalnotes.h"
#include "mainlocatedit.h"
#include "newlocation.h"
#include "newstar.h"
#include "refusal_window_fixture.h"
#include "stardataedit.h"
#include "starlocatedit.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"

namespace {

using uitest::DroppedText;
using uitest::RefusedText;
using uitest::SavedWithout;
using uitest::WouldBeLost;

const std::string kFainterMessage =
    "The secondary magnitude must be half or less the\r\nbrightness of the overall (Visual) magnitude!";
constexpr const char* kTypeWhy = "A spectral type cannot hold \";\": it separates the fields of the star's header line.";
constexpr const char* kMarkerWhy = "The text cannot hold \"$#@!#\": the list file writes its line breaks so.";
constexpr const char* kSystemLineWhy = "The text cannot hold \";\": it separates the fields of the system's lines.";

class WindowRefusedValuesTest : public uitest::RefusalWindowTest {};

// V of the system's first star.
double FirstV(const zb::StarSystem& s) { return static_cast<const zb::StarInfo&>(*s.GetStar(1)).GetVisualMagnitude(); }

// The issue's sequence on a star of no V: V +12.500, the binary status picked, fainter 13.5 (taken),
// then V +13.000, under which 13.5 is too bright (13.0 + 2.5 log10 2 = 13.753 > 13.5): told once.
// Then the activation its box's end brings, Position > Enter Parallax... cancelled, a switch to
// another window and back, and Tools > Enter Tycho-2 Magnitudes... "14.0 13.0" answered Yes (its V
// of about 12.9 leaves 13.5 too bright still): nothing more. Ctrl+S with a ";" spectral type typed
// and not left: one box naming both. The Sun shown: one box telling both dropped.
TEST_F(WindowRefusedValuesTest, ARefusedValueIsToldOnceThroughBoxesActivationsCommandsAndASwitchAway) {
    struct Case {
        const char* what;
        const char* type;
        const char* status;
        bool whiteDwarf;
    };
    for (const Case& c : {Case{"star panel", "M4V", "Spectroscopic Binary", false},
                          Case{"white-dwarf panel", "DA4", "Double", true}}) {
        SCOPED_TRACE(c.what);
        const std::string file = Open([&c](zb::StarSystem& s) { ASSERT_TRUE(s.GetStar(1)->SetSpectralType(c.type)); });
        ShowPage(1, 0);
        TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
        const std::size_t mark = Mark();

        QLineEdit* v = TypeAPairWithAFainter135(c.whiteDwarf, c.status);
        const auto& star = static_cast<const zb::StarInfo&>(*List().SystemAt(1)->GetStar(1));
        ASSERT_DOUBLE_EQ(star.GetFainterMagnitude(), 13.5);
        ASSERT_TRUE(BoxesSince(mark).empty());

        AnsweringOneBox([&] {
            uitest::TypeOver(v, QStringLiteral("+13000"));
            QTest::keyClick(v, Qt::Key_Tab);
        });
        ASSERT_DOUBLE_EQ(star.GetVisualMagnitude(), 13.0);
        EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{kFainterMessage});

        // A command's box cancelled, and its end's activation.
        boxes_.ThenInput(uitest::BoxAnswers::kReject);
        uitest::TriggerAsUser(form_, "MI_EnterParallax");
        QApplication::processEvents();
        Activate();
        Activate();
        // Another window, then this one again.
        {
            QWidget other;
            other.show();
            other.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
            form_.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
            QApplication::processEvents();
        }
        Activate();
        // A command that changes V and leaves the same fainter value refused.
        boxes_.ThenInput(QStringLiteral("14.0 13.0"));
        boxes_.Then(QStringLiteral("Yes"));
        uitest::TriggerAsUser(form_, "Tycho2MagMI");
        QApplication::processEvents();
        Activate();
        EXPECT_LT(star.GetVisualMagnitude(), 13.0);
        EXPECT_GT(star.GetVisualMagnitude() + 0.753, 13.5);
        EXPECT_EQ(frame.SecMagEdit->text(), QStringLiteral("13.5"));
        std::vector<std::string> told = BoxesSince(mark);
        ASSERT_EQ(told.size(), 2u);  // the fainter message, then the Tycho-2 question
        EXPECT_EQ(told[0], kFainterMessage);
        EXPECT_NE(told[1].find("Do you want to use these magnitudes?"), std::string::npos);

        // Ctrl+S with a refused type typed and not left: one box naming each once.
        uitest::SelectAndType(frame.SpectralClassEdit, QStringLiteral("M4;V"));
        boxes_.Then(QStringLiteral("OK"));
        CtrlS();
        Activate();
        told = BoxesSince(mark);
        ASSERT_EQ(told.size(), 3u);
        EXPECT_EQ(told[2], SavedWithout({"Components page, Star 1: " + RefusedText("Secondary Magnitude", kFainterMessage),
                                         "Components page, Star 1: " + RefusedText("Spectral Class", kTypeWhy)}));
        EXPECT_TRUE(form_.isWindowModified());
        EXPECT_DOUBLE_EQ(FirstV(*Reread(file)->SystemAt(1)), star.GetVisualMagnitude());

        // The Sun: both told as dropped, in one box.
        AnsweringOneBox([this] { form_.ListOfStarSystemsClick(0); });
        told = BoxesSince(mark);
        ASSERT_EQ(told.size(), 4u);
        EXPECT_EQ(told[3], DroppedText("Secondary Magnitude", "13.5", kFainterMessage) + "\r\n\r\n" +
                               DroppedText("Spectral Class", "M4;V", kTypeWhy));
        EXPECT_FALSE(form_.isWindowModified());
        EXPECT_TRUE(boxes_.UsedUp());
    }
}

// A right ascension of 25 hours typed into the system's location, or a component's own, and not
// left: Ctrl+S writes the list and names it; closing asks, and Cancel keeps it; the activation
// that comes when the user returns from another window tells a half-typed one once. The field
// keeps what was typed, the caption its mark, and the file the old position.
TEST_F(WindowRefusedValuesTest, ARefusedPositionTypedAndNotLeftIsToldKeptAndNeverShownAsSaved) {
    struct Frame {
        const char* what;
        int page;
        int componentTab;
        std::function<QLineEdit*(TZorbetMainForm&)> ra;
        std::function<std::string(const zb::StarSystem&)> savedRA;
        std::string place;
        std::string caption;
        std::string why;
    };
    const Frame frames[] = {
        {"the system's location", 0, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainLocatEditFrame1->RAEdit; },
         [](const zb::StarSystem& s) { return s.GetLocation()->GetRAText(); }, "Names page",
         "Right Ascension and Declination", "Right ascension or declination are incorrect!"},
        {"a component's own location", 1, 1, [](TZorbetMainForm& f) { return f.StarLocatFrame1->RAEdit; },
         [](const zb::StarSystem& s) { return s.GetStar(2)->GetLocation()->GetRAText(); },
         "Components page, Star 2, Extra Data", "Right Asc. and Decl.", "Right Ascension is invalid!"},
    };
    enum class Way { Save, Close, Activation };
    const auto make = [](zb::StarSystem& s) {
        ASSERT_TRUE(s.GetLocation()->SetRADecText(zb::Epoch::J2000, "14 29 42.949", "-62 40 46.16"));
        zb::StarInfo& second = s.AddStar();
        ASSERT_TRUE(second.SetSpectralType("M5V"));
        ASSERT_TRUE(second.SetLocationCopy(s.GetLocation(), false));
        ASSERT_TRUE(second.GetLocation()->SetRADecText(zb::Epoch::J2000, "14 29 43.000", "-62 40 46.00"));
    };
    for (const Frame& f : frames) {
        for (const Way way : {Way::Save, Way::Close, Way::Activation}) {
            SCOPED_TRACE(std::string(f.what) + " " + std::to_string(static_cast<int>(way)));
            if (!form_.isVisible()) {
                ASSERT_TRUE(uitest::ShowExposed(form_));
            }
            const std::string file = Open(make);
            const std::string oldRA = f.savedRA(*List().SystemAt(1));
            ShowPage(f.page, f.componentTab);
            QLineEdit* ra = f.ra(form_);
            ASSERT_TRUE(ra->isEnabled());
            const std::string named = f.place + ": " + RefusedText(f.caption, f.why);
            const std::size_t mark = Mark();
            std::vector<std::string> expected;
            // Hours 25; or hours and minutes alone, the rest of the field erased.
            if (way == Way::Activation) {
                uitest::SelectAndType(ra, QStringLiteral("2107"));
            } else {
                uitest::TypeOver(ra, QStringLiteral("250000"));
            }
            ASSERT_EQ(QApplication::focusWidget(), ra);
            const QString typed = ra->text();
            switch (way) {
                case Way::Save:
                    boxes_.Then(QStringLiteral("OK"));
                    CtrlS();
                    expected = {SavedWithout({named})};
                    break;
                case Way::Close:
                    boxes_.Then(QStringLiteral("Cancel"));
                    EXPECT_FALSE(form_.close());
                    QApplication::processEvents();
                    expected = {WouldBeLost({named})};
                    break;
                case Way::Activation:
                    // Another window takes the focus without leaving the field; back, the
                    // activation's commit meets the half-typed position.
                    {
                        QWidget other;
                        other.show();
                        other.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
                        boxes_.Then(QStringLiteral("OK"));
                        form_.activateWindow();
                        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
                        Activate();
                    }
                    expected = {f.why};
                    break;
            }
            Activate();
            Activate();
            form_.ShowCurrentSystem();
            EXPECT_EQ(BoxesSince(mark), expected);
            EXPECT_EQ(ra->text(), typed);
            EXPECT_TRUE(form_.isWindowModified());
            EXPECT_TRUE(form_.isVisible());
            EXPECT_EQ(f.savedRA(*Reread(file)->SystemAt(1)), oldRA);
            EXPECT_TRUE(boxes_.UsedUp());
            // Put right, so that the next list opens without a word.
            uitest::TypeOver(ra, QStringLiteral("143000"));
            Leave();
            EXPECT_EQ(BoxesSince(mark), expected);
        }
    }
}

// Proxima's radial velocity typed and left, then "Federation; Core" typed into another system's
// Political Status and Ctrl+S: the file holds the velocity, the box names Political Status on its
// page, the caption keeps its mark. Closing with nothing else unsaved asks Discard / Cancel, and
// with another change the save question names it too; Cancel keeps the window and the text.
TEST_F(WindowRefusedValuesTest, SaveWritesTheRestAndNamesWhatItCouldNot) {
    const std::string file = OpenSystems({[](zb::StarSystem& s) { ASSERT_TRUE(s.SetMainName("Proxima")); },
                                          [](zb::StarSystem& s) { ASSERT_TRUE(s.SetMainName("Walker")); }});
    ShowPage(0);
    uitest::SelectAndType(form_.SystemPage->MainLocatEditFrame1->RadialVEdit, QStringLiteral("-21.7"));
    Leave();
    ASSERT_DOUBLE_EQ(List().SystemAt(1)->GetLocation()->GetRadialVelocity(), -21.7);
    form_.ListOfStarSystemsClick(2);
    ShowPage(2);
    const std::size_t mark = Mark();
    uitest::TypeIntoField(form_.FictionPage->PoliticalStatusMemo, QStringLiteral("Federation; Core"));
    boxes_.Then(QStringLiteral("OK"));
    CtrlS();
    Activate();
    const std::string named = "Fiction page: " + RefusedText("Political Status", kSystemLineWhy);
    EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{SavedWithout({named})});
    EXPECT_DOUBLE_EQ(Reread(file)->SystemAt(1)->GetLocation()->GetRadialVelocity(), -21.7);
    EXPECT_FALSE(List().IsModified());
    EXPECT_TRUE(form_.isWindowModified());

    // Closing with only the refused text unsaved.
    boxes_.Then(QStringLiteral("Cancel"));
    EXPECT_FALSE(form_.close());
    Activate();
    EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{SavedWithout({named}), WouldBeLost({named})}));
    // With another change too.
    uitest::SelectAndType(form_.FictionPage->FictionalNamesEdit, QStringLiteral("Walker's Worlds"));
    Leave();
    ASSERT_TRUE(List().IsModified());
    boxes_.Then(QStringLiteral("Cancel"));
    EXPECT_FALSE(form_.close());
    EXPECT_EQ(BoxesSince(mark),
              (std::vector<std::string>{SavedWithout({named}), WouldBeLost({named}),
                                        "Do you want to save the changes to the star list?\r\n\r\n" +
                                            WouldBeLost({named})}));
    Activate();
    EXPECT_EQ(form_.FictionPage->PoliticalStatusMemo->toPlainText(), QStringLiteral("Federation; Core"));
    EXPECT_EQ(BoxesSince(mark).size(), 3u);
    // Discarded: the window goes without another word.
    boxes_.Then(QStringLiteral("Discard"));
    EXPECT_TRUE(form_.close());
    EXPECT_EQ(BoxesSince(mark).size(), 4u);
    EXPECT_TRUE(boxes_.UsedUp());
}

// A visual magnitude the star refuses (out of -41..+36, or no number) on the star and white-dwarf
// panels: told when left, kept in its field under a marked caption, named by Save, which writes
// the old V; told as dropped when the Sun is shown.
TEST_F(WindowRefusedValuesTest, ARefusedVisualMagnitudeIsToldKeptAndNamedBySave) {
    const std::string range = "The visual magnitude must lie between -41 and +36.";
    const std::string notANumber = "The visual magnitude is not a number.";
    struct Case {
        const char* typed;
        std::string why;
    };
    const Case cases[] = {{"+95000", range}, {"", notANumber}, {"+53", range}};
    for (const bool whiteDwarf : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(whiteDwarf ? "white dwarf " : "star ") + c.typed);
            const std::string file = Open([whiteDwarf](zb::StarSystem& s) {
                auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
                ASSERT_TRUE(star.SetSpectralType(whiteDwarf ? "DA4" : "M4V"));
                ASSERT_TRUE(star.SetVisualMagnitude(11.13));
            });
            ShowPage(1, 0);
            TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
            QLineEdit* v = whiteDwarf ? frame.WDVisMagEdit : frame.VisualMagEdit;
            const std::size_t mark = Mark();
            AnsweringOneBox([&] {
                if (*c.typed == '\0') {
                    uitest::SelectAndType(v, QString());
                } else {
                    uitest::TypeOver(v, QString::fromLatin1(c.typed));
                }
                Leave();
            });
            const QString kept = v->text();
            const std::string message = RefusedText("Visual Mag.", c.why);
            EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{message});
            form_.ShowCurrentSystem();
            EXPECT_EQ(v->text(), kept);
            EXPECT_TRUE(form_.isWindowModified());
            const std::string saved = SavedWithout({"Components page, Star 1: " + message});
            AnsweringOneBox([this] { Action("Save1")->trigger(); });
            EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{message, saved}));
            EXPECT_DOUBLE_EQ(FirstV(*Reread(file)->SystemAt(1)), 11.13);
            AnsweringOneBox([this] { form_.ListOfStarSystemsClick(0); });
            EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{
                                            message, saved, DroppedText("Visual Mag.", kept.toStdString(), c.why)}));
            EXPECT_EQ(BoxesSince(mark).size(), 3u);
            EXPECT_FALSE(form_.isWindowModified());
        }
    }
}

// "Walk; 2026" typed into Pllx. Source and Old Pllx: stored as "Walk: 2026" (";" separates the
// location line's fields), and the field shows what is stored as soon as it is left.
TEST_F(WindowRefusedValuesTest, TheParallaxSourceAndOldParallaxesShowWhatIsStored) {
    const std::string file = Open([](zb::StarSystem&) {});
    ShowPage(0);
    TMainLocatEditFrame& frame = *form_.SystemPage->MainLocatEditFrame1;
    for (QLineEdit* field : {frame.ParallaxSourceEdit, frame.OldPllxEdit}) {
        uitest::SelectAndType(field, QStringLiteral("Walk; 2026"));
        Leave();
        EXPECT_EQ(field->text(), QStringLiteral("Walk: 2026"));
    }
    Action("Save1")->trigger();
    const auto saved = Reread(file);
    EXPECT_EQ(saved->SystemAt(1)->GetLocation()->ParallaxSource(), "Walk: 2026");
    EXPECT_EQ(saved->SystemAt(1)->GetLocation()->OlderParallaxes(), "Walk: 2026");
    EXPECT_FALSE(form_.isWindowModified());
}

// Global Notes open while the list is saved: its texts are written with the list; one the list
// refuses stays in the dialog and is named in Save's box. (File > Save is chosen from the menu:
// the offscreen platform keeps the dialog the active window.)
TEST_F(WindowRefusedValuesTest, SaveTakesTheOpenGlobalNotesFirst) {
    const std::string file = Open([](zb::StarSystem&) {});
    Action("ShowGlobalNotes1")->trigger();
    QApplication::processEvents();
    const auto dialogs = form_.findChildren<TFileGlobalNotes*>();
    ASSERT_EQ(dialogs.size(), 1);
    TFileGlobalNotes& notes = *dialogs[0];
    notes.SL_AuthorEdit->setText(QStringLiteral("Jane Doe"));
    Action("Save1")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Reread(file)->Author(), "Jane Doe");
    EXPECT_FALSE(form_.isWindowModified());

    const std::size_t mark = Mark();
    notes.SL_NotesMemo->setPlainText(QStringLiteral("one $#@!# two"));
    uitest::SelectAndType(form_.SystemPage->ExtraNamesEdit, QStringLiteral("GJ 1001"));
    Leave();
    boxes_.Then(QStringLiteral("OK"));
    Action("Save1")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(BoxesSince(mark),
              std::vector<std::string>{SavedWithout({"Global Notes: " + RefusedText("General Starlist Notes",
                                                                                     kMarkerWhy)})});
    const auto saved = Reread(file);
    EXPECT_EQ(saved->SystemAt(1)->AdditionalNames(), "GJ 1001");
    EXPECT_EQ(saved->Notes(), "");
    EXPECT_TRUE(notes.isVisible());
    EXPECT_EQ(notes.SL_NotesMemo->toPlainText(), QStringLiteral("one $#@!# two"));
    notes.SL_NotesMemo->setPlainText(QStringLiteral("one two"));
    EXPECT_TRUE(notes.close());
}

}  // namespace

namespace {

// A text pasted into a memo that the list file could not hold on its line, and one that just
// fits: the first is told and kept like a ";" while Save writes the rest, and the list opens
// again; the second is taken, saved and read back whole. The texts are 10,000 lines of 95 "x"
// (short lines keep the memo quick), each break written as the five bytes "$#@!#": 10,000 x 95
// + 9,999 x 5 = 999,995 bytes, and 5 or 6 more "x" on the last line make 1,000,000 or 1,000,001.
namespace {
QString LinesOfX(int extra) {
    QString text;
    for (int line = 0; line < 10'000; ++line) {
        if (line > 0) text += QLatin1Char('\n');
        text += QString(95, QLatin1Char('x'));
    }
    return text + QString(extra, QLatin1Char('x'));
}
}  // namespace

TEST_F(WindowRefusedValuesTest, ATextTooLongForTheListFileIsToldAndWhatIsSavedOpensAgain) {
    const std::string tooLong = "The text is too long: the list file holds at most 1,000,000 bytes of one text (a line "
                                "break takes 5).";
    // Pasted as a user pastes: over the whole memo.
    const auto paste = [](QPlainTextEdit* memo, const QString& text) {
        uitest::FocusTo(memo);
        memo->selectAll();
        memo->insertPlainText(text);
    };
    for (const uitest::EditPageMemo& m : uitest::EditPageMemos()) {
        SCOPED_TRACE(m.caption);
        const std::string file = Open([](zb::StarSystem& s) { ASSERT_TRUE(s.SetMainName("Long Notes")); });
        ShowPage(m.page, m.componentTab);
        QPlainTextEdit* memo = m.memo(form_);
        const std::size_t mark = Mark();
        AnsweringOneBox([&] {
            paste(memo, LinesOfX(6));
            Leave();
        });
        const std::string message = RefusedText(m.caption, tooLong);
        EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{message});
        EXPECT_EQ(memo->toPlainText(), LinesOfX(6));
        EXPECT_EQ(m.held(*List().SystemAt(1)), "");
        AnsweringOneBox([this] { Action("Save1")->trigger(); });
        EXPECT_EQ(BoxesSince(mark),
                  (std::vector<std::string>{message, SavedWithout({std::string(m.place) + ": " + message})}));
        EXPECT_EQ(Reread(file)->SystemAt(1)->MainName(), "Long Notes");

        const QString fits = LinesOfX(5);
        paste(memo, fits);
        Leave();
        Action("Save1")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(BoxesSince(mark).size(), 2u);
        EXPECT_FALSE(form_.isWindowModified());
        // The list holds its line breaks as CR LF.
        EXPECT_EQ(QString::fromStdString(m.held(*Reread(file)->SystemAt(1))),
                  QString(fits).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    }
}

}  // namespace

namespace {

// Save As cancelled at its chooser writes nothing and names nothing: a refused text typed and not
// left, which its commit met without a word, is told by the next activation, once.
TEST_F(WindowRefusedValuesTest, ARefusedTextMetBySaveAsCancelledIsToldByTheNextActivation) {
    const std::string file = Open([](zb::StarSystem& s) { ASSERT_TRUE(s.GetNames()->SetProperName("Kept")); });
    const std::string before = zbtest::ReadWholeFile(file);
    ShowPage(0);
    const std::size_t mark = Mark();
    uitest::SelectAndType(form_.SystemPage->ProperSystemName, QStringLiteral("Zor;betia"));
    boxes_.ThenFile(uitest::BoxAnswers::kReject);
    Action("SaveAs1")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(BoxesSince(mark).empty());
    boxes_.Then(QStringLiteral("OK"));
    Activate();
    Activate();
    EXPECT_EQ(BoxesSince(mark),
              std::vector<std::string>{RefusedText(
                  "Proper Name", "A name cannot hold \";\": it separates the fields of the names line.")});
    EXPECT_EQ(form_.SystemPage->ProperSystemName->text(), QStringLiteral("Zor;betia"));
    EXPECT_TRUE(form_.isWindowModified());
    EXPECT_EQ(zbtest::ReadWholeFile(file), before);
    EXPECT_TRUE(boxes_.UsedUp());
}

}  // namespace
