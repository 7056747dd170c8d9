#include "backgroundjob.h"

#include <algorithm>
#include <utility>

#include "zb_errors.h"

namespace zb {

QueuedMainThreadCalls::QueuedMainThreadCalls() : mainThread_(std::this_thread::get_id()) {}

void QueuedMainThreadCalls::SetWake(std::function<void()> wake) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void QueuedMainThreadCalls::RunAndWait(const std::function<void()>& call) {
    if (std::this_thread::get_id() == mainThread_) {
        call();
        return;
    }
    Pending pending;
    pending.call = &call;
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&pending);
        wake = wake_;
    }
    changed_.notify_all();
    try {
        if (wake) wake();
    } catch (...) {
        // No wake (memory ran out): the call is taken back, as it lives on this stack, and
        // fails here; unless the main thread has taken it already, then it is waited for.
        std::lock_guard lock(mutex_);
        const auto queued = std::find(queue_.begin(), queue_.end(), &pending);
        if (queued != queue_.end()) {
            queue_.erase(queued);
            throw;
        }
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&pending] { return pending.finished; });
    if (pending.error) std::rethrow_exception(pending.error);
}

void QueuedMainThreadCalls::Post(std::function<void()> call) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(call));
        wake = wake_;
    }
    if (wake) wake();
}

int QueuedMainThreadCalls::RunPending() {
    int count = RunWaiting();
    // A failing report must not hold back those behind it (a job's end among them): they all
    // run, and the first failure goes to the caller afterwards.
    std::exception_ptr first;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) break;
            call = std::move(posted_.front());
            posted_.pop_front();
        }
        ++count;
        try {
            call();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    return count;
}

int QueuedMainThreadCalls::RunWaiting() {
    int count = 0;
    for (;;) {
        Pending* pending = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            pending = queue_.front();
            queue_.pop_front();
        }
        std::exception_ptr error;
        try {
            (*pending->call)();
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // Moved, not copied: the worker must hold the last reference to what it rethrows.
            pending->error = std::move(error);
            pending->finished = true;
        }
        changed_.notify_all();
        ++count;
    }
    return count;
}

void QueuedMainThreadCalls::WaitForCall(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return !queue_.empty(); });
}

BackgroundJob::~BackgroundJob() {
    Stop();
    Join();
}

bool BackgroundJob::Start(std::function<void(const std::atomic<bool>& stop)> body, std::function<void()> ended) {
    if (Active()) return false;
    stop_ = false;
    finished_ = false;
    {
        std::lock_guard lock(mutex_);
        failed_ = false;
        failure_.clear();
    }
    try {
        thread_ = std::thread([this, body = std::move(body), ended = std::move(ended)] {
            // Nothing may escape a thread: what the body throws is the job's failure.
            try {
                body(stop_);
            } catch (...) {
                KeepFailure(std::current_exception());
            }
            finished_ = true;
            if (ended) {
                try {
                    ended();
                } catch (...) {
                    // A driver that cannot be woken still finds the outcome when it joins.
                }
            }
        });
    } catch (...) {
        // No thread (or no memory for its start): no body runs, and the owner must not wait
        // for one; the job has failed before it began.
        KeepFailure(std::current_exception());
        finished_ = true;
        return false;
    }
    return true;
}

void BackgroundJob::KeepFailure(const std::exception_ptr& error) noexcept {
    // Moved in, not copied: keeping the reason needs no memory, which may have run out.
    std::string text = ErrorText(error);
    std::lock_guard lock(mutex_);
    failed_ = true;
    failure_ = std::move(text);
}

void BackgroundJob::Join() {
    if (!thread_.joinable()) return;
    if (calls_ != nullptr) {
        while (!finished_.load()) {
            calls_->RunWaiting();
            calls_->WaitForCall(std::chrono::milliseconds(20));
        }
        calls_->RunWaiting();
    }
    thread_.join();
}

bool BackgroundJob::Failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

std::string BackgroundJob::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

std::string BackgroundJob::TakeFailure() noexcept {
    std::lock_guard lock(mutex_);
    std::string text = std::move(failure_);
    failure_.clear();
    return text;
}

}  // namespace zb
