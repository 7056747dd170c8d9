#include "jobrunner.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "zb_errors.h"

namespace zb {

namespace {

bool IsActive(JobState state) {
    return state == JobState::Starting || state == JobState::Running || state == JobState::Paused ||
           state == JobState::Stopping;
}

}  // namespace

JobTraits ChangingSystems(JobKind kind) {
    JobTraits traits;
    traits.kind = kind;
    traits.list = true;
    traits.systems = true;
    return traits;
}

std::string_view JobStateName(JobState state) {
    switch (state) {
        case JobState::Idle: return "idle";
        case JobState::Starting: return "starting";
        case JobState::Running: return "running";
        case JobState::Paused: return "paused";
        case JobState::Stopping: return "stopping";
        case JobState::Failed: return "failed";
        case JobState::Finished: return "finished";
    }
    return "?";
}

std::string_view JobKindName(JobKind kind) {
    switch (kind) {
        case JobKind::DuplicateCheck: return "duplicate check";
        case JobKind::PairCheck: return "pair check";
        case JobKind::ImportRun: return "import run";
        case JobKind::Sn35Import: return "SN 35 import";
        case JobKind::UnmatchedTGASImport: return "unmatched TGAS import";
        case JobKind::BulkTGASMatch: return "bulk TGAS match";
        case JobKind::TGASLoad: return "TGAS load";
        case JobKind::IdentifierFetch: return "identifier fetch";
        case JobKind::ListIdentifierFetch: return "whole-list identifier fetch";
        case JobKind::GaiaDR2Store: return "Gaia DR2 store";
        case JobKind::GaiaDR2Load: return "Gaia DR2 load";
        case JobKind::GaiaDR2ArchiveLoad: return "Gaia DR2 archive load";
        case JobKind::GaiaDR2Matching: return "Gaia DR2 matching";
        case JobKind::GaiaDR2Adding: return "Gaia DR2 adding";
    }
    return "?";
}

std::string CouldNotStart(std::string_view what, std::string_view reason) {
    std::string text = "The ";
    text += what;
    text += " could not start: ";
    text += reason;
    return text;
}

std::string JobCouldNotStart(JobKind kind, std::string reason) noexcept {
    try {
        return CouldNotStart(JobKindName(kind), reason);
    } catch (...) {
        return reason;
    }
}

// ---------------------------------------------------------------------------------------------
// Job

Job::Job(JobRegistry* registry, JobTraits traits) : registry_(registry), traits_(std::move(traits)) {}

Job::~Job() {
    // A derived job ends its run first; this only keeps the registry from holding a dead job.
    if (registered_ && registry_ != nullptr) registry_->Remove(this);
}

JobState Job::GetState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

bool Job::Active() const { return IsActive(GetState()); }

std::string Job::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

bool Job::Stopped() const {
    std::lock_guard lock(mutex_);
    return stopped_;
}

bool Job::Halted() const {
    std::lock_guard lock(mutex_);
    return halted_;
}

JobProgress Job::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

void Job::SetTraits(JobTraits traits) {
    if (!Active()) traits_ = std::move(traits);
}

bool Job::Begin() {
    {
        std::lock_guard lock(mutex_);
        if (IsActive(state_)) return false;
        state_ = JobState::Starting;
        failure_.clear();
        stopped_ = false;
        halted_ = false;
        progress_ = {};
    }
    if (registry_ == nullptr) return true;
    try {
        registry_->Add(this);
    } catch (...) {
        // No room in the registry's list (or its listener failed): the run never began. The
        // listener may fail again on the way out; what stopped the start is what goes on.
        if (registered_) {
            try {
                registry_->Remove(this);
            } catch (...) {
            }
        }
        std::lock_guard lock(mutex_);
        state_ = JobState::Idle;
        throw;
    }
    return true;
}

bool Job::Move(JobState to) {
    std::lock_guard lock(mutex_);
    switch (to) {
        case JobState::Running:
            if (state_ != JobState::Starting && state_ != JobState::Paused) return false;
            break;
        case JobState::Paused:
            if (state_ != JobState::Running) return false;
            break;
        case JobState::Stopping:
            if (!IsActive(state_) || state_ == JobState::Stopping) return false;
            stopped_ = true;
            break;
        default:
            return false;
    }
    state_ = to;
    return true;
}

void Job::SetProgress(std::int64_t done, std::int64_t total) {
    std::lock_guard lock(mutex_);
    progress_ = {done, total};
}

void Job::End(std::optional<std::string> failure) {
    {
        std::lock_guard lock(mutex_);
        if (!IsActive(state_)) return;
        state_ = failure ? JobState::Failed : JobState::Finished;
        // Moved, not copied: a failure told when memory ran out must not need more.
        if (failure) {
            failure_ = std::move(*failure);
        } else {
            failure_.clear();
        }
    }
    if (registered_ && registry_ != nullptr) registry_->Remove(this);
    if (!ended) return;
    // Called from a local, not a copy, which may need memory that has run out. A reference to it
    // stands in `ended` meanwhile, which makes nothing either: the owner may set another for the
    // next run from inside it, and a run it starts there that ends at once is heard by it too.
    // Afterwards it goes back unless the owner set or cleared `ended`.
    using Standing = std::reference_wrapper<std::function<void()>>;
    std::function<void()> callback;
    callback.swap(ended);
    ended = std::ref(callback);
    struct PutBack {
        std::function<void()>& ended;
        std::function<void()>& callback;
        ~PutBack() {
            const Standing* standing = ended.target<Standing>();
            if (standing != nullptr && &standing->get() == &callback) ended = std::move(callback);
        }
    } putBack{ended, callback};
    callback();
}

void Job::Reset() {
    std::lock_guard lock(mutex_);
    if (IsActive(state_)) return;
    state_ = JobState::Idle;
    failure_.clear();
    stopped_ = false;
    halted_ = false;
    progress_ = {};
}

void Job::Halt() {
    {
        std::lock_guard lock(mutex_);
        if (!IsActive(state_)) return;
        halted_ = true;
    }
    StopAndWait();
}

void Job::EndBeforeDestruction() {
    // The owner is going: it hears nothing more.
    ended = nullptr;
    Halt();
}

// ---------------------------------------------------------------------------------------------
// ThreadJob

ThreadJob::ThreadJob(JobRegistry* registry, JobTraits traits, QueuedMainThreadCalls& calls)
    : Job(registry, std::move(traits)), calls_(calls), worker_(calls) {}

ThreadJob::~ThreadJob() {
    EndBeforeDestruction();
    alive_.reset();
}

bool ThreadJob::Start(JobTraits traits, Body body) {
    if (Active()) return false;
    SetTraits(std::move(traits));
    return Start(std::move(body));
}

bool ThreadJob::Start(Body body) {
    if (!Begin()) return false;
    // Why the worker did not start: what its thread's making threw, or what the start around it
    // threw (no memory for the calls below).
    std::string reason;
    try {
        const std::weak_ptr<int> alive = alive_;
        // The worker's start clears its stop flag: a Stop that came after Begin must hold all the same.
        std::lock_guard lock(stopMutex_);
        const bool started = worker_.Start(
            [this, body = std::move(body)](const std::atomic<bool>& stop) {
                Move(JobState::Running);
                body(stop);
            },
            // On the worker, once the body has ended: the owner's main thread ends the run.
            [this, alive, workEnded = workEnded] {
                if (workEnded) {
                    workEnded(worker_.Failed() ? std::optional<std::string>(worker_.Failure()) : std::nullopt);
                    return;
                }
                calls_.Post([this, alive] {
                    if (alive.lock()) Collect();
                });
            });
        if (started) {
            if (Stopped()) worker_.Stop();
            return true;
        }
        reason = worker_.TakeFailure();
    } catch (...) {
        reason = ErrorText(std::current_exception());
    }
    // No worker, so no report will ever end the run: it ends here and lets go of what it held.
    // Outside the lock, as the owner's `ended` may stop its jobs.
    End(JobCouldNotStart(Kind(), std::move(reason)));
    return false;
}

void ThreadJob::Stop() {
    // The move and the flag together, so that a stop never reaches the run after this one.
    std::lock_guard lock(stopMutex_);
    if (Move(JobState::Stopping)) worker_.Stop();
}

void ThreadJob::StopAndWait() {
    Stop();
    Wait();
}

void ThreadJob::Wait() {
    if (!Active()) return;
    worker_.Join();
    if (worker_.Failed()) {
        // Taken, not copied: the end of a failed run needs no memory, which may have run out.
        End(worker_.TakeFailure());
    } else {
        End();
    }
}

void ThreadJob::Collect() {
    if (Active() && WorkDone()) Wait();
}

// ---------------------------------------------------------------------------------------------
// JobRegistry

JobRegistry::~JobRegistry() {
    changed = nullptr;
    StopAll();
}

void JobRegistry::Add(Job* job) {
    if (std::find(jobs_.begin(), jobs_.end(), job) == jobs_.end()) jobs_.push_back(job);
    job->registered_ = true;
    Changed();
}

void JobRegistry::Remove(Job* job) {
    job->registered_ = false;
    const auto found = std::find(jobs_.begin(), jobs_.end(), job);
    if (found == jobs_.end()) return;
    jobs_.erase(found);
    Changed();
}

void JobRegistry::Changed() {
    if (changed) changed();
}

bool JobRegistry::Running(JobKind kind) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [kind](const Job* job) { return job->Kind() == kind; });
}

bool JobRegistry::HoldsList() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const Job* job) { return job->Traits().list; });
}

bool JobRegistry::HoldsSystems() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const Job* job) { return job->Traits().systems; });
}

bool JobRegistry::HoldsSystemsAgainst(const JobTraits& starting) const {
    return std::any_of(jobs_.begin(), jobs_.end(), [&starting](const Job* job) {
        const JobTraits& traits = job->Traits();
        return traits.systems && !(traits.sharesSystems && starting.sharesSystems);
    });
}

bool JobRegistry::MayStart(Prompter& prompter, const JobTraits& starting) const {
    if (!HoldsSystemsAgainst(starting)) return true;
    prompter.Inform(kListHeld);
    return false;
}

bool JobRegistry::UsesTGAS() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const Job* job) { return job->Traits().tgas; });
}

bool JobRegistry::UsesGaiaDR2() const {
    return std::any_of(jobs_.begin(), jobs_.end(), [](const Job* job) { return job->Traits().gaiaDR2; });
}

std::vector<Job*> JobRegistry::ListHolders() const {
    std::vector<Job*> holders;
    for (Job* job : jobs_)
        if (job->Traits().list) holders.push_back(job);
    std::stable_sort(holders.begin(), holders.end(),
                     [](const Job* a, const Job* b) { return a->Kind() < b->Kind(); });
    return holders;
}

bool JobRegistry::ReleaseList(Prompter& prompter, ListRelease why, const std::function<void(bool)>& busy) {
    const std::vector<Job*> holders = ListHolders();
    for (const Job* job : holders) {
        const JobTraits& traits = job->Traits();
        if (!traits.stopQuestion.empty() || (why == ListRelease::Close && traits.closeFreely)) continue;
        prompter.Inform(traits.refusal.empty() ? kListHeld : traits.refusal);
        return false;
    }
    std::vector<std::string> asked;
    for (const Job* job : holders) {
        const std::string question = job->Traits().stopQuestion;
        if (question.empty() || std::find(asked.begin(), asked.end(), question) != asked.end()) continue;
        asked.push_back(question);
        if (!prompter.AskYesNo(question)) return false;
        if (busy) busy(true);
        try {
            for (Job* other : ListHolders())
                if (other->Traits().stopQuestion == question) other->Halt();
        } catch (...) {
            if (busy) busy(false);
            throw;
        }
        if (busy) busy(false);
    }
    return true;
}

std::vector<std::string> JobRegistry::StopAll() {
    std::vector<std::string> errors;
    while (!jobs_.empty()) {
        Job* job = jobs_.back();
        try {
            job->Halt();
        } catch (...) {
            // Kept when there is memory for it; either way the next job is stopped too (this
            // runs from the registry's destructor, which nothing may leave).
            try {
                errors.push_back(ErrorText(std::current_exception()));
            } catch (...) {
            }
        }
        // Whatever became of it, it is not asked for again.
        Remove(job);
    }
    return errors;
}

}  // namespace zb
