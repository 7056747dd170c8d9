#pragma once
// The main window's "Fiction" page: the current system's fictional names, Vexlor name,
// political status and extra notes, and the clusters it belongs to. It edits whatever system
// the selection holds at the moment a field is left, so a field can never reach a system that
// is no longer current. A field is written back when it is left; a cluster's check changes that
// cluster's membership at once.
#include <QWidget>

#include <string>
#include <string_view>

#include "unstorededits.h"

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
enum class SystemText;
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
    // membership checked. A text the system refused stays in its field while the same system is
    // shown; showing another tells that it was dropped.
    void ShowSystem();
    // Every field blank and no cluster listed.
    void ShowNoSystem();
    // Writes back the fields the user changed since the system was shown.
    void SaveAll();
    // What the fields hold that the system refused.
    UnstoredEdits& Unstored() { return unstored_; }

private:
    // Field handlers.
    void ExtraNotesMemoExit();
    void FictionalNamesEditExit();
    void NameVexlorEditExit();
    void PoliticalStatusMemoExit();
    void ClusterCheckListClickCheck(QListWidgetItem* item);

    void ConnectHandlers();
    zb::StarSystem* CurrentSystem();
    // A text field written back through set; a refused text stays in the field with why.
    template <class Field>
    void StoreText(Field* field, zb::SystemText which, std::string_view caption,
                   bool (zb::StarSystem::*set)(std::string_view));

    zb::Prompter& prompter_;
    zb::StarProxy& selection_;
    zb::ClusterList& clusters_;
    UnstoredEdits unstored_;

    MaskedField* fictionalNamesField_;
    MaskedField* vexlorField_;
    MemoField* politicalField_;
    MemoField* extraNotesField_;
};
