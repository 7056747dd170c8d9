#pragma once
// The photometric estimate items of the "Tools" menu: magnitude entry (APASS, SDSS, Tycho-2),
// the spectral-type guess, the Gaia G split, and the submenus of Gaia, miscellaneous and
// white-dwarf estimates. Each handler has the main window commit, checks what the current
// component must be, asks for the pasted text where the command takes one, runs the command and,
// when it changed the model, has the main window show the current system again. The Tools menu's opener (ui/toolmenus)
// sets their enabled states.
#include <QObject>

#include <string_view>

#include "mainhooks.h"

class QAction;
class QMenu;

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class EstimateMenu final : public QObject {
    Q_OBJECT
public:
    // Adds the items to tools (owned by the caller). list, prompter and hooks must outlive
    // this object; the caller owns it.
    EstimateMenu(QMenu* tools, zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks,
                 QObject* parent = nullptr);

    QAction* GuessSpectraMI;
    QAction* APASSfluxMI;
    QAction* SDSSMagEntryMI;
    QAction* Tycho2MagMI;
    QAction* MagSplitG_MI;
    QMenu* MI_EstUGaia;
    QAction* MI_DR2_BVRI;
    QAction* MI_DR2_JHK;
    QAction* MI_DR2_GuessV;
    QAction* MI_GG1_A;
    QAction* MI_GG1_B;
    QAction* MI_GTycRI;
    QAction* MI_GVtBV;
    QMenu* FluxEstSubMenu;
    QAction* EstBVUCACMI;
    QAction* EstBVCMCMI;
    QAction* EstSMSSMI;
    QAction* EstJHKPSMI;
    QMenu* EstWDTeff;
    QAction* WDT_GaiaA;
    QAction* WD_GaiaC;
    QAction* WDT_GaiaB;
    QAction* WDT_GaiaD;

private:
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (EstimateMenu::*handler)());
    QMenu* AddSubmenu(QMenu* menu, const char* name, const char* caption);
    bool Selectable() const;
    bool HasStar() const;
    bool HasComponent() const;
    // The trimmed answer of an input box; empty when the user gave none.
    std::string Ask(std::string_view caption, std::string_view prompt);
    void Done(bool changed);

    void GuessSpectraMIClick();
    void APASSfluxMIClick();
    void SDSSMagEntryMIClick();
    void Tycho2MagMIClick();
    void MagSplitG_MIClick();
    void MI_DR2_BVRIClick();
    void MI_DR2_JHKClick();
    void MI_DR2_GuessVClick();
    void MI_GG1_AClick();
    void MI_GG1_BClick();
    void MI_GTycRIClick();
    void MI_GVtBVClick();
    void EstBVUCACMIClick();
    void EstBVCMCMIClick();
    void EstSMSSMIClick();
    void EstJHKPSMIClick();
    void WDT_GaiaAClick();
    void WD_GaiaCClick();
    void WDT_GaiaBClick();
    void WDT_GaiaDClick();

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
};
