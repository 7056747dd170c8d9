/*
 * Imports SN 35 photometry rows into stars already in the list. Sn35PhotoList parses fixed-column
 * lines into Sn35Photometry rows, walks them with a cursor and counts each row's outcome.
 * RunSn35Import moves that cursor on a worker and calls ApplySn35Photometry for each row. A row is
 * found by name on the main thread, else through SIMBAD requests made on the worker, and is then
 * written on the main thread by ApplySn35ToStar, whose per-band tests come from MagnitudeDiffers.
 * The name index is built once per run when the context has none.
 */
#include "extraimports.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "df_strings.h"
#include "lookupfetcher.h"
#include "nameindex.h"
#include "importparsers.h"
#include "newstar.h"
#include "starfluxplus.h"
#include "starlist.h"
#include "starlist_outside.h"
#include "starsystem.h"
#include "utilities.h"

namespace zb {

namespace {

// Shorter lines are dropped; the last field read, I, starts at 125 and is 5 wide.
constexpr std::size_t kMinLineLength = 130;

}  // namespace

bool Sn35Photometry::Parse(std::string_view line) {
    if (line.size() < kMinLineLength) return false;
    name = NormalizeCatalogName(Trim(ImportField(line, 1, 14)));
    raText = std::string(ImportField(line, 20, 10));
    decText = std::string(ImportField(line, 31, 9));
    // Each value keeps its default when its field does not parse.
    double v = V;
    if (ParseReal(ImportField(line, 111, 5), v)) V = v;
    Fixed4 r = R;
    if (ParseIntField(line, 118, 5, r)) R = r;
    Fixed4 i = I;
    if (ParseIntField(line, 125, 5, i)) I = i;
    // True when at least one of the three values is below its bound.
    return V < 99.0 || R < kFixedNone || I < kFixedNone;
}

bool Sn35Photometry::HasRcIc() const { return R < 990000 || I < 990000; }

bool Sn35Photometry::MagnitudeDiffers(Fixed4 m, bool iBand) const {
    const Fixed4 x = iBand ? I : R;
    // No change when the row's value is above 900000, meaning it has none, or when it equals the
    // stored value.
    if (x > 900000 || x == m) return false;
    if (m > 900000 || IsWholeTenth(m)) return true;
    // Example: a stored 123400 against a row's 123600 differs by 200, so it is kept; a difference
    // of 1001 replaces it.
    return std::llabs(x - m) > 1000;
}

void Sn35PhotoList::Clear() {
    rows_.clear();
    cursor_ = -1;
    updated_ = skipped_ = notMatched_ = 0;
}

bool Sn35PhotoList::LoadFromFile(const std::string& fileName) {
    Clear();
    LineReader reader(fileName, kMaxCatalogueLineLength, LineReader::LongLines::Refuse);
    // Any throw while reading leaves no rows kept and is passed on.
    try {
        return LoadFromLines(reader);
    } catch (...) {
        Clear();
        throw;
    }
}

bool Sn35PhotoList::LoadFromLines(LineSource& lines) {
    Clear();
    std::string_view line;
    while (lines.Next(line)) {
        Sn35Photometry row;
        // Lines that do not parse are skipped without notice.
        if (row.Parse(line)) rows_.push_back(std::move(row));
    }
    return !rows_.empty();
}

const Sn35Photometry* Sn35PhotoList::Current() const {
    if (cursor_ < 0 || cursor_ >= Count()) return nullptr;
    return &rows_[static_cast<std::size_t>(cursor_)];
}

// The cursor starts at -1, so with 2 rows Next goes to 0 (true), then 1 (true), then 2 (false);
// after that it answers false without moving.
bool Sn35PhotoList::Next() {
    if (cursor_ >= Count()) return false;
    ++cursor_;
    return cursor_ < Count();
}

void Sn35PhotoList::CountResult(bool updated, bool notMatched) {
    // notMatched wins over updated.
    if (notMatched) {
        ++notMatched_;
    } else if (updated) {
        ++updated_;
    } else {
        ++skipped_;
    }
}

std::string Sn35PhotoList::CountsText() const {
    return std::to_string(updated_) + " stars have been updated,\r\n" + std::to_string(notMatched_) +
           "entries have not been matched, and " + std::to_string(skipped_) + " stars have been skipped.";
}

std::string Sn35PhotoList::EndText(Sn35Outcome outcome, const std::string& failure) const {
    switch (outcome) {
        case Sn35Outcome::Cancelled:
            return "The Import was cancelled.   " + CountsText();
        case Sn35Outcome::ServiceFailed:
            return failure + "; the Import stopped.   " + CountsText();
        case Sn35Outcome::Failed:
            return "The Import failed (" + failure + ").   " + CountsText();
        // Updated, Skipped and NotMatched all give the done text.
        default:
            return DoneText();
    }
}

bool ApplySn35ToStar(const Sn35Photometry& row, NewStarBase& star) {
    bool changed = false;
    if (row.HasRcIc()) {
        StarFluxPlus& fluxes = star.FluxesOrCreate();
        if (row.MagnitudeDiffers(fluxes.Rc(), false)) {
            fluxes.SetRc(row.R);
            changed = true;
        }
        if (row.MagnitudeDiffers(fluxes.Ic(), true)) {
            fluxes.SetIc(row.I);
            changed = true;
        }
    }
    if (row.V < 90.0 && !star.IsBrownDwarf()) {
        auto& info = static_cast<StarInfo&>(star);
        // A missing V reads as 9999, so any row V below 90 differs by more than 0.1 and is
        // written.
        const double stored = info.HasVisualMagnitude() ? info.GetVisualMagnitude() : 9999.0;
        // changed takes SetVisualMagnitude's answer but stays true if a band already changed.
        if (std::fabs(stored - row.V) > 0.1) changed = info.SetVisualMagnitude(row.V) || changed;
    }
    return changed;
}

namespace {

// One SIMBAD request: the object, or none; false when the run must end (failed or stopped).
bool Ask(const Sn35RunContext& context, const std::string& url, const std::atomic<bool>& stop,
         std::unique_ptr<SimbadData>& object, Sn35Outcome& outcome, std::string& failure) {
    SimbadLookup reply = context.fetcher->SimbadPage(url, stop);
    // stop is checked before the reply, so a stop during the request reports Cancelled even if a
    // reply came.
    if (stop) {
        outcome = Sn35Outcome::Cancelled;
        return false;
    }
    if (reply.Failed()) {
        outcome = Sn35Outcome::ServiceFailed;
        failure = reply.FailureText();
        return false;
    }
    // A reply that neither failed nor was Found leaves object empty, and the row goes on.
    if (reply.status == SimbadLookupStatus::Found) object = std::move(reply.data);
    return true;
}

}  // namespace

Sn35Outcome ApplySn35Photometry(const Sn35Photometry& row, const Sn35RunContext& context,
                                const std::atomic<bool>& stop, std::string& failure) {
    failure.clear();
    StarList& list = *context.list;
    SystemKey key = SystemKey::None;
    int component = -1;
    if (!row.name.empty()) {
        // The name search runs on the main thread; a blank name skips it.
        context.main->RunAndWait([&] { key = RunFindKeyByName(context, row.name, component); });
    }
    if (key == SystemKey::None) {
        std::unique_ptr<SimbadData> object;
        Sn35Outcome ended = Sn35Outcome::NotMatched;
        // A name that finds nothing falls through to the position search; ended stays NotMatched
        // unless a request ended the run.
        if (!row.name.empty() && !Ask(context, MakeSimbadIDURL(row.name, context.simbad), stop, object, ended, failure))
            return ended;
        const std::string ra = Trim(row.raText);
        const std::string dec = Trim(row.decText);
        // The position search runs only when the name gave no object and both coordinates are
        // non-blank.
        if (!object && !ra.empty() && !dec.empty() &&
            !Ask(context, MakeSimbadCoordURL(ra, dec, 1, 2, context.simbad), stop, object, ended, failure))
            return ended;
        if (!object) return Sn35Outcome::NotMatched;
        context.main->RunAndWait([&] { key = RunFindKeyBySimbadIDs(context, object.get(), component); });
        if (key == SystemKey::None) return Sn35Outcome::NotMatched;
    }
    Sn35Outcome outcome = Sn35Outcome::NotMatched;
    context.main->RunAndWait([&] {
        StarSystem* system = list.SystemFor(key);  // gone when the user deleted it meanwhile
        // The system's own names stand for its first component.
        const int n = component < 1 ? 1 : component;
        // A system deleted between the look-up and this call, or a component it lacks, leaves the
        // row NotMatched.
        if (system == nullptr || system->GetStar(n) == nullptr) return;
        if (context.names != nullptr) context.names->Sync();
        if (context.window != nullptr) context.window->CommitEdits();
        bool changed = false;
        system->EditPhotometry(n, [&](NewStarBase& star) { changed = ApplySn35ToStar(row, star); });
        if (changed) {
            // The index takes the change as its own, instead of building itself again.
            if (context.names != nullptr) context.names->Refresh(key);
            outcome = Sn35Outcome::Updated;
        } else {
            outcome = Sn35Outcome::Skipped;
        }
        // Also a row that changed no magnitude: it may have given the star a photometry record.
        if (context.window != nullptr) context.window->ShowCurrentSystem();
    });
    return outcome;
}

Sn35Outcome RunSn35Import(Sn35PhotoList& rows, const Sn35RunContext& context, const std::atomic<bool>& stop,
                          const std::function<void(int done, int total)>& progress, std::string& failure) {
    // One search per row: the list's names are indexed once, on the main thread.
    Sn35RunContext indexed = context;
    std::unique_ptr<SystemNameIndex> names;
    if (indexed.names == nullptr) {
        // Built on the main thread and owned here for the whole run; an index given in the context
        // is used as it is.
        context.main->RunAndWait([&] { names = std::make_unique<SystemNameIndex>(*context.list); });
        indexed.names = names.get();
    }
    int done = 0;
    while (rows.Next()) {
        // stop is checked before each row; a row that ends Cancelled or ServiceFailed is not
        // counted.
        if (stop) return Sn35Outcome::Cancelled;
        const Sn35Outcome outcome = ApplySn35Photometry(*rows.Current(), indexed, stop, failure);
        if (outcome == Sn35Outcome::Cancelled || outcome == Sn35Outcome::ServiceFailed) return outcome;
        rows.CountResult(outcome == Sn35Outcome::Updated, outcome == Sn35Outcome::NotMatched);
        ++done;
        if (progress) progress(done, rows.Count());
    }
    // A finished run answers Updated even when no row changed anything; the counters say the rest.
    return Sn35Outcome::Updated;
}

}  // namespace zb
