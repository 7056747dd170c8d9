#pragma once
// The dialogs behind three items of the data menus: the export dialog ("Export List ...", made
// once, then shown again with its options) and the two whole-list check dialogs ("Look for
// Duplicate IDs..." and "Look for CPM Pairs...", made anew on each opening unless a check is
// running or paused, which is then shown instead).
#include <QObject>
#include <QPointer>

#include "export_form.h"
#include "listcheckdialog.h"

class QWidget;
class MainWindowHooks;

namespace zb {
class JobRegistry;
class Prompter;
class StarList;
}  // namespace zb

class DataDialogs final : public QObject {
    Q_OBJECT
public:
    // list, prompter, hooks and jobs (may be null) must outlive this object; owner (the main
    // window) parents the dialogs.
    DataDialogs(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner,
                zb::JobRegistry* jobs = nullptr);
    ~DataDialogs() override;

    // A whole-list check running or paused: the list must not be released under it.
    bool CheckRunning() const;

    void ExportListMIClick();
    void CatDupesScanMIClick();
    void MI_PosPMMatchClick();

    TExportForm* ExportForm() const { return exportForm_; }
    ListCheckDialog* DuplicateCheck() const { return duplicateCheck_; }
    ListCheckDialog* PairCheck() const { return pairCheck_; }

private:
    // Shows the running dialog, or releases the idle one and shows a new one.
    template <class Dialog>
    void OpenCheck(QPointer<ListCheckDialog>& slot);

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QWidget* owner_;
    zb::JobRegistry* jobs_;
    QPointer<TExportForm> exportForm_;
    QPointer<ListCheckDialog> duplicateCheck_;
    QPointer<ListCheckDialog> pairCheck_;
};
