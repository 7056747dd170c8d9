#include "lookupmenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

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
#include "qtprompter.h"

namespace {

QAction* Item(QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

LookupMenus::LookupMenus(QMenu* importMenu, QMenu* positionMenu, zb::Session& session, zb::Prompter& prompter,
                         MainWindowHooks& hooks, zb::LookupFetcher& fetcher, zb::FetchRunner& runner,
                         const zb::SimbadSettings& simbad, zb::LookupHooks lookupHooks)
    : QObject(importMenu), session_(session), prompter_(prompter), hooks_(hooks) {
    zb::StarList& list = session.List();
    commands_ = std::make_unique<zb::LookupCommands>(list.Proxy(), session.TGAS(), session.GaiaDR2(), prompter,
                                                     fetcher, runner, simbad, std::move(lookupHooks));

    importMenu->addSeparator();
    TestVizDMI = Item(importMenu, "TestVizDMI", "Vizier APASS Fluxes...");
    APASSwSimMI = Item(importMenu, "APASSwSimMI", "APASS Fluxes with Simbad...");
    Viz2MassGetMI = Item(importMenu, "Viz2MassGetMI", "VizieR 2Mass Fluxes...");
    GaiaMagGetMI = Item(importMenu, "GaiaMagGetMI", "Gaia DR2 Fluxes...");
    importMenu->addSeparator();
    SimbadURLData = Item(importMenu, "SimbadURLData", "Simbad Data from URL...");
    SimbURLCGID = Item(importMenu, "SimbURLCGID", "Simbad Catalogs from URL...");
    SimbadDataFetch = Item(importMenu, "SimbadDataFetch", "Download Simbad Data...");
    SimbadIDFluxMI = Item(importMenu, "SimbadIDFluxMI", "Download Simbad Flux/Temp Data...");
    GetLoggMI = Item(importMenu, "GetLoggMI", "Get Log g from Simbad...");

    // The parallax and separation items go before what the menu already holds ("Look for CPM
    // Pairs..."), the matching items after it.
    QAction* first = positionMenu->actions().isEmpty() ? nullptr : positionMenu->actions().front();
    MI_SwapParallax = Item(positionMenu, "MI_SwapParallax", "Swap Parallax...");
    MI_ThetaRho = Item(positionMenu, "MI_ThetaRho", "Set Position from Separation...");
    if (first != nullptr) {
        positionMenu->removeAction(MI_SwapParallax);
        positionMenu->removeAction(MI_ThetaRho);
        positionMenu->insertActions(first, {MI_SwapParallax, MI_ThetaRho});
        positionMenu->insertSeparator(first);
    }
    positionMenu->addSeparator();
    MI_TGAS_MID = Item(positionMenu, "MI_TGAS_MID", "Match with TGAS using ID...");
    MI_TGAS_ML = Item(positionMenu, "MI_TGAS_ML", "Math with TGAS using Location...");
    MI_TGAS_SM = Item(positionMenu, "MI_TGAS_SM", "Match non-primary using TGAS...");
    positionMenu->addSeparator();
    MI_FindDR2Match = Item(positionMenu, "MI_FindDR2Match", "Find Gaia DR2 Match");


    // The commands keep the estimates current; the window only shows them.
    connect(TestVizDMI, &QAction::triggered, this, [this] {
        Guarded([&] {
            bool done = false;
            if (Run([&] { done = commands_->FetchAPASSMagnitudes(false); }) && done) prompter_.Inform("Done");
        });
    });
    connect(APASSwSimMI, &QAction::triggered, this, [this] {
        Guarded([&] {
            Run([&] {
                if (!commands_->FetchAPASSMagnitudes(true)) return;
                // With the new colours a spectral type may be guessed; taking it sets the
                // estimates up anew, otherwise they are recomputed from the new magnitudes.
                const zb::BusyCursorControl cursor{[] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                                                   [] { QApplication::restoreOverrideCursor(); }};
                bool taken = false;
                zb::GuessSpectralType(session_.List().Proxy(), prompter_, cursor, taken);
            });
        });
    });
    connect(Viz2MassGetMI, &QAction::triggered, this,
            [this] { Guarded([&] { Run([&] { commands_->Fetch2MASSMagnitudes(); }); }); });
    connect(GaiaMagGetMI, &QAction::triggered, this,
            [this] { Guarded([&] { Run([&] { commands_->FetchGaiaDR2Data(); }); }); });
    connect(SimbadURLData, &QAction::triggered, this, [this] { Guarded([&] { SimbadAddress(false); }); });
    connect(SimbURLCGID, &QAction::triggered, this, [this] { Guarded([&] { SimbadAddress(true); }); });
    connect(SimbadDataFetch, &QAction::triggered, this, [this] { Guarded([&] { SimbadFetch(SimbadMode::data); }); });
    connect(SimbadIDFluxMI, &QAction::triggered, this,
            [this] { Guarded([&] { SimbadFetch(SimbadMode::fluxesOnly); }); });
    connect(GetLoggMI, &QAction::triggered, this, [this] { Guarded([&] { SimbadFetch(SimbadMode::logG); }); });

    connect(MI_SwapParallax, &QAction::triggered, this,
            [this] { Guarded([&] { Run([&] { commands_->SwapParallax(); }); }); });
    connect(MI_ThetaRho, &QAction::triggered, this,
            [this] { Guarded([&] { Run([&] { commands_->SetSecondaryLocation(); }); }); });
    // The captions are crossed over: "using ID" searches by position, "using Location" by
    // identifiers. Users know the items by these captions.
    connect(MI_TGAS_MID, &QAction::triggered, this, [this] {
        Guarded([&] {
            if (TGASReady()) Run([&] { commands_->MatchToTGAS(zb::LookupCommands::TGASSearch::ByPosition); });
        });
    });
    connect(MI_TGAS_ML, &QAction::triggered, this, [this] {
        Guarded([&] {
            if (TGASReady()) Run([&] { commands_->MatchToTGAS(zb::LookupCommands::TGASSearch::ByIDs); });
        });
    });
    connect(MI_TGAS_SM, &QAction::triggered, this, [this] {
        Guarded([&] {
            if (TGASReady()) Run([&] { commands_->MatchSecondaryToTGAS(); });
        });
    });
    connect(MI_FindDR2Match, &QAction::triggered, this, [this] {
        Guarded([&] {
            if (!HasSelection()) return;
            if (!commands_->ShowGaiaDR2Matches(0.3)) prompter_.Inform("Unable to try Gaia Match");
        });
    });
}

LookupMenus::~LookupMenus() = default;

void LookupMenus::Guarded(const std::function<void()>& action) {
    RunGuarded(prompter_, action);
}

bool LookupMenus::HasSelection() {
    if (session_.List().Proxy().System() == nullptr) return false;
    // What the frames hold goes into the model first, so that showing the result loses nothing.
    hooks_.CommitEdits();
    return session_.List().Proxy().System() != nullptr;
}

bool LookupMenus::Run(const std::function<void()>& command) {
    if (!HasSelection()) return false;
    try {
        command();
    } catch (...) {
        Refresh();
        throw;
    }
    Refresh();
    return true;
}

void LookupMenus::Refresh() { hooks_.ShowCurrentSystem(); }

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
        if (acceptSimbadAddress && !acceptSimbadAddress(address)) return;
        if (catalogIDs) commands_->CopySimbadIDsToNotes(address);
        else commands_->ApplySimbadData(address, false);
    });
}

void LookupMenus::SimbadFetch(SimbadMode mode) {
    zb::StarProxy& proxy = session_.List().Proxy();
    if (proxy.CurrentStar() == nullptr) return;
    Run([&] {
        std::string id;
        if (const zb::StarNames* own = proxy.StarNames(); own != nullptr) id = own->PreferredIDText();
        if (id.empty() && proxy.SystemNames() != nullptr) id = proxy.SystemNames()->PreferredIDText();
        if (id.empty()) {
            prompter_.Inform("Star does not have the right catalog IDs!");
            return;
        }
        const std::string address = commands_->SimbadAddressOf(id);
        if (mode == SimbadMode::logG) commands_->ApplySimbadLogG(address);
        else commands_->ApplySimbadData(address, mode == SimbadMode::fluxesOnly);
    });
}

bool LookupMenus::TGASReady() const { return !(tgasLoading && tgasLoading()); }

