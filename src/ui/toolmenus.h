#pragma once
// The items of the "Import", "Export", "Tools" and "Position" menus that the other data-menu
// objects do not add: the simplified and unmatched TGAS files, new systems from unmatched TGAS
// rows (a worker asks SIMBAD behind a progress box with Cancel), the NLTT cross-match, the
// estimator data, finding, renumbering, sorting, renaming, the parallax, proper-motion and
// constellation entries, the SIMBAD browser look-ups and the bulk TGAS match. It also lays the
// four menus out in their order once every object has added its items, and sets every item's
// enabled state when a menu opens (from the Qt-free states of datacommands).
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "busycursor.h"
#include "datacommands.h"

class QAction;
class QMenu;
class QProgressDialog;
class QTimer;
class QWidget;
class MainWindowHooks;
class BrowserService;

namespace zb {
class LookupCommands;
class LookupFetcher;
class Prompter;
class Session;
class TGASData;
}  // namespace zb

class ToolMenus final : public QObject {
    Q_OBJECT
public:
    // Adds the items to the menus (laid out later by Arrange). Everything given must outlive
    // this object; owner is the parent of the progress box.
    ToolMenus(QMenu* importMenu, QMenu* exportMenu, QMenu* toolsMenu, QMenu* positionMenu, zb::Session& session,
              zb::Prompter& prompter, MainWindowHooks& hooks, zb::LookupCommands& lookups,
              zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad, BrowserService& browser,
              QWidget* owner);
    ~ToolMenus() override;

    // Puts the items of the four menus in their order with their separators; items the layout
    // does not name go last.
    void Arrange();

    // Another job is loading TGAS rows: the TGAS items that read or add rows stay off.
    std::function<bool()> tgasLoading;

    // The bulk TGAS match is stepping through its rows.
    bool TGASMatchRunning() const { return bulk_ != nullptr; }
    // New systems from unmatched TGAS rows are being added.
    bool TGASImportRunning() const;

    zb::DataCommands& Commands() { return commands_; }

    // Import.
    QAction* LoadSimpleTGAS;
    QAction* ImportTGASLeftMI;
    QAction* MI_NLTTMatcher;
    // Export.
    QAction* WriteEstimatorMI;
    QAction* SimpleTGASCSVexp;
    QAction* WrUnmCSVMI;
    // Tools.
    QAction* RenumberIDs1;
    QAction* SortbyDistance1;
    QAction* FindbyName1;
    QAction* FindIDMI;
    QAction* RenameCatalogs1;
    QAction* SimbadLocLook;
    QAction* SimbadIDLook;
    // Position.
    QAction* MI_FindConst;
    QAction* MI_EnterParallax;
    QAction* MI_EnterPM;
    QAction* MI_BulkMatchTGAS;

    // The openers: enabled states only.
    void Import1Click();
    void Export1Click();
    void ools1Click();
    void PosMenuClick();

    void MI_BulkMatchTGASClick();
    void ImportTGASLeftMIClick();

private:
    struct BulkMatch;
    zb::DataMenuFacts Facts() const;
    // The unmatched TGAS rows above the minimum parallax the user gives, by descending parallax;
    // false (the user told why) when there are none or the answer is refused.
    bool TakeUnmatchedRows(std::vector<zb::TGASData*>& rows);
    // Runs a handler through RunGuarded; an error also takes away the busy cursors the
    // commands showed.
    void Guarded(const std::function<void()>& action);
    void BulkStep();
    void EndBulk(const char* message);
    // Ends the bulk match without a word.
    void DropBulk();

    QMenu* import_;
    QMenu* export_;
    QMenu* tools_;
    QMenu* position_;
    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    zb::LookupCommands& lookups_;
    QWidget* owner_;
    zb::DataCommands commands_;
    std::unique_ptr<BulkMatch> bulk_;
    zb::LookupFetcher& fetcher_;
    zb::SimbadSettings simbad_;
    OwnBusyCursors busy_;                          // the commands' busy cursors
};
