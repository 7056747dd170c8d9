#include "tgasload.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

#include "df_strings.h"
#include "zb_errors.h"

namespace zb {

namespace {

bool EndsWithCSV(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == ".csv";
}

}  // namespace

std::vector<std::string> TGASFolderFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> found;  // file name, path
    std::error_code ec;
    fs::directory_iterator it(fs::path(folder), ec);
    if (ec) return {};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (EndsWithCSV(name)) found.emplace_back(std::move(name), it->path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    files.reserve(found.size());
    for (auto& f : found) files.push_back(std::move(f.second));
    return files;
}

std::string TGASCountText(int count) {
    if (count == 0) return "No stars";
    if (count == 1) return "1 star";
    return std::to_string(count) + " stars";
}

bool MakeTGASOptions(int mode, std::string_view distance, std::string_view error, std::string_view offset,
                     TGASAlterParams& out, std::string& message) {
    if (mode < 0 || mode > 4) {
        message = "The Parallax change option is not set!";
        return false;
    }
    TGASAlterParams params;
    params.correctionMode = mode;
    if (!params.SetFromText(distance, error, offset)) {
        message = "Unable to produce input parameters!";
        return false;
    }
    out = params;
    return true;
}

std::string TGASLoadMessage(const TGASFileLoad& load, bool folder) {
    if (load.NeverStarted()) return load.Error();
    if (!load.Error().empty()) {
        const std::string where =
            load.FailedFile().empty()
                ? std::string()
                : " at \"" + std::filesystem::path(load.FailedFile()).filename().string() + "\"";
        return "Reading stopped" + where + ": " + load.Error() + "\nThe rows read before it were kept.";
    }
    if (load.Cancelled()) return "The import was stopped. The rows read before it were kept.";
    if (load.RowsAdded() > 0) return folder ? "Files loaded" : "File loaded";
    if (load.RowsAlreadyLoaded() > 0) {
        return folder ? "The rows of these files are already loaded: nothing was added."
                      : "The rows of this file are already loaded: nothing was added.";
    }
    return folder ? std::string() : "No Stars loaded!";
}

namespace {

JobTraits LoadTraits() {
    JobTraits traits;
    traits.kind = JobKind::TGASLoad;
    traits.tgas = true;
    return traits;
}

}  // namespace

TGASFileLoad::TGASFileLoad(TGASCollection& into, std::vector<std::string> files, const TGASAlterParams& params,
                           int threads, JobRegistry* jobs)
    : SteppedJob(jobs, LoadTraits()), into_(into), files_(std::move(files)), params_(params) {
    ZB_ASSERT(params_.correctionMode <= 4);
    Begin();
    Move(JobState::Running);
    rule_.params = &params_;
    // Only the rows held before the load began count as known; the maps take the new rows'
    // keys when it ends, and are only read meanwhile.
    if (into.Count() > 0) rule_.known = &into_;
    rule_.stop = &stop_;
    ready_.resize(files_.size());
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), files_.size());
    // Parsed files waiting to be merged hold memory: read at most this many ahead.
    maxAhead_ = 2 * std::max<std::size_t>(count, 1);
    threads_ = static_cast<unsigned>(std::max(threads, 1));
    if (files_.empty()) {
        Finish();
        return;
    }
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto worker = std::make_unique<BackgroundJob>();
        // A worker that fails wakes the merge, which then ends the load with the reason.
        if (!worker->Start([this](const std::atomic<bool>&) { Work(); },
                           [this] {
                               { std::lock_guard lock(mutex_); }
                               changed_.notify_all();
                           })) {
            // No thread for it: the load ends before merging anything, its workers made so far
            // stopped and joined, what they read dropped.
            neverStarted_ = true;
            error_ = JobCouldNotStart(JobKind::TGASLoad, worker->Failure());
            Finish();
            return;
        }
        workers_.push_back(std::move(worker));
    }
}

std::string TGASFileLoad::WorkerFailure() const {
    for (const auto& worker : workers_) {
        if (worker->Failed()) return worker->Failure();
    }
    return std::string();
}

TGASFileLoad::~TGASFileLoad() {
    EndBeforeDestruction();
    if (!ended_) {
        Cancel();
        Merge(false);
    }
}

void TGASFileLoad::Cancel() {
    Move(JobState::Stopping);
    stop_ = true;
    cancelled_ = true;
    changed_.notify_all();
}

void TGASFileLoad::Work() {
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] {
                return stop_ || nextToRead_ >= files_.size() ||
                       nextToRead_ < static_cast<std::size_t>(merged_) + maxAhead_;
            });
            if (stop_ || nextToRead_ >= files_.size()) return;
            index = nextToRead_++;
        }
        auto batch = std::make_unique<Batch>();
        TGASCollection::ReadFile(files_[index], rule_, *batch);
        {
            std::lock_guard lock(mutex_);
            ready_[index] = std::move(batch);
        }
        changed_.notify_all();
    }
}

bool TGASFileLoad::Merge(bool wait) {
    if (ended_) return true;
    for (;;) {
        std::unique_ptr<Batch> batch;
        {
            std::unique_lock lock(mutex_);
            const auto next = static_cast<std::size_t>(merged_);
            if (!stop_ && next < files_.size() && !ready_[next] && WorkerFailure().empty()) {
                if (!wait) return false;
                changed_.wait(lock, [this, next] {
                    return stop_ || ready_[next] != nullptr || !WorkerFailure().empty();
                });
            }
            if (!stop_ && next < files_.size() && !ready_[next]) {
                // A worker failed: the file it was reading never comes.
                error_ = WorkerFailure();
                stop_ = true;
            }
            if (stop_) {
                lock.unlock();
                Finish();
                return true;
            }
            batch = std::move(ready_[next]);
        }
        const int added = static_cast<int>(batch->count);
        const int known = batch->known;
        std::string error;
        if (batch->error) error = ErrorText(batch->error);
        into_.Append(*batch);
        rowsAdded_ += added;
        rowsKnown_ += known;
        if (added > 0) ++filesWithRows_;
        {
            std::lock_guard lock(mutex_);
            ++merged_;
            if (!error.empty()) {
                // The reason and the stop first, moved: they hold even when memory runs out
                // before the file's name is kept.
                error_ = std::move(error);
                stop_ = true;
                failedFile_ = files_[static_cast<std::size_t>(merged_ - 1)];
            }
        }
        changed_.notify_all();
        batch.reset();
        if (!error_.empty() || static_cast<std::size_t>(merged_) == files_.size()) {
            Finish();
            return true;
        }
        // Merged one file: hand control back unless the caller wants to wait for more.
        if (!wait) return false;
        wait = false;
    }
}

void TGASFileLoad::Run() {
    while (!Merge(true)) {
    }
}

void TGASFileLoad::Finish() {
    {
        // Under the lock: a worker between its wait's test and its sleep must not miss the stop.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    for (auto& worker : workers_) worker->Join();
    workers_.clear();
    ready_.clear();
    // The workers have ended: their threads may merge the keys.
    into_.FinishLoad(threads_);
    ended_ = true;
    std::optional<std::string> failure;
    if (!error_.empty()) failure = failedFile_.empty() ? error_ : failedFile_ + ": " + error_;
    End(failure);
}

}  // namespace zb
