// At the size the window first opens with, every field of the edit pages that shows a stored
// value shows the whole of it: a list holding the widest value each field can show is opened
// through File > Open, and every page of every kind of component is looked at. A field that
// cannot show its whole text scrolls it, and the user reads a wrong number (a declination
// without its sign, a parallax without its hundreds). On a screen with room for it, every field
// and button also lies in view without scrolling the page: a column pushed out of view leaves
// the user a mass or an age with no uncertainty.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "box_answers.h"
#include "catalogue.h"
#include "gaiadr2base.h"
#include "newlocation.h"
#include "newstar.h"
#include "session.h"
#include "star_names.h"
#include "stardata.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starsystem.h"
#include "startup.h"
#include "test_support.h"
#include "zorbetmain.h"

namespace {

using uitest::BoxAnswers;

// Free text of any length (names, designations, sources, notes, a luminosity typed with as many
// digits as the user likes): the list file sets no width, so these scroll like any text field.
const std::set<QString> kFreeText = {
    "MainSystemName",    "ProperSystemName",   "ExtraNamesEdit",  "VariableStarNameEdit",
    "ParallaxSourceEdit", "OldPllxEdit",       "SpectralClassEdit", "VStarDesigEdit",
    "BolLumEdit",        "BLUncEdit",          "FictionalNamesEdit", "NameVexlorEdit",
};

// The widest text of each bounded field: a plus sign where a sign is shown (wider than a minus in
// proportional fonts), every digit the field's format holds. Each value goes through the
// model's own setter, the list writer and the list reader, so the file allows it.
std::string WidestListText() {
    zb::Catalogue catalogue;
    zb::NoListView view;
    zb::StarList list(catalogue, view);

    // An ordinary star, a brown dwarf, a white dwarf; each star with its own location.
    list.AddNewSystem(false);
    zb::StarSystem& s = *list.ShownSystem(list.CurrentIndex());
    EXPECT_TRUE(s.SetMainName("Widest"));
    // Proxima Centauri's position; a parallax with every digit, its largest error; the largest
    // proper motion the list takes (15"/yr), the largest radial velocity, negative.
    const std::string widestLocation =
        "J2000;14 29 34.434;-62 40 34.23;888.888;888.888;False;;15000.00;359.99;Hip;False;-9999.90";
    EXPECT_TRUE(s.GetLocation()->FromLine(widestLocation));
    EXPECT_TRUE(s.SetConstellation(18));  // Cassiopeia (the list counts from Andromeda, 1)
    EXPECT_TRUE(s.SetBayerIndex(1));
    EXPECT_TRUE(s.SetFlamsteedNumber(888));  // three digits, as the field takes
    EXPECT_TRUE(s.NamesOrCreate().SetSuperscript(8));

    auto& a = static_cast<zb::StarInfo&>(*s.GetStar(1));
    EXPECT_TRUE(a.SetSpectralType("M5.5Ve"));
    EXPECT_TRUE(a.SetVisualMagnitudeText("+28.888"));
    EXPECT_TRUE(a.SetArityIndex(2));
    EXPECT_TRUE(a.SetFainterMagnitudeText("88.8"));
    zb::StarFluxPlus& f = a.FluxesOrCreate();
    for (auto set : {&zb::StarFluxPlus::SetUText, &zb::StarFluxPlus::SetRcText, &zb::StarFluxPlus::SetIcText,
                     &zb::StarFluxPlus::SetJText, &zb::StarFluxPlus::SetHText, &zb::StarFluxPlus::SetG1Text}) {
        EXPECT_TRUE((f.*set)("+28.888"));
    }
    EXPECT_TRUE(f.SetBText("+28.888", "8.888"));
    EXPECT_TRUE(f.SetKsText("+28.888", "8.888"));
    EXPECT_TRUE(f.SetTeffText("388888"));
    EXPECT_TRUE(f.SetFeHText("+0.88", "0.88"));
    EXPECT_TRUE(f.SetLogGText("+8.88"));
    zb::StarExtraData& x = a.ExtraDataOrCreate();
    EXPECT_TRUE(x.SetMass("288.8888", "288.8888"));  // up to 300 solar masses
    EXPECT_TRUE(x.SetAge("14.888", "14.888"));  // up to 15 billion years
    EXPECT_TRUE(x.SetDiameter("8888.8888", "8888.8888"));
    constexpr zb::Fixed4 kMag = 288888;  // +28.8888
    constexpr zb::Fixed4 kError = 88888; // 8.8888
    for (auto band : {zb::GaiaDR2Mags::Band::G, zb::GaiaDR2Mags::Band::BP, zb::GaiaDR2Mags::Band::RP}) {
        EXPECT_TRUE(a.SetGaiaBand(band, kMag, kError));
    }
    a.SetLocationCopy(s.GetLocation(), false);
    EXPECT_TRUE(a.GetLocation()->FromLine(widestLocation));

    zb::BrownDwarfInfo& b = s.AddBrownDwarf();
    EXPECT_TRUE(b.SetSpectralType("T8"));
    EXPECT_TRUE(b.SetMass("88.8", "88.8"));
    b.SetLocationCopy(s.GetLocation(), false);
    EXPECT_TRUE(b.GetLocation()->FromLine(widestLocation));

    zb::StarInfo& w = s.AddStar();
    EXPECT_TRUE(w.SetSpectralType("DA8.8"));
    EXPECT_TRUE(w.SetVisualMagnitudeText("+28.888"));
    w.SetLocationCopy(s.GetLocation(), false);
    EXPECT_TRUE(w.GetLocation()->FromLine(widestLocation));
    s.ParallaxChanged(0);
    return list.FileText();
}

// What the field shows scrolls when it is wider than the field: after the field is painted with
// the cursor at the end of its text, as a shown value leaves it, the first character must still
// be where it is when the field is painted with the cursor at the start.
bool LineEditShowsItsWholeText(QLineEdit* edit) {
    const int cursor = edit->cursorPosition();
    edit->setCursorPosition(0);
    edit->grab();
    const int start = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    edit->setCursorPosition(edit->displayText().size());
    edit->grab();
    edit->setCursorPosition(0);
    const int scrolled = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left();
    edit->setCursorPosition(cursor);
    edit->grab();
    return scrolled == start;
}

// A drop-down list's text is drawn into its edit field, one pixel in from each side, and clipped.
int ComboRoom(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return field.width() - 2;
}

class FieldWidthsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::RunStartup({zbtest::FixturePath("../../data")}); }

    // Every bounded field and drop-down list shown now, on the current page.
    void CheckShownFields(const std::string& where) {
        QWidget* page = window_->SystemEditPageSet->currentWidget();
        for (QLineEdit* edit : page->findChildren<QLineEdit*>()) {
            if (!edit->isVisible() || kFreeText.count(edit->objectName()) != 0) continue;
            // A drop-down list's own line, if it has one, is judged with the list.
            if (qobject_cast<QComboBox*>(edit->parentWidget()) != nullptr) continue;
            ++checked_;
            EXPECT_TRUE(LineEditShowsItsWholeText(edit))
                << where << ": " << edit->objectName().toStdString() << " hides part of \""
                << edit->displayText().toStdString() << "\" (" << edit->width() << " px wide, text "
                << edit->fontMetrics().horizontalAdvance(edit->displayText()) << " px)";
        }
        for (QComboBox* combo : page->findChildren<QComboBox*>()) {
            if (!combo->isVisible()) continue;
            ++checked_;
            const int room = ComboRoom(combo);
            for (int i = 0; i < combo->count(); ++i) {
                const int width = combo->fontMetrics().horizontalAdvance(combo->itemText(i));
                EXPECT_LE(width, room) << where << ": " << combo->objectName().toStdString() << " cuts \""
                                       << combo->itemText(i).toStdString() << "\"";
            }
        }
    }

    // Each page of the system, and on the components page each component with each of its pages.
    void CheckEveryPage(const std::string& where, const std::function<void(const std::string&)>& check) {
        QTabWidget* pages = window_->SystemEditPageSet;
        for (int p = 0; p < pages->count(); ++p) {
            pages->setCurrentIndex(p);
            QApplication::processEvents();
            const std::string page = where + ": " + pages->tabText(p).toStdString();
            if (pages->currentWidget()->findChild<QTabBar*>(QStringLiteral("ComponentTabControl")) == nullptr) {
                check(page);
                continue;
            }
            QTabBar* components = window_->ComponentTabControl;
            EXPECT_EQ(components->count(), 3);
            for (int c = 0; c < components->count(); ++c) {
                components->setCurrentIndex(c);
                QApplication::processEvents();
                QTabWidget* extras = window_->ExtraStarDataTabs;
                for (int e = 0; e < extras->count(); ++e) {
                    extras->setCurrentIndex(e);
                    QApplication::processEvents();
                    check(page + " > " + components->tabText(c).toStdString() + " > " +
                          extras->tabText(e).toStdString());
                }
            }
        }
    }

    // Every field, button and label shown now on the current page lies wholly inside the part of
    // the page in view when the page is scrolled to its start, and inside each box that holds it.
    void CheckShownFieldsInView(const std::string& where) {
        auto* area = qobject_cast<QScrollArea*>(window_->SystemEditPageSet->currentWidget());
        ASSERT_NE(area, nullptr) << where;
        area->horizontalScrollBar()->setValue(0);
        area->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        QWidget* viewport = area->viewport();
        for (QWidget* widget : area->widget()->findChildren<QWidget*>()) {
            if (!widget->isVisible() || !IsFieldOrButton(widget)) continue;
            // The parts of a drop-down list, a spin box or a list are judged with it.
            bool part = false;
            for (QWidget* up = widget->parentWidget(); up != area->widget(); up = up->parentWidget()) {
                if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractSpinBox*>(up) ||
                    qobject_cast<QAbstractScrollArea*>(up)) {
                    part = true;
                }
            }
            if (part) continue;
            ++inView_;
            const QRect inViewport(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
            EXPECT_TRUE(viewport->rect().contains(inViewport))
                << where << ": " << Describe(widget) << " at " << inViewport.x() << "," << inViewport.y() << " "
                << inViewport.width() << "x" << inViewport.height() << " lies outside the " << viewport->width()
                << "x" << viewport->height() << " in view";
            for (QWidget* up = widget->parentWidget(); up != area->widget(); up = up->parentWidget()) {
                const QRect inHolder(widget->mapTo(up, QPoint(0, 0)), widget->size());
                EXPECT_TRUE(up->rect().contains(inHolder))
                    << where << ": " << Describe(widget) << " is cut by " << Describe(up);
            }
        }
    }

    static bool IsFieldOrButton(QWidget* widget) {
        return qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
               qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
               qobject_cast<QLabel*>(widget) || qobject_cast<QGroupBox*>(widget) ||
               qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
               qobject_cast<QTabBar*>(widget);
    }

    static std::string Describe(QWidget* widget) {
        std::string text = widget->metaObject()->className();
        if (!widget->objectName().isEmpty()) text += " " + widget->objectName().toStdString();
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(widget)) shown = box->title();
        if (!shown.isEmpty()) text += " \"" + shown.toStdString() + "\"";
        if (widget->objectName().isEmpty() && widget->parentWidget() != nullptr &&
            !widget->parentWidget()->objectName().isEmpty()) {
            text += " in " + widget->parentWidget()->objectName().toStdString();
        }
        return text;
    }

    // The window opened, the widest list opened through File > Open and its star system shown.
    // Returns the size the window first opened with on this screen.
    QSize OpenTheWidestList() {
        const std::string file = dir_.path().toStdString() + "/widest.zbl2";
        zbtest::WriteWholeFile(file, WidestListText());

        window_ = std::make_unique<TZorbetMainForm>();
        const QSize firstStart = window_->size();
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        QApplication::processEvents();

        BoxAnswers boxes;
        boxes.ThenFile(QString::fromStdString(file));
        window_->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(boxes.UsedUp());
        EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
        zb::StarList& list = window_->GetSession().List();
        EXPECT_EQ(list.SystemCount(), 2);
        // What the window holds writes as the file was: the values are the file's.
        EXPECT_EQ(list.FileText(), zbtest::ReadWholeFile(file));

        QListView* systems = window_->ListOfStarSystems;
        systems->selectionModel()->setCurrentIndex(systems->model()->index(1, 0),
                                                   QItemSelectionModel::ClearAndSelect);
        QApplication::processEvents();
        EXPECT_EQ(list.Proxy().System(), list.SystemAt(1));
        return firstStart;
    }

    QTemporaryDir dir_;
    std::unique_ptr<TZorbetMainForm> window_;
    int checked_ = 0;
    int inView_ = 0;
};

TEST_F(FieldWidthsTest, EveryEditPageShowsTheWholeOfItsWidestValuesAtTheFirstStartSize) {
    const QSize firstStart = OpenTheWidestList();
    ASSERT_FALSE(HasFailure());

    // The size it opens with here, and the one it opens with on a 1280 x 1024 screen: the size
    // the Components page asks for (as measured on an offscreen screen of that size,
    // QT_QPA_PLATFORM=offscreen:configfile=tests/ui/data/screen_1280x1024.json).
    for (const QSize size : {firstStart, QSize(1152, 918)}) {
        window_->resize(size);
        QApplication::processEvents();
        CheckEveryPage("window " + std::to_string(size.width()) + "x" + std::to_string(size.height()),
                       [this](const std::string& where) { CheckShownFields(where); });
    }
    // Every bounded field was there to be judged: the system's location, names and the
    // components' data, fluxes, extra data and Gaia magnitudes.
    EXPECT_GE(checked_, 60);
    window_->close();
}

// On a screen with room for the size the window asks for at the first start; on a smaller one it
// takes 95% by 90% of the screen, and its pages scroll. The offscreen platform's own screen is
// small: the test program runs once more on a 1280 x 1024 one (tests/CMakeLists.txt), where the
// window opens at the size its pages ask for.
TEST_F(FieldWidthsTest, EveryFieldOfEveryEditPageLiesInViewAtTheFirstStartSize) {
    const QSize firstStart = OpenTheWidestList();
    ASSERT_FALSE(HasFailure());
    const QRect room = window_->screen()->availableGeometry();
    if (firstStart.width() >= room.width() * 95 / 100 || firstStart.height() >= room.height() * 90 / 100) {
        GTEST_SKIP() << "the window opened at " << firstStart.width() << "x" << firstStart.height()
                     << ", all a screen of " << room.width() << "x" << room.height()
                     << " gives it; run on a larger screen (QT_QPA_PLATFORM="
                        "offscreen:configfile=tests/ui/data/screen_1280x1024.json)";
    }
    ASSERT_EQ(window_->size(), firstStart);
    CheckEveryPage("window " + std::to_string(firstStart.width()) + "x" + std::to_string(firstStart.height()),
                   [this](const std::string& where) { CheckShownFieldsInView(where); });
    // The pages' fields, buttons and labels were there to be judged: more than the bounded
    // fields alone.
    EXPECT_GE(inView_, 60);
    window_->close();
}

}  // namespace
