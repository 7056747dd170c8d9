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
#include "stardataedit.h"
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
    // The field's mask lets no refused text through: it is given one without it.
    bool unmasked;
    bool toldWhenLeft;  // else at the activation's commit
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
const std::string kMassWhy = "The mass is not a number.";

std::vector<Refusal> Refusals() {
    return {
        {"Fluxes and TEff: Teff over 400,000 K",
         [](zb::StarSystem& s) {
             ASSERT_TRUE(s.GetStar(1)->SetSpectralType("M4V"));
             s.GetStar(1)->FluxesOrCreate().SetTeff(3050);
         },
         0, 0, [](TZorbetMainForm& f) { return f.StarFluxTEffFrame->TempEdit; }, "400001", false, true,
         "Components page, Star 1, Fluxes and TEff", "Teff", kTeffWhy, kTeffWhy, "400001",
         [](const zb::StarSystem& s) { return std::to_string(s.GetStar(1)->GetFluxes()->Teff()); }, "3050"},
        {"Extra Data: an age over 15 billion years",
         [](zb::StarSystem& s) {
             auto& star = static_cast<zb::StarInfo&>(*s.GetStar(1));
             ASSERT_TRUE(star.SetSpectralType("G2V"));
             ASSERT_TRUE(star.ExtraDataOrCreate().SetAge("4.6", "1.0"));
         },
         0, 1, [](TZorbetMainForm& f) { return f.StarExtraDataFrame1->AgeEdit; }, "15.5", false, true,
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
         0, 2, [](TZorbetMainForm& f) { return f.GaiaMagsFrame1->GEdit; }, "", false, true,
         "Components page, Star 1, More Magnitudes", "G Mag", kGWhy, kGWhy, ". ± 0.0020",
         [](const zb::StarSystem& s) { return std::to_string(s.GetStar(1)->GetGaiaMags()->G()); }, "120000"},
        {"a brown dwarf's mass that does not read",
         [](zb::StarSystem& s) {
             ASSERT_TRUE(s.GetStar(1)->SetSpectralType("M4V"));
             zb::BrownDwarfInfo& dwarf = s.AddBrownDwarf();
             ASSERT_TRUE(dwarf.SetSpectralType("T8"));
             ASSERT_TRUE(dwarf.SetMass("35.5", "2.5"));
         },
         1, -1, [](TZorbetMainForm& f) { return f.StarDataCoreFrame->BDMassMEdit; }, "1 .", true, false,
         "Components page, Brown Dwarf 2", "Mass (in Jupiters)", kMassWhy, RefusedText("Mass (in Jupiters)", kMassWhy),
         "1 . ± 02.5",  // the uncertainty's required digit shown
         [](const zb::StarSystem& s) { return static_cast<const zb::BrownDwarfInfo&>(*s.GetStar(2)).GetMassText(); },
         "35.5"},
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
        const QString mask = field->inputMask();
        if (r.unmasked) field->setInputMask(QString());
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
        field->setInputMask(mask);
    }
}

TEST_F(WindowComponentRefusalsTest, ARefusedValueLeftIsToldOnceKeptWhileShownAndToldAsDroppedWithTheSystem) {
    for (const Refusal& r : Refusals()) {
        SCOPED_TRACE(r.what);
        OpenSystems({r.make, Plain});
        QLineEdit* field = ShowField(r);
        const QString shown = field->text();
        const QString mask = field->inputMask();
        if (r.unmasked) field->setInputMask(QString());
        const std::size_t mark = Mark();
        boxes_.Then(QStringLiteral("OK"));
        uitest::TypeIntoField(field, QString::fromUtf8(r.typed));
        Leave();
        const QString typed = field->text();
        EXPECT_EQ(BoxesSince(mark).size(), r.toldWhenLeft ? 1u : 0u);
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
        field->setInputMask(mask);
        form_.ListOfStarSystemsClick(1);
        ShowField(r);
        EXPECT_EQ(field->text(), shown);
        EXPECT_EQ(BoxesSince(mark).size(), 2u);
        ASSERT_TRUE(boxes_.UsedUp());
    }
}

}  // namespace
