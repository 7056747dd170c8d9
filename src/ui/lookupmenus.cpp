/*
 * Handles the lookup menu items, each one fetching or deriving data for the selected system or
 * star. Most items go through Run. Run commits the frames' edits and requires a selected system.
 * It then runs one LookupCommands call, built from the session's proxy, catalogues, fetcher and
 * job registry, and redraws the current system afterwards, even when the call throws.
 */
#include "lookupmenus.h"

#include <QApplication>

#include <exception>

#include "boundary.h"
#include "df_strings.h"
#include "estimatecommands.h"
#include "newlocation.h"
#include "newstar.h"
#include "session.h"
#include "simbad.h"
#include "star_names.h"
#include "starproxy.h"
#include "starsystem.h"

LookupMenus::LookupMenus(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks,
                         zb::LookupFetcher& fetcher, zb::FetchRunner& runner, const zb::SimbadSettings& simbad)
    : QObject(nullptr), session_(session), prompter_(prompter), hooks_(hooks) {
    commands_ = std::make_unique<zb::LookupCommands>(session.List().Proxy(), session.TGAS(), session.GaiaDR2(),
                                                     prompter, fetcher, runner, simbad, &session.Jobs());
}

LookupMenus::~LookupMenus() = default;

// The commands keep the estimates current; the window only shows them.

void LookupMenus::TestVizDMIClick() {
    bool done = false;
    // "Done" is told only when there was a selection and the fetch reported success.
    if (Run([&] { done = commands_->FetchAPASSMagnitudes(false); }) && done) prompter_.Inform("Done");
}

void LookupMenus::APASSwSimMIClick() {
    Run([&] {
        // A failed fetch skips the spectral-type guess.
        if (!commands_->FetchAPASSMagnitudes(true)) return;
        // With the new colours a spectral type may be guessed; taking it sets the estimates up
        // anew, otherwise they are recomputed from the new magnitudes.
        const zb::BusyCursorControl cursor{[] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                                           [] { QApplication::restoreOverrideCursor(); }};
        bool taken = false;
        zb::GuessSpectralType(session_.List().Proxy(), prompter_, cursor, taken);
    });
}

void LookupMenus::Viz2MassGetMIClick() {
    Run([&] { commands_->Fetch2MASSMagnitudes(); });
}

void LookupMenus::GaiaMagGetMIClick() {
    Run([&] { commands_->FetchGaiaDR2Data(); });
}

void LookupMenus::MI_SwapParallaxClick() {
    Run([&] { commands_->SwapParallax(); });
}

void LookupMenus::MI_ThetaRhoClick() {
    Run([&] { commands_->SetSecondaryLocation(); });
}

void LookupMenus::MatchTGAS(const std::function<void()>& command) {
    // While a TGAS load job runs, the command is skipped without a message.
    if (!session_.Jobs().Running(zb::JobKind::TGASLoad)) Run(command);
}

void LookupMenus::MI_FindDR2MatchClick() {
    // This goes outside Run, so the current system is not redrawn after the matches are shown.
    if (!HasSelection()) return;
    if (!commands_->ShowGaiaDR2Matches(0.3)) prompter_.Inform("Unable to try Gaia Match");
}

bool LookupMenus::HasSelection() {
    // With nothing selected, the edits are not committed.
    if (session_.List().Proxy().System() == nullptr) return false;
    // What the frames hold goes into the model first, so that showing the result loses nothing.
    hooks_.CommitEdits();
    // The selection is checked again, because committing the edits may have changed it.
    return session_.List().Proxy().System() != nullptr;
}

bool LookupMenus::Run(const std::function<void()>& command) {
    if (!HasSelection()) return false;
    try {
        command();
    } catch (...) {
        hooks_.ShowCurrentSystem();
        throw;
    }
    hooks_.ShowCurrentSystem();
    return true;
}

void LookupMenus::SimbadAddress(bool catalogIDs) {
    Run([&] {
        const std::string address =
            zb::Trim(prompter_.InputBox("Simbad URL",
                                        catalogIDs ? "Type in the Simbad URL for the page to check"
                                                   : "Enter the Simbad URL for the star to get.",
                                        ""));
        if (address.empty()) {
            prompter_.Inform("Empty Input!");
            return;
        }
        // When the optional hook is set and rejects the address, the command stops without a
        // message.
        if (acceptSimbadAddress && !acceptSimbadAddress(address)) return;
        if (catalogIDs) commands_->CopySimbadIDsToNotes(address);
        else commands_->ApplySimbadData(address, false);
    });
}

void LookupMenus::SimbadFetch(SimbadMode mode) {
    zb::StarProxy& proxy = session_.List().Proxy();
    // With no current star, nothing is committed or redrawn.
    if (proxy.CurrentStar() == nullptr) return;
    Run([&] {
        std::string id;
        // The star's own preferred ID comes first, and the system's is used only when the star has
        // none.
        if (const zb::StarNames* own = proxy.StarNames(); own != nullptr) id = own->PreferredIDText();
        if (id.empty() && proxy.SystemNames() != nullptr) id = proxy.SystemNames()->PreferredIDText();
        if (id.empty()) {
            prompter_.Inform("Star does not have the right catalog IDs!");
            return;
        }
        const std::string address = commands_->SimbadAddressOf(id);
        // Only logG, fluxes only, and everything else select among the two calls, and fluxesOnly
        // passes true to limit what is applied.
        if (mode == SimbadMode::logG) commands_->ApplySimbadLogG(address);
        else commands_->ApplySimbadData(address, mode == SimbadMode::fluxesOnly);
    });
}

