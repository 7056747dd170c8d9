#pragma once
// The commands of the "Import", "Export", "Tools" and "Position" menus that need no dialog of
// their own, without the toolkit: the enabled states the menus' openers set, and the handlers
// of the finding, renumbering, sorting, renaming, parallax, proper-motion and constellation
// items, the SIMBAD browser look-ups and address checks, the TGAS CSV files, the estimator
// data files and the NLTT cross-match. Each asks through the prompter and tells the window
// what to show through its steps; a command that shows the current system again first
// commits what the window's controls hold.
#include <functional>
#include <string>

#include "boundary.h"
#include "simbad.h"

namespace zb {

class GaiaDR2Collection;
class JobRegistry;
class Prompter;
class StarList;
class StarProxy;
class TGASCollection;

// What the four menus' enabled states depend on, the running jobs included.
struct DataMenuFacts {
    bool hasSystem = false;      // a current system, the Sun included
    bool selectable = false;     // a current system that is not the Sun
    bool brownDwarf = false;     // the current component is a brown dwarf
    bool gaiaG = false;          // the current component has Gaia DR2 magnitudes with G below 90
    int componentIndex = 0;      // 1-based; 0 without a component
    bool olderParallaxes = false;  // the system's location keeps older parallaxes
    bool hasTGAS = false;        // the TGAS collection holds a row
    bool gaiaDR2Exists = false;  // a Gaia DR2 collection was made
    bool hasGaiaDR2 = false;     // ... and holds a source
    bool jobRunning = false;     // a TGAS job holds rows of the collection
    bool tgasLoading = false;    // ... and that job is loading rows
    bool systemIDFetch = false;  // the identifier fetch of one component runs
    bool listIDFetch = false;    // the identifier fetch over the whole list runs
};
// What the running jobs tell the menus.
struct DataMenuJobs {
    bool tgasJob = false;        // the bulk TGAS match, or new systems from unmatched TGAS rows
    bool tgasLoading = false;    // TGAS rows are being loaded
    bool systemIDFetch = false;
    bool listIDFetch = false;
};
// The running jobs of the registry, as the menus see them.
DataMenuJobs DataMenuJobsOf(const JobRegistry& jobs);
DataMenuFacts DataMenuFactsOf(const StarProxy& proxy, const TGASCollection& tgas, const GaiaDR2Collection* gaiaDR2,
                              const DataMenuJobs& jobs = {});

struct ImportMenuState {
    bool addUnmatchedGaiaDR2 = false;
    bool simbadItems = false;  // the two "from URL" items and the three downloads
    bool loadSimplifiedTGAS = true;
    bool importUnmatchableTGAS = false;
    bool nlttCrossMatch = true;
    bool getIDsFromVizieR = false;
    bool operator==(const ImportMenuState&) const = default;
};
struct ExportMenuState {
    bool simplifiedTGAS = false;
    bool unmatchedTGAS = false;
    bool gaiaDR2CSV = false;
    bool operator==(const ExportMenuState&) const = default;
};
struct ToolsMenuState {
    bool simbadBrowserLookups = false;
    bool sdssEntry = false;
    bool apassAndTycho2Entry = false;
    bool miscEstimates = false;  // the "Estimate Magnitudes Misc..." submenu
    bool gaiaEstimates = false;  // the "Estimate Mags using Gaia DR2" submenu
    bool addIDsFromVizieR = true;
    bool stopIDsFromVizieR = false;
    bool operator==(const ToolsMenuState&) const = default;
};
struct PositionMenuState {
    bool setFromSeparation = false;
    bool swapParallax = false;
    bool entries = false;  // "Find Constellation...", "Enter Parallax...", "Enter Proper Motion..."
    bool tgasMatches = false;
    bool bulkTGASMatch = false;
    bool gaiaDR2Matches = false;  // "Find Gaia DR2 Match" and "Start Gaia Matching..."
    bool operator==(const PositionMenuState&) const = default;
};
// Each menu's enabled states, the one source the menu table sets them from.
ImportMenuState ImportMenuOf(const DataMenuFacts& facts);
ExportMenuState ExportMenuOf(const DataMenuFacts& facts);
ToolsMenuState ToolsMenuOf(const DataMenuFacts& facts);
PositionMenuState PositionMenuOf(const DataMenuFacts& facts);

// ".csv" appended unless the name ends with it in any letter case.
std::string WithCSVExtension(const std::string& fileName);

class DataCommands {
public:
    // What the commands ask of the window besides its frames. Each may be left empty.
    struct WindowSteps {
        // Busy indicator on (true) and off (false), in pairs; always off again before a message.
        std::function<void(bool)> busy;
        std::function<void(const std::string&)> openInBrowser;
    };

    // Everything given must outlive the commands. frames commits the window's edits before a
    // command shows the current system again, and shows the chosen component.
    DataCommands(StarList& list, TGASCollection& tgas, Prompter& prompter, SimbadSettings simbad,
                 EditFrames& frames);

    WindowSteps steps;

    // ---- Tools ----
    void RenumberIDs();
    void SortByDistance();
    void FindByName();
    void FindByID();
    void RenameCatalogs();
    void SimbadLocationLookup();
    void SimbadIDLookup();
    // ---- Position ----
    void FindConstellation();
    void EnterParallax();
    void EnterProperMotion();
    // ---- Import and Export ----
    // An address typed for a SIMBAD page: true when it is an http or https address on the
    // configured SIMBAD host; otherwise the user is told and false.
    bool CheckSimbadAddress(const std::string& address);
    void LoadSimplifiedTGAS();
    void SaveSimplifiedTGAS();
    void SaveUnmatchedTGAS();
    // The four estimator diagnostic files in folder.
    void WriteEstimatorData(const std::string& folder);
    void NLTTCrossMatch();

    // The minimum parallax in arcseconds (> 0) asked for; false (after "Invalid Parallax" for
    // an answer that is not such a number) otherwise.
    bool AskMinimumParallax(double& value);

    // The default text of the next parallax entry: the source of the last one and a blank.
    const std::string& LastParallaxEntry() const { return lastParallaxEntry_; }

private:
    class Busy;
    void SetBusy(bool on);
    void Inform(const std::string& message);
    // The component's preferred identifier, else the system's.
    std::string PreferredID() const;

    StarList& list_;
    TGASCollection& tgas_;
    Prompter& prompter_;
    SimbadSettings simbad_;
    EditFrames& frames_;
    std::string lastParallaxEntry_;
    bool busyShown_ = false;  // the busy indicator is on
};

}  // namespace zb
