/*
 * Builds the System, Star and Clusters menus on the bar and the list popup, each item through Add,
 * which ties its triggered signal to a command on the ListCommands controller. Each command runs
 * inside Run, which brackets it with hooks_.ListChanging. If a command fails, the guarded
 * connection's restore step turns the busy cursor off and closes that bracket. The enabled states
 * come from the controller: UpdateSystemMenus after a system is shown, Star1Click whenever the
 * Star menu opens, and ComponentShown for Remove Component. ConnectSteps gives the controller the
 * window's job query and the busy cursor switch.
 */
#include "systemmenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <exception>
#include <string>

#include "qtprompter.h"
#include "starlist.h"

// Commands is declared before the other members and is built first from the same list, prompter
// and hooks; c refers to it and is captured by the simple items' lambdas.
SystemMenus::SystemMenus(QMenuBar* bar, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks,
                         QWidget* owner)
    : Commands(list, prompter, hooks), list_(list), prompter_(prompter), hooks_(hooks) {
    zb::ListCommands& c = Commands;
    SystemMenu = bar->addMenu(QStringLiteral("System"));
    SystemMenu->setObjectName(QStringLiteral("System1"));
    NewSystem1 = Add(SystemMenu, "NewSystem1", "New System", [&c] { c.NewSystem(); });
    DeleteSystem1 = Add(SystemMenu, "DeleteSystem1", "Delete System", [&c] { c.DeleteSystem(); });
    SystemMenu->addSeparator();
    // The catalogue commands hand the text they produce to the window: true here for the system's
    // catalogues, false in the Star menu's counterpart for the star's names.
    AddULVOCatalogs1 = Add(SystemMenu, "AddULVOCatalogs1", "Add ULVO Catalogs...", [this] {
        Commands.AddCatalogs([this](const std::string& text) { hooks_.AddCatalogIDs(true, text); });
    });
    SystemMenu->addSeparator();
    ShowDistance1 = Add(SystemMenu, "ShowDistance1", "Show Distance...", [&c] { c.ShowDistance(); });
    ShowUVWMI = Add(SystemMenu, "ShowUVWMI", "Show Space Velocities...", [&c] { c.ShowSpaceVelocities(); });
    ShowGalCoordMI = Add(SystemMenu, "ShowGalCoordMI", "Show Galactic Coordinates...", [&c] { c.ShowGalactic(); });
    ShowPosDegMI = Add(SystemMenu, "ShowPosDegMI", "Show Position in Degrees...", [&c] { c.ShowDegrees(); });
    ShowJ2000posMI = Add(SystemMenu, "ShowJ2000posMI", "Show J2000 Position...", [&c] { c.ShowJ2000(); });
    SystemMenu->addSeparator();
    SetBM_1MI = Add(SystemMenu, "SetBM_1MI", "Set Bookmark 1", [&c] { c.SetBookmark(0); });
    SetBM_2MI = Add(SystemMenu, "SetBM_2MI", "Set Bookmark 2", [&c] { c.SetBookmark(1); });
    GotoBM_1MI = Add(SystemMenu, "GotoBM_1MI", "Go to Bookmark 1", [&c] { c.GotoBookmark(0); });
    GotoBM_2MI = Add(SystemMenu, "GotoBM_2MI", "Go to Bookmark 2", [&c] { c.GotoBookmark(1); });
    // Setting a merge source or merging changes what the System menu allows, so its enabled states
    // are read again right after.
    SetMergeSrcMI = Add(SystemMenu, "SetMergeSrcMI", "Set as Merge Source", [this] {
        Commands.SetMergeSource();
        UpdateSystemMenus();
    });
    MergeIntoMI = Add(SystemMenu, "MergeIntoMI", "Merge into this System...", [this] {
        Commands.MergeIntoCurrent();
        UpdateSystemMenus();
    });

    StarMenu = bar->addMenu(QStringLiteral("Star"));
    StarMenu->setObjectName(QStringLiteral("Star1"));
    AddStar1 = Add(StarMenu, "AddStar1", "Add Star", [&c] { c.AddStar(false); });
    AddBDMI = Add(StarMenu, "AddBDMI", "Add Brown Dwarf", [&c] { c.AddStar(true); });
    InsertStarMI = Add(StarMenu, "InsertStarMI", "Insert Star Here", [&c] { c.InsertStar(); });
    SwapStarMI = Add(StarMenu, "SwapStarMI", "Swap Component with next", [&c] { c.SwapWithNext(); });
    ChangeStarToBDMI = Add(StarMenu, "ChangeStarToBDMI", "Change Star to Brown Dwarf", [&c] { c.ChangeToBrownDwarf(); });
    // The component tab is asked of the window at the moment of the click, not when the menu was
    // built.
    RemoveStar1 = Add(StarMenu, "RemoveStar1", "Remove Component",
                      [this] { Commands.RemoveComponent(hooks_.SelectedComponentTab()); });
    StarToSysMI = Add(StarMenu, "StarToSysMI", "Move Star to new System", [&c] { c.MoveStarToNewSystem(); });
    StarMenu->addSeparator();
    AddULVOCatalogNames1 = Add(StarMenu, "AddULVOCatalogNames1", "Add ULVO Catalog Names...", [this] {
        Commands.AddCatalogNames([this](const std::string& text) { hooks_.AddCatalogIDs(false, text); });
    });
    // Off until ComponentShown, or the Star menu's opening, sets it from the current system.
    RemoveStar1->setEnabled(false);
    // Each opening re-reads every Star item's enabled state, so the items follow the component and
    // system shown now.
    ConnectGuarded(prompter_, StarMenu, &QMenu::aboutToShow, this, [this] { Star1Click(); });

    ClustersMenu = bar->addMenu(QStringLiteral("Clusters"));
    ClustersMenu->setObjectName(QStringLiteral("Clusters1"));
    EditClusters1 = Add(ClustersMenu, "EditClusters1", "Edit Clusters ...", [this] {
        hooks_.EditClusters();
    });

    MainListPopupMenu = new QMenu(owner);
    MainListPopupMenu->setObjectName(QStringLiteral("MainListPopupMenu"));
    // Acts on the row recorded by the last MainListPopupMenuPopup call; -1 when the popup opened
    // over no row.
    MLDeleteSysMI = Add(MainListPopupMenu, "MLDeleteSysMI", "Delete This System",
                        [this] { Commands.DeleteShownSystem(popupIndex_); });

    ConnectSteps();
    UpdateSystemMenus();
}

SystemMenus::~SystemMenus() {
    // A wait cursor still shown at destruction is taken down, so the application's override cursor
    // stack is not left holding it.
    if (busyShown_) QApplication::restoreOverrideCursor();
}

QAction* SystemMenus::Add(QMenu* menu, const char* name, const char* caption, std::function<void()> command) {
    // The command is moved into the connection's lambda; the action itself is owned by its menu.
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    // A command that failed puts back the controller's cursor and ends the list's change.
    ConnectGuarded(
        prompter_, action, &QAction::triggered, this, [this, command = std::move(command)] { Run(command); },
        [this] {
            Commands.busy(false);
            hooks_.ListChanging(false);
        });
    return action;
}

void SystemMenus::ConnectSteps() {
    Commands.jobHoldsList = [this] { return hooks_.JobHoldsList(); };
    Commands.busy = [this](bool on) {
        // Only a change of state touches the cursor: QApplication stacks override cursors, so two
        // sets would need two restores; busyShown_ keeps the stack at one at most.
        if (on == busyShown_) return;
        busyShown_ = on;
        if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
}

// If command throws, the closing ListChanging(false) here is skipped; the restore step given to
// ConnectGuarded in Add makes that call instead.
void SystemMenus::Run(const std::function<void()>& command) {
    hooks_.ListChanging(true);
    command();
    hooks_.ListChanging(false);
}

void SystemMenus::UpdateSystemMenus() {
    const zb::ListCommands::SystemMenuState system = Commands.SystemMenu();
    SetMergeSrcMI->setEnabled(system.setMergeSource);
    MergeIntoMI->setEnabled(system.mergeInto);
    // The Sun's record keeps no names.
    AddULVOCatalogs1->setEnabled(system.addCatalogs);
    const zb::ListCommands::StarMenuState star = Commands.StarMenu();
    AddStar1->setEnabled(star.addStar);
    AddBDMI->setEnabled(star.addBrownDwarf);
    InsertStarMI->setEnabled(star.insertStar);
    AddULVOCatalogNames1->setEnabled(star.addCatalogNames);
}

// A count of 1 disables the item; 2 or more enable it.
void SystemMenus::ComponentShown(int componentCount) { RemoveStar1->setEnabled(componentCount > 1); }

void SystemMenus::Star1Click() {
    const zb::ListCommands::StarMenuState state = Commands.StarMenu();
    AddStar1->setEnabled(state.addStar);
    AddBDMI->setEnabled(state.addBrownDwarf);
    InsertStarMI->setEnabled(state.insertStar);
    ChangeStarToBDMI->setEnabled(state.changeToBrownDwarf);
    RemoveStar1->setEnabled(state.removeStar);
    StarToSysMI->setEnabled(state.starToSystem);
    AddULVOCatalogNames1->setEnabled(state.addCatalogNames);
}

// Only records the row; the popup's command reads it when it is chosen.
void SystemMenus::MainListPopupMenuPopup(int row) { popupIndex_ = row; }
