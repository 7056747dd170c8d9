/*
 * Runs the Gaia DR2 matching over the shown systems and applies the user's decisions. A worker
 * walks the system keys taken at the start and, for each component, asks the main thread through
 * MainThreadRunner to search the collection. A single obvious candidate is applied there at once;
 * otherwise the candidates go to the sink as DR2MatchData and the worker blocks on the decision
 * provider. The user's choices come back through DR2MatchData's methods, which, like the automatic
 * match, change the list through ChangeDR2System, so each change sits between the window's commit
 * and show. Automatic matches the list refused are collected in MatchRun and reported in the
 * Finished note.
 */
#include "dr2matchthread.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

#include "df_strings.h"
#include "gaiadr2collection.h"
#include "newlocation.h"
#include "newstar.h"
#include "starlist.h"
#include "starsystem.h"
#include "utilities.h"

namespace zb {

bool ChangeDR2System(DR2Context& context, SystemKey key, const std::function<bool(StarSystem&)>& change) {
    StarSystem* system = context.list.SystemFor(key);
    // A system already gone returns before the commit, so the window's pending edits are neither
    // committed nor shown again.
    if (system == nullptr) return false;
    context.window.CommitEdits();
    // The commit may have changed the list: find the system again.
    system = context.list.SystemFor(key);
    // change is not called when the commit removed the system, and the answer is then false.
    const bool changed = system != nullptr && change(*system);
    // The show runs after every commit, whether or not change succeeded, so the window reflects
    // what the list now holds.
    context.window.ShowCurrentSystem();
    return changed;
}

// Resets every field to its member initializer, for example maxDistance back to 0.3 and
// requireCloseV to false.
void SetDefaultMatchParams(DR2MatchParams& params) { params = DR2MatchParams{}; }

// Both bounds are strict: 0 and 3.75 are refused, while the default 0.3 is accepted.
bool DR2MaxDistanceAccepted(double arcminutes) { return arcminutes > 0.0 && arcminutes < 3.75; }

namespace {

// Null when the collection is gone, the row is outside the candidates, or the stored index no
// longer fits the collection (for example, index 12 after the collection holds 10 stars).
GaiaDR2Star* SourceAt(DR2Context& context, const std::vector<DR2Candidate>& candidates, int row) {
    if (context.collection == nullptr || row < 0 || row >= static_cast<int>(candidates.size())) return nullptr;
    const int index = candidates[static_cast<std::size_t>(row)].index;
    if (index < 0 || index >= context.collection->StarCount()) return nullptr;
    return &context.collection->At(index);
}

// V of the candidate's magnitudes within 0.3 of the component's, compared in ten-thousandths
// so that the bound is exact.
bool CloseInV(const StarSystem& system, int n, const GaiaDR2Star& candidate) {
    // A brown dwarf is never close, so with requireCloseV it is never matched automatically.
    if (system.IsStarBrownDwarf(n)) return false;
    const auto* star = static_cast<const StarInfo*>(system.GetStar(n));
    if (star == nullptr || !star->HasVisualMagnitude()) return false;
    double estimate = 0.0;
    if (candidate.Magnitudes() == nullptr || !candidate.Magnitudes()->EstimateV(estimate)) return false;
    const Fixed4 difference = RealToFixed(estimate) - RealToFixed(star->GetVisualMagnitude());
    // Example: an estimate of 10.25 against a stored 10.00 gives 2500, which is close; a
    // difference of exactly 0.30 gives 3000, which is not.
    return std::llabs(difference) < 3000;
}

bool AutoAccepted(const DR2MatchParams& params, const StarSystem& system, int n, int code,
                  const GaiaStarList& candidates) {
    // An automatic match needs every one of these: autoMatch on, a single-star system, the search
    // code kGaiaMatchSystemIDs and exactly one candidate.
    if (!params.autoMatch || system.StarCount() != 1 || code != kGaiaMatchSystemIDs || candidates.size() != 1) {
        return false;
    }
    const GaiaDR2Star& candidate = *candidates.front();
    if (candidate.SelectionAFailed() || candidate.SelectionBFailed()) return false;
    // Written as a negation so that a NaN parallax error is refused as well.
    if (!(candidate.Astrometry()->parallaxError < 0.12)) return false;
    return !params.requireCloseV || CloseInV(system, n, candidate);
}

// Result of one main-thread search, read by the worker: end leaves the system, nothing moves to
// the next component, automatic counts an applied match, and decision carries the data for the
// user.
struct ComponentStep {
    enum class Kind { end, nothing, automatic, decision } kind = Kind::end;
    std::unique_ptr<DR2MatchData> data;
};

}  // namespace

namespace {

// Main thread: the match between the window's commit and show. The refusal is judged after the
// commit, on the location as the user's edits left it.
bool ApplyMatch(DR2Context& context, SystemKey key, int n, const GaiaDR2Star& source, bool keepOldParallax,
                GaiaDR2Refusal& refused) {
    // Reset first, so a system that is already gone leaves None, which callers read as no refusal
    // text.
    refused = GaiaDR2Refusal::None;
    return ChangeDR2System(context, key,
                           [&](StarSystem& s) { return s.ApplyGaiaDR2Match(n, source, keepOldParallax, &refused); });
}

}  // namespace

bool DR2MatchData::MatchTo(DR2Context& context, int row, bool keepOldParallax, std::string* refusal) {
    // Cleared up front, so every false answer that has no refusal leaves it empty.
    if (refusal != nullptr) refusal->clear();
    GaiaDR2Star* source = SourceAt(context, candidates, row);
    if (source == nullptr) return false;
    GaiaDR2Refusal why = GaiaDR2Refusal::None;
    if (!ApplyMatch(context, system, starIndex, *source, keepOldParallax, why)) {
        // A gone system, or a false answer without a refusal, gives no text.
        if (refusal != nullptr && why != GaiaDR2Refusal::None) {
            *refusal = "Nothing was applied: Gaia DR2 " + std::to_string(source->SourceID()) + " has " +
                       GaiaDR2RefusalText(why) + ", which the list cannot hold.";
        }
        return false;
    }
    // The marks are set only after the list took the match; a refused match leaves the source
    // unmarked.
    source->SetMatched(true);
    source->SetPermaReject(false);
    context.collection->NoteMarksChanged();
    return true;
}

bool DR2MatchData::UseWithoutParallax(DR2Context& context, int row) {
    GaiaDR2Star* source = SourceAt(context, candidates, row);
    if (source == nullptr) return false;
    const int n = starIndex;
    if (!ChangeDR2System(context, system, [&](StarSystem& s) { return s.ApplyGaiaDR2MagsAndIDs(n, *source); })) {
        return false;
    }
    // Unlike MatchTo, a successful use marks the source rejected rather than matched.
    source->SetPermaReject(true);
    context.collection->NoteMarksChanged();
    return true;
}

// Touches only the source and the candidates: there is no commit or show, and the system is not
// looked up.
int DR2MatchData::Reject(DR2Context& context, int row) {
    GaiaDR2Star* source = SourceAt(context, candidates, row);
    if (source == nullptr) return -1;
    source->SetPermaReject(true);
    source->SetSeparation(0.0f);
    context.collection->NoteMarksChanged();
    // Later rows shift down by one. Example: rejecting row 0 of 3 answers 2, and the former row 1
    // is now row 0.
    candidates.erase(candidates.begin() + row);
    return static_cast<int>(candidates.size());
}

bool DR2MatchData::AddComponent(DR2Context& context) {
    return ChangeDR2System(context, system, [](StarSystem& s) {
        // The Sun is refused, and nothing is added to it.
        if (s.IsSun()) return false;
        // The new star becomes the last component, so the run's next n reaches it: Component
        // compares n with StarCount on each step.
        s.AddStarAtSystemLocation();
        // The new star is set up like the others: its estimates weigh it in later averages.
        s.Reestimate(s.StarCount(), false);
        return true;
    });
}

namespace {

// Holds one run's state on the worker. Every access to the list or the collection goes through
// calls_.RunAndWait, while the sink reports and the decision waits happen on the worker.
class MatchRun {
public:
    MatchRun(DR2Context& context, const DR2MatchParams& params, MainThreadRunner& calls,
             DR2DecisionProvider& decisions, const std::atomic<bool>& stop, DR2MatchSink& sink)
        : context_(context), params_(params), calls_(calls), decisions_(decisions), stop_(stop), sink_(sink) {
        // The search options are fixed for the whole run from the copied params.
        options_.skipMatched = params.skipMatched;
        options_.skipRejected = params.skipRejected;
        options_.maxSeparation = params.maxDistance;
    }

    void Run(int startIndex) {
        std::string refusal;
        std::vector<SystemKey> keys;
        // In one main-thread call, in order: no collection, empty collection, start past the shown
        // systems, refused distance; the first that fails is reported.
        calls_.RunAndWait([&] {
            GaiaDR2Collection* collection = context_.collection.get();
            StarList& list = context_.list;
            if (collection == nullptr) {
                refusal = kDR2NoData;
            } else if (collection->StarCount() == 0) {
                refusal = kDR2EmptyData;
            } else if (list.ShownCount() <= startIndex) {
                refusal = kDR2IndexTooHigh;
            } else if (!DR2MaxDistanceAccepted(params_.maxDistance)) {
                refusal = kDR2DistanceRefused;
            } else {
                // Keys, not pointers, are kept, so a system deleted later is simply found gone.
                for (int i = startIndex; i < list.ShownCount(); ++i) keys.push_back(list.ShownSystem(i)->Key());
            }
        });
        // A refused run reports only Refused, never Started or Finished.
        if (!refusal.empty()) {
            sink_.Refused(refusal);
            return;
        }
        sink_.Started();
        for (SystemKey key : keys) {
            // stopped_ is set when a decision wait ended the run, and stop_ is the outside flag;
            // either ends the run before the next system, and Finished is still sent with the
            // note.
            if (stopped_ || stop_.load()) break;
            MatchSystem(key);
        }
        sink_.Finished(RefusedNote());
    }

private:
    // Each change applied to the system keeps its estimates current, so nothing is left to
    // do for it after its last component.
    void MatchSystem(SystemKey key) {
        // n is 1-based. The loop ends when Component answers end (the system is gone or n is past
        // its last star), or when stop is set.
        for (int n = 1; !stop_.load(); ++n) {
            ComponentStep step;
            // step is filled on the main thread and read only after RunAndWait returns.
            calls_.RunAndWait([&] { step = Component(key, n); });
            if (step.kind == ComponentStep::Kind::end) break;
            if (step.kind == ComponentStep::Kind::nothing) continue;
            if (step.kind == ComponentStep::Kind::automatic) {
                sink_.AutoMatched();
                continue;
            }
            sink_.Candidates(std::move(step.data));
            // A false answer marks the whole run stopped, not only this system.
            if (!decisions_.AwaitDecision(stop_)) {
                stopped_ = true;
                break;
            }
        }
    }

    // Main thread: searches component n of the system and accepts an obvious match.
    ComponentStep Component(SystemKey key, int n) {
        ComponentStep step;
        StarSystem* system = context_.list.SystemFor(key);
        GaiaDR2Collection* collection = context_.collection.get();
        // end when the system or the collection is gone, or when n is past the last star.
        if (system == nullptr || collection == nullptr || n > system->StarCount()) return step;
        // From here every early return answers nothing, so the loop moves on to the next
        // component.
        step.kind = ComponentStep::Kind::nothing;
        const Location* location = nullptr;
        const StarNames* starNames = nullptr;
        const StarNames* systemNames = nullptr;
        system->GetStarParts(n, location, starNames, systemNames);
        // A component that has its own DR2 parallax is skipped; a location copied from the system
        // does not count as its own.
        if (params_.skipStarsWithDR2 && location != nullptr && location->HasGaiaDR2Parallax() &&
            !location->IsCopiedFromSystem()) {
            return step;
        }
        int code = kGaiaMatchNone;
        GaiaStarList found =
            collection->FindMatches(system->HasSeveralStars(), starNames, systemNames, location, options_, code);
        if (code == kGaiaMatchNone || found.empty()) return step;
        if (AutoAccepted(params_, *system, n, code, found)) {
            // The source is taken before the found list is cleared.
            GaiaDR2Star& source = *found.front();
            ClearCandidateList(found);
            GaiaDR2Refusal why = GaiaDR2Refusal::None;
            if (!ApplyMatch(context_, key, n, source, params_.keepOldParallax, why)) {
                // Not matched: neither counted nor marked, so a later run finds it again.
                if (why != GaiaDR2Refusal::None) NoteRefused(key, source, why);
                return step;
            }
            source.SetMatched(true);
            source.SetPermaReject(false);
            collection->NoteMarksChanged();
            step.kind = ComponentStep::Kind::automatic;
            return step;
        }
        // Collection indexes and copied texts are kept, not pointers; SourceAt checks each index
        // again when the user acts.
        auto data = std::make_unique<DR2MatchData>();
        data->system = key;
        data->starIndex = n;
        data->kind = code;
        for (GaiaDR2Star* source : found) {
            data->candidates.push_back(DR2Candidate{collection->IndexOf(source), source->SummaryText()});
        }
        data->starSummary = system->StarSummaryLine(n);
        data->starPosition = system->StarPositionSummary(n);
        ClearCandidateList(found);
        step.kind = ComponentStep::Kind::decision;
        step.data = std::move(data);
        return step;
    }

    // Main thread: an obvious match the list refused, for the end note.
    void NoteRefused(SystemKey key, const GaiaDR2Star& source, GaiaDR2Refusal why) {
        // Every refusal is counted, but only the first kRefusedNamed get a line. Example: 23
        // refusals give 20 named lines and a count of 3.
        ++refusedCount_;
        if (refusedCount_ > kRefusedNamed) return;
        const StarSystem* system = context_.list.SystemFor(key);
        std::string line = "Gaia DR2 " + std::to_string(source.SourceID());
        if (system != nullptr) {
            const std::string name = system->DisplayName();
            // An unnamed system is shown by its ID.
            line += " (" + (name.empty() ? "system " + FormatInt(system->GetID()) : name) + ")";
        }
        refused_.push_back(line + " with " + GaiaDR2RefusalText(why) + " skipped");
    }

    // One line for each refused source, the first kRefusedNamed of them by name.
    std::string RefusedNote() const {
        std::string note;
        for (const std::string& line : refused_) AppendNoteLine(note, line);
        if (refusedCount_ > kRefusedNamed) {
            AppendNoteLine(note, SourcesText(refusedCount_ - kRefusedNamed, "more") + " the list cannot hold skipped");
        }
        return note;
    }

    // A message box holds this many lines comfortably; the rest are counted.
    static constexpr int kRefusedNamed = 20;

    DR2Context& context_;
    // A copy, so the caller's params can change during the run without reaching it.
    DR2MatchParams params_;
    DR2SearchOptions options_;
    MainThreadRunner& calls_;
    DR2DecisionProvider& decisions_;
    const std::atomic<bool>& stop_;
    DR2MatchSink& sink_;
    bool stopped_ = false;  // the user stopped the run at a decision
    // Written in the main-thread calls, read by the worker after them.
    std::vector<std::string> refused_;
    int refusedCount_ = 0;
};

}  // namespace

void RunDR2Matching(DR2Context& context, const DR2MatchParams& params, int startIndex, MainThreadRunner& calls,
                    DR2DecisionProvider& decisions, const std::atomic<bool>& stop, DR2MatchSink& sink) {
    // A startIndex below 1 is raised to 1; for example, 0 and -5 both start at 1.
    MatchRun(context, params, calls, decisions, stop, sink).Run(startIndex < 1 ? 1 : startIndex);
}

}  // namespace zb
