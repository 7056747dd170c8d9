// End-to-end runs of the program through its real main window, offscreen: a list opened with
// File > Open, a catalogue import run from its dialog against a SIMBAD on 127.0.0.1, then
// File > Save; the saved list and the leftover file are compared whole with files worked out by
// hand from the fixtures (tests/ui/data/e2e).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "box_answers.h"
#include "datamenus.h"
#include "dr2sourceload.h"
#include "datadialogs.h"
#include "export_form.h"
#include "gaiadr2jobs.h"
#include "gaiadr2match.h"
#include "importdataform.h"
#include "importrun.h"
#include "loopback_simbad.h"
#include "session.h"
#include "starlist.h"
#include "startup.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

std::string DataPath(const std::string& name) { return zbtest::FixturePath("../ui/data/e2e/" + name); }

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The list and the catalogue file are copies: Save writes the list back over its copy,
        // and the leftover file goes beside the imported file.
        std::filesystem::copy_file(DataPath("list.zbl2"), Path("list.zbl2"));
        std::filesystem::copy_file(DataPath("carnegie.txt"), Path("carnegie.txt"));
        AnswerSimbad();
        ServiceSettings services;
        services.simbad = simbad_.Settings();
        window_ = uitest::ShowMainWindow(services);
    }
    void TearDown() override { window_.reset(); }

    // The SIMBAD objects of the catalogue rows: L 143-23 is LHS 288 of the list under another
    // name; LHS 1723 is listed; LP 944-20 is not listed; NOWHERE 1 is unknown by name and
    // position.
    void AnswerSimbad() {
        simbad_.AnswerID("L 143-23", uitest::SimbadObjectPage("L 143-23", "10 44 21.24 -61 12 35.6", "",
                                                               {{"L", "143-23"}, {"LHS", "288"}}));
        simbad_.AnswerID("LHS 1723", uitest::SimbadObjectPage("LHS 1723", "05 01 57.43 -06 56 46.5", "",
                                                               {{"LHS", "1723"}}));
        simbad_.AnswerID("LP 944-20", uitest::SimbadObjectPage("LP 944-20", "03 39 35.22 -35 25 44.1", "18.69",
                                                                {{"LP", "944-20"}}));
    }

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    QAction* Action(const char* name) { return uitest::FindAction(*window_, name); }
    // Runs events until the boxes answered so far are used up and done() holds.
    bool WaitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor([&] { return boxes_.UsedUp() && done(); }, 30000);
    }

    void OpenList() {
        boxes_.ThenFile(QString::fromStdString(Path("list.zbl2")));
        Action("Open1")->trigger();
        ASSERT_TRUE(WaitFor([] { return true; }));
        ASSERT_EQ(window_->GetSession().List().FileName(), Path("list.zbl2"));
        ASSERT_EQ(window_->GetSession().List().SystemCount(), 4);
    }

    // Import > Import Parallaxes..., the first source (Carnegie), the fixture file, the
    // default limits, Start, and the end message answered.
    void RunImport() {
        Action("PllxImportMI")->trigger();
        QApplication::processEvents();
        auto* form = window_->findChild<TImportForm*>();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->isVisible());
        ASSERT_EQ(form->ImportSourcePicker->currentIndex(), 0);
        ASSERT_EQ(form->ImportSourcePicker->currentText(), QStringLiteral("Carnegie Southern Parallaxes"));
        boxes_.ThenFile(QString::fromStdString(Path("carnegie.txt")));
        form->LoadDataButton->click();
        ASSERT_TRUE(WaitFor([] { return true; }));
        ASSERT_TRUE(form->StartButton->isEnabled());
        boxes_.Then(QStringLiteral("OK"));  // the summary at the end
        form->StartButton->click();
        ASSERT_TRUE(WaitFor([form] { return !form->IsRunning(); }));
        ASSERT_FALSE(boxes_.Texts().empty());
        EXPECT_EQ(boxes_.Texts().back(),
                  "All done. 1 stars updated, 1 new systems added,\r\n1 older parallaxes added,\r\nand 1 stars skipped "
                  "(see " + Path("carnegie_leftover.csv") + ").");
        form->close();
    }

    void SaveList() {
        Action("Save1")->trigger();
        ASSERT_TRUE(WaitFor([] { return true; }));
        EXPECT_FALSE(window_->GetSession().List().IsModified());
    }

    // Import > Import Gaia DR2...: the archive result of three sources, the dialog's defaults
    // (identifiers within 0.50 arcsec, +0.029 mas added to the parallaxes), Start.
    void LoadGaiaArchive() {
        Action("ImpGaiaDR2MI")->trigger();
        QApplication::processEvents();
        TGaiaDR2LSourceForm* form = window_->GaiaDR2().SourceForm();
        ASSERT_NE(form, nullptr);
        boxes_.ThenFile(QString::fromStdString(DataPath("gaia_archive.csv")));
        form->PickSourceBtn->click();
        ASSERT_TRUE(WaitFor([] { return true; }));
        ASSERT_TRUE(form->StartImportBtn->isEnabled());
        boxes_.Then(QStringLiteral("OK"));
        form->StartImportBtn->click();
        ASSERT_TRUE(WaitFor([this] { return !window_->GaiaDR2().JobRuns(); }));
        ASSERT_FALSE(boxes_.Texts().empty());
        EXPECT_EQ(boxes_.Texts().back(), "Finished. 3 stars/brown dwarfs loaded");
        form->close();
    }

    // Position > Start Gaia Matching... with the default options (obvious matches accepted
    // automatically); every match here is obvious, so no decision is asked.
    void MatchAutomatically() {
        Action("MI_StartGaiaMatching")->trigger();
        QApplication::processEvents();
        TGaiaDR2Picker* picker = window_->GaiaDR2().Picker();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->AutoMatchCB->isChecked());
        picker->StartMatchBtn->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !picker->IsRunning() && !window_->GaiaDR2().JobRuns(); }, 30000));
        EXPECT_FALSE(picker->DecisionPending());
        EXPECT_EQ(picker->MatchCountLbl->text(), QStringLiteral("Thread over. 2 stars matched."));
        picker->close();
    }

    // Export > Export List ..., the format by its radio button, the dialog's default options.
    void Export(QRadioButton* TExportForm::*format, const std::string& name) {
        Action("ExportListMI")->trigger();
        QApplication::processEvents();
        TExportForm* form = window_->Dialogs().ExportForm();
        ASSERT_NE(form, nullptr);
        (form->*format)->click();
        boxes_.ThenFile(QString::fromStdString(Path(name)));
        boxes_.Then(QStringLiteral("OK"));
        form->DoExportBtn->click();
        ASSERT_TRUE(WaitFor([] { return true; }));
        ASSERT_FALSE(boxes_.Texts().empty());
        EXPECT_EQ(boxes_.Texts().back(), "Export done!");
        form->close();
    }

    QTemporaryDir dir_;
    uitest::LoopbackSimbad simbad_;
    BoxAnswers boxes_;
    std::unique_ptr<TZorbetMainForm> window_;
};

// How the expected files were worked out (by hand, from the fixtures and the rules of the
// import and of the list file; the program's output was not copied):
// - Every line not named below is the fixture's line unchanged: the header lines, the Sun and
//   the component records are not touched by an import of this source (it brings no photometry,
//   type or names into listed systems).
// - Row "L 143-23" (209.0 +/- 2.0, pm -1600/+400 mas/yr): its SIMBAD object also lists LHS 288,
//   so it updates Alpha Test. 2.0 is below the listed error 10.0, and the listed source "Old Cat"
//   is not the import's "Carnegie 2016": the parallax is replaced and the old one kept as
//   "200.00±10.00 (Old Cat)"; the shift of 9 mas is within twice the larger error, so the
//   parallax is not marked uncertain; the motion is hypot(400, -1600) = 1649.24 mas/yr at
//   270 - atan(400 / -1600) = 284.04 degrees; the position stays (an update does not move it).
// - Row "LHS 1723" (188.0 +/- 3.0): listed as Beta Test with 187.000 +/- 0.050; the row is not
//   better, so only "188.00±3.00 (Carnegie 2016)" is recorded among the older parallaxes and
//   the row counts as an older parallax added (Matched, not Used).
// - Row "LP 944-20": found in SIMBAD, not listed: a new system with the next id (5), the SIMBAD
//   identifier and V 18.69 (star line +18.690, "Single"), SIMBAD data set, the row's parallax
//   155.000 +/- 1.000 from "Carnegie 2016", position 03 39 35.200 -35 25 44.00 (J2000), motion
//   hypot(200, 300) = 360.56 at 90 - atan(200 / 300) = 56.31, not uncertain (error below 4), in
//   Fornax (constellation 37 of the IAU list in alphabetical order); with one identifier and no
//   notes the system is named after it. SIMBAD gives no photometry, so no fluxes line.
// - Row "NOWHERE 1": unknown to SIMBAD by name and by position: Check, not Matched.
// - Leftover file: the rows not used, with parallax, error and motion at 3 decimals and the angle
//   at 2: LHS 1723 (hypot(-600, -500) = 781.025 at 270 - atan(-600 / -500) = 219.81) and
//   NOWHERE 1 (141.421 at 45.00).
TEST_F(EndToEndTest, ImportThenSaveWritesTheExpectedFiles) {
    OpenList();
    RunImport();
    SaveList();
    EXPECT_EQ(zbtest::ReadWholeFile(Path("list.zbl2")), zbtest::ReadWholeFile(DataPath("import_expected.zbl2")));
    EXPECT_EQ(zbtest::ReadWholeFile(Path("list.zbl2.old")), zbtest::ReadWholeFile(DataPath("list.zbl2")));
    EXPECT_EQ(zbtest::ReadWholeFile(Path("carnegie_leftover.csv")), zbtest::ReadWholeFile(DataPath("import_expected_leftover.csv")));
    // Every row was asked by its name; only the unknown row also by its position.
    const std::vector<std::string> asked = simbad_.Asked();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0], "id L 143-23");
    EXPECT_EQ(asked[3], "id NOWHERE 1");
    EXPECT_EQ(asked[4], "coo 01 00 00.0 +10 00 00");
}

// The whole run: the import as above, then a Gaia DR2 archive result loaded, matched
// automatically, both 3-D map exports written, and the list saved.
//
// How the expected files were worked out (derive_gaia_export.py beside them computes every
// number from the fixture values with the published formulas; nothing is taken from the program):
// - The list: the import's expected file, then two automatic matches. Beta Test and Barnard's
//   Star are each found by their system's Hipparcos number, single, with one candidate that
//   passes selections A and B (parallax over 10 mas and 10 sigma, flux over error above 10,
//   unit-weight error below its limit) and has a parallax error below 0.12 mas. Both take the
//   Gaia position at J2015.5 (RA and Dec texts from the degrees), the Gaia magnitudes (errors
//   2.5 log10(1 - 1 / flux over error) at 4 decimals: 0.0002, 0.0005, 0.0004; the header's last
//   flag becomes True) and the identifiers "Gaia DR2 <id>" plus the cross-identifiers (Hip, 2MASS
//   with its "J"). The old parallax is kept when it has the smaller error: Beta's 187.000 +/-
//   0.050 stays and "186.93±0.08 (Gaia DR2)" (186.9000 + the 0.029 offset) joins its older
//   parallaxes; Barnard's Star takes 546.9759 + 0.029 = 547.005 +/- 0.040 from "Gaia DR2" with
//   "545.40±0.30 (Old Cat)" kept, the motion hypot(10362.394, -801.551) = 10393.35 at 355.58, the
//   radial velocity kept (the source has none), still in Ophiuchus (59). Alpha Test and LP 944-20
//   have no source within 0.3 arcmin; the third source is far from every system.
// - Plorex list: one line a system, the Sun's fixed line first; label (with "?" when the
//   two-sigma distance spread 3261.56378 x |1/(p - 2e) - 1/(p + 2e)| exceeds 0.3 ly: Alpha Test
//   0.60, LP 944-20 0.54), the name and a blank (no component letter), the distance 3261.56378 / p
//   at 4 decimals, the spectral type, the mass from the extra data ("1" without an estimate), the
//   Latin constellation, the priority identifiers (Gaia DR2 is not among them), x,y,z equatorial.
// - Gravimap table: the system id + 1000 (the dialog's offset), the galactic position reordered
//   (-y, z, -x) with the J2000 galactic rotation of the Hipparcos catalogue, mass, diameter and
//   luminosity from the extra data at three significant digits ("1,1,1" for LP 944-20, whose empty
//   spectral type gives no estimate), the spectral type, the distance at 3 decimals and every
//   identifier sorted.
TEST_F(EndToEndTest, ImportGaiaMatchingExportsAndSaveWriteTheExpectedFiles) {
    OpenList();
    RunImport();
    // The import left its new system current; the user clicks the first row, so the matching
    // starts at the top of the list.
    QListView* view = window_->ListOfStarSystems;
    const QRect first = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
    QApplication::processEvents();
    ASSERT_EQ(window_->GetSession().List().CurrentIndex(), 0);
    LoadGaiaArchive();
    MatchAutomatically();
    Export(&TExportForm::PlorexRB, "map.lst");
    Export(&TExportForm::GravimapRB, "map.csv");
    SaveList();
    EXPECT_EQ(zbtest::ReadWholeFile(Path("list.zbl2")), zbtest::ReadWholeFile(DataPath("gaia_expected.zbl2")));
    EXPECT_EQ(zbtest::ReadWholeFile(Path("map.lst")), zbtest::ReadWholeFile(DataPath("gaia_expected.lst")));
    EXPECT_EQ(zbtest::ReadWholeFile(Path("map.csv")), zbtest::ReadWholeFile(DataPath("gaia_expected.csv")));
    EXPECT_EQ(zbtest::ReadWholeFile(Path("carnegie_leftover.csv")), zbtest::ReadWholeFile(DataPath("import_expected_leftover.csv")));
}

}  // namespace
