// Star system operations that change a system's make-up (merge, extract, split off, convert)
// or bring Gaia DR2 data into it, and catalogue renames over its name sets.
#include <algorithm>
#include <utility>

#include "df_strings.h"
#include "starsystem.h"
#include "zb_errors.h"

namespace zb {

namespace {

bool LetterHeld(const std::vector<std::unique_ptr<NewStarBase>>& stars, std::size_t end, std::string_view letter) {
    for (std::size_t j = 0; j < end; ++j) {
        if (stars[j]->GetComponent() == letter) return true;
    }
    return false;
}

// From index `from` on, a component whose letter is empty or held by an earlier one gets the
// first letter no component holds; two components with one letter could not be told apart.
void GiveDistinctLetters(std::vector<std::unique_ptr<NewStarBase>>& stars, std::size_t from) {
    for (std::size_t k = from; k < stars.size(); ++k) {
        const std::string& letter = stars[k]->GetComponent();
        if (!letter.empty() && !LetterHeld(stars, k, letter)) continue;
        for (std::size_t c = 1; c < ComponentLetters.size(); ++c) {
            if (!LetterHeld(stars, stars.size(), ComponentLetters[c])) {
                stars[k]->SetComponent(ComponentLetters[c]);
                break;
            }
        }
    }
}

// Copies the system's identifiers into a component's name set, passing over each catalogue
// the component already holds: its own identifier there names that star, while the system's
// names another one (usually the primary) and would overwrite it.
void CopySystemIDsKeepingOwn(const StarNames& system, StarNames& own, std::string_view suffix) {
    StarNames missing = system;
    for (int i = 0; i < own.IDCount(); ++i) missing.RemoveID(own.IDText(i));
    missing.CopyIDsTo(&own, suffix);
}

// Gaia DR2 spectral classes too cool to be found by Gaia: these need no source.
bool WantsGaiaDR2(const NewStarBase& star) {
    if (StartsWithAnyOf(star.GetSpectralType(), {"T", "Y", "sdT", "esdT", "usdT"})) return false;
    if (star.IsBrownDwarf()) return true;
    // A missing V is held as 9999, so it counts as faint.
    return static_cast<const StarInfo&>(star).GetVisualMagnitude() >= 3.0;
}

}  // namespace

// ---- Merge, extract, split off, convert ------------------------------------------------

bool StarSystem::MergeFrom(StarSystem& source) {
    if (id_ <= kSunID || source.id_ <= kSunID || id_ == source.id_ || &source == this) return false;
    const bool wasSingle = stars_.size() == 1;
    const std::size_t firstMerged = stars_.size();
    for (auto& star : source.ExtractStars()) stars_.push_back(std::move(star));

    AddToNotes("\r\n" + source.Notes(), true);

    hasPlanets_ = hasPlanets_ || source.hasPlanets_;
    spare_ = spare_ || source.spare_;
    hasSimbad_ = hasSimbad_ || source.hasSimbad_;
    hasProblems_ = hasProblems_ || source.hasProblems_;

    AppendWithComma(additionalNames_, source.additionalNames_);
    AppendWithComma(fictionalNames_, source.fictionalNames_);
    AppendWithComma(politicalStatus_, source.politicalStatus_);
    AppendWithComma(extraNotes_, source.extraNotes_);
    AppendWithComma(vexlorName_, source.vexlorName_);

    if (wasSingle && stars_.size() > 1) {
        if (StarNames* names = GetNames()) {
            if (std::optional<StringList> moved = names->ExtractNonSystemIDs()) {
                StarNames& first = stars_[0]->NamesOrCreate();
                for (const std::string& id : *moved) {
                    CatalogID parsed;
                    std::string catalog;
                    // The component's own identifier of that catalogue stays; the system
                    // keeps its one rather than overwrite it.
                    if (CatalogID::Parse(id, parsed, catalog) && first.HasCatalog(catalog)) {
                        names->Add(id);
                    } else {
                        first.Add(id);
                    }
                }
            }
        }
        stars_[0]->SetComponent("A");
        stars_[1]->SetComponent("B");
    }
    GiveDistinctLetters(stars_, firstMerged);
    NoteChange();
    return true;
}

std::vector<std::unique_ptr<NewStarBase>> StarSystem::ExtractStars() {
    ZB_ASSERT(!IsSun());
    if (stars_.size() > 1) {
        for (auto& star : stars_) {
            if (Location* own = star->GetLocation()) {
                own->ClearCopiedFlag();
            } else {
                star->SetLocationCopy(GetLocation(), false);
            }
            if (const StarNames* names = GetNames()) {
                CopySystemIDsKeepingOwn(*names, star->NamesOrCreate(), star->GetComponent());
            }
        }
    } else if (!stars_.empty()) {
        NewStarBase& star = *stars_.front();
        if (const StarNames* names = GetNames()) {
            if (!star.HasNames()) {
                star.SetNamesCopy(names);
            } else {
                // A name set of its own (possible in a saved single system) keeps its names;
                // the system's identifiers join it rather than replace it.
                StarNames& own = *star.GetNames();
                if (IsBlank(own.ProperName())) own.PutProperName(names->ProperName());
                if (IsBlank(own.Designation())) own.PutDesignation(names->Designation());
                if (own.Superscript() == 0) own.SetSuperscript(names->Superscript());
                CopySystemIDsKeepingOwn(*names, own, "");
            }
        }
        if (HasLocation()) star.SetLocation(TakeLocation());
    }
    std::vector<std::unique_ptr<NewStarBase>> taken = std::move(stars_);
    stars_.clear();
    NoteChange();
    return taken;
}

std::unique_ptr<StarSystem> StarSystem::SplitOffStar(int n, int newID) {
    if (n < 2 || n > StarCount()) return nullptr;
    auto split = std::make_unique<StarSystem>(newID, false);
    NewStarBase& star = *stars_[n - 1];
    if (star.HasLocation()) {
        std::unique_ptr<Location> own = star.TakeLocation();
        own->ClearCopiedFlag();
        split->SetLocation(std::move(own));
    } else {
        split->SetLocationCopy(GetLocation(), false);
    }
    if (star.HasNames()) {
        split->SetNamesCopy(star.GetNames());
        star.FreeNames();
    }
    std::unique_ptr<NewStarBase> moved = std::move(stars_[n - 1]);
    stars_.erase(stars_.begin() + (n - 1));
    moved->SetComponent("");
    split->stars_.front() = std::move(moved);
    split->TakePositionConstellation();
    CollapseToSingleStar();
    // The averaged values would otherwise still include the component that left, and the
    // moved star would keep an estimate made from them.
    UpdateAverager();
    RecomputeEstimates();
    split->UpdateAverager();
    split->RecomputeEstimates();
    NoteChange();
    return split;
}

bool StarSystem::ConvertToBrownDwarf(int i) {
    if (i < 0 || i >= StarCount() || stars_[i]->IsBrownDwarf()) return false;
    const auto& star = static_cast<const StarInfo&>(*stars_[i]);
    auto dwarf = std::make_unique<BrownDwarfInfo>();
    dwarf->SetNamesCopy(star.GetNames());
    if (const Location* location = star.GetLocation()) dwarf->SetLocationCopy(location, location->IsCopiedFromSystem());
    dwarf->TakeComponentOf(star);
    dwarf->TakeSpectralTypeOf(star);

    double mass = 0;
    double error = 0;
    star.ExtraMassAndError(mass, error);
    if (mass != 0) {
        const double jupiters = mass * BrownDwarfInfo::kJupitersPerSun;
        const double jupitersError = error * BrownDwarfInfo::kJupitersPerSun;
        // A mass of 100 Jupiters or more is no brown dwarf's; SetMass refuses it and the
        // dwarf keeps an unknown mass.
        dwarf->SetMass(FormatFixedWidth(jupiters, 2, 0, false, false),
                       FormatFixedWidth(jupitersError, 2, 0, false, false));
    }

    if (const StarFluxPlus* fluxes = star.GetFluxes()) dwarf->FluxesOrCreate() = *fluxes;
    if (const GaiaDR2Mags* mags = star.GetGaiaMags()) dwarf->SetGaiaMags(*mags);

    std::string notes = star.Notes();
    constexpr std::string_view kGuess = "Brown Dwarf?.";
    for (std::size_t at = notes.find(kGuess); at != std::string::npos; at = notes.find(kGuess, at)) {
        notes.erase(at, kGuess.size());
    }
    dwarf->AssignNotes(notes);
    dwarf->AddToNotes(star.HasVisualMagnitude() ? " V mag: " + star.VisualMagnitudeText() : std::string(), false);

    dwarf->AttachCounter(Counter());
    stars_[i] = std::move(dwarf);
    NoteChange();
    return true;
}

// ---- Gaia DR2 --------------------------------------------------------------------------

namespace {

void AddGaiaIDs(StarNames& names, const GaiaDR2Star& source) {
    names.Add(source.IDText());
    names.AddList(source.IDs()->NamesText(false));
}

}  // namespace

bool StarSystem::ApplyGaiaDR2Match(int n, const GaiaDR2Star& source, bool onlyIfBetter, GaiaDR2Refusal* refused) {
    if (refused != nullptr) *refused = GaiaDR2Refusal::None;
    if (IsSun() || n < 1 || n > StarCount() || !source.IsLoaded()) return false;
    NewStarBase& star = *stars_[n - 1];
    // A source whose taken values the location refuses brings nothing: no blank location, no
    // magnitudes or identifiers that would tell later runs it is listed. The location the match
    // writes is judged; a missing one would be made blank first.
    const Location* target = n == 1 ? GetLocation() : star.GetLocation();
    const GaiaDR2Refusal why =
        (target != nullptr ? *target : Location()).GaiaDR2RefusalOf(*source.Astrometry(), onlyIfBetter);
    if (why != GaiaDR2Refusal::None) {
        if (refused != nullptr) *refused = why;
        return false;
    }
    if (n == 1) {
        if (!HasLocation()) SetLocation(std::make_unique<Location>());
        // The position moves even when the parallax is kept.
        const bool changed = MovePosition(
            [&](Location& location) { return location.ApplyGaiaDR2(source.Astrometry(), onlyIfBetter); });
        if (changed || !onlyIfBetter) CopyParallaxToLinkedStars();
    } else {
        if (!star.HasLocation()) star.SetLocation(std::make_unique<Location>());
        star.GetLocation()->ApplyGaiaDR2(source.Astrometry(), onlyIfBetter);
    }
    star.SetGaiaMags(*source.Magnitudes());
    AddGaiaIDs(stars_.size() == 1 ? NamesOrCreate() : star.NamesOrCreate(), source);

    if (const GaiaDR2Extra* extra = source.Extra(); extra && !star.IsBrownDwarf()) {
        auto& ordinary = static_cast<StarInfo&>(star);
        const std::string& variability = extra->variabilityType;
        if (variability == "DSCT_SXPHE") {
            ordinary.SetVariableType(4);
        } else if (variability == "BYDra") {
            ordinary.SetVariableType(3);
        } else if (!variability.empty() && ordinary.GetVariableType() == 0) {
            ordinary.SetVariableType(1);
        }
        // Gaia's temperature comes without a note of its own.
        if (extra->teff >= 1) ordinary.FluxesOrCreate().SetTeffFromSource(extra->teff, std::string());
    }
    UpdateAverager();
    RecomputeEstimates();
    return true;
}

bool StarSystem::ApplyGaiaDR2MagsAndIDs(int n, const GaiaDR2Star& source) {
    if (IsSun() || n < 1 || n > StarCount() || !source.IsLoaded()) return false;
    NewStarBase& star = *stars_[n - 1];
    star.SetGaiaMags(*source.Magnitudes());
    AddGaiaIDs(stars_.size() == 1 ? NamesOrCreate() : star.NamesOrCreate(), source);
    Location* location = n == 1 ? GetLocation() : star.GetLocation();
    if (location) location->AddGaiaDR2AsOlder(source.Astrometry());
    RecomputeEstimates();
    return true;
}

bool StarSystem::NeedsGaiaDR2() const {
    if (IsSun() || stars_.empty()) return false;
    if (GetNames() && GetNames()->HasCatalog(kGaiaDR2Catalog)) return false;
    if (stars_.size() == 1) return WantsGaiaDR2(*stars_.front());
    return std::any_of(stars_.begin(), stars_.end(), [](const auto& star) {
        const bool hasID = star->GetNames() && star->GetNames()->HasCatalog(kGaiaDR2Catalog);
        return !hasID && WantsGaiaDR2(*star);
    });
}

// ---- Catalogue renames -----------------------------------------------------------------

int StarSystem::RenameCatalogs(const StringList& pairs) {
    ZB_ASSERT(pairs.size() % 2 == 0);
    int renamed = 0;
    if (stars_.size() > 1) {
        for (auto& star : stars_) {
            if (StarNames* names = star->GetNames()) renamed += names->RenameCatalogs(pairs);
        }
    }
    if (StarNames* names = GetNames()) renamed += names->RenameCatalogs(pairs);
    return renamed;
}

}  // namespace zb
