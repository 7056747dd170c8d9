#pragma once
// One run of the catalogue import over the rows of a loaded file: each row is looked up (in
// SIMBAD, or by its names) and updates a system, becomes a new one, or is left for the leftover
// file. The rows are handled on a worker, where SIMBAD is asked; every read and write of the
// list is a main-thread call that the driver runs in Step (the dialog from a timer, tests in a
// loop). Pause takes effect after the row in hand and still counts as running; a SIMBAD service
// failure (or a page that cannot be read) pauses the run with the reason, and Resume tries that
// row again. Cancel ends the run before it returns; no leftover file is written then. A row
// whose handling throws ends the run as failed, with the reason, after the rows before it; no
// leftover file is written, and Start goes on from that row. At the end the rows not used are
// written in leftover form beside the imported file.
//
// The run is a job (the job runner's life cycle): running or paused, the registry holds it and
// New, Open and closing are refused; a cancelled run ends Finished with Stopped() set.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "backgroundjob.h"
#include "jobrunner.h"
#include "nameindex.h"
#include "starmake.h"

namespace zb {

// What a run holds while it runs or is paused: its start asks the registry with these.
JobTraits ImportRunTraits();

class ImportRun final : public SteppedJob {
public:
    using State = JobState;
    static constexpr const char* kRunning = "An import is running on the list. Cancel it first.";

    // list, rows, fetcher, calls, window and jobs (may be null) must outlive the run.
    // withoutSimbad matches rows by their names first (the source that is not matched through
    // SIMBAD). In the main-thread calls around each change the window commits its pending edits
    // before and shows the current system after.
    ImportRun(StarList& list, ImportedDataList& rows, const HandleImportParams& settings, bool withoutSimbad,
              LookupFetcher& fetcher, const SimbadSettings& simbad, QueuedMainThreadCalls& calls,
              EditCycle& window, JobRegistry* jobs = nullptr);
    // Cancels a run still going.
    ~ImportRun() override;
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    // Starts the worker at the loop position (after a failure: the row that failed). After the
    // end it runs no rows and repeats the end step. Nothing while running or paused. When no
    // worker thread can be made, or memory runs out on the way, the run ends failed at once
    // (holding nothing), EndMessage saying so ("Out of memory." when no words can be made). When
    // memory runs out before the run began (Begin), it throws, and no run began.
    void Start();
    // Main thread: runs the worker's waiting calls for about the slice (0: what waits now), and
    // the end step once the worker is done (or the failed end when its work threw). True while
    // the run is running or paused.
    bool Step(std::chrono::milliseconds slice);
    bool Advance(std::chrono::milliseconds slice) override { return Step(slice) && !IsPaused(); }
    void Pause() override;
    void Resume() override;
    // Stops after the row in hand and waits for the worker (running its calls meanwhile).
    void Cancel();
    void Stop() override { Cancel(); }
    void StopAndWait() override { Cancel(); }

    // Running or paused.
    bool IsActive() const { return Active(); }
    bool IsCancelled() const { return GetState() == JobState::Finished && Stopped(); }
    int Total() const { return total_; }
    int Checked() const { return checked_; }
    int Added() const { return added_; }
    int Updated() const { return updated_; }
    // Rows whose parallax, not better than the listed one, joined its older parallaxes; they
    // are counted neither as updated nor as skipped.
    int OlderRecorded() const { return older_; }
    int Skipped() const { return skipped_; }
    // Why the run paused itself (a failed SIMBAD look-up, as its FailureText says: unreachable,
    // an error status, or a page that cannot be read); empty after a pause by the user.
    std::string PauseReason() const;
    // "Not enough Stars to check.", "Nothing checked yet." or "<c> of <t> Stars (<p>%) done. <a>
    // Systems added, <u> Systems updated."
    std::string ProgressText() const;
    // After the end: the summary (with the older parallaxes added, when there are any) naming
    // the leftover file, or saying it could not be written. After a failure: what failed, at
    // which row, and the counts so far.
    const std::string& EndMessage() const { return endMessage_; }

private:
    void Work(const std::atomic<bool>& stop);
    // The worker has ended: the failed end when its work threw, else Finish.
    void EndRun();
    void Finish();

    StarList& list_;
    ImportedDataList& rows_;
    HandleImportParams settings_;
    bool withoutSimbad_;
    LookupFetcher& fetcher_;
    SimbadSettings simbad_;
    QueuedMainThreadCalls& calls_;
    EditCycle& window_;
    BackgroundJob job_;
    std::unordered_set<SystemKey> changed_;  // main thread only
    std::unique_ptr<SystemNameIndex> names_;  // made at the first start; main thread only

    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    bool pauseWanted_ = false;
    std::string pauseReason_;
    int total_;
    std::atomic<int> position_{0};
    std::atomic<int> checked_{0};
    std::atomic<int> added_{0};
    std::atomic<int> updated_{0};
    std::atomic<int> older_{0};
    std::atomic<int> skipped_{0};
    std::string endMessage_;
};

}  // namespace zb
