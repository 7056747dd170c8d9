#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "estimatecommands.h"
#include "estimatormaker.h"
#include "gaiadr2base.h"
#include "newstar.h"
#include "starfluxplus.h"
#include "starproxy.h"
#include "starsystem.h"
#include "test_doubles.h"
#include "zb_errors.h"

namespace {

using zb::EstimateCommand;
using zb::StarInfo;
using zb::StarSystem;
using zbtest::ScriptedPrompter;

class EstimateCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zb::InstallEstimationParserMaker(); }
    void SetUp() override { proxy.SetSystem(system); }
    StarInfo& Star() { return *proxy.CurrentStarAsStar(); }

    StarSystem system{5, false};
    zb::StarProxy proxy;
    ScriptedPrompter prompter;
};

// ---- Preconditions and input parsing: one row per case, the message expected and nothing written.
struct RefusalCase {
    const char* label;
    EstimateCommand command;
    bool withFluxes;   // the star gets a photometry record with J 8.0
    zb::Fixed4 g;      // Gaia G; 0: no Gaia record
    const char* text;
    const char* message;  // null: nothing is shown at all
};

const RefusalCase kRefusals[] = {
    {"ucac without record", EstimateCommand::kUCAC4, false, 0, "12.0", "J mag missing"},
    {"cmc without record", EstimateCommand::kCMC, false, 0, "12.0", "J mag missing"},
    {"ucac unreadable", EstimateCommand::kUCAC4, true, 0, "abc", "Unable to parse the input"},
    {"gaia bvri without G", EstimateCommand::kBVRIFromGaia, false, 0, "",
     "Object does not have enough Gaia Magnitudes!"},
    {"gaia jhk without BP RP", EstimateCommand::kJHKFromGaia, false, 100000, "",
     "Object does not have all Gaia Magnitudes!"},
    {"pan-starrs gri with two numbers", EstimateCommand::kPanSTARRSgri, false, 0, "14.1 13.2",
     "Input not in expected format!"},
    {"pan-starrs rizy with three numbers", EstimateCommand::kJHKFromPanSTARRS, false, 0, "14 13 12",
     "Cannot estimate, magnitudes missing or too bright."},
    {"g1 without Gaia", EstimateCommand::kVRIFromGaiaG1, true, 0, "", "Cannot estimate, missing magnitudes."},
    {"g1 with rp without Gaia", EstimateCommand::kVRIFromGaiaG1RP, true, 0, "", "Cannot estimate, missing magnitudes."},
    {"tycho ri with three numbers", EstimateCommand::kRIFromGaiaTycho, false, 100000, "10 11 12", nullptr},
    {"tycho ri unreadable", EstimateCommand::kRIFromGaiaTycho, false, 100000, "10 x", "Unable to parse or convert the input!"},
    {"tycho ri without G", EstimateCommand::kRIFromGaiaTycho, false, 0, "10", nullptr},
    // 90.0 is the none value of G: the G and Vt commands take no part in it.
    {"tycho ri with G of 90", EstimateCommand::kRIFromGaiaTycho, false, 900000, "10.5", nullptr},
    {"tycho bv with G of 90", EstimateCommand::kBVFromGaiaVt, false, 900000, "10.5", nullptr},
    {"skymapper unreadable", EstimateCommand::kSkyMapper, false, 0, "one two", "Unable to parse or convert the input!"},
};

TEST_F(EstimateCommandsTest, RefusalsShowTheirMessageAndChangeNothing) {
    for (const RefusalCase& c : kRefusals) {
        StarSystem sys(7, false);
        zb::StarProxy p;
        p.SetSystem(sys);
        StarInfo& star = *p.CurrentStarAsStar();
        if (c.withFluxes) star.FluxesOrCreate().SetJ(80000);
        if (c.g != 0) {
            ASSERT_TRUE(star.GaiaMagsOrCreate().SetG(c.g, 10));
        }
        const std::string before = [&] { std::string s; sys.WriteToFile(s); return s; }();
        ScriptedPrompter pr;
        EXPECT_FALSE(zb::RunEstimateCommand(c.command, p, pr, c.text)) << c.label;
        if (c.message) {
            ASSERT_EQ(pr.Shown().size(), 1u) << c.label;
            EXPECT_EQ(pr.Shown()[0], c.message) << c.label;
        } else {
            EXPECT_TRUE(pr.Shown().empty()) << c.label;
        }
        std::string after;
        sys.WriteToFile(after);
        EXPECT_EQ(after, before) << c.label;
    }
}

TEST_F(EstimateCommandsTest, GaiaCommandsWithoutComponentSayWhatIsMissing) {
    StarSystem sun(1, false);
    zb::StarProxy none;
    ScriptedPrompter pr;
    EXPECT_FALSE(zb::RunEstimateCommand(EstimateCommand::kBVRIFromGaia, none, pr));
    EXPECT_FALSE(zb::RunEstimateCommand(EstimateCommand::kJHKFromGaia, none, pr));
    EXPECT_FALSE(zb::RunEstimateCommand(EstimateCommand::kJHKFromPanSTARRS, none, pr, "14 13 12 11"));
    EXPECT_FALSE(zb::GuessVFromGaiaG(none, pr));
    EXPECT_EQ(pr.Shown(), (std::vector<std::string>{"No Star to estimate!", "No Star to estimate!",
                                                    "Nothing to estimate!", "No Star to estimate!"}));
}

TEST_F(EstimateCommandsTest, StarCommandsOnABrownDwarfStopBeforeAnything) {
    StarSystem sys(8, true);
    zb::StarProxy p;
    p.SetSystem(sys);
    ScriptedPrompter pr;
    EXPECT_THROW(zb::RunEstimateCommand(EstimateCommand::kUCAC4, p, pr, "12"), zb::AssertionFailure);
    EXPECT_THROW(zb::EnterAPASSMagnitudes(p, pr, "12 13 14"), zb::AssertionFailure);
    EXPECT_TRUE(pr.Shown().empty());
}

// ---- What is written on Yes, and nothing on No.

TEST_F(EstimateCommandsTest, TychoEntryWritesBVAndNotesTheSourceOnce) {
    // BT 10.50, VT 10.00: BT - VT = 0.5 lies in the relation's window, so V and B come back.
    prompter.Then(ScriptedPrompter::YesNo{true}).Then(ScriptedPrompter::YesNo{true});
    Star().FluxesOrCreate().SetBError(300);
    ASSERT_TRUE(zb::EnterTycho2Magnitudes(proxy, prompter, "10.50 10.00"));
    ASSERT_TRUE(zb::EnterTycho2Magnitudes(proxy, prompter, "10.50 10.00"));
    EXPECT_EQ(Star().Notes(), "BV converted from Tycho-2.");
    EXPECT_TRUE(Star().HasVisualMagnitude());
    EXPECT_TRUE(Star().GetFluxes()->HasB());
    EXPECT_EQ(Star().GetFluxes()->BError(), 0);  // the error of the earlier B no longer applies
    ASSERT_EQ(prompter.Shown().size(), 2u);
    EXPECT_EQ(prompter.Shown()[0].rfind("The values are :\r\nV estimate : ", 0), 0u);
    EXPECT_NE(prompter.Shown()[0].find("\r\nB estimate : "), std::string::npos);
}

TEST_F(EstimateCommandsTest, NoWritesNothing) {
    prompter.Then(ScriptedPrompter::YesNo{false});
    EXPECT_FALSE(zb::EnterTycho2Magnitudes(proxy, prompter, "10.50 10.00"));
    EXPECT_FALSE(Star().HasVisualMagnitude());
    EXPECT_FALSE(Star().HasFluxes());
    EXPECT_TRUE(Star().Notes().empty());
}

TEST_F(EstimateCommandsTest, APASSNoteIsAddedOnceAndEmptyBandsKeepTheirValues) {
    // V, V err, B, B err, then g' r' i' with errors (the 10-number VizieR layout).
    const char* row = "11.200 0.030 12.100 0.040 11.600 0.020 10.950 0.030 10.700 0.040";
    prompter.Then(ScriptedPrompter::YesNo{true}).Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(zb::EnterAPASSMagnitudes(proxy, prompter, row));
    ASSERT_TRUE(zb::EnterAPASSMagnitudes(proxy, prompter, row));
    EXPECT_EQ(Star().Notes(), "BVRI converted/used from APASS.");
    EXPECT_DOUBLE_EQ(Star().GetVisualMagnitude(), 11.2);
    EXPECT_EQ(Star().GetFluxes()->B(), 121000);
    EXPECT_EQ(Star().GetFluxes()->BError(), 400);
    // The question shows V and B with their errors, three decimals each (values as typed).
    EXPECT_EQ(prompter.Shown()[0].rfind("The values are :\r\nV : 11.200\u00b10.030\r\nB : 12.100\u00b10.040\r\n", 0), 0u);
}

// Regression: the conversions kept B, Rc and Ic to 0.0001 while the file keeps 0.001, so the
// star shown differed from the one saved. The record holds what its line reads back.
TEST_F(EstimateCommandsTest, ConvertedMagnitudesAreHeldAsTheFileKeepsThem) {
    using Enter = bool (*)(zb::StarProxy&, zb::Prompter&, std::string_view);
    struct Case {
        const char* label;
        Enter enter;
        const char* text;
    };
    const Case cases[] = {
        {"Tycho-2", zb::EnterTycho2Magnitudes, "10.50 10.00"},
        {"Tycho-2, redder", zb::EnterTycho2Magnitudes, "11.237 10.214"},
        {"SDSS", zb::EnterSDSSMagnitudes, "17.0 15.0 14.0 13.5 13.2"},
        {"APASS", zb::EnterAPASSMagnitudes, "11.200 0.030 12.100 0.040 11.6004 0.020 10.9503 0.030 10.7007 0.040"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StarSystem sys(6, false);
        zb::StarProxy p;
        p.SetSystem(sys);
        ScriptedPrompter pr;
        pr.Then(ScriptedPrompter::YesNo{true});
        ASSERT_TRUE(c.enter(p, pr, c.text)) << (pr.Shown().empty() ? "" : pr.Shown().back());
        const zb::StarFluxPlus& held = *p.CurrentStarAsStar()->GetFluxes();
        zb::StarFluxPlus back;
        ASSERT_TRUE(back.FromLine(held.ToLine()));
        EXPECT_EQ(back.B(), held.B());
        EXPECT_EQ(back.BError(), held.BError());
        EXPECT_EQ(back.Rc(), held.Rc());
        EXPECT_EQ(back.Ic(), held.Ic());
        // The question showed what is held.
        EXPECT_NE(pr.Shown()[0].find("B" + std::string(c.enter == zb::EnterAPASSMagnitudes ? " : " : " estimate : ") +
                                     held.BText().substr(held.BText()[0] == '+' ? 1 : 0)),
                  std::string::npos)
            << pr.Shown()[0];
    }
}

TEST_F(EstimateCommandsTest, WhiteDwarfTeffRefusesAnRPErrorOfExactly005) {
    auto& gaia = Star().GaiaMagsOrCreate();
    ASSERT_TRUE(gaia.SetG(120000, 100));
    ASSERT_TRUE(gaia.SetRP(118000, 500));
    EXPECT_FALSE(zb::EstimateWhiteDwarfTEff(proxy, prompter, 2));
    EXPECT_EQ(prompter.Shown(), std::vector<std::string>{"Cannot estimate, missing magnitudes."});
    // A G error of 0.025 or more: G counts as missing.
    ScriptedPrompter second;
    ASSERT_TRUE(gaia.SetG(120000, 250));
    EXPECT_FALSE(zb::EstimateWhiteDwarfTEff(proxy, second, 1));
    EXPECT_EQ(second.Shown(), std::vector<std::string>{"Cannot estimate, missing G"});
    // Any other kind does nothing.
    EXPECT_FALSE(zb::EstimateWhiteDwarfTEff(proxy, second, 5));
    EXPECT_EQ(second.Shown().size(), 1u);
}

// An estimated temperature is no catalogue's: the note of the temperature it replaces goes.
TEST_F(EstimateCommandsTest, WhiteDwarfTeffTakesNoOtherSourcesNote) {
    auto& fluxes = Star().FluxesOrCreate();
    fluxes.SetTeffFromSource(9940, "Adelman 2004");
    auto& gaia = Star().GaiaMagsOrCreate();
    // G 15.5, RP 15.0: G - RP = 0.5, which the white-dwarf table gives as 5750 K.
    ASSERT_TRUE(gaia.SetG(155000, 100));
    ASSERT_TRUE(gaia.SetRP(150000, 100));
    prompter.Then(ScriptedPrompter::YesNo{true});
    ASSERT_TRUE(zb::EstimateWhiteDwarfTEff(proxy, prompter, 2));
    EXPECT_EQ(Star().GetFluxes()->Teff(), 5750);
    EXPECT_EQ(Star().GetFluxes()->TeffNote(), "");
}

// The guesser must see the normal cursor at every message or question.
class CursorCheckingPrompter final : public ScriptedPrompter {
public:
    explicit CursorCheckingPrompter(const bool& busy) : busy_(busy) {}
    void Inform(std::string_view message) override {
        busyAtMessage.push_back(busy_);
        ScriptedPrompter::Inform(message);
    }
    bool AskYesNo(std::string_view question) override {
        busyAtMessage.push_back(busy_);
        return ScriptedPrompter::AskYesNo(question);
    }
    std::vector<bool> busyAtMessage;

private:
    const bool& busy_;
};

TEST_F(EstimateCommandsTest, GuessSpectraResetsTheBusyCursorBeforeItsQuestion) {
    // A star 10 pc away (100 mas) with V 9.0 and V-Ks 4.0: an early M dwarf, so the guess finds a type.
    ASSERT_TRUE(proxy.SystemLocation()->SetParallax(100.0, 1.0));
    ASSERT_TRUE(Star().SetVisualMagnitude(9.0));
    Star().FluxesOrCreate().SetKs(50000);
    Star().GetFluxes()->SetJ(58000);
    Star().GetFluxes()->SetH(52000);
    bool busy = false;
    int busyCalls = 0;
    zb::BusyCursorControl cursor{[&] { busy = true; ++busyCalls; }, [&] { busy = false; }};
    CursorCheckingPrompter pr(busy);
    pr.Then(ScriptedPrompter::YesNo{false});
    bool changed = true;
    ASSERT_TRUE(zb::GuessSpectralType(proxy, pr, cursor, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(busyCalls, 1);
    ASSERT_FALSE(pr.busyAtMessage.empty());
    for (bool b : pr.busyAtMessage) EXPECT_FALSE(b);
    EXPECT_FALSE(busy);
}

TEST_F(EstimateCommandsTest, GuessSpectraNeedsAStar) {
    zb::StarProxy none;
    bool changed = true;
    EXPECT_FALSE(zb::GuessSpectralType(none, prompter, {}, changed));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(prompter.Shown().empty());
}

}  // namespace

namespace {

// Which estimate items the Tools menu offers, by selection (one row per kind of selection).
TEST(EstimateItemStates, FollowTheSelection) {
    zb::InstallEstimationParserMaker();
    struct Case {
        const char* label;
        int id;              // 1: the Sun
        bool brownDwarf;     // the selected component
        zb::Fixed4 g;        // Gaia G; 0: no Gaia magnitudes
        bool select;         // false: nothing selected
        zb::EstimateItemStates expected;
    };
    //                                                           sdss   apass  tycho2 flux   uGaia
    const Case cases[] = {
        {"nothing selected", 5, false, 0, false, {false, false, false, false, false}},
        {"the Sun", 1, false, 0, true, {false, false, false, false, false}},
        {"a star", 5, false, 0, true, {true, true, true, true, false}},
        {"a star with G 12", 5, false, 120000, true, {true, true, true, true, true}},
        {"a star with G of 90 (none)", 5, false, 900000, true, {true, true, true, true, false}},
        {"a brown dwarf with G 15", 5, true, 150000, true, {true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        StarSystem system(c.id, c.brownDwarf);
        if (c.g != 0) {
            ASSERT_TRUE(system.GetStar(1)->GaiaMagsOrCreate().SetG(c.g, 10));
        }
        zb::StarProxy proxy;
        if (c.select) proxy.SetSystem(system);
        EXPECT_EQ(zb::EstimateItemStatesOf(proxy), c.expected);
    }
}

}  // namespace
