/*
 * Runs a modeless dialog for editing the clusters of the star list's catalogue. FormActivate
 * rebuilds the list box from the catalogue on construction and on each window activation, keeping
 * the selected name when it still exists. Selecting a cluster shows its report in the memo and
 * enables the per-cluster buttons. New, Delete, Set Links and Make Plorex find the selected
 * cluster by its name in the catalogue. The Max Link Distance field writes into the cluster list
 * when it is left. The list and the prompter are held by reference and must outlive the dialog,
 * which deletes itself on close.
 */
#include "clusteredit.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

#include "busycursor.h"
#include "cluster.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starlist.h"
#include "sysoutput.h"

namespace {

// Appended to a chosen save path that does not already end in it, compared in ASCII lower case.
constexpr std::string_view kPlorexExtension = ".lst";

// The memo shows plain line feeds; the report ends its lines with CR LF.
QString ForMemo(const std::string& text) {
    QString shown = Q(text);
    // For example, "a\r\nb" becomes "a\nb"; a lone CR or LF is left as it is.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    return Named(new QPushButton(caption, parent), name);
}

}  // namespace

TClusterEditForm::TClusterEditForm(zb::StarList& list, zb::Prompter& prompter, QWidget* parent)
    : QDialog(parent), list_(list), prompter_(prompter) {
    setObjectName(QStringLiteral("ClusterEditForm"));
    setWindowTitle(QStringLiteral("Cluster Editing"));
    // Deleted on close and not modal, so the main window stays usable while it is open, and no
    // pointer to it is valid after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    ClusterBox = Named(new QGroupBox(QStringLiteral("Cluster Editing"), this), "ClusterBox");
    ClusterListBox = Named(new QListWidget(ClusterBox), "ClusterListBox");
    ClusterListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    // Two columns: the names run down the first column, then the second.
    ClusterListBox->setFlow(QListView::TopToBottom);
    // Wrapping a top-to-bottom flow produces the columns. Their width comes from the grid size set
    // in eventFilter.
    ClusterListBox->setWrapping(true);
    ClusterListBox->setResizeMode(QListView::Adjust);
    ClusterListBox->setTextElideMode(Qt::ElideRight);
    ClusterListBox->setMinimumHeight(120);
    // Viewport resizes reach eventFilter, which resets the grid to half the width.
    ClusterListBox->viewport()->installEventFilter(this);
    NewClusterBtn = Button(ClusterBox, "NewClusterBtn", QStringLiteral("New Cluster..."));
    DeleteClusterBtn = Button(ClusterBox, "DeleteClusterBtn", QStringLiteral("Delete Cluster"));
    SetLinksBtn = Button(ClusterBox, "SetLinksBtn", QStringLiteral("Set Links..."));
    MakePlorexBtn = Button(ClusterBox, "MakePlorexBtn", QStringLiteral("Make Plorex lst ..."));
    MaxLinkDistLabel = Named(new QLabel(QStringLiteral("Max Link Distance:"), ClusterBox), "MaxLinkDistLabel");
    MaxLinkDistEdit = DigitsEdit(ClusterBox, "MaxLinkDistEdit", 5);
    // Optional digits: a distance below 10 is shown with a leading blank.
    MaxLinkDistField = new MaskedField(MaxLinkDistEdit, "99.99");
    ClusterReportMemo = Named(new QPlainTextEdit(this), "ClusterReportMemo");
    ClusterReportMemo->setReadOnly(true);
    ClusterReportMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(NewClusterBtn);
    buttons->addWidget(DeleteClusterBtn);
    buttons->addWidget(SetLinksBtn);
    buttons->addWidget(MakePlorexBtn);
    auto* distance = new QHBoxLayout;
    distance->addWidget(MaxLinkDistLabel);
    distance->addWidget(MaxLinkDistEdit);
    distance->addStretch(1);
    buttons->addLayout(distance);
    buttons->addStretch(1);
    auto* boxLayout = new QHBoxLayout(ClusterBox);
    boxLayout->addWidget(ClusterListBox, 1);
    boxLayout->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ClusterBox);
    layout->addWidget(ClusterReportMemo, 1);
    resize(520, 460);

    // Selection changes get no recovery step, because the handler only reads the catalogue.
    ConnectGuarded(prompter_, ClusterListBox, &QListWidget::itemSelectionChanged, this,
                   [this] { ClusterListBoxClick(); });
    // A failed change shows the clusters and the distance as the catalogue holds them (a delete
    // that failed in the catalogue has left its row, which stays selected).
    ConnectGuarded(prompter_, NewClusterBtn, &QPushButton::clicked, this, [this] { NewClusterBtnClick(); },
                   [this] { FormActivate(); });
    ConnectGuarded(prompter_, DeleteClusterBtn, &QPushButton::clicked, this, [this] { DeleteClusterBtnClick(); },
                   [this] { FormActivate(); });
    // A failed Set Links re-enables its button, which the handler disables while it runs.
    ConnectGuarded(prompter_, SetLinksBtn, &QPushButton::clicked, this, [this] { SetLinksBtnClick(); },
                   [this] { SetLinksBtn->setEnabled(true); });
    // Making a Plorex list changes nothing in the catalogue, so no refresh follows a failure.
    ConnectGuarded(prompter_, MakePlorexBtn, &QPushButton::clicked, this, [this] { MakePlorexBtnClick(); });
    ConnectGuarded(prompter_, MaxLinkDistField, &MaskedField::exited, this, [this] { MaxLinkDistEditExit(); },
                   [this] { FormActivate(); });

    // The per-cluster buttons start disabled. FormActivate then fills the list and the distance
    // with nothing selected.
    ButtonsEnable(false);
    FormActivate();
}

bool TClusterEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ClusterListBox->viewport() && event->type() == QEvent::Resize) {
        // Each of the two columns takes half the list's width.
        const int width = static_cast<QResizeEvent*>(event)->size().width();
        // For example, a 300-pixel viewport gives 149-pixel cells; below 82 pixels the 40-pixel
        // minimum holds. Each cell is one text line plus 4 pixels high.
        ClusterListBox->setGridSize(QSize(std::max(40, width / 2 - 1), ClusterListBox->fontMetrics().height() + 4));
    }
    return QDialog::eventFilter(watched, event);
}

bool TClusterEditForm::event(QEvent* event) {
    // The main window may have changed the clusters (a file opened) while this one was inactive.
    if (event->type() == QEvent::WindowActivate) RunGuarded(prompter_, [this] { FormActivate(); });
    // The event always goes on to QDialog, whether or not a refresh ran.
    return QDialog::event(event);
}

void TClusterEditForm::FormActivate() {
    // The selected name is kept rather than the row, because the rebuilt list may hold clusters in
    // other rows.
    const QString selected =
        ClusterListBox->currentItem() != nullptr && ClusterListBox->currentItem()->isSelected()
            ? ClusterListBox->currentItem()->text()
            : QString();
    const zb::ClusterList& clusters = list_.GetCatalogue().Clusters();
    {
        // Blocked so that clearing and refilling do not run ClusterListBoxClick. When the cluster
        // survives, the report and the buttons are left as they were.
        const QSignalBlocker blocker(ClusterListBox);
        ClusterListBox->clear();
        for (const std::string& name : clusters.ClusterNameList()) ClusterListBox->addItem(Q(name));
        int row = -1;
        if (!selected.isEmpty()) {
            const QList<QListWidgetItem*> found = ClusterListBox->findItems(selected, Qt::MatchExactly);
            if (!found.isEmpty()) row = ClusterListBox->row(found.front());
        }
        // A row of -1 leaves no current item when nothing was selected or the name is gone.
        ClusterListBox->setCurrentRow(row);
    }
    if (!selected.isEmpty() && ClusterListBox->currentRow() < 0) {
        // The selected cluster is gone.
        ClusterReportMemo->clear();
        ButtonsEnable(false);
    }
    // The distance field is refreshed from the catalogue's value on every activation.
    MaxLinkDistField->Show(Q(zb::FormatFixedWidth(clusters.MaxLinkDistance(), 2, 2, false, false)));
}

zb::ClusterData* TClusterEditForm::SelectedCluster() {
    QListWidgetItem* item = ClusterListBox->currentItem();
    // A current item that is not selected counts as no cluster, so each command needs a real
    // selection.
    if (item == nullptr || !item->isSelected()) return nullptr;
    // Found by name; null when the catalogue no longer has that cluster.
    return list_.GetCatalogue().Clusters().Find(S(item->text()));
}

// Linear search by name that returns -1 when the name is absent. The report and delete calls take
// an index, while the list box holds names.
int TClusterEditForm::ClusterIndex(const std::string& name) const {
    const zb::ClusterList& clusters = list_.GetCatalogue().Clusters();
    for (int i = 0; i < clusters.Count(); ++i) {
        if (clusters.At(i).Name() == name) return i;
    }
    return -1;
}

void TClusterEditForm::ShowReport(const std::string& name) {
    const int index = ClusterIndex(name);
    // A cluster that is missing clears the memo instead of showing a report.
    if (index < 0) {
        ClusterReportMemo->clear();
        return;
    }
    ClusterReportMemo->setPlainText(ForMemo(list_.GetCatalogue().Clusters().ReportText(index, list_)));
}

void TClusterEditForm::ClusterListBoxClick() {
    zb::ClusterData* cluster = SelectedCluster();
    // A cleared selection is ignored here, so the report and the buttons keep their last state.
    if (cluster == nullptr) return;
    ShowReport(cluster->Name());
    ButtonsEnable(true);
}

void TClusterEditForm::NewClusterBtnClick() {
    const std::optional<std::string> answer =
        prompter_.InputQuery("Cluster Name Entry", "Enter a new cluster name:", "New Cluster");
    if (!answer) return;
    // An accepted empty answer is refused with a message, while a cancel returns silently.
    if (answer->empty()) {
        prompter_.Inform("The Cluster Name cannot be empty!");
        return;
    }
    zb::ClusterList& clusters = list_.GetCatalogue().Clusters();
    // A duplicate name is refused before anything is added to the catalogue.
    if (clusters.ClusterNameExists(*answer)) {
        prompter_.Inform("The Cluster already exists");
        return;
    }
    const int before = clusters.Count();
    if (clusters.AddCluster(*answer) == before) return;  // a name no system could record
    // Appended as the last row. The setCurrentRow below is not blocked, so ClusterListBoxClick
    // shows the new cluster's report.
    ClusterListBox->addItem(Q(*answer));
    ClusterListBox->setCurrentRow(ClusterListBox->count() - 1);
    ButtonsEnable(true);
}

void TClusterEditForm::DeleteClusterBtnClick() {
    zb::ClusterData* cluster = SelectedCluster();
    if (cluster == nullptr) return;
    const int row = ClusterListBox->currentRow();
    // The index is taken before the delete, while the name is still in the catalogue.
    const int index = ClusterIndex(cluster->Name());
    // The row goes once the catalogue has let the cluster go, so that a failed delete leaves
    // it selected.
    list_.GetCatalogue().Clusters().DeleteCluster(index, list_);
    {
        const QSignalBlocker blocker(ClusterListBox);
        // Blocked so that removing the current row does not run ClusterListBoxClick on a list that
        // is half updated.
        delete ClusterListBox->takeItem(row);
    }
    const int count = ClusterListBox->count();
    if (count == 0) {
        ClusterReportMemo->clear();
        ButtonsEnable(false);
        return;
    }
    // Picks the row that slid into the deleted place, or the last row when the last was deleted.
    // For example, deleting row 4 of 5 leaves a count of 4 and selects row 3.
    const int next = row < count ? row : count - 1;
    {
        const QSignalBlocker blocker(ClusterListBox);
        // The selection change is blocked, so the report is shown explicitly below.
        ClusterListBox->setCurrentRow(next);
    }
    ShowReport(S(ClusterListBox->item(next)->text()));
}

void TClusterEditForm::SetLinksBtnClick() {
    zb::ClusterData* cluster = SelectedCluster();
    if (cluster == nullptr) return;
    // Disabled while links are set under the busy cursor. The failure step turns it back on.
    SetLinksBtn->setEnabled(false);
    {
        BusyCursor busy;
        // The busy cursor's scope ends before the report is drawn.
        list_.SetClusterLinks(*cluster);
    }
    ShowReport(cluster->Name());
    SetLinksBtn->setEnabled(true);
}

void TClusterEditForm::MakePlorexBtnClick() {
    zb::ClusterData* cluster = SelectedCluster();
    if (cluster == nullptr) return;
    const std::string name = cluster->Name();
    const std::optional<std::string> chosen = prompter_.ChooseSaveFile("Save Cluster as Plorex List", kSaveFilter, "");
    if (!chosen) return;
    std::string path = zb::Trim(*chosen);
    if (path.empty()) return;
    // For example, "stars" becomes "stars.lst" while "stars.LST" stays as it is. A path shorter
    // than four characters is always extended.
    if (path.size() < kPlorexExtension.size() ||
        zb::AsciiLower(std::string_view(path).substr(path.size() - kPlorexExtension.size())) != kPlorexExtension)
        path += kPlorexExtension;
    // Returns without writing when ConfirmReplace returns false.
    if (!ConfirmReplace(prompter_, path)) return;
    // The cluster may have gone while the question was up.
    zb::ClusterData* target = list_.GetCatalogue().Clusters().Find(name);
    if (target == nullptr) return;
    // Writes with default output parameters, under the busy cursor until the write returns.
    BusyCursor busy;
    zb::WriteClusterPlorexList(*target, list_, path, zb::SysOutParams());
}

void TClusterEditForm::MaxLinkDistEditExit() {
    double distance = 0.0;
    zb::ClusterList& clusters = list_.GetCatalogue().Clusters();
    // Both steps must succeed. A text that does not parse, or a distance SetMaxLinkDistance
    // refuses, falls to the reset below.
    if (zb::ParseReal(zb::Trim(S(MaxLinkDistEdit->text())), distance) && clusters.SetMaxLinkDistance(distance)) {
        // The modified flag is cleared only on success, so a rejected entry still reads as edited.
        MaxLinkDistField->ClearModified();
    } else {
        // A rejected entry sets the catalogue's distance to 0, and the field keeps the text that
        // was typed.
        clusters.SetMaxLinkDistance(0.0);
    }
}

// Only the three per-cluster buttons change; New Cluster and the distance field stay usable.
void TClusterEditForm::ButtonsEnable(bool flag) {
    DeleteClusterBtn->setEnabled(flag);
    MakePlorexBtn->setEnabled(flag);
    SetLinksBtn->setEnabled(flag);
}
