#pragma once
// Loading published TGAS files into a collection: the files are read and parsed on worker
// threads and merged into the collection on the thread that owns it, in file order, so a
// folder load gives the same collection as loading its files one by one.
//
// Rows whose Hipparcos or Tycho-2 identifier the collection held before the load began are
// skipped (counted as already loaded): importing a file again adds nothing. While a load runs,
// the collection's identifier maps are only read (by the workers); they take the new rows'
// identifiers when the load ends, so nothing else may use the collection until Ended().
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "backgroundjob.h"
#include "jobrunner.h"
#include "tgas.h"

namespace zb {

// The files whose names end in ".csv" (any letter case) directly in the folder (not in its
// subfolders), sorted by file name. Empty for a folder that cannot be listed.
std::vector<std::string> TGASFolderFiles(const std::string& folder);

// The import dialog's texts: the row count ("No stars", "1 star", "<n> stars").
std::string TGASCountText(int count);
// The options of an import from the chosen correction mode (-1 for none chosen) and the texts
// of the three limit fields. False, with the message to show, when they do not make options.
bool MakeTGASOptions(int mode, std::string_view distance, std::string_view error, std::string_view offset,
                     TGASAlterParams& out, std::string& message);

class TGASFileLoad;
// What the dialog says when a load of one file (folder false) or of a folder has ended;
// empty when there is nothing to say.
std::string TGASLoadMessage(const TGASFileLoad& load, bool folder);

// A load is a job (the job runner's life cycle): the registry holds it while it reads, as it
// uses the TGAS rows; it ends failed when a file could not be read or a reading thread could
// not be made, stopped when cancelled.
class TGASFileLoad final : public SteppedJob {
public:
    // Starts reading at once on `threads` workers (at least one, at most one per file).
    // into and jobs (may be null) must outlive this object.
    TGASFileLoad(TGASCollection& into, std::vector<std::string> files, const TGASAlterParams& params, int threads,
                 JobRegistry* jobs = nullptr);
    // Cancels and ends the load (the files merged so far stay).
    ~TGASFileLoad() override;
    TGASFileLoad(const TGASFileLoad&) = delete;
    TGASFileLoad& operator=(const TGASFileLoad&) = delete;

    // On the collection's thread: merges the files that are ready, in file order. With wait it
    // blocks until at least one more file is merged or the load ends. True once the load has
    // ended: every file merged, a file failed to read, or the load was cancelled.
    bool Merge(bool wait);
    // Runs the whole load: Merge(true) until it ends.
    void Run();
    // Stops reading; the next Merge ends the load without merging anything more.
    void Cancel();
    // Merges what is ready; true while the load goes on.
    bool Advance(std::chrono::milliseconds) override { return !Merge(false); }
    void Stop() override { Cancel(); }
    void StopAndWait() override {
        Cancel();
        Run();
    }

    bool Ended() const { return ended_; }
    bool Cancelled() const { return cancelled_; }
    int FileCount() const { return static_cast<int>(files_.size()); }
    int FilesMerged() const { return merged_; }
    // Files that added at least one row.
    int FilesWithRows() const { return filesWithRows_; }
    int RowsAdded() const { return rowsAdded_; }
    int RowsAlreadyLoaded() const { return rowsKnown_; }
    // The file that could not be read, and why; empty when none failed. The rows of the files
    // before it, and its rows read before the error, were added. A reading worker that failed
    // outside a file's reading gives the error without a file.
    const std::string& FailedFile() const { return failedFile_; }
    const std::string& Error() const { return error_; }
    // A reading thread could not be made: the load ended at its start, nothing merged, and
    // Error says so.
    bool NeverStarted() const { return neverStarted_; }

private:
    using Batch = TGASCollection::Batch;
    void Work();
    void Finish();
    // Why a reading worker ended by an error; empty while none did.
    std::string WorkerFailure() const;

    TGASCollection& into_;
    std::vector<std::string> files_;
    TGASAlterParams params_;
    TGASCollection::ReadRule rule_;
    std::vector<std::unique_ptr<Batch>> ready_;  // by file index, filled by the workers
    std::size_t nextToRead_ = 0;
    std::size_t maxAhead_;
    unsigned threads_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> stop_{false};
    std::vector<std::unique_ptr<BackgroundJob>> workers_;
    int merged_ = 0;
    int filesWithRows_ = 0;
    int rowsAdded_ = 0;
    int rowsKnown_ = 0;
    bool ended_ = false;
    bool cancelled_ = false;
    bool neverStarted_ = false;
    std::string failedFile_;
    std::string error_;
};

}  // namespace zb
