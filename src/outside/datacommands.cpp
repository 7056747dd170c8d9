/*
 * Gathers what the Data menus depend on and turns it into their enabled states, and carries out
 * the menu commands. The registry's running jobs go through DataMenuJobsOf, then DataMenuFactsOf
 * with the proxy and collections, then ImportMenuOf, ExportMenuOf, ToolsMenuOf and PositionMenuOf,
 * each of which reads only the facts. Most commands commit the frames' edits, change the list or
 * current system, show it again, and report through Inform. Inform turns the busy indicator off
 * before the prompter speaks, and the Busy guard pairs it on and off around slow work.
 */
#include "datacommands.h"

#include <ios>

#include "atomicfile.h"
#include "boundary.h"
#include "df_strings.h"
#include "estdiagnostics.h"
#include "estimatecommands.h"
#include "gaiadr2collection.h"
#include "jobrunner.h"
#include "namingtables.h"
#include "newlocation.h"
#include "newstar.h"
#include "nltt_match.h"
#include "star_names.h"
#include "starlist.h"
#include "starlist_estimates.h"
#include "starlist_outside.h"
#include "starproxy.h"
#include "starsystem.h"
#include "tgas.h"
#include "utilities2.h"

namespace zb {

namespace {
// The dialog filter, a description and a pattern split by '|', shared by the TGAS and NLTT file
// dialogs.
constexpr std::string_view kCSVFilter = "Comma Separated Values (*.csv)|*.csv";
// The limit passed to WriteUnmatched after an NLTT cross-match.
constexpr double kNLTTParallaxLimit = 25.0;
}  // namespace

// ---- Enabled states ----

DataMenuJobs DataMenuJobsOf(const JobRegistry& jobs) {
    DataMenuJobs running;
    // Either TGAS job counts, so both block the same menu items.
    running.tgasJob = jobs.Running(JobKind::BulkTGASMatch) || jobs.Running(JobKind::UnmatchedTGASImport);
    running.tgasLoading = jobs.Running(JobKind::TGASLoad);
    running.systemIDFetch = jobs.Running(JobKind::IdentifierFetch);
    running.listIDFetch = jobs.Running(JobKind::ListIdentifierFetch);
    return running;
}

// gaiaDR2 may be null; then both Gaia DR2 facts stay false.
DataMenuFacts DataMenuFactsOf(const StarProxy& proxy, const TGASCollection& tgas, const GaiaDR2Collection* gaiaDR2,
                              const DataMenuJobs& jobs) {
    DataMenuFacts facts;
    const StarSystem* system = proxy.System();
    facts.hasSystem = system != nullptr;
    // The Sun counts as a system but not as selectable, so Sun-only items stay off for it.
    facts.selectable = system != nullptr && !system->IsSun();
    if (const NewStarBase* star = proxy.CurrentStar(); star != nullptr) {
        facts.brownDwarf = star->IsBrownDwarf();
        const GaiaDR2Mags* gaia = star->GetGaiaMags();
        // gaiaG needs both the magnitudes and KnownBelow90 of their G.
        facts.gaiaG = gaia != nullptr && KnownBelow90(gaia->G());
    }
    facts.componentIndex = proxy.StarIndex();
    const Location* location = proxy.SystemLocation();
    // False without a location as well as with no older parallaxes.
    facts.olderParallaxes = location != nullptr && !location->OlderParallaxes().empty();
    facts.hasTGAS = tgas.Count() > 0;
    facts.gaiaDR2Exists = gaiaDR2 != nullptr;
    facts.hasGaiaDR2 = gaiaDR2 != nullptr && gaiaDR2->StarCount() > 0;
    // A load counts as a running job too, so it blocks what a TGAS job blocks.
    facts.jobRunning = jobs.tgasJob || jobs.tgasLoading;
    facts.tgasLoading = jobs.tgasLoading;
    facts.systemIDFetch = jobs.systemIDFetch;
    facts.listIDFetch = jobs.listIDFetch;
    return facts;
}

ImportMenuState ImportMenuOf(const DataMenuFacts& f) {
    ImportMenuState s;
    s.addUnmatchedGaiaDR2 = f.hasGaiaDR2;
    s.simbadItems = f.hasSystem;
    // Loading adds rows while a job walks them.
    s.loadSimplifiedTGAS = !f.jobRunning;
    // Needs rows to import, and no job walking or loading them.
    s.importUnmatchableTGAS = f.hasTGAS && !f.jobRunning;
    s.nlttCrossMatch = true;
    // One fetch of each kind at a time; the Sun has no identifiers to fetch.
    s.getIDsFromVizieR = f.selectable && !f.systemIDFetch;
    return s;
}

ExportMenuState ExportMenuOf(const DataMenuFacts& f) {
    ExportMenuState s;
    s.simplifiedTGAS = f.hasTGAS;
    s.unmatchedTGAS = f.hasTGAS;
    s.gaiaDR2CSV = f.gaiaDR2Exists;
    return s;
}

ToolsMenuState ToolsMenuOf(const DataMenuFacts& f) {
    ToolsMenuState s;
    s.simbadBrowserLookups = f.selectable;
    // The second argument is true whenever a component is selected (index 1 or more), not only for
    // a second star.
    const EstimateItemStates estimates = EstimateItemStatesFrom(f.selectable, f.componentIndex > 0, f.brownDwarf, f.gaiaG);
    s.sdssEntry = estimates.sdss;
    // One item covers both entries, so it is on only when each of the two is allowed.
    s.apassAndTycho2Entry = estimates.apass && estimates.tycho2;
    s.miscEstimates = estimates.fluxEstimates;
    s.gaiaEstimates = estimates.uFromGaia;
    s.addIDsFromVizieR = !f.listIDFetch;
    // Stop is offered while either fetch runs, though adding is blocked only by the list-wide one.
    s.stopIDsFromVizieR = f.systemIDFetch || f.listIDFetch;
    return s;
}

PositionMenuState PositionMenuOf(const DataMenuFacts& f) {
    PositionMenuState s;
    // Only from the second component on; index 1 (the primary) or 0 leaves it off.
    s.setFromSeparation = f.componentIndex > 1;
    s.swapParallax = f.olderParallaxes;
    s.entries = f.selectable;
    // Not while rows are still loading.
    s.tgasMatches = f.hasTGAS && !f.tgasLoading;
    // Unlike the single TGAS matches, any TGAS job blocks the bulk match, not only a load.
    s.bulkTGASMatch = f.hasTGAS && !f.jobRunning;
    s.gaiaDR2Matches = f.hasGaiaDR2;
    return s;
}

std::string WithCSVExtension(const std::string& fileName) {
    const std::size_t n = fileName.size();
    // The n >= 4 guard keeps substr in range: "stars.CSV" comes back as is, "csv" becomes
    // "csv.csv", "a.cs" becomes "a.cs.csv".
    if (n >= 4 && AsciiLower(std::string_view(fileName).substr(n - 4)) == ".csv") return fileName;
    return fileName + ".csv";
}

// ---- The commands ----

// The command's own busy indicator: a message turns it off (SetBusy), work after the message
// turns it on again, and the end of the command turns off only what is still on.
class DataCommands::Busy {
public:
    // On at construction and off at destruction; Set lets a command switch it in between.
    explicit Busy(DataCommands& owner) : owner_(owner) { Set(true); }
    ~Busy() { Set(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    void Set(bool on) { owner_.SetBusy(on); }

private:
    DataCommands& owner_;
};

void DataCommands::SetBusy(bool on) {
    // Repeats are dropped, so the window sees strict on/off pairs: after Inform has turned it off,
    // the guard's closing off does nothing.
    if (busyShown_ == on) return;
    busyShown_ = on;
    if (steps.busy) steps.busy(on);
}

DataCommands::DataCommands(StarList& list, TGASCollection& tgas, Prompter& prompter, SimbadSettings simbad,
                           EditFrames& frames)
    : list_(list), tgas_(tgas), prompter_(prompter), simbad_(std::move(simbad)), frames_(frames) {}

// The indicator goes off first so the message is not shown while the window looks busy.
void DataCommands::Inform(const std::string& message) {
    SetBusy(false);
    prompter_.Inform(message);
}

void DataCommands::RenumberIDs() {
    // The shown system's id changes with the others: it is shown again, so what the controls
    // hold goes into the model first.
    frames_.CommitEdits();
    list_.RenumberIDs();
    // Every row is redrawn from the first, since any id may have changed.
    list_.RefreshListFrom(0);
    frames_.ShowCurrentSystem();
}

void DataCommands::SortByDistance() {
    // Committed first so the current system's edits are in the model before the order changes.
    frames_.CommitEdits();
    list_.SortByDistance();
    frames_.ShowCurrentSystem();
}

void DataCommands::FindByName() {
    frames_.CommitEdits();
    const std::string name = Trim(prompter_.InputBox("Search Box", "Enter a name to look for:", ""));
    // An empty or cancelled answer does nothing; the edits are already committed.
    if (name.empty()) return;
    int component = 0;
    const int found = list_.FindByName(name, component);
    if (found < 0) {
        Inform("Nothing found!");
        return;
    }
    list_.SetCurrent(found);
    frames_.ShowCurrentSystem();
    // FindByName reports which component matched; it is selected only from 2 up to the system's
    // star count, so 0 or 1, or 3 in a two-star system, leaves the default tab.
    if (component >= 2 && list_.Proxy().System() != nullptr && component <= list_.Proxy().System()->StarCount()) {
        list_.Proxy().SelectStar(component);
        frames_.ShowComponentTabs();
    }
}

void DataCommands::FindByID() {
    frames_.CommitEdits();
    const std::string text = Trim(prompter_.InputBox("Search Box", "Enter a system id to look for:", ""));
    if (text.empty()) return;
    std::int32_t id = 0;
    // Text that is not a 32-bit integer, and any id below 2, is refused before the search starts.
    if (!ParseInt32(text, id) || id < 2) {
        Inform("Input is not a valid id!");
        return;
    }
    Busy busy(*this);
    const int found = list_.FindByID(id);
    if (found < 0) {
        Inform("Nothing found!");
        return;
    }
    list_.SetCurrent(found);
    // Turned off before the system is shown; the guard's own off at return is then dropped.
    busy.Set(false);
    frames_.ShowCurrentSystem();
}

void DataCommands::RenameCatalogs() {
    const std::optional<std::string> text = prompter_.InputQuery(
        "Rename Catalogs", "Enter a semicolon delimited list of catalog pairs.\r\nThe first the old name, the second the new one.",
        "");
    if (!text) return;
    // The identifiers are shown again afterwards: what the frames hold goes in first.
    frames_.CommitEdits();
    const int count = list_.RenameCatalogs(*text);
    // -1 means badly formatted input; any other negative means a new name is not a catalog name
    // and nothing was renamed.
    if (count == -1) {
        Inform("The input was not properly formatted!");
        return;
    }
    if (count < 0) {
        Inform("A new name is not a catalog name! Nothing was renamed.");
        return;
    }
    Inform(Trim(FormatInt(count)) + " catalog entries were renamed.");
    frames_.ShowCurrentSystem();
}

std::string DataCommands::PreferredID() const {
    const StarProxy& proxy = list_.Proxy();
    std::string id;
    // The component's identifier first; the system's is used when the component has no names or
    // its text is empty.
    if (const zb::StarNames* own = proxy.StarNames(); own != nullptr) id = own->PreferredIDText();
    if (id.empty() && proxy.SystemNames() != nullptr) id = proxy.SystemNames()->PreferredIDText();
    return id;
}

void DataCommands::SimbadIDLookup() {
    // Without a location there is no system to look up, and nothing is said.
    if (list_.Proxy().SystemLocation() == nullptr) return;
    const std::string id = PreferredID();
    if (id.empty()) {
        Inform("System does not have the right catalog IDs!");
        return;
    }
    if (steps.openInBrowser) steps.openInBrowser(MakeSimbadIDURL(id, simbad_));
}

void DataCommands::SimbadLocationLookup() {
    const Location* at = list_.Proxy().SystemLocation();
    // Both coordinate texts are needed; the epoch is passed truncated to a whole number.
    if (at == nullptr || at->GetRAText().empty() || at->GetDecText().empty()) return;
    const std::string url =
        MakeSimbadCoordURL(at->GetRAText(), at->GetDecText(), 2, static_cast<int>(at->GetEpoch()), simbad_);
    if (steps.openInBrowser) steps.openInBrowser(url);
}

void DataCommands::FindConstellation() {
    StarSystem* system = list_.Proxy().System();
    if (system == nullptr || system->IsSun()) return;
    frames_.CommitEdits();
    // The result is a 1-based index into ConstellationNames; anything outside
    // 1..kConstellationCount is an error.
    const int c = list_.Proxy().FindConstellation();
    if (c < 1 || c > kConstellationCount) {
        Inform("Error: cannot find constellation!");
        return;
    }
    const std::string question = "The consteallation found is " +
                                 std::string(ConstellationNames[static_cast<std::size_t>(c - 1)].name) + ".\r\n" +
                                 "Do we change the constellation to this?";
    // Either answer tells the model whether the constellation follows the position from now on.
    if (!prompter_.AskYesNo(question)) {
        // A "no" still goes to the system, not just a "yes".
        system->DeclineFoundConstellation(c);
        return;
    }
    system->AcceptFoundConstellation(c);
    frames_.ShowCurrentSystem();
}

void DataCommands::EnterParallax() {
    StarSystem* system = list_.Proxy().System();
    Location* location = list_.Proxy().SystemLocation();
    if (system == nullptr || location == nullptr) return;
    const std::string answer = Trim(prompter_.InputBox(
        "Parallax Entry", "Enter the Parallax Source, Parallax, and Parallax error, below:", lastParallaxEntry_));
    if (answer.empty()) return;
    // A parallax typed into the location frame must not overwrite this one later.
    frames_.CommitEdits();
    // Cleared before the parse, so afterwards it holds just the source this answer gave, even when
    // the parse failed.
    lastParallaxEntry_.clear();
    std::string source;
    const bool set = location->ReplaceParallaxFromText(answer, source);
    lastParallaxEntry_ = source;
    if (!set) {
        // The edits were committed, so the system is shown again before the failure is reported.
        frames_.ShowCurrentSystem();
        Inform("Cannot set parallax with this input!");
        return;
    }
    // As a typed parallax: linked components follow, the averager and the estimates with them.
    system->ParallaxChanged(0);
    frames_.ShowCurrentSystem();
    Inform("Parallax set!");
}

void DataCommands::EnterProperMotion() {
    StarSystem* system = list_.Proxy().System();
    if (system == nullptr || list_.Proxy().SystemLocation() == nullptr) return;
    std::string answer = Trim(prompter_.InputBox(
        "PM Entry", "Enter RA and Dec Proper Motions components (in\r\nmilli-arcsec, separated by a space) below:", ""));
    std::string first;
    double ra = 0.0;
    double dec = 0.0;
    // The first word and the rest are parsed as the RA and Dec pair; the edits are committed only
    // once that succeeds.
    bool set = SplitOffFirstWord(answer, first) && ParseRealPair(first, answer, ra, dec);
    if (set) {
        frames_.CommitEdits();
        // ProperMotionToPolar takes Dec before RA; component 0 gets the total and the position
        // angle.
        const PolarMotion polar = ProperMotionToPolar(dec, ra);
        set = system->SetLocationProperMotion(0, polar.total, polar.positionAngle);
        // Only after a commit is the system shown again on failure; a failed parse touched
        // nothing.
        if (!set) frames_.ShowCurrentSystem();
    }
    if (!set) {
        Inform("Proper Motion not set!");
        return;
    }
    frames_.ShowCurrentSystem();
    Inform("Proper Motion set.");
}

bool DataCommands::CheckSimbadAddress(const std::string& address) {
    if (IsSimbadAddress(address, simbad_)) return true;
    Inform("Only Simbad pages can be used: the address must start with http:// or https:// followed by " +
           URLHost(simbad_.serviceUrl) + ".");
    return false;
}

bool DataCommands::AskMinimumParallax(double& value) {
    const std::string text =
        Trim(prompter_.InputBox("Parallax Entry", "Enter the minimum Parallax (in arcseconds).", ""));
    if (text.empty()) return false;
    double parsed = 0.0;
    // The negated comparison also refuses NaN, which "parsed <= 0.0" would let through.
    if (!ParseReal(text, parsed) || !(parsed > 0.0)) {
        Inform("Invalid Parallax");
        return false;
    }
    value = parsed;
    return true;
}

void DataCommands::LoadSimplifiedTGAS() {
    frames_.CommitEdits();
    const std::optional<std::string> file = prompter_.ChooseOpenFile("Load Simplified TGAS CSV", kCSVFilter, "");
    if (!file) return;
    Busy busy(*this);
    try {
        // Only stream failures are caught here; anything else the load throws goes on to the
        // caller.
        tgas_.LoadReducedCSV(*file);
    } catch (const std::ios_base::failure& e) {
        Inform(e.what());
        return;
    }
    // Rows that systems of the list already use are marked; that count is shown in parentheses.
    const int marked = MarkUsedTGAS(list_, &tgas_);
    Inform("TGAS Data now has " + FormatInt(tgas_.Count()) + " stars. (" + FormatInt(marked) + ")");
}

void DataCommands::SaveSimplifiedTGAS() {
    const std::optional<std::string> chosen = prompter_.ChooseSaveFile("Simplified TGAS CSV", kCSVFilter, "");
    if (!chosen) return;
    Busy busy(*this);
    try {
        if (!tgas_.SaveReducedCSV(WithCSVExtension(*chosen))) Inform("File not created (nothing to write?).");
    } catch (const FileWriteError& e) {
        Inform(e.what());
    }
}

void DataCommands::SaveUnmatchedTGAS() {
    // Checked before asking anything, so an empty collection never prompts for a parallax or a
    // file.
    if (tgas_.Count() == 0) {
        Inform("Nothing to write!");
        return;
    }
    double minimum = 0.0;
    if (!AskMinimumParallax(minimum)) return;
    const std::optional<std::string> chosen = prompter_.ChooseSaveFile("Unmatched TGAS CSV", kCSVFilter, "");
    if (!chosen) return;
    Busy busy(*this);
    try {
        // A count of zero written rows means no file was made.
        if (tgas_.SaveUnmatchedNearCSV(minimum, WithCSVExtension(*chosen)) == 0) {
            Inform("File not created (nothing to write).");
        }
    } catch (const FileWriteError& e) {
        Inform(e.what());
    }
}

void DataCommands::WriteEstimatorData(const std::string& folder) {
    Busy busy(*this);
    try {
        // Qualified so the free function is called, not this member of the same name.
        const int rows = zb::WriteEstimatorData(list_, folder);
        Inform("The estimator data were written: " + FormatInt(rows) +
               " rows in \"estdata.csv\", \"estdata_m.csv\", \"estdata_d.csv\" and \"estdata_g.csv\" in " +
               QuoteForMessage(folder) + ".");
    } catch (const DiagnosticFileError& e) {
        Inform(e.what());
    }
}

void DataCommands::NLTTCrossMatch() {
    const std::optional<std::string> file = prompter_.ChooseOpenFile("NLTT Cross-Match", kCSVFilter, "");
    if (!file) return;
    // The names go into the list and the current system is shown again with them.
    frames_.CommitEdits();
    Busy busy(*this);
    NLTT_CrossMatch match;
    // Zero or fewer entries ends the command; the loader's error text, if any, follows on a new
    // line.
    if (match.LoadFromFile(*file) <= 0) {
        Inform("Import Failed to load any entries!" + (match.Error().empty() ? std::string() : "\r\n" + match.Error()));
        return;
    }
    match.MatchToList(list_);
    frames_.ShowCurrentSystem();
    Inform(match.SummaryText());
    // The refused names come as a second message, only when there are any.
    if (const std::string refused = match.RefusedNamesText(); !refused.empty()) Inform(refused);
    // The messages above turned the indicator off; it goes on again for the write, and the guard
    // turns it off.
    busy.Set(true);
    try {
        match.WriteUnmatched(true, kNLTTParallaxLimit);
        Inform("Written to file.");
    } catch (const FileWriteError& e) {
        // The names already matched stay in the list when the rewrite fails.
        Inform(std::string(e.what()) + "\r\nThe file was not rewritten; the names found were added to the list.");
    }
}

}  // namespace zb
