#pragma once
// The catalogue-import items of the "Import" menu: the TGAS import dialog (made on first use,
// then shown again). While TGAS rows load, nothing else may use the collection: the owner asks
// TGASLoading() before enabling the items that read it.
#include <QObject>
#include <QPointer>

#include "tgas_import.h"

class QAction;
class QMenu;
class QWidget;
class MainWindowHooks;

namespace zb {
class Prompter;
class Session;
}  // namespace zb

class ImportMenus final : public QObject {
    Q_OBJECT
public:
    // Adds the items to importMenu: the TGAS item before `tgasBefore` (appended when null).
    // session, prompter and hooks must outlive this object; owner (the main window) is the
    // dialogs' parent.
    ImportMenus(QMenu* importMenu, QAction* tgasBefore, zb::Session& session, zb::Prompter& prompter,
                MainWindowHooks& hooks, QWidget* owner);
    // Ends a running load and releases the dialogs before the session goes.
    ~ImportMenus() override;

    QAction* LoadTGASCSV;

    // TGAS rows are being loaded into the session's collection.
    bool TGASLoading() const;

    void LoadTGASCSVClick();
    TTGASImportForm* TGASImportForm() const { return tgasForm_; }

private:
    zb::Session& session_;
    zb::Prompter& prompter_;
    MainWindowHooks& hooks_;
    QWidget* owner_;
    QPointer<TTGASImportForm> tgasForm_;
};
