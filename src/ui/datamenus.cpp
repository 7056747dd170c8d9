/*
 * Builds the data menus from kRows at construction and keeps in made_ each row paired with the
 * action it produced. Build makes the four top menus from kMenus, then walks the rows in order,
 * putting a separator wherever a row's group differs from the previous row of the same menu and
 * turning rows with opens into submenus that later rows fill. Triggering an item runs its handler
 * on the shared handler providers through ConnectGuarded. Each top menu's aboutToShow calls
 * Refresh, which reads fresh facts from the session and sets that menu's item states.
 */
#include "datamenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <optional>

#include "datadialogs.h"
#include "estimatemenu.h"
#include "gaiadr2jobs.h"
#include "idfetchjobs.h"
#include "importmenus.h"
#include "lookupmenus.h"
#include "qtprompter.h"
#include "session.h"
#include "toolmenus.h"

namespace {

using Menu = DataMenus::Menu;
using enum DataMenus::Menu;
using H = DataMenuHandlers;
using Facts = zb::DataMenuFacts;
using zb::DataCommands;

// One slot per Menu enumerator: Index maps Import to 0 through WhiteDwarfTEff to 6, so arrays of
// this size are indexed directly by a menu.
constexpr std::size_t kMenuCount = 7;
std::size_t Index(Menu menu) { return static_cast<std::size_t>(menu); }

// One item's state: a field of its menu's states.
template <auto Field>
bool ImportState(const Facts& f) {
    // ImportMenuOf computes the whole import menu state from the facts and `.*Field` picks one
    // bool of it; each instantiation is a plain function that fits Row::enabled.
    return zb::ImportMenuOf(f).*Field;
}
template <auto Field>
bool ExportState(const Facts& f) {
    return zb::ExportMenuOf(f).*Field;
}
template <auto Field>
bool ToolsState(const Facts& f) {
    return zb::ToolsMenuOf(f).*Field;
}
template <auto Field>
bool PositionState(const Facts& f) {
    return zb::PositionMenuOf(f).*Field;
}

using zb::ExportMenuState;
using zb::ImportMenuState;
using zb::PositionMenuState;
using zb::ToolsMenuState;

// The restore step of the Tools handlers: the busy cursors of a command that failed go.
void ToolsBusyGone(H& h) { h.tools.HideBusyCursors(); }

// One item of the table; a row either runs a handler or opens a submenu, never both.
struct Row {
    const char* name;  // the object name
    const char* caption;
    Menu menu;
    int group;                      // a separator stands between two groups of a menu
    bool (*enabled)(const Facts&);  // null: always enabled
    void (*handler)(H&);            // null: the item opens a submenu
    void (*restore)(H&) = nullptr;  // after the handler failed; null: nothing to put back
    // When set, this row creates the QMenu for that Menu value, so every row placed in that
    // submenu must come later in the table than its opening row.
    std::optional<Menu> opens = std::nullopt;
};

// The items in their menus' order.
const Row kRows[] = {
    {"PllxImportMI", "Import Parallaxes...", Import, 0, nullptr, [](H& h) { h.imports.PllxImportMIClick(); }},
    {"ImportFrSN35MI", "Import V Rc Ic from SN 35...", Import, 0, nullptr,
     [](H& h) { h.imports.ImportFrSN35MIClick(); }},
    {"TestVizDMI", "Vizier APASS Fluxes...", Import, 1, nullptr, [](H& h) { h.lookups.TestVizDMIClick(); }},
    {"APASSwSimMI", "APASS Fluxes with Simbad...", Import, 1, nullptr, [](H& h) { h.lookups.APASSwSimMIClick(); }},
    {"Viz2MassGetMI", "VizieR 2Mass Fluxes...", Import, 1, nullptr, [](H& h) { h.lookups.Viz2MassGetMIClick(); }},
    {"GaiaMagGetMI", "Gaia DR2 Fluxes...", Import, 1, nullptr, [](H& h) { h.lookups.GaiaMagGetMIClick(); }},
    {"GetVizIDMI", "Get IDs from VizieR", Import, 1, ImportState<&ImportMenuState::getIDsFromVizieR>,
     [](H& h) { h.idFetch.GetVizIDMIClick(); }},
    {"LoadTGASCSV", "Load TGAS CSV...", Import, 2, nullptr, [](H& h) { h.imports.LoadTGASCSVClick(); }},
    {"LoadSimpleTGAS", "Load Simplified TGAS CSV...", Import, 2, ImportState<&ImportMenuState::loadSimplifiedTGAS>,
     [](H& h) { h.tools.RunCommand(&DataCommands::LoadSimplifiedTGAS); }, ToolsBusyGone},
    {"ImportTGASLeftMI", "Import Unmatchable TGAS...", Import, 2,
     ImportState<&ImportMenuState::importUnmatchableTGAS>, [](H& h) { h.tools.ImportTGASLeftMIClick(); },
     ToolsBusyGone},
    {"ImpGaiaDR2MI", "Import Gaia DR2...", Import, 3, nullptr, [](H& h) { h.gaiaDR2.ImpGaiaDR2MIClick(); }},
    {"LoadGaiaDR2CSV", "Load GaiaDR2 CSV...", Import, 3, nullptr, [](H& h) { h.gaiaDR2.LoadGaiaDR2CSVClick(); }},
    {"AddUMGaiaDR2MI", "Add Unmatched Gaia DR2...", Import, 3, ImportState<&ImportMenuState::addUnmatchedGaiaDR2>,
     [](H& h) { h.gaiaDR2.AddUMGaiaDR2MIClick(); }},
    // It matches through Gaia DR2 identifiers too.
    {"MI_NLTTMatcher", "NLTT Cross-Match...", Import, 3, ImportState<&ImportMenuState::nlttCrossMatch>,
     [](H& h) { h.tools.RunCommand(&DataCommands::NLTTCrossMatch); }, ToolsBusyGone},
    {"SimbadURLData", "Simbad Data from URL...", Import, 4, ImportState<&ImportMenuState::simbadItems>,
     [](H& h) { h.lookups.SimbadURLDataClick(); }},
    {"SimbURLCGID", "Simbad Catalogs from URL...", Import, 4, ImportState<&ImportMenuState::simbadItems>,
     [](H& h) { h.lookups.SimbURLCGIDClick(); }},
    {"SimbadDataFetch", "Download Simbad Data...", Import, 4, ImportState<&ImportMenuState::simbadItems>,
     [](H& h) { h.lookups.SimbadDataFetchClick(); }},
    {"SimbadIDFluxMI", "Download Simbad Flux/Temp Data...", Import, 4, ImportState<&ImportMenuState::simbadItems>,
     [](H& h) { h.lookups.SimbadIDFluxMIClick(); }},
    {"GetLoggMI", "Get Log g from Simbad...", Import, 4, ImportState<&ImportMenuState::simbadItems>,
     [](H& h) { h.lookups.GetLoggMIClick(); }},

    {"ExportListMI", "Export List ...", Export, 0, nullptr, [](H& h) { h.dialogs.ExportListMIClick(); }},
    {"WriteEstimatorMI", "Write Estimator Data", Export, 0, nullptr, [](H& h) { h.tools.WriteEstimatorMIClick(); },
     ToolsBusyGone},
    {"SimpleTGASCSVexp", "Simplfied TGAS CSV...", Export, 1, ExportState<&ExportMenuState::simplifiedTGAS>,
     [](H& h) { h.tools.RunCommand(&DataCommands::SaveSimplifiedTGAS); }, ToolsBusyGone},
    {"WrUnmCSVMI", "Unmatched TGAS CSV...", Export, 1, ExportState<&ExportMenuState::unmatchedTGAS>,
     [](H& h) { h.tools.RunCommand(&DataCommands::SaveUnmatchedTGAS); }, ToolsBusyGone},
    {"ExpGaiaDR2CSV", "Gaia DR2 CSV...", Export, 2, ExportState<&ExportMenuState::gaiaDR2CSV>,
     [](H& h) { h.gaiaDR2.ExpGaiaDR2CSVClick(); }},

    {"RenumberIDs1", "Renumber ID's", Tools, 0, nullptr, [](H& h) { h.tools.RunCommand(&DataCommands::RenumberIDs); },
     ToolsBusyGone},
    {"SortbyDistance1", "Sort by Distance", Tools, 0, nullptr,
     [](H& h) { h.tools.RunCommand(&DataCommands::SortByDistance); }, ToolsBusyGone},
    {"GuessSpectraMI", "Guess Spectra...", Tools, 0, nullptr, [](H& h) { h.estimates.GuessSpectraMIClick(); }},
    {"APASSfluxMI", "Enter APASS Magnitudes...", Tools, 1, ToolsState<&ToolsMenuState::apassAndTycho2Entry>,
     [](H& h) { h.estimates.APASSfluxMIClick(); }},
    {"SDSSMagEntryMI", "Enter SDSS Magnitudes...", Tools, 1, ToolsState<&ToolsMenuState::sdssEntry>,
     [](H& h) { h.estimates.SDSSMagEntryMIClick(); }},
    {"Tycho2MagMI", "Enter Tycho-2 Magnitudes...", Tools, 1, ToolsState<&ToolsMenuState::apassAndTycho2Entry>,
     [](H& h) { h.estimates.Tycho2MagMIClick(); }},
    {"MagSplitG_MI", "Split Mags using DR2 G", Tools, 1, nullptr, [](H& h) { h.estimates.MagSplitG_MIClick(); }},
    {"MI_EstUGaia", "Estimate Mags using Gaia DR2", Tools, 1, ToolsState<&ToolsMenuState::gaiaEstimates>, nullptr,
     nullptr, GaiaEstimates},
    {"MI_DR2_BVRI", "Estimate BVRI...", GaiaEstimates, 0, nullptr, [](H& h) { h.estimates.MI_DR2_BVRIClick(); }},
    {"MI_DR2_JHK", "Estimate JHKs...", GaiaEstimates, 0, nullptr, [](H& h) { h.estimates.MI_DR2_JHKClick(); }},
    {"MI_DR2_GuessV", "Guess V using absolute G...", GaiaEstimates, 0, nullptr,
     [](H& h) { h.estimates.MI_DR2_GuessVClick(); }},
    {"MI_GG1_A", "Estimate VRI using G and G1...", GaiaEstimates, 0, nullptr,
     [](H& h) { h.estimates.MI_GG1_AClick(); }},
    {"MI_GG1_B", "Estimate VRI using G,RP, and G1...", GaiaEstimates, 0, nullptr,
     [](H& h) { h.estimates.MI_GG1_BClick(); }},
    {"MI_GTycRI", "Estimate RI using G and Tycho...", GaiaEstimates, 0, nullptr,
     [](H& h) { h.estimates.MI_GTycRIClick(); }},
    {"MI_GVtBV", "Estimate BV using G and Vt...", GaiaEstimates, 0, nullptr,
     [](H& h) { h.estimates.MI_GVtBVClick(); }},
    {"FluxEstSubMenu", "Estimate Magnitudes Misc...", Tools, 1, ToolsState<&ToolsMenuState::miscEstimates>, nullptr,
     nullptr, MiscEstimates},
    {"EstBVUCACMI", "Estimate VRI using UCAC...", MiscEstimates, 0, nullptr,
     [](H& h) { h.estimates.EstBVUCACMIClick(); }},
    {"EstBVCMCMI", "Estimate VRI using CMC r\u2019...", MiscEstimates, 0, nullptr,
     [](H& h) { h.estimates.EstBVCMCMIClick(); }},
    {"EstSMSSMI", "Estimate VRI using Skymapper...", MiscEstimates, 0, nullptr,
     [](H& h) { h.estimates.EstSMSSMIClick(); }},
    {"EstJHKPSMI", "Estimate JHK with PanSTARRS...", MiscEstimates, 0, nullptr,
     [](H& h) { h.estimates.EstJHKPSMIClick(); }},
    {"EstWDTeff", "Estimate WD TEff...", Tools, 1, nullptr, nullptr, nullptr, WhiteDwarfTEff},
    {"WDT_GaiaA", "Use BP-RP", WhiteDwarfTEff, 0, nullptr, [](H& h) { h.estimates.WDT_GaiaAClick(); }},
    {"WD_GaiaC", "Use G-RP", WhiteDwarfTEff, 0, nullptr, [](H& h) { h.estimates.WD_GaiaCClick(); }},
    {"WDT_GaiaB", "Use G-G1", WhiteDwarfTEff, 0, nullptr, [](H& h) { h.estimates.WDT_GaiaBClick(); }},
    {"WDT_GaiaD", "Use BP-G", WhiteDwarfTEff, 0, nullptr, [](H& h) { h.estimates.WDT_GaiaDClick(); }},
    {"FindbyName1", "Find by Name/Catalog ...", Tools, 2, nullptr,
     [](H& h) { h.tools.RunCommand(&DataCommands::FindByName); }, ToolsBusyGone},
    {"FindIDMI", "Find by ID...", Tools, 2, nullptr, [](H& h) { h.tools.RunCommand(&DataCommands::FindByID); },
     ToolsBusyGone},
    {"RenameCatalogs1", "Rename Catalogs...", Tools, 2, nullptr,
     [](H& h) { h.tools.RunCommand(&DataCommands::RenameCatalogs); }, ToolsBusyGone},
    {"CatDupesScanMI", "Look for Duplicate IDs...", Tools, 2, nullptr, [](H& h) { h.dialogs.CatDupesScanMIClick(); }},
    {"MI_AddVizForAll", "Add IDs from VizieR...", Tools, 2, ToolsState<&ToolsMenuState::addIDsFromVizieR>,
     [](H& h) { h.idFetch.MI_AddVizForAllClick(); }},
    {"SimbadLocLook", "Simbad Location Browser Lookup...", Tools, 3,
     ToolsState<&ToolsMenuState::simbadBrowserLookups>,
     [](H& h) { h.tools.RunCommand(&DataCommands::SimbadLocationLookup); }, ToolsBusyGone},
    {"SimbadIDLook", "Simbad ID Browser Lookup...", Tools, 3, ToolsState<&ToolsMenuState::simbadBrowserLookups>,
     [](H& h) { h.tools.RunCommand(&DataCommands::SimbadIDLookup); }, ToolsBusyGone},
    {"StopVizIDMI", "Stop IDs from VizieR", Tools, 4, ToolsState<&ToolsMenuState::stopIDsFromVizieR>,
     [](H& h) { h.idFetch.StopVizIDMIClick(); }},

    {"MI_FindConst", "Find Constellation...", Position, 0, PositionState<&PositionMenuState::entries>,
     [](H& h) { h.tools.RunCommand(&DataCommands::FindConstellation); }, ToolsBusyGone},
    {"MI_EnterParallax", "Enter Parallax...", Position, 0, PositionState<&PositionMenuState::entries>,
     [](H& h) { h.tools.RunCommand(&DataCommands::EnterParallax); }, ToolsBusyGone},
    {"MI_SwapParallax", "Swap Parallax...", Position, 0, PositionState<&PositionMenuState::swapParallax>,
     [](H& h) { h.lookups.MI_SwapParallaxClick(); }},
    {"MI_EnterPM", "Enter Proper Motion...", Position, 0, PositionState<&PositionMenuState::entries>,
     [](H& h) { h.tools.RunCommand(&DataCommands::EnterProperMotion); }, ToolsBusyGone},
    {"MI_ThetaRho", "Set Position from Separation...", Position, 0,
     PositionState<&PositionMenuState::setFromSeparation>, [](H& h) { h.lookups.MI_ThetaRhoClick(); }},
    {"MI_PosPMMatch", "Look for CPM Pairs...", Position, 1, nullptr, [](H& h) { h.dialogs.MI_PosPMMatchClick(); }},
    {"MI_TGAS_MID", "Match with TGAS using ID...", Position, 2, PositionState<&PositionMenuState::tgasMatches>,
     [](H& h) { h.lookups.MI_TGAS_MIDClick(); }},
    {"MI_TGAS_ML", "Math with TGAS using Location...", Position, 2, PositionState<&PositionMenuState::tgasMatches>,
     [](H& h) { h.lookups.MI_TGAS_MLClick(); }},
    {"MI_TGAS_SM", "Match non-primary using TGAS...", Position, 2, PositionState<&PositionMenuState::tgasMatches>,
     [](H& h) { h.lookups.MI_TGAS_SMClick(); }},
    {"MI_BulkMatchTGAS", "Match to TGAS for unmatched...", Position, 2,
     PositionState<&PositionMenuState::bulkTGASMatch>, [](H& h) { h.tools.MI_BulkMatchTGASClick(); },
     ToolsBusyGone},
    {"MI_FindDR2Match", "Find Gaia DR2 Match", Position, 3, PositionState<&PositionMenuState::gaiaDR2Matches>,
     [](H& h) { h.lookups.MI_FindDR2MatchClick(); }},
    {"MI_StartGaiaMatching", "Start Gaia Matching...", Position, 3, PositionState<&PositionMenuState::gaiaDR2Matches>,
     [](H& h) { h.gaiaDR2.MI_StartGaiaMatchingClick(); }},
};

// Only the four top menus are listed here; the three submenus come from rows with opens.
struct TopMenu {
    Menu menu;
    const char* name;
    const char* caption;
};
// Build inserts them in this order, which is the order they appear in the bar.
const TopMenu kMenus[] = {
    {Import, "Import1", "Import"}, {Export, "Export1", "Export"}, {Tools, "ools1", "Tools"}, {Position, "PosMenu", "Position"}};

}  // namespace

// row points into the static kRows table, so the pointer stays valid for the object's whole life.
struct DataMenus::Made {
    const Row* row;
    QAction* action;
};

DataMenus::DataMenus(QMenuBar* bar, QAction* before, const zb::Session& session, zb::Prompter& prompter,
                     DataMenuHandlers handlers)
    : session_(session), prompter_(prompter), handlers_(handlers) {
    // The menus and items exist as soon as construction returns, so Item can be used right away.
    Build(bar, before);
}

zb::DataMenuFacts DataMenus::Facts() const {
    // Recomputed on every call, so the states always reflect the session's list, TGAS, Gaia DR2
    // data and jobs at the moment a menu opens.
    return zb::DataMenuFactsOf(session_.List().Proxy(), session_.TGAS(), session_.GaiaDR2().get(),
                               zb::DataMenuJobsOf(session_.Jobs()));
}

DataMenus::~DataMenus() = default;

void DataMenus::Build(QMenuBar* bar, QAction* before) {
    // All slots start null; the four top slots are filled by the first loop and the submenu slots
    // as their opening rows are reached.
    std::array<QMenu*, kMenuCount> menus{};
    for (const TopMenu& top : kMenus) {
        auto* menu = new QMenu(QString::fromUtf8(top.caption), bar);
        menu->setObjectName(QString::fromLatin1(top.name));
        // Each menu is inserted just before the same action, so each lands after the one inserted
        // before it: Import, Export, Tools, Position, then `before`.
        if (before != nullptr) bar->insertMenu(before, menu);
        else bar->addMenu(menu);
        menus[Index(top.menu)] = menu;
        // Only the four top menus are connected, so opening a submenu never calls Refresh; the
        // submenu actions themselves are enabled when their parent menu opens.
        ConnectGuarded(prompter_, menu, &QMenu::aboutToShow, this, [this, which = top.menu] { Refresh(which); });
    }
    ImportMenu = menus[Index(Import)];
    ExportMenu = menus[Index(Export)];
    ToolsMenu = menus[Index(Tools)];
    PositionMenu = menus[Index(Position)];

    // -1 marks a menu with no item yet, so no menu starts with a separator.
    std::array<int, kMenuCount> lastGroup;
    lastGroup.fill(-1);
    for (const Row& row : kRows) {
        QMenu* in = menus[Index(row.menu)];
        int& last = lastGroup[Index(row.menu)];
        // Groups are compared only with the previous row of the same menu. For example, Import
        // goes from PllxImportMI (0) to TestVizDMI (1), so a separator comes between them; in
        // Tools, MI_EstUGaia (1) is followed by the GaiaEstimates rows and then FluxEstSubMenu
        // (1), and since Tools' last group is still 1, no separator appears there.
        if (last >= 0 && last != row.group) in->addSeparator();
        last = row.group;
        const QString caption = QString::fromUtf8(row.caption);
        QAction* action = nullptr;
        // A submenu row connects no handler; its action is still recorded, so its enabled function
        // applies to the action that opens the submenu.
        if (row.opens) {
            QMenu* submenu = in->addMenu(caption);
            submenu->setObjectName(QString::fromLatin1(row.name));
            // Later rows whose menu is this value are added to the new submenu.
            menus[Index(*row.opens)] = submenu;
            action = submenu->menuAction();
        } else {
            action = in->addAction(caption);
            action->setObjectName(QString::fromLatin1(row.name));
            // The first callable runs the row's handler on the shared providers; the second runs
            // the row's restore step, which the table describes as what follows a failed handler,
            // and does nothing for rows that have none.
            ConnectGuarded(
                prompter_, action, &QAction::triggered, this, [this, handler = row.handler] { handler(handlers_); },
                [this, restore = row.restore] {
                    if (restore != nullptr) restore(handlers_);
                });
        }
        // Recorded in table order, submenu actions included, so Item can find submenus and Refresh
        // can enable them.
        made_.push_back({&row, action});
    }
}

// Linear search over the recorded rows; it returns the first row whose name matches exactly.
QAction* DataMenus::Item(std::string_view name) const {
    for (const Made& made : made_) {
        if (name == made.row->name) return made.action;
    }
    return nullptr;
}

void DataMenus::Refresh(Menu menu) {
    // Facts are computed once per opening and shared by all rows of that menu.
    const zb::DataMenuFacts facts = Facts();
    for (const Made& made : made_) {
        // Rows with a null enabled function are never touched and keep the default enabled state
        // of a new QAction. Rows in submenus are never matched, because Refresh only receives the
        // four top menus.
        if (made.row->menu == menu && made.row->enabled != nullptr) made.action->setEnabled(made.row->enabled(facts));
    }
}
