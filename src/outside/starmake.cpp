#include "starmake.h"

#include <cmath>

#include "df_strings.h"
#include "nameindex.h"

#include "lookupfetcher.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "stardata.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starlist_outside.h"
#include "starsystem.h"
#include "systemoutside.h"
#include "tgas.h"

namespace zb {

namespace {

bool BrownDwarfLetter(std::string_view type, std::size_t at) {
    const char letter = type[at];
    if (letter == 'T' || letter == 'Y') return true;
    // L6 and later only.
    return at + 1 < type.size() && type[at + 1] >= '6' && type[at + 1] <= '9';
}

double ErrorPercent(const ImportedData& row) { return row.parallaxError / row.parallax * 100.0; }

// A pair set into the star's extra data; a star without one gets a record only for a pair
// that is taken.
template <class Set>
void IntoExtraData(StarInfo& info, Set set) {
    if (StarExtraData* extra = info.GetExtraData()) {
        set(*extra);
        return;
    }
    StarExtraData fresh;
    if (set(fresh)) info.ExtraDataOrCreate() = fresh;
}

}  // namespace

bool IsBrownDwarfSpectralType(std::string_view type) {
    const std::size_t at = type.find_first_of("LTY");
    if (at == std::string_view::npos) return false;
    if (at > 0) {
        const std::string_view prefix = type.substr(0, at);
        // "?\?/" is "??/" (written so that it is no trigraph).
        if (prefix != "sd" && prefix != "esd" && prefix != "usd" && prefix != "??" && prefix != "?" &&
            prefix != "?\?/")
            return false;
    }
    return BrownDwarfLetter(type, at);
}

bool RowRefused(const ImportedData& row) {
    return !(row.parallax > 0.0) || !(row.parallaxError >= 0.0) || !std::isfinite(row.parallax) ||
           !std::isfinite(row.parallaxError);
}

bool PassesRowLimits(const ImportedData& row, const HandleImportParams& settings) {
    if (RowRefused(row)) return false;
    if (settings.percent) return !(ErrorPercent(row) > settings.maximumError);
    return !(row.parallaxError > settings.maximumError) && !(row.parallax < settings.minimumParallax);
}

bool PassesNewSystemLimits(const ImportedData& row, const HandleImportParams& settings) {
    if (RowRefused(row) || row.parallax < settings.minimumParallax) return false;
    const double error = settings.percent ? ErrorPercent(row) : row.parallaxError;
    return !(error > settings.maximumError);
}

Epoch RowEpoch(const ImportedData& row, const ImportParameters& source) {
    if (row.b1950) return Epoch::B1950;
    switch (source.epoch) {
        case Epoch::J2014:
        case Epoch::J2015:
        case Epoch::J2015_5:
        case Epoch::J1991_25:
            return source.epoch;
        default:
            return Epoch::J2000;
    }
}

bool RowDataIntoComponent(const ImportedData& row, const ImportParameters& source, NewStarBase& star) {
    // Only what the row holds is written: a flag whose value the row lacks leaves the stored
    // value and its error, and no record is made empty. A value the row brings goes in with
    // the row's own error, or with none: never beside the error of the value it replaces.
    const bool dwarf = star.IsBrownDwarf();
    if (!dwarf) {
        auto& info = static_cast<StarInfo&>(star);
        // The catalogues give their masses without an error.
        if (source.mass && !IsBlank(row.massText)) {
            IntoExtraData(info, [&](StarExtraData& e) { return e.SetMass(row.massText, StarExtraData::kNoMassText); });
        }
        if (source.radius && !IsBlank(row.radiusText)) {
            // A blank error is none; one that does not read refuses the pair, and the stored
            // radius keeps its own error.
            const std::string_view error =
                IsBlank(row.radiusErrorText) ? StarExtraData::kNoDiameterText : std::string_view(row.radiusErrorText);
            IntoExtraData(info, [&](StarExtraData& e) { return e.SetDiameter(row.radiusText, error); });
        }
        if (source.bolometricLuminosity && !IsBlank(row.bolometricLuminosityText)) {
            IntoExtraData(info, [&](StarExtraData& e) {
                return e.SetLuminosity(row.bolometricLuminosityText, row.bolometricLuminosityErrorText);
            });
        }
    }
    if (source.spectralType) {
        if (!row.spectralType.empty()) star.SetSpectralType(row.spectralType);
    } else if (source.spectralTypeIfMissing && !row.spectralType.empty()) {
        const std::string& own = star.GetSpectralType();
        if (own.empty() || own == "??") star.SetSpectralType(row.spectralType);
    }
    if (!dwarf && source.VRI && row.V < 99.0) static_cast<StarInfo&>(star).SetVisualMagnitude(row.V);
    // Each band as the list file holds it (to 0.001, within the magnitudes it takes), so that it
    // reads back unchanged; a band the file cannot hold is not taken.
    Fixed4 u = kFixedNone, b = kFixedNone, rc = kFixedNone, ic = kFixedNone;
    Fixed4 j = kFixedNone, h = kFixedNone, ks = kFixedNone, bError = 0, ksError = 0;
    const bool hasU = !dwarf && source.U && row.U < 900000 && StarFluxPlus::CheckedMagnitude(row.U, u);
    // A magnitude comes with its own error (0 is none): an error the file cannot hold refuses
    // the pair, so that the stored band keeps its own.
    const bool hasB = !dwarf && source.B && row.B < 900000 && StarFluxPlus::CheckedMagnitude(row.B, b) &&
                      StarFluxPlus::CheckedMagnitudeError(row.BError, bError);
    const bool hasTeff = !dwarf && source.teff && row.teff >= 101 && row.teff <= StarFluxPlus::kTeffMax;
    const bool hasRc = source.VRI && row.R < 990000 && StarFluxPlus::CheckedMagnitude(row.R, rc);
    const bool hasIc = source.VRI && row.I < 990000 && StarFluxPlus::CheckedMagnitude(row.I, ic);
    const bool hasJ = source.JHK && row.J < 990000 && StarFluxPlus::CheckedMagnitude(row.J, j);
    const bool hasH = source.JHK && row.H < 990000 && StarFluxPlus::CheckedMagnitude(row.H, h);
    const bool hasKs = source.JHK && row.K < 990000 && StarFluxPlus::CheckedMagnitude(row.K, ks) &&
                       StarFluxPlus::CheckedMagnitudeError(row.KError, ksError);
    if (!(hasU || hasB || hasTeff || hasRc || hasIc || hasJ || hasH || hasKs)) return true;
    StarFluxPlus& fluxes = star.FluxesOrCreate();
    if (hasU) fluxes.SetU(u);
    if (hasB) {
        fluxes.SetB(b);
        fluxes.SetBError(bError);
    }
    // The catalogue's temperature is noted with the catalogue's name, as its parallax is.
    if (hasTeff) fluxes.SetTeffFromSource(row.teff, source.shortName);
    if (hasRc) fluxes.SetRc(rc);
    if (hasIc) fluxes.SetIc(ic);
    if (hasJ) fluxes.SetJ(j);
    if (hasH) fluxes.SetH(h);
    if (hasKs) {
        fluxes.SetKs(ks);
        fluxes.SetKsError(ksError);
    }
    return true;
}

ImportRowOutcome UpdateSystemFromRow(StarSystem& system, ImportedData& row, const ImportParameters& source) {
    row.matched = true;
    if (!system.AllStarsShareSystemPosition()) {
        row.check = true;
        return ImportRowOutcome::Skipped;
    }
    Location* location = system.GetLocation();
    NewStarBase* first = system.GetStar(1);
    if (location == nullptr || first == nullptr) return ImportRowOutcome::Skipped;
    switch (location->ApplyImportedAstrometry(&row, RowEpoch(row, source), source.shortName, false, source.rowSource)) {
        case ImportedAstrometryResult::Taken:
        case ImportedAstrometryResult::PositionRefused:
            break;
        case ImportedAstrometryResult::RecordedOlder:
            return ImportRowOutcome::OlderRecorded;
        case ImportedAstrometryResult::Refused:
            // The row cannot be used as it stands: the user has to look at it.
            row.check = true;
            return ImportRowOutcome::Skipped;
        case ImportedAstrometryResult::Unchanged:
            return ImportRowOutcome::Skipped;
    }
    if (source.radialVelocity && row.radialVelocity < 100000.0) location->SetRadialVelocity(row.radialVelocity);
    system.EditPhotometryAfterSystemParallax(1, [&](NewStarBase& star) { RowDataIntoComponent(row, source, star); });
    row.used = true;
    return ImportRowOutcome::Updated;
}

std::unique_ptr<StarSystem> NewSystemFromRow(int id, ImportedData& row, const SimbadData* object,
                                             const HandleImportParams& settings) {
    const ImportParameters& source = *settings.source;
    const bool typed = source.spectralType || source.spectralTypeIfMissing;
    std::string type;
    bool dwarf = false;
    if (object != nullptr) {
        type = typed && !row.spectralType.empty() && row.spectralType != "??" && row.spectralType != "?"
                   ? row.spectralType
                   : object->GetSpectralType();
        dwarf = IsBrownDwarfSpectralType(type);
    } else {
        dwarf = typed && IsBrownDwarfSpectralType(row.spectralType);
    }
    auto system = std::make_unique<StarSystem>(id, dwarf);
    if (object != nullptr) {
        ApplySimbadData(*system, 1, *object, false);
        if (source.properMotionFromSimbad) row.SetProperMotionText(object->pmRAText, object->pmDecText);
    }
    Location* location = system->GetLocation();
    if (location == nullptr) return nullptr;
    const ImportedAstrometryResult applied =
        location->ApplyImportedAstrometry(&row, RowEpoch(row, source), source.shortName, true, source.rowSource);
    // A system whose astrometry the row cannot give is never made: it would stand at the
    // default parallax with no source.
    bool placed = applied == ImportedAstrometryResult::Taken;
    if (applied != ImportedAstrometryResult::Refused && object != nullptr && source.positionFromSimbad &&
        !object->raText.empty() && !object->decText.empty())
        placed = location->SetRADecText(Epoch::J2000, object->raText, object->decText) || placed;
    if (!placed) {
        row.check = true;
        return nullptr;
    }
    if (source.radialVelocity && row.radialVelocity < 100000.0) location->SetRadialVelocity(row.radialVelocity);
    system->TakePositionConstellation();
    if (!row.names.empty()) {
        StarNames& names = system->NamesOrCreate();
        for (const std::string& name : row.names) names.Add(name);
        if (settings.nameFromIdentifiers && system->NotesEmpty() && names.IDCount() < 4) {
            const std::string chosen = names.RandomIDText();
            if (!chosen.empty()) system->SetMainName(chosen);
        }
    }
    // The chosen type goes in with the row's data, so the estimates made at the end see both.
    system->EditPhotometry(1, [&](NewStarBase& first) {
        RowDataIntoComponent(row, source, first);
        if (object != nullptr) first.SetSpectralType(type);
    });
    row.used = true;
    return system;
}

SystemKey RunFindKeyByName(const ImportRowContext& c, std::string_view name, int& component) {
    return c.names != nullptr ? c.names->FindKeyByName(name, component) : c.list->FindKeyByName(name, component);
}

SystemKey RunFindKeyBySimbadIDs(const ImportRowContext& c, const SimbadData* object, int& component) {
    return c.names != nullptr ? FindKeyBySimbadIDs(*c.names, object, component)
                              : FindKeyBySimbadIDs(*c.list, object, component);
}

namespace {

// The row's SIMBAD look-up; false when the run must stop here (a failed service or a stop).
bool LookUp(const ImportedData& row, const HandleImportParams& settings, ImportRowContext& context,
            const std::atomic<bool>& stop, SimbadLookup& found, ImportRowOutcome& ended, std::string& failure) {
    found = row.FindInSimbad(settings.source->epoch, *context.fetcher, stop, context.simbad);
    if (stop) {
        ended = ImportRowOutcome::Cancelled;
        return false;
    }
    if (found.Failed()) {
        ended = ImportRowOutcome::ServiceFailed;
        failure = found.FailureText();
        return false;
    }
    return true;
}

// Main thread: the searches of a row, through the run's index when it has one.
SystemKey FindRowNames(const ImportRowContext& c, const StringList& names, int& component) {
    return c.names != nullptr ? c.names->FindKeyByNameList(&names, component)
                              : c.list->FindKeyByNameList(&names, component);
}

// Main thread: the listed system of key takes the row, unless a companion matched, the run
// changed the system already, or the user deleted it meanwhile (Check in each case).
ImportRowOutcome UpdateListed(ImportRowContext& c, SystemKey key, int component, ImportedData& row,
                              const ImportParameters& source) {
    ImportRowOutcome outcome = ImportRowOutcome::Skipped;
    c.main->RunAndWait([&] {
        row.matched = true;
        StarSystem* system = c.list->SystemFor(key);
        if (system == nullptr || component >= 2 || (c.changed != nullptr && c.changed->count(key) != 0)) {
            row.check = true;
            return;
        }
        if (c.names != nullptr) c.names->Sync();
        if (c.window != nullptr) c.window->CommitEdits();
        outcome = UpdateSystemFromRow(*system, row, source);
        if (outcome == ImportRowOutcome::Updated) {
            if (c.names != nullptr) c.names->Refresh(key);
            if (c.changed != nullptr) c.changed->insert(key);
        }
        // Also a row that did not update: it may have recorded an older parallax.
        if (c.window != nullptr) c.window->ShowCurrentSystem();
    });
    return outcome;
}

// Main thread: a new system from the row joins the list and becomes current.
ImportRowOutcome AddNew(ImportRowContext& c, ImportedData& row, const SimbadData* object,
                        const HandleImportParams& settings) {
    ImportRowOutcome outcome = ImportRowOutcome::Skipped;
    c.main->RunAndWait([&] {
        if (c.names != nullptr) c.names->Sync();
        if (c.window != nullptr) c.window->CommitEdits();
        std::unique_ptr<StarSystem> system = NewSystemFromRow(c.list->NextSystemID(), row, object, settings);
        if (!system) return;
        StarSystem& added = *system;
        c.list->AddSystem(std::move(system));
        if (c.names != nullptr) c.names->Refresh(added.Key());
        if (c.changed != nullptr) c.changed->insert(added.Key());
        outcome = ImportRowOutcome::Added;
        if (c.window != nullptr) c.window->ShowCurrentSystem();
    });
    return outcome;
}

}  // namespace

ImportRowOutcome HandleImportedStar(ImportedData& row, const HandleImportParams& settings, ImportRowContext& context,
                                    const std::atomic<bool>& stop, std::string& failure) {
    failure.clear();
    if (RowRefused(row)) {
        row.check = true;
        return ImportRowOutcome::Skipped;
    }
    if (!PassesRowLimits(row, settings)) return ImportRowOutcome::Skipped;
    SimbadLookup found;
    ImportRowOutcome ended = ImportRowOutcome::Skipped;
    if (!LookUp(row, settings, context, stop, found, ended, failure)) return ended;
    SystemKey key = SystemKey::None;
    int component = -1;
    if (found.status != SimbadLookupStatus::Found || !found.data) {
        context.main->RunAndWait([&] { key = FindRowNames(context, row.names, component); });
        row.matched = key != SystemKey::None;
        row.check = true;
        return ImportRowOutcome::Skipped;
    }
    context.main->RunAndWait([&] { key = RunFindKeyBySimbadIDs(context, found.data.get(), component); });
    if (key != SystemKey::None) return UpdateListed(context, key, component, row, *settings.source);
    if (found.data->IsPartOfGroup()) {
        row.check = true;
        return ImportRowOutcome::Skipped;
    }
    if (!PassesNewSystemLimits(row, settings)) return ImportRowOutcome::Skipped;
    return AddNew(context, row, found.data.get(), settings);
}

ImportRowOutcome HandleImportedStarNoSimbad(ImportedData& row, const HandleImportParams& settings,
                                            ImportRowContext& context, const std::atomic<bool>& stop,
                                            std::string& failure) {
    failure.clear();
    if (RowRefused(row)) {
        row.check = true;
        return ImportRowOutcome::Skipped;
    }
    SystemKey key = SystemKey::None;
    int component = -1;
    context.main->RunAndWait([&] { key = FindRowNames(context, row.names, component); });
    if (key != SystemKey::None) return UpdateListed(context, key, component, row, *settings.source);
    if (!PassesNewSystemLimits(row, settings)) return ImportRowOutcome::Skipped;
    SimbadLookup found;
    ImportRowOutcome ended = ImportRowOutcome::Skipped;
    if (!LookUp(row, settings, context, stop, found, ended, failure)) return ended;
    if (found.status != SimbadLookupStatus::Found || !found.data) return AddNew(context, row, nullptr, settings);
    if (found.data->IsPartOfGroup()) {
        row.check = true;
        return ImportRowOutcome::Skipped;
    }
    // A listed star without the row's names is still the same star.
    context.main->RunAndWait([&] { key = RunFindKeyBySimbadIDs(context, found.data.get(), component); });
    if (key != SystemKey::None) return UpdateListed(context, key, component, row, *settings.source);
    return AddNew(context, row, found.data.get(), settings);
}

std::unique_ptr<StarSystem> NewSystemFromTGAS(SystemNameIndex& names, int id, TGASData& entry,
                                              const SimbadData* object) {
    if (object == nullptr || object->IsPartOfGroup()) return nullptr;
    int component = -1;
    if (FindKeyBySimbadIDs(names, object, component) != SystemKey::None) return nullptr;
    auto system = std::make_unique<StarSystem>(id, false);
    ApplySimbadData(*system, 1, *object, false);
    const std::optional<TGASAstrometry> astrometry = entry.Astrometry();
    if (Location* location = system->GetLocation(); location != nullptr && astrometry)
        location->ApplyTGAS(&*astrometry);
    system->TakePositionConstellation();
    system->ParallaxChanged(0);
    entry.SetUsed(true);
    return system;
}

UnmatchedTGASOutcome AddUnmatchedTGAS(const std::vector<TGASData*>& rows, const ImportRowContext& context,
                                      const std::atomic<bool>& stop,
                                      const std::function<void(int done, int total)>& progress,
                                      UnmatchedTGASCounts& counts, std::string& failure) {
    failure.clear();
    StarList& list = *context.list;
    std::unique_ptr<SystemNameIndex> own;
    SystemNameIndex* names = context.names;
    if (names == nullptr) {
        context.main->RunAndWait([&] { own = std::make_unique<SystemNameIndex>(list); });
        names = own.get();
    }
    const int total = static_cast<int>(rows.size());
    for (int done = 0; done < total; ++done) {
        if (stop) return UnmatchedTGASOutcome::Cancelled;
        TGASData* row = rows[static_cast<std::size_t>(done)];
        bool unused = false;
        std::string id;
        context.main->RunAndWait([&] {
            unused = !row->IsUsed();
            if (unused) id = SimbadIDForTGAS(*row);
        });
        if (unused) {
            std::unique_ptr<SimbadData> object;
            if (!id.empty()) {
                SimbadLookup reply = context.fetcher->SimbadPage(MakeSimbadIDURL(id, context.simbad), stop);
                if (stop) return UnmatchedTGASOutcome::Cancelled;
                if (reply.Failed()) {
                    failure = reply.FailureText();
                    return UnmatchedTGASOutcome::ServiceFailed;
                }
                if (reply.status == SimbadLookupStatus::Found) object = std::move(reply.data);
            }
            bool added = false;
            context.main->RunAndWait([&] {
                if (row->IsUsed()) return;
                // The search sees what the user typed into the current system.
                if (context.window != nullptr) context.window->CommitEdits();
                std::unique_ptr<StarSystem> system = NewSystemFromTGAS(*names, list.NextSystemID(), *row, object.get());
                if (!system) return;
                StarSystem& joined = *system;
                list.AddSystem(std::move(system));
                names->Refresh(joined.Key());
                added = true;
                if (context.window != nullptr) context.window->ShowCurrentSystem();
            });
            ++(added ? counts.added : counts.skipped);
        }
        if (progress) progress(done + 1, total);
    }
    return UnmatchedTGASOutcome::Done;
}

std::string UnmatchedTGASEndText(UnmatchedTGASOutcome outcome, const UnmatchedTGASCounts& counts,
                                 const std::string& failure) {
    const std::string tally =
        FormatInt(counts.added) + " stars added. " + FormatInt(counts.skipped) + " stars skipped.";
    switch (outcome) {
        case UnmatchedTGASOutcome::Cancelled:
            return "The import was cancelled. " + tally;
        case UnmatchedTGASOutcome::ServiceFailed:
            return failure + "; the import stopped. " + tally;
        case UnmatchedTGASOutcome::Failed:
            return "The import failed (" + failure + "). " + tally;
        default:
            return "All Done. " + tally;
    }
}

}  // namespace zb
