// What the user types that the list cannot hold, through the real main window and its boxes: a
// text holding ";" in any free-text field of the system and component pages, and a fainter
// member's magnitude that a new V leaves too bright. Each is told once when it is first met,
// stays in its field through boxes, activations and new showings of the same system, is named
// by File > Save (which writes everything else) while the caption keeps its mark, and is told
// as dropped when the window moves to another system, whereupon the field shows what the list
// holds.
#include <QAction>
#include <QApplication>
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

#include "newstar.h"
#include "refusal_window_fixture.h"
#include "star_names.h"
#include "stardataedit.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"

namespace {

using uitest::DroppedText;
using uitest::FieldText;
using uitest::RefusedText;
using uitest::SavedWithout;
using uitest::WouldBeLost;

// The reasons the list gives, as the user reads them.
constexpr const char* kSystemLineWhy = "The text cannot hold \";\": it separates the fields of the system's lines.";
constexpr const char* kNameWhy = "A name cannot hold \";\": it separates the fields of the names line.";
constexpr const char* kTypeWhy = "A spectral type cannot hold \";\": it separates the fields of the star's header line.";
const std::string kFainterMessage =
    "The secondary magnitude must be half or less the\r\nbrightness of the overall (Visual) magnitude!";

// The system the fields are typed into: a proper name and every free text of its own, a star
// with a designation and a white dwarf without one.
void MakeSystem(zb::StarSystem& s) {
    ASSERT_TRUE(s.SetMainName("Kept Main"));
    ASSERT_TRUE(s.GetNames()->SetProperName("Kept Proper"));
    ASSERT_TRUE(s.GetNames()->SetDesignation("UV"));
    ASSERT_TRUE(s.SetAdditionalNames("Kept Extra"));
    ASSERT_TRUE(s.SetFictionalNames("Kept Fiction"));
    ASSERT_TRUE(s.SetVexlorName("Kept Vexlor"));
    ASSERT_TRUE(s.SetPoliticalStatus("Kept Status"));
    ASSERT_TRUE(s.SetExtraNotes("Kept Notes"));
    ASSERT_TRUE(s.GetStar(1)->SetSpectralType("M4V"));
    zb::StarInfo& star = s.AddStar();
    ASSERT_TRUE(star.SetSpectralType("K3V"));
    ASSERT_TRUE(star.NamesOrCreate().SetDesignation("V7 Tst"));
    zb::StarInfo& dwarf = s.AddStar();
    ASSERT_TRUE(dwarf.SetSpectralType("DA4"));
}

class WindowUnstoredEditsTest : public uitest::RefusalWindowTest {
protected:
    void SaveAnsweringOneBox() {
        AnsweringOneBox([this] { Action("Save1")->trigger(); });
    }
    void ShowTheSunAnsweringOneBox() {
        AnsweringOneBox([this] { form_.ListOfStarSystemsClick(0); }, false);
    }
};

// One free-text field: where it is (its page as a save names it), its caption, what it holds,
// and why ";" is refused.
struct TextField {
    const char* caption;
    int page;
    int componentTab;
    const char* place;
    std::function<QWidget*(TZorbetMainForm&)> widget;
    std::function<std::string(const zb::StarSystem&)> held;
    std::string kept;
    const char* why;
};

const zb::StarNames& NamesOf(const zb::StarSystem& s, int n) { return *s.GetStar(n)->GetNames(); }

// ";" typed into each free-text field of the Names, Components and Fiction pages: told when left,
// kept in the field through the activation a box's end brings and a new showing of the same
// system, named by Save (which writes the list) under a caption that keeps its mark, told as
// dropped when the Sun is shown; back, the field shows what the list holds and the mark is gone.
TEST_F(WindowUnstoredEditsTest, ATextTheListCannotHoldIsToldKeptAndNeverSavedAsIfHeld) {
    const std::vector<TextField> fields = {
        {"Main System Name", 0, -1, "Names page", [](TZorbetMainForm& f) { return f.SystemPage->MainSystemName; },
         [](const zb::StarSystem& s) { return s.MainName(); }, "Kept Main", kSystemLineWhy},
        {"Proper Name", 0, -1, "Names page", [](TZorbetMainForm& f) { return f.SystemPage->ProperSystemName; },
         [](const zb::StarSystem& s) { return s.GetNames()->ProperName(); }, "Kept Proper", kNameWhy},
        {"Additional Names", 0, -1, "Names page", [](TZorbetMainForm& f) { return f.SystemPage->ExtraNamesEdit; },
         [](const zb::StarSystem& s) { return s.AdditionalNames(); }, "Kept Extra", kSystemLineWhy},
        {"Variable", 0, -1, "Names page", [](TZorbetMainForm& f) { return f.SystemPage->VariableStarNameEdit; },
         [](const zb::StarSystem& s) { return s.GetNames()->Designation(); }, "UV", kNameWhy},
        {"Fictional Names", 2, -1, "Fiction page", [](TZorbetMainForm& f) { return f.FictionPage->FictionalNamesEdit; },
         [](const zb::StarSystem& s) { return s.FictionalNames(); }, "Kept Fiction", kSystemLineWhy},
        {"Vexlor Name", 2, -1, "Fiction page", [](TZorbetMainForm& f) { return f.FictionPage->NameVexlorEdit; },
         [](const zb::StarSystem& s) { return s.VexlorNameText(); }, "Kept Vexlor", kSystemLineWhy},
        {"Political Status", 2, -1, "Fiction page",
         [](TZorbetMainForm& f) { return f.FictionPage->PoliticalStatusMemo; },
         [](const zb::StarSystem& s) { return s.PoliticalStatus(); }, "Kept Status", kSystemLineWhy},
        {"Extra Notes", 2, -1, "Fiction page", [](TZorbetMainForm& f) { return f.FictionPage->ExtraNotesMemo; },
         [](const zb::StarSystem& s) { return s.ExtraNotes(); }, "Kept Notes", kSystemLineWhy},
        {"Spectral Class", 1, 0, "Components page, Star 1",
         [](TZorbetMainForm& f) { return f.StarDataCoreFrame->SpectralClassEdit; },
         [](const zb::StarSystem& s) { return s.GetStar(1)->GetSpectralType(); }, "M4V", kTypeWhy},
        {"Var Desig.", 1, 1, "Components page, Star 2",
         [](TZorbetMainForm& f) { return f.StarDataCoreFrame->VStarDesigEdit; },
         [](const zb::StarSystem& s) { return NamesOf(s, 2).Designation(); }, "V7 Tst", kNameWhy},
        // The white-dwarf panel, over a designation never given.
        {"Var Desig.", 1, 2, "Components page, Star 3",
         [](TZorbetMainForm& f) { return f.StarDataCoreFrame->VStarDesigEdit; },
         [](const zb::StarSystem& s) {
             const zb::StarNames* names = s.GetStar(3)->GetNames();
             return names ? names->Designation() : std::string();
         },
         "", kNameWhy},
    };
    const QString typed = QStringLiteral("Walker's Star; WS 1");
    for (const TextField& field : fields) {
        SCOPED_TRACE(std::string(field.caption) + " " + std::to_string(field.componentTab));
        const std::string file = Open(MakeSystem);
        const std::string before = zbtest::ReadWholeFile(file);
        ShowPage(field.page, field.componentTab);
        QWidget* widget = field.widget(form_);
        ASSERT_TRUE(widget->isEnabled());
        const std::string message = RefusedText(field.caption, field.why);
        const std::size_t mark = Mark();

        // Left: told, kept in the field, the list untouched and unmarked, the caption marked.
        AnsweringOneBox([&] {
            uitest::TypeIntoField(widget, typed);
            Leave();
        });
        EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{message});
        EXPECT_EQ(FieldText(widget), typed);
        EXPECT_EQ(field.held(*List().SystemAt(1)), field.kept);
        EXPECT_FALSE(List().IsModified());
        EXPECT_TRUE(form_.isWindowModified());

        // Another activation and a new showing of the same system: nothing told, the text kept.
        Activate();
        form_.ShowCurrentSystem();
        EXPECT_EQ(FieldText(widget), typed);
        EXPECT_EQ(BoxesSince(mark).size(), 1u);

        // Save: the list written (nothing else changed, so the file is as it was), the field
        // named with its page; the text still in its field, the caption still marked.
        const std::string savedWithout = SavedWithout({std::string(field.place) + ": " + message});
        SaveAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{message, savedWithout}));
        EXPECT_EQ(zbtest::ReadWholeFile(file), before);
        EXPECT_EQ(FieldText(widget), typed);
        EXPECT_TRUE(form_.isWindowModified());

        // Another system shown: told as dropped; back, the field shows what the list holds.
        ShowTheSunAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
        const std::string dropped = DroppedText(field.caption, typed.toStdString(), field.why);
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{message, savedWithout, dropped}));
        form_.ListOfStarSystemsClick(1);
        ShowPage(field.page, field.componentTab);
        EXPECT_EQ(FieldText(widget), QString::fromStdString(field.kept));
        EXPECT_FALSE(form_.isWindowModified());
        EXPECT_TRUE(boxes_.UsedUp());
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
    }
}

// A star shown as a pair ("Spectroscopic Binary"; on the white-dwarf panel "Double") of V 12.500
// whose fainter member's 13.5 was accepted; then V +13.000, under which 13.5 is too bright
// (it needs 13.0 + 2.5 log10 2 = 13.753 or more) and the list file would drop it. Leaving V tells
// it; Save writes V and names it; another system tells it as dropped, and it is gone from the
// star: back, the field shows none and no commit tells it again; a fainter 13.8 typed then is
// taken, and Save writes both without a word.
TEST_F(WindowUnstoredEditsTest, AFainterMagnitudeTheNewVLeavesTooBrightIsTold) {
    struct Case {
        const char* what;
        const char* type;
        int arity;
        bool whiteDwarf;
    };
    for (const Case& c : {Case{"star panel", "M4V", 2, false}, Case{"white-dwarf panel", "DA4", 6, true}}) {
        SCOPED_TRACE(c.what);
        const std::string file = Open([&c](zb::StarSystem& s) {
            zb::StarInfo& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
            ASSERT_TRUE(star.SetSpectralType(c.type));
            ASSERT_TRUE(star.SetVisualMagnitude(12.5));
            ASSERT_TRUE(star.SetArityIndex(c.arity));
        });
        ShowPage(1, 0);
        TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
        ASSERT_EQ(frame.Mode() == TCoreStarDataFrame::PanelMode::WhiteDwarf, c.whiteDwarf);
        ASSERT_TRUE(frame.SecMagEdit->isEnabled());
        QLineEdit* v = c.whiteDwarf ? frame.WDVisMagEdit : frame.VisualMagEdit;
        const std::size_t mark = Mark();

        uitest::TypeOver(frame.SecMagEdit, QStringLiteral("135"));
        Leave();
        const auto& star = static_cast<const zb::StarInfo&>(*List().SystemAt(1)->GetStar(1));
        ASSERT_DOUBLE_EQ(star.GetFainterMagnitude(), 13.5);
        ASSERT_TRUE(BoxesSince(mark).empty());

        AnsweringOneBox([&] {
            uitest::TypeOver(v, QStringLiteral("+13000"));
            Leave();
        });
        EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 13.0);
        EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{kFainterMessage});
        EXPECT_EQ(frame.SecMagEdit->text(), QStringLiteral("13.5"));

        const std::string savedWithout =
            SavedWithout({"Components page, Star 1: " + RefusedText("Secondary Magnitude", kFainterMessage)});
        SaveAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{kFainterMessage, savedWithout}));
        EXPECT_TRUE(form_.isWindowModified());
        {
            const auto saved = Reread(file);
            const auto& held = static_cast<const zb::StarInfo&>(*saved->SystemAt(1)->GetStar(1));
            EXPECT_DOUBLE_EQ(held.GetVisualMagnitude(), 13.0);
            EXPECT_FALSE(held.HasFainterMagnitude());
        }

        ShowTheSunAnsweringOneBox();
        const std::string dropped = DroppedText("Secondary Magnitude", "13.5", kFainterMessage);
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{kFainterMessage, savedWithout, dropped}));

        form_.ListOfStarSystemsClick(1);
        ShowPage(1, 0);
        EXPECT_EQ(frame.SecMagEdit->text(), QStringLiteral("99.9"));
        EXPECT_EQ(star.FainterMagnitudeText(), "99.9");
        form_.CommitEdits();
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
        uitest::TypeOver(frame.SecMagEdit, QStringLiteral("138"));
        Leave();
        Action("Save1")->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.UsedUp());
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
        EXPECT_FALSE(form_.isWindowModified());
        const auto saved = Reread(file);
        const auto& held = static_cast<const zb::StarInfo&>(*saved->SystemAt(1)->GetStar(1));
        EXPECT_DOUBLE_EQ(held.GetVisualMagnitude(), 13.0);
        EXPECT_DOUBLE_EQ(held.GetFainterMagnitude(), 13.8);
    }
}

// A proper name refused and told, then the other ways the window lets it go or saves without it:
// Save As writes the list to the new file and names it; New, Open and closing ask first, naming
// it, and Cancel keeps it in its field; a filter that leaves the view empty tells it as dropped.
TEST_F(WindowUnstoredEditsTest, ARefusedTextIsNamedOrAskedForByEveryWayTheWindowLetsItGo) {
    const std::string message = RefusedText("Proper Name", kNameWhy);
    const std::string asked = WouldBeLost({"Names page: " + message});
    const QString typed = QStringLiteral("Zor;betia");
    struct Case {
        const char* what;
        std::function<void(uitest::BoxAnswers&)> answers;  // every box after the one telling the text first
        std::function<void(const std::string& elsewhere)> act;
        std::function<std::vector<std::string>()> told;
        bool keeps;  // the field still holds the text afterwards
    };
    const std::string saveAs = dir_.path().toStdString() + "/saved as.zbl2";
    // A question answered by one of its buttons.
    const auto button = [](const char* text) {
        return [text](uitest::BoxAnswers& b) { b.Then(QString::fromLatin1(text)); };
    };
    const Case cases[] = {
        {"Save As",
         [&](uitest::BoxAnswers& b) {
             b.ThenFile(QString::fromStdString(saveAs));
             b.Then(QStringLiteral("OK"));
         },
         [this](const std::string&) { Action("SaveAs1")->trigger(); },
         [&] { return std::vector<std::string>{SavedWithout({"Names page: " + message})}; }, true},
        {"New, cancelled", button("Cancel"),
         [this](const std::string&) { Action("New1")->trigger(); },
         [&] { return std::vector<std::string>{asked}; }, true},
        {"New, discarded", button("Discard"),
         [this](const std::string&) { Action("New1")->trigger(); },
         [&] { return std::vector<std::string>{asked}; }, false},
        {"Open, cancelled", button("Cancel"),
         [this](const std::string&) { Action("Open1")->trigger(); },
         [&] { return std::vector<std::string>{asked}; }, true},
        // Discarded, but no file chosen: the list stays, and with it the text, already named.
        {"Open, its file choice cancelled",
         [](uitest::BoxAnswers& b) {
             b.Then(QStringLiteral("Discard"));
             b.ThenFile(uitest::BoxAnswers::kReject);
         },
         [this](const std::string&) { Action("Open1")->trigger(); }, [&] { return std::vector<std::string>{asked}; },
         true},
        {"a filter that empties the view",
         [](uitest::BoxAnswers& b) {
             b.ThenInput(QStringLiteral("no such note anywhere"));
             b.Then(QStringLiteral("OK"));
         },
         [this](const std::string&) { Action("SearchNotesMI")->trigger(); },
         [&] { return std::vector<std::string>{DroppedText("Proper Name", typed.toStdString(), kNameWhy)}; }, false},
        {"closing, cancelled", button("Cancel"),
         [this](const std::string&) { EXPECT_FALSE(form_.close()); },
         [&] { return std::vector<std::string>{asked}; }, true},
        {"closing, discarded", button("Discard"),
         [this](const std::string&) { EXPECT_TRUE(form_.close()); },
         [&] { return std::vector<std::string>{asked}; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!form_.isVisible()) {
            ASSERT_TRUE(uitest::ShowExposed(form_));
        }
        Action("RemoveFilters1")->trigger();
        const std::string file = Open(MakeSystem);
        const std::string before = zbtest::ReadWholeFile(file);
        ShowPage(0);
        const std::size_t mark = Mark();
        AnsweringOneBox([&] {
            uitest::TypeIntoField(form_.SystemPage->ProperSystemName, typed);
            Leave();
        });
        c.answers(boxes_);
        c.act(saveAs);
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.UsedUp());
        std::vector<std::string> expected{message};
        for (const std::string& more : c.told()) expected.push_back(more);
        EXPECT_EQ(BoxesSince(mark), expected);
        EXPECT_EQ(zbtest::ReadWholeFile(file), before);
        if (c.keeps) {
            EXPECT_EQ(form_.SystemPage->ProperSystemName->text(), typed);
            EXPECT_TRUE(form_.isWindowModified());
            EXPECT_TRUE(form_.isVisible());
            // Nothing more is told by the activation a box's end brings.
            Activate();
            EXPECT_EQ(BoxesSince(mark), expected);
            // Put right, so that the next copy opens without a word.
            uitest::TypeIntoField(form_.SystemPage->ProperSystemName, QStringLiteral("Zorbetia"));
            Leave();
            ASSERT_NE(List().SystemAt(1), nullptr);
            EXPECT_EQ(List().SystemAt(1)->GetNames()->ProperName(), "Zorbetia");
        }
    }
    // Save As wrote everything the list holds: the old proper name.
    EXPECT_EQ(Reread(saveAs)->SystemAt(1)->GetNames()->ProperName(), "Kept Proper");
}

}  // namespace
