#include "datamenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "export_form.h"
#include "findduplform.h"
#include "listcheckdialog.h"
#include "ppmmatchform.h"
#include "qtprompter.h"

namespace {

QMenu* MakeMenu(QMenuBar* bar, QAction* before, const char* name, const char* caption) {
    auto* menu = new QMenu(QString::fromUtf8(caption), bar);
    menu->setObjectName(QString::fromLatin1(name));
    if (before != nullptr) {
        bar->insertMenu(before, menu);
    } else {
        bar->addMenu(menu);
    }
    return menu;
}

QAction* AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

DataMenus::DataMenus(QMenuBar* bar, QAction* before, zb::StarList& list, zb::Prompter& prompter,
                     MainWindowHooks& hooks, QWidget* owner, zb::JobRegistry* jobs)
    : list_(list), prompter_(prompter), hooks_(hooks), owner_(owner), jobs_(jobs) {
    ImportMenu = MakeMenu(bar, before, "Import1", "Import");
    ExportMenu = MakeMenu(bar, before, "Export1", "Export");
    ToolsMenu = MakeMenu(bar, before, "ools1", "Tools");
    PositionMenu = MakeMenu(bar, before, "PosMenu", "Position");

    ExportListMI = AddItem(ExportMenu, "ExportListMI", "Export List ...");
    ConnectGuarded(prompter_, ExportListMI, &QAction::triggered, this, [this] { ExportListMIClick(); });
    Estimates = new EstimateMenu(ToolsMenu, list, prompter, hooks, this);
    CatDupesScanMI = AddItem(ToolsMenu, "CatDupesScanMI", "Look for Duplicate IDs...");
    ConnectGuarded(prompter_, CatDupesScanMI, &QAction::triggered, this, [this] { CatDupesScanMIClick(); });
    MI_PosPMMatch = AddItem(PositionMenu, "MI_PosPMMatch", "Look for CPM Pairs...");
    ConnectGuarded(prompter_, MI_PosPMMatch, &QAction::triggered, this, [this] { MI_PosPMMatchClick(); });
}

DataMenus::~DataMenus() {
    // The dialogs hold the list and the prompter, which go after this object.
    delete duplicateCheck_.data();
    delete pairCheck_.data();
    delete exportForm_.data();
}

bool DataMenus::CheckRunning() const {
    return (duplicateCheck_ != nullptr && duplicateCheck_->IsRunning()) ||
           (pairCheck_ != nullptr && pairCheck_->IsRunning());
}

void DataMenus::ExportListMIClick() {
    if (exportForm_ == nullptr) exportForm_ = new TExportForm(list_, prompter_, hooks_, owner_);
    exportForm_->ShowForm();
}

template <class Dialog>
void DataMenus::OpenCheck(QPointer<ListCheckDialog>& slot) {
    if (slot != nullptr && slot->IsRunning()) {
        slot->show();
        slot->raise();
        slot->activateWindow();
        return;
    }
    delete slot.data();
    slot = new Dialog(list_, prompter_, owner_, jobs_);
    slot->show();
}

void DataMenus::CatDupesScanMIClick() { OpenCheck<TFindCatDuplForm>(duplicateCheck_); }

void DataMenus::MI_PosPMMatchClick() { OpenCheck<TPositionProperMotionMatchForm>(pairCheck_); }
