/*
 * Builds the Fiction page's grid and writes each text field back to whichever system the selection
 * holds when that field is left. Each field's exited signal reaches a handler that calls StoreText
 * with the matching StarSystem setter. A refused text goes to unstored_, which keeps it in the
 * field while the same system is shown. ShowSystem fills the fields through unstored_ and rebuilds
 * the cluster list with its signals blocked. A check change in that list adds the current system
 * to, or removes it from, that one cluster at once. SaveAll replays the exit handlers of the
 * fields still marked modified.
 */
#include "systemfictionframe.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>

#include <string>
#include <type_traits>

#include "cluster.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starproxy.h"
#include "starsystem.h"

// The MaskedField and MemoField wrappers made here are what the handlers read and save through;
// their exited signals and Modified flags drive saving. The cluster list spans rows 1 to 5 of
// column 0, the text fields sit in column 1, and Extra Notes spans both columns; only column 1
// takes spare width.
TSystemFictionFrame::TSystemFictionFrame(zb::Prompter& prompter, zb::StarProxy& selection, zb::ClusterList& clusters,
                                         QWidget* parent)
    : QWidget(parent), prompter_(prompter), selection_(selection), clusters_(clusters), unstored_(prompter) {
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
    politicalField_ = new MemoField(PoliticalStatusMemo);
    grid->addWidget(PoliticalStatusMemo, 5, 1);
    grid->addWidget(Caption("Extra Notes", this), 6, 0, 1, 2);
    ExtraNotesMemo = Named(new QPlainTextEdit(this), "ExtraNotesMemo");
    extraNotesField_ = new MemoField(ExtraNotesMemo);
    grid->addWidget(ExtraNotesMemo, 7, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Tab moves on, as in every other field: a tab typed here would be stored in the text.
    for (QPlainTextEdit* memo : {PoliticalStatusMemo, ExtraNotesMemo}) memo->setTabChangesFocus(true);

    // Called last, after every field wrapper exists, because the connections are made on the
    // wrappers' pointers.
    ConnectHandlers();
}

// Asked anew on every call; null while the selection holds no system, and every handler returns
// early then.
zb::StarSystem* TSystemFictionFrame::CurrentSystem() { return selection_.System(); }

void TSystemFictionFrame::ConnectHandlers() {
    // One generic lambda serves both wrapper kinds: Field is deduced from the pointer, so each
    // wrapper connects its own exited signal. The handler is passed as a member pointer and called
    // on this, always with prompter_ given to ConnectGuarded.
    const auto onExit = [this](auto* field, void (TSystemFictionFrame::*handler)()) {
        using Field = std::remove_pointer_t<decltype(field)>;
        ConnectGuarded(prompter_, field, &Field::exited, this, [this, handler] { (this->*handler)(); });
    };
    onExit(fictionalNamesField_, &TSystemFictionFrame::FictionalNamesEditExit);
    onExit(vexlorField_, &TSystemFictionFrame::NameVexlorEditExit);
    onExit(politicalField_, &TSystemFictionFrame::PoliticalStatusMemoExit);
    onExit(extraNotesField_, &TSystemFictionFrame::ExtraNotesMemoExit);

    // itemChanged fires for any change of an item, the check state among them; ShowSystem blocks
    // it while it rebuilds the list.
    ConnectGuarded(prompter_, ClusterCheckList, &QListWidget::itemChanged, this,
                   [this](QListWidgetItem* item) { ClusterCheckListClickCheck(item); });
}

// ---------------------------------------------------------------------------------------------
// Showing and saving

void TSystemFictionFrame::ShowSystem() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // Must precede the Show calls below: they use this key to decide whether a refused text kept
    // for it is shown instead of the system's value.
    unstored_.ShowRecord(system->Key());
    unstored_.Show(*fictionalNamesField_, Q(system->FictionalNames()));
    unstored_.Show(*vexlorField_, Q(system->VexlorNameText()));
    unstored_.Show(*politicalField_, Q(system->PoliticalStatus()));
    unstored_.Show(*extraNotesField_, Q(system->ExtraNotes()));

    // Blocked so that building the items and setting their checks is not taken for user clicks,
    // which would add or remove memberships.
    const QSignalBlocker block(ClusterCheckList);
    ClusterCheckList->clear();
    // Rebuilt from clusters_ on every show; for example, three clusters with the system in the
    // second give three checkable items, only the second checked.
    for (const std::string& name : clusters_.ClusterNameList()) {
        auto* item = new QListWidgetItem(Q(name), ClusterCheckList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(system->InCluster(name) ? Qt::Checked : Qt::Unchecked);
    }
}

void TSystemFictionFrame::ShowNoSystem() {
    // None as the shown record, and the fields blanked through their own Show rather than through
    // unstored_.
    unstored_.ShowRecord(zb::SystemKey::None);
    for (MaskedField* field : {fictionalNamesField_, vexlorField_}) field->Show(QString());
    for (MemoField* memo : {politicalField_, extraNotesField_}) memo->Show(QString());
    const QSignalBlocker block(ClusterCheckList);
    ClusterCheckList->clear();
}

void TSystemFictionFrame::SaveAll() {
    if (CurrentSystem() == nullptr) return;
    // Only fields still marked modified are handed to their handlers, so an unchanged field is not
    // written back.
    if (extraNotesField_->Modified()) ExtraNotesMemoExit();
    if (fictionalNamesField_->Modified()) FictionalNamesEditExit();
    if (vexlorField_->Modified()) NameVexlorEditExit();
    if (politicalField_->Modified()) PoliticalStatusMemoExit();
}

// ---------------------------------------------------------------------------------------------
// Field handlers

template <class Field>
void TSystemFictionFrame::StoreText(Field* field, zb::SystemText which, std::string_view caption,
                                    bool (zb::StarSystem::*set)(std::string_view)) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    const std::string text = S(field->Text());
    // The fault text is worked out on every call, before Answer learns whether the setter accepted
    // the text; Answer gets the setter's result, the caption and that reason.
    unstored_.Answer(*field, (system->*set)(text), caption, zb::StarSystem::TextFault(which, text));
}

void TSystemFictionFrame::ExtraNotesMemoExit() {
    StoreText(extraNotesField_, zb::SystemText::ExtraNotes, "Extra Notes", &zb::StarSystem::SetExtraNotes);
}

void TSystemFictionFrame::FictionalNamesEditExit() {
    StoreText(fictionalNamesField_, zb::SystemText::FictionalNames, "Fictional Names",
              &zb::StarSystem::SetFictionalNames);
}

void TSystemFictionFrame::NameVexlorEditExit() {
    StoreText(vexlorField_, zb::SystemText::VexlorName, "Vexlor Name", &zb::StarSystem::SetVexlorName);
}

void TSystemFictionFrame::PoliticalStatusMemoExit() {
    StoreText(politicalField_, zb::SystemText::PoliticalStatus, "Political Status",
              &zb::StarSystem::SetPoliticalStatus);
}

void TSystemFictionFrame::ClusterCheckListClickCheck(QListWidgetItem* item) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr || item == nullptr) return;
    // Only the cluster the user checked or unchecked, found by its name: the other items may
    // show a membership that changed since, or a cluster list that did.
    zb::ClusterData* cluster = clusters_.Find(S(item->text()));
    // A name clusters_ no longer holds, such as a cluster removed since the list was built,
    // changes nothing.
    if (cluster == nullptr) return;
    const bool checked = item->checkState() == Qt::Checked;
    // Compared with the real membership, so a check that already matches it neither adds the
    // system twice nor removes a non-member.
    const bool member = system->InCluster(cluster->Name());
    if (checked && !member) cluster->AddMember(*system);
    else if (!checked && member) cluster->RemoveMember(*system);
}
