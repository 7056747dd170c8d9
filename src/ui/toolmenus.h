#pragma once
// The handlers of the data-menu items that the other handler providers do not hold: the
// simplified and unmatched TGAS files, new systems from unmatched TGAS rows (a worker asks SIMBAD
// behind a progress box with Cancel), the NLTT cross-match, the estimator data, finding,
// renumbering, sorting, renaming, the parallax, proper-motion and constellation entries, the
// SIMBAD browser look-ups and the bulk TGAS match. The menu table (ui/datamenus) makes the items
// and sets their states.
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

#include "busycursor.h"
#include "datacommands.h"

class QProgressDialog;
class QTimer;
class QWidget;
class MainWindowHooks;
class BrowserService;

namespace zb {
class BulkTGASMatch;
class LookupCommands;
class LookupFetcher;
class Prompter;
class Session;
class TGASData;
}  // namespace zb

class ToolMenus final : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this object; owner is the parent of the progress box.
    ToolMenus(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, zb::LookupCommands& lookups,
              zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad, BrowserService& browser, QWidget* owner);
    ~ToolMenus() override;

    // The bulk TGAS match is stepping through its rows.
    bool TGASMatchRunning() const;
    // New systems from unmatched TGAS rows are being added.
    bool TGASImportRunning() const;

    zb::DataCommands& Commands() { return commands_; }

    // The items' handlers (one runs any of the data commands). An error goes on to the item's
    // connection, whose restore step is HideBusyCursors.
    void RunCommand(void (zb::DataCommands::*command)());
    void WriteEstimatorMIClick();
    void MI_BulkMatchTGASClick();
    void ImportTGASLeftMIClick();
    // Takes away the busy cursors the commands showed and left up.
    void HideBusyCursors();

private:
    // The unmatched TGAS rows above the minimum parallax the user gives, by descending parallax;
    // false (the user told why) when there are none or the answer is refused.
    bool TakeUnmatchedRows(std::vector<zb::TGASData*>& rows);
    void BulkStep();
    // The bulk match has ended (done, cancelled, failed or stopped with every job): its box goes.
    void BulkEnded();

    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    zb::LookupCommands& lookups_;
    QWidget* owner_;
    zb::DataCommands commands_;
    std::unique_ptr<zb::BulkTGASMatch> bulk_;
    QPointer<QProgressDialog> bulkProgress_;
    QTimer* bulkTimer_;
    zb::LookupFetcher& fetcher_;
    zb::SimbadSettings simbad_;
    OwnBusyCursors busy_;                          // the commands' busy cursors
};
