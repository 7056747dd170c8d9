#pragma once
// The Gaia DR2 matching run: for each shown system (taken by key when the run starts) and each
// of its components, the collection's candidate sources; obvious ones are accepted at once,
// every other component with candidates is put before the user, whose decision the run waits
// for. Every step that reads or changes the list or the collection is a main-thread call; the
// decision in waiting holds a system key, the candidates' indexes and copies of their texts.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boundary.h"
#include "dr2iothreads.h"
#include "zb_types.h"

namespace zb {

class GaiaDR2Collection;
class StarList;
class StarSystem;

// What the Gaia DR2 runs work on, and the window's part around each change they make: commit
// the user's pending edits before, show the current system after.
struct DR2Context {
    StarList& list;
    std::unique_ptr<GaiaDR2Collection>& collection;
    EditCycle& window;
};

// Main thread: runs change on the system of the key (nothing when it is gone) between the
// window's commit and show; change goes through the model's operations, which keep the
// derived state current. False when the system is gone or change answered false.
bool ChangeDR2System(DR2Context& context, SystemKey key, const std::function<bool(StarSystem&)>& change);

struct DR2MatchParams {
    bool skipStarsWithDR2 = true;
    bool skipMatched = true;
    bool skipRejected = true;
    bool autoMatch = true;
    bool requireCloseV = false;
    bool keepOldParallax = true;
    float maxDistance = 0.3f;  // arcminutes
};
void SetDefaultMatchParams(DR2MatchParams& params);
// The candidate search takes maximum distances strictly between 0 and 3.75 arcminutes.
bool DR2MaxDistanceAccepted(double arcminutes);
inline constexpr const char* kDR2DistanceRefused =
    "The maximum match distance must be above 0 and below 3.75 arcminutes.";

// One candidate put before the user: its place in the collection and its text as shown.
struct DR2Candidate {
    int index = -1;
    std::string summary;
};

// The candidates of one component, waiting for the user's decision.
class DR2MatchData {
public:
    SystemKey system = SystemKey::None;
    int starIndex = 1;  // 1-based component
    int kind = 0;       // the code of the candidate search
    std::vector<DR2Candidate> candidates;
    std::string starSummary;   // the component's summary line
    std::string starPosition;  // its identifiers and position

    // Main thread. Each answers false (nothing changed) when the system is gone, the row is
    // outside the candidates or the collection is gone.
    // The component takes the candidate's data; the source is marked matched, not rejected.
    // A candidate of which the component would take a value the list refuses changes nothing
    // and stays unmarked; refusal (when given) then gets what the user is told ("Nothing was
    // applied: Gaia DR2 <id> has <the value>, which the list cannot hold."), else empty.
    bool MatchTo(DR2Context& context, int row, bool keepOldParallax, std::string* refusal = nullptr);
    // Magnitudes and identifiers only (the parallax kept as an earlier one); the source is
    // marked rejected.
    bool UseWithoutParallax(DR2Context& context, int row);
    // The source is marked rejected and leaves the candidates; the number left, -1 for a row
    // outside them.
    int Reject(DR2Context& context, int row);
    // A component at the system's position, visited by the run after the current one.
    bool AddComponent(DR2Context& context);
};

// What the matching run tells its dialog besides the common reports.
class DR2MatchSink : public DR2JobSink {
public:
    virtual void AutoMatched() = 0;
    // The dialog takes the data; the run then waits for the decision.
    virtual void Candidates(std::unique_ptr<DR2MatchData> data) = 0;
};

// The refusal texts.
inline constexpr const char* kDR2NoData = "No Gaia DR2 Data!";
inline constexpr const char* kDR2EmptyData = "Gaia DR2 Data is empty!";
inline constexpr const char* kDR2IndexTooHigh = "The index is higher than the stars!";

// The run over the shown systems from startIndex (at least 1) on; their keys are taken in its
// first main-thread call, so a later sort, filter or deletion neither skips nor repeats one.
// An obvious match the list refuses is neither applied, counted nor marked; the note of
// Finished names each such source, its system and why (also of a stopped run), else is empty.
void RunDR2Matching(DR2Context& context, const DR2MatchParams& params, int startIndex, MainThreadRunner& calls,
                    DR2DecisionProvider& decisions, const std::atomic<bool>& stop, DR2MatchSink& sink);

}  // namespace zb
