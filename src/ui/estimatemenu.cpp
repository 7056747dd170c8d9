#include "estimatemenu.h"

#include <QAction>
#include <QMenu>

#include <string>

#include "busycursor.h"
#include "estimatecommands.h"
#include "gaiadr2base.h"
#include "newstar.h"
#include "qtext.h"
#include "qtprompter.h"
#include "starlist.h"
#include "starproxy.h"
#include "starsystem.h"
#include "df_strings.h"
#include "zb_units.h"

EstimateMenu::EstimateMenu(QMenu* tools, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks,
                           QObject* parent)
    : QObject(parent), list_(list), prompter_(prompter), hooks_(hooks) {
    GuessSpectraMI = AddItem(tools, "GuessSpectraMI", "Guess Spectra...", &EstimateMenu::GuessSpectraMIClick);
    tools->addSeparator();
    APASSfluxMI = AddItem(tools, "APASSfluxMI", "Enter APASS Magnitudes...", &EstimateMenu::APASSfluxMIClick);
    SDSSMagEntryMI = AddItem(tools, "SDSSMagEntryMI", "Enter SDSS Magnitudes...", &EstimateMenu::SDSSMagEntryMIClick);
    Tycho2MagMI = AddItem(tools, "Tycho2MagMI", "Enter Tycho-2 Magnitudes...", &EstimateMenu::Tycho2MagMIClick);
    MagSplitG_MI = AddItem(tools, "MagSplitG_MI", "Split Mags using DR2 G", &EstimateMenu::MagSplitG_MIClick);

    MI_EstUGaia = AddSubmenu(tools, "MI_EstUGaia", "Estimate Mags using Gaia DR2");
    MI_DR2_BVRI = AddItem(MI_EstUGaia, "MI_DR2_BVRI", "Estimate BVRI...", &EstimateMenu::MI_DR2_BVRIClick);
    MI_DR2_JHK = AddItem(MI_EstUGaia, "MI_DR2_JHK", "Estimate JHKs...", &EstimateMenu::MI_DR2_JHKClick);
    MI_DR2_GuessV = AddItem(MI_EstUGaia, "MI_DR2_GuessV", "Guess V using absolute G...", &EstimateMenu::MI_DR2_GuessVClick);
    MI_GG1_A = AddItem(MI_EstUGaia, "MI_GG1_A", "Estimate VRI using G and G1...", &EstimateMenu::MI_GG1_AClick);
    MI_GG1_B = AddItem(MI_EstUGaia, "MI_GG1_B", "Estimate VRI using G,RP, and G1...", &EstimateMenu::MI_GG1_BClick);
    MI_GTycRI = AddItem(MI_EstUGaia, "MI_GTycRI", "Estimate RI using G and Tycho...", &EstimateMenu::MI_GTycRIClick);
    MI_GVtBV = AddItem(MI_EstUGaia, "MI_GVtBV", "Estimate BV using G and Vt...", &EstimateMenu::MI_GVtBVClick);

    FluxEstSubMenu = AddSubmenu(tools, "FluxEstSubMenu", "Estimate Magnitudes Misc...");
    EstBVUCACMI = AddItem(FluxEstSubMenu, "EstBVUCACMI", "Estimate VRI using UCAC...", &EstimateMenu::EstBVUCACMIClick);
    EstBVCMCMI = AddItem(FluxEstSubMenu, "EstBVCMCMI", "Estimate VRI using CMC r\u2019...", &EstimateMenu::EstBVCMCMIClick);
    EstSMSSMI = AddItem(FluxEstSubMenu, "EstSMSSMI", "Estimate VRI using Skymapper...", &EstimateMenu::EstSMSSMIClick);
    EstJHKPSMI = AddItem(FluxEstSubMenu, "EstJHKPSMI", "Estimate JHK with PanSTARRS...", &EstimateMenu::EstJHKPSMIClick);

    EstWDTeff = AddSubmenu(tools, "EstWDTeff", "Estimate WD TEff...");
    WDT_GaiaA = AddItem(EstWDTeff, "WDT_GaiaA", "Use BP-RP", &EstimateMenu::WDT_GaiaAClick);
    WD_GaiaC = AddItem(EstWDTeff, "WD_GaiaC", "Use G-RP", &EstimateMenu::WD_GaiaCClick);
    WDT_GaiaB = AddItem(EstWDTeff, "WDT_GaiaB", "Use G-G1", &EstimateMenu::WDT_GaiaBClick);
    WDT_GaiaD = AddItem(EstWDTeff, "WDT_GaiaD", "Use BP-G", &EstimateMenu::WDT_GaiaDClick);
    tools->addSeparator();

}

QAction* EstimateMenu::AddItem(QMenu* menu, const char* name, const char* caption, void (EstimateMenu::*handler)()) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    // What the frames hold goes into the model first: a command reads it and the system is
    // shown again after the command.
    connect(action, &QAction::triggered, this, [this, handler] {
        RunGuarded(prompter_, [this, handler] {
            hooks_.CommitEdits();
            (this->*handler)();
        });
    });
    return action;
}

QMenu* EstimateMenu::AddSubmenu(QMenu* menu, const char* name, const char* caption) {
    QMenu* sub = menu->addMenu(QString::fromUtf8(caption));
    sub->setObjectName(QString::fromLatin1(name));
    return sub;
}

bool EstimateMenu::Selectable() const {
    const zb::StarSystem* system = list_.Proxy().System();
    return system != nullptr && system->GetID() > 1;
}

bool EstimateMenu::HasStar() const { return list_.Proxy().CurrentStarAsStar() != nullptr; }
bool EstimateMenu::HasComponent() const { return list_.Proxy().CurrentStar() != nullptr; }

std::string EstimateMenu::Ask(std::string_view caption, std::string_view prompt) {
    return zb::Trim(prompter_.InputBox(caption, prompt, ""));
}

void EstimateMenu::Done(bool changed) {
    if (changed) hooks_.ShowCurrentSystem();
}

void EstimateMenu::GuessSpectraMIClick() {
    if (!list_.Proxy().System()) return;
    zb::BusyCursorControl cursor{[] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                                 [] { QApplication::restoreOverrideCursor(); }};
    bool changed = false;
    if (!zb::GuessSpectralType(list_.Proxy(), prompter_, cursor, changed)) {
        prompter_.Inform("Unable to guess spectra!");
        return;
    }
    Done(changed);
}

void EstimateMenu::APASSfluxMIClick() {
    if (!HasStar()) return;
    const std::string text =
        Ask("APASS Entry", "Enter APASS Magnitudes ([BV]g\u2032r\u2032i\u2032 , with errors)\r\ncut and pasted from VizieR below :");
    if (text.empty()) return;
    Done(zb::EnterAPASSMagnitudes(list_.Proxy(), prompter_, text));
}

void EstimateMenu::SDSSMagEntryMIClick() {
    if (!HasStar()) return;
    const std::string text = Ask("SDSS to Johnson-Cousins (Lupton 2005)",
                                 "Enter SDSS Magnitudes ([u] g r i z, optionally with errors),\r\nwith the values "
                                 "separated by spaces, below:");
    if (text.empty()) return;
    Done(zb::EnterSDSSMagnitudes(list_.Proxy(), prompter_, text));
}

void EstimateMenu::Tycho2MagMIClick() {
    if (!HasStar()) return;
    const std::string text = Ask("Tycho-2 to Johnson (Mamajek+ 2002)",
                                 "Enter Tycho-2 Magnitudes (Bt Vt), with the values separated by spaces, below:");
    if (text.empty()) return;
    Done(zb::EnterTycho2Magnitudes(list_.Proxy(), prompter_, text));
}

void EstimateMenu::MagSplitG_MIClick() {
    if (!HasStar()) return;
    if (zb::SplitGMagnitude(list_.Proxy())) {
        Done(true);
    } else {
        prompter_.Inform("Could not split magnitudes!");
    }
}

void EstimateMenu::MI_DR2_BVRIClick() {
    if (!HasComponent()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kBVRIFromGaia, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_DR2_JHKClick() {
    if (!HasComponent()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kJHKFromGaia, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_DR2_GuessVClick() {
    if (!Selectable()) return;
    Done(zb::GuessVFromGaiaG(list_.Proxy(), prompter_));
}

void EstimateMenu::MI_GG1_AClick() {
    if (!HasComponent()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kVRIFromGaiaG1, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_GG1_BClick() {
    if (!HasComponent()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kVRIFromGaiaG1RP, list_.Proxy(), prompter_));
}

void EstimateMenu::MI_GTycRIClick() {
    if (!HasStar()) return;
    const std::string text = Ask("Vt and G to RI", "Enter Tycho-2 Vt, and optionally Gaia DR1 G, below:");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kRIFromGaiaTycho, list_.Proxy(), prompter_, text));
}

void EstimateMenu::MI_GVtBVClick() {
    if (!HasStar()) return;
    const std::string text = Ask("Vt and G to BV", "Enter Tycho-2 Vt, and optionally GAIA DR1 G, below:");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kBVFromGaiaVt, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstBVUCACMIClick() {
    if (!HasStar()) return;
    const std::string text = Ask("Estimate VRI from UCAC",
                                 "Enter UCAC4 magnitude to estimate V, Rc,\r\nand Ic magnitudes (also uses 2MASS JHK).");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kUCAC4, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstBVCMCMIClick() {
    if (!HasStar()) return;
    const std::string text = Ask("Estimate VRI from CMC15",
                                 "Enter the r\u2019 magnitude from the Carlsberg Meridian Catalogue 15\r\nto estimate V, "
                                 "Rc, and Ic magnitudes (also uses 2MASS J).");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kCMC, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstSMSSMIClick() {
    if (!HasStar()) return;
    const std::string text = Ask("Estimate VRI from Skymapper",
                                 "Enter Skymapper g r i [z] magnitudes to estimate\r\nV, Rc, and Ic magnitudes "
                                 "(sometimes uses 2MASS J).");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kSkyMapper, list_.Proxy(), prompter_, text));
}

void EstimateMenu::EstJHKPSMIClick() {
    if (!HasComponent()) return;
    const std::string text = Ask("Estimate JHKs from Pan-STARRS",
                                 "Enter Pan-Stars rp ip zp yp magnitudes, to estimate\r\nJHKs using ip-yp, possibly "
                                 "with ip-zp or rp-yp.");
    if (text.empty()) return;
    Done(zb::RunEstimateCommand(zb::EstimateCommand::kJHKFromPanSTARRS, list_.Proxy(), prompter_, text));
}

void EstimateMenu::WDT_GaiaAClick() {
    if (HasComponent()) Done(zb::EstimateWhiteDwarfTEff(list_.Proxy(), prompter_, 1));
}
void EstimateMenu::WD_GaiaCClick() {
    if (HasComponent()) Done(zb::EstimateWhiteDwarfTEff(list_.Proxy(), prompter_, 2));
}
void EstimateMenu::WDT_GaiaBClick() {
    if (HasComponent()) Done(zb::EstimateWhiteDwarfTEff(list_.Proxy(), prompter_, 3));
}
void EstimateMenu::WDT_GaiaDClick() {
    if (HasComponent()) Done(zb::EstimateWhiteDwarfTEff(list_.Proxy(), prompter_, 4));
}
