#pragma once
// How a Gaia DR2 dialog reaches its job: the port (the one job that may run at a time and what
// it works on) and the relay of the job's reports. Each report is queued to the dialog's (GUI)
// thread and dropped there when the dialog is gone or the run it belongs to is over (a report
// still queued from a stopped run must not touch the next one). The dialogs know only this; the
// owner of the jobs implements the port and makes the dialogs.
#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "dr2iothreads.h"
#include "jobrunner.h"

namespace zb {
struct DR2AddServices;
struct DR2Context;
class MainThreadRunner;
class Prompter;
}  // namespace zb

// Posts fn to run later on target's (the GUI) thread; dropped when target is gone by then.
void PostToDialog(QObject* target, std::function<void()> fn);

// A dialog's side of its job: whether a run is on, and the tag of the run whose reports count.
class DR2DialogRun {
public:
    bool IsRunning() const { return running_; }
    // Before a run starts: the tag its reports carry.
    int NextTag() { return ++tag_; }
    void SetRunning() { running_ = true; }
    // The run is over and its queued reports are stale; false when no run was on.
    bool End() {
        if (!running_) return false;
        running_ = false;
        ++tag_;
        return true;
    }
    bool Current(int tag) const { return tag == tag_; }

private:
    bool running_ = false;
    int tag_ = 0;
};

// What a Gaia DR2 dialog uses of its job.
class DR2JobPort {
public:
    virtual ~DR2JobPort() = default;

    // Starts body on the worker as a job of that kind; false (with a message) while another job
    // runs, or when the worker thread could not be made. What the body throws ends the job: sink
    // hears Failed with the reason as the job's final report.
    virtual bool Start(zb::JobKind kind, std::function<void(const std::atomic<bool>& stop)> body,
                       std::shared_ptr<zb::DR2JobSink> sink) = 0;
    // Asks the running job to stop; does not wait.
    virtual void Stop() = 0;
    // Main thread, after the job's final report or a stop: the dialog's run is over (reports
    // still queued from it are dropped) and the worker is waited for. False when none was on.
    virtual bool End(DR2DialogRun& run) = 0;
    // What the jobs work on (the list, the collection's slot, the window's commit and show),
    // and the main-thread calls a job's body makes.
    virtual zb::DR2Context& Context() = 0;
    virtual zb::MainThreadRunner& Calls() = 0;
    virtual zb::Prompter& Prompter() = 0;
    // Before a load replaces the collection: no job may run, and unsaved marks need a Yes.
    virtual bool ReleaseCollection() = 0;
    // Where the adding run asks SIMBAD and VizieR.
    virtual zb::DR2AddServices AddServices() const = 0;

    // Stops the dialog's run, if on, and waits for its worker; false when none was on.
    bool StopJob(DR2DialogRun& run);
    // Runs a dialog's handler or report through the one guard; restore (may be empty) puts the
    // dialog's controls back after an error.
    void Guarded(const std::function<void()>& action, const std::function<void()>& restore = {});
};

// The reports every job sends, relayed to the dialog's handlers of the same names, each through
// the dialog's Guarded; a report the dialog has no handler for is not relayed.
// Base is the job's sink; a job with more reports derives from this and relays them with Post
// or PostOwned.
template <class Dialog, class Base = zb::DR2JobSink>
class DR2Relay : public Base {
    // A report runs from the event loop: an error in it must end at the GUI boundary.
    static_assert(requires(Dialog& d, const std::function<void()>& f) { d.Guarded(f); },
                  "a relayed dialog runs its reports through Guarded");

public:
    DR2Relay(Dialog* dialog, const DR2DialogRun& run, int tag) : dialog_(dialog), run_(&run), tag_(tag) {}

    void Started() override { Post([](Dialog& d) { d.Started(); }); }
    void Opened(std::int64_t total) override {
        if constexpr (requires(Dialog& d, std::int64_t n) { d.Opened(n); }) Post([total](Dialog& d) { d.Opened(total); });
    }
    void OpenFailed(const std::string& text) override {
        if constexpr (requires(Dialog& d, const std::string& t) { d.OpenFailed(t); }) Post([text](Dialog& d) { d.OpenFailed(text); });
    }
    void Progress(std::int64_t count, std::int64_t total) override {
        if constexpr (requires(Dialog& d, std::int64_t n) { d.Progress(n, n); }) {
            Post([count, total](Dialog& d) { d.Progress(count, total); });
        }
    }
    void BytesRead(std::int64_t bytes, std::int64_t size) override {
        if constexpr (requires(Dialog& d, std::int64_t n) { d.BytesRead(n, n); }) {
            Post([bytes, size](Dialog& d) { d.BytesRead(bytes, size); });
        }
    }
    void Finished(const std::string& note) override { Post([note](Dialog& d) { d.Finished(note); }); }
    void Failed(const std::string& text) override {
        if constexpr (requires(Dialog& d, const std::string& t) { d.Failed(t); }) Post([text](Dialog& d) { d.Failed(text); });
    }
    void Refused(const std::string& text) override {
        if constexpr (requires(Dialog& d, const std::string& t) { d.Refused(t); }) Post([text](Dialog& d) { d.Refused(text); });
    }

protected:
    void Post(std::function<void(Dialog&)> report) {
        Dialog* dialog = dialog_;
        const DR2DialogRun* run = run_;
        const int tag = tag_;
        // run lives in the dialog, which the post checks first.
        PostToDialog(dialog, [dialog, run, tag, report = std::move(report)] {
            if (!run->Current(tag)) return;
            dialog->Guarded([&] { report(*dialog); });
        });
    }
    // Hands an object to the dialog; dropped with a stale report.
    template <class T>
    void PostOwned(std::unique_ptr<T> object, void (Dialog::*handler)(std::unique_ptr<T>)) {
        auto shared = std::make_shared<std::unique_ptr<T>>(std::move(object));
        Post([shared, handler](Dialog& d) { (d.*handler)(std::move(*shared)); });
    }

private:
    Dialog* dialog_;
    const DR2DialogRun* run_;
    int tag_;
};
