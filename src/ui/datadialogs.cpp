/*
 * Owns the export form and the two check dialogs through guarded pointers, makes each on its first
 * use and deletes them in the destructor; OpenCheck keeps a check dialog only while its check is
 * running.
 */
#include "datadialogs.h"

#include "findduplform.h"
#include "ppmmatchform.h"

DataDialogs::DataDialogs(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner,
                         zb::JobRegistry* jobs)
    : QObject(nullptr), list_(list), prompter_(prompter), hooks_(hooks), owner_(owner), jobs_(jobs) {}

DataDialogs::~DataDialogs() {
    // The dialogs hold the list and the prompter, which go after this object.
    delete duplicateCheck_.data();
    delete pairCheck_.data();
    delete exportForm_.data();
}

bool DataDialogs::CheckRunning() const {
    return (duplicateCheck_ != nullptr && duplicateCheck_->IsRunning()) ||
           (pairCheck_ != nullptr && pairCheck_->IsRunning());
}

void DataDialogs::ExportListMIClick() {
    // Made once and kept, so later clicks show the same form with its earlier options.
    if (exportForm_ == nullptr) exportForm_ = new TExportForm(list_, prompter_, hooks_, owner_);
    exportForm_->ShowForm();
}

template <class Dialog>
void DataDialogs::OpenCheck(QPointer<ListCheckDialog>& slot) {
    if (slot != nullptr && slot->IsRunning()) {
        slot->show();
        slot->raise();
        slot->activateWindow();
        return;
    }
    // Deleting a null pointer does nothing, so the first opening goes straight to making the
    // dialog.
    delete slot.data();
    slot = new Dialog(list_, prompter_, owner_, jobs_);
    slot->show();
}

void DataDialogs::CatDupesScanMIClick() { OpenCheck<TFindCatDuplForm>(duplicateCheck_); }

void DataDialogs::MI_PosPMMatchClick() { OpenCheck<TPositionProperMotionMatchForm>(pairCheck_); }
