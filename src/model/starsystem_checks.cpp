// The read-only questions the list's searches, filters and checks ask of one system, and the
// short texts that describe a system or a component in reports and pickers.
#include <cmath>
#include <vector>

#include "df_strings.h"
#include "starsystem.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Each line of the report texts built below ends with a carriage return and a line feed.
constexpr std::string_view kLineEnd = "\r\n";

// Gives back null for a brown dwarf and otherwise treats the component as a StarInfo, so callers
// test the pointer before reading star-only fields such as the visual magnitude.
const StarInfo* AsStar(const NewStarBase& component) {
    return component.IsBrownDwarf() ? nullptr : static_cast<const StarInfo*>(&component);
}

// Gives false when the first name set is null; otherwise the test is SharesIDWith, which receives
// the second set as it is, null or not.
bool Shares(const StarNames* a, const StarNames* b) { return a != nullptr && a->SharesIDWith(b); }

}  // namespace

// ---- Searches --------------------------------------------------------------------------

bool StarSystem::MatchesName(std::string_view text, int& component) const {
    // Builds one NameQuery from the text and hands it to the overload below, which uses both its
    // raw and its folded form.
    return MatchesName(NameQuery(text), component);
}

// The out parameter is -1 on no match, 0 for a system-level name and n (counted from 1) for the
// nth component. Checks run from system names to each component to the other system names, and the
// first hit wins. For example, if only component B's name set matches in an A/B system, component
// becomes 2.
bool StarSystem::MatchesName(const NameQuery& query, int& component) const {
    component = -1;
    const std::string_view text = query.Text();
    // The Sun is never found by name; an empty text would equal every empty name.
    if (IsSun() || text.empty()) return false;
    if (const StarNames* names = GetNames(); names && names->MatchesName(query, constellation_)) {
        component = 0;
        return true;
    }
    // n counts from 1 to match the value reported in component, so the vector is indexed with n -
    // 1.
    for (int n = 1; n <= StarCount(); ++n) {
        const StarNames* own = stars_[n - 1]->GetNames();
        if (own && own->MatchesName(query, constellation_)) {
            component = n;
            return true;
        }
    }
    // The main name and the variable star name must equal the raw text exactly, while additional,
    // Bayer and Flamsteed names only need to contain the folded text. Any of these reports
    // component 0.
    const std::u32string& folded = query.Folded();
    if (mainName_ == text || ContainsFoldedUtf8(additionalNames_, folded) || VariableStarName() == text ||
        ContainsFoldedUtf8(BayerName(), folded) || ContainsFoldedUtf8(FlamsteedName(), folded)) {
        component = 0;
        return true;
    }
    return false;
}

// Makes a case-sensitive substring test on each component's spectral type, so "M4" matches
// "M4.5Ve". An empty text would be found at position 0 of every type, hence the early false.
bool StarSystem::HasSpectralType(std::string_view text) const {
    if (text.empty()) return false;
    for (const auto& star : stars_) {
        if (star->GetSpectralType().find(text) != std::string::npos) return true;
    }
    return false;
}

// Folds the text once, so the system notes and every component's notes are searched with the same
// folded form.
bool StarSystem::AnyNotesContain(std::string_view text) const { return AnyNotesContain(FoldedTextUtf8(text)); }

bool StarSystem::AnyNotesContain(const std::u32string& foldedText) const {
    if (ContainsFoldedUtf8(Notes(), foldedText)) return true;
    for (const auto& star : stars_) {
        if (ContainsFoldedUtf8(star->Notes(), foldedText)) return true;
    }
    return false;
}

bool StarSystem::ParallaxSourceContains(std::string_view text) const {
    return ParallaxSourceContains(FoldedTextUtf8(text));
}

bool StarSystem::ParallaxSourceContains(const std::u32string& foldedText) const {
    // The Sun and systems without a location have no parallax source to search.
    if (IsSun() || !HasLocation()) return false;
    return ContainsFoldedUtf8(GetLocation()->ParallaxSource(), foldedText);
}

// ---- Pair tests and report texts --------------------------------------------------------

bool StarSystem::SharesCatalogID(const StarSystem* other) const {
    if (other == nullptr) return false;
    // Tries four pairings in turn: system with system, the other system with each own component,
    // this system with each of the other's components, then every own component with every other
    // component. The first shared ID returns true.
    const StarNames* mine = GetNames();
    const StarNames* theirs = other->GetNames();
    if (Shares(mine, theirs)) return true;
    for (const auto& star : stars_) {
        if (Shares(theirs, star->GetNames())) return true;
    }
    for (const auto& star : other->stars_) {
        if (Shares(mine, star->GetNames())) return true;
    }
    for (const auto& star : stars_) {
        const StarNames* own = star->GetNames();
        // A null own set is skipped, since Shares would reject each pairing with it anyway.
        if (own == nullptr) continue;
        for (const auto& otherStar : other->stars_) {
            if (Shares(own, otherStar->GetNames())) return true;
        }
    }
    return false;
}

std::string StarSystem::DuplicateIDText() const {
    // The Sun has neither position nor name set to report.
    if (IsSun() || !HasLocation()) return {};
    const int count = StarCount();
    // The header is the id, the display name, then the count followed by Component, with an s
    // added when there are several. For example, id 12 with 3 components gives "System 12 ; <name>
    // : 3Components".
    std::string text = "System " + FormatInt(id_) + " ; " + DisplayName() + " : " + FormatInt(count) + "Component";
    if (count > 1) text += 's';
    text += " , Parallax " + FormatReal(GetLocation()->GetParallax(), 3) + " mas";
    text += kLineEnd;
    text += "IDs : ";
    if (const StarNames* names = GetNames()) text += names->IDsText();
    text += kLineEnd;
    // A single-component system gets no per-component lines; only the IDs line of the system's
    // names is written.
    if (count > 1) {
        for (int n = 1; n <= count; ++n) {
            text += " Component " + FormatInt(n) + " : ";
            if (const StarNames* own = stars_[n - 1]->GetNames()) text += own->IDsText();
            text += kLineEnd;
        }
    }
    return text;
}

bool StarSystem::CommonProperMotion(const StarSystem* other, double maxSeparation, double maxAngleDifference,
                                    double percentTolerance, double absoluteTolerance) const {
    // Also false when this system's id is below 2 or both systems share one id. The four
    // tolerances go unchanged to ProperMotionMatches.
    if (!HasLocation() || id_ < 2 || other == nullptr || !other->HasLocation() || other->id_ == id_) return false;
    return GetLocation()->ProperMotionMatches(other->GetLocation(), maxSeparation, maxAngleDifference,
                                              percentTolerance, absoluteTolerance);
}

std::string StarSystem::ProperMotionMatchText() const {
    if (IsSun() || !HasLocation()) return {};
    const Location& at = *GetLocation();
    // Builds three CR LF-ended lines: a header with id, name and component count, then position
    // with parallax and its ± error, then proper motion with its angle in degrees.
    std::string text = "System " + FormatInt(id_) + " ; " + DisplayName() + " : " + FormatInt(StarCount());
    text += kLineEnd;
    text += "RA: " + at.GetRAText() + "Dec: " + at.GetDecText() + " | Parallax: " + at.ParallaxText(2, false) +
            "\u00B1" + at.ParallaxErrorText(2, false) + " mas";
    text += kLineEnd;
    text += "Proper Motion: " + at.ProperMotionText(2) + "mas/yr at " + at.PMAngleText(1, false) + "\u00B0";
    text += kLineEnd;
    return text;
}

// ---- Summaries -------------------------------------------------------------------------

std::string StarSystem::StarSummaryLine(int n) const {
    // n counts from 1 and must name an existing component.
    ZB_ASSERT(n >= 1 && n <= StarCount());
    const NewStarBase& star = *stars_[n - 1];
    // Writes the name, the component letter only in multi-star systems, the spectral type, then
    // the star kind or "Brown Dwarf". The V magnitude is added only when KnownBelow90 accepts it.
    // StarKind() must be a valid index into StarKinds.
    std::string text = DisplayName();
    if (HasSeveralStars()) text += " " + star.GetComponent();
    text += " | " + star.GetSpectralType() + " | ";
    if (const StarInfo* info = AsStar(star)) {
        text += StarKinds[static_cast<std::size_t>(star.StarKind())];
        if (KnownBelow90(info->GetVisualMagnitude())) text += " | V:" + FormatReal(info->GetVisualMagnitude(), 2);
    } else {
        text += "Brown Dwarf";
    }
    return text;
}

std::string StarSystem::StarPositionSummary(int n) const {
    ZB_ASSERT(n >= 1 && n <= StarCount());
    if (IsSun() || !HasLocation()) return {};
    const NewStarBase& star = *stars_[n - 1];
    std::string text;
    // A multi-star system uses the component's own names and a single one uses the system's. If
    // the chosen set is missing, the text starts with "SYSN: " and falls back to the system's set,
    // if there is one.
    const StarNames* names = HasSeveralStars() ? star.GetNames() : GetNames();
    if (names == nullptr) {
        text = "SYSN: ";
        names = GetNames();
    }
    if (names != nullptr) text += names->PriorityIDsText(100);
    text += kLineEnd;
    // Component 1 and any component without its own location report the system location; other
    // components report their own.
    const Location& at = (n == 1 || !star.HasLocation()) ? *GetLocation() : *star.GetLocation();
    text += "RA: " + FormatReal(at.RADegrees(), 5) + "\u00B0, Dec: " + FormatReal(at.DecDegrees(), 5) + "\u00B0";
    text += kLineEnd;
    text += "Pllx: " + at.ParallaxText(3, false) + "\u00B1" + at.ParallaxErrorText(3, false);
    text += kLineEnd;
    text += "Proper Motion: " + at.ProperMotionText(2) + " at " + at.PMAngleText(1, false) + "\u00B0";
    return text;
}

// ---- Filter predicates -----------------------------------------------------------------

bool StarSystem::HasUnknownSpectra() const {
    // A StarKind of 0 counts as unknown. So does a star, never a brown dwarf, whose estimator
    // exists but did not parse.
    for (const auto& star : stars_) {
        if (star->StarKind() == 0) return true;
        const StarInfo* info = AsStar(*star);
        const StarEstimates* estimator = info ? info->GetEstimator(false) : nullptr;
        if (estimator && !estimator->Parsed()) return true;
    }
    return false;
}

// Brown dwarfs are skipped. A star lacking V is a problem, and a star without an estimator passes.
bool StarSystem::HasLuminosityProblems() const {
    for (const auto& star : stars_) {
        const StarInfo* info = AsStar(*star);
        if (info == nullptr) continue;
        if (!info->HasVisualMagnitude()) return true;
        // A V luminosity of almost exactly 1 usually means a placeholder V.
        const StarEstimates* estimator = info->GetEstimator(false);
        if (estimator == nullptr) continue;
        const double luminosity = estimator->VLuminosity();
        if (luminosity >= 0.99 && luminosity <= 1.01) return true;
    }
    return false;
}

bool StarSystem::HasUnresolvedBinary() const {
    for (const auto& star : stars_) {
        // A component whose minimum star count is above 1 stands for more than one star.
        if (star->MinStarCount() > 1) return true;
    }
    return false;
}

bool StarSystem::HasUnknownMassBrownDwarf() const {
    for (const auto& star : stars_) {
        // The cast holds because IsBrownDwarf is tested first on the same component.
        if (star->IsBrownDwarf() && static_cast<const BrownDwarfInfo&>(*star).IsMassZero()) return true;
    }
    return false;
}

bool StarSystem::HasZeroRadialVelocity() const {
    // The Sun always counts as having zero radial velocity. A system without a location counts as
    // not having it, and the comparison with 0.0 is exact.
    if (IsSun()) return true;
    return HasLocation() && GetLocation()->GetRadialVelocity() == 0.0;
}

bool StarSystem::HasLargeRadialVelocity() const {
    // The Sun is also reported here. The limit is on the absolute value and is strict, so -200 is
    // large while 150 is not.
    if (IsSun()) return true;
    return HasLocation() && std::fabs(GetLocation()->GetRadialVelocity()) > 150.0;
}

bool StarSystem::IsParallaxUncertain() const {
    return !IsSun() && HasLocation() && GetLocation()->IsUncertain();
}

bool StarSystem::HasDifferingEpochs() const {
    if (!HasSeveralStars() || !HasLocation()) return false;
    const Epoch epoch = GetLocation()->GetEpoch();
    // Index 0 is skipped because component 1 uses the system location. Only components with a
    // location of their own are compared with the system epoch.
    for (std::size_t i = 1; i < stars_.size(); ++i) {
        const Location* own = stars_[i]->GetLocation();
        if (own && own->GetEpoch() != epoch) return true;
    }
    return false;
}

bool StarSystem::HasInternalIDDuplicates() const {
    if (!HasSeveralStars()) return false;
    // Each component's names are checked against the system's names, then against each later
    // component. This way every unordered pair is tested once.
    for (std::size_t i = 0; i < stars_.size(); ++i) {
        const StarNames* own = stars_[i]->GetNames();
        if (own == nullptr) continue;
        if (Shares(GetNames(), own)) return true;
        for (std::size_t j = i + 1; j < stars_.size(); ++j) {
            if (Shares(own, stars_[j]->GetNames())) return true;
        }
    }
    return false;
}

bool StarSystem::HasLargeInternalDistance(double distance) const {
    if (NoStarHasLocation() || !HasLocation()) return false;
    const Location* system = GetLocation();
    std::vector<const Location*> own;
    // Every component after the first is measured from the system location, and each location
    // found is kept for the pairwise pass.
    for (std::size_t i = 1; i < stars_.size(); ++i) {
        if (const Location* at = stars_[i]->GetLocation()) {
            if (at->DistanceTo(system, -1) > distance) return true;
            own.push_back(at);
        }
    }
    // With fewer than three components, at most one location was collected, so no pair is left to
    // compare.
    if (stars_.size() < 3) return false;
    for (std::size_t i = 0; i < own.size(); ++i) {
        for (std::size_t j = i + 1; j < own.size(); ++j) {
            if (own[i]->DistanceTo(own[j], -1) > distance) return true;
        }
    }
    return false;
}

bool StarSystem::IsCloseTo(const Location* reference, double distance, int year) const {
    // A negative year means the current distance; any other year asks for the distance at that
    // year, in light years.
    const auto fromSun = [year](const Location& at) {
        return year < 0 ? at.Distance(DistanceUnit::LightYears) : at.DistanceAtYear(DistanceUnit::LightYears, year);
    };
    double between = 0.0;
    // For the Sun, the distance is the reference's own distance from the Sun, or 0 without a
    // reference. Other systems measure to the reference, or from the Sun when it is null.
    if (IsSun()) {
        if (reference != nullptr) between = fromSun(*reference);
    } else {
        if (!HasLocation()) return false;
        between = reference ? GetLocation()->DistanceTo(reference, year) : fromSun(*GetLocation());
    }
    // The limit is inclusive.
    return between <= distance;
}

bool StarSystem::HasFewCatalogNames(int count) const {
    const StarNames* names = GetNames();
    // A system with no name set counts as having few catalogue names.
    return names == nullptr || names->IDCount() <= count;
}

}  // namespace zb
