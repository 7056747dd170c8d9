#pragma once
// The main window's "Fiction" page: the current system's fictional names, Vexlor name,
// political status and extra notes, and the clusters it belongs to. It edits whatever system
// the selection holds at the moment a field is left, so a field can never reach a system that
// is no longer current. A field is written back when it is left; a cluster's check changes that
// cluster's membership at once.
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class MaskedField;
class MemoField;

namespace zb {
class ClusterList;
class Prompter;
class StarProxy;
class StarSystem;
}  // namespace zb

class TSystemFictionFrame final : public QWidget {
    Q_OBJECT
public:
    // The prompter, the selection and the clusters must outlive the frame.
    TSystemFictionFrame(zb::Prompter& prompter, zb::StarProxy& selection, zb::ClusterList& clusters,
                        QWidget* parent = nullptr);

    QListWidget* ClusterCheckList;
    QLineEdit* FictionalNamesEdit;
    QLineEdit* NameVexlorEdit;
    QPlainTextEdit* PoliticalStatusMemo;
    QPlainTextEdit* ExtraNotesMemo;

    // Shows the current system's fields, and every cluster as it stands now with the system's
    // membership checked.
    void ShowSystem();
    // Every field blank and no cluster listed.
    void ShowNoSystem();
    // Writes back the fields the user changed since the system was shown.
    void SaveAll();

private:
    // Field handlers.
    void ExtraNotesMemoExit();
    void FictionalNamesEditExit();
    void NameVexlorEditExit();
    void PoliticalStatusMemoExit();
    void ClusterCheckListClickCheck(QListWidgetItem* item);

    void ConnectHandlers();
    zb::StarSystem* CurrentSystem();

    zb::Prompter& prompter_;
    zb::StarProxy& selection_;
    zb::ClusterList& clusters_;

    MaskedField* fictionalNamesField_;
    MaskedField* vexlorField_;
    MemoField* politicalField_;
    MemoField* extraNotesField_;
};
