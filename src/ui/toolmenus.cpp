#include "toolmenus.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <map>
#include <string_view>

#include "boundary.h"
#include "busycursor.h"
#include "fetchrunner.h"
#include "starmake.h"
#include "lookupcommands.h"
#include "mainhooks.h"
#include "nameindex.h"
#include "qtprompter.h"
#include "session.h"
#include "starlist.h"
#include "starproxy.h"
#include "tgas.h"
#include "uiservices.h"

namespace {

QAction* Item(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

// The menus' items by name in their order; "-" is a separator (kept only between items).
const std::vector<std::string_view> kImportLayout = {
    "PllxImportMI",  "ImportFrSN35MI", "-",           "TestVizDMI",     "APASSwSimMI",      "Viz2MassGetMI",
    "GaiaMagGetMI",  "GetVizIDMI",     "-",           "LoadTGASCSV",    "LoadSimpleTGAS",   "ImportTGASLeftMI",
    "-",             "ImpGaiaDR2MI",   "LoadGaiaDR2CSV", "AddUMGaiaDR2MI", "MI_NLTTMatcher", "-",
    "SimbadURLData", "SimbURLCGID",    "SimbadDataFetch", "SimbadIDFluxMI", "GetLoggMI"};
const std::vector<std::string_view> kExportLayout = {"ExportListMI", "WriteEstimatorMI", "-", "SimpleTGASCSVexp",
                                                     "WrUnmCSVMI",   "-",                "ExpGaiaDR2CSV"};
const std::vector<std::string_view> kToolsLayout = {
    "RenumberIDs1", "SortbyDistance1", "GuessSpectraMI",  "-",              "APASSfluxMI",     "SDSSMagEntryMI",
    "Tycho2MagMI",  "MagSplitG_MI",    "MI_EstUGaia",     "FluxEstSubMenu", "EstWDTeff",       "-",
    "FindbyName1",  "FindIDMI",        "RenameCatalogs1", "CatDupesScanMI", "MI_AddVizForAll", "-",
    "SimbadLocLook", "SimbadIDLook"};
const std::vector<std::string_view> kPositionLayout = {
    "MI_FindConst", "MI_EnterParallax", "MI_SwapParallax", "MI_EnterPM",       "MI_ThetaRho",
    "-",            "MI_PosPMMatch",    "-",               "MI_TGAS_MID",      "MI_TGAS_ML",
    "MI_TGAS_SM",   "MI_BulkMatchTGAS", "-",               "MI_FindDR2Match",  "MI_StartGaiaMatching"};

QString NameOf(const QAction* action) {
    return action->menu() != nullptr ? action->menu()->objectName() : action->objectName();
}

void ArrangeMenu(QMenu* menu, const std::vector<std::string_view>& layout) {
    std::map<QString, QAction*> byName;
    QList<QAction*> others;
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        if (action->isSeparator()) {
            if (action->parent() == menu) action->deleteLater();
            continue;
        }
        byName.emplace(NameOf(action), action);
    }
    bool separator = false;
    bool any = false;
    for (std::string_view name : layout) {
        if (name == "-") {
            separator = any;
            continue;
        }
        const auto found = byName.find(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        if (found == byName.end()) continue;
        if (separator) menu->addSeparator();
        separator = false;
        menu->addAction(found->second);
        byName.erase(found);
        any = true;
    }
    if (!byName.empty() && any) menu->addSeparator();
    for (const auto& [name, action] : byName) menu->addAction(action);
}

// Sets the item of that name, if the menu holds it.
void Enable(QMenu* menu, const char* name, bool on) {
    for (QAction* action : menu->actions()) {
        if (NameOf(action) == QLatin1String(name)) action->setEnabled(on);
    }
}

}  // namespace

// The rows of a bulk TGAS match: taken when it starts, so that nothing else moves its place.
struct ToolMenus::BulkMatch {
    std::vector<zb::TGASData*> rows;
    std::size_t next = 0;
    QPointer<QProgressDialog> progress;
    QTimer* timer = nullptr;
    // One name search per row: built at the first step, kept in step with the list.
    std::unique_ptr<zb::SystemNameIndex> names;
};

ToolMenus::ToolMenus(QMenu* importMenu, QMenu* exportMenu, QMenu* toolsMenu, QMenu* positionMenu,
                     zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks,
                     zb::LookupCommands& lookups, zb::LookupFetcher& fetcher, const zb::SimbadSettings& simbad,
                     BrowserService& browser, QWidget* owner)
    : QObject(nullptr),
      import_(importMenu),
      export_(exportMenu),
      tools_(toolsMenu),
      position_(positionMenu),
      session_(session),
      prompter_(prompter),
      hooks_(hooks),
      lookups_(lookups),
      owner_(owner),
      commands_(session.List(), session.TGAS(), prompter, simbad, hooks),
      fetcher_(fetcher),
      simbad_(simbad) {
    commands_.steps.busy = [this](bool on) {
        if (on) {
            busy_.Show();
        } else {
            busy_.Hide();
        }
    };
    commands_.steps.openInBrowser = [this, &browser](const std::string& url) {
        if (!browser.Open(url)) prompter_.Inform("Unable to open the browser for " + url);
    };

    LoadSimpleTGAS = Item(importMenu, "LoadSimpleTGAS", "Load Simplified TGAS CSV...");
    ImportTGASLeftMI = Item(importMenu, "ImportTGASLeftMI", "Import Unmatchable TGAS...");
    MI_NLTTMatcher = Item(importMenu, "MI_NLTTMatcher", "NLTT Cross-Match...");
    WriteEstimatorMI = Item(exportMenu, "WriteEstimatorMI", "Write Estimator Data");
    SimpleTGASCSVexp = Item(exportMenu, "SimpleTGASCSVexp", "Simplfied TGAS CSV...");
    WrUnmCSVMI = Item(exportMenu, "WrUnmCSVMI", "Unmatched TGAS CSV...");
    RenumberIDs1 = Item(toolsMenu, "RenumberIDs1", "Renumber ID's");
    SortbyDistance1 = Item(toolsMenu, "SortbyDistance1", "Sort by Distance");
    FindbyName1 = Item(toolsMenu, "FindbyName1", "Find by Name/Catalog ...");
    FindIDMI = Item(toolsMenu, "FindIDMI", "Find by ID...");
    RenameCatalogs1 = Item(toolsMenu, "RenameCatalogs1", "Rename Catalogs...");
    SimbadLocLook = Item(toolsMenu, "SimbadLocLook", "Simbad Location Browser Lookup...");
    SimbadIDLook = Item(toolsMenu, "SimbadIDLook", "Simbad ID Browser Lookup...");
    MI_FindConst = Item(positionMenu, "MI_FindConst", "Find Constellation...");
    MI_EnterParallax = Item(positionMenu, "MI_EnterParallax", "Enter Parallax...");
    MI_EnterPM = Item(positionMenu, "MI_EnterPM", "Enter Proper Motion...");
    MI_BulkMatchTGAS = Item(positionMenu, "MI_BulkMatchTGAS", "Match to TGAS for unmatched...");

    const auto on = [this](QAction* item, void (zb::DataCommands::*command)()) {
        connect(item, &QAction::triggered, this, [this, command] { Guarded([&] { (commands_.*command)(); }); });
    };
    on(LoadSimpleTGAS, &zb::DataCommands::LoadSimplifiedTGAS);
    on(MI_NLTTMatcher, &zb::DataCommands::NLTTCrossMatch);
    on(SimpleTGASCSVexp, &zb::DataCommands::SaveSimplifiedTGAS);
    on(WrUnmCSVMI, &zb::DataCommands::SaveUnmatchedTGAS);
    on(RenumberIDs1, &zb::DataCommands::RenumberIDs);
    on(SortbyDistance1, &zb::DataCommands::SortByDistance);
    on(FindbyName1, &zb::DataCommands::FindByName);
    on(FindIDMI, &zb::DataCommands::FindByID);
    on(RenameCatalogs1, &zb::DataCommands::RenameCatalogs);
    on(SimbadLocLook, &zb::DataCommands::SimbadLocationLookup);
    on(SimbadIDLook, &zb::DataCommands::SimbadIDLookup);
    on(MI_FindConst, &zb::DataCommands::FindConstellation);
    on(MI_EnterParallax, &zb::DataCommands::EnterParallax);
    on(MI_EnterPM, &zb::DataCommands::EnterProperMotion);
    connect(WriteEstimatorMI, &QAction::triggered, this,
            [this] { Guarded([&] { commands_.WriteEstimatorData(QDir::currentPath().toStdString()); }); });
    connect(ImportTGASLeftMI, &QAction::triggered, this, [this] { Guarded([&] { ImportTGASLeftMIClick(); }); });
    connect(MI_BulkMatchTGAS, &QAction::triggered, this, [this] { Guarded([&] { MI_BulkMatchTGASClick(); }); });

    connect(importMenu, &QMenu::aboutToShow, this, [this] { Guarded([&] { Import1Click(); }); });
    connect(exportMenu, &QMenu::aboutToShow, this, [this] { Guarded([&] { Export1Click(); }); });
    connect(toolsMenu, &QMenu::aboutToShow, this, [this] { Guarded([&] { ools1Click(); }); });
    connect(positionMenu, &QMenu::aboutToShow, this, [this] { Guarded([&] { PosMenuClick(); }); });
}

ToolMenus::~ToolMenus() {
    if (bulk_ && bulk_->progress) delete bulk_->progress.data();
}

void ToolMenus::Arrange() {
    ArrangeMenu(import_, kImportLayout);
    ArrangeMenu(export_, kExportLayout);
    ArrangeMenu(tools_, kToolsLayout);
    ArrangeMenu(position_, kPositionLayout);
}

void ToolMenus::Guarded(const std::function<void()>& action) {
    RunGuarded(prompter_, action, [this] { busy_.HideAll(); });
}

zb::DataMenuFacts ToolMenus::Facts() const {
    const bool busy = bulk_ != nullptr || TGASImportRunning();
    return zb::DataMenuFactsOf(session_.List().Proxy(), session_.TGAS(), session_.GaiaDR2().get(), busy,
                               tgasLoading && tgasLoading());
}

void ToolMenus::Import1Click() {
    const zb::ImportMenuState s = zb::ImportMenuOf(Facts());
    Enable(import_, "AddUMGaiaDR2MI", s.addUnmatchedGaiaDR2);
    for (const char* name : {"SimbadURLData", "SimbURLCGID", "SimbadDataFetch", "SimbadIDFluxMI", "GetLoggMI"}) {
        Enable(import_, name, s.simbadItems);
    }
    Enable(import_, "LoadSimpleTGAS", s.loadSimplifiedTGAS);
    Enable(import_, "ImportTGASLeftMI", s.importUnmatchableTGAS);
    Enable(import_, "MI_NLTTMatcher", s.nlttCrossMatch);
}

void ToolMenus::Export1Click() {
    const zb::ExportMenuState s = zb::ExportMenuOf(Facts());
    Enable(export_, "SimpleTGASCSVexp", s.simplifiedTGAS);
    Enable(export_, "WrUnmCSVMI", s.unmatchedTGAS);
    Enable(export_, "ExpGaiaDR2CSV", s.gaiaDR2CSV);
}

void ToolMenus::ools1Click() {
    const zb::ToolsMenuState s = zb::ToolsMenuOf(Facts());
    Enable(tools_, "SimbadLocLook", s.simbadBrowserLookups);
    Enable(tools_, "SimbadIDLook", s.simbadBrowserLookups);
    Enable(tools_, "SDSSMagEntryMI", s.sdssEntry);
    Enable(tools_, "APASSfluxMI", s.apassAndTycho2Entry);
    Enable(tools_, "Tycho2MagMI", s.apassAndTycho2Entry);
    Enable(tools_, "FluxEstSubMenu", s.miscEstimates);
    Enable(tools_, "MI_EstUGaia", s.gaiaEstimates);
}

void ToolMenus::PosMenuClick() {
    const zb::PositionMenuState s = zb::PositionMenuOf(Facts());
    Enable(position_, "MI_ThetaRho", s.setFromSeparation);
    Enable(position_, "MI_SwapParallax", s.swapParallax);
    for (const char* name : {"MI_FindConst", "MI_EnterParallax", "MI_EnterPM"}) Enable(position_, name, s.entries);
    for (const char* name : {"MI_TGAS_MID", "MI_TGAS_ML", "MI_TGAS_SM"}) Enable(position_, name, s.tgasMatches);
    Enable(position_, "MI_BulkMatchTGAS", s.bulkTGASMatch);
    Enable(position_, "MI_FindDR2Match", s.gaiaDR2Matches);
    Enable(position_, "MI_StartGaiaMatching", s.gaiaDR2Matches);
}

// ---- The unmatched TGAS rows ----

bool ToolMenus::TakeUnmatchedRows(std::vector<zb::TGASData*>& rows) {
    zb::TGASCollection& tgas = session_.TGAS();
    if (tgas.Count() == 0) {
        prompter_.Inform("Nothing to check!");
        return false;
    }
    double minimum = 0.0;
    if (!commands_.AskMinimumParallax(minimum)) return false;
    {
        BusyCursor busy;
        if (tgas.StartUnmatchedNear(minimum)) {
            while (zb::TGASData* row = tgas.NextUnmatchedNear()) rows.push_back(row);
        }
    }
    if (rows.empty()) prompter_.Inform("No unmatched TGAS positions left!");
    return !rows.empty();
}

// ---- The bulk TGAS match ----

void ToolMenus::MI_BulkMatchTGASClick() {
    if (bulk_ != nullptr) {
        if (bulk_->progress) bulk_->progress->raise();
        return;
    }
    std::vector<zb::TGASData*> rows;
    if (!TakeUnmatchedRows(rows)) return;
    bulk_ = std::make_unique<BulkMatch>();
    bulk_->rows = std::move(rows);
    auto* progress = new QProgressDialog(QStringLiteral("Matching unmatched TGAS rows to the list..."),
                                         QStringLiteral("Cancel"), 0, static_cast<int>(bulk_->rows.size()), owner_);
    progress->setWindowTitle(QStringLiteral("Match to TGAS"));
    progress->setObjectName(QStringLiteral("BulkTGASProgress"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    bulk_->progress = progress;
    bulk_->timer = new QTimer(this);
    // A step that fails ends the match, so that its items come back.
    connect(bulk_->timer, &QTimer::timeout, this, [this] {
        RunGuarded(prompter_, [&] { BulkStep(); },
                   [this] {
                       busy_.HideAll();
                       DropBulk();
                   });
    });
    bulk_->timer->start(0);
}

void ToolMenus::BulkStep() {
    if (bulk_ == nullptr) return;
    if (!bulk_->progress || bulk_->progress->wasCanceled()) {
        EndBulk("Matching cancelled.");
        return;
    }
    if (bulk_->next >= bulk_->rows.size()) {
        EndBulk("All Done");
        return;
    }
    bulk_->timer->stop();
    zb::TGASData* row = bulk_->rows[bulk_->next++];
    bulk_->progress->setValue(static_cast<int>(bulk_->next));
    if (!row->IsUsed()) {
        const std::string hip = row->GetHipID();
        const std::string name = !hip.empty() ? "Hip " + hip : "Tyc " + row->GetTycho2ID();
        zb::StarList& list = session_.List();
        if (bulk_->names == nullptr) bulk_->names = std::make_unique<zb::SystemNameIndex>(list);
        zb::SystemNameIndex& names = *bulk_->names;
        names.Sync();
        int component = 0;
        // Over every system: one the filter hides joins the view to be shown.
        const zb::SystemKey key = names.FindKeyByName(name, component);
        if (key != zb::SystemKey::None) {
            hooks_.CommitEdits();
            // The committed edits of the system that was current, before another becomes current.
            names.Refresh(key);
            const int at = list.ShowSystem(key);
            if (at >= 0) {
                list.SetCurrent(at);
                hooks_.ShowCurrentSystem();
                // Shown again whatever the match answered.
                lookups_.MatchToTGAS(zb::LookupCommands::TGASSearch::ByPosition);
                hooks_.ShowCurrentSystem();
                names.Refresh(key);
            }
        }
    }
    if (bulk_ != nullptr) bulk_->timer->start(0);
}

void ToolMenus::EndBulk(const char* message) {
    DropBulk();
    prompter_.Inform(message);
}

void ToolMenus::DropBulk() {
    if (bulk_ == nullptr) return;
    std::unique_ptr<BulkMatch> ended = std::move(bulk_);
    ended->timer->stop();
    ended->timer->deleteLater();
    if (ended->progress) ended->progress->deleteLater();
}

// ---- New systems from unmatched TGAS rows ----

namespace {

// The user waits for it behind its box; it adds systems and reads the TGAS rows.
zb::JobTraits UnmatchedTGASTraits() {
    zb::JobTraits traits;
    traits.kind = zb::JobKind::UnmatchedTGASImport;
    traits.list = true;
    traits.systems = true;
    traits.tgas = true;
    return traits;
}

}  // namespace

bool ToolMenus::TGASImportRunning() const { return session_.Jobs().Running(zb::JobKind::UnmatchedTGASImport); }

void ToolMenus::ImportTGASLeftMIClick() {
    // Loading adds rows while the run walks them.
    if (TGASImportRunning() || bulk_ != nullptr || (tgasLoading && tgasLoading())) return;
    std::vector<zb::TGASData*> rows;
    if (!TakeUnmatchedRows(rows)) return;
    hooks_.CommitEdits();

    // The worker asks SIMBAD; the list and the rows are read and changed only in its
    // main-thread calls.
    zb::ImportRowContext context;
    context.list = &session_.List();
    context.fetcher = &fetcher_;
    context.simbad = simbad_;
    context.window = &hooks_;
    zb::UnmatchedTGASOutcome outcome = zb::UnmatchedTGASOutcome::Cancelled;
    zb::UnmatchedTGASCounts counts;
    std::string failure;
    const std::string failed = RunBehindProgressBox(
        owner_, QStringLiteral("UnmatchedTGASProgress"), QStringLiteral("Import Unmatchable TGAS"),
        QStringLiteral("Adding unmatched TGAS stars found in Simbad..."), static_cast<int>(rows.size()), &session_.Jobs(),
        UnmatchedTGASTraits(),
        [&](zb::MainThreadRunner& main, const std::atomic<bool>& stop, const auto& progress) {
            context.main = &main;
            outcome = zb::AddUnmatchedTGAS(rows, context, stop, progress, counts, failure);
        });
    if (!failed.empty()) {
        outcome = zb::UnmatchedTGASOutcome::Failed;
        failure = failed;
    }
    hooks_.ShowCurrentSystem();
    prompter_.Inform(zb::UnmatchedTGASEndText(outcome, counts, failure));
}
