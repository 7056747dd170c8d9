#pragma once
// One life cycle for every background job, and the one place that knows which jobs run.
//
// A job is work on worker threads or in steps on the main thread (driven by a timer or a
// loop); either way a run goes Idle -> Starting -> Running (<-> Paused, where the job has a
// pause) -> Stopping -> Finished, or ends Failed with the reason, and its owner learns of the
// end in one way: `ended`, on the main thread, once per run, after the job has left the
// registry. A stopped run ends Finished with Stopped() set.
//
// The registry (one per session) holds every job while it runs. It answers "does a job hold
// the list?" and "stop every job"; the window asks it before New, Open, closing, delete,
// merge and split, and the menus ask it what runs.
//
// Thread rule: the registry, Begin, the end and `ended` belong to the main thread; the state
// and the progress may be read from any thread, and set from a worker. A thread job's Stop and
// WorkDone may be called from any thread; a stepped job's Stop belongs to the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backgroundjob.h"
#include "boundary.h"

namespace zb {

enum class JobState { Idle, Starting, Running, Paused, Stopping, Failed, Finished };
std::string_view JobStateName(JobState state);

// Every kind of job, in the order the release questions come.
enum class JobKind {
    DuplicateCheck,
    PairCheck,
    ImportRun,
    Sn35Import,
    UnmatchedTGASImport,
    BulkTGASMatch,
    TGASLoad,
    IdentifierFetch,
    ListIdentifierFetch,
    GaiaDR2Store,
    GaiaDR2Load,
    GaiaDR2ArchiveLoad,
    GaiaDR2Matching,
    GaiaDR2Adding,
};
std::string_view JobKindName(JobKind kind);
// What the user is told of work whose worker thread could not be made: "The <what> could not
// start: <reason>"; for a job, what is its kind's name.
std::string CouldNotStart(std::string_view what, std::string_view reason);
// Never throws: with no memory left for the words, it is the reason alone, already made.
std::string JobCouldNotStart(JobKind kind, std::string reason) noexcept;

// What a job uses while it runs, and what becomes of it when the list is to be released.
struct JobTraits {
    JobKind kind = JobKind::ImportRun;
    // New, Open and closing must not replace the list under it.
    bool list = false;
    // It holds systems by key: deleting, merging and splitting systems wait for it, and so
    // does the start of a job that changes the list.
    bool systems = false;
    // It only adds what it fetched to systems by key, matching nothing against the names: it
    // may change the list beside another job that does the same.
    bool sharesSystems = false;
    // It reads or adds TGAS rows; the Gaia DR2 collection.
    bool tgas = false;
    bool gaiaDR2 = false;
    // Before the list is released: Yes to this question stops the job. Without one the
    // release is refused with `refusal` (JobRegistry::kListHeld when empty).
    std::string stopQuestion;
    std::string refusal;
    // Closing the program stops it without a word (New and Open are refused).
    bool closeFreely = false;
};

// A job that changes systems of the list by key: New and Open wait for it, and so do
// deleting, merging and splitting systems.
JobTraits ChangingSystems(JobKind kind);

struct JobProgress {
    std::int64_t done = 0;
    std::int64_t total = 0;
};

class JobRegistry;

class Job {
public:
    virtual ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    const JobTraits& Traits() const { return traits_; }
    JobKind Kind() const { return traits_.kind; }

    JobState GetState() const;
    // Starting, running, paused or stopping: the run holds what its traits name.
    bool Active() const;
    bool IsPaused() const { return GetState() == JobState::Paused; }
    // After a failed end: why; empty otherwise.
    std::string Failure() const;
    // The run was asked to stop (it ended, or will end, Finished).
    bool Stopped() const;
    // The run was ended by "stop every job": its owner says nothing of the end.
    bool Halted() const;
    JobProgress Progress() const;

    // Main thread, once per run, after the run ended and left the registry. The owner may
    // start the next run from here, but must not destroy the job.
    std::function<void()> ended;

    // Jobs with a pause: after the piece of work in hand. Others ignore these.
    virtual void Pause() {}
    virtual void Resume() {}
    // Asks the run to end at its next safe point; does not wait (a stepped job may end at
    // once).
    virtual void Stop() = 0;
    // Main thread: asks the run to end and returns once it has (`ended` has run).
    virtual void StopAndWait() = 0;

protected:
    // registry may be null: the job then runs unseen (benchmarks, core tests of one job).
    Job(JobRegistry* registry, JobTraits traits);
    // Between runs only.
    void SetTraits(JobTraits traits);
    // Main thread: a new run, Starting and registered; false while a run is active. When the
    // registering throws (no memory for the registry's list), no run began: the job is Idle and
    // out of the registry, `ended` is not called, and the exception goes on to the caller.
    bool Begin();
    // Any thread: Starting or Paused -> Running; Running -> Paused; any active state ->
    // Stopping (which no later move undoes). False when the move does not apply.
    bool Move(JobState to);
    void SetProgress(std::int64_t done, std::int64_t total);
    // Main thread: the run ends, Finished (failure empty) or Failed; the registry lets go of
    // it, then `ended` runs. Nothing when no run is active. Telling the owner needs no memory.
    void End(std::optional<std::string> failure = std::nullopt);
    // Main thread, no run active: Idle again.
    void Reset();
    // Derived destructors call this first: a run still active is stopped and waited for.
    void EndBeforeDestruction();

private:
    friend class JobRegistry;
    // "Stop every job": StopAndWait with the end marked halted.
    void Halt();

    JobRegistry* registry_;
    JobTraits traits_;
    mutable std::mutex mutex_;
    JobState state_ = JobState::Idle;
    bool registered_ = false;  // main thread
    std::string failure_;
    bool stopped_ = false;
    bool halted_ = false;
    JobProgress progress_;
};

// A job whose work is one body on a worker thread, reaching the main thread through calls.
// The worker's end is posted to the calls' queue, so the driver that serves the queue (the
// GUI's event loop, or a test's loop) ends the run; Wait ends it at once.
class ThreadJob final : public Job {
public:
    using Body = std::function<void(const std::atomic<bool>& stop)>;
    // calls must outlive the job.
    ThreadJob(JobRegistry* registry, JobTraits traits, QueuedMainThreadCalls& calls);
    ~ThreadJob() override;

    // Starts body on a worker; false (nothing started) while a run is active. What the body
    // throws fails the run with that reason. False too when no worker thread could be made, or
    // memory ran out while it was started: the run has then already ended, Failed with
    // JobCouldNotStart's text (with no memory left for that text, the reason alone), out of the
    // registry, and `ended` has run (inside this call; workEnded is not called). When Begin
    // throws, no run began and the exception goes on (see Begin).
    bool Start(Body body);
    // The same, this run with other traits (one runner for several kinds of work).
    bool Start(JobTraits traits, Body body);
    // Any thread: the body's stop flag is set; it should end soon.
    void Stop() override;
    void StopAndWait() override;
    // Main thread: waits for the worker (serving its main-thread calls meanwhile) and ends the
    // run; the end needs no memory (it comes from destructors too, where memory may be gone).
    // Nothing when no run is active.
    void Wait();
    // Any thread: the body has returned or thrown (the run may not be ended yet).
    bool WorkDone() const { return !worker_.Running(); }
    // Worker, from the body: how far it is.
    void Report(std::int64_t done, std::int64_t total) { SetProgress(done, total); }

    // When set, called on the worker once the body has returned (nullopt) or thrown (what it
    // threw), and the run is not ended by itself: its owner, which hears the end of the work
    // through its own reports, ends it with Wait when the last report arrives. That report then
    // always comes before another run can start.
    std::function<void(const std::optional<std::string>& failure)> workEnded;

private:
    // The worker's end, posted to the main thread.
    void Collect();

    QueuedMainThreadCalls& calls_;
    // Held while a run's stop flag is set or cleared.
    std::mutex stopMutex_;
    BackgroundJob worker_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A job whose work runs in steps on the main thread; a driver calls Advance while it wants
// more (a timer in the GUI, a loop elsewhere).
class SteppedJob : public Job {
public:
    // Main thread: works for about `slice` (at least one step) while running. True while the
    // job wants more steps; a paused or ended job wants none (Resume makes it want them again).
    virtual bool Advance(std::chrono::milliseconds slice) = 0;

protected:
    using Job::Job;
};

enum class ListRelease { Replace, Close };

class JobRegistry {
public:
    static constexpr const char* kListHeld =
        "A background job is using the star list. Wait for it to finish or stop it first.";

    JobRegistry() = default;
    // Jobs still running are stopped (their owners must outlive the registry or end first).
    ~JobRegistry();
    JobRegistry(const JobRegistry&) = delete;
    JobRegistry& operator=(const JobRegistry&) = delete;

    // The running jobs, in the order they started.
    const std::vector<Job*>& Jobs() const { return jobs_; }
    bool Running(JobKind kind) const;
    // "Does a job hold the list?" (New, Open and closing must not replace it).
    bool HoldsList() const;
    // A job holds systems by key: deleting, merging and splitting must wait.
    bool HoldsSystems() const;
    // Before a job that changes the list starts (these its traits): another job holds
    // systems, so the two would change the list at once. Two jobs that both share systems do
    // not hold them against each other.
    bool HoldsSystemsAgainst(const JobTraits& starting) const;
    // The question every job that changes the list asks before it starts: false, after telling
    // the user kListHeld, while another job holds systems against it.
    bool MayStart(Prompter& prompter, const JobTraits& starting) const;
    bool UsesTGAS() const;
    bool UsesGaiaDR2() const;

    // Before New or Open replaces the list, or the program closes: true when no job holds
    // the list, or when each one that does was stopped after the user's Yes to its question.
    // A job that cannot be stopped so refuses with its message first; a No keeps the jobs not
    // yet stopped; either gives false. busy (may be empty) is on while jobs are stopped.
    bool ReleaseList(Prompter& prompter, ListRelease why, const std::function<void(bool)>& busy = {});
    // "Stop every job": each one is stopped and waited for; its owner hears a halted end.
    // Returns what failed while stopping (a check's report that could not be written); a
    // failure whose text found no memory is left out, and every job is stopped all the same.
    std::vector<std::string> StopAll();

    // Called after a job joined or left (main thread): what depends on the running jobs
    // (enabled menu items) may follow.
    std::function<void()> changed;

private:
    friend class Job;
    void Add(Job* job);
    void Remove(Job* job);
    // The running jobs that hold the list, by kind.
    std::vector<Job*> ListHolders() const;
    void Changed();

    std::vector<Job*> jobs_;
};

}  // namespace zb
