#pragma once
// The one Gaia DR2 job that may run at a time (load, store, archive load, matching, adding), as
// its dialogs use it: on a worker with Qt main-thread calls, a job of the session's registry.
// It knows nothing of the dialogs: whoever makes them hears when "stop every job" ended a run.
#include <atomic>
#include <functional>
#include <memory>

#include "dr2matchthread.h"
#include "dr2relay.h"
#include "qtmainthreadrunner.h"
#include "simbad.h"

class MainWindowHooks;

namespace zb {
class LookupFetcher;
class Prompter;
class Session;
}  // namespace zb

class GaiaDR2Job final : public DR2JobPort {
public:
    static constexpr const char* kJobRunning =
        "A Gaia DR2 job is running. Wait until it ends, or stop it in its dialog.";
    static constexpr const char* kStopQuestion = "A Gaia DR2 job is running. Stop it?";
    static constexpr const char* kMarksQuestion =
        "The matched and rejected marks of the loaded Gaia DR2 sources are not stored (Export, "
        "\"Gaia DR2 CSV...\"). Discard them?";

    // Everything given must outlive this object. halted runs on the main thread when "stop every
    // job" ended a run, so that the dialog that drove it is closed.
    GaiaDR2Job(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, std::function<void()> halted);
    ~GaiaDR2Job() override;
    GaiaDR2Job(const GaiaDR2Job&) = delete;
    GaiaDR2Job& operator=(const GaiaDR2Job&) = delete;

    // A job was started and has not been ended (it may wait for a decision).
    bool Runs() const { return job_.Active(); }
    // Main thread: waits for the worker and ends the run.
    void Wait() { job_.Wait(); }
    // Where the adding run asks SIMBAD and VizieR (none: it fetches nothing).
    void SetAddServices(zb::LookupFetcher* fetcher, zb::SimbadSettings simbad);

    bool Start(zb::JobKind kind, std::function<void(const std::atomic<bool>& stop)> body,
               std::shared_ptr<zb::DR2JobSink> sink) override;
    void Stop() override { job_.Stop(); }
    bool End(DR2DialogRun& run) override;
    zb::DR2Context& Context() override { return context_; }
    zb::MainThreadRunner& Calls() override { return runner_.Calls(); }
    zb::Prompter& Prompter() override { return prompter_; }
    bool ReleaseCollection() override;
    // True when the collection holds no unsaved marks, or the user agrees to lose them.
    bool DiscardUnsavedMarks();
    zb::DR2AddServices AddServices() const override;

private:
    zb::Session& session_;
    zb::Prompter& prompter_;
    std::function<void()> halted_;
    QtMainThreadRunner runner_;
    zb::ThreadJob job_;
    zb::DR2Context context_;
    zb::LookupFetcher* fetcher_ = nullptr;
    zb::SimbadSettings simbad_;
};
