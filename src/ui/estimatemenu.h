#pragma once
// The handlers of the photometric estimate items of the "Tools" menu: magnitude entry (APASS,
// SDSS, Tycho-2), the spectral-type guess, the Gaia G split, and the items of the Gaia,
// miscellaneous and white-dwarf estimate submenus. Each handler has the main window commit,
// checks what the current component must be, asks for the pasted text where the command takes
// one, runs the command and, when it changed the model, has the main window show the current
// system again. The menu table (ui/datamenus) makes the items and sets their states.
#include <QObject>

#include <string>
#include <string_view>

#include "mainhooks.h"

namespace zb {
class Prompter;
class StarList;
}  // namespace zb

class EstimateMenu final : public QObject {
    Q_OBJECT
public:
    // list, prompter and hooks must outlive this object.
    EstimateMenu(zb::StarList& list, zb::Prompter& prompter, MainWindowHooks& hooks);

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
    void WDT_GaiaAClick() { WhiteDwarfTEff(1); }
    void WD_GaiaCClick() { WhiteDwarfTEff(2); }
    void WDT_GaiaBClick() { WhiteDwarfTEff(3); }
    void WDT_GaiaDClick() { WhiteDwarfTEff(4); }

private:
    // What a handler needs of the current selection.
    enum class Need { System, Selectable, Component, Star };
    // What the frames hold goes into the model first (a command reads it and the system is
    // shown again after it); then whether the selection has what the handler needs.
    bool CommitAndHas(Need need);
    // CommitAndHas(Need::Star); on a brown dwarf the user is told so, with what the command does
    // for stars only (some of these items stay enabled for a brown dwarf).
    bool CommitAndHasStar(std::string_view forStarsOnly);
    // The trimmed answer of an input box; empty when the user gave none.
    std::string Ask(std::string_view caption, std::string_view prompt);
    void Done(bool changed);
    void WhiteDwarfTEff(int kind);

    zb::StarList& list_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
};
