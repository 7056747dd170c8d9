#pragma once
// The Gaia DR2 jobs' common ground and the three file jobs: storing the loaded collection,
// loading a stored collection file and loading an archive query's CSV result.
//
// A job body is a plain function: it runs on a worker, reports through a sink (which the
// driver turns into queued messages to its dialog), and reaches the session only through a
// main-thread runner. A load builds its collection aside and puts it into the session's slot
// on the main thread once it is complete, so a failed or stopped load leaves the loaded
// collection, with its matched and rejected marks, as it was.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "boundary.h"
#include "gaiadr2collection.h"

namespace zb {

// What every Gaia DR2 job tells its dialog, from the worker. Each job ends with exactly one of
// Finished, OpenFailed, Failed and Refused; nothing follows it.
class DR2JobSink {
public:
    virtual ~DR2JobSink() = default;
    virtual void Started() = 0;
    // Stored file opened (load: the announced count; store: the source count).
    virtual void Opened(std::int64_t /*total*/) {}
    virtual void OpenFailed(const std::string& /*text*/) {}
    // Sources read or written so far (total 0 for an archive load).
    virtual void Progress(std::int64_t /*count*/, std::int64_t /*total*/) {}
    // Archive load: bytes read of the file's size.
    virtual void BytesRead(std::int64_t /*bytes*/, std::int64_t /*size*/) {}
    // note: what the user should also hear of (sources skipped), else empty.
    virtual void Finished(const std::string& note) = 0;
    virtual void Failed(const std::string& /*text*/) {}
    // Matching and adding: the run cannot start.
    virtual void Refused(const std::string& /*text*/) {}
};

// The text of a job ended by its stop flag.
inline constexpr std::string_view kDR2JobStopped = "Stopped.";

// Chunk sizes: one progress report each.
inline constexpr int kDR2LoadChunk = 1000;
inline constexpr int kDR2StoreChunk = 4000;

// Where a running matching or adding worker waits for the user's decision. Continue (main
// thread) may come before the worker waits: it is kept, not lost. The wait also ends when the
// job's stop flag is set.
class DR2DecisionProvider {
public:
    virtual ~DR2DecisionProvider() = default;
    // Worker: true when the run goes on, false when it is to stop.
    virtual bool AwaitDecision(const std::atomic<bool>& stop) = 0;
};

class DR2DecisionWait final : public DR2DecisionProvider {
public:
    // Main thread: the decision is made (stop: end the run).
    void Continue(bool stop);
    bool AwaitDecision(const std::atomic<bool>& stop) override;
    // Before a new run: a decision left from the last one is dropped.
    void Reset();

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool pending_ = false;
    bool stop_ = false;
};

// "1 source", "<n> sources"; words given go between ("<n> more sources").
std::string SourcesText(std::int64_t n, std::string_view between = {});
// Adds line to a run's note, on a line of its own.
void AppendNoteLine(std::string& note, std::string_view line);

// "<n> sources without parallax skipped" ("1 source ..."), then, each on a line of its own, "<m>
// sources without proper motion skipped" and "<k> sources with a parallax above 999.999 mas
// skipped"; each only when there are any.
std::string SkippedSourcesNote(std::int64_t withoutParallax, std::int64_t beyondList = 0,
                               std::int64_t withoutMotion = 0);

// Writes the collection to the stored file, kDR2StoreChunk sources a step. The collection must
// not change while it runs; its marks count as stored once the file is complete (a call).
void RunDR2Store(const std::string& fileName, GaiaDR2Collection& collection, MainThreadRunner& calls,
                 const std::atomic<bool>& stop, DR2JobSink& sink);

// Reads a stored file into a new collection, kDR2LoadChunk lines a step; once complete it
// replaces slot's collection in a main-thread call (the old one is freed on the worker). Lines
// skipped as the archive load skips them are counted in the final note; a file with source
// lines of which none is kept fails as the archive load's does, and slot's collection stays.
void RunDR2StoredLoad(const std::string& fileName, std::unique_ptr<GaiaDR2Collection>& slot,
                      MainThreadRunner& calls, const std::atomic<bool>& stop, DR2JobSink& sink);

// Reads an archive query's CSV into a new collection the same way; rows of sources without a
// parallax or proper motion are skipped and counted in the final note. A file that brings no
// source fails, and slot's collection stays.
void RunDR2SourceLoad(const DR2SourceParams& params, std::unique_ptr<GaiaDR2Collection>& slot,
                      MainThreadRunner& calls, const std::atomic<bool>& stop, DR2JobSink& sink);

}  // namespace zb
