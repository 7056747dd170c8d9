/*
 * Exercises StarProxy, the object that points at one star system and one of its components,
 * through its selection rules, component commands, read-outs and the two magnitude-confirmation
 * dialogs. Each test builds a StarSystem by hand or with the Make helpers, binds a proxy with
 * SetSystem, then acts through the proxy and checks both the proxy's answers and the system behind
 * it. The confirmation tests drive a ScriptedPrompter whose queued yes/no answers are the user's
 * replies and whose Shown list records every question text. The fixture installs the component
 * tables once for the whole suite, before the first test, and every test relies on them.
 */
#include "starproxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "test_support.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace {

using zb::AssertionFailure;
using zb::BrownDwarfInfo;
using zb::Fixed4;
using zb::kFixedNone;
using zb::NewStarBase;
using zb::StarInfo;
using zb::StarProxy;
using zb::StarSystem;
using zbtest::ScriptedPrompter;

class StarProxyTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so no single test installs the tables itself
    // and every test sees the same ones.
    static void SetUpTestSuite() {
        // Estimators for the components and the constellation boundaries, as start-up gives them.
        zbtest::InstallComponentTables();
    }
};

// Component 1 an ordinary star with its own name set, 2 a brown dwarf, 3 a star with its
// own position and parallax.
std::unique_ptr<StarSystem> MakeTriple() {
    // System id 42 with false as second argument, so component 1 starts as an ordinary star, which
    // the static_cast to StarInfo below relies on.
    auto sys = std::make_unique<StarSystem>(42, false);
    EXPECT_TRUE(sys->GetLocation()->SetRADecText(zb::Epoch::J2000, "21 06 53.940", "+38 44 57.90"));
    EXPECT_TRUE(sys->GetLocation()->SetParallax(286.0, 0.6));
    auto& a = static_cast<StarInfo&>(*sys->GetStar(1));
    EXPECT_TRUE(a.SetSpectralType("K5V"));
    EXPECT_TRUE(a.SetVisualMagnitude(5.21));
    EXPECT_TRUE(a.NamesOrCreate().Add("LHS 1"));
    sys->AddBrownDwarf();
    StarInfo& c = sys->AddStar();
    // The third component gets its own copy of the system position, then a parallax 0.1 mas off
    // the system's, so a test can tell which location a read-out came from.
    c.SetLocationCopy(sys->GetLocation(), false);
    EXPECT_TRUE(c.GetLocation()->SetParallax(285.9, 0.5));
    return sys;
}

// An ordinary single star at 10 pc (parallax 100 mas), type M4V, no V, empty notes.
std::unique_ptr<StarSystem> MakeSingle() {
    auto sys = std::make_unique<StarSystem>(7, false);
    EXPECT_TRUE(sys->GetLocation()->SetParallax(100.0, 1.0));
    EXPECT_TRUE(sys->GetStar(1)->SetSpectralType("M4V"));
    return sys;
}

// A lone brown dwarf: the true second argument makes component 1 a brown dwarf, and no position or
// parallax is set on the system.
std::unique_ptr<StarSystem> MakeSingleBrownDwarf() {
    auto sys = std::make_unique<StarSystem>(8, true);
    EXPECT_TRUE(sys->GetStar(1)->SetSpectralType("T8"));
    return sys;
}

// Checks every read-out of a proxy holding no system: pointers null, index 0, parallax 0.0 and
// constellation -1; used for a fresh proxy and after Clear.
void ExpectNothingSelected(const StarProxy& proxy) {
    EXPECT_EQ(proxy.System(), nullptr);
    EXPECT_EQ(proxy.StarIndex(), 0);
    EXPECT_EQ(proxy.SystemLocation(), nullptr);
    EXPECT_EQ(proxy.SystemNames(), nullptr);
    EXPECT_EQ(proxy.CurrentStar(), nullptr);
    EXPECT_EQ(proxy.CurrentStarAsStar(), nullptr);
    EXPECT_EQ(proxy.StarLocation(), nullptr);
    EXPECT_EQ(proxy.StarNames(), nullptr);
    EXPECT_EQ(proxy.OldParallaxCount(), 0);
    EXPECT_EQ(proxy.CurrentParallax(), 0.0);
    EXPECT_EQ(proxy.FindConstellation(), -1);
}

// ---- Selection ---------------------------------------------------------------------------

TEST_F(StarProxyTest, NewSelectionHoldsNothingAndRefusesComponentCommands) {
    StarProxy proxy;
    ExpectNothingSelected(proxy);

    // Selecting 0 is accepted with no system and changes nothing, while a real index throws
    // because there is no system to check it against.
    proxy.SelectStar(0);
    ExpectNothingSelected(proxy);
    EXPECT_THROW(proxy.SelectStar(1), AssertionFailure);
    EXPECT_THROW(proxy.RemoveStar(1), AssertionFailure);
    // With no system the add commands report 0 instead of a new index, and the bool commands
    // report false.
    EXPECT_EQ(proxy.AddStar(), 0);
    EXPECT_EQ(proxy.AddBrownDwarf(), 0);
    EXPECT_FALSE(proxy.InsertStar());
    EXPECT_FALSE(proxy.SwapStarWithNext());
    EXPECT_FALSE(proxy.ChangeStarToBrownDwarf());

    ScriptedPrompter prompter;  // no answers: any question would throw
    // Both confirmations must return false before building any question, since a question would
    // throw from the empty script.
    EXPECT_FALSE(proxy.ConfirmBVRIEstimates(prompter, 10.0, 110000, 90000, 80000, "estimated from test"));
    EXPECT_FALSE(proxy.ConfirmJHKEstimates(prompter, 70000, 60000, 50000, "estimated from test"));
    EXPECT_TRUE(prompter.Shown().empty());
    ExpectNothingSelected(proxy);
}

TEST_F(StarProxyTest, TheSunNeverHasACurrentComponent) {
    StarSystem sun(StarSystem::kSunID, false);
    StarProxy proxy;
    // Binding the Sun leaves the index at 0, unlike an ordinary system, where SetSystem selects
    // component 1.
    proxy.SetSystem(sun);

    EXPECT_EQ(proxy.System(), &sun);
    EXPECT_EQ(proxy.StarIndex(), 0);
    EXPECT_EQ(proxy.CurrentStar(), nullptr);
    EXPECT_EQ(proxy.CurrentStarAsStar(), nullptr);
    EXPECT_EQ(proxy.StarLocation(), nullptr);
    EXPECT_EQ(proxy.StarNames(), nullptr);
    EXPECT_EQ(proxy.SystemLocation(), nullptr);  // the Sun has no position of its own
    EXPECT_EQ(proxy.FindConstellation(), -1);

    proxy.SelectStar(0);
    proxy.SelectStar(1);  // valid, yet no component of the Sun is selected
    EXPECT_EQ(proxy.StarIndex(), 0);
    EXPECT_EQ(proxy.CurrentStar(), nullptr);
    // Index 2 is past the Sun's single component, so it throws and the selection stays at 0.
    EXPECT_THROW(proxy.SelectStar(2), AssertionFailure);
    EXPECT_EQ(proxy.StarIndex(), 0);

    // Component commands leave the Sun as it is.
    EXPECT_EQ(proxy.AddStar(), 0);
    EXPECT_EQ(proxy.AddBrownDwarf(), 0);
    EXPECT_FALSE(proxy.InsertStar());
    EXPECT_FALSE(proxy.SwapStarWithNext());
    EXPECT_FALSE(proxy.ChangeStarToBrownDwarf());
    EXPECT_THROW(proxy.RemoveStar(1), AssertionFailure);
    // Nothing was added, removed or converted: the Sun still has one ordinary component.
    EXPECT_EQ(sun.StarCount(), 1);
    EXPECT_FALSE(sun.GetStar(1)->IsBrownDwarf());
    EXPECT_EQ(proxy.StarIndex(), 0);

    ScriptedPrompter prompter;
    // Even a plausible V of 4.83 is not offered, because there is no current component to receive
    // it.
    EXPECT_FALSE(proxy.ConfirmBVRIEstimates(prompter, 4.83, kFixedNone, kFixedNone, kFixedNone, "estimated"));
    EXPECT_TRUE(prompter.Shown().empty());
}

TEST_F(StarProxyTest, SelectingComponentsOfAnOrdinarySystem) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);

    EXPECT_EQ(proxy.System(), sys.get());
    // SetSystem on an ordinary system selects component 1 at once.
    EXPECT_EQ(proxy.StarIndex(), 1);
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(1));
    EXPECT_EQ(proxy.CurrentStarAsStar(), sys->GetStar(1));
    EXPECT_EQ(proxy.SystemLocation(), sys->GetLocation());
    EXPECT_EQ(proxy.SystemNames(), sys->GetNames());
    EXPECT_EQ(proxy.StarLocation(), nullptr);  // component 1 stands at the system's position
    ASSERT_NE(proxy.StarNames(), nullptr);
    EXPECT_EQ(proxy.StarNames(), sys->GetStar(1)->GetNames());
    // Component 1 has no location of its own, so CurrentParallax falls back to the system's 286.0.
    EXPECT_DOUBLE_EQ(proxy.CurrentParallax(), 286.0);

    proxy.SelectStar(2);
    EXPECT_EQ(proxy.StarIndex(), 2);
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(2));
    EXPECT_EQ(proxy.CurrentStarAsStar(), nullptr);  // a brown dwarf
    // This brown dwarf was added without a name set, so StarNames is null for it.
    EXPECT_EQ(proxy.StarNames(), nullptr);

    proxy.SelectStar(3);
    EXPECT_EQ(proxy.StarLocation(), sys->GetStar(3)->GetLocation());
    EXPECT_DOUBLE_EQ(proxy.CurrentParallax(), 285.9);  // its own, not the system's

    // SelectStar(0) keeps the current selection; it neither clears it nor jumps back to component
    // 1.
    proxy.SelectStar(0);
    EXPECT_EQ(proxy.StarIndex(), 3);
    // Indices outside 1 to StarCount throw and leave the selection on 3.
    EXPECT_THROW(proxy.SelectStar(4), AssertionFailure);
    EXPECT_THROW(proxy.SelectStar(-1), AssertionFailure);
    EXPECT_EQ(proxy.StarIndex(), 3);
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(3));

    // Clear drops the system; binding again starts over at component 1 instead of remembering 3.
    proxy.Clear();
    ExpectNothingSelected(proxy);
    proxy.SetSystem(*sys);
    EXPECT_EQ(proxy.StarIndex(), 1);
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(1));
}

TEST_F(StarProxyTest, ReplacedLocationsAreSeenAtOnce) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    proxy.SelectStar(3);
    // The proxy reads the component's location on each call, so freeing it shows at once as a null
    // StarLocation and the system parallax 286.0.
    sys->GetStar(3)->FreeLocation();
    EXPECT_EQ(proxy.StarLocation(), nullptr);
    EXPECT_DOUBLE_EQ(proxy.CurrentParallax(), 286.0);
    // A new copy is likewise seen without selecting the component again.
    sys->GetStar(3)->SetLocationCopy(sys->GetLocation(), true);
    EXPECT_EQ(proxy.StarLocation(), sys->GetStar(3)->GetLocation());
}

// ---- Component commands ------------------------------------------------------------------

TEST_F(StarProxyTest, AddedComponentsAreSelected) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    proxy.SelectStar(3);

    // AddStar appends after the last component whatever is selected, returns the new index 4 and
    // selects it; the new star has no location or names.
    EXPECT_EQ(proxy.AddStar(), 4);
    EXPECT_EQ(sys->StarCount(), 4);
    EXPECT_EQ(proxy.StarIndex(), 4);
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(4));
    EXPECT_EQ(proxy.CurrentStarAsStar(), sys->GetStar(4));
    EXPECT_EQ(proxy.StarLocation(), nullptr);
    EXPECT_EQ(proxy.StarNames(), nullptr);

    // AddBrownDwarf likewise appends as 5 and selects it; CurrentStarAsStar is null because it is
    // not an ordinary star.
    EXPECT_EQ(proxy.AddBrownDwarf(), 5);
    EXPECT_EQ(proxy.StarIndex(), 5);
    ASSERT_NE(proxy.CurrentStar(), nullptr);
    EXPECT_TRUE(proxy.CurrentStar()->IsBrownDwarf());
    EXPECT_EQ(proxy.CurrentStarAsStar(), nullptr);
}

TEST_F(StarProxyTest, InsertedStarTakesTheCurrentPosition) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    proxy.SelectStar(2);
    const NewStarBase* dwarf = sys->GetStar(2);

    // InsertStar puts a new ordinary star at the current index 2; the brown dwarf there moves to
    // 3, the count goes from 3 to 4, and the selection stays at 2, so it now names the new star.
    EXPECT_TRUE(proxy.InsertStar());
    EXPECT_EQ(sys->StarCount(), 4);
    EXPECT_EQ(proxy.StarIndex(), 2);
    EXPECT_NE(proxy.CurrentStar(), dwarf);
    EXPECT_NE(proxy.CurrentStarAsStar(), nullptr);  // a new ordinary star
    EXPECT_EQ(proxy.StarLocation(), nullptr);
    EXPECT_EQ(sys->GetStar(3), dwarf);  // moved one place on
}

TEST_F(StarProxyTest, SwapAtTheLastComponentIsRefused) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    proxy.SelectStar(3);
    const NewStarBase* last = sys->GetStar(3);
    // There is no component after 3, so SwapStarWithNext returns false and nothing moves.
    EXPECT_FALSE(proxy.SwapStarWithNext());
    EXPECT_EQ(proxy.StarIndex(), 3);
    EXPECT_EQ(sys->GetStar(3), last);
}

TEST_F(StarProxyTest, SwappingTheFirstComponentFollowsTheSystemsNewLocation) {
    auto sys = std::make_unique<StarSystem>(50, false);
    ASSERT_TRUE(sys->GetLocation()->SetRADecText(zb::Epoch::J2000, "10 00 00.000", "+20 00 00.00"));
    ASSERT_TRUE(sys->GetLocation()->SetParallax(40.0, 1.0));
    // The second component gets its own position, 30 s of RA and 5' of Dec away, with parallax
    // 41.5 against the system's 40.0.
    StarInfo& second = sys->AddStar();
    second.SetLocationCopy(sys->GetLocation(), false);
    ASSERT_TRUE(second.GetLocation()->SetRADecText(zb::Epoch::J2000, "10 00 30.000", "+20 05 00.00"));
    ASSERT_TRUE(second.GetLocation()->SetParallax(41.5, 0.5));
    // Recorded before the swap, to compare with the system position afterwards.
    const double secondRA = second.GetLocation()->RADegrees();
    const NewStarBase* first = sys->GetStar(1);

    StarProxy proxy;
    proxy.SetSystem(*sys);
    // Swapping from component 1 keeps the selection at index 1, which now holds the former second
    // star, and the system location takes that star's position and parallax.
    EXPECT_TRUE(proxy.SwapStarWithNext());

    EXPECT_EQ(proxy.StarIndex(), 1);
    EXPECT_EQ(proxy.CurrentStar(), &second);
    EXPECT_EQ(sys->GetStar(2), first);
    // The system now stands at the former second component's position.
    ASSERT_NE(proxy.SystemLocation(), nullptr);
    EXPECT_EQ(proxy.SystemLocation(), sys->GetLocation());
    EXPECT_DOUBLE_EQ(proxy.SystemLocation()->RADegrees(), secondRA);
    EXPECT_DOUBLE_EQ(proxy.SystemLocation()->GetParallax(), 41.5);
    // The new first component holds no location of its own, so its parallax of 41.5 is read from
    // the system.
    EXPECT_EQ(proxy.StarLocation(), nullptr);
    EXPECT_DOUBLE_EQ(proxy.CurrentParallax(), 41.5);
}

TEST_F(StarProxyTest, RefusedRemovalsChangeNothing) {
    auto triple = MakeTriple();
    auto single = MakeSingle();
    struct Case {
        const char* what;
        StarSystem* system;
        int selected;
        int n;
    };
    const std::vector<Case> cases = {
        {"the only component", single.get(), 1, 1},
        {"component 0", triple.get(), 3, 0},
        {"a negative component", triple.get(), 3, -1},
        {"past the last component", triple.get(), 3, 4},
    };
    // A fresh proxy for each case; after the throw the count, the index and the current star must
    // all be as before the call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StarProxy proxy;
        proxy.SetSystem(*c.system);
        proxy.SelectStar(c.selected);
        const int count = c.system->StarCount();
        const NewStarBase* current = proxy.CurrentStar();
        EXPECT_THROW(proxy.RemoveStar(c.n), AssertionFailure);
        EXPECT_EQ(c.system->StarCount(), count);
        EXPECT_EQ(proxy.StarIndex(), c.selected);
        EXPECT_EQ(proxy.CurrentStar(), current);
    }
}

TEST_F(StarProxyTest, RemovalSelectsTheFirstComponent) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    proxy.SelectStar(3);
    const NewStarBase* third = sys->GetStar(3);
    // Removing component 2 while 3 is selected moves the third star down to 2 and resets the
    // selection to 1, not to the star that was selected.
    proxy.RemoveStar(2);
    EXPECT_EQ(sys->StarCount(), 2);
    EXPECT_EQ(sys->GetStar(2), third);
    EXPECT_EQ(proxy.StarIndex(), 1);
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(1));
}

TEST_F(StarProxyTest, ConvertingTheCurrentStarSelectsTheBrownDwarf) {
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    // The ordinary component 1 is replaced in place by a brown dwarf, and the selection stays on
    // index 1.
    EXPECT_TRUE(proxy.ChangeStarToBrownDwarf());
    EXPECT_EQ(proxy.StarIndex(), 1);
    ASSERT_NE(proxy.CurrentStar(), nullptr);
    EXPECT_TRUE(proxy.CurrentStar()->IsBrownDwarf());
    EXPECT_EQ(proxy.CurrentStar(), sys->GetStar(1));
    EXPECT_EQ(proxy.CurrentStarAsStar(), nullptr);
    ASSERT_NE(proxy.StarNames(), nullptr);  // its name set went with it
    EXPECT_EQ(proxy.StarNames(), sys->GetStar(1)->GetNames());

    // Refused when the current component is already a brown dwarf: both the converted one and the
    // original at 2, which stays the same object.
    EXPECT_FALSE(proxy.ChangeStarToBrownDwarf());  // already one
    proxy.SelectStar(2);
    const NewStarBase* dwarf = sys->GetStar(2);
    EXPECT_FALSE(proxy.ChangeStarToBrownDwarf());
    EXPECT_EQ(sys->GetStar(2), dwarf);
}

// ---- Read-outs ---------------------------------------------------------------------------

TEST_F(StarProxyTest, OldParallaxCountFromTheHistoryText) {
    struct Case {
        const char* history;
        int expected;
    };
    // The history is a comma-separated list; the count follows the entries but stops at 2, as the
    // three-entry case shows.
    const std::vector<Case> cases = {
        {"", 0},
        {"Hipparcos 286.82 0.48", 1},
        {"Hipparcos 286.82 0.48, Yale 290.0 4.0", 2},
        {"Hipparcos 286.82 0.48, Yale 290.0 4.0, Other 280.0 9.0", 2},
    };
    auto sys = MakeTriple();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    // The same proxy sees each new history text without binding again, since the count comes from
    // the system location on each call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.history);
        sys->GetLocation()->SetOlderParallaxes(c.history);
        EXPECT_EQ(proxy.OldParallaxCount(), c.expected);
    }
}

TEST_F(StarProxyTest, ConstellationOfTheSystemPosition) {
    // Published J2000 positions (SIMBAD); constellation numbers in alphabetical order of the
    // Latin names, as in tests/fixtures/constellation-names.tsv.
    struct Case {
        const char* what;
        const char* ra;
        const char* dec;
        int expected;
    };
    const std::vector<Case> cases = {
        {"61 Cygni A in Cygnus", "21 06 53.940", "+38 44 57.90", 31},
        {"Sirius in Canis Major", "06 45 08.917", "-16 42 58.02", 14},
        {"Betelgeuse in Orion", "05 55 10.305", "+07 24 25.43", 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the system position is set; FindConstellation works from it with the boundary
        // tables the fixture installed.
        StarSystem sys(60, false);
        ASSERT_TRUE(sys.GetLocation()->SetRADecText(zb::Epoch::J2000, c.ra, c.dec));
        StarProxy proxy;
        proxy.SetSystem(sys);
        EXPECT_EQ(proxy.FindConstellation(), c.expected);
    }
}

// ---- Confirming B, V, Rc, Ic -------------------------------------------------------------

constexpr double kNoV = 99.9999;

// kNoV, 99.9999, is the V that means no V was estimated; cases using it expect V to stay unset.
TEST_F(StarProxyTest, BVRIQuestionNoteAndStoredValues) {
    // Expected texts worked out by hand: three decimals, halves of the fourth away from zero.
    struct Case {
        const char* what;
        double v;
        // Fixed4 magnitudes are in ten-thousandths: 135000 is shown as 13.500 and kFixedNone marks
        // a band with no value.
        Fixed4 b, rc, ic;
        const char* question;
        const char* notes;
        double storedV;  // 0: V left unset
        // Stored fluxes are the shown three-decimal values, so 118765 (11.8765) shows as 11.877
        // and is stored as 118770, and -12345 (-1.2345) shows as -1.235 and is stored as -12350.
        Fixed4 storedB, storedRc, storedIc;
    };
    const std::vector<Case> cases = {
        {"V alone", 10.0, kFixedNone, kFixedNone, kFixedNone,
         "The estimates are :\r\nV : 10.000\r\nDo you want to use this magnitude?",
         "V estimated from test", 10.0, kFixedNone, kFixedNone, kFixedNone},
        {"B alone", kNoV, 135000, kFixedNone, kFixedNone,
         "The estimates are :\r\nB : 13.500\r\nDo you want to use this magnitude?",
         "B estimated from test", 0, 135000, kFixedNone, kFixedNone},
        {"all four, rounded", 12.345, 135000, 118765, -12345,
         "The estimates are :\r\nB : 13.500\r\nV : 12.345\r\nRc : 11.877\r\nIc : -1.235\r\n"
         "Do you want to use these magnitudes?",
         "BVRI estimated from test", 12.345, 135000, 118770, -12350},
        {"Rc and Ic only", kNoV, kFixedNone, 112000, 101000,
         "The estimates are :\r\nRc : 11.200\r\nIc : 10.100\r\nDo you want to use these magnitudes?",
         "RI estimated from test", 0, kFixedNone, 112000, 101000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sys = MakeSingle();
        StarProxy proxy;
        proxy.SetSystem(*sys);
        ScriptedPrompter prompter;
        // One yes answer only: a second question would throw, so the size check below also proves
        // that just one was asked.
        prompter.Then(ScriptedPrompter::YesNo{true});

        EXPECT_TRUE(proxy.ConfirmBVRIEstimates(prompter, c.v, c.b, c.rc, c.ic, "estimated from test"));
        ASSERT_EQ(prompter.Shown().size(), 1u);
        EXPECT_EQ(prompter.Shown()[0], c.question);
        const StarInfo& star = *proxy.CurrentStarAsStar();
        EXPECT_EQ(star.Notes(), c.notes);
        // A storedV of 0 marks the cases with no V offered, where the star must still have no V
        // rather than a V of 0.
        if (c.storedV != 0) {
            EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), c.storedV);
        } else {
            EXPECT_FALSE(star.HasVisualMagnitude());
        }
        // The photometry record must exist only when B, Rc or Ic was written; V alone must not
        // create it.
        const bool anyFlux = c.storedB != kFixedNone || c.storedRc != kFixedNone || c.storedIc != kFixedNone;
        ASSERT_EQ(star.HasFluxes(), anyFlux);
        if (anyFlux) {
            EXPECT_EQ(star.GetFluxes()->B(), c.storedB);
            EXPECT_EQ(star.GetFluxes()->Rc(), c.storedRc);
            EXPECT_EQ(star.GetFluxes()->Ic(), c.storedIc);
        }
        // What was written comes back unchanged from the list file.
        const std::string written = zbtest::Written(*sys);
        // Reading the written text back and writing it again must give the same text, so the new
        // values and notes survive the list format.
        EXPECT_EQ(zbtest::Written(*zbtest::ReadSystem(written)), written);
    }
}

TEST_F(StarProxyTest, NothingUsableAsksNothing) {
    struct Case {
        const char* what;
        double v;
        Fixed4 b, rc, ic;
    };
    // A NaN V must be rejected without a question, like the absent values.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"V 99.9999, the rest none", kNoV, kFixedNone, kFixedNone, kFixedNone},
        {"everything at 90.0", 90.0, 900000, 900000, 900000},
        {"V not a number", nan, kFixedNone, kFixedNone, kFixedNone},
        // Below 90, yet beyond what the record holds: offering them would report as written
        // what the star refuses.
        {"V 40 (a star takes -41 to 36)", 40.0, kFixedNone, kFixedNone, kFixedNone},
        {"V -42", -42.0, kFixedNone, kFixedNone, kFixedNone},
        {"B, Rc, Ic 45.0 (the record takes -45 to 40)", kNoV, 450000, 450000, 450000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sys = MakeSingle();
        // Earlier V 11.0 and notes are set so the checks below can prove that a refused offer
        // writes no V, fluxes or notes.
        ASSERT_TRUE(static_cast<StarInfo*>(sys->GetStar(1))->SetVisualMagnitude(11.0));
        sys->GetStar(1)->SetNotes("Flare star.");
        StarProxy proxy;
        proxy.SetSystem(*sys);
        ScriptedPrompter prompter;
        EXPECT_FALSE(proxy.ConfirmBVRIEstimates(prompter, c.v, c.b, c.rc, c.ic, "estimated from test"));
        EXPECT_TRUE(prompter.Shown().empty());
        EXPECT_DOUBLE_EQ(proxy.CurrentStarAsStar()->GetVisualMagnitude(), 11.0);
        EXPECT_FALSE(proxy.CurrentStar()->HasFluxes());
        EXPECT_EQ(proxy.CurrentStar()->Notes(), "Flare star.");
    }
    auto sys = MakeSingle();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    ScriptedPrompter prompter;
    // J absent, H at 90.0 and Ks at 45.0 beyond range leave nothing to offer, so JHK also asks
    // nothing and creates no record.
    EXPECT_FALSE(proxy.ConfirmJHKEstimates(prompter, kFixedNone, 900000, 450000, "estimated from test"));
    EXPECT_TRUE(prompter.Shown().empty());
    EXPECT_FALSE(proxy.CurrentStar()->HasFluxes());
}

TEST_F(StarProxyTest, AVTheStarCannotHoldIsNotOfferedBesideOthers) {
    auto sys = MakeSingle();
    ASSERT_TRUE(static_cast<StarInfo*>(sys->GetStar(1))->SetVisualMagnitude(11.0));
    StarProxy proxy;
    proxy.SetSystem(*sys);
    ScriptedPrompter prompter;
    prompter.Then(ScriptedPrompter::YesNo{true});
    // V 40 is beyond what the star holds and is dropped, while Rc 11.2 is still offered: the
    // question lists only Rc with singular wording, V stays 11.0, and the note has only R.
    EXPECT_TRUE(proxy.ConfirmBVRIEstimates(prompter, 40.0, kFixedNone, 112000, kFixedNone, "estimated from test"));
    ASSERT_EQ(prompter.Shown().size(), 1u);
    EXPECT_EQ(prompter.Shown()[0], "The estimates are :\r\nRc : 11.200\r\nDo you want to use this magnitude?");
    EXPECT_DOUBLE_EQ(proxy.CurrentStarAsStar()->GetVisualMagnitude(), 11.0);
    EXPECT_EQ(proxy.CurrentStar()->GetFluxes()->Rc(), 112000);
    EXPECT_EQ(proxy.CurrentStar()->Notes(), "R estimated from test");
}

TEST_F(StarProxyTest, AnswerNoChangesNothing) {
    auto sys = MakeSingle();
    StarInfo& star = static_cast<StarInfo&>(*sys->GetStar(1));
    ASSERT_TRUE(star.SetVisualMagnitude(11.0));
    star.SetNotes("Flare star.");
    StarProxy proxy;
    proxy.SetSystem(*sys);
    const std::string before = zbtest::Written(*sys);

    ScriptedPrompter prompter;
    // Two no answers, one for each dialog; ScriptUsedUp then shows that both questions were really
    // asked.
    prompter.Then(ScriptedPrompter::YesNo{false}).Then(ScriptedPrompter::YesNo{false});
    EXPECT_FALSE(proxy.ConfirmBVRIEstimates(prompter, 10.0, 120000, 100000, 90000, "estimated from test"));
    EXPECT_FALSE(proxy.ConfirmJHKEstimates(prompter, 70000, 65000, 60000, "estimated from test"));
    EXPECT_EQ(prompter.Shown().size(), 2u);
    EXPECT_TRUE(prompter.ScriptUsedUp());
    EXPECT_DOUBLE_EQ(star.GetVisualMagnitude(), 11.0);
    EXPECT_FALSE(star.HasFluxes());
    EXPECT_EQ(star.Notes(), "Flare star.");
    EXPECT_EQ(star.GetEstimator(false), nullptr);  // not recomputed either
    // The written list text matches the snapshot taken before, so no field changed anywhere.
    EXPECT_EQ(zbtest::Written(*sys), before);
}

TEST_F(StarProxyTest, BrownDwarfGetsVAndBAsNotes) {
    struct Case {
        const char* what;
        const char* notesBefore;
        double v;
        Fixed4 b, rc;
        const char* notesAfter;
    };
    // A brown dwarf has no V or B field, so V and B go into its notes as V~ and B~ with three
    // decimals, joined by a comma, then the band letters and source; Rc is not written into the
    // notes.
    const std::vector<Case> cases = {
        {"V and B on empty notes", "", 12.345, 135000, kFixedNone,
         "V~12.345, B~13.500 BV estimated from Tycho"},
        {"V only after earlier notes", "Cool dwarf.", 12.345, kFixedNone, kFixedNone,
         "Cool dwarf. V~12.345 V estimated from Tycho"},
        {"B only", "", kNoV, 135000, kFixedNone, "B~13.500 B estimated from Tycho"},
        {"V and Rc", "", 18.0, kFixedNone, 160000, "V~18.000 VR estimated from Tycho"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sys = MakeSingleBrownDwarf();
        // Empty notes take the new text without a leading blank; earlier notes get one blank
        // before it, as the second case shows.
        sys->GetStar(1)->SetNotes(c.notesBefore);
        StarProxy proxy;
        proxy.SetSystem(*sys);
        ScriptedPrompter prompter;
        prompter.Then(ScriptedPrompter::YesNo{true});
        EXPECT_TRUE(proxy.ConfirmBVRIEstimates(prompter, c.v, c.b, c.rc, kFixedNone, "estimated from Tycho"));
        const NewStarBase& dwarf = *proxy.CurrentStar();
        EXPECT_EQ(dwarf.Notes(), c.notesAfter);
        // No B field; only Rc goes to the photometry record.
        ASSERT_EQ(dwarf.HasFluxes(), c.rc != kFixedNone);
        if (dwarf.HasFluxes()) {
            EXPECT_EQ(dwarf.GetFluxes()->Rc(), c.rc);
            EXPECT_EQ(dwarf.GetFluxes()->B(), kFixedNone);
        }
    }
}

TEST_F(StarProxyTest, SourceIsNotedOnce) {
    auto sys = MakeSingle();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    ScriptedPrompter prompter;
    prompter.Then(ScriptedPrompter::YesNo{true}).Then(ScriptedPrompter::YesNo{true});

    EXPECT_TRUE(proxy.ConfirmBVRIEstimates(prompter, 10.0, kFixedNone, 90000, 80000, "estimated from UCAC4+J"));
    EXPECT_EQ(proxy.CurrentStar()->Notes(), "VRI estimated from UCAC4+J");  // leading blank trimmed
    // The same source again: the notes already carry it, so no second note is added, yet V and Rc
    // change to the new values.
    EXPECT_TRUE(proxy.ConfirmBVRIEstimates(prompter, 10.5, kFixedNone, 95000, 85000, "estimated from UCAC4+J"));
    EXPECT_EQ(proxy.CurrentStar()->Notes(), "VRI estimated from UCAC4+J");
    EXPECT_DOUBLE_EQ(proxy.CurrentStarAsStar()->GetVisualMagnitude(), 10.5);  // the values still go in
    EXPECT_EQ(proxy.CurrentStar()->GetFluxes()->Rc(), 95000);

    // The test is case-sensitive, and a note goes after earlier notes with one blank.
    struct Case {
        const char* notesBefore;
        const char* notesAfter;
    };
    // Plain earlier notes get the note appended; an uppercase copy of the source does not count;
    // notes already holding the exact note text, even with words after it, are left unchanged.
    const std::vector<Case> cases = {
        {"Flare star.", "Flare star. JHK estimated from UCAC4+J"},
        {"ESTIMATED FROM UCAC4+J", "ESTIMATED FROM UCAC4+J JHK estimated from UCAC4+J"},
        {"JHK estimated from UCAC4+J earlier", "JHK estimated from UCAC4+J earlier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notesBefore);
        sys->GetStar(1)->SetNotes(c.notesBefore);
        // One answer queued per case on the same prompter, since both earlier answers were used.
        prompter.Then(ScriptedPrompter::YesNo{true});
        EXPECT_TRUE(proxy.ConfirmJHKEstimates(prompter, 70000, 65000, 60000, "estimated from UCAC4+J"));
        EXPECT_EQ(sys->GetStar(1)->Notes(), c.notesAfter);
    }
}

// ---- Confirming J, H, Ks -----------------------------------------------------------------

TEST_F(StarProxyTest, JHKQuestionAndStoredValues) {
    struct Case {
        const char* what;
        Fixed4 j, h, ks;
        const char* question;
        const char* notes;
        Fixed4 storedJ, storedH, storedKs;
    };
    // Earlier values: J 10.0, H 9.5, Ks 9.2; a value not offered keeps its earlier one.
    const std::vector<Case> cases = {
        {"all three", 90000, 85000, 82500,
         "The estimates are :\r\nJ : 9.000\r\nH : 8.500\r\nKs: 8.250\r\nDo you want to use these magnitudes?",
         "JHK estimated from 2MASS", 90000, 85000, 82500},
        {"Ks alone", kFixedNone, kFixedNone, 82500,
         "The estimates are :\r\nKs: 8.250\r\nDo you want to use this magnitude?", "K estimated from 2MASS",
         100000, 95000, 82500},
        {"J rounded to 0.001", 123456, kFixedNone, kFixedNone,
         "The estimates are :\r\nJ : 12.346\r\nDo you want to use this magnitude?", "J estimated from 2MASS",
         123460, 95000, 92000},
    };
    // Each case starts from a fresh system; the Ks error of 250 set below checks that confirming
    // Ks leaves its error alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto sys = MakeSingle();
        // The checks below read through this reference, so they expect confirming to update this
        // same record.
        zb::StarFluxPlus& fluxes = sys->GetStar(1)->FluxesOrCreate();
        fluxes.SetJ(100000);
        fluxes.SetH(95000);
        fluxes.SetKs(92000);
        fluxes.SetKsError(250);
        StarProxy proxy;
        proxy.SetSystem(*sys);
        ScriptedPrompter prompter;
        prompter.Then(ScriptedPrompter::YesNo{true});

        // Ks is labelled "Ks:" without a space, J 123456 shows as 12.346 and is stored as 123460,
        // and the note uses the letters J, H and K.
        EXPECT_TRUE(proxy.ConfirmJHKEstimates(prompter, c.j, c.h, c.ks, "estimated from 2MASS"));
        ASSERT_EQ(prompter.Shown().size(), 1u);
        EXPECT_EQ(prompter.Shown()[0], c.question);
        EXPECT_EQ(proxy.CurrentStar()->Notes(), c.notes);
        EXPECT_EQ(fluxes.J(), c.storedJ);
        EXPECT_EQ(fluxes.H(), c.storedH);
        EXPECT_EQ(fluxes.Ks(), c.storedKs);
        EXPECT_EQ(fluxes.KsError(), 250);
        const std::string written = zbtest::Written(*sys);
        EXPECT_EQ(zbtest::Written(*zbtest::ReadSystem(written)), written);
    }
}

TEST_F(StarProxyTest, JHKCreatesThePhotometryRecordWhenMissing) {
    auto sys = MakeSingleBrownDwarf();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    ScriptedPrompter prompter;
    prompter.Then(ScriptedPrompter::YesNo{true});
    // The brown dwarf has no record yet; confirming J creates one with J set, the bands not
    // offered at kFixedNone and a Ks error of 0.
    EXPECT_TRUE(proxy.ConfirmJHKEstimates(prompter, 150000, kFixedNone, kFixedNone, "estimated from test"));
    ASSERT_TRUE(proxy.CurrentStar()->HasFluxes());
    EXPECT_EQ(proxy.CurrentStar()->GetFluxes()->J(), 150000);
    EXPECT_EQ(proxy.CurrentStar()->GetFluxes()->H(), kFixedNone);
    EXPECT_EQ(proxy.CurrentStar()->GetFluxes()->KsError(), 0);
}

// ---- Estimates follow ----------------------------------------------------------------------

TEST_F(StarProxyTest, ConfirmedVIsUsedByTheEstimates) {
    auto sys = MakeSingle();
    StarProxy proxy;
    proxy.SetSystem(*sys);
    const StarInfo& star = *proxy.CurrentStarAsStar();
    // No estimator exists until a V is confirmed.
    ASSERT_EQ(star.GetEstimator(false), nullptr);

    ScriptedPrompter prompter;
    prompter.Then(ScriptedPrompter::YesNo{true}).Then(ScriptedPrompter::YesNo{true});
    // After V 10 is confirmed the star carries an estimator, and its V luminosity must be positive
    // for the ratio below.
    ASSERT_TRUE(proxy.ConfirmBVRIEstimates(prompter, 10.0, kFixedNone, kFixedNone, kFixedNone, "estimated"));
    ASSERT_NE(star.GetEstimator(false), nullptr);
    const double faint = star.GetEstimator(false)->VLuminosity();
    ASSERT_GT(faint, 0.0);

    // Confirming V 5 recomputes the estimator; at the fixed 10 pc the ratio is 10^(0.4 × (10 − 5))
    // = 10^2 = 100.
    ASSERT_TRUE(proxy.ConfirmBVRIEstimates(prompter, 5.0, kFixedNone, kFixedNone, kFixedNone, "estimated"));
    const double bright = star.GetEstimator(false)->VLuminosity();
    // Five magnitudes brighter at the same distance is a factor of 100 in V luminosity, by the
    // definition of the magnitude scale.
    EXPECT_NEAR(bright / faint, 100.0, 1e-9);
}

}  // namespace
