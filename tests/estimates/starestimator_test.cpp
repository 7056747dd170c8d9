/*
 * Tests EstimationParser, which parses a spectral-type string into a class letter, a numeric
 * subtype and a luminosity-class code, and holds absolute magnitudes plus the luminosity and flux
 * derived from them. EstimationParserTestPeer writes those private fields directly, so the tests
 * can skip the estimate entry points and check ResetEstimates, SaveInputs and RestoreInputs. One
 * shared table of parse cases drives both a fresh-object test and a reuse test; the reuse test
 * parses another type first, so state left by an earlier parse must never leak into the next one.
 * The luminosity-class codes are also checked against LumClassName.
 */
#include "starestimator.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "estbasics.h"

namespace zb {

// Sets and reads the fields that the estimate entry points fill.
class EstimationParserTestPeer {
public:
    // Inputs holds the six values a trial change may alter: absolute V, Ks, B and J, the type text
    // and teffA. Get returns them in this same order.
    struct Inputs {
        double v, ks, b, j;
        std::string type;
        double teffA;
    };
    // Sets the fields the way an estimate would, so that derived values stay consistent with the
    // magnitudes; ksUnreliable_ is left alone and has its own setter.
    static void Set(EstimationParser& e, const Inputs& in) {
        e.absV_ = in.v;
        e.absKs_ = in.ks;
        e.absB_ = in.b;
        e.absJ_ = in.j;
        e.spectralType_ = in.type;
        e.teffA_ = in.teffA;
        // A V above 90 counts as unknown. For example v = 999 stores -1, while v = 90 still gets a
        // luminosity from LuminosityFromAbsV.
        e.vLuminosity_ = in.v <= 90 ? LuminosityFromAbsV(in.v) : -1;
        // A teffA of zero or below means no temperature, so the flux field gets -1 instead of
        // SigmaT4.
        e.sigmaTA4_ = in.teffA > 0 ? SigmaT4(in.teffA) : -1;
    }
    static Inputs Get(const EstimationParser& e) {
        return {e.absV_, e.absKs_, e.absB_, e.absJ_, e.spectralType_, e.teffA_};
    }
    static double SigmaTA4(const EstimationParser& e) { return e.sigmaTA4_; }
    static void SetKsUnreliable(EstimationParser& e, bool unreliable) { e.ksUnreliable_ = unreliable; }
};

}  // namespace zb

namespace {

using Peer = zb::EstimationParserTestPeer;

using zb::EstimationParser;

// text and young are the inputs to ParseSpectralType. ok, error, cls, subtype and code are the
// results expected from it, the Parsed(), ParseErrorCode(), SpectralClass(), Subtype() and
// LumClassCode() accessors.
struct ParseCase {
    std::string text;
    bool young;
    bool ok;
    int error;
    char cls;
    double subtype;
    int code;
};

// A failed parse always shows class X, subtype -1 and code 0 whatever it got through first.
const std::vector<ParseCase>& ParseCases() {
    // A range such as K3-4 or M5/6 gives the mean subtype, and a trailing + adds 0.5. Codes follow
    // the LumClassName table: I-III gives 5 (II), the young flag gives 16 (PMS) except for white
    // dwarfs (13), and a failed parse keeps code 0.
    static const std::vector<ParseCase> cases = {
        // failures
        {"", false, false, 1, 'X', -1, 0},
        {"G", false, false, 3, 'X', -1, 0},
        {"D", false, false, 3, 'X', -1, 0},
        {"WN7", false, false, 2, 'X', -1, 0},
        {"C5", false, false, 2, 'X', -1, 0},
        {"S4", false, false, 2, 'X', -1, 0},
        {"R8", false, false, 2, 'X', -1, 0},
        {"sG2V", false, false, 4, 'X', -1, 0},
        {"eK5", false, false, 4, 'X', -1, 0},
        {"uM5", false, false, 4, 'X', -1, 0},
        {"Q5", false, false, 4, 'X', -1, 0},
        {"sdQ5", false, false, 4, 'X', -1, 0},
        {"g5", false, false, 4, 'X', -1, 0},
        {" G2V", false, false, 4, 'X', -1, 0},
        {"sd", false, false, 3, 'X', -1, 0},
        {"sdM", false, false, 3, 'X', -1, 0},
        {"gK", false, false, 3, 'X', -1, 0},
        {"GV", false, false, 5, 'X', -1, 0},
        {"GIII", false, false, 5, 'X', -1, 0},
        {"M10V", false, false, 5, 'X', -1, 0},
        {"K3-V", false, false, 5, 'X', -1, 0},
        {"K3-4-5V", false, false, 5, 'X', -1, 0},
        {"G+V", false, false, 5, 'X', -1, 0},
        {"G2abc", false, false, 6, 'X', -1, 0},
        {"K2a", false, false, 6, 'X', -1, 0},
        {"DC", false, false, 3, 'X', -1, 0},
        {"DAB", false, false, 3, 'X', -1, 0},
        {"DA1.2.3", false, false, 5, 'X', -1, 0},
        {"DA.", false, false, 5, 'X', -1, 0},
        // normal types
        {"G2V", false, true, 0, 'G', 2, 10},
        {"G2", false, true, 0, 'G', 2, 10},
        {"G2Z", false, true, 0, 'G', 2, 10},
        {"A0 V", false, true, 0, 'A', 0, 10},
        {"gK0", false, true, 0, 'K', 0, 6},
        {"cF5", false, true, 0, 'F', 5, 4},
        {"dM4.5e", false, true, 0, 'M', 4.5, 10},
        {"sdM4", false, true, 0, 'M', 4, 12},
        {"sdM4V", false, true, 0, 'M', 4, 10},  // an explicit class wins over the prefix
        {"esdK7", false, true, 0, 'K', 7, 14},
        {"usdM1", false, true, 0, 'M', 1, 15},
        {"K3-4V", false, true, 0, 'K', 3.5, 10},
        {"M5/6V", false, true, 0, 'M', 5.5, 10},
        {"G8+III", false, true, 0, 'G', 8.5, 6},
        {"M.5V", false, true, 0, 'M', 5, 10},  // the point is not a digit: it is dropped with the letter
        {"K:5V", false, true, 0, 'K', 5, 10},
        {"G-1V", false, true, 0, 'G', 1, 10},  // no negative subtype: the sign goes with the letter
        {"B0Ia0", false, true, 0, 'B', 0, 1},
        {"B1Iae", false, true, 0, 'B', 1, 1},
        {"B5Ia", false, true, 0, 'B', 5, 2},
        {"B5Ia-Iab", false, true, 0, 'B', 5, 2},
        {"O9.5Iab", false, true, 0, 'O', 9.5, 3},
        {"B2I", false, true, 0, 'B', 2, 3},
        {"B2Ib", false, true, 0, 'B', 2, 4},
        {"F0Iab-b", false, true, 0, 'F', 0, 4},
        {"G5II", false, true, 0, 'G', 5, 5},
        {"G5I-III", false, true, 0, 'G', 5, 5},
        {"K2 III", false, true, 0, 'K', 2, 6},
        {"G8III-IV", false, true, 0, 'G', 8, 7},
        {"K0IV", false, true, 0, 'K', 0, 8},
        {"F5IV-V", false, true, 0, 'F', 5, 9},
        {"F7V/IV", false, true, 0, 'F', 7, 9},
        {"G2Va", false, true, 0, 'G', 2, 10},
        {"K0V/VI", false, true, 0, 'K', 0, 11},
        {"K0VI", false, true, 0, 'K', 0, 12},
        {"A0VII", false, true, 0, 'A', 0, 13},
        {"L3.5", false, true, 0, 'L', 3.5, 10},
        {"T8", false, true, 0, 'T', 8, 10},
        {"Y0", false, true, 0, 'Y', 0, 10},
        // white dwarfs
        {"DA2.5", false, true, 0, 'A', 2.5, 13},
        {"DQ-1", false, true, 0, 'Q', 1, 13},
        {"D9", false, true, 0, 'X', 9, 13},
        {"DC10", false, true, 0, 'C', 10, 13},
        {"DA7??", false, true, 0, 'A', 7, 13},
        {"DZ0", false, true, 0, 'Z', 0, 13},
        // young flag
        {"K5V", true, true, 0, 'K', 5, 16},
        {"gK0", true, true, 0, 'K', 0, 16},
        {"DA7", true, true, 0, 'A', 7, 13},
        {"M10V", true, false, 5, 'X', -1, 0},
    };
    // The function-local static is built once and shared by both parse tests.
    return cases;
}

// The return value and Parsed() must both match ok, so a parse that reports success can never
// leave the object unparsed.
void ExpectParse(const EstimationParser& e, const ParseCase& c, bool result) {
    EXPECT_EQ(result, c.ok);
    EXPECT_EQ(e.Parsed(), c.ok);
    EXPECT_EQ(static_cast<int>(e.ParseErrorCode()), c.error);
    EXPECT_EQ(e.SpectralClass(), c.cls);
    EXPECT_DOUBLE_EQ(e.Subtype(), c.subtype);
    EXPECT_EQ(static_cast<int>(e.LumClassCode()), c.code);
}

TEST(EstimationParserParse, TypesGiveClassSubtypeCodeOrError) {
    for (const ParseCase& c : ParseCases()) {
        // The case text is quoted in the trace so that empty text and a leading space can be told
        // apart in a failure message.
        SCOPED_TRACE("\"" + c.text + "\"" + (c.young ? " young" : ""));
        EstimationParser e;
        const bool result = e.ParseSpectralType(c.text, c.young);
        ExpectParse(e, c, result);
    }
}

// The object is reused: each parse starts from scratch whatever the previous one left.
TEST(EstimationParserParse, ReuseAfterEitherOutcomeGivesTheSameResult) {
    EstimationParser e;
    // These earlier parses leave different states behind: a success with code 1, a failure with
    // error 3, a white dwarf, and a failure with error 4. Each is parsed with young set, so the
    // young flag must not leak into the next parse either.
    for (const char* before : {"B1Iae", "sdM", "DA2.5", "Q5"}) {
        for (const ParseCase& c : ParseCases()) {
            SCOPED_TRACE(std::string(before) + " then \"" + c.text + "\"");
            // The outcome of this earlier parse is ignored here; the first test already checks it.
            e.ParseSpectralType(before, true);
            const bool result = e.ParseSpectralType(c.text, c.young);
            ExpectParse(e, c, result);
        }
    }
}

TEST(EstimationParserParse, TextIsNotStored) {
    EstimationParser e;
    ASSERT_TRUE(e.ParseSpectralType("G2V", false));
    // Parsing fills only the class, subtype and code. The type text comes from the inputs, as the
    // restore test shows through Peer::Set.
    EXPECT_EQ(e.SpectralTypeText(), "");
}

TEST(EstimationParserState, NewObjectHasNothingKnown) {
    EstimationParser e;
    // 999 marks an unknown absolute magnitude and -1 an unknown luminosity, the same values
    // Peer::Set uses.
    EXPECT_EQ(e.AbsoluteV(), 999.0);
    EXPECT_EQ(e.VLuminosity(), -1.0);
    EXPECT_FALSE(e.Parsed());
    EXPECT_EQ(e.SpectralClass(), 'X');
    EXPECT_EQ(e.Subtype(), -1.0);
    EXPECT_EQ(e.LumClassCode(), 0);
    EXPECT_EQ(e.ParseErrorCode(), 0);
    // A new object has no V, so neither band is usable.
    EXPECT_FALSE(e.UsableMagnitudes(zb::SecondBand::Ks));
    EXPECT_FALSE(e.UsableMagnitudes(zb::SecondBand::J));
}

TEST(EstimationParserState, ResetParseClearsAParse) {
    EstimationParser e;
    ASSERT_TRUE(e.ParseSpectralType("K3-4V", false));
    e.ResetParse();
    EXPECT_FALSE(e.Parsed());
    EXPECT_EQ(e.SpectralClass(), 'X');
    EXPECT_EQ(e.Subtype(), -1.0);
    EXPECT_EQ(e.LumClassCode(), 0);
}

TEST(EstimationParserState, UsableMagnitudesNeedVAndTheSecondBand) {
    struct Case {
        double v, ks, j;
        bool unreliable;
        bool ksUsable, jUsable;
    };
    // V exactly 90 is usable but 90.0001 is not. An unreliable Ks blocks only Ks, and an unknown
    // Ks (999) or J above 90 blocks only its own band.
    const std::vector<Case> cases = {
        {5.0, 3.0, 3.5, false, true, true},
        {5.0, 3.0, 3.5, true, false, true},
        {90.0, 90.0, 90.0, false, true, true},
        {90.0001, 3.0, 3.5, false, false, false},
        {999, 3.0, 3.5, false, false, false},
        {5.0, 999, 3.5, false, false, true},
        {5.0, 3.0, 90.0001, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " " + std::to_string(c.ks) + " " + std::to_string(c.j) +
                     (c.unreliable ? " unreliable" : ""));
        EstimationParser e;
        // B is fixed at 999 and teffA at -1 because neither takes part in usability.
        Peer::Set(e, {c.v, c.ks, 999, c.j, "", -1});
        Peer::SetKsUnreliable(e, c.unreliable);
        EXPECT_EQ(e.UsableMagnitudes(zb::SecondBand::Ks), c.ksUsable);
        EXPECT_EQ(e.UsableMagnitudes(zb::SecondBand::J), c.jUsable);
    }
}

TEST(EstimationParserState, ResetEstimatesForgetsMagnitudesButKeepsTeffA) {
    EstimationParser e;
    ASSERT_TRUE(e.ParseSpectralType("K5V", false));
    Peer::Set(e, {7.0, 4.0, 8.1, 5.0, "K5V", 4410});
    Peer::SetKsUnreliable(e, true);
    // ResetEstimates clears the magnitudes and V luminosity only; the parse, teffA and its flux
    // are kept.
    e.ResetEstimates();
    const Peer::Inputs after = Peer::Get(e);
    EXPECT_EQ(after.v, 999);
    EXPECT_EQ(after.ks, 999);
    EXPECT_EQ(after.b, 999);
    EXPECT_EQ(after.j, 999);
    EXPECT_EQ(e.VLuminosity(), -1);
    EXPECT_EQ(after.teffA, 4410);
    EXPECT_EQ(Peer::SigmaTA4(e), zb::SigmaT4(4410));
    EXPECT_TRUE(e.Parsed());
    EXPECT_EQ(e.SpectralClass(), 'K');
}

// A trial change of the inputs is undone completely, derived V luminosity and flux included.
TEST(EstimationParserState, RestoreInputsUndoesATrialChange) {
    struct Case {
        const char* name;
        Peer::Inputs saved;
        Peer::Inputs trial;
    };
    const std::vector<Case> cases = {
        {"known V", {9.5, 5.1, 10.9, 6.0, "K7V", 4070}, {10.2, 5.8, 11.6, 6.7, "K7V?", 4070}},
        {"unknown V", {999, 5.1, 999, 6.0, "M3V", -1}, {14.0, 5.8, 999, 6.7, "M3V?", 3400}},
        {"unknown Ks", {4.8, 999, 5.5, 999, "G2VJ", 5770}, {5.2, 999, 5.9, 999, "G2V?", 5500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EstimationParser e;
        // The parse comes before Peer::Set because Set writes the type text but never the parse
        // result, and Parsed() must still be true after the restore.
        ASSERT_TRUE(e.ParseSpectralType(c.saved.type, false));
        Peer::Set(e, c.saved);
        // The order matters: save the real inputs, overwrite them with the trial, then restore.
        e.SaveInputs();
        Peer::Set(e, c.trial);
        e.RestoreInputs();
        const Peer::Inputs r = Peer::Get(e);
        EXPECT_EQ(r.v, c.saved.v);
        EXPECT_EQ(r.ks, c.saved.ks);
        EXPECT_EQ(r.b, c.saved.b);
        EXPECT_EQ(r.j, c.saved.j);
        EXPECT_EQ(e.SpectralTypeText(), c.saved.type);
        EXPECT_EQ(r.teffA, c.saved.teffA);
        EXPECT_EQ(e.AbsoluteV(), c.saved.v);
        // In the unknown-V case the trial V of 14 produced a luminosity, and the restore must
        // bring it back to -1.
        EXPECT_EQ(e.VLuminosity(), c.saved.v <= 90 ? zb::LuminosityFromAbsV(c.saved.v) : -1.0);
        EXPECT_EQ(Peer::SigmaTA4(e), c.saved.teffA > 0 ? zb::SigmaT4(c.saved.teffA) : -1.0);
        EXPECT_TRUE(e.Parsed());
    }
}

TEST(EstimationParserNames, EveryCodeHasItsName) {
    const std::vector<std::string> names = {"??", "0",  "Ia", "Iab", "Ib", "II",  "III", "III-IV", "IV",
                                            "IV-V", "V", "V-VI", "VI", "WD", "esd", "usd", "PMS"};
    ASSERT_EQ(static_cast<int>(names.size()), zb::kLumCodeCount);
    for (int code = 0; code < zb::kLumCodeCount; ++code) {
        SCOPED_TRACE(code);
        EXPECT_EQ(zb::LumClassName(code), names[static_cast<std::size_t>(code)]);
    }
    EXPECT_STREQ(zb::LumClassName(-1), "??");
    EXPECT_STREQ(zb::LumClassName(17), "??");
}

// The names agree with the codes the parser gives.
TEST(EstimationParserNames, ParsedCodeNamesMatchTheClassText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"B5Ia", "Ia"}, {"K2III", "III"}, {"F5IV-V", "IV-V"}, {"G2V", "V"}, {"DA3", "WD"}, {"esdM1", "esd"}};
    for (const auto& [text, name] : cases) {
        SCOPED_TRACE(text);
        EstimationParser e;
        ASSERT_TRUE(e.ParseSpectralType(text, false));
        EXPECT_EQ(zb::LumClassName(e.LumClassCode()), name);
    }
}

}  // namespace
