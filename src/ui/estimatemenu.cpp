/*
 * Handles the Estimate menu's items against the star list's current system. Each handler first
 * commits pending edits through the hooks and checks that the proxy has what the item needs: a
 * system, a selectable system, a component or a star. It may then ask for pasted magnitudes and
 * run one zb estimate routine. It refreshes the shown system only when that routine reports a
 * change. Empty input or a missing target ends a handler without any change, as does a brown dwarf
 * where a star is needed.
 */
#include "estimatemenu.h"

#include <QApplication>

#include <string>

#include "busycursor.h"
#include "estimatecommands.h"
#include "gaiadr2base.h"
#include "newstar.h"
#include "qtext.h"
#include "starlist.h"
#include "starproxy.h"
#include "starsystem.h"
#include "df_strings.h"
#include "zb_units.h"

// The menu has no Qt parent, so its creator decides its lifetime; list, prompter and hooks are
// held by reference and must outlive it.
EstimateMenu::EstimateMenu(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks)
    : QObject(nullptr), list_(list), prompter_(prompter), hooks_(hooks) {}

bool EstimateMenu::CommitAndHas(Need need) {
    // Edits are committed before any check, so they reach the list even when the item then does
    // nothing.
    hooks_.CommitEdits();
    const zb::StarProxy& proxy = list_.Proxy();
    switch (need) {
        case Need::System:
            return proxy.System() != nullptr;
        case Need::Selectable:
            // A selectable system also needs an ID above 1; an ID of 1 or lower gives false.
            return proxy.System() != nullptr && proxy.System()->GetID() > 1;
        case Need::Component:
            return proxy.CurrentStar() != nullptr;
        case Need::Star:
            return proxy.CurrentStarAsStar() != nullptr;
    }
    // Reached only for a value outside the enum.
    return false;
}

bool EstimateMenu::CommitAndHasStar(std::string_view forStarsOnly) {
    // With a star there is no message. A component that is a brown dwarf gets one built from
    // forStarsOnly, such as "The current component is a brown dwarf. Tycho-2 magnitudes are
    // converted to B and V for stars only, so nothing was done." No component at all, or any other
    // non-star, fails silently.
    if (CommitAndHas(Need::Star)) return true;
    const zb::NewStarBase* component = list_.Proxy().CurrentStar();
    if (component != nullptr && component->IsBrownDwarf()) {
        prompter_.Inform("The current component is a brown dwarf. " + std::string(forStarsOnly) +
                         " for stars only, so nothing was done.");
    }
    return false;
}

std::string EstimateMenu::Ask(std::string_view caption, std::string_view prompt) {
    // An answer made only of spaces becomes empty, and each caller treats an empty answer as
    // nothing to do.
    return zb::Trim(prompter_.InputBox(caption, prompt, ""));
}

void EstimateMenu::Done(bool changed) {
    // The current system is shown again only when the routine reported a change; false leaves the
    // display as it is.
    if (changed) hooks_.ShowCurrentSystem();
}

void EstimateMenu::GuessSpectraMIClick() {
    if (!CommitAndHas(Need::System)) return;
    // The two lambdas set and restore Qt's override wait cursor, and the control is handed to
    // GuessSpectralType.
    zb::BusyCursorControl cursor{[] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                                 [] { QApplication::restoreOverrideCursor(); }};
    bool changed = false;
    // On failure the handler returns before Done, so the display is not refreshed even if changed
    // was set.
    if (!zb::GuessSpectralType(list_.Proxy(), prompter_, cursor, changed)) {
        prompter_.Inform("Unable to guess spectra!");
        return;
    }
    Done(changed);
}

void EstimateMenu::APASSfluxMIClick() {
    if (!CommitAndHasStar("APASS magnitudes are converted to B, V, Rc and Ic")) return;
    const std::string text =
        Ask("APASS Entry", "Enter APASS Magnitudes ([BV]g\u2032r\u2032i\u2032 , with errors)\r\ncut and pasted from VizieR below :");
    if (text.empty()) return;
    Done(zb::EnterAPASSMagnitudes(list_.Proxy(), prompter_, text));
}

void EstimateMenu::SDSSMagEntryMIClick() {
    if (!CommitAndHasStar("SDSS magnitudes are converted to B, V, Rc and Ic")) return;
    const std::string text = Ask("SDSS to Johnson-Cousins (Lupton 2005)",
                                 "Enter SDSS Magnitudes ([u] g r i z, optionally with errors),\r\nwith the values "
                                 "separated by spaces, below:");
    if (text.empty()) return;
    Done(zb::EnterSDSSMagnitudes(list_.Proxy(), prompter_, text));
}

void EstimateMenu::Tycho2MagMIClick() {
    if (!CommitAndHasStar("Tycho-2 magnitudes are converted to B and V")) return;
    const std::string text = Ask("Tycho-2 to Johnson (Mamajek+ 2002)",
                                 "Enter Tycho-2 Magnitudes (Bt Vt), with the values separated by spaces, below:");
    if (text.empty()) return;
    Done(zb::EnterTycho2Magnitudes(list_.Proxy(), prompter_, text));
}

void EstimateMenu::MagSplitG_MIClick() {
    if (!CommitAndHasStar("Combined magnitudes are split by Gaia G")) {
        // The item stays enabled without a star (the Sun, no system): it says it could not split.
        if (list_.Proxy().CurrentStar() == nullptr) prompter_.Inform("Could not split magnitudes!");
        return;
    }
    // The split is tried only when a star is current; a false result gives the same message as
    // having no component.
    if (zb::SplitGMagnitude(list_.Proxy())) {
        Done(true);
    } else {
        prompter_.Inform("Could not split magnitudes!");
    }
}

void EstimateMenu::MI_DR2_BVRIClick() {
    if (!CommitAndHas(Need::Component)) return;
    // Only a component is needed here, so a brown dwarf component is accepted, unlike the items
    // that go through CommitAndHasStar.
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kBVRIFromGaia, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_DR2_JHKClick() {
    if (!CommitAndHas(Need::Component)) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kJHKFromGaia, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_DR2_GuessVClick() {
    // This item needs a selectable system rather than a component.
    if (!CommitAndHas(Need::Selectable)) return;
    Done(zb::GuessVFromGaiaG(list_.Proxy(), prompter_));
}

void EstimateMenu::MI_GG1_AClick() {
    if (!CommitAndHas(Need::Component)) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kVRIFromGaiaG1, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_GG1_BClick() {
    if (!CommitAndHas(Need::Component)) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kVRIFromGaiaG1RP, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_GTycRIClick() {
    if (!CommitAndHasStar("Rc and Ic are estimated from Tycho-2 Vt and Gaia G")) return;
    const std::string text = Ask("Vt and G to RI", "Enter Tycho-2 Vt, and optionally Gaia DR1 G, below:");
    if (text.empty()) return;
    // The pasted text, with Vt and an optional G, goes to the command as given after trimming.
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kRIFromGaiaTycho, list_.Proxy(), prompter_, text));
}

void EstimateMenu::MI_GVtBVClick() {
    if (!CommitAndHasStar("B and V are estimated from Tycho-2 Vt and Gaia G")) return;
    const std::string text = Ask("Vt and G to BV", "Enter Tycho-2 Vt, and optionally GAIA DR1 G, below:");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kBVFromGaiaVt, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstBVUCACMIClick() {
    if (!CommitAndHasStar("V, Rc and Ic are estimated from UCAC4 magnitudes")) return;
    const std::string text = Ask("Estimate VRI from UCAC",
                                 "Enter UCAC4 magnitude to estimate V, Rc,\r\nand Ic magnitudes (also uses 2MASS JHK).");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kUCAC4, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstBVCMCMIClick() {
    if (!CommitAndHasStar("V, Rc and Ic are estimated from CMC magnitudes")) return;
    const std::string text = Ask("Estimate VRI from CMC15",
                                 "Enter the r\u2019 magnitude from the Carlsberg Meridian Catalogue 15\r\nto estimate V, "
                                 "Rc, and Ic magnitudes (also uses 2MASS J).");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kCMC, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstSMSSMIClick() {
    if (!CommitAndHasStar("V, Rc and Ic are estimated from SkyMapper magnitudes")) return;
    const std::string text = Ask("Estimate VRI from Skymapper",
                                 "Enter Skymapper g r i [z] magnitudes to estimate\r\nV, Rc, and Ic magnitudes "
                                 "(sometimes uses 2MASS J).");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kSkyMapper, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstJHKPSMIClick() {
    // Only a component is needed, so a brown dwarf component can take JHKs from Pan-STARRS.
    if (!CommitAndHas(Need::Component)) return;
    const std::string text = Ask("Estimate JHKs from Pan-STARRS",
                                 "Enter Pan-Stars rp ip zp yp magnitudes, to estimate\r\nJHKs using ip-yp, possibly "
                                 "with ip-zp or rp-yp.");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kJHKFromPanSTARRS, list_.Proxy(), prompter_, text));
}

void EstimateMenu::WhiteDwarfTEff(int kind) {
    // kind is passed on unchecked; without a component the handler does nothing and shows no
    // message.
    if (CommitAndHas(Need::Component)) Done(zb::EstimateWhiteDwarfTEff(list_.Proxy(), prompter_, kind));
}
