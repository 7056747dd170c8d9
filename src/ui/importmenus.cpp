#include "importmenus.h"

#include <QAction>
#include <QMenu>

#include <exception>

#include "boundary.h"
#include "mainhooks.h"
#include "session.h"

namespace {

QAction* Item(QMenu* menu, QAction* before, const char* name, const char* caption) {
    auto* action = new QAction(QString::fromUtf8(caption), menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->insertAction(before, action);
    return action;
}

}  // namespace

ImportMenus::ImportMenus(QMenu* importMenu, QAction* tgasBefore, zb::Session& session, zb::Prompter& prompter,
                         MainWindowHooks& hooks, QWidget* owner)
    : QObject(nullptr), session_(session), prompter_(prompter), hooks_(hooks), owner_(owner) {
    importMenu->insertSeparator(tgasBefore);
    LoadTGASCSV = Item(importMenu, tgasBefore, "LoadTGASCSV", "Load TGAS CSV...");
    connect(LoadTGASCSV, &QAction::triggered, this, [this] { LoadTGASCSVClick(); });
}

ImportMenus::~ImportMenus() { delete tgasForm_; }

bool ImportMenus::TGASLoading() const { return tgasForm_ && tgasForm_->IsLoading(); }

void ImportMenus::LoadTGASCSVClick() {
    try {
        hooks_.CommitEdits();
        if (!tgasForm_) tgasForm_ = new TTGASImportForm(session_.TGAS(), prompter_, owner_);
        tgasForm_->show();
        tgasForm_->raise();
        tgasForm_->activateWindow();
    } catch (const std::exception& e) {
        prompter_.Inform(e.what());
    }
}
