#pragma once
// The "Import", "Export", "Tools" and "Position" menus of the main window, with the dialogs
// behind their items: the export dialog (made once, then shown again with its options) and
// the two whole-list check dialogs (made anew on each opening unless a check is running or
// paused, which is then shown instead). Other objects add their own items to these menus.
#include <QObject>
#include <QPointer>

#include "estimatemenu.h"
#include "export_form.h"
#include "listcheckdialog.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class MainWindowHooks;

namespace zb {
class JobRegistry;
class Prompter;
class StarList;
}  // namespace zb

class DataMenus final : public QObject {
    Q_OBJECT
public:
    // Inserts the four menus before `before` (appends them when null). list, prompter, hooks
    // and jobs (may be null) must outlive this object; owner (the main window) owns the dialogs.
    DataMenus(QMenuBar* bar, QAction* before, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks,
              QWidget* owner, zb::JobRegistry* jobs = nullptr);
    ~DataMenus() override;

    QMenu* ImportMenu;
    QMenu* ExportMenu;
    QMenu* ToolsMenu;
    QMenu* PositionMenu;

    // The estimate items of the Tools menu.
    EstimateMenu* Estimates;

    QAction* ExportListMI;
    QAction* CatDupesScanMI;
    QAction* MI_PosPMMatch;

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
