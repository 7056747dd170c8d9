#pragma once
// The look-up items of the "Import" menu (APASS, 2MASS and Gaia DR2 values from VizieR, the
// SIMBAD page commands) and the position items of the "Position" menu (parallax swap,
// placement by separation, TGAS matching, Gaia DR2 candidates). Each handler checks its
// precondition, runs one look-up command on the current selection and, when the command
// changed something, has the main window show the system again. The menus' openers
// (ui/toolmenus) set the items' enabled states.
#include <QObject>

#include <functional>
#include <memory>

#include "lookupcommands.h"
#include "mainhooks.h"

class QAction;
class QMenu;

namespace zb {
class Session;
}

class LookupMenus final : public QObject {
    Q_OBJECT
public:
    // Adds the items to the two menus. Everything given must outlive this object. simbad is the
    // window's SIMBAD service; the Gaia DR2 job hook comes from the window.
    LookupMenus(QMenu* importMenu, QMenu* positionMenu, zb::Session& session, zb::Prompter& prompter,
                MainWindowHooks& hooks, zb::LookupFetcher& fetcher, zb::FetchRunner& runner,
                const zb::SimbadSettings& simbad, zb::LookupHooks lookupHooks);
    ~LookupMenus() override;

    // Import menu.
    QAction* TestVizDMI;
    QAction* APASSwSimMI;
    QAction* Viz2MassGetMI;
    QAction* GaiaMagGetMI;
    QAction* SimbadURLData;
    QAction* SimbURLCGID;
    QAction* SimbadDataFetch;
    QAction* SimbadIDFluxMI;
    QAction* GetLoggMI;
    // Position menu.
    QAction* MI_SwapParallax;
    QAction* MI_ThetaRho;
    QAction* MI_TGAS_MID;
    QAction* MI_TGAS_ML;
    QAction* MI_TGAS_SM;
    QAction* MI_FindDR2Match;

    zb::LookupCommands& Commands() { return *commands_; }

    // Checks an address typed for a SIMBAD page (telling the user why it is refused).
    std::function<bool(const std::string&)> acceptSimbadAddress;

    // TGAS rows are being loaded: the TGAS items stay off.
    std::function<bool()> tgasLoading;

private:
    enum class SimbadMode { data, fluxesOnly, logG };
    void SimbadFetch(SimbadMode mode);
    void SimbadAddress(bool catalogIDs);
    // Runs a handler; an error ends it with its message.
    void Guarded(const std::function<void()>& action);
    bool HasSelection();
    // With a system selected: commit, the command, then the current system shown again whatever
    // the command answered (one that stopped half-way may have changed it). False without one.
    bool Run(const std::function<void()>& command);
    // No TGAS load is running.
    bool TGASReady() const;
    void Refresh();

    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    std::unique_ptr<zb::LookupCommands> commands_;
};
