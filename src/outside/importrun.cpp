#include "importrun.h"

#include <exception>

#include "df_strings.h"
#include "starlist.h"
#include "zb_errors.h"

namespace zb {

JobTraits ImportRunTraits() {
    JobTraits traits = ChangingSystems(JobKind::ImportRun);
    traits.refusal = ImportRun::kRunning;
    return traits;
}

ImportRun::ImportRun(StarList& list, ImportedDataList& rows, const HandleImportParams& settings, bool withoutSimbad,
                     LookupFetcher& fetcher, const SimbadSettings& simbad, QueuedMainThreadCalls& calls,
                     EditCycle& window, JobRegistry* jobs)
    : SteppedJob(jobs, ImportRunTraits()),
      list_(list),
      rows_(rows),
      settings_(settings),
      withoutSimbad_(withoutSimbad),
      fetcher_(fetcher),
      simbad_(simbad),
      calls_(calls),
      window_(window),
      job_(calls),
      total_(rows.Count()) {}

ImportRun::~ImportRun() {
    EndBeforeDestruction();
    job_.Join();
}

std::string ImportRun::PauseReason() const {
    std::lock_guard lock(mutex_);
    return pauseReason_;
}

void ImportRun::Start() {
    if (Active() || IsCancelled()) return;
    const bool atEnd = position_ >= total_;
    if (!atEnd) {
        job_.Join();
        {
            std::lock_guard lock(mutex_);
            pauseWanted_ = false;
            pauseReason_.clear();
        }
        // Built once, here on the main thread: each row then searches the index, not every system.
        if (!names_) names_ = std::make_unique<SystemNameIndex>(list_);
    }
    if (!Begin()) return;
    // Why the run could not start: its worker thread could not be made, or memory ran out on the
    // way. Either way it ends failed at once, so that it holds the list no longer; Start may be
    // tried again from the same row.
    std::string reason;
    try {
        if (atEnd) {
            // Nothing left: the end step again, with the same counts.
            Finish();
            return;
        }
        Move(JobState::Running);
        SetProgress(checked_, total_);
        if (job_.Start([this](const std::atomic<bool>& stop) { Work(stop); })) return;
        reason = job_.TakeFailure();
    } catch (...) {
        // Thrown by the owner's `ended` after the run ended: the owner's own failure.
        if (!Active()) throw;
        reason = ErrorText(std::current_exception());
    }
    std::string failure = JobCouldNotStart(JobKind::ImportRun, std::move(reason));
    try {
        endMessage_ = failure.ends_with('.') ? failure : failure + ".";
    } catch (...) {
        endMessage_ = kNoMemoryText;  // fits the string's own buffer: no memory needed
    }
    End(std::move(failure));
}

void ImportRun::Work(const std::atomic<bool>& stop) {
    ImportRowContext context;
    context.list = &list_;
    context.main = &calls_;
    context.fetcher = &fetcher_;
    context.simbad = simbad_;
    context.window = &window_;
    context.changed = &changed_;
    context.names = names_.get();
    while (position_ < total_) {
        {
            std::unique_lock lock(mutex_);
            resumed_.wait(lock, [&] { return !pauseWanted_ || stop; });
        }
        if (stop) break;
        ImportedData& row = rows_.Row(position_);
        std::string failure;
        const ImportRowOutcome outcome = withoutSimbad_
                                             ? HandleImportedStarNoSimbad(row, settings_, context, stop, failure)
                                             : HandleImportedStar(row, settings_, context, stop, failure);
        if (outcome == ImportRowOutcome::Cancelled) break;
        if (outcome == ImportRowOutcome::ServiceFailed) {
            // Not "not found": wait for the user, then try the row again.
            std::lock_guard lock(mutex_);
            pauseWanted_ = true;
            Move(JobState::Paused);
            pauseReason_ = failure;
            continue;
        }
        if (outcome == ImportRowOutcome::Added) {
            ++added_;
        } else if (outcome == ImportRowOutcome::Updated) {
            ++updated_;
        } else if (outcome == ImportRowOutcome::OlderRecorded) {
            ++older_;
        } else {
            ++skipped_;
        }
        ++checked_;
        ++position_;
        SetProgress(checked_, total_);
    }
}

bool ImportRun::Step(std::chrono::milliseconds slice) {
    const auto until = std::chrono::steady_clock::now() + slice;
    for (;;) {
        calls_.RunPending();
        if (!job_.Running()) {
            if (IsActive()) EndRun();
            return false;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) break;
        calls_.WaitForCall(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(until - now),
                                    std::chrono::milliseconds(5)));
    }
    return IsActive();
}

void ImportRun::Pause() {
    std::lock_guard lock(mutex_);
    if (!Move(JobState::Paused)) return;
    pauseWanted_ = true;
    pauseReason_.clear();
}

void ImportRun::Resume() {
    {
        std::lock_guard lock(mutex_);
        if (!Move(JobState::Running)) return;
        pauseWanted_ = false;
        pauseReason_.clear();
    }
    resumed_.notify_all();
}

void ImportRun::Cancel() {
    if (!IsActive()) return;
    job_.Stop();
    {
        // The worker is either before its wait (and sees the flag) or in it (and is woken).
        std::lock_guard lock(mutex_);
        Move(JobState::Stopping);
    }
    resumed_.notify_all();
    job_.Join();
    End();
}

void ImportRun::EndRun() {
    job_.Join();
    if (!job_.Failed()) {
        Finish();
        return;
    }
    // Taken, not copied: the failed end needs no memory, which may have run out; then the
    // message is the one text that needs none.
    std::string failure = job_.TakeFailure();
    try {
        endMessage_ = "The import failed at row " + FormatInt(position_ + 1) + " (" + failure + ").\r\n" +
                      FormatInt(updated_) + " stars updated, " + FormatInt(added_) + " new systems added" +
                      (older_ > 0 ? ", " + FormatInt(older_) + " older parallaxes added" : std::string()) +
                      " and " + FormatInt(skipped_) +
                      " stars skipped so far; no leftover file was written. Start goes on from that row.";
    } catch (...) {
        endMessage_ = kNoMemoryText;
    }
    End(std::move(failure));
}

void ImportRun::Finish() {
    // Rows kept only as an older parallax changed the list too: said when there are any.
    const std::string older = older_ > 0 ? FormatInt(older_) + " older parallaxes added,\r\n" : std::string();
    const std::string counts = "All done. " + FormatInt(updated_) + " stars updated, " + FormatInt(added_) +
                               " new systems added,\r\n" + older + "and " + FormatInt(skipped_) + " stars skipped";
    const std::string& name = settings_.source->leftoverCSVName;
    try {
        rows_.WriteCSV(name, true);
        endMessage_ = counts + " (see " + rows_.CSVPath(name) + ").";
    } catch (const std::exception&) {
        endMessage_ = counts + ".\r\nThe leftover file was not written: " + ErrorText(std::current_exception());
    }
    End();
}

std::string ImportRun::ProgressText() const {
    if (total_ < 2) return "Not enough Stars to check.";
    const int checked = checked_;
    if (checked == 0) return "Nothing checked yet.";
    return FormatInt(checked) + " of " + FormatInt(total_) + " Stars (" +
           FormatReal(100.0 * checked / total_, 1) + "%) done. " + FormatInt(added_) + " Systems added, " +
           FormatInt(updated_) + " Systems updated.";
}

}  // namespace zb
