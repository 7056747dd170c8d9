/*
 * Moves data from SIMBAD pages and TGAS rows into a StarSystem, and ties the system's "Hip"/"Tyc"
 * identifiers to rows of a TGASCollection. The SIMBAD appliers write into one component and then
 * re-estimate it; the TGAS look-ups build an identifier and fetch its page. The pair functions
 * first decide which row belongs to component 1, then change the system only once both locations
 * have accepted their rows. TGASIDOf and MarkUsed are the shared link between name sets and
 * collection rows.
 */
#include "systemoutside.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "df_strings.h"
#include "simbadphotometry.h"
#include "star_names.h"

namespace zb {

namespace {

// Refused: the Sun, or n outside 1..StarCount().
bool RefusedComponent(const StarSystem& system, int n) { return system.IsSun() || n < 1 || n > system.StarCount(); }

// The page names the type, and not only as a candidate of it.
bool IsObjectOfType(const SimbadData& data, std::string_view type) {
    // A page naming only "Brown Dwarf Candidate" contains "Brown Dwarf" but is rejected by the
    // second test.
    return data.ObjectTextContains(type) && !data.ObjectTextContains(std::string(type) + " Candidate");
}

// Variable types by the text that names them on a page, the more particular texts first.
constexpr std::array<std::pair<std::string_view, int>, 6> kVariableTexts{{
    {"Variable of BY Dra", 3},
    {"Variable Star of delta Sct", 4},
    {"Pulsating White Dwarf", 5},
    {"Flare Star", 2},
    {" Variable of RS CVn", 6},
    {"Variable Star", 1},
}};

// V is taken only when the page has one, but the young flag is overwritten either way. Only the
// first matching variable text counts, and a Young Stellar Object note excludes the brown dwarf
// note.
void TakeStarData(StarInfo& star, const SimbadData& data) {
    if (data.GetVMag() != kSimbadNoV) star.SetVisualMagnitude(data.GetVMag());
    star.SetYoung(data.IsYoung());
    // A page that names no binary kind says nothing against a known one.
    if (data.GetSystemKind() != 0) star.SetArityIndex(data.GetSystemKind());
    // The order decides overlaps: "Variable Star of delta Sct" also contains "Variable Star", and
    // stopping at the first hit gives type 4, not 1.
    for (const auto& [text, type] : kVariableTexts) {
        if (data.ObjectTextContains(text)) {
            star.SetVariableType(type);
            break;
        }
    }
    if (IsObjectOfType(data, "Young Stellar Object")) {
        star.AddToNotes("Young Stellar Object. ", false);
    } else if (IsObjectOfType(data, "Brown Dwarf")) {
        star.AddToNotes("Brown Dwarf?. ", false);
    }
}

// "Hip" identifier of a name set, else its "Tyc" one; empty for neither or no set.
std::string TGASIDOf(const StarNames* names) {
    if (names == nullptr) return std::string();
    std::string id = names->GetIDText("Hip");
    if (id.empty()) id = names->GetIDText("Tyc");
    return id;
}

bool MarkUsed(TGASCollection& collection, const StarNames* names) {
    const std::string id = TGASIDOf(names);
    // An empty identifier is never looked up; false also when the collection has no row for it.
    return !id.empty() && collection.SetUsedByID(id, true);
}

bool IsTGASSource(const Location* location) { return location != nullptr && location->ParallaxSource() == "TGAS"; }

std::unique_ptr<SimbadData> FetchByID(const std::string& id, const SimbadSettings& settings) {
    bool nothingDownloaded = false;
    // Whether anything was downloaded is dropped; a null result covers every failure.
    return FetchSimbadData(MakeSimbadIDURL(id, settings), nothingDownloaded, settings);
}

}  // namespace

bool ApplySimbadData(StarSystem& system, int n, const SimbadData& data, bool photometryOnly) {
    if (RefusedComponent(system, n)) return false;
    NewStarBase& c = *system.GetStar(n);
    // s stays null for a brown dwarf, so the star-only data and the re-estimate below skip it.
    StarInfo* s = c.IsBrownDwarf() ? nullptr : static_cast<StarInfo*>(&c);

    if (!photometryOnly) {
        if (data.HasPlanets()) system.SetHasPlanets(true);
        const std::string type = data.GetSpectralType();
        if (!type.empty()) c.SetSpectralType(type);
        // A radial velocity of 0 counts as none, and only component 1 passes it to the system
        // location.
        if (n == 1 && data.GetRadialVelocity() != 0 && system.GetLocation() != nullptr) {
            system.GetLocation()->SetRadialVelocity(data.GetRadialVelocity());
        }
        if (s != nullptr) TakeStarData(*s, data);

        const std::string names = Trim(data.GetNames());
        // A multiple system keeps the page's names on the component, a single one on the system.
        StarBase& notesHolder = system.HasSeveralStars() ? static_cast<StarBase&>(c) : system;
        if (!names.empty()) notesHolder.AddToNotes(names, true);

        const std::string ids = data.CatalogIDsText();
        if (!ids.empty()) {
            if (system.HasSeveralStars()) {
                c.AddToNotes(ids, true);
            } else {
                // For a single star the identifiers go into the system's name set, created when
                // absent; this may add identifiers to that set.
                system.NamesOrCreate().AddList(ids);
            }
        }
    }

    // Only a record made here and given nothing at all is dropped; an existing one keeps
    // whatever it held before.
    const bool existed = c.HasFluxes();
    StarFluxPlus& fluxes = c.FluxesOrCreate();
    fluxes.SetFromSimbad(SimbadPhotometryOf(data), c.IsBrownDwarf());
    // Comparing line texts with a default record's tells whether the page filled anything in the
    // new record.
    if (!existed && fluxes.ToLine() == StarFluxPlus().ToLine()) c.FreeFluxes();

    if (s != nullptr) system.Reestimate(n, true);
    system.SetHasSimbadData(true);
    return true;
}

bool ApplySimbadLogG(StarSystem& system, int n, const SimbadData& data) {
    // kLogGNone marks a page without log g, so a stored value survives.
    if (RefusedComponent(system, n) || data.logG == kLogGNone) return false;
    NewStarBase& c = *system.GetStar(n);
    // The record's own SIMBAD fill rounds the value as its line stores it.
    SimbadPhotometry onlyLogG;
    onlyLogG.logG = data.logG;
    c.FluxesOrCreate().SetFromSimbad(onlyLogG, true);
    // Only a white dwarf's estimates depend on log g here.
    if (c.IsWhiteDwarf()) system.Reestimate(n, false);
    system.SetHasSimbadData(true);
    return true;
}

std::unique_ptr<SimbadData> SimbadDataForTGAS(const TGASData* entry, const SimbadSettings& settings) {
    if (entry == nullptr) return nullptr;
    const std::string id = SimbadIDForTGAS(*entry);
    // No identifier, no request.
    return id.empty() ? nullptr : FetchByID(id, settings);
}

std::string SimbadIDForTGAS(const TGASData& entry) {
    if (!entry.HipView().empty()) return "Hip " + entry.GetHipID();
    if (!entry.Tycho2View().empty()) return "Tyc " + entry.GetTycho2ID();
    return {};
}

std::unique_ptr<SimbadData> SimbadDataForGaiaDR2IDs(const GaiaDR2IDs* ids, const SimbadSettings& settings) {
    if (ids == nullptr) return nullptr;
    // Tried in this order, and only the first present one: a Tycho-2 identifier is fetched even
    // when Hip is also given.
    if (!ids->Tycho2().empty()) return FetchByID("Tyc " + std::string(ids->Tycho2()), settings);
    if (!ids->TwoMass().empty()) return FetchByID("2MASS " + std::string(ids->TwoMass()), settings);
    if (ids->hipparcos != 0) return FetchByID("Hip " + FormatInt(ids->hipparcos), settings);
    return nullptr;
}

int MatchTGASPair(const StarSystem& system, const TGASPair& pair) {
    if (system.StarCount() != 2 || pair.size() != 2 || pair[0] == nullptr || pair[1] == nullptr) return 0;
    const StarNames* first = system.GetStar(1)->GetNames();
    const StarNames* second = system.GetStar(2)->GetNames();
    int p = 0;
    // The system's names are tried before component 1's. For example, if pair[1] matches the
    // system's names, p is 2, and pair[0] must then match component 2's names or the result is 0.
    if (pair[0]->MatchesStarNames(system.GetNames())) {
        p = 1;
    } else if (pair[1]->MatchesStarNames(system.GetNames())) {
        p = 2;
    } else if (pair[0]->MatchesStarNames(first)) {
        p = 1;
    } else if (pair[1]->MatchesStarNames(first)) {
        p = 2;
    } else {
        return 0;
    }
    const TGASData* other = p == 1 ? pair[1] : pair[0];
    return other->MatchesStarNames(second) ? p : 0;
}

bool ApplyTGASPair(StarSystem& system, const TGASPair& pair, bool firstIsPrimary) {
    if (system.IsSun() || system.StarCount() != 2 || pair.size() != 2 || pair[0] == nullptr || pair[1] == nullptr) {
        return false;
    }
    TGASData& primary = firstIsPrimary ? *pair[0] : *pair[1];
    TGASData& secondary = firstIsPrimary ? *pair[1] : *pair[0];
    const std::optional<TGASAstrometry> primaryRow = primary.Astrometry();
    const std::optional<TGASAstrometry> secondaryRow = secondary.Astrometry();
    if (!primaryRow || !secondaryRow || system.GetLocation() == nullptr) return false;

    // Both locations are worked out first, so a row that a location refuses changes nothing.
    Location systemLocation(*system.GetLocation());
    if (!systemLocation.ApplyTGAS(&*primaryRow)) return false;
    NewStarBase& companion = *system.GetStar(2);
    const Location* own = companion.GetLocation();
    // A companion without its own location starts from the system location already carrying the
    // primary's row.
    Location companionLocation = own != nullptr ? Location(*own) : Location(systemLocation, false);
    if (!companionLocation.ApplyTGAS(&*secondaryRow)) return false;

    system.MovePosition([&systemLocation](Location& at) {
        at = std::move(systemLocation);
        return true;
    });
    companion.SetLocation(std::make_unique<Location>(std::move(companionLocation)));
    // Rows are marked only after both locations are stored.
    primary.SetUsed(true);
    secondary.SetUsed(true);
    return true;
}

int MarkTGASUsed(const StarSystem& system, TGASCollection& collection) {
    int count = 0;
    // The system's and component 1's identifiers count only when the system's parallax came from
    // TGAS.
    if (IsTGASSource(system.GetLocation())) {
        if (MarkUsed(collection, system.GetNames())) ++count;
        if (system.StarCount() >= 1 && MarkUsed(collection, system.GetStar(1)->GetNames())) ++count;
    }
    for (int n = 2; n <= system.StarCount(); ++n) {
        const NewStarBase& star = *system.GetStar(n);
        const Location* own = star.GetLocation();
        // Skipped: components without their own location, with one copied from the system, or with
        // a non-TGAS parallax.
        if (own == nullptr || own->IsCopiedFromSystem() || !IsTGASSource(own)) continue;
        if (MarkUsed(collection, star.GetNames())) ++count;
    }
    return count;
}

std::optional<StringList> TGASLookupIDs(const StarSystem& system) {
    StringList ids;
    std::string systemID = TGASIDOf(system.GetNames());
    const bool hasSystemID = !systemID.empty();
    if (hasSystemID) ids.push_back(std::move(systemID));
    if (system.StarCount() >= 2) {
        // Component names are read only for two or more components; component 1 is skipped when
        // the system has an identifier. So a single star without a system "Hip"/"Tyc" identifier
        // yields none.
        for (int n = hasSystemID ? 2 : 1; n <= system.StarCount(); ++n) {
            std::string id = TGASIDOf(system.GetStar(n)->GetNames());
            if (!id.empty()) ids.push_back(std::move(id));
        }
    }
    if (ids.empty()) return std::nullopt;
    return ids;
}

}  // namespace zb
