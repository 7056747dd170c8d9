#pragma once
// The catalogue import's decisions for one row: find the row's system in the list (through
// SIMBAD, or by the row's names), update it, or build a new system from the row, or mark the
// row for the user's attention; and a new system from an unmatched TGAS row.
//
// A row handler runs on the import's worker: SIMBAD is asked there, and every read and write
// of the list is a main-thread call that finds its system by key. Rows are matched against
// every system of the list, whatever the view shows.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "boundary.h"
#include "importmodel.h"
#include "simbad.h"
#include "zb_types.h"

namespace zb {

class SystemNameIndex;

class LookupFetcher;
class NewStarBase;
class StarList;
class StarSystem;
class TGASData;

// The run's settings.
struct HandleImportParams {
    const ImportParameters* source = nullptr;
    double minimumParallax = 32.62;  // mas
    double maximumError = 15.0;      // mas, or percent of the parallax with percent set
    bool percent = false;
    bool nameFromIdentifiers = true;
};

// True for the spectral types of L6 and later, T and Y dwarfs, with the prefixes "sd", "esd",
// "usd", "??", "?" and "??/" allowed before the class letter.
bool IsBrownDwarfSpectralType(std::string_view type);

// A row that no decision may use: a parallax of 0 or less, or a negative error.
bool RowRefused(const ImportedData& row);
// The limits a row must pass before its look-up: with percent the error as a percentage of the
// parallax, otherwise the error in mas and the minimum parallax.
bool PassesRowLimits(const ImportedData& row, const HandleImportParams& settings);
// The limits a new system must pass: the minimum parallax, and the error (as a percentage of
// the parallax with percent, else in mas).
bool PassesNewSystemLimits(const ImportedData& row, const HandleImportParams& settings);
// The epoch the row's position is stored with: B1950 for a row flagged so, else the source's.
Epoch RowEpoch(const ImportedData& row, const ImportParameters& source);

// The row's data into a component: extra data (mass, radius, luminosity), spectral type and
// photometry as the source's flags say; the extra photometry record is made before a band is
// written. True when the component exists.
bool RowDataIntoComponent(const ImportedData& row, const ImportParameters& source, NewStarBase& star);
// How one row of a run ended. OlderRecorded: the row's parallax, not better than the listed
// one, joined the system's older parallaxes (the row itself is not used).
enum class ImportRowOutcome { Updated, Added, OlderRecorded, Skipped, ServiceFailed, Cancelled };

// Updates a listed system from the row (its parallax when better, the first component's data,
// radial velocity), or records the row's parallax among the older ones: Updated, OlderRecorded
// or Skipped. Sets the row's flags: Matched; Check when the components have positions of their
// own or the row's astrometry cannot be taken; Used when the system took the row.
ImportRowOutcome UpdateSystemFromRow(StarSystem& system, ImportedData& row, const ImportParameters& source);
// A new system with the given id from the row, and from its SIMBAD object when there is one.
// None (the row gets Check) when the row's astrometry cannot be taken or its position is
// refused: a system is never placed at 00 00 00 +00 00 00, nor left at the default parallax,
// for want of one.
std::unique_ptr<StarSystem> NewSystemFromRow(int id, ImportedData& row, const SimbadData* object,
                                             const HandleImportParams& settings);

// What the row handlers need besides the row.
struct ImportRowContext {
    StarList* list = nullptr;
    MainThreadRunner* main = nullptr;
    LookupFetcher* fetcher = nullptr;
    SimbadSettings simbad;
    // Around each change of the list, in the same main-thread call: the window's pending edits
    // committed before, the current system shown after. None without a window.
    EditCycle* window = nullptr;
    // Systems the run updated or added so far (main thread only): a later row never updates
    // one of them again (two rows of a file may share a name); it gets Check instead.
    std::unordered_set<SystemKey>* changed = nullptr;
    // The list's names indexed for the searches (main thread only); null searches every system.
    SystemNameIndex* names = nullptr;
};

// Main thread: the run's searches over every system, through its name index when it has one.
SystemKey RunFindKeyByName(const ImportRowContext& context, std::string_view name, int& component);
SystemKey RunFindKeyBySimbadIDs(const ImportRowContext& context, const SimbadData* object, int& component);

// One row identified through SIMBAD. With ServiceFailed, failure says what failed (the
// look-up's FailureText: unreachable, an error status, or a page that cannot be read); the row
// is then untouched and may be handled again.
ImportRowOutcome HandleImportedStar(ImportedData& row, const HandleImportParams& settings, ImportRowContext& context,
                                    const std::atomic<bool>& stop, std::string& failure);
// One row matched by its names; SIMBAD is asked only for a row the list does not hold, and its
// object is looked up in the list before a new system is made.
ImportRowOutcome HandleImportedStarNoSimbad(ImportedData& row, const HandleImportParams& settings,
                                            ImportRowContext& context, const std::atomic<bool>& stop,
                                            std::string& failure);

// Main thread: a new system with the given id from an unmatched TGAS row and its SIMBAD
// object; none when there is no object, when it is part of a group, or when some system of the
// list (whatever the view shows, searched through names) holds one of its identifiers. The row
// is marked used when a system is made.
std::unique_ptr<StarSystem> NewSystemFromTGAS(SystemNameIndex& names, int id, TGASData& entry,
                                              const SimbadData* object);

// How a run of new systems from unmatched TGAS rows ended, and what it did; Failed: the run's
// work threw (its owner says so).
enum class UnmatchedTGASOutcome { Done, ServiceFailed, Cancelled, Failed };
struct UnmatchedTGASCounts {
    int added = 0;
    int skipped = 0;
};

// The run on the calling (worker) thread over the unmatched rows taken at its start (each row
// is read and changed only in main-thread calls; a row used meanwhile is passed over). A row's
// SIMBAD object is asked for on the worker; in one main-thread call the window's edits are
// committed, the object is looked for in the whole list through a name index (built at the
// start unless the context gives one), and a new system joins the list, becomes current and is
// shown. progress(done, total) after each row. A SIMBAD service failure or a page that cannot be
// read ends the run (ServiceFailed, failure says why; that row is counted neither way); stop
// ends it Cancelled.
UnmatchedTGASOutcome AddUnmatchedTGAS(const std::vector<TGASData*>& rows, const ImportRowContext& context,
                                      const std::atomic<bool>& stop,
                                      const std::function<void(int done, int total)>& progress,
                                      UnmatchedTGASCounts& counts, std::string& failure);
// "All Done. <a> stars added. <s> stars skipped.", with the cancel or the failure said first.
std::string UnmatchedTGASEndText(UnmatchedTGASOutcome outcome, const UnmatchedTGASCounts& counts,
                                 const std::string& failure);

}  // namespace zb
