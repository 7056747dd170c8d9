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

#include "boundary.h"
#include "newimports.h"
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
// Updates a listed system from the row (its parallax when better, the first component's data,
// radial velocity). Sets the row's flags: Matched; Check when the components have positions of
// their own; Used when the system took the row. True when the system changed.
bool UpdateSystemFromRow(StarSystem& system, ImportedData& row, const ImportParameters& source);
// A new system with the given id from the row, and from its SIMBAD object when there is one.
// None (the row gets Check) when the row's position is refused: a system is never placed at
// 00 00 00 +00 00 00 for want of one.
std::unique_ptr<StarSystem> NewSystemFromRow(int id, ImportedData& row, const SimbadData* object,
                                             const HandleImportParams& settings);

// How one row of a run ended.
enum class ImportRowOutcome { Updated, Added, Skipped, ServiceFailed, Cancelled };

// What the row handlers need besides the row.
struct ImportRowContext {
    StarList* list = nullptr;
    MainThreadRunner* main = nullptr;
    LookupFetcher* fetcher = nullptr;
    SimbadSettings simbad;
    // Around each change of the list, in the same main-thread call: commit the window's pending
    // edits before, show the current system after.
    std::function<void()> commitEdits;
    std::function<void()> showCurrent;
    // Systems the run updated or added so far (main thread only): a later row never updates
    // one of them again (two rows of a file may share a name); it gets Check instead.
    std::unordered_set<SystemKey>* changed = nullptr;
    // The list's names indexed for the searches (main thread only); null searches every system.
    SystemNameIndex* names = nullptr;
};

// One row identified through SIMBAD. failure gets the service's message with ServiceFailed
// (the row is then untouched and may be handled again).
ImportRowOutcome HandleImportedStar(ImportedData& row, const HandleImportParams& settings, ImportRowContext& context,
                                    const std::atomic<bool>& stop, std::string& failure);
// One row matched by its names; SIMBAD is asked only for a row the list does not hold, and its
// object is looked up in the list before a new system is made.
ImportRowOutcome HandleImportedStarNoSimbad(ImportedData& row, const HandleImportParams& settings,
                                            ImportRowContext& context, const std::atomic<bool>& stop,
                                            std::string& failure);

// A new system from an unmatched TGAS row and its SIMBAD object (with the next id of the
// list); none when there is no object, when it is part of a group, or when some system of the
// list (whatever the view shows) holds one of its identifiers. The row is marked used.
std::unique_ptr<StarSystem> NewSystemFromTGAS(const StarList& list, TGASData& entry, const SimbadData* object);

}  // namespace zb
