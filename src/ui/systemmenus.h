#pragma once
// The "System", "Star" and "Clusters" menus and the systems list's popup menu. The decisions
// (which system or component, whether the command may run, its messages and read-outs, the
// enabled states) are the ListCommands controller's; these menus call it and do the widget
// work: the items, their enabled states, and the main window's frames and tabs through
// MainWindowHooks.
#include <QObject>

#include <functional>

#include "listcommands.h"
#include "mainhooks.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class SystemMenus final : public QObject {
    Q_OBJECT
public:
    // Appends "System", "Star" and "Clusters" to bar and makes the list popup (owned by
    // owner, may be null). list, prompter and hooks must outlive this object; the caller owns
    // it and puts the menus of other objects in their places around these.
    SystemMenus(QMenuBar* bar, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks, QWidget* owner);
    ~SystemMenus() override;

    // The controller; whether a job holds the list it asks the window.
    zb::ListCommands Commands;

    QMenu* SystemMenu;
    QAction* NewSystem1;
    QAction* DeleteSystem1;
    QAction* AddULVOCatalogs1;
    QAction* ShowDistance1;
    QAction* ShowUVWMI;
    QAction* ShowGalCoordMI;
    QAction* ShowPosDegMI;
    QAction* ShowJ2000posMI;
    QAction* SetBM_1MI;
    QAction* SetBM_2MI;
    QAction* GotoBM_1MI;
    QAction* GotoBM_2MI;
    QAction* SetMergeSrcMI;
    QAction* MergeIntoMI;

    QMenu* StarMenu;
    QAction* AddStar1;
    QAction* AddBDMI;
    QAction* InsertStarMI;
    QAction* SwapStarMI;
    QAction* ChangeStarToBDMI;
    QAction* RemoveStar1;
    QAction* StarToSysMI;
    QAction* AddULVOCatalogNames1;

    QMenu* ClustersMenu;
    QAction* EditClusters1;

    QMenu* MainListPopupMenu;
    QAction* MLDeleteSysMI;

    // After a system was shown: the enabled states of the System menu and of the Star items
    // that depend only on the system.
    void UpdateSystemMenus();
    // After a component was shown: "Remove Component" only while the system has several.
    void ComponentShown(int componentCount);
    // The Star menu opening: every item's enabled state.
    void Star1Click();
    // The popup opening over list row `row` (-1: no row there).
    void MainListPopupMenuPopup(int row);
    int PopupListIndex() const { return popupIndex_; }

private:
    // Runs a command: the list's own row moves are not taken for the user's meanwhile. An error
    // goes on to the item's connection, whose restore step ends that.
    void Run(const std::function<void()>& command);
    QAction* Add(QMenu* menu, const char* name, const char* caption, std::function<void()> command);
    void ConnectSteps();

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    int popupIndex_ = -1;
    bool busyShown_ = false;
};
