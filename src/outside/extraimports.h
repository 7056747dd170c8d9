#pragma once
// The SN 35 photometry import: V, Rc and Ic of the fixed-column table of "The Solar
// Neighborhood XXXV" written into stars already in the list. The rows are matched to systems
// by name over the whole list, else through SIMBAD (by name, then by position); a matched
// star takes the magnitudes that differ enough from its own.
//
// The run goes through the rows on a worker (the SIMBAD requests are made there); every read
// and write of the list is a main-thread call by SystemKey.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "boundary.h"
#include "linereader.h"
#include "simbad.h"
#include "starmake.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

class LookupFetcher;
class NewStarBase;
class StarList;

// How one row of a run ended; Failed: the run's work threw (its owner says so).
enum class Sn35Outcome { Updated, Skipped, NotMatched, ServiceFailed, Cancelled, Failed };

// One row of the table.
class Sn35Photometry {
public:
    std::string name;
    std::string raText = "00 00 00.000";
    std::string decText = "+00 00 00.00";
    double V = kRealNone;
    Fixed4 R = kFixedNone;
    Fixed4 I = kFixedNone;

    // Fills the row from one line of at least 130 characters; true when it carries V, R or I.
    bool Parse(std::string_view line);
    // R or I is given.
    bool HasRcIc() const;
    // Whether the row's R (iBand false) or I (iBand true) should replace the stored m: the
    // row has a value that differs, and the star has none, or one given to a tenth only, or
    // one more than 0.1 magnitude away.
    bool MagnitudeDiffers(Fixed4 m, bool iBand) const;
};

// The rows of one table file, with a cursor and the run's counters.
class Sn35PhotoList {
public:
    void Clear();
    // Reads the file from its first line; true when a row was kept. A file that cannot be
    // opened or read throws std::ios_base::failure, a line beyond kMaxCatalogueLineLength
    // LineTooLongError (no row is kept then).
    bool LoadFromFile(const std::string& fileName);
    bool LoadFromLines(LineSource& lines);

    int Count() const { return static_cast<int>(rows_.size()); }
    // The row at the cursor; none when the cursor is not on a row.
    const Sn35Photometry* Current() const;
    // False when already past the last row; otherwise moves on and tells whether it is on a row.
    bool Next();
    const Sn35Photometry& Row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }

    // Counts one row: not matched, else updated, else skipped.
    void CountResult(bool updated, bool notMatched);
    int Updated() const { return updated_; }
    int Skipped() const { return skipped_; }
    int NotMatched() const { return notMatched_; }
    // "<u> stars have been updated,\r\n<n>entries have not been matched, and <s> stars have
    // been skipped."
    std::string CountsText() const;
    // "The Import is done.   " followed by the counts.
    std::string DoneText() const { return "The Import is done.   " + CountsText(); }
    // What the user is told when a run ended: done, cancelled, SIMBAD failed, or the run
    // failed (and why).
    std::string EndText(Sn35Outcome outcome, const std::string& failure) const;

private:
    std::vector<Sn35Photometry> rows_;
    int cursor_ = -1;
    int updated_ = 0;
    int skipped_ = 0;
    int notMatched_ = 0;
};

// Writes the row's magnitudes into the star where they differ enough (Rc and Ic into its extra
// photometry, made when missing; V unless the star is a brown dwarf). True when a value changed.
bool ApplySn35ToStar(const Sn35Photometry& row, NewStarBase& star);

// What a run needs besides the rows: the list (reached only through main), the SIMBAD pages,
// the window's hooks around a change and the name index the searches go through (the import
// run's context; its set of changed systems is not used here).
using Sn35RunContext = ImportRowContext;

// One row: found by name over the whole list (a blank name goes straight to SIMBAD), else by
// SIMBAD (name, then position within 1 arcminute) and the object's identifiers. A matched
// star is updated on the main thread, its system's estimates recomputed and the list marked
// modified. With ServiceFailed, failure says what failed (the look-up's FailureText).
Sn35Outcome ApplySn35Photometry(const Sn35Photometry& row, const Sn35RunContext& context,
                                const std::atomic<bool>& stop, std::string& failure);

// The whole run on the calling (worker) thread: every row in order, counted into the list's
// counters; progress(done, total) after each row. Without an index in the context the run
// builds one at its start. Ends early when stop is set (Cancelled) or
// when SIMBAD fails (ServiceFailed, failure says why); otherwise Updated.
Sn35Outcome RunSn35Import(Sn35PhotoList& rows, const Sn35RunContext& context, const std::atomic<bool>& stop,
                          const std::function<void(int done, int total)>& progress, std::string& failure);

}  // namespace zb
