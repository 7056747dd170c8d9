#pragma once
// The Gaia DR2 jobs in the running program: the handlers of their menu items (Import, Export,
// Position), the one job that may run at a time (load, store, archive load, matching, adding) on a worker with
// Qt main-thread calls, the dialogs that drive them, and the questions before the list, the
// collection or the program is released while a job runs or marks are not stored.
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

#include "backgroundjob.h"
#include "dr2matchthread.h"
#include "dr2relay.h"
#include "idfetchjobs.h"
#include "lookupcommands.h"
#include "simbad.h"

class QWidget;
class MainWindowHooks;
class TGaiaDR2LoadStoreForm;
class TGaiaDR2LSourceForm;
class TGaiaDR2Picker;
class TGaiaDR2AddForm;

namespace zb {
class Prompter;
class Session;
}  // namespace zb

class GaiaDR2Jobs final : public QObject, public DR2JobPort {
    Q_OBJECT
public:
    static constexpr const char* kJobRunning =
        "A Gaia DR2 job is running. Wait until it ends, or stop it in its dialog.";
    static constexpr const char* kStopQuestion = "A Gaia DR2 job is running. Stop it?";
    static constexpr const char* kMarksQuestion =
        "The matched and rejected marks of the loaded Gaia DR2 sources are not stored (Export, "
        "\"Gaia DR2 CSV...\"). Discard them?";

    // Everything given must outlive this object; the dialogs are made with window as parent.
    GaiaDR2Jobs(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* window);
    // Stops and joins a running job, then frees the dialogs.
    ~GaiaDR2Jobs() override;

    void ImpGaiaDR2MIClick();
    void LoadGaiaDR2CSVClick();
    void AddUMGaiaDR2MIClick();
    void ExpGaiaDR2CSVClick();
    void MI_StartGaiaMatchingClick();

    // ---- The one job (the dialogs' port) ----
    // A job was started and has not been ended (it may wait for a decision).
    bool JobRuns() const { return job_.Active(); }
    bool Start(std::function<void(const std::atomic<bool>& stop)> body, std::shared_ptr<zb::DR2JobSink> sink) override;
    void Stop() override { job_.Stop(); }
    bool End(DR2DialogRun& run) override;
    zb::DR2Context& Context() override { return context_; }
    zb::MainThreadRunner& Calls() override { return runner_.Calls(); }
    zb::Prompter& Prompter() override { return prompter_; }
    bool ReleaseCollection() override;
    zb::DR2AddServices AddServices() const override;
    // Stops and joins without asking.
    void StopAll();

    // Before New, Open, delete or merge: true when no job runs or the user agreed to stop it.
    bool ReleaseList();
    // Before the program closes: a running job is stopped on Yes; unsaved marks need a Yes.
    bool ConfirmClose();

    zb::Session& GetSession() { return session_; }
    // Where the adding run asks SIMBAD and VizieR (none: it fetches nothing).
    zb::LookupFetcher* fetcher = nullptr;
    zb::SimbadSettings simbadSettings;

    TGaiaDR2LoadStoreForm* LoadStoreForm() const;
    TGaiaDR2LSourceForm* SourceForm() const;
    TGaiaDR2Picker* Picker() const;
    TGaiaDR2AddForm* AddForm() const;

private:
    bool HasSources() const;
    // A dialog still driving a job is brought to the front instead of being replaced.
    bool FrontIfRunning(QWidget* dialog);

    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QWidget* window_;
    QtMainThreadRunner runner_;
    zb::BackgroundJob job_;
    zb::DR2Context context_;
    QPointer<TGaiaDR2LoadStoreForm> loadStore_;
    QPointer<TGaiaDR2LSourceForm> sourceForm_;
    QPointer<TGaiaDR2Picker> picker_;
    QPointer<TGaiaDR2AddForm> addForm_;
};
