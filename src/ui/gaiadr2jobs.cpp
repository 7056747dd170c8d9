/*
 * Turns the Gaia DR2 menu items into dialogs that all share the single GaiaDR2Job held here. Each
 * dialog is made on demand with window_ as parent and tracked through a QPointer, so one deleted
 * elsewhere reads as null. Import, load and export replace an idle dialog with a fresh one but
 * bring a running one to the front. Matching and adding make their dialog once and reuse it.
 * StopAll sets the job's stop flag, closes the running dialogs, then waits; the same closing runs
 * when the job reports that stopping every job ended a run.
 */
#include "gaiadr2jobs.h"

#include <QPointer>
#include <QWidget>


#include "dr2loadstore.h"
#include "dr2sourceload.h"
#include "gaiadr2add.h"
#include "gaiadr2collection.h"
#include "gaiadr2match.h"
#include "mainhooks.h"
#include "session.h"

GaiaDR2Jobs::GaiaDR2Jobs(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* window)
    : QObject(nullptr),
      session_(session),
      prompter_(prompter),
      hooks_(hooks),
      window_(window),
      job_(session, prompter, hooks, [this] { CloseRunningDialogs(); }) {}

GaiaDR2Jobs::~GaiaDR2Jobs() {
    // Stopping first leaves no run feeding a dialog that is about to be deleted; StopAll returns
    // at once when nothing runs.
    StopAll();
    // The dialogs refer to this object; they go first, with nothing running.
    delete loadStore_.data();
    // A QPointer whose dialog is already gone reads null, and deleting null does nothing.
    delete sourceForm_.data();
    delete picker_.data();
    delete addForm_.data();
}

TGaiaDR2LoadStoreForm* GaiaDR2Jobs::LoadStoreForm() const { return loadStore_.data(); }
TGaiaDR2LSourceForm* GaiaDR2Jobs::SourceForm() const { return sourceForm_.data(); }
TGaiaDR2Picker* GaiaDR2Jobs::Picker() const { return picker_.data(); }
TGaiaDR2AddForm* GaiaDR2Jobs::AddForm() const { return addForm_.data(); }

// No collection, or one with zero stars, counts as having no sources.
bool GaiaDR2Jobs::HasSources() const { return session_.GaiaDR2() != nullptr && session_.GaiaDR2()->StarCount() > 0; }

bool GaiaDR2Jobs::FrontIfRunning(QWidget* dialog) {
    // Only a null dialog is refused; whether it runs is checked by the caller.
    if (dialog == nullptr) return false;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

void GaiaDR2Jobs::ImpGaiaDR2MIClick() {
    // Edits are committed first, even when the call then only raises a running dialog.
    hooks_.CommitEdits();
    if (sourceForm_ != nullptr && sourceForm_->IsRunning()) {
        FrontIfRunning(sourceForm_);
        return;
    }
    // An idle dialog is deleted and rebuilt, so each opening starts from a fresh form.
    delete sourceForm_.data();
    sourceForm_ = new TGaiaDR2LSourceForm(job_, window_);
    sourceForm_->show();
}

void GaiaDR2Jobs::LoadGaiaDR2CSVClick() {
    hooks_.CommitEdits();
    if (loadStore_ != nullptr && loadStore_->IsRunning()) {
        FrontIfRunning(loadStore_);
        return;
    }
    // Loading replaces the collection; when ReleaseCollection returns false, nothing changes and
    // no dialog opens.
    if (!job_.ReleaseCollection()) return;
    delete loadStore_.data();
    // The same form class serves both directions: false here, true in ExpGaiaDR2CSVClick.
    loadStore_ = new TGaiaDR2LoadStoreForm(job_, false, window_);
    loadStore_->show();
    loadStore_->Begin();
}

void GaiaDR2Jobs::ExpGaiaDR2CSVClick() {
    // Export needs a collection; without one the menu item does nothing.
    if (session_.GaiaDR2() == nullptr) return;
    hooks_.CommitEdits();
    if (loadStore_ != nullptr && loadStore_->IsRunning()) {
        FrontIfRunning(loadStore_);
        return;
    }
    // Export does not release the collection, so a job running in another dialog is only reported.
    if (JobRuns()) {
        prompter_.Inform(GaiaDR2Job::kJobRunning);
        return;
    }
    delete loadStore_.data();
    loadStore_ = new TGaiaDR2LoadStoreForm(job_, true, window_);
    loadStore_->show();
    loadStore_->Begin();
}

void GaiaDR2Jobs::MI_StartGaiaMatchingClick() {
    zb::StarList& list = session_.List();
    // At least two shown rows are needed. A current index of 0 or below starts at 1: current -1
    // gives 1, current 5 gives 5.
    if (!HasSources() || list.ShownCount() <= 1) return;
    if (picker_ == nullptr) picker_ = new TGaiaDR2Picker(job_, window_);
    const int current = list.CurrentIndex();
    picker_->ShowForm(current <= 0 ? 1 : current);
}

void GaiaDR2Jobs::AddUMGaiaDR2MIClick() {
    if (addForm_ == nullptr) addForm_ = new TGaiaDR2AddForm(job_, window_);
    addForm_->show();
    addForm_->raise();
    addForm_->activateWindow();
}

void GaiaDR2Jobs::StopAll() {
    if (!job_.Runs()) return;
    // The flag is set before the dialogs close and the wait comes last, so the wait joins a worker
    // that has been told to stop.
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

// A true result means there are no unsaved marks, or the user agreed to lose them.
bool GaiaDR2Jobs::ConfirmClose() { return job_.DiscardUnsavedMarks(); }
