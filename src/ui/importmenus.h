#pragma once
// The handlers of the catalogue-import items of the "Import" menu: the parallax import dialog
// (made anew on each opening unless a run is going or paused, which is then shown instead), the
// SN 35 photometry import (a job on a worker behind a progress box with Cancel) and the TGAS
// import dialog (made on first use, then shown again). While TGAS rows load, nothing else may use
// the collection: the load is a job of the session's registry, which the menus ask.
#include <QObject>
#include <QPointer>

#include "importdataform.h"
#include "simbad.h"
#include "tgas_import.h"

class QWidget;
class MainWindowHooks;

namespace zb {
class LookupFetcher;
class Prompter;
class Session;
}  // namespace zb

class ImportMenus final : public QObject {
    Q_OBJECT
public:
    // session, prompter, hooks and fetcher (which answers the SIMBAD requests) must outlive this
    // object; simbad is the service whose pages the fetcher asks for; owner (the main window) is
    // the dialogs' parent.
    ImportMenus(zb::Session& session, zb::Prompter& prompter, MainWindowHooks& hooks, zb::LookupFetcher& fetcher,
                zb::SimbadSettings simbad, QWidget* owner);
    // Ends a running load and releases the dialogs before the session goes.
    ~ImportMenus() override;

    static constexpr const char* kImportRunning = "An import is running on the list. Cancel it first.";


    void PllxImportMIClick();
    void ImportFrSN35MIClick();
    void LoadTGASCSVClick();
    TTGASImportForm* TGASImportForm() const { return tgasForm_; }
    TImportForm* ImportForm() const { return importForm_; }

private:
    void RunSn35Import();

    zb::Session& session_;
    zb::LookupFetcher& fetcher_;
    zb::SimbadSettings simbad_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QWidget* owner_;
    QPointer<TTGASImportForm> tgasForm_;
    QPointer<TImportForm> importForm_;
};
