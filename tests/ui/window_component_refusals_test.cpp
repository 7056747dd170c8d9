// Values the component page's photometry and physical-data frames refuse, through the real main
// window: typed and not left, Ctrl+S writes the list without them and names each with its page
// and tab; typed and left, each is told once in its frame's own words, kept through the
// window's activations and a new showing of the same component, and told as dropped when
// another system is shown, whereupon the field shows what the list holds.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gaiadr2base.h"
#include "gaiamagsui.h"
#include "newstar.h"
#include "refusal_window_fixture.h"
#include "stardata.h"
#include "starext2edit.h"
#include "starextraedit.h"
#include "starfluxplus.h"

namespace {

using uitest::DroppedText;
using uitest::RefusedText;
using uitest::SavedWithout;

// One refused value of one frame: where its field is, what is typed, and what the user reads.
struct Refusal {
    const char* what;
    std::function<void(zb::StarSystem&)> make;
    int componentTab;
    int extraTab;  // the tab below the component's data; -1: none
    std::function<QLineEdit*(TZorbetMainForm&)> field;
    const char* typed;  // empty: the field cleared
    std::string place;
    std::string caption;
    std::string why;
    std::string firstTelling;
    std::string held;  // what the value's fields show, value then error or uncertainty
    std::function<std::string(const zb::StarSystem&)> stored;
    std::string storedText;
};

const std::string kTeffWhy = "Effective Temperature not valid.";
const std::string kAgeWhy = "The values for Age are incorrect!";
const std::string kGWhy = "G magnitude is not a number!";

std::vector<Refusal> Refusals() {
    return {
        {"Fluxes and TEff: Teff over 400,000 K",
         [](zb::StarSystem& s) {
             ASSERT_TRUE(s.GetStar(1)->SetSpectralType("M4V"));
             s.GetStar(1)->FluxesOrCreate().SetTeff(3050);
         },
         0, 0, [](TZorbetMainForm& f) { return f.StarFluxTEffFrame->TempEdit; }, "400001",
         "Components page, Star 1, Fluxes and TEff", "Teff", kTeffWhy, kTeffWhy, "400001",
         [](const zb::StarSystem& s) { return std::to_string(s.GetStar(1)->GetFluxes()->Teff()); }, "3050"},
        {"Extra Data: an age over 15 billion years",
         [](zb::StarSystem& s) {
             auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
             ASSERT_TRUE(star.SetSpectralType("G2V"));
             ASSERT_TRUE(star.ExtraDataOrCreate().SetAge("4.6", "1.0"));
         },
         0, 1, [](TZorbetMainForm& f) { return f.StarExtraDataFrame1->AgeEdit; }, "15.5",
         "Components page, Star 1, Extra Data", "Age (in Billions of Years)", kAgeWhy, kAgeWhy, "15.5 ± 1.0",
         [](const zb::StarSystem& s) {
             return static_cast<const zb::StarInfo&>(*s.GetStar(1)).GetExtraData()->GetAgeText();
         },
         "4.6"},
        {"More Magnitudes: G cleared",
         [](zb::StarSystem& s) {
             ASSERT_TRUE(s.GetStar(1)->SetSpectralType("K2V"));
             ASSERT_TRUE(s.GetStar(1)->GaiaMagsOrCreate().FromLine("+12.0000;0.0020;;0.0000;;0.0000"));
         },
         0, 2, [](TZorbetMainForm& f) { return f.GaiaMagsFrame1->GEdit; }, "",
         "Components page, Star 1, More Magnitudes", "G Mag", kGWhy, kGWhy, ". ± 0.0020",
         [](const zb::StarSystem& s) { return std::to_string(s.GetStar(1)->GetGaiaMags()->G()); }, "120000"},
    };
}

// A system of no refusal beside the one under test.
void Plain(zb::StarSystem& s) { ASSERT_TRUE(s.GetStar(1)->SetSpectralType("K5V")); }

class WindowComponentRefusalsTest : public uitest::RefusalWindowTest {
protected:
    // The value's page and tabs shown, its field enabled; the field.
    QLineEdit* ShowField(const Refusal& r) {
        ShowPage(1, r.componentTab);
        if (r.extraTab >= 0) form_.ExtraStarDataTabs->setCurrentIndex(r.extraTab);
        QApplication::processEvents();
        QLineEdit* field = r.field(form_);
        EXPECT_TRUE(field->isVisible());
        EXPECT_TRUE(field->isEnabled());
        return field;
    }
};

TEST_F(WindowComponentRefusalsTest, ARefusedValueTypedAndNotLeftIsNamedBySaveAndKept) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.what);
        const std::string file = OpenSystems({r.make, Plain});
        QLineEdit* field = ShowField(r);
        const std::size_t mark = Mark();
        uitest::TypeIntoField(field, QString::fromUtf8(r.typed));
        ASSERT_EQ(QApplication::focusWidget(), field);
        const QString typed = field->text();
        boxes_.Then(QStringLiteral("OK"));
        CtrlS();
        Activate();
        Activate();
        form_.ShowCurrentSystem();
        const std::string named = r.place + ": " + RefusedText(r.caption, r.why);
        ASSERT_EQ(BoxesSince(mark), std::vector<std::string>{SavedWithout({named})});
        EXPECT_EQ(field->text(), typed);
        EXPECT_TRUE(form_.isWindowModified());
        EXPECT_EQ(r.stored(*Reread(file)->SystemAt(1)), r.storedText);
        ASSERT_TRUE(boxes_.UsedUp());
    }
}

TEST_F(WindowComponentRefusalsTest, ARefusedValueLeftIsToldOnceKeptWhileShownAndToldAsDroppedWithTheSystem) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.what);
        OpenSystems({r.make, Plain});
        QLineEdit* field = ShowField(r);
        const QString shown = field->text();
        const std::size_t mark = Mark();
        boxes_.Then(QStringLiteral("OK"));
        uitest::TypeIntoField(field, QString::fromUtf8(r.typed));
        Leave();
        const QString typed = field->text();
        EXPECT_EQ(BoxesSince(mark).size(), 1u);
        // Each activation commits what the fields hold; a new showing of the same component.
        Activate();
        Activate();
        form_.ShowCurrentSystem();
        Activate();
        ASSERT_EQ(BoxesSince(mark), std::vector<std::string>{r.firstTelling});
        EXPECT_EQ(field->text(), typed);
        EXPECT_EQ(r.stored(*List().SystemAt(1)), r.storedText);
        EXPECT_TRUE(form_.isWindowModified());

        AnsweringOneBox([this] { form_.ListOfStarSystemsClick(2); });
        ASSERT_EQ(BoxesSince(mark), (std::vector<std::string>{r.firstTelling, DroppedText(r.caption, r.held, r.why)}));
        EXPECT_FALSE(form_.isWindowModified());
        form_.ListOfStarSystemsClick(1);
        ShowField(r);
        EXPECT_EQ(field->text(), shown);
        EXPECT_EQ(BoxesSince(mark).size(), 2u);
        ASSERT_TRUE(boxes_.UsedUp());
    }
}

}  // namespace

namespace {

// A refused value in each of the three frames, then another system or another component shown:
// what they drop is told in one box, in the order the frames let go (Fluxes and TEff, More
// Magnitudes, Extra Data).
TEST_F(WindowComponentRefusalsTest, WhatSeveralFramesDropIsToldInOneBox) {
    const std::vector<Refusal> refusals = Refusals();
    struct Way {
        const char* what;
        std::function<void()> away;
    };
    const Way ways[] = {
        {"another system", [this] { form_.ListOfStarSystemsClick(2); }},
        {"another component", [this] { form_.ComponentTabControl->setCurrentIndex(1); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        OpenSystems({[&refusals](zb::StarSystem& s) {
                         for (const Refusal& r : refusals) r.make(s);
                         ASSERT_TRUE(s.AddStar().SetSpectralType("M5V"));
                     },
                     Plain});
        const std::size_t mark = Mark();
        for (const Refusal& r : refusals) {
            QLineEdit* field = ShowField(r);
            AnsweringOneBox([&] {
                uitest::TypeIntoField(field, QString::fromUtf8(r.typed));
                Leave();
            });
        }
        std::string dropped;
        for (const std::size_t i : {0u, 2u, 1u}) {
            const Refusal& r = refusals[i];
            uitest::Join(dropped, DroppedText(r.caption, r.held, r.why));
        }
        ASSERT_EQ(BoxesSince(mark).size(), refusals.size());
        AnsweringOneBox(way.away);
        ASSERT_EQ(BoxesSince(mark).size(), refusals.size() + 1);
        EXPECT_EQ(BoxesSince(mark).back(), dropped);
        EXPECT_FALSE(form_.isWindowModified());
        EXPECT_TRUE(boxes_.UsedUp());
    }
}

}  // namespace
