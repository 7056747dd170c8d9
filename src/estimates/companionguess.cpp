/*
 * Guesses the unseen companion of a star that stands for two or more, and adjusts the primary's
 * estimator for it. GuessComponentEstimator picks the path: a white-dwarf marker gives a fixed
 * white dwarf; otherwise it needs the primary's estimator and a positive parallax. With a known
 * fainter magnitude the companion comes from that member's absolute V; without one it comes from
 * the primary's V luminosity beyond its type. Both paths first require a dwarf primary and fall
 * back to an M5 or M9 default. The primary's pair marker is stripped after either path.
 */
#include "companionguess.h"

#include <algorithm>
#include <string>

#include "estbasics.h"
#include "newstar.h"
#include "sptfluxest.h"

namespace zb {

namespace {

// Index of "White Dwarf Companion" among the binary-status labels.
constexpr int kWhiteDwarfCompanionArity = 6;
// Below this excess V luminosity (solar units) the primary alone explains its light.
constexpr double kLeastExcessLuminosity = 1.7e-6;
// Upper bound on the factor passed to ScalePrimary: a primary three times as bright as its type is
// still scaled by 1.9.
constexpr double kLargestPrimaryScale = 1.9;
// Entries of the M half-subtype absolute V table: M5 and M9.
constexpr std::size_t kM5 = 10;
constexpr std::size_t kM9 = 18;

// Every companion is a fresh estimator set from an absolute V, a type text and an atmosphere flag.
std::unique_ptr<EstimationParser> CompanionAt(double absV, const std::string& type, std::uint8_t atmosphere) {
    auto companion = std::make_unique<EstimationParser>();
    companion->SetFromAbsoluteV(absV, type, false, atmosphere);
    return companion;
}

}  // namespace

std::unique_ptr<EstimationParser> WhiteDwarfCompanion() { return CompanionAt(13.44, "DA7??", 1); }

std::unique_ptr<EstimationParser> DefaultMDwarfCompanion(bool late) {
    // The late default (M9) is chosen by callers whose primary is itself of class M.
    return late ? CompanionAt(MAbsVTable[kM9], "M9V??", 0) : CompanionAt(MAbsVTable[kM5], "M5V??", 0);
}

bool CheckDwarfPrimary(const EstimationParser& primary, std::unique_ptr<EstimationParser>& companion) {
    if (primary.Parsed() && primary.LumClassCode() == kLumV) return true;
    companion = DefaultMDwarfCompanion(false);
    return false;
}

bool FainterMemberCompanion(EstimationParser& primary, double fainterV, double parallaxMas,
                            std::unique_ptr<EstimationParser>& companion) {
    if (!CheckDwarfPrimary(primary, companion)) return false;
    // No distance, no absolute magnitude for the fainter member.
    if (!(parallaxMas > 0.0)) {
        companion = DefaultMDwarfCompanion(false);
        return false;
    }
    const double absV = AbsMagFromParallax(fainterV, parallaxMas);
    std::string type;
    // When no type matches the absolute V, the default is used, but the fainter member's light is
    // still taken out of the primary below.
    if (SpectralTypeFromAbsV(absV, type)) {
        companion = CompanionAt(absV, type + "?", 0);
    } else {
        companion = DefaultMDwarfCompanion(primary.SpectralClass() == 'M');
    }
    // Runs after the companion is built, so the companion sees the unadjusted primary only through
    // its own inputs.
    primary.SubtractCompanion(fainterV, parallaxMas, true);
    return true;
}

bool ExcessLuminosityCompanion(EstimationParser& primary, std::unique_ptr<EstimationParser>& companion) {
    if (!CheckDwarfPrimary(primary, companion)) return false;
    const bool late = primary.SpectralClass() == 'M';
    double typeLuminosity = 0.0;
    const double vLuminosity = primary.VLuminosity();
    // The negated comparison also rejects a NaN difference. Example: V luminosity 1.0 against 0.6
    // for the type gives an excess of 0.4, above the 1.7e-6 minimum.
    if (!VLuminosityForSpectralType(primary.SpectralClass(), primary.Subtype(), typeLuminosity) ||
        !(vLuminosity - typeLuminosity >= kLeastExcessLuminosity)) {
        companion = DefaultMDwarfCompanion(late);
        return false;
    }
    const double excess = vLuminosity - typeLuminosity;
    // Continuing the example, the ratio 1.0 / 0.6 = 1.67 is below 1.9 and is used as is. Scaling
    // happens before the type lookup, so a failed lookup still leaves the primary scaled.
    primary.ScalePrimary(std::min(vLuminosity / typeLuminosity, kLargestPrimaryScale));
    std::string type;
    if (SpectralTypeFromVLuminosity(excess, type)) {
        companion = CompanionAt(AbsVFromLuminosity(excess), type + "?", 0);
        return true;
    }
    companion = DefaultMDwarfCompanion(late);
    return false;
}

bool GuessComponentEstimator(StarInfo* star, bool averaged, double parallaxMas,
                             std::unique_ptr<EstimationParser>& companion) {
    // Cleared first so that a single-star or null input returns false with no companion at all.
    companion.reset();
    if (star == nullptr || star->MinStarCount() <= 1) return false;
    // This path returns before StripPairMarker and never touches the primary.
    if (star->GetArityIndex() == kWhiteDwarfCompanionArity) {
        companion = WhiteDwarfCompanion();
        return true;
    }
    auto* primary = dynamic_cast<EstimationParser*>(star->GetEstimator(averaged));
    if (primary == nullptr || !(parallaxMas > 0.0)) {
        companion = DefaultMDwarfCompanion(false);
        return false;
    }
    const bool result = star->HasFainterMagnitude()
                            ? FainterMemberCompanion(*primary, star->GetFainterMagnitude(), parallaxMas, companion)
                            : ExcessLuminosityCompanion(*primary, companion);
    // Runs whether the chosen path succeeded or fell back to a default.
    primary->StripPairMarker();
    return result;
}

}  // namespace zb
