/*
 * Carries out the user's catalogue look-up commands on the system or star shown through the proxy:
 * matching against the loaded TGAS and Gaia DR2 collections, fetching SIMBAD and VizieR pages, and
 * placing or swapping positions and parallaxes. Network commands follow one path. The fetch runs
 * inside the runner's RunFetch with a cancel flag, and the fetcher passes that flag into the
 * request settings. The result is summarised in a yes/no or button prompt, and only a confirmed
 * answer changes the system, through the proxy or directly. A runner that returns false ends the
 * command with no message; a failed or empty result is reported through the prompter.
 */
#include "lookupcommands.h"

#include <utility>

#include "boundary.h"
#include "datacommands.h"
#include "df_strings.h"
#include "gaiadr2collection.h"
#include "jobrunner.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starproxy.h"
#include "starsystem.h"
#include "systemoutside.h"
#include "tgas.h"
#include "zb_errors.h"

namespace zb {

namespace {

// Why a VizieR look-up gave nothing usable: the service's failure with its reason, or no valid
// result in the page.
template <class Data>
std::string NoValidResults(const VizierFetch<Data>& fetch, std::string_view catalogue) {
    // An empty problem means the page came but held nothing valid; for "APASS" that gives "Unable
    // to find valid APASS results!".
    std::string problem = fetch.Problem(catalogue);
    return problem.empty() ? "Unable to find valid " + std::string(catalogue) + " results!" : problem;
}

// Answers of the Gaia DR2 data box.
enum GaiaChoice { kMags = 110, kMagsAndPos = 120, kMagsPosPllx = 130 };

}  // namespace

// ---- Fetchers and runners ----------------------------------------------------------------

SimbadLookup NetworkLookupFetcher::SimbadPage(const std::string& url, const std::atomic<bool>& cancel) {
    // A local copy gets the cancel pointer, so the shared settings never keep a flag that lives
    // only for this call.
    SimbadSettings settings = simbad_;
    settings.http.stop = &cancel;
    return FetchSimbadData(url, settings);
}

VizierFetch<APASSVizieRData> NetworkLookupFetcher::APASS(const std::string& target, Fixed4 j,
                                                        const std::atomic<bool>& cancel) {
    // Same pattern as the SIMBAD fetch: copy the VizieR settings and attach this request's stop
    // flag.
    VizierSettings settings = vizier_;
    settings.http.stop = &cancel;
    return FetchAPASSByPosition(target, j, settings);
}

VizierFetch<VizieR2MASSData> NetworkLookupFetcher::TwoMASS(const std::string& designation,
                                                          const std::atomic<bool>& cancel) {
    VizierSettings settings = vizier_;
    settings.http.stop = &cancel;
    return Fetch2MASSByID(designation, settings);
}

VizierFetch<VizieRGaiaData> NetworkLookupFetcher::GaiaDR2(const std::string& source, const std::atomic<bool>& cancel) {
    VizierSettings settings = vizier_;
    settings.http.stop = &cancel;
    return FetchGaiaDR2BySource(source, settings);
}

// Runs the work on the calling thread with a flag that is never set and always reports success, so
// callers never take their "not done" branch with this runner.
bool InlineFetchRunner::RunFetch(std::string_view, std::function<void(const std::atomic<bool>&)> work) {
    const std::atomic<bool> never{false};
    work(never);
    return true;
}

// ---- Commands ----------------------------------------------------------------------------

LookupCommands::LookupCommands(StarProxy& proxy, TGASCollection& tgas,
                               const std::unique_ptr<GaiaDR2Collection>& gaiaDR2, Prompter& prompter,
                               LookupFetcher& fetcher, FetchRunner& runner, SimbadSettings simbad,
                               const JobRegistry* jobs)
    : proxy_(proxy),
      tgas_(tgas),
      gaiaDR2_(gaiaDR2),
      prompter_(prompter),
      fetcher_(fetcher),
      runner_(runner),
      simbad_(std::move(simbad)),
      jobs_(jobs) {}

LookupCommands::ItemStates LookupCommands::CurrentItemStates() const {
    // The menus' own states, with no job running.
    const DataMenuFacts facts = DataMenuFactsOf(proxy_, tgas_, gaiaDR2_.get());
    // Each item state is read from the same facts, so the SIMBAD and position menus agree on one
    // snapshot of the proxy.
    const PositionMenuState position = PositionMenuOf(facts);
    ItemStates states;
    states.simbad = ImportMenuOf(facts).simbadItems;
    states.separation = position.setFromSeparation;
    states.swapParallax = position.swapParallax;
    states.tgas = position.tgasMatches;
    states.gaiaDR2Match = position.gaiaDR2Matches;
    return states;
}

// False both with no collection loaded and with a loaded but empty one.
bool LookupCommands::HasGaiaDR2Sources() const { return gaiaDR2_ != nullptr && gaiaDR2_->StarCount() > 0; }

std::string LookupCommands::SimbadAddressOf(std::string_view identifier) const {
    return MakeSimbadIDURL(identifier, simbad_);
}

// ---- TGAS ----

std::vector<TGASData*> LookupCommands::FindTGASCandidates(TGASSearch search) {
    const Location* location = proxy_.SystemLocation();
    // Empty when there is no location, no TGAS data or no system; callers then show "No Stars
    // Found!".
    if (location == nullptr || tgas_.Count() == 0 || proxy_.System() == nullptr) return {};
    if (search == TGASSearch::ByIDs) return tgas_.FindByIDs(TGASLookupIDs(*proxy_.System()));
    // The position search takes the location as RA/Dec in arcseconds; the ID search uses the
    // system's lookup IDs instead.
    const RaDec position = location->RADecArcsec(RAUnit::Arcseconds);
    return tgas_.FindByPosition(position.ra, position.dec);
}

std::vector<TGASData*> LookupCommands::FindTGASForSecondary() {
    // Precondition checked by MatchSecondaryToTGAS: only a non-primary star with its own location
    // comes here.
    ZB_ASSERT(proxy_.StarIndex() > 1);
    const Location* location = proxy_.StarLocation();
    ZB_ASSERT(location != nullptr);
    const RaDec position = location->RADecArcsec(RAUnit::Arcseconds);
    return tgas_.FindByPosition(position.ra, position.dec);
}

std::string LookupCommands::TGASCandidatesText(const std::vector<TGASData*>& list) {
    if (list.empty()) return "No Stars Found!";
    std::string text = "Stars Found :\r\n";
    for (const TGASData* entry : list) text += entry->Describe() + "\r\n";
    return text;
}

void LookupCommands::ApplyTGASToSystem(TGASData& entry) {
    StarSystem* system = proxy_.System();
    ZB_ASSERT(system != nullptr);
    Location* location = system->GetLocation();
    ZB_ASSERT(location != nullptr);
    // Components placed on their own keep their offset from the system.
    const int count = system->StarCount();
    // Sized count+1 so it is indexed by star number; entries 0 and 1 stay zero. With three stars
    // there are four entries, and only stars 2 and 3 can get offsets.
    std::vector<std::pair<double, double>> offsets(static_cast<std::size_t>(count + 1), {0.0, 0.0});
    for (int n = 2; n <= count; ++n) {
        const NewStarBase* star = system->GetStar(n);
        // Offsets are measured before the system moves; stars with no location of their own keep
        // zero and are skipped below.
        if (star->HasLocation()) {
            location->OffsetTo(star->GetLocation(), offsets[static_cast<std::size_t>(n)].first,
                               offsets[static_cast<std::size_t>(n)].second);
        }
    }
    const std::optional<TGASAstrometry> astrometry = entry.Astrometry();
    ZB_ASSERT(astrometry.has_value());
    // The system position takes the TGAS astrometry; each placed component then gets a copy of the
    // new location and is shifted back by its old offset, so it follows the primary.
    const bool taken = system->MovePosition([&](Location& at) { return at.ApplyTGAS(&*astrometry); });
    ZB_ASSERT(taken);
    for (int n = 2; n <= count; ++n) {
        NewStarBase* star = system->GetStar(n);
        if (!star->HasLocation()) continue;
        star->SetLocationCopy(location, true);
        star->GetLocation()->ShiftBy(offsets[static_cast<std::size_t>(n)].first,
                                     offsets[static_cast<std::size_t>(n)].second);
    }
    // Marks the entry as used in the collection once the astrometry is in place.
    entry.SetUsed(true);
}

bool LookupCommands::MatchToTGAS(TGASSearch search) {
    if (proxy_.SystemLocation() == nullptr) {
        prompter_.Inform("No Star System!");
        return false;
    }
    if (tgas_.Count() == 0) {
        prompter_.Inform("TGAS Data is Empty!");
        return false;
    }
    std::vector<TGASData*> found = FindTGASCandidates(search);
    const std::string text = TGASCandidatesText(found);
    // One candidate is applied after a yes; two are paired by MatchTGASPair, where 0 means no
    // pairing; none or three or more are only shown.
    if (found.size() == 1) {
        if (!prompter_.AskYesNo(text + "\r\n" + "Do you want to use this value?")) return false;
        ApplyTGASToSystem(*found[0]);
    } else if (found.size() == 2) {
        const int primary = MatchTGASPair(*proxy_.System(), found);
        if (primary == 0) {
            prompter_.Inform(text);
            return false;
        }
        const std::string which = primary == 1 ? "Matching the first result to the first star."
                                               : "Matching the second result to the first star.";
        if (!prompter_.AskYesNo(text + "\r\n" + which + "\r\nDo you want to use these two values?")) return false;
        const bool applied = ApplyTGASPair(*proxy_.System(), found, primary == 1);
        ZB_ASSERT(applied);
    } else {
        prompter_.Inform(text);
        return false;
    }
    // Index 0 reports a change to the system's own location, as the secondary command reports its
    // star index.
    proxy_.System()->ParallaxChanged(0);
    return true;
}

bool LookupCommands::MatchSecondaryToTGAS() {
    if (tgas_.Count() == 0) {
        prompter_.Inform("TGAS Data is Empty!");
        return false;
    }
    // Only a non-primary star that has its own location can take a TGAS match, and exactly one
    // candidate must be found.
    if (proxy_.StarIndex() <= 1 || proxy_.StarLocation() == nullptr) {
        prompter_.Inform("This procedure is only for non-primary\r\nstars in widely separated binaries!");
        return false;
    }
    std::vector<TGASData*> found = FindTGASForSecondary();
    const std::string text = TGASCandidatesText(found);
    if (found.size() != 1) {
        prompter_.Inform(text);
        return false;
    }
    if (!prompter_.AskYesNo(text + "\r\n" + "Do you want to use this value?")) return false;
    const std::optional<TGASAstrometry> astrometry = found[0]->Astrometry();
    ZB_ASSERT(astrometry.has_value());
    const bool applied = proxy_.StarLocation()->ApplyTGAS(&*astrometry);
    ZB_ASSERT(applied);
    found[0]->SetUsed(true);
    proxy_.System()->ParallaxChanged(proxy_.StarIndex());
    return true;
}

// ---- Gaia DR2 candidates ----

bool LookupCommands::ShowGaiaDR2Matches(double maxDistance) {
    // The search writes the separations of the collection's sources: not while a job uses it.
    if (jobs_ != nullptr && jobs_->UsesGaiaDR2()) return false;
    GaiaDR2Collection* collection = gaiaDR2_.get();
    // The distance must lie strictly between 0 and 3.75; the negated comparisons also reject NaN.
    // False means no search ran, while true means the user was told something, even "No Matches
    // Found!".
    if (collection == nullptr || !(maxDistance > 0.0) || !(maxDistance < 3.75)) return false;
    const StarSystem* system = proxy_.System();
    if (system == nullptr) return false;
    const Location* location = nullptr;
    const StarNames* starNames = nullptr;
    const StarNames* systemNames = nullptr;
    // Fills the star's location and name pointers; with all three null there is nothing to match
    // on.
    if (!system->GetStarParts(proxy_.StarIndex(), location, starNames, systemNames)) return false;
    if (location == nullptr && starNames == nullptr && systemNames == nullptr) return false;
    DR2SearchOptions options;
    options.maxSeparation = static_cast<float>(maxDistance);
    int code = kGaiaMatchNone;
    // The first argument tells the search whether the system has more than one star; code receives
    // what kind of match was found.
    GaiaStarList list = collection->FindMatches(system->StarCount() > 1, starNames, systemNames, location, options, code);
    if (list.empty()) {
        prompter_.Inform("No Matches Found!");
        return true;
    }
    std::string text;
    switch (code) {
        case kGaiaMatchStarIDs: text = "Name Match to Star"; break;
        case kGaiaMatchSystemIDs: text = "Name Match to System"; break;
        case kGaiaMatchNone: text = "No Matches"; break;
        default: text = "Location Matches"; break;
    }
    text += " | " + FormatInt(static_cast<long long>(list.size())) + "matches.\r\n\r\n" + list[0]->SummaryText();
    // At most the first two candidates are described, whatever the count.
    if (list.size() >= 2) text += "\r\n\r\n" + list[1]->SummaryText();
    // The summaries are already in text, so the list is cleared before the prompt.
    ClearCandidateList(list);
    prompter_.Inform(text);
    return true;
}

// ---- SIMBAD ----

std::unique_ptr<SimbadData> LookupCommands::FetchPage(const std::string& address) {
    SimbadLookup lookup;
    // False from the runner ends here with no message.
    if (!runner_.RunFetch("Simbad", [&](const std::atomic<bool>& cancel) { lookup = fetcher_.SimbadPage(address, cancel); })) {
        return nullptr;
    }
    if (lookup.status != SimbadLookupStatus::Found || !lookup.data) {
        // Something downloaded but unusable is a parse failure; nothing downloaded is a download
        // failure, reported with the service's message when there is one.
        if (!lookup.NothingDownloaded()) {
            prompter_.Inform("Unable to parse the resulting page!");
        } else {
            // Why it could not be downloaded: a service that cannot be reached is not "no data".
            prompter_.Inform(lookup.message.empty() ? std::string("Unable to download the page!")
                                                    : "Unable to download the page! " + lookup.message);
        }
        return nullptr;
    }
    // Ownership of the parsed page passes to the caller.
    return std::move(lookup.data);
}

bool LookupCommands::ApplySimbadData(const std::string& address, bool fluxesOnly) {
    ZB_ASSERT(proxy_.System() != nullptr);
    ZB_ASSERT(!address.empty());
    const std::unique_ptr<SimbadData> page = FetchPage(address);
    if (!page) return false;
    std::string question;
    page->SummaryText(question, fluxesOnly);
    question += "\r\nDo you want to use this data?";
    if (proxy_.System()->StarCount() > 1) {
        question += "\r\nDue to multiple stars, names and catalog IDs will be placed in the notes";
    }
    if (!prompter_.AskYesNo(question)) return false;
    // Qualified so it calls the namespace function, not this member of the same name, which
    // unqualified lookup would find first.
    if (!zb::ApplySimbadData(*proxy_.System(), proxy_.StarIndex(), *page, fluxesOnly)) {
        prompter_.Inform("Unable to add Simbad Data.");
        return false;
    }
    return true;
}

bool LookupCommands::ApplySimbadLogG(const std::string& address) {
    ZB_ASSERT(proxy_.System() != nullptr);
    ZB_ASSERT(!address.empty());
    const std::unique_ptr<SimbadData> page = FetchPage(address);
    if (!page) return false;
    if (page->logG < -90000) {  // below -9.0: none
        prompter_.Inform("No Log g information found!");
        return false;
    }
    std::string question;
    page->LogGSummaryText(question);
    question += "\r\n\r\nDo you want to use this data?";
    if (!prompter_.AskYesNo(question)) return false;
    if (!zb::ApplySimbadLogG(*proxy_.System(), proxy_.StarIndex(), *page)) {
        prompter_.Inform("Unable to add Log g from Simbad Data.");
        return false;
    }
    return true;
}

bool LookupCommands::CopySimbadIDsToNotes(const std::string& address) {
    ZB_ASSERT(proxy_.System() != nullptr);
    ZB_ASSERT(!address.empty());
    const std::unique_ptr<SimbadData> page = FetchPage(address);
    if (!page) return false;
    std::string question;
    page->SummaryText(question, false);
    question += "\r\nDo you want to copy Catalog IDs to the notes?";
    if (!prompter_.AskYesNo(question)) return false;
    StarSystem& system = *proxy_.System();
    // The names and then the catalogue IDs are each appended on a new line of the system notes.
    system.AddToNotes("\r\n" + page->GetNames(), true);
    system.AddToNotes("\r\n" + page->CatalogIDsText(), false);
    return true;
}

// ---- VizieR ----

std::string LookupCommands::IDPart(std::string_view catalog) const {
    const StarSystem* system = proxy_.System();
    if (system == nullptr) return {};
    // A single-star system is looked up by the system's names, a multiple one by the current
    // star's; empty when there is no system, no names or no ID for that catalogue.
    const StarNames* names = system->StarCount() == 1 ? proxy_.SystemNames() : proxy_.StarNames();
    std::string part;
    if (names == nullptr || !names->GetIDPart(catalog, part)) return {};
    return part;
}

bool LookupCommands::FetchAPASSMagnitudes(bool withSimbad) {
    const StarSystem* system = proxy_.System();
    std::string id;
    if (system != nullptr) {
        // APASS is looked up by the preferred ID text, not by a catalogue's ID part.
        const StarNames* names = system->StarCount() == 1 ? proxy_.SystemNames() : proxy_.StarNames();
        if (names != nullptr) id = names->PreferredIDText();
    }
    NewStarBase* star = proxy_.CurrentStar();
    if (system == nullptr || id.empty() || star == nullptr) {
        prompter_.Inform("Unable to get lookup catalog id!");
        return false;
    }
    // The star's J magnitude goes with the position search; kFixedNone when the star has no flux
    // record.
    const Fixed4 j = star->HasFluxes() ? star->GetFluxes()->J() : kFixedNone;
    std::string simbadAddress;
    if (withSimbad) simbadAddress = SimbadAddressOf(id);
    VizierFetch<APASSVizieRData> apass;
    SimbadLookup simbad;
    // Both fetches share one runner call, and APASS is skipped if cancel was set during the SIMBAD
    // fetch.
    const bool done = runner_.RunFetch("APASS", [&](const std::atomic<bool>& cancel) {
        if (!simbadAddress.empty()) simbad = fetcher_.SimbadPage(simbadAddress, cancel);
        if (!cancel) apass = fetcher_.APASS(id, j, cancel);
    });
    if (!done) return false;
    // At least one row is needed; otherwise the VizieR problem or the "no valid results" text is
    // shown.
    if (apass.status != VizierFetchStatus::Found || !apass.data || apass.data->Count() < 1) {
        prompter_.Inform(NoValidResults(apass, "APASS"));
        return false;
    }
    const APASSVizieRData& rows = *apass.data;
    // One row gives "Found 1 valid APASS result:", two give "results".
    std::string question = "Found " + FormatInt(rows.Count()) + " valid APASS result" + (rows.Count() >= 2 ? "s" : "") + ":\r\n";
    for (std::int32_t i = 0; i < rows.Count(); ++i) {
        std::string row;
        rows.RowText(i, row);
        question += row + "\r\n";
    }
    // SIMBAD fluxes are shown for comparison when found; a download failure with a message is
    // named; a page that could not be parsed adds nothing.
    if (simbad.status == SimbadLookupStatus::Found && simbad.data) {
        question += "Simbad " + simbad.data->FluxesText() + "\r\n";
    } else if (!simbadAddress.empty() && simbad.NothingDownloaded() && !simbad.message.empty()) {
        question += "Simbad: " + simbad.message + "\r\n";
    }
    question += " Do you want to use valid values from the first result?";
    if (!prompter_.AskYesNo(question)) return false;
    // Only the first result row is applied, band by band.
    proxy_.EditPhotometry([&](NewStarBase& edited) {
        // A record is made only for a band the result holds.
        Fixed4 b = 0, bError = 0, rc = 0, ic = 0;
        if (rows.GetB(0, b, bError)) {
            StarFluxPlus& fluxes = edited.FluxesOrCreate();
            fluxes.SetB(b);
            fluxes.SetBError(bError);
        }
        if (rows.GetRc(0, rc)) edited.FluxesOrCreate().SetRc(rc);
        if (rows.GetIc(0, ic)) edited.FluxesOrCreate().SetIc(ic);
        double v = 0.0;
        // V is set only for a star that is not a brown dwarf and only when the row has it.
        if (!edited.IsBrownDwarf() && rows.GetV(0, v)) static_cast<StarInfo&>(edited).SetVisualMagnitude(v);
    });
    return true;
}

bool LookupCommands::Fetch2MASSMagnitudes() {
    const std::string id = IDPart("2MASS");
    NewStarBase* star = proxy_.CurrentStar();
    if (id.empty() || star == nullptr) {
        prompter_.Inform("Object does not have 2MASS ID!");
        return false;
    }
    VizierFetch<VizieR2MASSData> result;
    if (!runner_.RunFetch("2MASS", [&](const std::atomic<bool>& cancel) { result = fetcher_.TwoMASS(id, cancel); })) {
        return false;
    }
    // A result whose every band is bad counts as no result.
    if (result.status != VizierFetchStatus::Found || !result.data || result.data->AllBandsBad()) {
        prompter_.Inform(NoValidResults(result, "2MASS"));
        return false;
    }
    const VizieR2MASSData& data = *result.data;
    if (!prompter_.AskYesNo("Found 2MASS Results: \r\n" + data.Text() + "\r\n" + " Do you want to use these values?")) {
        return false;
    }
    proxy_.EditPhotometry([&](NewStarBase& edited) {
        // A flux record is always made here; since not all bands are bad, at least one is written.
        // The Ks error is taken only together with Ks.
        StarFluxPlus& fluxes = edited.FluxesOrCreate();
        if (!data.JBad()) fluxes.SetJ(data.J());
        if (!data.HBad()) fluxes.SetH(data.H());
        if (!data.KsBad()) {
            fluxes.SetKs(data.Ks());
            fluxes.SetKsError(data.KsError());
        }
    });
    return true;
}

bool LookupCommands::FetchGaiaDR2Data() {
    const std::string id = IDPart("Gaia DR2");
    NewStarBase* star = proxy_.CurrentStar();
    if (id.empty() || star == nullptr) {
        prompter_.Inform("Object does not have Gaia DR2!");
        return false;
    }
    VizierFetch<VizieRGaiaData> result;
    if (!runner_.RunFetch("Gaia DR2", [&](const std::atomic<bool>& cancel) { result = fetcher_.GaiaDR2(id, cancel); })) {
        return false;
    }
    if (result.status != VizierFetchStatus::Found || !result.data || result.data->Magnitudes() == nullptr) {
        prompter_.Inform(NoValidResults(result, "Gaia DR2"));
        return false;
    }
    const VizieRGaiaData& data = *result.data;
    // Buttons and answers run in parallel, with "No" having no answer. Without a parallax,
    // pressing "No" gives 2, which is not below answers' size 2, so the method returns false.
    std::vector<std::string> buttons{"Mags", "Mags and Pos"};
    std::vector<int> answers{kMags, kMagsAndPos};
    if (data.HasParallax()) {
        buttons.push_back("Mags,Pos,Pllx");
        answers.push_back(kMagsPosPllx);
    }
    buttons.push_back("No");
    const int pressed =
        prompter_.AskButtons("Found Gaia DR2 Results: \r\n" + data.Text() + "\r\n" + " Do you want to use these values?",
                             buttons, "Choose the Data", 0);
    if (pressed < 0 || pressed >= static_cast<int>(answers.size())) return false;
    const int choice = answers[static_cast<std::size_t>(pressed)];

    // The magnitudes are set for every choice except "No".
    star->SetGaiaMags(*data.Magnitudes());
    if (choice == kMagsAndPos || choice == kMagsPosPllx) {
        // The service gives the position as sexagesimal texts; decimal degrees are taken too.
        const auto place = [&data](Location& at) {
            return at.SetRADecText(Epoch::J2015_5, data.RAText(), data.DecText()) ||
                   at.SetRADecDegreesText(Epoch::J2015_5, data.RAText(), data.DecText());
        };
        Location* target = proxy_.StarLocation();
        // A primary with no location of its own moves the whole system. Any other star without a
        // location first gets a copy of the system location, then takes the Gaia position. With
        // neither location, nothing is placed.
        if (target == nullptr && proxy_.StarIndex() == 1) {
            proxy_.System()->MovePosition(place);
        } else {
            if (target == nullptr && proxy_.SystemLocation() != nullptr) {
                star->SetLocationCopy(proxy_.SystemLocation(), true);
                target = proxy_.StarLocation();
            }
            if (target != nullptr) place(*target);
        }
    }
    if (choice == kMagsPosPllx) {
        Location* own = proxy_.StarLocation();
        // The parallax goes to the star's own location if it has one, else to the system's; it is
        // changed only if it fits the list and the replacement succeeds.
        Location* target = own != nullptr ? own : proxy_.SystemLocation();
        if (target != nullptr && ParallaxFitsList(data.Parallax()) &&
            target->ReplaceParallax(data.Parallax(), data.ParallaxError())) {
            // The source sets the uncertain flag from the Gaia DR2 error.
            target->SetParallaxSource("Gaia DR2");
            target->ClearCopiedFlag();
            // Reports the star index for a star location, 0 for the system location.
            proxy_.System()->ParallaxChanged(own != nullptr ? proxy_.StarIndex() : 0);
        }
    }
    return true;
}

// ---- Positions ----

bool LookupCommands::SetSecondaryLocation() {
    NewStarBase* star = proxy_.CurrentStar();
    const Location* systemLocation = proxy_.SystemLocation();
    // Needs a system, a current non-primary star and a system location; otherwise false without a
    // message.
    if (proxy_.System() == nullptr || star == nullptr || systemLocation == nullptr || proxy_.StarIndex() < 2) {
        return false;
    }
    const std::string input = Trim(prompter_.InputBox(
        "Set Secondary Location",
        "Enter the separation \xCF\x81 (in arcseconds) and\r\nthe position angle \xCE\xB8 (in degrees) below :", ""));
    // A blank or dismissed input ends the command silently.
    if (input.empty()) return false;
    std::string message;
    double separation = 0.0, angle = 0.0;
    // On failure message says why, and separation and angle are not used.
    if (!ParseSeparationInput(systemLocation, input, message, separation, angle)) {
        prompter_.Inform("Could not calculate location : " + message);
        return false;
    }
    // The new location is the system location offset by the separation and angle; the star's
    // location is replaced only after a yes.
    std::unique_ptr<Location> placed = Location::CreateOffset(systemLocation, separation, angle);
    const std::string question = "The computeted position is : \r\nRA: " + placed->GetRAText() +
                                 "  Dec: " + placed->GetDecText() + "\r\nDo you want to use this location?";
    if (!prompter_.AskYesNo(question)) return false;
    star->SetLocation(std::move(placed));
    return true;
}

bool LookupCommands::SwapParallax() {
    Location* location = proxy_.SystemLocation();
    const int count = proxy_.OldParallaxCount();
    // Needs at least one older parallax and a system location.
    if (count == 0 || location == nullptr) return false;
    OlderEntry which = OlderEntry::First;
    // With one older parallax a yes swaps the first; with more, "First" or "Last" chooses, and
    // "Cancel" or a closed box ends.
    if (count == 1) {
        if (!prompter_.AskYesNo("Do you want to swap the current parallax with the old one?")) return false;
    } else {
        const int pressed = prompter_.AskButtons("Which old parallax do you want to swap with the old one?",
                                                 {"First", "Last", "Cancel"}, "Pick the parallax", 0);
        if (pressed == 0) {
            which = OlderEntry::First;
        } else if (pressed == 1) {
            which = OlderEntry::Last;
        } else {
            return false;
        }
    }
    // A swap that fails is reported, and the system is not told of any change.
    if (!location->SwapWithOlderParallax(which)) {
        prompter_.Inform("Error while trying to swap Parallax!");
        return false;
    }
    proxy_.System()->ParallaxChanged(0);
    return true;
}

}  // namespace zb
