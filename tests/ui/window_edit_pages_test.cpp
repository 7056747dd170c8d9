// The edit pages of the real main window as a user meets them, a list opened through File > Open
// and every box answered: the editor's caption names the system as the list holds it and never
// widens the window; the Sun's name fields that its record cannot hold take no typing; the
// ULVO catalogue items name what they could not read; Tab leaves every memo.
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

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "box_answers.h"
#include "catalogue.h"
#include "edit_page_memos.h"
#include "frame_test_helpers.h"
#include "newstar.h"
#include "qtext.h"
#include "session.h"
#include "star_names.h"
#include "stardataedit.h"
#include "starlist.h"
#include "starlistmodel.h"
#include "starsystem.h"
#include "startup.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

// A system of two stars, shown by its main name.
void MakeSystem(zb::StarSystem& s) {
    ASSERT_TRUE(s.SetMainName("Kept Main"));
    ASSERT_TRUE(s.GetStar(1)->SetSpectralType("M4V"));
    ASSERT_TRUE(s.AddStar().SetSpectralType("K3V"));
}

// A text of 300 characters, of words as a user would type them.
std::string LongText() {
    std::string text;
    while (text.size() < 300) text += "Walker's Wide Triple ";
    text.resize(300);
    return text;
}

class WindowEditPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override { ASSERT_TRUE(uitest::ShowExposed(form_)); }

    zb::StarList& List() { return form_.GetSession().List(); }
    zb::StarSystem& Shown() { return *List().SystemAt(1); }
    std::string Caption() const { return form_.SystemEditorBox->title().toStdString(); }

    // A list of this text opened through File > Open, its second system shown.
    void OpenText(const std::string& text) {
        const std::string file = dir_.path().toStdString() + "/list" + std::to_string(++files_) + ".zbl2";
        std::ofstream(file, std::ios::binary) << text;
        uitest::OpenAndShowFirstSystem(form_, boxes_, file);
    }
    void Open(const std::function<void(zb::StarSystem&)>& make) { OpenText(uitest::OneSystemListText(make)); }
    void ShowPage(int page, int componentTab) {
        form_.SystemEditPageSet->setCurrentIndex(page);
        if (componentTab >= 0) form_.ComponentTabControl->setCurrentIndex(componentTab);
        QApplication::processEvents();
    }
    void Leave() { uitest::FocusTo(form_.ListOfStarSystems); }
    // The offscreen platform sends no activation when a box closes; a user's window gets one.
    void Reactivate() {
        form_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
        QApplication::processEvents();
    }

    QTemporaryDir dir_;
    int files_ = 0;
    // Before the window: its destruction may still ask.
    BoxAnswers boxes_;
    TZorbetMainForm form_;
};

// The caption shows the name the list holds: a main name it refuses stays in its field, but the
// caption, like the list line, keeps the stored one; a name it takes gives at once the caption
// the window shows whenever it shows that system.
TEST_F(WindowEditPagesTest, TheCaptionNamesTheSystemAsTheListHoldsIt) {
    Open(MakeSystem);
    const std::string stored = Caption();
    EXPECT_TRUE(stored.starts_with("Edit System : Kept Main  [ M4V | K3V ]")) << stored;

    QLineEdit* mainName = form_.SystemPage->MainSystemName;
    boxes_.Then(QStringLiteral("OK"));
    uitest::SelectAndType(mainName, QStringLiteral("Walk;Triple2"));
    Leave();
    Reactivate();
    ASSERT_EQ(boxes_.Texts().size(), 1u);
    EXPECT_EQ(mainName->text().toStdString(), "Walk;Triple2");
    EXPECT_EQ(Shown().MainName(), "Kept Main");
    EXPECT_EQ(Caption(), stored);
    const QString line = form_.ListModel().data(form_.ListModel().index(1), Qt::DisplayRole).toString();
    EXPECT_TRUE(line.contains(QStringLiteral("Kept Main"))) << line.toStdString();

    uitest::SelectAndType(mainName, QStringLiteral("Walker's Star"));
    Leave();
    const std::string renamed = Caption();
    EXPECT_TRUE(renamed.starts_with("Edit System : Walker's Star  [ M4V | K3V ]")) << renamed;
    form_.ListOfStarSystemsClick(0);
    form_.ListOfStarSystemsClick(1);
    EXPECT_EQ(Caption(), renamed);
    EXPECT_TRUE(boxes_.UsedUp());
}

// A 300-character main name or spectral type, read from the list or typed, leaves the window as
// wide as it was on every page and component tab; the caption shows what fits the box, shortened
// at its end, follows the window as it narrows and widens, and shows whole where there is room.
TEST_F(WindowEditPagesTest, ALongNameOrTypeNeverWidensTheWindow) {
    const std::string longText = LongText();
    const QString longQ = QString::fromStdString(longText);
    struct Case {
        const char* what;
        std::function<void(zb::StarSystem&)> make;
        std::function<void()> type;
    };
    const std::vector<Case> cases = {
        {"main name in the list", [&](zb::StarSystem& s) { ASSERT_TRUE(s.SetMainName(longText)); }, nullptr},
        {"spectral type in the list", [&](zb::StarSystem& s) { ASSERT_TRUE(s.GetStar(1)->SetSpectralType(longText)); },
         nullptr},
        {"main name typed", MakeSystem,
         [&] {
             ShowPage(0, -1);
             uitest::SelectAndType(form_.SystemPage->MainSystemName, longQ);
             Leave();
         }},
        {"spectral type typed", MakeSystem,
         [&] {
             ShowPage(1, 0);
             uitest::SelectAndType(form_.StarDataCoreFrame->SpectralClassEdit, longQ);
             Leave();
             form_.ListOfStarSystemsClick(0);
             form_.ListOfStarSystemsClick(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open(MakeSystem);
        const int width = form_.width();
        const int least = form_.minimumSizeHint().width();
        Open(c.make);
        if (c.type) c.type();
        ElidedTitleBox* box = form_.SystemEditorBox;
        ASSERT_NE(Caption().find(longText), std::string::npos) << Caption();
        for (int page = 0; page < form_.SystemEditPageSet->count(); ++page) {
            for (int tab = 0; tab < (page == 1 ? form_.ComponentTabControl->count() : 1); ++tab) {
                ShowPage(page, page == 1 ? tab : -1);
                EXPECT_EQ(form_.width(), width) << "page " << page << " tab " << tab;
                EXPECT_LE(form_.minimumSizeHint().width(), least) << "page " << page << " tab " << tab;
            }
        }
        const QFontMetrics metrics = box->fontMetrics();
        EXPECT_LE(metrics.horizontalAdvance(box->ShownTitle()), box->width());
        EXPECT_TRUE(box->ShownTitle().endsWith(QChar(0x2026))) << box->ShownTitle().toStdString();
        EXPECT_TRUE(Caption().starts_with(box->ShownTitle().chopped(1).toStdString()));
        if (HasFailure()) return;
    }

    // Narrower, then wide enough for the whole caption, then back.
    ElidedTitleBox* box = form_.SystemEditorBox;
    const QSize size = form_.size();
    const QString fitted = box->ShownTitle();
    form_.resize(size.width() - 150, size.height());
    QApplication::processEvents();
    EXPECT_EQ(form_.width(), size.width() - 150);
    EXPECT_LT(box->ShownTitle().size(), fitted.size());
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->ShownTitle()), box->width());
    form_.resize(size.width() + box->fontMetrics().horizontalAdvance(box->title()), size.height());
    QApplication::processEvents();
    EXPECT_EQ(box->ShownTitle().toStdString(), Caption());
    form_.resize(size);
    QApplication::processEvents();
    EXPECT_EQ(box->ShownTitle().toStdString(), fitted.toStdString());
}

// What each name field of the Names page stores for a system other than the Sun.
struct NameField {
    const char* caption;
    std::function<QLineEdit*(TZorbetMainForm&)> edit;
    QString typed;
    std::function<std::string(const zb::StarSystem&)> held;
};

// The Sun's record holds no name set, and its name is "Sol" whatever it holds: its main name
// (even where the list gives it "Custom" as its preferred name), proper name, variable name and
// Bayer superscript take no typing and the list stays unchanged. On any other system each takes
// what is typed and stores it.
TEST_F(WindowEditPagesTest, TheSunsNameFieldsThatStoreNothingTakeNoTyping) {
    const std::vector<NameField> fields = {
        {"Main System Name", [](TZorbetMainForm& f) { return f.SystemPage->MainSystemName; }, "Zorbetia",
         [](const zb::StarSystem& s) { return s.MainName(); }},
        {"Proper Name", [](TZorbetMainForm& f) { return f.SystemPage->ProperSystemName; }, "Zorbetia",
         [](const zb::StarSystem& s) { return s.GetNames()->ProperName(); }},
        {"Variable", [](TZorbetMainForm& f) { return f.SystemPage->VariableStarNameEdit; }, "UV",
         [](const zb::StarSystem& s) { return s.GetNames()->Designation(); }},
        {"Bayer superscript", [](TZorbetMainForm& f) { return f.SystemPage->BayerSuperscriptEdit; }, "3",
         [](const zb::StarSystem& s) { return std::to_string(s.GetNames()->Superscript()); }},
    };
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList made(catalogue, view);
    ASSERT_TRUE(made.SystemAt(0)->IsSun());
    ASSERT_TRUE(made.SystemAt(0)->SetPreferredName(0));
    made.AddNewSystem(false);
    OpenText(made.FileText());
    ShowPage(0, -1);

    form_.ListOfStarSystemsClick(0);
    ASSERT_TRUE(List().Proxy().System()->IsSun());
    for (const NameField& field : fields) {
        SCOPED_TRACE(field.caption);
        QLineEdit* edit = field.edit(form_);
        const QString before = edit->text();
        uitest::SelectAndType(edit, field.typed);
        Leave();
        EXPECT_EQ(edit->text().toStdString(), before.toStdString());
        EXPECT_FALSE(List().IsModified());
    }

    form_.ListOfStarSystemsClick(1);
    for (const NameField& field : fields) {
        SCOPED_TRACE(field.caption);
        uitest::SelectAndType(field.edit(form_), field.typed);
        Leave();
        EXPECT_EQ(field.held(Shown()), field.typed.toStdString());
    }
    EXPECT_TRUE(boxes_.UsedUp());
    EXPECT_TRUE(boxes_.Texts().empty());
}

// Both ULVO items take what they can read and name, in the Add button's words, what they could
// not: here "Zz;9", while HD 201091 goes to the system or to its shown star.
TEST_F(WindowEditPagesTest, AddULVOCatalogsNamesTheEntriesItCouldNotRead) {
    struct Case {
        const char* item;
        std::function<const zb::StarNames*(const zb::StarSystem&)> names;
    };
    const Case cases[] = {
        {"AddULVOCatalogs1", [](const zb::StarSystem& s) { return s.GetNames(); }},
        {"AddULVOCatalogNames1", [](const zb::StarSystem& s) { return s.GetStar(1)->GetNames(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Open(MakeSystem);
        const std::size_t mark = boxes_.Texts().size();
        boxes_.ThenInput(QStringLiteral("Zz;9, HD 201091"));
        boxes_.Then(QStringLiteral("OK"));
        uitest::TriggerAsUser(form_, c.item);
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.UsedUp());
        ASSERT_EQ(boxes_.Texts().size(), mark + 1);
        EXPECT_EQ(boxes_.Texts().back(), "These catalog names could not be read and were not added:\r\nZz;9");
        const zb::StarNames* names = c.names(Shown());
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->GetIDText("HD"), "HD 201091");
        Reactivate();
    }
}

// Tab in each memo of the edit pages moves the focus on, and the text stored is the one typed,
// with no tab in it.
TEST_F(WindowEditPagesTest, TabLeavesEveryMemoAndStoresNoTab) {
    Open(MakeSystem);
    for (const uitest::EditPageMemo& m : uitest::EditPageMemos()) {
        SCOPED_TRACE(m.caption);
        ShowPage(m.page, m.componentTab);
        QPlainTextEdit* memo = m.memo(form_);
        uitest::FocusTo(memo);
        ASSERT_EQ(QApplication::focusWidget(), memo);
        memo->selectAll();
        QTest::keyClicks(memo, QStringLiteral("Ends here"));
        QTest::keyClick(memo, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), memo);
        EXPECT_EQ(memo->toPlainText().toStdString(), "Ends here");
        EXPECT_EQ(m.held(Shown()), "Ends here");
    }
    EXPECT_TRUE(boxes_.Texts().empty());
}

}  // namespace
