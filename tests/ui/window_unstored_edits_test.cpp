// What the user types that the list cannot hold, through the real main window and its boxes: a
// text holding ";" in any free-text field of the system and component pages, and a fainter
// member's magnitude that a new V leaves too bright. Each is told when the field is left, stays in
// its field, stops File > Save (which says so, the file untouched), and is told again when the
// window moves to another system, whereupon the field shows what the list holds.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "box_answers.h"
#include "catalogue.h"
#include "frame_test_helpers.h"
#include "newstar.h"
#include "session.h"
#include "star_names.h"
#include "stardataedit.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

// The reasons the list gives, as the user reads them.
constexpr const char* kSystemLineWhy = "The text cannot hold \";\": it separates the fields of the system's lines.";
constexpr const char* kNameWhy = "A name cannot hold \";\": it separates the fields of the names line.";
constexpr const char* kTypeWhy = "A spectral type cannot hold \";\": it separates the fields of the star's header line.";
constexpr const char* kNotSaved = "\r\n\r\nThe list was not saved.";
const std::string kFainterMessage =
    "The secondary magnitude must be half or less the\r\nbrightness of the overall (Visual) magnitude!";

std::string RefusedText(const std::string& caption, const std::string& why) {
    return "\"" + caption + "\" was not stored.\r\n" + why;
}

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

class WindowUnstoredEditsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override { ASSERT_TRUE(uitest::ShowExposed(form_)); }

    zb::StarList& List() { return form_.GetSession().List(); }
    QAction* Action(const char* name) { return uitest::FindAction(form_, name); }

    // A list of the Sun and one system made by make, opened through File > Open and shown.
    std::string Open(const std::function<void(zb::StarSystem&)>& make) {
        const std::string file = dir_.path().toStdString() + "/list" + std::to_string(++files_) + ".zbl2";
        std::ofstream(file, std::ios::binary) << uitest::OneSystemListText(make);
        if (List().IsModified()) boxes_.Then(QStringLiteral("Discard"));
        boxes_.Then(QString::fromStdString(file));
        Action("Open1")->trigger();
        QApplication::processEvents();
        EXPECT_EQ(List().FileName(), file);
        form_.ListOfStarSystemsClick(1);
        form_.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
        return file;
    }
    // The page (0 Names, 1 Components, 2 Fiction) and, on the second, the component tab.
    void ShowPage(int page, int componentTab) {
        form_.SystemEditPageSet->setCurrentIndex(page);
        if (componentTab >= 0) form_.ComponentTabControl->setCurrentIndex(componentTab);
        QApplication::processEvents();
    }
    // Leaves the field the user typed into: the focus goes to the list of systems.
    void Leave() {
        uitest::FocusTo(form_.ListOfStarSystems);
        QApplication::processEvents();
    }
    // The window active again once a box has gone, as it is for a user.
    void Reactivate() {
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }
    // What the user does, its one box answered OK; the window active again afterwards, unless
    // the test means to look at what the next activation does.
    void AnsweringOneBox(const std::function<void()>& act, bool reactivate = true) {
        boxes_.Then(QStringLiteral("OK"));
        act();
        QApplication::processEvents();
        if (reactivate) Reactivate();
    }
    void SaveAnsweringOneBox() {
        AnsweringOneBox([this] { Action("Save1")->trigger(); });
    }
    void ShowTheSunAnsweringOneBox() {
        AnsweringOneBox([this] { form_.ListOfStarSystemsClick(0); }, false);
    }
    // Every box shown since the mark.
    std::vector<std::string> BoxesSince(std::size_t mark) const {
        return {boxes_.Texts().begin() + static_cast<std::ptrdiff_t>(mark), boxes_.Texts().end()};
    }

    QTemporaryDir dir_;
    int files_ = 0;
    TZorbetMainForm form_;
    BoxAnswers boxes_;
};

// One free-text field: where it is, its caption, what it holds, and why ";" is refused.
struct TextField {
    const char* caption;
    int page;
    int componentTab;
    std::function<QWidget*(TZorbetMainForm&)> widget;
    std::function<std::string(const zb::StarSystem&)> held;
    std::string kept;
    const char* why;
};

QString Text(QWidget* field) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) return edit->text();
    return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}

void TypeInto(QWidget* field, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(field)) {
        uitest::SelectAndType(edit, text);
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(field);
    uitest::FocusTo(memo);
    memo->selectAll();
    QTest::keyClicks(memo, text);
}

const zb::StarNames& NamesOf(const zb::StarSystem& s, int n) { return *s.GetStar(n)->GetNames(); }

// ";" typed into each free-text field of the Names, Components and Fiction pages. Before, the
// field kept the text without a word while the list kept the old one (or, for the main name,
// snapped back), Save wrote the old one, and moving away and back showed it.
TEST_F(WindowUnstoredEditsTest, ATextTheListCannotHoldIsToldKeptAndNeverSavedAsIfHeld) {
    const std::vector<TextField> fields = {
        {"Main System Name", 0, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainSystemName; },
         [](const zb::StarSystem& s) { return s.MainName(); }, "Kept Main", kSystemLineWhy},
        {"Proper Name", 0, -1, [](TZorbetMainForm& f) { return f.SystemPage->ProperSystemName; },
         [](const zb::StarSystem& s) { return s.GetNames()->ProperName(); }, "Kept Proper", kNameWhy},
        {"Additional Names", 0, -1, [](TZorbetMainForm& f) { return f.SystemPage->ExtraNamesEdit; },
         [](const zb::StarSystem& s) { return s.AdditionalNames(); }, "Kept Extra", kSystemLineWhy},
        {"Variable", 0, -1, [](TZorbetMainForm& f) { return f.SystemPage->VariableStarNameEdit; },
         [](const zb::StarSystem& s) { return s.GetNames()->Designation(); }, "UV", kNameWhy},
        {"Fictional Names", 2, -1, [](TZorbetMainForm& f) { return f.FictionPage->FictionalNamesEdit; },
         [](const zb::StarSystem& s) { return s.FictionalNames(); }, "Kept Fiction", kSystemLineWhy},
        {"Vexlor Name", 2, -1, [](TZorbetMainForm& f) { return f.FictionPage->NameVexlorEdit; },
         [](const zb::StarSystem& s) { return s.VexlorNameText(); }, "Kept Vexlor", kSystemLineWhy},
        {"Political Status", 2, -1, [](TZorbetMainForm& f) { return f.FictionPage->PoliticalStatusMemo; },
         [](const zb::StarSystem& s) { return s.PoliticalStatus(); }, "Kept Status", kSystemLineWhy},
        {"Extra Notes", 2, -1, [](TZorbetMainForm& f) { return f.FictionPage->ExtraNotesMemo; },
         [](const zb::StarSystem& s) { return s.ExtraNotes(); }, "Kept Notes", kSystemLineWhy},
        {"Spectral Class", 1, 0, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->SpectralClassEdit; },
         [](const zb::StarSystem& s) { return s.GetStar(1)->GetSpectralType(); }, "M4V", kTypeWhy},
        {"Var Desig.", 1, 1, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->VStarDesigEdit; },
         [](const zb::StarSystem& s) { return NamesOf(s, 2).Designation(); }, "V7 Tst", kNameWhy},
        // The white-dwarf panel, over a designation never given.
        {"Var Desig.", 1, 2, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->VStarDesigEdit; },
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
        const std::size_t mark = boxes_.Texts().size();

        // Left: told, kept in the field, the list untouched and unmarked.
        AnsweringOneBox([&] {
            TypeInto(widget, typed);
            Leave();
        });
        EXPECT_EQ(BoxesSince(mark), std::vector<std::string>{message});
        EXPECT_EQ(Text(widget), typed);
        EXPECT_EQ(field.held(*List().SystemAt(1)), field.kept);
        EXPECT_FALSE(List().IsModified());

        // Save: told and stopped; the file as it was, the text still in its field.
        SaveAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{message, message + kNotSaved}));
        EXPECT_EQ(zbtest::ReadWholeFile(file), before);
        EXPECT_EQ(Text(widget), typed);

        // Another system shown: told once more as the text goes; back, the field shows what the
        // list holds.
        ShowTheSunAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{message, message + kNotSaved, message}));
        form_.ListOfStarSystemsClick(1);
        ShowPage(field.page, field.componentTab);
        EXPECT_EQ(Text(widget), QString::fromStdString(field.kept));
        EXPECT_TRUE(boxes_.UsedUp());
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
    }
}

// A star shown as a pair ("Spectroscopic Binary"; on the white-dwarf panel "Double") of V 12.500
// whose fainter member's 13.5 was accepted; then V +13.000, under which 13.5 is too bright
// (it needs 13.0 + 2.5 log10 2 = 13.753 or more) and the list file would drop it. Leaving V tells
// it, Save tells it and writes nothing, another system tells it again. A fainter 13.8 typed then
// is taken, and Save writes both. Before, no message ever came and the saved record held no
// fainter magnitude (99.9 after a reopen).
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
        const std::string before = zbtest::ReadWholeFile(file);
        ShowPage(1, 0);
        TCoreStarDataFrame& frame = *form_.StarDataCoreFrame;
        ASSERT_EQ(frame.Mode() == TCoreStarDataFrame::PanelMode::WhiteDwarf, c.whiteDwarf);
        ASSERT_TRUE(frame.SecMagEdit->isEnabled());
        QLineEdit* v = c.whiteDwarf ? frame.WDVisMagEdit : frame.VisualMagEdit;
        const std::size_t mark = boxes_.Texts().size();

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

        SaveAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{kFainterMessage, kFainterMessage + kNotSaved}));
        EXPECT_EQ(zbtest::ReadWholeFile(file), before);

        ShowTheSunAnsweringOneBox();
        EXPECT_EQ(BoxesSince(mark).size(), 3u);
        EXPECT_EQ(BoxesSince(mark).back(), kFainterMessage);

        // Back: the first save of the page (any commit: here the window's activation) meets it
        // again and tells it once; then it is put right.
        form_.ListOfStarSystemsClick(1);
        ShowPage(1, 0);
        EXPECT_EQ(frame.SecMagEdit->text(), QStringLiteral("13.5"));
        AnsweringOneBox([this] { form_.CommitEdits(); });
        EXPECT_EQ(BoxesSince(mark).size(), 4u);
        EXPECT_EQ(BoxesSince(mark).back(), kFainterMessage);
        uitest::TypeOver(frame.SecMagEdit, QStringLiteral("138"));
        Leave();
        Action("Save1")->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.UsedUp());
        EXPECT_EQ(BoxesSince(mark).size(), 4u);
        EXPECT_FALSE(List().IsModified());
        zb::Catalogue catalogue;
        zb::NoListView view;
        zb::StarList reread(catalogue, view);
        reread.LoadFromFile(file);
        const auto& saved = static_cast<const zb::StarInfo&>(*reread.SystemAt(1)->GetStar(1));
        EXPECT_DOUBLE_EQ(saved.GetVisualMagnitude(), 13.0);
        EXPECT_DOUBLE_EQ(saved.GetFainterMagnitude(), 13.8);
    }
}

// A proper name refused and told, then the other ways the window lets it go or would save
// without it: Save As writes nothing and asks for no file; New, a filter that leaves the view
// empty and closing the window each tell it once more as it goes.
TEST_F(WindowUnstoredEditsTest, ARefusedTextIsToldAgainByEveryWayTheWindowLetsItGo) {
    struct Case {
        const char* what;
        std::vector<QString> answers;  // the boxes before the last, which tells the text
        std::function<void()> act;
        const char* suffix;
    };
    const Case cases[] = {
        {"Save As", {}, [this] { Action("SaveAs1")->trigger(); }, kNotSaved},
        {"New", {}, [this] { Action("New1")->trigger(); }, ""},
        {"a filter that empties the view", {QStringLiteral("no such note anywhere")},
         [this] { Action("SearchNotesMI")->trigger(); }, ""},
        {"closing", {}, [this] { EXPECT_TRUE(form_.close()); }, ""},
    };
    const std::string message = RefusedText("Proper Name", kNameWhy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!form_.isVisible()) {
            ASSERT_TRUE(uitest::ShowExposed(form_));
        }
        Action("RemoveFilters1")->trigger();
        const std::string file = Open(MakeSystem);
        const std::string before = zbtest::ReadWholeFile(file);
        ShowPage(0, -1);
        const std::size_t mark = boxes_.Texts().size();
        AnsweringOneBox([&] {
            TypeInto(form_.SystemPage->ProperSystemName, QStringLiteral("Zor;betia"));
            Leave();
        });
        for (const QString& answer : c.answers) boxes_.Then(answer);
        boxes_.Then(QStringLiteral("OK"));
        c.act();
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.UsedUp());
        EXPECT_EQ(BoxesSince(mark), (std::vector<std::string>{message, message + c.suffix}));
        EXPECT_EQ(zbtest::ReadWholeFile(file), before);
        // Save As leaves the text pending: put right, so that the next copy opens without a word.
        if (form_.isVisible() && form_.SystemPage->ProperSystemName->text().contains(QLatin1Char(';'))) {
            Reactivate();
            TypeInto(form_.SystemPage->ProperSystemName, QStringLiteral("Zorbetia"));
            Leave();
            EXPECT_EQ(List().SystemAt(1)->GetNames()->ProperName(), "Zorbetia");
        }
    }
}

}  // namespace
