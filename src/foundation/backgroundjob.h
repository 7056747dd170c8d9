#pragma once
// The life cycle of a worker job: one std::thread, a stop flag the work polls (and passes to
// its requests), and the main-thread calls the worker makes while it runs.
//
// A worker's main-thread call waits for the main thread; the main thread joining the worker
// would then wait for the worker: a deadlock. So the owner's Join keeps running the waiting
// calls itself until the worker has ended.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "boundary.h"

namespace zb {

// A MainThreadRunner whose calls wait in a queue until the main thread runs them (RunPending).
// Wake, when set, is called from the worker after each call is queued so that the driver can
// schedule RunPending on its main thread (a queued event in the GUI). A call made on the main
// thread itself runs at once. When the wake fails (no memory to queue the event), the call is
// taken back unrun and RunAndWait throws what the wake threw.
//
// Besides the calls a worker waits for, a worker may post a call it does not wait for (a job
// telling its owner that it has ended). Those run only in RunPending, never while a job is
// being joined, so that stopping one job never ends another under the caller.
class QueuedMainThreadCalls final : public MainThreadRunner {
public:
    QueuedMainThreadCalls();
    void RunAndWait(const std::function<void()>& call) override;
    // Any thread: call runs on the main thread at the next RunPending; nothing waits for it.
    void Post(std::function<void()> call);
    // Main thread: runs the calls waiting now, then the posted ones; returns how many ran. Every
    // posted call runs; the first failure among them is thrown to the caller afterwards.
    int RunPending();
    // Main thread: runs only the calls that workers wait for.
    int RunWaiting();
    // Waits at most the given time for a call to arrive (main thread, while joining).
    void WaitForCall(std::chrono::milliseconds limit);
    void SetWake(std::function<void()> wake);

private:
    struct Pending {
        const std::function<void()>* call = nullptr;
        std::exception_ptr error;
        bool finished = false;
    };
    std::thread::id mainThread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending*> queue_;
    std::deque<std::function<void()>> posted_;
    std::function<void()> wake_;
};

// One running job at a time. The body gets the stop flag; it should end soon after the flag
// is set (requests made with the flag end early). What the body throws is kept, not lost:
// the job then ends as failed with the reason, which its owner reads (after Join, or from
// the ended call) and tells the user.
class BackgroundJob {
public:
    // A job whose worker makes main-thread calls: Join serves them.
    explicit BackgroundJob(QueuedMainThreadCalls& calls) : calls_(&calls) {}
    // A job whose worker never asks the main thread for anything.
    BackgroundJob() = default;
    // Stops and joins: a job never outlives its owner.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // False, nothing started, while a job started before has not been joined. ended (may be
    // empty) is called on the worker once the body has ended, whether it returned or threw,
    // with the outcome already set: a driver wakes its main thread with it.
    // False as well when no thread could be made (the process's thread limit): the job has then
    // failed with the reason, no body runs and ended is not called.
    bool Start(std::function<void(const std::atomic<bool>& stop)> body, std::function<void()> ended = {});
    // Owner's thread: a job was started and not joined yet (it may have finished its work).
    bool Active() const { return thread_.joinable(); }
    // Any thread: its body is still running (from Start until the body has ended).
    bool Running() const { return !finished_.load(); }
    // Asks the body to end; does not wait.
    void Stop() { stop_ = true; }
    bool StopRequested() const { return stop_.load(); }
    // Main thread: waits for the worker, running its main-thread calls meanwhile. Nothing
    // when no job is active.
    void Join();

    // The last job's body has ended by throwing, or its thread could not be made (kept until
    // the next Start).
    bool Failed() const;
    // What it threw; empty unless Failed.
    std::string Failure() const;
    // The same, moved out (Failure is empty afterwards, Failed stays true): the owner takes the
    // reason without the copy that memory, run out, may not allow.
    std::string TakeFailure() noexcept;

private:
    // The job has failed with what error says; never throws, so that a worker always ends.
    void KeepFailure(const std::exception_ptr& error) noexcept;

    QueuedMainThreadCalls* calls_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    // The last body has ended, or none was started. Read instead of the thread object, which
    // the owner assigns and joins while other threads ask.
    std::atomic<bool> finished_{true};
    mutable std::mutex mutex_;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace zb
