// The parallax import through the real main window: the dialog made by the window's Import
// menu, a fixture file read with a scripted SIMBAD, the run driven by the dialog's timer, then
// the list saved and read back.
#include "importdataform.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../outside/scripted_simbad.h"
#include "importmenus.h"
#include "newlocation.h"
#include "newstar.h"
#include "session.h"
#include "star_names.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"
#include "test_doubles.h"
#include "test_support.h"
#include "zorbetmain.h"

namespace {

using zbtest::ScriptedPrompter;

class ImportFormWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    zbtest::TempDir scratch_{"zb-importform"};
    std::filesystem::path dir_ = scratch_.Path();
    ScriptedPrompter prompter_;
    zbtest::ScriptedSimbad simbad_;
};

TEST_F(ImportFormWindowTest, AnImportThroughTheWindowIsSavedAndReadBack) {
    TZorbetMainForm window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    zb::StarList& list = window.GetSession().List();
    list.AddNewSystem(false);
    zb::StarSystem& listed = *list.ShownSystem(list.CurrentIndex());
    ASSERT_TRUE(listed.GetNames()->Add("LHS 288"));
    ASSERT_TRUE(listed.GetLocation()->SetRADecDegrees(zb::Epoch::J2000, 161.0, -61.2));
    ASSERT_TRUE(listed.GetLocation()->SetParallax(200.0, 10.0));

    // The fixture holds three rows of the first source's layout: LHS 288 (listed, a better
    // parallax), LP 944-20 (new) and NOWHERE 1 (not in SIMBAD). The leftover file goes beside
    // the imported file, so the import reads a copy in the test's folder.
    const std::filesystem::path file = dir_ / "carnegie.txt";
    std::filesystem::copy_file(zbtest::FixturePath("import_carnegie.txt"), file);
    simbad_.Answer(zb::MakeSimbadIDURL("LHS 288"), zbtest::SimbadObject({{"LHS", "288"}}));
    simbad_.Answer(zb::MakeSimbadIDURL("LP 944-20"), zbtest::SimbadObject({{"LP", "944-20"}}));

    TImportForm form(list, prompter_, window, simbad_, zb::SimbadSettings{}, &window);
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(form.ImportSourcePicker->currentIndex(), 0);
    prompter_.Then(ScriptedPrompter::Path{file.string()});
    form.LoadDataButtonClick();
    ASSERT_TRUE(form.StartButton->isEnabled());
    EXPECT_EQ(form.SystemCountLabel->text(), QStringLiteral("3 stars to check."));
    form.StartButtonClick();
    form.WaitForRun();
    ASSERT_FALSE(form.IsRunning());
    ASSERT_FALSE(prompter_.Shown().empty());
    EXPECT_EQ(prompter_.Shown().back().rfind("All done. 1 stars updated, 1 new systems added,\r\nand 1 stars skipped", 0),
              0u)
        << prompter_.Shown().back();
    EXPECT_TRUE(form.StartButton->isEnabled());
    EXPECT_FALSE(form.PauseResumeButton->isEnabled());
    // The new system is the window's current one.
    int component = -1;
    ASSERT_NE(list.Proxy().System(), nullptr);
    EXPECT_TRUE(list.Proxy().System()->MatchesName("LP 944-20", component));

    const std::string saved = (dir_ / "saved.zbl2").string();
    list.SaveToFile(saved);
    zb::Catalogue catalogue;
    zbtest::RecordingListViewSink sink;
    zb::StarList back(catalogue, sink);
    back.LoadFromFile(saved);
    ASSERT_EQ(back.SystemCount(), 3);  // the Sun, LHS 288, LP 944-20
    const zb::Location* updated = back.SystemAt(1)->GetLocation();
    EXPECT_DOUBLE_EQ(updated->GetParallax(), 209.0);
    EXPECT_DOUBLE_EQ(updated->GetParallaxError(), 2.0);
    EXPECT_EQ(updated->ParallaxSource(), "Carnegie 2016");
    const zb::StarSystem* added = back.SystemAt(2);
    EXPECT_TRUE(added->MatchesName("LP 944-20", component));
    EXPECT_EQ(added->GetLocation()->GetRAText().substr(0, 8), "03 39 35");
    EXPECT_DOUBLE_EQ(added->GetLocation()->GetParallax(), 155.0);

    std::ifstream leftover(dir_ / "carnegie_leftover.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(leftover)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("NOWHERE 1,"), std::string::npos) << text;
    EXPECT_EQ(text.find("LP 944-20,"), std::string::npos);
}

// A file of a single row can be checked: the dialog offers the run and does not call it too
// few. The limit fields, taken at the load, are off with a tool tip that says why; picking
// the source again turns them on.
TEST_F(ImportFormWindowTest, ALoadedFileOfOneRowCanRunAndTheLimitsSayWhyTheyAreOff) {
    TZorbetMainForm window;
    zb::StarList& list = window.GetSession().List();
    TImportForm form(list, prompter_, window, simbad_, zb::SimbadSettings{}, &window);
    form.show();
    QApplication::processEvents();
    // Before a load the total is the list's systems: the Sun alone is not enough.
    EXPECT_EQ(form.ProgressLabel->text(), QStringLiteral("Not enough Stars to check."));
    EXPECT_TRUE(form.CutoffDistEdit->toolTip().isEmpty());
    const std::filesystem::path file = dir_ / "one.txt";
    zbtest::WriteWholeFile(file.string(), "Name;RA;Dec;SpT;J;H;K;W1;W2;W3;pmRA;e;pmDec;e;Plx;e\r\n"
                                          "LHS 288;10 44 21.2;-61 12 35;M5.5;;;;;;;-1600;0.1;400;0.1;209.0;2.0\r\n");
    prompter_.Then(ScriptedPrompter::Path{file.string()});
    form.LoadDataButtonClick();
    EXPECT_EQ(form.SystemCountLabel->text(), QStringLiteral("1 stars to check."));
    EXPECT_EQ(form.ProgressLabel->text(), QStringLiteral("Nothing checked yet."));
    EXPECT_TRUE(form.StartButton->isEnabled());
    for (QLineEdit* limit : {form.CutoffDistEdit, form.MaxPEEdit}) {
        EXPECT_FALSE(limit->isEnabled());
        EXPECT_TRUE(limit->toolTip().contains(QStringLiteral("pick the source again"))) << limit->toolTip().toStdString();
    }
    form.ImportSourcePickerSelect(0);
    for (QLineEdit* limit : {form.CutoffDistEdit, form.MaxPEEdit}) {
        EXPECT_TRUE(limit->isEnabled());
        EXPECT_TRUE(limit->toolTip().isEmpty());
    }
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

// A file that cannot be read is told once, in the reader's words; one that holds no row says so.
TEST_F(ImportFormWindowTest, AFileThatCannotBeReadIsToldOnce) {
    TZorbetMainForm window;
    zb::StarList& list = window.GetSession().List();
    TImportForm form(list, prompter_, window, simbad_, zb::SimbadSettings{}, &window);
    form.show();
    QApplication::processEvents();
    const std::filesystem::path missing = dir_ / "missing.txt";
    prompter_.Then(ScriptedPrompter::Path{missing.string()});
    form.LoadDataButtonClick();
    // The chooser's caption, then the one message.
    ASSERT_EQ(prompter_.Shown().size(), 2u);
    EXPECT_EQ(prompter_.Shown()[0], "Load from File");
    EXPECT_EQ(prompter_.Shown()[1], "Unable to open \"" + missing.string() + "\": No such file or directory");
    EXPECT_FALSE(form.StartButton->isEnabled());

    const std::filesystem::path empty = dir_ / "empty.txt";
    zbtest::WriteWholeFile(empty.string(), "Name;RA;Dec;SpT;J;H;K;W1;W2;W3;pmRA;e;pmDec;e;Plx;e\r\n");
    prompter_.Then(ScriptedPrompter::Path{empty.string()});
    form.LoadDataButtonClick();
    ASSERT_EQ(prompter_.Shown().size(), 4u);
    EXPECT_EQ(prompter_.Shown()[3], "Unable to read anything from the file!");
    EXPECT_FALSE(form.StartButton->isEnabled());
    EXPECT_TRUE(prompter_.ScriptUsedUp());
}

}  // namespace
