#pragma once
// The Gaia DR2 adding run: the collection's sources not yet matched, left out when too far,
// already in the catalogue or hopeless, with SIMBAD data and 2MASS magnitudes fetched when
// asked; convincing ones become new systems at once, the others are put before the user, whose
// decision the run waits for. Every step that reads or changes the list or the collection is a
// main-thread call; the requests run on the worker, paced, through the look-up fetcher.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "dr2matchthread.h"
#include "lookupfetcher.h"
#include "newlocation.h"
#include "simbad.h"
#include "vizier.h"
#include "zb_types.h"

namespace zb {

struct DR2AddParams {
    double minParallax = 30.0;  // mas
    bool useRejections = true;
    bool fetchSimbad = false;
    bool fetch2MASS = false;
};

struct DR2AutoAddParams {
    Fixed4 dimmestG = 170000;       // 17.0
    double maxParallaxError = 0.30;  // mas
    bool requireSelectionA = true;
    bool requireSelectionC = false;
};

struct DR2AutoRejectParams {
    Fixed4 brightestG = 190000;       // 19.0
    double minParallaxError = 1.60;    // mas
    double maxProperMotion = 50.0;     // mas/yr
    double maxGalacticLatitude = 8.0;  // degrees
    bool keep2MASSMatches = false;
};

// The automatic tests on a loaded source.
bool DR2AutoReject(const GaiaDR2Star& source, const DR2AutoAddParams& add, const DR2AutoRejectParams& reject);
bool DR2AutoAdd(const GaiaDR2Star& source, const DR2AutoAddParams& add);


// Why the list would refuse the source as a new system's: what a new system's location
// refuses of its astrometry (None: it takes it).
GaiaDR2Refusal NewSystemRefusal(const GaiaDR2Star& source);

// Main thread: a new system for the source (brown dwarf first when SIMBAD says so), with
// SIMBAD's data, then the source's astrometry, photometry and identifiers, then the good
// 2MASS bands; appended to the list (current, shown) with its estimates computed. False, and
// the list untouched, when the location refuses the source's astrometry.
bool NewSystemFromSource(StarList& list, const GaiaDR2Star& source, const SimbadData* simbad,
                         const VizieR2MASSData* twoMass);

// "<n> sources with <the refused value> skipped" ("1 source ..."), a line for each refusal
// counted (indexed by GaiaDR2Refusal), in that order; empty when none was.
std::string RefusedSourcesNote(const std::array<int, kGaiaDR2RefusalCount>& counts);

// One source put before the user: its place in the collection, its identifier and text, and
// the data fetched for it.
class DR2AddBundle {
public:
    int index = -1;
    std::int64_t sourceID = 0;
    std::string summary;
    std::unique_ptr<SimbadData> simbad;
    std::unique_ptr<VizieR2MASSData> twoMass;
    // The run's count of systems added, which an add here joins; none outside a run.
    std::shared_ptr<std::atomic<int>> runAdded;

    // Main thread. Adds the source as a new system and marks it matched; false, nothing
    // added, when the collection or the source is gone, when the list refuses its astrometry
    // (the source is left as it was), or when a system of the list holds the source's
    // identifier by now (the source is then marked matched).
    bool AddStar(DR2Context& context);
    // Marks the source rejected.
    bool Reject(DR2Context& context);
};

class DR2AddSink : public DR2JobSink {
public:
    virtual void AutoAdded() = 0;
    // The dialog takes the bundle; the run then waits for the decision.
    virtual void Decision(std::unique_ptr<DR2AddBundle> bundle) = 0;
};

inline constexpr const char* kDR2NothingToAdd = "Gaia DR2 Data is empty!";

// How the adding run reaches SIMBAD and VizieR, and how long it keeps between requests.
struct DR2AddServices {
    LookupFetcher* fetcher = nullptr;  // none: nothing is fetched
    SimbadSettings simbad;             // for the object addresses
    std::chrono::milliseconds pause{350};
};

// Sources whose astrometry the list refuses are skipped before any request, left unmarked,
// and counted by refusal in the note of Finished (RefusedSourcesNote), also of a stopped run.
// A request that failed ends the run with Failed: what failed, the source the run stopped at
// (which stays as it was), how many systems the run had added before it, and the skipped
// sources' note on a line of its own.
void RunDR2Adding(DR2Context& context, const DR2AddParams& params, const DR2AutoAddParams& autoAdd,
                  const DR2AutoRejectParams& autoReject, DR2AddServices services, MainThreadRunner& calls,
                  DR2DecisionProvider& decisions, const std::atomic<bool>& stop, DR2AddSink& sink);

}  // namespace zb
