// Commands and jobs that change the shown system, run through the real main window, then
// File > Save: the saved record holds the change, whichever system is shown meanwhile, and
// nothing the user typed before the change is lost.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "box_answers.h"
#include "importdataform.h"
#include "loopback_simbad.h"
#include "mainlocatedit.h"
#include "session.h"
#include "starlist.h"
#include "startup.h"
#include "test_support.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

std::string DataPath(const std::string& name) { return zbtest::FixturePath("../ui/data/e2e/" + name); }

// A fixed-column catalogue line: text placed at 1-based columns, blanks elsewhere.
class FixedLine {
public:
    explicit FixedLine(std::size_t length) : text_(length, ' ') {}
    FixedLine& At(std::size_t column, const std::string& text) {
        if (text_.size() < column - 1 + text.size()) text_.resize(column - 1 + text.size(), ' ');
        text_.replace(column - 1, text.size(), text);
        return *this;
    }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// A line of the new Hipparcos reduction: identifier, position in radians, parallax, motion
// components and parallax error (mas), and the magnitude the reader requires.
std::string NewHipparcosLine(const std::string& hip, const std::string& ra, const std::string& dec,
                             const std::string& parallax, const std::string& pmRA, const std::string& pmDec,
                             const std::string& error) {
    return FixedLine(276)
        .At(1, hip)
        .At(16, ra)
        .At(30, dec)
        .At(44, parallax)
        .At(52, pmRA)
        .At(61, pmDec)
        .At(84, error)
        .At(130, " 9.4974")
        .Text();
}

// The lines of the record of system id in a list file (its "###" line first).
std::vector<std::string> RecordLines(const std::string& file, int id) {
    std::vector<std::string> lines;
    const std::string head = "###" + std::to_string(id) + ";";
    std::size_t at = file.find("\r\n" + head);
    if (at == std::string::npos) return lines;
    at += 2;
    while (at < file.size()) {
        const std::size_t end = file.find("\r\n", at);
        const std::string line = file.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!lines.empty() && line.rfind("###", 0) == 0) break;
        lines.push_back(line);
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

// The location line of system id in a list file (the third line of its record).
std::string SavedLocationLine(const std::string& file, int id) {
    const std::vector<std::string> lines = RecordLines(file, id);
    return lines.size() > 2 ? lines[2] : std::string("(no record " + std::to_string(id) + ")");
}

class WindowChangesSavedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        std::filesystem::copy_file(DataPath("list.zbl2"), Path("list.zbl2"));
        ServiceSettings services;
        services.simbad = simbad_.Settings();
        window_ = std::make_unique<TZorbetMainForm>(nullptr, services);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QApplication::processEvents();
        OpenList();
    }
    void TearDown() override { window_.reset(); }

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    zb::StarList& List() { return window_->GetSession().List(); }
    QAction* Action(const char* name) {
        auto* action = window_->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    bool WaitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor([&] { return boxes_.UsedUp() && done(); }, 30000);
    }

    void OpenList() {
        boxes_.Then(QString::fromStdString(Path("list.zbl2")));
        Action("Open1")->trigger();
        ASSERT_TRUE(WaitFor([] { return true; }));
        ASSERT_EQ(List().FileName(), Path("list.zbl2"));
    }

    // A click on the list row, as the user makes a system current.
    void ClickRow(int row) {
        QListView* view = window_->ListOfStarSystems;
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
        ASSERT_EQ(List().CurrentIndex(), row);
    }

    // Import > Import Parallaxes..., the given source and file, matched by name only, run to its
    // end, the summary answered OK.
    void RunImport(int source, const std::string& file) {
        Action("PllxImportMI")->trigger();
        QApplication::processEvents();
        auto* form = window_->findChild<TImportForm*>();
        ASSERT_NE(form, nullptr);
        form->ImportSourcePicker->setCurrentIndex(source);
        form->ImportSourcePickerSelect(source);
        boxes_.Then(QString::fromStdString(file));
        form->LoadDataButton->click();
        ASSERT_TRUE(WaitFor([] { return true; }));
        ASSERT_TRUE(form->StartButton->isEnabled());
        form->NoSimbadMatching->setChecked(true);
        boxes_.Then(QStringLiteral("OK"));
        form->StartButton->click();
        ASSERT_TRUE(WaitFor([form] { return !form->IsRunning(); }));
        form->close();
        QApplication::processEvents();
    }

    std::string SaveAndRead() {
        Action("Save1")->trigger();
        EXPECT_TRUE(WaitFor([] { return true; }));
        EXPECT_FALSE(List().IsModified());
        return zbtest::ReadWholeFile(Path("list.zbl2"));
    }

    QTemporaryDir dir_;
    uitest::LoopbackSimbad simbad_;
    BoxAnswers boxes_;
    std::unique_ptr<TZorbetMainForm> window_;
};

// The New Hipparcos import of two rows found by their Hipparcos numbers: Beta Test's row
// (186.50 +/- 1.20) is worse than its listed 187.000 +/- 0.050, so it is only recorded among the
// older parallaxes as "186.50±1.20 (New Hipparcos)" (two decimals, the source's short name);
// Barnard's Star's row (548.31 +/- 0.20) is better than 545.400 +/- 0.300 and replaces it, the old
// one kept as "545.40±0.30 (Old Cat)"; the shift of 2.91 mas is more than 2 mas and more than twice
// the larger error (0.60), so the parallax is marked uncertain; the motion hypot(-798.58, 10328.12)
// = 10358.95 mas/yr at 360 - atan(798.58 / 10328.12) = 355.58 degrees; the position and radial
// velocity as listed (an update does not move a system). The same file, whichever system is shown during the run.
struct ShownDuringImport {
    const char* name;
    int row;
};

class ImportWhileShownTest : public WindowChangesSavedTest, public ::testing::WithParamInterface<ShownDuringImport> {};

TEST_P(ImportWhileShownTest, SavedListHoldsBothRowsOutcomes) {
    ClickRow(GetParam().row);
    const std::string file = Path("hip2.dat");
    zbtest::WriteWholeFile(file, NewHipparcosLine(" 23512", "1.3175366896", "-0.1212349332", " 186.50", " -500.00",
                                                  " -600.00", "  1.20") +
                                     "\r\n" +
                                     NewHipparcosLine(" 87937", "4.7028598850", "0.0814769986", " 548.31", " -798.58",
                                                      "10328.12", "  0.20") +
                                     "\r\n");
    RunImport(7, file);
    ASSERT_EQ(List().CurrentIndex(), GetParam().row);
    if (GetParam().row == 2) {
        // The shown system is shown again with what the run recorded.
        EXPECT_EQ(window_->MainLocatEditFrame1->OldPllxEdit->text().toStdString(), "186.50±1.20 (New Hipparcos)");
    }
    const std::string saved = SaveAndRead();
    EXPECT_EQ(SavedLocationLine(saved, 3),
              "J2000;05 01 57.430;-06 56 46.50;187.000;0.050;False;186.50±1.20 (New Hipparcos);0.00;0.00;Old Cat;"
              "False;0.00");
    EXPECT_EQ(SavedLocationLine(saved, 4),
              "J2000;17 57 48.500;+04 41 36.20;548.310;0.200;False;545.40±0.30 (Old Cat);10358.95;355.58;"
              "New Hipparcos;True;-110.60");
}

INSTANTIATE_TEST_SUITE_P(Shown, ImportWhileShownTest,
                         ::testing::Values(ShownDuringImport{"Sol", 0}, ShownDuringImport{"BetaTest", 2},
                                           ShownDuringImport{"BarnardsStar", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
