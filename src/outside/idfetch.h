#pragma once
// The VizieR identifier fetch: for one component, or for every component of every system of
// the list, asks UCAC4, Gaia DR1, DENIS and SDSS for the identifiers the component lacks and
// adds each unambiguous one.
//
// It runs as a background job. The list is read and changed only inside main-thread calls:
// a component's inputs are copied out (PrepareIDFetch), the requests run on the worker
// (RunIDLookups) and the results are applied (ApplyIDLookups) before the next component is
// prepared. The job holds system keys and finds the system again at each step, so a system
// deleted meanwhile is skipped.
#include <atomic>
#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backgroundjob.h"
#include "boundary.h"
#include "vizier.h"
#include "zb_types.h"
#include "zb_units.h"

namespace zb {

class GaiaDR2Mags;
class StarList;
class StarSystem;

// What one component needs for its look-ups: copies, never pointers into the list.
struct FetchIDWrapper {
    bool wantUCAC4 = false;
    bool wantGaiaDR1 = false;
    bool wantDENIS = false;
    bool wantSDSS = false;
    double ra2000 = 0.0;  // degrees
    double dec2000 = 0.0;
    Fixed4 j = kFixedNone;
    Fixed4 h = kFixedNone;
    Fixed4 ks = kFixedNone;
    Fixed4 denisJ = kFixedNone;
    Fixed4 denisK = kFixedNone;
    double lowG = 99.999;
    double highG = 99.999;
    double ra2015 = 0.0;  // degrees, J2015.5
    double dec2015 = 0.0;
    std::string sdssObjID;

    bool WantsAny() const { return wantUCAC4 || wantGaiaDR1 || wantDENIS || wantSDSS; }
};

// The window of Gaia DR1 mean G to ask for, from the Gaia DR2 magnitudes; false when there
// is none (no magnitudes, or no G).
bool GaiaDR1GWindow(const GaiaDR2Mags& mags, double& lowG, double& highG);

// Main thread: the inputs of component k (1-based) of the system; nothing when the component
// is missing or there is nothing it can ask.
std::optional<FetchIDWrapper> PrepareIDFetch(const StarSystem& system, int k);

// Readers of the four reply pages: the identifier when the page holds exactly one clean match.
std::optional<std::string> ReadUCAC4Reply(const std::string& page);
std::optional<std::string> ReadDENISReply(const std::string& page);
struct GaiaDR1Match {
    std::string source;
    std::optional<double> meanG;  // none when the cell is not a number
};
std::optional<GaiaDR1Match> ReadGaiaDR1Reply(const std::string& page);
std::optional<std::string> ReadSDSSReply(const std::string& page);

// Where the look-ups post their form bodies: the VizieR service, or a fake in tests.
class VizierFormPoster {
public:
    virtual ~VizierFormPoster() = default;
    virtual VizierReply Post(const std::string& body) = 0;
};

// Posts to the service of the settings; requests end early when stop is set.
class ServiceFormPoster final : public VizierFormPoster {
public:
    ServiceFormPoster(VizierSettings settings, const std::atomic<bool>* stop);
    VizierReply Post(const std::string& body) override;

private:
    VizierSettings settings_;
};

// What the look-ups of one component found. Entries are the full identifiers ("UCAC4 ...").
struct IDLookupResult {
    std::string ucac4;
    std::string denis;
    std::string gaiaDR1;
    std::optional<double> gaiaDR1G;  // with gaiaDR1: the mean G when it read as a number
    std::string sdss;
    // A request that could not be made or answered: the job ends with this text.
    std::string serviceFailure;
    bool stopped = false;
};

// Worker: the requests of one prepared component, in the order UCAC4, DENIS, Gaia DR1, SDSS.
// A request that fails ends the look-ups (serviceFailure); a page without a clean match finds
// nothing for that catalogue.
IDLookupResult RunIDLookups(const FetchIDWrapper& wrapper, VizierFormPoster& poster,
                            const VizierSettings& settings, const std::atomic<bool>& stop);

// Main thread: adds what was found to component k's names (in the order UCAC4, DENIS, Gaia DR1,
// SDSS, stopping at the first identifier the names refuse), sets the component's Gaia DR1 G
// when the mean G was read, removes "SDSSobjID" once the SDSS identifier is held. Returns the
// identifiers actually added, joined by ",". Nothing happens when the component or its names
// are gone.
std::string ApplyIDLookups(StarSystem& system, int k, const IDLookupResult& found, int& added);

// Tells the driver how a job goes. Called from the worker thread.
class IDFetchSink {
public:
    virtual ~IDFetchSink() = default;
    virtual void Started() = 0;
    // The whole-list job is about to ask about system done + 1 of total (the Sun not counted).
    virtual void Progress(int done, int total) {
        (void)done;
        (void)total;
    }
    // The job ended with a notice (a failure text).
    virtual void Notice(const std::string& text) = 0;
    // The job ended with its result text (empty: nothing was found).
    virtual void Result(const std::string& text) = 0;
};

inline constexpr std::string_view kIDFetchNothingToAsk =
    "Cannot lookup ids: missing prerequisites, or we already have them.";
inline constexpr std::string_view kIDFetchStoppedNotice = "The identifier fetch was stopped.";

// The bodies of the two jobs. They run on the worker; every touch of the list goes through
// calls. Exactly one final report (Notice or Result) reaches the sink, unless the body throws:
// its runner keeps that, and the owner reports it. Around each change to the current system (in
// the same main-thread call) the window, when there is one, commits its pending edits before and
// shows the current system again after.
void RunSystemIDFetch(StarList& list, SystemKey key, int component, MainThreadRunner& calls,
                      VizierFormPoster& poster, const VizierSettings& settings, const std::atomic<bool>& stop,
                      IDFetchSink& sink, EditCycle* window = nullptr);
void RunListIDFetch(StarList& list, MainThreadRunner& calls, VizierFormPoster& poster,
                    const VizierSettings& settings, const std::atomic<bool>& stop, IDFetchSink& sink,
                    EditCycle* window = nullptr);

}  // namespace zb
