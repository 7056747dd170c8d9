/*
 * Looks up catalogue identifiers for a star component and adds the ones that come back
 * unambiguous. PrepareIDFetch copies a component's position, fluxes and names into a
 * FetchIDWrapper and keeps only the catalogues it can ask. RunIDLookups posts one VizieR form per
 * wanted catalogue through a VizierFormPoster, and a reader per catalogue turns each reply page
 * into an identifier. ApplyIDLookups writes the results back into the component's names.
 * FetchComponent ties these steps together for the two job bodies, reading the list only inside
 * main-thread calls and posting the requests on the worker between those calls.
 */
#include "idfetch.h"

#include <utility>
#include <vector>

#include "df_strings.h"
#include "gaiadr2base.h"
#include "newlocation.h"
#include "newstar.h"
#include "star_names.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starproxy.h"
#include "starsystem.h"
#include "utilities.h"

namespace zb {

namespace {

// Magnitudes of 90 or more count as absent, both after Mag's conversion and in a Gaia DR1 reply.
constexpr double kNoMagnitude = 90.0;
constexpr Fixed4 kPreciseError = 250;  // 0.025 mag
constexpr double kDenisNorthLimit = 2.2;  // degrees: the survey covers the southern sky
constexpr std::uint16_t kDenisRadiusArcsec = 20;

// Fixed4 holds ten-thousandths of a magnitude: 123456 becomes 12.3456.
double Mag(Fixed4 value) { return static_cast<double>(value) / 10000.0; }

// Component k's location and names as the look-ups use them: the system's location stands
// for component 1, and a single-component system keeps its identifiers on the system.
const Location* LocationFor(const StarSystem& system, int k) {
    if (k == 1) return system.GetLocation();
    const NewStarBase* star = system.GetStar(k);
    return star ? star->GetLocation() : nullptr;
}

// Templated so that the return type follows the system's constness: PrepareIDFetch gets const
// names and ApplyIDLookups gets names it can change.
template <class System>
auto NamesFor(System& system, int k) -> decltype(system.GetNames()) {
    if (system.StarCount() == 1) return system.GetNames();
    auto* star = system.GetStar(k);
    return star ? star->GetNames() : nullptr;
}

bool EndsInDigit(const std::string& text) { return !text.empty() && text.back() >= '0' && text.back() <= '9'; }

}  // namespace

// The default window runs from G - 0.4 to G + 0.1, so G = 10.0 gives 9.6 to 10.1. It stays that
// way when RP is absent or its error is above kPreciseError. If BP is unusable, the G - RP colour
// recentres the window; otherwise BP - RP does.
bool GaiaDR1GWindow(const GaiaDR2Mags& mags, double& lowG, double& highG) {
    const double g = Mag(mags.G());
    if (g >= kNoMagnitude) return false;
    lowG = g - 0.4;
    highG = g + 0.1;
    const double rp = Mag(mags.RP());
    if (rp >= kNoMagnitude || mags.RPError() > kPreciseError) return true;
    const double bp = Mag(mags.BP());
    if (bp >= kNoMagnitude || mags.BPError() >= kPreciseError) {
        // With c = 0.5: 0.2193 * 0.5 - 0.055451 = 0.054199, so G = 10.0 gives g1 = 9.945801 and a
        // window of 9.8358 to 10.0558. A colour of -0.195 or less keeps the default window.
        const double c = g - rp;
        if (c > -0.195 && c < 1.3) {
            const double g1 = g - (0.2193 * c - 0.055451);
            lowG = g1 - 0.11;
            highG = g1 + 0.11;
        } else if (c >= 1.3) {
            lowG = g - 0.32;
            highG = g - 0.1;
        }
        return true;
    }
    // With d = 1.0: g1 = 10.0 - 0.067455 = 9.932545, giving 9.8225 to 10.0425. A d of -0.34 or
    // less gives G - 0.05 to G + 0.15.
    const double d = bp - rp;
    if (d > -0.34 && d < 3.2) {
        const double g1 = g - (0.082157 * d - 0.014702);
        lowG = g1 - 0.11;
        highG = g1 + 0.11;
    } else if (d >= 3.2) {
        lowG = g - 0.3;
        highG = g - 0.1;
    } else {
        lowG = g - 0.05;
        highG = g + 0.15;
    }
    return true;
}

// Each catalogue is wanted only while the names lack it. A want is then dropped when its inputs
// are absent, and WantsAny is checked both before and after this, so the caller gets nothing
// rather than a wrapper with no requests.
std::optional<FetchIDWrapper> PrepareIDFetch(const StarSystem& system, int k) {
    if (k <= 0 || k > system.StarCount()) return std::nullopt;
    const NewStarBase* star = system.GetStar(k);
    const Location* location = LocationFor(system, k);
    const StarNames* names = NamesFor(system, k);
    if (!star || !location || !names) return std::nullopt;

    FetchIDWrapper w;
    w.wantUCAC4 = !names->HasCatalog("UCAC4");
    w.wantGaiaDR1 = !names->HasCatalog("Gaia DR1");
    w.wantDENIS = !names->HasCatalog("DENIS") && location->DecDegrees() < kDenisNorthLimit;
    w.wantSDSS = !names->HasCatalog("SDSS");
    if (!w.WantsAny()) return std::nullopt;

    // UCAC4 and DENIS both need a whole 2MASS identifier: no component suffix, and an ID part
    // ending in a digit. They also need J and Ks fluxes. Failing any of these drops both
    // catalogues. H is copied whether or not the fluxes hold it.
    if (w.wantUCAC4 || w.wantDENIS) {
        std::string twoMass;
        const StarFluxPlus* flux = star->GetFluxes();
        const CatalogID* id = names->FindID("2MASS");
        const bool whole = id && id->Component().empty() && names->GetIDPart("2MASS", twoMass) && EndsInDigit(twoMass);
        if (whole && flux && flux->HasJ() && flux->HasKs()) {
            w.j = flux->J();
            w.h = flux->H();
            w.ks = flux->Ks();
            if (w.wantDENIS) {
                w.denisJ = flux->J();
                w.denisK = flux->Ks();
            }
            const RaDec p = location->PositionJ2000();
            w.ra2000 = p.ra;
            w.dec2000 = p.dec;
        } else {
            w.wantUCAC4 = false;
            w.wantDENIS = false;
        }
    }
    // Gaia DR1 is searched at the J2015.5 position, while UCAC4 and DENIS use J2000.
    if (w.wantGaiaDR1) {
        const GaiaDR2Mags* mags = star->GetGaiaMags();
        // Asked whenever the window can be formed; G1 is stored only where a record holds it.
        if (mags && GaiaDR1GWindow(*mags, w.lowG, w.highG)) {
            const RaDec p = location->PositionJ2015_5();
            w.ra2015 = p.ra;
            w.dec2015 = p.dec;
        } else {
            w.wantGaiaDR1 = false;
        }
    }
    if (w.wantSDSS && !names->GetIDPart("SDSSobjID", w.sdssObjID)) w.wantSDSS = false;
    if (!w.WantsAny()) return std::nullopt;
    return w;
}

// Takes the fifth cell of the first row. Any further row makes the reply ambiguous.
std::optional<std::string> ReadUCAC4Reply(const std::string& page) {
    VizieRDataBase table;
    std::string cell;
    if (!table.OpenTable("UCAC4 Catalogue (Zacharias+, 2012)", page) || !table.SkipCells(4) || !table.ReadCell(cell))
        return std::nullopt;
    if (table.NextRow() || cell.empty()) return std::nullopt;  // a second row: ambiguous
    return "UCAC4 " + cell;
}

// Reads the thirteenth cell of every row, and each must equal the first row's. The loop stops at
// the first row whose cell cannot be read.
std::optional<std::string> ReadDENISReply(const std::string& page) {
    VizieRDataBase table;
    if (!table.OpenTable("The DENIS database (DENIS Consortium, 2005)", page)) return std::nullopt;
    std::string first;
    std::string last;
    do {
        std::string cell;
        if (!table.SkipCells(12) || !table.ReadCell(cell)) break;
        if (!first.empty() && cell != first) return std::nullopt;  // two different sources
        if (first.empty()) first = cell;
        last = cell;
    } while (table.NextRow());
    if (last.empty()) return std::nullopt;
    return "DENIS " + last;
}

// The source is the fifth cell, followed by a value/error pair. The mean G is kept only when it
// reads as a number, is not the 99.9999 marker, and is below 90. A second row rejects the whole
// reply.
std::optional<GaiaDR1Match> ReadGaiaDR1Reply(const std::string& page) {
    VizieRDataBase table;
    GaiaDR1Match match;
    double flux = 0.0;
    double fluxError = 0.0;
    if (!table.OpenTable("Gaia DR1 (Gaia Collaboration, 2016)", page) || !table.SkipCells(4) ||
        !table.ReadCell(match.source) || !table.ReadValueErrorCells(flux, fluxError))
        return std::nullopt;
    constexpr double kNotRead = 99.9999;
    double meanG = kNotRead;
    if (table.ReadRealCell(kNotRead, meanG) && meanG != kNotRead && meanG < kNoMagnitude) match.meanG = meanG;
    if (table.NextRow() || match.source.empty()) return std::nullopt;
    match.source = "Gaia DR1 " + match.source;
    return match;
}

// Reads the designation from the sixth cell and the mark from the seventh. If the mark cannot be
// read it stays empty, and the designation is accepted.
std::optional<std::string> ReadSDSSReply(const std::string& page) {
    VizieRDataBase table;
    std::string designation;
    std::string mark;
    if (!table.OpenTable("The SDSS Photometric Catalog, Release 9 (Adelman-McCarthy+, 2012)", page) ||
        !table.SkipCells(5) || !table.ReadCell(designation))
        return std::nullopt;
    table.ReadCell(mark);
    if (mark == "*" || designation.empty()) return std::nullopt;  // shared by two objects
    return "SDSS " + designation;
}

// The stop flag goes into this poster's own copy of the HTTP settings, so each Post can end early
// when it is set.
ServiceFormPoster::ServiceFormPoster(VizierSettings settings, const std::atomic<bool>* stop)
    : settings_(std::move(settings)) {
    settings_.http.stop = stop;
}

VizierReply ServiceFormPoster::Post(const std::string& body) { return PostVizierForm(body, settings_); }

// The stop flag is checked both before and after each post, so a reply that arrives after a stop
// is discarded. One page string is reused, and each reader sees only its own request's reply. A
// catalogue without a clean match is left as an empty string.
IDLookupResult RunIDLookups(const FetchIDWrapper& w, VizierFormPoster& poster, const VizierSettings& settings,
                            const std::atomic<bool>& stop) {
    IDLookupResult found;
    // One request; false when the look-ups must end (stopped or the service failed).
    auto post = [&](const std::string& body, std::string& page) {
        if (stop.load()) {
            found.stopped = true;
            return false;
        }
        VizierReply reply = poster.Post(body);
        if (stop.load()) {
            found.stopped = true;
            return false;
        }
        if (!reply.ok) {
            found.serviceFailure = reply.message.empty() ? "The VizieR service failed." : reply.message;
            return false;
        }
        page = std::move(reply.page);
        return true;
    };
    std::string page;
    if (w.wantUCAC4) {
        if (!post(BuildUCAC4Query(w.ra2000, w.dec2000, w.j, w.h, w.ks, settings), page)) return found;
        found.ucac4 = ReadUCAC4Reply(page).value_or("");
    }
    if (w.wantDENIS) {
        if (!post(BuildDENISQuery(w.ra2000, w.dec2000, kDenisRadiusArcsec, Mag(w.denisJ), Mag(w.denisK), settings),
                  page))
            return found;
        found.denis = ReadDENISReply(page).value_or("");
    }
    if (w.wantGaiaDR1) {
        if (!post(BuildGaiaDR1Query(w.ra2015, w.dec2015, w.lowG, w.highG, settings), page)) return found;
        if (auto match = ReadGaiaDR1Reply(page)) {
            found.gaiaDR1 = match->source;
            found.gaiaDR1G = match->meanG;
        }
    }
    if (w.wantSDSS) {
        if (!post(BuildSDSSQuery(w.sdssObjID, settings), page)) return found;
        found.sdss = ReadSDSSReply(page).value_or("");
    }
    return found;
}

// added is only incremented, never reset, so the list job accumulates its total across components.
std::string ApplyIDLookups(StarSystem& system, int k, const IDLookupResult& found, int& added) {
    std::string text;
    if (k <= 0 || k > system.StarCount()) return text;
    NewStarBase* star = system.GetStar(k);
    StarNames* names = NamesFor(system, k);
    if (!star || !names) return text;
    for (const std::string* id : {&found.ucac4, &found.denis, &found.gaiaDR1, &found.sdss}) {
        if (id->empty()) continue;
        if (!names->Add(*id)) break;  // the names refused it: the ones after it are not added
        if (!text.empty()) text += ',';
        text += *id;
        ++added;
    }
    // G1 is set through EditPhotometry only when Gaia DR1 was found with a readable mean G, the
    // names now hold Gaia DR1, and the star has fluxes. A DR1 identifier the names refused
    // therefore never brings its G.
    if (!found.gaiaDR1.empty() && found.gaiaDR1G && names->HasCatalog("Gaia DR1") && star->HasFluxes()) {
        system.EditPhotometry(k, [&](NewStarBase& edited) { edited.GetFluxes()->SetG1(RealToFixed(*found.gaiaDR1G)); });
    }
    // After the SDSS identifier is held, the SDSSobjID that PrepareIDFetch needed is removed, so a
    // later fetch will not ask for it again.
    if (!found.sdss.empty() && names->HasCatalog("SDSS")) names->RemoveCatalog("SDSSobjID");
    return text;
}

namespace {

// One component of the system with this key: prepare, ask, apply. False when the job must
// end (stopped or service failure, told through failure).
bool FetchComponent(StarList& list, SystemKey key, int k, MainThreadRunner& calls, VizierFormPoster& poster,
                    const VizierSettings& settings, const std::atomic<bool>& stop, EditCycle* window,
                    int& added, std::string& text, bool& prepared, std::string& failure) {
    // prepared tells the caller whether there was anything to ask. A component with nothing to ask
    // still returns true, so the list job carries on to the next one.
    std::optional<FetchIDWrapper> wrapper;
    calls.RunAndWait([&] {
        if (StarSystem* system = list.SystemFor(key)) wrapper = PrepareIDFetch(*system, k);
    });
    prepared = wrapper.has_value();
    if (!wrapper) return true;
    const IDLookupResult found = RunIDLookups(*wrapper, poster, settings, stop);
    // After a stop nothing more is written, even what was found before it.
    if (!found.stopped) {
        calls.RunAndWait([&] {
            StarSystem* system = list.SystemFor(key);
            if (!system || stop.load()) return;  // deleted while its requests ran, or stopped since
            // The window shows only the current system: another one changes without disturbing
            // what the user is typing.
            const bool shown = list.Proxy().System() == system;
            if (shown && window != nullptr) {
                window->CommitEdits();
                system = list.SystemFor(key);  // the commit may have changed the list
                if (system == nullptr) return;
            }
            text = ApplyIDLookups(*system, k, found, added);
            if (shown && window != nullptr) window->ShowCurrentSystem();
        });
    }
    // A stop is reported ahead of a service failure, with its own notice text.
    if (found.stopped) {
        failure = std::string(kIDFetchStoppedNotice);
        return false;
    }
    if (!found.serviceFailure.empty()) {
        failure = found.serviceFailure;
        return false;
    }
    return true;
}

}  // namespace

// Started comes first, followed by exactly one of these: the failure notice, the nothing-to-ask
// notice, or the result text. The result text is empty when nothing was added.
void RunSystemIDFetch(StarList& list, SystemKey key, int component, MainThreadRunner& calls,
                      VizierFormPoster& poster, const VizierSettings& settings, const std::atomic<bool>& stop,
                      IDFetchSink& sink, EditCycle* window) {
    sink.Started();
    int added = 0;
    std::string text;
    bool prepared = false;
    std::string failure;
    if (!FetchComponent(list, key, component, calls, poster, settings, stop, window, added, text, prepared, failure)) {
        sink.Notice(failure);
        return;
    }
    if (!prepared) {
        sink.Notice(std::string(kIDFetchNothingToAsk));
        return;
    }
    sink.Result(text);
}

// The keys are read once, at the start, so a system added later is not visited. A system deleted
// meanwhile has a star count of 0 and is skipped.
void RunListIDFetch(StarList& list, MainThreadRunner& calls, VizierFormPoster& poster,
                    const VizierSettings& settings, const std::atomic<bool>& stop, IDFetchSink& sink,
                    EditCycle* window) {
    sink.Started();
    int added = 0;
    std::vector<SystemKey> keys;
    calls.RunAndWait([&] {
        for (int i = 1; i < list.SystemCount(); ++i)  // index 0 is the Sun
            if (const StarSystem* system = list.SystemAt(i)) keys.push_back(system->Key());
    });
    const int total = static_cast<int>(keys.size());
    for (int done = 0; done < total; ++done) {
        const SystemKey key = keys[static_cast<std::size_t>(done)];
        // Progress is reported before each system, so done counts only the systems already
        // finished.
        sink.Progress(done, total);
        int count = 0;
        calls.RunAndWait([&] {
            const StarSystem* system = list.SystemFor(key);
            count = system ? system->StarCount() : 0;
        });
        // Components with nothing to ask are passed over silently. Only a stop or a service
        // failure ends the loop, and the notice then also gives the count added so far.
        for (int k = 1; k <= count; ++k) {
            std::string text;
            bool prepared = false;
            std::string failure;
            if (!FetchComponent(list, key, k, calls, poster, settings, stop, window, added, text, prepared, failure)) {
                sink.Notice(failure + "\r\nIdentifiers Added: " + FormatInt(added));
                return;
            }
        }
    }
    sink.Result("Identifiers Added: " + FormatInt(added));
}

}  // namespace zb
