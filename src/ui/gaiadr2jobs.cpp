#include "gaiadr2jobs.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>

#include "boundary.h"
#include "busycursor.h"
#include "dr2addnew.h"
#include "dr2loadstore.h"
#include "dr2sourceload.h"
#include "gaiadr2add.h"
#include "gaiadr2collection.h"
#include "gaiadr2match.h"
#include "mainhooks.h"
#include "qtprompter.h"
#include "session.h"

namespace {

// Every Gaia DR2 job uses the collection and holds the list: the matching and adding runs
// change systems by key, and a store or load is stopped before the list is replaced as well.
zb::JobTraits GaiaTraits(zb::JobKind kind) {
    zb::JobTraits traits = zb::ChangingSystems(kind);
    traits.gaiaDR2 = true;
    traits.stopQuestion = GaiaDR2Jobs::kStopQuestion;
    return traits;
}

}  // namespace

GaiaDR2Jobs::GaiaDR2Jobs(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* window)
    : QObject(nullptr),
      session_(session),
      prompter_(prompter),
      hooks_(hooks),
      window_(window),
      runner_(this),
      job_(&session.Jobs(), GaiaTraits(zb::JobKind::GaiaDR2Load), runner_.Calls()),
      context_{session.List(), session.GaiaDR2(), hooks} {}

GaiaDR2Jobs::~GaiaDR2Jobs() {
    StopAll();
    // The dialogs refer to this object; they go first, with nothing running.
    delete loadStore_.data();
    delete sourceForm_.data();
    delete picker_.data();
    delete addForm_.data();
}

TGaiaDR2LoadStoreForm* GaiaDR2Jobs::LoadStoreForm() const { return loadStore_.data(); }
TGaiaDR2LSourceForm* GaiaDR2Jobs::SourceForm() const { return sourceForm_.data(); }
TGaiaDR2Picker* GaiaDR2Jobs::Picker() const { return picker_.data(); }
TGaiaDR2AddForm* GaiaDR2Jobs::AddForm() const { return addForm_.data(); }

bool GaiaDR2Jobs::HasSources() const { return session_.GaiaDR2() != nullptr && session_.GaiaDR2()->StarCount() > 0; }

bool GaiaDR2Jobs::FrontIfRunning(QWidget* dialog) {
    if (dialog == nullptr) return false;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

void GaiaDR2Jobs::ImpGaiaDR2MIClick() {
    hooks_.CommitEdits();
    if (sourceForm_ != nullptr && sourceForm_->IsRunning()) {
        FrontIfRunning(sourceForm_);
        return;
    }
    delete sourceForm_.data();
    sourceForm_ = new TGaiaDR2LSourceForm(*this, window_);
    sourceForm_->show();
}

void GaiaDR2Jobs::LoadGaiaDR2CSVClick() {
    hooks_.CommitEdits();
    if (loadStore_ != nullptr && loadStore_->IsRunning()) {
        FrontIfRunning(loadStore_);
        return;
    }
    if (!ReleaseCollection()) return;
    delete loadStore_.data();
    loadStore_ = new TGaiaDR2LoadStoreForm(*this, false, window_);
    loadStore_->show();
    loadStore_->Begin();
}

void GaiaDR2Jobs::ExpGaiaDR2CSVClick() {
    if (session_.GaiaDR2() == nullptr) return;
    hooks_.CommitEdits();
    if (loadStore_ != nullptr && loadStore_->IsRunning()) {
        FrontIfRunning(loadStore_);
        return;
    }
    if (JobRuns()) {
        prompter_.Inform(kJobRunning);
        return;
    }
    delete loadStore_.data();
    loadStore_ = new TGaiaDR2LoadStoreForm(*this, true, window_);
    loadStore_->show();
    loadStore_->Begin();
}

void GaiaDR2Jobs::MI_StartGaiaMatchingClick() {
    zb::StarList& list = session_.List();
    if (!HasSources() || list.ShownCount() <= 1) return;
    if (picker_ == nullptr) picker_ = new TGaiaDR2Picker(*this, window_);
    const int current = list.CurrentIndex();
    picker_->ShowForm(current <= 0 ? 1 : current);
}

void GaiaDR2Jobs::AddUMGaiaDR2MIClick() {
    if (addForm_ == nullptr) addForm_ = new TGaiaDR2AddForm(*this, window_);
    addForm_->show();
    addForm_->raise();
    addForm_->activateWindow();
}

bool GaiaDR2Jobs::Start(zb::JobKind kind, std::function<void(const std::atomic<bool>& stop)> body,
                        std::shared_ptr<zb::DR2JobSink> sink) {
    if (job_.Active()) {
        prompter_.Inform(kJobRunning);
        return false;
    }
    // The dialog ends the run when its final report arrives; what the body throws is that report.
    job_.workEnded = [sink = std::move(sink)](const std::optional<std::string>& failure) {
        if (failure) sink->Failed(*failure);
    };
    job_.ended = [this] {
        // Stopped with every job: the dialog that drove it hears that its run is over.
        if (job_.Halted()) CloseRunningDialogs();
    };
    return job_.Start(GaiaTraits(kind), std::move(body));
}

bool GaiaDR2Jobs::End(DR2DialogRun& run) {
    if (!run.End()) return false;
    job_.Wait();
    return true;
}

zb::DR2AddServices GaiaDR2Jobs::AddServices() const {
    zb::DR2AddServices services;
    services.fetcher = fetcher;
    services.simbad = simbadSettings;
    return services;
}

void GaiaDR2Jobs::StopAll() {
    if (!job_.Active()) return;
    job_.Stop();
    CloseRunningDialogs();
    job_.Wait();
}

void GaiaDR2Jobs::CloseRunningDialogs() {
    // A worker waiting for a decision sees the stop flag; the dialogs hear it from RunOver.
    if (picker_ != nullptr && picker_->IsRunning()) picker_->close();
    if (addForm_ != nullptr && addForm_->IsRunning()) addForm_->close();
    if (loadStore_ != nullptr && loadStore_->IsRunning()) loadStore_->close();
    if (sourceForm_ != nullptr && sourceForm_->IsRunning()) sourceForm_->close();
}

bool GaiaDR2Jobs::ReleaseCollection() {
    if (JobRuns()) {
        prompter_.Inform(kJobRunning);
        return false;
    }
    const zb::GaiaDR2Collection* collection = session_.GaiaDR2().get();
    if (collection == nullptr || !collection->MarksUnsaved()) return true;
    NormalCursor normal;
    return prompter_.AskYesNo(kMarksQuestion);
}

bool GaiaDR2Jobs::ConfirmClose() {
    // The window has released the list already; here only the job itself may still run.
    if (!session_.Jobs().ReleaseList(prompter_, zb::ListRelease::Close)) return false;
    const zb::GaiaDR2Collection* collection = session_.GaiaDR2().get();
    if (collection == nullptr || !collection->MarksUnsaved()) return true;
    NormalCursor normal;
    return prompter_.AskYesNo(kMarksQuestion);
}
