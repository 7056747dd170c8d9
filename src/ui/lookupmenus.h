#pragma once
// The handlers of the look-up items of the "Import" menu (APASS, 2MASS and Gaia DR2 values from
// VizieR, the SIMBAD page commands) and of the position items of the "Position" menu (parallax
// swap, placement by separation, TGAS matching, Gaia DR2 candidates). Each handler checks its
// precondition, runs one look-up command on the current selection and has the main window show
// the system again. The menu table (ui/datamenus) makes the items and sets their states.
#include <QObject>

#include <functional>
#include <memory>

#include "lookupcommands.h"
#include "mainhooks.h"

namespace zb {
class Session;
}

class LookupMenus final : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this object. simbad is the window's SIMBAD service.
    LookupMenus(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, zb::LookupFetcher& fetcher,
                zb::FetchRunner& runner, const zb::SimbadSettings& simbad);
    ~LookupMenus() override;

    zb::LookupCommands& Commands() { return *commands_; }

    // Checks an address typed for a SIMBAD page (telling the user why it is refused).
    std::function<bool(const std::string&)> acceptSimbadAddress;

    // Import menu.
    void TestVizDMIClick();
    void APASSwSimMIClick();
    void Viz2MassGetMIClick();
    void GaiaMagGetMIClick();
    void SimbadURLDataClick() { SimbadAddress(false); }
    void SimbURLCGIDClick() { SimbadAddress(true); }
    void SimbadDataFetchClick() { SimbadFetch(SimbadMode::data); }
    void SimbadIDFluxMIClick() { SimbadFetch(SimbadMode::fluxesOnly); }
    void GetLoggMIClick() { SimbadFetch(SimbadMode::logG); }
    // Position menu. The TGAS captions are crossed over: "using ID" searches by position,
    // "using Location" by identifiers. Users know the items by these captions.
    void MI_SwapParallaxClick();
    void MI_ThetaRhoClick();
    void MI_TGAS_MIDClick() { MatchTGAS([this] { commands_->MatchToTGAS(zb::LookupCommands::TGASSearch::ByPosition); }); }
    void MI_TGAS_MLClick() { MatchTGAS([this] { commands_->MatchToTGAS(zb::LookupCommands::TGASSearch::ByIDs); }); }
    void MI_TGAS_SMClick() { MatchTGAS([this] { commands_->MatchSecondaryToTGAS(); }); }
    void MI_FindDR2MatchClick();

private:
    enum class SimbadMode { data, fluxesOnly, logG };
    void SimbadFetch(SimbadMode mode);
    void SimbadAddress(bool catalogIDs);
    bool HasSelection();
    // With a system selected: commit, the command, then the current system shown again whatever
    // the command answered (one that stopped half-way may have changed it). False without one.
    bool Run(const std::function<void()>& command);
    // The TGAS command unless TGAS rows are loading.
    void MatchTGAS(const std::function<void()>& command);

    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    std::unique_ptr<zb::LookupCommands> commands_;
};
