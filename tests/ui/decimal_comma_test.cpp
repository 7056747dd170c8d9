// A "," typed into a number field of the real windows is the decimal point, whatever the locale
// (Qt's here says ","): the value stored is the one the same text with "." gives. A text field
// keeps a comma.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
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
#include "cluster.h"
#include "clusteredit.h"
#include "frame_test_helpers.h"
#include "gaiadr2add.h"
#include "gaiadr2base.h"
#include "gaiadr2jobs.h"
#include "gaiamagsui.h"
#include "mainlocatedit.h"
#include "newlocation.h"
#include "newstar.h"
#include "session.h"
#include "stardata.h"
#include "stardataedit.h"
#include "starextraedit.h"
#include "starlist.h"
#include "starlocatedit.h"
#include "starsystem.h"
#include "startup.h"
#include "systemnamesframe.h"
#include "test_support.h"
#include "window_test_helpers.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

// A system of parallax 100 +- 1: a star of V +5.000 shown as a pair (fainter V 9.0), with extra
// data and Gaia magnitudes, and a second star with a location of its own.
void MakeSystem(zb::StarSystem& s) {
    ASSERT_TRUE(s.SetMainName("Comma Test"));
    ASSERT_TRUE(s.GetLocation()->SetParallax(100.0, 1.0));
    ASSERT_TRUE(s.SetAdditionalNames("Kept Extra"));
    auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
    ASSERT_TRUE(star.SetSpectralType("K3V"));
    ASSERT_TRUE(star.SetVisualMagnitude(5.0));
    ASSERT_TRUE(star.SetArityIndex(2));
    ASSERT_TRUE(star.SetFainterMagnitudeText("9.0"));
    zb::StarExtraData& extra = star.ExtraDataOrCreate();
    ASSERT_TRUE(extra.SetLuminosity("1", "0"));
    ASSERT_TRUE(extra.SetDiameter("1.5", "0.1"));
    ASSERT_TRUE(star.SetGaiaBand(zb::GaiaDR2Mags::Band::G, 100000, 10));   // +10.0000
    ASSERT_TRUE(star.SetGaiaBand(zb::GaiaDR2Mags::Band::RP, 110000, 10));  // +11.0000
    zb::StarInfo& second = s.AddStar();
    ASSERT_TRUE(second.SetSpectralType("M4V"));
    ASSERT_TRUE(second.SetLocationCopy(s.GetLocation(), false));
    ASSERT_TRUE(second.GetLocation()->SetParallax(90.0, 2.0));
}

// The cluster editor on the screen (one closed before may still wait for its deletion).
TClusterEditForm* ShownClusterEditor(TZorbetMainForm& form) {
    for (TClusterEditForm* editor : form.findChildren<TClusterEditForm*>()) {
        if (editor->isVisible()) return editor;
    }
    return nullptr;
}

const zb::StarInfo& Star(const zb::StarSystem& s, int n) { return static_cast<const zb::StarInfo&>(*s.GetStar(n)); }

class DecimalCommaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    void SetUp() override { ASSERT_TRUE(uitest::ShowExposed(form_)); }
    void TearDown() override { EXPECT_TRUE(boxes_.UsedUp()); }

    zb::StarList& List() { return form_.GetSession().List(); }

    // A fresh list of the Sun and the system, opened through File > Open and shown in the
    // active window.
    void OpenFresh() {
        const std::string file = dir_.path().toStdString() + "/list" + std::to_string(++files_) + ".zbl2";
        std::ofstream(file, std::ios::binary) << uitest::OneSystemListText(MakeSystem);
        uitest::OpenAndShowFirstSystem(form_, boxes_, file);
    }
    static void Activate(QWidget* window) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // The page (0 Names, 1 Components), the component tab and the extra data tab (-1: as it is).
    void ShowPage(int page, int componentTab, int extraTab) {
        form_.SystemEditPageSet->setCurrentIndex(page);
        if (componentTab >= 0) form_.ComponentTabControl->setCurrentIndex(componentTab);
        if (extraTab >= 0) form_.ExtraStarDataTabs->setCurrentIndex(extraTab);
        QApplication::processEvents();
    }
    // The cluster editor, opened through Clusters > Edit Clusters and active.
    TClusterEditForm* OpenClusterEditor() {
        uitest::TriggerAsUser(form_, "EditClusters1");
        QApplication::processEvents();
        TClusterEditForm* editor = ShownClusterEditor(form_);
        EXPECT_NE(editor, nullptr);
        if (editor != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
            Activate(editor);
        }
        return editor;
    }

    QTemporaryDir dir_;
    int files_ = 0;
    // Before the window: its destruction may still ask.
    BoxAnswers boxes_;
    TZorbetMainForm form_;
};

// Empties the field, types keys from its start and leaves it with Tab, as a user does.
void TypeAndTab(QLineEdit* edit, const QString& keys) {
    uitest::FocusTo(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Tab);
    QApplication::processEvents();
}

// One number field: where it is, the keys typed (with ","), and what the list holds of it.
struct NumberField {
    const char* caption;
    int page;  // -1: the cluster editor
    int componentTab;
    int extraTab;
    std::function<QLineEdit*(TZorbetMainForm&)> edit;
    const char* keys;
    std::function<double(zb::StarList&)> stored;
    double expected;
};

QLineEdit* ClusterDistanceEdit(TZorbetMainForm& form) {
    TClusterEditForm* editor = ShownClusterEditor(form);
    return editor != nullptr ? editor->MaxLinkDistEdit : nullptr;
}

const zb::StarSystem& System(zb::StarList& list) { return *list.SystemAt(1); }

// Qt's default locale one whose decimal separator is "," while it lives.
class GermanQtLocale {
public:
    GermanQtLocale() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    ~GermanQtLocale() { QLocale::setDefault(old_); }
    GermanQtLocale(const GermanQtLocale&) = delete;
    GermanQtLocale& operator=(const GermanQtLocale&) = delete;

private:
    QLocale old_;
};

TEST_F(DecimalCommaTest, ACommaTypedIntoANumberFieldIsItsDecimalPoint) {
    const std::vector<NumberField> fields = {
        {"system parallax", 0, -1, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainLocatEditFrame1->PllxEdit; },
         "12,5", [](zb::StarList& l) { return System(l).GetLocation()->GetParallax(); }, 12.5},
        {"parallax error", 0, -1, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainLocatEditFrame1->PllxErrEdit; },
         "0,5", [](zb::StarList& l) { return System(l).GetLocation()->GetParallaxError(); }, 0.5},
        {"proper motion", 0, -1, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainLocatEditFrame1->PMMagEdit; },
         "12,5", [](zb::StarList& l) { return System(l).GetLocation()->GetProperMotion(); }, 12.5},
        {"angle", 0, -1, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainLocatEditFrame1->AngleEdit; },
         "12,5", [](zb::StarList& l) { return System(l).GetLocation()->GetPMAngle(); }, 12.5},
        {"radial velocity", 0, -1, -1, [](TZorbetMainForm& f) { return f.SystemPage->MainLocatEditFrame1->RadialVEdit; },
         "-12,5", [](zb::StarList& l) { return System(l).GetLocation()->GetRadialVelocity(); }, -12.5},
        {"fainter V", 1, 0, -1, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->SecMagEdit; },
         "7,5", [](zb::StarList& l) { return Star(System(l), 1).GetFainterMagnitude(); }, 7.5},
        {"visual magnitude", 1, 0, -1, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->VisualMagEdit; },
         "+5,3", [](zb::StarList& l) { return Star(System(l), 1).GetVisualMagnitude(); }, 5.3},
        {"bolometric luminosity", 1, 0, 1, [](TZorbetMainForm& f) { return f.StarExtraDataFrame1->BolLumEdit; },
         "0,25", [](zb::StarList& l) { return Star(System(l), 1).GetExtraData()->GetLuminosity(); }, 0.25},
        {"diameter", 1, 0, 1, [](TZorbetMainForm& f) { return f.StarExtraDataFrame1->DiameterEdit; },
         "0,8", [](zb::StarList& l) { return Star(System(l), 1).GetExtraData()->GetDiameter(); }, 0.8},
        {"Gaia RP", 1, 0, 2, [](TZorbetMainForm& f) { return f.GaiaMagsFrame1->RPEdit; },
         "+9,5", [](zb::StarList& l) { return Star(System(l), 1).GetGaiaMags()->RP() / 10000.0; }, 9.5},
        {"a component's own parallax", 1, 1, 1, [](TZorbetMainForm& f) { return f.StarLocatFrame1->ParallaxEdit; },
         "12,5", [](zb::StarList& l) { return Star(System(l), 2).GetLocation()->GetParallax(); }, 12.5},
        {"Max Link Distance", -1, -1, -1, ClusterDistanceEdit,
         "7,5", [](zb::StarList& l) { return l.GetCatalogue().Clusters().MaxLinkDistance(); }, 7.5},
    };
    const GermanQtLocale german;
    for (const NumberField& field : fields) {
        SCOPED_TRACE(field.caption);
        const QString comma = QString::fromLatin1(field.keys);
        ASSERT_TRUE(comma.contains(QLatin1Char(',')));
        QString point = comma;
        point.replace(QLatin1Char(','), QLatin1Char('.'));
        // The same field of a fresh list, typed once with each.
        double held[2] = {0.0, 0.0};
        std::string shown[2];
        for (int k = 0; k < 2; ++k) {
            OpenFresh();
            TClusterEditForm* editor = nullptr;
            if (field.page < 0) {
                editor = OpenClusterEditor();
                ASSERT_NE(editor, nullptr);
            } else {
                ShowPage(field.page, field.componentTab, field.extraTab);
            }
            QLineEdit* edit = field.edit(form_);
            ASSERT_NE(edit, nullptr);
            ASSERT_TRUE(edit->isVisible() && edit->isEnabled());
            TypeAndTab(edit, k == 0 ? point : comma);
            held[k] = field.stored(List());
            shown[k] = edit->text().toStdString();
            if (editor != nullptr) {
                editor->close();
                QApplication::processEvents();
                Activate(&form_);
            }
        }
        EXPECT_DOUBLE_EQ(held[1], held[0]);
        EXPECT_EQ(shown[1], shown[0]);
        EXPECT_DOUBLE_EQ(held[1], field.expected);
        EXPECT_TRUE(List().IsModified());
    }
}

// A text field takes a comma as it is.
TEST_F(DecimalCommaTest, ACommaTypedIntoATextFieldStaysAComma) {
    OpenFresh();
    ShowPage(0, -1, -1);
    TypeAndTab(form_.SystemPage->ExtraNamesEdit, QStringLiteral("Gl 1,5, GJ 2"));
    EXPECT_EQ(List().SystemAt(1)->AdditionalNames(), "Gl 1,5, GJ 2");
}

// The settings of Add Stars From Gaia DR2 (every place a required digit) read the same with either.
TEST_F(DecimalCommaTest, TheGaiaDR2AddSettingsTakeACommaAsThePoint) {
    form_.GaiaDR2().AddUMGaiaDR2MIClick();
    TGaiaDR2AddForm* add = form_.GaiaDR2().AddForm();
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(add));
    Activate(add);
    struct Setting {
        QLineEdit* edit;
        const char* keys;  // with ","
        const char* text;
    };
    const Setting settings[] = {
        {add->MinPllxEdit, "25,5", "25.5"},
        {add->GMagEdit, "6,5", "6.5"},
        {add->MaxPllxErrEdit, ",25", ".25"},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.text);
        QString point = QString::fromLatin1(s.keys);
        point.replace(QLatin1Char(','), QLatin1Char('.'));
        TypeAndTab(s.edit, point);
        const std::string withPoint = s.edit->text().toStdString();
        TypeAndTab(s.edit, QString::fromLatin1(s.keys));
        EXPECT_EQ(s.edit->text().toStdString(), withPoint);
        EXPECT_EQ(s.edit->text().toStdString(), s.text);
    }
    add->close();
}

}  // namespace
