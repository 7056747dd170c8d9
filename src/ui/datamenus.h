#pragma once
// The "Import", "Export", "Tools" and "Position" menus of the main window, made from one table:
// each item's object name, caption, menu, group (a separator stands between two groups), enabled
// state (a function of the menu facts, the running jobs included) and handler. The table is the
// only place that makes these menus' items, orders them and enables or disables them: when a
// menu opens, its items' states are set once from the facts of that moment. The handlers belong
// to the handler providers it is given.
#include <QObject>

#include <string_view>
#include <vector>

#include "datacommands.h"

class QAction;
class QMenu;
class QMenuBar;
class DataDialogs;
class EstimateMenu;
class GaiaDR2Jobs;
class IDFetchJobs;
class ImportMenus;
class LookupMenus;
class ToolMenus;

namespace zb {
class Prompter;
class Session;
}  // namespace zb

// The objects whose handlers the items run.
struct DataMenuHandlers {
    LookupMenus& lookups;
    ImportMenus& imports;
    GaiaDR2Jobs& gaiaDR2;
    IDFetchJobs& idFetch;
    ToolMenus& tools;
    EstimateMenu& estimates;
    DataDialogs& dialogs;
};

class DataMenus final : public QObject {
    Q_OBJECT
public:
    // The four menus and the three submenus of "Tools".
    enum class Menu { Import, Export, Tools, Position, GaiaEstimates, MiscEstimates, WhiteDwarfTEff };

    // Inserts the four menus before `before` (appends them when null). session, prompter and the
    // handler providers must outlive this object.
    DataMenus(QMenuBar* bar, QAction* before, const zb::Session& session, zb::Prompter& prompter,
              DataMenuHandlers handlers);
    ~DataMenus() override;

    QMenu* ImportMenu;
    QMenu* ExportMenu;
    QMenu* ToolsMenu;
    QMenu* PositionMenu;

    // The item of that object name (for a submenu, the action that opens it); null when none.
    QAction* Item(std::string_view name) const;

private:
    // What the items' states depend on now: the selection, the collections and the jobs.
    zb::DataMenuFacts Facts() const;
    // Sets the enabled state of each of the menu's items from the facts (what opening it does).
    void Refresh(Menu menu);
    struct Made;
    void Build(QMenuBar* bar, QAction* before);

    const zb::Session& session_;
    zb::Prompter& prompter_;
    DataMenuHandlers handlers_;
    std::vector<Made> made_;
};
