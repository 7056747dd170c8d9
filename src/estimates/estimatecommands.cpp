/*
 * Runs the magnitude and temperature estimate commands on a StarProxy's current component: each
 * command converts pasted or stored magnitudes through a catalogue transform, asks the user
 * through a Prompter, and writes accepted values inside proxy.EditPhotometry. Eleven commands are
 * table-driven. A Descriptor row picks a compute function that fills an Estimate and returns an
 * Outcome. RunEstimateCommand then shows the message, stops, or hands the estimate to
 * ConfirmJHKEstimates or ConfirmBVRIEstimates with the row's source text. The APASS, SDSS,
 * Tycho-2, V-from-G, white dwarf TEff and spectral type commands build and answer their own
 * questions, while EstimateItemStatesOf derives which items may be offered.
 */
#include "estimatecommands.h"

#include <array>
#include <cstdint>
#include <string>

#include "df_strings.h"
#include "estimatormaker.h"
#include "fluxtransform.h"
#include "fluxtransform2.h"
#include "gaiadr2base.h"
#include "guessstype.h"
#include "magsplit.h"
#include "newstar.h"
#include "sptfluxest.h"
#include "starfluxplus.h"
#include "starproxy.h"
#include "starsystem.h"
#include "utilities.h"
#include "whitedwarf.h"
#include "zb_errors.h"
#include "zb_units.h"

namespace zb {

namespace {

// V offered to the confirmation when a command gives none.
constexpr double kVNone = 99.9999;
// Other "none" codes the confirmations skip.
constexpr Fixed4 kNone990 = 990000;
constexpr Fixed4 kNone999 = 999999;

// Messages shared by several commands; a parse failure and a rejected conversion are reported
// differently.
const char* const kParseFailure = "Unable to parse or convert the input!";
const char* const kOutOfBounds = "Cannot estimate, Colours out of bounds.";

// What a row's computation hands to the confirmation.
struct Estimate {
    // A computation sets only the bands it estimates, and every other field keeps its none value.
    // That lets one struct serve both the BVRI and the JHK confirmation.
    double v = kVNone;
    Fixed4 b = kFixedNone;
    Fixed4 rc = kFixedNone;
    Fixed4 ic = kFixedNone;
    Fixed4 j = kFixedNone;
    Fixed4 h = kFixedNone;
    Fixed4 ks = kFixedNone;
};

// Holds references that are valid only for the one RunEstimateCommand call that builds it; text is
// the user's pasted input.
struct Context {
    StarProxy& proxy;
    NewStarBase& star;
    std::string_view text;
};

// How a row's check or computation ended.
struct Outcome {
    // kGo continues to the confirmation, kMessage shows the message and ends with false, and
    // kSilent ends with false showing nothing. A default-made Outcome is kGo.
    enum Kind { kGo, kMessage, kSilent } kind = kGo;
    const char* message = nullptr;
    static Outcome Go() { return {}; }
    static Outcome Say(const char* text) { return {kMessage, text}; }
    static Outcome Quiet() { return {kSilent, nullptr}; }
};

Fixed4 JOf(const NewStarBase& star) {
    const StarFluxPlus* fluxes = star.GetFluxes();
    // A star without a flux record gives the none value, so the transforms receive none rather
    // than a null record.
    return fluxes ? fluxes->J() : kFixedNone;
}

Fixed4 G1Of(const NewStarBase& star) {
    const StarFluxPlus* fluxes = star.GetFluxes();
    return fluxes ? fluxes->G1() : kFixedNone;
}

bool HasGBelow90(const NewStarBase& star) {
    const GaiaDR2Mags* gaia = star.GetGaiaMags();
    // True only when Gaia magnitudes exist and G is known and below 90.
    return gaia && KnownBelow90(gaia->G());
}

// One or two pasted numbers (Vt, then an optional G1); a count outside that is ignored
// silently, a number that does not read is reported.
Outcome ReadVtAndG1(std::string_view text, double& vt, double& g1, bool& hasG1) {
    auto items = SplitOnSpaces(text, 0);
    if (!items || items->empty() || items->size() > 2) return Outcome::Quiet();
    if (!ParseReal((*items)[0], vt)) return Outcome::Say(kParseFailure);
    // When only Vt is given, g1 is left as the caller set it and hasG1 tells the caller to fall
    // back.
    hasG1 = items->size() == 2;
    if (hasG1 && !ParseReal((*items)[1], g1)) return Outcome::Say(kParseFailure);
    return Outcome::Go();
}

// One row of the table: who may run it, what it computes, how it is confirmed.
struct Descriptor {
    EstimateCommand command;
    bool needsOrdinaryStar;        // the handler runs it only on an ordinary star
    const char* noComponent;       // message without a current component; null: silent false
    bool jhk;                      // confirmed as J, H, Ks rather than V, B, Rc, Ic
    // Fills the Estimate and says whether the handler should go on to the confirmation.
    Outcome (*compute)(Context&, Estimate&);
    // Text handed to the confirmation as the source of the accepted values.
    const char* source;
};

// V, Rc and Ic from one pasted magnitude and the star's J (UCAC4, CMC r').
Outcome VRIFromMagnitudeAndJ(Context& c, Estimate& e,
                             bool (*transform)(Fixed4, Fixed4, double&, Fixed4&, Fixed4&)) {
    // Checked before parsing, so a star without fluxes reports the missing J even when the input
    // is also bad.
    if (!c.star.HasFluxes()) return Outcome::Say("J mag missing");
    RealArray values;
    if (!ParseRealList(c.text, 1, values)) return Outcome::Say("Unable to parse the input");
    // Only the first parsed value is used. It goes in fixed-point with the record's J, which may
    // itself be the none value.
    if (!transform(RealToFixed(values[0]), JOf(c.star), e.v, e.rc, e.ic))
        return Outcome::Say("Cannot estimate, Color out of range!");
    return Outcome::Go();
}

Outcome FromUCAC4(Context& c, Estimate& e) { return VRIFromMagnitudeAndJ(c, e, EstimateVRIFromUCAC4AndJ); }

Outcome FromCMC(Context& c, Estimate& e) {
    // Set before the transform and never changed, so the CMC confirmation always offers B as
    // kNone990.
    e.b = kNone990;  // the CMC command passes B as the other none code
    return VRIFromMagnitudeAndJ(c, e, EstimateVRIFromCMCrAndJ);
}

Outcome BVRIFromGaia(Context& c, Estimate& e) {
    if (!HasGBelow90(c.star)) return Outcome::Say("Object does not have enough Gaia Magnitudes!");
    const GaiaDR2Mags* gaia = c.star.GetGaiaMags();
    // White dwarfs use a transform that takes no J; every other star also passes its J.
    const bool ok = c.star.IsWhiteDwarf() ? GaiaToVRIWhiteDwarf(gaia, e.v, e.rc, e.ic)
                                          : GaiaToVRI(gaia, JOf(c.star), e.v, e.rc, e.ic);
    if (!ok) return Outcome::Say("Cannot estimate: Colors/Errors not within range!");
    // A failed B conversion does not fail the command: B becomes kNone990 and V, Rc and Ic are
    // still offered.
    if (!GaiaToB(gaia->G(), gaia->BP(), gaia->RP(), e.b)) e.b = kNone990;
    return Outcome::Go();
}

Outcome JHKFromGaia(Context& c, Estimate& e) {
    const GaiaDR2Mags* gaia = c.star.GetGaiaMags();
    // Stricter than the BVRI check: BP and RP must both be present besides a known G.
    if (!gaia || !gaia->HasBPRP() || !KnownBelow90(gaia->G()))
        return Outcome::Say("Object does not have all Gaia Magnitudes!");
    if (!GaiaToJHK(gaia, c.star.IsWhiteDwarf(), e.j, e.h, e.ks))
        return Outcome::Say("Cannot estimate: Colors not within range!");
    return Outcome::Go();
}

Outcome FromPanSTARRSgri(Context& c, Estimate& e) {
    RealArray values;
    if (!ParseRealList(c.text, 3, values)) return Outcome::Say("Input not in expected format!");
    double b = 0, rc = 0, ic = 0;
    if (!PanStarrsGriToBVRI(values[0], values[1], values[2], b, e.v, rc, ic))
        return Outcome::Say("Cannot estimate, Colors out of range!");
    // The transform returns B, Rc and Ic as reals, which are rounded to hundredths in fixed point
    // here. V is written straight into e.v and is not rounded.
    e.b = RoundToHundredth(RealToFixed(b));
    e.rc = RoundToHundredth(RealToFixed(rc));
    e.ic = RoundToHundredth(RealToFixed(ic));
    return Outcome::Go();
}

Outcome JHKFromPanSTARRS(Context& c, Estimate& e) {
    PanStarrsRizy mags;
    if (!ParsePanStarrsGriz(c.text, mags)) return Outcome::Say("Cannot estimate, magnitudes missing or too bright.");
    const GaiaDR2Mags* gaia = c.star.GetGaiaMags();
    // Without Gaia magnitudes the transform gets the none value for G.
    if (!PanStarrsToJHK(mags, gaia ? gaia->G() : kFixedNone, e.j, e.h, e.ks))
        return Outcome::Say("Cannot estimate, Colors out of range!");
    return Outcome::Go();
}

Outcome VRIFromG1(Context& c, Estimate& e, bool withRP) {
    const GaiaDR2Mags* gaia = c.star.GetGaiaMags();
    const Fixed4 g1 = G1Of(c.star);
    // RP is required only on the withRP path; G1 comes from the flux record, not from the pasted
    // text.
    if (!gaia || !KnownBelow90(g1) || !KnownBelow90(gaia->G()) || (withRP && !KnownBelow90(gaia->RP())))
        return Outcome::Say("Cannot estimate, missing magnitudes.");
    bool ok = false;
    if (withRP) {
        // This path gives no B, so e.b keeps kFixedNone and the confirmation skips it.
        ok = EstimateBVRIFromGG1RP(g1, gaia->G(), gaia->RP(), e.v, e.rc, e.ic);
    } else if (c.star.IsWhiteDwarf()) {
        // White dwarfs use the blue variant of the G and G1 transform.
        ok = EstimateBVRIFromGAndG1Blue(g1, gaia->G(), e.v, e.b, e.rc, e.ic);
    } else {
        ok = EstimateBVRIFromGAndG1(g1, gaia->G(), e.v, e.b, e.rc, e.ic);
    }
    if (!ok) return Outcome::Say(kOutOfBounds);
    return Outcome::Go();
}
Outcome VRIFromG1NoRP(Context& c, Estimate& e) { return VRIFromG1(c, e, false); }
Outcome VRIFromG1WithRP(Context& c, Estimate& e) { return VRIFromG1(c, e, true); }

// G of exactly 90.0 is the none value, so it takes no part.
Outcome RIFromGaiaTycho(Context& c, Estimate& e) {
    // Without G the command ends silently, unlike the other Gaia rows, which report the gap.
    if (!HasGBelow90(c.star)) return Outcome::Quiet();
    double vt = 0, typedG1 = 0;
    bool hasG1 = false;
    if (Outcome read = ReadVtAndG1(c.text, vt, typedG1, hasG1); read.kind != Outcome::kGo) return read;
    // Without a typed G1 or a flux record, the transform gets kRealNone converted to fixed point
    // as its G1.
    Fixed4 g1 = RealToFixed(kRealNone);
    if (hasG1) {
        // A typed G1 is used as given here, whereas BVFromGaiaVt first checks it with KnownUpTo90.
        g1 = RealToFixed(typedG1);
    } else if (c.star.HasFluxes()) {
        g1 = G1Of(c.star);
    }
    if (!EstimateRIFromVtAndG(c.star.GetGaiaMags()->G(), g1, vt, e.rc, e.ic)) return Outcome::Say(kOutOfBounds);
    // B is marked with the skip code only after Rc and Ic were estimated.
    e.b = kNone999;
    return Outcome::Go();
}

Outcome BVFromGaiaVt(Context& c, Estimate& e) {
    if (!HasGBelow90(c.star)) return Outcome::Quiet();
    double vt = 0, typedG1 = 0;
    bool hasG1 = false;
    if (Outcome read = ReadVtAndG1(c.text, vt, typedG1, hasG1); read.kind != Outcome::kGo) return read;
    Fixed4 g1 = kFixedNone;
    // A typed G1 above 90 is passed over in favour of the record's G1, or none when there is no
    // flux record.
    if (hasG1 && KnownUpTo90(typedG1)) {
        g1 = RealToFixed(typedG1);
    } else if (c.star.HasFluxes()) {
        g1 = G1Of(c.star);
    }
    if (!EstimateVFromVtAndG(c.star.GetGaiaMags()->G(), g1, vt, e.v, e.b)) return Outcome::Say(kOutOfBounds);
    return Outcome::Go();
}

Outcome FromSkyMapper(Context& c, Estimate& e) {
    // Parsing and conversion happen in one call, so any failure, including a colour out of range,
    // is reported as a parse failure.
    if (!SkyMapperToVRI(c.text, JOf(c.star), e.v, e.rc, e.ic)) return Outcome::Say(kParseFailure);
    e.b = kNone999;
    return Outcome::Go();
}

// RunEstimateCommand looks rows up by command, so order does not matter. Rows with
// needsOrdinaryStar true assert that the current component is an ordinary star.
constexpr std::array<Descriptor, 11> kTable{{
    {EstimateCommand::kUCAC4, true, nullptr, false, FromUCAC4, "estimated from UCAC4+J"},
    {EstimateCommand::kCMC, true, nullptr, false, FromCMC, "estimated from CMC r\u2019 and 2MASS J."},
    {EstimateCommand::kBVRIFromGaia, false, "No Star to estimate!", false, BVRIFromGaia,
     "estimated from Gaia DR2 magnitudes."},
    {EstimateCommand::kJHKFromGaia, false, "No Star to estimate!", true, JHKFromGaia,
     "estimated from Gaia DR2 magnitudes."},
    {EstimateCommand::kPanSTARRSgri, false, nullptr, false, FromPanSTARRSgri, "estimated from Pan-STARRS gri"},
    {EstimateCommand::kJHKFromPanSTARRS, false, "Nothing to estimate!", true, JHKFromPanSTARRS,
     "estimated from Pan-STARRS."},
    {EstimateCommand::kVRIFromGaiaG1, false, nullptr, false, VRIFromG1NoRP, "Estimated used G+G1."},
    {EstimateCommand::kVRIFromGaiaG1RP, false, nullptr, false, VRIFromG1WithRP, "Estimated used G+G1+RP."},
    {EstimateCommand::kRIFromGaiaTycho, true, nullptr, false, RIFromGaiaTycho, "Estimated using Vt and G/G1."},
    {EstimateCommand::kBVFromGaiaVt, true, nullptr, false, BVFromGaiaVt, "Estimated from Tycho Vt and GAIA G"},
    {EstimateCommand::kSkyMapper, true, nullptr, false, FromSkyMapper, "Estimated from Skymapper griz/2MASS J"},
}};

// A converted magnitude as the photometry record keeps it (0.001; none when out of range), so
// that the question shows, and the star holds, what the file will.
Fixed4 AsKept(Fixed4 magnitude) {
    Fixed4 kept = kFixedNone;
    StarFluxPlus::CheckedMagnitude(magnitude, kept);
    return kept;
}

std::string Three(double value) { return FormatReal(value, 3); }
// Both overloads print three decimals; the fixed-point one converts to a real first.
std::string Three(Fixed4 value) { return FormatReal(FixedToReal(value), 3); }

StarInfo& OrdinaryStar(StarProxy& proxy) {
    StarInfo* star = proxy.CurrentStarAsStar();
    // The commands that call this require an ordinary star as the current component, and the
    // assert enforces that precondition.
    ZB_ASSERT(star != nullptr);
    return *star;
}

}  // namespace

// Finds the command's row, runs its compute function on the current component, and returns what
// the confirmation returns. It returns false on a missing component or any outcome other than kGo.
bool RunEstimateCommand(EstimateCommand command, StarProxy& proxy, Prompter& prompter, std::string_view text) {
    const Descriptor* row = nullptr;
    for (const Descriptor& d : kTable) {
        // The loop has no break, so with duplicate commands the last row wins; a command absent
        // from the table fails the assert.
        if (d.command == command) row = &d;
    }
    ZB_ASSERT(row != nullptr);
    // The result is discarded; the call is made only for its assertion.
    if (row->needsOrdinaryStar) OrdinaryStar(proxy);
    NewStarBase* star = proxy.CurrentStar();
    if (!star) {
        // A row with a null noComponent message ends silently here.
        if (row->noComponent) prompter.Inform(row->noComponent);
        return false;
    }
    Context context{proxy, *star, text};
    Estimate estimate;
    const Outcome outcome = row->compute(context, estimate);
    if (outcome.kind == Outcome::kMessage) prompter.Inform(outcome.message);
    if (outcome.kind != Outcome::kGo) return false;
    // JHK rows confirm J, H and Ks only; every other row confirms V, B, Rc and Ic with its source
    // text.
    if (row->jhk) return proxy.ConfirmJHKEstimates(prompter, estimate.j, estimate.h, estimate.ks, row->source);
    return proxy.ConfirmBVRIEstimates(prompter, estimate.v, estimate.b, estimate.rc, estimate.ic, row->source);
}

bool EnterAPASSMagnitudes(StarProxy& proxy, Prompter& prompter, std::string_view text) {
    StarInfo& star = OrdinaryStar(proxy);
    double v = kRealNone, vError = 0;
    Fixed4 b = kFixedNone, bError = 0, rc = kFixedNone, ic = kFixedNone;
    // The APASS conversion also uses the record's J and returns V and B with their errors.
    if (!ConvertAPASSMagnitudes(text, JOf(star), v, vError, b, bError, rc, ic)) {
        prompter.Inform(kParseFailure);
        return false;
    }
    // Bringing B, Rc and Ic to their kept form before the question means the user sees what will
    // be stored.
    b = AsKept(b);
    StarFluxPlus::CheckedMagnitudeError(bError, bError);
    rc = AsKept(rc);
    ic = AsKept(ic);
    const std::string question = "The values are :\r\nV : " + Three(v) + "\u00b1" + Three(vError) + "\r\nB : " +
                                 Three(b) + "\u00b1" + Three(bError) + "\r\nRc estimate : " + Three(rc) +
                                 "\r\nIc estimate : " + Three(ic) + "\r\nDo you want to use these magnitudes?";
    if (!prompter.AskYesNo(question)) return false;
    // The lambda ignores its argument and writes through the captured star, which is the proxy's
    // current component.
    proxy.EditPhotometry([&](NewStarBase&) {
        StarFluxPlus& fluxes = star.FluxesOrCreate();
        // A band the conversion left without a value keeps what the record held.
        if (KnownBelow90(b)) {
            fluxes.SetB(b);
            fluxes.SetBError(bError);
        }
        // V is always written, even when B, Rc or Ic are left as they were.
        star.SetVisualMagnitude(v);
        if (KnownBelow90(rc)) fluxes.SetRc(rc);
        if (KnownBelow90(ic)) fluxes.SetIc(ic);
    });
    // The note is added only once; the leading space separates it from any text already in the
    // notes.
    if (!star.NotesContain("BVRI converted/used from APASS.")) star.AddToNotes(" BVRI converted/used from APASS.", false);
    return true;
}

bool EnterSDSSMagnitudes(StarProxy& proxy, Prompter& prompter, std::string_view text) {
    StarInfo& star = OrdinaryStar(proxy);
    double v = kRealNone;
    Fixed4 b = kFixedNone, rc = kFixedNone, ic = kFixedNone;
    // Unlike APASS, every band is written after a yes, including none values, and the B error is
    // reset to 0.
    if (!ParseSdssAndConvert(text, b, v, rc, ic)) {
        prompter.Inform(kParseFailure);
        return false;
    }
    b = AsKept(b);
    rc = AsKept(rc);
    ic = AsKept(ic);
    const std::string question = "The values are :\r\nV estimate : " + Three(v) + "\r\nB estimate : " + Three(b) +
                                 "\r\nRc estimate : " + Three(rc) + "\r\nIc estimate : " + Three(ic) +
                                 "\r\nDo you want to use these magnitudes?";
    if (!prompter.AskYesNo(question)) return false;
    proxy.EditPhotometry([&](NewStarBase&) {
        StarFluxPlus& fluxes = star.FluxesOrCreate();
        fluxes.SetB(b);
        fluxes.SetBError(0);
        star.SetVisualMagnitude(v);
        fluxes.SetRc(rc);
        fluxes.SetIc(ic);
    });
    if (!star.NotesContain("BVRI converted from SDSS magnitudes."))
        star.AddToNotes(" BVRI converted from SDSS magnitudes.", false);
    return true;
}

bool EnterTycho2Magnitudes(StarProxy& proxy, Prompter& prompter, std::string_view text) {
    StarInfo& star = OrdinaryStar(proxy);
    double v = kRealNone;
    Fixed4 b = kFixedNone;
    // Tycho-2 gives only V and B; Rc and Ic in the record are untouched.
    if (!TychoToBV(text, v, b)) {
        prompter.Inform(kParseFailure);
        return false;
    }
    b = AsKept(b);
    const std::string question = "The values are :\r\nV estimate : " + Three(v) + "\r\nB estimate : " + Three(b) +
                                 "\r\nDo you want to use these magnitudes?";
    if (!prompter.AskYesNo(question)) return false;
    proxy.EditPhotometry([&](NewStarBase&) {
        StarFluxPlus& fluxes = star.FluxesOrCreate();
        fluxes.SetB(b);
        fluxes.SetBError(0);
        star.SetVisualMagnitude(v);
    });
    if (!star.NotesContain("BV converted from Tycho-2.")) star.AddToNotes(" BV converted from Tycho-2.", false);
    return true;
}

bool GuessVFromGaiaG(StarProxy& proxy, Prompter& prompter) {
    StarInfo* star = proxy.CurrentStarAsStar();
    if (!star) {
        prompter.Inform("No Star to estimate!");
        return false;
    }
    if (!HasGBelow90(*star)) {
        prompter.Inform("Star does not have Gaia G");
        return false;
    }
    const Fixed4 g = star->GetGaiaMags()->G();
    double vMinusG = 0;
    // The estimate is V minus G, worked out from G and the current parallax.
    if (!EstimateVFromGaiaG(g, proxy.CurrentParallax(), vMinusG)) {
        prompter.Inform("Cannot estimate: G not within range!");
        return false;
    }
    // For example, G of 12.0000 and a V minus G of 0.25 give a V of 12.25.
    const double v = FixedToReal(g) + vMinusG;
    if (!prompter.AskYesNo("V guess is: " + Trim(Three(v)) + "\r\nDo you want to use this value?")) return false;
    proxy.EditPhotometry([&](NewStarBase&) { star->SetVisualMagnitude(v); });
    return true;
}

bool EstimateWhiteDwarfTEff(StarProxy& proxy, Prompter& prompter, int kind) {
    // Kind 1 uses G, BP and RP; 2 uses G and RP; 3 uses G and the record's G1; 4 uses G and BP.
    // Any other kind returns false with no message.
    if (kind < 1 || kind > 4) return false;
    NewStarBase* star = proxy.CurrentStar();
    if (!star) return false;
    const GaiaDR2Mags* gaia = star->GetGaiaMags();
    // A G error of 250 or more counts as missing G, just as an unknown G does.
    if (!gaia || !KnownBelow90(gaia->G()) || gaia->GError() >= 250) {
        prompter.Inform("Cannot estimate, missing G");
        return false;
    }
    bool have = false;
    switch (kind) {
        case 1: have = gaia->HasBPRP(); break;
        // RP and BP need an error below 500 to be used.
        case 2: have = KnownBelow90(gaia->RP()) && gaia->RPError() < 500; break;
        case 3: have = KnownBelow90(G1Of(*star)); break;
        default: have = KnownBelow90(gaia->BP()) && gaia->BPError() < 500; break;
    }
    if (!have) {
        prompter.Inform("Cannot estimate, missing magnitudes.");
        return false;
    }
    std::int32_t teff = 0;
    bool ok = false;
    switch (kind) {
        // Each case here must match the availability check above, so that the magnitudes it reads
        // are known.
        case 1: ok = EstimateWDTeffFromGBPRP(gaia->G(), gaia->BP(), gaia->RP(), teff); break;
        case 2: ok = EstimateWDTeffFromGRP(gaia->G(), gaia->RP(), teff); break;
        case 3: ok = EstimateWDTeffFromGAndRecord(gaia->G(), G1Of(*star), teff); break;
        default: ok = EstimateWDTeffFromGBP(gaia->G(), gaia->BP(), teff); break;
    }
    if (!ok) {
        prompter.Inform(kOutOfBounds);
        return false;
    }
    if (!prompter.AskYesNo("TEff guess is: " + std::to_string(teff) + "K\r\nDo you want to use this value?"))
        return false;
    // An estimate, no catalogue's value: no source note stays beside it.
    proxy.EditPhotometry([&](NewStarBase& edited) { edited.FluxesOrCreate().SetTeffFromSource(teff, std::string()); });
    return true;
}

// Returns false silently when there is no ordinary star or the guesser cannot set up or guess;
// changed is true only when the user accepts a recommended type.
bool GuessSpectralType(StarProxy& proxy, Prompter& prompter, const BusyCursorControl& cursor, bool& changed) {
    changed = false;
    StarInfo* star = proxy.CurrentStarAsStar();
    if (!star) return false;
    struct Busy {
        const BusyCursorControl& c;
        bool on = false;
        void Start() { if (c.busy) c.busy(); on = true; }
        void Stop() { if (on && c.normal) c.normal(); on = false; }
        // The destructor restores the normal cursor on every return path, including the early
        // false returns.
        ~Busy() { Stop(); }
    } busy{cursor};
    busy.Start();

    const double parallax = proxy.CurrentParallax();
    const double v = star->GetVisualMagnitude();
    SpecTypeGuesser guesser;
    if (!guesser.Setup(parallax, v, star->GetFluxes(), star->GetGaiaMags())) return false;
    if (!guesser.Guess(star->GetSpectralType(), star->IsYoung())) return false;

    // Stays 99.0 when there is no estimator, V is unknown, or the table has no absolute V for the
    // class and subtype.
    double difference = 99.0;
    std::string parallaxText;
    const EstimationParser* estimator = EstimatorOf(*star, false);
    if (estimator && KnownBelow90(v)) {
        double tableV = 0;
        if (AbsMagForSpectralType(estimator->SpectralClass(), estimator->Subtype(), tableV))
            difference = estimator->AbsoluteV() - tableV;
        SpectroscopicParallaxText(star->GetSpectralType(), v, parallaxText);
    }
    std::string report = guesser.ReportText(parallaxText, difference);
    if (guesser.HasRecommendation()) {
        report += "\r\n\r\nDo you want to use this Spectral Type?";
        // The cursor is made normal before either prompt, so the user answers under a normal
        // cursor.
        busy.Stop();
        if (prompter.AskYesNo(report)) {
            // The type is set through the system by star index rather than on the StarInfo
            // pointer.
            proxy.System()->SetStarSpectralType(proxy.StarIndex(), guesser.RecommendedType());
            changed = true;
        }
    } else {
        busy.Stop();
        prompter.Inform(Trim(report));
    }
    return true;
}

EstimateItemStates EstimateItemStatesOf(const StarProxy& proxy) {
    const StarSystem* system = proxy.System();
    const NewStarBase* star = proxy.CurrentStar();
    const GaiaDR2Mags* gaia = star != nullptr ? star->GetGaiaMags() : nullptr;
    // Items are selectable only when a system exists and its ID is above kSunID.
    return EstimateItemStatesFrom(system != nullptr && system->GetID() > StarSystem::kSunID, star != nullptr,
                                  star != nullptr && star->IsBrownDwarf(), gaia != nullptr && KnownBelow90(gaia->G()));
}

EstimateItemStates EstimateItemStatesFrom(bool selectable, bool hasComponent, bool brownDwarf, bool gaiaG) {
    // For example, a brown dwarf with a known G enables only sdss and uFromGaia, and with no
    // component only sdss is enabled.
    const bool ordinaryStar = hasComponent && !brownDwarf;
    EstimateItemStates states;
    states.sdss = selectable;
    states.apass = selectable && ordinaryStar;
    states.tycho2 = selectable && ordinaryStar;
    states.fluxEstimates = selectable && ordinaryStar;
    states.uFromGaia = selectable && hasComponent && gaiaG;
    return states;
}

bool SplitGMagnitude(StarProxy& proxy) {
    // A missing system or a star index below 1 returns false without splitting.
    if (!proxy.System() || proxy.StarIndex() < 1) return false;
    return SplitMagnitudesByGaiaG(*proxy.System(), proxy.StarIndex());
}

}  // namespace zb
