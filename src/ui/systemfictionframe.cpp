#include "systemfictionframe.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <string>

#include "cluster.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starproxy.h"
#include "starsystem.h"

TSystemFictionFrame::TSystemFictionFrame(zb::Prompter& prompter, zb::StarProxy& selection, zb::ClusterList& clusters,
                                         QWidget* parent)
    : QWidget(parent), prompter_(prompter), selection_(selection), clusters_(clusters) {
    setObjectName(QStringLiteral("TSystemFictionFrame"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(Caption("Belongs to Clusters:", this), 0, 0);
    ClusterCheckList = Named(new QListWidget(this), "ClusterCheckList");
    grid->addWidget(ClusterCheckList, 1, 0, 5, 1);
    grid->addWidget(Caption("Fictional Names:", this), 0, 1);
    FictionalNamesEdit = Named(new QLineEdit(this), "FictionalNamesEdit");
    fictionalNamesField_ = new MaskedField(FictionalNamesEdit);
    grid->addWidget(FictionalNamesEdit, 1, 1);
    grid->addWidget(Caption("Vexlor Name", this), 2, 1);
    NameVexlorEdit = Named(new QLineEdit(this), "NameVexlorEdit");
    vexlorField_ = new MaskedField(NameVexlorEdit);
    grid->addWidget(NameVexlorEdit, 3, 1);
    grid->addWidget(Caption("Political Status:", this), 4, 1);
    PoliticalStatusMemo = Named(new QPlainTextEdit(this), "PoliticalStatusMemo");
    grid->addWidget(PoliticalStatusMemo, 5, 1);
    grid->addWidget(Caption("Extra Notes", this), 6, 0, 1, 2);
    ExtraNotesMemo = Named(new QPlainTextEdit(this), "ExtraNotesMemo");
    grid->addWidget(ExtraNotesMemo, 7, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    ConnectHandlers();
}

zb::StarSystem* TSystemFictionFrame::CurrentSystem() { return selection_.System(); }

void TSystemFictionFrame::Guarded(const std::function<void()>& action) { RunGuarded(prompter_, action); }

void TSystemFictionFrame::ConnectHandlers() {
    const auto onExit = [this](MaskedField* field, void (TSystemFictionFrame::*handler)()) {
        ConnectGuarded(prompter_, field, &MaskedField::exited, this, [this, handler] { (this->*handler)(); });
    };
    onExit(fictionalNamesField_, &TSystemFictionFrame::FictionalNamesEditExit);
    onExit(vexlorField_, &TSystemFictionFrame::NameVexlorEditExit);
    // The memos are left through a focus-out (see eventFilter).
    for (QPlainTextEdit* memo : {PoliticalStatusMemo, ExtraNotesMemo}) memo->installEventFilter(this);

    connect(ClusterCheckList, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { Guarded([this, item] { ClusterCheckListClickCheck(item); }); });
}

bool TSystemFictionFrame::eventFilter(QObject* watched, QEvent* event) {
    // A memo left untouched writes nothing: what it shows may be older than the system.
    const auto* memo = qobject_cast<QPlainTextEdit*>(watched);
    if (event->type() == QEvent::FocusOut && memo != nullptr && memo->document()->isModified()) {
        if (watched == ExtraNotesMemo) Guarded([this] { ExtraNotesMemoExit(); });
        else if (watched == PoliticalStatusMemo) Guarded([this] { PoliticalStatusMemoExit(); });
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Showing and saving

void TSystemFictionFrame::ShowSystem() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    fictionalNamesField_->Show(Q(system->FictionalNames()));
    vexlorField_->Show(Q(system->VexlorNameText()));
    PoliticalStatusMemo->setPlainText(Q(system->PoliticalStatus()));
    PoliticalStatusMemo->document()->setModified(false);
    ExtraNotesMemo->setPlainText(Q(system->ExtraNotes()));
    ExtraNotesMemo->document()->setModified(false);

    const QSignalBlocker block(ClusterCheckList);
    ClusterCheckList->clear();
    for (const std::string& name : clusters_.ClusterNameList()) {
        auto* item = new QListWidgetItem(Q(name), ClusterCheckList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(system->InCluster(name) ? Qt::Checked : Qt::Unchecked);
    }
}

void TSystemFictionFrame::ShowNoSystem() {
    for (MaskedField* field : {fictionalNamesField_, vexlorField_}) field->Show(QString());
    for (QPlainTextEdit* memo : {PoliticalStatusMemo, ExtraNotesMemo}) {
        memo->clear();
        memo->document()->setModified(false);
    }
    const QSignalBlocker block(ClusterCheckList);
    ClusterCheckList->clear();
}

void TSystemFictionFrame::SaveAll() {
    if (CurrentSystem() == nullptr) return;
    if (ExtraNotesMemo->document()->isModified()) ExtraNotesMemoExit();
    if (fictionalNamesField_->Modified()) FictionalNamesEditExit();
    if (vexlorField_->Modified()) NameVexlorEditExit();
    if (PoliticalStatusMemo->document()->isModified()) PoliticalStatusMemoExit();
}

// ---------------------------------------------------------------------------------------------
// Field handlers

void TSystemFictionFrame::ExtraNotesMemoExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    if (system->SetExtraNotes(S(ExtraNotesMemo->toPlainText()))) ExtraNotesMemo->document()->setModified(false);
}

void TSystemFictionFrame::FictionalNamesEditExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    if (system->SetFictionalNames(S(FictionalNamesEdit->text()))) fictionalNamesField_->ClearModified();
}

void TSystemFictionFrame::NameVexlorEditExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    if (system->SetVexlorName(S(NameVexlorEdit->text()))) vexlorField_->ClearModified();
}

void TSystemFictionFrame::PoliticalStatusMemoExit() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    if (system->SetPoliticalStatus(S(PoliticalStatusMemo->toPlainText())))
        PoliticalStatusMemo->document()->setModified(false);
}

void TSystemFictionFrame::ClusterCheckListClickCheck(QListWidgetItem* item) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr || item == nullptr) return;
    // Only the cluster the user checked or unchecked, found by its name: the other items may
    // show a membership that changed since, or a cluster list that did.
    zb::ClusterData* cluster = clusters_.Find(S(item->text()));
    if (cluster == nullptr) return;
    const bool checked = item->checkState() == Qt::Checked;
    const bool member = system->InCluster(cluster->Name());
    if (checked && !member) cluster->AddMember(*system);
    else if (!checked && member) cluster->RemoveMember(*system);
}
