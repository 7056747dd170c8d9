// Commands and jobs that change the shown system, run through the real main window, then
// File > Save: the saved record holds the change, whichever system is shown meanwhile, and
// nothing the user typed before the change is lost.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "box_answers.h"
#include "catalogue.h"
#include "gaiadr2add.h"
#include "gaiadr2jobs.h"
#include "gaiadr2match.h"
#include "dr2sourceload.h"
#include "idfetchjobs.h"
#include "importdataform.h"
#include "loopback_simbad.h"
#include "mainlocatedit.h"
#include "newlocation.h"
#include "newstar.h"
#include "session.h"
#include "simbad.h"
#include "star_names.h"
#include "starext2edit.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"
#include "test_doubles.h"
#include "systemnamesframe.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

std::string DataPath(const std::string& name) { return zbtest::FixturePath("../ui/data/e2e/" + name); }

using zbtest::FixedLine;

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

// Beta Test's row, worse than its listed parallax, and Barnard's Star's, better.
const std::string kBetaWorseRow =
    NewHipparcosLine(" 23512", "1.3175366896", "-0.1212349332", " 186.50", " -500.00", " -600.00", "  1.20") + "\r\n";
const std::string kBarnardBetterRow =
    NewHipparcosLine(" 87937", "4.7028598850", "0.0814769986", " 548.31", " -798.58", "10328.12", "  0.20") + "\r\n";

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

// A VizieR on 127.0.0.1: every search form gets the page the test set.
class LoopbackVizier {
public:
    LoopbackVizier() {
        server_.Handlers().Post("/viz-bin/VizieR-4", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            res.set_content(page_, "text/html");
        });
        server_.Start("VizieR stand-in");
    }
    void Answer(std::string page) {
        std::lock_guard lock(mutex_);
        page_ = std::move(page);
    }
    zb::VizierSettings Settings() const {
        zb::VizierSettings settings;
        settings.serviceUrl = server_.Url();
        settings.http.totalTimeout = std::chrono::seconds(10);
        return settings;
    }

private:
    std::mutex mutex_;
    std::string page_ = "<HTML><BODY><h1>VizieR</h1> no table</BODY></HTML>";
    uitest::LoopbackServer server_;
};

// A result page of the SDSS catalogue in the service's layout, one row: the designation is the
// sixth cell counted from the record link.
std::string SDSSPage(const std::string& designation) {
    return "<HTML><BODY>\n<h1>VizieR</h1>\n<h2>V/139/sdss9: The SDSS Photometric Catalog, Release 9 "
           "(Adelman-McCarthy+, 2012)</h2>\n<TABLE>\n<TR><TH>Full</TH></TR>\n<TR class='tuple-2'><TD "
           "class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD><TD>2</TD><TD>3</TD><TD>4</TD>"
           "<TD>5</TD><TD>" +
           designation + "</TD><TD></TD></TR>\n</TABLE>\n</BODY></HTML>\n";
}

// A list file read back as the program reads it.
struct SavedList {
    explicit SavedList(const std::string& file) { list.LoadFromFile(file); }
    const zb::StarSystem* ById(int id) {
        const int at = list.FindByID(id);
        return at >= 0 ? list.ShownSystem(at) : nullptr;
    }
    zb::Catalogue catalogue;
    zbtest::RecordingListViewSink sink;
    zb::StarList list{catalogue, sink};
};

class WindowChangesSavedTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        std::filesystem::copy_file(DataPath("list.zbl2"), Path("list.zbl2"));
        ServiceSettings services;
        services.simbad = simbad_.Settings();
        services.vizier = vizier_.Settings();
        window_ = uitest::ShowMainWindow(services);
        OpenList();
    }
    void TearDown() override { window_.reset(); }

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
    zb::StarList& List() { return window_->GetSession().List(); }
    QAction* Action(const char* name) { return uitest::FindAction(*window_, name); }
    void Trigger(const char* name) { uitest::TriggerAsUser(*window_, name); }
    bool WaitFor(const std::function<bool()>& done) {
        return QTest::qWaitFor([&] { return boxes_.UsedUp() && done(); }, 30000);
    }

    void OpenList() {
        boxes_.ThenFile(QString::fromStdString(Path("list.zbl2")));
        Trigger("Open1");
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
        Trigger("PllxImportMI");
        QApplication::processEvents();
        auto* form = window_->findChild<TImportForm*>();
        ASSERT_NE(form, nullptr);
        form->ImportSourcePicker->setCurrentIndex(source);
        form->ImportSourcePickerSelect(source);
        boxes_.ThenFile(QString::fromStdString(file));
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
        Trigger("Save1");
        EXPECT_TRUE(WaitFor([] { return true; }));
        EXPECT_FALSE(List().IsModified());
        return zbtest::ReadWholeFile(Path("list.zbl2"));
    }

public:
    // ---- The commands and jobs, as a user runs them ----

    // New Hipparcos rows of Beta Test (186.50 +/- 1.20, worse than its 187.000 +/- 0.050) and of
    // Barnard's Star (548.31 +/- 0.20, better than its 545.400 +/- 0.300).
    void ImportWorseRow() { ImportRows("hip_worse.dat", kBetaWorseRow); }
    void ImportBetterRow() { ImportRows("hip_better.dat", kBarnardBetterRow); }
    void ImportRows(const std::string& name, const std::string& lines) {
        const std::string file = Path(name);
        zbtest::WriteWholeFile(file, lines);
        RunImport(7, file);
    }

    // Import > "Import V Rc Ic from SN 35" with one row of Beta Test (LHS 1723): V 12.50, Rc 10.90,
    // Ic 9.20.
    void ImportSn35() {
        const std::string line = FixedLine(130)
                                     .At(1, "LHS 1723")
                                     .At(20, "05 01 57.4")
                                     .At(31, "-06 56 46")
                                     .At(111, "12.50")
                                     .At(118, "10.90")
                                     .At(125, "09.20")
                                     .Text();
        const std::string file = Path("sn35.dat");
        zbtest::WriteWholeFile(file, line + "\r\n");
        boxes_.ThenFile(QString::fromStdString(file));
        boxes_.Then(QStringLiteral("OK"));  // the number of rows to check
        boxes_.Then(QStringLiteral("OK"));  // the end
        Trigger("ImportFrSN35MI");
        ASSERT_TRUE(WaitFor([] { return true; }));
    }

    // Import > Import Gaia DR2... with the archive result of the end-to-end run (Barnard's Star,
    // Beta Test and Proxima Centauri), then Position > Start Gaia Matching... from the shown
    // system with the defaults: Beta Test and Barnard's Star are matched automatically.
    void MatchGaiaDR2() {
        Trigger("ImpGaiaDR2MI");
        QApplication::processEvents();
        TGaiaDR2LSourceForm* source = window_->GaiaDR2().SourceForm();
        ASSERT_NE(source, nullptr);
        boxes_.ThenFile(QString::fromStdString(DataPath("gaia_archive.csv")));
        source->PickSourceBtn->click();
        ASSERT_TRUE(WaitFor([] { return true; }));
        boxes_.Then(QStringLiteral("OK"));
        source->StartImportBtn->click();
        ASSERT_TRUE(WaitFor([this] { return !window_->GaiaDR2().JobRuns(); }));
        source->close();
        Trigger("MI_StartGaiaMatching");
        QApplication::processEvents();
        TGaiaDR2Picker* picker = window_->GaiaDR2().Picker();
        ASSERT_NE(picker, nullptr);
        picker->StartMatchBtn->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !picker->IsRunning() && !window_->GaiaDR2().JobRuns(); }, 30000));
        EXPECT_EQ(picker->MatchCountLbl->text(), QStringLiteral("Thread over. 2 stars matched."));
        picker->close();
    }

    // The matching above, then Import > Add Unmatched Gaia DR2... without SIMBAD and 2MASS:
    // Proxima Centauri, the one source left, is added.
    void AddGaiaDR2() {
        MatchGaiaDR2();
        Trigger("AddUMGaiaDR2MI");
        QApplication::processEvents();
        TGaiaDR2AddForm* form = window_->GaiaDR2().AddForm();
        ASSERT_NE(form, nullptr);
        form->DownSimCB->setChecked(false);
        form->Viz2MCB->setChecked(false);
        form->StartStopButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->DecisionPending() || !form->IsRunning(); }, 30000));
        if (form->DecisionPending()) form->AddStarButton->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form->IsRunning() && !window_->GaiaDR2().JobRuns(); }, 30000));
        form->close();
    }

    // Position > Enter Parallax... for the shown system.
    void EnterParallax() {
        boxes_.ThenInput(QStringLiteral("Typed Cat 187.500 0.400"));
        boxes_.Then(QStringLiteral("OK"));  // "Parallax set!"
        Trigger("MI_EnterParallax");
        ASSERT_TRUE(WaitFor([] { return true; }));
    }

    // Beta Test holds the Gaia DR2 identifier an NLTT table gives for NLTT 13795.
    void GiveBetaItsGaiaDR2ID() { GiveBeta("Gaia DR2 3187115498866675456"); }
    // Beta Test holds an SDSS object number, so the identifier fetch asks for its SDSS name.
    void GiveBetaAnSDSSObjID() { GiveBeta("SDSSobjID 1237657190906167324"); }
    void GiveBeta(const std::string& id) {
        zb::StarSystem* beta = List().ShownSystem(2);
        ASSERT_TRUE(beta->GetNames()->Add(id));
    }

    // Import > NLTT Cross-Match... with a table of one entry for Beta Test's Gaia DR2 identifier.
    void CrossMatchNLTT() {
        const std::string file = Path("nltt.csv");
        // Fields: NLTT number, mark, a start field, ..., the second name (9th), ..., Gaia DR2 (16th).
        zbtest::WriteWholeFile(file, "NLTT;M;A;B;C;D;E;F;Name;J;K;L;N;O;P;Gaia\r\n"
                                     "13795;;x;;;;;;LP 656-38;;;;;;;3187115498866675456\r\n");
        boxes_.ThenFile(QString::fromStdString(file));
        boxes_.Then(QStringLiteral("OK"));  // the summary
        boxes_.Then(QStringLiteral("OK"));  // the table rewritten
        Trigger("MI_NLTTMatcher");
        ASSERT_TRUE(WaitFor([] { return true; }));
    }

    // Import > Get IDs from VizieR for the shown component, the VizieR page naming one SDSS object.
    void FetchIdentifiers() {
        vizier_.Answer(SDSSPage("J050157.43-065646.5"));
        boxes_.Then(QStringLiteral("OK"));  // "IDs added: ..."
        Trigger("GetVizIDMI");
        ASSERT_TRUE(WaitFor([this] { return !window_->IDFetch().JobHoldsList(); }));
    }

    // Import > Simbad Data from URL... with the SIMBAD page of LHS 1723, which also names it GJ 3323.
    void LookUpSimbadPage() {
        simbad_.AnswerID("LHS 1723", uitest::SimbadObjectPage("LHS 1723", "05 01 57.43 -06 56 46.5", "12.22",
                                                               {{"LHS", "1723"}, {"GJ", "3323"}}));
        boxes_.ThenInput(QString::fromStdString(zb::MakeSimbadIDURL("LHS 1723", simbad_.Settings())));
        boxes_.Then(QStringLiteral("Yes"));
        Trigger("SimbadURLData");
        ASSERT_TRUE(WaitFor([] { return true; }));
    }

protected:
    QTemporaryDir dir_;
    uitest::LoopbackSimbad simbad_;
    LoopbackVizier vizier_;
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
// velocity as listed (an update does not move a system). The same file, whichever system is
// shown during the run.
struct ShownDuringImport {
    const char* name;
    int row;
};

void PrintTo(const ShownDuringImport& shown, std::ostream* out) { *out << shown.name; }

class ImportWhileShownTest : public WindowChangesSavedTest, public ::testing::WithParamInterface<ShownDuringImport> {};

TEST_P(ImportWhileShownTest, SavedListHoldsBothRowsOutcomes) {
    ClickRow(GetParam().row);
    ImportRows("hip2.dat", kBetaWorseRow + kBarnardBetterRow);
    ASSERT_EQ(List().CurrentIndex(), GetParam().row);
    if (GetParam().row == 2) {
        // The shown system is shown again with what the run recorded.
        EXPECT_EQ(window_->SystemPage->MainLocatEditFrame1->OldPllxEdit->text().toStdString(), "186.50±1.20 (New Hipparcos)");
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

// The identifier fetch for the shown star while the user types a J magnitude into its
// photometry (the field not left): the typed value is committed before the fetch changes the
// star, and both reach the file.
TEST_F(WindowChangesSavedTest, IdentifierFetchKeepsPhotometryTypedMeanwhile) {
    GiveBetaAnSDSSObjID();
    ClickRow(2);
    window_->SystemEditPageSet->setCurrentWidget(window_->ComponentTab);
    window_->StarFluxTEffFrame->UseExtra2CB->click();  // the star gets a photometry record
    QLineEdit* j = window_->StarFluxTEffFrame->JEdit;
    ASSERT_TRUE(j->isEnabled());
    j->selectAll();
    QTest::keyClicks(j, QStringLiteral("+8.125"));
    FetchIdentifiers();
    EXPECT_EQ(j->text(), QStringLiteral("+08.125"));
    SaveAndRead();
    SavedList saved(Path("list.zbl2"));
    const zb::StarSystem* beta = saved.ById(3);
    ASSERT_NE(beta, nullptr);
    ASSERT_NE(beta->GetStar(1)->GetFluxes(), nullptr);
    EXPECT_EQ(beta->GetStar(1)->GetFluxes()->J(), 81250);  // 8.125 in ten-thousandths
    const std::optional<zb::StringList> ids = beta->GetNames()->IDList();
    ASSERT_TRUE(ids.has_value());
    EXPECT_NE(std::find(ids->begin(), ids->end(), "SDSS J050157.43-065646.5"), ids->end());
}

// Each command or job that changes the shown system, run through the window while the user has
// typed a note for the shown system (not yet left), then File > Save: the saved file, read back,
// holds the change and the note. Expected values are worked out by hand from the fixture list
// (tests/ui/data/e2e/list.zbl2) and the rows given to the command.
struct WindowChange {
    const char* name;
    void (WindowChangesSavedTest::*prepare)();  // before the system is shown; may be null
    int row;                                    // the system shown: 2 Beta Test (id 3), 3 Barnard's Star (id 4)
    void (WindowChangesSavedTest::*run)();
    std::function<void(SavedList&)> check;
};

void PrintTo(const WindowChange& change, std::ostream* out) { *out << change.name; }

const std::string kTypedNote = "typed before the change";

class WindowChangeTest : public WindowChangesSavedTest, public ::testing::WithParamInterface<WindowChange> {};

TEST_P(WindowChangeTest, TheSavedRecordHoldsTheChangeAndTheTypedNote) {
    const WindowChange& c = GetParam();
    if (c.prepare != nullptr) (this->*c.prepare)();
    ClickRow(c.row);
    const int shownID = c.row + 1;  // the fixture's ids follow its rows
    QTest::keyClicks(window_->SystemPage->SystemNotesMemo, QString::fromStdString(kTypedNote));
    (this->*c.run)();
    // The window shows the system as it is now, with the note that went in before the change.
    const zb::StarSystem* current = List().Proxy().System();
    ASSERT_NE(current, nullptr);
    const zb::Location* at = current->GetLocation();
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(window_->SystemPage->MainLocatEditFrame1->OldPllxEdit->text().toStdString(), at->OlderParallaxes());
    EXPECT_EQ(window_->SystemPage->MainLocatEditFrame1->ParallaxSourceEdit->text().toStdString(), at->ParallaxSource());
    EXPECT_EQ(window_->SystemPage->MainLocatEditFrame1->RAEdit->text().toStdString(), at->GetRAText());
    EXPECT_EQ(window_->SystemPage->SystemNotesMemo->toPlainText().toStdString(), current->Notes());
    SaveAndRead();
    SavedList saved(Path("list.zbl2"));
    const zb::StarSystem* shown = saved.ById(shownID);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Notes(), kTypedNote);
    c.check(saved);
}

// The saved system of this id; a missing one ends the test.
const zb::StarSystem& Saved(SavedList& saved, int id) {
    const zb::StarSystem* system = saved.ById(id);
    if (system == nullptr) throw std::runtime_error("no system " + std::to_string(id) + " in the saved list");
    return *system;
}

bool HasID(const zb::StarSystem& system, const std::string& id) {
    const zb::StarNames* names = system.GetNames();
    const std::optional<zb::StringList> ids = names != nullptr ? names->IDList() : std::nullopt;
    return ids && std::find(ids->begin(), ids->end(), id) != ids->end();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, WindowChangeTest,
    ::testing::Values(
        // The worse row only joins the older parallaxes (two decimals, the source's short name).
        WindowChange{"ImportRecordsAnOlderParallax", nullptr, 2, &WindowChangesSavedTest::ImportWorseRow,
                     [](SavedList& saved) {
                         const zb::Location* at = Saved(saved, 3).GetLocation();
                         EXPECT_DOUBLE_EQ(at->GetParallax(), 187.0);
                         EXPECT_EQ(at->OlderParallaxes(), "186.50±1.20 (New Hipparcos)");
                     }},
        // The better row replaces the parallax; the old one is kept under its source.
        WindowChange{"ImportUpdates", nullptr, 3, &WindowChangesSavedTest::ImportBetterRow,
                     [](SavedList& saved) {
                         const zb::Location* at = Saved(saved, 4).GetLocation();
                         EXPECT_DOUBLE_EQ(at->GetParallax(), 548.31);
                         EXPECT_EQ(at->ParallaxSource(), "New Hipparcos");
                         EXPECT_EQ(at->OlderParallaxes(), "545.40±0.30 (Old Cat)");
                     }},
        // V 12.50 differs from the listed 12.200 by more than 0.1 and is taken; Rc and Ic are new.
        WindowChange{"Sn35", nullptr, 2, &WindowChangesSavedTest::ImportSn35,
                     [](SavedList& saved) {
                         const auto* star = static_cast<const zb::StarInfo*>(Saved(saved, 3).GetStar(1));
                         EXPECT_DOUBLE_EQ(star->GetVisualMagnitude(), 12.5);
                         ASSERT_NE(star->GetFluxes(), nullptr);
                         EXPECT_EQ(star->GetFluxes()->Rc(), 109000);
                         EXPECT_EQ(star->GetFluxes()->Ic(), 92000);
                     }},
        // As in the end-to-end run: Beta Test keeps its parallax (smaller error) and records the
        // Gaia one, 186.9000 + the 0.029 offset, as "186.93±0.08 (Gaia DR2)"; it takes the Gaia
        // position at J2015.5 and the source's identifier.
        WindowChange{"GaiaDR2Match", nullptr, 2, &WindowChangesSavedTest::MatchGaiaDR2,
                     [](SavedList& saved) {
                         const zb::StarSystem& beta = Saved(saved, 3);
                         EXPECT_EQ(beta.GetLocation()->OlderParallaxes(), "186.93±0.08 (Gaia DR2)");
                         EXPECT_EQ(beta.GetLocation()->GetRAText(), "05 01 57.444");
                         EXPECT_TRUE(HasID(beta, "Gaia DR2 3187115498866675456"));
                     }},
        // The added system takes the next id, 5, and the source's identifier.
        WindowChange{"GaiaDR2Add", nullptr, 2, &WindowChangesSavedTest::AddGaiaDR2,
                     [](SavedList& saved) {
                         EXPECT_TRUE(HasID(Saved(saved, 5), "Gaia DR2 5853498713160606720"));
                         EXPECT_TRUE(HasID(Saved(saved, 3), "Gaia DR2 3187115498866675456"));
                     }},
        // "Typed Cat 187.500 0.400": the old parallax kept as "187.00±0.05 (Old Cat)".
        WindowChange{"EnterParallax", nullptr, 2, &WindowChangesSavedTest::EnterParallax,
                     [](SavedList& saved) {
                         const zb::Location* at = Saved(saved, 3).GetLocation();
                         EXPECT_DOUBLE_EQ(at->GetParallax(), 187.5);
                         EXPECT_DOUBLE_EQ(at->GetParallaxError(), 0.4);
                         EXPECT_EQ(at->ParallaxSource(), "Typed Cat");
                         EXPECT_EQ(at->OlderParallaxes(), "187.00±0.05 (Old Cat)");
                     }},
        WindowChange{"NLTTNames", &WindowChangesSavedTest::GiveBetaItsGaiaDR2ID, 2,
                     &WindowChangesSavedTest::CrossMatchNLTT,
                     [](SavedList& saved) {
                         EXPECT_TRUE(HasID(Saved(saved, 3), "NLTT 13795"));
                         EXPECT_TRUE(HasID(Saved(saved, 3), "LP 656-38"));
                     }},
        // The SDSS name replaces the object number.
        WindowChange{"IdentifierFetch", &WindowChangesSavedTest::GiveBetaAnSDSSObjID, 2,
                     &WindowChangesSavedTest::FetchIdentifiers,
                     [](SavedList& saved) {
                         EXPECT_TRUE(HasID(Saved(saved, 3), "SDSS J050157.43-065646.5"));
                         EXPECT_FALSE(HasID(Saved(saved, 3), "SDSSobjID 1237657190906167324"));
                     }},
        WindowChange{"SimbadLookUp", nullptr, 2, &WindowChangesSavedTest::LookUpSimbadPage,
                     [](SavedList& saved) { EXPECT_TRUE(HasID(Saved(saved, 3), "GJ 3323")); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
