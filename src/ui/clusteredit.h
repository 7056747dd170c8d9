#pragma once
// "Cluster Editing": the clusters of the catalogue, their reports, the maximum link distance,
// the links of a cluster over the whole list, and a cluster written as a Plorex list.
// A new modeless instance is made for every opening; it deletes itself when closed.
#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class MaskedField;

namespace zb {
class ClusterData;
class Prompter;
class StarList;
}  // namespace zb

class TClusterEditForm final : public QDialog {
    Q_OBJECT
public:
    // list and prompter must outlive the dialog.
    TClusterEditForm(zb::StarList& list, zb::Prompter& prompter, QWidget* parent);

    static constexpr const char* kSaveFilter = "Plorex Star List (*.lst)|*.lst";

    QGroupBox* ClusterBox;
    QListWidget* ClusterListBox;
    QPushButton* NewClusterBtn;
    QPushButton* DeleteClusterBtn;
    QPushButton* SetLinksBtn;
    QPushButton* MakePlorexBtn;
    QLabel* MaxLinkDistLabel;
    QLineEdit* MaxLinkDistEdit;
    MaskedField* MaxLinkDistField;
    QPlainTextEdit* ClusterReportMemo;

    // The names and the distance again from the catalogue; the selection is kept by name.
    void FormActivate();
    void ClusterListBoxClick();
    void NewClusterBtnClick();
    void DeleteClusterBtnClick();
    void SetLinksBtnClick();
    void MakePlorexBtnClick();
    void MaxLinkDistEditExit();
    void ButtonsEnable(bool flag);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cluster of the selected item, or null.
    zb::ClusterData* SelectedCluster();
    int ClusterIndex(const std::string& name) const;
    void ShowReport(const std::string& name);

    zb::StarList& list_;
    zb::Prompter& prompter_;
};
