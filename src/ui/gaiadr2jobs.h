#pragma once
// The Gaia DR2 jobs in the running program: the handlers of their menu items (Import, Export,
// Position), the dialogs that drive the one job (gaiadr2job.h), and the questions before the
// collection or the program is released while a job runs or marks are not stored.
#include <QObject>
#include <QPointer>

#include <utility>

#include "gaiadr2job.h"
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

class GaiaDR2Jobs final : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this object; the dialogs are made with window as parent.
    GaiaDR2Jobs(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* window);
    // Stops and joins a running job, then frees the dialogs.
    ~GaiaDR2Jobs() override;

    void ImpGaiaDR2MIClick();
    void LoadGaiaDR2CSVClick();
    void AddUMGaiaDR2MIClick();
    void ExpGaiaDR2CSVClick();
    void MI_StartGaiaMatchingClick();

    // The one job, as the dialogs use it.
    GaiaDR2Job& Job() { return job_; }
    // A job was started and has not been ended (it may wait for a decision).
    bool JobRuns() const { return job_.Runs(); }
    // Stops and joins without asking.
    void StopAll();
    // Where the adding run asks SIMBAD and VizieR (none: it fetches nothing).
    void SetAddServices(zb::LookupFetcher* fetcher, zb::SimbadSettings simbad) {
        job_.SetAddServices(fetcher, std::move(simbad));
    }

    // Before the program closes, once the session's registry has released every job: unsaved
    // marks need a Yes.
    bool ConfirmClose();

    TGaiaDR2LoadStoreForm* LoadStoreForm() const;
    TGaiaDR2LSourceForm* SourceForm() const;
    TGaiaDR2Picker* Picker() const;
    TGaiaDR2AddForm* AddForm() const;

private:
    bool HasSources() const;
    // A dialog still driving a job is brought to the front instead of being replaced.
    bool FrontIfRunning(QWidget* dialog);
    void CloseRunningDialogs();

    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QWidget* window_;
    GaiaDR2Job job_;
    QPointer<TGaiaDR2LoadStoreForm> loadStore_;
    QPointer<TGaiaDR2LSourceForm> sourceForm_;
    QPointer<TGaiaDR2Picker> picker_;
    QPointer<TGaiaDR2AddForm> addForm_;
};
