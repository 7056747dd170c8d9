#pragma once
// The Import, Export, Tools and Position menus made as the window makes them (every handler
// provider and the menu table over them) around a stand-in window, so that a test triggers an
// item, or opens a menu, as the user does.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include <string>

#include "datadialogs.h"
#include "datamenus.h"
#include "estimatemenu.h"
#include "fetchrunner.h"
#include "gaiadr2jobs.h"
#include "idfetchjobs.h"
#include "importmenus.h"
#include "lookupmenus.h"
#include "mainhooks.h"
#include "session.h"
#include "simbad.h"
#include "toolmenus.h"
#include "uiservices.h"

namespace uitest {

class NoBrowser final : public BrowserService {
public:
    bool Open(const std::string&) override { return false; }
};

struct DataMenuRig {
    DataMenuRig(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, zb::LookupFetcher& fetcher,
                zb::FetchRunner& runner)
        : lookups(session, prompter, hooks, fetcher, runner, zb::SimbadSettings{}),
          idFetch(session.List(), prompter, hooks, nullptr, &session.Jobs()),
          imports(session, prompter, hooks, fetcher, zb::SimbadSettings{}, &owner),
          gaiaDR2(session, prompter, hooks, &owner),
          tools(session, prompter, hooks, lookups.Commands(), fetcher, zb::SimbadSettings{}, browser, &owner),
          estimates(session.List(), prompter, hooks),
          dialogs(session.List(), prompter, hooks, &owner, &session.Jobs()),
          menus(&bar, nullptr, session, prompter,
                DataMenuHandlers{lookups, imports, gaiaDR2, idFetch, tools, estimates, dialogs}) {}

    QAction* Item(const char* name) const { return menus.Item(name); }
    // Opens the menu the way Qt does before it is shown: the items take their states.
    void Open(QMenu* menu) { emit menu->aboutToShow(); }
    bool Enabled(QMenu* menu, const char* name) {
        Open(menu);
        QAction* item = Item(name);
        return item != nullptr && item->isEnabled();
    }

    QWidget owner;
    QMenuBar bar;
    NoBrowser browser;
    LookupMenus lookups;
    IDFetchJobs idFetch;
    ImportMenus imports;
    GaiaDR2Jobs gaiaDR2;
    ToolMenus tools;
    EstimateMenu estimates;
    DataDialogs dialogs;
    DataMenus menus;
};

}  // namespace uitest
